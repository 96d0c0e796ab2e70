// Module STR_SRV: counting, searching, blank handling, number texts, DXF
// control codes and MTEXT format codes. The path, width, case, cut and small
// blank modules are their own files. No state.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dbcstext/dbcstext.h"
#include "drfcnv/str_srv.h"
#include "win/digits.h"

namespace strsrv {

std::string_view Fit(std::string_view s, size_t n) { return s.substr(0, std::min(s.size(), n)); }

size_t CharLen(std::string_view s, size_t i) {
    return STRSRV_ISSHIFTJIS_FIRSTCHAR(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

size_t CutPoint(std::string_view s, size_t n) {
    size_t cut = 0;
    while (cut < s.size()) {
        const size_t len = CharLen(s, cut);
        if (cut + len > n) break;
        cut += len;
    }
    return cut;
}

size_t FindAtStart(std::string_view s, std::string_view pat, size_t from) {
    if (pat.empty()) return std::string_view::npos;
    for (size_t i = 0; i < s.size(); i += CharLen(s, i))
        if (i >= from && s.compare(i, pat.size(), pat) == 0) return i;
    return std::string_view::npos;
}

}  // namespace strsrv

using strsrv::CharLen;
using strsrv::FindAtStart;
using strsrv::Fit;

namespace {

constexpr auto npos = std::string_view::npos;

// POS2: the first spelling, the second only when the first is absent.
size_t Pos2(std::string_view s, std::string_view a, std::string_view b) {
    size_t p = FindAtStart(s, a);
    return p != npos ? p : FindAtStart(s, b);
}

void ReplaceAll(std::string& s, std::string_view a, std::string_view b, std::string_view with) {
    for (size_t p = Pos2(s, a, b); p != npos; p = Pos2(s, a, b)) {
        s.replace(p, a.size(), with);
        s.resize(std::min<size_t>(s.size(), 255));
    }
}

int16_t Count16(size_t n) { return static_cast<int16_t>(std::min<size_t>(n, INT16_MAX)); }

// Walk of the converter's character rule over st: (single, double) counts.
std::pair<int16_t, int16_t> Walk(std::string_view st) {
    int16_t half = 0, all = 0;
    for (size_t i = 0; i < st.size(); i += CharLen(st, i)) (CharLen(st, i) == 2 ? all : half)++;
    return {half, all};
}

// Powers of ten as reals and integers: every one up to 10^18 is exact in both.
constexpr double kPow10[19] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
constexpr uint64_t kPow10Int[19] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull,
                                    1000000000000000000ull};

double Pow10(int n) {
    if (n >= 0 && n < 19) return kPow10[n];
    double p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

int16_t ClampDecimals(int16_t s) { return static_cast<int16_t>(std::clamp<int>(s, 0, 9)); }

double Sane(double v) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, -9e18, 9e18);
}

double RoundHalfAway(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

// The decimal one unit of its last digit above `whole`.`frac` (frac holds
// the fraction digits, at least one), as text.
std::string UnitUp(int64_t whole, std::string frac) {
    size_t k = frac.size();
    while (k > 0 && frac[k - 1] == '9') frac[--k] = '0';
    if (k > 0) ++frac[k - 1];
    else ++whole;
    return std::to_string(whole) + "." + frac;
}

// True when the decimal text reads back (as VALREAL reads it) as a real of at
// most v. A value read from the text of a decimal is often held just below
// it; truncating such a value would write it one unit lower than it was read,
// and every further write and read would lose one more.
bool ReadsAtMost(const std::string& text, double v) {
    double r = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), r, std::chars_format::fixed);
    return res.ec == std::errc() && r <= v;
}

std::string Digits(int64_t n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

// How close (in units of the last of the digits that `scale` keeps) a value
// read from a decimal text can fall below that decimal: its own rounding and
// that of the arithmetic that took its digits apart, with room to spare. Only
// a value that near is checked against the next decimal up.
double NearUnit(double v, double scale) {
    const double a = std::fabs(v);
    // The next real up of a finite a of at least +0 is the one whose bits
    // are one more (nextafter toward infinity, without the library call).
    const double up = std::bit_cast<double>(std::bit_cast<uint64_t>(a) + 1);
    return ((up - a) * 4 + 1e-15) * scale + 1e-6;
}

// True when the decimal one unit of its last digit above `whole`.`frac`
// (frac written with `digits` digits, zeros in front) reads back as a real of
// at most v, as ReadsAtMost(UnitUp(...)) answers. While that decimal is N /
// 10^digits with N at most 2^53, N and the power are exact reals and their
// quotient is the real nearest to the decimal, which is what reading its
// text gives; other decimals are read from their text.
bool UnitUpReadsAtMost(uint64_t whole, uint64_t frac, int digits, double v) {
    constexpr uint64_t kExact = uint64_t{1} << 53;
    if (digits >= 0 && digits <= 15 && frac < kPow10Int[digits] &&
        whole <= (kExact - frac - 1) / kPow10Int[digits]) {
        const uint64_t n = whole * kPow10Int[digits] + frac + 1;
        return static_cast<double>(n) / kPow10[digits] <= v;
    }
    return ReadsAtMost(UnitUp(static_cast<int64_t>(whole), Digits(static_cast<int64_t>(frac), digits)), v);
}

// GETKEYCODEPARAM: the parameter at p up to and including its first
// single-byte ";", whole characters, within the 80 bytes a parameter holds;
// npos when no ";" ends it there (the code is then no code).
size_t KeyCodeParamLength(std::string_view s, size_t p) {
    for (size_t i = p; i < s.size();) {
        const size_t len = CharLen(s, i);
        if (i + len - p > 80) break;
        i += len;
        if (len == 1 && s[i - 1] == ';') return i - p;
    }
    return npos;
}

// The escapes of the three characters the services turn into the system's
// own symbols, at p (a backslash): their length and the symbol, or 0.
size_t SymbolEscape(std::string_view s, size_t p, std::string_view& symbol) {
    static constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
        {"+2205", "φ"}, {"+00B0", "゜"}, {"+00B1", "±"}};
    if (p + 7 > s.size() || (s[p + 1] != 'U' && s[p + 1] != 'u')) return 0;
    for (const auto& [code, sym] : kEscapes) {
        if (s.compare(p + 2, 5, code) == 0) {
            symbol = sym;
            return 7;
        }
    }
    return 0;
}

// The text a number is read from: at most 80 bytes without blanks. A short
// text without a blank (every number of a DXF file) is taken as it is,
// without a copy; `held` keeps any other's.
std::string_view NumberText(std::string_view text, std::string& held) {
    if (text.size() <= 80 && std::memchr(text.data(), ' ', text.size()) == nullptr) return text;
    held.assign(Fit(text, 80));
    SPACE_DEL(held);
    return held;
}

uint64_t ParseIntegerBits(std::string_view text) {
    std::string held;
    const std::string_view t = NumberText(text, held);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    uint64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + static_cast<uint64_t>(t[i] - '0');
    return neg ? ~v + 1 : v;
}

}  // namespace

bool STRSRV_ISSHIFTJIS_FIRSTCHAR(uint8_t code) { return (code >= 0x80 && code <= 0x9F) || (code >= 0xE0 && code <= 0xFD); }

int16_t BAILENGTHLONG(std::string_view st) {
    auto [h, a] = Walk(Fit(st, 255));
    return static_cast<int16_t>(h + a);
}

int16_t BAIPOS(int16_t idx, std::string_view st) {
    int16_t n = 0;
    for (size_t i = 0; i < st.size() && static_cast<int>(i) + 1 <= idx; i += CharLen(st, i)) ++n;
    return n;
}

void GETCOUNTHANZENLONGSTRING(std::string_view st, int16_t& HalfCount, int16_t& AllCount) {
    auto [h, a] = Walk(Fit(st, 255));
    HalfCount = h;
    AllCount = a;
}

int16_t POSCHARLONGSTRING(std::string_view ch, std::string_view st) {
    size_t p = FindAtStart(Fit(st, 255), Fit(ch, 255));
    return p == npos ? 0 : Count16(p + 1);
}

void SPACE_DEL(std::string& Moji) {
    Moji.resize(Fit(Moji, 80).size());
    if (Moji.find(' ') == std::string::npos) return;
    for (int16_t p = POSCAHRSTRING(" ", Moji); p > 0; p = POSCAHRSTRING(" ", Moji)) Moji.erase(p - 1, 1);
}

void LONGSTRINGSPACEDEL(std::string& Moji) {
    // A plain ASCII text (every group code and number of a DXF) has no
    // double-byte characters to step over: its blanks go in one pass.
    if (Moji.size() <= 255 &&
        std::all_of(Moji.begin(), Moji.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::erase_if(Moji, [](char c) { return c == '\t' || c == ' '; });
        return;
    }
    Moji.resize(Fit(Moji, 255).size());
    for (const char* c : {"\t", " "})
        for (int16_t p = POSCHARLONGSTRING(c, Moji); p > 0; p = POSCHARLONGSTRING(c, Moji)) Moji.erase(p - 1, 1);
}

bool STRINGSPACECHECK(std::string_view Moji) {
    std::string copy(Fit(Moji, 255));
    LONGSTRINGSPACEDEL(copy);
    for (int16_t p = POSCAHRLONGSTRING("　", copy); p > 0; p = POSCAHRLONGSTRING("　", copy)) copy.erase(p - 1, 2);
    return copy.empty();
}

void STRINGSPACEEDIT(int16_t kbn, int16_t len, std::string& str) {
    size_t n = static_cast<size_t>(std::clamp<int>(len, 0, 80));
    str.resize(Fit(str, 80).size());
    auto pad = [&] {
        while (str.size() < n) str.insert(kbn == 0 ? str.begin() : str.end(), ' ');
    };
    pad();
    std::string cut;
    STRINGCOPY2(str, 1, static_cast<int16_t>(n), cut);
    str = cut;
    pad();
}

void MAKELAYERGASOUNAME(int16_t LayNo, std::string& Gasou) {
    std::string digits = std::to_string(LayNo);
    while (digits.size() < 3) digits.insert(0, "0");
    Gasou = std::string(Fit("LAYER" + digits, 16));
}

int32_t EXP10(int16_t N) { return static_cast<int32_t>(std::lround(std::exp(N * std::log(10.0)))); }

namespace {

// Rounding mode 1 of the decimals x (the fraction of Object, whose whole
// part is i, times scale = 10^syou): truncated toward zero, but one unit
// further when the value is the one read from the text of that next decimal.
inline double TruncatedDecimals(double Object, int64_t i, double x, int16_t syou, double scale) {
    // |x| is below 10^9, so the whole-number conversion truncates it (a zero
    // may lose its sign, which no use of d below tells apart).
    double d = static_cast<double>(static_cast<int64_t>(x));
    if (syou > 0 && 1 - std::fabs(x - d) <= NearUnit(Object, scale) &&
        UnitUpReadsAtMost(static_cast<uint64_t>(std::llabs(i)), static_cast<uint64_t>(std::fabs(d)), syou,
                          std::fabs(Object)))
        d += x < 0 ? -1 : 1;
    return d;
}

using win::FixedDigits;
using win::kDigitPairs;

// The digits of v (below 10^4) from out on; their end, two at a time
// without a count.
inline char* SmallDigits(char* out, uint32_t v) {
    if (v < 100) {
        if (v < 10) {
            *out = static_cast<char>('0' + v);
            return out + 1;
        }
        std::memcpy(out, kDigitPairs + 2 * v, 2);
        return out + 2;
    }
    const uint32_t hi = v / 100, lo = v % 100;
    if (hi < 10) {
        *out++ = static_cast<char>('0' + hi);
    } else {
        std::memcpy(out, kDigitPairs + 2 * hi, 2);
        out += 2;
    }
    std::memcpy(out, kDigitPairs + 2 * lo, 2);
    return out + 2;
}

// The digits of v from out on; their end. Whole parts of up to eight digits
// (coordinates of every plane system among them) are written in place.
inline char* WholeDigits(char* out, uint64_t v) {
    if (v < 10000) return SmallDigits(out, static_cast<uint32_t>(v));
    if (v < 100000000) {
        out = SmallDigits(out, static_cast<uint32_t>(v / 10000));
        FixedDigits(out, static_cast<uint32_t>(v % 10000), 4);
        return out + 4;
    }
    return std::to_chars(out, out + 20, v).ptr;
}

}  // namespace

int64_t strsrv::detail::NearDecimals(double Object, int64_t whole, double x, int S) {
    return static_cast<int64_t>(TruncatedDecimals(Object, whole, x, static_cast<int16_t>(S), kPow10[S]));
}

void MARUME_LONGREAL(int16_t Marume, int16_t Syou, double& Object) {
    Object = Sane(Object);
    double scale = Pow10(ClampDecimals(Syou));
    auto i = static_cast<int64_t>(Object);
    double f = Object - static_cast<double>(i);
    double x = f * scale;
    double d;
    if (Marume == 1) {
        d = TruncatedDecimals(Object, i, x, ClampDecimals(Syou), scale);
    } else if (Marume == 2) {
        d = std::trunc(x) != x ? std::trunc(x) + (x < 0 ? -1 : 1) : x;
    } else {
        d = RoundHalfAway(x);
    }
    Object = d / scale + static_cast<double>(i);
}

namespace {

// RealChars through MARUME_LONGREAL, for any rounding mode and value.
[[gnu::noinline]] char* RoundedChars(int16_t Marume, int16_t syou, double Object, char* out) {
    MARUME_LONGREAL(Marume, syou, Object);
    bool negative = Object < 0;
    double v = std::fabs(Object);
    auto i = static_cast<int64_t>(v);
    int w = std::max<int>(6, syou);
    // The value is already rounded to `syou` decimals, so its fraction scaled
    // by 10^syou lies next to a whole number: truncating would turn 3.141593
    // (held just below) into 3.141592. With more digits taken first, the
    // digits are cut and then rounded down to `syou`.
    double d;
    if (w > syou) {
        d = RoundHalfAway(std::trunc((v - static_cast<double>(i)) * Pow10(w)) / Pow10(w - syou));
    } else {
        d = RoundHalfAway((v - static_cast<double>(i)) * Pow10(w));
    }
    if (d >= Pow10(syou)) {
        ++i;
        d -= Pow10(syou);
    }
    char* p = out;
    if (negative) *p++ = '-';
    p = WholeDigits(p, static_cast<uint64_t>(i));
    if (syou > 0) {
        // d is a whole number below 10^syou.
        *p++ = '.';
        FixedDigits(p, static_cast<uint32_t>(d), syou);
        p += syou;
    }
    return p;
}

}  // namespace

char* strsrv::RealChars(int16_t Marume, int16_t Syou, double Object, char* out) {
    const int16_t syou = ClampDecimals(Syou);
    if (Marume == 1 && std::fabs(Object) < 2147483648.0) {
        switch (syou) {
            case 1: return TruncatedChars<1>(Object, out);
            case 2: return TruncatedChars<2>(Object, out);
            case 3: return TruncatedChars<3>(Object, out);
            case 4: return TruncatedChars<4>(Object, out);
            case 5: return TruncatedChars<5>(Object, out);
            default: break;
        }
    }
    return RoundedChars(Marume, syou, Object, out);
}

void REAL_TO_STR(int16_t Marume, int16_t Syou, double Object, std::string& MakeStr) {
    char text[strsrv::kRealChars];
    MakeStr.assign(text, strsrv::RealChars(Marume, Syou, Object, text));
}

void SHORTREAL_TO_STR(int16_t Marume, int16_t Syou, float Object, std::string& MakeStr) {
    double value = Object;  // non-finite values: REAL_TO_STR takes them as 0
    if (std::isfinite(Object)) {
        // The shortest text that reads back as Object, read as an 8-byte
        // real: the value the draft was given, to the 4-byte real's precision.
        char text[32];
        const auto made = std::to_chars(text, text + sizeof text, Object);
        std::from_chars(text, made.ptr, value);
    }
    REAL_TO_STR(Marume, Syou, value, MakeStr);
}

void ANG_TO_STR(double rel, int16_t syo, std::string& moj) {
    rel = Sane(rel);
    bool negative = rel < 0;
    double v = std::fabs(rel);
    auto i = static_cast<int64_t>(v);
    double f = v - static_cast<double>(i);
    std::string frac;
    for (int k = 0; k < std::clamp<int>(syo, 0, 60); ++k) {
        f *= 10;
        int digit = std::clamp(static_cast<int>(std::trunc(f)), 0, 9);
        frac += static_cast<char>('0' + digit);
        f -= digit;
    }
    // A value read from the text of a decimal of these digits keeps that text.
    if (!frac.empty() && 1 - f <= NearUnit(v, Pow10(static_cast<int>(frac.size())))) {
        std::string up = UnitUp(i, frac);
        if (ReadsAtMost(up, v)) {
            const size_t dot = up.find('.');
            i = std::stoll(up.substr(0, dot));
            frac = up.substr(dot + 1);
        }
    }
    std::string s = std::to_string(i);
    if (!frac.empty()) s += "." + frac;
    if (negative) s.insert(0, "-");
    moj = std::string(Fit(s, 80));
}

int16_t VALINT(std::string_view text) { return static_cast<int16_t>(static_cast<uint16_t>(ParseIntegerBits(text))); }

int32_t VALINT32(std::string_view text) { return static_cast<int32_t>(static_cast<uint32_t>(ParseIntegerBits(text))); }

double VALREAL(std::string_view text) {
    std::string held;
    const std::string_view t = NumberText(text, held);
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (b != e && *b == '+') ++b;
    // Only decimal notation: "inf", "nan" and hexadecimal forms read as 0.
    if (b == e || !(std::isdigit(static_cast<unsigned char>(*b)) || *b == '-' || *b == '.')) return 0;
    double v = 0;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

namespace {

void SymbolEscapes(std::string& Moji) {
    ReplaceAll(Moji, "\\u+2205", "\\U+2205", "φ");
    ReplaceAll(Moji, "\\u+00B0", "\\U+00B0", "゜");
    ReplaceAll(Moji, "\\u+00B1", "\\U+00B1", "±");
}

// The "%%" codes; over- and underlines are removed and their columns given.
void PercentCodes(std::string& Moji, int16_t& os, int16_t& oe, int16_t& us, int16_t& ue) {
    ReplaceAll(Moji, "%%%", "%%%", "％");
    ReplaceAll(Moji, "%%c", "%%C", "φ");
    ReplaceAll(Moji, "%%d", "%%D", "゜");
    ReplaceAll(Moji, "%%p", "%%P", "±");
    auto lines = [&Moji](std::string_view lower, std::string_view upper, int16_t& start, int16_t& end) {
        start = end = 0;
        int count = 0;
        for (size_t p = Pos2(Moji, lower, upper); p != npos; p = Pos2(Moji, lower, upper)) {
            (count == 0 ? start : end) = BAIPOS(Count16(p + 1), Moji);
            Moji.erase(p, 3);
            ++count;
        }
        int16_t chars = BAILENGTHLONG(Moji);
        if (count == 1 || (count == 2 && end > chars)) end = chars;
    };
    lines("%%u", "%%U", us, ue);
    lines("%%o", "%%O", os, oe);
}

}  // namespace

// The symbol escapes and the "%%" codes touch no byte of one another, so
// each set is replaced on its own.
void DXF_STR_CHANGE(std::string& Moji, int16_t& os, int16_t& oe, int16_t& us, int16_t& ue) {
    Moji.resize(Fit(Moji, 255).size());
    SymbolEscapes(Moji);
    PercentCodes(Moji, os, oe, us, ue);
}

// Read once from left to right, as MTEXT is written: a backslash starts a
// code only where it is not itself escaped ("\\" is one backslash, "\{" and
// "\}" are braces); a code with a parameter takes it up to its ";" within
// the bytes a parameter holds, and without one stays as text, as does a
// backslash before anything that is no code. A double-byte character is
// never taken apart (its second byte may be "\", "{", "}" or "^").
void MULTITEXTSEP(std::string& Moji, int16_t& Arange) {
    const std::string_view s = Fit(Moji, 255);
    std::string out;
    out.reserve(s.size());
    Arange = 0;
    for (size_t i = 0; i < s.size();) {
        const size_t len = CharLen(s, i);
        const char c = s[i];
        if (len == 2) {
            out.append(s.substr(i, 2));
            i += 2;
            continue;
        }
        // Group braces and the divider of a stacked fraction.
        if (c == '{' || c == '}' || c == '^') {
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= s.size() || CharLen(s, i + 1) == 2) {
            out += c;
            ++i;
            continue;
        }
        const char code = s[i + 1];
        std::string_view symbol;
        switch (code) {
            case '\\':
            case '{':
            case '}':
                out += code;
                i += 2;
                continue;
            case 'O':
            case 'o':
            case 'L':
            case 'l':
            case 'K':
            case 'k':
            case 'X':
                // Over-, under- and strike-through lines on and off; the
                // break of a dimension text.
                i += 2;
                continue;
            case '~':
            case 'P':
            case 'N':
                // A hard blank, a paragraph or column break.
                out += ' ';
                i += 2;
                continue;
            case 'S':
            case 's':
                // Stacking: its parameter stays as text.
                i += 2;
                continue;
            case 'U':
            case 'u':
                if (const size_t n = SymbolEscape(s, i, symbol); n > 0) {
                    out += symbol;
                    i += n;
                    continue;
                }
                break;
            case 'C':
            case 'c':
            case 'F':
            case 'f':
            case 'H':
            case 'h':
            case 'T':
            case 't':
            case 'Q':
            case 'q':
            case 'W':
            case 'w':
            case 'A':
            case 'a':
            case 'p': {
                const size_t n = KeyCodeParamLength(s, i + 2);
                if (n != npos) {
                    if (code == 'A' || code == 'a') {
                        std::string param(s.substr(i + 2, n));
                        param.erase(std::remove(param.begin(), param.end(), ';'), param.end());
                        Arange = VALINT(param);
                    }
                    i += 2 + n;
                    continue;
                }
                // Paragraph settings without their ";": a paragraph break.
                if (code == 'p') {
                    out += ' ';
                    i += 2;
                    continue;
                }
                break;
            }
            default:
                break;
        }
        // No code: the backslash is text, and what follows is read on.
        out += c;
        ++i;
    }
    int16_t a, b, d, e;
    PercentCodes(out, a, b, d, e);
    Moji.swap(out);
}
