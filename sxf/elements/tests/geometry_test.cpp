// Plane geometry: the normalisation, comparison and arc cases, and the
// round-trip properties of the transforms between draft, sheet and sub-figure.
#include "elements/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace sxfgeom;

TEST(Geometry, AngleNormalisation) {
    struct Case {
        double (*fn)(double&);
        double in, out;
    };
    // Each function takes its argument by reference, writes the normalised value back into it and
    // returns that same value, which the loop checks with EXPECT_EQ(r, v). NAN in `out` marks a
    // case that is checked only for landing in [0, 360). Both 5e-16 and 359.9999999999995 fold to
    // exactly 0, kPi stays kPi in the signed form, and ClampDegrees85 takes 275 to -85.
    const Case cases[] = {
        {NormalizeDegrees, 5e-16, 0},       {NormalizeDegrees, 359.9999999999995, 0},
        {NormalizeDegrees, 720, 0},         {NormalizeDegrees, -90, 270},
        {NormalizeDegrees, 1e300, NAN},     {NormalizeRadiansSigned, 3 * kPi / 2, -kPi / 2},
        {NormalizeRadiansSigned, kPi, kPi}, {NormalizeDegreesSigned, 190, -170},
        {ClampDegrees85, 90, 85},           {ClampDegrees85, 275, -85},
        {ClampDegrees85, -100, -85},        {ClampDegrees85, 45, 45},
        {ClampDegrees85, 85 + 1e-15, 85},   {NormalizeRadians, -kPi / 2, 3 * kPi / 2},
    };
    for (const Case& c : cases) {
        double v = c.in;
        double r = c.fn(v);
        EXPECT_EQ(r, v);
        if (std::isnan(c.out)) {
            // A huge value ends inside the range instead of looping.
            EXPECT_GE(r, 0);
            EXPECT_LT(r, 360);
        } else {
            EXPECT_NEAR(r, c.out, 1e-12) << c.in;
        }
    }
    double inf = std::numeric_limits<double>::infinity();
    // Infinity also normalises to 0 rather than to NaN.
    EXPECT_EQ(NormalizeDegrees(inf), 0);
}

TEST(Geometry, Comparisons) {
    // 1.004 and 1.0049 compare equal, 1.004 and 1.005 do not, and 6.004 equals 6.0. NaN never
    // compares equal, and values as large as 1e300 that differ are not equal either.
    EXPECT_TRUE(RoundedEqual(1.004, 1.0049));
    EXPECT_FALSE(RoundedEqual(1.004, 1.005));
    EXPECT_TRUE(RoundedEqual(6.004, 6.0));
    EXPECT_FALSE(RoundedEqual(NAN, 1.0));
    EXPECT_FALSE(RoundedEqual(1e300, 2e300));
    // Two zeros are equal and zero against one is not, while -2 equals 2, so this comparison
    // ignores sign.
    EXPECT_TRUE(RatioEqual(0, 0));
    EXPECT_FALSE(RatioEqual(0, 1));
    EXPECT_TRUE(RatioEqual(-2, 2));
    // The ScaleRatioEqual8 tolerance lies between 1e-9 and 1e-7. The PairNearlyEqual tolerance
    // lies between 0.9e-5 and 2e-5 per coordinate.
    EXPECT_TRUE(ScaleRatioEqual8(1, 1 + 1e-9));
    EXPECT_FALSE(ScaleRatioEqual8(1, 1 + 1e-7));
    EXPECT_TRUE(PairNearlyEqual(1, 2, 1 + 0.9e-5, 2 - 0.9e-5));
    EXPECT_FALSE(PairNearlyEqual(1, 2, 1 + 2e-5, 2));
    // Both angle comparisons treat values on either side of the full-turn seam as equal:
    // 359.99999999999999 degrees against 0, and 2pi - 1e-6 radians against 0.
    EXPECT_TRUE(DegreesNearlyEqual(359.99999999999999, 0));
    EXPECT_TRUE(RadiansNearlyEqual(0, kTwoPi - 1e-6));
    TRNS a, b;
    b.SXR = 5;  // the further factors are not compared
    EXPECT_TRUE(CoordSystemsEqual(a, b));
    b.SYF = 500;
    EXPECT_FALSE(CoordSystemsEqual(a, b));
}

TEST(Geometry, ArcsThroughThreePoints) {
    Point c;
    double r, s, e;
    bool cw = false;
    // Collinear points define no circle, so the call fails.
    EXPECT_FALSE(ArcFromThreePoints({0, 0}, {1, 1}, {2, 2}, c, r, s, e, cw));
    ASSERT_TRUE(ArcFromThreePoints({1, 0}, {0, 1}, {-1, 0}, c, r, s, e, cw));
    EXPECT_NEAR(c.x, 0, 1e-12);
    EXPECT_NEAR(c.y, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    EXPECT_NEAR(s, 0, 1e-12);
    EXPECT_NEAR(e, kPi, 1e-12);
    EXPECT_FALSE(cw);
    // The lower half circle gives the same 0 to pi span as the upper one; only cw tells the two
    // apart.
    ASSERT_TRUE(ArcFromThreePoints({1, 0}, {0, -1}, {-1, 0}, c, r, s, e, cw));
    EXPECT_NEAR(s, 0, 1e-12);
    EXPECT_NEAR(e, kPi, 1e-12);
    EXPECT_TRUE(cw);
    // Without a direction output, the span over the right half comes back in signed form, from
    // -pi/2 to pi/2.
    ASSERT_TRUE(ArcSpanFromThreePoints({0, 1}, {1, 0}, {0, -1}, c, r, s, e));
    EXPECT_NEAR(s, -kPi / 2, 1e-12);
    EXPECT_NEAR(e, kPi / 2, 1e-12);
    Point ps, pm, pe;
    // The arc from 3pi/2 to pi/2 crosses angle 0, so its middle lies at angle 0, which is (2, 0)
    // on radius 2.
    ArcPoints({0, 0}, 2, 3 * kPi / 2, kPi / 2, ps, pm, pe);
    EXPECT_NEAR(pm.x, 2, 1e-12);  // the middle of an arc over angle 0
    EXPECT_NEAR(pm.y, 0, 1e-12);
}

TEST(Geometry, Intersections) {
    Point at{7, 7};
    double t1 = 5, t2 = 5;
    // The lines are parallel, so the call fails and leaves `at` and the parameters as the caller
    // set them.
    EXPECT_FALSE(LineIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}, at, t1, t2));
    EXPECT_EQ(at.x, 7);  // untouched
    EXPECT_EQ(t1, 5);
    // The segments meet at (1, 0), halfway along each, so both parameters are 0.5.
    ASSERT_TRUE(LineIntersection({0, 0}, {2, 0}, {1, -1}, {1, 1}, at, t1, t2));
    EXPECT_DOUBLE_EQ(at.x, 1);
    EXPECT_DOUBLE_EQ(t1, 0.5);
    EXPECT_DOUBLE_EQ(t2, 0.5);

    Intersections x;
    // y = 1 touches the unit circle at (0, 1), so both returned points coincide.
    ASSERT_TRUE(CircleSegmentIntersections({-2, 1}, {2, 1}, {0, 0}, 1, x));  // touching
    EXPECT_DOUBLE_EQ(x.p1.x, x.p2.x);
    EXPECT_DOUBLE_EQ(x.p1.y, 1);
    EXPECT_FALSE(CircleSegmentIntersections({-2, 1.1}, {2, 1.1}, {0, 0}, 1, x));
    // y = 0 meets the unit circle at x = -1 and x = 1. Only x = 1 lies on the segment that starts
    // at -0.5.
    ASSERT_TRUE(CircleSegmentIntersections({-0.5, 0}, {3, 0}, {0, 0}, 1, x));
    EXPECT_DOUBLE_EQ(x.p1.x, 1);  // the point on the segment comes first
    ASSERT_TRUE(CircleSegmentIntersections({-3, 0}, {3, 0}, {0, 0}, 1, x));
    EXPECT_DOUBLE_EQ(x.p1.x, -1);  // both on it: the one nearer the start
    // Upper half arc from (1,0) through (0,1) to (-1,0), crossed by x = 0.5.
    ASSERT_TRUE(ArcSegmentIntersections({1, 0}, {0, 1}, {-1, 0}, {0.5, -2}, {0.5, 2}, x));
    // x = 0.5 meets the circle at y = ±sqrt(0.75). Only the upper point lies on the arc, so s1
    // falls in [0, 1] and s2 falls outside it.
    EXPECT_NEAR(x.p1.y, std::sqrt(0.75), 1e-12);
    EXPECT_GE(x.s1, 0);
    EXPECT_LE(x.s1, 1);
    EXPECT_TRUE(x.s2 < 0 || x.s2 > 1);
    Point p{3, 4};
    // The point moves to its foot on the line, (3, 0).
    ProjectOntoLine({0, 0}, {10, 0}, p);
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_NEAR(p.y, 0, 1e-12);
}

TEST(Geometry, TransformRoundTrips) {
    const TRNS systems[] = {
        TRNS{},
        TRNS{0.1, 0.05, 500, 500, 0.3, 1, 1, 20, 10},
        TRNS{0.2, 0.1, 200, 400, -1.2, 1, 1, 5, -3},
        TRNS{0, 0, 1000, 250, 2.5, 1, 1, 0, 0},
    };
    const Point points[] = {{0, 0}, {12.5, -3}, {420, 297}};
    for (const TRNS& t : systems) {
        AffineTransform g = MakeGroupTransform(t);
        AffineTransform inv = InvertTransform(g);
        // Composing the inverse with the forward transform must give the identity, checked point
        // by point.
        AffineTransform id = ComposeTransform(inv, g);
        for (const Point& p : points) {
            Point q = ApplyTransform(id, p);
            EXPECT_NEAR(q.x, p.x, 1e-9);
            EXPECT_NEAR(q.y, p.y, 1e-9);
            Point m = ApplyTransform(g, p);  // p maps to M (p - d) + 1000 origin
            Point back = ApplyTransform(inv, m);
            EXPECT_NEAR(back.x, p.x, 1e-9);
        }
        // The system's (dx, dy) maps to 1000 times (x0, y0).
        Point origin = ApplyTransform(g, {t.dx, t.dy});
        EXPECT_NEAR(origin.x, 1000 * t.x0, 1e-9);
        EXPECT_NEAR(origin.y, 1000 * t.y0, 1e-9);
        // Locate and back gives the same group transform.
        AffineTransform again = MakeGroupTransform(CoordSystemFromLocate(MakeSubFigureLocate(t)));
        for (const Point& p : points) {
            Point a = ApplyTransform(g, p), b = ApplyTransform(again, p);
            EXPECT_NEAR(a.x, b.x, 1e-7);
            EXPECT_NEAR(a.y, b.y, 1e-7);
        }
        AffineTransform u = MakeUniformGroupTransform(t);
        EXPECT_DOUBLE_EQ(u.scale_x, u.scale_y);
        EXPECT_NEAR(u.scale_x, g.scale_x, 1e-12);
        // IsDifferentScale must agree with SXF != SYF, and the uniform transform reproduces g only
        // when those two are equal.
        EXPECT_EQ(IsDifferentScale(g), t.SXF != t.SYF);
        if (t.SXF == t.SYF) {
            for (const Point& p : points) {
                EXPECT_NEAR(ApplyTransform(u, p).x, ApplyTransform(g, p).x, 1e-7);
            }
        }
    }
    // (1, 1) scaled by (2, 3) is (2, 3); turned 90 degrees it is (-3, 2); moved by (10, 20) it is
    // (7, 22).
    AffineTransform m = MakeTransform(10, 20, 2, 3, 90);
    Point q = ApplyTransform(m, {1, 1});
    EXPECT_NEAR(q.x, 10 - 3, 1e-12);
    EXPECT_NEAR(q.y, 20 + 2, 1e-12);
    // A 90 degree rotation adds pi/2 to an angle. Scaling 2 by m's factors gives 4 uniformly and 6
    // in y.
    EXPECT_DOUBLE_EQ(TransformAngle(kIdentity, m, 0.5), 0.5 + kPi / 2);
    EXPECT_DOUBLE_EQ(ScaleUniform(kIdentity, m, 2), 4);
    EXPECT_DOUBLE_EQ(ScaleY(m, kIdentity, 2), 6);
    // A rotation of -pi/2 radians comes out as a non-negative 270 degrees in the placement.
    Placement l = MakeSubFigureLocate(TRNS{0, 0, 1000, 1000, -kPi / 2, 1, 1, 0, 0});
    EXPECT_NEAR(l.angle, 270, 1e-12);
}

}  // namespace
