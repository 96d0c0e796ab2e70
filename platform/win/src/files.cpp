// Whole-file helpers of the file layer (fopen on mapped paths, fault-aware
// writes, atomic replacement, work folders), drive state with its overrides,
// and the fault-injection hook. Handle I/O is in fileio.cpp, listings in
// find.cpp, the path mapping in paths.cpp.
#include "win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "file_layer.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace win {
namespace {

// Provides whole-file operations on Windows-style paths: each one maps the path with MapPath,
// works with POSIX calls and reports failures through errno, and some also set a Windows error
// code. Writes that replace a file go into a hidden temporary file in the same folder, which is
// renamed over the target only after every byte is written and flushed, so the target is never
// left half-written. A fault plan can refuse writes, reads and closes, or report a full disk; it
// and its counters are shared under g_fault_mutex, and the plan is read from the environment once,
// unless SetFaultPlan has already set one. QueryDrive measures the real file system, then applies
// any drive override: the in-process ones come first, and the host configuration is used only when
// none of those match.
std::mutex g_fault_mutex;
FaultPlan g_plan;
// Counts writes allowed in scope since the last SetFaultPlan; with fail_write_after=2 the first
// two writes pass and the third fails with ENOSPC.
int g_writes = 0;
int g_reads = 0;
int g_closes = 0;
// Once true, the environment is never consulted again, so a plan set by SetFaultPlan cannot be
// replaced later by $KARVO_FAULT_PLAN.
bool g_plan_from_env_read = false;
std::string g_scope;  // the plan's scope as a Linux path prefix; empty = every file

// Whether an operation on `path` (a mapped path; null when the caller has
// none) falls under the plan. The caller holds g_fault_mutex.
bool InScopeLocked(const std::string* path) {
    // The scope is compared as a byte prefix of the mapped path. When a scope is set, a caller
    // that passes no path is out of scope and is never refused.
    if (g_scope.empty()) return true;
    return path != nullptr && path->compare(0, g_scope.size(), g_scope) == 0;
}

// A program started by a test takes its plan from $KARVO_FAULT_PLAN:
// "disk_full", "fail_write_after=N", "fail_read_after=N" or
// "fail_close_after=N". The caller holds g_fault_mutex.
void ReadPlanFromEnvironmentLocked() {
    // The environment is read once per process, at the first fault check.
    if (g_plan_from_env_read) return;
    g_plan_from_env_read = true;
    const char* env = std::getenv("KARVO_FAULT_PLAN");
    if (!env) return;
    std::string v = env;
    if (v == "disk_full") {
        g_plan.disk_full = true;
    } else if (v.rfind("fail_write_after=", 0) == 0) {
        // 17 is the length of "fail_write_after=", 16 of "fail_read_after=" and 17 of
        // "fail_close_after="; atoi gives 0 for a value that is not a number, which makes the
        // first operation fail.
        g_plan.fail_write_after = std::atoi(v.c_str() + 17);
    } else if (v.rfind("fail_read_after=", 0) == 0) {
        g_plan.fail_read_after = std::atoi(v.c_str() + 16);
    } else if (v.rfind("fail_close_after=", 0) == 0) {
        g_plan.fail_close_after = std::atoi(v.c_str() + 17);
    }
}

std::mutex g_override_mutex;
// Each value uses the syntax that ApplyOverride reads, for example "notready" or
// "protected,free:100".
std::map<std::string, std::string> g_overrides;  // Windows prefix -> value, set by tests

// Compares whole path components rather than characters. A trailing separator gives the folder an
// empty last component, which is dropped first. The path is inside when every component of the
// folder matches the start of the path, so the folder itself also counts as inside.
bool IsInsideFolder(const fs::path& p, const fs::path& folder) {
    fs::path f = folder;
    if (!f.has_filename()) f = f.parent_path();
    auto [pe, fe] = std::mismatch(p.begin(), p.end(), f.begin(), f.end());
    return fe == f.end();
}

// The longest of `prefixes` that contains `mapped`; false when none does.
bool LongestOverride(const fs::path& mapped, const std::vector<std::pair<std::string, std::string>>& prefixes,
                     std::string& value) {
    size_t best = 0;
    bool found = false;
    for (const auto& [prefix, v] : prefixes) {
        // A prefix that does not map gives an empty path and is skipped.
        fs::path folder = MapPath(prefix).lexically_normal();
        if (folder.empty() || !IsInsideFolder(mapped, folder)) continue;
        size_t depth = static_cast<size_t>(std::distance(folder.begin(), folder.end()));
        if (!found || depth > best) {
            best = depth;
            value = v;
            found = true;
        }
    }
    return found;
}

// "notready", "protected", "free:<KB>", separated by commas or blanks.
void ApplyOverride(const std::string& value, DriveState& state) {
    // Tokens are applied from left to right, so a later token overrides an earlier one, and
    // unknown tokens are ignored. "READY" is also accepted. A FREE: value that is not a number
    // gives 0. For example, "notready free:512" sets ready to false and free_kb to 512, although
    // QueryDrive then clears free_kb because the drive is not ready.
    std::string token;
    auto apply = [&](const std::string& t) {
        std::string u = sjis::UpperAscii(t);
        if (u == "NOTREADY") {
            state.ready = false;
        } else if (u == "READY") {
            state.ready = true;
        } else if (u == "PROTECTED") {
            state.write_protected = true;
        } else if (u.rfind("FREE:", 0) == 0) {
            state.free_kb = std::strtoull(u.c_str() + 5, nullptr, 10);
        }
    };
    for (char c : value) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!token.empty()) apply(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) apply(token);
}

// Drops every 't', because fopen on Linux has no text mode; "rt" becomes "r" and "wt+" becomes
// "w+".
std::string WithoutTextMode(const char* mode) {
    std::string m;
    for (const char* p = mode; *p; ++p) {
        if (*p != 't') m += *p;
    }
    return m;
}

// Any 'w', 'a' or '+' means the stream can write, so "r+" counts as writing.
bool ModeWrites(const std::string& mode) { return mode.find_first_of("wa+") != std::string::npos; }

// A temporary file next to `target`, for a write that ends in a rename.
int MakeSiblingTemp(const fs::path& target, std::string& name) {
    // The hidden name sits in the target's own folder, so the final rename stays on one file
    // system. mkstemp replaces the XXXXXX in place, so `name` ends up holding the real path. On
    // failure it returns -1 and sets errno.
    name = (target.parent_path() / ("." + target.filename().string() + ".karvo-XXXXXX")).string();
    return ::mkstemp(name.data());
}

// Finishes a sibling temporary file: flush to disk (unless `sync` is false),
// then rename over target.
bool CommitSiblingTemp(int fd, const std::string& temp, const fs::path& target, mode_t mode,
                       bool sync = true) {
    // The permission bits are set and the data flushed before the rename, so the target never
    // appears with the wrong mode or unflushed contents. errno is saved after each failing step so
    // that close and unlink cannot overwrite it. The descriptor is closed in every case, and on
    // failure the temporary file is removed.
    bool ok = ::fchmod(fd, mode) == 0 && (!sync || SyncToDisk(fd));
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = err;
    }
    return ok;
}

void DiscardSiblingTemp(int fd, const std::string& temp) {
    // Keeps the errno of the step that failed, because close and unlink can change it.
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = err;
}

mode_t DefaultFileMode() {
    // umask can only be read by setting it, so it is set to 0 and then put back. With a mask of
    // 022 this returns 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// ---- fault injection ---------------------------------------------------------

void SetFaultPlan(const FaultPlan& plan) {
    // The scope is mapped once, outside the lock, so later checks only compare strings.
    std::string scope = plan.scope.empty() ? std::string() : MapPath(plan.scope).string();
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    g_plan_from_env_read = true;  // a plan set in the process replaces the environment's
    g_plan = plan;
    g_scope = std::move(scope);
    // The counters restart, so fail_*_after counts from this call.
    g_writes = 0;
    g_reads = 0;
    g_closes = 0;
}

void ClearFaultPlan() { SetFaultPlan(FaultPlan{}); }

int WritesSoFar() {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    return g_writes;
}

// Passes no path, so when the plan has a scope this check always allows the write and does not
// count it.
bool FaultAllowsWrite() { return FaultAllowsWriteTo(nullptr); }

bool FaultAllowsWriteTo(const std::string* path) {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    ReadPlanFromEnvironmentLocked();
    if (!InScopeLocked(path)) return true;
    // disk_full refuses every write in scope. Otherwise a write is refused once the count reaches
    // the limit, and a negative limit turns the check off. Refused writes are not counted.
    if (g_plan.disk_full || (g_plan.fail_write_after >= 0 && g_writes >= g_plan.fail_write_after)) {
        errno = ENOSPC;
        return false;
    }
    ++g_writes;
    return true;
}

int ReadsSoFar() {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    return g_reads;
}

int ClosesSoFar() {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    return g_closes;
}

bool FaultAllowsRead(const std::string* path) {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    ReadPlanFromEnvironmentLocked();
    if (!InScopeLocked(path)) return true;
    if (g_plan.fail_read_after >= 0 && g_reads >= g_plan.fail_read_after) {
        // EIO becomes ERROR_READ_FAULT through ReadErrorFromErrno.
        errno = EIO;
        return false;
    }
    ++g_reads;
    return true;
}

bool FaultAllowsClose(const std::string* path) {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    ReadPlanFromEnvironmentLocked();
    if (!InScopeLocked(path)) return true;
    if (g_plan.fail_close_after >= 0 && g_closes >= g_plan.fail_close_after) {
        // A refused close reports ENOSPC, which ErrorFromErrno turns into ERROR_DISK_FULL.
        errno = ENOSPC;
        return false;
    }
    ++g_closes;
    return true;
}

bool FaultDiskFull() {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    ReadPlanFromEnvironmentLocked();
    // Ignores the scope: a disk_full plan reports true for every path.
    return g_plan.disk_full;
}

// ---- errors and attributes -----------------------------------------------------

DWORD ErrorFromErrno(int err) {
    // Any errno value not listed becomes ERROR_INVALID_PARAMETER. EIO maps to a write fault here,
    // while reads go through ReadErrorFromErrno.
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EXDEV:
            return kErrorNotSameDevice;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EIO:
            return ERROR_WRITE_FAULT;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Reads errno at the time of the call, so it must come before any call that can change errno.
BOOL FailErrno() { return Fail(ErrorFromErrno(errno)); }

DWORD ReadErrorFromErrno(int err) { return err == EIO ? ERROR_READ_FAULT : ErrorFromErrno(err); }

// If the parent folder exists, only the file is missing; otherwise the path is missing. For
// C:\A\x.txt with no folder A, this gives ERROR_PATH_NOT_FOUND.
DWORD NotFoundError(const fs::path& mapped) {
    std::error_code ec;
    return fs::is_directory(mapped.parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

FILETIME ToFileTime(int64_t seconds, long nanoseconds) {
    constexpr int64_t kEpochDifference = 11644473600;  // seconds from 1601-01-01 to 1970-01-01
    // A FILETIME counts 100 ns ticks since 1601. Seconds 0 with 0 ns gives 11644473600 × 10^7 =
    // 116444736000000000 ticks, which is then split into its low and high 32 bits.
    uint64_t ticks = static_cast<uint64_t>(seconds + kEpochDifference) * 10000000u +
                     static_cast<uint64_t>(nanoseconds / 100);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

bool IsReadOnlyFile(const fs::path& p) {
    struct stat st;
    // Read-only means no write bit for owner, group or others; a directory never counts as
    // read-only.
    return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool WriteAllFd(int fd, const void* data, size_t n) {
    // A zero-length write skips the fault check, so it is never counted or refused.
    if (n == 0) return true;
    if (!FaultAllowsWrite()) return false;
    return WriteAllRaw(fd, data, n);
}

// Loops over short writes and retries after EINTR; any other error returns false with errno set by
// write.
bool WriteAllRaw(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool SyncToDisk(int fd) {
    // Read once, at the first call; only the exact value "1" turns flushing off.
    static const bool off = [] {
        const char* v = std::getenv("KARVO_NO_FSYNC");
        return v && std::strcmp(v, "1") == 0;
    }();
    return off || ::fsync(fd) == 0;
}

// The copy goes into a sibling temporary file, and the target is replaced only once the whole copy
// has succeeded.
bool CopyReplacing(const fs::path& from, const fs::path& to, bool sync) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(in);
        errno = err;
        return false;
    }
    std::string temp;
    int out = MakeSiblingTemp(to, temp);
    if (out < 0) {
        int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    // The kernel copies the bytes, 64 KiB at a time (each one write for the
    // fault plan, as a buffered copy counts them); files it cannot copy
    // between go through a buffer.
    constexpr size_t kChunk = 1 << 16;
    bool ok = true;
    // Only a regular file has a st_size that gives the number of bytes to copy; pipes and devices
    // go through the buffered loop.
    bool kernel_copy = S_ISREG(st.st_mode);  // a size to go by
    auto remaining = static_cast<uint64_t>(st.st_size);
    std::vector<char> buf;
    for (;;) {
        if (kernel_copy && remaining > 0) {
            if (!FaultAllowsWrite()) {
                ok = false;
                break;
            }
            ssize_t r =
                ::copy_file_range(in, nullptr, out, nullptr, std::min<uint64_t>(remaining, kChunk), 0);
            if (r > 0) {
                remaining -= static_cast<uint64_t>(r);
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            // These errors mean the kernel cannot copy between these two files. Because null
            // offsets move the file positions, the buffered loop below continues from wherever the
            // kernel copy stopped.
            if (r < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                ok = false;
                break;
            }
            if (r == 0) break;  // the file got shorter meanwhile
            kernel_copy = false;
        }
        // Reached only when `remaining` is 0, which also covers an empty regular file.
        if (kernel_copy) break;  // all bytes copied
        if (buf.empty()) buf.resize(kChunk);
        ssize_t r = ::read(in, buf.data(), buf.size());
        if (r < 0 && errno == EINTR) continue;
        // 0 means end of file and counts as success; a negative value is a read error.
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        if (!WriteAllFd(out, buf.data(), static_cast<size_t>(r))) {
            ok = false;
            break;
        }
    }
    // Saved before close, which could change errno.
    int err = errno;
    ::close(in);
    if (!ok) {
        errno = err;
        DiscardSiblingTemp(out, temp);
        return false;
    }
    // Windows copies the last-write time and the read-only attribute.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    // Passing the source's permission bits keeps a read-only file read-only.
    return CommitSiblingTemp(out, temp, to, st.st_mode & 07777, sync);
}

// ---- whole files ---------------------------------------------------------------

FILE* OpenFile(std::string_view windows_path, const char* mode) {
    // A null mode opens for reading.
    std::string m = WithoutTextMode(mode ? mode : "r");
    fs::path p = MapPath(windows_path);
    // A path that does not map is reported as not found.
    if (p.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // A file with no write bits is refused for writing, whatever rights the process itself has, in
    // the way Windows treats the read-only attribute.
    if (ModeWrites(m) && IsReadOnlyFile(p)) {
        errno = EACCES;
        return nullptr;
    }
    return std::fopen(p.c_str(), m.c_str());
}

bool WriteBytes(FILE* f, const void* data, size_t n) {
    if (!f) {
        errno = EBADF;
        return false;
    }
    // Zero bytes skip the fault check, as in WriteAllFd.
    if (n == 0) return true;
    if (!FaultAllowsWrite()) return false;
    return std::fwrite(data, 1, n, f) == n;
}

bool ReadWholeFile(std::string_view windows_path, std::string& out) {
    fs::path p = MapPath(windows_path);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    // Read straight into a buffer of the file's size; a file that grows
    // meanwhile is read on to its end.
    std::string data;
    // A size of 0, which some special files report, leaves the buffer empty; everything is then
    // read through the small buffer below.
    data.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
    size_t used = 0;
    char more[1 << 12];
    for (;;) {
        // The end is found by reading into a small buffer, so the whole
        // buffer is not copied to grow it unless the file really grew.
        bool full = used == data.size();
        ssize_t r = full ? ::read(fd, more, sizeof more) : ::read(fd, data.data() + used, data.size() - used);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (r == 0) break;
        if (full) data.append(more, static_cast<size_t>(r));
        used += static_cast<size_t>(r);
    }
    ::close(fd);
    // Trims the buffer when the file got shorter than stat reported. `out` is assigned only on
    // success.
    data.resize(used);
    out = std::move(data);
    return true;
}

namespace {
// Reports failure through errno only; WriteFileAtomic adds the Windows error code.
bool WriteFileAtomicErrno(std::string_view windows_path, std::string_view bytes) {
    fs::path target = MapPath(windows_path);
    if (target.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    mode_t mode = DefaultFileMode();
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // A read-only target is refused, like OpenFile does.
        if ((st.st_mode & 0222) == 0) {
            errno = EACCES;
            return false;
        }
        // An existing file keeps its permissions; a new file gets the umask default.
        mode = st.st_mode & 07777;
    }
    std::string temp;
    int fd = MakeSiblingTemp(target, temp);
    if (fd < 0) return false;
    if (!WriteAllFd(fd, bytes.data(), bytes.size())) {
        DiscardSiblingTemp(fd, temp);
        return false;
    }
    // On failure this has already closed the descriptor and removed the temporary file.
    return CommitSiblingTemp(fd, temp, target, mode);
}
}  // namespace

bool WriteFileAtomic(std::string_view windows_path, std::string_view bytes) {
    if (WriteFileAtomicErrno(windows_path, bytes)) return true;
    const int err = errno;
    SetLastError(ErrorFromErrno(err));
    // errno is restored so that callers checking errno still see the cause.
    errno = err;
    return false;
}

// When it returns early, no temporary file is created and errno gives the reason.
AtomicFileWriter::AtomicFileWriter(std::string_view windows_path) : target_(MapPath(windows_path)) {
    if (target_.empty()) {
        errno = ENOENT;
        return;
    }
    struct stat st;
    mode_ = DefaultFileMode();
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return;
        }
        if ((st.st_mode & 0222) == 0) {
            errno = EACCES;
            return;
        }
        mode_ = st.st_mode & 07777;
    }
    fd_ = MakeSiblingTemp(target_, temp_);
}

// A writer that is never committed removes its temporary file and leaves the target untouched.
AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
    if (fd_ < 0) return;
    DiscardSiblingTemp(fd_, temp_);
    fd_ = -1;
}

bool AtomicFileWriter::Write(const void* data, size_t n) {
    if (fd_ < 0) return false;
    if (n == 0) return true;
    // Only the first non-empty write goes through the fault plan, so a whole writer counts as one
    // write. A failure discards the temporary file, so later Write and Commit calls return false.
    bool ok = counted_ ? WriteAllRaw(fd_, data, n) : WriteAllFd(fd_, data, n);
    counted_ = true;
    if (!ok) Discard();
    return ok;
}

bool AtomicFileWriter::Commit() {
    if (fd_ < 0) return false;
    int fd = fd_;
    // Cleared first so that the destructor does not close the descriptor again; CommitSiblingTemp
    // closes it in every case.
    fd_ = -1;
    return CommitSiblingTemp(fd, temp_, target_, static_cast<mode_t>(mode_));
}

fs::path MakeWorkFolder(std::string_view prefix) {
    std::string safe(prefix);
    for (char& c : safe) {
        // Replacing '/' and NUL keeps the prefix from naming a subfolder or cutting the template
        // short.
        if (c == '/' || c == '\0') c = '_';
    }
    std::string tmpl = (TempFolder() / (safe + "XXXXXX")).string();
    // mkdtemp fills in the XXXXXX; on failure an empty path is returned.
    if (!::mkdtemp(tmpl.data())) return {};
    return fs::path(tmpl);
}

bool MakeFolders(std::string_view windows_path) {
    const fs::path target = MapPath(windows_path).lexically_normal();
    int err = 0;
    std::error_code ec;
    if (target.empty()) {
        err = ENOENT;
    } else if (fs::is_directory(target, ec)) {
        return true;
    } else {
        {
            std::lock_guard<std::mutex> lock(g_fault_mutex);
            ReadPlanFromEnvironmentLocked();
            const std::string scope_path = target.string();
            // A full disk in scope is reported before anything is created.
            if (InScopeLocked(&scope_path) && g_plan.disk_full) err = ENOSPC;
        }
        if (err == 0) {
            fs::create_directories(target, ec);
            std::error_code probe;
            // Success is judged by whether the folder exists afterwards; if it does not and no
            // error code was set, ENOTDIR is reported.
            if (!fs::is_directory(target, probe)) err = ec ? ec.value() : ENOTDIR;
        }
    }
    if (err == 0) return true;
    // A file where a folder should be is a path that cannot be found.
    SetLastError(err == EEXIST ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
    errno = err;
    return false;
}

// ---- drive state -----------------------------------------------------------------

DriveState QueryDrive(std::string_view windows_path) {
    fs::path mapped = MapPath(windows_path).lexically_normal();
    std::error_code ec;
    // A path to a file, or to something that does not exist, is judged by its parent folder.
    fs::path folder = fs::is_directory(mapped, ec) ? mapped : mapped.parent_path();
    DriveState state;
    struct statvfs vfs;
    // A drive is ready only when the folder exists, can be read and searched, and statvfs works on
    // it.
    state.ready = fs::is_directory(folder, ec) && ::access(folder.c_str(), R_OK | X_OK) == 0 &&
                  ::statvfs(folder.c_str(), &vfs) == 0;
    if (state.ready) {
        // Write-protected means a read-only mount, or a folder the process cannot write to.
        state.write_protected = (vfs.f_flag & ST_RDONLY) != 0 || ::access(folder.c_str(), W_OK) != 0;
        // Free space is the blocks available to unprivileged users times the fragment size; for
        // example, 1000 blocks of 4096 bytes give 4000 KB.
        state.free_kb = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize / 1024;
    }
    std::string value;
    bool overridden;
    {
        std::lock_guard<std::mutex> lock(g_override_mutex);
        // The overrides are copied under the lock, so the MapPath calls in LongestOverride run
        // without holding it.
        std::vector<std::pair<std::string, std::string>> own(g_overrides.begin(), g_overrides.end());
        overridden = LongestOverride(mapped, own, value);
    }
    // The host configuration's "override" section is consulted only when no in-process override
    // matched.
    if (!overridden) overridden = LongestOverride(mapped, HostConfigSection("override"), value);
    if (overridden) ApplyOverride(value, state);
    // A drive that is not ready reports no write protection and no free space, even when an
    // override set them.
    if (!state.ready) {
        state.write_protected = false;
        state.free_kb = 0;
    }
    // A disk_full plan zeroes the free space, whatever the plan's scope.
    if (FaultDiskFull()) state.free_kb = 0;
    return state;
}

void SetDriveOverride(std::string_view windows_prefix, const std::string& value) {
    std::lock_guard<std::mutex> lock(g_override_mutex);
    if (value.empty()) {
        // An empty value removes the override for this prefix.
        g_overrides.erase(std::string(windows_prefix));
    } else {
        g_overrides[std::string(windows_prefix)] = value;
    }
}

void ClearDriveOverrides() {
    std::lock_guard<std::mutex> lock(g_override_mutex);
    g_overrides.clear();
}

}  // namespace win
