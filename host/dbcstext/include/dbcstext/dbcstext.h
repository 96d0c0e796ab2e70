// The double-byte text helpers and the maker font table of the host, as the
// draft converter calls them: one-character search at character starts, a cut
// on a character boundary, and the font lookup. Positions start at 1; 0 means
// not found. Texts are CP932 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Byte position of the first occurrence of the one-character text ch in st,
// scanning st character by character (a match never starts on the second
// byte of a double-byte character); 0 when absent or ch is empty. st is taken
// up to 80 bytes, the long form up to 255.
int16_t POSCAHRSTRING(std::string_view ch, std::string_view st);
int16_t POSCAHRLONGSTRING(std::string_view ch, std::string_view st);

// Byte position of the last occurrence of sub in st that starts on a
// character start; 0 when absent or sub is empty.
int16_t BACKPOSCAHRSTRING(std::string_view sub, std::string_view st);

// dest := the part of source from byte `start` (1-based) of at most `count`
// bytes that ends on a character boundary.
void STRINGCOPY2(std::string_view source, int16_t start, int16_t count, std::string& dest);

// Counts of the single-byte (half) and double-byte (full) characters of st,
// taken up to 80 bytes; a lead byte alone at the end counts as single.
void GETCOUNTHANZENSTRING(std::string_view st, int16_t& half, int16_t& full);

// The host's maker fonts. 0 when the font number is known, 1 otherwise;
// hankaku := 1 when single-byte characters are drawn half width.
int16_t GETQOBFONTINFOMATION(int16_t font, int16_t& hankaku, std::string& name1, std::string& name2);

// ---- text metrics (the model the draft database measures texts by) ----------
// Natural drawn length of a text of a maker font at the character size: size
// per double-byte character and per single-byte character of a font without
// half-width characters, half of that for single-byte characters of the
// others. The angle does not change the length.
double GETSTRINGLENG(int16_t font, double angle, double size, std::string_view text);
// The text of a composite string (a text in a circle of diameter `size` at
// (X, Y), turned by `angle`): its baseline from (sx, sy) to (ex, ey), centred
// on the circle, the character direction (0: upright along the baseline) and
// the character size (half the circle's diameter, smaller when the text would
// not fit 0.8 of the diameter). The baseline is the text's natural length.
void GETCSTRINGINFO(double X, double Y, double size, double angle, int16_t font, std::string_view text, double& sx,
                    double& sy, double& ex, double& ey, double& dir, double& csize);
// Spreads the characters of a text evenly from (sx, sy) to (ex, ey): the
// first starts at (sx, sy), the last ends at (ex, ey), the gaps between them
// are equal. angle := the baseline's direction in [0, 2pi). STRINGARRANGERTN
// hands out one character per call (OrgSt its bytes, ZenSt the same, SizeH
// and SizeW its box, (x, y) its lower left) until it returns false.
void STRINGARRANGEINIT(int16_t font, double dir, double size, std::string_view text, double sx, double sy, double ex,
                       double ey, double& angle);
bool STRINGARRANGERTN(std::string& ZenSt, std::string& OrgSt, double& SizeH, double& SizeW, double& x, double& y);

// The host's half-width to full-width conversion: ASCII characters and
// half-width katakana become their full-width forms (a katakana followed by a
// voiced or semi-voiced mark becomes one voiced character); double-byte
// characters are kept. Writes at most size - 1 bytes and a NUL into dst,
// never splitting a character, and returns the bytes written (without the
// NUL); -1 when dst is null or size < 1. The whole result is at most twice
// the source's length.
int HANSTRTOZEN(const char* src, char* dst, int size);

namespace dbcstext {

// Width of one character: `full` double-byte, `half` when the font draws
// single-byte characters half wide.
double CharWidth(bool full, bool half, double size, double ratio);
// Whether the maker font draws single-byte characters half wide.
bool FontHalfWidth(int16_t font);

struct MakerFont {
    int16_t number;
    const char* name;  // CP932
    int16_t hankaku;
};
const std::vector<MakerFont>& MakerFonts();

}  // namespace dbcstext
