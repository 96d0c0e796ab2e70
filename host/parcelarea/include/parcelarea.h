// The computed area of a parcel group. A group whose area was never computed
// has state 1 and no area.
#pragma once
#include <cstdint>

class TBCooNs;

class TMen_Nt {
public:
    TMen_Nt(TBCooNs* bd, int group, int kind);
    int16_t state;  // 0 computed, 1 no area
    // The area text for a land category: the area cut (not rounded) to two
    // decimals, "%.2f"; empty in state 1. `text` takes at least 32 bytes.
    void ZM_TiSekiStr(int categoryCode, char* text) const;

private:
    friend double ZM_Men_Nt(const TMen_Nt* area);
    double area_ = 0.0;
};

// The computed area in m² (0 in state 1).
double ZM_Men_Nt(const TMen_Nt* area);
