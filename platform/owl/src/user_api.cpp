// The Windows window, dialog-item, menu, cursor, key and metrics calls on the
// headless window model. Window classes registered by RegisterClass make
// plain windows whose procedure is the class's; the standard control class
// names make the matching owl control.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "internal.h"
#include "owl/control.h"
#include "owl/dialog.h"
#include "owl/foreign.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "win/runtime.h"
#include "win/sjis.h"

using owl::TWindow;
using owl::detail::S;
using owl::detail::SlotOf;

namespace {

// Keeps a copy of the registered WNDCLASS and the class name as the caller spelled it. The map key
// is upper-cased, but GetClassName reports this spelling.
struct ClassInfo {
    WNDCLASS wc;
    std::string name;
};
// The registry of RegisterClass classes, keyed by upper-ASCII name so lookups ignore ASCII case.
// It is a function-local static, so it is built on first use.
std::map<std::string, ClassInfo>& Classes() {
    static std::map<std::string, ClassInfo> classes;
    return classes;
}

// A window of a registered class: the class procedure handles its messages
// and DefWindowProc gives TWindow's defaults.
class TClassWindow : public TWindow {
public:
    // Keeps the registered spelling of the class name and the class procedure. Both are fixed here
    // and nothing in this file changes them later.
    TClassWindow(TWindow* parent, const std::string& cls, WNDPROC proc) : TWindow(parent), class_(cls), proc_(proc) {}
    const char* GetClassName() override { return class_.c_str(); }
    // Every message goes to the class procedure with this window's handle. The procedure gets
    // TWindow's defaults by calling DefWindowProc below, which forwards to TWindow::DefWindowProc.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override { return proc_(GetHandle(), msg, wp, lp); }

private:
    std::string class_;
    WNDPROC proc_;
};

// Copies at most size-1 bytes, stopping where sjis::CutPoint says for that limit, then
// NUL-terminates. It returns the bytes copied, not counting the terminator. For example, size 1
// gives a limit of 0, so buf becomes "" and the result is 0. A null buf or a size of 0 or less
// writes nothing.
size_t CopyOut(const std::string& s, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    const size_t n = sjis::CutPoint(s, static_cast<size_t>(size - 1));
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    return n;
}

// Maps a handle to its model window. Every caller treats a null result as an unknown handle and
// fails the call.
TWindow* W(HWND h) { return owl::GetWindowPtr(h); }

// Finds the dialog's child whose control id matches. It is null when the dialog handle is unknown
// or no child has that id.
TWindow* Item(HWND dialog, int id) {
    TWindow* d = W(dialog);
    return d ? d->ChildWithId(id) : nullptr;
}

}  // namespace

// Fails with 0 on a null WNDCLASS, a missing name or a missing procedure. It also fails on a name
// already registered in any letter case. The atom is 0xC000 plus the map size after insertion, so
// the first class gets 0xC001.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    const std::string key = sjis::UpperAscii(wc->lpszClassName);
    if (Classes().count(key)) return 0;
    Classes()[key] = ClassInfo{*wc, wc->lpszClassName};
    return static_cast<ATOM>(0xC000 + Classes().size());
}

// The instance is ignored. Returns TRUE only if an entry was erased. Windows already made from the
// class keep the procedure they copied.
BOOL UnregisterClass(LPCSTR name, HINSTANCE) { return name && Classes().erase(sjis::UpperAscii(name)) ? TRUE : FALSE; }

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU menu_or_id, HINSTANCE, LPVOID param) {
    // With no class name there is nothing to look up, so creation fails.
    if (!class_name) return nullptr;
    // A top-level window's default place and size, as the window manager gives them.
    if (x == CW_USEDEFAULT) x = y = 0;
    // When the width is CW_USEDEFAULT, the height is replaced too, whatever value was passed for
    // it.
    if (w == CW_USEDEFAULT) {
        w = 640;
        h = 480;
    }
    TWindow* parent_window = W(parent);
    // A parent handle that is given but unknown fails creation rather than quietly making a
    // top-level window.
    if (parent && !parent_window) return nullptr;
    const std::string key = sjis::UpperAscii(class_name);
    // For a child window, menu_or_id carries the control id. For a top-level window it is a menu
    // handle, and the id stays 0.
    const int id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<uintptr_t>(menu_or_id)) : 0;
    // The built-in control names are checked before registered classes, so a registered class with
    // one of these names is never used here.
    static const std::map<std::string, owl::TCtlKind> builtin = {
        {"EDIT", owl::TCtlKind::Edit},          {"STATIC", owl::TCtlKind::Static},
        {"LISTBOX", owl::TCtlKind::ListBox},    {"COMBOBOX", owl::TCtlKind::ComboBox},
        {"SCROLLBAR", owl::TCtlKind::ScrollBar}, {"SYSLISTVIEW32", owl::TCtlKind::ListView},
        {"BUTTON", owl::TCtlKind::Button}};
    TWindow* win = nullptr;
    if (auto b = builtin.find(key); b != builtin.end()) {
        owl::TCtlKind kind = b->second;
        // The button kind comes from the BS_TYPEMASK bits. BS_AUTOCHECKBOX gives CheckBox,
        // BS_AUTORADIOBUTTON gives RadioButton, BS_GROUPBOX gives GroupBox, and any other type,
        // such as a push button, stays Button.
        if (kind == owl::TCtlKind::Button) {
            const DWORD t = style & BS_TYPEMASK;
            kind = (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE)
                       ? owl::TCtlKind::CheckBox
                   : (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) ? owl::TCtlKind::RadioButton
                   : t == BS_GROUPBOX                                  ? owl::TCtlKind::GroupBox
                                                                       : owl::TCtlKind::Button;
        }
        win = owl::MakeControl(parent_window, kind, id);
    } else if (auto c = Classes().find(key); c != Classes().end()) {
        // A registered class gets a plain window carrying the registered spelling of the name and
        // the class procedure.
        win = new TClassWindow(parent_window, c->second.name, c->second.wc.lpfnWndProc);
    } else {
        // A name that is neither built in nor registered fails creation.
        return nullptr;
    }
    // The attributes and title are set before Create, so Create runs with them in place.
    win->Attr.Style = style;
    win->Attr.ExStyle = ex_style;
    win->Attr.X = x;
    win->Attr.Y = y;
    win->Attr.W = w;
    win->Attr.H = h;
    win->Attr.Id = id;
    win->Attr.Param = param;
    // Only a top-level window takes menu_or_id as its menu.
    if (!(style & WS_CHILD)) win->Attr.Menu = menu_or_id;
    if (title) win->SetWindowText(title);
    struct Owner : TWindow {
        // Sets owned_by_handle_ through a local subclass of TWindow.
        static void Mark(TWindow& w, bool v) { static_cast<Owner&>(w).owned_by_handle_ = v; }
    };
    // Without a parent object nothing else owns it: it goes with its handle.
    if (!parent_window) Owner::Mark(*win, true);
    // If Create fails, a parentless window was marked as owned by its handle, so it is left to
    // owl::detail::DeleteGraveyard. A window with a parent object is deleted directly.
    if (!win->Create()) {
        if (!parent_window) owl::detail::DeleteGraveyard();
        else delete win;
        return nullptr;
    }
    HWND hwnd = win->GetHandle();
    // Recording the menu in the handle's slot is what lets GetMenu return it.
    if (hwnd && !(style & WS_CHILD) && menu_or_id) SlotOf(hwnd)->menu = menu_or_id;
    return hwnd;
}

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int w, int h, HWND parent,
                  HMENU menu_or_id, HINSTANCE instance, LPVOID param) {
    // Same as CreateWindowEx with no extended style.
    return CreateWindowEx(0, class_name, title, style, x, y, w, h, parent, menu_or_id, instance, param);
}

BOOL DestroyWindow(HWND h) {
    TWindow* w = W(h);
    if (!w) return FALSE;
    // Destroy takes a result code; plain windows pass 0, while EndDialog passes the dialog's
    // result.
    w->Destroy(0);
    return TRUE;
}

BOOL IsWindow(HWND h) {
    // Unlike the W checks below, this also accepts another process's published window for as long
    // as it stays alive.
    return SlotOf(h) != nullptr || (owl::detail::IsForeign(h) && owl::detail::ForeignAlive(h));
}
// Each of these returns FALSE for an unknown handle and otherwise forwards to the model window.
BOOL IsWindowVisible(HWND h) { return W(h) && W(h)->IsWindowVisible(); }
BOOL IsWindowEnabled(HWND h) { return W(h) && W(h)->IsWindowEnabled(); }
BOOL IsZoomed(HWND h) { return W(h) && W(h)->IsZoomed(); }
BOOL IsIconic(HWND h) { return W(h) && W(h)->IsIconic(); }
BOOL ShowWindow(HWND h, int cmd) { return W(h) && W(h)->Show(cmd); }
BOOL EnableWindow(HWND h, BOOL enable) { return W(h) && W(h)->EnableWindow(enable != 0); }

BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint) {
    return W(h) && W(h)->MoveWindow(x, y, w, hgt, repaint != 0);
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int w, int hgt, UINT flags) {
    return W(h) && W(h)->SetWindowPos(after, x, y, w, hgt, flags);
}

BOOL GetWindowRect(HWND h, RECT* r) {
    // On failure *r is left untouched.
    if (!W(h) || !r) return FALSE;
    *r = W(h)->GetWindowRect();
    return TRUE;
}

BOOL GetClientRect(HWND h, RECT* r) {
    if (!W(h) || !r) return FALSE;
    *r = W(h)->GetClientRect();
    return TRUE;
}

namespace {
// The client origin in screen terms is the window's top-left plus its non-client insets. A window
// at (100,50) with insets left 4 and top 23 has its client origin at (104,73). ClientToScreen adds
// this and ScreenToClient subtracts it, so a round trip gives back the same point.
POINT ClientOrigin(TWindow* w) {
    const owl::TRect wr = w->GetWindowRect();
    const owl::TRect in = w->NonClientInsets();
    return POINT{wr.left + in.left, wr.top + in.top};
}
}  // namespace

BOOL ClientToScreen(HWND h, POINT* p) {
    if (!W(h) || !p) return FALSE;
    const POINT o = ClientOrigin(W(h));
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* p) {
    if (!W(h) || !p) return FALSE;
    const POINT o = ClientOrigin(W(h));
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}

BOOL SetWindowText(HWND h, LPCSTR text) {
    if (!W(h)) return FALSE;
    // Going through WM_SETTEXT lets the window's own procedure see the change. A null text is sent
    // as an empty string.
    return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND h, LPSTR buf, int size) {
    if (!W(h) || !buf || size <= 0) return 0;
    // The buffer size travels in wParam. The count returned is whatever the WM_GETTEXT handler
    // reports.
    return static_cast<int>(SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND h) { return W(h) ? static_cast<int>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0)) : 0; }

// A registered class reports the name as it was registered, not upper-cased.
int GetClassName(HWND h, LPSTR buf, int size) { return W(h) ? static_cast<int>(CopyOut(W(h)->GetClassName(), buf, size)) : 0; }

HWND GetParent(HWND h) { return W(h) ? W(h)->GetParentH() : nullptr; }

HWND GetWindow(HWND h, UINT cmd) {
    TWindow* w = W(h);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) {
        // GW_CHILD gives the first child in Children() order that has a handle.
        for (TWindow* c : w->Children())
            if (c->GetHandle()) return c->GetHandle();
        return nullptr;
    }
    // Sibling commands need a parent object. A top-level window returns null for every other
    // command, including GW_OWNER.
    if (!w->Parent()) return nullptr;
    // Siblings are the parent's children that have handles, in Children() order.
    std::vector<HWND> sibs;
    for (TWindow* c : w->Parent()->Children())
        if (c->GetHandle()) sibs.push_back(c->GetHandle());
    auto it = std::find(sibs.begin(), sibs.end(), h);
    switch (cmd) {
    case GW_HWNDFIRST: return sibs.front();
    case GW_HWNDLAST: return sibs.back();
    case GW_HWNDNEXT: return (it + 1) < sibs.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it > sibs.begin() ? *(it - 1) : nullptr;
    // The owner reported is the parent's handle.
    case GW_OWNER: return w->GetParentH();
    default: return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    TWindow* c = Item(dialog, id);
    return c ? c->GetHandle() : nullptr;
}

// Top-level windows made by CreateWindowEx have id 0.
int GetDlgCtrlID(HWND h) { return W(h) ? W(h)->Attr.Id : 0; }

HWND FindWindow(LPCSTR class_name, LPCSTR title) {
    // Only top-level windows are searched. The class name is matched ignoring case and the title
    // exactly; a null argument matches any window.
    for (HWND h : owl::AllWindows()) {
        TWindow* w = W(h);
        if (!w || (w->Attr.Style & WS_CHILD)) continue;
        if (class_name && !sjis::EqualsNoCase(w->GetClassName(), class_name)) continue;
        if (title && w->GetText() != title) continue;
        return h;
    }
    // Another process's published window of the class.
    return title ? nullptr : owl::detail::FindForeignWindow(class_name);
}

// Only checks that the handle is a live window; no stacking order is kept.
BOOL SetForegroundWindow(HWND h) { return IsWindow(h); }
BOOL BringWindowToTop(HWND h) { return IsWindow(h); }
HWND GetDesktopWindow() { return nullptr; }

LONG_PTR GetWindowLong(HWND h, int index) {
    // Unknown handles and unknown indexes both give 0, which looks the same as a stored 0.
    owl::detail::Slot* s = SlotOf(h);
    if (!s) return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(s->proc);
    case GWL_ID: return s->window->Attr.Id;
    case GWL_STYLE: return static_cast<LONG_PTR>(s->window->Attr.Style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(s->window->Attr.ExStyle);
    case GWL_USERDATA: return s->user_data;
    default: return 0;
    }
}

LONG_PTR SetWindowLong(HWND h, int index, LONG_PTR value) {
    owl::detail::Slot* s = SlotOf(h);
    if (!s) return 0;
    // The old value is read first so the previous value can be returned. A zero GWL_WNDPROC is
    // ignored but still returns the current procedure.
    const LONG_PTR old = GetWindowLong(h, index);
    switch (index) {
    case GWL_WNDPROC:
        if (value) s->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_ID: s->window->Attr.Id = static_cast<int>(value); break;
    case GWL_STYLE: s->window->Attr.Style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: s->window->Attr.ExStyle = static_cast<DWORD>(value); break;
    case GWL_USERDATA: s->user_data = value; break;
    default: return 0;
    }
    return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // A null procedure yields 0 without any call.
    return proc ? proc(h, msg, wp, lp) : 0;
}

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TWindow* w = W(h);
    // This is how class procedures fall through to TWindow's default handling.
    return w ? w->DefWindowProc(msg, wp, lp) : 0;
}

BOOL SetProp(HWND h, LPCSTR name, HANDLE value) {
    owl::detail::Slot* s = SlotOf(h);
    if (!s || !name) return FALSE;
    // Setting an existing name again overwrites its value.
    s->props[name] = value;
    return TRUE;
}

HANDLE GetProp(HWND h, LPCSTR name) {
    owl::detail::Slot* s = SlotOf(h);
    if (!s || !name) return nullptr;
    auto it = s->props.find(name);
    return it == s->props.end() ? nullptr : it->second;
}

// Returns the value that was removed, or null when the name was not set.
HANDLE RemoveProp(HWND h, LPCSTR name) {
    owl::detail::Slot* s = SlotOf(h);
    if (!s || !name) return nullptr;
    auto it = s->props.find(name);
    if (it == s->props.end()) return nullptr;
    HANDLE v = it->second;
    s->props.erase(it);
    return v;
}

DWORD GetWindowThreadProcessId(HWND h, DWORD* pid) {
    // For a foreign window the process id is written even if that window has died; only the return
    // value shows whether it is alive.
    if (owl::detail::IsForeign(h)) {
        if (pid) *pid = owl::detail::ForeignProcessId(h);
        return owl::detail::ForeignAlive(h) ? 1 : 0;
    }
    if (!IsWindow(h)) return 0;
    // A local window belongs to this process, and any live one returns 1.
    if (pid) *pid = static_cast<DWORD>(getpid());
    return 1;
}

// ---- dialog items -----------------------------------------------------------------

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    TWindow* c = Item(dialog, id);
    return c && SetWindowText(c->GetHandle(), text);
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buf, int size) {
    TWindow* c = Item(dialog, id);
    // A missing item still empties the buffer when there is room for it.
    if (!c) {
        if (buf && size > 0) buf[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(c->GetHandle(), buf, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    // With is_signed, the bits are read as an int. So 0xFFFFFFFF is written as "-1" when signed
    // and as "4294967295" when not.
    const std::string s = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, s.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed) {
    char buf[64];
    // GetDlgItemText always NUL-terminates buf, and empties it for a missing item, so the parse
    // below reads a valid string. A missing item therefore parses as empty and fails.
    GetDlgItemText(dialog, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ') ++p;
    bool neg = false;
    // A sign is accepted only in signed mode, and leading and trailing spaces are skipped, but not
    // tabs.
    if (is_signed && (*p == '-' || *p == '+')) neg = *p++ == '-';
    long long v = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && v <= 0xFFFFFFFFLL) v = v * 10 + (*p++ - '0');
    while (*p == ' ') ++p;
    // Parsing stops once v passes 0xFFFFFFFF, so the long long cannot overflow. Any digits left
    // over then fail the end check. The signed limit is 2147483647, or 2147483648 when negative.
    // So "-2147483648" is good and returns 0x80000000, while " 12 " gives 12 and "12a" or "" fail.
    const bool good = p != digits && *p == 0 && v <= (is_signed ? 0x7FFFFFFFLL + (neg ? 1 : 0) : 0xFFFFFFFFLL);
    if (ok) *ok = good;
    if (!good) return 0;
    return static_cast<UINT>(neg ? -v : v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    TWindow* c = Item(dialog, id);
    // The comma expression ignores BM_SETCHECK's result, so this is TRUE whenever the item exists.
    return c && (SendMessage(c->GetHandle(), BM_SETCHECK, check, 0), TRUE);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    TWindow* c = Item(dialog, id);
    return c ? static_cast<UINT>(SendMessage(c->GetHandle(), BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!W(dialog)) return FALSE;
    // Every id from first to last inclusive is set, and missing ids are skipped. A check outside
    // the range unchecks them all, and first > last changes nothing but still returns TRUE.
    for (int id = first; id <= last; ++id) CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
    TWindow* c = Item(dialog, id);
    return c ? SendMessage(c->GetHandle(), msg, wp, lp) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    TWindow* d = W(dialog);
    if (!d) return nullptr;
    std::vector<HWND> stops;
    // Tab stops are the children with handles that have WS_TABSTOP and are visible and enabled, in
    // Children() order.
    for (TWindow* c : d->Children())
        if (c->GetHandle() && (c->Attr.Style & WS_TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled())
            stops.push_back(c->GetHandle());
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    // A control that is not a tab stop starts from the last stop (previous) or the first. Moving
    // past either end wraps around.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    if (previous) return it == stops.begin() ? stops.back() : *(it - 1);
    return (it + 1) == stops.end() ? stops.front() : *(it + 1);
}

BOOL EndDialog(HWND dialog, int result) {
    // Only TDialog windows can be ended; the result is handed to Destroy.
    auto* d = dynamic_cast<owl::TDialog*>(W(dialog));
    if (!d) return FALSE;
    d->Destroy(result);
    return TRUE;
}

// ---- keys, cursors, metrics -------------------------------------------------------------

SHORT GetAsyncKeyState(int vk) { return owl::ScriptedUser().IsKeyDown(vk) ? static_cast<SHORT>(0x8000) : 0; }
// Both key calls report only the pressed bit from the scripted user, with no toggle state.
SHORT GetKeyState(int vk) { return GetAsyncKeyState(vk); }

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // An integer id with no instance is returned as the handle itself.
    if (IS_INTRESOURCE(name) && !instance) return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name));
    owl::TModule* m = owl::TModule::FromHandle(instance);
    const owl::TResId id(name);
    if (!m || !m->FindCursor(id)) return nullptr;
    // A resource cursor's handle is stable per module and id.
    static std::map<std::string, uintptr_t> handles;
    const std::string key = m->GetName() + "|" + id.Key();
    auto it = handles.find(key);
    // Handles are handed out per module name and resource id, starting at 0x40000 and stepping by
    // 8 in order of first load. The first is 0x40000, the next 0x40008, and a repeat load returns
    // the same handle.
    if (it == handles.end()) it = handles.emplace(key, 0x40000 + handles.size() * 8).first;
    return reinterpret_cast<HCURSOR>(it->second);
}

HCURSOR SetCursor(HCURSOR cursor) {
    // The current cursor lives in the shared state; the old one is returned.
    HCURSOR old = S().cursor;
    S().cursor = cursor;
    return old;
}

// No lookup is done and the instance is ignored. The name's pointer value is ORed with 0x50000, so
// id 1 gives 0x50001.
HICON LoadIcon(HINSTANCE, LPCSTR name) { return reinterpret_cast<HICON>(reinterpret_cast<uintptr_t>(name) | 0x50000); }

BOOL MessageBeep(UINT) {
    // The beep is reported to the scripted user instead of making a sound.
    owl::ScriptedUser().OnBeep();
    return TRUE;
}

int GetSystemMetrics(int index) {
    // Screen sizes come from win::GetScreenMetrics; every other metric here is fixed and unknown
    // indexes give 0.
    const win::ScreenMetrics m = win::GetScreenMetrics();
    switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: return m.width;
    case SM_CYSCREEN: return m.height;
    // Full-screen height is the screen height minus the caption height of 19 that SM_CYCAPTION
    // reports.
    case SM_CYFULLSCREEN: return m.height - 19;
    case SM_CYMAXIMIZED: return m.height;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CYMENU: return 20;
    case SM_CXICON: case SM_CYICON: return 32;
    default: return 0;
    }
}

// ---- menus --------------------------------------------------------------------------------

namespace owl::detail {

Menu* MenuOf(HMENU h) {
    // A menu handle is the key of its entry in the shared menus table; an unknown handle gives
    // null.
    auto it = S().menus.find(reinterpret_cast<uintptr_t>(h));
    return it == S().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu() {
    // Handles count up from next_menu in steps of 0x10, and this code never reuses one.
    const uintptr_t id = S().next_menu;
    S().next_menu += 0x10;
    S().menus[id] = Menu{};
    return reinterpret_cast<HMENU>(id);
}

}  // namespace owl::detail

namespace {

using owl::detail::MenuItem;
using owl::detail::MenuOf;

// The item an (item, flags) pair names, searching submenus for a command.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, size_t* pos = nullptr) {
    owl::detail::Menu* m = MenuOf(menu);
    if (!m) return nullptr;
    // By position, only the given menu's own items are reachable; submenus are not searched.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (pos) *pos = item;
        return &m->items[item];
    }
    // By command, the search is depth-first in item order and the first match wins. Popups and
    // separators never match an id. owner and pos name the menu that actually holds the item,
    // which RemoveMenu and DeleteMenu need.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner) *owner = menu;
            if (pos) *pos = i;
            return &it;
        }
        if (it.flags & MF_POPUP)
            if (MenuItem* sub = FindItem(it.popup, item, flags, owner, pos)) return sub;
    }
    return nullptr;
}

// Each nested template gets its own new menu, built first and linked as the popup. Only the check,
// gray, disable and separator bits are copied; MF_POPUP comes from a non-empty popup list.
HMENU Build(const std::vector<owl::TMenuItemTemplate>& items) {
    HMENU h = owl::detail::NewMenu();
    for (const auto& t : items) {
        MenuItem mi{t.text, static_cast<UINT>(t.id), t.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR),
                    nullptr};
        if (!t.popup.empty()) {
            mi.flags |= MF_POPUP;
            mi.popup = Build(t.popup);
        }
        // h is looked up again for each item, after any nested Build has added its own menus.
        MenuOf(h)->items.push_back(mi);
    }
    return h;
}

}  // namespace

namespace owl {
HMENU BuildMenu(const TMenuTemplate& t) { return Build(t.items); }
}  // namespace owl

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    owl::TModule* m = owl::TModule::FromHandle(instance);
    if (!m) m = &owl::GlobalModule();
    // An unknown instance falls back to the global module.
    return m->LoadMenu(owl::TResId(name));
}

// Menu bars and popup menus are made the same way.
HMENU CreateMenu() { return owl::detail::NewMenu(); }
HMENU CreatePopupMenu() { return owl::detail::NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
    owl::detail::Menu* m = MenuOf(menu);
    if (!m) return FALSE;
    // Submenu handles are gathered before the entry is erased, since the items are gone
    // afterwards. Each submenu is then destroyed recursively.
    std::vector<HMENU> subs;
    for (auto& it : m->items)
        if (it.popup) subs.push_back(it.popup);
    S().menus.erase(reinterpret_cast<uintptr_t>(menu));
    for (HMENU s : subs) DestroyMenu(s);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
    owl::detail::Menu* m = MenuOf(menu);
    if (!m) return FALSE;
    // A separator always gets empty text. Only the state, separator and popup bits are kept.
    MenuItem mi{text && !(flags & MF_SEPARATOR) ? text : "", 0, flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP), nullptr};
    if (flags & MF_POPUP) {
        // A popup must already exist as a menu. Its handle is linked, not copied, and its item id
        // stays 0.
        if (!MenuOf(reinterpret_cast<HMENU>(id_or_popup))) return FALSE;
        mi.popup = reinterpret_cast<HMENU>(id_or_popup);
    } else {
        mi.id = static_cast<UINT>(id_or_popup);
    }
    m->items.push_back(mi);
    return TRUE;
}

// flags both picks the lookup mode and carries the new MF_CHECKED state. Returns the previous
// checked bit, or 0xFFFFFFFF when the item is not found.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it) return static_cast<DWORD>(-1);
    const DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

// Returns the previous gray and disabled bits, or -1 when the item is not found.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it) return -1;
    const BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it) return static_cast<UINT>(-1);
    // For a popup, the submenu's item count goes above the low byte. For example, a popup of 3
    // items gives (3 << 8) | its low flag bits | MF_POPUP.
    if (it->flags & MF_POPUP) {
        owl::detail::Menu* sub = MenuOf(it->popup);
        return (static_cast<UINT>(sub ? sub->items.size() : 0) << 8) | (it->flags & 0xFF) | MF_POPUP;
    }
    return it->flags;
}

BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) {
    HMENU owner = nullptr;
    size_t pos = 0;
    if (!FindItem(menu, item, flags, &owner, &pos)) return FALSE;
    // The item is erased from the menu that holds it, which may be a submenu when looked up by
    // command. A removed popup's menu stays alive, unlike in DeleteMenu.
    auto& items = MenuOf(owner)->items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(pos));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    HMENU owner = nullptr;
    size_t pos = 0;
    MenuItem* it = FindItem(menu, item, flags, &owner, &pos);
    if (!it) return FALSE;
    // The popup handle is saved before the erase, since it points into the vector being changed.
    HMENU sub = it->popup;
    auto& items = MenuOf(owner)->items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(pos));
    if (sub) DestroyMenu(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    owl::detail::Menu* m = MenuOf(menu);
    // Returns -1 for an unknown menu.
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
    owl::detail::Menu* m = MenuOf(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(pos)];
    // Returns 0xFFFFFFFF for a popup item or a position out of range.
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    owl::detail::Menu* m = MenuOf(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
    // A non-popup item has no popup, so this gives null.
    return m->items[static_cast<size_t>(pos)].popup;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags) {
    MenuItem* it = FindItem(menu, item, flags);
    if (!it) return 0;
    // With no buffer, the text length in bytes is returned.
    if (!buf) return static_cast<int>(it->text.size());
    return static_cast<int>(CopyOut(it->text, buf, size));
}

HMENU GetMenu(HWND h) {
    owl::detail::Slot* s = SlotOf(h);
    return s ? s->menu : nullptr;
}

BOOL SetMenu(HWND h, HMENU menu) {
    owl::detail::Slot* s = SlotOf(h);
    // A null menu is allowed and removes the bar; a handle that is not a known menu fails.
    if (!s || (menu && !MenuOf(menu))) return FALSE;
    s->menu = menu;
    // The menu bar changes the client area.
    TWindow* w = s->window;
    const owl::TRect c = w->GetClientRect();
    // WM_SIZE is sent with the current client size so the window lays itself out again. The width
    // and height are cut to 16 bits.
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.Width()), static_cast<WORD>(c.Height())));
    return TRUE;
}

// There is no bar to draw; this only checks the handle.
BOOL DrawMenuBar(HWND h) { return IsWindow(h); }

BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*) {
    if (!MenuOf(menu)) return FALSE;
    // The scripted user chooses the command, and 0 means nothing was picked. The position and
    // rectangle arguments are ignored.
    const int chosen = owl::ScriptedUser().OnPopupMenu(menu);
    if (chosen == 0) return 0;
    if (flags & TPM_RETURNCMD) return chosen;
    // Without TPM_RETURNCMD, the choice goes to the owner as a posted WM_COMMAND with the id in
    // the low word and notification 0.
    PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buf, int size) {
    owl::TModule* m = owl::TModule::FromHandle(instance);
    // An unknown instance falls back to the global module.
    if (!m) m = &owl::GlobalModule();
    return m->LoadString(id, buf, size);
}
