// A module for the loader tests: two exports with upper-case C names, as the
// system's modules export them, and one C++ function. It has no other use.
#include <string>

extern "C" __attribute__((visibility("default"))) int TESTMOD_ADD(int a, int b) { return a + b; }

extern "C" __attribute__((visibility("default"))) const char* TESTMOD_NAME() { return "TESTMOD"; }

namespace testmod {
__attribute__((visibility("default"))) std::string Greeting(const std::string& who) { return "hello " + who; }
}  // namespace testmod
