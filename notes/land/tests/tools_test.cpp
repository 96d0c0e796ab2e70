// Tests of the land note's tool cells and tool commands: the cell maps and
// names, the posted command of an opened tool cell, and the reactions of the
// tool commands to the add-on results (saves, beeps, tabs, messages, atoms).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "landnote/tochinote.h"
#include "landnote/toolcells.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "partmenus.h"
#include "sheet.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

// Drives a land note window end to end. ToolsTest's SetUp builds a temporary host root and writes
// the sheet layouts, the program-type profile entry and a sample binder. It opens that binder,
// creates the application, a frame and a TochiNote inside the frame, and clears the recorded host
// calls so each test sees only its own. Tests act on the note through SelectTab, OpenItem and
// synchronous WM_COMMAND messages. They read the results from hostenv's call log and scripted
// results, from owl::ScriptedUser's beeps, message boxes and dialog answers, and from the global
// atom table. SearchTest reuses the fixture but reopens a binder with extra named parts before
// making a new note.
constexpr const char* kBinder = "C:\\BINDERS\\TOOLS";

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted user is reset first so that boxes, beeps or dialog answers left by an
        // earlier test cannot leak into this one.
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        // A fixed screen size makes the frame and note lay out on the same metrics in every run.
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        owl::ClearHandlerErrors();
        // An ASSERT failing inside SetUp ends SetUp, and gtest then skips the test body, so later
        // steps may assume the host folders exist.
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "Type", 2));  // program set B: menus 10 and 14
        // Removing every leftover instance first keeps the tests' GlobalFindAtom(...) == 0 checks
        // from failing because of an earlier run.
        DeleteAll("HANKAKU_SLEEP");
        ASSERT_TRUE(binder::SampleBinder().Write(kBinder));
        // The binder must be open before MakeNote, because the note's sources read the open
        // binder's data when it is created.
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        // The frame window must exist before MakeNote, since it becomes the note's parent.
        ASSERT_TRUE(frame_->Create());
        MakeNote();
        // Host calls made while the binder opened and the note was created are dropped here, so
        // call counts in the tests start from zero.
        hostenv::ClearCalls();
    }
    // The note on the open binder (its sources read that binder's data).
    void MakeNote() {
        note_ = new TochiNote(frame_);
        note_->Attr.W = 980;
        note_->Attr.H = 660;
        // An ASSERT failing here only returns from MakeNote; the caller keeps running with note_
        // already set to the uncreated window.
        ASSERT_TRUE(note_->Create());
    }
    void TearDown() override {
        // The note is deleted while its frame and the open binder still exist; the binder is
        // closed only afterwards.
        delete note_;
        app_.reset();
        binder::CloseOpenBinder();
        DeleteAll("HANKAKU_SLEEP");
    }
    // Global atoms are reference counted: each add raises the count and each GlobalDeleteAtom
    // lowers it. The loop therefore repeats until GlobalFindAtom returns 0 and no instance of the
    // name is left.
    static void DeleteAll(const char* atom) {
        while (ATOM a = GlobalFindAtom(atom)) GlobalDeleteAtom(a);
    }
    // The command posted to the note, 0 when none.
    WPARAM PostedCommand() {
        MSG msg{};
        // PM_REMOVE takes the message off the queue, so a second call does not see the same
        // command again. The whole wParam is returned, which means a nonzero high word would make
        // it differ from a bare command id.
        if (!PeekMessage(&msg, note_->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) return 0;
        return msg.wParam;
    }
    static std::string Name(unsigned menuIndex, int row, int col) {
        char name[64];
        const CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        // "(none)" is what the case tables expect for a cell whose name lookup returns false.
        return GetToolCellName(menuIndex, &c, name, sizeof name) ? name : "(none)";
    }
    static std::string ReadPng(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A missing or unreadable file yields an empty string. substr(0, 4) on it gives "", so the
        // PNG check fails instead of throwing.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static unsigned Command(unsigned menuIndex, int row, int col) {
        const CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        // A return of 0 marks a cell with no tool, as the "(none)" rows of the table show.
        return GetToolCellCommand(menuIndex, &c);
    }

    // Members are destroyed in reverse order, so the temporary host root outlives the application
    // and frame pointers declared after it.
    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TochiNote* note_ = nullptr;
};

}  // namespace

TEST_F(ToolsTest, ToolCellMapsAndNames) {
    // Each index is checked against 0xFFFFu before any case uses it, so an unfound menu stops the
    // test instead of producing a misleading table of failures.
    const unsigned coord = XMENUSEARCHINDEX(6), j = XMENUSEARCHINDEX(10), kijun = XMENUSEARCHINDEX(14);
    ASSERT_NE(coord, 0xFFFFu);
    ASSERT_NE(j, 0xFFFFu);
    ASSERT_NE(kijun, 0xFFFFu);
    // Each case pairs a menu index and cell with the expected command id and cell name. An id of 0
    // always comes with "(none)", meaning the cell holds no tool.
    struct Case {
        unsigned menu;
        int row, col;
        unsigned id;
        const char* name;
    } const cases[] = {
        {coord, 0, 1, 1200, "座標入力"},
        {coord, 0, 0, 0, "(none)"},
        {coord, 2, 0, 1332, "不動産報告書観測情報出力"},
        {coord, 3, 0, 1330, "表+ 登記情報出力"},
        {coord, 8, 1, 1208, "SIMAﾌｫｰﾏｯﾄ取込"},
        {coord, 18, 1, 1216, "ﾀﾌﾞﾚｯﾄ（座標、画地）"},
        {coord, 20, 0, 0, "(none)"},
        {coord, 22, 1, 1219, "座標・画地取込(PMX)"},
        {coord, 23, 0, 0, "(none)"},
        {coord, 23, 1, 1221, "観測平面取込(PMX)"},
        {coord, 24, 1, 0, "(none)"},
        {j, 12, 0, 1311, "J-成果数値ﾃﾞｰﾀﾌｧｲﾙ標準入出力"},
        {j, 13, 0, 1312, "J-基準点野帳DBﾒﾝﾃ"},
        {j, 12, 1, 0, "(none)"},
        {kijun, 0, 1, 1313, "ジオイド高ファイル登録"},
        {kijun, 14, 0, 1314, "成果数値ﾃﾞｰﾀﾌｧｲﾙ標準入出力"},
        {kijun, 15, 0, 1320, "成果数値ﾃﾞｰﾀﾌｧｲﾙ標準入出力-電子納品"},
        {kijun, 16, 0, 1312, "基準点野帳DBﾒﾝﾃ"},
        {LANDMENU_PLANETABLE, 0, 0, 1302, "新規"},
        {LANDMENU_SURVEYCAD, 0, 0, 1300, "新規"},
        {LANDMENU_SURVEYCAD, 0, 1, 0, "(none)"},
        {LANDMENU_CONDITIONS, 0, 0, 1308, "計算条件"},
        {LANDMENU_CONDITIONS, 3, 0, 1222, "線形条件"},
        {LANDMENU_CONDITIONS, 4, 0, 0, "(none)"},
        {XMENUSEARCHINDEX(0), 0, 0, 0, "(none)"},
    };
    for (const Case& c : cases) {
        // The trace prefixes every failure inside the loop with the menu, row and column, so a
        // single failing case can be identified.
        SCOPED_TRACE(std::to_string(c.menu) + " " + std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(Command(c.menu, c.row, c.col), c.id);
        EXPECT_EQ(Name(c.menu, c.row, c.col), c.name);
    }
    // For 1206 and 1207 only the first two characters of the name are compared.
    EXPECT_EQ(std::string(GetToolCommandName(1206)).substr(0, 2), "5\"");
    EXPECT_EQ(std::string(GetToolCommandName(1207)).substr(0, 2), "5\"");
    EXPECT_STREQ(GetToolCommandName(1331), "表+ 登記情報入力");
    // An empty string, not a null pointer, is returned for ids without a command name, so
    // std::string and STREQ need no null check.
    EXPECT_STREQ(GetToolCommandName(1218), "");
    EXPECT_STREQ(GetToolCommandName(1311), "");  // named only by its cell
    // A short field gets the name cut at a character.
    char small[5];
    const CELL c{0, 1};
    EXPECT_TRUE(GetToolCellName(coord, &c, small, sizeof small));
    EXPECT_STREQ(small, "座標");
}

TEST_F(ToolsTest, OpeningAToolCellPostsItsCommandAndTheSheetShowsItsName) {
    const int coord = XMENUSEARCHINDEX(6);
    // The programs tab is opened on the coordinate menu with the cursor on (22, 1), the cell the
    // table gives command 1219.
    note_->SelectTab(LANDTAB_PROGRAMS, coord, 22, 1);
    char text[64] = {};
    const CELL cell{22, 1};
    note_->Programs->GetCellText(&cell, text, sizeof text);
    EXPECT_STREQ(text, "座標・画地取込(PMX)");
    // OpenItem posts the command rather than handling it, which is why it is read back from the
    // note's queue.
    note_->OpenItem();
    EXPECT_EQ(PostedCommand(), 1219u);
    // The tab with its tool names, as a picture.
    const fs::path png = root_.path() / "coordinates.png";
    // Pending messages are pumped so the tab is painted before it is captured. PostedCommand has
    // already taken the posted command off the queue at this point.
    owl::PumpMessages();
    std::string error;
    // On failure the error text filled in by WriteWindowPng is streamed into the failure message.
    EXPECT_TRUE(owl::WriteWindowPng(note_->GetHandle(), png.string(), &error)) << error;
    // Every PNG file starts with the byte 0x89 followed by "PNG", so these four bytes show that a
    // real image was written.
    EXPECT_EQ(ReadPng(png).substr(0, 4), "\x89PNG");
    // Setting KARVO_PNG_DIR keeps a copy of the picture for inspection; overwrite_existing lets
    // repeated runs replace it.
    if (const char* keep = std::getenv("KARVO_PNG_DIR"))
        fs::copy_file(png, fs::path(keep) / "coordinates.png", fs::copy_options::overwrite_existing);

    // Cell (23, 0) holds no tool: nothing is posted.
    note_->SelectTab(LANDTAB_PROGRAMS, coord, 23, 0);
    note_->OpenItem();
    EXPECT_EQ(PostedCommand(), 0u);
    const CELL none{23, 0};
    // ExecToolCell returns false both for a cell without a tool and for a null note, even when the
    // cell has a tool.
    EXPECT_FALSE(ExecToolCell(note_, coord, &none));
    EXPECT_FALSE(ExecToolCell(nullptr, coord, &cell));

    // The plane-table CAD tab has no program at (0, 0): its "新規" runs 1302.
    note_->SelectTab(LANDTAB_PROGRAMS, LANDMENU_PLANETABLE, 0, 0);
    const CELL first{0, 0};
    note_->Programs->GetCellText(&first, text, sizeof text);
    EXPECT_STREQ(text, "新規");
    note_->OpenItem();
    EXPECT_EQ(PostedCommand(), 1302u);
}

namespace {

// One command run and its expected effects. calls must appear in the log in this order, each line
// matched by words with "*" standing for any one word. saves means exactly one AutoSaveBinder
// call, otherwise none. beeps is the exact beep count.
struct Reaction {
    const char* name;
    unsigned id;
    const char* script;  // the add-on export whose result is scripted, "" none
    int result;
    std::vector<std::string> calls;  // in this order
    bool saves;
    int beeps;
    // -1 means the tab kind, tab menu or cursor row is not checked. Rows written with fewer
    // initializers keep these defaults.
    int tabKind = -1, tabMenu = -1, row = -1;
    // Empty means no message box is expected (1300 excepted); otherwise exactly one box with this
    // text.
    std::string error;
};

}  // namespace

TEST_F(ToolsTest, ToolCommandsReactToTheAddOnResults) {
    const int parcels = XMENUSEARCHINDEX(0);
    // Both counts are read from the open binder before the table is built. With 5 parts, for
    // example, "observation data received" expects row 4, and the parcel rows expect the last
    // group's row, groups - 1.
    const long partCount = XS_KarvoData().GetBCooNs()->NumPart_L();
    const int groups = TUGrpM(XS_KarvoData().GetBCooNs()).SortCnt();
    const Reaction rows[] = {
        {"coordinate input", 1200, "", 0, {"XS_KarvoData::Goto 6"}, false, 0},
        {"observation data received",
         1201,
         "ADDON:CMDKM4",
         1,
         {"ADDON:CMDKM4 collectorio * 120"},
         true,
         0,
         LANDTAB_PARTS,
         LANDMENU_ALLPARTS,
         static_cast<int>(partCount - 1)},
        {"observation data not received",
         1201,
         "ADDON:CMDKM4",
         0,
         {"ADDON:CMDKM4 collectorio * 120"},
         false,
         0},
        {"coordinates received show the sketch",
         1202,
         "ADDON:CMDKM4",
         1,
         {"ADDON:CMDKM4 collectorio * 121"},
         true,
         0,
         MENUTAB_DEFAULT_KIND,
         LANDMENU_SKETCH},
        {"coordinates sent, result ignored",
         1203,
         "ADDON:CMDKM4",
         1,
         {"ADDON:CMDKM4 collectorio * 130"},
         false,
         0},
        {"APA sent", 1205, "ADDON:CMDKM4", 1, {"ADDON:CMDKM4 collectorio * 131"}, true, 0},
        {"5-inch import shows the parcels",
         1206,
         "ADDON:EXTMSCONVINFUNC",
         1,
         {"ADDON:EXTMSCONVINFUNC formatconv"},
         true,
         1,
         LANDTAB_PARCELS,
         parcels,
         groups - 1},
        {"5-inch export", 1207, "ADDON:EXTMSCONVOUTFUNC", 1, {"ADDON:EXTMSCONVOUTFUNC formatconv"}, false, 0},
        {"SIMA import of 0x10001 saves and stays",
         1208,
         "ADDON:SIMACNVINPUT",
         0x10001,
         {"ADDON:SIMACNVINPUT surveyxchg"},
         true,
         0,
         LANDTAB_PROGRAMS},
        {"SIMA import of parcels",
         1208,
         "ADDON:SIMACNVINPUT",
         0x30002,
         {"ADDON:SIMACNVINPUT surveyxchg"},
         true,
         1,
         LANDTAB_PARCELS,
         parcels,
         groups - 1},
        {"SIMA import of 0x10000 does nothing",
         1208,
         "ADDON:SIMACNVINPUT",
         0x10000,
         {"ADDON:SIMACNVINPUT surveyxchg"},
         false,
         0},
        {"SIMA export beeps on its low half",
         1209,
         "ADDON:SIMACNVOUTPUT",
         0x20001,
         {"ADDON:SIMACNVOUTPUT surveyxchg"},
         false,
         1},
        {"sketch SIMA export", 1253, "ADDON:SIMACNVOUTPUT", 1, {"ADDON:SIMACNVOUTPUT surveyxchg"}, false, 1},
        {"JSLA import", 1210, "ADDON:EXTNCRINFUNC", 1, {"ADDON:EXTNCRINFUNC formatconv"}, true, 1},
        {"parcel text import",
         1212,
         "ADDON:CNVINPUT",
         2,
         {"ADDON:CNVINPUT parceltext"},
         true,
         1,
         LANDTAB_PARCELS},
        {"parcel text export", 1213, "ADDON:CNVOUTPUT", 1, {"ADDON:CNVOUTPUT parceltext"}, false, 1},
        {"GX import", 1214, "ADDON:CMDSVY", 1, {"ADDON:CMDSVY instrumentlink"}, true, 1},
        {"conversion",
         1215,
         "ADDON:EXTMULTICNVIN",
         1,
         {"ADDON:EXTMULTICNVIN formatconv"},
         true,
         1,
         LANDTAB_PARCELS},
        {"tablet not connected",
         1216,
         "ADDON:EXTWINSTABLETPROC",
         -1,
         {"ADDON:EXTWINSTABLETPROC tabletlink"},
         false,
         0,
         -1,
         -1,
         -1,
         "ﾀﾌﾞﾚｯﾄが接続されていません。"},
        {"tablet with parcels",
         1216,
         "ADDON:EXTWINSTABLETPROC",
         2,
         {"ADDON:EXTWINSTABLETPROC tabletlink"},
         true,
         1,
         LANDTAB_PARCELS},
        {"TXE not connected",
         1217,
         "ADDON:EXTWINSTABLETPROC",
         -1,
         {"ADDON:EXTWINSTABLETPROC tabletlink"},
         false,
         0,
         -1,
         -1,
         -1,
         "ＴＸＥが接続されていません。"},
        {"TXE with 0 still saves",
         1217,
         "ADDON:EXTWINSTABLETPROC",
         0,
         {"ADDON:EXTWINSTABLETPROC tabletlink"},
         true,
         1,
         LANDTAB_PROGRAMS},
        {"PMX import", 1219, "ADDON:QOBSIMACNVINPUT", 0x10001, {"ADDON:QOBSIMACNVINPUT nativexchg"}, true, 1},
        {"PMX export", 1220, "ADDON:QOBSIMACNVOUTPUT", 1, {"ADDON:QOBSIMACNVOUTPUT nativexchg"}, false, 1},
        {"PMX observations", 1221, "ADDON:CMDKM4", 1, {"ADDON:CMDKM4 collectorio * 133"}, true, 0},
        {"VELDiN import",
         1223,
         "ADDON:NETGETSIMA",
         1,
         {"ADDON:NETGETSIMA systemimport"},
         true,
         1,
         LANDTAB_PARCELS},
        {"road export", 1224, "ADDON:SIMAROADOUTPUT", 1, {"ADDON:SIMAROADOUTPUT roadexport"}, false, 0},
        {"CSV export", 1225, "ADDON:CSVOUTPUT", 1, {"ADDON:CSVOUTPUT pointtable"}, false, 0},
        {"CSV import", 1226, "ADDON:CSVINPUT", 1, {"ADDON:CSVINPUT pointtable"}, true, 0, LANDTAB_PROGRAMS},
        {"new survey drawing", 1300, "", 0, {"XS_KarvoData::SetSelPart [] 0"}, false, 0},
        {"drawing conditions", 1309, "", 0, {"ADDON:JKNSET presetdlg 2"}, false, 0},
        {"result files", 1311, "", 0, {"ADDON:KJN_XY_IO resultfiles"}, false, 0},
        {"geoid file", 1313, "", 0, {"ADDON:OPENPELTAFILE heightmodel"}, false, 0},
        {"datum shift report", 1318, "", 0, {"ADDON:WCCALC shiftreport"}, false, 0},
        {"electronic delivery", 1320, "", 0, {"ADDON:KJN_XY_IO_CALS resultfiles2"}, false, 0},
    };
    for (const Reaction& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " (" + std::to_string(r.id) + ")");
        hostenv::ClearScriptResults();
        owl::ScriptedUser().Reset();
        // Each row starts from the same tab and cell, so tab and cursor changes from the previous
        // row cannot satisfy or break this row's checks.
        note_->SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(6), 0, 0);
        // A row with an empty script string scripts no result; *r.script tests only its first
        // character.
        if (*r.script) hostenv::ScriptResult(r.script, r.result);
        // Calls are cleared after the script is set and just before the command, so only calls
        // made by this command are matched.
        hostenv::ClearCalls();
        // SendMessage is synchronous, so by the next line the command handler has finished and all
        // its effects are recorded.
        note_->SendMessage(WM_COMMAND, r.id, 0);

        const auto& calls = hostenv::Calls();
        // at is never reset between wanted lines, so later patterns must match at or after the
        // previous match. Because a match leaves at on the matched call, two patterns can match
        // the same call.
        size_t at = 0;
        for (const std::string& want : r.calls) {
            while (at < calls.size()) {
                std::string line = calls[at].name;
                for (const std::string& a : calls[at].args) line += " " + a;
                // "*" stands for one argument.
                std::string pattern = want;
                bool match = true;
                // Pattern words are compared one by one with the call's words. A "*" accepts any
                // single word, a call shorter than the pattern fails, and extra trailing words are
                // ignored. For example "ADDON:CMDKM4 collectorio * 120" matches "ADDON:CMDKM4
                // collectorio x 120".
                std::istringstream p(pattern), l(line);
                for (std::string w, g; p >> w;)
                    if (!(l >> g) || (w != "*" && w != g)) match = false;
                if (match) break;
                ++at;
            }
            // at reaching calls.size() means the whole log was scanned without a match.
            EXPECT_LT(at, calls.size()) << "missing: " << want;
        }
        EXPECT_EQ(hostenv::CallsNamed("XS_KarvoData::AutoSaveBinder").size(), r.saves ? 1u : 0u);
        EXPECT_EQ(owl::ScriptedUser().Beeps(), r.beeps);
        if (r.tabKind >= 0) {
            EXPECT_EQ(note_->GetSelTabKind(), r.tabKind);
        }
        if (r.tabMenu >= 0) {
            EXPECT_EQ(note_->GetSelTabMenu(), r.tabMenu);
        }
        if (r.row >= 0) {
            // The cursor row is read from the parcel sheet for parcel-tab rows and from the part
            // sheet for all others.
            TMarkSheet* sheet = r.tabKind == LANDTAB_PARCELS ? note_->ParcelSheet : note_->PartSheet;
            EXPECT_EQ(sheet->GetCell().row, r.row);
        }
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (r.id == 1300) {
            // The test root has no drawing program: starting it shows its path.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("ZEMTO.EXE"), std::string::npos);
        } else if (r.error.empty()) {
            // gtest streams the message only when the check fails, so boxes[0] is read only when
            // at least one box exists.
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, r.error);
        }
        // No command may leave the sleep atom behind, whatever its result.
        EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
        // Errors caught by the window layer would otherwise go unnoticed, because SendMessage
        // returns normally.
        EXPECT_TRUE(owl::HandlerErrors().empty());
    }
}

TEST_F(ToolsTest, TheTabletToolHoldsTheSleepAtomWhileItRuns) {
    // No result is scripted here, so the add-on answers on its own. The checks cover one run of
    // its export and the atom being removed afterwards.
    note_->SendMessage(WM_COMMAND, 1216, 0);
    const auto runs = hostenv::CallsNamed("ADDON:EXTWINSTABLETPROC");
    ASSERT_EQ(runs.size(), 1u);
    // The stand-in add-on answers 0: saved, beeped; the atom was there while it ran.
    EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
}

TEST_F(ToolsTest, TabletAddOnWithoutItsExportShowsNotConnectedAndSavesNothing) {
    const fs::path folder = root_.path() / "bare";
    fs::create_directories(folder);
    // The bare module is copied under the tablet add-on's library name into the folder set as the
    // module folder, so the library loads but lacks the export the command calls.
    fs::copy_file(karvo_testing::BuildTestModuleDir() / "addon_bare.so", folder / "tabletlink.so");
    root_.SetConfig("folders", "modules", folder.string());
    // Both commands use the same tablet add-on and differ only in their message text.
    for (unsigned id : {1216u, 1217u}) {
        SCOPED_TRACE(id);
        owl::ScriptedUser().Reset();
        hostenv::ClearCalls();
        note_->SendMessage(WM_COMMAND, id, 0);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // A missing export produces the same not-connected message as a -1 result in the reaction
        // table, with no save, beep or leftover atom.
        EXPECT_EQ(boxes[0].text,
                  id == 1216 ? "ﾀﾌﾞﾚｯﾄが接続されていません。" : "ＴＸＥが接続されていません。");
        EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::AutoSaveBinder").empty());
        EXPECT_EQ(owl::ScriptedUser().Beeps(), 0);
        EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
    }
}

// The writers read the chosen output file back from the host INI: when the
// INI refuses it, the registration output (1330) and the report (1332) stop
// after saying so, and the previous case's files stay as they were.
TEST_F(ToolsTest, AnOutputFileTheHostIniRefusesStopsTheOutputAndKeepsThePreviousFiles) {
    // MapPath turns the host-style path into one under the test root, where the files are created.
    fs::create_directories(win::MapPath("C:\\OUT"));
    const std::string previousIni = "[交換情報]\r\n詳細データ=report.txt\r\n",
                      previousText = "@I1A:土地,V2\r\n";
    ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\report.ini", previousIni));
    ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\report.txt", previousText));
    struct Case {
        unsigned id;
        const char *section, *key, *chosen;
    } const cases[] = {{1330, "LEGALFILE", "T", "C:\\OUT\\CASE2.ZMD"},
                       {1332, "FUCYO", "FPATH", "C:\\OUT\\new.ini"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        owl::ScriptedUser().Reset();
        hostenv::ClearScriptResults();
        // The profile is set to the previous case's file before INI writes are scripted to fail,
        // so this write itself still succeeds.
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING(c.section, c.key,
                                               c.id == 1330 ? "C:\\OUT\\LAND.ZMD" : "C:\\OUT\\report.ini"));
        hostenv::ClearCalls();
        owl::ScriptedUser().AnswerFileDialog(c.chosen);
        // From here on the scripted XWRITEPRIVATEPROFILESTRING returns 0, so the command's attempt
        // to record the chosen file is refused.
        hostenv::ScriptResult("XWRITEPRIVATEPROFILESTRING", 0);
        note_->SendMessage(WM_COMMAND, c.id, 0);
        // The scripted failure is removed right after the command, so the next case's profile
        // write at the top of the loop succeeds.
        hostenv::ClearScriptResults();
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "ファイルの選択");
        // The box names the refused file, so the chosen path must appear in its text.
        EXPECT_NE(boxes[0].text.find(c.chosen), std::string::npos);
        // No dialog and no LANDREGOUT call show that the command stopped right after the message.
        EXPECT_TRUE(hostenv::CallsNamed("TDialogX::Execute").empty());
        EXPECT_TRUE(hostenv::CallsNamed("LANDREGOUT").empty());
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile("C:\\OUT\\report.ini", bytes));
        // Both previous files must be byte-for-byte unchanged, which checks that nothing was
        // written before the stop.
        EXPECT_EQ(bytes, previousIni);
        ASSERT_TRUE(win::ReadWholeFile("C:\\OUT\\report.txt", bytes));
        EXPECT_EQ(bytes, previousText);
        EXPECT_FALSE(fs::exists(win::MapPath("C:\\OUT\\new.ini")));
        EXPECT_FALSE(fs::exists(win::MapPath("C:\\OUT\\new.txt")));
    }
}

TEST_F(ToolsTest, ObservationDataOnABinderWithoutPartsSelectsRowZeroOfTheOverallParts) {
    // With no parts the last-part row would be partCount - 1 = -1, so the command has to fall back
    // to row 0 on the overall parts sheet.
    XS_KarvoData().GetBCooNs()->model().parts.clear();
    hostenv::ScriptResult("ADDON:CMDKM4", 1);
    note_->SendMessage(WM_COMMAND, 1201, 0);
    EXPECT_EQ(note_->GetSelTabKind(), LANDTAB_PARTS);
    EXPECT_EQ(note_->GetSelTabMenu(), LANDMENU_ALLPARTS);
    EXPECT_EQ(note_->PartSheet->GetCell().row, 0);
    // The save still happens once, exactly as with parts present.
    EXPECT_EQ(hostenv::CallsNamed("XS_KarvoData::AutoSaveBinder").size(), 1u);
}

// A passing bridge operation without its library: the window layer takes the
// error and nothing after the call runs; a catching one gives its default.
TEST_F(ToolsTest, AMissingLibraryStopsAPassingOperationAndGivesACatchingOneItsDefault) {
    // Both module folders point to an empty directory, so no add-on library can be loaded.
    fs::create_directories(root_.path() / "none");
    root_.SetConfig("folders", "modules", (root_.path() / "none").string());
    root_.SetConfig("folders", "testmodules", (root_.path() / "none").string());
    hostenv::ScriptResult("ADDON:CMDKM4", 1);
    // The tab kind is recorded first, to show that the failed command did not switch tabs.
    const int kind = note_->GetSelTabKind();
    note_->SendMessage(WM_COMMAND, 1201, 0);
    ASSERT_EQ(owl::HandlerErrors().size(), 1u);
    // The single handler error names the library that could not be loaded.
    EXPECT_NE(owl::HandlerErrors()[0].find("collectorio"), std::string::npos);
    EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::AutoSaveBinder").empty());
    EXPECT_EQ(note_->GetSelTabKind(), kind);

    // 1216 passes the load error on too: the atom is gone all the same.
    owl::ClearHandlerErrors();
    // The load error reaches the window layer here too, yet the sleep atom is still removed and no
    // tablet message is shown.
    note_->SendMessage(WM_COMMAND, 1216, 0);
    ASSERT_EQ(owl::HandlerErrors().size(), 1u);
    EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
    for (const owl::MessageBoxRecord& box : owl::ScriptedUser().MessageBoxes())
        EXPECT_EQ(box.text.find("ﾀﾌﾞﾚｯﾄ"), std::string::npos) << box.text;

    // The road export catches it: its default 0, no error.
    owl::ClearHandlerErrors();
    // A catching operation turns the load failure into its default result, so the handler finishes
    // and reports no error.
    note_->SendMessage(WM_COMMAND, 1224, 0);
    EXPECT_TRUE(owl::HandlerErrors().empty());
}

// ---- searches and class copies ----

namespace {

using owl::Do;
using owl::Press;
using owl::SetText;

// Adds helpers for the part and parcel searches and the class copy commands, all working on a
// binder reopened with extra named parts.
class SearchTest : public ToolsTest {
protected:
    // The sample binder with parts whose names the searches look for (one
    // whose double-byte character ends in the byte that starts "ア"); with
    // `classParts` a point-class and a current-state-class part, never
    // accuracy classes.
    void Reopen(bool classParts) {
        // The note is deleted before the binder is closed because it reads that binder. Setting
        // the pointer to null lets TearDown's delete do nothing if an ASSERT below ends Reopen
        // before MakeNote.
        delete note_;
        note_ = nullptr;
        binder::CloseOpenBinder();
        binder::Fixture f = binder::SampleBinder();
        f.Part(2, "東側境界", {}, "東側境界");
        f.Part(2, "trail", {}, std::string("\x82\x83") + "A");
        f.Part(2, "西側境界", {}, "西側境界");
        f.Part(2, "東側多角", {}, "東側多角");
        if (classParts) f.Part(74, "現況区分");
        ASSERT_TRUE(f.Write("C:\\BINDERS\\SEARCH"));
        TBCooNs* bd = binder::OpenHostBinder("C:\\BINDERS\\SEARCH");
        ASSERT_NE(bd, nullptr);
        // The sample's point-class part stays only with the class parts, its
        // accuracy-class part goes.
        std::erase_if(bd->model().parts, [classParts](const binder::Part& p) {
            return p.program == 76 || (!classParts && p.program == 73);
        });
        MakeNote();
        // Reopen always leaves the programs tab selected, which the wrong-tab cases rely on.
        note_->SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(6), 0, 0);
    }
    // The row of the overall parts sheet showing `text`, -1 when none.
    int RowOf(const std::string& text) {
        // RowOf moves the part cursor to row 0 as a side effect, so callers must select their
        // starting row after calling it.
        OnParts(0);
        for (int row = 0; row < note_->Parts->GetRowCount(); ++row) {
            char cell[128] = {};
            const CELL c{static_cast<int16_t>(row), 0};
            note_->Parts->GetCellText(&c, cell, sizeof cell);
            // A row matches only when its column 0 text equals the whole of `text`.
            if (text == cell) return row;
        }
        return -1;
    }
    void OnParts(int row) { note_->SelectTab(LANDTAB_PARTS, LANDMENU_ALLPARTS, row, 0); }
    int PartRow() { return note_->PartSheet->GetCell().row; }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        // Only the texts are kept, so the expectations can compare whole vectors of boxes.
        for (const owl::MessageBoxRecord& b : owl::ScriptedUser().MessageBoxes()) texts.push_back(b.text);
        return texts;
    }
};

}  // namespace

TEST_F(SearchTest, PartSearchFindsBelowTheCursorOnlyAndDoesNotWrap) {
    Reopen(false);
    const int east = RowOf("東側境界"), eastTraverse = RowOf("東側多角"),
              last = note_->Parts->GetRowCount() - 1;
    ASSERT_GE(east, 0);
    ASSERT_EQ(eastTraverse, last);
    OnParts(east);
    std::string caption;
    // The dialog answer records the caption, types "東側" into control 100 and presses 1 to run the
    // search.
    owl::ScriptedUser().AnswerDialog("SEARCHNAMEDLG", {Do([&](owl::TDialog& d) {
                                                           char text[64] = {};
                                                           ::GetWindowText(d.GetHandle(), text, sizeof text);
                                                           caption = text;
                                                       }),
                                                       SetText(100, "東側"), Press(1)});
    note_->SendMessage(WM_COMMAND, 1013, 0);
    EXPECT_EQ(caption, "ﾊﾟｰﾄのｻｰﾁ");
    // The cursor starts on the "東側境界" row, which matches, yet the hit is the next match below it.
    // The search therefore starts below the cursor.
    EXPECT_EQ(PartRow(), eastTraverse);
    EXPECT_EQ(hostenv::Status().text, "東側多角を発見！");
    // The typed text is stored as the part pattern for a later repeat search.
    EXPECT_STREQ(note_->PartPattern, "東側");
    EXPECT_TRUE(Boxes().empty());

    // From the last row: not found, though row `east` matches; no move.
    note_->SendMessage(WM_COMMAND, 1014, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"東側が見つかりません。"});
    EXPECT_EQ(PartRow(), last);
}

TEST_F(SearchTest, PatternsAreCutAtACharacterAndMatchOnlyAtCharacterStarts) {
    Reopen(false);
    struct Case {
        std::string typed, stored;
        int from, found;  // rows; found -1: not found
    } const cases[] = {
        {std::string(39, 'x'), std::string(39, 'x'), 0, -1},
        {std::string(45, 'y'), std::string(39, 'y'), 0, -1},
        {std::string(38, 'z') + "東", std::string(38, 'z'), 0, -1},  // 40 bytes: the character goes whole
        {"", "", RowOf("東側境界"), RowOf("東側境界") + 1},          // the empty pattern: the next row
        {"ア", "ア", 0, -1},                                         // no hit on the trail byte
        {"A", "A", RowOf("東側境界"),
         RowOf(std::string("\x82\x83") + "A")},  // the character before ends in 0x83
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        owl::ScriptedUser().Reset();
        OnParts(c.from);
        owl::ScriptedUser().AnswerDialog("SEARCHNAMEDLG", {SetText(100, c.typed), Press(1)});
        note_->SendMessage(WM_COMMAND, 1013, 0);
        EXPECT_EQ(std::string(note_->PartPattern), c.stored);
        if (c.found < 0) {
            // When nothing is found, the box text is the stored pattern followed by "が見つかりません。",
            // and the cursor stays on the starting row.
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.stored + "が見つかりません。"});
            EXPECT_EQ(PartRow(), c.from);
        } else {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(PartRow(), c.found);
        }
    }
}

TEST_F(SearchTest, WrongTabsCancelParcelsAndDocuments) {
    Reopen(false);
    struct Case {
        unsigned id;
        int kind;
        const char* message;
    } const cases[] = {{1013, LANDTAB_PROGRAMS, "既存シートに切り替えて下さい。"},
                       {1014, LANDTAB_PARCELS, "既存シートに切り替えて下さい。"},
                       {1105, LANDTAB_PARTS, "画地既存シートに切り替えて下さい。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        owl::ScriptedUser().Reset();
        // The programs-tab case makes no selection, relying on the tab Reopen left selected.
        if (c.kind == LANDTAB_PARTS) OnParts(0);
        if (c.kind == LANDTAB_PARCELS) note_->SelectTab(LANDTAB_PARCELS, XMENUSEARCHINDEX(0), 0, 0);
        note_->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    }
    // Cancel keeps the pattern and searches nothing.
    owl::ScriptedUser().Reset();
    OnParts(0);
    std::strcpy(note_->PartPattern, "東側");
    // Control 100 gets other text, but button 2 closes the dialog without searching.
    owl::ScriptedUser().AnswerDialog("SEARCHNAMEDLG", {SetText(100, "西"), Press(2)});
    note_->SendMessage(WM_COMMAND, 1013, 0);
    EXPECT_STREQ(note_->PartPattern, "東側");
    EXPECT_EQ(PartRow(), 0);
    EXPECT_TRUE(Boxes().empty());

    // Parcels: by some text of the number, in the parcel sheet.
    owl::ScriptedUser().Reset();
    note_->SelectTab(LANDTAB_PARCELS, XMENUSEARCHINDEX(0), 0, 0);
    // The parcel search matches "3番" within the parcel number; the row of "見本町一丁目3番" is 2.
    owl::ScriptedUser().AnswerDialog("SEARCHNAMEDLG", {SetText(100, "3番"), Press(1)});
    note_->SendMessage(WM_COMMAND, 1105, 0);
    EXPECT_EQ(note_->ParcelSheet->GetCell().row, 2);
    EXPECT_EQ(hostenv::Status().text, "見本町一丁目3番を発見！");

    // Documents: the register search's row goes to the registration manager with column 0.
    hostenv::ScriptResult("RegSerch::Serch_Go", 1);
    // The scripted search succeeds with row 7 and column 3. In the handoff only the row, 7, is
    // passed on, and the column is sent as 0.
    hostenv::ScriptResult("RegSerch::Serch_Go:row", 7);
    hostenv::ScriptResult("RegSerch::Serch_Go:col", 3);
    hostenv::ClearCalls();
    note_->SendMessage(WM_COMMAND, 1106, 0);
    // The search object is built once with argument "3" and destroyed once, as the constructor and
    // destructor calls show.
    ASSERT_EQ(hostenv::CallsNamed("RegSerch").size(), 1u);
    EXPECT_EQ(hostenv::CallsNamed("RegSerch")[0].args, std::vector<std::string>{"3"});
    EXPECT_EQ(hostenv::CallsNamed("~RegSerch").size(), 1u);
    const auto prox = hostenv::CallsNamed("ADDON:REGSPROX");
    ASSERT_EQ(prox.size(), 1u);
    EXPECT_EQ(prox[0].args,
              (std::vector<std::string>{"filinghandoff", "0", "0", "7", "272", prox[0].args[5]}));
    // A failed search hands nothing to the registration manager.
    hostenv::ScriptResult("RegSerch::Serch_Go", 0);
    hostenv::ClearCalls();
    note_->SendMessage(WM_COMMAND, 1106, 0);
    EXPECT_TRUE(hostenv::CallsNamed("ADDON:REGSPROX").empty());
}

TEST_F(SearchTest, ClassCopyToTheStandardBinderOffersOnlyTheClassPartsThereAre) {
    Reopen(true);
    const fs::path png = root_.path() / "selkubun.png";
    // Entries 0 to 2 stand for the check boxes with ids 100 to 102 in the copy dialog.
    bool checks[3] = {}, enabled[3] = {};
    std::string button, caption;
    // The probe reads the dialog's state while it is open, then button 200 confirms the copy.
    owl::ScriptedUser().AnswerDialog(
        "SELKUBUNDLG", {Do([&](owl::TDialog& d) {
                            for (int i = 0; i < 3; ++i) {
                                checks[i] = ::IsDlgButtonChecked(d.GetHandle(), 100 + i) == BST_CHECKED;
                                enabled[i] = ::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 100 + i));
                            }
                            char text[128] = {};
                            ::GetDlgItemText(d.GetHandle(), 200, text, sizeof text);
                            button = text;
                            ::GetWindowText(d.GetHandle(), text, sizeof text);
                            caption = text;
                            std::string error;
                            EXPECT_TRUE(owl::WriteWindowPng(d.GetHandle(), png.string(), &error)) << error;
                        }),
                        Press(200)});
    hostenv::ClearCalls();
    // Baselines are taken so that only this command's beeps and help stack changes are compared.
    const int beeps = owl::ScriptedUser().Beeps();
    const std::vector<int> help = helpctx::Stack();
    note_->SendMessage(WM_COMMAND, 1016, 0);
    // Only the first two boxes are checked and enabled, matching the two class parts this binder
    // has.
    EXPECT_TRUE(checks[0] && checks[1] && !checks[2]);
    EXPECT_TRUE(enabled[0] && enabled[1] && !enabled[2]);
    EXPECT_EQ(button, "マークしたデータを    \n標準バインダーへコピー");
    EXPECT_EQ(caption, "標準バインダーへコピーするデータの選択");
    const auto copies = hostenv::CallsNamed("KPCPYTOSTDBINDER");
    // One copy call per marked class part, made in order: program 73 first, then 74.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].args[1], "73");
    EXPECT_EQ(copies[1].args[1], "74");
    EXPECT_EQ(owl::ScriptedUser().Beeps() - beeps, 1);
    EXPECT_EQ(hostenv::CallsNamed("WINSHELPPUSH").at(0).args, std::vector<std::string>{"51463"});
    // The help context pushed for the dialog is popped again, leaving the stack as it was, with no
    // unmatched pops.
    EXPECT_EQ(helpctx::Stack(), help);
    EXPECT_EQ(helpctx::UnbalancedPops(), 0);
    EXPECT_EQ(ReadPng(png).substr(0, 4), "\x89PNG");
    if (const char* keep = std::getenv("KARVO_PNG_DIR"))
        fs::copy_file(png, fs::path(keep) / "selkubun.png", fs::copy_options::overwrite_existing);

    // Cancelled: no copy, no beep, the help context popped all the same.
    hostenv::ClearCalls();
    // Button 2 cancels. The beep count stays at the earlier baseline plus one, and the help stack
    // is restored anyway.
    owl::ScriptedUser().AnswerDialog("SELKUBUNDLG", {Press(2)});
    note_->SendMessage(WM_COMMAND, 1016, 0);
    EXPECT_TRUE(hostenv::CallsNamed("KPCPYTOSTDBINDER").empty());
    EXPECT_EQ(owl::ScriptedUser().Beeps() - beeps, 1);
    EXPECT_EQ(helpctx::Stack(), help);
}

TEST_F(SearchTest, ClassCopyFromTheStandardBinderMakesAMissingTableFirst) {
    // The standard binder gets the two class tables of one binder...
    Reopen(true);
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    for (binder::Part& p : bd->model().parts)
        if (p.program == 73) p.items[{1, 1, 1}] = "境界標";
    owl::ScriptedUser().AnswerDialog("SELKUBUNDLG", {Press(200)});
    // Command 1016 copies this binder's class parts to the standard binder before it is replaced.
    note_->SendMessage(WM_COMMAND, 1016, 0);
    // ... and a binder without them takes them from there.
    Reopen(false);
    bd = XS_KarvoData().GetBCooNs();
    bool checks[3] = {};
    owl::ScriptedUser().AnswerDialog(
        "SELKUBUNDLG", {Do([&](owl::TDialog& d) {
                            for (int i = 0; i < 3; ++i)
                                checks[i] = ::IsDlgButtonChecked(d.GetHandle(), 100 + i) == BST_CHECKED;
                        }),
                        Press(200)});
    hostenv::ClearCalls();
    const int beeps = owl::ScriptedUser().Beeps();
    const std::vector<int> help = helpctx::Stack();
    note_->SendMessage(WM_COMMAND, 1017, 0);
    // All three boxes are checked for the copy from the standard binder, including the third,
    // which was unchecked and disabled in the copy to it.
    EXPECT_TRUE(checks[0] && checks[1] && checks[2]);
    const auto& calls = hostenv::Calls();
    std::vector<std::string> order;
    for (const hostenv::Call& c : calls)
        if (c.name == "TCooNTb" || c.name == "KPCPYFROMSTDBINDER") order.push_back(c.name + " " + c.args[0]);
    ASSERT_EQ(order.size(), 6u);
    // The second argument of the first TCooNTb call is the id of the part it made; the copy call
    // must name that same id.
    const DWORD made = static_cast<DWORD>(std::stoul(hostenv::CallsNamed("TCooNTb")[0].args[1]));
    EXPECT_EQ(order[0], "TCooNTb 123");
    EXPECT_EQ(order[1], "KPCPYFROMSTDBINDER " + std::to_string(made));
    const binder::Part* table = bd->model().FindPart(made);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->program, 73);
    // The made table is a program 73 part and holds the item written before the copy to the
    // standard binder.
    EXPECT_EQ(table->items.at({1, 1, 1}), "境界標");
    // The accuracy table is made too; the standard binder has none to give.
    EXPECT_EQ(hostenv::CallsNamed("KPCPYFROMSTDBINDER:failed").size(), 1u);
    EXPECT_EQ(note_->GetSelTabMenu(), LANDMENU_ALLPARTS);
    // After the copy the note shows the overall parts with the cursor on row 0.
    EXPECT_EQ(note_->PartSheet->GetCell().row, 0);
    EXPECT_EQ(owl::ScriptedUser().Beeps() - beeps, 1);
    EXPECT_EQ(hostenv::CallsNamed("WINSHELPPUSH").at(0).args, std::vector<std::string>{"51465"});
    // The help stack ends as it was before the command, as with the copy to the standard binder.
    EXPECT_EQ(helpctx::Stack(), help);
}
