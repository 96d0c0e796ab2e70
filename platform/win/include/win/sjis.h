// Shift-JIS (code page 932) text helpers for our own layers and for subsystems
// without helpers of their own. Lead bytes are 0x81-0x9F and 0xE0-0xFC; a trail
// byte may be 0x5C ('\'), so every search here matches at character starts only.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sjis {

bool IsLead(unsigned char c);
// Whether a byte can follow a lead byte: 0x40-0x7E and 0x80-0xFC.
bool IsTrail(unsigned char c);

// Length in bytes of the character starting at s[pos]: 2 for a lead byte
// followed by a trail byte, else 1 (a lead byte at the very end, or before a
// byte that cannot be a trail byte such as "/", is a broken character of its
// own, and the byte after it starts the next one).
size_t CharLen(std::string_view s, size_t pos);

// True when s[pos] is the start of a character (not the trail of a lead byte).
bool IsCharStart(std::string_view s, size_t pos);

// True when s ends in a lead byte that has lost its trail byte (a broken last
// character): a reader would take whatever byte follows s as that trail.
bool EndsInLoneLead(std::string_view s);

// Largest byte count <= max_bytes that does not split a character.
size_t CutPoint(std::string_view s, size_t max_bytes);
// s cut to at most max_bytes without splitting a character.
std::string Cut(std::string_view s, size_t max_bytes);

// Position of the first/last character c (single byte) at a character start,
// or npos. ReverseFind scans characters from the front, as it must.
size_t Find(std::string_view s, char c, size_t from = 0);
size_t ReverseFind(std::string_view s, char c);
// Position of the first occurrence of needle that starts at a character start.
size_t Find(std::string_view s, std::string_view needle, size_t from = 0);

// Display width in half-width units: single-byte characters (ASCII and
// half-width katakana 0xA1-0xDF) count 1, double-byte characters count 2.
size_t HalfWidthCount(std::string_view s);
// Number of characters.
size_t CharCount(std::string_view s);

// ASCII-only case folding, leaving double-byte characters (and their trail
// bytes) untouched.
std::string UpperAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// CP932 <-> UTF-8 through iconv, for diagnostics, tests and the terminal only.
// Unconvertible bytes become '?'.
std::string ToUtf8(std::string_view cp932);
std::string FromUtf8(std::string_view utf8);

// One Unicode character as code page 932 bytes, as WideCharToMultiByte of code
// page 932 without best-fit substitutes gives it: false (out untouched) when
// the code page has no such character, or maps it only onto another ASCII
// byte (U+00A5 onto 0x5C, U+203E onto 0x7E).
bool FromCodePoint(char32_t cp, std::string& out);

}  // namespace sjis
