// The progress meter: the dialog template "OUTPUTMETERDLGEX", the bar control,
// and the step driver that runs a whole job inside the dialog's setup, handling
// window messages and the 中止 button between two steps.
#include "MeterDlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "owl/gdiobjects.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "win/sjis.h"
#include "win/user.h"

namespace {

// Dialog units to pixels (the template's font gives about 3/2 across, 13/8 down).
int Dx(int du) { return du * 3 / 2; }
int Dy(int du) { return du * 13 / 8; }

const owl::TResources kResources("UnitReg", [](owl::TResources& r) {
    owl::TDialogTemplate t;
    t.name = "OUTPUTMETERDLGEX";
    t.caption = "";
    t.w = Dx(240);
    t.h = Dy(83);
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.controls = {
        {owl::TCtlKind::Static, 101, "", Dx(10), Dy(5), Dx(220), Dy(24), WS_BORDER},
        {owl::TCtlKind::Static, 100, "", Dx(20), Dy(12), Dx(200), Dy(10), SS_CENTER},
        {owl::TCtlKind::Custom, 99, "", Dx(10), Dy(35), Dx(220), Dy(20), WS_BORDER, 0, "MeterCtl"},
        {owl::TCtlKind::Button, 98, "中断", Dx(88), Dy(60), Dx(64), Dy(18), WS_TABSTOP},
    };
    r.Dialog(t);
});

owl::TModule& OwnModule() {
    static owl::TModule module("UnitReg", false);
    return module;
}

// Handles the pending window messages; at most `limit` of them (0: all).
void PumpPending(int attempts) {
    MSG msg;
    for (int i = 0; attempts == 0 || i < attempts; ++i) {
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (attempts == 0) break;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Whether the scripted user has an answer for the meter dialog.
bool ScriptedMeterAnswer() {
    for (const std::string& p : owl::ScriptedUser().Pending())
        if (sjis::EqualsNoCase(p, "dialog OUTPUTMETERDLGEX")) return true;
    return false;
}

}  // namespace

// ---- TMeter ----

TMeter::TMeter(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : owl::TControl(parent, resourceId, module) {}

void TMeter::SetValue(unsigned short value, bool repaint) {
    if (value > 100) value = 100;
    if (value == value_) return;
    value_ = value;
    if (repaint && GetHandle()) {
        Invalidate(false);
        UpdateWindow();
    }
}

COLORREF TMeter::RestColor() { return 0xFFFFFF; }
COLORREF TMeter::BarColor() { return 0xFFC0C0; }
COLORREF TMeter::TextColor() { return 0x000080; }

void TMeter::Paint(owl::TDC& dc, bool, owl::TRect& rect) {
    const owl::TRect bar(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    const int w = bar.Width() * value_ / 100;
    dc.SelectStockObject(NULL_PEN);
    {
        owl::TBrush rest(RestColor());
        dc.FillRect(owl::TRect(bar.left + w, bar.top, bar.right, bar.bottom), rest);
        owl::TBrush reached(BarColor());
        dc.FillRect(owl::TRect(bar.left, bar.top, bar.left + w, bar.bottom), reached);
    }
    if (value_ != 0 && value_ != 100) {
        dc.SelectStockObject(BLACK_PEN);
        dc.MoveTo(bar.left + w - 1, bar.top);
        dc.LineTo(bar.left + w - 1, bar.bottom);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(value_));
    dc.SetTextColor(TextColor());
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, -1, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

COLORREF UMeter::RestColor() { return 0xFFFFFF; }
COLORREF UMeter::BarColor() { return 0x0000FF; }
COLORREF UMeter::TextColor() { return 0xFF0000; }

// ---- TBaseDlgEx ----

TBaseDlgEx::TBaseDlgEx(owl::TWindow* parent, const char* caption, owl::TModule* module)
    : TDialogX(parent, "OutputMeterDlgEx", module), meter_(new UMeter(this, module)) {
    SetCaption(caption ? caption : "");
}

TBaseDlgEx::~TBaseDlgEx() { Destroy(); }

void TBaseDlgEx::SetupWindow() {
    TDialogX::SetupWindow();
    if (owl::TWindow* b = ChildWithId(98)) b->SetWindowText("中止");
    Show(SW_SHOW);
}

void TBaseDlgEx::ShowStepText(const char* text) {
    if (owl::TWindow* frame = ChildWithId(101)) frame->SetWindowText("");
    if (owl::TWindow* line = ChildWithId(100)) line->SetWindowText(text ? text : "");
}

LRESULT TBaseDlgEx::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    // 1000 carries a value in the control-handle argument, which is safe to
    // read; 1001 would carry a text address, which a message must never be
    // trusted with: ShowStepText is the typed way to show a text.
    if (id == 1000)
        meter_->SetValue(static_cast<unsigned short>(reinterpret_cast<uintptr_t>(hwndCtl) & 0xFFFF), true);
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

// ---- TMeterDlgEx ----

TMeterDlgEx::TMeterDlgEx(owl::TWindow* parent, TMeterLoop* job, const char* caption, owl::TModule* module)
    : TBaseDlgEx(parent, caption, module), job_(job) {}

LRESULT TMeterDlgEx::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (id == 98 && notifyCode == 0 &&
        DLGX_MESSAGEBOX(GetHandle(), "処理を中止します。よろしいですか？", "確認", MB_YESNO) == IDYES)
        abort_ = 1;
    return TBaseDlgEx::EvCommand(id, hwndCtl, notifyCode);
}

void TMeterDlgEx::SetupWindow() {
    TBaseDlgEx::SetupWindow();
    bool userActed = false;
    for (;;) {
        short percent = 0;
        char text[80] = {};
        if (!job_ || job_->Step(&percent, text, sizeof text) == 0) {
            Destroy(IDOK);
            return;
        }
        text[sizeof text - 1] = '\0';
        PumpPending(0);
        // The scripted user acts on the dialog once it shows, as a person
        // would click 中止 while the job runs.
        if (!userActed && ScriptedMeterAnswer()) {
            userActed = true;
            owl::ScriptedUser().OnDialog(*this);
            PumpPending(0);
        }
        if (job_->failed || abort_) {
            Destroy(IDCANCEL);
            return;
        }
        meter_->SetValue(static_cast<unsigned short>(percent < 0 ? 0 : percent), true);
        if (text[0]) ShowStepText(text);
    }
}

bool RunMeterDialog(owl::TWindow* parent, TMeterLoop* job, const char* caption) {
    PumpPending(10);
    TMeterDlgEx dialog(parent, job, caption, &OwnModule());
    return dialog.Execute() == IDOK;
}
