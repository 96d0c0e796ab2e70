// The checks and names of a figure that every VXR writer shares.
#include "vxr/figure.h"

#include <cmath>

namespace vxr {

namespace {

bool Finite(double v) { return std::isfinite(v); }
bool Finite(const PT& p) { return Finite(p.x) && Finite(p.y); }

}  // namespace

// Returns false as soon as any value of the figure is not finite. Each point is checked as stored
// and after `first` (when given) then `m` are applied. The radius is checked raw and scaled by
// m.D() times first->D(), since a finite radius can overflow once scaled. Codes not listed are
// judged on points and radius alone.
bool FiniteFigure(const DEMELM& e, const MTRX& m, const MTRX* first) {
    for (const PT& p : e.pts) {
        if (!Finite(p)) return false;
        if (!Finite(m.Apply(first ? first->Apply(p) : p))) return false;
    }
    const double scale = m.D() * (first ? first->D() : 1.0);
    if (!Finite(e.r) || !Finite(e.r * scale)) return false;
    switch (e.code) {
        case ELM_REF:
            return Finite(e.Angle());
        case ELM_CONTOUR:
            // The four direction values of a contour.
            for (int i = 0; i < 4; ++i)
                if (!Finite(e.Dirs()[i])) return false;
            return true;
        case ELM_STR: {
            const GENESTR& s = e.Str();
            return Finite(s.Hight()) && Finite(s.Width()) && Finite(s.Space()) && Finite(s.Angle());
        }
        case ELM_MEASSTR:
            return Finite(e.Meas().Size()) && Finite(e.Meas().Angle());
        case ELM_IMAGE: {
            const RECTX& r = e.Image().rect;
            return Finite(r.x1) && Finite(r.y1) && Finite(r.x2) && Finite(r.y2);
        }
        default:
            return true;
    }
}

// Finds the element's index by comparing addresses within block `blk`, e.g. "element 3 of block 2
// (code 5)". When the block is absent or does not hold `e`, it falls back to "an element".
std::string FigureName(const DEM& dem, uint16_t blk, const DEMELM& e) {
    std::string at = "an element";
    if (const DEMBLOCK* b = dem.Block(blk)) {
        for (size_t i = 0; i < b->elems.size(); ++i)
            if (&b->elems[i] == &e) at = "element " + std::to_string(i);
    }
    return at + " of block " + std::to_string(blk) + " (code " + std::to_string(e.code) + ")";
}

}  // namespace vxr
