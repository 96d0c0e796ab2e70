// Tests of the note window base through a test note class that records every
// note operation it receives: the creation order, the tool bar and menu on the
// host frame by screen size and host capabilities, status and error texts, tab
// selection and the tab state in the note INI, the frame geometry, and a
// picture of a note with its strip.
#include "notefw/note.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "notefw/notemenu.h"
#include "owl/module.h"
#include "owl/profile.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

// The test note's menus: every host command, the base-settings command, and
// in the "_PEN" variant one command of its own (1500) to tell them apart.
owl::TMenuTemplate NoteMenu(const char* name, bool pen) {
    // The six items are the same in both variants and come in this order; FrameMenu in the tool
    // bar test expects these ids in exactly this sequence.
    std::vector<owl::TMenuItemTemplate> items = {
        {"受託台帳へ(&D)", 9002}, {"ｻﾑﾈｲﾙ形式ｷｬﾋﾞﾈｯﾄへ(&N)", 9000}, {"ｷｬﾋﾞﾈｯﾄへ(&C)", 9018},
        {"ﾗｯｸへ(&L)", 9019},      {"ｼｽﾃﾑ終了(&X)", 9021},         {"CAD基本設定(&X)...", 1009}};
    // Appended last, so 1500 is the final id of the flattened menu whenever the pen variant was
    // loaded.
    if (pen) items.push_back({"ペン", 1500});
    // A single popup holds all items; MenuIds descends into it and lists only item ids, never the
    // popup entry itself.
    return {name, {{"ファイル", 0, 0, items}}};
}

// Registered under "TestNote", the name the fixture's module_ is given, so LoadNoteMenu's
// GetModule()->LoadMenu finds these menus by name.
const owl::TResources kResources("TestNote", [](owl::TResources& r) {
    r.Menu(NoteMenu("TESTNOTE", false));
    r.Menu(NoteMenu("TESTNOTE_PEN", true));
});

// GetIniFileName hands this path out; tests read the [TMenuControl] section back from it and
// expect it in the save-failure message.
constexpr const char* kIniPath = "C:\\KARVO\\SYSTEM\\NOTEINI\\TESTNOTE.INI";

// A per-test script for TTestNote; tests set single fields with designated initialisers and keep
// the defaults for the rest.
struct NoteSetup {
    // Empty by default, so GetGadgetCount returns 0 and GetGadgetId is never asked.
    std::vector<int> gadgets;             // GetGadgetId answers
    // CreateSheets reads tabs and layouts at the same index i, so layouts needs at least as many
    // entries as tabs.
    std::vector<std::pair<int, int>> tabs = {{0, 0}, {0, 1}, {1, 1003}, {2, 0}, {99, 1000}};  // (kind, menu)
    // A value equal to TMenuTab::Break turns that tab into a break, and its (kind, menu) pair is
    // not used; any other value is passed to SetText as the layout.
    std::vector<int> layouts = {0, 1, 0, 2, 0};
    // false makes GetIniFileName fail, so the note has no INI to read the tab state from or write
    // it to.
    bool ini = true;
    // false makes LoadNoteMenu return nullptr, which leaves the host frame's own menu in place.
    bool menu = true;
    // Passed to the TNote constructor; the tab bar test expects it to be the key the bar keeps
    // current (1 or 5).
    int tabKey = 1;
};

// A note that records its note operations and keeps one mark sheet, shown for
// tabs of kind 1, whose cursor it moves as a note class does.
class TTestNote : public TNote {
public:
    // No note operation runs in construction, which the first test checks through an empty log;
    // only the window size is fixed here.
    TTestNote(owl::TWindow* parent, owl::TModule* module, NoteSetup setup)
        : TNote(parent, setup.tabKey, module), setup_(std::move(setup)) {
        Attr.W = 640;
        Attr.H = 480;
    }
    // Each override appends one entry; CreateNote clears it after Create, so tests see only the
    // calls they cause.
    std::vector<std::string> log;
    // Null when SetUp's TabColors/NoteTab 0 leaves the bar off.
    TSysControl* TabBar() const { return SysControl; }

    // The count decides how many GetGadgetId calls setup makes; three answers give indices 0 to 2
    // in the log.
    int GetGadgetCount() override {
        log.push_back("GetGadgetCount");
        return static_cast<int>(setup_.gadgets.size());
    }
    int GetGadgetId(int index) override {
        log.push_back("GetGadgetId " + std::to_string(index));
        // at() throws on an index past the answer list, so any request beyond GetGadgetCount fails
        // the test.
        return setup_.gadgets.at(static_cast<size_t>(index));
    }
    HMENU LoadNoteMenu(bool pen) override {
        log.push_back(std::string("LoadNoteMenu ") + (pen ? "pen" : "normal"));
        return setup_.menu ? GetModule()->LoadMenu(pen ? "TESTNOTE_PEN" : "TESTNOTE") : nullptr;
    }
    // Builds the strip from the setup, then makes the one mark sheet that every kind 1 tab shares.
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override {
        log.push_back("CreateSheets");
        // Tabs are added in setup order, so Strip().Tabs[i] is setup entry i.
        for (size_t i = 0; i < setup_.tabs.size(); ++i) {
            TMenuTab tab;
            if (setup_.layouts[i] == TMenuTab::Break) {
                tab.SetBreak();
            } else {
                // Every non-break tab is named "tab" plus its index and gets the same grey colour.
                tab.SetText(("tab" + std::to_string(i)).c_str(), setup_.layouts[i], TMenuTab::Normal,
                            RGB(0xC0, 0xC0, 0xC0));
                // These become the Kind and MenuIndex fields that Describe prints.
                tab.SetTarget(setup_.tabs[i].first, setup_.tabs[i].second);
            }
            strip->Add(tab);
        }
        // The mark sheet is sized to the area NoteDraw reports for sheets at this point.
        const owl::TRect r = NoteDraw->GetSheetRect();
        marks_ = new TNSheet(this, NOTE_MARKSHEET_ID, "", r.left, r.top, r.Width(), r.Height(), GetModule());
        marks_->Attr.Style = WS_CHILD | WS_BORDER | WS_VSCROLL;  // hidden until a tab shows it
        marks_->Create();
        // 24 rows are enough for the rows the tests move the cursor to (up to 9).
        marks_->ChangeRowMaxInto(24);
    }
    // The base calls this on each tab change; it saves the leaving sheet's cursor into oldTab and
    // restores newTab's cell in the sheet it shows.
    void ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) override {
        log.push_back("ChangeSheet " + Describe(newTab) + " <- " + Describe(oldTab));
        // With no sheet shown, the old tab's X and Y are left as they were.
        if (Sheet) {
            const CELL c = marks_->GetCell();
            // X holds the column and Y the row; MoveCellTo below builds CELL as {row, col} from
            // them.
            oldTab.X = c.col;
            oldTab.Y = c.row;
            Sheet->Show(SW_HIDE);
        }
        // Only kind 1 tabs show a sheet; any other kind leaves Sheet null.
        Sheet = newTab.Kind == 1 ? marks_ : nullptr;
        if (Sheet) {
            Sheet->Show(SW_SHOW);
            marks_->MoveCellTo(CELL{static_cast<int16_t>(newTab.Y), static_cast<int16_t>(newTab.X)}, false, true);
        }
        // SetPartCount gets 3 while a sheet is shown and 0 otherwise.
        SetPartCount(Sheet ? 3 : 0);
    }
    bool GetIniFileName(char path[260]) override {
        log.push_back("GetIniFileName");
        if (!setup_.ini) return false;
        // kIniPath fits the 260-byte buffer the base passes.
        std::strcpy(path, kIniPath);
        return true;
    }
    void OpenItem() override { log.push_back("OpenItem"); }

    // Prints kind/menu@X,Y. A kind 1 tab with menu 1003 at row 9 gives "1/1003@0,9". The log is
    // written before ChangeSheet stores the cursor, so oldTab shows its value from before the
    // change.
    static std::string Describe(const TMenuTab& t) {
        return std::to_string(t.Kind) + "/" + std::to_string(t.MenuIndex) + "@" + std::to_string(t.X) + "," +
               std::to_string(t.Y);
    }
    // These accessors expose the base's protected state: the strip, the drawing, the tool bar,
    // both sheets and the heading text.
    TMenuControl& Strip() { return *MenuControl; }
    TNoteDraw& Draw() { return *NoteDraw; }
    owl::TControlBar* Bar() { return ControlBar; }
    TNSheet* Marks() { return marks_; }
    TBSheet* Shown() { return Sheet; }
    const char* Heading() { return StatusText; }

private:
    NoteSetup setup_;
    // Null until CreateSheets runs. ChangeSheet dereferences it only while Sheet is set, and Sheet
    // is only ever set to this pointer.
    TNSheet* marks_ = nullptr;
};

// The host frame, keeping the commands that reach it (the host's own).
class TRecordingFrame : public owl::TDecoratedFrame {
public:
    TRecordingFrame() : owl::TDecoratedFrame(nullptr, "KARVO") {}
    std::vector<int> commands;
    // Records every command id before the normal handling, so tests see which commands the note
    // passed up.
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override {
        commands.push_back(static_cast<int>(id));
        return owl::TDecoratedFrame::EvCommand(id, hwndCtl, notifyCode);
    }
};

class NoteTest : public ::testing::Test {
protected:
    // Each test starts from a reset scripted user, a 1024x768 screen, fresh host folders and
    // default layouts, and the note tab bar switched off.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        // NoteTab 0 keeps the note's tab bar off; the tab bar tests write 1 before creating a
        // note.
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new TRecordingFrame;
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        // The frame is created here so every note has a live parent window.
        ASSERT_TRUE(frame_->Create());
    }
    // The note is deleted before the application, whose reset takes down the frame. Tests that
    // leave the note to the frame set note_ to null first so it is not deleted twice.
    void TearDown() override {
        delete note_;
        app_.reset();
    }
    // Constructs the note without creating it. note_ is overwritten, so a caller that already has
    // a note deletes it first.
    TTestNote* MakeNote(NoteSetup setup = {}) {
        note_ = new TTestNote(frame_, &module_, std::move(setup));
        return note_;
    }
    // Creates the note, then clears its log and the recorded host calls, so checks see only what
    // follows setup.
    TTestNote* CreateNote(NoteSetup setup = {}) {
        MakeNote(std::move(setup));
        EXPECT_TRUE(note_->Create());
        note_->log.clear();
        hostenv::ClearCalls();
        return note_;
    }
    // Gadget ids in bar order; empty when the note has no tool bar.
    std::vector<int> Gadgets() {
        std::vector<int> ids;
        if (owl::TControlBar* bar = note_->Bar())
            for (int i = 0; i < bar->GadgetCount(); ++i) ids.push_back(bar->GadgetAt(i)->GetId());
        return ids;
    }
    // Depth-first, so items come in menu order and popup entries are not listed.
    static void MenuIds(HMENU menu, std::vector<int>& out) {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (HMENU sub = GetSubMenu(menu, i))
                MenuIds(sub, out);
            else
                out.push_back(static_cast<int>(GetMenuItemID(menu, i)));
        }
    }
    std::vector<int> FrameMenu() {
        std::vector<int> ids;
        if (HMENU m = frame_->GetMenu()) MenuIds(m, ids);
        return ids;
    }
    // What a sheet sends after a deletion (the note's menu sheet is played by the mark sheet's handle).
    void SheetChanged(int id) {
        // The id goes in the low word and NOTE_SHEETCHANGED in the high word; lParam carries the
        // mark sheet's handle for either id.
        note_->SendMessage(WM_COMMAND, MAKEWPARAM(id, NOTE_SHEETCHANGED),
                           reinterpret_cast<LPARAM>(note_->Marks()->GetHandle()));
    }
    void Key(UINT vk) { note_->SendMessage(WM_KEYDOWN, vk, 1); }
    // Clicks one pixel inside the top-left corner of the rectangle, in note client coordinates.
    void Click(const owl::TRect& r) { note_->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(r.left + 1, r.top + 1)); }

    // The temporary host root; the INI tests reach the note INI under its drive C.
    karvo_testing::TempHostRoot root_;
    owl::TModule module_{"TestNote", false};
    std::unique_ptr<owl::TApplication> app_;
    TRecordingFrame* frame_ = nullptr;
    TTestNote* note_ = nullptr;
};

// Setup runs the hooks in this order: gadgets by index, sheets, the normal menu, the INI name,
// then the first tab shown.
TEST_F(NoteTest, ConstructionCallsNoNoteOperationAndSetupCallsThemInOrder) {
    // Three answers, so GetGadgetId runs for indices 0, 1 and 2.
    MakeNote({.gadgets = {1100, 0, -1}});
    EXPECT_TRUE(note_->log.empty());
    EXPECT_EQ(note_->GetClassName(), std::string("TNote"));
    EXPECT_EQ(note_->GetCaptionText(), std::string("バインダー"));
    ASSERT_TRUE(note_->Create());
    // The first ChangeSheet shows tab 0 and receives an old tab of kind 99 with menu 0, which
    // matches none of the strip's tabs (tab 4 has menu 1000).
    const std::vector<std::string> want = {
        "GetGadgetCount", "GetGadgetId 0", "GetGadgetId 1", "GetGadgetId 2", "CreateSheets", "LoadNoteMenu normal",
        "GetIniFileName", "ChangeSheet 0/0@0,0 <- 99/0@0,0"};
    EXPECT_EQ(note_->log, want);
    // Creation pushes the note's help context once; Destroy below pops it.
    EXPECT_EQ(helpctx::Stack(), std::vector<int>{NOTE_HELPCONTEXT});
    // Tab 4 lies to the right of the drawing frame's right edge.
    EXPECT_TRUE(note_->Strip().Tabs[4].Rect.left > note_->Draw().GetFrameRect().right - 1);

    note_->Destroy();
    EXPECT_TRUE(helpctx::Stack().empty());
    EXPECT_EQ(note_->Bar(), nullptr);
    EXPECT_EQ(frame_->NumChildren(), 1);  // the note only: its tool bar left the frame
}

TEST_F(NoteTest, ToolBarAndMenuFollowScreenSizeAndHostCapabilities) {
    struct Case {
        int w, h;
        std::set<std::string> off;  // host INI [Karvo] switches set to 0
        owl::TGadgetWindow::TTileDirection direction;
        owl::TDecoratedFrame::TLocation location;
        std::vector<int> gadgets;
        std::vector<int> menu;
    } cases[] = {
        {640, 480, {}, owl::TGadgetWindow::Horizontal, owl::TDecoratedFrame::Top,
         {9002, 9000, 9018, 9019, 1100, 0, 9021}, {9002, 9000, 9018, 9019, 9021, 1009, 1500}},
        {800, 600, {}, owl::TGadgetWindow::Vertical, owl::TDecoratedFrame::Left,
         {9002, 9000, 9018, 9019, 1100, 0, 9021}, {9002, 9000, 9018, 9019, 9021, 1009, 1500}},
        {1024, 768, {"Clb"}, owl::TGadgetWindow::Vertical, owl::TDecoratedFrame::Left,
         {9002, 9018, 9019, 1100, 0, 9021}, {9002, 9000, 9018, 9019, 9021, 1009}},
        {1024, 768, {"Cabinet"}, owl::TGadgetWindow::Vertical, owl::TDecoratedFrame::Left,
         {9002, 9000, 9019, 1100, 0, 9021}, {9002, 9019, 9021, 1009}},
        {1024, 768, {"JtSystem", "Luck"}, owl::TGadgetWindow::Vertical, owl::TDecoratedFrame::Left,
         {9000, 9018, 1100, 0, 9021}, {9000, 9018, 9021, 1009}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " off " + std::to_string(c.off.size()));
        win::SetScreenMetrics({c.w, c.h});
        // All four switches are rewritten in each case, so a switch turned off in one case is back
        // on in the next.
        for (const char* key : {"JtSystem", "Clb", "Cabinet", "Luck"})
            ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", key, c.off.count(key) ? 0 : 1));
        // Clears the menu the previous case's note set, so FrameMenu shows only this case's menu.
        frame_->SetMenu(nullptr);
        // In Gadgets() the answers 1100 and 0 appear between the host buttons, while -1 does not
        // appear at all.
        CreateNote({.gadgets = {1100, 0, -1}});
        ASSERT_NE(note_->Bar(), nullptr);
        // At 640x480 the bar runs horizontally at the top; from 800x600 on it is vertical on the
        // left.
        EXPECT_EQ(note_->Bar()->GetDirection(), c.direction);
        EXPECT_EQ(frame_->GetLocation(*note_->Bar()), c.location);
        EXPECT_EQ(Gadgets(), c.gadgets);
        // Only the first two cases expect the pen menu (1500 last). Cabinet off drops 9000 and
        // 9018 from the menu but only 9018 from the bar, while JtSystem and Luck off drop 9002 and
        // 9019 from both.
        EXPECT_EQ(FrameMenu(), c.menu);
        // Deleted inside the loop so each case builds a fresh note; nulling note_ keeps TearDown
        // from deleting it again.
        delete note_;
        note_ = nullptr;
    }
}

TEST_F(NoteTest, WithoutANoteMenuTheHostMenuStays) {
    HMENU host = CreateMenu();
    AppendMenu(host, MF_STRING, 42, "host");
    frame_->SetMenu(host);
    CreateNote({.menu = false});
    EXPECT_EQ(frame_->GetMenu(), host);
    note_->SetupMenu();  // still no menu: asks again
    // The log was cleared after Create, so this single entry comes from SetupMenu asking for the
    // normal variant.
    EXPECT_EQ(note_->log, std::vector<std::string>{"LoadNoteMenu normal"});
}

// The note passes the host's items of its menu (9000 to 9057) on to the host
// frame; its own commands, other ids and control notifications stay with it.
TEST_F(NoteTest, HostItemsOfTheMenuGoOnToTheHostFrame) {
    CreateNote();
    frame_->commands.clear();
    // 8999 and 9058 lie just outside the host range, and 1009 and 1500 are the note's own; of
    // these, only 1009 leaves a trace, the one MC_DIZ call.
    for (int id : {9021, 9000, 9002, 9003, 9005, 9018, 9019, 9050, 9052, 9054, 9057, 8999, 9058, 1009, 1500})
        note_->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
    // The same id 9021, but with a notification code and a control handle: as a control
    // notification it stays with the note, so 9021 reaches the frame once.
    note_->SendMessage(WM_COMMAND, MAKEWPARAM(9021, 1),
                       reinterpret_cast<LPARAM>(note_->Marks()->GetHandle()));
    EXPECT_EQ(frame_->commands,
              (std::vector<int>{9021, 9000, 9002, 9003, 9005, 9018, 9019, 9050, 9052, 9054, 9057}));
    EXPECT_EQ(hostenv::CallsNamed("MC_DIZ").size(), 1u);
}

// The host's items of a note menu: the system popup's offer every other note,
// never the note itself, and end with the end of the system.
TEST(NoteMenus, HostItemsOfTheNoteMenus) {
    // Every note's system items start with these five ids.
    const std::vector<int> head = {9002, 9000, 9018, 9019, 9057};
    const struct {
        int own;
        std::vector<int> switches;
    } notes[] = {
        {HOSTCMD_LANDNOTE, {9005, 9006, 9007, 9008, 9003}},
        {HOSTCMD_HOUSENOTE, {9004, 9006, 9007, 9008, 9003}},
        {HOSTCMD_UNITNOTE, {9004, 9005, 9007, 9008, 9003}},
        {HOSTCMD_RIGHTSNOTE, {9004, 9005, 9006, 9008, 9003}},
        {HOSTCMD_SECTIONNOTE, {9004, 9005, 9006, 9007, 9003}},
        {HOSTCMD_SYSTEMNOTE, {9004, 9005, 9006, 9007, 9008}},
    };
    for (const auto& n : notes) {
        std::vector<int> ids, want = head;
        // Expected order: the head, then the note's row of other notes' commands, then 9021 last.
        want.insert(want.end(), n.switches.begin(), n.switches.end());
        want.push_back(9021);
        for (const auto& [id, text] : HostSystemItems(n.own)) {
            ids.push_back(id);
            // Each item's text must equal HostCommandText for its id.
            EXPECT_EQ(text, HostCommandText(id));
        }
        EXPECT_EQ(ids, want) << n.own;
    }
    std::vector<std::string> edit;
    for (const auto& item : HostEditItems()) edit.push_back(std::to_string(item.first) + " " + item.second);
    EXPECT_EQ(edit, (std::vector<std::string>{"9050 切り取り(&T)", "9051 ｺﾋﾟｰ(&C)", "9052 貼り付け(&P)"}));
    EXPECT_EQ(HostItem(HOSTCMD_PRINTERSETUP).second, "ﾌﾟﾘﾝﾀの設定(&R)...");
    EXPECT_EQ(std::string(HostCommandText(9021)), "ｼｽﾃﾑ終了(&X)");
    EXPECT_EQ(std::string(HostCommandText(9006)), "区分建物ノートへ(&K)");
    // Ids outside the host's text table, including the note's own 1009, give nullptr.
    for (int id : {1009, 8999, 9001, 9053, 9058}) EXPECT_EQ(HostCommandText(id), nullptr) << id;
}

TEST_F(NoteTest, StatusTextIsCutAt127BytesWithoutSplittingACharacter) {
    CreateNote();
    struct Case {
        std::string text;
        size_t kept;
    } cases[] = {
        {std::string(127, 'a'), 127},
        {std::string(130, 'a'), 127},
        {std::string(126, 'a') + "土地", 126},  // the kanji would straddle byte 127
        {std::string(125, 'a') + "土地", 127},
        {"土地ノート:見本", std::string("土地ノート:見本").size()},
    };
    for (const auto& c : cases) {
        // Empties the draw record so only this SetStatusText's drawing is checked.
        note_->ClearDrawnCalls();
        note_->SetStatusText(c.text.c_str());
        EXPECT_EQ(std::string(note_->Heading()), c.text.substr(0, c.kept)) << c.text.size();
        bool drawn = false;
        for (const auto& call : note_->DrawnCalls())
            drawn = drawn || call.ToString().find("DrawText") != std::string::npos;
        EXPECT_TRUE(drawn) << "the heading is drawn at once";
    }
}

TEST_F(NoteTest, ErrorMessageWidthAndStatusLine) {
    CreateNote();
    struct Case {
        size_t bytes;
        int width;
    } cases[] = {{10, 500}, {20, 500}, {30, 750}};
    for (const auto& c : cases) {
        const std::string text(c.bytes, 'e');
        hostenv::ClearCalls();
        note_->ErrorMessage(text.c_str());
        const auto msgs = hostenv::CallsNamed("I_AUTOMSG");
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0].args.at(0), std::to_string(c.width));
        // ErrorMessage also writes the text to the host status line with the error flag set;
        // SetMessage clears the flag and ClearMessage empties the text.
        EXPECT_EQ(hostenv::Status().text, text);
        EXPECT_EQ(hostenv::Status().error, 1);
    }
    note_->SetMessage("処理中");
    EXPECT_EQ(hostenv::Status().error, 0);
    note_->ClearMessage();
    EXPECT_EQ(hostenv::Status().text, "");
}

TEST_F(NoteTest, ClicksAndArrowKeysShowTheTabAndKeepTheOldTabsCell) {
    CreateNote();
    Click(note_->Strip().Tabs[2].Rect);  // kind 1: the mark sheet
    ASSERT_EQ(note_->Strip().Selected, 2);
    EXPECT_EQ(note_->Shown(), note_->Marks());
    // Row 5 is the cell ChangeSheet must save into tab 2 when that tab is left.
    note_->Marks()->MoveCellTo(CELL{5, 0}, false, true);
    Key(VK_DOWN);  // row 2 holds tab 4 (the break is no row)
    EXPECT_EQ(note_->Strip().Selected, 4);
    EXPECT_EQ(note_->Shown(), nullptr);
    EXPECT_EQ(note_->Strip().Tabs[2].Y, 5);  // the sheet's cursor went back into its tab
    Key(VK_RIGHT);  // nothing beside: no change, no call
    // A click at the note's corner hits no tab and also changes nothing.
    Click(owl::TRect(0, 0, 1, 1));
    // Only the click and the down key changed tabs. The second entry still shows the old tab at
    // @0,0 because Describe runs before row 5 is written back.
    const std::vector<std::string> want = {"ChangeSheet 1/1003@0,0 <- 0/0@0,0", "ChangeSheet 99/1000@0,0 <- 1/1003@0,0"};
    EXPECT_EQ(note_->log, want);
}

TEST_F(NoteTest, SaveAndLoadTabStateKeepTheCursorCellAcrossNotes) {
    CreateNote();
    // Selects the tab with kind 1 and menu 1003, which is tab 2. The third argument becomes the
    // tab's row and the fourth its column, as the later log "@0,4" for (4, 0) shows.
    note_->SelectTab(1, 1003, 7, 1);
    EXPECT_EQ(note_->Marks()->GetCell().row, 7);
    EXPECT_EQ(GetFocus(), note_->Marks()->GetHandle());
    note_->Marks()->MoveCellTo(CELL{9, 0}, false, true);
    EXPECT_TRUE(note_->CanClose());
    delete note_;
    note_ = nullptr;
    // After deletion, [TMenuControl] holds the selected index 2 and CY2, tab 2's row, as 9.
    EXPECT_EQ(owl::TProfile("TMenuControl", kIniPath).GetInt("SelIndex"), 2);
    EXPECT_EQ(owl::TProfile("TMenuControl", kIniPath).GetInt("CY2"), 9);

    MakeNote();
    ASSERT_TRUE(note_->Create());
    EXPECT_EQ(note_->Strip().Selected, 2);
    // The new note selects tab 2 again and hands ChangeSheet a tab that already holds row 9, so
    // the cursor and the focus come back.
    EXPECT_EQ(note_->log.back(), "ChangeSheet 1/1003@0,9 <- 99/0@0,0");
    EXPECT_EQ(note_->Marks()->GetCell().row, 9);
    EXPECT_EQ(GetFocus(), note_->Marks()->GetHandle());
}

TEST_F(NoteTest, ANoteIniForOtherTabsOrNoNoteIniLeavesTheDefaults) {
    owl::TProfile ini("TMenuControl", kIniPath);
    // TblCnt 4 does not match this note's five tabs, so SelIndex 2 is ignored and tab 0 stays
    // selected.
    ini.WriteInt("TblCnt", 4);
    ini.WriteInt("SelIndex", 2);
    CreateNote();
    EXPECT_EQ(note_->Strip().Selected, 0);
    delete note_;
    note_ = nullptr;

    std::filesystem::remove(root_.DriveC() / "KARVO" / "SYSTEM" / "NOTEINI" / "TESTNOTE.INI");
    CreateNote({.ini = false});
    note_->SelectTab(1, 1003, 4, 0);
    // Row 6 is only in the sheet, not stored in the tab.
    note_->Marks()->MoveCellTo(CELL{6, 0}, false, true);
    SheetChanged(NOTE_MARKSHEET_ID);
    EXPECT_EQ(note_->log.back(), "ChangeSheet 1/1003@0,4 <- 99/0@0,0");  // the cell last stored in the tab
    EXPECT_TRUE(note_->CanClose());
    // With no note INI, neither the refresh nor CanClose creates the file.
    EXPECT_FALSE(std::filesystem::exists(root_.DriveC() / "KARVO" / "SYSTEM" / "NOTEINI" / "TESTNOTE.INI"));
}

// The tab state is a preference: a note INI that refuses it is said once
// while the note is open, however often the state is saved.
TEST_F(NoteTest, ATabStateTheNoteIniRefusesIsSaidOnceWhileTheNoteIsOpen) {
    CreateNote();
    note_->SelectTab(1, 1003, 4, 0);
    // INI writes fail from here until ClearFaultPlan.
    win::FaultPlan plan;
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    SheetChanged(NOTE_MARKSHEET_ID);
    SheetChanged(NOTE_MARKSHEET_ID);
    // Both refreshes and CanClose run under the fault, and CanClose still returns true; only one
    // box is expected in all.
    EXPECT_TRUE(note_->CanClose());
    win::ClearFaultPlan();
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string("設定を保存できませんでした。\n\n") + kIniPath + "\n[TMenuControl]");
    EXPECT_EQ(boxes[0].caption, "設定の保存");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(NoteTest, SheetChangedRefreshShowsTheSheetAtTheCellBeforeTheDeletion) {
    CreateNote();
    note_->SelectTab(1, 1003, 2, 0);
    note_->Marks()->MoveCellTo(CELL{8, 0}, false, true);
    note_->log.clear();
    SheetChanged(NOTE_MENUSHEET_ID);
    // The refresh reads the INI name, shows the tab at its stored row 2, then again at row 8,
    // where the cursor stood when SheetChanged was sent.
    const std::vector<std::string> want = {"GetIniFileName", "ChangeSheet 1/1003@0,2 <- 99/0@0,0",
                                           "ChangeSheet 1/1003@0,8 <- 99/0@0,0"};
    EXPECT_EQ(note_->log, want);
    EXPECT_EQ(note_->Marks()->GetCell().row, 8);
}

TEST_F(NoteTest, SelectTabWithoutAMatchChangesNothing) {
    CreateNote();
    SetFocus(frame_->GetHandle());
    // No tab has kind 1 with menu 1004, and none has menu 1234, so there is no ChangeSheet and the
    // focus stays on the frame.
    note_->SelectTab(1, 1004, 3, 3);
    note_->SelectTabByMenu(1234, 3, 3);
    EXPECT_TRUE(note_->log.empty());
    EXPECT_EQ(GetFocus(), frame_->GetHandle());
    // 0x10000 + 1003 = 66539, whose low 16 bits are 1003, so tab 2 is selected.
    note_->SelectTabByMenu(1003 + 0x10000, -1, -1);  // compared as 16-bit values
    EXPECT_EQ(note_->Strip().Selected, 2);
    EXPECT_EQ(note_->GetSelTabKind(), 1);
    EXPECT_EQ(note_->GetSelTabMenu(), 1003);
}

TEST_F(NoteTest, OpenItemMessageAndMarkCount) {
    CreateNote();
    // With low word 1 in lParam OpenItem is not called; with low word 0 (high word 5) it is called
    // once and the message returns 0.
    note_->SendMessage(NOTE_OPENITEM, 0, MAKELPARAM(1, 0));
    EXPECT_TRUE(note_->log.empty());
    EXPECT_EQ(note_->SendMessage(NOTE_OPENITEM, 0, MAKELPARAM(0, 5)), 0);
    EXPECT_EQ(note_->log, std::vector<std::string>{"OpenItem"});

    note_->SelectTab(1, 1003, -1, -1);
    note_->Marks()->ToggleMark(CELL{1, 0});
    note_->Marks()->ToggleMark(CELL{2, 0});
    // Each toggle updates the host status with the mark count; ResetMark empties it.
    EXPECT_EQ(hostenv::Status().text, "マーク数 [2]");
    note_->Marks()->ResetMark();
    EXPECT_EQ(hostenv::Status().text, "");
}

TEST_F(NoteTest, HalfWidthAtomLosesOneReferenceInConstructionAndOneInDestruction) {
    // Two references are added, so the one left after construction keeps the atom findable until
    // the destructor drops it.
    GlobalAddAtom("HANKAKU_ACTION");
    GlobalAddAtom("HANKAKU_ACTION");
    MakeNote();
    EXPECT_NE(GlobalFindAtom("HANKAKU_ACTION"), 0);
    delete note_;
    note_ = nullptr;
    EXPECT_EQ(GlobalFindAtom("HANKAKU_ACTION"), 0);
}

TEST_F(NoteTest, ClosingTheHostFrameTakesTheNoteAndItsToolBarAlong) {
    CreateNote();
    ASSERT_NE(note_->Bar(), nullptr);
    note_ = nullptr;  // the frame owns it
    // Resetting the application destroys the frame and the note with it; the note's help context
    // is popped on the way.
    app_.reset();
    EXPECT_TRUE(helpctx::Stack().empty());
}

}  // namespace

namespace {

// The note tab bar: double clicks on the other notes' tabs post their
// commands to the host, the note's own tab or a gap does nothing, the plotter
// tab starts the plotter control program and leaves the note's tab current.
TEST_F(NoteTest, TabBarDoubleClicksPostTheOtherNotesCommandsOrStartThePlotter) {
    // NoteTab 1 turns the tab bar on for the notes created below.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 1));
    std::string error;
    ASSERT_TRUE(siblings::Install(&error)) << error;
    siblings::ClearRuns();
    // For key 1, tab 0 is the note's own and posts nothing; for key 5 it posts 9004.
    for (const int key : {1, 5}) {
        SCOPED_TRACE(key);
        NoteSetup setup;
        setup.tabKey = key;
        // The previous pass's note is deleted first because CreateNote overwrites note_.
        delete note_;
        note_ = nullptr;
        TTestNote* note = CreateNote(setup);
        TSysControl* bar = note->TabBar();
        ASSERT_NE(bar, nullptr);
        // Eight tabs on the bar; index 7 is the plotter tab used below.
        ASSERT_EQ(bar->GetCount(), 8);
        // Double-clicks the middle of a tab, takes at most one WM_COMMAND posted to the frame out
        // of its queue and returns its id, or -1 when none was posted.
        auto click = [&](int index) {
            const owl::TRect r = bar->Tab(index).Rect;
            note->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(r.left + r.Width() / 2, r.top + 2));
            MSG m{};
            const bool posted = ::PeekMessage(&m, frame_->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE);
            bar->SetCurrent(key);  // the host would have opened the other note
            return posted ? static_cast<int>(m.wParam) : -1;
        };
        EXPECT_EQ(click(0), key == 1 ? -1 : 9004);  // own tab: nothing
        EXPECT_EQ(click(1), 9008);
        EXPECT_EQ(click(2), 9005);
        EXPECT_EQ(click(3), 9006);
        EXPECT_EQ(click(5), 9003);
        // A gap changes nothing.
        const owl::TRect gap(bar->Tab(3).Rect.right + 2, bar->Tab(3).Rect.top, 0, 0);
        note->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(gap.left, gap.top + 2));
        EXPECT_EQ(bar->GetCurrentKey(), key);
    }
    // The plotter tab starts vexa.exe and the note's own tab stays current.
    const owl::TRect r = note_->TabBar()->Tab(7).Rect;
    note_->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(r.left + 3, r.top + 3));
    EXPECT_EQ(note_->TabBar()->GetCurrentKey(), 5);
    int status = 0;
    // Waits for any child process, which blocks until the started program ends, and collects it.
    EXPECT_GT(waitpid(-1, &status, 0), 0);
    EXPECT_EQ(siblings::Runs("vexa.exe").size(), 1u);
}

// This process's children named `comm` (as /proc shows them) that have ended
// and wait to be collected.
std::vector<int> ZombieChildren(const std::string& comm) {
    std::vector<int> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // The name sits in parentheses and may itself contain ')', so the last one is used; after
        // ") " come the state letter and the parent pid.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        // Keeps processes whose parent is this test and whose state is Z, ended but not yet
        // collected.
        if (ppid == static_cast<int>(::getpid()) && state == 'Z' &&
            stat.substr(open + 1, close - open - 1) == comm)
            out.push_back(std::stoi(name));
    }
    return out;
}

// The plotter control is not waited for; once it has ended, the plot timer
// collects it, so it does not stay behind as a zombie. While it runs the
// timer does not wait for it.
TEST_F(NoteTest, APlotterControlThatEndedIsCollectedOnThePlotTimer) {
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 1));
    std::string error;
    ASSERT_TRUE(siblings::Install(&error)) << error;
    siblings::ClearRuns();
    // The held program keeps running until Release below.
    siblings::Hold("vexa.exe");
    TTestNote* note = CreateNote();
    const owl::TRect r = note->TabBar()->Tab(7).Rect;
    note->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(r.left + 3, r.top + 3));
    // Polls up to 1000 times at 5 ms, about five seconds, for the run to start.
    for (int i = 0; i < 1000 && siblings::Runs("vexa.exe").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(siblings::Runs("vexa.exe").size(), 1u);
    note->SendMessage(WM_TIMER, 1, 0);  // returns while the program still runs
    EXPECT_TRUE(ZombieChildren("vexa.exe").empty());
    siblings::Release("vexa.exe");
    // Polls the same way until the released program has ended and waits as a zombie.
    for (int i = 0; i < 1000 && ZombieChildren("vexa.exe").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(ZombieChildren("vexa.exe").size(), 1u);
    // This tick finds the ended program and collects it.
    note->SendMessage(WM_TIMER, 1, 0);
    EXPECT_TRUE(ZombieChildren("vexa.exe").empty());
}

TEST_F(NoteTest, WithoutTheColourLibrarysSayThereIsNoBarAndNoTimer) {
    // SetUp left NoteTab at 0, so there is no bar, and a double click posts nothing to the frame.
    TTestNote* note = CreateNote();
    EXPECT_EQ(note->TabBar(), nullptr);
    note->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 5));
    MSG m{};
    EXPECT_FALSE(::PeekMessage(&m, frame_->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
}

}  // namespace

namespace {

TEST_F(NoteTest, BaseCadSettingsCommandOpensTheDrawingSettingsForTheNote) {
    TTestNote* note = CreateNote();
    note->SendMessage(WM_COMMAND, 1009, 0);
    const auto calls = hostenv::CallsNamed("MC_DIZ");
    ASSERT_EQ(calls.size(), 1u);
    char self[32];
    // The note is cast to TWindow* before printing, so the address compared is the one for that
    // base, which under multiple inheritance can differ from the TTestNote pointer.
    std::snprintf(self, sizeof self, "%p", static_cast<void*>(static_cast<owl::TWindow*>(note)));
    EXPECT_EQ(calls[0].args.at(0), self);
}

}  // namespace
