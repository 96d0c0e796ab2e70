// Tests of the breakdown's geometric calculations: the example values and
// edge cases of each routine.
#include <gtest/gtest.h>

#include <cmath>

#include "primsplit/calc.h"

namespace {

// ANG_HOSEI wraps in place by whole turns, and the range it keeps includes 2pi: -pi/2 becomes
// 3pi/2, 5pi loses two turns to give pi, and 2pi is not turned into 0.
TEST(Calc, AngleNormalising) {
    double a = -primsplit::kHalfPi;
    ANG_HOSEI(a);
    EXPECT_NEAR(a, 3 * primsplit::kHalfPi, 1e-12);
    a = primsplit::kTwoPi;
    ANG_HOSEI(a);
    EXPECT_EQ(a, primsplit::kTwoPi);  // 2pi itself stays
    a = 5 * primsplit::kPi;
    ANG_HOSEI(a);
    EXPECT_NEAR(a, primsplit::kPi, 1e-12);
}

// ATAN0 takes x then y, so (0, 1) gives pi/2 and (-1, 0) gives pi. (4e-6, 5e-6) already counts as
// no direction and gives 0. A slightly negative y gives just under 2pi rather than a negative
// angle.
TEST(Calc, DirectionAngles) {
    EXPECT_EQ(ATAN0(0, 0), 0);
    EXPECT_EQ(ATAN0(0.000004, 0.000005), 0);
    double a = ATAN0(1, -0.000001);
    EXPECT_LT(a, primsplit::kTwoPi);
    EXPECT_GT(a, primsplit::kTwoPi - 1e-5);
    EXPECT_DOUBLE_EQ(ATAN0(-1, 0), primsplit::kPi);
    EXPECT_NEAR(ATAN0(0, 1), primsplit::kHalfPi, 1e-15);
    EXPECT_NEAR(ATAN0(-1, -1), 5 * primsplit::kPi / 4, 1e-12);
}

// Collinear points give 0, and moving the third point by 1e-7 above or below the line already
// gives 1 or -1.
TEST(Calc, OrientationHasNoTolerance) {
    EXPECT_EQ(TSIGN_FLAG(0, 0, 1, 1, 2, 2), 0);
    EXPECT_EQ(TSIGN_FLAG(0, 0, 1, 1, 2, 2.0000001), 1);
    EXPECT_EQ(TSIGN_FLAG(0, 0, 1, 1, 2, 1.9999999), -1);
}

TEST(Calc, CrossingOfParallelsLeavesOutputs) {
    double x = 3, y = 4;
    EXPECT_FALSE(CRS4TEN_NEW(0, 0, 1, 0, 0, 1, 1, 1, x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    ASSERT_TRUE(CRS4TEN_NEW(0, 0, 2, 2, 0, 2, 2, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
}

TEST(Calc, CircleThroughThreePoints) {
    double cx, cy, r;
    ARC_CENTER_R(1, 0, 0, 1, -1, 0, cx, cy, r);
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    ARC_CENTER_R(0, 0, 1, 1, 2, 2, cx, cy, r);
    EXPECT_EQ(r, 0);
}

}  // namespace
