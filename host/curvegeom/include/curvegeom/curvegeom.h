// The host's curve-geometry library: points of ellipses and cubic Bezier
// curves, their crossings with straight lines, sub-curves, and point lists
// along a curve for drawing it as a polyline. Plane geometry only; it holds
// one point list (the current analysis) as process-wide state.
//
// Conventions, the same for every call and every caller:
// - Ellipse angles are parameter angles, not polar angles: the point of the
//   ellipse (centre (cx, cy), radii rx and ry, rotation rot) at angle t is
//   (cx, cy) + R(rot) * (rx cos t, ry sin t). The start and end angles stored
//   in ellipse records are such angles, and every angle handed back (the
//   crossings of SGM_CROSS_ELLIPSE_LINE) is one, in [0, 2pi).
// - The sweep of an elliptic arc from angle s to angle e is e - s brought into
//   [0, 2pi] by whole turns (2pi stays 2pi), walked counter-clockwise when the
//   direction flag is true, else clockwise (then s - e brought into [0, 2pi]).
//   Equal start and end angles give a sweep of 0, not a full ellipse.
// - Point counts: an analysis for n divisions prepares n + 1 points, the first
//   at the curve's start and the last at its end (n below 1 counts as 1, above
//   kMaxDivisions as kMaxDivisions); points are numbered from 1.
// - Bezier curves are given by their four control points in order; the curve
//   parameter is 0 at the first and 1 at the last control point.
#pragma once

namespace curvegeom {
constexpr int kMaxDivisions = 10000;
}

// The point of the ellipse at parameter angle t.
void SGM_ELLIPSE_POINT(double cx, double cy, double rx, double ry, double rot, double t, double& x,
                       double& y);

// Crossings of the infinite line through (x1, y1) and (x2, y2) with the whole
// ellipse: count 0 (none, a degenerate ellipse or a zero-length line), 1 (the
// line touches the ellipse: both points are the contact point) or 2. The
// points come in the order of the line's direction; a1 and a2 are their
// parameter angles; u1 and u2 are always 0.
void SGM_CROSS_ELLIPSE_LINE(double cx, double cy, double rx, double ry, double rot, double x1, double y1,
                            double x2, double y2, int& count, double& px1, double& py1, double& px2,
                            double& py2, double& u1, double& u2, double& a1, double& a2);

// Curve parameters in [0, 1] at which the infinite line through (lx1, ly1)
// and (lx2, ly2) meets the Bezier curve, ascending, count 0 to 3. A place where
// the line only touches the curve is reported twice (a double root), so
// callers can tell a touch from a crossing. A zero-length line gives 0.
void SGM_CROSS_BEZIER_LINE(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                           double y4, double lx1, double ly1, double lx2, double ly2, int& count,
                           double t[3]);

// The point of the Bezier curve at t; ok is false (x, y untouched) for t
// outside [0, 1] or a non-finite t.
void SGM_BEZIER_POINT(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double t, double& x, double& y, bool& ok);

// The control points of the part of the curve from t0 to t1 (t0 > t1 gives
// the part walked backwards). p and out hold x1, y1, ..., x4, y4.
void SGM_GET_BEZIER_SUBSET(const double p[8], double t0, double t1, double out[8]);

// The current analysis: START forgets the point list, ELLIPSE and BEZIER fill
// it, GET_POINT reads it, END forgets it.
void SGM_ANALYZE_START();
// n + 1 points along the elliptic arc from angs to ange in the sense dir.
void SGM_ANALYZE_ELLIPSE(double cx, double cy, double rx, double ry, double rot, double angs, double ange,
                         bool dir, int n, int& count);
// n + 1 points along the Bezier curve from parameter t0 to t1.
void SGM_ANALYZE_BEZIER(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4, double t0, double t1, int n, int& count);
// Point i (1 to count) of the current analysis; false otherwise.
bool SGM_GET_POINT(int i, double& x, double& y);
// The points of the current analysis in order, count of them: for a caller
// that takes them all (what SGM_GET_POINT gives for 1 to count). Valid
// until the next call that changes the analysis.
struct SGM_XY {
    double x, y;
};
const SGM_XY* SGM_POINTS(int& count);
void SGM_ANALYZE_END();
