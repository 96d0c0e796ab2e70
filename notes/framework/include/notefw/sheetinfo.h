// The 26 sheet layouts every sheet and the note frame use: 13 screen layouts
// (scaled to the screen once after reading) and the 13 print layouts read from
// the same files (never scaled), and the cell and sheet sizes taken from them.
// Drawing the sheets is the sheet windows' business.
#pragma once
#include "gridlayout.h"

class TSheetInfo {
public:
    static constexpr int ScreenLayouts = 13;

    // Reads the layouts from host folder 10; a missing or broken file leaves
    // its layout missing.
    TSheetInfo();
    ~TSheetInfo();
    TSheetInfo(const TSheetInfo&) = delete;
    TSheetInfo& operator=(const TSheetInfo&) = delete;

    // The layout of a screen index (0 to 12), or of its print layout; null
    // when missing.
    Dsprgs* GetLayout(int index, bool print);
    // {cell width, row height} of a screen layout; {8, 8} when missing.
    void GetCellSize(int index, int size[2]);
    // {total width, row height x rows} of a screen layout, the rows by screen
    // size (19, 23 or 27); {8, 8} when missing.
    void GetSheetSize(int index, int size[2]);

    // The layout file of a screen index (0 to 12), as named in host folder 10.
    static const char* FileName(int index);

private:
    DB_READ* reader_;
};
