// Tests of the PDF name maker and the name settings: one table of templates,
// document names and files already there; the characters a name may not hold;
// the settings file per kind with the online folder and its adjustment
// subfolder; and the note framework's loader reaching this library by name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PdfOut.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "notefw/online.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;

class PdfNameTest : public ::testing::Test {
protected:
    // Each test gets a reset host with C:\BINDER open as the binder, where the DPDF_*.INI settings
    // files are expected.
    void SetUp() override {
        hostenv::Reset();
        fs::create_directories(win::MapPath("C:\\BINDER"));
        hostenv::SetOpenBinder("C:\\BINDER", nullptr);
    }
    void TearDown() override { hostenv::SetOpenBinder("", nullptr); }
    // Makes the parent folders and writes a small file at the mapped path. The write goes through
    // root_ with a relative path, so the path must map under the temporary root.
    void Touch(const std::string& windowsPath) {
        const fs::path p = win::MapPath(windowsPath);
        fs::create_directories(p.parent_path());
        root_.WriteFile(fs::relative(p, root_.path()).string(), "%PDF");
    }
    // Writes one MAKENAME key of the kind's settings file; a failed write stops the test.
    void Settings(int kind, const char* key, const char* value) {
        ASSERT_TRUE(::WritePrivateProfileString("MAKENAME", key, value, GetPdfIniPath(kind).c_str()));
    }
    karvo_testing::TempHostRoot root_;
};

TEST_F(PdfNameTest, NameTable) {
    const std::string folder = "C:\\PDF\\";
    // Return codes seen in the table: 0 means a name was made; 2 means every counter value is
    // taken and the output is empty; 4 means the name part is empty and the output is ".PDF" with
    // no folder; 5 means the full path is too long and the output is the name with no folder.
    struct Case {
        // $N$ is replaced first, so in "$n$$N$" only the upper-case token takes "z" and "$n$"
        // stays. Lower-case tokens work when no upper-case one is present. A "$C$" inside the
        // document name still becomes a counter, so the name is put in before the counter is
        // looked for.
        const char* what;
        std::string tmpl, doc;
        std::vector<std::string> existing;  // names in the folder
        bool readOnly;                      // the existing files are read-only
        // "$2C$" counts from 01 in two digits, and "$1C$" uses one digit, so nine files fill it. A
        // plain "$C$" is not padded. "$5C$" is left as text.
        int code;
        std::string output;  // "" for an empty output; "=" prefix: the folder is prepended
    } cases[] = {
        {"next free number, two digits",
         "$N$-$2C$",
         "地積測量図",
         {"地積測量図-01.PDF"},
         false,
         0,
         "=地積測量図-02.PDF"},
        {"slash and blank", "$N$", "A/B C", {}, false, 0, "=A@B@C.PDF"},
        {"plain counter", "$N$-$C$", "X", {}, false, 0, "=X-1.PDF"},
        {"plain counter, no zeros", "$N$-$C$", "X", {"X-1.PDF", "X-2.PDF", "X-3.PDF"}, false, 0, "=X-4.PDF"},
        {"width digit 5 is no counter", "$N$$5C$", "D", {}, false, 0, "=D$5C$.PDF"},
        {"only the first C$ is examined", "AC$-$C$", "", {}, false, 0, "=AC$-$C$.PDF"},
        {"counter from the document name", "$N$", "Q$C$", {}, false, 0, "=Q1.PDF"},
        {"lower-case tokens", "$n$_$c$", "b", {"b_1.PDF"}, false, 0, "=b_2.PDF"},
        {"upper-case name token first", "$n$$N$", "z", {}, false, 0, "=$n$z.PDF"},
        {"one digit, all taken",
         "$N$$1C$",
         "Z",
         {"Z1.PDF", "Z2.PDF", "Z3.PDF", "Z4.PDF", "Z5.PDF", "Z6.PDF", "Z7.PDF", "Z8.PDF", "Z9.PDF"},
         false,
         2,
         ""},
        {"a read-only file is taken", "$N$-$C$", "R", {"R-1.PDF"}, true, 0, "=R-2.PDF"},
        {"empty name", "$N$", "", {}, false, 4, ".PDF"},
        {"forbidden double-byte codes",
         "$N$",
         "a\x81\x5C"
         "b\x81\x40",
         {},
         false,
         0,
         "=a@@b@@.PDF"},
        {"kanji with a bad trail byte", "$N$", "k\x90\x7F", {}, false, 0, "=k@@.PDF"},
        {"code outside the allowed ranges", "$N$", "\xEB\x40x", {}, false, 0, "=@@x.PDF"},
        {"a lone lead byte at the end", "$N$", "ab\x81", {}, false, 0, "=ab@.PDF"},
        {"forbidden text around a counter", "$N$-$C$<", "a:b", {}, false, 0, "=a@b-1@.PDF"},
        {"259 characters",
         "$N$",
         std::string(259 - 7 - 4, 'n'),
         {},
         false,
         0,
         "=" + std::string(248, 'n') + ".PDF"},
        {"260 characters",
         "$N$",
         std::string(260 - 7 - 4, 'n'),
         {},
         false,
         5,
         std::string(249, 'n') + ".PDF"},
        {"260 characters with a counter",
         "$N$$C$",
         std::string(260 - 7 - 5, 'n'),
         {},
         false,
         5,
         std::string(248, 'n') + "1.PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is wiped for each row, so files from earlier rows cannot take counter values.
        fs::remove_all(win::MapPath("C:\\PDF"));
        for (const auto& e : c.existing) {
            Touch(folder + e);
            if (c.readOnly) {
                ASSERT_TRUE(::SetFileAttributes((folder + e).c_str(), FILE_ATTRIBUTE_READONLY));
            }
        }
        // out starts as "junk", so every row, the empty outputs included, proves the call
        // overwrote it.
        std::string out = "junk";
        EXPECT_EQ(MakePdfFileName(folder, c.tmpl, c.doc, out), c.code);
        const std::string want =
            !c.output.empty() && c.output[0] == '=' ? folder + c.output.substr(1) : c.output;
        EXPECT_EQ(out, want);
    }
    // A folder that cannot be made: the folder is the output.
    Touch("C:\\FILE");
    std::string out;
    EXPECT_EQ(MakePdfFileName("C:\\FILE\\SUB\\", "$N$", "a", out), 3);
    EXPECT_EQ(out, "C:\\FILE\\SUB\\");
    // The folder is made when missing.
    EXPECT_EQ(MakePdfFileName("C:\\NEW\\ONE\\", "$N$", "a", out), 0);
    // A missing folder is created and the call still succeeds.
    EXPECT_TRUE(fs::is_directory(win::MapPath("C:\\NEW\\ONE")));
}

TEST_F(PdfNameTest, TwoDigitsEndAtNinetyNine) {
    for (int i = 1; i <= 99; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "C:\\PDF\\W%02d.PDF", i);
        Touch(name);
    }
    std::string out = "junk";
    // With all of W01 to W99 present, no two-digit value is free, so the result is 2 with an empty
    // output.
    EXPECT_EQ(MakePdfFileName("C:\\PDF\\", "W$2C$", "", out), 2);
    EXPECT_EQ(out, "");
    ::DeleteFile("C:\\PDF\\W57.PDF");
    // Deleting W57 makes it the only free number, so it is picked even though it lies in the
    // middle of the range.
    EXPECT_EQ(MakePdfFileName("C:\\PDF\\", "W$2C$", "", out), 0);
    EXPECT_EQ(out, "C:\\PDF\\W57.PDF");
}

TEST_F(PdfNameTest, SanitizeAndValidity) {
    struct Case {
        std::string text, sanitized;
        int valid;
    } cases[] = {
        {"plain_name-1.PDF", "plain_name-1.PDF", 1},
        {"\"#&'()=^~\\|`:;*+,<>/? ", std::string(22, '@'), 0},
        {"表示", "表示", 1},  // trail byte 0x5C inside a kanji is no backslash
        {"\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA", std::string(12, '@'), 0},
        {"ｱｲｳ", "ｱｲｳ", 1},
        {"\x9F\xFC\xE0\x40\xEA\x9E", "\x9F\xFC\xE0\x40\xEA\x9E", 1},
        {"\x98\x73\xEA\x9F", "@@@@", 0},
        {"x\x88", "x@", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The raw text's validity comes first. Sanitizing returns 1 for each of these non-empty
        // rows, and its result must then pass IsValidPdfName.
        EXPECT_EQ(IsValidPdfName(c.text), c.valid);
        std::string t = c.text;
        EXPECT_EQ(SanitizePdfName(t), 1);
        EXPECT_EQ(t, c.sanitized);
        EXPECT_EQ(IsValidPdfName(t), 1);
    }
    std::string empty;
    // An empty string is not sanitized and gives 0.
    EXPECT_EQ(SanitizePdfName(empty), 0);
}

TEST_F(PdfNameTest, SettingsFileChoosesTheFolder) {
    char out[260] = "junk";
    // Without a settings file: the online folder of the kind and "$N$".
    EXPECT_EQ(GETPDFINFO(1), 0);
    EXPECT_EQ(GETPDFNAME(out, "A", 1), 0);
    EXPECT_STREQ(out, "C:\\KARVO\\ONLINE\\1\\A.PDF");
    // Ask every time.
    Settings(2, "CHEK", "2");
    // CHEK=2 is read back as 2. GETPDFNAME then returns -1 and clears out. The kind-2 settings
    // file is DPDF_F.INI in the binder.
    EXPECT_EQ(GETPDFINFO(2), 2);
    std::strcpy(out, "junk");
    EXPECT_EQ(GETPDFNAME(out, "A", 2), -1);
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(fs::is_regular_file(win::MapPath("C:\\BINDER\\DPDF_F.INI")));
    // The fixed folder and the template of the kind.
    Settings(3, "CHEK", "1");
    Settings(3, "HOLD", "C:\\OUT\\");
    Settings(3, "HEAD", "$N$-$2C$");
    // No file exists in C:\OUT yet, so the two-digit counter starts at 01.
    EXPECT_EQ(GETPDFNAME(out, "図面", 3), 0);
    EXPECT_STREQ(out, "C:\\OUT\\図面-01.PDF");
    // Any other kind: the file with "x" and the online folder of kind 0.
    Settings(9, "HEAD", "k$N$");
    // Reset clears the recorded host calls, so the only GETONLINEPATH call counted below comes
    // from this GETPDFNAME. The binder is then set again as in SetUp.
    hostenv::Reset();
    hostenv::SetOpenBinder("C:\\BINDER", nullptr);
    EXPECT_EQ(GETPDFNAME(out, "A", 9), 0);
    EXPECT_STREQ(out, "C:\\KARVO\\ONLINE\\0\\kA.PDF");
    EXPECT_TRUE(fs::is_regular_file(win::MapPath("C:\\BINDER\\DPDF_x.INI")));
    const auto asked = hostenv::CallsNamed("FILING:GETONLINEPATH");
    ASSERT_EQ(asked.size(), 1u);
    // Kind 9 asks for the online folder of kind "0".
    EXPECT_EQ(asked[0].args[0], "0");
}

TEST_F(PdfNameTest, SignedApplicationFolderGetsTheAdjustmentFolder) {
    ASSERT_EQ(CreateFolderTree("C:\\KARVO\\ONLINE\\1\\"), 1);
    char out[260];
    // With the signed check scripted to 1, the name goes into the adjustment subfolder, which is
    // created; scripted back to 0, it goes to the online folder itself.
    hostenv::ScriptResult("FILING:OnlineApi_IsSigned", 1);
    EXPECT_EQ(GETPDFNAME(out, "A", 1), 0);
    EXPECT_STREQ(out, "C:\\KARVO\\ONLINE\\1\\補正用\\A.PDF");
    EXPECT_TRUE(fs::is_directory(win::MapPath("C:\\KARVO\\ONLINE\\1\\補正用")));
    hostenv::ScriptResult("FILING:OnlineApi_IsSigned", 0);
    EXPECT_EQ(GETPDFNAME(out, "A", 1), 0);
    EXPECT_STREQ(out, "C:\\KARVO\\ONLINE\\1\\A.PDF");
}

TEST_F(PdfNameTest, TheFrameworkLoaderGivesTheSamePath) {
    Settings(1, "CHEK", "1");
    Settings(1, "HOLD", "C:\\OUT\\");
    // An existing B.PDF has no counter, so it does not take value 1 and the name stays B1.PDF.
    Touch("C:\\OUT\\B.PDF");
    Settings(1, "HEAD", "$N$$C$");
    char direct[260], loaded[260];
    EXPECT_EQ(GETPDFNAME(direct, "B", 1), 0);
    // The loader call takes the kind first and the output buffer last, the reverse of GETPDFNAME.
    EXPECT_EQ(GetPdfName(1, "B", loaded), 0);
    EXPECT_STREQ(loaded, direct);
    EXPECT_STREQ(loaded, "C:\\OUT\\B1.PDF");
    Settings(1, "CHEK", "2");
    // With CHEK=2, the loader path also gives -1.
    EXPECT_EQ(GetPdfName(1, "B", loaded), -1);
}

}  // namespace
