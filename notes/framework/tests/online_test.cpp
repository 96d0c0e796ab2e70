// Tests of the online-application and PDF helpers with the stand-in
// libraries: the folder-tree maker (separators, double-byte names), the
// file-existence test, the online folder and type, the PDF name codes, both
// state matrices of an application folder, and the host mutex as a second
// process sees it.
#include "notefw/online.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"
#include "win/user.h"

namespace {

namespace fs = std::filesystem;

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
    }
    // A module folder with the bare library under `name`.
    void WithoutExports(const char* name) {
        const fs::path folder = root_.path() / "bare";
        fs::create_directories(folder);
        fs::copy_file(karvo_testing::BuildTestModuleDir() / "addon_bare.so", folder / (std::string(name) + ".so"),
                      fs::copy_options::overwrite_existing);
        root_.SetConfig("folders", "modules", folder.string());
    }
    void WithoutLibraries() {
        fs::create_directories(root_.path() / "none");
        root_.SetConfig("folders", "modules", (root_.path() / "none").string());
        root_.SetConfig("folders", "testmodules", (root_.path() / "none").string());
    }
    karvo_testing::TempHostRoot root_;
};

TEST_F(OnlineTest, TheFolderTreeIsMadeStepByStepWithoutADummyFile) {
    for (const char* folder : {"C:\\A\\B", "C:\\X\\Y\\"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(CreateFolderTree(folder), 1);
        std::string trimmed = folder;
        if (trimmed.back() == '\\') trimmed.pop_back();
        EXPECT_TRUE(fs::is_directory(win::MapPath(trimmed)));
        EXPECT_FALSE(fs::exists(win::MapPath(trimmed + "\\dummy.txt")));
        EXPECT_EQ(CreateFolderTree(folder), 1);  // again: nothing to do
    }
    // "表" ends in the byte 0x5C: the name is one folder, not split inside it.
    EXPECT_EQ(CreateFolderTree("C:\\申請\\表示"), 1);
    EXPECT_TRUE(fs::is_directory(win::MapPath("C:\\申請\\表示")));
    EXPECT_EQ(FileExists("C:\\申請\\表示"), 1);
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(win::MapPath("C:\\申請"))) made.push_back(e.path().filename());
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(CreateFolderTree(nullptr), 0);
    root_.WriteFile("drives/c/FILE", "x");
    EXPECT_EQ(CreateFolderTree("C:\\FILE\\SUB"), 0);
}

TEST_F(OnlineTest, FileExistsForFilesAndFoldersOnly) {
    root_.WriteFile("drives/c/D/F.TXT", "x");
    EXPECT_EQ(FileExists("C:\\D\\F.TXT"), 1);
    EXPECT_EQ(FileExists("C:\\D"), 1);
    EXPECT_EQ(FileExists("C:\\D\\G.TXT"), 0);
    EXPECT_EQ(FileExists(nullptr), 0);
}

TEST_F(OnlineTest, OnlineFolderAndTypeAskTheLibraryOrFallBack) {
    struct Case {
        int kind, asked;
    } cases[] = {{1, 1}, {3, 3}, {7, 0}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        hostenv::Reset();
        char path[260];
        GetOnlinePath(c.kind, path);
        EXPECT_EQ(std::string(path), "C:\\KARVO\\ONLINE\\" + std::to_string(c.asked) + "\\") << c.kind;
    }
    hostenv::ScriptResult("FILING:GETONLINETTYP", 3);
    EXPECT_EQ(GetOnlineType(2), 3);
    EXPECT_EQ(ShowOnlineInfoDlg(nullptr), 1);
    WithoutExports("filingsetup");
    char path[260];
    GetOnlinePath(2, path);
    EXPECT_STREQ(path, "C:\\");
    EXPECT_EQ(GetOnlineType(2), 1);
    EXPECT_EQ(ShowOnlineInfoDlg(nullptr), 1);
    WithoutLibraries();
    GetOnlinePath(7, path);
    EXPECT_STREQ(path, "C:\\");
    EXPECT_EQ(GetOnlineType(2), 1);
    EXPECT_EQ(ShowOnlineInfoDlg(nullptr), 0);
    EXPECT_EQ(ShowOnlineTypeDlg(nullptr, 1), 0);
}

TEST_F(OnlineTest, PdfNameCodes) {
    // The PDF helper library itself: the settings of kind 1 are in the open
    // binder's DPDF_T.INI; without them the name goes to the online folder.
    fs::create_directories(win::MapPath("C:\\BINDER"));
    hostenv::SetOpenBinder("C:\\BINDER", nullptr);
    char out[260] = "";
    EXPECT_EQ(GetPdfName(1, "申請書", out), 0);
    EXPECT_STREQ(out, "C:\\KARVO\\ONLINE\\1\\申請書.PDF");
    EXPECT_EQ(GetPdfName(1, "", out), 4);
    EXPECT_STREQ(out, ".PDF");
    // Low byte 2: the name is asked every time, so none is made here (the
    // name maker would have emptied the output).
    ASSERT_TRUE(::WritePrivateProfileString("MAKENAME", "CHEK", "770", "C:\\BINDER\\DPDF_T.INI"));
    std::strcpy(out, "kept");
    EXPECT_EQ(GetPdfName(1, "A", out), -1);
    EXPECT_STREQ(out, "kept");
    owl::ScriptedUser().AnswerDialog("PDFINFO", {owl::Press(IDCANCEL)});
    EXPECT_EQ(ShowPdfInfoDlg(nullptr, 2), 1);
    hostenv::SetOpenBinder("", nullptr);
    WithoutExports("PdfOut");
    EXPECT_EQ(GetPdfName(1, "A", out), 1);
    EXPECT_EQ(ShowPdfInfoDlg(nullptr, 2), 1);
    WithoutLibraries();
    EXPECT_EQ(GetPdfName(1, "A", out), 1);
    EXPECT_EQ(ShowPdfInfoDlg(nullptr, 2), 0);
}

TEST_F(OnlineTest, ApplyAndAdjustStateMatrices) {
    struct Case {
        int formChecker, isSigned, isOnline;
        int apply, adjust;
        bool signedAsked;
    } cases[] = {
        {0, 0, 0, -1, 1, true},   // unapplied data
        {0, 1, 0, 1, -1, true},   // signed
        {0, 0, 2, 1, -1, true},   // under online application
        {0, -5, 0, 0, -1, true},  // query failed
        {0, 0, -1, 0, -1, true},
        {1, 1, 1, 0, 0, false},   // held by the form checker
    };
    CreateFolderTree("C:\\ONLINE\\A");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formChecker << c.isSigned << c.isOnline);
        hostenv::Reset();
        hostenv::ScriptResult("FILING:OnlineApi_IsFormChecker", c.formChecker);
        hostenv::ScriptResult("FILING:OnlineApi_IsSigned", c.isSigned);
        hostenv::ScriptResult("FILING:OnlineApi_IsOnline", c.isOnline);
        EXPECT_EQ(GetOnlineApplyState("C:\\ONLINE\\A\\"), c.apply);
        EXPECT_EQ(GetOnlineAdjustState("C:\\ONLINE\\A\\"), c.adjust);
        const auto asked = hostenv::CallsNamed("FILING:OnlineApi_IsSigned");
        EXPECT_EQ(asked.empty(), !c.signedAsked);
        // The form checker sees the trimmed folder in the adjust query; the state queries the folder as given.
        const auto checker = hostenv::CallsNamed("FILING:OnlineApi_IsFormChecker");
        ASSERT_EQ(checker.size(), 2u);
        EXPECT_EQ(checker[1].args[0], "C:\\ONLINE\\A");
        if (c.signedAsked) {
            EXPECT_EQ(asked.back().args[0], "C:\\ONLINE\\A\\");
        }
        EXPECT_EQ(hostenv::CallsNamed("FILING:OnlineApi_CoUninitialize").size(), 2u);
    }
    // A folder that cannot be made; an empty or missing folder for the adjustment.
    root_.WriteFile("drives/c/FILE", "x");
    EXPECT_EQ(GetOnlineApplyState("C:\\FILE\\SUB"), 2);
    EXPECT_EQ(GetOnlineAdjustState(""), 0);
    EXPECT_EQ(GetOnlineAdjustState("C:\\NOWHERE\\"), 0);
    WithoutLibraries();
    EXPECT_EQ(GetOnlineApplyState("C:\\ONLINE\\A\\"), 0);
    EXPECT_EQ(GetOnlineAdjustState("C:\\ONLINE\\A\\"), -1);
    EXPECT_EQ(GetOnlineAdjustState("C:\\ONLINE\\B\\"), 0);
}

TEST_F(OnlineTest, TheHostMutexIsKeptAndSeenByASecondProcess) {
    const std::string peer = (karvo_testing::BuildDir() / "test-programs" / "karvo_test_peer").string();
    win::ProgramRun before{{peer, "mutex-exists", "MUTEXXKARVO32"}};
    EXPECT_EQ(win::RunProgram(before), 0);
    EXPECT_EQ(CheckHostMutex(), 1);
    EXPECT_EQ(CheckHostMutex(), 0);  // now this process holds it
    win::ProgramRun after{{peer, "mutex-exists", "MUTEXXKARVO32"}};
    EXPECT_EQ(win::RunProgram(after), 1);
    EXPECT_EQ(CreateUniqueMutex("KARVO_OTHER"), 1);
}

}  // namespace

namespace {

TEST_F(OnlineTest, RegistrationWritersGetTheirIniTheWorkFileAndZeroForTheUnusedValue) {
    ASSERT_TRUE(hostenv::EnsureHostFolders());
    CreateFolderTree("C:\\ONLINE\\T");
    const std::string regs = hostenv::FolderPath(XS_PATH_REGSINI);
    // With and without the folder's trailing separator the file lands inside it.
    for (const char* folder : {"C:\\ONLINE\\T\\", "C:\\ONLINE\\T"}) {
        SCOPED_TRACE(folder);
        hostenv::Reset();
        char out[260] = "";
        EXPECT_EQ(RegsOnlineOlvik(nullptr, 42, folder, out), 1);
        EXPECT_STREQ(out, "C:\\ONLINE\\T\\ONLINE_T.TMP");
        EXPECT_TRUE(fs::is_regular_file(win::MapPath(out)));
        const auto calls = hostenv::CallsNamed("FILING:RegsOnline");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, (std::vector<std::string>{"filingprep", "(nil)", regs + "\\Olvik.Ini", "42",
                                                           "C:\\ONLINE\\T\\ONLINE_T.TMP", "0"}));
        const int rows[] = {3, 70000};
        EXPECT_EQ(RegsOnlineTrezan(nullptr, nullptr, 0x10005, 2, 1, 2, rows, folder, out), 1);
        EXPECT_STREQ(out, "C:\\ONLINE\\T\\ONLINE_B.TMP");
        const auto b = hostenv::CallsNamed("FILING:RegsOnline");
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[1].args, (std::vector<std::string>{"filingprep2", "(nil)", regs + "\\TREZAN.INI", "(nil)", "5",
                                                        "2", "1", "2", "3,70000", "C:\\ONLINE\\T\\ONLINE_B.TMP"}));
    }
    hostenv::ScriptResult("FILING:RegsOnline", 0);
    char out[260];
    EXPECT_EQ(RegsOnlineOlvik(nullptr, 1, "C:\\ONLINE\\T\\", out), 0);
    // A folder too long for the work file's name: nothing called, nothing cut.
    const std::string longFolder = "C:\\" + std::string(250, 'a');
    hostenv::Reset();
    EXPECT_EQ(RegsOnlineOlvik(nullptr, 1, longFolder.c_str(), out), 0);
    EXPECT_TRUE(hostenv::CallsNamed("FILING:RegsOnline").empty());
    WithoutLibraries();
    EXPECT_EQ(RegsOnlineOlvik(nullptr, 1, "C:\\ONLINE\\T\\", out), 0);
    EXPECT_EQ(RegsOnlineTrezan(nullptr, nullptr, 0, 0, 0, 0, nullptr, "C:\\ONLINE\\T\\", out), 0);
}

}  // namespace
