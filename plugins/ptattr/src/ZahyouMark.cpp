// The red highlight circles of the points PtAttr is about to annotate, drawn
// in an inverting mode so a second drawing removes them. While they show, the
// page's repaint hook holds ZahyouMarkFunc, which draws them again into a
// repainted picture.
#include <cmath>

#include "drawing/pageview.h"
#include "drawing/symbolbank.h"
#include "owl/gdiobjects.h"
#include "owl/window.h"
#include "ptattr/PtAttr.h"
#include "win/gdi.h"
#include "win/user.h"

// Declared before the anonymous namespace so ShowMarks can install it as the page's repaint hook;
// C linkage and default visibility keep the symbol unmangled and exported.
extern "C" __attribute__((visibility("default"))) void ZahyouMarkFunc(XPSW* page, owl::TDC& dc,
                                                                      owl::TRect& rect);

namespace {

// The table whose circles are on screen now, or null when none are; ShowMarks and EraseMarks use
// it to decide whether an erasing pass is due. It is only pointed to, never freed here.
const ZAHYOU_TBL* g_marks = nullptr;

void DrawCircleMark(HDC dc, double x, double y) {
    // Points outside the open range 0 to 2000 are skipped; a NaN coordinate fails every comparison
    // and is skipped too.
    if (!(x > 0 && x < 2000 && y > 0 && y < 2000)) return;
    const int ix = static_cast<int>(F_ROUND(x)), iy = static_cast<int>(F_ROUND(y));
    // Arc's right and bottom edges are exclusive, hence the +1: at r = 5 the box is 11 pixels
    // square and centred on the point.
    const int r = GetSystemMetrics(SM_CXSCREEN) > 1000 ? 5 : 3;
    // Two half arcs, one from top to bottom and one from bottom to top, together close the circle.
    Arc(dc, ix - r, iy - r, ix + r + 1, iy + r + 1, ix, iy - r, ix, iy + r + 1);
    Arc(dc, ix - r, iy - r, ix + r + 1, iy + r + 1, ix, iy + r + 1, ix, iy - r);
}

HWND ParentHandle(XPSW* page) {
    owl::TWindow* parent = page ? page->Parent() : nullptr;
    return parent ? parent->GetHandle() : nullptr;
}

void DrawPointMark(SHDB* db, uint16_t number, XPSW* page, HDC given) {
    if (!db || !page) return;
    HDC dc = given;
    const HWND window = ParentHandle(page);
    if (!dc) {
        if (!window) return;
        dc = GetDC(window);
        if (!dc) return;
    }
    // With NOTXOR, drawing the same red circle a second time restores the pixels underneath, which
    // is how EraseMarks removes the marks.
    const int rop = SetROP2(dc, R2_NOTXORPEN);
    const HPEN thin = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const HPEN wide = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    SetTextColor(dc, RGB(255, 0, 0));
    const HGDIOBJ old = SelectObject(dc, thin);
    ZAHYOU_REC rec;
    if (db->Zahyou().Get(number, &rec)) {
        const PT p = page->CoordToScreen().Apply(PT(rec.x, rec.y));
        DrawCircleMark(dc, p.x, p.y);
    }
    SelectObject(dc, old);
    SetROP2(dc, rop);
    DeleteObject(thin);
    DeleteObject(wide);
    // Only a DC fetched here is released; a DC passed in by the repaint hook still belongs to the
    // caller.
    if (!given) ReleaseDC(window, dc);
}

void DrawMarks(XPSW* page, HDC dc) {
    if (!g_marks) return;
    // A number with no record in the database draws nothing and leaves the others unaffected.
    for (uint16_t n : g_marks->numbers) DrawPointMark(g_marks->shdb, n, page, dc);
}

}  // namespace

extern "C" void ZahyouMarkFunc(XPSW* page, owl::TDC& dc, owl::TRect&) { DrawMarks(page, dc.GetHDC()); }

void ShowMarks(XPSW* page, ZAHYOU_TBL* list) {
    // The old list must be drawn once more to erase it before g_marks changes, or its inverted
    // circles would stay on screen.
    if (g_marks) EraseMarks(page);
    g_marks = list;
    DrawMarks(page, nullptr);
    // The hook is set after the first drawing so that later repaints, which wipe the circles, draw
    // them again.
    if (page) page->SetRepaintHook(ZahyouMarkFunc);
}

void EraseMarks(XPSW* page) {
    if (!g_marks) return;
    DrawMarks(page, nullptr);
    // The erasing draw must run while g_marks still holds the list; only then is the hook removed
    // and the pointer cleared.
    if (page) page->SetRepaintHook(nullptr);
    g_marks = nullptr;
}

const ZAHYOU_TBL* CurrentMarks() { return g_marks; }
