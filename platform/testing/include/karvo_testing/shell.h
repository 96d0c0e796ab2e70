#pragma once
// Quoting for the commands tests hand to /bin/sh: a path of this machine
// (the source folder, a test root) may hold spaces, quotes or Japanese.
#include <string>

namespace karvo_testing {

// TEXT as one word of the shell: in single quotes, each single quote in it
// closed, escaped and opened again.
inline std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace karvo_testing
