// Module NEWOSGEX of the primitive breakdown: the clip area of the hatched
// area being broken down (closed boundary loops of lines, arcs, ellipses and
// Bezier curves) and the cutting of hatch lines into their inside pieces by the
// even-odd rule; and the window clipping of the loop being built. The
// splitting of single curves by a rectangle is not built (nothing calls it).
// One clip area at a time, in module state; not thread-safe.
#pragma once
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
// A boundary primitive: its kind and up to 64 bytes of values.
//   2 line: x1, y1, x2, y2
//   3 arc through three points: start, passing point, end (converted to 30)
//   4 circle: cx, cy, r (converted to 30)
//   6 one polyline vertex: x, y (consecutive vertices become lines)
//   26 ellipse: cx, cy, rx, ry, rotation, start, end (parameter angles), then
//      a direction byte (1 counter-clockwise)
//   27 cubic Bezier: x1, y1, ... x4, y4
//   30 arc by centre: cx, cy, r, start, end, then a counter-clockwise byte
//   1 crossing point (made only by window clipping): x, y, then a byte: 1
//      where the outline enters the window, 2 where it leaves it
struct BND_PRIM {
    int16_t kind;
    uint8_t data[64];

    double Value(int i) const {
        double v;
        std::memcpy(&v, data + 8 * i, 8);
        return v;
    }
    void SetValue(int i, double v) { std::memcpy(data + 8 * i, &v, 8); }
    // The flag byte that follows the n-th real.
    bool Flag(int n) const { return data[8 * n] != 0; }
    void SetFlag(int n, bool on) { data[8 * n] = on ? 1 : 0; }
};
#pragma pack(pop)
static_assert(sizeof(BND_PRIM) == 66);

namespace newosgex {
constexpr int kMaxBlocks = 64;
// Vertex hits move the line sideways and start the pass again at most this
// often; the last pass then uses its crossings inside primitives only.
constexpr int kMaxRestarts = 32;
}  // namespace newosgex

// Forgets every block (the area box is kept until the next first block).
void CLIP_AREA_START();
// Opens a new empty boundary loop; ends any polyline chain.
void CLIP_AREA_BLOCK_START();
// Appends a primitive to the open loop; the record is rewritten by the
// conversion (kinds 3 and 4 become 30 or 2).
void CLIP_AREA_PRIM_SET(BND_PRIM& prim);
// Stores the open loop as the next block (the 65th and later are dropped);
// the first block sets the area box.
void CLIP_AREA_BLOCK_END();
// Extends the line across the area box (the end points are written back) and
// computes its inside pieces, cut to the given line's own extent; the number
// of piece ends retained. A zero-length line gives 0.
int32_t CROSS_LINE_CLIP_AREA(double& x1, double& y1, double& x2, double& y2);
// The next piece as positions on the extended line (0 its start, 1 its end);
// false when none remains.
bool CROSS_LINE_CLIP_AREA_REP(double& t1, double& t2);
// Releases the blocks and the crossing buffer.
void CLIP_AREA_END();
// Window clipping of the open loop against the quadrilateral of the four
// corners (in order; any simple quadrilateral): each primitive is cut where it
// crosses the window's edges and only its parts inside (or along an edge)
// stay, each with a crossing point record (kind 1) where the loop enters the
// window before it and where it leaves after it. False when the corners make
// no window (no area) or nothing of the loop is inside; the loop is read back
// from its start by CLIP_AREA_PRIM_GET.
bool CLIP_AREA(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
// The next primitive of the open loop; false past its last.
bool CLIP_AREA_PRIM_GET(BND_PRIM& prim);
