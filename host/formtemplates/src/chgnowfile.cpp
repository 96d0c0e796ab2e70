// The list editor stand-in.
#include "formtemplates.h"
#include "hostenv/control.h"
#include "owl/except.h"

int CHGNOWFILE(const char* path, owl::TWindow*) {
    hostenv::RecordCall("CHGNOWFILE", {path ? path : ""});
    if (hostenv::ScriptedResult("CHGNOWFILE:throw", 0)) throw owl::TXInvalidModule("formtemplates");
    return hostenv::ScriptedResult("CHGNOWFILE", 0);
}
