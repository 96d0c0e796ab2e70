// Tests of the note tab bar: the layout of the eight tabs in a 600-pixel area,
// the trapezoid's inset, hit tests on tabs, gaps and between tabs, commands
// and indexes by key, a bar without tabs, the name limit and the note font.
#include "notefw/systab.h"

#include <gtest/gtest.h>

#include <string>

#include "karvo_testing/host_root.h"
#include "owl/gdiobjects.h"
#include "win/runtime.h"

namespace {

void AddEightTabs(TSysControl& bar) {
    struct T {
        const char* name;
        int key, command, kind;
    } tabs[] = {{"土地", 1, 9004, 1}, {"縦横断", 4, 9008, 1}, {"普通建物", 2, 9005, 1}, {"区分建物", 3, 9006, 1},
                {"", -1, -1, 0},      {"システム", 6, 9003, 1}, {"", -1, -1, 0},          {"プロッタ", 0, 0, 2}};
    for (const auto& t : tabs) {
        TSysTab tab;
        tab.SetTab(t.name, t.command, RGB(0, 0, 255), RGB(192, 192, 192), RGB(255, 255, 0), RGB(128, 128, 128),
                   t.kind, t.key);
        bar.Add(tab);
    }
}

TEST(SysTabTest, EightTabsInSixHundredPixelsStartAtTheirOffsets) {
    const int cell[2] = {10, 16};
    TSysControl bar(owl::TRect(30, 40, 630, 60), cell, 8);
    AddEightTabs(bar);
    bar.SetCurrent(1);
    const int starts[] = {0, 97, 194, 291, 398, 505};
    const int tabs[] = {0, 1, 2, 3, 5, 7};
    for (int i = 0; i < 6; ++i) {
        const owl::TRect& r = bar.Tab(tabs[i]).Rect;
        EXPECT_EQ(r.left - 30, starts[i]) << i;
        EXPECT_EQ(r.Width(), 96) << i;
        EXPECT_EQ(r.top, 40);
        EXPECT_EQ(r.Height(), 20);  // cell height + 4; the trapezoid's corners move in by 20 / 4 = 5
    }
    EXPECT_EQ(bar.GetCommand(3), 9006);
    EXPECT_EQ(bar.GetCommand(5), -1);
    EXPECT_EQ(bar.IndexOf(0), 7);
    EXPECT_EQ(bar.IndexOf(-1), 4);
}

TEST(SysTabTest, AHitMakesTheTabCurrentAndGapsOrSpaceBetweenChangeNothing) {
    const int cell[2] = {10, 16};
    TSysControl bar(owl::TRect(0, 0, 600, 20), cell, 8);
    AddEightTabs(bar);
    bar.SetCurrent(5);  // the rights note: no tab of its own
    owl::TMemoryDC dc;
    struct Case {
        int x, y, key;
    } cases[] = {
        {10, 5, 1},    {96, 5, 1},    // last pixel of the first tab
        {97, 19, 4},   {98, 20, 4},   // bottom edge excluded
        {392, 5, 4},   {395, 5, 4},   // the gap after the fourth tab
        {398, 0, 6},   {550, 10, 0},  // the plotter tab
    };
    for (const auto& c : cases) EXPECT_EQ(bar.HitTest(dc, owl::TPoint(c.x, c.y)), c.key) << c.x << "," << c.y;
    TSysControl empty(owl::TRect(0, 0, 600, 20), cell, 0);
    AddEightTabs(empty);
    empty.SetCurrent(1);
    EXPECT_EQ(empty.HitTest(dc, owl::TPoint(10, 5)), -1);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetCommand(1), -1);
}

TEST(SysTabTest, ANameOverThirtyTwoBytesIsNotTaken) {
    TSysTab tab;
    tab.SetName("土地");
    tab.SetName(std::string(33, 'x').c_str());
    EXPECT_STREQ(tab.Name, "土地");
    tab.SetName(std::string(32, 'y').c_str());
    EXPECT_EQ(std::string(tab.Name), std::string(32, 'y'));
    TSysTab fresh;
    EXPECT_EQ(fresh.Command, -1);
    EXPECT_EQ(fresh.Kind, 0);
}

TEST(SysTabTest, TheNoteFontFollowsTheScreenSize) {
    karvo_testing::TempHostRoot root;
    struct Case {
        int w, h, points;
    } cases[] = {{800, 600, 9}, {1280, 699, 9}, {999, 1024, 9}, {1024, 768, 12}, {1280, 1200, 16}, {1600, 900, 16}};
    owl::TMemoryDC dc;
    for (const auto& c : cases) {
        win::SetScreenMetrics({c.w, c.h});
        const LOGFONT lf = NoteFont(dc, true);
        EXPECT_EQ(lf.lfHeight, MulDiv(-c.points, dc.GetDeviceCaps(LOGPIXELSY), 72)) << c.w << "x" << c.h;
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_STREQ(lf.lfFaceName, "ＭＳ ゴシック");
    }
    EXPECT_EQ(NoteFont(dc, false).lfWeight, FW_NORMAL);
    win::SetScreenMetrics({1024, 768});
}

}  // namespace
