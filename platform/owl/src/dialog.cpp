// TDialog: controls built from the module's template (binding the aliases
// the dialog made in its constructor), the modal run with the scripted user,
// and the OK/Cancel handlers.
#include "owl/dialog.h"

#include "internal.h"
#include "owl/control.h"
#include "owl/scripted_user.h"
#include "win/sjis.h"

namespace owl {

DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE

TDialog::TDialog(TWindow* parent, const TResId& resId, TModule* module)
    : TWindow(parent, nullptr, module), res_id_(resId) {
    Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
}

TDialog::~TDialog() {
    if (GetHandle()) Destroy(IDCANCEL);
}

namespace {

DWORD KindStyle(TCtlKind kind) {
    switch (kind) {
    case TCtlKind::Button: return BS_PUSHBUTTON | WS_TABSTOP;
    case TCtlKind::DefButton: return BS_DEFPUSHBUTTON | WS_TABSTOP;
    case TCtlKind::OwnerDrawButton: return BS_OWNERDRAW | WS_TABSTOP;
    case TCtlKind::CheckBox: return BS_AUTOCHECKBOX | WS_TABSTOP;
    case TCtlKind::RadioButton: return BS_AUTORADIOBUTTON;
    case TCtlKind::GroupBox: return BS_GROUPBOX;
    case TCtlKind::Edit: return WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    case TCtlKind::ComboBox: return CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL;
    case TCtlKind::ListBox: return LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP;
    case TCtlKind::ListView: return LVS_REPORT | WS_BORDER | WS_TABSTOP;
    case TCtlKind::ScrollBar: return SBS_VERT;
    default: return 0;
    }
}

// The custom-class control of a template: a plain control with that class name.
class TCustomControl : public TControl {
public:
    TCustomControl(TWindow* parent, int id, const std::string& cls) : TControl(parent, id), class_(cls) {}
    const char* GetClassName() override { return class_.c_str(); }

private:
    std::string class_;
};

}  // namespace

void TDialog::BuildControls() {
    if (!template_) return;
    Attr.W = template_->w;
    Attr.H = template_->h;
    Attr.Style = template_->style | (Attr.Style & WS_VISIBLE);
    if (GetCaptionText().empty()) SetWindowText(template_->caption.c_str());
    // Frame around the template's client size.
    const TRect in = NonClientInsets();
    Attr.W += in.left + in.right;
    Attr.H += in.top + in.bottom;
    std::vector<TWindow*> ordered;
    for (size_t i = 0; i < template_->controls.size(); ++i) {
        const TControlTemplate& t = template_->controls[i];
        // Controls without an id of their own (-1) are matched by their place
        // in the template, so a dialog run twice does not make them twice.
        const bool anonymous = t.id == -1 || t.id == 0xFFFF;
        TWindow* c = anonymous ? (i < anonymous_.size() ? anonymous_[i] : nullptr) : ChildWithId(t.id);
        if (!c) {
            c = t.kind == TCtlKind::Custom ? new TCustomControl(this, t.id, t.className) : MakeControl(this, t.kind, t.id);
            if (anonymous) {
                anonymous_.resize(std::max(anonymous_.size(), i + 1), nullptr);
                anonymous_[i] = c;
            }
        }
        c->Attr.Style = (c->Attr.Style & ~(BS_TYPEMASK | WS_TABSTOP)) | WS_CHILD | WS_VISIBLE | KindStyle(t.kind) | t.style;
        if (t.kind == TCtlKind::Static || t.kind == TCtlKind::Custom || t.kind == TCtlKind::ScrollBar)
            c->Attr.Style = WS_CHILD | WS_VISIBLE | KindStyle(t.kind) | t.style;
        c->Attr.X = t.x;
        c->Attr.Y = t.y;
        c->Attr.W = t.w;
        c->Attr.H = t.h;
        if (!t.text.empty() || c->GetCaptionText().empty()) c->SetWindowText(t.text.c_str());
        if (auto* e = dynamic_cast<TEdit*>(c); e && t.limit > 0) e->LimitText(static_cast<UINT>(t.limit));
        ordered.push_back(c);
    }
    // Template order is the tab and transfer order; controls the dialog made
    // that the template does not name keep theirs, after.
    std::vector<TWindow*> rest;
    for (TWindow* c : Children())
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) rest.push_back(c);
    for (TWindow* c : ordered) c->SetParent(nullptr);
    for (TWindow* c : rest) c->SetParent(nullptr);
    for (TWindow* c : ordered) c->SetParent(this);
    for (TWindow* c : rest) c->SetParent(this);
}

bool TDialog::Create() {
    if (GetHandle()) return true;
    if (!template_) template_ = GetModule()->FindDialog(res_id_);
    if (!template_) {
        detail::ReportHandlerError(nullptr, "dialog template not found: " + res_id_.Key());
        return false;
    }
    ended_ = false;
    BuildControls();
    if (!TWindow::Create()) return false;
    if (GetHandle()) Invalidate(true);
    return true;
}

void TDialog::SetupWindow() {
    TWindow::SetupWindow();
    if (!ended_ && GetHandle()) {
        // The first tab stop takes the focus, as the dialog manager does.
        if (HWND first = ::GetNextDlgTabItem(GetHandle(), nullptr, FALSE)) ::SetFocus(first);
    }
}

int TDialog::Execute() {
    modal_ = true;
    result_ = -1;
    ended_ = false;
    Attr.Style |= WS_VISIBLE;  // shown once set up, as a modal dialog is
    const bool made = Create();
    if (!made) {
        modal_ = false;
        return -1;
    }
    if (!ended_) {
        PumpMessages();
        if (!ended_) ScriptedUser().OnDialog(*this);
        PumpMessages();
    }
    if (!ended_) {
        // Nothing may block: press Cancel, then end the run outright.
        if (auto* b = dynamic_cast<TButton*>(ChildWithId(IDCANCEL))) b->Click();
        if (!ended_) Destroy(IDCANCEL);
    }
    modal_ = false;
    return result_;
}

void TDialog::Destroy(int retVal) {
    if (!GetHandle()) return;
    if (modal_ && !ended_) {
        result_ = retVal;
        ended_ = true;
    }
    TWindow::Destroy(retVal);
    ended_ = true;
}

void TDialog::CloseWindow(int retVal) {
    if (!CanClose()) return;
    TransferData(tdGetData);
    Destroy(retVal);
}

void TDialog::CmOk() { CloseWindow(IDOK); }
void TDialog::CmCancel() { Destroy(IDCANCEL); }

int TDialog::DefaultButtonId() const {
    for (TWindow* c : Children())
        if (auto* b = dynamic_cast<TButton*>(c); b && b->IsDefault()) return b->Attr.Id;
    return IDOK;
}

LRESULT TDialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NEXTDLGCTL) {
        HWND target = LOWORD(static_cast<uintptr_t>(lp)) ? reinterpret_cast<HWND>(wp)
                                                         : ::GetNextDlgTabItem(GetHandle(), ::GetFocus(), wp != 0);
        if (target) ::SetFocus(target);
        return 0;
    }
    return TWindow::DefWindowProc(msg, wp, lp);
}

HWND TDialog::GetDlgItem(int id) const {
    TWindow* c = ChildWithId(id);
    return c ? c->GetHandle() : nullptr;
}

}  // namespace owl
