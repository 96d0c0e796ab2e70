// `karvo vxr copy` through each library and mode keeps every figure where it
// was: the copy, read back through the same library, holds the same figures
// at the same drawing coordinates on the same paper as the file it was made
// from, whether the file's layer frame is scale 1 or a survey frame. Plot
// marks arrive as marks of their numbers, and the host sample's images beside
// the copy where its PIMG records name them, each at its place and size; what
// a library cannot carry (points and filled areas of the draft converter's
// files, a mark the host does not know) is counted, and that copy is not
// written.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "karvo_testing/python.h"
#include "win/files.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a VXR file without their CR LF.
std::vector<std::string> RecordLines(const fs::path& p) {
    std::vector<std::string> out;
    std::istringstream in(FileBytes(p));
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// Runs a shell command of the test; its exit status.
int RunTool(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

class KarvoVxrCopy : public KarvoRun {
protected:
    // The options that read or copy through one library.
    struct Road {
        const char* name;
        std::vector<std::string> read, copy;
    };

    // The drawing `file` reads into through `road`: its paper line, its
    // elements without the page and matrix numbers the read gave them, and
    // the same figures placed on the paper by the page's matrix.
    struct Read {
        std::string drawing, on_paper;
        size_t figures = 0;
    };
    Read ReadBack(const Road& road, const fs::path& file) {
        std::vector<std::string> args = {"vxr", "read", file.string(), "--dump"};
        args.insert(args.end(), road.read.begin(), road.read.end());
        EXPECT_EQ(Run(args), 0) << out_;
        Read r;
        double m[6] = {1, 0, 0, 1, 0, 0};
        std::istringstream in(out_);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PAPER ", 0) == 0) {
                r.drawing += line + "\n";
                r.on_paper += line + "\n";
            }
            const size_t mtrx = line.find(" MTRX ");
            if (line.rfind("PAGE ", 0) == 0 && mtrx != std::string::npos)
                std::sscanf(line.c_str() + mtrx + 6, "%lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4],
                            &m[5]);
            if (line.rfind("  ", 0) != 0) continue;
            ++r.figures;
            const size_t page = line.find(" page=");
            const size_t rest = line.find(' ', line.find(" mtrx=", page) + 1);
            if (page != std::string::npos && rest != std::string::npos) line.erase(page, rest - page);
            r.drawing += line + "\n";
            // Each point (x,y) and radius r= on the paper.
            std::string placed = line.substr(0, line.find(' ', 2));
            for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) {
                double x = 0, y = 0;
                if (std::sscanf(line.c_str() + at, "(%lf,%lf)", &x, &y) != 2) continue;
                char buf[96];
                std::snprintf(buf, sizeof buf, " (%.4f,%.4f)", m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
                placed += buf;
            }
            const size_t radius = line.find(" r=");
            if (radius != std::string::npos) {
                char buf[64];
                std::snprintf(buf, sizeof buf, " r=%.4f",
                              std::atof(line.c_str() + radius + 3) * std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2])));
                placed += buf;
            }
            r.on_paper += placed + "\n";
        }
        return r;
    }

    static std::string File(const std::string& lay) {
        return "VER,1.03\r\nSYSTEM,\"KARVO/PRAVEN\"\r\nZUMEN,A,0,0,1189,841\r\n" + lay +
               "\r\nSOU,1\r\nLINE,10,10,30,20\r\nCIR,50,60,5\r\nPOLYS\r\n0,0\r\n10,5\r\n20,0\r\nPOLYE\r\n"
               "LINE,100,10,100,80\r\nEND\r\n";
    }

    const std::vector<Road> roads_ = {
        {"Vxr102 mode 0", {"--mode", "0"}, {"--mode", "0"}},
        {"Vxr102 mode 2", {"--mode", "2"}, {"--mode", "2"}},
        {"VxrFile", {"--lib", "VxrFile", "--type", "1"}, {"--lib", "VxrFile"}},
        {"vxrlib", {"--lib", "vxrlib", "--type", "1"}, {"--lib", "vxrlib"}},
    };
};

// Each file through each road: the copy holds every figure at the place on
// the paper the file gave it, on the same paper, and reads back into the
// same drawing coordinates. The one exception is told below.
TEST_F(KarvoVxrCopy, EveryFigureKeepsItsPlaceAndPaperInEachLibrary) {
    struct Case {
        const char* name;
        std::string lay;
    } cases[] = {
        {"scale 1", "LAY,1,L1,0,0,0,1.00000,1.00000,0,0"},
        {"survey frame", "LAY,1,L1,-35000,-12000,0,500,500,0,0"},
    };
    for (const Case& c : cases) {
        const fs::path in = root_.path() / "in.vxr", copy = root_.path() / "copy.vxr";
        std::ofstream(in, std::ios::binary) << File(c.lay);
        for (const Road& road : roads_) {
            SCOPED_TRACE(std::string(c.name) + " through " + road.name);
            fs::remove(copy);
            const Read before = ReadBack(road, in);
            std::vector<std::string> args = {"vxr", "copy", in.string(), copy.string()};
            args.insert(args.end(), road.copy.begin(), road.copy.end());
            ASSERT_EQ(Run(args), 0) << out_;
            EXPECT_EQ(out_.find("left out"), std::string::npos) << out_;
            const Read after = ReadBack(road, copy);
            // Four figures on A0, the same, at the same place on the paper.
            EXPECT_NE(before.drawing.find("PAPER A0 (0.000000,0.000000)-(1189.000000,841.000000)\n"),
                      std::string::npos)
                << before.drawing;
            EXPECT_GE(before.figures, 4u) << before.drawing;
            EXPECT_EQ(after.figures, before.figures);
            EXPECT_EQ(after.on_paper, before.on_paper);
            EXPECT_NE(before.on_paper.find("LINE (10.0000,10.0000) (30.0000,20.0000)\n"), std::string::npos)
                << before.on_paper;
            // Vxr102 takes a scale-1 frame as it stands (the identity page);
            // a writer's frame always exchanges the axes, and the identity
            // has no such frame, so the copy reads back with x and y
            // exchanged, each figure where it was on the paper.
            if (std::string(road.name).rfind("Vxr102", 0) == 0 && c.lay.find(",1.00000,") != std::string::npos) {
                EXPECT_NE(after.drawing.find("(10.000000,10.000000) (20.000000,30.000000)"), std::string::npos)
                    << after.drawing;
                continue;
            }
            EXPECT_EQ(after.drawing, before.drawing);
        }
    }
}

// The survey frame's line comes back at its survey coordinates: the file's
// paper point (10, 10) is the point (-11995, -34995) of the drawing.
TEST_F(KarvoVxrCopy, TheSurveyFrameComesBackWithTheCopy) {
    const fs::path in = root_.path() / "world.vxr", copy = root_.path() / "world_copy.vxr";
    std::ofstream(in, std::ios::binary) << File("LAY,1,L1,-35000,-12000,0,500,500,0,0");
    for (const Road& road : roads_) {
        SCOPED_TRACE(road.name);
        std::vector<std::string> args = {"vxr", "copy", in.string(), copy.string()};
        args.insert(args.end(), road.copy.begin(), road.copy.end());
        ASSERT_EQ(Run(args), 0) << out_;
        EXPECT_NE(ReadBack(road, copy).drawing.find("(-11995.000000,-34995.000000) (-11990.000000,-34985.000000)"),
                  std::string::npos);
    }
}

// The host's plot marks: a file with PMK,3, two MARKs, PMK,6 and one MARK
// copies through every library and mode into a file of the same marks at
// their places, which reads back into the same three references. A mark the
// host does not know (number 16) has no figure to write: every library
// counts it, and that copy is not written.
TEST_F(KarvoVxrCopy, PlotMarksReachTheCopyAsMarksOfTheirNumbers) {
    auto file = [](const std::string& marks) {
        return "VER,1.03\r\nSYSTEM,\"KARVO/PRAVEN\"\r\nZUMEN,A3,0,0,420,297\r\n"
               "LAY,1,L01,-35000,-12000,0,500,500,0,0\r\nSOU,1\r\nPEN,1\r\nLINE,10,10,100,10\r\n" +
               marks + "END\r\n";
    };
    // The marks of a file: the PMK in force and the point of each MARK.
    auto marks_of = [](const fs::path& p) {
        std::vector<std::string> out;
        std::string pmk = "3";
        for (const std::string& l : RecordLines(p)) {
            if (l.rfind("PMK,", 0) == 0) pmk = l.substr(4);
            if (l.rfind("MARK,", 0) == 0) out.push_back(pmk + " " + l.substr(5));
        }
        return out;
    };
    auto references = [](const std::string& drawing) {
        std::string out;
        std::istringstream in(drawing);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("  REF ", 0) == 0) out += l + "\n";
        return out;
    };
    const fs::path in = root_.path() / "mk.vxr", copy = root_.path() / "mk_copy.vxr";
    std::ofstream(in, std::ios::binary) << file(
        "PMK,3\r\nPMSIZE,1.50000\r\nMARK,30,80\r\nMARK,60,80\r\nPMK,6\r\n"
        "MARK,90,80\r\n");
    const std::vector<std::string> want = {"3 30.00000,80.00000", "3 60.00000,80.00000",
                                           "6 90.00000,80.00000"};
    for (const Road& road : roads_) {
        SCOPED_TRACE(road.name);
        fs::remove(copy);
        const Read before = ReadBack(road, in);
        std::vector<std::string> args = {"vxr", "copy", in.string(), copy.string()};
        args.insert(args.end(), road.copy.begin(), road.copy.end());
        ASSERT_EQ(Run(args), 0) << out_;
        EXPECT_EQ(out_.find("left out"), std::string::npos) << out_;
        EXPECT_EQ(marks_of(copy), want);
        const Read after = ReadBack(road, copy);
        const std::string refs = references(before.drawing);
        EXPECT_EQ(std::count(refs.begin(), refs.end(), '\n'), 3) << before.drawing;
        EXPECT_EQ(references(after.drawing), refs);
    }

    std::ofstream(in, std::ios::binary) << file("PMK,16\r\nPMSIZE,1.50000\r\nMARK,30,80\r\n");
    const struct {
        const char* road;
        const char* told;  // on standard output (Vxr102) or in the log
    } refused[] = {
        {"Vxr102 mode 0",
         "vxr: left out: 0 figures whose numbers are not finite, 0 symbol references that refer to "
         "themselves or nest too deep, 1 symbol or plot-mark references without a definition\n"},
        {"Vxr102 mode 2",
         "vxr: left out: 0 figures whose numbers are not finite, 0 symbol references that refer to "
         "themselves or nest too deep, 1 symbol or plot-mark references without a definition\n"},
        {"VxrFile",
         "VxrWriteFile: 1 symbol or plot-mark references are left out: the drawing holds no definition "
         "for them (error 2)\n"},
        {"vxrlib", "VxrRead: 1 plot marks whose number has no plot-mark code are left out (error 2)\n"},
    };
    for (size_t i = 0; i < roads_.size(); ++i) {
        SCOPED_TRACE(roads_[i].name);
        fs::remove(copy);
        std::vector<std::string> args = {"vxr", "copy", in.string(), copy.string()};
        args.insert(args.end(), roads_[i].copy.begin(), roads_[i].copy.end());
        EXPECT_EQ(Run(args), 1) << out_;
        const std::string err = FileBytes(root_.path() / "work" / "err.txt");
        EXPECT_NE((out_ + err).find(refused[i].told), std::string::npos) << out_ << err;
        EXPECT_NE(err.find("karvo vxr: " + copy.string() + " is not written: "), std::string::npos) << err;
        EXPECT_EQ(out_.find(": written "), std::string::npos) << out_;
        EXPECT_FALSE(fs::exists(copy));
    }
}

// A symbol whose number nothing defines, and an image found nowhere, would
// be missing from a copy: no road writes it. Each tells the count (Vxr102 on
// its "left out" line, the earlier libraries in their log), exits 1 and says
// why OUT is not written. The earlier roads read with the host's symbol
// bank, which defines symbol 1.
TEST_F(KarvoVxrCopy, SymbolsOfNoDefinitionAndImagesFoundNowhereAreNotCopied) {
    const std::string head =
        "VER,1.03\r\nZUMEN,A3,0,0,420,297\r\nLAY,1,L01,0,0,0,1000,1000,0,0\r\nSOU,1\r\nPEN,1\r\nLINE,0,0,1,"
        "0\r\n";
    auto left_out = [](const char* symbols_images, const char* unread) {
        return std::string("vxr: left out: 0 points of filled areas past the read's bound, ") +
               symbols_images + ", 0 figures cut short, 0 figures whose numbers are not finite, " + unread +
               "\n";
    };
    const char* const vxrfile_left = "the read through VxrFile left figures out (VxrError 2)";
    const char* const vxrlib_left = "the read through vxrlib left figures out (VxrError 2)";
    const struct Case {
        const char* what;
        std::string file;
        // By road (in the order of roads_): what is told, and why OUT is not
        // written.
        std::pair<std::string, std::string> told[4];
    } cases[] = {
        {"symbols",
         head + "SYMBSIZE,3\r\nSYMB,1,50,50\r\nSYMB,7,60,50\r\nEND\r\n",
         {{left_out("2 symbol references, 0 images", "0 figures of records this reader does not read"),
           "the read left figures out (result 3)"},
          {left_out("2 symbol references, 0 images", "0 figures of records this reader does not read"),
           "the read left figures out (result 3)"},
          {"VxrReadFile: 1 symbols whose number neither the symbol database nor the file defines are left "
           "out "
           "(error 2)\n",
           vxrfile_left},
          {"VxrRead: 2 symbols whose number has no symbol code are left out (error 2)\n", vxrlib_left}}},
        {"an image",
         head + "PIMG," + (root_.path() / "nowhere" / "GONE.BMP").string() +
             ",0,0,0,0,0,0,1.00,1.00,0.0,-1,0,0,0,0,0.0\r\nEND\r\n",
         {{left_out("0 symbol references, 1 images", "0 figures of records this reader does not read"),
           "the read left out 1 images"},
          {left_out("0 symbol references, 0 images",
                    "1 figures of records this reader does not read (1 PIMG)"),
           "the read left figures out (result 3)"},
          {"VxrReadFile: 1 figures of records this reader does not read are left out (1 PIMG) (error 2)\n",
           vxrfile_left},
          {"VxrRead: 1 figures of records this reader does not read are left out (1 PIMG) (error 2)\n",
           vxrlib_left}}},
    };
    const fs::path in = root_.path() / "in.vxr", copy = root_.path() / "copy.vxr";
    for (const Case& c : cases) {
        std::ofstream(in, std::ios::binary) << c.file;
        for (size_t i = 0; i < roads_.size(); ++i) {
            SCOPED_TRACE(std::string(c.what) + " through " + roads_[i].name);
            std::vector<std::string> args = {"vxr", "copy", in.string(), copy.string()};
            args.insert(args.end(), roads_[i].copy.begin(), roads_[i].copy.end());
            EXPECT_EQ(Run(args), 1) << out_ << err_;
            EXPECT_NE((out_ + err_).find(c.told[i].first), std::string::npos) << out_ << err_;
            EXPECT_NE(
                err_.find("karvo vxr: " + copy.string() + " is not written: " + c.told[i].second + "\n"),
                std::string::npos)
                << err_;
            EXPECT_FALSE(fs::exists(copy));
        }
    }
}

// The host sample written in extension mode, with a plot mark the host does
// not know: its writer refuses the copy after it put the images beside OUT.
// The refused copy takes them back: OUT's folder holds what it held before
// (an image of the same name with its own bytes), and nothing reads as if OUT
// were written.
TEST_F(KarvoVxrCopy, ARefusedCopyLeavesNothingNewBesideItsTarget) {
    const fs::path from = root_.path() / "from", to = root_.path() / "to";
    fs::create_directories(from);
    const fs::path sample = from / "s.vxr", marked = from / "marked.vxr", copy = to / "c.vxr";
    ASSERT_EQ(Run({"vxr", "write", sample.string(), "--mode", "0"}), 0) << out_;
    std::string bytes = FileBytes(sample);
    const size_t pmk = bytes.find("\r\nPMK,3\r\n");
    ASSERT_NE(pmk, std::string::npos);
    bytes.replace(pmk, 9, "\r\nPMK,20\r\n");
    std::ofstream(marked, std::ios::binary) << bytes;
    const struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> there;  // files in OUT's folder: name, bytes
    } cases[] = {
        {"a folder of other files", {{"OTHER.BMP", "keep"}}},
        {"an image of the same name", {{"OTHER.BMP", "keep"}, {"SAMPLE.BMP", "mine"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(to);
        fs::create_directories(to);
        for (const auto& [name, content] : c.there) std::ofstream(to / name, std::ios::binary) << content;
        EXPECT_EQ(Run({"vxr", "copy", marked.string(), copy.string(), "--mode", "0"}), 1) << out_ << err_;
        EXPECT_NE(out_.find(copy.string() + ": not written: the write in mode 0 gave result 0 ("),
                  std::string::npos)
            << out_;
        EXPECT_EQ(out_.find(": written "), std::string::npos) << out_;
        EXPECT_NE(err_.find("karvo vxr: " + copy.string() +
                            " is not written: the copy would leave out 1 figures\n"),
                  std::string::npos)
            << err_;
        std::vector<std::pair<std::string, std::string>> now;
        for (const auto& entry : fs::directory_iterator(to))
            now.emplace_back(entry.path().filename().string(), FileBytes(entry.path()));
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, c.there);
    }
}

// The host sample moved with its image into another folder: its PIMG records
// name the image where it was written, so the read asks the user for the
// image beside the file and names that file as the user knows it: on a drive
// ("C:\MV\SAMPLE.BMP"), in a folder of this machine outside the drives, one
// named in UTF-8 too, and the file itself in another case, or a Japanese name
// under its UTF-8 spelling, as such a folder holds it. The user's Yes takes
// it, and the copy holds both images, beside it and of the image's bytes.
TEST_F(KarvoVxrCopy, TheImageQuestionNamesTheImageBesideTheFile) {
    const auto u8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
    const fs::path first = root_.path() / "first";
    fs::create_directories(first);
    ASSERT_EQ(Run({"vxr", "write", (first / "s.vxr").string(), "--mode", "0"}), 0) << out_;
    const std::string image = FileBytes(first / "SAMPLE.BMP"), written = FileBytes(first / "s.vxr");
    fs::remove(first / "SAMPLE.BMP");
    const fs::path utf8_folder = root_.path() / u8(u8"作業表ソ");
    const struct Case {
        const char* where;
        fs::path folder;
        std::string record;   // the image's name in the PIMG records (CP932)
        std::string on_disk;  // the image's name beside the file
        std::string shown;    // the image beside the file, in the question
    } cases[] = {
        {"on drive C", root_.DriveC() / "MV", "SAMPLE.BMP", "SAMPLE.BMP", "C:\\MV\\SAMPLE.BMP"},
        {"outside the drives", root_.path() / "moved", "SAMPLE.BMP", "SAMPLE.BMP",
         (root_.path() / "moved" / "SAMPLE.BMP").string()},
        {"in a folder named in UTF-8", utf8_folder, "SAMPLE.BMP", "SAMPLE.BMP",
         (utf8_folder / "SAMPLE.BMP").string()},
        {"spelt in another case", root_.path() / "lower", "SAMPLE.BMP", "sample.bmp",
         (root_.path() / "lower" / "sample.bmp").string()},
        {"a Japanese name under its UTF-8 spelling", utf8_folder, "写真表.BMP", u8(u8"写真表.BMP"),
         (utf8_folder / u8(u8"写真表.BMP")).string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fs::remove_all(c.folder);
        fs::create_directories(c.folder);
        std::string moved = written;
        for (size_t at = 0; (at = moved.find("/SAMPLE.BMP,", at)) != std::string::npos; at += c.record.size())
            moved.replace(at + 1, 10, c.record);
        std::ofstream(c.folder / "s.vxr", std::ios::binary) << moved;
        std::ofstream(c.folder / c.on_disk, std::ios::binary) << image;
        const fs::path copy = c.folder / "c.vxr";
        ASSERT_EQ(Run({"vxr", "copy", (c.folder / "s.vxr").string(), copy.string(), "--mode", "0"}), 0)
            << out_ << err_;
        const std::string asked = sjis::ToUtf8("対象ファイルが無く、 ") + c.shown + sjis::ToUtf8(" であれば");
        EXPECT_NE(err_.find(asked), std::string::npos) << err_;
        EXPECT_EQ(out_.find("left out"), std::string::npos) << out_;
        size_t images = 0;
        for (const std::string& l : RecordLines(copy)) {
            if (l.rfind("PIMG,", 0) != 0) continue;
            ++images;
            EXPECT_EQ(FileBytes(win::MapPath(l.substr(5, l.find(',', 5) - 5))), image) << l;
        }
        EXPECT_EQ(images, 2u);
    }
}

// The user's Cancel at the image question stops the read, whose result is 0
// as for a whole read: `vxr read` says the read stopped and what the drawing
// holds, and `vxr copy` does not write OUT (which keeps its bytes) nor any
// image beside it.
TEST_F(KarvoVxrCopy, ACancelAtTheImageQuestionIsToldAndNotCopied) {
    const fs::path first = root_.path() / "first", moved = root_.path() / "moved";
    fs::create_directories(first);
    fs::create_directories(moved);
    ASSERT_EQ(Run({"vxr", "write", (first / "s.vxr").string(), "--mode", "0"}), 0) << out_;
    fs::rename(first / "SAMPLE.BMP", moved / "SAMPLE.BMP");
    fs::rename(first / "s.vxr", moved / "s.vxr");
    const fs::path out = moved / "c.vxr", script = root_.path() / "cancel.txt";
    std::ofstream(out, std::ios::binary) << "OLD\r\n";
    std::ofstream(script) << "msgbox | answer=CANCEL\n";

    // The elements held are those the summary of the read counts: all the
    // read made, in `vxr read` and in `vxr copy` alike (whose drawing holds
    // the host's plot marks before the read).
    std::vector<std::string> counts;
    auto told_alike = [&] {
        const size_t told = out_.find(
            "vxr: the read stopped at the user's request (Cancel at the image question): the drawing holds "
            "the ");
        ASSERT_NE(told, std::string::npos) << out_;
        const std::string held = out_.substr(told, out_.find('\n', told) - told);
        const size_t count = out_.find(": result 0 (");
        ASSERT_NE(count, std::string::npos) << out_;
        const std::string summary = out_.substr(count, out_.find('\n', count) - count);
        std::string elements = held.substr(held.find("holds the ") + 10);
        elements = elements.substr(0, elements.find(' '));
        EXPECT_NE(summary.find(", " + elements + " elements,"), std::string::npos) << held << "\n" << summary;
        EXPECT_NE(held.find(" elements read before it; the rest of the file is not read"), std::string::npos)
            << held;
        counts.push_back(elements);
    };
    ASSERT_EQ(Run({"--script", script.string(), "vxr", "read", (moved / "s.vxr").string(), "--mode", "0"}), 0)
        << out_ << err_;
    told_alike();

    EXPECT_EQ(Run({"--script", script.string(), "vxr", "copy", (moved / "s.vxr").string(), out.string(),
                   "--mode", "0"}),
              1)
        << out_ << err_;
    told_alike();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_NE(
        err_.find("karvo vxr: " + out.string() +
                  " is not written: the read stopped at the user's request (Cancel at the image question)\n"),
        std::string::npos)
        << err_;
    EXPECT_EQ(out_.find(": written "), std::string::npos) << out_;
    EXPECT_EQ(FileBytes(out), "OLD\r\n");
    std::vector<std::string> now;
    for (const auto& entry : fs::directory_iterator(moved)) now.push_back(entry.path().filename().string());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, (std::vector<std::string>{"SAMPLE.BMP", "c.vxr", "s.vxr"}));
}

// Two drawings whose images have long names that shorten to the same name
// ("AERIA~1.BMP") copied into one folder: the second image does not replace
// the first, it takes a name of its own, and each copy reads back with its
// own image.
TEST_F(KarvoVxrCopy, ImagesOfOneShortNameCopiedIntoOneFolderKeepTheirBytes) {
    const fs::path src = root_.path() / "src", out = root_.path() / "out";
    fs::create_directories(src);
    fs::create_directories(out);
    ASSERT_EQ(Run({"vxr", "write", (src / "w.vxr").string(), "--mode", "0"}), 0) << out_;
    const std::string written = FileBytes(src / "w.vxr");
    std::string image = FileBytes(src / "SAMPLE.BMP");
    ASSERT_GT(image.size(), 54u);
    std::map<std::string, std::string> images;  // the drawing's name, its image's bytes
    for (const std::string year : {"2024", "2025"}) {
        image.back() = static_cast<char>(image.back() ^ 0x5A);  // another picture of the same header
        images[year] = image;
        const std::string name = "AERIAL_PHOTO_" + year + ".BMP";
        std::ofstream(src / name, std::ios::binary) << image;
        std::string drawing = written;
        for (size_t at = 0; (at = drawing.find("/SAMPLE.BMP,", at)) != std::string::npos; at += name.size())
            drawing.replace(at + 1, 10, name);
        std::ofstream(src / ("d" + year + ".vxr"), std::ios::binary) << drawing;
    }
    for (const auto& [year, bytes] : images) {
        SCOPED_TRACE(year);
        const fs::path copy = out / ("d" + year + ".vxr");
        ASSERT_EQ(Run({"vxr", "copy", (src / ("d" + year + ".vxr")).string(), copy.string(), "--mode", "0"}),
                  0)
            << out_ << err_;
        // Read back into a binder of its own: the image it takes is this
        // drawing's.
        const std::string binder = "C:\\CHECK" + year;
        ASSERT_EQ(Run({"vxr", "read", copy.string(), "--mode", "0", "--binder", binder}), 0) << out_ << err_;
        EXPECT_EQ(out_.find("left out"), std::string::npos) << out_;
        size_t taken = 0;
        for (const auto& entry : fs::directory_iterator(root_.DriveC() / ("CHECK" + year))) {
            ++taken;
            EXPECT_EQ(FileBytes(entry.path()), bytes) << entry.path();
        }
        EXPECT_EQ(taken, 1u);
    }
    // Each copy's records name its own image beside it.
    std::set<std::string> named;
    for (const auto& [year, bytes] : images) {
        for (const std::string& l : RecordLines(out / ("d" + year + ".vxr"))) {
            if (l.rfind("PIMG,", 0) != 0) continue;
            const std::string path = l.substr(5, l.find(',', 5) - 5);
            named.insert(path);
            EXPECT_EQ(FileBytes(path), bytes) << l;
        }
    }
    EXPECT_EQ(named.size(), 2u);
}

// An ezdxf drawing of 20 POINTs and 15 closed polylines with solid HATCHes,
// through dxf2draft and draft2vxr: no library reads the converter's points
// (DOWN), and the earlier ones no filled areas either, so no copy is written
// and the counts are printed; `karvo vxr read` of the file tells the points
// it does not read. The same drawing without its points copies through
// Vxr102 in both modes, plain reading included, and comes back through
// vxr2draft with its 15 filled areas.
TEST_F(KarvoVxrCopy, PointsAndFilledAreasReachTheCopyOrItIsNotWritten) {
    if (!karvo_testing::PythonHasModule("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
    const fs::path make = root_.path() / "make.py";
    std::ofstream(make) << R"(import sys
import ezdxf
doc = ezdxf.new("R2000")
msp = doc.modelspace()
if sys.argv[2] == "points":
    for i in range(20):
        msp.add_point((10 + 5 * i, 20 + 3 * (i % 4)))
for j in range(15):
    x0, y0 = 10 + 12 * (j % 5), 60 + 12 * (j // 5)
    pts = [(x0, y0), (x0 + 8, y0), (x0 + 8, y0 + 6), (x0, y0 + 6)]
    msp.add_lwpolyline(pts, close=True)
    hatch = msp.add_hatch(color=3)
    hatch.set_solid_fill()
    hatch.paths.add_polyline_path(pts, is_closed=True)
doc.saveas(sys.argv[1])
)";
    // The records of a draft by kind, from `karvo draft dump`.
    auto kinds = [&](const fs::path& drf) {
        EXPECT_EQ(Run({"draft", "dump", drf.string()}), 0) << out_;
        std::pair<size_t, size_t> n{0, 0};  // points, filled areas
        std::istringstream in(out_);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("#", 0) != 0) continue;
            n.first += l.find(" point (1) ") != std::string::npos;
            n.second += l.find(" filled area ") != std::string::npos;
        }
        return n;
    };
    for (const char* drawing : {"points", "fills"}) {
        SCOPED_TRACE(drawing);
        const bool points = std::string(drawing) == "points";
        const fs::path dxf = root_.path() / (std::string(drawing) + ".dxf");
        const fs::path drf = root_.path() / (std::string(drawing) + ".drf");
        const fs::path vxr = root_.path() / (std::string(drawing) + ".vxr");
        ASSERT_EQ(RunTool("'" + karvo_testing::Python3() + "' '" + make.string() + "' '" + dxf.string() +
                          "' " + drawing),
                  0);
        ASSERT_EQ(Run({"convert", "dxf2draft", dxf.string(), drf.string()}), 0) << out_;
        EXPECT_EQ(kinds(drf), std::make_pair(size_t{points ? 20u : 0u}, size_t{15}));
        ASSERT_EQ(Run({"convert", "draft2vxr", drf.string(), vxr.string()}), 0) << out_;
        if (points) {
            EXPECT_EQ(Run({"vxr", "read", vxr.string()}), 1) << out_;
            EXPECT_NE(out_.find(", 20 figures of records this reader does not read (20 DOWN)\n"),
                      std::string::npos)
                << out_;
            EXPECT_NE(out_.find(": result 3 ("), std::string::npos) << out_;
        }
        for (const Road& road : roads_) {
            SCOPED_TRACE(road.name);
            const bool vxr102 = std::string(road.name).rfind("Vxr102", 0) == 0;
            const fs::path copy = root_.path() / "copy.vxr", back = root_.path() / "back.drf";
            fs::remove(copy);
            std::vector<std::string> args = {"vxr", "copy", vxr.string(), copy.string()};
            args.insert(args.end(), road.copy.begin(), road.copy.end());
            const int rc = Run(args);
            const std::string err = FileBytes(root_.path() / "work" / "err.txt");
            if (vxr102 && !points) {
                ASSERT_EQ(rc, 0) << out_ << err;
                ASSERT_EQ(Run({"convert", "vxr2draft", copy.string(), back.string()}), 0) << out_;
                EXPECT_EQ(kinds(back), std::make_pair(size_t{0}, size_t{15}));
                continue;
            }
            EXPECT_EQ(rc, 1) << out_ << err;
            EXPECT_FALSE(fs::exists(copy));
            EXPECT_NE(err.find("karvo vxr: " + copy.string() + " is not written: "), std::string::npos)
                << err;
            if (vxr102) {
                EXPECT_NE(out_.find(", 20 figures of records this reader does not read (20 DOWN)\n"),
                          std::string::npos)
                    << out_;
            } else {
                const std::string told = std::string(points ? "35" : "15") +
                                         " figures of records this reader does not read are left out (" +
                                         (points ? "20 DOWN, 15 FILLS" : "15 FILLS") + ")";
                EXPECT_NE(err.find(told), std::string::npos) << err;
            }
        }
    }
}

// The host sample written in extension mode into a folder, with its image
// beside it, and copied there: the copy names both images (the whole one and
// the cropped one) by paths the host's path rules take to the image beside
// the copy, on a drive ("C:\HW\SAMPLE.BMP") and in a folder of this machine
// outside the drives.
TEST_F(KarvoVxrCopy, TheHostSampleCopiedInItsFolderKeepsBothImages) {
    struct Case {
        const char* where;
        fs::path folder;
        std::string pimg_folder;
    } cases[] = {
        {"on drive C", root_.DriveC() / "HW", "C:\\HW\\"},
        {"outside the drives", root_.path() / "hw", (root_.path() / "hw").string() + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fs::create_directories(c.folder);
        const fs::path sample = c.folder / "hw0.vxr", copy = c.folder / "hw0c.vxr";
        ASSERT_EQ(Run({"vxr", "write", sample.string(), "--mode", "0"}), 0) << out_;
        ASSERT_TRUE(fs::exists(c.folder / "SAMPLE.BMP"));
        ASSERT_EQ(Run({"vxr", "copy", sample.string(), copy.string(), "--mode", "0"}), 0) << out_;
        EXPECT_EQ(out_.find("left out"), std::string::npos) << out_;
        std::vector<std::string> images[2];
        for (int k = 0; k < 2; ++k)
            for (const std::string& l : RecordLines(k == 0 ? sample : copy))
                if (l.rfind("PIMG,", 0) == 0) images[k].push_back(l);
        ASSERT_EQ(images[1].size(), 2u);
        EXPECT_EQ(images[1].size(), images[0].size());
        for (const std::string& l : images[1]) {
            const std::string path = l.substr(5, l.find(',', 5) - 5);
            EXPECT_EQ(path, c.pimg_folder + "SAMPLE.BMP");
            EXPECT_EQ(fs::weakly_canonical(win::MapPath(path)),
                      fs::weakly_canonical(c.folder / "SAMPLE.BMP"));
        }
        // Each image keeps its place, its scales (the whole one stretched)
        // and the cropped one its crop: the records are the sample's own.
        EXPECT_EQ(images[1], images[0]);
    }
}

}  // namespace
