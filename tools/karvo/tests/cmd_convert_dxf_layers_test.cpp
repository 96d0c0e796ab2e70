// `karvo convert dxf2draft` and the layers of a DXF file: layers that only
// entities name (files of entities only, tables that list some layers, the
// drawings ezdxf writes without adding its layers) each become a draft layer
// of their own, as many as ezdxf counts, with their names and colours and
// the note of how many were made; names alike in their first 16 or 32 bytes
// stay apart; the draft's 999 layers are made, and what does not fit is
// told; and a draft written to DXF and read back makes no layer of its own.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "karvo_run.h"
#include "karvo_testing/python.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

// Writes with ezdxf the drawings of the layer cases (make KIND FILE), prints
// how many layers the entities of a DXF file's model space lie on (count
// FILE [ENCODING]), or prints a DXF file's layers (layers FILE): the LAYER
// table's names, sorted, how many ezdxf counts, and each model-space
// entity's kind and layer, in their order, as ASCII. The source is code
// page 932, as the test's texts.
constexpr const char* kLayerFiles = R"(# -*- coding: cp932 -*-
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
X32 = "20240315_境界確定図_最終版|"
if sys.argv[1] == "make":
    kind, path = sys.argv[2], sys.argv[3]
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    def lines(names):
        for i, name in enumerate(names):
            msp.add_line((0, 10 * i), (50, 10 * i), dxfattribs={"layer": name})
    if kind == "unlisted":
        lines(["境界線", "建物", "道路中心線", "表示", "0"])
    elif kind == "zero":
        doc.layers.add("境界線", color=1)
        lines(["0", "境界線", "建物", "0"])
    elif kind == "cut_listed_whole_not":
        doc.layers.add("C-TOPO-BLDG-EXST-OUTL", color=5)
        lines(["C-TOPO-BLDG-EXST-OUTL", "C-TOPO-BLDG-EXST"])
    else:
        names = [X32 + tail for tail in ("境界線-既設", "境界線-計画", "境界点", "建物")]
        if kind == "x32_listed":
            for i, name in enumerate(names):
                doc.layers.add(name, color=i + 1)
        lines(names)
    doc.saveas(path)
elif sys.argv[1] == "layers":
    doc = ezdxf.readfile(sys.argv[2])
    print(ascii(sorted(layer.dxf.name for layer in doc.layers)))
    print(len(doc.layers))
    print(ascii([(e.dxftype(), e.dxf.layer) for e in doc.modelspace()]))
else:
    doc = ezdxf.readfile(sys.argv[2], encoding=sys.argv[3] if len(sys.argv) > 3 else None)
    print(len({e.dxf.layer for e in doc.modelspace()}))
)";

class KarvoDxfLayers : public KarvoRun {
protected:
    fs::path Work() const { return root_.path() / "work"; }
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
    static std::string Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the layer script; its standard output in `out`, its exit code.
    int Python(const std::vector<std::string>& args, std::string& out) {
        const fs::path script = Work() / "layers.py", printed = Work() / "python.txt";
        if (!fs::exists(script)) std::ofstream(script, std::ios::binary) << kLayerFiles;
        win::ProgramRun run;
        run.argv = {karvo_testing::Python3(), script.string()};
        run.argv.insert(run.argv.end(), args.begin(), args.end());
        run.stdout_file = printed;
        const int code = win::RunProgram(run);
        out = Bytes(printed);
        return code;
    }

    // A figure of the draft: the name of its layer (without the blanks that
    // pad it) and its pen.
    struct Figure {
        std::string layer;
        int16_t pen;
        bool operator==(const Figure&) const = default;
    };
    // The figures of a draft in their order, with the number of each one's
    // layer; the frame polyline a drawing with a HEADER gets (on layer 0) is
    // none of them.
    static std::vector<Figure> Figures(const fs::path& drf, std::vector<int16_t>* numbers = nullptr) {
        std::vector<Figure> out;
        DBCB cb{};
        if (DB_OPEN_LONG(cb, drf.string()) != 0) return out;
        DB_EOF(cb);
        int32_t end = 1;
        DB_RTN(cb, end);
        for (int32_t i = 1; i < end; ++i) {
            DB_SEEK(cb, i);
            shape_rec r{};
            if (DB_READ_EX(cb, r) != 0 || r.head.layno == 0) continue;
            std::string name;
            int16_t group = 0, kei = 0, code = 1;
            lay_trans t{};
            REP_LAYER(cb, r.head.layno, name, group, kei, t, code);
            name.erase(name.find_last_not_of(' ') + 1);
            out.push_back({sjis::ToUtf8(name), r.head.penno});
            if (numbers != nullptr) numbers->push_back(r.head.layno);
        }
        DB_CLOSE(cb);
        return out;
    }
    // The line karvo prints for n layers made, or the start of it for none.
    static std::string MadeNote(size_t n) {
        if (n == 0) return "not in the LAYER table";
        return "note: " + std::to_string(n) + (n == 1 ? " layer" : " layers") + " not in the LAYER table " +
               (n == 1 ? "was" : "were") + " made from the entities' names\n";
    }
};

// A minimal R12 drawing: its LAYER table of (name, colour) when `table` is
// given, then entities only (no HEADER); each of `figures` is an entity kind
// ("LINE" or "TEXT") and the layer it names. Code page 932 names.
std::string R12(const std::vector<std::pair<std::string, int>>* table,
                const std::vector<std::pair<std::string, std::string>>& figures) {
    std::string s;
    auto g = [&s](const std::string& code, const std::string& value) { s += code + "\r\n" + value + "\r\n"; };
    if (table != nullptr) {
        g("0", "SECTION"), g("2", "TABLES"), g("0", "TABLE"), g("2", "LAYER");
        g("70", std::to_string(table->size()));
        for (const auto& [name, colour] : *table)
            g("0", "LAYER"), g("2", name), g("70", "0"), g("62", std::to_string(colour)),
                g("6", "CONTINUOUS");
        g("0", "ENDTAB"), g("0", "ENDSEC");
    }
    g("0", "SECTION"), g("2", "ENTITIES");
    for (size_t i = 0; i < figures.size(); ++i) {
        const std::string y = std::to_string(10 * i);
        g("0", figures[i].first), g("8", figures[i].second), g("10", "0"), g("20", y);
        if (figures[i].first == "LINE") {
            g("11", "50"), g("21", y);
        } else {
            g("40", "2"), g("1", "文字" + std::to_string(i));
        }
    }
    g("0", "ENDSEC"), g("0", "EOF");
    return s;
}

// Drawings whose entities name layers their LAYER table lacks, or that have
// no table: each layer ezdxf counts is a draft layer of its own, named as
// the file names it (cut to the draft's 16 bytes and kept apart by tails,
// whole names first), drawn in its colour (a layer made, and layer "0" when
// the table lacks it, in colour 7), and layer "0" keeps layer 1, which the
// input conditions give it, however late it comes. karvo tells how many
// layers were made and how many names were cut.
TEST_F(KarvoDxfLayers, LayersEntitiesNameBecomeTheirOwnDraftLayers) {
    fs::create_directories(Work());
    std::string out;
    const int made = Python({"make", "unlisted", (Work() / "probe.dxf").string()}, out);
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0) << out;
    const std::vector<std::pair<std::string, int>> two_listed{{"境界線", 1}, {"建物", 3}};
    const std::string x = "20240315_境界";  // the first 13 bytes the names below share
    struct Case {
        const char* name;
        const char* kind;  // of the drawing ezdxf makes, or empty: the R12 file
        std::string r12;
        std::vector<Figure> figures;
        size_t made, cut;  // the counts karvo prints
    };
    const Case cases[] = {
        {"ezdxf, no layer added",
         "unlisted",
         "",
         {{"境界線", 7}, {"建物", 7}, {"道路中心線", 7}, {"表示", 7}, {"", 7}},
         4,
         0},
        {"entities only, 0 after another layer",
         "",
         R12(nullptr, {{"LINE", "境界線"}, {"TEXT", "境界線"}, {"LINE", "0"}, {"TEXT", "0"}}),
         {{"境界線", 7}, {"境界線", 7}, {"", 7}, {"", 7}},
         2,
         0},
        {"a table without 0",
         "",
         R12(&two_listed,
             {{"LINE", "境界線"}, {"LINE", "建物"}, {"LINE", "道路"}, {"LINE", "0"}, {"TEXT", "0"}}),
         {{"境界線", 1}, {"建物", 3}, {"道路", 7}, {"", 7}, {"", 7}},
         2,
         0},
        {"entities only, a cut name met before the whole name it is cut to",
         "",
         R12(nullptr, {{"LINE", "C-TOPO-BLDG-EXST-OUTL"}, {"LINE", "C-TOPO-BLDG-EXST"}}),
         {{"C-TOPO-BLDG-EX_2", 7}, {"C-TOPO-BLDG-EXST", 7}},
         2,
         1},
        {"ezdxf, the cut name listed, the whole name not",
         "cut_listed_whole_not",
         "",
         {{"C-TOPO-BLDG-EX_2", 5}, {"C-TOPO-BLDG-EXST", 7}},
         1,
         1},
        {"ezdxf, names alike in 32 bytes, listed",
         "x32_listed",
         "",
         {{x + "確", 1}, {x + "_2", 2}, {x + "_3", 3}, {x + "_4", 4}},
         0,
         4},
        {"ezdxf, names alike in 32 bytes, not listed",
         "x32_unlisted",
         "",
         {{x + "確", 7}, {x + "_2", 7}, {x + "_3", 7}, {x + "_4", 7}},
         4,
         4},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "case" + std::to_string(++k);
        const fs::path dxf = Work() / (name + ".dxf"), drf = Work() / (name + ".drf");
        std::vector<std::string> count{"count", dxf.string()};
        if (*c.kind != '\0') {
            ASSERT_EQ(Python({"make", c.kind, dxf.string()}, out), 0) << out;
        } else {
            std::ofstream(dxf, std::ios::binary) << c.r12;
            count.push_back("cp932");
        }
        ASSERT_EQ(Python(count, out), 0) << out;
        const size_t layers = std::stoul(out);
        ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
        EXPECT_TRUE(Shows("result 0 OK\n")) << out_;
        if (c.made == 0) {
            EXPECT_FALSE(Shows(MadeNote(0))) << out_;
        } else {
            EXPECT_TRUE(Shows(MadeNote(c.made))) << out_;
        }
        const std::string cut = "): layer names are cut to the draft's 16 bytes, kept apart\n";
        EXPECT_EQ(Shows("cut or left out (" + std::to_string(c.cut) + cut), c.cut != 0) << out_;
        EXPECT_EQ(Shows(cut), c.cut != 0) << out_;
        std::vector<Figure> want = c.figures;
        for (Figure& f : want) f.layer = sjis::ToUtf8(f.layer);
        std::vector<int16_t> numbers;
        EXPECT_EQ(Figures(drf, &numbers), want);
        EXPECT_EQ(std::set<int16_t>(numbers.begin(), numbers.end()).size(), layers) << "ezdxf's count";
        if (std::find_if(c.figures.begin(), c.figures.end(),
                         [](const Figure& f) { return f.layer.empty(); }) != c.figures.end()) {
            EXPECT_EQ(numbers.back(), 1) << "layer 0 on the layer the conditions give it";
        }
    }
}

// The draft has 999 layers, and layer 1 is held for the layer "0" every DXF
// drawing has (the input conditions give it that layer), drawn on or not,
// listed or not, however late it comes: it is never lent. A file that names
// 998 other layers gets them all; one of 999, 1000 or 1001, listed or not,
// gets 998 and karvo tells how many layers did not find one of their own,
// none of them joining another layer untold; the lines on "0" lie on layer 1,
// also when "0" comes last in a full table or after all the others.
TEST_F(KarvoDxfLayers, TheDraftsLayersAreMadeAndWhatIsLeftOverIsTold) {
    fs::create_directories(Work());
    struct Case {
        int layers;
        bool listed, zero_last;
    };
    for (const Case c : {Case{998, false, false}, Case{999, false, false}, Case{1000, false, false},
                         Case{1001, false, false}, Case{1000, true, false}, Case{999, false, true},
                         Case{1000, true, true}}) {
        SCOPED_TRACE(std::to_string(c.layers) + (c.listed ? " listed" : " unlisted") +
                     (c.zero_last ? ", then 0" : ""));
        std::vector<std::pair<std::string, int>> table;
        std::vector<std::pair<std::string, std::string>> lines;
        char name[16];
        for (int i = 0; i < c.layers; ++i) {
            std::snprintf(name, sizeof name, "L%04d", i);
            table.emplace_back(name, 1 + i % 255);
            lines.emplace_back("LINE", name);
        }
        if (c.zero_last) {
            table.emplace_back("0", 7);
            lines.emplace_back("LINE", "0");
        }
        const fs::path dxf = Work() / "many.dxf", drf = Work() / "many.drf";
        std::ofstream(dxf, std::ios::binary) << R12(c.listed ? &table : nullptr, lines);
        ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
        const int own = std::min(c.layers, 998), over = c.layers - own;
        if (c.listed) {
            EXPECT_FALSE(Shows(MadeNote(0))) << out_;
        } else {
            EXPECT_TRUE(Shows(MadeNote(static_cast<size_t>(own + (c.zero_last ? 1 : 0))))) << out_;
        }
        EXPECT_EQ(Shows("cut or left out (" + std::to_string(over) +
                        "): more than 999 layers: the rest lie on other layers\n"),
                  over > 0)
            << out_;
        std::vector<int16_t> numbers;
        const std::vector<Figure> figures = Figures(drf, &numbers);
        ASSERT_EQ(figures.size(), lines.size());
        for (int i = 0; i < own; ++i) {
            std::snprintf(name, sizeof name, "L%04d", i);
            ASSERT_EQ(figures[static_cast<size_t>(i)].layer, name) << i;
            ASSERT_NE(numbers[static_cast<size_t>(i)], 1) << i;
            if (c.listed) {
                ASSERT_EQ(figures[static_cast<size_t>(i)].pen, 1 + i % 255) << i;
            }
        }
        EXPECT_EQ(std::set<int16_t>(numbers.begin(), numbers.begin() + own).size(), static_cast<size_t>(own));
        for (int i = own; i < c.layers; ++i) {
            std::snprintf(name, sizeof name, "L%04d", i);
            EXPECT_NE(figures[static_cast<size_t>(i)].layer, name) << "left over: " << i;
        }
        if (c.zero_last) {
            EXPECT_EQ(numbers.back(), 1);
            EXPECT_EQ(figures.back(), (Figure{"", 7})) << "the line on 0, on layer 1 in its colour";
        }
    }
}

// A DXF drawing on layer "0", a listed layer and a layer only its entities
// name, read into a draft (the default input conditions give "0" layer 1,
// without a draft name) and written back with the draft's layer names, in
// versions 12 and 14: the lines lie on the layers they lay on, "0" included,
// and the draft's layer 0 with the frame polyline the new draft got is
// HOJOSO. Read and written once more, the file is the same to ezdxf: the
// same layers, as many, and the same entities on them, one frame (the
// second reading tells that it took the file's frame for the new draft's);
// and the drafts of the two readings hold the same layers.
TEST_F(KarvoDxfLayers, ARoundTripKeepsLayerZeroAndTheLayerSet) {
    fs::create_directories(Work());
    const fs::path source = Work() / "zero.dxf";
    std::string out;
    const int made = Python({"make", "zero", source.string()}, out);
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0) << out;
    // The LINEs' layers in a listing of the layers script.
    auto lines_of = [](const std::string& listing) {
        std::vector<std::string> found;
        for (size_t at = 0; (at = listing.find("('LINE', '", at)) != std::string::npos;) {
            at += 10;
            found.push_back(listing.substr(at, listing.find('\'', at) - at));
        }
        return found;
    };
    auto draft_layers = [](const fs::path& drf) {
        std::vector<std::string> names;
        DBCB cb{};
        if (DB_OPEN_LONG(cb, drf.string()) != 0) return names;
        int16_t max = 0;
        MAX_LAYER(cb, max);
        for (int16_t n = 0; n <= max; ++n) {
            std::string name;
            int16_t group = 0, kei = 0, rtn = 1;
            lay_trans t{};
            REP_LAYER(cb, n, name, group, kei, t, rtn);
            if (rtn == 0) names.push_back(std::to_string(n) + ":" + name);
        }
        DB_CLOSE(cb);
        return names;
    };
    ASSERT_EQ(Python({"layers", source.string()}, out), 0) << out;
    const std::vector<std::string> drawn = lines_of(out);
    ASSERT_EQ(drawn, (std::vector<std::string>{"0", "\\u5883\\u754c\\u7dda", "\\u5efa\\u7269", "0"}));
    for (const char* version : {"12", "14"}) {
        SCOPED_TRACE(std::string("version ") + version);
        std::vector<std::string> listings, drafts;
        fs::path from = source;
        for (int round = 1; round <= 2; ++round) {
            const fs::path drf = Work() / ("r" + std::to_string(round) + ".drf"),
                           dxf = Work() / ("r" + std::to_string(round) + ".dxf");
            ASSERT_EQ(Run({"convert", "dxf2draft", from.string(), drf.string()}), 0) << out_;
            EXPECT_TRUE(Shows("result 0 OK\n")) << out_;
            // The file written from a draft holds that draft's frame.
            EXPECT_EQ(Shows("note: a polyline equal to the new draft's frame was taken as that frame\n"),
                      round == 2)
                << out_;
            ASSERT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string(), "--dxf-version", version,
                           "--draft-layer-names"}),
                      0)
                << out_;
            ASSERT_EQ(Python({"layers", dxf.string()}, out), 0) << out;
            listings.push_back(out);
            std::string layers;
            for (const std::string& n : draft_layers(drf)) layers += n + "|";
            drafts.push_back(layers);
            from = dxf;
        }
        EXPECT_EQ(lines_of(listings[0]), drawn) << listings[0];
        EXPECT_NE(listings[0].find("'HOJOSO'"), std::string::npos) << listings[0];
        EXPECT_EQ(listings[1], listings[0]) << "the layers, their count and the entities";
        EXPECT_EQ(drafts[1], drafts[0]);
        size_t frames = 0;
        for (const char* kind : {"('LWPOLYLINE', 'HOJOSO')", "('POLYLINE', 'HOJOSO')"})
            for (size_t at = 0; (at = listings[1].find(kind, at)) != std::string::npos; ++at) ++frames;
        EXPECT_EQ(frames, 1u) << listings[1];
    }
}

// The layers an entity names in the ENTITIES and BLOCKS sections of a DXF
// text (group 8), and the names its LAYER table lists (group 2), both in
// upper case, as DXF compares them.
struct DxfLayers {
    std::set<std::string> named, listed;
    int listed_defpoints = 0;  // LAYER records of DEFPOINTS, in any case
};
DxfLayers LayersOf(const std::string& text) {
    DxfLayers d;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        l.erase(0, l.find_first_not_of(' '));
        lines.push_back(l);
    }
    std::string section, table;
    bool record = false;  // inside a LAYER record, before its name
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string& code = lines[i];
        std::string value = lines[i + 1];
        for (char& ch : value) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::string& next = i + 3 < lines.size() ? lines[i + 3] : lines[i + 1];
        if (code == "0") {
            if (value == "SECTION") section = next;
            if (value == "TABLE") table = next;
            if (value == "ENDTAB") table.clear();
            record = section == "TABLES" && table == "LAYER" && value == "LAYER";
        }
        if (code == "8" && (section == "ENTITIES" || section == "BLOCKS")) d.named.insert(value);
        if (code == "2" && record) {
            d.listed.insert(value);
            d.listed_defpoints += value == "DEFPOINTS";
            record = false;
        }
    }
    return d;
}

// The sample draft (with dimensions, whose blocks put their definition
// points on DEFPOINTS) written to DXF in every version, with generated and
// with the draft's own layer names, lists every layer its entities name,
// DEFPOINTS once; read back, no layer is made. A draft whose own layer is
// "Defpoints" keeps that one record, and the reader finds it for the points
// on "DEFPOINTS".
TEST_F(KarvoDxfLayers, ADraftWrittenToDxfListsEveryLayerItNames) {
    fs::create_directories(Work());
    const fs::path sample = Work() / "s.drf", named = Work() / "named.drf";
    ASSERT_EQ(Run({"draft", "sample", sample.string()}), 0) << out_;
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, named.string(), 32000), 0);
        SET_PSIZE(cb, 0, 0, 420, 297);
        SET_PFRAME(cb, 0, 0, 420, 297);
        const lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb, 1, "Defpoints", 1, 0, t);
        DEF_LAYER(cb, 2, "ROAD", 1, 0, t);
        shape_rec r{};
        r.measure = {{PKD_SZLine, 2, 1, 1}, {}, 1, 3, 2.0, 0, 100, 20, 100};
        DB_EOF(cb);
        ASSERT_EQ(DB_WRITE_EX(cb, r), 0);
        DB_SKP(cb);
        ASSERT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
    }
    struct Case {
        fs::path draft;
        bool draft_names;
    };
    for (const Case& c : {Case{sample, false}, Case{sample, true}, Case{named, true}}) {
        for (const char* version : {"12", "13", "14"}) {
            SCOPED_TRACE(c.draft.filename().string() + (c.draft_names ? " draft names v" : " v") + version);
            const fs::path dxf = Work() / "back.dxf", drf = Work() / "back.drf";
            std::vector<std::string> args{"convert",    "draft2dxf",     c.draft.string(),
                                          dxf.string(), "--dxf-version", version};
            if (c.draft_names) args.push_back("--draft-layer-names");
            ASSERT_EQ(Run(args), 0) << out_;
            const DxfLayers d = LayersOf(Bytes(dxf));
            ASSERT_EQ(d.named.count("DEFPOINTS"), 1u) << "the dimension blocks' points";
            for (const std::string& n : d.named) EXPECT_EQ(d.listed.count(n), 1u) << n;
            EXPECT_EQ(d.listed_defpoints, 1);
            if (c.draft == named) {
                EXPECT_NE(Bytes(dxf).find("\r\n  2\r\nDefpoints\r\n"), std::string::npos);
            }
            ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
            EXPECT_TRUE(Shows("result 0 OK\n")) << out_;
            EXPECT_FALSE(Shows(MadeNote(0))) << out_;
        }
    }
}

}  // namespace
