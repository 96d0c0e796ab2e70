// TDialog: a window built from a dialog template of its module. Execute runs
// it modally (the scripted user acts between SetupWindow and the end) and
// returns the id of the button that ended it; Create makes it modeless.
#pragma once
#include <vector>

#include "owl/module.h"
#include "owl/window.h"

namespace owl {

class TDialog : public TWindow {
public:
    TDialog(TWindow* parent, const TResId& resId, TModule* module = nullptr);
    ~TDialog() override;

    static const TResponseTable& ResponseTable();
    const TResponseTable* GetResponseTable() const override { return &ResponseTable(); }
    const char* GetClassName() override { return "#32770"; }

    // Modal run: creates the dialog, lets the scripted user act (without a
    // script the default push button is pressed), and returns the result:
    // the button id, or -1 when the dialog could not be made (no template,
    // or its setup threw). Ending the dialog inside SetupWindow returns at once.
    virtual int Execute();
    bool Create() override;
    void Destroy(int retVal = 0) override;
    void CloseWindow(int retVal = 0) override;  // CanClose, TransferData(tdGetData), Destroy
    bool IsModal() const { return modal_; }
    bool Ended() const { return ended_; }
    int GetResult() const { return result_; }
    const TResId& GetTemplateId() const { return res_id_; }
    const TDialogTemplate* GetTemplate() const { return template_; }
    // The push button Enter would press: the template's default button, else IDOK.
    int DefaultButtonId() const;
    HWND GetDlgItem(int id) const;
    // WM_NEXTDLGCTL moves the focus along the tab stops, as the dialog manager does.
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    void CmOk();      // CloseWindow(IDOK)
    void CmCancel();  // Destroy(IDCANCEL) without asking CanClose

protected:
    void SetupWindow() override;

private:
    void BuildControls();
    TResId res_id_;
    const TDialogTemplate* template_ = nullptr;
    std::vector<TWindow*> anonymous_;  // template controls without an id, by template index
    bool modal_ = false;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace owl
