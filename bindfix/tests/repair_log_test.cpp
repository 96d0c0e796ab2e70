// Log blocks: exact bytes with CR LF line breaks, list text with cut cells,
// the clean check and the empty repair.
#include "repair_log.h"

#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    // The fixed clock puts "2026/03/04 05:06:07" in every heading.
    void SetUp() override { win::SetClockOverride(win::MakeTime(2026, 3, 4, 5, 6, 7)); }
    void TearDown() override { win::SetClockOverride(std::nullopt); }
    karvo_testing::TempHostRoot root;
};

// Blocks are built with "\n"; only AppendLog turns it into CR LF.
const std::string kRule = std::string(69, '-') + "\n";

TEST_F(LogTest, CheckBlocks) {
    // With no rows, the block has no header row, only the heading and "異常なし".
    EXPECT_EQ(repairlog::CheckBlock({"A", "B"}, {}),
              kRule + "◆ 管理データのチェック [2026/03/04 05:06:07]\n" + kRule + "    結果：異常なし\n\n");
    // The short row {"y"} gets an empty second cell, and the count is the 2 error rows.
    EXPECT_EQ(repairlog::CheckBlock({"A", "B"}, {{"x", ""}, {"y"}}),
              kRule + "◆ 管理データのチェック [2026/03/04 05:06:07]\n" + kRule +
                  ">\"A\",\"B\",\n>\"x\",\"\",\n>\"y\",\"\",\n    結果：2個のエラーがあります。\n\n");
    // A repair with no rows gives an empty string, so nothing is appended.
    EXPECT_EQ(repairlog::RepairBlock({"A"}, {}), "");
    // The managed count is the number of rows (1); the folder count is the argument (3).
    EXPECT_EQ(repairlog::InfoBlock({"H"}, {{"1"}}, 3),
              kRule + "◆ 管理情報の表示 [2026/03/04 05:06:07]\n" + kRule +
                  ">\"H\",\n>\"1\",\n\n    結果：<管理バインダー数：1>  <実体バインダー数：3>\n\n");
}

TEST_F(LogTest, LongCellsAreCutWithoutSplittingACharacter) {
    std::string cell = "ab";
    for (int i = 0; i < 300; ++i) cell += "表";  // 2 bytes each: byte 511 would split one
    std::string text = repairlog::ListText({"H"}, {{cell}});
    // The cell keeps 510 bytes: "ab" and 254 whole characters.
    EXPECT_EQ(text, ">\"H\",\n>\"" + cell.substr(0, 510) + "\",\n");
}

// Each "\n" is written as CR LF, and a 9000-byte line is kept whole.
TEST_F(LogTest, AppendWritesCrLfAndKeepsLongLines) {
    std::string line(9000, 'x');
    ASSERT_TRUE(repairlog::AppendLog("C:\\LOG.TXT", "one\n"));
    ASSERT_TRUE(repairlog::AppendLog("C:\\LOG.TXT", line + "\n"));
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile("C:\\LOG.TXT", bytes));
    EXPECT_EQ(bytes, "one\r\n" + line + "\r\n");
    // A missing folder is not created; the append fails.
    EXPECT_FALSE(repairlog::AppendLog("C:\\NOFOLDER\\LOG.TXT", "x\n"));
}

}  // namespace
