// Tests of the SXF library binding: where the library is found, its private
// work folder and log, and each binding code 800001-800007 with stand-in
// libraries that are missing, broken or lack an entry point.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "sxf/SxfConverter.h"
#include "sxf/SxfLibrary.h"
#include "sxf_test_util.h"

namespace {

namespace fs = std::filesystem;
using sxf_test::BuiltModule;
using sxf_test::InstallLibrary;

// Each test gets a fresh temporary host root with its own module folder, so a library installed by
// one test never reaches the next, and out is the destination every Open writes on drive C of that
// root.
class BindingTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    fs::path mods = sxf_test::OwnModuleFolder(root);
    std::string out = (root.DriveC() / "out.sfc").string();

    // Clears the fault variable some tests set, so a fault injected in one test cannot make a
    // later test's Open throw or refuse.
    void TearDown() override { ::unsetenv("KARVO_SXFLIB_FAULT"); }
    // Every call passes the same fixed arguments and varies only the format: 1 for SFC, 2 for P21,
    // and anything else is rejected.
    int Open(SxfLibrary& lib, int format) {
        return lib.Open(out, 1, 0.000001, 0.00001, 0.3, 2, format, "a", "o", "p", "");
    }
};

// The SFC library must be found directly in the module folder and the P21 one in its SXFLIB
// subfolder, and each format must load its own.
TEST_F(BindingTest, SfcBesideAndP21InTheSubfolder) {
    InstallLibrary(BuiltModule("common_lib"), mods / "common_lib.so");
    InstallLibrary(BuiltModule("common_lib_AP202"), mods / "SXFLIB" / "common_lib_AP202.so");
    EXPECT_EQ(SxfLibrary::FindLibrary(1), mods / "common_lib.so");
    EXPECT_EQ(SxfLibrary::FindLibrary(2), mods / "SXFLIB" / "common_lib_AP202.so");
    for (int format : {1, 2}) {
        SxfLibrary lib;
        ASSERT_EQ(Open(lib, format), 0) << format;
        EXPECT_TRUE(lib.loaded());
        EXPECT_EQ(lib.Close(), 0);
        // loaded() turning false after Close shows the library itself is unloaded, not only the
        // output file closed.
        EXPECT_FALSE(lib.loaded());
        EXPECT_NE(sxf_test::ReadTrace().find(format == 1 ? "SXF-STANDIN SFC" : "SXF-STANDIN P21"), std::string::npos);
        std::string text = sxf_test::ReadText(out);
        // rfind with start 0 is a prefix test: the file must begin with the Part 21 header line
        // ending in CR LF.
        EXPECT_EQ(text.rfind("ISO-10303-21;\r\n", 0), 0u);
        EXPECT_NE(text.find(format == 1 ? "'SCADEC level2 feature_mode'" : "'SCADEC level2 AP202_mode'"),
                  std::string::npos);
        // The log name comes from the destination's stem, with AP202 appended for P21: out.sfc
        // gives out.log or outAP202.log.
        EXPECT_EQ(fs::path(lib.GetLogPath()).filename(), format == 1 ? "out.log" : "outAP202.log");
    }
}

// Only the extension of the last path part counts, in any case: a folder named A.SFC with an
// extensionless file B gives 9.
TEST_F(BindingTest, FormatFromTheExtension) {
    EXPECT_EQ(SxfFormatOfFile("C:\\A\\B.sfc"), 1);
    EXPECT_EQ(SxfFormatOfFile("C:\\A\\B.P21"), 2);
    EXPECT_EQ(SxfFormatOfFile("C:\\A.SFC\\B"), 9);
}

// Open works inside a folder of its own but must restore the process's current folder; the folder
// is owner-only and differs for each library object.
TEST_F(BindingTest, WorkFolderIsPrivateAndHoldsTheLog) {
    InstallLibrary(BuiltModule("common_lib"), mods / "common_lib.so");
    fs::path cwd_before = fs::current_path();
    SxfLibrary lib;
    ASSERT_EQ(Open(lib, 1), 0);
    EXPECT_EQ(fs::current_path(), cwd_before);  // the work folder is left after the open
    struct stat st {};
    ASSERT_EQ(::stat(lib.WorkFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(lib.WorkFolder(), cwd_before);
    EXPECT_TRUE(fs::exists(lib.GetLogPath()));
    EXPECT_EQ(lib.Close(), 0);
    // Close appends a close line to the log, which stays readable after the library is gone.
    EXPECT_NE(sxf_test::ReadText(lib.GetLogPath()).find("close: "), std::string::npos);
    SxfLibrary other;
    ASSERT_EQ(Open(other, 1), 0);
    EXPECT_NE(other.WorkFolder(), lib.WorkFolder());
    other.Close();
}

TEST_F(BindingTest, BindingCodes) {
    SxfLibrary none;
    // With no library file Open reports NOT_FOUND, and a write or Close on a library never opened
    // gives NOT_LOADED rather than 0.
    EXPECT_EQ(Open(none, 1), SXFLIB_NOT_FOUND);                 // 800003: no library file
    EXPECT_EQ(none.WriteTable(SXF_TABLE_LAYER, nullptr), SXFLIB_NOT_LOADED);  // 800007
    EXPECT_EQ(none.Close(), SXFLIB_NOT_LOADED);

    fs::path before = fs::current_path();
    // A valid library under another name does not count; only common_lib.so is looked for, and
    // here that file holds plain text.
    sxf_test::InstallLibrary(BuiltModule("common_lib"), mods / "x.so");
    {
        std::ofstream broken(mods / "common_lib.so", std::ios::trunc);
        broken << "not a library";
    }
    SxfLibrary bad;
    EXPECT_EQ(Open(bad, 1), SXFLIB_LOAD_FAILED);  // 800004
    EXPECT_EQ(fs::current_path(), before);

    InstallLibrary(karvo_testing::BuildDir() / "sxflib-variants" / "nodelete" / "common_lib.so",
                   mods / "common_lib.so");
    SxfLibrary lacking;
    EXPECT_EQ(Open(lacking, 1), SXFLIB_ENTRY_MISSING);  // 800005
    EXPECT_FALSE(lacking.loaded());
    EXPECT_EQ(fs::current_path(), before);

    InstallLibrary(BuiltModule("common_lib"), mods / "common_lib.so");
    SxfLibrary lib;
    // A bad format is rejected without loading, so the same object can still open with format 1; a
    // second Open while loaded is refused.
    EXPECT_EQ(Open(lib, 3), SXFLIB_BAD_FORMAT);  // 800002
    ASSERT_EQ(Open(lib, 1), 0);
    EXPECT_EQ(Open(lib, 1), SXFLIB_ALREADY_LOADED);  // 800001
    EXPECT_EQ(lib.Close(), 0);
    SxfLayerRecord layer{};
    EXPECT_EQ(lib.WriteTable(SXF_TABLE_LAYER, &layer), SXFLIB_NOT_LOADED);  // after close

    ::setenv("KARVO_SXFLIB_FAULT", "open=throw", 1);
    SxfLibrary throwing;
    // The open entry throws; Open catches it, reports OPEN_EXCEPTION, stays unloaded and restores
    // the current folder.
    EXPECT_EQ(Open(throwing, 1), SXFLIB_OPEN_EXCEPTION);  // 800006
    EXPECT_FALSE(throwing.loaded());
    EXPECT_EQ(fs::current_path(), before);
}

// A negative result from the library's open is returned unchanged; the library is unloaded but its
// log, holding the error, stays.
TEST_F(BindingTest, RefusedOpenUnloadsAndKeepsTheLog) {
    InstallLibrary(BuiltModule("common_lib"), mods / "common_lib.so");
    ::setenv("KARVO_SXFLIB_FAULT", "open=-7", 1);
    SxfLibrary lib;
    EXPECT_EQ(Open(lib, 1), -7);
    EXPECT_FALSE(lib.loaded());
    EXPECT_NE(sxf_test::ReadText(lib.GetLogPath()).find("error -7"), std::string::npos);
}

// Ordinary codes, zero and negative ones too, come back unchanged; -10001 to -10003 throw 5, 6 and
// 50, and NOT_LOADED throws itself.
TEST(CheckLibraryResult, MapsFatalAndBindingCodes) {
    struct Case { int code; bool throws; int value; };
    const Case cases[] = {
        {0, false, 0}, {5, false, 5}, {-7, false, -7},
        {-10001, true, 5}, {-10002, true, 6}, {-10003, true, 50},
        {SXFLIB_NOT_LOADED, true, SXFLIB_NOT_LOADED},  // a write that did not happen is no success
    };
    // A case passes either by returning its value with throws false or by throwing exactly that
    // value with throws true.
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(SxfConverter::CheckLibraryResult(c.code), c.value);
            EXPECT_FALSE(c.throws) << c.code;
        } catch (int thrown) {
            EXPECT_TRUE(c.throws) << c.code;
            EXPECT_EQ(thrown, c.value);
        }
    }
}

// Results 0 to 50 pass through, 800001 to 800007 become 101 to 107 (800003 gives 103), and every
// negative result becomes 128.
TEST(ExitStatus, FitsEightBits) {
    struct Case { int result, status; };
    const Case cases[] = {{0, 0}, {2, 2}, {43, 43}, {50, 50}, {800001, 101}, {800003, 103},
                          {800007, 107}, {-7, 128}, {-10001, 128}};
    for (const Case& c : cases) EXPECT_EQ(ExitStatusOf(c.result), c.status) << c.result;
}

}  // namespace
