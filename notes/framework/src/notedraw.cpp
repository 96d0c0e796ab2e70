// The note frame's geometry (from layout 0 and the screen size, with room for
// the note tab bar when the colour library wants it) and its drawing: frame,
// binding strip, heading text and part count. Sheets and tabs draw themselves.
#include "notefw/notedraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fontscope.h"
#include "notefw/sheetdata.h"
#include "notefw/sheetinfo.h"
#include "win/runtime.h"
#include "win/user.h"

namespace {

// Painter colours the frame uses.
enum { kCountBack = 37, kStripColour = 38, kHeadingText = 39, kCountText = 40 };

// The heading font, text colour and transparent background for the life of
// the object; the DC's own come back on leaving.
class TTextState {
public:
    // Members are built in declaration order, so the font is selected before the colour and mode
    // change; the destructor restores mode and colour, and then font_'s destructor runs last.
    TTextState(owl::TDC& dc, const LOGFONT& lf, COLORREF colour)
        : dc_(dc), font_(dc, lf), old_colour_(dc.SetTextColor(colour)), old_mode_(dc.SetBkMode(TRANSPARENT)) {}
    ~TTextState() {
        dc_.SetBkMode(old_mode_);
        dc_.SetTextColor(old_colour_);
    }
    TTextState(const TTextState&) = delete;
    TTextState& operator=(const TTextState&) = delete;

private:
    // A reference, so the DC must outlive this object.
    owl::TDC& dc_;
    TFontScope font_;
    COLORREF old_colour_;
    int old_mode_;
};

}  // namespace

// The library is loaded on each call; a missing library, a missing GETNTNOTETAB or a zero result
// all mean no bar.
bool NoteTabBarWanted() {
    win::Module library("tabcolors");
    if (!library.loaded()) return false;
    auto noteTab = library.function<int (*)()>("GETNTNOTETAB");
    return noteTab && noteTab() != 0;
}

bool TabColours(int first, int count, const COLORREF* builtIn, COLORREF* colours) {
    bool taken = false;
    win::Module library("tabcolors");
    if (library.loaded()) {
        auto start = library.function<HANDLE (*)()>("GETNTCOLORHSTART");
        auto one = library.function<COLORREF (*)(int, HANDLE)>("GETNTCOLORHONE");
        auto end = library.function<void (*)(HANDLE)>("GETNTCOLORHEND");
        // All three entry points are needed; colours come from the library only when start gives a
        // non-null handle.
        if (start && one && end) {
            HANDLE h = start();
            if (h) {
                for (int i = 0; i < count; ++i) colours[i] = one(first + i, h);
                taken = true;
            }
            // end is called with the handle even when start returned null.
            end(h);
        }
    }
    // Without library colours the built-in table is copied; the return value tells the caller
    // which source was used.
    if (!taken) std::copy(builtIn, builtIn + count, colours);
    return taken;
}

bool NoteTabColours(COLORREF colours[NOTETAB_COLOURS]) {
    static const COLORREF builtIn[NOTETAB_COLOURS] = {RGB(0, 0, 0xFF),       RGB(0xFF, 0xFF, 0),
                                                     RGB(0xC0, 0xC0, 0xC0), RGB(0x80, 0x80, 0x80),
                                                     RGB(0, 0x80, 0x80),    RGB(0xFF, 0x80, 0x80),
                                                     RGB(0, 0, 0)};
    return TabColours(NOTETAB_FIRST_COLOUR, NOTETAB_COLOURS, builtIn, colours);
}

bool MenuTabColours(COLORREF colours[MENUTAB_COLOURS]) {
    static const COLORREF builtIn[MENUTAB_COLOURS] = {0xFFFF8C, 0xFF8CFF, 0x8CFFFF, 0x8C8CFF,
                                                      0xFFFFFF, 0xFFB4B4, 0x8CFF8C};
    return TabColours(MENUTAB_FIRST_COLOUR, MENUTAB_COLOURS, builtIn, colours);
}

TNoteDraw::TNoteDraw(TSheetInfo* layouts) : Painter(new KSGRP) {
    const bool bar = NoteTabBarWanted();
    int sheet[2], cell[2];
    layouts->GetSheetSize(0, sheet);
    layouts->GetCellSize(0, cell);
    const int cw = cell[0], ch = cell[1];
    // A 1500 × 1400 sheet gives margins of 100 and 100 and a 1700 × 1600 frame, and the frame is 2
    // cell heights shorter when the tab bar is wanted.
    MarginX = sheet[0] / 15;
    MarginY = sheet[1] / 14;
    Width = sheet[0] + 2 * MarginX;
    Height = sheet[1] + 2 * MarginY - (bar ? 2 * ch : 0);
    Painter->SetCellSize(cw, ch);

    // On small screens the origin is half a cell from the left; on screens at least 1600 × 1200 it
    // is 5 cells; otherwise it is 2 cells. With the bar, the top always leaves 2 cell heights.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (h < 500 || w < 700) {
        X = cw / 2;
        Y = bar ? 2 * ch : ch / 4;
    } else {
        X = (h >= 1200 && w >= 1600) ? 5 * cw : 2 * cw;
        Y = bar ? 2 * ch : ch;
    }
}

TNoteDraw::~TNoteDraw() { delete Painter; }

// Any index is wrapped into 0 to 49: -1 gives 49 and 53 gives 3.
COLORREF TNoteDraw::Colour(int i) const { return Painter->Colors[((i % 50) + 50) % 50]; }

// Each call makes a new GDI object that the caller owns; a temporary used in one expression, as in
// Paint, is freed at the end of that expression.
std::unique_ptr<owl::TPen> TNoteDraw::Pen(int i) const { return std::make_unique<owl::TPen>(Colour(i), 1); }

std::unique_ptr<owl::TBrush> TNoteDraw::Brush(int i) const { return std::make_unique<owl::TBrush>(Colour(i)); }

void TNoteDraw::SetOrigin(int x, int y) {
    X = x;
    Y = y;
}

owl::TRect TNoteDraw::GetFrameRect() const { return owl::TRect(X, Y, X + Width, Y + Height); }

owl::TRect TNoteDraw::GetSheetRect() const {
    owl::TRect r = GetFrameRect().Inflate(-MarginX, -MarginY);
    // The sheet area is the frame less its margins, widened by a vertical scroll bar and two
    // borders.
    r.right += GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER);
    return r;
}

void TNoteDraw::DrawFrame(owl::TDC& dc) {
    Painter->Selecter(dc, X, Y, X + Width, Y + Height, 25, 5, kCountBack);
    // The binding strip is MarginX wide and centred on the frame's left edge; it is skipped when
    // outside the clip region.
    const owl::TRect strip(X - MarginX / 2, Y, X + MarginX / 2, Y + Height);
    if (dc.RectVisible(strip)) Painter->Selecter(dc, strip, 22, 12, kStripColour);
}

LOGFONT TNoteDraw::MakeFont(int height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "ＭＳ 明朝");
    return lf;
}

owl::TSize TNoteDraw::Extent(owl::TDC& dc, const char* text) const {
    // It is measured with the same font as DrawHeadingText, so the rectangle built from it fits
    // the drawn text.
    TTextState state(dc, MakeFont(MarginY / 2), Colour(kHeadingText));
    return dc.GetTextExtent(text, static_cast<int>(std::strlen(text)));
}

void TNoteDraw::DrawHeadingText(owl::TDC& dc, const char* text, const owl::TRect& r, int colour) {
    TTextState state(dc, MakeFont(MarginY / 2), Colour(colour));
    dc.DrawText(text, -1, r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

void TNoteDraw::DrawStatus(owl::TDC& dc, const char* text) {
    if (!text) text = "";
    const owl::TSize ext = Extent(dc, text);
    // Centres the text vertically in the top margin.
    const int top = Y + (MarginY - ext.cy) / 2;
    DrawHeadingText(dc, text, owl::TRect(X + MarginX, top, X + MarginX + ext.cx, top + ext.cy), kHeadingText);
}

void TNoteDraw::DrawPartCount(owl::TDC& dc, int count) {
    char text[64];
    // A list held at the sheets' most rows has more parts than it shows.
    std::snprintf(text, sizeof text, count >= SHEETDATA_MAXROWS ? "パート数:%05d以上" : "パート数:%05d",
                  std::clamp(count, 0, SHEETDATA_MAXROWS));
    const owl::TSize ext = Extent(dc, text);
    const int right = X + Width - MarginX;
    const int top = Y + (MarginY - ext.cy) / 2;
    const owl::TRect r(right - ext.cx, top, right, top + ext.cy);
    // The count's box is always cleared, but the text is drawn only for a positive count, so 0
    // leaves the box blank.
    dc.FillRect(r, *Brush(kCountBack));
    if (count > 0) DrawHeadingText(dc, text, r, kCountText);
}
