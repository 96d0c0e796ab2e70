// TDelPartDlg, the part-delete dialog (resource "DELPARTDLG") that the mark
// sheet shows once per item. ExecDelPartDlg (sheets.h) runs it.
#pragma once
#include "panelbase.h"

class TDelPartDlg : public TDialogX {
public:
    TDelPartDlg(owl::TWindow* parent, const char* title);
    // Phase 1 shows the part's title in control 200.
    void SetItems(int phase) override;
    void CmAll();  // 101 "すべて消去": 1
    void CmYes();  // 6
    void CmNo();   // 7

    DECLARE_RESPONSE_TABLE(TDelPartDlg);

private:
    const char* Title;  // the caller's, alive while the dialog runs
};

// The framework's resources (the part-delete dialog).
owl::TModule& NoteFrameworkModule();
