// Tests of the condition-set saver: a stored set read back into a block (its
// area rounding too), the hooks with their flags, added items by set, refused
// and over-long texts, a set never stored and one that cannot be stored; the
// rounding dialog and the reset of a block.
#include "condset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/profile.h"

namespace {

// Keeps the flags each hook receives in call order, so a test can check whether a hook ran, how
// often, and with what.
class Recorder : public TSaveJyouken {
public:
    using TSaveJyouken::TSaveJyouken;
    void SaveHook(unsigned flags) override { saves.push_back(flags); }
    void LoadHook(unsigned flags) override { loads.push_back(flags); }
    std::vector<unsigned> saves, loads;
};

class CondsetTest : public ::testing::Test {
protected:
    // Each test starts with no recorded calls or scripted results and a fresh scripted user; the
    // host folders must exist before anything saves.
    void SetUp() override {
        hostenv::Reset();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        ASSERT_TRUE(hostenv::EnsureHostFolders());
    }
    void TearDown() override {
        // The fault plan is cleared even when a test stops midway, so a disk-full plan never
        // reaches the next test.
        win::ClearFaultPlan();
        hostenv::Reset();
    }
    karvo_testing::TempHostRoot root_;
};

TEST_F(CondsetTest, StoredSetReadsBackIntoTheBlockAndCallsTheHooksWithTheirFlags) {
    TJyouken stored;
    stored.set = true;
    stored.number = 7;
    Recorder saver(&stored, 0);
    // JK_ALL includes JK_CALC, so set and number are stored, and the hook gets exactly the flags
    // Save was given.
    ASSERT_TRUE(saver.Save(JK_ALL));
    EXPECT_EQ(saver.saves, std::vector<unsigned>{JK_ALL});

    TJyouken read;
    Recorder loader(&read, 0);
    ASSERT_TRUE(loader.Load(JK_CALC));
    EXPECT_TRUE(read.set);
    EXPECT_EQ(read.number, 7);
    EXPECT_EQ(loader.loads, std::vector<unsigned>{JK_CALC});

    // Without the calculation bit the block is left alone; the hook still runs.
    TJyouken untouched;
    Recorder partial(&untouched, 0);
    // JK_ADD lacks the JK_CALC bit, so Load skips the block, but SET0 exists, so the hook still
    // runs.
    ASSERT_TRUE(partial.Load(JK_ADD));
    EXPECT_FALSE(untouched.set);
    EXPECT_EQ(untouched.number, 0);
    EXPECT_EQ(partial.loads, std::vector<unsigned>{JK_ADD});
}

TEST_F(CondsetTest, ASetNeverStoredLoadsNothingAndCallsNoHook) {
    TJyouken block;
    block.number = 3;
    Recorder loader(&block, 5);
    // Set 5 has no stored section, so Load returns false before it changes the block or calls the
    // hook.
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(block.number, 3);
    EXPECT_TRUE(loader.loads.empty());
    // A stored set 0 does not answer for set 5.
    Recorder(&block, 0).Save();
    EXPECT_FALSE(loader.Load());
    // A null block moves only the hooks' items.
    Recorder bare(nullptr, 0);
    // The set 0 saved just above exists, so a saver with no block still succeeds and calls its
    // hook once.
    EXPECT_TRUE(bare.Load());
    EXPECT_EQ(bare.loads.size(), 1u);
}

TEST_F(CondsetTest, AddedItemsAreKeptPerSetAndNeverCut) {
    TSaveJyouken zero(nullptr, 0), one(nullptr, 1);
    // Sets 0 and 1 keep the same key with different values in the separate sections "SET0.Input"
    // and "SET1.Input".
    ASSERT_TRUE(zero.SaveAdd("Input", "IsNoMode", "1"));
    ASSERT_TRUE(one.SaveAdd("Input", "IsNoMode", "0"));
    ASSERT_TRUE(zero.SaveAdd("Calc", "SetCh", "123456789"));

    struct Row {
        TSaveJyouken* saver;
        const char* item;
        const char* key;
        int size;
        bool ok;
        std::string text;
    };
    const Row rows[] = {
        {&zero, "Input", "IsNoMode", 80, true, "1"},
        {&one, "Input", "IsNoMode", 80, true, "0"},
        {&zero, "Calc", "SetCh", 10, true, "123456789"},
        {&zero, "Calc", "SetCh", 9, false, ""},  // one byte short: refused, not cut
        {&zero, "Input", "Missing", 80, false, ""},
        {&one, "Calc", "SetCh", 80, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.item) + "/" + r.key + " size " + std::to_string(r.size));
        char text[80];
        // The buffer is filled with 'x' so that text LoadAdd never touched would show; every false
        // row expects an empty string.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(r.saver->LoadAdd(r.item, r.key, text, r.size), r.ok);
        EXPECT_EQ(std::string(text), r.text);
    }
}

TEST_F(CondsetTest, TextsThatWouldBreakTheFileAreRefused) {
    TSaveJyouken saver(nullptr, 0);
    // Refused in turn for a line break in the text, "]" in the item and "=" in the key; none of
    // them stored anything, so LoadAdd finds no item.
    EXPECT_FALSE(saver.SaveAdd("Input", "IsNoMode", "1\r\n[SET0]"));
    EXPECT_FALSE(saver.SaveAdd("In]put", "IsNoMode", "1"));
    EXPECT_FALSE(saver.SaveAdd("Input", "Is=NoMode", "1"));
    char text[8];
    EXPECT_FALSE(saver.LoadAdd("Input", "IsNoMode", text, sizeof text));
}

TEST_F(CondsetTest, TheAreaRoundingTravelsWithTheSetAndAnOlderSetLeavesTheBlocksOwn) {
    TJyouken stored;
    stored.chiseki.FineDecimals = 3;
    stored.chiseki.CoarseDecimals = 1;
    ASSERT_TRUE(TSaveJyouken(&stored, 0).Save());
    TJyouken read;
    ASSERT_TRUE(TSaveJyouken(&read, 0).Load());
    EXPECT_EQ(read.chiseki.FineDecimals, 3);
    EXPECT_EQ(read.chiseki.CoarseDecimals, 1);

    // A set written before the rounding was kept, and one holding counts the
    // rounding cannot keep: the block keeps its own rounding.
    for (const char* set :
         {"[SET0]\r\nStored=1\r\nSet=1\r\n", "[SET0]\r\nStored=1\r\nAreaFine=9\r\nAreaCoarse=x\r\n"}) {
        SCOPED_TRACE(set);
        // Each file is written by hand: the first has no Area keys, the second holds 9 (above 4)
        // and "x", and Decimals refuses both.
        ASSERT_TRUE(win::WriteFileAtomic(TSaveJyouken::FilePath(), set));
        TJyouken block;
        block.chiseki.FineDecimals = 1;
        // Load still succeeds because SET0 exists, so FineDecimals keeps the block's own 1 and
        // CoarseDecimals its default 0.
        ASSERT_TRUE(TSaveJyouken(&block, 0).Load());
        EXPECT_EQ(block.chiseki.FineDecimals, 1);
        EXPECT_EQ(block.chiseki.CoarseDecimals, 0);
    }
}

TEST_F(CondsetTest, TheRoundingDialogTakesTheDecimalsOnOkOnly) {
    struct Row {
        const char* name;
        std::vector<owl::DialogStep> steps;
        bool changed;
        int fine, coarse;
        size_t boxes;  // refusals shown
    };
    // The rule starts at 2 and 0. The third row's "7" is refused with one message and then Cancel
    // changes nothing; the fourth row's empty coarse count is refused, then "3" is accepted while
    // fine stays at the 2 shown.
    const Row rows[] = {
        {"OK", {owl::SetText(101, "1"), owl::SetText(102, "2"), owl::Press(IDOK)}, true, 1, 2, 0},
        {"Cancel", {owl::SetText(101, "1"), owl::Press(IDCANCEL)}, false, 2, 0, 0},
        {"a count past the limit, then Cancel",
         {owl::SetText(101, "7"), owl::Press(IDOK), owl::Press(IDCANCEL)},
         false,
         2,
         0,
         1},
        {"an empty count, then corrected",
         {owl::SetText(102, ""), owl::Press(IDOK), owl::SetText(102, "3"), owl::Press(IDOK)},
         true,
         2,
         3,
         1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().AnswerDialog("JCHISEKI", r.steps);
        // Each refusal's message box is answered with OK.
        owl::ScriptedUser().AnswerMessageBox(IDOK, "地積丸め条件", "", 0);
        JCHISEKI rule;
        EXPECT_EQ(rule.SetDlg(nullptr), r.changed);
        EXPECT_EQ(rule.FineDecimals, r.fine);
        EXPECT_EQ(rule.CoarseDecimals, r.coarse);
        ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), r.boxes);
        if (r.boxes) {
            EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text,
                      "小数桁数は 0 から 4 の数字で入力してください");
        }
        EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty());
    }
    // One decimal for 宅地 after the dialog.
    hostenv::ClearCalls();
    owl::ScriptedUser().AnswerDialog("JCHISEKI", {owl::SetText(101, "1"), owl::Press(IDOK)});
    JCHISEKI rule;
    ASSERT_TRUE(rule.SetDlg(nullptr));
    char text[32];
    // One decimal for 宅地 (code 1): 150.128 times 10 is 1501.28, which is cut to 1501 and printed
    // as "150.1".
    rule.RoundString(text, 1, 150.128);
    EXPECT_STREQ(text, "150.1");
    // A scripted result answers without the dialog and changes nothing.
    hostenv::ScriptResult("JCHISEKI::SetDlg", 1);
    EXPECT_TRUE(rule.SetDlg(nullptr));
    EXPECT_EQ(rule.FineDecimals, 1);
    EXPECT_EQ(hostenv::CallsNamed("JCHISEKI::SetDlg").size(), 2u);
}

TEST_F(CondsetTest, AResetKeepsTheSetMarkAndNumberAndOnlyWhenAnswered) {
    TJyouken block;
    block.set = true;
    block.number = 4;
    block.chiseki.FineDecimals = 3;
    // Nothing is scripted yet, so Dialog answers 0 and the block keeps FineDecimals 3.
    EXPECT_EQ(INITJYOUKEN(&block, nullptr), 0);  // not answered: nothing reset
    EXPECT_EQ(block.chiseki.FineDecimals, 3);
    hostenv::ScriptResult("INITJYOUKEN", 1);
    EXPECT_EQ(INITJYOUKEN(&block, nullptr), 1);
    // After the reset FineDecimals is back at the default 2, while set and number keep the values
    // the reset saved.
    EXPECT_EQ(block.chiseki.FineDecimals, 2);
    EXPECT_TRUE(block.set);
    EXPECT_EQ(block.number, 4);
}

TEST_F(CondsetTest, ASaveDialogWhoseSetCannotBeStoredSaysSoAndAnswersCancel) {
    TJyouken block;
    hostenv::ScriptResult("TSaveJyouken::SaveDlg", 1);
    Recorder saver(&block, 0);
    // With the disk reported full the save fails, so SaveDlg shows its message, answers 0 and
    // never calls SaveHook.
    win::FaultPlan plan;
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    EXPECT_EQ(saver.SaveDlg(nullptr), 0);
    win::ClearFaultPlan();
    EXPECT_TRUE(saver.saves.empty());
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "条件を保存できませんでした。");
    // With the plan cleared the same scripted OK saves, and the hook runs once.
    EXPECT_EQ(saver.SaveDlg(nullptr), 1);
    EXPECT_EQ(saver.saves.size(), 1u);
}

}  // namespace
