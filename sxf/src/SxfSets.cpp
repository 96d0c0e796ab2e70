// Sets and the element factory, the index accessors of the element
// converters, the parts registries and the index dump.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

#include "draftreader/draftreader.h"
#include "sxf/FileHelpers.h"
#include "elements/CadComposite.h"
#include "elements/CadFills.h"
#include "elements/CadRasters.h"
#include "elements/CadShapes.h"
#include "elements/CadDimensions.h"
#include "elements/CadTexts.h"
#include "sxf/SxfConverter.h"
#include "win/sjis.h"

namespace {

template <typename T>
T Field(const shape_rec& rec, size_t offset) {
    T v{};
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}

// HasLayer without the raster kind 20; AdjustSetAttributes compares layer and pen only between
// kinds for which this holds.
bool HasLayerNotRaster(int16_t k) {
    if (k < 1 || k > 31 || k == 20) return false;
    return !(k == 5 || k == 13 || k == 14 || k == 15 || (k >= 21 && k <= 24) || k == 28);
}


// Text kinds, whose pens are compared by colour only.
bool IsText(int16_t k) { return k == 7 || k == 8; }

}  // namespace

// ---- classification -------------------------------------------------------------------------

bool SxfConverter::IsContourGroup(const std::string& name, const shape_rec& set) const {
    // The set's name must equal this text exactly and the 32-bit value at offset 24 must be 1.
    return name == "等高線" && Field<int32_t>(set, 24) == 1;
}

// Gives a set's kind from its name and header bytes, tested in order: the named group gives 9, the
// separated marker 10, a dimension or group name 2 to 8, any other 1, or 11 for a set that is not
// written.
int16_t SxfConverter::ClassifySet(const shape_rec& set) const {
    std::string name = GetSetName(set);
    if (IsContourGroup(name, set)) return 9;
    // The 14 bytes at offset 4 are compared without an end check, so a text that only begins with
    // this one also matches.
    if (std::memcmp(set.bytes + 4, "SEPARATED_PRIM", 14) == 0) return 10;
    // A length byte at offset 20 is followed by the kind name; a length above 40 skips the table.
    uint8_t length = set.bytes[20];
    if (length <= 40) {
        std::string kind(reinterpret_cast<const char*>(set.bytes + 21), length);
        static constexpr std::pair<const char*, int16_t> kKinds[] = {
            {"DIMLINE", 3},     {"DIMARC", 6},     {"DIMRADIUS", 4}, {"DIMDIAMETAR", 5},
            {"DIMDRAGLINE", 8}, {"DIMBalloon", 7}, {"GROUPSET", 2},
        };
        for (const auto& [text, value] : kKinds) {
            // Names match ignoring case: "dimarc" gives 6.
            if (sjis::EqualsNoCase(kind, text)) return value;
        }
    }
    // An unmatched set is 11 when set output is off or it has no name, else a plain set 1.
    if (!settings_.set_out) return 11;
    return name.empty() ? 11 : 1;
}

// ---- set tidy-up --------------------------------------------------------------------------------

// The first member with a layer, entering nested sets. A set already entered
// (the set itself included) is passed over, so cyclic sets end.
int32_t SxfConverter::SetLayerFromMembers(const ElementIndexEntry& set) const {
    std::set<int32_t> visited{set.id};
    const ChildList* list = &set.children;
    size_t i = 0;
    while (i < list->size()) {
        int32_t id = (*list)[i++];
        const ElementIndexEntry* m = index_.Entry(id);
        // Members without an index entry, or whose entry the scan never filled, are passed over.
        if (!m || m->id <= 0) continue;
        if (m->kind == 13) {
            if (!visited.insert(m->id).second) continue;
            list = &m->children;  // the walk does not come back
            i = 0;
            continue;
        }
        // The first member that is not a set gives the layer; without one the set gets layer 0 and
        // so group 0.
        return m->layer;
    }
    return 0;
}

int SxfConverter::SetSetParentId() {
    // Runs on the finished member lists: gives each set its layer and group, drops self
    // references, makes members point at their set, leaves each element in one set only and breaks
    // ownership cycles. The pointers in sets are taken after the sort, so the index must not be
    // reordered or grown until the end.
    try {
        index_.Sort(1);
        std::vector<ElementIndexEntry*> sets;
        for (int32_t i = 0; i < index_.Count(); ++i) {
            ElementIndexEntry& e = index_.At(i);
            if (e.id > 0 && e.kind == 13) sets.push_back(&e);
        }
        // Which sets (by position) have held each element as a member; a set
        // that lost the member since stays listed and is simply not changed.
        std::unordered_map<int32_t, std::vector<size_t>> holders;
        for (size_t i = 0; i < sets.size(); ++i) {
            for (int32_t c : sets[i]->children) holders[c].push_back(i);
        }
        for (size_t si = 0; si < sets.size(); ++si) {
            ElementIndexEntry& S = *sets[si];
            S.layer = SetLayerFromMembers(S);
            S.group = GroupOfLayer(S.layer);
            if (!S.children.empty()) {
                std::vector<int32_t> kept;
                for (int32_t c : S.children) {
                    if (c != S.id) kept.push_back(c);
                }
                // Sets of kind 11 keep their members but own none of them.
                if (S.set_kind != 11) {
                    for (int32_t c : kept) {
                        if (ElementIndexEntry* m = index_.Entry(c)) m->parent = S.id;
                    }
                }
                if (kept.size() < S.children.size()) {
                    S.children = kept;
                    if (counters_.FirstTime("SELFREF"))
                        ReportMessage("USER", "SET", "自己参照集合がありました。");
                }
            }
            if (S.set_kind == 11 || S.children.empty()) continue;
            // A set that already has a parent is not nested into another set again.
            bool absorbed = S.parent > 0;
            bool contained = false;
            std::set<int32_t> mine(S.children.begin(), S.children.end());
            // Only later sets that hold one of S's members or S itself are
            // touched below; they are found through `holders` instead of
            // walking every later set.
            std::vector<size_t> later;
            auto gather = [&](int32_t member) {
                auto found = holders.find(member);
                if (found == holders.end()) return;
                for (size_t ti : found->second) {
                    if (ti > si) later.push_back(ti);
                }
            };
            for (int32_t c : mine) gather(c);
            gather(S.id);
            std::sort(later.begin(), later.end());
            later.erase(std::unique(later.begin(), later.end()), later.end());
            // Each later set loses every member it shares with S; the first later set that holds
            // all of S's members and does not already hold S gets S in their place. Example: S
            // holding {4, 5} and a later T holding {4, 5, 6}: T becomes {6, S}, and a later U
            // holding {5, 7} becomes {7}.
            for (size_t ti : later) {
                ElementIndexEntry& T = *sets[ti];
                if (T.set_kind == 11 || T.children.empty()) continue;
                std::vector<int32_t> rest;
                size_t shared = 0;
                for (int32_t c : T.children) {
                    if (mine.count(c)) {
                        ++shared;
                    } else {
                        rest.push_back(c);
                    }
                    if (!absorbed && c == S.id) contained = true;
                }
                if (!absorbed && !contained && shared == S.children.size()) {
                    rest.push_back(S.id);
                    T.children = rest;
                    // T now holds S, so when S's own chain is checked later, T is found as a
                    // holder.
                    holders[S.id].push_back(ti);
                    absorbed = true;
                } else if (shared > 0) {
                    T.children = rest;
                }
            }
        }
        // A chain of owners must end at a written element: a remaining
        // cycle is broken at the set that comes last in this order.
        std::map<int32_t, size_t> position;
        // The processing order of each set, used to pick the set a cycle is cut at.
        for (size_t i = 0; i < sets.size(); ++i) position[sets[i]->id] = i;
        for (ElementIndexEntry* start : sets) {
            std::vector<int32_t> chain;
            std::set<int32_t> seen;
            int32_t at = start->id;
            // Follows parent links until an element without a parent, or one seen before, which
            // means a cycle.
            while (at > 0 && seen.insert(at).second) {
                chain.push_back(at);
                const ElementIndexEntry* e = index_.Entry(at);
                at = e ? e->parent : 0;
            }
            if (at <= 0) continue;
            // `at` closes a cycle: the members of the chain from `at` on.
            auto from = std::find(chain.begin(), chain.end(), at);
            int32_t last = at;
            for (auto it = from; it != chain.end(); ++it) {
                // Example: A at position 0 with parent B and B at position 2 with parent A: the
                // chain from A is A, B, then A again; B comes last, leaves A's member list and
                // loses its parent.
                if (position.count(*it) && (!position.count(last) || position[*it] > position[last]))
                    last = *it;
            }
            ElementIndexEntry* e = index_.Entry(last);
            if (ElementIndexEntry* owner = index_.Entry(e->parent)) {
                auto& c = owner->children;
                c.erase(std::remove(c.begin(), c.end(), last), c.end());
            }
            e->parent = 0;
        }
        return 0;
    } catch (...) {
        return SXF_SET_PARENTS;
    }
}

// Reads a record through the main cursor, moving it; false for a record below 1, a missing or
// deleted record or a failed read, and rec is zeroed before reading.
bool SxfConverter::ReadRecord(int32_t record, shape_rec& rec) {
    if (record < 1) return false;
    db_seek(draft_, record);
    int32_t n = 0;
    if ((db_rtn(draft_, n) & 0xFFFF) != 0) return false;
    rec = shape_rec{};
    return db_read_ex2(draft_, rec) == 0;
}

int SxfConverter::AdjustSetAttributes() {
    // For the dimension-type sets 3 to 8, keeps only members whose layer, pen and line attributes
    // match the set's leading member; the others leave the set and lose their parent. An exception
    // comes back as SXF_SET_ATTRIBUTES.
    try {
        for (int32_t i = 0; i < index_.Count(); ++i) {
            ElementIndexEntry& S = index_.At(i);
            if (S.id <= 0 || S.kind != 13 || S.set_kind < 3 || S.set_kind > 8 || S.children.empty()) continue;
            // The leading prm_kind is 12 for kind 6, 10 for kinds 7 and 8, and 11 for 3 to 5; it
            // is compared with the full prm_kind, so a record of 50 and above never leads, and a
            // set without a leading member is left unchanged.
            int16_t leading = S.set_kind == 6 ? 12 : (S.set_kind == 7 || S.set_kind == 8) ? 10 : 11;
            shape_rec lead{};
            bool found = false;
            for (int32_t c : S.children) {
                if (ReadRecord(c, lead) && lead.prm_kind == leading) {
                    found = true;
                    break;
                }
            }
            if (!found) continue;
            int16_t lk = static_cast<int16_t>(lead.prm_kind % 50);
            const ElementIndexEntry* le = nullptr;
            // The index entry of that same first leading member, whose layer every other member is
            // held to.
            for (int32_t c : S.children) {
                shape_rec r{};
                if (ReadRecord(c, r) && r.prm_kind == leading) {
                    le = index_.Entry(c);
                    break;
                }
            }
            std::vector<int32_t> kept;
            for (int32_t c : S.children) {
                ElementIndexEntry* m = index_.Entry(c);
                shape_rec r{};
                // Members without an index entry or whose record cannot be read stay in the set.
                if (!m || !ReadRecord(c, r)) {
                    kept.push_back(c);
                    continue;
                }
                int16_t mk = static_cast<int16_t>(r.prm_kind % 50);
                bool match = true;
                if (HasLayerNotRaster(lk) && HasLayerNotRaster(mk)) {
                    if (le && m->layer != le->layer) match = false;
                    int16_t lp = Field<int16_t>(lead, 6), mp = Field<int16_t>(r, 6);
                    // When either is a text, the pens' colours are compared rather than the pen
                    // numbers.
                    if (IsText(lk) || IsText(mk)) {
                        int16_t w = 0, lc = 0, mc = 0;
                        db_get_peninfo(draft_, lp, w, lc);
                        db_get_peninfo(draft_, mp, w, mc);
                        if (lc != mc) match = false;
                    } else if (lp != mp) {
                        match = false;
                    }
                }
                // Line blocks must agree on number, count and name, and each pitch up to the count
                // must be equal after rounding.
                if (HasLineAttributes(lk) && HasLineAttributes(mk)) {
                    ltype_ex2 a = Field<ltype_ex2>(lead, 8), b = Field<ltype_ex2>(r, 8);
                    a.name[255] = b.name[255] = '\0';
                    if (a.lno != b.lno || a.segcnt != b.segcnt || std::strcmp(a.name, b.name) != 0)
                        match = false;
                    for (int k = 0; match && k < std::min<int>(a.segcnt, 10); ++k) {
                        match = sxfgeom::RoundedEqual(a.segs[k], b.segs[k]);
                    }
                }
                if (match) {
                    kept.push_back(c);
                } else {
                    m->parent = 0;
                }
            }
            S.children = kept;
        }
        return 0;
    } catch (...) {
        return SXF_SET_ATTRIBUTES;
    }
}

// ---- factory ----------------------------------------------------------------------------------------

std::unique_ptr<CadElement> SxfConverter::CreateElement(const shape_rec& rec) {
    // Builds the converter for a record's kind; kind 30 is read as an arc of kind 3 and 31 as an
    // angular dimension of kind 12, and sets are built by their class. Kinds without a converter
    // and sets of kind 11 give null; a set kind outside the table and a failed allocation both
    // throw the int 5.
    int16_t kind = static_cast<int16_t>(rec.prm_kind % 50);
    try {
        switch (kind) {
            case 1:
                return std::make_unique<CadPointMarker>(1);
            case 2:
                return std::make_unique<CadLine>(2);
            case 3:
            case 30:
                return std::make_unique<CadArc>(3);
            case 4:
                return std::make_unique<CadCircle>(4);
            case 6:
                return std::make_unique<CadPolyline>(6);
            case 7:
                return std::make_unique<CadText>(7);
            case 8:
                return std::make_unique<CadCircledText>(8);
            case 9:
                return std::make_unique<CadMark>(9);
            case 10:
                return std::make_unique<CadLeader>(10);
            case 11:
                return std::make_unique<CadLinearDim>(11);
            case 12:
            case 31:
                return std::make_unique<CadAngularDim>(12);
            case 13: {
                int16_t set_kind = ClassifySet(rec);
                switch (set_kind) {
                    case 1:
                    case 2:
                    case 9:
                        return std::make_unique<CadGroup>(13, set_kind);
                    case 3:
                        return std::make_unique<CadGroupDimLine>(13, set_kind);
                    case 4:
                        return std::make_unique<CadGroupDimRadius>(13, set_kind);
                    case 5:
                        return std::make_unique<CadGroupDimDiameter>(13, set_kind);
                    case 6:
                        return std::make_unique<CadGroupDimArc>(13, set_kind);
                    case 7:
                        return std::make_unique<CadGroupBalloon>(13, set_kind);
                    case 8:
                        return std::make_unique<CadGroupDragLine>(13, set_kind);
                    case 10:
                        return std::make_unique<CadSeparatedPrim>(13, set_kind);
                    case 11:
                        return nullptr;
                    default:
                        throw 5;
                }
            }
            case 16:
                return std::make_unique<CadFillArea>(16);
            case 17:
                return std::make_unique<CadBezier>(17);
            case 18:
                return std::make_unique<CadClothoid>(18);
            case 19:
                return std::make_unique<CadSymbol>(19);
            case 20:
                return std::make_unique<CadRaster>(20);
            case 25:
                return std::make_unique<CadParts>(25);
            case 26:
                return std::make_unique<CadEllipse>(26);
            case 27:
                return std::make_unique<CadSpline>(27);
            case 29:
                return std::make_unique<CadExFillArea>(29);
            default:
                return nullptr;
        }
    } catch (const std::bad_alloc&) {
        throw 5;
    }
}

// ---- index accessors -------------------------------------------------------------------------------

bool SxfConverter::IsWritableEntry(int32_t record) const {
    // True only for these kinds and for sets of kind 1, 2 or 9; an unindexed record gives false.
    const ElementIndexEntry* e = index_.Entry(record);
    if (!e) return false;
    switch (e->kind) {
        case 8:
        case 9:
        case 19:
        case 20:
        case 25:
            return true;
        case 13:
            return e->set_kind == 1 || e->set_kind == 2 || e->set_kind == 9;
        default:
            return false;
    }
}

bool SxfConverter::IsPartsEntry(int32_t record) const {
    const ElementIndexEntry* e = index_.Entry(record);
    return e && e->kind == 25;
}

std::vector<int32_t> SxfConverter::GetChildIds(int32_t record) const {
    const ElementIndexEntry* e = index_.Entry(record);
    return e ? e->children.ToVector() : std::vector<int32_t>{};
}

std::string SxfConverter::GetLocName(int32_t record) const { return index_.LocName(record); }

void SxfConverter::SetLocName(int32_t record, const std::string& name) { index_.SetLocName(record, name); }

// The placement record an element belongs to; false with 0 for a top-level element or an unknown
// record.
bool SxfConverter::GetPartsId(int32_t record, int32_t& parts) const {
    const ElementIndexEntry* e = index_.Entry(record);
    parts = e ? e->parts_id : 0;
    return parts > 0;
}

bool SxfConverter::HasParent(int32_t record) const {
    const ElementIndexEntry* e = index_.Entry(record);
    return e && e->parent > 0;
}

bool SxfConverter::IsLooseGroupMember(int32_t record) const {
    const ElementIndexEntry* e = index_.Entry(record);
    // An element with a group of 1 or more that is not inside a parts definition.
    return e && e->group >= 1 && e->parts_id <= 0;
}

void SxfConverter::DetachFromGroup(int32_t record) {
    if (ElementIndexEntry* e = index_.Entry(record)) e->group = e->parent = 0;
}

// Takes the id list, leaving the caller's vector empty, and reads one converter for each id that
// is indexed, readable and has a converter, with points always from the record rest; returns
// whether any was read. The main cursor is moved.
bool SxfConverter::ReadGroupMembers(std::vector<int32_t>& ids,
                                    std::vector<std::unique_ptr<CadElement>>& out) {
    out.clear();
    std::vector<int32_t> list;
    list.swap(ids);
    for (int32_t id : list) {
        shape_rec rec{};
        if (id <= 0 || !index_.Entry(id) || !ReadRecord(id, rec)) continue;
        std::unique_ptr<CadElement> e = CreateElement(rec);
        if (!e) continue;
        e->SetConverter(this);
        e->Read(draft_, rec, id, PointSource::RecordRest);
        out.push_back(std::move(e));
    }
    return !out.empty();
}

// True only for an ellipse record whose rotation, after both transforms and normalising, is not
// nearly 0 degrees; any other record gives false.
bool SxfConverter::IsRotatedEllipse(int32_t record, const AffineTransform& figure,
                                    const AffineTransform& uniform) {
    shape_rec rec{};
    if (!ReadRecord(record, rec) || rec.prm_kind % 50 != 26) return false;
    // The rotation as the reading view holds it (after the 299-byte line
    // attribute block), where the ellipse converter reads it too.
    double angle = sxfgeom::TransformAngle(figure, uniform, Field<double>(rec, 339));
    double degrees = angle * sxfgeom::kRadToDeg;
    sxfgeom::NormalizeDegrees(degrees);
    return !sxfgeom::DegreesNearlyEqual(degrees, 0);
}

// ---- parts registries and overrides ------------------------------------------------------------------

bool SxfConverter::GetPartsName(int32_t id, std::string& out) const {
    auto it = parts_.find(id);
    out = it == parts_.end() ? std::string() : it->second.name;
    return it != parts_.end();
}

void SxfConverter::SetPartsName(int32_t id, const std::string& name) {
    // try_emplace keeps a name already stored, whereas SetPartsSfigName creates or overwrites.
    parts_.try_emplace(id, PartsInfo{name, {}});
}

bool SxfConverter::GetPartsSfigName(int32_t id, std::string& out) const {
    auto it = parts_.find(id);
    out = it == parts_.end() ? std::string() : it->second.sfig;
    return it != parts_.end();
}

void SxfConverter::SetPartsSfigName(int32_t id, const std::string& name) { parts_[id].sfig = name; }

void SxfConverter::SetPartsParams(int32_t record, const PartsParams& p) { parts_params_[record] = p; }

bool SxfConverter::GetPartsParams(int32_t record, PartsParams& out) const {
    auto it = parts_params_.find(record);
    if (it != parts_params_.end()) {
        out = it->second;
        return true;
    }
    // Defaults: everything 0 but both scales 1.0.
    out.fill(0);
    shape_insert ins{};
    ins.sclx = ins.scly = 1.0;
    std::memcpy(out.data(), &ins, std::min(out.size(), sizeof ins));
    // False tells the caller the defaults were handed out because the placement was never stored.
    return false;
}

// 0 means no override, so while one is active further calls are refused; returns whether this call
// took effect.
bool SxfConverter::OverrideLayer(int32_t layer) {
    if (layer_override_ != 0) return false;
    layer_override_ = layer;
    return true;
}

bool SxfConverter::OverridePen(int16_t pen) {
    if (pen_override_ != 0) return false;
    pen_override_ = pen;
    return true;
}

// ---- debug dump ------------------------------------------------------------------------------------------

void SxfConverter::DataDump(const std::string& title) {
    // Writes every filled index entry to stderr, only when the debug setting is on.
    if (!settings_.debug) return;
    auto line = [](const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); };
    line(title);
    line(FormatText("  DataSize = [%d]", static_cast<int>(index_.Count())));
    for (int32_t i = 0; i < index_.Count(); ++i) {
        const ElementIndexEntry& e = index_.At(i);
        if (e.id <= 0) continue;
        line(FormatText("  id = [%d]", static_cast<int>(e.id)));
        line(FormatText("    pkd      = [%d]", e.kind));
        line(FormatText("    partsid  = [%d]", static_cast<int>(e.parts_id)));
        line(FormatText("    layer    = [%d]", static_cast<int>(e.layer)));
        line(FormatText("    group    = [%d]", static_cast<int>(e.group)));
        line("    locnam   = [" + index_.LocName(e.id) + "]");
        line(FormatText("    parent   = [%d]", static_cast<int>(e.parent)));
        line(FormatText("    settype  = [%d]", e.set_kind));
        line(FormatText("    childcnt = [%d]", static_cast<int>(e.children.size())));
        // The child list is written one member at a time, however long it is.
        std::fputs("    childids = ", stderr);
        for (int32_t c : e.children) std::fprintf(stderr, "[%d]", static_cast<int>(c));
        std::fputs("\n", stderr);
    }
}
