// The SXF sample draft (draftdb::WriteSxfSample) through both phases with a
// line-symbol sheet in the symbol folder: the SFC file passes the independent
// checker, the P21 run succeeds, the shapes of this sample are no longer
// reported as not converted, and the special cases come out as they should.
#include <gtest/gtest.h>

#include <fstream>

#include "draftdb/builder.h"
#include "drfcnv/seat.h"
#include "sfc_checker.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class SxfSampleTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    std::string report = (root.DriveC() / "report.ini").string();

    void SetUp() override {
        root.WriteFile("programs/DRAWLINK.INI", "[DrawLink]\r\nQOB_SYMBOL_D=C:\\SYM\\\r\n");
        fs::create_directories(root.DriveC() / "SYM");
        // Line symbol 1: pitch 10, width 2, a dash of 6 and a dot.
        seat::Files f = seat::MakeFiles({{1, "dash", 10, 2, {seat::Line(0, 0, 6, 0), seat::Point(8, 0)}}});
        std::ofstream(root.DriveC() / "SYM" / "Lsymseat.idx", std::ios::binary) << f.idx;
        std::ofstream(root.DriveC() / "SYM" / "Lsymseat.dat", std::ios::binary) << f.dat;
        ASSERT_EQ(draftdb::WriteSxfSample("C:\\X.DRF"), 0);
    }
};

TEST_F(SxfSampleTest, ConvertsToCheckedSfcAndToP21) {
    for (int format : {1, 2}) {
        const std::string out = format == 1 ? "C:\\X.SFC" : "C:\\X.P21";
        SxfConverter c(nullptr, "C:\\X.DRF", out, format, "", report);
        ASSERT_EQ(c.ReadDraft(), 0);
        for (int16_t kind : {1, 2, 3, 4, 6, 17, 18, 26, 27, 30})
            EXPECT_EQ(c.NotConverted().count(kind), 0u) << kind;
        ASSERT_EQ(c.WriteSxf(), 0) << format;
        const std::string trace = sxf_test::ReadTrace();
        // The line symbol along the line of 67.08: seven dashes (none cut
        // here) and six dots (the seventh lies beyond the end).
        EXPECT_NE(trace.find("start=153.665631,726.832816 end=159.032195,729.516097"), std::string::npos);
        EXPECT_EQ(Count(trace, "FEATURE POINT_MARKER layer=1 color=17"), 6u);
        // The small arc restored from its polyline.
        EXPECT_NE(trace.find("center=400.000000,600.000000 r=5.000000 direction=0 angles=0.000000,90.000000"),
                  std::string::npos);
        // On the layer group of unequal scales: the circle of radius 5 as an
        // ellipse 10 by 5, the arc as an elliptic arc.
        EXPECT_NE(trace.find("r=10.000000,5.000000 rotation=0.000000"), std::string::npos);
        EXPECT_NE(trace.find("FEATURE ELLIPSE_ARC"), std::string::npos);
        if (format == 1) {
            EXPECT_EQ(sxflib_test::SfcCheckerFaults(root.DriveC() / "X.SFC", root.DriveC() / "check.txt"),
                      "");
        }
    }
    EXPECT_TRUE(sxf_test::ReportValue(report, "DEVELOPER", "ARCH_1"));
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "DIFSCALE_1"),
              "異縮尺層グループ上の円を楕円に置換しました。");
}

}  // namespace
