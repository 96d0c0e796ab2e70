// The programs as a user meets them straight after building: help on standard
// output with exit status 0, the README's one-line runs of each program on the
// demo's samples (run as written, from a folder laid out as the top of the
// tree), sxfexport and bindfix in an empty folder without any host root, and a
// fresh build's module folder without test doubles.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_testing/host_root.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

const char* const kTestDoubles[] = {"TESTMOD", "CmdTestSingle", "CmdTestMulti", "hostenv_probe",
                                    "tabcolors_bare"};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Starts ARGV in CWD as a user's shell would: no host root, no module folder
// and no temporary folder of the test's, whatever this process has.
Outcome Start(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& tmp) {
    win::ProgramRun run;
    run.argv = argv;
    run.working_folder = cwd;
    run.extra_env = {"KARVO_ROOT=", "KARVO_MODULE_DIR=", "TMPDIR=" + tmp.string()};
    run.stdout_file = tmp / "run.out";
    run.stderr_file = tmp / "run.err";
    Outcome r;
    r.code = win::RunProgram(run);
    r.out = ReadText(run.stdout_file);
    r.err = ReadText(run.stderr_file);
    return r;
}

std::string Program(const char* name) { return (karvo_testing::BuildProgramDir() / name).string(); }

// A fresh folder inside the build folder: outside the temporary folders that
// the platform reaches anyway, as a user's own folder is.
fs::path MakeUserFolder(const std::string& name) {
    std::string tmpl = (karvo_testing::BuildDir() / (name + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) return {};
    return tmpl;
}

TEST(Programs, HelpGoesToStandardOutputAndExitsZero) {
    karvo_testing::TempHostRoot root;
    fs::path cwd = root.path() / "cwd", tmp = root.path() / "run-tmp";
    fs::create_directories(cwd);
    fs::create_directories(tmp);
    struct {
        const char* program;
        const char* option;
    } cases[] = {
        {"karvo", "--help"}, {"karvo", "-h"},       {"sxfexport", "--help"},
        {"sxfexport", "-h"}, {"bindfix", "--help"}, {"bindfix", "-h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.option);
        Outcome r = Start({Program(c.program), c.option}, cwd, tmp);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string("usage: ") + c.program + " ", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(fs::is_empty(cwd));  // help makes no host root
}

TEST(Programs, AWrongOptionPrintsTheUsageOnStandardErrorWithTheFailureStatus) {
    karvo_testing::TempHostRoot root;
    fs::path cwd = root.path() / "cwd", tmp = root.path() / "run-tmp";
    fs::create_directories(cwd);
    fs::create_directories(tmp);
    struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{Program("karvo"), "--bogus"}, 2},
        {{Program("sxfexport"), "A.DRF", "B.SFC", "-FSFC", "-Qx", "-NT"}, 1},
        {{Program("sxfexport"), "--help", "B.SFC"}, 1},  // help only as the one argument
        {{Program("bindfix"), "--bogus"}, 2},
        {{Program("bindfix"), "--script"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Outcome r = Start(c.args, cwd, tmp);
        EXPECT_EQ(r.code, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
    }
}

TEST(Programs, AFreshBuildListsNoTestModule) {
    // What the tests load by name or start is in folders of their own.
    for (const char* name : kTestDoubles) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::exists(karvo_testing::BuildModuleDir() / (std::string(name) + ".so")));
        EXPECT_TRUE(fs::exists(karvo_testing::BuildTestModuleDir() / (std::string(name) + ".so")));
    }
    std::set<std::string> programs;
    for (const auto& e : fs::directory_iterator(karvo_testing::BuildProgramDir()))
        programs.insert(e.path().filename().string());
    EXPECT_EQ(programs, (std::set<std::string>{"bindfix", "karvo", "karvo-distiller",
                                               "karvo-distiller.version", "karvo-sibling", "sxfexport"}));

    karvo_testing::TempHostRoot root;
    fs::path cwd = root.path() / "cwd", tmp = root.path() / "run-tmp";
    fs::create_directories(cwd);
    fs::create_directories(tmp);
    Outcome r = Start({Program("karvo"), "modules"}, cwd, tmp);  // makes ./karvo-root
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("module folder " + fs::canonical(karvo_testing::BuildModuleDir()).string() + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("test module"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("(not the system's)"), std::string::npos) << r.out;
    for (const char* name : kTestDoubles) EXPECT_EQ(r.out.find(name), std::string::npos) << name;
    EXPECT_NE(r.out.find("RegCsv.so  (deliverable)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("common_lib.so  (outside library stand-in)\n"), std::string::npos) << r.out;
}

// A folder laid out as the top of the tree after `scripts/karvo demo`: build/
// and bindfix/ (links to the build folder and the sources) and the demo's
// karvo-demo-root/, made by running the built karvo's demo there. Copies of the
// demo's samples are taken right after the demo, before any test changes them.
class AfterTheDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        top_ = MakeUserFolder("newcomer");
        ASSERT_FALSE(top_.empty());
        fs::create_directories(top_ / "tmp");
        fs::create_directory_symlink(karvo_testing::BuildDir(), top_ / "build");
        fs::create_directory_symlink(fs::path(KARVO_SOURCE_DIR) / "bindfix", top_ / "bindfix");
        Outcome demo = Start({(top_ / "build" / "bin" / "karvo").string(), "demo"}, top_, top_ / "tmp");
        demo_out_ = demo.out;
        ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
        const fs::path c = top_ / "karvo-demo-root" / "drives" / "c";
        fs::create_directories(top_ / "samples");
        fs::copy_file(c / "SXF" / "SAMPLE.DRF", top_ / "samples" / "SAMPLE.DRF");
        fs::copy(c / "KARVODEMO" / "BINDFIX" / "MAIN", top_ / "samples" / "MAIN",
                 fs::copy_options::recursive);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!top_.empty()) fs::remove_all(top_, ec);  // the links go, not what they name
    }
    static fs::path top_;
    static std::string demo_out_;
};

fs::path AfterTheDemo::top_;
std::string AfterTheDemo::demo_out_;

// The demo's SXF step writes the sample draft as SFC and as P21 and prints the
// library's summary of each: the records by kind and the totals.
TEST_F(AfterTheDemo, SxfStepWritesBothFormsWithTheLibrarySummaries) {
    const fs::path sxf = top_ / "karvo-demo-root" / "drives" / "c" / "SXF";
    EXPECT_NE(ReadText(sxf / "SAMPLE.SFC").find("'SCADEC level2 feature_mode'"), std::string::npos);
    EXPECT_NE(ReadText(sxf / "SAMPLE.P21").find("'SCADEC level2 AP202_mode'"), std::string::npos);
    size_t sfc = demo_out_.find("to C:\\SXF\\SAMPLE.SFC");
    size_t p21 = demo_out_.find("to C:\\SXF\\SAMPLE.P21");
    ASSERT_NE(sfc, std::string::npos) << demo_out_;
    ASSERT_NE(p21, std::string::npos) << demo_out_;
    for (size_t at : {sfc, p21}) {
        size_t summary = demo_out_.find("  library summary:\n", at);
        ASSERT_NE(summary, std::string::npos);
        EXPECT_NE(demo_out_.find("    drawing_sheet_feature: 1\n", summary), std::string::npos);
        EXPECT_NE(demo_out_.find(" records\n", summary), std::string::npos);
    }
    EXPECT_NE(demo_out_.find(" entity instances\n", p21), std::string::npos);
    // The SXF sample draft in both forms, its pattern file and its raster:
    // the image copied beside the files, its figure and its fills written.
    EXPECT_NE(demo_out_.find("to C:\\SXF\\SXFCASES.P21"), std::string::npos) << demo_out_;
    EXPECT_NE(ReadText(sxf / "SXFCASES.P21").find("sxf_hatch_style_7_symbol"), std::string::npos);
    EXPECT_NE(ReadText(sxf / "SXFCASES.SFC").find("$$RASTER$$PHOTO.TIF"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(sxf / "PHOTO.TIF"));
    // The library refused nothing in any of the four conversions, and none
    // came out empty or stopped at the bound of its output.
    EXPECT_EQ(demo_out_.find("REFUSED_"), std::string::npos) << demo_out_;
    EXPECT_EQ(demo_out_.find("    SHEET_"), std::string::npos) << demo_out_;
    EXPECT_EQ(demo_out_.find("    LIMIT_"), std::string::npos) << demo_out_;
}

// The demo's system-note step: the note opened on the sample system binder,
// the forward term adjustment answered with Yes, the note pictured, and the
// stored tables in the revised wording with the appended rows.
TEST_F(AfterTheDemo, SystemNoteStepAdjustsTheTermsForward) {
    auto u = [](const char* cp932) { return sjis::ToUtf8(cp932); };
    const size_t at = demo_out_.find("karvo note 21 --binder C:\\BINDERS\\SYSDEMO");
    ASSERT_NE(at, std::string::npos) << demo_out_;
    EXPECT_NE(
        demo_out_.find(
            u("message [c登記の目的（土地登記） 調整] 「c登記目的(土地登記)」の「土地表示登記」を"), at),
        std::string::npos);
    EXPECT_NE(
        demo_out_.find(
            u("  52: 申請書の写し 調査報告書 登録済証 地積測量図 登記識別情報 本人確認情報 職印証明書\n"),
            at),
        std::string::npos);
    EXPECT_NE(demo_out_.find(u("  64: かわらぶき スレートぶき 亜鉛メッキ鋼板ぶき\n"), at), std::string::npos);
    const std::string png = ReadText(top_ / "karvo-demo-root" / "sysnote" / "sysnote.png");
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// The README's section of one-line runs: each line of its shell block.
std::vector<std::string> ReadmeRuns() {
    std::istringstream in(ReadText(fs::path(KARVO_SOURCE_DIR) / "README.md"));
    std::vector<std::string> runs;
    bool section = false, block = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) section = line == "## Running each program on the demo's samples";
        if (!section) continue;
        if (line.rfind("```", 0) == 0) {
            block = !block;
            continue;
        }
        if (block && !line.empty() && line[0] != '#') runs.push_back(line);
    }
    return runs;
}

TEST_F(AfterTheDemo, EachReadmeLineRunsAsWritten) {
    struct {
        const char* program;
        std::vector<const char*> writes;  // relative to the top of the tree
    } expected[] = {
        {"karvo", {"karvo-demo-root/drives/c/SXF/SAMPLE.P21"}},
        {"sxfexport", {"SAMPLE.SFC", "REPORT.INI"}},
        {"bindfix", {"bindfix.png"}},
    };
    const std::vector<std::string> runs = ReadmeRuns();
    ASSERT_EQ(runs.size(), std::size(expected));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i]);
        EXPECT_EQ(runs[i].rfind(std::string("build/bin/") + expected[i].program + " ", 0), 0u);
        Outcome r = Start({"/bin/sh", "-c", runs[i]}, top_, top_ / "tmp");
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        for (const char* file : expected[i].writes) EXPECT_TRUE(fs::is_regular_file(top_ / file)) << file;
    }
    EXPECT_FALSE(ReadText(top_ / "SAMPLE.SFC").empty());
    EXPECT_EQ(ReadText(top_ / "REPORT.INI").find("[ERROR]"), std::string::npos);
    // The session saved the demo's main data: a dated folder of logs.
    const fs::path repair =
        top_ / "karvo-demo-root" / "drives" / "c" / "KARVODEMO" / "BINDFIX" / "MAIN" / "Repair";
    EXPECT_TRUE(fs::is_directory(repair));
}

TEST_F(AfterTheDemo, SxfexportAndBindfixRunInAnEmptyFolderWithoutARoot) {
    const fs::path user = MakeUserFolder("empty");
    ASSERT_FALSE(user.empty());
    const fs::path tmp = user.string() + "-tmp";
    fs::create_directories(tmp);
    fs::copy_file(top_ / "samples" / "SAMPLE.DRF", user / "SAMPLE.DRF");
    fs::copy(top_ / "samples" / "MAIN", user / "MAIN", fs::copy_options::recursive);

    Outcome sxf = Start(
        {Program("sxfexport"), "SAMPLE.DRF", "OUT.SFC", "-FSFC", "-PSET.INI", "-LREP.INI", "-NT"}, user, tmp);
    EXPECT_EQ(sxf.code, 0) << sxf.err;
    EXPECT_FALSE(ReadText(user / "OUT.SFC").empty());
    EXPECT_TRUE(fs::is_regular_file(user / "REP.INI"));
    EXPECT_EQ(ReadText(user / "REP.INI").find("[ERROR]"), std::string::npos);

    // The user's session on their copy of the main data, named relative to
    // the folder bindfix is started in: check, repair, save.
    std::ofstream(user / "session.txt") << "folder | MAIN\n"
                                           "msgbox | answer=YES | caption=\xE7\xA2\xBA\xE8\xAA\x8D\n"
                                           "dialog | MainDlg | press 112 | press 124 | press 1 | press 122 "
                                           "| press 1 | press 127\n";
    Outcome fix = Start({Program("bindfix"), "--script", "session.txt"}, user, tmp);
    EXPECT_EQ(fix.code, 0) << fix.err;
    EXPECT_EQ(fix.err.find("not used"), std::string::npos) << fix.err;
    std::vector<fs::path> days;
    for (const auto& e : fs::directory_iterator(user / "MAIN" / "Repair")) days.push_back(e.path());
    ASSERT_EQ(days.size(), 1u) << fix.out << fix.err;
    EXPECT_TRUE(fs::is_regular_file(days[0] / "LOG.TXT"));
    EXPECT_FALSE(fs::exists(user / "karvo-root"));  // no root was left in the user's folder

    std::error_code ec;
    fs::remove_all(user, ec);
    fs::remove_all(tmp, ec);
}

TEST_F(AfterTheDemo, TheReadmeSaysWhichDeliverablesAreNotBuiltYet) {
    // The demo's table: "  NAME  module   not built yet".
    std::set<std::string> absent;
    std::istringstream table(demo_out_.substr(demo_out_.find("== deliverables\n")));
    for (std::string line; std::getline(table, line);) {
        if (line.size() > 2 && line.find("not built yet") != std::string::npos) {
            std::istringstream words(line);
            std::string name;
            words >> name;
            absent.insert(name);
        }
    }
    // The table's last line: "  P of N deliverables present".
    const size_t count_at = demo_out_.find(" deliverables present\n");
    ASSERT_NE(count_at, std::string::npos) << demo_out_;
    const size_t of_at = demo_out_.rfind(" of ", count_at);
    ASSERT_NE(of_at, std::string::npos);
    const std::string total = demo_out_.substr(of_at + 4, count_at - of_at - 4);
    const std::string readme = ReadText(fs::path(KARVO_SOURCE_DIR) / "README.md");
    // With every deliverable built the README says so in one plain sentence;
    // otherwise it names those missing: "Not built yet: `a`, `b`, ... ."
    if (absent.empty()) {
        EXPECT_NE(readme.find("All " + total + " deliverables are built."), std::string::npos) << total;
        EXPECT_EQ(readme.find("Not built yet"), std::string::npos);
        return;
    }
    const size_t at = readme.find("Not built yet");
    ASSERT_NE(at, std::string::npos);
    const std::string sentence = readme.substr(at, readme.find(".\n", at) - at);
    std::set<std::string> listed;
    for (size_t open = sentence.find('`'); open != std::string::npos; open = sentence.find('`', open)) {
        size_t close = sentence.find('`', open + 1);
        listed.insert(sentence.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    EXPECT_EQ(listed, absent);
    EXPECT_NE(sentence.find(std::to_string(absent.size()) + " "), std::string::npos) << sentence;
}

}  // namespace
