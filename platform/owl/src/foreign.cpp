// Windows of other processes (see owl/foreign.h): published entries in the
// runtime folder, a listening socket per process, and the frames that carry a
// send or a post. A frame: a fixed header (magic, kind, message, sender pid,
// sender window, target window, copy-data id and byte count) and the bytes;
// the answer is one 64-bit result. Sizes are checked before anything is read.
#include "owl/foreign.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "win/runtime.h"
#include "win/sjis.h"

namespace owl {

namespace {

namespace fs = std::filesystem;

// Each frame header must start with this value; ServeConnection drops any connection whose header
// does not, before reading data bytes.
constexpr uint32_t kMagic = 0x4D46574B;  // "KWFM"
constexpr uint32_t kSend = 1, kPost = 2;
// Upper bound on the copy-data bytes a frame may carry: 16 << 20 bytes, that is 16 MiB. It is
// checked on both the sending and the receiving side before any buffer is sized.
constexpr uint32_t kMaxData = 16u << 20;
// Proxy handles for windows of other processes are handed out from this value upward in steps of
// 0x10. The first proxy is 0x7F0000000000 and the second 0x7F0000000010.
constexpr uintptr_t kProxyBase = 0x7F0000000000ull;

// Written and read raw as bytes, so both processes must agree on this layout. It is four 32-bit
// fields, three 64-bit fields and two 32-bit fields, 48 bytes with no padding. The copy-data bytes
// follow it on the stream.
struct Frame {
    uint32_t magic, kind, msg, senderPid;
    uint64_t sender, target, dwData;
    uint32_t cbData, reserved;
};

// A window of process `pid`, known there by the handle `remote`.
struct Proxy {
    int pid;
    uint64_t remote;
};

// Process-wide state: the proxy table, the listening socket and the entry files this process
// published. The destructor removes every published entry, and the socket file when listening.
struct Registry {
    std::map<uintptr_t, Proxy> proxies;
    uintptr_t next = kProxyBase;
    int listen = -1;
    fs::path bound;  // the socket file `listen` is bound to
    std::map<uintptr_t, fs::path> published;
    ~Registry() {
        std::error_code ec;
        for (auto& [h, entry] : published) fs::remove(entry, ec);
        if (listen >= 0) {
            ::close(listen);
            fs::remove(bound, ec);
        }
    }
    static fs::path Folder() { return win::RuntimeFolder() / "windows"; }
    static fs::path SocketPath(int pid) { return Folder() / (std::to_string(pid) + ".sock"); }
};

Registry& R() {
    static Registry r;
    return r;
}

bool ProcessAlive(int pid) { return win::ProcessRunning(pid); }

// A window of this very process comes back as its own handle, never as a proxy. A pair already
// seen reuses its proxy, so the same remote window always compares equal locally.
HWND ProxyFor(int pid, uint64_t remote) {
    if (pid == ::getpid()) return reinterpret_cast<HWND>(static_cast<uintptr_t>(remote));
    for (auto& [h, p] : R().proxies)
        if (p.pid == pid && p.remote == remote) return reinterpret_cast<HWND>(h);
    const uintptr_t h = R().next;
    R().next += 0x10;
    R().proxies[h] = Proxy{pid, remote};
    return reinterpret_cast<HWND>(h);
}

// The socket path, with its terminating zero, must fit in sun_path. Otherwise the caller gets
// false rather than a truncated address that could name another socket.
bool Address(int pid, sockaddr_un& addr) {
    const std::string path = Registry::SocketPath(pid).string();
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;  // never cut: such a folder cannot carry windows
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool Listen() {
    // The socket stays while its file is where peers look for it. When the
    // runtime folder moved (a new $KARVO_RUNTIME_DIR) or the file was removed,
    // peers could no longer reach this process: it listens anew.
    std::error_code ec;
    // An open socket is kept only if it is bound to the path for the current pid and a socket file
    // still sits there. Otherwise it is closed and the old file removed unless it is the same
    // path, which is unlinked before binding below.
    if (R().listen >= 0) {
        struct stat st;
        if (R().bound == Registry::SocketPath(::getpid()) && ::lstat(R().bound.c_str(), &st) == 0 &&
            S_ISSOCK(st.st_mode))
            return true;
        ::close(R().listen);
        R().listen = -1;
        if (R().bound != Registry::SocketPath(::getpid())) fs::remove(R().bound, ec);
        R().bound.clear();
    }
    fs::create_directories(Registry::Folder(), ec);
    // The folder is limited to its owner, so other users cannot list or connect to the entries.
    fs::permissions(Registry::Folder(), fs::perms::owner_all, ec);
    sockaddr_un addr;
    if (!Address(::getpid(), addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::unlink(addr.sun_path);
    // Backlog of 16 pending connections; each connection carries a single frame.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    R().listen = fd;
    R().bound = addr.sun_path;
    return true;
}

// Loops over short reads and retries on EINTR. End of stream before n bytes counts as failure,
// just like a read error.
bool ReadAll(int fd, void* buf, size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const void* buf, size_t n) {
    const auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        // MSG_NOSIGNAL turns a peer that closed the connection into a failed send instead of a
        // SIGPIPE signal.
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Reads one frame from a connection, delivers it here and answers.
void ServeConnection(int fd) {
    Frame f;
    int64_t result = 0;
    // The magic and the size bound are checked before the data vector is allocated. A bad header
    // closes the connection with no answer at all.
    if (!ReadAll(fd, &f, sizeof f) || f.magic != kMagic || f.cbData > kMaxData) return;
    std::vector<char> data(f.cbData);
    if (f.cbData && !ReadAll(fd, data.data(), data.size())) return;
    const HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(f.target));
    // Frames are delivered only to live windows of this process. A target that is itself a proxy
    // is not forwarded on, and any other target gets the answer 0.
    if (::IsWindow(target) && !detail::IsForeign(target)) {
        // A non-zero sender handle is turned into a local proxy, so the handler receives a handle
        // it can send back to.
        const WPARAM sender =
            f.sender ? reinterpret_cast<WPARAM>(ProxyFor(static_cast<int>(f.senderPid), f.sender)) : 0;
        if (f.msg == WM_COPYDATA && f.kind == kSend) {
            COPYDATASTRUCT cds{static_cast<uintptr_t>(f.dwData), f.cbData,
                               data.empty() ? nullptr : data.data()};
            // The answer first lets the sender go on; the copy lives until the handler returns.
            result = ::SendMessage(target, WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&cds));
        } else if (f.msg == WM_CLOSE) {
            // Only WM_COPYDATA sent, and WM_CLOSE either sent or posted, are acted on. Every other
            // message is answered with 0.
            result = f.kind == kPost ? ::PostMessage(target, WM_CLOSE, 0, 0)
                                     : ::SendMessage(target, WM_CLOSE, 0, 0);
        }
    }
    // The answer is 8 bytes even when nothing was delivered, so the waiting sender is never left
    // without a reply.
    WriteAll(fd, &result, sizeof result);
}

// Returns -1 when not listening, otherwise the number of connections served. Only the first poll
// waits timeoutMs; later polls use 0, so it drains whatever is already pending and then returns.
int ServeReady(int timeoutMs) {
    if (R().listen < 0) return -1;
    int served = 0;
    for (;;) {
        pollfd p{R().listen, POLLIN, 0};
        const int n = ::poll(&p, 1, served ? 0 : timeoutMs);
        if (n <= 0 || !(p.revents & POLLIN)) return served;
        const int fd = ::accept4(R().listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return served;
        ServeConnection(fd);
        ::close(fd);
        ++served;
    }
}

int64_t Transmit(HWND h, uint32_t kind, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = R().proxies.find(reinterpret_cast<uintptr_t>(h));
    if (it == R().proxies.end()) return 0;
    // A copy of the proxy is kept. ServeReady inside the wait loop may add proxies to the same
    // map.
    const Proxy proxy = it->second;
    // The other side may answer with a send of its own.
    if (!Listen()) return 0;  // the other side may answer with a send of its own
    // Outside WM_COPYDATA the sender, copy-data id and byte count stay 0, so only the message
    // number travels.
    Frame f{kMagic, kind, msg, static_cast<uint32_t>(::getpid()), 0, proxy.remote, 0, 0, 0};
    const char* bytes = nullptr;
    if (msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        // A null COPYDATASTRUCT, one over kMaxData, or a non-zero count with no data pointer is
        // refused with 0 before connecting.
        if (!cds || cds->cbData > kMaxData || (cds->cbData && !cds->lpData)) return 0;
        f.sender = reinterpret_cast<uintptr_t>(wp);
        f.dwData = cds->dwData;
        f.cbData = cds->cbData;
        bytes = static_cast<const char*>(cds->lpData);
    }
    sockaddr_un addr;
    if (!Address(proxy.pid, addr)) return 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int64_t result = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && WriteAll(fd, &f, sizeof f) &&
        (!f.cbData || WriteAll(fd, bytes, f.cbData))) {
        // Wait for the answer, serving what comes to this process meanwhile.
        for (;;) {
            // Polls the answer connection and this process's listening socket together, in 500 ms
            // steps. A peer that sends to us while we wait is served instead of both processes
            // blocking on each other.
            pollfd p[2] = {{fd, POLLIN, 0}, {R().listen, POLLIN, 0}};
            if (::poll(p, 2, 500) < 0 && errno != EINTR) break;
            if (p[1].revents & POLLIN) ServeReady(0);
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!ReadAll(fd, &result, sizeof result)) result = 0;
                break;
            }
            // A peer that dies without answering ends the wait with result 0 rather than looping
            // forever.
            if (!ProcessAlive(proxy.pid)) break;
        }
    }
    ::close(fd);
    return result;
}

// "CLASS@pid@handle" -> its parts; false for another name.
bool ParseEntry(const std::string& name, std::string& cls, int& pid, uint64_t& handle) {
    // Splits from the right, so a class containing '@' keeps it. "EDIT@1234@7f00ab" gives class
    // "EDIT", pid 1234 and handle 0x7f00ab. The b == 0 test keeps b - 1 from wrapping, and a
    // non-number pid or handle makes stoi/stoull throw, which turns into false.
    const size_t b = name.rfind('@');
    if (b == std::string::npos || b == 0) return false;
    const size_t a = name.rfind('@', b - 1);
    if (a == std::string::npos) return false;
    cls = name.substr(0, a);
    try {
        pid = std::stoi(name.substr(a + 1, b - a - 1));
        handle = std::stoull(name.substr(b + 1), nullptr, 16);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace

// Fails for a dead or proxy window, a window without a class name, or when no socket can be
// opened. Publishing only makes sense if peers can connect back.
bool PublishWindow(HWND window) {
    char cls[512] = "";
    if (!::IsWindow(window) || detail::IsForeign(window) || !::GetClassName(window, cls, sizeof cls) ||
        !Listen())
        return false;
    char handle[32];
    std::snprintf(handle, sizeof handle, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    // The class is upper-cased so lookups ignore ASCII case. The handle is written in hex to match
    // the base-16 parse in ParseEntry.
    const fs::path entry =
        Registry::Folder() / (sjis::UpperAscii(cls) + "@" + std::to_string(::getpid()) + "@" + handle);
    std::ofstream(entry).put('\n');
    // The existence check confirms the entry was really written; the stream's own state is never
    // inspected.
    if (!fs::exists(entry)) return false;
    R().published[reinterpret_cast<uintptr_t>(window)] = entry;
    return true;
}

void UnpublishWindow(HWND window) {
    auto it = R().published.find(reinterpret_cast<uintptr_t>(window));
    if (it == R().published.end()) return;
    std::error_code ec;
    fs::remove(it->second, ec);
    R().published.erase(it);
}

int ServeForeignMessages(int timeoutMs) { return ServeReady(timeoutMs); }

bool ProcessHasPublishedWindow(int pid) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Registry::Folder(), ec)) {
        std::string cls;
        int p = 0;
        uint64_t h = 0;
        if (ParseEntry(e.path().filename().string(), cls, p, h) && p == pid) return true;
    }
    return false;
}

HWND FindPublishedWindow(const char* className, int pid) {
    // Windows of this process are never returned through here. An entry of a process that has
    // ended yields null but is left on disk.
    if (!className || pid == ::getpid()) return nullptr;
    const std::string want = sjis::UpperAscii(className);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Registry::Folder(), ec)) {
        std::string cls;
        int p = 0;
        uint64_t handle = 0;
        if (ParseEntry(e.path().filename().string(), cls, p, handle) && p == pid && cls == want)
            return ProcessAlive(pid) ? ProxyFor(pid, handle) : nullptr;
    }
    return nullptr;
}

namespace detail {

bool IsForeign(HWND h) { return R().proxies.count(reinterpret_cast<uintptr_t>(h)) != 0; }

LRESULT ForeignSend(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Only WM_COPYDATA and WM_CLOSE can cross processes; anything else returns 0 without
    // connecting.
    if (msg != WM_COPYDATA && msg != WM_CLOSE) return 0;
    return static_cast<LRESULT>(Transmit(h, kSend, msg, wp, lp));
}

// Only WM_CLOSE can be posted across processes.
BOOL ForeignPost(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_CLOSE) return FALSE;
    return Transmit(h, kPost, msg, wp, lp) != 0;
}

HWND FindForeignWindow(const char* className) {
    if (!className) return nullptr;
    const std::string want = sjis::UpperAscii(className);
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(Registry::Folder(), ec)) entries.push_back(e.path());
    // Sorted so that, when several processes publish the same class, the choice does not depend on
    // directory order.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& e : entries) {
        std::string cls;
        int pid = 0;
        uint64_t handle = 0;
        if (!ParseEntry(e.filename().string(), cls, pid, handle) || cls != want || pid == ::getpid())
            continue;
        if (!ProcessAlive(pid)) {
            // Entries left by a process that ended are removed.
            fs::remove(e, ec);  // left by a process that ended
            continue;
        }
        return ProxyFor(pid, handle);
    }
    return nullptr;
}

// Returns 0 for a handle that is not a proxy.
DWORD ForeignProcessId(HWND h) {
    auto it = R().proxies.find(reinterpret_cast<uintptr_t>(h));
    return it == R().proxies.end() ? 0 : static_cast<DWORD>(it->second.pid);
}

bool ForeignAlive(HWND h) {
    auto it = R().proxies.find(reinterpret_cast<uintptr_t>(h));
    return it != R().proxies.end() && ProcessAlive(it->second.pid);
}

}  // namespace detail

}  // namespace owl
