// Tests of the registration CSV file and its hand-off: the header rows, refused
// kinds and case indexes, the cipher results and their messages, the deletion
// rule with the keep switch, stale files of ended runs, the file's permissions,
// an outside CSV reader, and a whole divided-building run through the real
// cipher stand-in and `karvo zmd show`.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "regcsv_fixture.h"
#include "sealer/sealer.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace regcsv_test {
namespace {

// A small divided-building case: one-building, one site land, one unit with an
// attached building, one applicant, registry office and date.
void WriteDividedCase(RegCsv& csv) {
    const char* whole[] = {"120.50", "", "98.25"};
    const char* unit[] = {"60.00"};
    const char* annex[] = {"5.00"};
    ASSERT_EQ(csv.Save_Start(2, 0), 1);
    ASSERT_EQ(csv.Save_KBuild_T("甲市乙町1番地", "ソレイユ表町", "鉄骨造,3階建", 3, whole), 1);
    ASSERT_EQ(csv.Save_KBuild_SCount(1), 1);
    ASSERT_EQ(csv.Save_KBuild_S("甲市乙町1番", "宅地", "330.00", "所有権"), 1);
    ASSERT_EQ(csv.Save_KBuild_KCount(1), 1);
    ASSERT_EQ(csv.Save_KBuild_K(nullptr, "乙町1番の101", "101", "居宅", "鉄骨造1階建", 1, unit, "100分の20"), 1);
    ASSERT_EQ(csv.Save_KBuild_K_SubCount(1), 1);
    ASSERT_EQ(csv.Save_KBuild_K_Sub("1", "物置", "鉄骨造", 1, annex, nullptr), 1);
    ASSERT_EQ(csv.Save_Set_Sinseinin("甲市乙町2番", nullptr, nullptr, "山田太郎", nullptr, nullptr), 1);
    ASSERT_EQ(csv.Save_Out_Sinseinin(), 1);
    ASSERT_EQ(csv.Save_Toukisyo("甲地方法務局"), 1);
    ASSERT_EQ(csv.Save_Day("令和8年3月1日"), 1);
}

std::string DividedCaseCsv() {
    return Header("区分表題") + Row("【一棟建物・所在】", "甲市乙町1番地") + Row("【一棟建物・建物名称】", "ソレイユ表町") +
           "【一棟建物・構造】,\"鉄骨造,3階建\",,\r\n" + Row("【一棟建物・床面積〈数〉】", "3") +
           Row("【一棟建物・床面積〈1〉】", "120.50") + Row("【一棟建物・床面積〈3〉】", "98.25") +
           Row("【敷地〈数〉】", "1") + Row("【敷地〈1〉・所在地番】", "甲市乙町1番") + Row("【敷地〈1〉・地目】", "宅地") +
           Row("【敷地〈1〉・地積】", "330.00") + Row("【敷地〈1〉・敷地権種類】", "所有権") +
           Row("【区分建物〈数〉】", "1") + Row("【区分建物〈1〉・家屋番号】", "乙町1番の101") +
           Row("【区分建物〈1〉・建物名称】", "101") + Row("【区分建物〈1〉・種類】", "居宅") +
           Row("【区分建物〈1〉・構造】", "鉄骨造1階建") + Row("【区分建物〈1〉・床面積〈数〉】", "1") +
           Row("【区分建物〈1〉・床面積〈1〉】", "60.00") + Row("【区分建物〈1〉・敷地権割合】", "100分の20") +
           Row("【区分建物〈1〉・附属〈数〉】", "1") + Row("【区分建物〈1〉・附属〈1〉・符号】", "1") +
           Row("【区分建物〈1〉・附属〈1〉・種類】", "物置") + Row("【区分建物〈1〉・附属〈1〉・構造】", "鉄骨造") +
           Row("【区分建物〈1〉・附属〈1〉・床面積〈数〉】", "1") + Row("【区分建物〈1〉・附属〈1〉・床面積〈1〉】", "5.00") +
           Row("【申請人〈数〉】", "1") + Row("【申請人〈1〉・住所】", "甲市乙町2番") +
           Row("【申請人〈1〉・氏名】", "山田太郎") + Row("【管轄登記所】", "甲地方法務局") +
           Row("【図面作成日付】", "令和8年3月1日");
}

const std::string kFirstFourRows =
    "交換変数,交換値,MELQUA使用領域,Legal変数\r\n#version,1.00.00,,\r\n#creator,BRENVIK-KARVO,,\r\n"
    "#create_date,2026/03/07 09:05:03,,\r\n";

TEST_F(RegCsvTest, HeaderRowsCarryTheClockAndTheCaseName) {
    struct Case {
        unsigned char kind, case_index;
        const char* name;
    };
    const std::vector<Case> cases = {
        {0, 0, "土地表題"},     {0, 1, "地積更正"},         {0, 2, "地積変更"},     {0, 3, "土地表示変更、更正"},
        {0, 4, "分筆"},         {0, 5, "分合筆"},           {0, 6, "図面訂正"},     {0, 7, "その他（土地）"},
        {1, 0, "建物表題"},     {1, 1, "建物表示変更"},     {1, 2, "建物表示更正"}, {1, 3, "建物分割"},
        {1, 4, "建物合併"},     {1, 5, "建物合体"},         {1, 6, "図面訂正、変更"}, {1, 7, "その他（建物）"},
        {2, 0, "区分表題"},     {2, 1, "区分合体"},         {2, 2, "その他（区分）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sjis::ToUtf8(c.name));
        RegCsv csv("C:\\out.zmd");
        ASSERT_EQ(csv.Save_Start(c.kind, c.case_index), 1);
        EXPECT_TRUE(csv.HasWriter());
        EXPECT_EQ(Written(csv), kFirstFourRows + "#jiken_type," + c.name + ",,\r\n");
    }
}

TEST_F(RegCsvTest, UnknownKindOrCaseIndexWritesOnlyTheFirstFourRows) {
    const std::vector<std::pair<unsigned char, unsigned char>> refused = {{3, 0}, {255, 0}, {0, 8},
                                                                          {1, 8}, {2, 3},   {0, 255}};
    for (auto [kind, case_index] : refused) {
        SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(case_index));
        RegCsv csv("C:\\out.zmd");
        EXPECT_EQ(csv.Save_Start(kind, case_index), 0);
        EXPECT_EQ(Written(csv), kFirstFourRows);
    }
}

TEST_F(RegCsvTest, EveryCipherResultGivesItsMessage) {
    struct Case {
        int code;
        int result;
        const char* message;  // nullptr: no message box
    };
    const std::vector<Case> cases = {
        {0, 1, nullptr},
        {1, 0, "処理対象とするファイルが存在しません"},
        {2, 0, "処理対象ファイルがオープンできませんでした"},
        {3, 0, "処理対象ファイルの読み込みに失敗しました"},
        {4, 0, "アクセスできない等の問題で、ファイル出力に失敗しました"},
        {5, 0, "ファイル出力に失敗しました"},
        {6, 0, "処理対象ファイルがZMDファイルではありませんでした"},
        {7, 0, "処理対象ファイルがZMDファイルではありませんでした"},
        {8, 0, "予期しないエラーが発生しました"},
        {-5, 0, "予期しないエラーが発生しました"},
    };
    UseCipher(REGCSV_STUB_CODE_DIR);
    const std::filesystem::path log = root_.path() / "cipher.log";
    ::setenv("REGCSV_STUB_LOG", log.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ::setenv("REGCSV_STUB_RESULT", std::to_string(c.code).c_str(), 1);
        std::filesystem::remove(log);
        RegCsv csv("C:\\out.zmd");
        ASSERT_EQ(csv.Save_Start(2, 0), 1);
        ASSERT_EQ(csv.Save_Day("令和8年3月1日"), 1);
        owl::ScriptedUser().Reset();
        EXPECT_EQ(csv.Save_End(), c.result);
        EXPECT_EQ(Boxes(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_FALSE(csv.HasWriter());
        // The cipher saw the closed, complete file at the temporary path.
        EXPECT_EQ(Slurp(log), "csv=" + csv.TemporaryPath() + "\nout=C:\\out.zmd\nreadable=1\n" + Header("区分表題") +
                                  Row("【図面作成日付】", "令和8年3月1日"));
        EXPECT_FALSE(std::filesystem::exists(TempFile(csv)));
    }
}

TEST_F(RegCsvTest, MissingCipherOrExportIsReportedNotSilent) {
    const std::vector<std::string> environment = {"環境に問題があり、機能が動作しません"};
    for (const std::string& folder : {std::string(REGCSV_STUB_NOEXPORT_DIR), (root_.path() / "empty").string()}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directories(root_.path() / "empty");
        UseCipher(folder);
        RegCsv csv("C:\\out.zmd");
        ASSERT_EQ(csv.Save_Start(2, 0), 1);
        owl::ScriptedUser().Reset();
        EXPECT_EQ(csv.Save_End(), 0);
        EXPECT_EQ(Boxes(), environment);
        EXPECT_FALSE(std::filesystem::exists(root_.DriveC() / "out.zmd"));
    }
}

TEST_F(RegCsvTest, IncompleteFileIsNotHandedToTheCipher) {
    UseCipher(REGCSV_STUB_CODE_DIR);
    const std::filesystem::path log = root_.path() / "cipher.log";
    ::setenv("REGCSV_STUB_LOG", log.c_str(), 1);
    RegCsv csv("C:\\out.zmd");
    ASSERT_EQ(csv.Save_Start(2, 0), 1);
    win::FaultPlan plan;
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    EXPECT_EQ(csv.Save_Day("令和8年3月1日"), 0);
    win::ClearFaultPlan();
    EXPECT_EQ(csv.Save_End(), 0);
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_FALSE(std::filesystem::exists(TempFile(csv)));
    // The member that failed has told its caller; the hand-off adds no box.
    EXPECT_TRUE(Boxes().empty());
    // Save_End without Save_Start has nothing to hand over.
    RegCsv idle("C:\\out.zmd");
    EXPECT_EQ(idle.Save_End(), 0);
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RegCsvTest, TemporaryFileIsPrivateAndDeletedAfterTheRun) {
    UseCipher(REGCSV_STUB_CODE_DIR);
    RegCsv csv("C:\\out.zmd");
    ASSERT_EQ(csv.Save_Start(2, 0), 1);
    const std::filesystem::path file = TempFile(csv);
    const std::string name = file.filename().string();
    EXPECT_EQ(name.rfind("~Darur", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), win::TempFolder()));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(csv.Save_End(), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RegCsvTest, AbandonedRunIsClosedAndDeletedByTheDestructor) {
    std::filesystem::path file;
    {
        RegCsv csv("C:\\out.zmd");
        ASSERT_EQ(csv.Save_Start(2, 0), 1);
        ASSERT_EQ(csv.Save_Day("令和8年3月1日"), 1);
        file = TempFile(csv);
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Two runs at once (two hosts of one user, or a run started inside another)
// each write a temporary file of their own: neither truncates, deletes nor
// seals the other's, and a file already in the folder under the old fixed
// name is left alone.
TEST_F(RegCsvTest, OverlappingRunsEachSealTheirOwnFile) {
    UseCipher(REGCSV_STUB_CODE_DIR);
    const std::filesystem::path stale = win::TempFolder() / "~Darur.tmp";
    std::ofstream(stale, std::ios::binary) << "stale";
    RegCsv first("C:\\first.zmd");
    ASSERT_EQ(first.Save_Start(2, 0), 1);
    RegCsv second("C:\\second.zmd");
    ASSERT_EQ(second.Save_Start(2, 2), 1);
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    ASSERT_EQ(first.Save_Day("令和8年3月1日"), 1);
    ASSERT_EQ(second.Save_Day("令和8年3月2日"), 1);
    EXPECT_EQ(second.Save_End(), 1);
    ASSERT_EQ(first.Save_Toukisyo("北見支局"), 1);
    EXPECT_EQ(first.Save_End(), 1);
    EXPECT_EQ(
        Slurp(win::MapPath("C:\\first.zmd")),
        Header("区分表題") + Row("【図面作成日付】", "令和8年3月1日") + Row("【管轄登記所】", "北見支局"));
    EXPECT_EQ(Slurp(win::MapPath("C:\\second.zmd")),
              Header("その他（区分）") + Row("【図面作成日付】", "令和8年3月2日"));
    EXPECT_FALSE(std::filesystem::exists(TempFile(first)));
    EXPECT_FALSE(std::filesystem::exists(TempFile(second)));
    EXPECT_EQ(Slurp(stale), "stale");
}

// The files that runs of processes that no longer run left behind (a run
// killed before it ended) go when the next writer is made: not while the keep
// switch exists, and never a read-only one. The files of running processes
// (this one, its parent) and names of another form stay.
TEST_F(RegCsvTest, StaleFilesOfEndedProcessesAreRemoved) {
    const std::filesystem::path folder = win::TempFolder();
    auto named = [](unsigned process, int run) {
        char name[64];
        std::snprintf(name, sizeof name, "~Darur%X-%d.tmp", process, run);
        return std::string(name);
    };
    // No process has an id this high (ids stay below 2^22).
    const std::string dead = named(0x7FFFFFF0u, 0), deadReadOnly = named(0x7FFFFFF1u, 3);
    const std::vector<std::string> kept = {named(static_cast<unsigned>(::getpid()), 99),
                                           named(static_cast<unsigned>(::getppid()), 1),
                                           deadReadOnly,
                                           "~Darur.tmp",
                                           "~DarurNOTE-1.tmp",
                                           "~Darur7FFFFFF2-x.tmp"};
    for (const std::string& name : kept) std::ofstream(folder / name, std::ios::binary) << "申請人";
    std::ofstream(folder / dead, std::ios::binary) << "申請人";
    ::chmod((folder / deadReadOnly).c_str(), 0400);

    KeepTemporaryFiles();
    { RegCsv csv("C:\\out.zmd"); }
    EXPECT_TRUE(std::filesystem::exists(folder / dead));
    std::filesystem::remove(win::MapPath("C:\\zmdundel.ini"));
    { RegCsv csv("C:\\out.zmd"); }
    EXPECT_FALSE(std::filesystem::exists(folder / dead));
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    ::chmod((folder / deadReadOnly).c_str(), 0600);
}

TEST_F(RegCsvTest, ARunsOwnReadOnlyFileIsNeverDeleted) {
    std::filesystem::path file;
    {
        RegCsv csv("C:\\out.zmd");
        ASSERT_EQ(csv.Save_Start(2, 0), 1);
        file = TempFile(csv);
        ASSERT_TRUE(SetFileAttributes(csv.TemporaryPath().c_str(), FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_EQ(Slurp(file), Header("区分表題"));
    ::chmod(file.c_str(), 0600);
}

TEST_F(RegCsvTest, KeepSwitchKeepsEveryTemporaryFile) {
    KeepTemporaryFiles();
    UseCipher(REGCSV_STUB_CODE_DIR);
    std::filesystem::path file;
    {
        RegCsv csv("C:\\out.zmd");
        WriteDividedCase(csv);
        file = TempFile(csv);
        EXPECT_EQ(csv.Save_End(), 1);
    }
    EXPECT_EQ(Slurp(file), DividedCaseCsv());
    // Also after a failed hand-off, and the earlier run's file is not removed either.
    ::setenv("REGCSV_STUB_RESULT", "5", 1);
    std::filesystem::path failed;
    {
        RegCsv csv("C:\\out.zmd");
        EXPECT_TRUE(std::filesystem::exists(file));
        ASSERT_EQ(csv.Save_Start(0, 0), 1);
        failed = TempFile(csv);
        EXPECT_EQ(csv.Save_End(), 0);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"ファイル出力に失敗しました"});
    }
    EXPECT_EQ(Slurp(failed), Header("土地表題"));
    EXPECT_EQ(Slurp(file), DividedCaseCsv());
}

TEST_F(RegCsvTest, OutputPathThatDoesNotFitIsRefusedNotCut) {
    const std::string long_output = "C:\\" + std::string(300, 'z') + ".zmd";
    RegCsv long_target(long_output.c_str());
    EXPECT_EQ(long_target.Save_Start(2, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(TempFile(long_target)));
}

// Reads the kept file with Python's own CSV reader: four fields on every row,
// and every data key in the key grammar.
TEST_F(RegCsvTest, PythonCsvReaderAcceptsTheFile) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    KeepTemporaryFiles();
    RegCsv csv("C:\\out.zmd");
    WriteDividedCase(csv);
    const std::string script =
        "import csv, re, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))\n"
        "assert all(len(r) == 4 for r in rows), rows\n"
        "assert rows[0] == ['交換変数', '交換値', 'MELQUA使用領域', 'Legal変数'], rows[0]\n"
        "piece = r'[^【】〈〉・]+(?:〈[1-9][0-9]*〉)?'\n"
        "key = re.compile(r'【(?:' + piece + r'・)*[^【】〈〉・]+(?:〈数〉|〈[1-9][0-9]*〉)?】')\n"
        "for r in rows[5:]:\n"
        "    assert key.fullmatch(r[0]) and r[1] and not r[2] and not r[3], r\n"
        "assert ['【一棟建物・構造】', '鉄骨造,3階建', '', ''] in rows\n"
        "print(len(rows))\n";
    // The script is UTF-8 for Python; this source's literals are CP932 bytes.
    const auto script_file = root_.WriteFile("check.py", sjis::ToUtf8(script));
    const auto out_file = root_.path() / "check.out";
    win::ProgramRun run;
    run.argv = {"/usr/bin/python3", script_file.string(), TempFile(csv).string()};
    run.stdout_file = out_file;
    run.stderr_file = out_file;
    EXPECT_EQ(win::RunProgram(run), 0) << Slurp(out_file);
    EXPECT_EQ(Slurp(out_file), "35\n");
}

// The whole road: a divided-building case through RegCsv and the cipher
// stand-in "sealer" from the build's module folder, then the ZMD read back.
TEST_F(RegCsvTest, DividedBuildingCaseBecomesAZmdFile) {
    {
        RegCsv csv("C:\\登記\\case.zmd");
        std::filesystem::create_directories(win::MapPath("C:\\登記"));
        WriteDividedCase(csv);
        EXPECT_EQ(csv.Save_End(), 1);
        EXPECT_TRUE(Boxes().empty());
    }
    const std::string zmd = Slurp(win::MapPath("C:\\登記\\case.zmd"));
    ASSERT_GT(zmd.size(), sealer::kHeaderSize);
    EXPECT_EQ(zmd.substr(0, 8), "KARVOZMD");
    EXPECT_EQ(zmd.substr(sealer::kHeaderSize), DividedCaseCsv());

    win::Module cipher("sealer");
    auto unseal = cipher.function<int (*)(const char*, const char*)>("ZMPROC_FILEDECIPHER");
    ASSERT_NE(unseal, nullptr);
    ASSERT_EQ(unseal("C:\\登記\\case.zmd", "C:\\back.csv"), 0);
    EXPECT_EQ(Slurp(root_.DriveC() / "back.csv"), DividedCaseCsv());

    // `karvo zmd show` prints the same CSV for the terminal.
    const std::filesystem::path karvo = KARVO_PROGRAM;
    if (!std::filesystem::exists(karvo)) GTEST_SKIP() << "the karvo program is not built";
    const auto out_file = root_.path() / "show.out";
    win::ProgramRun run;
    run.argv = {karvo.string(), "--root", root_.path().string(), "zmd", "show",
                win::MapPath("C:\\登記\\case.zmd").string()};
    run.stdout_file = out_file;
    ASSERT_EQ(win::RunProgram(run), 0);
    std::string expected = sjis::ToUtf8(DividedCaseCsv());
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
    EXPECT_EQ(Slurp(out_file), expected);

    // A file that is not a ZMD container is refused, not printed.
    run.argv.back() = (root_.DriveC() / "back.csv").string();
    run.stderr_file = root_.path() / "show.err";
    EXPECT_EQ(win::RunProgram(run), 1);
    EXPECT_EQ(Slurp(out_file), "");
    EXPECT_NE(Slurp(root_.path() / "show.err").find("not a ZMD file"), std::string::npos);
}

}  // namespace
}  // namespace regcsv_test
