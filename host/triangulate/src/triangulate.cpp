// The calculator stand-in: "Jisan2::Calc" is recorded with the three-point
// flag and the parts as given, and answers the result scripted for it (true
// by default); "Jisan2::ErrMsg" records the message it would show.
#include "triangulate.h"

#include <vector>

#include "hostenv/control.h"

Jisan2::Jisan2(owl::TWindow* window, bool threePoint) : window_(window), threePoint_(threePoint) {}
Jisan2::~Jisan2() = default;

bool Jisan2::Calc(int count, const uint32_t* parts) {
    std::vector<std::string> args = {threePoint_ ? "3point" : "boundary", std::to_string(count)};
    for (int i = 0; parts && i < count; ++i) args.push_back(std::to_string(parts[i]));
    hostenv::RecordCall("Jisan2::Calc", std::move(args));
    const bool ok = hostenv::ScriptedResult("Jisan2::Calc", 1) != 0;
    why_ = ok ? "" : "三斜に分割できませんでした。";
    return ok;
}

void Jisan2::ErrMsg() { hostenv::RecordCall("Jisan2::ErrMsg", {why_}); }
