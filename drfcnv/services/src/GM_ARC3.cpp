// Module GM_ARC3: the arc through three points: centre, signed radius
// (negative when the points run clockwise), end angles and length.
#include <cmath>

#include "drfcnv/geom.h"

void GM_ARC3(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy, double& r,
             double& a1, double& a3, double& length, bool& ok) {
    A_CENTER(x1, y1, x2, y2, x3, y3, cx, cy, ok);
    if (!ok) return;
    int32_t sense = TRI_SIGN(x1, y1, x2, y2, x3, y3);
    GM_LANG(cx, cy, x1, y1, a1);
    GM_LANG(cx, cy, x3, y3, a3);
    r = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
    double as = a1, ae = a3;
    if (sense == -1) {
        r = -r;
        as = a3;
        ae = a1;
    }
    while (ae < as) ae += drfcnv::kTwoPi;
    length = std::fabs(r) * (ae - as);
}
