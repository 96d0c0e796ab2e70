// Module DIZ_GWFN: numbered names for the DXF condition work files in the
// temporary folder. Each name is reserved by creating its file exclusively, so
// two processes never get the same one. It does not delete anything.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "drfcnv/file_srv.h"
#include "win/files.h"
#include "win/paths.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string ConditionFolder() {
    std::string folder = Env("TEMP");
    if (folder.empty()) folder = Env("TMP");
    if (folder.empty()) {
        std::string winnt = Env("winnt");
        if (!winnt.empty()) folder = std::string(1, winnt[0]) + ":\\TEMP";
    }
    if (folder.empty()) folder = win::UnmapPath(win::TempFolder());
    while (folder.size() > 1 && win::EndsWithSeparator(folder)) folder.pop_back();
    return folder;
}

}  // namespace

void DIZ_GWFN(std::string& name) {
    std::string folder = ConditionFolder();
    const char* sep = win::IsWindowsForm(folder) ? "\\" : "/";
    std::error_code ec;
    fs::create_directories(win::MapPath(folder), ec);
    for (int counter = 0;; ++counter) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08d", counter);
        name = folder + sep + digits + ".WF";
        if (counter >= 99999999) return;
        int fd = ::open(win::MapPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        if (errno != EEXIST) return;  // the folder cannot take files: the caller's write will fail
    }
}
