// Module VXROATTR: the attribute state of the VXR writer and the attribute
// records. A record is written only when its value differs from the one last
// written; CURRENT_INIT gives the start values of every conversion. The
// colour of the last CLRV is shared by pens and paint colours.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "draftdb/draftdb.h"
#include "draftdb/dxfcolours.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/pidbuff.h"
#include "vxrout.h"

namespace {

vxr_attr_state STATE;

// The bytes of an attribute record's line.
constexpr size_t kLineBytes = 80;

void Line(const std::string& text) { VXR_WRITE_LINE(text, kLineBytes); }

// The line of a keyword and whole numbers ("CLRV,255,0,0"): the text of
// Line(key + INT_TO_STR(v1) + "," + ...), made without a string per number.
// A keyword of up to 16 bytes and up to three numbers of up to 20
// characters each fit in the buffer.
template <size_t K, size_t N>
void IntsLine(const char (&key)[K], const int64_t (&values)[N]) {
    static_assert(K - 1 <= 16 && N <= 3, "the line's buffer holds a short keyword and up to three numbers");
    char text[16 + 3 * 21];
    std::memcpy(text, key, K - 1);
    char* p = text + (K - 1);
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) *p++ = ',';
        p = std::to_chars(p, text + sizeof text, values[i]).ptr;
    }
    VXR_WRITE_LINE(std::string_view(text, static_cast<size_t>(p - text)), kLineBytes);
}

bool SameColour(const DB_RGBX& a, const DB_RGBX& b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// Writes a CLRV when the colour differs from the last one written.
bool WriteColour(const DB_RGBX& c) {
    if (STATE.CUR_RGB_SET && SameColour(c, STATE.CUR_RGB)) return false;
    STATE.CUR_RGB = c;
    STATE.CUR_RGB_SET = true;
    IntsLine("CLRV,", {c.R, c.G, c.B});
    return true;
}

void WRITE_ATTRIBUTE_WIDTH(DBCB& cb, int16_t n) {
    float w = 0;
    uint8_t pixel = 0;
    if (!DB_GET_LWIDTHINFO(cb, n, w, pixel) || SAME_VALUE_SHORTREAL(w, STATE.CUR_WIDTH)) return;
    STATE.CUR_WIDTH = w;
    // The width times 100 at the width's own precision: 0.35 gives 35, and
    // 0.53 gives 53 (as a 4-byte product it is 52.999996).
    Line("WIDTHV," + SHORTREAL_TO_INTSTR(w, 2));
}

// The colour of the pen: the draft's colour entry, or, in a draft without
// one (as a draft made from a DXF file is), the DXF colour the pen number
// stands for (pen 256: its layer's). A pen of no known colour writes no CLRV
// and is told when the conversion ends.
void WRITE_ATTRIBUTE_COLOR(DBCB& cb, int16_t pen) {
    DB_RGBX c{};
    bool by_layer = false;
    const draftdb::PenColourFrom from = draftdb::PenColour(cb, pen, STATE.CUR_SOU, c, &by_layer);
    STATE.PEN_LAYER = by_layer ? STATE.CUR_SOU : -1;
    STATE.PEN_UNKNOWN = from == draftdb::PenColourFrom::Unknown;
    if (STATE.PEN_UNKNOWN) {
        STATE.PENS_UNKNOWN.insert(pen);
        return;
    }
    if (from == draftdb::PenColourFrom::Dxf) STATE.PENS_DXF.insert(pen);
    if (WriteColour(c)) STATE.CUR_CLR = -1;
}

void PenGroup(DBCB& cb, int16_t pen) {
    // A pen that took its layer's colour is written again on another layer.
    if (pen != STATE.CUR_PEN || (STATE.PEN_LAYER >= 0 && STATE.PEN_LAYER != STATE.CUR_SOU)) {
        STATE.CUR_PEN = pen;
        WRITE_ATTRIBUTE_PEN(cb, pen);
    }
    if (STATE.PEN_UNKNOWN) ++STATE.FIGURES_UNKNOWN;
}

bool IsKnownFont(int32_t f) {
    for (int32_t k : {0, 1, 2, 10, 11, 12, 98, 99, 100, 101})
        if (f == k) return true;
    return false;
}

void WRITE_ATTRIBUTE_FONT(DBCB& cb, int16_t f) {
    IntsLine("FONT,", {IsKnownFont(f) ? f : 101});
    int16_t hankaku = 0, err = 1;
    std::string name1, name2;
    DB_GETQOBFONTINFOMATION(cb, f, hankaku, name1, name2, err);
    // The face name is an unquoted field, which readers end at a comma: it
    // is made fit for one, and for the line.
    constexpr std::string_view key = "FONTEX,";
    Line(std::string(key) +
         PLAIN_NAME(err == 0 ? name2 : std::string("ＭＳ ゴシック"), "FONTEX", kLineBytes - key.size()));
}

void FontOnChange(DBCB& cb, int16_t font) {
    if (font == STATE.CUR_FONT) return;
    STATE.CUR_FONT = font;
    WRITE_ATTRIBUTE_FONT(cb, font);
}

// A real state value: the record is written when the value differs.
bool Changed(double& state, double v) {
    if (SAME_VALUE(state, v)) return false;
    state = v;
    return true;
}

bool Changed(int32_t& state, int32_t v) {
    if (state == v) return false;
    state = v;
    return true;
}

int32_t BASEPOINT_TO_NUMBER(uint8_t b) { return b <= BPNT_RT ? b + 1 : 1; }

bool IS_SAME_CURRENT_SEGS(int16_t k, int16_t c, const float v[10]) {
    if (k < 0 || k > 6) return true;
    const auto& h = STATE.CUR_HASEN[k];
    if (c != h.segcnt) return false;
    for (int i = 0; i < c && i < 10; ++i)
        if (!SAME_VALUE_SHORTREAL(v[i], h.segs[i])) return false;
    return true;
}

void SET_CURRENT_SEGS(int16_t k, int16_t c, const float v[10]) {
    if (k < 0 || k > 6) return;
    auto& h = STATE.CUR_HASEN[k];
    h.segcnt = static_cast<uint8_t>(c);
    for (int i = 0; i < 10; ++i) h.segs[i] = i < c ? v[i] : 0.0f;
}

void MAKE_SEN_STRING_SEGS(int16_t k, const float v[10], std::string& s) {
    if (s.empty()) s = MAKE_SEN_STRING_LNO(k);
    s += "," + SHORTREAL_TO_ATTRSTR(v[0]) + "," + SHORTREAL_TO_ATTRSTR(v[1]);
    if (k > 2) s += "," + SHORTREAL_TO_ATTRSTR(v[2]);
}

void GET_LINE_ATTRIBUTE(DBCB& cb, int16_t id) {
    int16_t pen = 0, k = 0;
    uint8_t segcnt = 0;
    float v[10] = {};
    std::string name;
    if (GET_ATT_LINE_DETAIL(cb, id, pen, k, segcnt, v, name) != 0) return;
    const int16_t c = std::min<int16_t>(segcnt, 10);
    PenGroup(cb, pen);
    std::string s, x;
    if (k != STATE.CUR_SEN) {
        STATE.CUR_SEN = k;
        s = MAKE_SEN_STRING_LNO(k);
        x = MAKE_SENEX_STRING(k, name, c, v);
    }
    if (k >= 0 && k <= 6 && !IS_SAME_CURRENT_SEGS(k, c, v)) {
        SET_CURRENT_SEGS(k, c, v);
        if (k >= 2 && k <= 5) MAKE_SEN_STRING_SEGS(k, v, s);
        if (x.empty()) x = MAKE_SENEX_STRING(k, name, c, v);
    }
    if (!s.empty()) Line(s);
    if (!x.empty()) Line(x);
}

void GET_STRING_ATTRIBUTE(DBCB& cb, int16_t id) {
    int16_t pen = 0, font = 0;
    double height = 0, ratio = 0, slant = 0, spacing = 0;
    uint8_t bpnt = 0;
    if (GET_ATT_SYMB_DETAIL(cb, id, pen, font, height, ratio, slant, bpnt, spacing) != 0) return;
    PenGroup(cb, pen);
    FontOnChange(cb, font);
    if (Changed(STATE.CFONT_SIZ, height)) Line("MOJISIZE," + ATTR_TO_STR(height));
    if (Changed(STATE.CUR_RATIO, ratio)) Line("MOJISIZEHI," + LONGREAL_TO_STR_KETA(ratio, 3));
    const bool italic = std::fabs(slant) > 1e-5;
    if (italic != STATE.CUR_ITALIC) {
        STATE.CUR_ITALIC = italic;
        Line(std::string("FONTFLAG,B0I") + BOOLEAN_TO_STR(italic) + "U0");
    }
    if (bpnt != STATE.CUR_MOJIPNT) {
        STATE.CUR_MOJIPNT = bpnt;
        IntsLine("MOJIPNT,", {BASEPOINT_TO_NUMBER(bpnt)});
    }
}

void GET_CSTRING_ATTRIBUTE(DBCB& cb, int16_t id) {
    int16_t pen = 0, font = 0;
    double height = 0;
    GET_ATT_SYMB(cb, id, pen, font, height);
    PenGroup(cb, pen);
    FontOnChange(cb, font);
    if (Changed(STATE.CMOJI_SIZ, height)) Line("CMOJISIZE," + ATTR_TO_STR(height));
}

void GET_MARK_ATTRIBUTE(DBCB& cb, int16_t id) {
    int16_t pen = 0, mark = 0;
    double size = 0;
    GET_ATT_MARK(cb, id, pen, mark, size);
    PenGroup(cb, pen);
    if (Changed(STATE.CUR_PLOT, mark)) IntsLine("PMK,", {mark});
    if (Changed(STATE.CPM_SIZ, size)) Line("PMSIZE," + ATTR_TO_STR(size));
}

void GET_SYMBOL_ATTRIBUTE(DBCB& cb, int16_t id) {
    int16_t pen = 0, font = 0;
    double size = 0;
    GET_ATT_SYMB(cb, id, pen, font, size);
    PenGroup(cb, pen);
    if (Changed(STATE.CSYMB_SIZ, size)) Line("SYMBSIZE," + ATTR_TO_STR(size));
}

void GET_ARROW_ATTRIBUTE(DBCB& cb, int16_t id) {
    int16_t kind = 0, position = 0;
    double size = 0;
    GET_ATT_ARROW(cb, id, kind, position, size);
    if (kind < 0 || kind > 9) kind = 3;
    if (Changed(STATE.CUR_YKIND, kind)) IntsLine("YKIND,", {kind});
    if (Changed(STATE.CUR_YPOS, position)) IntsLine("YPOS,", {position});
    if (Changed(STATE.CUR_YSIZ, size)) Line("YSIZE," + ATTR_TO_STR(size));
}

void GET_FILL_ATTRIBUTE(DBCB& cb, int16_t id) {
    int16_t colour = 0, pattern = 0;
    GET_ATT_FACE(cb, id, colour, pattern);
    if (Changed(STATE.CUR_CLR, colour)) {
        IntsLine("PCOL,", {colour});
        DB_RGBX c{};
        if (DB_GET_FILLCLRINFO(cb, colour, c)) {
            RGBX pre{c.R, c.G, c.B, c.X};
            if (PAINTRGB_TO_PRERGB(pre)) c = {pre.R, pre.G, pre.B, pre.X};
            if (WriteColour(c)) STATE.CUR_PEN = -1;
        } else if (draftdb::DxfColour(colour, c.R, c.G, c.B)) {
            // A draft without its paint colour (made from a DXF file): the
            // DXF colour of the number, as for pens.
            STATE.PAINTS_DXF.insert(colour);
            if (WriteColour(c)) STATE.CUR_PEN = -1;
        }
    }
    if (Changed(STATE.CUR_PAT, pattern)) IntsLine("PPAT,", {pattern});
}

const struct {
    const char* japanese;
    const char* written;
} kLineNames[] = {
    {"破線", "dashed"},
    {"跳び破線", "dashed spaced"},
    {"一点長鎖線", "long dashed dotted"},
    {"二点長鎖線", "long dashed double-dotted"},
    {"三点長鎖線", "long dashed triplicate-dotted"},
    {"点線", "dotted"},
    {"一点鎖線", "chain"},
    {"二点鎖線", "chain double dash"},
    {"一点短鎖線", "dashed dotted"},
    {"一点二短鎖線", "double-dashed dotted"},
    {"二点短鎖線", "dashed double-dotted"},
    {"二点二短鎖線", "double-dashed double-dotted"},
    {"三点短鎖線", "dashed triplicate-dotted"},
    {"三点二短鎖線", "double-dashed triplicate-dotted"},
};

}  // namespace

vxr_attr_state& VXR_ATTR() { return STATE; }

void CURRENT_INIT() {
    STATE = vxr_attr_state{};
    STATE.CUR_SOU = -1;
    STATE.CUR_PEN = -1;
    STATE.CUR_WIDTH = 0.0f;
    STATE.CUR_RGB = {255, 0, 0, 0};
    STATE.CUR_RGB_SET = false;
    STATE.CUR_SEN = 99;
    STATE.CUR_FONT = 0;
    STATE.CFONT_SIZ = 1.2;
    STATE.CUR_RATIO = 0.0;
    STATE.CUR_ITALIC = false;
    STATE.CUR_MOJIPNT = BPNT_LB;
    STATE.CMOJI_SIZ = 4.0;
    STATE.CUR_PLOT = 3;
    STATE.CPM_SIZ = 1.5;
    STATE.CSYMB_SIZ = 2.0;
    STATE.CUR_YKIND = 3;
    STATE.CUR_YPOS = 2;
    STATE.CUR_YSIZ = 1.3;
    STATE.CUR_CLR = -1;
    STATE.CUR_PAT = -1;
    STATE.MOJI_ANG = STATE.CMOJI_ANG = STATE.SYMB_ANG = 0.0;
    STATE.PEN_LAYER = -1;
}

void WRITE_ATTRIBUTE_PEN(DBCB& cb, int16_t pen) {
    IntsLine("PEN,", {pen});
    int16_t width_no = 0, colour_no = 0;
    if (DB_GET_PENINFO(cb, pen, width_no, colour_no)) WRITE_ATTRIBUTE_WIDTH(cb, width_no);
    WRITE_ATTRIBUTE_COLOR(cb, pen);
}

namespace {
// "HEAD" + the numbers, as many as a log line (80 bytes) holds, then "...".
std::string NumbersLine(const std::string& head, const std::set<int32_t>& numbers, const std::string& tail) {
    std::string line = head;
    size_t shown = 0;
    for (int32_t n : numbers) {
        const std::string next = (shown == 0 ? "" : ",") + std::to_string(n);
        if (line.size() + next.size() + tail.size() + 4 > 80) {
            line += ",...";
            break;
        }
        line += next;
        ++shown;
    }
    return line + tail;
}
}  // namespace

void VXROUT_COLOURS_LOG() {
    if (!STATE.PENS_DXF.empty()) DOUT(NumbersLine("VXR: pens in their DXF colours: ", STATE.PENS_DXF, ""));
    if (!STATE.PAINTS_DXF.empty())
        DOUT(NumbersLine("VXR: paint colours in their DXF colours: ", STATE.PAINTS_DXF, ""));
    if (STATE.FIGURES_UNKNOWN > 0) {
        DOUT(
            NumbersLine("VXR: " + std::to_string(STATE.FIGURES_UNKNOWN) + " x figure without a colour (pens ",
                        STATE.PENS_UNKNOWN, ")"));
    }
}

void GET_ATTRIBUTE(DBCB& cb, int16_t group, int16_t id) {
    switch (group) {
        case 1: {
            int16_t pen = 0;
            GET_ATT_PNT(cb, id, pen);
            PenGroup(cb, pen);
            break;
        }
        case 2:
            GET_LINE_ATTRIBUTE(cb, id);
            break;
        case 3:
            GET_CSTRING_ATTRIBUTE(cb, id);
            break;
        case 4:
            GET_STRING_ATTRIBUTE(cb, id);
            break;
        case 5:
            GET_MARK_ATTRIBUTE(cb, id);
            break;
        case 10:
            GET_ARROW_ATTRIBUTE(cb, id);
            break;
        case 16:
            GET_FILL_ATTRIBUTE(cb, id);
            break;
        case 19:
            GET_SYMBOL_ATTRIBUTE(cb, id);
            break;
        default:
            break;
    }
}

std::string MAKE_SEN_STRING_LNO(int16_t k) { return "SEN," + INT_TO_STR(k == 5 || k == 6 ? 0 : k); }

std::string CONV_CAD_LINE_NAME(std::string_view name) {
    // Only a name of the SXF line types ("$$SXF" first) is translated.
    if (name.substr(0, 5) != "$$SXF") return std::string(name);
    const std::string_view rest = name.substr(5);
    for (const auto& n : kLineNames)
        if (rest == n.japanese) return n.written;
    return std::string(rest);
}

std::string MAKE_SENEX_STRING(int16_t k, std::string_view name, int16_t c, const float v[10]) {
    if (k < 0 || k > 6) return "";
    float vals[10] = {};
    int16_t count = std::min<int16_t>(std::max<int16_t>(c, 0), 10);
    for (int i = 0; i < count; ++i) vals[i] = v[i];
    if (k == 1) {
        count = 2;
        vals[0] = 0.25f;
        vals[1] = 1.5f;
    }
    std::string s = "SENEX,\"" + CONV_CAD_LINE_NAME(name) + "\"," + INT_TO_STR(count);
    // Each value times 100, truncated, judged at its 4-byte precision: 0.35 gives 35.
    for (int i = 0; i < count; ++i) s += "," + SHORTREAL_TO_INTSTR(vals[i], 2);
    return s;
}
