// DIBs in memory, BMP file reading and writing, and PNG output. The BMP reader
// validates the whole header against the file size before allocating, so a
// broken or hostile file is refused with a reason and never read out of bounds.
#include "gdi/dib.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "win/files.h"

namespace gdi {

namespace {

// Reads a little-endian 16-bit value, so bytes 0x34, 0x12 give 0x1234 on any host byte order.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Reads a 32-bit value byte by byte, so it needs no aligned input and does not depend on host byte
// order.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Appends the low 16 bits of v, low byte first, which is the order Get16 reads back.
void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Writes the low half and then the high half, so 0x11223344 becomes the bytes 44 33 22 11.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Stores the reason only when the caller passed a string, then returns false, so each failure path
// is a single return.
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Largest side and picture accepted; with the file-size check this bounds every allocation.
constexpr int64_t kMaxSide = 1 << 16;
// Caps width times height at 67,108,864 pixels, so a picture 65536 wide may be at most 1024 rows
// tall.
constexpr int64_t kMaxPixels = 1LL << 26;

}  // namespace

// Width, height and depth are all checked before any member changes, so a false return leaves the
// Dib as it was. Palette entries past 2^depth are ignored, and entries the palette does not supply
// stay black.
bool Dib::Create(int w, int h, int depth, const std::vector<RGBQUAD>& palette) {
    // The product is taken in 64 bits because two accepted sides, such as 65536 by 65536, would
    // overflow int.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || static_cast<int64_t>(w) * h > kMaxPixels) return false;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return false;
    width = w;
    height = h;
    bits = depth;
    colors.clear();
    if (depth < 24) {
        colors.assign(size_t{1} << depth, RGBQUAD{0, 0, 0, 0});
        for (size_t i = 0; i < palette.size() && i < colors.size(); ++i) colors[i] = palette[i];
        // With an empty palette, a 1-bit Dib gets black at index 0 and white at index 1; the other
        // depths stay all black.
        if (palette.empty() && depth == 1) colors[1] = RGBQUAD{255, 255, 255, 0};
    }
    // The zero fill means every pixel of an indexed Dib starts at colour index 0.
    data.assign(stride() * static_cast<size_t>(h), 0);
    return true;
}

// y counts from the top, but rows are stored bottom-up, so y=0 reads the last stored row.
COLORREF Dib::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const uint8_t* row = data.data() + stride() * static_cast<size_t>(height - 1 - y);
    // A 24-bit pixel is stored as blue, green, red, so its bytes are reordered for RGB.
    if (bits == 24) return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    unsigned idx = 0;
    // In 4-bit rows an even x is the high nibble, so x=3 reads the low nibble of byte 1. In 1-bit
    // rows the leftmost pixel is bit 7, so x=10 reads bit 5 of byte 1.
    if (bits == 8) idx = row[x];
    else if (bits == 4) idx = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF;
    else idx = (row[x / 8] >> (7 - x % 8)) & 1;
    const RGBQUAD q = idx < colors.size() ? colors[idx] : RGBQUAD{0, 0, 0, 0};
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// v is a COLORREF for 24 bits and a palette index otherwise. Coordinates out of range are ignored
// without any error.
void Dib::SetIndex(int x, int y, uint32_t v) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* row = data.data() + stride() * static_cast<size_t>(height - 1 - y);
    if (bits == 24) {
        row[x * 3] = GetBValue(v);
        row[x * 3 + 1] = GetGValue(v);
        row[x * 3 + 2] = GetRValue(v);
    } else if (bits == 8) {
        row[x] = static_cast<uint8_t>(v);
    } else if (bits == 4) {
        const int shift = (x % 2) ? 0 : 4;
        // Only the target nibble is cleared before v's low 4 bits are ORed in, so the other pixel
        // in the byte is kept.
        row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0xF << shift)) | ((v & 0xF) << shift));
    } else {
        const int shift = 7 - x % 8;
        // Same read-modify-write for one bit; only the lowest bit of v is used.
        row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(1 << shift)) | ((v & 1) << shift));
    }
}

// Goes through Pixel, so indexed pictures come out expanded to full colour.
Raster Dib::ToRaster() const {
    Raster r(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) r.Set(x, y, Pixel(x, y));
    return r;
}

// Scans linearly by squared RGB distance. Only a strictly smaller distance replaces the best, so
// ties go to the lowest index, and an empty table gives 0. Red (255,0,0) against black and white
// scores 65025 and 130050, so index 0 wins.
int NearestColor(const std::vector<RGBQUAD>& colors, COLORREF c) {
    int best = 0;
    long best_d = -1;
    for (size_t i = 0; i < colors.size(); ++i) {
        const long dr = colors[i].rgbRed - GetRValue(c), dg = colors[i].rgbGreen - GetGValue(c),
                   db = colors[i].rgbBlue - GetBValue(c);
        const long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// If Create refuses the size or depth, the Dib is returned as default-constructed, with no pixels
// set.
Dib DibFromRaster(const Raster& r, int bits, const std::vector<RGBQUAD>& palette) {
    Dib d;
    if (!d.Create(r.width(), r.height(), bits, palette)) return d;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const COLORREF c = r.Get(x, y);
            // Indexed depths map each pixel to its nearest entry in the table Create built, which
            // is all black, or black and white for 1 bit, when no palette is given.
            d.SetIndex(x, y, bits == 24 ? c : static_cast<uint32_t>(NearestColor(d.colors, c)));
        }
    return d;
}

// Returns -1 for anything refused and 0 for 24-bit, which has no colour table. Otherwise it
// returns how many table entries to read: biClrUsed if nonzero, else 2^bits.
int CheckBitmapInfo(const BITMAPINFOHEADER& h) {
    if (h.biSize < 40) return -1;
    if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0) return -1;
    // A negative height means rows are stored top-down. The magnitude is taken in 64 bits, so
    // negating the most negative LONG cannot overflow.
    const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (height > kMaxSide || h.biPlanes != 1 || height * h.biWidth > kMaxPixels) return -1;
    const int b = h.biBitCount;
    if (b != 1 && b != 4 && b != 8 && b != 24) return -1;
    if (h.biCompression != BI_RGB) return -1;
    if (b == 24) return 0;
    const uint32_t max_colors = 1u << b;
    // For example, an 8-bit header that declares 300 colours is refused.
    if (h.biClrUsed > max_colors) return -1;
    return static_cast<int>(h.biClrUsed ? h.biClrUsed : max_colors);
}

// Each offset taken from the file is checked in 64-bit arithmetic before any allocation or copy.
// out is assigned only on success.
bool ReadBmp(std::string_view bytes, Dib& out, std::string* error) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint64_t n = bytes.size();
    if (n < 14 + 40) return Fail(error, "file too short for the BMP headers");
    if (p[0] != 'B' || p[1] != 'M') return Fail(error, "not a BMP file (no BM signature)");
    const uint32_t bf_size = Get32(p + 2);
    const uint32_t off_bits = Get32(p + 10);
    // A bfSize of zero skips this check.
    if (bf_size != 0 && bf_size > n) return Fail(error, "file shorter than its header says");
    BITMAPINFOHEADER h{};
    h.biSize = Get32(p + 14);
    // Info headers from 40 to 124 bytes are accepted. Only the fields of the 40-byte layout are
    // read, and the colour table starts after the full declared header.
    if (h.biSize < 40 || h.biSize > 124) return Fail(error, "unsupported info header size");
    if (14 + static_cast<uint64_t>(h.biSize) > n) return Fail(error, "info header past the end of the file");
    h.biWidth = static_cast<LONG>(Get32(p + 18));
    h.biHeight = static_cast<LONG>(Get32(p + 22));
    h.biPlanes = Get16(p + 26);
    h.biBitCount = Get16(p + 28);
    h.biCompression = Get32(p + 30);
    h.biSizeImage = Get32(p + 34);
    h.biXPelsPerMeter = static_cast<LONG>(Get32(p + 38));
    h.biYPelsPerMeter = static_cast<LONG>(Get32(p + 42));
    h.biClrUsed = Get32(p + 46);
    const int ncolors = CheckBitmapInfo(h);
    if (ncolors < 0) return Fail(error, "unsupported or inconsistent bitmap header");
    const uint64_t table_at = 14 + static_cast<uint64_t>(h.biSize);
    // A 40-byte header with 256 colours puts the table at bytes 54 through 1077, so table_end is
    // 1078.
    const uint64_t table_end = table_at + 4ull * static_cast<uint64_t>(ncolors);
    if (table_end > n) return Fail(error, "colour table past the end of the file");
    // The pixel offset comes from the file, so it must not point back into the headers or the
    // table.
    if (off_bits < table_end) return Fail(error, "pixel data overlaps the headers");
    const bool top_down = h.biHeight < 0;
    const int height = top_down ? -h.biHeight : h.biHeight;
    const uint64_t stride = Dib::Stride(h.biWidth, h.biBitCount);
    const uint64_t image = stride * static_cast<uint64_t>(height);
    // A biSizeImage of zero is allowed; a nonzero value must cover stride times height.
    if (h.biSizeImage != 0 && h.biSizeImage < image) return Fail(error, "image size field too small");
    if (static_cast<uint64_t>(off_bits) + image > n) return Fail(error, "pixel data past the end of the file");

    Dib d;
    std::vector<RGBQUAD> palette;
    for (int i = 0; i < ncolors; ++i) {
        const uint8_t* q = p + table_at + 4ull * i;
        palette.push_back(RGBQUAD{q[0], q[1], q[2], 0});
    }
    if (!d.Create(h.biWidth, height, h.biBitCount, palette)) return Fail(error, "bad size");
    for (int row = 0; row < height; ++row) {
        // Top-down files are flipped while copying, so memory is always bottom-up, as Pixel,
        // SetIndex and WriteBmp expect.
        const int file_row = top_down ? height - 1 - row : row;  // keep bottom-up in memory
        std::memcpy(d.data.data() + stride * row, p + off_bits + stride * static_cast<uint64_t>(file_row), stride);
    }
    d.x_ppm = h.biXPelsPerMeter;
    d.y_ppm = h.biYPelsPerMeter;
    out = std::move(d);
    return true;
}

// Writes a 40-byte info header, a full table of 2^bits entries and a positive height for bottom-up
// rows. For 8 bits the pixels start at 14+40+1024 = 1078.
std::string WriteBmp(const Dib& dib) {
    std::string s;
    const uint32_t ncolors = dib.bits < 24 ? (1u << dib.bits) : 0;
    const uint32_t off = 14 + 40 + ncolors * 4;
    const uint32_t image = static_cast<uint32_t>(dib.stride() * dib.height);
    s.reserve(off + image);
    s += "BM";
    Put32(s, off + image);
    // Two reserved 16-bit fields, both written as zero.
    Put16(s, 0);
    Put16(s, 0);
    Put32(s, off);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(dib.width));
    Put32(s, static_cast<uint32_t>(dib.height));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(dib.bits));
    Put32(s, BI_RGB);
    Put32(s, image);
    Put32(s, static_cast<uint32_t>(dib.x_ppm));
    Put32(s, static_cast<uint32_t>(dib.y_ppm));
    Put32(s, ncolors);
    // biClrImportant is written as zero.
    Put32(s, 0);
    for (uint32_t i = 0; i < ncolors; ++i) {
        // Table slots past the Dib's colours are written as black.
        const RGBQUAD q = i < dib.colors.size() ? dib.colors[i] : RGBQUAD{0, 0, 0, 0};
        s.push_back(static_cast<char>(q.rgbBlue));
        s.push_back(static_cast<char>(q.rgbGreen));
        s.push_back(static_cast<char>(q.rgbRed));
        s.push_back(0);
    }
    s.append(reinterpret_cast<const char*>(dib.data.data()), dib.data.size());
    return s;
}

bool LoadBmpFile(std::string_view windows_path, Dib& out, std::string* error) {
    std::string bytes;
    if (!win::ReadWholeFile(windows_path, bytes)) return Fail(error, "cannot read the file");
    return ReadBmp(bytes, out, error);
}

bool SaveBmpFile(std::string_view windows_path, const Dib& dib) {
    if (dib.width <= 0 || dib.height <= 0) return false;
    // An empty Dib is refused before any bytes are built.
    return win::WriteFileAtomic(windows_path, WriteBmp(dib));
}

bool WritePng(const Raster& r, const std::string& linux_path, std::string* error) {
    if (r.empty()) return Fail(error, "empty picture");
    // The FILE is closed by its deleter on every return, including after a libpng error.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(linux_path.c_str(), "wb"), &std::fclose);
    if (!f) return Fail(error, "cannot create the PNG file");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return Fail(error, "libpng failed");
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(static_cast<size_t>(r.width()) * 3);
    // libpng reports errors by jumping back here. Both structs are destroyed, and f still closes
    // the file.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return Fail(error, "libpng failed while writing");
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(r.width()), static_cast<png_uint_32>(r.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go out top row first as 8-bit R, G, B triples.
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            const COLORREF c = r.Get(x, y);
            row[x * 3] = GetRValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace gdi
