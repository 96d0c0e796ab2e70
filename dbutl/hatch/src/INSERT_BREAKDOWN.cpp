// Insert explosion of module DBUTL: writes every member of a definition again,
// transformed by the open insert transforms, with the insert's layer and pen
// overrides; hands leaders, dimensions, hatched areas and nested inserts to
// their workers. The definition and its members are left as they are.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "curvegeom/curvegeom.h"
#include "draftdb/draftdb.h"
#include "primsplit/calc.h"
#include "primsplit/dbutl.h"
#include "primsplit/explode.h"
#include "primsplit/explode_workers.h"
#include "primsplit/vo.h"
#include "primsplit/vodim.h"
#include "primsplit/votrans.h"

namespace {

// INSERT_BREAKDOWN calls active on the stack (the walk's insert is the first).
int g_depth = 0;
// Any other road back into the worker (a hatched area among the members of
// its own boundary area, ...) stops here: the deepest insert may still write
// the outlines of a hatched area it holds.
constexpr int kMaxFrames = primsplit::kMaxInsertDepth + 2;
// The definitions (and boundary areas) being exploded, outermost first.
std::vector<int32_t> g_open;

// What the explosions of the current breakdown appended to the draft.
struct Output {
    int32_t first = 0;     // the first record number appended
    int32_t measured = 0;  // records below this are counted in `bytes`
    int64_t bytes = 0;
    int64_t visits = 0;
    bool over = false;     // the output limit was reached: nothing more explodes
    bool refused = false;  // the current top-level explosion was refused
};
Output g_out;
int32_t g_limit_records = primsplit::kOutputRecords;
int64_t g_limit_bytes = primsplit::kOutputBytes;

// The number the next appended record gets. A cursor copy is moved, never
// the caller's (which may be reading).
int32_t DraftEnd(const DBCB& cb) {
    DBCB probe = cb;
    DB_EOF(probe);
    int32_t end = 0;
    DB_RTN(probe, end);
    return end;
}

struct DepthGuard {
    explicit DepthGuard(int32_t defid) {
        ++g_depth;
        g_open.push_back(defid);
    }
    ~DepthGuard() {
        --g_depth;
        g_open.pop_back();
    }
};

int16_t Base(int16_t kind) { return static_cast<int16_t>(kind % PKD_MEMBER_OFFSET); }

int16_t GetI16(const prm_rec& rec, int offset) {
    int16_t v;
    std::memcpy(&v, rec.bytes + offset, 2);
    return v;
}
void PutI16(prm_rec& rec, int offset, int16_t v) { std::memcpy(rec.bytes + offset, &v, 2); }

// The attribute id of every kind that has one sits behind kind, layer, leaf.
constexpr int kAttrOffset = 6;

void LineAttRepen(DBCB& cb, prm_rec& rec, int16_t pen) {
    int16_t old_pen = 0, kind = 0;
    uint8_t segcnt = 0;
    float segs[10] = {};
    GET_ATT_LINE_EX(cb, GetI16(rec, kAttrOffset), old_pen, kind, segcnt, segs);
    PutI16(rec, kAttrOffset, ATT_LINE_EX(cb, pen, kind, segcnt, segs));
}

void SymbDetailRepen(DBCB& cb, prm_rec& rec, int16_t pen) {
    int16_t old_pen = 0, font = 0;
    double height = 0, ratio = 0, slant = 0, spacing = 0;
    uint8_t bpnt = 0;
    GET_ATT_SYMB_DETAIL(cb, GetI16(rec, kAttrOffset), old_pen, font, height, ratio, slant, bpnt, spacing);
    PutI16(rec, kAttrOffset, ATT_SYMB_DETAIL(cb, pen, font, height, ratio, slant, bpnt, spacing));
}

void SymbAttRepen(DBCB& cb, prm_rec& rec, int16_t pen) {
    int16_t old_pen = 0, font = 0;
    double height = 0;
    GET_ATT_SYMB(cb, GetI16(rec, kAttrOffset), old_pen, font, height);
    PutI16(rec, kAttrOffset, ATT_SYMB(cb, pen, font, height));
}

// An arc, circle or centre arc as a 65-byte ellipse record.
void ToEllipse(prm_rec& rec, double cx, double cy, double r, double angs, double ange, bool ccw) {
    const int16_t kind = rec.prm_kind > PKD_MEMBER_OFFSET ? PKD_ELLIPSE + PKD_MEMBER_OFFSET : PKD_ELLIPSE;
    const int16_t layer = rec.line.layer, vfno = rec.line.vfno, laid = rec.line.laid;
    std::memset(&rec, 0, sizeof rec);
    rec.ellipse.pkd = kind;
    rec.ellipse.layer = layer;
    rec.ellipse.vfno = vfno;
    rec.ellipse.laid = laid;
    rec.ellipse.X = cx;
    rec.ellipse.y = cy;
    rec.ellipse.rx = r;
    rec.ellipse.ry = r;
    rec.ellipse.ang = 0;
    rec.ellipse.angs = angs;
    rec.ellipse.ange = ange;
    rec.ellipse.dir = ccw ? 1 : 0;
}

// Copies the member that `rd` has just read: the fixed part from rec, then its
// items. Texts carry their length and characters verbatim, as far as the
// member record holds them (the item reader refuses texts above 80 bytes).
void CopyMember(DBCB& cb, DBCB& rd, int32_t member, const prm_rec& rec, int32_t rest) {
    const int32_t fixed = PRM_RECORD_LENGTH(rd, member) - rest;
    if (fixed <= 0 || fixed > static_cast<int32_t>(sizeof rec)) return;
    PRM_RECORD_APPEND(cb, rec.bytes, fixed);
    const int16_t base = Base(rec.prm_kind);
    if (base == PKD_STRING || base == PKD_CSTRING) {
        std::vector<uint8_t> tail(static_cast<size_t>(rest));
        if (rest > 0) {
            DB_GET(rd, tail.data(), rest);
            DB_PUT(cb, tail.data(), rest);
        }
    } else {
        VO_ITEM item;
        while (VO_TRANSPRMREPUNLNG(rd, rec.prm_kind, item)) PRM_BODY_PUT(cb, rec.prm_kind, item);
    }
    CUT_SKP(cb);
}

}  // namespace

void EXPLODE_BUDGET_START(DBCB& cb) {
    g_out = Output{};
    g_out.first = g_out.measured = DraftEnd(cb);
}

void EXPLODE_BUDGET_RESET() { g_out.refused = false; }

void EXPLODE_REFUSE() { g_out.refused = true; }

bool EXPLODE_BUDGET_TAKE(DBCB& cb) {
    if (!g_out.over) {
        ++g_out.visits;
        const int32_t end = DraftEnd(cb);
        // Each appended record is measured once; records deleted again (a
        // refused explosion's) still hold their memory, so they count too.
        for (; g_out.measured < end; ++g_out.measured) {
            int32_t length = 0;
            uint8_t deleted = 0, work = 0;
            int16_t kind = 0, layer = 0, leaf = 0;
            if (REP_PRM_STATUS(cb, g_out.measured, length, deleted, work, kind, layer, leaf) == 0)
                g_out.bytes += length;
        }
        const int64_t records = int64_t{end} - g_out.first;
        g_out.over = records > g_limit_records || g_out.bytes > g_limit_bytes ||
                     g_out.visits > primsplit::kVisitsPerRecord * g_limit_records;
    }
    if (g_out.over) g_out.refused = true;
    return !g_out.over;
}

bool EXPLODE_BUDGET_SPENT() { return g_out.refused; }

void EXPLODE_LIMITS_SET(int32_t records, int64_t bytes) {
    g_limit_records = records > 0 ? records : primsplit::kOutputRecords;
    g_limit_bytes = bytes > 0 ? bytes : primsplit::kOutputBytes;
}

int32_t PRM_RECORD_APPEND(DBCB& cb, const void* bytes, int32_t length) {
    DB_EOF(cb);
    int32_t n = 0;
    DB_RTN(cb, n);
    DB_PUT(cb, bytes, length);
    return n;
}

namespace {
// Length and kind of record n from REP_PRM_STATUS; false when it is deleted
// or missing.
bool Status(DBCB& cb, int32_t n, int32_t& length, int16_t& kind) {
    uint8_t deleted = 0, work = 0;
    int16_t layer = 0, leaf = 0;
    return REP_PRM_STATUS(cb, n, length, deleted, work, kind, layer, leaf) == 0 && !deleted;
}
}  // namespace

int32_t PRM_RECORD_LENGTH(DBCB& cb, int32_t n) {
    int32_t length = 0;
    int16_t kind = 0;
    return Status(cb, n, length, kind) ? length : 0;
}

int16_t PRM_RECORD_KIND(DBCB& cb, int32_t n) {
    int32_t length = 0;
    int16_t kind = 0;
    return Status(cb, n, length, kind) ? kind : 0;
}

void INSERT_NESTED_BREAKDOWN(DBCB& cb, const insert_rec& ins, int32_t mode, int32_t layer_override,
                             int32_t pen_override) {
    // Nested deeper than the transforms reach, or a definition inside its own
    // explosion: it cannot be exploded whole.
    const int32_t defid = ins.defid;  // the packed field is not bound to a reference
    if (g_depth >= primsplit::kMaxInsertDepth || std::find(g_open.begin(), g_open.end(), defid) != g_open.end()) {
        EXPLODE_REFUSE();
        return;
    }
    int32_t layer = layer_override, pen = pen_override;
    if (layer == -1 && ins.kind == 0) layer = ins.layer;
    if (pen == -1 && !ins.isDefClr) {
        int16_t p = 0;
        GET_ATT_PNT(cb, ins.paid, p);
        pen = p;
    }
    VO_TRANSINIT(ins.X, ins.y, ins.ang, ins.sclx, ins.scly);
    DIM_LEVEL_PUSH(cb, static_cast<int16_t>(layer), static_cast<int16_t>(pen));
    INSERT_BREAKDOWN(cb, ins.defid, mode, layer, pen);
    DIM_LEVEL_POP(cb);
    VO_TRANSTERM();
}

void PRM_BODY_PUT(DBCB& cb, int16_t kind, const VO_ITEM& item) {
    switch (Base(kind)) {
        case PKD_POLY:
        case PKD_PCLine:
        case PKD_BEZIER:
            DB_PUT(cb, item.bytes, 16);
            break;
        case PKD_STRING:
        case PKD_CSTRING: {
            // The item reader keeps the length (at most 80) in byte 1 as well.
            const int16_t length = item.bytes[1];
            DB_PUT(cb, &length, 2);
            if (length >= 1 && length <= 80) DB_PUT(cb, item.bytes + 2, length);
            break;
        }
        case PKD_SETPRM:
        case PKD_BLOCK:
        case PKD_FILL2:
            DB_PUT(cb, item.bytes, 4);
            break;
        case PKD_FILL:
            DB_PUT(cb, item.bytes, 50);
            break;
        case PKD_CONTA:
            DB_PUT(cb, item.bytes, 32);
            break;
        default:
            break;
    }
}

void PRM_ATT_OVERRIDE(DBCB& cb, prm_rec& rec, int32_t layer_override, int32_t pen_override) {
    const int16_t base = Base(rec.prm_kind);
    enum { kNone, kPoint, kLine, kText, kSymbol, kLayerOnly } group = kNone;
    switch (base) {
        case PKD_Point:
            group = kPoint;
            break;
        case PKD_Line:
        case PKD_Arch:
        case PKD_Circle:
        case PKD_POLY:
        case PKD_PCLine:
        case PKD_SZLine:
        case PKD_CSZLine:
        case PKD_CONTA:
        case PKD_CLOTHOID:
        case PKD_ELLIPSE:
        case PKD_BEZIER:
        case PKD_ARCH2:
        case PKD_ARCDIM2:
            group = kLine;
            break;
        case PKD_STRING:
        case PKD_CSTRING:
            group = kText;
            break;
        case PKD_MARK:
        case PKD_USymbol:
            group = kSymbol;
            break;
        case PKD_FILL:
        case PKD_FILL2:
            group = kLayerOnly;
            break;
        default:
            return;
    }
    if (layer_override > 0) rec.line.layer = static_cast<int16_t>(layer_override);
    if (pen_override <= 0) return;
    const int16_t pen = static_cast<int16_t>(pen_override);
    switch (group) {
        case kPoint:
            PutI16(rec, kAttrOffset, ATT_PNT(cb, pen));
            break;
        case kLine:
            LineAttRepen(cb, rec, pen);
            break;
        case kText:
            SymbDetailRepen(cb, rec, pen);
            break;
        case kSymbol:
            SymbAttRepen(cb, rec, pen);
            break;
        default:
            break;
    }
}

void PRM_MODE2_CONVERT(DBCB& cb, prm_rec& rec) {
    const int16_t base = Base(rec.prm_kind);
    if (base == PKD_STRING) {
        Symbol_rec& s = rec.symbol;
        int16_t pen = 0, font = 0;
        double size = 0, ratio = 0, slant = 0, spacing = 0;
        uint8_t bpnt = 0;
        GET_ATT_SYMB_DETAIL(cb, s.said, pen, font, size, ratio, slant, bpnt, spacing);
        double sx = s.sx, sy = s.sy, ex = s.ex, ey = s.ey;
        VO_TRANSSYMB(bpnt, s.dir, sx, sy, ex, ey, size, ratio);
        s.sx = sx, s.sy = sy, s.ex = ex, s.ey = ey;
        s.said = ATT_SYMB_DETAIL(cb, pen, font, size, ratio, slant, bpnt, spacing);
        return;
    }
    if (VO_TRANSMODE() != 2) return;
    if (base == PKD_Arch) {
        const arc_rec a = rec.arc;
        const int8_t s = TSIGN_FLAG(a.xs, a.ys, a.xt, a.yt, a.xe, a.ye);
        double cx = 0, cy = 0, r = 0;
        if (s != 0) ARC_CENTER_R(a.xs, a.ys, a.xt, a.yt, a.xe, a.ye, cx, cy, r);
        if (s == 0 || r <= 1e-5) {
            rec.prm_kind = 0;
            return;
        }
        ToEllipse(rec, cx, cy, r, ATAN0(a.xs - cx, a.ys - cy), ATAN0(a.xe - cx, a.ye - cy), s > 0);
    } else if (base == PKD_Circle) {
        const circle_rec c = rec.circle;
        ToEllipse(rec, c.X, c.y, c.R, 0, primsplit::kTwoPi, true);
    } else if (base == PKD_ARCH2) {
        const arc2_rec a = rec.arc2;
        ToEllipse(rec, a.X, a.y, a.R, a.angs, a.ange, a.dir != 0);
    }
}

int32_t ELLIPSE_TO_POLY(DBCB& cb, int32_t mode, const ellipse_rec& e) {
    double s = e.angs, end = e.ange;
    const bool ccw = e.dir != 0;
    if (!ccw) std::swap(s, end);
    double sweep = end;
    ADJUST_ANG_UNIT(s, sweep);
    const double rx = e.rx, ry = e.ry;
    double length = sweep * std::max(rx, ry);
    VO_TRANSLENGTH(length);
    const double unit = mode > 1 ? 0.2 : 0.5;
    const double raw = length / unit;
    const int count = std::isfinite(raw) ? static_cast<int>(std::clamp(std::round(raw), 4.0, 999.0)) : 4;
    const double step = sweep / count;

    poly_rec head{};
    head.pkd = e.pkd > PKD_MEMBER_OFFSET ? PKD_POLY + PKD_MEMBER_OFFSET : PKD_POLY;
    head.layer = e.layer;
    head.vfno = e.vfno;
    head.laid = e.laid;
    head.faid = ATT_FACE(cb, 1, PAT_OTHER);
    const int32_t n = PRM_RECORD_APPEND(cb, &head, sizeof head);
    bool first = true;
    coord_rec last{0, 0};
    for (int k = 0; k <= count; ++k) {
        // Counter-clockwise from the start angle; clockwise from the
        // (exchanged) end angle back; the last point exactly at the far end.
        const double a = ccw ? (k == count ? end : s + k * step) : (k == count ? s : end - k * step);
        double x = 0, y = 0;
        SGM_ELLIPSE_POINT(e.X, e.y, e.rx, e.ry, e.ang, a, x, y);
        VO_TRANSCOORD(x, y);
        const coord_rec p{x, y};
        if (!first && std::fabs(p.X - last.X) <= 1e-5 && std::fabs(p.y - last.y) <= 1e-5) continue;
        DB_PUT(cb, &p, sizeof p);
        last = p;
        first = false;
    }
    CUT_SKP(cb);
    return n;
}

void INSERT_BREAKDOWN(DBCB& cb, int32_t defid, int32_t mode, int32_t layer_override, int32_t pen_override) {
    if (g_depth >= kMaxFrames || std::find(g_open.begin(), g_open.end(), defid) != g_open.end()) {
        EXPLODE_REFUSE();
        return;
    }
    const DepthGuard guard(defid);
    DBCB def = cb;
    DB_SEEK(def, defid);
    int32_t at = 0;
    if (DB_RTN(def, at) != 0) return;
    block_rec head{};
    DB_GET(def, &head, sizeof head);
    int32_t rest = 0;
    DB_REST_RECORD(def, rest);
    if (rest < 4) return;
    // Every member of the list: a definition of more than 16,384 members (a
    // 64 KB list) is as legitimate as a smaller one, and the list is no larger
    // than the record the draft already holds.
    std::vector<int32_t> members(static_cast<size_t>(rest / 4));
    DB_GET(def, members.data(), static_cast<int32_t>(members.size() * 4));

    for (const int32_t member : members) {
        if (!EXPLODE_BUDGET_TAKE(cb)) return;
        DBCB rd = cb;
        prm_rec rec{};
        if (!VO_TRANSPRMREP(rd, member, rec)) {
            if (Base(PRM_RECORD_KIND(rd, member)) == PKD_SETPRM) {
                DB_SEEK(rd, member);
                set_rec set{};
                DB_GET(rd, &set, sizeof set);
                if (DIM_SET_TEST(set)) DIM_SET_REGISTER(cb, member);
            }
            continue;
        }
        if (rec.prm_kind > PKD_MEMBER_OFFSET)
            rec.prm_kind = static_cast<int16_t>(rec.prm_kind - PKD_MEMBER_OFFSET);
        int32_t variable = 0;
        DB_REST_RECORD(rd, variable);
        PRM_ATT_OVERRIDE(cb, rec, layer_override, pen_override);
        PRM_MODE2_CONVERT(cb, rec);
        switch (rec.prm_kind) {
            case PKD_PCLine:
                PCLINE_BREAKDOWN(cb, member, mode, layer_override, pen_override);
                break;
            case PKD_SZLine:
            case PKD_CSZLine:
                DIM_REGISTER(cb, member);
                break;
            case PKD_INSERT:
                INSERT_NESTED_BREAKDOWN(cb, rec.insert, mode, layer_override, pen_override);
                break;
            case PKD_ELLIPSE:
                if (VO_TRANSMODE() == 2) {
                    ELLIPSE_TO_POLY(cb, mode, rec.ellipse);
                } else {
                    PRM_RECORD_APPEND(cb, rec.bytes, sizeof(ellipse_rec));
                    DB_SKP(cb);
                }
                break;
            case PKD_FILL2:
                FILL2_BREAKDOWN(cb, member, mode, layer_override, pen_override);
                break;
            default:
                CopyMember(cb, rd, member, rec, variable);
                break;
        }
    }
}
