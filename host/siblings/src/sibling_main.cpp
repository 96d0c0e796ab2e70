// The stand-in sibling program: one executable installed under the names of
// the host's sibling programs (ZEMTO.EXE, OLVIK.EXE, vexa.exe, ...). It records
// its argument vector and working folder, optionally waits for a file, and
// exits with the code a test chose. It does none of the real programs' work.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The folder of the run logs and control files: $KARVO_SIBLING_DIR, else
// "siblings" in the host root.
fs::path ControlFolder() {
    if (const char* dir = std::getenv("KARVO_SIBLING_DIR"); dir && *dir) return dir;
    if (const char* root = std::getenv("KARVO_ROOT"); root && *root) return fs::path(root) / "siblings";
    return {};
}

std::string ReadFirstLine(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

void AppendField(std::string& out, const std::string& field) {
    out += std::to_string(field.size());
    out += '\n';
    out += field;
    out += '\n';
}

// One record: "RUN <fields>\n", then each field as "<length>\n<bytes>\n"; the
// fields are the working folder and then argv. The append is one write under
// an exclusive lock, so runs of several programs never interleave.
bool AppendRun(const fs::path& log, int argc, char** argv) {
    std::error_code ec;
    std::string cwd = fs::current_path(ec).string();
    std::string record = "RUN " + std::to_string(argc + 1) + "\n";
    AppendField(record, cwd);
    for (int i = 0; i < argc; ++i) AppendField(record, argv[i]);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::flock(fd, LOCK_EX);
    bool ok = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::string name = UpperAscii((ec ? fs::path(argv[0]) : self).filename().string());
    fs::path folder = ControlFolder();
    if (folder.empty()) return 0;
    fs::create_directories(folder, ec);
    if (!AppendRun(folder / (name + ".log"), argc, argv)) return 125;

    // Wait until the named file exists (at most a minute, so a forgotten
    // release never hangs a test run).
    fs::path wait_file = ReadFirstLine(folder / (name + ".wait"));
    if (!wait_file.empty()) {
        std::time_t until = std::time(nullptr) + 60;
        while (!fs::exists(wait_file) && std::time(nullptr) < until) ::usleep(10000);
    }
    std::string code = ReadFirstLine(folder / (name + ".exit"));
    return code.empty() ? 0 : std::atoi(code.c_str()) & 0xFF;
}
