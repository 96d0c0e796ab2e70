// Points, lines with their line symbols, and polylines.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "draftreader/draftreader.h"
#include "elements/CadShapes.h"
#include "sxf/SxfConverter.h"
#include "sxf/SymbolSheet.h"

using sxfgeom::Point;

namespace {

// Reads points, straight lines and polylines from the drawing records and writes them as SXF
// features. A line whose line type number is negative is looked up in the line symbol sheet and
// developed into separate strokes (markers, segments, arcs, circles), repeated every pitch along
// the line and cut at its end. If the symbol is missing or needs too many strokes, the line is
// written plain instead. Strokes go out through the temporary writers of lines, arcs and circles,
// so each piece passes through the same transforms and codes as an ordinary element. A three-point
// polyline that carries a stored arc note is written back as an arc while its points still match
// the note.
template <typename T>
T At(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

// Turns the line direction to its left normal, along which the symbol width is measured.
constexpr double kHalfPi = 1.5707963267948966;

// A stroke point turned by the line's direction and moved to the placement.
Point Place(const Point& base, double theta, double x, double y) {
    double r = sxfgeom::Hypot(x, y);
    double a = sxfgeom::VectorAngle(x, y) + theta;
    return Point{sxfgeom::PolarX(base.x, r, a), sxfgeom::PolarY(base.y, r, a)};
}

// The counter-clockwise middle of the arc from a to b about centre k.
Point MiddleOf(const Point& k, double r, const Point& a, const Point& b) {
    double a1 = sxfgeom::VectorAngle(a.x - k.x, a.y - k.y);
    double a2 = sxfgeom::VectorAngle(b.x - k.x, b.y - k.y);
    if (a2 < a1) a2 += sxfgeom::kTwoPi;
    double m = (a1 + a2) / 2;
    return Point{k.x + r * std::cos(m), k.y + r * std::sin(m)};
}

// A crossing parameter counts only when strictly inside its piece. Hits within 1e-5 of the start,
// or exactly at 1, are not treated as cuts.
bool Interior(double s) { return s > 1e-5 && s < 1; }

// The cut of the strokes of one line symbol at the line's end: the end
// perpendicular runs from e1 (the end point) w along the left normal. With
// a width of 0 there is no perpendicular; the cut is then made by the
// projection onto the line instead (a point lies beyond the end when its
// distance along the line passes the line's length).
struct EndCut {
    Point s, e1, e2;
    double length = 0, theta = 0;
    bool has_width = true;

    // Callers keep a stroke point only on -1 (before the end), with 0 meaning on the cut and 1
    // beyond it. Without a width, the test is the point's projection along the line minus the
    // length, with a band of 1e-5 counted as on the cut.
    int Side(const Point& p) const {
        if (has_width) return sxfgeom::SideOfLine(e1, p, e2);
        double along = (p.x - s.x) * std::cos(theta) + (p.y - s.y) * std::sin(theta) - length;
        return along > 1e-5 ? 1 : along >= -1e-5 ? 0 : -1;
    }
};

}  // namespace

// ---- points -----------------------------------------------------------------------

void CadPointMarker::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // The position is the two doubles at offsets 8 and 16 of the record.
    point = Point{At<double>(rec, 8), At<double>(rec, 16)};
    line_ = ltype_ex2{};  // a point carries its position where others carry line attributes
}

void CadPointMarker::Write(const AffineTransform& figure, const AffineTransform&, int32_t, int) {
    SxfPointMarkerFeature r;
    InitPointMarkerRecord(r);
    r.layer = converter_->GetLayerCode(layer_);
    r.color = converter_->GetColourCode(pen_, layer_);
    // The marker is written at the transformed position with marker code 3, no rotation and scale
    // 1.
    Point p = sxfgeom::ApplyTransform(figure, point);
    r.start_x = p.x;
    r.start_y = p.y;
    r.marker_code = 3;
    double angle = 0;
    r.rotate_angle = sxfgeom::NormalizeDegrees(angle);
    r.scale = 1.0;
    WriteChecked("POINT_MARKER", &r);
}

// ---- lines ------------------------------------------------------------------------

void CadLine::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // Both end points are doubles at fixed record offsets 307 to 331.
    start = Point{At<double>(rec, 307), At<double>(rec, 315)};
    end = Point{At<double>(rec, 323), At<double>(rec, 331)};
    // Dimension extra data is marked present only when the database call returns 0.
    has_dimension_data = db_get_dim_exdata(h, record, dimension_data.data()) == 0;
}

void CadLine::WriteTemporary(SxfConverter* c, int32_t layer, int16_t pen, const Point& a, const Point& b,
                             const AffineTransform& figure, const AffineTransform& uniform) {
    // A throwaway line with the given layer, pen and a default line type, written through Write;
    // it carries one stroke piece of a line symbol.
    CadLine line(2);
    line.SetConverter(c);
    line.SetAttributes(layer, pen, ltype_ex2{});
    line.start = a;
    line.end = b;
    line.Write(figure, uniform, 0, 0);
}

void CadLine::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer, int) {
    ApplyLayerOverride(layer);
    SxfLineFeature r;
    InitLineRecord(r);
    // Codes are filled before developing, so the symbol's markers can reuse the record's layer and
    // colour.
    FillCodes(r);
    // A negative line type number names symbol -lno. The symbol is developed only when a sheet is
    // loaded, and any failure to develop falls back to the plain line below.
    if (line_.lno < 0 && converter_->LineSymbolSheet() &&
        DevelopLineSymbol(static_cast<int16_t>(-line_.lno), figure, uniform, r)) {
        return;
    }
    WritePlain(figure, r);
}

void CadLine::WritePlain(const AffineTransform& figure, SxfLineFeature& r) {
    // Only the two ends are set here, both through the figure transform; the rest of r stays as
    // the caller filled it.
    Point a = sxfgeom::ApplyTransform(figure, start);
    Point b = sxfgeom::ApplyTransform(figure, end);
    r.start_x = a.x;
    r.start_y = a.y;
    r.end_x = b.x;
    r.end_y = b.y;
    WriteChecked("LINE", &r);
}

// Counts placements k = 0, 1, ... with k × pitch < length. It gives 0 for a length that is not
// positive (NaN included), 1 for an unusable pitch, and -1 when the count would pass cap. E.g.
// length 10 and pitch 3 give ceil 4, with placements at 0, 3, 6 and 9; length 9 and pitch 3 give
// 3, since 9 is not below 9.
int64_t LineSymbolPlacements(double length, double pitch, int64_t cap) {
    if (!(length > 0)) return 0;
    if (!std::isfinite(pitch) || pitch <= 0) return 1;
    // k = 0, 1, ... while k x pitch < length (the placement at 0 always made).
    double n = std::ceil(length / pitch);
    // The negated comparison also rejects a NaN count.
    if (!(n <= static_cast<double>(cap))) return -1;
    auto count = static_cast<int64_t>(n);
    if (count < 1) count = 1;
    // Guard the rounding of the division: k x pitch < length decides.
    while (count > 1 && static_cast<double>(count - 1) * pitch >= length) --count;
    while (static_cast<double>(count) * pitch < length) ++count;
    return count;
}

bool CadLine::DevelopLineSymbol(int16_t number, const AffineTransform& figure, const AffineTransform& uniform,
                                const SxfLineFeature& rec) {
    SymbolSheet* sheet = converter_->LineSymbolSheet();
    SymbolHeader header;
    // An unknown symbol number returns false, so the caller writes the plain line.
    if (!FindLineSymbol(*sheet, number, header)) return false;
    EndCut cut;
    cut.s = start;
    cut.length = sxfgeom::Distance(start.x, start.y, end.x, end.y);
    cut.theta = sxfgeom::VectorAngle(end.x - start.x, end.y - start.y);
    // The cut's end point is rebuilt from start, length and angle rather than copied from end.
    cut.e1 = Point{start.x + cut.length * std::cos(cut.theta), start.y + cut.length * std::sin(cut.theta)};
    // value2 of the header is the width of the end cut. A zero or non-finite width switches the
    // cut to the projection test.
    double w = header.value2;
    cut.has_width = std::isfinite(w) && w != 0;
    cut.e2 =
        Point{cut.e1.x + w * std::cos(cut.theta + kHalfPi), cut.e1.y + w * std::sin(cut.theta + kHalfPi)};
    // value1 of the header is the pitch between placements.
    const double pitch = header.value1;
    int64_t placements = LineSymbolPlacements(cut.length, pitch, kLineSymbolPlacementCap);
    // A pitch too fine for the line: the plain line (the cap bounds the
    // strokes written for one line, whatever the sheet says).
    if (placements < 0 || placements * std::max<int64_t>(header.count, 1) > kLineSymbolPlacementCap)
        return false;
    // With no usable pitch there is a single placement, so only offset 0 is ever used.
    const double step = std::isfinite(pitch) && pitch > 0 ? pitch : 0;

    auto write_arc = [&](const Point& a, const Point& b, const Point& c) {
        CadArc::WriteTemporary(converter_, layer_, pen_, a, b, c, figure, uniform);
    };
    // Skips a piece whose three points are collinear, as that arc would be degenerate.
    auto arc_piece = [&](const Point& a, const Point& b, const Point& c) {
        if (sxfgeom::SideOfLine(a, b, c) != 0) write_arc(a, b, c);
    };

    // Each stroke record is read once from the sheet, in sequence, and then placed at every
    // placement. A failed read ends the loop, and the symbol still counts as developed.
    for (int16_t i = 0; i < header.count; ++i) {
        unsigned char raw[kSymbolRecordSize];
        if (!NextLineSymbolRecord(*sheet, raw)) break;
        int16_t kind = 0;
        float v[6] = {};
        // A record is a 16-bit kind followed by six floats: up to three stroke points in symbol
        // coordinates, or a centre and radius for a circle.
        std::memcpy(&kind, raw, 2);
        std::memcpy(v, raw + 2, sizeof v);
        for (int64_t k = 0; k < placements; ++k) {
            double offset = static_cast<double>(k) * step;
            Point base{start.x + offset * std::cos(cut.theta), start.y + offset * std::sin(cut.theta)};
            Point p1 = Place(base, cut.theta, v[0], v[1]);
            Point p2 = Place(base, cut.theta, v[2], v[3]);
            Point p3 = Place(base, cut.theta, v[4], v[5]);
            switch (kind) {
                case 1: {
                    // Kind 1, a point marker, is kept only when strictly before the end. It takes
                    // layer and colour from the line's record.
                    if (cut.Side(p1) != -1) break;
                    SxfPointMarkerFeature r;
                    InitPointMarkerRecord(r);
                    r.layer = rec.layer;
                    r.color = rec.color;
                    Point p = sxfgeom::ApplyTransform(figure, p1);
                    r.start_x = p.x;
                    r.start_y = p.y;
                    r.marker_code = 3;
                    r.rotate_angle = 0;
                    r.scale = 1.0;
                    WriteChecked("POINT_MARKER", &r);
                    break;
                }
                case 2: {
                    Point a = p1, b = p2;
                    int sa = cut.Side(a), sb = cut.Side(b);
                    if (sa + sb > 0) break;  // wholly beyond the end, or on it and beyond
                    // A segment lying wholly on the cut is dropped.
                    if (sa == 0 && sb == 0) break;
                    // With one end beyond the cut, that end moves to the crossing with the cut
                    // line. Without a width, the cut line is the perpendicular through e1, with
                    // direction (-sin, cos) of theta. E.g. a segment from 2 to 7 along a line of
                    // length 5 ends at 5.
                    if (sa == 1 || sb == 1) {
                        Point x;
                        double t1, t2;
                        bool crossed = cut.has_width
                                           ? sxfgeom::LineIntersection(a, b, cut.e1, cut.e2, x, t1, t2)
                                           : sxfgeom::LineIntersection(a, b, cut.e1,
                                                                       Point{cut.e1.x - std::sin(cut.theta),
                                                                             cut.e1.y + std::cos(cut.theta)},
                                                                       x, t1, t2);
                        // Parallel lines give no crossing, and the segment is dropped.
                        if (!crossed) break;
                        (sa == 1 ? a : b) = x;
                    }
                    WriteTemporary(converter_, layer_, pen_, a, b, figure, uniform);
                    break;
                }
                case 3: {
                    // Kind 3 is an arc from p1 through p2 to p3. Its ends are swapped when p3 lies
                    // on the -1 side of p1–p2, so every arc has one orientation for MiddleOf
                    // below.
                    Point a = p1, b = p2, c = p3;
                    if (sxfgeom::SideOfLine(a, b, c) == -1) std::swap(a, c);
                    int sb = cut.Side(b);
                    sxfgeom::Intersections x;
                    // Crossings with the cut are sought only when the cut has a width. Otherwise
                    // the arc is kept or dropped whole by its middle point.
                    bool found =
                        cut.has_width && sxfgeom::ArcSegmentIntersections(a, b, c, cut.e1, cut.e2, x);
                    bool in1 = found && Interior(x.s1), in2 = found && Interior(x.s2);
                    Point k;
                    if ((in1 || in2) && sxfgeom::CircleThroughThreePoints(a, b, c, k)) {
                        double r = sxfgeom::Distance(a.x, a.y, k.x, k.y);
                        int sa = cut.Side(a);
                        // With two crossings and an arc that starts before the end, the arc leaves
                        // and comes back. The returning piece, from the second crossing to c, is
                        // written on its own, and the first piece ends at the first crossing.
                        // Otherwise only the stretch between the crossings is kept.
                        if (in1 && in2) {
                            if (sa == -1) {
                                arc_piece(x.p2, MiddleOf(k, r, x.p2, c), c);
                                c = x.p1;
                            } else {
                                c = x.p2;
                                a = x.p1;
                            }
                        } else {
                            // With one crossing, the end lying beyond the cut moves to the
                            // crossing; that end is c when a is before the cut.
                            const Point& at = in1 ? x.p1 : x.p2;
                            (sa == -1 ? c : a) = at;
                        }
                        // The middle is recomputed on the circle, so the trimmed arc passes
                        // through its own middle.
                        b = MiddleOf(k, r, a, c);
                        write_arc(a, b, c);
                    } else if (sb == -1) {
                        write_arc(a, b, c);
                    }
                    break;
                }
                case 4: {
                    // Kind 4 is a circle with centre p1 and radius v[2].
                    Point q = p1;
                    double rho = v[2];
                    sxfgeom::Intersections x;
                    bool found =
                        cut.has_width && sxfgeom::CircleSegmentIntersections(cut.e1, cut.e2, q, rho, x);
                    // With no crossing strictly inside the cut segment, the circle is kept whole
                    // or dropped whole.
                    if (!found || (!Interior(x.t1) && !Interior(x.t2))) {
                        // Kept when its centre lies before the end.
                        if (cut.has_width ? sxfgeom::SideOfLine(cut.e1, cut.e2, q) == 1 : cut.Side(q) == -1) {
                            CadCircle::WriteTemporary(converter_, layer_, pen_, q, rho, figure, uniform);
                        }
                        break;
                    }
                    // m1 and m2 are the middles of the two arcs into which the crossings split the
                    // circle. The arc whose middle lies on side 1 of the cut is written.
                    Point m1 = MiddleOf(q, rho, x.p1, x.p2);
                    Point m2 = MiddleOf(q, rho, x.p2, x.p1);
                    if (sxfgeom::SideOfLine(cut.e1, cut.e2, m1) == 1) {
                        arc_piece(x.p1, m1, x.p2);
                    } else if (sxfgeom::SideOfLine(cut.e1, cut.e2, m2) == 1) {
                        arc_piece(x.p1, m2, x.p2);
                    }
                    break;
                }
                // Unknown kinds are skipped.
                default:
                    break;
            }
        }
    }
    return true;
}

// ---- polylines --------------------------------------------------------------------

void CadPolyline::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    points = ReadPoints(h, source);
    note_valid = false;
    // Only a three-point polyline can carry an arc note.
    if (points.size() != 3) return;
    unsigned char b[92] = {};
    // The note is 92 bytes of extra data under id -5. A short or failed read leaves the note
    // invalid.
    if (db_get_prim_exdata(h, record, -5, b, sizeof b) != static_cast<int32_t>(sizeof b)) return;
    double v[5];
    // The layout is five doubles (centre x and y, radius, start and end angles), a 4-byte
    // direction at byte 40, then three x, y double pairs at bytes 44, 60 and 76.
    std::memcpy(v, b, sizeof v);
    note.cx = v[0], note.cy = v[1], note.radius = v[2], note.start = v[3], note.end = v[4];
    std::memcpy(&note.direction, b + 40, 4);
    for (int i = 0; i < 3; ++i) {
        double xy[2];
        std::memcpy(xy, b + 44 + 16 * i, sizeof xy);
        note.points[i] = Point{xy[0], xy[1]};
    }
    note_valid = true;
}

void CadPolyline::Write(const AffineTransform& figure, const AffineTransform&, int32_t layer, int) {
    ApplyLayerOverride(layer);
    // The note is used only while all three transformed points match its stored points, so a
    // polyline whose points have moved is written as a polyline.
    if (note_valid && points.size() == 3) {
        bool same = true;
        for (int i = 0; i < 3 && same; ++i) {
            Point p = sxfgeom::ApplyTransform(figure, points[static_cast<size_t>(i)]);
            same = sxfgeom::PairNearlyEqual12(p.x, p.y, note.points[i].x, note.points[i].y);
        }
        if (same) {
            SxfArcFeature r;
            InitArcRecord(r);
            FillCodes(r);
            // The note's values go out without the figure transform, since its points were
            // compared after the transform.
            r.center_x = note.cx;
            r.center_y = note.cy;
            r.radius = note.radius;
            r.direction = note.direction;
            r.start_angle = note.start;
            r.end_angle = note.end;
            CheckNoText(&r);
            int result = converter_->WriteFeature("ARC", &r);
            // The restore is reported, with the untransformed points, only when the library
            // accepted the arc.
            if (result < 0) {
                SxfConverter::CheckLibraryResult(result);
            } else {
                converter_->Report(ReportText::ArcRestored, points[0].x, points[0].y, points[1].x,
                                   points[1].y, points[2].x, points[2].y);
            }
            return;
        }
    }
    // A polyline of fewer than two points writes nothing.
    if (points.size() < 2) return;
    std::vector<double> xs, ys;
    for (const Point& q : points) {
        Point p = sxfgeom::ApplyTransform(figure, q);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    SxfPolylineFeature r;
    InitPolylineRecord(r);
    FillCodes(r);
    r.number = static_cast<int>(xs.size());
    // r only points into xs and ys, so both must live until WriteChecked returns.
    r.x = xs.data();
    r.y = ys.data();
    WriteChecked("POLYLINE", &r);
}
