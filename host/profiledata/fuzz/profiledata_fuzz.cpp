// Fuzz target of the section-data file reader: the file lies in the binder
// folder, where anything may have put it. A file read whole gives packs with
// non-zero, distinct ids; written back and read again it gives the same
// packs and data parts; a refused file gives nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "profiledata.h"

namespace {

[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "profiledata_fuzz: check at line %d failed\n", line);
    __builtin_trap();
}

bool Same(const std::vector<XJuodan::Pack>& a, const std::vector<XJuodan::Pack>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].title != b[i].title || a[i].programs != b[i].programs) return false;
    return true;
}

bool Same(const std::vector<XJuodan::Part>& a, const std::vector<XJuodan::Part>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].pack != b[i].pack || a[i].name != b[i].name || a[i].program != b[i].program ||
            a[i].date != b[i].date)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<XJuodan::Pack> packs;
    std::vector<XJuodan::Part> parts;
    if (!profiledata::Parse(bytes, packs, parts)) {
        if (!packs.empty() || !parts.empty()) Fail(__LINE__);
        return 0;
    }
    for (size_t i = 0; i < packs.size(); ++i) {
        if (packs[i].id == 0) Fail(__LINE__);
        for (size_t j = 0; j < i; ++j)
            if (packs[j].id == packs[i].id) Fail(__LINE__);
    }
    std::vector<XJuodan::Pack> packs2;
    std::vector<XJuodan::Part> parts2;
    if (!profiledata::Parse(profiledata::Format(packs, parts), packs2, parts2)) Fail(__LINE__);
    if (!Same(packs, packs2) || !Same(parts, parts2)) Fail(__LINE__);
    return 0;
}
