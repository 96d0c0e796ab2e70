// The host's page window XPSW (current page, paper area and name, page matrix
// and page areas), the paper-size table PAPER and the paper choice PAPERSET.
// In memory only; the window itself (painting, scrolling) is not modelled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/planegeom.h"

// Standard paper sizes by name: "A0".."A4", "B1".."B5" in landscape (width >=
// height), the same names with "P" appended in portrait, otherwise a free size
// named "<w>x<h>" in millimetres with one decimal.
class PAPER {
public:
    // Makes the name of a w x h paper; a standard size matches within `tol`
    // millimetres. `std_only` false never names a standard size.
    static bool MakeName(double w, double h, std::string& name, bool std_only = true, double tol = 0.1);
    // The size of a named paper; false for a name that is no paper.
    static bool Get(const std::string& name, double& w, double& h);
};

// The paper the host asks for (by name).
struct PAPERSET {
    std::string name;
    const std::string& Name() const { return name; }
};

struct XPSWAREA {
    std::vector<PT> poly;
    MTRX mtrx;
    uint16_t page = 0;
    uint8_t mtrx_no = 0;
};

class TPswMBWindow;
class XPSW;
namespace owl {
class TWindow;
class TDC;
struct TRect;
}  // namespace owl

// The page's repaint hook: called with the page, the repaint device context
// and the repainted rectangle after the page repainted.
using XPSW_REPAINTHOOK = void (*)(XPSW* page, owl::TDC& dc, owl::TRect& rect);

class XPSW {
public:
    // The page lock the command plug-ins set on entry (kept as a plain value)
    // and the window's message bar (null when it has none).
    void PageLock(int v) { page_lock_ = v; ++page_lock_calls_; }
    int PageLockValue() const { return page_lock_; }
    int PageLockCalls() const { return page_lock_calls_; }
    TPswMBWindow* MBWindow() const { return mbw_; }
    void SetMBWindow(TPswMBWindow* bar) { mbw_ = bar; }

    // The window that shows the page: measurements, highlight marks and the
    // parent of the commands' dialogs (not owned; may be null).
    owl::TWindow* Parent() const { return parent_; }
    void SetParent(owl::TWindow* w) { parent_ = w; }

    // Survey coordinates to the paper plane (millimetres, where the cursor
    // reports points), its inverse, and coordinates to pixels of the parent
    // window. SetCoordToPaper keeps the inverse in step.
    const MTRX& CoordToPaper() const { return to_paper_; }
    const MTRX& PaperToCoord() const { return to_coord_; }
    const MTRX& CoordToScreen() const { return to_screen_; }
    void SetCoordToPaper(const MTRX& m) {
        to_paper_ = m;
        to_coord_ = m.Inverse();
    }
    void SetCoordToScreen(const MTRX& m) { to_screen_ = m; }

    // The repaint hook slot and a repaint as the page does it: the hook, when
    // set, draws into the repainted picture.
    XPSW_REPAINTHOOK RepaintHook() const { return hook_; }
    void SetRepaintHook(XPSW_REPAINTHOOK hook) { hook_ = hook; }
    void Repaint(owl::TDC& dc, owl::TRect& rect) {
        if (hook_) hook_(this, dc, rect);
    }

    // The matrix area of the current page: its number, or -1 when the page
    // has none.
    int16_t MtrxAreaNo() const;

    // The drawing matrix painting passes start from (drawing coordinates to
    // the painter's plane; the identity unless a test sets another).
    const MTRX& DrawMtrx() const { return draw_mtrx_; }
    void SetDrawMtrx(const MTRX& m) { draw_mtrx_ = m; }

    // Current page, 0-based.
    uint16_t Page() const { return page_; }
    void SetPage(uint16_t p) { page_ = p; }

    void SetPAreaMax(const RECTX& r) { area_ = r; }
    RECTX GetPAreaMax() const { return area_; }
    void PaperName(const std::string& name) { paper_ = name; }
    const std::string& PaperName() const { return paper_; }

    // Matrix and paper rectangle of the current page.
    void SetUPMtrxPRect(const MTRX& m, const RECTX& r, int flags);
    const MTRX& PageMtrx() const { return page_mtrx_; }
    const RECTX& PageRect() const { return page_rect_; }
    bool HasPageMtrx() const { return page_set_; }

    // Adds a page area; returns its number (1-based).
    uint16_t MtrxAreaAdd(const PT* poly, int count, const MTRX& m, uint16_t page, uint8_t mtrx_no, int flags);
    const std::vector<XPSWAREA>& Areas() const { return areas_; }

private:
    uint16_t page_ = 0;
    int page_lock_ = 1;
    int page_lock_calls_ = 0;
    TPswMBWindow* mbw_ = nullptr;
    owl::TWindow* parent_ = nullptr;
    MTRX to_paper_, to_coord_, to_screen_, draw_mtrx_;
    XPSW_REPAINTHOOK hook_ = nullptr;
    RECTX area_{0, 0, 420, 297};
    std::string paper_ = "A3";
    MTRX page_mtrx_;
    RECTX page_rect_;
    bool page_set_ = false;
    std::vector<XPSWAREA> areas_;
};
