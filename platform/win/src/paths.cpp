// The one mapping between Windows-style paths and Linux paths: drive letters,
// root-relative and relative paths, DBCS-aware separators, case-insensitive
// component matching; the per-process current folder; the private temporary
// folder. It opens no files; files.cpp and fileio.cpp do that.
#include "win/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "file_layer.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace win {
namespace {

std::mutex g_cwd_mutex;
std::string g_cwd = "C:\\";  // Windows form, or a Linux path outside every drive

std::mutex g_temp_mutex;
std::map<std::string, fs::path> g_temp_by_base;  // $TMPDIR value -> private folder

// The folders of this machine a user named to the run (AdoptFolder), whose
// Linux paths pass unchanged. The processes a run starts inherit them through
// $KARVO_USER_FOLDERS (one a line), as they inherit the host root through
// $KARVO_ROOT; they are read from there on first use.
constexpr const char* kUserFoldersVariable = "KARVO_USER_FOLDERS";
std::mutex g_adopted_mutex;
bool g_adopted_loaded = false;
std::vector<fs::path> g_adopted;

void LoadAdoptedLocked() {
    if (g_adopted_loaded) return;
    g_adopted_loaded = true;
    const char* env = std::getenv(kUserFoldersVariable);
    if (!env) return;
    const std::string_view all(env);
    for (size_t start = 0; start < all.size();) {
        const size_t end = std::min(all.find('\n', start), all.size());
        const fs::path folder(std::string(all.substr(start, end - start)));
        if (folder.is_absolute() && folder.has_relative_path())
            g_adopted.push_back(folder.lexically_normal());
        start = end + 1;
    }
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool HasDrive(std::string_view s) { return s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == ':'; }

// Splits at "\" and "/" found at character starts, so that the 0x5C trail byte
// of a character such as "ソ" or "表" stays inside it. Empty parts are dropped.
std::vector<std::string> SplitComponents(std::string_view s) {
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < s.size();) {
        size_t n = sjis::CharLen(s, i);
        if (n == 1 && IsSep(s[i])) {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.append(s.substr(i, n));
        }
        i += n;
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

// Applies "." and ".." to a component list; ".." never climbs above the start.
void AppendNormalized(std::vector<std::string>& out, const std::vector<std::string>& parts,
                      fs::path* linux_base) {
    for (const std::string& p : parts) {
        if (p == ".") continue;
        if (p == "..") {
            if (!out.empty()) {
                out.pop_back();
            } else if (linux_base && linux_base->has_relative_path()) {
                *linux_base = linux_base->parent_path();
            }
            continue;
        }
        out.push_back(p);
    }
}

bool IsInside(const fs::path& p, const fs::path& base) {
    if (base.empty()) return false;
    fs::path b = base.lexically_normal();
    if (!b.has_filename()) b = b.parent_path();  // drop a trailing separator
    auto [pe, be] = std::mismatch(p.begin(), p.end(), b.begin(), b.end());
    return be == b.end();
}

fs::path SystemTempBase() {
    const char* env = std::getenv("TMPDIR");
    if (env && env[0] == '/') return fs::path(env);
    return fs::path("/tmp");
}

bool InsideAdopted(const fs::path& p) {
    std::lock_guard<std::mutex> lock(g_adopted_mutex);
    LoadAdoptedLocked();
    for (const fs::path& folder : g_adopted)
        if (IsInside(p, folder)) return true;
    return false;
}

// Linux absolute paths that already point into our own folders, or into a
// folder the user named, pass unchanged.
bool PassesThrough(const fs::path& p) {
    return IsInside(p, SystemTempBase()) || IsInside(p, "/tmp") || IsInside(p, HostRoot()) ||
           IsInside(p, ModuleFolder()) || IsInside(p, ProgramFolder()) || IsInside(p, TempFolder()) ||
           InsideAdopted(p);
}

// The entry of `dir` that matches `name`: the exact name when it exists, else
// the first entry (in byte order) equal to it ignoring ASCII case.
std::optional<std::string> MatchEntry(const fs::path& dir, const std::string& name) {
    struct stat st;
    if (::lstat((dir / name).c_str(), &st) == 0) return name;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (sjis::EqualsNoCase(entry, name) && (!best || entry < *best)) best = entry;
    }
    ::closedir(d);
    return best;
}

fs::path MatchComponents(fs::path base, const std::vector<std::string>& parts) {
    bool scanning = true;
    for (const std::string& part : parts) {
        if (scanning) {
            if (auto found = MatchEntry(base, part)) {
                base /= *found;
                continue;
            }
            scanning = false;  // below a missing entry nothing exists to match
        }
        base /= part;
    }
    return base;
}

struct WindowsForm {
    char drive = 0;                  // 0: relative to a Linux current folder
    fs::path linux_base;             // used when drive == 0
    std::vector<std::string> parts;  // absolute components below the drive (or base)
};

WindowsForm Parse(std::string_view s) {
    WindowsForm w;
    std::string cwd = CurrentDirectoryWindows();
    std::string_view rest = s;
    if (HasDrive(s)) {
        w.drive = UpperLetter(s[0]);
        rest = s.substr(2);
    }
    bool rooted = !rest.empty() && IsSep(rest[0]);
    bool cwd_is_windows = HasDrive(cwd);
    if (w.drive == 0) {
        if (cwd_is_windows) {
            w.drive = UpperLetter(cwd[0]);
        } else if (!rooted) {
            w.linux_base = fs::path(cwd);
        } else {
            w.drive = 'C';
        }
    }
    if (!rooted && w.drive != 0 && cwd_is_windows && UpperLetter(cwd[0]) == w.drive) {
        AppendNormalized(w.parts, SplitComponents(std::string_view(cwd).substr(2)), nullptr);
    }
    AppendNormalized(w.parts, SplitComponents(rest), w.drive == 0 ? &w.linux_base : nullptr);
    return w;
}

std::string JoinWindows(char drive, const std::vector<std::string>& parts) {
    std::string out;
    out += drive;
    out += ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

// Makes (or checks) the per-user folder under `base`: a real folder of ours
// with mode 0700. Anything else there (a symlink, someone else's folder) is
// not trusted; a fresh mkdtemp folder is used instead.
fs::path PreparePrivateFolder(const fs::path& base) {
    fs::path want = base / ("karvo-" + std::to_string(::geteuid()));
    ::mkdir(base.c_str(), 0777);  // $TMPDIR may name a folder not made yet
    ::mkdir(want.c_str(), 0700);
    struct stat st;
    if (::lstat(want.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
        if ((st.st_mode & 0777) != 0700) ::chmod(want.c_str(), 0700);
        return want;
    }
    std::string tmpl = (base / ("karvo-" + std::to_string(::geteuid()) + "-XXXXXX")).string();
    if (::mkdtemp(tmpl.data())) return fs::path(tmpl);
    return want;  // nothing better is possible; opening files there will report the error
}

}  // namespace

std::string CurrentDirectoryWindows() {
    std::lock_guard<std::mutex> lock(g_cwd_mutex);
    return g_cwd;
}

fs::path TempFolder() {
    fs::path base = SystemTempBase();
    std::lock_guard<std::mutex> lock(g_temp_mutex);
    auto it = g_temp_by_base.find(base.string());
    if (it == g_temp_by_base.end() || !fs::is_directory(it->second)) {
        fs::path folder = PreparePrivateFolder(base);
        it = g_temp_by_base.insert_or_assign(base.string(), folder).first;
    }
    return it->second / "";
}

bool AdoptFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::path p = fs::absolute(folder, ec).lexically_normal();
    // The file system's root would let every Linux path through; a folder
    // whose name holds a line break cannot be handed on to the processes
    // the run starts.
    if (ec || !p.is_absolute() || !p.has_relative_path() || p.native().find('\n') != std::string::npos)
        return false;
    if (!fs::is_directory(p, ec)) return false;
    std::lock_guard<std::mutex> lock(g_adopted_mutex);
    LoadAdoptedLocked();
    fs::path key = p;
    if (!key.has_filename()) key = key.parent_path();  // drop a trailing separator
    if (std::find(g_adopted.begin(), g_adopted.end(), key) == g_adopted.end()) g_adopted.push_back(key);
    std::string all;
    for (const fs::path& f : g_adopted) all += (all.empty() ? "" : "\n") + f.native();
    ::setenv(kUserFoldersVariable, all.c_str(), 1);
    return true;
}

bool AdoptFolderOf(std::string_view linux_path) {
    if (linux_path.empty() || IsWindowsForm(linux_path)) return false;
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(std::string(linux_path)), ec).lexically_normal();
    if (ec) return false;
    if (fs::is_directory(p, ec)) return AdoptFolder(p);
    fs::path parent = p.has_filename() ? p.parent_path() : p.parent_path().parent_path();
    return AdoptFolder(parent);
}

void ClearAdoptedFolders() {
    std::lock_guard<std::mutex> lock(g_adopted_mutex);
    g_adopted.clear();
    g_adopted_loaded = true;
    ::unsetenv(kUserFoldersVariable);
}

bool AdoptStartFolder() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec || !AdoptFolder(cwd)) return false;
    return SetCurrentDirectory(cwd.c_str()) != FALSE;
}

fs::path NoRootFallback() {
    static std::once_flag warned;
    std::call_once(warned, [] {
        std::fprintf(stderr, "karvo: no host root set (--root or KARVO_ROOT); using a temporary one\n");
    });
    fs::path p = TempFolder() / "noroot";
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

fs::path DriveFolder(char letter) {
    char lower = static_cast<char>(UpperLetter(letter) - 'A' + 'a');
    if (auto v = HostConfigFolder("drives", std::string(1, lower))) return *v;
    if (UpperLetter(letter) == kTempDrive) return TempFolder().parent_path();
    return EffectiveRoot() / "drives" / std::string(1, lower);
}

std::string EntryNamedLike(const fs::path& folder, std::string_view name, bool* utf8) {
    if (utf8) *utf8 = false;
    if (name.empty()) return {};
    // ASCII letters in upper case byte by byte: the bytes of UTF-8 text
    // beyond ASCII are never letters, nor do they pair as CP932 does.
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    const std::string spelt = sjis::ToUtf8(name);
    const bool has_spelling = spelt != name && sjis::FromUtf8(spelt) == name;
    const std::string spelt_key = upper(spelt);
    std::string best;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        const std::string entry = it->path().filename().string();
        const bool same_name = sjis::EqualsNoCase(entry, name);
        const bool same_spelling = has_spelling && upper(entry) == spelt_key;
        if ((same_name || same_spelling) && (best.empty() || entry < best)) {
            best = entry;
            if (utf8) *utf8 = !same_name;
        }
    }
    return best;
}

fs::path MapPath(std::string_view windows_path) {
    if (windows_path.empty()) return {};
    if (windows_path[0] == '/' && sjis::Find(windows_path, '\\') == std::string_view::npos) {
        fs::path p = fs::path(std::string(windows_path)).lexically_normal();
        if (PassesThrough(p)) return p;
    }
    if (windows_path[0] == '/') {
        // One of our own Linux folders (a host folder given as a Linux path,
        // such as the program folder) extended by system code with "\NAME".
        std::vector<std::string> parts;
        AppendNormalized(parts, SplitComponents(windows_path), nullptr);
        fs::path p("/");
        for (const std::string& part : parts) p /= part;
        if (PassesThrough(p)) return MatchComponents(fs::path("/"), parts);
    }
    WindowsForm w = Parse(windows_path);
    fs::path base = w.drive ? DriveFolder(w.drive) : w.linux_base;
    return MatchComponents(base, w.parts);
}

std::string UnmapPath(const fs::path& linux_path) {
    fs::path p = fs::absolute(linux_path).lexically_normal();
    char best_letter = 0;
    size_t best_depth = 0;
    fs::path best_folder;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        fs::path folder = DriveFolder(letter).lexically_normal();
        if (!folder.has_filename()) folder = folder.parent_path();
        if (!IsInside(p, folder)) continue;
        size_t depth = static_cast<size_t>(std::distance(folder.begin(), folder.end()));
        if (depth > best_depth) {
            best_letter = letter;
            best_depth = depth;
            best_folder = folder;
        }
    }
    if (!best_letter) return p.string();
    std::vector<std::string> parts;
    for (const auto& c : p.lexically_relative(best_folder)) {
        if (c != "." && !c.empty()) parts.push_back(c.string());
    }
    return JoinWindows(best_letter, parts);
}

// The Windows form of a path given in any accepted form: "X:\A\B" for paths on
// a drive, the Linux path for one outside every drive.
std::string AbsoluteWindowsForm(std::string_view path) {
    if (!path.empty() && path[0] == '/' && sjis::Find(path, '\\') == std::string_view::npos) {
        return UnmapPath(fs::path(std::string(path)));
    }
    WindowsForm w = Parse(path);
    if (w.drive) return JoinWindows(w.drive, w.parts);
    return UnmapPath(MatchComponents(w.linux_base, w.parts));
}

bool PathReachable(std::string_view windows_path) {
    const fs::path p = MapPath(windows_path);
    if (p.empty() || p.native().size() >= PATH_MAX) return false;
    for (const fs::path& name : p)
        if (name.native().size() > NAME_MAX) return false;
    return true;
}

std::string LastComponent(std::string_view path) {
    std::vector<std::string> parts = SplitComponents(HasDrive(path) ? path.substr(2) : path);
    return parts.empty() ? std::string() : parts.back();
}

bool IsWindowsForm(std::string_view path) {
    return sjis::Find(path, '\\') != std::string_view::npos || (path.size() >= 2 && path[1] == ':');
}

size_t LastSeparator(std::string_view path) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i))
        if (IsSep(path[i])) last = i;
    return last;
}

bool EndsWithSeparator(std::string_view path) {
    const size_t last = LastSeparator(path);
    return last != std::string_view::npos && last + 1 == path.size();
}

std::string_view FolderPart(std::string_view path) {
    const size_t last = LastSeparator(path);
    if (last != std::string_view::npos) return path.substr(0, last + 1);
    return HasDrive(path) ? path.substr(0, 2) : std::string_view();
}

std::string_view FileNamePart(std::string_view path) { return path.substr(FolderPart(path).size()); }

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && !EndsWithSeparator(out)) out += '\\';
    out += name;
    return out;
}

std::string NormalizeFolder(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    // The root's separators stay: one after a drive or at the start, two at
    // the start of a network name ("\\SERVER\SHARE").
    bool last_sep = false;  // the last character written is a separator
    if (HasDrive(path)) {
        out.append(path.substr(0, 2));
        i = 2;
    } else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
        out.append(path.substr(0, 2));
        i = 2;
        last_sep = true;
    }
    size_t named = 0;  // the size of `out` up to the last name written
    while (i < path.size()) {
        const size_t n = sjis::CharLen(path, i);
        if (n == 1 && IsSep(path[i])) {
            if (!last_sep) out += path[i];
            last_sep = true;
        } else {
            out.append(path.substr(i, n));
            named = out.size();
            last_sep = false;
        }
        i += n;
    }
    // A separator after a name ends the folder, not the root: dropped.
    if (named != 0 && last_sep) out.resize(named);
    return out;
}

std::string PathKey(std::string_view path) {
    std::string key = sjis::UpperAscii(NormalizeFolder(path));
    for (size_t i = 0; i < key.size(); i += sjis::CharLen(key, i))
        if (key[i] == '/') key[i] = '\\';
    return key;
}

bool SamePath(std::string_view a, std::string_view b) { return PathKey(a) == PathKey(b); }

}  // namespace win

DWORD GetCurrentDirectory(DWORD size, LPSTR buf) {
    std::string cwd = win::CurrentDirectoryWindows();
    if (!buf || size < cwd.size() + 1) return static_cast<DWORD>(cwd.size() + 1);
    std::copy(cwd.begin(), cwd.end(), buf);
    buf[cwd.size()] = '\0';
    return static_cast<DWORD>(cwd.size());
}

BOOL SetCurrentDirectory(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    fs::path mapped = win::MapPath(path);
    std::error_code ec;
    if (!fs::is_directory(mapped, ec)) {
        SetLastError(fs::exists(mapped, ec) ? win::kErrorDirectory : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string form = win::AbsoluteWindowsForm(path);
    std::lock_guard<std::mutex> lock(win::g_cwd_mutex);
    win::g_cwd = form;
    return TRUE;
}
