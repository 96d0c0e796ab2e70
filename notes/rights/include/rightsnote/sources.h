// The rights note's sheet-data sources, in the module's own namespace so that
// they never bind to the framework's sources of the same names: the program
// cells of the binder's program blocks (the register programs open their
// input dialog), the existing parts of a block or of the whole binder, the
// registry-book part groups, the application and standard document lists and
// the standard-document program list.
#pragma once
#include <string>

#include "notefw/sheetdata.h"

class TBCooNs;
class XMenuProgram;
class XMenuPart;
class XParts;
class FLMAN;
class REGSTEMP;

namespace rightsnote {

// Menu indices of the note's tabs besides the program blocks.
enum : int {
    MENU_ALLPARTS = 1000,
    MENU_ATTRIBUTES = 1001,
    MENU_APPLICATIONS = 1002,
    MENU_STANDARDDOCS = 1003,
};

// The registry-book programs (4 to 6: the part of group slot column + 1) and
// the register programs with their own input dialog (14 to 19).
constexpr int FIRST_REGISTRY_PROGRAM = 4;
constexpr int FIRST_REGISTER_PROGRAM = 14;
constexpr int LAST_REGISTER_PROGRAM = 19;

// The standard-document program list: host folder 14 + "\" + the host INI's
// [FileName] URegsMenu (default "UserTemp.INI"), the name read whole.
std::string StandardProgramListPath();

// Hands a part, or a register program without one, to the register input
// dialog when the program is a register program (14 to 19); true when it
// did. The window that had the focus gets it back either way.
bool OpenRegisterInput(owl::TWindow* note, TBCooNs* bd, int program, DWORD part);

// The programs of one program block, two a row.
class TSheetData_StdProgram final : public ::TSheetData {
public:
    TSheetData_StdProgram();
    ~TSheetData_StdProgram();
    TSheetData_StdProgram(const TSheetData_StdProgram&) = delete;
    TSheetData_StdProgram& operator=(const TSheetData_StdProgram&) = delete;
    short GetColCount() override { return 2; }
    short GetRowCount() override;
    bool IsItemCell(const CELL*) override { return false; }
    void GetCellText(const CELL* cell, char* out, int size) override;

    int GetProgramNo(const CELL* cell);
    // 1 when the cell's program was opened (its part, its input dialog or
    // the program itself), 0 for an empty cell.
    int OpenItem(const CELL* cell, owl::TWindow* note);

    XMenuProgram* Menus;  // owned
    WORD MenuIndex = 0;
};

// The existing parts of one program block, or of the whole binder (1000):
// the framework's part source, a read-only part refused with
// "このパート読取専用です。"; opening a part of a register program without an
// open part opens the register input.
class TSheetData_PartData final : public ::TSheetData_PartData {
public:
    TSheetData_PartData() : ::TSheetData_PartData(MENU_ALLPARTS, "このパート読取専用です。") {}
    // 1 when the cell holds a part, 0 otherwise.
    int OpenItem(const CELL* cell, owl::TWindow* note);
};

// The registry-book part groups: the group's name (layout columns 0 and 1)
// and its part slots; sheet column c stands for slot c + 1.
class TSheetData_ToukiboData final : public ::TSheetData {
public:
    TSheetData_ToukiboData();
    ~TSheetData_ToukiboData();
    TSheetData_ToukiboData(const TSheetData_ToukiboData&) = delete;
    TSheetData_ToukiboData& operator=(const TSheetData_ToukiboData&) = delete;
    short GetColCount() override { return 3; }
    void GetColSpan(int col, short span[2]) override;
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    int GetItemId(const CELL* cell) override;
    bool DeleteItem(int id, char* errorText, int size) override;
    void GetItemTitle(int id, char* out, int size) override;
    const char* GetTitle() override { return "登記簿パートリスト"; }

    // The group part of a sheet cell (slot column + 1); 0 outside the groups.
    DWORD GetPartNo(const CELL* cell);
    int OpenItem(const CELL* cell, owl::TWindow* note);
    // Re-reads the group records of the binder.
    void Refresh();

    XMenuPart* Parts;  // owned
};

// The application-document (1002) and standard-document (1003) lists.
class TSheetData_Flman final : public ::TSheetData_FileList {
public:
    TSheetData_Flman();
    ~TSheetData_Flman();
    TSheetData_Flman(const TSheetData_Flman&) = delete;
    TSheetData_Flman& operator=(const TSheetData_Flman&) = delete;
    const char* GetTitle() override;

    // 1002 and 1003 select their list; another menu keeps the current one.
    void SetMenuIndex(int menu);
    int OpenItem(const CELL* cell, owl::TWindow* note);
    // Runs the registration program on a cell in `mode` (258 an application
    // document, 274 a standard document, 18 a standard-document program);
    // 1 when it ran (the list of the run is then re-read), else 0.
    int RunOlvikProgram(owl::TWindow* note, int mode, const CELL* cell);
    // The list editor of the current list.
    void EditList(owl::TWindow* note);

    FLMAN* Applications;  // owned
    FLMAN* Standards;     // owned
    WORD MenuIndex = 0;
};

// The standard-document program list (menu 1003).
class TSheetData_Olvik final : public ::TSheetData {
public:
    TSheetData_Olvik();
    ~TSheetData_Olvik();
    TSheetData_Olvik(const TSheetData_Olvik&) = delete;
    TSheetData_Olvik& operator=(const TSheetData_Olvik&) = delete;
    short GetColCount() override { return 2; }
    short GetRowCount() override;
    bool IsItemCell(const CELL*) override { return false; }
    void GetCellText(const CELL* cell, char* out, int size) override;
    const char* GetTitle() override;

    void SetMenuIndex(int menu);

    REGSTEMP* Standards;  // owned
    REGSTEMP* Current = nullptr;
    WORD MenuIndex = 0;
};

}  // namespace rightsnote
