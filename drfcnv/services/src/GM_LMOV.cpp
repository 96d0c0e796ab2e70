// Module GM_LMOV: shifts a line sideways by d (positive d to its left).
#include <cmath>

#include "drfcnv/geom.h"

void GM_LMOV(double& x1, double& y1, double& x2, double& y2, double d) {
    double th = GM_ATN2(y2 - y1, x2 - x1);
    double ox = -std::sin(th) * d, oy = std::cos(th) * d;
    x1 += ox;
    y1 += oy;
    x2 += ox;
    y2 += oy;
}
