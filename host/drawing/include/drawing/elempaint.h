// The host's painter DEMDRW as the drawing callers see it: the dash pitch
// table, visibility switches per layer, pen width and colour, the arrow type
// and the text decoration settings. It paints nothing.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "drawing/textstyles.h"

class DEM;
class XPSW;

// One redraw through the redrawer: a block (element DEM_NO_ELEMENT) or an
// element (block 0xFFFF), mode 0 draw, 2 erase.
struct DEMDRW_REDRAW {
    uint16_t block;
    uint32_t element;
    int mode;
};

class DEMDRW {
public:
    std::vector<DEMDRW_REDRAW>& Redrawn() { return redrawn_; }
    const std::vector<DEMDRW_REDRAW>& Redrawn() const { return redrawn_; }

    LNPAT_PITCH_TYPE& Pitches() { return pitch_; }
    const LNPAT_PITCH_TYPE& Pitches() const { return pitch_; }
    ARROWTYPE& Arrow() { return arrow_; }
    STRDECOTYPE& Deco() { return deco_; }
    // Visibility switches: bit 1 (value 2) set means visible.
    std::array<uint8_t, 256>& LayerSw() { return layer_sw_; }
    std::array<uint8_t, 256>& WidthSw() { return width_sw_; }
    std::array<uint8_t, 257>& ColorSw() { return color_sw_; }

    DEMDRW() {
        layer_sw_.fill(2);
        width_sw_.fill(2);
        color_sw_.fill(2);
        // Default pitches of the painter's line types 1-7 (millimetres).
        const double defaults[8][3] = {{0, 0, 0},   {2, 1, 0},     {4, 1, 0},   {3, 1, 0},
                                       {7, 1.5, 2}, {10, 1.5, 2}, {7, 1, 1},   {10, 1, 1}};
        for (int t = 1; t <= 7; ++t)
            for (int i = 0; i < 3; ++i) pitch_.Set(t, i, defaults[t][i]);
    }

private:
    LNPAT_PITCH_TYPE pitch_;
    ARROWTYPE arrow_;
    STRDECOTYPE deco_;
    std::array<uint8_t, 256> layer_sw_{};
    std::array<uint8_t, 256> width_sw_{};
    std::array<uint8_t, 257> color_sw_{};
    std::vector<DEMDRW_REDRAW> redrawn_;
};

// The redrawer: redraws a block or an element on the page window (mode 0
// draws, 2 erases); 0 for a block that does not exist.
int _DRAWBLK(XPSW& page, DEM& dem, DEMDRW& drw, uint16_t block, int mode);
int _DRAWELM(XPSW& page, DEM& dem, DEMDRW& drw, uint32_t element, int mode);
