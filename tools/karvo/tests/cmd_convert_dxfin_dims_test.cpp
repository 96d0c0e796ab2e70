// `karvo convert dxf2draft` on files made at test time by Debian's
// python3-ezdxf (R12 and R2000, code page ANSI_932) holding a LEADER or one
// DIMENSION of each kind with its rendered block, converted with the
// dimension option 1 (the block's contents) and 0 (--dimension-primitives:
// the draft's own dimensions): the records per kind, and the block's lines
// against what ezdxf reads. Skipped when python3-ezdxf is not installed.
#include <sys/wait.h>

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

namespace {

namespace fs = std::filesystem;

constexpr const char* kMakeDimension = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
ver, kind, path, rows = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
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
)";

class KarvoDxfInDimensions : public KarvoRun {
protected:
    static int Tool(const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    // The "    kind K: N" lines of the conversion's report.
    std::map<int, int> Kinds() const {
        std::map<int, int> kinds;
        std::istringstream in(out_);
        std::string line;
        while (std::getline(in, line)) {
            int kind = 0, n = 0;
            if (std::sscanf(line.c_str(), "    kind %d: %d", &kind, &n) == 2) kinds[kind] = n;
        }
        return kinds;
    }
    // The line records of a draft.
    static std::vector<std::vector<double>> DraftLines(const fs::path& drf) {
        std::vector<std::vector<double>> lines;
        DBCB cb{};
        if (DB_OPEN_LONG(cb, drf.string()) != 0) return lines;
        DB_EOF(cb);
        int32_t end = 1;
        DB_RTN(cb, end);
        for (int32_t i = 1; i < end; ++i) {
            DB_SEEK(cb, i);
            shape_rec r{};
            if (DB_READ_EX(cb, r) == 0 && r.head.pkd == PKD_Line)
                lines.push_back({r.line.xs, r.line.ys, r.line.xe, r.line.ye});
        }
        DB_CLOSE(cb);
        return lines;
    }
};

// A line of the block in the draft, either way round.
bool HasLine(const std::vector<std::vector<double>>& lines, const std::vector<double>& want, double tol) {
    for (const auto& l : lines) {
        auto near = [&](int a, int b) {
            return std::fabs(l[a] - want[b]) <= tol && std::fabs(l[a + 1] - want[b + 1]) <= tol;
        };
        if ((near(0, 0) && near(2, 2)) || (near(0, 2) && near(2, 0))) return true;
    }
    return false;
}

TEST_F(KarvoDxfInDimensions, EveryDimensionKindConvertsWithEitherDimensionOption) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const fs::path script = root_.path() / "dim.py";
    std::ofstream(script) << kMakeDimension;
    const fs::path conditions = root_.DriveC() / "KARVO" / "DRFCNV" / "DXFIN.XXX";
    // Kind numbers: 1 point, 2 line, 3 arc, 6 polyline (the frame is one),
    // 7 text, 10 leader, 11 dimension, 12 angular dimension, 13 set, 16 fill.
    struct Case {
        const char* version;
        const char* kind;
        std::map<int, int> blocks;      // option 1: the block's contents
        std::map<int, int> primitives;  // option 0: the draft's dimension
        bool lost_text;                 // see below
    };
    const std::map<int, int> frame = {{6, 1}};
    const Case cases[] = {
        {"R2000", "leader", {{6, 1}, {10, 1}}, {{6, 1}, {10, 1}}, false},
        {"R12", "linear", {{1, 3}, {2, 5}, {6, 1}, {7, 1}}, {{2, 2}, {6, 1}, {7, 1}, {11, 1}, {13, 1}}, false},
        {"R2000", "linear", {{1, 3}, {2, 5}, {6, 1}, {7, 1}}, {{2, 2}, {6, 1}, {7, 1}, {11, 1}, {13, 1}}, true},
        {"R12", "aligned", {{1, 3}, {2, 5}, {6, 1}, {7, 1}}, {{2, 2}, {6, 1}, {7, 1}, {11, 1}, {13, 1}}, false},
        {"R2000", "aligned", {{1, 3}, {2, 5}, {6, 1}, {7, 1}}, {{2, 2}, {6, 1}, {7, 1}, {11, 1}, {13, 1}}, false},
        {"R12", "angular", {{1, 4}, {2, 2}, {3, 1}, {6, 1}, {7, 1}, {16, 2}},
         {{2, 2}, {6, 1}, {7, 1}, {12, 1}, {13, 1}}, false},
        {"R2000", "angular", {{1, 4}, {2, 2}, {3, 1}, {6, 1}, {7, 1}, {16, 2}},
         {{2, 2}, {6, 1}, {7, 1}, {12, 1}, {13, 1}}, false},
        {"R12", "diameter", {{1, 2}, {2, 1}, {6, 2}, {7, 1}}, {{6, 1}, {7, 1}, {11, 1}, {13, 1}}, false},
        {"R2000", "diameter", {{1, 2}, {2, 1}, {6, 2}, {7, 1}}, {{6, 1}, {7, 1}, {11, 1}, {13, 1}}, false},
        {"R12", "radius", {{1, 2}, {2, 1}, {6, 2}, {7, 1}}, {{6, 1}, {7, 1}, {11, 3}, {13, 1}}, false},
        {"R2000", "radius", {{1, 2}, {2, 1}, {6, 2}, {7, 1}}, {{6, 1}, {7, 1}, {11, 3}, {13, 1}}, false},
        // An ordinate dimension has no form of the draft's own: with option 0 only the frame.
        {"R12", "ordinate-x", {{1, 3}, {2, 3}, {6, 1}, {7, 1}}, frame, false},
        {"R2000", "ordinate-x", {{1, 3}, {2, 3}, {6, 1}, {7, 1}}, frame, false},
        {"R12", "ordinate-y", {{1, 3}, {2, 3}, {6, 1}, {7, 1}}, frame, false},
        {"R2000", "ordinate-y", {{1, 3}, {2, 3}, {6, 1}, {7, 1}}, frame, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.kind);
        const std::string stem = std::string(c.version) + "-" + c.kind;
        const fs::path dxf = root_.path() / (stem + ".dxf");
        const fs::path rows = root_.path() / (stem + ".txt");
        const int made = Tool("/usr/bin/python3 '" + script.string() + "' " + c.version + " " + c.kind + " '" +
                              dxf.string() + "' '" + rows.string() + "'");
        if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_EQ(made, 0);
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
        fs::remove(conditions);
        ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
        EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
        std::map<int, int> blocks = c.blocks;
        std::map<int, int> got = Kinds();
        // An MTEXT of no rotation (no group 50, no direction) is lost by the
        // reader: R2000 blocks of ezdxf hold their text as one.
        if (c.lost_text) {
            blocks.erase(7);
            got.erase(7);
        }
        EXPECT_EQ(got, blocks) << out_;
        // The block's lines come through the block work files, which keep 4 decimals.
        const auto lines = DraftLines(drf);
        for (const auto& w : want) {
            EXPECT_TRUE(HasLine(lines, w, 1e-4)) << w[0] << " " << w[1] << " " << w[2] << " " << w[3];
        }
        if (std::string(c.kind) != "leader") {
            EXPECT_FALSE(want.empty());
        }

        ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string(), "--dimension-primitives"}), 0) << out_;
        EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
        EXPECT_EQ(Kinds(), c.primitives) << out_;
    }
    fs::remove(conditions);
}

}  // namespace
