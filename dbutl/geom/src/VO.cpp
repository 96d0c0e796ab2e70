// Module VO: writes the records that replace leaders and dimensions from the
// outline list of ARROW_DR, keeps the draft's fill palette for filled heads
// and answers arrow half-angles from the mode information. It reads no
// records other than fill heads (palette start).
#include "primsplit/vo.h"

#include <cmath>

#include "primsplit/arrow_dr.h"
#include "primsplit/calc.h"
#include "primsplit/votrans.h"

using primsplit::kTwoPi;

namespace {
int32_t g_mode = 0;
}  // namespace

void ADJUST_ANG(double& a) {
    if (!std::isfinite(a)) return;
    // Far-off angles are brought near first, so the loops stay short.
    if (std::fabs(a) > 1e6) a = std::fmod(a, kTwoPi);
    while (a < 0) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
}

void ADJUST_ANG_UNIT(double base, double& a) {
    a -= base;
    ADJUST_ANG(a);
}

double VO_MID_ANGLE(double start, double end) {
    double sweep = end;
    ADJUST_ANG_UNIT(start, sweep);
    return start + 0.5 * sweep;
}

void VO_MODE_SET(int32_t mode) { g_mode = mode; }

bool VO_MODE2() { return g_mode == 2; }
