// Handle-based file I/O with Windows results: CreateFile, ReadFile, WriteFile
// (through the fault hook), SetFilePointer, GetFileSize, GetFileTime and
// FlushFileBuffers on file handles of the handle table. Share modes are
// accepted and not enforced: Linux has no mandatory sharing locks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_layer.h"
#include "handles.h"
#include "win/files.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

using win::Fail;
using win::FailErrno;

// Maps the Windows handle-based file calls onto POSIX descriptors. CreateFile checks the target
// with stat, turns access and disposition into open flags, and registers the new descriptor in the
// handle table as a FileHandle. Every later call looks the handle up again by kind and works on
// that descriptor. Results follow Windows conventions: a failure value plus a last-error code made
// from errno. kInvalidSetFilePointer is SetFilePointer's all-ones failure answer, which is also a
// valid low half of a real position.
constexpr DWORD kInvalidSetFilePointer = 0xFFFFFFFFu;

// Owns the descriptor CreateFile opened and closes it in its destructor, so no call here closes it
// directly; it lives as long as the handle table or a caller's shared reference holds it.
class FileHandle : public win::handles::Object {
public:
    explicit FileHandle(int fd) : Object(win::handles::Kind::File), fd_(fd) {}
    ~FileHandle() override { ::close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Null for a handle that is not registered or is not a file handle; each caller then returns its
// own failure value at once.
std::shared_ptr<FileHandle> FileOf(HANDLE h) {
    return win::handles::LookupAs<FileHandle>(h, win::handles::Kind::File);
}

}  // namespace

HANDLE CreateFile(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                  HANDLE tmpl) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    fs::path mapped = win::MapPath(path);
    // Read and write access together give O_RDWR and write alone gives O_WRONLY; anything else,
    // including zero access, opens read-only.
    bool writes = (access & GENERIC_WRITE) != 0;
    int oflags = O_CLOEXEC;
    if ((access & GENERIC_READ) && writes) {
        oflags |= O_RDWR;
    } else if (writes) {
        oflags |= O_WRONLY;
    } else {
        oflags |= O_RDONLY;
    }
    struct stat st;
    // The result of this single stat decides every disposition check below and the final
    // last-error code.
    bool exists = ::stat(mapped.c_str(), &st) == 0;
    switch (disposition) {
        case CREATE_NEW:
            // CREATE_NEW fails before open for an existing file; O_EXCL also makes open fail if
            // the file appears in between.
            if (exists) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            oflags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            oflags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            oflags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            // Truncating needs write access; without GENERIC_WRITE the call is refused as a bad
            // parameter before anything is touched.
            if (!writes) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            oflags |= O_TRUNC;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    // A folder can never be opened as a file, whatever the disposition.
    if (exists && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // The read-only attribute is a file with no write bits. It is refused explicitly for writing
    // or truncating opens, so mode 0444 with CREATE_ALWAYS fails and leaves the file as it was.
    if (exists && (writes || truncates) && (st.st_mode & 0222) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);  // the read-only attribute
        return INVALID_HANDLE_VALUE;
    }
    if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        // NotFoundError tells a missing file in an existing folder apart from a missing folder.
        SetLastError(win::NotFoundError(mapped));
        return INVALID_HANDLE_VALUE;
    }
    int fd = ::open(mapped.c_str(), oflags, 0666);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win::ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // The attribute is applied only to a file this call created. The write bits are cleared after
    // open, so this handle can still write to the file.
    if (!exists && (flags & FILE_ATTRIBUTE_READONLY)) {
        struct stat now;
        if (::fstat(fd, &now) == 0) ::fchmod(fd, now.st_mode & ~0222);
    }
    HANDLE h = win::handles::Register(std::make_unique<FileHandle>(fd));
    // Windows reports an existing file that was opened or overwritten.
    SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD read, void* overlapped) {
    // The count is zeroed first, so it reads 0 after any failure.
    if (read) *read = 0;
    auto file = FileOf(h);
    if (!file) return FALSE;
    if (!buf && n) return Fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    char* p = static_cast<char*>(buf);
    // Reads until n bytes arrive or the file ends, retrying EINTR. A short count with TRUE means
    // end of file: asking for 100 bytes with 30 left gives 30.
    while (done < n) {
        ssize_t r = ::read(file->fd(), p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Fail(win::ErrorFromErrno(errno));
        if (r == 0) break;
        done += static_cast<DWORD>(r);
    }
    if (read) *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD written, void* overlapped) {
    if (written) *written = 0;
    auto file = FileOf(h);
    if (!file) return FALSE;
    if (!buf && n) return Fail(ERROR_INVALID_PARAMETER);
    // WriteAllFd passes through the fault hook, so an injected failure surfaces here with errno
    // ENOSPC. The written count is set to n only when every byte went out.
    if (!win::WriteAllFd(file->fd(), buf, n)) return Fail(win::ErrorFromErrno(errno));
    if (written) *written = n;
    return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distance_high, DWORD method) {
    auto file = FileOf(h);
    if (!file) return kInvalidSetFilePointer;
    // With distance_high, the two halves form one signed 64-bit offset: high 1 and low 0 give
    // 4294967296, while high -1 and low 0xFFFFFFF6 give -10. Without it, the low part alone is
    // sign-extended, a range of about ±2 GB.
    int64_t offset =
        distance_high
            ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                   static_cast<uint32_t>(distance))
            : static_cast<int64_t>(distance);
    // Any method other than the three known ones maps to -1 and fails as a bad parameter.
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kInvalidSetFilePointer;
    }
    off_t pos = ::lseek(file->fd(), static_cast<off_t>(offset), whence);
    if (pos < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);  // a seek before the start of the file
        return kInvalidSetFilePointer;
    }
    uint64_t upos = static_cast<uint64_t>(pos);
    if (!distance_high && (upos >> 32) != 0) {
        // The position does not fit the 32-bit answer; Windows fails the same way.
        SetLastError(ERROR_INVALID_PARAMETER);
        return kInvalidSetFilePointer;
    }
    if (distance_high) *distance_high = static_cast<LONG>(upos >> 32);
    SetLastError(ERROR_SUCCESS);  // so that a low part of 0xFFFFFFFF is told from a failure
    return static_cast<DWORD>(upos & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE h, LPDWORD high) {
    auto file = FileOf(h);
    struct stat st;
    if (!file) return INVALID_FILE_SIZE;
    if (::fstat(file->fd(), &st) != 0) {
        SetLastError(win::ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    // The upper 32 bits go to high when it is given. Last error is cleared so that a low part
    // equal to INVALID_FILE_SIZE can be told from a failure.
    if (high) *high = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL GetFileTime(HANDLE h, FILETIME* created, FILETIME* accessed, FILETIME* written) {
    auto file = FileOf(h);
    struct stat st;
    if (!file) return FALSE;
    if (::fstat(file->fd(), &st) != 0) return Fail(win::ErrorFromErrno(errno));
    // Linux keeps no creation time in struct stat; the last change stands in.
    if (created) *created = win::ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    if (accessed) *accessed = win::ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    if (written) *written = win::ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
    auto file = FileOf(h);
    if (!file) return FALSE;
    // fsync waits until the data reaches the disk, so this call can be slow; its errno becomes a
    // Windows code.
    if (::fsync(file->fd()) != 0) return Fail(win::ErrorFromErrno(errno));
    return TRUE;
}
