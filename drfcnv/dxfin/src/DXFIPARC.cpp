// Module DXFIPARC: polyline segments with bulges become three-point arcs,
// written as draft line and arc primitives or appended to the current fill
// loop as edges.
#include <cmath>
#include <cstring>

#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "dxfin.h"

using namespace dxfin_fill;

namespace {

// Turns the buffered polyline points into edges: each pair of neighbouring points becomes a line
// or, where the start point has a bulge, an arc given by its start, middle and end points.
// BULGE_ARC_CALC finds that middle point from the included angle 4·atan(bulge).
// POLY_BULGE_SHAPE_PUT maps the points with TRAN_POINT and writes line or arc records through the
// DB control block. POLY_BULGE_FILL_PUT keeps the raw points, with z, and appends each edge to the
// fill buffer. Both read the point buffer 1-based; if the last point repeats the first, they drop
// it and treat the polyline as closed.
constexpr double PI = drfcnv::kPi;
constexpr double PI2 = drfcnv::kTwoPi;

// Start angle is put in [0, 2π) and the end raised until it is not below it, so angm bisects the
// counter-clockwise sweep; e.g. angs 3π/2, ange 0 becomes 2π, giving angm 7π/4.
void BULGE_ANGLE_CALC(double xc, double yc, double xs, double ys, double xe, double ye, double& angs,
                      double& ange, double& angm) {
    angs = GM_ATN2(ys - yc, xs - xc);
    ange = GM_ATN2(ye - yc, xe - xc);
    if (angs < 0) angs += PI2;
    while (ange < angs) ange += PI2;
    angm = (angs + ange) / 2;
}

void CIRCLE_POINT_CALC(double xc, double yc, double r, double ang, double& x, double& y) {
    x = xc + std::fabs(r) * std::cos(ang);
    y = yc + std::fabs(r) * std::sin(ang);
}

// The flip of the arcs of an entity whose extrusion points down.
double Flip() {
    double x = 0, y = 0, z = 0;
    INSERT_OBJ_Z_VECTOR_GET(x, y, z);
    // Only a vector within 1e-5 of z = -1 gives -1; any other extrusion leaves arcs as they are.
    return std::fabs(z + 1) <= 0.00001 ? -1.0 : 1.0;
}

}  // namespace

// ang is the signed included angle: positive runs counter-clockwise from start to end, and its
// size is reduced to at most 2π.
void BULGE_ARC_CALC(double ang, double xs, double ys, double xe, double ye, double& xt, double& yt) {
    const bool ccw = ang > 0;
    double th = std::fabs(ang);
    if (th > PI2) th = std::fmod(th, PI2);
    const double vx = xe - xs, vy = ye - ys, d = std::hypot(vx, vy);
    const double mx = (xs + xe) / 2, my = (ys + ye) / 2;
    // Coincident or non-finite ends have no chord, so the middle point is just their midpoint.
    if (!(d > 0)) {
        xt = mx;
        yt = my;
        return;
    }
    const double nx = -vy / d, ny = vx / d;
    const double sn = std::sin(th / 2);
    // h is the distance from chord midpoint to centre, (d/2)·|cot(θ/2)|; e.g. d 2, θ π/2 gives h 1
    // and R √2, while a half circle gives h 0 and R d/2.
    const double h = std::fabs(sn) > 0.00001 ? std::fabs(std::cos(th / 2) / sn) * d / 2 : 0;
    const double R = std::sqrt((d / 2) * (d / 2) + h * h);
    // sigma picks the side of the chord for the centre: with n the left normal of start→end, sigma
    // 1 puts it on the right, as a counter-clockwise arc over half a turn or a clockwise one up to
    // half needs.
    const double sigma = ((ccw && th > PI) || (!ccw && th <= PI)) ? 1.0 : -1.0;
    const double cx = mx - sigma * h * nx, cy = my - sigma * h * ny;
    double angs = 0, ange = 0, angm = 0;
    BULGE_ANGLE_CALC(cx, cy, xs, ys, xe, ye, angs, ange, angm);
    // A clockwise arc's middle lies opposite the counter-clockwise sweep's: for start (1,0), end
    // (-1,0), θ π, angm π/2 gives (0,1) counter-clockwise, and 3π/2 gives (0,-1) clockwise.
    if (!ccw) angm += PI;
    CIRCLE_POINT_CALC(cx, cy, R, angm, xt, yt);
}

void POLY_BULGE_SHAPE_PUT(DBCB& cb, int16_t layno, int16_t penno, const ltype& lt, int sign, bool closed) {
    const double flip = Flip();
    int32_t n = POLY_POINT_BUFFER_MAX();
    auto point = [&cb](int32_t i, vertex_rec& p) {
        POLY_POINT_BUFFER_GET(i, p);
        TRAN_POINT(cb, p.X, p.y);
    };
    if (n > 0) {
        vertex_rec a, b;
        point(1, a);
        point(n, b);
        // A last point equal to the first is dropped so the closing edge comes from segment(n, 1),
        // not a zero-length edge.
        if (n > 1 && GSAM_PNT(a.X, a.y, b.X, b.y)) {
            --n;
            closed = true;
        }
    }
    if (n <= 1) return;
    shape_rec rec{};
    rec.head.layno = layno;
    rec.head.penno = penno;
    rec.head.vfno = DXFIN_ZUBAN();
    auto segment = [&](int32_t i, int32_t j) {
        vertex_rec s, e;
        point(i, s);
        point(j, e);
        // The length test uses transformed points, so segments that shrink below 1e-5 in both axes
        // are skipped.
        if (std::fabs(s.X - e.X) <= 0.00001 && std::fabs(s.y - e.y) <= 0.00001) return;
        shape_rec r{};
        std::memcpy(&r, &rec, sizeof r);
        if (std::fabs(s.bulige) > 0.00001) {
            r.prm_kind = PKD_Arch;
            r.arc.lt = lt;
            double xt = 0, yt = 0;
            // The bulge is tan of a quarter of the included angle, so bulge 1 gives π, a half
            // circle; sign and flip can reverse the direction.
            BULGE_ARC_CALC(4 * std::atan(s.bulige * sign * flip), s.X, s.y, e.X, e.y, xt, yt);
            r.arc.xs = s.X;
            r.arc.ys = s.y;
            r.arc.xt = xt;
            r.arc.yt = yt;
            r.arc.xe = e.X;
            r.arc.ye = e.y;
        } else {
            r.prm_kind = PKD_Line;
            r.line.lt = lt;
            r.line.xs = s.X;
            r.line.ys = s.y;
            r.line.xe = e.X;
            r.line.ye = e.y;
        }
        // Records that fail RECORD_WRITABLE are dropped without error.
        if (RECORD_WRITABLE(r)) {
            DB_WRITE_EX(cb, r);
            DB_SKP(cb);
        }
    };
    for (int32_t i = 2; i <= n; ++i) segment(i - 1, i);
    vertex_rec last;
    // The closing edge takes its bulge from point n, read here without transformation since only
    // the bulge is tested.
    POLY_POINT_BUFFER_GET(n, last);
    // Two points close only when the last one bulges, since a straight return would retrace the
    // single line.
    if (closed && (n > 2 || (n == 2 && std::fabs(last.bulige) > 0.00001))) segment(n, 1);
}

// Unlike the shape path there is no flip, no transform and no zero-length test for lines.
void POLY_BULGE_FILL_PUT(int sign, bool closed) {
    int32_t n = POLY_POINT_BUFFER_MAX();
    if (n > 1) {
        vertex_rec a, b;
        POLY_POINT_BUFFER_GET(1, a);
        POLY_POINT_BUFFER_GET(n, b);
        if (GSAM_PNT(a.X, a.y, b.X, b.y)) {
            --n;
            closed = true;
        }
    }
    if (n <= 1) return;
    auto segment = [&](int32_t i, int32_t j) {
        vertex_rec s, e;
        POLY_POINT_BUFFER_GET(i, s);
        POLY_POINT_BUFFER_GET(j, e);
        fill3d_rec r{};
        if (std::fabs(s.bulige) > 0.00001) {
            // An arc whose ends coincide has no centre: it adds no edge.
            if (!(std::hypot(e.X - s.X, e.y - s.y) > 0)) return;
            double xt = 0, yt = 0;
            BULGE_ARC_CALC(4 * std::atan(s.bulige * sign), s.X, s.y, e.X, e.y, xt, yt);
            r.bound_kind = PKD_Arch;
            // The middle point's z is the mean of the end z values.
            r.arc = {s.X, s.y, s.z, xt, yt, (s.z + e.z) / 2, e.X, e.y, e.z};
        } else {
            r.bound_kind = PKD_Line;
            r.line = {s.X, s.y, s.z, e.X, e.y, e.z};
        }
        FILL_BUFF_PUT(r);
    };
    for (int32_t i = 2; i <= n; ++i) segment(i - 1, i);
    vertex_rec last;
    POLY_POINT_BUFFER_GET(n, last);
    if (closed && (n > 2 || (n == 2 && std::fabs(last.bulige) > 0.00001))) segment(n, 1);
}
