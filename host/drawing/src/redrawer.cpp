// The redrawer: redraws one block or element of the page window. The painter
// paints it onto a DC of the window that shows the page, through the page's
// drawing matrix and its page-to-device matrix; mode 2 paints in the
// background colour, taking the drawing down again. Each call is also kept in
// the painter's redraw log, so callers can be checked for what they redrew.
#include "drawing/elempaint.h"
#include "drawing/elemstore.h"
#include "drawing/pagedevice.h"
#include "drawing/pageview.h"
#include "owl/window.h"
#include "win/user.h"

namespace {

// One painting pass on the page's window; a page without a window (or one
// whose window has no handle yet) shows nothing.
template <class Draw>
void OnPage(XPSW& page, DEMDRW& drw, int mode, Draw draw) {
    owl::TWindow* w = page.Parent();
    if (!w || !w->GetHandle()) return;
    HDC dc = ::GetDC(w->GetHandle());
    if (!dc) return;
    const DEMDRW::Pass saved = drw.SavePass();
    drw.SetDrawRect(page.GetPAreaMax());
    drw.BeginPaint(page.DrawMtrx(), PageToDevice(page), dc);
    drw.SetErase(mode == 2);
    draw();
    drw.EndPaint();
    drw.RestorePass(saved);
    ::ReleaseDC(w->GetHandle(), dc);
}

}  // namespace

int _DRAWBLK(XPSW& page, DEM& dem, DEMDRW& drw, uint16_t block, int mode) {
    if (!dem.Block(block)) return 0;
    drw.Redrawn().push_back({block, DEM_NO_ELEMENT, mode});
    OnPage(page, drw, mode, [&] { drw.DrawBlk(block); });
    return 1;
}

int _DRAWELM(XPSW& page, DEM& dem, DEMDRW& drw, uint32_t element, int mode) {
    if (!dem.Elm(element)) return 0;
    drw.Redrawn().push_back({0xFFFF, element, mode});
    OnPage(page, drw, mode, [&] { drw.DrawElm(element); });
    return 1;
}
