// The ELF export reader: the exports of a real module, the scope of C++ names,
// and broken files (cut, flipped, foreign) that must give an error, not a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "elf_exports.h"
#include "karvo_testing/host_root.h"

namespace {

std::string ReadModule() {
    std::ifstream in(karvo_testing::BuildTestModuleDir() / "TESTMOD.so", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ElfExports, ListsTheDefinedFunctionsOfAModule) {
    std::string bytes = ReadModule();
    ASSERT_FALSE(bytes.empty());
    karvo::ElfExports e = karvo::ReadElfExports(bytes);
    ASSERT_TRUE(e.ok) << e.error;
    std::vector<std::string> c_names, cxx_names;
    for (const auto& s : e.symbols) (s.cxx ? cxx_names : c_names).push_back(s.name);
    EXPECT_EQ(c_names, (std::vector<std::string>{"TESTMOD_ADD", "TESTMOD_FAIL", "TESTMOD_NAME"}));
    // Its own C++ function (and, where the platform layer is linked in
    // statically, the platform calls it makes).
    EXPECT_EQ(std::count_if(cxx_names.begin(), cxx_names.end(),
                            [](const std::string& n) { return n.rfind("testmod::Greeting(", 0) == 0; }),
              1);
    EXPECT_TRUE(std::is_sorted(e.symbols.begin(), e.symbols.end()));
}

TEST(ElfExports, DataAndStaticFunctionsAreNoExports) {
    std::ifstream in(std::string(KARVO_TEST_DIR) + "/fuzz/corpus/entry_points.so", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    karvo::ElfExports e = karvo::ReadElfExports(bytes);
    ASSERT_TRUE(e.ok) << e.error;
    ASSERT_EQ(e.symbols.size(), 2u);  // not the static function, not the data pointer
    EXPECT_EQ(e.symbols[0].name, "ENTRY_ONE");
    EXPECT_EQ(e.symbols[1].name, "ENTRY_TWO");
}

TEST(ElfExports, ScopeOfACxxName) {
    struct {
        const char* name;
        const char* scope;
    } cases[] = {
        {"RegCsv::Save_End()", "RegCsv"},
        {"GetLastError()", ""},
        {"a::b::c(x::y)", "a::b"},
        {"std::vector<int, std::allocator<int> >::push_back(int const&)", "std::vector<int, std::allocator<int> >"},
        {"ns::f<a::b>(int)", "ns"},
        {"TESTMOD_ADD", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(karvo::CxxScope(c.name), c.scope) << c.name;
}

TEST(ElfExports, BrokenFilesGiveAnErrorNotACrash) {
    EXPECT_FALSE(karvo::ReadElfExports("").ok);
    EXPECT_EQ(karvo::ReadElfExports("plain text, not a library at all, long enough to have a header....").error,
              "not an ELF file");
    std::string bytes = ReadModule();
    ASSERT_GT(bytes.size(), 1000u);
    std::string elf32 = bytes;
    elf32[4] = 1;
    EXPECT_EQ(karvo::ReadElfExports(elf32).error, "not a 64-bit little-endian ELF file");
    // Every cut, and flipped bytes in the headers and tables, must stay inside the buffer.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 97) {
        karvo::ReadElfExports(std::string_view(bytes).substr(0, cut));
    }
    uint32_t state = 12345;
    for (int round = 0; round < 500; ++round) {
        std::string m = bytes;
        for (int k = 0; k < 8; ++k) {
            state = state * 1103515245u + 12345u;
            m[(state >> 8) % m.size()] = static_cast<char>(state >> 16);
        }
        karvo::ElfExports e = karvo::ReadElfExports(m);
        if (!e.ok) {
            EXPECT_FALSE(e.error.empty());
        }
    }
}

}  // namespace
