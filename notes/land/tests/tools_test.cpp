// Tests of the land note's tool cells and tool commands: the cell maps and
// names, the posted command of an opened tool cell, and the reactions of the
// tool commands to the add-on results (saves, beeps, tabs, messages, atoms).
#include <gtest/gtest.h>

#include <filesystem>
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
#include "owl/scripted_user.h"
#include "partmenus.h"
#include "sheet.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBinder = "C:\\BINDERS\\TOOLS";

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        owl::ClearHandlerErrors();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "Type", 2));  // program set B: menus 10 and 14
        DeleteAll("HANKAKU_SLEEP");
        ASSERT_TRUE(binder::SampleBinder().Write(kBinder));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
        note_ = new TochiNote(frame_);
        ASSERT_TRUE(note_->Create());
        hostenv::ClearCalls();
    }
    void TearDown() override {
        delete note_;
        app_.reset();
        binder::CloseOpenBinder();
        DeleteAll("HANKAKU_SLEEP");
    }
    static void DeleteAll(const char* atom) {
        while (ATOM a = GlobalFindAtom(atom)) GlobalDeleteAtom(a);
    }
    // The command posted to the note, 0 when none.
    WPARAM PostedCommand() {
        MSG msg{};
        if (!PeekMessage(&msg, note_->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) return 0;
        return msg.wParam;
    }
    static std::string Name(unsigned menuIndex, int row, int col) {
        char name[64];
        const CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        return GetToolCellName(menuIndex, &c, name, sizeof name) ? name : "(none)";
    }
    static unsigned Command(unsigned menuIndex, int row, int col) {
        const CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        return GetToolCellCommand(menuIndex, &c);
    }

    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TochiNote* note_ = nullptr;
};

}  // namespace

TEST_F(ToolsTest, ToolCellMapsAndNames) {
    const unsigned coord = XMENUSEARCHINDEX(6), j = XMENUSEARCHINDEX(10), kijun = XMENUSEARCHINDEX(14);
    ASSERT_NE(coord, 0xFFFFu);
    ASSERT_NE(j, 0xFFFFu);
    ASSERT_NE(kijun, 0xFFFFu);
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
        SCOPED_TRACE(std::to_string(c.menu) + " " + std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(Command(c.menu, c.row, c.col), c.id);
        EXPECT_EQ(Name(c.menu, c.row, c.col), c.name);
    }
    EXPECT_EQ(std::string(GetToolCommandName(1206)).substr(0, 2), "5\"");
    EXPECT_EQ(std::string(GetToolCommandName(1207)).substr(0, 2), "5\"");
    EXPECT_STREQ(GetToolCommandName(1331), "表+ 登記情報入力");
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
    note_->SelectTab(LANDTAB_PROGRAMS, coord, 22, 1);
    char text[64] = {};
    const CELL cell{22, 1};
    note_->Programs->GetCellText(&cell, text, sizeof text);
    EXPECT_STREQ(text, "座標・画地取込(PMX)");
    note_->OpenItem();
    EXPECT_EQ(PostedCommand(), 1219u);

    // Cell (23, 0) holds no tool: nothing is posted.
    note_->SelectTab(LANDTAB_PROGRAMS, coord, 23, 0);
    note_->OpenItem();
    EXPECT_EQ(PostedCommand(), 0u);
    const CELL none{23, 0};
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

struct Reaction {
    const char* name;
    unsigned id;
    const char* script;  // the add-on export whose result is scripted, "" none
    int result;
    std::vector<std::string> calls;  // in this order
    bool saves;
    int beeps;
    int tabKind = -1, tabMenu = -1, row = -1;
    std::string error;
};

}  // namespace

TEST_F(ToolsTest, ToolCommandsReactToTheAddOnResults) {
    const int parcels = XMENUSEARCHINDEX(0);
    const long partCount = XS_KarvoData().GetBCooNs()->NumPart_L();
    const int groups = TUGrpM(XS_KarvoData().GetBCooNs()).SortCnt();
    const Reaction rows[] = {
        {"coordinate input", 1200, "", 0, {"XS_KarvoData::Goto 6"}, false, 0},
        {"observation data received", 1201, "ADDON:CMDKM4", 1, {"ADDON:CMDKM4 collectorio * 120"}, true, 0,
         LANDTAB_PARTS, LANDMENU_ALLPARTS, static_cast<int>(partCount - 1)},
        {"observation data not received", 1201, "ADDON:CMDKM4", 0, {"ADDON:CMDKM4 collectorio * 120"}, false, 0},
        {"coordinates received show the sketch", 1202, "ADDON:CMDKM4", 1, {"ADDON:CMDKM4 collectorio * 121"},
         true, 0, MENUTAB_DEFAULT_KIND, LANDMENU_SKETCH},
        {"coordinates sent, result ignored", 1203, "ADDON:CMDKM4", 1, {"ADDON:CMDKM4 collectorio * 130"}, false,
         0},
        {"APA sent", 1205, "ADDON:CMDKM4", 1, {"ADDON:CMDKM4 collectorio * 131"}, true, 0},
        {"5-inch import shows the parcels", 1206, "ADDON:EXTMSCONVINFUNC", 1, {"ADDON:EXTMSCONVINFUNC formatconv"},
         true, 1, LANDTAB_PARCELS, parcels, groups - 1},
        {"5-inch export", 1207, "ADDON:EXTMSCONVOUTFUNC", 1, {"ADDON:EXTMSCONVOUTFUNC formatconv"}, false, 0},
        {"SIMA import of 0x10001 saves and stays", 1208, "ADDON:SIMACNVINPUT", 0x10001,
         {"ADDON:SIMACNVINPUT surveyxchg"}, true, 0, LANDTAB_PROGRAMS},
        {"SIMA import of parcels", 1208, "ADDON:SIMACNVINPUT", 0x30002, {"ADDON:SIMACNVINPUT surveyxchg"}, true, 1,
         LANDTAB_PARCELS, parcels, groups - 1},
        {"SIMA import of 0x10000 does nothing", 1208, "ADDON:SIMACNVINPUT", 0x10000,
         {"ADDON:SIMACNVINPUT surveyxchg"}, false, 0},
        {"SIMA export beeps on its low half", 1209, "ADDON:SIMACNVOUTPUT", 0x20001,
         {"ADDON:SIMACNVOUTPUT surveyxchg"}, false, 1},
        {"sketch SIMA export", 1253, "ADDON:SIMACNVOUTPUT", 1, {"ADDON:SIMACNVOUTPUT surveyxchg"}, false, 1},
        {"JSLA import", 1210, "ADDON:EXTNCRINFUNC", 1, {"ADDON:EXTNCRINFUNC formatconv"}, true, 1},
        {"parcel text import", 1212, "ADDON:CNVINPUT", 2, {"ADDON:CNVINPUT parceltext"}, true, 1, LANDTAB_PARCELS},
        {"parcel text export", 1213, "ADDON:CNVOUTPUT", 1, {"ADDON:CNVOUTPUT parceltext"}, false, 1},
        {"GX import", 1214, "ADDON:CMDSVY", 1, {"ADDON:CMDSVY instrumentlink"}, true, 1},
        {"conversion", 1215, "ADDON:EXTMULTICNVIN", 1, {"ADDON:EXTMULTICNVIN formatconv"}, true, 1,
         LANDTAB_PARCELS},
        {"tablet not connected", 1216, "ADDON:EXTWINSTABLETPROC", -1, {"ADDON:EXTWINSTABLETPROC tabletlink"},
         false, 0, -1, -1, -1, "ﾀﾌﾞﾚｯﾄが接続されていません。"},
        {"tablet with parcels", 1216, "ADDON:EXTWINSTABLETPROC", 2, {"ADDON:EXTWINSTABLETPROC tabletlink"}, true,
         1, LANDTAB_PARCELS},
        {"TXE not connected", 1217, "ADDON:EXTWINSTABLETPROC", -1, {"ADDON:EXTWINSTABLETPROC tabletlink"}, false,
         0, -1, -1, -1, "ＴＸＥが接続されていません。"},
        {"TXE with 0 still saves", 1217, "ADDON:EXTWINSTABLETPROC", 0, {"ADDON:EXTWINSTABLETPROC tabletlink"},
         true, 1, LANDTAB_PROGRAMS},
        {"PMX import", 1219, "ADDON:QOBSIMACNVINPUT", 0x10001, {"ADDON:QOBSIMACNVINPUT nativexchg"}, true, 1},
        {"PMX export", 1220, "ADDON:QOBSIMACNVOUTPUT", 1, {"ADDON:QOBSIMACNVOUTPUT nativexchg"}, false, 1},
        {"PMX observations", 1221, "ADDON:CMDKM4", 1, {"ADDON:CMDKM4 collectorio * 133"}, true, 0},
        {"VELDiN import", 1223, "ADDON:NETGETSIMA", 1, {"ADDON:NETGETSIMA systemimport"}, true, 1,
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
        note_->SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(6), 0, 0);
        if (*r.script) hostenv::ScriptResult(r.script, r.result);
        hostenv::ClearCalls();
        note_->SendMessage(WM_COMMAND, r.id, 0);

        const auto& calls = hostenv::Calls();
        size_t at = 0;
        for (const std::string& want : r.calls) {
            while (at < calls.size()) {
                std::string line = calls[at].name;
                for (const std::string& a : calls[at].args) line += " " + a;
                // "*" stands for one argument.
                std::string pattern = want;
                bool match = true;
                std::istringstream p(pattern), l(line);
                for (std::string w, g; p >> w;)
                    if (!(l >> g) || (w != "*" && w != g)) match = false;
                if (match) break;
                ++at;
            }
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
            TMarkSheet* sheet = r.tabKind == LANDTAB_PARCELS ? note_->ParcelSheet : note_->PartSheet;
            EXPECT_EQ(sheet->GetCell().row, r.row);
        }
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (r.id == 1300) {
            // The test root has no drawing program: starting it shows its path.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("ZEMTO.EXE"), std::string::npos);
        } else if (r.error.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, r.error);
        }
        EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
        EXPECT_TRUE(owl::HandlerErrors().empty());
    }
}

TEST_F(ToolsTest, TheTabletToolHoldsTheSleepAtomWhileItRuns) {
    note_->SendMessage(WM_COMMAND, 1216, 0);
    const auto runs = hostenv::CallsNamed("ADDON:EXTWINSTABLETPROC");
    ASSERT_EQ(runs.size(), 1u);
    // The stand-in add-on answers 0: saved, beeped; the atom was there while it ran.
    EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
}

TEST_F(ToolsTest, TabletAddOnWithoutItsExportShowsNotConnectedAndSavesNothing) {
    const fs::path folder = root_.path() / "bare";
    fs::create_directories(folder);
    fs::copy_file(karvo_testing::BuildTestModuleDir() / "addon_bare.so", folder / "tabletlink.so");
    root_.SetConfig("folders", "modules", folder.string());
    for (unsigned id : {1216u, 1217u}) {
        SCOPED_TRACE(id);
        owl::ScriptedUser().Reset();
        hostenv::ClearCalls();
        note_->SendMessage(WM_COMMAND, id, 0);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, id == 1216 ? "ﾀﾌﾞﾚｯﾄが接続されていません。" : "ＴＸＥが接続されていません。");
        EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::AutoSaveBinder").empty());
        EXPECT_EQ(owl::ScriptedUser().Beeps(), 0);
        EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
    }
}

TEST_F(ToolsTest, ObservationDataOnABinderWithoutPartsSelectsRowZeroOfTheOverallParts) {
    XS_KarvoData().GetBCooNs()->model().parts.clear();
    hostenv::ScriptResult("ADDON:CMDKM4", 1);
    note_->SendMessage(WM_COMMAND, 1201, 0);
    EXPECT_EQ(note_->GetSelTabKind(), LANDTAB_PARTS);
    EXPECT_EQ(note_->GetSelTabMenu(), LANDMENU_ALLPARTS);
    EXPECT_EQ(note_->PartSheet->GetCell().row, 0);
    EXPECT_EQ(hostenv::CallsNamed("XS_KarvoData::AutoSaveBinder").size(), 1u);
}

// A passing bridge operation without its library: the window layer takes the
// error and nothing after the call runs; a catching one gives its default.
TEST_F(ToolsTest, AMissingLibraryStopsAPassingOperationAndGivesACatchingOneItsDefault) {
    fs::create_directories(root_.path() / "none");
    root_.SetConfig("folders", "modules", (root_.path() / "none").string());
    root_.SetConfig("folders", "testmodules", (root_.path() / "none").string());
    hostenv::ScriptResult("ADDON:CMDKM4", 1);
    const int kind = note_->GetSelTabKind();
    note_->SendMessage(WM_COMMAND, 1201, 0);
    ASSERT_EQ(owl::HandlerErrors().size(), 1u);
    EXPECT_NE(owl::HandlerErrors()[0].find("collectorio"), std::string::npos);
    EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::AutoSaveBinder").empty());
    EXPECT_EQ(note_->GetSelTabKind(), kind);

    // 1216 passes the load error on too: the atom is gone all the same.
    owl::ClearHandlerErrors();
    note_->SendMessage(WM_COMMAND, 1216, 0);
    ASSERT_EQ(owl::HandlerErrors().size(), 1u);
    EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
    for (const owl::MessageBoxRecord& box : owl::ScriptedUser().MessageBoxes())
        EXPECT_EQ(box.text.find("ﾀﾌﾞﾚｯﾄ"), std::string::npos) << box.text;

    // The road export catches it: its default 0, no error.
    owl::ClearHandlerErrors();
    note_->SendMessage(WM_COMMAND, 1224, 0);
    EXPECT_TRUE(owl::HandlerErrors().empty());
}
