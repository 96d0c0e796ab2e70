// A BMP header for the image tests of the reader and the writer (no pixels
// are needed to tell the sizes): pixels per metre 0 leaves the resolution
// unrecorded.
#pragma once
#include <cstdint>
#include <string>

namespace vxrtest {

inline std::string Bmp(int32_t w, int32_t h, uint16_t bits, int32_t ppm) {
    std::string b(54, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    put(22, static_cast<uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(38, static_cast<uint32_t>(ppm), 4);
    put(42, static_cast<uint32_t>(ppm), 4);
    return b;
}

constexpr int32_t k300Dpi = 11811;  // pixels per metre

}  // namespace vxrtest
