// Module NEWOSGRP: the hatch divider as the hatched-area hand-off calls it,
// a thin layer over the hatching services. The debug trace of the original
// interface is not built: nothing calls it.
#include "primsplit/hatchdiv.h"

void OSG_DEVIDE_HATCH_START(const OSG_PATTERN& pattern, const OSG_LINEATT& lineatt, const OSG_BOUND& bound,
                            bool transform, const double m[6]) {
    GrpStartHatching(0, 0, 0, -1);
    GrpSetHatchingPattern(pattern, lineatt, bound, transform, m);
}

void OSG_DEVIDE_HATCH_AREA_S() { GrpSetHatchAreaStart(); }

void OSG_DEVIDE_HATCH_AREA(const BND_PRIM& prim) { GrpSetHatchArea(prim); }

void OSG_DEVIDE_HATCH_AREA_E() { GrpSetHatchAreaEnd(); }

bool OSG_DEVIDE_HATCH_REP(double& px, double& py, double& qx, double& qy, int32_t& family, double& t1,
                          double& t2) {
    return GrpRepDevideHatch(px, py, qx, qy, family, t1, t2);
}

void OSG_DEVIDE_HATCH_END() { GrpEndHatching(); }
