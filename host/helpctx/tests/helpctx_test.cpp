// Tests of the help-context stack: pushes and pops nest and are recorded in
// order; an unbalanced pop is counted, never a crash.
#include "helpctx.h"

#include <gtest/gtest.h>

#include "hostenv/control.h"

namespace {

// Both stores are reset before each test. The stack, the counter and the call log are process-wide
// and would otherwise carry over between tests.
class HelpCtxTest : public ::testing::Test {
protected:
    void SetUp() override {
        helpctx::Reset();
        hostenv::Reset();
    }
};

TEST_F(HelpCtxTest, PushesAndPopsNestAndAreRecordedInOrder) {
    WINSHELPPUSH(51228);
    WINSHELPPUSH(51402);
    EXPECT_EQ(helpctx::Stack(), (std::vector<int>{51228, 51402}));
    WINSHELPPOP();
    EXPECT_EQ(helpctx::Stack(), std::vector<int>{51228});
    // WINSHELP sits between the pops to show that it leaves the stack alone and is logged in call
    // order. With a null window its first logged argument is "0".
    WINSHELP(nullptr, 80465);
    WINSHELPPOP();
    EXPECT_TRUE(helpctx::Stack().empty());
    EXPECT_EQ(helpctx::UnbalancedPops(), 0);

    std::vector<std::string> names;
    for (const auto& c : hostenv::Calls()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"WINSHELPPUSH", "WINSHELPPUSH", "WINSHELPPOP", "WINSHELP",
                                               "WINSHELPPOP"}));
    EXPECT_EQ(hostenv::CallsNamed("WINSHELP")[0].args, (std::vector<std::string>{"0", "80465"}));
}

TEST_F(HelpCtxTest, APopOnAnEmptyStackIsCounted) {
    // The stack stays empty and only the counter rises, from 0 to 1.
    WINSHELPPOP();
    EXPECT_TRUE(helpctx::Stack().empty());
    EXPECT_EQ(helpctx::UnbalancedPops(), 1);
}

}  // namespace
