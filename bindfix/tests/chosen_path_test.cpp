// Data chosen at the root of a drive ("E:\", as the folder chooser returns a
// removable disk) or written with a separator at the end ("C:\TB\"): the
// folders the management numbers name and the folders listed under the
// chosen one are spelled alike, so healthy data check clean, a repair
// registers nothing, the save leaves every management file as it was, and an
// unmanaged folder is registered once, as for data chosen as "C:\TB".
#include <gtest/gtest.h>

#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "netlock/netlock.h"
#include "repair_kinds.h"
#include "session_fixture.h"
#include "win/runtime.h"
#include "win/sjis.h"

using bindervault::DataKind;
using bindervault::Fault;
using bindfix_testing::Files;
using bindfix_testing::ReadAll;

namespace {

std::unique_ptr<TRepair> Make(DataKind kind) {
    if (kind == DataKind::Cabinet) return std::make_unique<TRepairOutCabinet>();
    return std::make_unique<TRepairMainData>();
}

// Where a tree is built, how the user chooses it, the folder the tool keeps
// and the folder of binder 1 it shows. The builder writes "<built>\NAME", so
// a tree built at "F:" lies at the root of drive F with "F:\BND001" in its
// bank, as the host registers binders there.
struct Place {
    DataKind kind;
    std::string built, chosen, kept, binder1;
};

const std::vector<Place>& Places() {
    static const std::vector<Place> places = {
        {DataKind::Main, "F:", "F:\\", "F:\\", "F:\\BND001"},
        {DataKind::Main, "C:\\TB", "C:\\TB\\", "C:\\TB", "C:\\TB\\BND001"},
        {DataKind::Main, "C:\\TB", "C:\\\\TB\\\\", "C:\\TB", "C:\\TB\\BND001"},
        {DataKind::Small, "C:\\TB.CP1", "C:\\TB.CP1\\", "C:\\TB.CP1", "C:\\TB.CP1\\BND001"},
        {DataKind::Cabinet, "E:", "E:\\", "E:\\", "E:\\B_00001"},
        {DataKind::Cabinet, "C:\\TB", "C:\\TB\\", "C:\\TB", "C:\\TB\\B_00001"},
    };
    return places;
}

class ChosenPathTest : public ::testing::Test {
protected:
    void SetUp() override { win::SetClockOverride(win::MakeTime(2026, 3, 4, 5, 6, 7)); }
    void TearDown() override { win::SetClockOverride(std::nullopt); }
    void Build(const Place& p, Fault fault) {
        for (const char* folder : {"C:\\TB", "C:\\TB.CP1", "E:\\", "F:\\"})
            std::filesystem::remove_all(win::MapPath(folder));
        ASSERT_TRUE(bindervault::BuildTree(p.built, p.kind, fault));
    }

    karvo_testing::TempHostRoot root;
};

TEST_F(ChosenPathTest, HealthyDataCheckCleanRepairNothingAndSaveTheirFilesUnchanged) {
    for (const Place& p : Places()) {
        SCOPED_TRACE(p.chosen);
        Build(p, Fault::None);
        const std::string mgmt = bindervault::ManagementFolder(p.built, p.kind);
        const auto before = Files(mgmt);
        ASSERT_NE(before.size(), 0u);

        auto data = Make(p.kind);
        ASSERT_TRUE(LoadRepairData(data.get(), p.chosen));
        EXPECT_EQ(data->chosenPath, p.kept);
        EXPECT_EQ(data->smallData, p.kind == DataKind::Small ? 1 : 0);
        // The same folder spelled another way keeps the loaded copy.
        const std::string temp = data->tempRoot;
        EXPECT_TRUE(data->SetDataPath(p.built + "\\\\"));
        EXPECT_EQ(data->tempRoot, temp);

        TRowRecorder info;
        data->ShowInfo(info);
        ASSERT_EQ(info.rows.size(), 3u);
        EXPECT_EQ(info.rows[0][6], p.binder1);
        EXPECT_EQ(CountBinderFolders(*data), 3u);

        TRowRecorder check;
        ASSERT_TRUE(data->Check(check));
        EXPECT_TRUE(check.rows.empty()) << sjis::ToUtf8(check.rows.empty() ? "" : check.rows[0][2]);
        EXPECT_EQ(data->errorCategories, 0u);
        EXPECT_FALSE(CanRepair(*data));

        TRowRecorder repair;
        ASSERT_TRUE(data->Repair(repair));
        EXPECT_TRUE(repair.rows.empty());
        TRowRecorder ui;
        ASSERT_TRUE(repairsave::SaveAll(*data, true, ui));
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(Files(mgmt), before);
        const std::string logs = repairsave::LogFolder(data->chosenPath);
        EXPECT_EQ(logs, In(In(p.kept, "Repair"), "20260304"));
        EXPECT_TRUE(IsDirectory(logs));
    }
}

// An unmanaged folder gets one number whose registered folder is spelled as
// the host spells it, and the next check finds every binder managed: the
// healthy binders are neither reported nor registered a second time.
TEST_F(ChosenPathTest, AnUnmanagedFolderIsRegisteredOnceAndTheRepairConverges) {
    for (const Place& p : Places()) {
        SCOPED_TRACE(p.chosen);
        Build(p, Fault::UnmanagedFolder);
        const bool cabinet = p.kind == DataKind::Cabinet;
        const std::string mgmt = bindervault::ManagementFolder(p.built, p.kind);
        const std::string list_before = ReadAll(mgmt + "\\bndpath.lst");

        auto data = Make(p.kind);
        ASSERT_TRUE(LoadRepairData(data.get(), p.chosen));
        TRowRecorder l;
        data->Check(l);
        ASSERT_EQ(l.rows.size(), 1u);
        EXPECT_EQ(l.rows[0][2], "システムで管理されていないバインダー");
        EXPECT_EQ(l.rows[0][5], In(p.kept, cabinet ? "B_00010" : "BND010"));
        ASSERT_TRUE(data->Repair(l));
        const unsigned n = cabinet ? 10 : 4;
        const std::string target =
            Fmt(cabinet ? "管理番号：[%05u] \"測量10\"" : "管理番号：[無] \"測量10\"", n);
        EXPECT_EQ(l.rows, (std::vector<std::vector<std::string>>{
                              {target, Fmt("管理番号[%u]に追加登録", n)},
                              {target, Fmt("追加登録した管理番号[%u]をｷｬﾋﾞﾈｯﾄ[01-01-04]に登録", n)}}));
        data->Check(l);
        EXPECT_TRUE(l.rows.empty());
        EXPECT_EQ(data->errorCategories, 0u);

        TRowRecorder ui;
        ASSERT_TRUE(repairsave::SaveAll(*data, true, ui));
        EXPECT_TRUE(ui.boxes.empty());
        if (!cabinet) {
            // One line added, the folder named as the bank names the others.
            EXPECT_EQ(ReadAll(mgmt + "\\bndpath.lst"),
                      list_before + "B00004=" + In(p.built + "\\", "BND010") + "\r\n");
        }
        // Loaded afresh, the saved data check clean.
        auto again = Make(p.kind);
        ASSERT_TRUE(LoadRepairData(again.get(), p.chosen));
        again->Check(l);
        EXPECT_TRUE(l.rows.empty());
    }
}

// Main data at "F:\\" that an earlier repair registered twice, each binder
// again as "F:\\\\BND00n" with a slot of its own: the second numbers are
// cross-links of the first, the repair removes them, the next one the slots
// they leave, and the path list is again the healthy one.
TEST_F(ChosenPathTest, BindersRegisteredTwiceAtADriveRootAreTakenOutAgain) {
    ASSERT_TRUE(bindervault::BuildTree("F:", DataKind::Main, Fault::None));
    const std::string mgmt = bindervault::ManagementFolder("F:", DataKind::Main);
    const std::string healthy = ReadAll(mgmt + "\\bndpath.lst");
    {
        TBinderBank bank(mgmt.c_str());
        TreeCLB tree(nullptr, mgmt.c_str());
        for (unsigned n = 1; n <= 3; ++n) {
            ASSERT_EQ(bank.Append(0, Fmt("F:\\\\BND%03u", n).c_str()), n + 3);
            INFO_B b{};
            b.number = n + 3;
            SetInfoName(b.name, sizeof b.name, Fmt("測量%u 修復", n));
            tree.SetInfo(TCLB{1, 1, n + 3}, b);
        }
        ASSERT_TRUE(tree.UpdateInfoEx(0));
    }
    TRepairMainData data;
    ASSERT_TRUE(LoadRepairData(&data, "F:\\"));
    TRowRecorder l;
    data.Check(l);
    ASSERT_EQ(l.rows.size(), 3u);
    for (unsigned n = 1; n <= 3; ++n) {
        EXPECT_EQ(l.rows[n - 1][1], Fmt("管理番号：[%05u]", n));
        EXPECT_EQ(l.rows[n - 1][2], Fmt("管理番号：[%u]とクロスリンクしている", n + 3));
        EXPECT_EQ(l.rows[n - 1][5], Fmt("F:\\BND%03u", n));
    }
    for (int pass = 0; pass < 2 && CanRepair(data); ++pass) {
        ASSERT_TRUE(data.Repair(l));
        data.Check(l);
    }
    EXPECT_TRUE(l.rows.empty());
    for (unsigned n = 1; n <= 6; ++n) EXPECT_EQ(data.bank->IsBinder(n) != 0, n <= 3) << n;
    TRowRecorder ui;
    ASSERT_TRUE(repairsave::SaveAll(data, true, ui));
    EXPECT_EQ(ReadAll(mgmt + "\\bndpath.lst"), healthy);
}

// The host's own main data at a drive root are recognised however the host
// and the user spell the folder, so their network checks run.
TEST_F(ChosenPathTest, TheHostsOwnDataAtADriveRootAreLive) {
    ASSERT_TRUE(bindervault::BuildTree("F:", DataKind::Main, Fault::None));
    TLanChecker::SetScript(LanScript{});
    for (const char* host : {"F:\\", "f:/"}) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("XS_GETPATH", "30", host));
        TRepairMainData data;
        ASSERT_TRUE(LoadRepairData(&data, "F:\\"));
        EXPECT_EQ(data.live, 1);
        TRowRecorder l;
        data.Check(l);
        EXPECT_TRUE(l.rows.empty());
    }
}

}  // namespace
