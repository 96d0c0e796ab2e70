// Module DXFISPLN: a spline written through its fit points. Each point gets
// a tangent direction estimated from itself and its two neighbours (the
// given end tangents where the entity has them) and the length of the chord
// to the next point.
#include <cmath>

#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "dxfin.h"

namespace {

// Builds conta_point_rec entries (position, tangent direction and chord to the next point) from
// the buffered fit points and appends them to out. SPLINE_PRIMITIVE_DBPUT first drops repeated
// neighbours, maps points with TRAN_POINT, and gives each point the direction SPLINE_ANGLE_CALC
// finds from it and its neighbours, wrapping round at the ends. Open splines then replace the end
// directions with the tangents from PARAM_SPLINE_GET or with ones estimated from their first and
// last three points. Closed splines repeat the first point at the end.
constexpr double PI = drfcnv::kPi;
constexpr double PI2 = drfcnv::kTwoPi;

// Values down to -1e-5 are left as they are; non-finite input gives 0. Example: -π/2 becomes 3π/2.
double Into0To2Pi(double a) {
    if (!std::isfinite(a)) return 0;
    while (a < -0.00001) a += PI2;
    while (a > PI2) a -= PI2;
    return a;
}

// A point equal to the one before it (as given) is dropped; the kept points
// move down in one pass.
void DEL_SAME_POINT() {
    const int32_t n = POLY_POINT_BUFFER_MAX();
    // kept starts at 0 for an empty buffer and 1 otherwise; the buffer is then cut to kept.
    int32_t kept = std::min<int32_t>(n, 1);
    vertex_rec before;
    POLY_POINT_BUFFER_GET(1, before);
    for (int32_t i = 2; i <= n; ++i) {
        vertex_rec b;
        POLY_POINT_BUFFER_GET(i, b);
        const bool same = std::fabs(before.X - b.X) <= 0.00001 && std::fabs(before.y - b.y) <= 0.00001;
        before = b;
        if (!same) POLY_POINT_BUFFER_CHG(++kept, b);
    }
    POLY_POINT_BUFFER_CUT(kept);
}

void PutPoint(std::vector<conta_point_rec>& out, double x, double y, double dang, double chord) {
    // The chord is stored, as float, in both length fields.
    out.push_back({x, y, dang, static_cast<float>(chord), static_cast<float>(chord)});
}

}  // namespace

// t is the middle point; k is the angle at t between the rays to s and e, from a clamped cosine;
// if either neighbour coincides with t the result is 0.
double SPLINE_ANGLE_CALC(int16_t kind, double sx, double sy, double tx, double ty, double ex, double ey) {
    const double la = std::hypot(sx - tx, sy - ty), lb = std::hypot(ex - tx, ey - ty);
    if (!(la > 0) || !(lb > 0)) return 0;
    const double ax = (sx - tx) / la, ay = (sy - ty) / la, bx = (ex - tx) / lb, by = (ey - ty) / lb;
    double c = ax * bx + ay * by;
    c = std::max(-1.0, std::min(1.0, c));
    // Near-parallel rays get a sine of 0, so k is exactly 0 or π.
    const double root = 1 - std::fabs(c) <= 0.00001 ? 0 : std::sqrt(1 - c * c);
    const double k = GM_ATN2(root, c);
    int32_t sigma = 0;
    double a = 0;
    switch (kind) {
        case 1:
            GM_PLOP(sx, sy, ex, ey, tx, ty, sigma);
            a = GM_ATN2(ty - sy, tx - sx) + k / 2 * sigma;
            break;
        case 2:
            GM_PLOP(sx, sy, ex, ey, tx, ty, sigma);
            // Three points in a line: the direction of the chord.
            a = sigma == 0 ? GM_ATN2(ey - sy, ex - sx) : GM_ATN2(sy - ty, sx - tx) + (PI + k) / 2 * sigma;
            break;
        default:
            // The default kind turns the direction from t to e by half of k instead.
            GM_PLOP(ex, ey, sx, sy, tx, ty, sigma);
            a = GM_ATN2(ey - ty, ex - tx) + k / 2 * sigma;
            break;
    }
    return Into0To2Pi(a);
}

void SPLINE_PRIMITIVE_DBPUT(DBCB& cb, bool spl_closed, std::vector<conta_point_rec>& out) {
    DEL_SAME_POINT();
    int32_t m = POLY_POINT_BUFFER_MAX();
    auto pt = [&cb](int32_t i, double& x, double& y) {
        vertex_rec p;
        POLY_POINT_BUFFER_GET(i, p);
        x = p.X;
        y = p.y;
        TRAN_POINT(cb, x, y);
    };
    double sdir = 0, edir = 0;
    // End estimates use the first and last three points before the closure test below.
    if (m >= 3) {
        double x1, y1, x2, y2, x3, y3;
        pt(1, x1, y1);
        pt(2, x2, y2);
        pt(3, x3, y3);
        sdir = SPLINE_ANGLE_CALC(2, x1, y1, x2, y2, x3, y3);
        pt(m - 2, x1, y1);
        pt(m - 1, x2, y2);
        pt(m, x3, y3);
        edir = SPLINE_ANGLE_CALC(2, x1, y1, x2, y2, x3, y3);
    }
    if (m > 1) {
        double x1, y1, xm, ym;
        pt(1, x1, y1);
        pt(m, xm, ym);
        if (GSAM_PNT(x1, y1, xm, ym)) {
            --m;
            spl_closed = true;
        }
    }
    bool given = false;
    double gs = 0, ge = 0;
    PARAM_SPLINE_GET(given, gs, ge);
    if (given) {
        // Given tangents are rotated with TRAN_ANGLE like the points.
        TRAN_ANGLE(cb, gs);
        TRAN_ANGLE(cb, ge);
    }
    if (m > 2) {
        double first_dir = 0;
        for (int32_t i = 1; i <= m; ++i) {
            double px, py, x, y, nx, ny;
            // Neighbours wrap round (point m before 1, point 1 after m); for open splines the end
            // values are replaced below.
            pt(i == 1 ? m : i - 1, px, py);
            pt(i, x, y);
            pt(i == m ? 1 : i + 1, nx, ny);
            double dir = SPLINE_ANGLE_CALC(2, px, py, x, y, nx, ny);
            double chord = std::hypot(nx - x, ny - y);
            if (i == 1) {
                if (given)
                    dir = gs;
                else if (!spl_closed)
                    dir = sdir;
                first_dir = dir;
            }
            // The last point of an open spline has no next point, so its chord is 0.
            if (i == m && !spl_closed) {
                dir = given ? ge : edir;
                chord = 0;
            }
            PutPoint(out, x, y, dir, chord);
        }
        if (spl_closed) {
            double x, y;
            pt(1, x, y);
            // The repeated first point closes the loop with chord 0, using the end tangent if
            // given, or else the first point's direction.
            PutPoint(out, x, y, given ? ge : first_dir, 0);
        }
    } else if (m == 2 && given) {
        double x1, y1, x2, y2;
        pt(1, x1, y1);
        pt(2, x2, y2);
        PutPoint(out, x1, y1, gs, std::hypot(x2 - x1, y2 - y1));
        PutPoint(out, x2, y2, ge, 0);
    }
}
