// Test helpers: throw-away host roots.
#include "karvo_testing/host_root.h"

#include <cstdlib>

namespace karvo_testing {

std::filesystem::path BuildDir() {
    const char* dir = std::getenv("KARVO_BUILD_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

}  // namespace karvo_testing
