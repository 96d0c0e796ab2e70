// The section note's sheet-data sources, in the module's own namespace so
// that they never bind to the framework's sources of the same names: the
// programs and the data parts of the selected calculation pack (both over the
// section-data library) and the two drawing lists of the binder.
#pragma once

#include <string>

#include "notefw/sheetdata.h"

class XJuodan;
class FLMAN;

namespace sectnote {

// Menu indices of the two drawing tabs.
enum : int {
    MENU_LONGITUDINAL = 1000,
    MENU_CROSS = 1001,
};

// The programs of the selected pack, two a row.
class TSheetData_StdProgram final : public ::TSheetData {
public:
    explicit TSheetData_StdProgram(XJuodan* juodan) : Juodan(juodan) {}
    short GetColCount() override { return 2; }
    short GetRowCount() override;
    bool IsItemCell(const CELL*) override { return false; }
    void GetCellText(const CELL* cell, char* out, int size) override;
    int OpenItem(const CELL* cell, owl::TWindow* note);

    XJuodan* Juodan;  // the note's
};

// The data parts of the selected pack: name, program and date in the layout's
// columns 0 to 2. The deletion is the library's (data command 120 on the
// cursor part).
class TSheetData_PartData final : public ::TSheetData {
public:
    explicit TSheetData_PartData(XJuodan* juodan) : Juodan(juodan) {}
    short GetColCount() override { return 1; }
    void GetColSpan(int col, short span[2]) override;
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    // Handled here; *done is non-zero only when the library deleted the part.
    bool DeleteHook(owl::TWindow* note, int* done) override;
    const char* GetTitle() override;
    int OpenItem(const CELL* cell, owl::TWindow* note);

    XJuodan* Juodan;  // the note's
};

// The longitudinal (1000, "JCADDATA") and cross-section (1001, "OCADDATA")
// drawing lists of the binder, named by host INI [FileName] JCadFile and
// OCadFile; each folder is made when missing. A file is deleted at once.
class TSheetData_Flman final : public ::TSheetData_FileList {
public:
    TSheetData_Flman();
    ~TSheetData_Flman();
    TSheetData_Flman(const TSheetData_Flman&) = delete;
    TSheetData_Flman& operator=(const TSheetData_Flman&) = delete;

    const char* GetTitle() override;

    // 1000 or 1001 selects its list (re-read unless kept); any other menu, none.
    void SetMenuIndex(int menu);
    // The cursor row's drawing opened in the section CAD (mode 0 longitudinal,
    // 1 cross-section); 1 when it opened, 0 otherwise.
    int OpenItem(const CELL* cell, owl::TWindow* note);

    FLMAN* Longitudinal;  // owned
    FLMAN* Cross;         // owned
    int MenuIndex = 0;
};

}  // namespace sectnote
