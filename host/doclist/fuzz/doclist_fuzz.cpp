// Fuzz target of the list-file reader: any bytes either fail without entries
// or give entries that format back to a text the reader reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doclist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FLMAN::Entry> entries;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!doclist::Parse(bytes, entries)) {
        if (!entries.empty()) __builtin_trap();
        return 0;
    }
    std::vector<FLMAN::Entry> again;
    if (!doclist::Parse(doclist::Format(entries), again) || again.size() != entries.size()) __builtin_trap();
    for (size_t i = 0; i < entries.size(); ++i)
        if (again[i].title != entries[i].title || again[i].date != entries[i].date ||
            again[i].file != entries[i].file)
            __builtin_trap();
    return 0;
}
