// The digest the benchmarks print for the files they write (FNV-1a 64 of the
// bytes): equal digests from run to run and from build to build show that a
// writer still writes the same file. Header-only.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace karvo_bench {

inline uint64_t FileDigest(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf(size_t{1} << 20);
    uint64_t h = 1469598103934665603ull;
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            h = (h ^ static_cast<unsigned char>(buf[static_cast<size_t>(i)])) * 1099511628211ull;
        if (!in) break;
    }
    return h;
}

}  // namespace karvo_bench
