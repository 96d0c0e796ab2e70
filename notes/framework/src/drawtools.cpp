// The memo editor's drawing tools and its two bars. The tools draw with the
// colours of the image's colour table into the memory bitmap and, while the
// mouse moves, onto the pane itself.
#include <algorithm>

#include "notefw/attrmemo.h"
#include "win/gdi.h"
#include "win/user.h"

// With no image, or an index outside its colour table, the answer is black instead of a failed
// lookup.
owl::TColor TDibState::Colour(int index) const {
    if (!Dib || index < 0 || index >= Dib->NumColors()) return owl::TColor(0, 0, 0);
    return Dib->GetColor(index);
}

// ---- stroke protocol --------------------------------------------------------

TDrawTool::~TDrawTool() = default;

// The order matters: capture, screen DC, then pen and brush from the current colour indices and
// width. The palette is selected into the memory DC before them so their colours map through it.
// Only then does the tool's MouseDown run.
void TDrawTool::Begin(owl::TWindow* window, const owl::TPoint& point, TDibState* state) {
    Window = window;
    State = state;
    ::SetCapture(*window);
    ClientDC = std::make_unique<owl::TClientDC>(*window);
    Pen = std::make_unique<owl::TPen>(state->Colour(state->PenColor), state->LineWidth);
    // Pen-only tools leave Brush null, and End's reset of it then does nothing.
    if (!UsesPenOnly()) Brush = std::make_unique<owl::TBrush>(state->Colour(state->BrushColor));
    owl::TMemoryDC& mem = *state->MemDC;
    if (state->Palette) {
        mem.SelectObject(*state->Palette);
        mem.RealizePalette();
    }
    mem.SelectObject(*Pen);
    if (Brush) mem.SelectObject(*Brush);
    Last = point;
    Bounds = owl::TRect(point.x, point.y, point.x, point.y);
    MouseDown(point);
}

// Bounds grows to cover every point of the stroke. Last is updated after MouseMove, so the tool
// still sees the previous point.
void TDrawTool::Move(const owl::TPoint& point) {
    Bounds.left = std::min(Bounds.left, point.x);
    Bounds.top = std::min(Bounds.top, point.y);
    Bounds.right = std::max(Bounds.right, point.x);
    Bounds.bottom = std::max(Bounds.bottom, point.y);
    MouseMove(point);
    Last = point;
}

void TDrawTool::End() {
    MouseUp();
    ::ReleaseCapture();
    // The pen and brush go back; the bitmap and palette stay selected.
    State->MemDC->RestorePen();
    State->MemDC->RestoreBrush();
    Brush.reset();
    Pen.reset();
    ClientDC.reset();
    State->Changed = true;
    // This is half the line width, rounded up: width 5 gives 3, so the repainted rectangle covers
    // the pen's thickness beyond the outermost points.
    const int grow = (State->LineWidth + 1) / 2;
    owl::TWindow* window = Window;
    Window = nullptr;
    window->InvalidateRect(
        owl::TRect(Bounds.left - grow, Bounds.top - grow, Bounds.right + grow, Bounds.bottom + grow), false);
    window->UpdateWindow();
}

// ---- pen --------------------------------------------------------------------

void TPenTool::MouseDown(const owl::TPoint& point) {
    State->MemDC->MoveTo(point);
    if (State->Palette) {
        // The screen DC gets its own palette copied from the image palette's entries, so the
        // stroke shown while drawing uses the image's colours.
        std::vector<PALETTEENTRY> entries(State->Palette->GetNumEntries());
        ::GetPaletteEntries(*State->Palette, 0, static_cast<UINT>(entries.size()), entries.data());
        std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(entries.size());
        std::copy(entries.begin(), entries.end(), lp->palPalEntry);
        // An empty palette produces no screen palette, and the screen stroke is drawn without one.
        if (!entries.empty()) {
            ScreenPalette = std::make_unique<owl::TPalette>(lp);
            ClientDC->SelectObject(*ScreenPalette);
            ClientDC->RealizePalette();
        }
    }
    // On the screen the stroke stays on the image.
    ClientDC->IntersectClipRect(owl::TRect(0, 0, State->Width(), State->Height()));
    ClientDC->SelectObject(*Pen);
    ClientDC->MoveTo(point);
}

void TPenTool::MouseMove(const owl::TPoint& point) {
    // Each move draws the same segment into the bitmap and onto the pane.
    State->MemDC->LineTo(point);
    ClientDC->LineTo(point);
}

void TPenTool::MouseUp() {
    State->MemDC->RestorePen();
    ClientDC->RestoreObjects();
    ScreenPalette.reset();
}

// ---- fill -------------------------------------------------------------------

void TFillTool::MouseDown(const owl::TPoint& point) {
    // A temporary brush in the fill colour is selected for the flood fill. Afterwards the tool's
    // own brush, if any, goes back.
    owl::TMemoryDC& mem = *State->MemDC;
    owl::TBrush brush(State->Colour(State->BrushColor));
    mem.SelectObject(brush);
    const owl::TColor under = mem.GetPixel(point.x, point.y);
    // A surface already in the fill colour (or a point off the image) has
    // nothing to fill.
    if (static_cast<COLORREF>(under) != CLR_INVALID &&
        static_cast<COLORREF>(under) != static_cast<COLORREF>(State->Colour(State->BrushColor)))
        mem.ExtFloodFill(point, under, FLOODFILLSURFACE);
    // Bounds becomes the whole client area, because the fill can reach anywhere and End repaints
    // from Bounds.
    Bounds = Window->GetClientRect();
    mem.RestoreBrush();
    if (Brush) mem.SelectObject(*Brush);
}

// ---- shapes -----------------------------------------------------------------

owl::TRect TBoxTool::Box() const {
    // The corners are normalised: Start (50,40) and Finish (10,60) give (10,40,50,60).
    return owl::TRect(std::min(Start.x, Finish.x), std::min(Start.y, Finish.y), std::max(Start.x, Finish.x),
                      std::max(Start.y, Finish.y));
}

// On the screen the shape is a black outline with a hollow brush in R2_NOT mode. Drawing the same
// shape twice restores the pixels under it.
void TBoxTool::MouseDown(const owl::TPoint& point) {
    Start = Finish = point;
    ClientDC->SelectStockObject(BLACK_PEN);
    ClientDC->SelectStockObject(HOLLOW_BRUSH);
    ClientDC->SetROP2(R2_NOT);
    DrawShape(*ClientDC);
}

void TBoxTool::MouseMove(const owl::TPoint& point) {
    // The old outline is erased by drawing it again, then the new one is drawn.
    DrawShape(*ClientDC);
    Finish = point;
    DrawShape(*ClientDC);
}

void TBoxTool::MouseUp() {
    // The last outline is erased from the screen. The shape is then drawn once into the bitmap
    // with the real pen, filled only when Fill is set and a brush exists. The pane shows it after
    // End's repaint.
    DrawShape(*ClientDC);
    ClientDC->SetROP2(R2_COPYPEN);
    owl::TMemoryDC& mem = *State->MemDC;
    mem.SelectObject(*Pen);
    if (Fill && Brush)
        mem.SelectObject(*Brush);
    else
        mem.SelectStockObject(HOLLOW_BRUSH);
    DrawShape(mem);
}

void TRectTool::DrawShape(owl::TDC& dc) { dc.Rectangle(Box()); }

void TEllipseTool::DrawShape(owl::TDC& dc) { dc.Ellipse(Box()); }

// ---- colour bar -------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TPaletteWindow, owl::TWindow)
EV_WM_SIZE
EV_WM_LBUTTONDOWN
EV_WM_RBUTTONDOWN
KARVO_EV_(WM_LBUTTONDBLCLK, 0, 0, return 0;)
EV_REGISTERED("commdlg_SetRGBColor", Recolour)
END_RESPONSE_TABLE;

TPaletteWindow::TPaletteWindow(owl::TWindow* parent, TDibState* state, int paneWidth)
    : owl::TWindow(parent), State(state) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    Attr.Id = Id;
    Attr.X = 100;
    Attr.Y = 0;
    // The bar starts at x 100, next to the 100-wide line bar, and its width never goes below 0.
    Attr.W = std::max(paneWidth - 200, 0);
    Attr.H = 32;
}

void TPaletteWindow::SetupWindow() {
    owl::TWindow::SetupWindow();
    const owl::TRect r = GetClientRect();
    // Calling EvSize here sets the cell sizes before the first size message arrives.
    EvSize(0, owl::TSize(r.Width(), r.Height()));
}

void TPaletteWindow::EvSize(UINT, const owl::TSize& size) {
    // The width is split into 17 cells: 16 colour cells and an indicator. A width of 340 gives 20
    // per cell, with the indicator starting at 320.
    CellWidth = size.cx / 17;
    CellHeight = size.cy;
}

LRESULT TPaletteWindow::Recolour(WPARAM, LPARAM) {
    Invalidate(true);
    return 0;
}

owl::TRect TPaletteWindow::IndicatorRect() const {
    const owl::TRect c = GetClientRect();
    return owl::TRect(16 * CellWidth, 0, c.right, c.bottom);
}

void TPaletteWindow::Paint(owl::TDC& dc, bool, owl::TRect&) {
    if (State->Palette) {
        dc.SelectObject(*State->Palette);
        dc.RealizePalette();
    }
    dc.SelectStockObject(BLACK_PEN);
    for (int i = 0; i < 16; ++i) {
        owl::TBrush brush(State->Colour(i));
        dc.SelectObject(brush);
        // The +1 makes neighbouring cells share their borders.
        dc.Rectangle(i * CellWidth, 0, i * CellWidth + CellWidth + 1, CellHeight + 1);
        dc.RestoreBrush();
    }
    const owl::TRect ind = IndicatorRect();
    dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Rectangle(ind);
    owl::TPen black(owl::TColor(0, 0, 0), 1);
    dc.SelectObject(black);
    {
        owl::TBrush brush(State->Colour(State->BrushColor));
        dc.SelectObject(brush);
        // The brush-colour square sits lower right; the pen-colour square drawn next overlaps it
        // at the upper left.
        dc.Rectangle(ind.left + 12, ind.top + 6, ind.right - 2, ind.bottom - 2);
        dc.RestoreBrush();
    }
    {
        owl::TBrush pen(State->Colour(State->PenColor));
        dc.SelectObject(pen);
        dc.Rectangle(ind.left + 2, ind.top + 2, ind.right - 12, ind.bottom - 6);
        dc.RestoreBrush();
    }
    dc.RestoreObjects();
}

void TPaletteWindow::Pick(const owl::TPoint& point, int& colour) {
    // This guard prevents division by zero before EvSize runs, and ignores negative coordinates.
    if (CellWidth <= 0 || CellHeight <= 0 || point.x < 0 || point.y < 0) return;
    const int column = point.x / CellWidth, row = point.y / CellHeight;
    // There is a single row, so a click in the indicator column (16) or below the row picks
    // nothing.
    if (column >= 16 || row >= 1) return;
    const int index = column + row * 16;
    if (index == colour) return;
    // Only the indicator is repainted, because only it shows the chosen indices.
    InvalidateRect(IndicatorRect(), false);
    colour = index;
}

// The left button sets the pen colour and the right button sets the brush colour.
void TPaletteWindow::EvLButtonDown(UINT, const owl::TPoint& point) { Pick(point, State->PenColor); }
void TPaletteWindow::EvRButtonDown(UINT, const owl::TPoint& point) { Pick(point, State->BrushColor); }

// ---- line-width bar ---------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLineBar, owl::TWindow)
EV_WM_LBUTTONDOWN
END_RESPONSE_TABLE;

TLineBar::TLineBar(owl::TWindow* parent, TDibState* state) : owl::TWindow(parent), State(state) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 100;
    Attr.H = 32;
}

void TLineBar::Paint(owl::TDC& dc, bool, owl::TRect&) {
    owl::TBrush white(owl::TColor(255, 255, 255)), black(owl::TColor(0, 0, 0));
    dc.FillRect(owl::TRect(0, 0, 100, 32), white);
    owl::TPen pen(owl::TColor(0, 0, 0), 1);
    dc.SelectObject(pen);
    int x = 4;
    // Each width is drawn as a black bar that many pixels wide, starting at x 4 with 4-pixel gaps
    // between bars.
    for (const int w : Widths) {
        dc.FillRect(owl::TRect(x, 5, x + w, 25), black);
        if (w == State->LineWidth) {
            const int mid = x + w / 2;
            for (int i = 0; i < 4; ++i) {
                const int half = 3 - i;  // lengths 7, 5, 3, 1
                dc.MoveTo(mid - half, i);
                dc.LineTo(mid + half + 1, i);
                dc.MoveTo(mid - half, 29 - i);
                dc.LineTo(mid + half + 1, 29 - i);
            }
        }
        x += w + 4;
    }
    dc.RestoreObjects();
}

int TLineBar::WidthAt(int x) {
    // Hit zones start at 2 and each is w+4 wide, so they run 2 pixels left of where Paint draws
    // each bar.
    int start = 2;
    for (const int w : Widths) {
        const int end = start + w + 4;
        if (x >= start && x < end) return w;
        start = end;
    }
    // 0 means the click is outside every zone, and EvLButtonDown ignores it.
    return 0;
}

void TLineBar::EvLButtonDown(UINT, const owl::TPoint& point) {
    const int w = WidthAt(point.x);
    if (w == 0) return;
    State->LineWidth = w;
    Invalidate(true);
}
