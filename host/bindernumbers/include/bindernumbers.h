// The binder register library: the registry book of the binder's parts
// (search and list dialog, storing parts, copying from another binder,
// backup and restore), the input dialogs of the register programs and the
// application-document writer. The dialogs show nothing here: every call is
// recorded in the host's call log with its arguments and answers the result
// scripted for its name (hostenv::ScriptResult), or its default.
#pragma once
#include "win/types.h"

class TBCooNs;
namespace owl {
class TWindow;
}

extern "C" {

// The input dialog of a register program (14 to 19) on a part (0: a new
// one); non-zero when the data was entered. Default 1.
int XBNDNRINPUTDLG(DWORD part, int program, TBCooNs* bd, owl::TWindow* note);
// Writes the rights application document of a part; default 1.
int XBNDNREXECREGS(int mode, DWORD part, TBCooNs* bd, owl::TWindow* note);
// The registry-book search and list dialog; non-zero when the binder's
// registry-book groups changed. Default 0.
int XBNDNRLISTDLG(TBCooNs* bd, owl::TWindow* note);
// Stores `count` parts in the registry-book database; the number stored.
// Default: all of them; a scripted result is kept within 0..count.
UINT XBNDNRSETPART(UINT count, const DWORD* parts, TBCooNs* bd);
// Makes the binder's registry book from the land and building notes of
// another binder; non-zero when the groups changed. Default 0.
int XBNDNRCOPYFROMANOTHER(TBCooNs* bd, owl::TWindow* note);
// Backup and restore of the registry-book database; default 1 and 0.
int XBNDNRBACKUP(owl::TWindow* note);
int XBNDNRRESTORE(owl::TWindow* note);

}  // extern "C"
