// The VXR reader's record pass: version filter, keywords, record writers and
// what a record with a missing field or a broken block leaves behind.
#include <array>

#include "drfcnv/file_srv.h"
#include "drfcnv/seat.h"
#include "drivecheck/drivecheck.h"
#include "vxrin_fixture.h"

namespace {

// A figure of the draft off layer 0, in order: its pen (its paint for a
// fill), and the colour the draft's palette (paint table) holds for that
// number, `held` false when it holds none.
struct HeldColour {
    int16_t number = 0;
    std::array<int, 3> colour{};
    bool held = false;
};
std::vector<HeldColour> HeldColours(DBCB& cb) {
    std::vector<HeldColour> out;
    DB_HEAD(cb);
    int32_t id = 0;
    for (; DB_RTN(cb, id) != 1; DB_SKP(cb)) {
        shape_rec rec{};
        if (DB_READ_EX(cb, rec) != 0 || rec.head.layno == 0) continue;
        HeldColour f;
        DB_RGBX c{};
        if (rec.prm_kind == PKD_FILL) {
            f.number = rec.poly.inkno;
            f.held = DB_GET_FILLCLRINFO(cb, f.number, c);
        } else {
            f.number = rec.head.penno;
            f.held = DB_GET_COLORINFO(cb, f.number, c);
        }
        f.colour = {c.R, c.G, c.B};
        out.push_back(f);
    }
    return out;
}
using Lines = std::vector<std::string>;

TEST_F(VxrInDraft, VersionRecords) {
    struct Case {
        Lines lines;
        int32_t code;
        size_t records;  // lines written after the version record
    };
    const Case cases[] = {
        {{"VER,1.03", "LINE,0,0,1,1"}, 0, 1},    {{"VER", "LINE,0,0,1,1"}, 0, 1},  // no keyword: ignored
        {{"VER,", "LINE,0,0,1,1"}, 1300, 0},                                       // no number
        {{"VER,2.00", "LINE,0,0,1,1"}, 1300, 0}, {{"VER,0.90", "LINE,0,0,1,1"}, 1300, 0},
        {{"VER,1.50", "LINE,0,0,1,1"}, 0, 1},    {{"LINE,0,0,1,1"}, 0, 1},  // no version record at all
    };
    for (const auto& c : cases) {
        Fresh();
        EXPECT_EQ(Read(c.lines), c.code) << c.lines[0];
        EXPECT_EQ(Records().size(), c.records) << c.lines[0];
        // The definition work files never stay behind.
        EXPECT_FALSE(std::filesystem::exists(win::MapPath(PREREAD_FILE(true, true)))) << c.lines[0];
    }
}

TEST_F(VxrInDraft, VersionFilterBothWays) {
    // Before 1.03 PEN counts and CLRV does not; from 1.03 on the reverse.
    ASSERT_EQ(Read({"PEN,3", "CLRV,255,255,0", "LINE,0,0,1,1"}), 0);
    EXPECT_EQ(CUR.CUR_PEN, 3);
    Fresh();
    ASSERT_EQ(Read({"VER,1.50", "PEN,3", "CLRV,255,255,0", "LINE,0,0,1,1"}), 0);
    EXPECT_EQ(CUR.CUR_CLRNO, 2);  // the second standard colour
    EXPECT_EQ(CUR.CUR_PEN, 2);
    ASSERT_EQ(Read({"VER,1.03", "CLRV,256,0,0"}), 0);
    EXPECT_EQ(CUR.CUR_CLRNO, 1);  // a component outside 0..255 is refused
}

TEST_F(VxrInDraft, SingleLineRecords) {
    ASSERT_EQ(Read({" LINE ,1,2,3,4", "LINE,1,2", "ARC,0,0,1,1,2,0", "CIR,5,5,2", "CIR,5,5", "DOWN,7,8",
                    "MARK,1,1", "HIKI,0,0", "SUNPO,0,0,5,0", "MOJI,0,0,10,0,\"ab,c\"", "MOJI,0,0,1,0,\"open",
                    "CMOJI,1,2,\"x\"", "X,1"}),
              0);
    const auto r = Records();
    const std::vector<int16_t> kinds = {PKD_Line,   PKD_Arch,   PKD_Circle, PKD_Point,  PKD_MARK,
                                        PKD_PCLine, PKD_SZLine, PKD_STRING, PKD_CSTRING};
    ASSERT_EQ(r.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(r[i].kind, kinds[i]) << i;
    const auto line = r[0].As<line_rec>();
    EXPECT_EQ(+line.layer, 1);
    EXPECT_DOUBLE_EQ(+line.xs, 1);
    EXPECT_DOUBLE_EQ(+line.ye, 4);
    EXPECT_EQ(r[5].bytes.size(), 10u + 16u);  // a leader of one point
    const auto text = r[7].As<Symbol_rec>();
    EXPECT_EQ(+text.smblng, 4);
    EXPECT_EQ(r[7].bytes.substr(sizeof(Symbol_rec)), "ab,c");
    // The default arrow: kind 3 at position 2, size 1.3.
    int16_t kind = 0, pos = 0;
    double size = 0;
    GET_ATT_ARROW(cb_, r[6].As<measure_rec>().aaid, kind, pos, size);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(pos, 2);
    EXPECT_DOUBLE_EQ(size, 1.3);
}

TEST_F(VxrInDraft, OnlyTheVolumeEndKeywordIsSkipped) {
    ASSERT_EQ(Read({"MOJI,0,0,1,0,\"EOV here\"", "EOV,NEXT.T01", "LINE,0,0,1,1"}), 0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].bytes.substr(sizeof(Symbol_rec)), "EOV here");
    EXPECT_EQ(r[1].kind, PKD_Line);
}

TEST_F(VxrInDraft, LineKinds) {
    ASSERT_EQ(Read({"SEN,-12", "LINE,0,0,1,1", "ARC,0,0,1,1,2,0", "SEN,7", "LINE,0,0,1,1", "SEN,2,1.5,0.5",
                    "LINE,0,0,2,2"}),
              0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 2u);
    int16_t pen = 0, kind = 0;
    double v1, v2, v3;
    GET_ATT_LINE(cb_, r[0].As<line_rec>().laid, pen, kind, v1, v2, v3);
    EXPECT_EQ(kind, -12);
    uint8_t segcnt = 0;
    float segs[10] = {};
    std::string name;
    GET_ATT_LINE_DETAIL(cb_, r[1].As<line_rec>().laid, pen, kind, segcnt, segs, name);
    EXPECT_EQ(kind, 2);
    ASSERT_EQ(segcnt, 2);
    EXPECT_FLOAT_EQ(segs[0], 1.5f);
    EXPECT_FLOAT_EQ(segs[1], 0.5f);
}

TEST_F(VxrInDraft, SenexKeepsTenSegments) {
    std::string line = "SENEX,\"chain\",12";
    for (int i = 0; i < 12; ++i) line += ",100";
    ASSERT_EQ(Read({"VER,1.03", line, "SENEX,\"x\",2,25,150"}), 0);
    // The last record: two segments 0.25 and 1.5 are line kind 1.
    EXPECT_EQ(CUR.CUR_SEN, 1);
    ASSERT_EQ(Read({"VER,1.03", line}), 0);
    EXPECT_EQ(CUR.CUR_SEN, 6);
    EXPECT_EQ(CUR.CUR_HASEN[6].segcnt, 10);
    EXPECT_EQ(CUR.CUR_SENNAM, "$$SXF一点鎖線");
}

TEST_F(VxrInDraft, TextSettings) {
    struct Case {
        const char* line;
        bool italic;
        uint8_t pnt;
    };
    const Case cases[] = {{"FONTFLAG,B1I1U0", true, BPNT_LB}, {"FONTFLAG,I0", false, BPNT_LB},
                          {"MOJIPNT,5", false, BPNT_CC},      {"MOJIPNT,0", false, BPNT_LB},
                          {"MOJIPNT,10", false, BPNT_LB},     {"MOJIPNT,9", false, BPNT_RT}};
    for (const auto& c : cases) {
        ASSERT_EQ(Read({"VER,1.03", c.line}), 0);
        EXPECT_EQ(CUR.CUR_ITALIC, c.italic) << c.line;
        EXPECT_EQ(CUR.CUR_MOJIPNT, c.pnt) << c.line;
    }
}

TEST_F(VxrInDraft, PensFromNumbers) {
    ASSERT_EQ(Read({"PEN,16"}), 0);
    EXPECT_EQ(CUR.CUR_CLRNO, 16);
    EXPECT_EQ(CUR.CUR_WTHNO, 1);
    ASSERT_EQ(Read({"PEN,17"}), 0);
    EXPECT_EQ(CUR.CUR_CLRNO, 1);
    EXPECT_EQ(CUR.CUR_WTHNO, 2);
    ASSERT_EQ(Read({"PEN,5", "PEN,0", "PEN,9999"}), 0);
    EXPECT_EQ(CUR.CUR_PEN, 5);
}

TEST_F(VxrInDraft, PaletteGrowsToThirtyTwo) {
    ASSERT_EQ(Read({"VER,1.03", "CLRV,1,2,3", "CLRV,4,5,6", "CLRV,7,8,9", "CLRV,255,0,0"}), 0);
    EXPECT_EQ(EXCLRCNT, 32);
    DB_RGBX c{};
    ASSERT_TRUE(DB_GET_COLORINFO(cb_, 19, c));
    EXPECT_EQ(c.R, 7);
    EXPECT_EQ(CUR.CUR_CLRNO, 1);
}

// A palette may hold a colour twice (DXF colour 10 is colour 1's red, 255
// colour 7's white). A pen of a 1.03 file whose colour is the DXF colour of
// its number keeps that number, the new draft's palette holding the colour
// there too (the standard colours it displaces move up): after a CLRV, or
// without one when the colour is the one written last; a fill keeps its PCOL
// number so. Other pens and paints are numbered as before: the first colour
// of the palette, the standard ones first, then the file's; the first paint
// of the colour in use, else the first free (black holds paint 0).
TEST_F(VxrInDraft, PensAndPaintsKeepTheirNumbersAmongEqualColours) {
    const std::vector<std::string> fill = {"FILLS", "FILL_CIR,5,5,8", "FILLE"};
    struct Figure {
        int16_t number;  // the pen of a line, the paint of a fill
        std::array<int, 3> colour;
    };
    struct Case {
        const char* name;
        Lines lines;
        std::vector<Figure> figures;
        int16_t colours;  // the new draft's palette size
    };
    auto with = [](Lines head, const std::vector<Lines>& parts) {
        for (const Lines& p : parts) head.insert(head.end(), p.begin(), p.end());
        return head;
    };
    const std::array<int, 3> red{255, 0, 0}, white{255, 255, 255}, purple{192, 0, 128}, green{0, 255, 0};
    const Case cases[] = {
        {"red as 1 and as 10",
         {"VER,1.03", "SOU,1", "PEN,1", "CLRV,255,0,0", "LINE,0,0,1,1", "PEN,10", "CLRV,255,0,0",
          "LINE,0,1,1,2"},
         {{1, red}, {10, red}},
         32},
        {"pen 10 without its CLRV, after red",
         {"VER,1.03", "SOU,1", "PEN,1", "CLRV,255,0,0", "LINE,0,0,1,1", "PEN,10", "LINE,0,1,1,2", "PEN,1",
          "LINE,0,2,1,3"},
         {{1, red}, {10, red}, {1, red}},
         32},
        {"white as 7 and the standard colours after it",
         {"VER,1.03", "SOU,1", "PEN,7", "CLRV,255,255,255", "LINE,0,0,1,1", "PEN,8", "CLRV,192,0,128",
          "LINE,0,1,1,2"},
         {{7, white}, {8, purple}},
         16},
        {"a pen whose colour is not its DXF colour",
         {"VER,1.03", "SOU,1", "PEN,3", "CLRV,255,0,0", "LINE,0,0,1,1", "PEN,13", "CLRV,255,255,255",
          "LINE,0,1,1,2"},
         {{1, red}, {13, white}},
         16},
        {"paints 10 and 1 in red, 3 in red",
         with({"VER,1.03", "SOU,1", "PEN,1", "CLRV,255,0,0", "PCOL,10"},
              {fill, {"PCOL,1"}, fill, {"PCOL,3"}, fill, {"PCOL,3", "CLRV,0,255,0"}, fill}),
         {{10, red}, {1, red}, {1, red}, {3, green}},
         16},
        {"paint 5 in red: the first paint free",
         with({"VER,1.03", "SOU,1", "PEN,1", "CLRV,255,0,0", "PCOL,5"}, {fill}),
         {{1, red}},
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_EQ(Read(c.lines), 0);
        EXPECT_EQ(EXCLRCNT, c.colours);
        const auto figures = HeldColours(cb_);
        ASSERT_EQ(figures.size(), c.figures.size());
        for (size_t i = 0; i < figures.size(); ++i) {
            EXPECT_TRUE(figures[i].held) << figures[i].number;
            EXPECT_EQ(figures[i].number, c.figures[i].number) << i;
            EXPECT_EQ(figures[i].colour, c.figures[i].colour) << i;
        }
    }
    // Into a draft that holds red as 1 and as 10 (and a figure, so its
    // palette stays): pen 10 in red stays 10.
    Fresh();
    ASSERT_TRUE(DB_PUT_COLORINFO(cb_, 1, {255, 0, 0, 1}));
    ASSERT_TRUE(DB_PUT_COLORINFO(cb_, 10, {255, 0, 0, 1}));
    shape_rec line{};
    line.line = {{PKD_Line, 1, 1, 1}, {}, 0, 0, 10, 10};
    DB_EOF(cb_);
    ASSERT_EQ(DB_WRITE_EX(cb_, line), 0);
    DB_SKP(cb_);
    ASSERT_EQ(Read({"VER,1.03", "SOU,1", "PEN,10", "CLRV,255,0,0", "LINE,0,0,1,1", "PEN,4", "CLRV,255,0,0",
                    "LINE,0,1,1,2"}),
              0);
    std::vector<int16_t> pens;
    DB_HEAD(cb_);
    int32_t id = 0;
    for (; DB_RTN(cb_, id) != 1; DB_SKP(cb_)) {
        shape_rec rec{};
        if (DB_READ_EX(cb_, rec) == 0) pens.push_back(rec.head.penno);
    }
    EXPECT_EQ(pens, (std::vector<int16_t>{1, 10, 1}));
}

// A draft holds 255 colours. When the file's colours fill them, a pen kept
// at its number would take the place of one of them: then every pen of one
// colour shares its first number, as in a file without kept pens, and every
// line keeps its colour.
TEST_F(VxrInDraft, AFullPaletteKeepsEveryColourTheFileUses) {
    Lines lines = {"VER,1.03",     "SOU,1",  "PEN,1",        "CLRV,255,0,0",
                   "LINE,0,0,1,1", "PEN,10", "CLRV,255,0,0", "LINE,0,1,1,2"};
    // 239 colours of their own (none the DXF colour of its pen's number):
    // with the 16 standard colours, 255.
    std::vector<std::array<int, 3>> want = {{255, 0, 0}, {255, 0, 0}};
    for (int i = 0; i < 239; ++i) {
        const std::array<int, 3> c{1 + i % 200, 3 + i / 200, 7};
        want.push_back(c);
        lines.insert(lines.end(),
                     {"PEN,300", "CLRV," + std::to_string(c[0]) + "," + std::to_string(c[1]) + ",7",
                      "LINE,0," + std::to_string(i + 2) + ",1," + std::to_string(i + 3)});
    }
    ASSERT_EQ(Read(lines), 0);
    EXPECT_EQ(EXCLRCNT, 256);
    const auto figures = HeldColours(cb_);
    ASSERT_EQ(figures.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(figures[i].held) << figures[i].number;
        EXPECT_EQ(figures[i].colour, want[i]) << i;
    }
    EXPECT_EQ(figures[0].number, 1);
    EXPECT_EQ(figures[1].number, 1);
}

// A file of more colours than a draft holds (255 with the 16 standard
// ones): a figure whose colour found no place takes the palette's nearest
// colour, never pen 1's, and the read logs how many colours did so.
TEST_F(VxrInDraft, AColourThePaletteHasNoRoomForTakesTheNearest) {
    Lines lines = {"VER,1.03", "SOU,1", "PEN,300"};
    std::vector<std::array<int, 3>> want;
    for (int i = 0; i < 250; ++i) {
        const std::array<int, 3> c{10 + i % 200, 20 + 4 * (i / 200), 200};
        want.push_back(c);
        lines.insert(lines.end(), {"CLRV," + std::to_string(c[0]) + "," + std::to_string(c[1]) + ",200",
                                   "LINE,0," + std::to_string(i) + ",1," + std::to_string(i + 1)});
    }
    std::string log;
    win::ReadWholeFile(LOG_FILE_NAME(), log);
    const size_t logged = log.size();
    ASSERT_EQ(Read(lines), 0);
    std::vector<std::array<int, 3>> palette;
    for (int16_t n = 1; n <= EXCLRCNT; ++n) {
        DB_RGBX c{};
        if (DB_GET_COLORINFO(cb_, n, c)) palette.push_back({c.R, c.G, c.B});
    }
    auto distance = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    };
    size_t nearest = 0;
    const auto figures = HeldColours(cb_);
    ASSERT_EQ(figures.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_TRUE(figures[i].held) << i;
        const std::array<int, 3>& got = figures[i].colour;
        int best = distance(palette[0], want[i]);
        for (const auto& c : palette) best = std::min(best, distance(c, want[i]));
        EXPECT_EQ(distance(got, want[i]), best) << i;
        if (got != want[i]) ++nearest;
    }
    EXPECT_GT(nearest, 0u);
    win::ReadWholeFile(LOG_FILE_NAME(), log);
    EXPECT_NE(log.substr(logged).find("VXR: " + std::to_string(nearest) +
                                      " x colour the draft's palette lacks: its nearest colour taken"),
              std::string::npos)
        << log.substr(logged);
}

// Each fill of a 1.03 file paints with the colour of the CLRV before it, and
// the draft's paint table holds that colour for the fill's paint: black,
// which matches the empty paints of a new draft, as well as the others;
// fills of one colour share one paint.
TEST_F(VxrInDraft, EveryFillsPaintHoldsItsColour) {
    const DB_RGBX colours[] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {255, 127, 0, 0}, {0, 0, 0, 0}, {255, 0, 0, 0}};
    Lines lines = {"VER,1.03", "SOU,1", "PEN,1"};
    for (const auto& c : colours) {
        lines.push_back("CLRV," + std::to_string(c.R) + "," + std::to_string(c.G) + "," +
                        std::to_string(c.B));
        for (const char* l : {"FILLS", "FILL_CIR,5,5,8", "FILL_LINE,0,0,10,0", "FILL_LINE,10,0,0,0", "FILLE"})
            lines.push_back(l);
    }
    ASSERT_EQ(Read(lines), 0);
    std::vector<int16_t> paints;
    DB_HEAD(cb_);
    int32_t id = 0;
    for (; DB_RTN(cb_, id) != 1; DB_SKP(cb_)) {
        shape_rec rec{};
        if (DB_READ_EX(cb_, rec) == 0 && rec.prm_kind == PKD_FILL) paints.push_back(rec.poly.inkno);
    }
    ASSERT_EQ(paints.size(), std::size(colours));
    for (size_t i = 0; i < paints.size(); ++i) {
        DB_RGBX held{};
        ASSERT_TRUE(DB_GET_FILLCLRINFO(cb_, paints[i], held)) << i << ": paint " << paints[i];
        EXPECT_EQ((std::array<int, 3>{held.R, held.G, held.B}),
                  (std::array<int, 3>{colours[i].R, colours[i].G, colours[i].B}))
            << i;
    }
    EXPECT_EQ(paints[3], paints[0]);
    EXPECT_EQ(paints[4], paints[1]);
    EXPECT_NE(paints[0], paints[1]);
}

// Read into a draft that has fills, a new colour takes a paint no fill of
// the draft uses: the fills there keep their colours.
TEST_F(VxrInDraft, ANewPaintLeavesThePaintsOfTheDraftsFillsAlone) {
    ASSERT_TRUE(DB_PUT_FILLCLRINFO(cb_, 0, {10, 20, 30, 1}));
    ASSERT_TRUE(DB_PUT_FILLCLRINFO(cb_, 1, {70, 80, 90, 1}));
    shape_rec fill{};
    fill.poly = {{PKD_FILL, 1, 0, 1}, {}, 1, 1};
    DB_EOF(cb_);
    ASSERT_EQ(DB_WRITE_EX(cb_, fill), 0);
    fill_dat circle{};
    circle.bound_kind = 4;
    circle.circle = {5, 5, 8};
    DB_PUT(cb_, &circle, sizeof circle);
    DB_SKP(cb_);
    ASSERT_EQ(Read({"VER,1.03", "SOU,1", "CLRV,40,50,60", "FILLS", "FILL_CIR,5,5,8", "FILLE"}), 0);
    std::vector<int16_t> paints;
    DB_HEAD(cb_);
    int32_t id = 0;
    for (; DB_RTN(cb_, id) != 1; DB_SKP(cb_)) {
        shape_rec rec{};
        if (DB_READ_EX(cb_, rec) == 0 && rec.prm_kind == PKD_FILL) paints.push_back(rec.poly.inkno);
    }
    ASSERT_EQ(paints.size(), 2u);
    const std::array<int, 3> want[] = {{70, 80, 90}, {40, 50, 60}};
    for (size_t i = 0; i < 2; ++i) {
        DB_RGBX held{};
        ASSERT_TRUE(DB_GET_FILLCLRINFO(cb_, paints[i], held)) << i;
        EXPECT_EQ((std::array<int, 3>{held.R, held.G, held.B}), want[i]) << i << ": paint " << paints[i];
    }
}

TEST_F(VxrInDraft, PolylineSplitsAfter999Points) {
    Lines lines{"POLYS"};
    for (int i = 0; i < 1500; ++i) lines.push_back(std::to_string(i) + ",0");
    lines.push_back("POLYE");
    ASSERT_EQ(Read(lines), 0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].bytes.size(), 10u + 999u * 16u);
    EXPECT_EQ(r[1].bytes.size(), 10u + 502u * 16u);
    EXPECT_DOUBLE_EQ(r[1].At<double>(10), 998.0);  // starts with the 999th point
}

// The lines of a block are read alike whichever way the reader takes them:
// blanks at either end, lines of blanks, lines ending in LF alone, a CR too
// many, a blank before the comma, and a line longer than 255 bytes (cut
// there, so only its blanks are read).
TEST_F(VxrInDraft, PolylinePointsOfEveryLineForm) {
    const std::string text = "POLYS\r\n1,1\r\n  2.5,-3  \r\n\r\n   \n4,4\n5,5\r\r\n6 ,6\r\n" + std::string(300, ' ') +
                             "7,7\r\n-0.00001,123456789.12345\r\nPOLYE\r\n";
    ASSERT_EQ(ReadBytes(text), 0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].kind, PKD_POLY);
    const std::vector<std::pair<double, double>> want = {{1, 1}, {2.5, -3},  {4, 4},
                                                         {5, 5}, {6, 6}, {-0.00001, 123456789.12345}};
    ASSERT_EQ(r[0].bytes.size(), sizeof(poly_rec) + want.size() * sizeof(coord_rec));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r[0].At<double>(sizeof(poly_rec) + i * 16), want[i].first) << i;
        EXPECT_EQ(r[0].At<double>(sizeof(poly_rec) + i * 16 + 8), want[i].second) << i;
    }
}

TEST_F(VxrInDraft, BrokenBlocks) {
    struct Case {
        Lines lines;
        std::vector<int16_t> kinds;
    };
    const Case cases[] = {
        {{"POLYS", "1,1", "1,1", "1,1", "POLYE"}, {PKD_POLY}},
        {{"FILLS", "FILL_LINE,0,0,1,0", "FILLE", "LINE,0,0,1,1"}, {PKD_Line}},
        {{"FILLS", "FILL_CIR,0,0,5", "FILL_LINE,0,0,1,0", "junk", "FILLE"}, {PKD_FILL}},
        {{"PCIR,1,2", "PCIR,1,2,3"}, {PKD_FILL}},
        {{"SETE", "LINE,0,0,1,1"}, {PKD_Line}},
        {{"POLYS", "1,1", "2,2"}, {PKD_POLY}},  // the file ends inside the block
        {{"CONTAS", "1,2,0.5,0,0", "3,4"}, {PKD_CONTA}},
        {{"FILLS"}, {}},
        {{"SYMBS,5,\"A\"", "BPOINT,0,0", "PLINE,0,0,1,0"}, {}},
        // A definition without its SYMBE ends at the first record no
        // definition holds; a second SYMBS continues it.
        {{"SYMBS,5,\"A\"", "BPOINT,0,0", "BRECT,1,1", "PLINE,0,0,1,0", "SOU,2", "LINE,0,0,1,1"}, {PKD_Line}},
        {{"SYMBS,5,\"A\"", "PLINE,0,0,1,0", "SYMBS,6,\"B\"", "BPOINT,0,0", "SYMBE", "LINE,0,0,1,1"},
         {PKD_Line}},
        {{"SYMBS,5,\"A\"", "PPOLYS", "0,0", "1,1", "PPOLYE", "PFONT,1", "PMOJI,0,0,1,0,\"x\"", "SYMBE",
          "MARK,1,1"},
         {PKD_MARK}},
    };
    for (const auto& c : cases) {
        Fresh();
        ASSERT_EQ(Read(c.lines), 0) << c.lines[0];
        EXPECT_EQ(Kinds(), c.kinds) << c.lines[0] << " " << c.lines.size();
    }
}

TEST_F(VxrInDraft, DefinitionsLeaveNoMarks) {
    ASSERT_EQ(Read({"SYMBS,5,\"A\"", "BPOINT,0,0", "BRECT,1,1", "PLINE,0,0,1,0", "SYMBE", "BPOINT,3,4"}), 0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 1u);  // only the auxiliary point outside the definition
    EXPECT_EQ(r[0].kind, PKD_MARK);
    EXPECT_EQ(+r[0].As<mark_rec>().layer, 0);
}

TEST_F(VxrInDraft, HeaderAndLayers) {
    ASSERT_EQ(
        Read({"ZUMEN,Plan,0,0,420,297", "ZUMENKIND,C:ABC", "LAY,5,Road,0,0,0,500,500,0,0",
              "LAY,6,Zero,0,0,0,0,0,0,0", "LAY,7,Same,0,0,0,500,500,0,0", "LAY,8,Other,1,1,0,500,500,0,0"}),
        0);
    std::string sel;
    GET_SELNAM(cb_, sel);
    EXPECT_EQ(sel.substr(0, 5), "B:ABC");
    double x0, y0, x1, y1;
    GET_PFRAME(cb_, x0, y0, x1, y1);
    EXPECT_DOUBLE_EQ(x1, 420);
    struct Case {
        int16_t layer;
        double sxf;
        int16_t group;
    };
    // A scale of 0 is no scaling: the identity SXF 1000, in group 0.
    const Case cases[] = {{5, 2.0, 1}, {6, 1000.0, 0}, {7, 2.0, 1}, {8, 2.0, 2}};
    for (const auto& c : cases) {
        std::string name;
        int16_t colour, group, kei, rtn = 1;
        lay_trans t{};
        REP_LAYER_EX(cb_, c.layer, name, colour, group, kei, t, rtn);
        ASSERT_EQ(rtn, 0) << c.layer;
        EXPECT_DOUBLE_EQ(+t.SXF, c.sxf) << c.layer;
        EXPECT_EQ(group, c.group) << c.layer;
    }
    ASSERT_EQ(Read({"ZUMENKIND,ABC"}), 0);
    GET_SELNAM(cb_, sel);
    EXPECT_EQ(sel.substr(0, 5), "B:ABC");
}

TEST_F(VxrInDraft, ContourGroup) {
    ASSERT_EQ(Read({"VER,1.03", "SETS, 0, \"等高線\"", "CONTAH, 5.00", "CONTAS", "0,0,0,0,0", "1,0,0,1,1",
                    "CONTAE", "SETE"}),
              0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[1].kind, PKD_SETPRM);
    const auto g = r[1].As<set_rec>();
    EXPECT_EQ(std::string(g.set_name, 6), "等高線");
    float h = 0;
    int32_t one = 0;
    std::memcpy(&h, g.set_msg, 4);
    std::memcpy(&one, g.set_msg + 4, 4);
    EXPECT_FLOAT_EQ(h, 5.0f);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(r[1].bytes.size(), 60u + 4u);
    EXPECT_EQ(r[1].At<int32_t>(60), 1);
}

TEST_F(VxrInDraft, PastedImages) {
    const std::string whole = "PIMG,C:\\IMG\\A.BMP,0,0,0,0,0,0,1.00,1.00,0.0,-1,0,0,0,0,0.0";
    const std::string circle = "PIMG,C:\\IMG\\A.BMP,0,0,0,0,0,0,1.00,1.00,0.0,1,0,0,5,0.0";
    Lines lines{circle};
    for (int i = 0; i < 11; ++i) lines.push_back(whole);
    ASSERT_EQ(Read(lines), 0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 10u);  // the clipped one and the eleventh are dropped
    EXPECT_EQ(r[0].bytes.size(), 327u);
    EXPECT_STREQ(r[0].As<image_rec>().path, "C:\\IMG\\A.BMP");
}

TEST_F(VxrInDraft, UnfoldsASymbolTheSeatLacks) {
    ASSERT_EQ(Read({"VER,1.01", "SYMBS,5,\"Well\"", "BPOINT,0,0", "BRECT,1,1", "PLINE,0,0,1,0", "SYMBE",
                    "SOU,2", "SYMBSIZE,2", "SYMBANG,1.5707963268", "SYMB,5,10,20", "SYMB,6,1,1"}),
              0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 3u);
    const auto mark = r[0].As<mark_rec>();
    EXPECT_EQ(+mark.pkd, PKD_MARK);
    EXPECT_EQ(+mark.layer, 0);
    EXPECT_DOUBLE_EQ(+mark.X, 10);
    EXPECT_DOUBLE_EQ(+mark.y, 20);
    const auto line = r[1].As<line_rec>();
    EXPECT_EQ(+line.pkd, PKD_Line);
    EXPECT_EQ(+line.layer, 2);
    EXPECT_NEAR(+line.xs, 10, 1e-9);
    EXPECT_NEAR(+line.ys, 20, 1e-9);
    EXPECT_NEAR(+line.xe, 10, 1e-6);
    EXPECT_NEAR(+line.ye, 22, 1e-6);
    const auto g = r[2].As<set_rec>();
    EXPECT_EQ(+g.pkd, PKD_SETPRM);
    EXPECT_EQ(std::string(g.set_name, 16), "Well            ");
    ASSERT_EQ(r[2].bytes.size(), 60u + 8u);
    EXPECT_EQ(r[2].At<int32_t>(60), 1);
    EXPECT_EQ(r[2].At<int32_t>(64), 2);
}

TEST_F(VxrInDraft, ASymbolOfTheSeatIsWrittenWithFontMinusOne) {
    std::string folder;
    DRIVETESTDIRECTORY(72, folder);
    ASSERT_TRUE(seat::WriteFiles(folder, "SYMBSEAT",
                                 seat::MakeFiles({seat::Entry{5, "WELL", 0, 0, {seat::Circle(0, 0, 1)}}})));
    ASSERT_EQ(Read({"VER,1.03", "SYMBSIZE,2", "SYMB,5,10,20"}), 0);
    const auto r = Records();
    ASSERT_EQ(r.size(), 1u);
    const auto symbol = r[0].As<usymbol_rec>();
    ASSERT_EQ(+symbol.pkd, PKD_USymbol);
    int16_t pen = 0, font = 0;
    double height = 0;
    GET_ATT_SYMB(cb_, symbol.said, pen, font, height);
    EXPECT_EQ(font, -1);
    EXPECT_DOUBLE_EQ(height, 2);
}

TEST_F(VxrInDraft, PreReadByteLayout) {
    root_.WriteFile("drives/c/DEF.VXR",
                    "VER,1.03\r\nSYMBS,5,\"Well\"\r\nBPOINT,0.5,0.25\r\nBRECT,1,1\r\nPLINE,0,0,1,0\r\n"
                    "PCIRC,0,0,1\r\nSYMBE\r\nSYMBS,-2,\"Ln\"\r\nBPOINT,4,1\r\nBRECT,4,1\r\nSYMBE\r\n");
    std::string symb, lsym;
    ASSERT_TRUE(PREREADDEFINIT("C:\\DEF.VXR", symb, lsym));
    EXPECT_EQ(symb, "VXR_SYMB");
    EXPECT_EQ(lsym, "VXR_LSYM");
    std::ifstream dat(win::MapPath(PREREAD_FILE(true, false)), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(dat)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 3u * 27u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes.substr(1, 16), "Well            ");
    float x0 = 0, y0 = 0;
    int16_t count = 0, kind = 0;
    std::memcpy(&x0, bytes.data() + 17, 4);
    std::memcpy(&y0, bytes.data() + 21, 4);
    std::memcpy(&count, bytes.data() + 25, 2);
    std::memcpy(&kind, bytes.data() + 27, 2);
    EXPECT_FLOAT_EQ(x0, 0.5f);
    EXPECT_FLOAT_EQ(y0, 0.25f);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(kind, 2);
    int16_t seekp = 0;
    std::string name;
    double bx, by;
    ASSERT_TRUE(PREREADDEFPRMREPBEGIN(seekp, false, -2, name, bx, by, count));
    EXPECT_EQ(name, "Ln");
    EXPECT_DOUBLE_EQ(bx, 4);
    EXPECT_FALSE(PREREADDEFPRMREPBEGIN(seekp, true, 9, name, bx, by, count));
    PREREADDEFFINISH();
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(PREREAD_FILE(true, false))));
}

// Bytes no writer makes end the read cleanly, and what they leave in the
// draft stays within what they hold: junk leaves nothing, a block of empty
// fields one polyline of the points its fields give, a line whose number
// runs past 255 bytes (and with it its other fields) nothing.
TEST_F(VxrInDraft, HostileBytesEndCleanly) {
    std::string junk;
    for (int i = 0; i < 4000; ++i) junk.push_back(static_cast<char>((i * 37 + 11) % 256));
    const struct {
        std::string bytes;
        std::vector<int16_t> kinds;
        std::vector<coord_rec> points;  // of the polyline
    } cases[] = {
        {junk, {}, {}},
        {"POLYS\r\n" + std::string(1000, ',') + "\r\nFILLS\r\nFILL_CIR,0,0,1\r\n" + std::string(600, 'x'),
         {PKD_POLY},
         {{0, 0}, {0, 1}}},
        {"LINE," + std::string(400, '9') + ",1,1,1\r\n", {}, {}},
    };
    for (const auto& c : cases) {
        Fresh();
        EXPECT_EQ(ReadBytes(c.bytes), 0) << c.bytes.substr(0, 10);
        const auto r = Records();
        std::vector<int16_t> kinds;
        size_t bytes = 0;
        for (const auto& rec : r) {
            kinds.push_back(rec.kind);
            bytes += rec.bytes.size();
        }
        ASSERT_EQ(kinds, c.kinds) << c.bytes.substr(0, 10);
        EXPECT_LE(bytes, c.bytes.size());
        if (c.points.empty()) continue;
        ASSERT_EQ(r[0].bytes.size(), sizeof(poly_rec) + c.points.size() * sizeof(coord_rec));
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(r[0].At<double>(sizeof(poly_rec) + 16 * i), c.points[i].X) << i;
            EXPECT_EQ(r[0].At<double>(sizeof(poly_rec) + 16 * i + 8), c.points[i].y) << i;
        }
    }
}
}  // namespace

namespace {
TEST_F(VxrInDraft, LinesAreCutAt255Bytes) {
    // 255 bytes hold the text and its closing quote; one byte more cuts the
    // quote off, and the text record is then incomplete.
    const std::string head = "MOJI,0,0,1,0,\"";
    const std::string fits = head + std::string(255 - head.size() - 1, 'x') + "\"";
    const std::string cut = head + std::string(255 - head.size(), 'x') + "\"";
    ASSERT_EQ(Read({fits, cut, "LINE,0,0,1,1"}), 0);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{PKD_STRING, PKD_Line}));
}
}  // namespace
