// Drafts made from DXF files through to SXF with the project's own tools, as
// a user runs them: `karvo draft sample`, `karvo convert draft2dxf` and
// `dxf2draft`, then `karvo sxf` to SFC and to P21. Such a draft has no width
// table and BYLAYER pens; every line, arc, circle, polyline and text of it
// must reach both files (counted against `karvo draft dump` by the
// independent checker), and the SXF library must refuse nothing.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "karvo_testing/python.h"
#include "sfc_checker.h"
#include "win/profile.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The draft kinds the SXF file must hold one feature for each of, by the
// keyword of that feature.
const std::map<int, std::string> kFeatureOfKind = {{2, "line_feature"},
                                                   {3, "arc_feature"},
                                                   {4, "circle_feature"},
                                                   {6, "polyline_feature"},
                                                   {7, "text_string_feature"}};

// What the dump says of a draft: its records by kind (of the kinds above) and its texts.
struct DraftContent {
    std::map<std::string, int> counts;
    std::vector<std::string> texts;
};

DraftContent FromDump(const std::string& dump) {
    DraftContent c;
    static const std::regex record(R"re(^#\d+ .*? \((\d+)\) layer -?\d+ pen -?\d+ .*?(?: text "(.*)")?$)re");
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, record)) continue;
        auto kind = kFeatureOfKind.find(std::stoi(m[1]));
        if (kind == kFeatureOfKind.end()) continue;
        ++c.counts[kind->second];
        if (kind->first == 7) c.texts.push_back(m[2]);
    }
    return c;
}

// The same read from an SFC or P21 file by the independent checker (texts in UTF-8).
DraftContent FromSxf(const fs::path& file, const fs::path& scratch) {
    DraftContent c;
    win::ProgramRun run;
    run.argv = {"/usr/bin/python3", SXF_CHECKER, "--content", file.string()};
    run.stdout_file = scratch;
    EXPECT_EQ(win::RunProgram(run), 0) << ReadText(scratch);
    std::istringstream in(ReadText(scratch));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("count ", 0) == 0) {
            size_t blank = line.rfind(' ');
            c.counts[line.substr(6, blank - 6)] = std::stoi(line.substr(blank + 1));
        } else if (line.rfind("text ", 0) == 0) {
            c.texts.push_back(line.substr(5));
        }
    }
    return c;
}

// The names of the layers an SFC file puts its line and text features on,
// one per feature in file order ("?" for a code no layer feature has).
std::vector<std::string> SfcFigureLayers(const std::string& sfc) {
    static const std::regex layer(R"re(^#\d+ = layer_feature\(\\'(.*)\\','\d+'\)$)re");
    static const std::regex figure(R"re(^#\d+ = (?:line|text_string)_feature\('(\d+)',.*$)re");
    std::vector<std::string> layers, found;
    std::istringstream in(sfc);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::smatch m;
        if (std::regex_match(l, m, layer)) layers.push_back(m[1]);
        if (std::regex_match(l, m, figure)) {
            const size_t k = std::stoul(m[1]);
            found.push_back(k >= 1 && k <= layers.size() ? layers[k - 1] : "?");
        }
    }
    return found;
}

class KarvoSxfChain : public KarvoRun {
protected:
    fs::path Work() const { return root_.path() / "work"; }
    // Converts the draft to SFC and P21 with `karvo sxf`; the report of each
    // says the library refused nothing, and the checker accepts both files
    // and finds them alike.
    void ToSxf(const std::string& draft) {
        for (const char* format : {"SFC", "P21"}) {
            SCOPED_TRACE(format);
            const std::string report = draft + format + ".ini";
            ASSERT_EQ(Run({"sxf", draft + ".drf", draft + "." + format, std::string("-F") + format,
                           "-L" + report, "-NT"}),
                      0)
                << out_;
            win::Profile ini;
            ASSERT_TRUE(ini.Load(Work() / report));
            EXPECT_FALSE(ini.Get("USER", "REFUSED_1")) << ini.Get("USER", "REFUSED_1").value_or("");
            for (const std::string& key : ini.Keys("LIBRARY")) {
                const std::string line = ini.Get("LIBRARY", key).value_or("");
                EXPECT_NE(line.rfind("error", 0), 0u) << line;
            }
        }
        EXPECT_EQ(sxflib_test::PairCheckerFaults(Work() / (draft + ".SFC"), Work() / (draft + ".P21"),
                                                 Work() / "pair.txt"),
                  "");
    }
};

// The sample draft through DXF and back: the draft has no widths and pens
// the DXF's colours gave; each of its lines, arcs, circles, polylines and
// texts is in the SFC and, alike, in the P21 file. The files hold more of
// some kinds than the draft (a plot mark and a circled text are drawn with
// lines, circles and a text of their own), never fewer.
TEST_F(KarvoSxfChain, SampleThroughDxfReachesSfcAndP21Whole) {
    ASSERT_EQ(Run({"draft", "sample", "s.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", "s.drf", "s.dxf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "dxf2draft", "s.dxf", "d.drf"}), 0) << out_;
    ASSERT_EQ(Run({"draft", "dump", "d.drf"}), 0) << out_;
    ASSERT_NE(out_.find("widths: 0,"), std::string::npos) << out_;
    const DraftContent draft = FromDump(out_);
    for (const auto& [kind, feature] : kFeatureOfKind) EXPECT_GT(draft.counts.count(feature), 0u) << feature;
    ToSxf("d");
    const DraftContent sfc = FromSxf(Work() / "d.SFC", Work() / "content.txt");
    for (const auto& [feature, n] : draft.counts) {
        const auto it = sfc.counts.find(feature);
        EXPECT_GE(it == sfc.counts.end() ? 0 : it->second, n) << feature;
    }
    for (const std::string& text : draft.texts)
        EXPECT_NE(std::find(sfc.texts.begin(), sfc.texts.end(), text), sfc.texts.end()) << text;
}

// What a conversion replaced or left out, which the report's user section
// holds, is shown by `karvo sxf` too, each line as the report has it.
TEST_F(KarvoSxfChain, TheReportsUserLinesAreShown) {
    ASSERT_EQ(Run({"draft", "sample", "s.drf"}), 0) << out_;
    ASSERT_EQ(Run({"sxf", "s.drf", "s.SFC", "-FSFC", "-Lrep.ini", "-NT"}), 0) << out_;
    win::Profile ini;
    ASSERT_TRUE(ini.Load(Work() / "rep.ini"));
    const auto keys = ini.Keys("USER");
    ASSERT_FALSE(keys.empty());
    EXPECT_NE(out_.find("sxfexport: the report rep.ini says (" + std::to_string(keys.size()) + "):\n"),
              std::string::npos)
        << out_;
    for (const std::string& key : keys)
        EXPECT_NE(out_.find("  " + sjis::ToUtf8(ini.Get("USER", key).value_or("")) + "\n"), std::string::npos)
            << key << "\n"
            << out_;
    // A report the run cannot write is told, and the run is no success; an
    // earlier report of that name is not shown as this run's.
    EXPECT_EQ(Run({"sxf", "s.drf", "s.SFC", "-FSFC", "-Lnone/rep.ini", "-NT"}), 1) << out_;
    EXPECT_NE(out_.find("sxfexport: the report none/rep.ini was not written\n"), std::string::npos) << out_;
    fs::create_directories(Work() / "ro");
    fs::copy_file(Work() / "rep.ini", Work() / "ro" / "rep.ini");
    fs::permissions(Work() / "ro", fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(Work() / "ro" / "rep.ini", fs::perms::owner_write, fs::perm_options::remove);
    const int status = Run({"sxf", "s.drf", "s.SFC", "-FSFC", "-Lro/rep.ini", "-NT"});
    fs::permissions(Work() / "ro", fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(Work() / "ro" / "rep.ini", fs::perms::owner_write, fs::perm_options::add);
    if (::geteuid() != 0) {  // root writes whatever the permissions say
        EXPECT_EQ(status, 1) << out_;
        EXPECT_NE(out_.find("sxfexport: the report ro/rep.ini was not written\n"), std::string::npos) << out_;
        EXPECT_EQ(out_.find("says ("), std::string::npos) << out_;
    }
}

// Three LINEs in colour 0 (BYBLOCK), 256 (BYLAYER) and 7, and a TEXT in
// BYLAYER, on layer 0 of a file without a LAYER table: the layer is made in
// colour 7, so the draft gives all four pen 7 and no width. All four are in
// the SFC on that layer, and the report says how their colour and width
// were chosen.
TEST_F(KarvoSxfChain, LinesOfEveryColourOfADxfReachTheSfc) {
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int colour : {0, 256, 7}) {
        dxf += "0\nLINE\n8\n0\n62\n" + std::to_string(colour) + "\n10\n0.0\n20\n" + std::to_string(colour) +
               ".0\n11\n10.0\n21\n" + std::to_string(colour) + ".0\n";
    }
    dxf += "0\nTEXT\n8\n0\n10\n0.0\n20\n300.0\n40\n2.5\n1\nABC\n0\nENDSEC\n0\nEOF\n";
    fs::create_directories(Work());
    std::ofstream(Work() / "c.dxf", std::ios::binary) << dxf;
    ASSERT_EQ(Run({"convert", "dxf2draft", "c.dxf", "c.drf"}), 0) << out_;
    ToSxf("c");
    const DraftContent sfc = FromSxf(Work() / "c.SFC", Work() / "content.txt");
    EXPECT_EQ(sfc.counts, (std::map<std::string, int>{{"drawing_sheet_feature", 1},
                                                      {"line_feature", 3},
                                                      {"sfig_locate_feature", 1},
                                                      {"sfig_org_feature", 1},
                                                      {"text_string_feature", 1}}));
    EXPECT_EQ(sfc.texts, std::vector<std::string>{"ABC"});
    win::Profile ini;
    ASSERT_TRUE(ini.Load(Work() / "cSFC.ini"));
    EXPECT_EQ(ini.Get("USER", "COLOR_1"),
              "色が定義されていないペン｢7｣の図形は、ペン番号をDXFの色番号として、その色で出力します。");
    EXPECT_EQ(ini.Get("USER", "LINEWIDTH_1"),
              "線幅が定義されていないペンの線幅は｢1.0.13｣の線幅で出力します。");
}

// Five DXF layers whose names share their first 16 bytes, a LINE on each:
// the draft made of them has five layers of five names, and so the SFC has
// five layers, each line on its own.
TEST_F(KarvoSxfChain, LayersOfOneLongPrefixStayFiveSxfLayers) {
    const std::vector<std::string> names{"C-建物-既設-外形線", "C-建物-既設-外形文字", "C-建物-既設-外形寸法",
                                         "S-道路-計画-中心線", "S-道路-計画-中心線番号"};
    std::string dxf = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (const auto& n : names) dxf += "0\nLAYER\n2\n" + n + "\n62\n7\n70\n0\n";
    dxf += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (size_t i = 0; i < names.size(); ++i)
        dxf += "0\nLINE\n8\n" + names[i] + "\n10\n0.0\n20\n" + std::to_string(10 * i) + ".0\n11\n50.0\n21\n" +
               std::to_string(10 * i) + ".0\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    fs::create_directories(Work());
    std::ofstream(Work() / "l.dxf", std::ios::binary) << dxf;
    ASSERT_EQ(Run({"convert", "dxf2draft", "l.dxf", "l.drf"}), 0) << out_;
    EXPECT_NE(out_.find("cut or left out (5): layer names are cut to the draft's 16 bytes, kept apart\n"),
              std::string::npos)
        << out_;
    ToSxf("l");
    // The layer of each line.
    const std::string sfc = ReadText(Work() / "l.SFC");
    const std::vector<std::string> line_layers = SfcFigureLayers(sfc);
    ASSERT_EQ(line_layers.size(), 5u) << sfc;
    EXPECT_EQ(std::count(line_layers.begin(), line_layers.end(), "?"), 0) << sfc;
    const std::set<std::string> used(line_layers.begin(), line_layers.end());
    EXPECT_EQ(used.size(), 5u) << sfc;
}

// Writes with ezdxf an R2018 drawing of four LINEs on layers never added to
// its LAYER table (make FILE), or prints how many layers the LINEs and TEXTs
// of a DXF file's model space lie on (count FILE [ENCODING]).
constexpr const char* kEntityLayers = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
if sys.argv[1] == "make":
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    for i, name in enumerate(["\u5883\u754c\u7dda", "\u5efa\u7269", "\u9053\u8def\u4e2d\u5fc3\u7dda", "\u8868\u793a"]):
        msp.add_line((0, 10 * i), (50, 10 * i), dxfattribs={"layer": name})
    doc.saveas(sys.argv[2])
else:
    doc = ezdxf.readfile(sys.argv[2], encoding=sys.argv[3] if len(sys.argv) > 3 else None)
    print(len({e.dxf.layer for e in doc.modelspace().query("LINE TEXT")}))
)";

// Layers that entities name and no LAYER table lists: in a drawing ezdxf
// writes without adding its layers, and in an entities-only R12 file (no
// HEADER, no TABLES, code page 932) of three layers, two of whose names
// share their first 16 bytes. The reader makes each layer and says so; the
// draft written back with its layer names has as many layers as ezdxf
// counts in the input, and so has the SFC.
TEST_F(KarvoSxfChain, LayersOnlyEntitiesNameStayLayersThroughDxfAndSxf) {
    fs::create_directories(Work());
    const fs::path script = Work() / "layers.py";
    std::ofstream(script) << kEntityLayers;
    auto python = [&](const std::vector<std::string>& args, std::string& out) {
        win::ProgramRun run;
        run.argv = {karvo_testing::Python3(), script.string()};
        run.argv.insert(run.argv.end(), args.begin(), args.end());
        run.stdout_file = Work() / "python.txt";
        const int code = win::RunProgram(run);
        out = ReadText(Work() / "python.txt");
        return code;
    };
    std::string out;
    const int made = python({"make", (Work() / "ez.dxf").string()}, out);
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0) << out;
    std::string r12 = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    const std::vector<std::string> names{"境界点-既設-表示名称", "境界点-既設-表示記号", "道路中心線ソ"};
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string y = std::to_string(10 * i);
        r12 += "0\r\nLINE\r\n8\r\n" + names[i] + "\r\n10\r\n0\r\n20\r\n" + y + "\r\n11\r\n50\r\n21\r\n" + y +
               "\r\n";
        r12 += "0\r\nTEXT\r\n8\r\n" + names[i] + "\r\n10\r\n0\r\n20\r\n" + y + ".5\r\n40\r\n2\r\n1\r\n表" +
               names[i] + "\r\n";
    }
    r12 += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    std::ofstream(Work() / "r12.dxf", std::ios::binary) << r12;
    struct Case {
        const char* name;
        const char* encoding;  // of the input, for ezdxf
        size_t layers, figures;
    };
    for (const Case& c : {Case{"ez", "", 4, 4}, Case{"r12", "cp932", 3, 6}}) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        std::vector<std::string> count{"count", (Work() / (name + ".dxf")).string()};
        if (*c.encoding) count.push_back(c.encoding);
        ASSERT_EQ(python(count, out), 0) << out;
        ASSERT_EQ(out, std::to_string(c.layers) + "\n");
        ASSERT_EQ(Run({"convert", "dxf2draft", name + ".dxf", name + ".drf"}), 0) << out_;
        EXPECT_NE(out_.find("note: " + std::to_string(c.layers) +
                            " layers not in the LAYER table were made from the entities' names\n"),
                  std::string::npos)
            << out_;
        ASSERT_EQ(Run({"convert", "draft2dxf", name + ".drf", name + "_back.dxf", "--dxf-version", "14",
                       "--draft-layer-names"}),
                  0)
            << out_;
        ASSERT_EQ(python({"count", (Work() / (name + "_back.dxf")).string()}, out), 0) << out;
        EXPECT_EQ(out, std::to_string(c.layers) + "\n");
        ToSxf(name);
        const std::string sfc = ReadText(Work() / (name + ".SFC"));
        const std::vector<std::string> figure_layers = SfcFigureLayers(sfc);
        ASSERT_EQ(figure_layers.size(), c.figures) << sfc;
        EXPECT_EQ(std::count(figure_layers.begin(), figure_layers.end(), "?"), 0) << sfc;
        EXPECT_EQ(std::set<std::string>(figure_layers.begin(), figure_layers.end()).size(), c.layers) << sfc;
    }
}

}  // namespace
