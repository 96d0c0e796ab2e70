// The host program's entry point as a function, so that tests can run it in
// process with their own output streams; main.cpp only forwards to it.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace karvo {

// Runs `karvo ARGS...` (ARGS without the program name). Returns the exit code:
// 0 success, 1 failure of the command, 2 a usage error.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace karvo
