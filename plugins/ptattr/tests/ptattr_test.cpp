// PtAttr's command pieces with a scripted user: the placement (blocks, texts,
// marks, one undo step per point), the settings dialog's ranges, show/hide
// rules and immediate labels and font, the choice dialog, the highlight marks
// and the three modes.
#include "ptattr/PtAttr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cmdcursor/cmdinf.h"
#include "drawing/zumen.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "markpicker/markpicker.h"
#include "owl/gdiobjects.h"
#include "owl/scripted_user.h"
#include "ptattr/SetAttrDlg.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

// Visible 800 by 600 popup window that serves as the page's parent, so the highlight marks drawn
// on it are recorded in DrawnCalls.
class Screen : public owl::TWindow {
public:
    Screen() : owl::TWindow(nullptr, "page") {
        Attr.Style = WS_POPUP | WS_VISIBLE;
        Attr.W = 800;
        Attr.H = 600;
    }
};

class PtAttrTest : public ::testing::Test {
protected:
    // PtAttrState is shared by every call into the module and holds the labels, the font and the
    // shown marks. It is replaced by a fresh PtAttrModule so a test never starts with an earlier
    // test's state.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        PtAttrState() = PtAttrModule();
        z = ZUMEN::Make(2);
        page()->SetMBWindow(&bar);
        // Survey X is north: paper x = Y / 10, paper y = X / 10 (1:10 000 in mm).
        page()->SetCoordToPaper(MTRX(0, 0.1, 0.1, 0, 0, 0));
        // On screen, point 3 (100, 200) appears at (200, 900) and point 9 at (900, 100).
        page()->SetCoordToScreen(MTRX(0, -1, 1, 0, 0, 1000));  // x' = Y, y' = 1000 - X
        // The window must exist before it becomes the page's parent, so a failure stops SetUp at
        // once.
        ASSERT_TRUE(screen.Create());
        page()->SetParent(&screen);
        cursor.zumen = z.get();
        inf.zumen = z.get();
        inf.cursor = &cursor;
        db().Set(3, 100.0, 200.0, 5.5, "P3");
        // Point 7 is stored without a name, so its block gets no name line.
        db().Set(7, 150.0, 260.0, 6.25, "");
        db().Set(9, 900.0, 900.0, 1.0, "FAR");
    }
    // The screen is destroyed before the scripted-user check, so the mark window is gone whether
    // or not that check passes.
    void TearDown() override {
        screen.Destroy();
        EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty());
    }
    XPSW* page() { return z->GetXPSW(); }
    ZAHYOU_MNG& db() { return z->GetSHDB()->Zahyou(); }
    DEM* dem() { return z->GetDEM(); }
    // Counts every Arc call drawn on the screen since it was created. The total only grows, so the
    // tests compare running totals.
    size_t Arcs() {
        size_t n = 0;
        for (const gdi::Call& c : screen.DrawnCalls()) n += c.name == "Arc";
        return n;
    }
    std::string Ini(const char* key) {
        char buf[64] = {};
        XGETPRIVATEPROFILESTRING("PtAttr", key, "<none>", buf, sizeof buf);
        return buf;
    }
    // Settings read from the INI, with the three labels taken from the module state, where PtAttr
    // keeps them.
    AttrSettings Loaded() {
        AttrSettings s;
        LoadAttrSettings(s);
        s.XMonji = PtAttrState().XMonji;
        s.YMonji = PtAttrState().YMonji;
        s.ZMonji = PtAttrState().ZMonji;
        return s;
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    Screen screen;
    TPswMBWindow bar;
    GCSR cursor;
    CMDINF inf;
};

// The second point has no name, so its block is one line shorter. Each block closes its own undo
// step and asks for one redraw.
TEST_F(PtAttrTest, PlacesOneBlockAndOneUndoStepPerPoint) {
    AttrSettings s = Loaded();
    z->GetSHDB()->MarkCodes()[31] = 555;  // mark number 16
    ZAHYOU_TBL list(z->GetSHDB());
    list.Append(3);
    list.Append(7);
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)});
    ASSERT_EQ(PlaceAttributes(z->GetSHDB(), dem(), z->GetDEMDRW(), page(), &list, &s), 1);
    ASSERT_EQ(dem()->BlockCount(), 2u);
    EXPECT_EQ(dem()->UndoSteps(), 2u);
    const DEMBLOCK* b = dem()->Block(1);
    ASSERT_EQ(b->kind, 152);
    // Number, name, X, Y, Z and the mark. Paper point (20, 10); n = 5,
    // h = 2: the first line at (22, 13), mapped back to coordinates.
    ASSERT_EQ(b->elems.size(), 6u);
    EXPECT_EQ(b->elems[0].text, "3");
    EXPECT_EQ(b->elems[1].text, "P3");
    EXPECT_EQ(b->elems[2].text, "100.000");
    EXPECT_EQ(b->elems[3].text, "200.000");
    EXPECT_EQ(b->elems[4].text, "  5.500");
    // Point 3's first line sits at paper (22, 13), which maps back to X = 13 * 10 = 130 and Y = 22
    // * 10 = 220.
    EXPECT_NEAR(b->elems[0].pts[0].x, 130.0, 1e-9);
    EXPECT_NEAR(b->elems[0].pts[0].y, 220.0, 1e-9);
    // The name line sits one text height lower on paper, at paper y 11, so its X is 110.
    EXPECT_NEAR(b->elems[1].pts[0].x, 110.0, 1e-9);
    EXPECT_EQ(b->elems[5].refcode, 555);
    EXPECT_EQ(b->elems[5].pts[0], PT(100.0, 200.0));
    EXPECT_EQ(b->elems[0].meas.Size(), 2.0);
    EXPECT_EQ(b->elems[0].attr.layer, 1);
    // The second point has no name: four lines and the mark.
    EXPECT_EQ(dem()->Block(2)->elems.size(), 5u);
    EXPECT_EQ(z->GetDEMDRW()->Redrawn().size(), 2u);
    EXPECT_EQ(s.PmkCode, 16);  // the plot-mark number again after the dialog
}

// Cancel returns 0, places no block and closes no undo step. A label typed in the dialog and the
// font chosen there still reach the module state straight away.
TEST_F(PtAttrTest, CancelPlacesNothingButHandsTheEditsBack) {
    AttrSettings s = Loaded();
    s.MjFlag = 1;
    ZAHYOU_TBL list(z->GetSHDB());
    list.Append(3);
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Check(100, false), owl::SetText(200, "Ｘ＝"),
                                                    owl::Select(112, 4), owl::Press(IDCANCEL)});
    EXPECT_EQ(PlaceAttributes(z->GetSHDB(), dem(), z->GetDEMDRW(), page(), &list, &s), 0);
    EXPECT_EQ(dem()->BlockCount(), 0u);
    EXPECT_EQ(dem()->UndoSteps(), 0u);
    EXPECT_STREQ(PtAttrState().XMonji, "Ｘ＝");  // the label went to the module at once
    EXPECT_EQ(PtAttrState().font, 4);
    EXPECT_EQ(s.PmkCode, 16);
}

// A block left with no elements is deleted, but its undo step is still closed, so the step count
// stays at one.
TEST_F(PtAttrTest, EmptyBlockIsDeletedAndTheUndoStepStillClosed) {
    AttrSettings s = Loaded();
    s.NoSw = s.XSw = s.YSw = s.ZSw = s.PmkSw = 0;  // only the name, and point 7 has none
    ZAHYOU_TBL list(z->GetSHDB());
    list.Append(7);
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)});
    EXPECT_EQ(PlaceAttributes(z->GetSHDB(), dem(), z->GetDEMDRW(), page(), &list, &s), 1);
    EXPECT_EQ(dem()->ElementCount(), 0u);
    EXPECT_TRUE(dem()->Block(1) == nullptr || dem()->Block(1)->deleted);
    EXPECT_EQ(dem()->UndoSteps(), 1u);
}

// An empty list returns 0 without opening the dialog. No answer is scripted, so an opened dialog
// would fail the test at TearDown.
TEST_F(PtAttrTest, EmptyListShowsNoDialog) {
    AttrSettings s = Loaded();
    ZAHYOU_TBL list(z->GetSHDB());
    EXPECT_EQ(PlaceAttributes(z->GetSHDB(), dem(), z->GetDEMDRW(), page(), &list, &s), 0);
}

// Moving the focus to control 100 checks the typed entries: a size of 0.1 and a Keta of 7 are
// refused and shown again as " 2.0" and "3". With MjFlag off, the labels 200 and 203 are hidden.
// Switching MjFlag on shows the X label, but the Z label stays hidden because Z is switched off.
TEST_F(PtAttrTest, DialogRefusesOutOfRangeEntriesAndFollowsTheLabelRules) {
    AttrSettings s = Loaded();
    s.Color = 77;  // out of the colour table: shown as 1
    s.Layer = 40;
    bool labels_hidden = false, x_label_shown = false, z_label_hidden = false;
    std::string size_text, keta_text;
    owl::ScriptedUser().AnswerDialog(
        "SetAttrDlg", {owl::SetText(106, "0.1"), owl::SetText(107, "7.5"), owl::SetText(130, "7"),
                       owl::Focus(100), owl::Do([&](owl::TDialog& d) {
                           char buf[32] = {};
                           d.ChildWithId(106)->GetWindowText(buf, sizeof buf);
                           size_text = buf;
                           d.ChildWithId(130)->GetWindowText(buf, sizeof buf);
                           keta_text = buf;
                           labels_hidden = !d.ChildWithId(200)->IsWindowVisible() &&
                                           !d.ChildWithId(203)->IsWindowVisible();
                       }),
                       owl::Check(104, false), owl::Check(108, true), owl::Do([&](owl::TDialog& d) {
                           x_label_shown = d.ChildWithId(200)->IsWindowVisible();
                           z_label_hidden = !d.ChildWithId(202)->IsWindowVisible();
                       }),
                       owl::Check(301), owl::Check(405), owl::Press(IDOK)});
    EXPECT_EQ(RunSetAttrDlg(nullptr, &s), 1);
    EXPECT_EQ(size_text, " 2.0");
    EXPECT_EQ(keta_text, "3");
    EXPECT_TRUE(labels_hidden);
    EXPECT_TRUE(x_label_shown);
    EXPECT_TRUE(z_label_hidden);
    EXPECT_EQ(s.StrSize, 2.0);
    EXPECT_EQ(s.PmkSize, 7.5);
    EXPECT_EQ(s.KETA, 3);
    EXPECT_EQ(s.ZSw, 0);
    EXPECT_EQ(s.MjFlag, 1);
    EXPECT_EQ(s.BAFlag, 2);
    EXPECT_EQ(s.HKFlag, 5);
    EXPECT_EQ(s.Color, 1);
    EXPECT_EQ(s.Layer, 1);
}

// Button 109 shows the mark list, and choosing an entry hides it again, both in the dialog and in
// the static ListShown.
TEST_F(PtAttrTest, MarkListPicksTheNumberAndPositionIsKeptInRange) {
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/SDB.PMF", "marks");
    AttrSettings s = Loaded();
    s.HKFlag = -1;  // read as unsigned: past 7
    bool shown = false, hidden_after = false;
    owl::ScriptedUser().AnswerDialog(
        "SetAttrDlg", {owl::Press(109), owl::Do([&](owl::TDialog& d) {
                           auto& dlg = static_cast<SetAttrDlg&>(d);
                           shown = SetAttrDlg::ListShown() && dlg.MarkList()->IsWindowVisible();
                           dlg.MarkList()->Choose(40);
                           hidden_after = !SetAttrDlg::ListShown() && !dlg.MarkList()->IsWindowVisible();
                       }),
                       owl::Press(IDOK)});
    EXPECT_EQ(RunSetAttrDlg(nullptr, &s), 1);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(hidden_after);
    EXPECT_EQ(s.PmkCode, 25);  // the list's code 40 less 15
    EXPECT_EQ(s.HKFlag, 7);
}

// With X, Y and Z all switched off, OK clears MjFlag even though it was set.
TEST_F(PtAttrTest, NoCoordinateSwitchedClearsTheLabelFlag) {
    AttrSettings s = Loaded();
    s.XSw = s.YSw = s.ZSw = 0;
    s.MjFlag = 1;
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)});
    EXPECT_EQ(RunSetAttrDlg(nullptr, &s), 1);
    EXPECT_EQ(s.MjFlag, 0);
}

// The caption and the button labels come from the arguments, and button 121 gives choice 2. With a
// count of 2, the third button 122 is hidden, and OK without a choice returns 0 and leaves the
// choice value untouched.
TEST_F(PtAttrTest, ChoiceDialogNeedsAChoiceButton) {
    char a[] = "１点指定", b[] = "領域指定", c[] = "全座標値";
    char* labels[3] = {a, b, c};
    uint16_t choice = 9;
    std::string caption, second;
    owl::ScriptedUser().AnswerDialog("SelectFuncDlg", {owl::Do([&](owl::TDialog& d) {
                                                           caption = d.GetCaptionText();
                                                           second = d.ChildWithId(121)->GetText();
                                                       }),
                                                       owl::Press(121)});
    EXPECT_EQ(RunSelectFuncDlg(nullptr, "座標属性配置", 3, labels, &choice), 1);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(caption, "座標属性配置");
    EXPECT_EQ(second, "領域指定");

    bool third_hidden = false;
    owl::ScriptedUser().AnswerDialog("SelectFuncDlg", {owl::Do([&](owl::TDialog& d) {
                                         third_hidden = !d.ChildWithId(122)->IsWindowVisible();
                                         d.CloseWindow(IDOK);  // OK without a choice
                                     })});
    choice = 9;
    EXPECT_EQ(RunSelectFuncDlg(nullptr, "x", 2, labels, &choice), 0);
    EXPECT_EQ(choice, 9);
    EXPECT_TRUE(third_hidden);
}

// Each mark is a circle drawn as two arcs with an R2_NOTXORPEN pen, so drawing it a second time
// removes it. The radius is 5 when the screen is wider than 1000 pixels and 3 otherwise. The arc
// box runs from x - r to x + r + 1.
TEST_F(PtAttrTest, MarksAreDrawnRedrawnOnRepaintAndRemoved) {
    ZAHYOU_TBL list(z->GetSHDB());
    list.Append(3);  // screen (200, 900)
    list.Append(9);  // screen (900, 100)
    db().Set(11, -5000.0, 10.0, 0, "OFF");
    // Point 11 maps to screen (10, 6000), below the 600-pixel window, so it gets no circle.
    list.Append(11);  // screen (10, 6000): outside, no circle
    ShowMarks(page(), &list);
    EXPECT_EQ(CurrentMarks(), &list);
    EXPECT_NE(page()->RepaintHook(), nullptr);
    EXPECT_EQ(Arcs(), 4u);  // two arcs per circle
    bool notxor = false;
    for (const gdi::Call& c : screen.DrawnCalls())
        notxor |= c.name == "SetROP2" && !c.args.empty() && c.args.back() == R2_NOTXORPEN;
    EXPECT_TRUE(notxor);
    const int r = GetSystemMetrics(SM_CXSCREEN) > 1000 ? 5 : 3;
    EXPECT_NE(screen.DrawnCalls().end(),
              std::find_if(screen.DrawnCalls().begin(), screen.DrawnCalls().end(), [&](const gdi::Call& c) {
                  return c.name == "Arc" && c.args.size() >= 4 && c.args[0] == 200 - r &&
                         c.args[1] == 900 - r && c.args[2] == 200 + r + 1;
              }));

    {
        owl::TClientDC dc(screen.GetHandle());
        owl::TRect rect(0, 0, 800, 600);
        // Repainting runs the page's repaint hook, which draws the current marks again: 4 more
        // arcs.
        page()->Repaint(dc, rect);
    }
    EXPECT_EQ(Arcs(), 8u);

    ZAHYOU_TBL other(z->GetSHDB());
    other.Append(7);
    ShowMarks(page(), &other);  // erases the first set, then draws the second
    // Erasing the first set takes 4 arcs and drawing point 7 takes 2, so the total becomes 8 + 4 +
    // 2.
    EXPECT_EQ(Arcs(), 8u + 4u + 2u);
    EraseMarks(page());
    // Erasing draws the remaining circle once more (2 arcs) and clears both the current list and
    // the repaint hook, so the later repaint and the second erase draw nothing.
    EXPECT_EQ(Arcs(), 16u);
    EXPECT_EQ(CurrentMarks(), nullptr);
    EXPECT_EQ(page()->RepaintHook(), nullptr);
    {
        owl::TClientDC dc(screen.GetHandle());
        owl::TRect rect(0, 0, 800, 600);
        page()->Repaint(dc, rect);
    }
    EXPECT_EQ(Arcs(), 16u);
    EraseMarks(page());  // nothing shown: nothing drawn
    EXPECT_EQ(Arcs(), 16u);
}

// While the settings dialog is open, the picked point's circle is shown (2 arcs). After the dialog
// it is erased (2 more) and no marks remain current.
TEST_F(PtAttrTest, MarksShowWhileTheSettingsDialogIsOpen) {
    bool shown = false;
    size_t arcs = 0;
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Do([&](owl::TDialog&) {
                                                        shown = CurrentMarks() != nullptr;
                                                        arcs = Arcs();
                                                    }),
                                                    owl::Press(IDOK)});
    cursor.ScriptPoint(PT(20.1, 9.9));
    PickOnePoint(&inf);
    EXPECT_TRUE(shown);
    EXPECT_EQ(arcs, 2u);
    EXPECT_EQ(Arcs(), 4u);
    EXPECT_EQ(CurrentMarks(), nullptr);
}

// The dialog answer is scripted for two uses. The pick at (5000, 5000) finds no point within reach
// and opens no dialog, so only the two picks of point 3 draw blocks.
TEST_F(PtAttrTest, OnePointModePicksUntilTheCursorEnds) {
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)}, 2);
    cursor.ScriptPoint(PT(20, 10));      // point 3
    cursor.ScriptPoint(PT(5000, 5000));  // nothing within reach
    cursor.ScriptPoint(PT(20, 10));      // point 3 again
    PickOnePoint(&inf);
    EXPECT_EQ(dem()->BlockCount(), 2u);
    EXPECT_EQ(dem()->UndoSteps(), 2u);
    EXPECT_EQ(bar.Depth(), 0u);
    // The settings are saved when the mode ends, so NoSw reads "1" afterwards.
    EXPECT_EQ(bar.Shown().back(), "対象となる点を指示してください");
    EXPECT_EQ(Ini("NoSw"), "1");  // saved at the end of the mode
}

// The corners (26, 20) and (10, 5) are put in order into x 10 to 26 and y 5 to 20. Only a point
// strictly inside is taken: 3 at (20, 10) is, while 7 on x = 26 and 9 far out are not.
TEST_F(PtAttrTest, AreaModeTakesPointsStrictlyInside) {
    // Paper points: 3 at (20, 10), 7 at (26, 15), 9 at (90, 90).
    cursor.ScriptBox(RECTX(26, 20, 10, 5));  // corners in any order; 7 lies on the edge x = 26
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)});
    PickArea(&inf);
    ASSERT_EQ(dem()->BlockCount(), 1u);
    EXPECT_EQ(dem()->Block(1)->elems[0].text, "3");
    EXPECT_EQ(bar.Shown().back(), "対象となる領域を二点指示してください");
}

// All 10003 points lie inside the box: each has paper x 10 and paper y between 10 and about 11.
// Only the numbers 0 to 9999 are placed, so the last block carries "9999". Everything but the
// number is switched off and saved, so each block stays small.
TEST_F(PtAttrTest, AreaModeKeepsTheLowestTenThousandNumbers) {
    db().Clear();
    for (uint16_t n = 0; n < 10003; ++n) db().Set(n, 100.0 + n * 0.001, 100.0, 0, "");
    cursor.ScriptBox(RECTX(0, 0, 50, 50));
    AttrSettings s = Loaded();
    s.NameSw = s.XSw = s.YSw = s.ZSw = s.PmkSw = 0;
    SaveAttrSettings(s);
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)});
    PickArea(&inf);
    EXPECT_EQ(dem()->BlockCount(), 10000u);
    EXPECT_EQ(dem()->UndoSteps(), 10000u);
    EXPECT_EQ(dem()->Block(10000)->elems[0].text, "9999");
}

// The all mode places every stored point in number order, so the third block is point 9, "FAR". An
// empty coordinate manager opens no dialog, but the settings are still saved.
TEST_F(PtAttrTest, AllModeAndAnEmptyCoordinateManager) {
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)});
    PickAll(&inf);
    EXPECT_EQ(dem()->BlockCount(), 3u);
    EXPECT_EQ(dem()->Block(3)->elems[1].text, "FAR");

    db().Clear();
    XWRITEPRIVATEPROFILESTRING("PtAttr", "NoSw", "0");
    PickAll(&inf);  // no dialog, settings still saved
    EXPECT_EQ(dem()->BlockCount(), 3u);
    EXPECT_EQ(Ini("NoSw"), "0");
}

// Each case makes the save fail in a different place. Either way, a single error box owned by the
// screen window reports it, the drawing still goes ahead, and NoSw keeps the 0 stored before.
TEST_F(PtAttrTest, SettingsThatCannotBeSavedAreToldAtTheEndOfTheMode) {
    struct Case {
        const char* what;
        bool refuse_ini;     // the host INI refuses every key
        bool fail_the_file;  // EdPmkx.diz is read-only
    } const cases[] = {{"a refused key", true, false}, {"the settings file", false, true}};
    // The folder must exist so that the settings file path can be written and then made read-only.
    std::filesystem::create_directories(win::MapPath("\\Karvo\\System\\CadData"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case so the message-box list holds only this case's box.
        owl::ScriptedUser().Reset();
        XWRITEPRIVATEPROFILESTRING("PtAttr", "NoSw", "0");
        if (c.refuse_ini) hostenv::ScriptResult("XWRITEPRIVATEPROFILESTRING", 0);
        const std::filesystem::path diz = win::MapPath(EdPmkxPath());
        if (c.fail_the_file) {
            // A zero-filled file of the full size is written first and then set to read-only, so
            // the module's write to it fails.
            ASSERT_TRUE(win::WriteFileAtomic(EdPmkxPath(), std::string(EDPMKX_SIZE, '\0')));
            std::filesystem::permissions(diz, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
        }
        owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Check(100, true), owl::Press(IDOK)});  // NoSw on
        owl::ScriptedUser().AnswerMessageBox(1, "座標属性配置");
        PickAll(&inf);
        hostenv::ClearScriptResults();
        // The read-only file is removed so the next case and later tests can write it again.
        if (c.fail_the_file) std::filesystem::remove(diz);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "座標属性の設定を保存できませんでした。");
        EXPECT_EQ(boxes[0].flags, 0x10u);
        EXPECT_EQ(boxes[0].owner, screen.GetHandle());
        EXPECT_EQ(Ini("NoSw"), "0");  // the save stopped at its first failure
        // The blocks pile up across cases, three per PickAll: 3 after the first case and 6 after
        // the second.
        EXPECT_EQ(dem()->BlockCount(), 3u * (&c - cases + 1));
    }
}

}  // namespace
