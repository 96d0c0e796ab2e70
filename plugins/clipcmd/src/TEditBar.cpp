// The paste edit bar: a captionless bar laid over the page window's message
// bar while the user places a pasted picture. Its three edits take the scale
// or the width or height of the picture; Enter and Tab move between them, the
// system keys are kept from the edits, and a value is taken over when its edit
// loses the focus, with the cursor told before and after so that it can take
// its preview down and draw it again at the new size. Also the save-file
// chooser of the copy commands.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "clipcmd/ClipCmd.h"
#include "owl/gdiobjects.h"
#include "owl/module.h"
#include "win/user.h"

namespace {

owl::TControlTemplate Ctl(owl::TCtlKind kind, int id, const char* text, int x, int y, int w, int h) {
    return {kind, id, text, owl::DlgUnitsX(x), owl::DlgUnitsY(y), owl::DlgUnitsX(w), owl::DlgUnitsY(h),
            0,    0,  ""};
}

// Each label leaves room in its blanks for the edit laid over it.
const owl::TResources kResources("ClipCmd", [](owl::TResources& r) {
    using K = owl::TCtlKind;
    owl::TDialogTemplate bar;
    bar.name = "EditBar";
    bar.caption = "";
    bar.w = owl::DlgUnitsX(490);
    bar.h = owl::DlgUnitsY(12);
    bar.style = WS_CHILD;
    bar.controls = {
        Ctl(K::Static, -1, " スケール：　　　　　　　倍", 2, 2, 150, 9),
        Ctl(K::Edit, TEditBar::IDC_SCALE, "", 46, 1, 52, 10),
        Ctl(K::Static, -1, " ＤＸ ：        　　　　ｍｍ", 164, 2, 150, 9),
        Ctl(K::Edit, TEditBar::IDC_DX, "", 198, 1, 60, 10),
        Ctl(K::Static, -1, " ＤＹ ：        　　　　ｍｍ", 326, 2, 150, 9),
        Ctl(K::Edit, TEditBar::IDC_DY, "", 360, 1, 60, 10),
    };
    r.Dialog(bar);
});

owl::TModule& ClipCmdModule() {
    static owl::TModule module("ClipCmd", false);
    return module;
}

const int kEdits[] = {TEditBar::IDC_SCALE, TEditBar::IDC_DX, TEditBar::IDC_DY};

// The edits' own window procedure, saved the first time they are subclassed.
WNDPROC g_editProc = nullptr;

// The edits' key procedure: Enter and Tab move the focus on (with Shift back)
// among the bar's controls, or to the message bar when there is no other; the
// key then goes on to the edit. System keys stop here.
LRESULT EditKeyProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_SYSDEADCHAR:
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_RETURN || wp == VK_TAB) {
                const HWND bar = ::GetParent(edit);
                const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
                const HWND next = ::GetNextDlgTabItem(bar, edit, back ? TRUE : FALSE);
                ::SetFocus(next && next != edit ? next : ::GetParent(bar));
            }
            break;
        default:
            break;
    }
    return g_editProc ? ::CallWindowProc(g_editProc, edit, msg, wp, lp) : 0;
}

double Limit(double scale) { return std::min(100.0, std::max(0.01, scale)); }

}  // namespace

DEFINE_RESPONSE_TABLE1(TEditBar, TDialogX)
EV_WM_ERASEBKGND
END_RESPONSE_TABLE

TEditBar::TEditBar(owl::TWindow* parent, XPSW* page, GCSR* cursor, PT* size)
    : TDialogX(parent, "EditBar", &ClipCmdModule()), page(page), cursor(cursor), size(size) {}

TEditBar::~TEditBar() { Destroy(0); }

void TEditBar::SetupWindow() {
    TDialogX::SetupWindow();
    for (int id : kEdits) {
        const HWND edit = GetDlgItem(id);
        if (!edit) continue;
        const auto old = reinterpret_cast<WNDPROC>(
            ::SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EditKeyProc)));
        if (!g_editProc) g_editProc = old;
    }
    if (owl::TWindow* bar = Parent()) {
        const owl::TRect c = bar->GetClientRect();
        MoveWindow(0, 0, c.Width(), c.Height());
    }
    start = *size;
    ShowValues(1.0);
    if (const HWND scale = GetDlgItem(IDC_SCALE)) ::SetFocus(scale);
}

void TEditBar::CleanupWindow() {
    for (int id : kEdits)
        if (const HWND edit = GetDlgItem(id); edit && g_editProc)
            ::SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_editProc));
    TDialogX::CleanupWindow();
}

bool TEditBar::EvEraseBkgnd(HDC dc) {
    owl::TBrush grey(RGB(192, 192, 192));
    const owl::TRect client = GetClientRect();
    ::FillRect(dc, &client, grey);
    return true;
}

void TEditBar::CloseWindow(int retVal) {
    active = 0;
    TDialogX::CloseWindow(retVal);
}

LRESULT TEditBar::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (active && id >= IDC_SCALE && id <= IDC_DY) {
        if (notifyCode == EN_SETFOCUS) {
            ::PostMessage(GetDlgItem(static_cast<int>(id)), EM_SETSEL, 0, 0x7FFF0000);
        } else if (notifyCode == EN_KILLFOCUS) {
            char text[21] = {};  // the entry is read up to 20 characters
            ::GetDlgItemText(GetHandle(), static_cast<int>(id), text, sizeof text);
            TakeOver(static_cast<int>(id), text);
        }
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

std::string TEditBar::Text(int id) const {
    std::vector<char> buf(64, '\0');
    ::GetDlgItemText(GetHandle(), id, buf.data(), static_cast<int>(buf.size()));
    return buf.data();
}

void TEditBar::ShowValues(double scale) {
    scale_ = scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", scale);
    ::SetDlgItemText(GetHandle(), IDC_SCALE, buf);
    std::snprintf(buf, sizeof buf, "%.2f", size->x);
    ::SetDlgItemText(GetHandle(), IDC_DX, buf);
    std::snprintf(buf, sizeof buf, "%.2f", size->y);
    ::SetDlgItemText(GetHandle(), IDC_DY, buf);
}

void TEditBar::Tell(UINT msg) {
    if (cursor && cursor->window) ::SendMessage(cursor->window, msg, 0, 0);
}

void TEditBar::TakeOver(int id, const char* text) {
    if (!active || id < IDC_SCALE || id > IDC_DY) return;
    double v = std::fabs(std::strtod(text ? text : "", nullptr));
    double scale;
    if (id == IDC_SCALE) {
        scale = Limit(v);
    } else {
        if (v == 0) v = 1;
        const double base = id == IDC_DX ? start.x : start.y;
        scale = base != 0 ? Limit(v / base) : scale_;
    }
    Tell(0x805);
    // The host's rounding mode 5: halves away from zero.
    size->x = __Round(start.x * scale, 2, 5);
    size->y = __Round(start.y * scale, 2, 5);
    Tell(0x804);
    ShowValues(scale);
}

TSaveMetaFile::TSaveMetaFile(const char* proposed) {
    if (proposed && *proposed) {
        std::vector<char> dir(std::strlen(proposed) + 4, '\0');
        I_GETONLYPATH(dir.data(), proposed);
        dir_ = dir.data();
    }
}

const char* TSaveMetaFile::Filter() { return "拡張Windowsﾒﾀﾌｧｲﾙ (*.emf)\0*.emf\0すべてのﾌｧｲﾙ (*.*)\0*.*\0"; }
