// What `karvo modules` and `karvo demo` print about the installation: the
// modules in the module folder with their exports, and which of the system's
// deliverables are present.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace karvo {

// Prints every module (NAME.so) of the module folder, or only those named,
// each with its exported functions: C entry points by name, C++ functions
// counted per class (`all`: every function, the platform layer's too).
// Returns the number of modules that could not be read (0 when all were), or
// -1 when the module folder is missing.
int PrintModules(Context& ctx, const std::vector<std::string>& only, bool all = false);

// Prints each deliverable of the system with where it was found, or "missing".
// Returns how many are present.
int PrintDeliverables(Context& ctx);

}  // namespace karvo
