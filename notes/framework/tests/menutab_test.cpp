// Tests of the menu-tab strip: the layout of beside-tabs and breaks, a strip
// from a table of tabs, the refused second beside-tab, hit tests and arrow-key moves at the edges, and
// the [TMenuControl] section of the note INI: round trip, a file made for
// another set of tabs, and hand-edited values that must not be used.
#include "notefw/menutab.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gdi/dc.h"
#include "karvo_testing/host_root.h"
#include "notefw/notesetup.h"
#include "owl/profile.h"
#include "win/runtime.h"

namespace {

constexpr const char* kIni = "C:\\NOTEINI\\TEST.INI";

TMenuTab MakeTab(int layout, int kind = 0, int menu = 0) {
    TMenuTab t;
    if (layout == TMenuTab::Break) {
        t.SetBreak();
        return t;
    }
    t.SetText("tab", layout, TMenuTab::Normal, RGB(0xC0, 0xC0, 0xC0));
    t.SetTarget(kind, menu);
    return t;
}

class MenuTabTest : public ::testing::Test {
protected:
    void SetUp() override { win::SetScreenMetrics({1024, 768}); }
    // A strip at (0,0) with 10 x 16 cells holding tabs of these layouts.
    std::unique_ptr<TMenuControl> Strip(const std::vector<int>& layouts) {
        const int cell[2] = {10, 16};
        auto strip = std::make_unique<TMenuControl>(owl::TRect(0, 0, 100, 400), cell);
        for (size_t i = 0; i < layouts.size(); ++i) strip->Add(MakeTab(layouts[i], 1, static_cast<int>(i)));
        strip->Layout();
        return strip;
    }
    karvo_testing::TempHostRoot root_;
    owl::TMemoryDC dc_;
};

TEST_F(MenuTabTest, LayoutPlacesBesideTabsAndBreaks) {
    auto strip = Strip({0, 1, 0, 2, 0});
    struct Want {
        owl::TRect rect;
        int row;
    } want[] = {{{5, 5, 95, 25}, 0}, {{95, 5, 185, 25}, 0}, {{5, 25, 95, 45}, 1}, {{0, 0, 0, 0}, -1},
                {{5, 50, 95, 70}, 2}};
    ASSERT_EQ(strip->Count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(strip->Tabs[i].Rect, want[i].rect) << i;
        EXPECT_EQ(strip->Tabs[i].Row, want[i].row) << i;
    }
    EXPECT_EQ(strip->RowCount, 3);
}

// A strip from a table of tabs: main tabs and their narrow twins, breaks,
// explicit layouts, and colours looked up by id (light grey for id 0 or
// without a colour table).
TEST_F(MenuTabTest, TabsFromATable) {
    auto strip = Strip({});
    COLORREF colours[MENUTAB_COLOURS];
    for (int i = 0; i < MENUTAB_COLOURS; ++i) colours[i] = RGB(i, 0, 0);
    AddMenuTabs(strip.get(), colours,
                {MainTab("敷地", 27, 0, 1001),
                 TwinTab("既存", 33, 7, 1001),
                 TabBreak(),
                 {"総合既存", TMenuTab::Beside, TMenuTab::Wide, 0, 1, 1000}});
    AddMenuTabs(strip.get(), nullptr, {MainTab("定型文書", 30, 5, 1003)});
    ASSERT_EQ(strip->Count, 5);
    const TMenuTab* t = strip->Tabs;
    const struct {
        const char* name;
        int layout, width, kind, menu;
        COLORREF colour;
    } want[] = {
        {"敷地", TMenuTab::NewRow, TMenuTab::Normal, 0, 1001, RGB(0, 0, 0)},
        {"既存", TMenuTab::Beside, TMenuTab::Narrow, 7, 1001, RGB(6, 0, 0)},
        {"", TMenuTab::Break, TMenuTab::Normal, MENUTAB_DEFAULT_KIND, 0, RGB(0xC0, 0xC0, 0xC0)},
        {"総合既存", TMenuTab::Beside, TMenuTab::Wide, 1, 1000, RGB(0xC0, 0xC0, 0xC0)},
        {"定型文書", TMenuTab::NewRow, TMenuTab::Normal, 5, 1003, RGB(0xC0, 0xC0, 0xC0)},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(t[i].Name, want[i].name);
        EXPECT_EQ(t[i].Layout, want[i].layout);
        if (!t[i].IsBreak()) {
            EXPECT_EQ(t[i].WidthClass, want[i].width);
            EXPECT_EQ(t[i].Kind, want[i].kind);
            EXPECT_EQ(t[i].MenuIndex, want[i].menu);
            EXPECT_EQ(t[i].Color, want[i].colour);
        }
    }
}

// A module entry makes only its own note; an error in making it gives none.
TEST(NoteEntry, OnlyTheOwnIdAndNoErrorMakeANote) {
    owl::TWindow window(nullptr, "note");
    int made = 0;
    auto make = [&]() -> owl::TWindow* {
        ++made;
        return &window;
    };
    EXPECT_EQ(CreateNoteChild(17, 18, make), nullptr);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(CreateNoteChild(18, 18, make), &window);
    EXPECT_EQ(CreateNoteChild(18, 18, []() -> owl::TWindow* { throw std::runtime_error("no binder"); }),
              nullptr);
}

TEST_F(MenuTabTest, WidthClassesFollowTheScreen) {
    struct Case {
        int w, h;
        int cells[3];
    } cases[] = {{640, 480, {5, 9, 14}}, {800, 600, {5, 10, 14}}, {1024, 768, {4, 9, 14}}, {1600, 1200, {5, 10, 14}}};
    auto strip = Strip({});
    for (const auto& c : cases) {
        win::SetScreenMetrics({c.w, c.h});
        for (int cls = 0; cls < 3; ++cls) EXPECT_EQ(strip->ClassWidth(cls), c.cells[cls] * 10) << c.w << " " << cls;
    }
}

TEST_F(MenuTabTest, AddRefusesASecondBesideTabAndTheHundredFirst) {
    auto strip = Strip({0, 1, 1});
    EXPECT_EQ(strip->Count, 2);
    for (int i = strip->Count; i < 120; ++i) strip->Add(MakeTab(0));
    EXPECT_EQ(strip->Count, TMenuControl::MaxTabs);
}

TEST_F(MenuTabTest, NameIsCutAtThirtyOneBytesWithoutSplittingACharacter) {
    TMenuTab t;
    const std::string name = std::string(30, 'a') + "あい";  // the first kanji straddles byte 31
    t.SetText(name.c_str(), 0, 1, 0);
    EXPECT_EQ(std::string(t.Name), std::string(30, 'a'));
}

TEST_F(MenuTabTest, HitTestSelectsTheTabUnderThePointAndNothingOnABreak) {
    auto strip = Strip({0, 1, 0, 2, 0});
    struct Case {
        int x, y, selected;
    } cases[] = {
        {95, 5, 1},    // left and top edges belong to the tab
        {94, 24, 0},   // last pixel inside tab 0
        {95, 25, 0},   // right/bottom edges of tab 1 are outside; below is tab 2's right edge: nothing
        {50, 47, 0},   // the gap of the break
        {5, 69, 4},
        {300, 10, 4},  // outside every tab
    };
    for (const auto& c : cases) EXPECT_EQ(strip->HitTest(dc_, owl::TPoint(c.x, c.y)), c.selected) << c.x << "," << c.y;
}

TEST_F(MenuTabTest, ArrowMovesStayInRowsAndKeepTheLayout) {
    // rows: 0 [0 1]   1 [2]   2 [3 4]   break   3 [6 7]
    auto strip = Strip({0, 1, 0, 0, 1, 2, 0, 1});
    struct Step {
        char key;  // Left, Right, Up, Down
        int selected;
    } steps[] = {
        {'L', 0},                        // a row's first tab
        {'R', 1}, {'R', 1},              // no third tab in the row
        {'D', 4},                        // skips row 1, which has no beside-tab
        {'D', 7}, {'D', 7},              // the last row
        {'L', 6}, {'U', 3}, {'U', 2}, {'U', 0}, {'U', 0},
    };
    for (const auto& step : steps) {
        int got = -1;
        switch (step.key) {
            case 'L': got = strip->MoveLeft(dc_); break;
            case 'R': got = strip->MoveRight(dc_); break;
            case 'U': got = strip->MoveUp(dc_); break;
            default: got = strip->MoveDown(dc_); break;
        }
        EXPECT_EQ(got, step.selected) << step.key << " to " << step.selected;
    }
    strip->Select(dc_, 7);
    EXPECT_EQ(strip->MoveRight(dc_), 7);  // the last tab
}

TEST_F(MenuTabTest, TabTextsUseTheStripFontOfTheScreenSize) {
    struct Case {
        int w, h;
        int points;  // 0: the DC's own font
        int weight;
    } cases[] = {{800, 600, -9, FW_NORMAL}, {1024, 768, 0, 0}, {1280, 1024, 0, 0}, {1600, 1200, -16, FW_BOLD}};
    auto strip = Strip({0, 1});
    owl::TBitmap surface(dc_, 400, 200);  // tabs outside the DC's surface are not painted
    dc_.SelectObject(surface);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        win::SetScreenMetrics({c.w, c.h});
        const HGDIOBJ own = GetCurrentObject(dc_, OBJ_FONT);
        std::vector<std::pair<HGDIOBJ, LOGFONT>> used;  // the font of each tab text
        gdi::SetCallSink(dc_, [&](const gdi::Call& call) {
            if (call.name != "DrawText") return;
            HGDIOBJ font = GetCurrentObject(dc_, OBJ_FONT);
            LOGFONT lf{};
            GetObject(font, sizeof lf, &lf);
            used.emplace_back(font, lf);
        });
        strip->Paint(dc_);
        gdi::SetCallSink(dc_, {});
        ASSERT_EQ(used.size(), 2u);
        for (const auto& [font, lf] : used) {
            if (c.points == 0) {
                EXPECT_EQ(font, own);
                continue;
            }
            EXPECT_EQ(lf.lfHeight, MulDiv(c.points, dc_.GetDeviceCaps(LOGPIXELSY), 72));
            EXPECT_EQ(lf.lfWeight, c.weight);
            EXPECT_STREQ(lf.lfFaceName, "ＭＳ 明朝");
        }
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), own);  // restored
    }
}

class MenuTabIniTest : public MenuTabTest {
protected:
    std::string IniText() {
        std::ifstream in(root_.DriveC() / "NOTEINI" / "TEST.INI", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const char* key, int value) { owl::TProfile("TMenuControl", kIni).WriteInt(key, value); }
};

TEST_F(MenuTabIniTest, StateRoundTripsThroughTheNoteIni) {
    std::filesystem::create_directories(root_.DriveC() / "NOTEINI");
    auto saved = Strip({0, 1, 0, 2, 0});
    saved->Select(dc_, 2);
    const int cells[5][2] = {{1, 2}, {3, 4}, {5, 6}, {0, 0}, {7, 30000}};
    for (int i = 0; i < 5; ++i) saved->Tabs[i].SetCell(cells[i]);
    saved->SaveState(kIni);
    const std::string text = IniText();
    for (const char* line : {"[TMenuControl]", "TblCnt=5", "SelIndex=2", "RowIndexCnt=3", "CX0=1", "CY0=2", "CX4=7",
                             "CY4=30000"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    auto loaded = Strip({0, 1, 0, 2, 0});
    loaded->LoadState(kIni);
    EXPECT_EQ(loaded->Selected, 2);
    EXPECT_EQ(loaded->RowCount, 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(loaded->Tabs[i].X, cells[i][0]) << i;
        EXPECT_EQ(loaded->Tabs[i].Y, cells[i][1]) << i;
    }
}

TEST_F(MenuTabIniTest, AFileForAnotherSetOfTabsIsIgnoredAsAWhole) {
    std::filesystem::create_directories(root_.DriveC() / "NOTEINI");
    std::vector<int> twelve(12, 0), thirteen(13, 0);
    auto saved = Strip(twelve);
    saved->Select(dc_, 5);
    const int cell[2] = {4, 9};
    saved->Tabs[0].SetCell(cell);
    saved->SaveState(kIni);
    auto loaded = Strip(thirteen);
    loaded->LoadState(kIni);
    EXPECT_EQ(loaded->Selected, 0);
    EXPECT_EQ(loaded->Tabs[0].X, 0);
    EXPECT_EQ(loaded->Tabs[0].Y, 0);
}

TEST_F(MenuTabIniTest, HandEditedIndexAndCellsOutsideTheirRangeAreNotUsed) {
    std::filesystem::create_directories(root_.DriveC() / "NOTEINI");
    struct Case {
        int sel, rows, cx, cy;
        int want_sel, want_rows, want_x, want_y;
    } cases[] = {
        {5, 3, -1, 4, 0, 3, 0, 4},          // SelIndex == count, negative column
        {-2, 9, 2, -7, 0, 3, 2, 0},         // negative index, row count beyond the tabs
        {4, 2, 40000, 1, 4, 2, 0, 1},       // a column that is no 16-bit cell
        {1, -1, 0x7FFF, 0x7FFF, 1, 3, 0x7FFF, 0x7FFF},
    };
    for (const auto& c : cases) {
        Write("TblCnt", 5);
        Write("SelIndex", c.sel);
        Write("RowIndexCnt", c.rows);
        Write("CX1", c.cx);
        Write("CY1", c.cy);
        auto strip = Strip({0, 1, 0, 2, 0});
        strip->LoadState(kIni);
        EXPECT_EQ(strip->Selected, c.want_sel) << c.sel;
        EXPECT_EQ(strip->RowCount, c.want_rows) << c.rows;
        EXPECT_EQ(strip->Tabs[1].X, c.want_x) << c.cx;
        EXPECT_EQ(strip->Tabs[1].Y, c.want_y) << c.cy;
    }
}

}  // namespace
