// The plot-mark pick list: a hidden child window that the user shows, picks
// from or dismisses; its answers go to the parent as messages, handled at once.
#include "markpicker/markpicker.h"

#include "win/files.h"

TPlotMarkList::TPlotMarkList(owl::TWindow* parent, const char* file, uint16_t x, uint16_t y, uint16_t cols,
                             uint16_t rows, uint16_t cell, uint8_t code)
    : owl::TWindow(parent, "", nullptr),
      file_(file ? file : ""),
      layout_{x, y, cols, rows, cell},
      code_(code) {
    std::string bytes;
    ok_ = !file_.empty() && win::ReadWholeFile(file_, bytes);
    Attr.Style = WS_CHILD | WS_BORDER;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = cols * cell * 4;
    Attr.H = rows * cell * 4;
    if (parent && parent->GetHandle()) Create();
}

void TPlotMarkList::ShowWindow(int show) { Show(show ? SW_SHOW : SW_HIDE); }

int TPlotMarkList::GetPlotMarkCode(uint8_t* code) const {
    if (code) *code = code_;
    return 1;
}

void TPlotMarkList::Choose(uint8_t code) {
    code_ = code;
    if (Parent()) Parent()->SendMessage(PMLIST_CHOSEN, 0, 0);
}

void TPlotMarkList::Dismiss() {
    if (Parent()) Parent()->SendMessage(PMLIST_DISMISSED, 0, 0);
}

void TPlotMarkList::DrawPlotMark(HDC dc, int x, int y, int size, uint8_t code, HPEN pen, HBRUSH brush, int,
                                 HPEN) {
    const HGDIOBJ old_pen = SelectObject(dc, pen);
    const HGDIOBJ old_brush = SelectObject(dc, brush);
    const int r = size / 2 > 0 ? size / 2 : 1;
    // Even codes are round marks, odd codes square ones; a cross marks the point.
    if (code % 2 == 0)
        Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
    else
        Rectangle(dc, x - r, y - r, x + r + 1, y + r + 1);
    MoveToEx(dc, x - r, y, nullptr);
    LineTo(dc, x + r + 1, y);
    MoveToEx(dc, x, y - r, nullptr);
    LineTo(dc, x, y + r + 1);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
}
