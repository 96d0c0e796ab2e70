// Tests of the condition-set saver: a stored set read back into a block, the
// hooks with their flags, added items by set, refused and over-long texts,
// and a set never stored.
#include "condset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"

namespace {

class Recorder : public TSaveJyouken {
public:
    using TSaveJyouken::TSaveJyouken;
    void SaveHook(unsigned flags) override { saves.push_back(flags); }
    void LoadHook(unsigned flags) override { loads.push_back(flags); }
    std::vector<unsigned> saves, loads;
};

class CondsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
    }
    void TearDown() override { hostenv::Reset(); }
    karvo_testing::TempHostRoot root_;
};

TEST_F(CondsetTest, StoredSetReadsBackIntoTheBlockAndCallsTheHooksWithTheirFlags) {
    TJyouken stored;
    stored.set = true;
    stored.number = 7;
    Recorder saver(&stored, 0);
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
    ASSERT_TRUE(partial.Load(JK_ADD));
    EXPECT_FALSE(untouched.set);
    EXPECT_EQ(untouched.number, 0);
    EXPECT_EQ(partial.loads, std::vector<unsigned>{JK_ADD});
}

TEST_F(CondsetTest, ASetNeverStoredLoadsNothingAndCallsNoHook) {
    TJyouken block;
    block.number = 3;
    Recorder loader(&block, 5);
    EXPECT_FALSE(loader.Load());
    EXPECT_EQ(block.number, 3);
    EXPECT_TRUE(loader.loads.empty());
    // A stored set 0 does not answer for set 5.
    Recorder(&block, 0).Save();
    EXPECT_FALSE(loader.Load());
    // A null block moves only the hooks' items.
    Recorder bare(nullptr, 0);
    EXPECT_TRUE(bare.Load());
    EXPECT_EQ(bare.loads.size(), 1u);
}

TEST_F(CondsetTest, AddedItemsAreKeptPerSetAndNeverCut) {
    TSaveJyouken zero(nullptr, 0), one(nullptr, 1);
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
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(r.saver->LoadAdd(r.item, r.key, text, r.size), r.ok);
        EXPECT_EQ(std::string(text), r.text);
    }
}

TEST_F(CondsetTest, TextsThatWouldBreakTheFileAreRefused) {
    TSaveJyouken saver(nullptr, 0);
    EXPECT_FALSE(saver.SaveAdd("Input", "IsNoMode", "1\r\n[SET0]"));
    EXPECT_FALSE(saver.SaveAdd("In]put", "IsNoMode", "1"));
    EXPECT_FALSE(saver.SaveAdd("Input", "Is=NoMode", "1"));
    char text[8];
    EXPECT_FALSE(saver.LoadAdd("Input", "IsNoMode", text, sizeof text));
}

}  // namespace
