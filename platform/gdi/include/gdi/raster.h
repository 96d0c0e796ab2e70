// A true-colour pixel buffer and the primitives that draw into it (lines,
// rectangles, ellipses, arcs, polygons, flood fill, ROP2 mixing, clipping).
// It knows nothing of device contexts or objects; the DC layer drives it.
#pragma once
#include <cstdint>
#include <vector>

#include "win/types.h"

namespace gdi {

class Raster {
public:
    Raster() = default;
    Raster(int width, int height, COLORREF fill = RGB(255, 255, 255));

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // CLR_INVALID (0xFFFFFFFF) outside the buffer.
    COLORREF Get(int x, int y) const;
    void Set(int x, int y, COLORREF c);
    void Fill(COLORREF c);
    const std::vector<COLORREF>& pixels() const { return pixels_; }
    bool operator==(const Raster& o) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<COLORREF> pixels_;
};

// Mixes a pen colour into a destination pixel with a ROP2 code (R2_*).
COLORREF MixRop2(int rop2, COLORREF pen, COLORREF dest);

// Where and how primitives draw: the clip is in device pixels (right and
// bottom exclusive) and is always kept inside the raster.
class Painter {
public:
    Painter(Raster& r, const RECT& clip, int rop2 = 13);
    void Plot(int x, int y, COLORREF c);      // ROP2 and clip applied
    void PlotCopy(int x, int y, COLORREF c);  // clip only (text, fills of FillRect)
    // From (x0,y0) to (x1,y1), excluding the end point (as LineTo does).
    // Pen widths above 1 draw a square brush; a style other than solid dashes.
    void Line(int x0, int y0, int x1, int y1, COLORREF c, int width = 1, int style = 0);
    void FillRect(const RECT& r, COLORREF c, bool use_rop);
    // Interior and boundary of the ellipse in a box; every pixel belongs to
    // exactly one of them, so XOR drawing is exact.
    void EllipseFill(const RECT& box, COLORREF c);
    void EllipseOutline(const RECT& box, COLORREF c);
    // The boundary counter-clockwise from the radial through (x1,y1) to the
    // radial through (x2,y2); `pie` also fills the sector.
    void ArcOutline(const RECT& box, POINT p1, POINT p2, COLORREF c);
    void PieFill(const RECT& box, POINT p1, POINT p2, COLORREF c);
    // Alternate (even-odd) fill, pixel centres inside the outline.
    void PolygonFill(const std::vector<POINT>& pts, COLORREF c);
    // Fills the 4-connected area: FLOODFILLSURFACE spreads over `color`,
    // FLOODFILLBORDER up to `color`. False when the start pixel does not qualify.
    bool FloodFill(int x, int y, COLORREF color, unsigned type, COLORREF fill);

    const RECT& clip() const { return clip_; }
    Raster& raster() { return r_; }

private:
    bool InClip(int x, int y) const {
        return x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom;
    }
    template <typename Pred>
    void ForEllipse(const RECT& box, Pred inside_pred, COLORREF c, bool boundary_only);

    Raster& r_;
    RECT clip_;
    int rop2_;
};

}  // namespace gdi
