// Shared pieces of the sxfexport tests: a module folder of the test's own
// (so that a test chooses which SXF libraries exist), running the program, and
// reading the report back.
#pragma once
#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "win/hostroot.h"
#include "win/profile.h"
#include "win/runtime.h"

namespace sxf_test {

namespace fs = std::filesystem;

// Points the host root's module folder at <root>/mods (made empty) and
// returns it; the test copies in the libraries it wants.
inline fs::path OwnModuleFolder(karvo_testing::TempHostRoot& root) {
    fs::path mods = root.path() / "mods";
    fs::create_directories(mods);
    std::ofstream cfg(root.path() / "karvo.cfg", std::ios::trunc);
    cfg << "[folders]\nmodules=" << mods.string() << "\nprograms=programs\n[drives]\nC=drives/c\n[override]\n";
    cfg.close();
    win::ReloadHostConfig();
    return mods;
}

// Copies a built library (modules/NAME.so, or a variant's path) to `to`.
inline void InstallLibrary(const fs::path& built, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(built, to, fs::copy_options::overwrite_existing);
}

inline fs::path BuiltModule(const std::string& name) { return karvo_testing::BuildModuleDir() / (name + ".so"); }

// Runs the built sxfexport in `folder` with the given arguments and extra
// environment ("NAME=value"); returns its exit status.
inline int RunSxfExport(const fs::path& folder, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}) {
    win::ProgramRun run;
    run.argv.push_back((karvo_testing::BuildProgramDir() / "sxfexport").string());
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.working_folder = folder;
    run.extra_env = env;
    run.stderr_file = folder / "stderr.txt";
    return win::RunProgram(run);
}

// A value of the report, or nullopt.
inline std::optional<std::string> ReportValue(const fs::path& report, const std::string& section,
                                              const std::string& key) {
    win::Profile p;
    if (!p.Load(report)) return std::nullopt;
    return p.Get(section, key);
}

// True when the whole text converts from CP932 with iconv (no double-byte
// character split, nothing outside the code page).
inline bool DecodesAsCp932(const std::string& text) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = text, out(text.size() * 4 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    return r != static_cast<size_t>(-1) && il == 0;
}

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stand-in library writes its call trace into the file that
// $KARVO_SXFLIB_TRACE names (programs the tests start inherit it); each test
// process names one of its own, set before any test runs.
inline fs::path TracePath() {
    // Never destroyed, so that the exit handler that removes the file can use it.
    static const fs::path* path = [] {
        auto* p = new fs::path(fs::temp_directory_path() /
                               ("karvo-sxf-trace-" + std::to_string(::getpid()) + ".txt"));
        ::setenv("KARVO_SXFLIB_TRACE", p->c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            fs::remove(TracePath(), ec);
        });
        return p;
    }();
    return *path;
}
inline const fs::path kTraceFile = TracePath();
inline std::string ReadTrace() { return ReadText(TracePath()); }

// Compares a result with a golden file's bytes after its first line (which
// says how it was made). With KARVO_WRITE_GOLDEN=<file> the result is written
// there, under the line `how`, and the test skipped.
inline void CompareWithGolden(const std::string& result, const unsigned char* golden_bytes, size_t golden_size,
                              const std::string& how) {
    if (const char* out = std::getenv("KARVO_WRITE_GOLDEN")) {
        std::ofstream(out, std::ios::binary) << "# " << how << ", written by sxf_tests with KARVO_WRITE_GOLDEN set.\n"
                                             << result;
        GTEST_SKIP() << "golden file written to " << out;
    }
    std::string golden(reinterpret_cast<const char*>(golden_bytes), golden_size);
    golden.erase(0, golden.find('\n') + 1);
    EXPECT_EQ(result, golden);
}

}  // namespace sxf_test
