// The clock: local time with a fixed override for tests (GetLocalTime, Now),
// MakeTime, a monotonic millisecond counter (GetTickCount) and Sleep. The
// override (set in the process; else $KARVO_CLOCK, which a test gives a program
// it starts, as it gives $KARVO_FAULT_PLAN; else karvo.cfg's [clock] now=)
// fixes the date only; GetTickCount and Sleep always use real time.
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

std::mutex g_clock_mutex;
std::optional<SYSTEMTIME> g_override;

// 0 = Sunday, for any proleptic Gregorian date (days may run past the month).
// <chrono> cannot be used here: its micro sign has no CP932 form.
WORD DayOfWeek(int year, int month, int day) {
    // Days since 1970-01-01 of the month's first day (Hinnant's civil count).
    int y = month <= 2 ? year - 1 : year;
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int mp = (month + 9) % 12;
    int doy = (153 * mp + 2) / 5;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long long days = static_cast<long long>(era) * 146097 + doe - 719468 + (day - 1);
    // 1970-01-01 was a Thursday (4).
    long long dow = (days % 7 + 7 + 4) % 7;
    return static_cast<WORD>(dow);
}

// "YYYY/MM/DD HH:MM:SS" (the time may be left off).
std::optional<SYSTEMTIME> ParseNow(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    const int n = std::sscanf(text->c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se);
    if (n != 3 && n != 6) return std::nullopt;
    if (y < 1601 || y > 30827 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || se < 0 || se > 59)
        return std::nullopt;
    return win::MakeTime(y, mo, d, h, mi, se);
}

// The time a parent handed down, else karvo.cfg [clock] now.
std::optional<SYSTEMTIME> ConfiguredNow() {
    if (const char* env = std::getenv("KARVO_CLOCK"); env && *env) {
        if (std::optional<SYSTEMTIME> handed = ParseNow(std::string(env))) return handed;
    }
    return ParseNow(win::HostConfig("clock", "now"));
}

}  // namespace

namespace win {

void SetClockOverride(std::optional<SYSTEMTIME> fixed) {
    std::lock_guard<std::mutex> lock(g_clock_mutex);
    g_override = fixed;
}

std::string ClockOverrideText() {
    std::lock_guard<std::mutex> lock(g_clock_mutex);
    if (!g_override) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", g_override->wYear, g_override->wMonth,
                  g_override->wDay, g_override->wHour, g_override->wMinute, g_override->wSecond);
    return buf;
}

SYSTEMTIME Now() {
    {
        std::lock_guard<std::mutex> lock(g_clock_mutex);
        if (g_override) return *g_override;
    }
    if (std::optional<SYSTEMTIME> configured = ConfiguredNow()) return *configured;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm {};
    localtime_r(&ts.tv_sec, &tm);
    SYSTEMTIME st = MakeTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    st.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
    return st;
}

SYSTEMTIME MakeTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wDayOfWeek = month >= 1 && month <= 12 ? DayOfWeek(year, month, day) : 0;
    return st;
}

}  // namespace win

void GetLocalTime(SYSTEMTIME* st) {
    if (st) *st = win::Now();
}

// Milliseconds since an arbitrary start, wrapping at 2^32 as on Windows.
DWORD GetTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

void Sleep(DWORD ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
