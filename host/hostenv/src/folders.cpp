// The host's folders behind the XS_GETPATH ids and the host INI's location and
// defaults. Folders are Windows paths on the host root's drive C unless the
// host INI moves them; nothing here records calls (hostenv.cpp does).
#include <filesystem>
#include <system_error>

#include "state.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace hostenv {
namespace {

constexpr const char* kHostIni = "C:\\KARVO\\SYSTEM\\KARVO.INI";
constexpr const char* kFolderSection = "XS_GETPATH";
constexpr const char* kAbsent =
    "\x01"
    "absent";

struct FolderDefault {
    int id;
    const char* path;  // nullptr: not a fixed folder (program folder, binder)
};
constexpr FolderDefault kFolders[] = {
    {XS_PATH_PLOTTEMP, "C:\\KARVO\\PLOT"},
    {XS_PATH_PROGRAM, nullptr},
    {XS_PATH_SHEET, "C:\\KARVO\\SYSTEM\\SHEET"},
    {XS_PATH_CADSYS, "C:\\KARVO\\SYSTEM\\CADDATA"},
    {XS_PATH_REGSINI, "C:\\KARVO\\SYSTEM\\REGSINI"},
    {XS_PATH_MAINDATA, "C:\\KARVO\\DATA"},
    {XS_PATH_BINDER, nullptr},
    {XS_PATH_NOTEINI, "C:\\KARVO\\SYSTEM\\NOTEINI"},
    {XS_PATH_MENUBND, "C:\\KARVO\\SYSTEM"},
};

// Host INI keys written by EnsureHostFolders when missing: the capability
// switches, the product type and title, and the automatic binder save.
struct IniDefault {
    const char* section;
    const char* key;
    const char* value;
};
constexpr IniDefault kIniDefaults[] = {
    {"Karvo", "Title", "KARVO"},      {"Karvo", "Type", "1"},
    {"Karvo", "JtSystem", "1"},       {"Karvo", "Clb", "1"},
    {"Karvo", "Cabinet", "1"},        {"Karvo", "Luck", "1"},
    {"Karvo", "AutoSaveBinder", "0"},
};

std::string StripTrailingSeparators(std::string path) {
    while (!path.empty()) {
        size_t last = path.size() - 1;
        if ((path[last] == '\\' || path[last] == '/') && sjis::IsCharStart(path, last) && path != "\\" &&
            !(path.size() == 3 && path[1] == ':'))
            path.pop_back();
        else
            break;
    }
    return path;
}

std::string ReadHostIni(const char* section, const char* key, const char* def = "") {
    char buf[1024] = {};
    GetPrivateProfileString(section, key, def, buf, sizeof buf, kHostIni);
    return buf;
}

}  // namespace

std::string HostIniPath() { return kHostIni; }

const std::vector<int>& FolderIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        for (const FolderDefault& f : kFolders) v.push_back(f.id);
        return v;
    }();
    return ids;
}

std::string FolderPath(int id) {
    const FolderDefault* known = nullptr;
    for (const FolderDefault& f : kFolders)
        if (f.id == id) known = &f;
    if (!known) return {};
    if (id == XS_PATH_PROGRAM) return StripTrailingSeparators(win::UnmapPath(win::ProgramFolder()));
    if (id == XS_PATH_BINDER && !detail::S().binder_folder.empty())
        return StripTrailingSeparators(detail::S().binder_folder);
    std::string moved = ReadHostIni(kFolderSection, std::to_string(id).c_str());
    if (!moved.empty()) return StripTrailingSeparators(moved);
    return known->path ? known->path : "";
}

bool EnsureHostFolders() {
    bool ok = true;
    for (const FolderDefault& f : kFolders) {
        if (f.id == XS_PATH_BINDER) continue;
        std::string path = FolderPath(f.id);
        if (path.empty()) continue;
        std::error_code ec;
        std::filesystem::create_directories(win::MapPath(path), ec);
        if (ec) ok = false;
    }
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(kHostIni).parent_path(), ec);
    if (ec) return false;
    for (const IniDefault& d : kIniDefaults) {
        // A key that is present, even empty, is the user's choice.
        if (ReadHostIni(d.section, d.key, kAbsent) != kAbsent) continue;
        if (!WritePrivateProfileString(d.section, d.key, d.value, kHostIni)) ok = false;
    }
    return ok;
}

}  // namespace hostenv
