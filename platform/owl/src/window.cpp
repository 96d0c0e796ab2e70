// TWindow and the message machinery: the handle table, creation and
// destruction order, response-table dispatch with its exception boundary,
// the posted-message queue, paints, timers on the virtual clock, and focus.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "owl/dialog.h"
#include "owl/foreign.h"
#include "owl/gdiobjects.h"
#include "owl/module.h"
#include "win/sjis.h"

namespace owl {

// Gives the dispatch code access to TWindow's private state.
struct WindowAccess {
    // Hands out a reference so StdWndProc can save the message being handled, point it at a nested
    // one, and put the saved one back afterwards.
    static const MSG*& Current(TWindow& w) { return w.current_; }
    static void DestroyHandles(TWindow& w, int r) { w.DestroyHandles(r); }
    static bool& SetupFailed(TWindow& w) { return w.setup_failed_; }
    static bool& NeedsPaint(TWindow& w) { return w.needs_paint_; }
    static bool& NeedsErase(TWindow& w) { return w.needs_erase_; }
    static bool OwnedByHandle(TWindow& w) { return w.owned_by_handle_; }
};

namespace detail {

// Function-local static, built on first use; the window table, creation order, posted queue,
// timers, virtual clock, focus, capture and the error list all live in this one object.
State& S() {
    static State s;
    return s;
}

// The handle's numeric value is the map key. Returns nullptr for a handle that was never
// registered or has been unregistered, so callers look the slot up again after any dispatch that
// may have destroyed the window.
Slot* SlotOf(HWND h) {
    auto& m = S().windows;
    auto it = m.find(reinterpret_cast<uintptr_t>(h));
    return it == m.end() ? nullptr : &it->second;
}

// Handles are handed out from next_window in steps of 0x10, so if next_window is N the next two
// windows get N and N+16. The id is also appended to order, and that creation order is what
// NextToPaint and AllWindows walk.
HWND Register(TWindow* window, WNDPROC proc) {
    State& s = S();
    const uintptr_t id = s.next_window;
    s.next_window += 0x10;
    s.windows[id] = Slot{window, proc, 0, {}, nullptr};
    s.order.push_back(id);
    return reinterpret_cast<HWND>(id);
}

// Besides the slot, drops the handle from the creation order and discards its timers and any
// posted messages still queued for it. Focus and capture are cleared without sending WM_KILLFOCUS.
void Unregister(HWND h) {
    State& s = S();
    const uintptr_t id = reinterpret_cast<uintptr_t>(h);
    s.windows.erase(id);
    s.order.erase(std::remove(s.order.begin(), s.order.end(), id), s.order.end());
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == h; }),
                   s.timers.end());
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [&](const MSG& m) { return m.hwnd == h; }),
                  s.queue.end());
    if (s.focus == h) s.focus = nullptr;
    if (s.capture == h) s.capture = nullptr;
}

// The text is kept in the list read by HandlerErrors and is also shown in a message box. The box
// is owned by the window only while its handle is still registered, otherwise by nullptr.
void ReportHandlerError(HWND h, const std::string& what) {
    S().errors.push_back(what);
    ::MessageBox(SlotOf(h) ? h : nullptr, what.c_str(), "エラー", MB_OK | MB_ICONSTOP);
}

// Exception boundary for every message sent into this code. An unknown handle or a slot without a
// procedure yields 0, and an exception thrown by the procedure is reported and also yields 0
// instead of reaching the sender.
LRESULT Dispatch(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Slot* slot = SlotOf(h);
    if (!slot || !slot->proc) return 0;
    WNDPROC proc = slot->proc;
    try {
        return proc(h, msg, wp, lp);
    } catch (const std::exception& e) {
        ReportHandlerError(h, e.what());
    } catch (...) {
        ReportHandlerError(h, "unknown exception in a message handler");
    }
    return 0;
}

// Points current_ at a local copy of the message for the length of WindowProc, so that
// DefaultProcessing inside a handler replays exactly the wParam and lParam that were sent.
LRESULT StdWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Slot* slot = SlotOf(h);
    if (!slot || !slot->window) return 0;
    TWindow* w = slot->window;
    MSG m{h, msg, wp, lp, 0, {0, 0}};
    const MSG* prev = WindowAccess::Current(*w);
    WindowAccess::Current(*w) = &m;
    // Runs on normal return and while an exception unwinds towards Dispatch, so a nested
    // SendMessage always leaves the outer message current again.
    struct Restore {
        HWND h;
        TWindow* w;
        const MSG* prev;
        ~Restore() {
            // The window may have been destroyed by its own handler.
            Slot* s = SlotOf(h);
            // After a handler destroyed the window the slot is gone or holds another object, and w
            // is then left untouched.
            if (s && s->window == w) WindowAccess::Current(*w) = prev;
        }
    } restore{h, w, prev};
    return w->WindowProc(msg, wp, lp);
}

// The list is moved out before anything is deleted, so a destructor that queues more windows adds
// them to a fresh list; those are deleted on the next call. clear puts the moved-from vector into
// a known empty state.
void DeleteGraveyard() {
    auto dead = std::move(S().graveyard);
    S().graveyard.clear();
    for (TWindow* w : dead) delete w;
}

}  // namespace detail

using detail::S;

// ---- response tables ----------------------------------------------------------------

const TResponseTableEntry* TResponseTable::Find(UINT msg, UINT id, UINT code) const {
    // Entries without a handler are skipped. WM_COMMAND, WM_NOTIFY and WM_COMMAND_ENABLE need the
    // message, id and code to match, e.g. a menu WM_COMMAND with id 100 and code 0 only hits an
    // entry {WM_COMMAND, 100, 0}. Any other message takes the first entry with that message.
    for (const auto& e : entries_) {
        if (!e.handler || e.msg != msg) continue;
        if (msg == WM_COMMAND || msg == WM_NOTIFY || msg == WM_COMMAND_ENABLE) {
            if (e.id == id && e.code == code) return &e;
        } else {
            return &e;
        }
    }
    // Own entries win over base tables. Bases are searched depth-first in their listed order, and
    // null bases are skipped.
    for (const TResponseTable* b : bases_)
        if (const TResponseTableEntry* e = b ? b->Find(msg, id, code) : nullptr) return e;
    return nullptr;
}

// Empty table with no bases, so a plain TWindow finds no entry and every message falls through to
// DefWindowProc.
const TResponseTable& TWindow::ResponseTable() {
    static const TResponseTable table({}, {});
    return table;
}

// ---- TWindow --------------------------------------------------------------------------

TWindow::TWindow(TWindow* parent, const char* title, TModule* module) : parent_(parent), module_(module) {
    if (title) title_ = title;
    // The child joins the parent's list at construction time, long before it has a handle. That
    // lets the parent's CreateChildren create it and the parent's destructor delete it.
    if (parent) parent->children_.push_back(this);
}

// The handle goes first, so cleanup and WM_DESTROY run while the whole tree still exists. Each
// child's destructor erases itself from children_, which is what makes the while loop end.
TWindow::~TWindow() {
    if (handle_) Destroy(0);
    while (!children_.empty()) delete children_.back();  // each child leaves the list
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
        parent_->ChildRemoved(this);
    }
}

// Only the child lists change. The handle is neither created nor destroyed, and the window is
// appended at the end of the new parent's list.
void TWindow::SetParent(TWindow* parent) {
    if (parent == parent_) return;
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
        parent_->ChildRemoved(this);
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

HWND TWindow::GetParentH() const { return parent_ ? parent_->handle_ : nullptr; }

// Searches direct children only, in list order, so when two children share an Id the earlier one
// is returned.
TWindow* TWindow::ChildWithId(int id) const {
    for (TWindow* c : children_)
        if (c->Attr.Id == id) return c;
    return nullptr;
}

// Falls back from the window's own module to its nearest ancestor's, then to the running
// application, then to the global module.
TModule* TWindow::GetModule() const {
    if (module_) return module_;
    if (parent_) return parent_->GetModule();
    if (TApplication* app = TApplication::Current()) return app;
    return &GlobalModule();
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

const char* TWindow::GetClassName() { return "OWL_Window"; }

// Calling it again once a handle exists does nothing. A child fails while its parent has no
// handle. The handle is registered before WM_CREATE, so SetupWindow and the children it creates
// can already use it.
bool TWindow::Create() {
    if (handle_) return true;
    if (parent_ && !parent_->handle_) return false;
    handle_ = detail::Register(this, &detail::StdWndProc);
    show_state_ = (Attr.Style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    HWND self = handle_;
    CREATESTRUCT cs{Attr.Param, nullptr, Attr.Menu, GetParentH(), Attr.H, Attr.W, Attr.Y, Attr.X,
                    static_cast<LONG>(Attr.Style), title_.c_str(), GetClassName(), Attr.ExStyle};
    // DefWindowProc sets this true around SetupWindow. If SetupWindow throws, Dispatch swallows
    // the exception and the flag stays true, so the half-built window is destroyed here. A
    // WM_CREATE handler that never reaches DefWindowProc leaves it false.
    setup_failed_ = false;
    detail::Dispatch(self, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (setup_failed_) {
        if (handle_) Destroy(-1);
        return false;
    }
    // The WM_CREATE handler may have destroyed the window, so the handle is tested again before
    // the first WM_SIZE, which carries the client size.
    if (handle_) {
        const TRect c = GetClientRect();
        detail::Dispatch(handle_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.Width()), static_cast<WORD>(c.Height())));
    }
    if (handle_ && (Attr.Style & WS_VISIBLE)) Invalidate(true);
    return true;
}

void TWindow::SetupWindow() {
    // Children get their handles before the transfer buffer is copied into them.
    CreateChildren();
    if (transfer_) TransferData(tdSetData);
}

void TWindow::CreateChildren() {
    // Iterates a copy because creating a child can add or remove entries in children_. A throw
    // here propagates into WM_CREATE and makes the parent's Create fail.
    const std::vector<TWindow*> kids = children_;
    for (TWindow* c : kids) {
        if (c->handle_) continue;
        if (!c->Create()) throw TXWindow("a child window could not be created");
    }
}

// Cleanup runs top-down, the parent before its children, and the whole tree is cleaned before any
// handle is destroyed. An exception from CleanupWindow is reported and the walk goes on.
void TWindow::CleanupTree() {
    try {
        CleanupWindow();
    } catch (const std::exception& e) {
        detail::ReportHandlerError(handle_, e.what());
    }
    // A child's CleanupWindow may delete a sibling (a note deletes the tool
    // bar it put on the frame): only windows that are still children go on.
    const std::vector<TWindow*> kids = children_;
    for (TWindow* c : kids)
        if (IsChild(c) && c->handle_ && !c->in_destroy_) {
            // Marks each child so that a Destroy called on it during the rest of the cleanup
            // returns early. DestroyHandles clears the mark again.
            c->in_destroy_ = true;
            c->CleanupTree();
        }
}

bool TWindow::IsChild(const TWindow* w) const {
    return std::find(children_.begin(), children_.end(), w) != children_.end();
}

// Order of messages for a tree: WM_DESTROY to this window, then each child's full destruction,
// then WM_NCDESTROY to this window, then unregistration. A parent thus sees WM_DESTROY before its
// children and WM_NCDESTROY after them.
void TWindow::DestroyHandles(int retVal) {
    if (!handle_) return;
    HWND h = handle_;
    detail::Dispatch(h, WM_DESTROY, 0, 0);
    const std::vector<TWindow*> kids = children_;
    for (TWindow* c : kids)
        if (IsChild(c)) c->DestroyHandles(retVal);
    detail::Dispatch(h, WM_NCDESTROY, 0, 0);
    detail::Unregister(h);
    handle_ = nullptr;
    // Cleared so the same object can be created and destroyed again later.
    in_destroy_ = false;
    needs_paint_ = false;
    TApplication* app = TApplication::Current();
    // Destroying the main window posts the quit request.
    if (app && app->GetMainWindow() == this) ::PostQuitMessage(0);
    // Such objects are deleted by DeleteGraveyard at the start or end of PumpMessages rather than
    // here, because callers up the stack may still be using the object.
    if (owned_by_handle_) S().graveyard.push_back(this);
}

// Reentry guard: a Destroy issued from inside this window's own cleanup or destroy handlers is
// ignored.
void TWindow::Destroy(int retVal) {
    if (!handle_ || in_destroy_) return;
    in_destroy_ = true;
    CleanupTree();
    DestroyHandles(retVal);
    in_destroy_ = false;
}

// Only children that have a handle are asked, and the first one that refuses vetoes the close.
bool TWindow::CanClose() {
    for (TWindow* c : children_)
        if (c->handle_ && !c->CanClose()) return false;
    return true;
}

void TWindow::CloseWindow(int retVal) {
    if (CanClose()) Destroy(retVal);
}

bool TWindow::Show(int cmd) {
    // The style bit changes even without a handle, and the return value is the visibility the
    // style bit had before the call.
    const bool was_visible = (Attr.Style & WS_VISIBLE) != 0;
    if (cmd == SW_HIDE) {
        Attr.Style &= ~WS_VISIBLE;
    } else {
        Attr.Style |= WS_VISIBLE;
    }
    if (!handle_) return was_visible;
    const int old_state = show_state_;
    switch (cmd) {
    case SW_HIDE: show_state_ = SW_HIDE; break;
    case SW_SHOWMAXIMIZED: show_state_ = SW_SHOWMAXIMIZED; break;
    case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE: show_state_ = SW_SHOWMINIMIZED; break;
    // These commands keep a maximized or minimized state and only turn hidden into normal. A
    // maximized window shown with SW_SHOW therefore stays SW_SHOWMAXIMIZED and gets no WM_SIZE.
    case SW_SHOW: case SW_SHOWNA: case SW_SHOWNOACTIVATE:
        if (show_state_ == SW_HIDE) show_state_ = SW_SHOWNORMAL;
        break;
    default: show_state_ = SW_SHOWNORMAL; break;
    }
    // Example: a hidden window shown with SW_SHOWMAXIMIZED goes from SW_HIDE to SW_SHOWMAXIMIZED
    // and gets WM_SIZE with SIZE_MAXIMIZED, then WM_SHOWWINDOW with wParam 1 because it was not
    // visible before.
    if (old_state != show_state_ && cmd != SW_HIDE) {
        const UINT type = show_state_ == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED
                          : show_state_ == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                                            : SIZE_RESTORED;
        const TRect c = GetClientRect();
        SendMessage(WM_SIZE, type, MAKELPARAM(static_cast<WORD>(c.Width()), static_cast<WORD>(c.Height())));
    }
    if (was_visible != (cmd != SW_HIDE)) SendMessage(WM_SHOWWINDOW, cmd != SW_HIDE, 0);
    if (cmd != SW_HIDE) Invalidate(true);
    return was_visible;
}

// Visible only if this window and every ancestor carry WS_VISIBLE and this window has a handle.
bool TWindow::IsWindowVisible() const {
    for (const TWindow* w = this; w; w = w->parent_)
        if (!(w->Attr.Style & WS_VISIBLE)) return false;
    return handle_ != nullptr;
}

bool TWindow::EnableWindow(bool enable) {
    const bool was_disabled = (Attr.Style & WS_DISABLED) != 0;
    if (enable) Attr.Style &= ~WS_DISABLED;
    else Attr.Style |= WS_DISABLED;
    // was_disabled == enable means the state really flips. Setting the state it already has sends
    // nothing.
    if (handle_ && was_disabled == enable) {
        SendMessage(WM_ENABLE, enable, 0);
        // Disabling the focused window drops focus silently, without a WM_KILLFOCUS.
        if (!enable && S().focus == handle_) S().focus = nullptr;
        Invalidate(true);
    }
    return was_disabled;
}

bool TWindow::IsWindowEnabled() const { return !(Attr.Style & WS_DISABLED); }

void TWindow::SetCaption(const char* title) { SetWindowText(title); }

void TWindow::SetWindowText(const char* text) {
    // With a handle the text goes through WM_SETTEXT, so a handler can intercept it. DefWindowProc
    // stores it and marks a repaint.
    if (handle_) SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    else title_ = text ? text : "";
}

int TWindow::GetWindowText(char* buf, int size) const {
    if (!buf || size <= 0) return 0;
    // At most size - 1 bytes are copied, cut where sjis::CutPoint decides, and a terminator always
    // follows. With size 1 the buffer receives just the terminator. Returns the number of bytes
    // copied.
    const size_t n = sjis::CutPoint(title_, static_cast<size_t>(size - 1));
    std::memcpy(buf, title_.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

bool TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
    // The change tests use the raw arguments, while the stored width and height are clamped at 0,
    // so w = -5 on a zero-width window still counts as sized.
    const bool moved = x != Attr.X || y != Attr.Y;
    const bool sized = w != Attr.W || h != Attr.H;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = std::max(w, 0);
    Attr.H = std::max(h, 0);
    if (!handle_) return true;
    if (moved) SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    if (sized) {
        const TRect c = GetClientRect();
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.Width()), static_cast<WORD>(c.Height())));
    }
    if (repaint) Invalidate(true);
    return true;
}

// The insert-after handle is ignored. When both SWP_SHOWWINDOW and SWP_HIDEWINDOW are given, hide
// runs last and the window ends up hidden.
bool TWindow::SetWindowPos(HWND, int x, int y, int w, int h, UINT flags) {
    if (flags & SWP_NOMOVE) {
        x = Attr.X;
        y = Attr.Y;
    }
    if (flags & SWP_NOSIZE) {
        w = Attr.W;
        h = Attr.H;
    }
    MoveWindow(x, y, w, h, !(flags & SWP_NOREDRAW));
    if (flags & SWP_SHOWWINDOW) Show(SW_SHOW);
    if (flags & SWP_HIDEWINDOW) Show(SW_HIDE);
    return true;
}

// Worked example: WS_THICKFRAME with a full caption and WS_EX_CLIENTEDGE gives border 4 + 2 = 6 on
// each side, then 19 more on top, so the insets are left 6, top 25, right 6, bottom 6.
TRect TWindow::NonClientInsets() const {
    TRect in;
    const DWORD s = Attr.Style;
    int border = 0;
    if (s & WS_THICKFRAME) border = 4;
    else if ((s & WS_CAPTION) == WS_CAPTION || (s & WS_DLGFRAME)) border = 3;
    else if (s & WS_BORDER) border = 1;
    if (Attr.ExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) border += Attr.ExStyle & WS_EX_CLIENTEDGE ? 2 : 1;
    in = TRect(border, border, border, border);
    if ((s & WS_CAPTION) == WS_CAPTION) in.top += 19;
    if (handle_) {
        // A menu adds 20 to the top only for a registered window that is not WS_CHILD and whose
        // slot holds a menu.
        if (detail::Slot* slot = detail::SlotOf(handle_); slot && slot->menu && !(s & WS_CHILD)) in.top += 20;
    }
    if (s & WS_VSCROLL) in.right += 16;
    if (s & WS_HSCROLL) in.bottom += 16;
    return in;
}

TRect TWindow::GetWindowRect() const {
    TPoint origin(Attr.X, Attr.Y);
    // A child's position is relative to its parent's client origin and is resolved recursively.
    // Parent at (100,50) with left and top insets 4 and 23 puts a child at (10,10) at (114,83).
    if (parent_ && (Attr.Style & WS_CHILD)) {
        const TRect pr = parent_->GetWindowRect();
        const TRect pin = parent_->NonClientInsets();
        origin = TPoint(pr.left + pin.left + Attr.X, pr.top + pin.top + Attr.Y);
    }
    return TRect(origin, TSize(Attr.W, Attr.H));
}

TRect TWindow::GetClientRect() const {
    const TRect in = NonClientInsets();
    // The origin is always (0,0). For W 300, H 200 and insets 4,23,4,4 the result is 292 by 173,
    // and the size never goes below 0.
    return TRect(0, 0, std::max(0, Attr.W - in.left - in.right), std::max(0, Attr.H - in.top - in.bottom));
}

HWND TWindow::SetFocus() { return ::SetFocus(handle_); }

LRESULT TWindow::SendMessage(UINT msg, WPARAM wp, LPARAM lp) { return ::SendMessage(handle_, msg, wp, lp); }
bool TWindow::PostMessage(UINT msg, WPARAM wp, LPARAM lp) { return ::PostMessage(handle_, msg, wp, lp); }
LRESULT TWindow::SendDlgItemMessage(int id, UINT msg, WPARAM wp, LPARAM lp) {
    TWindow* c = ChildWithId(id);
    return c ? c->SendMessage(msg, wp, lp) : 0;
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    UINT id = 0, code = 0;
    // The id and code are pulled out only so that command-like messages can be looked up. For all
    // other messages both stay 0 and are not used by Find.
    if (msg == WM_COMMAND) {
        id = LOWORD(wp);
        code = lp ? HIWORD(wp) : 0;  // menus and accelerators carry no notification
    } else if (msg == WM_NOTIFY) {
        if (auto* nm = reinterpret_cast<NMHDR*>(lp)) {
            id = static_cast<UINT>(nm->idFrom);
            code = nm->code;
        }
    } else if (msg == WM_COMMAND_ENABLE) {
        id = reinterpret_cast<TCommandEnabler*>(lp)->GetId();
    }
    // Without a matching entry the message goes to DefWindowProc, which is also where
    // DefaultProcessing sends it.
    if (const TResponseTableEntry* e = GetResponseTable()->Find(msg, id, code)) return e->handler(this, wp, lp);
    return DefWindowProc(msg, wp, lp);
}

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        // The true value survives only when SetupWindow throws, and Create reads it to undo the
        // creation.
        setup_failed_ = true;
        SetupWindow();
        setup_failed_ = false;
        return 0;
    case WM_SETTEXT:
        title_ = lp ? reinterpret_cast<const char*>(lp) : "";
        Invalidate(true);
        return TRUE;
    case WM_GETTEXT:
        return GetWindowText(reinterpret_cast<char*>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(title_.size());
    // Closing through WM_CLOSE asks CanClose and destroys with IDCANCEL as the return value.
    case WM_CLOSE:
        CloseWindow(IDCANCEL);
        return 0;
    case WM_PAINT: {
        TPaintDC dc(handle_);
        // The paint rectangle and erase flag come from the DC's PAINTSTRUCT.
        TRect r(dc.Ps.rcPaint);
        Paint(dc, dc.Ps.fErase != 0, r);
        return 0;
    }
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased.
        return 1;
    case WM_COMMAND:
        return EvCommand(LOWORD(wp), reinterpret_cast<HWND>(lp), lp ? HIWORD(wp) : 0);
    case WM_COMMAND_ENABLE:
        EvCommandEnable(*reinterpret_cast<TCommandEnabler*>(lp));
        return 0;
    case WM_NOTIFY:
        return lp ? EvNotify(static_cast<UINT>(reinterpret_cast<NMHDR*>(lp)->idFrom), *reinterpret_cast<NMHDR*>(lp)) : 0;
    default:
        return 0;
    }
}

// Outside a dispatch there is no current message and the result is 0. The Ev* defaults below all
// come here, so an override that calls its base reaches the default handling with the original
// parameters.
LRESULT TWindow::DefaultProcessing() {
    if (!current_) return 0;
    return DefWindowProc(current_->message, current_->wParam, current_->lParam);
}

LRESULT TWindow::EvCommand(UINT, HWND, UINT) { return 0; }
void TWindow::EvCommandEnable(TCommandEnabler&) {}
LRESULT TWindow::EvNotify(UINT, NMHDR&) { return 0; }

void TWindow::EvSize(UINT, const TSize&) { DefaultProcessing(); }
void TWindow::EvMove(const TPoint&) { DefaultProcessing(); }
void TWindow::EvTimer(UINT) { DefaultProcessing(); }
void TWindow::EvClose() { DefaultProcessing(); }
void TWindow::EvDestroy() { DefaultProcessing(); }
void TWindow::EvPaint() { DefaultProcessing(); }
void TWindow::EvSetFocus(HWND) { DefaultProcessing(); }
void TWindow::EvKillFocus(HWND) { DefaultProcessing(); }
void TWindow::EvLButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMouseMove(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvKeyUp(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvChar(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvVScroll(UINT, UINT, HWND) { DefaultProcessing(); }
void TWindow::EvHScroll(UINT, UINT, HWND) { DefaultProcessing(); }
void TWindow::EvDrawItem(UINT, DRAWITEMSTRUCT&) { DefaultProcessing(); }
bool TWindow::EvEraseBkgnd(HDC) { return DefaultProcessing() != 0; }
UINT TWindow::EvGetDlgCode(const MSG*) { return static_cast<UINT>(DefaultProcessing()); }

WNDPROC TWindow::GetWindowProc() const {
    detail::Slot* s = detail::SlotOf(handle_);
    return s ? s->proc : nullptr;
}

UINT_PTR TWindow::SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc) { return ::SetTimer(handle_, id, ms, proc); }
bool TWindow::KillTimer(UINT_PTR id) { return ::KillTimer(handle_, id); }

// Only sets flags. The paint itself happens when PeekMessage finds the window due or UpdateWindow
// is called, and a requested erase stays set until BeginPaint clears it.
void TWindow::Invalidate(bool erase) {
    needs_paint_ = true;
    needs_erase_ = needs_erase_ || erase;
}

// The rectangle is ignored and the whole window is marked.
void TWindow::InvalidateRect(const TRect&, bool erase) { Invalidate(erase); }

// Paints synchronously, and only when a paint is pending.
void TWindow::UpdateWindow() {
    if (handle_ && needs_paint_) detail::Dispatch(handle_, WM_PAINT, 0, 0);
}

void TWindow::Paint(TDC&, bool, TRect&) {}
void TWindow::RenderLook(TDC&) {}

// Walks the children in list order, asking each enabled one for its size with a null buffer before
// transferring. With a 10-byte buffer and children needing 4, 4 and 4 bytes, two transfer, the
// third stops the loop, and 8 is returned.
size_t TWindow::TransferData(TTransferDirection direction) {
    if (!transfer_) return 0;
    auto* p = static_cast<char*>(transfer_);
    size_t used = 0;
    for (TWindow* c : children_) {
        if (!c->transfer_enabled_) continue;
        const size_t need = c->Transfer(nullptr, tdSizeData);
        if (used + need > transfer_size_) break;  // never past the caller's buffer
        c->Transfer(p + used, direction);
        used += need;
    }
    return used;
}

TWindow* GetWindowPtr(HWND h) {
    detail::Slot* s = detail::SlotOf(h);
    return s ? s->window : nullptr;
}

// ---- queue, paints, clock -------------------------------------------------------------

namespace {

// Picks the first window in creation order that needs a paint and is visible. A parent is
// registered before SetupWindow creates its children, so it is found before them. A non-null
// filter limits the search to that one handle.
TWindow* NextToPaint(HWND filter) {
    for (uintptr_t id : S().order) {
        detail::Slot* s = detail::SlotOf(reinterpret_cast<HWND>(id));
        if (!s || !s->window) continue;
        if (filter && reinterpret_cast<HWND>(id) != filter) continue;
        if (WindowAccess::NeedsPaint(*s->window) && s->window->IsWindowVisible()) return s->window;
    }
    return nullptr;
}

// A 0..0 range accepts every message, as the filters of PeekMessage and GetMessage expect.
bool InRange(UINT msg, UINT first, UINT last) { return (first == 0 && last == 0) || (msg >= first && msg <= last); }

}  // namespace

// Dispatches until PeekMessage finds nothing, at most 100000 messages, with synthesized paints
// counted too. IdleAction runs once afterwards, and the graveyard is emptied both before and
// after. Returns the number of messages dispatched.
int PumpMessages() {
    detail::DeleteGraveyard();
    int n = 0;
    MSG m;
    // A handler that posts to itself forever must not hang the pump.
    for (int guard = 0; guard < 100000; ++guard) {
        if (!::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) break;
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(m.wParam));  // left for the loop that waits for it
            break;
        }
        ::DispatchMessage(&m);
        ++n;
    }
    if (TApplication* app = TApplication::Current()) app->IdleAction(0);
    detail::DeleteGraveyard();
    return n;
}

void MessagePump() { PumpMessages(); }

uint64_t ClockNow() { return S().now; }

// Time only moves here. Due timers fire in due order, each moving now to its due time and pumping
// once. Interval 100 due at 100, advanced 250 from 0, fires at 100 and 200, stops because 300 is
// past the target, and leaves now at 250.
void AdvanceClock(uint64_t ms) {
    detail::State& s = S();
    const uint64_t target = s.now + ms;
    for (;;) {
        auto next = std::min_element(s.timers.begin(), s.timers.end(),
                                     [](const detail::Timer& a, const detail::Timer& b) { return a.due < b.due; });
        if (next == s.timers.end() || next->due > target) break;
        s.now = next->due;
        const detail::Timer t = *next;
        next->due += t.interval;
        // At most one WM_TIMER per window and id waits in the queue, so a backlog of firings
        // collapses into one message. The schedule still advances by one interval per firing.
        const bool queued = std::any_of(s.queue.begin(), s.queue.end(), [&](const MSG& m) {
            return m.message == WM_TIMER && m.hwnd == t.hwnd && m.wParam == t.id;
        });
        if (!queued) {
            MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(s.now), {0, 0}};
            s.queue.push_back(m);
        }
        PumpMessages();
    }
    s.now = target;
    PumpMessages();
}

// Handles in creation order.
std::vector<HWND> AllWindows() {
    std::vector<HWND> out;
    for (uintptr_t id : S().order) out.push_back(reinterpret_cast<HWND>(id));
    return out;
}

// Errors collect until ClearHandlerErrors is called.
const std::vector<std::string>& HandlerErrors() { return S().errors; }
void ClearHandlerErrors() { S().errors.clear(); }

}  // namespace owl

using owl::detail::S;
using owl::detail::SlotOf;

// Synchronous: foreign handles go to their own send path, every other handle straight through
// Dispatch, and an unknown handle yields 0.
LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (owl::detail::IsForeign(h)) return owl::detail::ForeignSend(h, msg, wp, lp);
    return owl::detail::Dispatch(h, msg, wp, lp);
}

// An unknown non-null handle is refused. A null handle is queued, and DispatchMessage later drops
// it. The message is stamped with the virtual clock.
BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (owl::detail::IsForeign(h)) return owl::detail::ForeignPost(h, msg, wp, lp);
    if (h && !SlotOf(h)) return FALSE;
    S().queue.push_back(MSG{h, msg, wp, lp, static_cast<DWORD>(S().now), {0, 0}});
    return TRUE;
}

// Only a flag is set, nothing is queued. A second call before it is consumed just replaces the
// exit code.
void PostQuitMessage(int code) {
    S().quit = true;
    S().quit_code = code;
}

// Order of delivery: posted messages first in FIFO order, then a pending quit, then a synthesized
// WM_PAINT.
BOOL PeekMessage(MSG* msg, HWND h, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    auto& q = S().queue;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (h && it->hwnd != h) continue;
        if (!owl::InRange(it->message, first, last)) continue;
        *msg = *it;
        if (remove & PM_REMOVE) q.erase(it);
        return TRUE;
    }
    if (S().quit && owl::InRange(WM_QUIT, first, last)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(S().quit_code), 0, 0, {0, 0}};
        // The quit request stays pending unless the message is removed.
        if (remove & PM_REMOVE) S().quit = false;
        return TRUE;
    }
    if (owl::InRange(WM_PAINT, first, last)) {
        if (owl::TWindow* w = owl::NextToPaint(h)) {
            *msg = MSG{w->GetHandle(), WM_PAINT, 0, 0, 0, {0, 0}};
            return TRUE;  // stays due until the paint validates the window
        }
    }
    return FALSE;
}

// Returns -1 for a null MSG, 0 for WM_QUIT, 1 otherwise.
BOOL GetMessage(MSG* msg, HWND h, UINT first, UINT last) {
    if (!msg) return -1;
    if (PeekMessage(msg, h, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    // Headless: nothing else can arrive, so the loop ends as if told to quit.
    *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}};
    return 0;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

// A WM_TIMER whose lParam carries a timer procedure calls it directly with the current virtual
// time. Only std::exception is caught on that path.
LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        try {
            proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(S().now));
        } catch (const std::exception& e) {
            owl::detail::ReportHandlerError(msg->hwnd, e.what());
        }
        return 0;
    }
    if (msg->message == WM_PAINT) {
        owl::TWindow* w = owl::GetWindowPtr(msg->hwnd);
        LRESULT r = SendMessage(msg->hwnd, WM_PAINT, 0, 0);
        // A handler that does not validate must not be painted forever.
        if ((w = owl::GetWindowPtr(msg->hwnd))) owl::WindowAccess::NeedsPaint(*w) = false;
        return r;
    }
    // Messages posted with no window are dropped.
    if (!msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL IsDialogMessage(HWND, MSG*) { return FALSE; }

// Names are compared in ASCII upper case, and ids count up from 0xC000 in registration order.
// "Foo" then "FOO" then "Bar" give 0xC000, 0xC000 and 0xC001. Null or empty names give 0.
UINT RegisterWindowMessage(LPCSTR name) {
    static std::map<std::string, UINT> registered;
    if (!name || !*name) return 0;
    const std::string key = sjis::UpperAscii(name);
    auto it = registered.find(key);
    if (it != registered.end()) return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(registered.size());
    registered[key] = id;
    return id;
}

// An unknown non-null window fails with 0. For a null window the given id is replaced by the next
// value of next_timer. Intervals under 10 ms become 10, so ms 0 is due at now + 10.
UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc) {
    if (h && !SlotOf(h)) return 0;
    auto& timers = S().timers;
    if (!h) id = S().next_timer++;
    ms = std::max<UINT>(ms, 10);
    // A timer with the same window and id is replaced and rescheduled from now instead of being
    // duplicated. The returned id is never 0, and id 0 is reported as 1.
    for (auto& t : timers)
        if (t.hwnd == h && t.id == id) {
            t.interval = ms;
            t.proc = proc;
            t.due = S().now + ms;
            return id ? id : 1;
        }
    timers.push_back(owl::detail::Timer{h, id, ms, proc, S().now + ms});
    return id ? id : 1;
}

// Any WM_TIMER already queued for the timer is discarded as well. The result tells whether a timer
// existed.
BOOL KillTimer(HWND h, UINT_PTR id) {
    auto& timers = S().timers;
    const auto before = timers.size();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const owl::detail::Timer& t) { return t.hwnd == h && t.id == id; }),
                 timers.end());
    auto& q = S().queue;
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == h && m.wParam == id; }),
            q.end());
    return timers.size() != before;
}

BOOL InvalidateRect(HWND h, const RECT*, BOOL erase) {
    // A null handle marks every registered window. The rectangle is ignored.
    if (!h) {
        for (HWND w : owl::AllWindows()) owl::GetWindowPtr(w)->Invalidate(erase);
        return TRUE;
    }
    owl::TWindow* w = owl::GetWindowPtr(h);
    if (!w) return FALSE;
    w->Invalidate(erase);
    return TRUE;
}

BOOL UpdateWindow(HWND h) {
    owl::TWindow* w = owl::GetWindowPtr(h);
    if (!w) return FALSE;
    w->UpdateWindow();
    return TRUE;
}

// A null handle still yields a DC, with zero size and no drawn log. An unregistered non-null
// handle yields nullptr.
HDC GetDC(HWND h) {
    owl::TWindow* w = owl::GetWindowPtr(h);
    if (h && !w) return nullptr;
    const owl::TRect c = w ? w->GetClientRect() : owl::TRect();
    return gdi::MakeDC(gdi::DcKind::Window, nullptr, POINT{0, 0}, SIZE{c.Width(), c.Height()},
                       w ? &w->DrawnLog() : nullptr);
}

HDC GetWindowDC(HWND h) { return GetDC(h); }

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

// Reports the pending erase and the whole client area, then clears both flags, and it is this
// clearing that makes the window stop being due for a paint.
HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    owl::TWindow* w = owl::GetWindowPtr(h);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    ps->fErase = owl::WindowAccess::NeedsErase(*w);
    ps->rcPaint = w->GetClientRect();
    owl::WindowAccess::NeedsPaint(*w) = false;
    owl::WindowAccess::NeedsErase(*w) = false;
    ps->hdc = GetDC(h);
    return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) { return ps && DeleteDC(ps->hdc); }

HWND SetFocus(HWND h) {
    // An unregistered handle fails without changing anything. Focusing the window that already has
    // focus sends nothing, and a disabled target is refused.
    if (h && !SlotOf(h)) return nullptr;
    HWND old = S().focus;
    if (old == h) return old;
    if (h) {
        owl::TWindow* w = owl::GetWindowPtr(h);
        if (!w->IsWindowEnabled()) return nullptr;
    }
    // Focus changes before the messages go out. WM_SETFOCUS is sent only if no WM_KILLFOCUS
    // handler has moved the focus elsewhere in the meantime.
    S().focus = h;
    if (old && SlotOf(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    if (h && S().focus == h) SendMessage(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return S().focus; }

// Climbs from the focused window through WS_CHILD ancestors up to the first non-child window.
HWND GetActiveWindow() {
    HWND f = S().focus;
    owl::TWindow* w = owl::GetWindowPtr(f);
    while (w && w->Parent() && (w->Attr.Style & WS_CHILD)) w = w->Parent();
    return w ? w->GetHandle() : nullptr;
}

// An unregistered handle clears the capture. The previous capture is returned either way.
HWND SetCapture(HWND h) {
    HWND old = S().capture;
    S().capture = SlotOf(h) ? h : nullptr;
    return old;
}
BOOL ReleaseCapture() {
    S().capture = nullptr;
    return TRUE;
}
HWND GetCapture() { return S().capture; }
