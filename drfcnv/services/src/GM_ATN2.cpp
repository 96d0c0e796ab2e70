// Module GM_ATN2: the angle of (dx, dy) in (-pi, pi], +-pi/2 for a vertical.
#include <cmath>

#include "drfcnv/geom.h"

double GM_ATN2(double dy, double dx) {
    if (std::fabs(dx) <= 1e-5) return dy >= 0 ? drfcnv::kHalfPi : -drfcnv::kHalfPi;
    double r = std::atan(dy / dx);
    if (dx < 0) r += dy >= 0 ? drfcnv::kPi : -drfcnv::kPi;
    return r;
}
