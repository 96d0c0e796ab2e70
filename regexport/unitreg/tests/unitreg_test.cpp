// Tests of UNITREGOUT end to end: the sample building through the progress
// meter, RegCsv and the cipher stand-in into a ZMD file checked row for row
// against a golden file; the chosen-unit case; abort; refused runs with their
// messages and no ZMD; areas that cannot be written; a run broken off by an
// error; floors taken from a referenced record; applicant name splitting.
#include "UnitReg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <sstream>
#include <stdexcept>

#include "DSelect.h"
#include "buildingdb/buildingdb.h"
#include "buildingdb/fixture.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

// While above 0, the allocation of the process that brings it to 0 fails (a
// failing run for the tests that need one). The sanitizer build keeps its own
// allocator.
int g_failingAllocation = 0;
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t n) {
    if (g_failingAllocation > 0 && --g_failingAllocation == 0) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

constexpr const char* kBinder = "C:\\BINDERS\\MAISON";
constexpr const char* kOut = "C:\\登記\\case.zmd";

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class UnitRegTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::SetClockOverride(win::MakeTime(2026, 3, 7, 9, 5, 3));
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        ASSERT_TRUE(buildingdb::WriteSampleBinder(kBinder));
        hostenv::SetOpenBinder(kBinder, nullptr);
        ASSERT_TRUE(db_.Load(kBinder));
        std::filesystem::create_directories(win::MapPath("C:\\登記"));
        ASSERT_TRUE(dselect::WriteLegalFile(3, kOut));
        ASSERT_TRUE(dselect::WriteDividedCaseType(0));
        ASSERT_TRUE(dselect::WriteDrawingDate("2026/03/01"));
        ASSERT_TRUE(dselect::WriteDividedBuildingChoice(0));
    }
    void TearDown() override {
        hostenv::SetOpenBinder("", nullptr);
        win::SetClockOverride(std::nullopt);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
    }
    bool ZmdExists() const { return std::filesystem::exists(win::MapPath(kOut)); }
    // The CSV inside the ZMD file, in UTF-8 with LF line ends.
    std::string CsvUtf8(const char* zmdPath = kOut) const {
        const std::string zmd = Slurp(win::MapPath(zmdPath));
        EXPECT_EQ(zmd.substr(0, 8), "KARVOZMD");
        std::string csv = sjis::ToUtf8(zmd.size() > 20 ? zmd.substr(20) : "");
        std::string lf;
        for (char c : csv)
            if (c != '\r') lf += c;
        return lf;
    }
    // Whether the CSV holds a row (given in the source's text, so CP932).
    bool Has(const std::string& csv, const char* row) const {
        return csv.find(sjis::ToUtf8(row)) != std::string::npos;
    }
    // The registration CSVs left in the temporary folder.
    static int TemporaryCsvFiles() {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(win::TempFolder()))
            n += e.path().filename().string().rfind("~Darur", 0) == 0;
        return n;
    }
    // Every file below a folder with its size.
    static std::map<std::string, uintmax_t> FilesUnder(const std::filesystem::path& folder) {
        std::map<std::string, uintmax_t> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            if (e.is_regular_file()) out[e.path().string()] = e.file_size();
        return out;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> t;
        for (const owl::MessageBoxRecord& b : owl::ScriptedUser().MessageBoxes()) t.push_back(b.text);
        return t;
    }

    karvo_testing::TempHostRoot root_;
    ZRDB db_;
};

// The golden file is UTF-8; lines starting with '#' are comments.
std::string Golden(const char* name) {
    std::ifstream in(std::filesystem::path(KARVO_TEST_DIR) / "golden" / name, std::ios::binary);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("# ", 0) != 0) out += line + "\n";
    return out;
}

TEST_F(UnitRegTest, SampleBuildingCaseZeroMatchesTheGoldenRows) {
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    ASSERT_TRUE(ZmdExists());
    EXPECT_EQ(CsvUtf8(), Golden("sample_case0.csv"));
}

TEST_F(UnitRegTest, CaseOneWritesTheChosenUnitOfItsOneBuilding) {
    ASSERT_TRUE(dselect::WriteDividedCaseType(1));
    ASSERT_TRUE(dselect::WriteDividedBuildingChoice(2));
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    const std::string csv = CsvUtf8();
    EXPECT_TRUE(Has(csv, "#jiken_type,区分合体,,\n"));
    EXPECT_TRUE(Has(csv, "【一棟建物・建物名称】,メゾン中央,,\n"));
    EXPECT_TRUE(Has(csv, "【区分建物・家屋番号】,中央町三丁目5番の201,,\n"));
    EXPECT_TRUE(Has(csv, "【区分建物・附属〈2〉・床面積〈1〉】,15.00,,\n"));
    EXPECT_FALSE(Has(csv, "【区分建物〈数〉】"));
    EXPECT_FALSE(Has(csv, "中央町三丁目5番の101"));
}

TEST_F(UnitRegTest, AbortAnsweredYesGivesZeroAndNoZmd) {
    owl::ScriptedUser().AnswerDialog("OUTPUTMETERDLGEX", {owl::Press(98)});
    owl::ScriptedUser().AnswerMessageBox(IDYES, "確認");
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 0);
    EXPECT_FALSE(ZmdExists());
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    const owl::MessageBoxRecord& box = owl::ScriptedUser().MessageBoxes()[0];
    EXPECT_EQ(box.text, "処理を中止します。よろしいですか？");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_YESNO));
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

// A run that breaks off with an error (here the first allocation of the run
// fails) is told, keeps its result (the user did not abort) and leaves
// neither a ZMD nor a registration CSV.
TEST_F(UnitRegTest, ARunThatBreaksOffIsToldAndKeepsItsResult) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    g_failingAllocation = 1;
    const int result = UNITREGOUT(&db_, nullptr);
    EXPECT_EQ(g_failingAllocation, 0);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    const owl::MessageBoxRecord& box = owl::ScriptedUser().MessageBoxes()[0];
    EXPECT_EQ(box.caption, "表+ 登記情報出力");
    EXPECT_EQ(box.text, "登記情報の出力中に予期しないエラーが発生しました。\n出力は中止されました。");
    EXPECT_EQ(box.flags & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_FALSE(ZmdExists());
    EXPECT_EQ(TemporaryCsvFiles(), 0);
#endif
}

TEST_F(UnitRegTest, AbortAnsweredNoRunsToTheEnd) {
    owl::ScriptedUser().AnswerDialog("OUTPUTMETERDLGEX", {owl::Press(98)});
    owl::ScriptedUser().AnswerMessageBox(IDNO, "確認");
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    EXPECT_EQ(CsvUtf8(), Golden("sample_case0.csv"));
}

TEST_F(UnitRegTest, RefusedRunsSayWhyAndWriteNoZmd) {
    struct Case {
        const char* what;
        std::function<void(ZRDB&)> arrange;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"empty output path", [](ZRDB&) { dselect::WriteLegalFile(3, ""); },
         "出力ファイルが指定されていません。"},
        {"no hand-over file", [](ZRDB&) { DeleteFile(dselect::HandOverPath().c_str()); },
         "出力する建物が選択されていません。"},
        {"unknown record", [](ZRDB&) { dselect::WriteDividedBuildingChoice(77); },
         "出力する建物が選択されていません。"},
        {"unit chosen for case 0", [](ZRDB&) { dselect::WriteDividedBuildingChoice(1); },
         "選択された建物は一棟の建物ではありません。"},
        {"one-building chosen for case 1", [](ZRDB&) { dselect::WriteDividedCaseType(1); },
         "選択された建物は区分建物ではありません。"},
        {"no units", [](ZRDB& db) { db.houses.resize(1); }, "出力する区分建物がありません。"},
        {"case index outside the table", [](ZRDB&) { dselect::WriteDividedCaseType(3); },
         "登記情報の出力に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ZRDB db = db_;
        c.arrange(db);
        EXPECT_EQ(UNITREGOUT(&db, nullptr), 1);
        EXPECT_FALSE(ZmdExists());
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0], c.message);
        EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "表+ 登記情報出力");
        // The temporary CSV is gone too.
        EXPECT_EQ(TemporaryCsvFiles(), 0);
    }
}

// An output path longer than the writer's 260 bytes is read whole and refused:
// the run fails as a refused start of the writer does, and no file appears
// anywhere (a cut path would put the case into another file).
TEST_F(UnitRegTest, OutputPathThatDoesNotFitWritesNothingAnywhere) {
    const std::string long_path = "C:\\登記\\" + std::string(255, 'z') + ".zmd";
    ASSERT_EQ(long_path.size(), 267u);
    ASSERT_TRUE(dselect::WriteLegalFile(3, long_path.c_str()));
    const auto before = FilesUnder(root_.path());
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"登記情報の出力に失敗しました。"});
    EXPECT_EQ(FilesUnder(root_.path()), before);
    EXPECT_EQ(TemporaryCsvFiles(), 0);
}

// Two outputs at once, the second started while the first runs (as a second
// host of the same user would, or the output started again from inside): each
// writes its own temporary CSV and seals its own case.
TEST_F(UnitRegTest, TwoRunsAtOnceEachSealTheirOwnCase) {
    constexpr const char* kOut2 = "C:\\登記\\unit.zmd";
    int inner = -1;
    owl::ScriptedUser().AnswerDialog("OUTPUTMETERDLGEX", {owl::Do([&](owl::TDialog&) {
                                         EXPECT_EQ(TemporaryCsvFiles(), 1);  // the first run's
                                         ASSERT_TRUE(dselect::WriteLegalFile(3, kOut2));
                                         ASSERT_TRUE(dselect::WriteDividedCaseType(1));
                                         ASSERT_TRUE(dselect::WriteDividedBuildingChoice(2));
                                         inner = UNITREGOUT(&db_, nullptr);
                                     })});
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    EXPECT_EQ(CsvUtf8(), Golden("sample_case0.csv"));
    const std::string unit = CsvUtf8(kOut2);
    EXPECT_TRUE(Has(unit, "#jiken_type,区分合体,,\n"));
    EXPECT_TRUE(Has(unit, "【区分建物・家屋番号】,中央町三丁目5番の201,,\n"));
    EXPECT_EQ(TemporaryCsvFiles(), 0);
}

TEST_F(UnitRegTest, BuildingWithoutSiteLandsGoesOnWithoutSiteRows) {
    db_.lands.entries.clear();
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    const std::string csv = CsvUtf8();
    EXPECT_FALSE(Has(csv, "【敷地"));
    EXPECT_TRUE(Has(csv, "【区分建物〈数〉】,3,,\n"));
    EXPECT_TRUE(Has(csv, "【図面作成日付】,2026/03/01,,\n"));
}

// A unit and an attached building that take their floors from another record
// (a unit type): their floor-area rows are the referenced record's.
TEST_F(UnitRegTest, FloorsComeFromTheReferencedRecord) {
    auto record = [&](const char* name) -> ZR_HOUSE& {
        for (ZR_HOUSE& h : db_.houses)
            if (h.Name == name) return h;
        ADD_FAILURE() << name;
        return db_.houses.front();
    };
    record("202").FloorRef = static_cast<short>(record("Bタイプ").No);
    record("物置").FloorRef = static_cast<short>(record("Aタイプ").No);
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    const std::string csv = CsvUtf8();
    EXPECT_TRUE(Has(csv,
                    "【区分建物〈3〉・床面積〈数〉】,2,,\n"
                    "【区分建物〈3〉・床面積〈1〉】,1F 30.00,,\n"
                    "【区分建物〈3〉・床面積〈2〉】,2F 28.75,,\n"));
    EXPECT_FALSE(Has(csv, "60.00"));
    EXPECT_TRUE(Has(csv,
                    "【区分建物〈2〉・附属〈1〉・床面積〈数〉】,1,,\n"
                    "【区分建物〈2〉・附属〈1〉・床面積〈1〉】,72.45,,\n"));
    EXPECT_FALSE(Has(csv, "3.20"));
}

// An area that is not a number, or whose text does not fit its field, stops
// the run with a message naming the record: nothing is sealed. An area that
// rounds to zero from below is written without its sign.
TEST_F(UnitRegTest, AreasThatCannotBeWrittenStopTheRunAndNameTheirRecord) {
    const auto floors = [](ZRDB& db, const char* name, int type, size_t floor) -> std::vector<double>& {
        for (ZR_HOUSE& h : db.houses)
            if (h.Name == name && h.Type == type) return h.floors.at(floor).exprs;
        throw std::runtime_error(name);
    };
    const std::string stop = "面積を出力できません（数値でないか、桁数が大きすぎます）。\n\n";
    const std::string end = "\n\n登記情報の出力を中止しました。";
    struct Case {
        const char* what;
        std::function<void(ZRDB&)> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"one-building floor infinite",
         [&](ZRDB& db) {
             floors(db, "メゾン中央", ZR_KIND_ONEBUILDING, 1) = {std::numeric_limits<double>::infinity()};
         },
         stop + "建物：メゾン中央\n階：1F" + end},
        {"unit floor not a number",
         [&](ZRDB& db) { floors(db, "101", ZR_KIND_UNIT, 0) = {std::numeric_limits<double>::quiet_NaN()}; },
         stop + "建物：中央町三丁目5番の101\n階：1F" + end},
        {"attached building floor too long",
         [&](ZRDB& db) {
             floors(db, "物置", ZR_KIND_UNIT, 0) = {1e300, 1e300};
         },
         stop + "建物：物置\n階：1F" + end},
        {"site area not a number",
         [](ZRDB& db) { db.lands.entries[0].chiseki = std::numeric_limits<double>::quiet_NaN(); },
         stop + "敷地：北見市中央町三丁目5番" + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ZRDB db = db_;
        c.arrange(db);
        EXPECT_EQ(UNITREGOUT(&db, nullptr), 1);
        EXPECT_FALSE(ZmdExists());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(TemporaryCsvFiles(), 0);
    }

    SetUp();
    floors(db_, "101", ZR_KIND_UNIT, 0) = {-0.004};
    db_.lands.entries[0].chiseki = -0.001;
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    EXPECT_TRUE(BoxTexts().empty());
    const std::string csv = CsvUtf8();
    EXPECT_TRUE(Has(csv, "【区分建物〈1〉・床面積〈1〉】,0.00,,\n")) << csv;
    EXPECT_TRUE(Has(csv, "【敷地〈1〉・地積】,0.00,,\n")) << csv;
    EXPECT_EQ(csv.find("-0.00"), std::string::npos);
}

// Floor areas are cut below one hundredth of a square metre, on the value
// the figures stand for: a third decimal of 5 or 9 is dropped, whichever side
// of it the double lies on, and an area whose double lies just below its two
// decimals keeps them, also when it is the sum of a floor's expressions.
TEST_F(UnitRegTest, FloorAreasAreCutBelowTheHundredthOfTheirDecimalValue) {
    struct Case {
        std::vector<double> exprs;
        const char* area;
    } const cases[] = {
        {{72.445}, "72.44"},       {{1.005}, "1.00"},         {{30.015}, "30.01"},
        {{10.125}, "10.12"},       {{2.675}, "2.67"},         {{0.285}, "0.28"},
        {{28.755}, "28.75"},       {{15.008}, "15.00"},       {{205.104}, "205.10"},
        {{9.999}, "9.99"},         {{0.29}, "0.29"},          {{72.45}, "72.45"},
        {{0.06, 29.955}, "30.01"}, {{0.01, 15.665}, "15.67"}, {{70.005, 2.44}, "72.44"},
        {{72.4449}, "72.44"},      {{36.4, 36.045}, "72.44"}, {{36.2225, 36.2225}, "72.44"},
        {{0.07, 72.38}, "72.45"},  {{0.1, 0.2}, "0.30"},      {{15.004, 0.004}, "15.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        SetUp();
        for (ZR_HOUSE& h : db_.houses)
            if (h.Name == "メゾン中央" && h.Type == ZR_KIND_ONEBUILDING) h.floors.at(1).exprs = c.exprs;
        EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
        EXPECT_TRUE(BoxTexts().empty());
        const std::string row = std::string("【一棟建物・床面積〈2〉】,1F ") + c.area + ",,\n";
        EXPECT_TRUE(Has(CsvUtf8(), row.c_str())) << sjis::ToUtf8(row);
    }
}

// The host program's road: `karvo unitregout` on the sample binder, then
// `karvo zmd show` of the ZMD it wrote (the run's own clock gives the date row).
TEST_F(UnitRegTest, KarvoUnitregoutWritesAZmdThatZmdShowPrints) {
    const std::filesystem::path karvo = KARVO_PROGRAM;
    if (!std::filesystem::exists(karvo)) GTEST_SKIP() << "the karvo program is not built";
    win::ProgramRun run;
    run.argv = {karvo.string(),
                "--root",
                root_.path().string(),
                "unitregout",
                "--binder",
                "C:\\BINDERS\\SAMPLE2",
                "--sample",
                "--date",
                "2026/03/01",
                "--out",
                (root_.path() / "out" / "k.zmd").string()};
    run.stdout_file = root_.path() / "run.out";
    run.stderr_file = root_.path() / "run.err";
    ASSERT_EQ(win::RunProgram(run), 0) << Slurp(root_.path() / "run.err");
    run.argv = {karvo.string(), "--root", root_.path().string(),
                "zmd",          "show",   (root_.path() / "out" / "k.zmd").string()};
    run.stdout_file = root_.path() / "show.out";
    ASSERT_EQ(win::RunProgram(run), 0) << Slurp(root_.path() / "run.err");
    auto dropDate = [](std::string text) {
        const size_t at = text.find("#create_date,");
        if (at != std::string::npos) text.erase(at, text.find('\n', at) - at + 1);
        return text;
    };
    const std::string shown = Slurp(root_.path() / "show.out");
    EXPECT_EQ(dropDate(shown), dropDate(Golden("sample_case0.csv")));
    // Unit 201's upper floor (28.755) and its garage (15.004 + 0.004), cut.
    EXPECT_TRUE(Has(shown, "【区分建物〈2〉・床面積〈2〉】,2F 28.75,,\n"));
    EXPECT_TRUE(Has(shown, "【区分建物〈2〉・附属〈2〉・床面積〈1〉】,15.00,,\n"));
}

// `karvo unitregout --binder` on a binder made by `karvo binder new`, without
// --date: the drawing date is today's by the platform clock (fixed here through
// the host root), not a date built into the program; --date still overrides.
TEST_F(UnitRegTest, KarvoUnitregoutOnANewBinderDatesTheCaseToday) {
    const std::filesystem::path karvo = KARVO_PROGRAM;
    if (!std::filesystem::exists(karvo)) GTEST_SKIP() << "the karvo program is not built";
    root_.SetConfig("clock", "now", "2027/05/06 10:11:12");
    auto run = [&](std::vector<std::string> args, const char* out) {
        win::ProgramRun r;
        r.argv = {karvo.string(), "--root", root_.path().string()};
        r.argv.insert(r.argv.end(), args.begin(), args.end());
        r.stdout_file = root_.path() / out;
        r.stderr_file = root_.path() / "run.err";
        return win::RunProgram(r);
    };
    const std::string zmd = (root_.path() / "out" / "new.zmd").string();
    ASSERT_EQ(run({"binder", "new", "C:\\BINDERS\\NEW"}, "new.out"), 0) << Slurp(root_.path() / "run.err");
    struct Case {
        std::vector<std::string> extra;
        const char* day;
    } const cases[] = {{{}, "2027/05/06"}, {{"--date", "2027/01/31"}, "2027/01/31"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        std::vector<std::string> args = {"unitregout", "--binder", "C:\\BINDERS\\NEW", "--out", zmd};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(run(args, "run.out"), 0)
            << Slurp(root_.path() / "run.out") << Slurp(root_.path() / "run.err");
        ASSERT_EQ(run({"zmd", "show", zmd}, "show.out"), 0) << Slurp(root_.path() / "run.err");
        const std::string shown = Slurp(root_.path() / "show.out");  // UTF-8
        for (const std::string& row :
             {std::string("【図面作成日付】,") + c.day + ",,\n",
              std::string("#create_date,2027/05/06 10:11:12,,\n"),
              std::string("【一棟建物・建物名称】,メゾン中央,,\n"), std::string("【区分建物〈数〉】,3,,\n")})
            EXPECT_NE(shown.find(sjis::ToUtf8(row)), std::string::npos) << sjis::ToUtf8(row) << shown;
    }
}

// `karvo unitregout` over a ZMD an earlier run wrote: a refused export and a
// seal that cannot write the target leave that file as it was, print no "ZMD
// file" line for it and end with a non-zero exit status.
TEST_F(UnitRegTest, KarvoUnitregoutSaysARefusedOrFailedExportAndExitsNonZero) {
    const std::filesystem::path karvo = KARVO_PROGRAM;
    if (!std::filesystem::exists(karvo)) GTEST_SKIP() << "the karvo program is not built";
    const std::filesystem::path zmd = root_.path() / "out" / "same.zmd";
    auto run = [&](std::vector<std::string> extra) {
        win::ProgramRun r;
        r.argv = {karvo.string(), "--root",    root_.path().string(),
                  "unitregout",   "--binder",  "C:\\BINDERS\\SAMPLE3",
                  "--sample",     "--date",    "2026/03/01",
                  "--out",        zmd.string()};
        r.argv.insert(r.argv.end(), extra.begin(), extra.end());
        r.stdout_file = root_.path() / "run.out";
        r.stderr_file = root_.path() / "run.err";
        return win::RunProgram(r);
    };
    ASSERT_EQ(run({}), 0) << Slurp(root_.path() / "run.out") << Slurp(root_.path() / "run.err");
    EXPECT_NE(Slurp(root_.path() / "run.out").find("  ZMD file: "), std::string::npos);
    const std::string earlier = Slurp(zmd);
    ASSERT_FALSE(earlier.empty());
    const auto time = std::filesystem::last_write_time(zmd);

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> extra;
        const char* message;
    } const cases[] = {
        {"refused: no such building",
         [] {},
         {"--building", "77"},
         "  message [表+ 登記情報出力] 出力する建物が選択されていません。\n"},
        {"the seal cannot write the target",
         [&] {
             std::filesystem::permissions(zmd,
                                          std::filesystem::perms::owner_write |
                                              std::filesystem::perms::group_write |
                                              std::filesystem::perms::others_write,
                                          std::filesystem::perm_options::remove);
         },
         {},
         "  message [ZMD出力] アクセスできない等の問題で、ファイル出力に失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_NE(run(c.extra), 0);
        const std::string out = Slurp(root_.path() / "run.out");
        EXPECT_NE(out.find(sjis::ToUtf8(c.message)), std::string::npos) << out;
        EXPECT_EQ(out.find("ZMD file: "), std::string::npos) << out;
        EXPECT_NE(out.find("  no ZMD file written; the earlier one stays: "), std::string::npos) << out;
        EXPECT_NE(out.find(" (" + zmd.string() + ")\n"), std::string::npos) << out;
        EXPECT_EQ(Slurp(zmd), earlier);
        EXPECT_EQ(std::filesystem::last_write_time(zmd), time);
    }
}

TEST(ApplicantNameTest, SplitsAtSlashesKeepingDoubleByteCharactersWhole) {
    struct Case {
        const char* field;
        const char* name;
        const char* title;
        const char* rep;
    };
    const std::vector<Case> cases = {
        {"山田太郎", "山田太郎", "", ""},
        {"甲社/代表取締役/乙野一郎", "甲社", "代表取締役", "乙野一郎"},
        {"甲社／代表取締役／乙野一郎", "甲社", "代表取締役", "乙野一郎"},
        {"甲社/取締役／丙/余り", "甲社", "取締役", "丙"},
        {" 甲 //丙 ", " 甲 ", "", "丙 "},
        {"Ａ＝^Ｂ", "Ａ＝^Ｂ", "", ""},  // 0x81 0x81 0x5E: no "／" across two characters
    };
    for (const Case& c : cases) {
        const unitreg::ApplicantName n = unitreg::SplitApplicantName(c.field);
        EXPECT_EQ(n.name, c.name) << sjis::ToUtf8(c.field);
        EXPECT_EQ(n.title, c.title) << sjis::ToUtf8(c.field);
        EXPECT_EQ(n.representative, c.rep) << sjis::ToUtf8(c.field);
    }
}

}  // namespace
