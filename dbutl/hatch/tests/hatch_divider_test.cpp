// Tests of the hatch divider as the hatched-area hand-off calls it: two line
// families over a square with a hole (pieces per family, in order, two per
// line through the hole), the transform applied to every piece, a symbol
// pattern, and an area without loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

}  // namespace
