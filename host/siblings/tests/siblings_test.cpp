// Tests of the stand-in sibling programs: installed under every name in host
// folder 1, each run records its argument vector and working folder, exits
// with the chosen code, and can be held until released.
#include "siblings/siblings.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class SiblingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(siblings::Install(&error)) << error;
    }

    std::string ProgramFolder() {
        char buf[260];
        // Host folder 1 comes back as a Windows-style path and is turned into a real path with
        // win::MapPath before use.
        XS_GETPATH(260, buf, 1);
        return buf;
    }

    // Starts a program without a shell, in `cwd`; returns the pid.
    pid_t Start(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd) {
        std::vector<char*> argv;
        std::vector<std::string> all = {program.string()};
        all.insert(all.end(), args.begin(), args.end());
        // argv points into the strings in all, which outlive the spawn; argv[0] is the program
        // path, so the recorded argv[0] equals program.string().
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        fs::path previous = fs::current_path();
        // The child inherits the current folder, so it is changed around the spawn and restored
        // afterwards; this changes it for the whole test process.
        fs::current_path(cwd);
        pid_t pid = -1;
        int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
        fs::current_path(previous);
        return rc == 0 ? pid : -1;
    }

    int Wait(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        // A killed child reports 128 plus the signal number, as shells do; -1 means waitpid
        // failed.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    karvo_testing::TempHostRoot root_;
};

TEST_F(SiblingsTest, EveryNameIsInstalledInHostFolderOne) {
    for (const std::string& name : siblings::Names()) {
        SCOPED_TRACE(name);
        fs::path mapped = win::MapPath(ProgramFolder() + "\\" + name);
        EXPECT_TRUE(fs::is_regular_file(mapped)) << mapped;
        EXPECT_EQ(access(mapped.c_str(), X_OK), 0);
    }
    // Finds the program under a lower-case name.
    EXPECT_FALSE(win::FindProgram(win::ProgramFolder(), "zemto.exe").empty());
    EXPECT_TRUE(fs::is_directory(win::ProgramFolder() / "WEBFILER"));
}

TEST_F(SiblingsTest, ARunRecordsItsArgumentsAndFolderAndExitsWithTheChosenCode) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {"ZEMTO.EXE", {"C:\\BINDERS\\B0001\\図面 1.dft"}, 0},
        {"OLVIK.EXE", {"256", "3", "-2", "1"}, 7},
        {"vexa.exe", {}, 0},
        {"WEBFILER\\WEBFILER.EXE", {"C:\\KARVO\\PROGRAM\\WEBFILER\\WORK.INI"}, 1},
    };
    // Each case runs from host folder 1, and its recorded folder is compared as a path.
    fs::path cwd = win::ProgramFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The exit code is written before the start, so the run reads it at its end.
        siblings::SetExitCode(c.name, c.code);
        fs::path program = win::MapPath(ProgramFolder() + "\\" + c.name);
        pid_t pid = Start(program, c.args, cwd);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(Wait(pid), c.code);
        // The "WEBFILER\" folder in the name is dropped when the log is looked up, so the run is
        // found under WEBFILER.EXE.
        auto runs = siblings::Runs(c.name);
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].argv.size(), c.args.size() + 1);
        EXPECT_EQ(runs[0].argv[0], program.string());
        for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(runs[0].argv[i + 1], c.args[i]);
        EXPECT_EQ(fs::path(runs[0].cwd), cwd);
    }
    // A program that never ran has no log, so there are no runs.
    EXPECT_TRUE(siblings::Runs("KESLO.EXE").empty());
}

TEST_F(SiblingsTest, RunsAccumulateUntilCleared) {
    fs::path program = win::MapPath(ProgramFolder() + "\\TREZAN.EXE");
    // Each run's status must be 0, since no exit code was set; the lower-case name below finds the
    // same log.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Wait(Start(program, {std::to_string(i)}, "/")), 0);
    auto runs = siblings::Runs("trezan.exe");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].argv.at(1), "1");
    siblings::ClearRuns();
    // After clearing, the log is gone while the installed programs remain.
    EXPECT_TRUE(siblings::Runs("TREZAN.EXE").empty());
}

TEST_F(SiblingsTest, AHeldProgramRunsUntilReleased) {
    // The hold and the exit code are both set before the program starts.
    siblings::Hold("DORNEK.EXE");
    siblings::SetExitCode("DORNEK.EXE", 4);
    pid_t pid = Start(win::MapPath(ProgramFolder() + "\\DORNEK.EXE"), {"x"}, "/");
    ASSERT_GT(pid, 0);
    // Once its run is recorded, the program waits for the release.
    for (int i = 0; i < 1000 && siblings::Runs("DORNEK.EXE").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(siblings::Runs("DORNEK.EXE").size(), 1u);
    int status = 0;
    // WNOHANG returns 0 while the child is still running, which shows the program is held.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);
    siblings::Release("DORNEK.EXE");
    // After the release, the held run ends with the chosen code.
    EXPECT_EQ(Wait(pid), 4);
}

}  // namespace
