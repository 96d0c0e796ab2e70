// Tests of the form-template lists: titles by cell, cut at a character
// boundary, empty cells, broken keys, and the default lists.
#include "formtemplates.h"

#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

TEST(FormTemplates, TitlesByCellCutWithoutSplittingACharacter) {
    karvo_testing::TempHostRoot root;
    root.WriteFile(
        "drives/c/REGS/T.INI",
        "[Templates]\r\n0,0=申請書A\r\n0,1=申請書B\r\n3,1=委任状\r\nx,1=壊れ\r\n-1,0=負\r\n1,0=\r\n");
    REGSTEMP list("C:\\REGS\\T.INI");
    char text[32];
    EXPECT_EQ(list.GetTitle(0, 1, text, sizeof text), 7);
    EXPECT_STREQ(text, "申請書B");
    EXPECT_EQ(list.GetTitle(3, 1, text, 6), 4);  // three characters do not fit into 5 bytes
    EXPECT_STREQ(text, "委任");
    for (auto [row, col] : {std::pair{1, 0}, {2, 0}, {3, 0}, {-1, 0}}) {
        EXPECT_EQ(list.GetTitle(row, col, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
    }
    REGSTEMP missing("C:\\REGS\\NONE.INI");
    EXPECT_EQ(missing.GetTitle(0, 0, text, sizeof text), 0);
}

TEST(FormTemplates, DefaultsAreWrittenOnlyWhereMissing) {
    karvo_testing::TempHostRoot root;
    root.WriteFile("drives/c/REGS/UserTemp.INI", "[Templates]\r\n0,0=自前\r\n");
    ASSERT_TRUE(formtemplates::WriteDefaults("C:\\REGS"));
    char text[64];
    EXPECT_GT(REGSTEMP("C:\\REGS\\RegsTemp.INI").GetTitle(0, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "土地地目変更登記申請書");
    REGSTEMP user("C:\\REGS\\UserTemp.INI");
    EXPECT_GT(user.GetTitle(0, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "自前");
    EXPECT_EQ(user.GetTitle(0, 1, text, sizeof text), 0);
}

}  // namespace
