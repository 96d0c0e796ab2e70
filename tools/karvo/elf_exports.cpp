// Reads the exported functions of a shared library from the bytes of its file:
// the section headers lead to .dynsym and its string table; defined functions
// with global binding and default or protected visibility are the exports
// (weak symbols are inline and template code, not the library's interface).
#include "elf_exports.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace karvo {
namespace {

template <typename T>
bool ReadAt(std::string_view bytes, uint64_t offset, T& out) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// Field offsets of the ELF64 structures, read one by one (no struct layout is
// assumed).
struct Section {
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t link = 0;
    uint64_t entsize = 0;
};

bool ReadSection(std::string_view bytes, uint64_t at, Section& s) {
    return ReadAt(bytes, at + 4, s.type) && ReadAt(bytes, at + 24, s.offset) && ReadAt(bytes, at + 32, s.size) &&
           ReadAt(bytes, at + 40, s.link) && ReadAt(bytes, at + 56, s.entsize);
}

std::string Demangle(const std::string& name) {
    // Very long names are left as they are: the demangler recurses on them.
    if (name.rfind("_Z", 0) != 0 || name.size() > 1024) return name;
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string out = (status == 0 && text) ? text : name;
    std::free(text);
    return out;
}

ElfExports Fail(const char* why) {
    ElfExports r;
    r.error = why;
    return r;
}

}  // namespace

std::string CxxScope(const std::string& demangled) {
    // The scope ends at the last "::" outside template arguments before the
    // parameter list.
    int depth = 0;
    size_t last = std::string::npos;
    for (size_t i = 0; i < demangled.size(); ++i) {
        char c = demangled[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == '(' && depth == 0) break;
        if (depth == 0 && c == ':' && i + 1 < demangled.size() && demangled[i + 1] == ':') last = i++;
    }
    return last == std::string::npos ? std::string() : demangled.substr(0, last);
}

ElfExports ReadElfExports(std::string_view bytes) {
    constexpr unsigned char kMagic[4] = {0x7F, 'E', 'L', 'F'};
    if (bytes.size() < 64 || std::memcmp(bytes.data(), kMagic, 4) != 0) return Fail("not an ELF file");
    if (bytes[4] != 2 || bytes[5] != 1) return Fail("not a 64-bit little-endian ELF file");
    uint16_t type = 0, shentsize = 0, shnum = 0;
    uint64_t shoff = 0;
    ReadAt(bytes, 16, type);
    ReadAt(bytes, 40, shoff);
    ReadAt(bytes, 58, shentsize);
    ReadAt(bytes, 60, shnum);
    if (type != 3) return Fail("not a shared library");
    if (shentsize < 64 || shnum == 0) return Fail("no section headers");

    Section dynsym;
    bool found = false;
    for (uint32_t i = 0; i < shnum && !found; ++i) {
        Section s;
        if (!ReadSection(bytes, shoff + uint64_t{i} * shentsize, s)) return Fail("section headers cut short");
        if (s.type == 11) {  // SHT_DYNSYM
            dynsym = s;
            found = true;
        }
    }
    if (!found) return Fail("no dynamic symbol table");
    Section strtab;
    if (dynsym.link >= shnum || !ReadSection(bytes, shoff + uint64_t{dynsym.link} * shentsize, strtab)) {
        return Fail("dynamic string table missing");
    }
    if (strtab.offset > bytes.size() || bytes.size() - strtab.offset < strtab.size) {
        return Fail("dynamic string table cut short");
    }
    std::string_view strings = bytes.substr(strtab.offset, strtab.size);
    if (dynsym.entsize < 24) return Fail("bad symbol entry size");

    ElfExports r;
    uint64_t count = dynsym.size / dynsym.entsize;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = dynsym.offset + i * dynsym.entsize;
        uint32_t name = 0;
        uint8_t info = 0, other = 0;
        uint16_t shndx = 0;
        if (!ReadAt(bytes, at, name) || !ReadAt(bytes, at + 4, info) || !ReadAt(bytes, at + 5, other) ||
            !ReadAt(bytes, at + 6, shndx)) {
            return Fail("symbol table cut short");
        }
        unsigned bind = info >> 4, kind = info & 0xF, visibility = other & 0x3;
        bool function = kind == 2 || kind == 10;  // STT_FUNC, STT_GNU_IFUNC
        bool exported = bind == 1 && (visibility == 0 || visibility == 3);
        if (!function || !exported || shndx == 0 || name >= strings.size()) continue;
        std::string_view rest = strings.substr(name);
        std::string text(rest.substr(0, rest.find('\0')));
        if (text.empty() || text == "_init" || text == "_fini") continue;
        bool cxx = text.rfind("_Z", 0) == 0;
        r.symbols.push_back({Demangle(text), cxx});
    }
    std::sort(r.symbols.begin(), r.symbols.end());
    r.symbols.erase(std::unique(r.symbols.begin(), r.symbols.end()), r.symbols.end());
    r.ok = true;
    return r;
}

}  // namespace karvo
