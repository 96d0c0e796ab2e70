// Copying a text into a caller's sized buffer, cut without splitting a
// character; shared by the framework's sources, sheets and panes.
#pragma once
#include <cstring>
#include <string_view>

#include "win/sjis.h"

inline void CopyCut(char* out, int size, std::string_view text) {
    if (!out || size <= 0) return;
    const size_t n = sjis::CutPoint(text, static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}
