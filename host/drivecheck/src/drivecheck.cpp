// Drive and folder kinds of the host's drive service, mapped to folders of the
// host root (or a private per-process folder for the work kinds). It only names
// and makes folders; readiness and free space belong to filesvc.
#include "drivecheck/drivecheck.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
std::string g_private;  // Windows form of this process's private folder
pid_t g_private_pid = 0;

std::string WithBackslash(std::string s) {
    if (!win::EndsWithSeparator(s)) s += '\\';
    return s;
}

// The private folder goes with the process that made it (not with a forked
// child that inherited the exit handler).
void RemovePrivateFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_private.empty() || g_private_pid != ::getpid()) return;
    std::error_code ec;
    fs::remove_all(win::MapPath(g_private), ec);
}

// A folder made once per process (again in a forked child, which must not
// share its parent's folder).
std::string PrivateFolder() {
    static const bool registered = (std::atexit(RemovePrivateFolder), true);
    (void)registered;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::error_code ec;
    if (g_private.empty() || g_private_pid != ::getpid() || !fs::is_directory(win::MapPath(g_private), ec)) {
        fs::path p = win::MakeWorkFolder("drvchk");
        if (p.empty()) return {};
        g_private = WithBackslash(win::UnmapPath(p));
        g_private_pid = ::getpid();
    }
    return g_private;
}

std::string DefaultFolder(int32_t kind) {
    switch (kind) {
        case 8: return "C:\\KARVO\\DRFCNV\\";
        case 44: return "C:\\KARVO\\LOG\\";
        case 72: return "C:\\KARVO\\SYSTEM\\SEAT\\";
        case 200: return "C:\\KARVO\\SYSTEM\\DRFCNV\\";
        default: return "C:\\KARVO\\DRFCNV\\KIND" + std::to_string(kind) + "\\";
    }
}

}  // namespace

void DRIVETESTDRIVE(int32_t kind, char& letter) {
    // A host root may name a drive letter for any drive kind ([drivecheck]
    // drive<kind>=<letter>, e.g. drive11=D for an alternate seat drive).
    std::optional<std::string> configured = win::HostConfig("drivecheck", "drive" + std::to_string(kind));
    if (configured && !configured->empty() && std::isalpha(static_cast<unsigned char>((*configured)[0]))) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>((*configured)[0])));
        return;
    }
    letter = kind == 3 ? 'T' : ' ';
}

void DRIVETESTDIRECTORY(int32_t kind, std::string& folder) {
    std::optional<std::string> configured = win::HostConfig("drivecheck", std::to_string(kind));
    if (configured && !configured->empty()) {
        folder = WithBackslash(*configured);
    } else if (kind == 1 || kind == 3) {
        folder = PrivateFolder();
        return;
    } else {
        folder = DefaultFolder(kind);
    }
    // A folder that cannot be made leaves the file layer's code as the last
    // error (a full disk 112), for a caller that then fails to write into it.
    win::MakeFolders(folder);
}

bool SYSTEMISVORSAN() {
    std::optional<std::string> v = win::HostConfig("drivecheck", "vorsan");
    return v && *v == "1";
}
