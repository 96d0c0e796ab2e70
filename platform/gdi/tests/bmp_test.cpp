// BMP files: every depth written and read back with identical pixels, and
// malformed headers refused with a reason instead of being read.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/dib.h"

namespace {

// A 13 by 7 picture at the given depth: a full 2^bits palette below 24 bits and indices or colours
// that vary along both axes.
gdi::Dib Pattern(int bits) {
    gdi::Dib d;
    std::vector<RGBQUAD> pal;
    for (int i = 0; i < (bits < 24 ? (1 << bits) : 0); ++i)
        pal.push_back(RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0});
    EXPECT_TRUE(d.Create(13, 7, bits, pal));  // odd width: row padding matters
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            d.SetIndex(x, y, bits == 24 ? RGB(x * 19, y * 31, (x + y) * 5) : static_cast<uint32_t>((x * 3 + y) % (1 << bits)));
    return d;
}

TEST(Bmp, EveryDepthRoundTripsWithIdenticalPixels) {
    for (int bits : {1, 4, 8, 24}) {
        const gdi::Dib d = Pattern(bits);
        const std::string file = gdi::WriteBmp(d);
        gdi::Dib back;
        std::string error;
        ASSERT_TRUE(gdi::ReadBmp(file, back, &error)) << bits << ": " << error;
        EXPECT_EQ(back.bits, bits);
        EXPECT_EQ(back.width, 13);
        EXPECT_EQ(back.height, 7);
        // The stored data must match byte for byte as well as the decoded pixels.
        EXPECT_EQ(back.data, d.data);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) ASSERT_EQ(back.Pixel(x, y), d.Pixel(x, y)) << bits << " " << x << "," << y;
    }
}

TEST(Bmp, TopDownFileReadsUpright) {
    gdi::Dib d = Pattern(24);
    std::string file = gdi::WriteBmp(d);
    // Flip the rows in the file and negate the height: same picture.
    const size_t stride = d.stride(), off = 54;
    std::string flipped = file.substr(0, off);
    for (int row = d.height - 1; row >= 0; --row) flipped += file.substr(off + stride * row, stride);
    const int32_t neg = -d.height;
    std::memcpy(&flipped[22], &neg, 4);
    gdi::Dib back;
    ASSERT_TRUE(gdi::ReadBmp(flipped, back));
    // Opposite corners show whether the picture was read upside down.
    EXPECT_EQ(back.Pixel(12, 0), d.Pixel(12, 0));
    EXPECT_EQ(back.Pixel(0, 6), d.Pixel(0, 6));
}

TEST(Bmp, MalformedFilesAreRefused) {
    const std::string good = gdi::WriteBmp(Pattern(8));
    // Copy of the good file with the given bytes written from offset at.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::string s = good;
        size_t i = at;
        for (uint8_t b : bytes) s[i++] = static_cast<char>(b);
        return s;
    };
    struct Case { const char* what; std::string bytes; };
    // Offsets follow the BMP header layout: 2 file size, 10 pixel offset, 14 info header size, 18
    // width, 22 height, 26 planes, 28 bit count, 30 compression, 34 image size, 46 colours used.
    const Case cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 30)},
        {"bad signature", with(0, {'X', 'M'})},
        {"truncated pixels", good.substr(0, good.size() - 5)},
        {"bfSize beyond the file", with(2, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"small info header", with(14, {12, 0, 0, 0})},
        {"huge info header", with(14, {0, 0, 1, 0})},
        {"zero width", with(18, {0, 0, 0, 0})},
        {"negative width", with(18, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"zero height", with(22, {0, 0, 0, 0})},
        {"huge height", with(22, {0, 0, 0, 0x40})},
        {"two planes", with(26, {2, 0})},
        {"16 bits", with(28, {16, 0})},
        {"RLE", with(30, {1, 0, 0, 0})},
        {"too many colours", with(46, {0, 2, 0, 0})},
        {"pixels inside the headers", with(10, {20, 0, 0, 0})},
        {"offset past the end", with(10, {0xFF, 0xFF, 0xFF, 0x0F})},
        {"image size too small", with(34, {1, 0, 0, 0})},
    };
    // Each case must fail, give a reason, and leave the output Dib untouched, seen as its width
    // still being 0.
    for (const Case& c : cases) {
        gdi::Dib out;
        std::string error;
        EXPECT_FALSE(gdi::ReadBmp(c.bytes, out, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out.width, 0) << c.what << ": output touched on failure";
    }
}

TEST(Bmp, RasterConversionUsesNearestPaletteColour) {
    gdi::Raster r(4, 1);
    r.Set(0, 0, RGB(250, 250, 250));
    r.Set(1, 0, RGB(10, 0, 0));
    // At one bit the palette is expected to hold white and black: near white maps to white and
    // dark red to black.
    const gdi::Dib d = gdi::DibFromRaster(r, 1);
    EXPECT_EQ(d.Pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(d.Pixel(1, 0), RGB(0, 0, 0));
}

}  // namespace
