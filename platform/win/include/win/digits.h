// Tables for writing decimal numbers a few digits at a time, shared by the
// number formatters of the text formats (one table for every writer).
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace win {

// Each shared object keeps its own copy: a table exported as one object
// shared by all would be bound across them when loaded, and the system then
// never unloads a module that took it (a module found wanting, or replaced
// by a newer one, would stay). Hence hidden.

// "00" to "99": the two digits of n at kDigitPairs + 2 * n.
[[gnu::visibility("hidden")]] inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The four digits of n below 10^4, zeros in front, as the bytes of a
// little-endian word: its first digit in its lowest byte, so that the word
// stored as it is writes them in order, and shifted right by 8 * k it holds
// the last 4 - k of them.
[[gnu::visibility("hidden")]] inline constexpr std::array<uint32_t, 10000> kDigitQuads = [] {
    std::array<uint32_t, 10000> t{};
    for (uint32_t n = 0; n < 10000; ++n)
        t[n] = (uint32_t{'0'} + n / 1000) | (uint32_t{'0'} + n / 100 % 10) << 8 | (uint32_t{'0'} + n / 10 % 10) << 16 |
               (uint32_t{'0'} + n % 10) << 24;
    return t;
}();

// The digits of v (below 10^4) from out on, without zeros in front (0
// itself is one digit); their end. Four bytes from out on are written.
inline char* ShortDigits(char* out, uint32_t v) {
    static_assert(std::endian::native == std::endian::little);
    const uint32_t quad = kDigitQuads[v];
    // The lowest byte that is not '0' (the last one at most) tells how many
    // zeros stand in front: 8 bits each.
    const auto zeros = static_cast<unsigned>(std::countr_zero((quad ^ 0x30303030u) | 0x01000000u)) / 8;
    const uint32_t text = quad >> (8 * zeros);
    std::memcpy(out, &text, 4);
    return out + 4 - zeros;
}

// The digits of v from out on, without zeros in front, four at a time; their
// end. Up to twelve bytes from out on are written.
inline char* WholeDigits(char* out, uint32_t v) {
    if (v < 10000) return ShortDigits(out, v);
    const uint32_t low = v % 10000, high = v / 10000;
    char* p;
    if (high < 10000) {
        p = ShortDigits(out, high);
    } else {
        p = ShortDigits(out, high / 10000);
        std::memcpy(p, &kDigitQuads[high % 10000], 4);
        p += 4;
    }
    std::memcpy(p, &kDigitQuads[low], 4);
    return p + 4;
}

// The n decimal digits of v (v below 10^n, n at most 9), zeros in front,
// from out on, two at a time.
inline void FixedDigits(char* out, uint32_t v, int n) {
    while (n >= 2) {
        n -= 2;
        std::memcpy(out + n, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (n == 1) out[0] = static_cast<char>('0' + v);
}

}  // namespace win
