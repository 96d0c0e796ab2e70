// Named mutexes shared by the processes of one user: a lock file per name in
// the runtime folder, held with a shared flock while a handle is open, so the
// mutex exists exactly while some process holds a handle (a crashed holder's
// lock goes with it). Ownership is tracked per process; there is no wait call.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "handles.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

constexpr DWORD kErrorNotOwner = 288;            // ERROR_NOT_OWNER
constexpr DWORD kErrorFilenameExcedRange = 206;  // ERROR_FILENAME_EXCED_RANGE

// Ownership of one mutex object in this process (shared by every handle of
// this process that names the same mutex).
struct Ownership {
    std::mutex lock;
    std::thread::id owner;
    unsigned count = 0;
};

std::mutex g_objects_lock;
std::map<std::string, std::weak_ptr<Ownership>> g_objects;  // by lock-file name

std::shared_ptr<Ownership> OwnershipFor(const std::string& key) {
    std::lock_guard<std::mutex> guard(g_objects_lock);
    if (key.empty()) return std::make_shared<Ownership>();  // unnamed: its own object
    auto& slot = g_objects[key];
    auto object = slot.lock();
    if (!object) {
        object = std::make_shared<Ownership>();
        slot = object;
    }
    return object;
}

std::filesystem::path MutexFolder() {
    auto folder = win::RuntimeFolder() / "mutex";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

// The lock-file name for a mutex name. Mutex names are case-sensitive; the
// session prefixes "Global\" and "Local\" name the same table here. Bytes
// outside [A-Za-z0-9_-] are written as %XX; a long name becomes a hash.
std::string LockFileName(std::string_view name) {
    for (std::string_view prefix : {"Global\\", "Local\\"}) {
        if (name.size() > prefix.size() && sjis::EqualsNoCase(name.substr(0, prefix.size()), prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    std::string out = "m-";
    for (unsigned char c : name) {
        if (std::isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (out.size() > 200) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
        char hashed[24];
        std::snprintf(hashed, sizeof hashed, "h-%016llx", static_cast<unsigned long long>(h));
        out = hashed;
    }
    return out;
}

bool Flock(int fd, int op) {
    for (;;) {
        if (::flock(fd, op) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Serialises create, open and close of named mutexes between processes, so that
// the "is anyone holding it" test and the lock that follows are one step.
class Guard {
public:
    explicit Guard(const std::filesystem::path& folder) {
        auto path = folder / ".guard";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0 && !Flock(fd_, LOCK_EX)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Guard() {
        if (fd_ >= 0) ::close(fd_);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

class MutexObject : public win::handles::Object {
public:
    MutexObject(int fd, std::filesystem::path folder, std::string key, std::shared_ptr<Ownership> own)
        : Object(win::handles::Kind::Mutex),
          fd_(fd),
          folder_(std::move(folder)),
          key_(std::move(key)),
          own_(std::move(own)) {}
    ~MutexObject() override { Close(); }

    Ownership& ownership() { return *own_; }

    void Close() {
        if (fd_ < 0) return;
        {
            std::lock_guard<std::mutex> lock(own_->lock);
            if (own_->owner == std::this_thread::get_id()) own_->count = 0;  // abandoned
        }
        // The folder the mutex was opened in, not the runtime folder of the
        // moment: that may have moved since, and at the process's exit it is
        // not asked for at all.
        Guard guard(folder_);
        // The last holder removes the lock file, so the runtime folder does not
        // fill up; under the guard nobody can be opening it meanwhile.
        if (guard.ok() && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            ::unlink((folder_ / key_).c_str());
        }
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    std::filesystem::path folder_;
    std::string key_;
    std::shared_ptr<Ownership> own_;
};

// Opens (create = true: or makes) the named mutex and holds it. Sets `existed`
// to whether another handle held it before. nullptr with the last error set.
std::unique_ptr<MutexObject> Open(LPCSTR name, bool create, bool& existed) {
    existed = false;
    if (std::strlen(name) > MAX_PATH) {
        SetLastError(kErrorFilenameExcedRange);
        return nullptr;
    }
    std::string key = LockFileName(name);
    const std::filesystem::path folder = MutexFolder();
    Guard guard(folder);
    if (!guard.ok()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto path = folder / key;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds it: a new mutex (or the file of one long gone).
        if (!create) {
            ::unlink(path.c_str());
            ::close(fd);
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
    } else if (errno == EWOULDBLOCK) {
        existed = true;
    } else {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!Flock(fd, LOCK_SH)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return std::make_unique<MutexObject>(fd, folder, key, OwnershipFor(key));
}

}  // namespace

HANDLE CreateMutex(void* security, BOOL initial_owner, LPCSTR name) {
    std::unique_ptr<MutexObject> object;
    bool existed = false;
    if (name == nullptr || *name == '\0') {
        object = std::make_unique<MutexObject>(-1, std::filesystem::path(), std::string(),
                                               OwnershipFor(std::string()));
    } else {
        object = Open(name, true, existed);
        if (!object) return nullptr;
    }
    if (initial_owner && !existed) {
        // An existing mutex keeps its owner: the flag only applies to a new one.
        std::lock_guard<std::mutex> lock(object->ownership().lock);
        object->ownership().owner = std::this_thread::get_id();
        object->ownership().count = 1;
    }
    HANDLE h = win::handles::Register(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto object = Open(name, false, existed);
    if (!object) return nullptr;
    return win::handles::Register(std::move(object));
}

BOOL ReleaseMutex(HANDLE h) {
    auto m = win::handles::LookupAs<MutexObject>(h, win::handles::Kind::Mutex);
    if (!m) return FALSE;
    Ownership& own = m->ownership();
    std::lock_guard<std::mutex> lock(own.lock);
    if (own.count == 0 || own.owner != std::this_thread::get_id()) {
        SetLastError(kErrorNotOwner);
        return FALSE;
    }
    if (--own.count == 0) own.owner = std::thread::id();
    return TRUE;
}
