// The INI engine (win::Profile) and the Windows profile functions built on it:
// GetPrivateProfileString/Int/Section/SectionNames and WritePrivateProfile-
// String/Section. Each call parses the file once; writes replace the whole file
// atomically; changes within a process are serialised. There is no cache and
// no lock between processes.
#include "win/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "file_layer.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace win {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks cannot be trail bytes (those are 0x40 and above), so trimming bytes
// is safe for Shift-JIS text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) { return sjis::EqualsNoCase(Trim(a), Trim(b)); }

std::string Unquote(std::string_view v) {
    // Quote characters are below 0x40, so they are never trail bytes.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

void SetError(DWORD* out, DWORD code) {
    if (out) *out = code;
}

bool FolderExists(const std::filesystem::path& file) {
    std::error_code ec;
    auto parent = file.parent_path();
    return parent.empty() || std::filesystem::is_directory(parent, ec);
}

// Writes bytes to a new file next to `file` (through the file layer's fault
// hook) and renames it over `file`, so a failure at any point leaves the old
// file as it was. A symbolic link at `file` is replaced, not written through.
// win::WriteFileAtomic does the same for a Windows-style path; profiles are
// saved by their mapped Linux path.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, mode_t mode, DWORD* error) {
    std::string tmp = (file.parent_path() / ("." + file.filename().string() + ".karvo-XXXXXX")).string();
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        SetError(error, ErrorFromErrno(errno));
        return false;
    }
    bool ok = WriteAllFd(fd, bytes.data(), bytes.size()) && fchmod(fd, mode) == 0 && SyncToDisk(fd);
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmp.c_str(), file.c_str()) == 0) return true;
    if (ok) err = errno;
    unlink(tmp.c_str());
    SetError(error, ErrorFromErrno(err));
    return false;
}

}  // namespace

// ---- Profile ------------------------------------------------------------------

Profile::Profile(std::string_view bytes) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.push_back(ParseLine(line));
        start = end + 1;
    }
}

Profile::Line Profile::ParseLine(std::string_view text) {
    Line line;
    line.text = std::string(text);
    std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';') return line;
    if (t.front() == '[') {
        // ']' (0x5D) can be a trail byte, so it is looked for at character starts.
        size_t close = sjis::ReverseFind(t, ']');
        if (close == std::string_view::npos) return line;
        line.kind = Kind::Section;
        line.name = std::string(Trim(t.substr(1, close - 1)));
        return line;
    }
    line.kind = Kind::Entry;
    size_t eq = sjis::Find(t, '=');
    if (eq == std::string_view::npos) {
        line.name = std::string(t);
        return line;
    }
    line.name = std::string(Trim(t.substr(0, eq)));
    line.value = std::string(Trim(t.substr(eq + 1)));
    line.has_value = true;
    return line;
}

Profile::Line Profile::MakeEntry(std::string_view key, std::string_view value) {
    std::string text(Trim(key));
    text += '=';
    text += value;
    return ParseLine(text);
}

Profile::Range Profile::SectionAt(size_t header) const {
    size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
    return Range{header, header + 1, end};
}

std::optional<Profile::Range> Profile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, section)) return SectionAt(i);
    }
    return std::nullopt;
}

std::optional<size_t> Profile::FindEntry(const Range& r, std::string_view key) const {
    for (size_t i = r.begin; i < r.end; ++i) {
        if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, key)) return i;
    }
    return std::nullopt;
}

size_t Profile::InsertPoint(const Range& r) const {
    size_t at = r.begin;
    for (size_t i = r.begin; i < r.end; ++i) {
        if (lines_[i].kind == Kind::Entry) at = i + 1;
    }
    return at;
}

std::optional<std::string> Profile::Get(std::string_view section, std::string_view key) const {
    auto r = FindSection(section);
    if (!r) return std::nullopt;
    auto i = FindEntry(*r, key);
    if (!i || !lines_[*i].has_value) return std::nullopt;
    return Unquote(lines_[*i].value);
}

bool Profile::HasSection(std::string_view section) const { return FindSection(section).has_value(); }

namespace {
// Collects names in order, each once (ASCII case folded), without the
// quadratic cost of searching the list for every name.
class UniqueNames {
public:
    void Add(const std::string& name) {
        if (seen_.insert(sjis::UpperAscii(name)).second) names_.push_back(name);
    }
    std::vector<std::string> Take() { return std::move(names_); }

private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string> names_;
};
}  // namespace

std::vector<std::string> Profile::Sections() const {
    UniqueNames names;
    for (const auto& l : lines_) {
        if (l.kind == Kind::Section) names.Add(l.name);
    }
    return names.Take();
}

std::vector<const Profile::Line*> Profile::EntriesOf(std::string_view section) const {
    std::vector<const Line*> out;
    auto r = FindSection(section);
    if (!r) return out;
    for (size_t i = r->begin; i < r->end; ++i) {
        if (lines_[i].kind == Kind::Entry) out.push_back(&lines_[i]);
    }
    return out;
}

std::vector<std::string> Profile::Keys(std::string_view section) const {
    UniqueNames names;
    for (const Line* l : EntriesOf(section)) names.Add(l->name);
    return names.Take();
}

std::vector<std::string> Profile::Entries(std::string_view section) const {
    std::vector<std::string> out;
    for (const Line* l : EntriesOf(section)) out.push_back(l->has_value ? l->name + "=" + l->value : l->name);
    return out;
}

Profile::Range Profile::AppendSection(std::string_view section) {
    Line header;
    header.name = std::string(Trim(section));
    header.text = "[" + header.name + "]";
    header.kind = Kind::Section;
    lines_.push_back(std::move(header));
    return SectionAt(lines_.size() - 1);
}

bool Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
    auto r = FindSection(section);
    if (!r) {
        AppendSection(section);
        lines_.push_back(MakeEntry(key, value));
        return true;
    }
    if (auto i = FindEntry(*r, key)) {
        // Windows leaves the file alone when the value does not change.
        if (lines_[*i].has_value && lines_[*i].value == Trim(value)) return false;
        // The key keeps the spelling it has in the file.
        lines_[*i] = MakeEntry(lines_[*i].name, value);
        return true;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(InsertPoint(*r)), MakeEntry(key, value));
    return true;
}

bool Profile::DeleteKey(std::string_view section, std::string_view key) {
    auto r = FindSection(section);
    if (!r) return false;
    auto i = FindEntry(*r, key);
    if (!i) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*i));
    return true;
}

bool Profile::DeleteSection(std::string_view section) {
    bool any = false;
    // Removing from the back keeps earlier indexes valid.
    for (size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].kind != Kind::Section || !SameName(lines_[i].name, section)) continue;
        Range r = SectionAt(i);
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r.header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(r.end));
        any = true;
    }
    return any;
}

void Profile::ReplaceSection(std::string_view section, const std::vector<std::string>& entries) {
    auto r = FindSection(section);
    if (!r) r = AppendSection(section);
    // Keep the blank lines that separate this section from the next one.
    size_t keep_from = r->end;
    while (keep_from > r->begin && Trim(lines_[keep_from - 1].text).empty()) --keep_from;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r->begin),
                 lines_.begin() + static_cast<std::ptrdiff_t>(keep_from));
    std::vector<Line> fresh;
    fresh.reserve(entries.size());
    for (const auto& e : entries) fresh.push_back(ParseLine(e));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(r->begin), fresh.begin(), fresh.end());
}

std::string Profile::Bytes() const {
    std::string out;
    size_t total = 0;
    for (const auto& l : lines_) total += l.text.size() + 2;
    out.reserve(total);
    for (const auto& l : lines_) {
        out += l.text;
        out += "\r\n";
    }
    return out;
}

bool Profile::IsStorableText(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}


bool Profile::IsStorableSection(std::string_view section) {
    return IsStorableText(section) && sjis::Find(section, ']') == std::string_view::npos &&
           !sjis::EndsInLoneLead(Trim(section));
}

bool Profile::IsStorableKey(std::string_view key) {
    std::string_view k = Trim(key);
    if (!k.empty() && (k.front() == '[' || k.front() == ';')) return false;
    return IsStorableText(key) && sjis::Find(key, '=') == std::string_view::npos && !sjis::EndsInLoneLead(k);
}

bool Profile::Load(const std::filesystem::path& file, DWORD* error) {
    lines_.clear();
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, errno == ENOENT ? NotFoundError(file) : ErrorFromErrno(errno));
        return false;
    }
    // Read straight into the string: the size from fstat, more if it grew.
    std::string bytes;
    struct stat st {};
    size_t want = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    bytes.resize(want + 1);
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            SetError(error, e == EISDIR ? ERROR_ACCESS_DENIED : ErrorFromErrno(e));
            return false;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    bytes.resize(have);
    close(fd);
    *this = Profile(bytes);
    SetError(error, ERROR_SUCCESS);
    return true;
}

bool Profile::Save(const std::filesystem::path& file, DWORD* error) const {
    if (!FolderExists(file)) {
        SetError(error, ERROR_PATH_NOT_FOUND);
        return false;
    }
    mode_t mode = 0666;
    struct stat st {};
    if (stat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || IsReadOnlyFile(file) || access(file.c_str(), W_OK) != 0) {
            SetError(error, ERROR_ACCESS_DENIED);
            return false;
        }
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    if (!ReplaceFile(file, Bytes(), mode, error)) return false;
    SetError(error, ERROR_SUCCESS);
    return true;
}

// ---- file names -----------------------------------------------------------------

namespace {

bool HasFolder(std::string_view name) {
    return sjis::Find(name, '\\') != std::string_view::npos || sjis::Find(name, '/') != std::string_view::npos ||
           (name.size() >= 2 && name[1] == ':');
}

std::filesystem::path WindowsFolder() {
    auto root = HostRoot();
    return root.empty() ? std::filesystem::path() : root / "WINDOWS";
}

}  // namespace

std::filesystem::path ProfilePath(std::string_view windows_file) {
    auto folder = WindowsFolder();
    if (HasFolder(windows_file) || folder.empty()) return MapPath(windows_file);
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (sjis::EqualsNoCase(name, windows_file)) return it->path();
    }
    return folder / std::string(windows_file);
}

}  // namespace win

// ---- the Windows profile functions ----------------------------------------------

namespace {

using win::Profile;

std::filesystem::path FileOf(LPCSTR file) { return win::ProfilePath(file ? file : "win.ini"); }

// Loads for reading: a missing or unreadable file reads as empty.
Profile LoadForRead(LPCSTR file) {
    Profile p;
    p.Load(FileOf(file));
    return p;
}

// Copies one value; a value that does not fit is cut (never inside a
// double-byte character) and size-1 is returned, as Windows does.
DWORD CopyValue(std::string_view v, LPSTR buf, DWORD size) {
    if (!buf || size == 0) return 0;
    if (v.size() < size) {
        std::memcpy(buf, v.data(), v.size());
        buf[v.size()] = '\0';
        return static_cast<DWORD>(v.size());
    }
    size_t cut = sjis::CutPoint(v, size - 1);
    std::memcpy(buf, v.data(), cut);
    std::memset(buf + cut, 0, size - cut);
    return size - 1;
}

// Copies a list as NUL-terminated strings with a final extra NUL. When it
// does not fit, the last string is cut, two NULs end the buffer and size-2
// is returned.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buf, DWORD size) {
    if (!buf || size == 0) return 0;
    size_t total = 0;
    for (const auto& s : items) total += s.size() + 1;
    if (total + 1 <= size || (items.empty() && size >= 1)) {
        size_t at = 0;
        for (const auto& s : items) {
            std::memcpy(buf + at, s.data(), s.size());
            at += s.size();
            buf[at++] = '\0';
        }
        buf[at] = '\0';
        if (items.empty() && size >= 2) buf[1] = '\0';
        return static_cast<DWORD>(total);
    }
    std::memset(buf, 0, size);
    if (size < 2) return 0;
    size_t room = size - 2;
    size_t at = 0;
    for (const auto& s : items) {
        if (at >= room) break;
        size_t n = sjis::CutPoint(s, room - at);
        std::memcpy(buf + at, s.data(), n);
        at += n;
        if (n < s.size()) break;
        ++at;  // the string's NUL, already there
    }
    return size - 2;
}

std::string DefaultText(LPCSTR def) {
    std::string_view d = def ? def : "";
    // Windows drops trailing blanks of the default.
    while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
    return std::string(d);
}

// Loads a file for a change. A missing file is fine (an empty profile);
// FALSE with the error for a missing folder or an unreadable file.
bool LoadForWrite(LPCSTR file, std::filesystem::path& path, Profile& p) {
    path = FileOf(file);
    DWORD err = ERROR_SUCCESS;
    if (p.Load(path, &err) || err == ERROR_FILE_NOT_FOUND) return true;
    if (err == ERROR_PATH_NOT_FOUND && path.parent_path() == win::HostRoot() / "WINDOWS") {
        // The Windows folder always exists on Windows.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (!ec) return true;
    }
    SetLastError(err);
    return false;
}

BOOL SaveProfile(const Profile& p, const std::filesystem::path& path) {
    DWORD err = ERROR_SUCCESS;
    if (p.Save(path, &err)) return TRUE;
    SetLastError(err);
    return FALSE;
}

// Windows serialises profile calls within a process; a change is a read,
// an edit and a rename, so two threads must not interleave theirs.
std::mutex g_write_mutex;

BOOL Refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file) {
    if (!buf || size == 0) return 0;
    Profile p = LoadForRead(file);
    if (!section) return CopyList(p.Sections(), buf, size);
    if (!key) return CopyList(p.Keys(section), buf, size);
    if (auto v = p.Get(section, key)) {
        SetLastError(ERROR_SUCCESS);
        return CopyValue(*v, buf, size);
    }
    DWORD n = CopyValue(DefaultText(def), buf, size);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return n;
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
    if (!section || !key) return static_cast<UINT>(def);
    Profile p = LoadForRead(file);
    auto v = p.Get(section, key);
    if (!v || v->empty()) return static_cast<UINT>(def);
    // A leading decimal with an optional sign; a negative number comes back as
    // its two's complement, and digits past 32 bits wrap, as on Windows.
    size_t i = 0;
    bool negative = false;
    if (i < v->size() && ((*v)[i] == '-' || (*v)[i] == '+')) negative = (*v)[i++] == '-';
    uint32_t n = 0;
    for (; i < v->size() && (*v)[i] >= '0' && (*v)[i] <= '9'; ++i) n = n * 10u + static_cast<uint32_t>((*v)[i] - '0');
    return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file) {
    if (!buf || size == 0 || !section) return 0;
    return CopyList(LoadForRead(file).Entries(section), buf, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buf, DWORD size, LPCSTR file) {
    if (!buf || size == 0) return 0;
    return CopyList(LoadForRead(file).Sections(), buf, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    // All three NULL asks Windows to flush its cache, and Windows answers FALSE.
    if (!section && !key && !value) return FALSE;
    if (!section || !Profile::IsStorableSection(section)) return Refuse();
    if (key && !Profile::IsStorableKey(key)) return Refuse();
    if (value && !Profile::IsStorableText(value)) return Refuse();

    std::lock_guard<std::mutex> lock(g_write_mutex);
    std::filesystem::path path;
    Profile p;
    if (!LoadForWrite(file, path, p)) return FALSE;
    if (!key) {
        if (!p.DeleteSection(section)) return TRUE;
    } else if (!value) {
        if (!p.DeleteKey(section, key)) return TRUE;
    } else {
        if (!p.Set(section, key, value)) return TRUE;
    }
    return SaveProfile(p, path);
}

BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR pairs, LPCSTR file) {
    if (!section || !Profile::IsStorableSection(section)) return Refuse();
    std::vector<std::string> entries;
    if (pairs) {
        for (const char* s = pairs; *s; s += std::strlen(s) + 1) {
            std::string_view e(s);
            size_t eq = sjis::Find(e, '=');
            std::string_view k = eq == std::string_view::npos ? e : e.substr(0, eq);
            if (!Profile::IsStorableKey(k) || !Profile::IsStorableText(e)) return Refuse();
            entries.emplace_back(e);
        }
    }
    std::lock_guard<std::mutex> lock(g_write_mutex);
    std::filesystem::path path;
    Profile p;
    if (!LoadForWrite(file, path, p)) return FALSE;
    if (!pairs) {
        if (!p.DeleteSection(section)) return TRUE;
    } else {
        p.ReplaceSection(section, entries);
    }
    return SaveProfile(p, path);
}
