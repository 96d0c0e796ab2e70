// Context help of the host: a stack of help contexts that modal work pushes
// before and pops after, and the help window for a context. Nothing is shown;
// every call is recorded in the host call log and the stack can be inspected.
#pragma once
#include <vector>

#include "win/types.h"

extern "C" {
void WINSHELPPUSH(int context);
// Pops the innermost context; popping an empty stack is recorded and does
// nothing else.
void WINSHELPPOP();
// Opens the help for a context, owned by a window.
void WINSHELP(HWND window, int context);
}

namespace helpctx {
// The pushed contexts, outermost first.
const std::vector<int>& Stack();
// Pops on an empty stack so far (an unbalanced caller).
int UnbalancedPops();
void Reset();
}  // namespace helpctx
