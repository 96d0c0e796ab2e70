// What every VXR writer asks of a figure before it writes it: whether its
// numbers can be written at all (a coordinate that is not a finite number has
// no decimal form; written as 0 it would be a figure at the origin that was
// never drawn), and how a log entry names it.
#pragma once
#include <cstdint>
#include <string>

#include "drawing/elemstore.h"

namespace vxr {

// Whether the element's points, radius or size, angle, contour directions and
// text sizes are finite numbers, and its points stay finite through `first`
// (when given) and then `m`, as the writer maps them.
bool FiniteFigure(const DEMELM& e, const MTRX& m, const MTRX* first = nullptr);

// "element 3 of block 7 (code 10)": the figure as a log entry names it; the
// element is one of the block's (its position is looked up).
std::string FigureName(const DEM& dem, uint16_t blk, const DEMELM& e);

}  // namespace vxr
