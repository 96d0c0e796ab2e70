// The double-byte text helpers and the maker font table. Character starts
// follow the Shift-JIS lead-byte set of the platform helpers; the converter's
// own wider set lives in its string services, not here.
#include "dbcstext/dbcstext.h"

#include <algorithm>
#include <cmath>

#include "win/sjis.h"

namespace {

// Checks for ch at each character start, then steps to the next start by the character's byte
// length, so a match never begins on a trailing byte. The result is 1-based: for st "ab" and ch
// "b", index 0 fails and index 1 matches, giving 2. A match that would run past the end of st
// fails the compare.
int16_t FindChar(std::string_view ch, std::string_view st) {
    if (ch.empty()) return 0;
    size_t i = 0;
    while (i < st.size()) {
        if (st.compare(i, ch.size(), ch) == 0) return static_cast<int16_t>(i + 1);
        i += sjis::CharLen(st, i);
    }
    return 0;
}

}  // namespace

// substr clips st to 80 bytes, and shorter texts are kept whole, so a match that crosses byte 80
// is not found.
int16_t POSCAHRSTRING(std::string_view ch, std::string_view st) { return FindChar(ch, st.substr(0, 80)); }

int16_t POSCAHRLONGSTRING(std::string_view ch, std::string_view st) { return FindChar(ch, st.substr(0, 255)); }

// dest is cleared first, so a start below 1, a start past the end of source, or a count of 0 or
// less leaves it empty. start is 1-based, so start 3 takes the view from index 2. CutPoint then
// keeps at most count bytes of that rest.
void STRINGCOPY2(std::string_view source, int16_t start, int16_t count, std::string& dest) {
    dest.clear();
    if (start < 1 || count <= 0 || static_cast<size_t>(start) > source.size()) return;
    std::string_view rest = source.substr(static_cast<size_t>(start - 1));
    dest.assign(rest.substr(0, sjis::CutPoint(rest, static_cast<size_t>(count))));
}

// Takes the first 80 bytes, like POSCAHRSTRING. Each character whose byte length is 2 adds to
// full, and every other character adds to half.
void GETCOUNTHANZENSTRING(std::string_view st, int16_t& half, int16_t& full) {
    st = st.substr(0, std::min<size_t>(st.size(), 80));
    half = 0;
    full = 0;
    for (size_t i = 0; i < st.size(); i += sjis::CharLen(st, i)) ++(sjis::CharLen(st, i) == 2 ? full : half);
}

namespace dbcstext {

// The table is a function-local static, built on the first call and shared by every later caller
// through the returned reference.
const std::vector<MakerFont>& MakerFonts() {
    static const std::vector<MakerFont> fonts = {
        {0, "標準体", 0},        {1, "明朝体", 0},        {2, "高品位体", 0},
        {10, "標準体(半角)", 1}, {11, "明朝体(半角)", 1}, {12, "高品位(半角)", 1},
        {98, "ＲＯＭ(半角)", 1}, {99, "ＲＯＭ", 0},       {100, "ＭＳ 明朝", 1},
        {101, "ＭＳ ゴシック", 1},
    };
    return fonts;
}

}  // namespace dbcstext

// Searches linearly by font number. An unknown font returns 1 and leaves hankaku, name1 and name2
// unchanged. A known font writes the same name to both name1 and name2.
int16_t GETQOBFONTINFOMATION(int16_t font, int16_t& hankaku, std::string& name1, std::string& name2) {
    const auto& fonts = dbcstext::MakerFonts();
    auto it = std::find_if(fonts.begin(), fonts.end(), [font](const auto& f) { return f.number == font; });
    if (it == fonts.end()) return 1;
    hankaku = it->hankaku;
    name1 = it->name;
    name2 = it->name;
    return 0;
}

// Scans every character start of st with no 80-byte limit and overwrites found at each match, so
// the last match wins.
int16_t BACKPOSCAHRSTRING(std::string_view sub, std::string_view st) {
    if (sub.empty()) return 0;
    int16_t found = 0;
    for (size_t i = 0; i < st.size(); i += sjis::CharLen(st, i))
        if (st.compare(i, sub.size(), sub) == 0) found = static_cast<int16_t>(i + 1);
    return found;
}

namespace dbcstext {

// A double-byte character, or any character of a font without half-width drawing, takes size *
// ratio, and the rest take half of that. With size 10 and ratio 1, that is 10 or 5.
double CharWidth(bool full, bool half, double size, double ratio) {
    return (full || !half) ? size * ratio : size * ratio * 0.5;
}

// A font missing from the table counts as not half-width.
bool FontHalfWidth(int16_t font) {
    int16_t hankaku = 0;
    std::string n1, n2;
    return GETQOBFONTINFOMATION(font, hankaku, n1, n2) == 0 && hankaku == 1;
}

}  // namespace dbcstext

namespace {

// Sums the per-character widths. For a half-width font at size 10, "A" followed by one double-byte
// character gives 5 + 10 = 15.
double TextLength(bool half, double size, std::string_view text) {
    double len = 0;
    for (size_t i = 0; i < text.size(); i += sjis::CharLen(text, i))
        len += dbcstext::CharWidth(sjis::CharLen(text, i) == 2, half, size, 1.0);
    return len;
}

// The spreading in progress (one at a time, as the host library has it).
struct Arrange {
    // Holds a copy of the text, so the caller's buffer may go away after STRINGARRANGEINIT.
    std::string text;
    size_t pos = 0;
    bool half = false;
    // (x, y) is the next character's lower left, (ux, uy) the unit baseline direction, and gap the
    // extra space added after each character.
    double size = 0, x = 0, y = 0, ux = 1, uy = 0, gap = 0;
};
// Every spreading shares this one state. STRINGARRANGEINIT must run before the STRINGARRANGERTN
// calls, and starting a new spreading discards the old one.
Arrange& arrange() {
    static Arrange a;
    return a;
}

}  // namespace

// The angle parameter is unnamed and ignored, which is why rotation never changes the length.
double GETSTRINGLENG(int16_t font, double, double size, std::string_view text) {
    return TextLength(dbcstext::FontHalfWidth(font), size, text);
}

void GETCSTRINGINFO(double X, double Y, double size, double angle, int16_t font, std::string_view text, double& sx,
                    double& sy, double& ex, double& ey, double& dir, double& csize) {
    // Starts at half the diameter. If the natural length passes 0.8 of the diameter, the size is
    // scaled down, and because the length is linear in size it then equals exactly 0.8 of the
    // diameter. For example, size 10 with four double-byte characters gives csize 5 and length 20,
    // which is more than 8, so csize becomes 5 * 8 / 20 = 2 and the length becomes 8.
    csize = size / 2;
    double len = GETSTRINGLENG(font, angle, csize, text);
    if (len > size * 0.8 && len > 0) {
        csize *= size * 0.8 / len;
        len = size * 0.8;
    }
    const double ux = std::cos(angle), uy = std::sin(angle);
    // Centred on the circle: half the length back along the baseline, half
    // the height down across it.
    sx = X - ux * len / 2 + uy * csize / 2;
    sy = Y - uy * len / 2 - ux * csize / 2;
    ex = sx + ux * len;
    ey = sy + uy * len;
    // Always 0: the characters stand upright along the baseline.
    dir = 0;
}

// The dir parameter is unused. Resetting to a fresh Arrange clears pos and gap left from the
// previous spreading.
void STRINGARRANGEINIT(int16_t font, double, double size, std::string_view text, double sx, double sy, double ex,
                       double ey, double& angle) {
    Arrange& a = arrange();
    a = Arrange{};
    a.text.assign(text);
    a.half = dbcstext::FontHalfWidth(font);
    a.size = size;
    a.x = sx;
    a.y = sy;
    const double span = std::hypot(ex - sx, ey - sy);
    // A zero-length span has no direction, so it takes angle 0. atan2 gives values in (-pi, pi],
    // and the next line shifts them into [0, 2pi).
    angle = span > 0 ? std::atan2(ey - sy, ex - sx) : 0.0;
    if (angle < 0) angle += 2 * M_PI;
    a.ux = std::cos(angle);
    a.uy = std::sin(angle);
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); i += sjis::CharLen(text, i)) ++chars;
    // The space left over after the natural length is shared between the chars - 1 joins. A span
    // of 30 with three double-byte characters of size 5 gives (30 - 15) / 2 = 7.5. When the text
    // is longer than the span, the gap is negative and the characters overlap. A single character
    // keeps gap 0.
    if (chars > 1) a.gap = (span - TextLength(a.half, size, text)) / static_cast<double>(chars - 1);
}

bool STRINGARRANGERTN(std::string& ZenSt, std::string& OrgSt, double& SizeH, double& SizeW, double& x, double& y) {
    Arrange& a = arrange();
    // Once the text is used up, this and every later call return false until the next
    // STRINGARRANGEINIT.
    if (a.pos >= a.text.size()) return false;
    const size_t len = sjis::CharLen(a.text, a.pos);
    OrgSt = a.text.substr(a.pos, len);
    ZenSt = OrgSt;
    SizeH = a.size;
    SizeW = dbcstext::CharWidth(len == 2, a.half, a.size, 1.0);
    x = a.x;
    y = a.y;
    // Advances by this character's width plus the common gap, along the baseline, so the last
    // character ends at (ex, ey).
    a.x += (SizeW + a.gap) * a.ux;
    a.y += (SizeW + a.gap) * a.uy;
    a.pos += len;
    return true;
}

namespace {

// Full-width CP932 codes of the ASCII characters 0x20-0x7E.
const uint16_t kAsciiZen[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A,
    0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252,
    0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181,
    0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270,
    0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x818F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285,
    0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299,
    0x829A, 0x816F, 0x8162, 0x8170, 0x8160};
// Full-width katakana of the half-width katakana 0xA1-0xDF, and their voiced
// and semi-voiced forms (0: none).
const uint16_t kKanaZen[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346,
    0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347,
    0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A,
    0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381,
    0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F,
    0x8393, 0x814A, 0x814B};
const uint16_t kKanaVoiced[63] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x8394, 0x0000,
    0x0000, 0x834B, 0x834D, 0x834F, 0x8351, 0x8353, 0x8355, 0x8357, 0x8359, 0x835B,
    0x835D, 0x835F, 0x8361, 0x8364, 0x8366, 0x8368, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x836F, 0x8372, 0x8375, 0x8378, 0x837B, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000};
const uint16_t kKanaSemiVoiced[63] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x8370, 0x8373, 0x8376, 0x8379, 0x837C, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000};

}  // namespace

// Returns -1 when there is no room for even the NUL. A null src is read as an empty text.
int HANSTRTOZEN(const char* src, char* dst, int size) {
    if (!dst || size < 1) return -1;
    int out = 0;
    // Writes all n bytes only if they still leave room for the closing NUL, so a character is
    // never split. With size 5, two full-width characters fit, and the third stops the conversion.
    auto put = [&](const char* bytes, int n) {
        if (out + n > size - 1) return false;
        for (int i = 0; i < n; ++i) dst[out++] = bytes[i];
        return true;
    };
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src ? src : "");
    while (*s) {
        const unsigned char c = *s;
        uint16_t code = 0;
        int used = 1;
        if (c >= 0x20 && c <= 0x7E) {
            code = kAsciiZen[c - 0x20];
        } else if (c >= 0xA1 && c <= 0xDF) {
            const unsigned char next = s[1];
            code = kKanaZen[c - 0xA1];
            // A following mark merges into the kana only where the table has a nonzero entry.
            // Otherwise the kana converts alone, and the mark is converted on the next pass.
            if (next == 0xDE && kKanaVoiced[c - 0xA1]) code = kKanaVoiced[c - 0xA1], used = 2;
            else if (next == 0xDF && kKanaSemiVoiced[c - 0xA1]) code = kKanaSemiVoiced[c - 0xA1], used = 2;
        } else if (sjis::IsLead(c) && s[1]) {
            if (!put(reinterpret_cast<const char*>(s), 2)) break;
            s += 2;
            continue;
        } else if (sjis::IsLead(c)) {
            break;  // a lead byte at the end is a broken character
        }
        if (code) {
            const char two[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            if (!put(two, 2)) break;
        } else if (!put(reinterpret_cast<const char*>(s), 1)) {
            break;
        }
        s += used;
    }
    // out never exceeds size - 1, so the NUL is always in bounds, including after an early break.
    dst[out] = '\0';
    return out;
}
