// The contour line's points and directions.
#include "drawing/levelcurves.h"

#include <algorithm>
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

size_t CONTLINE::SegCount() const {
    if (pts_.size() < 2) return 0;
    return closed ? pts_.size() : pts_.size() - 1;
}

bool CONTLINE::CalcDirLeng(size_t i, double* dir, double* len) const {
    const size_t n = pts_.size();
    if (i >= n || n < 2) return false;
    double d = 0;
    if (!closed && i == 0)
        d = sdir;
    else if (!closed && i == n - 1)
        d = edir;
    else {
        const PT& a = pts_[(i + n - 1) % n];
        const PT& b = pts_[(i + 1) % n];
        d = LN(a, b).GetAng();
    }
    const size_t next = (!closed && i == n - 1) ? i - 1 : (i + 1) % n;
    if (dir) *dir = d;
    if (len) *len = F_LENGTH(pts_[i], pts_[next]) / 3.0;
    return true;
}

bool CONTLINE::GetVxrPrm(size_t i, double* x, double* y, double* dir, double* len) const {
    if (!CalcDirLeng(i, dir, len)) return false;
    if (x) *x = pts_[i].x;
    if (y) *y = pts_[i].y;
    return true;
}

PT CONTLINE::GetCurvePt(size_t i, double t) const {
    const size_t n = pts_.size();
    if (n == 0) return PT();
    if (n == 1) return pts_[0];
    const PT& a = pts_[i % n];
    const PT& b = pts_[(i + 1) % n];
    return a + (b - a) * t;
}

CONT_CRSCAL::CONT_CRSCAL(const CONTLINE& line, const std::vector<PT>& polygon) {
    const size_t segs = line.SegCount();
    for (size_t i = 0; i < segs; ++i) {
        const PT a = line.GetCurvePt(i, 0), b = line.GetCurvePt(i, 1);
        const PT r = b - a;
        for (size_t k = 0; k + 1 < polygon.size(); ++k) {
            const PT c = polygon[k], s = polygon[k + 1] - polygon[k];
            const double den = r.x * s.y - r.y * s.x;
            if (std::fabs(den) < 1e-15) continue;
            const PT ac = c - a;
            const double t = (ac.x * s.y - ac.y * s.x) / den;
            const double u = (ac.x * r.y - ac.y * r.x) / den;
            // A crossing at a segment's end belongs to the next segment,
            // and one at a polygon corner to one edge only; a point that is
            // not a number crosses nothing.
            if (!(t >= 0 && t < 1 && u >= 0 && u < 1)) continue;
            CROSS x;
            x.seg = i;
            x.t = t;
            x.p = a + r * t;
            x.dir = LN(a, b).GetAng();
            cross_.push_back(x);
        }
    }
}

void CONT_CRSCAL::Sort() {
    std::stable_sort(cross_.begin(), cross_.end(), [](const CROSS& a, const CROSS& b) {
        return a.seg != b.seg ? a.seg < b.seg : a.t < b.t;
    });
}
