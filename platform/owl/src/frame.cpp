// Frame windows, decorated frames, gadget windows and tool bars: client
// layout, menu bars with command enablers, and gadgets that send commands.
#include <algorithm>

#include "internal.h"
#include "owl/framewin.h"
#include "owl/picture.h"

namespace owl {

// ---- TMenu --------------------------------------------------------------------------

TMenu::TMenu(const TModule& module, const TResId& id) : handle_(module.LoadMenu(id)), owned_(true) {
    // A missing resource throws instead of leaving a null menu. The menu is owned, so the
    // destructor destroys it.
    if (!handle_) throw TXOwl("menu resource not found: " + id.Key());
}

TMenu::~TMenu() {
    if (owned_ && handle_) ::DestroyMenu(handle_);
}

// ---- TFrameWindow ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TFrameWindow, TWindow)
EV_WM_SIZE
END_RESPONSE_TABLE

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd, bool shrinkToClient,
                           TModule* module)
    : TWindow(parent, title, module), shrink_(shrinkToClient) {
    // The default frame is 640 by 480 until the caller or SetupWindow changes Attr.
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (parent ? 0 : 0);
    Attr.W = 640;
    Attr.H = 480;
    if (clientWnd) SetClientWindow(clientWnd);
}

// The new client is reparented and forced into a visible child style. It is created at once if the
// frame already has a window, then sized to fill the client area. The previous client is returned,
// neither destroyed nor detached.
TWindow* TFrameWindow::SetClientWindow(TWindow* client) {
    TWindow* old = client_;
    client_ = client;
    if (client_) {
        if (client_->Parent() != this) client_->SetParent(this);
        client_->Attr.Style = (client_->Attr.Style & ~WS_POPUP) | WS_CHILD | WS_VISIBLE;
        if (GetHandle() && !client_->GetHandle()) client_->Create();
        Layout();
    }
    return old;
}

// Before the frame exists the menu is only stored in Attr.Menu; SetupWindow attaches it.
bool TFrameWindow::AssignMenu(const TResId& id) {
    HMENU m = GetModule()->LoadMenu(id);
    if (!m) return false;
    Attr.Menu = m;
    if (GetHandle()) return SetMenu(m);
    return true;
}

bool TFrameWindow::SetMenu(HMENU menu) {
    HMENU old = GetMenu();
    if (!::SetMenu(GetHandle(), menu)) return false;
    // The replaced menu is destroyed once the new one is attached, unless it is the same handle.
    if (old && old != menu) ::DestroyMenu(old);
    return true;
}

void TFrameWindow::SetupWindow() {
    // Frame size equals client size plus the insets. A 300×200 client with insets of 4 left, 4
    // right, 30 top and 4 bottom gives a 308×234 frame.
    if (shrink_ && client_) {
        // The frame takes the client's size plus its own frame.
        const TRect in = NonClientInsets();
        Attr.W = client_->Attr.W + in.left + in.right;
        Attr.H = client_->Attr.H + in.top + in.bottom;
    }
    TWindow::SetupWindow();
    if (Attr.Menu) ::SetMenu(GetHandle(), Attr.Menu);
    Layout();
}

TRect TFrameWindow::NonClientInsets() const { return TWindow::NonClientInsets(); }

void TFrameWindow::Layout() {
    if (!client_) return;
    const TRect c = GetClientRect();
    client_->MoveWindow(0, 0, c.Width(), c.Height());
}

void TFrameWindow::EvSize(UINT sizeType, const TSize& size) {
    TWindow::EvSize(sizeType, size);
    Layout();
}

// Only notify code 0 (menus and gadgets) is forwarded, and never a command that came from the
// client's own handle, which would send it straight back. The answer is the client's result, or 0
// when nothing is forwarded.
LRESULT TFrameWindow::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    // Menu and tool-bar commands the frame does not handle go to its client.
    if (client_ && client_->GetHandle() && notifyCode == 0 && hwndCtl != client_->GetHandle())
        return ::SendMessage(client_->GetHandle(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    return 0;
}

void TFrameWindow::EvCommandEnable(TCommandEnabler& ce) {
    if (client_ && client_->GetHandle())
        ::SendMessage(client_->GetHandle(), WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ce));
}

namespace {
// Walks sub-menus recursively. Separators (id 0) and pop-up entries (id -1) are skipped. Items no
// handler marked as handled keep their state, and the check mark changes only when the handler set
// a check state (>= 0).
void UpdateItems(HWND frame, HMENU menu) {
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            UpdateItems(frame, sub);
            continue;
        }
        const UINT id = ::GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        TCommandEnabler ce(id, frame);
        ::SendMessage(frame, WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ce));
        if (!ce.GetHandled()) continue;
        ::EnableMenuItem(menu, id, MF_BYCOMMAND | (ce.IsEnabled() ? MF_ENABLED : MF_GRAYED));
        if (ce.GetCheck() >= 0)
            ::CheckMenuItem(menu, id, MF_BYCOMMAND | (ce.GetCheck() == TCommandEnabler::Checked ? MF_CHECKED : 0));
    }
}
}  // namespace

void TFrameWindow::UpdateMenuState() {
    if (HMENU m = GetMenu()) UpdateItems(GetHandle(), m);
}

void TFrameWindow::UpdateGadgets() {}

// ---- TDecoratedFrame --------------------------------------------------------------------------

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const char* title, TWindow* clientWnd, bool, TModule* module)
    : TFrameWindow(parent, title, clientWnd, false, module) {}

// Decorations on the left or right turn a gadget window vertical. A decoration inserted after the
// frame exists is created at once.
void TDecoratedFrame::Insert(TWindow& decoration, TLocation location) {
    if (decoration.Parent() != this) decoration.SetParent(this);
    decoration.Attr.Style = (decoration.Attr.Style & ~WS_POPUP) | WS_CHILD | WS_VISIBLE;
    decorations_.emplace_back(&decoration, location);
    if (auto* g = dynamic_cast<TGadgetWindow*>(&decoration)) {
        if (location == Left || location == Right) g->SetDirection(TGadgetWindow::Vertical);
    }
    if (GetHandle() && !decoration.GetHandle()) decoration.Create();
    Layout();
}

TDecoratedFrame::TLocation TDecoratedFrame::GetLocation(const TWindow& decoration) const {
    for (auto& [w, loc] : decorations_)
        if (w == &decoration) return loc;
    return None;
}

// Re-lays out only if the removed child was one of the decorations.
void TDecoratedFrame::ChildRemoved(TWindow* child) {
    const auto before = decorations_.size();
    decorations_.erase(std::remove_if(decorations_.begin(), decorations_.end(),
                                      [&](const auto& d) { return d.first == child; }),
                       decorations_.end());
    if (before != decorations_.size()) Layout();
}

// Decorations carve the client area in insertion order, and hidden ones take no room. On 640×480 a
// top bar 28 high and a bottom bar 20 high leave the client window at (0,28), sized 640×432.
// Gadget windows are measured by their gadgets, others by Attr.
void TDecoratedFrame::Layout() {
    TRect free = GetClientRect();
    for (auto& [w, loc] : decorations_) {
        if (!(w->Attr.Style & WS_VISIBLE)) continue;
        TSize want(w->Attr.W, w->Attr.H);
        if (auto* g = dynamic_cast<TGadgetWindow*>(w)) want = g->GetDesiredSize();
        switch (loc) {
        case Top:
            w->MoveWindow(free.left, free.top, free.Width(), want.cy);
            free.top += want.cy;
            break;
        case Bottom:
            w->MoveWindow(free.left, free.bottom - want.cy, free.Width(), want.cy);
            free.bottom -= want.cy;
            break;
        case Left:
            w->MoveWindow(free.left, free.top, want.cx, free.Height());
            free.left += want.cx;
            break;
        case Right:
            w->MoveWindow(free.right - want.cx, free.top, want.cx, free.Height());
            free.right -= want.cx;
            break;
        default: break;
        }
        if (auto* g = dynamic_cast<TGadgetWindow*>(w)) g->LayoutGadgets();
    }
    // The client size is clamped to zero when decorations take more than the whole area.
    if (TWindow* c = GetClientWindow())
        c->MoveWindow(free.left, free.top, std::max(0, free.Width()), std::max(0, free.Height()));
}

// Only gadget windows that already have a handle are asked.
void TDecoratedFrame::UpdateGadgets() {
    for (auto& [w, loc] : decorations_)
        if (auto* g = dynamic_cast<TGadgetWindow*>(w); g && g->GetHandle()) g->CommandEnableGadgets();
}

// ---- gadgets -------------------------------------------------------------------------------

TButtonGadget::TButtonGadget(const TResId& bmpResId, int id, TType type, bool enabled, TState state, bool)
    : TGadget(id), bmp_(bmpResId), type_(type), state_(state) {
    enabled_ = enabled;
}

// The enabler is sent to the gadget window's parent, where a frame handles WM_COMMAND_ENABLE.
// TTbxCmdEnabler writes the answer back into this gadget.
void TButtonGadget::CommandEnable() {
    TGadgetWindow* w = GetGadgetWindow();
    if (!w || !w->Parent() || !w->Parent()->GetHandle()) return;
    TTbxCmdEnabler ce(*this, w->GetHandle());
    ::SendMessage(w->Parent()->GetHandle(), WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ce));
}

bool TButtonGadget::Click() {
    TGadgetWindow* w = GetGadgetWindow();
    if (!enabled_ || !w || !w->GetHandle()) return false;
    // An exclusive button goes down and releases every other exclusive button in the same window.
    // A non-exclusive one toggles, and any other type keeps its state.
    if (type_ == Exclusive) {
        for (int i = 0; i < w->GadgetCount(); ++i)
            if (auto* b = dynamic_cast<TButtonGadget*>(w->GadgetAt(i)); b && b != this && b->type_ == Exclusive)
                b->state_ = Up;
        state_ = Down;
    } else if (type_ == NonExclusive) {
        state_ = state_ == Down ? Up : Down;
    }
    w->Invalidate(true);
    // The command carries notify code 0 and no control handle, so TFrameWindow::EvCommand forwards
    // it to the client like a menu command.
    if (w->Parent() && w->Parent()->GetHandle())
        ::SendMessage(w->Parent()->GetHandle(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id_), 0), 0);
    return true;
}

void TButtonGadget::Paint(TDC& dc) {
    const TRect& r = Bounds;
    TBrush face(GetSysColor(COLOR_BTNFACE));
    dc.FillRect(r, face);
    // A pressed button gets a darker edge than the system shadow colour.
    TBrush edge(state_ == Down ? RGB(64, 64, 64) : GetSysColor(COLOR_BTNSHADOW));
    dc.FrameRect(r, edge);
    TGadgetWindow* w = GetGadgetWindow();
    const gdi::Dib* dib = w ? w->GetModule()->FindBitmap(bmp_) : nullptr;
    if (dib) {
        DrawPictureCentred(dc, *dib, r);
    } else {
        // No bitmap resource: the command id stands in for the picture.
        const std::string label = std::to_string(id_);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(enabled_ ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
        dc.DrawText(label.c_str(), static_cast<int>(label.size()), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}

void TTbxCmdEnabler::Enable(bool enable) {
    TCommandEnabler::Enable(enable);
    g_.SetEnabled(enable);
}

void TTbxCmdEnabler::SetCheck(int state) {
    TCommandEnabler::SetCheck(state);
    // Checked maps to Down and Indeterminate to Indeterminate; any other state gives Up.
    g_.SetButtonState(state == Checked ? TButtonGadget::Down
                      : state == Indeterminate ? TButtonGadget::Indeterminate
                                               : TButtonGadget::Up);
}

// Size 0 means 9 points. The negative height is the character height in pixels at 96 dpi, so 9
// points gives -MulDiv(9, 96, 72) = -12.
TGadgetWindowFont::TGadgetWindowFont(int pointSize, bool bold, bool italic)
    : TFont("ＭＳ ゴシック", -MulDiv(pointSize ? pointSize : 9, 96, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
            DEFAULT_PITCH | FF_SWISS, italic) {}

TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : TWindow(parent, nullptr, module), direction_(direction), font_(font ? font : new TGadgetWindowFont()) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
}

TGadgetWindow::~TGadgetWindow() = default;

// With a sibling the gadget goes before it, or after it for After; a sibling not in the list puts
// it at the end. With no sibling, Before means the front and otherwise the end. The list holds the
// gadget in a unique_ptr, so the window owns it from here on.
void TGadgetWindow::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
    auto at = gadgets_.end();
    if (sibling) {
        at = std::find_if(gadgets_.begin(), gadgets_.end(), [&](auto& g) { return g.get() == sibling; });
        if (at != gadgets_.end() && placement == After) ++at;
    } else if (placement == Before) {
        at = gadgets_.begin();
    }
    gadget.window_ = this;
    gadgets_.insert(at, std::unique_ptr<TGadget>(&gadget));
    LayoutGadgets();
}

// Hands ownership back to the caller and detaches the gadget from this window. A gadget not in the
// list gives null.
TGadget* TGadgetWindow::Remove(TGadget& gadget) {
    auto it = std::find_if(gadgets_.begin(), gadgets_.end(), [&](auto& g) { return g.get() == &gadget; });
    if (it == gadgets_.end()) return nullptr;
    TGadget* g = it->release();
    gadgets_.erase(it);
    g->window_ = nullptr;
    LayoutGadgets();
    return g;
}

TGadget* TGadgetWindow::GadgetWithId(int id) const {
    for (auto& g : gadgets_)
        if (g->GetId() == id) return g.get();
    return nullptr;
}

void TGadgetWindow::SetDirection(TTileDirection d) {
    direction_ = d;
    LayoutGadgets();
}

// The margins match LayoutGadgets: 2 before the first gadget plus 2 after, and 3 on each side
// across. Two horizontal gadgets of 23×22 and 30×22 give 4 + 23 + 30 = 57 by 22 + 6 = 28.
TSize TGadgetWindow::GetDesiredSize() const {
    int along = 4, across = 0;
    for (auto& g : gadgets_) {
        const TSize s = g->GetDesiredSize();
        along += direction_ == Horizontal ? s.cx : s.cy;
        across = std::max<int>(across, direction_ == Horizontal ? s.cy : s.cx);
    }
    across += 6;
    return direction_ == Horizontal ? TSize(along, across) : TSize(across, along);
}

// Gadgets are placed end to end from offset 2, inset by 3 across, each at its own desired size.
void TGadgetWindow::LayoutGadgets() {
    int pos = 2;
    for (auto& g : gadgets_) {
        const TSize s = g->GetDesiredSize();
        if (direction_ == Horizontal) {
            g->Bounds = TRect(pos, 3, pos + s.cx, 3 + s.cy);
            pos += s.cx;
        } else {
            g->Bounds = TRect(3, pos, 3 + s.cx, pos + s.cy);
            pos += s.cy;
        }
    }
    Invalidate(true);
}

void TGadgetWindow::CommandEnableGadgets() {
    for (auto& g : gadgets_) g->CommandEnable();
}

void TGadgetWindow::RenderLook(TDC& dc) {
    TBrush face(GetSysColor(COLOR_BTNFACE));
    dc.FillRect(GetClientRect(), face);
    // The window font is selected for all gadgets and restored after the last one paints.
    dc.SelectObject(*font_);
    for (auto& g : gadgets_) g->Paint(dc);
    dc.RestoreFont();
}

}  // namespace owl
