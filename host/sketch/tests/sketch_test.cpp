// Tests of the sketch stand-ins: the display conditions' refusals and
// numbering, the tool bar's item geometry and clicks, the sketch's own
// commands with its information windows, and the picks of a part by its name
// and of a parcel group by a click inside its part's outline.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "hostenv/control.h"
#include "kannizu.h"
#include "karvo_testing/host_root.h"
#include "knzdispdiz.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "toolbarx.h"

namespace {

constexpr const char* kBinder = "C:\\BINDERS\\SKETCHLIB";

class SketchLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        sketchfilter::RefuseParts({});
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        binder::Fixture f;
        f.Program(1, "一筆地");
        a_ = f.Part(1, "1番", "");
        b_ = f.Part(1, "2番", "");
        // Part b's outline: a point, one the binder lacks, another point and
        // a number that is none.
        f.Point(1, "P1", 100, 200, 0).Point(2, "P2", 110, 200, 0);
        const char* outline[] = {"1", "9", "2", "x"};
        for (int k = 0; k < 4; ++k) f.PartItem(b_, KNZ_OUTLINE_BLOCK, KNZ_OUTLINE_RECORD, k + 1, outline[k]);
        ASSERT_TRUE(f.Write(kBinder));
        bd_ = binder::OpenHostBinder(kBinder);
        ASSERT_NE(bd_, nullptr);
    }
    void TearDown() override {
        binder::CloseOpenBinder();
        sketchfilter::RefuseParts({});
    }
    karvo_testing::TempHostRoot root_;
    TBCooNs* bd_ = nullptr;
    DWORD a_ = 0, b_ = 0;
};

TEST_F(SketchLibTest, DisplayConditionsRefuseUnknownAndMarkedPartsAndKeepEachPartOnce) {
    TKnzDispDiz d(bd_);
    EXPECT_FALSE(d.AddPart(0));
    EXPECT_FALSE(d.AddPart(999));
    sketchfilter::RefuseParts({b_});
    EXPECT_FALSE(d.AddPart(b_));
    EXPECT_TRUE(d.AddPart(a_));
    EXPECT_TRUE(d.AddPart(a_));
    ASSERT_EQ(d.GetPartCnt(), 1);
    EXPECT_EQ(d.GetPartNo(1), a_);
    EXPECT_EQ(d.GetPartNo(0), 0u);
    EXPECT_EQ(d.GetPartNo(2), 0u);
    sketchfilter::RefuseParts({});
    EXPECT_TRUE(d.AddPart(b_));
    EXPECT_EQ(d.GetPartNo(2), b_);
    d.ClearPart();
    EXPECT_EQ(d.GetPartCnt(), 0);
    EXPECT_FALSE(TKnzDispDiz(nullptr).AddPart(a_));
}

TEST_F(SketchLibTest, ToolBarItemsSitSideBySideAndAClickSendsAnEnabledItemsCommand) {
    owl::TApplication app("KARVO");
    TKannizu sketch(nullptr, 0, "sketch", 0, 0, 600, 400, nullptr);
    sketch.Attr.Style = WS_POPUP | WS_VISIBLE;
    ASSERT_TRUE(sketch.Create());
    sketch.AddCmdItem({13, -1, nullptr});
    sketch.AddCmdItem({100, -1, "info"});
    sketch.AddCmdItem({1, -1, nullptr});
    TToolBarX& bar = *sketch.GetToolBar();
    EXPECT_EQ(bar.AddBitmap(&owl::GlobalModule(), "NoSuchPicture"), -1);
    EXPECT_EQ(bar.CommandToIndex(100), 1);
    EXPECT_EQ(bar.CommandToIndex(7), -1);
    owl::TRect first, second;
    ASSERT_TRUE(bar.GetItemRect(0, first));
    ASSERT_TRUE(bar.GetItemRect(1, second));
    EXPECT_EQ(second.left - first.left, TToolBarX::ItemWidth);
    EXPECT_FALSE(bar.GetItemRect(3, first));
    EXPECT_EQ(bar.IndexAt(owl::TPoint(second.left + 1, second.top + 1)), 1);
    EXPECT_EQ(bar.IndexAt(owl::TPoint(0, 0)), -1);

    auto click = [&](int index) {
        owl::TRect r;
        ASSERT_TRUE(bar.GetItemRect(index, r));
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 1, r.top + 1));
    };
    click(0);
    EXPECT_EQ(sketch.GetState(), 13);
    click(1);
    ASSERT_NE(sketch.GetInfoWnd(0, false), nullptr);
    EXPECT_TRUE(sketch.GetInfoWnd(0, false)->IsWindowVisible());
    EXPECT_EQ(sketch.GetInfoWnd(5, true), nullptr);
    click(2);
    EXPECT_EQ(sketch.GetState(), 0);
    // A disabled item sends nothing.
    bar.ItemAt(0).enabled = false;
    click(0);
    EXPECT_EQ(sketch.GetState(), 0);
}

TEST_F(SketchLibTest, DrawingPassesOverPointsTheBinderLacksAndANamePicksItsPart) {
    owl::TApplication app("KARVO");
    TKannizu sketch(nullptr, 0, "sketch", 0, 0, 400, 300, nullptr);
    sketch.Attr.Style = WS_POPUP | WS_VISIBLE;
    ASSERT_TRUE(sketch.Create());
    ASSERT_TRUE(sketch.GetDispDiz().AddPart(b_));
    sketch.AddZentaizu(a_);
    sketch.AddZentaizu(a_);
    EXPECT_EQ(sketch.ShownParts(), (std::vector<DWORD>{b_, a_}));
    sketch.UpdateView();
    owl::PumpMessages();
    std::vector<std::string> labels;
    for (const gdi::Call& call : sketch.DrawnCalls())
        if (call.name == "TextOut") labels.push_back(call.text);
    // Points 1 and 2 by number (mode 0), then the two parts' names.
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "2番", "1番"}));
    // A click on a name picks its part.
    sketch.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, sketch.LegendRow(1).top + 2));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, sketch.GetHandle(), 1126, 1126, PM_REMOVE));
    EXPECT_EQ(msg.wParam, a_);
}

// A click inside the drawn outline of a parcel group's part picks the group,
// with that part's program; an outline of two points, a part of no group and
// a click outside every outline pick nothing.
TEST_F(SketchLibTest, AClickInsideAParcelOutlinePicksItsGroupWithTheProgramOfThePart) {
    binder::CloseOpenBinder();
    binder::Fixture f;
    f.Program(1, "一筆地").Program(3, "分筆");
    const DWORD split = f.Part(3, "2番分筆", ""), loose = f.Part(1, "9番", ""), line = f.Part(1, "1番", "");
    f.Point(1, "A", 0, 0, 0).Point(2, "B", 0, 100, 0).Point(3, "C", 100, 0, 0);
    f.Point(4, "D", 200, 200, 0).Point(5, "E", 200, 300, 0).Point(6, "F", 300, 200, 0);
    const std::pair<DWORD, std::vector<const char*>> outlines[] = {
        {split, {"1", "2", "3"}}, {loose, {"4", "5", "6"}}, {line, {"1", "2"}}};
    for (const auto& [part, points] : outlines)
        for (size_t k = 0; k < points.size(); ++k)
            f.PartItem(part, KNZ_OUTLINE_BLOCK, KNZ_OUTLINE_RECORD, static_cast<int>(k + 1), points[k]);
    f.Group(1, "1番", 101).GroupPart(1, 1, line);
    f.Group(2, "2番", 102).GroupPart(2, 3, split);
    ASSERT_TRUE(f.Write("C:\\BINDERS\\PICK"));
    ASSERT_NE(binder::OpenHostBinder("C:\\BINDERS\\PICK"), nullptr);

    owl::TApplication app("KARVO");
    TKannizu sketch(nullptr, 0, "sketch", 0, 0, 400, 300, nullptr);
    sketch.Attr.Style = WS_POPUP | WS_VISIBLE;
    ASSERT_TRUE(sketch.Create());
    for (DWORD part : {split, loose, line}) ASSERT_TRUE(sketch.GetDispDiz().AddPart(part));
    sketch.UpdateView();
    owl::PumpMessages();
    // Where each point was drawn: its number's label stands 5 right of it
    // and 16 above, as PointOnView tells.
    std::map<int, owl::TPoint> at;
    for (int no = 1; no <= 6; ++no) ASSERT_TRUE(sketch.PointOnView(no, at[no])) << no;
    owl::TPoint none;
    EXPECT_FALSE(sketch.PointOnView(7, none));
    for (const gdi::Call& call : sketch.DrawnCalls())
        if (call.name == "TextOut" && call.text == "3") {
            EXPECT_EQ(call.args.at(0), at[3].x + 5);
            EXPECT_EQ(call.args.at(1), at[3].y - 16);
        }
    auto centre = [&](int p, int q, int r) {
        return owl::TPoint((at[p].x + at[q].x + at[r].x) / 3, (at[p].y + at[q].y + at[r].y) / 3);
    };
    struct Row {
        const char* name;
        owl::TPoint click;
        WPARAM group;  // 0: nothing posted
        int program;
    } const rows[] = {
        {"inside the split part's outline", centre(1, 2, 3), 2, 3},
        {"inside a part of no group", centre(4, 5, 6), 0, 0},
        {"outside every outline", owl::TPoint(at[1].x - 20, at[1].y + 20), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sketch.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.click.x, r.click.y));
        MSG msg;
        const bool posted = PeekMessage(&msg, sketch.GetHandle(), 1127, 1127, PM_REMOVE);
        EXPECT_EQ(posted, r.group != 0);
        if (!posted) continue;
        EXPECT_EQ(msg.wParam, r.group);
        EXPECT_EQ(LOWORD(msg.lParam), r.program);
        EXPECT_EQ(HIWORD(msg.lParam), 0);
    }
}

}  // namespace
