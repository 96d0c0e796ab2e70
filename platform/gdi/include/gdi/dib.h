// Device-independent bitmaps in memory and as BMP files (1, 4, 8 and 24 bits,
// uncompressed). The reader checks every header field against the file before
// it allocates anything; RLE and bit-field files are refused, not guessed at.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/raster.h"
#include "win/gdi.h"

namespace gdi {

struct Dib {
    int width = 0;
    int height = 0;                 // always positive; rows are kept bottom-up as in the file
    int bits = 24;                  // 1, 4, 8 or 24
    std::vector<RGBQUAD> colors;    // 2^bits entries for 1/4/8 bits, empty for 24
    std::vector<uint8_t> data;      // packed rows, each padded to 4 bytes, bottom row first
    int x_ppm = 3780, y_ppm = 3780; // pixels per metre (96 dpi)

    static size_t Stride(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }
    size_t stride() const { return Stride(width, bits); }
    // A blank DIB (all index 0, or black); false on a bad size or depth.
    bool Create(int w, int h, int depth, const std::vector<RGBQUAD>& palette = {});
    // Colour of pixel (x, y), y counted from the top.
    COLORREF Pixel(int x, int y) const;
    // Index (1/4/8 bits) or colour (24 bits) at (x, y) from the top.
    void SetIndex(int x, int y, uint32_t index_or_color);
    Raster ToRaster() const;
};

// The nearest palette entry (squared distance in RGB).
int NearestColor(const std::vector<RGBQUAD>& colors, COLORREF c);
// Converts a raster to a DIB of the given depth (nearest palette colour below 24 bits).
Dib DibFromRaster(const Raster& r, int bits, const std::vector<RGBQUAD>& palette = {});

// Checks the BITMAPINFO of an in-memory DIB (header size, depth, sizes, colour
// count) and returns the number of colour-table entries, or -1 when unusable.
int CheckBitmapInfo(const BITMAPINFOHEADER& h);

// Parses a whole BMP file. On failure returns false with a short reason.
bool ReadBmp(std::string_view bytes, Dib& out, std::string* error = nullptr);
// Serialises a DIB as a BMP file (BITMAPFILEHEADER + BITMAPINFOHEADER).
std::string WriteBmp(const Dib& dib);
// Through the platform file layer (Windows path, atomic replace).
bool LoadBmpFile(std::string_view windows_path, Dib& out, std::string* error = nullptr);
bool SaveBmpFile(std::string_view windows_path, const Dib& dib);

// Writes a raster as an 8-bit RGB PNG (libpng) at a Linux path.
bool WritePng(const Raster& r, const std::string& linux_path, std::string* error = nullptr);

}  // namespace gdi
