// Module VO of the primitive breakdown: writes the lines, arcs, circles and
// fill records that replace leaders and dimensions (from ARROW_DR's outline
// list), keeps the draft's fill palette, answers arrow half-angles from the
// mode information. Also the angle helpers ADJUST_ANG and ADJUST_ANG_UNIT.
#pragma once
#include <cstdint>

#include "draftdb/records.h"

// Breakdown mode of the current walk (1 VXR writer, 2 DXF writer).
void VO_MODE_SET(int32_t mode);
bool VO_MODE2();
// Reads the fill palette and marks the entries that fill records use.
void VO_INIT(DBCB& cb);
// Palette index of a colour: an equal entry, else a new one from 255 down;
// 0 when the palette is full.
int16_t VO_FILLCOLOR_GET(DBCB& cb, const DB_RGBX& rgb);
// Half-angle of an arrow kind from the mode information (the default is
// written back when the slot is blank or zero; kinds outside 0..19 use the
// default and touch nothing).
void VO_ARROW_ANGLE(DBCB& cb, int16_t kind, double& angle);
// A line (xs, ys) -> (xe, ye) with an arrow at either end (kind 0: none;
// direction flag 2 negates the kind), written at the end of the draft.
void VO_LINE_ARROWS(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt, const float segs[10],
                    int16_t kind1, int16_t flag1, double size1, double tx1, double ty1, int16_t kind2,
                    int16_t flag2, double size2, double tx2, double ty2, double xs, double ys, double xe,
                    double ye);
// An arc by centre with an arrow at either end.
void VO_ARC_ARROWS(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt, const float segs[10],
                   int16_t kind1, int16_t flag1, double size1, double tx1, double ty1, int16_t kind2,
                   int16_t flag2, double size2, double tx2, double ty2, double cx, double cy, double r,
                   double angs, double ange, bool ccw);
// Writes the current outline list (arrows_only: the heads alone).
void VO_ARROW_EMIT(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt, const float segs[10],
                   bool arrows_only);
// A kept (filled) arrow as a short dimension-line record with an arrow
// attribute, along the line or along the arc's tangent at the tip.
void VO_ARROW_DIMLINE(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt,
                      const float segs[10], int16_t kind, double size, double tx, double ty, double xs,
                      double ys, double xe, double ye);
void VO_ARROW_DIMLINE_ARC(DBCB& cb, int16_t layer, int16_t pen, int16_t ltype, uint8_t segcnt,
                          const float segs[10], int16_t kind, double size, double tx, double ty, double cx,
                          double cy, double r);
// Face attribute id of a solid fill in the colour of a line attribute's pen.
int16_t VO_ARROW_FACE(DBCB& cb, int16_t laid);
// The angle halfway through the counterclockwise sweep from start to end.
double VO_MID_ANGLE(double start, double end);

// a brought into [0, 2pi] by whole turns (2pi stays 2pi).
void ADJUST_ANG(double& a);
// a := a - base, brought into [0, 2pi].
void ADJUST_ANG_UNIT(double base, double& a);
