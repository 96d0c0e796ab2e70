// The condition dialogs' block: kept and recorded as "SETJYOUKENPTR" with
// whether a block was handed ("set"/"null").
#include "computeprefs.h"

#include "hostenv/control.h"

namespace {
TJyouken* current = nullptr;
}

void SETJYOUKENPTR(TJyouken* conditions) {
    current = conditions;
    hostenv::RecordCall("SETJYOUKENPTR", {conditions ? "set" : "null"});
}

TJyouken* GETJYOUKENPTR() { return current; }
