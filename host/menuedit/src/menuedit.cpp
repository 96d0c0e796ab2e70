// The editor stand-in: the dialog run is recorded as "PMF_CREATEEDITDLG"
// with the files' kind and prefix; it answers the scripted result (0, no
// change, by default).
#include "menuedit.h"

#include "hostenv/control.h"

PM_FILES::PM_FILES(int kind, const char* prefix) : kind_(kind), prefix_(prefix ? prefix : "") {}

int PMF_CREATEEDITDLG(PM_FILES* files, owl::TWindow*) {
    hostenv::RecordCall("PMF_CREATEEDITDLG",
                        {files ? std::to_string(files->Kind()) : "-", files ? files->Prefix() : "-"});
    return hostenv::ScriptedResult("PMF_CREATEEDITDLG", 0);
}
