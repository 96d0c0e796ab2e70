// Module TRI_SIGN: orientation of three points (1 counter-clockwise, -1
// clockwise, 0 only for an exactly zero area). No tolerance.
#include "drfcnv/geom.h"

int32_t TRI_SIGN(double x1, double y1, double x2, double y2, double x3, double y3) {
    double s = (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2)) / 2;
    return s > 0 ? 1 : s < 0 ? -1 : 0;
}
