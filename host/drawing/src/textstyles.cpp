// The dash pitch table of the host's line types; the text style classes are
// header-only values.
#include "drawing/textstyles.h"

LNPAT_PITCH_TYPE::LNPAT_PITCH_TYPE() = default;

int LNPAT_PITCH_TYPE::Count(int type) {
    if (type >= 1 && type <= 3) return 2;
    if (type >= 4 && type <= 7) return 3;
    return 0;
}

double LNPAT_PITCH_TYPE::Get(int type, int index) const {
    if (type < 1 || type > 7 || index < 0 || index > 2) return 0.0;
    return pit_[type][index];
}

void LNPAT_PITCH_TYPE::Set(int type, int index, double v) {
    if (type < 1 || type > 7 || index < 0 || index > 2) return;
    pit_[type][index] = v;
}
