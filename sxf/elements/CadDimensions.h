// The dimension converters: single dimension lines as LINEAR_DIMENSIONs, and
// the dimension sets (DIMLINE, DIMRADIUS, DIMDIAMETAR) assembled from chained
// or merged pieces, projection lines and text into one LINEAR, RADIUS or
// DIAMETER_DIMENSION; every member that finds no place in the feature is
// written by itself. Beside them the routines every straight dimension shares:
// the arrow and projection-line ends, their checks and the point predicates.
#pragma once
#include <cstdint>
#include <vector>

#include "elements/CadShapes.h"
#include "elements/CadTexts.h"
#include "sxflib/sxf_records.h"

// ---- single dimension lines -------------------------------------------------------------
struct LinearDimData {
    sxfgeom::Point start, end;
    int16_t start_arrow = 0, start_side = 0;
    double start_size = 0;
    int16_t end_arrow = 0, end_side = 0;
    double end_size = 0;
    bool has_dimension_data = false;
    DimensionData dimension_data{};  // role, start-arrow slot, end-arrow slot, ...
};

// The draft keeps one arrow attribute per dimension: kind, placement (1 at
// the start, 2 at the end, 3 at both; negative: the heads turned) and size.
// It is laid out here as the two ends' type, side value (1 as drawn, 2
// turned) and size; an end without a head gets type and side 0.
void DecodeDimensionArrows(int16_t kind, int16_t placement, double size, LinearDimData& d);

class CadLinearDim : public CadElement {
public:
    CadLinearDim() : CadElement(11) {}
    explicit CadLinearDim(int16_t kind) : CadElement(kind) {}
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
    // Codes, dimension line and arrows of this piece into `r`.
    void BuildRecord(const AffineTransform& figure, SxfLinearDimFeature& r) const;
    // Turns the piece round: points, arrows and (with dimension data) the
    // two arrow slot bytes exchanged.
    void Reverse();

    LinearDimData data;
};

// ---- single angular dimensions ----------------------------------------------------------
struct AngularDimData {
    sxfgeom::Point a, b, c;  // start, end, a point on the arc between them
    LinearDimData arrows;    // the arrow ends and the dimension data
    // Kind 31: centre, radius, angles a and b (radians) and the direction flag.
    bool centre_form = false;
    sxfgeom::Point centre;
    double radius = 0, angle_a = 0, angle_b = 0;
    uint8_t flag = 0;
};

class CadAngularDim : public CadElement {
public:
    CadAngularDim() : CadElement(12) {}
    explicit CadAngularDim(int16_t kind) : CadElement(kind) {}
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
    // Codes, centre, radius, angles and arrows; false when the element
    // defines no arc (three points on one line, or numbers that are none).
    bool FillArcRecord(const AffineTransform& figure, const AffineTransform& uniform,
                       SxfAngularDimFeature& r) const;
    bool FillArcRecordFromCentre(const AffineTransform& figure, const AffineTransform& uniform,
                                 SxfAngularDimFeature& r) const;

    AngularDimData data;
};

// The arrow steps at the ends of a dimension arc: two arrows ordered along
// the arc from its start angle, a single arrow put into the slot of its end.
void ArrangeArcArrows(SxfAngularDimFeature& r);
// A point on the dimension arc's sector edges (centre to start or end point)
// or within its angle, counted counter-clockwise from the start point.
bool IsWithinArc(const sxfgeom::Point& p, const sxfgeom::Point& centre, const sxfgeom::Point& start,
                 const sxfgeom::Point& end);
// Where a drawn projection line's line meets the arc's circle: of two
// crossings the first on the segment and within the arc, else the second,
// else the one nearer an end of the segment; false when they do not meet.
bool CrossingOnArc(const sxfgeom::Point& s1, const sxfgeom::Point& s2, const sxfgeom::Point& start,
                   const sxfgeom::Point& middle, const sxfgeom::Point& end, sxfgeom::Point& at);

// ---- the ends of a straight dimension ---------------------------------------------------
void NormaliseProjectionLine(double tolerance, int flag, double& bx, double& by, double& sx, double& sy,
                             double& ex, double& ey);
int ArrangeDimensionEnds(SxfLinearDimFeature& r, std::vector<DimMemberUse>* use, int& i1, int& i2);
int RejectStrayProjectionLines(SxfLinearDimFeature& r, std::vector<DimMemberUse>* use, int& i1, int& i2);
bool ArrowsCompatible(int code_a, int dir_a, double size_a, int slot_a, int code_b, int dir_b, double size_b,
                      int slot_b);
void SwapArrows(SxfLinearDimFeature& r);
void SwapProjectionLines(SxfLinearDimFeature& r);
// The crossing of the two infinite lines; false when they are parallel.
bool IntersectSegmentLines(const sxfgeom::Point& a1, const sxfgeom::Point& a2, const sxfgeom::Point& b1,
                           const sxfgeom::Point& b2, sxfgeom::Point& at);
bool IsOnLineOf(const sxfgeom::Point& p, const sxfgeom::Point& s1, const sxfgeom::Point& s2);
bool IsOnDimensionSegment(const sxfgeom::Point& p, const sxfgeom::Point& s1, const sxfgeom::Point& s2);
bool IsOnSegment(const sxfgeom::Point& start, const sxfgeom::Point& end, const sxfgeom::Point& p);
bool IsSymmetricArrow(int code);
bool IsBlankedArrowCode(int code);
bool IsBlankedBoxOrDotCode(int code);
// The text angle and slant into range, the check step, both projection
// lines normalised and the write; false (nothing written) when a value of the
// record is not a number.
bool FinishLinearDimension(SxfConverter* c, SxfLinearDimFeature& r);

// ---- dimension sets ---------------------------------------------------------------------
using DimMembers = std::vector<std::unique_ptr<CadElement>>;

bool ClassifyDimMembers(int arrow_limit, const DimMembers& members, int& pieces, int& lines,
                        std::vector<DimMemberUse>& use);
bool PiecesContinue(const CadLinearDim& piece, const CadLinearDim& next);
bool JointArrowsCompatible(const CadLinearDim& piece, const CadLinearDim& next);
bool ArrangePieceDirections(DimMembers& members);
int BuildChainedDimension(const DimMembers& members, int pieces, const std::vector<DimMemberUse>& use,
                          const AffineTransform& figure, SxfLinearDimFeature& r);
bool MergeDimensionPieces(const DimMembers& members, int pieces, const std::vector<DimMemberUse>& use,
                          const AffineTransform& figure, SxfLinearDimFeature& r);
bool MergePiece(SxfLinearDimFeature& r, SxfLinearDimFeature p);
int CollectProjectionLines(const DimMembers& members, int lines, std::vector<DimMemberUse>& use, bool check,
                           const AffineTransform& figure, SxfLinearDimFeature& r);
void ArrangeMergedDimension(SxfLinearDimFeature& r);
bool RadiusFromLinear(SxfRadiusDimFeature& radius, const SxfLinearDimFeature& linear);
void DiameterFromLinear(SxfDiameterDimFeature& diameter, const SxfLinearDimFeature& linear);

class CadGroupDimLine : public CadGroupDim {
public:
    using CadGroupDim::CadGroupDim;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
};

class CadGroupDimRadius : public CadGroupDim {
public:
    using CadGroupDim::CadGroupDim;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
};

class CadGroupDimDiameter : public CadGroupDim {
public:
    using CadGroupDim::CadGroupDim;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;
};
