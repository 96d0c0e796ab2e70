// Arc point lists: an arc turned into points at 1-degree steps, closed back to
// its start. Used by the VXR reader for the arc edges of filled areas.
#pragma once
#include "drawing/planegeom.h"

// x = cx + r cos(angle), y = cy + r sin(angle).
void CalCirPt(double cx, double cy, double r, double angle, double* x, double* y);

class pich_cal {
public:
    static constexpr int kMaxArcPoints = 361;  // a full turn, both ends included
    static constexpr int kInvalid = -100;

    pich_cal() = default;
    void Clear();
    int GetCount() const { return count_; }
    // Copies point i and returns 1; past the count `out` becomes (0, 0) and 0.
    int GetPt(int i, PT& out) const;
    // Points at 1-degree steps from the start angle to the end angle (a span
    // beyond a full turn is taken as one turn), closed back to the first
    // point; the count, or kInvalid for an invalid or zero-length arc.
    int CalArc(const ARC& arc);
    // The same for the arc through a start, middle and end point.
    int CalArc3(const ARC3& arc);
    // Whether the list ends with the first point repeated.
    bool Closed() const { return closed_; }

private:
    PT pts_[kMaxArcPoints + 1];
    int count_ = 0;
    bool closed_ = false;
};
