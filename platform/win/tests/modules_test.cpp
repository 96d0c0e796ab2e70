// Loading modules by name: the names that find a module, a missing library, a
// missing export, a file that is no library, and that neither the working
// folder nor a path in the name can make it load something else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "karvo_testing/host_root.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;
using AddFn = int (*)(int, int);
// The Windows error code for a file that is not a valid executable image, expected from
// LoadLibrary for BROKEN below.
constexpr DWORD kErrorBadExeFormat = 193;

// Each test gets a fresh TempHostRoot, so its config edits end with the test.
class Modules : public ::testing::Test {
protected:
    // Points the module folder at a fresh folder of the root (and names no
    // test module folder).
    fs::path OwnModuleFolder() {
        fs::path folder = root.path() / "mods";
        fs::create_directories(folder);
        root.SetConfig("folders", "modules", folder.string());
        // Emptying testmodules stops the build's test module folder from serving TESTMOD, so only
        // the new folder counts.
        root.SetConfig("folders", "testmodules", "");
        return folder;
    }
    karvo_testing::TempHostRoot root;
};

TEST_F(Modules, WindowsNamesFindTheModuleInTheModuleFolder) {
    // Case, a .DLL or .so extension, a trailing dot, a drive path and a relative path all reduce
    // to the base name TESTMOD.
    const char* names[] = {"TESTMOD", "TESTMOD.DLL", "testmod.dll", "TestMod", "TESTMOD.so",
                           "C:\\KARVO\\TESTMOD.DLL", "../elsewhere/TESTMOD", "TESTMOD."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        HMODULE h = LoadLibrary(name);
        ASSERT_NE(h, nullptr) << win::ModuleLoadMessage();
        auto add = reinterpret_cast<AddFn>(GetProcAddress(h, "TESTMOD_ADD"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add(2, 3), 5);
        EXPECT_TRUE(FreeLibrary(h));
    }
    // The file found is TESTMOD.so in the build's test module folder, because the root's module
    // folder holds no TESTMOD.
    EXPECT_EQ(win::ModulePath("testmod.dll"), karvo_testing::BuildTestModuleDir() / "TESTMOD.so");
}

TEST_F(Modules, TestDoublesComeAfterTheModuleFolderAndOnlyWhereTheRootNamesThem) {
    // TESTMOD is absent from the build module folder, so any hit must come from the test module
    // folder.
    EXPECT_FALSE(fs::exists(karvo_testing::BuildModuleDir() / "TESTMOD.so"));  // not a deliverable
    fs::path folder = root.path() / "mods";
    fs::create_directories(folder);
    root.SetConfig("folders", "modules", folder.string());
    EXPECT_EQ(win::ModulePath("TESTMOD"), karvo_testing::BuildTestModuleDir() / "TESTMOD.so");

    // A module of the same name in the module folder wins.
    fs::copy_file(karvo_testing::BuildTestModuleDir() / "TESTMOD.so", folder / "testmod.so");
    // Looking up "TESTMOD.DLL" finds the copy named "testmod.so", so matching in the module folder
    // ignores case.
    EXPECT_EQ(win::ModulePath("TESTMOD.DLL"), folder / "testmod.so");

    // Without a test module folder, only the module folder counts.
    fs::remove(folder / "testmod.so");
    root.SetConfig("folders", "testmodules", "");
    EXPECT_TRUE(win::ModulePath("TESTMOD").empty());
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("TESTMOD"), nullptr);
    // Once neither folder has it, the path is empty and LoadLibrary sets ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Modules, AMissingLibraryAndAMissingExportAreToldApart) {
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("NOSUCHMOD.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(win::ModuleLoadMessage().find("NOSUCHMOD"), std::string::npos);

    HMODULE h = LoadLibrary("TESTMOD");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetProcAddress(h, "NOSUCHEXPORT"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // A pointer value of 1 passes an ordinal instead of a name; it is expected to fail.
    EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(uintptr_t{1})), nullptr);  // an ordinal
    FreeLibrary(h);

    // win::Module does the same lookup and records the failure kind in error().
    win::Module missing("NOSUCHMOD");
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.error(), win::LoadError::LibraryMissing);
    win::Module present("TESTMOD");
    ASSERT_TRUE(present.loaded());
    EXPECT_EQ(present.error(), win::LoadError::None);
    auto name = present.function<const char* (*)()>("TESTMOD_NAME");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "TESTMOD");
    EXPECT_EQ(present.symbol("NOSUCHEXPORT"), nullptr);
    // A failed symbol lookup turns error() from None to SymbolMissing on a module that stays
    // loaded.
    EXPECT_EQ(present.error(), win::LoadError::SymbolMissing);
}

TEST_F(Modules, AFileThatIsNoLibraryIsInvalidNotMissing) {
    fs::path folder = OwnModuleFolder();
    // The file exists under the expected name but is not a library, so the result must be error
    // 193 and LoadError::Invalid rather than a missing module.
    std::ofstream(folder / "BROKEN.so") << "this is not an ELF file";
    EXPECT_EQ(LoadLibrary("BROKEN.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorBadExeFormat);
    EXPECT_FALSE(win::ModuleLoadMessage().empty());
    EXPECT_EQ(win::Module("BROKEN").error(), win::LoadError::Invalid);
}

TEST_F(Modules, TheWorkingFolderIsNeverSearched) {
    fs::path folder = OwnModuleFolder();  // empty
    fs::path cwd_before = fs::current_path();
    fs::path decoy = root.path() / "decoy";
    fs::create_directories(decoy);
    fs::copy_file(karvo_testing::BuildTestModuleDir() / "TESTMOD.so", decoy / "TESTMOD.so");
    // The decoy folder holds a real TESTMOD.so; with it as the working folder the load must still
    // fail.
    fs::current_path(decoy);
    EXPECT_EQ(LoadLibrary("TESTMOD"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // An absolute path to the decoy fails too, because only its file name is looked up in the
    // module folders.
    EXPECT_EQ(LoadLibrary((decoy / "TESTMOD.so").c_str()), nullptr);  // a path picks only the name
    fs::current_path(cwd_before);
    EXPECT_TRUE(win::ModulePath("TESTMOD").empty());
}

// SetLastError called inside the module and GetLastError called here share the same last-error
// value.
TEST_F(Modules, AModulesLastErrorIsTheCallersLastError) {
    win::Module m("TESTMOD");
    auto fail = m.function<BOOL (*)(DWORD)>("TESTMOD_FAIL");
    ASSERT_NE(fail, nullptr);
    SetLastError(0);
    EXPECT_FALSE(fail(1234));
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST_F(Modules, HandlesAreCountedAndForeignHandlesRefused) {
    HMODULE a = LoadLibrary("TESTMOD");
    HMODULE b = LoadLibrary("testmod.dll");
    ASSERT_NE(a, nullptr);
    // Both names resolve to one module, so the same handle comes back and its count is two.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_NE(GetProcAddress(b, "TESTMOD_ADD"), nullptr);  // still loaded once
    EXPECT_TRUE(FreeLibrary(b));
    // The second free unloaded it; a third free of that handle fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(FreeLibrary(b));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    int not_a_module = 0;
    // A pointer to a local int was never handed out as a module handle, so both calls refuse it.
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&not_a_module)));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&not_a_module), "TESTMOD_ADD"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(Modules, ModuleFileNameFollowsWindowsBufferRules) {
    HMODULE h = LoadLibrary("TESTMOD");
    ASSERT_NE(h, nullptr);
    char buf[MAX_PATH];
    DWORD n = GetModuleFileName(h, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    std::string full(buf);
    EXPECT_EQ(n, full.size());
    EXPECT_EQ(fs::path(full).filename(), "TESTMOD.so");
    char small[6];
    // With a six-byte buffer the call returns six, copies the first five characters plus a
    // terminator, and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileName(h, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), full.substr(0, 5));
    FreeLibrary(h);
    // A null handle names the running program, matching the target of /proc/self/exe.
    EXPECT_GT(GetModuleFileName(nullptr, buf, sizeof buf), 0u);  // this program
    EXPECT_EQ(fs::path(buf), fs::read_symlink("/proc/self/exe"));
}

}  // namespace
