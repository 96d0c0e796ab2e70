// Clothoids (sampled into polylines), contour curves (polylines or splines)
// and Bezier curves (splines).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "elements/CadShapes.h"
#include "sxf/SxfConverter.h"

using sxfgeom::Point;

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Reads a value of type T from the record's bytes at a byte offset. The memcpy lets offsets that
// are not aligned for T be read.
template <typename T>
T At(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

// Also true for an empty list. Each Write below drops its whole figure when any coordinate is not
// finite.
bool AllFinite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// The points through the figure transform, as the two coordinate lists.
void Transformed(const std::vector<Point>& points, const AffineTransform& figure, std::vector<double>& xs,
                 std::vector<double>& ys) {
    // The lists are cleared first so callers can reuse them. Each output list has one entry per
    // input point.
    xs.clear();
    ys.clear();
    for (const Point& q : points) {
        Point p = sxfgeom::ApplyTransform(figure, q);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
}

}  // namespace

// ---- clothoid functions -------------------------------------------------------------

namespace clothoid {

// Sums the Fresnel-type series sx = Σ(-1)^n τ^(2n)/((2n)!(4n+1)) and sy = Σ(-1)^n
// τ^(2n)/((2n+1)!(4n+3)). Power and factorials are updated step by step, so at n=1 power is τ²,
// fact_x is 2 and fact_y is 6. There are at most ten terms, stopping early once the x term falls
// below 1e-14. With τ = 0 the factor f is 0, so the point is the origin.
Point FresnelPoint(double tau, double a) {
    double sx = 0, sy = 0;
    double power = 1;   // tau^(2n)
    double fact_x = 1;  // (2n)!
    double fact_y = 1;  // (2n+1)!
    for (int n = 0; n <= 9; ++n) {
        if (n > 0) {
            power *= tau * tau;
            fact_x *= (2.0 * n - 1) * (2.0 * n);
            fact_y *= (2.0 * n) * (2.0 * n + 1);
        }
        double sign = n % 2 == 0 ? 1 : -1;
        double tx = sign * power / (fact_x * (4.0 * n + 1));
        double ty = sign * power / (fact_y * (4.0 * n + 3));
        sx += tx;
        sy += ty;
        if (std::fabs(tx) < 1e-14) break;
    }
    double f = a * std::sqrt(2 * tau);
    return Point{f * sx, f * tau * sy};
}

// τ = (s/A)²/2 is the tangent turn at arc length s; for A=10, s=10 it is 0.5. Near-zero s or A
// leaves the point at the origin with τ 0. A negative A mirrors x and y and reports π/2−τ; a
// positive A reports τ. A negative sigma mirrors through the origin and negates the angle.
Point ClothoidPoint(double A, double sigma, double s, double& angle) {
    Point p;
    double tau = 0;
    if (std::fabs(s) > 1e-5 && std::fabs(A) > 1e-5) {
        tau = (s / A) * (s / A) * 0.5;
        p = FresnelPoint(tau, std::fabs(A));
    }
    angle = kHalfPi - tau;
    if (A < 0) {
        std::swap(p.x, p.y);
    } else {
        angle = kHalfPi - angle;
    }
    if (sigma < 0) {
        p.x = -p.x;
        p.y = -p.y;
        angle = -angle;
    }
    return p;
}

double WrapRadians(double angle) {
    if (!std::isfinite(angle)) return angle;
    // Result lies in [0, 2π], and exactly 2π is kept; for example −π/2 becomes 3π/2. Non-finite
    // input is returned unchanged.
    if (std::fabs(angle) > 1e6) angle = std::fmod(angle, sxfgeom::kTwoPi);  // bounds the steps below
    while (angle > sxfgeom::kTwoPi) angle -= sxfgeom::kTwoPi;
    while (angle < 0) angle += sxfgeom::kTwoPi;
    return angle;
}

double DirectionAngle(double dx, double dy) {
    // A vector shorter than 1e-5 in |dx|+|dy| counts as direction 0.
    if (std::fabs(dx) + std::fabs(dy) <= 1e-5) return 0;
    return WrapRadians(std::atan2(dy, dx));
}

double AngleBetween(const Point& o, const Point& p, const Point& q) {
    // The non-negative counterclockwise turn from direction o→p to direction o→q.
    double a = DirectionAngle(q.x - o.x, q.y - o.y) - DirectionAngle(p.x - o.x, p.y - o.y);
    while (a < 0) a += sxfgeom::kTwoPi;
    return a;
}

}  // namespace clothoid

// ---- clothoids --------------------------------------------------------------------------

void CadClothoid::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // Thirteen doubles packed from byte 307, 8 bytes apart.
    for (size_t i = 0; i < 13; ++i) values[i] = At<double>(rec, 307 + 8 * i);
}

std::vector<Point> CadClothoid::Sample() const {
    double A = values[0];
    const Point s0{values[1], values[2]}, e0{values[5], values[6]};
    // values: [0] A, [1,2] start, [3] start radius, [4] start offset, [5,6] end, [7] end radius,
    // [8] end offset.
    const double r1 = values[3], r2 = values[7], o1 = values[4], o2 = values[8];
    // A curve that defines no clothoid is drawn as the straight line between
    // its stored end points.
    const std::vector<Point> straight{s0, e0};
    // Arc length from the clothoid origin is A²/R, and a near-zero radius gives length 0. For
    // example A=100 with r1=200 and r2=100 gives l1=50 and l2=100.
    double l1 = std::fabs(r1) > 1e-5 ? A * A / std::fabs(r1) : 0;
    double l2 = std::fabs(r2) > 1e-5 ? A * A / std::fabs(r2) : 0;
    double sigma = 1;
    // When the end lies nearer the origin, both lengths are negated so l1 < l2 holds, and sigma −1
    // mirrors the points back.
    if (l2 < l1) {
        l1 = -l1;
        l2 = -l2;
        sigma = -1;
    }
    if (r1 + r2 < 0) A = -A;
    if (std::fabs(A) <= 1e-5) return straight;
    double angle = 0;
    Point p1 = clothoid::ClothoidPoint(A, sigma, l1, angle);
    Point p2 = clothoid::ClothoidPoint(A, sigma, l2, angle);
    double chord = sxfgeom::Hypot(p2.x - p1.x, p2.y - p1.y);
    // k stretches the model so its chord matches the stored end-point distance. A model chord of
    // 50 against a stored distance of 100 gives k=2, doubling A, l1 and l2.
    double k = sxfgeom::Hypot(e0.x - s0.x, e0.y - s0.y) / chord;
    if (!(chord > 0) || !std::isfinite(k) || !(k > 0)) return straight;
    A *= k;
    l1 *= k;
    l2 *= k;
    if (!(l2 > l1) || !std::isfinite(l2 - l1)) return straight;
    p1 = clothoid::ClothoidPoint(A, sigma, l1, angle);
    p2 = clothoid::ClothoidPoint(A, sigma, l2, angle);
    // phi turns the model chord onto the stored chord. Each sample is shifted by −p1, rotated by
    // phi and moved to s0.
    double phi =
        clothoid::AngleBetween(Point{}, Point{p2.x - p1.x, p2.y - p1.y}, Point{e0.x - s0.x, e0.y - s0.y});
    double c = std::cos(phi), sn = std::sin(phi);
    // Every 8 length units; an absurd length widens the step so that the
    // samples stay within the cap.
    double step = 8;
    double span = l2 - l1;
    // With the step of 8, a span of 80 samples s at l1, l1+8, …, l2. The loop stops at cap−1
    // points and the final add brings the total to at most the cap.
    if (span / step + 2 > kClothoidMaxSamples) step = span / (kClothoidMaxSamples - 2);
    std::vector<Point> out;
    auto add = [&](double s) {
        double a = 0;
        Point p = clothoid::ClothoidPoint(A, sigma, s, a);
        double t = sigma * a;
        // The offset is interpolated linearly from o1 to o2 along the length. It is applied along
        // the normal (−sin t, cos t) of the tangent angle t.
        double n = (s - l1) * (o2 - o1) / span + o1;
        double u = p.x - n * std::sin(t) - p1.x;
        double v = p.y + n * std::cos(t) - p1.y;
        out.push_back(Point{c * u - sn * v + s0.x, sn * u + c * v + s0.y});
    };
    for (int64_t i = 0;; ++i) {
        double s = l1 + static_cast<double>(i) * step;
        if (s > l2 || static_cast<int64_t>(out.size()) >= kClothoidMaxSamples - 1) break;
        add(s);
    }
    add(l2);
    for (const Point& p : out) {
        // Any non-finite sample discards the whole sampling in favour of the straight line.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return straight;
    }
    return out;
}

void CadClothoid::Write(const AffineTransform& figure, const AffineTransform&, int32_t layer, int) {
    ApplyLayerOverride(layer);
    SxfPolylineFeature r;
    InitPolylineRecord(r);
    FillCodes(r);
    std::vector<double> xs, ys;
    Transformed(Sample(), figure, xs, ys);
    if (!AllFinite(xs) || !AllFinite(ys)) return;
    r.number = static_cast<int>(xs.size());
    r.x = xs.data();
    r.y = ys.data();
    WriteChecked("POLYLINE", &r);
}

// ---- cubic segments -------------------------------------------------------------------

void HermiteCoefficients(double x0, double y0, double direction0, double length0, double x1, double y1,
                         double direction1, double length1, Cubic& x, Cubic& y) {
    // Builds a t³+b t²+c t+d on t∈[0,1] with the given end points and with end tangents of the
    // given lengths along the given directions. This makes b = 3(p1−p0) − 2v0 − v1.
    double vx0 = length0 * std::cos(direction0), vy0 = length0 * std::sin(direction0);
    double vx1 = length1 * std::cos(direction1), vy1 = length1 * std::sin(direction1);
    x.d = x0;
    x.c = vx0;
    x.a = vx0 + vx1 - 2 * (x1 - x0);
    x.b = x1 - x.a - x.c - x.d;
    y.d = y0;
    y.c = vy0;
    y.a = vy0 + vy1 - 2 * (y1 - y0);
    y.b = y1 - y.a - y.c - y.d;
}

// Converts that power form to Bezier control points: P1 = d + c/3, P2 = d + 2c/3 + b/3, P3 =
// a+b+c+d.
void BezierControlPoints(const Cubic& x, const Cubic& y, Point (&p)[4]) {
    p[0] = Point{x.d, y.d};
    p[1] = Point{x.d + x.c / 3, y.d + y.c / 3};
    p[2] = Point{x.d + 2 * x.c / 3 + x.b / 3, y.d + 2 * y.c / 3 + y.b / 3};
    p[3] = Point{x.a + x.b + x.c + x.d, y.a + y.b + y.c + y.d};
}

bool PointsCoincide(const Point& a, const Point& b) { return sxfgeom::Hypot(a.x - b.x, a.y - b.y) < 1e-5; }

// ---- contour curves -------------------------------------------------------------------

void CadBezier::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    nodes.clear();
    for (const std::string& piece : ReadPieces(h, source, 32)) {
        CurveNode n;
        // Each 32-byte piece holds x, y and direction as doubles, then 4 bytes of length at offset
        // 24.
        std::memcpy(&n.x, piece.data(), 8);
        std::memcpy(&n.y, piece.data() + 8, 8);
        std::memcpy(&n.direction, piece.data() + 16, 8);
        std::memcpy(&n.length, piece.data() + 24, 4);
        nodes.push_back(n);
    }
}

void CadBezier::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
                      int flag) {
    ApplyLayerOverride(layer);
    // Curve mode 0 writes a spline. Any other mode samples the curve into a polyline.
    if (converter_->Settings().curve_mode == 0) {
        WriteSpline(figure, uniform, layer, flag);
        return;
    }
    if (nodes.empty()) return;  // a curve without nodes draws nothing
    std::vector<Point> points{Point{nodes[0].x, nodes[0].y}};
    auto append = [&](const Point& p) {
        const Point& last = points.back();
        if (!sxfgeom::PairNearlyEqual(p.x, p.y, last.x, last.y)) points.push_back(p);
    };
    for (size_t k = 1; k < nodes.size(); ++k) {
        const CurveNode& n0 = nodes[k - 1];
        const CurveNode& n1 = nodes[k];
        // The node distance, rounded through float, serves as both tangent lengths, so the stored
        // node length is not used on this path.
        double length = static_cast<float>(sxfgeom::Distance(n0.x, n0.y, n1.x, n1.y));
        Cubic cx, cy;
        HermiteCoefficients(n0.x, n0.y, n0.direction, length, n1.x, n1.y, n1.direction, length, cx, cy);
        // Nine inner samples plus the end node give 10 points per segment. append drops each point
        // nearly equal to the one before it.
        for (int i = 1; i <= 9; ++i) {
            double t = i * 0.1;
            append(Point{cx.At(t), cy.At(t)});
        }
        append(Point{n1.x, n1.y});
    }
    std::vector<double> xs, ys;
    Transformed(points, figure, xs, ys);
    if (!AllFinite(xs) || !AllFinite(ys)) return;
    SxfPolylineFeature r;
    InitPolylineRecord(r);
    FillCodes(r);
    r.number = static_cast<int>(xs.size());
    r.x = xs.data();
    r.y = ys.data();
    WriteChecked("POLYLINE", &r);
}

void CadBezier::WriteSpline(const AffineTransform& figure, const AffineTransform&, int32_t layer, int) {
    ApplyLayerOverride(layer);
    if (nodes.size() < 2) return;
    std::vector<Point> points;
    Point last;
    for (size_t k = 1; k < nodes.size(); ++k) {
        const CurveNode& n0 = nodes[k - 1];
        const CurveNode& n1 = nodes[k];
        Cubic cx, cy;
        // Here the first node's stored length serves as both tangent lengths.
        HermiteCoefficients(n0.x, n0.y, n0.direction, n0.length, n1.x, n1.y, n1.direction, n0.length, cx, cy);
        Point p[4];
        BezierControlPoints(cx, cy, p);
        for (Point& q : p) q = sxfgeom::ApplyTransform(figure, q);
        // A segment whose four control points all coincide within 1e-5 is skipped, but its end
        // still becomes last.
        if (!(PointsCoincide(p[0], p[3]) && PointsCoincide(p[1], p[2]) && PointsCoincide(p[0], p[1]))) {
            points.insert(points.end(), {p[0], p[1], p[2]});
        }
        last = p[3];
    }
    points.push_back(last);
    // Three points per kept segment plus the final point; for example, two kept segments give 7.
    // With no kept segment there are fewer than 4 points and nothing is written.
    if (points.size() < 4) return;
    std::vector<double> xs, ys;
    // The points are already transformed, so the identity only splits them into the two lists.
    Transformed(points, sxfgeom::kIdentity, xs, ys);
    if (!AllFinite(xs) || !AllFinite(ys)) return;
    SxfSplineFeature r{};
    InitSplineRecord(r);
    FillCodes(r);
    r.open_close = 1;
    r.number = static_cast<int>(xs.size());
    r.x = xs.data();
    r.y = ys.data();
    WriteChecked("SPLINE", &r);
}

// ---- Bezier curves --------------------------------------------------------------------

void CadSpline::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // The open/close byte at 311 is passed to the spline record as read.
    open_close = At<uint8_t>(rec, 311);
    points = ReadPoints(h, source);
}

void CadSpline::Write(const AffineTransform& figure, const AffineTransform&, int32_t layer, int) {
    ApplyLayerOverride(layer);
    std::vector<double> xs, ys;
    Transformed(points, figure, xs, ys);
    if (!AllFinite(xs) || !AllFinite(ys)) return;
    SxfSplineFeature r{};
    InitSplineRecord(r);
    FillCodes(r);
    r.open_close = open_close;
    r.number = static_cast<int>(xs.size());
    r.x = xs.data();
    r.y = ys.data();
    WriteChecked("SPLINE", &r);
}
