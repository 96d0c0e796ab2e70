// The functions a shared library exports, read from its ELF dynamic symbol
// table (64-bit little-endian files, as this platform builds). A reader of
// untrusted bytes: every offset is checked, a broken file gives an error.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

struct ElfExport {
    std::string name;  // C++ names demangled
    bool cxx = false;  // a mangled (C++) name
    bool operator<(const ElfExport& o) const { return name < o.name; }
    bool operator==(const ElfExport& o) const { return name == o.name; }
};

struct ElfExports {
    bool ok = false;
    std::string error;               // why the file could not be read
    std::vector<ElfExport> symbols;  // defined global functions, sorted by name
};

// The class or namespace a demangled C++ function belongs to ("RegCsv" for
// "RegCsv::Save_End()"), or "" for a function at global scope.
std::string CxxScope(const std::string& demangled);

ElfExports ReadElfExports(std::string_view bytes);

}  // namespace karvo
