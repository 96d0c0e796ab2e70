// Frames, menus and tool bars: TFrameWindow (client window, menu bar, command
// routing to the client), TDecoratedFrame (decorations such as tool bars laid
// out around the client), TMenu, TControlBar with button and separator
// gadgets, and the command enablers that update menus and gadgets.
#pragma once
#include <memory>
#include <vector>

#include "owl/gdiobjects.h"
#include "owl/module.h"
#include "owl/window.h"

namespace owl {

class TMenu {
public:
    TMenu() = default;
    explicit TMenu(HMENU h, bool owned = false) : handle_(h), owned_(owned) {}
    TMenu(const TModule& module, const TResId& id);  // loads; TXOwl when missing
    ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;
    operator HMENU() const { return handle_; }
    HMENU GetHandle() const { return handle_; }
    HMENU Release() { owned_ = false; return handle_; }
    int GetMenuItemCount() const { return ::GetMenuItemCount(handle_); }
    UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(handle_, pos); }
    UINT GetMenuState(UINT id, UINT flags = MF_BYCOMMAND) const { return ::GetMenuState(handle_, id, flags); }
    DWORD CheckMenuItem(UINT id, UINT flags) { return ::CheckMenuItem(handle_, id, flags); }
    bool EnableMenuItem(UINT id, UINT flags) { return ::EnableMenuItem(handle_, id, flags) != -1; }
    bool RemoveMenu(UINT id, UINT flags) { return ::RemoveMenu(handle_, id, flags); }
    bool DeleteMenu(UINT id, UINT flags) { return ::DeleteMenu(handle_, id, flags); }
    HMENU GetSubMenu(int pos) const { return ::GetSubMenu(handle_, pos); }
    bool AppendMenu(UINT flags, UINT_PTR id, const char* text) { return ::AppendMenu(handle_, flags, id, text); }

private:
    HMENU handle_ = nullptr;
    bool owned_ = false;
};

class TPopupMenu : public TMenu {
public:
    TPopupMenu() : TMenu(::CreatePopupMenu(), true) {}
    int TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND owner, const TRect* r = nullptr) {
        return ::TrackPopupMenu(GetHandle(), flags, x, y, reserved, owner, r);
    }
};

class TFrameWindow : public TWindow {
public:
    TFrameWindow(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
                 bool shrinkToClient = false, TModule* module = nullptr);
    const char* GetClassName() override { return "OWL_Window"; }
    TWindow* GetClientWindow() const { return client_; }
    TWindow* SetClientWindow(TWindow* client);  // returns the old one (still a child)
    // Loads the frame's menu from its module; false when there is none.
    bool AssignMenu(const TResId& id);
    bool SetMenu(HMENU menu);
    HMENU GetMenu() const { return ::GetMenu(GetHandle()); }
    // Runs every menu item's command enabler and applies enable and check.
    void UpdateMenuState();
    // Command enablers of the tool bars' gadgets.
    virtual void UpdateGadgets();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    void EvCommandEnable(TCommandEnabler& ce) override;
    TRect NonClientInsets() const override;
    void EvSize(UINT sizeType, const TSize& size);

    static const TResponseTable& ResponseTable();
    const TResponseTable* GetResponseTable() const override { return &ResponseTable(); }

protected:
    void SetupWindow() override;
    virtual void Layout();

private:
    TWindow* client_ = nullptr;
    bool shrink_ = false;
};

class TDecoratedFrame : public TFrameWindow {
public:
    enum TLocation { None, Top, Bottom, Left, Right };
    TDecoratedFrame(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
                    bool trackMenuSelection = false, TModule* module = nullptr);
    // Adds a decoration (a tool bar) at a side; it is laid out when the frame is.
    void Insert(TWindow& decoration, TLocation location = Top);
    TLocation GetLocation(const TWindow& decoration) const;
    void UpdateGadgets() override;

protected:
    void Layout() override;
    void ChildRemoved(TWindow* child) override;

private:
    std::vector<std::pair<TWindow*, TLocation>> decorations_;
};

class TGadgetWindow;

class TGadget {
public:
    explicit TGadget(int id = 0) : id_(id) {}
    virtual ~TGadget() = default;
    int GetId() const { return id_; }
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled) { enabled_ = enabled; }
    TGadgetWindow* GetGadgetWindow() const { return window_; }
    TRect Bounds;
    virtual TSize GetDesiredSize() const { return TSize(6, 6); }
    virtual void Paint(TDC& dc) {}
    virtual void CommandEnable() {}

protected:
    friend class TGadgetWindow;
    int id_;
    bool enabled_ = true;
    TGadgetWindow* window_ = nullptr;
};

class TSeparatorGadget : public TGadget {
public:
    explicit TSeparatorGadget(int size = 6) : TGadget(0), size_(size) {}
    TSize GetDesiredSize() const override { return TSize(size_, size_); }

private:
    int size_;
};

class TButtonGadget : public TGadget {
public:
    enum TType { Command, Exclusive, NonExclusive, RepeatCmd };
    enum TState { Up, Down, Indeterminate };
    // The bitmap resource (looked up in the gadget window's module) and the command it sends.
    TButtonGadget(const TResId& bmpResId, int id, TType type = Command, bool enabled = true, TState state = Up,
                  bool repeat = false);
    TState GetButtonState() const { return state_; }
    void SetButtonState(TState state) { state_ = state; }
    TType GetButtonType() const { return type_; }
    const TResId& GetResId() const { return bmp_; }
    TSize GetDesiredSize() const override { return TSize(24, 22); }
    void Paint(TDC& dc) override;
    void CommandEnable() override;
    // What a click does: the state changes by type and the command goes to
    // the window's parent (the frame). Disabled gadgets ignore it.
    bool Click();

private:
    TResId bmp_;
    TType type_;
    TState state_;
};

class TGadgetWindowFont : public TFont {
public:
    explicit TGadgetWindowFont(int pointSize = 0, bool bold = false, bool italic = false);
};

class TGadgetWindow : public TWindow {
public:
    enum TTileDirection { Horizontal, Vertical };
    enum TPlacement { Before, After };
    TGadgetWindow(TWindow* parent = nullptr, TTileDirection direction = Horizontal, TFont* font = nullptr,
                  TModule* module = nullptr);
    ~TGadgetWindow() override;
    void Insert(TGadget& gadget, TPlacement placement = After, TGadget* sibling = nullptr);  // takes ownership
    TGadget* Remove(TGadget& gadget);  // gives ownership back
    TGadget* GadgetWithId(int id) const;
    int GadgetCount() const { return static_cast<int>(gadgets_.size()); }
    TGadget* GadgetAt(int index) const { return gadgets_.at(static_cast<size_t>(index)).get(); }
    TTileDirection GetDirection() const { return direction_; }
    void SetDirection(TTileDirection d);
    void SetTooltip(void* tooltip) { tooltip_ = tooltip; }
    void* GetTooltip() const { return tooltip_; }
    TFont* GetFont() const { return font_.get(); }
    // The size the bar wants (thickness across its direction).
    TSize GetDesiredSize() const;
    void LayoutGadgets();
    void CommandEnableGadgets();
    void RenderLook(TDC& dc) override;

private:
    TTileDirection direction_;
    std::vector<std::unique_ptr<TGadget>> gadgets_;
    std::unique_ptr<TFont> font_;
    void* tooltip_ = nullptr;
};

class TControlBar : public TGadgetWindow {
public:
    TControlBar(TWindow* parent = nullptr, TTileDirection direction = Horizontal, TFont* font = nullptr,
                TModule* module = nullptr)
        : TGadgetWindow(parent, direction, font, module) {}
    const char* GetClassName() override { return "OWL_ControlBar"; }
};

// Enabler for a button gadget: enable and check map to the gadget's state.
class TTbxCmdEnabler : public TCommandEnabler {
public:
    TTbxCmdEnabler(TButtonGadget& gadget, HWND receiver) : TCommandEnabler(gadget.GetId(), receiver), g_(gadget) {}
    void Enable(bool enable = true) override;
    void SetCheck(int state) override;

private:
    TButtonGadget& g_;
};

}  // namespace owl
