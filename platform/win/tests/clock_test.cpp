// Tests of the clock: the override fixes GetLocalTime (day of week included)
// until it is cleared, and reaches a program started with it;
// GetTickCount never goes back.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "helpers/test_programs.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

TEST(Clock, OverrideFixesLocalTime) {
    win::SetClockOverride(win::MakeTime(2024, 2, 29, 13, 45, 7));
    SYSTEMTIME a{}, b{};
    GetLocalTime(&a);
    Sleep(2);
    GetLocalTime(&b);
    win::SetClockOverride(std::nullopt);
    EXPECT_EQ(a.wYear, 2024);
    EXPECT_EQ(a.wMonth, 2);
    EXPECT_EQ(a.wDay, 29);
    EXPECT_EQ(a.wHour, 13);
    EXPECT_EQ(a.wMinute, 45);
    EXPECT_EQ(a.wSecond, 7);
    EXPECT_EQ(a.wMilliseconds, 0);
    EXPECT_EQ(a.wDayOfWeek, 4);  // a Thursday
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(Clock, DayOfWeek) {
    struct Case { int y, m, d; WORD dow; };
    const Case cases[] = {{1970, 1, 1, 4}, {2000, 3, 1, 3}, {1999, 12, 31, 5}, {2026, 12, 14, 1}, {1900, 1, 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(win::MakeTime(c.y, c.m, c.d).wDayOfWeek, c.dow) << c.y << "-" << c.m;
}

TEST(Clock, RealClockWithoutOverride) {
    win::SetClockOverride(std::nullopt);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);
    EXPECT_TRUE(st.wMonth >= 1 && st.wMonth <= 12);
    EXPECT_TRUE(st.wDay >= 1 && st.wDay <= 31);
    EXPECT_LT(st.wDayOfWeek, 7);
}

// A program reads the host root's [clock] now. An override set in the
// process comes first; a value that is no time is ignored.
TEST(Clock, HostRootClockFixesLocalTimeOfAProgram) {
    karvo_testing::TempHostRoot root;
    struct Case {
        const char* value;
        bool fixed;
    } const cases[] = {{"2027/05/06 10:11:12", true},
                       {"2027/05/06", true},
                       {"2027/13/06", false},
                       {"soon", false},
                       {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        root.SetConfig("clock", "now", c.value);
        win::SetClockOverride(std::nullopt);
        SYSTEMTIME st{};
        GetLocalTime(&st);
        EXPECT_EQ(st.wYear == 2027 && st.wMonth == 5 && st.wDay == 6, c.fixed);
        if (c.fixed) {
            EXPECT_EQ(st.wDayOfWeek, 4);  // a Thursday
            EXPECT_EQ(st.wHour, std::strlen(c.value) > 10 ? 10 : 0);
        }
        win::SetClockOverride(win::MakeTime(2024, 2, 29));
        GetLocalTime(&st);
        EXPECT_EQ(st.wYear, 2024);
    }
    win::SetClockOverride(std::nullopt);
}

// A program started with the override of the test in $KARVO_CLOCK keeps the
// same time, before the host root's clock; without it the program reads the
// host root's clock, override or not.
TEST(Clock, AStartedProgramKeepsTheOverrideItIsGiven) {
    karvo_testing::TempHostRoot root;
    root.SetConfig("clock", "now", "2027/05/06 10:11:12");
    struct Case {
        std::optional<SYSTEMTIME> fixed;
        bool handed;
        const char* seen;
    } const cases[] = {
        {win::MakeTime(2024, 4, 1, 9, 0, 5), true, "2024/04/01 09:00:05\n"},
        {win::MakeTime(2024, 4, 1, 9, 0, 5), false, "2027/05/06 10:11:12\n"},
        {std::nullopt, true, "2027/05/06 10:11:12\n"},  // nothing to hand down: an empty value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        win::SetClockOverride(c.fixed);
        win::ProgramRun run;
        run.argv = {karvo_test_programs::ProgramPath("karvo_test_peer").string(), "clock", "now"};
        if (c.handed) run.extra_env = {"KARVO_CLOCK=" + win::ClockOverrideText()};
        run.stdout_file = root.path() / "clock.txt";
        EXPECT_EQ(win::RunProgram(run), 0);
        EXPECT_EQ(karvo_test_programs::ReadText(root.path() / "clock.txt"), c.seen);
    }
    win::SetClockOverride(std::nullopt);
}

TEST(Clock, TickCountIsMonotonic) {
    DWORD before = GetTickCount();
    Sleep(5);
    DWORD after = GetTickCount();
    // Unsigned difference: correct across the 49.7-day wrap as well.
    EXPECT_GE(static_cast<DWORD>(after - before), 5u);
}

}  // namespace
