// The grid sheet windows of the sheet library: TBSheet (a grid drawn from a
// sheet layout, asking its owner for ids, columns and texts), TDSheet (a row
// count), TMSheet (a cursor cell, opened with Enter or a double click) and
// TNSheet (marked cells). Headless windows of the GUI layer; they tell their
// parent what happens (open-item message, mark-change notification).
#pragma once
#include <cstdint>
#include <vector>

#include "gridlayout.h"
#include "owl/window.h"

// A sheet cell: 16-bit row, then 16-bit column.
struct CELL {
    int16_t row;
    int16_t col;
};

// Sent to the parent when the user opens the cursor cell: wParam the cell
// (low 16 bits row, high 16 bits column), lParam 0.
constexpr UINT SHEET_OPENITEM = 0x590;
// Notification (WM_COMMAND, high word) a mark sheet sends its parent when its
// marks change; low word its id, lParam its handle.
constexpr UINT SHEET_MARKCHANGED = 6;

class TBSheet : public owl::TWindow {
public:
    TBSheet(owl::TWindow* parent, int id, const char* title, int x, int y, int w, int h,
            owl::TModule* module = nullptr);
    ~TBSheet() override;

    // What the sheet asks its owner (derived classes answer), in slot order:
    virtual int GetSheetId();                           // the window's id (default: its child id)
    const char* GetClassName() override;                // "TBSheet"
    virtual Dsprgs* GetLayout();                        // the screen layout (default none)
    virtual void GetText(int row, int col, char* out, int size);  // text of (row, layout column) into `size` bytes
    virtual int GetColCount();                          // sheet columns (default 1)
    virtual void GetColSpan(int col, short span[2]);  // layout columns of a sheet column (default {col, col})

    // The first row shown and the number of rows that fit the window.
    int GetTopRow() const { return top_; }
    int VisibleRows();
    // The layout's cell size, 8 x 8 without a layout.
    int RowHeight();
    // Layout columns of a sheet column, clamped to the layout.
    owl::TRect CellRect(int row, int sheetCol);

    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

protected:
    virtual int RowLimit() { return 0; }
    // Colour of a cell's background (the cursor and marks in derived sheets).
    virtual COLORREF CellColour(int row, int col);
    void ScrollToRow(int row);
    int top_ = 0;
};

class TDSheet : public TBSheet {
public:
    using TBSheet::TBSheet;
    const char* GetClassName() override;  // "TDSheet"
    // Sets the number of rows (at least 1).
    void ChangeRowMaxInto(int rows);
    int GetRowMax() const { return rows_; }

protected:
    int RowLimit() override { return rows_; }
    int rows_ = 1;
};

class TMSheet : public TDSheet {
public:
    TMSheet(owl::TWindow* parent, int id, const char* title, int x, int y, int w, int h,
            owl::TModule* module = nullptr);
    const char* GetClassName() override;  // "TMSheet"

    CELL GetCell() const { return cursor_; }
    void GetCell(CELL* out) const {
        if (out) *out = cursor_;
    }
    // Moves the cursor (clamped to the rows and sheet columns); `redraw`
    // repaints, `show` scrolls the cell into view.
    void MoveCellTo(const CELL& cell, bool redraw, bool show);
    void MoveCellTo(const CELL* cell, bool redraw, bool show) {
        if (cell) MoveCellTo(*cell, redraw, show);
    }
    // Tells the parent to open the cursor cell.
    void OpenCell();

    // Arrows, Page Up/Down move the cursor; Enter opens the cell.
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const owl::TPoint& point);

    DECLARE_RESPONSE_TABLE(TMSheet);

protected:
    COLORREF CellColour(int row, int col) override;
    // The cell under a client point; false outside the data.
    bool HitCell(const owl::TPoint& point, CELL& out);
    CELL cursor_{0, 0};
};

class TNSheet : public TMSheet {
public:
    using TMSheet::TMSheet;
    const char* GetClassName() override;  // "TNSheet"

    int GetMarkCnt() const { return static_cast<int>(marks_.size()); }
    // Copies up to `count` marked cells: order 3 in the order they were
    // marked, 1 by row then column, 2 by column then row. Returns the number copied.
    int GetMarkCell(int count, CELL* cells, int order) const;
    bool IsMarked(const CELL& cell) const;
    // Marks or unmarks a cell (a mark-change notification when it changed).
    void ToggleMark(const CELL& cell);
    // Removes every mark (a notification when there were any).
    void ResetMark();

    // Space toggles the cursor cell's mark; the rest as TMSheet.
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    // Ctrl+click toggles the clicked cell's mark.
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);

    DECLARE_RESPONSE_TABLE(TNSheet);

protected:
    COLORREF CellColour(int row, int col) override;

private:
    void NotifyMarks();
    std::vector<CELL> marks_;
};
