// Parts placements: one drawing part per parts definition, placed by an
// SFIG_LOCATE for every placement; a parts that draws nothing is left out
// with its placements. On layer groups of unequal scales a placement that is
// not square to the axes moves to the sheet, and the host's temporary parts
// can be dissolved into their members.
#include <cmath>
#include <cstring>

#include "elements/CadComposite.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"

const char* const kTempPartsName = "異縮尺部分図上仮部品";

namespace {

template <typename T>
T Field(const unsigned char* bytes, size_t n, size_t offset) {
    T v{};
    if (offset + sizeof v <= n) std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

}  // namespace

// While the members of a placement are written, they take the parts' layer
// colour (kind 0) and its pen (unless they keep their own), as the scan
// registered them. An enclosing parts' overrides win; each override is
// cleared only by the scope that set it.
class CadParts::MemberOverrides {
public:
    explicit MemberOverrides(const CadParts& p)
        : c_(p.converter_),
          layer_(p.parts_kind == 0 && c_->OverrideLayer(p.layer_)),
          pen_(!p.keep_pens && c_->OverridePen(p.pen_)) {}
    ~MemberOverrides() {
        if (layer_) c_->ClearLayerOverride();
        if (pen_) c_->ClearPenOverride();
    }
    MemberOverrides(const MemberOverrides&) = delete;
    MemberOverrides& operator=(const MemberOverrides&) = delete;

private:
    SxfConverter* c_;
    bool layer_, pen_;
};

void CadParts::SetPlacement(const unsigned char* bytes, size_t n) {
    parts_kind = Field<int16_t>(bytes, n, 8);
    keep_pens = Field<uint8_t>(bytes, n, 10) != 0;
    defid = Field<int32_t>(bytes, n, 11);
    x = Field<double>(bytes, n, 15);
    y = Field<double>(bytes, n, 23);
    angle = Field<double>(bytes, n, 31);
    scale_x = Field<double>(bytes, n, 39);
    scale_y = Field<double>(bytes, n, 47);
}

void CadParts::Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) {
    CadElement::Read(h, rec, record, source);
    rec_ = rec;
    line_ = ltype_ex2{};
    SetPlacement(rec.bytes, sizeof rec.bytes);
    definition_name.clear();
}

void CadParts::ComputeLocate(const AffineTransform& f, const AffineTransform& u, SxfFigureLocateFeature& out,
                             bool& irregular) const {
    InitSfigLocateRecord(out);
    irregular = false;
    sxfgeom::Point at = sxfgeom::ApplyTransform(f, sxfgeom::Point{x, y});
    out.x = at.x;
    out.y = at.y;
    out.layer = parts_kind == 1 ? 0 : converter_->GetLayerCode(layer_);
    out.angle = sxfgeom::TransformAngle(f, u, angle) * sxfgeom::kRadToDeg;
    sxfgeom::NormalizeDegrees(out.angle);
    auto uniform_ratios = [&] {
        out.ratio_x = sxfgeom::ScaleUniform(f, u, scale_x);
        out.ratio_y = sxfgeom::ScaleUniform(f, u, scale_y);
    };
    auto along = [&] {
        out.ratio_x = sxfgeom::ScaleX(f, u, scale_x);
        out.ratio_y = sxfgeom::ScaleY(f, u, scale_y);
    };
    if (!sxfgeom::IsDifferentScale(f)) {
        uniform_ratios();
        return;
    }
    auto near = [&](double degrees) { return sxfgeom::DegreesRoughlyEqual(out.angle, degrees); };
    if (near(0) || near(180)) {
        along();
    } else if (near(90) || near(270)) {
        out.ratio_x = sxfgeom::ScaleY(f, u, scale_x);
        out.ratio_y = sxfgeom::ScaleX(f, u, scale_y);
    } else {
        irregular = true;
        if (converter_->Settings().diff_scale_mode == 2) {
            along();
        } else {
            uniform_ratios();
        }
    }
}

bool CadParts::IsRegularLocate(const AffineTransform& f, const AffineTransform& u) const {
    SxfFigureLocateFeature p;
    bool irregular = false;
    ComputeLocate(f, u, p, irregular);
    return !irregular && sxfgeom::DegreesRoughlyEqual(p.angle, 0) &&
           sxfgeom::ScaleRatioEqual8(p.ratio_x, p.ratio_y);
}

void CadParts::WriteSfigOrg(const AffineTransform& f, const AffineTransform& u) {
    std::string name;
    if (converter_->GetPartsSfigName(defid, name) && !name.empty()) {
        converter_->SetLocName(record_, name);
        return;
    }
    // A definition that came out empty is left out once and for all.
    if (converter_->IsPartsEmpty(defid)) return;
    std::string draft_name;
    converter_->GetPartsName(defid, draft_name);
    if (converter_->Settings().diff_scale_mode == 2 && draft_name == kTempPartsName) {
        if (IsRegularLocate(f, u)) {
            converter_->Report(ReportText::TempPartsRemoved);
            CompositeScope scope(converter_, 25, defid, FormatText("パーツ｢%s｣", draft_name.c_str()));
            if (!scope.entered()) return;
            MemberOverrides overrides(*this);
            for (int32_t m : converter_->GetChildIds(defid)) {
                if (converter_->IsPartsEntry(m)) converter_->WriteElementSfigOrg(m, f, u);
            }
            return;
        }
        converter_->Report(ReportText::TempPartsKept);
    }
    WriteDefinition(f, u, converter_->GetChildIds(defid));
    if (!definition_name.empty()) {
        converter_->SetLocName(record_, definition_name);
        converter_->SetPartsSfigName(defid, definition_name);
    }
}

// The definition reaches the library with its first feature: a parts whose
// members write nothing (none of them drawable, or parts that are empty
// themselves) is never written, and is left out with its placements.
void CadParts::WriteDefinition(const AffineTransform& f, const AffineTransform& u,
                               const std::vector<int32_t>& members) {
    std::string draft_name;
    converter_->GetPartsName(defid, draft_name);
    if (members.empty()) {
        LeaveOut(draft_name);
        return;
    }
    CompositeScope scope(converter_, 25, defid, FormatText("パーツ｢%s｣", draft_name.c_str()));
    if (!scope.entered()) return;
    MemberOverrides overrides(*this);
    for (int32_t m : members) {
        if (converter_->IsPartsEntry(m)) converter_->WriteElementSfigOrg(m, f, u);
    }
    std::string name;
    if (converter_->MakeUniqueAssemblyName(draft_name.empty() ? std::string("Parts") : draft_name, name) != 0)
        return;
    DeferredFigure figure(converter_, name, 4);
    for (int32_t m : members) {
        if (!converter_->HasParent(m))
            converter_->WriteOneElement(m, sxfgeom::kIdentity, sxfgeom::kIdentity, 0, 0);
    }
    switch (figure.End()) {
        case SxfConverter::FigureOutcome::Refused:
            return;  // the placements write the members directly
        case SxfConverter::FigureOutcome::Empty:
            LeaveOut(draft_name);
            return;
        case SxfConverter::FigureOutcome::Written:
            break;
    }
    // The library took the definition and refused every member: it holds
    // nothing, and nothing places it.
    if (converter_->FeaturesInAssembly() == 0) {
        LeaveOut(draft_name);
        return;
    }
    definition_name = figure.name();
    if (draft_name.empty()) {
        converter_->Report(ReportText::UnnamedParts, definition_name.c_str());
    } else if (definition_name != draft_name) {
        converter_->Report(ReportText::PartsRenamed, draft_name.c_str(), definition_name.c_str());
    }
}

void CadParts::LeaveOut(const std::string& draft_name) {
    converter_->SetPartsEmpty(defid);
    if (draft_name.empty()) {
        converter_->Report(ReportText::UnnamedPartsLeftOut, static_cast<int>(defid));
    } else {
        converter_->Report(ReportText::PartsLeftOut, draft_name.c_str());
    }
}

void CadParts::Write(const AffineTransform& f, const AffineTransform& u, int32_t, int) {
    converter_->SetCurrentElement(record_, &rec_, sizeof rec_);
    std::string name = converter_->GetLocName(record_);
    SxfFigureLocateFeature loc;
    bool irregular = false;
    ComputeLocate(f, u, loc, irregular);
    if (!name.empty()) {
        if (irregular && converter_->IsLooseGroupMember(record_)) {
            // Written on the sheet by the sheet phase, which comes later.
            converter_->Report(ReportText::DiffScalePartsToSheet);
            converter_->DetachFromGroup(record_);
            return;
        }
        CopyDefinitionName(loc.name, name);
        CheckSfigLocateRecord(loc);
        int r = converter_->WriteFeature("SFIG_LOCATE", &loc);
        if (r < 0) SxfConverter::CheckLibraryResult(r);
        return;
    }
    if (converter_->IsPartsEmpty(defid)) return;  // left out with its definition
    std::string draft_name;
    converter_->GetPartsName(defid, draft_name);
    CompositeScope scope(converter_, 25, defid, FormatText("パーツ｢%s｣", draft_name.c_str()));
    if (!scope.entered()) return;
    const double degrees = loc.angle;
    AffineTransform p1 = sxfgeom::MakeTransform(loc.x, loc.y, loc.ratio_x, loc.ratio_y, degrees);
    AffineTransform p2 = sxfgeom::MakeTransform(loc.x, loc.y, loc.ratio_x, loc.ratio_x, degrees);
    MemberOverrides overrides(*this);
    for (int32_t m : converter_->GetChildIds(defid)) {
        if (!converter_->HasParent(m)) converter_->WriteOneElement(m, p1, p2, 0, 0);
    }
}

// The placement transforms of a temporary parts, for the boundaries of fills
// inside it: only where the parts converter dissolves it (setting MODE 2 and
// a regular placement), since otherwise the definition keeps its members in
// its own coordinates and the placement moves them.
void SxfConverter::GetTempPartsTransform(int32_t record, AffineTransform& figure, AffineTransform& uniform) {
    figure = sxfgeom::kIdentity;
    uniform = sxfgeom::kIdentity;
    PartsParams p{};
    if (!GetPartsParams(record, p)) return;
    if (settings_.diff_scale_mode != 2) return;
    CadParts parts(25);
    parts.SetConverter(this);
    parts.SetPlacement(p.data(), p.size());
    std::string name;
    GetPartsName(parts.defid, name);
    if (name != kTempPartsName) return;
    const ElementIndexEntry* e = index_.Entry(record);
    int32_t layer = e ? e->layer : 0;
    parts.SetAttributes(layer, 0, ltype_ex2{});
    AffineTransform f, u;
    GetGroupTransforms(layer, f, u);
    if (!parts.IsRegularLocate(f, u)) return;
    SxfFigureLocateFeature loc;
    bool irregular = false;
    parts.ComputeLocate(f, u, loc, irregular);
    figure = sxfgeom::MakeTransform(loc.x, loc.y, loc.ratio_x, loc.ratio_y, loc.angle);
    uniform = sxfgeom::MakeTransform(loc.x, loc.y, loc.ratio_x, loc.ratio_x, loc.angle);
}
