// The metafile record player: plays every record first, so handlers see the DC
// as it is after the record, then decodes the record for its slot. Records only
// reach here after the metafile layer has checked them against their size.
#include "emfconv/TEnhMetaRecord.h"

#include <cstring>
#include <string>
#include <vector>

#include "win/sjis.h"

namespace {

// Enumerate passes `this` as the LPARAM, so each record goes back to the object that started the
// walk. The value PlayRecord returns goes back to EnumEnhMetaFile: nonzero continues the walk and
// zero ends it early.
int CALLBACK_Enum(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM self) {
    return reinterpret_cast<TEnhMetaRecord*>(self)->PlayRecord(dc, table, record, handles);
}

// Reinterprets the record as the struct named by T and checks nothing. The caller must choose T
// from iType.
template <class T>
const T* As(const ENHMETARECORD* r) {
    return reinterpret_cast<const T*>(r);
}

}  // namespace

// The header is read once, here, and GetEnhMetaFileHeader copies no more than sizeof header bytes
// into the member.
TEnhMetaRecord::TEnhMetaRecord(HENHMETAFILE emf) : metafile(emf) {
    GetEnhMetaFileHeader(metafile, sizeof header, &header);
}

// The DC is kept in `dc` so that handlers called during the walk can draw on it. EnumEnhMetaFile
// fits the picture's frame into `bounds` on that DC. The result is zero when a callback stopped
// the walk before the last record.
int TEnhMetaRecord::Enumerate(HDC walk_dc, const RECT* bounds) {
    dc = walk_dc;
    walkCount = 0;
    return EnumEnhMetaFile(dc, metafile, CALLBACK_Enum, this, bounds);
}

int TEnhMetaRecord::PlayRecord(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* r, int handles) {
    // A negative handle count is passed on as 0.
    PlayEnhMetaFileRecord(hdc, table, r, static_cast<UINT>(handles > 0 ? handles : 0));
    switch (r->iType) {
    case EMR_POLYGON: OnPolygon(As<EMRPOLYLINE>(r)); break;
    case EMR_POLYLINE: OnPolyline(As<EMRPOLYLINE>(r)); break;
    case EMR_POLYLINETO: OnPolylineTo(As<EMRPOLYLINETO>(r)); break;
    case EMR_POLYPOLYLINE: OnPolyPolyline(As<EMRPOLYPOLYLINE>(r)); break;
    case EMR_POLYPOLYGON: OnPolyPolygon(As<EMRPOLYPOLYGON>(r)); break;
    case EMR_POLYGON16: OnPolygon16(As<EMRPOLYLINE16>(r)); break;
    case EMR_POLYLINE16: OnPolyline16(As<EMRPOLYLINE16>(r)); break;
    case EMR_POLYLINETO16: OnPolylineTo16(As<EMRPOLYLINETO16>(r)); break;
    case EMR_POLYPOLYLINE16: OnPolyPolyline16(As<EMRPOLYPOLYLINE16>(r)); break;
    case EMR_POLYPOLYGON16: OnPolyPolygon16(As<EMRPOLYPOLYGON16>(r)); break;
    case EMR_ANGLEARC: OnAngleArc(As<EMRANGLEARC>(r)); break;
    case EMR_ELLIPSE: OnEllipse(As<EMRELLIPSE>(r)); break;
    case EMR_RECTANGLE: OnRectangle(As<EMRRECTANGLE>(r)); break;
    case EMR_ROUNDRECT: OnRoundRect(As<EMRROUNDRECT>(r)); break;
    case EMR_ARC: OnArc(As<EMRARC>(r)); break;
    case EMR_CHORD: OnChord(As<EMRCHORD>(r)); break;
    case EMR_ARCTO: OnArcTo(As<EMRARCTO>(r)); break;
    case EMR_PIE: OnPie(As<EMRPIE>(r)); break;
    case EMR_POLYDRAW: OnPolyDraw(As<EMRPOLYDRAW>(r)); break;
    case EMR_POLYDRAW16: OnPolyDraw16(As<EMRPOLYDRAW16>(r)); break;
    case EMR_SETARCDIRECTION: OnSetArcDirection(As<EMRSETARCDIRECTION>(r)); break;
    // The window-extent record has the same layout as the viewport-extent record, with szlExtent
    // at the same offset. The two origin cases below share a layout in the same way.
    case EMR_SETWINDOWEXTEX: OnSetWindowExt(&As<EMRSETVIEWPORTEXTEX>(r)->szlExtent); break;
    case EMR_SETVIEWPORTEXTEX: OnSetViewportExt(&As<EMRSETVIEWPORTEXTEX>(r)->szlExtent); break;
    case EMR_SETWINDOWORGEX: {
        // The handler gets a pointer to a local copy of the point, which is valid only while the
        // call lasts.
        const POINTL p = As<EMRSETVIEWPORTORGEX>(r)->ptlOrigin;
        OnSetWindowOrg(&p);
        break;
    }
    case EMR_SETVIEWPORTORGEX: {
        const POINTL p = As<EMRSETVIEWPORTORGEX>(r)->ptlOrigin;
        OnSetViewportOrg(&p);
        break;
    }
    case EMR_MOVETOEX: {
        const POINTL p = As<EMRMOVETOEX>(r)->ptl;
        OnMoveTo(&p);
        break;
    }
    case EMR_LINETO: {
        const POINTL p = As<EMRLINETO>(r)->ptl;
        OnLineTo(&p);
        break;
    }
    case EMR_SETMAPMODE: OnSetMapMode(static_cast<int>(As<EMRSETMAPMODE>(r)->iMode)); break;
    case EMR_SETWORLDTRANSFORM: OnSetWorldTransform(&As<EMRSETWORLDTRANSFORM>(r)->xform); break;
    case EMR_MODIFYWORLDTRANSFORM: {
        const auto* m = As<EMRMODIFYWORLDTRANSFORM>(r);
        OnModifyWorldTransform(&m->xform, m->iMode);
        break;
    }
    case EMR_SELECTOBJECT: {
        const DWORD index = As<EMRSELECTOBJECT>(r)->ihObject;
        // Stock objects carry the ENHMETA_STOCK_OBJECT flag. selectedKind keeps the whole index,
        // flag included, so the lister can test the flag and name the object. For example,
        // 0x80000007 selects GetStockObject(7), which is listed as "BLACK_PEN". A table slot
        // stores its GetObjectType kind instead, and any other index stores 0.
        if (index & ENHMETA_STOCK_OBJECT) {
            selectedKind = index;
            OnSelectObject(GetStockObject(static_cast<int>(index & 0x7FFFFFFF)));
        } else if (table && handles > 0 && index < static_cast<DWORD>(handles)) {
            HGDIOBJ obj = table->objectHandle[index];
            selectedKind = GetObjectType(obj);
            OnSelectObject(obj);
        } else {
            selectedKind = 0;
        }
        break;
    }
    // Both text record types go to one decoder, which reads the A layout for both.
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: DecodeText(hdc, r); break;
    default: break;
    }
    return 1;
}

void TEnhMetaRecord::DecodeText(HDC hdc, const ENHMETARECORD* r) {
    // EMREXTTEXTOUTW and EMREXTTEXTOUTA place emrtext at the same offset, so one view serves both.
    // offString is counted from the start of the record.
    const auto* rec = As<EMREXTTEXTOUTA>(r);
    const EMRTEXT& t = rec->emrtext;
    if (t.nChars == 0) return;
    const char* s = reinterpret_cast<const char*>(r) + t.offString;
    std::string text;
    if (r->iType == EMR_EXTTEXTOUTW) {
        // The nChars UTF-16 units are copied into an aligned buffer first. The first
        // WideCharToMultiByte call measures the ANSI result and the second call fills it.
        std::vector<uint16_t> wide(t.nChars);
        std::memcpy(wide.data(), s, t.nChars * 2);
        const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
        text.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    } else {
        text.assign(s, t.nChars);
    }
    text.resize(std::strlen(text.c_str()));  // the text ends at its first NUL, as a C string does
    // A lead byte at the very end has lost its second half: stored, it would
    // take whatever byte follows the text as that half. The text ends before it.
    if (sjis::EndsInLoneLead(text)) text.pop_back();

    UINT align = GetTextAlign(hdc);
    // GetTextAlign returns GDI_ERROR (-1) when it fails. That case is treated as 0, so the
    // reference point is used and not the current position.
    if (align == static_cast<UINT>(-1)) align = 0;
    // length is the sjis::CharCount count, while the extent below is measured over the bytes.
    const int length = static_cast<int>(sjis::CharCount(text));
    SIZE extent{0, 0};
    GetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
    // When GDI measures nothing, 8 units per character by 16 are used instead; 3 characters give
    // 24 by 16.
    if (extent.cx <= 0 && extent.cy <= 0) extent = SIZE{8 * length, 16};
    POINTL ref = t.ptlReference;
    if (align & TA_UPDATECP) {
        POINT old{};
        // MoveToEx to 0,0 is used only to read the current position, and the second call puts it
        // back. The record has already been played, so this is the position after the text was
        // output.
        if (MoveToEx(hdc, 0, 0, &old)) {
            MoveToEx(hdc, old.x, old.y, nullptr);
            ref = POINTL{old.x, old.y};
        }
    }
    // A text left empty after NUL and lead-byte trimming produces no OnText call.
    if (length > 0) OnText(&ref, align, &extent, text.c_str(), length);
}

// Copies the object's description into the member for its kind. A bitmap fills only the dsBm part
// of bitmapInfo. Other kinds leave every member unchanged.
void TEnhMetaRecord::OnSelectObject(HGDIOBJ obj) {
    switch (GetObjectType(obj)) {
    case OBJ_PEN: GetObject(obj, sizeof pen, &pen); break;
    case OBJ_BRUSH: GetObject(obj, sizeof brush, &brush); break;
    case OBJ_PAL: GetObject(obj, sizeof paletteEntries, &paletteEntries); break;
    case OBJ_FONT: GetObject(obj, sizeof font, &font); break;
    case OBJ_BITMAP: GetObject(obj, sizeof bitmapInfo.dsBm, &bitmapInfo.dsBm); break;
    case OBJ_EXTPEN: GetObject(obj, sizeof extPen, &extPen); break;
    default: break;
    }
}
