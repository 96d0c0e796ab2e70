// Text for the DC layer: deterministic metrics (cell sizes from the font's
// height and width, whatever font file draws) and glyph drawing with FreeType
// and a Japanese font from the system (IPA Gothic / IPA Mincho).
// Rotated text (escapement) is drawn unrotated.
#pragma once
#include <string>
#include <string_view>

#include "gdi/raster.h"
#include "win/gdi.h"

namespace gdi {

// Cell height: |lfHeight|, or 16 for 0. Single-byte cell width: lfWidth, or
// (height+1)/2. Double-byte characters take two single cells.
int CellHeight(const LOGFONT& f);
int CellWidth(const LOGFONT& f);
SIZE TextExtent(const LOGFONT& f, std::string_view cp932);
int TextAscent(const LOGFONT& f);

// The font file used for a face ("ＭＳ 明朝" and other Mincho faces take the
// Mincho file, everything else the Gothic one); empty when none is installed.
// $KARVO_FONT_GOTHIC / $KARVO_FONT_MINCHO override the search.
std::string FontFileFor(const LOGFONT& f);

// Draws a CP932 run with its cell's top-left at (x, y); glyphs are blended in
// `color` (anti-aliased). Without a font file each character is a hollow box.
void DrawTextRun(Painter& p, int x, int y, std::string_view cp932, const LOGFONT& f, COLORREF color);

}  // namespace gdi
