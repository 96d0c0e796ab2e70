// Module CRS_TAL: crossing points of a line and the arc through three points,
// with their arc positions u and line positions t; a point on the arc first.
// Its private exchange step swaps points, arc and line positions together.
#include <cmath>
#include <initializer_list>

#include "drfcnv/geom.h"
#include "line_circle.h"

namespace {

using drfcnv::In01;

void Exchange(double& xa, double& ya, double& xb, double& yb, double& ua, double& ub, double& ta, double& tb) {
    REALSWAP(xa, xb);
    REALSWAP(ya, yb);
    REALSWAP(ua, ub);
    REALSWAP(ta, tb);
}

}  // namespace

void CRS_TAL(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double x1, double y1,
             double x2, double y2, double& xa, double& ya, double& xb, double& yb, double& ua, double& ub,
             double& ta, double& tb, bool& ok) {
    double cx = 0, cy = 0;
    A_CENTER(ax1, ay1, ax2, ay2, ax3, ay3, cx, cy, ok);
    if (!ok) return;
    double r = std::sqrt((ax1 - cx) * (ax1 - cx) + (ay1 - cy) * (ay1 - cy));
    if (!drfcnv::LineCircleCrossing(x1, y1, x2, y2, cx, cy, r, xa, ya, xb, yb, ta, tb)) {
        ok = false;
        return;
    }
    double a1 = P_ATAN(ax1 - cx, ay1 - cy), aa = P_ATAN(xa - cx, ya - cy), ab = P_ATAN(xb - cx, yb - cy),
           a3 = P_ATAN(ax3 - cx, ay3 - cy);
    if (ax1 * (ay2 - ay3) + ax3 * (ay1 - ay2) + ax2 * (ay3 - ay1) > 0) {
        while (a1 < 0) a1 += drfcnv::kTwoPi;
        while (a1 >= drfcnv::kTwoPi) a1 -= drfcnv::kTwoPi;
        for (double* a : {&aa, &ab, &a3})
            while (*a < a1) *a += drfcnv::kTwoPi;
    } else {
        while (a1 > 0) a1 -= drfcnv::kTwoPi;
        for (double* a : {&aa, &ab, &a3})
            while (*a > a1) *a -= drfcnv::kTwoPi;
    }
    double span = a3 - a1;
    ua = span != 0 ? (aa - a1) / span : 0;
    ub = span != 0 ? (ab - a1) / span : 0;
    if (In01(ua) ? (In01(ub) && ua > ub) : In01(ub)) Exchange(xa, ya, xb, yb, ua, ub, ta, tb);
}
