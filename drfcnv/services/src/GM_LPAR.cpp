// Module GM_LPAR: the position t of (x, y) on the line P1P2, from x when the
// line runs more along x (ties too), else from y. A zero-length line gives 0.
#include <cmath>

#include "drfcnv/geom.h"

void GM_LPAR(double x1, double y1, double x2, double y2, double x, double y, double& t) {
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) >= std::fabs(dy)) t = dx != 0 ? (x - x1) / dx : 0;
    else t = (y - y1) / dy;
}
