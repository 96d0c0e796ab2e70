// Tests of the real-estate number editor's record files: the reader takes
// only a file whose size is exactly its count of records, the loader never
// fills more than the count it announced, a save is read back whole, and a
// full disk fails a save without touching the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "buildingdb/estatefile.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

std::string Header(uint32_t count) {
    std::string h = "FUDO";
    for (int s = 0; s < 32; s += 8) h += static_cast<char>((count >> s) & 0xFF);
    return h;
}

FUDOREC Rec(int group, const char* name, const char* number) {
    FUDOREC r{};
    r.group = group;
    std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name - 1));
    std::memcpy(r.number, number, std::min(std::strlen(number), sizeof r.number - 1));
    return r;
}

std::string Bytes(const std::vector<FUDOREC>& records) {
    return Header(static_cast<uint32_t>(records.size())) +
           std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(FUDOREC));
}

TEST(EstateRecords, OnlyAFileOfExactlyItsRecordsIsRead) {
    const std::string two = Bytes({Rec(1, "見本町1番", "1234567890123"), Rec(2, "見本町2番", "")});
    std::string unterminated = Header(1) + std::string(60, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        size_t count;
    } const cases[] = {
        {"two records", two, true, 2},
        {"no record", Header(0), true, 0},
        {"one byte short", two.substr(0, two.size() - 1), false, 0},
        {"one byte over", two + "x", false, 0},
        {"count larger than the file", Header(3) + two.substr(8), false, 0},
        {"count past the limit", Header(estatefile::kMaxRecords + 1), false, 0},
        {"wrong magic", "FUDX" + two.substr(4), false, 0},
        {"shorter than the header", "FUD", false, 0},
        {"texts without terminator", unterminated, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FUDOREC> out;
        EXPECT_EQ(estatefile::ParseRecords(c.bytes, out), c.ok);
        ASSERT_EQ(out.size(), c.count);
        for (const FUDOREC& r : out) {
            EXPECT_EQ(r.name[sizeof r.name - 1], '\0');
            EXPECT_EQ(r.number[sizeof r.number - 1], '\0');
        }
    }
    std::vector<FUDOREC> out;
    ASSERT_TRUE(estatefile::ParseRecords(two, out));
    EXPECT_STREQ(out[0].name, "見本町1番");
    EXPECT_STREQ(out[0].number, "1234567890123");
    EXPECT_EQ(out[1].group, 2);
}

class EstateRecordFiles : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        std::filesystem::create_directories(win::MapPath("C:\\BINDERS\\E"));
        hostenv::SetOpenBinder("C:\\BINDERS\\E", nullptr);
    }
    void TearDown() override {
        win::ClearFaultPlan();
        hostenv::SetOpenBinder("", nullptr);
    }
    karvo_testing::TempHostRoot root_;
};

// Every file of the stand-in is written through the platform file layer: a
// full disk fails the record file and the number file alike, and each keeps
// what it held.
TEST_F(EstateRecordFiles, AFullDiskFailsEverySaveAndKeepsTheFiles) {
    const std::vector<FUDOREC> before = {Rec(3, "見本町3番", "")};
    ASSERT_EQ(FUDOFILESAVE(1, before.data(), 0), 1);
    ASSERT_TRUE(estatefile::Write("C:\\BINDERS\\E", {{{0, 3}, "land"}}));
    std::string records, numbers;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(0), records));
    ASSERT_TRUE(win::ReadWholeFile("C:\\BINDERS\\E\\estate.txt", numbers));
    win::FaultPlan plan;
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    // Records without numbers change only the record file.
    const std::vector<FUDOREC> after = {Rec(3, "見本町3番", ""), Rec(4, "見本町4番", "")};
    EXPECT_EQ(FUDOFILESAVE(2, after.data(), 0), 0);
    EXPECT_FALSE(estatefile::Write("C:\\BINDERS\\E", {{{0, 4}, "other"}}));
    win::ClearFaultPlan();
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(0), bytes));
    EXPECT_EQ(bytes, records);
    ASSERT_TRUE(win::ReadWholeFile("C:\\BINDERS\\E\\estate.txt", bytes));
    EXPECT_EQ(bytes, numbers);
}

TEST_F(EstateRecordFiles, SaveLoadMergeAndDelete) {
    EXPECT_EQ(FUDOFILELOAD_CNT(0), 0);  // no file
    const std::vector<FUDOREC> saved = {Rec(3, "見本町3番", "3333333333333"), Rec(9, "消えた地番", "9")};
    ASSERT_EQ(FUDOFILESAVE(2, saved.data(), 0), 1);
    EXPECT_EQ(FUDOFILELOAD_CNT(1), 0);  // kinds are files of their own
    ASSERT_EQ(FUDOFILELOAD_CNT(0), 2);
    std::vector<FUDOREC> stored(2);
    ASSERT_EQ(FUDOFILELOAD(stored.data(), 0), 2);
    EXPECT_STREQ(stored[0].number, "3333333333333");

    // Numbers go over by full name, whatever the group number is now.
    std::vector<FUDOREC> fresh = {Rec(1, "見本町1番", ""), Rec(2, "見本町3番", "")};
    FUDOMARGE(2, stored.data(), 2, fresh.data());
    EXPECT_STREQ(fresh[0].number, "");
    EXPECT_STREQ(fresh[1].number, "3333333333333");
    EXPECT_EQ(fresh[1].group, 2);

    // A file that grew since its count was read fills nothing.
    ASSERT_EQ(FUDOFILELOAD_CNT(0), 2);
    const std::vector<FUDOREC> three = {saved[0], saved[1], Rec(4, "見本町4番", "")};
    ASSERT_EQ(FUDOFILESAVE(3, three.data(), 0), 1);
    std::vector<FUDOREC> two(2);
    EXPECT_EQ(FUDOFILELOAD(two.data(), 0), 0);

    EXPECT_EQ(FUDOFILEDELETE(0), 1);
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(estatefile::RecordFilePath(0))));
    EXPECT_EQ(FUDOFILEDELETE(0), 1);  // already gone
    EXPECT_EQ(FUDOFILESAVE(-1, nullptr, 0), 0);
}

// A stored number goes back only to the record of its own parcel. The two
// long names agree in their first 41 bytes, all the record's field keeps.
TEST(EstateRecords, AStoredNumberGoesOnlyToTheRecordOfItsParcel) {
    const char* const p5 = "北海道見本郡見本町大字見本字見本沢一丁目1234番5";
    const char* const p6 = "北海道見本郡見本町大字見本字見本沢一丁目1234番6";
    ASSERT_EQ(std::strncmp(Rec(1, p5, "").name, Rec(1, p6, "").name, sizeof(FUDOREC::name)), 0);
    struct Case {
        const char* what;
        std::vector<FUDOREC> stored, fresh;
        std::vector<std::string> numbers;  // of the fresh records after the merge
    } cases[] = {
        {"cut names, one numbered",
         {Rec(1, p5, "1111111111111"), Rec(2, p6, "")},
         {Rec(1, p5, ""), Rec(2, p6, "")},
         {"1111111111111", ""}},
        {"cut names, both numbered",
         {Rec(1, p5, "1111111111111"), Rec(2, p6, "2222222222222")},
         {Rec(1, p5, ""), Rec(2, p6, "")},
         {"1111111111111", "2222222222222"}},
        {"cut names renumbered", {Rec(5, p5, "1111111111111")}, {Rec(4, p5, ""), Rec(6, p6, "")}, {"", ""}},
        {"name renumbered",
         {Rec(5, "見本町5番", "5555")},
         {Rec(4, "見本町5番", ""), Rec(5, "見本町6番", "")},
         {"5555", ""}},
        {"group of a gone parcel", {Rec(2, "消えた地番", "9999")}, {Rec(2, "見本町2番", "")}, {""}},
        {"name stored twice",
         {Rec(1, "見本町1番", "1111"), Rec(2, "見本町1番", "2222")},
         {Rec(3, "見本町1番", "")},
         {""}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        FUDOMARGE(static_cast<int>(c.stored.size()), c.stored.data(), static_cast<int>(c.fresh.size()),
                  c.fresh.data());
        std::vector<std::string> numbers;
        for (const FUDOREC& r : c.fresh) numbers.emplace_back(r.number);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// A record file that cannot be removed (read-only) is answered 0 and stays.
TEST_F(EstateRecordFiles, ARecordFileThatCannotBeRemovedIsAnsweredAndStays) {
    const std::vector<FUDOREC> saved = {Rec(3, "見本町3番", "")};
    ASSERT_EQ(FUDOFILESAVE(1, saved.data(), 0), 1);
    const auto file = win::MapPath(estatefile::RecordFilePath(0));
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(FUDOFILEDELETE(0), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// The numbers a save carries are the ones the registration writers look up;
// a number cleared in the editor goes, numbers the save does not name stay.
TEST_F(EstateRecordFiles, SavedNumbersAreTheWritersNumbers) {
    ASSERT_TRUE(estatefile::Write("C:\\BINDERS\\E", {{{2, 5}, "5555"}, {{2, 7}, "7777"}, {{0, 3}, "land"}}));
    auto find = [](int kind, int record) {
        const long h = FUDOFINDSTART(kind);
        char buf[256] = {};
        FUDOFINDID(h, record, buf);
        FUDOFINDEND(h);
        return std::string(buf);
    };
    const std::vector<FUDOREC> first = {Rec(3, "101", "4600000000003"), Rec(5, "102", "")};
    ASSERT_EQ(FUDOFILESAVE(2, first.data(), 2), 1);
    EXPECT_EQ(find(2, 3), "4600000000003");
    EXPECT_EQ(find(2, 5), "5555");  // never stored by the editor: kept
    EXPECT_EQ(find(2, 7), "7777");
    EXPECT_EQ(find(0, 3), "land");
    // Cleared after it was stored: removed; changed: replaced.
    const std::vector<FUDOREC> second = {Rec(3, "101", ""), Rec(5, "102", "4600000000005")};
    ASSERT_EQ(FUDOFILESAVE(2, second.data(), 2), 1);
    EXPECT_EQ(find(2, 3), "");
    EXPECT_EQ(find(2, 5), "4600000000005");
    EXPECT_EQ(find(2, 7), "7777");
    EXPECT_EQ(find(0, 3), "land");
    // A number that would break the file's lines saves nothing.
    const std::vector<FUDOREC> bad = {Rec(5, "102", "1\t2")};
    EXPECT_EQ(FUDOFILESAVE(1, bad.data(), 2), 0);
    EXPECT_EQ(find(2, 5), "4600000000005");
    ASSERT_EQ(FUDOFILELOAD_CNT(2), 2);
}

}  // namespace
