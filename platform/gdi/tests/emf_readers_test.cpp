// Recorded metafiles read by Debian's readers of the format: libEMF's printemf
// lists the records it reads, and emf2svg turns the picture into SVG whose
// shapes, texts and transform are checked. Each skips when its tool is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "emf_testing.h"
#include "karvo_testing/host_root.h"
#include "win/emf.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    // The file is read in binary, so the text is returned byte for byte with no newline
    // translation.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Records the picture into C:\PICTURE.EMF of the test's root; its Linux path.
fs::path RecordPicture(karvo_testing::TempHostRoot& root, std::vector<DWORD>* types) {
    const RECT frame{0, 0, 5000, 5000};
    // Two NUL-ended strings; the literal's own final NUL adds the second NUL that closes the list.
    HDC dc = CreateEnhMetaFile(nullptr, "C:\\PICTURE.EMF", &frame, "NARV32\0CLIPCMD\0");
    gdi_testing::DrawEmfPicture(dc);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    EXPECT_NE(emf, nullptr);
    // The record types are read while the handle still lives; after the delete only the file on
    // disk remains.
    if (types) *types = gdi_testing::RecordTypes(emf);
    DeleteEnhMetaFile(emf);
    // The root's drive C folder stands for C:\, so this is where the recording wrote PICTURE.EMF.
    return root.DriveC() / "PICTURE.EMF";
}

int RunTool(std::vector<std::string> argv, const fs::path& out) {
    win::ProgramRun run;
    run.argv = std::move(argv);
    // Both output streams go to one file so that the error check below sees messages from either.
    run.stdout_file = out;
    run.stderr_file = out;
    return win::RunProgram(run);
}

TEST(EmfReaders, PrintemfReadsEveryRecordInOrder) {
    const char* kPrintemf = "/usr/bin/printemf";
    if (!fs::exists(kPrintemf)) GTEST_SKIP() << "printemf (package printemf) is not installed";
    karvo_testing::TempHostRoot root;
    std::vector<DWORD> types;
    const fs::path file = RecordPicture(root, &types);
    const fs::path out = root.path() / "printemf.txt";
    ASSERT_EQ(RunTool({kPrintemf, file.string()}, out), 0);
    const std::string text = ReadText(out);
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    // libEMF's reader does not know every record kind: it names those it skips.
    std::vector<DWORD> skipped;
    std::vector<std::string> listed;
    std::istringstream lines(text);
    // A line holding the fixed phrase gives a skipped record's number right after that phrase; a
    // line wrapped in '*' names a record that printemf read.
    for (std::string line; std::getline(lines, line);) {
        const std::string unknown = "read unknown record type ";
        if (const size_t at = line.find(unknown); at != std::string::npos)
            skipped.push_back(static_cast<DWORD>(std::stoul(line.substr(at + unknown.size()))));
        else if (line.size() > 2 && line.front() == '*' && line.back() == '*')
            listed.push_back(line.substr(1, line.size() - 2));
    }
    // printemf skips exactly the poly-polyline, chord and pie records of this picture, in that
    // order.
    EXPECT_EQ(skipped, (std::vector<DWORD>{EMR_POLYPOLYLINE16, EMR_CHORD, EMR_PIE}));
    const std::map<DWORD, std::string> names = {
        {EMR_HEADER, "HEADER"}, {EMR_CREATEPEN, "CREATEPEN"}, {EMR_SELECTOBJECT, "SELECTOBJECT"},
        {EMR_CREATEBRUSHINDIRECT, "CREATEBRUSHINDIRECT"}, {EMR_EXTCREATEFONTINDIRECTW, "EXTCREATEFONTINDIRECTW"},
        {EMR_MOVETOEX, "MOVETOEX"}, {EMR_LINETO, "LINETO"}, {EMR_POLYLINE16, "POLYLINE16"},
        {EMR_POLYGON16, "POLYGON16"}, {EMR_RECTANGLE, "RECTANGLE"}, {EMR_ELLIPSE, "ELLIPSE"}, {EMR_ARC, "ARC"},
        {EMR_SETTEXTALIGN, "SETTEXTALIGN"}, {EMR_SETTEXTCOLOR, "SETTEXTCOLOR"}, {EMR_SETBKMODE, "SETBKMODE"},
        {EMR_EXTTEXTOUTW, "EXTTEXTOUTW"}, {EMR_SAVEDC, "SAVEDC"}, {EMR_RESTOREDC, "RESTOREDC"},
        {EMR_SETWORLDTRANSFORM, "SETWORLDTRANSFORM"}, {EMR_MODIFYWORLDTRANSFORM, "MODIFYWORLDTRANSFORM"},
        {EMR_SETMAPMODE, "SETMAPMODE"}, {EMR_SETWINDOWEXTEX, "SETWINDOWEXTEX"},
        {EMR_SETVIEWPORTEXTEX, "SETVIEWPORTEXTEX"}, {EMR_SETVIEWPORTORGEX, "SETVIEWPORTORGEX"}, {EMR_EOF, "EOF"}};
    std::vector<std::string> expected;
    // Builds the expected list from the recorded types in order, dropping the skipped ones; a type
    // absent from the name map stops the test with its number.
    for (DWORD t : types) {
        if (std::find(skipped.begin(), skipped.end(), t) != skipped.end()) continue;
        ASSERT_TRUE(names.count(t)) << t;
        expected.push_back(names.at(t));
    }
    EXPECT_EQ(listed, expected);
}

TEST(EmfReaders, Emf2svgDrawsTheShapesTextAndTransform) {
    const char* kConv = "/usr/bin/emf2svg-conv";
    if (!fs::exists(kConv)) GTEST_SKIP() << "emf2svg-conv (package emf2svg) is not installed";
    karvo_testing::TempHostRoot root;
    const fs::path file = RecordPicture(root, nullptr);
    const fs::path svg = root.path() / "picture.svg";
    // The converter's own messages go to a side file, and the SVG is read from its output path.
    ASSERT_EQ(RunTool({kConv, "-i", file.string(), "-o", svg.string()}, root.path() / "emf2svg.txt"), 0);
    const std::string text = ReadText(svg);
    // Coordinates are the picture's logical units written with four decimals; the poly-polyline's
    // two lists appear as two M segments of one path.
    const std::string expected[] = {
        // the line from the current point, the two lists of the poly-polyline, the ellipse
        R"(M 5.0000,5.0000 L 60.0000,10.0000)",
        R"(M 5.0000,45.0000 L 25.0000,55.0000 L 45.0000,45.0000 M 5.0000,58.0000 L 45.0000,58.0000)",
        R"(<ellipse cx="140.0000" cy="25.0000" rx="20.0000" ry="20.0000")",
        // the text with its font flags and alignment, as UTF-8
        R"(font-style="italic")", R"(font-weight="700")", R"(text-anchor="middle")",
        R"(x="100.0000" y="130.0000" font-size="20.0000")", "<![CDATA[" + sjis::ToUtf8("測量ABC") + "]]>",
        // the quarter turn of the world transform
        R"(matrix(0.0000 1.0000 -1.0000 0.0000 190.0000 100.0000))",
        R"(<rect x="10.0000" y="10.0000" width="40.0000" height="20.0000")",
    };
    // Each fragment only has to appear somewhere in the SVG, in any order; on failure the whole
    // SVG is printed.
    for (const std::string& e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
}

}  // namespace
