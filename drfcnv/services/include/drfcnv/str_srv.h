// The draft converter's Shift-JIS text and number-text services (modules
// STR_SRV, FNAMESEP, PATHSEP, HANZEN, UPCASE, SSPCDEL, BAILENG, BAISTCUT).
//
// Texts are CP932 bytes held in std::string; each parameter has the byte
// capacity noted (16, 80 or 255): a longer text is cut there on entry and a
// longer result is cut there on exit, silently. Positions and lengths count
// bytes from 1; 0 means not found. A lead byte is 0x80-0x9F or 0xE0-0xFD (the
// converter's own set, one byte wider on each side than Shift-JIS proper).
// Numbers are formatted and read independently of the locale.
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "win/digits.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

bool STRSRV_ISSHIFTJIS_FIRSTCHAR(uint8_t code);
int16_t BAILENGTHLONG(std::string_view st);              // st: 255
int16_t BAILENG(const std::string& st);                  // st: 255
int16_t BAIPOS(int16_t idx, std::string_view st);        // st: 80 (positions beyond are counted too)
void GETCOUNTHANZENLONGSTRING(std::string_view st, int16_t& HalfCount, int16_t& AllCount);
// A one-byte ch is matched only at character starts; longer patterns too.
int16_t POSCHARLONGSTRING(std::string_view ch, std::string_view st);

void SPACE_DEL(std::string& Moji);            // 80: removes every blank
void LONGSTRINGSPACEDEL(std::string& Moji);   // 255: removes every tab and blank
void SSPCDEL(std::string& text);              // 255: removes every blank
bool STRINGSPACECHECK(std::string_view Moji); // 255: only blanks, tabs, full-width blanks
// Fits str to exactly len bytes (len at most 80): blanks in front when kbn is
// 0, behind otherwise; a cut never splits a double-byte character.
void STRINGSPACEEDIT(int16_t kbn, int16_t len, std::string& str);
void BAISTCUT(std::string_view src, int16_t n, std::string& dst);  // 255
void UPCASE(std::string& text);                                      // 255
void HANZENINIT();
void HANZEN(std::string_view src, std::string& dst);                 // dst: 255
// "LAYER" + the number with zeros in front up to three bytes, cut at 16.
void MAKELAYERGASOUNAME(int16_t LayNo, std::string& Gasou);
void PATHSEP(std::string_view path, std::string& dir, std::string& name);  // 80, 80, 16
void FNAMESEP(std::string_view path, std::string& base, std::string& ext); // 80, 80, 16

// Rounding mode 1 truncates toward zero, 2 rounds away from zero whenever
// further digits follow, every other value rounds half away from zero.
// Decimals (Syou) are taken in 0..9. Integer parts are held in 64 bits;
// non-finite values count as 0 and magnitudes beyond 9e18 are clamped.
int32_t EXP10(int16_t N);
void MARUME_LONGREAL(int16_t Marume, int16_t Syou, double& Object);
void REAL_TO_STR(int16_t Marume, int16_t Syou, double Object, std::string& MakeStr);  // 80
// REAL_TO_STR of a value the draft holds as a 4-byte real, judged at that
// precision: the text of the shortest decimal that reads back as the same
// 4-byte real. So 1.26 read into a 4-byte real writes "1.26" with 2 decimals
// (its widening, 1.2599999904..., would truncate to "1.25", and each further
// write and read would keep the lower value).
void SHORTREAL_TO_STR(int16_t Marume, int16_t Syou, float Object, std::string& MakeStr);  // 80
void ANG_TO_STR(double rel, int16_t syo, std::string& moj);                          // 80; digits truncated

// Blanks anywhere are ignored; an optional sign and digits (a real for
// VALREAL). Text that is not a number reads as 0; trailing characters after
// a number are ignored; VALINT keeps the low 16 bits, VALINT32 the low 32.
int16_t VALINT(std::string_view text);
int32_t VALINT32(std::string_view text);
double VALREAL(std::string_view text);

// DXF control codes ("%%c", "\U+2205", ...) to Shift-JIS; os/oe and us/ue are
// the over- and underlined character ranges (0 when none). Codes are matched
// at character starts only, so a 0x5C trail byte is never taken for "\".
void DXF_STR_CHANGE(std::string& Moji, int16_t& os, int16_t& oe, int16_t& us, int16_t& ue);  // 255
// MTEXT format codes removed; Arange := the last alignment code (0 none).
void MULTITEXTSEP(std::string& Moji, int16_t& Arange);  // 255

namespace strsrv {
// Cuts s to at most n bytes (the services' silent entry/exit cut).
std::string_view Fit(std::string_view s, size_t n);
// REAL_TO_STR's text written from out on (at most kRealChars bytes, never
// cut; bytes past its end within them may be written too); returns its end.
constexpr size_t kRealChars = 32;
char* RealChars(int16_t Marume, int16_t Syou, double Object, char* out);
// RealChars(1, S, Object, out) for S of 1 to 5, in line: the text of a
// coordinate, the number a writer of coordinates formats most; out as for
// RealChars.
template <int S>
char* TruncatedChars(double Object, char* out);
// Byte length of the character at s[i] under the converter's lead-byte set.
size_t CharLen(std::string_view s, size_t i);
// The length of s's longest front of at most n bytes that ends at a
// character start (CharLen's).
size_t CutPoint(std::string_view s, size_t n);
// First occurrence of pat in s starting at a character start, from byte
// `from` (0-based), or npos.
size_t FindAtStart(std::string_view s, std::string_view pat, size_t from = 0);

namespace detail {
// The digits below are taken from the bytes of words in the order of a
// little-endian machine.
static_assert(std::endian::native == std::endian::little);
constexpr double kTruncScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5};
constexpr uint64_t kTruncUnit[] = {1, 10, 100, 1000, 10000, 100000};

// The decimals (times 10^S) of a value whose cut-off part lies so near the
// next unit that it may be the value read from that next decimal.
int64_t NearDecimals(double Object, int64_t whole, double x, int S);

// The text of a value cut to S decimals from its parts: "-" when it is
// negative and does not cut to zero, the whole part, the point and the
// decimals (decimals of a whole unit carry into the whole part). Up to 20
// bytes from p on are written.
template <int S>
inline char* TruncatedText(char* p, bool negative, uint32_t whole, uint32_t frac) {
    *p = '-';
    p += negative && (whole | frac) != 0;
    if (frac >= kTruncUnit[S]) [[unlikely]] {
        ++whole;
        frac -= static_cast<uint32_t>(kTruncUnit[S]);
    }
    p = win::WholeDigits(p, whole);
    if constexpr (S == 5) {
        // The point and the five decimals stored as one word.
        const uint64_t text = uint64_t{'.'} | uint64_t{'0' + frac / 10000} << 8 |
                              uint64_t{win::kDigitQuads[frac % 10000]} << 16;
        std::memcpy(p, &text, 8);
        return p + 6;
    } else {
        *p++ = '.';
        const uint32_t text = win::kDigitQuads[frac] >> (8 * (4 - S));
        std::memcpy(p, &text, 4);
        return p + S;
    }
}

// TruncatedChars of a value below 2^31 in magnitude: the whole part and the
// truncated decimals as MARUME_LONGREAL makes them (the general path reads
// them back from the real decimals / 10^S + whole, which below 2^31 lies
// within 0.2 units of the sixth decimal of whole.decimals, so it reads back
// as the same two numbers and the text is the same), written as they are,
// four digits at a time. Worked out from the magnitude: truncation and the
// subtraction of the whole part are the same for a value and its negative
// but for the sign, so the numbers are those of the value without theirs.
// Only decimals whose cut-off part lies within kNear of the next unit may be
// those of a value read from the next decimal (NearDecimals tells): below
// 2^31 that nearness stays under 0.1, below 2^20 (every coordinate of a
// drawing sheet; kSmall) under 0.0001, so few values are looked at and the
// branch is one the processor foresees.
template <int S, bool kSmall = false>
inline char* TruncatedCore(double Object, char* out) {
    static_assert(S >= 1 && S <= 5);
    constexpr double kNear = kSmall ? 0.0001 : 0.1;
    const bool negative = Object < 0;
    const double magnitude = std::fabs(Object);
    const auto i = static_cast<int64_t>(magnitude);
    const double x = (magnitude - static_cast<double>(i)) * kTruncScale[S];
    auto d = static_cast<int64_t>(x);
    if (1 - (x - static_cast<double>(d)) <= kNear) [[unlikely]] {
        d = NearDecimals(Object, negative ? -i : i, negative ? -x : x, S);
        d = d < 0 ? -d : d;
    }
    return TruncatedText<S>(out, negative, static_cast<uint32_t>(i), static_cast<uint32_t>(d));
}
}  // namespace detail

template <int S>
inline char* TruncatedChars(double Object, char* out) {
    const double magnitude = std::fabs(Object);
    if (magnitude < 1048576.0) return detail::TruncatedCore<S, true>(Object, out);
    if (magnitude < 2147483648.0) return detail::TruncatedCore<S>(Object, out);
    return RealChars(1, S, Object, out);
}

namespace detail {
// The digits of n below 10^4 without zeros in front (0 itself one digit),
// first digit in the lowest byte, and their count in bits 32 on: a whole
// part of a coordinate written by one store.
[[gnu::visibility("hidden")]] inline constexpr std::array<uint64_t, 10000> kShortTexts = [] {
    std::array<uint64_t, 10000> t{};
    for (uint32_t n = 0; n < 10000; ++n) {
        uint64_t text = 0, count = 0;
        for (uint32_t rest = n; count == 0 || rest != 0; rest /= 10) text = text << 8 | ('0' + rest % 10), ++count;
        t[n] = text | count << 32;
    }
    return t;
}();

// A point and the three digits of n below 10^3 as the bytes of a
// little-endian word: the first five bytes of a coordinate's decimals.
[[gnu::visibility("hidden")]] inline constexpr std::array<uint32_t, 1000> kPointTriples = [] {
    std::array<uint32_t, 1000> t{};
    for (uint32_t n = 0; n < 1000; ++n)
        t[n] = uint32_t{'.'} | (uint32_t{'0'} + n / 100) << 8 | (uint32_t{'0'} + n / 10 % 10) << 16 |
               (uint32_t{'0'} + n % 10) << 24;
    return t;
}();

// TruncatedText<5> of a value below 2^20 in magnitude whose decimals do not
// reach the next unit: parts holds the whole part in its low 32 bits and
// the decimals (below 10^5, so nothing carries) in its high ones. The sign
// is written when the value is negative (1) and the parts are not both zero.
inline char* SmallTruncatedText(char* p, uint32_t negative, uint64_t parts) {
    const auto whole = static_cast<uint32_t>(parts), frac = static_cast<uint32_t>(parts >> 32);
    *p = '-';
    p += negative & (parts != 0);
    if (whole < 10000) [[likely]] {
        const uint64_t text = kShortTexts[whole];
        const auto digits = static_cast<uint32_t>(text);
        std::memcpy(p, &digits, 4);
        p += text >> 32;
    } else {
        p = win::WholeDigits(p, whole);
    }
    const uint32_t high = frac / 100, low = frac - high * 100;
    uint16_t pair;
    std::memcpy(&pair, win::kDigitPairs + 2 * low, 2);
    const uint64_t text = uint64_t{kPointTriples[high]} | uint64_t{pair} << 32;
    std::memcpy(p, &text, 8);
    return p + 6;
}
}  // namespace detail

// TruncatedChars<5>(x), a comma and TruncatedChars<5>(y) from out on (at most
// 2 * kRealChars + 1 bytes, bytes past the end within them may be written
// too): the text of a coordinate pair, the line a writer of coordinates
// writes most. When both lie below 2^20 in magnitude the two are cut side
// by side, in the two lanes of one vector, by the operations TruncatedCore
// does on each (the same conversions, subtraction and product, so the same
// numbers), and their signs read at once; a pair with a decimal near the
// next unit, or a larger value, takes TruncatedChars for each.
inline char* TruncatedPairChars(double x, double y, char* out) {
#if defined(__SSE2__) && defined(__x86_64__)
    // Each constant in both lanes, read from memory by the operations
    // themselves: the compiler would otherwise make each again from one
    // lane's value for every pair.
    alignas(16) static constexpr double kConstants[5][2] = {
        {-0.0, -0.0}, {1048576.0, 1048576.0}, {detail::kTruncScale[5], detail::kTruncScale[5]}, {1.0, 1.0},
        {0.0001, 0.0001}};
    const double(*k)[2] = kConstants;
    asm("" : "+r"(k));
    const __m128d kSign = _mm_load_pd(k[0]), kSmall = _mm_load_pd(k[1]), kScale = _mm_load_pd(k[2]),
                  kOne = _mm_load_pd(k[3]), kNear = _mm_load_pd(k[4]);
    const __m128d v = _mm_set_pd(y, x);
    const __m128d magnitude = _mm_andnot_pd(kSign, v);
    if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, kSmall)) == 3) [[likely]] {
        const __m128i i = _mm_cvttpd_epi32(magnitude);
        const __m128d t = _mm_mul_pd(_mm_sub_pd(magnitude, _mm_cvtepi32_pd(i)), kScale);
        const __m128i d = _mm_cvttpd_epi32(t);
        const __m128d rest = _mm_sub_pd(kOne, _mm_sub_pd(t, _mm_cvtepi32_pd(d)));
        // Below 2^20 the cut-off part is at most 1 - 2^-33, which times 10^5
        // lies within 0.0001 of 10^5: decimals taken here are below 10^5.
        if (_mm_movemask_pd(_mm_cmpgt_pd(rest, kNear)) == 3) [[likely]] {
            // Each value's whole part and decimals side by side: x's in the
            // low word, y's in the high one.
            const __m128i parts = _mm_unpacklo_epi32(i, d);
            const auto negative = static_cast<uint32_t>(_mm_movemask_pd(v));
            char* p = detail::SmallTruncatedText(out, negative & 1, static_cast<uint64_t>(_mm_cvtsi128_si64(parts)));
            *p++ = ',';
            return detail::SmallTruncatedText(p, negative >> 1,
                                              static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(parts, parts))));
        }
    }
#endif
    char* p = TruncatedChars<5>(x, out);
    *p++ = ',';
    return TruncatedChars<5>(y, p);
}
}  // namespace strsrv
