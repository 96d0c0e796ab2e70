// Module GM_PLOT: rotates (x, y) about C by a (counter-clockwise for a > 0).
#include <cmath>

#include "drfcnv/geom.h"

void GM_PLOT(double cx, double cy, double& x, double& y, double a) {
    double dx = x - cx, dy = y - cy;
    x = cx + std::cos(a) * dx - std::sin(a) * dy;
    y = cy + std::sin(a) * dx + std::cos(a) * dy;
}
