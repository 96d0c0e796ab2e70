// Module DXFIMAIN, texts: places a TEXT (or ATTRIB) by its justification and
// an MTEXT by its attachment point, estimating the text's length from its
// character counts and the font's width factors, and writes the text chain
// as draft texts with their over- and underlines.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"

namespace {

constexpr double PI = drfcnv::kPi;
constexpr double HALF_PI = drfcnv::kHalfPi;
constexpr double PI_3_2 = 4.712388980384691;

// Over- and underlined character columns of the text being written (0: none).
struct text_lines {
    int16_t os = 0, oe = 0, us = 0, ue = 0;
};
text_lines TL;

void Counts(std::string_view s, int32_t& half, int32_t& full) {
    half = full = 0;
    for (size_t i = 0; i < s.size(); i += strsrv::CharLen(s, i)) ++(strsrv::CharLen(s, i) == 2 ? full : half);
}

double TextLength(std::string_view text, bool half_font, double Siz, double HScl, double AScl) {
    int32_t half = 0, full = 0;
    Counts(text, half, full);
    return half * Siz * HScl / (half_font ? 2 : 1) + full * Siz * AScl;
}

// The segment s-e covering character columns sc..ec of Moji, moved sideways
// by size + 0.1 for an overline (kind 1).
void STRING_LINE_CALC(int16_t kind, std::string_view Moji, double size, int16_t sc, int16_t ec, double& xs,
                      double& ys, double& xe, double& ye) {
    const double offset = kind == 1 ? size + 0.1 : 0;
    const double len = std::hypot(xe - xs, ye - ys);
    int32_t half = 0, full = 0;
    Counts(Moji, half, full);
    const int32_t chars = half + full;
    if (len <= 0 || chars <= 0) return;
    const double cell = len / chars, ux = (xe - xs) / len, uy = (ye - ys) / len;
    const double x0 = xs, y0 = ys;
    xs = x0 + ux * (sc - 1) * cell;
    ys = y0 + uy * (sc - 1) * cell;
    xe = x0 + ux * ec * cell;
    ye = y0 + uy * ec * cell;
    GM_LMOV(xs, ys, xe, ye, offset);
}

// The bytes of the MTEXT code at `i` that has a parameter (a backslash and
// C, F, H, T, Q, W or A in either case, or p, the parameter up to its ";"
// within 80 bytes, as the text service removes it), or 0 for any other (a
// code letter without its ";" is text).
size_t ParamCodeLength(const std::string& text, size_t i) {
    if (i + 1 >= text.size() || text[i] != '\\') return 0;
    constexpr std::string_view CODES = "CFHTQWA";
    const char letter = text[i + 1];
    if (letter != 'p' &&
        CODES.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))) == CODES.npos)
        return 0;
    const size_t param = i + 2;
    for (size_t j = param; j < text.size();) {
        const size_t n = strsrv::CharLen(text, j);
        if (j + n - param > 80) break;
        j += n;
        if (n == 1 && text[j - 1] == ';') return j - i;
    }
    return 0;
}

// The text services take at most 255 bytes: a longer text goes through them
// in pieces cut on character boundaries, never inside a "%%" code or a
// backslash code, nor (in an MTEXT) inside a code's parameter or an escaped
// backslash, so that each code is removed whole; an MTEXT piece also ends
// after a paragraph break. An MTEXT is read from the start of each piece on
// as the text service reads it, an escaped backslash being no code.
size_t PieceEnd(const std::string& text, size_t pos, bool paragraphs) {
    size_t end = pos;
    while (end < text.size() && end + strsrv::CharLen(text, end) - pos <= 255) {
        const size_t n = strsrv::CharLen(text, end);
        if (paragraphs && n == 1 && text[end] == '\\' && end + 1 < text.size() &&
            strsrv::CharLen(text, end + 1) == 1 && end + 2 - pos <= 255) {
            const char letter = text[end + 1];
            end += 2;  // a code, or an escaped character, whole
            if (letter == 'P' || (letter == 'p' && ParamCodeLength(text, end - 2) == 0)) return end;
            continue;
        }
        end += n;
    }
    if (end >= text.size()) return end;
    // A code begun within the last bytes of the piece, or whose parameter
    // runs past its end, starts the next one.
    size_t code = end;
    for (size_t i = pos; i < end;) {
        const size_t n = strsrv::CharLen(text, i);
        if (paragraphs && n == 1 && text[i] == '\\' && i + 1 < end && text[i + 1] == '\\') {
            i += 2;  // an escaped backslash
            continue;
        }
        if ((paragraphs && i + ParamCodeLength(text, i) > end) ||
            (i + 8 > end &&
             (text[i] == '\\' || (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')))) {
            code = i;
            break;
        }
        i += n;
    }
    return code > pos ? code : end;
}

bool BlankText(const std::string& text) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = PieceEnd(text, pos, false);
        if (!STRINGSPACECHECK(std::string_view(text).substr(pos, end - pos))) return false;
        pos = end;
    }
    return true;
}

std::string MtextPlain(const std::string& text) {
    std::string out;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = PieceEnd(text, pos, true);
        std::string piece = text.substr(pos, end - pos);
        int16_t arange = 0;
        MULTITEXTSEP(piece, arange);
        out += piece;
        pos = end;
    }
    return out;
}

// The control codes of a TEXT converted; the over- and underlined columns of
// the whole text, the first start and the last end found in its pieces.
void TextCodes(std::string& text, text_lines& lines) {
    if (text.size() <= 255) {
        DXF_STR_CHANGE(text, lines.os, lines.oe, lines.us, lines.ue);
        return;
    }
    std::string out;
    int32_t before = 0;
    lines = {};
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = PieceEnd(text, pos, false);
        std::string piece = text.substr(pos, end - pos);
        text_lines l;
        DXF_STR_CHANGE(piece, l.os, l.oe, l.us, l.ue);
        auto join = [before](int16_t s, int16_t e, int16_t& js, int16_t& je) {
            if (s > 0 && js == 0) js = static_cast<int16_t>(std::min<int32_t>(INT16_MAX, before + s));
            if (e > 0) je = static_cast<int16_t>(std::min<int32_t>(INT16_MAX, before + e));
        };
        join(l.os, l.oe, lines.os, lines.oe);
        join(l.us, l.ue, lines.us, lines.ue);
        int32_t half = 0, full = 0;
        Counts(piece, half, full);
        before += half + full;
        out += piece;
        pos = end;
    }
    text.swap(out);
}

}  // namespace

void STRING_HAITI(DBCB& dbcb, int16_t font, double dir, std::string_view text, bool tate, double AScl,
                  double HScl, double& Siz, double& sx, double& sy, double& ex, double& ey) {
    Siz = std::fabs(Siz);
    if (tate) dir += PI_3_2;
    double STRLEN = 0;
    if (tate) {
        int32_t half = 0, full = 0;
        Counts(text, half, full);
        STRLEN = Siz * (half + full);
    } else {
        STRLEN = TextLength(text, DB_FONTHANKAKUOK(dbcb, font), Siz, HScl, AScl);
    }
    const int16_t p71 = GET_PARA_INT(71), p72 = GET_PARA_INT(72), p73 = GET_PARA_INT(73);
    const bool mirrored = (p71 & 2) != 0, upside_down = (p71 & 4) != 0;
    const double DIST = mirrored ? -STRLEN : STRLEN;
    switch (p72) {
        case 0: {
            if (p73 == 0) {
                ex = sx;
                ey = sy;
            }
            sx = ex;
            sy = ey;
            ex = sx + DIST;
            ey = sy;
            GM_PLOT(sx, sy, ex, ey, dir);
            break;
        }
        case 1:
        case 4: {
            double nx = ex - STRLEN / 2, ny = ey;
            GM_PLOT(ex, ey, nx, ny, dir);
            sx = nx;
            sy = ny;
            ex = sx + STRLEN;
            ey = sy;
            GM_PLOT(sx, sy, ex, ey, dir);
            break;
        }
        case 2: {
            double nx = ex - DIST, ny = ey;
            GM_PLOT(ex, ey, nx, ny, dir);
            sx = nx;
            sy = ny;
            break;
        }
        default:
            break;
    }
    if (p73 == 3) GM_LMOV(sx, sy, ex, ey, upside_down ? Siz : -Siz);
    if (p73 == 2) GM_LMOV(sx, sy, ex, ey, upside_down ? Siz * 0.5 : -Siz * 0.5);
}

void MTEXTHAITI(DBCB& dbcb, std::string_view text, int16_t Atach, int16_t DrwDir, int16_t font, double Siz,
                double AScl, double HScl, bool tate, double& dir, double& sx, double& sy, double& ex,
                double& ey) {
    if (DrwDir == 5) DrwDir = tate ? 3 : 1;
    const bool half = DB_FONTHANKAKUOK(dbcb, font) && DrwDir != 3 && DrwDir != 4;
    const double STRLEN = TextLength(text, half, Siz, HScl, AScl);
    const double STRANG = std::hypot(ex - sx, ey - sy) > 0.00001 ? P_ATAN(ex - sx, ey - sy) : 0;
    // Without a valid attachment point the text hangs from its top left.
    if (Atach < 1 || Atach > 9) Atach = 1;
    const bool upright = DrwDir == 3 || DrwDir == 4;
    const double W = upright ? Siz : STRLEN, H = upright ? STRLEN : Siz;
    double top = sy, bottom = sy - H;
    if (Atach >= 4 && Atach <= 6) {
        top = sy + H / 2;
        bottom = sy - H / 2;
    } else if (Atach >= 7) {
        top = sy + H;
        bottom = sy;
    }
    double left = sx, right = sx + W;
    if (Atach % 3 == 2) {
        left = sx - W / 2;
        right = sx + W / 2;
    } else if (Atach % 3 == 0) {
        left = sx - W;
        right = sx;
    }
    double LT[2] = {left, top}, RT[2] = {right, top}, LB[2] = {left, bottom}, RB[2] = {right, bottom};
    if (std::fabs(STRANG) > 0.00001)
        for (double* c : {LT, RT, LB, RB}) GM_PLOT(sx, sy, c[0], c[1], STRANG);
    auto set = [&](const double* s, const double* e, double d) {
        sx = s[0];
        sy = s[1];
        ex = e[0];
        ey = e[1];
        dir = d;
    };
    switch (DrwDir) {
        case 1:
            set(LB, RB, 0);
            break;
        case 2:
            set(RT, LT, PI);
            break;
        case 3:
            set(LT, LB, HALF_PI);
            break;
        case 4:
            set(RB, RT, PI_3_2);
            break;
        default:
            break;
    }
}

bool TEXT_SHAPE_BUILD(DBCB& dbcb, bool in_insert, shape_rec& shap) {
    std::string P1 = GET_PARA_STR(1);
    TL = {};
    if (BlankText(P1)) return false;
    TextCodes(P1, TL);
    if (BlankText(P1)) return false;
    if (P1.size() > STR_TEXT_MAX) {
        // The text chain holds 8,000 bytes, as an MTEXT's text does.
        P1.resize(strsrv::CutPoint(P1, STR_TEXT_MAX));
        DXFIN_CAP_REACHED("a TEXT of more than 8000 bytes is cut there");
    }
    shap.prm_kind = PKD_STRING;
    double hscl = 1, ascl = 1;
    bool tate = false, tfnt = false;
    FONT_GET(GET_PARA_STR(7), shap.string.font, hscl, ascl, tate, tfnt);
    double size = GET_PARA_REAL(40);
    double angle_deg = GET_PARA_REAL(50);
    double sx = GET_PARA_REAL(10), sy = GET_PARA_REAL(20), z1 = GET_PARA_REAL(30);
    double ex = GET_PARA_REAL(11), ey = GET_PARA_REAL(21), z2 = GET_PARA_REAL(31);
    if (in_insert) {
        INSERT_TRAN_POINT(sx, sy, z1);
        INSERT_TRAN_POINT(ex, ey, z2);
        INSERT_TRAN_LENGTH(size);
        // The block's rotation turns the text with it.
        INSERT_TRAN_ANGLE(angle_deg);
    }
    const int16_t p72 = GET_PARA_INT(72);
    if ((p72 == 3 || p72 == 5) && GSAM_PNT(sx, sy, ex, ey)) PARAM_BUFF_PUT(72, "0");
    STRING_HAITI(dbcb, shap.string.font, angle_deg / 180.0 * PI, P1, tate, ascl, hscl, size, sx, sy, ex, ey);
    OCS_TO_WCS(sx, sy, z1);
    OCS_TO_WCS(ex, ey, z2);
    shap.string.size = size;
    shap.string.ratio = 1.0;
    shap.string.dir = tate ? HALF_PI : 0;
    STR_BUFF_PUT(shap.string.font, DB_FONTHANKAKUOK(dbcb, shap.string.font), tate, tfnt, hscl, 1.0, ascl,
                 size, 1.0, GET_PARA_REAL(51) / 180.0 * PI, sx, sy, ex, ey, P1);
    return true;
}

bool MTEXT_SHAPE_BUILD(DBCB& dbcb, bool in_insert, shape_rec& shap) {
    TL = {};
    bool cut = false;
    std::string text = LONG_TEXT_GET(cut);
    if (cut) DXFIN_CAP_REACHED("an MTEXT of more than 8000 bytes is cut there");
    if (BlankText(text)) return false;
    text = MtextPlain(text);
    if (text.empty() || BlankText(text)) return false;
    shap.prm_kind = PKD_STRING;
    shap.string.ratio = 1.0;
    double hscl = 1, ascl = 1;
    bool tate = false, tfnt = false;
    FONT_GET(GET_PARA_STR(7), shap.string.font, hscl, ascl, tate, tfnt);
    double size = GET_PARA_REAL(40);
    double sx = GET_PARA_REAL(10), sy = GET_PARA_REAL(20), sz = GET_PARA_REAL(30);
    double dx = GET_PARA_REAL(11), dy = GET_PARA_REAL(21), dz = GET_PARA_REAL(31);
    // Without a direction vector the text runs along its rotation in degrees,
    // which is 0 (along x) when the file gives none.
    if (std::hypot(dx, dy) <= 0.00001) {
        const double a = GET_PARA_REAL(50) / 180.0 * PI;
        dx = std::cos(a);
        dy = std::sin(a);
    }
    double ex = sx + dx, ey = sy + dy, ez = sz + dz;
    if (in_insert) {
        INSERT_TRAN_POINT(sx, sy, sz);
        INSERT_TRAN_POINT(ex, ey, ez);
        INSERT_TRAN_LENGTH(size);
    }
    double dir = 0;
    MTEXTHAITI(dbcb, text, GET_PARA_INT(71), GET_PARA_INT(72), shap.string.font, size, ascl, hscl, tate, dir,
               sx, sy, ex, ey);
    shap.string.size = size;
    shap.string.dir = dir;
    STR_BUFF_PUT(shap.string.font, DB_FONTHANKAKUOK(dbcb, shap.string.font), tate, tfnt, hscl, 1.0, ascl,
                 size, 1.0, 0, sx, sy, ex, ey, text);
    return true;
}

void TEXT_LINE_COLM_GET(int16_t& os, int16_t& oe, int16_t& us, int16_t& ue) {
    os = TL.os;
    oe = TL.oe;
    us = TL.us;
    ue = TL.ue;
}

void STRING_CHAIN_PUT(DBCB& cb, const shape_rec& rec) {
    shape_rec r;
    std::memcpy(&r, &rec, sizeof r);
    int16_t os = 0, oe = 0, us = 0, ue = 0;
    TEXT_LINE_COLM_GET(os, oe, us, ue);
    int32_t before = 0;  // characters of the pieces already written
    std::string text;
    double slant = 0;
    int16_t font = 0;
    double size = 0, ratio = 0, sx = 0, sy = 0, ex = 0, ey = 0;
    // The record's fields are packed: the piece is read into aligned copies.
    for (int16_t n = 1; STR_BUFF_GET(n, font, size, ratio, slant, sx, sy, ex, ey, text); ++n) {
        r.string.font = font;
        r.string.size = size;
        r.string.ratio = ratio;
        r.string.sx = sx;
        r.string.sy = sy;
        r.string.ex = ex;
        r.string.ey = ey;
        r.string.italic = std::fabs(slant) > 1e-05;
        r.string.basepnt = BPNT_LB;
        TRAN_POINT_AT(cb, &r.string.sx, &r.string.sy);
        TRAN_POINT_AT(cb, &r.string.ex, &r.string.ey);
        TRAN_LENGTH_AT(cb, &r.string.size);
        const bool vertical = STR_BUFF_ISTATEFONT() || STR_BUFF_ISTATEGAKI();
        r.string.dir = vertical ? HALF_PI : 0;
        if (vertical) {
            sx = r.string.sx;
            sy = r.string.sy;
            ex = r.string.ex;
            ey = r.string.ey;
            GM_LMOV(sx, sy, ex, ey, -r.string.size / 2.2);
            r.string.sx = sx;
            r.string.sy = sy;
            r.string.ex = ex;
            r.string.ey = ey;
        }
        int32_t half = 0, full = 0;
        Counts(text, half, full);
        const int32_t chars = half + full;
        // The columns of the whole text, counted within this piece.
        for (int16_t kind : {int16_t{1}, int16_t{2}}) {
            const int32_t a = kind == 1 ? os : us, b = kind == 1 ? oe : ue;
            if (a <= 0 && b <= 0) continue;
            const int32_t sc = std::max<int32_t>(a, before + 1) - before;
            const int32_t ec = std::min<int32_t>(b, before + chars) - before;
            if (sc < 1 || ec < sc) continue;
            shape_rec l{};
            l.prm_kind = PKD_Line;
            l.line.h.layno = r.string.h.layno;
            l.line.h.vfno = r.string.h.vfno;
            l.line.h.penno = r.string.h.penno;
            JISSEN_SET(l.line.lt);
            double xs = r.string.sx, ys = r.string.sy, xe = r.string.ex, ye = r.string.ey;
            STRING_LINE_CALC(kind, text, r.string.size, static_cast<int16_t>(sc), static_cast<int16_t>(ec),
                             xs, ys, xe, ye);
            l.line.xs = xs;
            l.line.ys = ys;
            l.line.xe = xe;
            l.line.ye = ye;
            if (RECORD_WRITABLE(l)) {
                DB_WRITE_EX(cb, l);
                DB_SKP(cb);
            }
        }
        before += chars;
        if (RECORD_WRITABLE(r)) {
            DB_WRITE_EX(cb, r);
            DB_STR_WRITE(cb, text);
            DB_SKP(cb);
        }
    }
}
