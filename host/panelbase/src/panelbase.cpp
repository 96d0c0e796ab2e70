// TDialogX and DLGX_MESSAGEBOX on the GUI class library. The look, keyboard
// handling and answers belong to the GUI layer and its scripted user; this
// adds the fill hook, the base operations and the host call record.
#include "panelbase.h"

#include <cstdio>
#include <string>

#include "hostenv/control.h"
#include "win/user.h"

namespace {
std::string Hex(const void* p) {
    if (!p) return "0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}
}  // namespace

TDialogX::TDialogX(owl::TWindow* parent, const owl::TResId& resId, owl::TModule* module)
    : owl::TDialog(parent, resId, module) {}

TDialogX::~TDialogX() = default;

int TDialogX::Execute() {
    const owl::TResId& id = GetTemplateId();
    hostenv::RecordCall("TDialogX::Execute", {id.IsInt() ? id.Key() : id.Name()});
    return owl::TDialog::Execute();
}

LRESULT TDialogX::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    return owl::TDialog::EvCommand(id, hwndCtl, notifyCode);
}

void TDialogX::SetItems(int /*phase*/) {}

void TDialogX::SetupWindow() {
    owl::TDialog::SetupWindow();
    SetItems(1);
}

void TDialogX::CleanupWindow() { owl::TDialog::CleanupWindow(); }

void TDialogX::NextControl(int id) {
    HWND next = ::GetNextDlgTabItem(GetHandle(), GetDlgItem(id), FALSE);
    if (next) ::SetFocus(next);
}

void TDialogX::UpdateItem(int id) {
    HWND item = GetDlgItem(id);
    if (!item) return;
    ::InvalidateRect(item, nullptr, TRUE);
    ::UpdateWindow(item);
}

extern "C" int DLGX_MESSAGEBOX(HWND owner, const char* text, const char* caption, unsigned flags) {
    hostenv::RecordCall("DLGX_MESSAGEBOX", {Hex(owner), text ? text : "(null)", caption ? caption : "(null)",
                                            std::to_string(flags)});
    return ::MessageBox(owner, text ? text : "", caption ? caption : "", flags);
}
