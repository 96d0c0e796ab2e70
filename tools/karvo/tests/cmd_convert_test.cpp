// `karvo convert` end to end: the result code and its name for the checks,
// the message of a conversion whose module has not landed, terminal paths
// staged through a private folder, a draft written as DXF in the version asked
// for with the texts' placement and font stored alongside, the DXF round trip
// settling, the demo's DXF read back and compared, and refused arguments.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"
#include "karvo_testing/python.h"

namespace {

namespace fs = std::filesystem;

class KarvoConvert : public KarvoRun {
protected:
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
};

TEST_F(KarvoConvert, ChecksPrintTheirCodes) {
    fs::create_directories(root_.DriveC() / "OUT");
    fs::create_directories(root_.DriveC() / "IN");
    EXPECT_EQ(Run({"convert", "vxr2draft", "C:\\IN\\NONE.VXR", "C:\\OUT\\A.DRF"}), 1);
    EXPECT_TRUE(Shows("result 1103 ERROR_FILE_NOT_FOUND\n")) << out_;
    root_.SetConfig("override", "C:\\OUT", "protected");
    EXPECT_EQ(Run({"convert", "draft2dxf", "C:\\IN\\NONE.DRF", "C:\\OUT\\A.DXF"}), 1);
    EXPECT_TRUE(Shows("result 1101 ERROR_DRIVE_PROTECT\n")) << out_;
    root_.SetConfig("override", "C:\\OUT", "notready");
    EXPECT_EQ(Run({"convert", "dxf2draft", "C:\\IN\\NONE.DXF", "C:\\OUT\\A.DRF"}), 1);
    EXPECT_TRUE(Shows("result 1100 ERROR_DRIVE_NOT_READY\n")) << out_;
}

// Draft to DXF to draft, three rounds, in versions 12 and 14, each step
// through `karvo convert`, the DXF written with the draft's own layer names:
// every reading gives result 0, and the last two DXF files hold the same
// layers in the same order and the same entities (type, layer, colour,
// coordinates to 4 decimals, texts and block names): the layer a DXF's "0"
// was read into is written as "0" again, the draft's layer 0 as HOJOSO,
// which is read back into layer 0, and the frame polyline the file holds
// there is the new draft's own frame, not a second one. Compared by
// python3-ezdxf; skipped without it.
TEST_F(KarvoConvert, DxfRoundTripSettles) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const fs::path draft = root_.path() / "s.drf";
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    for (const char* version : {"12", "14"}) {
        SCOPED_TRACE(version);
        fs::path from = draft;
        std::vector<fs::path> dxf;
        for (int round = 1; round <= 3; ++round) {
            dxf.push_back(root_.path() / ("v" + std::string(version) + "r" + std::to_string(round) + ".dxf"));
            const fs::path back = root_.path() / ("v" + std::string(version) + "r" + std::to_string(round) + ".drf");
            ASSERT_EQ(Run({"convert", "draft2dxf", from.string(), dxf.back().string(), "--dxf-version",
                           version, "--draft-layer-names"}),
                      0)
                << out_;
            ASSERT_EQ(Run({"convert", "dxf2draft", dxf.back().string(), back.string()}), 0) << out_;
            EXPECT_TRUE(Shows("result 0 OK\n")) << out_;
            from = back;
        }
        const std::string cmd = karvo_testing::ShellQuoted(karvo_testing::Python3()) + " " +
                                karvo_testing::ShellQuoted(std::string(karvo_test_source_dir()) +
                                                           "/tools/karvo/tests/dxf_round_compare.py") +
                                " " + karvo_testing::ShellQuoted(dxf[1].string()) + " " +
                                karvo_testing::ShellQuoted(dxf[2].string());
        const int status = std::system(cmd.c_str());
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        EXPECT_EQ(code, 0);
    }
}

TEST_F(KarvoConvert, DraftToDxfInTheVersionAsked) {
    const fs::path draft = root_.path() / "s.drf";
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    for (const char* version : {"12", "14"}) {
        const fs::path dxf = root_.path() / (std::string("s") + version + ".dxf");
        EXPECT_EQ(Run({"convert", "draft2dxf", draft.string(), dxf.string(), "--dxf-version", version}), 0) << out_;
        EXPECT_TRUE(Shows("result 0 OK\n")) << out_;
        std::ifstream in(dxf, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string acadver = std::string("$ACADVER\r\n  1\r\n") + (version[1] == '2' ? "AC1009" : "AC1014");
        EXPECT_NE(text.find(acadver), std::string::npos) << version;
        ASSERT_GE(text.size(), 10u);
        EXPECT_EQ(text.substr(text.size() - 10), "  0\r\nEOF\r\n") << version;
    }
    EXPECT_EQ(Run({"convert", "draft2dxf", draft.string(), "x.dxf", "--dxf-version", "15"}), 2);
    EXPECT_EQ(Run({"convert", "draft2vxr", draft.string(), "x.vxr", "--dxf-version", "12"}), 2);
}

// The value line after each code line `code` that follows a line `entity`
// (group 0) up to the next entity: the groups of that entity kind in the
// ENTITIES section (block contents, such as a composite string's texts, are
// not the draft's entities).
std::vector<std::string> EntityGroups(const std::string& text, const std::string& entity, const std::string& code) {
    std::vector<std::string> lines, values;
    const size_t section = text.find("  2\r\nENTITIES\r\n");
    if (section == std::string::npos) return values;
    for (size_t pos = section, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        lines.push_back(text.substr(pos, end - pos));
    bool inside = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] == "  0") inside = lines[i + 1] == entity;
        else if (inside && lines[i] == code) values.push_back(lines[i + 1]);
    }
    return values;
}

TEST_F(KarvoConvert, TextPlacementAndFontAreStoredWithTheVersion) {
    const fs::path draft = root_.path() / "s.drf";
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    // The sample's text is spread over its span: the second method places it.
    const struct {
        const char* placement;
        const char* font;
        std::vector<std::string> g72;
        const char* style;
    } cases[] = {{"1,3", "4,0", {"     3"}, "MSゴシック"}, {"3,1", "0,0", {"     2"}, "TXT_BIGFONT"},
                 {"0,0", "1,1", {}, "MONOTXT_EXTFONT"}};
    for (const auto& c : cases) {
        const fs::path dxf = root_.path() / "t.dxf";
        ASSERT_EQ(Run({"convert", "draft2dxf", draft.string(), dxf.string(), "--dxf-version", "14", "--text-placement",
                       c.placement, "--font", c.font}),
                  0)
            << out_;
        std::ifstream in(dxf, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(EntityGroups(text, "TEXT", " 72"), c.g72) << c.placement;
        EXPECT_EQ(EntityGroups(text, "TEXT", "  7"), std::vector<std::string>{c.style}) << c.font;
    }
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--dxf-version", "14", "--text-placement", "6,0"},
             {"--dxf-version", "14", "--text-placement", "1"},
             {"--dxf-version", "14", "--font", "1,x"},
             {"--dxf-version", "14", "--font", "6,0"},
             {"--dxf-version", "14", "--font", "0,2"},
             {"--dxf-version", "14", "--font", "1,0", "--font", "STANDARD"},
             {"--font", "1,0"},
             {"--font", "STANDARD"},
             {"--text-placement", "1,1"}}) {
        std::vector<std::string> args = {"convert", "draft2dxf", draft.string(), "x.dxf"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(Run(args), 2) << bad.back();
    }
}

// Conditions stored with the version keep every choice the run does not
// give: what was stored before, or the writer's defaults when nothing was
// (style STANDARD, spread texts one TEXT per character), to which --font
// STANDARD goes back. The sample's text
// "測量図面ABC" is spread over its span: seven TEXTs, or one placed by the
// second method given.
TEST_F(KarvoConvert, ChoicesNotGivenKeepWhatTheStoredConditionsSay) {
    const fs::path draft = root_.path() / "s.drf";
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    const struct {
        std::vector<std::string> options;
        size_t texts;
        std::string g72, style;
    } cases[] = {
        {{}, 7, "", "STANDARD"},
        {{"--dxf-version", "14"}, 7, "", "STANDARD"},
        {{}, 7, "", "STANDARD"},
        {{"--dxf-version", "14", "--font", "4,0"}, 7, "", "MSゴシック"},
        {{"--dxf-version", "12", "--text-placement", "0,3"}, 1, "     3", "MSゴシック"},
        {{"--dxf-version", "13"}, 1, "     3", "MSゴシック"},
        {{}, 1, "     3", "MSゴシック"},
        {{"--dxf-version", "14", "--text-placement", "0,5", "--font", "0,0"}, 7, "", "TXT_BIGFONT"},
        {{"--dxf-version", "13", "--font", "STANDARD"}, 7, "", "STANDARD"},
        {{}, 7, "", "STANDARD"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        const fs::path dxf = root_.path() / "k.dxf";
        std::vector<std::string> args = {"convert", "draft2dxf", draft.string(), dxf.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Run(args), 0) << out_;
        std::ifstream in(dxf, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<std::string> styles = EntityGroups(text, "TEXT", "  7");
        EXPECT_EQ(styles, std::vector<std::string>(c.texts, c.style));
        EXPECT_EQ(EntityGroups(text, "TEXT", " 72"),
                  c.g72.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.g72});
    }
}

// --explode-dimensions stores the length dimensions' output option as 1 in
// the conditions written with the version, --dimension-entities as 0; the
// file then holds no DIMENSION and no dimension block, or both. Conditions
// stored again without either keep the option stored.
TEST_F(KarvoConvert, ExplodedDimensionsAreStoredWithTheVersion) {
    const fs::path draft = root_.path() / "s.drf";
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    const fs::path conditions = root_.DriveC() / "KARVO" / "DRFCNV" / "DXFOUT.XXX";
    const struct {
        std::vector<std::string> options;
        bool exploded;
    } cases[] = {{{"--dxf-version", "13", "--explode-dimensions"}, true},
                 {{"--dxf-version", "14"}, true},
                 {{}, true},
                 {{"--dxf-version", "13", "--dimension-entities"}, false},
                 {{"--dxf-version", "14"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "plain" : c.options.back());
        const fs::path dxf = root_.path() / "e.dxf";
        std::vector<std::string> args = {"convert", "draft2dxf", draft.string(), dxf.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Run(args), 0) << out_;
        std::ifstream stored(conditions, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), 27125u);
        EXPECT_EQ(bytes[23551 + 10], c.exploded ? 1 : 0) << "length dimensions";
        std::ifstream in(dxf, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("  0\r\nDIMENSION\r\n") == std::string::npos, c.exploded);
        EXPECT_EQ(text.find("  2\r\n*D") == std::string::npos, c.exploded);
    }
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"draft2dxf", draft.string(), "x.dxf", "--explode-dimensions"},
             {"draft2dxf", draft.string(), "x.dxf", "--dimension-entities"},
             {"draft2dxf", draft.string(), "x.dxf", "--dxf-version", "14", "--explode-dimensions",
              "--dimension-entities"},
             {"dxf2draft", "x.dxf", "x.drf", "--explode-dimensions"}}) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(Run(args), 2) << bad.front();
    }
}

// --draft-layer-names stores the draft's own layer names with the version:
// the LAYER table then names the sample's layers as the draft does, where
// without it they are named by their numbers.
TEST_F(KarvoConvert, DraftLayerNamesAreStoredWithTheVersion) {
    const fs::path draft = root_.path() / "s.drf";
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    const struct {
        bool own;
        std::vector<std::string> present, absent;
    } cases[] = {{true, {"等高線"}, {"LAYER002"}}, {false, {"LAYER002"}, {"等高線"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own ? "draft names" : "numbered names");
        const fs::path dxf = root_.path() / "l.dxf";
        std::vector<std::string> args = {"convert",    "draft2dxf",     draft.string(),
                                         dxf.string(), "--dxf-version", "14"};
        if (c.own) args.push_back("--draft-layer-names");
        ASSERT_EQ(Run(args), 0) << out_;
        std::ifstream in(dxf, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& name : c.present)
            EXPECT_NE(text.find("  2\r\n" + name + "\r\n"), std::string::npos) << name;
        for (const auto& name : c.absent)
            EXPECT_EQ(text.find("  2\r\n" + name + "\r\n"), std::string::npos) << name;
    }
    EXPECT_EQ(Run({"convert", "draft2dxf", draft.string(), "x.dxf", "--draft-layer-names"}), 2);
    EXPECT_EQ(Run({"convert", "dxf2draft", "x.dxf", "x.drf", "--draft-layer-names"}), 2);
}

// The demo reads its sample DXF with DIMENSIONs as the draft's own
// dimensions, writes the draft it read back as DXF and says that the
// entities agree: both files hold the sample's two DIMENSIONs.
TEST_F(KarvoConvert, TheDemoWritesTheDraftReadBackAndComparesTheEntities) {
    ASSERT_EQ(Run({"demo"}), 0) << out_;
    const size_t step =
        out_.find("convert dxf2draft C:\\CONVERT\\SAMPLE.DXF -> C:\\CONVERT\\FROMDXF.DRF: 0 OK");
    ASSERT_NE(step, std::string::npos) << out_;
    const std::string shown = out_.substr(step, out_.find("\n==", step) - step);
    EXPECT_NE(shown.find("    kind 11: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("    kind 12: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n  back to DXF C:\\CONVERT\\FROMDXF.DXF (version 14): 0 OK\n"
                         "  entities of C:\\CONVERT\\FROMDXF.DXF against C:\\CONVERT\\SAMPLE.DXF: agree ("),
              std::string::npos)
        << shown;
    for (const char* name : {"SAMPLE.DXF", "FROMDXF.DXF"}) {
        std::ifstream in(root_.DriveC() / "CONVERT" / name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(EntityGroups(text, "DIMENSION", "  8").size(), 2u) << name;
    }
}

TEST_F(KarvoConvert, BadArgumentsAreRefused) {
    EXPECT_EQ(Run({"convert"}), 2);
    EXPECT_EQ(Run({"convert", "vxr2dwg", "a", "b"}), 2);
    EXPECT_EQ(Run({"convert", "vxr2draft", "a", "b", "--fast"}), 2);
    EXPECT_EQ(Run({"convert", "draft2vxr", "a", "b", "--dwg"}), 2);
}

}  // namespace
