// TWindow, the base of every window, dialog and control: handle, attributes,
// parent and children, creation order (Create -> SetupWindow, CleanupWindow ->
// destruction), painting, and the response tables that route messages,
// commands and notifications to member functions. Headless: nothing is shown.
#pragma once
#include <string>
#include <vector>

#include "gdi/dc.h"
#include "owl/except.h"
#include "owl/geometry.h"
#include "win/user.h"

namespace owl {

class TWindow;
class TModule;
class TApplication;
class TDC;

// ---- response tables ------------------------------------------------------------
using THandler = LRESULT (*)(TWindow* window, WPARAM wp, LPARAM lp);

// Private message that carries command-enabler queries through the tables.
constexpr UINT WM_COMMAND_ENABLE = 0x7F01;

struct TResponseTableEntry {
    UINT msg;   // WM_COMMAND, WM_NOTIFY, WM_COMMAND_ENABLE or a window message
    UINT id;    // command or control id (0 for plain messages)
    UINT code;  // notification code (0 for commands and plain messages)
    THandler handler;
};

class TResponseTable {
public:
    TResponseTable(std::initializer_list<const TResponseTable*> bases, std::initializer_list<TResponseTableEntry> entries)
        : bases_(bases), entries_(entries) {}
    // This table's entry, else the first base table's (depth first, in order).
    const TResponseTableEntry* Find(UINT msg, UINT id, UINT code) const;

private:
    std::vector<const TResponseTable*> bases_;
    std::vector<TResponseTableEntry> entries_;
};

// Carries the enable, check and text state a handler gives a command.
class TCommandEnabler {
public:
    enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };
    explicit TCommandEnabler(UINT id, HWND receiver = nullptr) : id_(id), receiver_(receiver) {}
    virtual ~TCommandEnabler() = default;
    UINT GetId() const { return id_; }
    HWND GetReceiver() const { return receiver_; }
    virtual void Enable(bool enable = true) { enabled_ = enable; handled_ = true; }
    virtual void SetCheck(int state) { check_ = state; handled_ = true; }
    virtual void SetText(const char* text) { text_ = text ? text : ""; handled_ = true; }
    bool GetHandled() const { return handled_; }
    bool IsEnabled() const { return enabled_; }
    int GetCheck() const { return check_; }
    const std::string& GetText() const { return text_; }

private:
    UINT id_;
    HWND receiver_;
    bool enabled_ = true;
    bool handled_ = false;
    int check_ = -1;
    std::string text_;
};

using TLwNotify = NMLISTVIEW;

// ---- TWindow ----------------------------------------------------------------------
struct TWindowAttr {
    DWORD Style = WS_CHILD | WS_VISIBLE;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, W = 0, H = 0;
    int Id = 0;
    HMENU Menu = nullptr;
    void* Param = nullptr;
};

enum TTransferDirection { tdGetData, tdSetData, tdSizeData };

class TWindow {
public:
    // Children are owned by their parent: make them with new; the parent's
    // destructor deletes them.
    explicit TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    static const TResponseTable& ResponseTable();
    virtual const TResponseTable* GetResponseTable() const { return &ResponseTable(); }

    // -- life cycle
    // Makes the handle, then (inside WM_CREATE) runs SetupWindow, which creates
    // the children. False when the window could not be made or its setup threw.
    virtual bool Create();
    // Calls CleanupWindow on this window and then on its children (all still
    // alive), then destroys the handles: WM_DESTROY reaches this window before
    // its children, as on Windows. A modal dialog ends with `retVal`.
    virtual void Destroy(int retVal = 0);
    virtual bool CanClose();  // true when every child can close
    virtual void CloseWindow(int retVal = 0);  // CanClose, then Destroy
    HWND GetHandle() const { return handle_; }
    HWND GetHWND() const { return handle_; }
    operator HWND() const { return handle_; }
    bool IsWindow() const { return handle_ != nullptr; }

    // -- tree
    TWindow* GetParentO() const { return parent_; }
    TWindow* Parent() const { return parent_; }
    HWND GetParentH() const;
    const std::vector<TWindow*>& Children() const { return children_; }
    TWindow* ChildWithId(int id) const;
    int NumChildren() const { return static_cast<int>(children_.size()); }
    TModule* GetModule() const;
    TApplication* GetApplication() const;
    void SetParent(TWindow* parent);

    // -- attributes and state
    TWindowAttr Attr;
    int GetId() const { return Attr.Id; }
    virtual const char* GetClassName();
    bool Show(int cmdShow);
    bool IsWindowVisible() const;
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void SetCaption(const char* title);
    std::string GetCaptionText() const { return title_; }
    const char* GetCaption() const { return title_.c_str(); }
    void SetWindowText(const char* text);
    int GetWindowText(char* buf, int size) const;
    int GetWindowTextLength() const { return static_cast<int>(title_.size()); }
    std::string GetText() const { return title_; }
    bool MoveWindow(int x, int y, int w, int h, bool repaint = false);
    bool MoveWindow(const TRect& r, bool repaint = false) { return MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint); }
    bool SetWindowPos(HWND after, int x, int y, int w, int h, UINT flags);
    TRect GetWindowRect() const;  // screen coordinates
    TRect GetClientRect() const;  // (0,0) to the client size
    // Space the frame, caption and menu bar take on each side.
    virtual TRect NonClientInsets() const;
    HWND SetFocus();
    bool IsZoomed() const { return show_state_ == SW_SHOWMAXIMIZED; }
    bool IsIconic() const { return show_state_ == SW_SHOWMINIMIZED; }
    int ShowState() const { return show_state_; }

    // -- messages
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    bool PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    LRESULT HandleMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessage(msg, wp, lp); }
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // Routes one message: the response table first, then DefWindowProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // What happens to a message no table handles (text, close, paint, commands).
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // The message being dispatched, for handlers' default processing.
    LRESULT DefaultProcessing();
    // Commands without a table entry (frames pass them to their client).
    virtual LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode);
    virtual void EvCommandEnable(TCommandEnabler& ce);
    virtual LRESULT EvNotify(UINT id, NMHDR& info);

    // -- timers and painting
    UINT_PTR SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc = nullptr);
    bool KillTimer(UINT_PTR id);
    void Invalidate(bool erase = true);
    void InvalidateRect(const TRect& r, bool erase = true);
    void UpdateWindow();
    bool NeedsPaint() const { return needs_paint_; }
    // Draws the client area; called on WM_PAINT and when a picture is rendered.
    virtual void Paint(TDC& dc, bool erase, TRect& rect);
    // The drawing calls made through this window's DCs (GetDC, BeginPaint).
    const gdi::CallLog& DrawnCalls() const { return drawn_; }
    gdi::CallLog& DrawnLog() { return drawn_; }
    void ClearDrawnCalls() { drawn_.clear(); }
    // How the window looks without its Paint: controls draw themselves here.
    virtual void RenderLook(TDC& dc);

    // -- transfer buffers (edits, statics, check boxes and radio buttons)
    void SetTransferBuffer(void* buffer, size_t size) { transfer_ = buffer; transfer_size_ = size; }
    void* GetTransferBuffer() const { return transfer_; }
    // Copies between the buffer and the children, in creation order; returns the bytes used.
    virtual size_t TransferData(TTransferDirection direction);
    // A child's share of the buffer (0 when it takes no part).
    virtual size_t Transfer(void* buffer, TTransferDirection direction) { return 0; }
    void EnableTransfer() { transfer_enabled_ = true; }
    void DisableTransfer() { transfer_enabled_ = false; }
    bool IsTransferEnabled() const { return transfer_enabled_; }

    // -- default message handlers that derived tables name
    void EvSize(UINT sizeType, const TSize& size);
    void EvMove(const TPoint& clientOrigin);
    void EvTimer(UINT timerId);
    void EvClose();
    void EvDestroy();
    void EvPaint();
    void EvSetFocus(HWND lost);
    void EvKillFocus(HWND getting);
    void EvLButtonDown(UINT modKeys, const TPoint& point);
    void EvLButtonUp(UINT modKeys, const TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const TPoint& point);
    void EvRButtonDown(UINT modKeys, const TPoint& point);
    void EvRButtonUp(UINT modKeys, const TPoint& point);
    void EvMouseMove(UINT modKeys, const TPoint& point);
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
    void EvChar(UINT key, UINT repeatCount, UINT flags);
    void EvVScroll(UINT code, UINT pos, HWND ctl);
    void EvHScroll(UINT code, UINT pos, HWND ctl);
    void EvDrawItem(UINT ctrlId, DRAWITEMSTRUCT& draw);
    bool EvEraseBkgnd(HDC dc);
    UINT EvGetDlgCode(const MSG* msg);

    // Window-class data for CreateWindowEx-made windows and subclassing.
    WNDPROC GetWindowProc() const;

protected:
    // Runs inside WM_CREATE: creates the children, then transfers data in.
    virtual void SetupWindow();
    // Runs before the handle is destroyed, while children still exist.
    virtual void CleanupWindow() {}
    void CreateChildren();
    // Frames re-lay their decorations when a child leaves.
    virtual void ChildRemoved(TWindow* child) {}
    // Made by CreateWindowEx: the object is deleted with its handle.
    bool owned_by_handle_ = false;
    friend struct WindowAccess;

private:
    void DestroyHandles(int retVal);
    void CleanupTree();
    bool IsChild(const TWindow* w) const;

    HWND handle_ = nullptr;
    TWindow* parent_ = nullptr;
    TModule* module_ = nullptr;
    std::vector<TWindow*> children_;
    std::string title_;
    bool needs_paint_ = false;
    bool needs_erase_ = false;
    int show_state_ = SW_HIDE;
    bool in_destroy_ = false;
    bool setup_failed_ = false;
    void* transfer_ = nullptr;
    size_t transfer_size_ = 0;
    bool transfer_enabled_ = false;
    const MSG* current_ = nullptr;
    gdi::CallLog drawn_;
};

// The TWindow object behind a handle, or null.
TWindow* GetWindowPtr(HWND h);

// ---- message queue, clock, pump ---------------------------------------------------
// Dispatches every queued message (and pending paints) and returns how many
// ran. A WM_QUIT stays in the queue for the loop that waits for it.
int PumpMessages();
// A pump for win::WaitProgram and other waits.
void MessagePump();
// The virtual clock, in milliseconds since the process started using it.
uint64_t ClockNow();
// Moves the clock forward: each timer that falls due posts its WM_TIMER and
// the queue is pumped at that moment, so handlers run in time order.
void AdvanceClock(uint64_t ms);
// Every window of the process in creation order (top-level and children).
std::vector<HWND> AllWindows();
// Exceptions stopped at the dispatch boundary, oldest first.
const std::vector<std::string>& HandlerErrors();
void ClearHandlerErrors();

}  // namespace owl

// ---- response-table macros ------------------------------------------------------------
#define DECLARE_RESPONSE_TABLE(cls)                                                        \
public:                                                                                    \
    static const ::owl::TResponseTable& ResponseTable();                                   \
    const ::owl::TResponseTable* GetResponseTable() const override { return &ResponseTable(); } \
    static_assert(sizeof(cls*) != 0, "response table owner")

#define DEFINE_RESPONSE_TABLE1(cls, base)                                                  \
    const ::owl::TResponseTable& cls::ResponseTable() {                                    \
        using TMyClass = cls;                                                              \
        static const ::owl::TResponseTable table({&base::ResponseTable()}, {
#define DEFINE_RESPONSE_TABLE2(cls, base1, base2)                                          \
    const ::owl::TResponseTable& cls::ResponseTable() {                                    \
        using TMyClass = cls;                                                              \
        static const ::owl::TResponseTable table({&base1::ResponseTable(), &base2::ResponseTable()}, {
#define END_RESPONSE_TABLE                                                                 \
        ::owl::TResponseTableEntry{0, 0, 0, nullptr}});                                    \
        return table;                                                                      \
    }

#define KARVO_EV_(msg, id, code, body)                                                     \
    ::owl::TResponseTableEntry{(msg), static_cast<UINT>(id), static_cast<UINT>(code),      \
                               +[](::owl::TWindow* w_, WPARAM wp_, LPARAM lp_) -> LRESULT { \
                                   [[maybe_unused]] auto* self_ = static_cast<TMyClass*>(w_); \
                                   (void)wp_;                                              \
                                   (void)lp_;                                              \
                                   body                                                    \
                               }},

#define EV_COMMAND(id, method) KARVO_EV_(WM_COMMAND, id, 0, self_->method(); return 0;)
#define EV_COMMAND_AND_ID(id, method) KARVO_EV_(WM_COMMAND, id, 0, self_->method(LOWORD(wp_)); return 0;)
#define EV_COMMAND_ENABLE(id, method)                                                      \
    KARVO_EV_(::owl::WM_COMMAND_ENABLE, id, 0,                                             \
              self_->method(*reinterpret_cast<::owl::TCommandEnabler*>(lp_)); return 0;)
#define EV_CHILD_NOTIFY(id, code, method) KARVO_EV_(WM_COMMAND, id, code, self_->method(); return 0;)
#define EV_CHILD_NOTIFY_AND_CODE(id, code, method)                                         \
    KARVO_EV_(WM_COMMAND, id, code, self_->method(HIWORD(wp_)); return 0;)
#define EV_BN_CLICKED(id, method) EV_CHILD_NOTIFY(id, BN_CLICKED, method)
#define EV_EN_CHANGE(id, method) EV_CHILD_NOTIFY(id, EN_CHANGE, method)
#define EV_EN_SETFOCUS(id, method) EV_CHILD_NOTIFY(id, EN_SETFOCUS, method)
#define EV_EN_KILLFOCUS(id, method) EV_CHILD_NOTIFY(id, EN_KILLFOCUS, method)
#define EV_LBN_SELCHANGE(id, method) EV_CHILD_NOTIFY(id, LBN_SELCHANGE, method)
#define EV_LBN_DBLCLK(id, method) EV_CHILD_NOTIFY(id, LBN_DBLCLK, method)
#define EV_CBN_SELCHANGE(id, method) EV_CHILD_NOTIFY(id, CBN_SELCHANGE, method)
#define EV_CBN_DROPDOWN(id, method) EV_CHILD_NOTIFY(id, CBN_DROPDOWN, method)
#define EV_NOTIFY(id, code, method)                                                        \
    KARVO_EV_(WM_NOTIFY, id, code, self_->method(*reinterpret_cast<NMHDR*>(lp_)); return 0;)
#define EV_LVN_ITEMCHANGED(id, method)                                                     \
    KARVO_EV_(WM_NOTIFY, id, LVN_ITEMCHANGED, self_->method(*reinterpret_cast<::owl::TLwNotify*>(lp_)); return 0;)
#define EV_MESSAGE(msg, method) KARVO_EV_(msg, 0, 0, return self_->method(wp_, lp_);)
#define EV_REGISTERED(name, method) EV_MESSAGE(::RegisterWindowMessage(name), method)

#define EV_WM_SIZE KARVO_EV_(WM_SIZE, 0, 0, self_->EvSize(static_cast<UINT>(wp_), ::owl::TSize(LOWORD(lp_), HIWORD(lp_))); return 0;)
#define EV_WM_MOVE KARVO_EV_(WM_MOVE, 0, 0, self_->EvMove(::owl::TPoint(GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_))); return 0;)
#define EV_WM_TIMER KARVO_EV_(WM_TIMER, 0, 0, self_->EvTimer(static_cast<UINT>(wp_)); return 0;)
#define EV_WM_CLOSE KARVO_EV_(WM_CLOSE, 0, 0, self_->EvClose(); return 0;)
#define EV_WM_DESTROY KARVO_EV_(WM_DESTROY, 0, 0, self_->EvDestroy(); return 0;)
#define EV_WM_PAINT KARVO_EV_(WM_PAINT, 0, 0, self_->EvPaint(); return 0;)
#define EV_WM_SETFOCUS KARVO_EV_(WM_SETFOCUS, 0, 0, self_->EvSetFocus(reinterpret_cast<HWND>(wp_)); return 0;)
#define EV_WM_KILLFOCUS KARVO_EV_(WM_KILLFOCUS, 0, 0, self_->EvKillFocus(reinterpret_cast<HWND>(wp_)); return 0;)
#define KARVO_EV_MOUSE_(msg, method) \
    KARVO_EV_(msg, 0, 0, self_->method(static_cast<UINT>(wp_), ::owl::TPoint(GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_))); return 0;)
#define EV_WM_LBUTTONDOWN KARVO_EV_MOUSE_(WM_LBUTTONDOWN, EvLButtonDown)
#define EV_WM_LBUTTONUP KARVO_EV_MOUSE_(WM_LBUTTONUP, EvLButtonUp)
#define EV_WM_LBUTTONDBLCLK KARVO_EV_MOUSE_(WM_LBUTTONDBLCLK, EvLButtonDblClk)
#define EV_WM_RBUTTONDOWN KARVO_EV_MOUSE_(WM_RBUTTONDOWN, EvRButtonDown)
#define EV_WM_RBUTTONUP KARVO_EV_MOUSE_(WM_RBUTTONUP, EvRButtonUp)
#define EV_WM_MOUSEMOVE KARVO_EV_MOUSE_(WM_MOUSEMOVE, EvMouseMove)
#define KARVO_EV_KEY_(msg, method) \
    KARVO_EV_(msg, 0, 0, self_->method(static_cast<UINT>(wp_), LOWORD(lp_), HIWORD(lp_)); return 0;)
#define EV_WM_KEYDOWN KARVO_EV_KEY_(WM_KEYDOWN, EvKeyDown)
#define EV_WM_KEYUP KARVO_EV_KEY_(WM_KEYUP, EvKeyUp)
#define EV_WM_CHAR KARVO_EV_KEY_(WM_CHAR, EvChar)
#define EV_WM_VSCROLL \
    KARVO_EV_(WM_VSCROLL, 0, 0, self_->EvVScroll(LOWORD(wp_), HIWORD(wp_), reinterpret_cast<HWND>(lp_)); return 0;)
#define EV_WM_HSCROLL \
    KARVO_EV_(WM_HSCROLL, 0, 0, self_->EvHScroll(LOWORD(wp_), HIWORD(wp_), reinterpret_cast<HWND>(lp_)); return 0;)
#define EV_WM_DRAWITEM \
    KARVO_EV_(WM_DRAWITEM, 0, 0, self_->EvDrawItem(static_cast<UINT>(wp_), *reinterpret_cast<DRAWITEMSTRUCT*>(lp_)); return TRUE;)
#define EV_WM_ERASEBKGND KARVO_EV_(WM_ERASEBKGND, 0, 0, return self_->EvEraseBkgnd(reinterpret_cast<HDC>(wp_)) ? 1 : 0;)
#define EV_WM_GETDLGCODE KARVO_EV_(WM_GETDLGCODE, 0, 0, return self_->EvGetDlgCode(reinterpret_cast<const MSG*>(lp_));)
