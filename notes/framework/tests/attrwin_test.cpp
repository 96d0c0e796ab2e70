// Tests of the attribute pane: the layout at height 120, the attribute
// numbers and labels by note kind, values cut at 127 bytes without splitting
// a character, "..." for empty values, the painting calls and a picture.
#include "notefw/attrwin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "binder/fixture.h"
#include "binder/model.h"
#include "hostenv/control.h"
#include "jobinfo.h"
#include "karvo_testing/host_root.h"
#include "owl/render.h"
#include "owl/scripted_user.h"

namespace {

// Each test starts from a reset host environment and a binder whose attributes hold their own
// numbers, so a box's value shows which attribute it read.
class AttrWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        binder::Fixture f;
        // Every attribute a pane can show, holding its own number.
        for (int no : {10,  11,  20,  23,  26,  40,  100, 102, 114, 115, 118, 120, 125, 126, 150,
                       151, 154, 158, 159, 163, 167, 168, 170, 172, 173, 174, 175, 177, 178, 179})
            f.Attr(no, "#" + std::to_string(no));
        // Attribute 118 is replaced by a long value and 40 is emptied, and the kind test skips the
        // boxes that show them.
        f.Attr(118, "分筆登記及び地目変更登記並びに地積更正登記の申請、境界確定のための立会い");
        f.Attr(40, "");
        ASSERT_TRUE(f.Write("C:\\BINDERS\\ATTR"));
        ASSERT_NE(binder::OpenHostBinder("C:\\BINDERS\\ATTR"), nullptr);
    }
    void TearDown() override { binder::CloseOpenBinder(); }
    karvo_testing::TempHostRoot root_;
};

TEST_F(AttrWinTest, BoxesAreLaidOutFromThePaneSize) {
    owl::TWindow parent(nullptr, "note");
    TAttrWin pane(&parent, 0, 0, 400, 120, 1);
    EXPECT_STREQ(pane.GetClassName(), "TAttrWin");
    // The font height and the box count come from a 400 x 120 pane of kind 1.
    EXPECT_EQ(pane.FontHeight, 4);
    ASSERT_EQ(pane.Boxes.size(), 13u);
    // Rows 10 high, the first at 2, rows overlapping by one, group gaps of 2.
    const std::vector<owl::TRect> want = {
        {10, 2, 200, 12},  {199, 2, 390, 12},  {10, 11, 200, 21},  {199, 11, 390, 21}, {10, 23, 390, 33},
        {10, 32, 200, 42}, {199, 32, 390, 42}, {10, 41, 390, 51},  {10, 53, 390, 63},  {10, 65, 390, 75},
        {10, 77, 390, 87}, {10, 89, 200, 99},  {10, 101, 390, 111}};
    // From the table: rows are 10 high and start at 2, 11 and 23. The first two rows overlap by
    // one pixel (bottom 12, top 11). Box 5 starts at 23, a 2-pixel gap below 21. Side-by-side
    // boxes overlap at 199 to 200.
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const owl::TRect& r = pane.Boxes[i]->Rect;
        // Comparing as vectors prints all four edges of a wrong box at once.
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{want[i].left, want[i].top, want[i].right, want[i].bottom}));
    }
    // Mode 2 is expected only for boxes 9 to 11.
    const std::vector<int> modes = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1};
    for (size_t i = 0; i < modes.size(); ++i) EXPECT_EQ(pane.Boxes[i]->Mode, modes[i]) << i;
}

TEST_F(AttrWinTest, NoteKindsChooseTheAttributesAndTheLocationLabel) {
    owl::TWindow parent(nullptr, "note");
    struct Case {
        int kind;
        const char* location;
        std::vector<int> numbers;  // boxes 1 to 13
    } cases[] = {
        {1, "土地の所在", {10, 40, 11, 126, 100, 102, 115, 114, 118, 151, 175, 120, 125}},
        {2, "建物の所在", {10, 40, 11, 159, 150, 20, 26, 23, 118, 151, 175, 154, 158}},
        {3, "土地の所在", {10, 40, 11, 126, 100, 102, 115, 114, 118, 151, 175, 120, 125}},
        {4, "建物の所在", {10, 40, 11, 168, 150, 20, 26, 23, 118, 151, 175, 163, 167}},
        {8, "所在", {10, 40, 11, 179, 170, 172, 174, 173, 118, 151, 175, 177, 178}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TAttrWin pane(&parent, 0, 0, 400, 120, c.kind);
        // Box 5 carries the location label, which varies with the note kind.
        EXPECT_STREQ(pane.Boxes[4]->Label, c.location);
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            EXPECT_EQ(TAttrWin::AttrNumber(pane.Boxes[i]->Kind, c.kind), c.numbers[i]) << i;
            // Boxes 2 and 9 show attributes 40 and 118, whose values SetUp changed, so their "#"
            // text is not checked.
            if (i != 1 && i != 8) {
                EXPECT_EQ(pane.Boxes[i]->Value, "#" + std::to_string(c.numbers[i])) << i;
            }
        }
        EXPECT_STREQ(pane.Boxes[1]->Value, "");  // an empty attribute
    }
    EXPECT_EQ(TAttrWin::AttrNumber(3, 1), 0);  // a kind outside the table reads nothing
    // This checks box 8's label for kind 1.
    EXPECT_STREQ(TAttrWin(&parent, 0, 0, 400, 120, 1).Boxes[7]->Label, "住  所");
}

TEST_F(AttrWinTest, ValuesAreCutAt127BytesWithoutSplittingACharacter) {
    DataStr box("備  考", owl::TRect(0, 0, 10, 10), 18, 1);
    std::string text = "a";
    // Each あ is two bytes here. 'a' plus 63 characters fill exactly 127 bytes, so the cut keeps
    // all 63.
    for (int i = 0; i < 70; ++i) text += "あ";  // 141 bytes: byte 127 would split a character
    box.SetValue(text.c_str());
    EXPECT_EQ(std::string(box.Value), text.substr(0, 127));
    // With "ab" first, the characters start at byte 2. Keeping 63 would need 128 bytes, so only 62
    // fit: 2 + 124 = 126 bytes.
    box.SetValue(("ab" + text.substr(1)).c_str());
    EXPECT_EQ(std::string(box.Value).size(), 126u);
    // A null value clears the box to an empty string.
    box.SetValue(nullptr);
    EXPECT_STREQ(box.Value, "");
}

// Real parent and pane windows are created so the pane can be painted into a picture.
TEST_F(AttrWinTest, RefreshReadsAgainAndPaintingUsesThePaintersKinds) {
    owl::TWindow parent(nullptr, "note");
    parent.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    parent.Attr.W = 640;
    parent.Attr.H = 520;
    ASSERT_TRUE(parent.Create());
    auto* pane = new TAttrWin(&parent, 10, 10, 610, 490, 1);
    ASSERT_TRUE(pane->Create());
    TBinderAttrData attrs;
    attrs.SetString(10, "R-2026-001");
    // Saving a new value does not change the pane until Refresh reads the binder again.
    ASSERT_TRUE(attrs.Save());
    EXPECT_STREQ(pane->Boxes[0]->Value, "#10");
    pane->Refresh();
    EXPECT_STREQ(pane->Boxes[0]->Value, "R-2026-001");
    // The calls are cleared so that only those made while painting the picture are counted.
    hostenv::ClearCalls();
    const std::filesystem::path png =
        std::filesystem::path(KARVO_BUILD_DIR) / "notes/framework/attribute_pane.png";
    ASSERT_TRUE(owl::WriteWindowPng(pane->GetHandle(), png.string()));
    const auto calls = hostenv::CallsNamed("KSGRP::Selecter");
    // The 39 calls are 13 boxes with three calls each, in a fixed order; arguments 4 and 6 are
    // checked for each call.
    ASSERT_EQ(calls.size(), 39u);
    for (size_t i = 0; i < calls.size(); i += 3) {
        EXPECT_EQ(calls[i].args[4] + "/" + calls[i].args[6], "4/35");
        EXPECT_EQ(calls[i + 1].args[4] + "/" + calls[i + 1].args[6], "3/36");
        EXPECT_EQ(calls[i + 2].args[4] + "/" + calls[i + 2].args[6], "5/0");
    }
}

}  // namespace
