// Fuzz target of the version-information side file: the text becomes a block,
// and every query reads only inside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "win/version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto block = win::VersionBlockFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (block.empty()) return 0;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        const auto* pair = static_cast<const uint8_t*>(value);
        char sub[64];
        const unsigned id = (pair[0] | pair[1] << 8) << 16 | (pair[2] | pair[3] << 8);
        std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%08X\\FileVersion", id);
        VerQueryValue(block.data(), sub, &value, &length);
    }
    return 0;
}
