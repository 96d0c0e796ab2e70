// The lister of the record viewer: one row per record with its number, the
// record's name (or the selected or deleted object), the first ten entries of
// the handle table and, for some records, their decoded parameters. With
// drawOnly it only plays records, up to the selected one, for the preview.
#include <cstdio>
#include <cstring>
#include <string>

#include "emfconv/TMetaRecDlg.h"

namespace {

// Indexed by EMR record type, 1 to 101. Slot 0 is never read, because EmfRecordName rejects 0 and
// anything above 101.
const char* const kRecordNames[102] = {nullptr,
                                       "HEADER",
                                       "POLYBEZIER",
                                       "POLYGON",
                                       "POLYLINE",
                                       "POLYBEZIERTO",
                                       "POLYLINETO",
                                       "POLYPOLYLINE",
                                       "POLYPOLYGON",
                                       "SETWINDOWEXTEX",
                                       "SETWINDOWORGEX",
                                       "SETVIEWPORTEXTEX",
                                       "SETVIEWPORTORGEX",
                                       "SETBRUSHORGEX",
                                       "EOF",
                                       "SETPIXELV",
                                       "SETMAPPERFLAGS",
                                       "SETMAPMODE",
                                       "SETBKMODE",
                                       "SETPOLYFILLMODE",
                                       "SETROP2",
                                       "SETSTRETCHBLTMODE",
                                       "SETTEXTALIGN",
                                       "SETCOLORADJUSTMENT",
                                       "SETTEXTCOLOR",
                                       "SETBKCOLOR",
                                       "OFFSETCLIPRGN",
                                       "MOVETOEX",
                                       "SETMETARGN",
                                       "EXCLUDECLIPRECT",
                                       "INTERSECTCLIPRECT",
                                       "SCALEVIEWPORTEXTEX",
                                       "SCALEWINDOWEXTEX",
                                       "SAVEDC",
                                       "RESTOREDC",
                                       "SETWORLDTRANSFORM",
                                       "MODIFYWORLDTRANSFORM",
                                       "SELECTOBJECT",
                                       "CREATEPEN",
                                       "CREATEBRUSHINDIRECT",
                                       "DELETEOBJECT",
                                       "ANGLEARC",
                                       "ELLIPSE",
                                       "RECTANGLE",
                                       "ROUNDRECT",
                                       "ARC",
                                       "CHORD",
                                       "PIE",
                                       "SELECTPALETTE",
                                       "CREATEPALETTE",
                                       "SETPALETTEENTRIES",
                                       "RESIZEPALETTE",
                                       "REALIZEPALETTE",
                                       "EXTFLOODFILL",
                                       "LINETO",
                                       "ARCTO",
                                       "POLYDRAW",
                                       "SETARCDIRECTION",
                                       "SETMITERLIMIT",
                                       "BEGINPATH",
                                       "ENDPATH",
                                       "CLOSEFIGURE",
                                       "FILLPATH",
                                       "STROKEANDFILLPATH",
                                       "STROKEPATH",
                                       "FLATTENPATH",
                                       "WIDENPATH",
                                       "SELECTCLIPPATH",
                                       "ABORTPATH",
                                       "UNKNOWN",
                                       "GDICOMMENT",
                                       "FILLRGN",
                                       "FRAMERGN",
                                       "INVERTRGN",
                                       "PAINTRGN",
                                       "EXTSELECTCLIPRGN",
                                       "BITBLT",
                                       "STRETCHBLT",
                                       "MASKBLT",
                                       "PLGBLT",
                                       "SETDIBITSTODEVICE",
                                       "STRETCHDIBITS",
                                       "EXTCREATEFONTINDIRECTW",
                                       "EXTTEXTOUTA",
                                       "EXTTEXTOUTW",
                                       "POLYBEZIER16",
                                       "POLYGON16",
                                       "POLYLINE16",
                                       "POLYBEZIERTO16",
                                       "POLYLINETO16",
                                       "POLYPOLYLINE16",
                                       "POLYPOLYGON16",
                                       "POLYDRAW16",
                                       "CREATEMONOBRUSH",
                                       "CREATEDIBPATTERNBRUSHPT",
                                       "EXTCREATEPEN",
                                       "POLYTEXTOUTA",
                                       "POLYTEXTOUTW",
                                       "SETICMMODE",
                                       "CREATECOLORSPACE",
                                       "SETCOLORSPACE",
                                       "DELETECOLORSPACE"};

// Indexed by GetObjectType's result, OBJ_PEN (1) through OBJ_ENHMETAFILE (13). Slot 0 stays empty
// because 0 is GetObjectType's failure value.
const char* const kKindNames[14] = {nullptr,
                                    "ペン",
                                    "ブラシ",
                                    "デバイス コンテキスト",
                                    "メタファイル デバイス コンテキスト",
                                    "パレット",
                                    "フォント",
                                    "ビットマップ",
                                    "リージョン",
                                    "メタファイル",
                                    "メモリ デバイス コンテキスト",
                                    "拡張ペン",
                                    "拡張メタファイル デバイス コンテキスト",
                                    "拡張メタファイル"};

// Indexed by stock object number. Slot 9 is empty because no stock object has that number, so
// StockObjectName answers "Error" for it.
const char* const kStockNames[18] = {
    "WHITE_BRUSH",     "LTGRAY_BRUSH",      "GRAY_BRUSH",      "DKGRAY_BRUSH", "BLACK_BRUSH",
    "NULL_BRUSH",      "WHITE_PEN",         "BLACK_PEN",       "NULL_PEN",     nullptr,
    "OEM_FIXED_FONT",  "ANSI_FIXED_FONT",   "ANSI_VAR_FONT",   "SYSTEM_FONT",  "DEVICE_DEFAULT_FONT",
    "DEFAULT_PALETTE", "SYSTEM_FIXED_FONT", "DEFAULT_GUI_FONT"};

// Indexed by map mode, MM_TEXT (1) through MM_ANISOTROPIC (8). Slot 0 is never read.
const char* const kMapModes[9] = {nullptr,        "MM_TEXT",  "MM_LOMETRIC",  "MM_HIMETRIC",   "MM_LOENGLISH",
                                  "MM_HIENGLISH", "MM_TWIPS", "MM_ISOTROPIC", "MM_ANISOTROPIC"};

template <class T>
T Field(const ENHMETARECORD* r, size_t offset) {
    T v{};
    // A field that would run past nSize is not read and comes back zero. For example,
    // Field<LONG>(r, 20) needs nSize of at least 24. memcpy also avoids any alignment requirement
    // on the offset.
    if (offset + sizeof v <= r->nSize) std::memcpy(&v, reinterpret_cast<const char*>(r) + offset, sizeof v);
    return v;
}

std::string Fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

}  // namespace

std::string EmfRecordName(DWORD type) {
    if (type < 1 || type > 101) return "TypeError";
    std::string s = kRecordNames[type];
    // Short names are padded with spaces to 27 characters; "EOF" gets 24 spaces.
    if (s.size() < 27) s.append(27 - s.size(), ' ');
    return s;
}

const char* GdiObjectKindName(DWORD kind) { return kind >= 1 && kind <= 13 ? kKindNames[kind] : "Error"; }

const char* StockObjectName(DWORD index) {
    // The stock flag is masked off first, so 0x80000007 looks up slot 7.
    index &= 0x7FFFFFFFu;
    return index < 18 && kStockNames[index] ? kStockNames[index] : "Error";
}

void TEnhMetaRecordEx::HandleSlots(int row, int column, const HANDLETABLE* table, int handles) {
    // Fills at most ten columns, starting at `column`, one for each of the first ten table slots.
    // A live slot shows its handle in hex and an empty slot shows "●". With handles of 0 or less,
    // nothing is written.
    for (int i = 0; i < 10 && i < handles; ++i) {
        const HGDIOBJ h = table->objectHandle[i];
        char buf[32];
        if (h)
            std::snprintf(buf, sizeof buf, "0x%lX",
                          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)));
        else
            std::snprintf(buf, sizeof buf, "%s", "●");
        list->SetItemText(row, column + i, buf);
    }
}

// Handles EMR_DELETEOBJECT instead of playing it, so the base handlers never see this record.
void TEnhMetaRecordEx::DeleteTableObject(HDC dc, HANDLETABLE* table, DWORD index, std::string& text) {
    const HGDIOBJ obj = table->objectHandle[index];
    int stock = -1;
    switch (GetObjectType(obj)) {
        case OBJ_PEN:
            stock = NULL_PEN;
            break;
        case OBJ_BRUSH:
            stock = NULL_BRUSH;
            break;
        case OBJ_PAL:
            stock = DEFAULT_PALETTE;
            break;
        case OBJ_FONT:
            stock = SYSTEM_FONT;
            break;
        default:
            break;
    }
    // Before the delete, a stock object of the same kind is selected into the DC. If the displaced
    // object is the one being deleted, it stays deselected and a warning mark is added to the row
    // text. Otherwise the earlier selection is put back. Kinds other than pen, brush, palette and
    // font are deleted without this swap.
    if (stock >= 0 && dc) {
        const HGDIOBJ replaced = SelectObject(dc, GetStockObject(stock));
        if (replaced == obj)
            text += "警告！";
        else if (replaced)
            SelectObject(dc, replaced);
    }
    // A successful delete clears the slot, so HandleSlots shows it as empty. A failed delete adds
    // a failure mark to the row text.
    if (DeleteObject(obj))
        table->objectHandle[index] = nullptr;
    else
        text += "失敗！";
}

int TEnhMetaRecordEx::PlayRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* r, int handles) {
    // recordNumber counts the records handled so far, and lastRecord is the focused row index. If
    // lastRecord is 2, the first three calls take recordNumber from 0 to 3, so records 1 to 3
    // play. The fourth call finds 3 > 2 and returns 0, which ends the walk just after the focused
    // row's record.
    if (recordNumber > lastRecord) return 0;
    ++recordNumber;
    // In drawOnly mode, or with no list, records are only played and no row is added.
    if (drawOnly || !list) {
        TEnhMetaRecord::PlayRecord(dc, table, r, handles);
        return 1;
    }
    const int row = list->GetItemCount();
    char num[16];
    // The record number is zero-padded to five digits, so record 7 becomes "00007".
    std::snprintf(num, sizeof num, "%05u", recordNumber);
    list->InsertItem(row, num);
    const DWORD type = r->iType;
    if (type == EMR_DELETEOBJECT) {
        // Offset 8 is ihObject, just after the 8-byte record header. An index outside the table,
        // including any stock index, is played normally.
        const DWORD index = Field<DWORD>(r, 8);
        if (index < static_cast<DWORD>(handles)) {
            // The kind is read before DeleteTableObject runs, because the handle no longer names
            // an object after a successful delete.
            std::string text =
                std::string("DELETEOBJECT→") + GdiObjectKindName(GetObjectType(table->objectHandle[index]));
            DeleteTableObject(dc, table, index, text);
            list->SetItemText(row, 1, text.c_str());
            HandleSlots(row, 2, table, handles);
        } else {
            TEnhMetaRecord::PlayRecord(dc, table, r, handles);
            HandleSlots(row, 1, table, handles);
        }
        return 1;
    }
    TEnhMetaRecord::PlayRecord(dc, table, r, handles);
    switch (type) {
        case EMR_SELECTOBJECT:
            // selectedKind was set by the base PlayRecord call just above.
            if (selectedKind & ENHMETA_STOCK_OBJECT)
                list->SetItemText(row, 1,
                                  (std::string("STOCKOBJECT→") + StockObjectName(selectedKind)).c_str());
            else
                list->SetItemText(row, 1,
                                  (std::string("SELECTOBJECT→") + GdiObjectKindName(selectedKind)).c_str());
            HandleSlots(row, 2, table, handles);
            break;
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW: {
            list->SetItemText(row, 1, EmfRecordName(type).c_str());
            // These offsets follow EMREXTTEXTOUTA: rclBounds at 8 to 23, iGraphicsMode at 24, and
            // exScale and eyScale at 28 and 32.
            list->SetItemText(row, 2,
                              Fmt("rclBounds[%.0f,%.0f,%.0f,%.0f]", Field<LONG>(r, 8), Field<LONG>(r, 12),
                                  Field<LONG>(r, 16), Field<LONG>(r, 20))
                                  .c_str());
            // Any graphics mode other than GM_ADVANCED is shown as GM_COMPATIBLE.
            list->SetItemText(row, 3, Field<DWORD>(r, 24) == GM_ADVANCED ? "GM_ADVANCED" : "GM_COMPATIBLE");
            list->SetItemText(row, 4, Fmt("Scale[%g,%g]", Field<float>(r, 28), Field<float>(r, 32)).c_str());
            break;
        }
        case EMR_SETTEXTALIGN:
            list->SetItemText(row, 1, EmfRecordName(type).c_str());
            // Of all the alignment bits, only TA_UPDATECP is shown.
            if (Field<DWORD>(r, 8) & TA_UPDATECP) list->SetItemText(row, 2, "TA_UPDATECP");
            break;
        case EMR_SETMAPMODE: {
            const DWORD mode = Field<DWORD>(r, 8);
            list->SetItemText(row, 1, EmfRecordName(type).c_str());
            list->SetItemText(row, 2, mode >= 1 && mode <= 8 ? kMapModes[mode] : "?");
            break;
        }
        case EMR_SETWINDOWEXTEX:
        case EMR_SETVIEWPORTEXTEX:
            list->SetItemText(row, 1, EmfRecordName(type).c_str());
            // szlExtent's cx is at offset 8 and cy at offset 12.
            list->SetItemText(row, 2, Fmt("W=%.0f", Field<LONG>(r, 8)).c_str());
            list->SetItemText(row, 3, Fmt("H=%.0f", Field<LONG>(r, 12)).c_str());
            break;
        default:
            list->SetItemText(row, 1, EmfRecordName(type).c_str());
            HandleSlots(row, 2, table, handles);
            break;
    }
    return 1;
}

// Each MoveToEx point is marked with a hollow 10-unit circle on the DC stored by Enumerate, in
// both list and preview walks. RestoreDC takes the pen back out of the DC before DeleteObject, so
// the pen is no longer selected when it is deleted.
void TEnhMetaRecordEx::OnMoveTo(const POINTL* p) {
    if (!dc || !p) return;
    const int saved = SaveDC(dc);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 128, 128));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, p->x - 5, p->y - 5, p->x + 5, p->y + 5);
    RestoreDC(dc, saved);
    DeleteObject(pen);
}
