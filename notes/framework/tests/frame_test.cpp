// Tests of the sheet layouts and the note frame: screen layouts scaled by
// screen size and print layouts left alone, missing layouts, the frame's
// margins, size and origin with and without the note tab bar's room, and a
// picture of a note with its strip checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "gridlayout.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "notefw/note.h"
#include "notefw/notedraw.h"
#include "notefw/sheetdata.h"
#include "notefw/sheetinfo.h"
#include "owl/module.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

// Each test starts from a reset scripted user and host environment with the host folders in place.
// root_ is a temporary host root that the tests write layout and config files under.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        // An assert inside SetUp stops the test when the host folders can't be made, so no test
        // runs on a half-built root.
        ASSERT_TRUE(hostenv::EnsureHostFolders());
    }
    // Writes layout 0 (and every other screen layout file) with this cell size and width in cells.
    void WriteLayouts(int cellWidth, int rowHeight, int cells) {
        // With 16, 20, 10 the text is "cell=16,20\ncolumns=10\n".
        const std::string text = "cell=" + std::to_string(cellWidth) + "," + std::to_string(rowHeight) +
                                 "\ncolumns=" + std::to_string(cells) + "\n";
        // The same text goes to every index below TSheetInfo::ScreenLayouts, so each screen layout
        // gets the same cell size and width.
        for (int i = 0; i < TSheetInfo::ScreenLayouts; ++i)
            root_.WriteFile("drives/c/KARVO/SYSTEM/SHEET/" + std::string(TSheetInfo::FileName(i)), text);
    }
    karvo_testing::TempHostRoot root_;
};

// Cell widths go from 16 to 18, 24, 30 and 32 and heights from 20 to 24, 30, 40 and 40 as the
// screen grows. The sheet is always ten cells wide, so 1024 x 768 gives 10 x 24 = 240. Its height
// is 19 rows at 640 x 480, 23 rows from 800 x 600 to 1280 x 1024, and 27 rows at 1600 x 1200; for
// example 23 x 30 = 690.
TEST_F(FrameTest, ScreenLayoutsAreScaledAndPrintLayoutsAreNot) {
    struct Case {
        int w, h;
        int cell[2];
        int sheet[2];  // 10 cells wide; rows 19, 23 or 27
    } cases[] = {
        {640, 480, {16, 20}, {160, 380}},   {800, 600, {18, 24}, {180, 552}}, {1024, 768, {24, 30}, {240, 690}},
        {1280, 1024, {30, 40}, {300, 920}}, {1600, 1200, {32, 40}, {320, 1080}},
    };
    WriteLayouts(16, 20, 10);
    for (const auto& c : cases) {
        // The screen metrics are set before TSheetInfo is built, so each info reads its layouts at
        // that size.
        win::SetScreenMetrics({c.w, c.h});
        TSheetInfo info;
        int cell[2], sheet[2];
        info.GetCellSize(0, cell);
        info.GetSheetSize(0, sheet);
        EXPECT_EQ(cell[0], c.cell[0]) << c.w;
        EXPECT_EQ(cell[1], c.cell[1]) << c.w;
        EXPECT_EQ(sheet[0], c.sheet[0]) << c.w;
        EXPECT_EQ(sheet[1], c.sheet[1]) << c.w;
        // Layout 12, asked for with true, is expected to keep the file's 16 x 20 at every screen
        // size, unscaled.
        ASSERT_NE(info.GetLayout(12, true), nullptr);
        EXPECT_EQ(info.GetLayout(12, true)->CellWidth, 16);
        EXPECT_EQ(info.GetLayout(12, true)->RowHeight, 20);
    }
}

TEST_F(FrameTest, MissingOrBrokenLayoutsGiveEightByEight) {
    win::SetScreenMetrics({1024, 768});
    // Only one layout file exists, and its cell value can't be parsed; every other layout is
    // missing.
    root_.WriteFile("drives/c/KARVO/SYSTEM/SHEET/p_menu.rsn", "cell=oops\n");
    TSheetInfo info;
    // Index 13 and index -1 go past the layouts and before them, and both are expected to fall
    // back like the missing and broken ones.
    for (int index : {0, 3, 13, -1}) {
        int cell[2], sheet[2];
        info.GetCellSize(index, cell);
        info.GetSheetSize(index, sheet);
        EXPECT_EQ(cell[0], 8) << index;
        EXPECT_EQ(cell[1], 8) << index;
        EXPECT_EQ(sheet[0], 8) << index;
        EXPECT_EQ(sheet[1], 8) << index;
    }
    // Layout 0 was never written, so asking for it with false returns no layout object.
    EXPECT_EQ(info.GetLayout(0, false), nullptr);
}

// At 1280 x 1024 without the bar, the frame is 340 wide (the 300-pixel sheet plus 20 on each side)
// and 524 high (the 460-pixel sheet plus 32 above and below). The bar moves the top down by 20 and
// the bottom up by 20, and leaves the margins unchanged.
TEST_F(FrameTest, FrameMarginsSizeAndOriginWithAndWithoutTheNoteTabBar) {
    struct Case {
        int w, h;
        bool bar;
        owl::TRect frame;
        int margin[2];
    } cases[] = {
        // cell 5 x 10 scaled to 10 x 20 and 30 cells: a sheet of 300 x 460 (23 rows)
        {1280, 1024, false, {20, 20, 360, 544}, {20, 32}},
        {1280, 1024, true, {20, 40, 360, 524}, {20, 32}},
        // unscaled 5 x 10: 150 x 190 (19 rows)
        {640, 480, false, {2, 2, 172, 218}, {10, 13}},
        {640, 480, true, {2, 20, 172, 216}, {10, 13}},
        // 10 x 20, 27 rows: 300 x 540
        {1600, 1200, false, {50, 20, 390, 636}, {20, 38}},
        {1600, 1200, true, {50, 40, 390, 616}, {20, 38}},
    };
    WriteLayouts(5, 10, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + (c.bar ? " with bar" : " without bar"));
        win::SetScreenMetrics({c.w, c.h});
        // The profile entry decides the bar, and the next assert checks that it was read back
        // before the frame is measured.
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", c.bar ? 1 : 0));
        ASSERT_EQ(NoteTabBarWanted(), c.bar);
        // A fresh TSheetInfo and TNoteDraw in each case pick up that case's screen size and bar
        // setting.
        TSheetInfo info;
        TNoteDraw draw(&info);
        EXPECT_EQ(draw.GetFrameRect(), c.frame);
        EXPECT_EQ(draw.MarginX, c.margin[0]);
        EXPECT_EQ(draw.MarginY, c.margin[1]);
        // The sheet rect is the frame shrunk by the margins, then widened on the right by one
        // vertical scroll bar and two borders.
        owl::TRect sheet = draw.GetFrameRect().Inflate(-c.margin[0], -c.margin[1]);
        sheet.right += GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER);
        EXPECT_EQ(draw.GetSheetRect(), sheet);
    }
}

// With an empty modules folder the bar is not wanted even though NoteTab is 1, and the frame
// matches the 1280 x 1024 case without the bar.
TEST_F(FrameTest, WithoutTheColourLibraryTheFrameHasNoRoomForTheTabBar) {
    win::SetScreenMetrics({1280, 1024});
    WriteLayouts(5, 10, 30);
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 1));
    // Pointing the modules folder at an empty directory leaves no colour library to load.
    std::filesystem::create_directories(root_.path() / "nomodules");
    root_.SetConfig("folders", "modules", (root_.path() / "nomodules").string());
    EXPECT_FALSE(NoteTabBarWanted());
    TSheetInfo info;
    TNoteDraw draw(&info);
    EXPECT_EQ(draw.GetFrameRect(), owl::TRect(20, 20, 360, 544));
}

TEST_F(FrameTest, NoteTabColoursComeFromTheColourLibraryOrAreBuiltIn) {
    // These are the built-in colours that NoteTabColours is expected to write whenever it returns
    // false.
    const COLORREF builtIn[NOTETAB_COLOURS] = {0xFF0000, 0x00FFFF, 0xC0C0C0, 0x808080, 0x808000, 0x8080FF, 0x000000};
    COLORREF colours[NOTETAB_COLOURS];

    // Profile keys "43" and "49" hold the first and last colours as r,g,b triples.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("TabColors", "43", "1,2,3"));
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("TabColors", "49", "4,5,6"));
    hostenv::ClearCalls();
    EXPECT_TRUE(NoteTabColours(colours));
    EXPECT_EQ(colours[0], RGB(1, 2, 3));
    EXPECT_EQ(colours[6], RGB(4, 5, 6));
    // There is one GETNTCOLORHONE call per colour and one GETNTCOLORHEND call that closes the
    // handle.
    EXPECT_EQ(hostenv::CallsNamed("GETNTCOLORHONE").size(), 7u);
    EXPECT_EQ(hostenv::CallsNamed("GETNTCOLORHEND").size(), 1u);

    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "Colors", 0));  // the library gives no colour set
    hostenv::ClearCalls();
    EXPECT_FALSE(NoteTabColours(colours));
    EXPECT_TRUE(std::equal(colours, colours + NOTETAB_COLOURS, builtIn));
    ASSERT_EQ(hostenv::CallsNamed("GETNTCOLORHEND").size(), 1u);  // ended even for the zero handle
    EXPECT_EQ(hostenv::CallsNamed("GETNTCOLORHEND")[0].args.at(0), "0");

    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "Colors", 1));
    std::filesystem::create_directories(root_.path() / "nomodules");
    root_.SetConfig("folders", "modules", (root_.path() / "nomodules").string());
    // Filling the array with 9,9,9 first shows that the built-ins are written over it, not left
    // over from the previous call.
    std::fill(colours, colours + NOTETAB_COLOURS, RGB(9, 9, 9));
    // Colors is back to 1, but no library can be found, so the false path again yields the
    // built-ins.
    EXPECT_FALSE(NoteTabColours(colours));
    EXPECT_TRUE(std::equal(colours, colours + NOTETAB_COLOURS, builtIn));
}

// A list held at the sheets' most rows says that more parts exist; a count
// below 1 leaves the box empty.
TEST_F(FrameTest, PartCountIsFiveDigitsAndZeroLeavesAnEmptyBox) {
    win::SetScreenMetrics({1024, 768});
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
    // Cells of 16 x 20 on a 1024 x 768 screen.
    WriteLayouts(16, 20, 24);
    TSheetInfo info;
    TNoteDraw draw(&info);
    owl::TMemoryDC dc;
    // A 1200 x 900 bitmap selected into a memory DC gives DrawPartCount a surface whose GDI calls
    // are recorded.
    owl::TBitmap bitmap(dc, 1200, 900);
    dc.SelectObject(bitmap);
    struct Case {
        int count;
        const char* text;  // null: no text drawn
    } cases[] = {{123, "パート数:00123"},
                 {0, nullptr},
                 {32766, "パート数:32766"},
                 {SHEETDATA_MAXROWS, "パート数:32767以上"},
                 {-1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The DC is shared by all cases, so the count of calls already recorded is kept and only
        // this case's calls are checked.
        const int before = static_cast<int>(gdi::RecordedCalls(dc).size());
        draw.DrawPartCount(dc, c.count);
        std::string drawn;
        const auto& calls = gdi::RecordedCalls(dc);
        for (size_t i = static_cast<size_t>(before); i < calls.size(); ++i) drawn += calls[i].ToString() + "\n";
        // The box is filled for every count, including 0 and -1.
        EXPECT_NE(drawn.find("FillRect"), std::string::npos) << drawn;
        // Text is drawn exactly when a text is expected: 123 is padded to five digits as 00123,
        // and counts below 1 draw nothing.
        EXPECT_EQ(drawn.find("DrawText") != std::string::npos, c.text != nullptr) << drawn;
        if (c.text) {
            // The text is matched together with its quotes, so a longer or shorter string fails.
            EXPECT_NE(drawn.find("\"" + std::string(c.text) + "\""), std::string::npos) << drawn;
        }
    }
}

// A note whose five tabs show nothing: the picture is the frame and the strip.
class TPictureNote : public TNote {
public:
    // The Attr values fix the note at 820 x 700, so pixel positions in the pictures are stable.
    explicit TPictureNote(owl::TWindow* parent) : TNote(parent, 1, nullptr) {
        Attr.W = 820;
        Attr.H = 700;
    }
    // Bar, Strip and Draw expose TNote's SysControl, MenuControl and NoteDraw for the tests to
    // read.
    const TSysControl* Bar() const { return SysControl; }
    // No menu is loaded here, and GetIniFileName gives no file.
    HMENU LoadNoteMenu(bool) override { return nullptr; }
    // Five tabs go into the strip. The entry with layout 2 is compared against TMenuTab::Break,
    // and the picture test treats tab 3 as the break between tabs 2 and 4.
    void CreateSheets(TSheetInfo*, TMenuControl* strip) override {
        const char* names[] = {"土地", "画地", "パート", "", "図面"};
        const int layouts[] = {0, 1, 0, 2, 0};
        for (int i = 0; i < 5; ++i) {
            TMenuTab tab;
            if (layouts[i] == TMenuTab::Break)
                tab.SetBreak();
            else
                tab.SetText(names[i], layouts[i], TMenuTab::Normal, RGB(0xC0, 0xC0, 0xC0));
            strip->Add(tab);
        }
    }
    void ChangeSheet(TMenuTab&, TMenuTab&) override {}
    bool GetIniFileName(char*) override { return false; }
    const TMenuControl& Strip() const { return *MenuControl; }
    const TNoteDraw& Draw() const { return *NoteDraw; }
};

// At 1024 x 768, 40 cells give a width of 480 and 23 rows give a height of 552. The expected frame
// of 24, 24, 568, 654 is 544 x 630, which is the sheet plus 32 on each side across and 39 above
// and below.
TEST_F(FrameTest, PictureOfANoteShowsTheFrameAndTheTabsWhereTheyAreLaidOut) {
    // 8 x 16 cells, 40 wide: on 1024 x 768 a sheet of 480 x 552 pixels.
    win::SetScreenMetrics({1024, 768});
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
    WriteLayouts(8, 16, 40);
    owl::TWindow host(nullptr, "KARVO");
    host.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    host.Attr.W = 860;
    host.Attr.H = 760;
    // The host, at 860 x 760, is larger than the 820 x 700 note.
    ASSERT_TRUE(host.Create());
    auto* note = new TPictureNote(&host);
    ASSERT_TRUE(note->Create());
    note->SetStatusText("土地ノート:見本町");
    note->SetPartCount(12);
    owl::TClientDC dc(*note);
    // Strip() is const, so the cast is needed to select tab 2 before the picture is taken.
    const_cast<TMenuControl&>(note->Strip()).Select(dc, 2);

    // The PNG is written under the build folder for a person to look at; the checks below use a
    // separate render.
    const std::filesystem::path png = std::filesystem::path(KARVO_BUILD_DIR) / "notes" / "framework" / "note_picture.png";
    std::string error;
    ASSERT_TRUE(owl::WriteWindowPng(note->GetHandle(), png.string(), &error)) << error;
    const gdi::Raster pic = owl::RenderWindow(note->GetHandle());
    ASSERT_EQ(pic.width(), 820);
    ASSERT_EQ(note->Draw().GetFrameRect(), owl::TRect(24, 24, 568, 654));

    const TNoteDraw& draw = note->Draw();
    const owl::TRect f = draw.GetFrameRect();
    // Entries 0, 37 and 38 are read from the painter, so the probes follow whatever colours it
    // uses.
    const COLORREF background = draw.Painter->Colors[0], frame = draw.Painter->Colors[37],
                   strip = draw.Painter->Colors[38], grey = RGB(0x80, 0x80, 0x80);
    // With MarginX of 32, the strip probe left of the frame sits at x = 24 - 16 = 8 and the
    // background probe at x = 7, so the strip's left edge lies between them.
    struct Probe {
        int x, y;
        COLORREF want;
        const char* what;
    } probes[] = {
        {f.right - 3, f.bottom - 3, frame, "inside the frame"},
        {f.left + 2, (f.top + f.bottom) / 2, strip, "binding strip inside the frame"},
        {f.left - draw.MarginX / 2, f.top + 5, strip, "binding strip left of the frame"},
        {f.right - 3, f.bottom + 2, background, "below the frame"},
        {f.left - draw.MarginX / 2 - 1, f.top + 5, background, "left of the strip"},
    };
    for (const auto& p : probes) EXPECT_EQ(pic.Get(p.x, p.y), p.want) << p.what << " at " << p.x << "," << p.y;

    const TMenuControl& tabs = note->Strip();
    // Select(dc, 2) is expected to have set Selected.
    ASSERT_EQ(tabs.Selected, 2);
    for (int i = 0; i < tabs.Count; ++i) {
        const owl::TRect r = tabs.Tabs[i].Rect;
        // The break has no drawn tab, so it is skipped.
        if (tabs.Tabs[i].IsBreak()) continue;
        SCOPED_TRACE("tab " + std::to_string(i));
        EXPECT_GE(r.left, f.right);  // the strip stands right of the frame
        // Every drawn tab has the outline grey at all four corners.
        for (auto [x, y] : {std::pair{r.left, r.top}, {r.right - 1, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}})
            EXPECT_EQ(pic.Get(x, y), grey) << "outline corner " << x << "," << y;
        // The selected tab 2 shows grey at its inner corner and a black fill; the others show
        // white and light grey.
        EXPECT_EQ(pic.Get(r.left + 1, r.top + 1), i == 2 ? grey : RGB(255, 255, 255)) << "bevel";
        EXPECT_EQ(pic.Get(r.right - 4, r.top + 3), i == 2 ? RGB(0, 0, 0) : RGB(0xC0, 0xC0, 0xC0)) << "fill";
    }
    // The break's quarter-height gap between tab 2 and tab 4 is background.
    EXPECT_EQ(pic.Get(tabs.Tabs[2].Rect.left + 10, tabs.Tabs[2].Rect.bottom + 1), background);
    // The gap is (CellHeight + 4) / 4 pixels; a CellHeight of 24 would give 7.
    EXPECT_EQ(tabs.Tabs[4].Rect.top - tabs.Tabs[2].Rect.bottom, (tabs.CellHeight + 4) / 4);
}

}  // namespace

namespace {

// The bar is on, with the built-in colours and one file waiting in the plot queue. Each tab's fill
// is sampled at its horizontal middle, three pixels above its bottom.
TEST_F(FrameTest, PictureOfANoteWithItsTabBarAndAPlotWaiting) {
    win::SetScreenMetrics({1024, 768});
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 1));
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "Colors", 0));  // the built-in colours
    WriteLayouts(8, 16, 40);
    const std::filesystem::path job = root_.WriteFile("job", "job");
    const std::string queue = hostenv::FolderPath(XS_PATH_PLOTTEMP) + "\\plottmp";
    std::filesystem::create_directories(win::MapPath(queue));
    // Copying a file to plottmp\plottemp.001 is what makes the queue count as waiting.
    std::filesystem::copy_file(job, win::MapPath(queue + "\\plottemp.001"));
    owl::TWindow host(nullptr, "KARVO");
    host.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    host.Attr.W = 860;
    host.Attr.H = 760;
    ASSERT_TRUE(host.Create());
    auto* note = new TPictureNote(&host);
    ASSERT_TRUE(note->Create());
    note->SetStatusText("土地ノート:見本町");
    const std::filesystem::path png = std::filesystem::path(KARVO_BUILD_DIR) / "notes" / "framework" / "note_tabbar.png";
    std::string error;
    ASSERT_TRUE(owl::WriteWindowPng(note->GetHandle(), png.string(), &error)) << error;
    const gdi::Raster pic = owl::RenderWindow(note->GetHandle());
    const TSysControl* bar = note->Bar();
    ASSERT_NE(bar, nullptr);
    auto fill = [&](int index) {
        const owl::TRect r = bar->Tab(index).Rect;
        return pic.Get(r.left + r.Width() / 2, r.bottom - 3);
    };
    EXPECT_EQ(fill(0), RGB(0, 0, 0xFF));           // the land note's own tab, current
    EXPECT_EQ(fill(2), RGB(0xC0, 0xC0, 0xC0));     // another note's tab
    EXPECT_EQ(fill(7), RGB(0xFF, 0x80, 0x80));     // the plotter, a plot waiting
    const owl::TRect r = bar->Tab(0).Rect;
    // The pixel just inside tab 0's top-left corner matches one outside the tab, so that corner is
    // cut away rather than painted.
    EXPECT_EQ(pic.Get(r.left + 1, r.top + 1), pic.Get(r.left - 2, r.top - 2));  // outside the slanted corner
    // The queue emptied: the timer repaints the plotter in its empty look.
    std::filesystem::remove(win::MapPath(queue + "\\plottemp.001"));
    // Advancing the clock by a minute is expected to reach the timer that repaints the plotter tab
    // now that the queue is empty.
    owl::AdvanceClock(60000);
    const gdi::Raster after = owl::RenderWindow(note->GetHandle());
    const owl::TRect p = bar->Tab(7).Rect;
    EXPECT_EQ(after.Get(p.left + p.Width() / 2, p.bottom - 3), RGB(0, 0x80, 0x80));
}

}  // namespace
