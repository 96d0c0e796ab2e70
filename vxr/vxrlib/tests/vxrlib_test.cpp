// The oldest VXR reader through its export: pens, fonts and line styles, the
// symbol code table and its sizes, plot-mark codes, contours, block reuse,
// the layer frame from the paper setting, and broken input.
#include "vxr/vxrlib.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "drawing/paperplace.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "vxr/vxrold.h"
#include "win/files.h"

namespace {

std::string Vxr(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

class VxrLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        ClearError();
    }
    // The library's error code outlives a read; a write that succeeds
    // clears it.
    void ClearError() {
        XPSW page;
        DEM empty;
        char path[] = "C:\\CLEAR.VXR";
        char name[] = "A3";
        ASSERT_EQ(VxrWrite(page, empty, drw, path, name, nullptr, nullptr), 1);
        ASSERT_EQ(VxrError(), 0);
    }
    // Reads the lines with the log caught; the log in `log`.
    int ReadLogged(const std::vector<std::string>& lines, std::string& log) {
        testing::internal::CaptureStderr();
        const int rc = Read(lines);
        log = testing::internal::GetCapturedStderr();
        return rc;
    }
    int Read(const std::vector<std::string>& lines, int type = 0) {
        root.WriteFile("drives/c/DATA/T.VXR", Vxr(lines));
        char path[] = "C:\\DATA\\T.VXR";
        return VxrRead(psw, dem, drw, path, type, &paper);
    }
    std::vector<const DEMELM*> Elements() const {
        std::vector<const DEMELM*> out;
        for (size_t i = 1; i <= dem.BlockCount(); ++i)
            for (const DEMELM& e : dem.Block(static_cast<uint16_t>(i))->elems) out.push_back(&e);
        return out;
    }
    void Reset() {
        dem = DEM();
        psw = XPSW();
    }
    void SymbolFiles(const std::string& codes, const std::string& sizes) {
        root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/symcnb.sym", codes);
        root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/SDB.SYM", sizes);
    }

    karvo_testing::TempHostRoot root;
    XPSW psw;
    DEM dem;
    DEMDRW drw;
    PAPERSET paper{"A3"};
};

TEST_F(VxrLibTest, PensFontsAndLineStyles) {
    struct Case {
        std::vector<std::string> lines;
        int color, width, lntype, font;
    } cases[] = {
        {{"PEN,1"}, 0, 0, 0, 0},
        {{"PEN,9"}, 8, 0, 0, 0},
        {{"PEN,0"}, 31, 7, 0, 0},
        {{"FONT,1"}, 0, 0, 0, 1},
        {{"FONT,1", "FONT,2"}, 0, 0, 0, 0},
        {{"SEN,-1"}, 0, 0, 1, 0},
        {{"SEN,5"}, 0, 0, 1, 0},
        {{"SEN,1,2,1"}, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Reset();
        std::vector<std::string> lines = c.lines;
        lines.push_back("LINE,0,0,30,0");
        lines.push_back("MOJI,0,0,10,0,\"AB\"");
        EXPECT_EQ(Read(lines), 1);
        auto e = Elements();
        ASSERT_EQ(e.size(), 2u) << c.lines[0];  // no special lines, no dashes
        EXPECT_EQ(e[0]->attr.color, c.color) << c.lines[0];
        EXPECT_EQ(e[0]->attr.width, c.width) << c.lines[0];
        EXPECT_EQ(e[0]->attr.lntype, c.lntype) << c.lines[0];
        EXPECT_EQ(e[1]->Str().Font() & 0x0F, c.font) << c.lines.back();
    }
}

TEST_F(VxrLibTest, SymbolsByTheCodeTable) {
    SymbolFiles("[SYMCODE]\r\n1=5\r\n2=0\r\n3=400\r\n",
                "[0:4]\nIMAGE:0,0,2000,4000\n[99:99]\nIMAGE:0,0,9000,9000\n[0:5]\nIMAGE:0,0,0,0\n");
    std::string log;
    EXPECT_EQ(ReadLogged({"SYMBSIZE,4", "SYMB,1,10,20", "SYMB,2,0,0", "SYMB,3,0,0", "SYMB,300,0,0",
                          "SYMB,-1,0,0", "SYMB,1.9,0,0"},
                         log),
              0);
    // Code 0, a code beyond the table and numbers outside it store nothing,
    // and the read says so.
    EXPECT_EQ(VxrError(), 2);
    EXPECT_EQ(log, "VxrRead: 4 symbols whose number has no symbol code are left out (error 2)\n");
    auto e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->refcode, 5);
    EXPECT_EQ(e[0]->size, 1.0);  // SYMBSIZE 4 over the size 4 of entry 4
    EXPECT_EQ(e[0]->pts[0].x, 10);
    EXPECT_EQ(e[1]->refcode, 5);  // 1.9 is truncated to 1

    vxrold::SymCodeTable t{};
    vxrold::ReadSymSizes("[0:5]\nIMAGE:0,0,0,0\n[1:0]\nIMAGE:,,3000\n[16:0]\nIMAGE:1,1,1,1\n", t);
    EXPECT_EQ(t[5].size, 0.0);   // a zero size is kept in the table ...
    EXPECT_EQ(t[16].size, 3.0);  // missing values keep the previous line's
    EXPECT_EQ(t[256].size, 0.0);
}

TEST_F(VxrLibTest, ZeroSymbolSizeCountsAsOne) {
    SymbolFiles("[SYMCODE]\r\n1=6\r\n", "[0:5]\nIMAGE:0,0,0,0\n");
    Read({"SYMBSIZE,3", "SYMB,1,0,0"});
    auto e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->size, 3.0);
}

TEST_F(VxrLibTest, MissingSymbolCodesStoreNoSymbol) {
    EXPECT_EQ(Read({"SYMB,1,0,0"}), 0);
    EXPECT_EQ(VxrError(), 2);
    EXPECT_TRUE(Elements().empty());
}

TEST_F(VxrLibTest, PlotMarkCodes) {
    std::string log;
    EXPECT_EQ(ReadLogged({"PMK,6", "MARK,1,1", "PMK,16", "MARK,1,1", "PMK,1", "MARK,1,1"}, log), 0);
    EXPECT_EQ(VxrError(), 2);
    EXPECT_EQ(log, "VxrRead: 1 plot marks whose number has no plot-mark code are left out (error 2)\n");
    auto e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->refcode, 133);
    EXPECT_EQ(e[1]->refcode, 82);
    XWRITEPRIVATEPROFILESTRING("VXR", "PLTNO", "1");
    Reset();
    Read({"PMK,6", "MARK,1,1"});
    ASSERT_EQ(Elements().size(), 1u);
    EXPECT_EQ(Elements()[0]->refcode, 6);
}

// A contour longer than a contour element holds is stored as pieces of 60
// points that share their end points: every point of the file arrives, in
// order, and the read is whole.
TEST_F(VxrLibTest, LongContoursArriveWholeInPiecesOfSixty) {
    struct Case {
        int points;
        std::vector<size_t> pieces;
    } cases[] = {{60, {60}}, {61, {60, 2}}, {150, {60, 60, 32}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Reset();
        std::vector<std::string> lines = {"CONTAS"};
        for (int i = 1; i <= c.points; ++i) lines.push_back(std::to_string(i) + "," + std::to_string(i % 7) + ",0");
        lines.push_back("CONTAE");
        EXPECT_EQ(Read(lines), 1);
        EXPECT_EQ(VxrError(), 0);
        auto e = Elements();
        ASSERT_EQ(e.size(), c.pieces.size());
        std::vector<double> xs;
        for (size_t i = 0; i < e.size(); ++i) {
            ASSERT_EQ(e[i]->code, ELM_CONTOUR);
            ASSERT_EQ(e[i]->pts.size(), c.pieces[i]) << i;
            EXPECT_FALSE(e[i]->closed);
            // Each piece starts where the one before it ended.
            if (i > 0) {
                EXPECT_EQ(e[i]->pts.front(), e[i - 1]->pts.back());
            }
            for (size_t k = i > 0 ? 1 : 0; k < e[i]->pts.size(); ++k) {
                xs.push_back(e[i]->pts[k].x);
                EXPECT_EQ(e[i]->pts[k].y, static_cast<int>(e[i]->pts[k].x) % 7);
            }
        }
        ASSERT_EQ(xs.size(), static_cast<size_t>(c.points));
        for (int i = 0; i < c.points; ++i) EXPECT_EQ(xs[i], i + 1);
    }
}

// What this reader does not draw is never dropped with success: the figure
// records of later files it does not read (a BPOINT of a symbol definition
// is none), symbols and plot marks without a code, texts too small to store
// and a figure the file ends inside are counted, logged, and fail the read
// with error 2; the figures it does draw stay in the drawing.
TEST_F(VxrLibTest, FiguresItDoesNotDrawAreCountedAndFailTheRead) {
    struct Case {
        std::vector<std::string> lines;
        size_t elements;
        const char* log;  // empty: the read is whole
    } cases[] = {
        {{"VER,1.03", "SYMBS,12,\"S\"", "BPOINT,0,0", "BRECT,2,2", "PLINE,-1,0,1,0", "SYMBE", "LINE,0,0,1,1"},
         1,
         ""},
        {{"DOWN,10,20", "PCIR,0,0,1", "CLOTH,50,0,0,0,0,18.5,2,40,0.3,0,0,10,2", "FILLS", "FILL_CIR,5,5,8",
          "FILL_LINE,0,0,17.5,0", "FILLE", "BPOINT,1,1", "BPOLYS", "0,75.5", "12,75.5", "BPOLYE",
          "BIMG,C:\\IMAGES\\BACK.TIF,10,20,1,0,0,0",
          "PIMG,C:\\IMAGES\\PHOTO.TIF,100,80,1,0,0,0,1,1,0,0,0,0,50,40,0", "DOWN,3,75.5", "LINE,0,0,1,1"},
         1,
         "VxrRead: 9 figures of records this reader does not read are left out (2 DOWN, 1 PCIR, 1 CLOTH, 1 "
         "FILLS, "
         "1 BPOINT, 1 BPOLYS, 1 BIMG, 1 PIMG) (error 2)\n"},
        {{"MOJISIZE,0.05", "MOJI,0,0,10,0,\"AB\"", "MOJISIZE,0.1", "MOJI,0,0,10,0,\"AB\"", "CMOJISIZE,0.15",
          "CMOJI,0,0,\"AB\"", "CMOJISIZE,0.2", "CMOJI,0,0,\"AB\"", "MOJISIZE,0.05", "MOJI,0,0,10,0,\"\""},
         1,
         "VxrRead: 3 texts of height 0.1 or less are left out (error 2)\n"},
        {{"PMK,0", "MARK,1,1", "LINE,0,0,1,1", "POLYS", "0,0", "1,1"},
         1,
         "VxrRead: 1 plot marks whose number has no plot-mark code are left out; a polyline or contour that "
         "the "
         "file ends inside is left out (error 2)\n"},
        {{"CONTAS", "0,0,0", "1,1,0", "2,0,0"},
         0,
         "VxrRead: a polyline or contour that the file ends inside is left out (error 2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[1]);
        Reset();
        ClearError();
        std::string log;
        const int rc = ReadLogged(c.lines, log);
        EXPECT_EQ(Elements().size(), c.elements);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(rc, *c.log ? 0 : 1);
        EXPECT_EQ(VxrError(), *c.log ? 2 : 0);
    }
}

TEST_F(VxrLibTest, BlocksHoldTenElements) {
    std::vector<std::string> lines;
    for (int i = 0; i < 11; ++i) lines.push_back("LINE,0,0,1," + std::to_string(i));
    lines.push_back("CIR,0,0,1");
    Read(lines);
    ASSERT_EQ(dem.BlockCount(), 3u);
    EXPECT_EQ(dem.Block(1)->elems.size(), 10u);
    EXPECT_EQ(dem.Block(2)->elems.size(), 1u);
    EXPECT_EQ(dem.Block(3)->kind, 2);
}

TEST_F(VxrLibTest, TextsAndLeaders) {
    Read({"CMOJISIZE,6", "CMOJI,0,0,\"ABC\"", "CMOJIANG,1", "CMOJI,0,0,\"\"", "YKIND,0",
          "HIKI,0,0,10,0,10,0"});
    auto e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->Str().Hight(), 4);  // no division by the character count
    EXPECT_EQ(e[0]->Str().Angle(), 0);  // CMOJIANG is not read
    EXPECT_EQ(e[1]->code, ELM_POLYLINE);
    EXPECT_EQ(e[1]->pts.size(), 3u);  // the third point is kept even where it repeats the second
}

TEST_F(VxrLibTest, LayerFrameFromThePaperSetting) {
    PAPERPLACE place;
    place.org_x = 100;
    place.org_y = 50;
    place.rotation = 360;
    place.scale = 500;
    SetPaperPlace(&paper, place);
    EXPECT_EQ(Read({"LAY,1,A,0,0,0,1000,x,0,0", "LINE,0,0,1,0"}, 5), 1);
    EXPECT_EQ(dem.MtrxCount(), 0u);
    const MTRX& m = psw.PageMtrx();
    const PT p = m.Apply(PT(100, 50));  // the paper origin maps to 0
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
    EXPECT_NEAR(m.D(), 2, 1e-12);
    ClearPaperPlace(&paper);
}

TEST_F(VxrLibTest, MissingFileGivesErrorOne) {
    char path[] = "C:\\DATA\\NONE.VXR";
    EXPECT_EQ(VxrRead(psw, dem, drw, path, 0, &paper), 0);
    EXPECT_EQ(VxrError(), 1);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "FielCp");
}

TEST_F(VxrLibTest, BlocksAreSharedPastMostNumbersAndAFigureWithoutOneFails) {
    // Ten figures to a block would still run out of 16-bit block numbers in
    // a large drawing: once most numbers are taken, a full block goes on
    // taking figures while it has room.
    while (dem.BlockCount() < vxrold::kShareBlocksFrom) dem.AppendBlk(0);
    const size_t before = dem.BlockCount();
    std::vector<std::string> lines;
    for (int i = 0; i < 25; ++i) lines.push_back("LINE,0,0,1," + std::to_string(i));
    EXPECT_EQ(Read(lines), 1);
    ASSERT_EQ(dem.BlockCount(), before + 1);
    EXPECT_EQ(dem.Block(static_cast<uint16_t>(before + 1))->elems.size(), 25u);

    // No number left and no block of its kind to join: the circle fails
    // the read with code 2.
    dem.SetBlockLimit(dem.BlockCount());
    EXPECT_EQ(Read({"CIR,0,0,1"}), 0);
    EXPECT_EQ(VxrError(), 2);
}

}  // namespace
