// Shared state of the window layer: the handle table, the message queue, the
// timers on the virtual clock, focus, menus and the dispatch boundary. Private
// to platform/owl's sources.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "owl/window.h"

namespace owl::detail {

struct Slot {
    TWindow* window = nullptr;
    WNDPROC proc = nullptr;
    LONG_PTR user_data = 0;
    std::map<std::string, HANDLE> props;
    HMENU menu = nullptr;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    TIMERPROC proc;
    uint64_t due;
};

struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP
    HMENU popup = nullptr;
};
struct Menu {
    std::vector<MenuItem> items;
};

struct State {
    std::map<uintptr_t, Slot> windows;
    std::vector<uintptr_t> order;  // creation order
    uintptr_t next_window = 0x10010;
    std::deque<MSG> queue;
    bool quit = false;
    int quit_code = 0;
    HWND focus = nullptr;
    HWND capture = nullptr;
    std::vector<Timer> timers;
    uint64_t now = 0;
    UINT_PTR next_timer = 0x7000;
    std::vector<std::string> errors;
    std::vector<TWindow*> graveyard;  // windows made by CreateWindowEx, deleted after their handle
    std::map<uintptr_t, Menu> menus;
    uintptr_t next_menu = 0x20010;
    HCURSOR cursor = nullptr;
};

State& S();
Slot* SlotOf(HWND h);
HWND Register(TWindow* window, WNDPROC proc);
void Unregister(HWND h);
// Calls the window's procedure; an exception stops here, is recorded and shown.
LRESULT Dispatch(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// The procedure of TWindow objects: into WindowProc with the current message set.
LRESULT StdWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
void ReportHandlerError(HWND h, const std::string& what);
void DeleteGraveyard();
Menu* MenuOf(HMENU h);
HMENU NewMenu();

}  // namespace owl::detail
