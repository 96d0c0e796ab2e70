// The colour window and the plot-mark button drawing shared by the settings
// dialogs. The colour window's index is brought into range before it is shown
// or painted, so a colour read from the INI never indexes past the table.
#include "ptattr/attrwidgets.h"

#include "markpicker/markpicker.h"
#include "owl/gdiobjects.h"
#include "penpalette/penpalette.h"

namespace ptattr {

// Colours above 31 become 1; layers outside 1 to 16 also become 1.
uint8_t ClampColor(uint8_t color) { return color <= 31 ? color : 1; }
uint8_t ClampLayer(uint8_t layer) { return layer >= 1 && layer <= 16 ? layer : 1; }

// One colour per index. The constructor copies these into table_, and SetupWindow then hands
// table_ to XGETPENCOLORS.
const COLORREF COLWIN::kBuiltIn[32] = {
    RGB(0, 0, 0),       RGB(0, 0, 255),     RGB(255, 0, 0),     RGB(255, 0, 255),   RGB(0, 255, 0),
    RGB(0, 255, 255),   RGB(255, 255, 0),   RGB(255, 255, 255), RGB(128, 128, 128), RGB(0, 0, 128),
    RGB(128, 0, 0),     RGB(128, 0, 128),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(128, 128, 0),
    RGB(192, 192, 192), RGB(255, 100, 100), RGB(255, 150, 150), RGB(255, 200, 200), RGB(255, 120, 0),
    RGB(255, 255, 100), RGB(255, 255, 150), RGB(255, 255, 200), RGB(255, 200, 150), RGB(140, 255, 100),
    RGB(180, 255, 150), RGB(220, 255, 200), RGB(240, 180, 240), RGB(100, 100, 255), RGB(150, 150, 255),
    RGB(200, 200, 255), RGB(220, 160, 255)};

DEFINE_RESPONSE_TABLE1(COLWIN, owl::TWindow)
EV_WM_VSCROLL
EV_WM_GETDLGCODE
END_RESPONSE_TABLE

COLWIN::COLWIN(owl::TWindow* parent, uint8_t* index, int count, const owl::TRect& r)
    : owl::TWindow(parent, ""), index_(index), count_(count < 1 ? 1 : (count > 32 ? 32 : count)) {
    // A bordered child with a vertical scroll bar; scrolling, not clicking, changes the index.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL;
    Attr.X = r.left;
    Attr.Y = r.top;
    Attr.W = r.Width();
    Attr.H = r.Height();
    for (int i = 0; i < 32; ++i) table_[i] = kBuiltIn[i];
    // count_ is already clamped to 1 to 32, so table_ is never read past its end. An index at or
    // beyond count_ is reset to 1, or to 0 when only one colour exists.
    if (index_ && *index_ >= count_) *index_ = static_cast<uint8_t>(count_ > 1 ? 1 : 0);
}

void COLWIN::SetupWindow() {
    owl::TWindow::SetupWindow();
    max_ = count_;
    pos_ = index_ ? *index_ : 0;
    XGETPENCOLORS(table_);
}

void COLWIN::EvVScroll(UINT code, UINT pos, HWND) {
    if (!index_) return;
    int next = *index_;
    // Line and page steps both move by one, the thumb sets the index directly, and SB_BOTTOM asks
    // for count_, which the clamp below lowers to count_ - 1. Other codes, such as thumb tracking
    // or end of scroll, change nothing.
    switch (code) {
        case SB_LINEUP:
        case SB_PAGEUP:
            next -= 1;
            break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
            next += 1;
            break;
        case SB_THUMBPOSITION:
            next = static_cast<int>(pos);
            break;
        case SB_TOP:
            next = 0;
            break;
        case SB_BOTTOM:
            next = count_;
            break;
        default:
            return;
    }
    if (next < 0) next = 0;
    if (next > count_ - 1) next = count_ - 1;
    // An unchanged index, such as a line up at 0, causes no repaint.
    if (next == *index_) return;
    *index_ = static_cast<uint8_t>(next);
    pos_ = next;
    // The window is erased and repainted, so Paint fills it with the newly chosen colour.
    Invalidate(true);
}

void COLWIN::Paint(owl::TDC& dc, bool, owl::TRect& rect) {
    // A null or out-of-range index paints colour 0.
    const int i = index_ && *index_ < count_ ? *index_ : 0;
    owl::TBrush brush(table_[i]);
    dc.SelectObject(brush);
    dc.Rectangle(rect);
    // The original brush is put back before the local TBrush is destroyed at the end of scope.
    dc.RestoreBrush();
}

void DrawRectOutline(HDC dc, const RECT& r) {
    // The outline starts at the bottom-left corner and runs up, right, down and back to the start,
    // so all four corners are covered even though each LineTo leaves its end pixel undrawn.
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    LineTo(dc, r.right, r.bottom);
    LineTo(dc, r.left, r.bottom);
}

void DrawFocusFrame(HDC dc, const RECT& r, int flag) {
    // Flag 1 draws a black dotted frame; flag 0 draws it again in the button face colour, painting
    // over a frame drawn earlier. The frame sits 4 pixels inside the item.
    const HPEN pen = CreatePen(PS_DOT, 1, flag ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNFACE));
    const HGDIOBJ old = SelectObject(dc, pen);
    const int rop = SetROP2(dc, R2_COPYPEN);
    DrawRectOutline(dc, RECT{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
    SetROP2(dc, rop);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawMarkPreview(HDC dc, const RECT& r, TPlotMarkList*, uint8_t code) {
    // The white face starts 6 pixels in, just inside the 5-pixel ring that DrawButtonFrame draws.
    const RECT face{r.left + 6, r.top + 6, r.right - 6, r.bottom - 6};
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    const HGDIOBJ old_brush = SelectObject(dc, white);
    const HGDIOBJ old_pen = SelectObject(dc, black);
    Rectangle(dc, face.left, face.top, face.right, face.bottom);
    const RECT mark{face.left + 4, face.top + 4, face.right - 4, face.bottom - 4};
    const HBRUSH fill = CreateSolidBrush(RGB(80, 80, 0));
    // The mark is centred in a box 4 pixels inside the face, with the box height as its size; for
    // an item of 0,0,40,40 the face is 6 to 34, the box 10 to 30, the centre 20 and the size 20.
    TPlotMarkList::DrawPlotMark(dc, (mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2,
                                mark.bottom - mark.top, code, black, fill, 0x50, black);
    // The old objects are selected back before the pens and brushes are deleted, because an object
    // still selected into a DC cannot be deleted.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(fill);
    DeleteObject(white);
    DeleteObject(black);
}

// The frame is five rings, each one pixel inside the last: a black outline, two bevel rings, then
// two rings in the face colour.
void DrawButtonFrame(HDC dc, const RECT& r, bool raised) {
    const HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    const HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOW));
    const HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    const HPEN face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    const HGDIOBJ old = SelectObject(dc, black);
    RECT ring = r;
    DrawRectOutline(dc, ring);
    for (int i = 0; i < 2; ++i) {
        ring = RECT{ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1};
        // Raised rings are light on the left and top and shadowed on the right and bottom; pressed
        // rings are drawn all black.
        if (raised) {
            SelectObject(dc, light);
            MoveToEx(dc, ring.left, ring.bottom, nullptr);
            LineTo(dc, ring.left, ring.top);
            LineTo(dc, ring.right, ring.top);
            SelectObject(dc, shadow);
            LineTo(dc, ring.right, ring.bottom);
            LineTo(dc, ring.left, ring.bottom);
        } else {
            SelectObject(dc, black);
            DrawRectOutline(dc, ring);
        }
    }
    SelectObject(dc, face);
    for (int i = 0; i < 2; ++i) {
        ring = RECT{ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1};
        DrawRectOutline(dc, ring);
    }
    SelectObject(dc, old);
    DeleteObject(black);
    DeleteObject(light);
    DeleteObject(shadow);
    DeleteObject(face);
}

void DrawMarkButton(const DRAWITEMSTRUCT& item, TPlotMarkList* list, uint8_t code) {
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    // The actions are tested in this order, so a full draw wins over select and focus. A select
    // redraws only the frame, pressed or raised, and keeps the preview; a focus change only adds
    // or paints over the dotted frame.
    if (item.itemAction & ODA_DRAWENTIRE) {
        DrawButtonFrame(item.hDC, item.rcItem, true);
        DrawMarkPreview(item.hDC, item.rcItem, list, code);
        if (focused) DrawFocusFrame(item.hDC, item.rcItem, 1);
    } else if (item.itemAction & ODA_SELECT) {
        DrawButtonFrame(item.hDC, item.rcItem, (item.itemState & ODS_SELECTED) == 0);
        if (focused) DrawFocusFrame(item.hDC, item.rcItem, 1);
    } else if (item.itemAction & ODA_FOCUS) {
        DrawFocusFrame(item.hDC, item.rcItem, focused ? 1 : 0);
    }
}

}  // namespace ptattr
