// The host's plot-mark pick list: a child window over the plot-mark file
// (SDB.PMF), hidden until shown, that tells its parent 0x08B2 when the user
// chose a mark and 0x08B3 when the list was dismissed. The marks themselves
// are drawn by DrawPlotMark; the file is only checked for being readable.
#pragma once
#include <cstdint>
#include <string>

#include "owl/window.h"
#include "win/gdi.h"

constexpr UINT PMLIST_CHOSEN = 0x08B2;
constexpr UINT PMLIST_DISMISSED = 0x08B3;

class TPlotMarkList : public owl::TWindow {
public:
    // `x`, `y`: position (dialog units), `cols`, `rows`: the grid of marks,
    // `cell`: the size of one cell; `code`: the mark shown as chosen.
    TPlotMarkList(owl::TWindow* parent, const char* file, uint16_t x, uint16_t y, uint16_t cols,
                  uint16_t rows, uint16_t cell, uint8_t code);
    const char* GetClassName() override { return "PLOTMARKLIST"; }

    // Nonzero when the plot-mark file could be read.
    int IsOK() const { return ok_ ? 1 : 0; }
    void ShowWindow(int show);
    // The chosen mark's code; 1 (and the code) when a mark is chosen.
    int GetPlotMarkCode(uint8_t* code) const;
    const std::string& File() const { return file_; }
    uint16_t Layout(int i) const { return layout_[i]; }

    // What the user does in the list: choose a mark or dismiss the list.
    void Choose(uint8_t code);
    void Dismiss();

    // Draws mark `code` centred at (x, y), `size` pixels high, with the given
    // pens and brush.
    static void DrawPlotMark(HDC dc, int x, int y, int size, uint8_t code, HPEN pen, HBRUSH brush, int rop,
                             HPEN pen2);

private:
    std::string file_;
    uint16_t layout_[5];
    uint8_t code_;
    bool ok_ = false;
};
