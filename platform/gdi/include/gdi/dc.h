// The device-context model behind win/gdi.h: GDI objects and DCs in handle
// tables, the call record every DC keeps, and the pixels that memory, printer
// and rendering DCs draw into. The GUI layer makes window DCs through MakeDC.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi/dib.h"
#include "gdi/raster.h"
#include "win/gdi.h"

namespace gdi {

// One recorded drawing or state call: its Windows name, integer arguments in
// call order (colours and handles included) and its text argument, if any.
struct Call {
    std::string name;
    std::vector<long long> args;
    std::string text;
    std::vector<double> reals;  // real arguments after the integers (transform coefficients)
    // "Rectangle(10,10,50,40)" or "TextOut(5,5,\"abc\")" (text as CP932 bytes).
    std::string ToString() const;
};
using CallLog = std::vector<Call>;

enum class DcKind { Screen, Window, Memory, Printer };

// Makes a DC. `surface` (may be null: record only) is the raster it draws into,
// `origin` where its (0,0) lies on that raster and `size` its extent there;
// `log` (may be null) receives the calls in addition to the DC's own record.
HDC MakeDC(DcKind kind, Raster* surface, POINT origin, SIZE size, CallLog* log = nullptr);

// Hands each call made on the DC, as it is made, to `sink` (a metafile being
// recorded turns them into records); an empty sink ends that.
using CallSink = std::function<void(const Call&)>;
void SetCallSink(HDC dc, CallSink sink);

// Places a picture that is about to play on the DC: `to_logical` takes the
// picture's device units to the DC's logical units, and with the DC's
// mapping as it stands it becomes the last step of every later mapping; the
// DC's own mapping starts over (MM_TEXT, no world transform) for the
// picture's records to set. SaveDC and RestoreDC keep and bring back all of
// it. False, with nothing changed, for an unknown DC or a non-finite transform.
bool BeginPicturePlacement(HDC dc, const XFORM& to_logical);

// The calls a DC has recorded, oldest first (empty for an unknown handle).
const CallLog& RecordedCalls(HDC dc);
void ClearRecordedCalls(HDC dc);
// The pixels a DC draws into (a memory DC's selected bitmap, a printer's
// current page, a rendering surface), or null when it only records.
const Raster* DcPixels(HDC dc);
// Printed pages of a printer DC (each EndPage adds one).
std::vector<Raster> PrinterPages(HDC dc);
// Page size of new printer DCs in pixels (default A4 at 96 dpi: 794 x 1123).
void SetPrinterPageSize(int width, int height);

// Bitmaps and DIBs.
HBITMAP BitmapFromDib(const Dib& dib);
Dib DibFromBitmap(HBITMAP bitmap, int bits = 24);
const Raster* BitmapPixels(HBITMAP bitmap);
// The font a handle stands for (nullptr for an unknown handle).
const LOGFONT* FontOf(HFONT font);
// The number of live (non-stock) GDI objects and DCs, for leak checks in tests.
int LiveObjectCount();
int LiveDcCount();

}  // namespace gdi
