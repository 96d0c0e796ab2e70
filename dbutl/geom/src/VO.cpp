// Module VO: writes the records that replace leaders and dimensions from the
// outline list of ARROW_DR, keeps the draft's fill palette for filled heads
// and answers arrow half-angles from the mode information. It reads no
// records other than fill heads (palette start).
#include "primsplit/vo.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "draftdb/draftdb.h"
#include "primsplit/arrow_dr.h"
#include "primsplit/calc.h"
#include "primsplit/votrans.h"

using primsplit::kTwoPi;

namespace {

// Set only by VO_MODE_SET; the only value tested is 2.
int32_t g_mode = 0;

// The draft's fill palette as read at the start of a walk. An entry the draft
// does not define matches no colour but is free for a new one.
struct PaletteEntry {
    DB_RGBX rgb{};
    // True when the draft defines this fill colour number, so VO_FILLCOLOR_GET may match it.
    bool defined = false;
    // Marks a colour that a fill face in the draft already uses, or that VO_FILLCOLOR_GET has
    // handed out; such an entry is never overwritten.
    bool used = false;
};
// Indexed by fill colour number. VO_INIT must run for the current draft before VO_FILLCOLOR_GET,
// or stale entries are matched.
std::array<PaletteEntry, 256> g_palette;

// Offset in the mode information of slot 0; kind k's half-angle is 8 bytes at 1580 + 8k.
constexpr int kAngleTable = 1580;
// Only kinds 0 to 19 have a slot.
constexpr int kAngleSlots = 20;

// Supplies the half-angle used when the mode slot is empty, unreadable or not finite; every
// unlisted kind shares the last value.
double DefaultHalfAngle(int kind) {
    switch (kind) {
        case 2:
        case 11:
        case 12:
        case 13:
        case 15:
            return 0.463648;
        case 3:
        case 4:
        case 10:
        case 14:
            return 0.165149;
        case 16:
        case 17:
            return 0.785398;
        default:
            return 0.261799;
    }
}

// In mode 2, filled kinds (as primsplit::ArrowFilled decides) are not outlined; they are written
// as measure lines carrying an arrow attribute.
bool Kept(int16_t kind) { return VO_MODE2() && primsplit::ArrowFilled(kind); }

// A flag of 2 negates the kind, e.g. kind 3 becomes −3; any other flag keeps it.
int16_t Signed(int16_t kind, int16_t flag) { return flag == 2 ? static_cast<int16_t>(-kind) : kind; }

// Writes one record at the end of the draft.
void PutRecord(DBCB& cb, const void* rec, int32_t bytes) {
    // Seeking to the end first makes each record append after all others; the skip afterwards
    // moves past the new record.
    DB_EOF(cb);
    DB_PUT(cb, rec, bytes);
    DB_SKP(cb);
}

// Puts one boundary item into the record still open, with no seek or skip, so it is only valid
// between FillRun::Start and Finish.
void PutBoundCircle(DBCB& cb, double cx, double cy, double r) {
    fill_dat item{};
    item.bound_kind = 4;
    item.circle = {cx, cy, r};
    DB_PUT(cb, &item, sizeof item);
}

// One fill record for a run of filled outline entries: circles become pairs
// of boundary circles as they come, the lines' points one polygon closed
// off with its bounding circle when the run ends.
class FillRun {
public:
    bool open() const { return open_; }
    // Writes the fill head at the draft's end but leaves the record open, so Add and Finish can
    // append items to it. A line as the first entry supplies the polygon's first point.
    void Start(DBCB& cb, int16_t layer, int16_t laid, const ARROW_ENTRY& first) {
        fill_rec head{};
        head.pkd = PKD_FILL;
        head.layer = layer;
        head.laid = laid;
        head.faid = VO_ARROW_FACE(cb, laid);
        DB_EOF(cb);
        DB_PUT(cb, &head, sizeof head);
        open_ = true;
        points_.clear();
        if (first.kind == 2) points_.push_back({double{first.line.x1}, double{first.line.y1}});
    }
    // A line adds only its end point, so the run's lines are taken to chain end to start. A circle
    // is written at once as two identical boundary circles. Other kinds add nothing.
    void Add(DBCB& cb, const ARROW_ENTRY& e) {
        if (e.kind == 2) {
            points_.push_back({double{e.line.x2}, double{e.line.y2}});
        } else if (e.kind == 4) {
            PutBoundCircle(cb, e.circle.cx, e.circle.cy, e.circle.r);
            PutBoundCircle(cb, e.circle.cx, e.circle.cy, e.circle.r);
        }
    }
    // The bounding circle is centred on the box of all points, with the larger box side as radius.
    // E.g. (8,−1),(10,0),(8,1) gives centre (9,0) and radius 2. n points give n−1 edges, so the
    // polygon closes only if the last point repeats the first. CUT_SKP then ends the record.
    void Finish(DBCB& cb) {
        if (!points_.empty()) {
            double x0 = points_[0].first, x1 = x0, y0 = points_[0].second, y1 = y0;
            for (const auto& [x, y] : points_) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
            PutBoundCircle(cb, (x0 + x1) / 2, (y0 + y1) / 2, std::max(x1 - x0, y1 - y0));
            for (size_t i = 0; i + 1 < points_.size(); ++i) {
                fill_dat item{};
                item.bound_kind = 2;
                item.line = {points_[i].first, points_[i].second, points_[i + 1].first,
                             points_[i + 1].second};
                DB_PUT(cb, &item, sizeof item);
            }
        }
        CUT_SKP(cb);
        open_ = false;
    }

private:
    bool open_ = false;
    std::vector<std::pair<double, double>> points_;
};

// Kind 2 becomes a line, 4 a circle, 3 a three-point arc, and 30 a centre arc turned into three
// points. Any other kind, including the 0 separators, writes nothing.
void EmitEntry(DBCB& cb, int16_t layer, int16_t laid, const ARROW_ENTRY& e) {
    switch (e.kind) {
        case 2: {
            line_rec r{PKD_Line, layer, 0, laid, e.line.x1, e.line.y1, e.line.x2, e.line.y2};
            PutRecord(cb, &r, sizeof r);
            break;
        }
        case 4: {
            circle_rec r{PKD_Circle, layer, 0, laid, e.circle.cx, e.circle.cy, e.circle.r};
            PutRecord(cb, &r, sizeof r);
            break;
        }
        case 3: {
            arc_rec r{PKD_Arch,  layer,     0,         laid,      e.arc3.x1,
                      e.arc3.y1, e.arc3.x2, e.arc3.y2, e.arc3.x3, e.arc3.y3};
            PutRecord(cb, &r, sizeof r);
            break;
        }
        case 30: {
            // Clockwise arcs are swapped so the sweep from s to t runs counterclockwise. The
            // record therefore starts at the arc's stored end: angs=π/2, ange=0, ccw false gives
            // s=0, t=π/2 and midpoint π/4.
            double s = e.arc.angs, t = e.arc.ange;
            if (!e.arc.ccw) std::swap(s, t);
            const double m = VO_MID_ANGLE(s, t);
            const double cx = e.arc.cx, cy = e.arc.cy, R = e.arc.r;
            arc_rec r{PKD_Arch,
                      layer,
                      0,
                      laid,
                      cx + R * std::cos(s),
                      cy + R * std::sin(s),
                      cx + R * std::cos(m),
                      cy + R * std::sin(m),
                      cx + R * std::cos(t),
                      cy + R * std::sin(t)};
            PutRecord(cb, &r, sizeof r);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Same range as ANG_HOSEI, 0 to 2π with both ends kept.
void ADJUST_ANG(double& a) {
    if (!std::isfinite(a)) return;
    // Far-off angles are brought near first, so the loops stay short.
    if (std::fabs(a) > 1e6) a = std::fmod(a, kTwoPi);
    while (a < 0) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
}

// Leaves a as the counterclockwise sweep from base to a. E.g. base 5, a 1 gives −4, which becomes
// 2π−4.
void ADJUST_ANG_UNIT(double base, double& a) {
    a -= base;
    ADJUST_ANG(a);
}

// Result is not normalised: start 6, end 1 gives sweep 1−6+2π ≈ 2.283, so the midpoint is about
// 7.14. Only its cosine and sine are used here.
double VO_MID_ANGLE(double start, double end) {
    double sweep = end;
    ADJUST_ANG_UNIT(start, sweep);
    return start + 0.5 * sweep;
}

void VO_MODE_SET(int32_t mode) { g_mode = mode; }

bool VO_MODE2() { return g_mode == 2; }

// First copies the draft's 256 fill colour definitions, then walks every record from the head. A
// return of 3 is stepped over, and any value other than 0 or 3 ends the walk. Only fill heads are
// read, and the kind is taken modulo PKD_MEMBER_OFFSET so member records count. The face after the
// 8-byte head marks its colour as used when its pattern is at most 200.
void VO_INIT(DBCB& cb) {
    for (int i = 0; i < 256; ++i) {
        PaletteEntry& p = g_palette[i];
        p = PaletteEntry{};
        p.defined = DB_GET_FILLCLRINFO(cb, static_cast<int16_t>(i), p.rgb);
    }
    DB_HEAD(cb);
    for (int32_t n = 0;;) {
        const int16_t rtn = DB_RTN(cb, n);
        if (rtn != 0 && rtn != 3) break;
        if (rtn == 0) {
            int16_t head[4] = {};
            DB_GET(cb, head, sizeof head);
            const int16_t kind = head[0] % PKD_MEMBER_OFFSET;
            if (kind == PKD_FILL || kind == PKD_FILL2) {
                int16_t faid = 0, colour = 0, pattern = 0;
                DB_GET(cb, &faid, sizeof faid);
                GET_ATT_FACE(cb, faid, colour, pattern);
                if (pattern <= 200 && colour >= 0 && colour < 256) g_palette[colour].used = true;
            }
        }
        DB_SKP(cb);
    }
}

// A defined entry with the same R, G and B wins, lowest number first; the X byte is not compared.
// Otherwise the highest-numbered unused entry is taken, even one the draft defines, and written to
// the draft. When all 256 are used, 0 is returned without writing.
int16_t VO_FILLCOLOR_GET(DBCB& cb, const DB_RGBX& rgb) {
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& p = g_palette[i];
        if (p.defined && p.rgb.R == rgb.R && p.rgb.G == rgb.G && p.rgb.B == rgb.B)
            return static_cast<int16_t>(i);
    }
    for (int i = 255; i >= 0; --i) {
        PaletteEntry& p = g_palette[i];
        if (p.used) continue;
        p.rgb = rgb;
        p.defined = p.used = true;
        DB_PUT_FILLCLRINFO(cb, static_cast<int16_t>(i), rgb);
        return static_cast<int16_t>(i);
    }
    return 0;
}

// The sign of the kind is dropped, so k and −k share a slot. If the slot cannot be read, the
// default stays. A slot of all blanks or all zeros gets the default written back, so later calls
// read the same value. Any other slot is copied bitwise as a double.
void VO_ARROW_ANGLE(DBCB& cb, int16_t kind, double& angle) {
    const int k = kind < 0 ? -kind : kind;
    angle = DefaultHalfAngle(k);
    // Kinds without a slot in the angle table touch no mode information.
    if (k >= kAngleSlots) return;
    unsigned char raw[8];
    if (!GET_MODE_INF(cb, kAngleTable + 8 * k, raw, sizeof raw)) return;
    bool blank = true, zero = true;
    for (unsigned char c : raw) blank = blank && c == ' ', zero = zero && c == 0;
    if (blank || zero) {
        PUT_MODE_INF(cb, kAngleTable + 8 * k, &angle, sizeof angle);
        return;
    }
    double stored;
    std::memcpy(&stored, raw, sizeof stored);
    // A slot that holds no number would make every outline point non-finite.
    if (std::isfinite(stored)) angle = stored;
}

// Follows the line attribute's pen to its colour number, then to RGB, then to a palette index. If
// either lookup fails, index 0 is used. The result is a solid-fill face.
int16_t VO_ARROW_FACE(DBCB& cb, int16_t laid) {
    int16_t pen = 0, kind = 0, width_no = 0, colour_no = 0;
    uint8_t segcnt = 0;
    float segs[10] = {};
    GET_ATT_LINE_EX(cb, laid, pen, kind, segcnt, segs);
    int16_t index = 0;
    DB_RGBX rgb{};
    if (DB_GET_PENINFO(cb, pen, width_no, colour_no) && DB_GET_COLORINFO(cb, colour_no, rgb))
        index = VO_FILLCOLOR_GET(cb, rgb);
    return ATT_FACE(cb, index, PAT_FILL);
}

// L carries the caller's line type for base entries, while A is solid (type 0, no segments) for
// heads and fill outlines. The list read here is whatever ARROW_LINE_BUILD or ARROW_ARC_BUILD last
// built. A change flag opens a fill run at its entry and the next change flag closes it. The
// closing entry, a kind-0 separator in the tests, then reaches EmitEntry and writes nothing.
void VO_ARROW_EMIT(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt, const float segs[10],
                   bool arrows_only) {
    const int16_t L = ATT_LINE_EX(cb, pen, ltype, segcnt, segs);
    const int16_t A = ATT_LINE_EX(cb, pen, 0, 0, segs);
    ARROW_ENTRY e{};
    bool is_arrow = false, change = false, has = false;
    FillRun run;
    for (bool restart = true;; restart = false) {
        // restart is true only on the first call, which rewinds the list.
        ARROW_LIST_NEXT(restart, e, is_arrow, change, has);
        if (!has) break;
        if (change && run.open()) {
            // The entry that ends a run is its head's separator: it writes
            // nothing, and anything else is written as usual below.
            run.Finish(cb);
        } else if (change) {
            run.Start(cb, layer, A, e);
        }
        if (run.open()) {
            run.Add(cb, e);
            continue;
        }
        // With arrows_only, base entries are dropped and only head entries are written.
        if (!is_arrow && arrows_only) continue;
        EmitEntry(cb, layer, is_arrow ? A : L, e);
    }
    // Closes a run that the list ended inside, so the fill record is not left open.
    if (run.open()) run.Finish(cb);
}

// Writes a measure line from the tip along xs→xe, with length size, halved for kinds 13 and 15. A
// negative kind reverses it: tip (0,0), direction (0,0)→(10,0), size 2, kind −14 ends at (−2,0). A
// direction shorter than 1e-5 gives a zero-length line at the tip. The arrow attribute gets the
// positive kind and the unhalved size.
void VO_ARROW_DIMLINE(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt,
                      const float segs[10], int16_t kind, double size, double tx, double ty, double xs,
                      double ys, double xe, double ye) {
    (void)ltype, (void)segcnt;
    double s = size;
    if (kind < 0) s = -size, kind = static_cast<int16_t>(-kind);
    if (kind == 13 || kind == 15) s /= 2;
    const double len = std::hypot(xe - xs, ye - ys);
    double ex = tx, ey = ty;
    if (len >= 1e-5) ex = tx + s * (xe - xs) / len, ey = ty + s * (ye - ys) / len;
    measure_rec r{};
    r.pkd = PKD_SZLine;
    r.layer = layer;
    r.laid = ATT_LINE_EX(cb, pen, 0, 0, segs);
    r.aaid = ATT_ARROW(cb, kind, 1, size);
    r.xs = tx, r.ys = ty, r.xe = ex, r.ye = ey;
    PutRecord(cb, &r, sizeof r);
}

void VO_ARROW_DIMLINE_ARC(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt,
                          const float segs[10], int16_t kind, double size, double tx, double ty, double cx,
                          double cy, double r) {
    (void)r;
    // The direction used is the radius at the tip turned a quarter counterclockwise, i.e. the
    // tangent. E.g. centre (0,0), tip (10,0) gives (10,0)→(10,10), normalised inside to (0,1).
    VO_ARROW_DIMLINE(cb, layer, pen, ltype, segcnt, segs, kind, size, tx, ty, tx, ty, tx - (ty - cy),
                     ty + (tx - cx));
}

void VO_LINE_ARROWS(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt, const float segs[10],
                    int16_t kind1, int16_t flag1, double size1, double tx1, double ty1, int16_t kind2,
                    int16_t flag2, double size2, double tx2, double ty2, double xs, double ys, double xe,
                    double ye) {
    double a1 = 0, a2 = 0;
    // Angles are looked up before the flags sign the kinds, so the lookup may also write default
    // slots into the mode information.
    VO_ARROW_ANGLE(cb, kind1, a1);
    VO_ARROW_ANGLE(cb, kind2, a2);
    const int16_t k1 = Signed(kind1, flag1), k2 = Signed(kind2, flag2);
    const bool keep1 = Kept(k1), keep2 = Kept(k2);
    // A kept head is built as kind 0 so no outline is drawn for it. It is written afterwards as a
    // measure line. Build and emit must stay adjacent because the emit reads the list the build
    // just filled.
    ARROW_LINE_BUILD(xs, ys, xe, ye, keep1 ? 0 : k1, size1, a1, tx1, ty1, keep2 ? 0 : k2, size2, a2, tx2,
                     ty2);
    VO_ARROW_EMIT(cb, layer, pen, ltype, segcnt, segs, false);
    if (keep1) VO_ARROW_DIMLINE(cb, layer, pen, ltype, segcnt, segs, k1, size1, tx1, ty1, xs, ys, xe, ye);
    if (keep2) VO_ARROW_DIMLINE(cb, layer, pen, ltype, segcnt, segs, k2, size2, tx2, ty2, xs, ys, xe, ye);
}

void VO_ARC_ARROWS(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt, const float segs[10],
                   int16_t kind1, int16_t flag1, double size1, double tx1, double ty1, int16_t kind2,
                   int16_t flag2, double size2, double tx2, double ty2, double cx, double cy, double r,
                   double angs, double ange, bool ccw) {
    double a1 = 0, a2 = 0;
    VO_ARROW_ANGLE(cb, kind1, a1);
    VO_ARROW_ANGLE(cb, kind2, a2);
    int16_t k1 = Signed(kind1, flag1), k2 = Signed(kind2, flag2);
    // A clockwise arc is built counterclockwise by swapping its angles and negating both kinds.
    // After the build, the list is reversed so the output runs the arc's own way again.
    if (!ccw) {
        std::swap(angs, ange);
        k1 = static_cast<int16_t>(-k1), k2 = static_cast<int16_t>(-k2);
    }
    const bool keep1 = Kept(k1), keep2 = Kept(k2);
    ARROW_ARC_BUILD(cx, cy, r, angs, ange, keep1 ? 0 : k1, size1, a1, tx1, ty1, keep2 ? 0 : k2, size2, a2,
                    tx2, ty2);
    if (!ccw) ARROW_LIST_REVERSE();
    VO_ARROW_EMIT(cb, layer, pen, ltype, segcnt, segs, false);
    if (keep1) VO_ARROW_DIMLINE_ARC(cb, layer, pen, ltype, segcnt, segs, k1, size1, tx1, ty1, cx, cy, r);
    if (keep2) VO_ARROW_DIMLINE_ARC(cb, layer, pen, ltype, segcnt, segs, k2, size2, tx2, ty2, cx, cy, r);
}
