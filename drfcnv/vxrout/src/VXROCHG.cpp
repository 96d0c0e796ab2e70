// Module VXROCHG: the number texts of the VXR writer. Every one is the text
// of the converter's REAL_TO_STR or ANG_TO_STR with rounding mode 1, so values
// are truncated toward zero (a value that truncates to zero has no sign,
// except for angles, which keep "-" for every negative value).
#include <charconv>
#include <string>

#include "drfcnv/str_srv.h"
#include "vxrout.h"

std::string LONGREAL_TO_STR(double x) {
    std::string s;
    REAL_TO_STR(1, 5, x, s);
    return s;
}

std::string ANGLE_TO_STR(double x) {
    std::string s;
    ANG_TO_STR(x, 10, s);
    return s;
}

std::string ATTR_TO_STR(double x) {
    std::string s;
    REAL_TO_STR(1, 2, x, s);
    return s;
}

std::string LONGREAL_TO_STR_KETA(double x, int16_t n) {
    std::string s;
    REAL_TO_STR(1, n, x, s);
    return s;
}

std::string LONGREAL_TO_INTSTR(double x, int16_t n) {
    std::string s;
    REAL_TO_STR(1, 0, x * EXP10(n), s);
    return s;
}

std::string SHORTREAL_TO_ATTRSTR(float x) {
    std::string s;
    SHORTREAL_TO_STR(1, 2, x, s);
    return s;
}

std::string SHORTREAL_TO_INTSTR(float x, int16_t n) {
    // The digits of the value's text with n decimals, without the point: x
    // times 10^n truncated, without the product's own rounding (0.29 x 100
    // is 28.999999999999996 as 8-byte reals).
    std::string s;
    SHORTREAL_TO_STR(1, n, x, s);
    std::erase(s, '.');
    int64_t whole = 0;
    std::from_chars(s.data(), s.data() + s.size(), whole);
    return INT_TO_STR(whole);
}

std::string INT_TO_STR(int64_t n) { return std::to_string(n); }

void APPEND_LONGREAL(std::string& out, double x, int16_t n) {
    char text[strsrv::kRealChars];
    out.append(text, strsrv::RealChars(1, n, x, text));
}

void APPEND_INT(std::string& out, int64_t n) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

std::string BOOLEAN_TO_STR(bool b) { return b ? "1" : "0"; }
