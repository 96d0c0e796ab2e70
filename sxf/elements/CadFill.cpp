// The fill area converter: the boundary composite curve and the colour or
// hatching feature that names it.
#include <cmath>
#include <cstring>

#include "draftreader/draftreader.h"
#include "elements/CadFills.h"
#include "elements/CadShapes.h"
#include "sxf/SxfConverter.h"

using sxfgeom::ApplyTransform;
using sxfgeom::IsDifferentScale;
using sxfgeom::Point;

namespace {

// Converts a plain fill area. It reads the boundary as 50-byte pieces, writes them as one
// composite curve of polylines and arcs, then writes either a colour fill or a hatching of one or
// two families that names that curve and any inner curves. The extended fill shares
// ReadFillBoundaries and uses only its first piece, as a hatch origin. Read works in two phases:
// when the converter already lists child ids, the first one becomes the curve and only the origin
// is read; otherwise every boundary is kept for WriteCompositeCurve. Write emits nothing unless
// curve is positive.
constexpr size_t kBoundarySize = 50;
constexpr double kDegreesPerRadian = 57.29577951308232;

template <typename T>
T Field(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

// Reads a double at a byte offset of the pattern record; a non-finite value gives 0.
double PatternDouble(const PatternEntry& p, size_t offset) {
    double v = 0;
    std::memcpy(&v, p.record + offset, sizeof v);
    return std::isfinite(v) ? v : 0;
}

}  // namespace

std::vector<FillBoundary> ReadFillBoundaries(DBCB& h, PointSource source, bool first_only) {
    std::vector<FillBoundary> list;
    for (const std::string& piece : CadElement::ReadPieces(h, source, kBoundarySize)) {
        FillBoundary b;
        // Each piece starts with the kind, and its value array begins at byte 2.
        std::memcpy(&b.kind, piece.data(), sizeof b.kind);
        std::memcpy(b.v, piece.data() + 2, sizeof b.v);
        list.push_back(b);
        // first_only keeps just the first piece, although ReadPieces has already read them all.
        if (first_only) break;
    }
    return list;
}

void CadFillArea::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // curve stays -1 until a curve number is known.
    curve = -1;
    pattern = Field<int16_t>(rec, 309);
    paint = Field<int16_t>(rec, 307);
    origin = Point{0, 0};
    bounds.clear();
    std::vector<int32_t> children = converter_ ? converter_->GetChildIds(record) : std::vector<int32_t>{};
    if (!children.empty()) {
        // The write phase: the curve is known, only the hatch origin is needed.
        curve = children.front();
        std::vector<FillBoundary> first = ReadFillBoundaries(h, source, true);
        if (!first.empty()) origin = Point{first[0].v[0], first[0].v[1]};
        return;
    }
    // The first piece supplies the hatch origin; WriteCompositeCurve draws boundaries from the
    // second piece on.
    bounds = ReadFillBoundaries(h, source);
    if (!bounds.empty()) origin = Point{bounds[0].v[0], bounds[0].v[1]};
}

int CadFillArea::WriteCompositeCurves(const AffineTransform& figure, const AffineTransform& uniform,
                                      std::vector<int32_t>& numbers) {
    numbers.clear();
    int32_t n = WriteCompositeCurve(figure, uniform);
    // A failed curve is not listed, so the count is then 0.
    if (n > 0) numbers.push_back(n);
    return static_cast<int>(numbers.size());
}

int32_t CadFillArea::WriteCompositeCurve(const AffineTransform& figure, const AffineTransform& uniform) {
    AffineTransform curve_t = figure, second = uniform;
    if (IsDifferentScale(curve_t) && converter_->IsLooseGroupMember(record_)) {
        bool has_arc = false;
        // A piece of kind 3 after the first is an arc.
        for (size_t i = 1; i < bounds.size(); ++i) has_arc = has_arc || bounds[i].kind == 3;
        if (has_arc) {
            // An arc cannot follow unequal scales: the fill goes to the sheet.
            converter_->Report(ReportText::DiffScaleFillToSheet);
            converter_->DetachFromGroup(record_);
            curve_t = second = sxfgeom::kIdentity;
        }
    }
    int32_t parts = 0;
    // Inside a parts both transforms become identity.
    if (converter_->GetPartsId(record_, parts)) {
        curve_t = second = sxfgeom::kIdentity;
    } else if (IsDifferentScale(curve_t) && converter_->Settings().diff_scale_mode == 1) {
        curve_t = uniform;
    }
    SxfCompositeCurveFeature rec;
    InitCompositeCurveRecord(rec);
    // The boundary curve uses the element's own pen and line attributes.
    rec.a = converter_->GetColourCode(pen_, layer_);
    rec.b = converter_->GetLineTypeCode(line_);
    rec.c = converter_->GetLineWidthCode(pen_);
    rec.d = 0;
    CheckNoText(&rec);
    int r = converter_->WriteAssembly(SXF_ASSEMBLY_CURVE, &rec);
    if (r < 0) SxfConverter::CheckLibraryResult(r);
    // A result of 0 or less leaves curve unchanged and returns 0.
    if (r <= 0) return 0;  // no curve: the fill writes no feature
    curve = r;
    converter_->BeginCompositeCurve();
    try {
        WriteMembers(bounds, 1, curve_t, second);
    } catch (...) {
        converter_->EndCompositeCurve();
        throw;
    }
    converter_->EndCompositeCurve();
    return curve;
}

void CadFillArea::WriteMembers(const std::vector<FillBoundary>& list, size_t first,
                               const AffineTransform& curve_t, const AffineTransform& second) {
    auto write_arc = [&](const Point& s, const Point& m, const Point& e) {
        CadArc arc(3);
        arc.SetConverter(converter_);
        arc.SetAttributes(layer_, pen_, line_);
        arc.start = s;
        arc.middle = m;
        arc.end = e;
        arc.Write(curve_t, second, 0, 0);
    };
    size_t i = first;
    while (i < list.size()) {
        const FillBoundary& b = list[i];
        if (b.kind == 2) {
            std::vector<double> xs, ys;
            Point p = ApplyTransform(curve_t, Point{b.v[0], b.v[1]});
            Point q = ApplyTransform(curve_t, Point{b.v[2], b.v[3]});
            xs = {p.x, q.x};
            ys = {p.y, q.y};
            ++i;
            // Consecutive line pieces join into one polyline while each starts where the last
            // ended. Lines (0,0)-(1,0) and (1,0)-(1,1) give one polyline of three points, while a
            // gap starts a new polyline.
            while (i < list.size() && list[i].kind == 2) {
                Point s = ApplyTransform(curve_t, Point{list[i].v[0], list[i].v[1]});
                // Points are compared after the transform, within the geometry tolerance.
                if (!sxfgeom::PairNearlyEqual(s.x, s.y, xs.back(), ys.back())) break;
                Point e = ApplyTransform(curve_t, Point{list[i].v[2], list[i].v[3]});
                xs.push_back(e.x);
                ys.push_back(e.y);
                ++i;
            }
            SxfPolylineFeature rec;
            InitPolylineRecord(rec);
            rec.number = static_cast<int>(xs.size());
            rec.x = xs.data();
            rec.y = ys.data();
            WriteChecked("POLYLINE", &rec);
            // continue skips the ++i below, because the inner loop has already moved past the
            // joined lines.
            continue;
        }
        if (b.kind == 3) {
            // Kind 3 holds start, middle and end points as three pairs.
            write_arc(Point{b.v[0], b.v[1]}, Point{b.v[2], b.v[3]}, Point{b.v[4], b.v[5]});
        } else if (b.kind == 4) {
            double cx = b.v[0], cy = b.v[1], r = b.v[2];
            // Kind 4 is a circle given as centre and radius, written as two half arcs. With centre
            // (0,0) and r 1 these are (1,0)-(0,1)-(-1,0), then (-1,0)-(0,-1)-(1,0).
            write_arc(Point{cx + r, cy}, Point{cx, cy + r}, Point{cx - r, cy});
            write_arc(Point{cx - r, cy}, Point{cx, cy - r}, Point{cx + r, cy});
        }
        ++i;
    }
}

void CadFillArea::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    // A curve that failed or was never written gives no feature.
    if (curve <= 0) return;
    AffineTransform t = figure;
    if (IsDifferentScale(figure) && converter_->Settings().diff_scale_mode == 1) t = uniform;
    // The colour is looked up from the negated paint number.
    int colour = converter_->GetColourCodeByNumber(-static_cast<int32_t>(paint));
    PatternEntry p;
    // Only pattern kinds 2 and 3 hatch; any other kind, or a pattern that is not found, gives a
    // solid colour fill.
    bool hatch = converter_->Patterns().Get(pattern, p) && (p.Kind() == 2 || p.Kind() == 3);
    if (!hatch) {
        SxfCompositeCurveFeature rec;
        InitCompositeCurveRecord(rec);
        // The colour fill reuses the composite curve record: a is the layer, b the colour, c the
        // curve and d the number of inner curves.
        rec.a = converter_->GetLayerCode(layer_);
        rec.b = colour;
        rec.c = curve;
        rec.d = static_cast<int>(inner.size());
        rec.in_id = inner.empty() ? nullptr : inner.data();
        WriteChecked("FILL_AREA_STYLE_COLOUR", &rec);
        return;
    }
    // The pattern angle sits at byte 1 of the pattern record and the spacing at byte 17.
    double a = PatternDouble(p, 1), g = PatternDouble(p, 17);
    Point o = ApplyTransform(t, origin);
    // p1 lies one spacing along the angle and p2 one spacing across it. With identity, a of 0 and
    // g of 2 they give family 0 at angle 0 with spacing 2, and family 1 at angle 90 with spacing
    // 2.
    Point p1 = ApplyTransform(t, Point{origin.x + g * std::cos(a), origin.y + g * std::sin(a)});
    Point p2 = ApplyTransform(
        t, Point{origin.x + g * std::cos(a + M_PI / 2), origin.y + g * std::sin(a + M_PI / 2)});
    auto angle = [&](const Point& q) {
        double d = std::atan2(q.y - o.y, q.x - o.x) * kDegreesPerRadian;
        return sxfgeom::NormalizeDegrees(d);
    };
    SxfFillHatchFeature rec{};  // the initialiser keeps the width codes: none left undefined
    InitFillHatchRecord(rec);
    int families = p.Kind() == 3 ? 2 : 1;
    rec.layer = converter_->GetLayerCode(layer_);
    rec.number = families;
    int width = converter_->GetLineWidthCodeByValue(p.LineWidth());
    for (int i = 0; i < families; ++i) {
        rec.hatch_color[i] = colour;
        // Every family gets line type code 1 and the pattern's width code.
        rec.hatch_type[i] = 1;
        rec.hatch_line_width[i] = width;
        rec.hatch_start_x[i] = o.x;
        rec.hatch_start_y[i] = o.y;
    }
    rec.hatch_spacing[0] = std::hypot(p2.x - o.x, p2.y - o.y);
    rec.hatch_angle[0] = angle(p1);
    if (families == 2) {
        rec.hatch_spacing[1] = std::hypot(p1.x - o.x, p1.y - o.y);
        rec.hatch_angle[1] = angle(p2);
    }
    rec.out_id = curve;
    rec.number_in = static_cast<int>(inner.size());
    rec.in_id = inner.empty() ? nullptr : inner.data();
    WriteChecked("FILL_AREA_STYLE_HATCHING", &rec);
}
