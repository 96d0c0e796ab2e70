// The standard palette of the DXF colour numbers, computed from its rule
// rather than held as a table, and the colour a pen of a draft stands for.
#include "draftdb/dxfcolours.h"

#include <algorithm>
#include <string>

#include "draftdb/draftdb.h"

namespace draftdb {

bool DxfColour(int n, uint8_t& r, uint8_t& g, uint8_t& b) {
    auto set = [&](int rr, int gg, int bb) {
        r = static_cast<uint8_t>(rr), g = static_cast<uint8_t>(gg), b = static_cast<uint8_t>(bb);
        return true;
    };
    switch (n) {
        case 1:
            return set(255, 0, 0);
        case 2:
            return set(255, 255, 0);
        case 3:
            return set(0, 255, 0);
        case 4:
            return set(0, 255, 255);
        case 5:
            return set(0, 0, 255);
        case 6:
            return set(255, 0, 255);
        case 7:
            return set(255, 255, 255);
        case 8:
            return set(128, 128, 128);
        case 9:
            return set(192, 192, 192);
        default:
            break;
    }
    if (n >= 250 && n <= 255) {
        // Six greys from 51 to 255 in even steps, each value truncated.
        const int v = (51 * 5 + 204 * (n - 250)) / 5;
        return set(v, v, v);
    }
    if (n < 10 || n > 249) return false;
    // Hue (n - 10) div 10 in steps of 15 degrees; in each ten, the shades
    // 1.0, 0.8, 0.6, 0.5 and 0.3 of full brightness, each full saturated
    // (even) and then half saturated (odd). Worked in 80ths of a unit so
    // that every value is truncated exactly as the palette has it.
    static constexpr int kShade[5] = {10, 8, 6, 5, 3};
    const int hue = (n - 10) / 10, step = (n - 10) % 10;
    const int top = 2 * 255 * kShade[step / 2] * 4;  // 80ths: 255 x shade/10 x 80
    const int low = step % 2 == 1 ? top / 2 : 0;
    const int k = hue % 4;  // quarter of the 60-degree sector
    const int rise = low + (top - low) * k / 4, fall = low + (top - low) * (4 - k) / 4;
    int c[3] = {};
    switch (hue / 4) {
        case 0:
            c[0] = top, c[1] = rise, c[2] = low;
            break;
        case 1:
            c[0] = fall, c[1] = top, c[2] = low;
            break;
        case 2:
            c[0] = low, c[1] = top, c[2] = rise;
            break;
        case 3:
            c[0] = low, c[1] = fall, c[2] = top;
            break;
        case 4:
            c[0] = rise, c[1] = low, c[2] = top;
            break;
        default:
            c[0] = top, c[1] = low, c[2] = fall;
            break;
    }
    return set(c[0] / 80, c[1] / 80, c[2] / 80);
}

int NearestDxfColour(uint8_t r, uint8_t g, uint8_t b) {
    auto distance = [&](int pr, int pg, int pb) {
        return (pr - r) * (pr - r) + (pg - g) * (pg - g) + (pb - b) * (pb - b);
    };
    int best = 7, best_distance = std::min(distance(255, 255, 255), distance(0, 0, 0));
    for (int n = 1; n <= 255 && best_distance > 0; ++n) {
        uint8_t pr = 0, pg = 0, pb = 0;
        DxfColour(n, pr, pg, pb);
        if (const int d = distance(pr, pg, pb); d < best_distance || (d == best_distance && n < best))
            best = n, best_distance = d;
    }
    return best;
}

namespace {

PenColourFrom ColourNumber(DBCB& cb, int number, DB_RGBX& rgb) {
    if (number >= 1 && number <= 0x7FFF && DB_GET_COLORINFO(cb, static_cast<int16_t>(number), rgb)) {
        rgb.X = 0;
        return PenColourFrom::Table;
    }
    rgb = {};
    return DxfColour(number, rgb.R, rgb.G, rgb.B) ? PenColourFrom::Dxf : PenColourFrom::Unknown;
}

}  // namespace

PenColourFrom PenColour(DBCB& cb, int16_t pen, int32_t layer, DB_RGBX& rgb, bool* by_layer) {
    if (by_layer) *by_layer = false;
    int16_t width = 0, colour = 0;
    if (DB_GET_PENINFO(cb, pen, width, colour) && DB_GET_COLORINFO(cb, colour, rgb)) {
        rgb.X = 0;
        return PenColourFrom::Table;
    }
    rgb = {};
    if (DxfColour(pen, rgb.R, rgb.G, rgb.B)) return PenColourFrom::Dxf;
    if (pen == 256 && layer >= 0 && layer <= 0x7FFF) {
        std::string name;
        int16_t layer_colour = 0, group = 0, kei = 0, rtn = 1;
        lay_trans t{};
        REP_LAYER_EX(cb, static_cast<int16_t>(layer), name, layer_colour, group, kei, t, rtn);
        if (rtn != 0) return PenColourFrom::Unknown;
        if (by_layer) *by_layer = true;
        return ColourNumber(cb, layer_colour, rgb);
    }
    return PenColourFrom::Unknown;
}

}  // namespace draftdb
