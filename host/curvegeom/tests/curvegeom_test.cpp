// Tests of the curve-geometry library: the parameter-angle convention of the
// ellipse calls, line crossings (crossing, touch, miss), Bezier roots, sub-curves
// and the point counts of an analysis.
#include "curvegeom/curvegeom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.1415926535897936;

TEST(CurveGeom, EllipsePointUsesParameterAngle) {
    double x, y;
    // Parameter angle pi/4 of a 2 x 1 ellipse is (sqrt2, sqrt2/2), not on the
    // 45-degree ray.
    SGM_ELLIPSE_POINT(0, 0, 2, 1, 0, kPi / 4, x, y);
    EXPECT_NEAR(x, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(y, std::sqrt(2.0) / 2, 1e-12);
    // Rotation by pi/2 about the centre (1, 1).
    SGM_ELLIPSE_POINT(1, 1, 2, 1, kPi / 2, 0, x, y);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 3, 1e-12);
}

TEST(CurveGeom, EllipseLineCrossings) {
    struct Case {
        double rot, x1, y1, x2, y2;
        int count;
    } cases[] = {
        {0, -5, 0, 5, 0, 2},        // through the centre
        {0, -5, 1, 5, 1, 1},        // touches the top
        {0, -5, 1.01, 5, 1.01, 0},  // misses
        {0.7, -5, -3, 4, 2.5, 2},   // rotated ellipse, slanted line
        {0, 0, 0, 0, 0, 0},         // zero-length line
    };
    for (const Case& c : cases) {
        int count;
        double p[4], u1, u2, a1, a2;
        SGM_CROSS_ELLIPSE_LINE(1, 0.5, 3, 1, c.rot, c.x1 + 1, c.y1 + 0.5, c.x2 + 1, c.y2 + 0.5, count, p[0],
                               p[1], p[2], p[3], u1, u2, a1, a2);
        ASSERT_EQ(count, c.count) << c.x1 << "," << c.y1;
        if (count == 0) continue;
        // Each angle given back is the parameter angle of its point.
        double x, y;
        SGM_ELLIPSE_POINT(1, 0.5, 3, 1, c.rot, a1, x, y);
        EXPECT_NEAR(x, p[0], 1e-9);
        EXPECT_NEAR(y, p[1], 1e-9);
        SGM_ELLIPSE_POINT(1, 0.5, 3, 1, c.rot, a2, x, y);
        EXPECT_NEAR(x, p[2], 1e-9);
        EXPECT_NEAR(y, p[3], 1e-9);
        EXPECT_GE(a1, 0);
        EXPECT_LT(a2, 2 * kPi);
    }
    int count;
    double p[4], u1, u2, a1, a2;
    SGM_CROSS_ELLIPSE_LINE(0, 0, 3, 1, 0, 5, 0, -5, 0, count, p[0], p[1], p[2], p[3], u1, u2, a1, a2);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(p[0], 3, 1e-12);  // in the line's direction: first (3, 0)
    EXPECT_NEAR(a1, 0, 1e-12);
    EXPECT_NEAR(p[2], -3, 1e-12);
    EXPECT_NEAR(a2, kPi, 1e-12);
}

TEST(CurveGeom, BezierLineRoots) {
    struct Case {
        double p[8];
        double ly;  // horizontal line y = ly
        int count;
        double t[3];
    } cases[] = {
        // A straight curve along x crossed by nothing parallel, then an S-curve
        // crossing y = 0 three times (symmetric: t = 0.5 is one root).
        {{0, -1, 1, 3, 2, -3, 3, 1}, 0, 3, {0, 0.5, 0}},
        // An arch touching y = 0.75 at its top (t = 0.5): a double root.
        {{0, 0, 1, 1, 2, 1, 3, 0}, 0.75, 2, {0.5, 0.5, 0}},
        // The same arch crosses y = 0 at both ends.
        {{0, 0, 1, 1, 2, 1, 3, 0}, 0, 2, {0, 1, 0}},
        // And misses y = 2.
        {{0, 0, 1, 1, 2, 1, 3, 0}, 2, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        int count;
        double t[3];
        SGM_CROSS_BEZIER_LINE(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], -10, c.ly, 10,
                              c.ly, count, t);
        ASSERT_EQ(count, c.count) << c.ly;
        for (int i = 0; i < count; ++i) {
            double x, y;
            bool ok;
            SGM_BEZIER_POINT(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], t[i], x, y, ok);
            ASSERT_TRUE(ok);
            EXPECT_NEAR(y, c.ly, 1e-9);
            if (i > 0) {
                EXPECT_LE(t[i - 1], t[i]);
            }
        }
        if (c.count == 2) {
            EXPECT_NEAR(t[0], c.t[0], 1e-6);
            EXPECT_NEAR(t[1], c.t[1], 1e-6);
        }
        if (c.count == 3) {
            EXPECT_NEAR(t[1], 0.5, 1e-9);
        }
    }
    double x = 7, y = 7;
    bool ok;
    SGM_BEZIER_POINT(0, 0, 1, 1, 2, 1, 3, 0, 1.5, x, y, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(x, 7);
}

TEST(CurveGeom, BezierSubsetFollowsTheCurve) {
    const double p[8] = {0, 0, 1, 2, 3, 2, 4, 0};
    double sub[8];
    SGM_GET_BEZIER_SUBSET(p, 0.25, 0.75, sub);
    for (double s : {0.0, 0.3, 1.0}) {
        double x1, y1, x2, y2;
        bool ok;
        SGM_BEZIER_POINT(sub[0], sub[1], sub[2], sub[3], sub[4], sub[5], sub[6], sub[7], s, x1, y1, ok);
        SGM_BEZIER_POINT(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 0.25 + 0.5 * s, x2, y2, ok);
        EXPECT_NEAR(x1, x2, 1e-12);
        EXPECT_NEAR(y1, y2, 1e-12);
    }
}

TEST(CurveGeom, AnalysisGivesDivisionsPlusOnePoints) {
    struct Case {
        double angs, ange;
        bool dir;
        int n, count;
        double lastx, lasty, midx, midy;
    } cases[] = {
        {0, kPi, true, 4, 5, -2, 0, 0, 1},           // upper half, counter-clockwise
        {0, kPi, false, 4, 5, -2, 0, 0, -1},         // lower half, clockwise
        {kPi / 2, kPi / 2, true, 2, 3, 0, 1, 0, 1},  // sweep 0: one place
        {0, 2 * kPi, true, 0, 2, 2, 0, 2, 0},        // n 0 counts as 1
    };
    for (const Case& c : cases) {
        int count = 0;
        SGM_ANALYZE_START();
        SGM_ANALYZE_ELLIPSE(0, 0, 2, 1, 0, c.angs, c.ange, c.dir, c.n, count);
        ASSERT_EQ(count, c.count);
        double x, y;
        ASSERT_TRUE(SGM_GET_POINT(count, x, y));
        EXPECT_NEAR(x, c.lastx, 1e-12);
        EXPECT_NEAR(y, c.lasty, 1e-12);
        ASSERT_TRUE(SGM_GET_POINT((count + 1) / 2, x, y));
        if (c.n == 4) {
            EXPECT_NEAR(x, c.midx, 1e-12);
            EXPECT_NEAR(y, c.midy, 1e-12);
        }
        EXPECT_FALSE(SGM_GET_POINT(0, x, y));
        EXPECT_FALSE(SGM_GET_POINT(count + 1, x, y));
        SGM_ANALYZE_END();
        EXPECT_FALSE(SGM_GET_POINT(1, x, y));
    }
    int count = 0;
    SGM_ANALYZE_BEZIER(0, 0, 1, 1, 2, 1, 3, 0, 0.0, 1.0, 10, count);
    EXPECT_EQ(count, 11);
    double x, y;
    ASSERT_TRUE(SGM_GET_POINT(6, x, y));
    EXPECT_NEAR(x, 1.5, 1e-12);
    EXPECT_NEAR(y, 0.75, 1e-12);
}

// Every point of an elliptic analysis is the point of its own angle, to the
// last bit, whatever was analysed before: ellipses that share their angles
// (the same first angle, sweep and count, in either sense), and ones that
// change the count, the first angle or the sense, one after another.
TEST(CurveGeom, EllipsePointsAreThoseOfTheirAnglesWhateverCameBefore) {
    struct Case {
        double cx, cy, rx, ry, rot, angs;
        bool dir;
        int n;
    } cases[] = {
        {0, 0, 2, 1, 0, 0.5, true, 7},
        {10, -3, 20.5, 10, 0.3, 0.5, true, 7},
        {1e5, 2e5, 0.25, 3, -1, 0.5, true, 7},
        {0, 0, 2, 1, 0, 0.5, true, 900},
        {0, 0, 2, 1, 0, 0.25, true, 900},
        {0, 0, 2, 1, 0, 2.0, false, 900},
        {5, 5, 1, 1, 2, 2.0, false, 900},
        {0, 0, 2, 1, 0, 0.5, true, 7},
        {0, 0, 2, 1, 0, std::nextafter(0.5, 1.0), true, 7},  // the same last angle
        {0, 0, 0, 0, 0, 0.5, true, 7},
    };
    for (const Case& c : cases) {
        // A sweep of about 1.5 either way, within one turn: the angles are
        // first + i * (sweep / n), the last one first + sweep.
        const double ange = c.dir ? c.angs + 1.5 : c.angs - 1.5;
        const double sweep = c.dir ? ange - c.angs : -(c.angs - ange);
        const double step = sweep / c.n;
        int count = 0;
        SGM_ANALYZE_START();
        SGM_ANALYZE_ELLIPSE(c.cx, c.cy, c.rx, c.ry, c.rot, c.angs, ange, c.dir, c.n, count);
        ASSERT_EQ(count, c.n + 1);
        int listed = 0;
        const SGM_XY* points = SGM_POINTS(listed);
        ASSERT_EQ(listed, count);
        for (int i = 0; i <= c.n; ++i) {
            const double t = i == c.n ? c.angs + sweep : c.angs + i * step;
            double x, y, gx, gy;
            SGM_ELLIPSE_POINT(c.cx, c.cy, c.rx, c.ry, c.rot, t, x, y);
            ASSERT_TRUE(SGM_GET_POINT(i + 1, gx, gy));
            ASSERT_EQ(gx, x) << c.rx << " point " << i;
            ASSERT_EQ(gy, y) << c.rx << " point " << i;
            ASSERT_EQ(points[i].x, x);
            ASSERT_EQ(points[i].y, y);
        }
        SGM_ANALYZE_END();
        SGM_POINTS(listed);
        EXPECT_EQ(listed, 0);
    }
}

}  // namespace

// A damaged draft can hold an end angle of astronomically many turns: the
// arc is still divided, at once, into points on the ellipse.
TEST(CurveGeom, EllipseSweepOfManyTurnsEnds) {
    for (double ange : {1e300, -1e300, 1e17}) {
        int count = 0;
        SGM_ANALYZE_START();
        SGM_ANALYZE_ELLIPSE(0, 0, 2, 1, 0, 0, ange, true, 4, count);
        ASSERT_EQ(count, 5) << ange;
        double x, y;
        ASSERT_TRUE(SGM_GET_POINT(count, x, y));
        EXPECT_NEAR(x * x / 4 + y * y, 1, 1e-9) << ange;
    }
}
