// Module CRS4TEN: crossing of the lines P1P2 and P3P4 with its positions t
// on the first and s on the second; ok false (nothing written) for parallels.
#include <cmath>

#include "drfcnv/geom.h"

void CRS4TEN(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& x,
             double& y, double& t, double& s, bool& ok) {
    double a = x2 - x1, b = y2 - y1, c = x4 - x3, e = y4 - y3;
    double det = a * e - c * b;
    if (std::fabs(det) < 1e-5) {
        ok = false;
        return;
    }
    t = (c * (y1 - y3) - e * (x1 - x3)) / det;
    s = (a * (y1 - y3) - b * (x1 - x3)) / det;
    x = x1 + t * a;
    y = y1 + t * b;
    ok = true;
}
