// Module CRS_CIRC: the two crossing points of two circles; ok false when
// they are apart, touch from outside, lie one inside the other or share a centre.
#include <cmath>

#include "drfcnv/geom.h"

void CRS_CIRC(double x1, double y1, double r1, double x2, double y2, double r2, double& xa, double& ya,
              double& xb, double& yb, bool& ok) {
    double dx = x2 - x1, dy = y2 - y1, d = std::sqrt(dx * dx + dy * dy);
    if (r1 + r2 - d < 1e-5 || std::fabs(r1 - r2) - d > 1e-5 || d == 0) {
        ok = false;
        return;
    }
    ok = true;
    double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    double h = std::sqrt(std::fabs(r1 * r1 - a * a));
    double bx = x1 + a * dx / d, by = y1 + a * dy / d;
    xa = bx + h * -dy / d;
    ya = by + h * dx / d;
    xb = bx - h * -dy / d;
    yb = by - h * dx / d;
}
