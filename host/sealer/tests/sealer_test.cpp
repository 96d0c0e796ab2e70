// Tests of the file cipher stand-in, loaded by name as RegCsv loads it: the
// container bytes (checked against the standard CRC-32 check value), the round
// trip, and every result code of sealing and unsealing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_testing/host_root.h"
#include "sealer/sealer.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

using CipherFn = int (*)(const char*, const char*);

// Reads in binary mode, so CR LF and NUL bytes come back unchanged.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test gets a fresh host root and loads the module by name, then looks up both exports.
// TearDown clears any fault plan so that simulated faults cannot outlive a failing test.
class SealerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp ends the test before any null function pointer could be called.
        ASSERT_TRUE(module_.loaded());
        seal_ = module_.function<CipherFn>("ZMPROC_FILECIPHER");
        unseal_ = module_.function<CipherFn>("ZMPROC_FILEDECIPHER");
        ASSERT_NE(seal_, nullptr);
        ASSERT_NE(unseal_, nullptr);
    }
    void TearDown() override { win::ClearFaultPlan(); }
    // The host path of a file on drive C, for checking results directly rather than through the
    // exports.
    std::filesystem::path C(const char* name) { return root_.DriveC() / name; }

    karvo_testing::TempHostRoot root_;
    win::Module module_{"sealer"};
    CipherFn seal_ = nullptr;
    CipherFn unseal_ = nullptr;
};

TEST_F(SealerTest, ContainerFramesTheBytesWithLengthAndCrc32) {
    // "123456789" is the standard CRC-32 check input; its CRC is 0xCBF43926.
    root_.WriteFile("drives/c/in.csv", "123456789");
    ASSERT_EQ(seal_("C:\\in.csv", "C:\\out.zmd"), 0);
    // Version 1 and length 9 as little-endian u32s, then the CRC's bytes low byte first, then the
    // data unchanged.
    const std::string expected = std::string("KARVOZMD") + std::string("\x01\x00\x00\x00", 4) +
                                 std::string("\x09\x00\x00\x00", 4) + "\x26\x39\xF4\xCB" + "123456789";
    EXPECT_EQ(Slurp(C("out.zmd")), expected);
}

TEST_F(SealerTest, UnsealGivesBackTheSameBytes) {
    std::string csv = "【土地〈1〉・地番】,12,,\r\n";
    // A NUL and high bytes show that the bytes pass through with no text handling.
    csv += std::string("\0\xFF\x81\x5C", 4);
    root_.WriteFile("drives/c/in.csv", csv);
    ASSERT_EQ(seal_("C:\\in.csv", "C:\\sealed.zmd"), 0);
    ASSERT_EQ(unseal_("C:\\sealed.zmd", "C:\\back.csv"), 0);
    EXPECT_EQ(Slurp(C("back.csv")), csv);
    // An empty file is a valid container too.
    root_.WriteFile("drives/c/empty.csv", "");
    ASSERT_EQ(seal_("C:\\empty.csv", "C:\\empty.zmd"), 0);
    // An empty CSV gives only the 20-byte header, with a length field of 0.
    EXPECT_EQ(Slurp(C("empty.zmd")).size(), sealer::kHeaderSize);
    ASSERT_EQ(unseal_("C:\\empty.zmd", "C:\\empty.back"), 0);
    EXPECT_EQ(Slurp(C("empty.back")), "");
}

TEST_F(SealerTest, SealFailuresHaveTheirCodes) {
    root_.WriteFile("drives/c/in.csv", "a,b,,\r\n");
    std::filesystem::create_directories(C("folder"));
    root_.WriteFile("drives/c/locked.zmd", "old");
    // Set through the platform call so that WriteTarget sees the read-only attribute.
    ASSERT_TRUE(SetFileAttributes("C:\\locked.zmd", FILE_ATTRIBUTE_READONLY));
    struct Case {
        const char* what;
        const char* source;
        const char* target;
        int code;
    };
    // A folder source gives kSourceOpen, not kSourceMissing. The target checks run only after the
    // source has been read, so every target case uses a readable source.
    const std::vector<Case> cases = {
        {"missing source", "C:\\none.csv", "C:\\out.zmd", sealer::kSourceMissing},
        {"empty source path", "", "C:\\out.zmd", sealer::kSourceMissing},
        {"source is a folder", "C:\\folder", "C:\\out.zmd", sealer::kSourceOpen},
        {"target folder missing", "C:\\in.csv", "C:\\nowhere\\out.zmd", sealer::kTargetAccess},
        {"target read-only", "C:\\in.csv", "C:\\locked.zmd", sealer::kTargetAccess},
        {"target is a folder", "C:\\in.csv", "C:\\folder", sealer::kTargetAccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(seal_(c.source, c.target), c.code);
    }
    EXPECT_EQ(seal_(nullptr, "C:\\out.zmd"), sealer::kSourceMissing);
    EXPECT_EQ(seal_("C:\\in.csv", nullptr), sealer::kTargetAccess);
    // None of the failing cases may create the target.
    EXPECT_FALSE(std::filesystem::exists(C("out.zmd")));
    EXPECT_EQ(Slurp(C("locked.zmd")), "old");
    ::chmod(C("locked.zmd").c_str(), 0600);
}

TEST_F(SealerTest, FullDiskLeavesTheOldZmdInPlace) {
    root_.WriteFile("drives/c/in.csv", "new,,,\r\n");
    root_.WriteFile("drives/c/out.zmd", "previous");
    win::FaultPlan plan;
    // Makes writes fail as on a full disk, so the call fails in the atomic write after every
    // access check has passed.
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    EXPECT_EQ(seal_("C:\\in.csv", "C:\\out.zmd"), sealer::kTargetWrite);
    win::ClearFaultPlan();
    // The old container is still in place after the failed write.
    EXPECT_EQ(Slurp(C("out.zmd")), "previous");
}

TEST_F(SealerTest, UnsealRefusesWhatIsNotAnIntactZmd) {
    root_.WriteFile("drives/c/in.csv", "a,b,,\r\n");
    ASSERT_EQ(seal_("C:\\in.csv", "C:\\good.zmd"), 0);
    const std::string good = Slurp(C("good.zmd"));
    // A copy of the good container with one byte replaced.
    auto with = [&](size_t at, char byte) {
        std::string z = good;
        z[at] = byte;
        return z;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    };
    // Ordered as Unpack checks them. Too short for the magic, or not starting with it, gives
    // kNotZmd. A 12-byte prefix passes the magic but not the 20-byte header. Version 2, length 99
    // against the 7 CSV bytes, a flipped CRC bit, a changed first CSV byte, and a byte less or
    // more all give kZmdDamaged.
    const std::vector<Case> cases = {
        {"plain CSV", "a,b,,\r\n", sealer::kNotZmd},
        {"short file", "KARV", sealer::kNotZmd},
        {"other magic", with(0, 'X'), sealer::kNotZmd},
        {"header cut short", good.substr(0, 12), sealer::kZmdDamaged},
        {"other version", with(8, 2), sealer::kZmdDamaged},
        {"length mismatch", with(12, 99), sealer::kZmdDamaged},
        {"bad checksum", with(16, static_cast<char>(good[16] ^ 1)), sealer::kZmdDamaged},
        {"data changed", with(sealer::kHeaderSize, 'z'), sealer::kZmdDamaged},
        {"data cut short", good.substr(0, good.size() - 1), sealer::kZmdDamaged},
        {"data with a tail", good + "x", sealer::kZmdDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_.WriteFile("drives/c/bad.zmd", c.bytes);
        EXPECT_EQ(unseal_("C:\\bad.zmd", "C:\\bad.csv"), c.code);
        // A refused container writes no output.
        EXPECT_FALSE(std::filesystem::exists(C("bad.csv")));
    }
    EXPECT_EQ(unseal_("C:\\none.zmd", "C:\\bad.csv"), sealer::kSourceMissing);
    // The source is good, so only the target's missing folder can fail.
    EXPECT_EQ(unseal_("C:\\good.zmd", "C:\\nowhere\\x.csv"), sealer::kTargetAccess);
}

}  // namespace
