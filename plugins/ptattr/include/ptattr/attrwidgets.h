// Dialog pieces shared by the settings dialogs of PtAttr and PtAttr2: the
// colour window COLWIN (one colour index edited with a scroll bar, shown as a
// swatch), the owner-draw routines of the plot-mark button, and the ranges a
// colour index and a layer are brought into before a dialog shows them.
#pragma once
#include <cstdint>

#include "owl/window.h"
#include "win/gdi.h"
#include "win/user.h"

class TPlotMarkList;

namespace ptattr {

// A colour index outside 0-31 becomes 1, a layer outside 1-16 becomes 1.
uint8_t ClampColor(uint8_t color);
uint8_t ClampLayer(uint8_t layer);

class COLWIN : public owl::TWindow {
public:
    // Edits *index among `count` colours; `r` is its place in the parent.
    COLWIN(owl::TWindow* parent, uint8_t* index, int count, const owl::TRect& r);
    const char* GetClassName() override { return "COLWIN"; }

    // The colours before the host fills the table.
    static const COLORREF kBuiltIn[32];
    const COLORREF* Table() const { return table_; }
    int ScrollPos() const { return pos_; }
    int ScrollMax() const { return max_; }

    void EvVScroll(UINT code, UINT pos, HWND ctl);
    UINT EvGetDlgCode(const MSG*) { return 4; }  // wants every key
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

protected:
    void SetupWindow() override;

private:
    uint8_t* index_;
    int count_;
    int pos_ = 0;
    int max_ = 0;
    COLORREF table_[32];
    DECLARE_RESPONSE_TABLE(COLWIN);
};

// Owner drawing of the plot-mark button.
void DrawRectOutline(HDC dc, const RECT& r);
void DrawFocusFrame(HDC dc, const RECT& r, int flag);
void DrawMarkPreview(HDC dc, const RECT& r, TPlotMarkList* list, uint8_t code);
void DrawButtonFrame(HDC dc, const RECT& r, bool raised);
// The whole owner-draw answer for one item (entire, selection, focus).
void DrawMarkButton(const DRAWITEMSTRUCT& item, TPlotMarkList* list, uint8_t code);

}  // namespace ptattr
