// karvo_python runs a script as python3 itself would: the same exit status,
// arguments, folder, environment and standard output and error, whether the
// script runs in a child of the python server or (KARVO_PYTHON_DIRECT) in
// python3 itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "karvo_testing/host_root.h"
#include "karvo_testing/python.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

// Returns the file's bytes as they are. A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// name is both the suffix of the test's name and how gtest prints the parameter. direct adds
// KARVO_PYTHON_DIRECT, so karvo_python runs python3 itself.
struct Case {
    const char* name;
    bool direct;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each test gets a fresh TempHostRoot, so the working folder and the out.txt and err.txt files are
// new every time.
class PythonClient : public ::testing::TestWithParam<Case> {
protected:
    // Runs karvo_python with `args` in the root's folder; its exit status.
    int Run(std::vector<std::string> args) {
        win::ProgramRun run;
        // Python3() falls back to python3 when karvo_python is not built, in which case both cases
        // run python3 directly.
        run.argv = {karvo_testing::Python3()};
        run.argv.insert(run.argv.end(), args.begin(), args.end());
        run.working_folder = root_.path();
        // The value holds spaces, to show that an environment entry reaches the script whole.
        run.extra_env = {"KARVO_PYTHON_TEST=value with spaces"};
        if (GetParam().direct) run.extra_env.push_back("KARVO_PYTHON_DIRECT=1");
        run.stdout_file = root_.path() / "out.txt";
        run.stderr_file = root_.path() / "err.txt";
        return win::RunProgram(run);
    }
    std::string Out() { return Read(root_.path() / "out.txt"); }
    std::string Err() { return Read(root_.path() / "err.txt"); }

    karvo_testing::TempHostRoot root_;
};

// sys.argv[2] is the root's path, and only the base names of it and the script's folder are
// compared. Exit status 5 must come back unchanged.
TEST_P(PythonClient, TextGetsArgumentsFolderEnvironmentAndExitStatus) {
    if (!fs::exists(karvo_testing::kPython3)) GTEST_SKIP() << "python3 is not installed";
    const int status = Run({"-c",
                            "import os, sys\n"
                            "print(sys.argv[1:], os.path.basename(os.getcwd()) == os.path.basename(sys.argv[2]))\n"
                            "print(os.environ['KARVO_PYTHON_TEST'])\n"
                            "print('to error', file=sys.stderr)\n"
                            "sys.exit(5)\n",
                            "a b", root_.path().string()});
    EXPECT_EQ(status, 5) << Err();
    EXPECT_EQ(Out(), "['a b', '" + root_.path().string() + "'] True\nvalue with spaces\n");
    EXPECT_EQ(Err(), "to error\n");
}

// helper imports only if the script's own folder is on the script's import path. An uncaught
// exception must end with status 1.
TEST_P(PythonClient, ScriptSeesItsPathAndFolderAndAnExceptionIsStatusOne) {
    if (!fs::exists(karvo_testing::kPython3)) GTEST_SKIP() << "python3 is not installed";
    root_.WriteFile("lib/helper.py", "VALUE = 'from the script folder'\n");
    const fs::path script = root_.WriteFile("lib/main.py",
                                            "import sys, helper\n"
                                            "print(sys.argv == [__file__, 'x'] or sys.argv, helper.VALUE)\n"
                                            "raise ValueError('the script failed')\n");
    EXPECT_EQ(Run({script.string(), "x"}), 1);
    EXPECT_EQ(Out(), "True from the script folder\n");
    EXPECT_NE(Err().find("ValueError: the script failed"), std::string::npos) << Err();
}

// The script exits with its child's status, 7, which must come back through the client.
TEST_P(PythonClient, AScriptWaitsForItsOwnChildren) {
    if (!fs::exists(karvo_testing::kPython3)) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(Run({"-c",
                   "import subprocess, sys\n"
                   "sys.exit(subprocess.run(['/bin/sh', '-c', 'exit 7']).returncode)\n"}),
              7)
        << Err();
}

// The name lambda gives the suffixes Server and Direct, the same as PrintTo.
INSTANTIATE_TEST_SUITE_P(Ways, PythonClient, ::testing::Values(Case{"Server", false}, Case{"Direct", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
