// The hatch divider of the primitive breakdown: module NEWOSGRP (the calls the
// hatched-area hand-off makes), HATCHSRV (the hatching services behind them)
// and HATCHPAT (the pattern layer over the host's hatch-line generator). It
// turns one hatched area at a time into visible hatch-line pieces.
#pragma once
#include <cstdint>

#include "primsplit/newosgex.h"

#pragma pack(push, 1)
// Pattern record: kind 2 (line families: absolute origin x, y and the two
// family values a, b passed to the generator) or 3 (symbol pattern).
struct OSG_PATTERN {
    int16_t kind;
    int16_t count;
    union {
        double family[4][4];
        struct {
            double x0, y0;
            uint8_t data[56];
        } symb;
    };
};
// Line attribute of each family (only pen, line type, segment count and
// segment lengths are read, and only for line families).
struct OSG_LINEATT_ENTRY {
    int16_t pen;
    int16_t ltype;
    int16_t segcnt;
    float segs[10];
    double width;
    uint8_t flag;
};
struct OSG_LINEATT {
    int16_t count;
    OSG_LINEATT_ENTRY entry[4];
};
// The first 26 bytes of a hatched area's bound item: its kind and the three
// reals handed to the generator (for a circular bound: centre and radius).
struct OSG_BOUND {
    int16_t kind;
    double v[3];
};
#pragma pack(pop)
static_assert(sizeof(OSG_PATTERN) == 132 && sizeof(OSG_LINEATT) == 222 && sizeof(OSG_BOUND) == 26);

// ---- NEWOSGRP ------------------------------------------------------------------
// m maps (x, y) to (m[0] x + m[1] y + m[4], m[2] x + m[3] y + m[5]); applied to
// the hatch lines when transform is true.
void OSG_DEVIDE_HATCH_START(const OSG_PATTERN& pattern, const OSG_LINEATT& lineatt, const OSG_BOUND& bound,
                            bool transform, const double m[6]);
void OSG_DEVIDE_HATCH_AREA_S();
void OSG_DEVIDE_HATCH_AREA(const BND_PRIM& prim);
void OSG_DEVIDE_HATCH_AREA_E();
// One more visible piece: the hatch line P -> Q (extended across the area and
// transformed), its family (from 1) and the piece from P + t1 (Q - P) to
// P + t2 (Q - P). False when no piece remains.
bool OSG_DEVIDE_HATCH_REP(double& px, double& py, double& qx, double& qy, int32_t& family, double& t1,
                          double& t2);
void OSG_DEVIDE_HATCH_END();

// ---- HATCHSRV ------------------------------------------------------------------
void GrpStartHatching(int32_t v1, int32_t v2, int32_t v3, int32_t paint_mode);
void GrpSetHatchingPattern(const OSG_PATTERN& pattern, const OSG_LINEATT& lineatt, const OSG_BOUND& bound,
                           bool transform, const double m[6]);
void GrpSetHatchAreaStart();
void GrpSetHatchArea(const BND_PRIM& prim);
void GrpSetHatchAreaEnd();
bool GrpRepDevideHatch(double& px, double& py, double& qx, double& qy, int32_t& family, double& t1,
                       double& t2);
void GrpEndHatching();
bool GrpPaintModeHatching();
// The services the breakdown does not call. GrpDrawHatching hands its two
// values to one of two drawing callbacks: `lines` while the paint mode of
// GrpStartHatching is negative (the area is hatched, as the breakdown starts
// it), `paint` otherwise. Both do nothing until a caller sets its own
// (GrpSetHatchDrawing; null puts the one that does nothing back).
using HatchDrawFn = void (*)(int32_t, int32_t);
void GrpSetHatchDrawing(HatchDrawFn lines, HatchDrawFn paint);
void GrpDrawHatching(int32_t v1, int32_t v2);
// Window clipping of the loop being built (after GrpSetHatchAreaStart and its
// GrpSetHatchArea calls) against a quadrilateral, and its primitives read
// back one at a time (CLIP_AREA, CLIP_AREA_PRIM_GET).
bool GrpClipHatchArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
bool GrpRepClipHatchArea(BND_PRIM& prim);

// ---- HATCHPAT ------------------------------------------------------------------
// Creates the generator for the bound and hands it the pattern.
void hatch_pattern_set_detail(const OSG_PATTERN& pattern, const OSG_LINEATT& lineatt, const OSG_BOUND& bound);
// The next hatch line of the generator (family from 0); false when none.
bool rep_hatch_line_detail(int32_t& family, double& x1, double& y1, double& x2, double& y2);
void hatch_pattern_end_detail();
