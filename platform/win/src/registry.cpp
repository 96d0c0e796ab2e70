// Registry reads (RegOpenKeyEx, RegQueryValueEx, RegCloseKey) from the host
// root's text file "registry.ini". Nothing is ever written to it. The file is
// read at each query, so a test or the host program may change it at any time.
//
// Format: one INI section per key, named by its full path; one line per value.
//   [HKEY_CURRENT_USER\SOFTWARE\QOB\SXF]
//   @=C:\QOB\SXF                 the key's default value (REG_SZ)
//   SymbolDir=C:\QOB\SYMBOL      a REG_SZ value
//   Version=dword:0000000a       a REG_DWORD value (eight hex digits)
// Key paths and value names match case-insensitively; a key exists when its
// section or a section of one of its subkeys exists.
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "win/hostroot.h"
#include "win/profile.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

struct RegKey {
    std::string path;  // "HKEY_CURRENT_USER\SOFTWARE\QOB"
};

RegKey g_classes_root{"HKEY_CLASSES_ROOT"};
RegKey g_current_user{"HKEY_CURRENT_USER"};
RegKey g_local_machine{"HKEY_LOCAL_MACHINE"};

std::mutex g_keys_mutex;
std::set<RegKey*> g_open_keys;

RegKey* Predefined(HKEY key) {
    for (RegKey* k : {&g_classes_root, &g_current_user, &g_local_machine}) {
        if (reinterpret_cast<HKEY>(k) == key) return k;
    }
    return nullptr;
}

// The key's path, or nullptr for a handle that is not a live key.
const std::string* PathOf(HKEY key) {
    if (RegKey* k = Predefined(key)) return &k->path;
    std::lock_guard<std::mutex> lock(g_keys_mutex);
    auto it = g_open_keys.find(reinterpret_cast<RegKey*>(key));
    return it == g_open_keys.end() ? nullptr : &(*it)->path;
}

win::Profile LoadRegistry() {
    win::Profile p;
    auto root = win::HostRoot();
    if (!root.empty()) p.Load(root / "registry.ini");
    return p;
}

bool KeyExists(const win::Profile& reg, const std::string& path) {
    const std::string prefix = sjis::UpperAscii(path) + "\\";
    for (const auto& s : reg.Sections()) {
        if (sjis::EqualsNoCase(s, path)) return true;
        if (s.size() > prefix.size() && sjis::UpperAscii(s).compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

// "dword:0000000a" -> 10; false when the text is not that form.
bool ParseDword(const std::string& text, DWORD& out) {
    if (text.size() != 14 || !sjis::EqualsNoCase(text.substr(0, 6), "dword:")) return false;
    DWORD v = 0;
    for (size_t i = 6; i < text.size(); ++i) {
        char c = text[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = (v << 4) | static_cast<DWORD>(d);
    }
    out = v;
    return true;
}

}  // namespace

HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(&g_classes_root);
HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(&g_current_user);
HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(&g_local_machine);

LONG RegOpenKeyEx(HKEY key, LPCSTR subkey, DWORD options, DWORD access, PHKEY result) {
    if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    const std::string* base = PathOf(key);
    if (!base) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string path = *base;
    std::string_view sub = subkey ? subkey : "";
    // A leading backslash is refused by Windows; trailing ones are ignored.
    if (!sub.empty() && sub.front() == '\\') return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    while (!sub.empty() && sub.back() == '\\' && sjis::IsCharStart(sub, sub.size() - 1)) sub.remove_suffix(1);
    if (!sub.empty()) path += "\\" + std::string(sub);
    if (!sub.empty() && !KeyExists(LoadRegistry(), path)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    auto k = std::make_unique<RegKey>(RegKey{path});
    std::lock_guard<std::mutex> lock(g_keys_mutex);
    g_open_keys.insert(k.get());
    *result = reinterpret_cast<HKEY>(k.release());
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegQueryValueEx(HKEY key, LPCSTR value, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (reserved || (data && !size)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    const std::string* path = PathOf(key);
    if (!path) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string name = value && *value ? value : "@";
    auto text = LoadRegistry().Get(*path, name);
    if (!text) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);

    DWORD dword = 0;
    DWORD kind = ParseDword(*text, dword) ? REG_DWORD : REG_SZ;
    DWORD needed = kind == REG_DWORD ? sizeof(DWORD) : static_cast<DWORD>(text->size() + 1);
    if (type) *type = kind;
    if (!size) return static_cast<LONG>(ERROR_SUCCESS);
    if (!data) {
        *size = needed;
        return static_cast<LONG>(ERROR_SUCCESS);
    }
    if (*size < needed) {
        *size = needed;
        return static_cast<LONG>(ERROR_MORE_DATA);
    }
    if (kind == REG_DWORD) {
        std::memcpy(data, &dword, sizeof dword);
    } else {
        std::memcpy(data, text->c_str(), needed);
    }
    *size = needed;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
    if (Predefined(key)) return static_cast<LONG>(ERROR_SUCCESS);
    std::lock_guard<std::mutex> lock(g_keys_mutex);
    auto it = g_open_keys.find(reinterpret_cast<RegKey*>(key));
    if (it == g_open_keys.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::unique_ptr<RegKey> owned(*it);
    g_open_keys.erase(it);
    return static_cast<LONG>(ERROR_SUCCESS);
}
