// The VXR 1.01 writer of VxrFile: texts and dimension texts with their
// attribute records, MOJI base lines and decorations, contour lines whole and
// cut at the output rectangle, routes, and a round trip of texts through the
// reader of the same library.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing/elempaint.h"
#include "drawing/levelcurves.h"
#include "drawing/route.h"
#include "vxr/vxr102.h"
#include "writer101_fixture.h"

namespace {

using namespace vxrwritertest;

// Fixture for the text, contour and route tests. SetUp adds the global atom HANKAKU_ACTION before
// each test, and TearDown removes it again. A test can delete the atom itself to switch the
// half-width rule off, as the round-trip test does.
class TextWriterTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        GlobalAddAtom("HANKAKU_ACTION");  // half-width texts stay as they are
    }
    // GlobalAddAtom raises the atom's reference count when the atom already exists, so one
    // GlobalDeleteAtom may leave it in place. TearDown therefore deletes until GlobalFindAtom
    // finds nothing, so the next test starts without it.
    void TearDown() override {
        while (ATOM a = GlobalFindAtom("HANKAKU_ACTION")) GlobalDeleteAtom(a);
        WriterTest::TearDown();
    }
    // The lines between the header (VER, SYSTEM, ZUMEN, 17 LAY) and END.
    std::vector<std::string> Figures() {
        const std::vector<std::string> lines = Lines(Bytes(kOut));
        // The header has 20 lines (VER, SYSTEM, ZUMEN and 17 LAY), so a file with no figures still
        // has 21 lines counting END.
        EXPECT_GE(lines.size(), 21u);
        // Returning early keeps the slice below from running past the end of a short file.
        if (lines.size() < 21) return {};
        EXPECT_EQ(lines.back(), "END");
        // Skips the 20 header lines and drops the final END, leaving only the figure records.
        return std::vector<std::string>(lines.begin() + 20, lines.end() - 1);
    }
    // The attributes set through these accessors are taken by the next AppendStr, AppendVStr or
    // decoration write, so a test sets them before appending.
    GENESTR& Str() { return z->GetDEM()->CurStr(); }
    MEASSTR& Meas() { return z->GetDEM()->CurMeas(); }
    STRDECOTYPE& Deco() { return z->GetDEMDRW()->Deco(); }
};

// Table of single-record writers. Format runs each call and returns the lines it wrote. Writer
// state carries over from one case to the next, so the order of the cases matters.
TEST_F(TextWriterTest, TextAndContourRecordLines) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines;
    } cases[] = {
        {"FONT, MOJISIZE and MOJIANG only when they change",
         [] {
             // The second pass repeats the same values and writes nothing, so only three lines are
             // expected.
             for (int i = 0; i < 2; ++i) w::WriteFont(3), w::WriteMojiSize(2.5), w::WriteMojiAng(0.5);
         },
         {"FONT,3", "MOJISIZE,2.50000", "MOJIANG,0.5000000000"}},
        {"a height of 0 writes no MOJISIZE", [] { w::WriteMojiSize(0); }, {}},
        {"in pattern mode MOJISIZE is repeated",
         [] {
             // In pattern mode each record gets a P prefix and is written even when the value has
             // not changed.
             w::S().pattern = true;
             w::WriteMojiSize(2), w::WriteMojiSize(2);
             // The mode is reset so that the cases after this one are written normally.
             w::S().pattern = false;
         },
         {"PMOJISIZE,2.00000", "PMOJISIZE,2.00000"}},
        {"HIKI",
         [] { w::WriteHiki(PT(1, 2), PT(3, 4), PT(5, 6)); },
         {"HIKI,1.00000,2.00000,3.00000,4.00000,5.00000,6.00000"}},
        {"a contour group",
         [] { w::WriteContaS(), w::WriteContPt(1, 2, 0.25, 3, 3), w::WriteContaE(); },
         {"CONTAS", "1.00000,2.00000,0.2500000000,3.00000,3.00000", "CONTAE"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels a failure with the case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Format(c.call), c.lines);
    }
}

// A plain text writes its layer, pen, font, height and angle records before the MOJI line. The
// base line runs from (10, 20) to 10 + 2 x 2 = 14 on x.
TEST_F(TextWriterTest, TextWritesItsAttributesAndMoji) {
    Str().Hight(2);
    z->GetDEM()->AppendStr(Block(), PT(10, 20), "AB");
    ASSERT_EQ(Write(), 1);
    // Two characters of height 2 and ratio 1: the base line is 4 long.
    EXPECT_EQ(Figures(), (std::vector<std::string>{"SOU,1", "PEN,1", "FONT,0", "MOJISIZE,2.00000",
                                                   "MOJIANG,0.0000000000",
                                                   "MOJI,10.00000,20.00000,14.00000,20.00000,\"AB\""}));
}

// With clipping on, each case starts from a fresh drawing, so that no attributes remembered from
// the case before are left out of its output.
TEST_F(TextWriterTest, TextsThatWriteNothingOrOnlyTheirAttributes) {
    struct Case {
        const char* what;
        double height;
        std::string text;
        PT base;
        std::vector<std::string> lines;
    } cases[] = {
        {"height 0.05: no line at all", 0.05, "AB", PT(10, 10), {}},
        {"an empty string: no line at all", 2, "", PT(10, 10), {}},
        {"only CR LF: nothing left to write", 2, "\r\n", PT(10, 10), {}},
        {"corner 3 outside: the attributes alone",
         2,
         "AB",
         PT(10, 99),
         {"SOU,1", "PEN,1", "FONT,0", "MOJISIZE,2.00000", "MOJIANG,0.0000000000"}},
        {"CR LF dropped from the end",
         2,
         "AB\r\n",
         PT(10, 10),
         {"SOU,1", "PEN,1", "FONT,0", "MOJISIZE,2.00000", "MOJIANG,0.0000000000",
          "MOJI,10.00000,10.00000,14.00000,10.00000,\"AB\""}},
    };
    // The clip condition holds for every case below. Corner 3 at y 99 + 2 = 101 lies beyond the
    // rectangle edge at 100, which the clipping tests below show.
    Conditions([](VXRJKN_WRITE& c) { c.clip = true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        Str().Hight(c.height);
        z->GetDEM()->AppendStr(Block(), c.base, c.text);
        ASSERT_EQ(Write(), 1);
        EXPECT_EQ(Figures(), c.lines);
    }
}

// Each case writes "AB" of height 2 at (10, 10) and compares only the FONT, MOJIANG and MOJI
// lines. In the first case 2 pi - pi/2 = 4.71239, and the base line runs up from (10, 10) to (10,
// 14). In the centred case the line moves half the width left (14 → 12, 10 → 8) and half the
// height up to y 11.
TEST_F(TextWriterTest, AnglesFontsAndBaseLines) {
    // The character angle: 2 pi less the element's angle with control bit
    // 0x20, a right angle with 0x10 (a column), else 0; a dimension text
    // never has one. Font numbers go through the conditions' font table.
    Conditions([](VXRJKN_WRITE& c) { c.font = {10, 11, 12, 13, 14, 15, 16, 17}; });
    struct Case {
        const char* what;
        bool dimension;
        uint8_t ctrl;
        uint8_t font;
        double angle;
        std::vector<std::string> lines;
    } cases[] = {
        {"bit 0x20 takes the element's angle",
         false,
         0x20,
         3,
         F_PI / 2,
         {"FONT,13", "MOJIANG,4.7123889804", "MOJI,10.00000,10.00000,10.00000,14.00000,\"AB\""}},
        {"a column: its base line from above its top down to the top",
         false,
         0x10,
         0x12,  // font bits above the low four are not the font
         0,
         {"FONT,12", "MOJIANG,1.5707963267", "MOJI,10.00000,14.00000,10.00000,10.00000,\"AB\""}},
        {"a dimension text keeps character angle 0",
         true,
         0x20,
         9,  // no font of the table: 0
         F_PI / 2,
         {"FONT,0", "MOJIANG,0.0000000000", "MOJI,10.00000,10.00000,10.00000,14.00000,\"AB\""}},
        {"centred in the middle: the base line through corners 3 and 2",
         false,
         0x05,
         0,
         0,
         {"FONT,10", "MOJIANG,0.0000000000", "MOJI,8.00000,11.00000,12.00000,11.00000,\"AB\""}},
        {"top-aligned: the base line one height above corners 3 and 2",
         false,
         0x08,
         0,
         0,
         {"FONT,10", "MOJIANG,0.0000000000", "MOJI,10.00000,12.00000,14.00000,12.00000,\"AB\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh drawing each time makes every case write the full set of attribute records.
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        if (c.dimension) {
            Meas().Size(2), Meas().Ctrl(c.ctrl), Meas().Font(c.font), Meas().Angle(c.angle);
            z->GetDEM()->AppendVStr(Block(), PT(10, 10), "AB");
        } else {
            Str().Hight(2), Str().Ctrl(c.ctrl), Str().Font(c.font), Str().Angle(c.angle);
            z->GetDEM()->AppendStr(Block(), PT(10, 10), "AB");
        }
        ASSERT_EQ(Write(), 1);
        std::vector<std::string> lines = Figures();
        // The six lines are SOU, PEN, FONT, MOJISIZE, MOJIANG and MOJI.
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[3], "MOJISIZE,2.00000");
        // Drops SOU and PEN; the erase on the next line then removes MOJISIZE, which is now at
        // index 1.
        lines.erase(lines.begin(), lines.begin() + 2);
        lines.erase(lines.begin() + 1);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(TextWriterTest, HeightScaledByTheMatrixAndLayerZeroKept) {
    // Control bit 0x80 scales the height by the block's matrix; a text keeps
    // layer 0 as SOU,0 where a figure writes SOU,1.
    page = MTRX().Zoom(2);
    z->GetDEM()->Cur().layer = 17;
    Str().Hight(2), Str().Ctrl(0x80);
    z->GetDEM()->AppendStr(Block(), PT(1, 1), "AB");
    z->GetDEM()->Append(Block(), LN(1, 1, 2, 2));
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> lines = Figures();
    // The text writes six lines and the line after it three more, so its SOU,1 is at index 6.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "SOU,0");
    EXPECT_EQ(lines[3], "MOJISIZE,4.00000");
    EXPECT_EQ(lines[5], "MOJI,2.00000,2.00000,10.00000,2.00000,\"AB\"");
    EXPECT_EQ(lines[6], "SOU,1");
}

// The offset pi/2 turns the first text's base line clockwise, so it runs from (10, 10) down to
// (10, 6). The second text has control bit 0x40 and keeps its base line along x.
TEST_F(TextWriterTest, AngleOffsetTurnsTheOutlineButNotTheCharacters) {
    Conditions([](VXRJKN_WRITE& c) {
        c.clip = true;
        c.rot_offset = true;
        c.rot_angle = F_PI / 2;
    });
    Str().Hight(2);
    z->GetDEM()->AppendStr(Block(), PT(10, 10), "AB");
    // An angle relative to the matrix (control bit 0x40) takes no offset.
    Str().Ctrl(0x40);
    z->GetDEM()->AppendStr(Block(), PT(10, 50), "AB");
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> lines = Figures();
    // Five attribute lines and two MOJI lines: the second text repeats no attributes because none
    // changed.
    ASSERT_EQ(lines.size(), 7u);
    // The outline turns clockwise by the offset; the character angle stays 0.
    EXPECT_EQ(lines[4], "MOJIANG,0.0000000000");
    EXPECT_EQ(lines[5], "MOJI,10.00000,10.00000,10.00000,6.00000,\"AB\"");
    EXPECT_EQ(lines[6], "MOJI,10.00000,50.00000,14.00000,50.00000,\"AB\"");
}

TEST_F(TextWriterTest, TextInsideASymbolTakesNoAngleOffset) {
    Str().Hight(2);
    const uint16_t b = Block();
    // Copies the element at the index that AppendStr returns, so that WriteStr101 can be called on
    // it directly.
    const DEMELM e = z->GetDEM()->Block(b)->elems[z->GetDEM()->AppendStr(b, PT(10, 10), "AB")];
    const VXRJKN_WRITE cond;
    for (const bool symbol : {false, true}) {
        SCOPED_TRACE(symbol);
        const std::vector<std::string> lines = Format([&] {
            w::State& s = w::S();
            s.drawing = z.get();
            s.cond = &cond;
            // Writer state is set by hand here in place of a file write. The rotation is pi/2, the
            // same as in the test above.
            s.rot = true;
            s.rot_angle = F_PI / 2;
            s.symbol = symbol;
            // The call returns 1 when the text was written.
            EXPECT_EQ(w::WriteStr101(b, e, MTRX(), 0), 1);
            // cond is a local of this test, so the shared state must not keep pointers to it or to
            // the drawing after Format returns.
            s.symbol = false;
            s.drawing = nullptr;
            s.cond = nullptr;
        });
        ASSERT_EQ(lines.size(), 5u);  // no SOU: the elements of a symbol have none
        EXPECT_EQ(lines[0], "PEN,1");
        EXPECT_EQ(lines[4], symbol ? "MOJI,10.00000,10.00000,14.00000,10.00000,\"AB\""
                                   : "MOJI,10.00000,10.00000,10.00000,6.00000,\"AB\"");
    }
}

// 200 two-byte characters after one byte make 401 bytes. The written field keeps 127 of them: "A"
// and 63 whole characters, with no character split.
TEST_F(TextWriterTest, LongTextIsCutAtACharacterBoundary) {
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "\x82\xA0";  // "あ" x 200
    Str().Hight(1);
    z->GetDEM()->AppendStr(Block(), PT(1, 1), "A" + wide);
    ASSERT_EQ(Write(), 1);
    const std::string moji = Figures().back();
    // rfind with position 0 tests for a prefix and returns 0 only on a match.
    ASSERT_EQ(moji.rfind("MOJI,", 0), 0u);
    // Everything after the opening quote, including the closing one.
    const std::string text = moji.substr(moji.find('"') + 1);
    EXPECT_EQ(text, "A" + wide.substr(0, 126) + "\"");  // what a field holds, whole characters
}

// A rotated text of this writer (MOJIANG neither 0 nor the column's right
// angle) comes back rotated through the current reader: its control bit
// 0x20 and its angle, as the writer had them.
TEST_F(TextWriterTest, RotatedTextComesBackRotatedThroughTheCurrentReader) {
    // Covers an angle between 0 and the column's right angle, the right angle itself, and one past
    // pi. The reader must give back each of them.
    for (const double angle : {F_PI / 6, F_PI / 2, 4.0}) {
        SCOPED_TRACE(angle);
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        Str().Hight(2), Str().Ctrl(0x20), Str().Angle(angle);
        z->GetDEM()->AppendStr(Block(), PT(10, 10), "AB");
        ASSERT_EQ(Write(), 1);
        // The read calls below take no path, so the conditions saved here name the written file.
        VXRJKN_READ rc;
        rc.path = kOut;
        ASSERT_TRUE(rc.Save());
        PAPERSET ps{"A3"};
        std::unique_ptr<ZUMEN> back = ZUMEN::Make(1);
        // This reader signals success with 0, while VxrReadFile further down signals it with a
        // nonzero result.
        ASSERT_EQ(VXR102READFILE(back.get(), 1, &ps, nullptr, 2, nullptr), 0);
        const DEMBLOCK* b = back->GetDEM()->Block(1);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->elems.size(), 1u);
        // The mask checks that bit 0x20 is set and the column bit 0x10 is clear.
        EXPECT_EQ(b->elems[0].str.Ctrl() & 0x30, 0x20);
        EXPECT_NEAR(b->elems[0].str.Angle(), angle, 1e-9);
    }
}

// What the writer writes every reader takes whole: a text of 100 bytes comes
// back through both readers as written, a longer one as the writer cut it.
TEST_F(TextWriterTest, TextsReadBackWholeThroughEveryReader) {
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "\x82\xA0";  // "あ" x 100
    // 60 + 1 + 39 = 100 bytes. The comma inside the text must not split the quoted field when it
    // is read.
    const std::string hundred = std::string(60, 'A') + "," + std::string(39, 'B');
    Str().Hight(1);
    const uint16_t b = Block();
    z->GetDEM()->AppendStr(b, PT(1, 1), hundred);
    // 200 bytes of two-byte characters. The writer keeps 126 of them, 63 whole characters, as the
    // expectation below shows.
    z->GetDEM()->AppendStr(b, PT(1, 20), wide);
    ASSERT_EQ(Write(), 1);
    VXRJKN_READ rc;
    rc.path = kOut;
    ASSERT_TRUE(rc.Save());
    PAPERSET ps{"A3"};
    std::unique_ptr<ZUMEN> earlier = ZUMEN::Make(1), current = ZUMEN::Make(1);
    ASSERT_NE(VxrReadFile(earlier.get(), 1, &ps), 0);
    ASSERT_EQ(VXR102READFILE(current.get(), 1, &ps, nullptr, 2, nullptr), 0);
    for (ZUMEN* d : {earlier.get(), current.get()}) {
        std::vector<std::string> texts;
        const DEM* dem = d->GetDEM();
        // Blocks are numbered from 1 up to BlockCount.
        for (size_t i = 1; i <= dem->BlockCount(); ++i)
            for (const DEMELM& e : dem->Block(static_cast<uint16_t>(i))->elems)
                if (e.code == ELM_STR) texts.push_back(e.text);
        EXPECT_EQ(texts, (std::vector<std::string>{hundred, wide.substr(0, 126)}));
    }
}

// Dimension text with a circle decoration (DCode 0x01). The box of "AB" in size 2 is 4 by 2, with
// diagonal sqrt(20) ≈ 4.47214.
TEST_F(TextWriterTest, DimensionTextShrinksToItsCircleWithoutDividingByZero) {
    struct Case {
        const char* what;
        double circle;
        std::string size;
    } cases[] = {
        // "AB" of size 2: the diagonal is sqrt(20); 2 x 2 / (1.25 x sqrt(20)).
        {"shrunk to fit", 1.25, "MOJISIZE,0.71554"},
        {"a circle factor of 0 keeps the size", 0.0, "MOJISIZE,2.00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        Deco().circle = c.circle;
        // DCode 0x01 asks for the circle, which is the seventh line checked below.
        Meas().Size(2), Meas().DCode(0x01);
        z->GetDEM()->AppendVStr(Block(), PT(10, 10), "AB");
        ASSERT_EQ(Write(), 1);
        const std::vector<std::string> lines = Figures();
        ASSERT_EQ(lines.size(), 7u);
        // 4 / (1.25 x 4.47214) = 0.71554. With factor 0 the size stays 2 and nothing is divided.
        EXPECT_EQ(lines[3], c.size);
        EXPECT_EQ(lines[6].rfind("CIR,", 0), 0u);
        // A division by zero would print nan into the CIR line.
        EXPECT_EQ(lines[6].find("nan"), std::string::npos);
    }
}

// "AB" of height 2 at (10, 10) with fixed decoration values. The circle's centre (12, 11) is the
// box's middle, and 3.35410 is 1.5 times the half diagonal sqrt(5). The underline runs from x 9 to
// 16 at y 9.5, and the frame spans x 8 to 15 and y 7 to 16.
TEST_F(TextWriterTest, Decorations) {
    // "AB" of height 2 at (10, 10): base line (10, 10)-(14, 10), box up to y 12.
    Deco() = STRDECOTYPE{0.5, 1, 2, 1, 2, 3, 4, 1.5};
    struct Case {
        const char* what;
        uint8_t dcode;
        uint8_t arrow;
        std::vector<std::string> lines;
    } cases[] = {
        {"circle", 0x01, 0, {"CIR,12.00000,11.00000,3.35410"}},
        {"underline", 0x04, 0, {"LINE,9.00000,9.50000,16.00000,9.50000"}},
        {"frame",
         0x02,
         0,
         {"LINE,15.00000,7.00000,8.00000,7.00000", "LINE,8.00000,7.00000,8.00000,16.00000",
          "LINE,8.00000,16.00000,15.00000,16.00000", "LINE,15.00000,16.00000,15.00000,7.00000"}},
        {"frame and underline together", 0x06, 0, {}},
        {"leader to the box",
         0x08,
         0x02,
         {"SEN,0", "YPOS,1", "YKIND,1", "YSIZE,2.00000",
          "HIKI,20.00000,11.00000,14.00000,11.00000,14.00000,11.00000"}},
        {"circle with leader: no frame",
         0x0B,
         0x01,
         {"CIR,12.00000,11.00000,3.35410", "SEN,0", "YPOS,1", "YKIND,2", "YSIZE,1.00000",
          "HIKI,20.00000,11.00000,15.35410,11.00000,15.35410,11.00000"}},
        {"leader to the underline's far end",
         0x0C,
         0x00,
         {"SEN,0", "YPOS,1", "YKIND,0", "YSIZE,2.00000",
          "HIKI,20.00000,11.00000,9.00000,9.50000,16.00000,9.50000"}},
        {"leader to the underline, drawn from the other end",
         0x0C,
         0x10,
         {"SEN,0", "YPOS,1", "YKIND,0", "YSIZE,2.00000",
          "HIKI,20.00000,11.00000,16.00000,9.50000,9.00000,9.50000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        // Decoration values are reset for each fresh drawing.
        Deco() = STRDECOTYPE{0.5, 1, 2, 1, 2, 3, 4, 1.5};
        // The leader target (20, 11) is set in every case but is only drawn when DCode has bit
        // 0x08. In the circle case the leader ends on the circle at 12 + 3.35410 = 15.35410. Arrow
        // bit 0x10 swaps the underline's two end points in HIKI.
        Str().Hight(2), Str().DCode(c.dcode), Str().LArrow(c.arrow), Str().LTarget(PT(20, 11));
        z->GetDEM()->AppendStr(Block(), PT(10, 10), "AB");
        ASSERT_EQ(Write(), 1);
        std::vector<std::string> lines = Figures();
        // SOU, PEN, FONT, MOJISIZE and MOJIANG come first, then MOJI at index 5. Everything after
        // index 5 is decoration.
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[5], "MOJI,10.00000,10.00000,14.00000,10.00000,\"AB\"");
        lines.erase(lines.begin(), lines.begin() + 6);
        // For 0x06 only the count and the underline are checked: it comes last, after the frame's
        // four lines.
        if (c.dcode == 0x06) {
            // The frame's four lines, then the underline.
            ASSERT_EQ(lines.size(), 5u);
            EXPECT_EQ(lines[4], "LINE,9.00000,9.50000,16.00000,9.50000");
        } else {
            EXPECT_EQ(lines, c.lines);
        }
    }
}

// ---- contour lines ----------------------------------------------------------------

CONTLINE Contour(const std::vector<PT>& pts, bool closed) {
    // Builds a contour line from the given points. The start and end directions 0.5 and 1.5 appear
    // in the output as the angles of an open line's first and last points.
    CONTLINE c;
    for (const PT& p : pts) c.Add(p);
    c.closed = closed;
    c.sdir = 0.5;
    c.edir = 1.5;
    return c;
}

TEST_F(TextWriterTest, ContourLineWhole) {
    DEM* dem = z->GetDEM();
    // In the expected lines, the angle at (40, 10) is pi/4, between the east-going and north-going
    // segments. The last two numbers equal a third of a segment's length at that point: 30 / 3 =
    // 10, and the closing diagonal 42.426 / 3 = 14.14214.
    dem->Append(Block(), Contour({PT(10, 10), PT(40, 10), PT(40, 40)}, false));
    // The closed line repeats its first point at the end and ignores the 0.5 and 1.5 directions.
    dem->Append(Block(), Contour({PT(10, 10), PT(40, 10), PT(40, 40)}, true));
    dem->Append(Block(), Contour({PT(10, 10)}, false));  // one point: nothing
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Figures(), (std::vector<std::string>{
                             "SOU,1",
                             "PEN,1",
                             "SEN,0",
                             "CONTAS",
                             "10.00000,10.00000,0.5000000000,10.00000,10.00000",
                             "40.00000,10.00000,0.7853981634,10.00000,10.00000",
                             "40.00000,40.00000,1.5000000000,10.00000,10.00000",
                             "CONTAE",
                             "CONTAS",
                             "10.00000,10.00000,4.7123889804,10.00000,10.00000",
                             "40.00000,10.00000,0.7853981634,10.00000,10.00000",
                             "40.00000,40.00000,3.1415926536,14.14214,14.14214",
                             "10.00000,10.00000,4.7123889804,10.00000,10.00000",
                             "CONTAE",
                         }));
}

TEST_F(TextWriterTest, ContourLineCutAtTheRectangle) {
    // The right edge of the rectangle is at x 100, where the first line is cut. The third of 50 is
    // 16.66667, and the third of the diagonal 14.142 is 4.71405.
    Conditions([](VXRJKN_WRITE& c) { c.clip = true; });
    DEM* dem = z->GetDEM();
    // Out through the right edge at (100, 50) and back in at (100, 80).
    dem->Append(Block(), Contour({PT(50, 50), PT(150, 50), PT(150, 80), PT(50, 80)}, false));
    dem->Append(Block(), Contour({PT(150, 150), PT(160, 160)}, false));  // wholly outside
    dem->Append(Block(), Contour({PT(20, 20), PT(30, 30)}, false));      // wholly inside
    ASSERT_EQ(Write(), 1);
    std::vector<std::string> groups;
    for (const std::string& l : Figures())
        if (l.rfind("SOU", 0) && l.rfind("PEN", 0) && l.rfind("SEN", 0)) groups.push_back(l);
    EXPECT_EQ(groups, (std::vector<std::string>{
                          "CONTAS",
                          "50.00000,50.00000,0.5000000000,16.66667,16.66667",
                          "100.00000,50.00000,0.0000000000,16.66667,16.66667",
                          "CONTAE",
                          "CONTAS",
                          "100.00000,80.00000,3.1415926536,16.66667,16.66667",
                          "50.00000,80.00000,1.5000000000,16.66667,16.66667",
                          "CONTAE",
                          "CONTAS",
                          "20.00000,20.00000,0.5000000000,4.71405,4.71405",
                          "30.00000,30.00000,1.5000000000,4.71405,4.71405",
                          "CONTAE",
                      }));
}

TEST_F(TextWriterTest, ClosedContourLineCutAtTheRectangle) {
    Conditions([](VXRJKN_WRITE& c) { c.clip = true; });
    // A loop half outside the right edge: the piece inside runs from where
    // it comes back in, round the left side, to where it goes out.
    z->GetDEM()->Append(Block(), Contour({PT(50, 50), PT(150, 50), PT(150, 80), PT(50, 80)}, true));
    ASSERT_EQ(Write(), 1);
    std::vector<std::string> points;
    for (const std::string& l : Figures()) {
        if (l == "CONTAS" || l == "CONTAE") {
            points.push_back(l);
        } else if (l.find(',') != std::string::npos && l.rfind("SOU", 0) && l.rfind("PEN", 0) &&
                   l.rfind("SEN", 0)) {
            // Keeps the x and y fields of a point line and drops its angle and the two
            // third-length fields.
            const size_t second = l.find(',', l.find(',') + 1);
            points.push_back(l.substr(0, second));
        }
    }
    EXPECT_EQ(points, (std::vector<std::string>{"CONTAS", "100.00000,80.00000", "50.00000,80.00000",
                                                "50.00000,50.00000", "100.00000,50.00000", "CONTAE"}));
}

TEST_F(TextWriterTest, ContourPointThatIsNotANumberIsNoCrossing) {
    Conditions([](VXRJKN_WRITE& c) { c.clip = true; });
    // The NaN point sits between two points inside, and the test only checks that no "nan" text
    // reaches the file.
    z->GetDEM()->Append(Block(), Contour({PT(50, 50), PT(std::nan(""), 50), PT(150, 80), PT(50, 80)}, false));
    ASSERT_EQ(Write(), 1);
    for (const std::string& l : Figures()) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
}

// ---- routes --------------------------------------------------------------------------

ROUTEPT Main(uint16_t kind, const PT& p, double r = 0) {
    // Route point of the given kind at p. The radius r is used by arc points.
    ROUTEPT q;
    q.kind = kind;
    q.p = p;
    q.r = r;
    return q;
}

TEST_F(TextWriterTest, RouteStraightArcAndClothoid) {
    TRoute route;
    route.Add(Main(1, PT(10, 10)));
    // Kind 2 is an arc. It is written from its start through the quarter point (30 + 10 sin 45°,
    // 20 - 10 cos 45°) = (37.07107, 12.92893) to its end.
    route.Add(Main(2, PT(30, 10), 10));  // a quarter circle about (30, 20) to (40, 20)
    ROUTEPT cloth = Main(4, PT(40, 20));
    // The clothoid's own points are written as a POLYS polyline between the two end markers.
    cloth.cloth = {Main(1, PT(40, 20)), Main(16, PT(45, 22)), Main(1, PT(50, 25))};
    route.Add(cloth);
    route.Add(Main(1, PT(50, 25)));
    z->GetDEM()->Append(Block(), route);
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Figures(), (std::vector<std::string>{
                             "SOU,1", "PEN,1", "SEN,0", "LINE,10.00000,10.00000,30.00000,10.00000",
                             "ARC,30.00000,10.00000,37.07107,12.92893,40.00000,20.00000", "POLYS",
                             "40.00000,20.00000", "45.00000,22.00000", "50.00000,25.00000", "POLYE"}));
}

TEST_F(TextWriterTest, RouteHiddenStretchesAndTheRectangle) {
    TRoute route;
    route.Add(Main(1, PT(10, 10)));
    route.Add(Main(256, PT(20, 10)));  // hidden from here
    route.Add(Main(512, PT(30, 10)));  // shown again from here
    route.Add(Main(1, PT(150, 10)));   // past the right edge
    route.Add(Main(1, PT(150, 20)));
    z->GetDEM()->Append(Block(), route);
    ASSERT_EQ(Write(), 1);
    std::vector<std::string> lines = Figures();
    // Drops SOU, PEN and SEN.
    lines.erase(lines.begin(), lines.begin() + 3);
    EXPECT_EQ(lines, (std::vector<std::string>{"LINE,10.00000,10.00000,20.00000,10.00000",
                                               "LINE,30.00000,10.00000,150.00000,10.00000",
                                               "LINE,150.00000,10.00000,150.00000,20.00000"}));
    // Clipped: the part outside the rectangle is left out.
    Conditions([](VXRJKN_WRITE& c) { c.clip = true; });
    ASSERT_EQ(Write(), 1);
    lines = Figures();
    lines.erase(lines.begin(), lines.begin() + 3);
    EXPECT_EQ(lines, (std::vector<std::string>{"LINE,10.00000,10.00000,20.00000,10.00000",
                                               "LINE,30.00000,10.00000,100.00000,10.00000"}));
}

TEST_F(TextWriterTest, RouteWithAnArcThatCannotBeMadeEndsThere) {
    TRoute route;
    route.Add(Main(1, PT(10, 10)));
    // A circle of radius 1 has a diameter of 2, shorter than the 10-unit chord to (20, 10). So the
    // straight line reaches (20, 10) and the route ends there.
    route.Add(Main(2, PT(20, 10), 1));  // radius 1 cannot span 20 units
    route.Add(Main(1, PT(40, 10)));
    route.Add(Main(1, PT(50, 10)));
    z->GetDEM()->Append(Block(), route);
    // The line after the route is still written, so the failed arc ends only its own route.
    z->GetDEM()->Append(Block(), LN(1, 1, 2, 2));
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> lines = Figures();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"SOU,1", "PEN,1", "SEN,0", "LINE,10.00000,10.00000,20.00000,10.00000",
                                        "LINE,1.00000,1.00000,2.00000,2.00000"}));
}

// ---- round trip -------------------------------------------------------------------

TEST_F(TextWriterTest, RoundTripWithTextsIsStable) {
    // Half-width characters are written full width (the rule is off), as
    // the text outline measures them.
    while (ATOM a = GlobalFindAtom("HANKAKU_ACTION")) GlobalDeleteAtom(a);
    // Layer 2, a line, three texts of different kinds, two decorated texts and a contour line
    // cover every record kind that the fixture writes.
    DEM* dem = z->GetDEM();
    const uint16_t b = Block();
    dem->Cur().layer = 2;
    dem->Append(b, LN(1.5, -2, 10, 20));
    Str().Hight(2.5);
    dem->AppendStr(b, PT(10, 10), "AB");
    Str().Hight(3), Str().Angle(F_PI / 6), Str().Ctrl(0x20);
    dem->AppendStr(b, PT(30, 40), "\x82\xA0\x82\xA2");  // "あい"
    Str().Ctrl(0x10), Str().Angle(0);
    dem->AppendStr(b, PT(60, 60), "XY");
    // A framed dimension text and one with a circle and a leader.
    Meas().Size(2), Meas().DCode(0x02);
    dem->AppendVStr(b, PT(20, 70), "12.5");
    Str().Ctrl(0), Str().Hight(2), Str().DCode(0x09), Str().LArrow(0x02), Str().LTarget(PT(80, 20));
    dem->AppendStr(b, PT(60, 10), "C");
    dem->Append(b, Contour({PT(10, 50), PT(30, 55), PT(50, 50)}, false));
    ASSERT_EQ(Write(), 1);
    const std::string first = Bytes(kOut);
    // With the half-width rule off, "AB" is written in full-width bytes. Its base line is 2 x 2.5
    // = 5 long.
    EXPECT_NE(first.find("MOJI,10.00000,10.00000,15.00000,10.00000,\"\x82\x60\x82\x61\""), std::string::npos);

    auto readBack = [&](std::unique_ptr<ZUMEN>& into) {
        into = ZUMEN::Make(1);
        into->GetDEM()->Cur().page = 1;
        VXRJKN_READ rc;
        rc.path = kOut;
        // keep_lntype is set on the read conditions for each read-back.
        rc.keep_lntype = true;
        ASSERT_TRUE(rc.Save());
        PAPERSET ps{"A3"};
        ASSERT_NE(VxrReadFile(into.get(), 1, &ps), 0);
    };
    std::unique_ptr<ZUMEN> second, third;
    readBack(second);
    // The file read back is written, read and written again. The second and third files must then
    // match byte for byte. The first file is not compared because it still holds the HIKI record.
    ASSERT_EQ(Write(second.get()), 1);
    const std::string secondFile = Bytes(kOut);
    readBack(third);
    ASSERT_EQ(Write(third.get()), 1);
    EXPECT_EQ(Bytes(kOut), secondFile);
    size_t texts = 0;
    for (const std::string& l : Lines(secondFile))
        if (l.rfind("MOJI,", 0) == 0) ++texts;
    // Five texts were appended, and each one still has its own MOJI line after the round trip.
    EXPECT_EQ(texts, 5u);
    EXPECT_NE(secondFile.find("CONTAS"), std::string::npos);
    // The reader keeps a leader as a polyline: the first file alone has HIKI.
    EXPECT_NE(first.find("HIKI,"), std::string::npos);
    EXPECT_NE(secondFile.find("\"\x82\x60\x82\x61\""), std::string::npos);  // "ＡＢ"
    // pi/2 is the column's character angle, so the column text survives as a column.
    EXPECT_NE(secondFile.find("MOJIANG,1.5707963267"), std::string::npos);  // the column stays one
}

}  // namespace
