// What the VXR 1.01 reader does with broken input: numbers beyond the
// conversion tables, work copies that cannot be made, empty and over-long
// lines, state across block boundaries, and texts with nothing in them.
#include "vxr/vxrold.h"
#include "vxrfile_test_util.h"

namespace {

using vxrfiletest::Vxr;
using vxrfiletest::VxrFileTest;

TEST_F(VxrFileTest, NumbersBeyondTheTablesConvertToZero) {
    ReadLines({"PEN,300", "LINE,0,0,1,1", "PEN,1", "PMK,300", "MARK,0,0", "FONT,9", "MOJI,0,0,1,0,\"AB\"",
               "SYMB,300,0,0"});
    auto e = Elements();
    ASSERT_EQ(e.size(), 1u);  // PEN 300 turns the pen skip on; PMK 300 draws no mark
    EXPECT_EQ(e[0]->code, ELM_STR);
    EXPECT_EQ(e[0]->str.Font() & 0x0F, 0);
}

TEST_F(VxrFileTest, MissingSourceReadsNothingAndLeavesNoCopy) {
    // A copy left by some earlier run is never read in place of the file.
    root.WriteFile("drives/c/KARVO/SYSTEM/SHEET/VXRMAKE.VXR", Vxr({"LINE,0,0,1,1"}));
    VXRJKN_READ cond;
    cond.path = "C:\\DATA\\NONE.VXR";
    ASSERT_TRUE(cond.Save());
    EXPECT_EQ(VxrReadFile(z.get(), 1, &paper), 0);
    EXPECT_EQ(VxrError(), 1);
    EXPECT_TRUE(Elements().empty());
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "READ FILE OPEN ERROR");
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "FielCp");
}

TEST_F(VxrFileTest, WorkCopyIsRemovedAfterTheRead) {
    EXPECT_EQ(ReadLines({"LINE,0,0,1,1"}), 1);
    EXPECT_EQ(WorkCopies(), 0u);
}

TEST_F(VxrFileTest, EmptyAndOverLongLines) {
    const std::string huge(40000, 'x');
    const std::string wide = "LINE,0,0,2,2," + std::string(400, '9');
    EXPECT_EQ(Read("LINE,0,0,1,1\r\n\r\n\r\nLINE,0,0,3,3\r\n" + huge + "\r\nLINE,0,0,4,4\r\n" + wide +
                   "\r\nLINE,0,0,5,5\r\n"),
              1);
    auto e = ElementsOf(ELM_LINE);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[1]->pts[1].x, 3);  // after the empty lines
    EXPECT_EQ(e[2]->pts[1].x, 4);  // after the line longer than a block
    EXPECT_EQ(e[3]->pts[1].x, 2);  // the wide line is cut, its record kept
    EXPECT_EQ(e[4]->pts[1].x, 5);
}

TEST_F(VxrFileTest, ManyFieldsAndLongFieldsAreCut) {
    std::string many = "LINE,0,0,6,6";
    for (int i = 0; i < 60; ++i) many += ",1";
    ReadLines({many, "MOJI,0,0,10,0,\"" + std::string(200, 'A') + "\""});
    ASSERT_EQ(ElementsOf(ELM_LINE).size(), 1u);
    auto t = ElementsOf(ELM_STR);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text, std::string(77, 'A'));  // a field holds 79 bytes: quote, 77, cut last
}

TEST_F(VxrFileTest, ReplayStateLivesAcrossBlocks) {
    std::vector<std::string> lines = {"SYMBSIZE,4", "SYMB,7,100,100", "SYMBS,7", "BRECT,10,2",
                                      "BPOINT,1,0", "PPOLYS",         "1,0"};
    for (int i = 0; i < 500; ++i) lines.push_back("CLOTH," + std::string(100, '0'));  // past a block boundary
    lines.insert(lines.end(), {"2,0", "PPOLYE", "PLINE,1,0,2,0", "SYMBE"});
    ReadLines(lines, 1, KeepLineTypes);
    auto l = ElementsOf(ELM_LINE);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->pts[0].x, 101);  // scale 2 and base point 1 kept after the boundary
    EXPECT_EQ(l[0]->pts[1].x, 103);
    auto p = ElementsOf(ELM_POLYLINE);
    ASSERT_EQ(p.size(), 1u);
    // Coordinate lines of an open polyline are taken as they come: the
    // padding lines are points too (their "CLOTH" field reads as 0).
    EXPECT_EQ(p[0]->pts.front().x, 101);
    EXPECT_EQ(p[0]->pts.back().x, 103);
}

TEST_F(VxrFileTest, EmptyTextsStoreNothing) {
    ReadLines({"CMOJI,0,0", "CMOJI,0,0,\"\"", "CMOJI,0,0,\"", "MOJI,0,0,1,0", "MOJI,0,0,1,0,\"\"",
               "SYMB,7,0,0", "SYMBS,7", "PMOJI,0,0,1,0,\"\"", "PCMOJI,0,0", "SYMBE"});
    EXPECT_TRUE(Elements().empty());
}

TEST_F(VxrFileTest, CentredTextHeightCountsCharacters) {
    ReadLines({"CMOJISIZE,6", "CMOJI,0,0,\"ABC\"", "CMOJI,0,0,\"\x82\xa0\x82\xa2\""});
    auto t = ElementsOf(ELM_STR);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0]->str.Hight(), 2, 1e-12);
    EXPECT_NEAR(t[1]->str.Hight(), 3, 1e-12);  // two double-byte characters
    EXPECT_EQ(t[0]->str.Ctrl() & 0x0F, 5);
    EXPECT_EQ(t[0]->str.DCode(), 1);
}

}  // namespace

namespace {

// Block numbers are 16 bits and the reader makes a block per figure: a large
// drawing shares blocks once most numbers are taken, and a figure that finds
// no block at all fails the read instead of vanishing.
struct BlockRunCase {
    const char* name;
    size_t new_blocks;     // block numbers left after the store's own
    size_t element_limit;  // elements one block can number
    int lines;
    int result;
    int error;  // the error code of a failed read
    size_t stored;
};

class VxrFileBlocks : public VxrFileTest, public ::testing::WithParamInterface<BlockRunCase> {};

TEST_P(VxrFileBlocks, FiguresShareBlocksOrFailTheRead) {
    const BlockRunCase& c = GetParam();
    DEM* dem = z->GetDEM();
    while (dem->BlockCount() < vxrold::kShareBlocksFrom) dem->AppendBlk(0);
    const size_t before = dem->BlockCount();
    dem->SetBlockLimit(before + c.new_blocks);
    dem->SetBlockElementLimit(c.element_limit);
    std::vector<std::string> lines;
    for (int i = 1; i <= c.lines; ++i) lines.push_back("LINE,0,0," + std::to_string(i) + ",1");
    EXPECT_EQ(ReadLines(lines), c.result);
    if (c.result == 0) {
        EXPECT_EQ(VxrError(), c.error);  // the code stays set after a failure
    }
    auto e = ElementsOf(ELM_LINE);
    ASSERT_EQ(e.size(), c.stored);
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i]->pts[1].x, static_cast<double>(i + 1));  // in file order
    EXPECT_LE(dem->BlockCount(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, VxrFileBlocks,
    ::testing::Values(
        // Past the threshold every line joins the one new block.
        BlockRunCase{"Shared", 100, 0xFFFF, 50, 1, 0, 50},
        // No number left: nothing can take the lines, and the read says so.
        BlockRunCase{"NoNumberLeft", 0, 0xFFFF, 3, 0, 2, 0},
        // One number left and room for two whole figures: the third fails.
        BlockRunCase{"LastBlockFull", 1, vxrold::kFigureRoom + 1, 3, 0, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
