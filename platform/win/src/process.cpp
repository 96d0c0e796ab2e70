// Starting programs from an argument vector with posix_spawn (never through a
// shell, never by splitting a command line) and waiting for them while the
// caller's pump runs. Windows process handles and CreateProcess are not here;
// the GUI layer builds its launcher on these calls.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

// The process environment that ChildEnvironment reads entry by entry to build the child's envp.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr DWORD kErrorBadExeFormat = 193;  // ERROR_BAD_EXE_FORMAT

// Maps the error number from posix_spawn to a Windows code for SetLastError. Any errno not listed
// becomes ERROR_INVALID_PARAMETER, and EAGAIN is reported the same as ENOMEM.
DWORD ErrorFromSpawn(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOEXEC:
            return kErrorBadExeFormat;
        case ENOMEM:
        case EAGAIN:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

// Only a regular file that this process may execute counts. A directory fails is_regular_file, and
// a filesystem error is caught in ec and gives false instead of throwing.
bool IsExecutableFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

bool HasFolderPart(std::string_view name) {
    // Stepping by whole Shift-JIS characters means only bytes at character starts are tested. A
    // backslash-valued trail byte inside a double-byte character is therefore not taken as a
    // folder separator.
    for (size_t i = 0; i < name.size(); i += sjis::CharLen(name, i)) {
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') return true;
    }
    return false;
}

// The file to run for argv[0]: a Linux path as it is, a Windows path through
// the file layer's mapping, a bare name in the program folder.
fs::path ResolveProgram(const std::string& name) {
    // A name starting with '/' that is not an executable file falls through. HasFolderPart is true
    // for it, so it goes through MapPath.
    if (!name.empty() && name[0] == '/' && IsExecutableFile(name)) return name;
    // A bare name such as "ZEMTO.EXE" is looked up only in the program folder, never on PATH.
    if (!HasFolderPart(name)) return win::FindProgram(win::ProgramFolder(), name);
    fs::path mapped = win::MapPath(name);
    if (IsExecutableFile(mapped)) return mapped;
    // "ZEMTO.EXE" may be installed without its extension.
    return win::FindProgram(mapped.parent_path(), mapped.filename().string());
}

// The environment of the child: ours with `extra` added or replacing.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    // The key is the text before the first '='. An entry without '=' is its own key, because
    // substr(0, npos) takes the whole string.
    auto key = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        bool replaced = false;
        // For example, extra {"LANG=C"} drops the inherited "LANG=..." entry, and the new one is
        // appended at the end. Two extra entries with the same key are both kept.
        for (const auto& x : extra) replaced = replaced || key(x) == key(entry);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Destroys the file actions on every return path of StartProgram. Copying is deleted so the
// actions are destroyed exactly once.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// A normal exit gives its status. Death by a signal gives 128 plus the signal number, as shells
// report it, so SIGKILL (9) gives 137. Anything else gives -1.
int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

namespace win {

fs::path FindProgram(const fs::path& folder, const std::string& name) {
    // NAME may hold sub-folders ("WEBFILER\WEBFILER.EXE"); each part is
    // matched case-insensitively, and none may leave the folder.
    std::vector<std::string> parts;
    std::string part;
    // Only a one-byte character can be a separator. Repeated separators produce no empty part, so
    // "A\\\\B" splits into A and B.
    for (size_t i = 0; i < name.size();) {
        size_t n = sjis::CharLen(name, i);
        if (n == 1 && (name[i] == '\\' || name[i] == '/')) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.append(name, i, n);
        }
        i += n;
    }
    if (!part.empty()) parts.push_back(part);
    if (parts.empty() || folder.empty()) return {};
    fs::path at = folder;
    for (size_t k = 0; k < parts.size(); ++k) {
        // Rejecting "." and ".." keeps every step inside `folder`.
        if (parts[k] == "." || parts[k] == "..") return {};
        bool last = k + 1 == parts.size();
        std::vector<std::string> wanted{parts[k]};
        // For a last part longer than four bytes that ends in ".exe", the bare name is tried
        // second. "ZEMTO.EXE" tries "ZEMTO.EXE", then "ZEMTO".
        if (last && parts[k].size() > 4 && sjis::EqualsNoCase(parts[k].substr(parts[k].size() - 4), ".exe")) {
            wanted.push_back(parts[k].substr(0, parts[k].size() - 4));
        }
        fs::path found;
        for (const auto& w : wanted) {
            std::error_code ec;
            if (fs::exists(at / w, ec)) {
                found = at / w;
                break;
            }
            fs::path best;
            // With no exact match, the directory is scanned. Among case-insensitive matches, the
            // bytewise smallest name wins, so the result does not depend on directory order.
            for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
                std::string entry = it->path().filename().string();
                if (sjis::EqualsNoCase(entry, w) && (best.empty() || entry < best.filename().string())) {
                    best = it->path();
                }
            }
            if (!best.empty()) {
                found = best;
                break;
            }
        }
        if (found.empty()) return {};
        at = found;
    }
    // Intermediate parts only have to exist; the final one must be an executable regular file.
    return IsExecutableFile(at) ? at : fs::path();
}

// Returns the child's pid, or -1 with the reason set through SetLastError. The resolved path is
// executed, but argv[0] reaches the child unchanged.
int StartProgram(const ProgramRun& run) {
    if (run.argv.empty() || run.argv[0].empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    fs::path program = ResolveProgram(run.argv[0]);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    SpawnActions actions;
    if (!run.working_folder.empty()) {
        // File actions run in the order they are added. The chdir comes first, so a relative
        // stdout or stderr file opens inside the working folder.
        posix_spawn_file_actions_addchdir_np(actions.get(), run.working_folder.c_str());
    }
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (!run.stdout_file.empty()) {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, run.stdout_file.c_str(), flags, 0644);
    }
    if (!run.stderr_file.empty()) {
        if (run.stderr_file == run.stdout_file) {
            // When both streams name the same file, stderr shares stdout's open file. Opening it
            // twice would give two offsets that overwrite each other.
            posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, run.stderr_file.c_str(), flags, 0644);
        }
    }
    // The child starts with no blocked signals, whatever this thread blocks.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    for (const auto& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The strings live in `env` until posix_spawn returns. envp is filled only after `env` is
    // complete, so no reallocation can move them.
    std::vector<std::string> env = ChildEnvironment(run.extra_env);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns its error number directly rather than through errno.
    int err = posix_spawn(&pid, program.c_str(), actions.get(), &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        SetLastError(ErrorFromSpawn(err));
        return -1;
    }
    return pid;
}

int WaitProgram(int pid, const std::function<void()>& pump) {
    if (pid <= 0) return -1;
    // The wrapped pump never asks to stop. The wait therefore ends only when the child ends or
    // waitpid fails.
    if (pump) return WaitProgramWhile(pid, [&] {
        pump();
        return true;
    });
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, 0);
        if (r == pid) return ExitCode(status);
        if (r < 0 && errno != EINTR) return -1;
    }
}

int WaitProgramWhile(int pid, const std::function<bool()>& pump) {
    if (pid <= 0) return -1;
    int status = 0;
    // A pidfd wakes the wait as soon as the child ends; without one (an old
    // kernel) the pump simply runs every few milliseconds.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int code = -1;
    for (;;) {
        // Checking before the pump means a child that has already ended returns without running
        // the pump at all.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            code = ExitCode(status);
            break;
        }
        if (r < 0 && errno != EINTR) break;
        // Stopping early returns WaitEnded and leaves the child running and uncollected;
        // CollectProgram can reap it later.
        if (!pump()) {
            code = WaitEnded;
            break;
        }
        // The poll result is ignored because each pass re-checks with waitpid. A signal or a
        // timeout only shortens the sleep.
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, 10);
        } else {
            ::usleep(10000);
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return code;
}

// Never blocks. Returns true when the child is gone, whether reaped now or not waitable, and false
// while it still runs.
bool CollectProgram(int pid) {
    if (pid <= 0) return true;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r == 0) return false;
        if (errno != EINTR) return true;  // ECHILD: not ours, or collected already
    }
}

int RunProgram(const ProgramRun& run, const std::function<void()>& pump) {
    int pid = StartProgram(run);
    // A start failure returns -1, with the reason left in the last error.
    return pid < 0 ? -1 : WaitProgram(pid, pump);
}

bool ProcessRunning(int pid) {
    if (pid <= 0) return false;
    // Signal 0 only probes whether the process exists. EPERM means it exists but belongs to
    // another user.
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    std::getline(stat, all);
    // The state letter follows ") " after the command name. rfind is used because the name itself
    // may contain ')'. A zombie ('Z') counts as not running, and an unreadable stat file leaves
    // `all` empty, which reads as running.
    const size_t close = all.rfind(')');
    return close == std::string::npos || close + 2 >= all.size() || all[close + 2] != 'Z';
}

}  // namespace win

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
