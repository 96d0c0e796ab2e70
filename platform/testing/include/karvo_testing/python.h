#pragma once
// The independent readers some tests check our files against (python3-ezdxf,
// Pillow) run under Debian's python3; a test skips when its module is absent.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace karvo_testing {

inline constexpr const char* kPython3 = "/usr/bin/python3";

// Whether python3 is installed and `import MODULE` succeeds. MODULE is the
// test's own constant, never outside input.
inline bool PythonHasModule(const std::string& module) {
    if (!std::filesystem::exists(kPython3)) return false;
    const std::string cmd = std::string(kPython3) + " -c 'import " + module + "' > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace karvo_testing
