// A module for the loader tests: exports with upper-case C names, as the
// system's modules export them, one of them failing through the platform
// layer's SetLastError, and one C++ function. It has no other use.
#include <string>

#include "win/winapi.h"

extern "C" __attribute__((visibility("default"))) int TESTMOD_ADD(int a, int b) { return a + b; }

extern "C" __attribute__((visibility("default"))) const char* TESTMOD_NAME() { return "TESTMOD"; }

extern "C" __attribute__((visibility("default"))) BOOL TESTMOD_FAIL(DWORD code) {
    SetLastError(code);
    return FALSE;
}

namespace testmod {
__attribute__((visibility("default"))) std::string Greeting(const std::string& who) { return "hello " + who; }
}  // namespace testmod
