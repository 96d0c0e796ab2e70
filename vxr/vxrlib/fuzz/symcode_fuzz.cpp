// Fuzz target of the symbol size file (SDB.SYM) of the oldest reader: any
// bytes fill a symbol code table without touching anything outside it.
#include <cstdint>
#include <string>

#include "vxr/vxrold.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vxrold::SymCodeTable table{};
    vxrold::ReadSymSizes(std::string(reinterpret_cast<const char*>(data), size), table);
    return 0;
}
