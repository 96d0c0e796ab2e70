// Module GM_PLOP: side of P3 relative to the directed line P1->P2 (1 left,
// -1 right, 0 on it within 1e-5 of area).
#include <cmath>

#include "drfcnv/geom.h"

void GM_PLOP(double x1, double y1, double x2, double y2, double x3, double y3, int32_t& side) {
    double s = (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2)) / 2;
    side = std::fabs(s) <= 1e-5 ? 0 : s > 0 ? 1 : -1;
}
