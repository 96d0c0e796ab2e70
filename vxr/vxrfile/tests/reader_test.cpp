// The VXR 1.01 reader through its export: blocks and lines, quoted fields,
// polylines and contours, the version prompt, the pen skip, attributes,
// texts, arcs, line types, end marks, dimensions and symbol replay.
#include <cmath>

#include "vxrfile_test_util.h"

namespace {

using vxrfiletest::Vxr;
using vxrfiletest::VxrFileTest;

TEST_F(VxrFileTest, FileOfExactlyOneBlockIsReadWhole) {
    std::string bytes;
    size_t lines = 0;
    while (bytes.size() + 14 <= 30000 - 20) {
        bytes += "LINE,0,0,1,1\r\n";
        ++lines;
    }
    bytes += "SYSTEM," + std::string(30000 - bytes.size() - 9, '9') + "\r\n";
    ASSERT_EQ(bytes.size(), 30000u);
    EXPECT_EQ(Read(bytes), 1);
    EXPECT_EQ(ElementsOf(ELM_LINE).size(), lines);
    // One byte more moves the last line into a second block: nothing is lost.
    z = ZUMEN::Make(1);
    EXPECT_EQ(Read(bytes + "LINE,0,0,2,2\r\n"), 1);
    EXPECT_EQ(ElementsOf(ELM_LINE).size(), lines + 1);
}

TEST_F(VxrFileTest, QuotedCommasStayInTheText) {
    ReadLines({"MOJI,0,0,10,0,\"A,B\",x"});
    auto t = ElementsOf(ELM_STR);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->Text(), "A,B\",");  // the closing quote and what follows belong to the field
}

TEST_F(VxrFileTest, LongPolylineContinuesInANewElement) {
    std::vector<std::string> lines = {"POLYS"};
    for (int i = 0; i < 4500; ++i) lines.push_back(std::to_string(i) + ",0");
    lines.push_back("POLYE");
    ReadLines(lines, 1, KeepLineTypes);
    auto p = ElementsOf(ELM_POLYLINE);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0]->pts.size(), 4000u);
    EXPECT_EQ(p[1]->pts.size(), 501u);
    EXPECT_EQ(p[1]->pts.front().x, 3999);  // it goes on from the last point
    EXPECT_EQ(p[1]->pts.back().x, 4499);
}

TEST_F(VxrFileTest, ContoursSplitEverySixtyPointsAndCloseOnARepeatedStart) {
    std::vector<std::string> lines = {"CONTAS"};
    for (int i = 1; i <= 61; ++i) lines.push_back(std::to_string(i) + ",0,0.5");
    lines.push_back("CONTAE");
    lines.push_back("CONTAS");
    for (const char* l : {"0,0,1", "10,0,2", "10,10,3", "0,0,4"}) lines.push_back(l);
    lines.push_back("CONTAE");
    ReadLines(lines);
    auto c = ElementsOf(ELM_CONTOUR);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]->pts.size(), 60u);
    ASSERT_EQ(c[1]->pts.size(), 2u);
    EXPECT_EQ(c[1]->pts[0].x, 60);
    EXPECT_EQ(c[1]->pts[1].x, 61);
    EXPECT_FALSE(c[1]->closed);
    EXPECT_EQ(c[0]->Split(), 20);
    EXPECT_EQ(c[2]->pts.size(), 3u);  // the repeated start is dropped
    EXPECT_TRUE(c[2]->closed);
}

TEST_F(VxrFileTest, VersionPrompt) {
    EXPECT_EQ(ReadLines({"VER,1.99", "LINE,0,0,1,1"}), 1);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());

    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "VXR取り込み Ver1.01");
    z = ZUMEN::Make(1);
    EXPECT_EQ(ReadLines({"LINE,0,0,1,1", "VER,2.00", "LINE,0,0,2,2"}), 0);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_NE(owl::ScriptedUser().MessageBoxes()[0].text.find("処理を継続しますか？"), std::string::npos);
    EXPECT_EQ(ElementsOf(ELM_LINE).size(), 1u);  // what came before stays
    EXPECT_EQ(WorkCopies(), 0u);

    owl::ScriptedUser().AnswerMessageBox(IDOK, "VXR取り込み Ver1.01");
    z = ZUMEN::Make(1);
    EXPECT_EQ(ReadLines({"VER,2.00", "LINE,0,0,2,2"}), 1);
    EXPECT_EQ(ElementsOf(ELM_LINE).size(), 1u);
}

TEST_F(VxrFileTest, PenSkipHidesFiguresUntilAPenConverts) {
    ReadLines({"PEN,5", "LINE,0,0,1,1", "POLYS", "0,0", "1,1", "POLYE", "MOJI,0,0,1,0,\"AB\"", "CONTAS",
               "0,0,0", "1,1,0", "CONTAE", "MARK,0,0", "SOU,3", "PEN,2", "LINE,0,0,2,2"},
              1, [](VXRJKN_READ& c) { c.pen[4] = 0; });
    auto e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->pts[1].x, 2);
    EXPECT_EQ(e[0]->attr.layer, 3);  // attributes are still taken under the skip
    EXPECT_EQ(e[0]->attr.color, 1);
}

TEST_F(VxrFileTest, LayersAndPensFold) {
    struct Case {
        const char* line;
        int layer, color, width;
    } cases[] = {
        {"SOU,0", 1, 0, 0},  {"SOU,17", 1, 0, 0}, {"SOU,32", 16, 0, 0}, {"SOU,100000", 16, 0, 0},
        {"PEN,40", 1, 7, 7}, {"PEN,9", 1, 8, 0},  {"PEN,32", 1, 31, 7},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        ReadLines({c.line, "LINE,0,0,1,1"});
        auto e = Elements();
        ASSERT_EQ(e.size(), 1u) << c.line;
        EXPECT_EQ(e[0]->attr.layer, c.layer) << c.line;
        EXPECT_EQ(e[0]->attr.color, c.color) << c.line;
        EXPECT_EQ(e[0]->attr.width, c.width) << c.line;
    }
}

TEST_F(VxrFileTest, TextsStandVerticalOnlyAtQuarterTurn) {
    ReadLines({"MOJIANG,1.5708", "MOJI,0,0,0,10,\"AB\"", "MOJIANG,1.57", "MOJI,0,0,10,0,\"AB\""});
    auto t = ElementsOf(ELM_STR);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->Str().Ctrl() & 0x3F, 0x18);
    EXPECT_NEAR(t[0]->Str().Angle(), F_C_ANGLE(F_PI / 2 + 1.5708), 1e-12);
    EXPECT_EQ(t[1]->Str().Ctrl() & 0x3F, 0);
    EXPECT_NEAR(t[1]->Str().Angle(), 0, 1e-12);
}

TEST_F(VxrFileTest, SpacingOfTexts) {
    ReadLines({"MOJISIZE,2", "MOJI,0,0,10,0,\"ABC\"", "MOJI,0,0,10,0,\"D\"", "MOJI,0,0,1,0,\"EF\""});
    auto t = ElementsOf(ELM_STR);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(t[0]->Str().Space(), (10.0 - 6) / 2 / 2, 1e-12);
    EXPECT_NEAR(t[1]->Str().Space(), t[0]->Str().Space(), 1e-12);  // one character keeps the spacing
    EXPECT_EQ(t[2]->Str().Space(), 0);                           // a negative spacing becomes 0
    EXPECT_EQ(t[0]->Str().Hight(), 2);
}

TEST_F(VxrFileTest, ArcsThatAreNoArcsBecomePolylines) {
    for (const char* arc : {"ARC,0,0,1,1,2,2", "ARC,0,0,1,1,0.0001,0.0002"}) {
        z = ZUMEN::Make(1);
        ReadLines({"SEN,1,2,1", arc});
        auto e = Elements();
        ASSERT_EQ(e.size(), 1u) << arc;
        EXPECT_EQ(e[0]->code, ELM_POLYLINE) << arc;
        EXPECT_EQ(e[0]->pts.size(), 3u);
    }
    z = ZUMEN::Make(1);
    ReadLines({"ARC,10,0,0,10,-10,0"});
    ASSERT_EQ(ElementsOf(ELM_ARC).size(), 1u);
}

TEST_F(VxrFileTest, LineTypeRecords) {
    // A zero pitch is not stored: pattern 1 stays (2, 1).
    ReadLines({"SEN,1,0,1", "LINE,0,0,30,0"});
    auto dashed = ElementsOf(ELM_LINE);
    ASSERT_EQ(dashed.size(), 11u);
    EXPECT_EQ(dashed.front()->pts[0].x, 0);
    EXPECT_NEAR(dashed.front()->pts[1].x, 1, 1e-12);
    EXPECT_NEAR(dashed[1]->pts[0].x, 2, 1e-12);
    EXPECT_NEAR(dashed[1]->pts[1].x, 4, 1e-12);
    EXPECT_NEAR(dashed.back()->pts[0].x, 29, 1e-12);
    EXPECT_EQ(dashed.back()->pts[1].x, 30);
    for (const DEMELM* e : dashed) EXPECT_EQ(e->attr.lntype, 0);
    EXPECT_EQ(z->GetDEM()->Block(1)->kind, 16);  // the pieces form one group block
    EXPECT_EQ(z->GetDEM()->BlockCount(), 1u);

    struct Case {
        std::vector<std::string> lines;
        size_t count;
        int style;
        bool keep;
    } cases[] = {
        {{"SEN,1,2,1", "LINE,0,0,1,0"}, 1, 0, false},         // too short for one pattern: one solid piece
        {{"SEN,5", "LINE,0,0,30,0"}, 1, 1, false},            // no line type, style 1
        {{"SEN,-3", "LINE,0,0,30,0"}, 0, 0, false},           // special line without a definition
        {{"SEN,-3", "SEN,0", "LINE,0,0,30,0"}, 1, 0, false},  // SEN,0 ends the special line
        {{"SEN,2,3,1", "LINE,0,0,1,0"}, 1, 3, true},          // the painter's pitches of pattern 3
        {{"SEN,2,4,1", "LINE,0,0,1,0"}, 1, 2, true},
        {{"SEN,3,7,1.5,2", "LINE,0,0,1,0"}, 1, 4, true},  // pattern 5 is (10, 1.5, 2)
        {{"SEN,4,10,1,1", "LINE,0,0,1,0"}, 1, 7, true},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        ReadLines(c.lines, 1, c.keep ? KeepLineTypes : std::function<void(VXRJKN_READ&)>());
        auto e = Elements();
        ASSERT_EQ(e.size(), c.count) << c.lines[0];
        if (c.count) {
            EXPECT_EQ(e[0]->attr.lntype, c.style) << c.lines[0];
        }
    }
}

TEST_F(VxrFileTest, SpecialLinesAreDrawnByTheMaker) {
    z->GetSDB()->SlnTable()[2] = RECTX(0, 0, 1, 1);
    ReadLines({"SEN,-3", "LINE,0,0,30,0"});
    EXPECT_FALSE(Elements().empty());
}

TEST_F(VxrFileTest, KeepLineTypesStoresFiguresWhole) {
    ReadLines({"SEN,1,2,1", "LINE,0,0,30,0", "CIR,0,0,10", "ARC,10,0,0,10,-10,0", "POLYS", "0,0", "30,0",
               "30,30", "POLYE", "ASUNPO,10,0,0,10,-10,0"},
              1, KeepLineTypes);
    auto e = Elements();
    // The line, circle, arc and polyline, the dimension's arc and its two end-mark lines.
    ASSERT_EQ(e.size(), 7u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(e[i]->attr.lntype, 1) << i;
    EXPECT_EQ(e[5]->attr.lntype, 0);  // end marks are solid
}

TEST_F(VxrFileTest, EndMarksAndDimensions) {
    struct Case {
        std::vector<std::string> lines;
        size_t lines_n, circles, polylines;
    } cases[] = {
        {{"YKIND,0", "YPOS,1", "SUNPO,0,0,10,0"}, 1, 0, 0},
        {{"YKIND,10", "YPOS,3", "SUNPO,0,0,10,0"}, 1, 0, 0},
        {{"YPOS,0", "SUNPO,0,0,10,0"}, 1, 0, 0},
        {{"YKIND,3", "YPOS,3", "SUNPO,0,0,10,0"}, 5, 0, 0},
        {{"YKIND,8", "YPOS,1", "SUNPO,0,0,10,0"}, 7, 0, 0},
        {{"YKIND,9", "YPOS,1", "SUNPO,0,0,10,0"}, 1, 2, 0},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        ReadLines(c.lines);
        EXPECT_EQ(ElementsOf(ELM_LINE).size(), c.lines_n) << c.lines[0] << c.lines[1];
        EXPECT_EQ(ElementsOf(ELM_CIRCLE).size(), c.circles) << c.lines[0] << c.lines[1];
    }
    // A leader with dots starts half a size away from its tip.
    z = ZUMEN::Make(1);
    ReadLines({"YKIND,2", "YSIZE,2", "HIKI,0,0,10,0"});
    auto l = ElementsOf(ELM_LINE);
    auto c = ElementsOf(ELM_CIRCLE);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NEAR(l[0]->pts[0].x, 1, 1e-12);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->r, 1);
    EXPECT_EQ(c[0]->pts[0].x, 0);
}

TEST_F(VxrFileTest, SymbolsReplayedFromTheFile) {
    ReadLines({"SYMBSIZE,4", "SYMB,7,100,100", "SYMBS,7", "BRECT,10,2", "PLINE,0,0,1,0", "PCMOJISIZE,6",
               "PCMOJI,0,0,\"A\"", "SYMBE", "SYMBS,7", "PLINE,0,0,50,0", "SYMBE"});
    auto l = ElementsOf(ELM_LINE);
    ASSERT_EQ(l.size(), 1u);  // the first definition of the number
    EXPECT_EQ(l[0]->pts[0].x, 100);
    EXPECT_EQ(l[0]->pts[1].x, 102);
    auto t = ElementsOf(ELM_STR);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0]->Str().Hight(), 8, 1e-12);
    EXPECT_EQ(t[0]->Text(), "A");
}

// The start points of the lines the symbols placed made, in block order.
std::vector<PT> LineStarts(const std::vector<const DEMELM*>& lines) {
    std::vector<PT> out;
    for (const DEMELM* e : lines) out.push_back(e->pts[0]);
    return out;
}

// A definition ends at the next SYMBS as at SYMBE, the last one may run to
// the end of the file, and a symbol placed again replays the same lines.
TEST_F(VxrFileTest, SymbolDefinitionsEndAtTheNextDefinitionOrTheFilesEnd) {
    ReadLines({"SYMB,7,100,100", "SYMB,8,100,100", "SYMB,7,200,0", "SYMBS,7", "PLINE,0,0,1,0", "SYMBS,8",
               "PLINE,0,0,0,1", "", "PLINE,0,2,0,3"});
    const auto l = ElementsOf(ELM_LINE);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(LineStarts(l), (std::vector<PT>{PT(100, 100), PT(100, 100), PT(100, 102), PT(200, 0)}));
    EXPECT_EQ(l[0]->pts[1], PT(101, 100));
    EXPECT_EQ(l[2]->pts[1], PT(100, 103));
}

// A definition too large to keep in memory (past 4 MiB of lines) is read
// from the file for each placing, with the same elements; the definitions
// after it are kept as before.
TEST_F(VxrFileTest, ALargeSymbolDefinitionIsReplayedFromTheFile) {
    std::vector<std::string> lines = {"SYMB,7,100,100", "SYMB,8,0,0", "SYMB,7,200,0", "SYMBS,7", "PLINE,0,0,1,0"};
    const std::string filler = "PNOTE," + std::string(240, 'x');
    for (size_t bytes = 0; bytes <= (size_t{4} << 20); bytes += filler.size() + 1) lines.push_back(filler);
    for (const char* l : {"PLINE,0,0,0,1", "SYMBE", "SYMBS,8", "PLINE,5,0,6,0", "SYMBE"}) lines.push_back(l);
    ASSERT_EQ(ReadLines(lines), 1);
    const auto l = ElementsOf(ELM_LINE);
    EXPECT_EQ(LineStarts(l), (std::vector<PT>{PT(100, 100), PT(100, 100), PT(5, 0), PT(200, 0), PT(200, 0)}));
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[1]->pts[1], PT(100, 101));
    EXPECT_EQ(l[4]->pts[1], PT(200, 1));
}

TEST_F(VxrFileTest, SymbolsOfTheDatabaseAreReferences) {
    // Symbol n is the reference code n + 255, the block of database entry
    // n - 1, whose extent sizes it (as the writer sizes the record).
    z->GetSDB()->Extents()[4] = SDBEXTENT{0, 0, 1000, 2000};
    z->GetSDB()->Extents()[5] = SDBEXTENT{0, 0, 1000, 8000};
    ReadLines({"SYMB,5,1,2", "SYMB,6,1,2", "SYMB,7,1,2"});
    auto e = Elements();
    ASSERT_EQ(e.size(), 2u);  // symbol 7 has no extent and no definition
    EXPECT_EQ(e[0]->refcode, 5 + 255);
    EXPECT_EQ(e[0]->size, 1.0);  // SYMBSIZE 2 over a height of 2
    EXPECT_EQ(e[1]->refcode, 6 + 255);
    EXPECT_EQ(e[1]->size, 0.25);  // over a height of 8
}

TEST_F(VxrFileTest, PlotMarks) {
    ReadLines({"PMK,4", "MARK,1,1", "PMK,0", "MARK,1,1"});
    auto m = Elements();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->refcode, 3);
    EXPECT_EQ(z->GetDEM()->BlockCount(), 2u);  // PMK 0 leaves an empty point block
}

TEST_F(VxrFileTest, PageRecords) {
    EXPECT_EQ(ReadLines({"ZUMEN,,0,0,594,420", "LAY,1,A,10,20,0,500,x,5,5", "LAY,2,B,0,0,0,1000,x,0,0",
                         "LINE,10,20,11,20"}),
              1);
    EXPECT_EQ(z->GetXPSW()->PaperName(), "A2");
    EXPECT_EQ(z->GetDEM()->MtrxCount(), 1u);  // the second LAY changes nothing
    auto e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->attr.mtrx, 1);
    // The file's points are mapped back through the layer matrix's inverse.
    const PT p = z->GetDEM()->GetMtrx(1).Apply(e[0]->pts[0]);
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 20, 1e-9);

    // Type 2 with the paper switch takes the caller's paper, unless its size
    // is out of bounds.
    struct Paper {
        const char* name;
        double w, h;
    } papers[] = {{"A4", 297, 210}, {"10x297", 420, 297}};  // the area as the drawing had it
    for (const Paper& p : papers) {
        z = ZUMEN::Make(2);
        paper = PAPERSET(p.name);
        ReadLines({"ZUMEN,,0,0,594,420"}, 2, [](VXRJKN_READ& c) { c.keep_paper = true; });
        EXPECT_EQ(z->GetXPSW()->GetPAreaMax().x2, p.w) << p.name;
        EXPECT_EQ(z->GetXPSW()->GetPAreaMax().y2, p.h) << p.name;
    }

    z = ZUMEN::Make(8);
    EXPECT_EQ(ReadLines({"LAY,1,A,10,20,0,500,x,5,5", "LINE,0,0,1,1"}, 8), 1);
    EXPECT_EQ(z->GetDEM()->MtrxCount(), 0u);
    EXPECT_EQ(z->GetDEM()->GetBlkFlag(1), BLKFLAG_PAPER);
}

}  // namespace
