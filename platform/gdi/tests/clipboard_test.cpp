// Tests of the in-process clipboard: format order, replacing in place, owned
// metafiles freed on empty, refused calls while closed, a failing empty.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/dc.h"
#include "win/clipboard.h"

namespace {

// Builds a picture with no drawing records from the writer's bytes and loads them, so each call
// gives a distinct handle that the clipboard can own and later free.
HENHMETAFILE Metafile() {
    const std::string b = gdi::EmfWriter({0, 0, 1, 1}, {0, 0, 10, 10}, {100, 100}, {10, 10}).Finish();
    return SetEnhMetaFileBits(static_cast<UINT>(b.size()), reinterpret_cast<const BYTE*>(b.data()));
}

std::vector<UINT> Formats() {
    std::vector<UINT> out;
    // Starts at 0 and feeds each returned format back in until a zero comes back, so the vector
    // lists formats in the clipboard's own order.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) out.push_back(f);
    return out;
}

TEST(Clipboard, KeepsTheOrderFormatsWereSetIn) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard is already open here, so a second open is refused.
    EXPECT_FALSE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HENHMETAFILE first = Metafile();
    int dummy = 0;
    // The data is only a marker that takes the first place in the order check.
    SetClipboardData(CF_METAFILEPICT, &dummy);
    SetClipboardData(CF_ENHMETAFILE, first);
    SetClipboardData(CF_PALETTE, CreateHalftonePalette(nullptr));
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_METAFILEPICT, CF_ENHMETAFILE, CF_PALETTE}));
    HENHMETAFILE second = Metafile();
    SetClipboardData(CF_ENHMETAFILE, second);  // replaced in place; the first is freed
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_METAFILEPICT, CF_ENHMETAFILE, CF_PALETTE}));
    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), second);
    // A zero byte count from the replaced handle shows that it was deleted when the new metafile
    // took its place.
    EXPECT_EQ(GetEnhMetaFileBits(first, 0, nullptr), 0u);
    ASSERT_TRUE(CloseClipboard());

    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), nullptr);  // closed
    EXPECT_EQ(SetClipboardData(CF_TEXT, &dummy), nullptr);
    // Availability queries still answer while the clipboard is closed, unlike the get and set
    // calls just above.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));

    ASSERT_TRUE(OpenClipboard(nullptr));
    gdi::FailNextEmptyClipboard();
    // The forced failure must leave all three formats and their data untouched; the next
    // EmptyClipboard then clears them.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(CountClipboardFormats(), 3);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_EQ(GetEnhMetaFileBits(second, 0, nullptr), 0u);  // freed with the clipboard
    CloseClipboard();
}

}  // namespace
