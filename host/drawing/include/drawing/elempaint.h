// The host's painter DEMDRW as the drawing callers see it: the dash pitch
// table, visibility switches per layer, pen width and colour, the arrow type
// and the text decoration settings, and painting passes that draw elements and
// blocks of the bound store onto any DC (a metafile DC included) with plain
// GDI calls: no line patterns, widths or fills beyond solid.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "drawing/planegeom.h"
#include "drawing/textstyles.h"

struct HDC__;
class DEM;
class XPSW;

// One redraw through the redrawer: a block (element DEM_NO_ELEMENT) or an
// element (block 0xFFFF), mode 0 draw, 2 erase.
struct DEMDRW_REDRAW {
    uint16_t block;
    uint32_t element;
    int mode;
};

// The painter's output object: one real-valued output setting and two
// four-value records (what they mean is the painter's business).
struct DEMDRW_OUTPUT {
    double setting = 1.0;
    double rec[2][4] = {};
    double Get() const { return setting; }
    void Set(double v) { setting = v; }
};

class DEMDRW {
public:
    // The store painted from (not owned); ZUMEN binds its own.
    void Bind(const DEM* dem) { dem_ = dem; }
    // Page number (1-based) painted and the output object (may be null).
    uint8_t page = 0;
    DEMDRW_OUTPUT* output = nullptr;

    // A painting pass: elements inside the rectangle (drawing coordinates),
    // mapped by the page matrix, then by `toDevice`, onto `dc`.
    void SetDrawRect(const RECTX& r) { rect_ = r; }
    void BeginPaint(const MTRX& pageMatrix, const MTRX& toDevice, HDC__* dc);
    void EndPaint();
    // Paint one block or one element (store-wide number) in the current pass;
    // 0 when there is no pass or nothing of that number.
    int DrawBlk(uint16_t block);
    int DrawElm(uint32_t element);
    bool Painting() const { return pdc_ != nullptr; }
    // While set, the pass paints in the background colour (white), taking
    // down what an ordinary pass painted.
    void SetErase(bool on) { erase_ = on; }
    bool Erasing() const { return erase_; }
    // The pass in progress (matrix and DC), so that a redraw can run inside
    // another pass and give it back.
    struct Pass {
        RECTX rect;
        MTRX map;
        HDC__* dc;
        bool erase;
    };
    Pass SavePass() const { return {rect_, map_, pdc_, erase_}; }
    void RestorePass(const Pass& p) {
        rect_ = p.rect;
        map_ = p.map;
        pdc_ = p.dc;
        erase_ = p.erase;
    }

    std::vector<DEMDRW_REDRAW>& Redrawn() { return redrawn_; }
    const std::vector<DEMDRW_REDRAW>& Redrawn() const { return redrawn_; }

    LNPAT_PITCH_TYPE& Pitches() { return pitch_; }
    const LNPAT_PITCH_TYPE& Pitches() const { return pitch_; }
    ARROWTYPE& Arrow() { return arrow_; }
    STRDECOTYPE& Deco() { return deco_; }
    // Visibility switches: bit 1 (value 2) set means visible.
    std::array<uint8_t, 256>& LayerSw() { return layer_sw_; }
    std::array<uint8_t, 256>& WidthSw() { return width_sw_; }
    std::array<uint8_t, 257>& ColorSw() { return color_sw_; }

    DEMDRW() {
        layer_sw_.fill(2);
        width_sw_.fill(2);
        color_sw_.fill(2);
        // Default pitches of the painter's line types 1-7 (millimetres).
        const double defaults[8][3] = {{0, 0, 0},   {2, 1, 0},     {4, 1, 0},   {3, 1, 0},
                                       {7, 1.5, 2}, {10, 1.5, 2}, {7, 1, 1},   {10, 1, 1}};
        for (int t = 1; t <= 7; ++t)
            for (int i = 0; i < 3; ++i) pitch_.Set(t, i, defaults[t][i]);
    }

private:
    LNPAT_PITCH_TYPE pitch_;
    ARROWTYPE arrow_;
    STRDECOTYPE deco_;
    std::array<uint8_t, 256> layer_sw_{};
    std::array<uint8_t, 256> width_sw_{};
    std::array<uint8_t, 257> color_sw_{};
    std::vector<DEMDRW_REDRAW> redrawn_;
    const DEM* dem_ = nullptr;
    RECTX rect_;
    MTRX map_;
    HDC__* pdc_ = nullptr;
    bool erase_ = false;
};

// The redrawer: redraws a block or an element on the page window (mode 0
// draws, 2 erases), painting through the painter onto the window that shows
// the page (the page window's parent) with the page's drawing matrix and its
// page-to-device matrix; every call is also kept in the painter's redraw log.
// 0 for a block or an element that does not exist.
int _DRAWBLK(XPSW& page, DEM& dem, DEMDRW& drw, uint16_t block, int mode);
int _DRAWELM(XPSW& page, DEM& dem, DEMDRW& drw, uint32_t element, int mode);

// The element remover. With mode 1 it copies the elements of the page's
// groups first..end-1 that lie wholly inside the area into `block` (through
// the matrix, when one is given) and leaves the sources in place; the number
// of elements copied. The block takes no more elements than their numbers
// can tell apart: the elements it has no room for are not copied, and their
// count goes to `leftOut` when one is given (0 when all fit). Other modes are
// not modelled (0).
struct DLLPROCDATA;
int RMVELMRECT(XPSW& page, DEM& dem, DEMDRW& drw, uint8_t pageNo, uint8_t firstGroup, uint8_t endGroup,
               int mode, const RECTX& area, uint16_t block, MTRX* m, DLLPROCDATA* proc,
               size_t* leftOut = nullptr);
// Tidies a block converted from a pasted metafile inside the image's area.
// Here it only counts the calls (RmvClipMetaBlkCalls), leaving the block as is.
int RMVCLIPMETABLK(XPSW& page, DEM& dem, DEMDRW& drw, uint16_t block, const RECTX& area);
int& RmvClipMetaBlkCalls();
