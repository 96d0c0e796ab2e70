// The note tab bar: tab layout along the bar's area (the tab width is always
// a sixth of the width left after the gaps), the slanted note tabs and the
// plotter tab with their bevels, the hit test and the note font.
#include "notefw/systab.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "fontscope.h"
#include "win/user.h"

namespace {

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Draws the two-segment path a-b-c with a 1-pixel pen and restores the old pen before the pen
// object goes out of scope.
void Line(owl::TDC& dc, COLORREF colour, owl::TPoint a, owl::TPoint b, owl::TPoint c) {
    owl::TPen pen(colour, 1);
    HGDIOBJ old = SelectObject(dc, pen.GetHandle());
    dc.MoveTo(a);
    dc.LineTo(b);
    dc.LineTo(c);
    SelectObject(dc, old);
}

}  // namespace

// The point size follows the screen: 9 when the screen is under 1000 wide or 700 high, 16 when it
// is at least 1600 wide or 1200 high, otherwise 12.
LOGFONT NoteFont(owl::TDC& dc, bool bold) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    int points = 12;
    if (h < 700 || w < 1000)
        points = 9;
    else if (h >= 1200 || w >= 1600)
        points = 16;
    LOGFONT lf{};
    // A negative height asks for that character height in pixels. For example, 12 points at 96
    // pixels per inch gives MulDiv(-12, 96, 72) = -16.
    lf.lfHeight = MulDiv(-points, dc.GetDeviceCaps(LOGPIXELSY), 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "ＭＳ ゴシック");
    return lf;
}

void TSysTab::SetTab(const char* name, int command, COLORREF currentFill, COLORREF otherFill, COLORREF currentText,
                     COLORREF otherText, int kind, int key) {
    SetName(name);
    Command = command;
    CurrentFill = currentFill;
    OtherFill = otherFill;
    CurrentText = currentText;
    OtherText = otherText;
    Kind = static_cast<char>(kind);
    Key = key;
}

// A null name, or one longer than Name can hold with its terminator, is ignored and the old name
// stays.
void TSysTab::SetName(const char* name) {
    if (!name || std::strlen(name) > sizeof Name - 1) return;
    std::memcpy(Name, name, std::strlen(name) + 1);
}

void TSysTab::Paint(owl::TDC& dc, bool current) const {
    // Gap entries only take space in the layout and are never drawn. Tabs outside the visible area
    // are skipped.
    if (Kind == Gap || !dc.RectVisible(Rect)) return;
    std::optional<TFontScope> bold;
    // The bold font is selected only for the current tab and is released when bold goes out of
    // scope at the end of Paint.
    if (current) bold.emplace(dc, NoteFont(dc, true));
    const int h = Rect.Height();
    // Note tabs are trapezoids with the top edge pulled in by a quarter of the height, so a
    // 20-pixel tab has its top corners 5 pixels in. Other tabs stay rectangles.
    const int inset = Kind == NoteTab ? h / 4 : 0;
    const owl::TPoint outline[4] = {{Rect.left, Rect.bottom},
                                    {Rect.right, Rect.bottom},
                                    {Rect.right - inset, Rect.top},
                                    {Rect.left + inset, Rect.top}};
    {
        owl::TBrush fill(current ? CurrentFill : OtherFill);
        owl::TPen pen(kGrey, 1);
        HGDIOBJ oldBrush = SelectObject(dc, fill.GetHandle());
        HGDIOBJ oldPen = SelectObject(dc, pen.GetHandle());
        dc.Polygon(outline, 4);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
    // The bevel one pixel inside: sunken when current, raised otherwise.
    const owl::TPoint bl{outline[0].x + 1, outline[0].y - 1}, br{outline[1].x - 1, outline[1].y - 1},
        tr{outline[2].x - 1, outline[2].y + 1}, tl{outline[3].x + 1, outline[3].y + 1};
    Line(dc, current ? kGrey : kWhite, bl, tl, tr);
    Line(dc, current ? kWhite : kGrey, tr, br, bl);
    const COLORREF oldText = dc.SetTextColor(current ? CurrentText : OtherText);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    owl::TRect text = Rect;
    // The text is kept clear of the slanted sides: a 20-pixel tab loses 7 pixels on each side and
    // 2 at the top and bottom.
    text.Inflate(-(h / 4 + 2), -2);
    dc.DrawText(Name, -1, text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

// A capacity of 0 or less gives no array. The methods that use the array then do nothing or return
// -1.
TSysControl::TSysControl(const owl::TRect& area, const int cellSize[2], int capacity)
    : Tabs(capacity > 0 ? new TSysTab[capacity] : nullptr),
      Area(area),
      CellWidth(cellSize[0]),
      CellHeight(cellSize[1]),
      Capacity(capacity > 0 ? capacity : 0) {}

TSysControl::~TSysControl() { delete[] Tabs; }

// Only the count and the current key are reset; the array and its capacity stay for later Add
// calls.
void TSysControl::Clear() {
    Count = 0;
    CurrentKey = 0;
}

void TSysControl::Add(const TSysTab& tab) {
    // Tabs beyond the capacity are dropped silently.
    if (!Tabs || Count >= Capacity) return;
    Tabs[Count++] = tab;
}

// Tabs are laid out left to right on one row, CellHeight + 4 high. Each gap adds 10 pixels, and
// each tab is a sixth of the width the gaps leave. For example, 610 pixels with one gap give
// 100-pixel tabs placed 101 pixels apart.
void TSysControl::SetCurrent(int key) {
    if (!Tabs) return;
    CurrentKey = key;
    int gaps = 0;
    for (int i = 0; i < Count; ++i) gaps += Tabs[i].Kind == TSysTab::Gap;
    const int height = CellHeight + 4;
    const int width = (Area.Width() - 10 * gaps) / 6;
    int x = Area.left;
    const int y = Area.top;
    for (int i = 0; i < Count; ++i) {
        if (Tabs[i].Kind == TSysTab::Gap) {
            x += 10;
            continue;
        }
        Tabs[i].Rect = owl::TRect(x, y, x + width, y + height);
        // The one-pixel step separates neighbouring tabs; after the last tab, x is not advanced.
        if (i + 1 < Count) x += width + 1;
    }
}

void TSysControl::Paint(owl::TDC& dc) {
    if (!Tabs) return;
    TFontScope font(dc, NoteFont(dc, false));
    for (int i = 0; i < Count; ++i) Tabs[i].Paint(dc, Tabs[i].Key == CurrentKey);
}

// Each tab's rectangle is tested with the right and bottom edges excluded. A hit makes that tab's
// key current, and a miss returns the previous current key unchanged.
int TSysControl::HitTest(owl::TDC&, const owl::TPoint& p) {
    if (!Tabs) return -1;
    for (int i = 0; i < Count; ++i) {
        const TSysTab& t = Tabs[i];
        if (t.Kind == TSysTab::Gap) continue;
        if (p.x >= t.Rect.left && p.x < t.Rect.right && p.y >= t.Rect.top && p.y < t.Rect.bottom) CurrentKey = t.Key;
    }
    return CurrentKey;
}

int TSysControl::GetCommand(int key) const {
    const int i = IndexOf(key);
    // Returns -1 for a key with no tab.
    return i < 0 ? -1 : Tabs[i].Command;
}

int TSysControl::IndexOf(int key) const {
    for (int i = 0; Tabs && i < Count; ++i)
        if (Tabs[i].Key == key) return i;
    return -1;
}

void TSysControl::PaintPlotter(owl::TDC& dc, bool pending) {
    // Only the tab with key 0 is repainted, drawn as current while pending is true.
    const int i = IndexOf(0);
    if (i >= 0) Tabs[i].Paint(dc, pending);
}
