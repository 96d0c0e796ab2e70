// The print and print set-up dialogs, answered by the scripted user.
#include "owl/scripted_user.h"
#include "win/commdlg.h"

BOOL PrintDlg(PRINTDLG* pd) {
    if (!pd) return FALSE;
    return owl::ScriptedUser().OnPrintDialog() ? TRUE : FALSE;
}
