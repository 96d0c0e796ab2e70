// The note tab bar above the note frame: one slanted tab per host note and
// the plotter tab at its end (TSysControl of TSysTab), and the note font the
// bar draws with. The bar lays the tabs out, paints them, hit-tests a point
// and paints the plotter tab in its queue-pending or empty look; the note
// (TNote) creates it, fills it and handles its clicks.
#pragma once
#include "owl/gdiobjects.h"
#include "owl/geometry.h"

// The note font "ＭＳ ゴシック" (bold or regular) at 9, 12 or 16 points by
// screen size, as a description for the device context's resolution.
LOGFONT NoteFont(owl::TDC& dc, bool bold);

class TSysTab {
public:
    enum : char { Gap = 0, NoteTab = 1, PlotterTab = 2 };
    TSysTab() = default;
    void SetTab(const char* name, int command, COLORREF currentFill, COLORREF otherFill, COLORREF currentText,
                COLORREF otherText, int kind, int key);
    // Takes a name of at most 32 bytes; a longer one leaves the old name.
    void SetName(const char* name);
    void SetCommand(int command) { Command = command; }
    void SetKind(int kind) { Kind = static_cast<char>(kind); }
    void SetKey(int key) { Key = key; }
    void SetRect(const owl::TRect& rect) { Rect = rect; }
    // Paints the tab (not a gap) as current or not.
    void Paint(owl::TDC& dc, bool current) const;

    int Command = -1;
    char Kind = Gap;
    int Key = 0;
    COLORREF CurrentFill = RGB(255, 255, 255);
    COLORREF OtherFill = RGB(192, 192, 192);
    COLORREF CurrentText = RGB(173, 216, 230);
    COLORREF OtherText = RGB(0, 0, 0);
    owl::TRect Rect{0, 0, 0, 0};
    char Name[33] = {};
};

class TSysControl {
public:
    TSysControl(const owl::TRect& area, const int cellSize[2], int capacity);
    ~TSysControl();
    TSysControl(const TSysControl&) = delete;
    TSysControl& operator=(const TSysControl&) = delete;

    void Clear();
    void Add(const TSysTab& tab);
    // Makes `key` current and lays the tabs out along the area.
    void SetCurrent(int key);
    void Paint(owl::TDC& dc);
    // The tab under the point becomes current; returns the current key (-1 without tabs).
    int HitTest(owl::TDC& dc, const owl::TPoint& p);
    int GetCommand(int key) const;
    int IndexOf(int key) const;
    void PaintPlotter(owl::TDC& dc, bool pending);

    int GetCurrentKey() const { return CurrentKey; }
    int GetCount() const { return Count; }
    const TSysTab& Tab(int i) const { return Tabs[i]; }

private:
    TSysTab* Tabs;
    int Count = 0;
    owl::TRect Area;
    int CellWidth, CellHeight;
    int CurrentKey = 0;
    int Capacity;
};
