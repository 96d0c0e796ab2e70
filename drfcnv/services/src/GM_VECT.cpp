// Module GM_VECT: the vector P1->P2 and its length.
#include <cmath>

#include "drfcnv/geom.h"

void GM_VECT(double x1, double y1, double x2, double y2, double& vx, double& vy, double& length) {
    vx = x2 - x1;
    vy = y2 - y1;
    length = std::sqrt(vx * vx + vy * vy);
}
