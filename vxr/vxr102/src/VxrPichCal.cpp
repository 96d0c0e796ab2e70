// Arc point lists at 1-degree steps.
#include <cmath>

#include "vxr/pichcal.h"

void CalCirPt(double cx, double cy, double r, double angle, double* x, double* y) {
    *x = cx + r * std::cos(angle);
    *y = cy + r * std::sin(angle);
}

void pich_cal::Clear() {
    count_ = 0;
    closed_ = false;
}

int pich_cal::GetPt(int i, PT& out) const {
    if (i < 0 || i >= count_) {
        out = PT(0, 0);
        return 0;
    }
    out = pts_[i];
    return 1;
}

int pich_cal::CalArc(const ARC& arc) {
    Clear();
    if (!arc.IsOK() || !std::isfinite(arc.sa) || !std::isfinite(arc.ea) || !std::isfinite(arc.r))
        return kInvalid;
    const double a = arc.sa;
    double b = arc.ea;
    if (a > b) b += 2 * F_PI;
    double span = b - a;
    if (F_ISZERO(span)) return kInvalid;
    // Angles from a file need not be normalised: more than a full turn is one
    // turn, so the list always fits its array.
    if (span > 2 * F_PI) {
        span = std::fmod(span, 2 * F_PI);
        if (F_ISZERO(span)) span = 2 * F_PI;
        b = a + span;
    }
    const double step = F_PI / 180;
    // A step that lands on the end within rounding still counts.
    const double end = b + 1e-9;
    for (int k = 0; count_ < kMaxArcPoints; ++k) {
        double t = a + k * step;
        if (t > end) break;
        if (t > 2 * F_PI) t -= 2 * F_PI;
        if (t < 0) t += 2 * F_PI;
        CalCirPt(arc.c.x, arc.c.y, arc.r, t, &pts_[count_].x, &pts_[count_].y);
        ++count_;
    }
    if (count_ > 0 && !(pts_[count_ - 1] == pts_[0])) {
        pts_[count_++] = pts_[0];
        closed_ = true;
    }
    return count_;
}

int pich_cal::CalArc3(const ARC3& arc) {
    Clear();
    if (!arc.IsOK()) return kInvalid;
    return CalArc(ARC::From3(arc.s, arc.m, arc.e));
}
