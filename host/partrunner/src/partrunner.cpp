// The runner stand-in: the call goes to the host record as "CB_CALCPART"
// with its arguments and whether the calculation atom "HANKAKU_SLEEP" was
// held during the run; the result is the one scripted for "CB_CALCPART"
// (1 by default). A script "CB_CALCPART:throw" of 1 makes the runner raise
// the invalid-module error, as a runner whose library went missing does.
#include "partrunner.h"

#include <cstdio>
#include <string>

#include "hostenv/control.h"
#include "owl/except.h"
#include "win/winapi.h"

int CB_CALCPART(int a, int b, int mode, int c, owl::TWindow* window) {
    char w[32];
    std::snprintf(w, sizeof w, "%p", static_cast<void*>(window));
    const bool sleeping = GlobalFindAtom("HANKAKU_SLEEP") != 0;
    hostenv::RecordCall("CB_CALCPART", {std::to_string(a), std::to_string(b), std::to_string(mode),
                                        std::to_string(c), w, sleeping ? "HANKAKU_SLEEP" : "-"});
    if (hostenv::ScriptedResult("CB_CALCPART:throw", 0)) throw owl::TXInvalidModule("partrunner");
    return hostenv::ScriptedResult("CB_CALCPART", 1);
}
