// Tests of the arrow-shape library: the order of what it hands out, the size
// of filled figures, where heads lie for positive and negative positions and
// the shortening of kinds 2 and 9.
#include "arrowshapes/arrowshapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Everything one definition handed out, with `fills` parallel to `prims`.
struct Got {
    std::vector<arrow_prim_rec> prims;
    std::vector<bool> fills;
    bool isfill = false;
};

// By default a head of size 2 on the horizontal line from (0, 0) to (10, 0).
Got Define(int32_t position, int32_t kind, double size = 2.0, double xs = 0, double ys = 0, double xe = 10,
           double ye = 0) {
    Got g;
    ARROW_DEVP_DEF_EX(position, kind, size, xs, ys, xe, ye, g.isfill);
    // Reads until `more` turns false, so the entry that ends the run is not kept.
    for (;;) {
        arrow_prim_rec p{};
        bool fill = false, more = false;
        ARROW_DEVP_RTN_EX(p, fill, more);
        if (!more) break;
        g.prims.push_back(p);
        g.fills.push_back(fill);
    }
    return g;
}

// For kinds 0 to 18, the line comes first, each later element is a line, arc or circle, and each
// fill marker closes a figure of 1 to 4 elements; a filled definition may not end inside a figure.
TEST(Arrowshapes, LineFirstThenHeadsOfKindsTwoThreeFourOnly) {
    ARROW_DEVP_HIGH(M_PI / 12);
    for (int32_t kind = 0; kind <= 18; ++kind) {
        for (int32_t pos : {1, 2, 3, -1, -2}) {
            Got g = Define(pos, kind);
            ASSERT_FALSE(g.prims.empty());
            EXPECT_EQ(g.prims[0].PRIM_KIND, 2) << kind;
            EXPECT_FALSE(g.fills[0]);
            int elements = 0;
            for (size_t i = 1; i < g.prims.size(); ++i) {
                if (g.fills[i]) {
                    EXPECT_TRUE(g.isfill);
                    EXPECT_GE(elements, 1);
                    EXPECT_LE(elements, arrowshapes::kMaxFigureElements) << kind;
                    elements = 0;
                    continue;
                }
                const int16_t k = g.prims[i].PRIM_KIND;
                EXPECT_TRUE(k == 2 || k == 3 || k == 4) << kind;
                ++elements;
            }
            if (g.isfill) {
                EXPECT_EQ(elements, 0) << "a filled figure left open, kind " << kind;
            }
        }
    }
}

TEST(Arrowshapes, OpenHeadWingsLieAlongTheLineOrBeyondTheEndWhenNegative) {
    // At 45 degrees tan is 1, so with size 2 each wing ends 2 along the axis and 2 across it: x =
    // 2 for position 1 and x = -2 for position -1.
    ARROW_DEVP_HIGH(M_PI / 4);
    struct Case {
        int32_t position;
        double tip_x, wing_x;
    } cases[] = {{1, 0, 2}, {2, 10, 8}, {-1, 0, -2}, {-2, 10, 12}};
    for (const Case& c : cases) {
        Got g = Define(c.position, 1);
        ASSERT_EQ(g.prims.size(), 3u) << c.position;
        EXPECT_FALSE(g.isfill);
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(g.prims[i].line.LXS, c.tip_x);
            EXPECT_NEAR(g.prims[i].line.LXE, c.wing_x, 1e-12);
            EXPECT_NEAR(std::fabs(g.prims[i].line.LYE), 2.0, 1e-12);  // tan 45 degrees x size
        }
    }
}

// Kind 2 at both ends cuts 1 from each end (1 to 9); kind 9 at the start cuts only there (1 to
// 10); at position -2 the reversal leaves the cut at the end (0 to 9); kinds 3 and 7 keep the
// whole line.
TEST(Arrowshapes, DotKindsShortenTheLineByHalfTheSize) {
    struct Case {
        int32_t kind, position;
        double xs, xe;
        bool filled;
    } cases[] = {{2, 3, 1, 9, true},
                 {9, 1, 1, 10, false},
                 {9, -2, 0, 9, false},
                 {3, 3, 0, 10, true},
                 {7, 3, 0, 10, false}};
    for (const Case& c : cases) {
        Got g = Define(c.position, c.kind);
        EXPECT_DOUBLE_EQ(g.prims[0].line.LXS, c.xs) << c.kind;
        EXPECT_DOUBLE_EQ(g.prims[0].line.LXE, c.xe) << c.kind;
        EXPECT_EQ(g.isfill, c.filled);
    }
    // A dot at the end gives the line, a circle of radius 1 centred on (10, 0), then the fill
    // marker: three entries.
    Got dot = Define(2, 2);
    ASSERT_EQ(dot.prims.size(), 3u);
    EXPECT_EQ(dot.prims[1].PRIM_KIND, 4);
    EXPECT_DOUBLE_EQ(dot.prims[1].circle.CXC, 10);
    EXPECT_DOUBLE_EQ(dot.prims[1].circle.CR, 1);
    EXPECT_TRUE(dot.fills[2]);
    // A line too short for both cuts stays whole.
    Got shortline = Define(3, 9, 2.0, 0, 0, 1.5, 0);
    EXPECT_DOUBLE_EQ(shortline.prims[0].line.LXE, 1.5);
}

TEST(Arrowshapes, FilledNotchedHeadHasFourEdgesAndDegenerateLinesNoHeads) {
    // One notched head: the line, four edges and the fill marker make six entries.
    Got g = Define(1, 6);
    ASSERT_EQ(g.prims.size(), 6u);
    EXPECT_TRUE(g.fills[5]);
    // A zero-length line gets no heads, only itself.
    Got none = Define(3, 1, 2.0, 5, 5, 5, 5);
    EXPECT_EQ(none.prims.size(), 1u);
    arrow_prim_rec p{};
    bool fill = true, more = true;
    // Reading past the end again still gives more false and an empty primitive, and it clears
    // `fill` even though it went in true.
    ARROW_DEVP_RTN_EX(p, fill, more);
    EXPECT_FALSE(more);
    EXPECT_EQ(p.PRIM_KIND, 0);
}

}  // namespace

namespace {

// The cap of 100 ends the loop should MARK_DEVP_RTN never report the end.
std::vector<arrow_prim_rec> Mark(int32_t mkno, double size = 1.0) {
    MARK_DEVP_DEF(mkno, size, 0.0, 0);
    std::vector<arrow_prim_rec> out;
    arrow_prim_rec p{};
    bool more = true;
    while (true) {
        MARK_DEVP_RTN(p, more);
        if (!more) break;
        out.push_back(p);
        if (out.size() > 100) break;
    }
    return out;
}

}  // namespace

// At size 1 every coordinate and radius must lie within 0.5, half the size.
TEST(Arrowshapes, MarksOneToFifteenArePointsLinesAndCirclesAroundTheOrigin) {
    for (int32_t mkno = 1; mkno <= 15; ++mkno) {
        const auto prims = Mark(mkno);
        ASSERT_FALSE(prims.empty()) << "mark " << mkno;
        for (const auto& p : prims) {
            ASSERT_TRUE(p.PRIM_KIND == 1 || p.PRIM_KIND == 2 || p.PRIM_KIND == 4) << "mark " << mkno;
            std::vector<double> v;
            if (p.PRIM_KIND == 1) v = {p.point.PX, p.point.PY};
            if (p.PRIM_KIND == 2) v = {p.line.LXS, p.line.LYS, p.line.LXE, p.line.LYE};
            if (p.PRIM_KIND == 4) v = {p.circle.CXC, p.circle.CYC, p.circle.CR};
            for (double c : v) EXPECT_LE(std::fabs(c), 0.5 + 1e-12) << "mark " << mkno;
        }
    }
    // Distinct marks have distinct shapes.
    EXPECT_NE(Mark(3).size() + 100 * Mark(3)[0].PRIM_KIND, Mark(2).size() + 100 * Mark(2)[0].PRIM_KIND);
}

TEST(Arrowshapes, MarkSizeScalesAndUnknownMarksGiveNothing) {
    // Size 4 gives mark 2 a single circle of radius 2.
    const auto big = Mark(2, 4.0);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_DOUBLE_EQ(big[0].circle.CR, 2.0);
    for (int32_t mkno : {0, 16, 20, -1}) EXPECT_TRUE(Mark(mkno).empty()) << mkno;
    // A new definition starts over.
    EXPECT_EQ(Mark(4).size(), 2u);
    EXPECT_EQ(Mark(4).size(), 2u);
}
