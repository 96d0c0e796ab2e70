// The redrawer: redraws one block or element of the page window. Nothing is
// painted here; each call is kept in the painter's redraw log, so callers can
// be checked for what they redrew and in which mode.
#include "drawing/elempaint.h"
#include "drawing/elemstore.h"
#include "drawing/pageview.h"

int _DRAWBLK(XPSW&, DEM& dem, DEMDRW& drw, uint16_t block, int mode) {
    if (!dem.Block(block)) return 0;
    drw.Redrawn().push_back({block, DEM_NO_ELEMENT, mode});
    return 1;
}

int _DRAWELM(XPSW&, DEM&, DEMDRW& drw, uint32_t element, int mode) {
    drw.Redrawn().push_back({0xFFFF, element, mode});
    return 1;
}
