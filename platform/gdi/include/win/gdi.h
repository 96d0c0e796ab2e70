// The Windows GDI calls the system makes by name: device contexts, pens,
// brushes, fonts, bitmaps, palettes, drawing, text and DIB transfer. Handles are
// checked against a table, so a stale or foreign handle fails instead of
// crashing. Window DCs (GetDC, BeginPaint) are made by the GUI layer (win/user.h).
#pragma once
#include <cstdint>

#include "win/types.h"

// HDC__ is never defined, so HDC is a pointer that cannot be dereferenced and will not convert to
// another handle kind without a cast. HGDIOBJ, being void*, accepts any object handle, which is
// what SelectObject, DeleteObject and GetObject rely on.
struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
// Pens, brushes, fonts, bitmaps and palettes each get their own incomplete tag type in the same
// way. Each converts implicitly to HGDIOBJ but not to the others, so passing a brush where a pen
// is wanted fails to compile.
struct HPEN__;
using HPEN = HPEN__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;

// All 32 bits are set. Raster::Get returns this value for a pixel outside its buffer, so callers
// must test for it before using a colour.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- structures -------------------------------------------------------------
#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    // Packing to 1 byte keeps bfSize directly after the 2-byte bfType. With natural alignment two
    // padding bytes would follow bfType and the struct would be 16 bytes instead of the 14 a BMP
    // file holds.
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Byte offset from the start of the file to the first pixel row, past both headers and any
    // colour table.
    DWORD bfOffBits;
};
#pragma pack(pop)
// Needs no packing: every field already falls on its natural alignment, giving 40 bytes.
// CheckBitmapInfo validates it and derives the colour-table length, or -1 when it is unusable.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // In the BMP format a negative height marks top-down rows. Dib::height itself is always
    // positive, with rows kept bottom-up.
    LONG biHeight;
    WORD biPlanes;
    // Only 1, 4, 8 and 24 are read. Row stride follows from it: Dib::Stride gives
    // ((width*bits+31)/32)*4, so 3 pixels at 24 bits take (72+31)/32*4 = 12 bytes and 10 pixels at
    // 1 bit take (10+31)/32*4 = 4.
    WORD biBitCount;
    // Only BI_RGB is read; ReadBmp refuses the RLE and bit-field values rather than guessing at
    // them.
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// Blue comes first in memory, as in a BMP colour table; rgbReserved pads each entry to 4 bytes.
struct RGBQUAD { BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved; };
// bmiColors is declared with one entry, but the colour table continues past the struct for as many
// entries as CheckBitmapInfo reports. A BITMAPINFO below 24 bits therefore has to sit in a buffer
// large enough for the whole table.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
// Pins the on-disk sizes: a change of packing or of a field type breaks the build here instead of
// silently shifting every later field of a BMP file.
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40);
struct BITMAP {
    LONG bmType, bmWidth, bmHeight, bmWidthBytes;
    WORD bmPlanes, bmBitsPixel;
    void* bmBits;
};
// Red comes first here, the reverse of RGBQUAD, so copying between a palette and a DIB colour
// table must swap red and blue.
struct PALETTEENTRY { BYTE peRed, peGreen, peBlue, peFlags; };
// palNumEntries entries follow in one block, the first of them inside the struct, so the block is
// allocated for the full count.
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
constexpr int LF_FACESIZE = 32;
struct LOGFONT {
    // With lfHeight -12 and lfWidth 0, cells are 12 high, single-byte characters are (12+1)/2 = 6
    // wide and double-byte ones 12. lfEscapement does not rotate drawn text.
    LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    // FontFileFor picks the Mincho font file for Mincho faces and the Gothic file for any other
    // name given here.
    char lfFaceName[LF_FACESIZE];
};
using LOGFONTA = LOGFONT;
struct LOGPEN { UINT lopnStyle; POINT lopnWidth; COLORREF lopnColor; };
struct LOGBRUSH { UINT lbStyle; COLORREF lbColor; uintptr_t lbHatch; };
struct TEXTMETRIC {
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth,
        tmWeight, tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
    BYTE tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar, tmItalic, tmUnderlined, tmStruckOut,
        tmPitchAndFamily, tmCharSet;
};
// A world transform: (x, y) goes to (x*eM11 + y*eM21 + eDx, x*eM12 + y*eM22 + eDy).
struct XFORM { float eM11, eM12, eM21, eM22, eDx, eDy; };
struct DOCINFO { int cbSize; LPCSTR lpszDocName; LPCSTR lpszOutput; LPCSTR lpszDatatype; DWORD fwType; };
struct DEVMODE;  // printer settings: see the printing layer

// ---- constants --------------------------------------------------------------
// stock objects
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
              HOLLOW_BRUSH = NULL_BRUSH, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
              ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
              DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17;
// object types (GetObjectType)
constexpr DWORD OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_MEMDC = 10;
// pens and brushes
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
              PS_INSIDEFRAME = 6;
// BS_NULL and BS_HOLLOW share the value 1, as NULL_BRUSH and HOLLOW_BRUSH do among stock objects,
// so either name means the same style.
constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
              HS_DIAGCROSS = 5;
// raster operations (ROP2 and ternary)
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
              R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
              R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
// Ternary codes for the blit calls, used only as whole values. Unlike the R2_ codes above, which
// MixRop2 applies to a pen colour and a destination pixel, these also involve a source or pattern.
// Painter's default rop2 of 13 is R2_COPYPEN.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGEPAINT = 0x00BB0226,
                PATCOPY = 0x00F00021, PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
                WHITENESS = 0x00FF0062;
// background and text
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// TA_BASELINE (24) contains the bit of TA_BOTTOM (8), and TA_CENTER (6) contains that of TA_RIGHT
// (2). Alignment must therefore be compared as a masked value; testing a single bit would mistake
// baseline for bottom and centre for right.
constexpr UINT TA_LEFT = 0, TA_TOP = 0, TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8,
               TA_BASELINE = 24;
// DT_TOP and DT_LEFT are 0, so they are the defaults and cannot be tested as bits.
constexpr UINT DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
               DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
               DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800;
constexpr UINT ETO_OPAQUE = 2, ETO_CLIPPED = 4;
// fonts
constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
              FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128, OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0, PROOF_QUALITY = 2,
               DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0, FF_ROMAN = 0x10,
               FF_SWISS = 0x20, FF_MODERN = 0x30;
// flood fill
constexpr UINT FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1;
// mapping modes
constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
              MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
// graphics modes and world-transform changes
constexpr int GM_COMPATIBLE = 1, GM_ADVANCED = 2;
constexpr DWORD MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3;
// region results
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
// device capabilities
constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
              BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88, LOGPIXELSY = 90,
              SIZEPALETTE = 104, PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112,
              PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 1, RC_PALETTE = 0x100, RC_STRETCHBLT = 0x800;
// DIBs
constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;
constexpr BYTE PC_RESERVED = 1, PC_EXPLICIT = 2, PC_NOCOLLAPSE = 4;
// system colours
constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_WINDOW = 5,
              COLOR_WINDOWFRAME = 6, COLOR_MENU = 4, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9,
              COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15,
              COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20;

// ---- device contexts --------------------------------------------------------
// "DISPLAY" gives a screen DC (recording only); any other driver ("WINSPOOL")
// gives a printer DC that rasterises each page.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devmode);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devmode);
// The result is a memory DC: it draws into whichever bitmap is selected into it, and DcPixels
// returns that bitmap's raster.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // saved < 0: relative to the latest
int GetDeviceCaps(HDC dc, int index);
int StartDoc(HDC dc, const DOCINFO* info);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int StartPage(HDC dc);
// Each EndPage on a printer DC adds the finished page to what PrinterPages returns. New printer
// DCs take their page size from SetPrinterPageSize, 794 x 1123 by default.
int EndPage(HDC dc);

// ---- objects ----------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
// DeleteObject refuses an object that is still selected. A created pen, brush, font or bitmap must
// first be replaced in its DC by another object of its kind; LiveObjectCount exposes any left
// undeleted.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);  // FALSE for stock objects, unknown handles and objects still selected
DWORD GetObjectType(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, void* out);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeout, DWORD charset, DWORD out_precision, DWORD clip_precision,
                 DWORD quality, DWORD pitch_and_family, LPCSTR face);
// FontOf gives back the LOGFONT behind a font handle, or null for an unknown handle.
HFONT CreateFontIndirect(const LOGFONT* font);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE CreateHalftonePalette(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// ---- state ------------------------------------------------------------------
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
// The world transform applies only in GM_ADVANCED: SetWorldTransform and
// ModifyWorldTransform fail in GM_COMPATIBLE, and going back to GM_COMPATIBLE
// fails while the transform is not the identity. Logical points go through the
// world transform first, then the window-to-viewport mapping.
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
BOOL SetWorldTransform(HDC dc, const XFORM* xform);
BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);
BOOL GetWorldTransform(HDC dc, XFORM* xform);
// While a picture is placed, the transform given to BeginPicturePlacement runs after the DC's own
// mapping as the last step.
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, void* region);  // NULL only: removes the clip
int GetClipBox(HDC dc, RECT* rect);
BOOL RectVisible(HDC dc, const RECT* rect);
BOOL PtVisible(HDC dc, int x, int y);

// ---- drawing ----------------------------------------------------------------
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* pos);
// As with Painter::Line, the end point is not drawn. Consecutive LineTo calls therefore never plot
// a shared corner twice, which keeps R2_XORPEN paths exact.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Painter splits an ellipse's box so that every pixel belongs to exactly one of interior or
// boundary. Drawing the same ellipse twice with XOR therefore restores the background.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// The arc runs counter-clockwise from the radial through (x1,y1) to the radial through (x2,y2).
// The points only fix directions from the centre, so they need not lie on the ellipse.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polys);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// The fill is 4-connected. FLOODFILLSURFACE spreads over pixels of `color`, while FLOODFILLBORDER
// spreads until it meets `color`; the call returns FALSE when the start pixel does not qualify.
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type);
BOOL FloodFill(HDC dc, int x, int y, COLORREF border);
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);

// ---- text -------------------------------------------------------------------
// Text metrics are deterministic: a font of height h (|lfHeight|, 16 when 0)
// has cells h high; a single-byte character is lfWidth wide (or (h+1)/2) and a
// double-byte character twice that, whatever font file draws the glyphs.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx);
int DrawText(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, LPSTR face);

// ---- helpers ----------------------------------------------------------------
int MulDiv(int number, int numerator, int denominator);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
// Painter treats a clip rectangle's right and bottom as exclusive, so the RECT (0,0,10,5) used as
// a clip covers 10 by 5 pixels.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
