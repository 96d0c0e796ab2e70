// The screen size the GUI layer reports (GetSystemMetrics): set by a test or the
// host program, else read from karvo.cfg [screen] width and height, else
// 1024 x 768. There is no display; this is the only source of these figures.
#include <charconv>
#include <mutex>
#include <optional>
#include <string>

#include "win/hostroot.h"
#include "win/runtime.h"

namespace {

std::mutex g_lock;
std::optional<win::ScreenMetrics> g_set;

// A positive pixel count from karvo.cfg, or `fallback`.
int ConfiguredSize(const char* key, int fallback) {
    auto text = win::HostConfig("screen", key);
    if (!text) return fallback;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    return ec == std::errc() && end == text->data() + text->size() && value > 0 && value <= 32767 ? value
                                                                                                  : fallback;
}

}  // namespace

namespace win {

void SetScreenMetrics(const ScreenMetrics& m) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_set = m;
}

ScreenMetrics GetScreenMetrics() {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_set) return *g_set;
    }
    ScreenMetrics m;
    m.width = ConfiguredSize("width", m.width);
    m.height = ConfiguredSize("height", m.height);
    return m;
}

}  // namespace win
