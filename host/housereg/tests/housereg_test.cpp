// Tests of the HouseReg stand-in: what it read is recorded and written to the
// chosen path; without a path or when refused nothing is written.
#include "housereg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode, so the \r\n line ends that HOUSEREGOUT writes come back unchanged
// for the searches below.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HouseRegTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        char temp[MAX_PATH] = {};
        ASSERT_GT(::GetTempPath(sizeof temp, temp), 0u);
        handOver_ = std::string(temp) + "~DSelect.tmp";
        fs::create_directories(win::MapPath(temp));
        fs::create_directories(win::MapPath("C:\\OUT"));
    }
    karvo_testing::TempHostRoot root_;
    std::string handOver_;
};

TEST_F(HouseRegTest, RecordsAndWritesWhatItRead) {
    // An empty path means no [LEGALFILE] F entry, so nothing can be written. A scripted value of
    // -1 sets no result, so the writer's default of 1 applies.
    const struct {
        const char* path;  // [LEGALFILE] F; "" none
        int scripted;      // -1 none
        bool handOver;
        int result;
    } cases[] = {
        {"C:\\OUT\\F.ZMD", -1, true, 1},
        {"C:\\OUT\\G.ZMD", -1, false, 1},
        {"", -1, true, 0},
        {"C:\\OUT\\H.ZMD", 0, true, 0},
    };
    // Calls are cleared for each case, so CallsNamed sees only this case's one call. The refusing
    // case comes last, so its scripted 0 cannot reach the cases before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        hostenv::ClearCalls();
        if (c.scripted >= 0) hostenv::ScriptResult("HOUSEREGOUT", c.scripted);
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LEGALFILE", "F", c.path));
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LEGAL_TOUT_1", "TYPF", "3"));
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LEGAL_TOUT_1", "DAY", "2026/03/01"));
        ::DeleteFile(handOver_.c_str());
        if (c.handOver) {
            // Writes an INI section into the hand-over file. HOUSEREGOUT records those bytes as
            // args[4] and appends them after [DSelect], so the section header shows in the record
            // and "0=4" in the output.
            ASSERT_TRUE(::WritePrivateProfileString("LEGAL_TOUT_2", "0", "4", handOver_.c_str()));
        }
        // The call is recorded before the scripted or empty-path refusal, so every case logs
        // exactly one call with five arguments, even when the result is 0. A null db is recorded
        // as "null".
        EXPECT_EQ(HOUSEREGOUT(nullptr, nullptr), c.result);
        const auto calls = hostenv::CallsNamed("HOUSEREGOUT");
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_EQ(calls[0].args.size(), 5u);
        EXPECT_EQ(calls[0].args[1], c.path);
        EXPECT_EQ(calls[0].args[2], "3");
        EXPECT_EQ(calls[0].args[3], "2026/03/01");
        EXPECT_EQ(calls[0].args[4].find("[LEGAL_TOUT_2]") != std::string::npos, c.handOver);
        // Only a non-empty path names a file to check. For H.ZMD, refused by the scripted 0, the
        // file must not exist, because the writer returns before opening the stream.
        if (c.path[0]) {
            const fs::path out = win::MapPath(c.path);
            EXPECT_EQ(fs::exists(out), c.result == 1);
            if (c.result == 1) {
                const std::string text = Read(out);
                EXPECT_NE(text.find(std::string("F=") + c.path), std::string::npos);
                EXPECT_NE(text.find("TYPF=3"), std::string::npos);
                EXPECT_NE(text.find("DAY=2026/03/01"), std::string::npos);
                EXPECT_EQ(text.find("0=4") != std::string::npos, c.handOver);
            }
        }
    }
}

}  // namespace
