// The contour line's points and directions.
#include "drawing/levelcurves.h"

#include <cmath>

bool CONTLINE::Add(const PT& p) {
    if (pts_.size() >= cap_) return false;
    pts_.push_back(p);
    return true;
}

void CONTLINE::Del() {
    if (!pts_.empty()) pts_.pop_back();
}

CONTLINE& CONTLINE::operator*=(const MTRX& m) {
    for (PT& p : pts_) p = m.Apply(p);
    // A direction is a unit step; it turns (and mirrors) with the matrix.
    for (double* d : {&sdir, &sdir2, &pdir, &edir}) {
        double dx = std::cos(*d), dy = std::sin(*d);
        m.DXDY(&dx, &dy);
        double a = F_C_ANGLE(std::atan2(dy, dx));
        if (a > 2 * F_PI - 1e-12) a = 0;  // a turn short of zero by rounding is zero
        *d = a;
    }
    return *this;
}
