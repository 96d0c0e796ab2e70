// The writer's texts: the reference line of MOJI by alignment, the state
// records of a text, the decorations (circle, frame, underline, leader) and
// what is not written.
#include <algorithm>
#include <cmath>

#include "writer_test_util.h"

namespace {

using Strings = std::vector<std::string>;

class TextsTest : public vxrtest::WriterTest {
protected:
    DEM& Dem() { return *z->GetDEM(); }
    STRDECOTYPE& Deco() { return z->GetDEMDRW()->Deco(); }
    // A general text "AB" of height 2 at (10, 10) with the given control
    // bits, decoration code and angle.
    void Text(uint8_t ctrl, uint8_t dcode = 0, double angle = 0, const std::string& text = "AB",
              PT at = PT(10, 10), double height = 2) {
        GENESTR& s = Dem().CurStr();
        s.Ctrl(ctrl);
        s.DCode(dcode);
        s.Angle(angle);
        s.Hight(height);
        Dem().AppendStr(Block(5), at, text);
    }
    // The written records that start with `key`.
    static Strings Only(const Strings& f, const std::string& key) {
        Strings out;
        for (const std::string& l : f)
            if (l.rfind(key, 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(TextsTest, ReferenceLineFollowsTheAlignment) {
    struct Case {
        uint8_t ctrl;
        const char* moji;
    };
    const Case cases[] = {
        {0x00, "MOJI,10.00000,10.00000,14.00000,10.00000,\"AB\""},  // base line
        {0x01, "MOJI,8.00000,10.00000,12.00000,10.00000,\"AB\""},   // centred
        {0x02, "MOJI,6.00000,10.00000,10.00000,10.00000,\"AB\""},   // right
        {0x04, "MOJI,10.00000,11.00000,14.00000,11.00000,\"AB\""},  // c3 to c2
        {0x08, "MOJI,10.00000,12.00000,14.00000,12.00000,\"AB\""},  // c3 - d to c2 - d
        {0x10, "MOJI,10.00000,14.00000,10.00000,10.00000,\"AB\""},  // column: c3 - d to c0 - d
        {0x14, "MOJI,10.00000,12.00000,10.00000,8.00000,\"AB\""},   // column: c3 to c0
        {0x18, "MOJI,10.00000,10.00000,10.00000,6.00000,\"AB\""},   // column: c3 + d to c0 + d
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ctrl));
        z = ZUMEN::Make(1);
        Dem().Cur().page = 1;
        Text(c.ctrl);
        EXPECT_EQ(Only(WrittenFigures(), "MOJI,"), Strings{c.moji});
    }
}

TEST_F(TextsTest, StateRecordsOfAPlainText) {
    Text(0);
    EXPECT_EQ(WrittenFigures(),
              (Strings{"SOU,1", "PEN,1", "PCOL,1", "FONT,0", "MOJISIZE,2.00000", "MOJIANG,0.0000000000",
                       "MOJI,10.00000,10.00000,14.00000,10.00000,\"AB\""}));
}

TEST_F(TextsTest, TooLowOrEmptyWritesNothingAndCorner3OutsideWritesOnlyAttributes) {
    Text(0, 0, 0, "AB", PT(10, 10), 0.09);
    Text(0, 0, 0, "", PT(10, 10), 2);
    EXPECT_EQ(WrittenFigures(), Strings{});
    Text(0, 0, 0, "AB", PT(50, 99), 2);  // the top left corner lies at y 101
    EXPECT_EQ(WrittenFigures(),
              (Strings{"SOU,1", "PEN,1", "PCOL,1", "FONT,0", "MOJISIZE,2.00000", "MOJIANG,0.0000000000"}));
}

TEST_F(TextsTest, AnglesOfVerticalAndRotatedTexts) {
    Text(0x10);
    Text(0x20, 0, 0.5235987756, "AB", PT(30, 30));
    const Strings f = WrittenFigures();
    EXPECT_EQ(Only(f, "MOJIANG"), (Strings{"MOJIANG,1.5707963267", "MOJIANG,5.7595865316"}));
    // The rotated text runs at its own angle, counter-clockwise.
    EXPECT_EQ(Only(f, "MOJI,").back(), "MOJI,30.00000,30.00000,33.46410,32.00000,\"AB\"");
    // The column's reference line runs downwards.
    EXPECT_EQ(Only(f, "MOJI,").front(), "MOJI,10.00000,14.00000,10.00000,10.00000,\"AB\"");
}

TEST_F(TextsTest, LineEndsAreDroppedFromTheCopyOnly) {
    Text(0, 0, 0, "AB\r\n");
    EXPECT_EQ(Only(WrittenFigures(), "MOJI,"), Strings{"MOJI,10.00000,10.00000,14.00000,10.00000,\"AB\""});
    EXPECT_EQ(Dem().Block(1)->elems[0].Text(), "AB\r\n");
}

TEST_F(TextsTest, Decorations) {
    STRDECOTYPE deco;
    deco.underline = 0.5;
    deco.ext_left = 1, deco.ext_right = 0;
    deco.margin_l = 1, deco.margin_r = 0, deco.margin_b = 0, deco.margin_t = 0;
    deco.circle = 1.2;
    struct Case {
        uint8_t dcode;
        Strings lines;
    };
    const Case cases[] = {
        {0x01, {"CIR,12.00000,11.00000,2.68328"}},
        // The frame reaches the left margin beyond the end and starts at the start.
        {0x02,
         {"LINE,15.00000,10.00000,10.00000,10.00000", "LINE,10.00000,10.00000,10.00000,12.00000",
          "LINE,10.00000,12.00000,15.00000,12.00000", "LINE,15.00000,12.00000,15.00000,10.00000"}},
        // The underline starts the left extension before the start.
        {0x04, {"LINE,9.00000,9.50000,14.00000,9.50000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dcode));
        z = ZUMEN::Make(1);
        Dem().Cur().page = 1;
        Deco() = deco;
        Text(0, c.dcode);
        const Strings f = WrittenFigures();
        Strings figures;
        for (const std::string& l : f)
            if (l.rfind("LINE", 0) == 0 || l.rfind("CIR", 0) == 0) figures.push_back(l);
        EXPECT_EQ(figures, c.lines);
    }
}

TEST_F(TextsTest, LeaderSuppressesTheFrameAndMeetsTheBox) {
    struct Case {
        PT target;
        uint8_t dcode;
        uint8_t arrow;
        Strings tail;
    };
    const Case cases[] = {
        // Leader and frame: the leader only, to the crossing with the top side.
        {PT(50, 50),
         0x0A,
         0x00,
         {"SEN,0", "YPOS,1", "YKIND,0", "YSIZE,2.00000",
          "HIKI,50.00000,50.00000,12.97436,12.00000,12.97436,12.00000"}},
        // A target inside the box meets the box's centre.
        {PT(12, 11.5),
         0x08,
         0x00,
         {"SEN,0", "YPOS,1", "YKIND,0", "YSIZE,2.00000",
          "HIKI,12.00000,11.50000,12.00000,11.00000,12.00000,11.00000"}},
        // With the underline: its left then right end; bit 0 of the arrow
        // gives the dot terminator of twice the arrow radius.
        {PT(50, 50),
         0x0C,
         0x01,
         {"SEN,0", "YPOS,1", "YKIND,2", "YSIZE,1.00000",
          "HIKI,50.00000,50.00000,9.50000,9.50000,14.50000,9.50000"}},
        // Drawn from the other end: right end first.
        {PT(50, 50),
         0x0C,
         0x10,
         {"SEN,0", "YPOS,1", "YKIND,0", "YSIZE,2.00000",
          "HIKI,50.00000,50.00000,14.50000,9.50000,9.50000,9.50000"}},
        // With the circle: where the way to the centre crosses it.
        {PT(12, 50),
         0x09,
         0x00,
         {"CIR,12.00000,11.00000,2.68328", "SEN,0", "YPOS,1", "YKIND,0", "YSIZE,2.00000",
          "HIKI,12.00000,50.00000,12.00000,13.68328,12.00000,13.68328"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dcode));
        z = ZUMEN::Make(1);
        Dem().Cur().page = 1;
        z->GetDEMDRW()->Arrow().radius = 0.5;
        z->GetDEMDRW()->Arrow().first_size = 2;
        Dem().CurStr().LTarget(c.target);
        Dem().CurStr().LArrow(c.arrow);
        Text(0, c.dcode);
        const Strings f = WrittenFigures();
        const auto moji =
            std::find_if(f.begin(), f.end(), [](const std::string& l) { return l.rfind("MOJI,", 0) == 0; });
        ASSERT_NE(moji, f.end());
        EXPECT_EQ(Strings(moji + 1, f.end()), c.tail);
    }
}

TEST_F(TextsTest, ExtensionRecordsOfGeneralAndDimensionTexts) {
    Mapping("CADOUT.DIZ", "FONT,0,MS Mincho\r\nFONT,3,MS Gothic\r\n");
    GENESTR& s = Dem().CurStr();
    s.Width(0.8);
    s.Font(0x13);  // font 3, italic
    Text(0x0A);    // top right: anchor 9
    MEASSTR& m = Dem().CurMeas();
    m.Size(2);
    m.Ctrl(0x01);  // bottom centre: anchor 2
    Dem().AppendVStr(Block(5), PT(40, 40), "12.5");
    ASSERT_EQ(Write(0), 0);
    const Strings f = vxrtest::Figures(vxrtest::Lines(Bytes()));
    EXPECT_EQ(Only(f, "FONTEX"), (Strings{"FONTEX,MS Gothic", "FONTEX,MS Mincho"}));
    EXPECT_EQ(Only(f, "MOJISIZEHI"), (Strings{"MOJISIZEHI,0.80", "MOJISIZEHI,1.00"}));
    EXPECT_EQ(Only(f, "FONTFLAG"), (Strings{"FONTFLAG,B0I1U0", "FONTFLAG,B0I0U0"}));
    EXPECT_EQ(Only(f, "MOJIPNT"), (Strings{"MOJIPNT,9", "MOJIPNT,2"}));
    EXPECT_EQ(Only(f, "FONT,"), (Strings{"FONT,3", "FONT,0"}));
}

TEST_F(TextsTest, DimensionTextInACircleShrinksUnlessTheCircleHasNoSize) {
    MEASSTR& m = Dem().CurMeas();
    m.Size(2);
    m.DCode(0x01);
    Dem().AppendVStr(Block(5), PT(10, 10), "AB");
    z->GetDEMDRW()->Deco().circle = 1.2;
    // 2 x 2 / (1.2 x |c0 c2|) with the outline 4 x 2.
    EXPECT_EQ(Only(WrittenFigures(), "MOJISIZE"), Strings{"MOJISIZE,0.74536"});
    z->GetDEMDRW()->Deco().circle = 0;
    EXPECT_EQ(Only(WrittenFigures(), "MOJISIZE"), Strings{"MOJISIZE,2.00000"});
}

TEST(TextHelpers, CutCrLfRemovesAtMostTwo) {
    struct Case {
        std::string in, out;
        bool cut;
    };
    const Case cases[] = {{"AB\r\n", "AB", true}, {"AB\n", "AB", true}, {"AB\r\n\r\n", "AB\r\n", true},
                          {"AB", "AB", false},    {"", "", false},      {"A\rB", "A\rB", false}};
    for (const Case& c : cases) {
        std::string t = c.in;
        EXPECT_EQ(CutCrLf(t), c.cut) << c.in;
        EXPECT_EQ(t, c.out);
    }
}

TEST(TextHelpers, OutlineCornersStandOnTheBaseLine) {
    GENESTR s;
    s.Width(0.5);
    s.Space(0.25);
    PT c[4];
    // Three characters (one double-byte) of height 2: 3 x 1 + 2 x 0.5 = 4.
    ASSERT_EQ(GeneStrPolygon("A\x82\xA0"
                             "B",
                             s, PT(0, 0), 2, 0, c),
              4);
    const PT want[4] = {PT(0, 0), PT(4, 0), PT(4, 2), PT(0, 2)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(c[i].y, want[i].y, 1e-9) << i;
    }
    // A clockwise quarter turn: the text runs downwards.
    ASSERT_EQ(GeneStrPolygon("AB", s, PT(0, 0), 2, F_PI / 2, c), 4);
    EXPECT_NEAR(c[1].x, 0, 1e-9);
    EXPECT_NEAR(c[1].y, -2.5, 1e-9);
    MEASSTR m;
    EXPECT_EQ(MeasStrPolygon("", m, PT(0, 0), 2, 0, c), 0);
}

}  // namespace
