// DXF group writing and coordinate conversion (unit DXFOPRM): the group-line
// forms, the number formats, the groups every entity shares and the paper to
// entity coordinate conversion. It writes only through the section line writer
// (DXF_FILE_WRITE); the tables and entity writers of the same unit are in
// DXFOPRM_TABLES.cpp and DXFOPRM_ENTITY.cpp.
#include "dxfoprm.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/str_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfout.h"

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

// Fixed point with keta decimals (0 to 9), half away from zero, for values
// whose integer part fits 64 bits. The rounded fraction is printed as the
// integer it was rounded to, so no second rounding step can lose a digit.
std::string FixedHalfAway(double value, int16_t keta) {
    keta = std::clamp<int16_t>(keta, 0, 9);
    double a = std::fabs(value);
    double ip = std::trunc(a);
    double scale = 1.0;
    for (int i = 0; i < keta; ++i) scale *= 10.0;
    double d = std::floor((a - ip) * scale + 0.5);
    auto i = static_cast<uint64_t>(ip);
    if (d >= scale) {
        ++i;
        d -= scale;
    }
    std::string s = std::to_string(i);
    if (keta > 0) {
        std::string frac = std::to_string(static_cast<uint64_t>(d));
        s += '.';
        s.append(static_cast<size_t>(keta) - frac.size(), '0');
        s += frac;
    }
    if (value >= 0 || (i == 0 && d == 0)) return s;
    std::string negative = "-";
    negative += s;
    return negative;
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
    std::string digits = std::to_string(code);
    result = std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits;
}

void GRPSTR6(std::string& result, int32_t value) {
    std::string digits = std::to_string(value);
    result = std::string(digits.size() < 6 ? 6 - digits.size() : 0, ' ') + digits;
}

std::string DXFREALSTR(double value, int16_t keta) {
    if (!std::isfinite(value)) {
        ++g_nonfinite;
        LOGOUT(0, "有限でない実数値を 0 として出力しました。");
        value = 0.0;
    }
    if (std::fabs(value) >= 9.0e18) return WideReal(value, keta);
    return FixedHalfAway(value, keta);
}

int32_t NONFINITE_COUNT() { return g_nonfinite; }

void GRP_PUT(int32_t code, std::string_view value, int16_t& RTN) {
    std::string text;
    GRPSTR3(text, code);
    text += CRLF;
    text += value;
    DXF_FILE_WRITE(text, RTN);
}

void GRP6_PUT(int32_t code, int32_t value, int16_t& RTN) {
    std::string v;
    GRPSTR6(v, value);
    GRP_PUT(code, v, RTN);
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
    GRP_PUT(0, EntityName(pkd), RTN);
    HANDLENOPUT();
    if (GETDXFVERSION() > 12) GRP_PUT(100, "AcDbEntity", RTN);
}

void LAYNO_PUT(DBCB& cb, int16_t lay, int16_t& RTN) {
    std::string name;
    LAYNAME(name, cb, lay);
    GRP_PUT(8, name, RTN);
}

void SETCLASSSEPFLAG(bool flg) { GCLASSSEPFLG = flg; }

void CLASSSEPPUT(int16_t pkd, int16_t& RTN) {
    if (GETDXFVERSION() <= 12) return;
    GRP_PUT(100, ClassMarker(pkd), RTN);
    if (pkd == PKD_VERTEX) GRP_PUT(100, "AcDb2dVertex", RTN);
}

void PENNO_PUT(bool PenMd, int16_t pen, int16_t& RTN) {
    if (!PenMd && pen < 0) {
        PenMd = true;
        pen = static_cast<int16_t>(-pen);
    }
    int16_t colour = pen > 0 ? GETPENCOLORNO(PenMd, pen) : 0;
    GRP_PUT(62, std::to_string(colour), RTN);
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
    int16_t keta = GETDXFREALKETA();
    std::string xs = DXFREALSTR(X, keta), ys = DXFREALSTR(y, keta);
    std::string cx, cy;
    GRPSTR3(cx, gx);
    GRPSTR3(cy, gy);
    std::string text = cx + CRLF + xs + CRLF + cy + CRLF + ys;
    // Joined or one by one, the lines are the same; very long values go one
    // by one so the line writer's cut never falls inside the pair.
    if (text.size() <= 80) {
        DXF_FILE_WRITE(text, RTN);
        return;
    }
    GRP_PUT(gx, xs, RTN);
    GRP_PUT(gy, ys, RTN);
}

void REAL_PUT(int32_t gcd, double rel, int16_t& RTN) { GRP_PUT(gcd, DXFREALSTR(rel, GETDXFREALKETA()), RTN); }

void ANGRAD_PUT(int32_t gcd, double rel, int16_t& RTN) { GRP_PUT(gcd, DXFREALSTR(rel, ANGRAD_KETA), RTN); }
