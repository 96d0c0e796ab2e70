// Scripted sessions of PtAttr and PtAttr2 through the modules loaded by name,
// as the host's editor runs them: the function table, one point, a box and all
// points, and picked places with confirmation yes and no.
#include <gtest/gtest.h>

#include <memory>

#include "cmdcursor/cmdinf.h"
#include "drawing/zumen.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/winapi.h"

namespace {

using Entry = int (*)(CMDINF*);

// Fixture that builds a drawing with three stored points, a message bar and a cursor, then drives
// the plugin modules through their exported CMDENTRY with one shared CMDINF, as the host's editor
// does.
class ModuleTest : public ::testing::Test {
protected:
    // Resetting the scripted user keeps answers queued by an earlier test from being taken by this
    // one.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        z = ZUMEN::Make(2);
        z->GetXPSW()->SetMBWindow(&bar);
        // The matrix swaps the axes and scales by a tenth: paper x = Y / 10 and paper y = X / 10.
        // So point 3 lands at paper (20, 10), point 7 at (26, 15) and point 9 at (90, 90).
        z->GetXPSW()->SetCoordToPaper(MTRX(0, 0.1, 0.1, 0, 0, 0));
        ZAHYOU_MNG& m = z->GetSHDB()->Zahyou();
        m.Set(3, 100.0, 200.0, 5.5, "P3");
        m.Set(7, 150.0, 260.0, 6.25, "P7");
        // Point 9 is placed far out so that a box near the paper origin leaves it out, while the
        // all-points mode still finds it.
        m.Set(9, 900.0, 900.0, 1.0, "FAR");
        // The cursor and the CMDINF must both refer to this drawing. Through inf.cursor the module
        // reads the points and boxes each test scripts.
        cursor.zumen = z.get();
        inf.zumen = z.get();
        inf.cursor = &cursor;
    }
    // A dialog or message box that a module opened without a scripted answer is recorded as
    // unexpected and fails the test here.
    void TearDown() override { EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty()); }
    // Returns null both when the module cannot be loaded and when it has no CMDENTRY export, so
    // one ASSERT_NE on the result covers both cases.
    Entry Load(const char* name) {
        HMODULE m = LoadLibrary(name);
        return m ? reinterpret_cast<Entry>(GetProcAddress(m, "CMDENTRY")) : nullptr;
    }
    // The function number travels in inf.fn. Number 0 runs the command itself; the other numbers
    // are covered by the first test.
    int Run(Entry e, uint16_t fn) {
        inf.fn = fn;
        return e(&inf);
    }
    // Collects the first element's text of every live block, in block number order. Blocks are
    // numbered from 1 up to BlockCount inclusive, and deleted blocks are skipped so they do not
    // show up as entries.
    std::vector<std::string> FirstTexts() {
        std::vector<std::string> t;
        for (uint16_t b = 1; b <= z->GetDEM()->BlockCount(); ++b)
            if (const DEMBLOCK* blk = z->GetDEM()->Block(b); blk && !blk->deleted)
                t.push_back(blk->elems[0].Text());
        return t;
    }

    // Gives each test its own host file tree, so the settings the modules save do not carry over
    // between tests.
    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    TPswMBWindow bar;
    GCSR cursor;
    CMDINF inf;
};

// For both modules, function numbers 1 and 5 each return 1 and cost exactly one page-lock call,
// the lock value is left at 0, and no block is drawn.
TEST_F(ModuleTest, BothExportTheEntryAndOtherFunctionsOnlyLockThePage) {
    for (const char* name : {"PtAttr", "PtAttr2"}) {
        Entry e = Load(name);
        ASSERT_NE(e, nullptr) << name;
        const int locks = z->GetXPSW()->PageLockCalls();
        EXPECT_EQ(Run(e, 1), 1);
        EXPECT_EQ(Run(e, 5), 1);
        EXPECT_EQ(z->GetXPSW()->PageLockCalls(), locks + 2);
        EXPECT_EQ(z->GetXPSW()->PageLockValue(), 0);
    }
    EXPECT_NE(GetProcAddress(LoadLibrary("PtAttr"), "ZahyouMarkFunc"), nullptr);
    EXPECT_EQ(z->GetDEM()->BlockCount(), 0u);
}

TEST_F(ModuleTest, PtAttrOnePointBoxAndAll) {
    Entry e = Load("PtAttr");
    ASSERT_NE(e, nullptr);
    // Button 120 picks the one-point mode: the session that follows takes a single scripted point.
    owl::ScriptedUser().AnswerDialog("SelectFuncDlg", {owl::Press(120)});
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)});
    cursor.ScriptPoint(PT(26.1, 15.1));  // nearest stored point: 7
    EXPECT_EQ(Run(e, 0), 1);
    EXPECT_EQ(FirstTexts(), (std::vector<std::string>{"7"}));
    const DEMBLOCK* b = z->GetDEM()->Block(1);
    // Six elements: the number, the name, X, Y, Z and the mark. Point 7 has the name "P7" in this
    // fixture.
    ASSERT_EQ(b->elems.size(), 6u);
    // Paper (26, 15), n = 5, h = 2: first line at paper (28, 18) = coordinates (180, 280).
    EXPECT_NEAR(b->elems[0].pts[0].x, 180.0, 1e-9);
    EXPECT_NEAR(b->elems[0].pts[0].y, 280.0, 1e-9);
    EXPECT_EQ(b->elems[2].Text(), "150.000");
    // Z is right-aligned in the same width as X and Y: "6.250" is padded with two spaces to seven
    // characters.
    EXPECT_EQ(b->elems[4].Text(), "  6.250");

    owl::ScriptedUser().AnswerDialog("SelectFuncDlg", {owl::Press(121)});
    // Clearing check 101 turns the name line off, which the second block's shorter element list
    // shows.
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Check(101, false), owl::Press(IDOK)});
    // The box from (0, 0) to (30, 30) holds paper points 3 (20, 10) and 7 (26, 15) but not 9. They
    // are placed in number order, 3 then 7.
    cursor.ScriptBox(RECTX(0, 0, 30, 30));
    EXPECT_EQ(Run(e, 0), 1);
    EXPECT_EQ(FirstTexts(), (std::vector<std::string>{"7", "3", "7"}));
    EXPECT_EQ(z->GetDEM()->Block(2)->elems[1].Text(), "100.000");  // no name line now

    owl::ScriptedUser().AnswerDialog("SelectFuncDlg", {owl::Press(122)});
    owl::ScriptedUser().AnswerDialog("SetAttrDlg", {owl::Press(IDOK)});
    EXPECT_EQ(Run(e, 0), 1);
    EXPECT_EQ(FirstTexts(), (std::vector<std::string>{"7", "3", "7", "3", "7", "9"}));
    // One undo step per placed point over the three runs: 1 + 2 + 3 = 6. A bar depth of 0 means
    // every prompt the runs pushed was popped again.
    EXPECT_EQ(z->GetDEM()->UndoSteps(), 6u);
    EXPECT_EQ(bar.Depth(), 0u);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

TEST_F(ModuleTest, PtAttr2ConfirmationYesAndNo) {
    Entry e = Load("PtAttr2");
    ASSERT_NE(e, nullptr);
    // Check 404 switches confirmation on. Each Kakunin answer is taken in turn: 6 (IDYES) accepts
    // the first place and 7 (IDNO) refuses the second.
    owl::ScriptedUser().AnswerDialog("Joken", {owl::Check(404), owl::Press(IDOK)});
    owl::ScriptedUser().AnswerDialog("Kakunin", {owl::Press(6)});
    owl::ScriptedUser().AnswerDialog("Kakunin", {owl::Press(7)});
    cursor.ScriptPoint(PT(12.34567, 45.6789));
    cursor.ScriptPoint(PT(1, 1));
    EXPECT_EQ(Run(e, 0), 1);
    // Only the accepted place produced a block; the refused one left nothing behind.
    ASSERT_EQ(z->GetDEM()->BlockCount(), 1u);
    const DEMBLOCK* b = z->GetDEM()->Block(1);
    EXPECT_EQ(b->kind, 152);
    ASSERT_EQ(b->elems.size(), 3u);
    // Coordinates (456.789, 123.4567) rounded to (456.789, 123.457); back on
    // paper (12.3457, 45.6789); the texts sit one text height to the right.
    EXPECT_EQ(b->elems[0].Text(), "456.789");
    EXPECT_EQ(b->elems[1].Text(), "123.457");
    // X text position: the rounded paper x 12.3457 plus one text height of 2 gives 14.3457.
    EXPECT_NEAR(b->elems[0].pts[0].x, 14.3457, 1e-9);
    EXPECT_NEAR(b->elems[0].pts[0].y, 45.6789, 1e-9);
    // The Y line sits one text height below the X line: 45.6789 - 2 = 43.6789.
    EXPECT_NEAR(b->elems[1].pts[0].y, 43.6789, 1e-9);
    // The mark uses the picked point unrounded, which is why its x keeps all five decimals.
    EXPECT_NEAR(b->elems[2].pts[0].x, 12.34567, 1e-9);
    // Each pass closes an undo step, including the refused pass and the ending pass: accepted,
    // refused and end make 3.
    EXPECT_EQ(z->GetDEM()->UndoSteps(), 3u);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

}  // namespace
