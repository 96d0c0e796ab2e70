// Tests of the grid sheet windows: the cursor moves with keys and clicks and
// stays inside the rows and columns, Enter and a double click tell the parent
// to open the cell, marks are kept in order and every change is notified, the
// sheet paints the owner's texts; and the cell painter's colours and calls.
#include "sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cellpaint.h"
#include "hostenv/control.h"
#include "owl/scripted_user.h"

namespace {

// A parent that keeps what its sheet tells it.
class TParent : public owl::TWindow {
public:
    TParent() : owl::TWindow(nullptr, "note") {
        Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        Attr.W = 400;
        Attr.H = 300;
    }
    std::vector<WPARAM> opened;
    std::vector<std::pair<int, int>> notified;  // (id, code)
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == SHEET_OPENITEM) opened.push_back(wp);
        if (msg == WM_COMMAND) notified.emplace_back(LOWORD(wp), HIWORD(wp));
        return owl::TWindow::WindowProc(msg, wp, lp);
    }
};

// A mark sheet answering from a layout of two layout columns (3 and 2 cells
// of 10 x 20 pixels), two sheet columns, texts "row,col".
class TTestSheet : public TNSheet {
public:
    explicit TTestSheet(owl::TWindow* parent) : TNSheet(parent, 999, "", 0, 0, 100, 100) {
        Attr.Style = WS_CHILD | WS_VISIBLE;
        layout_.Parse("cell=10,20\ncolumns=3,2\n");
    }
    Dsprgs* GetLayout() override { return &layout_; }
    int GetColCount() override { return 2; }
    void GetText(int row, int col, char* out, int size) override {
        std::snprintf(out, static_cast<size_t>(size), "%d,%d", row, col);
    }

private:
    Dsprgs layout_;
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        parent_ = new TParent;
        sheet_ = new TTestSheet(parent_);
        ASSERT_TRUE(parent_->Create());
        sheet_->ChangeRowMaxInto(24);
    }
    void TearDown() override { delete parent_; }
    void Key(UINT vk) { sheet_->SendMessage(WM_KEYDOWN, vk, 1); }
    CELL Cursor() { return sheet_->GetCell(); }

    TParent* parent_ = nullptr;
    TTestSheet* sheet_ = nullptr;
};

TEST_F(SheetTest, KeysMoveTheCursorInsideTheRowsAndColumns) {
    struct Step {
        UINT key;
        int row, col;
    } steps[] = {
        {VK_UP, 0, 0},    {VK_LEFT, 0, 0}, {VK_DOWN, 1, 0},  {VK_DOWN, 2, 0},  {VK_RIGHT, 2, 1},
        {VK_RIGHT, 2, 1}, {VK_NEXT, 7, 1}, {VK_NEXT, 12, 1}, {VK_PRIOR, 7, 1}, {VK_LEFT, 7, 0},
    };
    ASSERT_EQ(sheet_->VisibleRows(), 5);  // 100 pixels of 20-pixel rows
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(Cursor().row, s.row) << s.key;
        EXPECT_EQ(Cursor().col, s.col) << s.key;
    }
    sheet_->MoveCellTo(CELL{30, 5}, true, true);
    EXPECT_EQ(Cursor().row, 23);
    EXPECT_EQ(Cursor().col, 1);
    EXPECT_EQ(sheet_->GetTopRow(), 19);  // scrolled so the cursor shows
    sheet_->MoveCellTo(CELL{0, 0}, true, true);
    EXPECT_EQ(sheet_->GetTopRow(), 0);
    EXPECT_TRUE(parent_->opened.empty());
}

TEST_F(SheetTest, EnterAndDoubleClickTellTheParentToOpenTheCell) {
    sheet_->MoveCellTo(CELL{3, 1}, false, true);
    Key(VK_RETURN);
    ASSERT_EQ(parent_->opened.size(), 1u);
    EXPECT_EQ(LOWORD(parent_->opened[0]), 3);
    EXPECT_EQ(HIWORD(parent_->opened[0]), 1);

    // Row 2 of the second sheet column (x 30-49).
    sheet_->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(35, 45));
    ASSERT_EQ(parent_->opened.size(), 2u);
    EXPECT_EQ(Cursor().row, 2);
    EXPECT_EQ(Cursor().col, 1);
    // A click beside the columns moves nothing and opens nothing.
    sheet_->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(80, 5));
    EXPECT_EQ(parent_->opened.size(), 2u);
    sheet_->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 65));
    EXPECT_EQ(Cursor().row, 3);
    EXPECT_EQ(Cursor().col, 0);
}

TEST_F(SheetTest, MarksAreKeptInOrderAndEveryChangeIsNotified) {
    sheet_->MoveCellTo(CELL{5, 0}, false, false);
    Key(VK_SPACE);
    sheet_->MoveCellTo(CELL{1, 1}, false, false);
    Key(VK_SPACE);
    sheet_->SendMessage(WM_LBUTTONDOWN, MK_CONTROL, MAKELPARAM(5, 65));  // row 3, column 0
    ASSERT_EQ(sheet_->GetMarkCnt(), 3);

    CELL cells[3];
    ASSERT_EQ(sheet_->GetMarkCell(3, cells, 3), 3);
    EXPECT_EQ(cells[0].row, 5);
    EXPECT_EQ(cells[1].row, 1);
    EXPECT_EQ(cells[2].row, 3);
    ASSERT_EQ(sheet_->GetMarkCell(2, cells, 1), 2);  // by row, cut to the count
    EXPECT_EQ(cells[0].row, 1);
    EXPECT_EQ(cells[1].row, 3);

    Key(VK_SPACE);  // the cursor is on row 3 now: unmarks it
    EXPECT_EQ(sheet_->GetMarkCnt(), 2);
    EXPECT_FALSE(sheet_->IsMarked(CELL{3, 0}));
    sheet_->ResetMark();
    sheet_->ResetMark();  // nothing left: no notification
    EXPECT_EQ(sheet_->GetMarkCnt(), 0);

    ASSERT_EQ(parent_->notified.size(), 5u);
    for (const auto& n : parent_->notified) {
        EXPECT_EQ(n.first, 999);
        EXPECT_EQ(n.second, static_cast<int>(SHEET_MARKCHANGED));
    }
}

TEST_F(SheetTest, RowCountIsAtLeastOneAndClassNamesAreTheLibrarys) {
    sheet_->ChangeRowMaxInto(0);
    EXPECT_EQ(sheet_->GetRowMax(), 1);
    Key(VK_DOWN);
    EXPECT_EQ(Cursor().row, 0);
    EXPECT_STREQ(sheet_->GetClassName(), "TNSheet");
    EXPECT_EQ(sheet_->GetSheetId(), 999);
}

TEST_F(SheetTest, PaintShowsTheOwnersTextsInTheLayoutColumns) {
    sheet_->ClearDrawnCalls();
    sheet_->Invalidate(true);
    sheet_->UpdateWindow();
    std::string all;
    for (const auto& c : sheet_->DrawnCalls()) all += c.ToString() + "\n";
    EXPECT_NE(all.find("\"0,0\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"4,1\""), std::string::npos) << all;
    EXPECT_EQ(all.find("\"5,0\""), std::string::npos);  // below the window
}

TEST(CellPaintTest, SelecterFillsOrOutlinesInTheTableColourAndIsRecorded) {
    hostenv::Reset();
    KSGRP painter;
    painter.SetCellSize(24, 30);
    EXPECT_EQ(painter.CellWidth, 24);
    painter.Colors[37] = RGB(1, 2, 3);
    owl::TWindow win(nullptr, "w");
    win.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    ASSERT_TRUE(win.Create());
    {
        owl::TClientDC dc(win);
        painter.Selecter(dc, 10, 10, 50, 40, 25, 5, 37);
        painter.Selecter(dc, owl::TRect(0, 0, 5, 5), 3, 0, 36);
    }
    auto calls = hostenv::CallsNamed("KSGRP::Selecter");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"10", "10", "50", "40", "25", "5", "37"}));
    std::string all;
    for (const auto& c : win.DrawnCalls()) all += c.ToString() + "\n";
    EXPECT_NE(all.find("FillRect(10,10,50,40"), std::string::npos) << all;
    EXPECT_NE(all.find("FrameRect(0,0,5,5"), std::string::npos) << all;
}

}  // namespace
