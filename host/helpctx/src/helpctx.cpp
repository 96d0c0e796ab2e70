// The help-context stack and the help call, recorded in the host call log.
#include "helpctx.h"

#include <cstdio>
#include <string>

#include "hostenv/control.h"

namespace helpctx {
namespace {
// One process-wide record behind both the exported calls and the inspection functions.
// `unbalanced` counts the pops that found the stack empty.
struct State {
    std::vector<int> stack;
    int unbalanced = 0;
};
// A function-local static, so the state exists on first use by any caller, including the extern
// "C" calls below.
State& S() {
    static State state;
    return state;
}
}  // namespace

const std::vector<int>& Stack() { return S().stack; }
int UnbalancedPops() { return S().unbalanced; }
// Assigning a fresh State empties the stack and zeroes the unbalanced count in one step. The host
// call log is kept apart and is not touched.
void Reset() { S() = State{}; }

}  // namespace helpctx

extern "C" {

void WINSHELPPUSH(int context) {
    hostenv::RecordCall("WINSHELPPUSH", {std::to_string(context)});
    helpctx::S().stack.push_back(context);
}

void WINSHELPPOP() {
    // The call is recorded before the empty check, so an unbalanced pop still appears in the log.
    hostenv::RecordCall("WINSHELPPOP", {});
    auto& s = helpctx::S();
    if (s.stack.empty()) {
        ++s.unbalanced;
        return;
    }
    s.stack.pop_back();
}

void WINSHELP(HWND window, int context) {
    char ptr[32];
    std::snprintf(ptr, sizeof ptr, "%p", static_cast<void*>(window));
    // A null window is logged as "0" instead of its %p text. Nothing is pushed or popped.
    hostenv::RecordCall("WINSHELP", {window ? ptr : "0", std::to_string(context)});
}

}  // extern "C"
