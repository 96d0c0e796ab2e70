// The sheet-data sources of the divided-building note, in the module's own
// namespace so that they never bind to the framework's sources of the same
// names: the program cells that create records or start the legal-table
// output, the unit-type and unit lists, the site lands, the one-buildings,
// the drawing and document lists with the sibling-program runs, and the
// document-program lists. The building lists come from the building library
// (buildingops) over the module's building database handle.
#pragma once

#include <string>
#include <vector>

#include "notefw/sheetdata.h"

struct ZRDB;
class FLMAN;
class REGSTEMP;

namespace unitnote {

// Menu indices of the note's tabs.
enum : int {
    MENU_ATTRIBUTES = 1000,
    MENU_SITE = 1001,
    MENU_ONEBUILDING = 1002,
    MENU_TYPES = 1003,
    MENU_UNITS = 1004,
    MENU_DRAWINGS = 1005,
    MENU_REPRODUCED = 1006,
    MENU_APPLICATIONS = 1007,
    MENU_STANDARDDOCS = 1008,
    MENU_MEMO = 1009,
};

// The building database handle of the module: taken from the host once per
// note creation, never freed here.
ZRDB* BuildingDatabase();
void FetchBuildingDatabase();
// For tests and the host program: the handle used from now on.
void SetBuildingDatabase(ZRDB* db);

// Helpers of the building notes' sources: a text copied into a buffer of
// `size` bytes (cut at a character boundary); the id of a cell (column in
// the high word, row in the low), 0 outside `rows`; a record of a five-column
// list opened per column (0 and 1 the editor, 2 the calculation, 3 the
// position, 4 the attributes), 1 when a column opened something.
void Copy(const std::string& text, char* out, int size);
int PackedId(const CELL* cell, int rows);
// The deletion error of a building whose real-estate number entry stays.
constexpr const char* kNumberNotDeleted = "建物データは削除しましたが、不動産番号を削除できませんでした。";
int OpenRecord(const CELL* cell, int kind, owl::TWindow* note);

// The building-list service. List type 2 (ordinary building) kinds 1 and 2,
// type 3 (divided building) kinds 1 to 4; any other pair has no rows and
// empty texts, as has a column of 5 or more.
int GetBuildingListCount(int type, int kind);
void GetBuildingListText(int type, int kind, int row, int col, char* text, int size);

// Program tabs 1001 to 1004: the creation cells and the legal-table output.
class TSheetData_StdProgram final : public ::TSheetData {
public:
    short GetColCount() override { return 2; }
    short GetRowCount() override;
    bool IsItemCell(const CELL*) override { return false; }
    void GetCellText(const CELL* cell, char* out, int size) override;
    int OpenItem(const CELL* cell, owl::TWindow* note);

    WORD MenuIndex = 0;
};

// The legal-table output of a case group: the file chooser, the two dialogs
// and the registration-data writer, each only after the one before
// succeeded; the writer's result, 0 when a step stopped it.
int RunLegalOutput(owl::TWindow* note, int group);

// Unit types (1003) and units with their attached buildings (1004).
class TSheetData_PartData final : public ::TSheetData {
public:
    short GetColCount() override { return 5; }
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    bool ConfirmEach() override { return false; }
    int GetItemId(const CELL* cell) override;
    // A unit's real-estate number goes only after the unit itself was deleted.
    bool DeleteItem(int id, char* errorText, int size) override;
    const char* GetTitle() override;
    int OpenItem(const CELL* cell, owl::TWindow* note);

    WORD MenuIndex = 0;
};

// Site lands of the divided building.
class TSheetData_LandData final : public ::TSheetData {
public:
    short GetColCount() override { return 2; }
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    bool ConfirmEach() override { return false; }
    int GetItemId(const CELL* cell) override;
    bool DeleteItem(int id, char* errorText, int size) override;
    const char* GetTitle() override { return "区分建物の敷地リスト"; }
    int OpenItem(const CELL* cell, owl::TWindow* note);
};

// One-buildings.
class TSheetData_TowData final : public ::TSheetData {
public:
    short GetColCount() override { return 5; }
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    bool ConfirmEach() override { return false; }
    int GetItemId(const CELL* cell) override;
    bool DeleteItem(int id, char* errorText, int size) override;
    const char* GetTitle() override { return "一棟建物のリスト"; }
    int OpenItem(const CELL* cell, owl::TWindow* note);
};

// How a building note's document lists are set up and run: the menu index of
// the first of its four lists (drawings, reproduced drawings, application
// documents, standard documents), the host INI [FileName] keys and defaults of
// the lists, whether the reproduced drawings live in the binder's "zrtpf"
// sub-folder, the codes OpenItem runs, the command lines' letter ("K" or "F")
// and whether a negative code gives the "P" variant, whether a failing DORNEK
// command line is reported in a box, and the flag passed to OLVIK.
struct FlmanSetup {
    int firstMenu;
    const char* keys[4][2];
    bool reproducedSubFolder;
    int openCodes[4];
    char letter;
    bool plotVariant;
    bool dornekFailureBox;
    int olvikFlag;
};
// The divided-building note's lists (menus 1005 to 1008).
const FlmanSetup& DividedFlmanSetup();

// The drawing, reproduced-drawing, application-document and standard-document
// lists of the binder (menus 1005 to 1008 in the divided-building note).
class TSheetData_Flman final : public ::TSheetData {
public:
    explicit TSheetData_Flman(const FlmanSetup& setup = DividedFlmanSetup());
    ~TSheetData_Flman();
    TSheetData_Flman(const TSheetData_Flman&) = delete;
    TSheetData_Flman& operator=(const TSheetData_Flman&) = delete;

    short GetColCount() override { return 1; }
    void GetColSpan(int col, short span[2]) override;
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    int GetItemId(const CELL* cell) override;
    // Collects the row; EndDelete deletes every collected row at once.
    bool DeleteItem(int id, char* errorText, int size) override;
    void GetItemTitle(int id, char* out, int size) override;
    const char* GetTitle() override;
    void BeginDelete() override;
    // False without a list or when the list refused the deletion (it is then kept whole).
    bool EndDelete(bool ok) override;

    void SetMenuIndex(int menu);
    int OpenItem(const CELL* cell, owl::TWindow* note);
    // DORNEK with "K <code> <row>" ("KP " and the code made positive for a
    // negative code); TREZAN likewise with the application-document list.
    int RunDrawingProgram(owl::TWindow* note, int code, const CELL* cell);
    int RunRegistrationProgram(owl::TWindow* note, int code, const CELL* cell);
    int RunLandDrawingProgram(owl::TWindow* note, int code, const CELL* cell);
    int RunStandardDocumentProgram(owl::TWindow* note, int mode, const CELL* cell);
    void EditList(owl::TWindow* note);

    FLMAN* Lists[4];  // in menu order, owned
    FLMAN* Current = nullptr;
    WORD MenuIndex = 0;

private:
    static void Reload(FLMAN* list);
    // The list slot (0-3) of a menu index, -1 for another menu.
    int Slot(int menu) const;
    const FlmanSetup& setup_;
    std::vector<int> ids_;
};

// The application-document and standard-document program lists (menus
// `firstMenu` and the one after it; 1007 and 1008 in the divided-building
// note), from the host INI [FileName] `applicationKey` (default
// `applicationDefault`) and `URegsMenu` in host folder 14.
class TSheetData_Olvik final : public ::TSheetData {
public:
    explicit TSheetData_Olvik(int firstMenu = MENU_APPLICATIONS, const char* applicationKey = "KRegsMenu",
                              const char* applicationDefault = "ZrTempK.INI");
    ~TSheetData_Olvik();
    TSheetData_Olvik(const TSheetData_Olvik&) = delete;
    TSheetData_Olvik& operator=(const TSheetData_Olvik&) = delete;

    short GetColCount() override { return 2; }
    short GetRowCount() override { return LastFilledRow(*this); }
    bool IsItemCell(const CELL*) override { return false; }
    void GetCellText(const CELL* cell, char* out, int size) override;
    const char* GetTitle() override;
    void SetMenuIndex(int menu);

    REGSTEMP* Applications;  // owned
    REGSTEMP* Standards;     // owned
    REGSTEMP* Current = nullptr;
    WORD MenuIndex = 0;

private:
    int firstMenu_;
};

// A real-estate number record of the number editor: 60 bytes, zero-filled,
// the building record number (32-bit, little-endian) at offset 0, its name
// at offset 4 cut to 41 bytes without splitting a double-byte character (the
// byte at 45 stays the name's terminator) and an empty number at offset 46.
constexpr int NUMBER_RECORD_SIZE = 60;
constexpr int NUMBER_RECORD_NAME = 4;
constexpr int NUMBER_RECORD_NAME_MAX = 41;
constexpr int NUMBER_RECORD_NUMBER = 46;
void MakeNumberRecord(unsigned recordNo, const char* name, unsigned char record[NUMBER_RECORD_SIZE]);

}  // namespace unitnote
