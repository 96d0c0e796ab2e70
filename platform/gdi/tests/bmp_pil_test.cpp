// BMP files checked against a real reader and writer: Pillow (python3-pil)
// decodes the files we write, and we decode the files Pillow writes, pixel
// for pixel. Skips when Debian's python3 with Pillow is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gdi/dib.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/python.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;


// True when the Python the tests run can import PIL.Image; both tests skip otherwise.
bool HavePillow() { return karvo_testing::PythonHasModule("PIL.Image"); }

// Runs python3 -c code with args appended and returns what win::RunProgram reports, which the
// tests expect to be 0.
int RunPython(const std::string& code, const std::vector<std::string>& args) {
    win::ProgramRun run;
    run.argv = {karvo_testing::Python3(), "-c", code};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    return win::RunProgram(run);
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The picture as text: "W H" then "R,G,B" per pixel, row by row from the top.
std::string Dump(const gdi::Dib& d) {
    // Same format kDumpScript writes, final newline included, so the two texts compare equal only
    // when size and every pixel agree.
    std::string s = std::to_string(d.width) + " " + std::to_string(d.height) + "\n";
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const COLORREF c = d.Pixel(x, y);
            s += std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c)) + "\n";
        }
    return s;
}

// Converts to RGB first, so palette and one-bit files are compared as colours rather than indices;
// argv[1] is the BMP, argv[2] the text written.
const char* kDumpScript =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1]).convert('RGB')\n"
    "w, h = im.size\n"
    "out = ['%d %d' % (w, h)] + ['%d,%d,%d' % im.getpixel((x, y)) for y in range(h) for x in range(w)]\n"
    "open(sys.argv[2], 'w').write('\\n'.join(out) + '\\n')\n";

TEST(BmpWithPillow, PillowReadsOurFilesWithTheSamePixels) {
    if (!HavePillow()) GTEST_SKIP() << "python3-pil not installed";
    karvo_testing::TempHostRoot root;
    for (int bits : {1, 4, 8, 24}) {
        gdi::Dib d;
        std::vector<RGBQUAD> pal;
        // Palettes have 2^bits entries and none at 24 bits; indices cycle with x * 7 + y so every
        // depth gets varied values, and the odd width of 7 exercises row padding.
        for (int i = 0; i < (bits < 24 ? 1 << bits : 0); ++i)
            pal.push_back(RGBQUAD{static_cast<BYTE>(i * 5), static_cast<BYTE>(i * 11), static_cast<BYTE>(255 - i), 0});
        ASSERT_TRUE(d.Create(7, 5, bits, pal));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                d.SetIndex(x, y, bits == 24 ? RGB(x * 30, y * 50, 99) : static_cast<uint32_t>((x * 7 + y) % (1 << bits)));
        const fs::path bmp = root.path() / ("ours" + std::to_string(bits) + ".bmp");
        std::ofstream(bmp, std::ios::binary) << gdi::WriteBmp(d);
        const fs::path txt = root.path() / ("ours" + std::to_string(bits) + ".txt");
        // A failing script stops the test with the bit count in the message.
        ASSERT_EQ(RunPython(kDumpScript, {bmp.string(), txt.string()}), 0) << bits;
        EXPECT_EQ(ReadText(txt), Dump(d)) << bits << " bits";
    }
}

TEST(BmpWithPillow, WeReadPillowsFilesWithTheSamePixels) {
    if (!HavePillow()) GTEST_SKIP() << "python3-pil not installed";
    karvo_testing::TempHostRoot root;
    const char* make =
        "import sys\n"
        "from PIL import Image\n"
        "rgb = Image.new('RGB', (6, 4))\n"
        "for y in range(4):\n"
        "    for x in range(6): rgb.putpixel((x, y), (x * 40, y * 60, (x + y) * 20))\n"
        "rgb.save(sys.argv[1] + '/rgb.bmp')\n"
        "rgb.quantize(8).save(sys.argv[1] + '/p.bmp')\n"
        "rgb.convert('1').save(sys.argv[1] + '/mono.bmp')\n";
    ASSERT_EQ(RunPython(make, {root.path().string()}), 0);
    // Pillow writes a 24-bit file, an 8-colour palette file and a one-bit file; each is read by
    // ReadBmp and compared with Pillow's own decoding of the same file.
    for (const char* name : {"rgb", "p", "mono"}) {
        const fs::path bmp = root.path() / (std::string(name) + ".bmp");
        gdi::Dib d;
        std::string error;
        std::ifstream in(bmp, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        ASSERT_TRUE(gdi::ReadBmp(ss.str(), d, &error)) << name << ": " << error;
        const fs::path txt = root.path() / (std::string(name) + ".txt");
        ASSERT_EQ(RunPython(kDumpScript, {bmp.string(), txt.string()}), 0);
        EXPECT_EQ(Dump(d), ReadText(txt)) << name;
    }
}

}  // namespace
