// Module VOTRANS of the primitive breakdown: the stack of insert transforms
// (up to 16 open levels and their composition) and the transforms of points,
// lengths, angles, fill boundary items, text boxes and whole draft records.
// With no level open every transform is the identity. Not thread-safe.
#pragma once
#include <cstdint>

#include "draftdb/records.h"

// One level of the stack, and the composed transform of all open levels:
// (x, y) maps to (a11*x + a12*y + tx, a21*x + a22*y + ty).
struct VOTRANS_ENTRY {
    double ang;
    bool nonuni;
    double a11, a12, a21, a22, tx, ty;
};

// A repeating item of a record's following elements, as VO_TRANSPRMREPUNLNG reads
// it: a point (16 bytes), a contour point (32), a boundary item (50), a member
// record number (4) or a text (2-byte length, the length again in byte 1 and
// the characters from byte 2 on).
union VO_ITEM {
    coord_rec point;
    conta_point_rec conta;
    fill_dat bound;
    int32_t member;
    int16_t text_len;
    uint8_t bytes[112];
};

constexpr int kVoTransMaxLevels = 16;

// Opens a level (ignored, and counted, when 16 are open already).
void VO_TRANSINIT(double X, double Y, double angle, double sclx, double scly);
// Closes the top level and recomposes; closing an ignored opening changes
// nothing.
void VO_TRANSTERM();
// 0 no level open, 1 all open levels scale uniformly, 2 otherwise.
int16_t VO_TRANSMODE();
void VO_TRANSFORM(double& a11, double& a12, double& a21, double& a22, double& tx, double& ty);
void VO_TRANSCOORD(double& x, double& y);
void VO_TRANSLENGTH(double& length);
void VO_TRANSANGLE(double& angle);
void VO_TRANSFILLBOUND(fill_dat& item);
// Text box: base point (BPNT_*), the text's direction, its baseline from
// start to end, its size (character height) and width ratio.
void VO_TRANSSYMB(uint8_t bpnt, double dir, double& sx, double& sy, double& ex, double& ey, double& size,
                  double& ratio);
// The corners at height h to the left of the baseline (x1, y1) -> (x2, y2):
// (ax, ay) over the start, (bx, by) over the end. A baseline of length 0
// gives the endpoints themselves.
void SYMB_RECT_GENERATE(double x1, double y1, double x2, double y2, double h, double& ax, double& ay,
                        double& bx, double& by);
// The point (px, py) in the frame of the baseline (x1, y1) -> (x2, y2):
// baseline length, distance along it and distance to its left.
void M_HENKAN(double x1, double y1, double x2, double y2, double px, double py, double& length, double& along,
              double& across);
// Recomputes the composed transform and hands it back.
void remake_form(VOTRANS_ENTRY& composed);
// Reads record n's head and fixed body into rec and transforms it by kind;
// false (rec.prm_kind = 0) when the record is not live or its kind is not
// handled. The position is left on the record's following elements.
bool VO_TRANSPRMREP(DBCB& cb, int32_t n, prm_rec& rec);
// Reads and transforms the next item of the following elements of a record of
// the given kind; false when none is left or the item is refused.
bool VO_TRANSPRMREPUNLNG(DBCB& cb, int16_t kind, VO_ITEM& item);
