// `karvo vxr write` and `karvo vxr copy` end to end: the sample drawing goes
// through Vxr102's writer export into a file, which is read back and written
// again; wrong arguments and missing files change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KarvoVxr : public KarvoRun {};

TEST_F(KarvoVxr, WriteAndCopyInEachMode) {
    for (const char* mode : {"0", "2"}) {
        SCOPED_TRACE(mode);
        const fs::path a = root_.path() / "a.vxr", b = root_.path() / "b.vxr";
        ASSERT_EQ(Run({"vxr", "write", a.string(), "--mode", mode, "--clip"}), 0);
        EXPECT_NE(out_.find("result 0"), std::string::npos);
        const std::string first = Slurp(a);
        EXPECT_EQ(first.substr(0, 10), std::string(mode[0] == '0' ? "VER,1.03" : "VER,1.01") + "\r\n");
        ASSERT_GE(first.size(), 5u);
        EXPECT_EQ(first.substr(first.size() - 5), "END\r\n");
        ASSERT_EQ(Run({"vxr", "copy", a.string(), b.string(), "--mode", mode}), 0);
        const std::string second = Slurp(b);
        EXPECT_EQ(second.substr(0, 10), first.substr(0, 10));
        EXPECT_EQ(second.substr(second.size() - 5), "END\r\n");
    }
}

TEST_F(KarvoVxr, BadArgumentsAndMissingInput) {
    const fs::path out = root_.path() / "never.vxr";
    EXPECT_EQ(Run({"vxr", "write"}), 2);
    EXPECT_EQ(Run({"vxr", "write", out.string(), "--mode", "x"}), 2);
    EXPECT_EQ(Run({"vxr", "copy", out.string()}), 2);
    EXPECT_EQ(Run({"vxr", "copy", (root_.path() / "missing.vxr").string(), out.string()}), 1);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
