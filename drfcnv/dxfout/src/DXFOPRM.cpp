// DXF group writing and coordinate conversion (unit DXFOPRM): the group-line
// forms, the number formats, the groups every entity shares and the paper to
// entity coordinate conversion. It writes only through the section line writer
// (DXF_FILE_WRITE); the tables and entity writers of the same unit are in
// DXFOPRM_TABLES.cpp and DXFOPRM_ENTITY.cpp.
#include "dxfoprm.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/str_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfout.h"
#include "win/digits.h"
#include "win/sjis.h"

std::string CRLF = "\r\n";
int16_t COORD_MODE = COORD_ENTITY;
bool NON_COORD_TRAN = false;
int32_t FIRSTSTYLEHANDLE = 0;
bool GCLASSSEPFLG = true;
int16_t GSOLIDPNTCNT = 0;
coord_rec GSOLIDPNTS[4] = {};

namespace {
bool g_vorsan = false;
int32_t g_nonfinite = 0;

constexpr int16_t kWorkLayAddr = 512;  // current layer in the mode information

// The transform number of a primitive's layer: the drawing number on the
// VORSAN variant, else the layer (0 and below taken as layer 1).
int16_t TransformNo(DBCB& cb, int16_t layno) {
    if (layno <= 0) layno = 1;
    if (!g_vorsan) return layno;
    int16_t zuban = 0;
    DB_ZUBAN_GET(cb, zuban);
    return zuban;
}

// Entity name of a kind for group 0.
const char* EntityName(int16_t pkd) {
    switch (pkd) {
        case PKD_Point: return "POINT";
        case PKD_Line: return "LINE";
        case PKD_Arch: return "ARC";
        case PKD_Circle: return "CIRCLE";
        case PKD_POLY: return GETDXFVERSION() > 13 ? "LWPOLYLINE" : "POLYLINE";
        case PKD_VERTEX: return "VERTEX";
        case PKD_STRING: return "TEXT";
        case PKD_CSTRING:
        case PKD_MARK:
        case PKD_USymbol: return "INSERT";
        case PKD_PCLine: return "LEADER";
        case PKD_SZLine:
        case PKD_CSZLine: return "DIMENSION";
        case PKD_FILL: return "HATCH";
        case PKD_CONTA: return "SPLINE";
        case PKD_ELLIPSE_ENT:
        case PKD_ELLIPSE: return "ELLIPSE";
        default: return "";
    }
}

// Subclass marker of a kind for group 100.
const char* ClassMarker(int16_t pkd) {
    switch (pkd) {
        case PKD_Point: return "AcDbPoint";
        case PKD_Line: return "AcDbLine";
        case PKD_Arch: return "AcDbArc";
        case PKD_Circle: return "AcDbCircle";
        case PKD_POLY: return GETDXFVERSION() > 13 ? "AcDbPolyline" : "AcDb2dPolyline";
        case PKD_VERTEX: return "AcDbVertex";
        case PKD_STRING: return "AcDbText";
        case PKD_CSTRING:
        case PKD_MARK:
        case PKD_USymbol: return "AcDbBlockReference";
        case PKD_PCLine: return "AcDbLeader";
        case PKD_SZLine:
        case PKD_CSZLine: return "AcDbDimension";
        case PKD_FILL: return "AcDbHatch";
        case PKD_CONTA: return "AcDbSpline";
        case PKD_ELLIPSE_ENT:
        case PKD_ELLIPSE: return "AcDbEllipse";
        default: return "AcDbEntity";
    }
}

constexpr double kPow10[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr uint64_t kPow10Int[10] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};

using win::FixedDigits;

// Fixed point with keta decimals (0 to 9), half away from zero, for values
// whose integer part fits 64 bits, into out (at least 32 bytes); the end.
// The rounded fraction is printed as the integer it was rounded to, so no
// second rounding step can lose a digit.
char* FixedHalfAway(char* out, double value, int16_t keta) {
    keta = std::clamp<int16_t>(keta, 0, 9);
    // Integer conversions truncate, which for these non-negative values below
    // 2^63 is the whole part and the floor.
    // Both values are below 2^63, so the signed conversion (one instruction)
    // gives them.
    const double a = std::fabs(value);
    auto i = static_cast<uint64_t>(static_cast<int64_t>(a));
    const uint64_t scale = kPow10Int[keta];
    auto d = static_cast<uint64_t>(static_cast<int64_t>((a - static_cast<double>(i)) * kPow10[keta] + 0.5));
    if (d >= scale) {
        ++i;
        d -= scale;
    }
    char* p = out;
    if (value < 0 && (i != 0 || d != 0)) *p++ = '-';
    if (i < 100000000) {
        // The common whole part of up to eight digits, two at a time.
        const auto whole = static_cast<uint32_t>(i);
        const int n = whole < 10000 ? (whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : 4)
                                    : (whole < 100000 ? 5 : whole < 1000000 ? 6 : whole < 10000000 ? 7 : 8);
        FixedDigits(p, whole, n);
        p += n;
    } else {
        p = std::to_chars(p, out + 24, i).ptr;
    }
    if (keta > 0) {
        *p++ = '.';
        FixedDigits(p, static_cast<uint32_t>(d), keta);  // d < 10^keta <= 10^9
        p += keta;
    }
    return p;
}

// Integer part beyond 64 bits: the exact decimal expansion (a double that
// large has no fraction).
std::string WideReal(double value, int16_t keta) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp<int16_t>(keta, 0, 9));
    std::string s(buf, r.ptr);
    // A text that no DXF line can hold is given in exponent form instead.
    if (s.size() > 72) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 16);
        s.assign(buf, r.ptr);
    }
    return s;
}

// A finite value; a non-finite one is counted, logged and written as 0.
double Finite(double value) {
    if (std::isfinite(value)) return value;
    ++g_nonfinite;
    LOGOUT(0, "有限でない実数値を 0 として出力しました。");
    return 0.0;
}

// A real's text into out (kRealChars bytes); its length.
constexpr size_t kRealChars = 80;
size_t RealChars(char* out, double value, int16_t keta) {
    value = Finite(value);
    if (std::fabs(value) < 9.0e18) return static_cast<size_t>(FixedHalfAway(out, value, keta) - out);
    const std::string wide = WideReal(value, keta);
    const size_t n = std::min(wide.size(), kRealChars);
    std::copy_n(wide.data(), n, out);
    return n;
}

// Copies n bytes; most values are a few bytes long, and copying them in two
// overlapping words is cheaper than a call of the library's copy.
inline void CopyShort(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (size_t k = 0; k < n; ++k) to[k] = from[k];
    } else {
        std::memcpy(to, from, n);
    }
}

// The code lines of codes 0 to 999 without their LF: the code right-aligned
// in three characters and the CR, four bytes to copy at once.
constexpr auto kCodeText = [] {
    std::array<std::array<char, 4>, 1000> t{};
    for (int c = 0; c < 1000; ++c) {
        t[c][0] = c >= 100 ? static_cast<char>('0' + c / 100) : ' ';
        t[c][1] = c >= 10 ? static_cast<char>('0' + c / 10 % 10) : ' ';
        t[c][2] = static_cast<char>('0' + c % 10);
        t[c][3] = '\r';
    }
    return t;
}();

// A group code right-aligned in three characters, then CR LF; the length.
size_t CodeLine(char* out, int32_t code) {
    if (code >= 0 && code <= 999) {
        std::memcpy(out, kCodeText[code].data(), 4);
        out[4] = '\n';
        return 5;
    }
    char digits[16];
    const auto n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, code).ptr - digits);
    size_t pad = n < 3 ? 3 - n : 0;
    std::fill_n(out, pad, ' ');
    std::copy_n(digits, n, out + pad);
    out[pad + n] = '\r';
    out[pad + n + 1] = '\n';
    return pad + n + 2;
}
}  // namespace
void PUT_SRV_INIT(int16_t CoordMode, int16_t& RTN) {
    CRLF = "\r\n";
    COORD_MODE = CoordMode;
    g_vorsan = SYSTEMISVORSAN();
    NON_COORD_TRAN = false;
    g_nonfinite = 0;
    HANZENINIT();
}

void GRPSTR3(std::string& result, int32_t code) {
    char buf[20];
    result.assign(buf, CodeLine(buf, code) - 2);
}

void GRPSTR6(std::string& result, int32_t value) {
    char digits[16];
    const auto n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    result.assign(n < 6 ? 6 - n : 0, ' ');
    result.append(digits, n);
}

std::string DXFREALSTR(double value, int16_t keta) {
    char buf[kRealChars];
    return std::string(buf, RealChars(buf, value, keta));
}

int32_t NONFINITE_COUNT() { return g_nonfinite; }

namespace {
// Whether a 64-bit word holds the byte b (the classic zero-byte test on the
// word with b's bits flipped).
inline bool WordHasByte(uint64_t word, unsigned char b) {
    constexpr uint64_t ones = ~uint64_t{0} / 255, highs = ones * 0x80;
    const uint64_t x = word ^ (ones * b);
    return ((x - ones) & ~x & highs) != 0;
}

// Whether the value holds a CR or LF, eight bytes at a time: values are
// short, and this is cheaper than two calls of the library's search.
inline bool HasLineEnd(std::string_view v) {
    size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, v.data() + i, 8);
        if (WordHasByte(word, '\r') || WordHasByte(word, '\n')) return true;
    }
    // The rest in one word padded with zero bytes.
    uint64_t word = 0;
    for (size_t k = i; k < v.size(); ++k) word |= uint64_t{static_cast<unsigned char>(v[k])} << (8 * (k - i));
    return WordHasByte(word, '\r') || WordHasByte(word, '\n');
}
}  // namespace

std::string_view DXFVALUE(std::string_view value, std::string& clean) {
    if (!HasLineEnd(value)) return value;
    clean.assign(value);
    std::replace_if(clean.begin(), clean.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return clean;
}

namespace {
// One group whose value holds no line end (numbers, the writer's own names).
void GroupLine(int32_t code, std::string_view value, int16_t& RTN) {
    if (code < 0 || code > 999 || value.size() > 75) {
        char head[20];
        DXF_FILE_WRITE2(std::string_view(head, CodeLine(head, code)), value, RTN);
        return;
    }
    // The common group: three-character code, value, each line ended, put
    // straight into the line writer's buffer.
    char* p = DXF_FILE_LINE_SPACE(value.size() + 7, RTN);
    std::memcpy(p, kCodeText[code].data(), 4);
    p[4] = '\n';
    CopyShort(p + 5, value.data(), value.size());
    p[5 + value.size()] = '\r';
    p[6 + value.size()] = '\n';
    DXF_FILE_LINE_COMMIT(value.size() + 7);
}

}  // namespace

void GRP_PUT_MADE(int32_t code, std::string_view value, int16_t& RTN) { GroupLine(code, value, RTN); }

void GRP_PUT(int32_t code, std::string_view value, int16_t& RTN) {
    if (!HasLineEnd(value)) {
        GroupLine(code, value, RTN);
        return;
    }
    std::string clean;
    GroupLine(code, DXFVALUE(value, clean), RTN);
}

void GRPLINE_PUT(std::string_view code_line, std::string_view value, int16_t& RTN) {
    std::string clean;
    value = DXFVALUE(value, clean);
    char head[90];
    // A code line longer than a DXF line is cut by the line writer anyway.
    const size_t n = std::min(code_line.size(), sizeof head - 2);
    std::copy_n(code_line.data(), n, head);
    head[n] = '\r';
    head[n + 1] = '\n';
    DXF_FILE_WRITE2(std::string_view(head, n + 2), value, RTN);
}

void GRP6_PUT(int32_t code, int32_t value, int16_t& RTN) {
    char v[20];
    char digits[16];
    const auto n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    const size_t pad = n < 6 ? 6 - n : 0;
    std::fill_n(v, pad, ' ');
    std::copy_n(digits, n, v + pad);
    GroupLine(code, std::string_view(v, pad + n), RTN);
}

void LAYNAME(std::string& result, DBCB& cb, int16_t layno) {
    if (layno == -9999) {
        result.assign(1, '0');  // (a literal assignment trips g++ 12's -Wrestrict at -O3)
        return;
    }
    GETLAYERGASOUNAME(layno, result);
}

int16_t GET_CUR_LAY(DBCB& cb) {
    int16_t lay = 0;
    GET_MODE_INF(cb, kWorkLayAddr, &lay, 2);
    return lay;
}

bool ENTITY_MODE() { return COORD_MODE == COORD_ENTITY && !NON_COORD_TRAN; }

void COORD_TRANS(DBCB& cb, int16_t LYNO, double& X, double& y) {
    int16_t n = TransformNo(cb, LYNO);
    double xo = X, yo = y;
    TRNPE(cb, n, X, y, xo, yo);
    X = xo;
    y = yo;
}

void LENGTH_TRANS(DBCB& cb, int16_t LYNO, double& len) {
    int16_t n = TransformNo(cb, LYNO);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TRNPE(cb, n, 0.0, 0.0, x0, y0);
    TRNPE(cb, n, len, 0.0, x1, y1);
    len = std::hypot(x1 - x0, y1 - y0);
}

void ANGLE_TRANS(DBCB& cb, int16_t LYNO, double& ang) {
    int16_t n = TransformNo(cb, LYNO);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TRNPE(cb, n, 0.0, 0.0, x0, y0);
    TRNPE(cb, n, 100.0 * std::cos(ang), 100.0 * std::sin(ang), x1, y1);
    GM_LANG(x0, y0, x1, y1, ang);
}

void PKD_PUT(int16_t pkd, int16_t& RTN) {
    GroupLine(0, EntityName(pkd), RTN);
    HANDLENOPUT();
    if (GETDXFVERSION() > 12) GroupLine(100, "AcDbEntity", RTN);
}

void LAYNO_PUT(DBCB& cb, int16_t lay, int16_t& RTN) {
    std::string name;
    LAYNAME(name, cb, lay);
    // The layer table's names are cleaned of line ends when it is built.
    GRP_PUT_MADE(8, name, RTN);
}

void SETCLASSSEPFLAG(bool flg) { GCLASSSEPFLG = flg; }

void CLASSSEPPUT(int16_t pkd, int16_t& RTN) {
    if (GETDXFVERSION() <= 12) return;
    GroupLine(100, ClassMarker(pkd), RTN);
    if (pkd == PKD_VERTEX) GroupLine(100, "AcDb2dVertex", RTN);
}

void PENNO_PUT(bool PenMd, int16_t pen, int16_t& RTN) {
    if (!PenMd && pen < 0) {
        PenMd = true;
        pen = static_cast<int16_t>(-pen);
    }
    // Paint 0 is a paint of its own when the draft's paint table holds it;
    // pen 0 and a paint 0 without a colour are colour 0.
    const int16_t colour = pen > 0 || (!PenMd && pen == 0) ? GETPENCOLORNO(PenMd, pen) : 0;
    char digits[8];
    GroupLine(62, std::string_view(digits, std::to_chars(digits, digits + sizeof digits, colour).ptr - digits), RTN);
}

void LNO_PUT(const ltype& lt, int16_t& RTN) {
    float segs[10];
    for (int i = 0; i < 10; ++i) segs[i] = lt.segs[i];
    std::string name;
    LTYPE_BUFF_PUT(lt.lno, lt.segcnt, segs, name);
    GRP_PUT(6, name, RTN);
}

void BLOCK_PUT(int8_t kind, int16_t no, int16_t& RTN) {
    std::string name;
    BLOCK_BUFF_PUT(kind, no, name);
    GRP_PUT(2, name, RTN);
}

void COORD_PUT(int32_t gx, int32_t gy, double X, double y, int16_t& RTN) {
    const int16_t keta = GETDXFREALKETA();
    // code gx, X, code gy, y as one text: 2 code lines and 2 values, made
    // straight in the line writer's buffer.
    constexpr size_t kMax = 2 * 20 + 2 * kRealChars + 4;
    char* text = DXF_FILE_LINE_SPACE(kMax, RTN);
    size_t n = CodeLine(text, gx);
    const size_t xs = n;
    n += RealChars(text + n, X, keta);
    const size_t xe = n;
    text[n++] = '\r';
    text[n++] = '\n';
    const size_t cy = n;
    n += CodeLine(text + n, gy);
    const size_t ys = n;
    n += RealChars(text + n, y, keta);
    // Joined or one by one, the lines are the same; very long values go one
    // by one so the line writer's cut never falls inside the pair.
    if (n <= 80) {
        text[n] = '\r';
        text[n + 1] = '\n';
        DXF_FILE_LINE_COMMIT(n + 2);
        return;
    }
    // The line writer reuses the buffer's free room: the text moves out first.
    char copy[kMax];
    std::memcpy(copy, text, n);
    DXF_FILE_WRITE2(std::string_view(copy, xs), std::string_view(copy + xs, xe - xs), RTN);
    DXF_FILE_WRITE2(std::string_view(copy + cy, ys - cy), std::string_view(copy + ys, n - ys), RTN);
}

void REAL_PUT(int32_t gcd, double rel, int16_t& RTN) {
    char v[kRealChars];
    GroupLine(gcd, std::string_view(v, RealChars(v, rel, GETDXFREALKETA())), RTN);
}

void ANGRAD_PUT(int32_t gcd, double rel, int16_t& RTN) {
    char v[kRealChars];
    GroupLine(gcd, std::string_view(v, RealChars(v, rel, ANGRAD_KETA)), RTN);
}

// ---- group text of the block work files ------------------------------------------
void GRP_TEXT(std::string& out, int32_t code, std::string_view value) {
    std::string clean;
    value = DXFVALUE(value, clean);
    char head[20];
    out.append(head, CodeLine(head, code));
    if (value.size() > 80) value = value.substr(0, sjis::CutPoint(value, 80));
    out.append(value);
    out.append("\r\n", 2);
}

void GRP6_TEXT(std::string& out, int32_t code, int32_t value) {
    std::string v;
    GRPSTR6(v, value);
    GRP_TEXT(out, code, v);
}

void REAL_TEXT(std::string& out, int32_t code, double value) {
    char v[kRealChars];
    GRP_TEXT(out, code, std::string_view(v, RealChars(v, value, GETDXFREALKETA())));
}

void HANDLE_TEXT(std::string& out) {
    if (GETDXFVERSION() <= 12) return;
    std::string h;
    HANDLENOTO16STR(NEXTHANDLENOGET(), h);
    GRP_TEXT(out, 5, h);
}
