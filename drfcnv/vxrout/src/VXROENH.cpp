// Module VXROENH: the version and system records, the symbol patterns of the
// user symbols a draft uses (from the symbol seat) and the expansion of line
// symbols (from the line-symbol seat) into a group of explicit primitives
// repeated along the line and cut at its end.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "drfcnv/seat.h"
#include "vxrout.h"

namespace {

// True while a line symbol's SETS…SETE group is open; VXROMAIN counts every line written meanwhile
// against the bound of one conversion.
bool GNOWSETPRMWRITE = false;

// A line symbol's pattern as the line-symbol seat holds it.
struct LinePattern {
    // False when the seat has no entry for the number; prims then stays empty.
    bool found = false;
    std::string name;
    // W is the step between copies of the pattern along a line.
    double W = 0, H = 0;
    std::vector<seat_prm_rec> prims;
};

// The patterns kept while a conversion runs: each is read from the seat
// once, however many lines draw it. Outside a conversion every line reads
// the seat.
struct {
    bool keep = false;
    std::unordered_map<int16_t, LinePattern> patterns;
} LSYM;

// Reads the pattern's primitives one after another with LSYMSEAT_GETPRIM, and none when
// LSYMSEAT_FIND reports an error.
LinePattern ReadPattern(int16_t number) {
    LinePattern pat;
    SSCB scb{};
    LSYMSEAT_OPEN(scb, "********", 0);
    int16_t count = 0;
    bool err = true;
    LSYMSEAT_FIND(scb, number, pat.name, pat.W, pat.H, count, err);
    pat.found = !err;
    for (int16_t i = 0; pat.found && i < count; ++i) {
        seat_prm_rec prim{};
        LSYMSEAT_GETPRIM(scb, prim);
        pat.prims.push_back(prim);
    }
    LSYMSEAT_CLOSE(scb);
    return pat;
}

// With keep off, every call reads the seat into the one static copy, so the next call overwrites a
// reference returned earlier. With keep on, the map holds one entry per number, including a number
// the seat lacks, so a missing symbol is looked up only once.
const LinePattern& Pattern(int16_t number) {
    static LinePattern read;
    if (!LSYM.keep) return read = ReadPattern(number);
    const auto at = LSYM.patterns.find(number);
    if (at != LSYM.patterns.end()) return at->second;
    return LSYM.patterns.emplace(number, ReadPattern(number)).first->second;
}

// One line of at most 80 bytes; the bytes written with its line end.
int32_t WRITE_OUT(const std::string& text) {
    // An empty text writes nothing and counts 0 bytes.
    if (text.empty()) return 0;
    VXR_WRITE_LINE(text, 80);
    // The count is the text clipped to 80 bytes plus 2 for CR LF: "VER,1.03" gives 10.
    return static_cast<int32_t>(std::min<size_t>(text.size(), 80)) + 2;
}

// The bounding box of one symbol's primitives.
struct Box {
    bool set = false;
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    // The first point sets both corners; each later point only pushes them out.
    void Add(double x, double y) {
        if (!set) {
            set = true;
            minx = maxx = x;
            miny = maxy = y;
            return;
        }
        minx = std::min(minx, x);
        miny = std::min(miny, y);
        maxx = std::max(maxx, x);
        maxy = std::max(maxy, y);
    }
};

// Adds the three points, then every point where the arc passes a multiple of 90°, since those are
// the circle's extremes. For a clockwise arc (TRI_SIGN -1) the end angles are swapped so the sweep
// runs counterclockwise from a1 to a2. For example, a1 at 80° and a2 at 190° give j0 0 and j1 2,
// which adds the points at 90° and 180°.
void WidenByArc(Box& box, double x1, double y1, double x2, double y2, double x3, double y3) {
    double cx = 0, cy = 0;
    bool ok = false;
    A_CENTER(x1, y1, x2, y2, x3, y3, cx, cy, ok);
    // When no centre is found, the arc adds no point at all, not even its ends.
    if (!ok) return;
    box.Add(x1, y1);
    box.Add(x2, y2);
    box.Add(x3, y3);
    double a1 = P_ATAN(x1 - cx, y1 - cy), a2 = P_ATAN(x3 - cx, y3 - cy);
    if (TRI_SIGN(x1, y1, x2, y2, x3, y3) == -1) std::swap(a1, a2);
    while (a2 < a1) a2 += drfcnv::kTwoPi;
    const double r = std::hypot(x1 - cx, y1 - cy);
    const int64_t j0 = static_cast<int64_t>(std::trunc(a1 / drfcnv::kHalfPi));
    const int64_t j1 = static_cast<int64_t>(std::trunc(a2 / drfcnv::kHalfPi));
    for (int64_t j = j0 + 1; j <= j1; ++j) {
        const double a = static_cast<double>(j) * drfcnv::kHalfPi;
        box.Add(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

void Widen(Box& box, const seat_prm_rec& p) {
    float v[6];
    std::memcpy(v, p.v, sizeof v);  // the record is packed
    // A line adds its two ends, and a circle adds centre ± radius on both axes. Every other kind
    // leaves the box as it is.
    switch (p.kind) {
        case 2:
            box.Add(v[0], v[1]);
            box.Add(v[2], v[3]);
            break;
        case 3:
            WidenByArc(box, v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case 4:
            box.Add(static_cast<double>(v[0]) - v[2], static_cast<double>(v[1]) - v[2]);
            box.Add(static_cast<double>(v[0]) + v[2], static_cast<double>(v[1]) + v[2]);
            break;
        default:
            break;
    }
}

void PAT_HEAD_WRITE(int16_t symno, const std::string& name, double x0, double y0, double w, double h) {
    WRITE_OUT("SYMBS," + INT_TO_STR(symno) + ",\"" + QUOTED_TEXT(name) + "\"");
    WRITE_OUT("BPOINT," + ZAHYOU_WRITE(x0, y0));
    WRITE_OUT("BRECT," + ZAHYOU_WRITE(w, h));
}

// ---- line symbols ---------------------------------------------------------------------

// The placement of pattern points along one line.
struct Placer {
    // xs, ys is the line's start, theta its direction and L its length. Place rotates a pattern
    // point about the start through its polar form: with theta 90°, the point (2,0) lands at (xs,
    // ys+2).
    double xs, ys, theta, L;
    void Place(double x, double y, double& ox, double& oy) const {
        const double d = std::sqrt(x * x + y * y);
        const double a = P_ATAN(x, y) + theta;
        ox = xs + d * std::cos(a);
        oy = ys + d * std::sin(a);
    }
    std::string Pt(double x, double y) const {
        double ox = 0, oy = 0;
        Place(x, y, ox, oy);
        return ZAHYOU_WRITE(ox, oy);
    }
};

// Makes the solid line type current before a line, arc or circle. It writes nothing when CUR_SEN
// is already 0, and setting CUR_SEN to 0 makes the next line attribute write its own type again.
void FILEOUTLNO() {
    vxr_attr_state& st = VXR_ATTR();
    if (st.CUR_SEN == 0) return;
    const float none[10] = {};
    WRITE_OUT(MAKE_SEN_STRING_LNO(0));
    WRITE_OUT(MAKE_SENEX_STRING(0, "", 0, none));
    st.CUR_SEN = 0;
}

// A point at or past the line's end is dropped.
void POINT_TRANS(const Placer& pl, double x, double y) {
    if (x < pl.L) WRITE_OUT("DOWN," + pl.Pt(x, y));
}

void LINE_TRANS(const Placer& pl, double ax, double ay, double bx, double by) {
    // A segment with both ends at or past L is dropped.
    if (ax >= pl.L && bx >= pl.L) return;
    double x = 0, y = 0, t = 0, s = 0;
    bool ok = false;
    // Intersects the segment with the vertical x = L in pattern coordinates.
    CRS4TEN(ax, ay, bx, by, pl.L, 0, pl.L, 10, x, y, t, s, ok);
    // Only a crossing strictly inside the segment cuts it, and the end past L gives way to the
    // crossing. With a at x 8, b at x 12 and L 10, b moves to x 10.
    if (ok && t > 1e-5 && t < 0.99999) {
        if (ax < pl.L) {
            bx = x;
            by = y;
        } else {
            ax = x;
            ay = y;
        }
    }
    WRITE_OUT("LINE," + pl.Pt(ax, ay) + "," + pl.Pt(bx, by));
}

// The three points of an ARC on the circle, at angles a1, am and a2, each placed along the line.
void WriteArc(const Placer& pl, double cx, double cy, double r, double a1, double a2, double am) {
    WRITE_OUT("ARC," + pl.Pt(cx + r * std::cos(a1), cy + r * std::sin(a1)) + "," +
              pl.Pt(cx + r * std::cos(am), cy + r * std::sin(am)) + "," +
              pl.Pt(cx + r * std::cos(a2), cy + r * std::sin(a2)));
}

void ARC_TRANS(const Placer& pl, double x1, double y1, double x2, double y2, double x3, double y3) {
    double cx = 0, cy = 0;
    bool ok = false;
    A_CENTER(x1, y1, x2, y2, x3, y3, cx, cy, ok);
    if (!ok) return;
    const double r = std::hypot(x1 - cx, y1 - cy);
    // A radius of 0 or a circle lying wholly at or past L writes nothing.
    if (r <= 1e-5 || cx - r >= pl.L) return;
    double p1x = x1, p1y = y1, p3x = x3, p3y = y3;
    // A clockwise arc swaps its end points, so that angles run counterclockwise from p1 to p3.
    if (TRI_SIGN(x1, y1, x2, y2, x3, y3) == -1) {
        std::swap(p1x, p3x);
        std::swap(p1y, p3y);
    }
    double xa = 0, ya = 0, xb = 0, yb = 0, ta = 0, tb = 0;
    bool crosses = false;
    CRS_LC(pl.L, 0, pl.L, 10, cx, cy, r, xa, ya, xb, yb, ta, tb, crosses);
    double a1 = P_ATAN(p1x - cx, p1y - cy);
    while (a1 < 0) a1 += drfcnv::kTwoPi;
    double a3 = P_ATAN(p3x - cx, p3y - cy);
    while (a3 < a1) a3 += drfcnv::kTwoPi;
    std::vector<double> inner;
    if (crosses) {
        for (const auto& [px, py] : {std::pair{xa, ya}, std::pair{xb, yb}}) {
            double a = P_ATAN(px - cx, py - cy);
            while (a < a1) a += drfcnv::kTwoPi;
            // Only crossings strictly between the arc's end angles split it.
            if (a1 < a && a < a3) inner.push_back(a);
        }
    }
    // An arc that no crossing splits is written whole, with its own three points.
    if (inner.empty()) {
        WRITE_OUT("ARC," + pl.Pt(x1, y1) + "," + pl.Pt(x2, y2) + "," + pl.Pt(x3, y3));
        return;
    }
    // Two crossings inside the arc stand in the order of their angles.
    std::sort(inner.begin(), inner.end());
    std::vector<double> list{a1};
    list.insert(list.end(), inner.begin(), inner.end());
    list.push_back(a3);
    // Each piece between consecutive angles is written only when its middle lies before L. A piece
    // of 1e-5 rad or less is skipped. An arc from 0° to 180° crossed at 60° gives pieces with
    // middles at 30° and 120°.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const double ai = list[i], aj = list[i + 1];
        if (aj - ai <= 1e-5) continue;
        const double am = ai + (aj - ai) / 2;
        if (cx + r * std::cos(am) < pl.L) WriteArc(pl, cx, cy, r, ai, aj, am);
    }
}

void CIRCLE_TRANS(const Placer& pl, double cx, double cy, double r) {
    // A zero radius or a circle wholly at or past L writes nothing.
    if (r <= 1e-5 || cx - r >= pl.L) return;
    double xa = 0, ya = 0, xb = 0, yb = 0, ta = 0, tb = 0;
    bool crosses = false;
    CRS_LC(pl.L, 0, pl.L, 10, cx, cy, r, xa, ya, xb, yb, ta, tb, crosses);
    auto whole = [&] { WRITE_OUT("CIR," + pl.Pt(cx, cy) + "," + LONGREAL_TO_STR(r)); };
    // No crossing while the left side lies before L: the whole circle is before L.
    if (!crosses) return whole();
    double a1 = P_ATAN(xa - cx, ya - cy);
    while (a1 < 0) a1 += drfcnv::kTwoPi;
    double a2 = P_ATAN(xb - cx, yb - cy);
    while (a2 < a1) a2 += drfcnv::kTwoPi;
    // Two crossings at one angle (a tangent) keep the circle whole.
    if (a2 - a1 <= 1e-5) return whole();
    // The middle is taken on the part before L. With crossings at 60° and 300°, a1 60° gives a
    // middle of 180°. Had a1 been 300° with a2 at 420°, the middle 360° is turned by π to 540°,
    // which is again 180°.
    const double am = a1 < drfcnv::kPi ? a1 + (a2 - a1) / 2 : a1 + (a2 - a1) / 2 + drfcnv::kPi;
    WriteArc(pl, cx, cy, r, a1, a2, am);
}

}  // namespace

bool IS_SETPRM_WRITING() { return GNOWSETPRMWRITE; }
void SETPRM_WRITE_START() { GNOWSETPRMWRITE = true; }
void SETPRM_WRITE_END() { GNOWSETPRMWRITE = false; }

int32_t ENHVERSIONWRITE() { return WRITE_OUT("VER,1.03"); }

int32_t ENHSYSTEMNAMEWRITE() { return WRITE_OUT("SYSTEM,\"VELDiN+\""); }

// Only the user-symbol kind is written; any other kind writes nothing and returns 0.
int32_t ENHSYMBOLPATTERNGETWRITE(DBCB& cb, int16_t kind) {
    if (kind != PKD_USymbol) return 0;
    int32_t zan = 0;
    // The numbers whose pattern is written; any int16 number fits.
    std::set<int16_t> written;
    DB_EOF(cb);
    int32_t n = 0;
    // After DB_EOF, n is one past the last record, so the loop visits every record from 1.
    DB_RTN(cb, n);
    SSCB sscb{};
    SYMBSEAT_OPEN(sscb, "SYMBSEAT", 0);
    for (int32_t p = 1; p < n; ++p) {
        DB_SEEK(cb, p);
        int32_t at = 0;
        if (DB_RTN(cb, at) != 0) continue;
        int16_t k = 0;
        DB_GET(cb, &k, sizeof k);
        if (k != PKD_USymbol) continue;
        usymbol_rec u{};
        // The kind is already read, so the rest of the record fills u from its third byte.
        DB_GET(cb, reinterpret_cast<char*>(&u) + 2, sizeof u - 2);
        if (written.count(u.symno) != 0) continue;
        std::string name;
        double x0 = 0, y0 = 0;
        int16_t count = 0;
        bool err = true;
        // A number the seat lacks is not marked written, so it is looked up again at its next use.
        SYMBSEAT_FIND(sscb, u.symno, name, x0, y0, count, err);
        if (err) continue;
        Box box;
        for (int16_t i = 0; i < count; ++i) {
            seat_prm_rec prim{};
            SYMBSEAT_GETPRIM(sscb, prim);
            Widen(box, prim);
        }
        // A symbol without a line, arc or circle has an empty box: 0 by 0.
        PAT_HEAD_WRITE(u.symno, name, x0, y0, box.maxx - box.minx, box.maxy - box.miny);
        // The symbol is found again before its primitives are read a second time, now to be
        // written after the head and its box.
        SYMBSEAT_FIND(sscb, u.symno, name, x0, y0, count, err);
        if (err) continue;
        for (int16_t i = 0; i < count; ++i) {
            seat_prm_rec prim{};
            SYMBSEAT_GETPRIM(sscb, prim);
            float v[6];
            std::memcpy(v, prim.v, sizeof v);
            switch (prim.kind) {
                case 2:
                    zan += WRITE_OUT("PLINE," + LINE_WRITE(v[0], v[1], v[2], v[3]));
                    break;
                case 3:
                    zan += WRITE_OUT("PARC," + ARCH_WRITE(v[0], v[1], v[2], v[3], v[4], v[5]));
                    break;
                case 4:
                    zan += WRITE_OUT("PCIRC," + CIRCLE_WRITE(v[0], v[1], v[2]));
                    break;
                default:
                    break;
            }
        }
        zan += WRITE_OUT("SYMBE");
        // The number is marked only once its whole pattern is written, so each symbol is written
        // once however many records use it.
        written.insert(u.symno);
    }
    SYMBSEAT_CLOSE(sscb);
    return zan;
}

void LSYMBOL_PATTERNS_KEEP(bool keep) {
    // The map is cleared either way, so each conversion reads the seat afresh and earlier
    // references from Pattern no longer hold.
    LSYM.keep = keep;
    LSYM.patterns.clear();
}

void ENHEXCHANGELSYMBOLSETWRITE(DBCB& cb, const line_rec& line) {
    bool SETWRITEOK = false;
    int16_t pen = 0, k = 0;
    double v1 = 0, v2 = 0, v3 = 0;
    GET_ATT_LINE(cb, line.laid, pen, k, v1, v2, v3);
    // The symbol number is |k|. INT16_MIN maps to INT16_MAX because its absolute value does not
    // fit in an int16.
    const int16_t number = static_cast<int16_t>(k == INT16_MIN ? INT16_MAX : std::abs(k));
    const LinePattern& pat = Pattern(number);
    if (!pat.found) {
        // Without its pattern the line is left out, and the log says so.
        VXROUT_LEFT_OUT(PKD_Line, "VXR: line symbol " + std::to_string(number) +
                                      " is not in the line-symbol seat: its lines are left out");
        return;
    }
    const double W = pat.W;
    const Placer pl{line.xs, line.ys, P_ATAN(line.xe - line.xs, line.ye - line.ys),
                    std::hypot(line.xe - line.xs, line.ye - line.ys)};
    // Each pattern primitive is placed once per width W along the line: a
    // line that needs more copies than a conversion may write lines passes
    // the bound, and the conversion fails rather than write it in part.
    const double needed = !pat.prims.empty() && W > 0 && pl.L > 0 ? std::ceil(pl.L / W) : 1;
    // The bound is checked before anything is written, so a refused line leaves no partial group.
    if (!VXROUT_BOUND_ALLOWS(needed)) return;
    // A call made inside an open group adds to it. Only the call that opened the group writes its
    // SETE.
    if (!IS_SETPRM_WRITING()) {
        SETPRM_WRITE_START();
        WRITE_OUT("SETS,2,\"" + QUOTED_TEXT(pat.name) + "\"");
        SETWRITEOK = true;
    }
    // The group's boundary polygon is the line's two ends.
    WRITE_OUT("BPOLYS");
    WRITE_OUT(ZAHYOU_WRITE(line.xs, line.ys));
    WRITE_OUT(ZAHYOU_WRITE(line.xe, line.ye));
    WRITE_OUT("BPOLYE");
    vxr_attr_state& st = VXR_ATTR();
    // The pen is written only when it changes, and is then made current.
    if (pen != st.CUR_PEN) {
        WRITE_ATTRIBUTE_PEN(cb, pen);
        st.CUR_PEN = pen;
    }
    for (const seat_prm_rec& prim : pat.prims) {
        float v[6];
        std::memcpy(v, prim.v, sizeof v);
        int64_t copies = 0;
        // Copies sit at offsets 0, W, 2W… while the offset stays below L. With L 10 and W 4 that
        // gives 0, 4 and 8, the three copies ceil(10/4) allowed for. The loop stops at once when
        // the bound is passed.
        for (double e = 0; e < pl.L && !VXROUT_BOUND_PASSED();) {
            switch (prim.kind) {
                case 1:
                    POINT_TRANS(pl, v[0] + e, v[1]);
                    break;
                case 2:
                    FILEOUTLNO();
                    LINE_TRANS(pl, v[0] + e, v[1], v[2] + e, v[3]);
                    break;
                case 3:
                    FILEOUTLNO();
                    ARC_TRANS(pl, v[0] + e, v[1], v[2] + e, v[3], v[4] + e, v[5]);
                    break;
                case 4:
                    FILEOUTLNO();
                    // A circle moves with the copy only along x, like every other primitive.
                    CIRCLE_TRANS(pl, v[0] + e, v[1], v[2]);
                    break;
                default:
                    break;
            }
            ++copies;
            // A pattern of width 0 or less (or not a number) is written once.
            if (!(W > 0)) break;
            // The offset is W times the copies so far rather than a running sum of W.
            e = W * static_cast<double>(copies);
        }
    }
    if (SETWRITEOK) {
        WRITE_OUT("SETE");
        SETPRM_WRITE_END();
    }
}
