// The colours of a DXF on the roads out of the draft made from it, as a user
// takes them with `karvo convert` and `karvo sxf`: such a draft holds the DXF
// colour numbers as pens and no colour table. Through VXR and back to DXF
// python3-ezdxf reads the input's colours again, lines and hatches alike;
// in the SFC and the P21 file the lines have the colours of their DXF
// colours; through a copy by the host, colours its table lacks take the
// table's nearest, and colours the DXF palette lacks its nearest. Skipped
// without ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "karvo_testing/python.h"
#include "win/profile.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KarvoColours : public KarvoRun {
protected:
    fs::path Work() const { return root_.path() / "work"; }
    // Runs one of the scripts beside this test; its exit code, standard
    // output in `out`.
    int Script(const std::string& script, const std::string& args, std::string& out) {
        const fs::path file = Work() / "script.txt";
        const std::string cmd = "'" + karvo_testing::Python3() + "' '" + karvo_test_source_dir() +
                                "/tools/karvo/tests/" + script + "' " + args + " > '" + file.string() + "'";
        const int status = std::system(cmd.c_str());
        out = ReadText(file);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    // The input: layers of colours 1 and 3, a line by layer on each, lines of
    // colours 5 and 7 and a text of colour 4, made by ezdxf into the draft c.drf.
    void MakeDraft() {
        fs::create_directories(Work());
        std::string out;
        const int code = Script("dxf_colours.py", "make '" + (Work() / "c.dxf").string() + "'", out);
        if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_EQ(code, 0) << out;
        ASSERT_EQ(Run({"convert", "dxf2draft", "c.dxf", "c.drf"}), 0) << out_;
    }
    std::string DxfColours(const std::string& dxf) {
        std::string out;
        EXPECT_EQ(Script("dxf_colours.py", "read '" + (Work() / dxf).string() + "'", out), 0) << out;
        return out;
    }
};

constexpr const char* kInputColours = "LINE 1\nLINE 3\nLINE 5\nLINE 7\nTEXT 4\n";

TEST_F(KarvoColours, ADxfsColoursComeBackThroughVxr) {
    MakeDraft();
    if (IsSkipped()) return;
    ASSERT_EQ(DxfColours("c.dxf"), kInputColours);
    // The draft itself written as DXF, and through VXR and back.
    ASSERT_EQ(Run({"convert", "draft2dxf", "c.drf", "c1.dxf"}), 0) << out_;
    EXPECT_EQ(DxfColours("c1.dxf"), kInputColours);
    ASSERT_EQ(Run({"convert", "draft2vxr", "c.drf", "c.vxr"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "vxr2draft", "c.vxr", "c2.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", "c2.drf", "c2.dxf"}), 0) << out_;
    EXPECT_EQ(DxfColours("c2.dxf"), kInputColours);
    // The VXR file carries each colour by value: red, green, blue, white, cyan.
    std::istringstream vxr(ReadText(Work() / "c.vxr"));
    std::vector<std::string> colours;
    for (std::string line; std::getline(vxr, line);) {
        if (line.rfind("CLRV,", 0) == 0) colours.push_back(line.substr(0, line.find('\r')));
    }
    EXPECT_EQ(colours, (std::vector<std::string>{"CLRV,255,0,0", "CLRV,0,255,0", "CLRV,0,0,255",
                                                 "CLRV,255,255,255", "CLRV,0,255,255"}));
}

// Palette colours the host's mapping table lacks (orange 30, grey 250) take
// the table's nearest colour when the host reads the converter's file: after
// a copy through the host each input colour comes back as one colour,
// whatever line stood before it; the colours the table has come back as
// they were, and the host tells how many figures took the nearest.
TEST_F(KarvoColours, PaletteColoursTheHostLacksTakeItsNearestThroughACopy) {
    fs::create_directories(Work());
    std::string out;
    const int code = Script("dxf_colours.py", "palette '" + (Work() / "p.dxf").string() + "'", out);
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0) << out;
    ASSERT_EQ(Run({"convert", "dxf2draft", "p.dxf", "p.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", "p.drf", "p.vxr"}), 0) << out_;
    ASSERT_EQ(Run({"vxr", "read", "p.vxr", "--mode", "0"}), 0) << out_;
    EXPECT_NE(out_.find("vxr: nearest in the mapping table: 4 figures take its nearest colour, 0 its nearest "
                        "width (the table lacks the colour or width of their CLRV or WIDTHV)\n"),
              std::string::npos)
        << out_;
    ASSERT_EQ(Run({"vxr", "copy", "p.vxr", "pc.vxr", "--mode", "0"}), 0) << out_;
    EXPECT_NE(out_.find("vxr: nearest in the mapping table: 4 figures"), std::string::npos) << out_;
    ASSERT_EQ(Run({"convert", "vxr2draft", "pc.vxr", "pc.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", "pc.drf", "pc.dxf"}), 0) << out_;
    std::istringstream in(DxfColours("pc.dxf"));
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) got.push_back(line);
    // Input 1, 30, 3, 250, 1, 250, 3, 30 from the lowest line up. The host
    // takes orange 30 as its orange 255,128,0, whose nearest DXF colour is 30
    // again, and the dark grey 250 as its black, which DXF writes as 7.
    EXPECT_EQ(got, (std::vector<std::string>{"LINE 1", "LINE 30", "LINE 3", "LINE 7", "LINE 1", "LINE 7",
                                             "LINE 3", "LINE 30"}));
}

// Hatches and their outlines by layer and in colours of their own, and
// lines, in DXF colours the host's table has and lacks: through VXR and back
// every one keeps its colour (the VXR reader numbers the fills' paints in the
// order the file's colours come, and the DXF writer writes their values).
TEST_F(KarvoColours, HatchesAndLinesKeepTheirColoursThroughVxr) {
    fs::create_directories(Work());
    std::string in;
    const int code = Script("dxf_colours.py", "hatches '" + (Work() / "h.dxf").string() + "'", in);
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0) << in;
    ASSERT_EQ(Run({"convert", "dxf2draft", "h.dxf", "h.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", "h.drf", "h.vxr"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "vxr2draft", "h.vxr", "h2.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", "h2.drf", "h2.dxf", "--dxf-version", "14"}), 0) << out_;
    std::string listed, back;
    ASSERT_EQ(Script("dxf_colours.py", "entities '" + (Work() / "h.dxf").string() + "'", listed), 0)
        << listed;
    ASSERT_EQ(Script("dxf_colours.py", "entities '" + (Work() / "h2.dxf").string() + "'", back), 0) << back;
    std::istringstream a(listed);
    std::vector<std::string> want;
    for (std::string line; std::getline(a, line);) want.push_back(line);
    ASSERT_EQ(want.size(), 50u) << listed;
    std::istringstream b(back);
    std::vector<std::string> got;
    for (std::string line; std::getline(b, line);) got.push_back(line);
    // The new draft's frame is the one polyline more.
    EXPECT_EQ(got.size(), want.size() + 1) << back;
    for (const std::string& w : want)
        EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << w << "\n" << back;
}

// Every DXF colour, 1 to 255, on lines and solid hatches, by layer and of
// their own, written back to DXF straight from the draft and through VXR
// and back: python3-ezdxf reads each entity in its colour number again,
// also the colours the palette holds twice (10 is 1's red, 50 2's yellow,
// ..., 255 7's white), which the VXR file carries by value with their pen
// and paint numbers.
TEST_F(KarvoColours, EveryDxfColourComesBackWithItsNumber) {
    fs::create_directories(Work());
    std::string in;
    const int code = Script("dxf_colours.py", "aci '" + (Work() / "aci.dxf").string() + "'", in);
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0) << in;
    ASSERT_EQ(Script("dxf_colours.py", "entities '" + (Work() / "aci.dxf").string() + "'", in), 0) << in;
    std::vector<std::string> want;
    std::istringstream a(in);
    for (std::string line; std::getline(a, line);) want.push_back(line);
    ASSERT_EQ(want.size(), 4u * 255u);
    ASSERT_EQ(Run({"convert", "dxf2draft", "aci.dxf", "aci.drf"}), 0) << out_;
    struct Road {
        const char* name;
        std::vector<std::vector<std::string>> steps;
    };
    const Road roads[] = {
        {"straight", {{"draft2dxf", "aci.drf", "back.dxf", "--dxf-version", "14"}}},
        {"through VXR",
         {{"draft2vxr", "aci.drf", "aci.vxr"},
          {"vxr2draft", "aci.vxr", "vxr.drf"},
          {"draft2dxf", "vxr.drf", "back.dxf", "--dxf-version", "14"}}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        for (std::vector<std::string> step : road.steps) {
            step.insert(step.begin(), "convert");
            ASSERT_EQ(Run(step), 0) << out_;
        }
        std::string back;
        ASSERT_EQ(Script("dxf_colours.py", "entities '" + (Work() / "back.dxf").string() + "'", back), 0);
        std::istringstream b(back);
        std::vector<std::string> got;
        for (std::string line; std::getline(b, line);) got.push_back(line);
        int differences = 0;
        for (const std::string& w : want) {
            const auto it = std::find(got.begin(), got.end(), w);
            if (it != got.end()) {
                got.erase(it);
            } else if (++differences <= 10) {
                ADD_FAILURE() << "not back: " << w;
            }
        }
        EXPECT_EQ(differences, 0);
    }
}

// The host's sample as the host writes it (its mapping table's colours by
// value) through the converter to DXF: each line and fill in the DXF colour
// of its CLRV, black (the frame) as 7, the colour DXF draws black on paper.
TEST_F(KarvoColours, TheHostsColoursReachDxfAsTheirDxfColours) {
    fs::create_directories(Work());
    ASSERT_EQ(Run({"vxr", "write", "host.vxr", "--mode", "0"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "vxr2draft", "host.vxr", "host.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", "host.drf", "host.dxf", "--dxf-version", "14"}), 0) << out_;
    std::string listed;
    const int code = Script("dxf_colours.py", "entities '" + (Work() / "host.dxf").string() + "'", listed);
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0) << listed;
    std::vector<std::string> got;
    std::istringstream in(listed);
    for (std::string line; std::getline(in, line);) got.push_back(line);

    const std::map<std::string, int> kDxf = {{"0,0,0", 7},    {"255,0,0", 1},   {"255,255,0", 2},
                                             {"0,255,0", 3},  {"0,255,255", 4}, {"0,0,255", 5},
                                             {"255,0,255", 6}};
    // Each LINE, FILLS (its first boundary line) and PCIR (its centre) of the
    // file, in the colour of the CLRV before it.
    std::istringstream vxr(ReadText(Work() / "host.vxr"));
    std::string colour;
    std::vector<std::string> want;
    auto place = [](const std::string& fields) {
        double x = 0, y = 0;
        char comma = 0;
        std::istringstream f(fields);
        f >> x >> comma >> y;
        char text[64];
        std::snprintf(text, sizeof text, "%.3f,%.3f", x, y);
        return std::string(text);
    };
    bool fills = false;
    for (std::string line; std::getline(vxr, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t comma = line.find(',');
        const std::string key = line.substr(0, comma),
                          fields = comma == std::string::npos ? "" : line.substr(comma + 1);
        const std::string kind = key == "LINE" ? "LINE" : "HATCH";
        if (key == "CLRV") {
            colour = fields;
            ASSERT_EQ(kDxf.count(colour), 1u) << colour;
        } else if (key == "LINE" || key == "PCIR" || (fills && key == "FILL_LINE")) {
            want.push_back(kind + " " + place(fields) + " " + std::to_string(kDxf.at(colour)));
            fills = false;
        } else if (key == "FILLS") {
            fills = true;
        }
    }
    ASSERT_GE(want.size(), 20u);
    EXPECT_NE(std::find(want.begin(), want.end(), "LINE 10.000,10.000 7"), want.end()) << "the black frame";
    for (const std::string& w : want) {
        const auto it = std::find(got.begin(), got.end(), w);
        EXPECT_NE(it, got.end()) << w << "\n" << listed;
        if (it != got.end()) got.erase(it);
    }
}

// Fills of a VXR file in black (the first paint of the new draft, 0) and in
// the host's orange, each after a line of another colour: in DXF the black
// fill is 7, not 0 (BYBLOCK), and the orange one 30.
TEST_F(KarvoColours, BlackAndOrangeFillsOfAVxrFileReachDxf) {
    fs::create_directories(Work());
    std::ofstream(Work() / "f.vxr", std::ios::binary)
        << "VER,1.03\r\nZUMEN,A3,0,0,420,297\r\nLAY,1,L01,0,0,0,1000,1000,0,0\r\nSOU,1\r\nPEN,1\r\n"
           "CLRV,255,0,0\r\nLINE,0,50,100,50\r\nCLRV,0,0,0\r\nFILLS\r\nFILL_CIR,5,5,8\r\n"
           "FILL_LINE,0,0,10,0\r\nFILL_LINE,10,0,10,10\r\nFILL_LINE,10,10,0,0\r\nFILLE\r\nCLRV,0,255,0\r\n"
           "LINE,0,60,100,60\r\nCLRV,255,128,0\r\nFILLS\r\nFILL_CIR,25,5,8\r\nFILL_LINE,20,0,30,0\r\n"
           "FILL_LINE,30,0,30,10\r\nFILL_LINE,30,10,20,0\r\nFILLE\r\nEND\r\n";
    ASSERT_EQ(Run({"convert", "vxr2draft", "f.vxr", "f.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", "f.drf", "f.dxf", "--dxf-version", "14"}), 0) << out_;
    std::string listed;
    const int code = Script("dxf_colours.py", "entities '" + (Work() / "f.dxf").string() + "'", listed);
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0) << listed;
    for (const char* want : {"HATCH 0.000,0.000 7\n", "HATCH 20.000,0.000 30\n", "LINE 0.000,50.000 1\n",
                             "LINE 0.000,60.000 3\n"})
        EXPECT_NE(listed.find(want), std::string::npos) << want << listed;
}

// Line widths of a VXR file (hundredths of a millimetre) come back as they
// were through a draft: 0.05, 0.33, 0.40 and 0.54 mm, whose float products
// with 0.01 fall just short of them, are not cut to one hundredth less.
TEST_F(KarvoColours, LineWidthsOfAVxrFileComeBackWhole) {
    fs::create_directories(Work());
    const int widths[] = {5, 33, 40, 54, 13, 29};
    std::string text =
        "VER,1.03\r\nZUMEN,A3,0,0,420,297\r\nLAY,1,L01,0,0,0,1000,1000,0,0\r\nSOU,1\r\nPEN,1\r\n"
        "CLRV,255,0,0\r\n";
    for (size_t i = 0; i < std::size(widths); ++i)
        text += "WIDTHV," + std::to_string(widths[i]) + "\r\nLINE,0," + std::to_string(10 * i) + ",100," +
                std::to_string(10 * i) + "\r\n";
    std::ofstream(Work() / "w.vxr", std::ios::binary) << text << "END\r\n";
    ASSERT_EQ(Run({"convert", "vxr2draft", "w.vxr", "w.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", "w.drf", "back.vxr"}), 0) << out_;
    std::ifstream in(Work() / "back.vxr", std::ios::binary);
    std::vector<int> got;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("WIDTHV,", 0) == 0) got.push_back(std::stoi(line.substr(7)));
    for (const int w : widths) EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << w;
    for (const int w : got)
        EXPECT_NE(std::find(std::begin(widths), std::end(widths), w), std::end(widths)) << w;
}

TEST_F(KarvoColours, ADxfsLinesKeepTheirColoursInSfcAndP21) {
    MakeDraft();
    if (IsSkipped()) return;
    for (const char* format : {"SFC", "P21"}) {
        SCOPED_TRACE(format);
        const std::string file = std::string("c.") + format, report = std::string("c") + format + ".ini";
        ASSERT_EQ(Run({"sxf", "c.drf", file, std::string("-F") + format, "-L" + report, "-NT"}), 0) << out_;
        std::string lines;
        ASSERT_EQ(Script("sxf_line_colours.py", "'" + (Work() / file).string() + "'", lines), 0) << lines;
        // From the lowest line up: by layer L1 and L3, colours 5 and 7.
        std::istringstream in(lines);
        std::vector<std::string> colours;
        for (std::string y, colour; in >> y >> colour;) colours.push_back(colour);
        EXPECT_EQ(colours, (std::vector<std::string>{"red", "green", "blue", "white"})) << lines;
        win::Profile ini;
        ASSERT_TRUE(ini.Load(Work() / report));
        EXPECT_EQ(
            ini.Get("USER", "COLOR_1"),
            "色が定義されていないペン｢1,3,4,5,7｣の図形は、ペン番号をDXFの色番号として、その色で出力します。");
    }
}

// A layer that is off is written with the negative of its colour: a line
// and a text by layer on a blue layer that is off stay blue back in DXF (as
// python3-ezdxf reads it) and in the SFC, beside a green layer that is on.
TEST_F(KarvoColours, ALayerThatIsOffKeepsItsColour) {
    fs::create_directories(Work());
    std::string out;
    const int code = Script("dxf_colours.py", "make-off '" + (Work() / "off.dxf").string() + "'", out);
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0) << out;
    ASSERT_NE(ReadText(Work() / "off.dxf").find("\n 62\n-5\n"), std::string::npos) << "the layer is off";
    ASSERT_EQ(Run({"convert", "dxf2draft", "off.dxf", "off.drf"}), 0) << out_;
    const std::string colours = "LINE 5\nTEXT 5\nLINE 3\n";
    ASSERT_EQ(DxfColours("off.dxf"), colours);
    ASSERT_EQ(
        Run({"convert", "draft2dxf", "off.drf", "back.dxf", "--dxf-version", "14", "--draft-layer-names"}), 0)
        << out_;
    EXPECT_EQ(DxfColours("back.dxf"), colours);
    for (const char* format : {"SFC", "P21"}) {
        SCOPED_TRACE(format);
        const std::string file = std::string("off.") + format;
        ASSERT_EQ(Run({"sxf", "off.drf", file, std::string("-F") + format, "-Loff.ini", "-NT"}), 0) << out_;
        // The P21 file's texts are not read here: its lines only.
        const std::string texts = std::string(format) == "SFC" ? "--texts " : "";
        std::string found;
        ASSERT_EQ(Script("sxf_line_colours.py", texts + "'" + (Work() / file).string() + "'", found), 0)
            << found;
        EXPECT_EQ(found, std::string(format) == "SFC" ? "0.000 blue\n10.000 blue\n20.000 green\n"
                                                      : "0.000 blue\n20.000 green\n");
    }
}

}  // namespace
