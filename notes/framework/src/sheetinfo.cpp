// Reading the note's 26 sheet layouts from host folder 10, scaling the screen
// layouts to the screen, and the cell and sheet sizes the note frame and the
// strip are built from. The layout file format is the layout reader's.
#include "notefw/sheetinfo.h"

#include <string>

#include "hostenv/hostenv.h"
#include "win/user.h"

namespace {

constexpr int kLayouts = 2 * TSheetInfo::ScreenLayouts;

const char* const kFiles[TSheetInfo::ScreenLayouts] = {
    "p_menu.rsn",   "dshelf.rsn",  "tkbmnu.rsn",   "k_menu.rsn", "zu_menu.rsn", "tk_menu.rsn", "ta_main.rsn",
    "ta_siki1.rsn", "ta_siki.rsn", "ta_kubun.rsn", "zu_menu.rsn", "ta_main.rsn", "zu_menu.rsn"};

// Screen layouts grow with the screen: the cell sizes were made for 640 x 480.
void ScaleToScreen(Dsprgs& layout) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const int cw = layout.CellWidth, rh = layout.RowHeight;
    if (w < 700 || h < 500) return;
    if (w < 1000 || h < 700)
        layout.chgcsz(rh + rh / 5, cw + cw / 8);
    else if (w < 1200 || h < 1000)
        layout.chgcsz(2 * rh - rh / 2, 2 * cw - cw / 2);
    else if (w < 1600 || h < 1200)
        layout.chgcsz(2 * rh, 2 * cw - cw / 8);
    else
        layout.chgcsz(2 * rh, 2 * cw);
}

}  // namespace

const char* TSheetInfo::FileName(int index) {
    return index >= 0 && index < ScreenLayouts ? kFiles[index] : "";
}

TSheetInfo::TSheetInfo() : reader_(new DB_READ) {
    reader_->init_dsprgs(kLayouts);
    char folder[260] = {};
    XS_GETPATH(sizeof folder, folder, XS_PATH_SHEET);
    for (int i = 0; i < kLayouts; ++i) {
        const std::string path = std::string(folder) + "\\" + FileName(i % ScreenLayouts);
        if (!folder[0] || !reader_->set_dsprgs(i, path.c_str())) continue;
        if (i < ScreenLayouts) ScaleToScreen(*reader_->get_dsprgs(i));
    }
}

TSheetInfo::~TSheetInfo() { delete reader_; }

Dsprgs* TSheetInfo::GetLayout(int index, bool print) {
    if (index < 0 || index >= ScreenLayouts) return nullptr;
    return reader_->get_dsprgs(print ? index + ScreenLayouts : index);
}

void TSheetInfo::GetCellSize(int index, int size[2]) {
    const Dsprgs* layout = GetLayout(index, false);
    size[0] = layout ? layout->CellWidth : 8;
    size[1] = layout ? layout->RowHeight : 8;
}

void TSheetInfo::GetSheetSize(int index, int size[2]) {
    const Dsprgs* layout = GetLayout(index, false);
    if (!layout) {
        size[0] = size[1] = 8;
        return;
    }
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const int rows = (h < 500 || w < 700) ? 19 : (h < 1200 || w < 1600) ? 23 : 27;
    size[0] = layout->TotalWidth;
    size[1] = layout->RowHeight * rows;
}
