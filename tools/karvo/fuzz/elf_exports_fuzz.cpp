// Fuzz target of the ELF export reader behind `karvo modules`: any bytes must
// give a result or an error, never a read outside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "elf_exports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    karvo::ReadElfExports(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
