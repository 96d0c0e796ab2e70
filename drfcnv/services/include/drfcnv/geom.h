// The converter's plane geometry (one module per operation, shared with the
// primitive breakdown) and its calculation services (module CAL_SRV).
// Reals are doubles; points are passed as x then y; angles are radians
// counter-clockwise from +x. Out-parameters are references; an operation that
// reports "not found" leaves its other outputs unchanged. Tolerances are
// absolute: 1e-5 unless noted.
#pragma once
#include <cstdint>

namespace drfcnv {
// One unit in the last place above the nearest doubles to the exact values.
constexpr double kPi = 3.1415926535897936;
constexpr double kHalfPi = 1.5707963267948968;
constexpr double kTwoPi = 6.283185307179587;
}  // namespace drfcnv

double GM_ATN2(double dy, double dx);                      // (-pi, pi]
double P_ATAN(double dx, double dy);                       // [0, 2pi)
void GM_LANG(double x1, double y1, double x2, double y2, double& angle);
int32_t TRI_SIGN(double x1, double y1, double x2, double y2, double x3, double y3);
void GM_PLOP(double x1, double y1, double x2, double y2, double x3, double y3, int32_t& side);
bool GSAM_PNT(double x1, double y1, double x2, double y2);  // within 0.0001, strict
void GM_VECT(double x1, double y1, double x2, double y2, double& vx, double& vy, double& length);
void GM_LPAR(double x1, double y1, double x2, double y2, double x, double y, double& t);
void GM_LMDF(double qx, double qy, double& px, double& py, double d);
void GM_LMOV(double& x1, double& y1, double& x2, double& y2, double d);
void GM_PLOT(double cx, double cy, double& x, double& y, double a);
void GM_PRLN(double px, double py, double x1, double y1, double x2, double y2, double& fx, double& fy,
             double& dist);
void CRS4TEN(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& x,
             double& y, double& t, double& s, bool& ok);
void GM_LNLN(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
             int32_t& flag, double& x, double& y, double& t, double& s);
void A_CENTER(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy, bool& ok);
void GM_ARC3(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy, double& r,
             double& a1, double& a3, double& length, bool& ok);
void CRS_CIRC(double x1, double y1, double r1, double x2, double y2, double r2, double& xa, double& ya,
              double& xb, double& yb, bool& ok);
void CRS_LC(double x1, double y1, double x2, double y2, double cx, double cy, double r, double& xa, double& ya,
            double& xb, double& yb, double& ta, double& tb, bool& ok);
void CRS_TAL(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double x1, double y1,
             double x2, double y2, double& xa, double& ya, double& xb, double& yb, double& ua, double& ub,
             double& ta, double& tb, bool& ok);
void REALSWAP(double& a, double& b);

// ---- CAL_SRV ----------------------------------------------------------------
void ANGRAD_HOSEI(double& angle);  // into (-1e-5, 2pi + 1e-5)
bool SAME_VALUE(double r1, double r2);
bool SAME_VALUE_SHORTREAL(float r1, float r2);
double RAD_TO_DEG(double ang);
void ARC_KEISAN(double XS, double YS, double xt, double yt, double XE, double YE, double& XC, double& YC,
                double& rad, double& angs, double& ange, bool& CROSS);
void CURV_COEFFICIENT(double sx, double sy, double sa, double ex, double ey, double ea, double param_s,
                      double param_e, double& ax, double& bx, double& cx, double& DX, double& ay, double& by,
                      double& cy, double& DY);
