// Tests of the host drawing objects: geometry constructions, matrices, the
// element store's attributes and blocks, paper names and the drawing dump.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "drawing/planegeom.h"
#include "drawing/sample.h"
#include "drawing/symbolline.h"
#include "drawing/zumen.h"

namespace {

// From3 finds the circle through three points and measures the arc counter-clockwise along the
// side that holds the middle point. In the third case the short way from (1,0) to (0,1) is pi/2,
// but (0,-1) lies on the other side, so the span is 2pi - pi/2 = 1.5pi. The second case, given
// clockwise, still spans pi.
TEST(PlaneGeom, ArcThroughThreePointsRunsCounterClockwiseThroughTheMiddle) {
    struct Case {
        PT s, m, e;
        double cx, cy, r, span;
    } cases[] = {
        {{1, 0}, {0, 1}, {-1, 0}, 0, 0, 1, F_PI},       // upper half, counter-clockwise
        {{-1, 0}, {0, 1}, {1, 0}, 0, 0, 1, F_PI},       // same half given clockwise
        {{1, 0}, {0, -1}, {0, 1}, 0, 0, 1, 1.5 * F_PI},  // three quarters
    };
    for (const Case& c : cases) {
        ARC a = ARC::From3(c.s, c.m, c.e);
        ASSERT_TRUE(a.IsOK());
        EXPECT_NEAR(a.c.x, c.cx, 1e-12);
        EXPECT_NEAR(a.c.y, c.cy, 1e-12);
        EXPECT_NEAR(a.r, c.r, 1e-12);
        EXPECT_NEAR(a.Span(), c.span, 1e-12);
        // Converting back to the three-point form puts its middle point m on the circle, at
        // distance 1 from the centre.
        ARC3 a3(a);
        EXPECT_NEAR(F_LENGTH(a3.m, a.c), 1.0, 1e-12);
        EXPECT_TRUE(a3.IsOK());
    }
    // Collinear or coincident points define no circle, so IsOK is false.
    EXPECT_FALSE(ARC::From3({0, 0}, {1, 1}, {2, 2}).IsOK());  // collinear
    EXPECT_FALSE(ARC::From3({0, 0}, {0, 0}, {2, 2}).IsOK());  // coincident
}

TEST(PlaneGeom, MatrixBuildingInverseAndScale) {
    MTRX m;
    // Each call composes onto m in the order written and returns m, so the calls chain.
    m.Axis().Move(-10, -20).Turn(F_PI / 6).Zoom(2).Move(5, 7);
    PT p{3, 4};
    PT q = m.Apply(p);
    PT back = m.Inverse().Apply(q);
    EXPECT_NEAR(back.x, 3, 1e-12);
    EXPECT_NEAR(back.y, 4, 1e-12);
    EXPECT_NEAR(m.D(), 2.0, 1e-12);
    // Axis exchanges x and y (the next block shows (1,2) going to (2,1)), so the chained matrix
    // reports a swap even after the turn, zoom and moves.
    EXPECT_TRUE(m.IsSwap());

    MTRX axis;
    axis.Axis();
    PT s = axis.Apply({1, 2});
    EXPECT_EQ(s.x, 2);
    EXPECT_EQ(s.y, 1);

    MTRX a, b;
    a.Move(1, 0);
    b.Zoom(3);
    // The product applies a's move first and then b's zoom: (0,0) becomes (1,0), then (3,0).
    a *= b;  // move first, then zoom
    EXPECT_NEAR(a.Apply({0, 0}).x, 3, 1e-12);
    // The first four coefficients are all zero, so no inverse exists, and Inverse returns the
    // identity instead.
    EXPECT_TRUE(MTRX(0, 0, 0, 0, 1, 1).Inverse().IsIdentity());  // singular gives identity
}

TEST(PlaneGeom, MatrixScaleMirrorAndDisplacements) {
    MTRX m;
    // Traced for (1,4): the move gives (11,4), mirroring about y=5 gives (11,6), and scaling by 2
    // and 3 gives (22,18).
    m.Move(10, 0).YMirror(5).Scale(2, 3);  // (x, y) -> (2 (x + 10), 3 (10 - y))
    const PT p = m.Apply({1, 4});
    EXPECT_NEAR(p.x, 22, 1e-12);
    EXPECT_NEAR(p.y, 18, 1e-12);
    // a displacement ignores the moves
    double dx = 1, dy = 1;
    // DXDY maps a displacement with only the linear part: (1,1) is mirrored to (1,-1), then scaled
    // to (2,-3).
    m.DXDY(&dx, &dy);
    EXPECT_NEAR(dx, 2, 1e-12);
    EXPECT_NEAR(dy, -3, 1e-12);
    MTRX t;
    t.Turn(F_PI / 2).Zoom(4);
    // A quarter turn does not change XScale, which reads the zoom of 4. Here ~t undoes t, as
    // Inverse does.
    EXPECT_NEAR(t.XScale(), 4, 1e-12);
    EXPECT_NEAR((~t).Apply(t.Apply({1, 2})).y, 2, 1e-12);
}

TEST(PlaneGeom, AnglesRoundingAndLines) {
    // F_C_ANGLE folds angles into [0, 2pi): -pi/2 becomes 1.5pi, 2pi becomes 0, and NaN becomes 0.
    EXPECT_NEAR(F_C_ANGLE(-F_PI / 2), 1.5 * F_PI, 1e-12);
    EXPECT_EQ(F_C_ANGLE(2 * F_PI), 0.0);
    EXPECT_EQ(F_C_ANGLE(NAN), 0.0);
    // F_ROUND rounds halves away from zero on both signs.
    EXPECT_EQ(F_ROUND(2.5), 3.0);
    EXPECT_EQ(F_ROUND(-2.5), -3.0);
    EXPECT_EQ(__Round(1.5707963267, 3, 5), 1.571);
    // GetPtByOfs walks 2.5 along the line. GetPtByDst(5, 1) steps 1 to the left of a line running
    // along +x, so y is +1.
    LN ln(0, 0, 10, 0);
    PT p = ln.GetPtByOfs(2.5);
    EXPECT_EQ(p.x, 2.5);
    PT side = ln.GetPtByDst(5, 1);
    EXPECT_NEAR(side.y, 1, 1e-12);
    EXPECT_NEAR(GETANG(LN(0, 0, 1, 0), LN(0, 0, -1, 0)), F_PI, 1e-12);
    // POLY(2) holds at most two points: a third Add returns false and the count stays at 2.
    POLY poly(2);
    EXPECT_TRUE(poly.Add({0, 0}));
    EXPECT_TRUE(poly.Add({1, 0}));
    EXPECT_FALSE(poly.Add({2, 0}));
    EXPECT_EQ(poly.Count(), 2u);
}

// __Round mode 5 rounds half away from zero on the decimal value the double
// stands for: a third decimal of 5 rounds up whether the double lies just
// below the half (72.445, 1.005, 2.675) or on it (10.125), also when the value
// is a sum of area expressions whose error sits on either side.
TEST(PlaneGeom, RoundHalvesAwayFromZeroOnTheDecimalValue) {
    // One case: a label for the trace, the input, the number of decimals (-1 means tens), and the
    // exact double expected.
    struct Case {
        const char* what;
        double value;
        int digits;
        double expected;
    };
    // Adding the terms left to right in double gives each case the same representation error as a
    // summed area.
    const auto sum = [](std::initializer_list<double> terms) {
        double s = 0.0;
        for (double t : terms) s += t;
        return s;
    };
    const Case cases[] = {
        {"72.445", 72.445, 2, 72.45},
        {"1.005", 1.005, 2, 1.01},
        {"30.015", 30.015, 2, 30.02},
        {"10.125 (exact half)", 10.125, 2, 10.13},
        {"2.675", 2.675, 2, 2.68},
        {"28.755", 28.755, 2, 28.76},
        {"0.285", 0.285, 2, 0.29},
        {"404.255", 404.255, 2, 404.26},
        {"15.675", 15.675, 2, 15.68},
        {"8.345", 8.345, 2, 8.35},
        {"0.005 rounds up to the place", 0.005, 2, 0.01},
        {"0.004 rounds to zero", 0.004, 2, 0.0},
        {"below the half", 72.444999, 2, 72.44},
        {"above the half", 72.4450001, 2, 72.45},
        {"9.995 carries into the units", 9.995, 2, 10.0},
        {"99.995 carries into a new digit", 99.995, 2, 100.0},
        {"negative half", -72.445, 2, -72.45},
        {"negative 1.005", -1.005, 2, -1.01},
        {"negative below the half", -2.674, 2, -2.67},
        {"already two decimals", 72.44, 2, 72.44},
        {"whole number", 120.0, 2, 120.0},
        {"sum above the decimal half", sum({72.44, 0.005}), 2, 72.45},
        {"sum whose double lies above", sum({0.01, 72.435}), 2, 72.45},
        {"sum whose double lies below", sum({0.06, 29.955}), 2, 30.02},
        {"sum of 15.675 from below", sum({0.01, 15.665}), 2, 15.68},
        {"three terms", sum({0.1, 0.2, 0.005}), 2, 0.31},
        {"three decimals", 1.5707963267, 3, 1.571},
        {"three decimals at a half", 1.0005, 3, 1.001},
        {"no decimals", 2.5, 0, 3.0},
        {"no decimals, negative", -2.5, 0, -3.0},
        {"tens", 1235.0, -1, 1240.0},
        {"large value, nothing below the place", 123456789012345.0, 2, 123456789012345.0},
        {"large value at a half", 1234567.125, 2, 1234567.13},
        {"large value with 15 digits", 1234567890.125, 2, 1234567890.13},
    };
    // EXPECT_EQ demands the very double of the expected literal, not a near value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(__Round(c.value, c.digits, 5), c.expected);
    }
    // Every value of three decimals up to 2000, either sign, and the sums of
    // two such values, against the half-up rule worked in whole thousandths.
    int wrong = 0;
    // Walks k thousandths from 0 to 1999.999. n = (k + 5) / 10 is the half-up result in whole
    // hundredths: k = 72445 gives n = 7245, that is 72.45.
    for (long k = 0; k < 2000000; k += 1) {
        const long n = (k + 5) / 10;
        const double v = static_cast<double>(k) / 1000.0;
        if (__Round(v, 2, 5) != static_cast<double>(n) / 100.0) ++wrong;
        if (__Round(-v, 2, 5) != -static_cast<double>(n) / 100.0) ++wrong;
        // a is a split point in [0, k], so the two parts are whole thousandths whose exact sum is
        // k. Their double sum may land just above or just below k / 1000.
        const long a = (k * 7919) % (k + 1);
        const double sum = static_cast<double>(a) / 1000.0 + static_cast<double>(k - a) / 1000.0;
        if (__Round(sum, 2, 5) != static_cast<double>(n) / 100.0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // NaN, infinity and 1e300 come back unchanged.
    EXPECT_TRUE(std::isnan(__Round(NAN, 2, 5)));
    EXPECT_EQ(__Round(INFINITY, 2, 5), INFINITY);
    EXPECT_EQ(__Round(1e300, 2, 5), 1e300);
}

// Mode 0 cuts off the digits below the wanted place, toward zero, on the
// decimal value too: a value whose double lies just below a hundredth it
// stands for (0.29, 72.45 as a sum) keeps it, and one just above a half is
// not rounded up. Mode 5 on the same values for comparison.
TEST(PlaneGeom, RoundModeZeroCutsOffBelowThePlaceOnTheDecimalValue) {
    struct Case {
        const char* what;
        double value;
        int digits;
        // The field cut is the expected result for mode 0, and half is the expected result for
        // mode 5 on the same input.
        double cut;   // mode 0
        double half;  // mode 5
    };
    // In "held as 72.44999..." the double of 0.07 + 72.38 lies below 72.45, yet mode 0 keeps
    // 72.45, because it cuts the decimal value the double stands for.
    const Case cases[] = {
        {"two decimals stay", 72.45, 2, 72.45, 72.45},
        {"held below its two decimals", 0.29, 2, 0.29, 0.29},
        {"held as 72.44999...", 0.07 + 72.38, 2, 72.45, 72.45},
        {"28.755", 28.755, 2, 28.75, 28.76},
        {"15.008", 15.008, 2, 15.0, 15.01},
        {"an annex of 15.004 + 0.004", 15.004 + 0.004, 2, 15.0, 15.01},
        {"205.104", 205.104, 2, 205.1, 205.1},
        {"72.445 held below", 72.445, 2, 72.44, 72.45},
        {"10.125 (exact half)", 10.125, 2, 10.12, 10.13},
        {"9.999", 9.999, 2, 9.99, 10.0},
        {"0.005", 0.005, 2, 0.0, 0.01},
        {"0.015", 0.015, 2, 0.01, 0.02},
        {"0.004", 0.004, 2, 0.0, 0.0},
        {"two areas summing to 72.445", 36.2225 + 36.2225, 2, 72.44, 72.45},
        {"two areas summing to 30.015", 0.06 + 29.955, 2, 30.01, 30.02},
        {"two areas summing to 0.30", 0.1 + 0.2, 2, 0.3, 0.3},
        {"two areas summing to 66.24", 33.12 + 33.12, 2, 66.24, 66.24},
        {"whole number", 120.0, 2, 120.0, 120.0},
        {"whole number, no decimals", 7.0, 0, 7.0, 7.0},
        {"no decimals", 2.9, 0, 2.0, 3.0},
        {"negative cut toward zero", -28.755, 2, -28.75, -28.76},
        {"negative held above its two decimals", -0.29, 2, -0.29, -0.29},
        {"negative 15.008", -15.008, 2, -15.0, -15.01},
        {"three decimals", 1.5707963267, 3, 1.57, 1.571},
        {"tens", 1239.0, -1, 1230.0, 1240.0},
        {"large value", 1234567890.129, 2, 1234567890.12, 1234567890.13},
        {"nothing below the place", 123456789012345.0, 2, 123456789012345.0, 123456789012345.0},
    };
    // Each case is checked under both modes, so cutting and half-up rounding are compared on the
    // same input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(__Round(c.value, c.digits, 0), c.cut);
        EXPECT_EQ(__Round(c.value, c.digits, 5), c.half);
    }
    // Every value of four decimals up to 200, either sign, and the sums of two
    // such values, against the cut worked in whole ten-thousandths.
    int wrong = 0;
    // Walks k ten-thousandths up to 199.9999. n = k / 100 cuts toward zero: k = 287559 gives n =
    // 2875, that is 28.75. The negative check expects -n / 100, so the cut goes toward zero on
    // both signs.
    for (long k = 0; k < 2000000; ++k) {
        const long n = k / 100;
        const double v = static_cast<double>(k) / 10000.0;
        if (__Round(v, 2, 0) != static_cast<double>(n) / 100.0) ++wrong;
        if (__Round(-v, 2, 0) != -static_cast<double>(n) / 100.0) ++wrong;
        const long a = (k * 7919) % (k + 1);
        const double sum = static_cast<double>(a) / 10000.0 + static_cast<double>(k - a) / 10000.0;
        if (__Round(sum, 2, 0) != static_cast<double>(n) / 100.0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(std::isnan(__Round(NAN, 2, 0)));
    EXPECT_EQ(__Round(-INFINITY, 2, 0), -INFINITY);
    EXPECT_EQ(__Round(1e300, 2, 0), 1e300);
}

// An element copies the current attributes when it is appended. Changing Cur afterwards affects
// only later elements: the first keeps layer 4, and the second gets layer 5 with color 7.
TEST(ElemStore, ElementsTakeTheCurrentAttributesAndBlocksFlags) {
    DEM dem;
    dem.Cur().layer = 4;
    dem.Cur().color = 7;
    dem.Cur().mtrx = dem.AddMtrx(MTRX());
    uint16_t blk = dem.AppendBlk(0);
    // Block numbers start at 1, and element numbers within a block start at 0.
    ASSERT_EQ(blk, 1);
    EXPECT_EQ(dem.Append(blk, LN(0, 0, 1, 1)), 0u);
    dem.Cur().layer = 5;
    EXPECT_EQ(dem.AppendCrcl(blk, CRCL({0, 0}, 2)), 1u);
    const DEMBLOCK* b = dem.Block(blk);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mtrx, 1);
    EXPECT_EQ(b->elems[0].attr.layer, 4);
    EXPECT_EQ(b->elems[1].attr.layer, 5);
    EXPECT_EQ(b->elems[1].attr.color, 7);
    dem.SetBlkFlag(blk, BLKFLAG_PAPER);
    EXPECT_EQ(dem.GetBlkFlag(blk), BLKFLAG_PAPER);
    dem.ResetBlkFlag(blk, BLKFLAG_PAPER);
    EXPECT_EQ(dem.GetBlkFlag(blk), 0);
    // Appending to a block that does not exist returns DEM_NO_ELEMENT.
    EXPECT_EQ(dem.Append(99, LN()), DEM_NO_ELEMENT);
    // With the block limit at 1, the store already holds its one block and refuses another.
    dem.SetBlockLimit(1);
    EXPECT_EQ(dem.AppendBlk(0), DEM_NO_BLOCK);
    EXPECT_EQ(dem.ElementCount(), 2u);
    EXPECT_TRUE(dem.DelElm(blk, 0));
    EXPECT_EQ(dem.ElementCount(), 1u);
    // After DelElm the store counts one live element, but the block cursor still counts two slots.
    EXPECT_EQ(DEMBLK(dem, blk).Count(), 2u);
    EXPECT_EQ(DEMGRP(dem, 0).Count(), 1u);
}

// CLIP returns 1 and narrows ln to the part inside the rectangle, or returns 0 when nothing is
// inside. The diagonal from (-1,11) to (11,-1) is cut back to run corner to corner.
TEST(PlaneGeom, ClippingAndInsideTests) {
    RECTX r(0, 0, 10, 10);
    struct Case {
        LN in;
        int kept;
        LN out;
    } cases[] = {
        {LN(-5, 5, 15, 5), 1, LN(0, 5, 10, 5)},   // through
        {LN(2, 2, 8, 8), 1, LN(2, 2, 8, 8)},      // wholly inside
        {LN(-5, -5, -1, 20), 0, LN()},            // outside
        {LN(5, 5, 5, 20), 1, LN(5, 5, 5, 10)},    // leaves at the top
        {LN(-1, 11, 11, -1), 1, LN(0, 10, 10, 0)},  // diagonal corner to corner
    };
    for (const Case& c : cases) {
        LN ln = c.in;
        ASSERT_EQ(CLIP(ln, r), c.kept);
        if (!c.kept) continue;
        EXPECT_NEAR(ln.p1.x, c.out.p1.x, 1e-12);
        EXPECT_NEAR(ln.p1.y, c.out.p1.y, 1e-12);
        EXPECT_NEAR(ln.p2.x, c.out.p2.x, 1e-12);
        EXPECT_NEAR(ln.p2.y, c.out.p2.y, 1e-12);
    }
    EXPECT_TRUE(ISIN({5, 5}, r));
    // ISIN is strict, so a point on an edge counts as outside.
    EXPECT_FALSE(ISIN({0, 5}, r));  // an edge is outside
    // RectPolygon fills five points, so the caller supplies room for five.
    PT poly[5];
    RectPolygon(r, poly);
    EXPECT_EQ(poly[2].x, 10);
    EXPECT_EQ(poly[4].y, 0);
}

// GETCRS returns 1 and writes the crossing point only when both segments reach it, an end point
// included. It returns 0 for parallel lines, for lines that cross beyond the segments, and when a
// coordinate is NaN.
TEST(PlaneGeom, SegmentCrossings) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        LN a, b;
        int rc;
        PT at;
    } cases[] = {
        {"crossing in the middle", LN(0, 0, 10, 10), LN(0, 10, 10, 0), 1, PT(5, 5)},
        {"an end on the other segment counts", LN(0, 0, 10, 0), LN(10, -5, 10, 5), 1, PT(10, 0)},
        {"the lines cross beyond the segments", LN(0, 0, 1, 1), LN(0, 10, 10, 0), 0, PT()},
        {"parallel", LN(0, 0, 10, 0), LN(0, 1, 10, 1), 0, PT()},
        {"a point that is not a number", LN(0, 0, nan, 10), LN(0, 10, 10, 0), 0, PT()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PT at;
        EXPECT_EQ(GETCRS(c.a, c.b, &at), c.rc);
        if (c.rc) { EXPECT_NEAR(F_LENGTH(at, c.at), 0, 1e-12); }
    }
}

// CLIPCRCL returns CLIP_INSIDE for a circle wholly inside, 0 when no part of the circle is inside
// (including a circle that encloses the rectangle), and CLIP_PIECES + n when n arcs remain.
TEST(PlaneGeom, CircleAndArcClipping) {
    RECTX r(0, 0, 10, 10);
    std::vector<ARC> pieces;
    EXPECT_EQ(CLIPCRCL(CRCL({5, 5}, 2), r, pieces), CLIP_INSIDE);
    EXPECT_EQ(CLIPCRCL(CRCL({50, 50}, 2), r, pieces), 0);
    EXPECT_EQ(CLIPCRCL(CRCL({5, 5}, 100), r, pieces), 0);  // the rectangle inside the circle
    // Centred on the left edge: the right half is inside, one piece through angle 0.
    ASSERT_EQ(CLIPCRCL(CRCL({0, 5}, 2), r, pieces), CLIP_PIECES + 1);
    // The inside half runs counter-clockwise from 1.5pi through 0 to 0.5pi, so it starts at 1.5pi
    // and spans pi.
    EXPECT_NEAR(pieces[0].Span(), F_PI, 1e-9);
    EXPECT_NEAR(pieces[0].sa, 1.5 * F_PI, 1e-9);
    // Centred on a corner: a quarter.
    ASSERT_EQ(CLIPCRCL(CRCL({0, 0}, 2), r, pieces), CLIP_PIECES + 1);
    EXPECT_NEAR(pieces[0].Span(), F_PI / 2, 1e-9);
    // A circle crossing two opposite edges of a narrow strip: two pieces.
    ASSERT_EQ(CLIPCRCL(CRCL({5, 5}, 4), RECTX(0, 3, 10, 7), pieces), CLIP_PIECES + 2);

    // CLIPARC uses the same codes. After the two-piece call above, pieces holds exactly one arc,
    // so each call replaces what the vector held.
    ARC upper({5, 5}, 2, 0, F_PI);
    ASSERT_EQ(CLIPARC(upper, r, pieces), CLIP_INSIDE);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].ea, F_PI);
    ARC crossing({0, 5}, 2, 0, F_PI);  // from inside, out across the left edge
    // The arc centred on the left edge stays inside only while x > 0, that is from angle 0 to
    // pi/2.
    ASSERT_EQ(CLIPARC(crossing, r, pieces), CLIP_PIECES + 1);
    EXPECT_NEAR(pieces[0].sa, 0, 1e-9);
    EXPECT_NEAR(pieces[0].ea, F_PI / 2, 1e-9);
    // An arc from 0.6pi to 1.4pi lies wholly left of the centre's x of 0, so nothing of it is
    // inside.
    EXPECT_EQ(CLIPARC(ARC({0, 5}, 2, F_PI * 0.6, F_PI * 1.4), r, pieces), 0);
}

TEST(ElemStore, GroupRangeAndDisplaySwitches) {
    DEM dem;
    // The display switch of group 152 reads 1 before it is set. Setting it to 0 twice leaves it at
    // 0.
    EXPECT_EQ(dem.GrpDispSw(152), 1);
    dem.SetGrpDispSw(152, 0);
    dem.SetGrpDispSw(152, 0);
    EXPECT_EQ(dem.GrpDispSw(152), 0);
    dem.SetGrpDispSw(152, 1);
    EXPECT_EQ(dem.GrpDispSw(152), 1);
    // After SetGroupRange(1, 200, 1000, 5), the first extended group plus the count of extended
    // groups is 1005.
    dem.SetGroupRange(1, 200, 1000, 5);
    EXPECT_EQ(dem.FirstExtGrp() + dem.ExtGrpCount(), 1005);
}

TEST(ElemStore, MatrixTableHoldsAtMost255) {
    DEM dem;
    // Matrix numbers run from 1 to 255. The 256th AddMtrx returns 0, the mark of a full table.
    for (int i = 1; i <= 255; ++i) ASSERT_EQ(dem.AddMtrx(MTRX()), i);
    EXPECT_EQ(dem.AddMtrx(MTRX()), 0);
}

// A size within 0.1 of a standard sheet gets that sheet's name: 297.05 x 210 is A4. The portrait
// form adds "P", as in A3P. Any other size becomes "WxH" with one decimal. PAPER::Get reads each
// name back to within 0.1.
TEST(PageView, PaperNamesRoundTrip) {
    struct Case {
        double w, h;
        const char* name;
    } cases[] = {{420, 297, "A3"}, {297, 420, "A3P"}, {297.05, 210, "A4"}, {1030, 728, "B1"}, {123.4, 56, "123.4x56.0"}};
    for (const Case& c : cases) {
        std::string name;
        ASSERT_TRUE(PAPER::MakeName(c.w, c.h, name, true, 0.1));
        EXPECT_EQ(name, c.name);
        double w = 0, h = 0;
        ASSERT_TRUE(PAPER::Get(name, w, h));
        EXPECT_NEAR(w, c.w, 0.1);
        EXPECT_NEAR(h, c.h, 0.1);
    }
    double w, h;
    // An unknown name and a negative width both fail.
    EXPECT_FALSE(PAPER::Get("letter", w, h));
    std::string name;
    EXPECT_FALSE(PAPER::MakeName(-1, 5, name));
}

TEST(SymbolLine, MakerDrawsKnownEntriesOnly) {
    auto z = ZUMEN::Make(1);
    // Only entry 4 of the symbol line table is given an extent, so Find succeeds for 4 and fails
    // for 5.
    z->GetSDB()->SlnTable()[4] = RECTX(0, 0, 2, 1);
    MAKE_SLN sln(z->GetDEM(), z->GetDEMDRW(), z->GetXPSW(), z->GetSDB());
    ASSERT_FALSE(sln.IsFail());
    RECTX ext;
    EXPECT_FALSE(sln.Find(5, ext));
    ASSERT_TRUE(sln.Find(4, ext));
    sln.Select(4, ext);
    sln.SetLayer(3);
    PT pts[2] = {{0, 0}, {5, 0}};
    uint16_t blk = sln.Create(pts, 2, 0);
    ASSERT_NE(blk, 0);
    EXPECT_EQ(z->GetDEM()->Block(blk)->elems[0].attr.layer, 3);
    // Create gives its elements the maker's layer, then restores the store's current layer. That
    // layer is 1 in a drawing from ZUMEN::Make.
    EXPECT_EQ(z->GetDEM()->Cur().layer, 1);  // current attributes restored
    // A maker given no store, drawer, page view or SDB reports failure.
    EXPECT_TRUE(MAKE_SLN(nullptr, nullptr, nullptr, nullptr).IsFail());
}

TEST(Dump, IsDeterministicAndShowsEveryPart) {
    // Builds the same drawing twice from scratch, so the two dumps must match byte for byte.
    auto make = [] {
        auto z = ZUMEN::Make(1);
        DEM* dem = z->GetDEM();
        uint16_t blk = dem->AppendBlk(2);
        dem->AppendArc(blk, ARC3({1, 0}, {0, 1}, {-1, 0}));
        dem->AppendCrcl(blk, CRCL({0, -0.0000001}, 3));
        uint16_t t = dem->AppendBlk(5);
        dem->AppendStr(t, {1, 2}, "abc");
        return z;
    };
    std::string a = DumpDrawing(*make());
    EXPECT_EQ(a, DumpDrawing(*make()));
    EXPECT_NE(a.find("BLOCK 1 kind=2 flags=0 mtrx=0 page=0 group=0 elements=2\n"), std::string::npos);
    EXPECT_NE(a.find("  CIRCLE code=20 layer=1 color=0 color2=0 width=0 lntype=0 page=0 mtrx=0 (0.000000,0.000000) r=3.000000\n"),
              std::string::npos);
    EXPECT_NE(a.find("\"abc\""), std::string::npos);
    EXPECT_EQ(a.find("-0.000000"), std::string::npos);
}

}  // namespace

// The host's plot marks 1 to 15: mark n is the definition of reference
// n - 1, numbered n + 15 in the symbol database, with the elements of its
// shape around the base point at size 1 (within the triangles' reach of
// 1/sqrt 3 aside and 2/3 up or down); a mark the drawing defines already is kept, and adding them again
// adds nothing.
TEST(SymbolBank, HostPlotMarksAreTheMarksOfTheirNumbers) {
    // The sample bank is added first, and the sample mark's element count is recorded before the
    // host marks are added. This checks that a mark already defined is kept, not replaced.
    auto z = ZUMEN::Make(1);
    AddSampleSymbolBank(*z);
    const DEM& dem = *z->GetDEM();
    const uint16_t sample_mark = dem.GetReferee(kSampleMarkBlock);
    const size_t sample_elements = dem.Block(sample_mark)->elems.size();
    AddHostPlotMarks(*z);
    const size_t blocks = dem.BlockCount();
    // Elements of each mark: dot; circle; circle, dot; circle and bars ...
    const size_t want[16] = {0, 1, 1, 2, 2, 2, 3, 3, 2, 2, 2, 3, 3, 2, 3, 2};
    for (uint16_t n = 1; n <= 15; ++n) {
        SCOPED_TRACE(n);
        const uint16_t ref = static_cast<uint16_t>(n - 1);
        EXPECT_EQ(z->GetSDB()->BlkToMk(ref), n + 15);
        const DEMBLOCK* b = dem.Block(dem.GetReferee(ref));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->referee);
        if (ref == kSampleMarkBlock) {
            EXPECT_EQ(b->elems.size(), sample_elements);
            continue;
        }
        EXPECT_EQ(b->elems.size(), want[n]);
        for (const DEMELM& e : b->elems)
            for (const PT& p : e.pts) {
                // Every point of every mark lies within 1/sqrt 3 across and 2/3 up or down of the
                // base point.
                EXPECT_LE(std::fabs(p.x), 1 / std::sqrt(3.0) + 1e-9) << e.code;
                EXPECT_LE(std::fabs(p.y), 2.0 / 3 + 1e-9) << e.code;
            }
    }
    // A second call adds no blocks.
    AddHostPlotMarks(*z);
    EXPECT_EQ(dem.BlockCount(), blocks);
}

TEST(PlaneGeom, SplineCurveAndMatrixAngle) {
    std::vector<PT> curve;
    const std::vector<PT> ctrl = {PT(0, 0), PT(10, 10), PT(20, 0), PT(30, 10)};
    // An open curve through 4 control points with 4 steps per span gives (4 - 1) x 4 + 1 = 13
    // points. Every fourth point is a control point.
    ASSERT_TRUE(SplineCurve(ctrl, false, 4, curve));
    ASSERT_EQ(curve.size(), 13u);  // (4 - 1) x 4 + 1
    EXPECT_EQ(curve[0], ctrl[0]);
    EXPECT_EQ(curve[4], ctrl[1]);  // the curve passes its control points
    EXPECT_EQ(curve[12], ctrl[3]);
    ASSERT_TRUE(SplineCurve(ctrl, true, 4, curve));
    EXPECT_EQ(curve.size(), 16u);  // 4 x 4, the first point not repeated
    // Too few control points or zero steps fails. The single-point case also leaves curve empty.
    EXPECT_FALSE(SplineCurve({PT(0, 0)}, false, 4, curve));
    EXPECT_TRUE(curve.empty());
    EXPECT_FALSE(SplineCurve(ctrl, false, 0, curve));

    MTRX m;
    EXPECT_DOUBLE_EQ(m.Angle(), 0.0);
    // Zooming after a turn leaves the matrix angle at the turn, 0.5.
    m.Turn(0.5).Zoom(3);
    EXPECT_NEAR(m.Angle(), 0.5, 1e-12);
    // A layer frame (axes swapped, moved, turned by t, zoomed) has the angle
    // t + pi/2: the writers' t is its angle less pi/2, for every t.
    for (double t : {0.0, 0.5, 2.0, 4.0, 6.0}) {
        MTRX s;
        s.Axis().Move(35000, 12000).Turn(t).Zoom(2);
        EXPECT_TRUE(s.IsSwap());
        // std::remainder folds the difference into [-pi, pi], so a result that wraps past 2pi, as
        // for t = 6, still compares as 0.
        EXPECT_NEAR(std::remainder(s.Angle() - F_PI / 2 - t, 2 * F_PI), 0, 1e-12) << t;
    }
}

TEST(ElemStore, ArrowRectangleAndSplineElements) {
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    // Arrow end flags are stored as given.
    dem.AppendArrow(b, LN(0, 0, 1, 0), 0x21, 0x06);
    // Passing true makes a filled rectangle (ELM_FRECT).
    dem.AppendRect(b, RECTX(1, 2, 5, 4), true);
    dem.AppendSpline(b, {PT(0, 0), PT(1, 1)}, true);
    const DEMBLOCK* blk = dem.Block(b);
    ASSERT_EQ(blk->elems.size(), 3u);
    EXPECT_EQ(blk->elems[0].code, ELM_ARROW);
    EXPECT_EQ(blk->elems[0].flag1, 0x21);
    EXPECT_EQ(blk->elems[0].flag2, 0x06);
    EXPECT_EQ(blk->elems[1].code, ELM_FRECT);
    PT c[4];
    // RectangCorners recovers the corners counter-clockwise from (1,2): (1,2), (5,2), (5,4),
    // (1,4).
    ASSERT_TRUE(RectangCorners(blk->elems[1], c));
    EXPECT_EQ(c[0], PT(1, 2));
    EXPECT_EQ(c[1], PT(5, 2));
    EXPECT_NEAR(c[2].x, 5, 1e-12);
    EXPECT_NEAR(c[2].y, 4, 1e-12);
    EXPECT_NEAR(c[3].x, 1, 1e-12);
    EXPECT_EQ(blk->elems[2].code, ELM_SPLINE);
    EXPECT_TRUE(blk->elems[2].closed);
}

TEST(ContourLine, PointsDirectionsAndTheStore) {
    // CONTLINE(3) holds at most three points. Del removes the last one, leaving (0,0) and (1,0).
    CONTLINE c(3);
    EXPECT_TRUE(c.Add({0, 0}));
    EXPECT_TRUE(c.Add({1, 0}));
    EXPECT_TRUE(c.Add({1, 1}));
    EXPECT_FALSE(c.Add({2, 2}));  // full
    c.Del();
    EXPECT_EQ(c.Count(), 2u);
    c.sdir = 0;
    c.edir = F_PI / 2;
    c.height = 12.5;
    c.closed = true;
    c.CurveSplitAuto(20);
    MTRX m;
    // The quarter turn and then the move take point (1,0) to (0,1) and then to (10,1). They also
    // turn sdir from 0 to pi/2 and edir from pi/2 to pi.
    m.Turn(F_PI / 2).Move(10, 0);
    c *= m;
    EXPECT_NEAR(c[1].x, 10, 1e-12);
    EXPECT_NEAR(c[1].y, 1, 1e-12);
    EXPECT_NEAR(c.sdir, F_PI / 2, 1e-12);  // directions turn with the points
    EXPECT_NEAR(c.edir, F_PI, 1e-12);

    auto z = ZUMEN::Make(1);
    DEM* dem = z->GetDEM();
    const uint16_t blk = dem->AppendBlk(4);
    // The store keeps the contour as ELM_CONTOUR, with the height in the element's size field and
    // the split count from CurveSplitAuto(20).
    ASSERT_NE(dem->Append(blk, c), DEM_NO_ELEMENT);
    const DEMELM& e = dem->Block(blk)->elems[0];
    EXPECT_EQ(e.code, ELM_CONTOUR);
    EXPECT_EQ(e.pts.size(), 2u);
    EXPECT_TRUE(e.closed);
    EXPECT_EQ(e.size, 12.5);
    EXPECT_EQ(e.Split(), 20);
    EXPECT_NE(DumpDrawing(*z).find("CONTOUR code=76"), std::string::npos);
    EXPECT_NE(DumpDrawing(*z).find("closed=1 height=12.500000"), std::string::npos);
    // The element gives its contour line back.
    const CONTLINE back = ElmContour(e);
    EXPECT_EQ(back.Points(), c.Points());
    EXPECT_TRUE(back.closed);
    EXPECT_EQ(back.height, 12.5);
    EXPECT_EQ(back.sdir, c.sdir);
    EXPECT_EQ(back.edir, c.edir);
}
