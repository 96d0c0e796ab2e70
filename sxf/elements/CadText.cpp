// Texts and circled texts. A text is one SXF TEXT whose box (base point,
// height, width, spacing, angle) is worked out from the draft's base line
// after the figure transform; an earlier SXF import's back note brings back
// the exact values it read where the computed ones still agree. A circled
// text becomes a drawing group CTEXTnnn holding its TEXT and its circle.
#include <cmath>
#include <cstring>
#include <new>

#include "draftreader/draftreader.h"
#include "elements/CadTexts.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"

using sxfgeom::Point;

namespace {

// FiniteOr replaces a NaN or infinite value with the fallback, so a bad record field does not
// spread through the layout.
bool Finite(double v) { return std::isfinite(v); }
double FiniteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Turns (dx, dy) counter-clockwise by angle radians about the origin, so (1, 0) at π/2 gives (0,
// 1).
Point Rotate(double dx, double dy, double angle) {
    return Point{dx * std::cos(angle) - dy * std::sin(angle), dx * std::sin(angle) + dy * std::cos(angle)};
}

// A TEXT with any non-finite position, size, spacing or angle is not written.
bool TextRecordFinite(const SxfTextFeature& r) {
    return Finite(r.text_x) && Finite(r.text_y) && Finite(r.height) && Finite(r.width) && Finite(r.spc) &&
           Finite(r.angle) && Finite(r.slant);
}

// Reads sizeof(T) bytes at the offset in native byte order, with no alignment needed.
template <typename T>
T Get(const unsigned char* p, size_t offset) {
    T v{};
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}
template <typename T>
void Put(unsigned char* p, size_t offset, T v) {
    std::memcpy(p + offset, &v, sizeof v);
}

}  // namespace

// ---- the back note ----------------------------------------------------------------------

TextBackNote DecodeTextBackNote(const unsigned char* b) {
    // The fixed layout is 7 doubles at 0 to 55 (the SXF values), int32 code and direction at 56
    // and 60, exact ratio and height at 64 and 72, and int32 chars at 80. The computed values
    // follow as doubles from 84, which are unaligned, ending with char_height at 148 to 155.
    TextBackNote n;
    n.sxf_x = Get<double>(b, 0), n.sxf_y = Get<double>(b, 8);
    n.sxf_height = Get<double>(b, 16), n.sxf_width = Get<double>(b, 24), n.sxf_spacing = Get<double>(b, 32);
    n.sxf_angle = Get<double>(b, 40), n.sxf_slant = Get<double>(b, 48);
    n.code = Get<int32_t>(b, 56), n.direction = Get<int32_t>(b, 60);
    n.exact_ratio = Get<double>(b, 64), n.exact_height = Get<double>(b, 72);
    n.chars = Get<int32_t>(b, 80);
    n.x = Get<double>(b, 84), n.y = Get<double>(b, 92);
    n.height = Get<double>(b, 100), n.width = Get<double>(b, 108), n.spacing = Get<double>(b, 116);
    n.angle = Get<double>(b, 124), n.slant = Get<double>(b, 132);
    n.ratio = Get<double>(b, 140), n.char_height = Get<double>(b, 148);
    return n;
}

void EncodeTextBackNote(const TextBackNote& n, unsigned char* b) {
    // The buffer is zeroed first so every byte outside the fields comes out as 0. The layout
    // mirrors DecodeTextBackNote.
    std::memset(b, 0, kTextBackNoteSize);
    Put(b, 0, n.sxf_x), Put(b, 8, n.sxf_y), Put(b, 16, n.sxf_height), Put(b, 24, n.sxf_width);
    Put(b, 32, n.sxf_spacing), Put(b, 40, n.sxf_angle), Put(b, 48, n.sxf_slant);
    Put(b, 56, n.code), Put(b, 60, n.direction), Put(b, 64, n.exact_ratio), Put(b, 72, n.exact_height);
    Put(b, 80, n.chars), Put(b, 84, n.x), Put(b, 92, n.y), Put(b, 100, n.height), Put(b, 108, n.width);
    Put(b, 116, n.spacing), Put(b, 124, n.angle), Put(b, 132, n.slant), Put(b, 140, n.ratio);
    Put(b, 148, n.char_height);
}

// ---- counted texts ---------------------------------------------------------------------

std::string ReadCountedText(DBCB& h, PointSource source, size_t keep) {
    // The size comes from the record's rest or from the parts parameter. Any other source leaves
    // it 0, which gives an empty text.
    int32_t size = 0;
    bool parts = source == PointSource::PartsParameter;
    if (source == PointSource::RecordRest) {
        db_rest_record(h, size);
    } else if (parts) {
        db_get_parts_prm_data_size(h, size);
    }
    // Fewer than 2 bytes cannot hold the 2-byte length prefix.
    if (size < 2) return std::string();
    auto read = [&](void* buf, int32_t n) {
        if (parts) {
            db_get_parts_prm_data(h, buf, n);
        } else {
            db_get(h, buf, n);
        }
    };
    uint16_t length = 0;
    read(&length, 2);
    // Only the bytes the source delivers are read; all of them are taken
    // from the stream, and the text keeps what fits.
    size_t n = std::min<size_t>(length, static_cast<size_t>(size - 2));
    std::string text(n, '\0');
    if (n) read(text.data(), static_cast<int32_t>(n));
    // An embedded NUL ends the text; sjis::Cut then limits it to keep bytes.
    text.resize(std::strlen(text.c_str()));
    return sjis::Cut(text, keep);
}

void CopyTextString(const CadElement& element, char (&field)[kSxfTextSize], const std::string& text) {
    // A text of kSxfTextSize bytes or more is reported as cut, but only when the element has a
    // converter.
    CopyFieldText(field, text);
    if (text.size() >= kSxfTextSize && element.converter())
        element.converter()->ReportTextCut(element.record(), text);
}

// ---- counting ------------------------------------------------------------------------------

TextBox::Counts TextBox::CountChars(const std::string& text) {
    // The loop steps by sjis::CharLen. A lead byte in 0x80 to 0x9F or 0xE0 to 0xFD counts as full
    // width; anything else counts as half. For example, "A" followed by one such two-byte
    // character gives half 1, full 1, all 2.
    Counts c;
    for (size_t i = 0; i < text.size(); i += sjis::CharLen(text, i)) {
        auto first = static_cast<unsigned char>(text[i]);
        if ((first >= 0x80 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFD)) {
            ++c.full;
        } else {
            ++c.half;
        }
    }
    c.all = c.full + c.half;
    return c;
}

// The fonts counted as the draft's own are 0, 1, 2 and 99.
bool TextBox::IsDraftFont(int font) { return font == 0 || font == 1 || font == 2 || font == 99; }

void CountHalfFullChars(const std::string& text, int& half, int& full) {
    TextBox::Counts c = TextBox::CountChars(text);
    half = c.half;
    full = c.full;
}

// ---- texts ---------------------------------------------------------------------------------

bool CadText::IsVerticalFont(int f) const { return converter_ && converter_->IsVerticalFont(f); }

void CadText::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    try {
        // An allocation failure is rethrown as the int 5, so callers must catch an int.
        data = std::make_unique<TextData>(this);
    } catch (const std::bad_alloc&) {
        throw 5;
    }
    const shape_string& s = rec.string;
    font = s.font;
    std::string text = ReadCountedText(h, source, kTextBufferBytes);
    // A counted text that reached kLongTextFrom bytes may be cut short, so the longer copy in the
    // EXNAME data is taken instead. The copy is used only when it is longer and starts with the
    // counted text. Its length is limited by the stored count (a negative count counts as 0), by
    // the bytes delivered after the prefix, and by kLongTextBytes.
    if (text.size() >= kLongTextFrom) {
        unsigned char block[kLongTextBlock] = {};
        int32_t got = db_get_prim_exdata(h, record, EXPNTAG_EXNAME, block, sizeof block);
        if (got > 2) {
            int16_t stored = Get<int16_t>(block, 0);
            size_t n = std::min<size_t>({static_cast<size_t>(std::max<int16_t>(stored, 0)),
                                         static_cast<size_t>(got - 2), kLongTextBytes});
            std::string whole(reinterpret_cast<const char*>(block) + 2, n);
            whole.resize(std::strlen(whole.c_str()));
            whole = sjis::Cut(whole, kLongTextBytes);
            if (whole.size() > text.size() && whole.compare(0, text.size(), text) == 0) text = whole;
        }
    }
    TextRecord& r = data->record;
    r.font = s.font;
    // Non-finite values fall back to height 0, ratio 1 and slant 0.
    r.height = FiniteOr(s.size, 0);
    r.ratio = FiniteOr(s.ratio, 1);
    double slant = 0;
    db_get_text_slant(h, record, slant);
    r.slant = FiniteOr(slant, 0);
    // A base point code outside 0..8 names no point of the box: bottom left.
    r.base_code = s.basepnt <= 8 ? s.basepnt : 0;
    r.start = Point{FiniteOr(s.sx, 0), FiniteOr(s.sy, 0)};
    r.end = Point{FiniteOr(s.ex, 0), FiniteOr(s.ey, 0)};
    r.direction = FiniteOr(s.dir, 0);

    TextData& d = *data;
    d.text = text;
    d.start = r.start, d.end = r.end;
    d.height = r.height, d.ratio = r.ratio, d.slant = r.slant;
    // A direction below 1e-5 in size counts as horizontal (1); anything else counts as vertical
    // (2). base_code becomes 1-based, so 0 to 8 turn into 1 to 9.
    d.direction = std::fabs(r.direction) < 1e-5 ? 1.0 : 2.0;
    d.base_code = r.base_code + 1;
    unsigned char note[kTextBackNoteSize + 1] = {};
    // The note is used only when exactly kTextBackNoteSize bytes come back. A note of any other
    // length is ignored.
    d.has_note = db_get_prim_exdata(h, record, EXPNTAG_SXFDATA, note, sizeof note) ==
                 static_cast<int32_t>(kTextBackNoteSize);
    if (d.has_note) d.note = DecodeTextBackNote(note);
}

void CadText::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    // Nothing is written for a missing or empty text, or for a record with non-finite values. A
    // negative library result goes to CheckLibraryResult.
    if (!data || data->text.empty()) return;
    SxfTextFeature r;
    InitTextRecord(r);
    data->FillTextRecord(figure, uniform, r);
    if (!TextRecordFinite(r)) return;
    CheckTextRecord(r);
    int result = converter_->WriteFeature("TEXT", &r);
    if (result < 0) SxfConverter::CheckLibraryResult(result);
}

// It works on a copy of the record so the stored values stay as read. Before layout, the note's
// exact ratio and height replace the read ones where they agree to 12 digits. After layout, with
// back notes enabled, each output value that matches the note's computed value is replaced by the
// SXF value the import read. It always returns 1.
int TextData::FillTextRecord(const AffineTransform& figure, const AffineTransform& uniform,
                             SxfTextFeature& out) {
    CadText& e = *owner_;
    SxfConverter* c = e.converter();
    out.layer = c->GetLayerCode(e.layer());
    out.color = c->GetColourCode(e.pen(), e.layer());
    out.font = c->GetFontCode(e.font);
    TextRecord rec = record;
    if (has_note) {
        if (sxfgeom::RatioEqual12(note.ratio, rec.ratio)) rec.ratio = note.exact_ratio;
        if (sxfgeom::NearlyEqual12(note.char_height, rec.height)) rec.height = note.exact_height;
    }
    e.Layout(figure, uniform, rec, text, out);
    if (has_note && c->Settings().back_note) {
        // The position is restored only when the base point code and the writing direction also
        // match the note.
        if (out.b_pnt == note.code && out.direction == note.direction &&
            sxfgeom::PairNearlyEqual12(out.text_x, out.text_y, note.x, note.y)) {
            out.text_x = note.sxf_x;
            out.text_y = note.sxf_y;
        }
        if (sxfgeom::NearlyEqual12(out.height, note.height)) out.height = note.sxf_height;
        if (sxfgeom::NearlyEqual12(out.width, note.width)) out.width = note.sxf_width;
        if (sxfgeom::NearlyEqual12(out.spc, note.spacing)) out.spc = note.sxf_spacing;
        if (sxfgeom::DegreesNearlyEqual(out.angle, note.angle)) out.angle = note.sxf_angle;
        if (sxfgeom::DegreesNearlyEqual(out.slant * sxfgeom::kDegToRad, note.slant))
            out.slant = note.sxf_slant;
    }
    return 1;
}

void CadText::Layout(const AffineTransform& figure, const AffineTransform&, const TextRecord& rec,
                     const std::string& text, SxfTextFeature& out) const {
    // A text counts as vertical writing when its direction is nonzero beyond 1e-15. A code outside
    // 0 to 8 falls back to 0.
    const bool vertical_font = IsVerticalFont(rec.font);
    const bool draft_font = TextBox::IsDraftFont(rec.font);
    const bool vertical = std::fabs(rec.direction) > 1e-15;
    const int code = rec.base_code >= 0 && rec.base_code <= 8 ? rec.base_code : 0;

    // Cell sizes and the corners of the box before the transform.
    const double a = !vertical_font && !vertical ? rec.height : rec.ratio * rec.height;
    const double b = !vertical_font && !vertical ? rec.ratio * rec.height : rec.height;
    const double base_angle = sxfgeom::PointAngle(rec.start, rec.end);
    const Point normal{std::cos(base_angle + sxfgeom::kPi / 2), std::sin(base_angle + sxfgeom::kPi / 2)};
    // p1 and p2 are the ends of the base line, and p3 and p4 are those ends raised by a along the
    // normal. All four are transformed so that shear and unequal scales show in the box.
    Point p1 = rec.start, p2 = rec.end;
    Point p3{p1.x + a * normal.x, p1.y + a * normal.y};
    Point p4{p2.x + a * normal.x, p2.y + a * normal.y};
    p1 = sxfgeom::ApplyTransform(figure, p1);
    p2 = sxfgeom::ApplyTransform(figure, p2);
    p3 = sxfgeom::ApplyTransform(figure, p3);
    p4 = sxfgeom::ApplyTransform(figure, p4);

    // The height: the distance of the upper edge from the base line.
    double h = sxfgeom::Distance(p1.x, p1.y, p3.x, p3.y);
    const double t_base = sxfgeom::PointAngle(p1, p2);
    // Under shear, p3 does not sit square above p1. Multiplying by the cosine of its offset from
    // the base's perpendicular keeps only the true height.
    h = std::fabs(h * std::cos(sxfgeom::PointAngle(p1, p3) - (t_base + sxfgeom::kPi / 2)));

    // A parallelogram becomes the rectangle that keeps the corner of the
    // base point's row (column for vertical writing) in its place.
    const Point q{p1.x + h * std::cos(t_base + sxfgeom::kPi / 2),
                  p1.y + h * std::sin(t_base + sxfgeom::kPi / 2)};
    const Point lean{p3.x - q.x, p3.y - q.y};
    const int step = vertical ? code % 3 : code / 3;
    const double s = step * 0.5;
    for (Point* p : {&p1, &p2, &p3, &p4}) {
        p->x += s * lean.x;
        p->y += s * lean.y;
    }
    // The shift is the same for all four corners, so the width and direction of the base are
    // unchanged by it.
    const double w = sxfgeom::Distance(p1.x, p1.y, p2.x, p2.y);
    const double theta = sxfgeom::PointAngle(p1, p2);

    // The pitch after the transform and the extent of the characters.
    TextBox::Counts n = TextBox::CountChars(text);
    // pitch is the transformed length of one cell along the base. Vertical fonts and other
    // non-draft fonts take half a pitch per byte; vertical writing and draft fonts take one pitch
    // per character. For "AB" plus one two-byte character with pitch 4, that gives 4 × 4 / 2 = 8
    // by bytes, or 3 × 4 = 12 by characters.
    const Point u{std::cos(base_angle), std::sin(base_angle)};
    const Point a0 = sxfgeom::ApplyTransform(figure, rec.start);
    const Point a1 = sxfgeom::ApplyTransform(figure, Point{rec.start.x + b * u.x, rec.start.y + b * u.y});
    const double pitch = sxfgeom::Distance(a0.x, a0.y, a1.x, a1.y);
    const double bytes = static_cast<double>(text.size());
    double extent = 0;
    if (vertical_font) {
        extent = bytes * pitch / 2;
    } else if (vertical || draft_font) {
        extent = n.all * pitch;
    } else {
        extent = bytes * pitch / 2;
    }
    // The room left over is shared between the gaps: w = 20, extent 12 and 3 characters give a
    // spacing of 4. A negative or NaN spacing becomes 0, and a single character has no gap.
    double spacing = 0;
    if (n.all >= 2) {
        spacing = (w - extent) / (n.all - 1);
        if (!(spacing > 0)) spacing = 0;
    }

    // The base point on the rectangle.
    const double steps[3] = {0, 0.5, 1};
    double dx = 0, dy = 0;
    if (!vertical) {
        dx = w * steps[code % 3];
        dy = h * steps[code / 3];
    } else {
        dx = w * (1 - steps[code / 3]);
        dy = h * steps[code % 3];
    }
    const Point off = Rotate(dx, dy, theta);

    // Vertical text takes the direction from p2 back to p1, less 90°. The slant, held in radians,
    // is converted to degrees and limited by ClampDegrees85.
    double angle = vertical ? (sxfgeom::PointAngle(p2, p1) - sxfgeom::kPi / 2) : theta;
    angle *= sxfgeom::kRadToDeg;
    sxfgeom::NormalizeDegrees(angle);
    double slant = rec.slant * sxfgeom::kRadToDeg;
    sxfgeom::ClampDegrees85(slant);

    CopyTextString(*this, out.str, text);
    out.text_x = p1.x + off.x;
    out.text_y = p1.y + off.y;
    // In vertical writing the base line runs down the column, so w becomes the height and h the
    // width.
    out.height = vertical ? w : h;
    out.width = vertical ? h : w;
    out.spc = spacing;
    out.angle = angle;
    out.slant = slant;
    out.b_pnt = code + 1;
    out.direction = vertical ? 2 : 1;
}

// ---- circled texts -----------------------------------------------------------------------

bool FindDraftFont(int font, int& half_width) {
    // The fonts listed, each with its half-width flag. A font not in the table returns false with
    // half_width 0.
    struct Row {
        int number, half;
    };
    static constexpr Row kRows[] = {{0, 0},  {1, 0},  {2, 0},  {10, 1},  {11, 1},
                                    {12, 1}, {98, 1}, {99, 0}, {100, 1}, {101, 1}};
    half_width = 0;
    for (const Row& r : kRows) {
        if (r.number == font) {
            half_width = r.half;
            return true;
        }
    }
    return false;
}

bool IsHalfWidthDraftFont(int font) {
    int half = 0;
    return FindDraftFont(font, half) && half == 1;
}

// For a half-width draft font, r = 1 − 0.5 × half / n, so half-width characters count as half a
// cell; otherwise r = 1. The width is w = r × height × n. With r = 1, the height is 0.75 of the
// height whose box diagonal equals the diameter: diameter 10 and one character give 0.75 × 10 / √2
// ≈ 5.30. ll and lr are the bottom corners of that box, centred on the circle and turned by angle
// in radians. An empty or non-finite result leaves both points at the centre with height 0 and
// returns false.
bool LayOutCircledText(double cx, double cy, double diameter, double angle, int font, const std::string& text,
                       Point& ll, Point& lr, double& height) {
    int half = 0, full = 0;
    CountHalfFullChars(text, half, full);
    const int n = half + full;
    ll = lr = Point{cx, cy};
    height = 0;
    if (n == 0) return false;
    const double r = IsHalfWidthDraftFont(font) ? 1 - (half * 0.5) / n : 1.0;
    height = 0.75 * std::sqrt(diameter * diameter / (r * (r * n * n + 1)));
    const double w = r * height * n;
    const Point a = Rotate(-w / 2, -height / 2, angle), b = Rotate(w / 2, -height / 2, angle);
    ll = Point{cx + a.x, cy + a.y};
    lr = Point{cx + b.x, cy + b.y};
    if (!Finite(height) || !Finite(ll.x) || !Finite(ll.y) || !Finite(lr.x) || !Finite(lr.y)) {
        ll = lr = Point{cx, cy};
        height = 0;
        return false;
    }
    return true;
}

void CadCircledText::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    // The bytes after the pen hold the text attributes: the circle is drawn
    // with a solid line.
    line_ = ltype_ex2{};
    const shape_cstring& s = rec.cstring;
    font = s.font;
    data = CircledTextData{};
    // The size is the diameter. The text box is laid out here in draft coordinates; WriteFeatures
    // applies the transform later.
    data.radius = FiniteOr(s.size, 0) / 2;
    data.centre = Point{FiniteOr(s.X, 0), FiniteOr(s.y, 0)};
    data.text = ReadCountedText(h, source, kCircledTextBytes);
    LayOutCircledText(data.centre.x, data.centre.y, data.radius * 2, FiniteOr(s.ang, 0), font, data.text,
                      data.ll, data.lr, data.height);
}

// This follows the same path as a symbol's definition: parts members and circled texts already
// defined are skipped, and a loose member of a group with unequal scales is detached into the
// identity frame. An empty text gets no definition, so Write draws its circle in place.
void CadCircledText::WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) {
    int32_t parts = 0;
    if (converter_->GetPartsId(record_, parts)) return;
    // Defined already: a circled text moved off its set's layer group comes
    // round again as a top-level entry.
    if (!converter_->GetLocName(record_).empty()) return;
    AffineTransform f = figure, u = uniform;
    if (sxfgeom::IsDifferentScale(figure) && converter_->IsLooseGroupMember(record_)) {
        converter_->Report(ReportText::DiffScaleCircledTextToSheet);
        converter_->DetachFromGroup(record_);
        f = u = sxfgeom::kIdentity;
    }
    if (data.text.empty()) return;
    std::string name;
    // The running counter gives, for example, CTEXT007 for 7, and MakeUniqueAssemblyName may
    // change it. If no name can be made, nothing is defined.
    if (converter_->MakeUniqueAssemblyName(FormatText("CTEXT%03d", converter_->NextCircledTextNumber()),
                                           name) != 0)
        return;
    // The definition reaches the library with its first feature. Refused, or
    // holding nothing: no definition, and the features are written where the
    // circled text stands.
    DeferredFigure definition(converter_, name, 3);
    WriteFeatures(f, u);
    if (definition.End() != SxfConverter::FigureOutcome::Written || converter_->FeaturesInAssembly() == 0)
        return;
    data.name = definition.name();
    converter_->SetLocName(record_, data.name);
}

void CadCircledText::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    std::string name = converter_->GetLocName(record_);
    int32_t parts = 0;
    // A parts member, or one with no definition, is drawn in place. Otherwise the definition
    // already holds its features in final coordinates, so it is located at the origin with angle 0
    // and scale 1.
    if (converter_->GetPartsId(record_, parts) || name.empty()) {
        WriteFeatures(figure, uniform);
        return;
    }
    SxfFigureLocateFeature r;
    InitSfigLocateRecord(r);
    r.layer = converter_->GetLayerCode(layer_);
    CopyFieldText(r.name, name);
    r.x = r.y = 0;
    r.angle = 0;
    r.ratio_x = r.ratio_y = 1.0;
    CheckSfigLocateRecord(r);
    int result = converter_->WriteFeature("SFIG_LOCATE", &r);
    if (result < 0) SxfConverter::CheckLibraryResult(result);
}

void CadCircledText::WriteFeatures(const AffineTransform& figure, const AffineTransform& uniform) {
    // An empty text has no box: only its circle is written.
    if (!data.text.empty() && data.height > 0) {
        SxfTextFeature t;
        InitTextRecord(t);
        t.layer = converter_->GetLayerCode(layer_);
        t.color = converter_->GetColourCode(pen_, layer_);
        t.font = converter_->GetFontCode(font);
        CopyTextString(*this, t.str, data.text);
        t.b_pnt = 1;
        t.direction = 1;
        t.slant = 0;
        // phi is the base's direction in draft coordinates, found from its slope by atan. It is
        // used only to aim the height perpendicular to the base.
        const double phi = std::atan((data.lr.y - data.ll.y) / (data.lr.x - data.ll.x));
        const Point ll = sxfgeom::ApplyTransform(figure, data.ll),
                    lr = sxfgeom::ApplyTransform(figure, data.lr);
        double angle = sxfgeom::PointAngle(ll, lr) * sxfgeom::kRadToDeg;
        t.angle = sxfgeom::NormalizeDegrees(angle);
        t.width = sxfgeom::Distance(ll.x, ll.y, lr.x, lr.y);
        t.text_x = ll.x;
        t.text_y = ll.y;
        const double hx = data.height * std::cos(phi + sxfgeom::kPi / 2);
        const double hy = data.height * std::sin(phi + sxfgeom::kPi / 2);
        // The height vector goes through the figure's linear part without translation, so its
        // length follows scales that differ between the axes.
        t.height = sxfgeom::Hypot(figure.m11 * hx + figure.m12 * hy, figure.m21 * hx + figure.m22 * hy);
        const int n = TextBox::CountChars(data.text).all;
        // Draft fonts 0 to 2 take one height per character; other fonts take one per two bytes.
        // The spacing is the room left, (width − k × height), shared over n − 1 gaps and never
        // negative.
        const double k =
            (font == 0 || font == 1 || font == 2) ? n : static_cast<double>(data.text.size()) / 2;
        t.spc = 0;
        if (n >= 2) {
            t.spc = (t.width - k * t.height) / (n - 1);
            if (t.spc < 0) t.spc = 0;
        }
        if (TextRecordFinite(t)) {
            CheckTextRecord(t);
            int result = converter_->WriteFeature("TEXT", &t);
            if (result < 0) SxfConverter::CheckLibraryResult(result);
        }
    }
    // A radius that is non-finite or not positive draws no circle.
    if (!Finite(data.radius) || !(data.radius > 0)) return;
    const Point c = sxfgeom::ApplyTransform(figure, data.centre);
    // Under unequal scales the circle becomes an unrotated ellipse, with x and y radii scaled
    // separately; otherwise it is a circle with the uniform scale.
    if (sxfgeom::IsDifferentScale(figure)) {
        SxfEllipseFeature r;
        InitEllipseRecord(r);
        FillCodes(r);
        r.center_x = c.x;
        r.center_y = c.y;
        r.radius_x = sxfgeom::ScaleX(figure, uniform, data.radius);
        r.radius_y = sxfgeom::ScaleY(figure, uniform, data.radius);
        r.rotation_angle = 0;
        WriteChecked("ELLIPSE", &r);
        return;
    }
    SxfCircleFeature r;
    InitCircleRecord(r);
    FillCodes(r);
    r.center_x = c.x;
    r.center_y = c.y;
    r.radius = sxfgeom::ScaleUniform(figure, uniform, data.radius);
    WriteChecked("CIRCLE", &r);
}
