// Module A_CENTER: centre of the circle through three points; ok false for
// (nearly) collinear points.
#include <cmath>

#include "drfcnv/geom.h"

void A_CENTER(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy, bool& ok) {
    double cross = (x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2);
    if (std::fabs(cross) < 1e-5) {
        ok = false;
        return;
    }
    double m1x = x1 + (x2 - x1) / 2, m1y = y1 + (y2 - y1) / 2;
    double m2x = x2 + (x3 - x2) / 2, m2y = y2 + (y3 - y2) / 2;
    double t, s;
    CRS4TEN(m1x, m1y, m1x + (y2 - y1), m1y - (x2 - x1), m2x, m2y, m2x + (y3 - y2), m2y - (x3 - x2), cx, cy, t, s, ok);
}
