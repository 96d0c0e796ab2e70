// Windows of other processes of the same user. A process publishes a
// top-level window under its class in the per-user runtime folder
// ("windows/<CLASS>@<pid>@<handle>") and listens on "windows/<pid>.sock";
// FindWindow then finds it from any process of the user, and SendMessage
// (WM_COPYDATA, WM_CLOSE) and PostMessage (WM_CLOSE) to it travel over that
// socket. Only these messages are carried: they hold no pointer that would
// mean nothing in the other process, or their data travels with them. A send
// waiting for its answer serves the sends that come to this process
// meanwhile, so two processes may send to each other.
#pragma once
#include <string>

#include "win/user.h"

namespace owl {

// Publishes a top-level window of this process; false when the runtime
// folder or the socket cannot be made (a path too long for a socket is an
// error, never cut).
bool PublishWindow(HWND window);
// Removes the window's entry (also done when the process ends and its entry
// is found stale).
void UnpublishWindow(HWND window);
// Serves the sends and posts other processes made to this process, waiting up
// to `timeoutMs` (0: only what is there; -1: until one arrives). Returns the
// number served, -1 when this process does not listen.
int ServeForeignMessages(int timeoutMs);
// True when process `pid` has published a window (it is ready for input).
bool ProcessHasPublishedWindow(int pid);
// The window of a class that process `pid` published, or null.
HWND FindPublishedWindow(const char* className, int pid);

namespace detail {
bool IsForeign(HWND h);
LRESULT ForeignSend(HWND h, UINT msg, WPARAM wp, LPARAM lp);
BOOL ForeignPost(HWND h, UINT msg, WPARAM wp, LPARAM lp);
HWND FindForeignWindow(const char* className);
DWORD ForeignProcessId(HWND h);
bool ForeignAlive(HWND h);
}  // namespace detail

}  // namespace owl
