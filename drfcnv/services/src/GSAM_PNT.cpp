// Module GSAM_PNT: two points are the same when both differences are below 0.0001.
#include <cmath>

#include "drfcnv/geom.h"

bool GSAM_PNT(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) < 0.0001 && std::fabs(y1 - y2) < 0.0001;
}
