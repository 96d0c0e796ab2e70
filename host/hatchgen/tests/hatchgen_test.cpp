// Tests of the hatch-line generator: which lines a family gives and in what
// order, end points on the bounding circle, symbol patterns, and the answers
// for a failed creation, an unusable spacing and a forgotten handle.
#include "hatchgen/hatchgen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.1415926535897936;

HATCH_LINE_ENTRY Family(int32_t pen, double ox, double oy, double angle, double spacing) {
    HATCH_LINE_ENTRY e{};
    e.lno = 3;
    e.pen = pen;
    e.one = 1;
    e.v[0] = ox;
    e.v[1] = oy;
    e.v[2] = angle;
    e.v[3] = spacing;
    return e;
}

struct Line {
    int32_t family, pen;
    double x1, y1, x2, y2;
};

std::vector<Line> Drain(int32_t h) {
    std::vector<Line> out;
    int32_t family = -1;
    HATCH_LINE_ENTRY e{};
    while (RepHatchBreakLine(h, family, e) == 0)
        out.push_back({family, e.pen, e.v[0], e.v[1], e.v[2], e.v[3]});
    return out;
}

TEST(HatchGen, FamiliesGiveChordsInOrder) {
    const double bound[3] = {0, 0, 2.5};
    const int32_t h = CreateHatch(bound);
    ASSERT_NE(h, 0);
    const HATCH_LINE_ENTRY fams[2] = {Family(7, 0, 0.5, 0, 1), Family(9, 0, 0, kPi / 2, 2)};
    ASSERT_EQ(SetHatchLinePat(h, 2, fams), 0);
    const std::vector<Line> lines = Drain(h);
    // Family 0: y = -1.5, -0.5, 0.5, 1.5 (y = 2.5 only touches); family 1:
    // x = 2, 0, -2 (the normal of direction +y points to -x).
    const struct {
        int32_t family, pen;
        double x1, y1, x2, y2;
    } want[] = {
        {0, 7, -2, -1.5, 2, -1.5},
        {0, 7, -std::sqrt(6.0), -0.5, std::sqrt(6.0), -0.5},
        {0, 7, -std::sqrt(6.0), 0.5, std::sqrt(6.0), 0.5},
        {0, 7, -2, 1.5, 2, 1.5},
        {1, 9, 2, -1.5, 2, 1.5},
        {1, 9, 0, -2.5, 0, 2.5},
        {1, 9, -2, -1.5, -2, 1.5},
    };
    ASSERT_EQ(lines.size(), std::size(want));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].family, want[i].family) << i;
        EXPECT_EQ(lines[i].pen, want[i].pen) << i;
        EXPECT_NEAR(lines[i].x1, want[i].x1, 1e-12) << i;
        EXPECT_NEAR(lines[i].y1, want[i].y1, 1e-12) << i;
        EXPECT_NEAR(lines[i].x2, want[i].x2, 1e-12) << i;
        EXPECT_NEAR(lines[i].y2, want[i].y2, 1e-12) << i;
    }
    int32_t family;
    HATCH_LINE_ENTRY e{};
    EXPECT_EQ(RepHatchBreakLine(h, family, e), 1);  // stays at the end
    EXPECT_EQ(DisposeHatch(h), 0);
    EXPECT_EQ(RepHatchBreakLine(h, family, e), 1);
    EXPECT_EQ(DisposeHatch(h), 1);
}

TEST(HatchGen, SymbolPatternLaysCrossingFamilies) {
    const double bound[3] = {10, 10, 1.5};
    const int32_t h = CreateHatch(bound);
    HATCH_SYMB_REC rec{};
    rec.count = 2;
    rec.x0 = 10;
    rec.y0 = 10;
    const double angle = 0, spacing = 1;
    std::memcpy(rec.data, &angle, 8);
    std::memcpy(rec.data + 8, &spacing, 8);
    ASSERT_EQ(SetHatchSymbPat(h, 2, &rec), 0);
    const std::vector<Line> lines = Drain(h);
    ASSERT_EQ(lines.size(), 6u);  // y = 9, 10, 11 then x = 11, 10, 9
    EXPECT_NEAR(lines[1].y1, 10, 1e-12);
    EXPECT_NEAR(lines[1].x2 - lines[1].x1, 3, 1e-12);
    EXPECT_EQ(lines[3].family, 1);
    EXPECT_NEAR(lines[3].x1, 11, 1e-12);
    DisposeHatch(h);
}

TEST(HatchGen, RefusalsEndWithoutLines) {
    const double bad[][3] = {{0, 0, 0}, {0, 0, -1}, {0, 0, NAN}, {INFINITY, 0, 1}};
    for (const auto& b : bad) EXPECT_EQ(CreateHatch(b), 0);
    int32_t family;
    HATCH_LINE_ENTRY e{};
    EXPECT_EQ(RepHatchBreakLine(0, family, e), 1);
    const double bound[3] = {0, 0, 1e9};
    const int32_t h = CreateHatch(bound);
    // Zero spacing, a spacing that would give too many lines, a NaN angle, an
    // origin so far off that the line numbers leave the 64-bit range.
    const HATCH_LINE_ENTRY fams[4] = {Family(1, 0, 0, 0, 0), Family(1, 0, 0, 0, 1e-3),
                                      Family(1, 0, 0, NAN, 1), Family(1, 0, 1e300, 0, 1)};
    ASSERT_EQ(SetHatchLinePat(h, 4, fams), 0);
    EXPECT_TRUE(Drain(h).empty());
    EXPECT_NE(SetHatchLinePat(h, 5, fams), 0);
    DisposeHatch(h);
}

}  // namespace
