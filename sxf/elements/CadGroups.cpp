// Leaders and the sets of the dimension family: the frame that reads a set's
// members and writes the ones its feature does not take up, leader sets as
// LABELs with their text, balloon sets as BALLOONs, and the sets of separated
// primitives that an earlier SXF import cut and that are joined again where
// they still fit. Nothing of a set is lost: a member that finds no place in
// the feature is written as itself.
#include <cmath>
#include <cstring>
#include <new>

#include "draftreader/draftreader.h"
#include "elements/CadShapes.h"
#include "elements/CadTexts.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfTables.h"

using sxfgeom::Point;

namespace {

// The converter that MapDimensionArrow reports replaced arrows to. It is set only through
// ScopedDimConverter, and while it is null no replacement is reported.
SxfConverter* g_dim_converter = nullptr;

// Returns false on any NaN or infinity; an empty vector gives true.
bool AllFinite(const std::vector<double>& v) {
    for (double d : v) {
        if (!std::isfinite(d)) return false;
    }
    return true;
}

bool DimTextFinite(const SxfDimText& t) {
    for (double d : {t.text_x, t.text_y, t.height, t.width, t.spc, t.angle, t.slant}) {
        if (!std::isfinite(d)) return false;
    }
    return true;
}

// Only negative library results go on to CheckLibraryResult; all other results are ignored.
void WriteOrCheck(SxfConverter* c, const char* name, void* record) {
    int r = c->WriteFeature(name, record);
    if (r < 0) SxfConverter::CheckLibraryResult(r);
}

// The text fields of a label or balloon into range and written.
template <typename R>
bool FinishTextFields(R& r) {
    // Brings the angle and slant into range before the finiteness test. A false result makes every
    // caller skip its feature.
    sxfgeom::NormalizeDegrees(r.text.angle);
    sxfgeom::ClampDegrees85(r.text.slant);
    return DimTextFinite(r.text);
}

// The kind is checked before the cast, and the cast result is still tested, so a null pointer,
// another kind, or a different dynamic type all give null.
CadText* AsText(CadElement* e) { return e && e->kind() == 7 ? dynamic_cast<CadText*>(e) : nullptr; }
CadLeader* AsLeader(CadElement* e) { return e && e->kind() == 10 ? dynamic_cast<CadLeader*>(e) : nullptr; }
CadCircle* AsCircle(CadElement* e) { return e && e->kind() == 4 ? dynamic_cast<CadCircle*>(e) : nullptr; }

}  // namespace

// ---- arrows -------------------------------------------------------------------------------

ScopedDimConverter::ScopedDimConverter(SxfConverter* c) : previous_(g_dim_converter) { g_dim_converter = c; }
// Restores the converter that was set before this scope, so nested scopes unwind in order.
ScopedDimConverter::~ScopedDimConverter() { g_dim_converter = previous_; }
SxfConverter* ScopedDimConverter::Current() { return g_dim_converter; }

// Draft type 0 or side 0 gives no arrow. Otherwise side 1 maps to direction 1 and any other side
// to direction 2, and swapped flips the pair with 3 - direction. For example, side 2 swapped gives
// direction 1. A mapped code of 0 always gets direction 0.
void MapDimensionArrow(int draft_type, int side, double size, bool swapped, SxfArrow& out) {
    if (draft_type == 0 || side == 0) {
        out.code = 0;
        out.direction = 0;
        return;
    }
    int code = 0;
    double sxf_size = 0;
    uint8_t replaced = 0;
    MapArrowType(code, sxf_size, replaced, size, static_cast<int16_t>(draft_type));
    if (replaced && g_dim_converter) g_dim_converter->ReportArrowReplaced(draft_type, code);
    out.code = code;
    out.scale = sxf_size;
    int direction = side == 1 ? 1 : 2;
    if (swapped) direction = 3 - direction;
    out.direction = code == 0 ? 0 : direction;
}

// ---- leaders ------------------------------------------------------------------------------

void CadLeader::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    // The arrow fields are read after the base read, at their fixed offsets. A size that is not
    // finite becomes 0.
    CadElement::Read(h, rec, record, source);
    // After the 299-byte line attribute block: arrow type, side and size.
    std::memcpy(&arrow_type, rec.bytes + 307, 2);
    std::memcpy(&arrow_side, rec.bytes + 309, 2);
    std::memcpy(&arrow_size, rec.bytes + 311, 8);
    if (!std::isfinite(arrow_size)) arrow_size = 0;
    points = ReadPoints(h, source);
}

// Points are kept in stored order when arrow_side is 1 and reversed for any other side. A point
// that nearly equals the one kept before it, after the transform, is dropped; for example, A, B,
// B′, C with B′≈B gives A, B, C.
void CadLeader::Vertices(const AffineTransform& figure, std::vector<double>& xs,
                         std::vector<double>& ys) const {
    xs.clear();
    ys.clear();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& p0 = arrow_side == 1 ? points[i] : points[n - 1 - i];
        Point p = sxfgeom::ApplyTransform(figure, p0);
        if (!xs.empty() && sxfgeom::PairNearlyEqual(p.x, p.y, xs.back(), ys.back())) continue;
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
}

// A code of 0 is never passed on: it becomes 9 with size 1e-5.
void CadLeader::Terminator(int& code, double& size) const {
    uint8_t replaced = 0;
    MapArrowType(code, size, replaced, arrow_size, arrow_type);
    if (replaced) converter_->ReportArrowReplaced(arrow_type, code);
    if (code == 0) {
        code = 9;
        size = 1e-5;
    }
}

// A lone leader becomes a LABEL with the text fields left as InitLabelRecord set them. It is
// skipped when fewer than 2 finite vertices remain. The record points into xs and ys, so those
// vectors must live until the write.
void CadLeader::Write(const AffineTransform& figure, const AffineTransform&, int32_t, int) {
    SxfLabelFeature r;
    InitLabelRecord(r);
    FillCodes(r);
    Terminator(r.arr_code, r.arr_r);
    std::vector<double> xs, ys;
    Vertices(figure, xs, ys);
    if (xs.size() < 2 || !AllFinite(xs) || !AllFinite(ys)) return;
    r.vertex_number = static_cast<int>(xs.size());
    r.vertex_x = xs.data();
    r.vertex_y = ys.data();
    if (!FinishTextFields(r)) return;
    CheckLabelRecord(r);
    WriteOrCheck(converter_, "LABEL", &r);
}

// The whole str buffer is copied, then its last byte is forced to NUL, so a source string that
// fills the buffer stays terminated. The flag is always set to 1.
void TakeText(const SxfTextFeature& t, SxfDimText& out) {
    out.flag = 1;
    out.font = t.font;
    std::memcpy(out.str, t.str, sizeof out.str);
    out.str[sizeof out.str - 1] = '\0';
    out.text_x = t.text_x;
    out.text_y = t.text_y;
    out.height = t.height;
    out.width = t.width;
    out.spc = t.spc;
    out.angle = t.angle;
    out.slant = t.slant;
    out.b_pnt = t.b_pnt;
    out.direction = t.direction;
}

// ---- the grouped-dimension frame ----------------------------------------------------------

void CadGroupDim::Read(DBCB&, const shape_rec& rec, int32_t record, PointSource) {
    // Only the layer, from bytes 2–3 resolved through ResolveExValue, and the child ids are read
    // here. The members are read later, by ReadMembers.
    if (converter_) converter_->SetCurrentElement(record, &rec, sizeof rec);
    record_ = record;
    int16_t layer = 0;
    std::memcpy(&layer, rec.bytes + 2, 2);
    layer_ = converter_ ? converter_->ResolveExValue(record, layer) : layer;
    keys_ = converter_ ? converter_->GetChildIds(record) : std::vector<int32_t>{};
}

// ReadMembers is given a copy of the keys, so keys_ stays as read whatever ReadGroupMembers does
// with its list. members_ is cleared first, so calls do not pile up.
bool CadGroupDim::ReadMembers() {
    std::vector<int32_t> ids = keys_;
    members_.clear();
    return converter_->ReadGroupMembers(ids, members_);
}

// Members are written with layer 0 and flag 0.
void CadGroupDim::WriteMember(CadElement& e, const AffineTransform& figure, const AffineTransform& uniform) {
    e.Write(figure, uniform, 0, 0);
}

void CadGroupDim::WriteUnused(const std::vector<DimMemberUse>& use, const AffineTransform& figure,
                              const AffineTransform& uniform) {
    // Members beyond the size of use count as unused and are written. DeleteMembers follows, so
    // members_ must not be used after this call.
    for (size_t i = 0; i < members_.size(); ++i) {
        if (i < use.size() && use[i].used) continue;
        WriteMember(*members_[i], figure, uniform);
    }
    DeleteMembers();
}

void CadGroupDim::TakeDimensionText(std::vector<DimMemberUse>& use, const AffineTransform& figure,
                                    const AffineTransform& uniform, SxfDimText& out) {
    // Only the first text member is taken. It is marked used even when its text is empty, in which
    // case out is left untouched and WriteUnused does not write it either.
    for (size_t i = 0; i < members_.size() && i < use.size(); ++i) {
        CadText* t = AsText(members_[i].get());
        if (!t) continue;
        use[i].used = 1;
        if (!t->data || t->data->text.empty()) return;
        SxfTextFeature rec;
        InitTextRecord(rec);
        t->data->FillTextRecord(figure, uniform, rec);
        TakeText(rec, out);
        return;
    }
}

// ---- leader sets ---------------------------------------------------------------------------

void CadGroupDragLine::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    SxfLabelFeature r;
    InitLabelRecord(r);
    // When the members cannot be read, nothing of the set is written.
    if (!ReadMembers()) return;
    CadLeader* leader = nullptr;
    CadText* text = nullptr;
    // The first leader and the first text are held back for the label. Every other member,
    // including any further leader or text, is written at once as itself.
    for (auto& m : members_) {
        if (!leader && AsLeader(m.get())) {
            leader = AsLeader(m.get());
        } else if (!text && AsText(m.get())) {
            text = AsText(m.get());
        } else {
            WriteMember(*m, figure, uniform);
        }
    }
    bool written = false;
    if (leader) {
        leader->Codes(r.layer, r.color, r.type, r.line_width);
        leader->Terminator(r.arr_code, r.arr_r);
        std::vector<double> xs, ys;
        leader->Vertices(figure, xs, ys);
        // The label carries text only when the text member has non-empty data.
        r.text.flag = text && text->data && !text->data->text.empty() ? 1 : 0;
        if (r.text.flag) {
            SxfTextFeature t;
            InitTextRecord(t);
            text->data->FillTextRecord(figure, uniform, t);
            TakeText(t, r.text);
        }
        if (xs.size() >= 2 && AllFinite(xs) && AllFinite(ys)) {
            r.vertex_number = static_cast<int>(xs.size());
            r.vertex_x = xs.data();
            r.vertex_y = ys.data();
            if (FinishTextFields(r)) {
                CheckLabelRecord(r);
                WriteOrCheck(converter_, "LABEL", &r);
                written = true;
            }
        }
    }
    // Without a label the text keeps its place as a text of its own.
    if (!written && text) WriteMember(*text, figure, uniform);
    DeleteMembers();
}

// ---- balloon sets -------------------------------------------------------------------------

void CadGroupBalloon::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) {
    // A loose group member placed in a differently scaled figure is reported and detached, and
    // nothing is written here.
    if (sxfgeom::IsDifferentScale(figure) && converter_->IsLooseGroupMember(record_)) {
        converter_->Report(ReportText::DiffScaleBalloonToSheet);
        converter_->DetachFromGroup(record_);
        return;
    }
    if (!ReadMembers()) return;
    CadLeader* leader = nullptr;
    CadText* text = nullptr;
    CadCircle* circle = nullptr;
    // The first leader, text and circle are held back; every other member is written at once.
    for (auto& m : members_) {
        if (!leader && AsLeader(m.get())) {
            leader = AsLeader(m.get());
        } else if (!text && AsText(m.get())) {
            text = AsText(m.get());
        } else if (!circle && AsCircle(m.get())) {
            circle = AsCircle(m.get());
        } else {
            WriteMember(*m, figure, uniform);
        }
    }
    bool pointing = false;
    // A balloon needs the last leader segment a→b to point the same way as b→centre, tested on
    // untransformed points. For example, a(0,0), b(1,0) and centre (3,0) both give angle 0, so the
    // result is a balloon. Centre (1,2) gives π/2, so the result is a label.
    if (leader && circle && leader->points.size() >= 2) {
        const Point& a = leader->points[leader->points.size() - 2];
        const Point& b = leader->points.back();
        pointing = sxfgeom::RadiansNearlyEqual(std::atan2(b.y - a.y, b.x - a.x),
                                               std::atan2(circle->centre.y - b.y, circle->centre.x - b.x));
    }
    bool text_taken = false, circle_taken = false;
    if (leader) {
        std::vector<double> xs, ys;
        leader->Vertices(figure, xs, ys);
        // The defaults are base point 1, direction 1 and flag 0; a non-empty text member
        // overwrites them through TakeText.
        SxfDimText dim_text{};
        dim_text.b_pnt = 1;
        dim_text.direction = 1;
        if (text && text->data && !text->data->text.empty()) {
            SxfTextFeature t;
            InitTextRecord(t);
            text->data->FillTextRecord(figure, uniform, t);
            TakeText(t, dim_text);
        }
        const bool enough = xs.size() >= 2 && AllFinite(xs) && AllFinite(ys);
        if (pointing) {
            SxfBalloonFeature r;
            InitBalloonRecord(r);
            leader->Codes(r.layer, r.color, r.type, r.line_width);
            leader->Terminator(r.arr_code, r.arr_r);
            r.text = dim_text;
            r.vertex_number = static_cast<int>(xs.size());
            r.vertex_x = xs.data();
            r.vertex_y = ys.data();
            // The centre goes through the figure transform, and the radius is scaled with
            // ScaleUniform.
            const Point c = sxfgeom::ApplyTransform(figure, circle->centre);
            r.center_x = c.x;
            r.center_y = c.y;
            r.radius = sxfgeom::ScaleUniform(figure, uniform, circle->radius);
            if (enough && std::isfinite(r.center_x) && std::isfinite(r.center_y) && std::isfinite(r.radius) &&
                FinishTextFields(r)) {
                CheckBalloonRecord(r);
                WriteOrCheck(converter_, "BALLOON", &r);
                // The text counts as taken only when it was non-empty (flag 1). The circle counts
                // as taken only when the balloon was written.
                text_taken = r.text.flag == 1;
                circle_taken = true;
            }
        } else {
            // When the leader does not point at the circle, the set becomes a label, and the
            // circle is later written as itself.
            SxfLabelFeature r;
            InitLabelRecord(r);
            leader->Codes(r.layer, r.color, r.type, r.line_width);
            leader->Terminator(r.arr_code, r.arr_r);
            r.text = dim_text;
            r.vertex_number = static_cast<int>(xs.size());
            r.vertex_x = xs.data();
            r.vertex_y = ys.data();
            if (enough && FinishTextFields(r)) {
                CheckLabelRecord(r);
                WriteOrCheck(converter_, "LABEL", &r);
                text_taken = r.text.flag == 1;
            }
        }
    }
    // What the feature did not take up is written by itself.
    if (text && !text_taken) WriteMember(*text, figure, uniform);
    if (circle && !circle_taken) WriteMember(*circle, figure, uniform);
    DeleteMembers();
}

// ---- separated primitives -----------------------------------------------------------------

void CadSeparatedPrim::WriteEach(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
                                 int flag) {
    // Unlike WriteMember, this passes the caller's layer and flag through to each member.
    for (auto& m : members_) m->Write(figure, uniform, layer, flag);
}

void CadSeparatedPrim::Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer,
                             int flag) {
    // The layer override is applied before the members are read.
    ApplyLayerOverride(layer);
    if (!ReadMembers()) return;
    const int16_t first = members_.front()->kind();
    bool same = true;
    for (auto& m : members_) same = same && m->kind() == first;
    // Only a set of one kind is joined; any other set keeps every member.
    if (!same || (first != 7 && first != 6 && first != 27)) {
        WriteEach(figure, uniform, layer, flag);
    } else if (first == 7) {
        SxfTextFeature r;
        InitTextRecord(r);
        if (JoinTexts(figure, uniform, r)) {
            CheckTextRecord(r);
            WriteOrCheck(converter_, "TEXT", &r);
        } else {
            WriteEach(figure, uniform, layer, flag);
        }
    } else if (first == 6) {
        JoinPolylines(figure, uniform, layer, flag);
    } else {
        JoinSplines(figure, uniform, layer, flag);
    }
    DeleteMembers();
}

// Every member must be a text with data. Each neighbouring pair must agree in pen, font, layer,
// height, slant, ratio, base code and direction.
bool CadSeparatedPrim::CanJoinTexts(const AffineTransform& figure, const AffineTransform& uniform) {
    std::vector<CadText*> texts;
    for (auto& m : members_) {
        CadText* t = AsText(m.get());
        if (!t || !t->data) return false;
        texts.push_back(t);
    }
    if (texts.empty()) return false;
    for (size_t k = 0; k + 1 < texts.size(); ++k) {
        const CadText& a = *texts[k];
        const CadText& b = *texts[k + 1];
        const TextData& x = *a.data;
        const TextData& y = *b.data;
        if (a.pen() != b.pen() || a.font != b.font || a.layer() != b.layer() ||
            !sxfgeom::NearlyEqual(x.height, y.height) || !sxfgeom::RadiansNearlyEqual(x.slant, y.slant) ||
            !sxfgeom::RatioEqual(x.ratio, y.ratio) || x.base_code != y.base_code ||
            x.direction != y.direction)
            return false;
    }
    std::string joined;
    for (CadText* t : texts) joined += t->data->text;
    // The TEXT field holds 256 bytes: a longer join would lose its end,
    // where the members keep every character.
    if (joined.size() > static_cast<size_t>(kSxfTextSize - 1)) return false;
    const TextData& first = *texts.front()->data;
    // The first text must carry a note, and the joined character count must equal the count noted
    // there.
    if (!first.has_note || TextBox::CountChars(joined).all != first.note.chars) return false;

    // The spacing of the joined text must be the one the import noted.
    CadText whole;
    whole.SetConverter(converter_);
    whole.SetAttributes(texts.front()->layer(), texts.front()->pen(), ltype_ex2{});
    whole.font = texts.front()->font;
    try {
        whole.data = std::make_unique<TextData>(&whole);
    } catch (const std::bad_alloc&) {
        throw 5;
    }
    TextRecord rec = first.record;
    rec.start = first.record.start;
    rec.end = texts.back()->data->record.end;
    // When RatioEqual12 matches the noted ratio to the record's ratio, the exact noted ratio is
    // used in the layout.
    if (sxfgeom::RatioEqual12(first.note.ratio, rec.ratio)) rec.ratio = first.note.exact_ratio;
    SxfTextFeature probe;
    InitTextRecord(probe);
    whole.Layout(figure, uniform, rec, joined, probe);
    if (!sxfgeom::NearlyEqual(probe.spc, first.note.spacing)) return false;

    // The characters follow each other on one straight way.
    std::vector<Point> ends;
    for (CadText* t : texts) {
        ends.push_back(sxfgeom::ApplyTransform(figure, t->data->start));
        ends.push_back(sxfgeom::ApplyTransform(figure, t->data->end));
    }
    for (size_t k = 0; k + 1 < texts.size(); ++k) {
        const Point& end_k = ends[2 * k + 1];
        const Point& start_next = ends[2 * k + 2];
        if (!sxfgeom::PairNearlyEqual(end_k.x, end_k.y, start_next.x, start_next.y)) return false;
        if (!sxfgeom::SameDirection(ends[2 * k], ends[2 * k + 3], start_next)) return false;
    }
    return true;
}

// The first member's data is changed in place: its text becomes the joined string, and its end and
// record end become the last member's end. The result is then filled from that data.
bool CadSeparatedPrim::JoinTexts(const AffineTransform& figure, const AffineTransform& uniform,
                                 SxfTextFeature& out) {
    if (!CanJoinTexts(figure, uniform)) return false;
    CadText& first = *AsText(members_.front().get());
    TextData& d = *first.data;
    std::string joined;
    for (auto& m : members_) joined += AsText(m.get())->data->text;
    const Point end = AsText(members_.back().get())->data->end;
    d.text = joined;
    d.end = end;
    d.record.end = end;
    d.FillTextRecord(figure, uniform, out);
    return true;
}

// Any member that is not a polyline makes every member be written. Neighbours must agree in pen,
// layer, line number, segment count, name (ignoring case) and the first min(segcnt, 10) segments,
// and each end must meet the next start.
void CadSeparatedPrim::JoinPolylines(const AffineTransform& figure, const AffineTransform& uniform,
                                     int32_t layer, int flag) {
    std::vector<CadPolyline*> lines;
    size_t total = 0;
    for (auto& m : members_) {
        auto* p = dynamic_cast<CadPolyline*>(m.get());
        if (!p) return WriteEach(figure, uniform, layer, flag);
        lines.push_back(p);
        total += p->points.size();
    }
    auto fallback = [&] { WriteEach(figure, uniform, layer, flag); };
    if (total < lines.size() - 1) return fallback();
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
        const CadPolyline& a = *lines[k];
        const CadPolyline& b = *lines[k + 1];
        const ltype_ex2 &la = a.line_attributes(), &lb = b.line_attributes();
        if (a.pen() != b.pen() || a.layer() != b.layer() || la.lno != lb.lno || la.segcnt != lb.segcnt ||
            !sjis::EqualsNoCase(la.name, lb.name))
            return fallback();
        for (int s = 0; s < la.segcnt && s < 10; ++s) {
            if (!sxfgeom::RoundedEqual(la.segs[s], lb.segs[s])) return fallback();
        }
        if (a.points.empty() || b.points.empty()) return fallback();
        Point e = sxfgeom::ApplyTransform(figure, a.points.back());
        Point s = sxfgeom::ApplyTransform(figure, b.points.front());
        if (!sxfgeom::PairNearlyEqual(e.x, e.y, s.x, s.y)) return fallback();
    }
    std::vector<double> xs, ys;
    // Later lines skip their first point, which is the shared joint. For example, (0,0)-(1,0) and
    // (1,0)-(2,0) give three vertices.
    for (size_t k = 0; k < lines.size(); ++k) {
        for (size_t i = k == 0 ? 0 : 1; i < lines[k]->points.size(); ++i) {
            Point p = sxfgeom::ApplyTransform(figure, lines[k]->points[i]);
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
    }
    if (xs.size() < 2 || !AllFinite(xs) || !AllFinite(ys)) return;
    SxfPolylineFeature r;
    InitPolylineRecord(r);
    lines.front()->Codes(r.layer, r.color, r.type, r.line_width);
    r.number = static_cast<int>(xs.size());
    r.x = xs.data();
    r.y = ys.data();
    CheckNoText(&r);
    WriteOrCheck(converter_, "POLYLINE", &r);
}

// A member that is not a spline, or a spline with no points, makes every member be written. The
// points go into one chain, and a point nearly equal to the one before it is dropped, so each
// joint appears once. firsts and lasts hold each piece's transformed ends for the joint test.
void CadSeparatedPrim::JoinSplines(const AffineTransform& figure, const AffineTransform& uniform,
                                   int32_t layer, int flag) {
    std::vector<CadSpline*> pieces;
    for (auto& m : members_) {
        auto* p = dynamic_cast<CadSpline*>(m.get());
        if (!p) return WriteEach(figure, uniform, layer, flag);
        pieces.push_back(p);
    }
    auto fallback = [&] { WriteEach(figure, uniform, layer, flag); };
    std::vector<double> xs, ys;
    std::vector<Point> firsts, lasts;
    for (CadSpline* p : pieces) {
        bool any = false;
        for (const Point& q : p->points) {
            Point t = sxfgeom::ApplyTransform(figure, q);
            if (!any) firsts.push_back(t);
            any = true;
            if (!xs.empty() && sxfgeom::PairNearlyEqual(t.x, t.y, xs.back(), ys.back())) continue;
            xs.push_back(t.x);
            ys.push_back(t.y);
        }
        if (!any) return fallback();
        lasts.push_back(sxfgeom::ApplyTransform(figure, p->points.back()));
    }
    if (xs.size() < pieces.size() - 1) return fallback();
    for (size_t k = 0; k + 1 < pieces.size(); ++k) {
        const CadSpline& a = *pieces[k];
        const CadSpline& b = *pieces[k + 1];
        const ltype_ex2 &la = a.line_attributes(), &lb = b.line_attributes();
        if (a.pen() != b.pen() || a.layer() != b.layer() || la.lno != lb.lno || la.segcnt != lb.segcnt ||
            !sjis::EqualsNoCase(la.name, lb.name))
            return fallback();
        for (int s = 0; s < la.segcnt && s < 10; ++s) {
            if (!sxfgeom::RoundedEqual(la.segs[s], lb.segs[s])) return fallback();
        }
        if (!sxfgeom::PairNearlyEqual(lasts[k].x, lasts[k].y, firsts[k + 1].x, firsts[k + 1].y))
            return fallback();
    }
    if (!AllFinite(xs) || !AllFinite(ys)) return;
    SxfSplineFeature r{};
    InitSplineRecord(r);
    pieces.front()->Codes(r.layer, r.color, r.type, r.line_width);
    // Whether the curve is open or closed is taken from the first piece only.
    r.open_close = pieces.front()->open_close;
    r.number = static_cast<int>(xs.size());
    r.x = xs.data();
    r.y = ys.data();
    CheckNoText(&r);
    WriteOrCheck(converter_, "SPLINE", &r);
}
