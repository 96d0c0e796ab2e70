// Module GM_LANG: the direction of P1->P2 in [0, 2pi).
#include "drfcnv/geom.h"

void GM_LANG(double x1, double y1, double x2, double y2, double& angle) {
    angle = GM_ATN2(y2 - y1, x2 - x1);
    if (angle < 0) angle += drfcnv::kTwoPi;
}
