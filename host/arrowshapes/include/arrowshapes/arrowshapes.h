// The host's arrow-shape library as the converters call it: an arrowed line is
// defined once and then handed out primitive by primitive, the line first (as
// shortened for its heads), then the head figures. Filled heads come as their
// boundary elements, each figure closed by a call that says "fill". State is
// process-wide, one definition at a time. Plot marks (numbered point marks)
// are handed out the same way, from their own definition.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
// The 50-byte primitive exchanged with the library: PRIM_KIND 0 empty,
// 1 point, 2 line, 3 arc (start, middle, end), 4 circle, then the reals.
struct arrow_prim_rec {
    int16_t PRIM_KIND;
    union {
        struct {
            double PX, PY;
        } point;
        struct {
            double LXS, LYS, LXE, LYE;
        } line;
        struct {
            double AXS, AYS, AXT, AYT, AXE, AYE;
        } arc;
        struct {
            double CXC, CYC, CR;
        } circle;
        struct {
            double SXS, SYS, SXE, SYE, SSIZ;
        } text;
    };
};
#pragma pack(pop)
static_assert(sizeof(arrow_prim_rec) == 50);

// Arrow kinds: 0 and unknown kinds none; 1 open head; 2 filled dot centred on
// the end (the line stops at its edge); 3 filled head; 4 closed open head;
// 5 tick across the end; 6 filled notched head (four edges); 7 open circle
// centred on the end; 9 open circle centred on the end (the line stops at its
// edge).
namespace arrowshapes {
constexpr int32_t kMaxFigureElements = 4;
// Whether the kind's figures are filled.
bool KindIsFilled(int32_t kind);
// How far the line is shortened at an arrowed end (kinds 2 and 9: size / 2).
double KindShortening(int32_t kind, double size);
}  // namespace arrowshapes

// The arrowhead angle in radians (half the opening of a head) for the next
// definitions; values outside (0, pi/2) keep the previous angle.
void ARROW_DEVP_HIGH(double angle);
// Defines the arrowed line from (xs, ys) to (xe, ye): position 1 a head at the
// start, 2 at the end, 3 at both; a negative position puts the head at the
// same end pointing the other way (its wings beyond the end instead of along
// the line). isfill := whether the heads are filled.
void ARROW_DEVP_DEF_EX(int32_t position, int32_t kind, double size, double xs, double ys, double xe,
                       double ye, bool& isfill);
// The next primitive of the definition: the line first, then the heads. For
// filled heads, a call with dofill true ends one figure; its primitive is
// empty. more := false when nothing was handed out.
void ARROW_DEVP_RTN_EX(arrow_prim_rec& prim, bool& dofill, bool& more);

// Defines plot mark mkno (1 to 15) at the given size around the origin; the
// last two arguments are not used. An unknown number defines nothing.
void MARK_DEVP_DEF(int32_t mkno, double size, double reserve, int32_t flags);
// The next primitive of the mark (kinds 1 point, 2 line, 4 circle); more :=
// false, prim empty, when nothing is left.
void MARK_DEVP_RTN(arrow_prim_rec& prim, bool& more);
