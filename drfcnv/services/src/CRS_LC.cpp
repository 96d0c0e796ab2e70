// Module CRS_LC: crossing points of a line and a circle, a point on the
// segment first (of two on it, the one nearer P1). Its private exchange step
// swaps point and parameter together.
#include "drfcnv/geom.h"
#include "line_circle.h"

namespace {

using drfcnv::In01;

void Exchange(double& xa, double& ya, double& xb, double& yb, double& ta, double& tb) {
    REALSWAP(xa, xb);
    REALSWAP(ya, yb);
    REALSWAP(ta, tb);
}

}  // namespace

void CRS_LC(double x1, double y1, double x2, double y2, double cx, double cy, double r, double& xa, double& ya,
            double& xb, double& yb, double& ta, double& tb, bool& ok) {
    ok = drfcnv::LineCircleCrossing(x1, y1, x2, y2, cx, cy, r, xa, ya, xb, yb, ta, tb);
    if (!ok) return;
    if (In01(ta) ? (In01(tb) && tb < ta) : In01(tb)) Exchange(xa, ya, xb, yb, ta, tb);
}
