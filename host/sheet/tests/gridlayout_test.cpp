// Tests of the sheet layouts: reading layout files into slots, the cell-size
// change, column geometry, broken and missing files, and the default set.
#include "gridlayout.h"

#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

// root_ is constructed with the fixture before SetUp runs; SetUp then makes the folder that C:\L
// maps to, so the tests can write layout files there.
class GridLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(win::MapPath("C:\\L")); }
    karvo_testing::TempHostRoot root_;
};

TEST_F(GridLayoutTest, ReadsALayoutAndChangesItsCellSize) {
    ASSERT_TRUE(win::WriteFileAtomic("C:\\L\\a.rsn", "; test\ncell=16,20\ncolumns=2,3\ntitle=表示\n"));
    DB_READ reader;
    reader.init_dsprgs(26);
    ASSERT_TRUE(reader.set_dsprgs(0, "C:\\L\\a.rsn"));
    Dsprgs* l = reader.get_dsprgs(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->CellWidth, 16);
    EXPECT_EQ(l->RowHeight, 20);
    // With 16-pixel cells and columns of 2 and 3 cells, the total is 5 × 16 = 80. Column 1 starts
    // at 2 × 16 = 32 and is 48 wide, and column 2 does not exist, so its width is 0.
    EXPECT_EQ(l->TotalWidth, 80);
    EXPECT_EQ(l->ColumnLeft(1), 32);
    EXPECT_EQ(l->ColumnWidth(1), 48);
    EXPECT_EQ(l->ColumnWidth(2), 0);
    // The first argument becomes the row height and the second the cell width; the total becomes 5
    // × 24 = 120.
    l->chgcsz(30, 24);
    EXPECT_EQ(l->RowHeight, 30);
    EXPECT_EQ(l->CellWidth, 24);
    EXPECT_EQ(l->TotalWidth, 120);
    // Slot 1 was never filled, and 26 and -1 lie outside the 26 slots made by init_dsprgs.
    EXPECT_EQ(reader.get_dsprgs(1), nullptr);
    EXPECT_EQ(reader.get_dsprgs(26), nullptr);
    EXPECT_EQ(reader.get_dsprgs(-1), nullptr);
}

TEST_F(GridLayoutTest, MissingAndBrokenFilesLeaveTheSlotEmpty) {
    // Each text is rejected: an empty file, a zero cell width, no columns line, a cell without a
    // height, a non-numeric column, only an unknown key, and a column count of 999.
    const char* broken[] = {"",
                            "cell=0,20\ncolumns=1\n",
                            "cell=16,20\n",
                            "cell=16\ncolumns=1\n",
                            "cell=16,20\ncolumns=1,x\n",
                            "width=3\n",
                            "cell=16,20\ncolumns=999\n"};
    DB_READ reader;
    reader.init_dsprgs(2);
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(win::WriteFileAtomic("C:\\L\\b.rsn", text));
        // The same slot is reused for each text, and a failed read must leave it empty.
        EXPECT_FALSE(reader.set_dsprgs(0, "C:\\L\\b.rsn"));
        EXPECT_EQ(reader.get_dsprgs(0), nullptr);
    }
    // A missing file, slot 5 beyond the two slots made, and a null path are each refused.
    EXPECT_FALSE(reader.set_dsprgs(1, "C:\\L\\none.rsn"));
    EXPECT_FALSE(reader.set_dsprgs(5, "C:\\L\\b.rsn"));
    EXPECT_FALSE(reader.set_dsprgs(0, nullptr));
}

TEST_F(GridLayoutTest, DefaultLayoutsAllReadAndExistingFilesAreKept) {
    // The user's own file is written first, so the defaults must skip it; the last check assumes
    // the first default layout is p_menu.rsn.
    ASSERT_TRUE(win::WriteFileAtomic("C:\\L\\p_menu.rsn", "cell=10,10\ncolumns=1\n"));
    ASSERT_TRUE(gridlayout::WriteDefaultLayouts("C:\\L"));
    DB_READ reader;
    // One slot per default layout, filled in list order.
    reader.init_dsprgs(static_cast<int>(gridlayout::DefaultLayouts().size()));
    int i = 0;
    for (const auto& l : gridlayout::DefaultLayouts()) {
        SCOPED_TRACE(l.file);
        EXPECT_TRUE(reader.set_dsprgs(i++, (std::string("C:\\L\\") + l.file).c_str()));
    }
    EXPECT_EQ(reader.get_dsprgs(0)->CellWidth, 10);  // the user's file stayed
}

}  // namespace
