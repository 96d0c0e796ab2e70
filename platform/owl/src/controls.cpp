// The standard controls: state, the control messages, the notifications they
// send their parent, the user actions that scripts drive, and their look in
// rendered pictures.
#include "owl/control.h"

#include <algorithm>
#include <cstring>

#include "internal.h"
#include "owl/gdiobjects.h"
#include "win/sjis.h"

namespace owl {

namespace {

// Drawing helpers for the controls' looks.
void Box(TDC& dc, const TRect& r, COLORREF fill, COLORREF edge) {
    // The fill goes first and the one-pixel edge is drawn over it, so the fill never covers the
    // edge.
    TBrush b(fill);
    dc.FillRect(r, b);
    TBrush e(edge);
    dc.FrameRect(r, e);
}

// Transparent mode keeps whatever box or highlight is already painted under the text; disabled
// text uses the grey-text colour.
void Label(TDC& dc, const std::string& text, const TRect& r, UINT format, bool enabled = true) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), r, format);
}

// A 3-D face. The first pen draws the left and top edges, from bottom-left to top-right; the
// second draws the right and bottom edges back to the start. pressed swaps the two colours, so the
// face looks sunk instead of raised.
void Raised(TDC& dc, const TRect& r, bool pressed) {
    TBrush face(GetSysColor(COLOR_BTNFACE));
    dc.FillRect(r, face);
    TPen light(pressed ? GetSysColor(COLOR_BTNSHADOW) : RGB(255, 255, 255));
    TPen dark(pressed ? RGB(255, 255, 255) : RGB(64, 64, 64));
    dc.SelectObject(light);
    dc.MoveTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.SelectObject(dark);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    // Puts back the DC's earlier pen before light and dark are destroyed at the end of scope.
    dc.RestorePen();
}

// True for TRadioButton and its subclasses; any other sibling ends a radio group's run.
bool IsRadio(TWindow* w) { return dynamic_cast<TRadioButton*>(w) != nullptr; }

}  // namespace

// ---- TControl -------------------------------------------------------------------------

TControl::TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, title, module) {
    // Every positional control starts as a visible child, tab stop and group start; derived
    // constructors strip or replace the bits they don't want.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
}

// The resource form gets only the id: no geometry, and no WS_GROUP.
TControl::TControl(TWindow* parent, int resourceId, TModule* module) : TWindow(parent, nullptr, module), alias_(true) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    Attr.Id = resourceId;
}

// Sent synchronously, so the parent's handler has run by the time this returns. wParam holds the
// id (cut to 16 bits) low and the code high, so id 101 with BN_CLICKED (0) gives 101; lParam is
// this control's handle. Nothing is sent when there is no parent or the parent has no window yet.
void TControl::NotifyParent(UINT code) {
    if (Parent() && Parent()->GetHandle())
        ::SendMessage(Parent()->GetHandle(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Attr.Id), static_cast<WORD>(code)),
                      reinterpret_cast<LPARAM>(GetHandle()));
}

// ---- TStatic ---------------------------------------------------------------------------

TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit,
                 TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), TextLimit(textLimit) {
    // Statics are neither tab stops nor group starts; SS_LEFT is 0, so it adds no bits.
    Attr.Style = (Attr.Style & ~(WS_TABSTOP | WS_GROUP)) | SS_LEFT;
}

TStatic::TStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {
    // The resource form never had WS_GROUP, so only WS_TABSTOP needs clearing.
    Attr.Style &= ~WS_TABSTOP;
}

// The transfer buffer is TextLimit bytes holding a NUL-terminated string; a TextLimit of 0 is
// treated as 1, which leaves room for an empty string only. tdSizeData, or a null buffer in either
// direction, only reports the size.
size_t TStatic::Transfer(void* buffer, TTransferDirection direction) {
    // A text buffer of TextLimit bytes (terminating NUL included).
    const size_t n = TextLimit ? TextLimit : 1;
    if (direction == tdSizeData || !buffer) return n;
    char* p = static_cast<char*>(buffer);
    if (direction == tdGetData) {
        GetWindowText(p, static_cast<int>(n));
    } else {
        // Reads at most n - 1 bytes, so even an unterminated buffer is bounded: with TextLimit 8,
        // no more than 7 bytes become the text.
        SetWindowText(std::string(p, strnlen(p, n - 1)).c_str());
    }
    return n;
}

void TStatic::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    // Only SS_CENTER or SS_RIGHT in the low nibble change the alignment; any other value,
    // SS_BLACKFRAME included, draws left-aligned wrapped text.
    UINT fmt = DT_WORDBREAK;
    if ((Attr.Style & 0xF) == SS_CENTER) fmt |= DT_CENTER;
    else if ((Attr.Style & 0xF) == SS_RIGHT) fmt |= DT_RIGHT;
    // The sunken box is painted before the label, so the text lands on top of it.
    if (Attr.Style & SS_SUNKEN) Box(dc, r, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
    Label(dc, GetText(), r, fmt, IsWindowEnabled());
}

// ---- TEdit ------------------------------------------------------------------------------

TEdit::TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline,
             TModule* module)
    : TStatic(parent, id, text, x, y, w, h, textLimit, module), limit_(textLimit ? textLimit - 1 : 0) {
    // Replaces the style entirely, so an edit is a bordered tab stop but not a group start. limit_
    // keeps one byte of TextLimit for the NUL: 21 allows 20 bytes, and 0 means no limit.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | (multiline ? ES_MULTILINE : 0);
    EnableTransfer();
}

TEdit::TEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module), limit_(textLimit ? textLimit - 1 : 0) {
    Attr.Style |= WS_TABSTOP | WS_BORDER;
    EnableTransfer();
}

// With a window, the limit goes through EM_LIMITTEXT so that it passes the window's message
// handling; before creation it is stored in limit_ directly.
void TEdit::LimitText(UINT limit) {
    if (GetHandle()) SendMessage(EM_LIMITTEXT, limit, 0);
    else limit_ = limit;
}

// Clamping of the range happens in the EM_SETSEL handler, not here.
void TEdit::SetSelection(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }

// Answers from the cached selection without sending EM_GETSEL.
void TEdit::GetSelection(int& start, int& end) const {
    start = sel_start_;
    end = sel_end_;
}

// Only the style bit changes; the grey look appears at the next repaint.
void TEdit::SetReadOnly(bool readOnly) {
    if (readOnly) Attr.Style |= ES_READONLY;
    else Attr.Style &= ~ES_READONLY;
}

// Stands for the user replacing the whole text, not inserting at the caret; it is refused with no
// window, when read-only or when disabled. Focus moves first, so focus notifications come before
// the text ones.
bool TEdit::Type(const std::string& text) {
    if (!GetHandle() || IsReadOnly() || !IsWindowEnabled()) return false;
    ::SetFocus(GetHandle());
    // The text is trimmed to limit_ by sjis::Cut, or left whole when limit_ is 0. With limit 5,
    // "ABCDEFG" becomes "ABCDE".
    const std::string cut = limit_ ? sjis::Cut(text, limit_) : text;
    // EN_MAXTEXT goes out before the text is set, so the parent sees it ahead of EN_UPDATE and
    // EN_CHANGE.
    if (cut.size() < text.size()) NotifyParent(EN_MAXTEXT);
    SetWindowText(cut.c_str());
    // Set here because WM_SETTEXT never touches modified_; text set by program leaves the flag as
    // it was.
    modified_ = true;
    // The caret becomes an empty selection after the last byte: 5 for "ABCDE".
    sel_start_ = sel_end_ = static_cast<int>(cut.size());
    return true;
}

LRESULT TEdit::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SETTEXT: {
        // The base stores the text first, so a parent reading it while handling EN_UPDATE or
        // EN_CHANGE gets the new value. Both notifications follow every WM_SETTEXT, typed or not.
        TWindow::DefWindowProc(msg, wp, lp);
        NotifyParent(EN_UPDATE);
        NotifyParent(EN_CHANGE);
        return TRUE;
    }
    case EM_LIMITTEXT:
        // wParam 0 removes the limit.
        limit_ = static_cast<UINT>(wp);
        return 0;
    case EM_GETLIMITTEXT:
        // With no limit, 0x7FFFFFFE is reported.
        return limit_ ? limit_ : 0x7FFFFFFE;
    // A start of -1 collapses to the end, an end below 0 or past the text also becomes the end,
    // and then the pair is ordered. With 10 bytes: (3, 20) gives 3..10, (8, 2) gives 2..8, and
    // (15, 4) gives 4..10.
    case EM_SETSEL: {
        const int len = GetWindowTextLength();
        int s = static_cast<int>(static_cast<intptr_t>(wp)), e = static_cast<int>(lp);
        if (s < 0) {
            s = e = len;  // -1 deselects, leaving the caret at the end
        }
        if (e < 0 || e > len) e = len;
        s = std::min(s, len);
        sel_start_ = std::min(s, e);
        sel_end_ = std::max(s, e);
        return 0;
    }
    case EM_GETSEL:
        // Each end is cut to 16 bits in the reply.
        return MAKELONG(static_cast<WORD>(sel_start_), static_cast<WORD>(sel_end_));
    case EM_SETREADONLY:
        SetReadOnly(wp != 0);
        return TRUE;
    case EM_GETMODIFY:
        return modified_;
    case EM_SETMODIFY:
        modified_ = wp != 0;
        return 0;
    case WM_SETFOCUS:
        NotifyParent(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(EN_KILLFOCUS);
        return 0;
    default:
        return TWindow::DefWindowProc(msg, wp, lp);
    }
}

// Read-only or disabled edits get the button-face fill instead of white.
void TEdit::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    Box(dc, r, IsReadOnly() || !IsWindowEnabled() ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255),
        GetSysColor(COLOR_BTNSHADOW));
    std::string shown = GetText();
    // Masks byte by byte, so a double-byte character shows as two asterisks.
    if (Attr.Style & ES_PASSWORD) shown.assign(shown.size(), '*');
    // The text is inset 3 px on the left, 2 on the right, and 1 at top and bottom.
    TRect inner(r.left + 3, r.top + 1, r.right - 2, r.bottom - 1);
    // Multi-line edits wrap; single-line ones draw one line, centred vertically.
    Label(dc, shown, inner, (Attr.Style & ES_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER),
          IsWindowEnabled());
}

// ---- buttons --------------------------------------------------------------------------

TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault,
                 TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
    // BS_PUSHBUTTON is 0, so a plain button's type bits stay clear.
    Attr.Style |= isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

// Refused when the button has no window, is disabled or is hidden.
bool TButton::Click() {
    if (!GetHandle() || !IsWindowEnabled() || !IsWindowVisible()) return false;
    ::SetFocus(GetHandle());  // the control losing focus is told first, as on Windows
    // Checked again because the focus change runs the losing control's handlers, which may destroy
    // this button.
    if (!GetHandle()) return false;
    NotifyParent(BN_CLICKED);
    return true;
}

LRESULT TButton::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    // Goes through Click, so a disabled or hidden button ignores BM_CLICK; the reply is 0 either
    // way.
    case BM_CLICK:
        Click();
        return 0;
    case BM_SETSTYLE:
        // Only the type nibble is replaced and the other bits are kept: style 0x50010000 with
        // wParam 1 becomes 0x50010001.
        Attr.Style = (Attr.Style & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (IsOwnerDraw()) Invalidate(false);  // redrawn with its new focus state
        return 0;
    default:
        return TWindow::DefWindowProc(msg, wp, lp);
    }
}

void TButton::SendDrawItem(TDC& dc, UINT action) {
    // itemID and itemData are 0 and rcItem is the whole client rectangle; a disabled button gets
    // ODS_DISABLED.
    DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(Attr.Id), 0, action, IsWindowEnabled() ? 0u : ODS_DISABLED,
                       GetHandle(), dc.GetHDC(), GetClientRect(), 0};
    if (::GetFocus() == GetHandle()) dis.itemState |= ODS_FOCUS;
    // dis lives in this stack frame, so its pointer is valid only while the parent handles
    // WM_DRAWITEM.
    if (Parent() && Parent()->GetHandle())
        ::SendMessage(Parent()->GetHandle(), WM_DRAWITEM, static_cast<WPARAM>(Attr.Id), reinterpret_cast<LPARAM>(&dis));
}

// Only owner-draw buttons draw here; all others are drawn by RenderLook.
void TButton::Paint(TDC& dc, bool, TRect&) {
    if (IsOwnerDraw()) SendDrawItem(dc, ODA_DRAWENTIRE);
}

void TButton::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    if (IsOwnerDraw()) return;  // its Paint asks the parent to draw it
    Raised(dc, r, false);
    // A default button gets a black one-pixel frame over the raised face.
    if (IsDefault()) {
        TBrush black(RGB(0, 0, 0));
        dc.FrameRect(r, black);
    }
    const std::string text = GetText();
    // One centred line, unless BS_MULTILINE is set and the text holds a '\n'.
    if (!(Attr.Style & BS_MULTILINE) || text.find('\n') == std::string::npos) {
        Label(dc, text, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, IsWindowEnabled());
        return;
    }
    // A multi-line button: its lines centred one under the other.
    std::vector<std::string> lines;
    // Splits at each '\n': "OK\nNow" gives "OK" and "Now", and a trailing '\n' adds an empty last
    // line.
    for (size_t from = 0;;) {
        const size_t at = text.find('\n', from);
        lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    // The line height is the height of the extent of "A".
    const int height = dc.GetTextExtent("A", 1).cy;
    // Centres the block of lines: a 40-pixel height with two 16-pixel lines starts 4 pixels down.
    int top = r.top + (r.Height() - height * static_cast<int>(lines.size())) / 2;
    for (const std::string& line : lines) {
        Label(dc, line, TRect(r.left, top, r.right, top + height), DT_SINGLELINE | DT_VCENTER | DT_CENTER,
              IsWindowEnabled());
        top += height;
    }
}

TGroupBox::TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
    // Not a tab stop, but it keeps WS_GROUP from TControl.
    Attr.Style = (Attr.Style & ~WS_TABSTOP) | BS_GROUPBOX;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {
    Attr.Style &= ~WS_TABSTOP;
}

void TGroupBox::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    TBrush edge(GetSysColor(COLOR_BTNSHADOW));
    // The frame starts 7 px down, so the caption straddles its top edge.
    dc.FrameRect(TRect(r.left, r.top + 7, r.right, r.bottom), edge);
    const std::string t = GetText();
    // With no caption, only the frame is drawn.
    if (t.empty()) return;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(tm);
    const TSize ext = dc.GetTextExtent(t.c_str(), static_cast<int>(t.size()));
    TBrush face(GetSysColor(COLOR_BTNFACE));
    // The caption's backing runs from 8 px in to 4 px past the text width and is one text line
    // tall. It is filled with the face colour to blank the frame line behind the text, and the
    // text starts 2 px inside it.
    const TRect tr(r.left + 8, r.top, r.left + 12 + ext.cx, r.top + tm.tmHeight);
    dc.FillRect(tr, face);
    Label(dc, t, TRect(tr.left + 2, tr.top, tr.right, tr.bottom), DT_SINGLELINE);
}

TCheckBox::TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TGroupBox*,
                     TModule* module)
    : TButton(parent, id, title, x, y, w, h, false, module) {
    // The group-box argument is unused; the type nibble becomes BS_AUTOCHECKBOX.
    Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTOCHECKBOX;
    EnableTransfer();
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox*, TModule* module)
    : TButton(parent, resourceId, module) {
    // The resource form had no type bits, so the OR sets exactly BS_AUTOCHECKBOX (3).
    Attr.Style |= BS_AUTOCHECKBOX;
    EnableTransfer();
}

void TCheckBox::SetCheck(UINT state) {
    // Values above BST_INDETERMINATE become BST_CHECKED, so 5 is stored as 1; Invalidate asks for
    // a repaint.
    state_ = state > BST_INDETERMINATE ? BST_CHECKED : state;
    Invalidate(true);
}

// An indeterminate box toggles to checked, not to unchecked.
void TCheckBox::Toggle() { SetCheck(state_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); }

bool TCheckBox::Click() {
    if (!GetHandle() || !IsWindowEnabled() || !IsWindowVisible()) return false;
    ::SetFocus(GetHandle());
    if (!GetHandle()) return false;
    const DWORD t = Attr.Style & BS_TYPEMASK;
    // Only the auto kinds change state; a plain BS_CHECKBOX just notifies and leaves the state to
    // its parent.
    if (t == BS_AUTOCHECKBOX || t == BS_AUTORADIOBUTTON || t == BS_AUTO3STATE) Toggle();
    NotifyParent(BN_CLICKED);
    return true;
}

// The buffer holds one 16-bit state, copied with memcpy, so it need not be aligned.
size_t TCheckBox::Transfer(void* buffer, TTransferDirection direction) {
    // One 16-bit check state.
    if (direction == tdSizeData || !buffer) return sizeof(uint16_t);
    uint16_t v = 0;
    if (direction == tdGetData) {
        v = static_cast<uint16_t>(state_);
        std::memcpy(buffer, &v, sizeof v);
    } else {
        std::memcpy(&v, buffer, sizeof v);
        // Goes through SetCheck, so out-of-range values are stored as BST_CHECKED.
        SetCheck(v);
    }
    return sizeof(uint16_t);
}

LRESULT TCheckBox::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case BM_GETCHECK: return state_;
    case BM_SETCHECK: SetCheck(static_cast<UINT>(wp)); return 0;
    default: return TButton::DefWindowProc(msg, wp, lp);
    }
}

void TCheckBox::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    // A 13-pixel box, centred vertically in the client area.
    const int box = 13, top = r.top + (r.Height() - box) / 2;
    const TRect b(r.left, top, r.left + box, top + box);
    Box(dc, b, RGB(255, 255, 255), RGB(64, 64, 64));
    if (state_ != BST_UNCHECKED) {
        // A 2-pixel tick: black when checked, grey when indeterminate.
        TPen mark(state_ == BST_CHECKED ? RGB(0, 0, 0) : RGB(128, 128, 128), 2);
        dc.SelectObject(mark);
        dc.MoveTo(b.left + 3, b.top + 6);
        dc.LineTo(b.left + 5, b.top + 9);
        dc.LineTo(b.left + 10, b.top + 3);
        dc.RestorePen();
    }
    Label(dc, GetText(), TRect(b.right + 4, r.top, r.right, r.bottom), DT_SINGLELINE | DT_VCENTER, IsWindowEnabled());
}

TRadioButton::TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TGroupBox* group,
                           TModule* module)
    : TCheckBox(parent, id, title, x, y, w, h, group, module) {
    Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TCheckBox(parent, resourceId, group, module) {
    // The TCheckBox constructor has already ORed in BS_AUTOCHECKBOX (3). Masking first matters,
    // because 3 | 9 would be 0xB, which is BS_OWNERDRAW.
    Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON;
}

void TRadioButton::SetCheck(UINT state) {
    TCheckBox::SetCheck(state);
    // Siblings are cleared only when this button becomes checked, has a parent and is an auto
    // radio button.
    if (state != BST_CHECKED || !Parent() || (Attr.Style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) return;
    // The group: the run of radio siblings around this one, bounded by WS_GROUP.
    const auto& sibs = Parent()->Children();
    const auto me = std::find(sibs.begin(), sibs.end(), this);
    // Walks back while the current button lacks WS_GROUP and the previous sibling is a radio
    // button, so first ends at the group's start.
    auto first = me;
    while (first != sibs.begin() && !((*first)->Attr.Style & WS_GROUP) && IsRadio(*(first - 1))) --first;
    // Goes forward from first over radio siblings and stops at the next WS_GROUP. With siblings R1
    // (WS_GROUP), R2, R3, R4 (WS_GROUP), R5, checking R3 clears R1 and R2 and leaves R4 and R5.
    // Radios from the positional constructor keep TControl's WS_GROUP, so each starts its own
    // group until that bit is cleared.
    for (auto it = first; it != sibs.end() && IsRadio(*it); ++it) {
        if (it != first && ((*it)->Attr.Style & WS_GROUP)) break;
        // Calls TCheckBox::SetCheck, so clearing a sibling doesn't start another group walk.
        if (*it != this) static_cast<TRadioButton*>(*it)->TCheckBox::SetCheck(BST_UNCHECKED);
    }
}

bool TRadioButton::Click() {
    if (!GetHandle() || !IsWindowEnabled() || !IsWindowVisible()) return false;
    ::SetFocus(GetHandle());
    if (!GetHandle()) return false;
    // A click only ever checks; clicking a checked radio button leaves it checked.
    if ((Attr.Style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) SetCheck(BST_CHECKED);
    NotifyParent(BN_CLICKED);
    return true;
}

void TRadioButton::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    // A 12-pixel circle, with a black dot inset 3 px when checked.
    const int box = 12, top = r.top + (r.Height() - box) / 2;
    const TRect b(r.left, top, r.left + box, top + box);
    TBrush white(RGB(255, 255, 255));
    TPen edge(RGB(64, 64, 64));
    dc.SelectObject(white);
    dc.SelectObject(edge);
    dc.Ellipse(b);
    if (IsChecked()) {
        TBrush dot(RGB(0, 0, 0));
        dc.SelectObject(dot);
        dc.Ellipse(TRect(b.left + 3, b.top + 3, b.right - 3, b.bottom - 3));
        dc.RestoreObjects();
    }
    dc.RestoreObjects();
    Label(dc, GetText(), TRect(b.right + 4, r.top, r.right, r.bottom), DT_SINGLELINE | DT_VCENTER, IsWindowEnabled());
}

// ---- TListBox ---------------------------------------------------------------------------

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    // Unsorted, single selection, with a border, a vertical bar and notifications.
    Attr.Style |= WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
}

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

int TListBox::InsertAt(const char* text, int index) {
    // A null text is stored as an empty string, and an out-of-range index appends. The index where
    // the item went is returned; new items start unselected, with data 0.
    if (!text) text = "";
    if (index < 0 || index > GetCount()) index = GetCount();
    items_.insert(items_.begin() + index, TListItem{text, 0, false});
    Invalidate(true);
    return index;
}

int TListBox::AddString(const char* text) {
    int at = GetCount();
    if (IsSorted()) {
        // Byte order with ASCII case folded, as the sorted controls compare.
        const std::string key = sjis::UpperAscii(text ? text : "");
        // Inserts after every item whose case-folded text is <= the new one, so equal keys keep
        // their order of insertion. "banana" added to "apple", "Cherry" goes to index 1.
        at = 0;
        while (at < GetCount() && sjis::UpperAscii(items_[static_cast<size_t>(at)].text) <= key) ++at;
    }
    return InsertAt(text, at);
}

int TListBox::InsertString(const char* text, int index) {
    // Only an index past the end is an error; a negative one, such as -1, appends.
    if (index > GetCount()) return LB_ERR;
    return InsertAt(text, index);
}

int TListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) return LB_ERR;
    items_.erase(items_.begin() + index);
    // Keeps the caret on an existing item: deleting from three items with caret 2 leaves caret 1,
    // and an empty list keeps 0. The remaining count is returned.
    caret_ = std::min(caret_, std::max(0, GetCount() - 1));
    Invalidate(true);
    return GetCount();
}

void TListBox::ClearList() {
    items_.clear();
    caret_ = top_ = 0;
    Invalidate(true);
}

int TListBox::GetString(char* buf, int index) const {
    if (index < 0 || index >= GetCount() || !buf) return LB_ERR;
    const std::string& t = items_[static_cast<size_t>(index)].text;
    // Copies the whole text plus its NUL, so buf must hold GetStringLen(index) + 1 bytes.
    std::memcpy(buf, t.c_str(), t.size() + 1);
    return static_cast<int>(t.size());
}

std::string TListBox::GetItemText(int index) const {
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].text : std::string();
}

int TListBox::GetStringLen(int index) const {
    return index >= 0 && index < GetCount() ? static_cast<int>(items_[static_cast<size_t>(index)].text.size()) : LB_ERR;
}

int TListBox::FindString(const char* prefix, int startAfter) const {
    const std::string p = sjis::UpperAscii(prefix ? prefix : "");
    for (int k = 1; k <= GetCount(); ++k) {
        // Starts after startAfter and wraps round, trying each item once: with 4 items and
        // startAfter 2, it tries 3, 0, 1, 2, and startAfter -1 starts at 0. An empty prefix
        // matches the first item tried.
        const int i = (startAfter + k) % std::max(1, GetCount());
        if (sjis::UpperAscii(items_[static_cast<size_t>(i)].text).compare(0, p.size(), p) == 0) return i;
    }
    return LB_ERR;
}

int TListBox::FindExactString(const char* text, int startAfter) const {
    for (int k = 1; k <= GetCount(); ++k) {
        const int i = (startAfter + k) % std::max(1, GetCount());
        // A whole-text match, case-insensitive through sjis::EqualsNoCase, in the same wrapping
        // order as FindString.
        if (sjis::EqualsNoCase(items_[static_cast<size_t>(i)].text, text ? text : "")) return i;
    }
    return LB_ERR;
}

int TListBox::SetItemData(int index, LPARAM data) {
    if (index < 0 || index >= GetCount()) return LB_ERR;
    items_[static_cast<size_t>(index)].data = data;
    return 0;
}

LPARAM TListBox::GetItemData(int index) const {
    // An out-of-range index answers LB_ERR, which can't be told apart from stored data of -1.
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].data : LB_ERR;
}

int TListBox::GetSelIndex() const {
    // A multiple-selection list answers with the caret item, but only if it is selected; a
    // single-selection list answers with the first selected item.
    if (IsMultiple()) return caret_ < GetCount() && items_[static_cast<size_t>(caret_)].selected ? caret_ : LB_ERR;
    for (int i = 0; i < GetCount(); ++i)
        if (items_[static_cast<size_t>(i)].selected) return i;
    return LB_ERR;
}

int TListBox::SetSelIndex(int index) {
    // Refused in a multiple-selection list, which uses SetSel instead.
    if (IsMultiple()) return LB_ERR;
    if (index >= GetCount()) return LB_ERR;
    for (auto& it : items_) it.selected = false;
    // A negative index clears the selection, keeps the caret and returns LB_ERR; an index past the
    // end has already returned without changing anything.
    if (index >= 0) {
        items_[static_cast<size_t>(index)].selected = true;
        caret_ = index;
    }
    Invalidate(true);
    return index < 0 ? LB_ERR : index;
}

int TListBox::SetSel(int index, bool select) {
    if (!IsMultiple() || index >= GetCount()) return LB_ERR;
    // Index -1, or any negative one, applies select to every item.
    if (index < 0) {
        for (auto& it : items_) it.selected = select;
    } else {
        items_[static_cast<size_t>(index)].selected = select;
    }
    Invalidate(true);
    return 0;
}

bool TListBox::GetSel(int index) const {
    return index >= 0 && index < GetCount() && items_[static_cast<size_t>(index)].selected;
}

int TListBox::GetSelCount() const {
    if (!IsMultiple()) return LB_ERR;
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const TListItem& i) { return i.selected; }));
}

std::vector<int> TListBox::GetSelIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < GetCount(); ++i)
        if (items_[static_cast<size_t>(i)].selected) out.push_back(i);
    return out;
}

int TListBox::SetCaretIndex(int index) {
    if (index < 0 || index >= GetCount()) return LB_ERR;
    caret_ = index;
    return 0;
}

int TListBox::SetTopIndex(int index) {
    // An empty list still accepts top index 0.
    if (index < 0 || index >= std::max(1, GetCount())) return LB_ERR;
    top_ = index;
    return 0;
}

bool TListBox::UserSelect(int index) {
    if (!GetHandle() || !IsWindowEnabled() || index < 0 || index >= GetCount()) return false;
    ::SetFocus(GetHandle());
    // In a multiple-selection list, a user pick replaces the whole selection with this one item.
    if (IsMultiple()) {
        for (auto& it : items_) it.selected = false;
        items_[static_cast<size_t>(index)].selected = true;
        caret_ = index;
    } else {
        SetSelIndex(index);
    }
    // Sent even when the item was already selected.
    NotifyParent(LBN_SELCHANGE);
    return true;
}

bool TListBox::UserSelectItems(const std::vector<int>& indexes) {
    if (!GetHandle() || !IsWindowEnabled() || !IsMultiple()) return false;
    // Every index is checked before anything changes, so one bad index leaves the selection as it
    // was.
    for (int i : indexes)
        if (i < 0 || i >= GetCount()) return false;
    ::SetFocus(GetHandle());
    for (auto& it : items_) it.selected = false;
    for (int i : indexes) items_[static_cast<size_t>(i)].selected = true;
    // An empty vector clears the selection, keeps the caret and still notifies.
    if (!indexes.empty()) caret_ = indexes.back();
    NotifyParent(LBN_SELCHANGE);
    return true;
}

bool TListBox::UserDoubleClick(int index) {
    // The parent gets LBN_SELCHANGE before LBN_DBLCLK.
    if (!UserSelect(index)) return false;
    NotifyParent(LBN_DBLCLK);
    return true;
}

LRESULT TListBox::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Goes through intptr_t, so a wParam of (WPARAM)-1 reads as -1.
    const int i = static_cast<int>(static_cast<intptr_t>(wp));
    switch (msg) {
    case LB_ADDSTRING: return AddString(reinterpret_cast<const char*>(lp));
    case LB_INSERTSTRING: return InsertString(reinterpret_cast<const char*>(lp), i);
    case LB_DELETESTRING: return DeleteString(i);
    case LB_RESETCONTENT: ClearList(); return 0;
    case LB_GETCOUNT: return GetCount();
    case LB_GETTEXT: return GetString(reinterpret_cast<char*>(lp), i);
    case LB_GETTEXTLEN: return GetStringLen(i);
    case LB_GETCURSEL: return GetSelIndex();
    case LB_SETCURSEL: return SetSelIndex(i);
    case LB_SETSEL: return SetSel(static_cast<int>(lp), wp != 0);
    case LB_GETSEL: return GetSel(i) ? 1 : 0;
    case LB_GETSELCOUNT: return GetSelCount();
    case LB_GETSELITEMS: {
        if (!IsMultiple()) return LB_ERR;
        const auto sel = GetSelIndexes();
        int* out = reinterpret_cast<int*>(lp);
        // wParam is the capacity of the int array at lParam. The first min(capacity, selected)
        // indexes are written in ascending order and their count is returned: capacity 2 with
        // items 1, 4 and 6 selected writes 1 and 4 and returns 2. A null array gets nothing
        // written but the same count.
        const int n = std::min<int>(i, static_cast<int>(sel.size()));
        for (int k = 0; k < n && out; ++k) out[k] = sel[static_cast<size_t>(k)];
        return n;
    }
    case LB_GETITEMDATA: return GetItemData(i);
    case LB_SETITEMDATA: return SetItemData(i, lp);
    case LB_GETCARETINDEX: return caret_;
    case LB_SETCARETINDEX: return SetCaretIndex(i);
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX: return SetTopIndex(i);
    case LB_FINDSTRING: return FindString(reinterpret_cast<const char*>(lp), i);
    case LB_FINDSTRINGEXACT: return FindExactString(reinterpret_cast<const char*>(lp), i);
    case LB_SELECTSTRING: {
        const int at = FindString(reinterpret_cast<const char*>(lp), i);
        // Searches by prefix after wParam, selects the match, and returns its index or LB_ERR.
        if (at >= 0) SetSelIndex(at);
        return at;
    }
    default: return TWindow::DefWindowProc(msg, wp, lp);
    }
}

void TListBox::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    Box(dc, r, RGB(255, 255, 255), GetSysColor(COLOR_BTNSHADOW));
    TEXTMETRIC tm{};
    dc.GetTextMetrics(tm);
    // Rows are the text height plus 2 px, drawn from top_ until the bottom edge is reached.
    const int line = tm.tmHeight + 2;
    int y = r.top + 1;
    for (int i = top_; i < GetCount() && y < r.bottom; ++i, y += line) {
        const TRect row(r.left + 1, y, r.right - 1, y + line);
        const bool sel = items_[static_cast<size_t>(i)].selected;
        // Selected rows get the highlight fill and white text.
        if (sel) {
            TBrush hi(GetSysColor(COLOR_HIGHLIGHT));
            dc.FillRect(row, hi);
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(sel ? RGB(255, 255, 255) : RGB(0, 0, 0));
        const std::string& t = items_[static_cast<size_t>(i)].text;
        dc.DrawText(t.c_str(), static_cast<int>(t.size()), TRect(row.left + 2, row.top, row.right, row.bottom),
                    DT_SINGLELINE | DT_VCENTER);
    }
}

// ---- TComboBox ---------------------------------------------------------------------------

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT, TModule* module)
    : TListBox(parent, id, x, y, w, h, module) {
    // The style argument replaces the list box bits, so the caller supplies the CBS_ value; the
    // UINT argument is ignored.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | style;
}

TComboBox::TComboBox(TWindow* parent, int resourceId, UINT, TModule* module) : TListBox(parent, resourceId, module) {}

int TComboBox::SetSelIndex(int index) {
    // Unlike TListBox::SetSelIndex, this works whatever the style; an index past the end changes
    // nothing.
    if (index >= GetCount()) return CB_ERR;
    for (auto& it : items_) it.selected = false;
    std::string shown;
    if (index >= 0) {
        items_[static_cast<size_t>(index)].selected = true;
        caret_ = index;
        shown = items_[static_cast<size_t>(index)].text;
    }
    // Shows the chosen text through TWindow's handler directly. A negative index shows an empty
    // text and returns CB_ERR.
    TWindow::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    return index < 0 ? CB_ERR : index;
}

int TComboBox::SetSelString(const char* text, int startAfter) {
    const int at = FindString(text, startAfter);
    if (at >= 0) SetSelIndex(at);
    return at;
}

bool TComboBox::UserSelect(int index) {
    if (!GetHandle() || !IsWindowEnabled() || index < 0 || index >= GetCount()) return false;
    ::SetFocus(GetHandle());
    // Follows a user opening the list, picking and closing it: CBN_DROPDOWN, CBN_SELCHANGE,
    // CBN_CLOSEUP.
    NotifyParent(CBN_DROPDOWN);
    SetSelIndex(index);
    NotifyParent(CBN_SELCHANGE);
    NotifyParent(CBN_CLOSEUP);
    return true;
}

LRESULT TComboBox::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    const int i = static_cast<int>(static_cast<intptr_t>(wp));
    switch (msg) {
    case CB_ADDSTRING: return AddString(reinterpret_cast<const char*>(lp));
    case CB_INSERTSTRING: return InsertString(reinterpret_cast<const char*>(lp), i);
    case CB_DELETESTRING: return DeleteString(i);
    // Also blanks the shown text.
    case CB_RESETCONTENT: ClearList(); SetSelIndex(-1); return 0;
    case CB_GETCOUNT: return GetCount();
    case CB_GETCURSEL: {
        // Scans the items directly rather than using TListBox::GetSelIndex, so the answer doesn't
        // depend on IsMultiple.
        for (int k = 0; k < GetCount(); ++k)
            if (items_[static_cast<size_t>(k)].selected) return k;
        return CB_ERR;
    }
    case CB_SETCURSEL: return SetSelIndex(i);
    case CB_GETLBTEXT: return GetString(reinterpret_cast<char*>(lp), i);
    case CB_GETLBTEXTLEN: return GetStringLen(i);
    case CB_GETITEMDATA: return GetItemData(i);
    case CB_SETITEMDATA: return SetItemData(i, lp);
    case CB_FINDSTRING: return FindString(reinterpret_cast<const char*>(lp), i);
    case CB_FINDSTRINGEXACT: return FindExactString(reinterpret_cast<const char*>(lp), i);
    case CB_SELECTSTRING: return SetSelString(reinterpret_cast<const char*>(lp), i);
    // Accepted and ignored.
    case CB_SHOWDROPDOWN: case CB_LIMITTEXT: return TRUE;
    default: return TWindow::DefWindowProc(msg, wp, lp);
    }
}

void TComboBox::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    // The field is at most 22 px tall, whatever the window's height.
    const TRect field(r.left, r.top, r.right, std::min<int>(r.bottom, r.top + 22));
    Box(dc, field, RGB(255, 255, 255), GetSysColor(COLOR_BTNSHADOW));
    // The arrow button is 16 px wide, just inside the field's right edge.
    const TRect arrow(field.right - 17, field.top + 1, field.right - 1, field.bottom - 1);
    Raised(dc, arrow, false);
    const TPoint tri[] = {TPoint(arrow.left + 4, arrow.top + 8), TPoint(arrow.right - 4, arrow.top + 8),
                          TPoint((arrow.left + arrow.right) / 2, arrow.top + 12)};
    TBrush black(RGB(0, 0, 0));
    dc.SelectObject(black);
    // A null pen, so the triangle is drawn without an outline.
    dc.SelectStockObject(NULL_PEN);
    dc.Polygon(tri, 3);
    dc.RestoreObjects();
    dc.SelectStockObject(BLACK_PEN);
    Label(dc, GetText(), TRect(field.left + 3, field.top, arrow.left - 1, field.bottom), DT_SINGLELINE | DT_VCENTER,
          IsWindowEnabled());
}

// ---- TListWindow ----------------------------------------------------------------------------

TListWindow::TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    // Positional list views are report views with a border.
    Attr.Style |= WS_BORDER | LVS_REPORT;
}

TListWindow::TListWindow(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

int TListWindow::InsertColumn(int index, const TListWindColumn& column) {
    // An out-of-range index appends.
    if (index < 0 || index > GetColumnCount()) index = GetColumnCount();
    columns_.insert(columns_.begin() + index, column);
    // Rows whose cells reach this column get an empty cell inserted there, so their later texts
    // stay in their columns; shorter rows are left as they are.
    for (auto& r : rows_)
        if (static_cast<size_t>(index) <= r.texts.size()) r.texts.insert(r.texts.begin() + index, std::string());
    Invalidate(true);
    return index;
}

bool TListWindow::DeleteColumn(int index) {
    if (index < 0 || index >= GetColumnCount()) return false;
    // Does not repaint.
    columns_.erase(columns_.begin() + index);
    for (auto& r : rows_)
        if (static_cast<size_t>(index) < r.texts.size()) r.texts.erase(r.texts.begin() + index);
    return true;
}

bool TListWindow::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= GetColumnCount()) return false;
    // The automatic width is the widest sjis::HalfWidthCount times 8, plus 12: a widest cell of
    // "ABCDE" gives 52.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        // Text widths at the default font (8 pixels a single-byte cell) plus margins.
        size_t widest = width == LVSCW_AUTOSIZE_USEHEADER ? sjis::HalfWidthCount(columns_[static_cast<size_t>(index)].text) : 0;
        for (auto& r : rows_)
            if (static_cast<size_t>(index) < r.texts.size())
                widest = std::max(widest, sjis::HalfWidthCount(r.texts[static_cast<size_t>(index)]));
        width = static_cast<int>(widest) * 8 + 12;
    }
    // Negative widths other than the two automatic codes become 0.
    columns_[static_cast<size_t>(index)].width = std::max(0, width);
    return true;
}

int TListWindow::InsertItem(int index, const char* text, LPARAM data) {
    if (index < 0 || index > GetItemCount()) index = GetItemCount();
    Row r;
    // One cell per column, and at least one; the first cell holds the text.
    r.texts.assign(std::max<size_t>(1, columns_.size()), std::string());
    r.texts[0] = text ? text : "";
    r.data = data;
    rows_.insert(rows_.begin() + index, std::move(r));
    Invalidate(true);
    return index;
}

bool TListWindow::SetItemText(int index, int subItem, const char* text) {
    if (index < 0 || index >= GetItemCount() || subItem < 0) return false;
    auto& texts = rows_[static_cast<size_t>(index)].texts;
    // A row can grow up to the column count, or one cell when there are no columns; a higher
    // subItem fails.
    if (static_cast<size_t>(subItem) >= texts.size()) {
        if (subItem >= std::max(1, GetColumnCount())) return false;
        texts.resize(static_cast<size_t>(subItem) + 1);
    }
    texts[static_cast<size_t>(subItem)] = text ? text : "";
    Invalidate(true);
    return true;
}

std::string TListWindow::GetItemText(int index, int subItem) const {
    if (index < 0 || index >= GetItemCount() || subItem < 0) return {};
    const auto& texts = rows_[static_cast<size_t>(index)].texts;
    return static_cast<size_t>(subItem) < texts.size() ? texts[static_cast<size_t>(subItem)] : std::string();
}

bool TListWindow::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) return false;
    rows_.erase(rows_.begin() + index);
    Invalidate(true);
    return true;
}

bool TListWindow::DeleteAllItems() {
    rows_.clear();
    top_ = 0;
    Invalidate(true);
    return true;
}

LPARAM TListWindow::GetItemData(int index) const {
    // Out-of-range indexes answer 0.
    return index >= 0 && index < GetItemCount() ? rows_[static_cast<size_t>(index)].data : 0;
}

bool TListWindow::SetItemData(int index, LPARAM data) {
    if (index < 0 || index >= GetItemCount()) return false;
    rows_[static_cast<size_t>(index)].data = data;
    return true;
}

bool TListWindow::SetItemState(int index, UINT state, UINT mask) {
    if (index >= GetItemCount()) return false;
    // Index -1, or any negative one, applies to every item; an index past the end fails. With no
    // items, -1 only repaints.
    const int first = index < 0 ? 0 : index, last = index < 0 ? GetItemCount() - 1 : index;
    for (int i = first; i <= last; ++i) {
        // Clearing another item's focus recurses into SetItemState, so that item's LVN_ITEMCHANGED
        // goes out before this one's.
        Row& r = rows_[static_cast<size_t>(i)];
        // Only one item holds the focus.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            for (int k = 0; k < GetItemCount(); ++k)
                if (k != i && (rows_[static_cast<size_t>(k)].state & LVIS_FOCUSED))
                    SetItemState(k, 0, LVIS_FOCUSED);
        const UINT old = r.state;
        r.state = (r.state & ~mask) | (state & mask);
        // Notifies only on an actual change, synchronously through WM_NOTIFY, with the old state,
        // the new state and the item data.
        if (old != r.state && Parent() && Parent()->GetHandle()) {
            NMLISTVIEW nm{};
            nm.hdr = NMHDR{GetHandle(), static_cast<UINT_PTR>(Attr.Id), LVN_ITEMCHANGED};
            nm.iItem = i;
            nm.uNewState = r.state;
            nm.uOldState = old;
            nm.uChanged = LVIF_STATE;
            nm.lParam = r.data;
            ::SendMessage(Parent()->GetHandle(), WM_NOTIFY, static_cast<WPARAM>(Attr.Id), reinterpret_cast<LPARAM>(&nm));
        }
    }
    Invalidate(true);
    return true;
}

UINT TListWindow::GetItemState(int index, UINT mask) const {
    return index >= 0 && index < GetItemCount() ? rows_[static_cast<size_t>(index)].state & mask : 0;
}

int TListWindow::GetNextItem(int start, UINT flags) const {
    // Searches strictly after start, so -1 begins at item 0. With both flags set, an item needs
    // both states; with LVNI_ALL, any next item matches. Returns -1 when none is found.
    for (int i = start + 1; i < GetItemCount(); ++i) {
        const UINT s = rows_[static_cast<size_t>(i)].state;
        if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
        if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
        return i;
    }
    return -1;
}

int TListWindow::GetSelectedCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.state & LVIS_SELECTED; }));
}

bool TListWindow::EnsureVisible(int index) {
    if (index < 0 || index >= GetItemCount()) return false;
    // Visible rows are the client height less the 20-px header, at 18 px a row, and at least 1.
    // Height 200 gives 10 rows, and showing item 12 with top 0 moves top to 3.
    const int rows = std::max(1, (GetClientRect().Height() - 20) / 18);
    if (index < top_) top_ = index;
    else if (index >= top_ + rows) top_ = index - rows + 1;
    return true;
}

bool TListWindow::UserSelect(int index) {
    if (!GetHandle() || !IsWindowEnabled() || index < 0 || index >= GetItemCount()) return false;
    ::SetFocus(GetHandle());
    // Other items are deselected first, each with its own notification; then this item is
    // selected, focused and scrolled into view.
    for (int i = 0; i < GetItemCount(); ++i)
        if (i != index && (rows_[static_cast<size_t>(i)].state & LVIS_SELECTED)) SetItemState(i, 0, LVIS_SELECTED);
    SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(index);
    return true;
}

LRESULT TListWindow::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case LVM_GETITEMCOUNT: return GetItemCount();
    case LVM_DELETEITEM: return DeleteItem(static_cast<int>(wp));
    case LVM_DELETEALLITEMS: return DeleteAllItems();
    // Goes through intptr_t, so -1 starts the search at item 0.
    case LVM_GETNEXTITEM: return GetNextItem(static_cast<int>(static_cast<intptr_t>(wp)), static_cast<UINT>(lp));
    case LVM_ENSUREVISIBLE: return EnsureVisible(static_cast<int>(wp));
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(static_cast<int>(wp), static_cast<int>(lp));
    case LVM_GETSELECTEDCOUNT: return GetSelectedCount();
    case LVM_SETITEMCOUNT: SetItemCount(static_cast<int>(wp)); return TRUE;
    default: return TWindow::DefWindowProc(msg, wp, lp);
    }
}

void TListWindow::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    Box(dc, r, RGB(255, 255, 255), GetSysColor(COLOR_BTNSHADOW));
    int x = r.left + 1;
    // These header and row heights match the 20 and 18 that EnsureVisible uses.
    const int head = 20, line = 18;
    for (const auto& c : columns_) {
        const TRect h(x, r.top + 1, x + c.width, r.top + 1 + head);
        Raised(dc, h, false);
        Label(dc, c.text, TRect(h.left + 3, h.top, h.right - 2, h.bottom), DT_SINGLELINE | DT_VCENTER);
        x += c.width;
    }
    int y = r.top + 1 + head;
    for (int i = top_; i < GetItemCount() && y < r.bottom; ++i, y += line) {
        const Row& row = rows_[static_cast<size_t>(i)];
        const bool sel = row.state & LVIS_SELECTED;
        if (sel) {
            TBrush hi(GetSysColor(COLOR_HIGHLIGHT));
            dc.FillRect(TRect(r.left + 1, y, r.right - 1, y + line), hi);
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(sel ? RGB(255, 255, 255) : RGB(0, 0, 0));
        int cx = r.left + 1;
        for (size_t c = 0; c < std::max<size_t>(1, columns_.size()) && c < row.texts.size(); ++c) {
            // With no columns, the single cell spans the full width.
            const int w = c < columns_.size() ? columns_[c].width : r.Width();
            dc.DrawText(row.texts[c].c_str(), static_cast<int>(row.texts[c].size()),
                        TRect(cx + 3, y, cx + w - 2, y + line), DT_SINGLELINE | DT_VCENTER);
            cx += w;
        }
    }
}

// ---- TScrollBar ------------------------------------------------------------------------------

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    Attr.Style = (Attr.Style & ~WS_TABSTOP) | (isHScrollBar ? SBS_HORZ : SBS_VERT);
}

TScrollBar::TScrollBar(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

void TScrollBar::SetRange(int min, int max) {
    // Reversed bounds are swapped, so (10, 0) gives 0..10, and the position is pulled into the new
    // range.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    pos_ = std::clamp(pos_, min_, max_);
    Invalidate(true);
}

int TScrollBar::SetPosition(int pos) {
    const int old = pos_;
    // Returns the old position and clamps the new one.
    pos_ = std::clamp(pos, min_, max_);
    Invalidate(true);
    return old;
}

void TScrollBar::UserScroll(UINT code, int thumbPos) {
    if (!GetHandle() || !IsWindowEnabled()) return;
    switch (code) {
    // Steps by LineMagnitude or PageMagnitude; SetPosition clamps, so SB_LINEUP at the minimum
    // stays there.
    case SB_LINEUP: SetPosition(pos_ - LineMagnitude); break;
    case SB_LINEDOWN: SetPosition(pos_ + LineMagnitude); break;
    case SB_PAGEUP: SetPosition(pos_ - PageMagnitude); break;
    case SB_PAGEDOWN: SetPosition(pos_ + PageMagnitude); break;
    case SB_TOP: SetPosition(min_); break;
    case SB_BOTTOM: SetPosition(max_); break;
    case SB_THUMBPOSITION: case SB_THUMBTRACK: SetPosition(thumbPos); break;
    default: break;
    }
    // The parent is told for every code, even one that moved nothing. The high word holds the
    // position cut to 16 bits, so -1 arrives as 0xFFFF.
    if (Parent() && Parent()->GetHandle())
        ::SendMessage(Parent()->GetHandle(), horizontal() ? WM_HSCROLL : WM_VSCROLL,
                      MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(GetHandle()));
}

LRESULT TScrollBar::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case SBM_SETPOS: return SetPosition(static_cast<int>(wp));
    case SBM_GETPOS: return pos_;
    case SBM_SETRANGE: SetRange(static_cast<int>(wp), static_cast<int>(lp)); return TRUE;
    case SBM_GETRANGE:
        // Either pointer may be null.
        if (wp) *reinterpret_cast<int*>(wp) = min_;
        if (lp) *reinterpret_cast<int*>(lp) = max_;
        return TRUE;
    default: return TWindow::DefWindowProc(msg, wp, lp);
    }
}

void TScrollBar::RenderLook(TDC& dc) {
    const TRect r = GetClientRect();
    TBrush track(GetSysColor(COLOR_SCROLLBAR));
    dc.FillRect(r, track);
    // A span of at least 1 keeps the division defined when min equals max.
    const int span = std::max(1, max_ - min_);
    if (horizontal()) {
        const int room = std::max(0, r.Width() - 16);
        // The thumb is 16 px and its offset is proportional: a width of 116 leaves 100 px of room,
        // so range 0..50 at position 25 puts the thumb 50 px in.
        const int x = r.left + (pos_ - min_) * room / span;
        Raised(dc, TRect(x, r.top, x + 16, r.bottom), false);
    } else {
        const int room = std::max(0, r.Height() - 16);
        const int y = r.top + (pos_ - min_) * room / span;
        Raised(dc, TRect(r.left, y, r.right, y + 16), false);
    }
}

// ---- factory ------------------------------------------------------------------------------

TControl* MakeControl(TWindow* parent, TCtlKind kind, int id) {
    // Each kind uses its resource constructor. The three button kinds all give a plain TButton
    // with no type bits set here, and a kind outside the switch returns nullptr.
    switch (kind) {
    case TCtlKind::Static: return new TStatic(parent, id);
    case TCtlKind::Edit: return new TEdit(parent, id);
    case TCtlKind::Button: case TCtlKind::DefButton: case TCtlKind::OwnerDrawButton: return new TButton(parent, id);
    case TCtlKind::CheckBox: return new TCheckBox(parent, id);
    case TCtlKind::RadioButton: return new TRadioButton(parent, id);
    case TCtlKind::GroupBox: return new TGroupBox(parent, id);
    case TCtlKind::ComboBox: return new TComboBox(parent, id);
    case TCtlKind::ListBox: return new TListBox(parent, id);
    case TCtlKind::ListView: return new TListWindow(parent, id);
    case TCtlKind::ScrollBar: return new TScrollBar(parent, id);
    case TCtlKind::Custom: return new TControl(parent, id);
    }
    return nullptr;
}

}  // namespace owl
