// Test helpers: throw-away host roots and the build folder's locations.
// A TempHostRoot resets the file layer's per-process state (current folder,
// drive overrides, fault plan, adopted folders) when it starts and when it
// ends.
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace karvo_testing {
namespace {

// Clears the file layer's fault plan, drive overrides and adopted folders. The constructor and the
// destructor both call it, each followed by SetCurrentDirectory, so state set under one root does
// not carry into the next test.
void ResetFileLayer() {
    win::ClearFaultPlan();
    win::ClearDriveOverrides();
    win::ClearAdoptedFolders();
}

// Only an absolute TMPDIR is taken. A relative or empty value falls back to /tmp, so the mkdtemp
// template built from it is always absolute.
fs::path SystemTempBase() {
    const char* env = std::getenv("TMPDIR");
    return (env && env[0] == '/') ? fs::path(env) : fs::path("/tmp");
}

// The stream is checked once, after the write, so a file that cannot be opened and a failed write
// both throw, naming the file. An existing file is truncated.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// An empty KARVO_BUILD_DIR counts as unset and falls back to the compiled-in
// KARVO_TESTING_BUILD_DIR.
fs::path BuildDir() {
    const char* dir = std::getenv("KARVO_BUILD_DIR");
    return (dir && *dir) ? fs::path(dir) : fs::path(KARVO_TESTING_BUILD_DIR);
}

// Each call derives these from BuildDir afresh, so they follow a KARVO_BUILD_DIR set at run time.
fs::path BuildModuleDir() { return BuildDir() / "modules"; }
fs::path BuildTestModuleDir() { return BuildDir() / "test-modules"; }
fs::path BuildProgramDir() { return BuildDir() / "bin"; }

// Bases are tried in order: /var/tmp first, then the build folder. When neither qualifies, or
// mkdtemp fails in both, path_ stays empty.
OutsideFolder::OutsideFolder() {
    for (const fs::path& base : {fs::path("/var/tmp"), BuildDir()}) {
        std::error_code ec;
        const fs::path p = fs::absolute(base, ec).lexically_normal();
        // A folder the system takes as it is maps onto itself.
        const fs::path probe = p / "karvo-outside";
        // A base is skipped when it could not be made absolute, is not a folder, or MapPath hands
        // the probe back unchanged.
        if (ec || !fs::is_directory(p, ec) || win::MapPath(probe.string()) == probe) continue;
        std::string tmpl = (p / "karvo-outside-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of tmpl's own buffer, so on success tmpl names the folder it
        // made.
        if (::mkdtemp(tmpl.data())) {
            path_ = tmpl;
            return;
        }
    }
}

// The error_code overload keeps the destructor from throwing. An empty path_ (a skipped test)
// removes nothing.
OutsideFolder::~OutsideFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

TempHostRoot::TempHostRoot() {
    std::string tmpl = (SystemTempBase() / "karvo-test-XXXXXX").string();
    // A failure here throws before anything is changed, and the destructor does not run for a
    // constructor that threw.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary host root in " + tmpl);
    root_ = fs::path(tmpl);
    // The earlier host root and variables are saved before any change. The had_ flags tell an
    // unset variable from an empty one, so the destructor can unset it again.
    previous_ = win::HostRoot();
    const char* tmpdir = std::getenv("TMPDIR");
    had_tmpdir_ = tmpdir != nullptr;
    if (tmpdir) previous_tmpdir_ = tmpdir;
    const char* runtime = std::getenv("KARVO_RUNTIME_DIR");
    had_runtime_ = runtime != nullptr;
    if (runtime) previous_runtime_ = runtime;

    fs::create_directories(DriveC());
    fs::create_directories(root_ / "programs");
    fs::create_directories(root_ / "tmp");
    // The build's module folders are written as absolute paths; programs and drive C are given
    // relative names.
    WriteBytes(root_ / "karvo.cfg",
               "; Host root made by a test.\n"
               "[folders]\n"
               "modules=" +
                   BuildModuleDir().string() +
                   "\n"
                   "testmodules=" +
                   BuildTestModuleDir().string() +
                   "\n"
                   "programs=programs\n"
                   "[drives]\n"
                   "C=drives/c\n"
                   "[override]\n");
    ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    ::setenv("KARVO_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    win::SetHostRoot(root_);
    ResetFileLayer();
    SetCurrentDirectory("C:\\");
}

// Steps run in reverse of the constructor, and the root's files are removed last, after the
// earlier host root is restored.
TempHostRoot::~TempHostRoot() {
    ResetFileLayer();
    SetCurrentDirectory("C:\\");  // while this root's drive C still exists
    if (had_tmpdir_) {
        ::setenv("TMPDIR", previous_tmpdir_.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    if (had_runtime_) {
        ::setenv("KARVO_RUNTIME_DIR", previous_runtime_.c_str(), 1);
    } else {
        ::unsetenv("KARVO_RUNTIME_DIR");
    }
    win::SetHostRoot(previous_);
    std::error_code ec;
    // Tests may leave read-only files behind; the owner (and root) can still
    // remove them, since removal needs only the folder's write permission.
    fs::remove_all(root_, ec);
}

// Takes the first section whose name matches without regard to case, and inserts the line just
// before the next header. For example, with lines [folders], modules=x, [drives], C=drives/c,
// [override], a call of SetConfig("Drives","D","drives/d") puts D=drives/d at index 4, ahead of
// [override].
void TempHostRoot::SetConfig(const std::string& section, const std::string& key, const std::string& value) {
    fs::path cfg = root_ / "karvo.cfg";
    std::ifstream in(cfg, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    in.close();

    // Any line starting with '[' counts as a header, even one without a closing ']'.
    auto is_header = [](const std::string& l) { return !l.empty() && l[0] == '['; };
    // The name is the text between '[' and the first ']', lowercased, so "[Drives] x" gives
    // "drives". Without a ']' it is the rest of the line.
    auto header_of = [](const std::string& l) {
        std::string name =
            l.substr(1, l.find(']') == std::string::npos ? std::string::npos : l.find(']') - 1);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    std::string wanted = section;
    for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // The new line goes at the end of its section; the reader lets a later
    // line win, so this also replaces an earlier value.
    size_t insert_at = lines.size();
    bool found = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (is_header(lines[i]) && header_of(lines[i]) == wanted) {
            found = true;
            insert_at = i + 1;
            while (insert_at < lines.size() && !is_header(lines[insert_at])) ++insert_at;
            break;
        }
    }
    // A missing section is appended with the caller's spelling, and the key line follows it at the
    // very end.
    if (!found) lines.push_back("[" + section + "]");
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found ? insert_at : lines.size()),
                 key + "=" + value);

    // Each line is written back ending in LF alone; getline removed only the '\n', so a CR already
    // in the file stays on its line.
    std::ostringstream text;
    for (const std::string& l : lines) text << l << '\n';
    WriteBytes(cfg, text.str());
    // Reloading makes the edit take effect for the same root, without making a new one.
    win::ReloadHostConfig();
}

fs::path TempHostRoot::WriteFile(const std::string& relative, const std::string& bytes) {
    fs::path file = root_ / relative;
    // Any folders on the way to the file are made first; the full path of the file is returned.
    fs::create_directories(file.parent_path());
    WriteBytes(file, bytes);
    return file;
}

}  // namespace karvo_testing
