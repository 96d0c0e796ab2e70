// Tests of the section-data library stand-in: the data file read and written
// back, a broken file never written over, the deletion of the cursor part,
// the scripted results of the data commands and the conversion of old data.
#include "profiledata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;
// The binder opened in every test; SetUp creates its folder, and each test derives the data file
// path from it through profiledata::DataFile.
constexpr const char* kBinder = "C:\\BINDERS\\PROFILE";

// Each test starts from a reset host environment inside its own temporary host root (root_), with
// kBinder as the open binder.
class ProfileDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset runs first so that calls recorded and results scripted by an earlier test cannot
        // reach CallsNamed or DataCommand here.
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        fs::create_directories(win::MapPath(kBinder));
        hostenv::SetOpenBinder(kBinder, nullptr);
    }
    // Leaves no binder open, so the next test has none until its own SetUp sets one.
    void TearDown() override { hostenv::SetOpenBinder("", nullptr); }
    // Writes raw bytes at the mapped host path after creating its parent folders; used to plant
    // broken data files, the conversion marker and old data files.
    static void Write(const std::string& path, const std::string& bytes) {
        fs::create_directories(win::MapPath(path).parent_path());
        std::ofstream(win::MapPath(path), std::ios::binary) << bytes;
    }
    karvo_testing::TempHostRoot root_;
};

TEST_F(ProfileDataTest, WithoutDataTheLibrarysPacksAndNoParts) {
    XJuodan j;
    EXPECT_EQ(j.PackCnt, 3);
    EXPECT_EQ(j.PackId(0), 1);
    EXPECT_STREQ(j.PackTitle(2), "縦横断計画");
    // A pack number past the library's three gives an empty title rather than a failure.
    EXPECT_STREQ(j.PackTitle(3), "");
    j.SetPackId(1, 0);
    EXPECT_EQ(j.ProRowCnt(), 2);
    EXPECT_STREQ(j.ProName(1, 1), "縦断図作成");
    EXPECT_STREQ(j.ProName(2, 0), "");
    j.SetPackId(3, 0);
    EXPECT_EQ(j.ProRowCnt(), 2);  // three programs, two a row
    EXPECT_STREQ(j.ProName(1, 1), "");
    // With no data file there are no parts for any pack.
    EXPECT_EQ(j.DataCnt(), 0);
    // Nothing to delete: the library refuses.
    EXPECT_EQ(j.DataCommand(nullptr, 120), 0);
    // The refused command must not create the data file either.
    EXPECT_FALSE(fs::exists(win::MapPath(profiledata::DataFile(kBinder))));
}

TEST_F(ProfileDataTest, DataFileRoundTripAndScriptedResults) {
    // One pack and two parts, the second belonging to pack 8, which has no pack line.
    const std::vector<XJuodan::Pack> packs = {{7, "独自", {"計算A"}}};
    const std::vector<XJuodan::Part> parts = {{7, "部分1", "計算A", "2026/01/02"}, {8, "他", "x", "d"}};
    ASSERT_TRUE(profiledata::WriteSectionData(kBinder, packs, parts));
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(profiledata::DataFile(kBinder), bytes));
    // One P line per pack (id, title, then its programs) and one D line per part (pack id, name,
    // program, date), tab-separated and ended by CR LF, with packs before parts.
    EXPECT_EQ(bytes, "P\t7\t独自\t計算A\r\nD\t7\t部分1\t計算A\t2026/01/02\r\nD\t8\t他\tx\td\r\n");
    XJuodan j;
    // Once a readable data file exists, its packs replace the library's three.
    ASSERT_EQ(j.PackCnt, 1);
    j.SetPackId(7, 1);
    // Only the part of the selected pack 7 is counted; the pack 8 part is not.
    ASSERT_EQ(j.DataCnt(), 1);
    EXPECT_STREQ(j.DataName(0), "部分1");
    EXPECT_STREQ(j.DataProName(0), "計算A");
    EXPECT_STREQ(j.DataDate(0), "2026/01/02");
    // An index past the last part gives an empty name.
    EXPECT_STREQ(j.DataName(1), "");
    // With no result scripted, the command answers 1.
    EXPECT_EQ(j.DataCommand(nullptr, 122), 1);
    hostenv::ScriptResult("XJuodan::DataCommand", 4);
    // A result scripted for the name followed by the command number overrides the one for the
    // plain name. Command 122 therefore gets 4 and command 160 gets 0.
    hostenv::ScriptResult("XJuodan::DataCommand 160", 0);
    EXPECT_EQ(j.DataCommand(nullptr, 122), 4);
    EXPECT_EQ(j.DataCommand(nullptr, 160), 0);
    // The log holds all three DataCommand calls of this test, including the unscripted first one.
    const auto calls = hostenv::CallsNamed("XJuodan::DataCommand");
    ASSERT_EQ(calls.size(), 3u);
    // The arguments of the last call include the command 160 and the selected pack 7.
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"0", "160", "7", "awake"}));
}

TEST_F(ProfileDataTest, BrokenFilesAreReportedAndNeverWrittenOver) {
    const struct {
        const char* bytes;
        const char* error;
    } cases[] = {
        {"X\t1\r\n", "line 1: neither a pack nor a data part"},
        {"P\t1\tA\r\nP\t1\tB\r\n", "line 2: a pack id given twice"},
        {"P\tx\tA\r\n", "line 1: a pack without its id and title"},
        {"D\t1\tA\tB\r\n", "line 1: a data part without its four fields"},
        {"P\t0\tA\r\n", "line 1: a pack without its id and title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<XJuodan::Pack> packs;
        std::vector<XJuodan::Part> parts;
        std::string error;
        // Parse names the first broken line with its number and leaves both lists empty rather
        // than returning a partial result.
        EXPECT_FALSE(profiledata::Parse(c.bytes, packs, parts, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(packs.empty() && parts.empty());
    }
    // A D line without its date field makes this file unreadable. The marker and an old data file
    // are placed beside it.
    Write(profiledata::DataFile(kBinder), "P\t1\tA\r\nD\t1\tp\tq\r\n");
    Write(std::string(kBinder) + "\\ConvStt.Go", "");
    Write(std::string(kBinder) + "\\Jodan\\Judan_lv.db", "old");
    XJuodan j;
    EXPECT_EQ(j.PackCnt, 3);  // the library's own
    j.SetPackId(1, 1);
    // The unreadable file contributes no parts.
    EXPECT_EQ(j.DataCnt(), 0);
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(profiledata::DataFile(kBinder), bytes));
    // The unreadable file is kept byte for byte and is never written over.
    EXPECT_EQ(bytes, "P\t1\tA\r\nD\t1\tp\tq\r\n");
    EXPECT_TRUE(fs::exists(win::MapPath(std::string(kBinder) + "\\ConvStt.Go")));  // left for a readable file
}

TEST_F(ProfileDataTest, ConversionAddsAPartPerOldFileOnce) {
    // The marker together with the two old files under Jodan leads to conversion when XJuodan
    // reads the binder.
    Write(std::string(kBinder) + "\\ConvStt.Go", "");
    Write(std::string(kBinder) + "\\Jodan\\Judan_lv.db", "old");
    Write(std::string(kBinder) + "\\Jodan\\Judan_ts.db", "old");
    {
        XJuodan j;
        j.SetPackId(1, 1);
        // Conversion gives one part per old file, in the order checked here.
        ASSERT_EQ(j.DataCnt(), 2);
        EXPECT_STREQ(j.DataName(0), "縦断観測(レベル)");
        EXPECT_STREQ(j.DataName(1), "縦断観測(ＴＳ)");
        EXPECT_STREQ(j.DataProName(1), "縦断観測");
    }
    // Conversion deletes the marker once it has finished.
    EXPECT_FALSE(fs::exists(win::MapPath(std::string(kBinder) + "\\ConvStt.Go")));
    // A second object finds no marker, so the two parts come from the data file already written,
    // and Convert is logged only once across both objects.
    XJuodan again;
    again.SetPackId(1, 1);
    EXPECT_EQ(again.DataCnt(), 2);
    EXPECT_EQ(hostenv::CallsNamed("XJuodan::Convert").size(), 1u);
}

}  // namespace
