// The reader's attribute state: defaults, the saved copy for symbol replay and
// the setters that keep file values within their types. It reads no records.
#include <cmath>

#include "vxr/vxr102.h"

VxrRead102BaseAttr::VxrRead102BaseAttr() { init(); }
VxrRead102BaseAttr::~VxrRead102BaseAttr() = default;

void VxrRead102BaseAttr::init() {
    cur_ = Values();
    for (int t = 1; t <= 3; ++t) {
        cur_.pit.Set(t, 0, 2.0);
        cur_.pit.Set(t, 1, 1.0);
    }
    for (int t = 4; t <= 7; ++t) {
        cur_.pit.Set(t, 0, 7.0);
        cur_.pit.Set(t, 1, 1.5);
        cur_.pit.Set(t, 2, 2.0);
    }
}

void VxrRead102BaseAttr::backup() { saved_ = cur_; }
void VxrRead102BaseAttr::restore() { cur_ = saved_; }

double VxrRead102BaseAttr::Set_ysize(double v) {
    double old = cur_.ysize;
    if (!std::isfinite(v) || v < 0) v = 0;
    if (v > 65535) v = 65535;
    cur_.ysize = std::trunc(v);
    return old;
}

double VxrRead102BaseAttr::Set_pit(uint8_t type, uint8_t index, double v) {
    double old = cur_.pit.Get(type, index);
    cur_.pit.Set(type, index, v);
    return old;
}

double VxrRead102BaseAttr::Set_ex_pit(uint8_t index, uint16_t hundredths) {
    if (index >= 10) return 0.0;
    double old = cur_.ex_pit[index] * 0.01;
    cur_.ex_pit[index] = hundredths;
    return old;
}

double VxrRead102BaseAttr::Get_ex_pit(uint8_t index) const { return index < 10 ? cur_.ex_pit[index] * 0.01 : 0.0; }
