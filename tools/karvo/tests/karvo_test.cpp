// The host program end to end (the built `karvo` started as a program) and in
// process (karvo::Main with demo steps registered by this test): the root it
// makes, the modules it lists, help and usage errors, and the demo's order.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app.h"
#include "command.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode so line endings come back byte for byte; a file that cannot
// be opened yields an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exit code and the two output streams of one run of karvo, whether it was started as a
// program or called in process.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Start runs the built program in a child process, while Call runs karvo::Main in this process and
// shares its host root, atoms and registered commands and steps; both use the TempHostRoot the
// fixture holds for each test.
class Karvo : public ::testing::Test {
protected:
    // Starts the built karvo with ARGS; `cwd` and `env` as given.
    Outcome Start(const std::vector<std::string>& args, const fs::path& cwd = {}, std::vector<std::string> env = {}) {
        win::ProgramRun run;
        // The program's path goes first in argv, followed by the arguments exactly as the test
        // gives them.
        run.argv.push_back((karvo_testing::BuildProgramDir() / "karvo").string());
        run.argv.insert(run.argv.end(), args.begin(), args.end());
        run.working_folder = cwd.empty() ? scratch() : cwd;
        run.extra_env = std::move(env);
        // Both output files sit in the scratch folder, so each Start overwrites what the previous
        // run wrote; they are read only after RunProgram returns.
        run.stdout_file = scratch() / "karvo.out";
        run.stderr_file = scratch() / "karvo.err";
        Outcome r;
        r.code = win::RunProgram(run);
        r.out = ReadText(run.stdout_file);
        r.err = ReadText(run.stderr_file);
        return r;
    }
    // Runs karvo::Main in this process.
    Outcome Call(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Outcome r;
        r.code = karvo::Main(args, out, err);
        r.out = out.str();
        r.err = err.str();
        // Without this, a later Call or later fixture code would work in the root the previous
        // command chose rather than in the test's root.
        win::SetHostRoot(test_root.path());  // Main switched the process to its root
        return r;
    }
    // create_directories does nothing when the folder already exists, so every call returns the
    // same folder, ready to use.
    fs::path scratch() {
        fs::path p = test_root.path() / "scratch";
        fs::create_directories(p);
        return p;
    }
    karvo_testing::TempHostRoot test_root;
};

TEST_F(Karvo, InitMakesACompleteRoot) {
    fs::path root = test_root.path() / "new root";
    Outcome r = Start({"init", "--root", root.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("the host root is complete"), std::string::npos) << r.out;
    for (const char* file : {"karvo.cfg", "registry.ini", "drives/c/KARVO/SYSTEM/KARVO.INI"}) {
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    }
    for (const char* folder : {"programs", "drives/c"}) EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
    EXPECT_NE(ReadText(root / "registry.ini").find("[HKEY_CURRENT_USER\\SOFTWARE\\"), std::string::npos);

    // The settings name the build's module folder and the root's folders.
    win::SetHostRoot(root);
    // SetHostRoot comes first so that the reload reads the settings of the new root and not those
    // of the test root.
    win::ReloadHostConfig();
    EXPECT_EQ(win::ModuleFolder(), fs::canonical(karvo_testing::BuildModuleDir()));
    EXPECT_EQ(win::ProgramFolder(), root / "programs");
    EXPECT_EQ(win::HostConfig("drives", "C"), "drives/c");
    // Point the process back at the test root so that no later step sees the root made here.
    win::SetHostRoot(test_root.path());
}

TEST_F(Karvo, InitKeepsWhatExistsAndMakesWhatIsMissing) {
    fs::path root = test_root.path() / "r";
    ASSERT_EQ(Start({"init", "--root", root.string()}).code, 0);
    { std::ofstream(root / "karvo.cfg", std::ios::app) << "[screen]\nwidth=800\n"; }
    std::string edited = ReadText(root / "karvo.cfg");
    fs::remove(root / "registry.ini");
    // Here --root comes before the command name; both orders must name the same root.
    Outcome again = Start({"--root", root.string(), "init"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(ReadText(root / "karvo.cfg"), edited);
    EXPECT_TRUE(fs::exists(root / "registry.ini"));
    EXPECT_NE(again.out.find("kept karvo.cfg"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("made registry.ini"), std::string::npos) << again.out;
}

// The cases in order: an explicit --root= wins; a non-empty KARVO_ROOT is used next; an empty
// KARVO_ROOT counts as unset and falls back to karvo-root in the working folder; a relative --root
// is resolved against the working folder.
TEST_F(Karvo, TheRootComesFromTheOptionTheEnvironmentOrTheWorkingFolder) {
    fs::path cwd = scratch() / "cwd";
    fs::create_directories(cwd);
    fs::path from_env = test_root.path() / "env-root";
    struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        fs::path expected;
    } cases[] = {
        {{"init", "--root=" + (test_root.path() / "opt").string()}, {}, test_root.path() / "opt"},
        {{"init"}, {"KARVO_ROOT=" + from_env.string()}, from_env},
        {{"init"}, {"KARVO_ROOT="}, cwd / "karvo-root"},
        {{"--root", "rel", "init"}, {}, cwd / "rel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.string());
        Outcome r = Start(c.args, cwd, c.env);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::exists(c.expected / "karvo.cfg"));
    }
}

TEST_F(Karvo, ModulesListsTheExportsOfEachModule) {
    fs::path root = test_root.path();  // names the test module folder too
    Outcome all = Start({"modules", "--root", root.string()});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_NE(all.out.find("test module folder " + karvo_testing::BuildTestModuleDir().string() + "\n"),
              std::string::npos)
        << all.out;
    EXPECT_NE(all.out.find("TESTMOD.so  (test module)\n    TESTMOD_ADD\n    TESTMOD_FAIL\n    TESTMOD_NAME\n    C++ testmod: 1 function\n"),
              std::string::npos)
        << all.out;

    // The module is asked for as testmod.dll yet found as TESTMOD.so; with --all the listing names
    // the C++ function testmod::Greeting, which the plain listing above only counts.
    Outcome one = Start({"modules", "--root", root.string(), "--all", "testmod.dll"});
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_NE(one.out.find("testmod::Greeting("), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("\n1 module\n"), std::string::npos) << one.out;

    Outcome missing = Start({"modules", "--root", root.string(), "NOSUCHMOD"});
    // A module that cannot be found is a failure with exit code 1, not a usage error with code 2.
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("NOSUCHMOD"), std::string::npos);
}

TEST_F(Karvo, HelpExplainsEveryCommandAndUsageErrorsExitTwo) {
    Outcome help = Call({"--help"});
    EXPECT_EQ(help.code, 0);
    // This includes test-ask, which this file registers further down, since Commands() holds every
    // registered command.
    for (const karvo::Command& c : karvo::Commands()) EXPECT_NE(help.out.find(c.usage), std::string::npos) << c.name;
    EXPECT_NE(help.out.find("headless"), std::string::npos);

    Outcome one = Call({"help", "init"});
    EXPECT_EQ(one.code, 0);
    EXPECT_NE(one.out.find("usage: karvo [--root DIR] init [--root DIR]"), std::string::npos) << one.out;
    EXPECT_EQ(Call({"modules", "--help"}).code, 0);

    // Each case is a usage error: the exit code is 2 and the message goes to the error stream. An
    // empty argument list only prints the usage.
    struct {
        std::vector<std::string> args;
        const char* says;
    } errors[] = {
        {{}, "usage: karvo"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"help", "frobnicate"}, "unknown command 'frobnicate'"},
        {{"init", "--root"}, "--root needs a folder"},
        {{"init", "extra", "--root", (test_root.path() / "x").string()}, "usage: karvo init"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.says);
        Outcome r = Call(e.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(e.says), std::string::npos) << r.err;
    }
}

TEST_F(Karvo, AtomAndMutexCommandsSeeThisUsersTable) {
    Outcome added = Call({"atom", "add", "HANKAKU_ACTION"});
    EXPECT_EQ(added.code, 0);
    ATOM a = GlobalFindAtom("HANKAKU_ACTION");
    ASSERT_NE(a, 0);
    // An ATOM is 16 bits, so at most four hex digits, a newline and the terminator fit in 8 bytes;
    // an atom 0xC001, for example, prints as "C001\n".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X\n", a);
    // Looking the atom up in lower case still finds it, so the lookup ignores case.
    EXPECT_EQ(Call({"atom", "find", "hankaku_action"}).out, hex);
    EXPECT_EQ(Call({"atom", "delete", "HANKAKU_ACTION"}).code, 0);
    // After delete, find exits 1 because nothing is found, while an unknown atom subcommand is a
    // usage error and exits 2.
    EXPECT_EQ(Call({"atom", "find", "HANKAKU_ACTION"}).code, 1);
    EXPECT_EQ(Call({"atom", "frob", "X"}).code, 2);

    // The mutex command exits 1 while no mutex of that name exists and 0 once this process holds
    // one open.
    EXPECT_EQ(Call({"mutex", "MUTEXXKARVO32"}).code, 1);
    HANDLE h = CreateMutex(nullptr, FALSE, "MUTEXXKARVO32");
    EXPECT_EQ(Call({"mutex", "MUTEXXKARVO32"}).code, 0);
    CloseHandle(h);
}

// Demo steps of this test: they record the order they ran in.
std::vector<std::string>& Ran() {
    // A single list shared by all steps and all tests; the demo test clears it before it runs.
    static std::vector<std::string> ran;
    return ran;
}
int FirstStep(karvo::Context& ctx) {
    Ran().push_back("first");
    ctx.out << "first wrote nothing\n";
    return 0;
}
int FailingStep(karvo::Context&) {
    Ran().push_back("failing");
    // The demo shows this value as "step failed (3)", yet still exits with 1.
    return 3;
}
int LastStep(karvo::Context& ctx) {
    // The result shows whether the root already existed by the time this step ran, which the
    // host-root step before it is expected to make.
    Ran().push_back(fs::exists(ctx.root / "karvo.cfg") ? "last, root ready" : "last, no root");
    return 0;
}

}  // namespace

// The steps are registered out of order (5, 20, 15); the test expects them to run by their
// numbers, so first, failing and last.
KARVO_DEMO_STEP(5, "test first", FirstStep)
KARVO_DEMO_STEP(20, "test last", LastStep)
KARVO_DEMO_STEP(15, "test failing", FailingStep)

namespace {

// The failing step does not stop the run: the steps after it still run, and the summary names the
// failure.
TEST_F(Karvo, DemoRunsEveryStepInOrderAndReportsAFailure) {
    Ran().clear();
    fs::path root = test_root.path() / "demo";
    Outcome r = Call({"demo", "--root", root.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"first", "failing", "last, root ready"}));
    size_t first = r.out.find("== test first\nfirst wrote nothing\n");
    // The built-in host-root step is expected between this test's first step and its failing one.
    size_t host = r.out.find("== host root\n");
    size_t failing = r.out.find("== test failing\n   step failed (3)\n");
    size_t deliverables = r.out.find("== deliverables\n");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_LT(first, host);
    EXPECT_LT(host, failing);
    EXPECT_LT(failing, deliverables);
    EXPECT_NE(r.out.find("step(s) failed: test failing;"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("karvo.cfg"), std::string::npos);  // the host-root step lists the root
}

// The built program has none of this file's demo steps, and its default root karvo-demo-root in
// the working folder does not name the test module folder, so TESTMOD.so must not be listed.
TEST_F(Karvo, TheBuiltDemoRunsWithoutAFailedStep) {
    fs::path cwd = scratch() / "demo-cwd";
    fs::create_directories(cwd);
    Outcome r = Start({"demo"}, cwd);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(cwd / "karvo-demo-root" / "karvo.cfg"));
    EXPECT_EQ(r.out.find("TESTMOD.so"), std::string::npos);  // test doubles are not the system's
    EXPECT_NE(r.out.find("deliverables present"), std::string::npos);
}

}  // namespace

namespace {
// A command of this test only: asks one yes/no question and exits with the answer.
int AskOnce(karvo::Context&, const std::vector<std::string>&) {
    // MessageBox returns the id of the button chosen, and that id becomes the command's exit code.
    return MessageBox(nullptr, "続けますか", "確認", MB_YESNO);
}
}  // namespace
// The command name, its usage line, its one-line help and its function; once registered it is
// listed and run like any other command.
KARVO_COMMAND("test-ask", "test-ask", "asks one yes/no question (test only)", AskOnce)

TEST_F(Karvo, AScriptFileAnswersTheRunsMessageBoxes) {
    // Without a script the box takes its default button and the run goes on.
    EXPECT_EQ(Call({"test-ask"}).code, IDYES);

    fs::path script = scratch() / "answers.txt";
    // A line beginning with # is ignored; the msgbox line answers NO to a box whose caption
    // matches.
    std::ofstream(script) << "# the user declines\nmsgbox | answer=NO | caption=\xE7\xA2\xBA\xE8\xAA\x8D\n";
    EXPECT_EQ(Call({"--script", script.string(), "test-ask"}).code, IDNO);
    // The scripted answers are reset so that none carry over into the next Call.
    owl::ScriptedUser().Reset();

    // A script that does not exist is a usage error with exit code 2, and the message names the
    // file.
    Outcome missing = Call({"--script", (scratch() / "none.txt").string(), "test-ask"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
    owl::ScriptedUser().Reset();
    // --script with no file after it is also a usage error.
    EXPECT_EQ(Call({"--script"}).code, 2);
}
