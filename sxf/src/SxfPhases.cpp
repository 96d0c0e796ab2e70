// The four writing steps: composite curves of fill areas, composite-figure
// definitions, one sub-figure per layer group, and the sheet; with the
// per-element write, the assembly and feature calls and their counters.
#include <cstdio>
#include <cstring>

#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"
#include "win/sjis.h"

namespace {

constexpr unsigned kGaijiBoxStyle = 0x40 | 0x2000;  // information icon, task-modal
constexpr const char* kGaijiFigure =
    "外字を使用した図形があります「%s」。禁則文字チェックを実行してください。";

// Copies text into a field of N bytes: sjis::Cut is asked for at most N-1 bytes, and the whole
// field is zeroed first, so the last byte stays a terminator and nothing of a longer earlier name
// survives past the new one.
template <size_t N>
void CopyName(char (&field)[N], const std::string& text) {
    std::string cut = sjis::Cut(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, cut.data(), cut.size());
}

// A line of the debug trace; callers build it only when the settings ask.
void Trace(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

// Charges the bound with kSxfTextSize bytes before the record is handed over, so a passed bound
// throws OutputBoundPassed and nothing is written. The record goes to assembly_sink_ when one is
// set, else to the library; assemblies_ counts only accepted ones, while features_in_assembly_
// restarts at zero whatever the result.
int SxfConverter::WriteAssembly(int type, void* record) {
    // An assembly's record: its block, a name and a few values.
    TakeRecord(kSxfTextSize);
    int r = CountRefusal(assembly_sink_ ? assembly_sink_(type, record) : library_.WriteAssemblyName(type, record));
    if (r >= 0) ++assemblies_;
    features_in_assembly_ = 0;
    return r;
}

// While a deferred figure is pending, its first feature opens the figure's assembly; once that
// assembly is refused, every later feature returns the same negative result without being charged
// or written. The byte charge is the estimate for the chosen format, and the three counters rise
// only on an accepted write.
int SxfConverter::WriteFeature(const char* name, void* record) {
    if (pending_figure_) {
        PendingFigure& p = *pending_figure_;
        if (!p.opened) {
            // Set before the write, so the assembly is attempted once per figure even when that
            // write fails.
            p.opened = true;
            p.result = CheckLibraryResult(WriteAssembly(SXF_ASSEMBLY_FIGURE, &p.rec));
        }
        if (p.result < 0) return p.result;
    }
    TakeRecord(FeatureBytes(name, record, settings_.format));
    int r = CountRefusal(feature_sink_ ? feature_sink_(name, record) : library_.WriteNextFeature(name, record));
    if (r >= 0) {
        ++features_in_assembly_;
        ++features_in_subfigure_;
        ++features_written_;
    }
    return r;
}

// Prepares a figure assembly but writes nothing; WriteFeature opens it with the first feature. The
// returned name is the one stored in the record, possibly shortened by CopyName, and callers keep
// it as the group's name. A figure still pending is replaced, not ended, so the previous one must
// be ended first, as close does in WriteSubFigures.
std::string SxfConverter::BeginDeferredFigure(const std::string& name, int flag) {
    PendingFigure p;
    InitSfigOrgRecord(p.rec);
    CopyName(p.rec.name, name);
    p.rec.flag = flag;
    p.name = name;
    CheckSfigOrgRecord(p.rec);
    pending_figure_ = std::move(p);
    return pending_figure_->rec.name;
}

SxfConverter::FigureOutcome SxfConverter::EndDeferredFigure() {
    if (!pending_figure_) return FigureOutcome::Empty;
    // Moved out and reset before any return, so a new figure can begin whatever the outcome:
    // Written when opened and accepted, Refused when opened and refused, Empty when none was
    // pending or no feature ever opened it.
    const PendingFigure p = std::move(*pending_figure_);
    pending_figure_.reset();
    if (p.opened && p.result >= 0) return FigureOutcome::Written;
    // Not in the file: a later definition may have the name.
    assembly_names_.Release(p.name);
    return p.opened ? FigureOutcome::Refused : FigureOutcome::Empty;
}

// Negative results count as refusals unless IsBindingCode marks them; the result passes through
// unchanged so a write call can be wrapped directly.
int SxfConverter::CountRefusal(int result) {
    if (result < 0 && !IsBindingCode(result)) ++library_refusals_;
    return result;
}

// Returns 2 for an empty base and 1 when MakeUnique throws, leaving out unchanged in both cases; 0
// means out holds the new name. MakeNumberedAssemblyName keeps the same codes with MakeNumbered.
int SxfConverter::MakeUniqueAssemblyName(const std::string& base, std::string& out) {
    if (base.empty()) return 2;
    try {
        out = assembly_names_.MakeUnique(base);
        return 0;
    } catch (...) {
        return 1;
    }
}

int SxfConverter::MakeNumberedAssemblyName(const std::string& base, std::string& out) {
    if (base.empty()) return 2;
    try {
        out = assembly_names_.MakeNumbered(base);
        return 0;
    } catch (...) {
        return 1;
    }
}

// Both transforms stay the identity when the layer's group is 0 or no entry of groups_ has that
// number; otherwise the first matching entry's system sets them.
void SxfConverter::GetGroupTransforms(int32_t layer, AffineTransform& figure,
                                      AffineTransform& uniform) const {
    figure = uniform = sxfgeom::kIdentity;
    int32_t group = GroupOfLayer(layer);
    if (group == 0) return;
    for (const LayerGroupEntry& g : groups_) {
        if (g.number == group) {
            figure = sxfgeom::MakeGroupTransform(g.system);
            uniform = sxfgeom::MakeUniformGroupTransform(g.system);
            return;
        }
    }
}

// ---- composite curves ----------------------------------------------------------------------------

int SxfConverter::WriteCompositeCurves() {
    // Any exception, OutputBoundPassed from the bound included, ends the step with
    // SXF_WRITE_CURVES.
    try {
        index_.Sort(2);
        ClearCurrentElement();
        for (int32_t i = 0; i < index_.Count(); ++i) {
            ElementIndexEntry& e = index_.At(i);
            // Relies on Sort(2) placing kinds 16 and 29 ahead of all others: the first entry of
            // another kind ends the walk.
            if (e.kind != 16 && e.kind != 29) break;
            shape_rec rec{};
            if (!ReadRecord(e.id, rec)) continue;
            std::unique_ptr<CadElement> element = CreateElement(rec);
            if (!element) continue;
            element->SetConverter(this);
            element->Read(draft_, rec, e.id, PointSource::RecordRest);
            int32_t layer = e.layer;
            // A member of a parent takes its layer from the owner's members, so its curves follow
            // that layer's group; with no owner entry its own layer stays.
            if (e.parent > 0) {
                if (const ElementIndexEntry* owner = index_.Entry(e.parent))
                    layer = SetLayerFromMembers(*owner);
            }
            AffineTransform figure, uniform;
            GetGroupTransforms(layer, figure, uniform);
            std::vector<int32_t> numbers;
            element->WriteCompositeCurves(figure, uniform, numbers);
            // e is a reference into index_, so the curve numbers stay on the entry for later
            // steps; they are appended to any already there.
            e.children.insert(e.children.end(), numbers.begin(), numbers.end());
        }
        ClearCurrentElement();
        return 0;
    } catch (...) {
        return SXF_WRITE_CURVES;
    }
}

// ---- composite figures -----------------------------------------------------------------------------

int SxfConverter::WriteSfigOrgs() {
    try {
        // Sort(3) must place the composite kinds first, since the first other kind ends the walk
        // below.
        index_.Sort(3);
        ClearCurrentElement();
        for (int32_t i = 0; i < index_.Count(); ++i) {
            ElementIndexEntry& e = index_.At(i);
            bool composite =
                e.kind == 8 || e.kind == 9 || e.kind == 13 || e.kind == 19 || e.kind == 20 || e.kind == 25;
            if (!composite) break;
            // Kind 13 defines a figure only for set kinds 1, 2 and 9.
            if (e.kind == 13 && e.set_kind != 1 && e.set_kind != 2 && e.set_kind != 9) continue;
            // Only top-level entries start a definition here; entries with a parent, enclosing
            // parts or a parts reference are skipped.
            if (e.parent > 0 || e.enclosing_parts > 0 || e.parts_id > 0) continue;
            if (settings_.debug)
                Trace(FormatText("On Sfigorgt Element [%d][%d][%d][%d][%s]", static_cast<int>(e.id), e.kind,
                                 e.set_kind, static_cast<int>(e.parent), index_.LocName(e.id).c_str()));
            AffineTransform figure, uniform;
            GetGroupTransforms(e.layer, figure, uniform);
            WriteElementSfigOrg(e.id, figure, uniform);
            if (settings_.debug) Trace("   -> OK");
        }
        if (back_raster_.accepted) {
            back_raster_.SetConverter(this);
            back_raster_.WriteSfigOrg(sxfgeom::kIdentity, sxfgeom::kIdentity);
        }
        ClearCurrentElement();
        return 0;
    } catch (const E_UseGaiji& g) {
        ShowMessage(FormatText(kGaijiFigure, g.text().c_str()), "外字チェック", kGaijiBoxStyle);
        return SXF_WRITE_FIGURES;
    } catch (...) {
        return SXF_WRITE_FIGURES;
    }
}

void SxfConverter::WriteElementSfigOrg(int32_t record, const AffineTransform& figure,
                                       const AffineTransform& uniform) {
    // Charged before any check, so a record that is then skipped still uses a visit of the bound.
    TakeVisit();
    const ElementIndexEntry* e = index_.Entry(record);
    shape_rec rec{};
    if (record == 0 || !e || !ReadRecord(record, rec)) return;
    std::unique_ptr<CadElement> element = CreateElement(rec);
    if (!element) return;
    element->SetConverter(this);
    element->Read(draft_, rec, record, PointSource::RecordRest);
    // Only the remainder by 50 selects the case: a prm_kind of 58 is handled like 8.
    int16_t kind = static_cast<int16_t>(rec.prm_kind % 50);
    // An entry with a parts reference is written here only when it is kind 25.
    if (e->parts_id > 0 && kind != 25) return;
    switch (kind) {
        case 8:
        case 9:
        case 13:
        case 19:
        case 25:
            element->WriteSfigOrg(figure, uniform);
            break;
        case 20:
            // Kind 20 ignores the group transforms and always writes with the identity.
            element->WriteSfigOrg(sxfgeom::kIdentity, sxfgeom::kIdentity);
            break;
        default:
            break;
    }
}

// ---- sub-figures --------------------------------------------------------------------------------------

int SxfConverter::WriteSubFigures() {
    // open and old_name are shared with close: the group whose figure is pending and the name it
    // had before renaming.
    LayerGroupEntry* open = nullptr;
    std::string old_name;
    // A sub-figure reaches the library with its first feature. One that
    // received none (or whose every feature was refused) is not placed on the
    // sheet; a refused one ends the step, as its features are lost.
    auto close = [&]() {
        if (!open) return true;
        LayerGroupEntry* g = open;
        open = nullptr;
        const FigureOutcome outcome = EndDeferredFigure();
        if (outcome == FigureOutcome::Refused) return false;
        // Clearing the name, with defined left false, keeps WriteSheet from placing this group.
        if (outcome == FigureOutcome::Empty || features_in_subfigure_ == 0) {
            g->name.clear();
            return true;
        }
        g->defined = true;
        // An empty old name means the group had none and now carries the generated one; a
        // different one means the unique or shortened name replaced it.
        if (old_name.empty()) {
            ReportMessage("USER", "LAYGROUP",
                          FormatText("名称無し層グループ｢%d｣を部分図｢%s｣の名称で追加しました。",
                                     static_cast<int>(g->number), g->name.c_str()));
        } else if (old_name != g->name) {
            ReportMessage("USER", "LAYGROUP",
                          FormatText("層グループ｢%d:%s｣を部分図｢%s｣へ名称を変更しました。",
                                     static_cast<int>(g->number), old_name.c_str(), g->name.c_str()));
        }
        return true;
    };
    try {
        index_.Sort(4);
        ClearCurrentElement();
        bool have_previous = false;
        int32_t previous = 0;
        for (int32_t i = 0; i < index_.Count(); ++i) {
            ElementIndexEntry& e = index_.At(i);
            // Entries without an id, nested entries and sheet elements (group 0) are skipped;
            // WriteSheet takes group 0.
            if (e.id <= 0 || e.group == 0 || e.parent > 0 || e.parts_id > 0) continue;
            // Relies on Sort(4) keeping a group's entries together: each change of group closes
            // the pending sub-figure and opens the next, so a group split across the order would
            // become several sub-figures.
            if (!have_previous || e.group != previous) {
                if (!close()) return SXF_WRITE_SUB_FIGURES;
                have_previous = true;
                previous = e.group;
                // A group missing from groups_ leaves open null after close, and its elements are
                // skipped below.
                if (LayerGroupEntry* g = FindGroup(e.group)) {
                    std::string name;
                    // A nameless group is based on Part1; a naming failure ends the step.
                    if (MakeUniqueAssemblyName(g->name.empty() ? std::string("Part1") : g->name, name) != 0)
                        return SXF_WRITE_SUB_FIGURES;
                    old_name = g->name;
                    g->name = BeginDeferredFigure(name, g->kind);
                    open = g;
                    features_in_subfigure_ = 0;
                }
            }
            if (!open) continue;
            if (settings_.debug)
                Trace(FormatText("On Group Element [%d][%d][%s]", static_cast<int>(e.id), e.kind,
                                 index_.LocName(e.id).c_str()));
            AffineTransform figure = sxfgeom::MakeGroupTransform(open->system);
            AffineTransform uniform = sxfgeom::MakeUniformGroupTransform(open->system);
            WriteOneElement(e.id, figure, uniform, 0, 0);
            if (settings_.debug) Trace("   -> OK");
        }
        // The last group has no following change of group to close it.
        if (!close()) return SXF_WRITE_SUB_FIGURES;
        ClearCurrentElement();
        return 0;
    } catch (const E_UseGaiji& g) {
        // Drops the pending figure, releasing its name if it was never written.
        EndDeferredFigure();
        ShowMessage(FormatText(kGaijiFigure, g.text().c_str()), "外字チェック", kGaijiBoxStyle);
        return SXF_WRITE_SUB_FIGURES;
    } catch (...) {
        EndDeferredFigure();
        return SXF_WRITE_SUB_FIGURES;
    }
}

// ---- sheet
// -------------------------------------------------------------------------------------------------

int SxfConverter::WriteSheet() {
    try {
        SxfSheetRecord rec;
        InitSheetRecord(rec);
        CopyName(rec.name, sheet_.name);
        rec.type = sheet_.type;
        rec.orient = sheet_.orient;
        rec.x = sheet_.width;
        rec.y = sheet_.height;
        CheckSheetRecord(rec);
        // A refused sheet would leave its features in no assembly: the step fails.
        if (CheckLibraryResult(WriteAssembly(SXF_ASSEMBLY_SHEET, &rec)) < 0) return SXF_WRITE_SHEET;
        ClearCurrentElement();
        // Each defined, named group other than 0 is placed by one SFIG_LOCATE feature computed
        // from its system; a refused placement does not stop the loop, as the result is not
        // tested.
        for (const LayerGroupEntry& g : groups_) {
            if (g.number == 0 || g.name.empty() || !g.defined) continue;
            SxfFigureLocateFeature loc;
            InitSfigLocateRecord(loc);
            CopyName(loc.name, g.name);
            sxfgeom::Placement p = sxfgeom::MakeSubFigureLocate(g.system);
            loc.x = p.x;
            loc.y = p.y;
            loc.angle = p.angle;
            loc.ratio_x = p.ratio_x;
            loc.ratio_y = p.ratio_y;
            CheckSfigLocateRecord(loc);
            CheckLibraryResult(WriteFeature("SFIG_LOCATE", &loc));
        }
        // The back raster's features precede the sheet's own elements.
        if (back_raster_.accepted) {
            back_raster_.SetConverter(this);
            back_raster_.Write(sxfgeom::kIdentity, sxfgeom::kIdentity, 0, 0);
        }
        index_.Sort(0);
        index_.Sort(4);
        // Entries of other groups are passed over (never end the walk), so a
        // group number that sorts before the sheet cannot hide its elements.
        for (int32_t i = 0; i < index_.Count(); ++i) {
            ElementIndexEntry& e = index_.At(i);
            // Only top-level entries of group 0 belong to the sheet itself.
            if (e.id <= 0 || e.group != 0 || e.parent > 0 || e.parts_id > 0) continue;
            if (settings_.debug)
                Trace(FormatText("On Sheet Element [%d][%d][%s]", static_cast<int>(e.id), e.kind,
                                 index_.LocName(e.id).c_str()));
            WriteOneElement(e.id, sxfgeom::kIdentity, sxfgeom::kIdentity, 0, 0);
            if (settings_.debug) Trace("   -> OK");
        }
        ClearCurrentElement();
        return 0;
    } catch (const E_UseGaiji& g) {
        ShowMessage(FormatText(kGaijiFigure, g.text().c_str()), "外字チェック", kGaijiBoxStyle);
        return SXF_WRITE_SHEET;
    } catch (...) {
        return SXF_WRITE_SHEET;
    }
}

// Writes one element into whatever assembly is current, under the given transforms, layer and
// flag; the visit is charged before the record is read.
void SxfConverter::WriteOneElement(int32_t record, const AffineTransform& figure,
                                   const AffineTransform& uniform, int32_t layer, int flag) {
    if (settings_.debug) Trace(FormatText("WriteOneElement Start [%d]", static_cast<int>(record)));
    TakeVisit();
    shape_rec rec{};
    if (record == 0 || !ReadRecord(record, rec)) return;
    int16_t kind = static_cast<int16_t>(rec.prm_kind % 50);
    int16_t own_layer = 0;
    // The record's own layer is the int16 at byte offset 2, copied rather than cast so the read
    // needs no alignment.
    std::memcpy(&own_layer, rec.bytes + 2, 2);
    // A kind with line attributes needs a layer from its record or the caller; WriteSubFigures and
    // WriteSheet pass 0, so there the element must carry its own.
    if (HasLineAttributes(kind) && own_layer == 0 && layer == 0) return;
    std::unique_ptr<CadElement> element = CreateElement(rec);
    if (!element) return;
    element->SetConverter(this);
    element->Read(draft_, rec, record, PointSource::RecordRest);
    if (settings_.debug) Trace("  ConvertStart");
    element->Write(figure, uniform, layer, flag);
    if (settings_.debug) Trace("  ConvertEnd");
}
