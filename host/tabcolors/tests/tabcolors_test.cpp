// Tests of the colour library as the notes load it: the bar switch, colours
// from the host INI over the library's own, the zero handle, and the variant
// without exports.
#include <gtest/gtest.h>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace {

using NoteTabFn = int (*)();
using StartFn = HANDLE (*)();
using OneFn = COLORREF (*)(int, HANDLE);
using EndFn = void (*)(HANDLE);

class TabColorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the recorded calls, so each test counts only its own calls.
        hostenv::Reset();
        ASSERT_TRUE(lib_.loaded());
        note_tab_ = lib_.function<NoteTabFn>("GETNTNOTETAB");
        start_ = lib_.function<StartFn>("GETNTCOLORHSTART");
        one_ = lib_.function<OneFn>("GETNTCOLORHONE");
        end_ = lib_.function<EndFn>("GETNTCOLORHEND");
        ASSERT_TRUE(note_tab_ && start_ && one_ && end_);
    }
    // Declared before lib_ so the temporary host root exists before the library loads, since
    // members are built in declaration order.
    karvo_testing::TempHostRoot root_;
    win::Module lib_{"tabcolors"};
    NoteTabFn note_tab_ = nullptr;
    StartFn start_ = nullptr;
    OneFn one_ = nullptr;
    EndFn end_ = nullptr;
};

TEST_F(TabColorsTest, TheBarIsOnUntilTheHostIniSwitchesItOff) {
    EXPECT_NE(note_tab_(), 0);
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
    EXPECT_EQ(note_tab_(), 0);
}

TEST_F(TabColorsTest, UserColoursOverrideTheLibrarysOwnAndBadOnesAreIgnored) {
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("TabColors", "27", "1, 2, 3"));
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("TabColors", "43", "300,0,0"));
    HANDLE h = start_();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(one_(27, h), RGB(1, 2, 3));
    EXPECT_EQ(one_(43, h), RGB(255, 208, 160));  // out of range: the library's colour
    // Ids 28-33 keep the library's own colours, none of which is white.
    for (int id = 28; id <= 33; ++id) EXPECT_NE(one_(id, h), RGB(255, 255, 255)) << id;
    end_(h);
    // Two lookups above plus six in the loop make eight.
    EXPECT_EQ(hostenv::CallsNamed("GETNTCOLORHONE").size(), 8u);
}

TEST_F(TabColorsTest, NoColourSetGivesAZeroHandleThatEndAccepts) {
    // With Colors at 0, start returns a null handle before building any set.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "Colors", 0));
    HANDLE h = start_();
    EXPECT_EQ(h, nullptr);
    // A null handle is not in the live set, so end deletes nothing but still records the call.
    end_(h);
    auto ends = hostenv::CallsNamed("GETNTCOLORHEND");
    ASSERT_EQ(ends.size(), 1u);
    // Hex writes a null handle as "0" rather than a formatted pointer.
    EXPECT_EQ(ends[0].args, std::vector<std::string>{"0"});
}

// A plain test, so it sets up its own host root before loading the bare module.
TEST(TabColorsBareTest, TheBareVariantHasNoColourExports) {
    karvo_testing::TempHostRoot root;
    win::Module bare("tabcolors_bare");
    ASSERT_TRUE(bare.loaded());
    EXPECT_EQ(bare.symbol("GETNTNOTETAB"), nullptr);
    EXPECT_EQ(bare.symbol("GETNTCOLORHSTART"), nullptr);
}

}  // namespace
