// Tests of the arrow-head outlines: head shapes by kind, the coordinates of a
// kind-3 head, trimming of base lines and arcs, list order, reversal and the
// reader's flags.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "primsplit/arrow_dr.h"
#include "primsplit/calc.h"

namespace {

using primsplit::kHalfPi;
using primsplit::kPi;

// Packed fields are copied out before gtest binds references to them.
template <typename T>
T V(T v) {
    return v;
}

// Splits the list into base entries and head entries; change runs parallel to heads.
struct Listed {
    std::vector<ARROW_ENTRY> base, heads;
    std::vector<bool> change;  // per head entry
};

// Reads the whole global list from a restart, keeping its order.
Listed ReadList() {
    Listed out;
    ARROW_ENTRY e{};
    bool is_arrow = false, change = false, has = false;
    for (bool restart = true;; restart = false) {
        ARROW_LIST_NEXT(restart, e, is_arrow, change, has);
        if (!has) break;
        if (is_arrow) {
            out.heads.push_back(e);
            out.change.push_back(change);
        } else {
            out.base.push_back(e);
        }
    }
    return out;
}

// Entry kinds 2, 3 and 4 are lines, arcs and circles, and negative entries belong to filled heads.
// n and filled are preset to wrong values so each call must overwrite them. Kinds 0, 18 and −25
// give no entries.
TEST(ArrowDr, HeadShapesByKind) {
    struct Case {
        int16_t kind;
        std::vector<int16_t> kinds;
        bool filled;
    } cases[] = {
        {0, {}, false},           {18, {}, false},           {-25, {}, false},
        {1, {2}, false},          {2, {4}, false},           {9, {4, 4}, false},
        {12, {4}, false},         {15, {-4}, true},          {3, {2, 2}, false},
        {4, {2, 2, 2}, false},    {-10, {2, 2, 2}, false},   {14, {-2, -2, -2}, true},
        {-5, {2}, false},         {6, {2, 2}, false},        {7, {2, 2, 2}, false},
        {8, {2, 2, 2, 2}, false}, {11, {2, 2, 2, 2}, false}, {13, {-2, -2, -2, -2}, true},
        {16, {3, 3}, false},      {17, {2}, false},
    };
    for (const auto& c : cases) {
        ARROW_ENTRY h[kArrowHeadMax];
        int16_t n = 99;
        bool filled = !c.filled;
        ARROW_OUTLINE(0, 0, 10, 0, 10, 0, c.kind, 2, 0.3, n, h, filled);
        ASSERT_EQ(n, static_cast<int16_t>(c.kinds.size())) << "kind " << c.kind;
        for (int i = 0; i < n; ++i) EXPECT_EQ(h[i].kind, c.kinds[i]) << "kind " << c.kind;
        EXPECT_EQ(filled, c.filled) << "kind " << c.kind;
    }
    // Without a direction only the round marks remain.
    ARROW_ENTRY h[kArrowHeadMax];
    int16_t n = 0;
    bool filled = false;
    // Points 1e-6 apart give no direction, so kind 3 draws nothing. Kind 9 still draws its
    // circles, with radii 1 and 0.5 for size 2.
    ARROW_OUTLINE(3, 3, 3, 3.000001, 3, 3, 3, 2, 0.3, n, h, filled);
    EXPECT_EQ(n, 0);
    ARROW_OUTLINE(3, 3, 3, 3, 3, 3, 9, 2, 0.3, n, h, filled);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(V(h[0].circle.r), 1);
    EXPECT_EQ(V(h[1].circle.r), 0.5);
}

TEST(ArrowDr, OpenHeadKind3Coordinates) {
    ARROW_ENTRY h[kArrowHeadMax];
    int16_t n = 0;
    bool filled = true;
    // The tip is (0,0), coming from (−10,0). The corners lie size = 2 back, at y =
    // ±2·tan(0.165149).
    ARROW_OUTLINE(-10, 0, 0, 0, 0, 0, -3, 2, 0.165149, n, h, filled);
    ASSERT_EQ(n, 2);
    EXPECT_FALSE(filled);
    const double t = 2 * std::tan(0.165149);
    EXPECT_NEAR(t, 0.3333, 1e-4);
    const double want[2][4] = {{-2, -t, 0, 0}, {0, 0, -2, t}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(h[i].kind, 2);
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(h[i].v[j], want[i][j], 1e-12) << i << "," << j;
    }
}

TEST(ArrowDr, MarksThroughTheTip) {
    ARROW_ENTRY h[kArrowHeadMax];
    int16_t n = 0;
    bool filled = false;
    // The direction runs along x, yet with size 2 both kinds draw through the tip (5,5) along the
    // diagonal, from 1 back to 1 ahead in both x and y.
    ARROW_OUTLINE(0, 0, 1, 0, 5, 5, 16, 2, 0.3, n, h, filled);
    ASSERT_EQ(n, 2);
    // Two quarter-circle-like arcs of radius 1 meeting at the tip.
    EXPECT_NEAR(h[0].arc3.x1, 4, 1e-12);
    EXPECT_NEAR(h[0].arc3.y1, 4, 1e-12);
    EXPECT_NEAR(h[0].arc3.x3, 5, 1e-12);
    EXPECT_NEAR(h[1].arc3.x1, 5, 1e-12);
    EXPECT_NEAR(h[1].arc3.x3, 6, 1e-12);
    EXPECT_NEAR(h[1].arc3.y3, 6, 1e-12);
    EXPECT_NEAR(std::hypot(h[0].arc3.x2 - 4, h[0].arc3.y2 - 5), 1, 1e-12);
    ARROW_OUTLINE(0, 0, 1, 0, 5, 5, -17, 2, 0.3, n, h, filled);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(h[0].line.x1, 4, 1e-12);
    EXPECT_NEAR(h[0].line.y1, 4, 1e-12);
    EXPECT_NEAR(h[0].line.x2, 6, 1e-12);
    EXPECT_NEAR(h[0].line.y2, 6, 1e-12);
}

// The line runs (0,0)–(10,0) with tips on the axis, and each case lists the base pieces left. E.g.
// a size-1 dot at 0 removes 0.5, the radius, and a size-4 dot at 5 removes 3..7. A size-30 mark
// removes all of the line. The head count includes the kind-0 separators, which always come last.
TEST(ArrowDr, LineTrimming) {
    struct Seg {
        double x1, x2;
    };
    struct Case {
        const char* what;
        int16_t k1;
        double s1, t1;
        int16_t k2;
        double s2, t2;
        std::vector<Seg> base;
        size_t heads;  // head entries including separators
    } cases[] = {
        {"dot at the start", 2, 1, 0, 0, 0, 10, {{0.5, 10}}, 2},
        {"open triangle at the end", 0, 0, 0, -10, 2, 10, {{0, 8}}, 4},
        {"closed triangle leaves the line", 4, 2, 0, 0, 0, 10, {{0, 10}}, 4},
        {"tip inside splits", 1, 2, 4, 0, 0, 10, {{0, 4}, {4, 10}}, 2},
        {"boxes at both ends", 11, 2, 0, -11, 2, 10, {{1, 9}}, 10},
        {"dot in the middle", 2, 4, 5, 0, 0, 10, {{0, 3}, {7, 10}}, 2},
        {"mark covering the line", 9, 30, 5, 0, 0, 10, {}, 3},
        {"kinds 0 and 18", 0, 2, 0, 18, 2, 10, {{0, 10}}, 0},
    };
    for (const auto& c : cases) {
        ARROW_LINE_BUILD(0, 0, 10, 0, c.k1, c.s1, 0.3, c.t1, 0, c.k2, c.s2, 0.3, c.t2, 0);
        const Listed l = ReadList();
        ASSERT_EQ(l.base.size(), c.base.size()) << c.what;
        for (size_t i = 0; i < c.base.size(); ++i) {
            EXPECT_EQ(l.base[i].kind, 2) << c.what;
            EXPECT_NEAR(l.base[i].line.x1, c.base[i].x1, 1e-12) << c.what;
            EXPECT_NEAR(l.base[i].line.x2, c.base[i].x2, 1e-12) << c.what;
        }
        EXPECT_EQ(l.heads.size(), c.heads) << c.what;
        if (!l.heads.empty()) {
            EXPECT_EQ(l.heads.back().kind, 0) << c.what;
        }
    }
}

TEST(ArrowDr, FilledHeadFlagsInTheReader) {
    // A filled kind −14 head at the end x=10.
    ARROW_LINE_BUILD(0, 0, 10, 0, 0, 0, 0, 0, 0, -14, 2, 0.165149, 10, 0);
    const Listed l = ReadList();
    ASSERT_EQ(l.base.size(), 1u);
    ASSERT_EQ(l.heads.size(), 4u);
    // The first and last head entries flag a change, marking where the fill run opens and closes.
    const std::vector<bool> change{true, false, false, true};
    EXPECT_EQ(l.change, change);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l.heads[i].kind, 2);  // made positive
    EXPECT_NEAR(l.heads[0].line.x1, 8, 1e-12);
    EXPECT_NEAR(l.heads[0].line.x2, 10, 1e-12);
    ARROW_ENTRY e{};
    bool has = false;
    // Raw reading: the first entry is the base line, so the second is the first head line.
    ARROW_LIST_GET(true, e, has);
    ARROW_LIST_GET(false, e, has);
    EXPECT_EQ(e.kind, -2);  // the stored form keeps the sign
}

// The arc has centre 0 and radius 10 and runs from 0 to π/2, with its tip at tip_ang. A size-2 dot
// removes a chord of 1, i.e. 2·asin(1/20). A kind-10 head cuts at height 2, its base, so at
// asin(2/10). A kind-1 head at π/4 splits the arc.
TEST(ArrowDr, ArcTrimming) {
    struct Case {
        const char* what;
        int16_t k1;
        double s1, tip_ang;
        std::vector<std::pair<double, double>> base;
    } cases[] = {
        {"dot at the start", 2, 2, 0, {{2 * std::asin(0.05), kHalfPi}}},
        {"open triangle at the start", 10, 2, 0, {{std::asin(0.2), kHalfPi}}},
        {"tip inside splits", 1, 2, kPi / 4, {{0, kPi / 4}, {kPi / 4, kHalfPi}}},
        {"closed triangle leaves the arc", 4, 2, 0, {{0, kHalfPi}}},
    };
    for (const auto& c : cases) {
        const double tx = 10 * std::cos(c.tip_ang), ty = 10 * std::sin(c.tip_ang);
        ARROW_ARC_BUILD(0, 0, 10, 0, kHalfPi, c.k1, c.s1, 0.165149, tx, ty, 0, 0, 0, 0, 10);
        const Listed l = ReadList();
        ASSERT_EQ(l.base.size(), c.base.size()) << c.what;
        for (size_t i = 0; i < c.base.size(); ++i) {
            EXPECT_EQ(l.base[i].kind, 30) << c.what;
            EXPECT_EQ(l.base[i].arc.ccw, 1) << c.what;
            EXPECT_NEAR(l.base[i].arc.angs, c.base[i].first, 1e-9) << c.what;
            EXPECT_NEAR(l.base[i].arc.ange, c.base[i].second, 1e-9) << c.what;
        }
        ASSERT_FALSE(l.heads.empty()) << c.what;
    }
    // The head at the start of the arc points along it: its base corners lie
    // on the counterclockwise side of the tip.
    ARROW_ARC_BUILD(0, 0, 10, 0, kHalfPi, 3, 2, 0.165149, 10, 0, 0, 0, 0, 0, 10);
    const Listed l = ReadList();
    ASSERT_EQ(l.heads.size(), 3u);
    EXPECT_NEAR(l.heads[0].line.y1, 2, 1e-12);
}

TEST(ArrowDr, ReversalAndThreePointArcs) {
    // The arc is split at angle 1. After reversal the first piece runs π/2→1 clockwise and the
    // second ends at 0.
    ARROW_ARC_BUILD(0, 0, 10, 0, kHalfPi, 1, 2, 0.3, 10 * std::cos(1.0), 10 * std::sin(1.0), 0, 0, 0, 0, 10);
    ARROW_LIST_REVERSE();
    Listed l = ReadList();
    ASSERT_EQ(l.base.size(), 2u);
    EXPECT_NEAR(l.base[0].arc.angs, kHalfPi, 1e-12);
    EXPECT_NEAR(l.base[0].arc.ange, 1.0, 1e-12);
    EXPECT_EQ(l.base[0].arc.ccw, 0);
    EXPECT_NEAR(l.base[1].arc.ange, 0, 1e-12);
    ARROW_ENTRY e{};
    bool is_arrow = false, change = false, has = false;
    // The first entry comes out as three points: start (0,10) at π/2, middle at the mean angle,
    // end at angle 1.
    ARROW_LIST_NEXT_ARC3(true, e, is_arrow, change, has);
    ASSERT_EQ(e.kind, 3);
    EXPECT_NEAR(e.arc3.x1, 0, 1e-9);  // start at pi/2
    EXPECT_NEAR(e.arc3.y1, 10, 1e-9);
    EXPECT_NEAR(e.arc3.x2, 10 * std::cos((1.0 + kHalfPi) / 2), 1e-9);
    EXPECT_NEAR(e.arc3.x3, 10 * std::cos(1.0), 1e-9);

    // Split at x=4, the reversed pieces run 10→4 and 4→0.
    ARROW_LINE_BUILD(0, 0, 10, 0, 1, 2, 0.3, 4, 0, 0, 0, 0, 0, 0);
    ARROW_LIST_REVERSE();
    l = ReadList();
    ASSERT_EQ(l.base.size(), 2u);
    EXPECT_EQ(V(l.base[0].line.x1), 10);
    EXPECT_EQ(V(l.base[0].line.x2), 4);
    EXPECT_EQ(V(l.base[1].line.x1), 4);
    EXPECT_EQ(V(l.base[1].line.x2), 0);
}

TEST(ArrowDr, AttributeBuilds) {
    bool filled = false;
    ARROW_DEFAULT_SET(0.3);
    ARROW_LINE_BUILD_ATT(0, 0, 10, 0, 14, 3, 2);  // kinds above 9 count as none
    Listed l = ReadList();
    EXPECT_EQ(l.base.size(), 1u);
    EXPECT_TRUE(l.heads.empty());
    ARROW_LINE_BUILD_ATT(0, 0, 10, 0, 14, 3, 2, filled);
    l = ReadList();
    EXPECT_TRUE(filled);
    // Two filled heads of three lines each, plus one separator after each head.
    ASSERT_EQ(l.heads.size(), 8u);
    EXPECT_NEAR(l.heads[0].line.x1, 2, 1e-12);            // start head looks into the line
    EXPECT_NEAR(l.heads[4].line.x1, 8, 1e-12);            // end head too
    ARROW_LINE_BUILD_ATT(0, 0, 10, 0, 1, -2, 2, filled);  // negative placement turns the head out
    l = ReadList();
    EXPECT_FALSE(filled);
    ASSERT_EQ(l.heads.size(), 2u);
    EXPECT_NEAR(l.heads[0].line.x1, 12, 1e-12);
    // Collinear points fall back to the straight line from first to third.
    ARROW_ARC3_BUILD_ATT(0, 0, 1, 1, 2, 2, 1, 1, 1);
    l = ReadList();
    ASSERT_EQ(l.base.size(), 1u);
    EXPECT_EQ(l.base[0].kind, 2);
    EXPECT_EQ(V(l.base[0].line.x2), 2);
    ARROW_ARC3_BUILD_ATT(10, 0, 0, 10, -10, 0, 3, 1, 1);
    l = ReadList();
    ASSERT_EQ(l.base.size(), 1u);
    EXPECT_EQ(l.base[0].kind, 30);
    EXPECT_NEAR(l.base[0].arc.r, 10, 1e-9);
    EXPECT_EQ(l.base[0].arc.ccw, 1);
}

TEST(ArrowDr, TrimmingAnArcBuiltFromAnAttributeAndAppendingAHead) {
    ARROW_ENTRY h[kArrowHeadMax];
    int16_t n = 0;
    bool filled = false;
    // A kind-2 head is one circle, as in HeadShapesByKind.
    ARROW_OUTLINE_AT(10, 0, 10, -1, 2, 2, 0.3, 10, 0, n, h, filled);
    ASSERT_EQ(n, 1);
    const double r2 = 10 / std::sqrt(2.0);
    struct Case {
        int16_t kind;
        double angs;
    } cases[] = {{2, 2 * std::asin(0.05)}, {1, 0}};  // kind 1 does not cut
    for (const auto& c : cases) {
        // The arc is rebuilt in each case so every trim starts from the full quarter arc.
        ARROW_ARC3_BUILD_ATT(10, 0, r2, r2, 0, 10, 0, 0, 1);
        ARROW_ARC_TRIM(h, n, 10, 0, c.kind);
        ARROW_LIST_APPEND(h, n);
        const Listed l = ReadList();
        ASSERT_EQ(l.base.size(), 1u) << c.kind;
        EXPECT_NEAR(V(l.base[0].arc.angs), c.angs, 1e-9) << c.kind;
        EXPECT_NEAR(V(l.base[0].arc.ange), kHalfPi, 1e-9) << c.kind;
        ASSERT_EQ(l.heads.size(), 2u) << c.kind;  // the appended head and its separator
        EXPECT_EQ(l.heads[0].kind, 4);
        EXPECT_EQ(l.heads[1].kind, 0);
    }
}

TEST(ArrowDr, AngleHelpers) {
    struct Case {
        double a, b, norm_a, diff;
    } cases[] = {
        {-1, 1, 2 * kPi - 1, 2}, {7, 1, 7 - 2 * kPi, 2 * kPi - 6}, {0, 0, 0, 0}, {1, 0.5, 1, 2 * kPi - 0.5}};
    for (const auto& c : cases) {
        EXPECT_NEAR(ANG_NORMALIZE(c.a), c.norm_a, 1e-12) << c.a;
        EXPECT_NEAR(ANG_DIFF(c.a, c.b), c.diff, 1e-12) << c.a;
    }
}

}  // namespace
