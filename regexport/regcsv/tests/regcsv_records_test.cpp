// Tests of the record members: the keys and rows each family writes for the
// case indexes that change them, count rows, gaps in floor lists, the level
// indexes, applicant merging, and the members' answers without a usable writer.
#include <functional>
#include <vector>

#include "regcsv_fixture.h"

namespace regcsv_test {
namespace {

// One table entry: the object is started with kind and case_index, the calls run, and the file
// must then hold the five header rows, whose #jiken_type is case_name, followed by rows; what only
// labels the trace.
struct KeyCase {
    const char* what;
    unsigned char kind;
    unsigned char case_index;
    const char* case_name;
    // Each call inside checks its own answer with EXPECT_EQ, so a refused member shows up here as
    // well as in the compared file.
    std::function<void(RegCsv&)> calls;
    // Only the data rows. Header builds the rest from case_name, so a wrong case name and a wrong
    // key fail in the same comparison.
    std::string rows;
};

// Each entry picks a case index whose keys differ from the others: a level prefix such as 分筆前, a
// key family dropped, plain keys instead of numbered ones, or rows reordered.
std::vector<KeyCase> KeyCases() {
    return {
        {"land 分筆: the land before the split, then its split parts", 0, 4, "分筆",
         [](RegCsv& c) {
             // The count row 【土地〈数〉】 comes first. The land that follows is numbered 〈1〉.
             EXPECT_EQ(c.Save_LandCount(1), 1);
             // Under 分筆 the land's items are keyed under 分筆前. The empty string and the null items
             // write no row, so only five rows appear.
             EXPECT_EQ(c.Save_Land("1234567890123", "甲市乙町", "12", "宅地", "300.00", nullptr, "", nullptr, nullptr), 1);
             // The second level is 分筆後 here; its count row sits under the current land 〈1〉.
             EXPECT_EQ(c.Save_Land_SubCount(2), 1);
             EXPECT_EQ(c.Save_Land_Sub("イ", "甲市乙町", "12-1", "宅地", "200.00"), 1);
             // A null 所在 and an empty 地目 are skipped, so part 〈2〉 has only 分割符号, 地番 and 地積.
             EXPECT_EQ(c.Save_Land_Sub("ロ", nullptr, "12-2", "", "100.00"), 1);
         },
         Row("【土地〈数〉】", "1") + Row("【土地〈1〉・分筆前・不動産番号】", "1234567890123") +
             Row("【土地〈1〉・分筆前・所在】", "甲市乙町") + Row("【土地〈1〉・分筆前・地番】", "12") +
             Row("【土地〈1〉・分筆前・地目】", "宅地") + Row("【土地〈1〉・分筆前・地積】", "300.00") +
             Row("【土地〈1〉・分筆後〈数〉】", "2") + Row("【土地〈1〉・分筆後〈1〉・分割符号】", "イ") +
             Row("【土地〈1〉・分筆後〈1〉・所在】", "甲市乙町") + Row("【土地〈1〉・分筆後〈1〉・地番】", "12-1") +
             Row("【土地〈1〉・分筆後〈1〉・地目】", "宅地") + Row("【土地〈1〉・分筆後〈1〉・地積】", "200.00") +
             Row("【土地〈1〉・分筆後〈2〉・分割符号】", "ロ") + Row("【土地〈1〉・分筆後〈2〉・地番】", "12-2") +
             Row("【土地〈1〉・分筆後〈2〉・地積】", "100.00")},
        {"land 分合筆: merged parts and merge targets share the third level; an empty land keeps its number", 0, 5,
         "分合筆",
         [](RegCsv& c) {
             // Count 2, then two lands. The second land has no items and writes no row, yet it
             // still takes number 〈2〉, as the 分筆後 rows under 土地〈2〉 show.
             EXPECT_EQ(c.Save_LandCount(2), 1);
             EXPECT_EQ(c.Save_Land(nullptr, nullptr, "5", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
             // Under 分合筆 the third level is 合筆部分, nested in the current land 〈1〉.
             EXPECT_EQ(c.Save_Land_SubSubCount(2), 1);
             EXPECT_EQ(c.Save_Land_SubSub("A", "10.00"), 1);
             EXPECT_EQ(c.Save_Land_SubSub("B", "20.00"), 1);
             // Every item is null, so nothing is written, but the land index still moves on to
             // 〈2〉.
             EXPECT_EQ(c.Save_Land(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
             EXPECT_EQ(c.Save_Land_SubCount(1), 1);
             EXPECT_EQ(c.Save_Land_Sub(nullptr, nullptr, "6-1", nullptr, nullptr), 1);
             // The fourth level becomes the top-level family 合筆地 with its own count, not a key
             // nested under 土地.
             EXPECT_EQ(c.Save_Land_SubSubSubCount(1), 1);
             EXPECT_EQ(c.Save_Land_SubSubSub("999", "甲市", "7", "畑", "50.00", "80.00"), 1);
         },
         Row("【土地〈数〉】", "2") + Row("【土地〈1〉・分筆前・地番】", "5") + Row("【土地〈1〉・合筆部分〈数〉】", "2") +
             Row("【土地〈1〉・合筆部分〈1〉・分割符号】", "A") + Row("【土地〈1〉・合筆部分〈1〉・地積】", "10.00") +
             Row("【土地〈1〉・合筆部分〈2〉・分割符号】", "B") + Row("【土地〈1〉・合筆部分〈2〉・地積】", "20.00") +
             Row("【土地〈2〉・分筆後〈数〉】", "1") + Row("【土地〈2〉・分筆後〈1〉・地番】", "6-1") +
             Row("【合筆地〈数〉】", "1") + Row("【合筆地〈1〉・不動産番号】", "999") + Row("【合筆地〈1〉・所在】", "甲市") +
             Row("【合筆地〈1〉・地番】", "7") + Row("【合筆地〈1〉・地目】", "畑") + Row("【合筆地〈1〉・地積】", "50.00") +
             Row("【合筆地〈1〉・変更後地積】", "80.00")},
        {"land 地積更正: every item in order, no 分筆前", 0, 1, "地積更正",
         [](RegCsv& c) {
             // No count call, yet the key is still 土地〈1〉. All nine items are written in argument
             // order, and 分筆前 appears only for 分筆 and 分合筆.
             EXPECT_EQ(c.Save_Land("N1", "S1", "L1", "C1", "A1", "S2", "L2", "C2", "A2"), 1);
         },
         Row("【土地〈1〉・不動産番号】", "N1") + Row("【土地〈1〉・所在】", "S1") + Row("【土地〈1〉・地番】", "L1") +
             Row("【土地〈1〉・地目】", "C1") + Row("【土地〈1〉・地積】", "A1") + Row("【土地〈1〉・変更後所在】", "S2") +
             Row("【土地〈1〉・変更後地番】", "L2") + Row("【土地〈1〉・変更後地目】", "C2") +
             Row("【土地〈1〉・変更後地積】", "A2")},
        {"building 建物表題: numbered, no 分割符号 or 地番, floor list with a gap", 1, 0, "建物表題",
         [](RegCsv& c) {
             // The empty middle floor writes no row. 〈数〉 is the array length 3, so 〈1〉 and 〈3〉
             // appear and 〈2〉 does not.
             const char* floors[] = {"50.00", "", "30.00"};
             const char* annex[] = {"5.00"};
             EXPECT_EQ(c.Save_FBuildCount(1), 1);
             // The arguments are 不動産番号, 所在, 家屋番号, 地番, 分割符号, 種類, 構造, floor count and floors. Under
             // 建物表題 the 地番 "12" and 分割符号 "ハ" write no row.
             EXPECT_EQ(c.Save_FBuild("B-1", "甲市", "12番の1", "12", "ハ", "居宅", "木造瓦葺2階建", 3, floors), 1);
             EXPECT_EQ(c.Save_FBuild_SubCount(1), 1);
             EXPECT_EQ(c.Save_FBuild_Sub("1", "物置", "木造", 1, annex), 1);
         },
         Row("【建物〈数〉】", "1") + Row("【建物〈1〉・不動産番号】", "B-1") + Row("【建物〈1〉・所在】", "甲市") +
             Row("【建物〈1〉・家屋番号】", "12番の1") + Row("【建物〈1〉・種類】", "居宅") +
             Row("【建物〈1〉・構造】", "木造瓦葺2階建") + Row("【建物〈1〉・床面積〈数〉】", "3") +
             Row("【建物〈1〉・床面積〈1〉】", "50.00") + Row("【建物〈1〉・床面積〈3〉】", "30.00") +
             Row("【建物〈1〉・附属〈数〉】", "1") + Row("【建物〈1〉・附属〈1〉・符号】", "1") +
             Row("【建物〈1〉・附属〈1〉・種類】", "物置") + Row("【建物〈1〉・附属〈1〉・構造】", "木造") +
             Row("【建物〈1〉・附属〈1〉・床面積〈数〉】", "1") + Row("【建物〈1〉・附属〈1〉・床面積〈1〉】", "5.00")},
        {"building 建物表示変更: one plain 建物, no count row, no 地番", 1, 1, "建物表示変更",
         [](RegCsv& c) {
             // A null first floor with count 2 gives 床面積〈数〉 2 and only the 〈2〉 row.
             const char* annex[] = {nullptr, "12.00"};
             // Under 建物表示変更 the count still answers 1 but writes no row, and the keys are plain 建物
             // with no index.
             EXPECT_EQ(c.Save_FBuildCount(2), 1);
             // The empty 不動産番号 writes no row. Count 0 with null floors writes no 床面積 rows at all,
             // not even 〈数〉.
             EXPECT_EQ(c.Save_FBuild("", "甲市", "5番", "5", "ロ", "居宅", "木造", 0, nullptr), 1);
             EXPECT_EQ(c.Save_FBuild_SubCount(1), 1);
             // The attached buildings keep their own numbering even under an unnumbered building.
             EXPECT_EQ(c.Save_FBuild_Sub("1", "車庫", "鉄骨造", 2, annex), 1);
         },
         Row("【建物・所在】", "甲市") + Row("【建物・家屋番号】", "5番") + Row("【建物・種類】", "居宅") +
             Row("【建物・構造】", "木造") + Row("【建物・附属〈数〉】", "1") + Row("【建物・附属〈1〉・符号】", "1") +
             Row("【建物・附属〈1〉・種類】", "車庫") + Row("【建物・附属〈1〉・構造】", "鉄骨造") +
             Row("【建物・附属〈1〉・床面積〈数〉】", "2") + Row("【建物・附属〈1〉・床面積〈2〉】", "12.00")},
        {"building 建物分割: 分割符号 before 地番, buildings numbered", 1, 3, "建物分割",
         [](RegCsv& c) {
             EXPECT_EQ(c.Save_FBuildCount(2), 1);
             // 地番 comes before 分割符号 in the arguments, but the rows put 分割符号 first, then 地番, then
             // 家屋番号.
             EXPECT_EQ(c.Save_FBuild(nullptr, nullptr, "8番", "8", "イ", nullptr, nullptr, 0, nullptr), 1);
             EXPECT_EQ(c.Save_FBuild(nullptr, nullptr, "8番の2", "8", "ロ", nullptr, nullptr, 0, nullptr), 1);
         },
         Row("【建物〈数〉】", "2") + Row("【建物〈1〉・分割符号】", "イ") + Row("【建物〈1〉・地番】", "8") +
             Row("【建物〈1〉・家屋番号】", "8番") + Row("【建物〈2〉・分割符号】", "ロ") + Row("【建物〈2〉・地番】", "8") +
             Row("【建物〈2〉・家屋番号】", "8番の2")},
        {"building 建物合併: 地番 without 分割符号, plain 建物", 1, 4, "建物合併",
         [](RegCsv& c) {
             // With no count call, 建物合併 writes plain 建物 keys. 地番 is written but 分割符号 is not.
             EXPECT_EQ(c.Save_FBuild(nullptr, nullptr, "3番", "3", "イ", nullptr, nullptr, 0, nullptr), 1);
         },
         Row("【建物・地番】", "3") + Row("【建物・家屋番号】", "3番")},
        {"divided 区分合体: plain 区分建物, no unit count row, attached buildings numbered", 2, 1, "区分合体",
         [](RegCsv& c) {
             const char* whole[] = {"500.00", "480.00"};
             const char* unit[] = {"60.00"};
             const char* annex[] = {"5.00"};
             // The one-building row family takes 所在, 建物名称, 構造 and a floor list. It has no index,
             // since there is only one.
             EXPECT_EQ(c.Save_KBuild_T("甲市", "サンハイツ", "鉄筋コンクリート造陸屋根5階建", 2, whole), 1);
             EXPECT_EQ(c.Save_KBuild_SCount(1), 1);
             EXPECT_EQ(c.Save_KBuild_S("甲市1番", "宅地", "1000.00", "所有権"), 1);
             // Under 区分合体 the unit count answers 1, writes no row, and leaves the units as plain
             // 区分建物.
             EXPECT_EQ(c.Save_KBuild_KCount(1), 1);
             // The last argument, 敷地権割合, is written after the floor rows.
             EXPECT_EQ(c.Save_KBuild_K("K-1", "1番の101", "101", "居宅", "鉄筋コンクリート造1階建", 1, unit,
                                       "10000分の600"),
                       1);
             EXPECT_EQ(c.Save_KBuild_K_SubCount(1), 1);
             // The attached building's own 敷地権割合, its last argument, closes its rows.
             EXPECT_EQ(c.Save_KBuild_K_Sub("1", "倉庫", "鉄筋コンクリート造", 1, annex, "10000分の10"), 1);
         },
         Row("【一棟建物・所在】", "甲市") + Row("【一棟建物・建物名称】", "サンハイツ") +
             Row("【一棟建物・構造】", "鉄筋コンクリート造陸屋根5階建") + Row("【一棟建物・床面積〈数〉】", "2") +
             Row("【一棟建物・床面積〈1〉】", "500.00") + Row("【一棟建物・床面積〈2〉】", "480.00") +
             Row("【敷地〈数〉】", "1") + Row("【敷地〈1〉・所在地番】", "甲市1番") + Row("【敷地〈1〉・地目】", "宅地") +
             Row("【敷地〈1〉・地積】", "1000.00") + Row("【敷地〈1〉・敷地権種類】", "所有権") +
             Row("【区分建物・不動産番号】", "K-1") + Row("【区分建物・家屋番号】", "1番の101") +
             Row("【区分建物・建物名称】", "101") + Row("【区分建物・種類】", "居宅") +
             Row("【区分建物・構造】", "鉄筋コンクリート造1階建") + Row("【区分建物・床面積〈数〉】", "1") +
             Row("【区分建物・床面積〈1〉】", "60.00") + Row("【区分建物・敷地権割合】", "10000分の600") +
             Row("【区分建物・附属〈数〉】", "1") + Row("【区分建物・附属〈1〉・符号】", "1") +
             Row("【区分建物・附属〈1〉・種類】", "倉庫") + Row("【区分建物・附属〈1〉・構造】", "鉄筋コンクリート造") +
             Row("【区分建物・附属〈1〉・床面積〈数〉】", "1") + Row("【区分建物・附属〈1〉・床面積〈1〉】", "5.00") +
             Row("【区分建物・附属〈1〉・敷地権割合】", "10000分の10")},
        {"divided 区分表題: units numbered, each count restarts the attached buildings", 2, 0, "区分表題",
         [](RegCsv& c) {
             // Under 区分表題 the units get a count row and indexes.
             EXPECT_EQ(c.Save_KBuild_KCount(2), 1);
             // Null items write nothing, but 家屋番号 alone still makes a row under 区分建物〈1〉.
             EXPECT_EQ(c.Save_KBuild_K(nullptr, "101", nullptr, nullptr, nullptr, 0, nullptr, nullptr), 1);
             EXPECT_EQ(c.Save_KBuild_K_SubCount(1), 1);
             EXPECT_EQ(c.Save_KBuild_K_Sub("1", nullptr, nullptr, 0, nullptr, nullptr), 1);
             EXPECT_EQ(c.Save_KBuild_K(nullptr, "102", nullptr, nullptr, nullptr, 0, nullptr, nullptr), 1);
             // A new attached count under unit 〈2〉 restarts the attached numbering at 〈1〉.
             EXPECT_EQ(c.Save_KBuild_K_SubCount(2), 1);
             EXPECT_EQ(c.Save_KBuild_K_Sub("1", nullptr, nullptr, 0, nullptr, nullptr), 1);
             EXPECT_EQ(c.Save_KBuild_K_Sub("2", nullptr, nullptr, 0, nullptr, nullptr), 1);
         },
         Row("【区分建物〈数〉】", "2") + Row("【区分建物〈1〉・家屋番号】", "101") +
             Row("【区分建物〈1〉・附属〈数〉】", "1") + Row("【区分建物〈1〉・附属〈1〉・符号】", "1") +
             Row("【区分建物〈2〉・家屋番号】", "102") + Row("【区分建物〈2〉・附属〈数〉】", "2") +
             Row("【区分建物〈2〉・附属〈1〉・符号】", "1") + Row("【区分建物〈2〉・附属〈2〉・符号】", "2")},
        {"registry office and date; empty ones write nothing", 2, 2, "その他（区分）",
         [](RegCsv& c) {
             // Empty and null values answer 1 and write nothing. The later non-empty calls then
             // each write one row.
             EXPECT_EQ(c.Save_Toukisyo(""), 1);
             EXPECT_EQ(c.Save_Day(nullptr), 1);
             EXPECT_EQ(c.Save_Toukisyo("甲地方法務局"), 1);
             EXPECT_EQ(c.Save_Day("令和8年3月1日"), 1);
             // Save_Client answers 1 but adds no row to the file.
             EXPECT_EQ(c.Save_Client("住所", "氏名", "肩書", "代表者"), 1);
         },
         Row("【管轄登記所】", "甲地方法務局") + Row("【図面作成日付】", "令和8年3月1日")},
    };
}

TEST_F(RegCsvTest, EachFamilyWritesItsKeysForEachCaseIndex) {
    for (const KeyCase& c : KeyCases()) {
        SCOPED_TRACE(c.what);
        RegCsv csv("C:\\out.zmd");
        // A fresh object for each entry, so counters and levels from one case cannot leak into the
        // next.
        ASSERT_EQ(csv.Save_Start(c.kind, c.case_index), 1);
        c.calls(csv);
        EXPECT_EQ(Written(csv), Header(c.case_name) + c.rows);
    }
}

TEST_F(RegCsvTest, CountsOfZeroOrLessWriteNothingAndKeepTheLevel) {
    using Count = int (RegCsv::*)(int);
    const std::vector<std::pair<const char*, Count>> members = {
        {"Save_LandCount", &RegCsv::Save_LandCount},
        {"Save_Land_SubCount", &RegCsv::Save_Land_SubCount},
        {"Save_Land_SubSubCount", &RegCsv::Save_Land_SubSubCount},
        {"Save_Land_SubSubSubCount", &RegCsv::Save_Land_SubSubSubCount},
        {"Save_FBuildCount", &RegCsv::Save_FBuildCount},
        {"Save_FBuild_SubCount", &RegCsv::Save_FBuild_SubCount},
        {"Save_KBuild_SCount", &RegCsv::Save_KBuild_SCount},
        {"Save_KBuild_KCount", &RegCsv::Save_KBuild_KCount},
        {"Save_KBuild_K_SubCount", &RegCsv::Save_KBuild_K_SubCount},
    };
    for (const auto& [name, member] : members) {
        for (int count : {0, -1}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(count));
            RegCsv csv("C:\\out.zmd");
            ASSERT_EQ(csv.Save_Start(0, 0), 1);
            // The whole file is compared before and after, so a partial count row would show.
            const std::string before = Written(csv);
            EXPECT_EQ((csv.*member)(count), 0);
            EXPECT_EQ(Written(csv), before);
        }
    }
    // A refused count does not restart the numbering.
    RegCsv csv("C:\\out.zmd");
    ASSERT_EQ(csv.Save_Start(0, 0), 1);
    // Under 土地表題 the first land, with no count call, is numbered 〈1〉.
    csv.Save_Land(nullptr, nullptr, "1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The refused zero count does not reset the index: the next land becomes 〈2〉, not 〈1〉.
    EXPECT_EQ(csv.Save_LandCount(0), 0);
    csv.Save_Land(nullptr, nullptr, "2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Written(csv), Header("土地表題") + Row("【土地〈1〉・地番】", "1") + Row("【土地〈2〉・地番】", "2"));
}

// Applicants are gathered by Save_Set_Sinseinin and written only by Save_Out_Sinseinin.
TEST_F(RegCsvTest, ApplicantsWithTheSameNameMergeAndFillOnlyMissingFields) {
    RegCsv csv("C:\\out.zmd");
    ASSERT_EQ(csv.Save_Start(2, 0), 1);
    // With the list still empty the member answers 1 and writes nothing, not even a count row.
    EXPECT_EQ(csv.Save_Out_Sinseinin(), 1);  // nobody collected yet: no row
    // The empty share counts as absent, so a later applicant of the same name can fill it.
    EXPECT_EQ(csv.Save_Set_Sinseinin("甲市1番", nullptr, "", "山田太郎", nullptr, nullptr), 1);
    // The same name merges into applicant 1. Only the absent code and share are taken, and the
    // address 乙市2番 is dropped because 甲市1番 is already there.
    EXPECT_EQ(csv.Save_Set_Sinseinin("乙市2番", "12345678901", "2分の1", "山田太郎", nullptr, nullptr), 1);
    // The share is already set from the previous call, so 3分の1 is ignored.
    EXPECT_EQ(csv.Save_Set_Sinseinin(nullptr, nullptr, "3分の1", "山田太郎", nullptr, nullptr), 1);
    // Applicants without a name never merge.
    EXPECT_EQ(csv.Save_Set_Sinseinin("丙市3番", nullptr, nullptr, "", nullptr, nullptr), 1);
    // An empty name and a null name both count as no name, so these two stay separate even with
    // the same address.
    EXPECT_EQ(csv.Save_Set_Sinseinin("丙市3番", nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    // The fifth and sixth arguments fill 代表者肩書 and 代表者氏名.
    EXPECT_EQ(csv.Save_Set_Sinseinin("丁市4番", nullptr, "2分の1", "株式会社甲", "代表取締役", "鈴木一郎"), 1);
    EXPECT_EQ(csv.Save_Out_Sinseinin(), 1);
    // Count 4 is the merged 山田太郎, the two nameless applicants and the company. Each applicant's
    // rows follow the field order, and absent fields are skipped.
    const std::string applicants =
        Row("【申請人〈数〉】", "4") + Row("【申請人〈1〉・住所】", "甲市1番") +
        Row("【申請人〈1〉・住民票コード】", "12345678901") + Row("【申請人〈1〉・持分】", "2分の1") +
        Row("【申請人〈1〉・氏名】", "山田太郎") + Row("【申請人〈2〉・住所】", "丙市3番") +
        Row("【申請人〈3〉・住所】", "丙市3番") + Row("【申請人〈4〉・住所】", "丁市4番") +
        Row("【申請人〈4〉・持分】", "2分の1") + Row("【申請人〈4〉・氏名】", "株式会社甲") +
        Row("【申請人〈4〉・代表者肩書】", "代表取締役") + Row("【申請人〈4〉・代表者氏名】", "鈴木一郎");
    EXPECT_EQ(Written(csv), Header("区分表題") + applicants);
    // Writing them does not empty the list.
    EXPECT_EQ(csv.Save_Out_Sinseinin(), 1);
    EXPECT_EQ(Written(csv), Header("区分表題") + applicants + applicants);
}

// Every member that needs the writer, called through a uniform signature.
std::vector<std::pair<const char*, std::function<int(RegCsv&)>>> WriterMembers() {
    // The arguments are arbitrary non-empty values: without a writer, or after a failed write, the
    // answer must be 0 whatever they hold.
    return {
        {"_WriteSub", [](RegCsv& c) { return c._WriteSub("a", "b", "c", "d"); }},
        {"Save_LandCount", [](RegCsv& c) { return c.Save_LandCount(1); }},
        {"Save_Land", [](RegCsv& c) { return c.Save_Land("1", "2", "3", "4", "5", "6", "7", "8", "9"); }},
        {"Save_Land_SubCount", [](RegCsv& c) { return c.Save_Land_SubCount(1); }},
        {"Save_Land_Sub", [](RegCsv& c) { return c.Save_Land_Sub("1", "2", "3", "4", "5"); }},
        {"Save_Land_SubSubCount", [](RegCsv& c) { return c.Save_Land_SubSubCount(1); }},
        {"Save_Land_SubSub", [](RegCsv& c) { return c.Save_Land_SubSub("1", "2"); }},
        {"Save_Land_SubSubSubCount", [](RegCsv& c) { return c.Save_Land_SubSubSubCount(1); }},
        {"Save_Land_SubSubSub", [](RegCsv& c) { return c.Save_Land_SubSubSub("1", "2", "3", "4", "5", "6"); }},
        {"Save_FBuildCount", [](RegCsv& c) { return c.Save_FBuildCount(1); }},
        {"Save_FBuild", [](RegCsv& c) { return c.Save_FBuild("1", "2", "3", "4", "5", "6", "7", 0, nullptr); }},
        {"Save_FBuild_SubCount", [](RegCsv& c) { return c.Save_FBuild_SubCount(1); }},
        {"Save_FBuild_Sub", [](RegCsv& c) { return c.Save_FBuild_Sub("1", "2", "3", 0, nullptr); }},
        {"Save_KBuild_T", [](RegCsv& c) { return c.Save_KBuild_T("1", "2", "3", 0, nullptr); }},
        {"Save_KBuild_SCount", [](RegCsv& c) { return c.Save_KBuild_SCount(1); }},
        {"Save_KBuild_S", [](RegCsv& c) { return c.Save_KBuild_S("1", "2", "3", "4"); }},
        {"Save_KBuild_KCount", [](RegCsv& c) { return c.Save_KBuild_KCount(1); }},
        {"Save_KBuild_K", [](RegCsv& c) { return c.Save_KBuild_K("1", "2", "3", "4", "5", 0, nullptr, "6"); }},
        {"Save_KBuild_K_SubCount", [](RegCsv& c) { return c.Save_KBuild_K_SubCount(1); }},
        {"Save_KBuild_K_Sub", [](RegCsv& c) { return c.Save_KBuild_K_Sub("1", "2", "3", 0, nullptr, "4"); }},
        {"Save_Set_Sinseinin", [](RegCsv& c) { return c.Save_Set_Sinseinin("1", "2", "3", "4", "5", "6"); }},
        {"Save_Out_Sinseinin", [](RegCsv& c) { return c.Save_Out_Sinseinin(); }},
        {"Save_Toukisyo", [](RegCsv& c) { return c.Save_Toukisyo("1"); }},
        {"Save_Day", [](RegCsv& c) { return c.Save_Day("1"); }},
    };
}

// Without Save_Start the object has no writer.
TEST_F(RegCsvTest, WithoutAWriterEveryMemberButSaveClientAnswersZero) {
    RegCsv csv("C:\\out.zmd");
    EXPECT_FALSE(csv.HasWriter());
    for (const auto& [name, call] : WriterMembers()) {
        SCOPED_TRACE(name);
        // Each member refuses with 0 rather than writing or opening a file.
        EXPECT_EQ(call(csv), 0);
    }
    // Save_Client answers 1 even here: it needs no writer.
    EXPECT_EQ(csv.Save_Client(nullptr, nullptr, nullptr, nullptr), 1);
    // Making the object alone never creates the temporary file.
    EXPECT_FALSE(std::filesystem::exists(TempFile(csv)));
}

TEST_F(RegCsvTest, AFailedRowStopsTheMemberAndKeepsTheRowsBeforeIt) {
    RegCsv csv("C:\\out.zmd");
    ASSERT_EQ(csv.Save_Start(2, 0), 1);
    win::FaultPlan plan;
    plan.fail_write_after = 1;  // the second row from now on fails
    win::SetFaultPlan(plan);
    // The member would write three rows. The first succeeds, the second fails, so it answers 0 and
    // does not try the third.
    EXPECT_EQ(csv.Save_KBuild_T("甲市", "サンハイツ", "鉄骨造", 0, nullptr), 0);
    win::ClearFaultPlan();
    // The row written before the failure stays in the file; nothing is rolled back.
    EXPECT_EQ(Written(csv), Header("区分表題") + Row("【一棟建物・所在】", "甲市"));
    // The file is incomplete now: later members refuse to add to it.
    for (const auto& [name, call] : WriterMembers()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(csv), 0);
    }
    // The refused members add nothing: the file still ends at the first row.
    EXPECT_EQ(Written(csv), Header("区分表題") + Row("【一棟建物・所在】", "甲市"));
}

}  // namespace
}  // namespace regcsv_test
