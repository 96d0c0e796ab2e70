// Shared by the platform tests that start processes: where the helper programs
// are, running one with its output captured, and a private runtime folder so
// that atoms and mutexes of a test never meet the user's own.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace karvo_test_programs {

inline std::filesystem::path ProgramPath(const std::string& name) {
    return karvo_testing::BuildDir() / "test-programs" / name;
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Result {
    int code = -1;
    std::string out;
};

// Runs a helper program with the arguments given; its standard output is returned.
inline Result RunHelper(const std::filesystem::path& scratch, const std::string& program,
                  const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    win::ProgramRun run;
    run.argv.push_back(ProgramPath(program).string());
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.extra_env = env;
    run.stdout_file = scratch / "program.out";
    Result r;
    r.code = win::RunProgram(run);
    r.out = ReadText(run.stdout_file);
    return r;
}

// A throw-away host root; its runtime folder (atoms, mutexes) is its own, and
// child processes inherit it through the environment.
using RuntimeRoot = karvo_testing::TempHostRoot;

}  // namespace karvo_test_programs
