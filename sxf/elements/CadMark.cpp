// Plot marks: the draft reader's development of the mark number, written
// once per mark element as a drawing group and placed where the mark stands,
// or developed straight into the assembly for a mark inside a parts.
#include <cstring>

#include "draftreader/draftreader.h"
#include "elements/CadComposite.h"
#include "elements/CadShapes.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"
#include "win/sjis.h"

namespace {

// A mark that develops nothing, or a primitive the converter does not know,
// is drawn as a circle of this radius (mark units) about the mark's origin.
constexpr double kFallbackRadius = 0.5;

}  // namespace

void CadMark::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    rec_ = rec;
    line_ = ltype_ex2{};  // a mark has no line attributes: drawn solid
    number = RecordField<int16_t>(rec, 8);
    scale = RecordField<double>(rec, 10);
    x = RecordField<double>(rec, 18);
    y = RecordField<double>(rec, 26);
    definition_name.clear();
}

void CadMark::ScanAttributes(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    Read(h, rec, record, source);
    ScanDevelopment();
}

std::vector<MarkPrimitive> CadMark::Develop(int16_t mark) {
    std::vector<MarkPrimitive> out;
    mark_devp_def(mark, 1.0, 0.0, 0.0);
    for (;;) {
        mark_prim_rec p{};
        uint8_t flag = 0;
        mark_devp_rtn(p, flag);
        if (flag == 0) break;
        MarkPrimitive m;
        m.kind = p.kind;
        std::memcpy(m.v, p.v, sizeof m.v);
        out.push_back(m);
    }
    return out;
}

// The colours and the line type the development will use. The layer is the
// resolved one, as the development is written with it.
void CadMark::ScanDevelopment() {
    std::vector<MarkPrimitive> prims = Develop(number);
    if (prims.empty()) {
        converter_->RegisterPen(pen_, layer_, false);
        converter_->RegisterLineType(ltype_ex2{});
        return;
    }
    for (const MarkPrimitive& p : prims) {
        if (p.kind == 1) {
            converter_->RegisterPen(pen_, layer_, true);
        } else {
            converter_->RegisterPen(pen_, layer_, false);
            converter_->RegisterLineType(ltype_ex2{});
        }
    }
}

AffineTransform CadMark::MarkTransform() const { return sxfgeom::MakeTransform(x, y, scale, scale, 0); }

void CadMark::WritePrimitives(const std::vector<MarkPrimitive>& prims, const AffineTransform& d) {
    using sxfgeom::Point;
    const Point origin{0, 0};
    if (prims.empty()) {
        CadCircle::WriteTemporary(converter_, layer_, pen_, origin, kFallbackRadius, d, d);
        return;
    }
    for (const MarkPrimitive& p : prims) {
        const double* v = p.v;
        switch (p.kind) {
            case 1: {
                SxfPointMarkerFeature r;
                InitPointMarkerRecord(r);
                r.layer = converter_->GetLayerCode(layer_);
                r.color = converter_->GetColourCode(pen_, layer_);
                Point at = sxfgeom::ApplyTransform(d, Point{v[0], v[1]});
                r.start_x = at.x;
                r.start_y = at.y;
                r.marker_code = 3;
                r.rotate_angle = 0;
                sxfgeom::NormalizeDegrees(r.rotate_angle);
                r.scale = 0.1;
                WriteChecked("POINT_MARKER", &r);
                break;
            }
            case 2:
                CadLine::WriteTemporary(converter_, layer_, pen_, Point{v[0], v[1]}, Point{v[2], v[3]}, d, d);
                break;
            case 3:
                CadArc::WriteTemporary(converter_, layer_, pen_, Point{v[0], v[1]}, Point{v[2], v[3]},
                                       Point{v[4], v[5]}, d, d);
                break;
            case 4:
                CadCircle::WriteTemporary(converter_, layer_, pen_, Point{v[0], v[1]}, v[2], d, d);
                break;
            default:
                CadCircle::WriteTemporary(converter_, layer_, pen_, origin, kFallbackRadius, d, d);
                break;
        }
    }
}

void CadMark::WriteDevelopment(const AffineTransform& figure) {
    WritePrimitives(Develop(number), sxfgeom::ComposeTransform(figure, MarkTransform()));
}

void CadMark::WriteSfigOrg(const AffineTransform& figure, const AffineTransform&) {
    int32_t parts = 0;
    if (converter_->GetPartsId(record_, parts)) return;
    // Defined already: a mark moved off its set's layer group comes round
    // again as a top-level entry.
    if (!converter_->GetLocName(record_).empty()) return;
    AffineTransform outer = figure;
    if (sxfgeom::IsDifferentScale(figure)) {
        converter_->Report(ReportText::DiffScaleMarkToSheet);
        converter_->DetachFromGroup(record_);
        outer = sxfgeom::kIdentity;
    }
    std::string name;
    if (converter_->MakeNumberedAssemblyName(FormatText("MARK%03d_", number), name) != 0) return;
    SxfFigureRecord rec;
    InitSfigOrgRecord(rec);
    CopyDefinitionName(rec.name, name);
    rec.flag = 3;
    CheckSfigOrgRecord(rec);
    int r = converter_->WriteAssembly(SXF_ASSEMBLY_FIGURE, &rec);
    if (r < 0) {
        // No definition: the mark is developed where it is placed.
        SxfConverter::CheckLibraryResult(r);
        return;
    }
    definition_name = rec.name;
    WritePrimitives(Develop(number), sxfgeom::ComposeTransform(outer, MarkTransform()));
    converter_->SetLocName(record_, definition_name);
}

void CadMark::Write(const AffineTransform& figure, const AffineTransform&, int32_t, int) {
    converter_->SetCurrentElement(record_, &rec_, sizeof rec_);
    std::string name = converter_->GetLocName(record_);
    int32_t parts = 0;
    if (converter_->GetPartsId(record_, parts) || name.empty()) {
        WriteDevelopment(figure);
        return;
    }
    WriteNeutralLocate(converter_, converter_->GetLayerCode(layer_), name);
}
