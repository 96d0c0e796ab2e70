// The VXR 1.01 writer's symbols, plot marks and special lines: the
// symbol-pattern section (one SYMBS..SYMBE pattern per symbol placed on the
// page, its element lines P-prefixed), each symbol reference as one record
// (SYMB, or PMK/PMSIZE/MARK for a plot mark) or expanded into its elements,
// the special lines of group 149 as a negative SEN with LINE pieces or as a
// SETS group with a BPOLYS outline, and the name tables of both.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "drawing/symbolbank.h"
#include "vxr/format.h"
#include "vxrwrite101.h"

namespace vxrfile101 {

namespace {

constexpr const char* kUndefinedName = "未定義";
// Entries of the symbol database; a symbol number names entry number modulo this.
constexpr unsigned kEntries = 256;

// Kinds of a symbol's elements that make it worth expanding.
constexpr uint16_t kSymbolKinds[] = {3,  10, 11, 12, 20, 21,  24,  30,  31, 50,
                                     65, 66, 74, 76, 77, 140, 148, 152, 194};
// Kinds that make a special line's block worth writing.
constexpr uint16_t kBlockKinds[] = {1,  3,  10, 11, 12, 20, 21, 22,  23,  24,  30,  31, 50,
                                    64, 65, 66, 74, 75, 76, 77, 128, 140, 148, 152, 194};

template <size_t N>
bool KindIn(const uint16_t (&kinds)[N], uint16_t code) {
    return std::find(std::begin(kinds), std::end(kinds), code) != std::end(kinds);
}

DEM* Dem() { return S().drawing->GetDEM(); }
SDB* Sdb() { return S().drawing->GetSDB(); }

const char* SymbolName(unsigned n) { return S().sym_names ? S().sym_names->GetName(n) : kUndefinedName; }
const char* SlnName(unsigned n) { return S().sln_names ? S().sln_names->GetName(n) : kUndefinedName; }

uint16_t PenOf(const DEMELM& e) {
    return ChgPenNo((S().cond->pen_by_width ? e.attr.width : e.attr.color) + 1u);
}

bool Live(const DEMELM& e) { return !e.deleted && !e.undo_deleted; }

PT MapPt(uint16_t blk, const PT& p, const MTRX& m) { return MapPts(blk, {&p, 1}, m)[0]; }

}  // namespace

const char* MakeTblc101::GetName(unsigned number) const {
    const char* name = Entry(number);
    return name ? name : kUndefinedName;
}

// ---- symbol-pattern section ----------------------------------------------------------

int WriteSymTbl101() {
    State& s = S();
    const bool clip = s.clip;
    s.clip = false;
    s.pattern = true;
    s.symbol = true;
    s.use.assign(kEntries, 0);
    const int ok = MakeUseSymcnt101() && SymTableWrite101(MTRX()) ? 1 : 0;
    s.use.clear();
    s.pattern = false;
    s.symbol = false;
    s.clip = clip;
    if (!ok) return 0;
    s.error = 0;
    // The figures start with fresh state records.
    ResetRemembered();
    return 1;
}

namespace {

// Whether a reference is written as one record by number (SYMB, or MARK for
// a plot mark) rather than expanded into its elements.
bool RefByNumber101(uint16_t sn) {
    const State& s = S();
    const SDB* sdb = Sdb();
    const uint16_t mk = sdb ? sdb->BlkToMk(sn) : 0;
    if (mk != 0) return !s.cond->mark_as_figure && ChgPltNo(static_cast<uint16_t>(mk - 15)) != 0;
    return sn > 255 && !s.cond->symb_as_figure && ChgSymNo(sn % kEntries + 1) != 0;
}

// Marks the symbols the marked patterns place by number, directly or inside
// the symbols they expand, through every level: each SYMB of the pattern
// section then has its pattern. A definition is looked through once (as a
// pattern and as an expansion, whose elements pass the visibility filters),
// so definitions that place one another end.
void MarkNestedSymbols101() {
    State& s = S();
    DEM* dem = Dem();
    SDB* sdb = Sdb();
    if (!sdb) return;
    struct Visit {
        uint16_t def;
        bool expanded;
    };
    std::vector<Visit> todo;
    std::vector<uint8_t> seen(2 * (size_t{DEM_NO_BLOCK} + 1), 0);
    for (unsigned n = 0; n < kEntries; ++n)
        if (s.use[n]) todo.push_back({dem->GetReferee(sdb->DefBlocks()[n]), false});
    while (!todo.empty()) {
        const Visit v = todo.back();
        todo.pop_back();
        const DEMBLOCK* b = dem->Block(v.def);
        uint8_t& once = seen[2 * size_t{v.def} + (v.expanded ? 1 : 0)];
        if (!b || once) continue;
        once = 1;
        for (const DEMELM& e : b->elems) {
            if (e.code != ELM_REF || !Live(e) || (v.expanded && !ShownElm101(e))) continue;
            const unsigned n = e.refcode % kEntries;
            if (!RefByNumber101(e.refcode)) {
                todo.push_back({dem->GetReferee(e.refcode), true});
            } else if (sdb->BlkToMk(e.refcode) == 0 && !s.use[n]) {
                s.use[n] = 1;
                todo.push_back({dem->GetReferee(sdb->DefBlocks()[n]), false});
            }
        }
    }
}

}  // namespace

int MakeUseSymcnt101() {
    State& s = S();
    DEM* dem = Dem();
    const SDB* sdb = Sdb();
    DEMGRP grp(*dem, 152);
    if (grp.Count() == 0 || dem->GrpDispSw(152) != 1) return 1;
    dem->RenewBlkList(152);
    for (size_t i = 0; i < grp.Count(); ++i) {
        const DEMBLOCK* b = dem->Block(grp.Block(i));
        if (!b || b->deleted || b->undo_deleted || b->referee) continue;
        if (s.type != 2 && b->page != s.page) continue;
        for (const DEMELM& e : b->elems) {
            if (e.code != ELM_REF || !ShownElm101(e)) continue;
            if (e.pts.empty()) return 0;
            if (!sdb || sdb->BlkToMk(e.refcode) == 0) s.use[e.refcode % kEntries] = 1;
        }
    }
    MarkNestedSymbols101();
    return 1;
}

int SymTableWrite101(const MTRX& m) {
    State& s = S();
    DEM* dem = Dem();
    SDB* sdb = Sdb();
    if (!sdb) return 1;
    for (unsigned n = 0; n < kEntries; ++n) {
        if (!s.use[n]) continue;
        const uint16_t def = dem->GetReferee(sdb->DefBlocks()[n]);
        const SDBEXTENT& x = sdb->Extents()[n];
        if (!WriteSymbS(ChgSymNo(n + 1), SymbolName(n + 1)) || !WritePatternBPoint() ||
            !WriteBRect((x.x2 - x.x1) * 0.001, (x.y2 - x.y1) * 0.001))
            return 0;
        if (const DEMBLOCK* b = dem->Block(def)) {
            for (const DEMELM& e : b->elems) {
                if (!Live(e)) continue;
                if (!WriteElmKind101(def, e, m, 1)) return 0;
            }
        }
        if (!WriteSymbE()) return 0;
    }
    return 1;
}

void SymGetSize101(unsigned entry, double size, double* width, double* height) {
    const SDB* sdb = Sdb();
    SDBEXTENT x;
    if (sdb) x = sdb->Extents()[entry % kEntries];
    if (width) *width = (x.x2 - x.x1) * 0.001 * size;
    if (height) *height = (x.y2 - x.y1) * 0.001 * size;
}

// ---- symbol references -----------------------------------------------------------------

int HaveElm101(uint16_t symbol) {
    const DEMBLOCK* b = Dem()->Block(Dem()->GetReferee(symbol));
    if (!b) return 0;
    for (const DEMELM& e : b->elems)
        if (ShownElm101(e) && KindIn(kSymbolKinds, e.code)) return 1;
    return 0;
}

int WriteSymSet101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    State& s = S();
    if (e.pts.empty()) return 0;
    const PT p = MapPt(blk, e.pts[0], m);
    if (!PointInRect101(p)) return 1;
    const uint16_t sn = e.refcode;
    const SDB* sdb = Sdb();
    const uint16_t mk = sdb ? sdb->BlkToMk(sn) : 0;
    const bool marks_as_groups = s.cond->mark_as_figure, large_as_groups = s.cond->symb_as_figure;
    // A reference whose definition the drawing does not hold (a plot-mark
    // block this drawing's symbol database does not know, a symbol without
    // its block) has no figures: unless it is written by its number, it is
    // counted as left out.
    const bool defined = Dem()->Block(Dem()->GetReferee(sn)) != nullptr;
    if (((mk != 0 && marks_as_groups) || (mk == 0 && large_as_groups && sn > 255)) && !HaveElm101(sn)) {
        if (!defined) ++s.undefined_refs;
        return 1;
    }

    // A symbol expanded without a group whose block has nothing to write
    // would leave a lone BPOINT, a base point of no group or pattern that no
    // reader takes: such a reference is left out.
    if (mk == 0 && sn <= 255 && !HaveElm101(sn)) {
        if (!defined) ++s.undefined_refs;
        return 1;
    }

    bool group = false;
    if (mk == 0) {
        if (sn > 255) {
            group = true;
            if (!large_as_groups && ChgSymNo(sn % kEntries + 1) != 0)
                return WriteSymBolNo101(e, p, with_layer);
            if (!WriteSymBolSet101(e, with_layer)) return 0;
        }
    } else {
        group = true;
        if (!s.cond->mark_size0 && F_ISZERO(e.size)) return 1;
        // Plot-mark codes below 15 have no number (0 through the table).
        const uint16_t mark = static_cast<uint16_t>(mk - 15);
        if (!marks_as_groups && ChgPltNo(mark) != 0) return WritePltMarkNo101(e, mark, p, with_layer);
        if (!WritePltMarkSet101(e, mark, with_layer)) return 0;
    }

    // A symbol inside a symbol is followed only so deep: one that refers to
    // itself would never end.
    if (s.depth >= kMaxSymbolDepth) {
        vxr::LogEntry("VxrWriteFile: symbol " + std::to_string(sn) + " is nested more than " +
                      std::to_string(kMaxSymbolDepth) + " deep; the file is not written");
        s.error = kErrorSymbolDepth;
        return 0;
    }

    // The elements of the symbol in the reference's place (a group without
    // its definition keeps its frame and is counted).
    if (!defined) ++s.undefined_refs;
    if (!WriteBPoint(p)) return 0;
    const unsigned type = s.type;
    const bool symbol = s.symbol;
    const uint16_t sym_pen = s.sym_pen;
    s.type = 1;
    int ok = WriteAttr101(e, with_layer);
    if (ok) {
        s.sym_pen = PenOf(e);
        s.symbol = true;
        double angle = e.Angle();
        if (s.rot) angle -= s.rot_angle;
        MTRX sm;
        sm.Turn(angle);
        sm.Zoom(e.size);
        sm.Move(p.x, p.y);
        const uint16_t def = Dem()->GetReferee(sn);
        if (const DEMBLOCK* b = Dem()->Block(def)) {
            ++s.depth;
            for (const DEMELM& d : b->elems)
                if (!WriteElm101(def, d, sm, 0)) {
                    ok = 0;
                    break;
                }
            --s.depth;
        }
    }
    // The states of an enclosing expansion come back for its remaining elements.
    s.symbol = symbol;
    s.sym_pen = sym_pen;
    s.type = type;
    if (!ok) return 0;
    if (group && !WriteSete()) return 0;
    return 1;
}

int WriteSymBolNo101(const DEMELM& e, const PT& p, int with_layer) {
    const State& s = S();
    const unsigned entry = e.refcode % kEntries;
    double height = 0;
    SymGetSize101(entry, e.size, nullptr, &height);
    const int l = e.attr.layer % 17;
    if (with_layer && !WriteSou(static_cast<uint16_t>(l == 0 ? 1 : l))) return 0;
    if (!WritePen(PenOf(e)) || !WriteSenKind(0)) return 0;
    double angle = e.Angle();
    if (!s.symbol && s.rot) angle -= s.rot_angle;
    return WriteSymbSize(height) && WriteSymbAng(angle) && WriteSymb(ChgSymNo(entry + 1), p);
}

int WriteSymBolSet101(const DEMELM& e, int with_layer) {
    const unsigned n = e.refcode % kEntries + 1;
    return WriteAttr101(e, with_layer) && WriteSets(ChgSymNo(n), SymbolName(n));
}

int WritePltMarkNo101(const DEMELM& e, uint16_t mark, const PT& p, int with_layer) {
    return WriteAttr101(e, with_layer) && WritePmk(ChgPltNo(mark)) && WritePmSize(e.size) && WriteMark(p);
}

int WritePltMarkSet101(const DEMELM& e, uint16_t mark, int with_layer) {
    const std::string name = "ﾌﾟﾛｯﾄNo:" + std::to_string(static_cast<int16_t>(mark));
    return WriteAttr101(e, with_layer) && WriteSets(ChgPltNo(mark), name.c_str());
}

// ---- special lines ---------------------------------------------------------------------

int HaveBlkElmCnt101(uint16_t blk) {
    const State& s = S();
    const DEMBLOCK* b = Dem()->Block(blk);
    if (!b) return 0;
    for (const DEMELM& e : b->elems) {
        if (!ShownElm101(e) || !KindIn(kBlockKinds, e.code)) continue;
        if (s.type == 2 && (e.attr.layer == 0 || e.attr.layer > 16)) continue;
        return 1;
    }
    return 0;
}

int GetSlnNo101(uint16_t blk) {
    const DEMBLOCK* b = Dem()->Block(blk);
    if (!b) return 0;
    int no = 0;
    for (const DEMELM& e : b->elems) {
        int k = 0;
        if (Live(e) && e.code == ELM_VDATA && SlnNameDatum(e.Data(), &k)) no = ChgSlnNo(k + 1u);
    }
    return no;
}

int WriteSlnNo101(uint16_t blk, const MTRX& m) {
    const DEMBLOCK* b = Dem()->Block(blk);
    if (!b) return 1;
    bool have = false;
    PT prev;
    for (const DEMELM& e : b->elems) {
        if (!Live(e) || e.code != ELM_VDATA) continue;
        int k = 0;
        PT q;
        if (SlnNameDatum(e.Data(), &k)) {
            if (!WriteSenKind(-static_cast<int32_t>(ChgSlnNo(k + 1u)))) return 0;
        } else if (SlnPointDatum(e.Data(), &q)) {
            const PT t = MapPt(blk, q, m);
            if (!std::isfinite(t.x) || !std::isfinite(t.y)) {
                // No decimal form: the lines to and from the point are left out.
                ++S().left_out;
                have = false;
                continue;
            }
            if (have) {
                LN ln(prev, t);
                if (ClipLine101(ln) && !WriteLine(ln.p1, ln.p2)) return 0;
            }
            prev = t;
            have = true;
        }
    }
    return 1;
}

int WriteSlnSet101(uint16_t blk, const MTRX& m) {
    const DEMBLOCK* b = Dem()->Block(blk);
    if (!b) return 0;
    bool opened = false;
    for (const DEMELM& e : b->elems) {
        if (!Live(e) || e.code != ELM_VDATA) continue;
        int k = 0;
        PT q;
        if (SlnNameDatum(e.Data(), &k)) {
            opened = WriteSets(ChgSlnNo(k + 1u), SlnName(k + 1u)) && WriteBPolyS();
        } else if (opened && SlnPointDatum(e.Data(), &q)) {
            // Outline points belong inside BPOLYS..BPOLYE only.
            const PT t = MapPt(blk, q, m);
            if (!std::isfinite(t.x) || !std::isfinite(t.y))
                ++S().left_out;
            else if (!WriteCoord(t))
                return 0;
        }
    }
    if (opened && !WriteBPolyE()) return 0;
    return opened ? 1 : 0;
}

int WriteSln101(uint16_t blk, const MTRX& m) {
    const State& s = S();
    if (!s.cond->sln_as_group && GetSlnNo101(blk) != 0) {
        // Only the line itself: the block's other elements are not written.
        return HaveBlkElmCnt101(blk) ? WriteSlnNo101(blk, m) : 1;
    }
    const bool open = HaveBlkElmCnt101(blk) && WriteSlnSet101(blk, m);
    for (const DEMELM& e : Dem()->Block(blk)->elems) {
        if (e.deleted || !e.displayable) continue;
        if (!WriteElm101(blk, e, m, 1)) return 0;
    }
    return open ? WriteSete() : 1;
}

}  // namespace vxrfile101
