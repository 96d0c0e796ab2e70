// Whole drafts through the sxfexport program: the sample draft and the SXF
// sample draft (what `karvo draft sample OUT` and `karvo draft sample OUT
// --sxf` write), each to SFC and to P21, with the symbol folder's pattern file
// and a monochrome TIFF (drawn with Debian's PIL) at the samples' raster path.
// Every run exits 0 with nothing refused by the library, left out or cut
// short, the independent checker
// accepts every file and finds each SFC and P21 pair alike, and a second run
// at the same clock writes the same bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "draftdb/builder.h"
#include "karvo_testing/python.h"
#include "sfc_checker.h"
#include "sxf_test_util.h"
#include "win/profile.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;
using sxf_test::ReadText;

std::string PatternRecord(int kind, double angle, double width, double spacing) {
    std::string r(25, '\0');
    r[0] = static_cast<char>(kind);
    std::memcpy(r.data() + 1, &angle, 8);
    std::memcpy(r.data() + 9, &width, 8);
    std::memcpy(r.data() + 17, &spacing, 8);
    return r;
}

TEST(EndToEnd, BothSamplesToSfcAndP21AreCheckedAndRepeatable) {
    karvo_testing::TempHostRoot root;
    const fs::path run = root.path() / "run";
    fs::create_directories(run);
    root.WriteFile("programs/DRAWLINK.INI", "[DrawLink]\r\nQOB_SYMBOL_D=C:\\SYM\\\r\n");
    fs::create_directories(root.DriveC() / "SYM");
    std::ofstream(root.DriveC() / "SYM" / "PPATTERN.FIL", std::ios::binary)
        << PatternRecord(1, 0, 0, 0) << PatternRecord(2, 0.7853981633974483, 0.13, 2) << PatternRecord(3, 0, 0.13, 3);
    const bool raster = karvo_testing::PythonHasModule("PIL");
    if (raster) {
        fs::create_directories(root.DriveC() / "IMAGES");
        win::ProgramRun pil;
        pil.argv = {karvo_testing::Python3(), "-c",
                    "import sys\nfrom PIL import Image\n"
                    "Image.new('1', (300, 200), 1).save(sys.argv[1], dpi=(200, 200))\n",
                    (root.DriveC() / "IMAGES" / "PHOTO.TIF").string()};
        ASSERT_EQ(win::RunProgram(pil), 0);
    }
    ASSERT_EQ(draftdb::WriteSample((run / "s.drf").string(), 0), 0);
    ASSERT_EQ(draftdb::WriteSxfSample((run / "x.drf").string()), 0);
    win::SetClockOverride(win::MakeTime(2026, 1, 2, 3, 4, 5));
    const std::string clock = "KARVO_CLOCK=" + win::ClockOverrideText();
    for (const char* draft : {"s", "x"}) {
        for (int pass = 1; pass <= 2; ++pass) {
            for (const char* format : {"SFC", "P21"}) {
                SCOPED_TRACE(std::string(draft) + " " + format + " pass " + std::to_string(pass));
                // The same names in a folder per pass: the file names its
                // own name in its header.
                fs::create_directories(run / std::to_string(pass));
                const std::string out = std::to_string(pass) + "/" + draft + "." + format;
                const std::string report = std::to_string(pass) + "/" + draft + format + ".ini";
                ASSERT_EQ(sxf_test::RunSxfExport(run,
                                                 {std::string(draft) + ".drf", out, std::string("-F") + format,
                                                  "-L" + report, "-NT"},
                                                 {clock}),
                          0)
                    << ReadText(run / "stderr.txt");
                win::Profile ini;
                ASSERT_TRUE(ini.Load(run / report));
                for (const std::string& key : ini.Keys("USER")) {
                    for (const char* family : {"REFUSED_", "SHEET_", "LIMIT_", "TEXT_"})
                        EXPECT_NE(key.rfind(family, 0), 0u)
                            << key << "=" << ini.Get("USER", key).value_or("");
                }
                EXPECT_TRUE(ini.Keys("ERROR").empty());
                EXPECT_EQ(sxflib_test::SfcCheckerFaults(run / out, run / "check.txt"), "");
                const std::string text = ReadText(run / out);
                if (raster) {
                    EXPECT_NE(text.find("$$RASTER$$PHOTO.TIF"), std::string::npos);
                }
                if (pass == 2) {
                    EXPECT_TRUE(text == ReadText(run / "1" / (std::string(draft) + "." + format)));
                }
            }
            const std::string base = std::to_string(pass) + "/" + draft;
            EXPECT_EQ(sxflib_test::PairCheckerFaults(run / (base + ".SFC"), run / (base + ".P21"), run / "pair.txt"),
                      "");
        }
    }
    win::SetClockOverride(std::nullopt);
    // The extended fills of the SXF sample reached both files.
    const std::string cases = ReadText(run / "1" / "x.SFC");
    EXPECT_NE(cases.find("sxf_hatch_style_7_symbol"), std::string::npos);
    EXPECT_NE(cases.find("sxf_hatch_style_8_symbol"), std::string::npos);
}

}  // namespace
