// The host's file service over the platform file layer: every path goes
// through MapPath, drive state through QueryDrive (with its test overrides),
// copies and writes through the platform's replacing writes (with its fault
// plan). It keeps no state but the
// one open search.
#include "filesvc/filesvc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "win/files.h"
#include "win/hostroot.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

// Deleter for File, so that every early return in ReadRecord and CopyOrMove closes the stream.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The error_code overload turns a missing or unreachable path into false instead of an exception.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Last component of a Windows-style path, split at character starts.
size_t LastSeparator(std::string_view path) {
    // Finds separators only at character starts, so a 0x5C trail byte is not taken for a
    // backslash. The later of the two kinds wins; for example, "a\b/c" gives 3.
    size_t a = sjis::ReverseFind(path, '\\');
    size_t b = sjis::ReverseFind(path, '/');
    if (a == std::string_view::npos) return b;
    if (b == std::string_view::npos) return a;
    return std::max(a, b);
}

// The one search in progress: the names listed when it started, handed out in order through
// `next`.
struct Search {
    std::vector<std::string> names;
    size_t next = 0;
};
// Process-wide, so starting a search anywhere replaces the current one.
Search g_search;

}  // namespace

bool L_DEVREADY(std::string_view path) { return win::QueryDrive(path).ready; }

// A drive that is not ready is never reported as write-protected.
bool L_DEVPROTECT(std::string_view path) {
    win::DriveState s = win::QueryDrive(path);
    return s.ready && s.write_protected;
}

// Clamps the unsigned kilobyte count into int64_t.
int64_t L_DEV_USE_REST_UNIT(std::string_view path) {
    uint64_t kb = win::QueryDrive(path).free_kb;
    return static_cast<int64_t>(std::min<uint64_t>(kb, INT64_MAX));
}

// The empty check comes first, so an empty path never reaches QueryDrive. A folder gives false.
bool L_FSTAT(std::string_view path) { return !path.empty() && L_DEVREADY(path) && IsFile(win::MapPath(path)); }

int64_t FILESIZELONG(std::string_view path) {
    if (path.empty()) return 0;
    std::error_code ec;
    fs::path p = win::MapPath(path);
    if (!fs::is_regular_file(p, ec)) return 0;
    uintmax_t n = fs::file_size(p, ec);
    // Any error after the type check reports 0, the same as a missing file.
    return ec ? 0 : static_cast<int64_t>(std::min<uintmax_t>(n, INT64_MAX));
}

// Sizes above INT32_MAX come back as INT32_MAX; for example, a 3 GB file gives 2147483647.
int32_t FILESIZE(std::string_view path) {
    return static_cast<int32_t>(std::min<int64_t>(FILESIZELONG(path), INT32_MAX));
}

namespace {

// Selects which platform call CopyOrMove makes; the checks and result codes are the same for all
// three.
enum class Transfer { copy, work_copy, move };

// The checks and results shared by the copies and the move; a move takes the
// source away (a rename where both are on one file system).
void CopyOrMove(std::string_view from, std::string_view to, Transfer how, int32_t& rtn) {
    // rtn is set before each check, so an early return leaves the code of the check that stopped
    // it: missing source first, then unwritable target.
    rtn = filesvc::COPY_SOURCE_MISSING;
    if (from.empty() || to.empty() || !L_FSTAT(from)) return;
    std::error_code ec;
    // A target that is the same file as the source counts as done without being touched. With the
    // error_code overload, an error such as a target not yet present counts as not equivalent, and
    // the transfer goes on.
    if (fs::equivalent(win::MapPath(from), win::MapPath(to), ec)) {
        rtn = filesvc::COPY_OK;
        return;
    }
    rtn = filesvc::COPY_TARGET_UNWRITABLE;
    win::DriveState target = win::QueryDrive(to);
    // The target drive is checked before any write, so a protected drive gives TARGET_UNWRITABLE
    // without a try.
    if (!target.ready || target.write_protected) return;
    // The platform's copy writes a temporary file beside the target and
    // renames it over the target only when complete; a move is one rename,
    // or across file systems such a copy and the source deleted. Either way a
    // failure leaves the target as it was.
    const std::string src(from), dst(to);
    bool done = false;
    // MOVEFILE_COPY_ALLOWED lets the move fall back to copying and deleting the source across file
    // systems.
    if (how == Transfer::move)
        done = ::MoveFileEx(src.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
    else if (how == Transfer::work_copy)
        done = win::CopyWorkFile(src.c_str(), dst.c_str());
    else
        done = ::CopyFile(src.c_str(), dst.c_str(), FALSE);
    if (done) {
        rtn = filesvc::COPY_OK;
        return;
    }
    // After a failed transfer the cause is narrowed. A source that has gone meanwhile is MISSING,
    // and one that cannot be opened for reading is UNREADABLE. Otherwise the TARGET_UNWRITABLE set
    // earlier stands.
    if (!L_FSTAT(from)) {
        rtn = filesvc::COPY_SOURCE_MISSING;
    } else if (File probe(win::OpenFile(from, "rb")); !probe) {
        rtn = filesvc::COPY_SOURCE_UNREADABLE;
    }
}

}  // namespace

void FILECOPYLONG(std::string_view from, std::string_view to, int32_t& rtn) {
    CopyOrMove(from, to, Transfer::copy, rtn);
}

void FILECOPYWORK(std::string_view from, std::string_view to, int32_t& rtn) {
    CopyOrMove(from, to, Transfer::work_copy, rtn);
}

void FILEMOVELONG(std::string_view from, std::string_view to, int32_t& rtn) {
    CopyOrMove(from, to, Transfer::move, rtn);
}

int32_t FILECOPY(std::string_view from, std::string_view to) {
    int32_t rtn = 0;
    FILECOPYLONG(from, to, rtn);
    return rtn;
}

// Without a wildcard in the last component, a path that does not exist counts as deleted, while a
// folder there gives false. With a wildcard, every matching file is removed and folders are
// skipped.
bool FILEDEL(std::string_view path) {
    if (path.empty()) return false;
    size_t sep = LastSeparator(path);
    std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 1);
    std::error_code ec;
    if (last.find_first_of("*?") == std::string_view::npos) {
        fs::path p = win::MapPath(path);
        if (!IsFile(p)) return !fs::exists(p, ec);
        return fs::remove(p, ec) && !ec;
    }
    bool all = true;
    // Keeps the folder part with its trailing separator so that each listed name can be rejoined;
    // for example, "C:\w\*.tmp" gives "C:\w\" + "a.tmp".
    std::string folder(sep == std::string_view::npos ? std::string_view() : path.substr(0, sep + 1));
    for (const win::DirEntry& e : win::ListDirectory(path)) {
        if (e.is_dir) continue;
        fs::path p = win::MapPath(folder + e.name);
        // One failure clears `all`, but the loop still deletes the rest; no matches at all leaves
        // true.
        if (!fs::remove(p, ec) || ec) all = false;
    }
    return all;
}

// create_directories also succeeds for an existing folder, so rtn depends only on whether a folder
// is there afterwards.
void MKDDIR(std::string_view folder, int16_t& rtn) {
    std::error_code ec;
    fs::path p = win::MapPath(folder);
    fs::create_directories(p, ec);
    rtn = fs::is_directory(p, ec) ? 0 : 1;
}

// Only an existing folder is removed. fs::remove fails on a folder that is not empty, giving 1.
void DIRDEL(std::string_view folder, int16_t& rtn) {
    std::error_code ec;
    fs::path p = win::MapPath(folder);
    rtn = (fs::is_directory(p, ec) && fs::remove(p, ec) && !ec) ? 0 : 1;
}

// Mode 1 lists every match at once. Any other mode only steps through that list, so files made
// after the start are not returned.
void FILESRCH(char drive, std::string& name, int16_t mode, int32_t& rtn) {
    if (mode == 1) {
        std::string pattern = name;
        // Drive 0 or a blank leaves the pattern as given; otherwise, for example, 'D' with
        // "\w\*.dat" becomes "D:\w\*.dat".
        if (drive != 0 && drive != ' ') pattern = std::string(1, drive) + ":" + pattern;
        g_search = Search{};
        for (const win::DirEntry& e : win::ListDirectory(pattern)) {
            if (!e.is_dir) g_search.names.push_back(e.name);
        }
    }
    // At the end every further call returns 1 and leaves name untouched.
    if (g_search.next >= g_search.names.size()) {
        rtn = 1;
        return;
    }
    name = g_search.names[g_search.next++];
    rtn = 0;
}

void FILESRCH_END() { g_search = Search{}; }

namespace filesvc {

bool ReadRecord(std::string_view path, int32_t size, int32_t n, void* buf) {
    if (size <= 0 || n < 0 || buf == nullptr) return false;
    File f(win::OpenFile(path, "rb"));
    if (!f) return false;
    // The record starts at size*n bytes; for example, size 128 and n 10 read bytes 1280 to 1407. A
    // record only partly present returns false.
    if (std::fseek(f.get(), static_cast<long>(size) * n, SEEK_SET) != 0) return false;
    return std::fread(buf, 1, static_cast<size_t>(size), f.get()) == static_cast<size_t>(size);
}

// Rewrites the whole file: it reads the file, pads with zero bytes up to the record's end,
// overwrites the record and writes the file back in one replacing write. For example, size 10 and
// n 3 on a 12-byte file grow it to 40 bytes, with bytes 12 to 29 zero.
bool WriteRecord(std::string_view path, int32_t size, int32_t n, const void* buf) {
    if (size <= 0 || n < 0 || buf == nullptr) return false;
    std::string bytes;
    win::ReadWholeFile(path, bytes);
    size_t at = static_cast<size_t>(size) * static_cast<size_t>(n);
    if (bytes.size() < at + static_cast<size_t>(size)) bytes.resize(at + static_cast<size_t>(size), '\0');
    bytes.replace(at, static_cast<size_t>(size), static_cast<const char*>(buf), static_cast<size_t>(size));
    return win::WriteFileAtomic(path, bytes);
}

}  // namespace filesvc

// ---- texts ---------------------------------------------------------------------------------

bool G_IS2BYTELEFT(uint8_t c) { return sjis::IsLead(c); }

// sjis::Find matches only at character starts. The 0-based offset becomes 1-based; for example,
// "b" in "abc" gives 2.
int32_t G_POS(std::string_view needle, std::string_view text) {
    if (needle.empty()) return 0;
    size_t at = sjis::Find(text, needle);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
}

// ---- seat services ----------------------------------------------------------------------

void FILECOPYSHARING(std::string_view from, std::string_view to, int32_t& rtn) { FILECOPYLONG(from, to, rtn); }

// A value that does not parse as a number falls back to 300, the same as an absent one. stol takes
// leading digits, so "120x" gives 120.
int32_t GEOSYSTEMSTATUS() {
    if (auto v = win::HostConfig("filesvc", "status"); v && !v->empty()) {
        try {
            return static_cast<int32_t>(std::stol(*v));
        } catch (...) {
        }
    }
    return 300;
}

// Turns the letter into its drive root; for example, 'C' becomes "C:\".
bool DEVREADY(char drive) { return L_DEVREADY(std::string(1, drive) + ":\\"); }

namespace {
// Count of FDHOLD calls without their FDFREE, shared by the whole process.
int32_t HOLDS = 0;
}  // namespace

void FDHOLD() { ++HOLDS; }
// Never goes below zero, so an extra FDFREE is ignored.
void FDFREE() {
    if (HOLDS > 0) --HOLDS;
}

namespace filesvc {
int32_t HoldDepth() { return HOLDS; }
}  // namespace filesvc

namespace {
int32_t OpenRecords(filesvc::RecordFile& rf, std::string_view path, int32_t size, const char* mode) {
    // Closes whatever rf held first, so a reopen never leaves the previous stream open. On a
    // failed open rf keeps a null file, and later calls return 1.
    RECCLOSE(rf);
    if (size <= 0) return 1;
    rf.f = win::OpenFile(path, mode);
    rf.size = size;
    rf.at = 0;
    if (rf.f == nullptr) return 1;
    // Each read and write goes to the file itself (no copy kept in memory).
    std::setvbuf(rf.f, nullptr, _IONBF, 0);
    return 0;
}
}  // namespace

int32_t RECOPEN(filesvc::RecordFile& rf, std::string_view path, int32_t size) {
    return OpenRecords(rf, path, size, "rb");
}

int32_t RECOPENRW(filesvc::RecordFile& rf, std::string_view path, int32_t size) {
    // "r+b" fails on a missing file; only then does "w+b" create it empty.
    int32_t r = OpenRecords(rf, path, size, "r+b");
    // A missing file is made empty for writing.
    return r == 0 ? 0 : OpenRecords(rf, path, size, "w+b");
}

// Only stores the position, so a position past the end is accepted here; the real seek happens at
// the next read or write.
int32_t RECSEEK(filesvc::RecordFile& rf, int32_t n) {
    if (!rf.f || n < 0) return 1;
    rf.at = n;
    return 0;
}

int32_t RECREAD(filesvc::RecordFile& rf, void* buf) {
    if (!rf.f || buf == nullptr) return 1;
    // Reads into a temporary so that the caller's buffer changes only when the whole record
    // arrived.
    std::vector<char> tmp(static_cast<size_t>(rf.size));
    if (std::fseek(rf.f, static_cast<long>(rf.size) * rf.at, SEEK_SET) != 0) return 1;
    if (std::fread(tmp.data(), 1, tmp.size(), rf.f) != tmp.size()) return 1;
    std::copy(tmp.begin(), tmp.end(), static_cast<char*>(buf));
    ++rf.at;
    return 0;
}

// The position advances one record after each success, so consecutive writes fill consecutive
// records.
int32_t RECWRITE(filesvc::RecordFile& rf, const void* buf) {
    if (!rf.f || buf == nullptr) return 1;
    if (std::fseek(rf.f, static_cast<long>(rf.size) * rf.at, SEEK_SET) != 0) return 1;
    if (!win::WriteBytes(rf.f, buf, static_cast<size_t>(rf.size))) return 1;
    ++rf.at;
    return 0;
}

// Returns 1 when fclose reports an error. rf is reset either way, so a second close returns 0.
int32_t RECCLOSE(filesvc::RecordFile& rf) {
    int32_t r = 0;
    if (rf.f) r = std::fclose(rf.f) == 0 ? 0 : 1;
    rf = filesvc::RecordFile{};
    return r;
}
