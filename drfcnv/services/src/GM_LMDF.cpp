// Module GM_LMDF: moves P away from Q by d along Q->P. P = Q leaves P as it is.
#include <cmath>

#include "drfcnv/geom.h"

void GM_LMDF(double qx, double qy, double& px, double& py, double d) {
    double a = px - qx, b = py - qy, l = std::sqrt(a * a + b * b);
    if (l == 0) return;
    px += a * d / l;
    py += b * d / l;
}
