// Module CALC: angle normalising, direction angles, orientation, line crossing
// and the circle through three points for the primitive breakdown. No state.
#include <cmath>

#include "primsplit/calc.h"

using primsplit::kHalfPi;
using primsplit::kPi;
using primsplit::kTwoPi;

// Brings a finite angle into the range 0 to 2π with both ends kept, so 2π stays 2π and −1 becomes
// 2π−1. NaN and infinities come back unchanged, since the loops would never end on them.
void ANG_HOSEI(double& angle) {
    if (!std::isfinite(angle)) return;
    // Far-off angles are brought near first, so the loops below stay short.
    if (std::fabs(angle) > 1e6) angle = std::fmod(angle, kTwoPi);
    while (angle > kTwoPi) angle -= kTwoPi;
    while (angle < 0) angle += kTwoPi;
}

// Gives the direction of (dx, dy) in 0..2π. It divides by the larger component so the ratio stays
// within ±1, and a vector with |dx|+|dy| ≤ 1e-5 gives 0. E.g. dx=0, dy=−1: r0 = atan(−0), neither
// quadrant test holds, so r = −π/2, which is then normalised to 3π/2.
double ATAN0(double dx, double dy) {
    if (std::fabs(dx) + std::fabs(dy) <= 1e-5) return 0;
    double r;
    if (std::fabs(dy) < std::fabs(dx)) {
        r = std::atan(dy / dx);
    } else {
        double r0 = std::atan(dx / dy);
        r = ((dx >= 0 && dy >= 0) || (dx < 0 && dy < 0)) ? kHalfPi - r0 : -kHalfPi - r0;
    }
    if (dx < 0) r += kPi;
    ANG_HOSEI(r);
    return r;
}

// Gives the sign of twice the signed area: 1 for a counterclockwise turn, −1 for clockwise, and 0
// only on an exact zero with no tolerance. E.g. (0,0),(1,0),(0,1) gives s = 1.
int8_t TSIGN_FLAG(double x1, double y1, double x2, double y2, double x3, double y3) {
    double s = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    return s == 0 ? 0 : s > 0 ? 1 : -1;
}

bool CRS4TEN_NEW(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& x,
                 double& y) {
    double a = x2 - x1, b = y2 - y1, c = x4 - x3, e = y4 - y3;
    double det = a * e - c * b;
    if (std::fabs(det) <= 1e-5) return false;
    double t = (c * (y1 - y3) - e * (x1 - x3)) / det;
    x = x1 + t * a;
    y = y1 + t * b;
    return true;
}

// Finds the centre where the perpendicular bisectors of 1–2 and 2–3 meet; each bisector runs from
// a midpoint along (dy, −dx). E.g. (10,0),(0,10),(−10,0) gives (0,0) and r=10. Collinear points
// give r = 0 with cx, cy untouched.
void ARC_CENTER_R(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy,
                  double& r) {
    double m1x = x1 + 0.5 * (x2 - x1), m1y = y1 + 0.5 * (y2 - y1);
    double m2x = x2 + 0.5 * (x3 - x2), m2y = y2 + 0.5 * (y3 - y2);
    if (CRS4TEN_NEW(m1x, m1y, m1x + (y2 - y1), m1y - (x2 - x1), m2x, m2y, m2x + (y3 - y2), m2y - (x3 - x2), cx, cy))
        r = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
    else
        r = 0;
}
