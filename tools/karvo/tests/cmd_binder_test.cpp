// `karvo binder` and `karvo hostenv` end to end: init installs the sibling
// stand-ins and the sheet layouts, `binder new` then `binder show` prints the
// binder's parts and programs, and bad folders and arguments are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

class KarvoBinder : public KarvoRun {
protected:
    // Literals here are CP932; the terminal output is UTF-8.
    bool Shows(const std::string& cp932) const { return out_.find(sjis::ToUtf8(cp932)) != std::string::npos; }
};

TEST_F(KarvoBinder, NewThenShowPrintsPartsAndPrograms) {
    ASSERT_EQ(Run({"binder", "new", "C:\\BINDERS\\B1"}), 0) << out_;
    ASSERT_EQ(Run({"binder", "show", "C:\\BINDERS\\B1"}), 0) << out_;
    for (const char* text :
         {"programs (23):", "1 一筆地", "75 円弧画地", "parts (11):", "#1 1番1 (一筆地) [2026/01/10]",
          "parcel groups (3):", "menu 0 画地: 1 2 3 4 5 75"})
        EXPECT_TRUE(Shows(text)) << text << "\n" << out_;
}

TEST_F(KarvoBinder, AFolderWithoutABinderAndBadArgumentsAreRefused) {
    EXPECT_EQ(Run({"binder", "show", "C:\\NOWHERE"}), 1);
    EXPECT_EQ(Run({"binder"}), 2);
    EXPECT_EQ(Run({"binder", "delete", "C:\\B"}), 2);
}

TEST_F(KarvoBinder, InitInstallsSiblingsAndLayoutsAndHostenvShowsTheFolders) {
    ASSERT_EQ(Run({"init"}), 0) << out_;
    for (const char* program : {"ZEMTO.EXE", "vexa.exe", "WEBFILER/WEBFILER.EXE"})
        EXPECT_TRUE(fs::is_regular_file(root_.path() / "programs" / program)) << program;
    EXPECT_TRUE(fs::is_regular_file(root_.path() / "drives/c/KARVO/SYSTEM/SHEET/p_menu.rsn"));
    ASSERT_EQ(Run({"hostenv"}), 0);
    EXPECT_TRUE(Shows("13  C:\\KARVO\\SYSTEM\\CADDATA")) << out_;
    EXPECT_TRUE(Shows("capabilities: commission ledger 1")) << out_;
}

// The building sample: its lists, then the divided-building note opened on
// it with the units sheet pictured, and its legal cell run to a ZMD file.
TEST_F(KarvoBinder, BuildingSampleOpensInTheDividedBuildingNote) {
    ASSERT_EQ(Run({"binder", "new", "--building", "C:\\BINDERS\\U"}), 0) << out_;
    const fs::path binder = root_.path() / "drives/c/BINDERS/U";
    for (const char* file : {"zrdb.txt", "ZrCadKdt.LST", "zrtpf/ZrLndKdt.LST", "ZrRegsK.LST", "UserRegs.LST"})
        EXPECT_TRUE(fs::is_regular_file(binder / file)) << file;
    EXPECT_EQ(Run({"binder", "new", "--building"}), 0) << out_;  // into the default folder
    EXPECT_EQ(Run({"binder", "show", "--building", "C:\\B"}), 2);

    const fs::path steps = root_.path() / "steps.txt", png = root_.path() / "unitnote.png";
    std::ofstream(steps) << "tab " << sjis::ToUtf8("専有部分/既存") << "\n";
    ASSERT_EQ(
        Run({"note", "18", "--binder", "C:\\BINDERS\\U", "--steps", steps.string(), "--png", png.string()}),
        0)
        << out_;
    EXPECT_TRUE(Shows("tab: 既存")) << out_;
    EXPECT_TRUE(Shows("XS_KarvoData::GetZrDb")) << out_;
    EXPECT_GT(fs::file_size(png), 1000u);

    const fs::path legal = root_.path() / "legal.txt", script = root_.path() / "script.txt";
    fs::create_directories(root_.path() / "drives/c/OUT");
    std::ofstream(legal) << "tab " << sjis::ToUtf8("棟") << "\ncursor 2 0\nopen\n";
    std::ofstream(script) << "file | C:\\OUT\\U.ZMD\n"
                          << "dialog | OUTDLGK_FIRST | press 1\n"
                          << "dialog | OUTDLGK | select 108=0 | press 1\n";
    ASSERT_EQ(Run({"note", "18", "--binder", "C:\\BINDERS\\U", "--steps", legal.string(), "--script",
                   script.string()}),
              0)
        << out_;
    ASSERT_EQ(Run({"zmd", "show", (root_.path() / "drives/c/OUT/U.ZMD").string()}), 0) << out_;
    EXPECT_TRUE(Shows("【一棟建物・建物名称】,メゾン中央,,")) << out_;
    EXPECT_TRUE(Shows("【区分建物〈数〉】,3,,")) << out_;
}

}  // namespace
