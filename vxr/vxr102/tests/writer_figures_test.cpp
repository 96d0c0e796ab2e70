// The writer's figure section: attributes of an element, the simple figures
// and clipping to the output rectangle (0,0)-(100,100).
#include "writer_test_util.h"

namespace {

using Strings = std::vector<std::string>;

// This fixture checks the figure records that follow the first element's attribute records.
class FiguresTest : public vxrtest::WriterTest {
protected:
    DEM& Dem() { return *z->GetDEM(); }
    // The figure lines after the attribute records of a first element on
    // layer 1 with colour 0 (SOU,1 PEN,1 PCOL,1 SEN,0).
    Strings After(int mode = 2) {
        // The mode defaults to 2, the plain mode.
        Strings f = WrittenFigures(mode);
        const Strings head = {"SOU,1", "PEN,1", "PCOL,1", "SEN,0"};
        EXPECT_GE(f.size(), head.size());
        // If the lines do not start with the four expected records, they are returned whole so the
        // failed comparison shows them.
        if (f.size() < head.size() || !std::equal(head.begin(), head.end(), f.begin())) return f;
        return Strings(f.begin() + 4, f.end());
    }
};

// A point becomes two LINE records, each 0.02 long, crossing at the point. A point lying on x=100
// counts as outside.
TEST_F(FiguresTest, PointsAreCrossesAndTheEdgeIsOutside) {
    const uint16_t b = Block();
    Dem().AppendPoint(b, PT(50, 50));
    Dem().AppendPoint(b, PT(100, 50));  // on the edge: nothing
    EXPECT_EQ(After(), (Strings{"LINE,50.01000,50.00000,49.99000,50.00000",
                                "LINE,50.00000,50.01000,50.00000,49.99000"}));
}

TEST_F(FiguresTest, LinesAreClipped) {
    const uint16_t b = Block();
    // The part left of x=0 is cut off, which leaves (0,50)-(50,50).
    Dem().Append(b, LN(-50, 50, 50, 50));
    Dem().Append(b, LN(200, 200, 300, 300));  // outside: nothing
    EXPECT_EQ(After(), (Strings{"LINE,0.00000,50.00000,50.00000,50.00000"}));
}

// The inside polygon is written closed, with its first point repeated. The polyline with (150,10)
// outside is broken into clipped LINE records. The second record meets x=100 at 50/130 of the way
// along (150,10)-(20,20), where y = 10 + 10·50/130 ≈ 13.84615.
TEST_F(FiguresTest, PolylineWithAVertexOutsideBecomesClippedLines) {
    const uint16_t b = Block();
    POLY inside, crossing;
    for (PT p : {PT(10, 10), PT(20, 10), PT(20, 20)}) inside.Add(p);
    for (PT p : {PT(10, 10), PT(150, 10), PT(20, 20)}) crossing.Add(p);
    Dem().AppendPolygon(b, inside);
    Dem().AppendPolyline(b, crossing);
    EXPECT_EQ(After(), (Strings{"POLYS", "10.00000,10.00000", "20.00000,10.00000", "20.00000,20.00000",
                                "10.00000,10.00000", "POLYE", "LINE,10.00000,10.00000,100.00000,10.00000",
                                "LINE,100.00000,13.84615,20.00000,20.00000"}));
}

// Only the two corners at x 50 remain, closed back to the first. The corners at x 150 are dropped
// rather than moved to the edge.
TEST_F(FiguresTest, RectanglePartlyOutsideKeepsItsInsideCorners) {
    const uint16_t b = Block();
    Dem().AppendRect(b, RECTX(50, 50, 150, 80));
    EXPECT_EQ(After(),
              (Strings{"POLYS", "50.00000,50.00000", "50.00000,80.00000", "50.00000,50.00000", "POLYE"}));
}

// The circle at (100,50) is cut by x=100, so only its inside half is written, as an unfilled ARC
// from (100,60) through (90,50) to (100,40).
TEST_F(FiguresTest, CirclesWholeCutOrUnclipped) {
    const uint16_t b = Block();
    Dem().AppendFCrcl(b, CRCL(PT(50, 50), 10));   // inside: PCIR
    Dem().AppendFCrcl(b, CRCL(PT(100, 50), 10));  // cut: an unfilled arc
    Dem().AppendCrcl(b, CRCL(PT(500, 500), 1));   // outside: nothing
    const Strings f = After();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], "PCIR,50.00000,50.00000,10.00000");
    EXPECT_EQ(f[1], "ARC,100.00000,60.00000,90.00000,50.00000,100.00000,40.00000");
    // With clipping off, the same store is written again, and the outside circle comes last as
    // CIR.
    SetClip(false);
    EXPECT_EQ(After().back(), "CIR,500.00000,500.00000,1.00000");
}

// The second arc is dropped because its start and middle points coincide.
TEST_F(FiguresTest, ArcsNeedThreeDistinctPoints) {
    const uint16_t b = Block();
    Dem().AppendArc(b, ARC3(PT(60, 50), PT(50, 60), PT(40, 50)));
    Dem().AppendArc(b, ARC3(PT(60, 50), PT(60, 50), PT(40, 50)));  // start = middle: nothing
    EXPECT_EQ(After(), (Strings{"ARC,60.00000,50.00000,50.00000,60.00000,40.00000,50.00000"}));
}

// The two radii run from the centre (50,50) to the arc's end points.
TEST_F(FiguresTest, PieArcIsAnArcAndTwoRadii) {
    const uint16_t b = Block();
    Dem().AppendPieArc(b, ARC3(PT(60, 50), PT(50, 60), PT(40, 50)));
    EXPECT_EQ(After(), (Strings{"ARC,60.00000,50.00000,50.00000,60.00000,40.00000,50.00000",
                                "LINE,50.00000,50.00000,60.00000,50.00000",
                                "LINE,50.00000,50.00000,40.00000,50.00000"}));
}

// first_size 2 gives the first arrow YSIZE 2. The second arrow has flag 0x21 at its start, so it
// writes YSIZE 1, kind 2 and a SUNPO from (5,20) to the start point (10,20), five units before the
// line, and then the line itself as a LINE record.
TEST_F(FiguresTest, ArrowForms) {
    const uint16_t b = Block();
    z->GetDEMDRW()->Arrow().first_size = 2;
    z->GetDEMDRW()->Arrow().radius = 0.5;
    Dem().AppendArrow(b, LN(10, 10, 30, 10), 0x02, 0x04);  // no 0x20 at either end: one SUNPO, YPOS 3
    Dem().AppendArrow(b, LN(10, 20, 30, 20), 0x21, 0x00);  // start: dot kind 2, line drawn
    EXPECT_EQ(After(),
              (Strings{"YSIZE,2.00000", "YPOS,3", "YKIND,1", "SUNPO,10.00000,10.00000,30.00000,10.00000",
                       "YSIZE,1.00000", "YPOS,2", "YKIND,2", "SUNPO,5.00000,20.00000,10.00000,20.00000",
                       "LINE,10.00000,20.00000,30.00000,20.00000"}));
}

// The given points come out as every 8th curve point, at indices 1, 9 and 17 after POLYS.
TEST_F(FiguresTest, SplineCurveIsMadeBeforeItsBlock) {
    const uint16_t b = Block();
    Dem().AppendSpline(b, {PT(10, 10), PT(20, 30), PT(30, 10)}, false);
    const Strings f = After();
    // (3 - 1) x 8 + 1 curve points inside POLYS..POLYE.
    ASSERT_EQ(f.size(), 19u);
    EXPECT_EQ(f.front(), "POLYS");
    EXPECT_EQ(f[1], "10.00000,10.00000");
    EXPECT_EQ(f[9], "20.00000,30.00000");
    EXPECT_EQ(f[17], "30.00000,10.00000");
    EXPECT_EQ(f.back(), "POLYE");
}

// The repeated point (30,10) adds no zero-length FILL_LINE, so three edges close the area.
// FILL_CIR is centred on (20,25), the middle of the bounds x 10–30 and y 10–40. Its radius
// 18.02876 is just over the half-diagonal √325 ≈ 18.02776.
TEST_F(FiguresTest, FilledAreas) {
    const uint16_t b = Block();
    POLY p;
    for (PT q : {PT(10, 10), PT(30, 10), PT(30, 10), PT(30, 40)}) p.Add(q);
    Dem().AppendFPolygon(b, p);
    EXPECT_EQ(After(), (Strings{"FILLS", "FILL_CIR,20.00000,25.00000,18.02876",
                                "FILL_LINE,10.00000,10.00000,30.00000,10.00000",
                                "FILL_LINE,30.00000,10.00000,30.00000,40.00000",
                                "FILL_LINE,30.00000,40.00000,10.00000,10.00000", "FILLE"}));
}

// Index 3 is the SEN record after SOU, PEN and PCOL. The values 2 and 1 that follow the kind are
// the same in both modes.
TEST_F(FiguresTest, LineStyleOneIsKindOneInExtensionModeAndTwoInPlainMode) {
    const uint16_t b = Block();
    Dem().Cur().lntype = 1;
    Dem().Append(b, LN(1, 1, 2, 2));
    EXPECT_EQ(WrittenFigures(2)[3], "SEN,2,2.00000,1.00000");
    EXPECT_EQ(WrittenFigures(1)[3], "SEN,1,2.00000,1.00000");
}

// The second line repeats no attribute record. Colour 4 writes PEN,5 and PCOL,5, while layer 18
// maps to the layer already written, so no SOU record follows.
TEST_F(FiguresTest, StateRecordsOnlyOnChange) {
    const uint16_t b = Block();
    Dem().Append(b, LN(1, 1, 2, 2));
    Dem().Append(b, LN(3, 3, 4, 4));
    Dem().Cur().color = 4;
    Dem().Cur().layer = 18;  // 18 mod 17 = 1
    Dem().Append(b, LN(5, 5, 6, 6));
    EXPECT_EQ(WrittenFigures(),
              (Strings{"SOU,1", "PEN,1", "PCOL,1", "SEN,0", "LINE,1.00000,1.00000,2.00000,2.00000",
                       "LINE,3.00000,3.00000,4.00000,4.00000", "PEN,5", "PCOL,5",
                       "LINE,5.00000,5.00000,6.00000,6.00000"}));
}

// Each element below falls under one rule that keeps it out, so the figure section comes out
// empty.
TEST_F(FiguresTest, WhatIsNotWritten) {
    Dem().SetGrpDispSw(3, 0);
    Dem().Cur().group = 3;
    Dem().Append(Block(), LN(1, 1, 2, 2));  // hidden group
    Dem().Cur().group = 10;
    Dem().Append(Block(), LN(1, 1, 2, 2));  // a group the writer skips
    Dem().Cur().group = 0;
    Dem().Cur().page = 2;
    Dem().Append(Block(), LN(1, 1, 2, 2));  // another page
    Dem().Cur().page = 1;
    const uint16_t b = Block();
    Dem().Append(b, LN(1, 1, 2, 2));
    // The flag is set after the line is appended, yet the block is still left out when written.
    Dem().Block(b)->referee = true;  // a symbol definition
    z->GetDEMDRW()->LayerSw()[5] = 0;
    Dem().Cur().layer = 5;
    Dem().Append(Block(), LN(1, 1, 2, 2));  // layer switched off
    EXPECT_EQ(WrittenFigures(), Strings{});
}

// A type-2 drawing leaves out layer 17 and writes layer 16 as SOU,16.
TEST_F(FiguresTest, TypeTwoSkipsLayersAbove16) {
    z = ZUMEN::Make(2);
    Dem().Cur().layer = 17;
    Dem().Append(Block(), LN(1, 1, 2, 2));
    Dem().Cur().layer = 16;
    Dem().Append(Block(), LN(3, 3, 4, 4));
    ASSERT_EQ(Write(2, nullptr, 2), 0);
    EXPECT_EQ(vxrtest::Figures(vxrtest::Lines(Bytes())),
              (Strings{"SOU,16", "PEN,1", "PCOL,1", "SEN,0", "LINE,3.00000,3.00000,4.00000,4.00000"}));
}

}  // namespace

namespace {

// The line under the stored shift moves 5 in x, to (6,1)-(7,2). The paper-coordinate circle's
// radius 4 halves to 2 under the zoom of 2, while its centre comes out at (20,20).
TEST_F(FiguresTest, BlockMatricesAndPaperCoordinates) {
    // A block with a matrix of the element store is written with that matrix.
    MTRX shift;
    shift.Move(5, 0);
    Dem().Cur().mtrx = Dem().AddMtrx(shift);
    Dem().Append(Block(), LN(1, 1, 2, 2));
    // A block in paper coordinates goes back through the paper matrix first.
    Dem().Cur().mtrx = 0;
    const uint16_t b = Block();
    Dem().SetBlkFlag(b, BLKFLAG_PAPER);
    Dem().AppendCrcl(b, CRCL(PT(20, 20), 4));
    // paper and out are set after the elements are appended and still take effect, so they are
    // applied when the section is written.
    paper.Zoom(2);  // drawing to paper: twice as large
    out.Move(10, 10);
    EXPECT_EQ(After(), (Strings{"LINE,6.00000,1.00000,7.00000,2.00000", "CIR,20.00000,20.00000,2.00000"}));
}

}  // namespace
