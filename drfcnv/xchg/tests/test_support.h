// Shared helpers of the converter shell's tests: files as bytes and a look at
// the private temporary folder for work directories left behind.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/files.h"

namespace xchg_test {

// Entries of the private temporary folder whose name starts with DCNVTEMP.
inline std::vector<std::string> WorkFoldersLeft() {
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(win::TempFolder(), ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind("DCNVTEMP", 0) == 0) left.push_back(name);
    }
    return left;
}

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace xchg_test
