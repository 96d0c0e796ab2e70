// Windows without dialogs: the creation, resize and destruction order of a
// modeless tree, command routing through two response tables and from a frame
// to its client, command enablers, timers on the virtual clock, paints on
// invalidation, focus notifications and posted messages.
#include <gtest/gtest.h>

#include <fstream>

#include "karvo_testing/host_root.h"
#include "owl/control.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "win/runtime.h"

namespace {

using namespace owl;

// Shared event log; the fixture clears it before each test, and the tests compare its exact order
// against expected sequences.
std::vector<std::string> g_log;

// Logs its life cycle under a name.
class TLogWin : public TWindow {
public:
    // Defaults to a visible child; top-level test windows overwrite Attr.Style after construction.
    TLogWin(TWindow* parent, const std::string& name) : TWindow(parent, name.c_str()), name_(name) {
        Attr.Style = WS_CHILD | WS_VISIBLE;
    }
    // Destroy runs before the "delete" entry is logged. In the tree test the parent's delete
    // destroys every handle first, so all "destroy" entries come before the first "delete".
    ~TLogWin() override {
        Destroy();
        g_log.push_back("delete " + name_);
    }
    // The base check runs first and && short-circuits, so allow_close is only read when
    // TWindow::CanClose agrees. In the close test the base call logs the child's "canclose" after
    // this window's own entry.
    bool CanClose() override {
        g_log.push_back("canclose " + name_);
        return TWindow::CanClose() && allow_close;
    }
    // A test sets this to false to make this window veto a close.
    bool allow_close = true;
    // Counts Paint calls so tests can see whether the pump painted.
    int paints = 0;

protected:
    // The begin/end pair shows nesting: children are set up inside the parent's
    // TWindow::SetupWindow call.
    void SetupWindow() override {
        g_log.push_back("setup " + name_ + " begin");
        TWindow::SetupWindow();
        g_log.push_back("setup " + name_ + " end");
    }
    void CleanupWindow() override { g_log.push_back("cleanup " + name_); }
    // Draws exactly one recorded call, which the invalidation test checks as "Rectangle(1,2,3,4)".
    void Paint(TDC& dc, bool, TRect&) override {
        ++paints;
        dc.Rectangle(1, 2, 3, 4);
    }
    void EvSize(UINT, const TSize& s) { g_log.push_back("size " + name_ + " " + std::to_string(s.cx) + "x" + std::to_string(s.cy)); }
    void EvDestroy() { g_log.push_back("destroy " + name_); }
    std::string name_;
    // The table below routes WM_SIZE and WM_DESTROY to EvSize and EvDestroy.
    DECLARE_RESPONSE_TABLE(TLogWin);
};

DEFINE_RESPONSE_TABLE1(TLogWin, TWindow)
EV_WM_SIZE
EV_WM_DESTROY
END_RESPONSE_TABLE

class WindowTest : public ::testing::Test {
protected:
    // Pumping here handles any messages left queued by earlier tests, so they can't land in this
    // test's log.
    void SetUp() override {
        g_log.clear();
        ScriptedUser().Reset();
        ScriptedUser().SetEcho(false);
        PumpMessages();
    }
};

TEST_F(WindowTest, ModelessTreeIsCreatedResizedAndDestroyedInOrder) {
    auto* top = new TLogWin(nullptr, "top");
    top->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    top->Attr.W = 300;
    top->Attr.H = 200;
    auto* a = new TLogWin(top, "a");
    a->Attr.W = 50;
    a->Attr.H = 40;
    new TLogWin(a, "a1");
    ASSERT_TRUE(top->Create());
    // Each child's size entry follows its own setup end; a1 logs 0x0 because it sets no W or H.
    // The top's 292x173 is its client area: 300 - 2*4 frame = 292 and 200 - 4 - 4 - 19 caption =
    // 173.
    EXPECT_EQ(g_log, (std::vector<std::string>{"setup top begin", "setup a begin", "setup a1 begin", "setup a1 end",
                                               "size a1 0x0", "setup a end", "size a 50x40", "setup top end",
                                               "size top 292x173"}));
    EXPECT_TRUE(::IsWindow(a->GetHandle()));
    EXPECT_EQ(::GetParent(a->GetHandle()), top->GetHandle());

    g_log.clear();
    // Only a is resized; its child a1 logs nothing.
    a->MoveWindow(5, 6, 70, 30);
    EXPECT_EQ(g_log, (std::vector<std::string>{"size a 70x30"}));
    RECT r;
    ::GetWindowRect(a->GetHandle(), &r);
    // The top window's client origin lies 4 pixels in from the left, and 4 + 19 down for the frame
    // and caption.
    EXPECT_EQ(r.left, 4 + 5);  // inside the top window's frame (4 pixels)
    EXPECT_EQ(r.top, 4 + 19 + 6);

    g_log.clear();
    HWND child = a->GetHandle();
    delete top;  // destroys the handles, then deletes the children with the parent
    // Cleanup walks down the tree, then the handles are destroyed, and the objects are deleted
    // last, parent before children.
    EXPECT_EQ(g_log, (std::vector<std::string>{"cleanup top", "cleanup a", "cleanup a1", "destroy top", "destroy a",
                                               "destroy a1", "delete top", "delete a", "delete a1"}));
    EXPECT_FALSE(::IsWindow(child));
}

// A child whose cleanup deletes a sibling it made elsewhere in the tree.
class TSiblingOwner : public TLogWin {
public:
    using TLogWin::TLogWin;
    // Owned by this window: deleted and reset to null in CleanupWindow.
    TWindow* sibling = nullptr;

protected:
    // Runs while the common parent is being destroyed. Resetting the pointer keeps a later cleanup
    // from deleting the sibling a second time.
    void CleanupWindow() override {
        TLogWin::CleanupWindow();
        delete sibling;
        sibling = nullptr;
    }
};

TEST_F(WindowTest, CleanupThatDeletesASiblingDuringTheParentsDestructionIsSafe) {
    auto* top = new TLogWin(nullptr, "top");
    auto* owner = new TSiblingOwner(top, "owner");
    owner->sibling = new TLogWin(top, "bar");
    ASSERT_TRUE(top->Create());
    g_log.clear();
    delete top;
    // Bar is cleaned up, destroyed and deleted inside owner's cleanup and never appears again, so
    // the parent's teardown skips the sibling that is already gone.
    EXPECT_EQ(g_log, (std::vector<std::string>{"cleanup top", "cleanup owner", "cleanup bar", "destroy bar", "delete bar",
                                               "destroy top", "destroy owner", "delete top", "delete owner"}));
}

TEST_F(WindowTest, CloseAsksCanCloseOfTheWholeTree) {
    TLogWin top(nullptr, "top");
    auto* child = new TLogWin(&top, "c");
    ASSERT_TRUE(top.Create());
    child->allow_close = false;
    g_log.clear();
    ::SendMessage(top.GetHandle(), WM_CLOSE, 0, 0);
    // The child's veto keeps the top window alive after a sent WM_CLOSE.
    EXPECT_TRUE(top.IsWindow());
    EXPECT_EQ(g_log, (std::vector<std::string>{"canclose top", "canclose c"}));
    child->allow_close = true;
    ::PostMessage(top.GetHandle(), WM_CLOSE, 0, 0);
    // A posted close only acts once the pump delivers it.
    PumpMessages();
    EXPECT_FALSE(top.IsWindow());
}

TEST_F(WindowTest, InvalidationPaintsOnThePumpAndDrawingIsRecorded) {
    TLogWin w(nullptr, "w");
    w.Attr.Style |= WS_VISIBLE;
    ASSERT_TRUE(w.Create());
    PumpMessages();
    // The first paint comes from the pump after creation, not from Create itself.
    const int first = w.paints;
    EXPECT_GE(first, 1);
    // Clearing here leaves only the calls from the next paint.
    w.ClearDrawnCalls();
    PumpMessages();
    EXPECT_EQ(w.paints, first);  // nothing invalid, no paint
    w.Invalidate(false);
    PumpMessages();
    EXPECT_EQ(w.paints, first + 1);
    ASSERT_EQ(w.DrawnCalls().size(), 1u);
    EXPECT_EQ(w.DrawnCalls()[0].ToString(), "Rectangle(1,2,3,4)");
}

// Two tables: the derived one handles 200, its base handles 100 and 200.
class TBaseWin : public TWindow {
public:
    using TWindow::TWindow;
    std::vector<std::string> got;
    void CmBase() { got.push_back("base 100"); }
    void CmShared() { got.push_back("base 200"); }
    // Grays command 100 wherever the menu state is updated.
    void CeBase(TCommandEnabler& ce) { ce.Enable(false); }
    DECLARE_RESPONSE_TABLE(TBaseWin);
};
DEFINE_RESPONSE_TABLE1(TBaseWin, TWindow)
EV_COMMAND(100, CmBase)
EV_COMMAND(200, CmShared)
EV_COMMAND_ENABLE(100, CeBase)
END_RESPONSE_TABLE

class TDerivedWin : public TBaseWin {
public:
    using TBaseWin::TBaseWin;
    // Hides the base's handler for 200, because the derived table is searched before its base
    // table.
    void CmShared() { got.push_back("derived 200"); }
    // EV_COMMAND_AND_ID passes the command id in, so one handler can serve several ids.
    void CmWithId(WPARAM id) { got.push_back("derived id " + std::to_string(id)); }
    // The return value becomes the result of SendMessage for message 0x590.
    LRESULT EvPrivate(WPARAM wp, LPARAM lp) {
        got.push_back("private " + std::to_string(wp) + "," + std::to_string(lp));
        return 42;
    }
    void CeCheck(TCommandEnabler& ce) { ce.SetCheck(TCommandEnabler::Checked); }
    DECLARE_RESPONSE_TABLE(TDerivedWin);
};
// Ids missing here, such as 100, fall through to TBaseWin's table.
DEFINE_RESPONSE_TABLE1(TDerivedWin, TBaseWin)
EV_COMMAND(200, CmShared)
EV_COMMAND_AND_ID(300, CmWithId)
EV_MESSAGE(0x590, EvPrivate)
EV_COMMAND_ENABLE(300, CeCheck)
END_RESPONSE_TABLE

const TResources kMenus("WinTest", [](TResources& r) {
    // Two popups: 100 and 300 sit in the first, and 200 is grayed in the second. The popup test
    // relies on that split.
    r.Menu({"LANDNOTE",
            {{"ファイル(&F)", 0, 0, {{"開く", 100}, {"", 0, MF_SEPARATOR}, {"印刷", 300}, {"閉じる", 9000}}},
             {"表示", 0, 0, {{"ペン", 9002}, {"拡大", 200, MF_GRAYED}}}}});
});

TEST_F(WindowTest, CommandsRouteThroughTwoResponseTablesAndFromFrameToClient) {
    TModule module("WinTest", false);
    auto* client = new TDerivedWin(nullptr);
    TFrameWindow frame(nullptr, "frame", client, false, &module);
    ASSERT_TRUE(frame.Create());
    ASSERT_TRUE(frame.AssignMenu("landnote"));
    // Menu commands reach the frame, which passes them to its client.
    for (WORD id : {100, 200, 300, 400}) ::SendMessage(frame.GetHandle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    // Id 400 has no handler in either table, so it adds nothing.
    EXPECT_EQ(client->got, (std::vector<std::string>{"base 100", "derived 200", "derived id 300"}));
    EXPECT_EQ(::SendMessage(client->GetHandle(), 0x590, 7, 8), 42);

    // Enablers from both tables set the menu's state.
    frame.UpdateMenuState();
    HMENU m = frame.GetMenu();
    EXPECT_EQ(::GetMenuState(m, 100, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(::GetMenuState(m, 300, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // 9000 has no enabler, so its state stays 0.
    EXPECT_EQ(::GetMenuState(m, 9000, MF_BYCOMMAND), 0u);
    // Menu edits by command id, in submenus too.
    EXPECT_TRUE(::RemoveMenu(m, 9000, MF_BYCOMMAND));
    // Once removed, the id is unknown and its state reads as -1.
    EXPECT_EQ(::GetMenuState(m, 9000, MF_BYCOMMAND), static_cast<UINT>(-1));
    // CheckMenuItem returns the previous check state, so the second call reports the check set by
    // the first.
    EXPECT_EQ(::CheckMenuItem(m, 9002, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(::CheckMenuItem(m, 9002, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(::CheckMenuItem(m, 12345, MF_CHECKED), static_cast<DWORD>(-1));
    char text[32];
    // As with "行" measuring 2 below, each of the four kana counts two, giving 4*2 + 4 = 12.
    EXPECT_EQ(::GetMenuString(m, 0, text, sizeof text, MF_BYPOSITION), 12);
    EXPECT_STREQ(text, "ファイル(&F)");
}

TEST_F(WindowTest, PopupMenuChoiceComesBackAsACommand) {
    TModule module("WinTest", false);
    TDerivedWin w(nullptr);
    ASSERT_TRUE(w.Create());
    HMENU menu = module.LoadMenu("LANDNOTE");
    HMENU sub = ::GetSubMenu(menu, 0);
    // Answers are consumed in order, one per TrackPopupMenu call.
    ScriptedUser().AnswerPopupMenu(100);
    ScriptedUser().AnswerPopupMenu(200);  // grayed in the other submenu: not in this one
    // Without TPM_RETURNCMD the choice is posted as WM_COMMAND, so the handler only runs on the
    // pump.
    EXPECT_TRUE(::TrackPopupMenu(sub, TPM_LEFTBUTTON, 0, 0, 0, w.GetHandle(), nullptr));
    PumpMessages();
    EXPECT_EQ(w.got, (std::vector<std::string>{"base 100"}));
    // 200 is not in this submenu, so the call fails and the answer is recorded as unexpected.
    EXPECT_FALSE(::TrackPopupMenu(sub, TPM_LEFTBUTTON | TPM_RETURNCMD, 0, 0, 0, w.GetHandle(), nullptr));
    EXPECT_EQ(ScriptedUser().Unexpected().size(), 1u);
    ::DestroyMenu(menu);
}

class TTimerWin : public TWindow {
public:
    using TWindow::TWindow;
    std::vector<std::pair<UINT, uint64_t>> fired;
    // Records each firing with the virtual clock time, so the tests can check exact due times.
    void EvTimer(UINT id) { fired.emplace_back(id, ClockNow()); }
    DECLARE_RESPONSE_TABLE(TTimerWin);
};
DEFINE_RESPONSE_TABLE1(TTimerWin, TWindow)
EV_WM_TIMER
END_RESPONSE_TABLE

TEST_F(WindowTest, TimersFireOnTheVirtualClock) {
    TTimerWin w(nullptr);
    ASSERT_TRUE(w.Create());
    const uint64_t t0 = ClockNow();
    // SetTimer returns the id it was given.
    ASSERT_EQ(w.SetTimer(1, 60000), 1u);
    ASSERT_EQ(w.SetTimer(2, 25000), 2u);
    // Within 59999 ms, timer 2 is due at 25000 and 50000, and timer 1 at 60000 is still 1 ms away.
    AdvanceClock(59999);
    ASSERT_EQ(w.fired.size(), 2u);  // timer 2 at 25 s and 50 s
    EXPECT_EQ(w.fired[0], std::make_pair(2u, t0 + 25000));
    EXPECT_EQ(w.fired[1], std::make_pair(2u, t0 + 50000));
    AdvanceClock(1);
    ASSERT_EQ(w.fired.size(), 3u);
    EXPECT_EQ(w.fired[2], std::make_pair(1u, t0 + 60000));
    EXPECT_TRUE(w.KillTimer(2));
    // With timer 2 killed, the next 60000 ms hold only timer 1's firing at t0 + 120000.
    AdvanceClock(60000);
    ASSERT_EQ(w.fired.size(), 4u);
    EXPECT_EQ(w.fired[3].first, 1u);
    w.Destroy();
    AdvanceClock(120000);  // a destroyed window's timers are gone
    EXPECT_EQ(w.fired.size(), 4u);
}

TEST_F(WindowTest, QueueQuitAndStaleHandles) {
    TWindow w(nullptr);
    ASSERT_TRUE(w.Create());
    HWND h = w.GetHandle();
    // Emptying the queue here leaves only the messages posted below.
    PumpMessages();  // its first paint
    EXPECT_TRUE(::PostMessage(h, WM_USER, 1, 2));
    ::PostQuitMessage(3);
    MSG m;
    ASSERT_TRUE(::GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);  // posted messages come before the quit
    // GetMessage returns false for WM_QUIT and carries the PostQuitMessage code in wParam.
    EXPECT_FALSE(::GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(::GetMessage(&m, nullptr, 0, 0));  // an empty queue never blocks
    w.Destroy();
    // Once the window is destroyed, calls on its stale handle fail or return zero instead of
    // reaching it.
    EXPECT_FALSE(::PostMessage(h, WM_USER, 0, 0));
    EXPECT_EQ(::SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(::ShowWindow(h, SW_SHOW));
    EXPECT_EQ(::SetTimer(h, 1, 100, nullptr), 0u);
}

std::vector<std::string> g_proc_log;

// Logs only WM_CREATE (1), WM_DESTROY (2), WM_SIZE (5) and WM_USER (1024), and answers WM_USER
// with 5.
LRESULT CALLBACK ColWinProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE || msg == WM_SIZE || msg == WM_USER || msg == WM_DESTROY)
        g_proc_log.push_back("class " + std::to_string(msg));
    if (msg == WM_USER) return 5;
    return DefWindowProc(h, msg, wp, lp);
}

WNDPROC g_edit_proc = nullptr;
// Drops WM_CHAR and forwards everything else to the edit's previous procedure.
LRESULT CALLBACK SwallowChars(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CHAR) {
        g_proc_log.push_back("swallowed");
        return 0;
    }
    return CallWindowProc(g_edit_proc, h, msg, wp, lp);
}

TEST_F(WindowTest, RegisteredClassesAndSubclassedControls) {
    g_proc_log.clear();
    WNDCLASS wc{CS_HREDRAW | CS_DBLCLKS, ColWinProc, 0, 4, nullptr, nullptr, nullptr, nullptr, nullptr, "COLWIN"};
    ASSERT_NE(::RegisterClass(&wc), 0);
    EXPECT_EQ(::RegisterClass(&wc), 0);  // once per name
    // Created under the lowercase name, yet GetClassName below reports the name as registered, so
    // class lookup ignores case.
    HWND h = ::CreateWindow("colwin", "列", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(::SendMessage(h, WM_USER, 0, 0), 5);
    char cls[16];
    ::GetClassName(h, cls, sizeof cls);
    EXPECT_STREQ(cls, "COLWIN");
    EXPECT_EQ(::FindWindow("COLWIN", "列"), h);
    ::SetWindowText(h, "行");  // DefWindowProc keeps the text
    EXPECT_EQ(::GetWindowTextLength(h), 2);

    HWND edit = ::CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, h, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(::GetDlgItem(h, 7), edit);
    // SetWindowLong returns the previous procedure, which SwallowChars needs in order to forward
    // messages.
    g_edit_proc = reinterpret_cast<WNDPROC>(::SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SwallowChars)));
    ::SendMessage(edit, WM_CHAR, 'a', 0);
    ::SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("ok"));  // passed on to the edit
    char text[8];
    EXPECT_EQ(::GetWindowText(edit, text, sizeof text), 2);
    EXPECT_TRUE(::DestroyWindow(h));
    EXPECT_FALSE(::IsWindow(edit));
    // Neither the swallowed character nor the edit's WM_SETTEXT reaches ColWinProc, and destroying
    // the parent also destroys the edit.
    EXPECT_EQ(g_proc_log, (std::vector<std::string>{"class 1", "class 5", "class 1024", "swallowed", "class 2"}));
    PumpMessages();  // the object goes with its handle
    EXPECT_TRUE(::UnregisterClass("COLWIN", nullptr));
}

class TFlagWin : public TWindow {
public:
    TFlagWin(const std::string& path) : TWindow(nullptr), path_(path) {}
    // Writing the file is what lets the waiting shell loop end.
    LRESULT Touch(WPARAM, LPARAM) {
        std::ofstream(path_) << "done";
        return 0;
    }
    DECLARE_RESPONSE_TABLE(TFlagWin);

private:
    std::string path_;
};
DEFINE_RESPONSE_TABLE1(TFlagWin, TWindow)
EV_MESSAGE(WM_USER + 7, Touch)
END_RESPONSE_TABLE

TEST_F(WindowTest, ProgramWaitKeepsTheWindowsWorking) {
    karvo_testing::TempHostRoot root;
    const std::string flag = (root.path() / "flag").string();
    TFlagWin w(flag);
    ASSERT_TRUE(w.Create());
    // Posted, not sent, so Touch runs only if something pumps messages during the wait.
    ASSERT_TRUE(w.PostMessage(WM_USER + 7));
    // The program ends only after the posted message was handled during the wait.
    win::ProgramRun run;
    // "sh" fills $0, so $1 is the flag path. The loop exits with 3 once the file exists.
    run.argv = {"/bin/sh", "-c", "while [ ! -e \"$1\" ]; do sleep 0.01; done; exit 3", "sh", flag};
    // RunProgram pumps messages while it waits. Without that, Touch would never run and the shell
    // would loop forever.
    EXPECT_EQ(win::RunProgram(run, owl::MessagePump), 3);
}

}  // namespace
