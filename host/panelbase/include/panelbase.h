// The host's dialog base class TDialogX (on the GUI class library's TDialog)
// and its message box DLGX_MESSAGEBOX. Dialogs run through the scripted user;
// each modal run and each message box is also recorded in the host call log.
#pragma once
#include "owl/dialog.h"
#include "win/types.h"

class TDialogX : public owl::TDialog {
public:
    // The template is a dialog resource of `module` (the calling module),
    // found by name ignoring ASCII case.
    TDialogX(owl::TWindow* parent, const owl::TResId& resId, owl::TModule* module = nullptr);
    ~TDialogX() override;

    // TDialogX adds no entries of its own: a derived dialog's table
    // (DEFINE_RESPONSE_TABLE1(TMyDlg, TDialogX)) falls back to TDialog's.
    // Modal run: 1 (OK) or 2 (Cancel) as a rule, the id of the button that
    // ended it otherwise, -1 when the dialog could not be made.
    int Execute() override;
    // Commands a derived dialog did not handle: the base handling.
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    // The fill operation: phase 1 (from SetupWindow) sets the controls from
    // the dialog's data. The base does nothing.
    virtual void SetItems(int phase);
    // Moves the focus to the control after `id` in tab order.
    void NextControl(int id);
    // Repaints one control.
    void UpdateItem(int id);

protected:
    // Builds the controls, then SetItems(1). Derived dialogs call it first.
    void SetupWindow() override;
    void CleanupWindow() override;
};

extern "C" {
// Shows a message box (answered by the scripted user) and returns the id of
// the pressed button (1 OK, 2 Cancel, 6 Yes, 7 No); flags are the Windows
// message-box flags.
int DLGX_MESSAGEBOX(HWND owner, const char* text, const char* caption, unsigned flags);
}
