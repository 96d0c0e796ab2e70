// karvo_python: runs a python3 script (`karvo_python SCRIPT ARGS...` or
// `karvo_python -c TEXT ARGS...`) in a child of the tests' python server
// (python_server.py), which has python3-ezdxf and PIL imported already, and
// exits with the script's exit status. The script gets this process's
// standard input, output and error, folder and environment, as it would
// under python3 itself. When no server answers, it starts one and waits
// for it a short while; when that fails too, or for any other form of
// command line, it runs /usr/bin/python3 itself.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

extern char** environ;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

[[noreturn]] void RunPythonItself(char** argv) {
    argv[0] = const_cast<char*>(kPython);
    execv(kPython, argv);
    std::fprintf(stderr, "karvo_python: cannot run %s: %s\n", kPython, std::strerror(errno));
    _exit(127);
}

// The server's name: one per user and version of the server script.
std::string ServerName() {
    struct stat st {};
    stat(KARVO_PYTHON_SERVER, &st);
    return "karvo-python-" + std::to_string(getuid()) + "-" + std::to_string(std::hash<std::string>{}(KARVO_PYTHON_SERVER)) +
           "-" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// A connection to the server at `name`, checked to be this user's; -1 when none answers.
int Connect(const std::string& name) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    addr.sun_path[0] = '\0';
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(fd);
        return -1;
    }
    ucred peer{};
    socklen_t peer_len = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_len) != 0 || peer.uid != getuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts the server in a session of its own, with nothing of this process's
// open files, in the root folder (the caller's folder may be removed first).
void StartServer(const std::string& name) {
    const pid_t pid = fork();
    if (pid != 0) return;
    setsid();
    if (fork() != 0) _exit(0);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    if (chdir("/") != 0) _exit(1);
    unsetenv("TMPDIR");
    execl(kPython, kPython, KARVO_PYTHON_SERVER, name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

void Sleep(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
}

bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the two forms the tests use; anything else (options) runs python3 itself.
    if (argc < 2 || (argv[1][0] == '-' && !(std::strcmp(argv[1], "-c") == 0 && argc >= 3)) ||
        getenv("KARVO_PYTHON_DIRECT"))
        RunPythonItself(argv);

    for (int d = 0; d <= 2; ++d)
        if (fcntl(d, F_GETFD) < 0) RunPythonItself(argv);  // a closed standard descriptor cannot be passed on

    const std::string name = ServerName();
    int fd = Connect(name);
    if (fd < 0) {
        StartServer(name);
        for (int waited = 0; fd < 0 && waited < 5000; waited += 20) {
            Sleep(20);
            fd = Connect(name);
        }
        if (fd < 0) RunPythonItself(argv);
    }

    std::string body;
    char folder[4096];
    if (!getcwd(folder, sizeof folder)) RunPythonItself(argv);
    body.append(folder).push_back('\0');
    body.append(std::to_string(argc - 1)).push_back('\0');
    for (int i = 1; i < argc; ++i) body.append(argv[i]).push_back('\0');
    for (char** e = environ; *e; ++e) body.append(*e).push_back('\0');
    if (!body.empty()) body.pop_back();
    const uint32_t length = static_cast<uint32_t>(body.size());
    body.insert(0, reinterpret_cast<const char*>(&length), sizeof length);

    // The first bytes carry descriptors 0, 1 and 2.
    const size_t first = body.size() < 4096 ? body.size() : 4096;
    iovec iov{body.data(), first};
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(3 * sizeof(int));
    const int fds[3] = {0, 1, 2};
    std::memcpy(CMSG_DATA(c), fds, sizeof fds);
    ssize_t sent;
    do sent = sendmsg(fd, &msg, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent <= 0 || !SendAll(fd, body.data() + sent, body.size() - static_cast<size_t>(sent))) {
        std::fprintf(stderr, "karvo_python: the python server did not take the request\n");
        return 1;
    }

    int32_t status = 1;
    size_t got = 0;
    char* p = reinterpret_cast<char*>(&status);
    while (got < sizeof status) {
        const ssize_t r = recv(fd, p + got, sizeof status - got, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            std::fprintf(stderr, "karvo_python: the script's process ended without an exit status\n");
            return 1;
        }
        got += static_cast<size_t>(r);
    }
    return status & 0xff;
}
