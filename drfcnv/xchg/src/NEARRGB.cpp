// Module NEARRGB: the eight paint/preset colour pairs and the sixteen preset
// colours of the exchange file. Fixed tables; X is ignored in comparisons.
#include "drfcnv/pidbuff.h"

namespace {

// One paint colour and its preset colour; both lookups below scan the same eight pairs, one
// direction each.
struct Pair {
    RGBX paint, preset;
};

// The pairs are scanned in order and the first match wins.
constexpr Pair M_TBL[8] = {
    {{168, 0, 115, 0}, {192, 0, 128, 0}},     {{205, 137, 0, 0}, {192, 128, 64, 0}},
    {{255, 115, 0, 0}, {255, 128, 0, 0}},     {{137, 205, 137, 0}, {128, 192, 128, 0}},
    {{0, 115, 255, 0}, {0, 128, 255, 0}},     {{115, 0, 255, 0}, {128, 64, 255, 0}},
    {{204, 204, 204, 0}, {192, 192, 192, 0}}, {{127, 127, 127, 0}, {128, 128, 128, 0}},
};

constexpr RGBX M_ARY[16] = {
    {0, 0, 0, 0},     {255, 0, 0, 0},     {0, 255, 0, 0},     {0, 0, 255, 0},
    {255, 255, 0, 0}, {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    {192, 0, 128, 0}, {192, 128, 64, 0},  {255, 128, 0, 0},   {128, 192, 128, 0},
    {0, 128, 255, 0}, {128, 64, 255, 0},  {192, 192, 192, 0}, {128, 128, 128, 0},
};

// Only R, G and B are compared, so colours that differ only in X count as the same.
bool Same(const RGBX& a, const RGBX& b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// Copies R, G and B only, so the caller's X survives a table lookup.
void TakeRgb(RGBX& c, const RGBX& from) {
    c.R = from.R;
    c.G = from.G;
    c.B = from.B;
}

}  // namespace

// Gives c the preset RGB of the first pair whose paint RGB matches; with no match it returns false
// and c is unchanged.
bool PAINTRGB_TO_PRERGB(RGBX& c) {
    for (const Pair& p : M_TBL) {
        if (Same(c, p.paint)) {
            TakeRgb(c, p.preset);
            return true;
        }
    }
    return false;
}

// Reverse of PAINTRGB_TO_PRERGB: a matching preset RGB is replaced by its paint RGB; otherwise
// false and c unchanged.
bool PRERGB_TO_PAINTRGB(RGBX& c) {
    for (const Pair& p : M_TBL) {
        if (Same(c, p.preset)) {
            TakeRgb(c, p.paint);
            return true;
        }
    }
    return false;
}

// n is 1-based: 1 gives M_ARY[0] and 16 gives M_ARY[15]; 0, negatives and anything above 16 give
// all zeros.
void GET_PRERGB(int16_t n, RGBX& c) {
    c = (n >= 1 && n <= 16) ? M_ARY[n - 1] : RGBX{0, 0, 0, 0};
    c.X = 0;
}
