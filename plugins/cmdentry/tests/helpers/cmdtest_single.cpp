// A test plug-in with one command (function 0) on the shared entry protocol:
// the command adds a block and closes an undo step.
#include "cmdentry/cmdentry.h"

CMDENTRY_EXPORT int CMDENTRY(CMDINF* inf) {
    return CmdEntrySingle(inf, [](CMDINF* i) {
        i->zumen->GetDEM()->AppendBlk(2);
        i->zumen->GetDEM()->UndoStep();
    });
}
