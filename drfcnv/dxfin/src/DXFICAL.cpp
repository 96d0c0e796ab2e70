// Module DXFICAL: the size checks that keep degenerate primitives out of the
// draft, the hook line of leaders and the thinning of near-equal polyline
// points (judged after the transformation, the buffered points untouched).
#include <cmath>

#include "drfcnv/geom.h"
#include "dxfin.h"

namespace {

bool ArcOk(double x1, double y1, double x2, double y2, double x3, double y3) {
    double cx = 0, cy = 0, r = 0, a1 = 0, a3 = 0, len = 0;
    bool ok = false;
    GM_ARC3(x1, y1, x2, y2, x3, y3, cx, cy, r, a1, a3, len, ok);
    return ok && SIZE_OK(r);
}

}  // namespace

bool SIZE_OK(double size) { return std::fabs(size) > 0.0001; }

bool LINE_OK_LENG(double xs, double ys, double xe, double ye, double& len) {
    len = std::hypot(xe - xs, ye - ys);
    return len >= 0.0001;
}

bool LINE_OK(double xs, double ys, double xe, double ye) {
    // The square of the length decides away from the limit (and for any
    // length past it, however large); near it, and for a value that is no
    // number, the length itself does, as LINE_OK_LENG measures it.
    const double dx = xe - xs, dy = ye - ys;
    const double square = dx * dx + dy * dy;
    if (square > 1.000001e-8) return true;
    if (square < 0.999999e-8) return false;
    double len = 0;
    return LINE_OK_LENG(xs, ys, xe, ye, len);
}

bool DB_SHAPE_OK(const shape_rec& s) {
    switch (s.head.pkd) {
        case PKD_Line:
            return LINE_OK(s.line.xs, s.line.ys, s.line.xe, s.line.ye);
        case PKD_Arch:
            return ArcOk(s.arc.xs, s.arc.ys, s.arc.xt, s.arc.yt, s.arc.xe, s.arc.ye);
        case PKD_Circle:
            return SIZE_OK(s.circle.R);
        case PKD_PNTCRC:
            return SIZE_OK(s.pcircle.R);
        case PKD_STRING:
            return SIZE_OK(s.string.size) && LINE_OK(s.string.sx, s.string.sy, s.string.ex, s.string.ey);
        case PKD_CSTRING:
            return SIZE_OK(s.cstring.size);
        case PKD_MARK:
            return SIZE_OK(s.mark.size);
        case PKD_SZLine:
            return LINE_OK(s.measure.xs, s.measure.ys, s.measure.xe, s.measure.ye);
        case PKD_CSZLine:
            return ArcOk(s.ameasure.xs, s.ameasure.ys, s.ameasure.xt, s.ameasure.yt, s.ameasure.xe,
                         s.ameasure.ye);
        case PKD_USymbol:
            return SIZE_OK(s.usymbol.size);
        default:
            return true;
    }
}

void POLY_LEADER_HOOK_CALC() {
    dim_mode_rec dim;
    GETDIMENSIONDXFINJOKEN(dim);
    bool hookdir = false, hookline = false;
    double hookwide = 0;
    PARAM_LEADER_HOOK(hookdir, hookline, hookwide);
    const int32_t n = POLY_POINT_BUFFER_MAX();
    if (!hookline || hookwide <= 1e-05 || n < 2) return;
    vertex_rec p1, p2;
    POLY_POINT_BUFFER_GET(n - 1, p1);
    POLY_POINT_BUFFER_GET(n, p2);
    const double d = std::hypot(p2.X - p1.X, p2.y - p1.y);
    if (d <= 1e-05) return;
    const double ux = (p2.X - p1.X) / d, uy = (p2.y - p1.y) / d;
    const double extra = dim.mode1.dim_arrow.str_size * dim.mode2.length_s2 / 10;
    p2.X = p1.X + (d + hookwide) * ux + extra * ux;
    p2.y = p1.y + (d + hookwide) * uy + extra * uy;
    POLY_POINT_BUFFER_CHG(n, p2);
}

bool POLY_SHAPE_OK(DBCB& dbcb, bool ins) {
    // Each point too near the last one kept is dropped; the kept points move
    // down in one pass.
    double px = 0, py = 0;
    const int32_t n = POLY_POINT_BUFFER_MAX();
    int32_t kept = 0;
    for (int32_t i = 1; i <= n; ++i) {
        vertex_rec p;
        POLY_POINT_BUFFER_GET(i, p);
        double x = p.X, y = p.y;
        if (ins) INSERT_TRAN_XY(x, y);
        TRAN_POINT(dbcb, x, y);
        if (kept > 0 && !LINE_OK(px, py, x, y)) continue;
        POLY_POINT_BUFFER_CHG(++kept, p);
        px = x;
        py = y;
    }
    POLY_POINT_BUFFER_CUT(kept);
    return kept > 1;
}
