// Tests of the host environment: folders by id inside the host root, the host
// INI with defaults, capability switches, the host data object's selection,
// views, saves and status line, and the call record.
#include "hostenv/hostenv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Each test starts and ends with a fresh hostenv state. The root_ member is constructed before
// SetUp runs.
class HostEnvTest : public ::testing::Test {
protected:
    void SetUp() override { hostenv::Reset(); }
    void TearDown() override { hostenv::Reset(); }

    // True when `path` lies inside the host root (after mapping).
    bool InsideRoot(const std::string& windows_path) {
        // A textual prefix check on normalised strings; a path inside the root gives true.
        auto mapped = win::MapPath(windows_path).lexically_normal().string();
        auto root = root_.path().lexically_normal().string();
        return mapped.compare(0, root.size(), root) == 0;
    }

    std::string GetPath(int id) {
        char buf[260];
        // The buffer is filled with 'x' first, so a missing NUL would make strlen disagree with
        // the returned length.
        std::memset(buf, 'x', sizeof buf);
        int n = XS_GETPATH(260, buf, id);
        EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
        return buf;
    }

    karvo_testing::TempHostRoot root_;
};

TEST_F(HostEnvTest, EveryFolderIdResolvesInsideTheRootWithoutTrailingBackslash) {
    // With a binder folder set, id 31 answers it directly. EnsureHostFolders skips id 31, which is
    // why the directory check below excludes it.
    hostenv::SetOpenBinder("C:\\BINDERS\\B0001", nullptr);
    ASSERT_TRUE(hostenv::EnsureHostFolders());
    // These nine ids are the ones listed in the folder table, so every id XS_GETPATH answers is
    // checked.
    for (int id : {0, 1, 10, 13, 14, 30, 31, 36, 37}) {
        SCOPED_TRACE(id);
        std::string path = GetPath(id);
        ASSERT_FALSE(path.empty());
        EXPECT_NE(path.back(), '\\');
        EXPECT_TRUE(InsideRoot(path)) << path;
        if (id != 31) {
            EXPECT_TRUE(std::filesystem::is_directory(win::MapPath(path))) << path;
        }
    }
    EXPECT_EQ(GetPath(31), "C:\\BINDERS\\B0001");
    // Id 1 follows the program folder; both sides are compared after mapping to real paths.
    EXPECT_EQ(win::MapPath(GetPath(1)), win::MapPath(win::UnmapPath(win::ProgramFolder())));
}

TEST_F(HostEnvTest, FolderIdsAreDistinctWhereTheyMustBe) {
    // With the defaults these pairs are CADDATA/REGSINI, NOTEINI/SHEET and DATA/PLOT, which must
    // not coincide.
    EXPECT_NE(GetPath(13), GetPath(14));
    EXPECT_NE(GetPath(36), GetPath(10));
    EXPECT_NE(GetPath(30), GetPath(0));
}

TEST_F(HostEnvTest, UnknownIdAndShortBufferGiveAnEmptyPath) {
    char buf[260] = "junk";
    // 99 is not in the folder table.
    EXPECT_EQ(XS_GETPATH(260, buf, 99), 0);
    EXPECT_STREQ(buf, "");
    char small[5] = "junk";
    // A 5-byte buffer cannot hold the CAD system folder with its NUL, so the result is "" and 0
    // rather than the first four bytes.
    EXPECT_EQ(XS_GETPATH(sizeof small, small, 13), 0);
    EXPECT_STREQ(small, "");  // never a cut path
    // A null buffer with size 0 returns 0 without writing.
    EXPECT_EQ(XS_GETPATH(0, nullptr, 13), 0);
}

TEST_F(HostEnvTest, HostIniMovesAFolder) {
    // The stored value ends in a backslash; FolderPath strips it before answering.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("XS_GETPATH", "13", "D:\\CAD\\SYS\\"));
    EXPECT_EQ(GetPath(13), "D:\\CAD\\SYS");
}

// No binder is set and there is no [XS_GETPATH] 31 key, so the path is empty; GetPath still checks
// that the returned length is 0.
TEST_F(HostEnvTest, NoBinderOpenGivesAnEmptyBinderFolder) { EXPECT_EQ(GetPath(31), ""); }

TEST_F(HostEnvTest, ProfileReadsGiveDefaultsThenStoredValues) {
    char buf[64];
    // 12 is the length of the default copied when the key is missing.
    EXPECT_EQ(XGETPRIVATEPROFILESTRING("FileName", "TRegsMenu", "RegsTemp.INI", buf, sizeof buf), 12u);
    EXPECT_STREQ(buf, "RegsTemp.INI");
    EXPECT_EQ(XGETPRIVATEPROFILEINT("CadCmd", "SlnFile", 7), 7u);

    // The recorded writes go into the same INI the reads use, so the next reads return the stored
    // values instead of the defaults.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("FileName", "TRegsMenu", "Mine.INI"));
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("CadCmd", "SlnFile", 1));
    XGETPRIVATEPROFILESTRING("FileName", "TRegsMenu", "RegsTemp.INI", buf, sizeof buf);
    EXPECT_STREQ(buf, "Mine.INI");
    EXPECT_EQ(XGETPRIVATEPROFILEINT("CadCmd", "SlnFile", 7), 1u);

    // The values land in the host INI file, readable by the Windows profile calls.
    char direct[64];
    GetPrivateProfileString("CadCmd", "SlnFile", "", direct, sizeof direct, hostenv::HostIniPath().c_str());
    EXPECT_STREQ(direct, "1");
    EXPECT_TRUE(InsideRoot(hostenv::HostIniPath()));
}

TEST_F(HostEnvTest, ProfileKeepsShiftJisValuesAsBytes) {
    std::string value = "新規ﾊﾞｲﾝﾀﾞｰ表";  // "表" has a 0x5C trail byte
    // Written and read back byte for byte; equality shows that no byte was changed or taken as a
    // separator.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LEGAL_TOUT_1", "NAME", value.c_str()));
    char buf[64];
    XGETPRIVATEPROFILESTRING("LEGAL_TOUT_1", "NAME", "", buf, sizeof buf);
    EXPECT_EQ(std::string(buf), value);
}

// The host's own libraries read a value whole, however long, through the
// recorded profile call; a missing key gives the default.
TEST_F(HostEnvTest, HostIniStringReadsAValueWhole) {
    // More than 1500 bytes, so HostIniString must double its buffer from 256 until the whole value
    // fits.
    const std::string path = "C:\\" + std::string(1500, 'A') + "表\\CASE.ZMD";
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LEGALFILE", "F", path.c_str()));
    // The log is cleared so the next check sees only the reads made by HostIniString.
    hostenv::ClearCalls();
    EXPECT_EQ(hostenv::HostIniString("LEGALFILE", "F", ""), path);
    EXPECT_FALSE(hostenv::CallsNamed("XGETPRIVATEPROFILESTRING").empty());
    // A missing key yields the default on the first 256-byte attempt.
    EXPECT_EQ(hostenv::HostIniString("LEGALFILE", "T", "none"), "none");
}

TEST_F(HostEnvTest, ScriptedWriteRefusalLeavesTheIniAlone) {
    // The refusal is sticky: it holds for later writes in this test until Reset in TearDown.
    hostenv::ScriptResult("XWRITEPRIVATEPROFILESTRING", 0);
    EXPECT_FALSE(XWRITEPRIVATEPROFILESTRING("PDF", "PATH", "C:\\OUT"));
    char buf[32];
    XGETPRIVATEPROFILESTRING("PDF", "PATH", "none", buf, sizeof buf);
    // Reading back "none" shows that no key was written.
    EXPECT_STREQ(buf, "none");
}

// Pairs an INI key with the query that reads it, so one loop covers all four switches.
struct CapabilityCase {
    const char* key;
    int (*query)();
};

TEST_F(HostEnvTest, CapabilitiesAreOnByDefaultAndSwitchOffInTheHostIni) {
    // Writes the [Karvo] defaults of 1, so each query starts out on.
    ASSERT_TRUE(hostenv::EnsureHostFolders());
    const CapabilityCase cases[] = {
        {"JtSystem", XS_ISJTSYSTEM}, {"Clb", XS_ISCLB}, {"Cabinet", XS_ISCABINET}, {"Luck", XS_ISLUCK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_NE(c.query(), 0);
        // Written with the profile call directly, not the recorded wrapper. The next query reads 0
        // and returns 0.
        ASSERT_TRUE(WritePrivateProfileString("Karvo", c.key, "0", hostenv::HostIniPath().c_str()));
        EXPECT_EQ(c.query(), 0);
    }
}

TEST_F(HostEnvTest, TitleTypeAndWindow) {
    char title[80];
    // With no Title key, the five-byte default is copied and 5 is returned.
    EXPECT_EQ(XS_GETKARVOTITLE(title, sizeof title), 5);
    EXPECT_STREQ(title, "KARVO");
    // The new title is made only of two-byte characters.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("Karvo", "Title", "地籍ＫＡＲＶＯ"));
    char small[6];
    // small holds 5 bytes plus the NUL. Two characters take 4 bytes and a third would need 6, so
    // the cut keeps 4.
    XS_GETKARVOTITLE(small, sizeof small);
    EXPECT_EQ(std::string(small), "地籍");  // cut at a character boundary

    EXPECT_EQ(XS_GETKARVOTYPE(), 1);
    // Stored as decimal text and read back as an integer by XS_GETKARVOTYPE.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "Type", 5));
    EXPECT_EQ(XS_GETKARVOTYPE(), 5);

    // After Reset no main window is set, so the handle is null.
    EXPECT_EQ(XS_GETKARVOWINDOW(), nullptr);
    // The handle set is returned unchanged.
    HWND frame = reinterpret_cast<HWND>(0x1234);
    hostenv::SetMainWindow(frame);
    EXPECT_EQ(XS_GETKARVOWINDOW(), frame);
}

TEST_F(HostEnvTest, SelectionMarksProgramAndViewsAreKeptAndRecorded) {
    XS_KarvoData data;
    const DWORD parts[] = {101, 205};
    data.SetSelProgramNo(6);
    data.SetSelPart(parts, 2);
    // Nothing is scripted, so Goto returns the fallback 1 and stores 5 as the last view.
    EXPECT_EQ(data.Goto(5), 1);
    EXPECT_EQ(data.GetSelPartCnt(), 2);
    // A temporary instance sees the same selection, because every instance reads the shared state.
    EXPECT_EQ(XS_KarvoData().GetSelPart(1), 205u);  // another instance, same host
    // Index 2 is past the two parts and -1 is below zero; both give 0.
    EXPECT_EQ(data.GetSelPart(2), 0u);
    EXPECT_EQ(data.GetSelPart(-1), 0u);

    const DWORD rows[] = {3, 4, 9};
    // SetSelMark also copies the marks over the parts, so the part count becomes 3.
    data.SetSelMark(rows, 3);
    EXPECT_EQ(hostenv::CurrentSelection().marks, (std::vector<DWORD>{3, 4, 9}));
    // The marked rows are the selected parts now.
    EXPECT_EQ(data.GetSelPartCnt(), 3);
    EXPECT_EQ(data.GetSelPart(2), 9u);
    EXPECT_EQ(hostenv::CurrentSelection().program, 6);
    EXPECT_EQ(hostenv::CurrentSelection().last_view, 5);

    // A null pointer with count 0 clears both lists. Clearing the marks also copies the empty
    // marks into the parts.
    data.SetSelPart(nullptr, 0);
    data.SetSelMark(nullptr, 0);
    EXPECT_EQ(data.GetSelPartCnt(), 0);
    EXPECT_TRUE(hostenv::CurrentSelection().marks.empty());

    // Only the SetSelPart calls are counted; the SetSelMark calls are logged under their own name.
    auto sets = hostenv::CallsNamed("XS_KarvoData::SetSelPart");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].args, (std::vector<std::string>{"[101,205]", "2"}));
    // A null list is logged as "[]" with the count "0".
    EXPECT_EQ(sets[1].args, (std::vector<std::string>{"[]", "0"}));
    auto gotos = hostenv::CallsNamed("XS_KarvoData::Goto");
    ASSERT_EQ(gotos.size(), 1u);
    EXPECT_EQ(gotos[0].args, std::vector<std::string>{"5"});

    // The selected item of the program (a registry-book group's address).
    data.SetSelItem(202);
    EXPECT_EQ(hostenv::CurrentSelection().item, 202u);
    EXPECT_EQ(hostenv::CallsNamed("XS_KarvoData::SetSelItem").back().args, std::vector<std::string>{"202"});
    // Reset brings the item back to 0.
    hostenv::Reset();
    EXPECT_EQ(hostenv::CurrentSelection().item, 0u);
}

TEST_F(HostEnvTest, ScriptedSelectedPartCountOverridesTheStoredSelection) {
    XS_KarvoData data;
    const DWORD parts[] = {1};
    data.SetSelPart(parts, 1);
    // Scripting 0 overrides the one stored part; nullopt returns to the stored size of 1.
    hostenv::ScriptSelPartCount(0);
    EXPECT_EQ(data.GetSelPartCnt(), 0);
    hostenv::ScriptSelPartCount(std::nullopt);
    EXPECT_EQ(data.GetSelPartCnt(), 1);
}

TEST_F(HostEnvTest, AutoSaveBinderSavesOnlyWhenTheHostIniAsks) {
    int saves = 0;
    int last_mode = -1;
    // The hook counts its calls and keeps the last mode, so the test sees which saves reached it.
    hostenv::SetSaveBinderHook([&](int mode) {
        ++saves;
        last_mode = mode;
        return 1;
    });
    XS_KarvoData data;
    // The INI key is missing, so AutoSaveBinder returns 0 without calling the hook.
    EXPECT_EQ(data.AutoSaveBinder(), 0);
    EXPECT_EQ(saves, 0);
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 1));
    // With the key at 1, it saves through the hook with mode 4 and returns the hook's 1.
    EXPECT_EQ(data.AutoSaveBinder(), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(data.SaveBinder(4), 1);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(last_mode, 4);

    // A scripted result other than -1 is returned before the hook is reached, so the save count
    // stays at 2.
    hostenv::ScriptResult("SaveBinder", 0);  // a failing save
    EXPECT_EQ(data.SaveBinder(4), 0);
    EXPECT_EQ(saves, 2);
}

TEST_F(HostEnvTest, StatusLineKeepsTheLastMessageAndItsErrorFlag) {
    XS_KarvoData data;
    data.SetMsg("計算中", 0);
    data.SetMsg("削除できません", 1);
    // Only the last message is kept, while both calls are logged.
    EXPECT_EQ(hostenv::Status().text, std::string("削除できません"));
    EXPECT_EQ(hostenv::Status().error, 1);
    EXPECT_EQ(hostenv::CallsNamed("XS_KarvoData::SetMsg").size(), 2u);
}

TEST_F(HostEnvTest, CallsAreRecordedWithTheirArgumentsAsPassed) {
    char buf[20];
    // The logged arguments are section, key, default, buffer address and size; index 4 holds the
    // size as "20".
    XGETPRIVATEPROFILESTRING("VXR", "PLTNO", "", buf, 20);
    XGETPRIVATEPROFILEINT("CadCmd", "SlnFile", 0);
    XS_KARVOVERSIONDLG(nullptr, 0);
    const auto& calls = hostenv::Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "XGETPRIVATEPROFILESTRING");
    EXPECT_EQ(calls[0].args[0], "VXR");
    EXPECT_EQ(calls[0].args[1], "PLTNO");
    EXPECT_EQ(calls[0].args[4], "20");
    // Integer arguments are logged as decimal text, including the default 0.
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"CadCmd", "SlnFile", "0"}));
    EXPECT_EQ(calls[2].name, "XS_KARVOVERSIONDLG");
    hostenv::ClearCalls();
    EXPECT_TRUE(hostenv::Calls().empty());
}

TEST_F(HostEnvTest, EnsureHostFoldersKeepsValuesTheUserSet) {
    // An empty value still makes the key present, so EnsureHostFolders must keep it.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("Karvo", "Title", ""));
    ASSERT_TRUE(hostenv::EnsureHostFolders());
    char buf[16] = "x";
    XGETPRIVATEPROFILESTRING("Karvo", "Title", "default", buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    // Luck was absent, so its default of 1 is written.
    EXPECT_EQ(XGETPRIVATEPROFILEINT("Karvo", "Luck", -1), 1u);
}

}  // namespace

namespace {

TEST_F(HostEnvTest, AModuleLoadedByNameReachesTheProgramsHost) {
    using ProbeFn = int (*)(const char*);
    // Loads a module by name and calls its exported function. The checks below show its calls land
    // in this process's state and log.
    win::Module probe("hostenv_probe");
    ASSERT_TRUE(probe.loaded()) << win::ModuleFolder();
    auto fn = probe.function<ProbeFn>("HOSTENV_PROBE");
    ASSERT_NE(fn, nullptr);
    // The probe returns a positive value. The status text with error 1 and a single XS_GETPATH
    // record show that it reached SetMsg and XS_GETPATH here.
    EXPECT_GT(fn("モジュールから"), 0);
    EXPECT_EQ(hostenv::Status().text, std::string("モジュールから"));
    EXPECT_EQ(hostenv::Status().error, 1);
    EXPECT_EQ(hostenv::CallsNamed("XS_GETPATH").size(), 1u);
}

}  // namespace
