// The land note's search dialog and the class-table copy dialog with the
// standard binder.
#pragma once
#include <string>

#include "owl/dialog.h"
#include "panelbase.h"
#include "win/types.h"

class TBCooNs;

// Edits a search pattern (a 40-byte field of the note): the dialog shows it
// and, closed with OK, takes the edit text back, at most 39 bytes cut at a
// character boundary.
class TSearchNameDlg : public owl::TDialog {
public:
    TSearchNameDlg(owl::TWindow* parent, char* pattern, const char* caption);
    size_t TransferData(owl::TTransferDirection direction) override;

protected:
    void SetupWindow() override;

private:
    char* Pattern;
    std::string Caption;
};

// Chooses the class tables (point, current-state and accuracy classes) to
// copy to or from the standard binder, and copies them.
class TCopyKubunDlg : public TDialogX {
public:
    TCopyKubunDlg(owl::TWindow* parent, TBCooNs* bd, bool toStandard);
    virtual void CmCopy();
    virtual void CmCancel();
    // The class parts: point, current-state and accuracy classes (0: none).
    DWORD Parts[3] = {};

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(TCopyKubunDlg);

private:
    TBCooNs* Bd;
    bool ToStandard;
};

// Commands 1016 and 1017: true when the dialog copied (ended with 1).
bool CopyClassesToStandardBinder(owl::TWindow* window, TBCooNs* bd);
bool CopyClassesFromStandardBinder(owl::TWindow* window, TBCooNs* bd);
