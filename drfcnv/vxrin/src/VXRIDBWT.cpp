// VXRIDBWT: the VXR reader's record writers. Each figure record becomes one
// primitive appended at the end of the draft; block records read their
// following lines themselves; groups collect the ids written between SETS
// and SETE. A record with a missing field writes nothing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/str_srv.h"
#include "vxrin.h"

namespace {
bool g_frame_set = false;
coord_rec g_frame[5]{};
set_rec GSET_REC{};
int32_t GSTARTPID = -1;
constexpr int32_t POLY_MAX = 999, FILL_MAX_COUNT = 999;
// The points of a block kept from one block to the next: up to a megabyte.
constexpr size_t kKeptPoints = 65536;
// Pairs taken from the line source in one call.
constexpr size_t kPairsAtOnce = 64;
const std::string kContour = "等高線";

bool Contains(const std::string& s, std::string_view w) { return s.find(w) != std::string::npos; }

// Deletes the keyword and reports whether anything is left to read.
bool Begin(std::string& st, std::string_view key) {
    STRING_KEY_DEL(key, st);
    STRING_TOPSPACE_DEL(st);
    return !st.empty();
}
// Reads reals into fields of packed records.
bool Reals(std::string& st, std::initializer_list<void*> out) { return LONGREAL_VALUES_RTN(st, out); }
template <typename T>
bool Int(std::string& st, void* p) {
    T v{};
    bool ok;
    if constexpr (sizeof(T) == 2)
        ok = HALF_INT_VALUE_RTN(st, v);
    else
        ok = INT_VALUE_RTN(st, v);
    std::memcpy(p, &v, sizeof v);
    return ok;
}
bool Float(std::string& st, void* p) {
    float v = 0;
    const bool ok = SHORTREAL_VALUE_RTN(st, v);
    std::memcpy(p, &v, sizeof v);
    return ok;
}
template <typename T>
void Head(T& rec, int16_t kind) {
    DATAHEAD.p_knd = kind;
    rec.pkd = kind;
    rec.layer = DATAHEAD.cur_sou;
    rec.vfno = DATAHEAD.zuban;
}
void Write(DBCB& cb, const void* rec, int32_t n, const void* extra = nullptr, int32_t m = 0) {
    DB_EOF(cb);
    DB_PUT(cb, rec, n);
    if (m > 0) DB_PUT(cb, extra, m);
    DB_SKP(cb);
}
std::string Padded(const std::string& s, size_t n) {
    std::string r = s.substr(0, n);
    r.resize(n, ' ');
    return r;
}
// The next line of a block (blank lines skipped); false at the end of the
// file, so that a file ending inside a block ends the block.
bool NextBlockLine(std::string& s) {
    s.clear();
    LINESTRING_SET(s);
    return !s.empty();
}
}  // namespace

void VXRI_GROUP_RESET() {
    g_frame_set = false;
    GSET_REC = set_rec{};
    GSTARTPID = -1;
}

bool VER_PUT(DBCB&, std::string& st) {
    STRING_KEY_DEL("VER", st);
    STRING_KEY_DEL(",", st);
    double v = 0;
    std::string field = st;
    STRING_TOPSPACE_DEL(field);
    if (field.empty() || !LONGREAL_VALUE_RTN(st, v) || std::trunc(v) != 1) return false;
    CMNVXRVER = v;
    return true;
}

void ZUMEN_JOHO_PUT(DBCB& cb, std::string& st) {
    // The keyword (its blanks too) and its comma; then the name, which keeps
    // the blanks inside it (a drawing named "Plan A1" stays so); the blanks
    // of the frame's numbers are removed.
    const size_t comma = st.find(',');
    st.erase(0, comma == std::string::npos ? st.size() : comma + 1);
    std::string name;
    NAME_RTN(st, name);
    STRING_TAILSPACE_DEL(name);
    st.erase(std::remove(st.begin(), st.end(), ' '), st.end());
    if (name.empty()) name.assign(16, ' ');
    SET_GNAME_EX(cb, 0, name);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!Reals(st, {&x0, &y0, &x1, &y1})) return;
    SET_PFRAME(cb, x0, y0, x1, y1);
    SET_PSIZE(cb, x0, y0, x1, y1);
    ZUWAKUPOLYLINEPUT(cb, y1 - y0, x1 - x0);
    const double h = y1 - y0, w = x1 - x0;
    const coord_rec frame[5] = {{0, h}, {0, 0}, {w, 0}, {w, h}, {0, h}};
    std::copy(frame, frame + 5, g_frame);
    g_frame_set = true;
}

void ZUMEN_IMAGE_PUT(DBCB& cb, std::string& st) {
    STRING_KEY_DEL("ZUMENKIND", st);
    STRING_KEY_DEL(",", st);
    if (st.empty()) return;
    std::string name(strsrv::Fit(st, 16));
    // A drive letter in front ("C:") is replaced by "B:".
    if (name.size() >= 2 && name[1] == ':' && strsrv::CharLen(name, 0) == 1) name.erase(0, 2);
    name = std::string(strsrv::Fit("B:" + name, 16));
    SET_SELNAM(cb, name);
}

void LAY_PUT(DBCB& cb, std::string& st) {
    STRING_KEY_DEL("LAY", st);
    int16_t number = 0;
    if (!HALF_INT_VALUE_RTN(st, number) || number > 999) return;
    std::string name;
    NAME_RTN(st, name);
    double x0 = 0, y0 = 0, A = 0, sx = 0, sy = 0, dx = 0, dy = 0;
    if (!Reals(st, {&x0, &y0, &A, &sx, &sy, &dx, &dy})) return;
    // A scale of 0 has no quotient: it stores 1000, the identity (the draft
    // scales a layer by 1000 / SXF), as the writer and the draft treat 0.
    const double SXF = std::fabs(sx) > 1e-12 ? 1000 / sx : 1000.0;
    const double SYF = std::fabs(sy) > 1e-12 ? 1000 / sy : 1000.0;
    DEF_LAYER_EX(cb, number, name, 1, 1, 0, lay_trans{x0, y0, SXF, SYF, A, 1.0, 1.0, dx, dy});
}

void RESET_LAYGROUP(DBCB& cb) {
    std::vector<lay_trans> table{lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0}};
    int16_t max = 0;
    MAX_LAYER(cb, max);
    auto near = [](double a, double b) { return std::fabs(a - b) <= 0.00001; };
    for (int16_t layer = 1; layer <= max; ++layer) {
        std::string name;
        int16_t colour = 0, group = 0, kei = 0, rtn = 1;
        lay_trans t{};
        REP_LAYER_EX(cb, layer, name, colour, group, kei, t, rtn);
        if (rtn != 0) continue;
        int index = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const lay_trans& e = table[i];
            if (near(e.x0, t.x0) && near(e.y0, t.y0) && near(e.SXF, t.SXF) && near(e.SYF, t.SYF) &&
                near(e.dx, t.dx) && near(e.dy, t.dy) && near(e.A, t.A))
                index = static_cast<int>(i) + 1;
        }
        if (index == 0) {
            if (table.size() < 16) {
                table.push_back(t);
                index = static_cast<int>(table.size());
            } else {
                index = 1;
            }
        }
        DEF_LAYER_EX(cb, layer, name, colour, static_cast<int16_t>(index - 1), kei, t);
    }
}

void POINT_KEIJO(DBCB& cb, std::string& st) {
    point_rec r{};
    if (!Begin(st, "DOWN") || !Reals(st, {&r.X, &r.y})) return;
    Head(r, PKD_Point);
    if (!POINT_ATT_SET(cb, r.paid)) return;
    Write(cb, &r, sizeof r);
}

void LINE_KEIJO(DBCB& cb, std::string& st) {
    line_rec r{};
    if (!Begin(st, "LINE") || !Reals(st, {&r.xs, &r.ys, &r.xe, &r.ye})) return;
    Head(r, PKD_Line);
    if (!LINE_ATT_SET(cb, true, r.laid)) return;
    Write(cb, &r, sizeof r);
}

void ARC_KEIJO(DBCB& cb, std::string& st) {
    arc_rec r{};
    if (!Begin(st, "ARC") || !Reals(st, {&r.xs, &r.ys, &r.xt, &r.yt, &r.xe, &r.ye})) return;
    Head(r, PKD_Arch);
    if (!LINE_ATT_SET(cb, false, r.laid)) return;
    Write(cb, &r, sizeof r);
}

void CIRC_KEIJO(DBCB& cb, std::string& st) {
    circle_rec r{};
    if (!Begin(st, "CIR") || !Reals(st, {&r.X, &r.y, &r.R})) return;
    Head(r, PKD_Circle);
    if (!LINE_ATT_SET(cb, false, r.laid)) return;
    Write(cb, &r, sizeof r);
}

void MOJI_KEIJO(DBCB& cb, std::string& st) {
    Symbol_rec r{};
    std::string text;
    if (!Begin(st, "MOJI") || !Reals(st, {&r.sx, &r.sy, &r.ex, &r.ey}) || !STRING_RTN(st, text)) return;
    Head(r, PKD_STRING);
    if (!SYMB_ATT_SET(cb, PKD_STRING, r.said)) return;
    r.dir = CUR.MOJI_ANG;
    r.smblng = static_cast<int16_t>(text.size());
    Write(cb, &r, sizeof r, text.data(), r.smblng);
}

void CMOJI_KEIJO(DBCB& cb, std::string& st) {
    cSymbol_rec r{};
    std::string text;
    if (!Begin(st, "CMOJI") || !Reals(st, {&r.X, &r.y}) || !STRING_RTN(st, text)) return;
    Head(r, PKD_CSTRING);
    if (!SYMB_ATT_SET(cb, PKD_CSTRING, r.said)) return;
    r.ang = CUR.CMOJI_ANG;
    r.smblng = static_cast<int16_t>(text.size());
    Write(cb, &r, sizeof r, text.data(), r.smblng);
}

void SYMB_KEIJO(DBCB& cb, std::string& st) {
    usymbol_rec r{};
    if (!Begin(st, "SYMB") || !Int<int16_t>(st, &r.symno) || !Reals(st, {&r.X, &r.y})) return;
    Head(r, PKD_USymbol);
    if (!SYMB_ATT_SET(cb, PKD_USymbol, r.said)) return;
    r.ang = CUR.SYMB_ANG;
    if (ENHCHECKSYMBLSYMNO(true, r.symno))
        Write(cb, &r, sizeof r);
    else
        ENHEXCHANGESYMBLSYMSETREAD(cb, r.symno, r);
}

void MARK_KEIJO(DBCB& cb, std::string& st) {
    mark_rec r{};
    if (!Begin(st, "MARK") || !Reals(st, {&r.X, &r.y})) return;
    Head(r, PKD_MARK);
    if (!MARK_ATT_SET(cb, r.maid)) return;
    Write(cb, &r, sizeof r);
}

void HIKI_KEIJO(DBCB& cb, std::string& st) {
    drgLine_rec r{};
    std::vector<coord_rec> pts;
    if (!Begin(st, "HIKI")) return;
    for (;;) {
        coord_rec p{};
        if (!Reals(st, {&p.X, &p.y})) break;
        pts.push_back(p);
    }
    if (pts.empty()) return;
    Head(r, PKD_PCLine);
    if (!LINE_ATT_SET(cb, false, r.laid) || !ARROW_ATT_SET(cb, r.aaid)) return;
    Write(cb, &r, sizeof r, pts.data(), static_cast<int32_t>(pts.size() * sizeof(coord_rec)));
}

void SUNPO_KEIJO(DBCB& cb, std::string& st) {
    measure_rec r{};
    if (!Begin(st, "SUNPO") || !Reals(st, {&r.xs, &r.ys, &r.xe, &r.ye})) return;
    Head(r, PKD_SZLine);
    if (!LINE_ATT_SET(cb, false, r.laid) || !ARROW_ATT_SET(cb, r.aaid)) return;
    Write(cb, &r, sizeof r);
}

void ASUNPO_KEIJO(DBCB& cb, std::string& st) {
    ameasure_rec r{};
    if (!Begin(st, "ASUNPO") || !Reals(st, {&r.xs, &r.ys, &r.xt, &r.yt, &r.xe, &r.ye})) return;
    Head(r, PKD_CSZLine);
    if (!LINE_ATT_SET(cb, false, r.laid) || !ARROW_ATT_SET(cb, r.aaid)) return;
    Write(cb, &r, sizeof r);
}

void CLOTH_KEIJO(DBCB& cb, std::string& st) {
    clothoid_rec r{};
    if (!Begin(st, "CLOTH") || !Reals(st, {&r.param, &r.sx, &r.sy, &r.sr, &r.sw, &r.ex, &r.ey, &r.er, &r.ew,
                                           &r.spx, &r.spy, &r.epx, &r.epy}))
        return;
    Head(r, PKD_CLOTHOID);
    if (!LINE_ATT_SET(cb, false, r.laid)) return;
    Write(cb, &r, sizeof r);
}

void PCIRCLE_KEIJO(DBCB& cb, std::string& st) {
    fill_rec r{};
    fill_dat c{};
    c.bound_kind = 4;
    // A circle with a missing value writes nothing (no fill without boundary).
    if (!Begin(st, "PCIR") || !Reals(st, {&c.circle.cxc, &c.circle.cyc, &c.circle.cr})) return;
    Head(r, PKD_FILL);
    if (!LINE_ATT_SET(cb, false, r.laid) || !FILL_ATT_SET(cb, r.faid)) return;
    const fill_dat two[2] = {c, c};
    Write(cb, &r, sizeof r, two, sizeof two);
}

void HOJOTEN_KEIJO(DBCB& cb, std::string& st) {
    mark_rec r{PKD_MARK, 0, 0, 0, 0, 0};
    if (!Begin(st, "BPOINT") || !Reals(st, {&r.X, &r.y})) return;
    DATAHEAD.p_knd = PKD_MARK;
    r.maid = ATT_MARK(cb, 1, 15, 1.0);
    Write(cb, &r, sizeof r);
}

namespace {

// The frame rule. A ZUMEN record gives the new draft its frame polyline (on
// layer 0, from the frame's height and width). A draft read from VXR and
// written back out carries that polyline among its records, so the file
// holds it after its ZUMEN record too; read again, the draft would hold the
// frame twice, and one more each round. So the first polyline of the file
// on layer 0 whose five points are the frame's (each within 0.00001) is
// left out: once per ZUMEN record, only after one, and only a POLYS block
// (an auxiliary BPOLYS line is always kept).
bool IsFrame(const std::vector<coord_rec>& pts) {
    if (!g_frame_set || DATAHEAD.cur_sou != 0 || pts.size() != 5) return false;
    for (size_t i = 0; i < 5; ++i)
        if (std::fabs(pts[i].X - g_frame[i].X) > 0.00001 || std::fabs(pts[i].y - g_frame[i].y) > 0.00001)
            return false;
    return true;
}

// The line without the blanks at either end.
std::string_view Trimmed(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

// A block of coordinate pairs up to the line holding `end`: polylines (with
// dropping of repeated points and the 999-point split) and auxiliary lines.
void PairBlock(DBCB& cb, const poly_rec& head, std::string_view end, bool limit) {
    std::string s;
    if (!NextBlockLine(s) || Contains(s, end)) return;
    // The points of one block at a time, in memory kept from block to block
    // (within a bound, past which a long block's memory is given back).
    static std::vector<coord_rec> kept;
    std::vector<coord_rec>& pts = kept;
    pts.clear();
    struct GiveBack {
        std::vector<coord_rec>& v;
        ~GiveBack() {
            if (v.capacity() > kKeptPoints) v = std::vector<coord_rec>();
        }
    } give_back{pts};
    // The point is stored field by field: a copy of a whole point just
    // stored field by field (as the number readers give it) would wait for
    // those stores to reach memory before it could be read back as one.
    auto add = [&](double x, double y) {
        if (limit && !pts.empty() && std::fabs(x - pts.back().X) <= 0.00001 &&
            std::fabs(y - pts.back().y) <= 0.00001)
            return;
        coord_rec& point = pts.emplace_back();
        point.X = x;
        point.y = y;
    };
    VxrLines* const source = VXRI_SOURCE();
    while (!s.empty() && !Contains(s, end)) {
        double x = 0, y = 0;
        if (Reals(s, {&x, &y})) add(x, y);
        // What is left of the line, else the lines that follow, as
        // LINESTRING_SET gives them; while the source holds them whole they
        // are looked at in place: blank lines passed, a pair of plain numbers
        // (which holds no keyword) taken at once; any other line is read
        // into s for the field readers.
        STRING_TOPSPACE_DEL(s);
        STRING_TAILSPACE_DEL(s);
        while (s.empty()) {
            if (source != nullptr) {
                coord_rec read[kPairsAtOnce];
                const size_t got = source->NextPlainPairs(read, kPairsAtOnce);
                for (size_t i = 0; i < got; ++i) add(read[i].X, read[i].y);
                if (got == kPairsAtOnce) continue;
            }
            std::string_view line;
            if (source == nullptr || !source->Peek(line)) {
                LINESTRING_SET(s);
                break;
            }
            source->Skip();
            line = Trimmed(line);
            if (VXRI_PLAIN_PAIR(line, x, y)) {
                add(x, y);
            } else if (!line.empty()) {
                s.assign(line);
            }
        }
    }
    // The frame polyline that the ZUMEN record already drew (IsFrame).
    if (limit && IsFrame(pts)) {
        g_frame_set = false;
        return;
    }
    const size_t n = pts.size();
    const size_t chunk = limit ? static_cast<size_t>(POLY_MAX) : std::max<size_t>(n, 1);
    size_t i = 0;
    for (;;) {
        const size_t m = std::min(chunk, n - i);
        DB_EOF(cb);
        DB_PUT(cb, &head, sizeof head);
        if (m > 0) DB_PUT(cb, pts.data() + i, static_cast<int32_t>(m * sizeof(coord_rec)));
        DB_SKP(cb);
        if (i + chunk >= n) break;
        // The next polyline starts with the last point of this one.
        i += chunk - 1;
    }
}
}  // namespace

void POLY_KEIJO(DBCB& cb) {
    poly_rec r{};
    Head(r, PKD_POLY);
    if (!LINE_ATT_SET(cb, false, r.laid) || !FACE_ATT_SET(cb, r.faid)) return;
    PairBlock(cb, r, "POLYE", true);
}

void HOJOSEN_KEIJO(DBCB& cb) {
    poly_rec r{PKD_POLY, 0, 0, 0, 0};
    DATAHEAD.p_knd = PKD_POLY;
    r.laid = ATT_LINE(cb, 1, 0, 0.0, 0.0, 0.0);
    r.faid = ATT_FACE(cb, 1, 0);
    PairBlock(cb, r, "BPOLYE", false);
}

void CONTA_KEIJO(DBCB& cb) {
    conta_rec r{};
    Head(r, PKD_CONTA);
    if (!LINE_ATT_SET(cb, false, r.laid)) return;
    std::string s;
    if (!NextBlockLine(s) || Contains(s, "CONTAE")) return;
    DB_EOF(cb);
    DB_PUT(cb, &r, sizeof r);
    while (!s.empty() && !Contains(s, "CONTAE")) {
        conta_point_rec p{};
        if (Reals(s, {&p.X, &p.y, &p.dang}) && Float(s, &p.params) && Float(s, &p.parame))
            DB_PUT(cb, &p, sizeof p);
        LINESTRING_SET(s);
    }
    DB_SKP(cb);
}

namespace {
// One boundary record of a fill block from the line; the line moves on.
bool MAKEFILREC(std::string& s, fill_dat& f) {
    f = fill_dat{};
    bool ok = false;
    if (Contains(s, "FILL_LINE")) {
        STRING_KEY_DEL("FILL_LINE", s);
        f.bound_kind = 2;
        ok = Reals(s, {&f.line.lxs, &f.line.lys, &f.line.lxe, &f.line.lye});
    } else if (Contains(s, "FILL_ARC")) {
        STRING_KEY_DEL("FILL_ARC", s);
        f.bound_kind = 3;
        ok = Reals(s, {&f.arc.axs, &f.arc.ays, &f.arc.axt, &f.arc.ayt, &f.arc.axe, &f.arc.aye});
    } else if (Contains(s, "FILL_CIR")) {
        STRING_KEY_DEL("FILL_CIR", s);
        f.bound_kind = 4;
        ok = Reals(s, {&f.circle.cxc, &f.circle.cyc, &f.circle.cr}) && f.circle.cr > 0.00001;
    }
    // What the boundary reader takes nothing from is passed over whole.
    s.clear();
    LINESTRING_SET(s);
    return ok;
}
}  // namespace

void FILL_KEIJO(DBCB& cb) {
    fill_rec r{};
    std::string s;
    if (!NextBlockLine(s) || Contains(s, "FILLE")) return;
    Head(r, PKD_FILL);
    if (!LINE_ATT_SET(cb, false, r.laid) || !FILL_ATT_SET(cb, r.faid)) return;
    fill_dat f{};
    if (!MAKEFILREC(s, f) || f.bound_kind != 4) return;
    DB_EOF(cb);
    DB_PUT(cb, &r, sizeof r);
    DB_PUT(cb, &f, sizeof f);
    int32_t count = 0;
    while (!s.empty() && !Contains(s, "FILLE") && count < FILL_MAX_COUNT) {
        if (MAKEFILREC(s, f)) {
            DB_PUT(cb, &f, sizeof f);
            ++count;
        }
    }
    DB_SKP(cb);
}

namespace {
// The image path: the text before the first comma (double-byte aware), or
// the text between double quotes (a path that holds a comma is written so).
// The path keeps the blanks inside it (folders such as "My Pictures"); the
// blanks around it and those of the numbers after it are removed.
bool ImagePath(std::string& st, std::string_view key, std::string& path) {
    STRING_KEY_DEL(key, st);
    STRING_TOPSPACE_DEL(st);
    if (!st.empty() && st[0] == ',') st.erase(0, 1);
    STRING_TOPSPACE_DEL(st);
    if (st.empty()) return false;
    if (st[0] == '"') {
        if (!LONGSTRING_RTN(st, path)) return false;
        STRING_TOPSPACE_DEL(st);
        if (st.empty() || st[0] != ',') return false;
        st.erase(0, 1);
    } else {
        const int16_t p = POSCHARLONGSTRING(",", st);
        if (p <= 0) return false;
        path = st.substr(0, static_cast<size_t>(p - 1));
        st.erase(0, static_cast<size_t>(p));
    }
    STRING_TAILSPACE_DEL(path);
    st.erase(std::remove(st.begin(), st.end(), ' '), st.end());
    return true;
}
}  // namespace

void BACKIMG_KEIJO(DBCB& cb, std::string& st) {
    std::string path;
    int32_t dx = 0, dy = 0;
    int16_t mono = 0, R = 0, G = 0, B = 0;
    if (!ImagePath(st, "BIMG", path) || !INT_VALUE_RTN(st, dx) || !INT_VALUE_RTN(st, dy) ||
        !HALF_INT_VALUE_RTN(st, mono) || !HALF_INT_VALUE_RTN(st, R) || !HALF_INT_VALUE_RTN(st, G) ||
        !HALF_INT_VALUE_RTN(st, B))
        return;
    std::string old;
    int32_t ox = 0, oy = 0;
    uint8_t om = 0, oR = 0, oG = 0, oB = 0;
    if (DB_BACKIMG_GET(cb, old, ox, oy, om, oR, oG, oB)) DB_BACKIMG_PUT(cb, "", 0, 0, 0, 0, 0, 0);
    DB_BACKIMG_PUT(cb, path, dx, dy, mono == 1, static_cast<uint8_t>(R), static_cast<uint8_t>(G),
                   static_cast<uint8_t>(B));
}

void PASTIMG_KEIJO(DBCB& cb, std::string& st) {
    std::string path;
    image_rec r{};
    int16_t mono = 0, R = 0, G = 0, B = 0, clip = 0;
    if (!ImagePath(st, "PIMG", path) || !Int<int32_t>(st, &r.dx) || !Int<int32_t>(st, &r.dy) ||
        !HALF_INT_VALUE_RTN(st, mono) || !HALF_INT_VALUE_RTN(st, R) || !HALF_INT_VALUE_RTN(st, G) ||
        !HALF_INT_VALUE_RTN(st, B) || !Reals(st, {&r.sclh, &r.sclw, &r.ang}) || !HALF_INT_VALUE_RTN(st, clip))
        return;
    r.clip.clip_kind = clip;
    if (clip == RECT_Clip) {
        if (!Int<int32_t>(st, &r.clip.rect.x0) || !Int<int32_t>(st, &r.clip.rect.y0) ||
            !Int<int32_t>(st, &r.clip.rect.w) || !Int<int32_t>(st, &r.clip.rect.h) ||
            !Reals(st, {&r.clip.rect.ang}))
            return;
    } else if (clip == CIRC_Clip) {
        // The circle the writer writes for an image clipped by one.
        if (!Int<int32_t>(st, &r.clip.circ.x0) || !Int<int32_t>(st, &r.clip.circ.y0) ||
            !Int<int32_t>(st, &r.clip.circ.r0))
            return;
    } else if (clip != NON_Clip) {
        return;
    }
    if (path.size() >= sizeof r.path) return;
    r.mono = mono == 1;
    r.R = static_cast<uint8_t>(R);
    r.G = static_cast<uint8_t>(G);
    r.B = static_cast<uint8_t>(B);
    std::memcpy(r.path, path.data(), path.size());
    int16_t count = 0;
    DB_PASTIMG_COUNT_GET(cb, count);
    if (count >= 10) return;
    DATAHEAD.p_knd = PKD_BITMAP;
    r.pkd = PKD_BITMAP;
    r.layno = DATAHEAD.cur_sou;
    r.vfno = DATAHEAD.zuban;
    r.aid = 0;
    Write(cb, &r, sizeof r);
    DB_PASTIMG_COUNT_PUT(cb, static_cast<int16_t>(count + 1));
}

void SET_KEIJO(DBCB& cb, std::string& st) {
    if (Contains(st, "SETS")) {
        STRING_KEY_DEL("SETS", st);
        LINESTRING_SET(st);
        int16_t kind = 0;
        std::string name;
        if (!HALF_INT_VALUE_RTN(st, kind) || !LONGSTRING_RTN(st, name)) return;
        DB_EOF(cb);
        DB_RTN(cb, GSTARTPID);
        GSET_REC = set_rec{};
        GSET_REC.pkd = PKD_SETPRM;
        std::memcpy(GSET_REC.set_name, Padded(name, 16).data(), 16);
        std::memset(GSET_REC.set_msg, ' ', sizeof GSET_REC.set_msg);
        return;
    }
    if (!Contains(st, "SETE")) return;
    // A group end without an open group writes nothing.
    if (GSTARTPID <= 0) return;
    DB_EOF(cb);
    int32_t end = 0;
    DB_RTN(cb, end);
    DB_PUT(cb, &GSET_REC, sizeof GSET_REC);
    for (int32_t id = GSTARTPID; id > 0 && id < end; ++id) DB_PUT(cb, &id, sizeof id);
    DB_SKP(cb);
    GSET_REC.pkd = 0;
    GSTARTPID = -1;
}

void CONTA_HVAL(DBCB&, std::string& st) {
    if (GSTARTPID <= 0 || std::string(GSET_REC.set_name, 16) != Padded(kContour, 16)) return;
    STRING_KEY_DEL("CONTAH", st);
    double h = 0;
    if (!LONGREAL_VALUE_RTN(st, h)) return;
    const float hf = static_cast<float>(h);
    const int32_t one = 1;
    std::memcpy(GSET_REC.set_msg, &hf, 4);
    std::memcpy(GSET_REC.set_msg + 4, &one, 4);
}
