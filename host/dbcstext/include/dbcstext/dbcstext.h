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

// dest := the part of source from byte `start` (1-based) of at most `count`
// bytes that ends on a character boundary.
void STRINGCOPY2(std::string_view source, int16_t start, int16_t count, std::string& dest);

// The host's maker fonts. 0 when the font number is known, 1 otherwise;
// hankaku := 1 when single-byte characters are drawn half width.
int16_t GETQOBFONTINFOMATION(int16_t font, int16_t& hankaku, std::string& name1, std::string& name2);

// The host's half-width to full-width conversion: ASCII characters and
// half-width katakana become their full-width forms (a katakana followed by a
// voiced or semi-voiced mark becomes one voiced character); double-byte
// characters are kept. Writes at most size - 1 bytes and a NUL into dst,
// never splitting a character, and returns the bytes written (without the
// NUL); -1 when dst is null or size < 1. The whole result is at most twice
// the source's length.
int HANSTRTOZEN(const char* src, char* dst, int size);

namespace dbcstext {

struct MakerFont {
    int16_t number;
    const char* name;  // CP932
    int16_t hankaku;
};
const std::vector<MakerFont>& MakerFonts();

}  // namespace dbcstext
