// The layer's file handle: open, read, write, flush and close on a mapped path,
// each through the fault plan and each reporting its error as a Windows code
// (GetLastError). It keeps no buffer of its own; callers write in blocks.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "file_layer.h"
#include "win/files.h"
#include "win/winapi.h"

namespace win {

File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool File::Open(std::string_view windows_path, Mode mode) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    const std::filesystem::path p = MapPath(windows_path);
    if (p.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read:
            flags |= O_RDONLY;
            break;
        case Mode::Create:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case Mode::Append:
            flags |= O_WRONLY | O_CREAT | O_APPEND;
            break;
    }
    // Tests run as root, where the kernel would let a write to a read-only
    // file through.
    if (mode != Mode::Read && IsReadOnlyFile(p)) return Fail(ERROR_ACCESS_DENIED);
    int fd;
    do {
        fd = ::open(p.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENOENT ? Fail(NotFoundError(p)) : FailErrno();
    fd_ = fd;
    path_ = p.string();
    return true;
}

bool File::Write(const void* data, size_t n) {
    if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
    if (n == 0) return true;
    if (!FaultAllowsWriteTo(&path_) || !WriteAllRaw(fd_, data, n)) return FailErrno();
    return true;
}

bool File::Read(void* data, size_t n, size_t& got) {
    got = 0;
    if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
    if (!FaultAllowsRead(&path_)) return Fail(ERROR_READ_FAULT);
    char* p = static_cast<char*>(data);
    while (got < n) {
        ssize_t r = ::read(fd_, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Fail(ReadErrorFromErrno(errno));
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool File::CopyTo(File& out, size_t n, size_t& copied, bool& out_failed) {
    copied = 0;
    out_failed = false;
    if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
    if (out.fd_ < 0) {
        out_failed = true;
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!FaultAllowsRead(&path_)) return Fail(ERROR_READ_FAULT);
    if (!FaultAllowsWriteTo(&out.path_)) {
        out_failed = true;
        return FailErrno();
    }
    for (;;) {
        ssize_t r = ::copy_file_range(fd_, nullptr, out.fd_, nullptr, n, 0);
        if (r >= 0) {
            copied = static_cast<size_t>(r);
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
            // Files the kernel cannot copy between: through a buffer.
            std::vector<char> buf(std::min<size_t>(n, 1 << 20));
            ssize_t got;
            do {
                got = ::read(fd_, buf.data(), buf.size());
            } while (got < 0 && errno == EINTR);
            if (got < 0) return Fail(ReadErrorFromErrno(errno));
            if (got > 0 && !WriteAllRaw(out.fd_, buf.data(), static_cast<size_t>(got))) {
                out_failed = true;
                return FailErrno();
            }
            copied = static_cast<size_t>(got);
            return true;
        }
        // A full disk or a file too large is the target's; the rest the source's.
        out_failed = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
        return out_failed ? FailErrno() : Fail(ReadErrorFromErrno(errno));
    }
    return true;
}

bool File::Flush() { return fd_ >= 0 ? TRUE : Fail(ERROR_INVALID_HANDLE); }

bool File::Close() {
    if (fd_ < 0) return Fail(ERROR_INVALID_HANDLE);
    const int fd = std::exchange(fd_, -1);
    if (!FaultAllowsClose(&path_)) {
        ::close(fd);
        return Fail(ERROR_DISK_FULL);
    }
    // The descriptor is released even when close reports an error (EINTR
    // included), so it is never closed twice.
    if (::close(fd) != 0) return FailErrno();
    return true;
}

}  // namespace win
