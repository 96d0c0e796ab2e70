// The host's contour line CONTLINE: a run of points with a fixed capacity, the
// tangent directions the curve through them is drawn with (at the start, at
// the second point, at the point before the end and at the end), the closed
// flag and the contour height. The curve itself is the contour library's
// business; the stand-in keeps the points and the split parameter it was
// asked for.
#pragma once
#include <cstddef>
#include <vector>

#include "drawing/planegeom.h"

class CONTLINE {
public:
    explicit CONTLINE(size_t capacity = 1000) : cap_(capacity) {}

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

private:
    size_t cap_;
    std::vector<PT> pts_;
    int split_ = 0;
};
