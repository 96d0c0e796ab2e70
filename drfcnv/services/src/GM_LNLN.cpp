// Module GM_LNLN: crossing of the lines P1P2 and P3P4 in implicit form; flag
// 1 for a crossing, 0 (nothing else written) for parallels.
#include <cmath>

#include "drfcnv/geom.h"

void GM_LNLN(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
             int32_t& flag, double& x, double& y, double& t, double& s) {
    double a1 = y2 - y1, b1 = x1 - x2, c1 = -a1 * x2 - b1 * y2;
    double a2 = y4 - y3, b2 = x3 - x4, c2 = -a2 * x4 - b2 * y4;
    double det = a1 * b2 - a2 * b1;
    if (std::fabs(det) <= 1e-5) {
        flag = 0;
        return;
    }
    flag = 1;
    x = (c2 * b1 - c1 * b2) / det;
    y = (c1 * a2 - c2 * a1) / det;
    GM_LPAR(x1, y1, x2, y2, x, y, t);
    GM_LPAR(x3, y3, x4, y4, x, y, s);
}
