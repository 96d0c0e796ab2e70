// Image fixtures for the tests of the imaging kit and its callers: written at
// test time by Debian's PIL (tests/make_images.py) into a folder, with PIL's
// own reading of each readable file, and libtiff-tools' tiffinfo as a second
// reader of the TIFF files.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "win/runtime.h"
#include "karvo_testing/python.h"

namespace imagekit_testing {

// What an outside reader says of a file (dpi rounded; 0 when none recorded).
struct Seen {
    int width = 0, height = 0, bits = 0, xdpi = 0, ydpi = 0;
};

// The temporary folder of the process as it started: a test's host root
// gives each test a temporary folder of its own, removed with it.
inline const std::filesystem::path kOuterTemp = std::filesystem::temp_directory_path();

// The fixture script's folder of this process: written once, on first use,
// into a folder of its own that no test writes into, removed at exit.
class ImageMaster {
public:
    static const ImageMaster& Get() {
        static const ImageMaster master;
        return master;
    }
    ~ImageMaster() {
        std::error_code ec;
        if (!top_.empty()) std::filesystem::remove_all(top_, ec);
    }
    const std::filesystem::path& folder() const { return folder_; }
    bool made() const { return made_; }

private:
    ImageMaster() {
        std::string name = (kOuterTemp / "karvo-images-XXXXXX").string();
        if (!mkdtemp(name.data())) return;
        top_ = name;
        folder_ = top_ / "images";
        win::ProgramRun run;
        run.argv = {karvo_testing::Python3(), IMAGEKIT_FIXTURE_SCRIPT, folder_.string()};
        run.stderr_file = top_ / "make_images.err";
        made_ = win::RunProgram(run) == 0;
    }
    std::filesystem::path top_, folder_;
    bool made_ = false;
};

// Writes the fixtures into `folder`; returns PIL's reading by file name. The
// script runs once in a process and each call copies what it wrote, since
// starting python3 with PIL takes about half a second.
inline std::map<std::string, Seen> MakeImages(const std::filesystem::path& folder) {
    const ImageMaster& master = ImageMaster::Get();
    EXPECT_TRUE(master.made()) << "python3-pil is needed to make the image fixtures";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::copy(master.folder(), folder, std::filesystem::copy_options::recursive, ec);
    EXPECT_FALSE(master.made() && ec) << "copying the image fixtures: " << ec.message();
    std::map<std::string, Seen> seen;
    std::ifstream in(folder / "manifest.txt");
    std::string name;
    Seen s;
    while (in >> name >> s.width >> s.height >> s.bits >> s.xdpi >> s.ydpi) seen[name] = s;
    return seen;
}

// tiffinfo's reading of a TIFF file (Bits/Sample and Samples/Pixel default 1;
// the resolution converted to dots per inch when given per centimetre).
inline Seen TiffInfo(const std::filesystem::path& file) {
    std::filesystem::path out = file.string() + ".tiffinfo";
    win::ProgramRun run;
    run.argv = {"/usr/bin/tiffinfo", file.string()};
    run.stdout_file = out;
    run.stderr_file = file.string() + ".tiffinfo.err";
    EXPECT_EQ(win::RunProgram(run), 0) << "libtiff-tools is needed for tiffinfo";
    Seen s;
    int bps = 1, spp = 1;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        double x = 0, y = 0;
        char unit[32] = {};
        if (std::sscanf(line.c_str(), " Image Width: %d Image Length: %d", &s.width, &s.height) == 2)
            continue;
        if (std::sscanf(line.c_str(), " Resolution: %lf, %lf %31s", &x, &y, unit) == 3) {
            double f = std::string(unit) == "pixels/cm" ? 2.54 : 1.0;
            s.xdpi = static_cast<int>(x * f + 0.5);
            s.ydpi = static_cast<int>(y * f + 0.5);
            continue;
        }
        if (std::sscanf(line.c_str(), " Bits/Sample: %d", &bps) == 1) continue;
        std::sscanf(line.c_str(), " Samples/Pixel: %d", &spp);
    }
    s.bits = bps * spp;
    return s;
}

}  // namespace imagekit_testing
