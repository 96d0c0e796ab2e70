// `karvo vxr copy` through each library and mode keeps every figure where it
// was: the copy, read back through the same library, holds the same figures
// at the same drawing coordinates on the same paper as the file it was made
// from, whether the file's layer frame is scale 1 or a survey frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace
