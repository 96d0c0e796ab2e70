// Module CALC of the primitive breakdown: the stateless plane-geometry
// routines that the hatch clipping, the insert explosion and the dimension
// explosion use. Reals are doubles, angles radians counter-clockwise from +x.
#pragma once
#include <cstdint>

namespace primsplit {
constexpr double kPi = 3.1415926535897936;
constexpr double kHalfPi = 1.5707963267948968;
constexpr double kTwoPi = 6.283185307179587;
}  // namespace primsplit

// Brings an angle into [0, 2pi] (non-finite angles are left as they are).
void ANG_HOSEI(double& angle);
// Direction angle of (dx, dy) in [0, 2pi]; 0 for |dx| + |dy| <= 1e-5.
double ATAN0(double dx, double dy);
// Orientation of three points: 1 counter-clockwise, -1 clockwise, 0 only for
// an exactly zero product sum.
int8_t TSIGN_FLAG(double x1, double y1, double x2, double y2, double x3, double y3);
// Crossing of the lines P1P2 and P3P4; false (outputs untouched) when
// |det| <= 1e-5.
bool CRS4TEN_NEW(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& x,
                 double& y);
// Circle through three points; r = 0 for collinear points (the centre then
// carries no meaning).
void ARC_CENTER_R(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy,
                  double& r);
