// Tests of the hatch divider as the hatched-area hand-off calls it: two line
// families over a square with a hole (pieces per family, in order, two per
// line through the hole), the transform applied to every piece, a symbol
// pattern, and an area without loops; and the services the breakdown does
// not call: the drawing callbacks and the window clipping of a loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "primsplit/hatchdiv.h"

namespace {

struct Piece {
    int32_t family;
    double x1, y1, x2, y2;
};

BND_PRIM Line(double x1, double y1, double x2, double y2) {
    BND_PRIM p{};
    p.kind = 2;
    p.SetValue(0, x1);
    p.SetValue(1, y1);
    p.SetValue(2, x2);
    p.SetValue(3, y2);
    return p;
}

void FeedSquare(double a, double b) {
    OSG_DEVIDE_HATCH_AREA_S();
    OSG_DEVIDE_HATCH_AREA(Line(a, a, b, a));
    OSG_DEVIDE_HATCH_AREA(Line(b, a, b, b));
    OSG_DEVIDE_HATCH_AREA(Line(b, b, a, b));
    OSG_DEVIDE_HATCH_AREA(Line(a, b, a, a));
    OSG_DEVIDE_HATCH_AREA_E();
}

OSG_PATTERN TwoFamilies() {
    OSG_PATTERN pat{};
    pat.kind = 2;
    pat.count = 2;
    const double fam[2][4] = {{0, 0.5, 0, 1}, {0.5, 0, 3.1415926535897936 / 2, 1}};
    std::memcpy(pat.family, fam, sizeof fam);
    return pat;
}

std::vector<Piece> Divide(const OSG_PATTERN& pat, bool transform, const double m[6], bool with_area) {
    OSG_LINEATT att{};
    att.count = pat.count;
    const OSG_BOUND bound{4, {5, 5, 8}};
    OSG_DEVIDE_HATCH_START(pat, att, bound, transform, m);
    if (with_area) {
        FeedSquare(0, 10);
        FeedSquare(3, 7);
    }
    std::vector<Piece> out;
    double px, py, qx, qy, t1, t2;
    int32_t family;
    while (OSG_DEVIDE_HATCH_REP(px, py, qx, qy, family, t1, t2)) {
        EXPECT_LT(t1, t2);
        out.push_back(
            {family, px + t1 * (qx - px), py + t1 * (qy - py), px + t2 * (qx - px), py + t2 * (qy - py)});
    }
    OSG_DEVIDE_HATCH_END();
    return out;
}

const double kIdentity[6] = {1, 0, 0, 1, 0, 0};

TEST(HatchDivider, TwoFamiliesOverSquareWithHole) {
    const std::vector<Piece> got = Divide(TwoFamilies(), false, kIdentity, true);
    ASSERT_EQ(got.size(), 28u);  // per family 6 whole lines and 4 lines in two
    for (size_t i = 0; i < got.size(); ++i) {
        const Piece& p = got[i];
        EXPECT_EQ(p.family, i < 14 ? 1 : 2) << i;
        const double along1 = p.family == 1 ? p.x1 : p.y1, along2 = p.family == 1 ? p.x2 : p.y2;
        const double across = p.family == 1 ? p.y1 : p.x1;
        EXPECT_NEAR(across, p.family == 1 ? p.y2 : p.x2, 1e-12);
        const bool hole = across > 3 && across < 7;
        EXPECT_TRUE(std::fabs(along1) < 1e-9 || (hole && std::fabs(along1 - 7) < 1e-9)) << i;
        EXPECT_TRUE(std::fabs(along2 - 10) < 1e-9 || (hole && std::fabs(along2 - 3) < 1e-9)) << i;
    }
    // The line y = 3.5 gives its two pieces in increasing order.
    EXPECT_NEAR(got[3].y1, 3.5, 1e-12);
    EXPECT_NEAR(got[3].x2, 3, 1e-9);
    EXPECT_NEAR(got[4].x1, 7, 1e-9);
}

TEST(HatchDivider, TransformMapsEveryPiece) {
    const double rot[6] = {0, -1, 1, 0, 20, 1};  // a quarter turn, then a shift
    const std::vector<Piece> plain = Divide(TwoFamilies(), false, kIdentity, true);
    const std::vector<Piece> moved = Divide(TwoFamilies(), true, rot, true);
    ASSERT_EQ(moved.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(moved[i].family, plain[i].family);
        EXPECT_NEAR(moved[i].x1, -plain[i].y1 + 20, 1e-9);
        EXPECT_NEAR(moved[i].y1, plain[i].x1 + 1, 1e-9);
        EXPECT_NEAR(moved[i].x2, -plain[i].y2 + 20, 1e-9);
        EXPECT_NEAR(moved[i].y2, plain[i].x2 + 1, 1e-9);
    }
}

TEST(HatchDivider, SymbolPatternAndEmptyArea) {
    OSG_PATTERN sym{};
    sym.kind = 3;
    sym.count = 1;
    sym.symb.x0 = 0;
    sym.symb.y0 = 0.25;
    const double angle = 0, spacing = 2;
    std::memcpy(sym.symb.data, &angle, 8);
    std::memcpy(sym.symb.data + 8, &spacing, 8);
    const std::vector<Piece> got = Divide(sym, false, kIdentity, true);
    ASSERT_EQ(got.size(), 7u);  // y = 0.25, 2.25, 4.25 (two), 6.25 (two), 8.25
    EXPECT_NEAR(got[0].y1, 0.25, 1e-12);
    EXPECT_EQ(got[0].family, 1);
    EXPECT_TRUE(Divide(TwoFamilies(), false, kIdentity, false).empty());
}

// The drawing callback is chosen by the sign of the paint mode: the hatch
// lines' for a negative one (as the breakdown starts an area), the paint's
// otherwise; each gets the two values. Until set, both do nothing.
TEST(HatchServices, DrawingCallbackFollowsThePaintMode) {
    static std::vector<std::string> calls;
    calls.clear();
    GrpStartHatching(0, 0, 0, -1);
    GrpDrawHatching(1, 2);  // nothing set: nothing happens
    GrpSetHatchDrawing(
        [](int32_t a, int32_t b) { calls.push_back("lines " + std::to_string(a) + " " + std::to_string(b)); },
        [](int32_t a, int32_t b) {
            calls.push_back("paint " + std::to_string(a) + " " + std::to_string(b));
        });
    struct Case {
        int32_t paint_mode;
        const char* call;
    } cases[] = {
        {-1, "lines 3 4"}, {0, "paint 3 4"}, {200, "paint 3 4"}, {201, "paint 3 4"}, {-50, "lines 3 4"}};
    for (const Case& c : cases) {
        GrpStartHatching(0, 0, 0, c.paint_mode);
        GrpDrawHatching(3, 4);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), c.call) << c.paint_mode;
    }
    EXPECT_EQ(calls.size(), std::size(cases));
    GrpSetHatchDrawing(nullptr, nullptr);
    GrpDrawHatching(3, 4);
    EXPECT_EQ(calls.size(), std::size(cases));
    GrpEndHatching();
}

// One record read back from the window clipping: its kind and values (a
// crossing point's third value is its byte: 1 enters, 2 leaves).
struct Rec {
    int kind;
    std::vector<double> v;
};

std::vector<Rec> ClipLoop(const std::vector<BND_PRIM>& loop, const double (&w)[8], bool& inside) {
    GrpStartHatching(0, 0, 0, -1);
    GrpSetHatchAreaStart();
    for (const BND_PRIM& p : loop) GrpSetHatchArea(p);
    inside = GrpClipHatchArea(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    std::vector<Rec> out;
    BND_PRIM p{};
    while (GrpRepClipHatchArea(p)) {
        Rec r{p.kind, {}};
        const int n = p.kind == 1 ? 2 : p.kind == 2 ? 4 : p.kind == 30 ? 5 : p.kind == 26 ? 7 : 8;
        for (int i = 0; i < n; ++i) r.v.push_back(p.Value(i));
        if (p.kind == 1) r.v.push_back(p.data[16]);
        out.push_back(r);
    }
    GrpEndHatching();
    return out;
}

BND_PRIM Prim(int16_t kind, std::initializer_list<double> v, int flag_at = -1) {
    BND_PRIM p{};
    p.kind = kind;
    int i = 0;
    for (double x : v) p.SetValue(i++, x);
    if (flag_at >= 0) p.SetFlag(flag_at, true);
    return p;
}

// Each primitive of the loop keeps its parts inside the window (or along
// its edge), with a crossing point where the loop enters the window before
// a part and where it leaves after one; lines, arcs, ellipses and Bezier
// curves alike.
TEST(HatchServices, WindowClippingKeepsThePartsInside) {
    const double kPi = 3.1415926535897936;
    struct Case {
        const char* what;
        std::vector<BND_PRIM> loop;
        double window[8];
        bool inside;  // what the clipping answers
        std::vector<Rec> want;
    } cases[] = {
        {"square, right half",
         {Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)},
         {5, -5, 15, -5, 15, 15, 5, 15},
         true,
         {{1, {5, 0, 1}}, {2, {5, 0, 10, 0}}, {2, {10, 0, 10, 10}}, {2, {10, 10, 5, 10}}, {1, {5, 10, 2}}}},
        {"a line in and out",
         {Line(-10, 5, 20, 5)},
         {0, 0, 10, 0, 10, 10, 0, 10},
         true,
         {{1, {0, 5, 1}}, {2, {0, 5, 10, 5}}, {1, {10, 5, 2}}}},
        {"a circle, its first quarter",
         {Prim(4, {0, 0, 10})},
         {0, 0, 20, 0, 20, 20, 0, 20},
         true,
         {{30, {0, 0, 10, 0, kPi / 2}}, {1, {0, 10, 2}}}},
        {"an ellipse, its right half",
         {Prim(26, {0, 0, 10, 5, 0, 0, 2 * kPi}, 7)},
         {0, -20, 20, -20, 20, 20, 0, 20},
         true,
         {{26, {0, 0, 10, 5, 0, 0, kPi / 2}},
          {1, {0, 5, 2}},
          {1, {0, -5, 1}},
          {26, {0, 0, 10, 5, 0, 3 * kPi / 2, 2 * kPi}}}},
        {"a Bezier curve, its first half",
         {Prim(27, {0, 0, 0, 10, 10, 10, 10, 0})},
         {-5, -5, 5, -5, 5, 15, -5, 15},
         true,
         {{27, {0, 0, 0, 5, 2.5, 7.5, 5, 7.5}}, {1, {5, 7.5, 2}}}},
        // Corners that make no window leave the loop as it was.
        {"a window in no place", {Line(0, 0, 10, 0)}, {0, 0, 1, 1, 2, 2, 3, 3}, false, {{2, {0, 0, 10, 0}}}},
        {"a loop outside", {Line(0, 0, 10, 0)}, {20, 20, 30, 20, 30, 30, 20, 30}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool inside = false;
        const std::vector<Rec> got = ClipLoop(c.loop, c.window, inside);
        EXPECT_EQ(inside, c.inside);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.want[i].kind) << i;
            ASSERT_EQ(got[i].v.size(), c.want[i].v.size()) << i;
            for (size_t k = 0; k < got[i].v.size(); ++k)
                EXPECT_NEAR(got[i].v[k], c.want[i].v[k], 1e-9) << i << " " << k;
        }
    }
}

}  // namespace
