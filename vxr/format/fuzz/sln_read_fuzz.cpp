// Fuzz target of the SLN name-file reader: any bytes are read into a name
// table, which must never be written outside its entries; every name stays
// a NUL-terminated text of at most 127 bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "vxr/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeTblc table;
    table.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 1; i <= 256; ++i) {
        const char* name = table.Entry(i);
        if (!name || std::strlen(name) > 127) std::abort();
    }
    for (unsigned n = 0; n < 300; ++n)
        if (!table.GetName(n)) std::abort();
    return 0;
}
