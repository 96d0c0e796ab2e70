// Arc point lists at 1-degree steps.
#include "vxr/pichcal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDeg = F_PI / 180;

TEST(PichCal, ArcPointLists) {
    struct Case {
        double start, end;  // degrees
        int count;
        double last_generated;  // degrees of the point before the closing one
    } cases[] = {
        {0, 90, 92, 90},           // 91 points and the first again
        {350, 10, 22, 10},         // through 2 pi: 21 points and the first again
        {0, 360 * 3.5, 182, 180},  // more than a turn is brought into one
    };
    for (const Case& c : cases) {
        pich_cal p;
        ASSERT_EQ(p.CalArc(ARC({1, 2}, 3, c.start * kDeg, c.end * kDeg)), c.count)
            << c.start << ".." << c.end;
        EXPECT_TRUE(p.Closed());
        PT first, before, last;
        ASSERT_EQ(p.GetPt(0, first), 1);
        ASSERT_EQ(p.GetPt(c.count - 2, before), 1);
        ASSERT_EQ(p.GetPt(c.count - 1, last), 1);
        EXPECT_EQ(last, first);
        EXPECT_NEAR(first.x, 1 + 3 * std::cos(c.start * kDeg), 1e-12);
        EXPECT_NEAR(before.x, 1 + 3 * std::cos(c.last_generated * kDeg), 1e-9);
        EXPECT_NEAR(before.y, 2 + 3 * std::sin(c.last_generated * kDeg), 1e-9);
    }
}

TEST(PichCal, FullTurnFitsItsArray) {
    pich_cal p;
    const int n = p.CalArc(ARC({0, 0}, 1, 0.25, 0.25 + 2 * F_PI));
    EXPECT_GE(n, pich_cal::kMaxArcPoints);
    EXPECT_LE(n, pich_cal::kMaxArcPoints + 1);
    // Angles far past a turn, as a broken file may give them.
    EXPECT_LE(p.CalArc(ARC({0, 0}, 1, -1e6, 1e6)), pich_cal::kMaxArcPoints + 1);
}

TEST(PichCal, InvalidArcs) {
    pich_cal p;
    EXPECT_EQ(p.CalArc(ARC({0, 0}, 1, 1, 1)), pich_cal::kInvalid);  // zero length
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_EQ(p.CalArc(ARC({0, 0}, 0, 0, 1)), pich_cal::kInvalid);           // no radius
    EXPECT_EQ(p.CalArc3(ARC3({0, 0}, {1, 0}, {2, 0})), pich_cal::kInvalid);  // a straight line
    EXPECT_EQ(p.CalArc(ARC({0, 0}, 1, 0, NAN)), pich_cal::kInvalid);
    PT out(5, 5);
    EXPECT_EQ(p.GetPt(0, out), 0);
    EXPECT_EQ(out, PT(0, 0));
    ASSERT_EQ(p.CalArc3(ARC3({1, 0}, {0, 1}, {-1, 0})), 182);
    EXPECT_EQ(p.GetPt(182, out), 0);
    EXPECT_EQ(out, PT(0, 0));
}

}  // namespace
