// Pieces the two coordinate-annotation plug-ins PtAttr and PtAttr2 share: the
// half-width rule and character counts, label cuts, the CAD data folder, the
// font names, bounded number formatting and the text positions of a block.
// Dialog pieces (colour window, owner-drawn mark button) are in attrwidgets.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ZUMEN;
class XPSW;

namespace ptattr {

// The message callback handed to the cursor: shows the text (CP932) in the
// message bar of the drawing's page window, when it has one.
void ShowPrompt(ZUMEN* zumen, int code, void* text);

// A message box with the stop icon, owned by the window that shows the page
// (the page window's parent; none without a page).
void StopMessage(XPSW* page, const char* text, const char* caption);

// The half-width rule: in force while the global atom HANKAKU_ACTION exists
// and HANKAKU_SLEEP does not; looked up afresh on every call.
bool HalfWidthRule();

// Counts the double-byte and single-byte characters of a text by its lead
// bytes; a lead byte in the last position still counts as double-byte.
void CountHalfWidth(const char* text, int& dbl, int& sgl);

// A label cut to at most `max_bytes` bytes at the last whole character, so a
// double-byte character is never split.
std::string CutLabel(std::string_view text, size_t max_bytes = 9);
// Copies a label into a fixed buffer of `size` bytes (NUL included), cut as
// above.
void StoreLabel(char* buf, size_t size, std::string_view text);

// The host's CAD data folder ([Path] CadData, the given default), read with
// the full path size. False when the configured value does not fit (a
// truncated folder is never used).
bool CadDataFolder(const char* def, std::string& folder);
// The plot-mark file of the mark list: the CAD data folder + "\SDB.PMF".
std::string PlotMarkFile();

// Font name `index` (0-7) from FONTNAME.DIZ in the host's system folder,
// [STR_NAMEID], default "ＭＳ ゴシック"; at most 127 bytes are kept in buf.
void GetFontName(int index, char buf[128]);

// `v` rounded to `digits` decimals, halves away from zero (the host's rounding
// mode 5). Values too large to carry a fraction and non-finite values come
// back unchanged.
double RoundValue(double v, int digits);

// "%<width>.<decimals>f" of v, bounded: the text is as long as the number
// needs. A non-finite value gives the fixed text "NaN", "INF" or "-INF",
// right-aligned in the field.
std::string FormatFixed(double v, int width, int decimals);

// The decimal-point position and sign _fcvt reports for v at `decimals`.
void DecimalPosition(double v, int decimals, int& dec, int& sign);

// Writes `v` as decimal text ("%d").
std::string DecimalText(long v);

}  // namespace ptattr
