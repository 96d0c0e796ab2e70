// The converters of the draft's plain shapes: points, lines (with their line
// symbols developed from the line-symbol sheet), polylines (with the small
// arcs an earlier SXF import noted restored), circles, arcs and ellipses
// (with their forms on layer groups of unequal scales and their back notes),
// clothoids sampled into polylines, contour curves as polylines or splines,
// and Bezier curves as splines. CadLine, CadArc and CadCircle also serve as
// temporary building blocks of other converters.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "elements/CadElement.h"

struct SxfLineFeature;

class CadPointMarker : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    sxfgeom::Point point;
};

// The 23-byte dimension block a line may carry (read by the dimension
// converters that collect lines of their set).
using DimensionData = std::array<unsigned char, 23>;

class CadLine : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // A temporary line of another converter: kind 2, its maker's layer and
    // pen, a solid line type.
    static void WriteTemporary(SxfConverter* c, int32_t layer, int16_t pen, const sxfgeom::Point& a,
                               const sxfgeom::Point& b, const AffineTransform& figure,
                               const AffineTransform& uniform);

    sxfgeom::Point start, end;
    bool has_dimension_data = false;
    DimensionData dimension_data{};

private:
    void WritePlain(const AffineTransform& figure, SxfLineFeature& rec);
    // Develops line symbol `number` along the line; false when the sheet
    // does not hold it.
    bool DevelopLineSymbol(int16_t number, const AffineTransform& figure, const AffineTransform& uniform,
                           const SxfLineFeature& rec);
};

// The placements of a line symbol's strokes: how many times the pattern is
// laid along a line of length `length` with pitch `pitch`. A pitch of 0,
// below 0 or not finite places the pattern once; -1 when the count would
// pass `cap`. The line is written plain when the placements times the
// strokes would pass kLineSymbolPlacementCap.
int64_t LineSymbolPlacements(double length, double pitch, int64_t cap);
constexpr int64_t kLineSymbolPlacementCap = 100000;

// A small arc an earlier SXF import turned into a three-point polyline.
struct PolylineArcNote {
    double cx = 0, cy = 0, radius = 0, start = 0, end = 0;
    int32_t direction = 0;
    sxfgeom::Point points[3];
};

class CadPolyline : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    std::vector<sxfgeom::Point> points;
    PolylineArcNote note;
    bool note_valid = false;
};

class CadCircle : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    static void WriteTemporary(SxfConverter* c, int32_t layer, int16_t pen, const sxfgeom::Point& centre,
                               double radius, const AffineTransform& figure, const AffineTransform& uniform);

    sxfgeom::Point centre;
    double radius = 0;
};

// What an earlier import noted for an arc: the values it wrote and the
// values it compared (centre x, centre y, radius, start and end angle in
// degrees, output coordinates).
struct ArcNote {
    double written[5] = {};
    double compared[5] = {};
};

class CadArc : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // A temporary arc through three points (start, a point on it, end).
    static void WriteTemporary(SxfConverter* c, int32_t layer, int16_t pen, const sxfgeom::Point& start,
                               const sxfgeom::Point& middle, const sxfgeom::Point& end,
                               const AffineTransform& figure, const AffineTransform& uniform);

    sxfgeom::Point start, end, middle;
    ArcNote note;
    bool note_valid = false;
    // Kind 30 (by centre): centre, radius, the two angles and the direction byte.
    int16_t record_kind = 0;  // 0 for a temporary arc (three points)
    sxfgeom::Point centre;
    double radius = 0, angle1 = 0, angle2 = 0;
    uint8_t direction = 0;
};

// An ellipse's note: start and end angle (degrees), centre, radii.
struct EllipseNote {
    double start = 0, end = 0, cx = 0, cy = 0, rx = 0, ry = 0;
};

class CadEllipse : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    sxfgeom::Point centre;
    double radius_a = 0, radius_b = 0, rotation = 0, start = 0, end = 0;
    uint8_t direction = 0;
    EllipseNote note;
    bool note_valid = false;

private:
    void WriteEllipse(const sxfgeom::Point& centre, double rx, double ry, double rotation, bool whole,
                      int dir, double start_degrees, double end_degrees);
};

// ---- clothoids ---------------------------------------------------------------
namespace clothoid {
// The Fresnel series at tangent angle tau for parameter a (> 0).
sxfgeom::Point FresnelPoint(double tau, double a);
// The point at length s of the clothoid of parameter A on side sigma (+1/-1),
// and its tangent angle.
sxfgeom::Point ClothoidPoint(double A, double sigma, double s, double& angle);
double WrapRadians(double angle);
double DirectionAngle(double dx, double dy);
// The counter-clockwise turn from the direction of P to that of Q about O.
double AngleBetween(const sxfgeom::Point& o, const sxfgeom::Point& p, const sxfgeom::Point& q);
}  // namespace clothoid

constexpr int32_t kClothoidMaxSamples = 100000;

class CadClothoid : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    // The sampled curve in draft coordinates (before the figure transform).
    std::vector<sxfgeom::Point> Sample() const;

    double values[13] = {};
};

// ---- contour curves and Bezier curves -----------------------------------------
// A contour curve's node: position, tangent direction (radians), tangent length.
struct CurveNode {
    double x = 0, y = 0, direction = 0;
    float length = 0;
};

// The cubic A t^3 + B t^2 + C t + D of each coordinate between two nodes.
struct Cubic {
    double a = 0, b = 0, c = 0, d = 0;
    double At(double t) const { return ((a * t + b) * t + c) * t + d; }
};
void HermiteCoefficients(double x0, double y0, double direction0, double length0, double x1, double y1,
                         double direction1, double length1, Cubic& x, Cubic& y);
void BezierControlPoints(const Cubic& x, const Cubic& y, sxfgeom::Point (&points)[4]);
bool PointsCoincide(const sxfgeom::Point& a, const sxfgeom::Point& b);

class CadBezier : public CadElement {
public:
    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
    virtual void WriteSpline(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
                             int flag);

    std::vector<CurveNode> nodes;
};

class CadSpline : public CadElement {
public:
    CadSpline() : CadElement(27) {}
    explicit CadSpline(int16_t kind) : CadElement(kind) {}
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    std::vector<sxfgeom::Point> points;
    uint8_t open_close = 0;
};
