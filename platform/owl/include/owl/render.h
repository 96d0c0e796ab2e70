// Pictures of windows: renders a window and its children (frames, captions,
// controls with their texts, and what each window's Paint draws) into pixels,
// and writes them as a PNG file for checking a layout by eye.
#pragma once
#include <string>

#include "gdi/raster.h"
#include "win/user.h"

namespace owl {

// The window's picture at its own size (frame included). Hidden children are left out.
gdi::Raster RenderWindow(HWND window);
// Writes the picture to a Linux path; false with a reason when it cannot.
bool WriteWindowPng(HWND window, const std::string& linuxPath, std::string* error = nullptr);

}  // namespace owl
