// Stand-in of the drawing-settings library: the base CAD settings dialog is
// recorded with the window it was opened for; nothing is changed.
#include "drawprefs.h"

#include <cstdio>

#include "hostenv/control.h"

extern "C" void MC_DIZ(owl::TWindow* window) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(window));
    hostenv::RecordCall("MC_DIZ", {buf});
}
