// Module CAL_SRV: angle normalising, value comparison, radians to degrees,
// the arc through three points and the cubic of a contour curve piece. No state.
#include <cmath>

#include "drfcnv/geom.h"

// Brings a finite angle into about [-1e-5, 2pi + 1e-5) and leaves a non-finite one unchanged; for
// example, -pi/2 becomes 3pi/2, while 2pi stays as it is because it lies within the tolerance.
void ANGRAD_HOSEI(double& angle) {
    if (!std::isfinite(angle)) return;
    // Far-off angles are brought near first, so the loops below stay short.
    if (std::fabs(angle) > 1e6) angle = std::fmod(angle, drfcnv::kTwoPi);
    while (angle <= -1e-5) angle += drfcnv::kTwoPi;
    while (angle >= drfcnv::kTwoPi + 1e-5) angle -= drfcnv::kTwoPi;
}

// Differences of at most 1e-5 count as equal, and so does a NaN difference, since the test is
// written as "not greater".
bool SAME_VALUE(double r1, double r2) { return !(std::fabs(r1 - r2) > 1e-5); }

bool SAME_VALUE_SHORTREAL(float r1, float r2) {
    return !(std::fabs(static_cast<double>(r1) - static_cast<double>(r2)) > 1e-5);
}

double RAD_TO_DEG(double ang) { return ang * 180 / drfcnv::kPi; }

void ARC_KEISAN(double XS, double YS, double xt, double yt, double XE, double YE, double& XC, double& YC,
                double& rad, double& angs, double& ange, bool& CROSS) {
    // When the points are collinear, A_CENTER writes nothing, so the centre stays at the start
    // point and the radius and angles stay 0.
    XC = XS;
    YC = YS;
    rad = angs = ange = 0;
    A_CENTER(XS, YS, xt, yt, XE, YE, XC, YC, CROSS);
    if (!CROSS) return;
    rad = std::sqrt((XS - XC) * (XS - XC) + (YS - YC) * (YS - YC));
    angs = P_ATAN(XS - XC, YS - YC);
    ange = P_ATAN(XE - XC, YE - YC);
    // When TRI_SIGN is negative, the ends are swapped so the arc always runs counter-clockwise
    // from angs to ange, with ange in [angs, angs + 2pi).
    if (TRI_SIGN(XS, YS, xt, yt, XE, YE) < 0) REALSWAP(angs, ange);
    while (angs < 0) angs += drfcnv::kTwoPi;
    while (ange < angs) ange += drfcnv::kTwoPi;
}

namespace {

// Gives Hermite cubic coefficients over a parameter from 0 to 1, with value s and slope vs at 0
// and value e and slope ve at 1; for example, s=0, e=1, vs=ve=1 gives cubic 0 and square 0, which
// is a straight line.
void Axis(double s, double e, double vs, double ve, double& cubic, double& square, double& linear, double& constant) {
    double d = e - s;
    cubic = vs + ve - 2 * d;
    square = 3 * d - 2 * vs - ve;
    linear = vs;
    constant = s;
}

}  // namespace

void CURV_COEFFICIENT(double sx, double sy, double sa, double ex, double ey, double ea, double param_s,
                      double param_e, double& ax, double& bx, double& cx, double& DX, double& ay, double& by,
                      double& cy, double& DY) {
    // The end slopes are the unit directions sa and ea, scaled by param_s and param_e.
    Axis(sx, ex, param_s * std::cos(sa), param_e * std::cos(ea), ax, bx, cx, DX);
    Axis(sy, ey, param_s * std::sin(sa), param_e * std::sin(ea), ay, by, cy, DY);
}
