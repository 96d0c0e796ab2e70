// TNoteDraw: where the note frame lies in the note window (origin, size,
// margins, the area for sheets and panes) and the drawing of the frame, the
// heading text and the part count with the cell painter. It draws nothing of
// the sheets or the menu-tab strip.
#pragma once
#include <memory>

#include "cellpaint.h"
#include "owl/gdiobjects.h"

class TSheetInfo;

// True when the colour library (loaded by name, freed at once) switches the
// note tab bar on; false when it or its GETNTNOTETAB export is missing.
bool NoteTabBarWanted();

// The note tab bar's seven colours, ids 43 to 49 (current tab fill and text,
// other tabs' fill and text, plotter fill when the queue is empty and when it
// is pending, plotter text): the user's from the colour library when it gives
// a colour set, else the built-in ones. True when the library's were taken.
constexpr int NOTETAB_FIRST_COLOUR = 43;
constexpr int NOTETAB_COLOURS = 7;
bool NoteTabColours(COLORREF colours[NOTETAB_COLOURS]);

// The colours of ids first .. first + count - 1 from the colour library
// (loaded by name, freed before the return); the end call is made for every
// start, a zero handle included. Unless the library gave all of them, every
// colour becomes its built-in one. True when the library's were taken.
bool TabColours(int first, int count, const COLORREF* builtIn, COLORREF* colours);

// The menu tabs' seven colours, ids 27 to 33, shared by the notes: the
// user's from the colour library, else the built-in ones (27 0xffff8c,
// 28 0xff8cff, 29 0x8cffff, 30 0x8c8cff, 31 0xffffff, 32 0xffb4b4,
// 33 0x8cff8c). True when the library's were taken.
constexpr int MENUTAB_FIRST_COLOUR = 27;
constexpr int MENUTAB_COLOURS = 7;
bool MenuTabColours(COLORREF colours[MENUTAB_COLOURS]);

class TNoteDraw {
public:
    explicit TNoteDraw(TSheetInfo* layouts);
    ~TNoteDraw();
    TNoteDraw(const TNoteDraw&) = delete;
    TNoteDraw& operator=(const TNoteDraw&) = delete;

    // A one-pixel pen or a solid brush of the painter's colour i mod 50.
    std::unique_ptr<owl::TPen> Pen(int i) const;
    std::unique_ptr<owl::TBrush> Brush(int i) const;
    COLORREF Colour(int i) const;

    void SetOrigin(int x, int y);
    owl::TRect GetFrameRect() const;
    // The frame shrunk by the margins, widened at the right by a vertical
    // scroll bar and two borders.
    owl::TRect GetSheetRect() const;

    void DrawFrame(owl::TDC& dc);
    void DrawStatus(owl::TDC& dc, const char* text);
    // "パート数:%05d", with "以上" for a list held at SHEETDATA_MAXROWS; the
    // box is left empty for a count below 1.
    void DrawPartCount(owl::TDC& dc, int count);
    // The heading font: the given height, bold, Mincho.
    static LOGFONT MakeFont(int height);

    int X = 0, Y = 0;
    int Width = 0, Height = 0;
    int MarginX = 0, MarginY = 0;
    KSGRP* Painter;  // owned

private:
    // The heading font's extent of a text, and the text drawn in a rectangle.
    owl::TSize Extent(owl::TDC& dc, const char* text) const;
    void DrawHeadingText(owl::TDC& dc, const char* text, const owl::TRect& r, int colour);
};
