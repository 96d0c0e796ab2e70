// The plot-mark pick list: usable only over a readable file, hidden until
// shown, and its answers reach the parent as 0x08B2 / 0x08B3.
#include "markpicker/markpicker.h"

#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"

namespace {

// Keeps only the pick list's two messages, in arrival order, and still passes every message on to
// the base window.
class Parent : public owl::TWindow {
public:
    Parent() : owl::TWindow(nullptr, "parent") { Attr.Style = WS_POPUP | WS_VISIBLE; }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == PMLIST_CHOSEN || msg == PMLIST_DISMISSED) got.push_back(msg);
        return owl::TWindow::WindowProc(msg, wp, lp);
    }
    std::vector<UINT> got;
};

TEST(PlotMarkList, UsableOverAReadableFileAndTellsItsParent) {
    karvo_testing::TempHostRoot root;
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/SDB.PMF", "marks");
    Parent parent;
    ASSERT_TRUE(parent.Create());
    // The parent already has a handle, so the list is created at once but stays hidden, since its
    // style lacks WS_VISIBLE; 17 is reported until a mark is chosen.
    auto* list = new TPlotMarkList(&parent, "\\KARVO\\SYSTEM\\CADDATA\\SDB.PMF", 61, 55, 6, 6, 30, 17);
    EXPECT_EQ(list->IsOK(), 1);
    EXPECT_FALSE(list->IsWindowVisible());
    list->ShowWindow(1);
    EXPECT_TRUE(list->IsWindowVisible());
    uint8_t code = 0;
    list->GetPlotMarkCode(&code);
    EXPECT_EQ(code, 17);
    list->Choose(40);
    list->GetPlotMarkCode(&code);
    EXPECT_EQ(code, 40);
    list->Dismiss();
    // Both messages are sent, not posted, so they reach the parent before Choose and Dismiss
    // return.
    EXPECT_EQ(parent.got, (std::vector<UINT>{PMLIST_CHOSEN, PMLIST_DISMISSED}));

    // No NONE.PMF was written, so the read fails and IsOK is 0, though the list is still built.
    auto* missing = new TPlotMarkList(&parent, "\\KARVO\\SYSTEM\\CADDATA\\NONE.PMF", 0, 0, 6, 6, 2, 16);
    EXPECT_EQ(missing->IsOK(), 0);
    parent.Destroy();
}

}  // namespace
