// CADINF: the CAD-information object the online-application writers are
// handed, made from a window handle and the INI file of the program whose
// settings they follow.
#pragma once
#include <string>

#include "win/types.h"

class CADINF {
public:
    CADINF(HWND window, const char* iniPath) : window_(window), ini_(iniPath ? iniPath : "") {}
    HWND Window() const { return window_; }
    const char* IniPath() const { return ini_.c_str(); }

private:
    HWND window_;
    std::string ini_;
};
