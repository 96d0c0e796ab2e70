// vxrlib's writer: VxrWrite2 and VxrWrite write the elements of an element
// store as a VXR file of the oldest form. The output volumes, record lines
// and figure writers are those of the VXR 1.01 writer, switched to the
// oldest rules (no VER or SYSTEM line, no pattern section, SEN with pitches
// only when the line kind changes, pens written as they are, filled circles
// as circles); the settings come from the host INI section [VXR] and from
// "\karvo\system\Pmkout.ini". Symbol references are expanded into their
// elements or written as plot marks, as the caller's filter says.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/zumen.h"
#include "hostenv/hostenv.h"
#include "vxr/format.h"
#include "vxr/text.h"
#include "vxr/vxrlib.h"
#include "vxrlib_internal.h"
#include "vxrwrite101.h"
#include "win/winapi.h"

namespace vxrlibwrite {

namespace {

using vxrfile101::S;
using vxrfile101::State;
// The plot-mark and text-angle records are the 1.01 writer's own.
using vxrfile101::WriteMark;
using vxrfile101::WriteMojiAng;
using vxrfile101::WritePmk;
using vxrfile101::WritePmSize;

// [VXR] of the host INI and [WRITE_PMK] of the plot-mark file, read at the
// start of every write.
struct Settings {
    long keslo = 0;  // 0: current page, all layers; 1: all pages, layers 1-16; else all pages and layers
    bool eangle = false;
    bool form = false;  // pens from the colour instead of the line width
    bool pltno = false;
    double upt_ang = 0.0;
    bool pmkout = true;  // plot marks of size zero are written
};

Settings g_set;
uint16_t g_page = 0;  // current page (1-based), set by VxrWrite
VxrFilter g_filter = nullptr;
void* g_user = nullptr;
std::vector<uint16_t> g_expanding;  // symbols being expanded, outermost first

// Symbols nest this deep at most; a deeper nesting is refused (code 3).
constexpr size_t kMaxSymbolDepth = 32;

long IniLong(const char* key) {
    char buf[80] = {};
    XGETPRIVATEPROFILESTRING("VXR", key, "0", buf, sizeof buf);
    return static_cast<long>(vxr::AtoL(buf));
}

void ReadSettings() {
    g_set = Settings();
    g_set.keslo = IniLong("KESLO");
    if (g_set.keslo != 0) {
        g_set.eangle = IniLong("EANGLE") != 0;
        g_set.form = IniLong("FORM") != 0;
        g_set.pltno = IniLong("PLTNO") != 0;
    }
    char ang[80] = {};
    XGETPRIVATEPROFILESTRING("VXR", "UPT_ANG", "0.0", ang, sizeof ang);
    g_set.upt_ang = vxr::AtoD(ang);
    char pmk[10] = {};
    GetPrivateProfileString("WRITE_PMK", "PMKOUT", "1", pmk, sizeof pmk, "\\karvo\\system\\Pmkout.ini");
    g_set.pmkout = vxr::AtoL(pmk) != 0;
}

std::string Real(double v) { return vxr::Fixed(v, 5); }


// The PMK number of a plot mark whose filter value gives u.
uint16_t PmkNumber(unsigned u) {
    switch (u) {
        case 1:
            return 3;
        case 2:
            return 4;
        case 3:
            return 5;
        case 6:
            return 7;
        case 7:
            return 4;
        case 8:
            return 5;
        case 20:
            return 11;
        case 23:
            return 12;
        case 68:
            return 14;
        case 80:
            return 15;
        case 82:
            return 1;
        case 130:
            return 7;
        case 133:
            return 6;
        case 134:
            return 3;
        default:
            break;
    }
    if (u >= 1 && u <= 15) return 2;
    if (u >= 16 && u <= 30) return 10;
    if (u >= 32 && u <= 46) return 8;
    if (u >= 48 && u <= 62) return 9;
    if (u >= 64 && u <= 69) return 13;
    return 2;
}

int WriteElmOld(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);

// The elements of symbol s, turned, scaled and placed at p, in symbol mode
// with the reference's pen and no layer records.
int ExpandSymbol(const DEMELM& ref, uint16_t s_no, const PT& p, int with_layer) {
    State& s = S();
    DEM* dem = s.drawing->GetDEM();
    // A symbol that holds itself (directly or through others) is written
    // once: its inner reference to itself is left out.
    if (std::find(g_expanding.begin(), g_expanding.end(), s_no) != g_expanding.end()) return 1;
    if (g_expanding.size() >= kMaxSymbolDepth) {
        s.error = 3;
        return 0;
    }
    const uint16_t def = dem->GetReferee(s_no);
    const DEMBLOCK* b = def == DEM_NO_BLOCK ? nullptr : dem->Block(def);
    const unsigned saved_type = s.type;
    const bool saved_symbol = s.symbol;
    const uint16_t saved_pen = s.sym_pen;
    s.type = 0;  // inside a symbol every layer counts
    int ok = vxrfile101::WriteAttr101(ref, with_layer);
    s.sym_pen = static_cast<uint16_t>((g_set.form ? ref.attr.color : ref.attr.width) + 1u);
    s.symbol = true;
    double angle = ref.Angle();
    if (g_set.eangle) angle -= g_set.upt_ang;
    MTRX sm;
    sm.Turn(angle).Zoom(ref.size).Move(p.x, p.y);
    // A reference the drawing holds no definition for has no figures: it is
    // counted as left out.
    if (ok && !b) ++s.undefined_refs;
    g_expanding.push_back(s_no);
    if (ok && b) {
        // The elements are copied first: writing them may not change the
        // definition, but a nested definition block may be appended to.
        const std::vector<DEMELM> elems = b->elems;
        for (const DEMELM& e : elems) {
            if (e.deleted || !e.displayable) continue;
            if (!vxrfile101::WriteElm101(def, e, sm, 0)) {
                ok = 0;
                break;
            }
        }
    }
    g_expanding.pop_back();
    s.symbol = saved_symbol;
    s.sym_pen = saved_pen;
    s.type = saved_type;
    return ok;
}

int WriteRefOld(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    State& s = S();
    if (e.pts.empty()) return 1;
    const bool paper = !s.symbol && (s.drawing->GetDEM()->GetBlkFlag(blk) & BLKFLAG_PAPER);
    const PT p = m.Apply(paper ? s.paper_inv.Apply(e.pts[0]) : e.pts[0]);
    if (!vxrfile101::PointInRect101(p)) return 1;
    const uint16_t s_no = e.refcode;
    const unsigned v = g_filter ? g_filter(s_no, g_user) : 0;
    if (v == 0) return ExpandSymbol(e, s_no, p, with_layer);
    if (!g_set.pmkout && F_ISZERO(e.size)) return 1;
    if (!vxrfile101::WriteAttr101(e, with_layer)) return 0;
    const unsigned u = (v + 256u - 16u) % 256u;
    const uint16_t n = g_set.pltno ? static_cast<uint16_t>(u) : PmkNumber(u);
    return WritePmk(n) && WritePmSize(e.size) && WriteMark(p);
}

// ---- texts ---------------------------------------------------------------------------

// FONT,1 for font 1, FONT,0 for every other font; written when it changes.
int WriteFont(unsigned font) {
    State& s = S();
    const uint16_t v = font == 1 ? 1 : 0;
    if (v == s.font) return 1;
    if (!vxrfile101::WriteLineVol("FONT," + std::to_string(v))) return 0;
    s.font = v;
    return 1;
}

// Written when the height changes; a height of 0 writes no line.
int WriteMojiSize(double h) {
    State& s = S();
    if (h == 0.0 || F_ISZERO(std::fabs(s.mojisize - h))) return 1;
    if (!vxrfile101::WriteLineVol("MOJISIZE," + Real(h))) return 0;
    s.mojisize = h;
    return 1;
}

// The point at distance d beside Q on the perpendicular to P-Q through Q
// (left of P-Q for a positive d).
PT Dst(const PT& p, const PT& q, double d) { return LN(p, q).GetPtByDst(F_LENGTH(p, q), d); }
// The point at distance d from P along P-Q.
PT Ofs(const PT& p, const PT& q, double d) { return LN(p, q).GetPtByOfs(d); }
PT Mid(const PT& p, const PT& q) { return LN(p, q).GetCenterPt(); }

// A leader from L to the text's base line p-q, drawn from its start (order
// 0) or its end (order 1).
int WriteHiki(const PT& l, const PT& p, const PT& q, int order) {
    const PT x = order == 0 ? Dst(p, q, -1.0) : Dst(p, q, 1.0);
    const PT y = order == 0 ? Dst(q, p, 1.0) : Dst(q, p, -1.0);
    const PT z = Ofs(y, x, -1.0);
    return vxrfile101::WriteLineVol("HIKI," + Real(l.x) + "," + Real(l.y) + "," + Real(z.x) + "," +
                                    Real(z.y) + "," + Real(x.x) + "," + Real(x.y));
}

// A text (kind 30) or dimension text (kind 31): attributes, MOJI on the base
// line taken from the text's outline, then its leader or decorations.
int WriteTextOld(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    State& s = S();
    const bool meas = e.code == ELM_MEASSTR;
    const TEXTATTR& attr = meas ? static_cast<const TEXTATTR&>(e.Meas()) : static_cast<const TEXTATTR&>(e.Str());
    // A line end in the text would end the MOJI line inside its quotes and
    // break the file: the CR and LF at its end are left out.
    std::string text = e.Text();
    CutCrLf(text);
    double height = meas ? e.Meas().Size() : e.Str().Hight();
    if (height < 0.1 || text.empty() || e.pts.empty()) return 1;
    const int l = e.attr.layer % 17;
    if (with_layer && !vxrfile101::WriteSou(static_cast<uint16_t>(l == 0 ? 1 : l))) return 0;
    const uint16_t pen =
        s.symbol ? s.sym_pen : static_cast<uint16_t>((g_set.form ? e.attr.color : e.attr.width) + 1u);
    if (!vxrfile101::WritePen(pen)) return 0;
    const uint8_t ctrl = attr.Ctrl();
    const unsigned font = meas ? attr.Font() & 0xFFu : attr.Font() & 0x0Fu;
    if (ctrl & 0x80) height *= m.D();
    double a = attr.Angle();
    if (ctrl & 0x40) a = (m.IsSwap() ? -a : a) + m.Angle();
    a = 2 * F_PI - a;
    double char_ang = 0.0;
    if (!meas && (ctrl & 0x20))
        char_ang = a;
    else if (!meas && (ctrl & 0x10))
        char_ang = 1.5707963267;
    if (g_set.eangle && !s.symbol) a += g_set.upt_ang;
    const bool paper = !s.symbol && (s.drawing->GetDEM()->GetBlkFlag(blk) & BLKFLAG_PAPER);
    auto map = [&](const PT& q) { return m.Apply(paper ? s.paper_inv.Apply(q) : q); };
    const PT base = map(e.pts[0]);
    PT c[4];
    int n;
    if (meas) {
        n = MeasStrPolygon(text, e.Meas(), base, height, a, c);
        const double div = s.drawing->GetDEMDRW()->Deco().circle * F_LENGTH(c[0], c[2]);
        // A degenerate outline or no circle factor leaves the height as it is.
        if ((attr.DCode() & 0x01) && n > 0 && !F_ISZERO(div)) {
            height *= height / div;
            n = MeasStrPolygon(text, e.Meas(), base, height, a, c);
        }
    } else {
        // The column form only when the character angle came from it.
        GENESTR str = e.Str();
        if (ctrl & 0x20) str.Ctrl(static_cast<uint8_t>(ctrl & ~0x10));
        n = GeneStrPolygon(text, str, base, height, a, c);
    }
    if (!WriteFont(font) || !WriteMojiSize(height) || !WriteMojiAng(char_ang)) return 0;
    if (n <= 0 || !vxrfile101::PointInRect101(c[std::min(n, 4) - 1])) return 1;
    const PT lead = map(attr.LTarget());
    const PT d(c[0].x - c[3].x, c[0].y - c[3].y);
    auto plus = [](const PT& p, const PT& q, double k) { return PT(p.x + k * q.x, p.y + k * q.y); };
    PT p1 = c[0], p2 = c[1];
    if (!meas && (ctrl & 0x10) && (ctrl & 0x04)) {
        p1 = c[3];
        p2 = c[0];
    } else if (!meas && (ctrl & 0x10) && (ctrl & 0x08)) {
        p1 = plus(c[3], d, 1);
        p2 = plus(c[0], d, 1);
    } else if (!meas && (ctrl & 0x10)) {
        p1 = plus(c[3], d, -1);
        p2 = plus(c[0], d, -1);
    } else if (ctrl & 0x04) {
        p1 = c[3];
        p2 = c[2];
    } else if (ctrl & 0x08) {
        p1 = plus(c[3], d, -1);
        p2 = plus(c[2], d, -1);
    }
    // MOJI and the decorations are written unchecked: a failed line shows
    // at the next checked line of the run.
    vxrfile101::WriteMoji(p1, p2, text);
    const uint8_t deco = attr.DCode();
    const double sz = s.mojisize;
    if (deco & 0x08) {
        const uint8_t la = attr.LArrow();
        vxrfile101::WriteSenKind(0);
        vxrfile101::WriteYPos(1);
        vxrfile101::WriteYKind(static_cast<uint16_t>(ArwFlgToYkind(la)));
        vxrfile101::WriteYSize((la & 0x01) ? s.arrow_r2 : s.arrow_size);
        if (la & 0x10)
            WriteHiki(lead, p2, p1, 1);
        else
            WriteHiki(lead, p1, p2, 0);
        return 1;
    }
    if (deco & 0x02) {
        const PT t1 = Dst(p1, p2, sz), t2 = Dst(p2, t1, F_LENGTH(p1, p2));
        vxrfile101::WriteLine(p1, p2);
        vxrfile101::WriteLine(p2, t1);
        vxrfile101::WriteLine(t1, t2);
        vxrfile101::WriteLine(t2, p1);
    }
    if (deco & 0x04) vxrfile101::WriteLine(p1, p2);
    if (deco & 0x01) {
        const PT t = Dst(p1, p2, sz);
        vxrfile101::WriteCir(Mid(p1, t), F_LENGTH(p1, t) * 0.5);
    }
    return 1;
}

int WriteElmOld(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (e.code == ELM_REF) return WriteRefOld(blk, e, m, with_layer);
    return WriteTextOld(blk, e, m, with_layer);
}

// The writer walks a drawing; the caller's element store and painter are
// lent to one for the run and never owned by it.
struct LentDrawing {
    ZUMEN z;
    LentDrawing(DEM& dem, DEMDRW& drw) {
        z.dem.reset(&dem);
        z.drw.reset(&drw);
    }
    ~LentDrawing() {
        (void)z.dem.release();
        (void)z.drw.release();
    }
    LentDrawing(const LentDrawing&) = delete;
    LentDrawing& operator=(const LentDrawing&) = delete;
};

int Run(RECTX& out_rect, MTRX& paper_m, MTRX& page_m, DEM& dem, DEMDRW& painter, const char* path,
        const char* paper_name, int clip) {
    State& s = S();
    ReadSettings();
    s.paper = paper_m;
    s.paper_inv = paper_m.Inverse();
    LentDrawing lent(dem, painter);
    s.drawing = &lent.z;
    s.cond = nullptr;
    s.cur_name = path ? path : "";
    s.prev_name.clear();
    s.out.reset();
    s.error = 0;
    int ok = 0;
    try {
        if (!s.cur_name.empty()) {
            auto out = std::make_unique<win::AtomicFileWriter>(s.cur_name);
            if (out->ok()) s.out = std::move(out);
        }
        if (!s.out) {
            s.error = 1;
        } else {
            vxrfile101::ResetState();
            s.oldest = true;
            s.pen_by_width = !g_set.form;
            s.all_pages = g_set.keslo != 0;
            s.type = g_set.keslo == 1 ? 2 : 0;
            s.page = static_cast<uint8_t>(g_page);
            s.other_elm = WriteElmOld;
            s.clip = clip != 0;
            for (int k = 1; k <= 7; ++k)
                for (int j = 0; j < 3; ++j) s.pitch[k][j] = painter.Pitches().Get(k, j);
            s.arrow_r2 = 2 * painter.Arrow().radius;
            s.arrow_size = painter.Arrow().first_size;
            vxrfile101::DiskFreeCheck();
            g_expanding.clear();
            ok = vxrfile101::WriteHeader101(out_rect, page_m, paper_name ? paper_name : "") &&
                 vxrfile101::WriteZukei101() && vxrfile101::WriteEnd101();
            if (ok && !vxrfile101::FinishOutput()) ok = 0;
            if (!ok && s.error == 0) s.error = 3;
            if (ok) vxrfile101::ReportLeftOut("VxrWrite");
        }
    } catch (...) {
        ok = 0;
        if (s.error == 0) s.error = 3;
    }
    vxrfile101::AbandonOutput();
    s.drawing = nullptr;
    s.other_elm = nullptr;
    s.oldest = false;
    s.all_pages = false;
    g_expanding.clear();
    ErrorCode() = s.error;
    return ok;
}

}  // namespace

}  // namespace vxrlibwrite

extern "C" unsigned char VxrWrite2(RECTX& outRect, MTRX& paperMatrix, MTRX& pageMatrix, DEM& dem,
                                   DEMDRW& painter, char* path, char* paperName, int clip, VxrFilter filter,
                                   void* user) {
    vxrlibwrite::g_filter = filter;
    vxrlibwrite::g_user = user;
    const int rc = vxrlibwrite::Run(outRect, paperMatrix, pageMatrix, dem, painter, path, paperName, clip);
    vxrlibwrite::g_filter = nullptr;
    vxrlibwrite::g_user = nullptr;
    return static_cast<unsigned char>(rc);
}

extern "C" unsigned char VxrWrite(XPSW& page, DEM& dem, DEMDRW& painter, char* path, char* paperName,
                                  VxrFilter filter, void* user) {
    RECTX rect = page.GetPAreaMax();
    MTRX paper = page.PageMtrx();
    MTRX page_m = page.PageMtrx();
    vxrlibwrite::g_page = static_cast<uint16_t>(page.Page() + 1);
    return VxrWrite2(rect, paper, page_m, dem, painter, path, paperName, 0, filter, user);
}
