// Fuzz target of the legal-bureau list parser: the list comes from outside
// software. Every entry kept has a code of 100 or more and a name of 1 to 127
// bytes that ends on a whole character; the entries come sorted by code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "sysnote/maintenance.h"
#include "win/sjis.h"

namespace {

[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "bureaulist_fuzz: check at line %d failed\n", line);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<sysnote::BureauEntry> list;
    const bool any = sysnote::ParseLegalBureauText(list, text);
    if (any != !list.empty()) Fail(__LINE__);
    for (size_t i = 0; i < list.size(); ++i) {
        const sysnote::BureauEntry& e = list[i];
        if (e.code < sysnote::kFirstOnlineCode) Fail(__LINE__);
        if (e.name.empty() || e.name.size() > sysnote::kBureauNameBytes) Fail(__LINE__);
        if (e.name.find(',') != std::string::npos || e.name.find('\n') != std::string::npos) Fail(__LINE__);
        if (i > 0 && list[i - 1].code > e.code) Fail(__LINE__);
    }
    return 0;
}
