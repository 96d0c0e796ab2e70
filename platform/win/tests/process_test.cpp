// Starting and waiting for programs: the argument vector arrives byte for byte
// (no shell, no splitting), exit codes and signals come back, the pump runs
// while waiting, and programs are found by Windows names.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/test_programs.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;
using karvo_test_programs::ProgramPath;
using karvo_test_programs::ReadText;

// The child's record: its working folder and its arguments, decoded.
struct Record {
    // Working folder the child reported on its "cwd " line.
    std::string cwd;
    // One entry per "arg " line, in order, decoded from hex.
    std::vector<std::string> args;
};

// Each argument is logged as hex byte pairs after "arg ", for example "arg 610A62" decodes to
// "a\nb". An odd trailing digit is dropped by the i + 1 bound, and a non-hex pair makes std::stoi
// throw.
Record ReadRecord(const fs::path& log) {
    Record r;
    std::istringstream in(ReadText(log));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("cwd ", 0) == 0) r.cwd = line.substr(4);
        if (line.rfind("arg ", 0) != 0) continue;
        std::string bytes;
        for (size_t i = 4; i + 1 < line.size(); i += 2) {
            bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        }
        r.args.push_back(bytes);
    }
    return r;
}

class Programs : public ::testing::Test {
protected:
    // argv[0] is the child program's path, followed by args. The log path reaches the child
    // through its environment, so callers append further variables rather than assign extra_env.
    win::ProgramRun Child(std::vector<std::string> args = {}) {
        win::ProgramRun run;
        run.argv = {ProgramPath("karvo_test_child").string()};
        run.argv.insert(run.argv.end(), args.begin(), args.end());
        run.extra_env = {"KARVO_CHILD_LOG=" + log().string()};
        return run;
    }
    fs::path log() const { return root.path() / "child.log"; }
    // Installs the child program under a Windows-style name.
    fs::path Install(const fs::path& folder, const std::string& name) {
        fs::create_directories(folder);
        // overwrite_existing lets a test install the same name twice without failing.
        fs::copy_file(ProgramPath("karvo_test_child"), folder / name, fs::copy_options::overwrite_existing);
        return folder / name;
    }
    karvo_testing::TempHostRoot root;
};

TEST_F(Programs, ArgumentsArriveByteForByte) {
    // Includes an empty argument, shell metacharacters, a glob, a leading dash and Shift-JIS bytes
    // with a 0x5C trail byte; none may be split, expanded or dropped.
    std::vector<std::string> args = {"plain", "with space", "quote\"d", "", "表ソ\\x", "a;b|c$(x)`y`", "*", "-F"};
    auto run = Child(args);
    EXPECT_EQ(win::RunProgram(run), 0);
    Record r = ReadRecord(log());
    // One more than args, because argv[0] is recorded too.
    ASSERT_EQ(r.args.size(), args.size() + 1);
    EXPECT_EQ(r.args[0], run.argv[0]);
    for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(r.args[i + 1], args[i]) << i;
}

TEST_F(Programs, ExitCodesAndSignalsComeBack) {
    struct {
        const char* env;
        int code;
    } cases[] = {{"KARVO_CHILD_EXIT=0", 0},    {"KARVO_CHILD_EXIT=1", 1},    {"KARVO_CHILD_EXIT=42", 42},
                 {"KARVO_CHILD_EXIT=255", 255}, {"KARVO_CHILD_SIGNAL=15", 128 + SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        auto run = Child();
        run.extra_env.push_back(c.env);
        EXPECT_EQ(win::RunProgram(run), c.code);
    }
}

TEST_F(Programs, WorkingFolderEnvironmentAndOutputFiles) {
    fs::path work = root.path() / "work folder";
    fs::create_directories(work);
    auto run = Child();
    run.working_folder = work;
    run.extra_env.push_back("KARVO_CHILD_SAY=hello\n");
    run.stdout_file = root.path() / "out.txt";
    // Both streams go to one file, so the text checks both the content and that the child's stdout
    // line comes before its stderr line.
    run.stderr_file = root.path() / "out.txt";
    EXPECT_EQ(win::RunProgram(run), 0);
    EXPECT_EQ(fs::canonical(ReadRecord(log()).cwd), fs::canonical(work));
    EXPECT_EQ(ReadText(root.path() / "out.txt"), "hello\nto stderr\n");
}

TEST_F(Programs, ThePumpRunsWhileTheProgramRuns) {
    // The child waits for a file that only the pump makes, so it can end only
    // after the pump has run.
    fs::path go = root.path() / "go";
    auto run = Child();
    run.extra_env.push_back("KARVO_CHILD_WAIT_FOR=" + go.string());
    run.extra_env.push_back("KARVO_CHILD_EXIT=7");
    int pumped = 0;
    int pid = win::StartProgram(run);
    ASSERT_GT(pid, 0);
    // The third pump call creates the go file; without a running pump the child would never exit.
    EXPECT_EQ(win::WaitProgram(pid, [&] {
                  if (++pumped == 3) std::ofstream(go) << "go";
              }),
              7);
    EXPECT_GE(pumped, 3);
}

TEST_F(Programs, FailuresToStartOrWaitAreReported) {
    win::ProgramRun missing;
    missing.argv = {(root.path() / "nothing-here").string()};
    // A missing program gives -1 and ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(win::RunProgram(missing), -1);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    fs::path plain = root.WriteFile("programs/NOTEXEC.EXE", "data");
    win::ProgramRun not_executable;
    not_executable.argv = {plain.string()};
    EXPECT_EQ(win::StartProgram(not_executable), -1);

    // An empty argv is rejected with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(win::StartProgram(win::ProgramRun{}), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(win::WaitProgram(0), -1);
    // pid 1 exists but is not this process's child, so waiting fails, with or without a pump.
    EXPECT_EQ(win::WaitProgram(1), -1);  // not a child of ours
    EXPECT_EQ(win::WaitProgram(1, [] {}), -1);
}

TEST_F(Programs, WindowsNamesFindProgramsCaseInsensitively) {
    fs::path programs = root.path() / "programs";
    Install(programs, "ZEMTO.EXE");
    Install(programs / "WebFiler", "WEBFILER");  // installed without its extension
    root.WriteFile("programs/PLAIN.EXE", "not executable");
    struct {
        const char* name;
        fs::path found;
    } cases[] = {
        {"ZEMTO.EXE", programs / "ZEMTO.EXE"},
        {"zemto.exe", programs / "ZEMTO.EXE"},
        {"WEBFILER\\WEBFILER.EXE", programs / "WebFiler" / "WEBFILER"},
        {"webfiler/webfiler.exe", programs / "WebFiler" / "WEBFILER"},
        {"KESLO.EXE", {}},
        {"PLAIN.EXE", {}},
        {"..\\programs\\ZEMTO.EXE", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::FindProgram(programs, c.name), c.found);
    }
}

TEST_F(Programs, WindowsPathsAndBareNamesStartThePrograms) {
    Install(root.DriveC() / "tools", "zemto.exe");
    auto run = Child({"/s"});
    // The Windows path is mapped onto drive C, yet argv[0] reaches the child unchanged.
    run.argv[0] = "C:\\TOOLS\\ZEMTO.EXE";
    EXPECT_EQ(win::RunProgram(run), 0);
    Record r = ReadRecord(log());
    ASSERT_EQ(r.args.size(), 2u);
    EXPECT_EQ(r.args[0], "C:\\TOOLS\\ZEMTO.EXE");  // the child sees the name it was given
    EXPECT_EQ(r.args[1], "/s");

    Install(root.path() / "programs", "KESLO");
    // A bare Windows name is found in the root's programs folder, where KESLO is installed without
    // an extension.
    run.argv = {"KESLO.EXE", "BASE"};
    EXPECT_EQ(win::RunProgram(run), 0);
    EXPECT_EQ(ReadRecord(log()).args.back(), "BASE");
}

}  // namespace
