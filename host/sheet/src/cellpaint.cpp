// The cell painter's colour table and its rectangle painting on a DC of the
// GUI layer (whose drawing calls are recorded there too).
#include "cellpaint.h"

#include <string>

#include "hostenv/control.h"

KSGRP::KSGRP() {
    for (COLORREF& c : Colors) c = RGB(255, 255, 255);
    Colors[0] = RGB(236, 233, 216);   // window background
    Colors[35] = RGB(255, 255, 240);  // value boxes
    Colors[36] = RGB(128, 128, 128);  // value box outline
    Colors[37] = RGB(224, 232, 248);  // frame and part-count background
    Colors[38] = RGB(160, 176, 208);  // binding strip
    Colors[39] = RGB(0, 0, 0);        // heading text
    Colors[40] = RGB(0, 0, 128);      // part-count text
}

void KSGRP::SetCellSize(int width, int height) {
    CellWidth = width;
    CellHeight = height;
}

void KSGRP::Selecter(owl::TDC& dc, int left, int top, int right, int bottom, int kind, int style,
                     int colour) {
    hostenv::RecordCall("KSGRP::Selecter", {std::to_string(left), std::to_string(top), std::to_string(right),
                                            std::to_string(bottom), std::to_string(kind),
                                            std::to_string(style), std::to_string(colour)});
    COLORREF c = colour >= 0 && colour < 50 ? Colors[colour] : RGB(0, 0, 0);
    owl::TBrush brush(c);
    owl::TRect r(left, top, right, bottom);
    if (kind == 3)
        dc.FrameRect(r, brush);
    else
        dc.FillRect(r, brush);
}

void KSGRP::Selecter(owl::TDC& dc, const owl::TRect& r, int kind, int style, int colour) {
    Selecter(dc, r.left, r.top, r.right, r.bottom, kind, style, colour);
}
