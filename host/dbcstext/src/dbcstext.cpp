// The double-byte text helpers and the maker font table. Character starts
// follow the Shift-JIS lead-byte set of the platform helpers; the converter's
// own wider set lives in its string services, not here.
#include "dbcstext/dbcstext.h"

#include <algorithm>
#include <cmath>

#include "win/sjis.h"

namespace {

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

int16_t POSCAHRSTRING(std::string_view ch, std::string_view st) { return FindChar(ch, st.substr(0, 80)); }

int16_t POSCAHRLONGSTRING(std::string_view ch, std::string_view st) { return FindChar(ch, st.substr(0, 255)); }

void STRINGCOPY2(std::string_view source, int16_t start, int16_t count, std::string& dest) {
    dest.clear();
    if (start < 1 || count <= 0 || static_cast<size_t>(start) > source.size()) return;
    std::string_view rest = source.substr(static_cast<size_t>(start - 1));
    dest.assign(rest.substr(0, sjis::CutPoint(rest, static_cast<size_t>(count))));
}

void GETCOUNTHANZENSTRING(std::string_view st, int16_t& half, int16_t& full) {
    st = st.substr(0, std::min<size_t>(st.size(), 80));
    half = 0;
    full = 0;
    for (size_t i = 0; i < st.size(); i += sjis::CharLen(st, i)) ++(sjis::CharLen(st, i) == 2 ? full : half);
}

namespace dbcstext {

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

int16_t GETQOBFONTINFOMATION(int16_t font, int16_t& hankaku, std::string& name1, std::string& name2) {
    const auto& fonts = dbcstext::MakerFonts();
    auto it = std::find_if(fonts.begin(), fonts.end(), [font](const auto& f) { return f.number == font; });
    if (it == fonts.end()) return 1;
    hankaku = it->hankaku;
    name1 = it->name;
    name2 = it->name;
    return 0;
}

int16_t BACKPOSCAHRSTRING(std::string_view sub, std::string_view st) {
    if (sub.empty()) return 0;
    int16_t found = 0;
    for (size_t i = 0; i < st.size(); i += sjis::CharLen(st, i))
        if (st.compare(i, sub.size(), sub) == 0) found = static_cast<int16_t>(i + 1);
    return found;
}

namespace dbcstext {

double CharWidth(bool full, bool half, double size, double ratio) {
    return (full || !half) ? size * ratio : size * ratio * 0.5;
}

bool FontHalfWidth(int16_t font) {
    int16_t hankaku = 0;
    std::string n1, n2;
    return GETQOBFONTINFOMATION(font, hankaku, n1, n2) == 0 && hankaku == 1;
}

}  // namespace dbcstext

namespace {

double TextLength(bool half, double size, std::string_view text) {
    double len = 0;
    for (size_t i = 0; i < text.size(); i += sjis::CharLen(text, i))
        len += dbcstext::CharWidth(sjis::CharLen(text, i) == 2, half, size, 1.0);
    return len;
}

// The spreading in progress (one at a time, as the host library has it).
struct Arrange {
    std::string text;
    size_t pos = 0;
    bool half = false;
    double size = 0, x = 0, y = 0, ux = 1, uy = 0, gap = 0;
};
Arrange& arrange() {
    static Arrange a;
    return a;
}

}  // namespace

double GETSTRINGLENG(int16_t font, double, double size, std::string_view text) {
    return TextLength(dbcstext::FontHalfWidth(font), size, text);
}

void GETCSTRINGINFO(double X, double Y, double size, double angle, int16_t font, std::string_view text, double& sx,
                    double& sy, double& ex, double& ey, double& dir, double& csize) {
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
    dir = 0;
}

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
    angle = span > 0 ? std::atan2(ey - sy, ex - sx) : 0.0;
    if (angle < 0) angle += 2 * M_PI;
    a.ux = std::cos(angle);
    a.uy = std::sin(angle);
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); i += sjis::CharLen(text, i)) ++chars;
    if (chars > 1) a.gap = (span - TextLength(a.half, size, text)) / static_cast<double>(chars - 1);
}

bool STRINGARRANGERTN(std::string& ZenSt, std::string& OrgSt, double& SizeH, double& SizeW, double& x, double& y) {
    Arrange& a = arrange();
    if (a.pos >= a.text.size()) return false;
    const size_t len = sjis::CharLen(a.text, a.pos);
    OrgSt = a.text.substr(a.pos, len);
    ZenSt = OrgSt;
    SizeH = a.size;
    SizeW = dbcstext::CharWidth(len == 2, a.half, a.size, 1.0);
    x = a.x;
    y = a.y;
    a.x += (SizeW + a.gap) * a.ux;
    a.y += (SizeW + a.gap) * a.uy;
    a.pos += len;
    return true;
}
