// Module HATCHSRV: the hatching services of one hatched area. It keeps the
// area's transform and the piece iteration, asks the pattern layer for hatch
// lines, has NEWOSGEX cut each one and maps the lines through the transform;
// and the services the breakdown does not call: the drawing callbacks and the
// window clipping of the loop being built.
#include <array>

#include "primsplit/hatchdiv.h"

namespace {

struct State {
    std::array<int32_t, 4> start{};  // the values of GrpStartHatching
    bool transform = false;
    double m[6] = {1, 0, 0, 1, 0, 0};
    OSG_LINEATT lineatt{};  // kept, as the services have it; not read
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t family = 0;
    int pieces = 0;  // 0: fetch a new line; 1: pieces of the current line pending
};

State g;

void DrawNothing(int32_t, int32_t) {}
HatchDrawFn g_draw_lines = DrawNothing;
HatchDrawFn g_draw_paint = DrawNothing;

void Map(double& x, double& y) {
    const double nx = g.m[0] * x + g.m[1] * y + g.m[4];
    const double ny = g.m[2] * x + g.m[3] * y + g.m[5];
    x = nx;
    y = ny;
}

}  // namespace

void GrpStartHatching(int32_t v1, int32_t v2, int32_t v3, int32_t paint_mode) {
    g.start = {v1, v2, v3, paint_mode};
    CLIP_AREA_START();
    g.start[0] = 1;
    g.pieces = 0;
    g.family = 0;
}

void GrpSetHatchingPattern(const OSG_PATTERN& pattern, const OSG_LINEATT& lineatt, const OSG_BOUND& bound,
                           bool transform, const double m[6]) {
    hatch_pattern_set_detail(pattern, lineatt, bound);
    g.lineatt = lineatt;
    g.transform = transform;
    for (int i = 0; i < 6; ++i) g.m[i] = m[i];
}

void GrpSetHatchAreaStart() { CLIP_AREA_BLOCK_START(); }

void GrpSetHatchArea(const BND_PRIM& prim) {
    BND_PRIM copy = prim;
    CLIP_AREA_PRIM_SET(copy);
}

void GrpSetHatchAreaEnd() { CLIP_AREA_BLOCK_END(); }

bool GrpRepDevideHatch(double& px, double& py, double& qx, double& qy, int32_t& family, double& t1,
                       double& t2) {
    for (;;) {
        if (g.pieces == 0) {
            int32_t index = 0;
            if (!rep_hatch_line_detail(index, g.x1, g.y1, g.x2, g.y2)) return false;
            g.family = index + 1;
            if (CROSS_LINE_CLIP_AREA(g.x1, g.y1, g.x2, g.y2) <= 0) continue;
            if (g.transform) {
                Map(g.x1, g.y1);
                Map(g.x2, g.y2);
            }
            g.pieces = 1;
        }
        if (CROSS_LINE_CLIP_AREA_REP(t1, t2)) {
            px = g.x1, py = g.y1, qx = g.x2, qy = g.y2;
            family = g.family;
            return true;
        }
        g.pieces = 0;
    }
}

void GrpEndHatching() {
    CLIP_AREA_END();
    hatch_pattern_end_detail();
}

bool GrpPaintModeHatching() { return g.start[3] >= 0 && g.start[3] <= 200; }

void GrpSetHatchDrawing(HatchDrawFn lines, HatchDrawFn paint) {
    g_draw_lines = lines ? lines : DrawNothing;
    g_draw_paint = paint ? paint : DrawNothing;
}

void GrpDrawHatching(int32_t v1, int32_t v2) {
    if (g.start[3] < 0)
        g_draw_lines(v1, v2);
    else
        g_draw_paint(v1, v2);
}

bool GrpClipHatchArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4) {
    return CLIP_AREA(x1, y1, x2, y2, x3, y3, x4, y4);
}

bool GrpRepClipHatchArea(BND_PRIM& prim) { return CLIP_AREA_PRIM_GET(prim); }
