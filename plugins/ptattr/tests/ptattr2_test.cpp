// PtAttr2's command pieces with a scripted user: drawing one place (texts at
// paper positions, mark at the exact point, flag 0x80 by matrix area), the
// picking loop with and without confirmation, and JokenDlg's OK, Cancel,
// range checks, help context, colour and layer ranges and the mark list.
#include "ptattr/PtAttr2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "cmdcursor/cmdinf.h"
#include "drawing/zumen.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "markpicker/markpicker.h"
#include "owl/scripted_user.h"
#include "ptattr/PtAttr2Dlg.h"

namespace {

// Fixture for PtAttr2's pieces. The coordinate-to-paper matrix gives paper x = 0.5 X + 10 and
// paper y = 0.5 Y + 20; for example, X 100.123 lands at paper x 60.0615.
class PtAttr2Test : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        z = ZUMEN::Make(2);
        z->GetXPSW()->SetMBWindow(&bar);
        z->GetXPSW()->SetCoordToPaper(MTRX(0.5, 0, 0, 0.5, 10, 20));
        cursor.zumen = z.get();
        inf.zumen = z.get();
        inf.cursor = &cursor;
    }
    void TearDown() override { EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty()); }
    // Returns the highest-numbered block, which is the one added last. It is null when no block
    // exists.
    const DEMBLOCK* LastBlock() {
        return z->GetDEM()->Block(static_cast<uint16_t>(z->GetDEM()->BlockCount()));
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    TPswMBWindow bar;
    GCSR cursor;
    CMDINF inf;
};

// DrawPointInfo gets two points. The rounded one supplies the texts and their positions; the exact
// one places the mark.
TEST_F(PtAttr2Test, DrawsTextsAtPaperPositionsAndTheMarkAtTheExactPoint) {
    PointInfoSettings s;
    s.Font = 3;
    s.Layer = 4;
    s.Color = 9;
    // The mark element takes its refcode from this table entry, which is the 777 checked below.
    z->GetSHDB()->MarkCodes()[16] = 777;
    ASSERT_EQ(DrawPointInfo(z->GetSHDB(), z->GetDEM(), z->GetDEMDRW(), z->GetXPSW(), s, PT(100.123, 200.457),
                            PT(100.1234, 200.4567)),
              1);
    const DEMBLOCK* b = LastBlock();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, 152);
    EXPECT_EQ(b->flags & 0x80, 0);  // no matrix area on the page
    ASSERT_EQ(b->elems.size(), 3u);
    EXPECT_EQ(b->elems[0].text, "100.123");
    // The X text starts one text height (StrSize 2) to the right of the rounded point's paper x
    // 60.0615.
    EXPECT_NEAR(b->elems[0].pts[0].x, 60.0615 + 2.0, 1e-9);
    EXPECT_NEAR(b->elems[0].pts[0].y, 120.2285, 1e-9);
    EXPECT_EQ(b->elems[1].text, "200.457");
    // The Y line keeps the same x and is one text height lower: 120.2285 - 2 = 118.2285.
    EXPECT_NEAR(b->elems[1].pts[0].x, 62.0615, 1e-9);
    EXPECT_NEAR(b->elems[1].pts[0].y, 118.2285, 1e-9);
    EXPECT_EQ(b->elems[0].meas.Size(), 2.0);
    // Only the low four bits of the text font carry the Font setting.
    EXPECT_EQ(b->elems[0].meas.Font() & 0x0F, 3);
    EXPECT_EQ(b->elems[0].attr.layer, 4);
    EXPECT_EQ(b->elems[0].attr.color, 9);
    EXPECT_EQ(b->elems[2].refcode, 777);
    // Mark at the exact point: 0.5 * 100.1234 + 10 = 60.0617 and 0.5 * 200.4567 + 20 = 120.22835.
    EXPECT_NEAR(b->elems[2].pts[0].x, 60.0617, 1e-9);
    EXPECT_NEAR(b->elems[2].pts[0].y, 120.22835, 1e-9);
    EXPECT_EQ(b->elems[2].size, 2.0);
    // Each drawn place asks for exactly one redraw, in mode 0.
    ASSERT_EQ(z->GetDEMDRW()->Redrawn().size(), 1u);
    EXPECT_EQ(z->GetDEMDRW()->Redrawn()[0].mode, 0);

    const PT square[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    // Adding a unit square as a matrix area on the current page makes the next block carry flag
    // 0x80. With PmkSw 0, that block also has no mark, leaving two elements.
    z->GetXPSW()->MtrxAreaAdd(square, 5, MTRX(), z->GetXPSW()->Page(), 1, 0);
    s.PmkSw = 0;
    DrawPointInfo(z->GetSHDB(), z->GetDEM(), z->GetDEMDRW(), z->GetXPSW(), s, PT(1, 2), PT(1, 2));
    EXPECT_EQ(LastBlock()->flags & 0x80, 0x80);
    EXPECT_EQ(LastBlock()->elems.size(), 2u);
}

// Without confirmation, every scripted place is drawn. The loop ends when the cursor runs out of
// points, and that ending pass also closes an undo step.
TEST_F(PtAttr2Test, LoopDrawsEveryPlaceWithoutConfirmationAndClosesAnUndoStepPerPass) {
    PointInfoSettings s;
    cursor.ScriptPoint(PT(60, 120));
    cursor.ScriptPoint(PT(70, 130));
    PointInfoLoop(&inf, s);
    EXPECT_EQ(z->GetDEM()->BlockCount(), 2u);
    EXPECT_EQ(z->GetDEM()->UndoSteps(), 3u);           // two places and the ending pass
    EXPECT_EQ(LastBlock()->elems[0].text, "120.000");  // (70 - 10) / 0.5
    EXPECT_EQ(bar.Depth(), 0u);
    ASSERT_FALSE(bar.Shown().empty());
    // The last prompt shown on the message bar is the place prompt, and a bar depth of 0 means it
    // was popped when the loop ended.
    EXPECT_EQ(bar.Shown().back(), "場所を指定してください。");
}

// Three picks at the same place, answered yes, then no, then closed. The first dialog's control
// 700 shows X with Keta 1: (60.06 - 10) / 0.5 = 100.12, shown as "100.1".
TEST_F(PtAttr2Test, ConfirmationYesNoAndClose) {
    PointInfoSettings s;
    s.QSw = 1;
    s.Keta = 1;
    std::string shown;
    owl::ScriptedUser().AnswerDialog("Kakunin", {owl::Do([&](owl::TDialog& d) {
                                                     char buf[32] = {};
                                                     d.ChildWithId(700)->GetWindowText(buf, sizeof buf);
                                                     shown = buf;
                                                 }),
                                                 owl::Press(6)});
    owl::ScriptedUser().AnswerDialog("Kakunin", {owl::Press(7)});
    // Destroying the dialog with IDCANCEL draws nothing either. Only the yes answer leaves a
    // block.
    owl::ScriptedUser().AnswerDialog("Kakunin", {owl::Do([](owl::TDialog& d) { d.Destroy(IDCANCEL); })});
    for (int i = 0; i < 3; ++i) cursor.ScriptPoint(PT(60.06, 120));
    PointInfoLoop(&inf, s);
    EXPECT_EQ(shown, "100.1");
    EXPECT_EQ(z->GetDEM()->BlockCount(), 1u);
    // Three passes and the ending pass each close an undo step: 4.
    EXPECT_EQ(z->GetDEM()->UndoSteps(), 4u);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

// With Keta 0, controls 700 (X) and 701 (Y) show whole numbers without a decimal point. Execute
// returns the button pressed, here 7.
TEST_F(PtAttr2Test, ConfirmationShowsWholeNumbersWithNoDecimals) {
    PointInfoSettings s;
    s.Keta = 0;
    std::string x, y;
    owl::ScriptedUser().AnswerDialog("Kakunin", {owl::Do([&](owl::TDialog& d) {
                                                     x = d.ChildWithId(700)->GetText();
                                                     y = d.ChildWithId(701)->GetText();
                                                 }),
                                                 owl::Press(7)});
    KakuninDlg dialog(nullptr, PT(100.0, -3.0), s);
    EXPECT_EQ(dialog.Execute(), 7);
    EXPECT_EQ(x, "100");
    EXPECT_EQ(y, "-3");
}

TEST_F(PtAttr2Test, JokenOkTakesEntriesWithinRangeAndKeepsThePreviousOtherwise) {
    PointInfoSettings s;
    s.StrSize = 3.0;
    s.PmkSize = 4.0;
    s.Keta = 2;
    // Out-of-range colour and layer values are shown as 1 and come back as 1 after OK.
    s.Color = 200;  // out of range: shown and kept as 1
    s.Layer = 0;
    size_t depth = 0;
    owl::ScriptedUser().AnswerDialog(
        "Joken", {owl::Do([&](owl::TDialog&) { depth = inf.HelpDepth(); }), owl::SetText(300, "0.1"),
                  owl::SetText(401, "5.5"), owl::SetText(304, "9"), owl::Check(404), owl::Check(405),
                  owl::SetText(406, ""), owl::SetText(407, "北="), owl::Check(505), owl::Check(603),
                  owl::Select(303, 5), owl::Press(9), owl::Press(IDOK)});
    {
        JokenDlg dialog(nullptr, &s, &inf);
        EXPECT_EQ(dialog.Execute(), IDOK);
    }
    EXPECT_EQ(depth, 1u);
    EXPECT_EQ(inf.HelpDepth(), 0u);
    EXPECT_EQ(inf.HelpOpened(), (std::vector<long>{0x13B78}));
    EXPECT_EQ(s.StrSize, 3.0);
    EXPECT_EQ(s.PmkSize, 5.5);
    EXPECT_EQ(s.Keta, 2);
    EXPECT_EQ(s.QSw, 1);
    EXPECT_EQ(s.MjFlag, 1);
    EXPECT_STREQ(s.XMonji, "X=");  // an emptied label keeps the previous one
    EXPECT_STREQ(s.YMonji, "北=");
    EXPECT_EQ(s.BAFlag, 2);
    EXPECT_EQ(s.HKFlag, 3);
    EXPECT_EQ(s.Font, 5);
    EXPECT_EQ(s.Color, 1);
    EXPECT_EQ(s.Layer, 1);
}

// Edits made in the dialog reach the caller's record only on OK. Cancel also leaves the help
// context.
TEST_F(PtAttr2Test, JokenCancelLeavesTheCallersRecord) {
    PointInfoSettings s;
    s.StrSize = 3.0;
    owl::ScriptedUser().AnswerDialog("Joken",
                                     {owl::SetText(300, "5.0"), owl::Check(404), owl::Press(IDCANCEL)});
    {
        JokenDlg dialog(nullptr, &s, &inf);
        EXPECT_EQ(dialog.Execute(), IDCANCEL);
    }
    EXPECT_EQ(s.StrSize, 3.0);
    EXPECT_EQ(s.QSw, 0);
    EXPECT_EQ(inf.HelpDepth(), 0u);
}

// Starting at colour 30, two line-downs and then SB_BOTTOM must stop at the table's last colour,
// 31, rather than run past it.
TEST_F(PtAttr2Test, JokenColourWindowScrollsWithinTheTable) {
    PointInfoSettings s;
    s.Color = 30;
    owl::ScriptedUser().AnswerDialog("Joken", {owl::Do([](owl::TDialog& d) {
                                                   auto& j = static_cast<JokenDlg&>(d);
                                                   ASSERT_NE(j.ColourWindow(), nullptr);
                                                   j.ColourWindow()->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
                                                   j.ColourWindow()->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
                                                   j.ColourWindow()->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
                                               }),
                                               owl::Press(IDOK)});
    {
        JokenDlg dialog(nullptr, &s, &inf);
        dialog.Execute();
    }
    EXPECT_EQ(s.Color, 31);
}

// Button 402 shows the mark list only when SDB.PMF exists under the host root. Choosing list code
// 40 then sets PmkCode 25.
TEST_F(PtAttr2Test, MarkButtonOpensTheListOnlyWhenItIsUsable) {
    PointInfoSettings s;
    bool shown = true;
    owl::ScriptedUser().AnswerDialog("Joken", {owl::Press(402), owl::Do([&](owl::TDialog& d) {
                                                   auto& j = static_cast<JokenDlg&>(d);
                                                   shown = j.MarkList() && j.MarkList()->IsWindowVisible();
                                               }),
                                               owl::Press(IDOK)});
    {
        JokenDlg dialog(nullptr, &s, &inf);
        dialog.Execute();
    }
    EXPECT_FALSE(shown);  // no SDB.PMF

    // This path under the test's host root is where the dialog looks for the mark file.
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/SDB.PMF", "marks");
    owl::ScriptedUser().AnswerDialog("Joken", {owl::Press(402), owl::Do([&](owl::TDialog& d) {
                                                   auto& j = static_cast<JokenDlg&>(d);
                                                   shown = j.MarkList()->IsWindowVisible();
                                                   j.MarkList()->Choose(40);
                                               }),
                                               owl::Press(IDOK)});
    {
        JokenDlg dialog(nullptr, &s, &inf);
        dialog.Execute();
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(s.PmkCode, 25);
}

// When Joken is cancelled, nothing is saved, nothing is drawn and the scripted point is left
// unread. After OK, the new size is saved and the point is drawn.
TEST_F(PtAttr2Test, CommandSavesOnlyOnOk) {
    owl::ScriptedUser().AnswerDialog("Joken", {owl::SetText(300, "4.5"), owl::Press(IDCANCEL)});
    cursor.ScriptPoint(PT(60, 120));
    PtAttr2Command(&inf);
    char buf[32] = {};
    XGETPRIVATEPROFILESTRING("PtAttrII", "StrSize", "none", buf, sizeof buf);
    EXPECT_STREQ(buf, "none");
    EXPECT_EQ(z->GetDEM()->BlockCount(), 0u);
    EXPECT_EQ(cursor.PendingPoints(), 1u);

    owl::ScriptedUser().AnswerDialog("Joken", {owl::SetText(300, "4.5"), owl::Press(IDOK)});
    PtAttr2Command(&inf);
    XGETPRIVATEPROFILESTRING("PtAttrII", "StrSize", "none", buf, sizeof buf);
    EXPECT_STREQ(buf, "4.5");
    EXPECT_EQ(z->GetDEM()->BlockCount(), 1u);
    EXPECT_EQ(bar.Depth(), 0u);
    // The first prompt the command shows is the Joken prompt, and the bar is emptied again at the
    // end.
    EXPECT_EQ(bar.Shown().front(), "作画確認の有無と作画条件の設定をしてください。");
}

// Makes every profile write return 0. One error box with flags 0x10 (MB_ICONERROR) reports the
// failure, nothing is stored, and the place is still drawn with the values entered.
TEST_F(PtAttr2Test, SettingsTheHostRefusesAreToldAndTheDrawingGoesOn) {
    hostenv::ScriptResult("XWRITEPRIVATEPROFILESTRING", 0);
    owl::ScriptedUser().AnswerDialog("Joken", {owl::SetText(300, "4.5"), owl::Press(IDOK)});
    // Answers the one expected message box, found by its caption, with 1.
    owl::ScriptedUser().AnswerMessageBox(1, "作画条件設定");
    cursor.ScriptPoint(PT(60, 120));
    PtAttr2Command(&inf);
    // The scripted refusal is cleared straight after the command so it does not outlive it.
    hostenv::ClearScriptResults();
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "作画条件の設定を保存できませんでした。");
    EXPECT_EQ(boxes[0].flags, 0x10u);
    char buf[32] = {};
    XGETPRIVATEPROFILESTRING("PtAttrII", "StrSize", "none", buf, sizeof buf);
    EXPECT_STREQ(buf, "none");
    EXPECT_EQ(z->GetDEM()->BlockCount(), 1u);  // drawn with what the user set
}

}  // namespace
