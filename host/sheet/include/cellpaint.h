// The cell painter KSGRP: a 50-entry colour table and a cell size, and
// Selecter, which paints a cell-style rectangle in one of its colours. Kind 3
// draws the rectangle's outline, every other kind fills it; the style value
// is recorded and otherwise the painter's own. Calls are recorded.
#pragma once
#include "owl/gdiobjects.h"
#include "win/types.h"

class KSGRP {
public:
    COLORREF Colors[50];  // 0 background; 35-40 the notes' frame and pane colours
    int CellWidth = 8;
    int CellHeight = 8;

    KSGRP();
    void SetCellSize(int width, int height);
    void Selecter(owl::TDC& dc, int left, int top, int right, int bottom, int kind, int style, int colour);
    void Selecter(owl::TDC& dc, const owl::TRect& r, int kind, int style, int colour);
};
