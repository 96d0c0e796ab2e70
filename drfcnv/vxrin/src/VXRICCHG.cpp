// VXRICCHG: the VXR reader's current attributes and colour tables. Attribute
// records change the current values that later figure records use; the
// colour pass collects the colours and widths of a version 1.03 file and, for
// a new draft, writes the palette and the width table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "dbcstext/dbcstext.h"
#include "draftdb/draftdb.h"
#include "draftdb/dxfcolours.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/pidbuff.h"
#include "drfcnv/str_srv.h"
#include "drfcnv/xcad_mod.h"
#include "vxrin.h"

vxri_current CUR{};
int16_t EXCLRCNT = 16, EXWIDCNT = 0;

namespace {
constexpr int kColourMax = EX_MAX_COLOR, kWidthMax = EX_MAX_WIDTH;
constexpr int16_t FONT_NAME_MAX = 80, CADNAME_LENG_MAX = 12;
struct Width {
    float w;
    uint8_t pixel;
};
DB_RGBX CLRTBL[kColourMax + 1];
int16_t CLRCNT = 0;
Width WTHTBL[kWidthMax + 1];
int16_t WTHCNT = 0;
DB_RGBX PCLTBL[kColourMax + 1];
int16_t PCACNT = 0;
bool NEWFLG = false;

constexpr DB_RGBX kStandard[16] = {
    {255, 0, 0, 1},     {255, 255, 0, 1},   {0, 255, 0, 1},     {0, 255, 255, 1},
    {0, 0, 255, 1},     {255, 0, 255, 1},   {192, 0, 128, 1},   {192, 128, 64, 1},
    {255, 128, 0, 1},   {128, 192, 128, 1}, {0, 128, 255, 1},   {128, 64, 255, 1},
    {255, 255, 255, 1}, {0, 0, 0, 1},       {192, 192, 192, 1}, {128, 128, 128, 1}};

bool SameRgb(const DB_RGBX& a, uint8_t R, uint8_t G, uint8_t B) { return a.R == R && a.G == G && a.B == B; }

// Whether colour number n (1 to 255) has the DXF palette's colour of that
// number: a file written from a draft that holds DXF colour numbers as its
// pens and paints (one read from a DXF file) says so for every pen and paint,
// also for the numbers whose colour the palette holds twice (10 is 1's red).
bool DxfColourThere(int n, const DB_RGBX& c) {
    uint8_t r = 0, g = 0, b = 0;
    return draftdb::DxfColour(n, r, g, b) && SameRgb(c, r, g, b);
}

// The pen numbers of the file whose colour is the DXF palette's colour of
// that number: a new draft keeps them, its palette holding that colour there.
bool PEN_KEPT[kColourMax + 1];

// The entries of CLRTBL that a CLRV of the file names (the standard colours
// a new draft starts with are there whether the file uses them or not).
bool CLR_SEEN[kColourMax + 1];

// Lays out the palette of a new draft: the colours of the pens kept at their
// numbers (1 to 255), then the other colours in their order (the standard ones first)
// in the places left, each once. Without such pens the order is the
// standard colours and then the file's, as always. Where the palette has no
// room for them all, a standard colour the file does not use gives way; a
// colour the file uses never does: the palette then stays as it was, the
// pens of one colour sharing its first number.
void KeptPensFirst() {
    DB_RGBX table[kColourMax + 1] = {};
    bool used[kColourMax + 1] = {};
    int16_t count = 0;
    for (int n = 1; n <= kColourMax; ++n) {
        if (!PEN_KEPT[n]) continue;
        uint8_t r = 0, g = 0, b = 0;
        draftdb::DxfColour(n, r, g, b);
        table[n] = {r, g, b, 1};
        used[n] = true;
        count = static_cast<int16_t>(n);
    }
    if (count == 0) return;
    // The draft holds colours 1 to 255 (number 256 has none).
    constexpr int kPlaces = kColourMax - 1;
    int free = 1;
    for (int i = 1; i <= CLRCNT; ++i) {
        const DB_RGBX& c = CLRTBL[i];
        bool held = false;
        for (int n = 1; n <= kColourMax && !held; ++n) held = used[n] && SameRgb(table[n], c.R, c.G, c.B);
        if (held) continue;
        while (free <= kPlaces && used[free]) ++free;
        if (free > kPlaces) {
            if (CLR_SEEN[i]) return;
            continue;
        }
        table[free] = {c.R, c.G, c.B, 1};
        used[free] = true;
        count = std::max<int16_t>(count, static_cast<int16_t>(free));
    }
    std::memcpy(CLRTBL, table, sizeof CLRTBL);
    CLRCNT = count;
}

// A WIDTHV value (hundredths of a millimetre) in millimetres: the float
// nearest the quotient. The float product w x 0.01f can fall one float short
// (5 x 0.01f is 0.049999997), which the writer's digits then cut to 4.
float WidthOfHundredths(float w) { return static_cast<float>(static_cast<double>(w) / 100.0); }

void ReadCounts(DBCB& cb) {
    int32_t count = 0;
    XCAD_GETPENCOUNT(cb, count);
    EXCLRCNT = static_cast<int16_t>(count > 0 ? count : 10);
    EXWIDCNT = DB_REP_LWIDTHMAX(cb);
}

void AddColour(uint8_t R, uint8_t G, uint8_t B) {
    for (int i = 1; i <= CLRCNT; ++i)
        if (SameRgb(CLRTBL[i], R, G, B)) {
            CLRTBL[i].X = 1;
            CLR_SEEN[i] = true;
            return;
        }
    if (CLRCNT >= kColourMax) return;
    CLRTBL[++CLRCNT] = {R, G, B, 1};
    CLR_SEEN[CLRCNT] = true;
}
void AddWidth(float w) {
    for (int i = 1; i <= WTHCNT; ++i)
        if (std::fabs(WTHTBL[i].w - w) <= 0.00001f) {
            WTHTBL[i].pixel = 1;
            return;
        }
    if (WTHCNT >= kWidthMax) return;
    WTHTBL[++WTHCNT] = {w, 1};
}
bool StartsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Setter frame: the line trimmed and its keyword deleted.
void Prepare(std::string& st, std::string_view key) {
    STRING_TOPSPACE_DEL(st);
    STRING_TAILSPACE_DEL(st);
    STRING_KEY_DEL(key, st);
}
// A real setter: kept when missing, at most `floor`, or equal to the current.
void SetReal(std::string& st, std::string_view key, double& target, bool positive) {
    Prepare(st, key);
    double v = 0;
    if (!LONGREAL_VALUE_RTN(st, v)) return;
    if (positive && v <= 0.00001) return;
    if (SAME_VALUE(v, target)) return;
    target = v;
}
bool ReadInt(std::string& st, std::string_view key, int16_t& v) {
    Prepare(st, key);
    return HALF_INT_VALUE_RTN(st, v);
}
}  // namespace

void MAKE_PEN_TABLE(DBCB& cb, bool new_flg, VxrLines& file) {
    NEWFLG = new_flg;
    std::memset(CLRTBL, 0, sizeof CLRTBL);
    std::memset(CLR_SEEN, 0, sizeof CLR_SEEN);
    std::memset(WTHTBL, 0, sizeof WTHTBL);
    CLRCNT = WTHCNT = 0;
    ReadCounts(cb);
    if (NEWFLG)
        for (const auto& c : kStandard) CLRTBL[++CLRCNT] = c;
    for (int16_t n = 1; n <= EXWIDCNT; ++n) {
        float w = 0;
        uint8_t pixel = 0;
        if (DB_GET_LWIDTHINFO(cb, n, w, pixel) && WTHCNT < kWidthMax) WTHTBL[++WTHCNT] = {w, 1};
    }
    bool change = false;
    std::string line;
    // A pen's colour is the CLRV of its group (PEN, WIDTHV, CLRV), or, when
    // the group has none, the colour written last.
    std::memset(PEN_KEPT, 0, sizeof PEN_KEPT);
    int16_t pen = 0;
    DB_RGBX colour{};
    bool coloured = false;
    auto pen_done = [&](const DB_RGBX& c) {
        if (pen >= 1 && pen < kColourMax && DxfColourThere(pen, c)) PEN_KEPT[pen] = true;
        pen = 0;
    };
    // Only the lines that may be VER, CLRV, WIDTHV, PEN or PCOL records are
    // read.
    while (file.NextStartingWith("VCWP", line)) {
        STRING_TOPSPACE_DEL(line);
        STRING_TAILSPACE_DEL(line);
        if (line.empty()) continue;
        if (StartsWith(line, "PEN") || StartsWith(line, "PCOL")) {
            if (pen != 0 && coloured) pen_done(colour);
            pen = 0;
            int16_t n = 0;
            if (StartsWith(line, "PEN") && ReadInt(line, "PEN", n) && n > 0 && n < 9999) pen = n;
        } else if (StartsWith(line, "VER")) {
            STRING_KEY_DEL("VER", line);
            double v = 0;
            if (LONGREAL_VALUE_RTN(line, v) && std::trunc(v) == 1 && std::llround(v * 100) >= 103)
                change = true;
        } else if (StartsWith(line, "CLRV")) {
            STRING_KEY_DEL("CLRV", line);
            uint8_t R = 0, G = 0, B = 0;
            if (UNSGN_QUAT_VALUE_RTN(line, R) && UNSGN_QUAT_VALUE_RTN(line, G) &&
                UNSGN_QUAT_VALUE_RTN(line, B)) {
                AddColour(R, G, B);
                colour = {R, G, B, 1};
                coloured = true;
                pen_done(colour);
            }
        } else if (StartsWith(line, "WIDTHV")) {
            STRING_KEY_DEL("WIDTHV", line);
            float w = 0;
            if (SHORTREAL_VALUE_RTN(line, w)) AddWidth(WidthOfHundredths(w));
        }
    }
    if (pen != 0 && coloured) pen_done(colour);
    if (!change) return;
    if (NEWFLG) {
        KeptPensFirst();
        const int16_t count = CLRCNT <= 10 ? 10 : CLRCNT <= 16 ? 16 : CLRCNT <= 32 ? 32 : 256;
        for (int16_t n = 1; n <= count; ++n) DB_PUT_COLORINFO(cb, n, CLRTBL[n]);
        CLRCNT = count;
        XCAD_SETPENCOUNT(cb, count);
    }
    if (WTHCNT == 0) WTHTBL[++WTHCNT] = {0.13f, 1};
    const int s = NEWFLG ? 1 : EXWIDCNT + 1;
    for (int pass = s; pass < WTHCNT; ++pass)
        for (int i = s; i < WTHCNT; ++i)
            if (WTHTBL[i].w > WTHTBL[i + 1].w) std::swap(WTHTBL[i], WTHTBL[i + 1]);
    for (int16_t n = 1; n <= WTHCNT; ++n) {
        if (n <= EXWIDCNT)
            DB_PUT_LWIDTHINFO(cb, n, WTHTBL[n].w, 1);
        else
            DB_ADD_LWIDTHINFO(cb, WTHTBL[n].w, 1);
    }
    ReadCounts(cb);
}

namespace {
// Whether the pen colour n of the palette the record pass works with (a new
// draft's as the colour pass made it, else the draft's own) is c.
bool PaletteHas(DBCB& cb, int16_t n, const DB_RGBX& c) {
    if (NEWFLG) return n >= 1 && n <= CLRCNT && SameRgb(CLRTBL[n], c.R, c.G, c.B);
    DB_RGBX there{};
    return n >= 1 && n <= EXCLRCNT && DB_GET_COLORINFO(cb, n, there) && SameRgb(there, c.R, c.G, c.B);
}
}  // namespace

namespace {
// The colours and widths of the file that the palette or the width table
// lacks (a draft of its own palette, or a file of more colours than a draft
// holds): each takes the nearest there, and each is counted once a read.
std::set<uint32_t> NEAREST_COLOURS;
std::set<float> NEAREST_WIDTHS;

int32_t Distance(const DB_RGBX& c, uint8_t R, uint8_t G, uint8_t B) {
    const int32_t dr = c.R - R, dg = c.G - G, db = c.B - B;
    return dr * dr + dg * dg + db * db;
}

// The first number of the colours `colour_of` gives for 1..count with these
// values, else the first of the nearest (by RGB distance), counted; 1 when
// there is no colour at all.
template <typename ColourOf>
int16_t NearestColour(int16_t count, uint8_t R, uint8_t G, uint8_t B, ColourOf colour_of) {
    int16_t best = 0;
    int32_t best_distance = 0;
    for (int16_t n = 1; n <= count; ++n) {
        DB_RGBX c{};
        if (!colour_of(n, c)) continue;
        const int32_t d = Distance(c, R, G, B);
        if (d == 0) return n;
        if (best == 0 || d < best_distance) {
            best = n;
            best_distance = d;
        }
    }
    if (best == 0) return 1;
    NEAREST_COLOURS.insert(static_cast<uint32_t>(R) << 16 | static_cast<uint32_t>(G) << 8 | B);
    return best;
}
}  // namespace

void VXRI_NEAREST_START() {
    NEAREST_COLOURS.clear();
    NEAREST_WIDTHS.clear();
}

void VXRI_NEAREST_LOG() {
    if (!NEAREST_COLOURS.empty())
        DOUT("VXR: " + std::to_string(NEAREST_COLOURS.size()) +
             " x colour the draft's palette lacks: its nearest colour taken");
    if (!NEAREST_WIDTHS.empty())
        DOUT("VXR: " + std::to_string(NEAREST_WIDTHS.size()) +
             " x line width the draft's width table lacks: its nearest width taken");
}

int16_t GET_PENTABLE_CLRNO(DBCB& cb, uint8_t R, uint8_t G, uint8_t B) {
    // The draft holds pens of colours 1 to 255: a colour of the table past
    // them has no pen.
    if (NEWFLG)
        return NearestColour(std::min<int16_t>(CLRCNT, kColourMax - 1), R, G, B, [](int16_t n, DB_RGBX& c) {
            c = CLRTBL[n];
            return true;
        });
    return NearestColour(EXCLRCNT, R, G, B,
                         [&cb](int16_t n, DB_RGBX& c) { return DB_GET_COLORINFO(cb, n, c); });
}
int16_t GET_PENTABLE_PCLNO(DBCB&, uint8_t R, uint8_t G, uint8_t B) {
    return NearestColour(CLRCNT, R, G, B, [](int16_t n, DB_RGBX& c) {
        c = CLRTBL[n];
        return true;
    });
}
int16_t GET_PENTABLE_WTHNO(DBCB&, float width) {
    int16_t best = 0;
    float best_distance = 0;
    for (int16_t i = 1; i <= WTHCNT; ++i) {
        const float d = std::fabs(WTHTBL[i].w - width);
        if (d <= 0.00001f) return i;
        if (best == 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    if (best == 0) return 1;
    NEAREST_WIDTHS.insert(width);
    return best;
}
int16_t GET_PENTABLE_PENNO(DBCB&, int16_t clrNo, int16_t wthno) {
    return static_cast<int16_t>((wthno - 1) * EXCLRCNT + clrNo);
}

void MAKE_PCOL_TABLE(DBCB& cb) {
    std::memset(PCLTBL, 0, sizeof PCLTBL);
    PCACNT = 0;
    for (int16_t n = 0; n <= 255; ++n) {
        DB_RGBX c{};
        if (DB_GET_FILLCLRINFO(cb, n, c)) {
            PCLTBL[n + 1] = {c.R, c.G, c.B, 0};
            ++PCACNT;
        }
    }
    auto mark = [](int lo, int hi, const DB_RGBX& c, bool used) {
        for (int i = lo; i <= hi; ++i)
            if ((PCLTBL[i].X == 1) == used && SameRgb(PCLTBL[i], c.R, c.G, c.B)) {
                PCLTBL[i].X = 1;
                return true;
            }
        return false;
    };
    if (!NEWFLG) {
        DBCB walk = cb;
        DB_HEAD(walk);
        int32_t id = 0;
        while (DB_RTN(walk, id) != 1) {
            shape_rec rec{};
            if (DB_READ_EX2(walk, rec) == 0) {
                const int kind = rec.prm_kind % 50;
                if (kind == PKD_FILL || kind == PKD_FILL2) {
                    // The reading view holds the line attribute block with
                    // its name inline: the ink follows it, in both kinds.
                    int16_t ink = -1;
                    std::memcpy(&ink, rec.bytes + sizeof(shape_head) + sizeof(ltype_ex2), sizeof ink);
                    DB_RGBX c{};
                    if (ink >= 0 && DB_GET_FILLCLRINFO(cb, ink, c)) mark(1, PCACNT, c, false);
                }
            }
            DB_SKP(walk);
        }
    }
    for (int16_t j = 1; j <= 16; ++j) {
        RGBX c{};
        GET_PRERGB(j, c);
        RGBX p = c;
        const bool flag = PRERGB_TO_PAINTRGB(p);
        const DB_RGBX dc{c.R, c.G, c.B, 0}, dp{p.R, p.G, p.B, 0};
        if (mark(1, 200, dp, true)) continue;
        if (flag && mark(1, 200, dc, true)) continue;
        if (mark(1, 200, dp, false)) continue;
        if (flag) mark(1, 200, dc, false);
    }
}

int16_t CLRNO_TO_PCOLNO(DBCB& cb, int16_t clrNo, int16_t pcol) {
    if (clrNo < 1 || clrNo > kColourMax) clrNo = 1;
    const DB_RGBX c = CLRTBL[clrNo];
    // The paint number the file gave stays when the draft's paint of that
    // number has the colour, or has none and the number is the DXF colour of
    // this colour.
    if (pcol >= 0 && pcol <= 255) {
        DB_RGBX& e = PCLTBL[pcol + 1];
        DB_RGBX held{};
        const bool stored = DB_GET_FILLCLRINFO(cb, pcol, held);
        if (stored ? SameRgb(held, c.R, c.G, c.B)
                   : (e.X == 1 && SameRgb(e, c.R, c.G, c.B)) || (e.X == 0 && DxfColourThere(pcol, c))) {
            e = {c.R, c.G, c.B, 1};
            if (!stored) DB_PUT_FILLCLRINFO(cb, pcol, e);
            return pcol;
        }
    }
    for (int16_t n = 0; n <= 255; ++n)
        if (SameRgb(PCLTBL[n + 1], c.R, c.G, c.B) && (PCLTBL[n + 1].X == 1 || n < PCACNT)) {
            PCLTBL[n + 1].X = 1;
            // An entry taken for a preset colour while the draft had none
            // there (black matches an empty entry) is stored now, so that
            // the fill's paint holds its colour.
            DB_RGBX held{};
            if (!DB_GET_FILLCLRINFO(cb, n, held)) DB_PUT_FILLCLRINFO(cb, n, PCLTBL[n + 1]);
            return n;
        }
    for (int16_t n = 0; n <= 255; ++n)
        if (PCLTBL[n + 1].X == 0) {
            PCLTBL[n + 1] = {c.R, c.G, c.B, 1};
            DB_PUT_FILLCLRINFO(cb, n, PCLTBL[n + 1]);
            return n;
        }
    return 1;
}

bool IS_QOB_FONT(std::string_view name, int16_t& fontNo) {
    static const std::pair<const char*, int16_t> kFonts[] = {
        {"標準体", 0},        {"明朝体", 1},         {"高品位体", 2},      {"標準体(半角)", 10},
        {"明朝体(半角)", 11}, {"高品位(半角)", 12},  {"ＲＯＭ(半角)", 98}, {"ＲＯＭ", 99},
        {"ＭＳ 明朝", 100},   {"ＭＳ ゴシック", 101}};
    for (const auto& [n, no] : kFonts)
        if (name == n) {
            fontNo = no;
            return true;
        }
    fontNo = -1;
    return false;
}

std::string CONV_SXF_LINE_NAME(std::string_view name) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"continuous", ""},
        {"dashed", "$$SXF破線"},
        {"dashed spaced", "$$SXF跳び破線"},
        {"long dashed dotted", "$$SXF一点長鎖線"},
        {"long dashed double-dotted", "$$SXF二点長鎖線"},
        {"long dashed triplicate-dotted", "$$SXF三点長鎖線"},
        {"dotted", "$$SXF点線"},
        {"chain", "$$SXF一点鎖線"},
        {"chain double dash", "$$SXF二点鎖線"},
        {"dashed dotted", "$$SXF一点短鎖線"},
        {"double-dashed dotted", "$$SXF一点二短鎖線"},
        {"dashed double-dotted", "$$SXF二点短鎖線"},
        {"double-dashed double-dotted", "$$SXF二点二短鎖線"},
        {"dashed triplicate-dotted", "$$SXF三点短鎖線"},
        {"double-dashed triplicate-dotted", "$$SXF三点二短鎖線"}};
    for (const auto& [from, to] : kNames)
        if (name == from) return to;
    return std::string(name);
}

int16_t ANALYZE_SENSYU(const vxri_hasen& p) {
    auto eq = [](float a, float b) { return std::fabs(a - b) < 0.00001f; };
    auto s = [&p](int i) { return p.segs[i - 1]; };  // segments numbered from 1
    switch (p.segcnt) {
        case 2:
            return eq(s(1), 0.25f) && eq(s(2), 1.5f) ? 1 : 2;
        case 4:
            return eq(s(2), s(4)) ? 3 : 6;
        case 6:
            return eq(s(2), s(4)) && eq(s(4), s(6)) && eq(s(3), s(5)) ? 4 : 6;
        case 8:
            return eq(s(2), s(4)) && eq(s(4), s(6)) && eq(s(6), s(8)) && eq(s(3), s(5)) && eq(s(5), s(7)) ? 5
                                                                                                          : 6;
        case 10:
            return 6;
        default:
            return 0;
    }
}

void SOU_CHANGE(DBCB& cb, std::string& st) {
    int16_t L = 0;
    if (!ReadInt(st, "SOU", L) || L < -1) return;
    if (L <= 999) {
        std::string name;
        int16_t group = 0, kei = 0, rtn = 0;
        lay_trans t{};
        REP_LAYER(cb, L, name, group, kei, t, rtn);
        if (rtn == 1)
            DEF_LAYER(cb, L, std::string(16, ' '), 0, 0, lay_trans{0, 0, 1000.0, 1000.0, 0, 1.0, 1.0, 0, 0});
    }
    DATAHEAD.cur_sou = L;
}
void PEN_CHANGE(std::string& st) {
    int16_t P = 0;
    if (!ReadInt(st, "PEN", P) || P <= 0 || P >= 9999) return;
    CUR.CUR_PEN = P;
    CUR.CUR_CLRNO = static_cast<int16_t>((P - 1) % EXCLRCNT + 1);
    CUR.CUR_WTHNO = static_cast<int16_t>((P - 1) / EXCLRCNT + 1);
}
void COLOR_CHANGE(DBCB& cb, std::string& st) {
    Prepare(st, "CLRV");
    uint8_t R = 0, G = 0, B = 0;
    if (!UNSGN_QUAT_VALUE_RTN(st, R) || !UNSGN_QUAT_VALUE_RTN(st, G) || !UNSGN_QUAT_VALUE_RTN(st, B)) return;
    // A palette may hold a colour more than once: the number a PEN named
    // since the last CLRV, else (none named) the one the pen has, stays where
    // the palette has the colour there too.
    const DB_RGBX c{R, G, B, 1};
    const int16_t named = CUR.CUR_FILECLR != 0 ? CUR.CUR_FILECLR : CUR.CUR_CLRNO;
    CUR.CUR_CLRNO = PaletteHas(cb, named, c) ? named : GET_PENTABLE_CLRNO(cb, R, G, B);
    CUR.CUR_FILECLR = 0;
    CUR.CUR_RGB = c;
    CUR.CUR_RGB_SET = true;
    CUR.CUR_PEN = GET_PENTABLE_PENNO(cb, CUR.CUR_CLRNO, CUR.CUR_WTHNO);
    CUR.CUR_PCLNO = GET_PENTABLE_PCLNO(cb, R, G, B);
}
void LWIDTH_CHANGE(DBCB& cb, std::string& st) {
    Prepare(st, "WIDTHV");
    float w = 0;
    if (!SHORTREAL_VALUE_RTN(st, w)) return;
    CUR.CUR_WTHNO = GET_PENTABLE_WTHNO(cb, WidthOfHundredths(w));
    CUR.CUR_PEN = GET_PENTABLE_PENNO(cb, CUR.CUR_CLRNO, CUR.CUR_WTHNO);
}
void SEN_CHANGE(std::string& st) {
    int16_t K = 0;
    if (!ReadInt(st, "SEN", K)) return;
    CUR.CUR_SEN = K;
    double d1 = 0, d2 = 0, d3 = 0;
    if (K == 2) {
        if (LONGREAL_VALUE_RTN(st, d1) && LONGREAL_VALUE_RTN(st, d2))
            CUR.CUR_HASEN[2] = {2, {float(d1), float(d2)}};
    } else if (K == 3 || K == 4) {
        if (LONGREAL_VALUE_RTN(st, d1) && LONGREAL_VALUE_RTN(st, d2) && LONGREAL_VALUE_RTN(st, d3)) {
            const float a = float(d1), b = float(d2), c = float(d3);
            if (K == 3)
                CUR.CUR_HASEN[3] = {4, {a, b, c, b}};
            else
                CUR.CUR_HASEN[4] = {6, {a, b, c, b, c, b}};
        }
    }
}
void SENEX_CHANGE(std::string& st) {
    Prepare(st, "SENEX");
    if (st.empty()) return;
    std::string name;
    int16_t n = 0;
    if (!LONGSTRING_RTN(st, name) || !HALF_INT_VALUE_RTN(st, n)) return;
    vxri_hasen pattern{};
    // The pattern holds 10 segments: values past the tenth are left unread.
    pattern.segcnt = static_cast<uint8_t>(std::clamp<int16_t>(n, 0, 10));
    for (int i = 0; i < pattern.segcnt; ++i) {
        float v = 0;
        if (SHORTREAL_VALUE_RTN(st, v)) pattern.segs[i] = v / 100;
    }
    const int16_t K = ANALYZE_SENSYU(pattern);
    CUR.CUR_SEN = K;
    CUR.CUR_SENNAM = CONV_SXF_LINE_NAME(name);
    if (K >= 2 && K <= 6) CUR.CUR_HASEN[K] = pattern;
}
void FONT_CHANGE(std::string& st) {
    int16_t F = 0;
    if (!ReadInt(st, "FONT", F)) return;
    int16_t hankaku = 0;
    std::string n1, n2;
    if (GETQOBFONTINFOMATION(F, hankaku, n1, n2) == 0) CUR.CUR_FONT = F;
}
void FONTEX_CHANGE(DBCB& cb, std::string& st) {
    STRING_KEY_DEL("FONTEX", st);
    STRING_TOPSPACE_DEL(st);
    if (st.empty()) return;
    if (st[0] == ',') st.erase(0, 1);
    // The name holds 80 bytes, its short form 12 (CADNAME_LENG_MAX): each is
    // cut at a character start. A name cut short is logged; the short form is
    // always the front of the name.
    std::string name2, name1;
    BAISTCUT(st, FONT_NAME_MAX, name2);
    if (name2.size() < st.size()) VXRI_FONT_CUT(st, name2);
    BAISTCUT(name2, CADNAME_LENG_MAX, name1);
    int16_t no = 0;
    if (!IS_QOB_FONT(name2, no)) no = DB_PUTQOBFONTINFOMATION(cb, 1, name1, name2);
    // A draft whose font table is full refuses the name: the texts that
    // follow would lose their font, so the read stops there.
    if (no < 0) {
        VXRI_FONT_REFUSED(name2);
        return;
    }
    CUR.CUR_FONT = no;
}
void PLOT_NO_CHANGE(std::string& st) {
    int16_t n = 0;
    if (ReadInt(st, "PMK", n) && n > 0 && n < 16) CUR.CUR_PLOT = n;
}
void PCOL_NO_CHANGE(std::string& st) {
    int16_t n = 0;
    if (ReadInt(st, "PCOL", n) && n >= 0 && n < 256) CUR.CUR_CLR = n;
}
void PEN_NUMBER_NOTE(DBCB& cb, std::string& st) {
    int16_t P = 0;
    if (!ReadInt(st, "PEN", P) || P <= 0 || P >= 9999) return;
    CUR.CUR_FILECLR = static_cast<int16_t>((P - 1) % EXCLRCNT + 1);
    // A pen group without a CLRV has the colour written last.
    const DB_RGBX& c = CUR.CUR_RGB;
    if (CUR.CUR_RGB_SET && PaletteHas(cb, CUR.CUR_FILECLR, c)) {
        CUR.CUR_CLRNO = CUR.CUR_FILECLR;
        CUR.CUR_PEN = GET_PENTABLE_PENNO(cb, CUR.CUR_CLRNO, CUR.CUR_WTHNO);
    }
}
void PCOL_NUMBER_NOTE(std::string& st) {
    int16_t n = 0;
    if (ReadInt(st, "PCOL", n) && n >= 0 && n < 256) CUR.CUR_PCOL = n;
}
void PPAT_NO_CHANGE(std::string& st) {
    int16_t n = 0;
    if (ReadInt(st, "PPAT", n) && n > 0 && n < 1000) CUR.CUR_PAT = n;
}
void PPATEX_CHANGE(DBCB&, std::string& st) { STRING_KEY_DEL("PPATEX", st); }
void PLOT_SIZE_CHANGE(std::string& st) { SetReal(st, "PMSIZE", CUR.CPM_SIZ, true); }
void ARROW_KIND_CHANGE(std::string& st) {
    int16_t n = 0;
    if (ReadInt(st, "YKIND", n) && n >= 0 && n <= 16) CUR.CUR_YKIND = n;
}
void ARROW_POS_CHANGE(std::string& st) {
    int16_t n = 0;
    if (ReadInt(st, "YPOS", n) && n >= 0 && n <= 3) CUR.CUR_YPOS = n;
}
void ARROW_SIZE_CHANGE(std::string& st) { SetReal(st, "YSIZE", CUR.CUR_YSIZ, true); }
void SYMBOL_ANGLE_CHANGE(std::string& st) { SetReal(st, "SYMBANG", CUR.SYMB_ANG, false); }
void SYMBOL_SIZE_CHANGE(std::string& st) { SetReal(st, "SYMBSIZE", CUR.CSYMB_SIZ, true); }
void MOJI_SIZE_CHANGE(std::string& st) { SetReal(st, "MOJISIZE", CUR.CFONT_SIZ, true); }
void RATIO_CHANGE(std::string& st) { SetReal(st, "MOJISIZEHI", CUR.CUR_RATIO, false); }
void MOJI_ANGLE_CHANGE(std::string& st) { SetReal(st, "MOJIANG", CUR.MOJI_ANG, false); }
void CMOJI_ANGLE_CHANGE(std::string& st) { SetReal(st, "CMOJIANG", CUR.CMOJI_ANG, false); }
void CMOJI_SIZE_CHANGE(std::string& st) { SetReal(st, "CMOJISIZE", CUR.CMOJI_SIZ, true); }
void ORNAMENT_CHANGE(std::string& st) {
    Prepare(st, "FONTFLAG");
    bool flags[3] = {false, false, false};
    int sel = 0;
    for (char c : st) {
        switch (c) {
            case 'B':
                sel = 0;
                break;
            case 'I':
                sel = 1;
                break;
            case 'U':
                sel = 2;
                break;
            case '0':
                flags[sel] = false;
                break;
            case '1':
                flags[sel] = true;
                break;
            default:
                break;
        }
    }
    CUR.CUR_ITALIC = flags[1];
}
void MOJIPNT_CHANGE(std::string& st) {
    int16_t n = 0;
    if (!ReadInt(st, "MOJIPNT", n)) return;
    CUR.CUR_MOJIPNT = (n >= 2 && n <= 9) ? static_cast<uint8_t>(n - 1) : static_cast<uint8_t>(BPNT_LB);
}
