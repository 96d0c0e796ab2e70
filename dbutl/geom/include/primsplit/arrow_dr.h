// Module ARROW_DR of the primitive breakdown: arrow-head outlines (kinds 1 to
// 17) as lines, arcs and circles, the trimming of the base line or arc that a
// head covers, and the module-wide outline list that module VO reads back.
// Nothing here touches a draft.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
// One outline entry (50 bytes): kind 2 line, 3 arc through three points,
// 4 circle, 30 arc by centre, 0 separator after a head; negative for an
// entry of a filled head.
struct ARROW_ENTRY {
    int16_t kind;
    union {
        double v[6];
        struct {
            double x1, y1, x2, y2;
        } line;
        struct {
            double x1, y1, x2, y2, x3, y3;
        } arc3;
        struct {
            double cx, cy, r;
        } circle;
        struct {
            double cx, cy, r, angs, ange;
            uint8_t ccw;
        } arc;
    };
};
#pragma pack(pop)
static_assert(sizeof(ARROW_ENTRY) == 50);

// Entries one head can produce at most (the capacity ARROW_OUTLINE needs).
constexpr int kArrowHeadMax = 8;

namespace primsplit {
// Heads drawn filled.
constexpr bool ArrowFilled(int kind) {
    const int k = kind < 0 ? -kind : kind;
    return k == 13 || k == 14 || k == 15;
}
// Heads whose mark looks the same from both sides.
constexpr bool ArrowSymmetric(int kind) {
    const int k = kind < 0 ? -kind : kind;
    return k == 2 || k == 9 || k == 11 || k == 12 || k == 13 || k == 15;
}
// Heads that cut the base line or arc.
constexpr bool ArrowCutsBase(int kind) {
    const int k = kind < 0 ? -kind : kind;
    return k == 2 || k == 9 || k == 10 || k == 11;
}
}  // namespace primsplit

// One head: direction from (dx1, dy1) to (dx2, dy2), tip (tx, ty). count is
// reset and set to the number of entries written; filled tells a filled kind.
void ARROW_OUTLINE(double dx1, double dy1, double dx2, double dy2, double tx, double ty, int16_t kind,
                   double size, double half_angle, int16_t& count, ARROW_ENTRY (&entries)[kArrowHeadMax],
                   bool& filled);
void ARROW_OUTLINE_AT(double dx1, double dy1, double dx2, double dy2, int16_t kind, double size,
                      double half_angle, double tx, double ty, int16_t& count,
                      ARROW_ENTRY (&entries)[kArrowHeadMax], bool& filled);
// Rebuilds the outline list for a line with up to two heads.
void ARROW_LINE_BUILD(double xs, double ys, double xe, double ye, int16_t kind1, double size1, double half1,
                      double tx1, double ty1, int16_t kind2, double size2, double half2, double tx2,
                      double ty2);
// Rebuilds the outline list for a counterclockwise arc with up to two heads.
void ARROW_ARC_BUILD(double cx, double cy, double r, double angs, double ange, int16_t kind1, double size1,
                     double half1, double tx1, double ty1, int16_t kind2, double size2, double half2,
                     double tx2, double ty2);
// Reverses the order of the base entries, each entry reversed too.
void ARROW_LIST_REVERSE();
// The next entry (kind made positive); is_arrow when after the base entries,
// fill_change when its filledness differs from the previous run's.
void ARROW_LIST_NEXT(bool restart, ARROW_ENTRY& entry, bool& is_arrow, bool& fill_change, bool& has_entry);
// As ARROW_LIST_NEXT, an arc by centre delivered as an arc through three
// points (start, middle, end).
void ARROW_LIST_NEXT_ARC3(bool restart, ARROW_ENTRY& entry, bool& is_arrow, bool& fill_change,
                          bool& has_entry);
// The next entry as stored, without the flags.
void ARROW_LIST_GET(bool restart, ARROW_ENTRY& entry, bool& has_entry);
// Appends a head's entries and a separator (nothing for an empty head).
void ARROW_LIST_APPEND(const ARROW_ENTRY* head, int16_t count);
void LINE_TRIM_BY_ARROW(int16_t kind, double size, double tx, double ty);
void ARC_TRIM_BY_ARROW(const ARROW_ENTRY* head, int16_t count, double tx, double ty, int16_t kind);
// ARC_TRIM_BY_ARROW for the kinds that cut the base (2, 9, 10, 11); all
// entries then count as base entries.
void ARROW_ARC_TRIM(const ARROW_ENTRY* head, int16_t count, double tx, double ty, int16_t kind);
// The common half-angle of the *_BUILD_ATT forms.
void ARROW_DEFAULT_SET(double half_angle);
// A line with the heads of an arrow attribute (placement 1 start, 2 end,
// 3 both, negative: both kinds negated), untrimmed. The first form treats
// kinds above 9 as 0; the second keeps them and tells a filled head.
void ARROW_LINE_BUILD_ATT(double xs, double ys, double xe, double ye, int16_t kind, int16_t placement,
                          double size);
void ARROW_LINE_BUILD_ATT(double xs, double ys, double xe, double ye, int16_t kind, int16_t placement,
                          double size, bool& filled);
// The same for an arc through three points; collinear points (or no centre)
// give the straight line from the first to the third point.
void ARROW_ARC3_BUILD_ATT(double x1, double y1, double x2, double y2, double x3, double y3, int16_t kind,
                          int16_t placement, double size);
void ARROW_ARC3_BUILD_ATT(double x1, double y1, double x2, double y2, double x3, double y3, int16_t kind,
                          int16_t placement, double size, bool& filled);
// angle brought into [0, 2pi) by whole turns.
double ANG_NORMALIZE(double angle);
// b - a brought into [0, 2pi).
double ANG_DIFF(double a, double b);
