// Module GM_PRLN: foot of the perpendicular from P to the line P1P2 and the
// distance. A zero-length line gives P1 as foot and |P - P1| as distance.
#include <cmath>

#include "drfcnv/geom.h"

void GM_PRLN(double px, double py, double x1, double y1, double x2, double y2, double& fx, double& fy,
             double& dist) {
    double l = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (l == 0) {
        fx = x1;
        fy = y1;
        dist = std::sqrt((px - x1) * (px - x1) + (py - y1) * (py - y1));
        return;
    }
    double nx = (y2 - y1) / l, ny = -(x2 - x1) / l;
    double d = nx * px + ny * py - (x1 * y2 - x2 * y1) / l;
    dist = std::fabs(d);
    fx = px - d * nx;
    fy = py - d * ny;
}
