// The Microsoft (and Borland) C run-time helpers the system calls by name:
// number-to-digit conversions (_fcvt, _ecvt, _gcvt), path splitting and
// joining (DBCS-aware), case-insensitive compares and integer formatting.
// Numbers are formatted with std::to_chars: printf's rounding, no locale.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "win/paths.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// _fcvt and _ecvt share one per-thread buffer, as in the Microsoft CRT.
thread_local std::string t_cvt;

// printf's %.*f / %.*e (rounding the exact binary value), but always with the
// "C" decimal point whatever the process locale. With `point` the decimal
// point is kept even without decimals, as printf's '#' flag does.
std::string Format(std::chars_format form, int precision, double v, bool point = false) {
    // Fixed form of 1e308 with the largest precision fits comfortably.
    std::string out(400 + static_cast<size_t>(precision), '\0');
    auto r = std::to_chars(out.data(), out.data() + out.size(), v, form, precision);
    out.resize(r.ec == std::errc() ? static_cast<size_t>(r.ptr - out.data()) : 0);
    if (point && out.find('.') == std::string::npos) {
        size_t e = out.find('e');
        out.insert(e == std::string::npos ? out.size() : e, 1, '.');
    }
    return out;
}

// The decimal-point position of |v| (1 for 1.0-9.99.., 0 for 0.1-0.99..),
// judged on 17 significant digits as the Microsoft CRT does.
int DecimalPoint(double v) {
    std::string e = Format(std::chars_format::scientific, 16, std::fabs(v));
    return std::atoi(e.c_str() + e.find('e') + 1) + 1;
}

// The Microsoft CRT caps digit strings to its conversion buffer.
constexpr int kMaxDigits = 348;

char* NonFinite(double value, int* dec, int* sign) {
    *sign = std::signbit(value) ? 1 : 0;
    *dec = 1;
    t_cvt = std::isnan(value) ? "1#QNAN" : "1#INF";
    return t_cvt.data();
}

// printf prints a two-digit exponent; the Microsoft CRT prints at least three.
std::string ThreeDigitExponent(std::string s) {
    size_t e = s.find('e');
    if (e == std::string::npos || e + 2 > s.size()) return s;
    size_t digits = s.size() - (e + 2);
    if (digits < 3) s.insert(e + 2, 3 - digits, '0');
    return s;
}

// Drops trailing zeros of the fraction, keeping the decimal point ("3." and
// "1.e+020"), as _gcvt does.
std::string StripFractionZeros(std::string s) {
    size_t dot = s.find('.');
    if (dot == std::string::npos) return s;
    size_t e = s.find('e');
    size_t end = e == std::string::npos ? s.size() : e;
    size_t last = end;
    while (last > dot + 1 && s[last - 1] == '0') --last;
    s.erase(last, end - last);
    return s;
}

}  // namespace

char* _ecvt(double value, int count, int* dec, int* sign) {
    if (!std::isfinite(value)) return NonFinite(value, dec, sign);
    *sign = std::signbit(value) ? 1 : 0;
    if (count > kMaxDigits) count = kMaxDigits;
    double v = std::fabs(value);
    if (count <= 0) {
        *dec = v == 0 ? 0 : DecimalPoint(v);
        t_cvt.clear();
        return t_cvt.data();
    }
    if (v == 0) {
        *dec = 0;
        t_cvt.assign(static_cast<size_t>(count), '0');
        return t_cvt.data();
    }
    std::string e = Format(std::chars_format::scientific, count - 1, v);
    size_t epos = e.find('e');
    *dec = std::atoi(e.c_str() + epos + 1) + 1;
    t_cvt.clear();
    for (size_t i = 0; i < epos; ++i) {
        if (e[i] != '.') t_cvt.push_back(e[i]);
    }
    return t_cvt.data();
}

char* _fcvt(double value, int count, int* dec, int* sign) {
    if (!std::isfinite(value)) return NonFinite(value, dec, sign);
    *sign = std::signbit(value) ? 1 : 0;
    if (count > kMaxDigits) count = kMaxDigits;
    double v = std::fabs(value);
    t_cvt.clear();
    if (v == 0) {
        *dec = 0;
        if (count > 0) t_cvt.assign(static_cast<size_t>(count), '0');
        return t_cvt.data();
    }
    if (count < 0) {
        // Digits down to the 10^-count place: the significant-digit form does it.
        int point = DecimalPoint(v);
        int digits = point + count;
        if (digits <= 0) {
            *dec = point;
            return t_cvt.data();
        }
        _ecvt(value, digits, dec, sign);
        // Rounding up may add a place (96 to the tens is "10", dec 3).
        if (static_cast<int>(t_cvt.size()) < *dec + count) t_cvt.append(static_cast<size_t>(*dec + count) - t_cvt.size(), '0');
        return t_cvt.data();
    }
    std::string f = Format(std::chars_format::fixed, count, v);
    size_t dot = f.find('.');
    std::string whole = f.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : f.substr(dot + 1);
    if (whole != "0") {
        *dec = static_cast<int>(whole.size());
        t_cvt = whole + frac;
        return t_cvt.data();
    }
    size_t zeros = frac.find_first_not_of('0');
    if (zeros == std::string::npos) {
        // Rounds to nothing at this many decimals: no digits.
        *dec = DecimalPoint(v);
        return t_cvt.data();
    }
    *dec = -static_cast<int>(zeros);
    t_cvt = frac.substr(zeros);
    return t_cvt.data();
}

char* _gcvt(double value, int digits, char* buf) {
    if (!buf) return buf;
    if (digits < 1) digits = 1;
    if (digits > kMaxDigits) digits = kMaxDigits;
    std::string out;
    if (!std::isfinite(value)) {
        out = std::isnan(value) ? "1.#QNAN" : (value < 0 ? "-1.#INF" : "1.#INF");
    } else if (value == 0) {
        out = "0.";
    } else {
        int point = DecimalPoint(value);
        int magnitude = point - 1;
        if (magnitude < -1 || magnitude > digits - 1) {
            out = ThreeDigitExponent(StripFractionZeros(Format(std::chars_format::scientific, digits - 1, value, true)));
        } else {
            out = StripFractionZeros(Format(std::chars_format::fixed, digits - point, value, true));
        }
    }
    std::memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}

// ---- paths ------------------------------------------------------------------

namespace {

struct PathParts {
    std::string_view drive, dir, name, ext;
};

// Splits at the last separator and the last dot of the name, both found at
// character starts so that 0x5C trail bytes ("ソ", "表") stay in their names.
PathParts Split(std::string_view p) {
    PathParts parts;
    if (p.size() >= 2 && p[1] == ':' && !sjis::IsLead(static_cast<unsigned char>(p[0]))) {
        parts.drive = p.substr(0, 2);
        p.remove_prefix(2);
    }
    const size_t last_sep = win::LastSeparator(p);
    if (last_sep != std::string_view::npos) {
        parts.dir = p.substr(0, last_sep + 1);
        p.remove_prefix(last_sep + 1);
    }
    size_t dot = sjis::ReverseFind(p, '.');
    parts.name = p.substr(0, dot);
    if (dot != std::string_view::npos) parts.ext = p.substr(dot);
    return parts;
}

// Copies into a buffer of a fixed size, cutting between characters.
void CopyPart(char* out, std::string_view part, size_t size) {
    if (!out) return;
    size_t n = sjis::CutPoint(part, size - 1);
    if (n) std::memcpy(out, part.data(), n);
    out[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    PathParts parts = Split(path ? path : "");
    CopyPart(drive, parts.drive, _MAX_DRIVE);
    CopyPart(dir, parts.dir, _MAX_DIR);
    CopyPart(fname, parts.name, _MAX_FNAME);
    CopyPart(ext, parts.ext, _MAX_EXT);
}

int _fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
    std::string_view p = path ? path : "";
    PathParts parts = Split(p);
    CopyPart(drive, parts.drive, MAXDRIVE);
    CopyPart(dir, parts.dir, MAXDIR);
    CopyPart(name, parts.name, MAXFILE);
    CopyPart(ext, parts.ext, MAXEXT);
    int flags = 0;
    if (sjis::Find(p, '*') != std::string_view::npos || sjis::Find(p, '?') != std::string_view::npos) {
        flags |= WILDCARDS;
    }
    if (!parts.ext.empty()) flags |= EXTENSION;
    if (!parts.name.empty()) flags |= FILENAME;
    if (!parts.dir.empty()) flags |= DIRECTORY;
    if (!parts.drive.empty()) flags |= DRIVE;
    return flags;
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
    if (!path) return;
    std::string out;
    if (drive && *drive) {
        out += drive[0];
        out += ':';
    }
    if (dir && *dir) {
        out += dir;
        if (!win::EndsWithSeparator(dir)) out += '\\';
    }
    if (fname) out += fname;
    if (ext && *ext) {
        if (*ext != '.') out += '.';
        out += ext;
    }
    // A path is never cut: one that does not fit _MAX_PATH comes back empty,
    // so that it cannot name another file.
    if (out.size() >= static_cast<size_t>(_MAX_PATH)) out.clear();
    std::memcpy(path, out.c_str(), out.size() + 1);
}

// ---- strings ------------------------------------------------------------------

namespace {
int Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
}  // namespace

// Byte-wise, folding to lower case, as the Microsoft CRT does in the "C" locale.
int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<size_t>(-1)); }

int _strnicmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int ca = Lower(static_cast<unsigned char>(a[i]));
        int cb = Lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

namespace {
char* MapAscii(char* s, char from_lo, char from_hi, int shift) {
    if (!s) return s;
    std::string_view v(s);
    for (size_t i = 0; i < v.size(); i += sjis::CharLen(v, i)) {
        if (sjis::CharLen(v, i) == 1 && s[i] >= from_lo && s[i] <= from_hi) s[i] = static_cast<char>(s[i] + shift);
    }
    return s;
}

char* ToRadix(unsigned long long u, bool negative, char* buf, int radix) {
    if (!buf) return buf;
    if (radix < 2 || radix > 36) {
        buf[0] = '\0';
        return buf;
    }
    char tmp[72];
    size_t n = 0;
    do {
        int d = static_cast<int>(u % static_cast<unsigned>(radix));
        tmp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        u /= static_cast<unsigned>(radix);
    } while (u);
    size_t at = 0;
    if (negative) buf[at++] = '-';
    while (n) buf[at++] = tmp[--n];
    buf[at] = '\0';
    return buf;
}
}  // namespace

char* _strupr(char* s) { return MapAscii(s, 'a', 'z', 'A' - 'a'); }
char* _strlwr(char* s) { return MapAscii(s, 'A', 'Z', 'a' - 'A'); }

// Only radix 10 writes a sign; other radixes show the 32-bit two's complement.
char* _itoa(int value, char* buf, int radix) {
    if (radix == 10 && value < 0) return ToRadix(0ull - static_cast<unsigned long long>(static_cast<long long>(value)), true, buf, radix);
    return ToRadix(static_cast<uint32_t>(value), false, buf, radix);
}

// Windows' long is 32 bits; values that fit keep its 32-bit form.
char* _ltoa(long value, char* buf, int radix) {
    if (radix == 10 && value < 0) return ToRadix(0ull - static_cast<unsigned long long>(value), true, buf, radix);
    if (value >= INT32_MIN && value <= INT32_MAX) return ToRadix(static_cast<uint32_t>(value), false, buf, radix);
    return ToRadix(static_cast<unsigned long long>(value), false, buf, radix);
}
