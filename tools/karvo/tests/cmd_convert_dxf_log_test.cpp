// `karvo convert` on the DXF roads: per kind, how many elements the writer
// left out and the reader did not read or cut or left out, the message and
// file of a reader failure (a file that is no DXF, or is cut short), draft
// layer names kept apart through a round trip and for python3-ezdxf,
// draft2dxf in entity coordinates (--layer-coords), and a label GDAL
// writes with \U+XXXX escapes, read into the draft as code page 932 text and
// written back in versions 12, 13 and 14 to files that python3-ezdxf and
// GDAL's ogrinfo read with the same text (GDAL told the code page of versions
// 12 and 13, whose header name "dos932" it does not know).
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "karvo_run.h"
#include "win/sjis.h"
#include "karvo_testing/python.h"

namespace {

namespace fs = std::filesystem;

class KarvoDxfLog : public KarvoRun {
protected:
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
    static int Tool(const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    static std::string Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A new draft of A3 paper at `path` with layer 1 ("ROAD") drawn at
    // scale 1:2 and moved by (10, 20); `fill` adds its records.
    template <typename Fill>
    static void MakeDraft(const fs::path& path, Fill&& fill) {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, path.string(), 32000), 0);
        SET_PSIZE(cb, 0, 0, 420, 297);
        SET_PFRAME(cb, 0, 0, 420, 297);
        lay_trans t{0, 0, 500, 500, 0, 1, 1, 10, 20};
        DEF_LAYER(cb, 1, "ROAD", 1, 0, t);
        fill(cb);
        ASSERT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
    }
    static void Add(DBCB& cb, const shape_rec& r, std::string_view text = {}) {
        DB_EOF(cb);
        ASSERT_EQ(DB_WRITE_EX(cb, r), 0);
        if (!text.empty()) DB_STR_WRITE(cb, text);
        DB_SKP(cb);
    }
    // The values of group `code` in the ENTITIES section of a DXF text.
    static std::vector<std::string> EntityValues(const std::string& dxf, const std::string& code) {
        std::vector<std::string> lines, out;
        std::istringstream in(dxf);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        bool inside = false;
        for (size_t i = 0; i + 1 < lines.size(); i += 2) {
            std::string c = lines[i];
            c.erase(0, c.find_first_not_of(' '));
            if (c == "2" && lines[i + 1] == "ENTITIES") inside = true;
            if (c == "0" && lines[i + 1] == "ENDSEC") inside = false;
            if (inside && c == code) out.push_back(lines[i + 1]);
        }
        return out;
    }
};

// The writer counts, per kind, the records it has no DXF form for, and the
// reader the entities of kinds it does not draw: karvo prints them.
TEST_F(KarvoDxfLog, KindsLeftOutArePrintedWithTheirCounts) {
    const fs::path drf = root_.path() / "kinds.drf", dxf = root_.path() / "kinds.dxf";
    MakeDraft(drf, [](DBCB& cb) {
        shape_rec r{};
        r.pcircle = {{PKD_PNTCRC, 1, 1, 1}, {}, 3, 0, 5, 5, 2};  // painted circles: no DXF form
        Add(cb, r);
        Add(cb, r);
        r.arc2 = {{PKD_ARCH2, 1, 1, 1}, {}, 50, 50, 5, 0, 1.5, 1};  // an arc by centre: an ARC
        Add(cb, r);
    });
    ASSERT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string(), "--dxf-version", "14"}), 0) << out_;
    EXPECT_TRUE(Shows("result 0 OK\nnot written: kind 5: 2\n")) << out_;
    EXPECT_FALSE(Shows("kind 30")) << out_;
    EXPECT_EQ(EntityValues(Bytes(dxf), "0"), std::vector<std::string>{"ARC"});

    std::ofstream(dxf, std::ios::binary)
        << "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\n3DFACE\r\n8\r\n0\r\n0\r\n3DFACE\r\n8\r\n0\r\n0\r\nIMAGE\r\n"
           "8\r\n0\r\n"
           "0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n0\r\n11\r\n5\r\n21\r\n5\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), (root_.path() / "back.drf").string()}), 0) << out_;
    // Layer 0, which the file names without a LAYER table, is made (and told).
    EXPECT_TRUE(
        Shows("result 0 OK\nnote: 1 layer not in the LAYER table was made from the entities' names\n"
              "not read: 3DFACE: 2\nnot read: IMAGE: 1\n"))
        << out_;
}

// A file that is no DXF fails with the reader's input error; karvo prints
// the log's message and names the file given.
TEST_F(KarvoDxfLog, AFileThatIsNoDxfIsNamed) {
    const fs::path text = root_.path() / "parcels.csv";
    std::ofstream(text) << "parcel,area\n12-3,145.2\n";
    EXPECT_EQ(Run({"convert", "dxf2draft", text.string(), (root_.path() / "x.drf").string()}), 1);
    EXPECT_TRUE(Shows("result -1 file service code\n")) << out_;
    EXPECT_TRUE(
        Shows("message: " + sjis::ToUtf8("ＤＸＦファイルのセクションがないため読み込めません。") + "\n"))
        << out_;
    EXPECT_TRUE(Shows("file: " + text.string() + "\n")) << out_;
    EXPECT_FALSE(fs::exists(root_.path() / "x.drf"));
}

// --layer-coords gives draft2dxf the entity coordinates of each layer: a
// line on a layer drawn at 1:2 and moved by (10, 20) is written through the
// layer's transform; without it the paper coordinates are written.
TEST_F(KarvoDxfLog, LayerCoordinatesForDraftToDxf) {
    const fs::path drf = root_.path() / "coords.drf";
    MakeDraft(drf, [](DBCB& cb) {
        shape_rec r{};
        r.line = {{PKD_Line, 1, 1, 1}, {}, 30, 40, 50, 60};
        Add(cb, r);
    });
    double ex[2] = {}, ey[2] = {};
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG(cb, drf.string()), 0);
        TRNPE(cb, 1, 30, 40, ex[0], ey[0]);
        TRNPE(cb, 1, 50, 60, ex[1], ey[1]);
        DB_CLOSE(cb);
    }
    ASSERT_NE(ex[0], 30.0) << "the layer has a transform";
    struct Case {
        std::vector<std::string> options;
        double x0, y0, x1, y1;
    };
    const Case cases[] = {{{}, 30, 40, 50, 60}, {{"--layer-coords"}, ex[0], ey[0], ex[1], ey[1]}};
    for (const Case& c : cases) {
        const fs::path dxf = root_.path() / "coords.dxf";
        std::vector<std::string> args{"convert",    "draft2dxf",     drf.string(),
                                      dxf.string(), "--dxf-version", "14"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Run(args), 0) << out_;
        const std::string text = Bytes(dxf);
        const auto x = EntityValues(text, "10"), y = EntityValues(text, "20");
        const auto x1 = EntityValues(text, "11"), y1 = EntityValues(text, "21");
        ASSERT_EQ(x.size(), 1u) << text;
        EXPECT_NEAR(std::stod(x[0]), c.x0, 1e-6);
        EXPECT_NEAR(std::stod(y[0]), c.y0, 1e-6);
        EXPECT_NEAR(std::stod(x1[0]), c.x1, 1e-6);
        EXPECT_NEAR(std::stod(y1[0]), c.y1, 1e-6);
    }
    EXPECT_EQ(Run({"convert", "draft2vxr", drf.string(), "x.vxr", "--layer-coords"}), 2);
}

// A drawing of version 2018 (UTF-8) that ezdxf writes with what the reader
// cuts or leaves out: a hatch with a spline and an elliptic edge, a TEXT of
// 4,100 double-byte characters (8,200 bytes in code page 932) on a layer
// "測量", and two INSERTs of a block that is never defined.
constexpr const char* kLosses = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
doc = ezdxf.new("R2018")
doc.layers.add("\u6e2c\u91cf")
msp = doc.modelspace()
path = msp.add_hatch(color=1).paths.add_edge_path()
path.add_line((0, 0), (10, 0))
path.add_spline(control_points=[(10, 0), (12, 5), (10, 10)], knot_values=[0, 0, 0, 1, 1, 1], degree=2)
path.add_ellipse((5, 10), major_axis=(5, 0), ratio=0.5, start_angle=0, end_angle=180)
msp.add_text("\u5730" * 4100, dxfattribs={"height": 1, "layer": "\u6e2c\u91cf"})
msp.add_blockref("NOWHERE", (0, 0))
msp.add_blockref("NOWHERE", (5, 0))
doc.saveas(sys.argv[1])
)";

// What the reader cuts or leaves out of a drawing is printed with its count
// per kind; the conversion itself succeeds, and the new draft's Japanese
// layer name is shown as such.
TEST_F(KarvoDxfLog, WhatTheReaderCutsOrLeavesOutIsPrinted) {
    const fs::path script = root_.path() / "losses.py", dxf = root_.path() / "losses.dxf";
    std::ofstream(script) << kLosses;
    const int made =
        Tool("'" + karvo_testing::Python3() + "' '" + script.string() + "' '" + dxf.string() + "'");
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0);
    ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), (root_.path() / "losses.drf").string()}), 0) << out_;
    EXPECT_TRUE(Shows("result 0 OK\n")) << out_;
    for (const char* line : {"cut or left out (1): a TEXT of more than 8000 bytes is cut there\n",
                             "cut or left out (1): elliptic hatch edges that are no circle are left out\n",
                             "cut or left out (1): spline hatch edges are left out of their loop\n",
                             "cut or left out (2): unknown block [NOWHERE] is not drawn\n"})
        EXPECT_TRUE(Shows(line)) << line << out_;
    EXPECT_TRUE(Shows(" \"" + sjis::ToUtf8("測量") + "\"\n")) << out_;
}

// A file cut short fails with the reader's message and the file named; no
// draft is written.
TEST_F(KarvoDxfLog, AFileCutShortFailsAndIsNamed) {
    const fs::path dxf = root_.path() / "cut.dxf";
    std::ofstream(dxf, std::ios::binary) << "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\n0\r\n10\r\n0"
                                            "\r\n20\r\n0\r\n11\r\n5\r\n21\r\n5\r\n"
                                            "0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n";
    EXPECT_EQ(Run({"convert", "dxf2draft", dxf.string(), (root_.path() / "cut.drf").string()}), 1);
    EXPECT_TRUE(Shows("result -1 file service code\n")) << out_;
    EXPECT_TRUE(
        Shows("message: " + sjis::ToUtf8("ＤＸＦファイルが途中で切れているため読み込めません。") + "\n"))
        << out_;
    EXPECT_TRUE(Shows("file: " + dxf.string() + "\n")) << out_;
    EXPECT_FALSE(fs::exists(root_.path() / "cut.drf"));
}

// Draft layers whose names a reader would take for one (a layer named like
// another's generated name) stay two layers through --draft-layer-names and
// back: the later name gets a suffix.
TEST_F(KarvoDxfLog, DraftLayerNamesStayApartThroughARoundTrip) {
    const fs::path drf = root_.path() / "names.drf", dxf = root_.path() / "names.dxf";
    MakeDraft(drf, [](DBCB& cb) {
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb, 1, "LAYER002", 1, 0, t);
        DEF_LAYER(cb, 2, "", 1, 0, t);
        shape_rec r{};
        r.line = {{PKD_Line, 1, 1, 1}, {}, 0, 0, 10, 0};
        Add(cb, r);
        r.line = {{PKD_Line, 2, 1, 1}, {}, 0, 5, 10, 5};
        Add(cb, r);
    });
    ASSERT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string(), "--dxf-version", "14",
                   "--draft-layer-names"}),
              0)
        << out_;
    EXPECT_EQ(EntityValues(Bytes(dxf), "8"), (std::vector<std::string>{"LAYER002", "LAYER002_2"}));
    const fs::path back = root_.path() / "back.drf";
    ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), back.string()}), 0) << out_;
    DBCB cb{};
    ASSERT_EQ(DB_OPEN_LONG(cb, back.string()), 0);
    DB_EOF(cb);
    int32_t end = 1;
    DB_RTN(cb, end);
    std::vector<std::string> names;
    for (int32_t i = 1; i < end; ++i) {
        DB_SEEK(cb, i);
        shape_rec r{};
        if (DB_READ_EX(cb, r) != 0 || r.head.pkd != PKD_Line) continue;
        std::string name;
        int16_t group = 0, kei = 0, code = 1;
        lay_trans t{};
        REP_LAYER(cb, r.head.layno, name, group, kei, t, code);
        names.push_back(name.substr(0, name.find(' ')));
    }
    DB_CLOSE(cb);
    EXPECT_EQ(names, (std::vector<std::string>{"LAYER002", "LAYER002_2"}));
}

constexpr const char* kReadLayers = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("LINE"):
    print("LINE", e.dxf.layer)
for block in doc.blocks:
    if block.is_any_layout:
        continue
    for layer in sorted({e.dxf.layer for e in block}):
        print("BLOCK", layer)
for layer in doc.layers:
    print("LAYER", layer.dxf.name)
)";

// Draft layers named like another's generated name or like layer 0's
// generated name stay layers of their own for ezdxf: each line of the draft
// lies on a layer of the file's LAYER table that no other line shares, and
// no block entity either but for the definition points of a dimension block,
// whose layer DEFPOINTS a draft layer of that name keeps.
TEST_F(KarvoDxfLog, DraftLayerNamesStayApartForEzdxf) {
    const fs::path drf = root_.path() / "apart.drf", dxf = root_.path() / "apart.dxf";
    MakeDraft(drf, [](DBCB& cb) {
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb, 2, "LAYER005", 1, 0, t);
        DEF_LAYER(cb, 3, "DEFPOINTS", 1, 0, t);
        DEF_LAYER(cb, 4, "hojoso", 1, 0, t);
        DEF_LAYER(cb, 5, "", 1, 0, t);
        shape_rec r{};
        for (const int16_t layer : {0, 2, 3, 4, 5}) {
            r.line = {{PKD_Line, layer, 1, 1}, {}, 0, 10.0 * layer, 10, 10.0 * layer};
            Add(cb, r);
        }
        r.measure = {{PKD_SZLine, 1, 1, 1}, {}, 1, 3, 2.0, 0, 100, 20, 100};  // a DIMENSION and its block
        Add(cb, r);
    });
    ASSERT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string(), "--dxf-version", "14",
                   "--draft-layer-names"}),
              0)
        << out_;
    const fs::path script = root_.path() / "layers.py", read = root_.path() / "layers.txt";
    std::ofstream(script) << kReadLayers;
    const int code = Tool("'" + karvo_testing::Python3() + "' '" + script.string() + "' '" + dxf.string() +
                          "' > '" + read.string() + "'");
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0);
    std::map<std::string, std::vector<std::string>> seen;  // LINE, BLOCK, LAYER: the layer names
    std::istringstream in(Bytes(read));
    for (std::string kind, name; in >> kind >> name;) seen[kind].push_back(name);
    EXPECT_EQ(seen["LINE"],
              (std::vector<std::string>{"HOJOSO_2", "LAYER005", "DEFPOINTS", "hojoso", "LAYER005_2"}));
    ASSERT_NE(std::find(seen["BLOCK"].begin(), seen["BLOCK"].end(), "DEFPOINTS"), seen["BLOCK"].end())
        << "the dimension block holds its definition points";
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::map<std::string, int> lines, blocks, records;
    for (const auto& n : seen["LINE"]) ++lines[upper(n)];
    for (const auto& n : seen["BLOCK"]) ++blocks[upper(n)];
    for (const auto& n : seen["LAYER"]) ++records[upper(n)];
    for (const auto& [name, count] : lines) {
        EXPECT_EQ(count, 1) << name;
        EXPECT_EQ(records[name], 1) << name;
        if (name != "DEFPOINTS") {
            EXPECT_EQ(blocks.count(name), 0u) << name;
        }
    }
}

constexpr const char* kReadTexts = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    if e.dxftype() in ("TEXT", "MTEXT"):
        print(e.dxftype(), (e.dxf.text if e.dxftype() == "TEXT" else e.text).encode("cp932").hex())
)";

// GDAL writes a label as an MTEXT of \U+XXXX escapes ("\U+5730\U+756a\~12-3");
// it reaches the draft as the code page 932 text, and the DXF written back
// in each version holds that text for ezdxf and GDAL alike.
TEST_F(KarvoDxfLog, AGdalLabelWithEscapesComesBackAsItsText) {
    if (!fs::exists("/usr/bin/ogr2ogr") || !fs::exists("/usr/bin/ogrinfo"))
        GTEST_SKIP() << "GDAL is not installed";
    const std::string label = "地番 12-3";  // code page 932 bytes
    const std::string utf8 = sjis::ToUtf8(label);
    const fs::path csv = root_.path() / "label.csv", dxf = root_.path() / "label.dxf";
    std::ofstream(csv) << "WKT,OGR_STYLE\n\"POINT (100 200)\",\"LABEL(f:\"\"Arial\"\",t:\"\"" << utf8
                       << "\"\",s:2.5g)\"\n";
    ASSERT_EQ(Tool("/usr/bin/ogr2ogr -f DXF '" + dxf.string() + "' '" + csv.string() +
                   "' -oo GEOM_POSSIBLE_NAMES=WKT 2>/dev/null"),
              0);
    ASSERT_NE(Bytes(dxf).find("\\U+5730"), std::string::npos) << "GDAL escapes the label";
    const fs::path drf = root_.path() / "label.drf";
    ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG(cb, drf.string()), 0);
        DB_EOF(cb);
        int32_t end = 1;
        DB_RTN(cb, end);
        std::vector<std::string> texts;
        for (int32_t i = 1; i < end; ++i) {
            DB_SEEK(cb, i);
            shape_rec r{};
            if (DB_READ_EX(cb, r) != 0 || r.head.pkd != PKD_STRING) continue;
            std::string t;
            DB_STR_READ(cb, t);
            texts.push_back(t);
        }
        DB_CLOSE(cb);
        EXPECT_EQ(texts, std::vector<std::string>{label});
    }
    const fs::path script = root_.path() / "texts.py";
    std::ofstream(script) << kReadTexts;
    std::string hex;
    for (unsigned char c : label) {
        const char* d = "0123456789abcdef";
        hex += d[c >> 4];
        hex += d[c & 15];
    }
    for (const char* version : {"12", "13", "14"}) {
        SCOPED_TRACE(version);
        const fs::path back = root_.path() / (std::string("back") + version + ".dxf");
        ASSERT_EQ(Run({"convert", "draft2dxf", drf.string(), back.string(), "--dxf-version", version}), 0)
            << out_;
        const fs::path read = root_.path() / "read.txt";
        const int ezdxf = Tool("'" + karvo_testing::Python3() + "' '" + script.string() + "' '" + back.string() + "' > '" +
                               read.string() + "'");
        if (ezdxf != 77) {
            ASSERT_EQ(ezdxf, 0);
            EXPECT_EQ(Bytes(read), "TEXT " + hex + "\n");
        }
        // GDAL knows the code page of version 14's header ("ANSI_932") but
        // not the name versions 12 and 13 carry ("dos932"): it is told.
        const std::string encoding = std::string(version) == "14" ? "" : " --config DXF_ENCODING CP932";
        ASSERT_EQ(Tool("/usr/bin/ogrinfo -ro -al" + encoding + " '" + back.string() + "' > '" +
                       read.string() + "' 2>&1"),
                  0);
        EXPECT_NE(Bytes(read).find("Text (String) = " + utf8 + "\n"), std::string::npos) << Bytes(read);
    }
}

// A drawing as ezdxf writes it by default for R2000 (ANSI_1252), without
// its last "EOF" pair: five layers whose names share their first 16 bytes,
// a TEXT with a degree sign, ARCs of a whole turn and of none, and a
// pattern hatch with an island.
constexpr const char* kDefaults = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
doc = ezdxf.new("R2000")
msp = doc.modelspace()
for i, tail in enumerate(["\u7dda", "\u6587\u5b57", "\u5bf8\u6cd5", "\u30cf\u30c3\u30c1", ""]):
    name = "C-\u5efa\u7269-\u65e2\u8a2d-\u5916\u5f62" + tail
    doc.layers.add(name)
    msp.add_line((0, i), (5, i), dxfattribs={"layer": name})
msp.add_text("45\u00b030\u2032", dxfattribs={"height": 1})
msp.add_arc((0, 0), 3, 0, 360)
msp.add_arc((0, 0), 3, 30, 30)
hatch = msp.add_hatch()
hatch.set_pattern_fill("ANSI31", scale=0.5)
hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
hatch.paths.add_polyline_path([(3, 3), (7, 3), (7, 7), (3, 7)], is_closed=True, flags=16)
doc.saveas(sys.argv[1])
lines = open(sys.argv[1], "rb").read().split(b"\n")
while lines and lines[-1].strip() == b"":
    lines.pop()
assert lines[-1].strip() == b"EOF"
open(sys.argv[1], "wb").write(b"\n".join(lines[:-2]) + b"\n")
)";

// What the reader made of such a drawing is printed: a note that the file
// had no EOF and one on the code page its texts were read in, then what it
// cut or left out: the layer names cut (kept apart), the ARC of no sweep,
// the pattern hatch read as solid and its island filled. The whole turn is
// a circle, and the five layers stay five.
TEST_F(KarvoDxfLog, WhatTheReaderMadeOfADrawingIsPrinted) {
    const fs::path script = root_.path() / "defaults.py", dxf = root_.path() / "defaults.dxf";
    std::ofstream(script) << kDefaults;
    const int made =
        Tool("'" + karvo_testing::Python3() + "' '" + script.string() + "' '" + dxf.string() + "'");
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0);
    const fs::path drf = root_.path() / "defaults.drf";
    ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
    for (const char* line : {"result 0 OK\n",
                             "note: the file has no EOF after its last section; read whole\n",
                             "note: texts and names read in code page 1252 ($DWGCODEPAGE)\n",
                             "cut or left out (4): layer names are cut to the draft's 16 bytes, kept apart\n",
                             "cut or left out (1): ARCs whose start and end angles are alike are left out\n",
                             "cut or left out (1): pattern hatches are read as solid fills\n",
                             "cut or left out (1): hatch islands are read as fills of their own\n"})
        EXPECT_TRUE(Shows(line)) << line << out_;
    DBCB cb{};
    ASSERT_EQ(DB_OPEN_LONG(cb, drf.string()), 0);
    DB_EOF(cb);
    int32_t end = 1;
    DB_RTN(cb, end);
    std::set<int16_t> line_layers;
    int circles = 0;
    std::string text;
    for (int32_t i = 1; i < end; ++i) {
        DB_SEEK(cb, i);
        shape_rec r{};
        if (DB_READ_EX(cb, r) != 0) continue;
        if (r.head.pkd == PKD_Line) line_layers.insert(r.head.layno);
        if (r.head.pkd == PKD_Circle) ++circles;
        if (r.head.pkd == PKD_STRING) DB_STR_READ(cb, text);
    }
    DB_CLOSE(cb);
    EXPECT_EQ(line_layers.size(), 5u);
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(text, "45°30′");
}

}  // namespace
