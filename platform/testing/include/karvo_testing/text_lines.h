// The lines of a file's text as the system writes it: each ended by CR LF,
// the ending not part of the line; a last line without one is kept whole (an
// EOV line thus keeps its lone LF).
#pragma once
#include <string>
#include <vector>

namespace karvo_testing {

inline std::vector<std::string> CrlfLines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        out.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

}  // namespace karvo_testing
