// `karvo convert dxf2draft` end to end on DXF files made at test time by
// Debian's python3-ezdxf (R12 and R2000: layers, line types, styles, extents)
// and GDAL's ogr2ogr: result 0, the paper from the extents and the layers of
// the file in the new draft; and the reader's options. Files of a tool that
// is not installed are skipped.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "karvo_testing/python.h"

namespace {

namespace fs = std::filesystem;

class KarvoDxfIn : public KarvoRun {
protected:
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
    // Runs a shell command of the test; its exit status.
    static int Tool(const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
};

constexpr const char* kEzdxf = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
doc = ezdxf.new(sys.argv[1])
doc.linetypes.add("DASHX", pattern=[6.25, 5.0, -1.25])
doc.layers.add("WALL", color=3, linetype="DASHX")
doc.layers.add("ROAD", color=5)
doc.styles.add("MINCHO", font="msmincho.ttf")
msp = doc.modelspace()
msp.add_line((0, 0), (400, 100), dxfattribs={"layer": "WALL"})
msp.add_text("A", dxfattribs={"layer": "ROAD", "style": "MINCHO"}).set_pos((10, 10))
# ezdxf writes the model space's extents into the header when it saves.
msp.dxf.extmin = (0, 0, 0)
msp.dxf.extmax = (400, 100, 0)
doc.saveas(sys.argv[2])
)";

TEST_F(KarvoDxfIn, EzdxfFilesOfR12AndR2000Convert) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const fs::path script = root_.path() / "make.py";
    std::ofstream(script) << kEzdxf;
    for (const char* version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        const fs::path dxf = root_.path() / (std::string(version) + ".dxf");
        const int made =
            Tool("'" + karvo_testing::Python3() + "' '" + script.string() + "' " + version + " '" + dxf.string() + "'");
        if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_EQ(made, 0);
        const fs::path drf = root_.path() / (std::string(version) + ".drf");
        EXPECT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
        EXPECT_TRUE(Shows("result 0 OK\n")) << out_;
        EXPECT_TRUE(Shows("  paper 400 x 100\n")) << out_;
        EXPECT_TRUE(Shows("  layer 1 \"\"\n")) << out_;  // "0": layer 1 by the default conditions
        EXPECT_TRUE(Shows(" \"WALL\"\n")) << out_;
        EXPECT_TRUE(Shows(" \"ROAD\"\n")) << out_;
        // The frame polyline, the line and the text.
        EXPECT_TRUE(Shows("  records 3\n    kind 2: 1\n    kind 6: 1\n    kind 7: 1\n")) << out_;
        EXPECT_TRUE(fs::exists(drf));
    }
    // A new drawing's extents (ezdxf's 1e20 markers) leave the default paper.
    std::ofstream(script) << "import ezdxf, sys\nezdxf.new('R2000').saveas(sys.argv[1])\n";
    const fs::path empty = root_.path() / "empty.dxf";
    ASSERT_EQ(Tool("'" + karvo_testing::Python3() + "' '" + script.string() + "' '" + empty.string() + "'"), 0);
    EXPECT_EQ(Run({"convert", "dxf2draft", empty.string(), (root_.path() / "empty.drf").string()}), 0)
        << out_;
    EXPECT_TRUE(Shows("  paper 1189 x 841\n")) << out_;
}

TEST_F(KarvoDxfIn, AnOgr2ogrFileConverts) {
    if (!fs::exists("/usr/bin/ogr2ogr")) GTEST_SKIP() << "GDAL is not installed";
    const fs::path json = root_.path() / "in.geojson";
    std::ofstream(json) << R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"Layer":"ROADS"},"geometry":{"type":"LineString","coordinates":[[0,0],[300,50]]}},
{"type":"Feature","properties":{"Layer":"PARCELS"},"geometry":{"type":"Polygon",
 "coordinates":[[[10,10],[200,10],[200,150],[10,150],[10,10]]]}}]})";
    const fs::path dxf = root_.path() / "gdal.dxf";
    ASSERT_EQ(Tool("/usr/bin/ogr2ogr -f DXF '" + dxf.string() + "' '" + json.string() + "' 2>/dev/null"), 0);
    const fs::path drf = root_.path() / "gdal.drf";
    EXPECT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
    EXPECT_TRUE(Shows("  paper 300 x 150\n")) << out_;
    EXPECT_TRUE(Shows(" \"ROADS\"\n")) << out_;
    EXPECT_TRUE(Shows(" \"PARCELS\"\n")) << out_;
}

TEST_F(KarvoDxfIn, ReaderOptionsReachTheReader) {
    const fs::path dxf = root_.path() / "t.dxf";
    std::ofstream(dxf, std::ios::binary)
        << "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$EXTMIN\r\n10\r\n10\r\n20\r\n20\r\n9\r\n$"
           "EXTMAX\r\n10\r\n14\r\n20\r\n"
           "21\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n0\r\nLAYER\r\n2\r"
           "\nA\r\n"
           "62\r\n12\r\n0\r\nENDTAB\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    const fs::path drf = root_.path() / "t.drf";
    EXPECT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string(), "--paper", "297x420", "--auto-scale",
                   "--pen-suffix", "--font", "5"}),
              0)
        << out_;
    EXPECT_TRUE(Shows("  paper 420 x 297\n")) << out_;
    EXPECT_TRUE(Shows(" \"A,12\"\n")) << out_;
    // Without --paper the paper comes from the extents (4 x 1).
    EXPECT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string(), "--scale", "2", "--layer-coords"}), 0)
        << out_;
    EXPECT_TRUE(Shows("  paper 4 x 1\n")) << out_;
    EXPECT_TRUE(Shows(" \"A\"\n")) << out_;
    for (const char* bad : {"--paper", "--scale", "--font"}) {
        EXPECT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string(), bad, "x"}), 2) << bad;
    }
    EXPECT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string(), "--auto-scale"}), 2);
}

// --dimension-primitives stores the input conditions with their dimension
// option 0: a DIMENSION then becomes the draft's own dimension (its text, the
// dimension line and the set holding them) instead of being drawn from its
// block, here one the file does not hold. Storing the conditions without the
// option (--font) keeps it; --dimension-blocks brings 1 back.
TEST_F(KarvoDxfIn, DimensionPrimitivesAreStoredInTheInputConditions) {
    const fs::path dxf = root_.path() / "d.dxf";
    std::ofstream(dxf, std::ios::binary)
        << "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nDIMENSION\r\n8\r\n0\r\n2\r\n*NONE\r\n1\r\n25\r\n70\r\n0\r\n"
           "50\r\n0\r\n10\r\n0\r\n20\r\n5\r\n13\r\n0\r\n23\r\n0\r\n14\r\n10\r\n24\r\n0\r\n"
           "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    const fs::path drf = root_.path() / "d.drf";
    const fs::path conditions = root_.DriveC() / "KARVO" / "DRFCNV" / "DXFIN.XXX";
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int stored;  // the dimension option in the stored file; -1: no file
        bool dimension;
    };
    const Case cases[] = {
        {"no conditions stored", {}, -1, false},
        {"dimension primitives", {"--dimension-primitives"}, 0, true},
        {"with a font", {"--font", "3", "--dimension-primitives"}, 0, true},
        {"kept for the next conversion", {}, 0, true},
        {"conditions stored again", {"--font", "3"}, 0, true},
        {"drawn from the blocks", {"--dimension-blocks"}, 1, false},
        {"kept again", {"--font", "2"}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"convert", "dxf2draft", dxf.string(), drf.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Run(args), 0) << out_;
        if (c.stored < 0) {
            EXPECT_FALSE(fs::exists(conditions));
        } else {
            std::ifstream stored(conditions, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(stored)),
                                    std::istreambuf_iterator<char>());
            ASSERT_EQ(bytes.size(), 61576u);
            EXPECT_EQ(bytes[57811 + 7], c.stored);
        }
        EXPECT_EQ(Shows("    kind 11: "), c.dimension) << out_;
        EXPECT_EQ(Shows("    kind 13: 1\n"), c.dimension) << out_;
        EXPECT_EQ(Shows("    kind 7: 1\n"), c.dimension) << out_;
    }
    EXPECT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string(), "--dimension-primitives"}), 2);
    EXPECT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string(), "--dimension-blocks"}), 2);
    EXPECT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string(), "--dimension-primitives",
                   "--dimension-blocks"}),
              2);
}

}  // namespace
