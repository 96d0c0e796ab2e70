// The host's hatch-line generator: given a bounding circle and line families
// (or a symbol pattern) it hands out hatch lines one by one, each a chord of
// the bounding circle. It does not clip to an area: callers cut the lines.
//
// What the values mean to this generator:
// - Bound: centre x, centre y, radius of a circle that encloses the area; a
//   radius that is not positive and finite makes CreateHatch fail (handle 0).
// - Line family: lines at angle a (radians, counter-clockwise from +x) through
//   the family's origin and through every point origin + k * b * n (k whole,
//   n the unit normal to the left of the direction), spacing b > 0; families
//   whose spacing is not positive and finite give no lines. Each family gives
//   at most kMaxLinesPerFamily lines. The dash pattern is carried, not used.
// - Symbol pattern: count line families (1 to 4) through (x0, y0), family j at
//   angle data[0] + j * pi / count, spacing data[1]; the other bytes of the
//   pattern data are not used.
// - Lines come family by family, each family's lines in increasing k, running
//   in the family's direction.
#pragma once
#include <cstdint>

namespace hatchgen {
constexpr int kMaxLinesPerFamily = 100000;
}

#pragma pack(push, 1)
// One line family as handed in (origin x, origin y, a, b) and one hatch line as
// handed back (the four reals become the line's end points x1, y1, x2, y2).
struct HATCH_LINE_ENTRY {
    int16_t lno;
    uint8_t segcnt;
    float segs[10];
    int32_t pen;
    int32_t one;
    double v[4];
};
struct HATCH_SYMB_REC {
    int32_t count;
    double x0, y0;
    uint8_t data[56];
};
#pragma pack(pop)
static_assert(sizeof(HATCH_LINE_ENTRY) == 83 && sizeof(HATCH_SYMB_REC) == 76);

// A new generator for the bound's three reals; 0 on failure.
int32_t CreateHatch(const double bound[3]);
// Sets count (1 to 4) line families; 0 on success.
int32_t SetHatchLinePat(int32_t handle, int32_t count, const HATCH_LINE_ENTRY* entries);
// Sets a symbol pattern; 0 on success.
int32_t SetHatchSymbPat(int32_t handle, int32_t count, const HATCH_SYMB_REC* rec);
// 0 when one more hatch line was delivered (family index from 0, the family's
// entry with the end points); 1 when there are no more (also for handle 0 or
// an unknown handle).
int32_t RepHatchBreakLine(int32_t handle, int32_t& family, HATCH_LINE_ENTRY& entry);
// Forgets the generator; 0 on success.
int32_t DisposeHatch(int32_t handle);
