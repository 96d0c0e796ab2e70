// The entry of the coordinate-attribute plug-in PtAttr: function 0 annotates
// stored survey points; every function number locks the page first.
#include "cmdentry/cmdentry.h"
#include "ptattr/PtAttr.h"

CMDENTRY_EXPORT int CMDENTRY(CMDINF* inf) { return CmdEntrySingle(inf, PtAttrCommand); }
