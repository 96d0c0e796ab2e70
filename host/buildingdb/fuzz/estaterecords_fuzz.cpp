// Fuzz target of the real-estate number record-file reader: any bytes are
// parsed as a record file. It must never crash or read past the input, and a
// file it takes holds exactly its records.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "buildingdb/estatefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FUDOREC> records;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (estatefile::ParseRecords(bytes, records)) {
        if (8 + records.size() * sizeof(FUDOREC) != size) std::abort();
        for (const FUDOREC& r : records)
            if (r.name[sizeof r.name - 1] != '\0' || r.number[sizeof r.number - 1] != '\0') std::abort();
    } else if (!records.empty()) {
        std::abort();
    }
    return 0;
}
