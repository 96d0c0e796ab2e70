// The system note's part source: the existing parts of a program menu or of
// the whole binder, their texts, opening and deletion (a read-only part is
// never deleted). The program cells are the framework's program source.
#include <cstring>
#include <string>

#include "binderdata.h"
#include "hostenv/hostenv.h"
#include "partmenus.h"
#include "sysnote/systemnote.h"
#include "win/sjis.h"

namespace sysnote {
namespace {

// What the binder libraries write into an unsized buffer at most, terminator included.
constexpr int kOutsideText = 128;

// Copies at most size − 1 bytes, cut so that no double-byte character is split, and always ends
// with a NUL. A null buffer, or a size of 0 or less, is left alone; a size of 1 gives an empty
// string.
void Copy(char* out, int size, std::string_view text) {
    if (!out || size <= 0) return;
    const size_t n = sjis::CutPoint(text, static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

TSheetData_PartData::TSheetData_PartData() : Parts(new XMenuPart(XS_KarvoData().GetBCooNs())) {}
TSheetData_PartData::~TSheetData_PartData() { delete Parts; }

// Three columns, 0 to 2, matching the name, program and date columns that GetCellText fills.
void TSheetData_PartData::GetColSpan(int, short span[2]) {
    span[0] = 0;
    span[1] = 2;
}

short TSheetData_PartData::GetRowCount() {
    // The whole binder counts all of its parts; a program menu counts only its own elements.
    return static_cast<short>(MenuIndex == SYSMENU_ALLPARTS ? Parts->parts->GetCnt()
                                                            : Parts->GetElmCnt(MenuIndex));
}

DWORD TSheetData_PartData::GetPartNo(const CELL* cell) {
    // A missing cell or a negative row gives 0, which every caller takes as "no part".
    if (!cell || cell->row < 0) return 0;
    return MenuIndex == SYSMENU_ALLPARTS ? Parts->parts->GetPartNo(cell->row)
                                         : Parts->GetPartNo(MenuIndex, cell->row);
}

void TSheetData_PartData::GetCellText(const CELL* cell, char* out, int size) {
    // The cell is cleared first, so a missing part or an unknown column leaves it empty.
    Copy(out, size, "");
    const DWORD part = GetPartNo(cell);
    if (!part) return;
    char text[kOutsideText] = "";
    switch (cell->col) {
        case 0:
            if (MenuIndex == SYSMENU_ALLPARTS)
                Parts->parts->GetPartFullNamePlus(part, text);
            else
                Parts->parts->GetPartName(part, text);
            break;
        case 1:
            Parts->parts->GetProgramName(part, text);
            break;
        case 2:
            Parts->parts->GetDateString(part, text);
            break;
        default:
            return;
    }
    Copy(out, size, text);
}

bool TSheetData_PartData::DeleteItem(int id, char* errorText, int size) {
    Copy(errorText, size, "");
    // Id 0 counts as done, with nothing deleted.
    if (id == 0) return true;
    const DWORD part = static_cast<DWORD>(id);
    // A read-only part is refused before any deletion is tried.
    if (Parts->bd && Parts->bd->IsReadOnly(part)) {
        Copy(errorText, size, "このパートは読取専用です。");
        return false;
    }
    if (XCooWins(Parts->bd).DelPart(part)) return true;
    // On failure, the error text is the system's last-error string.
    Copy(errorText, size, WINS32GETLASTERRSTRING());
    return false;
}

void TSheetData_PartData::GetItemTitle(int id, char* out, int size) {
    Copy(out, size, "");
    if (id == 0) return;
    const DWORD part = static_cast<DWORD>(id);
    char name[kOutsideText] = "", program[kOutsideText] = "", date[kOutsideText] = "";
    Parts->parts->GetPartName(part, name);
    Parts->parts->GetProgramName(part, program);
    Parts->parts->GetDateString(part, date);
    // For example, "name (program) [date]", cut to size at a character boundary.
    Copy(out, size, std::string(name) + " (" + program + ") [" + date + "]");
}

const char* TSheetData_PartData::GetTitle() {
    return MenuIndex == SYSMENU_ALLPARTS ? "総合既存パートリスト" : "既存パートリスト";
}

bool TSheetData_PartData::OpenItem(const CELL* cell, owl::TWindow*) {
    DWORD part = GetPartNo(cell);
    if (!part) return false;
    XS_KarvoData host;
    // The host gets the part's program and the part itself as its selection before Goto(5).
    host.SetSelProgramNo(XCooWins(Parts->bd).GetProgramNo(part));
    host.SetSelPart(&part, 1);
    host.Goto(5);
    return true;
}

}  // namespace sysnote
