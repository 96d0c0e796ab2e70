// Installing the stand-in sibling programs and reading their run logs and
// writing their control files (exit code, hold). The program itself is
// sibling_main.cpp; the log format is written there and read here.
#include "siblings/siblings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "win/hostroot.h"
#include "win/paths.h"
#include "win/sjis.h"

namespace fs = std::filesystem;

namespace siblings {
namespace {

// The file name that StandInProgram looks for.
constexpr const char* kStandInName = "karvo-sibling";

std::string Key(const std::string& name) { return sjis::UpperAscii(win::FileNamePart(name)); }

void WriteLine(const fs::path& file, const std::string& line) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << line << '\n';
}

// Reads "<length>\n<bytes>\n" at pos; false when the log is cut short.
bool ReadField(const std::string& log, size_t& pos, std::string& field) {
    // Reads a length field ended by a newline; strtoull must stop exactly at that newline, and the
    // bytes plus their trailing newline must fit in the log. For example, "3\nabc\n" at position 0
    // yields "abc" and moves pos to 6.
    size_t nl = log.find('\n', pos);
    if (nl == std::string::npos) return false;
    char* end = nullptr;
    unsigned long long len = std::strtoull(log.c_str() + pos, &end, 10);
    if (end != log.c_str() + nl || nl + 1 + len + 1 > log.size()) return false;
    field = log.substr(nl + 1, len);
    pos = nl + 1 + len + 1;
    return true;
}

}  // namespace

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = {"ZEMTO.EXE",
                                                   "KESLO.EXE",
                                                   "DORNEK.EXE",
                                                   "VUMPA.EXE",
                                                   "OLVIK.EXE",
                                                   "TREZAN.EXE",
                                                   "WEBFILER\\WEBFILER.EXE",
                                                   "vexa.exe"};
    return names;
}

fs::path ControlFolder() {
    if (const char* dir = std::getenv("KARVO_SIBLING_DIR"); dir && *dir) return dir;
    fs::path root = win::HostRoot();
    return root.empty() ? fs::path() : root / "siblings";
}

fs::path StandInProgram() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(self.parent_path() / kStandInName)) return self.parent_path() / kStandInName;
    if (const char* build = std::getenv("KARVO_BUILD_DIR"); build && *build) {
        fs::path p = fs::path(build) / "bin" / kStandInName;
        if (fs::exists(p)) return p;
    }
    return {};
}

bool Install(std::string* error, bool keep_existing) {
    return Install(win::ProgramFolder(), error, keep_existing);
}

bool Install(const fs::path& program_folder, std::string* error, bool keep_existing) {
    fs::path source = StandInProgram();
    if (source.empty()) {
        if (error) *error = std::string("the stand-in program ") + kStandInName + " was not found";
        return false;
    }
    for (const std::string& name : Names()) {
        std::string relative = name;
        // The names above are ASCII: every backslash in them is a separator.
        for (char& c : relative)
            if (c == '\\') c = '/';
        fs::path target = program_folder / relative;
        std::error_code ec;
        // With keep_existing set, an existing file under the name is left untouched.
        if (keep_existing && fs::exists(target, ec)) continue;
        fs::create_directories(target.parent_path(), ec);
        // Overwrites an earlier copy, then adds owner read, write and execute so the copy can be
        // started.
        if (!ec) fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::permissions(target, fs::perms::owner_all, fs::perm_options::add, ec);
        // The first failure stops the loop; names installed before it stay in place.
        if (ec) {
            if (error) *error = "cannot install " + target.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// A missing log reads as an empty string and yields no runs. Each record starts with "RUN n",
// where n counts the working folder plus the argv entries. Parsing stops at the first malformed or
// cut-short record, and the runs before it are kept.
std::vector<Run> Runs(const std::string& name) {
    std::vector<Run> runs;
    std::ifstream in(ControlFolder() / (Key(name) + ".log"), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string log = buf.str();
    size_t pos = 0;
    while (pos < log.size()) {
        size_t nl = log.find('\n', pos);
        if (nl == std::string::npos || log.compare(pos, 4, "RUN ") != 0) break;
        int fields = std::atoi(log.c_str() + pos + 4);
        pos = nl + 1;
        Run run;
        std::string field;
        bool ok = fields >= 1 && ReadField(log, pos, run.cwd);
        for (int i = 1; ok && i < fields; ++i) {
            ok = ReadField(log, pos, field);
            if (ok) run.argv.push_back(field);
        }
        if (!ok) break;
        runs.push_back(std::move(run));
    }
    return runs;
}

void ClearRuns() {
    std::error_code ec;
    fs::path folder = ControlFolder();
    // Removes the whole folder: the logs and every .exit, .wait and .released file, so exit codes
    // and holds are forgotten too.
    if (!folder.empty()) fs::remove_all(folder, ec);
}

void SetExitCode(const std::string& name, int code) {
    WriteLine(ControlFolder() / (Key(name) + ".exit"), std::to_string(code));
}

void Hold(const std::string& name) {
    fs::path release = ControlFolder() / (Key(name) + ".released");
    std::error_code ec;
    // Any release file left from an earlier Release is removed first; otherwise the held run would
    // find it and end its wait at once.
    fs::remove(release, ec);
    WriteLine(ControlFolder() / (Key(name) + ".wait"), release.string());
}

// Creating the file is enough to end the wait; its content is not read.
void Release(const std::string& name) { WriteLine(ControlFolder() / (Key(name) + ".released"), ""); }

}  // namespace siblings
