// The clipboard by its Windows names, in process: formats kept in the order
// they were set, metafiles and palettes owned (and freed) by the clipboard.
// Other processes do not see it; tests can make EmptyClipboard fail.
#pragma once
#include "win/emf.h"

constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_PALETTE = 9, CF_ENHMETAFILE = 14;

BOOL OpenClipboard(HWND owner);  // FALSE while it is open
BOOL CloseClipboard();
BOOL EmptyClipboard();  // frees what it holds; FALSE when not open
// Replaces the data of a format in its place, or adds the format last. The
// clipboard owns a CF_ENHMETAFILE or CF_PALETTE handle from now on.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);  // NULL when closed or absent
UINT EnumClipboardFormats(UINT format);  // 0 starts; 0 after the last
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();

namespace gdi {
// The next EmptyClipboard fails (as when another program holds the clipboard).
void FailNextEmptyClipboard();
}  // namespace gdi
