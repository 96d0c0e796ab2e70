// The common print dialog: the print and the print set-up dialogs, answered
// by the scripted user (OK or cancel). Only the owner and the flags are used;
// no printer is chosen here.
#pragma once
#include "win/user.h"

constexpr DWORD PD_PRINTSETUP = 0x40, PD_RETURNDC = 0x100;

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    DWORD Flags;
};

// TRUE when the user confirmed the dialog.
BOOL PrintDlg(PRINTDLG* pd);
