// The Windows file and folder calls on mapped paths: create/remove folders,
// delete/copy/move files, attributes (read-only = no write bits), the
// temporary path and unique temporary names, free disk space. Copies and
// replacing moves never leave a half-written target behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_layer.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

using win::EndsWithSeparator;
using win::Fail;
using win::FailErrno;

// Implements the Windows file and folder calls on mapped Linux paths. Each call maps its Windows
// path with MapPath, inspects it with stat or lstat, acts with a POSIX call and turns errno into a
// Windows last error. Read-only means a file with no write bits, and deletes, copies, moves and
// attribute changes check it explicitly. Copies, and moves across file systems, go through
// CopyReplacing: it writes a temporary file next to the target and renames it over the target.
// Temporary names and disk-space answers follow Windows buffer and cluster conventions.
bool Exists(const fs::path& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

// The answer of a call that fills a caller's buffer: the length without the
// NUL when it fits, else the size needed with the NUL (buffer untouched).
DWORD CopyOut(const std::string& s, LPSTR buf, DWORD size) {
    // With s = "T:\" (3 characters), a buffer of size 4 receives it and the call returns 3. A
    // buffer of size 3, or a null buffer, gets 4 back and is left untouched.
    if (!buf || size < s.size() + 1) return static_cast<DWORD>(s.size() + 1);
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = '\0';
    return static_cast<DWORD>(s.size());
}

}  // namespace

BOOL CreateDirectory(LPCSTR path, void* security) {
    if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
    fs::path mapped = win::MapPath(path);
    // The 0777 mode is reduced by the process umask. ENOENT here means a parent folder is missing.
    if (::mkdir(mapped.c_str(), 0777) == 0) return TRUE;
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return FailErrno();
}

BOOL RemoveDirectory(LPCSTR path) {
    if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
    fs::path mapped = win::MapPath(path);
    if (::rmdir(mapped.c_str()) == 0) return TRUE;
    // A path that names a file rather than a folder gives ENOTDIR, which becomes ERROR_DIRECTORY.
    if (errno == ENOENT) return Fail(win::NotFoundError(mapped));
    if (errno == ENOTDIR) return Fail(win::kErrorDirectory);
    return FailErrno();
}

BOOL DeleteFile(LPCSTR path) {
    if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
    fs::path mapped = win::MapPath(path);
    struct stat st;
    // lstat checks the link itself and not its target, so a symbolic link is deleted as a link,
    // even one that points nowhere.
    if (::lstat(mapped.c_str(), &st) != 0) return Fail(win::NotFoundError(mapped));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (win::IsReadOnlyFile(mapped)) return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(mapped.c_str()) != 0) return FailErrno();
    return TRUE;
}

namespace {

// Shared by CopyFile, which syncs to disk, and CopyWorkFile, which does not and always overwrites.
// The checks run in order: the source exists and is not a folder; then, for an existing target,
// fail_if_exists first, then folder or read-only, then same device and inode. That last check
// refuses a copy of a file onto itself under another name.
BOOL CopyChecked(LPCSTR from, LPCSTR to, BOOL fail_if_exists, bool sync) {
    if (!from || !to || !*from || !*to) return Fail(ERROR_PATH_NOT_FOUND);
    fs::path src = win::MapPath(from);
    fs::path dst = win::MapPath(to);
    struct stat sst, dst_st;
    if (!Exists(src, sst)) return Fail(win::NotFoundError(src));
    if (S_ISDIR(sst.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (Exists(dst, dst_st)) {
        if (fail_if_exists) return Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(dst_st.st_mode) || (dst_st.st_mode & 0222) == 0) return Fail(ERROR_ACCESS_DENIED);
        if (dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino) return Fail(ERROR_ACCESS_DENIED);
    }
    // An ENOENT from the copy means the target's folder is missing, which becomes
    // ERROR_PATH_NOT_FOUND.
    if (!win::CopyReplacing(src, dst, sync))
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win::ErrorFromErrno(errno));
    return TRUE;
}

}  // namespace

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
    return CopyChecked(from, to, fail_if_exists, true);
}

// Passes fail_if_exists FALSE and sync false, so an existing writable target is replaced without
// waiting for the disk.
bool win::CopyWorkFile(const char* from, const char* to) {
    return CopyChecked(from, to, FALSE, false) != FALSE;
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!from || !to || !*from || !*to) return Fail(ERROR_PATH_NOT_FOUND);
    fs::path src = win::MapPath(from);
    fs::path dst = win::MapPath(to);
    struct stat sst, dst_st;
    if (::lstat(src.c_str(), &sst) != 0) return Fail(win::NotFoundError(src));
    // lstat on both sides, so a link is moved as a link rather than followed.
    if (::lstat(dst.c_str(), &dst_st) == 0) {
        if (dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino) {
            // The target names the source itself (a change of case only): rename
            // to the name as given.
            fs::path renamed = dst.parent_path() / win::LastComponent(to);
            if (::rename(src.c_str(), renamed.c_str()) != 0) return FailErrno();
            return TRUE;
        }
        // Without MOVEFILE_REPLACE_EXISTING an existing target fails with ERROR_ALREADY_EXISTS.
        // With it, a folder on either side or a read-only target is still refused.
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(dst_st.st_mode) || S_ISDIR(sst.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        if (win::IsReadOnlyFile(dst)) return Fail(ERROR_ACCESS_DENIED);
    }
    // Within one file system rename replaces the target in one step, so no half-moved state is
    // ever visible.
    if (::rename(src.c_str(), dst.c_str()) == 0) return TRUE;
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    if (errno != EXDEV) return FailErrno();
    // EXDEV means the two paths lie on different file systems. Only a file may then be copied, and
    // only with MOVEFILE_COPY_ALLOWED; MoveFile passes that flag but not REPLACE_EXISTING, so it
    // refuses any existing target.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(sst.st_mode)) return Fail(win::kErrorNotSameDevice);
    // Across file systems: copy completely first, then remove the source.
    if (!win::CopyReplacing(src, dst)) return FailErrno();
    // The source is removed only after the copy is complete. If unlink fails, both files remain
    // and the call reports failure.
    if (::unlink(src.c_str()) != 0) return FailErrno();
    return TRUE;
}

BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED); }

DWORD GetFileAttributes(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    fs::path mapped = win::MapPath(path);
    struct stat st;
    if (!Exists(mapped, st)) {
        SetLastError(win::NotFoundError(mapped));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // Examples: mode 0644 is NORMAL, while 0444 and 0400 are READONLY. Mode 0200 still has a write
    // bit, so it counts as NORMAL.
    return (st.st_mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributes(LPCSTR path, DWORD attributes) {
    if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
    fs::path mapped = win::MapPath(path);
    struct stat st;
    if (!Exists(mapped, st)) return Fail(win::NotFoundError(mapped));
    if (S_ISDIR(st.st_mode)) return TRUE;  // Windows keeps no read-only meaning for folders
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, so 0664 becomes 0444. Clearing it restores
    // owner write only when no write bit is set, so 0444 becomes 0644 and 0664 is left as it is.
    // chmod runs only when the mode actually changes.
    mode_t want =
        (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : ((mode & 0222) ? mode : (mode | S_IWUSR));
    if (want != mode && ::chmod(mapped.c_str(), want) != 0) return FailErrno();
    return TRUE;
}

DWORD GetTempPath(DWORD size, LPSTR buf) {
    std::string path = win::UnmapPath(win::TempFolder());
    // The trailing separator matches the path's form: a backslash for a drive form such as "T:\",
    // and '/' for a Linux path outside every drive.
    if (!EndsWithSeparator(path)) path += sjis::Find(path, '\\') != std::string::npos ? '\\' : '/';
    return CopyOut(path, buf, size);
}

UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
    if (!path || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string dir = path;
    if (!dir.empty() && !EndsWithSeparator(dir)) {
        dir += (dir[0] == '/' && sjis::Find(dir, '\\') == std::string::npos) ? '/' : '\\';
    }
    std::error_code ec;
    // An empty folder argument means the current folder (".").
    if (!fs::is_directory(win::MapPath(dir.empty() ? "." : dir), ec)) {
        SetLastError(win::kErrorDirectory);
        return 0;
    }
    // The prefix keeps at most three characters without splitting a double-byte one. For example,
    // "C:\TMP\" + "abc" + "002A" + ".TMP" makes "C:\TMP\abc002A.TMP".
    std::string head = dir + sjis::Cut(prefix ? prefix : "", 3);
    auto name_for = [&](UINT value) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", value & 0xFFFFu);
        return head + hex + ".TMP";
    };
    // The name must fit the caller's MAX_PATH buffer whole; it is never cut.
    if (name_for(0xFFFF).size() + 1 > MAX_PATH) {
        SetLastError(win::kErrorBufferOverflow);
        return 0;
    }
    // A nonzero unique value only builds the name from its low 16 bits; no file is created and
    // nothing is checked. For example, 0x12345 gives "2345" and returns 0x2345.
    if (unique != 0) {
        std::string name = name_for(unique);
        std::memcpy(out, name.c_str(), name.size() + 1);
        return unique & 0xFFFFu;
    }
    // The counter is seeded from the process id and the time, so separate processes start at
    // different names. Being atomic, it is shared safely by all threads.
    static std::atomic<unsigned> counter{static_cast<unsigned>(::getpid()) * 2654435761u ^
                                         static_cast<unsigned>(::time(nullptr))};
    // Each try creates the file with O_EXCL, which reserves the name as an empty file. EEXIST
    // moves on to the next value, and any other error stops at once.
    for (int attempt = 0; attempt < 0xFFFF; ++attempt) {
        UINT value = (counter.fetch_add(1) % 0xFFFFu) + 1;  // 1..0xFFFF; 0 means "no name"
        std::string name = name_for(value);
        int fd = ::open(win::MapPath(name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(out, name.c_str(), name.size() + 1);
            return value;
        }
        if (errno != EEXIST) {
            SetLastError(win::ErrorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

BOOL GetDiskFreeSpaceEx(LPCSTR dir, ULONGLONG* free_to_caller, ULONGLONG* total, ULONGLONG* total_free) {
    // With no folder given, the current folder's drive is queried.
    std::string where = (dir && *dir) ? dir : win::CurrentDirectoryWindows();
    win::DriveState state = win::QueryDrive(where);
    if (!state.ready) return Fail(ERROR_NOT_READY);
    fs::path mapped = win::MapPath(where);
    std::error_code ec;
    // The mapped path may name a file or nothing at all; statvfs then runs on its parent folder.
    fs::path folder = fs::is_directory(mapped, ec) ? mapped : mapped.parent_path();
    struct statvfs vfs;
    uint64_t size =
        ::statvfs(folder.c_str(), &vfs) == 0 ? static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize : 0;
    uint64_t free_bytes = state.free_kb * 1024;
    if (size < free_bytes) size = free_bytes;
    if (free_to_caller) *free_to_caller = free_bytes;
    if (total) *total = size;
    if (total_free) *total_free = free_bytes;
    return TRUE;
}

BOOL GetDiskFreeSpace(LPCSTR root, DWORD* sectors_per_cluster, DWORD* bytes_per_sector, DWORD* free_clusters,
                      DWORD* total_clusters) {
    ULONGLONG free_bytes = 0, size = 0;
    if (!GetDiskFreeSpaceEx(root, &free_bytes, &size, nullptr)) return FALSE;
    // 1 KB clusters, so that free kilobytes come out exactly (overrides are in KB).
    auto clusters = [](ULONGLONG bytes) {
        // Bytes are divided by 1024 and rounded down, then capped at 0xFFFFFFFF clusters, about 4
        // TB. For example, 3 GB gives 3145728 clusters.
        ULONGLONG c = bytes / 1024;
        return static_cast<DWORD>(c > 0xFFFFFFFFu ? 0xFFFFFFFFu : c);
    };
    if (sectors_per_cluster) *sectors_per_cluster = 2;
    if (bytes_per_sector) *bytes_per_sector = 512;
    if (free_clusters) *free_clusters = clusters(free_bytes);
    if (total_clusters) *total_clusters = clusters(size);
    return TRUE;
}
