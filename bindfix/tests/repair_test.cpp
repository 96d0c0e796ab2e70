// Checks and repairs on fixture trees: every seeded fault gives exactly its
// rows and bits, a repair on the working copy makes the next check clean, and
// the user's data folder stays byte for byte as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "bindervault/mgmt_fixture.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "repair_kinds.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

using bindervault::DataKind;
using bindervault::Fault;
namespace fs = std::filesystem;

namespace {

struct Row {
    std::string kind, target, content;
    bool operator==(const Row& o) const {
        return kind == o.kind && target == o.target && content == o.content;
    }
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << sjis::ToUtf8(r.kind) << " | " << sjis::ToUtf8(r.target) << " | " << sjis::ToUtf8(r.content);
}

std::vector<Row> Rows(const TRowRecorder& list) {
    std::vector<Row> out;
    for (const auto& cells : list.rows) out.push_back({cells.at(0), cells.at(1), cells.at(2)});
    return out;
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        std::string bytes;
        if (e.is_regular_file() && win::ReadWholeFile(e.path().string(), bytes))
            out[e.path().string()] = bytes;
        if (e.is_directory()) out[e.path().string() + "/"] = "";
    }
    return out;
}

std::unique_ptr<TRepair> Make(DataKind kind) {
    if (kind == DataKind::Cabinet) return std::make_unique<TRepairOutCabinet>();
    return std::make_unique<TRepairMainData>();
}

std::string PathOf(DataKind kind) {
    switch (kind) {
        case DataKind::Main:
            return "C:\\KDATA\\MAIN";
        case DataKind::Small:
            return "C:\\KDATA\\SMALL.CP1";
        case DataKind::Cabinet:
            return "C:\\KDATA\\CABINET";
    }
    return {};
}

struct Case {
    DataKind kind;
    Fault fault;
    uint32_t bits;
    std::vector<Row> rows;
};

const std::string kMissing = "管理ﾊﾞｲﾝﾀﾞｰの存在", kFolder = "実体ﾊﾞｲﾝﾀﾞｰの存在", kFile = "管理ﾌｧｲﾙの破損",
                  kCross = "ｸﾛｽﾘﾝｸ", kClient = "ﾈｯﾄﾜｰｸｸﾗｲｱﾝﾄ";

std::vector<Case> Cases() {
    const Row missing4{kMissing, "管理番号：[00004]", "システムで管理されているはずのバインダーが無い"};
    const Row name2{kMissing, "管理番号：[00002]", "\"違う名前\"は、実体バインダー名と異なる"};
    const Row unmanaged{kFolder, "管理番号：[無]", "システムで管理されていないバインダー"};
    const Row stale{kFile, "管理番号：[00009]",
                    "管理ファイル[binder.bnk]に登録されているはずのバインダーが無い"};
    const Row path_cross{kCross, "管理番号：[00001]", "管理番号：[4]とクロスリンクしている"};
    const std::string later = "管理番号：[1] の参照がクロスリンクしている";
    const Row clb_file{kFile, "管理ファイル", "管理ファイル[clb_0201.dff]が管理されていない"};
    std::vector<Case> cases;
    for (DataKind k : {DataKind::Main, DataKind::Small, DataKind::Cabinet}) {
        const bool cab = k == DataKind::Cabinet, small = k == DataKind::Small;
        cases.push_back({k, Fault::None, 0, {}});
        cases.push_back({k, Fault::MissingFolder, 0x003, {missing4}});
        cases.push_back({k, Fault::NameDiffers, 0x030, {name2}});
        cases.push_back({k,
                         Fault::SlotFolderMissing,
                         0x030,
                         {{kMissing, "管理番号：[00007]",
                           small ? "\"測量7\" に登録されているはずのバインダーが無い"
                                 : "\"本社/棚A/測量7\" に登録されているはずのバインダーが無い"}}});
        cases.push_back({k, Fault::UnmanagedFolder, 0x005, {unmanaged}});
        Row no_slot{kFolder, cab ? "管理番号：[無]" : "管理番号：[00003]", "CLBで管理されていないバインダー"};
        cases.push_back({k, Fault::NoSlot, 0x050, {no_slot}});
        // Main data leave a binder with a commission number alone.
        if (cab)
            cases.push_back({k, Fault::NoSlotWithCommission, 0x050, {no_slot}});
        else
            cases.push_back({k, Fault::NoSlotWithCommission, 0, {}});
        cases.push_back(
            {k,
             Fault::ClbCrossLink,
             0x090,
             {{kCross, "CLB：[01-01-01]", cab ? "管理番号：[00001] の参照がクロスリンクしている" : later},
              {kCross, "CLB：[01-01-04]", later},
              {kCross, "CLB：[01-01-05]", later}}});
        if (!small) cases.push_back({k, Fault::ClbFileUnmanaged, 0x010, {clb_file}});
        if (!cab) {
            cases.push_back({k, Fault::StalePathLine, 0x003, {stale}});
            cases.push_back({k, Fault::PathCrossLink, 0x009, {path_cross}});
            cases.push_back({k, Fault::Locked, 0, {}});  // not the host's own data: no network pass
        }
    }
    return cases;
}

std::string Name(const Case& c) {
    static const char* kinds[] = {"main", "small", "cabinet"};
    return std::string(kinds[static_cast<int>(c.kind)]) + "/" + std::to_string(static_cast<int>(c.fault));
}

class RepairTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
};

TEST_F(RepairTest, EverySeededFaultIsFoundExactlyAndRepairConverges) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Name(c));
        const std::string path = PathOf(c.kind);
        std::filesystem::remove_all(win::MapPath("C:\\KDATA"));
        ASSERT_TRUE(bindervault::BuildTree(path, c.kind, c.fault));
        const auto before = Snapshot(win::MapPath(path));

        auto data = Make(c.kind);
        ASSERT_TRUE(LoadRepairData(data.get(), path));
        EXPECT_EQ(data->smallData, c.kind == DataKind::Small ? 1 : 0);
        TRowRecorder check;
        ASSERT_TRUE(data->Check(check));
        EXPECT_EQ(Rows(check), c.rows);
        EXPECT_EQ(data->errorCategories, c.bits);
        EXPECT_EQ(CanRepair(*data), c.bits != 0);
        if (c.bits != 0) {
            TRowRecorder repair;
            ASSERT_TRUE(data->Repair(repair));
            EXPECT_FALSE(repair.rows.empty());
            EXPECT_TRUE(repair.boxes.empty());
            TRowRecorder again;
            data->Check(again);
            EXPECT_EQ(Rows(again), std::vector<Row>{});
            EXPECT_EQ(data->errorCategories, 0u);
        }
        EXPECT_EQ(Snapshot(win::MapPath(path)), before);
    }
}

TEST_F(RepairTest, RepairRowsOfAMissingCabinetBinderAndAnUnmanagedFolder) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::MissingFolder));
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    TRowRecorder l;
    data.Check(l);
    data.Repair(l);
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0], (std::vector<std::string>{"管理番号：[00004]",
                                                   "実体バインダーが無いので新規バインダーに変更"}));
    EXPECT_TRUE(data.managementFile.is_empty(4));
}

TEST_F(RepairTest, AnUnmanagedCabinetFolderGetsTheNumberItsNameCarries) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::UnmanagedFolder));
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    TRowRecorder l;
    data.Check(l);
    ASSERT_TRUE(data.Repair(l));
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[0][0], "管理番号：[00010] \"測量10\"");
    EXPECT_EQ(l.rows[0][1], "管理番号[10]に追加登録");
    EXPECT_EQ(l.rows[1][1], "追加登録した管理番号[10]をｷｬﾋﾞﾈｯﾄ[01-01-04]に登録");
    EXPECT_FALSE(data.managementFile.is_empty(10));
}

TEST_F(RepairTest, AFolderNotNamedAfterANumberIsNotRegisteredInACabinet) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::None));
    ASSERT_TRUE(bindervault::WriteBinderFolder("C:\\CAB\\OTHER", "他", "本社", "棚A"));
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    TRowRecorder l;
    data.Check(l);
    ASSERT_TRUE(data.Repair(l));
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0][1], "管理番号の登録に失敗");
    EXPECT_EQ(data.managementFile.max_rec, 3);
}

TEST_F(RepairTest, MainDataRegisterAFolderUnderTheFirstBindersParent) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::UnmanagedFolder));
    TRepairMainData data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\M"));
    TRowRecorder l;
    data.Check(l);
    ASSERT_TRUE(data.Repair(l));
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[0], (std::vector<std::string>{"管理番号：[無] \"測量10\"", "管理番号[4]に追加登録"}));
    EXPECT_EQ(l.rows[1][1], "追加登録した管理番号[4]をｷｬﾋﾞﾈｯﾄ[01-01-04]に登録");
    std::string path;
    ASSERT_TRUE(data.bank->GetPath(4, path));
    EXPECT_EQ(path, "C:\\M\\BND010");
    INFO_B b{};
    ASSERT_TRUE(data.tree->GetInfo(TCLB{1, 1, 4}, &b));
    EXPECT_STREQ(b.name, "測量10 修復");
}

TEST_F(RepairTest, PathCrossLinkRemovesTheHigherNumber) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::PathCrossLink));
    TRepairMainData data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\M"));
    TRowRecorder l;
    data.Check(l);
    ASSERT_TRUE(data.Repair(l));
    ASSERT_GE(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0], (std::vector<std::string>{"管理番号：[00004] \"測量1\"",
                                                   "クロスリンクしていたため新規バインダーに変更"}));
    EXPECT_FALSE(data.bank->IsBinder(4));
    EXPECT_TRUE(data.bank->IsBinder(1));
}

// Numbers 4 and 6 name binder 1's folder (6 in other case), 5 names binder
// 2's: each number is reported against every higher number of its folder,
// numbers in ascending order, and the repair removes the higher numbers in
// that order, each once.
TEST_F(RepairTest, PathCrossLinksOfSeveralFoldersAreToldAndRepairedInNumberOrder) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::None));
    {
        TBinderBank bank(bindervault::ManagementFolder("C:\\M", DataKind::Main).c_str());
        for (const char* path : {"C:\\M\\BND001", "C:\\M\\BND002", "C:\\M\\bnd001"})
            ASSERT_NE(bank.Append(0, path), 0u);
    }
    TRepairMainData data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\M"));
    TRowRecorder l;
    data.Check(l);
    auto cross = [](const char* target, unsigned j) {
        return Row{kCross, target, Fmt("管理番号：[%u]とクロスリンクしている", j)};
    };
    EXPECT_EQ(Rows(l), (std::vector<Row>{cross("管理番号：[00001]", 4), cross("管理番号：[00001]", 6),
                                         cross("管理番号：[00002]", 5), cross("管理番号：[00004]", 6)}));
    EXPECT_EQ(data.errorCategories, 0x009u);
    ASSERT_TRUE(data.Repair(l));
    const std::string removed = "クロスリンクしていたため新規バインダーに変更";
    EXPECT_EQ(l.rows, (std::vector<std::vector<std::string>>{{"管理番号：[00004] \"測量1\"", removed},
                                                             {"管理番号：[00006] \"測量1\"", removed},
                                                             {"管理番号：[00005] \"測量2\"", removed}}));
    for (unsigned n = 1; n <= 6; ++n) EXPECT_EQ(data.bank->IsBinder(n) != 0, n <= 3) << n;
    data.Check(l);
    EXPECT_TRUE(l.rows.empty());
}

// Two unmanaged folders whose names differ only in case: the repair
// registers the first and takes the second for the number just given, as
// folders are compared ignoring case; no second number names the same folder.
TEST_F(RepairTest, AFolderDifferingInCaseFromOneJustRegisteredGetsNoNumberOfItsOwn) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::UnmanagedFolder));
    std::filesystem::copy(win::MapPath("C:\\M\\BND010"), win::MapPath("C:\\M") / "bnd010",
                          std::filesystem::copy_options::recursive);
    TRepairMainData data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\M"));
    TRowRecorder l;
    data.Check(l);
    const Row unmanaged{kFolder, "管理番号：[無]", "システムで管理されていないバインダー"};
    ASSERT_EQ(Rows(l), (std::vector<Row>{unmanaged, unmanaged}));
    ASSERT_TRUE(data.Repair(l));
    EXPECT_EQ(l.rows, (std::vector<std::vector<std::string>>{
                          {"管理番号：[無] \"測量10\"", "管理番号[4]に追加登録"},
                          {"管理番号：[無] \"測量10\"", "追加登録した管理番号[4]をｷｬﾋﾞﾈｯﾄ[01-01-04]に登録"}}));
    EXPECT_FALSE(data.bank->IsBinder(5));
    data.Check(l);
    EXPECT_TRUE(l.rows.empty());
}

TEST_F(RepairTest, ClbCrossLinkKeepsTheOwnSlotAndFailedDeletionsStopTheRepair) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::ClbCrossLink));
    {
        TRepairOutCabinet data;
        ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
        TRowRecorder l;
        data.Check(l);
        ASSERT_TRUE(data.Repair(l));
        ASSERT_GE(l.rows.size(), 2u);
        EXPECT_EQ(l.rows[0], (std::vector<std::string>{"CLB：[01-01-04]",
                                                       "クロスリンクしていたため新規バインダーに変更"}));
        EXPECT_EQ(l.rows[1][0], "CLB：[01-01-05]");
        INFO_B b{};
        EXPECT_TRUE(data.tree->GetInfo(TCLB{1, 1, 1}, &b));
        EXPECT_FALSE(data.tree->GetInfo(TCLB{1, 1, 4}, &b));
    }
    // Slot 1 under another name: the binder's own slot is then slot 4.
    {
        TreeCLB user(nullptr, "C:\\CAB\\subdata");
        INFO_B other{};
        other.number = 1;
        std::strcpy(other.name, "別名");
        user.SetInfo(TCLB{1, 1, 1}, other);
        ASSERT_TRUE(user.UpdateInfoEx(0));
    }
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    TRowRecorder l;
    data.Check(l);
    TreeCLB::fail_deletes = true;
    bool ok = data.Repair(l);
    TreeCLB::fail_deletes = false;
    EXPECT_FALSE(ok);
    ASSERT_EQ(l.boxes.size(), 1u);
    EXPECT_EQ(l.boxes[0].text, "クロスリンクの修復に失敗しました。");
    EXPECT_EQ(l.rows[0][1], "クロスリンクしていたため新規バインダーに変更(失敗しました)");
    EXPECT_EQ(l.rows[0][0], "CLB：[01-01-01]");
    EXPECT_EQ(l.rows[1][0], "CLB：[01-01-05]");
    EXPECT_EQ(l.rows[1][1], "クロスリンクしていたため新規バインダーに変更(失敗)");
}

// Two numbers each held by extra slots that lie between each other's: the
// rows come number by number, each number's slots in tree order, and the
// repair removes each number's extra slots without touching the other's.
TEST_F(RepairTest, InterleavedCrossLinksOfTwoNumbersAreToldAndRepairedNumberByNumber) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::None));
    {
        TreeCLB user(nullptr, "C:\\CAB\\subdata");
        for (unsigned slot : {4u, 5u, 6u, 7u}) {
            INFO_B b{};
            b.number = slot % 2 == 0 ? 2 : 1;
            std::snprintf(b.name, sizeof b.name, "測量%u", b.number);
            user.SetInfo(TCLB{1, 1, slot}, b);
        }
        ASSERT_TRUE(user.UpdateInfoEx(0));
    }
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    TRowRecorder l;
    data.Check(l);
    auto cross = [](const char* slot, unsigned n, bool five) {
        return Row{kCross, std::string("CLB：[") + slot + "]",
                   Fmt(five ? "管理番号：[%05u]" : "管理番号：[%u]", n) + " の参照がクロスリンクしている"};
    };
    EXPECT_EQ(Rows(l), (std::vector<Row>{cross("01-01-01", 1, true), cross("01-01-05", 1, false),
                                         cross("01-01-07", 1, false), cross("01-01-02", 2, true),
                                         cross("01-01-04", 2, false), cross("01-01-06", 2, false)}));
    ASSERT_TRUE(data.Repair(l));
    std::vector<std::string> removed;
    for (const auto& row : l.rows)
        if (row[1] == "クロスリンクしていたため新規バインダーに変更") removed.push_back(row[0]);
    EXPECT_EQ(removed, (std::vector<std::string>{"CLB：[01-01-05]", "CLB：[01-01-07]", "CLB：[01-01-04]",
                                                 "CLB：[01-01-06]"}));
    for (unsigned slot = 1; slot <= 7; ++slot) {
        INFO_B b{};
        EXPECT_EQ(data.tree->GetInfo(TCLB{1, 1, slot}, &b) != 0, slot <= 3) << slot;
    }
    data.Check(l);
    EXPECT_TRUE(l.rows.empty());
}

TEST_F(RepairTest, RepairWithoutCheckIsRefused) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::NameDiffers));
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    TRowRecorder l;
    EXPECT_FALSE(data.Repair(l));
    ASSERT_EQ(l.boxes.size(), 1u);
    EXPECT_EQ(l.boxes[0].text, "エラーチェックしてから修復して下さい。");
    EXPECT_EQ(l.boxes[0].caption, "エラー");
    data.Check(l);
    EXPECT_TRUE(data.Repair(l));
    EXPECT_FALSE(data.Repair(l));  // not again without a new check
    EXPECT_EQ(l.boxes.size(), 2u);
}

// A management file that cannot be read as a file of its kind (broken, or a
// record file whose records are not the size of its kind) is taken out of the
// working copy and reported. A cabinet's numbers follow from its folder names,
// so its repair rebuilds Binder.DFF; main data judge every binder by the bank,
// so their repair is refused and leaves every CLB slot as it was.
TEST_F(RepairTest, UnreadableManagementFilesAreReportedAndRepairedOnlyWhereThatIsSafe) {
    // A bank in the right format whose records are 256 bytes, not 512.
    auto foreign_bank = [] {
        DB_RFAF f;
        f.init(1, 0, 1, 256, 0);
        char rec[256] = {};
        for (unsigned short n = 1; n <= 3; ++n) f.put(n, rec, sizeof rec);
        return WriteRecordFile(f, "C:\\U\\subdata\\karvosys\\binder.bnk");
    };
    struct {
        const char* name;
        DataKind kind;
        std::string file;
        std::function<bool()> spoil;  // null: the fixture's broken file
        bool repaired;
    } cases[] = {{"broken Binder.DFF", DataKind::Cabinet, "Binder.DFF", nullptr, true},
                 {"broken binder.bnk", DataKind::Main, "binder.bnk", nullptr, false},
                 {"binder.bnk of 256-byte records", DataKind::Main, "binder.bnk", foreign_bank, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(win::MapPath("C:\\U"));
        ASSERT_TRUE(
            bindervault::BuildTree("C:\\U", c.kind, c.spoil ? Fault::None : Fault::UnreadableManagement));
        if (c.spoil) {
            ASSERT_TRUE(c.spoil());
        }
        // Main data register folders under their own path only for the host's own data.
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("XS_GETPATH", "30", "C:\\U"));
        TLanChecker::SetScript(LanScript{});
        const auto before = Snapshot(win::MapPath("C:\\U"));
        auto data = Make(c.kind);
        ASSERT_TRUE(LoadRepairData(data.get(), "C:\\U"));
        TRowRecorder l;
        data->Check(l);
        ASSERT_FALSE(l.rows.empty());
        EXPECT_EQ(Rows(l)[0], (Row{kFile, "管理ファイル",
                                   "管理ファイル[" + c.file + "]が読めないため作業用コピーから外した"}));
        const auto copy = Snapshot(win::MapPath(data->workFolder));
        if (c.repaired) {
            ASSERT_TRUE(data->Repair(l));
            data->Check(l);
            EXPECT_EQ(Rows(l), std::vector<Row>{});
        } else {
            EXPECT_FALSE(data->Repair(l));
            ASSERT_EQ(l.boxes.size(), 1u);
            EXPECT_EQ(l.boxes[0].text,
                      "管理ファイル[binder.bnk]が読めないため修復できません。\n"
                      "管理データをバックアップから元に戻して下さい。");
            EXPECT_TRUE(l.rows.empty());
            // Nothing in the working copy changed: every CLB slot is in place.
            EXPECT_EQ(Snapshot(win::MapPath(data->workFolder)), copy);
            TreeCLB tree(nullptr, data->workFolder.c_str());
            for (unsigned b = 1; b <= 3; ++b) {
                INFO_B info{};
                EXPECT_TRUE(tree.GetInfo(TCLB{1, 1, b}, &info)) << b;
                EXPECT_EQ(info.number, b);
            }
            // The check still reports the file.
            data->Check(l);
            ASSERT_FALSE(l.rows.empty());
            EXPECT_EQ(Rows(l)[0].target, "管理ファイル");
        }
        EXPECT_EQ(Snapshot(win::MapPath("C:\\U")), before);
    }
}

TEST_F(RepairTest, LiveMainDataCheckTheNetworkTableAndReleaseOnSave) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\LIVE", DataKind::Main, Fault::Locked));
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("XS_GETPATH", "30", "c:\\live"));
    LanScript script;
    script.entries = {{2, "PC-02"}, {50, "PC-50"}};
    script.messages = {{"サーバー応答なし", TLanChecker::kErrorCode}, {"接続しました", 0}};
    TLanChecker::SetScript(script);

    TRepairMainData data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\LIVE"));
    EXPECT_EQ(data.live, 1);
    TRowRecorder l;
    data.Check(l);
    EXPECT_EQ(Rows(l), (std::vector<Row>{
                           {"ﾈｯﾄﾜｰｸｻｰﾊﾞｰ", "接続処理", "サーバー応答なし"},
                           {kClient, "管理番号：[00001]", "ロックされているのにネットワーク管理されていない"},
                           {kClient, "管理番号：[00002]", "ネットワーク管理されているのにロックされていない"},
                           {kClient, "管理番号：[00050]", "ネットワーク管理されているのにバインダーが無い"},
                       }));
    EXPECT_EQ(l.rows[3][4], "ﾈｯﾄﾜｰｸﾊﾞｲﾝﾀﾞｰ \"PC-50\"");
    EXPECT_EQ(data.errorCategories, 0x100u);
    ASSERT_TRUE(data.Repair(l));
    EXPECT_EQ(l.rows, (std::vector<std::vector<std::string>>{
                          {"管理番号：[00001] \"測量1\"", "ロック解除"},
                          {"管理番号：[00002] \"測量2\"", "ネットワーク解除(PC-02)"},
                          {"管理番号：[00050]", "ネットワーク解除(PC-50)"},
                      }));
    data.Check(l);
    // Only the server's message stays: it has no repair.
    EXPECT_EQ(Rows(l), (std::vector<Row>{{"ﾈｯﾄﾜｰｸｻｰﾊﾞｰ", "接続処理", "サーバー応答なし"}}));
    EXPECT_EQ(data.errorCategories, 0u);

    std::string text = data.RepairNetwork(&l);
    EXPECT_EQ(text.substr(0, 70), std::string(69, '-') + "\n");
    EXPECT_NE(text.find("◆ ネットワークの修復 ["), std::string::npos);
    EXPECT_NE(text.find("B00002 (PC-02) の接続を解除しました\n"), std::string::npos);
    EXPECT_NE(text.find("B00050 (PC-50) の接続を解除しました\n"), std::string::npos);
    EXPECT_TRUE(TLanChecker::Script().entries.empty());
}

TEST_F(RepairTest, DataNotTheHostsOwnHaveNoNetworkReport) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::None));
    TRepairMainData data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\M"));
    EXPECT_EQ(data.live, 0);
    TRowRecorder l;
    EXPECT_EQ(data.RepairNetwork(&l), "");
}

TEST_F(RepairTest, LoadingRecognisesTheDataKind) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::None));
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::None));
    std::filesystem::create_directories(win::MapPath("C:\\EMPTY"));
    struct {
        DataKind kind;
        std::string path;
        bool ok;
    } cases[] = {
        {DataKind::Main, "C:\\M", true},
        {DataKind::Main, "C:\\CAB", false},
        {DataKind::Cabinet, "C:\\CAB", true},
        {DataKind::Cabinet, "C:\\M", false},
        {DataKind::Main, "C:\\EMPTY", false},
        {DataKind::Cabinet, "C:\\EMPTY", false},
        {DataKind::Main, "", false},
        {DataKind::Cabinet, "", false},
        {DataKind::Main, "C:\\NOWHERE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto data = Make(c.kind);
        EXPECT_EQ(data->SetDataPath(c.path), c.ok);
        EXPECT_EQ(data->workFolder.empty(), !c.ok);
        EXPECT_EQ(data->dataFolder.empty(), !c.ok);
    }
}

TEST_F(RepairTest, EachObjectHasItsOwnWorkingCopyRemovedWithIt) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::None));
    std::filesystem::path first_root;
    {
        TRepairMainData a, b;
        ASSERT_TRUE(LoadRepairData(&a, "C:\\M"));
        ASSERT_TRUE(LoadRepairData(&b, "C:\\M"));
        EXPECT_NE(a.tempRoot, b.tempRoot);
        first_root = win::MapPath(a.tempRoot);
        EXPECT_TRUE(std::filesystem::exists(win::MapPath(a.workFolder + "\\binder.bnk")));
        EXPECT_TRUE(std::filesystem::is_directory(win::MapPath(a.tempLogFolder)));
        // The same path again, in another case, keeps the loaded copy.
        std::string root = a.tempRoot;
        EXPECT_TRUE(a.SetDataPath("c:\\m"));
        EXPECT_EQ(a.tempRoot, root);
    }
    EXPECT_FALSE(std::filesystem::exists(first_root));
}

// A Windows-form folder of exactly `length` bytes on drive C, in names of at
// most 200 bytes (of `a`, the last of `b`).
std::string LongPath(size_t length, char a = 'L', char b = 'M') {
    std::string path = "C:";
    while (length - path.size() > 201) path += "\\" + std::string(120, a);
    return path + "\\" + std::string(length - path.size() - 1, b);
}

// A tree made at a short path, copied to `path` as a user copies data.
void CopyTree(const std::string& from, const std::string& path) {
    std::filesystem::create_directories(win::MapPath(path));
    std::filesystem::copy(win::MapPath(from), win::MapPath(path), std::filesystem::copy_options::recursive);
}

// The files below a folder with their bytes, keyed by the path below it.
std::map<std::string, std::string> RelativeFiles(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        std::string bytes;
        if (e.is_regular_file() && win::ReadWholeFile(e.path().string(), bytes))
            out[std::filesystem::relative(e.path(), root).string()] = bytes;
    }
    return out;
}

// What a check, a repair and a second check of the data at `path` report,
// and the working copy the repair leaves.
struct Outcome {
    std::vector<Row> check, again;
    std::vector<std::vector<std::string>> repair;
    uint32_t bits = 0;
    std::map<std::string, std::string> work;
};

Outcome CheckRepairCheck(DataKind kind, const std::string& path) {
    Outcome o;
    auto data = Make(kind);
    EXPECT_TRUE(LoadRepairData(data.get(), path)) << path.size();
    if (!data->tree) return o;
    TRowRecorder l;
    data->Check(l);
    o.check = Rows(l);
    o.bits = data->errorCategories;
    if (CanRepair(*data)) {
        EXPECT_TRUE(data->Repair(l));
        o.repair = l.rows;
    }
    data->Check(l);
    o.again = Rows(l);
    o.work = RelativeFiles(win::MapPath(data->workFolder));
    return o;
}

TEST_F(RepairTest, DataAtLongPathsCheckAndRepairAsAtShortOnes) {
    // The data are made at a short path and copied, as a user copies them.
    const std::string shortPath = "C:\\S";
    for (DataKind kind : {DataKind::Main, DataKind::Cabinet}) {
        for (Fault fault : {Fault::None, Fault::UnmanagedFolder, Fault::MissingFolder}) {
            SCOPED_TRACE(Name({kind, fault, 0, {}}));
            std::filesystem::remove_all(win::MapPath(shortPath));
            ASSERT_TRUE(bindervault::BuildTree(shortPath, kind, fault));
            const Outcome want = CheckRepairCheck(kind, shortPath);
            for (size_t length : {252u, 253u, 259u, 300u}) {
                SCOPED_TRACE(length);
                const std::string path = LongPath(length);
                ASSERT_EQ(path.size(), length);
                CopyTree(shortPath, path);
                const auto before = Snapshot(win::MapPath(path));
                const Outcome got = CheckRepairCheck(kind, path);
                EXPECT_EQ(got.check, want.check);
                EXPECT_EQ(got.bits, want.bits);
                EXPECT_EQ(got.repair, want.repair);
                EXPECT_EQ(got.again, want.again);
                EXPECT_EQ(got.work, want.work);  // the repair changed the same bytes
                EXPECT_EQ(Snapshot(win::MapPath(path)), before);
                std::filesystem::remove_all(win::MapPath(path));
            }
        }
    }
}

TEST_F(RepairTest, TheHostsOwnDataAtALongPathAreLiveAndAPathTheBankCannotHoldAddsNoNumber) {
    for (size_t length : {300u, 505u}) {
        SCOPED_TRACE(length);
        const std::string path = LongPath(length, 'H', 'J');
        std::filesystem::remove_all(win::MapPath("C:\\S"));
        std::filesystem::remove_all(win::MapPath(path));
        ASSERT_TRUE(bindervault::BuildTree("C:\\S", DataKind::Main, Fault::UnmanagedFolder));
        CopyTree("C:\\S", path);
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("XS_GETPATH", "30", path.c_str()));
        TLanChecker::SetScript(LanScript{});
        TRepairMainData data;
        ASSERT_TRUE(LoadRepairData(&data, path));
        EXPECT_EQ(data.live, 1);
        TRowRecorder l;
        data.Check(l);
        ASSERT_TRUE(data.Repair(l));
        const std::string folder = path + "\\BND010";
        if (folder.size() <= TBinderBank::kMaxPath) {
            // the host's own data register a folder under its own path
            ASSERT_EQ(l.rows.size(), 2u);
            EXPECT_EQ(l.rows[0][1], "管理番号[4]に追加登録");
            std::string registered;
            ASSERT_TRUE(data.bank->GetPath(4, registered));
            EXPECT_EQ(registered, folder);
        } else {
            // the bank cannot hold that path: no number without a path is left behind
            ASSERT_EQ(l.rows.size(), 1u);
            EXPECT_EQ(l.rows[0][1], "管理番号の登録に失敗(深刻なエラー)");
            EXPECT_FALSE(data.bank->IsBinder(4));
            data.Check(l);
            EXPECT_EQ(Rows(l), (std::vector<Row>{{kFolder, "管理番号：[無]", "システムで管理されていないバインダー"}}));
        }
    }
}

TEST_F(RepairTest, AFolderTheFileSystemCannotReachRefusesTheLoad) {
    // Binder 2's bank path ends in a name longer than any this file system
    // holds: its folder cannot be looked at, so it must not read as missing.
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::None));
    const std::string far = "C:\\M\\" + std::string(300, 'n');
    {
        TBinderBank bank(bindervault::ManagementFolder("C:\\M", DataKind::Main).c_str());
        ASSERT_TRUE(bank.SetPath(2, 0, far.c_str()));
    }
    const auto before = Snapshot(win::MapPath("C:\\M"));
    TRepairMainData data;
    EXPECT_FALSE(LoadRepairData(&data, "C:\\M"));
    EXPECT_EQ(data.refusal, "バインダーのフォルダのパスが長すぎるため、管理データを読み込めません。\n" + far +
                                "\n(305バイト)");
    EXPECT_TRUE(data.workFolder.empty());
    EXPECT_TRUE(data.tempRoot.empty());
    EXPECT_EQ(data.tree, nullptr);
    EXPECT_EQ(Snapshot(win::MapPath("C:\\M")), before);
    // Data without such a folder load again, and the message goes.
    {
        TBinderBank bank(bindervault::ManagementFolder("C:\\M", DataKind::Main).c_str());
        ASSERT_TRUE(bank.SetPath(2, 0, "C:\\M\\BND002"));
    }
    EXPECT_TRUE(LoadRepairData(&data, "C:\\M"));
    EXPECT_EQ(data.refusal, "");
}

// Main data whose own folder the file system reaches, holding a copy of a
// binder under a name that takes its whole path past the system's limit: the
// file system cannot look at that folder, so the load is refused with its
// length rather than the folder being left out of every pass.
TEST_F(RepairTest, AnUnmanagedFolderPastThePathLimitRefusesTheLoad) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\S", DataKind::Main, Fault::None));
    // The data folder's Linux path is 3,870 bytes; the copy's name adds 231.
    const size_t linux_extra = win::MapPath("C:\\X").native().size() - 4;
    const std::string path = LongPath(3870 - linux_extra, 'D', 'Y');
    CopyTree("C:\\S", path);
    ASSERT_EQ(win::MapPath(path).native().size(), 3870u);
    const std::string name(230, 'F');
    std::string inf;
    ASSERT_TRUE(win::ReadWholeFile(path + "\\BND001\\info\\binder.inf", inf));
    const int top = ::open(win::MapPath(path).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(top, 0);
    ASSERT_EQ(::mkdirat(top, name.c_str(), 0755), 0);
    const int copy = ::openat(top, name.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(copy, 0);
    ASSERT_EQ(::mkdirat(copy, "info", 0755), 0);
    const int file = ::openat(copy, "info/binder.inf", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, inf.data(), inf.size()), static_cast<ssize_t>(inf.size()));
    ::close(file);

    TRepairMainData data;
    EXPECT_FALSE(LoadRepairData(&data, path));
    const std::string folder = path + "\\" + name;
    EXPECT_EQ(data.refusal, "バインダーのフォルダのパスが長すぎるため、管理データを読み込めません。\n" + folder +
                                "\n(" + std::to_string(folder.size()) + "バイト)");
    EXPECT_TRUE(data.workFolder.empty());

    ::unlinkat(copy, "info/binder.inf", 0);
    ::unlinkat(copy, "info", AT_REMOVEDIR);
    ::close(copy);
    ::unlinkat(top, name.c_str(), AT_REMOVEDIR);
    ::close(top);
}

// A tree built at a short path and moved to a path whose Linux form is
// `linux_length` bytes: a folder the file system reaches and in it one name
// that takes the whole path to that length, so the names below it may be past
// the system's limit. The tree goes back and away with the object.
class FarTree {
public:
    FarTree(const std::string& from, size_t linux_length) : from_(from) {
        const size_t linux_extra = win::MapPath("C:\\X").native().size() - 4;
        const std::string parent = LongPath(linux_length - 201 - linux_extra, 'D', 'Y');
        std::filesystem::create_directories(win::MapPath(parent));
        parent_fd_ = ::open(win::MapPath(parent).c_str(), O_RDONLY | O_DIRECTORY);
        name_ = std::string(200, 'F');
        path_ = parent + "\\" + name_;
        moved_ = parent_fd_ >= 0 &&
                 ::renameat(AT_FDCWD, win::MapPath(from).c_str(), parent_fd_, name_.c_str()) == 0;
    }
    ~FarTree() {
        if (moved_) ::renameat(parent_fd_, name_.c_str(), AT_FDCWD, win::MapPath(from_).c_str());
        if (parent_fd_ >= 0) ::close(parent_fd_);
        std::filesystem::remove_all(win::MapPath(from_));
    }
    bool Moved() const { return moved_; }
    const std::string& Path() const { return path_; }

private:
    std::string from_, name_, path_;
    int parent_fd_ = -1;
    bool moved_ = false;
};

// Data whose own folders or management files lie past the system's path
// limit cannot be looked at or copied: the load is refused with the message
// naming the first such path and its length, never "no data", and never
// data of the other kind. The whole Linux paths of the management folders'
// longest files are 30 (main data) and 21 (cabinet) bytes past the chosen
// folder's; the limit is 4,095 bytes.
TEST_F(RepairTest, DataPastThePathLimitRefuseTheLoadWithThePathsLength) {
    struct Case {
        DataKind kind;
        size_t linux_length;  // of the chosen folder
        const char* far;      // the first path past the limit, below the chosen folder
    } cases[] = {
        {DataKind::Main, 4066, "\\subdata\\karvosys\\clb_0101.dff"},  // only the longest file
        {DataKind::Main, 4079, "\\subdata\\karvosys"},
        {DataKind::Main, 4090, "\\subdata"},
        {DataKind::Main, 4100, ""},  // the chosen folder itself
        {DataKind::Cabinet, 4075, "\\subdata\\clb_0101.dff"},
        {DataKind::Cabinet, 4088, "\\subdata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name({c.kind, Fault::None, 0, {}}) + " at " + std::to_string(c.linux_length));
        ASSERT_TRUE(bindervault::BuildTree("C:\\S", c.kind, Fault::None));
        FarTree tree("C:\\S", c.linux_length);
        ASSERT_TRUE(tree.Moved());
        ASSERT_EQ(win::MapPath(tree.Path()).native().size(), c.linux_length);
        const std::string far = tree.Path() + c.far;
        // Main data first, then a cabinet, as the dialog loads a chosen path.
        std::string refused;
        for (DataKind kind : {DataKind::Main, DataKind::Cabinet}) {
            auto data = Make(kind);
            EXPECT_FALSE(LoadRepairData(data.get(), tree.Path()));
            EXPECT_TRUE(data->workFolder.empty());
            EXPECT_EQ(data->tree, nullptr);
            if (!data->refusal.empty()) refused = data->refusal;
        }
        EXPECT_EQ(refused, "管理データのパスが長すぎるため、管理データを読み込めません。\n" + far + "\n(" +
                               std::to_string(far.size()) + "バイト)");
    }
    // One byte shorter than the first case, main data load.
    ASSERT_TRUE(bindervault::BuildTree("C:\\S", DataKind::Main, Fault::None));
    FarTree tree("C:\\S", 4065);
    ASSERT_TRUE(tree.Moved());
    TRepairMainData data;
    EXPECT_TRUE(LoadRepairData(&data, tree.Path()));
    EXPECT_EQ(data.refusal, "");
}

// Management data that are there but cannot be copied into the working copy
// (here a file the copy cannot take) are not "no data" either.
TEST_F(RepairTest, DataThatCannotBeCopiedRefuseTheLoad) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::None));
    const std::string sys = bindervault::ManagementFolder("C:\\M", DataKind::Main);
    ASSERT_EQ(::mkfifo((win::MapPath(sys) / "pipe").c_str(), 0644), 0);
    TRepairMainData data;
    EXPECT_FALSE(LoadRepairData(&data, "C:\\M"));
    EXPECT_EQ(data.refusal, "管理データを作業用フォルダにコピーできないため、読み込めません。\n" + sys);
    EXPECT_TRUE(data.tempRoot.empty());
    EXPECT_EQ(data.tree, nullptr);
}

TEST_F(RepairTest, DataWithoutARoomForTheirWorkingCopyRefuseTheLoad) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::None));
    char temp[1024] = {};
    ASSERT_GT(GetTempPath(sizeof temp, temp), 0u);
    // Every name the working copy may take is taken by a file of another's.
    const fs::path folder = win::MapPath(temp);
    std::vector<fs::path> taken;
    for (int k = 0; k < 1000; ++k) {
        taken.push_back(folder / ("KarvoTmp." + std::to_string(getpid()) + "." + std::to_string(k)));
        std::ofstream(taken.back()) << "another's";
    }
    TRepairMainData data;
    const bool loaded = LoadRepairData(&data, "C:\\M");
    for (const fs::path& p : taken) fs::remove(p);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(data.refusal.rfind("作業用フォルダを作成できないため、管理データを読み込めません。\n", 0), 0u) << data.refusal;
    EXPECT_TRUE(data.tempRoot.empty());
}

TEST_F(RepairTest, RowTexts) {
    TRepairData r;
    std::string empty;
    SetRepairNumberTarget(r, 12, &empty);
    EXPECT_EQ(r.target, "管理番号：[00012] \"\"");
    SetRepairNumberTarget(r, 0, nullptr);
    EXPECT_EQ(r.target, "管理番号：[無]");
    TErrorData e;
    FillFromFolder(e, "C:\\NOWHERE\\B_00001");
    EXPECT_EQ(e.binderName, "不明");
    EXPECT_EQ(e.commission, "不明");
    EXPECT_EQ(e.version, "不明");
    EXPECT_EQ(RowDate(e), "");
    ASSERT_TRUE(bindervault::WriteBinderFolder("C:\\B1", "名前", "C", "R", "R8-1"));
    FillFromFolder(e, "C:\\B1");
    EXPECT_EQ(e.commission, "R8-1");
    EXPECT_EQ(e.binderName, "名前");
    EXPECT_NE(RowDate(e), "");
    ASSERT_TRUE(bindervault::WriteBinderFolder("C:\\B2", "名前", "C", "R", "R8-1", "2026/01/02"));
    FillFromFolder(e, "C:\\B2");
    EXPECT_EQ(e.commission, "R8-1(2026/01/02)");
    e.kind = 9;
    EXPECT_EQ(ErrorKindName(e), "その他");
}

TEST(RepairRoutines, ParseClbFileName) {
    struct {
        const char* name;
        unsigned c, r;
    } cases[] = {{"clb_0312.dff", 3, 12},
                 {"clb_0001.dff", 0, 1},
                 {"clb_x101.dff", 0, 1},
                 {"", 0, 0},
                 {"clb_01", 1, 0}};
    for (const auto& c : cases) {
        TCLB s = ParseClbFileName(c.name);
        EXPECT_EQ(s.cabinet, c.c) << c.name;
        EXPECT_EQ(s.rack, c.r) << c.name;
        EXPECT_EQ(s.binder, 0u);
    }
}

TEST(RepairRoutines, NameMatches) {
    struct {
        const char* binder;
        const char* tree;
        bool match;
    } cases[] = {{"測量1", "測量1", true}, {"測量1", "  測量1", true}, {"測量", "測量1 修復", true},
                 {"", "何でも", true},     {"測量1", "測量", false},   {"測量2", "測量1", false}};
    for (const auto& c : cases) EXPECT_EQ(NameMatches(c.binder, c.tree), c.match) << c.binder;
}

TEST(RepairRoutines, RebasePathKeepsTheWholeName) {
    std::string longname(120, 'N');
    std::string p = "D:\\OLD\\" + longname;
    ASSERT_TRUE(RebasePath(p, "C:\\NEW"));
    EXPECT_EQ(p, "C:\\NEW\\" + longname);
    std::string bare = "NAME";
    EXPECT_FALSE(RebasePath(bare, "C:\\NEW"));
    EXPECT_EQ(bare, "NAME");
    // A trail byte 0x5C is no separator.
    std::string dbcs = "C:\\A\\表";  // 表 is 0x95 0x5C in CP932
    ASSERT_TRUE(RebasePath(dbcs, "E:"));
    EXPECT_EQ(dbcs, "E:\\表");
}

// The folder under a new parent is joined as the listing joins the folders
// it finds there: a drive root chosen as "F:\" gives "F:\BND001", not
// "F:\\BND001"; a registered folder written with a separator at its end or
// with "/" is the same folder.
TEST(RepairRoutines, RebasePathJoinsAsTheListingDoes) {
    struct Case {
        const char* path;
        const char* parent;
        const char* result;  // null: refused, the path unchanged
    } cases[] = {
        {"D:\\OLD\\BND001", "F:\\", "F:\\BND001"},
        {"F:\\BND001", "F:\\", "F:\\BND001"},
        {"D:\\OLD\\BND001\\", "C:\\NEW", "C:\\NEW\\BND001"},
        {"D:/OLD/BND001", "C:\\NEW", "C:\\NEW\\BND001"},
        {"D:\\OLD\\成果表\\", "E:\\", "E:\\成果表"},
        {"D:\\", "C:\\NEW", nullptr},
        {"\\BND001", "C:\\NEW", nullptr},
    };
    for (const Case& c : cases) {
        std::string p = c.path;
        EXPECT_EQ(RebasePath(p, c.parent), c.result != nullptr) << c.path;
        EXPECT_EQ(p, c.result ? c.result : c.path) << c.path;
    }
}

class SlotTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
};

TEST_F(SlotTest, FindRepairSlotNamesNewRacksAndKeepsExistingOnes) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::None));
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    // Fill rack 1 of cabinet 1.
    for (unsigned b = 4; b <= 64; ++b) {
        INFO_B bi{};
        bi.number = 100 + b;
        data.tree->SetInfo(TCLB{1, 1, b}, bi);
    }
    INFO_C c{};
    std::strcpy(c.name, "本社");
    INFO_L l{};
    INFO_B bi{};
    TCLB s = FindRepairSlot(data, c, l, bi);
    EXPECT_EQ(FormatSlot(s), "01-02-01");
    EXPECT_STREQ(l.name, "※修復保管ﾗｯｸ_02");
    EXPECT_STREQ(bi.name, "※修復保管バインダー_01");
    // A rack that exists under another name keeps it.
    INFO_L existing{};
    std::strcpy(existing.name, "棚B");
    data.tree->SetInfo(TCLB{1, 2, 0}, existing);
    INFO_L l2{};
    INFO_B b2{};
    std::strcpy(b2.name, "自分");
    s = FindRepairSlot(data, c, l2, b2);
    EXPECT_EQ(FormatSlot(s), "01-02-01");
    EXPECT_STREQ(l2.name, "棚B");
    EXPECT_STREQ(b2.name, "自分");
    // No cabinet name: the repair cabinet, made as the first new cabinet.
    INFO_C none{};
    INFO_L l3{};
    std::strcpy(l3.name, "棚A");
    INFO_B b3{};
    s = FindRepairSlot(data, none, l3, b3);
    EXPECT_EQ(FormatSlot(s), "02-01-01");
    EXPECT_STREQ(none.name, "※修復保管ｷｬﾋﾞﾈｯﾄ");
}

TEST_F(SlotTest, FindOwnSlotNeedsTheBindersOwnNames) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::ClbCrossLink));
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    EXPECT_EQ(FormatSlot(FindOwnSlot(data, 1)), "01-01-01");
    INFO_B other{};
    other.number = 1;
    std::strcpy(other.name, "別名");
    data.tree->SetInfo(TCLB{1, 1, 1}, other);
    EXPECT_EQ(FormatSlot(FindOwnSlot(data, 1)), "01-01-04");
    EXPECT_EQ(FormatSlot(FindOwnSlot(data, 99)), "00-00-00");
}

}  // namespace

namespace {

class InfoTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
};

TEST_F(InfoTest, ManagementListShowsNumbersSlotsNamesAndLocks) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::NameDiffers));
    TRepairOutCabinet cab;
    ASSERT_TRUE(LoadRepairData(&cab, "C:\\CAB"));
    TRowRecorder l;
    cab.ShowInfo(l);
    ASSERT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.rows[1][0], "00002");
    EXPECT_EQ(l.rows[1][1], "01-01-02");
    EXPECT_EQ(l.rows[1][3], "本社");
    EXPECT_EQ(l.rows[1][4], "棚A");
    EXPECT_EQ(l.rows[1][5], "違う名前 (※測量2)");
    EXPECT_EQ(l.rows[1][6], "C:\\CAB\\B_00002");
    EXPECT_EQ(l.rows[1][9], "Ver.5.00");
    EXPECT_FALSE(l.rows[1][7].empty());
    EXPECT_FALSE(l.rows[1][8].empty());

    ASSERT_TRUE(bindervault::BuildTree("C:\\M", DataKind::Main, Fault::Locked));
    TRepairMainData main;
    ASSERT_TRUE(LoadRepairData(&main, "C:\\M"));
    main.ShowInfo(l);
    ASSERT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.rows[0][10], "1");
    EXPECT_EQ(l.rows[1][10], "");
    EXPECT_EQ(l.rows[0][6], "C:\\M\\BND001");

    ASSERT_TRUE(bindervault::BuildTree("C:\\S", DataKind::Cabinet, Fault::SlotFolderMissing));
    TRepairOutCabinet slots;
    ASSERT_TRUE(LoadRepairData(&slots, "C:\\S"));
    slots.ShowInfo(l);
    ASSERT_EQ(l.rows.size(), 4u);
    EXPECT_EQ(l.rows[3][0], "00007 *");
    EXPECT_EQ(l.rows[3][1], "01-01-05");
    EXPECT_EQ(l.rows[3][5], "測量7");
    EXPECT_EQ(CountBinderFolders(slots), 3u);
}

TEST_F(InfoTest, BrokenClbFilesAreRebuiltInTheCopyAndReported) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\CAB", DataKind::Cabinet, Fault::None));
    ASSERT_TRUE(win::WriteFileAtomic("C:\\CAB\\subdata\\clb_0102.dff", "broken"));
    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, "C:\\CAB"));
    std::string copy, user;
    ASSERT_TRUE(win::ReadWholeFile(data.workFolder + "\\clb_0102.dff", copy));
    ASSERT_TRUE(win::ReadWholeFile("C:\\CAB\\subdata\\clb_0102.dff", user));
    EXPECT_EQ(user, "broken");
    DB_RFAF f;
    ASSERT_TRUE(ReadRecordFile(f, data.workFolder + "\\clb_0102.dff", sizeof(INFO_B)));
    ASSERT_TRUE(f.data);
    EXPECT_EQ(f.rec_count, 0);
    EXPECT_EQ(f.ext_data(), std::string(198, '\0'));
    TRowRecorder l;
    data.Check(l);
    EXPECT_EQ(Rows(l),
              (std::vector<Row>{{kFile, "管理ファイル",
                                 "管理ファイル[clb_0102.dff]が読めないため空のCLBファイルに作り直した"}}));
    EXPECT_TRUE(CanRepair(data));
    ASSERT_TRUE(data.Repair(l));
    data.Check(l);
    EXPECT_EQ(Rows(l), std::vector<Row>{});
}

}  // namespace
