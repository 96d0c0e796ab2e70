// The dimension converters: single dimension lines and angular dimensions,
// and the dimension sets (DIMLINE, DIMRADIUS, DIMDIAMETAR, DIMARC) assembled
// from chained or merged pieces, projection lines and text into one LINEAR,
// RADIUS, DIAMETER or ANGULAR_DIMENSION; every member that finds no place in
// the feature is written by itself. Beside them the routines every dimension
// shares: the arrow and projection-line ends, their checks and the point
// predicates.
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
    // The circle and the counter-clockwise start and end angle (radians,
    // draft coordinates) of the arc; false when it defines none.
    bool Span(sxfgeom::Point& centre, double& radius, double& start, double& end) const;
    // The turning sense from the start point to the end point: 1
    // counter-clockwise, -1 clockwise, 0 when the element defines no arc.
    int Sense() const;
    // Turns the piece round: start and end point, arrows, the angles and the
    // direction flag of the centre form and (with dimension data) the two
    // arrow slot bytes exchanged.
    void Reverse();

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

// The arrow and projection-line ends of a dimension arc: arrows ordered along
// the arc, lines moved to the slot of the arrow on them. With a table, the
// member indexes of the two lines follow them.
int ArrangeArcDimensionEnds(SxfAngularDimFeature& r, std::vector<DimMemberUse>* use, int& i1, int& i2);
// Drops the projection lines that miss the arc (their members freed) or
// contradict the arrows, and puts the rest in the slots of their ends.
int RejectStrayArcProjectionLines(SxfAngularDimFeature& r, std::vector<DimMemberUse>* use, int& i1, int& i2);
void SwapArrows(SxfAngularDimFeature& r);
void SwapProjectionLines(SxfAngularDimFeature& r);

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
// Merges a piece's arrow that belongs in slot `own` into a record's two
// arrows: onto an arrow at the same place (they must agree), else into the
// free slot (turned when that is not its own); false when they disagree.
bool MergePieceArrow(SxfArrow& a1, SxfArrow& a2, const SxfArrow& piece, int own);
// Puts the projection lines of a merged dimension into the slots of the
// arrows that lie on their drawn segments.
template <typename Record>
void OrderProjectionLinesByArrows(Record& r) {
    const bool a1 = r.arr1.direction != 0, a2 = r.arr2.direction != 0;
    const sxfgeom::Point p1{r.arr1.x, r.arr1.y}, p2{r.arr2.x, r.arr2.y};
    auto on = [](const sxfgeom::Point& p, const SxfProjectionLine& l) {
        return IsOnSegment(sxfgeom::Point{l.start_x, l.start_y}, sxfgeom::Point{l.end_x, l.end_y}, p);
    };
    if (r.ho1.flag && r.ho2.flag) {
        const bool keep =
            (!on(p1, r.ho2) || on(p1, r.ho1) || !a1) && (!a2 || !on(p2, r.ho1) || on(p2, r.ho2));
        if (!keep) SwapProjectionLines(r);
    } else if (r.ho1.flag) {
        if ((a1 && !on(p1, r.ho1)) || (!a1 && a2 && on(p2, r.ho1))) SwapProjectionLines(r);
    } else if (r.ho2.flag) {
        if ((a1 && on(p1, r.ho2)) || (a2 && !on(p2, r.ho2))) SwapProjectionLines(r);
    }
}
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

// ---- angular dimension sets -------------------------------------------------------------
// The values an earlier import noted on a DIMARC set: the SXF values first,
// then the values computed from the draft that produced them, each half as
// centre x, y, radius, arrow 1 x, y, arrow 2 x, y, start and end angle
// (degrees).
struct ArcBackNote {
    double sxf[9] = {};
    double draft[9] = {};
};
constexpr size_t kArcBackNoteSize = 144;
static_assert(sizeof(ArcBackNote) == kArcBackNoteSize);

bool ClassifyArcMembers(const DimMembers& members, int& pieces, int& lines, std::vector<DimMemberUse>& use);
bool ArcPiecesContinue(const CadAngularDim& piece, const CadAngularDim& next);
bool ArcJointArrowsCompatible(const CadAngularDim& piece, const CadAngularDim& next);
// Among the pieces not yet taken, the one whose end (mode 1) or start (mode
// 2) angle, seen from `centre`, meets `angle` with the smallest gap; -1 when
// none does.
int FindTouchingArcPiece(const std::vector<CadAngularDim*>& pieces, const std::vector<bool>& reversed,
                         const std::vector<bool>& taken, const sxfgeom::Point& centre, double angle, int mode,
                         double& gap);
bool ArrangeArcPieceDirections(DimMembers& members);
// False when a piece defines no arc (nothing can be assembled).
bool BuildChainedArcDimension(const DimMembers& members, int pieces, const std::vector<DimMemberUse>& use,
                              const AffineTransform& figure, const AffineTransform& uniform,
                              SxfAngularDimFeature& r, const ArcBackNote* note);
void ApplyBackNote(SxfAngularDimFeature& r, const ArcBackNote& note);
bool MergeArcDimensionPieces(const DimMembers& members, int pieces, const AffineTransform& figure,
                             const AffineTransform& uniform, SxfAngularDimFeature& r);
bool MergeArcPiece(SxfAngularDimFeature& r, const SxfAngularDimFeature& p);
void ArrangeMergedArcDimension(SxfAngularDimFeature& r);
int CollectArcProjectionLines(const DimMembers& members, int lines, std::vector<DimMemberUse>& use,
                              bool check, const AffineTransform& figure, SxfAngularDimFeature& r);

class CadGroupDimArc : public CadGroupDim {
public:
    using CadGroupDim::CadGroupDim;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
               int flag) override;

    bool has_note = false;
    ArcBackNote note;
};
