// Fuzz target of the ZMD container reader (sealer::Unpack): any bytes give a
// result code and never a crash; an accepted container re-packs to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sealer/sealer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view zmd(reinterpret_cast<const char*>(data), size);
    std::string csv;
    if (sealer::Unpack(zmd, csv) == sealer::kOk && sealer::Pack(csv) != zmd) std::abort();
    return 0;
}
