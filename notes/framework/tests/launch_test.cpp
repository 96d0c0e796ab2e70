// Tests of the sibling-program launchers with the stand-in sibling programs:
// the argument vector and working folder of each launcher, the host window
// hidden while the program runs and back as it was, messages and timers
// dispatched during the wait, start errors, an ended program, a quit request
// met in the wait, WEBFILER's WORK.INI (and its refusal), the auto-save item
// and the plot queue.
#include "notefw/launch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "binder/fixture.h"
#include "binder/model.h"
#include "bindervault.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/except.h"
#include "owl/scripted_user.h"
#include "owl/window.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;

// This private message id is posted by the probe to itself, to check that posted messages are
// dispatched during a launcher's wait.
constexpr UINT kProbeMessage = WM_USER + 7;

// A window that notes, for each timer tick and each posted probe message,
// whether the host window was visible at that moment.
class TProbe : public owl::TWindow {
public:
    explicit TProbe(HWND host) : owl::TWindow(nullptr, "probe"), host_(host) {}
    // Entries are "timer" or "message" plus the host's visibility at that moment, in dispatch
    // order.
    std::vector<std::string> seen;
    // There is one entry per tick, holding the host's enabled state.
    std::vector<bool> hostEnabled;
    std::function<bool()> quitWhen;  // posts a quit (code 5) at the first tick it answers true
    void EvTimer(UINT id) {
        hostEnabled.push_back(::IsWindowEnabled(host_) != 0);
        seen.push_back(std::string("timer ") + (::IsWindowVisible(host_) ? "visible" : "hidden"));
        if (quitWhen && quitWhen()) {
            // quitWhen is cleared before posting, so only one quit is posted however many ticks
            // follow.
            quitWhen = nullptr;
            ::PostQuitMessage(5);
        }
        // seen holds exactly one entry only at the first tick, so the probe message is posted once
        // and at most one "message" entry appears.
        if (seen.size() == 1) PostMessage(kProbeMessage, 0, 0);
    }
    LRESULT EvProbe(WPARAM, LPARAM) {
        seen.push_back(std::string("message ") + (::IsWindowVisible(host_) ? "visible" : "hidden"));
        return 0;
    }
    DECLARE_RESPONSE_TABLE(TProbe);

private:
    HWND host_;
};

// WM_TIMER goes to EvTimer and kProbeMessage goes to EvProbe.
DEFINE_RESPONSE_TABLE1(TProbe, owl::TWindow)
  EV_WM_TIMER
  EV_MESSAGE(kProbeMessage, EvProbe)
END_RESPONSE_TABLE

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        std::string error;
        ASSERT_TRUE(siblings::Install(&error)) << error;
        siblings::ClearRuns();
        host_ = std::make_unique<owl::TWindow>(nullptr, "KARVO");
        host_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        ASSERT_TRUE(host_->Create());
        host_->Show(SW_SHOWMAXIMIZED);
        hostenv::SetMainWindow(host_->GetHandle());
        note_ = std::make_unique<owl::TWindow>(host_.get(), "note");
        ASSERT_TRUE(note_->Create());
        owl::PumpMessages();
    }
    void TearDown() override {
        win::ClearFaultPlan();
        hostenv::ClearScriptResults();
        MSG m;
        // Any WM_QUIT left in the queue, such as the one reposted in the quit test, is drained so
        // the pump below and later tests don't meet it.
        while (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        owl::PumpMessages();
        hostenv::SetMainWindow(nullptr);
        // note_ is a child of host_, so it is reset first.
        note_.reset();
        host_.reset();
    }
    std::string Host1() { return hostenv::FolderPath(XS_PATH_PROGRAM); }
    // Releases a held program after a while, from another thread.
    std::thread ReleaseLater(const std::string& name, int ms = 300) {
        return std::thread([name, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            siblings::Release(name);
        });
    }

    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TWindow> host_;
    std::unique_ptr<owl::TWindow> note_;
};

TEST_F(LaunchTest, EachLauncherGivesItsProgramTheArgumentsAsElementsInHostFolderOne) {
    // Scripting the proxy to answer 1 lets both OLVIK cases start. The proxy is asked once per
    // OLVIK run, hence two calls.
    hostenv::ScriptResult("ADDON:REGSPROX", 1);
    // Each case lists the arguments expected after argv[0]. In the signed 16-bit case, 0x1FFFF
    // keeps its low bits 0xFFFF and reads -1, and 0x18000 keeps 0x8000 and reads -32768. Empty and
    // null file names for KESLO both give no argument.
    struct Case {
        const char* program;
        std::function<bool(owl::TWindow*)> run;
        std::vector<std::string> args;
    } cases[] = {
        {"ZEMTO.EXE", [](owl::TWindow* w) { return RunZemto(w, nullptr); }, {"/s"}},
        {"ZEMTO.EXE", [](owl::TWindow* w) { return RunZemto(w, "C:\\A.DRW"); }, {"C:\\A.DRW", "/s"}},
        // A blank or a quote in a file name stays inside its one argument.
        {"ZEMTO.EXE", [](owl::TWindow* w) { return RunZemto(w, "C:\\図面 1\\\"x\" /y.DRW"); },
         {"C:\\図面 1\\\"x\" /y.DRW", "/s"}},
        {"KESLO.EXE", [](owl::TWindow* w) { return RunKeslo(w, ""); }, {}},
        {"KESLO.EXE", [](owl::TWindow* w) { return RunKeslo(w, nullptr); }, {}},
        {"KESLO.EXE", [](owl::TWindow* w) { return RunKeslo(w, "平板 01"); }, {"平板 01"}},
        {"OLVIK.EXE", [](owl::TWindow* w) { return RunOlvik(w, 256, 3, 1, 1); }, {"256", "3", "1", "1"}},
        // Row, column and flag pass as signed 16-bit values.
        {"OLVIK.EXE", [](owl::TWindow* w) { return RunOlvik(w, 4096, 0x1FFFF, 0x18000, 2); },
         {"4096", "-1", "-32768", "2"}},
        {"DORNEK.EXE", [](owl::TWindow* w) { return RunDornek(w, {"K", "3", "12"}); }, {"K", "3", "12"}},
        {"VUMPA.EXE", [](owl::TWindow* w) { return RunVumpa(w, {"5", "2"}); }, {"5", "2"}},
        {"TREZAN.EXE", [](owl::TWindow* w) { return RunTrezan(w, {}); }, {}},
    };
    // Folders are compared in canonical form, so different spellings of the program folder match.
    const fs::path cwd = fs::canonical(win::ProgramFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + std::string(" ") + std::to_string(c.args.size()));
        siblings::ClearRuns();
        EXPECT_TRUE(c.run(note_.get()));
        const auto runs = siblings::Runs(c.program);
        ASSERT_EQ(runs.size(), 1u);
        // argv[0] is the program's full path under host folder one, followed by the case's
        // arguments.
        std::vector<std::string> expected{Host1() + "\\" + c.program};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(runs[0].argv, expected);
        EXPECT_EQ(fs::canonical(runs[0].cwd), cwd);
    }
    const auto proxy = hostenv::CallsNamed("ADDON:REGSPROX");
    ASSERT_EQ(proxy.size(), 2u);
    // The proxy is asked with flag 0, column and row as 16-bit values.
    EXPECT_EQ(proxy[0].args, (std::vector<std::string>{"filinghandoff", "0", "1", "3", "256", [&] {
                                  char b[32];
                                  std::snprintf(b, sizeof b, "%p", static_cast<void*>(note_.get()));
                                  return std::string(b);
                              }()}));
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

TEST_F(LaunchTest, OlvikIsNotStartedWhenTheProxyDeclinesAndAMissingProxyRaises) {
    // Without a scripted result the proxy answers 0: RunOlvik still returns true, but OLVIK is
    // never started.
    EXPECT_TRUE(RunOlvik(note_.get(), 256, 3, 1, 1));  // unscripted proxy answers 0
    EXPECT_EQ(hostenv::CallsNamed("ADDON:REGSPROX").size(), 1u);
    EXPECT_TRUE(siblings::Runs("OLVIK.EXE").empty());
    fs::create_directories(root_.path() / "none");
    // Empty modules and testmodules folders leave the proxy module unfindable, and RunOlvik is
    // expected to throw TXInvalidModule.
    root_.SetConfig("folders", "modules", (root_.path() / "none").string());
    root_.SetConfig("folders", "testmodules", (root_.path() / "none").string());
    EXPECT_THROW(RunOlvik(note_.get(), 256, 3, 1, 1), owl::TXInvalidModule);
    EXPECT_TRUE(siblings::Runs("OLVIK.EXE").empty());
}

TEST_F(LaunchTest, TheHostIsHiddenWhileTheProgramRunsAndComesBackAsItWas) {
    for (const int state : {SW_SHOWMAXIMIZED, SW_SHOWNORMAL}) {
        SCOPED_TRACE(state);
        host_->Show(state);
        TProbe probe(host_->GetHandle());
        ASSERT_TRUE(probe.Create());
        // Ticks every 20 ms record the host's visibility while RunKeslo waits. The hold keeps
        // KESLO running until the release thread frees it after 300 ms.
        probe.SetTimer(1, 20);
        siblings::Hold("KESLO.EXE");
        std::thread release = ReleaseLater("KESLO.EXE");
        EXPECT_TRUE(RunKeslo(note_.get(), "A"));
        // The thread is joined before the next state, so one case's release can't hit the next
        // case's hold.
        release.join();
        probe.KillTimer(1);
        // Timers ran and posted messages were dispatched while the host was hidden.
        ASSERT_GE(probe.seen.size(), 2u);
        EXPECT_EQ(probe.seen[0], "timer hidden");
        EXPECT_NE(std::find(probe.seen.begin(), probe.seen.end(), "message hidden"), probe.seen.end());
        EXPECT_TRUE(::IsWindowVisible(host_->GetHandle()));
        // The host comes back maximized or normal, as it was before the launch, and never
        // minimized.
        EXPECT_EQ(::IsZoomed(host_->GetHandle()) != 0, state == SW_SHOWMAXIMIZED);
        EXPECT_FALSE(::IsIconic(host_->GetHandle()));
    }
}

TEST_F(LaunchTest, DisableOnlyKeepsTheHostShownButDisabledMeanwhile) {
    DWORD pid = 0;
    siblings::Hold("VUMPA.EXE");
    // The hold comes before ExecProgram, so the program can't end before WaitProcess starts
    // waiting.
    ASSERT_TRUE(ExecProgram({Host1() + "\\VUMPA.EXE"}, SW_SHOWMAXIMIZED, &pid, Host1().c_str()));
    TProbe probe(host_->GetHandle());
    ASSERT_TRUE(probe.Create());
    probe.SetTimer(1, 20);
    std::thread release = ReleaseLater("VUMPA.EXE");
    // With true, the host stays visible but disabled during the wait, as the first tick records;
    // afterwards it is enabled again and still maximized.
    WaitProcess(pid, true);
    release.join();
    probe.KillTimer(1);
    ASSERT_FALSE(probe.seen.empty());
    EXPECT_EQ(probe.seen[0], "timer visible");
    EXPECT_FALSE(probe.hostEnabled[0]);
    EXPECT_TRUE(::IsWindowEnabled(host_->GetHandle()));
    EXPECT_TRUE(::IsZoomed(host_->GetHandle()));
}

TEST_F(LaunchTest, AProgramThatCannotStartShowsTheStartErrorAndLeavesTheHostAlone) {
    fs::remove(win::FindProgram(win::ProgramFolder(), "ZEMTO.EXE"));
    // The box text is the whole command line, with program and arguments joined by blanks.
    const std::string line = Host1() + "\\ZEMTO.EXE C:\\A.DRW /s";
    EXPECT_FALSE(RunZemto(note_.get(), "C:\\A.DRW"));
    // ExecProgram's box has no owner and is task-modal; StartProcess's belongs
    // to the window, and there is none without one.
    DWORD pid = 0;
    EXPECT_FALSE(ExecProgram({Host1() + "\\ZEMTO.EXE"}, SW_SHOWMAXIMIZED, &pid, Host1().c_str()));
    EXPECT_FALSE(StartProcess(nullptr, {Host1() + "\\ZEMTO.EXE"}, SW_SHOWMAXIMIZED, &pid, Host1().c_str()));
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    // The two boxes come from RunZemto, owned by the note, and from ExecProgram; StartProcess with
    // no window adds none.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, line);
    EXPECT_EQ(boxes[0].caption, "起動エラー");
    EXPECT_EQ(boxes[0].owner, note_->GetHandle());
    EXPECT_EQ(boxes[0].flags & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_TASKMODAL | MB_ICONERROR));
    EXPECT_TRUE(::IsWindowVisible(host_->GetHandle()));
    EXPECT_TRUE(::IsZoomed(host_->GetHandle()));
    // No ADDON:load call is made on these failed starts.
    EXPECT_TRUE(hostenv::CallsNamed("ADDON:load").empty());
}

TEST_F(LaunchTest, ACommandLineLongerThanTheHostsBufferIsRefusedWholeNeverCut) {
    const std::string prefix = Host1() + "\\KESLO.EXE ";
    // fits fills the buffer exactly: the prefix plus fits plus the terminating zero make
    // LAUNCH_COMMANDLINE_SIZE. For example, a size of 260 with a 40-character prefix leaves 219
    // characters, and one more makes the line too long.
    const std::string fits(LAUNCH_COMMANDLINE_SIZE - 1 - prefix.size(), 'a');
    const std::string tooLong = fits + "b";
    EXPECT_TRUE(RunKeslo(note_.get(), fits.c_str()));
    EXPECT_FALSE(RunKeslo(note_.get(), tooLong.c_str()));
    const auto runs = siblings::Runs("KESLO.EXE");
    ASSERT_EQ(runs.size(), 1u);
    // argv[1] is compared whole, so the accepted argument was not trimmed.
    EXPECT_EQ(runs[0].argv.at(1), fits);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The refused line is shown in full in the box, and KESLO is not started for it.
    EXPECT_EQ(boxes[0].text, prefix + tooLong);
    EXPECT_EQ(boxes[0].caption, "起動エラー");
    EXPECT_TRUE(::IsZoomed(host_->GetHandle()));
}

TEST_F(LaunchTest, AProgramAlreadyEndedOrCollectedIsNotWaitedFor) {
    DWORD pid = 0;
    // vexa.exe is not held, so it ends by itself.
    ASSERT_TRUE(ExecProgram({Host1() + "\\vexa.exe"}, SW_SHOWMAXIMIZED, &pid, Host1().c_str()));
    siginfo_t info{};
    // WNOWAIT reports the exit but leaves the child uncollected, so WaitProcess meets an ended but
    // uncollected child.
    ASSERT_EQ(waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);  // ended, not yet collected
    WaitProcess(pid, false);
    EXPECT_TRUE(::IsZoomed(host_->GetHandle()));
    ASSERT_TRUE(ExecProgram({Host1() + "\\vexa.exe"}, SW_SHOWMAXIMIZED, &pid, Host1().c_str()));
    int status = 0;
    // This time the child is reaped before WaitProcess, which must still return for a pid that is
    // gone. The host stays maximized in both cases and no error box appears.
    ASSERT_EQ(waitpid(static_cast<pid_t>(pid), &status, 0), static_cast<pid_t>(pid));  // collected
    WaitProcess(pid, false);
    EXPECT_TRUE(::IsZoomed(host_->GetHandle()));
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

TEST_F(LaunchTest, AQuitRequestMetInTheWaitEndsItAndIsPostedAgainOnceTheHostIsBack) {
    TProbe probe(host_->GetHandle());
    ASSERT_TRUE(probe.Create());
    // The quit is posted at the first tick after TREZAN's run is recorded, while it is held and
    // the launcher is waiting.
    probe.quitWhen = [] { return !siblings::Runs("TREZAN.EXE").empty(); };
    probe.SetTimer(1, 20);
    siblings::Hold("TREZAN.EXE");
    // RunTrezan still returns true when its wait is ended by a quit.
    EXPECT_TRUE(RunTrezan(note_.get(), {"Q"}));
    probe.KillTimer(1);
    EXPECT_TRUE(::IsZoomed(host_->GetHandle()));
    // The program is still held: the wait ended on the quit, not on its end.
    EXPECT_EQ(siblings::Runs("TREZAN.EXE").size(), 1u);
    MSG m{};
    // Afterwards the quit is found in the queue with its code 5, posted again once the host was
    // restored.
    ASSERT_TRUE(::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);
    siblings::Release("TREZAN.EXE");
    int status = 0;
    // waitpid(-1) reaps the released program, showing that it was still a running child when the
    // quit came.
    EXPECT_GT(waitpid(-1, &status, 0), 0);  // it was still running
}

TEST_F(LaunchTest, WebFilerGetsItsStartupKeysTheFolderAndTheIniPath) {
    const std::string ini = Host1() + "\\WEBFILER\\WORK.INI";
    struct Case {
        const char* folder;
        const char* file;
        const char* made;  // a folder that must exist afterwards
    } cases[] = {
        {"C:\\ONLINE\\申請\\A\\", "C:\\ONLINE\\申請\\A\\ONLINE_T.TMP", "C:\\ONLINE\\申請\\A"},
        {"C:\\ONLINE\\B", nullptr, "C:\\ONLINE\\B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        siblings::ClearRuns();
        // The first folder ends in a backslash and is stored as given; the folder made on disk is
        // the same path without it. A null file stores an empty WorkFile.
        EXPECT_TRUE(RunWebFiler(note_.get(), c.folder, c.file));
        char value[260];
        ::GetPrivateProfileString("Startup", "WorkFolder", "?", value, sizeof value, ini.c_str());
        EXPECT_STREQ(value, c.folder);
        ::GetPrivateProfileString("Startup", "WorkFile", "?", value, sizeof value, ini.c_str());
        EXPECT_STREQ(value, c.file ? c.file : "");
        EXPECT_TRUE(fs::is_directory(win::MapPath(c.made)));
        const auto runs = siblings::Runs("WEBFILER.EXE");
        ASSERT_EQ(runs.size(), 1u);
        // WEBFILER runs from its own subfolder, with the WORK.INI path as its one argument.
        EXPECT_EQ(runs[0].argv, (std::vector<std::string>{Host1() + "\\WEBFILER\\WEBFILER.EXE", ini}));
    }
}

// The program reads its work from WORK.INI: a key the file refuses (the
// folder or the file) is said and the program is not started on the
// previous work.
TEST_F(LaunchTest, WebFilerIsNotStartedOnWorkItsIniRefuses) {
    const std::string ini = Host1() + "\\WEBFILER\\WORK.INI";
    for (const int refused : {0, 1}) {
        SCOPED_TRACE(refused);
        owl::ScriptedUser().Reset();
        siblings::ClearRuns();
        // Old values are written first, so the test can check that they survive a refused write.
        ASSERT_TRUE(::WritePrivateProfileString("Startup", "WorkFolder", "C:\\ONLINE\\OLD", ini.c_str()));
        ASSERT_TRUE(
            ::WritePrivateProfileString("Startup", "WorkFile", "C:\\ONLINE\\OLD\\ONLINE_T.TMP", ini.c_str()));
        win::FaultPlan plan;
        // fail_write_after 0 fails the first write, the WorkFolder key. A value of 1 lets that
        // write through and fails the second, WorkFile.
        plan.fail_write_after = refused;
        win::SetFaultPlan(plan);
        EXPECT_FALSE(RunWebFiler(note_.get(), "C:\\ONLINE\\NEW", "C:\\ONLINE\\NEW\\ONLINE_T.TMP"));
        // The plan is cleared before reading back, so the reads below are not affected by it.
        win::ClearFaultPlan();
        EXPECT_TRUE(siblings::Runs("WEBFILER.EXE").empty());
        char value[260];
        ::GetPrivateProfileString("Startup", "WorkFile", "?", value, sizeof value, ini.c_str());
        // WorkFile keeps its old value in both cases.
        EXPECT_STREQ(value, "C:\\ONLINE\\OLD\\ONLINE_T.TMP");
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The message names the file and the refused section and key.
        EXPECT_EQ(boxes[0].text, "設定を保存できませんでした。\n\n" + ini + "\n[Startup] " +
                                     (refused == 0 ? "WorkFolder" : "WorkFile"));
    }
}

// The notes' auto-save item: the mark moves only with a stored setting.
TEST_F(LaunchTest, TheAutoSaveMarkFollowsOnlyAStoredSetting) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1004, "auto");
    // The stored value is 0, so the toggle stores 1 and checks the item.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 0));
    EXPECT_TRUE(ToggleAutoSave(menu, note_.get()));
    EXPECT_TRUE(GetMenuState(menu, 1004, MF_BYCOMMAND) & MF_CHECKED);
    // With the profile write scripted to return 0, the next toggle fails; the check mark stays and
    // the stored value is still 1.
    hostenv::ScriptResult("XWRITEPRIVATEPROFILEINT", 0);
    EXPECT_FALSE(ToggleAutoSave(menu, note_.get()));
    hostenv::ClearScriptResults();
    EXPECT_TRUE(GetMenuState(menu, 1004, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 9), 1u);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text,
              "設定を保存できませんでした。\n\n[Karvo] AutoSaveBinder");
    DestroyMenu(menu);
}

TEST_F(LaunchTest, ThePlotQueueIsPendingOnlyForAFileAndThePlotterStartsWithoutAWait) {
    const std::string queue = hostenv::FolderPath(XS_PATH_PLOTTEMP) + "\\plottmp";
    EXPECT_FALSE(PlotQueuePending());
    // A folder named like a queue entry doesn't count; only a file does.
    fs::create_directories(win::MapPath(queue + "\\plottemp.dir"));
    EXPECT_FALSE(PlotQueuePending());
    root_.WriteFile("x", "");
    // An empty file is enough to make the queue pending.
    fs::copy_file(root_.path() / "x", win::MapPath(queue) / "plottemp.001");
    EXPECT_TRUE(PlotQueuePending());

    siblings::Hold("vexa.exe");
    // vexa is held, so a true result here shows that StartPlotControl doesn't wait for the program
    // to end.
    EXPECT_TRUE(StartPlotControl());  // returns while the program still runs
    // The loop polls up to 1000 times at 5 ms intervals, about five seconds, for the run to be
    // recorded.
    for (int i = 0; i < 1000 && siblings::Runs("vexa.exe").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto runs = siblings::Runs("vexa.exe");
    ASSERT_EQ(runs.size(), 1u);
    // The plotter gets no arguments and runs in the program folder.
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{Host1() + "\\vexa.exe"}));
    EXPECT_EQ(fs::canonical(runs[0].cwd), fs::canonical(win::ProgramFolder()));
    siblings::Release("vexa.exe");
    int status = 0;
    // The released plotter is reaped so no child outlives the test.
    EXPECT_GT(waitpid(-1, &status, 0), 0);
}

// The data-version check of the note entries, on the item of a building
// note: 0 is marked 1 and opens, 1 opens, 2 is refused with the message.
TEST(DataVersionTest, ItemZeroIsMarkedOneAndNewerDataIsRefused) {
    // There is no fixture here, so a temporary root is made and the scripted user is reset by
    // hand; echo is turned back on at the end.
    karvo_testing::TempHostRoot root;
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    const struct {
        DWORD version;
        bool opens;
        DWORD after;
    } cases[] = {{0, true, 1}, {1, true, 1}, {2, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        owl::ScriptedUser().Reset();
        binder::Fixture f;
        // Item 212 holds the case's version, and item 210 holds 0 as a neighbour that must not
        // change.
        f.Version("Ver9.0").DataVersion(212, c.version).DataVersion(210, 0);
        ASSERT_TRUE(f.Write("C:\\BINDERS\\UNIT"));
        ASSERT_NE(binder::OpenHostBinder("C:\\BINDERS\\UNIT"), nullptr);
        // The check runs on the binder opened above, with null passed as the window.
        EXPECT_EQ(CheckBinderDataVersion(nullptr, 212), c.opens);
        binder::CloseOpenBinder();
        // A new TBinderObj on the closed binder reads what the check stored: 0 becomes 1, while 1
        // and 2 stay.
        TBinderObj check("C:\\BINDERS\\UNIT");
        EXPECT_EQ(check.GetDWord(212), c.after);
        EXPECT_EQ(check.GetDWord(210), 0u);  // other items untouched
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), c.opens ? 0u : 1u);
        if (!c.opens) {
            // The refusal text includes the version string given to the fixture.
            EXPECT_EQ(boxes[0].text, "ﾊﾞｰｼﾞｮﾝ[Ver9.0]\nのデータはロードできません。");
            EXPECT_EQ(boxes[0].flags, 0x10u);
        }
    }
    owl::ScriptedUser().SetEcho(true);
}

}  // namespace
