// What the VXR 1.01 reader does with broken or hostile input: numbers beyond
// the conversion tables, work copies that cannot be made, empty and over-long
// lines, negative pitches, figures and files that would make elements
// without end, state across block boundaries, and texts with nothing in them.
#include <algorithm>

#include "vxr/readbound.h"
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
    EXPECT_EQ(e[0]->Str().Font() & 0x0F, 0);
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

TEST_F(VxrFileTest, ManyFieldsAreCutButAQuotedTextIsReadWhole) {
    std::string many = "LINE,0,0,6,6";
    for (int i = 0; i < 60; ++i) many += ",1";
    const std::string text = std::string(100, 'A') + ",\x82\xA0" + std::string(97, 'B');
    ReadLines({many, "MOJI,0,0,10,0,\"" + text + "\""});
    ASSERT_EQ(ElementsOf(ELM_LINE).size(), 1u);
    auto t = ElementsOf(ELM_STR);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->Text(), text);  // all the line holds between the quotes
}

// Negative pitches give no dashes: the figure is drawn solid, never from
// the origin of the file.
TEST_F(VxrFileTest, NegativePitchDrawsTheFigureSolid) {
    struct Case {
        const char* record;
        uint16_t code;
        std::vector<PT> pts;
    } cases[] = {
        {"LINE,100,100,101,100", ELM_LINE, {PT(100, 100), PT(101, 100)}},
        {"LINE,0,0,100,0", ELM_LINE, {PT(0, 0), PT(100, 0)}},
        {"CIR,5,5,10", ELM_CIRCLE, {PT(5, 5)}},
        {"ARC,10,0,0,10,-10,0", ELM_ARC, {PT(10, 0), PT(0, 10), PT(-10, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        z = ZUMEN::Make(1);
        EXPECT_EQ(ReadLines({"SEN,1,10,-5", c.record}), 1);
        auto e = Elements();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->code, c.code);
        ASSERT_EQ(e[0]->pts.size(), c.pts.size());
        for (size_t i = 0; i < c.pts.size(); ++i) {
            EXPECT_NEAR(e[0]->pts[i].x, c.pts[i].x, 1e-9);
            EXPECT_NEAR(e[0]->pts[i].y, c.pts[i].y, 1e-9);
        }
        EXPECT_EQ(e[0]->attr.lntype, 0);
    }
}

// The dash pieces of a polyline are capped for the whole figure: 40
// segments of 10 units in dashes of 0.001 would make 200,000 pieces. The
// read says the figure was drawn solid (error 2).
TEST_F(VxrFileTest, DashedPolylineIsCappedAsOneFigure) {
    std::vector<std::string> lines = {"SEN,1,0.001,0.001", "POLYS"};
    for (int i = 0; i <= 40; ++i) lines.push_back(std::to_string(i % 2 * 10) + "," + std::to_string(i));
    lines.push_back("POLYE");
    EXPECT_EQ(ReadLines(lines), 0);
    EXPECT_EQ(VxrError(), 2);
    auto e = ElementsOf(ELM_LINE);
    ASSERT_EQ(e.size(), 40u);  // every segment whole
    EXPECT_EQ(e[39]->pts[1].y, 40);
    // Under the cap a polyline is dashed as before.
    z = ZUMEN::Make(1);
    EXPECT_EQ(ReadLines({"SEN,1,2,1", "POLYS", "0,0", "10,0", "10,10", "POLYE"}), 1);
    EXPECT_EQ(ElementsOf(ELM_LINE).size(), 8u);
}

// A figure that would pass the cap of dash pieces is drawn whole and solid,
// and the read says so as the current reader does: a log entry, and the
// read's result 0 with error 2 (the drawing keeps what was read).
TEST_F(VxrFileTest, FiguresOverTheDashCapAreToldAsDrawnSolid) {
    struct Case {
        std::vector<std::string> figure;
        uint16_t code;
        size_t elements;
    } cases[] = {
        {{"LINE,0,0,1000,0"}, ELM_LINE, 1},
        {{"CIR,0,0,10"}, ELM_CIRCLE, 1},
        {{"ARC,10,0,0,10,-10,0"}, ELM_ARC, 1},
        {{"POLYS", "0,0", "1000,0", "1000,1000", "POLYE"}, ELM_LINE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure[0]);
        z = ZUMEN::Make(1);
        std::vector<std::string> lines = {"SEN,1,0.0001,0.0001"};
        lines.insert(lines.end(), c.figure.begin(), c.figure.end());
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadLines(lines), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(VxrError(), 2);
        auto e = Elements();
        ASSERT_EQ(e.size(), c.elements);
        for (const DEMELM* x : e) {
            EXPECT_EQ(x->code, c.code);
            EXPECT_EQ(x->attr.lntype, 0);
        }
        EXPECT_NE(
            log.find("VxrReadFile: 1 figures would be more than 10000 dash pieces each and are drawn solid "
                     "(error 2)"),
            std::string::npos)
            << log;
    }
    // Under the cap nothing is told.
    z = ZUMEN::Make(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadLines({"SEN,1,2,1", "LINE,0,0,10,0"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Records of later files this reader does not read (the draft converter's
// points, clothoids, filled areas, background and pasted images, POINT) are
// counted by keyword and told: a log entry, and the read's result 0 with
// error 2, the figures around them kept. What this reader does read (filled
// circles, groups with their base points, a special line's group by its
// figures) counts for nothing, and neither do figures a pen that maps to 0
// hides.
TEST_F(VxrFileTest, RecordsThisReaderDoesNotReadAreToldAsLeftOut) {
    struct Case {
        const char* what;
        std::vector<std::string> records;
        const char* told;  // nullptr: nothing left out
    } cases[] = {
        {"read by this reader",
         {"PCIR,5,5,1", "SETS,1,\"A\"", "BPOINT,5,5", "LINE,5,5,6,6", "SETE", "SETS,2,\"S\"", "BPOLYS", "0,0",
          "1,1", "BPOLYE", "SETE"},
         nullptr},
        {"hidden by a pen that maps to 0", {"PEN,7", "DOWN,1,2", "PEN,1"}, nullptr},
        {"points",
         {"DOWN,1,2", "DOWN,3,4"},
         "2 figures of records this reader does not read are left out (2 DOWN)"},
        {"a filled area, a clothoid, images and POINT",
         {"FILLS", "FILL_CIR,1,1,2", "FILL_LINE,0,0,2,0", "FILL_LINE,2,0,2,2", "FILL_LINE,2,2,0,0", "FILLE",
          "CLOTH,1,2,3,4,5,6,7,8,9,10,11,12,13", "BIMG,B.BMP,0,0,1,0,0,0",
          "PIMG,C:\\DATA\\I.BMP,0,0,0,0,0,0,1.00,1.00,0.0,-1,0,0,0,0,0.0", "POINT,1,1"},
         "5 figures of records this reader does not read are left out (1 CLOTH, 1 FILLS, 1 BIMG, 1 PIMG, 1 "
         "POINT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        std::vector<std::string> lines = c.records;
        lines.push_back("LINE,0,0,1,1");
        testing::internal::CaptureStderr();
        const int rc = ReadLines(lines, 1, [](VXRJKN_READ& cond) { cond.pen[6] = 0; });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.told ? 0 : 1);
        EXPECT_EQ(log, c.told ? std::string("VxrReadFile: ") + c.told + " (error 2)\n" : "");
        if (c.told) {
            EXPECT_EQ(VxrError(), 2);
        }
        const auto lines_read = ElementsOf(ELM_LINE);
        ASSERT_FALSE(lines_read.empty());
        EXPECT_EQ(lines_read.back()->pts[1], PT(1, 1));
    }
}

// A symbol whose number neither the symbol database nor the file defines
// draws nothing: it is counted and told (a log entry, the read's result 0
// with error 2), the figures around it kept. Symbols the database or the file
// defines count for nothing, and neither do symbols a pen that maps to 0
// hides.
TEST_F(VxrFileTest, SymbolsOfNoDefinitionAreToldAsLeftOut) {
    struct Case {
        const char* what;
        std::vector<std::string> records;
        size_t drawn;      // elements besides the closing line
        const char* told;  // nullptr: nothing left out
    } cases[] = {
        {"defined by the database and the file", {"SYMB,5,1,2", "SYMB,8,1,2"}, 2, nullptr},
        {"hidden by a pen that maps to 0", {"PEN,7", "SYMB,9,1,2", "PEN,1"}, 0, nullptr},
        {"no definition",
         {"SYMB,5,1,2", "SYMB,9,1,2", "SYMB,0,1,2", "SYMB,8,1,2"},
         2,
         "2 symbols whose number neither the symbol database nor the file defines are left out"},
        {"and a point",
         {"SYMB,9,1,2", "DOWN,1,2"},
         0,
         "1 figures of records this reader does not read are left out (1 DOWN); 1 symbols whose number "
         "neither the symbol database nor the file defines are left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        z->GetSDB()->Extents()[4] = SDBEXTENT{0, 0, 1000, 2000};
        std::vector<std::string> lines = c.records;
        for (const char* l : {"LINE,0,0,1,1", "SYMBS,8", "PLINE,0,0,3,0", "SYMBE"}) lines.push_back(l);
        testing::internal::CaptureStderr();
        const int rc = ReadLines(lines, 1, [](VXRJKN_READ& cond) { cond.pen[6] = 0; });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.told ? 0 : 1);
        EXPECT_EQ(log, c.told ? std::string("VxrReadFile: ") + c.told + " (error 2)\n" : "");
        if (c.told) {
            EXPECT_EQ(VxrError(), 2);
        }
        EXPECT_EQ(Elements().size(), c.drawn + 1);
        const auto lines_read = ElementsOf(ELM_LINE);
        ASSERT_FALSE(lines_read.empty());
        EXPECT_EQ(lines_read.back()->pts[1], PT(1, 1));
    }
}

// Each special line takes a block of its own: one the maker finds no block
// number for is left out and fails the read (error 2), never vanishing with
// success.
TEST_F(VxrFileTest, SpecialLinesPastTheBlockNumbersFailTheRead) {
    z->GetSDB()->SlnTable()[2] = RECTX(0, 0, 2, 1);
    z->GetDEM()->SetBlockLimit(3);
    std::vector<std::string> lines = {"SEN,-3"};
    for (int i = 0; i < 5; ++i) lines.push_back("LINE,0," + std::to_string(i) + ",5," + std::to_string(i));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadLines(lines), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(VxrError(), 2);
    auto e = ElementsOf(ELM_LINE);
    ASSERT_EQ(e.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(e[i]->pts[0], PT(0, static_cast<double>(i)));
    EXPECT_NE(log.find("VxrReadFile: 2 figures found no block and are left out (error 2)"), std::string::npos)
        << log;
}

// A small file of finely dashed lines, each under the cap of one figure,
// would make elements without end: the read stops at its bound, keeps what
// it read and says so.
TEST_F(VxrFileTest, ReadStopsAtItsBoundAndKeepsWhatWasRead) {
    std::vector<std::string> lines = {"SEN,1,0.001,0.001"};
    for (int i = 0; i < 30; ++i) lines.push_back("LINE,0," + std::to_string(i) + ",19," + std::to_string(i));
    const std::string file = Vxr(lines);
    const uint64_t bound = vxr::ReadElementLimit(file.size());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read(file), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(VxrError(), 2);
    auto e = ElementsOf(ELM_LINE);
    EXPECT_GE(e.size(), bound);
    EXPECT_LE(e.size(), bound + static_cast<uint64_t>(vxr::kMaxDashPieces));
    EXPECT_LT(e.size(), 30u * 9500);
    EXPECT_EQ(e.front()->pts[0].y, 0);  // from the first line on
    EXPECT_NE(log.find("VxrReadFile: reading stopped at line"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(WorkCopies(), 0u);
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
    EXPECT_NEAR(t[0]->Str().Hight(), 2, 1e-12);
    EXPECT_NEAR(t[1]->Str().Hight(), 3, 1e-12);  // two double-byte characters
    EXPECT_EQ(t[0]->Str().Ctrl() & 0x0F, 5);
    EXPECT_EQ(t[0]->Str().DCode(), 1);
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
