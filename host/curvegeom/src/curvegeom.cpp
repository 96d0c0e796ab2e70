// Curve geometry of the host: ellipse and Bezier points, line crossings,
// sub-curves and the point list of the current analysis. The conventions are
// those written in curvegeom.h; nothing here knows about drafts or records.
#include "curvegeom/curvegeom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179587;
// Two crossing points closer than this are one contact point.
constexpr double kTouch = 1e-5;

std::vector<SGM_XY> g_points;

// The cosines and sines of the parameter angles of the last elliptic
// analysis, with what fixes those angles (first angle, step, count, last
// angle, compared bit for bit): an ellipse whose angles are the same (arcs
// of one sweep, whole ellipses of one division count) takes them from here.
// The same angles give the same values, so the points are those computed
// afresh to the last bit.
struct AngleTable {
    double first = 0, step = 0, last = 0;
    int n = -1;
    std::vector<double> cos, sin;
};
AngleTable g_angles;

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

double Normalised(double a) {
    if (!std::isfinite(a)) return 0;
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a;
}

// e - s brought into [0, 2pi] by whole turns; 2pi stays 2pi.
double Sweep(double s, double e) {
    double w = e - s;
    if (!std::isfinite(w)) return 0;
    // A sweep of many turns (a damaged draft) is brought near the range in
    // one step: whole turns added one by one would never end.
    if (std::fabs(w) > 64 * kTwoPi) {
        w = std::fmod(w, kTwoPi);
        if (w == 0) w = kTwoPi;
    }
    while (w < 0) w += kTwoPi;
    while (w > kTwoPi) w -= kTwoPi;
    return w;
}

int ClampDivisions(int n) { return std::clamp(n, 1, curvegeom::kMaxDivisions); }

void BezierAt(const double p[8], double t, double& x, double& y) {
    const double u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    x = b0 * p[0] + b1 * p[2] + b2 * p[4] + b3 * p[6];
    y = b0 * p[1] + b1 * p[3] + b2 * p[5] + b3 * p[7];
}

// f(t) = a t^3 + b t^2 + c t + d
double Cubic(const double k[4], double t) { return ((k[0] * t + k[1]) * t + k[2]) * t + k[3]; }

// The point of the ellipse whose rotation has cosine c and sine s at the
// angle whose cosine is ct and sine st.
void EllipsePoint(double cx, double cy, double rx, double ry, double c, double s, double ct, double st,
                  double& x, double& y) {
    const double u = rx * ct, v = ry * st;
    x = cx + c * u - s * v;
    y = cy + s * u + c * v;
}

// The point at t of the ellipse whose rotation has cosine c and sine s.
void EllipsePoint(double cx, double cy, double rx, double ry, double c, double s, double t, double& x,
                  double& y) {
    EllipsePoint(cx, cy, rx, ry, c, s, std::cos(t), std::sin(t), x, y);
}

}  // namespace

void SGM_ELLIPSE_POINT(double cx, double cy, double rx, double ry, double rot, double t, double& x,
                       double& y) {
    EllipsePoint(cx, cy, rx, ry, std::cos(rot), std::sin(rot), t, x, y);
}

void SGM_CROSS_ELLIPSE_LINE(double cx, double cy, double rx, double ry, double rot, double x1, double y1,
                            double x2, double y2, int& count, double& px1, double& py1, double& px2,
                            double& py2, double& u1, double& u2, double& a1, double& a2) {
    count = 0;
    u1 = u2 = 0;
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) return;
    const double c = std::cos(rot), s = std::sin(rot);
    // The line in the frame where the ellipse is the unit circle.
    auto local = [&](double x, double y, double& u, double& v) {
        const double dx = x - cx, dy = y - cy;
        u = (c * dx + s * dy) / rx;
        v = (-s * dx + c * dy) / ry;
    };
    double ua, va, ub, vb;
    local(x1, y1, ua, va);
    local(x2, y2, ub, vb);
    const double du = ub - ua, dv = vb - va;
    const double len2 = du * du + dv * dv;
    if (!(len2 > 0) || !std::isfinite(len2)) return;
    // Foot of the perpendicular from the origin, at line parameter tf.
    const double tf = -(ua * du + va * dv) / len2;
    const double fu = ua + tf * du, fv = va + tf * dv;
    const double d2 = fu * fu + fv * fv;
    double half = 0;  // half chord in line parameter units
    if (d2 < 1) half = std::sqrt((1 - d2) / len2);
    const double ta = tf - half, tb = tf + half;
    double qx1, qy1, qx2, qy2;
    qx1 = x1 + ta * (x2 - x1);
    qy1 = y1 + ta * (y2 - y1);
    qx2 = x1 + tb * (x2 - x1);
    qy2 = y1 + tb * (y2 - y1);
    const double angle1 = Normalised(std::atan2(va + ta * dv, ua + ta * du));
    const double angle2 = Normalised(std::atan2(va + tb * dv, ua + tb * du));
    if (d2 >= 1) {
        // Outside the unit circle: a contact only when within the tolerance in
        // world units (the foot's distance from the ellipse along the normal).
        double ex, ey;
        const double af = Normalised(std::atan2(fv, fu));
        SGM_ELLIPSE_POINT(cx, cy, rx, ry, rot, af, ex, ey);
        const double wx = x1 + tf * (x2 - x1), wy = y1 + tf * (y2 - y1);
        if (std::hypot(wx - ex, wy - ey) > kTouch) return;
        count = 1;
        px1 = px2 = wx;
        py1 = py2 = wy;
        a1 = a2 = af;
        return;
    }
    px1 = qx1, py1 = qy1, px2 = qx2, py2 = qy2;
    a1 = angle1;
    a2 = angle2;
    count = std::hypot(qx2 - qx1, qy2 - qy1) <= kTouch ? 1 : 2;
}

void SGM_CROSS_BEZIER_LINE(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                           double y4, double lx1, double ly1, double lx2, double ly2, int& count,
                           double t[3]) {
    count = 0;
    const double ldx = lx2 - lx1, ldy = ly2 - ly1;
    const double len = std::hypot(ldx, ldy);
    if (!(len > 0) || !std::isfinite(len)) return;
    // Signed distances of the control points from the line: the curve's
    // distance is the Bezier polynomial with these coefficients.
    const double nx = -ldy / len, ny = ldx / len;
    const double d[4] = {(x1 - lx1) * nx + (y1 - ly1) * ny, (x2 - lx1) * nx + (y2 - ly1) * ny,
                         (x3 - lx1) * nx + (y3 - ly1) * ny, (x4 - lx1) * nx + (y4 - ly1) * ny};
    const double k[4] = {-d[0] + 3 * d[1] - 3 * d[2] + d[3], 3 * d[0] - 6 * d[1] + 3 * d[2],
                         -3 * d[0] + 3 * d[1], d[0]};
    double scale = 0;
    for (double v : d) scale = std::max(scale, std::fabs(v));
    if (!std::isfinite(scale)) return;
    const double eps = 1e-12 * std::max(scale, 1.0);
    auto sign = [&](double v) { return std::fabs(v) <= eps ? 0 : (v < 0 ? -1 : 1); };

    // Split [0, 1] at the critical points so that f is monotone on each piece.
    std::vector<double> cuts{0.0};
    std::vector<double> critical;
    const double qa = 3 * k[0], qb = 2 * k[1], qc = k[2];
    if (std::fabs(qa) > 1e-300) {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            const double r = std::sqrt(disc);
            critical = {(-qb - r) / (2 * qa), (-qb + r) / (2 * qa)};
        }
    } else if (std::fabs(qb) > 1e-300) {
        critical = {-qc / qb};
    }
    std::sort(critical.begin(), critical.end());
    for (double c : critical)
        if (c > 0 && c < 1) cuts.push_back(c);
    cuts.push_back(1.0);

    std::vector<double> roots;
    if (sign(Cubic(k, 0)) == 0) roots.push_back(0);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        double a = cuts[i], b = cuts[i + 1];
        double fa = Cubic(k, a), fb = Cubic(k, b);
        if (sign(fa) * sign(fb) < 0) {
            for (int it = 0; it < 200 && b - a > 1e-15; ++it) {
                const double m = 0.5 * (a + b);
                const double fm = Cubic(k, m);
                if (sign(fm) == 0) {
                    a = b = m;
                    break;
                }
                if ((fm < 0) == (fa < 0)) {
                    a = m;
                    fa = fm;
                } else {
                    b = m;
                }
            }
            roots.push_back(0.5 * (a + b));
        }
        // A critical point on the line is a touch: a double root.
        if (i + 2 < cuts.size() && sign(Cubic(k, cuts[i + 1])) == 0) {
            roots.push_back(cuts[i + 1]);
            roots.push_back(cuts[i + 1]);
        }
    }
    if (sign(Cubic(k, 1)) == 0) roots.push_back(1);
    std::sort(roots.begin(), roots.end());
    for (double r : roots) {
        if (count == 3) break;
        t[count++] = r;
    }
}

void SGM_BEZIER_POINT(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double t, double& x, double& y, bool& ok) {
    ok = std::isfinite(t) && t >= 0 && t <= 1;
    if (!ok) return;
    const double p[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    BezierAt(p, t, x, y);
}

void SGM_GET_BEZIER_SUBSET(const double p[8], double t0, double t1, double out[8]) {
    // Control points of a sub-curve: the curve's value and derivatives at the
    // ends, scaled to the sub-range (blossoming of the cubic).
    auto blossom = [&](double a, double b, double c, double& x, double& y) {
        double q[8];
        std::copy(p, p + 8, q);
        const double ts[3] = {a, b, c};
        for (int level = 0; level < 3; ++level)
            for (int i = 0; i < 3 - level; ++i) {
                q[2 * i] = (1 - ts[level]) * q[2 * i] + ts[level] * q[2 * i + 2];
                q[2 * i + 1] = (1 - ts[level]) * q[2 * i + 1] + ts[level] * q[2 * i + 3];
            }
        x = q[0];
        y = q[1];
    };
    blossom(t0, t0, t0, out[0], out[1]);
    blossom(t0, t0, t1, out[2], out[3]);
    blossom(t0, t1, t1, out[4], out[5]);
    blossom(t1, t1, t1, out[6], out[7]);
}

void SGM_ANALYZE_START() { g_points.clear(); }

void SGM_ANALYZE_ELLIPSE(double cx, double cy, double rx, double ry, double rot, double angs, double ange,
                         bool dir, int n, int& count) {
    g_points.clear();
    n = ClampDivisions(n);
    const double sweep = dir ? Sweep(angs, ange) : Sweep(ange, angs);
    const double step = (dir ? sweep : -sweep) / n;
    // The rotation is the same for every point.
    const double c = std::cos(rot), s = std::sin(rot);
    const double last = angs + (dir ? sweep : -sweep);
    AngleTable& a = g_angles;
    if (a.n != n || !SameBits(a.first, angs) || !SameBits(a.step, step) || !SameBits(a.last, last)) {
        a.n = -1;
        a.cos.resize(static_cast<size_t>(n) + 1);
        a.sin.resize(static_cast<size_t>(n) + 1);
        for (int i = 0; i <= n; ++i) {
            const double t = i == n ? last : angs + i * step;
            a.cos[i] = std::cos(t);
            a.sin[i] = std::sin(t);
        }
        a.first = angs;
        a.step = step;
        a.last = last;
        a.n = n;
    }
    g_points.resize(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        EllipsePoint(cx, cy, rx, ry, c, s, a.cos[i], a.sin[i], g_points[i].x, g_points[i].y);
    count = static_cast<int>(g_points.size());
}

void SGM_ANALYZE_BEZIER(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4, double t0, double t1, int n, int& count) {
    g_points.clear();
    n = ClampDivisions(n);
    const double p[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    g_points.resize(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        BezierAt(p, i == n ? t1 : t0 + (t1 - t0) * i / n, g_points[i].x, g_points[i].y);
    count = static_cast<int>(g_points.size());
}

bool SGM_GET_POINT(int i, double& x, double& y) {
    if (i < 1 || static_cast<size_t>(i) > g_points.size()) return false;
    x = g_points[i - 1].x;
    y = g_points[i - 1].y;
    return true;
}

const SGM_XY* SGM_POINTS(int& count) {
    count = static_cast<int>(g_points.size());
    return g_points.data();
}

void SGM_ANALYZE_END() { g_points.clear(); }
