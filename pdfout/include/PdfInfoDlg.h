// The PDF name settings dialog of one document kind (resource "PDFINFO").
#pragma once
#include <string>

#include "panelbase.h"

namespace owl {
class TEdit;
}

class PdfInfo_Dlg : public TDialogX {
public:
    PdfInfo_Dlg(owl::TWindow* parent, int kind);
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    // Whether OK wrote the settings.
    bool Saved() const { return saved_; }

    // Enables the controls that the checked radio button's choice uses.
    void EnableControls();
    // The folder browser: a chosen folder becomes the fixed folder.
    void BrowseFolder();
    // Checks the input (each failure told in a message box) and writes the
    // settings; false when a check failed and nothing was written.
    bool SaveSettings();

protected:
    void SetupWindow() override;
    // OK: the dialog closes only when the input passed and was written.
    void CmOk();

private:
    int Choice() const;
    bool Refuse(const char* text);

    std::string iniPath_;
    std::string template_;
    std::string fixedFolder_;
    unsigned char choice_ = 0;
    unsigned char kind_ = 0;
    owl::TEdit* templateEdit_;
    owl::TEdit* folderEdit_;
    bool saved_ = false;

    DECLARE_RESPONSE_TABLE(PdfInfo_Dlg);
};
