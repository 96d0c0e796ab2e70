#pragma once
// The independent readers some tests check our files against (python3-ezdxf,
// Pillow) run under Debian's python3; a test skips when its module is absent.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "karvo_testing/shell.h"
#include "karvo_testing/test_folders.h"

namespace karvo_testing {

inline constexpr const char* kPython3 = "/usr/bin/python3";

// The program a test runs a python3 script with (`Python3() SCRIPT ARGS` or
// `Python3() -c TEXT ARGS`): the build's karvo_python, which runs it in a
// child of one server process that has ezdxf and PIL imported already
// (python_server.py), or python3 itself when that program is not built.
inline const std::string& Python3() {
    static const std::string program = [] {
        const char* build = std::getenv("KARVO_BUILD_DIR");
        const std::filesystem::path client =
            std::filesystem::path(build && *build ? build : karvo_test_build_dir()) / "test-programs" / "karvo_python";
        return std::filesystem::exists(client) ? client.string() : std::string(kPython3);
    }();
    return program;
}

// Whether python3 is installed and `import MODULE` succeeds. MODULE is the
// test's own constant, never outside input. Asked once per module in a
// process: importing python3-ezdxf alone takes about half a second of
// processor time, and a test program asks for every test of a table.
inline bool PythonHasModule(const std::string& module) {
    static std::map<std::string, bool> known;
    if (auto it = known.find(module); it != known.end()) return it->second;
    bool found = false;
    if (std::filesystem::exists(kPython3)) {
        const std::string cmd = ShellQuoted(Python3()) + " -c 'import " + module + "' > /dev/null 2>&1";
        found = std::system(cmd.c_str()) == 0;
    }
    known.emplace(module, found);
    return found;
}

}  // namespace karvo_testing
