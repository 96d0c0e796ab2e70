// The entry of the clipboard command plug-in ClipCmd: functions 1 to 5.
#include "clipcmd/ClipCmd.h"
#include "cmdentry/cmdentry.h"

CMDENTRY_EXPORT int CMDENTRY(CMDINF* inf) { return ClipCmdEntry(inf); }
