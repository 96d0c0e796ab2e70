// Modules and their resources, and the application object. A module's dialog
// templates, menus, bitmaps, cursors and strings are C++ tables registered
// under the module's name (TResources); TModule finds them by name or number,
// ignoring ASCII case. TApplication runs the main window's message loop.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gdi/dib.h"
#include "owl/window.h"

namespace owl {

// A resource name or number (MAKEINTRESOURCE values are numbers).
class TResId {
public:
    TResId(int id) : id_(id) {}
    TResId(const char* name);
    TResId(const std::string& name) : name_(name) {}
    bool IsInt() const { return name_.empty(); }
    int Id() const { return id_; }
    const std::string& Name() const { return name_; }
    // "#123" for numbers, the name otherwise; the key under which it is stored.
    std::string Key() const;

private:
    int id_ = 0;
    std::string name_;
};

enum class TCtlKind { Static, Edit, Button, DefButton, OwnerDrawButton, CheckBox, RadioButton, GroupBox,
                      ComboBox, ListBox, ListView, ScrollBar, Custom };

// One control of a dialog template. Positions are pixels in the dialog's client area.
struct TControlTemplate {
    TCtlKind kind;
    int id;
    std::string text;
    int x, y, w, h;
    DWORD style = 0;        // added to the kind's usual style (ES_READONLY, WS_GROUP, LBS_EXTENDEDSEL...)
    int limit = 0;          // edits: text limit in bytes (0: none)
    std::string className;  // Custom: the window class ("MeterCtl")
};

// Dialog units of a resource template in pixels (the dialog font's base units
// are 6 x 13 pixels: 4 horizontal and 8 vertical units each).
inline int DlgUnitsX(int du) { return du * 3 / 2; }
inline int DlgUnitsY(int du) { return du * 13 / 8; }

struct TDialogTemplate {
    std::string name;
    std::string caption;
    int w = 300, h = 200;  // client size in pixels
    std::vector<TControlTemplate> controls;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
};

struct TMenuItemTemplate {
    std::string text;  // bytes as stored (may hold 0x1E/0x1F accelerator marks)
    int id = 0;
    UINT flags = 0;    // MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    std::vector<TMenuItemTemplate> popup;  // non-empty: a submenu
};

struct TMenuTemplate {
    std::string name;
    std::vector<TMenuItemTemplate> items;
};

// Registers a module's resources; typically one static object per module:
//   static owl::TResources res("LandNote", [](owl::TResources& r) { r.Dialog({...}).Menu({...}); });
class TResources {
public:
    explicit TResources(const std::string& module);
    template <typename Fn>
    TResources(const std::string& module, Fn&& fill) : TResources(module) { fill(*this); }
    TResources& Dialog(TDialogTemplate t);
    TResources& Menu(TMenuTemplate t);
    TResources& Bitmap(const TResId& id, const gdi::Dib& dib);
    TResources& String(unsigned id, const std::string& text);
    TResources& Cursor(const TResId& id);

private:
    std::string module_;
};

class TModule {
public:
    // A module by name. With shouldLoad (the default, as in the library) the
    // shared library is loaded from the module folder (TXInvalidModule when it
    // is missing and mustLoad); without, it only names a module whose
    // resources are registered in this process.
    explicit TModule(const std::string& name, bool shouldLoad = true, bool mustLoad = true);
    virtual ~TModule();
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    const std::string& GetName() const { return name_; }
    HINSTANCE GetHandle() const { return handle_; }
    operator HINSTANCE() const { return handle_; }
    bool IsLoaded() const { return library_ != nullptr; }
    // An export of the loaded library, or null.
    void* GetProcAddress(const char* name) const;

    const TDialogTemplate* FindDialog(const TResId& id) const;
    const TMenuTemplate* FindMenu(const TResId& id) const;
    const gdi::Dib* FindBitmap(const TResId& id) const;
    bool FindCursor(const TResId& id) const;
    std::string LoadString(unsigned id) const;  // empty when missing
    int LoadString(unsigned id, char* buf, int size) const;
    HMENU LoadMenu(const TResId& id) const;      // null when missing
    HBITMAP LoadBitmap(const TResId& id) const;  // null when missing

    // The module of an instance handle (ours, or one the platform loaded by name).
    static TModule* FromHandle(HINSTANCE h);
    // The resource-set name a module name stands for: "LandNote.dll" -> "LANDNOTE".
    static std::string Key(const std::string& name);

private:
    std::string name_;
    HINSTANCE handle_ = nullptr;
    void* library_ = nullptr;
};

// The process's own module ("KARVO"), for resources not tied to a library.
TModule& GlobalModule();

class TApplication : public TModule {
public:
    explicit TApplication(const char* name = nullptr);
    ~TApplication() override;
    static TApplication* Current();

    // Makes the main window (derived applications override and call SetMainWindow).
    virtual void InitMainWindow();
    virtual void InitInstance();
    virtual int TermInstance(int status) { return status; }
    // Creates and shows the main window and pumps messages until WM_QUIT, or
    // until no message is left (headless: there is no user to wait for).
    virtual int Run();
    // Idle work after the queue empties: updates the main window's tool bars.
    virtual bool IdleAction(long idleCount);
    TWindow* SetMainWindow(TWindow* window);  // takes ownership
    TWindow* GetMainWindow() const { return main_.get(); }
    int nCmdShow = SW_SHOWNORMAL;

private:
    std::unique_ptr<TWindow> main_;
    TApplication* previous_ = nullptr;
};

}  // namespace owl
