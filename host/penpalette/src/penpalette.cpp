// XGETPENCOLORS: the standard pen colours, overridden per index by the host
// INI. A broken entry (not three numbers 0-255) keeps the standard colour.
#include "penpalette/penpalette.h"

#include <cstdio>
#include <string>

#include "hostenv/hostenv.h"

namespace {

// The standard colour of each index from 0 to 31, as red, green, blue, in index order.
constexpr BYTE kStandard[32][3] = {
    {0, 0, 0},       {0, 0, 255},     {255, 0, 0},     {255, 0, 255},   {0, 255, 0},     {0, 255, 255},
    {255, 255, 0},   {255, 255, 255}, {128, 128, 128}, {0, 0, 128},     {128, 0, 0},     {128, 0, 128},
    {0, 128, 0},     {0, 128, 128},   {128, 128, 0},   {192, 192, 192}, {255, 100, 100}, {255, 150, 150},
    {255, 200, 200}, {255, 120, 0},   {255, 255, 100}, {255, 255, 150}, {255, 255, 200}, {255, 200, 150},
    {140, 255, 100}, {180, 255, 150}, {220, 255, 200}, {240, 180, 240}, {100, 100, 255}, {150, 150, 255},
    {200, 200, 255}, {220, 160, 255}};

}  // namespace

void XGETPENCOLORS(COLORREF table[32]) {
    for (int i = 0; i < 32; ++i) {
        table[i] = RGB(kStandard[i][0], kStandard[i][1], kStandard[i][2]);
        char value[64] = {};
        // The key is the index in decimal. A missing key reads as the empty default, which scans
        // as nothing and keeps the standard colour.
        XGETPRIVATEPROFILESTRING("PenColors", std::to_string(i).c_str(), "", value, sizeof value);
        int r, g, b;
        char extra;
        // A count of exactly 3 means nothing followed the third number, so "10,20,30x" scans 4 and
        // is refused. Each part must lie in 0-255, so "10,20,300" keeps the standard colour.
        if (std::sscanf(value, "%d,%d,%d%c", &r, &g, &b, &extra) == 3 && r >= 0 && r <= 255 && g >= 0 &&
            g <= 255 && b >= 0 && b <= 255)
            table[i] = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    }
}
