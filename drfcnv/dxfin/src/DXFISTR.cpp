// Module DXFISTR: cuts a text of up to 8,000 bytes into a chain of chunks of
// at most 80 bytes laid along its base line. Chunk ends are found by walking
// whole characters, so a double-byte character is never split, and the chain
// grows as far as the text needs.
#include <cmath>

#include "dbcstext/dbcstext.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"

namespace {

// Lays one text along its base line as a chain of chunks. STR_BUFF_PUT clears the shared GSTRBUF,
// cuts the text to STR_TEXT_MAX bytes, finds the gap S that spreads the characters from start to
// end point, and stores each chunk with its own start and end on that line. STR_BUFF_COUNT,
// STR_BUFF_GET (1-based) and the two flag getters read only that state, so they reflect the latest
// STR_BUFF_PUT.
struct str_chunk {
    double xs = 0, ys = 0, xe = 0, ye = 0;
    std::string moji;
};
struct str_chain {
    int16_t font = 0;
    double size = 0, ratio = 0, slant = 0;
    bool tate = false, isTateFnt = false;
    std::vector<str_chunk> strg;
};
str_chain GSTRBUF;

// A lead byte with no byte after it counts as one byte.
size_t CharLen(std::string_view s, size_t i) {
    return STRSRV_ISSHIFTJIS_FIRSTCHAR(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

void Counts(std::string_view s, int32_t& half, int32_t& full) {
    half = full = 0;
    for (size_t i = 0; i < s.size(); i += CharLen(s, i)) ++(CharLen(s, i) == 2 ? full : half);
}

}  // namespace

void STR_BUFF_INIT() { GSTRBUF.strg.clear(); }

void STR_BUFF_PUT(int16_t font, bool hankaku_ok, bool tategaki, bool isTateFnt, double hscl, double wscl,
                  double ascl, double size, double ratio, double slant, double xs, double ys, double xe,
                  double ye, std::string_view text) {
    STR_BUFF_INIT();
    std::string s(text.substr(0, std::min<size_t>(text.size(), STR_TEXT_MAX)));
    GSTRBUF.font = font;
    GSTRBUF.size = size;
    GSTRBUF.ratio = ratio;
    GSTRBUF.slant = slant;
    GSTRBUF.tate = tategaki;
    GSTRBUF.isTateFnt = isTateFnt;
    // A lead byte left alone at the very end becomes a blank.
    for (size_t i = 0; i < s.size(); i += CharLen(s, i))
        if (i + 1 == s.size() && STRSRV_ISSHIFTJIS_FIRSTCHAR(static_cast<uint8_t>(s[i]))) s[i] = ' ';
    int32_t H = 0, F = 0;
    Counts(s, H, F);
    // G is the number of gaps between characters; a single character gives 1 so the division stays
    // finite.
    const double G = H + F - 1 == 0 ? 1.0 : static_cast<double>(H + F - 1);
    const double L = std::hypot(xe - xs, ye - ys);
    // With hankaku_ok a single-byte character takes half of hscl.
    const double w = hankaku_ok ? hscl / 2 : hscl;
    // The length left over after the character widths is shared among the gaps; e.g. horizontal,
    // size 10, wscl and ascl 1, two double-byte characters, L 30 gives S = (30 - 20) / 1 = 10.
    double S = tategaki ? (L - size * (H + F)) / G : (L - (H * size * wscl * w + F * size * wscl * ascl)) / G;
    // A text longer than its line gets no negative gap; the characters then run past the end
    // point.
    if (S < 1e-05) S = 0;
    // A zero-length line gives no direction, so every chunk starts and ends at the start point.
    const double ux = L > 0 ? (xe - xs) / L : 0, uy = L > 0 ? (ye - ys) / L : 0;
    double rx = xs, ry = ys;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = pos;
        while (end < s.size() && end + CharLen(s, end) - pos <= 80) end += CharLen(s, end);
        str_chunk chunk;
        chunk.moji = s.substr(pos, end - pos);
        chunk.xs = rx;
        chunk.ys = ry;
        int16_t h = 0, f = 0;
        GETCOUNTHANZENSTRING(chunk.moji, h, f);
        const int32_t chars = h + f;
        const double width = tategaki ? size * chars : h * size * wscl * w + f * size * wscl * ascl;
        // A chunk's length holds the gaps inside it; the gap after it is added below only when
        // more text follows.
        const double d = width + S * (chars - 1);
        rx += d * ux;
        ry += d * uy;
        chunk.xe = rx;
        chunk.ye = ry;
        GSTRBUF.strg.push_back(std::move(chunk));
        pos = end;
        if (S > 1e-05 && pos < s.size()) {
            rx += S * ux;
            ry += S * uy;
        }
    }
}

bool STR_BUFF_GET(int16_t index, int16_t& font, double& size, double& ratio, double& slant, double& xs,
                  double& ys, double& xe, double& ye, std::string& strg) {
    // An index outside 1..count returns false and leaves the outputs unchanged.
    if (index < 1 || static_cast<size_t>(index) > GSTRBUF.strg.size()) return false;
    const auto& p = GSTRBUF.strg[index - 1];
    font = GSTRBUF.font;
    size = GSTRBUF.size;
    ratio = GSTRBUF.ratio;
    slant = GSTRBUF.slant;
    xs = p.xs;
    ys = p.ys;
    xe = p.xe;
    ye = p.ye;
    strg = p.moji;
    return true;
}

int16_t STR_BUFF_COUNT() { return static_cast<int16_t>(GSTRBUF.strg.size()); }
bool STR_BUFF_ISTATEFONT() { return GSTRBUF.isTateFnt; }
bool STR_BUFF_ISTATEGAKI() { return GSTRBUF.tate; }
