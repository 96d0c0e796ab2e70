// The register library stand-in: each call recorded with its arguments, the
// defaults, scripted results, and the stored count kept within the parts
// handed over.
#include "bindernumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostenv/control.h"

namespace {

using Texts = std::vector<std::string>;

// hostenv::Reset runs before and after every test, and the checks on call order and arguments
// below assume the call log starts empty at each test's start.
class BinderNumbersTest : public ::testing::Test {
protected:
    void SetUp() override { hostenv::Reset(); }
    void TearDown() override { hostenv::Reset(); }
    static Texts Args(const char* name) {
        const auto calls = hostenv::CallsNamed(name);
        return calls.empty() ? Texts{"<none>"} : calls.back().args;
    }
};

TEST_F(BinderNumbersTest, CallsAreRecordedWithTheirDefaults) {
    const DWORD parts[] = {4, 9};
    EXPECT_EQ(XBNDNRINPUTDLG(7, 15, nullptr, nullptr), 1);
    EXPECT_EQ(XBNDNREXECREGS(0, 7, nullptr, nullptr), 1);
    EXPECT_EQ(XBNDNRLISTDLG(nullptr, nullptr), 0);
    // With no scripted result, XBNDNRSETPART stores every part it is handed, here 2, and its
    // recorded arguments spell out the array's values: count 2, then 4 and 9, then "null" for the
    // last pointer.
    EXPECT_EQ(XBNDNRSETPART(2, parts, nullptr), 2u);
    EXPECT_EQ(XBNDNRCOPYFROMANOTHER(nullptr, nullptr), 0);
    EXPECT_EQ(XBNDNRBACKUP(nullptr), 1);
    EXPECT_EQ(XBNDNRRESTORE(nullptr), 0);
    EXPECT_EQ(Args("XBNDNRINPUTDLG"), (Texts{"7", "15", "null", "null"}));
    EXPECT_EQ(Args("XBNDNREXECREGS"), (Texts{"0", "7", "null", "null"}));
    EXPECT_EQ(Args("XBNDNRSETPART"), (Texts{"2", "4", "9", "null"}));
    Texts names;
    // rfind with position 0 tests for a prefix, so only XBNDNR calls are kept and other recorded
    // host calls cannot upset the order check.
    for (const auto& c : hostenv::Calls())
        if (c.name.rfind("XBNDNR", 0) == 0) names.push_back(c.name);
    EXPECT_EQ(names, (Texts{"XBNDNRINPUTDLG", "XBNDNREXECREGS", "XBNDNRLISTDLG", "XBNDNRSETPART",
                            "XBNDNRCOPYFROMANOTHER", "XBNDNRBACKUP", "XBNDNRRESTORE"}));
}

TEST_F(BinderNumbersTest, ScriptedResultsAreAnsweredAndTheStoredCountStaysWithinTheParts) {
    const DWORD parts[] = {4, 9, 11};
    // The stored count is the scripted result held between 0 and the part count: with 3 parts, 7
    // gives 3 and -2 gives 0.
    const struct {
        int scripted;
        UINT stored;
    } cases[] = {{1, 1}, {0, 0}, {7, 3}, {-2, 0}};
    for (const auto& c : cases) {
        hostenv::ScriptResult("XBNDNRSETPART", c.scripted);
        EXPECT_EQ(XBNDNRSETPART(3, parts, nullptr), c.stored) << c.scripted;
    }
    // A scripted result overrides the default, so XBNDNRLISTDLG answers 1 instead of 0 and
    // XBNDNRINPUTDLG answers 0 instead of 1.
    hostenv::ScriptResult("XBNDNRLISTDLG", 1);
    hostenv::ScriptResult("XBNDNRINPUTDLG", 0);
    EXPECT_EQ(XBNDNRLISTDLG(nullptr, nullptr), 1);
    EXPECT_EQ(XBNDNRINPUTDLG(0, 14, nullptr, nullptr), 0);
}

}  // namespace
