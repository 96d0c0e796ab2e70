// The editor stand-in: "FUDOMNG_DLGOPEN" is recorded with the kind, the
// title, the count and each record as "group:name:number". A scripted result
// answers without the dialog (0 cancelled, else confirmed, records unchanged);
// otherwise the dialog "FUDOMNG" runs with the scripted user: the list 100
// holds the records, the edit 101 the number of the selected one, the button
// 102 sets it, OK (1) takes the numbers over into the records and Cancel (2)
// leaves them as they were. Unanswered, the default button (OK) confirms.
#include "estatedlg.h"

#include <cstring>
#include <string>
#include <vector>

#include "hostenv/control.h"
#include "owl/dialog.h"
#include "owl/module.h"
#include "win/sjis.h"
#include "win/user.h"

namespace {

constexpr int kList = 100, kNumber = 101, kSet = 102, kTitle = 103;
constexpr int kNoScript = -0x7ffe;

const owl::TResources kResources("estatedlg", [](owl::TResources& r) {
    owl::TDialogTemplate t;
    t.name = "FUDOMNG";
    t.caption = "不動産番号の編集";
    t.w = 420;
    t.h = 300;
    t.controls = {
        {owl::TCtlKind::Static, kTitle, "", 10, 4, 400, 18},
        {owl::TCtlKind::ListBox, kList, "", 10, 24, 400, 186, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
        {owl::TCtlKind::Static, -1, "不動産番号", 10, 222, 80, 20},
        {owl::TCtlKind::Edit, kNumber, "", 95, 220, 200, 22, WS_TABSTOP,
         static_cast<int>(sizeof(FUDOREC::number)) - 1},
        {owl::TCtlKind::Button, kSet, "設定", 305, 220, 60, 24, WS_TABSTOP},
        {owl::TCtlKind::DefButton, IDOK, "OK", 230, 262, 80, 26, WS_TABSTOP},
        {owl::TCtlKind::Button, IDCANCEL, "ｷｬﾝｾﾙ", 320, 262, 80, 26, WS_TABSTOP},
    };
    r.Dialog(t);
});

owl::TModule& Module() {
    static owl::TModule module("estatedlg", false);
    return module;
}

class TNumberDialog : public owl::TDialog {
public:
    TNumberDialog(owl::TWindow* parent, const char* title, std::vector<FUDOREC>& records)
        : owl::TDialog(parent, "FUDOMNG", &Module()), title_(title ? title : ""), records_(records) {}

protected:
    void SetupWindow() override {
        owl::TDialog::SetupWindow();
        ::SetDlgItemText(GetHandle(), kTitle, title_.c_str());
        Refill(0);
    }
    LRESULT EvCommand(UINT id, HWND ctl, UINT code) override {
        if (id == kList && code == LBN_SELCHANGE) {
            ShowSelected();
            return 0;
        }
        if (id == kSet && code == BN_CLICKED) {
            SetSelected();
            return 0;
        }
        return owl::TDialog::EvCommand(id, ctl, code);
    }

private:
    int Selected() const {
        const LRESULT sel = ::SendDlgItemMessage(GetHandle(), kList, LB_GETCURSEL, 0, 0);
        return sel >= 0 && static_cast<size_t>(sel) < records_.size() ? static_cast<int>(sel) : -1;
    }
    void Refill(int select) {
        const HWND d = GetHandle();
        ::SendDlgItemMessage(d, kList, LB_RESETCONTENT, 0, 0);
        for (const FUDOREC& r : records_) {
            const std::string line = std::string(r.name) + "  " + r.number;
            ::SendDlgItemMessage(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        if (!records_.empty()) ::SendDlgItemMessage(d, kList, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
        ShowSelected();
    }
    void ShowSelected() {
        const int sel = Selected();
        ::SetDlgItemText(GetHandle(), kNumber, sel < 0 ? "" : records_[static_cast<size_t>(sel)].number);
    }
    void SetSelected() {
        const int sel = Selected();
        if (sel < 0) return;
        char text[sizeof(FUDOREC::number) + 1] = {};
        ::GetDlgItemText(GetHandle(), kNumber, text, sizeof text);
        // The field holds 13 bytes and its terminator; a longer entry is cut
        // at a character boundary (the edit's limit keeps it from happening).
        const std::string cut = sjis::Cut(text, sizeof(FUDOREC::number) - 1);
        FUDOREC& r = records_[static_cast<size_t>(sel)];
        std::memset(r.number, 0, sizeof r.number);
        std::memcpy(r.number, cut.data(), cut.size());
        Refill(sel);
    }

    std::string title_;
    std::vector<FUDOREC>& records_;
};

}  // namespace

int FUDOMNG_DLGOPEN(int kind, const char* title, int count, FUDOREC* records, owl::TWindow* window) {
    std::vector<std::string> args = {std::to_string(kind), title ? title : "", std::to_string(count)};
    for (int i = 0; records && i < count; ++i)
        args.push_back(std::to_string(records[i].group) + ":" + records[i].name + ":" + records[i].number);
    hostenv::RecordCall("FUDOMNG_DLGOPEN", std::move(args));
    if (const int scripted = hostenv::ScriptedResult("FUDOMNG_DLGOPEN", kNoScript); scripted != kNoScript)
        return scripted;
    if (!records || count <= 0) return 0;
    std::vector<FUDOREC> edited(records, records + count);
    int result = 0;
    {
        TNumberDialog dialog(window, title, edited);
        result = dialog.Execute();
    }
    if (result != IDOK) return 0;
    std::memcpy(records, edited.data(), edited.size() * sizeof(FUDOREC));
    return 1;
}
