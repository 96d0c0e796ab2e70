// The host root: TempHostRoot's set-up and clean-up, karvo.cfg reading, and
// where the module and program folders come from.
#include "win/hostroot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace fs = std::filesystem;

namespace {

// The root in force before the scope is recorded so the final check can show that destroying
// TempHostRoot brings it back, as well as deleting its folder; while it lives it is the host root,
// is exported as $KARVO_ROOT, and holds a karvo.cfg and a drive C folder.
TEST(HostRoot, TempHostRootIsInUseWhileItLivesAndGoneAfter) {
    fs::path made;
    fs::path before = win::HostRoot();
    {
        karvo_testing::TempHostRoot root;
        made = root.path();
        EXPECT_EQ(win::HostRoot(), made);
        EXPECT_STREQ(std::getenv("KARVO_ROOT"), made.c_str());
        EXPECT_TRUE(fs::is_regular_file(made / "karvo.cfg"));
        EXPECT_TRUE(fs::is_directory(root.DriveC()));
        EXPECT_EQ(win::HostConfigFile(), made / "karvo.cfg");
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(win::HostRoot(), before);
}

// The text mixes ';' and '#' comments, CRLF endings, padded names and values, a quoted value, a
// repeated key and a line without '='. The checks expect lookups to ignore case, trim spaces and
// quotes, let the second name2 win and skip the bad line.
TEST(HostRoot, ConfigNamesIgnoreCaseAndLaterLinesWin) {
    karvo_testing::TempHostRoot root;
    root.WriteFile("karvo.cfg",
                   "; comment\n"
                   "# another comment\n"
                   "[Folders]\r\n"
                   "  Programs = bin  \r\n"
                   "[extra]\n"
                   "name=\"quoted value\"\n"
                   "name2=first\n"
                   "name2=second\n"
                   "no equals sign here\n");
    // Writing karvo.cfg directly is not picked up by itself; the reload makes the lookups below
    // see the new text.
    win::ReloadHostConfig();
    EXPECT_EQ(win::HostConfig("FOLDERS", "programs"), "bin");
    EXPECT_EQ(win::HostConfig("extra", "NAME"), "quoted value");
    EXPECT_EQ(win::HostConfig("extra", "name2"), "second");
    EXPECT_EQ(win::HostConfig("extra", "missing"), std::nullopt);
    EXPECT_EQ(win::HostConfig("nosection", "name"), std::nullopt);
    // The relative Programs value "bin" is resolved against the root.
    EXPECT_EQ(win::ProgramFolder(), root.path() / "bin");
}

// Unlike WriteFile, SetConfig needs no reload call: the lookups right after it already see both
// the new key in an existing section and the newly made section.
TEST(HostRoot, SetConfigAppendsToItsSectionAndReloads) {
    karvo_testing::TempHostRoot root;
    root.SetConfig("folders", "programs", "/opt/programs");
    root.SetConfig("newsection", "key", "value");
    // An absolute value is used as it stands, not joined to the root.
    EXPECT_EQ(win::ProgramFolder(), fs::path("/opt/programs"));
    EXPECT_EQ(win::HostConfig("newsection", "key"), "value");
    // The module folder set up by TempHostRoot is still there after the edit.
    EXPECT_EQ(win::ModuleFolder(), karvo_testing::BuildModuleDir().lexically_normal());
}

TEST(HostRoot, ModuleFolderComesFromConfigThenEnvironmentThenRoot) {
    karvo_testing::TempHostRoot root;
    const char* saved = std::getenv("KARVO_MODULE_DIR");
    std::string saved_value = saved ? saved : "";

    EXPECT_EQ(win::ModuleFolder(), karvo_testing::BuildModuleDir().lexically_normal());

    // With the config entry emptied, the environment variable decides.
    root.SetConfig("folders", "modules", "");  // an empty setting counts as none
    ::setenv("KARVO_MODULE_DIR", "/somewhere/modules", 1);
    EXPECT_EQ(win::ModuleFolder(), fs::path("/somewhere/modules"));

    ::unsetenv("KARVO_MODULE_DIR");
    // With neither a config entry nor the variable, the folder falls back to "modules" under the
    // root.
    EXPECT_EQ(win::ModuleFolder(), root.path() / "modules");

    // A relative config value beats the environment and is joined to the root.
    root.SetConfig("folders", "modules", "mods");
    EXPECT_EQ(win::ModuleFolder(), root.path() / "mods");

    if (saved) ::setenv("KARVO_MODULE_DIR", saved_value.c_str(), 1);
}

TEST(HostRoot, ProgramFolderDefaultsToProgramsInTheRoot) {
    karvo_testing::TempHostRoot root;
    EXPECT_EQ(win::ProgramFolder(), root.path() / "programs");
    EXPECT_TRUE(win::ProgramFolder().is_absolute());
}

TEST(HostRoot, NestedRootsRestoreTheOuterOne) {
    karvo_testing::TempHostRoot outer;
    {
        karvo_testing::TempHostRoot inner;
        EXPECT_EQ(win::HostRoot(), inner.path());
    }
    EXPECT_EQ(win::HostRoot(), outer.path());
    // The outer root's own config, with drive C mapped to "drives/c", is read again.
    EXPECT_EQ(win::HostConfig("drives", "c"), "drives/c");
}

// Clearing the root also clears $KARVO_ROOT; paths then map into "noroot" under TempFolder(),
// which is expected to lie under $TMPDIR and be created on use.
TEST(HostRoot, WithoutARootPathsMapIntoAPrivateStandIn) {
    // A root made only to hold $TMPDIR, so the stand-in stays out of the user's files.
    std::string outer_tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    fs::path scratch;
    {
        karvo_testing::TempHostRoot holder;
        scratch = holder.path() / "scratch";
        fs::create_directories(scratch);
        ::setenv("TMPDIR", scratch.c_str(), 1);
        win::SetHostRoot({});
        EXPECT_EQ(win::HostRoot(), fs::path());
        EXPECT_EQ(std::getenv("KARVO_ROOT"), nullptr);
        fs::path stand_in = win::TempFolder() / "noroot";
        EXPECT_EQ(win::MapPath("C:\\X\\Y.TXT"), stand_in / "drives/c/X/Y.TXT");
        EXPECT_EQ(win::ProgramFolder(), stand_in / "programs");
        EXPECT_TRUE(fs::is_directory(stand_in));
        // rfind with position 0 returns 0 only when stand_in starts with the scratch path.
        EXPECT_EQ(stand_in.string().rfind(scratch.string(), 0), 0u);
        ::setenv("TMPDIR", (holder.path() / "tmp").c_str(), 1);
        // The holder is made the root again before its scope ends; the checks after the scope
        // expect $TMPDIR back at its outer value and the scratch folder deleted with the holder.
        win::SetHostRoot(holder.path());
    }
    EXPECT_EQ(std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string(), outer_tmpdir);
    EXPECT_FALSE(fs::exists(scratch));
}

}  // namespace
