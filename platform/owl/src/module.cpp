// Resource tables by module name, TModule (named resource sets and libraries
// loaded by name) and TApplication (main window and message loop).
#include <cstring>
#include <map>

#include "internal.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace owl {

// Declared here and defined elsewhere in the owl sources; LoadMenu turns a stored menu template
// into a menu handle through it.
HMENU BuildMenu(const TMenuTemplate& t);

namespace {

// Everything registered for one module key. Dialogs, menus and bitmaps are keyed by the
// upper-cased name or "#number" from NameKey or TResId::Key. Strings are keyed by number.
struct ResourceSet {
    std::map<std::string, TDialogTemplate> dialogs;
    std::map<std::string, TMenuTemplate> menus;
    std::map<std::string, gdi::Dib> bitmaps;
    std::map<std::string, bool> cursors;
    std::map<unsigned, std::string> strings;
};

// A function-local static is built on first use, so resources can be registered from other static
// initialisers without depending on initialisation order.
std::map<std::string, ResourceSet>& Sets() {
    static std::map<std::string, ResourceSet> sets;
    return sets;
}

// Maps every live TModule's instance handle, real or invented, to its object, so FromHandle can go
// back from a handle to a module.
std::map<uintptr_t, TModule*>& Instances() {
    static std::map<uintptr_t, TModule*> instances;
    return instances;
}

// The lookup key is normalised by TModule::Key, so "app.exe", "APP" and a full path to app.dll all
// reach the same set.
const ResourceSet* SetOf(const std::string& module) {
    auto it = Sets().find(TModule::Key(module));
    return it == Sets().end() ? nullptr : &it->second;
}

std::string NameKey(const std::string& s) { return sjis::UpperAscii(s); }

TApplication*& CurrentApp() {
    static TApplication* app = nullptr;
    return app;
}

}  // namespace

// Pointer values that IS_INTRESOURCE accepts are numeric ids smuggled in a char pointer; anything
// else is read as a name string.
TResId::TResId(const char* name) {
    if (IS_INTRESOURCE(name)) id_ = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    else name_ = name;
}

// Example: id 5 gives "#5", and the name "abc" gives "ABC".
std::string TResId::Key() const {
    if (IsInt()) return "#" + std::to_string(id_);
    // "#123" written as a name means the number, as in resource scripts.
    return NameKey(name_);
}

// Indexing with operator[] creates an empty set, so the module is known to SetOf even before any
// resource is added.
TResources::TResources(const std::string& module) : module_(TModule::Key(module)) { Sets()[module_]; }

TResources& TResources::Dialog(TDialogTemplate t) {
    const std::string key = NameKey(t.name);
    // A later registration under the same upper-cased name replaces the earlier one.
    Sets()[module_].dialogs[key] = std::move(t);
    return *this;
}
TResources& TResources::Menu(TMenuTemplate t) {
    const std::string key = NameKey(t.name);
    Sets()[module_].menus[key] = std::move(t);
    return *this;
}
TResources& TResources::Bitmap(const TResId& id, const gdi::Dib& dib) {
    Sets()[module_].bitmaps[id.Key()] = dib;
    return *this;
}
TResources& TResources::String(unsigned id, const std::string& text) {
    Sets()[module_].strings[id] = text;
    return *this;
}
TResources& TResources::Cursor(const TResId& id) {
    Sets()[module_].cursors[id.Key()] = true;
    return *this;
}

std::string TModule::Key(const std::string& name) {
    // Strips the directory, upper-cases the ASCII letters and then removes the suffixes .DLL, .SO
    // and .EXE in that order. Example: "lib/foo.so.dll" becomes "FOO.SO.DLL", then "FOO.SO", then
    // "FOO". A bare ".DLL" is kept, because the name must be longer than the suffix.
    std::string up = sjis::UpperAscii(win::FileNamePart(name));
    for (const char* ext : {".DLL", ".SO", ".EXE"}) {
        const size_t n = std::strlen(ext);
        if (up.size() > n && up.compare(up.size() - n, n, ext) == 0) up.resize(up.size() - n);
    }
    return up;
}

TModule::TModule(const std::string& name, bool shouldLoad, bool mustLoad) : name_(name) {
    if (shouldLoad) {
        library_ = ::LoadLibrary(name.c_str());
        // A library that fails to load throws only when mustLoad is set; otherwise the module
        // carries on with no library and an invented handle.
        if (!library_ && mustLoad) throw TXInvalidModule(name);
    }
    static uintptr_t next = 0x100000;
    // Modules without a library get distinct invented handles that step by 0x100 from 0x100000, so
    // the first one is 0x100100.
    handle_ = library_ ? static_cast<HINSTANCE>(library_) : reinterpret_cast<HINSTANCE>(next += 0x100);
    Instances()[reinterpret_cast<uintptr_t>(handle_)] = this;
}

TModule::~TModule() {
    // Erased before the library is freed, so FromHandle cannot return a module that is being
    // destroyed.
    Instances().erase(reinterpret_cast<uintptr_t>(handle_));
    if (library_) ::FreeLibrary(static_cast<HMODULE>(library_));
}

void* TModule::GetProcAddress(const char* name) const {
    // A module without a loaded library never resolves any symbol.
    if (!library_) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library_), name));
}

TModule* TModule::FromHandle(HINSTANCE h) {
    if (!h) return nullptr;
    auto it = Instances().find(reinterpret_cast<uintptr_t>(h));
    if (it != Instances().end()) return it->second;
    // A library the platform loaded by name: a module object for its resources.
    char path[1024];
    // A handle that is neither registered nor a module the platform knows by file name gives
    // nullptr.
    if (::GetModuleFileName(h, path, sizeof path) == 0) return nullptr;
    // Adopted module objects live in this static map until the program ends, so the pointer
    // returned stays valid and a second call for the same handle returns the same object.
    static std::map<uintptr_t, std::unique_ptr<TModule>> adopted;
    auto& m = adopted[reinterpret_cast<uintptr_t>(h)];
    if (!m) {
        m = std::make_unique<TModule>(path, false, false);
        // The constructor registered the object under an invented handle; it is moved here so the
        // map and handle_ both use the real library handle.
        Instances().erase(reinterpret_cast<uintptr_t>(m->handle_));
        m->handle_ = h;
        Instances()[reinterpret_cast<uintptr_t>(h)] = m.get();
    }
    return m.get();
}

const TDialogTemplate* TModule::FindDialog(const TResId& id) const {
    const ResourceSet* s = SetOf(name_);
    if (!s) return nullptr;
    auto it = s->dialogs.find(id.Key());
    return it == s->dialogs.end() ? nullptr : &it->second;
}

const TMenuTemplate* TModule::FindMenu(const TResId& id) const {
    const ResourceSet* s = SetOf(name_);
    if (!s) return nullptr;
    auto it = s->menus.find(id.Key());
    return it == s->menus.end() ? nullptr : &it->second;
}

const gdi::Dib* TModule::FindBitmap(const TResId& id) const {
    const ResourceSet* s = SetOf(name_);
    if (!s) return nullptr;
    auto it = s->bitmaps.find(id.Key());
    return it == s->bitmaps.end() ? nullptr : &it->second;
}

bool TModule::FindCursor(const TResId& id) const {
    const ResourceSet* s = SetOf(name_);
    return s && s->cursors.count(id.Key());
}

std::string TModule::LoadString(unsigned id) const {
    const ResourceSet* s = SetOf(name_);
    if (!s) return {};
    auto it = s->strings.find(id);
    return it == s->strings.end() ? std::string() : it->second;
}

int TModule::LoadString(unsigned id, char* buf, int size) const {
    if (!buf || size <= 0) return 0;
    const std::string s = LoadString(id);
    // Copies at most size - 1 bytes, cut at a point chosen by sjis::CutPoint, and always
    // NUL-terminates. With size 1 only the terminator is written and 0 is returned.
    const size_t n = sjis::CutPoint(s, static_cast<size_t>(size - 1));
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

HMENU TModule::LoadMenu(const TResId& id) const {
    const TMenuTemplate* t = FindMenu(id);
    // Each call builds a new menu from the template, or returns nullptr for an unknown id.
    return t ? BuildMenu(*t) : nullptr;
}

HBITMAP TModule::LoadBitmap(const TResId& id) const {
    const gdi::Dib* d = FindBitmap(id);
    return d ? gdi::BitmapFromDib(*d) : nullptr;
}

TModule& GlobalModule() {
    // One shared module named "KARVO" without a library, built on first use.
    static TModule module("KARVO", false);
    return module;
}

// ---- TApplication --------------------------------------------------------------------

TApplication::TApplication(const char* name) : TModule(name ? name : "KARVO", false), previous_(CurrentApp()) {
    // The application that was current before is kept in previous_, so the destructor can restore
    // it when applications are nested.
    CurrentApp() = this;
}

TApplication::~TApplication() {
    // The main window is destroyed first, so windows it deletes reach the graveyard before that is
    // emptied.
    main_.reset();
    detail::DeleteGraveyard();
    if (CurrentApp() == this) CurrentApp() = previous_;
}

TApplication* TApplication::Current() { return CurrentApp(); }

void TApplication::InitMainWindow() {
    // A frame window titled with the application name is made only when no main window was set
    // before Run.
    if (!main_) SetMainWindow(new TFrameWindow(nullptr, GetName().c_str()));
}

void TApplication::InitInstance() {
    InitMainWindow();
    if (main_ && main_->Create()) main_->Show(nCmdShow);
}

TWindow* TApplication::SetMainWindow(TWindow* window) {
    main_.reset(window);
    return window;
}

int TApplication::Run() {
    InitInstance();
    MSG m;
    int status = 0;
    // Pumps until WM_QUIT; GetMessage never blocks, so an idle queue ends the run.
    while (::GetMessage(&m, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
        // IdleAction runs once each time a dispatched message leaves the queue empty.
        if (!::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) IdleAction(0);
    }
    // GetMessage returns 0 only for WM_QUIT, whose wParam is the exit code; a negative return
    // leaves the status at 0.
    if (m.message == WM_QUIT) status = static_cast<int>(m.wParam);
    detail::DeleteGraveyard();
    return TermInstance(status);
}

bool TApplication::IdleAction(long) {
    // Only a frame window with a live handle updates its gadgets; IdleAction always returns false.
    if (auto* frame = dynamic_cast<TFrameWindow*>(main_.get()); frame && frame->GetHandle()) frame->UpdateGadgets();
    return false;
}

}  // namespace owl
