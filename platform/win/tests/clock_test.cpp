// Tests of the clock: the override fixes GetLocalTime (day of week included)
// until it is cleared; GetTickCount never goes back.
#include <gtest/gtest.h>

#include <cstring>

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

// A program started by a test has no way to take an override from the test's
// process: it reads the host root's [clock] now. An override set in the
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

TEST(Clock, TickCountIsMonotonic) {
    DWORD before = GetTickCount();
    Sleep(5);
    DWORD after = GetTickCount();
    // Unsigned difference: correct across the 49.7-day wrap as well.
    EXPECT_GE(static_cast<DWORD>(after - before), 5u);
}

}  // namespace
