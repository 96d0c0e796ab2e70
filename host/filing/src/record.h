// What the filing stand-ins share: a call recorded in the host record under
// "FILING:<export>" and the result scripted for that name.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "hostenv/control.h"

namespace filing {

inline std::string Ptr(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

inline std::string Num(long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

inline int Answer(const char* name, std::vector<std::string> args, int fallback) {
    const std::string key = std::string("FILING:") + name;
    hostenv::RecordCall(key, std::move(args));
    return hostenv::ScriptedResult(key, fallback);
}

// Copies `text` into a 260-byte output buffer, or leaves it empty when it does not fit.
inline void Fill(char* out, const std::string& text) {
    if (!out) return;
    if (text.size() >= 260) {
        out[0] = '\0';
        return;
    }
    std::snprintf(out, 260, "%s", text.c_str());
}

}  // namespace filing
