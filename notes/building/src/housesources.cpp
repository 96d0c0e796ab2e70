// The ordinary-building note's sources: the program cells (site land, main
// building, annex and the legal-table output through HouseReg), the building
// list and the site lands over the building library, and the set-up of the
// document lists.
#include "buildingnote/housesources.h"

#include "FileChoosers.h"
#include "buildingdb/buildingdb.h"
#include "buildingdb/estatefile.h"
#include "buildinglegal/legaldlg.h"
#include "buildingops.h"
#include "notefw/helpscope.h"
#include "owl/except.h"
#include "owl/module.h"

namespace housenote {
namespace {

// Help context kept in force during each deletion by both list sources.
constexpr int kDeleteHelp = 54279;

// List (type 2) kinds of the building-list service.
constexpr int kBuildingList = 1, kSiteList = 2;

// A cell counts as an item only when the list service gives it non-empty text; a null cell never
// does. The buffer is zeroed first, so a lookup that writes nothing also reads as empty.
bool HasText(int kind, const CELL* cell) {
    if (!cell) return false;
    char text[ZRLIST_COLUMN] = {};
    unitnote::GetBuildingListText(2, kind, cell->row, cell->col, text, sizeof text);
    return text[0] != '\0';
}

}  // namespace

// Built once, on the first call, and shared by every caller. The ordinary-building note builds its
// file-list source from it.
const unitnote::FlmanSetup& HouseFlmanSetup() {
    static const unitnote::FlmanSetup setup = {MENU_DRAWINGS,
                                               {{"FCadFile", "ZrCadFdt"},
                                                {"FCadLndFile", "ZrLndFdt"},
                                                {"FRegsFile", "ZrRegsF"},
                                                {"URegsFile", "UserRegs"}},
                                               false,
                                               {2, 20, 4, 273},
                                               'F',
                                               false,
                                               false,
                                               2};
    return setup;
}

// ---- program cells ----

short TSheetData_StdProgram::GetRowCount() {
    // The site menu has one program row and the buildings menu two. Any other menu index gives an
    // empty sheet.
    return MenuIndex == MENU_SITE ? 1 : MenuIndex == MENU_BUILDINGS ? 2 : 0;
}

// The output is emptied first, so a cell outside column 0 or without a table entry shows blank.
// For example, buildings menu row 1, column 0 matches the third entry.
void TSheetData_StdProgram::GetCellText(const CELL* cell, char* out, int size) {
    static const struct {
        int menu, row;
        const char* text;
    } kCells[] = {{MENU_SITE, 0, "敷地登録"},
                  {MENU_BUILDINGS, 0, "主建物"},
                  {MENU_BUILDINGS, 1, "附属建物"},
                  {MENU_BUILDINGS, 3, "表+ 登記情報出力"}};
    unitnote::Copy("", out, size);
    if (!cell || cell->col != 0) return;
    for (const auto& c : kCells)
        if (c.menu == MenuIndex && c.row == cell->row) unitnote::Copy(c.text, out, size);
}

// Three dialogs run in order, and a refusal at any step returns 0 before the writer module is
// touched. HouseReg is loaded for this call only. It stays loaded while HOUSEREGOUT runs because
// the TModule lives in the same block. A missing export, or a module that fails to load, gives 0.
int RunLegalOutput(owl::TWindow* note) {
    ZRDB* db = unitnote::BuildingDatabase();
    if (!GetZmdSaveName(note, 2)) return 0;
    if (!RunOutDlgF_First(note, db)) return 0;
    if (!RunSelOutDlgF_Edit(note, db, 0)) return 0;
    try {
        owl::TModule writer("HouseReg");
        using Out = int (*)(ZRDB*, owl::TWindow*);
        auto out = reinterpret_cast<Out>(writer.GetProcAddress("HOUSEREGOUT"));
        return out ? out(db, note) : 0;
    } catch (const owl::TXInvalidModule&) {
        return 0;
    }
}

// Only column 0 opens anything. Site row 0 creates a site land. Buildings rows 0 and 1 create a
// building, with the row passed on. Buildings row 3 runs the legal output. Every other cell
// returns 0.
int TSheetData_StdProgram::OpenItem(const CELL* cell, owl::TWindow* note) {
    if (!cell || cell->col != 0) return 0;
    ZRDB* db = unitnote::BuildingDatabase();
    if (MenuIndex == MENU_SITE)
        return cell->row == 0 ? ZRNEW(cell->col, cell->row, KIND_SITELAND, db, note) : 0;
    if (MenuIndex != MENU_BUILDINGS) return 0;
    if (cell->row == 0 || cell->row == 1) return ZRNEW(cell->col, cell->row, KIND_BUILDING, db, note);
    return cell->row == 3 ? RunLegalOutput(note) : 0;
}

// ---- buildings ----

short TSheetData_PartData::GetRowCount() {
    // Row count of the building list (kind 1), passed through SheetRowCount.
    return SheetRowCount(unitnote::GetBuildingListCount(2, kBuildingList));
}

void TSheetData_PartData::GetCellText(const CELL* cell, char* out, int size) {
    if (!cell) return unitnote::Copy("", out, size);
    unitnote::GetBuildingListText(2, kBuildingList, cell->row, cell->col, out, size);
}

bool TSheetData_PartData::IsItemCell(const CELL* cell) { return HasText(kBuildingList, cell); }

int TSheetData_PartData::GetItemId(const CELL* cell) { return unitnote::PackedId(cell, GetRowCount()); }

// The error text is emptied first, so a success leaves no message. A row past the end returns true
// with nothing deleted.
bool TSheetData_PartData::DeleteItem(int id, char* errorText, int size) {
    unitnote::Copy("", errorText, size);
    // The row is the low 16 bits of the id; for example, id 0x10005 gives row 5.
    const int row = id & 0xFFFF;
    if (row >= GetRowCount()) return true;
    THelpScope help(kDeleteHelp);
    // The row counts the records of kind byte 0 in database order.
    bool mainBuilding = false;
    // The scan runs before ZRDELETE, while the record still exists, to learn whether the row is
    // the main building (sub-type 0) and to get its record number. For row 2 it stops at the third
    // record of building type and skips records of other types on the way.
    DWORD record = 0;
    if (ZRDB* db = unitnote::BuildingDatabase()) {
        ZRMAN* man = db->GetMan();
        man->Rewind();
        ZR_HOUSE h;
        for (int n = 0; man->GetHouse(h) && h.RecordNo() != ZR_END;) {
            if (h.Type != ZR_KIND_BUILDING) continue;
            if (n++ == row) {
                mainBuilding = h.SubType == 0;
                record = h.RecordNo();
                break;
            }
        }
    }
    // A refused deletion keeps the building's number with the building; a
    // number entry that stays behind its deleted building is told.
    if (ZRDELETE(row, KIND_BUILDING, unitnote::BuildingDatabase()) && mainBuilding &&
        !FUDODELETE(1, &record, 1)) {
        unitnote::Copy(unitnote::kNumberNotDeleted, errorText, size);
        return false;
    }
    // A failed ZRDELETE, or a deleted building that is not the main one, still returns true with
    // no error text.
    return true;
}

int TSheetData_PartData::OpenItem(const CELL* cell, owl::TWindow* note) {
    return cell ? unitnote::OpenRecord(cell, KIND_BUILDING, note) : 0;
}

// ---- site lands ----

short TSheetData_LandData::GetRowCount() {
    // Row count of the site list (kind 2), passed through SheetRowCount.
    return SheetRowCount(unitnote::GetBuildingListCount(2, kSiteList));
}

void TSheetData_LandData::GetCellText(const CELL* cell, char* out, int size) {
    if (!cell) return unitnote::Copy("", out, size);
    unitnote::GetBuildingListText(2, kSiteList, cell->row, cell->col, out, size);
}

bool TSheetData_LandData::IsItemCell(const CELL* cell) { return HasText(kSiteList, cell); }

int TSheetData_LandData::GetItemId(const CELL* cell) { return unitnote::PackedId(cell, GetRowCount()); }

// Always returns true. Rows out of range are skipped, and the result of ZRDELETE is not checked.
bool TSheetData_LandData::DeleteItem(int id, char* errorText, int size) {
    unitnote::Copy("", errorText, size);
    const int row = id & 0xFFFF;
    if (row < GetRowCount()) {
        THelpScope help(kDeleteHelp);
        ZRDELETE(row, KIND_SITELAND, unitnote::BuildingDatabase());
    }
    return true;
}

// Opens the row's site land for editing and returns 1 whatever ZREDIT returns, so callers always
// treat the open as done.
int TSheetData_LandData::OpenItem(const CELL* cell, owl::TWindow* note) {
    if (!cell) return 0;
    ZREDIT(cell->row, KIND_SITELAND, unitnote::BuildingDatabase(), note);
    return 1;
}

}  // namespace housenote
