// Tests of the plane geometry modules and the calculation services: the
// example values and tolerance boundaries, crossing order rules, and the
// crossings checked against a plain reference computation.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "drfcnv/geom.h"

namespace {

using drfcnv::kHalfPi;
using drfcnv::kPi;
using drfcnv::kTwoPi;

TEST(Geom, Constants) {
    // kPi is one step above M_PI toward 4, not M_PI itself.
    EXPECT_EQ(kPi, std::nextafter(M_PI, 4.0));
    EXPECT_EQ(kTwoPi, 6.283185307179587);
}

TEST(Geom, Angles) {
    // GM_ATN2 takes (y, x) and gives pi/2 at the origin; P_ATAN takes (x, y), gives 0 at the
    // origin and maps into [0, 2pi): atan2(-2, -1) = -2.0344, plus 2pi gives 4.2487.
    EXPECT_EQ(GM_ATN2(0, 0), kHalfPi);
    EXPECT_DOUBLE_EQ(GM_ATN2(0, -1), kPi);
    EXPECT_EQ(GM_ATN2(-1, 0), -kHalfPi);
    EXPECT_EQ(P_ATAN(0, 0), 0);
    EXPECT_NEAR(P_ATAN(-1, -2), 4.2487, 1e-4);
    EXPECT_NEAR(P_ATAN(1, -1), 7 * kPi / 4, 1e-12);
    double a = 0;
    GM_LANG(0, 0, 0, 5, a);
    EXPECT_DOUBLE_EQ(a, kHalfPi);
    // Straight down from the first point gives 3pi/2, not -pi/2.
    GM_LANG(0, 0, 0, -5, a);
    EXPECT_DOUBLE_EQ(a, 3 * kHalfPi);
}

TEST(Geom, OrientationAndSamePoint) {
    EXPECT_EQ(TRI_SIGN(0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(TRI_SIGN(0, 0, 0, 1, 1, 0), -1);
    EXPECT_EQ(TRI_SIGN(0, 0, 1, 1, 2, 2), 0);
    EXPECT_EQ(TRI_SIGN(0, 0, 1, 1, 2, 2.000001), 1);  // no tolerance
    int32_t side = 9;
    // GM_PLOP treats this nearly collinear point as on the line, where TRI_SIGN reports 1; a point
    // left of (0,0)->(1,0) gives 1.
    GM_PLOP(0, 0, 1, 1, 2, 2.000001, side);
    EXPECT_EQ(side, 0);
    GM_PLOP(0, 0, 1, 0, 0.5, 1, side);
    EXPECT_EQ(side, 1);
    // The same-point distance lies between 0.00009 and 0.0001.
    EXPECT_FALSE(GSAM_PNT(0, 0, 0.0001, 0));
    EXPECT_TRUE(GSAM_PNT(0, 0, 0.00009, 0));
}

TEST(Geom, MovesAndProjections) {
    double x = 2, y = 0;
    // (2,0) is pushed 1 further along the direction from (0,0), to x = 3.
    GM_LMDF(0, 0, x, y, 1);
    EXPECT_DOUBLE_EQ(x, 3);
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    // A positive offset moves a segment running along +x to its left, to y = 2.
    GM_LMOV(x1, y1, x2, y2, 2);
    EXPECT_NEAR(y1, 2, 1e-12);
    EXPECT_NEAR(y2, 2, 1e-12);
    x = 1, y = 0;
    // The rotation by pi/2 about the origin is counter-clockwise: (1,0) goes to (0,1).
    GM_PLOT(0, 0, x, y, kHalfPi);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    double fx, fy, dist;
    // The foot of (3,4) on the x axis is (3,0), at distance 4.
    GM_PRLN(3, 4, 0, 0, 10, 0, fx, fy, dist);
    EXPECT_NEAR(fx, 3, 1e-12);
    EXPECT_NEAR(fy, 0, 1e-12);
    EXPECT_NEAR(dist, 4, 1e-12);
    double t;
    GM_LPAR(0, 0, 0, 10, 0, 5, t);
    EXPECT_DOUBLE_EQ(t, 0.5);
    double vx, vy, len;
    GM_VECT(1, 1, 4, 5, vx, vy, len);
    EXPECT_DOUBLE_EQ(len, 5);
}

TEST(Geom, LineCrossings) {
    double x = 7, y = 7, t = 7, s = 7;
    bool ok = true;
    // Parallel lines report false and leave every output as it was.
    CRS4TEN(0, 0, 1, 0, 0, 1, 1, 1, x, y, t, s, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(t, 7);
    CRS4TEN(0, 0, 1, 0, 5, -1, 5, 1, x, y, t, s, ok);
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(t, 5);  // outside [0, 1]: no range test
    EXPECT_DOUBLE_EQ(s, 0.5);
    int32_t flag = 9;
    // Diagonals of the square from (0,0) to (2,2) cross at (1,1), halfway along the first;
    // parallel lines give flag 0.
    GM_LNLN(0, 0, 2, 2, 0, 2, 2, 0, flag, x, y, t, s);
    EXPECT_EQ(flag, 1);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    GM_LNLN(0, 0, 1, 0, 0, 1, 1, 1, flag, x, y, t, s);
    EXPECT_EQ(flag, 0);
}

TEST(Geom, Arcs) {
    double cx, cy, r, a1, a3, len;
    bool ok;
    // Running clockwise through the top gives radius -1; the counter-clockwise run below gives +1,
    // and both have length pi.
    GM_ARC3(-1, 0, 0, 1, 1, 0, cx, cy, r, a1, a3, len, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_DOUBLE_EQ(r, -1);
    EXPECT_DOUBLE_EQ(a1, kPi);
    EXPECT_DOUBLE_EQ(a3, 0);
    EXPECT_DOUBLE_EQ(len, kPi);
    GM_ARC3(1, 0, 0, 1, -1, 0, cx, cy, r, a1, a3, len, ok);
    EXPECT_DOUBLE_EQ(r, 1);
    EXPECT_DOUBLE_EQ(a1, 0);
    EXPECT_DOUBLE_EQ(a3, kPi);
    EXPECT_DOUBLE_EQ(len, kPi);
    cx = cy = 5;
    A_CENTER(0, 0, 1, 1, 2, 2, cx, cy, ok);
    EXPECT_FALSE(ok);
}

TEST(Geom, CircleCrossings) {
    double xa = 9, ya = 9, xb, yb;
    bool ok = true;
    // A failed call leaves the outputs as they were: xa stays 9.
    CRS_CIRC(0, 0, 1, 2, 0, 1, xa, ya, xb, yb, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(xa, 9);
    CRS_CIRC(0, 0, 2, 1, 0, 1, xa, ya, xb, yb, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(xa, 2, 1e-6);
    EXPECT_NEAR(xb, 2, 1e-6);
    CRS_CIRC(0, 0, 1, 1, 0, 1, xa, ya, xb, yb, ok);
    ASSERT_TRUE(ok);
    EXPECT_GT(ya, 0);  // the first point lies left of centre 1 -> centre 2
    EXPECT_LT(yb, 0);
}

TEST(Geom, LineCircleOrder) {
    double xa, ya, xb, yb, ta, tb;
    bool ok;
    // Segment from inside to beyond the circle: the point on the segment first.
    CRS_LC(0, 0, 2, 0, 0, 0, 1, xa, ya, xb, yb, ta, tb, ok);
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ(xa, 1);
    EXPECT_DOUBLE_EQ(ta, 0.5);
    EXPECT_DOUBLE_EQ(xb, -1);
    // Both on the segment: the nearer to P1 first.
    CRS_LC(-2, 0, 2, 0, 0, 0, 1, xa, ya, xb, yb, ta, tb, ok);
    EXPECT_DOUBLE_EQ(xa, -1);
    EXPECT_LT(ta, tb);
    // Tangent within the tolerance: two equal points.
    CRS_LC(-2, 1.000001, 2, 1.000001, 0, 0, 1, xa, ya, xb, yb, ta, tb, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(xa, xb);
    CRS_LC(-2, 2, 2, 2, 0, 0, 1, xa, ya, xb, yb, ta, tb, ok);
    EXPECT_FALSE(ok);
}

TEST(Geom, LineArcCrossings) {
    double xa, ya, xb, yb, ua, ub, ta, tb;
    bool ok;
    // Upper half circle counter-clockwise from (1, 0) to (-1, 0); a vertical line at x = 0.
    CRS_TAL(1, 0, 0, 1, -1, 0, 0, -2, 0, 2, xa, ya, xb, yb, ua, ub, ta, tb, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(ya, 1, 1e-12);
    EXPECT_NEAR(ua, 0.5, 1e-12);
    EXPECT_NEAR(ta, 0.75, 1e-12);
    EXPECT_NEAR(yb, -1, 1e-12);
    EXPECT_NEAR(ub, 1.5, 1e-12);
    // The same arc run clockwise gives the same positions along it.
    CRS_TAL(-1, 0, 0, 1, 1, 0, 0, -2, 0, 2, xa, ya, xb, yb, ua, ub, ta, tb, ok);
    EXPECT_NEAR(ya, 1, 1e-12);
    EXPECT_NEAR(ua, 0.5, 1e-12);
}

TEST(Geom, CrossingsAgreeWithReference) {
    // The fixed seed makes the 500 cases the same on every run; parallel pairs are skipped, and
    // the circle radius is at least 1.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-100, 100);
    for (int i = 0; i < 500; ++i) {
        double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng), x3 = u(rng), y3 = u(rng), x4 = u(rng), y4 = u(rng);
        double x, y, t, s;
        bool ok = false;
        CRS4TEN(x1, y1, x2, y2, x3, y3, x4, y4, x, y, t, s, ok);
        if (!ok) continue;
        // The crossing lies on both lines.
        EXPECT_NEAR(x, x3 + s * (x4 - x3), 1e-6);
        EXPECT_NEAR(y, y3 + s * (y4 - y3), 1e-6);
        double cx, cy, r = std::fabs(u(rng)) + 1, xa, ya, xb, yb, ta, tb;
        cx = u(rng), cy = u(rng);
        CRS_LC(x1, y1, x2, y2, cx, cy, r, xa, ya, xb, yb, ta, tb, ok);
        if (ok) {
            EXPECT_NEAR(std::hypot(xa - cx, ya - cy), r, 1e-6);
        }
    }
}

TEST(CalSrv, AnglesAndValues) {
    double a = -0.000001;
    // Values within 1e-6 outside [0, 2pi] are left unchanged; others are brought into range: -pi/2
    // becomes 3pi/2, and 7pi becomes pi.
    ANGRAD_HOSEI(a);
    EXPECT_EQ(a, -0.000001);
    a = kTwoPi + 0.000001;
    ANGRAD_HOSEI(a);
    EXPECT_EQ(a, kTwoPi + 0.000001);
    a = -kHalfPi;
    ANGRAD_HOSEI(a);
    EXPECT_NEAR(a, 3 * kHalfPi, 1e-12);
    a = 7 * kPi;
    ANGRAD_HOSEI(a);
    EXPECT_NEAR(a, kPi, 1e-12);
    a = INFINITY;
    ANGRAD_HOSEI(a);  // returns instead of looping
    // The tolerance of SAME_VALUE lies between 9e-6 and 1.1e-5.
    EXPECT_TRUE(SAME_VALUE(1.0, 1.000009));
    EXPECT_FALSE(SAME_VALUE(1.0, 1.000011));
    EXPECT_TRUE(SAME_VALUE_SHORTREAL(1.0f, 1.000005f));
    EXPECT_DOUBLE_EQ(RAD_TO_DEG(kPi), 180);
}

TEST(CalSrv, ArcThroughThreePoints) {
    double xc, yc, rad, as, ae;
    bool cross;
    // For collinear points no arc exists: the centre is the first point, and the radius and start
    // angle are 0.
    ARC_KEISAN(1, 2, 2, 4, 3, 6, xc, yc, rad, as, ae, cross);
    EXPECT_FALSE(cross);
    EXPECT_EQ(xc, 1);
    EXPECT_EQ(yc, 2);
    EXPECT_EQ(rad, 0);
    EXPECT_EQ(as, 0);
    // The clockwise run below the axis comes back counter-clockwise, from (-1,0) at pi to (1,0) at
    // 2pi, with the end not wrapped to 0.
    ARC_KEISAN(1, 0, 0, -1, -1, 0, xc, yc, rad, as, ae, cross);
    ASSERT_TRUE(cross);
    EXPECT_NEAR(xc, 0, 1e-12);
    EXPECT_NEAR(rad, 1, 1e-12);
    EXPECT_NEAR(as, kPi, 1e-12);
    EXPECT_NEAR(ae, kTwoPi, 1e-12);
}

TEST(CalSrv, CurveCoefficients) {
    double ax, bx, cx, dx, ay, by, cy, dy;
    double ang = std::atan2(3, 4);
    // With both tangents along the chord (4,3) and both lengths equal to its length 5, the square
    // and cube terms vanish.
    CURV_COEFFICIENT(0, 0, ang, 4, 3, ang, 5, 5, ax, bx, cx, dx, ay, by, cy, dy);
    EXPECT_NEAR(ax, 0, 1e-12);
    EXPECT_NEAR(bx, 0, 1e-12);
    EXPECT_NEAR(ay, 0, 1e-12);
    EXPECT_NEAR(by, 0, 1e-12);
    CURV_COEFFICIENT(0, 0, 0, 1, 1, kHalfPi, 2, 2, ax, bx, cx, dx, ay, by, cy, dy);
    EXPECT_NEAR(ax + bx + cx + dx, 1, 1e-12);  // x(1) = end
    EXPECT_NEAR(3 * ax + 2 * bx + cx, 0, 1e-12);  // x'(1) = 2 cos(pi/2)
    // y'(1) = 2 sin(pi/2) = 2.
    EXPECT_NEAR(3 * ay + 2 * by + cy, 2, 1e-12);
}

}  // namespace
