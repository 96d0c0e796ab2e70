// The note's sheet windows: TMenuSheet (a cursor cell) and TMarkSheet (with
// marks) show a TSheetData source in a screen layout, move the cursor with
// Home and End, delete with confirmation on Delete, give the focus back to
// the note on Escape, and can be printed as a list (TPrintSheet). Where the
// rows come from is the source's business; the grid is the sheet library's.
#pragma once
#include "gridlayout.h"
#include "notefw/sheetdata.h"
#include "owl/geometry.h"
#include "sheet.h"

class TNote;
class TSheetInfo;

// A sheet that can be printed as a list (PrintSheet).
class TPrintSheet {
public:
    virtual int GetRowCount() = 0;
    virtual Dsprgs* GetPrintLayout() = 0;
    virtual void GetPrintText(int row, int col, char* out, int size) = 0;
    // Null: the sheet cannot be printed.
    virtual const char* GetPrintTitle() = 0;

protected:
    ~TPrintSheet() = default;
};

// The questions and errors of the sheets' deletions.
constexpr const char* SHEET_QUESTION_ONE = "を削除しますか？";
constexpr const char* SHEET_QUESTION_MARKED = "を削除します。よろしいですか？";
constexpr const char* SHEET_CANNOT_DELETE = "このパートは削除できません。";
// Sheets never show fewer rows than this.
constexpr int SHEET_MIN_ROWS = 24;

class TMenuSheet : public TMSheet, public TPrintSheet {
public:
    TMenuSheet(TNote* note, const owl::TRect& area, TSheetInfo* layouts, int layoutIndex, TSheetData* source);

    void SetSheetData(TSheetData* source);
    TSheetData* GetSheetData() const { return Source; }

    int GetSheetId() override;
    const char* GetClassName() override;  // "TMSheet"
    Dsprgs* GetLayout() override;
    void GetText(int row, int col, char* out, int size) override;
    int GetColCount() override;
    void GetColSpan(int col, short span[2]) override;

    int GetRowCount() override;
    Dsprgs* GetPrintLayout() override;
    void GetPrintText(int row, int col, char* out, int size) override;
    const char* GetPrintTitle() override;

    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    // Deletes the cursor item after a question.
    void DeleteItem();

    DECLARE_RESPONSE_TABLE(TMenuSheet);

protected:
    TSheetInfo* Layouts;
    int LayoutIndex;
    TSheetData* Source;
};

class TMarkSheet : public TNSheet, public TPrintSheet {
public:
    TMarkSheet(TNote* note, const owl::TRect& area, TSheetInfo* layouts, int layoutIndex, TSheetData* source);

    void SetSheetData(TSheetData* source);
    TSheetData* GetSheetData() const { return Source; }

    int GetSheetId() override;
    const char* GetClassName() override;  // "TNSheet"
    Dsprgs* GetLayout() override;
    void GetText(int row, int col, char* out, int size) override;
    int GetColCount() override;
    void GetColSpan(int col, short span[2]) override;

    int GetRowCount() override;
    Dsprgs* GetPrintLayout() override;
    void GetPrintText(int row, int col, char* out, int size) override;
    const char* GetPrintTitle() override;

    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    // Deletes the marked items (or the cursor item), asking as the source wants.
    void DeleteItems();

    DECLARE_RESPONSE_TABLE(TMarkSheet);

protected:
    TSheetInfo* Layouts;
    int LayoutIndex;
    TSheetData* Source;
};

// The part-delete dialog: 6 delete this one, 1 this one and all the rest,
// 7 keep this one, 2 (or anything else) stop. The focus returns to the
// window that had it.
int ExecDelPartDlg(owl::TWindow* parent, const char* title);
