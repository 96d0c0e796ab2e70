// Circles, arcs and ellipses: their forms on layer groups whose x and y
// scales differ, and the exact values an earlier import noted put back.
#include <cmath>
#include <cstring>

#include "draftreader/draftreader.h"
#include "elements/CadShapes.h"
#include "sxf/SxfConverter.h"

using sxfgeom::kRadToDeg;
using sxfgeom::Point;

namespace {

// Reads a T from the record's byte block at a byte offset; memcpy copies it without needing
// alignment, so odd offsets such as 307 work.
template <typename T>
T At(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

// False at the first NaN or infinity in the list; an empty list gives true.
bool Finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Replaces `value` by the note's written value when it agrees with the
// compared value.
template <typename Same>
void FromNote(double& value, double written, double compared, Same same) {
    if (same(value, compared)) value = written;
}

// Pair form: both coordinates are replaced together or neither is, so a centre is never half taken
// from the note.
void FromNote(double& x, double& y, double wx, double wy, double cx, double cy,
              bool (*same)(double, double, double, double)) {
    if (same(x, y, cx, cy)) {
        x = wx;
        y = wy;
    }
}

}  // namespace

// ---- circles --------------------------------------------------------------------------

void CadCircle::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // The circle's fields follow the shared part of the record as 8-byte doubles: centre x at 307,
    // y at 315, radius at 323.
    centre = Point{At<double>(rec, 307), At<double>(rec, 315)};
    radius = At<double>(rec, 323);
}

void CadCircle::WriteTemporary(SxfConverter* c, int32_t layer, int16_t pen, const Point& centre,
                               double radius, const AffineTransform& figure, const AffineTransform& uniform) {
    // Builds a circle that comes from no database record and writes it at once; Write receives
    // layer 0 and the caller's transforms.
    CadCircle circle(4);
    circle.SetConverter(c);
    circle.SetAttributes(layer, pen, ltype_ex2{});
    circle.centre = centre;
    circle.radius = radius;
    circle.Write(figure, uniform, 0, 0);
}

void CadCircle::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer, int) {
    ApplyLayerOverride(layer);
    // !(radius > 0) also rejects a NaN radius, so a zero, negative or damaged circle writes
    // nothing.
    if (!Finite({centre.x, centre.y, radius}) || !(radius > 0)) return;
    Point c = sxfgeom::ApplyTransform(figure, centre);
    // Under unequal x and y scales a circle can only be drawn as an axis-aligned ellipse: each
    // radius is scaled by its own axis and the rotation is 0.
    if (sxfgeom::IsDifferentScale(figure)) {
        converter_->Report(ReportText::DiffScaleCircleToEllipse);
        SxfEllipseFeature r;
        InitEllipseRecord(r);
        FillCodes(r);
        r.center_x = c.x;
        r.center_y = c.y;
        r.radius_x = sxfgeom::ScaleX(figure, uniform, radius);
        r.radius_y = sxfgeom::ScaleY(figure, uniform, radius);
        r.rotation_angle = 0;
        WriteChecked("ELLIPSE", &r);
        return;
    }
    SxfCircleFeature r;
    InitCircleRecord(r);
    FillCodes(r);
    r.center_x = c.x;
    r.center_y = c.y;
    r.radius = sxfgeom::ScaleUniform(figure, uniform, radius);
    WriteChecked("CIRCLE", &r);
}

// ---- arcs -----------------------------------------------------------------------------

void CadArc::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // Kinds are taken modulo 50, so for example 80 and 30 both give 30, the centre form; every
    // other kind is read as the three-point form and stored as 3.
    record_kind = static_cast<int16_t>(rec.prm_kind % 50);
    if (record_kind == 30) {
        centre = Point{At<double>(rec, 307), At<double>(rec, 315)};
        radius = At<double>(rec, 323);
        angle1 = At<double>(rec, 331);
        angle2 = At<double>(rec, 339);
        direction = At<uint8_t>(rec, 347);
        // The flag picks which stored angle is the start point: set gives start at angle1 and end
        // at angle2, clear swaps them. Example: angle1 = 0, angle2 = π/2 and flag clear put start
        // at (cx, cy + r) and end at (cx + r, cy).
        double g = direction != 0 ? angle1 : angle2;
        double k = direction != 0 ? angle2 : angle1;
        start = Point{centre.x + radius * std::cos(g), centre.y + radius * std::sin(g)};
        end = Point{centre.x + radius * std::cos(k), centre.y + radius * std::sin(k)};
        // The middle point is at the mean of the two stored angles, whatever the direction flag.
        double m = (angle1 + angle2) / 2;
        middle = Point{centre.x + radius * std::cos(m), centre.y + radius * std::sin(m)};
    } else {
        record_kind = 3;
        start = Point{At<double>(rec, 307), At<double>(rec, 315)};
        middle = Point{At<double>(rec, 323), At<double>(rec, 331)};
        end = Point{At<double>(rec, 339), At<double>(rec, 347)};
    }
    // Reset on every Read so a note from an earlier record is never applied to this one.
    note_valid = false;
    if (converter_ && converter_->Settings().back_note) {
        double v[10];
        // The note block is ten doubles (80 bytes) and is taken only at exactly that size;
        // `written` is copied from the start of the block and `compared` from the sixth double on.
        if (db_get_prim_exdata(h, record, -5, v, sizeof v) == static_cast<int32_t>(sizeof v)) {
            std::memcpy(note.written, v, sizeof note.written);
            std::memcpy(note.compared, v + 5, sizeof note.compared);
            note_valid = true;
        }
    }
}

void CadArc::WriteTemporary(SxfConverter* c, int32_t layer, int16_t pen, const Point& start,
                            const Point& middle, const Point& end, const AffineTransform& figure,
                            const AffineTransform& uniform) {
    // Write takes the three-point branch whenever record_kind is not 30, so only start, middle and
    // end need setting here.
    CadArc arc(3);
    arc.SetConverter(c);
    arc.SetAttributes(layer, pen, ltype_ex2{});
    arc.start = start;
    arc.middle = middle;
    arc.end = end;
    arc.Write(figure, uniform, 0, 0);
}

void CadArc::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer, int) {
    ApplyLayerOverride(layer);
    Point c;
    double r = 0, a1 = 0, a2 = 0;
    int dir = 0;
    if (record_kind == 30) {
        c = centre;
        r = radius;
        a1 = angle1;
        a2 = angle2;
        // In the three-point branch dir is 1 for clockwise. A set direction flag therefore maps to
        // 0, like a counter-clockwise three-point arc.
        dir = direction != 0 ? 0 : 1;
    } else {
        // A temporary arc (kind 0) is an arc through its three points.
        bool clockwise = false;
        if (!Finite({start.x, start.y, middle.x, middle.y, end.x, end.y})) return;
        if (!sxfgeom::ArcFromThreePoints(start, middle, end, c, r, a1, a2, clockwise)) {
            // Three points on one line define no arc: the line from the
            // first to the last point stands for it.
            Point p = sxfgeom::ApplyTransform(figure, start), q = sxfgeom::ApplyTransform(figure, end);
            // A collinear set whose end points coincide after the transform would be a zero-length
            // line, so nothing is written.
            if (p.x == q.x && p.y == q.y) return;
            SxfLineFeature line;
            InitLineRecord(line);
            FillCodes(line);
            line.start_x = p.x;
            line.start_y = p.y;
            line.end_x = q.x;
            line.end_y = q.y;
            WriteChecked("LINE", &line);
            return;
        }
        dir = clockwise ? 1 : 0;
    }
    // This check covers both branches, including a centre form read with a damaged or non-positive
    // radius.
    if (!Finite({c.x, c.y, r, a1, a2}) || !(r > 0)) return;
    Point pc = sxfgeom::ApplyTransform(figure, c);
    // The angles go through the figure transform before the conversion to degrees, so a mirrored
    // or rotated group changes them as it changes the centre.
    double sa = sxfgeom::TransformAngle(figure, uniform, a1) * kRadToDeg;
    double ea = sxfgeom::TransformAngle(figure, uniform, a2) * kRadToDeg;
    sxfgeom::NormalizeDegrees(sa);
    sxfgeom::NormalizeDegrees(ea);
    // Under unequal scales the arc becomes an axis-aligned elliptic arc with per-axis radii. The
    // back note is not applied on this path.
    if (sxfgeom::IsDifferentScale(figure)) {
        converter_->Report(ReportText::DiffScaleArcToEllipseArc);
        SxfEllipseArcFeature e;
        InitEllipseArcRecord(e);
        FillCodes(e);
        e.center_x = pc.x;
        e.center_y = pc.y;
        e.radius_x = sxfgeom::ScaleX(figure, uniform, r);
        e.radius_y = sxfgeom::ScaleY(figure, uniform, r);
        e.direction = dir;
        double rotation = 0;
        e.rotation_angle = sxfgeom::NormalizeDegrees(rotation);
        e.start_angle = sa;
        e.end_angle = ea;
        WriteChecked("ELLIPSE_ARC", &e);
        return;
    }
    SxfArcFeature a;
    InitArcRecord(a);
    FillCodes(a);
    a.center_x = pc.x;
    a.center_y = pc.y;
    a.radius = sxfgeom::ScaleUniform(figure, uniform, r);
    a.direction = dir;
    a.start_angle = sa;
    a.end_angle = ea;
    // The note is applied only after conversion: each value whose converted result matches the
    // note's compared value within tolerance takes the exact written value instead.
    if (note_valid) {
        const double* w = note.written;
        const double* k = note.compared;
        FromNote(a.center_x, a.center_y, w[0], w[1], k[0], k[1], sxfgeom::PairNearlyEqual12);
        FromNote(a.radius, w[2], k[2], sxfgeom::NearlyEqual12);
        FromNote(a.start_angle, w[3], k[3], sxfgeom::DegreesNearlyEqual);
        FromNote(a.end_angle, w[4], k[4], sxfgeom::DegreesNearlyEqual);
    }
    WriteChecked("ARC", &a);
}

// ---- ellipses -------------------------------------------------------------------------

void CadEllipse::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // The ellipse's fields are 8-byte doubles from offset 307 to 355, followed by a one-byte
    // direction flag at 363.
    centre = Point{At<double>(rec, 307), At<double>(rec, 315)};
    radius_a = At<double>(rec, 323);
    radius_b = At<double>(rec, 331);
    rotation = At<double>(rec, 339);
    start = At<double>(rec, 347);
    end = At<double>(rec, 355);
    direction = At<uint8_t>(rec, 363);
    note_valid = false;
    if (converter_ && converter_->Settings().back_note) {
        double v[6];
        // The ellipse's note is six doubles (48 bytes) and, like the arc's, is refused at any
        // other size.
        if (db_get_prim_exdata(h, record, -5, v, sizeof v) == static_cast<int32_t>(sizeof v)) {
            note = EllipseNote{v[0], v[1], v[2], v[3], v[4], v[5]};
            note_valid = true;
        }
    }
}

void CadEllipse::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer, int) {
    ApplyLayerOverride(layer);
    if (!Finite({centre.x, centre.y, radius_a, radius_b, rotation, start, end}) || !(radius_a > 0) ||
        !(radius_b > 0)) {
        return;
    }
    double theta = sxfgeom::TransformAngle(figure, uniform, rotation) * kRadToDeg;
    sxfgeom::NormalizeDegrees(theta);
    // The span runs in the flag's direction: start 0 and end 2π give 2π with the flag set, so the
    // ellipse is whole. With the flag clear they give −2π, and it is drawn as an arc.
    const double span = direction != 0 ? end - start : start - end;
    const bool whole = sxfgeom::NearlyZero15(span - sxfgeom::kTwoPi);
    const int dir = direction != 0 ? 0 : 1;
    Point pc = sxfgeom::ApplyTransform(figure, centre);
    // Start and end are only converted to degrees here; unlike the rotation, they are not passed
    // through TransformAngle.
    double sa = start * kRadToDeg, ea = end * kRadToDeg;

    if (sxfgeom::IsDifferentScale(figure)) {
        // A rotated ellipse cannot keep its shape under unequal axis scales. It is reported and
        // detached only when it is a loose group member; in every case nothing is written here.
        if (!sxfgeom::DegreesNearlyEqual(theta, 0)) {
            // Its axes do not follow the layer group's: it moves to the sheet.
            if (converter_->IsLooseGroupMember(record_)) {
                converter_->Report(whole ? ReportText::DiffScaleEllipseToSheet
                                         : ReportText::DiffScaleEllipseArcToSheet);
                converter_->DetachFromGroup(record_);
            }
            return;
        }
        double rx = sxfgeom::ScaleX(figure, uniform, radius_a);
        double ry = sxfgeom::ScaleY(figure, uniform, radius_b);
        // Radius a is scaled by x and radius b by y. When the results are strictly equal the shape
        // is a true circle, for example a = 2, b = 1 with x scale 1 and y scale 2.
        if (sxfgeom::NearlyEqualStrict(rx, ry)) {
            if (note_valid) {
                // The note's field is passed as both written and compared. A value is therefore
                // replaced only when it already lies near the noted one, e.g. 9.9999999999 becomes
                // the noted 10.
                FromNote(pc.x, pc.y, note.cx, note.cy, note.cx, note.cy, sxfgeom::PairNearlyEqual);
                FromNote(rx, note.rx, note.rx, sxfgeom::NearlyEqual);
            }
            if (whole) {
                converter_->Report(ReportText::DiffScaleEllipseToCircle);
                SxfCircleFeature r;
                InitCircleRecord(r);
                FillCodes(r);
                r.center_x = pc.x;
                r.center_y = pc.y;
                r.radius = rx;
                WriteChecked("CIRCLE", &r);
                return;
            }
            converter_->Report(ReportText::DiffScaleEllipseArcToArc);
            if (note_valid) {
                // The looser degree test is used for the angles of an ellipse arc that has become
                // a circular arc.
                FromNote(sa, note.start, note.start, sxfgeom::DegreesRoughlyEqual);
                FromNote(ea, note.end, note.end, sxfgeom::DegreesRoughlyEqual);
            }
            SxfArcFeature r;
            InitArcRecord(r);
            FillCodes(r);
            r.center_x = pc.x;
            r.center_y = pc.y;
            r.radius = rx;
            r.direction = dir;
            r.start_angle = sxfgeom::NormalizeDegrees(sa);
            r.end_angle = sxfgeom::NormalizeDegrees(ea);
            WriteChecked("ARC", &r);
            return;
        }
        // A stretched but unrotated ellipse keeps separate radii and uses the tighter 12-digit
        // tests for them.
        if (note_valid) {
            FromNote(pc.x, pc.y, note.cx, note.cy, note.cx, note.cy, sxfgeom::PairNearlyEqual);
            FromNote(rx, note.rx, note.rx, sxfgeom::NearlyEqual12);
            FromNote(ry, note.ry, note.ry, sxfgeom::NearlyEqual12);
            FromNote(sa, note.start, note.start, sxfgeom::DegreesNearlyEqual);
            FromNote(ea, note.end, note.end, sxfgeom::DegreesNearlyEqual);
        }
        WriteEllipse(pc, rx, ry, theta, whole, dir, sa, ea);
        return;
    }
    // Equal scales: both radii scale alike, and the note uses the plain tolerances.
    double rx = sxfgeom::ScaleUniform(figure, uniform, radius_a);
    double ry = sxfgeom::ScaleUniform(figure, uniform, radius_b);
    if (note_valid) {
        FromNote(pc.x, pc.y, note.cx, note.cy, note.cx, note.cy, sxfgeom::PairNearlyEqual);
        FromNote(rx, note.rx, note.rx, sxfgeom::NearlyEqual);
        FromNote(ry, note.ry, note.ry, sxfgeom::NearlyEqual);
        FromNote(sa, note.start, note.start, sxfgeom::DegreesRoughlyEqual);
        FromNote(ea, note.end, note.end, sxfgeom::DegreesRoughlyEqual);
    }
    WriteEllipse(pc, rx, ry, theta, whole, dir, sa, ea);
}

void CadEllipse::WriteEllipse(const Point& c, double rx, double ry, double theta, bool whole, int dir,
                              double sa, double ea) {
    // Theta is normalised again, so a caller may pass it in any range.
    sxfgeom::NormalizeDegrees(theta);
    // A whole ellipse carries no angles or direction; only an arc writes them.
    if (whole) {
        SxfEllipseFeature r;
        InitEllipseRecord(r);
        FillCodes(r);
        r.center_x = c.x;
        r.center_y = c.y;
        r.radius_x = rx;
        r.radius_y = ry;
        r.rotation_angle = theta;
        WriteChecked("ELLIPSE", &r);
        return;
    }
    SxfEllipseArcFeature r;
    InitEllipseArcRecord(r);
    FillCodes(r);
    r.center_x = c.x;
    r.center_y = c.y;
    r.radius_x = rx;
    r.radius_y = ry;
    r.direction = dir;
    r.rotation_angle = theta;
    r.start_angle = sxfgeom::NormalizeDegrees(sa);
    r.end_angle = sxfgeom::NormalizeDegrees(ea);
    WriteChecked("ELLIPSE_ARC", &r);
}
