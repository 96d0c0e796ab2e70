// Plane geometry for the element converters and the layer-group bookkeeping:
// distances and directions, angle normalisation, comparisons with fixed
// tolerances, the affine transform with its construction, application,
// inversion and composition, the transforms between the draft, the sheet and
// sub-figures, arcs through three points and intersections with segments.
// Every function is pure; results come back by value or through outputs.
#pragma once

namespace sxfgeom {

struct Point {
    double x = 0, y = 0;
};

// Matrix (m11 m12 / m21 m22), translation, and beside them the rotation
// (radians) and the two scales, so that lengths and angles can be carried
// over without taking the matrix apart.
struct AffineTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    double tx = 0, ty = 0;
    double rotation = 0;
    double scale_x = 1, scale_y = 1;
};
inline constexpr AffineTransform kIdentity{};

// The coordinate system of a layer group (sub-figure): origin, scale
// denominators, rotation (radians), two further factors and the reference
// point in draft coordinates.
struct TRNS {
    double x0 = 0, y0 = 0, SXF = 1000, SYF = 1000, A = 0, SXR = 1, SYR = 1, dx = 0, dy = 0;
};
// From the nine values in the draft reader's order.
TRNS TrnsFromValues(const double v[9]);

// Where a sub-figure sits on the sheet (the position part of SFIG_LOCATE).
struct Placement {
    double x = 0, y = 0, angle = 0, ratio_x = 1, ratio_y = 1;
};

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// ---- distances and directions -------------------------------------------------
double Distance(double x1, double y1, double x2, double y2);
double Direction(double x1, double y1, double x2, double y2);
double VectorAngle(double dx, double dy);
double PointAngle(const Point& from, const Point& to);
int Orientation(const Point& p1, const Point& p2, const Point& p3);
int SideOfLine(const Point& p1, const Point& p2, const Point& p3);
bool Collinear(const Point& p1, const Point& p2, const Point& p3);
bool PointInBox(double x, double y, double xmin, double ymin, double xmax, double ymax);
bool SameDirection(const Point& p1, const Point& p2, const Point& p3);
double Hypot(double dx, double dy);
double PolarX(double x0, double r, double angle);
double PolarY(double y0, double r, double angle);

// ---- angle normalisation (in place, and returned) ----------------------------
double NormalizeDegrees(double& a);
double NormalizeDegreesSigned(double& a);
double NormalizeRadians(double& a);
double NormalizeRadiansSigned(double& a);
double ClampDegrees85(double& a);

// ---- comparisons -------------------------------------------------------------------
bool NearlyZero(double x);
bool NearlyZero15(double x);
bool NearlyEqual(double a, double b);
bool NearlyEqualStrict(double a, double b);
bool NearlyEqual12(double a, double b);
bool PairNearlyEqual(double a1, double b1, double a2, double b2);
bool PairNearlyEqualStrict(double a1, double b1, double a2, double b2);
bool PairNearlyEqual12(double a1, double b1, double a2, double b2);
bool RatioEqual(double a, double b);
bool ScaleRatioEqual8(double a, double b);
bool RatioEqual12(double a, double b);
bool RadiansNearlyEqual(double a, double b);
bool DegreesRoughlyEqual(double a, double b);
bool DegreesNearlyEqual(double a, double b);
// Agreement in hundredths (value x 100 + 0.500001, truncated); values that
// are not finite agree only with themselves bit for bit.
bool RoundedEqual(double a, double b);
bool IsDifferentScale(const AffineTransform& t);
bool CoordSystemsEqual(const TRNS& a, const TRNS& b);

// ---- transforms ----------------------------------------------------------------------
AffineTransform MakeTransform(double tx, double ty, double sx, double sy, double angle_degrees);
Point ApplyTransform(const AffineTransform& t, const Point& p);
AffineTransform InvertTransform(const AffineTransform& t);
// B first, then A.
AffineTransform ComposeTransform(const AffineTransform& a, const AffineTransform& b);
double ScaleX(const AffineTransform& figure, const AffineTransform& uniform, double length);
double ScaleY(const AffineTransform& figure, const AffineTransform& uniform, double length);
double ScaleUniform(const AffineTransform& figure, const AffineTransform& uniform, double length);
double TransformAngle(const AffineTransform& figure, const AffineTransform& uniform, double angle);
void RotatePointAbout(const Point& centre, Point& p, double angle);
AffineTransform MakeGroupTransform(const TRNS& t);
Placement MakeSubFigureLocate(const TRNS& t);
TRNS CoordSystemFromLocate(const Placement& p);
AffineTransform MakeUniformGroupTransform(const TRNS& t);

// ---- circles, arcs and intersections ------------------------------------------------
bool LineIntersection(const Point& p1, const Point& p2, const Point& p3, const Point& p4, Point& at,
                      double& t1, double& t2);
void ProjectOntoLine(const Point& l1, const Point& l2, Point& p);
bool CircleThroughThreePoints(const Point& p1, const Point& p2, const Point& p3, Point& centre);
bool ArcFromThreePoints(const Point& p1, const Point& p2, const Point& p3, Point& centre, double& radius,
                        double& start, double& end, bool& clockwise);
bool ArcSpanFromThreePoints(const Point& p1, const Point& p2, const Point& p3, Point& centre, double& radius,
                            double& start, double& end);
void ArcPoints(const Point& centre, double radius, double start, double end, Point& ps, Point& pm, Point& pe);

struct Intersections {
    Point p1, p2;
    double s1 = 0, s2 = 0;  // along the arc (arcs only)
    double t1 = 0, t2 = 0;  // along the segment
};
bool CircleSegmentIntersections(const Point& s1, const Point& s2, const Point& centre, double radius,
                                Intersections& out);
bool ArcSegmentIntersections(const Point& a1, const Point& a2, const Point& a3, const Point& s1,
                             const Point& s2, Intersections& out);
void SwapIntersections(Intersections& x);

}  // namespace sxfgeom
