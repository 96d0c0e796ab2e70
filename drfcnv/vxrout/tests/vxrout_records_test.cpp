// The VXR writer's record groups: layers, leaders, the attribute records and
// their state, images, layers of the header, names (the drawing's, layers',
// fonts'), image paths and texts kept within what their fields hold.
#include <cmath>
#include <cstring>

#include "vxrout_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(VxrOutDraft, LeadersRepeatTheLastOfOneOrTwoPoints) {
    const int16_t laid = Line(1, 0);
    const int16_t aaid = ATT_ARROW(cb_, 3, 2, 1.3);
    const struct {
        std::vector<coord_rec> points;
        const char* hiki;
    } cases[] = {
        {{}, "HIKI"},
        {{{1, 2}}, "HIKI,1.00000,2.00000,1.00000,2.00000"},
        {{{1, 2}, {3, 4}}, "HIKI,1.00000,2.00000,3.00000,4.00000,3.00000,4.00000"},
        {{{1, 2}, {3, 4}, {5, 6}}, "HIKI,1.00000,2.00000,3.00000,4.00000,5.00000,6.00000"},
    };
    for (const auto& c : cases) {
        const int32_t p = Put(drgLine_rec{PKD_PCLine, 1, 1, laid, aaid}, c.points.data(),
                              c.points.size() * sizeof(coord_rec));
        EXPECT_EQ(Starting(Groups({p}), "HIKI"), Lines{c.hiki}) << c.points.size();
    }
}

TEST_F(VxrOutDraft, LayerRecordsFollowTheLayerAndDropLayersOutOfRange) {
    const int16_t laid = Line(1, 0);
    const struct {
        std::vector<int16_t> layers;
        Lines sou;
        size_t lines_written;
    } cases[] = {
        {{32766}, {"SOU,1"}, 1},
        {{32765, 1}, {"SOU,1"}, 2},
        {{5, 5, 5}, {"SOU,5"}, 3},
        {{1000}, {}, 0},
        {{-1}, {}, 0},
        {{0, 999}, {"SOU,0", "SOU,999"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> ids;
        for (int16_t layer : c.layers) ids.push_back(PutLine(laid, 0, 0, 1, 1, layer));
        const Lines lines = Groups(ids);
        EXPECT_EQ(Starting(lines, "SOU,"), c.sou) << c.layers[0];
        EXPECT_EQ(Starting(lines, "LINE,").size(), c.lines_written) << c.layers[0];
        if (c.lines_written == 0) {
            EXPECT_TRUE(lines.empty()) << "nothing at all for a dropped record";
        }
    }
}

TEST_F(VxrOutDraft, TheFirstLineWritesItsPenWidthColourAndLineKind) {
    // The dash values are 4-byte reals: 0.35 is a hair below 0.35 as an
    // 8-byte real, but it is the 4-byte real read from "0.35", so both the
    // size (2 decimals) and the SENEX value (x 100) keep it.
    const int32_t p = PutLine(Line(17, 2, {0.35f, 1.5f}), 0, 0, 10, 0);
    EXPECT_EQ(Groups({p}), (Lines{"SOU,1", "PEN,17", "WIDTHV,35", "CLRV,0,0,255", "SEN,2,0.35,1.50",
                                  "SENEX,\"\",2,35,150", "LINE,0.00000,0.00000,10.00000,0.00000"}));
    // A width of 0.0 is the start value: no WIDTHV.
    const int32_t q = PutLine(Line(2, 0), 0, 0, 1, 0);
    EXPECT_EQ(Groups({q}), (Lines{"SOU,1", "PEN,2", "CLRV,10,20,30", "SEN,0", "SENEX,\"\",0",
                                  "LINE,0.00000,0.00000,1.00000,0.00000"}));
    // The same attributes again write nothing but the figure.
    EXPECT_EQ(Groups({p, p}).size(), 8u);
    // A width is a 4-byte real too: 0.53 times 100 is 52.999996 as a 4-byte
    // real, yet the width is the one read from "0.53" and is written so.
    ASSERT_TRUE(DB_PUT_LWIDTHINFO(cb_, 3, 0.53f, 3));
    const int32_t r = PutLine(Line(33, 0), 0, 0, 1, 0);
    EXPECT_EQ(Starting(Groups({r}), "WIDTHV"), Lines{"WIDTHV,53"});
}

TEST_F(VxrOutDraft, LineKindsDashValuesAndLineTypeNames) {
    const struct {
        int16_t kind;
        std::vector<float> segs;
        const char* name;
        Lines want;
    } cases[] = {
        {1, {3, 1}, "", {"SEN,1", "SENEX,\"\",2,25,150"}},
        {1, {}, "", {"SEN,1", "SENEX,\"\",2,25,150"}},
        {5, {1, 0.5f, 0.25f}, "", {"SEN,0,1.00,0.50,0.25", "SENEX,\"\",3,100,50,25"}},
        {6, {}, "", {"SEN,0", "SENEX,\"\",0"}},
        {3, {2, 1, 0.5f}, "$$SXF一点鎖線", {"SEN,3,2.00,1.00,0.50", "SENEX,\"chain\",3,200,100,50"}},
        {2, {2, 1}, "一点鎖線", {"SEN,2,2.00,1.00", "SENEX,\"一点鎖線\",2,200,100"}},
        {2,
         {2, 1},
         "$$SXF二点二短鎖線",
         {"SEN,2,2.00,1.00", "SENEX,\"double-dashed double-dotted\",2,200,100"}},
        {2, {2, 1}, "$$SXFmine", {"SEN,2,2.00,1.00", "SENEX,\"mine\",2,200,100"}},
        {-3, {}, "", {"SEN,-3"}},  // a line-symbol kind on an arc: no dash memory, no SENEX
        // Values read from 2-decimal texts into 4-byte reals (each a hair
        // below its decimal as an 8-byte real) are written as they were read;
        // a value below that decimal as a 4-byte real is truncated.
        {2, {1.26f, 0.63f}, "", {"SEN,2,1.26,0.63", "SENEX,\"\",2,126,63"}},
        {3, {3.17f, 0.63f, 0.29f}, "", {"SEN,3,3.17,0.63,0.29", "SENEX,\"\",3,317,63,29"}},
        {2,
         {std::nextafter(1.26f, 0.0f), 0.125f},
         "",
         {"SEN,2,1.25,0.12", "SENEX,\"\",2,125,12"}},
    };
    for (const auto& c : cases) {
        const int32_t p = Put(arc_rec{PKD_Arch, 1, 1, Line(1, c.kind, c.segs, c.name), 0, 0, 1, 1, 2, 0});
        const Lines lines = Groups({p});
        Lines got = Starting(lines, "SEN");
        EXPECT_EQ(got, c.want) << c.kind << " " << c.name;
    }
    // Kind 5 again with the same dash values: nothing; with others: the values.
    const int32_t a = Put(arc_rec{PKD_Arch, 1, 1, Line(1, 5, {1, 0.5f, 0.25f}), 0, 0, 1, 1, 2, 0});
    const int32_t b = Put(arc_rec{PKD_Arch, 1, 1, Line(1, 5, {2, 0.5f, 0.25f}), 0, 0, 1, 1, 2, 0});
    EXPECT_EQ(Starting(Groups({a, a, b}), "SEN"), (Lines{"SEN,0,1.00,0.50,0.25", "SENEX,\"\",3,100,50,25",
                                                         "SEN,0,2.00,0.50,0.25", "SENEX,\"\",3,200,50,25"}));
}

TEST_F(VxrOutDraft, TextAttributesFontsAndFlags) {
    const int16_t upright = ATT_SYMB_DETAIL(cb_, 1, 5, 3.5, 0.8, 0.0, BPNT_CC, 0);
    const int16_t slanted = ATT_SYMB_DETAIL(cb_, 1, 5, 3.5, 0.8, 0.2, BPNT_CC, 0);
    auto text = [&](int16_t said, const std::string& t) {
        Symbol_rec s{PKD_STRING, 1, 1, said, 0, 0, 10, 0, 0.5, static_cast<int16_t>(t.size())};
        return Put(s, t.data(), t.size());
    };
    const int32_t a = text(upright, "A\"B"), b = text(slanted, "測量");
    int16_t hankaku = 0, err = 1;
    std::string name1, name2;
    DB_GETQOBFONTINFOMATION(cb_, 5, hankaku, name1, name2, err);
    const std::string face = err == 0 ? name2 : "ＭＳ ゴシック";
    EXPECT_EQ(Groups({a, b}), (Lines{"SOU,1", "PEN,1", "CLRV,0,0,255", "FONT,101", "FONTEX," + face,
                                     "MOJISIZE,3.50", "MOJISIZEHI,0.800", "MOJIPNT,5", "MOJIANG,0.5000000000",
                                     "MOJI,0.00000,0.00000,10.00000,0.00000,\"A”B\"", "FONTFLAG,B0I1U0",
                                     "MOJI,0.00000,0.00000,10.00000,0.00000,\"測量\""}));
}

// A face name is an unquoted field, which readers end at a comma: a comma
// or a double quote in it becomes its full-width form and a line end is
// dropped, and a name longer than its line holds (73 bytes after
// "FONTEX,") is cut at a character start. A change is logged once however
// often the font is written again.
TEST_F(VxrOutDraft, FontNamesNeverMoveTheFieldsOfTheirRecord) {
    const std::string long_name = std::string(72, 'F') + "表X";  // the cut falls inside 表
    const struct {
        std::string name, written;
        const char* logged;
    } cases[] = {
        {"Font B", "Font B", nullptr},
        {"Font,A", "Font，A", "VXR: FONTEX: a name's comma, quote or line end was replaced: Font，A"},
        {"a\"b\r\nc", "a”bc", "VXR: FONTEX: a name's comma, quote or line end was replaced: a”bc"},
        {long_name, std::string(72, 'F'), "VXR: FONTEX: a name was cut to 72 bytes: FFF"},
    };
    const int16_t plain = ATT_SYMB_DETAIL(cb_, 1, 1, 3.5, 1.0, 0.0, BPNT_LB, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const int16_t font = DB_PUTQOBFONTINFOMATION(cb_, 1, c.name.substr(0, 12), c.name);
        ASSERT_GT(font, 0);
        const int16_t said = ATT_SYMB_DETAIL(cb_, 1, font, 3.5, 1.0, 0.0, BPNT_LB, 0);
        auto text = [&](int16_t id) {
            return Put(Symbol_rec{PKD_STRING, 1, 1, id, 0, 0, 10, 0, 0, 1}, "t", 1);
        };
        const size_t logged = Log().size();
        const int32_t a = text(said), b = text(plain), a2 = text(said);
        EXPECT_EQ(Starting(Groups({a, b, a2}), "FONTEX,"),
                  (Lines{"FONTEX," + c.written, "FONTEX,明朝体", "FONTEX," + c.written}));
        const std::string log = Log().substr(logged);
        if (c.logged) {
            const size_t at = log.find(c.logged);
            EXPECT_NE(at, std::string::npos) << log;
            EXPECT_EQ(log.find(c.logged, at + 1), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

TEST_F(VxrOutDraft, ArrowKindsOutsideTheRangeAreThree) {
    const int16_t laid = Line(1, 0);
    auto dim = [&](int16_t kind) {
        return Put(measure_rec{PKD_SZLine, 1, 1, laid, ATT_ARROW(cb_, kind, 2, 1.3), 0, 0, 1, 0});
    };
    const int32_t k12 = dim(12), k5 = dim(5);
    EXPECT_TRUE(Starting(Groups({k12}), "YKIND").empty());
    EXPECT_EQ(Starting(Groups({k5, k12}), "YKIND"), (Lines{"YKIND,5", "YKIND,3"}));
}

TEST_F(VxrOutDraft, PenAndPaintColoursShareTheLastColour) {
    ASSERT_TRUE(DB_PUT_FILLCLRINFO(cb_, 9, {0, 0, 255, 0}));
    ASSERT_TRUE(DB_PUT_FILLCLRINFO(cb_, 10, {1, 2, 3, 0}));
    const int32_t line = PutLine(Line(1, 0), 0, 0, 1, 1);
    fill_dat b{};
    b.bound_kind = 4;
    b.circle = {0, 0, 1};
    const int32_t same = Put(fill_rec{PKD_FILL, 1, 1, 0, ATT_FACE(cb_, 9, 1)}, &b, sizeof b);
    const int32_t other = Put(fill_rec{PKD_FILL, 1, 1, 0, ATT_FACE(cb_, 10, 1)}, &b, sizeof b);
    const Lines lines = Groups({line, same, other, line});
    EXPECT_EQ(Starting(lines, "CLRV"), (Lines{"CLRV,0,0,255", "CLRV,1,2,3", "CLRV,0,0,255"}));
    EXPECT_EQ(Starting(lines, "PCOL"), (Lines{"PCOL,9", "PCOL,10"}));
    // The paint colour's CLRV makes the next pen group write its PEN again.
    EXPECT_EQ(Starting(lines, "PEN"), (Lines{"PEN,1", "PEN,1"}));
}

TEST_F(VxrOutDraft, ImagesWithEachClipKind) {
    image_rec img{};
    img.pkd = PKD_BITMAP;
    img.dx = 100;
    img.dy = 80;
    img.mono = 1;
    img.sclh = 1.5;
    img.sclw = 2;
    img.ang = 0.25;
    std::strcpy(img.path, "C:\\IMG\\写真.TIF");
    const struct {
        int16_t kind;
        const char* clip;
    } cases[] = {{NON_Clip, "-1,0,0,0,0,0.0"},
                 {RECT_Clip, "0,1,2,30,40,0.50000"},
                 {CIRC_Clip, "1,5,6,7"},
                 {7, "-1,0,0,0,0,0.0"}};
    for (const auto& c : cases) {
        img.clip.clip_kind = c.kind;
        if (c.kind == RECT_Clip) img.clip.rect = {1, 2, 30, 40, 0.5};
        if (c.kind == CIRC_Clip) img.clip.circ = {5, 6, 7};
        std::string out;
        VXROUT_CAPTURE(&out);
        PASTIMAGEGETWRITE(img);
        VXROUT_CAPTURE(nullptr);
        EXPECT_EQ(out, std::string("PIMG,C:\\IMG\\写真.TIF,100,80,1,0,0,0,1.50000,2.00000,0.25000,") +
                           c.clip + "\r\n");
    }
}

// A name stands unquoted before the numbers of its record: a comma or a
// quote in it would move them, so each becomes its full-width form and a
// line end is dropped (logged); blanks stay; a name longer than the oldest
// readers' field (79 bytes) is cut at a character start (logged), and the
// numbers are always whole.
TEST_F(VxrOutDraft, NamesNeverMoveTheNumbersOfTheirRecord) {
    const std::string long_name = std::string(78, 'N') + "表X";  // the cut falls inside 表
    const struct {
        std::string name;
        std::string written;
        const char* logged;
    } cases[] = {
        {"Plan A 1", "Plan A 1", nullptr},
        {"Plan,A 1", "Plan，A 1", "a name's comma, quote or line end was replaced"},
        {"a\"b\r\nc", "a”bc", "a name's comma, quote or line end was replaced"},
        {long_name, std::string(78, 'N'), "a name was cut to 78 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        SET_GNAME_EX(cb_, 0, c.name);
        SET_PFRAME(cb_, 0, 0, 1189, 841);
        DEF_LAYER_EX(cb_, 2, c.name, 1, 0, 0, lay_trans{10, 20, 500, 500, 0.5, 1, 1, 3, 4});
        const size_t logged = Log().size();
        std::string out;
        VXROUT_CAPTURE(&out);
        ZUMEN_JOHO_GET_WRITE(cb_);
        LAY_GET_WRITE(cb_);
        VXROUT_CAPTURE(nullptr);
        const Lines lines = Split(out);
        EXPECT_EQ(Starting(lines, "ZUMEN,"),
                  Lines{"ZUMEN," + c.written + ",0.00000,0.00000,1189.00000,841.00000"});
        EXPECT_EQ(
            Starting(lines, "LAY,2,"),
            Lines{"LAY,2," + c.written + ",10.00000,20.00000,0.5000000000,2.00000,2.00000,3.00000,4.00000"});
        const std::string log = Log().substr(logged);
        if (c.logged) {
            EXPECT_NE(log.find(std::string("VXR: ZUMEN: ") + c.logged), std::string::npos) << log;
            EXPECT_NE(log.find(std::string("VXR: LAY: ") + c.logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// A path stays as it is: a path with a comma is quoted (every reader of
// image records reads a quoted field), blanks stay, and the clip's values
// come whole.
TEST_F(VxrOutDraft, ImagePathsAreWrittenWholeAndQuotedWhenTheyHoldAComma) {
    const std::string longest = "C:\\" + std::string(118, 'P') + ",1.BMP";  // 127 bytes
    ASSERT_EQ(longest.size(), 127u);
    const struct {
        std::string path, field;
    } cases[] = {
        {"C:\\IMG\\A.TIF", "C:\\IMG\\A.TIF"},
        {"C:\\My Pictures\\back 1.bmp", "C:\\My Pictures\\back 1.bmp"},
        {"C:\\My Pictures\\paste,2.bmp", "\"C:\\My Pictures\\paste,2.bmp\""},
        {longest, "\"" + longest + "\""},
    };
    for (const auto& c : cases) {
        image_rec img{};
        img.pkd = PKD_BITMAP;
        img.dx = 640;
        img.dy = 480;
        img.sclh = img.sclw = 1;
        img.clip.clip_kind = RECT_Clip;
        img.clip.rect = {1, 2, 30, 40, 0.125};
        std::memcpy(img.path, c.path.data(), c.path.size());
        std::string out;
        VXROUT_CAPTURE(&out);
        PASTIMAGEGETWRITE(img);
        VXROUT_CAPTURE(nullptr);
        EXPECT_EQ(out,
                  "PIMG," + c.field + ",640,480,0,0,0,0,1.00000,1.00000,0.00000,0,1,2,30,40,0.12500\r\n");
        DB_BACKIMG_PUT(cb_, c.path, 100, 200, 0, 1, 2, 3);
        out.clear();
        VXROUT_CAPTURE(&out);
        BACKIMAGEGETWRITE(cb_);
        VXROUT_CAPTURE(nullptr);
        EXPECT_EQ(out, "BIMG," + c.field + ",100,200,0,1,2,3\r\n");
    }
}

// A text longer than a quoted field (127 bytes) is cut at a character start,
// not its line: the closing quote, and with it the record, stays.
TEST_F(VxrOutDraft, TextsAreCutAtWhatAQuotedFieldHolds) {
    const int16_t said = ATT_SYMB_DETAIL(cb_, 1, 5, 3.5, 1.0, 0.0, BPNT_LB, 0);
    std::string a200;
    for (int i = 0; i < 100; ++i) a200 += "あ";
    const struct {
        std::string text, written;
    } cases[] = {
        {std::string(81, 'x'), std::string(81, 'x')},
        {std::string(127, 'x'), std::string(127, 'x')},
        {std::string(300, 'x'), std::string(127, 'x')},
        {a200, a200.substr(0, 126)},
    };
    const size_t logged = Log().size();
    for (const auto& c : cases) {
        const int32_t p =
            Put(cSymbol_rec{PKD_CSTRING, 1, 1, said, 1, 2, 0, static_cast<int16_t>(c.text.size())},
                c.text.data(), c.text.size());
        EXPECT_EQ(Starting(Groups({p}), "CMOJI,"), Lines{"CMOJI,1.00000,2.00000,\"" + c.written + "\""})
            << c.text.size();
    }
    EXPECT_NE(Log().find("VXR: a text longer than 127 bytes was cut: ", logged), std::string::npos) << Log();
}

TEST_F(VxrOutDraft, LayersOfScaleZeroAreNotScaled) {
    DEF_LAYER(cb_, 2, "ZERO", 1, 0, lay_trans{1, 2, 0, 500, 0.5, 1, 1, 3, 4});
    std::string out;
    VXROUT_CAPTURE(&out);
    LAY_GET_WRITE(cb_);
    VXROUT_CAPTURE(nullptr);
    const Lines lines = Split(out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 7), "LAY,2,Z");
    EXPECT_NE(lines[1].find(",1.00000,2.00000,0.5000000000,1.00000,2.00000,3.00000,4.00000"),
              std::string::npos)
        << lines[1];
}

}  // namespace
