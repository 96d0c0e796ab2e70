// Loading modules by name: "NAME" or "NAME.DLL" is NAME.so in the module folder,
// else in the test module folder a test's root names, and nowhere else (never
// the working folder or the library search path), opened
// with dlopen(RTLD_NOW | RTLD_LOCAL). A missing library, a missing export and a
// file that is no loadable library are told apart.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

constexpr DWORD kErrorBadExeFormat = 193;  // ERROR_BAD_EXE_FORMAT

thread_local std::string t_load_message;

// Every handle LoadLibrary gave out, with its file and how often it was given,
// so that FreeLibrary and GetProcAddress never pass a foreign pointer to dl*.
struct Loaded {
    std::filesystem::path path;
    int count = 0;
};
std::mutex g_loaded_lock;
std::map<void*, Loaded> g_loaded;

bool IsLoaded(HMODULE h) {
    std::lock_guard<std::mutex> guard(g_loaded_lock);
    return g_loaded.count(h) != 0;
}

// The last component of a Windows or Linux path (separators at character starts only).
std::string_view BaseName(std::string_view name) {
    size_t cut = 0;
    for (size_t i = 0; i < name.size(); i += sjis::CharLen(name, i)) {
        if (name[i] == '\\' || name[i] == '/' || (i == 1 && name[i] == ':')) cut = i + 1;
    }
    return name.substr(cut);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && sjis::EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// True when libdl's message says a file (the library or one it needs) is missing.
bool SaysMissing(const std::string& message) {
    return message.find("No such file") != std::string::npos ||
           message.find("cannot open shared object") != std::string::npos;
}

// FILE in FOLDER; Windows names are case-insensitive, so "VXRLIB.DLL" finds
// vxrlib.so (the first match in byte order when several differ in case only).
std::filesystem::path FindModuleIn(const std::filesystem::path& folder, const std::string& file) {
    namespace fs = std::filesystem;
    if (folder.empty()) return {};
    std::error_code ec;
    if (fs::is_regular_file(folder / file, ec)) return folder / file;
    fs::path found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (sjis::EqualsNoCase(entry, file) && it->is_regular_file(ec)) {
            if (found.empty() || entry < found.filename().string()) found = it->path();
        }
    }
    return found;
}

}  // namespace

namespace win {

std::filesystem::path ModulePath(const std::string& name) {
    namespace fs = std::filesystem;
    std::string_view base = BaseName(name);
    while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.remove_suffix(1);
    if (EndsWithNoCase(base, ".dll")) {
        base.remove_suffix(4);
    } else if (EndsWithNoCase(base, ".so")) {
        base.remove_suffix(3);
    }
    if (base.empty() || base == "." || base == "..") return {};
    const std::string wanted = std::string(base) + ".so";
    // The deliverables' folder first; test doubles only where a test's root
    // names their folder.
    for (const fs::path& folder : {ModuleFolder(), TestModuleFolder()}) {
        if (fs::path found = FindModuleIn(folder, wanted); !found.empty()) return found;
    }
    return {};
}

std::string ModuleLoadMessage() { return t_load_message; }

Module::Module(const std::string& name) {
    handle_ = LoadLibrary(name.c_str());
    if (handle_ == nullptr) {
        error_ = GetLastError() == ERROR_MOD_NOT_FOUND ? LoadError::LibraryMissing : LoadError::Invalid;
    }
}

Module::~Module() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

Module::Module(Module&& other) noexcept : handle_(other.handle_), error_(other.error_) {
    other.handle_ = nullptr;
}

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = other.handle_;
        error_ = other.error_;
        other.handle_ = nullptr;
    }
    return *this;
}

void* Module::symbol(const char* name) {
    if (handle_ == nullptr) return nullptr;
    void* p = ::dlsym(handle_, name);
    if (p == nullptr) error_ = LoadError::SymbolMissing;
    return p;
}

}  // namespace win

HMODULE LoadLibrary(LPCSTR name) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto path = win::ModulePath(name);
    if (path.empty()) {
        t_load_message = std::string("no module \"") + name + "\" in " + win::ModuleFolder().string();
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* why = ::dlerror();
        t_load_message = why ? why : "dlopen failed";
        // A library it needs is missing: Windows says module not found too.
        SetLastError(SaysMissing(t_load_message) ? ERROR_MOD_NOT_FOUND : kErrorBadExeFormat);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_loaded_lock);
    Loaded& entry = g_loaded[h];
    entry.path = path;
    ++entry.count;
    return static_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (module == nullptr || !IsLoaded(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Export ordinals (MAKEINTRESOURCE) have no meaning for a shared object.
    if (name == nullptr || reinterpret_cast<uintptr_t>(name) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* p = ::dlsym(module, name);
    if (p == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE module) {
    {
        std::lock_guard<std::mutex> guard(g_loaded_lock);
        auto it = g_loaded.find(module);
        if (module == nullptr || it == g_loaded.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second.count == 0) g_loaded.erase(it);
    }
    ::dlclose(module);
    return TRUE;
}

DWORD GetModuleFileName(HMODULE module, LPSTR buf, DWORD size) {
    std::filesystem::path path;
    if (module == nullptr) {
        std::error_code ec;
        path = std::filesystem::read_symlink("/proc/self/exe", ec);
    } else {
        std::lock_guard<std::mutex> guard(g_loaded_lock);
        auto it = g_loaded.find(module);
        if (it != g_loaded.end()) path = it->second.path;
    }
    if (path.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (buf == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string text = win::UnmapPath(path);
    if (text.size() >= size) {
        // As Windows: cut to the buffer, terminated, and the size returned.
        size_t n = sjis::CutPoint(text, size - 1);
        std::memcpy(buf, text.data(), n);
        buf[n] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}
