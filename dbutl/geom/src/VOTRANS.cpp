// Module VOTRANS: the stack of insert transforms (16 levels and their
// composition) and the transforms of points, lengths, angles, boundary items,
// text boxes and draft records read through it. It writes no records; the
// callers decide what to do with what it hands back.
#include "primsplit/votrans.h"

#include <cmath>
#include <cstring>

#include "draftdb/draftdb.h"
#include "primsplit/calc.h"

using primsplit::kHalfPi;
using primsplit::kTwoPi;

namespace {

// Levels 0..g_depth−1 are live; entries above g_depth are stale.
VOTRANS_ENTRY g_levels[kVoTransMaxLevels];
int g_depth = 0;
// Openings refused at full depth; their closes must not pop a real level.
int g_ignored = 0;
// Product of the live levels, rebuilt on each open and close. It is not reset when the last level
// closes, so every reader checks Open() first.
VOTRANS_ENTRY g_composed{0, false, 1, 0, 0, 1, 0, 0};

bool Open() { return g_depth > 0; }
// True only while a level is open and no live level scales x and y differently.
bool Uniform() { return Open() && !g_composed.nonuni; }

// Reals of a packed record are read and written by offset.
double Real(const prm_rec& rec, int offset) {
    double v;
    std::memcpy(&v, rec.bytes + offset, sizeof v);
    return v;
}
void SetReal(prm_rec& rec, int offset, double v) { std::memcpy(rec.bytes + offset, &v, sizeof v); }

// x sits at offset and y at offset + 8.
void Coord(prm_rec& rec, int offset) {
    double x = Real(rec, offset), y = Real(rec, offset + 8);
    VO_TRANSCOORD(x, y);
    SetReal(rec, offset, x);
    SetReal(rec, offset + 8, y);
}
void Length(prm_rec& rec, int offset) {
    double v = Real(rec, offset);
    VO_TRANSLENGTH(v);
    SetReal(rec, offset, v);
}
void Angle(prm_rec& rec, int offset) {
    double v = Real(rec, offset);
    VO_TRANSANGLE(v);
    SetReal(rec, offset, v);
}

// How the fixed body of each record kind is read and transformed: the bytes
// behind the 8-byte head, whether only uniform transforms apply, and the
// points, lengths and angles at their byte offsets in the record.
struct Field {
    enum What : uint8_t { kNone, kCoord, kLength, kAngle } what;
    // Offset in bytes from the record start, including the 8-byte head.
    uint8_t offset;
};
struct BodyRule {
    int16_t kind;
    uint8_t bytes;
    // Records of these kinds are left as read under non-uniform scale.
    bool uniform_only;
    bool clear_length;
    // Read in order up to the first kNone; unfilled slots are zero, which is kNone.
    Field fields[8];
};
using F = Field;
// E.g. a line's two points sit at 8 and 24, just after the head. Kinds with an empty field list
// have their fixed part read and handed back unchanged.
constexpr BodyRule kBodyRules[] = {
    {PKD_Point, 16, false, false, {{F::kCoord, 8}}},
    {PKD_MARK, 16, false, false, {{F::kCoord, 8}}},
    {PKD_Line, 32, false, false, {{F::kCoord, 8}, {F::kCoord, 24}}},
    {PKD_Arch, 48, true, false, {{F::kCoord, 8}, {F::kCoord, 24}, {F::kCoord, 40}}},
    {PKD_Circle, 24, true, false, {{F::kCoord, 8}, {F::kLength, 24}}},
    {PKD_PNTCRC, 26, false, false, {{F::kCoord, 10}, {F::kLength, 26}}},
    {PKD_POLY, 2, false, false, {}},
    {PKD_PCLine, 2, false, false, {}},
    {PKD_STRING, 40, false, true, {}},
    {PKD_DEFPRM, 40, false, true, {}},
    {PKD_CSTRING, 26, false, false, {{F::kCoord, 8}}},
    {PKD_SZLine, 34, false, false, {{F::kCoord, 10}, {F::kCoord, 26}}},
    {PKD_CSZLine, 50, true, false, {{F::kCoord, 10}, {F::kCoord, 26}, {F::kCoord, 42}}},
    {PKD_FILL, 2, false, false, {}},
    {PKD_CONTA, 0, false, false, {}},
    {PKD_CLOTHOID,
     104,
     false,
     false,
     {{F::kLength, 8},
      {F::kCoord, 16},
      {F::kLength, 32},
      {F::kLength, 40},
      {F::kCoord, 48},
      {F::kLength, 64},
      {F::kLength, 72}}},
    {PKD_USymbol, 26, false, false, {{F::kCoord, 10}}},
    {PKD_INSERT, 47, false, false, {}},
    {PKD_ELLIPSE, 57, true, false, {{F::kCoord, 8}, {F::kLength, 24}, {F::kLength, 32}, {F::kAngle, 40}}},
    {PKD_BEZIER, 9, false, false, {}},
    {PKD_BLOCK, 32, false, false, {}},
    {PKD_FILL2, 22, false, false, {}},
    {PKD_ARCH2, 41, true, false, {{F::kCoord, 8}, {F::kLength, 24}, {F::kAngle, 32}, {F::kAngle, 40}}},
    {PKD_ARCDIM2, 43, true, false, {{F::kCoord, 10}, {F::kLength, 26}, {F::kAngle, 34}, {F::kAngle, 42}}},
};

// Linear search; an unknown kind gives nullptr.
const BodyRule* RuleOf(int16_t kind) {
    for (const BodyRule& r : kBodyRules)
        if (r.kind == kind) return &r;
    return nullptr;
}

// The quarter turn of a vertical text moves its base point round the box.
constexpr uint8_t kVerticalBase[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};

}  // namespace

// Pushes x' = R(angle)·diag(sclx, scly)·p + (X,Y): scale first, then rotate, then shift. E.g.
// angle 0, scale 2, X=5 maps (1,1) to (7,7). At full depth the open is counted in g_ignored
// instead.
void VO_TRANSINIT(double X, double Y, double angle, double sclx, double scly) {
    if (g_depth >= kVoTransMaxLevels) {
        ++g_ignored;
        return;
    }
    VOTRANS_ENTRY& e = g_levels[g_depth++];
    const double c = std::cos(angle), s = std::sin(angle);
    e = VOTRANS_ENTRY{angle, std::fabs(sclx - scly) >= 1e-5, c * sclx, -s * scly, s * sclx, c * scly, X, Y};
    remake_form(g_composed);
}

// Ignored opens are closed first, and extra closes at depth 0 do nothing.
void VO_TRANSTERM() {
    if (g_ignored > 0) {
        --g_ignored;
        return;
    }
    if (g_depth == 0) return;
    --g_depth;
    remake_form(g_composed);
}

// 0 means no level open, 1 uniform, 2 non-uniform.
int16_t VO_TRANSMODE() {
    if (!Open()) return 0;
    return g_composed.nonuni ? 2 : 1;
}

void VO_TRANSFORM(double& a11, double& a12, double& a21, double& a22, double& tx, double& ty) {
    // With no level open the last composition may be stale: hand out identity.
    const VOTRANS_ENTRY e = Open() ? g_composed : VOTRANS_ENTRY{0, false, 1, 0, 0, 1, 0, 0};
    a11 = e.a11, a12 = e.a12, a21 = e.a21, a22 = e.a22, tx = e.tx, ty = e.ty;
}

// Starts from the innermost level and applies each outer level on the left, so points pass
// innermost first. E.g. outer shift (5,0) with inner scale 2 takes (1,0) to (2,0), then to (7,0).
// Angles add, and non-uniformity of any level spreads.
void remake_form(VOTRANS_ENTRY& composed) {
    if (g_depth == 0) return;
    VOTRANS_ENTRY c = g_levels[g_depth - 1];
    for (int i = g_depth - 2; i >= 0; --i) {
        const VOTRANS_ENTRY& l = g_levels[i];
        VOTRANS_ENTRY n;
        n.a11 = l.a11 * c.a11 + l.a12 * c.a21;
        n.a12 = l.a11 * c.a12 + l.a12 * c.a22;
        n.a21 = l.a21 * c.a11 + l.a22 * c.a21;
        n.a22 = l.a21 * c.a12 + l.a22 * c.a22;
        n.tx = l.a11 * c.tx + l.a12 * c.ty + l.tx;
        n.ty = l.a21 * c.tx + l.a22 * c.ty + l.ty;
        n.ang = c.ang + l.ang;
        n.nonuni = c.nonuni || l.nonuni;
        c = n;
    }
    composed = c;
}

void VO_TRANSCOORD(double& x, double& y) {
    if (!Open()) return;
    const VOTRANS_ENTRY& e = g_composed;
    const double nx = e.a11 * x + e.a12 * y + e.tx;
    const double ny = e.a21 * x + e.a22 * y + e.ty;
    x = nx;
    y = ny;
}

// Under non-uniform scale this is the x-axis scale only: x scale 2 turns 3 into 6 whatever the y
// scale.
void VO_TRANSLENGTH(double& length) {
    if (!Open()) return;
    // Distance between the images of (length, 0) and (0, 0): the x scale.
    length = std::hypot(g_composed.a11 * length, g_composed.a21 * length);
}

// Unlike ANG_HOSEI, the result stays below 2π: exactly 2π becomes 0.
void VO_TRANSANGLE(double& angle) {
    if (!Open()) return;
    angle += g_composed.ang;
    if (!std::isfinite(angle)) return;
    if (std::fabs(angle) > 1e6) angle = std::fmod(angle, kTwoPi);
    while (angle >= kTwoPi) angle -= kTwoPi;
    while (angle < 0) angle += kTwoPi;
}

// Point i sits at 16·i past the kind, and the bound kind doubles as the point count for lines (2)
// and arcs (3). The circle radius follows its centre at 16. Other kinds pass unchanged.
void VO_TRANSFILLBOUND(fill_dat& item) {
    // The coordinates follow the 2-byte kind: two points for a line, three
    // for an arc, the centre then the radius for a circle. Packed reals are
    // copied out, transformed and put back.
    auto* values = reinterpret_cast<unsigned char*>(&item) + sizeof item.bound_kind;
    auto point = [values](int i) {
        double xy[2];
        std::memcpy(xy, values + 16 * i, sizeof xy);
        VO_TRANSCOORD(xy[0], xy[1]);
        std::memcpy(values + 16 * i, xy, sizeof xy);
    };
    if (item.bound_kind == 2 || item.bound_kind == 3) {
        for (int i = 0; i < item.bound_kind; ++i) point(i);
    } else if (item.bound_kind == 4) {
        point(0);
        double r;
        std::memcpy(&r, values + 16, sizeof r);
        VO_TRANSLENGTH(r);
        std::memcpy(values + 16, &r, sizeof r);
    }
}

// Shifts segment 1→2 by h toward its left, along the counterclockwise normal. E.g. (0,0)–(10,0)
// with h 2 gives (0,2) and (10,2). A zero-length segment gives its own endpoints.
void SYMB_RECT_GENERATE(double x1, double y1, double x2, double y2, double h, double& ax, double& ay,
                        double& bx, double& by) {
    const double L = std::hypot(x2 - x1, y2 - y1);
    double ox = 0, oy = 0;
    if (L > 0) {
        ox = -(y2 - y1) * h / L;
        oy = (x2 - x1) * h / L;
    }
    ax = x1 + ox, ay = y1 + oy;
    bx = x2 + ox, by = y2 + oy;
}

// Expresses p in a frame at point 1 with x toward point 2, with across positive on the left. E.g.
// (0,0)–(10,0) and p (3,2) give along 3, across 2. A zero-length segment gives zeros.
void M_HENKAN(double x1, double y1, double x2, double y2, double px, double py, double& length, double& along,
              double& across) {
    length = std::hypot(x2 - x1, y2 - y1);
    if (length <= 0) {
        along = across = 0;
        return;
    }
    const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
    along = (px - x1) * ux + (py - y1) * uy;
    across = -(px - x1) * uy + (py - y1) * ux;
}

// A uniform transform only maps the points and the size. Otherwise the box's top edge is built h0
// above the baseline and all four corners are mapped. The new height h1 is the mapped top corner's
// distance across the mapped baseline; a collapsed box or one with h1 ≤ 1e-5 ends with size 0. For
// base points 3–5 and 6–8, start and end are re-placed on the mapped baseline, perpendicularly
// below the mid-height or top corners, because the mapped box is sheared.
void VO_TRANSSYMB(uint8_t bpnt, double dir, double& sx, double& sy, double& ex, double& ey, double& size,
                  double& ratio) {
    if (!Open()) return;
    if (Uniform()) {
        VO_TRANSCOORD(sx, sy);
        VO_TRANSCOORD(ex, ey);
        VO_TRANSLENGTH(size);
        return;
    }
    // Vertical means |dir| is within 1e-5 of π/2; its box height is then size·ratio.
    const bool vertical = std::fabs(std::fabs(dir) - kHalfPi) <= 1e-5;
    const double L0 = std::hypot(ex - sx, ey - sy);
    const double h0 = vertical ? size * ratio : size;
    double c1x, c1y, c2x, c2y;
    SYMB_RECT_GENERATE(sx, sy, ex, ey, h0, c1x, c1y, c2x, c2y);
    VO_TRANSCOORD(sx, sy);
    VO_TRANSCOORD(ex, ey);
    VO_TRANSCOORD(c1x, c1y);
    VO_TRANSCOORD(c2x, c2y);
    double L1, along, h1;
    M_HENKAN(sx, sy, ex, ey, c1x, c1y, L1, along, h1);
    if (L0 <= 1e-5 || h0 <= 1e-5 || L1 <= 1e-5 || h1 <= 1e-5) {
        size = 0;
        ratio = 1.0;
        return;
    }
    if (bpnt > 8) bpnt = 0;
    if (vertical) bpnt = kVerticalBase[bpnt];
    if (bpnt >= 3 && bpnt <= 5) {
        const double dx = (c1x - sx) / 2, dy = (c1y - sy) / 2;
        SYMB_RECT_GENERATE(c2x - dx, c2y - dy, c1x - dx, c1y - dy, h1 / 2, ex, ey, sx, sy);
    } else if (bpnt >= 6) {
        SYMB_RECT_GENERATE(c2x, c2y, c1x, c1y, h1, ex, ey, sx, sy);
    }
    if (vertical) {
        size = size * L1 / L0;
        ratio = h1 / size;
    } else {
        // E.g. size 2, ratio 1, L0 10 under x scale 2: L1 20 and h1 2, so ratio becomes
        // 1·(20/2)/(10/2) = 2 while size stays 2.
        ratio = ratio * (L1 / h1) / (L0 / h0);
        size = h1;
    }
}

// Reads record n from scratch: rec is zeroed and the cursor seeks to n. It then reads the 8-byte
// head and the fixed body that the rule for kind modulo PKD_MEMBER_OFFSET gives. An unknown kind
// clears prm_kind and returns false. The cursor is left after the fixed part for
// VO_TRANSPRMREPUNLNG.
bool VO_TRANSPRMREP(DBCB& cb, int32_t n, prm_rec& rec) {
    std::memset(&rec, 0, sizeof rec);
    DB_SEEK(cb, n);
    int32_t at = 0;
    if (DB_RTN(cb, at) != 0) return false;
    DB_GET(cb, rec.bytes, 8);
    const BodyRule* rule = RuleOf(static_cast<int16_t>(rec.prm_kind % PKD_MEMBER_OFFSET));
    if (!rule) {
        rec.prm_kind = 0;
        return false;
    }
    if (rule->bytes > 0) DB_GET(cb, rec.bytes + 8, rule->bytes);
    // Texts and picture definitions: their length word is read as an item.
    if (rule->clear_length) rec.bytes[48] = rec.bytes[49] = 0;
    // Uniform-only kinds need a uniform open transform; the rest need any open level.
    if (rule->uniform_only ? Uniform() : Open()) {
        for (const Field& f : rule->fields) {
            if (f.what == Field::kNone) break;
            if (f.what == Field::kCoord) Coord(rec, f.offset);
            if (f.what == Field::kLength) Length(rec, f.offset);
            if (f.what == Field::kAngle) Angle(rec, f.offset);
        }
    }
    return rec.prm_kind != 0;
}

// Reads the next repeating item from wherever the record cursor stands. Its size is fixed by kind:
// 16 for a point, 32 for a contour point, 50 for a fill boundary, 2 for a text's length word, and
// 4 for kinds that pass unchanged. Unknown kinds, or fewer bytes left than the item needs, give
// false. E.g. a text with rest 10 and length 12 fails, since 10−2 < 12.
bool VO_TRANSPRMREPUNLNG(DBCB& cb, int16_t kind, VO_ITEM& item) {
    std::memset(&item, 0, sizeof item);
    int size = 0;
    switch (kind % PKD_MEMBER_OFFSET) {
        case PKD_POLY:
        case PKD_PCLine:
        case PKD_BEZIER:
            size = 16;
            break;
        case PKD_CONTA:
            size = 32;
            break;
        case PKD_FILL:
            size = 50;
            break;
        case PKD_STRING:
        case PKD_CSTRING:
            size = 2;
            break;
        case PKD_SETPRM:
        case PKD_BLOCK:
        case PKD_FILL2:
            size = 4;
            break;
        default:
            return false;
    }
    int32_t rest = 0;
    DB_REST_RECORD(cb, rest);
    if (rest < size) return false;
    DB_GET(cb, item.bytes, size);
    switch (kind % PKD_MEMBER_OFFSET) {
        case PKD_POLY:
        case PKD_PCLine:
        case PKD_BEZIER: {
            coord_rec p = item.point;
            VO_TRANSCOORD(p.X, p.y);
            item.point = p;
            break;
        }
        case PKD_CONTA: {
            conta_point_rec p = item.conta;
            VO_TRANSCOORD(p.X, p.y);
            VO_TRANSANGLE(p.dang);
            item.conta = p;
            break;
        }
        case PKD_FILL:
            VO_TRANSFILLBOUND(item.bound);
            break;
        case PKD_STRING:
        case PKD_CSTRING: {
            const int16_t len = item.text_len;
            // The characters must lie inside the record: a length that runs past
            // it is refused rather than read as zeros.
            if (len < 1 || len > 80 || rest - size < len) return false;
            DB_GET(cb, item.bytes + 2, len);
            item.bytes[1] = static_cast<uint8_t>(len);
            break;
        }
        default:
            break;
    }
    return true;
}
