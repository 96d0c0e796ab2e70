// The menu-tab strip at the right of a note frame: TMenuTab (one button-like
// tab, a value record) and TMenuControl (up to 100 tabs, their layout,
// painting, hit testing, arrow-key moves and the [TMenuControl] section of the
// note INI). What a tab shows is the note class's business, not the strip's.
#pragma once
#include <cstdint>

#include "owl/gdiobjects.h"
#include "owl/geometry.h"

// Tab kind of the default tab: a pane, or nothing shown.
constexpr int MENUTAB_DEFAULT_KIND = 99;

class TMenuTab {
public:
    enum { NewRow = 0, Beside = 1, Break = 2 };            // layout
    enum { Narrow = 0, Normal = 1, Wide = 2 };             // width class
    static constexpr int NameSize = 32;

    int Kind = MENUTAB_DEFAULT_KIND;
    int X = 0;          // column of the sheet cell kept for the tab
    int Y = 0;          // row of the sheet cell kept for the tab
    int MenuIndex = 0;  // which menu or list of its kind
    int Layout = NewRow;
    int WidthClass = Normal;
    COLORREF Color = RGB(0xC0, 0xC0, 0xC0);  // fill of the unselected button
    owl::TRect Rect;                          // set by TMenuControl::Layout
    char Name[NameSize] = {};                 // button text, zero-terminated
    int Row = -1;                             // strip row, set by TMenuControl::Layout

    // Copies the name (cut at 31 bytes without splitting a character) and
    // sets layout, width class and colour.
    void SetText(const char* name, int layout, int widthClass, COLORREF colour);
    void SetTarget(int kind, int menuIndex);
    void SetCell(const int xy[2]);
    void SetBreak();
    bool IsBreak() const { return Layout == Break; }
    void Paint(owl::TDC& dc, bool selected);
};

class TMenuControl {
public:
    static constexpr int MaxTabs = 100;

    TMenuControl(const owl::TRect& area, const int cellSize[2]);
    ~TMenuControl();
    TMenuControl(const TMenuControl&) = delete;
    TMenuControl& operator=(const TMenuControl&) = delete;

    // Count, selected index and row count become 0; the records keep their contents.
    void Clear();
    // Appends a copy unless 100 tabs are held or a beside-tab would follow a
    // beside-tab (both ignored silently).
    void Add(const TMenuTab& tab);
    // Every tab's rectangle and row, from the screen size and the cell size.
    void Layout();
    void Paint(owl::TDC& dc);
    // Selects a tab, repainting the old and the new one.
    void Select(owl::TDC& dc, int index);
    // Selects the tab under p (left/top inclusive, right/bottom exclusive) and
    // returns the selected index.
    int HitTest(owl::TDC& dc, const owl::TPoint& p);
    int MoveUp(owl::TDC& dc);
    int MoveDown(owl::TDC& dc);
    int MoveLeft(owl::TDC& dc);
    int MoveRight(owl::TDC& dc);
    // The [TMenuControl] section of the note INI (a Windows path). SaveState
    // stops at the first value the file refuses and answers false.
    bool SaveState(const char* iniPath);
    void LoadState(const char* iniPath);

    // Pixel width of a width class on the current screen.
    int ClassWidth(int widthClass) const;

    TMenuTab* Tabs;  // MaxTabs records, owned
    int Count = 0;
    int RowCount = 0;
    owl::TRect Area;
    int CellWidth = 0;
    int CellHeight = 0;
    int Selected = 0;

private:
    int MoveVertical(owl::TDC& dc, int step);
};
