// The sheet-data interface TSheetData, through which a sheet window asks for
// its columns, rows, cell texts and the decisions of a deletion, the cell
// conversions of the menu-tab record, and the five sources of the framework:
// program menus, parts, parcels, document lists and template lists. The
// sheets themselves are in sheets.h. Every text goes into a buffer of the
// size the caller gives, cut without splitting a character.
#pragma once
#include <cstdint>

#include "sheet.h"
#include "win/types.h"

namespace owl {
class TWindow;
}
class XMenuProgram;
class XMenuPart;
class FLMAN;
class REGSTEMP;

// The buffers the framework's own callers pass: a cell text, and a question
// or error text of a deletion.
constexpr int SHEETDATA_TEXTSIZE = 128;
constexpr int SHEETDATA_QUESTIONSIZE = 512;

// Menu indices the sources serve besides the program menus.
constexpr int SHEETMENU_ALLPARTS = 1003;
constexpr int SHEETMENU_DRAWINGS = 1004;
constexpr int SHEETMENU_APPLICATIONS = 1005;
constexpr int SHEETMENU_STANDARDDOCS = 1006;

// The most rows a sheet shows: a row count is 16-bit signed. A longer list
// shows its first SHEETDATA_MAXROWS rows, and the note frame's part count
// says that more exist.
constexpr int SHEETDATA_MAXROWS = 32767;
// A list's count as a row count: held at SHEETDATA_MAXROWS, never wrapped;
// 0 for a negative count.
constexpr short SheetRowCount(long long count) {
    return static_cast<short>(count < 0 ? 0 : count > SHEETDATA_MAXROWS ? SHEETDATA_MAXROWS : count);
}

class TSheetData;
// The row count of a source of fixed cells: rows 30 down to 1, the first row
// with a non-empty cell decides; at least 1.
short LastFilledRow(TSheetData& source);

// A menu-tab cell {x = column, y = row} from a sheet cell.
inline void SwapCell(int xy[2], const CELL* cell) {
    xy[0] = cell->col;
    xy[1] = cell->row;
}
// The in-memory form of the cell {row, column}: low 16 bits the row, high 16 bits the column.
inline uint32_t PackCell(const int xy[2]) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(xy[0])) << 16) | static_cast<uint16_t>(xy[1]);
}

class TSheetData {
public:
    virtual short GetColCount() = 0;
    // First and last layout column of sheet column `col`; default {col, col}.
    virtual void GetColSpan(int col, short span[2]);
    virtual short GetRowCount() = 0;
    // The cell holds an item that can be opened or deleted.
    virtual bool IsItemCell(const CELL* cell) = 0;
    // Text of the cell's row in the layout column the cell's column names.
    virtual void GetCellText(const CELL* cell, char* out, int size) = 0;
    virtual bool CanDelete();  // false
    // True: the source handled the Delete key itself; the mark sheet then
    // refreshes only when it set *done non-zero. Default false.
    virtual bool DeleteHook(owl::TWindow* note, int* done);
    // True (default): every marked item, asked one by one with the part-delete
    // dialog; false: the cursor item with a plain question.
    virtual bool ConfirmEach();
    virtual int GetItemId(const CELL* cell);  // 0
    // Default: an empty error text and false.
    virtual bool DeleteItem(int id, char* errorText, int size);
    virtual void GetItemTitle(int id, char* out, int size);  // empty
    // The list's print title; null: the list cannot be printed.
    virtual const char* GetTitle();
    virtual void BeginDelete();
    // Ends a deletion run (`ok`: the menu sheet's one deletion succeeded; the
    // mark sheet passes true). False when a source that deletes at the end
    // could not: the sheet shows its deletion error box. Default true.
    virtual bool EndDelete(bool ok);

protected:
    // A source is deleted through its own class.
    ~TSheetData() = default;
};

// The tool commands a note offers in the empty cells of its program menus
// (the land note's tool cells). The program source asks it for the text of an
// empty cell and runs its command when the cell is opened.
class TToolCells {
public:
    // The text of the empty cell `cell` (row x 2 + column) of the menu at
    // `menuIndex`; false (and an empty text) when the note has none there.
    virtual bool GetText(int menuIndex, int cell, char* out, int size) = 0;
    // Runs the cell's command; false when there is none.
    virtual bool Run(owl::TWindow* note, int menuIndex, int cell) = 0;

protected:
    ~TToolCells() = default;
};

// The programs of one program menu, two a row.
class TSheetData_StdProgram final : public TSheetData {
public:
    TSheetData_StdProgram();
    ~TSheetData_StdProgram();
    short GetColCount() override { return 2; }
    short GetRowCount() override;
    bool IsItemCell(const CELL*) override { return false; }
    void GetCellText(const CELL* cell, char* out, int size) override;

    int GetProgramNo(const CELL* cell);
    bool OpenItem(const CELL* cell, owl::TWindow* note);

    XMenuProgram* Menus;              // owned
    WORD MenuIndex = 0;               // set by the note before it shows the sheet
    TToolCells* ToolCells = nullptr;  // the note's, not owned; null: empty cells stay empty
};

// The existing parts of one program menu, or of the whole binder (the menu
// number allPartsMenu: 1003 in the land note, 1000 in the rights and system
// notes). With readOnlyText, deleting a read-only part is refused with that
// text; a refused deletion gives the binder library's last error text.
class TSheetData_PartData : public TSheetData {
public:
    explicit TSheetData_PartData(WORD allPartsMenu = SHEETMENU_ALLPARTS, const char* readOnlyText = nullptr);
    virtual ~TSheetData_PartData();
    TSheetData_PartData(const TSheetData_PartData&) = delete;
    TSheetData_PartData& operator=(const TSheetData_PartData&) = delete;
    short GetColCount() override { return 1; }
    void GetColSpan(int col, short span[2]) override;
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override { return GetPartNo(cell) != 0; }
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    int GetItemId(const CELL* cell) override { return static_cast<int>(GetPartNo(cell)); }
    bool DeleteItem(int id, char* errorText, int size) override;
    void GetItemTitle(int id, char* out, int size) override;
    const char* GetTitle() override;

    DWORD GetPartNo(const CELL* cell);
    // Selects the part and its program in the host and moves the host to the
    // part (5); false without a part.
    bool OpenItem(const CELL* cell, owl::TWindow* note);

    XMenuPart* Parts;  // owned
    WORD MenuIndex = 0;

private:
    WORD AllPartsMenu;
    const char* ReadOnlyText;
};

// The parcels of the binder with the parts of each parcel.
class TSheetData_KaData final : public TSheetData {
public:
    TSheetData_KaData();
    ~TSheetData_KaData();
    short GetColCount() override { return 6; }
    void GetColSpan(int col, short span[2]) override;
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    int GetItemId(const CELL* cell) override;
    bool DeleteItem(int id, char* errorText, int size) override;
    void GetItemTitle(int id, char* out, int size) override;
    const char* GetTitle() override;

    DWORD GetPartNo(const CELL* cell);
    bool OpenCell(const CELL* cell, owl::TWindow* note);
    void Refresh();

    XMenuPart* Parts;  // owned
};

// The sheet over one document list of the binder (the list the note has
// chosen in Current): one row per file, its title and date; a file is
// deleted at once and the list written back.
class TSheetData_FileList : public TSheetData {
public:
    short GetColCount() override { return 1; }
    void GetColSpan(int col, short span[2]) override;
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override;
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    int GetItemId(const CELL* cell) override;
    bool DeleteItem(int id, char* errorText, int size) override;
    void GetItemTitle(int id, char* out, int size) override;

    // Re-reads a list unless it is kept as it is (mode 2).
    static void Reload(FLMAN* list);

    FLMAN* Current = nullptr;
};

// The drawing, application-document and standard-document lists of the binder.
class TSheetData_Flman final : public TSheetData_FileList {
public:
    TSheetData_Flman();
    ~TSheetData_Flman();
    const char* GetTitle() override;

    void SetMenuIndex(int index);
    bool ExecOlvik(owl::TWindow* note, int mode, const CELL* cell);
    bool NewDrawing(owl::TWindow* note);
    bool OpenDrawing(owl::TWindow* note, const CELL* cell);
    bool OpenItem(const CELL* cell, owl::TWindow* note);

    FLMAN* Drawings;      // owned
    FLMAN* Applications;  // owned
    FLMAN* Standards;     // owned
    WORD MenuIndex = 0;
};

// The application-program and standard-document-program template lists.
class TSheetData_Olvik final : public TSheetData {
public:
    TSheetData_Olvik();
    ~TSheetData_Olvik();
    short GetColCount() override { return 2; }
    short GetRowCount() override;
    bool IsItemCell(const CELL*) override { return false; }
    void GetCellText(const CELL* cell, char* out, int size) override;
    const char* GetTitle() override;

    void SetMenuIndex(int index);

    REGSTEMP* Applications;  // owned
    REGSTEMP* Standards;     // owned
    REGSTEMP* Current = nullptr;
    WORD MenuIndex = 0;
};
