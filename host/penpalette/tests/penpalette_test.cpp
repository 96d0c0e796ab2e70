// The pen palette: standard colours, an INI override, a broken entry ignored.
#include "penpalette/penpalette.h"

#include <gtest/gtest.h>

#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"

TEST(PenPalette, StandardColoursWithIniOverrides) {
    karvo_testing::TempHostRoot root;
    XWRITEPRIVATEPROFILESTRING("PenColors", "3", "10,20,30");
    XWRITEPRIVATEPROFILESTRING("PenColors", "4", "10,20,300");
    COLORREF t[32] = {};
    XGETPENCOLORS(t);
    EXPECT_EQ(t[0], RGB(0, 0, 0));
    EXPECT_EQ(t[2], RGB(255, 0, 0));
    EXPECT_EQ(t[3], RGB(10, 20, 30));
    EXPECT_EQ(t[4], RGB(0, 255, 0));
    EXPECT_EQ(t[31], RGB(220, 160, 255));
}
