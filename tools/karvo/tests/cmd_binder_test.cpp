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
         {"programs (23):", "1 一筆地", "75 円弧画地", "parts (9):", "#1 1番1 (一筆地) [2026/01/10]",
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

}  // namespace
