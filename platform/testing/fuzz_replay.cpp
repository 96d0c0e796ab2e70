// Replay driver for fuzz targets in the ordinary (gcc, sanitizer) builds: feeds
// every seed file of a corpus folder, and a fixed set of mutations of each seed
// (truncations, byte flips, duplications), to LLVMFuzzerTestOneInput.
// It finds no new inputs; the libFuzzer build does that.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::vector<uint8_t>& bytes) {
    // An empty vector still gets a valid, non-null pointer.
    static const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &empty : bytes.data(), bytes.size());
}

void RunMutations(const std::vector<uint8_t>& seed) {
    Run(seed);
    for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 16) {
        Run(std::vector<uint8_t>(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    uint32_t state = 2463534242u;
    for (int round = 0; round < 64 && !seed.empty(); ++round) {
        std::vector<uint8_t> m = seed;
        for (int k = 0; k < 4; ++k) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            m[state % m.size()] = static_cast<uint8_t>(state >> 8);
        }
        Run(m);
    }
    std::vector<uint8_t> doubled = seed;
    doubled.insert(doubled.end(), seed.begin(), seed.end());
    Run(doubled);
}

}  // namespace

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::vector<std::filesystem::path> inputs;
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::directory_iterator(p)) {
                if (e.is_regular_file()) inputs.push_back(e.path());
            }
        } else {
            inputs.push_back(p);
        }
        std::sort(inputs.begin(), inputs.end());
        for (auto& f : inputs) {
            std::ifstream in(f, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            RunMutations(bytes);
            ++files;
        }
    }
    std::printf("replayed %d seed files\n", files);
    return files > 0 ? 0 : 1;
}
