// Fuzz target for the BMP reader: any byte string must be either refused or
// read into a DIB whose every pixel can be fetched and written back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gdi/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gdi::Dib dib;
    if (!gdi::ReadBmp(std::string_view(reinterpret_cast<const char*>(data), size), dib)) return 0;
    COLORREF sum = 0;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) sum ^= dib.Pixel(x, y);
    gdi::Dib again;
    if (!gdi::ReadBmp(gdi::WriteBmp(dib), again) || again.data != dib.data) __builtin_trap();
    return static_cast<int>(sum & 0);
}
