// Tests of the add-on tool bridge over the stand-in add-on library: every
// operation with the library present, present without the export (the bare
// library installed under the add-on's name) and absent; the result or the
// default, the load error caught or passed on, the arguments as the export
// received them, and one load and one free per call.
#include "notefw/bridge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/except.h"

namespace {

namespace fs = std::filesystem;

const char* const kAddOns[] = {
    "storageinfo", "tabletlink", "surveyxchg", "pointtable",  "parceltext",   "systemimport", "instrumentlink",
    "sectiondraw", "collectorio", "formatconv", "nativexchg", "upkeep",       "presetdlg",    "filinghandoff",
    "layoutpick",  "alignprefs", "radialmake", "blockquota",  "resultfiles",  "fieldbookdb",  "roadexport",
    "plotsetup",   "heightmodel", "resultfiles2", "datumbatch", "datumshift", "shiftreport",  "shiftaccuracy"};

// Pointers are turned into text the same way as in the recorded call arguments, so the expected
// lists can name the window and the binder.
std::string Ptr(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// Counts recorded calls of one name whose first argument is the given library, such as each load
// or free of pointtable.
int Count(const std::string& call, const std::string& module) {
    int n = 0;
    for (const auto& c : hostenv::CallsNamed(call)) n += !c.args.empty() && c.args[0] == module;
    return n;
}

class BridgeTest : public ::testing::Test {
protected:
    // Recorded calls and scripted results start empty for each test.
    void SetUp() override { hostenv::Reset(); }

    // Module folder with the bare library under every add-on name.
    void UseBareLibraries() {
        // Every library then loads but lacks its export, which is the case WithoutTheExport tests.
        const fs::path folder = root_.path() / "bare";
        fs::create_directories(folder);
        for (const char* name : kAddOns)
            fs::copy_file(karvo_testing::BuildTestModuleDir() / "addon_bare.so", folder / (std::string(name) + ".so"),
                          fs::copy_options::overwrite_existing);
        root_.SetConfig("folders", "modules", folder.string());
    }
    // Both module folders point at an empty directory, so no library can be loaded at all.
    void UseNoLibraries() {
        fs::create_directories(root_.path() / "none");
        root_.SetConfig("folders", "modules", (root_.path() / "none").string());
        root_.SetConfig("folders", "testmodules", (root_.path() / "none").string());
    }

    karvo_testing::TempHostRoot root_;
    // Only the addresses of these two chars are used, as distinct pointer values to find in the
    // recorded arguments. The casts give them the types the bridge functions take.
    char windowObject_ = 0, binderObject_ = 0;
    owl::TWindow* win_ = reinterpret_cast<owl::TWindow*>(&windowObject_);
    TBCooNs* bd_ = reinterpret_cast<TBCooNs*>(&binderObject_);
};

// Each row is one operation: its library and export, a call that returns the result or nullopt for
// an operation without one, the arguments as the export records them, the default result, and
// whether a missing library is caught.
struct Row {
    const char* library;
    const char* exportName;
    std::function<std::optional<int>(owl::TWindow*, TBCooNs*)> call;  // nullopt: no result
    std::function<std::vector<std::string>(const std::string& w, const std::string& bd)> args;
    std::optional<int> fallback;
    bool catches;
};

// Three part numbers, recorded joined by commas as 11,12,40000.
const uint32_t kParts[] = {11, 12, 40000};

std::vector<Row> Rows() {
    using W = owl::TWindow*;
    using B = TBCooNs*;
    using S = const std::string&;
    auto none = std::optional<int>();
    // v wraps an operation without a result and r one with a result, so every row has the same
    // call type.
    auto v = [](auto f) { return [f](W w, B b) -> std::optional<int> { f(w, b); return std::nullopt; }; };
    auto r = [](auto f) { return [f](W w, B b) -> std::optional<int> { return f(w, b); }; };
    // Recorded arguments come in reverse of the parameter order, so window-and-binder operations
    // record the binder first.
    auto wb = [](S w, S b) { return std::vector<std::string>{b, w}; };
    auto wo = [](S w, S) { return std::vector<std::string>{w}; };
    // Narrowed values appear in the expected lists: 0x10001 is recorded as 1 and 0x1FFFF as -1,
    // their low 16 bits read as signed. Rows whose default is none are the operations without a
    // result.
    return {
        {"storageinfo", "SYSTEMLOCATIONDIALOG", v([](W w, B) { ExtSystemLocationDialog(w); }), wo, none, false},
        {"storageinfo", "SYSTEMCAPACITYDIALOG", v([](W w, B) { ExtSystemCapacityDialog(w); }), wo, none, false},
        {"tabletlink", "EXTWINSTABLETPROC", r([](W w, B b) { return ExtWinsTabletProc(w, b, 1); }),
         [](S w, S b) { return std::vector<std::string>{"1", b, w}; }, -1, false},
        {"surveyxchg", "SIMACNVINPUT", r([](W w, B b) { return ExtSimaCnv(w, b, 5); }), wb, 0, false},
        {"surveyxchg", "SIMACNVOUTPUT", r([](W w, B b) { return ExtSimaCnv(w, b, 0); }), wb, 0, false},
        {"pointtable", "CSVINPUT", r([](W w, B b) { return ExtCsvInput(w, b); }), wb, 0, false},
        {"pointtable", "CSVOUTPUT", r([](W w, B b) { return ExtCsvOutput(w, b); }), wb, 0, false},
        {"parceltext", "CNVINPUT", r([](W w, B b) { return ExtTextCnv(w, b, -1); }), wb, 0, false},
        {"parceltext", "CNVOUTPUT", r([](W w, B b) { return ExtTextCnv(w, b, 0); }), wb, 0, false},
        {"systemimport", "NETGETSIMA", r([](W w, B b) { return ExtNetGetSima(w, b); }), wb, 0, false},
        {"instrumentlink", "CMDSVY", r([](W w, B b) { return ExtCmdSvy(w, b); }), wb, 0, false},
        {"sectiondraw", "JNOTECADOPEN", r([](W w, B) { return ExtJNoteCadOpen(w, 0x10001, "C:\\図面\\A.DRW"); }),
         [](S w, S) { return std::vector<std::string>{"C:\\図面\\A.DRW", "1", w}; }, 0, false},
        {"collectorio", "CMDKM4", r([](W w, B b) { return ExtCmdKm4(w, 120, b); }),
         [](S w, S b) { return std::vector<std::string>{b, "120", w}; }, 0, false},
        {"formatconv", "EXTMULTICNVIN", r([](W w, B b) { return ExtMultiCnvIn(w, b); }), wb, 0, false},
        {"formatconv", "EXTMSCONVINFUNC", r([](W w, B b) { return ExtMsConvIn(w, b); }), wb, 0, false},
        {"formatconv", "EXTMSCONVOUTFUNC", r([](W w, B b) { return ExtMsConvOut(w, b); }), wb, 0, false},
        {"formatconv", "EXTNCRINFUNC", r([](W w, B b) { return ExtNcrIn(w, b); }), wb, 0, false},
        {"nativexchg", "QOBSIMACNVINPUT", r([](W w, B b) { return ExtQobSimaCnvInput(w, b); }), wb, 0, false},
        {"nativexchg", "QOBSIMACNVOUTPUT", r([](W w, B b) { return ExtQobSimaCnvOutput(w, b); }), wb, 0, false},
        {"upkeep", "MAINTENANCEBCOONS", r([](W w, B b) { return ExtMaintenance(w, b); }), wb, 0, false},
        {"presetdlg", "JKNSET", v([](W w, B b) { ExtDizSet(w, b, 3); }),
         [](S w, S b) { return std::vector<std::string>{"3", b, w}; }, none, false},
        // Row and column pass as signed 16-bit values.
        {"filinghandoff", "REGSPROX", r([](W w, B) { return ExtRegsProx(w, 4096, 0x1FFFF, 2, 0); }),
         [](S w, S) { return std::vector<std::string>{"0", "2", "-1", "4096", w}; }, 0, false},
        {"layoutpick", "EXTCALCFORMATSELECTDLG", v([](W w, B b) { ExtCalcFormatSelectDlg(w, b, 73); }),
         [](S w, S b) { return std::vector<std::string>{"73", b, w}; }, none, false},
        {"alignprefs", "SENKEIJKN_PROC", v([](W w, B) { ExtSenkeiDiz(w); }), wo, none, false},
        {"radialmake", "MAKEHOUTRAFROMKEISOKU", r([](W w, B b) { return ExtMakeHouTraFromKeisoku(w, b, kParts, 3, 93); }),
         [](S w, S b) { return std::vector<std::string>{"93", "3", "11,12,40000", b, w}; }, 0, false},
        {"blockquota", "CHECK_SDBBLKLIMIT", r([](W, B) { return ExtCheckSdbBlkLimit(); }),
         [](S, S) { return std::vector<std::string>{}; }, 1, true},
        {"resultfiles", "KJN_XY_IO", v([](W w, B b) { ExtKjnXyIo(w, b); }), wb, none, true},
        {"fieldbookdb", "KJN_SD_MNT", v([](W w, B b) { ExtKjnSdMnt(w, b); }), wb, none, true},
        {"roadexport", "SIMAROADOUTPUT", r([](W w, B b) { return ExtSimaRoadOutput(w, b); }), wb, 0, true},
        {"plotsetup", "DORNEKPLOTERSET", v([](W w, B) { ExtDornekPlotterSet(w); }), wo, none, true},
        {"heightmodel", "OPENPELTAFILE", v([](W w, B) { ExtOpenPeltaFile(w); }), wo, none, true},
        {"resultfiles2", "KJN_XY_IO", v([](W w, B b) { ExtKjnXyIoW(w, b); }), wb, none, true},
        {"resultfiles2", "KJN_XY_IO_CALS", v([](W w, B b) { ExtKjnXyIoCals(w, b); }), wb, none, true},
        {"datumbatch", "WORLDFILEINPUT", v([](W w, B b) { ExtWorldFileInput(w, b); }), wb, none, true},
        {"datumbatch", "WORLDFILEOUTPUT", v([](W w, B b) { ExtWorldFileOutput(w, b); }), wb, none, true},
        {"datumshift", "WORLDCNV_TKY2JGD", v([](W w, B b) { ExtWorldCnvTky2Jgd(w, b); }), wb, none, true},
        {"shiftreport", "WCCALC", v([](W w, B b) { ExtWcCalc(w, b); }), wb, none, true},
        {"shiftaccuracy", "WCSEIDO", v([](W w, B b) { ExtWcSeido(w, b); }), wb, none, true},
    };
}

TEST_F(BridgeTest, EveryOperationWithTheLibraryPresentCallsItsExportOnceAndFreesTheLibrary) {
    const auto rows = Rows();
    // 13 rows are marked as catching a missing library, which is the count the later test's name
    // relies on.
    ASSERT_EQ(rows.size(), 38u);  // 36 operations, two of them by both flags
    int catching = 0;
    for (const Row& row : rows) catching += row.catches;
    EXPECT_EQ(catching, 13);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exportName);
        hostenv::Reset();
        // Each export answers 7 when called, so an operation with a result must return 7 rather
        // than its default.
        hostenv::ScriptResult(std::string("ADDON:") + row.exportName, 7);
        const std::optional<int> result = row.call(win_, bd_);
        // An operation has a result exactly when its row has a default.
        EXPECT_EQ(result.has_value(), row.fallback.has_value());
        if (result) {
            EXPECT_EQ(*result, 7);
        }
        // Only the chosen export of the chosen library was called.
        int exportCalls = 0;
        for (const auto& c : hostenv::Calls()) {
            // Any ADDON: call other than load and free is an export call, and exactly one must
            // appear.
            if (c.name.rfind("ADDON:", 0) == 0 && c.name != "ADDON:load" && c.name != "ADDON:free") ++exportCalls;
        }
        EXPECT_EQ(exportCalls, 1);
        const auto calls = hostenv::CallsNamed(std::string("ADDON:") + row.exportName);
        ASSERT_EQ(calls.size(), 1u);
        std::vector<std::string> expected = row.args(Ptr(win_), Ptr(bd_));
        // The library name is the first recorded argument, before the export's own arguments.
        expected.insert(expected.begin(), row.library);
        EXPECT_EQ(calls[0].args, expected);
        EXPECT_EQ(Count("ADDON:load", row.library), 1);
        EXPECT_EQ(Count("ADDON:free", row.library), 1);
        // Freed before the operation returned: the free comes after the call.
        const auto& all = hostenv::Calls();
        // A free as the last recorded call shows that the library is released before the operation
        // returns.
        EXPECT_EQ(all.back().name, "ADDON:free");
    }
}

TEST_F(BridgeTest, WithoutTheExportEveryOperationGivesItsDefault) {
    // The export is scripted but cannot be reached. Catching and non-catching rows alike must
    // return the default without an exception.
    UseBareLibraries();
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.exportName);
        hostenv::Reset();
        hostenv::ScriptResult(std::string("ADDON:") + row.exportName, 7);
        std::optional<int> result;
        ASSERT_NO_THROW(result = row.call(win_, bd_));
        EXPECT_EQ(result, row.fallback);
        EXPECT_TRUE(hostenv::CallsNamed(std::string("ADDON:") + row.exportName).empty());
    }
}

TEST_F(BridgeTest, WithoutTheLibraryThirteenOperationsGiveTheirDefaultAndTheOthersRaise) {
    // With no library, rows marked catches give their default, and every other row must throw
    // TXInvalidModule naming its library.
    UseNoLibraries();
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.exportName);
        if (row.catches) {
            std::optional<int> result;
            ASSERT_NO_THROW(result = row.call(win_, bd_));
            EXPECT_EQ(result, row.fallback);
        } else {
            try {
                row.call(win_, bd_);
                // Reached only if no exception was thrown.
                ADD_FAILURE() << "no TXInvalidModule";
            } catch (const owl::TXInvalidModule& e) {
                EXPECT_EQ(e.ModuleName(), row.library);
            }
        }
    }
}

// The radial result is read as a signed byte: 0xFF gives -1, 0x80 gives -128, 0x7F stays 127, and
// 0x101 keeps only its low byte, 1.
TEST_F(BridgeTest, TheRadialResultIsWidenedWithItsSign) {
    struct Case {
        int answer, expected;
    } cases[] = {{0xFF, -1}, {0x80, -128}, {0x7F, 127}, {0x101, 1}, {0, 0}};
    for (const auto& c : cases) {
        hostenv::Reset();
        hostenv::ScriptResult("ADDON:MAKEHOUTRAFROMKEISOKU", c.answer);
        EXPECT_EQ(ExtMakeHouTraFromKeisoku(win_, bd_, kParts, 1, 13), c.expected) << c.answer;
    }
}

TEST_F(BridgeTest, TwoCallsInARowLoadAndFreeTheLibraryTwice) {
    // Only CSVINPUT is scripted; CSVOUTPUT, unscripted, is expected to return 0.
    hostenv::ScriptResult("ADDON:CSVINPUT", 2);
    EXPECT_EQ(ExtCsvInput(win_, bd_), 2);
    EXPECT_EQ(ExtCsvOutput(win_, bd_), 0);
    // Each call loads and frees the library on its own, so nothing stays loaded between calls.
    EXPECT_EQ(Count("ADDON:load", "pointtable"), 2);
    EXPECT_EQ(Count("ADDON:free", "pointtable"), 2);
    std::vector<std::string> order;
    for (const auto& c : hostenv::Calls())
        if (c.name.rfind("ADDON:", 0) == 0) order.push_back(c.name);
    // The order must be load, export and free for the first operation, then the same for the
    // second.
    EXPECT_EQ(order, (std::vector<std::string>{"ADDON:load", "ADDON:CSVINPUT", "ADDON:free", "ADDON:load",
                                               "ADDON:CSVOUTPUT", "ADDON:free"}));
}

}  // namespace
