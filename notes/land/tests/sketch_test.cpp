// Tests of the land sketch pane: parts added and replaced (1250, 1251) with a
// refused part, the tool items and the number/name switch, hiding with open
// information windows, the picks that open a part or a parcel group in the
// host, the coordinate item and the data-communication pop-up reaching the
// note, the sketch's parts as the selection and the project parts of 1111.
#include "landnote/sketch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "knzdispdiz.h"
#include "landnote/tochinote.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "partmenus.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

// Path where SetUp writes the fixture binder and from which the host opens it; every test works on
// this one binder.
constexpr const char* kBinder = "C:\\BINDERS\\SKETCH";

// Records every command that reaches the note's window procedure (the land
// response table then hands it to the dispatcher).
class TSketchNote : public TochiNote {
public:
    using TochiNote::TochiNote;
    // Records the command id before forwarding, so commands the base class then handles are
    // recorded too; only the low word of wParam is kept, so notification codes are dropped.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_COMMAND) Commands.push_back(LOWORD(wp));
        return TochiNote::WindowProc(msg, wp, lp);
    }
    // Commands in order of arrival; tests clear it just before the action they check so that only
    // that action's commands are compared.
    std::vector<unsigned> Commands;
};

class SketchTest : public ::testing::Test {
protected:
    // The binder is written and opened before the application, frame and note are built, so the
    // note is created on an open binder; clearing host calls last keeps the calls made during
    // construction out of every test's checks.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        // Drops any refusal a previous test set; TearDown clears it again.
        sketchfilter::RefuseParts({});
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "Type", 4));
        binder::Fixture f;
        f.Program(1, "一筆地").Program(2, "多角").Program(3, "分筆");
        f.Menu(0, "画地", {1, 3}).Menu(2, "多角測量", {2});
        // The part numbers are kept in members because the checks compare against whatever numbers
        // the fixture assigns.
        parcel_ = f.Part(1, "1番", "", "見本町1番");
        split_ = f.Part(3, "1番分筆", "");
        other_ = f.Part(1, "2番", "");
        traverse_ = f.Part(2, "多角1", "");
        // Group 1 holds parcel_ under program 1 and split_ under program 3, and group 2 holds only
        // other_ under program 1; the pick cases depend on group 2 having no program-3 part.
        f.Group(1, "見本町1番", 101).GroupPart(1, 1, parcel_, 1001).GroupPart(1, 3, split_);
        f.Group(2, "見本町2番", 102).GroupPart(2, 1, other_, 1002);
        // Three points forming a triangle; the click test averages their view positions to land
        // inside the outline.
        f.Point(1, "K1", 1000, 2000, 0).Point(2, "K2", 1000, 2020, 0).Point(3, "K3", 1015, 2010, 0);
        // The parcel's outline records name points 1, 2 and 3, so the drawn outline is the K1–K3
        // triangle.
        f.PartItem(parcel_, KNZ_OUTLINE_BLOCK, KNZ_OUTLINE_RECORD, 1, "1")
            .PartItem(parcel_, KNZ_OUTLINE_BLOCK, KNZ_OUTLINE_RECORD, 2, "2")
            .PartItem(parcel_, KNZ_OUTLINE_BLOCK, KNZ_OUTLINE_RECORD, 3, "3");
        f.ConditionSet(1, true);
        ASSERT_TRUE(f.Write(kBinder));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        // Mode 1 is the number mode: the load test pairs a saved 1 with IsInputModeNo and zhy mode
        // 0. The sketch therefore starts in number mode, which the mode and drawing tests rely on.
        XCooWins(XS_KarvoData().GetBCooNs()).SetInputMode(1);
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
        note_ = new TSketchNote(frame_);
        ASSERT_TRUE(note_->Create());
        // Host calls made while the note was created are not counted by any test.
        hostenv::ClearCalls();
    }
    // The note is deleted while its parent frame still exists, and before the application that
    // owns the frame is reset.
    void TearDown() override {
        delete note_;
        app_.reset();
        binder::CloseOpenBinder();
        sketchfilter::RefuseParts({});
    }
    // Shows every part with `marked` marked.
    void Mark(const std::vector<DWORD>& marked) {
        // Showing all parts fills the sheet. Each wanted number is found by scanning column 0 of
        // every row, and ToggleMark flips the row, so a number listed twice ends up unmarked.
        note_->SelectTab(LANDTAB_PARTS, LANDMENU_ALLPARTS, -1, -1);
        TMarkSheet& sheet = *note_->PartSheet;
        for (DWORD want : marked)
            for (int row = 0; row < sheet.GetRowCount(); ++row) {
                CELL c{static_cast<int16_t>(row), 0};
                if (note_->Parts->GetPartNo(&c) == want) sheet.ToggleMark(c);
            }
    }
    // Each call shows the sketch, so Shown, ClickItem and Item also show the pane; a test that
    // checks hiding must keep the reference instead of calling this again.
    TBinderKannizu& Sketch() {
        note_->ShowSketch();
        return *note_->Sketch;
    }
    // Display indices run from 1 to GetPartCnt, and the result keeps display order.
    std::vector<DWORD> Shown() {
        std::vector<DWORD> parts;
        TKnzDispDiz& d = Sketch().GetDispDiz();
        for (int i = 1; i <= d.GetPartCnt(); ++i) parts.push_back(d.GetPartNo(i));
        return parts;
    }
    // Clicks a tool item of the sketch.
    void ClickItem(int id) {
        // Presses 2 px inside the item's top-left corner, then pumps messages so that posted
        // results arrive before the caller checks them.
        TToolBarX& bar = *Sketch().GetToolBar();
        owl::TRect r;
        ASSERT_TRUE(bar.GetItemRect(bar.CommandToIndex(id), r));
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
        owl::PumpMessages();
    }
    // The reference points into the tool bar and is only valid while its items stay unchanged.
    const TToolBarX::Item& Item(int id) {
        TToolBarX& bar = *Sketch().GetToolBar();
        return bar.ItemAt(bar.CommandToIndex(id));
    }
    // Menu index of the tab currently selected on the note's strip.
    int ShownMenu() {
        const TMenuControl& strip = note_->GetMenuControl();
        return strip.Tabs[strip.Selected].MenuIndex;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TSketchNote* note_ = nullptr;
    DWORD parcel_ = 0, split_ = 0, other_ = 0, traverse_ = 0;
};

TEST_F(SketchTest, AddingMarkedPartsStopsAtARefusedOneAndRefreshesOnlyWhenTheLastWasAdded) {
    struct Case {
        bool replace;
        bool refuseSecond;
        size_t shown;
        int updates;  // after the set-up's own
    } const cases[] = {{false, false, 3, 1}, {false, true, 1, 0}, {true, true, 1, 1}, {true, false, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "replace " << c.replace << " refuse " << c.refuseSecond);
        // A fresh note for each case, so marks and shown parts from the previous case do not carry
        // over.
        delete note_;
        note_ = new TSketchNote(frame_);
        ASSERT_TRUE(note_->Create());
        sketchfilter::RefuseParts(c.refuseSecond ? std::vector<DWORD>{split_} : std::vector<DWORD>{});
        Mark({parcel_, split_, other_});
        // The note opened on the sketch's tab, so the sketch exists.
        const int before = Sketch().ViewUpdates();
        Sketch().SetDataType(2);
        note_->SendMessage(WM_COMMAND, c.replace ? 1251 : 1250, 0);
        EXPECT_EQ(Shown().size(), c.shown);
        EXPECT_EQ(Shown().front(), parcel_);
        EXPECT_EQ(Sketch().ViewUpdates(), before + c.updates);
        EXPECT_EQ(Sketch().GetDataType(), c.updates ? 0 : 2);
        EXPECT_EQ(ShownMenu(), LANDMENU_SKETCH);
        EXPECT_TRUE(Sketch().IsWindowVisible());
    }
}

TEST_F(SketchTest, ReplacingWithNoPartsClearsTheConditionsAndRefreshes) {
    TBinderKannizu& s = Sketch();
    const DWORD parts[] = {parcel_, other_};
    s.AddParts(parts, 2);
    s.GetDispDiz().AddTiban(1001);
    s.GetDispDiz().AddTenmei("K1");
    s.SetDataType(3);
    const int before = s.ViewUpdates();
    // Replacing with nothing empties the parts, the tiban and tenmei lists and the data type, and
    // refreshes once.
    s.ReplaceParts(nullptr, 0);
    EXPECT_EQ(s.GetDispDiz().GetPartCnt(), 0);
    EXPECT_EQ(s.GetDispDiz().GetTibanCnt(), 0);
    EXPECT_EQ(s.GetDispDiz().GetTenmeiCnt(), 0);
    EXPECT_EQ(s.GetDataType(), 0);
    EXPECT_EQ(s.ViewUpdates(), before + 1);
    // An empty add changes nothing and does not refresh.
    s.AddParts(nullptr, 0);
    EXPECT_EQ(s.ViewUpdates(), before + 1);
}

TEST_F(SketchTest, ToolItemsComeInTheirOrderWithTheLandPicturesAndTexts) {
    // Expected order of all 28 items. Ids below 1000 carry no bitmap (-1) and no text; ids 1000 to
    // 1002 carry a picture.
    const int ids[] = {1,  109, 110, 2,  3,  4,   5,   100, 101, 102, 103, 104,  105,  106,
                       22, 23,  13,  15, 21, 107, 108, 17,  18,  20,  111, 1000, 1001, 1002};
    TToolBarX& bar = *Sketch().GetToolBar();
    ASSERT_EQ(bar.ItemCount(), 28);
    for (int i = 0; i < 28; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(bar.ItemAt(i).id, ids[i]);
        if (ids[i] < 1000) {
            EXPECT_EQ(bar.ItemAt(i).bitmap, -1);
            EXPECT_EQ(bar.ItemAt(i).text, "");
        } else {
            EXPECT_GE(bar.ItemAt(i).bitmap, 0);
        }
    }
    EXPECT_EQ(Item(1000).text, "座標");
    EXPECT_EQ(Item(1001).text, "ﾃﾞｰﾀｺﾐｭﾆｹｰｼｮﾝ");
    // The two mode pictures differ, so item 1002's bitmap alone tells which mode is on.
    EXPECT_NE(Sketch().NoModeBitmap, Sketch().NameModeBitmap);
    EXPECT_STREQ(Sketch().GetClassName(), "TKannizu");
    EXPECT_STREQ(Sketch().GetCaption(), "簡易図");
    EXPECT_EQ(Sketch().GetId(), 0);
    EXPECT_TRUE(Sketch().Attr.Style & WS_CLIPSIBLINGS);
    EXPECT_TRUE(Sketch().Attr.ExStyle & WS_EX_STATICEDGE);
}

TEST_F(SketchTest, ModeItemTwiceRestoresTheInputModeAndItsText) {
    TBinderKannizu& s = Sketch();
    XCooWins wins(XS_KarvoData().GetBCooNs());
    struct Step {
        BOOL numbers;
        int zhy;
        const char* text;
    } const steps[] = {{TRUE, 0, "現在の座標入力モード：Ｎｏ"},
                       {FALSE, 1, "現在の座標入力モード：名称"},
                       {TRUE, 0, "現在の座標入力モード：Ｎｏ"}};
    // Step 0 is the state left by SetUp; each later step clicks 1002 once, so the third step
    // checks that two clicks return to number mode.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) ClickItem(1002);
        EXPECT_EQ(wins.IsInputModeNo(), steps[i].numbers);
        EXPECT_EQ(s.GetZhyMode(), steps[i].zhy);
        EXPECT_EQ(Item(1002).text, steps[i].text);
        EXPECT_EQ(Item(1002).bitmap, steps[i].zhy == 0 ? s.NoModeBitmap : s.NameModeBitmap);
        EXPECT_TRUE(Item(1002).enabled);
    }
    // While a sketch command runs the switch is disabled, and a click does nothing.
    ClickItem(13);
    // While a command runs, the state holds its command id, here 13.
    EXPECT_EQ(s.GetState(), 13);
    EXPECT_FALSE(Item(1002).enabled);
    ClickItem(1002);
    // Still number mode: the disabled switch ignored the click.
    EXPECT_TRUE(wins.IsInputModeNo());
}

TEST_F(SketchTest, HidingThePaneEndsTheCommandAndHidesTheVisibleInformationWindows) {
    note_->SelectTabByMenu(LANDMENU_SKETCH, 0, 0);
    TBinderKannizu& s = Sketch();
    ASSERT_TRUE(s.IsWindowVisible());
    // After clicking 100 and 102, information windows 0 and 2 are visible while window 1 was never
    // created; 13 then starts a command.
    ClickItem(100);
    ClickItem(102);
    ClickItem(13);
    ASSERT_TRUE(s.GetInfoWnd(0, false)->IsWindowVisible());
    ASSERT_TRUE(s.GetInfoWnd(2, false)->IsWindowVisible());
    ASSERT_EQ(s.GetInfoWnd(1, false), nullptr);
    // Selecting the programs tab hides the pane.
    note_->SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(0), -1, -1);
    EXPECT_FALSE(s.IsWindowVisible());
    // State 0 means the running command was ended by hiding.
    EXPECT_EQ(s.GetState(), 0);
    EXPECT_FALSE(s.GetInfoWnd(0, false)->IsWindowVisible());
    EXPECT_FALSE(s.GetInfoWnd(2, false)->IsWindowVisible());
    // Hiding does not create window 1.
    EXPECT_EQ(s.GetInfoWnd(1, false), nullptr);
}

TEST_F(SketchTest, PicksOpenThePartOrTheParcelGroupInTheHost) {
    struct Case {
        const char* name;
        UINT msg;
        int what;     // 0 parcel, 1 split, 2 group 1, 3 group 2, 4 zero
        int program;  // for 1127
        int view;     // -1 no jump
        int selProgram;
        int selected;  // 0 parcel, 1 split, 2 group 2 number, -1 not looked at
    } const cases[] = {
        {"part", 1126, 0, 0, 5, 1, 0},
        {"zero part", 1126, 4, 0, -1, 0, -1},
        {"group with the program's part", 1127, 2, 3, 5, 3, 1},
        {"group without it", 1127, 3, 3, 4, 3, 2},
        {"zero program", 1127, 2, 0, -1, 0, -1},
        {"zero group", 1127, 4, 3, -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host's part and program selection are cleared for each case, so the cases without a
        // jump can expect program 0.
        XS_KarvoData host;
        host.SetSelPart(nullptr, 0);
        host.SetSelProgramNo(0);
        // A command is started first, so each case also checks that the pick ends it (state 0).
        ClickItem(13);
        hostenv::ClearCalls();
        // wParam carries a part number for 1126, a group number for 1127, or 0.
        const WPARAM wp = c.what == 0   ? parcel_
                          : c.what == 1 ? split_
                          : c.what == 2 ? 1
                          : c.what == 3 ? 2
                                        : 0;
        // The program number goes in the low word of lParam.
        Sketch().SendMessage(c.msg, wp, MAKELPARAM(c.program, 0));
        EXPECT_EQ(Sketch().GetState(), 0);
        const std::vector<hostenv::Call> jumps = hostenv::CallsNamed("XS_KarvoData::Goto");
        if (c.view < 0) {
            EXPECT_TRUE(jumps.empty());
        } else {
            ASSERT_EQ(jumps.size(), 1u);
            EXPECT_EQ(jumps[0].args, (std::vector<std::string>{std::to_string(c.view)}));
        }
        const hostenv::Selection& sel = hostenv::CurrentSelection();
        EXPECT_EQ(sel.program, c.selProgram);
        if (c.selected >= 0) {
            ASSERT_EQ(sel.parts.size(), 1u);
            // Case "group with the program's part": group 1 with program 3 jumps to view 5 and
            // selects split_. Case "group without it": group 2 has no program-3 part, so it jumps
            // to view 4 and the selection holds the number 2.
            EXPECT_EQ(sel.parts[0], c.selected == 0 ? parcel_ : c.selected == 1 ? split_ : 2u);
        }
    }
}

TEST_F(SketchTest, CoordinateItemPostsTheHostInputAndThePopupCommandsReachTheNote) {
    note_->SelectTabByMenu(LANDMENU_SKETCH, 0, 0);
    note_->Commands.clear();
    // The coordinate item delivers command 1200 to the note.
    ClickItem(1000);
    EXPECT_EQ(note_->Commands, (std::vector<unsigned>{1200}));
    for (unsigned chosen : {1252u, 1253u}) {
        SCOPED_TRACE(chosen);
        note_->Commands.clear();
        // The scripted user answers the next pop-up with this id, and item 1001 passes the chosen
        // id on to the note.
        owl::ScriptedUser().AnswerPopupMenu(static_cast<int>(chosen));
        ClickItem(1001);
        EXPECT_EQ(note_->Commands, (std::vector<unsigned>{chosen}));
    }
    // The pop-up's items: the output of tool command 1207 and the SIMA output.
    owl::TPopupMenu menu;
    // FillCommPopup is static and fills a menu without a sketch window.
    TBinderKannizu::FillCommPopup(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    char text[64];
    const struct {
        UINT id;
        const char* text;
    } items[] = {{1252, "5\"FD 標準ﾌｫｰﾏｯﾄ出力"}, {1253, "SIMAﾌｫｰﾏｯﾄ出力"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(menu.GetMenuItemID(i), items[i].id);
        // GetMenuString returns the copied length, so 0 would mean the item has no text.
        ASSERT_GT(GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION), 0);
        EXPECT_STREQ(text, items[i].text);
    }
    // A dismissed pop-up sends nothing.
    note_->Commands.clear();
    // Answer 0 dismisses the pop-up.
    owl::ScriptedUser().AnswerPopupMenu(0);
    ClickItem(1001);
    EXPECT_TRUE(note_->Commands.empty());
    // Every pop-up the user met was scripted.
    EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty());
}

TEST_F(SketchTest, ShownSketchSuppliesTheSelectionWhereTheCommandAllowsIt) {
    const DWORD parts[] = {other_, parcel_};
    Sketch().AddParts(parts, 2);
    note_->SelectTabByMenu(LANDMENU_SKETCH, 0, 0);
    EXPECT_EQ(note_->SelectMarkedParts(true), 2);
    // The selection keeps the order in which the parts were added to the sketch.
    EXPECT_EQ(hostenv::CurrentSelection().parts, (std::vector<DWORD>{other_, parcel_}));
    // Resetting the scripted user makes the message-box count start here.
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    EXPECT_EQ(note_->SelectMarkedParts(false), 0);
    // A hidden sketch supplies nothing either.
    note_->SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(0), -1, -1);
    EXPECT_EQ(note_->SelectMarkedParts(true), 0);
    // Each of the two refused calls since the reset shows one message box.
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 2u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "マークして下さい。");
}

TEST_F(SketchTest, ProjectCalculationAddsTheProjectPartsToTheSketchWhenItSucceeds) {
    // CalcPrj is scripted to return 1, which the test treats as success.
    hostenv::ScriptResult("XCW_TOOL::CalcPrj", 1);
    TBinderKannizu& s = Sketch();
    s.SetDataType(2);
    const int before = s.ViewUpdates();
    note_->SendMessage(WM_COMMAND, 1111, 0);
    // After a successful calculation the sketch's project list holds traverse_ alone, the data
    // type is reset and the view refreshes once.
    EXPECT_EQ(s.Zentaizu(), (std::vector<DWORD>{traverse_}));
    EXPECT_EQ(s.GetDataType(), 0);
    EXPECT_EQ(s.ViewUpdates(), before + 1);
    // With a result of 0, the data type stays 2, so no refresh happened.
    hostenv::ScriptResult("XCW_TOOL::CalcPrj", 0);
    s.SetDataType(2);
    note_->SendMessage(WM_COMMAND, 1111, 0);
    EXPECT_EQ(s.GetDataType(), 2);
}

TEST_F(SketchTest, PaneDrawsTheOutlineAndPointsOfTheShownParts) {
    const DWORD parts[] = {parcel_};
    Sketch().AddParts(parts, 1);
    note_->SelectTabByMenu(LANDMENU_SKETCH, 0, 0);
    // Pumping lets the pane paint before its drawing calls are read.
    owl::PumpMessages();
    bool polyline = false, k1 = false, number = false;
    for (const gdi::Call& call : Sketch().DrawnCalls()) {
        polyline = polyline || call.name == "Polyline";
        k1 = k1 || (call.name == "TextOut" && call.text == "K1");
        number = number || (call.name == "TextOut" && call.text == "1");
    }
    EXPECT_TRUE(polyline);
    EXPECT_TRUE(number);
    // In number mode point labels are numbers, so the name K1 is never drawn.
    EXPECT_FALSE(k1);
}

}  // namespace

namespace {

// Loading saved conditions sets the binder's input mode and the sketch's
// coordinate mode with it.
TEST_F(SketchTest, LoadedConditionsSetTheSketchsCoordinateMode) {
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    XCooWins wins(bd);
    // The sequence 0, 1, 0 checks both directions and the return to the first mode.
    for (const int saved : {0, 1, 0}) {
        SCOPED_TRACE(saved);
        wins.SetInputMode(saved);
        ASSERT_TRUE(TochiSaveDiz(bd, note_).Save());
        // Flipping the mode between save and load ensures that Load, not the earlier setting,
        // restores it.
        wins.SetInputMode(1 - saved);
        TochiSaveDiz(bd, note_).Load();
        EXPECT_EQ(wins.IsInputModeNo() ? 1 : 0, saved);
        // Saved mode 1 pairs with zhy mode 0, and saved mode 0 with zhy mode 1.
        EXPECT_EQ(Sketch().GetZhyMode(), saved ? 0 : 1);
        EXPECT_EQ(Item(1002).text, saved ? "現在の座標入力モード：Ｎｏ" : "現在の座標入力モード：名称");
    }
}

// The refresh a tool command asks for after changing the data.
TEST_F(SketchTest, RefreshAfterAToolCommandResetsTheDataTypeAndShowsTheSketch) {
    // The pane is hidden first, so the refresh must show it again and select its tab.
    note_->SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(0), -1, -1);
    Sketch().SetDataType(2);
    const int before = Sketch().ViewUpdates();
    note_->RefreshSketch();
    EXPECT_EQ(Sketch().GetDataType(), 0);
    EXPECT_EQ(Sketch().ViewUpdates(), before + 1);
    EXPECT_EQ(ShownMenu(), LANDMENU_SKETCH);
    EXPECT_TRUE(Sketch().IsWindowVisible());
}

// A click inside the drawn outline of the parcel's part: the sketch picks
// the parcel group with that part's program, and the note opens the part.
TEST_F(SketchTest, AClickInsideTheParcelsOutlineOpensItsPartInTheHost) {
    note_->MoveWindow(0, 0, 1000, 700);  // the sketch draws in what the note shows of it
    // Marking only the parcel and replacing leaves it as the one shown part.
    Mark({parcel_});
    note_->SendMessage(WM_COMMAND, 1251, 0);
    TBinderKannizu& s = Sketch();
    owl::PumpMessages();
    long x = 0, y = 0;
    // The mean of the three vertices' view positions lies inside the triangle they draw.
    for (int no = 1; no <= 3; ++no) {
        owl::TPoint at;
        ASSERT_TRUE(s.PointOnView(no, at)) << no;
        x += at.x;
        y += at.y;
    }
    hostenv::ClearCalls();
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x / 3, y / 3));
    owl::PumpMessages();
    const std::vector<hostenv::Call> jumps = hostenv::CallsNamed("XS_KarvoData::Goto");
    ASSERT_EQ(jumps.size(), 1u);
    // View 5 with program 1: group 1's program-1 part is parcel_, the same result as the "part"
    // pick case.
    EXPECT_EQ(jumps[0].args, (std::vector<std::string>{"5"}));
    const hostenv::Selection& sel = hostenv::CurrentSelection();
    EXPECT_EQ(sel.program, 1);
    ASSERT_EQ(sel.parts.size(), 1u);
    EXPECT_EQ(sel.parts[0], parcel_);
}

}  // namespace
