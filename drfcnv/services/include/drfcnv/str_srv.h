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
#include <cstdint>
#include <string>
#include <string_view>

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
// cut); returns its end.
constexpr size_t kRealChars = 32;
char* RealChars(int16_t Marume, int16_t Syou, double Object, char* out);
// Byte length of the character at s[i] under the converter's lead-byte set.
size_t CharLen(std::string_view s, size_t i);
// First occurrence of pat in s starting at a character start, from byte
// `from` (0-based), or npos.
size_t FindAtStart(std::string_view s, std::string_view pat, size_t from = 0);
}  // namespace strsrv
