// Tests of the sxfexport program as the host starts it: a process per case,
// the exit status, the destination and the report. Drafts come from the draft
// database's sample builder; the SXF library is the stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "sfc_checker.h"
#include "sxf_test_util.h"
#include "win/sjis.h"

extern const unsigned char kSxfEmptySfc[];
extern const size_t kSxfEmptySfcSize;
extern const unsigned char kSxfEmptyP21[];
extern const size_t kSxfEmptyP21Size;

namespace {

namespace fs = std::filesystem;
using sxf_test::ReadText;
using sxf_test::ReportValue;
using sxf_test::RunSxfExport;

class ProgramTest : public ::testing::Test {
public:
    karvo_testing::TempHostRoot root;
    fs::path run = root.path() / "run";
    void SetUp() override {
        fs::create_directories(run);
        ASSERT_EQ(draftdb::WriteSample((run / "s.drf").string(), 0), 0);
    }
    int Convert(const std::vector<std::string>& options, const std::vector<std::string>& env = {},
                const std::string& source = "s.drf", const std::string& destination = "out.sfc") {
        std::vector<std::string> args = {source, destination};
        args.insert(args.end(), options.begin(), options.end());
        return RunSxfExport(run, args, env);
    }
    std::optional<std::string> Report(const std::string& section, const std::string& key) {
        return ReportValue(run / "report.ini", section, key);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream f(run / name, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
};

// The library writes the file at close: a full disk there fails the run and
// leaves no destination behind.
TEST_F(ProgramTest, AFullDiskFailsTheRunAndRemovesTheDestination) {
    EXPECT_EQ(Convert({"-FSFC", "-Lreport.ini", "-NT"}, {"KARVO_SXFLIB_FAULT=write=1"}), 6);  // the fatal write code
    EXPECT_FALSE(fs::exists(run / "out.sfc"));
    bool logged = false;
    for (int i = 1; auto line = Report("LIBRARY", std::to_string(i)); ++i)
        logged = logged || line->find("error -10002: write failed") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ProgramTest, SampleDraftBecomesSheetAndTables) {
    Write("settings.ini", "[CADTOSXF]\r\nAUTHOR=山田\r\n");
    ASSERT_EQ(Convert({"-FSFC", "-Psettings.ini", "-Lreport.ini", "-NT"}), 0);
    std::string trace = sxf_test::ReadTrace();
    EXPECT_EQ(trace.rfind("SXF-STANDIN SFC\n", 0), 0u);
    EXPECT_NE(trace.find("author=\"山田\""), std::string::npos);
    EXPECT_NE(trace.find("TABLE layer code=1 "), std::string::npos);
    EXPECT_NE(trace.find("ASSEMBLY sheet name="), std::string::npos);
    EXPECT_EQ(trace.substr(trace.size() - 6), "CLOSE\n");
    EXPECT_EQ(sxflib_test::SfcCheckerFaults(run / "out.sfc", run / "check.txt"), "");
    EXPECT_FALSE(Report("ERROR", "MESSAGE"));
    EXPECT_EQ(Report("LIBRARY", "1"), "SXF stand-in library (SFC)");
    EXPECT_TRUE(Report("LIBRARY", "3"));
    // Every line for the user is one of the tables' messages; the symbol
    // line: the run has no symbol sheet; the hatching line: the sample's
    // extended fill has a family without spacing.
    win::Profile report;
    ASSERT_TRUE(report.Load(run / "report.ini"));
    for (const std::string& key : report.Keys("USER")) {
        EXPECT_TRUE(key.rfind("LAYER_", 0) == 0 || key.rfind("FONT_", 0) == 0 || key.rfind("RASTER_", 0) == 0 ||
                    key.rfind("LAYGROUP_", 0) == 0 || key == "SYMBOL_1" || key.rfind("ARROW_", 0) == 0 ||
                    key == "HATCH_1")
            << key;
    }
    // The work folder is gone after the run.
    EXPECT_TRUE(fs::is_empty(root.path() / "tmp") || !fs::exists(root.path() / "tmp" / "k_sxf"));
}

// Python's INI reader, the way a host written in another language would read
// the report: every value CP932, the keys as written.
TEST_F(ProgramTest, ReportReadsWithPythonConfigParser) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(Convert({"-FSFC", "-Lreport.ini", "-NT"}, {"KARVO_SXFLIB_FAULT=table=-10002"}), 32);
    win::ProgramRun py;
    py.argv = {"/usr/bin/python3", "-c",
               "import configparser,sys\n"
               "c=configparser.ConfigParser(interpolation=None)\n"
               "c.optionxform=str\n"
               "c.read(sys.argv[1],encoding='cp932')\n"
               "out=open(sys.argv[2],'w',encoding='utf-8')\n"
               "out.write(c['ERROR']['MESSAGE']+'|'+c['ERROR']['CODE']+'|'+c['LIBRARY']['1']+'|'+"
               "str(len(c['USER'])))\n",
               (run / "report.ini").string(), (run / "py.txt").string()};
    ASSERT_EQ(win::RunProgram(py), 0);
    // Python sees every user line our own reader sees.
    win::Profile report;
    ASSERT_TRUE(report.Load(run / "report.ini"));
    const size_t user_lines = report.Keys("USER").size();
    EXPECT_GE(user_lines, 1u);
    EXPECT_EQ(ReadText(run / "py.txt"), sjis::ToUtf8("層情報の書き込み時にエラーが発生しました。") +
                                            "|32|SXF stand-in library (SFC)|" + std::to_string(user_lines));
}

// Started in a folder whose name ends in 表 or ソ (second byte 0x5C), in a
// drive and outside the drives, the program finds the source and writes the
// destination and the report by their relative names inside that folder,
// never beside it under the folder's name run on into theirs.
TEST_F(ProgramTest, RelativeNamesStayInsideAFolderEndingInABackslashByte) {
    const fs::path folders[] = {
        root.DriveC() / "成果表",
        root.path() / "lin" / "試験表ソ",
        root.path() / "lin" / reinterpret_cast<const char*>(u8"申請/ドキュメント"),
    };
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(sjis::ToUtf8(folder.string()));
        fs::create_directories(folder);
        const std::set<fs::path> beside = {fs::directory_iterator(folder.parent_path()), {}};
        ASSERT_EQ(draftdb::WriteSample((folder / "図面表.drf").string(), 0), 0);
        ASSERT_EQ(RunSxfExport(folder, {"図面表.drf", "出力表.SFC", "-LREP表.INI", "-FSFC", "-NT"}), 0)
            << ReadText(folder / "stderr.txt");
        EXPECT_EQ(ReadText(folder / "出力表.SFC").rfind("ISO-10303-21;", 0), 0u);
        EXPECT_EQ(ReportValue(folder / "REP表.INI", "LIBRARY", "1"), "SXF stand-in library (SFC)");
        EXPECT_EQ((std::set<fs::path>{fs::directory_iterator(folder.parent_path()), {}}), beside);
    }
}

TEST_F(ProgramTest, LastFormatOptionWinsAndNoReportWithoutL) {
    ASSERT_EQ(Convert({"-FSFC", "-FP21", "-NT"}, {}, "s.drf", "out.p21"), 0);
    EXPECT_EQ(ReadText(run / "out.p21").rfind("ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 AP202_mode')", 0),
              0u);
    EXPECT_FALSE(fs::exists(run / "report.ini"));
}

// The clock override of the test, handed to sxfexport in KARVO_CLOCK: an
// empty draft converted by the program equals the golden files whole, time
// stamp included.
TEST_F(ProgramTest, TheTestsClockReachesTheProgram) {
    DBCB cb{};
    ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, (run / "EMPTY.DRF").string().c_str(), 0), 0);
    ASSERT_EQ(DB_SAVE_LONG(cb), 0);
    DB_CLOSE(cb);
    win::SetClockOverride(win::MakeTime(2024, 4, 1, 9, 0, 0));
    struct Case {
        const char* format;
        const char* file;
        const unsigned char* golden;
        size_t size;
    } const cases[] = {{"-FSFC", "EMPTY.SFC", kSxfEmptySfc, kSxfEmptySfcSize},
                       {"-FP21", "EMPTY.P21", kSxfEmptyP21, kSxfEmptyP21Size}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Convert({c.format, "-NT"}, {"KARVO_CLOCK=" + win::ClockOverrideText()}, "EMPTY.DRF", c.file), 0);
        std::string golden(reinterpret_cast<const char*>(c.golden), c.size);
        EXPECT_EQ(ReadText(run / c.file), golden.substr(golden.find('\n') + 1));
    }
    win::SetClockOverride(std::nullopt);
}

// The sample draft as SFC and as P21: each file passes the checker and both
// describe the same layers, fonts, texts and features; the P21 library's log
// ends with its summary.
TEST_F(ProgramTest, SampleDraftAsSfcAndP21DescribesOneDrawing) {
    ASSERT_EQ(Convert({"-FSFC", "-NT"}, {}, "s.drf", "out.sfc"), 0);
    ASSERT_EQ(Convert({"-FP21", "-Lreport.ini", "-NT"}, {}, "s.drf", "out.p21"), 0);
    EXPECT_EQ(sxflib_test::PairCheckerFaults(run / "out.sfc", run / "out.p21", run / "check.txt"), "");
    EXPECT_EQ(Report("LIBRARY", "1"), "SXF stand-in library (P21)");
    bool summary = false;
    for (int i = 1; auto line = Report("LIBRARY", std::to_string(i)); ++i)
        summary = summary || line->find(" entity instances") != std::string::npos;
    EXPECT_TRUE(summary);
}

TEST_F(ProgramTest, UnusableCommandLinesTouchNothing) {
    Write("out.sfc", "old");
    Write("report.ini", "[OLD]\r\nA=1\r\n");
    const std::vector<std::vector<std::string>> cases = {
        {"-FSFC", "-Lreport.ini"},                 // no -NT
        {"-F", "-FSFC", "-NT", "-Lreport.ini"},    // short option
        {"-Qx", "-FSFC", "-NT", "-Lreport.ini"},   // unknown option
        {"-FDXF", "-NT", "-Lreport.ini"},          // no format
        {"-F", "SFC", "-NT", "-Lreport.ini"},      // values are part of their option
    };
    for (const auto& options : cases) {
        EXPECT_EQ(Convert(options), 1) << options[0];
        EXPECT_EQ(ReadText(run / "out.sfc"), "old");
        EXPECT_EQ(ReadText(run / "report.ini"), "[OLD]\r\nA=1\r\n");
    }
    // A destination or report naming the source would delete the user's draft.
    std::string draft = ReadText(run / "s.drf");
    EXPECT_EQ(Convert({"-FSFC", "-NT"}, {}, "s.drf", "./s.drf"), 1);
    EXPECT_EQ(Convert({"-FSFC", "-NT", "-Ls.drf"}), 1);
    EXPECT_EQ(ReadText(run / "s.drf"), draft);
}

struct FailureCase {
    const char* name;
    std::vector<std::string> env;
    std::function<void(ProgramTest&)> prepare;
    std::string source, destination;
    int status;
    const char* code;     // [ERROR] CODE
    const char* message;  // [ERROR] MESSAGE, nullptr when there is none
};

TEST_F(ProgramTest, FailuresGiveTheirCodeAndText) {
    const std::vector<FailureCase> cases = {
        {"missing source", {}, nullptr, "none.drf", "out.sfc", 2, "2", "変換元ファイルが見つかりません。"},
        {"missing folder", {}, nullptr, "s.drf", "nodir/out.sfc", 3, "3", "変換先ディレクトリが見つかりません。"},
        {"read-only destination", {},
         [](ProgramTest& t) {
             t.Write("ro.sfc", "keep");
             ::chmod((t.run / "ro.sfc").c_str(), 0444);
         },
         "s.drf", "ro.sfc", 4, "4", "変換先ファイルに読み取り専用属性がついています。"},
        {"corrupt draft", {}, [](ProgramTest& t) { t.Write("bad.drf", std::string(300, '\x7f')); }, "bad.drf",
         "out.sfc", 10, "10", "ドラフトファイルのオープンに失敗しました。"},
        {"truncated draft", {},
         [](ProgramTest& t) {
             std::string d = ReadText(t.run / "s.drf");
             t.Write("cut.drf", d.substr(0, d.size() / 2));
         },
         "cut.drf", "out.sfc", 10, "10", "ドラフトファイルのオープンに失敗しました。"},
        {"library refuses", {"KARVO_SXFLIB_FAULT=open=-7"}, nullptr, "s.drf", "out.sfc", 128, "-7", nullptr},
        {"fatal on open", {"KARVO_SXFLIB_FAULT=open=-10001"}, nullptr, "s.drf", "out.sfc", 30, "30",
         "SXFファイルのオープン処理に失敗しました。"},
        {"layer table", {"KARVO_SXFLIB_FAULT=table=-10002"}, nullptr, "s.drf", "out.sfc", 32, "32",
         "層情報の書き込み時にエラーが発生しました。"},
        // The sample's layer group is the first assembly written.
        {"sub-figure refused", {"KARVO_SXFLIB_FAULT=assembly=-5"}, nullptr, "s.drf", "out.sfc", 42, "42",
         "部分図情報の書き込み時にエラーが発生しました。"},
        {"close refused", {"KARVO_SXFLIB_FAULT=close=-3"}, nullptr, "s.drf", "out.sfc", 128, "-3", nullptr},
        {"open throws", {"KARVO_SXFLIB_FAULT=open=throw"}, nullptr, "s.drf", "out.sfc", 106, "800006", nullptr},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(run / "report.ini");
        if (c.destination != "ro.sfc") Write("out.sfc", "old");
        if (c.prepare) c.prepare(*this);
        EXPECT_EQ(Convert({"-FSFC", "-Lreport.ini", "-NT"}, c.env, c.source, c.destination), c.status);
        EXPECT_EQ(Report("ERROR", "CODE"), c.code);
        EXPECT_EQ(Report("ERROR", "MESSAGE"), c.message ? std::optional<std::string>(c.message) : std::nullopt);
        if (c.destination == "ro.sfc") {
            EXPECT_EQ(ReadText(run / "ro.sfc"), "keep");
        } else {
            EXPECT_FALSE(fs::exists(run / c.destination));  // a failed run leaves no destination
        }
    }
}

TEST_F(ProgramTest, LibraryLogOfARefusedOpenIsCopied) {
    ASSERT_EQ(Convert({"-FSFC", "-Lreport.ini", "-NT"}, {"KARVO_SXFLIB_FAULT=open=-7"}), 128);
    EXPECT_EQ(Report("LIBRARY", "1"), "SXF stand-in library (SFC)");
    EXPECT_EQ(Report("LIBRARY", "2"), "error -7: open refused");
    EXPECT_FALSE(Report("LIBRARY", "3"));
}

TEST_F(ProgramTest, MissingLibraryIsReportedByItsCode) {
    sxf_test::OwnModuleFolder(root);
    Write("out.sfc", "old");
    ASSERT_EQ(Convert({"-FSFC", "-Lreport.ini", "-NT"}), 103);
    EXPECT_EQ(Report("ERROR", "CODE"), "800003");
    EXPECT_FALSE(Report("ERROR", "MESSAGE"));
    EXPECT_FALSE(fs::exists(run / "out.sfc"));
    EXPECT_NE(ReadText(run / "stderr.txt").find("result 800003"), std::string::npos);
}

TEST_F(ProgramTest, GarbageSettingsFileKeepsDefaults) {
    Write("settings.ini", std::string("\x00\xff[\r\n=\x81", 7));
    ASSERT_EQ(Convert({"-FSFC", "-Psettings.ini", "-Lreport.ini", "-NT"}), 0);
    EXPECT_NE(sxf_test::ReadTrace().find("tolerance=0.000001 "), std::string::npos);
}

}  // namespace

namespace {

// With DEBUG_PUT the element index is dumped twice in the read phase: before
// the sets are tidied and after the whole draft was stored.
TEST_F(ProgramTest, DebugRunDumpsTheIndexBeforeTheSetsAreTidiedAndAfterTheDraftIsStored) {
    Write("settings.ini", "[CAD_DEBUG]\r\nDEBUG_PUT=1\r\n");
    ASSERT_EQ(Convert({"-FSFC", "-Psettings.ini", "-NT"}), 0);
    const std::string err = ReadText(run / "stderr.txt");
    const size_t before = err.find("DATADUMP - AT BEFORE SETSETPARENTID\n");
    const size_t after = err.find("DATADUMP - AT AFTER STORECADFILE\n");
    ASSERT_NE(before, std::string::npos) << err.substr(0, 2000);
    ASSERT_NE(after, std::string::npos) << err.substr(0, 2000);
    EXPECT_LT(before, after);
    // Each dump lists the index, and the second one only once.
    EXPECT_EQ(err.find("  DataSize = [", after), after + 33);
    EXPECT_EQ(err.find("DATADUMP - AT AFTER STORECADFILE", after + 1), std::string::npos);
}

}  // namespace
