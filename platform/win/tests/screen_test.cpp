// Screen metrics: set by a test, else from the host root's settings, else the
// default size; a broken setting falls back to the default.
#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace {

TEST(Screen, SetValueWinsThenSettingsThenDefault) {
    karvo_testing::TempHostRoot root;
    win::ScreenMetrics d = win::GetScreenMetrics();
    EXPECT_EQ(d.width, 1024);
    EXPECT_EQ(d.height, 768);
    root.SetConfig("screen", "width", "1280");
    root.SetConfig("screen", "height", "0");
    EXPECT_EQ(win::GetScreenMetrics().width, 1280);
    EXPECT_EQ(win::GetScreenMetrics().height, 768);
    win::SetScreenMetrics({1600, 1200});
    EXPECT_EQ(win::GetScreenMetrics().width, 1600);
    EXPECT_EQ(win::GetScreenMetrics().height, 1200);
    win::SetScreenMetrics(win::ScreenMetrics{});
}

}  // namespace
