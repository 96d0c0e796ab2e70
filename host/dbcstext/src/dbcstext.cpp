// The double-byte text helpers and the maker font table. Character starts
// follow the Shift-JIS lead-byte set of the platform helpers; the converter's
// own wider set lives in its string services, not here.
#include "dbcstext/dbcstext.h"

#include <algorithm>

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
