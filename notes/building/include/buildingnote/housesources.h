// The ordinary-building note's own sheet-data sources: the program cells that
// create buildings and site lands or start the legal-table output, the
// building list, the site lands; and the set-up of its document lists and
// document-program lists (the divided-building note's classes, configured).
#pragma once

#include "buildingnote/sources.h"

namespace housenote {

// Menu indices of the note's tabs.
enum : int {
    MENU_ATTRIBUTES = 1000,
    MENU_SITE = 1001,
    MENU_BUILDINGS = 1002,
    MENU_DRAWINGS = 1003,
    MENU_REPRODUCED = 1004,
    MENU_APPLICATIONS = 1005,
    MENU_STANDARDDOCS = 1006,
    MENU_MEMO = 1008,
};

// Building-record kinds of the building library in this note.
enum : int { KIND_BUILDING = 0, KIND_SITELAND = 1 };

// The document lists (menus 1003 to 1006): "F " command lines with the
// code's low 8 bits, no failure box, OLVIK flag 2.
const unitnote::FlmanSetup& HouseFlmanSetup();

// Program tabs 1001 (site land) and 1002 (main building, annex, legal output).
class TSheetData_StdProgram final : public ::TSheetData {
public:
    short GetColCount() override { return 2; }
    short GetRowCount() override;
    bool IsItemCell(const CELL*) override { return false; }
    void GetCellText(const CELL* cell, char* out, int size) override;
    int OpenItem(const CELL* cell, owl::TWindow* note);

    WORD MenuIndex = 0;
};

// The legal-table output of an ordinary building: the file chooser, the two
// dialogs and the outside writer HouseReg (loaded by name), each only after
// the one before succeeded; the writer's result, 0 when a step stopped it or
// the writer is not installed.
int RunLegalOutput(owl::TWindow* note);

// Buildings (main buildings and annexes).
class TSheetData_PartData final : public ::TSheetData {
public:
    short GetColCount() override { return 5; }
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    bool ConfirmEach() override { return true; }
    int GetItemId(const CELL* cell) override;
    // A main building's real-estate number goes only after the building itself.
    bool DeleteItem(int id, char* errorText, int size) override;
    const char* GetTitle() override { return "普通建物既存パートリスト"; }
    int OpenItem(const CELL* cell, owl::TWindow* note);
};

// Site lands of the ordinary building.
class TSheetData_LandData final : public ::TSheetData {
public:
    short GetColCount() override { return 1; }
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    bool ConfirmEach() override { return true; }
    int GetItemId(const CELL* cell) override;
    bool DeleteItem(int id, char* errorText, int size) override;
    const char* GetTitle() override { return "普通建物の敷地リスト"; }
    int OpenItem(const CELL* cell, owl::TWindow* note);
};

}  // namespace housenote
