// Tests of printing through the distiller: the printer passes, the version of
// the distiller program, the job records, the device mode, the driver fix,
// the paper check, the results of DISTILLER_END against the stand-in
// distiller program (answers, no window, a distiller that dies, an answer
// from another window, the log offer), and a page printed end to end into a
// PDF that poppler's tools read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PdfOut.h"
#include "distiller/job.h"
#include "gdi/dc.h"
#include "karvo_testing/host_root.h"
#include "owl/gdiobjects.h"
#include "owl/scripted_user.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/user.h"
#include "win/winapi.h"
#include "win/winspool.h"

namespace {

namespace fs = std::filesystem;

// Registry section under which Registry() writes the distiller program path as the default value
// "@".
constexpr const char* kKey =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe]\n";
// One printer whose port names *.pdf. SetUp writes it so that DISTILLER_START finds a printer, and
// several cases add keys such as quality= or fail= after it.
constexpr const char* kPrinter = "[Acrobat Distiller]\ndriver=AdobePS Acrobat Distiller\nport=C:\\*.pdf\n";

// Collects the command's standard output through popen. If popen fails, the result is an empty
// string.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// "command -v" prints a path only when the tool is found, so empty output means it is missing and
// the test skips.
bool Have(const char* tool) { return !Shell(std::string("command -v ") + tool + " 2>/dev/null").empty(); }

class DistillerTest : public ::testing::Test {
protected:
    // The mode variable is cleared so that the distiller program runs in its default way.
    // Message-box echo is turned off while each test runs, and TearDown turns it back on.
    void SetUp() override {
        ::unsetenv("KARVO_DISTILLER_MODE");
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        // The distiller program as the registry names it, with its version beside it.
        program_ = root_.path() / "acrobat" / "AcroDist.exe";
        fs::create_directories(program_.parent_path());
        // The built karvo-distiller is linked under the name and folder that the registry entry
        // gives.
        fs::create_symlink(karvo_testing::BuildProgramDir() / "karvo-distiller", program_);
        Registry(program_.string());
        // Major version 5 makes jobs use the command-line form that JobRecordsOfBothForms checks,
        // rather than the record form.
        Version("5.0.5");
        root_.WriteFile("printers.ini", kPrinter);
    }
    void TearDown() override {
        ::unsetenv("KARVO_DISTILLER_MODE");
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
    }
    // Replaces the whole registry.ini. Writing "" removes the entry, and VersionOfTheProgram then
    // expects -1.
    void Registry(const std::string& path) {
        root_.WriteFile("registry.ini", std::string(kKey) + "@=" + path + "\n");
    }
    // The Translation value names the StringFileInfo block whose FileVersion is read.
    void Version(const std::string& text) {
        root_.WriteFile(
            "acrobat/AcroDist.exe.version",
            "[VarFileInfo]\nTranslation=0411 04B0\n[StringFileInfo\\041104B0]\nFileVersion=" + text + "\n");
    }
    std::string TempPs() {
        char buf[260];
        return TEMPPS_GETFILENAME(buf);
    }
    karvo_testing::TempHostRoot root_;
    fs::path program_;
};

// The cases show the pass order: a name holding "Adobe", then a driver holding it, then a name
// holding "Distiller", then a driver holding it. Matching ignores case ("adobe ps", "ADOBE",
// "*.PDF"), and a port without *.pdf is skipped in every pass.
TEST_F(DistillerTest, PrinterPasses) {
    struct Case {
        const char* what;
        std::string printers;
        std::string chosen;  // empty: none
    } cases[] = {
        {"driver with Adobe in pass 2",
         "[Laser]\ndriver=PCL\nport=LPT1:\n[PDF Maker]\ndriver=adobe ps\nport=C:\\*.PDF\n", "PDF Maker"},
        {"a port without *.pdf is never chosen", "[Adobe PDF]\ndriver=Adobe\nport=FILE:\n", ""},
        {"name before driver", "[Writer]\ndriver=Adobe\nport=\\*.pdf\n[Adobe X]\ndriver=y\nport=\\*.pdf\n",
         "Adobe X"},
        {"Adobe before Distiller",
         "[My Distiller]\ndriver=z\nport=\\*.pdf\n[Q]\ndriver=ADOBE\nport=\\*.pdf\n", "Q"},
        {"driver with Distiller in pass 4", "[帳票]\ndriver=distiller 5\nport=c:\\*.pdf\n", "帳票"},
        {"no printers", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_.WriteFile("printers.ini", c.printers);
        std::string chosen;
        // An empty expected name means both a false result and an empty chosen name.
        EXPECT_EQ(FindDistillerPrinter(chosen), !c.chosen.empty());
        EXPECT_EQ(chosen, c.chosen);
    }
}

// Dots or commas separate the parts and the leading number is the major version. An empty text or
// a missing version file gives 0, and a missing registry entry gives -1.
TEST_F(DistillerTest, VersionOfTheProgram) {
    struct Case {
        const char* text;
        int major;
    } cases[] = {{"5.0.5", 5}, {"10,0,0", 10}, {"3", 3}, {"", 0}};
    for (const Case& c : cases) {
        Version(c.text);
        EXPECT_EQ(DistillerMajorVersion(), c.major) << c.text;
    }
    fs::remove(root_.path() / "acrobat" / "AcroDist.exe.version");
    EXPECT_EQ(DistillerMajorVersion(), 0);
    root_.WriteFile("registry.ini", "");
    EXPECT_EQ(DistillerMajorVersion(), -1);
    std::string path;
    EXPECT_FALSE(ReadDistillerPath(path));
}

// Versions -1, 0 and 3 all give the record form: 524 = 4 + 260 + 260 bytes, with the quoted PS
// path at offset 4, the quoted PDF path at 264, and zeros everywhere else.
TEST_F(DistillerTest, JobRecordsOfBothForms) {
    uint32_t id = 0;
    std::vector<unsigned char> data;
    for (int version : {-1, 0, 3}) {
        ASSERT_TRUE(MakeDistillerJob(version, "C:\\T\\A.PS", "C:\\O\\A.PDF", id, data));
        EXPECT_EQ(id, 0x44696E73u);
        ASSERT_EQ(data.size(), 524u);
        std::vector<unsigned char> want(524, 0);
        std::memcpy(want.data() + 4, "\"C:\\T\\A.PS\"", 11);
        std::memcpy(want.data() + 264, "\"C:\\O\\A.PDF\"", 12);
        EXPECT_EQ(data, want);
    }
    // An empty PDF path leaves the second 260-byte field all zero, with no quotes.
    ASSERT_TRUE(MakeDistillerJob(3, "C:\\T\\A.PS", "", id, data));
    EXPECT_TRUE(std::all_of(data.begin() + 264, data.end(), [](unsigned char b) { return b == 0; }));
    // From version 5 the job is a command line with a terminating zero: /Q, then /O with the
    // quoted PDF, then the quoted PS.
    ASSERT_TRUE(MakeDistillerJob(5, "C:\\T\\A.PS", "C:\\O\\A.PDF", id, data));
    EXPECT_EQ(id, 0x4C646D43u);
    const std::string cmd = " /Q /O \"C:\\O\\A.PDF\" \"C:\\T\\A.PS\"";
    EXPECT_EQ(data.size(), cmd.size() + 1);
    EXPECT_EQ(std::string(data.begin(), data.end() - 1), cmd);
    EXPECT_EQ(data.back(), 0);
    // With no PDF path the /O option is left out.
    ASSERT_TRUE(MakeDistillerJob(10, "C:\\T\\A.PS", "", id, data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data())), " /Q \"C:\\T\\A.PS\"");
    // The distiller reads back what was sent.
    auto job = distiller::DecodeJob(id, data.data(), data.size());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->ps, "C:\\T\\A.PS");
    // A quoted path must fit its 260 bytes with its zero: 257 characters do, 258 not.
    EXPECT_TRUE(MakeDistillerJob(3, std::string(257, 'p'), "", id, data));
    EXPECT_FALSE(MakeDistillerJob(3, std::string(258, 'p'), "", id, data));
    EXPECT_FALSE(MakeDistillerJob(3, "a.ps", std::string(258, 'p'), id, data));
    EXPECT_TRUE(MakeDistillerJob(5, std::string(600, 'p'), "", id, data));
}

// A quality below 600, including a negative value, becomes 600, and 1200 is kept. Each fail= key
// makes creation return null.
TEST_F(DistillerTest, DeviceModeQualityAndFailures) {
    struct Case {
        const char* extra;
        bool made;
        short quality;
    } cases[] = {{"quality=-4\n", true, 600}, {"quality=1200\n", true, 1200}, {"quality=300\n", true, 600},
                 {"fail=merge\n", false, 0},  {"fail=size\n", false, 0},      {"fail=out\n", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        root_.WriteFile("printers.ini", std::string(kPrinter) + c.extra);
        DEVMODE* dm = DISTILLER_CREATEDEVMODE();
        EXPECT_EQ(dm != nullptr, c.made);
        if (dm) {
            EXPECT_EQ(dm->dmPrintQuality, c.quality);
            EXPECT_EQ(dm->dmColor, DMCOLOR_COLOR);
            EXPECT_TRUE(dm->dmFields & DM_PRINTQUALITY);
            EXPECT_TRUE(dm->dmFields & DM_COLOR);
        }
        DISTILLER_DELETEDEVMODE(dm);
    }
    // Deleting a null device mode must be harmless.
    DISTILLER_DELETEDEVMODE(nullptr);
    root_.WriteFile("printers.ini", "");
    EXPECT_EQ(DISTILLER_CREATEDEVMODE(), nullptr);
    DEVMODE* dm = nullptr;
    owl::TPrintDC* dc = nullptr;
    // No printer gives 2, a failed merge gives 1, and a failed DC gives 3 with dc null. The device
    // mode made before the DC failed is still the caller's to delete.
    EXPECT_EQ(DISTILLER_START(nullptr, 2970, 2100, &dm, &dc), 2);
    root_.WriteFile("printers.ini", std::string(kPrinter) + "fail=merge\n");
    EXPECT_EQ(DISTILLER_START(nullptr, 2970, 2100, &dm, &dc), 1);
    root_.WriteFile("printers.ini", std::string(kPrinter) + "fail=dc\n");
    EXPECT_EQ(DISTILLER_START(nullptr, 2970, 2100, &dm, &dc), 3);
    EXPECT_EQ(dc, nullptr);
    DISTILLER_DELETEDEVMODE(dm);
    root_.WriteFile("registry.ini", "");
    // With the registry entry gone the result is 2 again, and dm stays null.
    EXPECT_EQ(DISTILLER_START(nullptr, 2970, 2100, &dm, &dc), 2);
    EXPECT_EQ(dm, nullptr);
}

// The fix applies only on NT with major version 5, spec version 0x400, a driver version of at
// least 0x500 (0x600 passes, 0x4FF not), driver extra 1260 (1259 fails) and the byte at 876 equal
// to 1. Applying it zeroes that byte; every other case leaves the byte as it was.
TEST_F(DistillerTest, DriverFixConditions) {
    struct Case {
        bool nt;
        int version;
        WORD specVersion, driver, extra;
        BYTE at876;
        bool fixed;
    } cases[] = {
        {true, 5, 0x400, 0x500, 1260, 1, true},   {true, 5, 0x400, 0x600, 1260, 1, true},
        {false, 5, 0x400, 0x500, 1260, 1, false}, {true, 4, 0x400, 0x500, 1260, 1, false},
        {true, 6, 0x400, 0x500, 1260, 1, false},  {true, 5, 0x401, 0x500, 1260, 1, false},
        {true, 5, 0x400, 0x4FF, 1260, 1, false},  {true, 5, 0x400, 0x500, 1259, 1, false},
        {true, 5, 0x400, 0x500, 1260, 2, false},
    };
    for (const Case& c : cases) {
        // The block holds the DEVMODE followed by 1260 driver-extra bytes, so byte 876 lies inside
        // it.
        std::vector<BYTE> block(sizeof(DEVMODE) + 1260, 0);
        auto* dm = reinterpret_cast<DEVMODE*>(block.data());
        dm->dmSize = sizeof(DEVMODE);
        dm->dmSpecVersion = c.specVersion;
        dm->dmDriverVersion = c.driver;
        dm->dmDriverExtra = c.extra;
        block[876] = c.at876;
        EXPECT_EQ(ApplyDistillerDriverFix(dm, c.nt, c.version), c.fixed);
        EXPECT_EQ(block[876], c.fixed ? 0 : c.at876);
    }
}

TEST_F(DistillerTest, PaperCheckPassesOnTheWidth) {
    root_.WriteFile("printers.ini", std::string(kPrinter));
    DEVMODE* dm = DISTILLER_CREATEDEVMODE();
    ASSERT_NE(dm, nullptr);
    // The sizes are in tenths of a millimetre, the first argument being the length: width 2100 and
    // length 2970 give device sizes of 210 and 297 mm.
    EXPECT_TRUE(SetDistillerPaper("Acrobat Distiller", dm, 2970, 2100));
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(dm->dmPaperWidth, 2100);
    EXPECT_EQ(dm->dmPaperLength, 2970);
    HDC probe = ::CreateDC("WINSPOOL", "Acrobat Distiller", nullptr, dm);
    EXPECT_EQ(::GetDeviceCaps(probe, HORZSIZE), 210);
    EXPECT_EQ(::GetDeviceCaps(probe, VERTSIZE), 297);
    ::DeleteDC(probe);
    DISTILLER_DELETEDEVMODE(dm);
}

// Passing 0 as the first argument hands nothing to the distiller. The call returns 1, releases the
// print DC (the live count drops by one) and deletes the temporary PostScript, so TEMPPS_DELETE
// then finds none and returns -1.
TEST_F(DistillerTest, RunZeroOnlyCleansUp) {
    EXPECT_EQ(TEMPPS_DELETE(), -1);  // none there
    DEVMODE* dm = nullptr;
    owl::TPrintDC* dc = nullptr;
    ASSERT_EQ(DISTILLER_START(nullptr, 2970, 2100, &dm, &dc), 0);
    ASSERT_NE(dc, nullptr);
    dc->StartDoc("page");
    dc->StartPage();
    ::Rectangle(dc->GetHDC(), 10, 10, 100, 100);
    dc->EndPage();
    dc->EndDoc();
    EXPECT_TRUE(fs::is_regular_file(win::MapPath(TempPs())));
    const int dcs = gdi::LiveDcCount();
    EXPECT_EQ(DISTILLER_END(0, 0, "C:\\OUT\\A.PDF", nullptr, dm, dc), 1);
    EXPECT_EQ(gdi::LiveDcCount(), dcs - 1);
    EXPECT_FALSE(fs::exists(win::MapPath(TempPs())));
    EXPECT_EQ(TEMPPS_DELETE(), -1);
}

// One DISTILLER_END against the stand-in program in `mode`.
int Distill(const char* mode, const std::string& pdf) {
    if (mode) ::setenv("KARVO_DISTILLER_MODE", mode, 1);
    DEVMODE* dm = nullptr;
    owl::TPrintDC* dc = nullptr;
    if (DISTILLER_START(nullptr, 2970, 2100, &dm, &dc) != 0) return -100;
    dc->StartDoc("page");
    dc->StartPage();
    ::TextOut(dc->GetHDC(), 100, 100, "KARVO", 5);
    dc->EndPage();
    dc->EndDoc();
    return DISTILLER_END(1, 0, pdf.c_str(), nullptr, dm, dc);
}

// An answer of 0 gives 0, -1 gives 3, and any other answer (7 here) gives 4. After every case the
// temporary PS is gone and no distiller window is left.
TEST_F(DistillerTest, AnswersBecomeResults) {
    struct Case {
        const char* mode;
        int result;
    } cases[] = {{"answer=0", 0}, {"answer=-1", 3}, {"answer=7", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(Distill(c.mode, "C:\\OUT\\A.PDF"), c.result);
        EXPECT_FALSE(fs::exists(win::MapPath(TempPs())));
        EXPECT_EQ(::FindWindow("Distiller", nullptr), nullptr);  // closed again
    }
    // The command-line form below version 4 is the record form: both reach the distiller.
    Version("3.0");
    EXPECT_EQ(Distill("answer=0", "C:\\OUT\\A.PDF"), 0);
}

// The answer travels to this process's socket in the runtime folder; when the
// folder moves within the process (as from one test root to the next), the
// process listens anew where the distiller looks for it.
TEST_F(DistillerTest, AnswersArriveAfterTheRuntimeFolderMoved) {
    // The first job makes the process listen in the first runtime folder. After the variable
    // moves, the second answer must still arrive, and the old socket file must be gone.
    EXPECT_EQ(Distill("answer=0", "C:\\OUT\\A.PDF"), 0);
    ::setenv("KARVO_RUNTIME_DIR", (root_.path() / "runtime2").c_str(), 1);
    EXPECT_EQ(Distill("answer=7", "C:\\OUT\\A.PDF"), 4);
    EXPECT_FALSE(fs::exists(root_.path() / "runtime" / "windows" / (std::to_string(::getpid()) + ".sock")));
}

// Every failed hand-over gives 4. Only the missing-window case has its message checked; it must
// carry the code text and the caption "Distiller".
TEST_F(DistillerTest, FailedHandOversAreFailures) {
    struct Case {
        const char* mode;
        const char* message;  // text the message shown holds, or null
    } cases[] = {
        {"nowindow", "(ｴﾗｰ[-5])"},
        {"die", nullptr},
        {"foreign", nullptr},  // the answer 0 of another window is not taken; the distiller's 7 is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        owl::ScriptedUser().Reset();
        EXPECT_EQ(Distill(c.mode, "C:\\OUT\\A.PDF"), 4);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.message), std::string::npos);
            EXPECT_EQ(boxes[0].caption, "Distiller");
        }
    }
    // A program that cannot be started.
    Registry((root_.path() / "README").string());
    root_.WriteFile("README", "not a program");
    owl::ScriptedUser().Reset();
    EXPECT_EQ(Distill(nullptr, "C:\\OUT\\A.PDF"), 2);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "Distiller Processが起動できませんでした。\n\n[]");
}

// A null dc with a given PS path converts that file, not a printed one. The converter rejects it,
// giving 3 and a log offer. Yes opens the log, whose name is the PDF name with .LOG, in
// NOTEPAD.EXE; no opens nothing. The log is deleted either way.
TEST_F(DistillerTest, TheLogIsOfferedAndDeleted) {
    if (!Have("gs")) GTEST_SKIP() << "ghostscript (gs) is not installed: the distiller cannot convert";
    // A viewer in the program folder that records its arguments.
    const fs::path viewer = win::ProgramFolder() / "NOTEPAD.EXE";
    fs::copy_file(siblings::StandInProgram(), viewer, fs::copy_options::overwrite_existing);
    fs::create_directories(win::MapPath("C:\\OUT"));
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        siblings::ClearRuns();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().AnswerMessageBox(answer, "Distiller", "ログファイル");
        // PostScript the converter refuses.
        const std::string ps = "C:\\OUT\\BAD.PS";
        // WriteFile takes a path relative to the root, so the mapped folder is made relative
        // first.
        root_.WriteFile(fs::relative(win::MapPath("C:\\OUT"), root_.path()).string() + "/BAD.PS",
                        "%!PS\nnosuchop\n");
        DEVMODE* dm = DISTILLER_CREATEDEVMODE();
        EXPECT_EQ(DISTILLER_END(1, 0, "C:\\OUT\\BAD.PDF", ps.c_str(), dm, nullptr), 3);
        // No scripted answer is left over, so the log offer was really made.
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        const auto runs = siblings::Runs("NOTEPAD.EXE");
        if (answer == IDYES) {
            ASSERT_EQ(runs.size(), 1u);
            ASSERT_EQ(runs[0].argv.size(), 2u);
            EXPECT_EQ(runs[0].argv[1], "C:\\OUT\\BAD.LOG");
        } else {
            EXPECT_TRUE(runs.empty());
        }
        EXPECT_FALSE(fs::exists(win::MapPath("C:\\OUT\\BAD.LOG")));
    }
}

// A log of the PDF's name that the job did not write is the user's: it is
// neither offered nor deleted, whether the job succeeded or failed.
TEST_F(DistillerTest, AUsersLogBesideThePdfStays) {
    fs::create_directories(win::MapPath("C:\\OUT\\mine"));
    const fs::path log = win::MapPath("C:\\OUT\\mine\\report.log");
    for (const char* mode : {"answer=0", "answer=7"}) {
        SCOPED_TRACE(mode);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        std::ofstream(log, std::ios::binary) << "my field notes, do not delete\n";
        EXPECT_EQ(Distill(mode, "C:\\OUT\\mine\\report.pdf"), std::string(mode) == "answer=0" ? 0 : 4);
        ASSERT_TRUE(fs::exists(log));
        std::ifstream in(log, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my field notes, do not delete\n");
        EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    }
}

// The names in a folder, as the folder holds them.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A missing file reads as an empty string.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A user's file of the log's name waits aside while the job runs: a failed
// job's own log (the distiller writes it over whatever has that name) is
// offered and removed, and the user's file is back afterwards under its own
// name, with its bytes, whether the job succeeded or failed.
TEST_F(DistillerTest, AUsersLogIsSetAsideForTheJobAndPutBackAfterIt) {
    const fs::path viewer = win::ProgramFolder() / "NOTEPAD.EXE";
    fs::copy_file(siblings::StandInProgram(), viewer, fs::copy_options::overwrite_existing);
    const fs::path folder = win::MapPath("C:\\OUT\\mine");
    fs::create_directories(folder);
    const fs::path log = folder / "report.log";
    const std::string mine = "my field notes, do not delete\n";
    struct Case {
        const char* what;
        const char* mode;  // null: the distiller converts
        const char* ps;    // null: the printed temporary PostScript
        int box;           // the answer to the log offer, 0 when none is made
        int result;
    } const cases[] = {
        {"failed job with its log, opened", nullptr, "C:\\OUT\\mine\\NONE.PS", IDYES, 3},
        {"failed job with its log, not opened", nullptr, "C:\\OUT\\mine\\NONE.PS", IDNO, 3},
        {"done", "answer=0", nullptr, 0, 0},
        {"failed without a log", "answer=7", nullptr, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        siblings::ClearRuns();
        std::ofstream(log, std::ios::binary) << mine;
        const auto before = Names(folder);
        // An answer is scripted only when an offer is expected, and the message-box count checks
        // that no offer is made otherwise.
        if (c.box) owl::ScriptedUser().AnswerMessageBox(c.box, "Distiller", "ログファイル");
        int result = 0;
        if (c.ps) {
            ::unsetenv("KARVO_DISTILLER_MODE");
            result =
                DISTILLER_END(1, 0, "C:\\OUT\\mine\\report.pdf", c.ps, DISTILLER_CREATEDEVMODE(), nullptr);
        } else {
            result = Distill(c.mode, "C:\\OUT\\mine\\report.pdf");
        }
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        EXPECT_EQ(owl::ScriptedUser().MessageBoxes().size(), c.box ? 1u : 0u);
        const auto runs = siblings::Runs("NOTEPAD.EXE");
        if (c.box == IDYES) {
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].argv.at(1), "C:\\OUT\\mine\\report.LOG");
        } else {
            EXPECT_TRUE(runs.empty());
        }
        EXPECT_EQ(Names(folder), before);
        EXPECT_EQ(Contents(log), mine);
    }
}

// A name the user's file cannot be moved from (here a folder of that name):
// the job is not handed over, and the user is told why.
TEST_F(DistillerTest, ALogThatCannotBeSetAsideStopsTheJobAndIsSaid) {
    const fs::path folder = win::MapPath("C:\\OUT\\kept");
    fs::create_directories(folder / "report.log");
    std::ofstream(folder / "report.log" / "inside.txt", std::ios::binary) << "kept\n";
    const auto before = Names(folder);
    EXPECT_EQ(Distill("answer=0", "C:\\OUT\\kept\\report.pdf"), 4);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "ログファイルと同じ名前のファイルを退避できないため、PDFを作成しません。\n\n"
              "C:\\OUT\\kept\\report.log");
    EXPECT_EQ(boxes[0].caption, "Distiller");
    EXPECT_EQ(Names(folder), before);
    EXPECT_EQ(Contents(folder / "report.log" / "inside.txt"), "kept\n");
    EXPECT_EQ(::FindWindow("Distiller", nullptr), nullptr);  // closed again
}

// The job prints A4 (2970 by 2100 tenths of a millimetre), and pdfinfo must report it in points:
// 210/25.4*72 ≈ 595 and 297/25.4*72 ≈ 842.
TEST_F(DistillerTest, APagePrintedIntoAPdf) {
    for (const char* tool : {"gs", "pdfinfo", "pdftotext", "pdftoppm"})
        if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (packages ghostscript, poppler-utils)";
    fs::create_directories(win::MapPath("C:\\OUT"));
    DEVMODE* dm = nullptr;
    owl::TPrintDC* dc = nullptr;
    ASSERT_EQ(DISTILLER_START(nullptr, 2970, 2100, &dm, &dc), 0);
    HDC h = dc->GetHDC();
    dc->StartDoc("sample");
    dc->StartPage();
    HPEN pen = ::CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(h, pen);
    ::MoveToEx(h, 50, 50, nullptr);
    ::LineTo(h, 700, 50);
    ::Ellipse(h, 200, 200, 500, 500);
    ::SelectObject(h, old);
    ::DeleteObject(pen);
    ::TextOut(h, 80, 600, "KARVO sample page", 17);
    ::TextOut(h, 80, 700, "地積測量図", 10);
    dc->EndPage();
    dc->EndDoc();
    ASSERT_EQ(DISTILLER_END(1, 0, "C:\\OUT\\SAMPLE.PDF", nullptr, dm, dc), 0);
    const fs::path pdf = win::MapPath("C:\\OUT\\SAMPLE.PDF");
    ASSERT_TRUE(fs::is_regular_file(pdf));
    // The path is put in single quotes so that the shell passes it as one argument.
    const std::string info = Shell("pdfinfo '" + pdf.string() + "'");
    int pages = 0;
    const size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + pagesAt, "Pages: %d", &pages), 1);
    EXPECT_EQ(pages, 1);
    double w = 0, hgt = 0;
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &hgt), 2) << info;
    EXPECT_NEAR(w, 595, 1);
    EXPECT_NEAR(hgt, 842, 1);
    EXPECT_NE(Shell("pdftotext '" + pdf.string() + "' -").find("KARVO sample page"), std::string::npos);
    // The page rendered (as a PNG for the eye, as grey levels for the count).
    const fs::path page = fs::path(KARVO_BUILD_DIR) / "pdfout" / "distilled_page";
    Shell("pdftoppm -r 30 -png -singlefile '" + pdf.string() + "' '" + page.string() + "'");
    EXPECT_TRUE(fs::is_regular_file(page.string() + ".png"));
    Shell("pdftoppm -r 30 -gray -singlefile '" + pdf.string() + "' '" + page.string() + "'");
    std::ifstream in(page.string() + ".pgm", std::ios::binary);
    std::string magic;
    int pw = 0, ph = 0, maxv = 0;
    in >> magic >> pw >> ph >> maxv;
    in.get();
    ASSERT_EQ(magic, "P5");
    std::vector<unsigned char> grey(static_cast<size_t>(pw) * ph);
    in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
    // Pixels below 128 are darker than mid-grey. More than 100 of them means the line, ellipse and
    // text were drawn.
    const auto dark = std::count_if(grey.begin(), grey.end(), [](unsigned char g) { return g < 128; });
    EXPECT_GT(dark, 100) << "the rendered page is blank";
}

}  // namespace

// The converter takes file names as UTF-8: a PDF of a Shift-JIS name in a
// Shift-JIS folder is written under that very name, replacing the previous
// one, and a job that fails keeps the previous PDF whole.
TEST_F(DistillerTest, APdfOfAJapaneseNameIsWrittenUnderThatName) {
    if (!Have("gs")) GTEST_SKIP() << "ghostscript (gs) is not installed: the distiller cannot convert";
    owl::ScriptedUser().SetEcho(false);
    const std::string folder = "C:\\測量表\\";
    const std::string pdfName = folder + "地積測量図-01.PDF";
    fs::create_directories(win::MapPath(folder));
    const fs::path pdf = win::MapPath(pdfName);
    // "previous" is not a PDF, so the %PDF check tells the two outcomes apart. The failing case
    // runs first, while this text is still there.
    std::ofstream(pdf, std::ios::binary) << "previous";
    struct Case {
        const char* what;
        const char* ps;
        int result;
    } cases[] = {
        {"a job that fails keeps the previous PDF", "%!PS\nnosuchop\n", 3},
        {"a job that succeeds replaces it", "%!PS\n/Times-Roman findfont 12 scalefont setfont 72 72 moveto "
                                           "(KARVO) show showpage\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owl::ScriptedUser().Reset();
        // No is scripted for the log offer, so the failed job's log is removed without a viewer
        // and the folder keeps only the PS and the PDF.
        owl::ScriptedUser().AnswerMessageBox(IDNO, "Distiller", "ログファイル");
        const std::string ps = folder + "申請.PS";
        std::ofstream(win::MapPath(ps), std::ios::binary) << c.ps;
        DEVMODE* dm = DISTILLER_CREATEDEVMODE();
        EXPECT_EQ(DISTILLER_END(1, 0, pdfName.c_str(), ps.c_str(), dm, nullptr), c.result);
        std::ifstream in(pdf, std::ios::binary);
        const std::string body(std::istreambuf_iterator<char>(in), {});
        // rfind at position 0 checks that the file begins with %PDF.
        EXPECT_EQ(body.rfind("%PDF", 0) == 0, c.result == 0) << body.substr(0, 8);
        EXPECT_EQ(body == "previous", c.result != 0);
        // Nothing else is left in the folder: no PDF under a mangled name, no log.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(pdf.parent_path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{win::MapPath(ps).filename().string(), pdf.filename().string()}));
    }
}
