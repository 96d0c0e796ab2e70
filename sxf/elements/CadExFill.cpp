// The extended fill area converter: composite curves of the paint area and
// the holes from their member elements, and the colour, hatching or tiles
// feature that names them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "draftreader/draftreader.h"
#include "elements/CadFills.h"
#include "sxf/SxfConverter.h"

using sxfgeom::ApplyTransform;
using sxfgeom::IsDifferentScale;
using sxfgeom::Point;

namespace {

// Converts an extended fill area. It reads the fill style and the outer area and holes as lists of
// member element numbers, writes each list as a composite curve built from those members, then
// writes one colour, hatching or tiles feature that names the outer curve and the hole curves.
// Read fills the head through ReadFillHead; when the converter already lists child ids, those give
// the curve numbers, otherwise ReadAreas collects the members. ScanAttributes registers the pens
// and line types the write will use. Write emits nothing unless outer is positive, and outer comes
// from those child ids or from WriteCompositeCurves.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Families start at byte 5 of the style block and take 34 bytes each: a 2-byte pen, then doubles
// at +2, +10, +18 and +26 as FamilyAt reads them. Family 1 therefore starts at byte 39.
constexpr size_t kFamilyAt = 5, kFamilySize = 34;

template <typename T>
T Field(const void* bytes, size_t offset) {
    // Copying sizeof T bytes from any offset lets unaligned fields in the raw blocks be read
    // without pointer casts.
    T v{};
    std::memcpy(&v, static_cast<const unsigned char*>(bytes) + offset, sizeof v);
    return v;
}

// A NaN or infinity read from a record becomes 0, so it cannot reach coordinates or angles.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// Lines, arcs, polylines, ellipses, splines and small arcs give an area its
// pen and line attributes.
bool IsLineLike(int16_t kind) {
    // Only the remainder modulo 50 is compared, so kinds 2 and 52 both count.
    switch (kind % 50) {
        case 2: case 3: case 6: case 26: case 27: case 30: return true;
        default: return false;
    }
}

// An active pen override is suspended while an element of a parts registers
// or writes its own pens, and set again afterwards.
class PenOverridePause {
public:
    // The override is read only inside a parts and cleared only if it is nonzero; the destructor
    // restores it on every exit from the scope, including an exception.
    PenOverridePause(SxfConverter& c, bool in_parts) : c_(c), pen_(in_parts ? c.GetPenOverride() : 0) {
        if (pen_ != 0) c_.ClearPenOverride();
    }
    ~PenOverridePause() {
        if (pen_ != 0) c_.OverridePen(pen_);
    }
    PenOverridePause(const PenOverridePause&) = delete;
    PenOverridePause& operator=(const PenOverridePause&) = delete;

private:
    SxfConverter& c_;
    int16_t pen_;
};

// The member's pen and line attributes, as the reading view holds them.
void TakeAttributes(const shape_rec& m, ExFillArea& a) {
    // Other members leave the area's attributes untouched, and a later line-like member overwrites
    // an earlier one, so the last one wins.
    if (!IsLineLike(m.prm_kind)) return;
    a.pen = Field<int16_t>(m.bytes, 6);
    a.line = Field<ltype_ex2>(m.bytes, 8);
    a.line.name[sizeof a.line.name - 1] = '\0';
    // A count above 10 is clamped, so code reading segs stops at ten entries.
    if (a.line.segcnt > 10) a.line.segcnt = 10;
}

}  // namespace

// Takes the count byte at offset 4 of the style block, capped at kMaxFamilies so FamilyAt and the
// family_lines index stay in range.
int CadExFillArea::FamilyCount() const { return std::min<int>(exdata[4], kMaxFamilies); }

CadExFillArea::Family CadExFillArea::FamilyAt(int i) const {
    const size_t at = kFamilyAt + kFamilySize * static_cast<size_t>(i);
    Family f;
    f.pen = Field<int16_t>(exdata, at);
    f.dx = Finite(Field<double>(exdata, at + 2));
    f.dy = Finite(Field<double>(exdata, at + 10));
    f.spacing = Finite(Field<double>(exdata, at + 18));
    f.angle = Finite(Field<double>(exdata, at + 26));
    return f;
}

// For tiles the same block is read differently: the pen sits at offset 4, where hatching keeps its
// count, and the symbol kind sits at 6.
int16_t CadExFillArea::TilePen() const { return Field<int16_t>(exdata, 4); }
int32_t CadExFillArea::SymbolKind() const { return Field<int32_t>(exdata, 6); }
double CadExFillArea::StyleDouble(size_t offset) const { return Finite(Field<double>(exdata, offset)); }

void CadExFillArea::ReadFillHead(DBCB& h, const shape_rec& rec) {
    // The origin is taken before any early return, so it stays set even when the field at 327 is
    // 0.
    origin = Point{Finite(Field<double>(rec.bytes, 311)), Finite(Field<double>(rec.bytes, 319))};
    // These are the defaults: pattern 1, paint 1, no style, an empty style block and blank family
    // line types. A record whose field at 327 is 0 keeps exactly these.
    pattern = 1;
    paint = 1;
    style = 0;
    std::memset(exdata, 0, sizeof exdata);
    for (ltype_ex2& l : family_lines) l = ltype_ex2{};
    if (Field<int32_t>(rec.bytes, 327) == 0) return;
    const int16_t ppat = Field<int16_t>(rec.bytes, 309);
    // Pattern numbers 0 to 200 select a plain pattern fill (style 1), 300 takes the style from the
    // extended data block, and any other value leaves style 0.
    if (ppat >= 0 && ppat <= 200) {
        style = 1;
    } else if (ppat == 300) {
        // Only a whole style block counts: a shorter or longer one gives no
        // fill style rather than a style read from bytes that are not there.
        unsigned char block[kStyleSize + 1] = {};
        // The buffer is one byte larger than a style, so a longer block cannot report exactly
        // kStyleSize and fails the equality.
        if (db_get_prim_exdata(h, record_, -6, block, sizeof block) == static_cast<int32_t>(kStyleSize)) {
            std::memcpy(exdata, block, kStyleSize);
            style = Field<int16_t>(exdata, 2);
            // Only 2 (hatching) and 3 (tiles) are accepted from the block; any other value counts
            // as no style.
            if (style != 2 && style != 3) style = 0;
        }
        // Clears a refused block, so no family or tile data from it remains.
        if (style == 0) std::memset(exdata, 0, sizeof exdata);
    }
    if (layer_ == 0) return;  // not written: nothing more to fetch
    if (style == 1) {
        pattern = ppat;
        paint = Field<int16_t>(rec.bytes, 307);
    } else if (style == 2) {
        // The capped count is written back, so the block never claims more families than this loop
        // resolves.
        exdata[4] = static_cast<unsigned char>(FamilyCount());
        for (int i = 0; i < FamilyCount(); ++i) {
            const size_t at = kFamilyAt + kFamilySize * static_cast<size_t>(i);
            int16_t pen = 0, ltype = 0;
            uint8_t segs = 0;
            float lengths[10] = {};
            std::string name;
            ltype_ex2& l = family_lines[i];
            const bool known =
                get_att_line_detail(h, Field<int16_t>(exdata, at), pen, ltype, segs, lengths, name) >= 0;
            if (known) {
                l.lno = ltype;
                l.segcnt = std::min<uint8_t>(segs, 10);
                std::copy(lengths, lengths + 10, l.segs);
                // snprintf truncates a long name to fit and always terminates it.
                std::snprintf(l.name, sizeof l.name, "%s", name.c_str());
            }
            // A family without a pen of its own (its attribute unknown) is
            // still drawn: in the element's pen, where a pen of 0 would have
            // no colour and the whole hatching would be refused.
            if (!known || pen <= 0) pen = pen_;
            std::memcpy(exdata + at, &pen, sizeof pen);
        }
    } else if (style == 3) {
        int16_t pen = 0;
        // The two bytes at offset 4 go in as an attribute number and are then replaced by the
        // resolved pen.
        get_att_pnt(h, Field<int16_t>(exdata, 4), pen);
        if (pen <= 0) pen = pen_;  // as for a hatch family without a pen
        std::memcpy(exdata + 4, &pen, sizeof pen);
    }
}

void CadExFillArea::ReadAreas(DBCB& h, bool with_numbers) {
    // Members, holes and the flag are reset on each call, so a second read does not append to the
    // first.
    area = ExFillArea{};
    holes.clear();
    area_flag = 0;
    // areas_read is true only when the start call returns 0; the end call below runs either way.
    areas_read = db_get_expaint_area_start(h, record_, area_flag) == 0;
    if (areas_read) {
        const int32_t count = db_get_expaint_areaprm_count(h);
        for (int32_t i = 0; i < count; ++i) {
            shape_rec m{};
            int32_t number = 0;
            // A member that fails to read is skipped and its number is not listed, so the curve
            // simply lacks it.
            if (db_get_expaint_areaprm(h, m, number) != 0) continue;
            area.members.push_back(number);
            TakeAttributes(m, area);
        }
    }
    db_get_expaint_area_end(h);
    // Holes are read only when the area list was read; a failed hole start leaves holes empty.
    if (!areas_read || db_get_hole_start(h, record_) != 0) return;
    const int32_t count = db_get_hole_count(h);
    // Holes are numbered from 1.
    for (int32_t n = 1; n <= count; ++n) {
        ExFillArea hole;
        if (db_get_holeprm_start2(h, n, hole.flag) == 0) {
            const int32_t members = db_get_holeprm_count(h);
            for (int32_t i = 0; i < members; ++i) {
                shape_rec m{};
                int32_t number = 0;
                // During the scan only attributes are needed, so the variant without numbers is
                // used and the hole member lists stay empty.
                int16_t r = with_numbers ? db_get_holeprm3(h, m, number) : db_get_holeprm2(h, m);
                if (r != 0) continue;
                if (with_numbers) hole.members.push_back(number);
                TakeAttributes(m, hole);
            }
        }
        db_get_holeprm_end(h);
        // A hole whose start failed is still pushed, empty, after its end call; WriteMemberCurve
        // writes nothing for an empty list.
        holes.push_back(std::move(hole));
    }
    db_get_hole_end(h);
}

void CadExFillArea::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // Clears the previous curve numbers and the areas flag, so state from an earlier record does
    // not carry over.
    outer = -1;
    hole_curves.clear();
    areas_read = false;
    ReadFillHead(h, rec);
    std::vector<FillBoundary> first = ReadFillBoundaries(h, source, true);
    // Only the first boundary piece is read: its first two values give the hatching origin, or
    // (0,0) if there is none.
    hatch_origin = first.empty() ? Point{0, 0} : Point{Finite(first[0].v[0]), Finite(first[0].v[1])};
    std::vector<int32_t> children = converter_ ? converter_->GetChildIds(record) : std::vector<int32_t>{};
    // Children mean the curves already exist: the first is the outer curve and the rest are holes,
    // so the member lists are not read again.
    if (!children.empty()) {
        outer = children.front();
        hole_curves.assign(children.begin() + 1, children.end());
        return;
    }
    ReadAreas(h, true);
}

void CadExFillArea::ScanAttributes(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    // Reads again only when this object holds a different record, so a scan right after Read
    // reuses that read.
    if (record_ != record) Read(h, rec, record, source);
    int32_t parts = 0;
    // The pause lasts until this function returns.
    PenOverridePause pause(*converter_, converter_->GetPartsId(record_, parts));
    if (layer_ != 0) {
        if (style == 1) {
            // The paint number is registered negated, the same form CadFillArea::Write uses to
            // look the colour up.
            converter_->RegisterPaintColour(-static_cast<int32_t>(paint));
            PatternEntry p;
            // Pattern kinds 2 and 3 are the ones CadFillArea writes as hatching, so only they
            // register a line type and a width.
            if (converter_->Patterns().Get(pattern, p) && (p.Kind() == 2 || p.Kind() == 3)) {
                converter_->RegisterLineType(ltype_ex2{});
                converter_->RegisterLineWidth(p.LineWidth());
            }
        } else if (style == 2) {
            for (int i = 0; i < FamilyCount(); ++i) {
                converter_->RegisterPen(FamilyAt(i).pen, layer_, false);
                converter_->RegisterLineType(family_lines[i]);
            }
        } else if (style == 3) {
            converter_->RegisterPen(TilePen(), layer_, true);
        }
    }
    // When Read took children it skipped ReadAreas, so the scan reads the areas here without
    // member numbers.
    if (!areas_read) ReadAreas(h, false);
    if (layer_ == 0 || !areas_read) return;
    // The outer and hole boundaries each carry their own pen and line type for their composite
    // curves.
    converter_->RegisterPen(area.pen, layer_, false);
    converter_->RegisterLineType(area.line);
    for (const ExFillArea& hole : holes) {
        converter_->RegisterPen(hole.pen, layer_, false);
        converter_->RegisterLineType(hole.line);
    }
}

bool CadExFillArea::HasRotatedEllipseMember(const AffineTransform& figure, const AffineTransform& uniform) {
    // Returns true on the first member of the outer area or of any hole that the converter finds
    // to be a rotated ellipse under these transforms.
    for (int32_t m : area.members)
        if (converter_->IsRotatedEllipse(m, figure, uniform)) return true;
    for (const ExFillArea& hole : holes)
        for (int32_t m : hole.members)
            if (converter_->IsRotatedEllipse(m, figure, uniform)) return true;
    return false;
}

// A composite curve takes polylines, arcs, elliptic arcs and splines only: a
// line member goes in as a two-point polyline (as a LINE the library would
// refuse it and the area would lose that side).
bool CadExFillArea::WriteLineMember(int32_t member, const AffineTransform& figure) {
    // A separate cursor means seeking to the member does not move the caller's position in the
    // draft.
    DBCB h = converter_->Draft();  // a cursor of its own
    db_seek(h, member);
    int32_t n = 0;
    shape_rec m{};
    // Gives false, leaving the member to WriteOneElement, when the low 16 bits of the status are
    // nonzero, the record cannot be read, or its kind modulo 50 is not 2.
    if ((db_rtn(h, n) & 0xFFFF) != 0 || db_read_ex2(h, m) != 0 || m.prm_kind % 50 != 2) return false;
    // The line's two end points are each a pair of doubles in the record and are placed with the
    // figure transform.
    const Point a = ApplyTransform(figure, Point{Field<double>(m.bytes, 307), Field<double>(m.bytes, 315)});
    const Point b = ApplyTransform(figure, Point{Field<double>(m.bytes, 323), Field<double>(m.bytes, 331)});
    double xs[2] = {a.x, b.x}, ys[2] = {a.y, b.y};
    SxfPolylineFeature rec;
    InitPolylineRecord(rec);
    rec.number = 2;
    // The pointers refer to locals that stay in scope until WriteChecked returns.
    rec.x = xs;
    rec.y = ys;
    WriteChecked("POLYLINE", &rec);
    return true;
}

int32_t CadExFillArea::WriteMemberCurve(const std::vector<int32_t>& members, SxfCompositeCurveFeature& rec,
                                        const AffineTransform& figure, const AffineTransform& uniform) {
    // An empty member list writes no curve and returns 0, which callers treat as no curve.
    if (members.empty()) return 0;
    CheckNoText(&rec);
    // The curve header is written first; its positive result is the curve number returned at the
    // end.
    int32_t r = converter_->WriteAssembly(SXF_ASSEMBLY_CURVE, &rec);
    // A negative result goes through the library-result check, and that check's return value is
    // passed back.
    if (r < 0) return SxfConverter::CheckLibraryResult(r);
    // Between Begin and End the written elements become members of this curve. End runs on both
    // normal and exceptional exit, so curve mode is never left open.
    converter_->BeginCompositeCurve();
    try {
        // The fill's layer lets members on layer 0 be written too.
        for (int32_t m : members) {
            if (!WriteLineMember(m, figure)) converter_->WriteOneElement(m, figure, uniform, layer_, 0);
        }
    } catch (...) {
        converter_->EndCompositeCurve();
        throw;
    }
    converter_->EndCompositeCurve();
    return r;
}

int CadExFillArea::WriteCompositeCurves(const AffineTransform& figure, const AffineTransform& uniform,
                                        std::vector<int32_t>& numbers) {
    numbers.clear();
    hole_curves.clear();
    // outer stays 0 unless the outer curve is written, so Write then emits nothing.
    outer = 0;
    AffineTransform t1 = figure, t2 = uniform;
    // Only a loose group member with unequal scales is checked. Tiles or a rotated ellipse member
    // then detach the fill to the sheet, where both transforms become identity.
    if (IsDifferentScale(t1) && converter_->IsLooseGroupMember(record_) &&
        (style == 3 || HasRotatedEllipseMember(t1, t2))) {
        // Tiles and rotated ellipses cannot follow unequal scales.
        converter_->Report(ReportText::DiffScaleHatchToSheet);
        converter_->DetachFromGroup(record_);
        t1 = t2 = sxfgeom::kIdentity;
    }
    int32_t parts = 0;
    // Inside a parts the parts' temporary transforms replace both. Otherwise, with unequal scales
    // and mode 1, the uniform transform is also used for the figure.
    if (converter_->GetPartsId(record_, parts)) {
        converter_->GetTempPartsTransform(parts, t1, t2);
    } else if (IsDifferentScale(t1) && converter_->Settings().diff_scale_mode == 1) {
        t1 = t2;
    }
    if (!areas_read) return 0;
    // Each curve takes colour, line type and width from its own boundary's attributes, gathered by
    // TakeAttributes, on the fill's layer, with its own area flag.
    auto curve_record = [&](const ExFillArea& a, int flag) {
        SxfCompositeCurveFeature rec;
        InitCompositeCurveRecord(rec);
        rec.a = converter_->GetColourCode(a.pen, layer_);
        rec.b = converter_->GetLineTypeCode(a.line);
        rec.c = converter_->GetLineWidthCode(a.pen);
        rec.d = flag;
        return rec;
    };
    SxfCompositeCurveFeature rec = curve_record(area, area_flag);
    int32_t n = WriteMemberCurve(area.members, rec, t1, t2);
    // Without an outer curve there is no fill: its holes are not written.
    if (n <= 0) return 0;
    outer = n;
    numbers.push_back(outer);
    for (const ExFillArea& hole : holes) {
        SxfCompositeCurveFeature h = curve_record(hole, hole.flag);
        int32_t k = WriteMemberCurve(hole.members, h, t1, t2);
        // A hole whose curve fails is dropped, and the fill keeps the others.
        if (k > 0) hole_curves.push_back(k);
    }
    // The outer curve comes first and the holes follow in order: outer 5 with holes 6 and 8 gives
    // {5, 6, 8} and a return of 3.
    numbers.insert(numbers.end(), hole_curves.begin(), hole_curves.end());
    return static_cast<int>(numbers.size());
}

void CadExFillArea::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    if (outer <= 0) return;  // no outer curve: no fill
    AffineTransform f = figure;
    // Under mode 1 a figure with unequal scales is placed with the uniform transform instead.
    if (IsDifferentScale(figure) && converter_->Settings().diff_scale_mode == 1) f = uniform;
    const AffineTransform& u = uniform;
    AffineTransform l = f;
    // l keeps only the linear part of f, for direction and length vectors that the translation
    // must not shift.
    l.tx = l.ty = 0;
    int32_t parts = 0;
    PenOverridePause pause(*converter_, converter_->GetPartsId(record_, parts));
    const std::vector<int>& inner = hole_curves;
    if (style == 1) {
        // A plain pattern style is handed to a temporary fill area element with the same
        // attributes, curve and holes, so both fill kinds share one write.
        CadFillArea fill(16);
        fill.SetConverter(converter_);
        fill.SetAttributes(layer_, pen_, line_);
        fill.pattern = pattern;
        fill.paint = paint;
        fill.origin = hatch_origin;
        fill.curve = outer;
        fill.inner = inner;
        fill.Write(f, u, 0, 0);
        return;
    }
    auto direction = [](const Point& v) { return std::atan2(v.y, v.x) * kDegreesPerRadian; };
    if (style == 2) {
        SxfFillHatchFeature rec{};  // the initialiser keeps the width codes: none left undefined
        InitFillHatchRecord(rec);
        rec.layer = converter_->GetLayerCode(layer_);
        int n = 0;
        bool without_spacing = false;
        for (int i = 0; i < FamilyCount(); ++i) {
            const Family fam = FamilyAt(i);
            const double d = fam.spacing, a = fam.angle;
            // The direction of the transformed vector of length d at angle a gives the family's
            // angle in degrees.
            double angle = direction(ApplyTransform(l, Point{d * std::cos(a), d * std::sin(a)}));
            // The part of the transformed perpendicular step that is normal
            // to the transformed hatch lines.
            Point w = ApplyTransform(l, Point{d * std::cos(a + M_PI / 2), d * std::sin(a + M_PI / 2)});
            // With an identity l, w is already at angle + 90, so the cosine is 1 and the spacing
            // equals d. Under a shear the cosine cuts w down to its part that is normal to the
            // lines.
            const double spacing =
                std::hypot(w.x, w.y) * std::fabs(std::cos((direction(w) - (angle + 90)) * kRadiansPerDegree));
            // Lines without spacing cannot be drawn, and the file cannot hold
            // them: that family is left out rather than the whole hatching.
            if (!std::isfinite(spacing) || sxfgeom::NearlyEqual(spacing, 0)) {
                without_spacing = true;
                continue;
            }
            rec.hatch_color[n] = converter_->GetColourCode(fam.pen, layer_);
            rec.hatch_type[n] = converter_->GetLineTypeCode(family_lines[i]);
            rec.hatch_line_width[n] = converter_->GetLineWidthCode(fam.pen);
            // Each family starts at the fill origin plus its own offset, placed with the full
            // transform.
            Point s = ApplyTransform(f, Point{origin.x + fam.dx, origin.y + fam.dy});
            rec.hatch_start_x[n] = s.x;
            rec.hatch_start_y[n] = s.y;
            rec.hatch_spacing[n] = spacing;
            rec.hatch_angle[n] = sxfgeom::NormalizeDegrees(angle);
            ++n;
        }
        if (without_spacing) converter_->Report(ReportText::HatchWithoutSpacing);
        // If every family lacked spacing, no hatching is written, though the report above is still
        // made.
        if (n == 0) return;
        rec.number = n;
        rec.out_id = outer;
        rec.number_in = static_cast<int>(inner.size());
        // in_id points into hole_curves, which this object keeps alive through the write.
        rec.in_id = inner.empty() ? nullptr : inner.data();
        WriteChecked("FILL_AREA_STYLE_HATCHING", &rec);
        return;
    }
    if (style != 3) return;
    SxfFillTilesFeature rec;
    InitFillTilesRecord(rec);
    rec.layer = converter_->GetLayerCode(layer_);
    // A symbol kind of 1 selects the first of the two predefined symbol names, and any other value
    // selects the second.
    std::snprintf(rec.name, sizeof rec.name, "%s",
                  SymbolKind() == 1 ? "sxf_hatch_style_7_symbol" : "sxf_hatch_style_8_symbol");
    rec.hatch_color = converter_->GetColourCode(TilePen(), layer_);
    Point o = ApplyTransform(f, origin);
    rec.hatch_pattern_x = o.x;
    rec.hatch_pattern_y = o.y;
    // Measures a vector of the given length and angle after only the linear part is applied.
    auto vector_length = [&](double length, double a) {
        Point v = ApplyTransform(l, Point{length * std::cos(a), length * std::sin(a)});
        return std::hypot(v.x, v.y);
    };
    auto angle_of = [&](double a) {
        // Angles go through TransformAngle with both transforms, so they follow the figure's
        // placement.
        double d = sxfgeom::TransformAngle(f, u, a) * kDegreesPerRadian;
        return sxfgeom::NormalizeDegrees(d);
    };
    // The style block holds two pattern vectors as length and angle pairs at 10/18 and 26/34, the
    // scales at 42 and 50, and the pattern angle at 58.
    rec.hatch_pattern_vector1 = vector_length(StyleDouble(10), StyleDouble(18));
    rec.hatch_pattern_vector1_angle = angle_of(StyleDouble(18));
    rec.hatch_pattern_vector2 = vector_length(StyleDouble(26), StyleDouble(34));
    rec.hatch_pattern_vector2_angle = angle_of(StyleDouble(34));
    rec.hatch_pattern_scale_x = sxfgeom::ScaleX(f, u, StyleDouble(42));
    rec.hatch_pattern_scale_y = sxfgeom::ScaleY(f, u, StyleDouble(50));
    rec.hatch_pattern_angle = angle_of(StyleDouble(58));
    rec.out_id = outer;
    rec.number_in = static_cast<int>(inner.size());
    rec.in_id = inner.empty() ? nullptr : inner.data();
    // The record is checked before the write, and a negative write result goes to the
    // library-result check.
    CheckFillTilesRecord(rec);
    int r = converter_->WriteFeature("FILL_AREA_STYLE_TILES", &rec);
    if (r < 0) SxfConverter::CheckLibraryResult(r);
}
