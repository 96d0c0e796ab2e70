// Bitmap pictures drawn on button faces (tool-bar gadgets and tool items).
#pragma once
#include "gdi/dib.h"
#include "owl/gdiobjects.h"

namespace owl {

// Copies a bitmap picture centred into a button face `box`, at most its size
// less a pixel on each side.
void DrawPictureCentred(TDC& dc, const gdi::Dib& dib, const TRect& box);

}  // namespace owl
