// `karvo pdf` end to end: a name from the binder's settings, and the sample
// page printed through the stand-in distiller into a PDF that poppler's tools
// read (skipped where ghostscript or poppler-utils are not installed).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

using KarvoPdf = KarvoRun;

// Runs the command through popen and gathers its whole standard output until fread returns 0.
// Standard error is not captured, the exit status from pclose is dropped, and an empty string
// comes back when popen fails.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// `command -v` prints a path only when the tool is found, and its error text goes to /dev/null, so
// any output at all means the tool is installed.
bool Have(const char* tool) { return !Shell(std::string("command -v ") + tool + " 2>/dev/null").empty(); }

TEST_F(KarvoPdf, NameOfAnyOtherKindUsesTheOnlineFolderOfKindZero) {
    ASSERT_EQ(Run({"pdf", "name", "--binder", "C:\\BINDERS\\P", "--kind", "9", "--doc", "A B"}), 0) << out_;
    EXPECT_NE(out_.find("GETPDFNAME(kind 9, \"A B\") = 0  \"C:\\KARVO\\ONLINE\\0\\A@B.PDF\""),
              std::string::npos)
        << out_;
    // An empty document name makes the run exit with 3, and the call reports 4 with the bare name
    // ".PDF".
    EXPECT_EQ(Run({"pdf", "name", "--binder", "C:\\BINDERS\\P", "--kind", "1", "--doc", ""}), 3) << out_;
    EXPECT_NE(out_.find("= 4  \".PDF\""), std::string::npos) << out_;
    EXPECT_EQ(Run({"pdf", "bogus"}), 2);
    // The settings dialog without a script: its default button (OK) writes the defaults.
    ASSERT_EQ(Run({"pdf", "settings", "--binder", "C:\\BINDERS\\P", "--kind", "2"}), 0) << out_;
    // The dialog reports 1 for its OK button, then GETPDFINFO reads the written settings back with
    // 0, and DPDF_F.INI exists in the binder's folder under drive C.
    EXPECT_NE(out_.find("PDFINFODLG(kind 2) = 1"), std::string::npos) << out_;
    EXPECT_NE(out_.find("GETPDFINFO(kind 2) = 0"), std::string::npos) << out_;
    EXPECT_TRUE(fs::is_regular_file(root_.DriveC() / "BINDERS" / "P" / "DPDF_F.INI"));
}

TEST_F(KarvoPdf, PrintWritesAPdfOfTheAskedPaper) {
    // If any of the four tools is missing, the test is skipped instead of failing.
    for (const char* tool : {"gs", "pdfinfo", "pdftotext", "pdftoppm"})
        if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (packages ghostscript, poppler-utils)";
    const fs::path pdf = root_.path() / "work" / "sample.pdf";
    // 2970x2100 must give an A4 portrait page: 595 x 842 points is 210 x 297 mm at 72 points per
    // inch.
    ASSERT_EQ(Run({"pdf", "print", pdf.string(), "--paper", "2970x2100"}), 0) << out_;
    EXPECT_NE(out_.find("DISTILLER_END = 0"), std::string::npos) << out_;
    const std::string info = Shell("pdfinfo '" + pdf.string() + "'");
    int pages = 0;
    double w = 0, h = 0;
    ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
    // Parsing starts at the "Pages:" label, which the assert above has found.
    ASSERT_EQ(std::sscanf(info.c_str() + info.find("Pages:"), "Pages: %d", &pages), 1);
    ASSERT_EQ(std::sscanf(info.c_str() + info.find("Page size:"), "Page size: %lf x %lf", &w, &h), 2) << info;
    EXPECT_EQ(pages, 1);
    // A tolerance of one point absorbs rounding, since 210 mm is 595.3 points.
    EXPECT_NEAR(w, 595, 1);
    EXPECT_NEAR(h, 842, 1);
    EXPECT_NE(Shell("pdftotext '" + pdf.string() + "' -").find("KARVO sample page"), std::string::npos);
    const fs::path page = fs::path(KARVO_BUILD_DIR) / "tools" / "karvo" / "pdf_sample_page";
    // -singlefile makes pdftoppm write the name given plus ".png" with no page number, and -r 30
    // keeps the image small.
    Shell("pdftoppm -r 30 -png -singlefile '" + pdf.string() + "' '" + page.string() + "'");
    EXPECT_TRUE(fs::is_regular_file(page.string() + ".png"));
    // The same page rendered in grey comes out as a binary PGM, which is read back below.
    Shell("pdftoppm -r 30 -gray -singlefile '" + pdf.string() + "' '" + page.string() + "'");
    std::ifstream in(page.string() + ".pgm", std::ios::binary);
    std::string magic;
    int pw = 0, ph = 0, maxv = 0;
    in >> magic >> pw >> ph >> maxv;
    // This consumes the single whitespace byte after the maximum value, where the raster data
    // begins.
    in.get();
    ASSERT_EQ(magic, "P5");
    std::vector<unsigned char> grey(static_cast<size_t>(pw) * ph);
    in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
    size_t dark = 0;
    // A pixel counts as dark below mid-grey (128), and more than 100 dark pixels shows the sample
    // text was drawn.
    for (unsigned char g : grey) dark += g < 128;
    EXPECT_GT(dark, 100u) << "the rendered page is blank";
    // Landscape paper.
    ASSERT_EQ(Run({"pdf", "print", pdf.string(), "--paper", "2100x2970"}), 0) << out_;
    const std::string wide = Shell("pdfinfo '" + pdf.string() + "'");
    ASSERT_EQ(std::sscanf(wide.c_str() + wide.find("Page size:"), "Page size: %lf x %lf", &w, &h), 2) << wide;
    EXPECT_NEAR(w, 842, 1);
    EXPECT_NEAR(h, 595, 1);
    // A zero paper size is refused with the usage exit code 2.
    EXPECT_EQ(Run({"pdf", "print", pdf.string(), "--paper", "0x5"}), 2);
}

}  // namespace
