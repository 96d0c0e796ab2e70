// Drafts made from DXF files through to SXF with the project's own tools, as
// a user runs them: `karvo draft sample`, `karvo convert draft2dxf` and
// `dxf2draft`, then `karvo sxf` to SFC and to P21. Such a draft has no width
// table and BYLAYER pens; every line, arc, circle, polyline and text of it
// must reach both files (counted against `karvo draft dump` by the
// independent checker), and the SXF library must refuse nothing.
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
#include "sfc_checker.h"
#include "win/profile.h"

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

// Three LINEs in colour 0 (BYBLOCK), 256 (BYLAYER) and 7, and a TEXT in
// BYLAYER: the draft made of them gives their pens no width, and two of them
// a pen it does not know. All four are in the SFC, and the report says how
// their colour and width were chosen.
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
    EXPECT_EQ(sfc.counts,
              (std::map<std::string, int>{
                  {"drawing_sheet_feature", 1}, {"line_feature", 3}, {"text_string_feature", 1}}));
    EXPECT_EQ(sfc.texts, std::vector<std::string>{"ABC"});
    win::Profile ini;
    ASSERT_TRUE(ini.Load(Work() / "cSFC.ini"));
    EXPECT_EQ(ini.Get("USER", "COLOR_1"),
              "ペンが定義されていない図形は、層の色(層が無い時は｢1.black｣)で出力します。");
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
    // The SFC's layer names in their order, and the layer of each line.
    const std::string sfc = ReadText(Work() / "l.SFC");
    static const std::regex layer(R"re(^#\d+ = layer_feature\(\\'(.*)\\','\d+'\)$)re");
    static const std::regex line(R"re(^#\d+ = line_feature\('(\d+)',.*$)re");
    std::vector<std::string> layers;
    std::set<std::string> used;
    std::istringstream in(sfc);
    std::vector<int> line_layers;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::smatch m;
        if (std::regex_match(l, m, layer)) layers.push_back(m[1]);
        if (std::regex_match(l, m, line)) line_layers.push_back(std::stoi(m[1]));
    }
    ASSERT_EQ(line_layers.size(), 5u) << sfc;
    for (const int k : line_layers) {
        ASSERT_GE(k, 1);
        ASSERT_LE(static_cast<size_t>(k), layers.size());
        used.insert(layers[static_cast<size_t>(k) - 1]);
    }
    EXPECT_EQ(used.size(), 5u) << sfc;
}

}  // namespace
