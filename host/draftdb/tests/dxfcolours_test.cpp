// The DXF colour palette, and the colour a pen stands for in a draft with
// and without its colour entry.
#include "draftdb/dxfcolours.h"

#include <gtest/gtest.h>

#include <array>

#include "draftdb/draftdb.h"
#include "karvo_testing/host_root.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb Colour(int n) {
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_TRUE(draftdb::DxfColour(n, r, g, b)) << n;
    return {r, g, b};
}

// The named colours, the two greys after them, the first hues in their five
// shades full and half saturated, a hue of each sector, and the six greys.
TEST(DxfColours, StandardPalette) {
    const struct {
        int n;
        Rgb rgb;
    } cases[] = {
        {1, {255, 0, 0}},       {2, {255, 255, 0}},     {3, {0, 255, 0}},       {4, {0, 255, 255}},
        {5, {0, 0, 255}},       {6, {255, 0, 255}},     {7, {255, 255, 255}},   {8, {128, 128, 128}},
        {9, {192, 192, 192}},   {10, {255, 0, 0}},      {11, {255, 127, 127}},  {12, {204, 0, 0}},
        {13, {204, 102, 102}},  {14, {153, 0, 0}},      {15, {153, 76, 76}},    {16, {127, 0, 0}},
        {17, {127, 63, 63}},    {18, {76, 0, 0}},       {19, {76, 38, 38}},     {20, {255, 63, 0}},
        {21, {255, 159, 127}},  {25, {153, 95, 76}},    {29, {76, 47, 38}},     {30, {255, 127, 0}},
        {40, {255, 191, 0}},    {50, {255, 255, 0}},    {60, {191, 255, 0}},    {90, {0, 255, 0}},
        {130, {0, 255, 255}},   {170, {0, 0, 255}},     {210, {255, 0, 255}},   {240, {255, 0, 63}},
        {249, {76, 38, 47}},    {250, {51, 51, 51}},    {251, {91, 91, 91}},    {252, {132, 132, 132}},
        {253, {173, 173, 173}}, {254, {214, 214, 214}}, {255, {255, 255, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(Colour(c.n), c.rgb) << c.n;
    uint8_t r = 1, g = 2, b = 3;
    for (int n : {0, 256, -1, 1000}) EXPECT_FALSE(draftdb::DxfColour(n, r, g, b)) << n;
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 2, 3}));
}

// Every palette colour gives its own number, or the first number of that
// colour (red is 1 and 10, white 7 and 255).
TEST(NearestDxfColour, APaletteColourGivesItsFirstNumber) {
    for (int n = 1; n <= 255; ++n) {
        const Rgb c = Colour(n);
        int first = 1;
        while (Colour(first) != c) ++first;
        EXPECT_EQ(draftdb::NearestDxfColour(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                            static_cast<uint8_t>(c[2])),
                  first)
            << n;
    }
}

// Colours the palette lacks: black and the darkest colours are 7, the
// foreground colour, not the dark red 18 that is nearer by value; a dark
// grey is 250; the host's orange and sky blue are the hues beside them; the
// converter's preset purple, brown and greens the nearest shades.
TEST(NearestDxfColour, ColoursThePaletteLacksTakeTheNearest) {
    const struct {
        Rgb rgb;
        int n;
    } cases[] = {
        {{0, 0, 0}, 7},        {{10, 0, 0}, 7},       {{10, 20, 30}, 7},    {{45, 45, 45}, 250},
        {{255, 128, 0}, 30},   {{0, 128, 255}, 150},  {{192, 0, 128}, 222}, {{192, 128, 64}, 23},
        {{128, 192, 128}, 83}, {{128, 64, 255}, 171}, {{200, 100, 50}, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(draftdb::NearestDxfColour(static_cast<uint8_t>(c.rgb[0]), static_cast<uint8_t>(c.rgb[1]),
                                            static_cast<uint8_t>(c.rgb[2])),
                  c.n)
            << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
}

class PenColours : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\P.DRF", 32000), 0); }
    void TearDown() override { DB_CLOSE(cb_); }
    draftdb::PenColourFrom Of(int16_t pen, int32_t layer, Rgb& rgb, bool* by_layer = nullptr) {
        DB_RGBX c{1, 1, 1, 1};
        const draftdb::PenColourFrom from = draftdb::PenColour(cb_, pen, layer, c, by_layer);
        rgb = {c.R, c.G, c.B};
        EXPECT_EQ(c.X, 0);
        return from;
    }
    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
};

// Without colour entries (a draft made from a DXF file): pen n is DXF colour
// n, pen 256 its layer's colour number as a DXF colour; a layer of colour 0
// and a pen past them have none. An entry of the draft comes first.
TEST_F(PenColours, TheDraftsEntryElseTheDxfColourOfTheNumber) {
    const int16_t pens = 256;
    PUT_MODE_INF(cb_, 1536, &pens, sizeof pens);
    const lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    DEF_LAYER_EX(cb_, 2, "L2", 3, 1, 0, t);
    DEF_LAYER_EX(cb_, 4, "L4", 0, 1, 0, t);
    Rgb rgb;
    bool by_layer = true;
    EXPECT_EQ(Of(5, 2, rgb, &by_layer), draftdb::PenColourFrom::Dxf);
    EXPECT_EQ(rgb, (Rgb{0, 0, 255}));
    EXPECT_FALSE(by_layer);
    EXPECT_EQ(Of(7, 2, rgb), draftdb::PenColourFrom::Dxf);
    EXPECT_EQ(rgb, (Rgb{255, 255, 255}));
    EXPECT_EQ(Of(256, 2, rgb, &by_layer), draftdb::PenColourFrom::Dxf);
    EXPECT_EQ(rgb, (Rgb{0, 255, 0}));
    EXPECT_TRUE(by_layer);
    EXPECT_EQ(Of(256, 4, rgb), draftdb::PenColourFrom::Unknown);
    EXPECT_EQ(Of(256, 9, rgb), draftdb::PenColourFrom::Unknown);  // no such layer
    EXPECT_EQ(Of(0, 2, rgb), draftdb::PenColourFrom::Unknown);
    EXPECT_EQ(Of(300, 2, rgb), draftdb::PenColourFrom::Unknown);
    ASSERT_TRUE(DB_PUT_COLORINFO(cb_, 5, {10, 20, 30, 0}));
    ASSERT_TRUE(DB_PUT_COLORINFO(cb_, 3, {40, 50, 60, 0}));
    EXPECT_EQ(Of(5, 2, rgb), draftdb::PenColourFrom::Table);
    EXPECT_EQ(rgb, (Rgb{10, 20, 30}));
    EXPECT_EQ(Of(256, 2, rgb, &by_layer), draftdb::PenColourFrom::Table);
    EXPECT_EQ(rgb, (Rgb{40, 50, 60}));
    EXPECT_TRUE(by_layer);
}

}  // namespace
