// The colours of the DXF colour numbers, and the colour a pen stands for in a
// draft that has no colour entry for it (a draft made from a DXF file holds
// the DXF colour numbers as its pen numbers and no colour table): pen n is
// DXF colour n, and pen 256 (BYLAYER) is the colour of its layer.
#pragma once
#include <cstdint>

#include "draftdb/records.h"

namespace draftdb {

// The red, green and blue of DXF colour n (1 to 255) in the standard
// palette: 1 to 9 the named colours and two greys, 10 to 249 twenty-four hues
// in five shades, full and half saturated, 250 to 255 six greys. False for
// any other n (0 BYBLOCK, 256 BYLAYER).
bool DxfColour(int n, uint8_t& r, uint8_t& g, uint8_t& b);

// The DXF colour number (1 to 255) for a colour given by value: the number
// whose palette colour is nearest (by the sum of the squared differences of
// red, green and blue; the lowest number of equally near ones, so a palette
// colour gives its first number). Colour 7 is the drawing's foreground
// colour, white on a dark screen and black on paper and on a light screen:
// it stands for black as well as for white, so black and the darkest colours
// are 7 rather than the dark red 18 or the dark grey 250.
int NearestDxfColour(uint8_t r, uint8_t g, uint8_t b);

// Where the colour of a pen came from.
enum class PenColourFrom {
    Table,    // the draft's own colour entry of the pen (or of its layer's colour number)
    Dxf,      // no entry: the pen's number, or its layer's colour number, as a DXF colour
    Unknown,  // neither: the pen has no colour
};

// The colour of pen `pen` on layer `layer` of the open draft: the draft's
// colour entry when it has one; else, for a pen 1 to 255, DXF colour pen;
// for pen 256, its layer's colour number taken the same way (`by_layer` is
// then set). `rgb.X` is 0.
PenColourFrom PenColour(DBCB& cb, int16_t pen, int32_t layer, DB_RGBX& rgb, bool* by_layer = nullptr);

}  // namespace draftdb
