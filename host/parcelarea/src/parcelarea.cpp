// Computed areas come from the binder's parcel groups (the area the
// calculation stored with the group, as a decimal text); a group without one
// is in state 1.
#include "parcelarea.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "binderdata.h"

TMen_Nt::TMen_Nt(TBCooNs* bd, int group, int) : state(1) {
    const binder::Group* g = bd ? bd->model().FindGroup(group) : nullptr;
    if (!g || g->area.empty()) return;
    char* end = nullptr;
    const double v = std::strtod(g->area.c_str(), &end);
    if (end == g->area.c_str() || !std::isfinite(v)) return;
    area_ = v;
    state = 0;
}

void TMen_Nt::ZM_TiSekiStr(int, char* text) const {
    if (!text) return;
    text[0] = '\0';
    if (state == 1) return;
    const double cut = std::trunc(area_ * 100.0 + (area_ < 0 ? -1e-6 : 1e-6)) / 100.0;
    std::snprintf(text, 32, "%.2f", cut);
}

double ZM_Men_Nt(const TMen_Nt* area) { return area && area->state != 1 ? area->area_ : 0.0; }
