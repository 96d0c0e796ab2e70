// The read phase: sheet, layers and layer groups, the scan of every record
// with the registration of what the write phase needs, parts definitions and
// the background raster.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "draftdb/dxfcolours.h"
#include "draftreader/draftreader.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"
#include "win/sjis.h"

namespace {

// Regular layer numbers run from 1 to this value: ReadLayers reads no regular layer above it, and
// higher numbers come only from the extended layer table.
constexpr int32_t kMaxRegularLayer = 999;
// A record whose layer field holds this value keeps its real layer number in its extended data;
// ResolveExValue fetches it, and ValidLayer accepts the value so such records are still scanned.
constexpr int16_t kExLayer = 32765;
// The nine values of the coordinate system that layer group 0 always gets; a group-0 layer whose
// own system differs from it is either moved to a free group or reported by ReadLayers.
constexpr double kDefaultSystem[9] = {0, 0, 1000, 1000, 0, 1, 1, 0, 0};

// Reads a T at a byte offset of the raw record through memcpy, so offsets that are not aligned for
// T, such as 11 for the parts id or 307 for the paint number, are read without an unaligned
// access.
template <typename T>
T Field(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

// Records of prm_kind 50 and above map onto the same kinds as those below 50: prm_kind 63 gives
// kind 13, a set. ScanElements scans only top-level records below 50.
int16_t KindOf(const shape_rec& rec) { return static_cast<int16_t>(rec.prm_kind % 50); }

// Whether a kind carries a layer of its own: kinds 1 to 31 except the listed ones. ScanElement
// stores the layer and its group only for these kinds.
bool HasLayer(int16_t k) {
    if (k < 1 || k > 31) return false;
    return !(k == 5 || k == 13 || k == 14 || k == 15 || (k >= 21 && k <= 24) || k == 28);
}


// The layer field values a record must hold to be scanned; sets (kind 13) and rasters (kind 20)
// are scanned whatever their field holds.
bool ValidLayer(int16_t layer) { return (layer >= 1 && layer <= kMaxRegularLayer) || layer == kExLayer; }

// The line attribute block as it may be used: the count within 0..10,
// every pitch a finite number, the name ended within its field.
ltype_ex2 SafeBlock(const ltype_ex2& in) {
    ltype_ex2 b = in;
    if (b.segcnt > 10) b.segcnt = 10;
    for (int i = 0; i < 10; ++i) {  // by index: the block is packed
        if (!std::isfinite(b.segs[i])) b.segs[i] = 0;
    }
    b.name[sizeof b.name - 1] = '\0';
    return b;
}

// The extension in upper case, so the comparisons with "TIF" below ignore case.
std::string UpperExtension(const std::string& file) {
    std::string ext;
    ExtensionOf(file, ext);
    return sjis::UpperAscii(ext);
}

}  // namespace

// Returns the field as it stands unless it holds the extended marker; then the four bytes of the
// record's extended data are the value. A short read gives 0, which matches no layer, since layer
// numbers start at 1. Example: a field of 32765 with extended data 1005 resolves to layer 1005.
int32_t SxfConverter::ResolveExValue(int32_t record, int16_t value) {
    if (value != kExLayer) return value;
    int32_t v = 0;
    if (db_get_prim_exdata(draft_, record, -1, &v, 4) != 4) return 0;
    return v;
}

// ---- sheet --------------------------------------------------------------------------------

int SxfConverter::ReadSheet() {
    // Sets the sheet type and orientation from the draft's frame: a frame matching one of five
    // standard sizes, either way round, gives that size's index; any other usable frame gives a
    // free sheet of its whole millimetres. Any exception comes back as SXF_SHEET.
    try {
        sheet_ = SheetInfo{};
        double left = 0, bottom = 0, right = 0, top = 0;
        get_pframe(draft_, left, bottom, right, top);
        double w = right - left, h = top - bottom;
        int16_t free_size = 0;
        // A nonzero value of this mode makes the sheet free size, so the standard sizes are not
        // tried even when the frame matches one.
        get_mode_inf(draft_, 1740, &free_size, 2);
        // The ISO sizes A0 to A4 in millimetres, longer side first; the row index becomes the
        // sheet type, so type 3 is A3.
        static constexpr double kSizes[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
        if (free_size == 0) {
            // Each size is tried landscape first, then portrait, and the first match wins.
            // Example: a 420 by 297 frame gives type 3 with orient 1, a 297 by 420 frame type 3
            // with orient 0.
            for (int i = 0; i < 5; ++i) {
                if (sxfgeom::PairNearlyEqual(w, h, kSizes[i][0], kSizes[i][1])) {
                    sheet_.type = i;
                    sheet_.orient = 1;
                    return 0;
                }
                if (sxfgeom::PairNearlyEqual(w, h, kSizes[i][1], kSizes[i][0])) {
                    sheet_.type = i;
                    sheet_.orient = 0;
                    return 0;
                }
            }
        }
        // A draft without a usable frame still needs a sheet a reader accepts
        // (a free sheet must have a size): it goes on an A3 landscape sheet.
        if (!(w >= 1 && h >= 1)) {
            // The test is written negated so that a NaN side, which fails every comparison, also
            // lands here.
            sheet_.type = 3;
            sheet_.orient = 1;
            return 0;
        }
        // Type 9 is the free sheet, the only type that carries its own width and height.
        sheet_.type = 9;
        sheet_.orient = 0;
        // Truncates toward zero to whole millimetres; an infinite or NaN side, or one of 1e9 and
        // beyond, becomes 0. Example: 420.7 becomes 420.
        auto whole = [](double v) {
            return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(v) : 0;
        };
        sheet_.width = whole(w);
        sheet_.height = whole(h);
        return 0;
    } catch (...) {
        return SXF_SHEET;
    }
}

// ---- layers and layer groups ---------------------------------------------------------------

int SxfConverter::ReadLayers() {
    // Rebuilds the layer and group tables and empties every registry, so it must run before
    // ScanElements, whose registrations fill what is cleared here and look layers up. Regular
    // layers are read first, then extended ones; each layer joins the group it names, and the
    // first layer of a group decides the group's coordinate system and kind.
    try {
        layers_.clear();
        layer_at_.clear();
        groups_.clear();
        colours_.clear();
        widths_.clear();
        line_types_.clear();
        // Widths that come from no pen get keys counting down from -1 in RegisterLineWidth, so
        // they never equal a pen key, which is matched only when positive.
        next_width_key_ = -1;
        // -1 means not yet worked out; IsStandardPaintPalette computes the answer on its first
        // call and keeps it.
        standard_paint_palette_ = -1;
        // [CAD_FONT] entries come first, not used until a text names them.
        fonts_.clear();
        for (const FontMapping& m : settings_.fonts) fonts_.push_back(FontEntry{m.font, m.face, 0, false});
        // One layer as the draft gives it, before it becomes a LayerEntry.
        struct Found {
            int32_t number;
            std::string name;
            int16_t colour, group, kind, display;
            double system[9];
        };
        std::vector<Found> found;
        int16_t max = 0;
        max_layer(draft_, max);
        int32_t last = std::min<int32_t>(max, kMaxRegularLayer);
        for (int32_t n = 1; n <= last; ++n) {
            // The absent flag starts at 1, so a layer the reader leaves unanswered is skipped;
            // display defaults to 1.
            Found f{n, {}, 0, 0, 0, 1, {}};
            int16_t absent = 1;
            rep_layer_ex(draft_, n, f.name, f.colour, f.group, f.kind, f.system, f.display, absent);
            if (absent == 0) found.push_back(f);
        }
        // Extended layers: the reader answers for 16-bit layer numbers only,
        // so the walk never runs past them whatever the draft claims.
        int32_t max_ex = 0;
        db_get_max_exlayer(draft_, max_ex);
        max_ex = std::min<int32_t>(max_ex, INT16_MAX);
        // Extended layer numbers start at 1000, right after the regular range; a return of 0 is
        // taken as the layer being present.
        for (int32_t n = 1000; n <= max_ex; ++n) {
            Found f{n, {}, 0, 0, 0, 1, {}};
            std::string comment;
            int16_t reserved = 0;
            if (db_get_exlayer(draft_, n, f.name, f.group, f.kind, f.system, comment, f.colour, reserved,
                               f.display) == 0) {
                found.push_back(f);
            }
        }
        // The lowest group number no layer uses (group numbers are 16-bit here).
        std::vector<bool> marked(65536, false);
        // Negative group numbers mark nothing, so they can never make a number look taken.
        for (const Found& f : found) {
            if (f.group >= 0) marked[static_cast<size_t>(f.group)] = true;
        }
        int32_t free_group = 0;
        while (free_group < 65536 && marked[static_cast<size_t>(free_group)]) ++free_group;
        // With all 65536 numbers in use there is no free group and 0 is used. Example: groups 0, 1
        // and 3 in use give free group 2.
        if (free_group == 65536) free_group = 0;

        std::string sheet_name;
        // Group 0's name, when the draft has a non-empty one, names the sheet.
        if (get_gname_ex(draft_, 0, sheet_name) && !sheet_name.empty()) sheet_.name = sheet_name;
        int16_t by_layer = 0;
        // A nonzero value is copied into every layer as by_layer, which makes RegisterPen give
        // that layer's elements the layer colour; each layer's colour is then registered as a
        // paint colour below.
        get_mode_inf(draft_, 12, &by_layer, 2);
        const sxfgeom::TRNS standard = sxfgeom::TrnsFromValues(kDefaultSystem);
        for (const Found& f : found) {
            sxfgeom::TRNS system = sxfgeom::TrnsFromValues(f.system);
            int32_t group = f.group;
            std::string group_name;
            // Example: group 7 without a name in the draft is called "LayerGroup007".
            if (!get_gname_ex(draft_, static_cast<int16_t>(group), group_name)) {
                group_name = FormatText("LayerGroup%03d", static_cast<int>(group));
            }
            // Group 0 always keeps the standard system: a group-0 layer with another system either
            // moves to the free group, whose entry then takes that system, or stays in group 0 and
            // is reported.
            if (group == 0 && !sxfgeom::CoordSystemsEqual(system, standard)) {
                if (settings_.use_zero_trans) {
                    group = free_group;
                } else {
                    ReportMessage(
                        "USER", "LAYER",
                        FormatText("用紙上の層｢%d｣に座標系が設定されています。座標系を初期化します。",
                                   static_cast<int>(f.number)));
                }
            }
            LayerGroupEntry* g = FindGroup(group);
            if (!g) {
                LayerGroupEntry e;
                e.number = group;
                e.name = group_name;
                e.system = group == 0 ? standard : system;
                // The group's kind is 2 when its first layer has kind 1, else 1; a zahyokei
                // setting of 1 or 2 forces that kind on every new group.
                e.kind = f.kind == 1 ? 2 : 1;
                if (settings_.zahyokei == 1 || settings_.zahyokei == 2) e.kind = settings_.zahyokei;
                groups_.push_back(e);
            } else if (!sxfgeom::CoordSystemsEqual(system, g->system)) {
                ReportMessage("USER", "LAYER",
                              FormatText("層｢%d｣は座標系が異なります。座標系を置き換えます。",
                                         static_cast<int>(f.number)));
            }
            LayerEntry l;
            l.system = system;
            l.number = f.number;
            l.name = f.name;
            l.group = group;
            l.colour = f.colour;
            l.by_layer = by_layer;
            l.display = f.display;
            // The map holds positions rather than pointers, since layers_ grows and may move its
            // entries; FindLayer turns the position into a pointer on each call.
            layer_at_[l.number] = layers_.size();
            layers_.push_back(l);
            // The colour goes in as a positive key, which RegisterPaintColour takes as a colour
            // number rather than a paint.
            if (by_layer != 0) RegisterPaintColour(f.colour);
        }
        return 0;
    } catch (...) {
        return SXF_LAYERS;
    }
}

// The pointer stays valid only until layers_ next grows; in this document only ReadLayers adds
// layers.
LayerEntry* SxfConverter::FindLayer(int32_t number) {
    auto it = layer_at_.find(number);
    return it == layer_at_.end() ? nullptr : &layers_[it->second];
}

const LayerEntry* SxfConverter::FindLayer(int32_t number) const {
    auto it = layer_at_.find(number);
    return it == layer_at_.end() ? nullptr : &layers_[it->second];
}

// A linear search over groups_; null when no layer named that group.
LayerGroupEntry* SxfConverter::FindGroup(int32_t number) {
    for (auto& g : groups_) {
        if (g.number == number) return &g;
    }
    return nullptr;
}

// A layer missing from the table gives 0, the same as group 0.
int32_t SxfConverter::GroupOfLayer(int32_t layer) const {
    const LayerEntry* l = FindLayer(layer);
    return l ? l->group : 0;
}

// ---- scan -------------------------------------------------------------------------------------

int SxfConverter::ScanElements() {
    // Walks every record once, filling the element index and registering the layers, pens,
    // colours, widths, line types, fonts and rasters the write phase needs; then tidies the sets
    // and reads the background raster. Any exception in the walk comes back as SXF_ELEMENTS.
    try {
        parts_.clear();
        parts_params_.clear();
        raster_checks_.clear();
        pasted_raster_accepted_ = several_rasters_ = false;
        // The number db_rtn gives at the end, less one, is taken as the last record number, so
        // records 1 to end - 1 are walked; an end of 0 or 1 walks none.
        db_eof(draft_);
        int32_t end = 0;
        db_rtn(draft_, end);
        int32_t count = std::max<int32_t>(end - 1, 0);
        index_.Reserve(count);
        draft_need_ = {0, 0, 0};
        ClearCurrentElement();
        for (int32_t n = 1; n <= count; ++n) {
            db_seek(draft_, n);
            int32_t number = 0;
            if ((db_rtn(draft_, number) & 0xFFFF) != 0) continue;  // missing or deleted
            shape_rec rec{};
            if (db_read_ex2(draft_, rec) != 0) continue;
            int16_t kind = KindOf(rec);
            int16_t layer = Field<int16_t>(rec, 2);
            // A record with no valid layer gets no index entry filled at all, except sets and
            // rasters, which are judged later by their members and file.
            if (kind != 20 && kind != 13 && !ValidLayer(layer)) continue;
            SetCurrentElement(n, &rec, sizeof rec);
            // Records of prm_kind 50 and above are passed over here; members of parts definitions
            // are reached through ScanParts instead.
            if (rec.prm_kind < 50) {
                int32_t rest = 0;
                db_rest_record(draft_, rest);
                // The output estimate of each scanned record is summed into draft_need_ as the
                // walk goes.
                const OutputBound need = DraftRecordNeed(rest, settings_.format);
                draft_need_.records += need.records;
                draft_need_.bytes += need.bytes;
                draft_need_.visits += need.visits;
                ScanElement(n, rec, 0);
                // A parts placement also walks its definition; parts 0 marks a top-level
                // placement.
                if (kind == 25) ScanParts(n, rec, 0);
            }
        }
        ClearCurrentElement();
        if (settings_.debug) DataDump("DATADUMP - AT BEFORE SETSETPARENTID");
    } catch (...) {
        return SXF_ELEMENTS;
    }
    // A tidy-up that failed half way leaves the set tree inconsistent: the
    // read phase ends with its code.
    if (int r = SetSetParentId(); r != 0) return r;
    // Parents are settled first because AdjustSetAttributes works on the final member lists, and
    // the background raster comes last because a pasted raster accepted in the walk rules it out.
    if (int r = AdjustSetAttributes(); r != 0) return r;
    return ReadBackRaster();
}

// Fills the index entry of one record and registers what it uses; parts is the placement record
// when the element is a member of a parts definition, else 0. A record without an index entry is
// left alone.
void SxfConverter::ScanElement(int32_t record, const shape_rec& rec, int32_t parts) {
    ElementIndexEntry* e = index_.Entry(record);
    if (!e) return;
    int16_t kind = KindOf(rec);
    e->id = record;
    e->kind = kind;
    e->parts_id = parts;
    // The layer is resolved for every kind, since the registrations below use it, but stored in
    // the entry only for kinds that carry a layer.
    int32_t layer = ResolveExValue(record, Field<int16_t>(rec, 2));
    if (HasLayer(kind)) {
        e->layer = layer;
        e->group = GroupOfLayer(layer);
    }
    int16_t pen = Field<int16_t>(rec, 6);
    ltype_ex2 block = SafeBlock(Field<ltype_ex2>(rec, 8));
    // A set's members follow as 4-byte record numbers, in the parts parameter data inside a
    // definition, else in the rest of the record; a size of 10 bytes gives two members and the two
    // bytes left over are not read.
    if (kind == 13) {
        e->set_kind = ClassifySet(rec);
        if (e->set_kind != 11) {
            int32_t size = 0;
            if (parts > 0) {
                db_get_parts_prm_data_size(draft_, size);
            } else {
                db_rest_record(draft_, size);
            }
            DBCB check = draft_;  // a second cursor for the existence check
            for (int32_t i = 0; i < size / 4; ++i) {
                int32_t member = 0;
                if (parts > 0) {
                    db_get_parts_prm_data(draft_, &member, 4);
                } else {
                    db_get(draft_, &member, 4);
                }
                if (member < 1 || member > index_.Count()) continue;  // no such record
                db_seek(check, member);
                int32_t n = 0;
                // A member that is missing or deleted is dropped, so the children list holds only
                // existing records.
                if ((db_rtn(check, n) & 0xFFFF) != 0) continue;
                e->children.push_back(member);
            }
            // Puts the main cursor back on the set's record after the member reads moved it.
            db_seek(draft_, record);
        }
    }
    switch (kind) {
        // Kind 1 registers its pen without a width, as texts do below.
        case 1:
            RegisterLayerUse(record, layer);
            RegisterPen(pen, layer, true);
            break;
        // These line-like kinds register their pen with its width and their line type.
        case 2:
        case 3:
        case 4:
        case 6:
        case 30:
        case 10:
        case 11:
        case 12:
        case 31:
        case 17:
        case 18:
        case 26:
        case 27:
            RegisterLayerUse(record, layer);
            RegisterPen(pen, layer, false);
            RegisterLineType(block);
            break;
        case 7:
            RegisterLayerUse(record, layer);
            RegisterPen(pen, layer, true);
            RegisterFont(Field<int16_t>(rec, 8));
            break;
        case 8: {
            RegisterLayerUse(record, layer);
            RegisterPen(pen, layer, false);
            // A block numbered 0, which RegisterLineType turns into the default entry, is
            // registered beside the font.
            RegisterLineType(ltype_ex2{});
            RegisterFont(Field<int16_t>(rec, 8));
            break;
        }
        case 9:
        case 19:
        // These kinds register through their converter, which reads first and then scans its
        // attributes; points come from the parts parameter data inside a definition.
        case 29: {
            RegisterLayerUse(record, layer);
            std::unique_ptr<CadElement> element = CreateElement(rec);
            if (element) {
                element->SetConverter(this);
                element->Read(draft_, rec, record,
                              parts > 0 ? PointSource::PartsParameter : PointSource::RecordRest);
                element->ScanAttributes(draft_, rec, record,
                                        parts > 0 ? PointSource::PartsParameter : PointSource::RecordRest);
            }
            break;
        }
        case 16: {
            RegisterLayerUse(record, layer);
            RegisterPen(pen, layer, false);
            // The paint number at offset 307 goes in negated, which RegisterPaintColour takes as a
            // paint: paint 5 gives key -5. A pattern at offset 309 of kind 2 or 3 also adds the
            // default line type and the pattern's line width.
            int16_t paint = Field<int16_t>(rec, 307);
            RegisterPaintColour(-static_cast<int32_t>(paint));
            RegisterLineType(block);
            PatternEntry p;
            if (patterns_.Get(Field<int16_t>(rec, 309), p) && (p.Kind() == 2 || p.Kind() == 3)) {
                RegisterLineType(ltype_ex2{});
                RegisterLineWidth(p.LineWidth());
            }
            break;
        }
        case 20: {
            // Only the first pasted raster that passes the checks is written; any later one
            // becomes kind 0 and sets several_rasters_, and its file is never checked.
            if (pasted_raster_accepted_) {
                e->kind = 0;
                several_rasters_ = true;
            }
            // A raster has no group whatever its layer.
            e->group = 0;
            char name[257] = {};
            // The file name comes from the rest of the record, at most 256 characters and always
            // ended.
            db_get(draft_, name, sizeof name);
            name[sizeof name - 1] = '\0';
            std::string file = name;
            if (file.empty()) e->kind = 0;
            if (e->kind == 0) break;
            ImageInfo info;
            if (!CheckRasterFile(file, info)) {
                e->kind = 0;
                break;
            }
            // A layer above 999 that came straight from the field, not through the extended
            // marker, counts as layer 0, which marks no layer used; raster_layer_ keeps the
            // resolved layer as it is.
            int32_t raster_layer = layer > kMaxRegularLayer && Field<int16_t>(rec, 2) != kExLayer ? 0 : layer;
            RegisterLayerUse(record, raster_layer);
            raster_layer_ = layer;
            pasted_raster_accepted_ = true;
            break;
        }
        case 25:
            // A placement whose field at offset 8 is 1 marks no layer used; ScanParts treats 0 in
            // that field as a request to override its members' layers.
            if (Field<int16_t>(rec, 8) != 1) RegisterLayerUse(record, layer);
            break;
        default:
            break;
    }
}

// The raster checks shared by pasted and background rasters (reported). A
// file is looked at once per scan; every raster that names it is reported
// alike.
bool SxfConverter::CheckRasterFile(const std::string& file, ImageInfo& info) {
    // The first check of a file decides once, in this order: TIF extension, the file exists, the
    // image info callback answers, the image type is 1; the first test that fails gives the
    // refusal. Later calls reuse the result, report a refusal again and hand back the stored info
    // even when refused.
    auto [it, added] = raster_checks_.try_emplace(file);
    RasterCheck& c = it->second;
    if (added) {
        if (UpperExtension(file) != "TIF") {
            c.refusal = ReportText::RasterNotTiff;
        } else if (!FileExists(file)) {
            c.refusal = ReportText::RasterMissing;
        } else if (!image_info_ || !image_info_(file, c.info)) {
            c.refusal = ReportText::RasterNoInfo;
        } else if (c.info.type != 1) {
            c.refusal = ReportText::RasterNotMono;
        } else {
            c.ok = true;
        }
    }
    info = c.info;
    if (!c.ok) Report(c.refusal, file.c_str());
    return c.ok;
}

// A parts definition is scanned once. Nested definitions come from a work
// list in the order a recursive walk would visit them (depth first), each
// with the overrides that were active where it was placed, so a long chain
// of nested definitions needs no deep call stack.
void SxfConverter::ScanParts(int32_t record, const shape_rec& first, int32_t parts) {
    struct Work {
        int32_t record;
        shape_rec rec;
        int32_t layer_override;
        int16_t pen_override;
    };
    // The overrides in force at the call are put back at the end, whatever the nested placements
    // set on the way.
    const int32_t outer_layer = layer_override_;
    const int16_t outer_pen = pen_override_;
    std::vector<Work> work;
    work.push_back(Work{record, first, outer_layer, outer_pen});
    while (!work.empty()) {
        // Taking from the back makes the list a stack; nested placements are pushed in reverse
        // below so the first one found is walked first. Example: members P1 and P2 are pushed as
        // P2, P1 and P1 comes off first.
        Work w = work.back();
        work.pop_back();
        const shape_rec& rec = w.rec;
        layer_override_ = w.layer_override;
        pen_override_ = w.pen_override;
        PartsParams params{};
        std::memcpy(params.data(), rec.bytes, params.size());
        // Every placement stores the first bytes of its record, even one whose definition was
        // scanned before.
        parts_params_[w.record] = params;
        if (ElementIndexEntry* e = index_.Entry(w.record)) e->enclosing_parts = parts;
        int32_t id = Field<int32_t>(rec, 11);
        // An id already in parts_ was scanned; this placement keeps its params and enclosing parts
        // but the members are not walked again.
        if (parts_.count(id)) continue;
        int32_t layer = ResolveExValue(w.record, Field<int16_t>(rec, 2));
        int16_t pen = Field<int16_t>(rec, 6);
        bool keep_pens = Field<uint8_t>(rec, 10) != 0;
        // An override is taken only when none is active, so the outermost placement's layer and
        // pen hold for every nested member; a field of 0 at offset 8 asks for the layer, a zero
        // byte at offset 10 for the pen.
        if (Field<int16_t>(rec, 8) == 0) OverrideLayer(layer);
        if (!keep_pens) OverridePen(pen);
        SetPartsLayer(layer);
        if (!keep_pens) SetPartsPen(pen);
        std::string name;
        double x, y, wd, ht;
        db_get_parts_headr(draft_, id, name, x, y, wd, ht);
        // The definition is known from now on, so a definition placed inside
        // itself is not walked again.
        parts_[id].name = name;
        std::vector<Work> nested;
        // Members are read between start and end; one whose read fails is skipped, and each
        // accepted member is scanned as part of this placement and appended to the index entry of
        // the definition id.
        if (db_get_parts_prm_start(draft_, id) == 0) {
            int32_t count = db_get_parts_prm_count(draft_);
            for (int32_t i = 0; i < count; ++i) {
                shape_rec member{};
                int32_t number = 0;
                if (db_get_parts_prm(draft_, member, number) != 0) continue;
                int16_t kind = KindOf(member);
                if (kind == 20 || kind == 13 || ValidLayer(Field<int16_t>(member, 2))) {
                    ScanElement(number, member, w.record);
                    // An unknown definition id extends no list.
                    ElementIndexEntry* def = index_.Entry(id);
                    if (def && index_.Entry(number)) def->children.push_back(number);
                    // A nested placement carries the overrides as they stand after this
                    // placement's own were applied.
                    if (kind == 25) nested.push_back(Work{number, member, layer_override_, pen_override_});
                }
            }
            db_get_parts_prm_end(draft_);
        }
        for (auto it = nested.rbegin(); it != nested.rend(); ++it) work.push_back(*it);
        // The parts layer and pen are cleared before the next work item sets its own.
        parts_layer_ = 0;
        ClearPartsPen();
    }
    layer_override_ = outer_layer;
    pen_override_ = outer_pen;
}

int SxfConverter::ReadBackRaster() {
    // Reads the draft's background raster, if any, into back_raster_ and accepts it only when no
    // pasted raster was accepted and its file passes the shared checks. A non-TIF background is
    // dropped without a report; a refused one still returns 0, and only an exception gives
    // SXF_BACK_RASTER.
    try {
        back_raster_.data = BackRasterData{};
        back_raster_.accepted = false;
        BackRasterData& d = back_raster_.data;
        if (!db_backimg_get(draft_, d.file, d.dx, d.dy, d.mono, d.red, d.green, d.blue)) return 0;
        if (UpperExtension(d.file) != "TIF") return 0;
        if (pasted_raster_accepted_) {
            several_rasters_ = true;
            return 0;
        }
        ImageInfo info;
        if (!CheckRasterFile(d.file, info)) return 0;
        // The two sizes and two resolutions of the image go into the data the write phase uses.
        std::copy(info.sizes, info.sizes + 2, d.sizes);
        std::copy(info.resolutions, info.resolutions + 2, d.resolutions);
        back_raster_.accepted = true;
        return 0;
    } catch (...) {
        return SXF_BACK_RASTER;
    }
}

// ---- registration -------------------------------------------------------------------------------

void SxfConverter::RegisterLayerUse(int32_t, int32_t layer) {
    // The record number is not used; a layer missing from the table is ignored.
    if (LayerEntry* l = FindLayer(layer)) l->used = true;
}

// Registers the colour and, unless without_width, the width of a pen, under the overrides of any
// enclosing parts placement. The colour comes from the draft's colour table through the pen info,
// else from the pen number read as a DXF colour; a pen known to neither goes to
// RegisterUnknownPen.
void SxfConverter::RegisterPen(int16_t pen, int32_t layer, bool without_width) {
    if (layer_override_ != 0) layer = layer_override_;
    if (pen_override_ != 0) pen = pen_override_;
    int16_t width_index = 0, colour = 0;
    const bool known = db_get_peninfo(draft_, pen, width_index, colour);
    uint8_t rgb[3] = {};
    // Colour numbers above 16 start out as user colours; for a DXF colour the RGB decides instead,
    // further down.
    bool user = colour > 16;
    // The pen's own colour entry; in a draft without one (a draft made from
    // a DXF file holds the DXF colour numbers as pens) pen n is DXF colour n.
    const bool table = known && db_get_colorinfo(draft_, colour, rgb);
    const bool dxf = !table && draftdb::DxfColour(pen, rgb[0], rgb[1], rgb[2]);
    if (!known && !dxf) {
        RegisterUnknownPen(pen, layer, without_width);
        return;
    }
    const LayerEntry* l = FindLayer(layer);
    // A layer with by_layer set gives its elements the layer colour, and no pen colour entry is
    // made.
    if (l && l->by_layer != 0) {
        RegisterLayerColour(*l);
    } else if (!table && !dxf) {
        // Pen 256 (BYLAYER) and pens past the DXF colours: their layer's colour.
        layer_colour_pens_.insert(pen);
        if (l) {
            RegisterLayerColour(*l);
        } else {
            black_needed_ = true;
        }
    } else {
        // Pen entries have positive keys, layer colours key 0 and paints negative keys, so a pen
        // never merges with the other two.
        auto it = std::find_if(colours_.begin(), colours_.end(),
                               [&](const ColourEntry& c) { return c.key == pen && c.key > 0; });
        if (it != colours_.end()) {
            it->used = true;
        } else {
            if (dxf) {
                dxf_colour_pens_.insert(pen);
                user = PredefinedColourCode(rgb[0], rgb[1], rgb[2]) == 0;
            }
            ColourEntry c;
            c.red = rgb[0], c.green = rgb[1], c.blue = rgb[2];
            // A DXF pen keeps its pen number as colour number; a table pen takes its colour
            // number.
            c.number = dxf ? pen : colour;
            c.key = pen;
            c.used = true;
            c.user = user;
            colours_.push_back(c);
        }
    }
    // Example: in a draft made from a DXF file, pen 3 has no pen info but is DXF colour 3; it gets
    // a colour entry keyed 3 and falls to the thinnest width.
    if (!known) {
        // Its width is not known either: the thinnest stands in.
        unknown_pens_.insert(pen);
        if (!without_width) thinnest_needed_ = true;
        return;
    }
    if (without_width) return;
    // One width entry per positive pen key: the first registration fixes the width and later ones
    // only mark it used.
    auto it = std::find_if(widths_.begin(), widths_.end(),
                           [&](const WidthEntry& w) { return w.pen_key == pen && pen > 0; });
    if (it != widths_.end()) {
        it->used = true;
        return;
    }
    // A width the draft cannot give (a draft without a width table, as one
    // made from a DXF file is) would be refused by the library and lose every
    // line of the pen: the thinnest width stands in, and the report says so.
    float mm = 0;
    const bool width_known = db_get_lwidthinfo(draft_, width_index, mm) && std::isfinite(mm) && mm > 0;
    WidthEntry w;
    w.width = width_known ? mm : kThinnestWidth;
    w.stand_in = !width_known;
    w.index = width_index;
    w.pen_key = pen;
    w.used = true;
    // A width outside the predefined list is written as a user width.
    w.user = !IsPredefinedWidth(w.width);
    widths_.push_back(w);
}

// The pen's own colour and width are unknown (0 and below, past the draft's
// table and the DXF colours, the 256 of a DXF file's BYLAYER): rather than
// lose the element, it is drawn in its layer's colour, as under colour by
// layer, and in the thinnest width. GetColourCode and GetLineWidthCode give
// it the same codes.
void SxfConverter::RegisterUnknownPen(int16_t pen, int32_t layer, bool without_width) {
    unknown_pens_.insert(pen);
    layer_colour_pens_.insert(pen);
    // With no layer entry to take a colour from, black is needed instead.
    if (const LayerEntry* l = FindLayer(layer)) {
        RegisterLayerColour(*l);
    } else {
        black_needed_ = true;
    }
    if (!without_width) thinnest_needed_ = true;
}

// Looks a colour number up in the draft's table (only 1 to 32767 are asked), else as a DXF colour,
// which is then recorded in dxf when given; neither gives false with black. user starts as number
// above 16 and, for a DXF colour, becomes whether its RGB is not predefined.
bool SxfConverter::ColourOfNumber(int32_t number, uint8_t rgb[3], bool& user, std::set<int32_t>* dxf) {
    user = number > 16;
    if (number >= 1 && number <= 0x7FFF && db_get_colorinfo(draft_, static_cast<int16_t>(number), rgb))
        return true;
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (!draftdb::DxfColour(number, rgb[0], rgb[1], rgb[2])) return false;
    user = PredefinedColourCode(rgb[0], rgb[1], rgb[2]) == 0;
    if (dxf) dxf->insert(number);
    return true;
}

// The colour of a layer, keyed by its colour number: its colour entry, else
// the DXF colour of the number; a colour known to neither is black, and told.
void SxfConverter::RegisterLayerColour(const LayerEntry& l) {
    // Layer colour entries have key 0 and are shared by every layer of the same colour number.
    auto it = std::find_if(colours_.begin(), colours_.end(),
                           [&](const ColourEntry& c) { return c.key == 0 && c.number == l.colour; });
    if (it != colours_.end()) {
        it->used = true;
        return;
    }
    uint8_t rgb[3] = {};
    ColourEntry c;
    // A layer whose colour is known nowhere is recorded by its layer number for the report and
    // still gets a black entry.
    if (!ColourOfNumber(l.colour, rgb, c.user, &dxf_colour_layers_)) unknown_layer_colours_.insert(l.number);
    c.red = rgb[0], c.green = rgb[1], c.blue = rgb[2];
    c.number = l.colour;
    c.key = 0;
    c.used = true;
    colours_.push_back(c);
}

// A positive key is a colour number, as ReadLayers registers layer colours; a negative key is a
// paint number negated.
void SxfConverter::RegisterPaintColour(int32_t key) {
    uint8_t rgb[3] = {};
    ColourEntry c;
    if (key > 0) {
        ColourOfNumber(key, rgb, c.user, &dxf_colour_layers_);
    } else {
        int32_t paint = -key;
        if (paint <= 0x7FFF && db_get_paint_color(draft_, static_cast<int16_t>(paint), rgb) != 0) {
            bool predefined = PredefinedColourCode(rgb[0], rgb[1], rgb[2]) != 0;
            // A paint is a user colour when its RGB is not predefined, its number is above 199, or
            // the draft keeps the standard palette and the number is above 16.
            c.user = !predefined || paint > 199 || (IsStandardPaintPalette() && paint > 16);
        } else if (draftdb::DxfColour(paint, rgb[0], rgb[1], rgb[2])) {
            // A draft without its paint colour (made from a DXF file): the
            // DXF colour of the number, as for pens.
            c.user = PredefinedColourCode(rgb[0], rgb[1], rgb[2]) == 0;
            dxf_colour_paints_.insert(paint);
        } else {
            c.user = false;  // black, told
            unknown_paints_.insert(paint);
        }
    }
    c.red = rgb[0], c.green = rgb[1], c.blue = rgb[2];
    c.number = static_cast<int16_t>(key);
    // Positive keys are stored as key 0, beside the layer colours; paints keep their negative key.
    c.key = key < 0 ? key : 0;
    c.used = true;
    // Entries merge by RGB, key and user flag rather than by number, so two paints of one colour
    // share the first one's entry and number.
    for (ColourEntry& e : colours_) {
        if (e.red == c.red && e.green == c.green && e.blue == c.blue && e.key == c.key && e.user == c.user) {
            e.used = true;
            return;
        }
    }
    colours_.push_back(c);
}

bool SxfConverter::IsStandardPaintPalette() {
    // The palette counts as standard only when paints 0 to 16 all exist and all have predefined
    // RGB values; the answer is kept until ReadLayers resets it.
    if (standard_paint_palette_ < 0) {
        standard_paint_palette_ = 1;
        for (int16_t i = 0; i <= 16; ++i) {
            uint8_t rgb[3] = {};
            if (db_get_paint_color(draft_, i, rgb) == 0 ||
                PredefinedColourCode(rgb[0], rgb[1], rgb[2]) == 0) {
                standard_paint_palette_ = 0;
                break;
            }
        }
    }
    return standard_paint_palette_ == 1;
}

void SxfConverter::RegisterLineType(const ltype_ex2& in) {
    ltype_ex2 b = SafeBlock(in);
    LineTypeEntry e;
    // Only a block with a positive number carries its own attributes; 0 and below register the
    // default entry. Names that begin with "$$SXF" are dropped.
    if (b.lno > 0) {
        e.number = b.lno;
        e.count = b.segcnt;
        for (int i = 0; i < 10; ++i) e.pitch[i] = b.segs[i];
        e.name = b.name;
        if (e.name.rfind("$$SXF", 0) == 0) e.name.clear();
    }
    // Entries match on number, count, name and the first count pitches; pitches past the count are
    // not compared.
    for (LineTypeEntry& x : line_types_) {
        if (x.number == e.number && x.count == e.count && x.name == e.name &&
            std::equal(x.pitch, x.pitch + x.count, e.pitch)) {
            x.used = true;
            return;
        }
    }
    e.used = true;
    line_types_.push_back(e);
}

void SxfConverter::RegisterFont(int32_t font) {
    // One entry per font number; entries loaded from the settings are only marked used here when a
    // text names them.
    for (FontEntry& f : fonts_) {
        if (f.font == font) {
            f.used = true;
            return;
        }
    }
    FontEntry f;
    f.font = font;
    f.used = true;
    // These font numbers get fixed faces; any other is looked up in the draft, with the fallback
    // face when the draft gives none or an empty name.
    switch (font) {
        case 2:
        case 12:
        case 101:
            f.face = "ＭＳ ゴシック";
            break;
        case 0:
        case 1:
        case 10:
        case 11:
        case 98:
        case 99:
        case 100:
            f.face = "ＭＳ 明朝";
            break;
        default: {
            int16_t type = 0, other = 0;
            std::string face;
            f.face = db_getqobfontinfomation(draft_, static_cast<int16_t>(font), type, other, face) != 0 &&
                             !face.empty()
                         ? face
                         : std::string("ＭＳ 明朝");
        }
    }
    // The face is cut to the size of its output field.
    f.face = sjis::Cut(f.face, kFaceNameSize);
    fonts_.push_back(f);
}

void SxfConverter::RegisterLineWidth(double width) {
    for (WidthEntry& w : widths_) {
        // A width within 1e-7 of any existing entry, pen widths included, reuses it; a new one
        // takes the next key of -1, -2 and on.
        if (std::fabs(w.width - width) <= 0.0000001) {
            w.used = true;
            return;
        }
    }
    WidthEntry w;
    w.width = width;
    w.pen_key = next_width_key_--;
    w.used = true;
    w.user = !IsPredefinedWidth(width);
    widths_.push_back(w);
}
