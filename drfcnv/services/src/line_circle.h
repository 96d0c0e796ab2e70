// The crossing step that CRS_LC and CRS_TAL share: the foot of the
// perpendicular from the centre, the tolerance test and the two points with
// their line positions. Private to those two modules.
#pragma once
#include <cmath>

#include "drfcnv/geom.h"

namespace drfcnv {

// False when the line misses the circle (squared distance minus r^2 above
// 1e-5); within the tolerance the two points are equal.
inline bool LineCircleCrossing(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                               double& xa, double& ya, double& xb, double& yb, double& ta, double& tb) {
    double fx = cx, fy = cy, t, s;
    bool found = false;
    CRS4TEN(x1, y1, x2, y2, cx, cy, cx + (y2 - y1), cy - (x2 - x1), fx, fy, t, s, found);
    double h2 = (fx - cx) * (fx - cx) + (fy - cy) * (fy - cy);
    if (h2 - r * r > 1e-5) return false;
    double w = std::fabs(h2 - r * r) <= 1e-5 ? 0 : std::sqrt(r * r - h2);
    double l = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    double ux = l > 0 ? w * (x2 - x1) / l : 0, uy = l > 0 ? w * (y2 - y1) / l : 0;
    xa = fx + ux;
    ya = fy + uy;
    xb = fx - ux;
    yb = fy - uy;
    GM_LPAR(x1, y1, x2, y2, xa, ya, ta);
    GM_LPAR(x1, y1, x2, y2, xb, yb, tb);
    return true;
}

inline bool In01(double t) { return t >= 0 && t <= 1; }

}  // namespace drfcnv
