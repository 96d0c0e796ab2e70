// The host's contour line CONTLINE: a run of points with a fixed capacity, the
// tangent directions the curve through them is drawn with (at the start, at
// the second point, at the point before the end and at the end), the closed
// flag and the contour height. The curve itself is the contour library's
// business; the stand-in keeps the points and the split parameter it was
// asked for.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "drawing/planegeom.h"

class CONTLINE {
public:
    explicit CONTLINE(size_t capacity = 1000) : cap_(capacity) {}

    // As a new line of `capacity` points, keeping the memory its points
    // took (a reader that makes one line after another allocates once).
    void Reset(size_t capacity) {
        std::vector<PT> pts = std::move(pts_);
        pts.clear();
        *this = CONTLINE(capacity);
        pts_ = std::move(pts);
    }

    // False (nothing added) when full.
    bool Add(const PT& p);
    // Deletes the last point.
    void Del();
    size_t Count() const { return pts_.size(); }
    size_t Capacity() const { return cap_; }
    const PT& operator[](size_t i) const { return pts_[i]; }
    const std::vector<PT>& Points() const { return pts_; }

    // Tangent directions in radians.
    double sdir = 0.0;   // at the start
    double sdir2 = 0.0;  // at the second point
    double pdir = 0.0;   // at the point before the end
    double edir = 0.0;   // at the end
    bool closed = false;
    double height = 0.0;

    // Splits the curve for drawing with `div` points per span as the contour
    // library decides; remembered for the drawing.
    void CurveSplitAuto(int div) { split_ = div; }
    int Split() const { return split_; }

    // Points and directions through the matrix.
    CONTLINE& operator*=(const MTRX& m);

    // The tangent direction at point i (the stored directions at the ends
    // and the second and last-but-one points, the chord of the neighbours
    // elsewhere) and the handle length there: a third of the span to the
    // next point (to the previous one at the end). False for no such point.
    bool CalcDirLeng(size_t i, double* dir, double* len) const;
    // Point i as the exchange writer records it: x, y, direction, length.
    bool GetVxrPrm(size_t i, double* x, double* y, double* dir, double* len) const;
    // The point at parameter t (0-1) of segment i (from point i to the next;
    // for a closed line the last segment runs back to the first point).
    PT GetCurvePt(size_t i, double t) const;
    // Number of segments: points - 1, or points when closed.
    size_t SegCount() const;

private:
    size_t cap_;
    std::vector<PT> pts_;
    int split_ = 0;
};

// The crossings of a contour line with a polygon (its edges in order): per
// crossing the segment of the contour, the parameter along it, the point and
// the contour's direction there. Sort puts them in order along the contour.
class CONT_CRSCAL {
public:
    struct CROSS {
        size_t seg = 0;
        double t = 0.0;
        PT p;
        double dir = 0.0;
    };
    CONT_CRSCAL(const CONTLINE& line, const std::vector<PT>& polygon);
    size_t Count() const { return cross_.size(); }
    void Sort();
    const CROSS& operator[](size_t i) const { return cross_[i]; }

private:
    std::vector<CROSS> cross_;
};
