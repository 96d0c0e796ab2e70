// `karvo convert dxf2draft` on files made at test time by Debian's
// python3-ezdxf (R12 and R2000, code page ANSI_932) holding a LEADER or one
// DIMENSION of each kind with its rendered block, converted with the
// dimension option 1 (the block's contents) and 0 (--dimension-primitives:
// the draft's own dimensions): the records per kind, and the block's lines
// against what ezdxf reads. Skipped when python3-ezdxf is not installed.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "karvo_run.h"
#include "karvo_testing/python.h"

namespace {

namespace fs = std::filesystem;

// Python script that takes its arguments in groups of four: version, kind, DXF path and rows path.
// For each group it draws one entity of that kind with fixed extents, saves the file, reads it
// back and writes the start and end x and y of each LINE in each DIMENSION's block, one line per
// LINE. A leader has no DIMENSION, so its rows file stays empty. Exit status 77 tells the test
// that ezdxf could not be imported.
constexpr const char* kMakeDimension = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
# Arguments: version, kind, DXF file and rows file, four per drawing; one
# run makes them all (importing ezdxf is most of the time of a run).
def make(ver, kind, path, rows):
    doc = ezdxf.new(ver, setup=True)
    doc.header["$DWGCODEPAGE"] = "ANSI_932"
    msp = doc.modelspace()
    if kind == "leader":
        msp.add_leader([(0, 0), (10, 10), (20, 10)])
    elif kind == "linear":
        msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(30, 0)).render()
    elif kind == "aligned":
        msp.add_aligned_dim(p1=(40, 0), p2=(60, 20), distance=5).render()
    elif kind == "angular":
        msp.add_angular_dim_3p(base=(80, 10), center=(70, 0), p1=(90, 0), p2=(70, 20)).render()
    elif kind == "diameter":
        msp.add_diameter_dim(center=(120, 10), radius=8, angle=30).render()
    elif kind == "radius":
        msp.add_radius_dim(center=(150, 10), radius=6, angle=45).render()
    elif kind == "ordinate-x":
        msp.add_ordinate_x_dim(feature_location=(170, 5), offset=(0, 10), origin=(160, 0)).render()
    elif kind == "ordinate-y":
        msp.add_ordinate_y_dim(feature_location=(180, 5), offset=(10, 0), origin=(160, 0)).render()
    msp.dxf.extmin = (0, 0, 0)
    msp.dxf.extmax = (200, 40, 0)
    doc.saveas(path)
    # The lines of each dimension's block as ezdxf reads them back.
    doc = ezdxf.readfile(path)
    with open(rows, "w") as f:
        for e in doc.modelspace():
            if e.dxftype() == "DIMENSION":
                for b in doc.blocks[e.dxf.geometry]:
                    if b.dxftype() == "LINE":
                        f.write("%r %r %r %r\n" % (b.dxf.start.x, b.dxf.start.y, b.dxf.end.x, b.dxf.end.y))

args = sys.argv[1:]
for i in range(0, len(args), 4):
    make(*args[i:i + 4])
)";

// Adds two helpers to KarvoRun: one reads the report left in out_, the other reads the draft file
// a conversion wrote.
class KarvoDxfInDimensions : public KarvoRun {
protected:
    static int Tool(const std::string& command) {
        const int status = std::system(command.c_str());
        // std::system returns a wait status, so the exit code is taken out of it. A command that
        // did not exit normally gives 128, which is neither 0 nor the skip code 77.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    // The "    kind K: N" lines of the conversion's report.
    std::map<int, int> Kinds() const {
        std::map<int, int> kinds;
        // Parses the report of the last Run, so call it after the conversion being checked.
        std::istringstream in(out_);
        std::string line;
        while (std::getline(in, line)) {
            int kind = 0, n = 0;
            // A space in the sscanf format matches any run of whitespace, even none, so the
            // indentation is not checked. Lines without both numbers are skipped, and a repeated
            // kind keeps its last count.
            if (std::sscanf(line.c_str(), "    kind %d: %d", &kind, &n) == 2) kinds[kind] = n;
        }
        // Maps kind to count. Tests compare it with a whole expected map, so an extra or missing
        // kind fails.
        return kinds;
    }
    // What a draft holds: its line records, the texts of its text records
    // and the edges of its fills (each fill's edges of kind line, in order).
    struct Draft {
        std::vector<std::vector<double>> lines;
        std::vector<std::string> texts;
        std::vector<std::vector<std::vector<double>>> fills;
    };
    static Draft Read(const fs::path& drf) {
        Draft d;
        DBCB cb{};
        // When the draft cannot be opened the result is empty, so the later checks fail on missing
        // records.
        if (DB_OPEN_LONG(cb, drf.string()) != 0) return d;
        DB_EOF(cb);
        int32_t end = 1;
        // Records are visited by number from 1 up to, but not including, the value DB_RTN gives
        // after DB_EOF. A record whose read fails is skipped.
        DB_RTN(cb, end);
        for (int32_t i = 1; i < end; ++i) {
            DB_SEEK(cb, i);
            shape_rec r{};
            if (DB_READ_EX(cb, r) != 0) continue;
            if (r.head.pkd == PKD_Line) d.lines.push_back({r.line.xs, r.line.ys, r.line.xe, r.line.ye});
            if (r.head.pkd == PKD_STRING) {
                std::string text;
                DB_STR_READ(cb, text);
                d.texts.push_back(text);
            }
            if (r.head.pkd == PKD_FILL) {
                int32_t rest = 0;
                DB_REST_RECORD(cb, rest);
                std::vector<std::vector<double>> edges;
                // The rest of a fill record is read in steps of 50, the size passed to DB_GET. A
                // remainder shorter than 50 is not read, and edges that are not lines are dropped,
                // so a fill's edge count counts only its line edges.
                for (int32_t j = 0; j + 50 <= rest; j += 50) {
                    fill_dat f{};
                    DB_GET(cb, &f, 50);
                    if (f.bound_kind == PKD_Line)
                        edges.push_back({f.line.lxs, f.line.lys, f.line.lxe, f.line.lye});
                }
                d.fills.push_back(edges);
            }
        }
        DB_CLOSE(cb);
        return d;
    }
};

// A line of the block in the draft, either way round.
bool HasLine(const std::vector<std::vector<double>>& lines, const std::vector<double>& want, double tol) {
    // Each line compares its two end points with those wanted. near(a, b) takes the point at index
    // a of the draft line and the point at index b of the wanted line, and both x and y must be
    // within tol. For example, want {0,0,30,0} matches a draft line {30,0,0,0} through near(0,2)
    // and near(2,0).
    for (const auto& l : lines) {
        auto near = [&](int a, int b) {
            return std::fabs(l[a] - want[b]) <= tol && std::fabs(l[a + 1] - want[b + 1]) <= tol;
        };
        if ((near(0, 0) && near(2, 2)) || (near(0, 2) && near(2, 0))) return true;
    }
    // An empty list never matches.
    return false;
}

TEST_F(KarvoDxfInDimensions, EveryDimensionKindConvertsWithEitherDimensionOption) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const fs::path script = root_.path() / "dim.py";
    std::ofstream(script) << kMakeDimension;
    // Input conditions stored by a conversion and read by the next one. A --dimension-primitives
    // run stores option 0, so the file is removed before each option 1 run.
    const fs::path conditions = root_.DriveC() / "KARVO" / "DRFCNV" / "DXFIN.XXX";
    // Kind numbers: 1 point, 2 line, 3 arc, 6 polyline (the frame is one),
    // 7 text, 10 leader, 11 dimension, 12 angular dimension, 13 set, 16 fill.
    struct Case {
        const char* version;
        const char* kind;
        std::map<int, int> blocks;      // option 1: the block's contents
        std::map<int, int> primitives;  // option 0: the draft's dimension
    };
    // The frame polyline that every conversion adds. For an ordinate dimension with option 0 it is
    // all the draft holds.
    const std::map<int, int> frame = {{6, 1}};
    // Each map must equal Kinds() exactly, kind by kind, for the version and entity kind named.
    const Case cases[] = {
        {"R2000", "leader", {{6, 1}, {10, 1}}, {{6, 1}, {10, 1}}},
        {"R12",
         "linear",
         {{1, 3}, {2, 5}, {6, 1}, {7, 1}},
         {{2, 2}, {6, 1}, {7, 1}, {11, 1}, {13, 1}}},
        {"R2000",
         "linear",
         {{1, 3}, {2, 5}, {6, 1}, {7, 1}},
         {{2, 2}, {6, 1}, {7, 1}, {11, 1}, {13, 1}}},
        {"R12",
         "aligned",
         {{1, 3}, {2, 5}, {6, 1}, {7, 1}},
         {{2, 2}, {6, 1}, {7, 1}, {11, 1}, {13, 1}}},
        {"R2000",
         "aligned",
         {{1, 3}, {2, 5}, {6, 1}, {7, 1}},
         {{2, 2}, {6, 1}, {7, 1}, {11, 1}, {13, 1}}},
        {"R12",
         "angular",
         {{1, 4}, {2, 2}, {3, 1}, {6, 1}, {7, 1}, {16, 2}},
         {{2, 2}, {6, 1}, {7, 1}, {12, 1}, {13, 1}}},
        {"R2000",
         "angular",
         {{1, 4}, {2, 2}, {3, 1}, {6, 1}, {7, 1}, {16, 2}},
         {{2, 2}, {6, 1}, {7, 1}, {12, 1}, {13, 1}}},
        {"R12", "diameter", {{1, 2}, {2, 1}, {6, 2}, {7, 1}}, {{6, 1}, {7, 1}, {11, 1}, {13, 1}}},
        {"R2000", "diameter", {{1, 2}, {2, 1}, {6, 2}, {7, 1}}, {{6, 1}, {7, 1}, {11, 1}, {13, 1}}},
        {"R12", "radius", {{1, 2}, {2, 1}, {6, 2}, {7, 1}}, {{6, 1}, {7, 1}, {11, 3}, {13, 1}}},
        {"R2000", "radius", {{1, 2}, {2, 1}, {6, 2}, {7, 1}}, {{6, 1}, {7, 1}, {11, 3}, {13, 1}}},
        // An ordinate dimension has no form of the draft's own: with option 0 only the frame.
        {"R12", "ordinate-x", {{1, 3}, {2, 3}, {6, 1}, {7, 1}}, frame},
        {"R2000", "ordinate-x", {{1, 3}, {2, 3}, {6, 1}, {7, 1}}, frame},
        {"R12", "ordinate-y", {{1, 3}, {2, 3}, {6, 1}, {7, 1}}, frame},
        {"R2000", "ordinate-y", {{1, 3}, {2, 3}, {6, 1}, {7, 1}}, frame},
    };
    // One command builds every drawing. Each case appends its four arguments in the order the
    // script reads them, with names such as R12-linear.dxf and R12-linear.txt.
    std::string make = "'" + karvo_testing::Python3() + "' '" + script.string() + "'";
    for (const auto& c : cases) {
        const std::string stem = std::string(c.version) + "-" + c.kind;
        make += std::string(" ") + c.version + " " + c.kind + " '" + (root_.path() / (stem + ".dxf")).string() +
                "' '" + (root_.path() / (stem + ".txt")).string() + "'";
    }
    const int made = Tool(make);
    // Only 77, the script's failed import, skips the test; any other nonzero status fails it.
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.kind);
        const std::string stem = std::string(c.version) + "-" + c.kind;
        const fs::path dxf = root_.path() / (stem + ".dxf");
        const fs::path rows = root_.path() / (stem + ".txt");
        // Lines that ezdxf read from the block. Python's %r of a float, such as 30.0, reads back
        // with >>, and rows without four numbers are ignored.
        std::vector<std::vector<double>> want;
        {
            std::ifstream in(rows);
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream s(line);
                std::vector<double> v(4);
                if (s >> v[0] >> v[1] >> v[2] >> v[3]) want.push_back(v);
            }
        }
        const fs::path drf = root_.path() / (stem + ".drf");
        // Makes this run use the default conditions, which draw each dimension from its block, not
        // the option 0 the previous case's second run stored.
        fs::remove(conditions);
        ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
        EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
        // R2000 blocks of ezdxf hold their text as an MTEXT without rotation
        // or direction: it runs along x.
        EXPECT_EQ(Kinds(), c.blocks) << out_;
        // The block's lines come through the block work files, which keep 4 decimals.
        const auto lines = Read(drf).lines;
        // Every block line must be in the draft; extra draft lines are not checked here.
        for (const auto& w : want) {
            EXPECT_TRUE(HasLine(lines, w, 1e-4)) << w[0] << " " << w[1] << " " << w[2] << " " << w[3];
        }
        if (std::string(c.kind) != "leader") {
            // Without this, an empty rows file would leave the loop above checking nothing. Only
            // the leader is meant to have none.
            EXPECT_FALSE(want.empty());
        }

        // Same file again, now converted to the draft's own dimensions. The output draft is
        // overwritten.
        ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string(), "--dimension-primitives"}), 0)
            << out_;
        EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
        EXPECT_EQ(Kinds(), c.primitives) << out_;
    }
    // Leaves no stored conditions behind from the last --dimension-primitives run.
    fs::remove(conditions);
}

// GDAL writes OGR labels as MTEXT and brushed polygons as solid HATCHes.
TEST_F(KarvoDxfInDimensions, AnOgr2ogrFileOfLabelsAndFilledPolygons) {
    if (!fs::exists("/usr/bin/ogr2ogr")) GTEST_SKIP() << "GDAL is not installed";
    const fs::path json = root_.path() / "labels.geojson";
    // Two point labels with OGR_STYLE LABEL strings and two polygons with BRUSH fill colours. The
    // layer names come from the Layer property.
    std::ofstream(json) << R"json({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"Layer":"LABELS","OGR_STYLE":"LABEL(f:\"Arial\",t:\"STA 12\",s:2.5g,a:15,c:#ff0000)"},
 "geometry":{"type":"Point","coordinates":[15.5,25.25]}},
{"type":"Feature","properties":{"Layer":"LABELS","OGR_STYLE":"LABEL(t:\"B-7\",s:1.5g)"},
 "geometry":{"type":"Point","coordinates":[100,40]}},
{"type":"Feature","properties":{"Layer":"PARCELS","OGR_STYLE":"BRUSH(fc:#00ff00)"},"geometry":{"type":"Polygon",
 "coordinates":[[[10,10],[200,10],[200,150],[10,150],[10,10]]]}},
{"type":"Feature","properties":{"Layer":"PARCELS","OGR_STYLE":"BRUSH(fc:#0000ff)"},"geometry":{"type":"Polygon",
 "coordinates":[[[220,20],[260,20.5],[240,60.125],[220,20]]]}}]})json";
    const fs::path dxf = root_.path() / "labels.dxf";
    // ogr2ogr's messages on stderr are discarded; only its exit status counts.
    ASSERT_EQ(Tool("/usr/bin/ogr2ogr -f DXF '" + dxf.string() + "' '" + json.string() + "' 2>/dev/null"), 0);
    const fs::path drf = root_.path() / "labels.drf";
    ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
    EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
    // Each layer name of the GeoJSON must appear quoted, at the end of a line of the report.
    EXPECT_NE(out_.find(" \"LABELS\"\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find(" \"PARCELS\"\n"), std::string::npos) << out_;
    // The frame, the two labels and the two fills.
    EXPECT_EQ(Kinds(), (std::map<int, int>{{6, 1}, {7, 2}, {16, 2}})) << out_;
    const Draft d = Read(drf);
    std::vector<std::string> texts = d.texts;
    // Sorted so that the check does not depend on the order of the text records.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"B-7", "STA 12"}));
    // Polygon vertices without the repeated closing point, so each ring's size equals its number
    // of sides: 4 and 3.
    const std::vector<std::vector<double>> rings[] = {
        {{10, 10}, {200, 10}, {200, 150}, {10, 150}},
        {{220, 20}, {260, 20.5}, {240, 60.125}},
    };
    // The search below needs exactly two fills to tell them apart.
    ASSERT_EQ(d.fills.size(), 2u);
    for (const auto& ring : rings) {
        // The fill whose edges are the ring's sides, in either direction.
        bool found = false;
        for (const auto& edges : d.fills) {
            // A fill can match only when it has as many line edges as the ring has sides.
            if (edges.size() != ring.size()) continue;
            size_t matched = 0;
            for (size_t i = 0; i < ring.size(); ++i) {
                const auto& a = ring[i];
                // The wrap to index 0 adds the closing side. For the triangle that side is
                // (240,60.125) to (220,20).
                const auto& b = ring[(i + 1) % ring.size()];
                if (HasLine(edges, {a[0], a[1], b[0], b[1]}, 1e-6)) ++matched;
            }
            // A ring is found when every one of its sides is among that fill's edges, in either
            // direction.
            found = found || matched == ring.size();
        }
        EXPECT_TRUE(found) << ring[0][0] << " " << ring[0][1];
    }
}

}  // namespace
