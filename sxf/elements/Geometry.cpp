// Plane geometry of the element converters; see Geometry.h.
#include "elements/Geometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace sxfgeom {

namespace {

// Absolute tolerance, inclusive at the limit.
bool Within(double a, double b, double t) { return std::fabs(a - b) <= t; }

// Compares magnitudes only, so the signs are ignored, and divides the smaller by the larger so the
// ratio lies in [0, 1]. Equal magnitudes, both zero included, return before the division, which
// avoids 0/0. For example, 2 and 2.00001 give a ratio of about 0.999995, which is within 1e-5. A
// zero against any nonzero value gives a ratio of 0 and fails for any t below 1.
bool RatioWithin(double a, double b, double t) {
    double fa = std::fabs(a), fb = std::fabs(b);
    if (fa == fb) return true;
    double r = fa < fb ? fa / fb : fb / fa;
    return std::fabs(r - 1.0) <= t;
}

}  // namespace

// The nine values fill TRNS in the order of its members.
TRNS TrnsFromValues(const double v[9]) { return TRNS{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]}; }

double Distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// Coincident points give 0 rather than atan2(0, 0). The result is left in (-pi, pi], unlike
// VectorAngle.
double Direction(double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) <= 1e-16 && std::fabs(dy) <= 1e-16) return 0;
    return std::atan2(dy, dx);
}

// Gives the direction in [0, 2pi), snapped to 0 as NormalizeRadians does. For example, (0, -1)
// gives atan2 = -pi/2, which becomes 3pi/2. The local variable is needed because the normaliser
// changes its argument in place.
double VectorAngle(double dx, double dy) {
    if (std::fabs(dx) <= 1e-16 && std::fabs(dy) <= 1e-16) return 0;
    double a = std::atan2(dy, dx);
    return NormalizeRadians(a);
}

double PointAngle(const Point& from, const Point& to) { return VectorAngle(to.x - from.x, to.y - from.y); }

// Sign of the cross product of p1→p2 and p1→p3, compared exactly with no tolerance. For example,
// (0,0), (1,0), (0,1) gives g = 1 and h = 0, so the result is 1.
int Orientation(const Point& p1, const Point& p2, const Point& p3) {
    double g = (p2.x - p1.x) * (p3.y - p1.y);
    double h = (p3.x - p1.x) * (p2.y - p1.y);
    if (g > h) return 1;
    if (g == h) return 0;
    return -1;
}

// Twice the signed triangle area is halved, and a band of ±1e-5 on that area counts as on the
// line. The sign agrees with Orientation: (0,0), (1,0), (0,1) gives an area of 0.5, so the result
// is 1.
int SideOfLine(const Point& p1, const Point& p2, const Point& p3) {
    double a = ((p3.y - p1.y) * p2.x + (p2.y - p3.y) * p1.x + (p1.y - p2.y) * p3.x) / 2;
    if (a > 1e-5) return 1;
    if (a >= -1e-5) return 0;
    return -1;
}

bool Collinear(const Point& p1, const Point& p2, const Point& p3) { return SideOfLine(p1, p2, p3) == 0; }

// The box limits are used as given, without reordering, and each side is widened by 1e-5.
bool PointInBox(double x, double y, double xmin, double ymin, double xmax, double ymax) {
    return xmin - 1e-5 <= x && x <= xmax + 1e-5 && ymin - 1e-5 <= y && y <= ymax + 1e-5;
}

// The directions are compared as atan2 gives them, in (-pi, pi].
bool SameDirection(const Point& p1, const Point& p2, const Point& p3) {
    double a = std::atan2(p3.y - p1.y, p3.x - p1.x);
    double b = std::atan2(p2.y - p3.y, p2.x - p3.x);
    return std::fabs(a - b) <= 1e-5;
}

double Hypot(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }
// Angles are in radians.
double PolarX(double x0, double r, double angle) { return x0 + r * std::cos(angle); }
double PolarY(double y0, double r, double angle) { return y0 + r * std::sin(angle); }

// The wraps use fmod for values far outside the range, so that a huge angle
// from a damaged record cannot keep a loop running; within a few turns the
// result equals repeated adding or subtracting.
double NormalizeDegrees(double& a) {
    if (!std::isfinite(a)) {
        a = 0;
        return a;
    }
    // fmod keeps the sign, so the loops below still bring a negative value into range.
    if (std::fabs(a) > 360.0 * 64) a = std::fmod(a, 360.0);
    while (a < 0) a += 360.0;
    while (a >= 360.0) a -= 360.0;
    // Values a hair above 0 or a hair below 360 become exactly 0, so the result lies in [0, 360).
    // For example, 359.9999999999995 becomes 0. The argument itself is changed as well as
    // returned.
    if (std::fabs(a) < 1e-15 || std::fabs(a - 360.0) <= 1e-12) a = 0;
    return a;
}

double NormalizeDegreesSigned(double& a) {
    NormalizeDegrees(a);
    // The result lies in (-180, 180]: 180 stays 180, and 270 becomes -90.
    if (a > 180.0) a -= 360.0;
    return a;
}

double NormalizeRadians(double& a) {
    if (!std::isfinite(a)) {
        a = 0;
        return a;
    }
    if (std::fabs(a) > kTwoPi * 64) a = std::fmod(a, kTwoPi);
    while (a < 0) a += kTwoPi;
    while (a >= kTwoPi) a -= kTwoPi;
    // The radian form of the snap above, with a tolerance of 1e-14 on both sides.
    if (std::fabs(a) < 1e-14 || std::fabs(a - kTwoPi) <= 1e-14) a = 0;
    return a;
}

double NormalizeRadiansSigned(double& a) {
    NormalizeRadians(a);
    // The result lies in (-pi, pi].
    if (a > kPi) a -= kTwoPi;
    return a;
}

// Values within 1e-14 of ±85 are set to exactly ±85 and returned without wrapping. Other values
// are wrapped into (-180, 180] and then clamped: 100 becomes 85, and 300 becomes -60 and stays.
double ClampDegrees85(double& a) {
    if (std::fabs(a - 85.0) <= 1e-14) {
        a = 85.0;
        return a;
    }
    if (std::fabs(a + 85.0) <= 1e-14) {
        a = -85.0;
        return a;
    }
    NormalizeDegreesSigned(a);
    if (a > 85.0) a = 85.0;
    if (a < -85.0) a = -85.0;
    return a;
}

bool NearlyZero(double x) { return std::fabs(x) <= 1e-16; }
bool NearlyZero15(double x) { return std::fabs(x) <= 1e-15; }
// The plain forms use an absolute tolerance of 1e-5, the Strict forms 1e-7 and the 12 forms 1e-12.
// The Ratio forms below use a relative tolerance.
bool NearlyEqual(double a, double b) { return Within(a, b, 1e-5); }
bool NearlyEqualStrict(double a, double b) { return Within(a, b, 1e-7); }
bool NearlyEqual12(double a, double b) { return Within(a, b, 1e-12); }
bool PairNearlyEqual(double a1, double b1, double a2, double b2) {
    return Within(a1, a2, 1e-5) && Within(b1, b2, 1e-5);
}
bool PairNearlyEqualStrict(double a1, double b1, double a2, double b2) {
    return Within(a1, a2, 1e-7) && Within(b1, b2, 1e-7);
}
bool PairNearlyEqual12(double a1, double b1, double a2, double b2) {
    return Within(a1, a2, 1e-12) && Within(b1, b2, 1e-12);
}
bool RatioEqual(double a, double b) { return RatioWithin(a, b, 1e-5); }
bool ScaleRatioEqual8(double a, double b) { return RatioWithin(a, b, 1e-8); }
bool RatioEqual12(double a, double b) { return RatioWithin(a, b, 1e-12); }

// The difference is wrapped into (-pi, pi], so angles a whole turn apart compare equal. For
// example, 0 against 2pi - 1e-6 gives d = -1e-6 after wrapping, which passes.
bool RadiansNearlyEqual(double a, double b) {
    double d = std::fabs(a - b);
    NormalizeRadiansSigned(d);
    return std::fabs(d) <= 1e-5;
}

// Degree counterpart of RadiansNearlyEqual with a tolerance of 1e-5; the next function uses 1e-12.
bool DegreesRoughlyEqual(double a, double b) {
    double d = std::fabs(a - b);
    NormalizeDegreesSigned(d);
    return std::fabs(d) <= 1e-5;
}

bool DegreesNearlyEqual(double a, double b) {
    double d = std::fabs(a - b);
    NormalizeDegreesSigned(d);
    return std::fabs(d) <= 1e-12;
}

// Compares the values in hundredths, rounded half up by truncation. For example, 1.234 gives
// 123.9, which truncates to 123, and 1.235 gives about 124.000001, which truncates to 124.
bool RoundedEqual(double a, double b) {
    double ra = a * 100 + 0.500001, rb = b * 100 + 0.500001;
    // Truncation is only defined within the integer range: outside it the
    // values are compared as they are.
    constexpr double kLimit = 9.0e18;
    // NaN also fails the range test and reaches the bitwise comparison.
    if (!(std::fabs(ra) < kLimit) || !(std::fabs(rb) < kLimit)) return std::memcmp(&a, &b, sizeof a) == 0;
    return static_cast<int64_t>(ra) == static_cast<int64_t>(rb);
}

// Relative 1e-8 comparison of the two scale factors.
bool IsDifferentScale(const AffineTransform& t) { return !ScaleRatioEqual8(t.scale_x, t.scale_y); }

// The origins and offsets are compared absolutely, the scale factors relatively, and the angle up
// to a whole turn. SXR and SYR are not compared.
bool CoordSystemsEqual(const TRNS& a, const TRNS& b) {
    return PairNearlyEqual(a.x0, a.y0, b.x0, b.y0) && RatioEqual(a.SXF, b.SXF) && RatioEqual(a.SYF, b.SYF) &&
           RadiansNearlyEqual(a.A, b.A) && PairNearlyEqual(a.dx, a.dy, b.dx, b.dy);
}

// Scales each axis first and then rotates. For example, sx = 2, sy = 1 and 90 degrees map (1, 0)
// to (0, 2). The rotation is kept in radians.
AffineTransform MakeTransform(double tx, double ty, double sx, double sy, double angle_degrees) {
    double t = angle_degrees * kDegToRad;
    AffineTransform r;
    r.m11 = sx * std::cos(t);
    r.m12 = -sy * std::sin(t);
    r.m21 = sx * std::sin(t);
    r.m22 = sy * std::cos(t);
    r.tx = tx;
    r.ty = ty;
    r.rotation = t;
    r.scale_x = sx;
    r.scale_y = sy;
    return r;
}

Point ApplyTransform(const AffineTransform& t, const Point& p) {
    return Point{t.m11 * p.x + t.m12 * p.y + t.tx, t.m21 * p.x + t.m22 * p.y + t.ty};
}

// u is the determinant, and every entry is divided by it. The stored rotation and scales are
// inverted separately from the matrix.
AffineTransform InvertTransform(const AffineTransform& t) {
    double u = t.m11 * t.m22 - t.m12 * t.m21;
    AffineTransform r;
    r.m11 = t.m22 / u;
    r.m12 = -t.m12 / u;
    r.m21 = -t.m21 / u;
    r.m22 = t.m11 / u;
    r.tx = (t.m12 * t.ty - t.m22 * t.tx) / u;
    r.ty = -(t.m11 * t.ty - t.m21 * t.tx) / u;
    r.rotation = -t.rotation;
    r.scale_x = 1 / t.scale_x;
    r.scale_y = 1 / t.scale_y;
    return r;
}

// Result applies b first and then a: the translation of b goes through a's matrix before a's own
// translation is added.
AffineTransform ComposeTransform(const AffineTransform& a, const AffineTransform& b) {
    AffineTransform r;
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
    r.tx = a.m11 * b.tx + a.m12 * b.ty + a.tx;
    r.ty = a.m21 * b.tx + a.m22 * b.ty + a.ty;
    r.rotation = a.rotation + b.rotation;
    r.scale_x = a.scale_x * b.scale_x;
    r.scale_y = a.scale_y * b.scale_y;
    return r;
}

// Uses only the figure scale; the uniform transform is ignored. ScaleUniform and TransformAngle
// use only the uniform transform.
double ScaleX(const AffineTransform& figure, const AffineTransform&, double length) {
    return length * figure.scale_x;
}
double ScaleY(const AffineTransform& figure, const AffineTransform&, double length) {
    return length * figure.scale_y;
}
double ScaleUniform(const AffineTransform&, const AffineTransform& uniform, double length) {
    return length * uniform.scale_x;
}
double TransformAngle(const AffineTransform&, const AffineTransform& uniform, double angle) {
    return angle + uniform.rotation;
}

// Turns counter-clockwise by the angle in radians, with y pointing up.
void RotatePointAbout(const Point& c, Point& p, double angle) {
    double s = std::sin(angle), k = std::cos(angle);
    double dx = p.x - c.x, dy = p.y - c.y;
    p.x = c.x + dx * k - dy * s;
    p.y = c.y + dx * s + dy * k;
}

// Rotates by -A and scales by 1000/SXF and 1000/SYF. The translation is chosen so that (dx, dy)
// maps to (1000·x0, 1000·y0). For example, SXF = SYF = 1000, A = 0, x0 = 1 and dx = 0 give unit
// scale and tx = 1000.
AffineTransform MakeGroupTransform(const TRNS& t) {
    double kx = 1000 / t.SXF, ky = 1000 / t.SYF;
    AffineTransform r;
    r.m11 = kx * std::cos(t.A);
    r.m12 = kx * std::sin(t.A);
    r.m21 = -ky * std::sin(t.A);
    r.m22 = ky * std::cos(t.A);
    r.rotation = -t.A;
    r.scale_x = kx;
    r.scale_y = ky;
    r.tx = 1000 * t.x0 - (r.m11 * t.dx + r.m12 * t.dy);
    r.ty = 1000 * t.y0 - (r.m21 * t.dx + r.m22 * t.dy);
    return r;
}

// The position is the point that the group transform sends to the origin. The angle is given in
// degrees in [0, 360), and the ratios are SXF/1000 and SYF/1000, the reciprocals of the group
// scales.
Placement MakeSubFigureLocate(const TRNS& t) {
    AffineTransform inv = InvertTransform(MakeGroupTransform(t));
    Placement p;
    p.x = inv.tx;
    p.y = inv.ty;
    p.angle = t.A * kRadToDeg;
    NormalizeDegrees(p.angle);
    p.ratio_x = t.SXF * 0.001;
    p.ratio_y = t.SYF * 0.001;
    return p;
}

// The origin is the placement inverse's translation scaled by 0.001. The ratios are multiplied by
// 1000, the angle is converted to radians, SXR and SYR are set to 1 and the offset to zero.
TRNS CoordSystemFromLocate(const Placement& p) {
    AffineTransform inv = InvertTransform(MakeTransform(p.x, p.y, p.ratio_x, p.ratio_y, p.angle));
    TRNS t;
    t.x0 = inv.tx * 0.001;
    t.y0 = inv.ty * 0.001;
    t.SXF = p.ratio_x * 1000;
    t.SYF = p.ratio_y * 1000;
    t.A = p.angle * kDegToRad;
    t.SXR = t.SYR = 1.0;
    t.dx = t.dy = 0;
    return t;
}

// The y ratio is replaced by the x ratio, so both axes scale alike, and the transform is rebuilt
// through a placement.
AffineTransform MakeUniformGroupTransform(const TRNS& t) {
    Placement l = MakeSubFigureLocate(t);
    l.ratio_y = l.ratio_x;
    return MakeGroupTransform(CoordSystemFromLocate(l));
}

// Intersects the infinite lines, so t1 along p1→p2 and t2 along p3→p4 may fall outside [0, 1].
// Parallel lines return false and leave the outputs untouched. For example, (0,0)-(2,0) against
// (1,-1)-(1,1) gives det = 4, t1 = t2 = 0.5 and the point (1, 0).
bool LineIntersection(const Point& p1, const Point& p2, const Point& p3, const Point& p4, Point& at,
                      double& t1, double& t2) {
    double a = p1.x, b = p1.y, c = p2.x, d = p2.y, e = p3.x, f = p3.y, g = p4.x, h = p4.y;
    double det = (c - a) * (h - f) - (g - e) * (d - b);
    if (std::fabs(det) <= 1e-16) return false;
    t1 = ((e - a) * (h - f) - (g - e) * (f - b)) / det;
    t2 = ((e - a) * (d - b) - (c - a) * (f - b)) / det;
    at = Point{a + t1 * (c - a), b + t1 * (d - b)};
    return true;
}

void ProjectOntoLine(const Point& l1, const Point& l2, Point& p) {
    // q is p moved along the line's normal, so p–q crosses the line at the foot of the
    // perpendicular. A line whose two points coincide gives det 0 and leaves p as it is.
    Point q{p.x + (l2.y - l1.y), p.y - (l2.x - l1.x)};
    Point at;
    double t1, t2;
    if (LineIntersection(l1, l2, p, q, at, t1, t2)) p = at;
}

// Intersects the perpendicular bisectors of p1p2 and p2p3. For collinear points these are
// parallel, and the result is false.
bool CircleThroughThreePoints(const Point& p1, const Point& p2, const Point& p3, Point& centre) {
    Point m1{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    Point m2{(p2.x + p3.x) / 2, (p2.y + p3.y) / 2};
    Point n1{m1.x + (p2.y - p1.y), m1.y - (p2.x - p1.x)};
    Point n2{m2.x + (p3.y - p2.y), m2.y - (p3.x - p2.x)};
    double t1, t2;
    return LineIntersection(m1, n1, m2, n2, centre, t1, t2);
}

// Going counter-clockwise from p1, if p3 comes no later than p2, then the arc through p2 must run
// clockwise. Start and end are the angles of p1 and p3 in [0, 2pi). For example, p1 (1,0), p2
// (0,1), p3 (-1,0) give e3 = pi and e2 = pi/2, so the arc is counter-clockwise.
bool ArcFromThreePoints(const Point& p1, const Point& p2, const Point& p3, Point& centre, double& radius,
                        double& start, double& end, bool& clockwise) {
    if (Orientation(p1, p2, p3) == 0) return false;
    Point c;
    if (!CircleThroughThreePoints(p1, p2, p3, c)) return false;
    centre = c;
    radius = Distance(p1.x, p1.y, c.x, c.y);
    double a1 = PointAngle(c, p1), a2 = PointAngle(c, p2), a3 = PointAngle(c, p3);
    double e3 = a3 >= a1 ? a3 : a3 + kTwoPi;
    double e2 = a2 >= a1 ? a2 : a2 + kTwoPi;
    clockwise = e3 <= e2;
    start = a1;
    end = a3;
    return true;
}

// Returns the counter-clockwise span that contains p2. When p2's angle falls outside the sorted
// pair, the span wraps through 0. For example, 0.5 and 5.5 with p2 at 6 give start 5.5 - 2pi ≈
// -0.78 and end 0.5.
bool ArcSpanFromThreePoints(const Point& p1, const Point& p2, const Point& p3, Point& centre, double& radius,
                            double& start, double& end) {
    Point c;
    if (!CircleThroughThreePoints(p1, p2, p3, c)) return false;
    centre = c;
    radius = std::fabs(Distance(p1.x, p1.y, c.x, c.y));
    double as = PointAngle(c, p1), ae = PointAngle(c, p3), am = PointAngle(c, p2);
    if (as > ae) std::swap(as, ae);
    if (am < as || am > ae) {
        double ns = ae - kTwoPi;
        ae = as;
        as = ns;
    }
    start = as;
    end = ae;
    return true;
}

void ArcPoints(const Point& c, double r, double as, double ae, Point& ps, Point& pm, Point& pe) {
    ps = Point{c.x + r * std::cos(as), c.y + r * std::sin(as)};
    pe = Point{c.x + r * std::cos(ae), c.y + r * std::sin(ae)};
    // When as > ae the arc wraps past 0, so a full turn is added before halving. For example, 5.5
    // and 0.5 give about 6.14.
    double am = as > ae ? (as + ae + kTwoPi) / 2 : (as + ae) / 2;
    pm = Point{c.x + r * std::cos(am), c.y + r * std::sin(am)};
}

namespace {

// Steps shared by the circle and the arc: the two crossing points of the
// segment's line with the circle, and their parameters along the segment.
bool CrossCircle(const Point& s1, const Point& s2, const Point& c, double r, Intersections& out) {
    // f is the foot of the perpendicular from c onto the segment's line. A zero-length segment
    // makes LineIntersection fail, and the result is false.
    Point d{s2.x - s1.x, s2.y - s1.y};
    Point f;
    double t1, t2;
    if (!LineIntersection(s1, s2, c, Point{c.x + d.y, c.y - d.x}, f, t1, t2)) return false;
    double D = (f.x - c.x) * (f.x - c.x) + (f.y - c.y) * (f.y - c.y);
    double R = r * r;
    // The line misses the circle. A tangent line gives h = 0, so both points are the same.
    if (D - R > 1e-16) return false;
    double h = std::fabs(D - R) > 1e-16 ? std::sqrt(R - D) : 0;
    double len = Hypot(d.x, d.y);
    Point u{d.x / len, d.y / len};
    // p1 lies ahead of f along s1→s2, so t1 ≥ t2. For example, s1 (-2,0), s2 (2,0) and the unit
    // circle give p1 (1,0) with t 0.75, and p2 (-1,0) with t 0.25.
    out.p1 = Point{f.x + h * u.x, f.y + h * u.y};
    out.p2 = Point{f.x - h * u.x, f.y - h * u.y};
    auto param = [&](const Point& p) {
        // Divides by the larger component of d, which avoids a near-zero divisor.
        return std::fabs(d.y) > std::fabs(d.x) ? (p.y - s1.y) / d.y : (p.x - s1.x) / d.x;
    };
    out.t1 = param(out.p1);
    out.t2 = param(out.p2);
    return true;
}

bool Inside01(double t) { return t >= 0 && t <= 1; }

}  // namespace

bool CircleSegmentIntersections(const Point& s1, const Point& s2, const Point& c, double r,
                                Intersections& out) {
    // Works on a copy so that out stays unchanged on failure. The s values are carried over from
    // out.
    Intersections x = out;
    if (!CrossCircle(s1, s2, c, r, x)) return false;
    bool in1 = Inside01(x.t1), in2 = Inside01(x.t2);
    // A point on the segment goes first, and when both are on it the lower t goes first. In the
    // example above the points are swapped, so p1 becomes (-1,0).
    if ((!in1 && in2) || (in1 && in2 && x.t1 > x.t2)) SwapIntersections(x);
    out = x;
    return true;
}

bool ArcSegmentIntersections(const Point& a1, const Point& a2, const Point& a3, const Point& s1,
                             const Point& s2, Intersections& out) {
    Point c;
    if (!CircleThroughThreePoints(a1, a2, a3, c)) return false;
    double r = Distance(a1.x, a1.y, c.x, c.y);
    Intersections x = out;
    if (!CrossCircle(s1, s2, c, r, x)) return false;
    double a0 = VectorAngle(a1.x - c.x, a1.y - c.y);
    double b1 = VectorAngle(x.p1.x - c.x, x.p1.y - c.y);
    double b2 = VectorAngle(x.p2.x - c.x, x.p2.y - c.y);
    double ae = VectorAngle(a3.x - c.x, a3.y - c.y);
    // The sign of the area gives the arc's direction, positive meaning counter-clockwise from a1
    // through a2 to a3. The angles are then unwound in that direction, starting from a1.
    double area = ((a3.y - a1.y) * a2.x + (a2.y - a3.y) * a1.x + (a1.y - a2.y) * a3.x) / 2;
    // All angles lie in [0, 2pi) here, so each loop runs at most once.
    if (area > 0) {
        while (a0 < 0) a0 += kTwoPi;
        for (double* v : {&b1, &b2, &ae}) {
            while (*v < a0) *v += kTwoPi;
        }
    } else {
        while (a0 > 0) a0 -= kTwoPi;
        for (double* v : {&b1, &b2, &ae}) {
            while (*v > a0) *v -= kTwoPi;
        }
    }
    // s is the fraction of the sweep ae - a0. For example, a counter-clockwise quarter arc from
    // (1,0) to (0,1) gives s = 0.5 for a point at pi/4. Values in [0, 1] lie on the arc.
    x.s1 = (b1 - a0) / (ae - a0);
    x.s2 = (b2 - a0) / (ae - a0);
    bool on1 = Inside01(x.s1), on2 = Inside01(x.s2);
    // A point on the arc goes first, and when both are on it the smaller s goes first.
    if (on1 ? (on2 && x.s2 < x.s1) : on2) SwapIntersections(x);
    out = x;
    return true;
}

// Points and both parameter pairs are swapped together, so each point keeps its own s and t.
void SwapIntersections(Intersections& x) {
    std::swap(x.p1, x.p2);
    std::swap(x.s1, x.s2);
    std::swap(x.t1, x.t2);
}

}  // namespace sxfgeom
