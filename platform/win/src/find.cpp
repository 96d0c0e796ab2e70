// Directory listings: Windows wildcard matching ("*", "?", "*.*"), sorted
// listings of a FindFirstFile-style pattern, and FindFirstFile/FindNextFile/
// FindClose over them. "." and ".." are not listed; callers skip them anyway.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "file_layer.h"
#include "handles.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace win {
namespace {

// Lists a folder's entries that match a Windows wildcard and serves them through FindFirstFile,
// FindNextFile and FindClose. List cuts the pattern at its last separator, found character by
// character so the second byte of a CP932 character is never taken for one, maps the folder part,
// and reads the folder with readdir. It keeps the names that WildcardMatch accepts and sorts them
// case-insensitively. FindFirstFile keeps the whole sorted list in a FindHandle registered in the
// handle table, so entries created or removed later are not seen; FindNextFile hands out the rest
// one at a time, and FindClose releases the handle.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters of a CP932 string as (start, length) pairs.
std::vector<std::string_view> Characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = sjis::CharLen(s, i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Only single-byte characters are compared without regard to ASCII case; double-byte characters
// must match exactly.
bool SameChar(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1) return FoldAscii(a[0]) == FoldAscii(b[0]);
    return a == b;
}

// '*' matches any run of characters, '?' exactly one; a double-byte character
// counts as one. Greedy with one backtrack point, linear in practice.
bool Glob(std::string_view pattern, std::string_view name) {
    // `star` remembers the pattern position of the last '*' and `mark` the name position it was
    // tried from. On a mismatch, the '*' takes one more character and matching starts again from
    // there. For "*.TXT" against "a.b.txt", the first '.' fails at "b.txt", the '*' grows to
    // "a.b", and ".txt" then matches.
    std::vector<std::string_view> p = Characters(pattern);
    std::vector<std::string_view> n = Characters(name);
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == "*") {
            star = pi++;
            mark = ni;
        } else if (pi < p.size() && (p[pi] == "?" || SameChar(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") ++pi;
    return pi == p.size();
}

struct Listing {
    bool folder_exists = false;
    std::vector<DirEntry> entries;
};

Listing List(std::string_view windows_pattern) {
    Listing out;
    size_t split = std::string_view::npos;
    // The walk goes character by character, so a trail byte equal to '\\' is not taken for a
    // separator.
    for (size_t i = 0; i < windows_pattern.size(); i += sjis::CharLen(windows_pattern, i)) {
        if (windows_pattern[i] == '\\' || windows_pattern[i] == '/') split = i;
    }
    std::string_view folder_part;
    std::string_view name_pattern;
    if (split != std::string_view::npos) {
        folder_part = windows_pattern.substr(0, split + 1);
        name_pattern = windows_pattern.substr(split + 1);
    } else if (windows_pattern.size() >= 2 && windows_pattern[1] == ':') {
        folder_part = windows_pattern.substr(0, 2);
        name_pattern = windows_pattern.substr(2);
    } else {
        // A bare name pattern is looked up in the current folder.
        folder_part = ".";
        name_pattern = windows_pattern;
    }
    fs::path folder = MapPath(folder_part);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    out.folder_exists = true;
    // A pattern ending in a separator matches no name, but the folder is still reported as
    // existing.
    if (name_pattern.empty()) {
        ::closedir(d);
        return out;
    }
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || !WildcardMatch(name_pattern, name)) continue;
        // Looked up from the open folder, not by the whole path: an entry
        // whose whole path is past the system's limit is still listed, so a
        // caller can tell it is there and that it cannot be reached.
        struct stat st;
        // Symbolic links are followed first; a broken link falls back to the link itself, and an
        // entry that fails both lookups is left out.
        if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0 &&
            ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        DirEntry entry;
        entry.name = name;
        entry.is_dir = S_ISDIR(st.st_mode);
        // Read-only follows the same rule as IsReadOnlyFile: a file with no write bits, and never
        // a directory.
        entry.read_only = !entry.is_dir && (st.st_mode & 0222) == 0;
        entry.size = entry.is_dir ? 0 : static_cast<uint64_t>(st.st_size);
        entry.mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
        out.entries.push_back(std::move(entry));
    }
    ::closedir(d);
    std::sort(out.entries.begin(), out.entries.end(), [](const DirEntry& a, const DirEntry& b) {
        // Sorted by ASCII-uppercased name, and by raw bytes when the uppercased names are equal,
        // so the order does not depend on the order readdir returns.
        std::string ua = sjis::UpperAscii(a.name), ub = sjis::UpperAscii(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return out;
}

class FindHandle : public handles::Object {
public:
    explicit FindHandle(std::vector<DirEntry> entries)
        : Object(handles::Kind::Find), entries_(std::move(entries)) {}
    // Returns a pointer into entries_, valid as long as the handle lives; null once every entry
    // has been handed out.
    const DirEntry* Next() { return next_ < entries_.size() ? &entries_[next_++] : nullptr; }

private:
    std::vector<DirEntry> entries_;
    size_t next_ = 0;
};

void Fill(const DirEntry& e, WIN32_FIND_DATA* data) {
    std::memset(data, 0, sizeof *data);
    // Only one attribute is ever set: directory takes precedence over read-only.
    data->dwFileAttributes = e.is_dir      ? FILE_ATTRIBUTE_DIRECTORY
                             : e.read_only ? FILE_ATTRIBUTE_READONLY
                                           : FILE_ATTRIBUTE_NORMAL;
    // Only the modification time is known, so all three times use it.
    FILETIME t = ToFileTime(e.mtime, 0);
    data->ftCreationTime = t;
    data->ftLastAccessTime = t;
    data->ftLastWriteTime = t;
    data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(e.size & 0xFFFFFFFFu);
    // Linux names are at most 255 bytes, so they always fit MAX_PATH.
    std::memcpy(data->cFileName, e.name.data(), std::min(e.name.size(), sizeof data->cFileName - 1));
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // For example, "*.*" against "README" fails the plain match, then the pattern without ".*" is
    // "*", which matches.
    if (Glob(pattern, name)) return true;
    // Windows lets "NAME.*" (and so "*.*") match a name without an extension,
    // and "NAME." match a name without a dot.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        Glob(pattern.substr(0, pattern.size() - 2), name)) {
        return true;
    }
    // For example, "ABC." against "ABC" matches as "ABC"; "ABC." never matches a name that
    // contains a dot.
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string_view::npos) {
        return Glob(pattern.substr(0, pattern.size() - 1), name);
    }
    return false;
}

std::vector<DirEntry> ListDirectory(std::string_view windows_pattern) {
    return List(windows_pattern).entries;
}

}  // namespace win

// A missing folder gives ERROR_PATH_NOT_FOUND, while an existing folder with no match gives
// ERROR_FILE_NOT_FOUND. The first entry is filled in before the handle is registered.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data) {
    if (!pattern || !*pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    win::Listing listing = win::List(pattern);
    if (!listing.folder_exists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (listing.entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_unique<win::FindHandle>(std::move(listing.entries));
    win::Fill(*find->Next(), data);
    return win::handles::Register(std::move(find));
}

BOOL FindNextFile(HANDLE h, WIN32_FIND_DATA* data) {
    auto find = win::handles::LookupAs<win::FindHandle>(h, win::handles::Kind::Find);
    if (!find) return FALSE;
    const win::DirEntry* e = find->Next();
    if (!e) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // With a null `data`, the entry is still used up.
    if (data) win::Fill(*e, data);
    return TRUE;
}

BOOL FindClose(HANDLE h) { return win::handles::CloseKind(h, win::handles::Kind::Find); }
