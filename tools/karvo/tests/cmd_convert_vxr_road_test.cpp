// The VXR road as users take it, through `karvo convert`: texts of a DXF
// file (made by python3-ezdxf) turned every 15 degrees go DXF -> draft -> VXR
// (-> a copy by the host) -> draft -> DXF and come out one TEXT each, whole;
// the host's own texts come out one TEXT each too; dash lengths of a VXR
// file keep their values through three rounds; composite texts longer than a
// quoted field holds are cut, and the log and the command tell how many.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "karvo_run.h"
#include "karvo_testing/python.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// Runs a shell command of the test; its exit status.
int Tool(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

fs::path LogFile(const karvo_testing::TempHostRoot& root) {
    return root.DriveC() / "KARVO" / "LOG" / "DRFCNV.LOG";
}

class KarvoVxrRoad : public KarvoRun {};

// 24 texts "申請地 21" of height 2.5 at one point far from the origin (x
// -44407.938, y 15280.671, as in a plane-rectangular drawing), turned 0 to
// 345 degrees: the VXR file cuts their end points to 5 decimals, which
// shortens or lengthens some baselines by more than 1e-5 (those at 315 and
// 330 degrees).
constexpr const char* kMakeTexts = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
doc = ezdxf.new("R2018")
msp = doc.modelspace()
x0, y0 = -44407.938, 15280.671
for i in range(24):
    msp.add_text("\u7533\u8acb\u5730 21", dxfattribs={"height": 2.5, "rotation": 15 * i, "insert": (x0, y0)})
doc.saveas(sys.argv[1])
)";

// The TEXT entities of a DXF file's model space, one line each: the text
// (UTF-8) and its rotation to whole degrees.
constexpr const char* kReadTexts = R"(import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for t in doc.modelspace().query("TEXT"):
        out.write("%s %d\n" % (t.dxf.text, round(t.dxf.rotation) % 360))
)";

TEST_F(KarvoVxrRoad, TurnedTextsComeBackFromAVxrRoundTripOneTextEach) {
    if (!fs::exists(karvo_testing::kPython3)) GTEST_SKIP() << "no python3";
    const fs::path make = root_.path() / "make.py", read = root_.path() / "read.py";
    std::ofstream(make) << kMakeTexts;
    std::ofstream(read) << kReadTexts;
    const fs::path dxf = root_.path() / "mt.dxf";
    const int made = Tool("'" + karvo_testing::Python3() + "' '" + make.string() + "' '" + dxf.string() + "'");
    if (made == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(made, 0);

    const fs::path drf = root_.path() / "mt.drf", vxr = root_.path() / "mt.vxr", back = root_.path() / "mt2.drf",
                   direct = root_.path() / "mt1.dxf", out = root_.path() / "mt2.dxf";
    ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", drf.string(), direct.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", drf.string(), vxr.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), back.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", back.string(), out.string()}), 0) << out_;
    // The file copied by the host, in each mode, which measures every
    // character one height wide: its texts come back whole too.
    std::vector<fs::path> copies;
    for (const char* mode : {"0", "2"}) {
        const std::string stem = std::string("mtc") + mode;
        const fs::path copy = root_.path() / (stem + ".vxr"), copy_drf = root_.path() / (stem + ".drf");
        copies.push_back(root_.path() / (stem + ".dxf"));
        ASSERT_EQ(Run({"vxr", "copy", vxr.string(), copy.string(), "--mode", mode}), 0) << out_;
        ASSERT_EQ(Run({"convert", "vxr2draft", copy.string(), copy_drf.string()}), 0) << out_;
        ASSERT_EQ(Run({"convert", "draft2dxf", copy_drf.string(), copies.back().string()}), 0) << out_;
    }

    std::vector<std::string> want;
    for (int i = 0; i < 24; ++i) want.push_back(sjis::ToUtf8("申請地 21 ") + std::to_string(15 * i));
    for (const fs::path& file : {direct, out, copies[0], copies[1]}) {
        SCOPED_TRACE(file.filename().string());
        const fs::path listing = root_.path() / (file.stem().string() + ".txt");
        ASSERT_EQ(Tool("'" + karvo_testing::Python3() + "' '" + read.string() + "' '" + file.string() + "' '" +
                       listing.string() + "'"),
                  0);
        std::vector<std::string> got = Lines(ReadAll(listing));
        // Each text whole at its angle: 24 TEXT entities, none a character.
        std::sort(got.begin(), got.end());
        std::vector<std::string> sorted = want;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(got, sorted);
    }
}

// The TEXT entities of a DXF file's model space, one line each: the text
// (UTF-8) and its insertion point.
constexpr const char* kReadTextPlaces = R"(import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for t in doc.modelspace().query("TEXT"):
        out.write("%s %.3f %.3f\n" % (t.dxf.text, t.dxf.insert.x, t.dxf.insert.y))
)";

// The texts of a VXR file's MOJI records in file order, each with the start
// of its line as the TEXT lines of kReadTextPlaces give them; and the number
// of its CMOJI records.
std::vector<std::string> VxrTexts(const fs::path& vxr, size_t& composite) {
    std::vector<std::string> texts;
    composite = 0;
    for (const std::string& l : Lines(ReadAll(vxr))) {
        composite += l.rfind("CMOJI,", 0) == 0;
        if (l.rfind("MOJI,", 0) != 0) continue;
        const size_t open = l.find('"'), close = l.rfind('"');
        double x = 0, y = 0;
        EXPECT_EQ(std::sscanf(l.c_str(), "MOJI,%lf,%lf,", &x, &y), 2) << l;
        char place[64];
        std::snprintf(place, sizeof place, " %.3f %.3f", x, y);
        texts.push_back(sjis::ToUtf8(l.substr(open + 1, close - open - 1)) + place);
    }
    return texts;
}

// The host's sample written in extension mode (with FONTEX, whose font draws
// single-byte characters half wide, while the host measured them one height
// wide) and in plain mode, through the converter to DXF: one TEXT for each
// MOJI record, whole, at the start of its line, as python3-ezdxf reads them
// (a CMOJI record would become a block of its own; the sample has none). A
// text the host spread goes character by character from the start of its
// line to the end.
TEST_F(KarvoVxrRoad, HostTextsComeOutOneTextEach) {
    if (!fs::exists(karvo_testing::kPython3)) GTEST_SKIP() << "no python3";
    if (Tool("'" + karvo_testing::Python3() + "' -c 'import ezdxf'") != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const fs::path read = root_.path() / "read.py";
    std::ofstream(read) << kReadTextPlaces;
    const auto dxf_texts = [&](const fs::path& dxf) {
        const fs::path listing = root_.path() / (dxf.stem().string() + ".txt");
        const int code = Tool("'" + karvo_testing::Python3() + "' '" + read.string() + "' '" + dxf.string() +
                              "' '" + listing.string() + "'");
        EXPECT_EQ(code, 0);
        return Lines(ReadAll(listing));
    };
    for (const char* mode : {"0", "2"}) {
        SCOPED_TRACE(mode);
        const std::string stem = std::string("host") + mode;
        const fs::path vxr = root_.path() / (stem + ".vxr"), drf = root_.path() / (stem + ".drf"),
                       dxf = root_.path() / (stem + ".dxf");
        ASSERT_EQ(Run({"vxr", "write", vxr.string(), "--mode", mode}), 0) << out_;
        ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), drf.string()}), 0) << out_;
        ASSERT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string()}), 0) << out_;
        size_t composite = 0;
        const std::vector<std::string> want = VxrTexts(vxr, composite);
        ASSERT_EQ(want.size(), 6u);
        ASSERT_EQ(composite, 0u);
        EXPECT_EQ(dxf_texts(dxf), want);
        EXPECT_NE(std::find(want.begin(), want.end(), "KARVO sample 20.000 150.000"), want.end());
    }
    // Spread by the host: "AB" at height 5 over a line of 40.
    const fs::path vxr = root_.path() / "spread.vxr", drf = root_.path() / "spread.drf",
                   dxf = root_.path() / "spread.dxf";
    std::ofstream(vxr, std::ios::binary)
        << "VER,1.03\r\nSOU,1\r\nPEN,1\r\nMOJISIZE,5.00000\r\nFONTEX,ＭＳ ゴシック\r\n"
           "MOJI,10.00000,20.00000,50.00000,20.00000,\"AB\"\r\nEND\r\n";
    ASSERT_EQ(Run({"convert", "vxr2draft", vxr.string(), drf.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", drf.string(), dxf.string()}), 0) << out_;
    EXPECT_EQ(dxf_texts(dxf), (std::vector<std::string>{"A 10.000 20.000", "B 47.500 20.000"}));
}

// Dash and gap lengths are 4-byte reals in the draft: written back they are
// the values the file gave, in SEN and in SENEX, round after round.
TEST_F(KarvoVxrRoad, DashLengthsStayAsWrittenThroughThreeRounds) {
    const fs::path first = root_.path() / "dash.vxr";
    std::ofstream(first, std::ios::binary) << "VER,1.03\r\nCLRV,0,0,255\r\n"
                                              "SEN,2,1.26,0.63\r\nLINE,0,0,100,0\r\n"
                                              "SEN,3,3.17,0.63,0.29\r\nLINE,0,10,100,10\r\n";
    fs::path from = first;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const fs::path drf = root_.path() / ("dash" + std::to_string(round) + ".drf");
        const fs::path vxr = root_.path() / ("dash" + std::to_string(round) + ".vxr");
        ASSERT_EQ(Run({"convert", "vxr2draft", from.string(), drf.string()}), 0) << out_;
        ASSERT_EQ(Run({"convert", "draft2vxr", drf.string(), vxr.string()}), 0) << out_;
        // The line kinds with dashes (from the second round on, the frame
        // polyline the new draft adds is solid).
        std::vector<std::string> dashes;
        for (const std::string& l : Lines(ReadAll(vxr)))
            if (l.rfind("SEN", 0) == 0 && l != "SEN,0" && l != "SENEX,\"\",0") dashes.push_back(l);
        EXPECT_EQ(dashes, (std::vector<std::string>{"SEN,2,1.26,0.63", "SENEX,\"\",2,126,63",
                                                    "SEN,3,3.17,0.63,0.29", "SENEX,\"\",4,317,63,29,63"}));
        from = vxr;
    }
}

// Composite texts of 81, 127, 128, 200 (100 double-byte characters) and 300
// bytes: the three longer than a quoted field holds are cut at a character
// start; the log names the first and counts all three, and the command says
// so.
TEST_F(KarvoVxrRoad, TextsCutToAQuotedFieldAreCounted) {
    const fs::path draft = root_.path() / "long.drf", vxr = root_.path() / "long.vxr";
    std::string a100;
    for (int i = 0; i < 100; ++i) a100 += "あ";
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, draft.string(), 0), 0);
        DEF_LAYER(cb, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
        const int16_t said = ATT_SYMB_DETAIL(cb, 1, 0, 3.5, 1.0, 0.0, BPNT_LB, 0);
        for (const std::string& text : {std::string(81, 'x'), std::string(127, 'y'), std::string(128, 'w'), a100,
                                        std::string(300, 'z')}) {
            const cSymbol_rec head{PKD_CSTRING, 1, 1, said, 10, 20, 0, static_cast<int16_t>(text.size())};
            DB_EOF(cb);
            DB_PUT(cb, &head, sizeof head);
            DB_PUT(cb, text.data(), static_cast<int32_t>(text.size()));
            DB_SKP(cb);
        }
        ASSERT_EQ(DB_CLOSE(cb), 0);
    }
    ASSERT_EQ(Run({"convert", "draft2vxr", draft.string(), vxr.string()}), 0) << out_;
    EXPECT_NE(out_.find("result 0 OK\ncut or left out (3): text longer than 127 bytes cut\n"), std::string::npos)
        << out_;
    const std::string log = ReadAll(LogFile(root_));
    const std::string first = "VXR: a text longer than 127 bytes was cut: ";
    ASSERT_NE(log.find(first), std::string::npos) << log;
    EXPECT_EQ(log.find(first, log.find(first) + 1), std::string::npos) << log;
    EXPECT_NE(log.find("VXR: 3 x text longer than 127 bytes cut\r\n"), std::string::npos) << log;
    // The texts as written: whole up to 127 bytes, else cut at a character start.
    std::vector<size_t> lengths;
    for (const std::string& l : Lines(ReadAll(vxr))) {
        if (l.rfind("CMOJI,", 0) != 0) continue;
        const size_t open = l.find('"');
        lengths.push_back(l.size() - open - 2);
    }
    EXPECT_EQ(lengths, (std::vector<size_t>{81, 127, 127, 126, 127}));
}

// Texts of 200 bytes (cut to a quoted field) and of 300 bytes (their line
// passes what a line holds before the closing quote: left out) read into a
// draft: the command tells both; the lines of the file are read all the same.
// Texts that fit are read whole with nothing told.
TEST_F(KarvoVxrRoad, TextsTheReaderCutsOrLeavesOutAreTold) {
    std::string a100, a150;
    for (int i = 0; i < 100; ++i) a100 += "申";
    for (int i = 0; i < 150; ++i) a150 += "申";
    const fs::path fits = root_.path() / "fits.vxr", longer = root_.path() / "long.vxr";
    std::ofstream(fits, std::ios::binary) << "VER,1.03\r\nMOJISIZE,2.50\r\nMOJI,0,0,10,0,\"" +
                                                 a100.substr(0, 126) + "\"\r\nLINE,0,0,1,1\r\nEND\r\n";
    std::ofstream(longer, std::ios::binary) << "VER,1.03\r\nMOJISIZE,2.50\r\nMOJI,0,0,10,0,\"" + a100 +
                                                   "\"\r\nMOJI,0,0,10,0,\"" + a150 +
                                                   "\"\r\nLINE,0,0,1,1\r\nEND\r\n";
    ASSERT_EQ(Run({"convert", "vxr2draft", fits.string(), (root_.path() / "fits.drf").string()}), 0) << out_;
    EXPECT_EQ(out_.find("cut or left out"), std::string::npos) << out_;
    ASSERT_EQ(Run({"convert", "vxr2draft", longer.string(), (root_.path() / "long.drf").string()}), 0)
        << out_;
    EXPECT_NE(out_.find("result 0 OK\n"
                        "cut or left out (1): text longer than 127 bytes cut\n"
                        "cut or left out (1): text left out: no closing quote within 255 bytes\n"),
              std::string::npos)
        << out_;
    // The cut text (126 bytes: 127 would end inside a character) and the line.
    ASSERT_EQ(Run({"draft", "dump", (root_.path() / "long.drf").string()}), 0) << out_;
    EXPECT_NE(out_.find("records: 2\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("following 126 text \"" + sjis::ToUtf8(a100.substr(0, 126)) + "\"\n"),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find(" line (2) "), std::string::npos) << out_;
}

}  // namespace
