// Hatched-area hand-off of module DBUTL: a hatched area with hatch data
// becomes hatch-line records cut to its boundary areas (through the hatch
// divider); any other becomes a copy with copied boundary areas. Drawn
// boundaries are written out as ordinary records through the insert worker.
#include <algorithm>
#include <cstring>
#include <vector>

#include "draftdb/draftdb.h"
#include "primsplit/explode.h"
#include "primsplit/explode_workers.h"
#include "primsplit/hatchdiv.h"
#include "primsplit/votrans.h"

namespace {

// The line attribute of each hatch family of the area being hatched; for a
// symbol hatch every family uses the first.
int16_t g_family_laid[4] = {};
// Set only by HATCH_DIVIDE_START: false for line-family hatch data (kind 2), true for a symbol
// pattern (kind 3). FILL2_BREAKDOWN then takes every hatch line's attribute from slot 0, whatever
// family the divider reports.
bool g_symbol_hatch = false;

// Reads a value from any byte offset through memcpy. Hatch data fields such as hatch + 5 + 34 * i
// have no alignment, so a plain pointer cast could not be used there.
template <typename T>
T Get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Bytes beyond the 64 of BND_PRIM::data are cut off and unused bytes stay zero. An ellipse's 57
// bytes are seven reals followed by its direction byte at data[56], which BND_PRIM::Flag(7) reads.
BND_PRIM Item(int16_t kind, const void* values, size_t bytes) {
    BND_PRIM p{};
    p.kind = kind;
    std::memcpy(p.data, values, std::min(bytes, sizeof p.data));
    return p;
}

// A hatched area as read: the record, its bound item and its further area
// numbers (at most 64 of them are taken).
struct Fill2 {
    fill2_rec rec{};
    fill_dat bound{};
    std::vector<int32_t> further;
};

// Returns false when DB_RTN reports the record unreadable. The bytes after the record head and
// bound item are read as 4-byte further area numbers, clamped to 0..kMaxFurtherAreas. For example,
// 20 bytes give 5 numbers, 300 bytes give the first 64, and a negative rest gives none.
bool ReadFill2(DBCB& cb, int32_t n, Fill2& f) {
    DB_SEEK(cb, n);
    int32_t at = 0;
    if (DB_RTN(cb, at) != 0) return false;
    DB_GET(cb, &f.rec, sizeof f.rec);
    DB_GET(cb, &f.bound, sizeof f.bound);
    int32_t rest = 0;
    DB_REST_RECORD(cb, rest);
    f.further.assign(static_cast<size_t>(std::clamp(rest / 4, 0, primsplit::kMaxFurtherAreas)), 0);
    if (!f.further.empty()) DB_GET(cb, f.further.data(), static_cast<int32_t>(f.further.size() * 4));
    return true;
}

// The caller has already started the record with its head (PRM_RECORD_APPEND, or DB_PUT after a
// DB_SEEK). This writes the bound item and the further numbers, then closes the record with
// CUT_SKP.
void WriteFill2Body(DBCB& cb, const Fill2& f) {
    DB_PUT(cb, &f.bound, sizeof f.bound);
    if (!f.further.empty()) DB_PUT(cb, f.further.data(), static_cast<int32_t>(f.further.size() * 4));
    CUT_SKP(cb);
}

// An area number's sign is kept apart from the record it names. FILL2_BREAKDOWN explodes only
// positive numbers as drawn boundaries, so the record itself is always reached through the
// magnitude.
int32_t Magnitude(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

// Kind 2 reads a family count from byte 4, capped at EX_MAX_HATCHLINE, then one 34-byte slot per
// family from byte 5. Each slot holds a line attribute number and four reals; the first two are
// offsets added to the area origin. Kind 3 reads a point attribute at byte 4, a count at byte 6
// and 56 pattern bytes from byte 10.
bool HATCH_DIVIDE_START(DBCB& cb, double x0, double y0, const fill_dat& bound,
                        const uint8_t hatch[primsplit::kHatchDataSize]) {
    const int16_t kind = Get<int16_t>(hatch + 2);
    OSG_PATTERN pattern{};
    OSG_LINEATT lineatt{};
    if (kind == 2) {
        // Slot i starts at 5 + 34 i, so the second family's slot covers bytes 39 to 72.
        const int count = std::min<int>(hatch[4], EX_MAX_HATCHLINE);
        pattern.kind = 2;
        pattern.count = static_cast<int16_t>(count);
        lineatt.count = static_cast<int16_t>(count);
        for (int i = 0; i < count; ++i) {
            const uint8_t* slot = hatch + 5 + 34 * i;
            const int16_t laid = Get<int16_t>(slot);
            g_family_laid[i] = laid;
            pattern.family[i][0] = Get<double>(slot + 2) + x0;
            pattern.family[i][1] = Get<double>(slot + 10) + y0;
            pattern.family[i][2] = Get<double>(slot + 18);
            pattern.family[i][3] = Get<double>(slot + 26);
            int16_t pen = 0, ltype = 0;
            uint8_t segcnt = 0;
            float segs[10] = {};
            GET_ATT_LINE_EX(cb, laid, pen, ltype, segcnt, segs);
            OSG_LINEATT_ENTRY& e = lineatt.entry[i];
            e.pen = pen;
            e.ltype = ltype;
            e.segcnt = segcnt;
            std::memcpy(e.segs, segs, sizeof segs);
            e.width = 0.13;
            e.flag = 1;
        }
        g_symbol_hatch = false;
    } else if (kind == 3) {
        int16_t pen = 0;
        GET_ATT_PNT(cb, Get<int16_t>(hatch + 4), pen);
        lineatt.count = 1;
        lineatt.entry[0].pen = pen;
        lineatt.entry[0].flag = 1;
        pattern.kind = 3;
        pattern.count = Get<int16_t>(hatch + 6);
        pattern.symb.x0 = x0;
        pattern.symb.y0 = y0;
        std::memcpy(pattern.symb.data, hatch + 10, sizeof pattern.symb.data);
        // The pieces of a symbol hatch are written with the line attribute that ATT_LINE gives for
        // the point attribute's pen.
        g_family_laid[0] = ATT_LINE(cb, pen, 0);
        g_symbol_hatch = true;
    } else {
        return false;
    }
    OSG_BOUND b{};
    b.kind = bound.bound_kind;
    // Takes the 24 bytes after the bound's 2-byte kind as the three reals of OSG_BOUND.
    std::memcpy(b.v, reinterpret_cast<const uint8_t*>(&bound) + 2, sizeof b.v);
    double m[6];
    VO_TRANSFORM(m[0], m[1], m[2], m[3], m[4], m[5]);
    OSG_DEVIDE_HATCH_START(pattern, lineatt, b, VO_TRANSMODE() > 0, m);
    return true;
}

// The area is read through a copy of the control block, so the caller's position is untouched.
// Only block records are fed. Each member costs one budget unit; once the limit is reached,
// feeding stops and the loop is closed with what it already has.
void HATCH_AREA_FEED(DBCB& cb, int32_t area) {
    DBCB rd = cb;
    prm_rec rec{};
    VO_TRANSPRMREP(rd, area, rec);
    if (rec.prm_kind % PKD_MEMBER_OFFSET != PKD_BLOCK) return;
    OSG_DEVIDE_HATCH_AREA_S();
    VO_ITEM item;
    while (VO_TRANSPRMREPUNLNG(rd, PKD_BLOCK, item) && EXPLODE_BUDGET_TAKE(cb)) {
        DBCB m = cb;
        DB_SEEK(m, item.member);
        int32_t at = 0;
        if (DB_RTN(m, at) != 0) continue;
        int16_t head[4] = {};
        DB_GET(m, head, sizeof head);
        uint8_t buf[64] = {};
        switch (head[0] % PKD_MEMBER_OFFSET) {
            case PKD_Line:
                DB_GET(m, buf, 32);
                OSG_DEVIDE_HATCH_AREA(Item(2, buf, 32));
                break;
            case PKD_Arch:
                DB_GET(m, buf, 48);
                OSG_DEVIDE_HATCH_AREA(Item(3, buf, 48));
                break;
            case PKD_Circle:
                DB_GET(m, buf, 24);
                OSG_DEVIDE_HATCH_AREA(Item(4, buf, 24));
                break;
            case PKD_ELLIPSE:
                DB_GET(m, buf, 57);
                OSG_DEVIDE_HATCH_AREA(Item(26, buf, 57));
                break;
            // After a 9-byte header come a start point (16 bytes) and then 48 bytes per segment.
            // Each segment's end point becomes the next segment's start. For example, rest 112
            // gives two kind-27 primitives. Fewer than 64 bytes holds no full segment, so nothing
            // is fed.
            case PKD_BEZIER: {
                uint8_t skip[9];
                DB_GET(m, skip, sizeof skip);
                int32_t rest = 0;
                DB_REST_RECORD(m, rest);
                if (rest < 64) break;
                double pts[8];
                DB_GET(m, pts, 16);
                for (rest -= 16; rest >= 48; rest -= 48) {
                    DB_GET(m, pts + 2, 48);
                    OSG_DEVIDE_HATCH_AREA(Item(27, pts, 64));
                    pts[0] = pts[6];
                    pts[1] = pts[7];
                }
                break;
            }
            // After the 2-byte attribute come 16-byte vertices, each passed as kind 6; the divider
            // joins consecutive vertices into lines.
            case PKD_POLY: {
                uint8_t faid[2];
                DB_GET(m, faid, 2);
                int32_t rest = 0;
                DB_REST_RECORD(m, rest);
                for (; rest >= 16; rest -= 16) {
                    DB_GET(m, buf, 16);
                    OSG_DEVIDE_HATCH_AREA(Item(6, buf, 16));
                }
                break;
            }
            default:
                break;
        }
    }
    OSG_DEVIDE_HATCH_AREA_E();
}

// Turns the piece's positions on the extended line into coordinates. For example, P = (0, 0), Q =
// (10, 0), t1 = 0.2 and t2 = 0.5 give (2, 0) to (5, 0).
bool HATCH_LINE_NEXT(DBCB& cb, int32_t& family, double& sx, double& sy, double& ex, double& ey) {
    double px, py, qx, qy, t1, t2;
    if (!OSG_DEVIDE_HATCH_REP(px, py, qx, qy, family, t1, t2)) return false;
    sx = px + t1 * (qx - px);
    sy = py + t1 * (qy - py);
    ex = px + t2 * (qx - px);
    ey = py + t2 * (qy - py);
    return true;
}

void HATCH_DIVIDE_END(DBCB& cb) { OSG_DEVIDE_HATCH_END(); }

// Every member number is taken, with no cap. Each member is read transformed, converted for mode 2
// and appended at the end of the draft. Its slot then holds the new record's number.
int32_t AREA_RECORD_COPY(DBCB& cb, int32_t mode, int32_t area) {
    DBCB rd = cb;
    DB_SEEK(rd, area);
    int32_t at = 0;
    if (DB_RTN(rd, at) != 0) return 0;
    block_rec head{};
    DB_GET(rd, &head, sizeof head);
    int32_t rest = 0;
    DB_REST_RECORD(rd, rest);
    std::vector<int32_t> members(
        static_cast<size_t>(std::max(rest / 4, 0)));  // every member, as for definitions
    if (!members.empty()) DB_GET(rd, members.data(), static_cast<int32_t>(members.size() * 4));

    for (int32_t& member : members) {
        // Past the output limit the member is zeroed; it is dropped below.
        if (!EXPLODE_BUDGET_TAKE(cb)) {
            member = 0;
            continue;
        }
        DBCB m = cb;
        prm_rec rec{};
        if (!VO_TRANSPRMREP(m, member, rec)) continue;
        PRM_MODE2_CONVERT(m, rec);
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        member = n;
        VO_ITEM item;
        // Member kinds carry PKD_MEMBER_OFFSET, hence the subtraction. Kinds not listed are zeroed
        // and dropped.
        switch (rec.prm_kind - PKD_MEMBER_OFFSET) {
            case PKD_Line:
                DB_PUT(cb, rec.bytes, sizeof(line_rec));
                break;
            case PKD_Arch:
                DB_PUT(cb, rec.bytes, sizeof(arc_rec));
                break;
            case PKD_Circle:
                DB_PUT(cb, rec.bytes, sizeof(circle_rec));
                break;
            case PKD_POLY:
                DB_PUT(cb, rec.bytes, sizeof(poly_rec));
                while (VO_TRANSPRMREPUNLNG(m, rec.prm_kind, item)) DB_PUT(cb, item.bytes, 16);
                break;
            case PKD_ELLIPSE:
                // Under transform mode 2 an ellipse becomes a polyline record, and that record's
                // number replaces the member.
                if (VO_TRANSMODE() == 2)
                    member = ELLIPSE_TO_POLY(cb, mode, rec.ellipse);
                else
                    DB_PUT(cb, rec.bytes, sizeof(ellipse_rec));
                break;
            case PKD_BEZIER:
                DB_PUT(cb, rec.bytes, sizeof(bezier_rec));
                while (VO_TRANSPRMREPUNLNG(m, rec.prm_kind, item)) DB_PUT(cb, item.bytes, 16);
                break;
            default:
                member = 0;
                break;
        }
        CUT_SKP(cb);
    }
    // The members are written before the area record, so the copy's member list can name their new
    // numbers. Zeroed entries are removed first.
    members.erase(std::remove(members.begin(), members.end(), 0), members.end());
    const int32_t copy = PRM_RECORD_APPEND(cb, &head, sizeof head);
    if (!members.empty()) DB_PUT(cb, members.data(), static_cast<int32_t>(members.size() * 4));
    CUT_SKP(cb);
    return copy;
}

void FILL2_BREAKDOWN(DBCB& cb, int32_t n, int32_t mode, int32_t layer_override, int32_t pen_override) {
    Fill2 f;
    if (!ReadFill2(cb, n, f)) return;
    int16_t colour = 0, pattern = 0;
    GET_ATT_FACE(cb, f.rec.faid, colour, pattern);
    uint8_t hatch[primsplit::kHatchDataSize] = {};
    // Hatch extended data that is not exactly kHatchDataSize bytes makes the area a plain fill, so
    // the divider never starts.
    if (pattern == primsplit::kPatternHatch &&
        DB_GET_PRIM_EXDATA(cb, n, EXPNTAG_EXPPAT, hatch, sizeof hatch) != primsplit::kHatchDataSize)
        pattern = PAT_FILL;
    if (layer_override > 0) f.rec.layer = static_cast<int16_t>(layer_override);
    const bool hatched = pattern == primsplit::kPatternHatch;
    const bool nonuniform = VO_TRANSMODE() == 2;

    int32_t copy = 0;
    // Hatch lines are written only when exploding (mode > 0) or under transform mode 2; otherwise
    // the hatched area is copied.
    if (hatched && (mode > 0 || nonuniform)) {
        if (HATCH_DIVIDE_START(cb, f.rec.x0, f.rec.y0, f.bound, hatch)) {
            HATCH_AREA_FEED(cb, Magnitude(f.rec.areaid));
            for (int32_t a : f.further) HATCH_AREA_FEED(cb, Magnitude(a));
            int32_t family = 0;
            line_rec line{};
            line.pkd = PKD_Line;
            line.layer = f.rec.layer;
            line.vfno = f.rec.vfno;
            double sx, sy, ex, ey;
            // The budget is checked before each piece. The family is clamped to
            // 1..EX_MAX_HATCHLINE before choosing its attribute.
            while (EXPLODE_BUDGET_TAKE(cb) && HATCH_LINE_NEXT(cb, family, sx, sy, ex, ey)) {
                line.xs = sx, line.ys = sy, line.xe = ex, line.ye = ey;
                const int index = g_symbol_hatch ? 0 : std::clamp(family - 1, 0, EX_MAX_HATCHLINE - 1);
                line.laid = g_family_laid[index];
                PRM_RECORD_APPEND(cb, &line, sizeof line);
                DB_SKP(cb);
            }
            HATCH_DIVIDE_END(cb);
        }
    } else {
        // The sign of the original number carries over, so -12 copied to record 40 gives -40.
        auto copied = [&](int32_t a) {
            const int32_t c = AREA_RECORD_COPY(cb, mode, Magnitude(a));
            return a < 0 ? -c : c;
        };
        Fill2 out = f;
        out.rec.pkd = PKD_FILL2;
        out.rec.areaid = copied(f.rec.areaid);
        for (int32_t& a : out.further) a = copied(a);
        if (VO_TRANSMODE() > 0) {
            double x0 = out.rec.x0, y0 = out.rec.y0;  // out of the packed record
            VO_TRANSCOORD(x0, y0);
            out.rec.x0 = x0;
            out.rec.y0 = y0;
            VO_TRANSFILLBOUND(out.bound);
        }
        copy = PRM_RECORD_APPEND(cb, &out.rec, sizeof out.rec);
        WriteFill2Body(cb, out);

        // When mode > 0, the copy's area numbers are rewritten as negatives in place (DB_SEEK to
        // the copy). The boundaries are exploded once, from the original record at the end.
        if (mode > 0) {
            // The copy's boundaries are drawn below as ordinary records.
            bool changed = out.rec.areaid > 0;
            for (int32_t a : out.further) changed = changed || a > 0;
            if (changed) {
                out.rec.areaid = -Magnitude(out.rec.areaid);
                for (int32_t& a : out.further) a = -Magnitude(a);
                DB_SEEK(cb, copy);
                DB_PUT(cb, &out.rec, sizeof out.rec);
                WriteFill2Body(cb, out);
            }
        } else if (hatched) {
            // Without explosion the copy stays a hatched area, so the hatch data goes along with
            // it.
            DB_PUT_PRIM_EXDATA(cb, copy, EXPNTAG_EXPPAT, hatch, sizeof hatch);
        }
    }

    // Record n is read again because the caller's control block has since moved to the draft's
    // end. Only its positive area numbers are exploded as ordinary records.
    if (mode > 0 || (nonuniform && hatched)) {
        Fill2 again;
        if (!ReadFill2(cb, n, again)) return;
        if (again.rec.areaid > 0) INSERT_BREAKDOWN(cb, again.rec.areaid, mode, layer_override, pen_override);
        for (int32_t a : again.further)
            if (a > 0) INSERT_BREAKDOWN(cb, a, mode, layer_override, pen_override);
    }
}
