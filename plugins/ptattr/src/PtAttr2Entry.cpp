// The entry of the point-information plug-in PtAttr2: function 0 draws the
// coordinates of picked places; every function number locks the page first.
#include "cmdentry/cmdentry.h"
#include "ptattr/PtAttr2.h"

CMDENTRY_EXPORT int CMDENTRY(CMDINF* inf) { return CmdEntrySingle(inf, PtAttr2Command); }
