// The plane-table CAD's work files (*.HEI in the binder folder) on the "既存"
// twin of the tab "数値平板CAD": HeibanList collects one record per file (name,
// shown name with the time of automatic-save files, date), TSheetData_Heiban
// shows them, opens one in the CAD and deletes files.
#pragma once
#include <string>
#include <vector>

#include "baseutil.h"
#include "notefw/sheetdata.h"
#include "recstore/recstore.h"

class HeibanList : public I_FileList {
public:
    // Record fields: name, shown name and date, each zero-terminated within its width.
    static constexpr int NameSize = 21;
    static constexpr int ShownSize = 41;
    static constexpr int DateSize = 21;
    static constexpr int RecordSize = NameSize + ShownSize + DateSize;  // 83

    explicit HeibanList(const char* folder);
    void Refresh();
    // Appends the record of one file. A name, shown name or date that does
    // not fit its field leaves the file out of the list (logged, and kept
    // for TakeLeftOut), never cut; the file itself is not touched.
    void AddFile(const char* path) override;
    // The file names (with their extension) the last refresh left out, once:
    // empty from the second call on until the next refresh.
    std::vector<std::string> TakeLeftOut();
    int GetCount() const { return static_cast<int>(records_.count()); }
    void GetName(int row, char* out, int size) const;
    void GetShownName(int row, char* out, int size) const;
    void GetDate(int row, char* out, int size) const;
    // Deletes the row's file and then its record; false (record kept) when
    // the record cannot be read or the file is still there afterwards.
    bool DeleteFile(int row);

private:
    bool Field(int row, int offset, int width, char* out, int size) const;
    std::string folder_;
    DB_RFAV records_;
    std::vector<std::string> leftOut_;
};

class TSheetData_Heiban final : public TSheetData {
public:
    TSheetData_Heiban();
    ~TSheetData_Heiban();
    short GetColCount() override { return 1; }
    void GetColSpan(int col, short span[2]) override;
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override { return cell->row < GetRowCount(); }
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    int GetItemId(const CELL* cell) override { return cell->row; }
    bool DeleteItem(int id, char* errorText, int size) override;
    void GetItemTitle(int id, char* out, int size) override;
    const char* GetTitle() override;

    // Starts the plane-table CAD on the row's file; true (list refreshed) when it ran.
    bool OpenItem(const CELL* cell, owl::TWindow* note);
    // Starts the CAD without a file; true (list refreshed) when it ran.
    bool NewFile(owl::TWindow* note);

    HeibanList* List;  // owned
};
