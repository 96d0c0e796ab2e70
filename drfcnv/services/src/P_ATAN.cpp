// Module P_ATAN: the direction angle of (dx, dy) in [0, 2pi); 0 for a null vector.
#include <cmath>

#include "drfcnv/geom.h"

double P_ATAN(double dx, double dy) {
    if (std::fabs(dx) <= 1e-5 && std::fabs(dy) <= 1e-5) return 0;
    double r;
    if (std::fabs(dx) > std::fabs(dy)) {
        r = std::atan(dy / dx);
    } else {
        double r0 = std::atan(dx / dy);
        r = ((dx >= 0 && dy >= 0) || (dx < 0 && dy < 0)) ? drfcnv::kHalfPi - r0 : -drfcnv::kHalfPi - r0;
    }
    if (dx < 0) r += drfcnv::kPi;
    if (r < 0) r += drfcnv::kTwoPi;
    return r;
}
