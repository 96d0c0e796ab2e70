// Dropped files (the shell's drag-and-drop of files onto a window). A window
// that accepts files gets WM_DROPFILES with the drop's handle in wParam; the
// receiver reads the names and finishes the drop, which frees the handle.
#pragma once
#include <string>
#include <vector>

#include "win/user.h"

struct HDROP__;
using HDROP = HDROP__*;

void DragAcceptFiles(HWND h, BOOL accept);
// Index 0xFFFFFFFF: the number of files. Otherwise copies the name (never
// cut: a buffer too small gets an empty text and 0) and returns its length;
// a null buffer asks for the length.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR file, UINT size);
void DragFinish(HDROP drop);

namespace owl {
// The scripted user drops files (Windows paths, CP932) on a window: false
// when the window does not accept files. DropsOpen counts the drops not yet
// finished.
bool DropFiles(HWND target, const std::vector<std::string>& paths);
int DropsOpen();
}  // namespace owl
