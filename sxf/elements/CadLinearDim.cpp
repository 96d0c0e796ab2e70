// Single dimension lines and what every straight dimension shares: the
// LINEAR_DIMENSION of one piece, the placing of arrows and projection lines at
// the two ends of the dimension line, the check of projection lines that do
// not cross it, and the small arrow and point predicates.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "draftreader/draftreader.h"
#include "elements/CadDimensions.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfRecords.h"
#include "sxf/SxfTables.h"

using sxfgeom::Point;

namespace {

// Builds and writes straight dimensions. A single dimension line is read with its arrow kind,
// placement and size, and turned into a LINEAR_DIMENSION record with arrows at its two transformed
// ends. ArrangeDimensionEnds then puts arrows and projection lines into matching slots.
// RejectStrayProjectionLines, when the setting asks for it, drops projection lines that miss the
// dimension line or their arrow. FinishLinearDimension normalises angles and projection lines and
// writes the record. The slot helpers carry two member indices and an optional use list, so a
// caller merging several members can follow which line went to which slot and mark a dropped one
// unused.
template <typename T>
T At(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

double Dist(const Point& a, const Point& b) { return sxfgeom::Distance(a.x, a.y, b.x, b.y); }
Point Start(const SxfProjectionLine& l) { return Point{l.start_x, l.start_y}; }
Point End(const SxfProjectionLine& l) { return Point{l.end_x, l.end_y}; }
Point Pos(const SxfArrow& a) { return Point{a.x, a.y}; }

// The crossing of a projection line with the dimension line, accepted only
// when the lines are not parallel and it lies on both.
bool Crossing(const Point& s1, const Point& s2, const SxfProjectionLine& l, Point& at) {
    at = Point{};
    if (!IntersectSegmentLines(s1, s2, Start(l), End(l), at)) return false;
    return IsOnDimensionSegment(at, s1, s2) && IsOnLineOf(at, Start(l), End(l));
}

bool OnLine(const Point& p, const SxfProjectionLine& l) { return IsOnLineOf(p, Start(l), End(l)); }

// Dropping a projection line sets its flag to 0 and marks its member unused when the index is in
// range. The index becomes -1, so later swaps move no member.
void GiveUp(SxfProjectionLine& l, std::vector<DimMemberUse>* use, int& index) {
    l.flag = 0;
    if (use && index >= 0 && static_cast<size_t>(index) < use->size()) (*use)[index].used = 0;
    index = -1;
}

// Every written number is checked, including those of projection lines whose flag is 0.
bool Finite(const SxfLinearDimFeature& r) {
    for (double d : {r.sun_x1, r.sun_y1, r.sun_x2, r.sun_y2, r.arr1.x, r.arr1.y, r.arr1.scale, r.arr2.x,
                     r.arr2.y, r.arr2.scale, r.text.text_x, r.text.text_y, r.text.height, r.text.width,
                     r.text.spc, r.text.angle, r.text.slant}) {
        if (!std::isfinite(d)) return false;
    }
    for (const SxfProjectionLine* l : {&r.ho1, &r.ho2}) {
        for (double d : {l->base_x, l->base_y, l->start_x, l->start_y, l->end_x, l->end_y}) {
            if (!std::isfinite(d)) return false;
        }
    }
    return true;
}

}  // namespace

// ---- single dimension lines -------------------------------------------------------------

void CadLinearDim::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // Arrow kind, placement and size sit at offsets 307, 309 and 311, and the end points follow at
    // 319 to 343.
    DecodeDimensionArrows(At<int16_t>(rec, 307), At<int16_t>(rec, 309), At<double>(rec, 311), data);
    data.start = Point{At<double>(rec, 319), At<double>(rec, 327)};
    data.end = Point{At<double>(rec, 335), At<double>(rec, 343)};
    data.has_dimension_data = db_get_dim_exdata(h, record, data.dimension_data.data()) == 0;
}

void DecodeDimensionArrows(int16_t kind, int16_t placement, double size, LinearDimData& d) {
    // The sign of placement picks the side (negative gives 2, otherwise 1), and its magnitude
    // picks the ends: 1 for start, 2 for end, 3 for both. E.g. kind 4, placement -3 and size 2.5
    // give both arrows kind 4, side 2, size 2.5.
    const int where = placement < 0 ? -placement : placement;
    const int16_t side = placement < 0 ? 2 : 1;
    d.start_arrow = d.end_arrow = 0;
    d.start_side = d.end_side = 0;
    d.start_size = d.end_size = 0;
    // Kind 0, or any other placement, leaves both ends without arrows. A non-finite size becomes
    // 0.
    if (kind == 0 || (where != 1 && where != 2 && where != 3)) return;
    if (!std::isfinite(size)) size = 0;
    if (where == 1 || where == 3) {
        d.start_arrow = kind;
        d.start_side = side;
        d.start_size = size;
    }
    if (where == 2 || where == 3) {
        d.end_arrow = kind;
        d.end_side = side;
        d.end_size = size;
    }
}

void CadLinearDim::BuildRecord(const AffineTransform& figure, SxfLinearDimFeature& r) const {
    FillCodes(r);
    const Point s = sxfgeom::ApplyTransform(figure, data.start);
    const Point e = sxfgeom::ApplyTransform(figure, data.end);
    r.sun_x1 = s.x;
    r.sun_y1 = s.y;
    r.sun_x2 = e.x;
    r.sun_y2 = e.y;
    // Each arrow starts at its end point with default values. It is replaced only when both a kind
    // and a side were decoded.
    r.arr1 = SxfArrow{1, 0, s.x, s.y, 1.0};
    r.arr2 = SxfArrow{1, 0, e.x, e.y, 1.0};
    if (data.start_arrow != 0 && data.start_side != 0)
        MapDimensionArrow(data.start_arrow, data.start_side, data.start_size, false, r.arr1);
    if (data.end_arrow != 0 && data.end_side != 0)
        MapDimensionArrow(data.end_arrow, data.end_side, data.end_size, false, r.arr2);
    // A single dimension line has no projection lines. Its text starts empty, with b_pnt and
    // direction 1.
    r.ho1 = SxfProjectionLine{};
    r.ho2 = SxfProjectionLine{};
    r.text = SxfDimText{};
    r.text.b_pnt = 1;
    r.text.direction = 1;
}

void CadLinearDim::Reverse() {
    std::swap(data.start, data.end);
    std::swap(data.start_arrow, data.end_arrow);
    std::swap(data.start_side, data.end_side);
    std::swap(data.start_size, data.end_size);
    // Entries 1 and 2 of the dimension data are swapped together with the ends.
    if (data.has_dimension_data) std::swap(data.dimension_data[1], data.dimension_data[2]);
}

void CadLinearDim::Write(const AffineTransform& figure, const AffineTransform&, int32_t, int) {
    SxfLinearDimFeature r;
    InitLinearDimRecord(r);
    // The scope object lives until the record has been written.
    ScopedDimConverter scope(converter_);
    BuildRecord(figure, r);
    // No member list is used here: both indices stay -1 and the use list is null.
    int i1 = -1, i2 = -1;
    ArrangeDimensionEnds(r, nullptr, i1, i2);
    // Stray projection lines are rejected only when errhojo_toline is set.
    if (converter_->Settings().errhojo_toline) RejectStrayProjectionLines(r, nullptr, i1, i2);
    FinishLinearDimension(converter_, r);
}

bool FinishLinearDimension(SxfConverter* c, SxfLinearDimFeature& r) {
    sxfgeom::NormalizeDegrees(r.text.angle);
    sxfgeom::ClampDegrees85(r.text.slant);
    CheckLinearDimRecord(r);
    const double tolerance = c->Settings().tolerance;
    // Each projection line is normalised with the converter's tolerance before the finite check.
    for (SxfProjectionLine* l : {&r.ho1, &r.ho2})
        NormaliseProjectionLine(tolerance, l->flag, l->base_x, l->base_y, l->start_x, l->start_y, l->end_x,
                                l->end_y);
    // A dimension from a damaged record that holds no number is not written.
    if (!Finite(r)) return false;
    int result = c->WriteFeature("LINEAR_DIMENSION", &r);
    // A library error is checked, but the function still returns true. False stands only for the
    // non-finite case.
    if (result < 0) SxfConverter::CheckLibraryResult(result);
    return true;
}

// ---- projection lines and arrows at the ends --------------------------------------------

void NormaliseProjectionLine(double tolerance, int flag, double& bx, double& by, double& sx, double& sy,
                             double& ex, double& ey) {
    // Lines with flag 0, or shorter than the tolerance (NaN included), are left as they are.
    if (flag == 0) return;
    const double d1 = sxfgeom::Distance(sx, sy, ex, ey);
    if (!(d1 >= tolerance)) return;
    const double d0 = sxfgeom::Distance(bx, by, ex, ey);
    // A base point on the end point has no direction of its own: it stays
    // where it is, and only the ends are put in order below.
    if (d0 > 0) {
        // u is the difference of the unit vectors from base to end and from start to end. When
        // both of its components reach the tolerance, the base lies off the line's direction and
        // is projected onto the line.
        const double ux = (ex - bx) / d0 - (ex - sx) / d1;
        const double uy = (ey - by) / d0 - (ey - sy) / d1;
        if (std::fabs(ux) >= tolerance && std::fabs(uy) >= tolerance) {
            Point b{bx, by};
            sxfgeom::ProjectOntoLine(Point{sx, sy}, Point{ex, ey}, b);
            bx = b.x;
            by = b.y;
        }
    }
    // The ends are then ordered so that start is the one nearer the base. E.g. base (0,0), start
    // (0,10) and end (0,2) give u = (0,2), so the base stays; start and end then swap to (0,2) and
    // (0,10).
    if (sxfgeom::Distance(bx, by, ex, ey) < sxfgeom::Distance(bx, by, sx, sy)) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
}

int ArrangeDimensionEnds(SxfLinearDimFeature& r, std::vector<DimMemberUse>*, int& i1, int& i2) {
    const Point s1{r.sun_x1, r.sun_y1}, s2{r.sun_x2, r.sun_y2};
    // l1 and l2 keep the projection lines as given. The OnLine tests below refer to them, not to
    // what r.ho1 and r.ho2 hold after swaps.
    const SxfProjectionLine l1 = r.ho1, l2 = r.ho2;
    Point a1 = Pos(r.arr1), a2 = Pos(r.arr2);
    // SwapArrows also flips each direction between 1 and 2, and the local positions follow the
    // arrows.
    auto swap_arrows = [&] {
        SwapArrows(r);
        std::swap(a1, a2);
    };
    // Member indices move with their lines.
    auto swap_lines = [&] {
        SwapProjectionLines(r);
        std::swap(i1, i2);
    };
    const bool both = r.arr1.direction && r.arr2.direction;
    // With two arrows, the one nearer s1 goes to slot 1.
    if (both) {
        if (Dist(s1, a2) < Dist(s1, a1)) swap_arrows();
    } else if (r.arr1.direction || r.arr2.direction) {
        // With one arrow, it moves to the other slot when it sits on the opposite end of the
        // dimension line.
        if ((r.arr1.direction && sxfgeom::PairNearlyEqualStrict(a1.x, a1.y, s2.x, s2.y)) ||
            (r.arr2.direction && sxfgeom::PairNearlyEqualStrict(a2.x, a2.y, s1.x, s1.y)))
            swap_arrows();
        Point x1, x2;
        // When both projection lines cross, they are ordered by the distance of their crossing
        // from s1. If an arrow lies on the other slot's line instead of its own, the arrows swap
        // and the lines take that order.
        if (r.ho1.flag && r.ho2.flag && Crossing(s1, s2, l1, x1) && Crossing(s1, s2, l2, x2)) {
            SxfProjectionLine first = l1, second = l2;
            int f = i1, s = i2;
            if (Dist(s1, x2) < Dist(s1, x1)) {
                std::swap(first, second);
                std::swap(f, s);
            }
            if ((r.arr1.direction && !OnLine(a1, first) && OnLine(a1, second)) ||
                (r.arr2.direction && !OnLine(a2, second) && OnLine(a2, first))) {
                swap_arrows();
                r.ho1 = first;
                r.ho2 = second;
                i1 = f;
                i2 = s;
            }
        }
    }
    const bool h1 = r.ho1.flag != 0, h2 = r.ho2.flag != 0;
    const bool d1 = r.arr1.direction != 0, d2 = r.arr2.direction != 0;
    // The work ends once an arrow lies on the original line of its own slot. If instead an arrow
    // lies on the other slot's line, the lines swap.
    if ((h1 && d1 && OnLine(a1, l1)) || (h2 && d2 && OnLine(a2, l2))) return 1;
    if ((h1 && d2 && OnLine(a2, l1)) || (h2 && d1 && OnLine(a1, l2))) swap_lines();
    const bool g1 = r.ho1.flag != 0, g2 = r.ho2.flag != 0;
    // Nothing more is done unless exactly one line and exactly one arrow remain.
    if (g1 == g2 || d1 == d2) return 1;
    const int line_slot = g1 ? 1 : 2;
    const int arrow_slot = d1 ? 1 : 2;
    // When both sit in the same slot and the arrow is off that line, the line moves to the other
    // slot.
    if (line_slot == arrow_slot && !OnLine(arrow_slot == 1 ? a1 : a2, line_slot == 1 ? l1 : l2)) swap_lines();
    return 1;
}

int RejectStrayProjectionLines(SxfLinearDimFeature& r, std::vector<DimMemberUse>* use, int& i1, int& i2) {
    const Point s1{r.sun_x1, r.sun_y1}, s2{r.sun_x2, r.sun_y2};
    // The crossings belong to the lines: a line moved to the other slot
    // takes its own crossing with it.
    Point x1, x2;
    const bool ok1 = r.ho1.flag && Crossing(s1, s2, r.ho1, x1);
    const bool ok2 = r.ho2.flag && Crossing(s1, s2, r.ho2, x2);
    // A projection line that does not cross the dimension segment is given up.
    if (r.ho1.flag && !ok1) GiveUp(r.ho1, use, i1);
    if (r.ho2.flag && !ok2) GiveUp(r.ho2, use, i2);
    auto swap_lines = [&] {
        SwapProjectionLines(r);
        std::swap(i1, i2);
        std::swap(x1, x2);
    };
    const Point a1 = Pos(r.arr1), a2 = Pos(r.arr2);
    const bool d1 = r.arr1.direction != 0, d2 = r.arr2.direction != 0;
    if (d1 || d2) {
        // When a line's slot arrow is off it, the line is given up if the other slot already has
        // an arrow or a line. Otherwise it moves there, taking its crossing with it.
        if (r.ho1.flag && d1 && !OnLine(a1, r.ho1)) {
            if (d2 || r.ho2.flag)
                GiveUp(r.ho1, use, i1);
            else
                swap_lines();
        }
        if (r.ho2.flag && d2 && !OnLine(a2, r.ho2)) {
            if (d1 || r.ho1.flag)
                GiveUp(r.ho2, use, i2);
            else
                swap_lines();
        }
        const bool h1 = r.ho1.flag != 0, h2 = r.ho2.flag != 0;
        // Only one line and one arrow in different slots are checked further.
        if (h1 == h2 || d1 == d2) return 1;
        if ((h1 && d1) || (h2 && d2)) return 1;
        // Line and arrow contradict when their order along the dimension line disagrees with their
        // slots; both then change slots. E.g. a line in slot 1 crossing 8 from s1 and an arrow in
        // slot 2 at 3 from s1 give 3 < 8, so both swap.
        const bool contradicts = h1 ? Dist(s1, a2) < Dist(s1, x1) : Dist(s1, x2) < Dist(s1, a1);
        if (contradicts) {
            SwapArrows(r);
            swap_lines();
        }
        return 1;
    }
    // Without arrows, the lines are ordered along the dimension line. A lone line goes to slot 1
    // when nearer s1 and to slot 2 when nearer s2, and two lines are ordered by their crossing
    // distance from s1.
    const bool h1 = r.ho1.flag != 0, h2 = r.ho2.flag != 0;
    if (h1 && !h2) {
        if (Dist(x1, s2) < Dist(x1, s1)) swap_lines();
    } else if (h1 && h2) {
        if (Dist(s1, x2) < Dist(s1, x1)) swap_lines();
    } else if (h2) {
        if (Dist(x2, s2) > Dist(x2, s1)) swap_lines();
    }
    return 1;
}

bool ArrowsCompatible(int code_a, int dir_a, double size_a, int slot_a, int code_b, int dir_b, double size_b,
                      int slot_b) {
    // A missing arrow on either side matches anything. Otherwise kind and size (within 1e-5) must
    // agree.
    if (dir_a == 0 || dir_b == 0) return true;
    if (code_a != code_b || !(std::fabs(size_a - size_b) <= 1e-5)) return false;
    if (IsSymmetricArrow(code_a)) return true;
    // Asymmetric arrows in the same slot need the same direction, and in opposite slots opposite
    // directions, since SwapArrows flips 1 and 2 across slots. E.g. direction 1 in slot 1 matches
    // direction 2 in slot 2.
    if (slot_a == slot_b) return dir_a == dir_b;
    return (dir_a == 1 && dir_b == 2) || (dir_a == 2 && dir_b == 1);
}

void SwapArrows(SxfLinearDimFeature& r) {
    std::swap(r.arr1, r.arr2);
    for (SxfArrow* a : {&r.arr1, &r.arr2}) {
        // 3 − d maps 1 to 2 and 2 to 1, while 0 (no arrow) stays 0.
        if (a->direction != 0) a->direction = 3 - a->direction;
    }
}

void SwapProjectionLines(SxfLinearDimFeature& r) { std::swap(r.ho1, r.ho2); }

// ---- predicates -----------------------------------------------------------------------------

bool IntersectSegmentLines(const Point& a1, const Point& a2, const Point& b1, const Point& b2, Point& at) {
    double t1 = 0, t2 = 0;
    return sxfgeom::LineIntersection(a1, a2, b1, b2, at, t1, t2);
}

bool IsOnLineOf(const Point& p, const Point& s1, const Point& s2) {
    Point foot = p;
    // A point is on the line when its foot on the line equals it within PairNearlyEqual.
    sxfgeom::ProjectOntoLine(s1, s2, foot);
    return sxfgeom::PairNearlyEqual(foot.x, foot.y, p.x, p.y);
}

bool IsOnDimensionSegment(const Point& p, const Point& s1, const Point& s2) {
    // A point is on the segment when it is on its line and inside the bounding box of its ends.
    return IsOnLineOf(p, s1, s2) && sxfgeom::PointInBox(p.x, p.y, std::min(s1.x, s2.x), std::min(s1.y, s2.y),
                                                        std::max(s1.x, s2.x), std::max(s1.y, s2.y));
}

bool IsOnSegment(const Point& start, const Point& end, const Point& p) {
    return sxfgeom::PairNearlyEqual(p.x, p.y, start.x, start.y) ||
           sxfgeom::PairNearlyEqual(p.x, p.y, end.x, end.y) || sxfgeom::SameDirection(start, end, p);
}

// Codes 1, 6, 9 and 11 are the only ones treated as direction-dependent.
bool IsSymmetricArrow(int code) { return code != 1 && code != 6 && code != 9 && code != 11; }
bool IsBlankedArrowCode(int code) { return code == 1; }
bool IsBlankedBoxOrDotCode(int code) { return code == 2 || code == 3; }
