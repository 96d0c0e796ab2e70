#pragma once
// The independent readers some tests check our files against (python3-ezdxf,
// Pillow) run under Debian's python3; a test skips when its module is absent.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace karvo_testing {

inline constexpr const char* kPython3 = "/usr/bin/python3";

// Whether python3 is installed and `import MODULE` succeeds. MODULE is the
// test's own constant, never outside input. Asked once per module in a
// process: importing python3-ezdxf alone takes about half a second of
// processor time, and a test program asks for every test of a table.
inline bool PythonHasModule(const std::string& module) {
    static std::map<std::string, bool> known;
    if (auto it = known.find(module); it != known.end()) return it->second;
    bool found = false;
    if (std::filesystem::exists(kPython3)) {
        const std::string cmd = std::string(kPython3) + " -c 'import " + module + "' > /dev/null 2>&1";
        found = std::system(cmd.c_str()) == 0;
    }
    known.emplace(module, found);
    return found;
}

}  // namespace karvo_testing
