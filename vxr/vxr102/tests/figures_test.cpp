// Lines, arcs, circles, polylines, groups and special lines: exact dash pieces,
// degenerate arcs, the line type kept around dashing, group blocks and the cap
// on pieces for file-given pitches.
#include <cmath>

#include "reader_test_util.h"

namespace {

using vxrtest::ReaderTest;
using vxrtest::Vxr;

TEST_F(ReaderTest, DashedLinePiecesAreExact) {
    RunReader(Vxr({"SEN,1,2,1", "LINE,0,0,10,0"}));
    std::vector<const DEMELM*> e = Elements();
    const double want[][2] = {{0, 1.5}, {2.5, 4.5}, {5.5, 7.5}, {8.5, 10}};
    ASSERT_EQ(e.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(e[i]->code, ELM_LINE);
        EXPECT_NEAR(e[i]->pts[0].x, want[i][0], 1e-12);
        EXPECT_NEAR(e[i]->pts[1].x, want[i][1], 1e-12);
        EXPECT_EQ(e[i]->attr.lntype, 0);  // pieces are solid
    }
    // One group block holds every piece.
    ASSERT_EQ(z->GetDEM()->BlockCount(), 1u);
    EXPECT_EQ(z->GetDEM()->Block(1)->kind, 16);
    EXPECT_EQ(z->GetDEM()->Cur().lntype, 1);  // put back after the pieces
}

TEST_F(ReaderTest, LinesKeptWhole) {
    struct Case {
        std::vector<std::string> lines;
        double length;
    } cases[] = {
        {{"SEN,1,2,1", "LINE,0,0,0.5,0"}, 0.5},                 // shorter than the pattern
        {{"SEN,0", "LINE,0,0,10,0"}, 10},                       // solid
        {{"SEN,1,0.000001,0.000001", "LINE,0,0,1000,0"}, 1000},  // over the piece cap
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        RunReader(Vxr(c.lines));
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 1u) << c.lines[0];
        EXPECT_EQ(e[0]->pts[0].x, 0);
        EXPECT_EQ(e[0]->pts[1].x, c.length);
        EXPECT_EQ(e[0]->attr.lntype, 0);
    }
}

TEST_F(ReaderTest, DashedCircleFitsTheRoundExactly) {
    RunReader(Vxr({"SEN,1,2,1", "CIR,0,0,10"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 21u);
    EXPECT_NEAR(e[0]->pts[0].x, 10, 1e-9);  // starts with a dash at angle 0
    EXPECT_NEAR(e[0]->pts[0].y, 0, 1e-9);
    for (const DEMELM* p : e) {
        EXPECT_EQ(p->code, ELM_ARC);
        for (const PT& q : p->pts) EXPECT_NEAR(F_LENGTH(q, {0, 0}), 10, 1e-9);
    }
    // The last piece ends one gap short of the start.
    double end = std::atan2(e.back()->pts[2].y, e.back()->pts[2].x);
    EXPECT_NEAR(F_C_ANGLE(end), 2 * F_PI - 2 * F_PI / 21 / 3, 1e-9);

    z = ZUMEN::Make(1);
    RunReader(Vxr({"SEN,1,0.000001,0.000001", "CIR,0,0,10"}));
    ASSERT_EQ(Elements().size(), 1u);  // over the cap: one whole circle
    EXPECT_EQ(Elements()[0]->code, ELM_CIRCLE);
}

TEST_F(ReaderTest, DashedArcStartsAndEndsWithHalfDashes) {
    RunReader(Vxr({"SEN,1,2,1", "ARC,10,0,0,10,-10,0"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 11u);
    EXPECT_NEAR(e.front()->pts[0].x, 10, 1e-9);
    EXPECT_NEAR(e.back()->pts[2].x, -10, 1e-9);
    EXPECT_NEAR(e.back()->pts[2].y, 0, 1e-9);
    EXPECT_EQ(z->GetDEM()->BlockCount(), 1u);
}

TEST_F(ReaderTest, ArcsThatAreNoArcsBecomePolylines) {
    struct Case {
        const char* line;
        uint16_t code;
    } cases[] = {
        {"ARC,0,0,1,1,2,2", ELM_POLYLINE},              // collinear
        {"ARC,0,0,1,1,0.0001,0.0004", ELM_POLYLINE},    // start = end at 3 decimals
        {"ARC,1,0,0,1,-1,0", ELM_ARC},
        {"ARC,1,0,0,-1,-1,0", ELM_ARC},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        RunReader(Vxr({c.line}));
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 1u) << c.line;
        EXPECT_EQ(e[0]->code, c.code) << c.line;
        EXPECT_EQ(e[0]->pts.size(), 3u);
    }
}

TEST_F(ReaderTest, CirclesScaleWithThePageAndFilledOnesStayWhole) {
    RunReader(Vxr({"LAY,1,A,0,0,0,500,500,0,0", "SEN,1,2,1", "PCIR,2,4,6", "SEN,0", "CIR,2,4,6"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->code, ELM_FCIRCLE);
    EXPECT_EQ(e[1]->code, ELM_CIRCLE);
    EXPECT_DOUBLE_EQ(e[1]->r, 3);
    EXPECT_DOUBLE_EQ(e[1]->pts[0].x, 2);
    EXPECT_DOUBLE_EQ(e[1]->pts[0].y, 1);
}

TEST_F(ReaderTest, GroupsHoldEveryElementInOneBlock) {
    RunReader(Vxr({"SETS,1,\"g\"", "LINE,0,0,1,0", "SEN,1,2,1", "LINE,0,0,10,0", "SEN,0", "CIR,0,0,1", "SETE",
                   "LINE,0,0,2,0"}));
    const DEM* dem = z->GetDEM();
    ASSERT_EQ(dem->BlockCount(), 2u);
    EXPECT_EQ(dem->Block(1)->kind, 16);
    EXPECT_EQ(dem->Block(1)->elems.size(), 6u);  // 1 + 4 pieces + circle
    EXPECT_EQ(dem->Block(2)->kind, 0);
}

TEST_F(ReaderTest, PolylinesBySegmentsOrWhole) {
    const std::string file = Vxr({"POLYS", "0,0", "1,0", "1,1", "POLYE"});
    RunReader(file);
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 2u);  // no mapping: one solid line per segment
    EXPECT_EQ(e[0]->code, ELM_LINE);

    z = ZUMEN::Make(1);
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/CADIN.DIZ", "LTYPEREAL,0\r\n");
    RunReader(file, 1, 0);
    e = Elements();
    ASSERT_EQ(e.size(), 1u);  // a mapping without real line types keeps the polyline
    EXPECT_EQ(e[0]->code, ELM_POLYLINE);
    EXPECT_EQ(e[0]->pts.size(), 3u);

    z = ZUMEN::Make(1);
    std::vector<std::string> big = {"POLYS"};
    for (int i = 0; i < 4005; ++i) big.push_back(std::to_string(i) + ",0");
    big.push_back("POLYE");
    VxrRead102& r = RunReader(Vxr(big), 1, 0);
    EXPECT_EQ(r.DroppedPoints(), 0u);  // no point is lost: the polyline goes on
    ASSERT_EQ(Elements().size(), 2u);
    EXPECT_EQ(Elements()[0]->pts.size(), 4000u);
    EXPECT_EQ(Elements()[1]->pts.size(), 6u);
}

TEST_F(ReaderTest, SpecialLinesThroughTheMaker) {
    z->GetSDB()->SlnTable()[2] = RECTX(0, 0, 2, 1);  // file number 3 maps to 3, entry 2
    RunReader(Vxr({"SOU,4", "SEN,-3", "LINE,0,0,5,0", "SEN,-7", "LINE,0,0,6,0", "SEN,0", "LINE,0,0,1,1"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 3u);  // special line 3 (line + its data), unknown 7 nothing, then a line
    EXPECT_EQ(e[0]->code, ELM_LINE);
    EXPECT_EQ(e[0]->attr.layer, 4);
    EXPECT_EQ(e[1]->code, ELM_VDATA);
    EXPECT_EQ(e[2]->pts[1].y, 1);

    auto no_sdb = ZUMEN::Make(1);
    no_sdb->sdb.reset();
    z = std::move(no_sdb);
    RunReader(Vxr({"SEN,-3", "LINE,0,0,5,0"}), 4);
    EXPECT_TRUE(Elements().empty());  // no symbol database: nothing drawn
}

// Each special line takes a block of its own: past the last block number
// the maker can draw no more, and those lines are counted as left out
// (result 3), never dropped with success.
TEST_F(ReaderTest, SpecialLinesPastTheBlockNumbersAreCounted) {
    z->GetSDB()->SlnTable()[2] = RECTX(0, 0, 2, 1);
    z->GetDEM()->SetBlockLimit(3);
    std::vector<std::string> lines = {"SEN,-3"};
    for (int i = 0; i < 5; ++i) lines.push_back("LINE,0," + std::to_string(i) + ",5," + std::to_string(i));
    VxrRead102& r = RunReader(Vxr(lines));
    EXPECT_EQ(z->GetDEM()->BlockCount(), 3u);
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 6u);  // three lines, each with its data
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(e[2 * i]->pts[0], PT(0, static_cast<double>(i)));
    EXPECT_EQ(r.TruncatedFigures(), 2u);
    EXPECT_EQ(r.Get_Error(nullptr), 3);
}

// A pitch that is not positive (only a damaged or hand-made file has one)
// leaves nothing to dash: the figure is drawn whole and solid, as the
// earlier readers draw it, never in pieces running backwards past its ends.
TEST_F(ReaderTest, NonPositivePitchesDrawFiguresSolid) {
    struct Case {
        const char* sen;
        const char* figure;
        uint16_t code;
    } cases[] = {
        {"SEN,1,-5,10", "LINE,0,0,100,0", ELM_LINE},
        {"SEN,1,10,-5", "LINE,0,0,100,0", ELM_LINE},
        {"SEN,3,7,-1.5,2", "LINE,0,0,100,0", ELM_LINE},
        {"SEN,1,-5,5", "ARC,10,0,0,10,-10,0", ELM_ARC},  // a pattern of no length
        {"SEN,2,-2,1", "CIR,0,0,10", ELM_CIRCLE},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        VxrRead102& r = RunReader(Vxr({c.sen, c.figure}));
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 1u) << c.sen << " " << c.figure;
        EXPECT_EQ(e[0]->code, c.code) << c.sen;
        EXPECT_EQ(e[0]->attr.lntype, 0) << c.sen;
        if (c.code == ELM_LINE) {
            EXPECT_EQ(e[0]->pts[0], PT(0, 0));
            EXPECT_EQ(e[0]->pts[1], PT(100, 0));
        } else if (c.code == ELM_ARC) {
            EXPECT_NEAR(e[0]->pts[0].x, 10, 1e-9);
            EXPECT_NEAR(e[0]->pts[2].x, -10, 1e-9);
        } else {
            EXPECT_EQ(e[0]->r, 10);
        }
        EXPECT_EQ(r.Get_Error(nullptr), 0) << c.sen;  // nothing was cut short
    }
}

TEST_F(ReaderTest, PatternSectionsDrawNothingAndPrefixesReadPlain) {
    RunReader(Vxr({"SYMBS,1,\"s\"", "BPOINT,0,0", "BRECT,1,1", "PLINE,0,0,1,0", "PCIRC,0,0,1", "SYMBE",
                   "PLINE,0,0,3,0"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->pts[1].x, 3);
}

}  // namespace

namespace {

// A polyline of `points` points zigzagging in steps of 10 under a fine dash
// pattern: each segment alone stays under the piece cap (5,000 pieces), the
// polyline together passes it by far.
std::string FinePolyline(int points) {
    std::vector<std::string> lines = {"SEN,1,0.001,0.001", "POLYS"};
    for (int i = 0; i < points; ++i) lines.push_back(std::to_string(i * 10) + "," + std::to_string(i % 2));
    lines.push_back("POLYE");
    return Vxr(lines);
}

}  // namespace

TEST_F(ReaderTest, PieceCapHoldsForAWholePolylineAndIsReported) {
    // Segment by segment these made 2 million elements (400 points, a file of
    // 2.4 KB) and 20 million (4,000 points); as one figure over the cap every
    // segment is kept whole, and the result says the figure was simplified.
    for (const int points : {400, 4000}) {
        SCOPED_TRACE(points);
        z = ZUMEN::Make(1);
        VxrRead102& r = RunReader(FinePolyline(points));
        EXPECT_EQ(Elements().size(), static_cast<size_t>(points - 1));
        EXPECT_EQ(r.ElementsMade(), static_cast<size_t>(points - 1));
        EXPECT_EQ(r.TruncatedFigures(), 1u);
        for (const DEMELM* e : Elements()) EXPECT_EQ(e->code, ELM_LINE);

        z = ZUMEN::Make(1);
        char msg[64] = {};
        EXPECT_EQ(ReadExport(FinePolyline(points), 1, 2, msg), 3);
        EXPECT_STREQ(msg, vxr::kMsgTruncated);
        EXPECT_EQ(Elements().size(), static_cast<size_t>(points - 1));
    }
    // A polyline whose pieces stay under the cap is still dashed.
    z = ZUMEN::Make(1);
    VxrRead102& r = RunReader(Vxr({"SEN,1,2,1", "POLYS", "0,0", "10,0", "10,10", "POLYE"}));
    EXPECT_EQ(Elements().size(), 8u);
    EXPECT_EQ(r.TruncatedFigures(), 0u);
    EXPECT_EQ(r.Get_Error(nullptr), 0);
}

TEST_F(ReaderTest, ElementsOfAReadAreBoundedByTheFileSize) {
    // Lines of about 5,000 pieces each, under the piece cap: ten of them would
    // make 50,000 elements from some 200 bytes; the read makes its budget of
    // elements, reports the cut and stops there: the lines after the one that
    // reached the bound are not walked.
    std::vector<std::string> lines = {"SEN,1,0.1,0.1"};
    for (int i = 0; i < 10; ++i)
        lines.push_back("LINE,0," + std::to_string(i) + ",999.8," + std::to_string(i));
    const std::string file = Vxr(lines);
    VxrRead102& r = RunReader(file);
    const size_t budget =
        static_cast<size_t>(VxrRead102::kElementsBase + VxrRead102::kElementsPerByte * file.size());
    EXPECT_EQ(r.ElementsMade(), budget);
    EXPECT_EQ(Elements().size(), budget);
    EXPECT_EQ(r.TruncatedFigures(), 1u);
    EXPECT_EQ(r.Get_Error(nullptr), 3);
}

TEST_F(ReaderTest, FiguresTheElementStoreCannotTakeAreReportedNotLostSilently) {
    // Five lines, then a group of two lines (one group block), then a mark.
    const std::string file =
        Vxr({"LINE,0,0,1,0", "LINE,0,1,1,1", "LINE,0,2,1,2", "LINE,0,3,1,3", "LINE,0,4,1,4", "SETS",
             "LINE,0,5,1,5", "LINE,0,6,1,6", "SETE", "PMK,1", "PMSIZE,1", "MARK,3,3"});
    struct Case {
        const char* name;
        size_t blocks, room;  // what the element store takes
        size_t stored, blocks_made, truncated;
        int result;
    } cases[] = {
        {"room for every block", 100, 0xFFFF, 8, 7, 0, 0},
        // Out of block numbers, figures join the last block of their kind:
        // the group and the mark have none of their own and keep to the
        // lines' block and (for the mark) the last point block, none here.
        {"three blocks", 3, 0xFFFF, 7, 3, 1, 3},
        {"three blocks and a point block", 4, 0xFFFF, 9, 4, 0, 0},
        // Past the elements a block can number the figure is left out: the
        // third block takes one more line.
        {"three blocks of two elements", 3, 2, 4, 3, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark comes first when the store holds a point block to spare.
        const std::string f = c.blocks == 4
                                  ? Vxr({"PMK,1", "PMSIZE,1", "MARK,3,3", "LINE,0,0,1,0", "LINE,0,1,1,1",
                                         "LINE,0,2,1,2", "LINE,0,3,1,3", "LINE,0,4,1,4", "SETS",
                                         "LINE,0,5,1,5", "LINE,0,6,1,6", "SETE", "MARK,4,4"})
                                  : file;
        z = ZUMEN::Make(1);
        z->GetDEM()->SetBlockLimit(c.blocks);
        z->GetDEM()->SetBlockElementLimit(c.room);
        VxrRead102& r = RunReader(f);
        EXPECT_EQ(Elements().size(), c.stored);
        EXPECT_EQ(z->GetDEM()->BlockCount(), c.blocks_made);
        EXPECT_EQ(r.TruncatedFigures(), c.truncated);
        EXPECT_EQ(r.Get_Error(nullptr), c.result);
        if (c.result == 0) continue;
        z = ZUMEN::Make(1);
        z->GetDEM()->SetBlockLimit(c.blocks);
        z->GetDEM()->SetBlockElementLimit(c.room);
        char msg[64] = {};
        EXPECT_EQ(ReadExport(f, 1, 2, msg), 3);
        EXPECT_STREQ(msg, vxr::kMsgTruncated);
    }
}

namespace {

TEST_F(ReaderTest, ADrawingOfMoreFiguresThanBlockNumbersReadsWhole) {
    // The store already holds as many blocks as make the reader share them:
    // lines share one block, the circle has its own, the two groups share
    // one, and a block that is full (two elements here) makes a new one.
    DEM& dem = *z->GetDEM();
    while (dem.BlockCount() < VxrRead102::kShareBlocksFrom) dem.AppendBlk(0);
    const size_t before = dem.BlockCount();
    dem.SetBlockElementLimit(2);
    VxrRead102& r = RunReader(Vxr({"LINE,0,0,1,0", "LINE,0,1,1,1", "CIR,5,5,1", "LINE,0,2,1,2", "SETS",
                                   "LINE,0,5,1,5", "SETE", "SETS", "LINE,0,6,1,6", "SETE"}));
    EXPECT_EQ(r.Get_Error(nullptr), 0);
    EXPECT_EQ(r.TruncatedFigures(), 0u);
    ASSERT_EQ(dem.BlockCount(), before + 4);
    const size_t want[4] = {2, 1, 1, 2};  // lines, circle, the third line, the groups
    const uint8_t kinds[4] = {0, 2, 0, 16};
    for (size_t i = 0; i < 4; ++i) {
        const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(before + 1 + i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->elems.size(), want[i]) << i;
        EXPECT_EQ(b->kind, kinds[i]) << i;
    }
}

}  // namespace
