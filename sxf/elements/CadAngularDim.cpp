// Single angular dimensions: an arc through three points (kind 12) or by
// centre, radius and two angles (kind 31) written as one ANGULAR_DIMENSION
// that runs counter-clockwise from its start angle to its end angle, with the
// arrows in the slots of the ends they sit at.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "draftreader/draftreader.h"
#include "elements/CadDimensions.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfRecords.h"

using sxfgeom::Point;

namespace {

template <typename T>
T At(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

Point OnCircle(const Point& c, double r, double angle) {
    return Point{c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

bool Finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

bool RecordFinite(const SxfAngularDimFeature& r) {
    return Finite({r.center_x, r.center_y, r.radius, r.start_angle, r.end_angle, r.arr1.x, r.arr1.y,
                   r.arr1.scale, r.arr2.x, r.arr2.y, r.arr2.scale, r.text.text_x, r.text.text_y,
                   r.text.height, r.text.width, r.text.spc, r.text.angle, r.text.slant}) &&
           r.radius > 0;
}

// The angle of `p` seen from the centre, counted from `start` (radians,
// [0, 2pi)); within 1e-5 degrees of a full turn or of 0 it counts as 0.
double AngleFrom(const SxfAngularDimFeature& r, const SxfArrow& p, double start) {
    double a = sxfgeom::Direction(r.center_x, r.center_y, p.x, p.y) - start;
    sxfgeom::NormalizeRadians(a);
    if (sxfgeom::DegreesRoughlyEqual(a * sxfgeom::kRadToDeg, 0)) a = 0;
    return a;
}

}  // namespace

void CadAngularDim::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    DecodeDimensionArrows(At<int16_t>(rec, 307), At<int16_t>(rec, 309), At<double>(rec, 311), data.arrows);
    if (rec.prm_kind % 50 == 31) {
        data.centre_form = true;
        data.centre = Point{At<double>(rec, 319), At<double>(rec, 327)};
        data.radius = At<double>(rec, 335);
        data.angle_a = At<double>(rec, 343);
        data.angle_b = At<double>(rec, 351);
        // The direction flag, read as the arc by centre reads it: nonzero,
        // the arc runs counter-clockwise from angle a to angle b; 0, it runs
        // clockwise from a to b. The start point (and the start arrow) is
        // always at angle a.
        data.flag = At<uint8_t>(rec, 359);
        double span = data.flag != 0 ? data.angle_b - data.angle_a : data.angle_a - data.angle_b;
        if (std::isfinite(span)) sxfgeom::NormalizeRadians(span);
        const double middle = data.flag != 0 ? data.angle_a + span / 2 : data.angle_a - span / 2;
        data.a = OnCircle(data.centre, data.radius, data.angle_a);
        data.b = OnCircle(data.centre, data.radius, data.angle_b);
        data.c = OnCircle(data.centre, data.radius, middle);
    } else {
        data.a = Point{At<double>(rec, 319), At<double>(rec, 327)};
        data.c = Point{At<double>(rec, 335), At<double>(rec, 343)};
        data.b = Point{At<double>(rec, 351), At<double>(rec, 359)};
    }
    data.arrows.start = data.a;
    data.arrows.end = data.b;
    data.arrows.has_dimension_data = db_get_dim_exdata(h, record, data.arrows.dimension_data.data()) == 0;
}

namespace {

// Steps shared by both forms once centre, radius and the two angles of the
// start and end point (radians, draft) are known.
void FillFromArc(const CadAngularDim& e, const AffineTransform& figure, const AffineTransform& uniform,
                 const Point& centre, double radius, double angle_of_start, double angle_of_end, bool turned,
                 SxfAngularDimFeature& r) {
    const Point c = sxfgeom::ApplyTransform(figure, centre);
    r.center_x = c.x;
    r.center_y = c.y;
    r.radius = sxfgeom::ScaleUniform(figure, uniform, radius);
    double s = sxfgeom::TransformAngle(figure, uniform, angle_of_start);
    double t = sxfgeom::TransformAngle(figure, uniform, angle_of_end);
    if (turned) std::swap(s, t);
    r.start_angle = s * sxfgeom::kRadToDeg;
    r.end_angle = t * sxfgeom::kRadToDeg;
    const Point p1 = OnCircle(c, r.radius, s), p2 = OnCircle(c, r.radius, t);
    r.arr1 = SxfArrow{1, 0, p1.x, p1.y, 1.0};
    r.arr2 = SxfArrow{1, 0, p2.x, p2.y, 1.0};
    // The start arrow sits at the start point: slot 1, or slot 2 when the
    // record runs the other way; the end arrow likewise.
    const LinearDimData& d = e.data.arrows;
    if (d.start_arrow != 0 && d.start_side != 0) {
        SxfArrow& a = turned ? r.arr2 : r.arr1;
        MapDimensionArrow(d.start_arrow, d.start_side, d.start_size, turned, a);
    }
    if (d.end_arrow != 0 && d.end_side != 0) {
        SxfArrow& a = turned ? r.arr1 : r.arr2;
        MapDimensionArrow(d.end_arrow, d.end_side, d.end_size, turned, a);
    }
    sxfgeom::NormalizeDegrees(r.start_angle);
    sxfgeom::NormalizeDegrees(r.end_angle);
    sxfgeom::NormalizeDegrees(r.text.angle);
    sxfgeom::ClampDegrees85(r.text.slant);
}

}  // namespace

bool CadAngularDim::FillArcRecord(const AffineTransform& figure, const AffineTransform& uniform,
                                  SxfAngularDimFeature& r) const {
    if (data.centre_form) return FillArcRecordFromCentre(figure, uniform, r);
    FillCodes(r);
    if (!Finite({data.a.x, data.a.y, data.b.x, data.b.y, data.c.x, data.c.y})) return false;
    Point centre;
    double radius = 0, sa = 0, ea = 0;
    bool clockwise = false;
    // Three points on one line define no arc: no dimension is written.
    if (!sxfgeom::ArcFromThreePoints(data.a, data.c, data.b, centre, radius, sa, ea, clockwise)) return false;
    FillFromArc(*this, figure, uniform, centre, radius, sa, ea, clockwise, r);
    return RecordFinite(r);
}

bool CadAngularDim::FillArcRecordFromCentre(const AffineTransform& figure, const AffineTransform& uniform,
                                            SxfAngularDimFeature& r) const {
    FillCodes(r);
    if (!Finite({data.centre.x, data.centre.y, data.radius, data.angle_a, data.angle_b}) ||
        !(data.radius > 0))
        return false;
    // Flag 0: clockwise from a to b, written counter-clockwise from b to a
    // with the start arrow in slot 2.
    FillFromArc(*this, figure, uniform, data.centre, data.radius, data.angle_a, data.angle_b, data.flag == 0,
                r);
    return RecordFinite(r);
}

void ArrangeArcArrows(SxfAngularDimFeature& r) {
    const double start = r.start_angle * sxfgeom::kDegToRad;
    double span = (r.end_angle - r.start_angle) * sxfgeom::kDegToRad;
    sxfgeom::NormalizeRadians(span);
    const bool d1 = r.arr1.direction != 0, d2 = r.arr2.direction != 0;
    auto swap_arrows = [&r] {
        std::swap(r.arr1, r.arr2);
        for (SxfArrow* a : {&r.arr1, &r.arr2}) {
            if (a->direction != 0) a->direction = 3 - a->direction;
        }
    };
    if (d1 && d2) {
        if (AngleFrom(r, r.arr2, start) < AngleFrom(r, r.arr1, start)) swap_arrows();
        return;
    }
    auto at = [&](const SxfArrow& a, double angle) {
        double d = AngleFrom(r, a, start) - angle;
        sxfgeom::NormalizeRadiansSigned(d);
        return sxfgeom::DegreesRoughlyEqual(d * sxfgeom::kRadToDeg, 0);
    };
    if ((d1 && !sxfgeom::NearlyZero(span) && at(r.arr1, span)) || (d2 && at(r.arr2, 0))) swap_arrows();
}

void CadAngularDim::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    if (sxfgeom::IsDifferentScale(figure) && converter_->IsLooseGroupMember(record_)) {
        // The sheet phase writes it on the sheet; no report line for it.
        converter_->DetachFromGroup(record_);
        return;
    }
    SxfAngularDimFeature r;
    InitAngularDimRecord(r);
    ScopedDimConverter scope(converter_);
    if (!FillArcRecord(figure, uniform, r)) return;
    // A single element has no projection lines: only the arrow rules act.
    int i1 = -1, i2 = -1;
    ArrangeArcDimensionEnds(r, nullptr, i1, i2);
    if (converter_->Settings().errhojo_toline) RejectStrayArcProjectionLines(r, nullptr, i1, i2);
    CheckAngularDimRecord(r);
    const double tolerance = converter_->Settings().tolerance;
    for (SxfProjectionLine* l : {&r.ho1, &r.ho2})
        NormaliseProjectionLine(tolerance, l->flag, l->base_x, l->base_y, l->start_x, l->start_y, l->end_x,
                                l->end_y);
    int result = converter_->WriteFeature("ANGULAR_DIMENSION", &r);
    if (result < 0) SxfConverter::CheckLibraryResult(result);
}

bool CadAngularDim::Span(Point& centre, double& radius, double& start, double& end) const {
    if (data.centre_form) {
        if (!Finite({data.centre.x, data.centre.y, data.radius, data.angle_a, data.angle_b}) ||
            !(data.radius > 0))
            return false;
        centre = data.centre;
        radius = data.radius;
        // The direction flag: nonzero, counter-clockwise from angle a to
        // angle b; 0, clockwise from a to b, which is counter-clockwise from
        // b to a.
        start = data.flag != 0 ? data.angle_a : data.angle_b;
        end = data.flag != 0 ? data.angle_b : data.angle_a;
        return true;
    }
    if (!Finite({data.a.x, data.a.y, data.b.x, data.b.y, data.c.x, data.c.y})) return false;
    return sxfgeom::ArcSpanFromThreePoints(data.a, data.c, data.b, centre, radius, start, end);
}

int CadAngularDim::Sense() const {
    if (data.centre_form) {
        if (!Finite({data.centre.x, data.centre.y, data.radius, data.angle_a, data.angle_b}) ||
            !(data.radius > 0))
            return 0;
        // The direction flag: nonzero runs counter-clockwise from a to b.
        return data.flag != 0 ? 1 : -1;
    }
    if (!Finite({data.a.x, data.a.y, data.b.x, data.b.y, data.c.x, data.c.y})) return 0;
    return sxfgeom::Orientation(data.a, data.c, data.b);
}

void CadAngularDim::Reverse() {
    std::swap(data.a, data.b);
    LinearDimData& d = data.arrows;
    std::swap(d.start, d.end);
    std::swap(d.start_arrow, d.end_arrow);
    std::swap(d.start_side, d.end_side);
    std::swap(d.start_size, d.end_size);
    if (d.has_dimension_data) std::swap(d.dimension_data[1], d.dimension_data[2]);
    if (data.centre_form) {
        // The start point stays at angle a: the angles are exchanged and the
        // direction flag inverted, so the arc runs back over itself.
        std::swap(data.angle_a, data.angle_b);
        data.flag = data.flag != 0 ? 0 : 1;
    }
}

void SwapArrows(SxfAngularDimFeature& r) {
    std::swap(r.arr1, r.arr2);
    for (SxfArrow* a : {&r.arr1, &r.arr2}) {
        if (a->direction != 0) a->direction = 3 - a->direction;
    }
}

void SwapProjectionLines(SxfAngularDimFeature& r) { std::swap(r.ho1, r.ho2); }

namespace {

Point Start(const SxfProjectionLine& l) { return Point{l.start_x, l.start_y}; }
Point End(const SxfProjectionLine& l) { return Point{l.end_x, l.end_y}; }
Point Pos(const SxfArrow& a) { return Point{a.x, a.y}; }
bool OnLine(const Point& p, const SxfProjectionLine& l) { return IsOnLineOf(p, Start(l), End(l)); }

void DropLine(SxfProjectionLine& l, std::vector<DimMemberUse>* use, int& index) {
    l.flag = 0;
    if (use && index >= 0 && static_cast<size_t>(index) < use->size()) (*use)[index].used = 0;
    index = -1;
}

// The dimension arc of a record: centre, its points and the angles by which
// the ends are ordered.
struct ArcView {
    Point centre, start, middle, end;
    double from = 0;  // the start angle (radians)

    explicit ArcView(const SxfAngularDimFeature& r)
        : centre{r.center_x, r.center_y}, from(r.start_angle * sxfgeom::kDegToRad) {
        sxfgeom::ArcPoints(centre, r.radius, from, r.end_angle * sxfgeom::kDegToRad, start, middle, end);
    }
    // The angle of `p` seen from the centre, counted from the start angle.
    double Angle(const Point& p) const {
        double a = sxfgeom::Direction(centre.x, centre.y, p.x, p.y) - from;
        sxfgeom::NormalizeRadians(a);
        if (sxfgeom::DegreesRoughlyEqual(a * sxfgeom::kRadToDeg, 0)) a = 0;
        return a;
    }
    // Where a projection line's drawn line crosses the arc, when it does
    // within the arc.
    bool Crossing(const SxfProjectionLine& l, Point& at) const {
        at = Point{};
        if (!CrossingOnArc(Start(l), End(l), start, middle, end, at)) return false;
        return IsWithinArc(at, centre, start, end) && IsOnLineOf(at, Start(l), End(l));
    }
};

}  // namespace

int ArrangeArcDimensionEnds(SxfAngularDimFeature& r, std::vector<DimMemberUse>*, int& i1, int& i2) {
    ArrangeArcArrows(r);
    const bool d1 = r.arr1.direction != 0, d2 = r.arr2.direction != 0;
    const ArcView arc(r);
    if (d1 != d2) {
        Point x1, x2;
        if (r.ho1.flag && r.ho2.flag && arc.Crossing(r.ho1, x1) && arc.Crossing(r.ho2, x2)) {
            SxfProjectionLine first = r.ho1, second = r.ho2;
            int f = i1, s = i2;
            if (arc.Angle(Point{second.base_x, second.base_y}) <
                arc.Angle(Point{first.base_x, first.base_y})) {
                std::swap(first, second);
                std::swap(f, s);
            }
            if ((d1 && !OnLine(Pos(r.arr1), first) && OnLine(Pos(r.arr1), second)) ||
                (d2 && !OnLine(Pos(r.arr2), second) && OnLine(Pos(r.arr2), first))) {
                SwapArrows(r);
                r.ho1 = first;
                r.ho2 = second;
                i1 = f;
                i2 = s;
            }
        }
    }
    const bool a1 = r.arr1.direction != 0, a2 = r.arr2.direction != 0;
    const bool h1 = r.ho1.flag != 0, h2 = r.ho2.flag != 0;
    auto swap_lines = [&] {
        SwapProjectionLines(r);
        std::swap(i1, i2);
    };
    if ((h1 && a1 && OnLine(Pos(r.arr1), r.ho1)) || (h2 && a2 && OnLine(Pos(r.arr2), r.ho2))) return 1;
    if ((h1 && a2 && OnLine(Pos(r.arr2), r.ho1)) || (h2 && a1 && OnLine(Pos(r.arr1), r.ho2))) {
        swap_lines();
        return 1;
    }
    if (h1 != h2 && a1 != a2 && h1 == a1) {
        const SxfProjectionLine& l = h1 ? r.ho1 : r.ho2;
        const SxfArrow& a = a1 ? r.arr1 : r.arr2;
        if (!OnLine(Pos(a), l)) swap_lines();
    }
    return 1;
}

int RejectStrayArcProjectionLines(SxfAngularDimFeature& r, std::vector<DimMemberUse>* use, int& i1, int& i2) {
    const ArcView arc(r);
    // The crossings belong to the lines: a line moved to the other slot
    // takes its own crossing with it.
    Point x1, x2;
    if (r.ho1.flag && !arc.Crossing(r.ho1, x1)) DropLine(r.ho1, use, i1);
    if (r.ho2.flag && !arc.Crossing(r.ho2, x2)) DropLine(r.ho2, use, i2);
    auto swap_lines = [&] {
        SwapProjectionLines(r);
        std::swap(i1, i2);
        std::swap(x1, x2);
    };
    const bool d1 = r.arr1.direction != 0, d2 = r.arr2.direction != 0;
    if (d1 || d2) {
        if (r.ho1.flag && d1 && !OnLine(Pos(r.arr1), r.ho1)) {
            if (d2 || r.ho2.flag)
                DropLine(r.ho1, use, i1);
            else
                swap_lines();
        }
        if (r.ho2.flag && d2 && !OnLine(Pos(r.arr2), r.ho2)) {
            if (d1 || r.ho1.flag)
                DropLine(r.ho2, use, i2);
            else
                swap_lines();
        }
        const bool h1 = r.ho1.flag != 0, h2 = r.ho2.flag != 0;
        if (h1 == h2 || d1 == d2 || (h1 && d1) || (h2 && d2)) return 1;
        // One line and one arrow in different slots: when the slot-2 item
        // comes first along the arc, both move to the other slot.
        const Point first = h1 ? x1 : Pos(r.arr1);
        const Point second = h2 ? x2 : Pos(r.arr2);
        if (arc.Angle(second) < arc.Angle(first)) {
            SwapArrows(r);
            swap_lines();
        }
        return 1;
    }
    const bool h1 = r.ho1.flag != 0, h2 = r.ho2.flag != 0;
    if (h1 && h2) {
        if (arc.Angle(x2) < arc.Angle(x1)) swap_lines();
    } else if (h1 || h2) {
        // The distances of the crossing to the two ends of the arc.
        const double at = arc.Angle(h1 ? x1 : x2);
        double span = (r.end_angle - r.start_angle) * sxfgeom::kDegToRad;
        sxfgeom::NormalizeRadians(span);
        double to_start = at, to_end = at - span;
        sxfgeom::NormalizeRadiansSigned(to_start);
        sxfgeom::NormalizeRadiansSigned(to_end);
        if (h1 && std::fabs(to_end) < std::fabs(to_start)) swap_lines();
        if (h2 && std::fabs(to_start) < std::fabs(to_end)) swap_lines();
    }
    return 1;
}

bool IsWithinArc(const Point& p, const Point& centre, const Point& start, const Point& end) {
    if (IsOnDimensionSegment(p, centre, start) || IsOnDimensionSegment(p, centre, end)) return true;
    const double from = sxfgeom::Direction(centre.x, centre.y, start.x, start.y);
    auto counted = [&](const Point& q) {
        double a = sxfgeom::Direction(centre.x, centre.y, q.x, q.y) - from;
        sxfgeom::NormalizeRadians(a);
        if (sxfgeom::DegreesRoughlyEqual(a * sxfgeom::kRadToDeg, 0)) a = 0;
        return a;
    };
    return counted(p) <= counted(end);
}

bool CrossingOnArc(const Point& s1, const Point& s2, const Point& start, const Point& middle,
                   const Point& end, Point& at) {
    sxfgeom::Intersections x;
    if (!sxfgeom::ArcSegmentIntersections(start, middle, end, s1, s2, x)) return false;
    Point centre;
    if (!sxfgeom::CircleThroughThreePoints(start, middle, end, centre)) return false;
    if (sxfgeom::PairNearlyEqualStrict(x.p1.x, x.p1.y, x.p2.x, x.p2.y)) {
        at = x.p1;
        return true;
    }
    for (const Point& q : {x.p1, x.p2}) {
        if (IsOnDimensionSegment(q, s1, s2) && IsWithinArc(q, centre, start, end)) {
            at = q;
            return true;
        }
    }
    auto nearer = [&](const Point& q) {
        return std::min(sxfgeom::Distance(q.x, q.y, s1.x, s1.y), sxfgeom::Distance(q.x, q.y, s2.x, s2.y));
    };
    at = nearer(x.p2) < nearer(x.p1) ? x.p2 : x.p1;
    return true;
}
