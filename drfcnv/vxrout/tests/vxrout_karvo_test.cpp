// The host's road: `karvo draft sample` and `karvo convert draft2vxr` in a new
// root (with its default symbol seats) give the checked-in golden file byte
// for byte, and the current-generation reader (`karvo vxr read --mode 0`)
// reads it without error into as many lines, arcs and circles as the file's
// figure records hold.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "karvo_run.h"

namespace {
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lines, arcs and circles of the file's figure records: LINE records and the
// segments of POLYS blocks (the reader's mode 0 takes these; its other figures
// are left out of that mode).
std::map<std::string, int> FigureCounts(const std::string& vxr) {
    std::map<std::string, int> n;
    // The figures of each symbol definition, added once for every SYMB that
    // replays it (the drawing has no database symbols).
    std::map<std::string, std::map<std::string, int>> defs;
    std::map<std::string, int>* def = nullptr;
    std::istringstream in(vxr);
    std::string line;
    int vertices = -1;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string key = line.substr(0, line.find(','));
        if (key == "SYMBS") {
            def = &defs[line.substr(6, line.find(',', 6) - 6)];
        } else if (key == "SYMBE") {
            def = nullptr;
        } else if (def) {
            if (key == "PLINE" || key == "PARC") ++(*def)[key.substr(1)];
            if (key == "PCIRC") ++(*def)["CIRCLE"];
        } else if (key == "SYMB") {
            for (const auto& [kind, count] : defs[line.substr(5, line.find(',', 5) - 5)]) n[kind] += count;
        } else if (key == "POLYS") {
            vertices = 0;
        } else if (key == "POLYE") {
            if (vertices > 1) n["LINE"] += vertices - 1;
            vertices = -1;
        } else if (vertices >= 0) {
            ++vertices;
        } else if (key == "LINE" || key == "ARC") {
            ++n[key];
        } else if (key == "CIR") {
            ++n["CIRCLE"];
        } else if (key == "MOJI" || key == "CMOJI") {
            ++n["STR"];
        } else if (key == "CONTAS") {
            ++n["CONTOUR"];
        } else if (key == "FILLS") {
            ++n["FPOLYGON"];
        } else if (key == "MARK") {
            ++n["REF"];  // a plot mark of the database
        }
    }
    return n;
}

// Elements of the reader's dump by kind.
std::map<std::string, int> ElementCounts(const std::string& dump) {
    std::map<std::string, int> n;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) != 0 || line.find(" code=") == std::string::npos) continue;
        ++n[line.substr(2, line.find(' ', 2) - 2)];
    }
    return n;
}

class VxrOutKarvo : public KarvoRun {};

TEST_F(VxrOutKarvo, SampleDraftGivesTheGoldenFileAndReadsBack) {
    const fs::path draft = root_.path() / "s.drf", vxr = root_.path() / "s.vxr";
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", draft.string(), vxr.string()}), 0) << out_;
    const std::string bytes = ReadBytes(vxr);
    const fs::path golden = fs::path(KARVO_TEST_DIR) / "tests" / "golden" / "sample.vxr";
    if (std::getenv("KARVO_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << bytes;
    EXPECT_TRUE(bytes == ReadBytes(golden)) << "differs from " << golden;
    // What the sample gains for this writer: its symbol pattern, contour set
    // and line symbol.
    EXPECT_NE(bytes.find("SYMBS,12,"), std::string::npos);
    EXPECT_NE(bytes.find("CONTAH, 2.50\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("SETS,2,"), std::string::npos);

    // The reader has no element for the converter's points, clothoid and
    // background image: it reads the rest and says what it left out.
    ASSERT_EQ(Run({"vxr", "read", vxr.string(), "--mode", "0", "--dump"}), 1) << out_;
    EXPECT_NE(out_.find(": result 3 "), std::string::npos) << out_.substr(0, 300);
    EXPECT_NE(out_.find(" figures of records this reader does not read (3 DOWN, 1 CLOTH, 1 BIMG)\n"),
              std::string::npos)
        << out_.substr(0, 600);
    const auto want = FigureCounts(bytes);
    EXPECT_GT(want.at("LINE"), 100);
    EXPECT_EQ(ElementCounts(out_), want);
}

TEST_F(VxrOutKarvo, TheDemoStepWritesAndReadsTheFile) {
    ASSERT_EQ(Run({"demo"}), 0) << out_;
    EXPECT_NE(out_.find("convert draft2vxr C:\\DRAFT\\SAMPLE.DRF -> C:\\CONVERT\\SAMPLE.VXR: 0 OK"),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find("read back through karvo vxr read --mode 0: "), std::string::npos) << out_;
}

}  // namespace
