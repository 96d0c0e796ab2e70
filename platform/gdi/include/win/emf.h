// Enhanced metafiles by their Windows names: the public record layouts, metafile
// handles loaded from files or bytes, record enumeration with a handle table,
// playing a record on a device context, and recording a drawing into a metafile.
// Every record is checked against its size before a caller sees it; old-style
// metafiles are not here.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "win/gdi.h"

struct HENHMETAFILE__;
using HENHMETAFILE = HENHMETAFILE__*;

using RECTL = RECT;
using POINTL = POINT;
using SIZEL = SIZE;
struct POINTS { int16_t x, y; };

// Record types.
enum : DWORD {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27, EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ANGLEARC = 41, EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47, EMR_LINETO = 54,
    EMR_ARCTO = 55, EMR_POLYDRAW = 56, EMR_SETARCDIRECTION = 57, EMR_EXTSELECTCLIPRGN = 75, EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91, EMR_POLYDRAW16 = 92, EMR_EXTCREATEPEN = 95,
};
constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;
constexpr DWORD ENHMETA_STOCK_OBJECT = 0x80000000u;
constexpr int AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2;
constexpr DWORD OBJ_EXTPEN = 11;

// Record layouts (little-endian, 4-byte aligned, as stored in the file).
struct EMR { DWORD iType, nSize; };
struct ENHMETARECORD { DWORD iType, nSize; DWORD dParm[1]; };
struct ENHMETAHEADER {
    DWORD iType, nSize;
    RECTL rclBounds, rclFrame;
    DWORD dSignature, nVersion, nBytes, nRecords;
    WORD nHandles, sReserved;
    DWORD nDescription, offDescription, nPalEntries;
    SIZEL szlDevice, szlMillimeters;
};
static_assert(sizeof(ENHMETAHEADER) == 88);
struct EMRPOLYLINE { EMR emr; RECTL rclBounds; DWORD cptl; POINTL aptl[1]; };
using EMRPOLYGON = EMRPOLYLINE;
using EMRPOLYLINETO = EMRPOLYLINE;
struct EMRPOLYLINE16 { EMR emr; RECTL rclBounds; DWORD cpts; POINTS apts[1]; };
using EMRPOLYGON16 = EMRPOLYLINE16;
using EMRPOLYLINETO16 = EMRPOLYLINE16;
struct EMRPOLYPOLYLINE { EMR emr; RECTL rclBounds; DWORD nPolys, cptl; DWORD aPolyCounts[1]; };
using EMRPOLYPOLYGON = EMRPOLYPOLYLINE;
struct EMRPOLYPOLYLINE16 { EMR emr; RECTL rclBounds; DWORD nPolys, cpts; DWORD aPolyCounts[1]; };
using EMRPOLYPOLYGON16 = EMRPOLYPOLYLINE16;
struct EMRPOLYDRAW { EMR emr; RECTL rclBounds; DWORD cptl; POINTL aptl[1]; };
struct EMRPOLYDRAW16 { EMR emr; RECTL rclBounds; DWORD cpts; POINTS apts[1]; };
struct EMRELLIPSE { EMR emr; RECTL rclBox; };
using EMRRECTANGLE = EMRELLIPSE;
struct EMRROUNDRECT { EMR emr; RECTL rclBox; SIZEL szlCorner; };
struct EMRARC { EMR emr; RECTL rclBox; POINTL ptlStart, ptlEnd; };
using EMRCHORD = EMRARC;
using EMRPIE = EMRARC;
using EMRARCTO = EMRARC;
struct EMRANGLEARC { EMR emr; POINTL ptlCenter; DWORD nRadius; float eStartAngle, eSweepAngle; };
struct EMRSETARCDIRECTION { EMR emr; DWORD iArcDirection; };
struct EMRMOVETOEX { EMR emr; POINTL ptl; };
using EMRLINETO = EMRMOVETOEX;
struct EMRSETVIEWPORTORGEX { EMR emr; POINTL ptlOrigin; };
struct EMRSETVIEWPORTEXTEX { EMR emr; SIZEL szlExtent; };
struct EMRSETMAPMODE { EMR emr; DWORD iMode; };
struct EMRINTERSECTCLIPRECT { EMR emr; RECTL rclClip; };
using EMREXCLUDECLIPRECT = EMRINTERSECTCLIPRECT;
struct EMREXTSELECTCLIPRGN { EMR emr; DWORD cbRgnData, iMode; };  // region data follow
constexpr DWORD RGN_COPY = 5;
struct EMRSETPIXELV { EMR emr; POINTL ptlPixel; COLORREF crColor; };
struct EMRSETWORLDTRANSFORM { EMR emr; XFORM xform; };
struct EMRMODIFYWORLDTRANSFORM { EMR emr; XFORM xform; DWORD iMode; };
struct EMRSELECTOBJECT { EMR emr; DWORD ihObject; };
struct LOGPEN32 { DWORD lopnStyle; POINTL lopnWidth; COLORREF lopnColor; };
struct EMRCREATEPEN { EMR emr; DWORD ihPen; LOGPEN32 lopn; };
struct LOGBRUSH32 { DWORD lbStyle; COLORREF lbColor; DWORD lbHatch; };
struct EMRCREATEBRUSHINDIRECT { EMR emr; DWORD ihBrush; LOGBRUSH32 lb; };
struct LOGFONTW32 {
    LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    uint16_t lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW32) == 92);
struct EMREXTCREATEFONTINDIRECTW { EMR emr; DWORD ihFont; LOGFONTW32 elfw; };
struct EXTLOGPEN32 { DWORD elpPenStyle, elpWidth, elpBrushStyle; COLORREF elpColor; DWORD elpHatch, elpNumEntries; };
struct EMREXTCREATEPEN { EMR emr; DWORD ihPen, offBmi, cbBmi, offBits, cbBits; EXTLOGPEN32 elp; };
struct EMRTEXT { POINTL ptlReference; DWORD nChars, offString, fOptions; RECTL rcl; DWORD offDx; };
struct EMREXTTEXTOUTA { EMR emr; RECTL rclBounds; DWORD iGraphicsMode; float exScale, eyScale; EMRTEXT emrtext; };
using EMREXTTEXTOUTW = EMREXTTEXTOUTA;
static_assert(sizeof(EMREXTTEXTOUTA) == 76);

// The extended pen as GetObject reports it (fixed part).
struct EXTLOGPEN { DWORD elpPenStyle, elpWidth; UINT elpBrushStyle; COLORREF elpColor; uintptr_t elpHatch; DWORD elpNumEntries; };
// The bitmap-section description GetObject gives for a bitmap.
struct DIBSECTION { BITMAP dsBm; BITMAPINFOHEADER dsBmih; DWORD dsBitfields[3]; HANDLE dshSection; DWORD dsOffset; };

struct HANDLETABLE { HGDIOBJ objectHandle[1]; };
using ENHMFENUMPROC = int (*)(HDC, HANDLETABLE*, const ENHMETARECORD*, int, LPARAM);

// Loads a metafile file (Windows path, mapped); null when missing or malformed.
HENHMETAFILE GetEnhMetaFile(LPCSTR path);
// A metafile from bytes; null when the header is malformed.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// Size of the metafile's bytes; copies min(size, total) bytes when data is given.
UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* data);
// Copies at most `size` bytes of the header; returns the header size (0 on a bad handle).
UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* header);
// Writes the metafile to a file (Windows path) and returns a handle on it, or
// a memory copy when path is null.
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE emf, LPCSTR path);
BOOL DeleteEnhMetaFile(HENHMETAFILE emf);
// A DC that records what is drawn on it as metafile records. `ref` (null: the
// screen) gives the device and millimetre sizes; `frame` (null: from what is
// drawn) is the picture frame in 0.01 mm; `description` is two NUL-ended texts
// ended by another NUL, or null. Recorded: object selection (pens, brushes,
// fonts; stock objects by index), colours, modes, text alignment, mapping,
// window and viewport, world transforms, SaveDC/RestoreDC, clip rectangles,
// lines, polylines, polygons, rectangles, ellipses, arcs, chords, pies,
// pixels and texts; other calls draw nothing into the metafile.
HDC CreateEnhMetaFile(HDC ref, LPCSTR file, const RECT* frame, LPCSTR description);
// Ends the recording and deletes the DC: the metafile, also written to the file
// named at creation (Windows path, replaced atomically); null when the DC
// does not record or the file cannot be written.
HENHMETAFILE CloseEnhMetaFile(HDC dc);
// Walks the records in order, calling proc for each record that fits its own
// size rules (others are skipped); stops when proc returns 0 (result FALSE).
// With a DC the records are not played here: proc plays them.
BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE emf, ENHMFENUMPROC proc, LPVOID data, const RECT* bounds);
// Plays one record on the DC: object records fill the handle table, state and
// drawing records go to the DC. Unknown records and bad indices do nothing.
BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, UINT handles);

// UTF-16LE code units to the ANSI code page (CP932), as WideCharToMultiByte(CP_ACP).
int WideCharToMultiByte(UINT codepage, DWORD flags, const uint16_t* wide, int count, LPSTR out, int size,
                        LPCSTR default_char, BOOL* used_default);
constexpr UINT CP_ACP = 0;

namespace gdi {

// CP932 text as UTF-16 code units (one unit per character: CP932 stays in the basic plane).
std::u16string Utf16OfCp932(std::string_view cp932);

// True when a record of this type has room for its fixed part and for every
// count and offset it carries (points, poly counts, text and its offsets).
bool EmfRecordFits(const ENHMETARECORD* record, size_t available);

// Builds a metafile byte by byte: a header, then records, then EOF. Finish()
// fixes nBytes, nRecords and nHandles in the header.
class EmfWriter {
public:
    EmfWriter(RECTL bounds, RECTL frame, SIZEL device, SIZEL millimeters);
    // A record with its payload (everything after iType and nSize), padded to 4.
    EmfWriter& Record(DWORD type, const void* payload, size_t size);
    EmfWriter& Record(DWORD type, std::initializer_list<int32_t> words);
    EmfWriter& Poly(DWORD type, std::initializer_list<POINTL> points);        // 32-bit points
    EmfWriter& Poly16(DWORD type, std::initializer_list<POINTL> points);      // 16-bit points
    EmfWriter& PolyPoly(DWORD type, std::initializer_list<std::initializer_list<POINTL>> lists, bool small);
    EmfWriter& Font(DWORD index, const LOGFONT& font);                        // EXTCREATEFONTINDIRECTW
    // EXTTEXTOUTA with CP932 bytes, or EXTTEXTOUTW with the UTF-16 of a CP932 text.
    EmfWriter& Text(POINTL ref, const char* cp932, bool wide);
    // Raises the handle count the header announces.
    EmfWriter& Handles(WORD n);
    // The description (UTF-16, NULs included) after the header; only before any record.
    EmfWriter& Description(std::u16string text);
    EmfWriter& Bounds(RECTL bounds, RECTL frame);
    std::string Finish() const;

private:
    std::string bytes_;
    DWORD records_ = 1;
    WORD handles_ = 1;
};

}  // namespace gdi
