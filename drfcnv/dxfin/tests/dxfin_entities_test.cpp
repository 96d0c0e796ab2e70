// The DXF reader's BLOCKS and ENTITIES sections on small files written in
// code: the primitives written to the draft (points in chunks, closing
// points, lines from two points, leaders, arcs), block work files against a
// golden text, the flattening of nested and forward inserts, the writer's own
// blocks, and the fatal block errors with their result codes.
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "drfcnv/str_srv.h"
#include "dxfin_test_entities.h"
#include "karvo_testing/python.h"

namespace {

using namespace dxfin_test;

void Near(double a, double b, double tol = 1e-9) { EXPECT_NEAR(a, b, tol); }

TEST_F(Entities, PrimitivesReachTheDraft) {
    const G ents = Cat({{{0, "POINT"}, {8, "0"}, {10, "5"}, {20, "6"}, {30, "0"}},
                        Line(1, 2, 3, 4),
                        Arc(0, 0, 10, 0, 90),
                        Arc(50, 50, 10, 350, 10),
                        {{0, "CIRCLE"}, {8, "0"}, {10, "7"}, {20, "8"}, {30, "0"}, {40, "2.5"}},
                        Lwpoly({{0, 0}, {10, 0}}),
                        Lwpoly({{0, 0}, {10, 0}, {10, 10}}, true),
                        Lwpoly({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true),
                        Lwpoly({{0, 0}, {10, 0}, {10, 0}, {20, 0}}),
                        {{0, "TEXT"}, {8, "0"}, {1, "AB"}, {10, "0"}, {20, "0"}, {40, "1"}},
                        {{0, "NOSUCH"}, {10, "1"}},
                        {{0, "ATTDEF"}, {8, "0"}}});
    for (const char* eol : {"\n", "\r\n"}) {
        ASSERT_EQ(Run(File({}, ents), eol), 0);
        const auto d = Dump();
        ASSERT_EQ(d.size(), 10u);
        EXPECT_EQ(d[0].r.head.pkd, PKD_Point);
        Near(d[0].r.point.X, 5);
        Near(d[0].r.point.y, 6);
        EXPECT_EQ(d[1].r.head.pkd, PKD_Line);
        Near(d[1].r.line.xe, 3);
        Near(d[1].r.line.ye, 4);
        // ARC 0 -> 90: start, the middle of the sweep, end.
        EXPECT_EQ(d[2].r.head.pkd, PKD_Arch);
        Near(d[2].r.arc.xs, 10);
        Near(d[2].r.arc.xt, 7.0710678118654755);
        Near(d[2].r.arc.yt, 7.0710678118654755);
        Near(d[2].r.arc.ye, 10);
        // ARC 350 -> 10: a sweep of 20 degrees whose middle lies at 0.
        Near(d[3].r.arc.xt, 60);
        Near(d[3].r.arc.yt, 50);
        EXPECT_EQ(d[4].r.head.pkd, PKD_Circle);
        Near(d[4].r.circle.R, 2.5);
        // Two points are a line.
        EXPECT_EQ(d[5].r.head.pkd, PKD_Line);
        Near(d[5].r.line.xe, 10);
        // Closed: the first point once more when the last differs, not twice.
        EXPECT_EQ(d[6].r.head.pkd, PKD_POLY);
        EXPECT_EQ(d[6].pts.size(), 4u);
        EXPECT_EQ(d[6].pts.back(), d[6].pts.front());
        EXPECT_EQ(d[7].pts.size(), 4u);
        // Equal neighbours are written once.
        EXPECT_EQ(d[8].pts.size(), 3u);
        // The text, left aligned at its insertion point; the unknown entity
        // and the attribute definition give nothing.
        EXPECT_EQ(d[9].r.head.pkd, PKD_STRING);
        EXPECT_EQ(d[9].text, "AB");
        Near(d[9].r.string.sx, 0);
        Near(d[9].r.string.size, 1);
    }
}

// The font the caller keeps is the font of every text whose style the
// conditions do not name, whether the file has a STYLE table or none (an
// entities-only file), and whether conditions are stored or not: the font
// the new draft starts with (2 here) never shows through. A style the
// stored conditions name keeps its own font.
TEST_F(Entities, TheKeptFontReachesEveryTextWhoseStyleNoConditionsName) {
    const G texts{{0, "TEXT"}, {8, "0"},  {10, "0"},  {20, "0"},   {40, "2.5"}, {1, "NONE"},     {0, "TEXT"},
                  {8, "0"},    {10, "0"}, {20, "5"},  {40, "2.5"}, {1, "STD"},  {7, "STANDARD"}, {0, "TEXT"},
                  {8, "0"},    {10, "0"}, {20, "10"}, {40, "2.5"}, {1, "MIN"},  {7, "MINCHO"}};
    G styled = Section("TABLES", {{0, "TABLE"},
                                  {2, "STYLE"},
                                  {0, "STYLE"},
                                  {2, "STANDARD"},
                                  {70, "0"},
                                  {3, "txt"},
                                  {0, "STYLE"},
                                  {2, "MINCHO"},
                                  {70, "0"},
                                  {3, "msmincho.ttf"},
                                  {0, "ENDTAB"}});
    const G body = File({}, texts);
    styled.insert(styled.end(), body.begin(), body.end());
    enum class Stored { kNone, kWithoutStyles, kNamingStandard };
    const struct Case {
        const char* what;
        const G* file;
        Stored stored;
    } cases[] = {
        {"entities only, nothing stored", &body, Stored::kNone},
        {"entities only, stored without styles", &body, Stored::kWithoutStyles},
        {"entities only, STANDARD named", &body, Stored::kNamingStandard},
        {"a STYLE table, nothing stored", &styled, Stored::kNone},
        {"a STYLE table, stored without styles", &styled, Stored::kWithoutStyles},
        {"a STYLE table, STANDARD named", &styled, Stored::kNamingStandard},
    };
    for (const Case& c : cases) {
        for (const int16_t kept : {0, 1, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", kept font " + std::to_string(kept));
            DXFINJOKEN j{kept};
            ASSERT_EQ(DXFINJOKENWRITE(j), 0);
            if (c.stored == Stored::kNone) fs::remove(cond_dir_ / "DXFIN.XXX");
            if (c.stored == Stored::kNamingStandard) {
                dxfin_joken_rec rec;
                for (int i = 0; i < 256; ++i)
                    rec.pen[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
                rec.layer = {{"0", 1, ""}};
                rec.font = {{"STANDARD", "TXT", "", 1.0, 1.0, 7}};
                std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
            }
            NewDraft();
            const int16_t zero = 0, two = 2;
            ASSERT_TRUE(PUT_MODE_INF(cb_, 688, &zero, 2));
            ASSERT_TRUE(PUT_MODE_INF(cb_, 640, &two, 2));
            Write(Text(Groups(*c.file)));
            ASSERT_EQ(Convert(), 0);
            const int16_t standard = c.stored == Stored::kNamingStandard ? 7 : kept;
            std::vector<std::pair<std::string, int16_t>> fonts;
            for (const Rec& r : Dump())
                if (r.r.head.pkd == PKD_STRING) fonts.emplace_back(r.text, r.r.string.font);
            EXPECT_EQ(fonts, (std::vector<std::pair<std::string, int16_t>>{
                                 {"NONE", standard}, {"STD", standard}, {"MIN", kept}}));
        }
    }
    DXFINJOKEN reset{0};
    ASSERT_EQ(DXFINJOKENWRITE(reset), 0);
}

TEST_F(Entities, LongPolylinesGoInPrimitivesOfAThousandPoints) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 2500; ++i) pts.push_back({i * 0.1, (i % 2) * 0.5});
    ASSERT_EQ(Run(File({}, Lwpoly(pts))), 0);
    const auto d = Dump();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].pts.size(), 1000u);
    EXPECT_EQ(d[1].pts.size(), 1000u);
    EXPECT_EQ(d[2].pts.size(), 502u);
    EXPECT_EQ(d[1].pts.front(), d[0].pts.back());
    EXPECT_EQ(d[2].pts.front(), d[1].pts.back());
    Near(d[2].pts.back().first, 249.9, 1e-9);
}

TEST_F(Entities, LeaderOfFivePointsIsALeaderAndAPolyline) {
    G g{{0, "LEADER"}, {8, "0"}, {76, "5"}};
    for (int i = 0; i < 5; ++i) {
        g.push_back({10, Num(i * 10.0)});
        g.push_back({20, Num(i * 5.0)});
        g.push_back({30, "0"});
    }
    ASSERT_EQ(Run(File({}, g)), 0);
    const auto d = Dump();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].r.head.pkd, PKD_PCLine);
    ASSERT_EQ(d[0].pts.size(), 3u);
    EXPECT_EQ(d[1].r.head.pkd, PKD_POLY);
    ASSERT_EQ(d[1].pts.size(), 3u);
    Near(d[1].pts.front().first, 20);
    Near(d[1].pts.back().first, 40);
}

TEST_F(Entities, MeshOutlinesCombineQuadsSharingAnEdge) {
    // Polyface: vertices 1..6, faces (1,2,3,4) and (4,3,5,6).
    const double v[6][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {20, 10}};
    G g{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "6"}, {72, "2"}};
    for (const auto& p : v)
        for (const auto& e :
             G{{0, "VERTEX"}, {8, "0"}, {10, Num(p[0])}, {20, Num(p[1])}, {30, "0"}, {70, "192"}})
            g.push_back(e);
    for (const auto& f : {std::vector<int>{1, 2, 3, 4}, std::vector<int>{4, 3, 5, 6}}) {
        G face{{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}};
        for (int i = 0; i < 4; ++i) face.push_back({71 + i, std::to_string(f[i])});
        g.insert(g.end(), face.begin(), face.end());
    }
    g.push_back({0, "SEQEND"});
    // Inside a block moved by (100, 0): the outline lands where the insert puts it.
    const G blocks = Block("MESH", 0, 0, g);
    ASSERT_EQ(Run(File(blocks, Cat({g, Insert("MESH", 100, 0)}))), 0);
    const auto d = Dump();
    ASSERT_EQ(d.size(), 2u);
    const std::vector<std::pair<double, double>> want = {{0, 0},   {10, 0}, {10, 10}, {20, 0},
                                                         {20, 10}, {0, 10}, {0, 0}};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(d[k].pts.size(), want.size()) << k;
        for (size_t i = 0; i < want.size(); ++i) {
            Near(d[k].pts[i].first, want[i].first + 100 * k, 1e-9);
            Near(d[k].pts[i].second, want[i].second, 1e-9);
        }
    }
}

// The block work file of a block that inserts another one (defined before
// it) and one defined after it. Golden made by hand from the rules: pairs as
// read, transformed groups with 4 decimals, the placeholder INSERT.
TEST_F(Entities, BlockWorkFileMatchesItsGolden) {
    const G blocks =
        Cat({Block("B", 1, 1, Cat({Line(1, 1, 2, 1), Arc(1, 1, 1, 0, 90)})),
             Block("A", 0, 0, Cat({Insert("B", 10, 20, 2, 2, 90), Insert("LATER", 5, 6, 1, 1, 30)}))});
    Write(Text(Groups(Cat({Section("BLOCKS", blocks), {{0, "EOF"}}}))));
    int16_t rtn = 0;
    DXF_FILE_READ_START("C:\\IN\\T.DXF", rtn);
    ASSERT_EQ(rtn, 0);
    PARA_BUFF_HEAP_INIT(cb_);
    BLOCKS_BUFF_INIT();
    BLOCKS_SECTION_INIT();
    dxf_pair p;
    while (DXF_PAIR_READ(p) && !(p.code == "2" && p.value == "BLOCKS")) {
    }
    GET_BLOCKS_SECTION(cb_, rtn);
    EXPECT_EQ(rtn, 0);
    const std::string a = Bytes(work_ / "BLK00002.WFP");
    const std::string want = Text(
        {"  0", "BLOCK",    "  0", "LINE",     "  8", "0",        " 10", "10.0000",  " 20", "20.0000",
         " 30", "0",        " 11", "10.0000",  " 21", "22.0000",  " 31", "0",        "  0", "ARC",
         "  8", "0",        " 10", "10.0000",  " 20", "20.0000",  " 30", "0",        " 40", "2.0000",
         " 50", "90.0000",  " 51", "180.0000", "  0", "INSERT",   "  8", "0",        "  2", "LATER",
         " 10", "5.000000", " 20", "6.000000", " 41", "1.000000", " 42", "1.000000", " 50", "30.000000000",
         "  0", "ENDBLK"});
    EXPECT_EQ(a, want) << a;
    BLOCKS_BUFF_FINISH();
    DXF_FILE_READ_END(rtn);
    PARA_BUFF_HEAP_FINISH();
}

TEST_F(Entities, InsertsAreFlattenedThroughEveryTransform) {
    struct Case {
        const char* name;
        G blocks, ents;
        std::vector<double> line;  // xs, ys, xe, ye of the first record
    };
    const Case cases[] = {
        {"forward reference",
         Cat({Block("A", 0, 0, Insert("B", 10, 0, 2, 2, 90)), Block("B", 0, 0, Line(0, 0, 1, 0))}),
         Insert("A", 100, 100),
         {110, 100, 110, 102}},
        {"A -> B -> C",
         Cat({Block("A", 0, 0, Insert("B", 10, 0, 2, 2, 0)), Block("B", 0, 0, Insert("C", 1, 0, 1, 1, 90)),
              Block("C", 0, 0, Line(0, 0, 1, 0))}),
         Insert("A", 0, 0, 1, 1, 0),
         {12, 0, 12, 2}},
        {"rotated and scaled top insert",
         Block("S", 1, 0, Line(1, 0, 2, 0)),
         Insert("S", 5, 5, 3, 3, 90),
         {5, 5, 5, 8}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(File(c.blocks, c.ents)), 0) << c.name;
        const auto d = Dump();
        ASSERT_EQ(d.size(), 1u) << c.name;
        ASSERT_EQ(d[0].r.head.pkd, PKD_Line) << c.name;
        Near(d[0].r.line.xs, c.line[0], 1e-4);
        Near(d[0].r.line.ys, c.line[1], 1e-4);
        Near(d[0].r.line.xe, c.line[2], 1e-4);
        Near(d[0].r.line.ye, c.line[3], 1e-4);
    }
}

// Many INSERTs of two blocks, interleaved: each draws its block's line
// through its own transform, whether the block comes from its file or from
// the bytes kept after its first INSERT.
TEST_F(Entities, EveryInsertOfAKeptBlockDrawsThroughItsOwnTransform) {
    struct Case {
        G insert;
        std::array<double, 4> line;  // xs, ys, xe, ye
    };
    const Case cases[] = {
        {Insert("K", 10, 0), {10, 0, 11, 0}},           {Insert("J", 0, 10), {0, 10, 0, 11}},
        {Insert("K", 20, 0, 1, 1, 90), {20, 0, 20, 1}}, {Insert("K", 0, 0, 3, 3), {0, 0, 3, 0}},
        {Insert("K", 5, 5, -1, 1), {5, 5, 4, 5}},       {Insert("J", 0, 0, 1, 1, 180), {0, 0, 0, -1}},
        {Insert("K", 10, 0), {10, 0, 11, 0}},
    };
    G ents;
    for (const auto& c : cases) ents = Cat({ents, c.insert});
    const G blocks = Cat({Block("K", 0, 0, Line(0, 0, 1, 0)), Block("J", 0, 0, Line(0, 0, 0, 1))});
    ASSERT_EQ(Run(File(blocks, ents)), 0);
    const auto d = Dump();
    ASSERT_EQ(d.size(), std::size(cases));
    for (size_t i = 0; i < d.size(); ++i) {
        ASSERT_EQ(d[i].r.head.pkd, PKD_Line) << i;
        Near(d[i].r.line.xs, cases[i].line[0], 1e-4);
        Near(d[i].r.line.ys, cases[i].line[1], 1e-4);
        Near(d[i].r.line.xe, cases[i].line[2], 1e-4);
        Near(d[i].r.line.ye, cases[i].line[3], 1e-4);
    }
}

TEST_F(Entities, AMirroredInsertExchangesArcAnglesAndNegatesBulges) {
    G poly{{0, "LWPOLYLINE"}, {8, "0"},    {90, "2"}, {70, "0"}, {10, "0"},
           {20, "0"},         {42, "0.5"}, {10, "1"}, {20, "0"}};
    const G blocks =
        Cat({Block("M", 0, 0, Arc(0, 0, 10, 0, 90)), Block("N", 0, 0, Insert("M", 0, 0, -1, 1, 0)),
             Block("P", 0, 0, poly), Block("Q", 0, 0, Insert("P", 0, 0, -1, 1, 0))});
    // The arc through N: mirrored in x it runs from 90 to 180 degrees.
    ASSERT_EQ(Run(File(blocks, Insert("N", 0, 0))), 0);
    auto d = Dump();
    ASSERT_EQ(d.size(), 1u);
    Near(d[0].r.arc.xs, 0, 1e-4);
    Near(d[0].r.arc.ys, 10, 1e-4);
    Near(d[0].r.arc.xt, -7.0711, 1e-4);
    Near(d[0].r.arc.xe, -10, 1e-4);
    // The bulge changes sign in Q's work file (bulged polylines are not drawn
    // in this build, so the file is read directly).
    Write(Text(Groups(Cat({Section("BLOCKS", blocks), {{0, "EOF"}}}))));
    int16_t rtn = 0;
    DXF_FILE_READ_START("C:\\IN\\T.DXF", rtn);
    PARA_BUFF_HEAP_INIT(cb_);
    BLOCKS_BUFF_INIT();
    BLOCKS_SECTION_INIT();
    dxf_pair p;
    while (DXF_PAIR_READ(p) && !(p.code == "2" && p.value == "BLOCKS")) {
    }
    GET_BLOCKS_SECTION(cb_, rtn);
    const std::string q = Bytes(work_ / "BLK00004.WFP");
    EXPECT_NE(q.find(" 42\r\n-0.5000\r\n"), std::string::npos) << q;
    BLOCKS_BUFF_FINISH();
    DXF_FILE_READ_END(rtn);
    PARA_BUFF_HEAP_FINISH();
    // Drawn, the bulge arc is the mirror image of P's: whether mirrored in a
    // work file (through Q) or by the insert drawn (P mirrored directly).
    for (const G& ents : {Insert("Q", 0, 0), Insert("P", 0, 0, -1, 1, 0)}) {
        ASSERT_EQ(Run(File(blocks, ents)), 0);
        d = Dump();
        ASSERT_EQ(d.size(), 1u);
        ASSERT_EQ(d[0].r.head.pkd, PKD_Arch);
        Near(d[0].r.arc.xe, -1, 1e-4);
        Near(d[0].r.arc.xt, -0.5, 1e-4);
        Near(d[0].r.arc.yt, -0.25, 1e-4);
    }
}

TEST_F(Entities, RunawayBlocksStopTheConversion) {
    struct Case {
        const char* name;
        G blocks;
        int32_t rtn;
        const char* log;
    };
    G nested = Block("E", 0, 0, Line(0, 0, 1, 0));
    for (const char* n : {"D", "C", "B", "A"}) {
        G body;
        const std::string inner(1, static_cast<char>(n[0] + 1));
        for (int i = 0; i < 100; ++i) {
            const G one = Insert(inner, i, 0);
            body.insert(body.end(), one.begin(), one.end());
        }
        nested = Cat({nested, Block(n, 0, 0, body)});
    }
    G many;
    for (int i = 0; i <= 25000; ++i) {
        many.push_back({0, "BLOCK"});
        many.push_back({2, "K" + std::to_string(i)});
        many.push_back({0, "ENDBLK"});
    }
    const Case cases[] = {
        {"self insert", Block("S", 0, 0, Cat({Line(0, 0, 1, 0), Insert("S", 1, 1)})), 1201,
         "ﾌﾞﾛｯｸ定義内の参照関係を解決できません。"},
        {"A <-> B", Cat({Block("A", 0, 0, Insert("B", 1, 1)), Block("B", 0, 0, Insert("A", 1, 1))}), 1201,
         "####,Q915,REPUT"},
        {"never defined", Block("A", 0, 0, Cat({Line(0, 0, 1, 0), Insert("NONE", 1, 1)})), 0, ""},
        {"100 inserts five deep", nested, 1202, "ﾌﾞﾛｯｸの展開量が許容範囲を超えています。"},
        {"25,001 blocks", many, 1202, "ﾌﾞﾛｯｸ図形数が許容範囲を超えています。"},
    };
    // The flattened blocks' limit lowered, so that the runaway meets it soon.
    dxfin_limits small;
    small.block_bytes = 1 << 20;
    small.block_bytes_per_byte = 0;
    DXFIN_LIMITS_SET(small);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(File(c.blocks, Cat({Line(0, 0, 5, 5), Insert("A", 0, 0)}))), c.rtn);
        const auto d = Dump();
        if (c.rtn != 0) {
            EXPECT_TRUE(d.empty()) << "nothing of ENTITIES is read";
            std::string want = c.log;
            EXPECT_NE(Log().find(want), std::string::npos) << Log();
        } else {
            // The line of ENTITIES and the line of A; the placeholder is not drawn.
            EXPECT_EQ(d.size(), 2u);
        }
        EXPECT_LE(BLOCK_FILES_WRITTEN(), BLOCK_FILES_BUDGET() + 4096);
    }
}

TEST_F(Entities, TheWritersOwnBlocksComeBack) {
    Conditions(0);
    const G blocks =
        Cat({Block("QOB-DIMARC1", 0, 0, Cat({Line(0, 0, 1, 1), Arc(0, 0, 10, 0, 90), Arc(0, 0, 5, 0, 90)})),
             Block("QOB-CSTRNG1", 0, 0,
                   Cat({{{0, "TEXT"}, {8, "0"}, {1, "AB"}, {7, "STANDARD"}, {40, "1"}, {50, "10"}},
                        {{0, "TEXT"}, {8, "0"}, {1, "CD"}, {7, "OTHER"}, {50, "20"}},
                        {{0, "CIRCLE"}, {8, "0"}, {10, "3"}, {20, "4"}, {40, "1.5"}}})),
             Block("*D1", 0, 0, Line(0, 0, 1, 0))});
    const G ents = Cat(
        {Insert("QOB-SYMBOL12", 5, 6, 2, 2, 30),
         Insert("QOB-PLOTMK3", 5, 6, 1, -1),
         Insert("QOB-DIMARC1", 0, 0),
         Insert("QOB-CSTRNG1", 10, 0),
         {{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "0"}, {20, "0"}, {12, "12"}, {22, "22"}, {32, "32"}}});
    ASSERT_EQ(Run(File(blocks, ents)), 0);
    auto d = Dump();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].r.head.pkd, PKD_USymbol);
    EXPECT_EQ(d[0].r.usymbol.symno, 12);
    Near(d[0].r.usymbol.size, 2);
    Near(d[0].r.usymbol.ang, 30.0 / 180.0 * M_PI);
    Near(d[0].r.usymbol.X, 5);
    EXPECT_EQ(d[1].r.head.pkd, PKD_CSZLine);
    EXPECT_EQ(+d[1].r.ameasure.arwp, 3);
    Near(d[1].r.ameasure.xs, 10);
    Near(d[1].r.ameasure.ye, 10);
    EXPECT_EQ(d[2].r.head.pkd, PKD_CSTRING);
    EXPECT_EQ(d[2].text, "ABCD");
    Near(d[2].r.cstring.X, 13);
    Near(d[2].r.cstring.size, 3);
    Near(d[2].r.cstring.ang, 20.0 / 180.0 * M_PI);
    // With the default conditions a DIMENSION is drawn from its block at 12/22.
    Conditions(1);
    ASSERT_EQ(Run(File(blocks, ents)), 0);
    d = Dump();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back().r.head.pkd, PKD_Line);
    Near(d.back().r.line.xs, 12);
    Near(d.back().r.line.ys, 22);
    Near(d.back().r.line.xe, 13);
}

// Names are compared whole; of two equal names the first defined wins; a
// second BLOCKS section makes files of its own.
TEST_F(Entities, BlockNamesAndASecondBlocksSection) {
    const std::string long1 = std::string(40, 'N') + "1", long2 = std::string(40, 'N') + "2";
    const G blocks = Cat({Block(long1, 0, 0, Line(0, 0, 1, 0)), Block(long2, 0, 0, Line(0, 0, 2, 0)),
                          Block("DUP", 0, 0, Line(0, 0, 3, 0)), Block("DUP", 0, 0, Line(0, 0, 4, 0))});
    const G second = Section("BLOCKS", Block("OTHER", 0, 0, Line(0, 0, 5, 0)));
    G g = Cat({Section("BLOCKS", blocks), second,
               Section("ENTITIES", Cat({Insert(long1, 0, 0), Insert(long2, 0, 0), Insert("DUP", 0, 0),
                                        Insert("OTHER", 0, 0)}))});
    g.push_back({0, "EOF"});
    ASSERT_EQ(Run(g), 0);
    const auto d = Dump();
    ASSERT_EQ(d.size(), 4u);
    const double ends[] = {1, 2, 3, 5};
    for (size_t i = 0; i < 4; ++i) Near(d[i].r.line.xe, ends[i]);
}

TEST_F(Entities, TheResultKeepsItsFirstCode) {
    Write(Text(Groups({{0, "EOF"}})));
    int16_t rtn = 0;
    DXF_FILE_READ_START("C:\\IN\\T.DXF", rtn);
    PARA_BUFF_HEAP_INIT(cb_);
    BLOCKS_BUFF_INIT();
    PARAM_BUFF_INIT();
    PARAM_BUFF_PUT(2, "GONE");
    std::string name;
    int16_t code = 0;
    BLOCKS_BUFF_PUT("NOFILE.WFP", name, code);
    ASSERT_EQ(code, 0);
    struct Case {
        const char* block;
        int16_t before, after;
    };
    const Case cases[] = {{"UNKNOWN", 0, 0}, {"GONE", 0, -1}, {"GONE", 1401, 1401}, {"UNKNOWN", 1401, 1401}};
    for (const auto& c : cases) {
        int16_t r = c.before;
        INSERT_BLOCK_PUT(cb_, c.block, 0, 0, 0, 1, 1, 1, 0, r);
        EXPECT_EQ(r, c.after) << c.block << " " << c.before;
    }
    EXPECT_NE(Log().find("[UNKNOWN] is not drawn"), std::string::npos);
    BLOCKS_BUFF_FINISH();
    DXF_FILE_READ_END(rtn);
    PARA_BUFF_HEAP_FINISH();
}

G Bulged(const std::vector<std::tuple<double, double, double>>& pts, bool closed, double z_dir = 1) {
    G g{{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(pts.size())}, {70, closed ? "1" : "0"}};
    for (const auto& [x, y, b] : pts) {
        g.push_back({10, Num(x)});
        g.push_back({20, Num(y)});
        if (b != 0) g.push_back({42, Num(b)});
    }
    g.push_back({210, "0"});
    g.push_back({220, "0"});
    g.push_back({230, Num(z_dir)});
    return g;
}

// Bulged polylines: a line or an arc per segment; a closed polyline whose
// last vertex repeats the first has no zero-length closing segment; a
// closed two-vertex polyline closes only with a bulge on its last vertex; an
// extrusion pointing down bends the arcs the other way.
TEST_F(Entities, BulgedPolylinesAreLinesAndArcs) {
    struct Case {
        const char* what;
        G ents;
        std::string kinds;                           // L line, A arc
        std::vector<std::array<double, 2>> middles;  // of the arcs in order
    };
    const Case cases[] = {
        {"open", Bulged({{0, 0, 1}, {2, 0, 0}, {2, 2, 0}}, false), "AL", {{1, -1}}},
        {"closed, last repeats first",
         Bulged({{0, 0, 0}, {2, 0, 0}, {2, 2, -1}, {0, 0, 0}}, true),
         "LLA",
         {{2, 0}}},
        {"closed two vertices, both bulged", Bulged({{0, 0, 1}, {2, 0, 1}}, true), "AA", {{1, -1}, {1, 1}}},
        {"closed two vertices, first bulged", Bulged({{0, 0, 1}, {2, 0, 0}}, true), "A", {{1, -1}}},
        {"extrusion down", Bulged({{0, 0, 1}, {2, 0, 0}}, false, -1), "A", {{-1, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File({}, c.ents)), 0);
        const auto d = Dump();
        std::string kinds;
        std::vector<std::array<double, 2>> mids;
        for (const auto& r : d) {
            kinds += r.r.head.pkd == PKD_Arch ? 'A' : r.r.head.pkd == PKD_Line ? 'L' : '?';
            if (r.r.head.pkd == PKD_Arch) mids.push_back({r.r.arc.xt, r.r.arc.yt});
        }
        EXPECT_EQ(kinds, c.kinds);
        ASSERT_EQ(mids.size(), c.middles.size());
        for (size_t i = 0; i < mids.size(); ++i) {
            Near(mids[i][0], c.middles[i][0]);
            Near(mids[i][1], c.middles[i][1]);
        }
    }
}

// A SOLID is a fill of one loop led by the circle around it; a SOLID whose
// last two corners meet has three edges.
TEST_F(Entities, SolidsAreFillsOfOneLoop) {
    auto solid = [](double x3, double y3) {
        return G{{0, "SOLID"}, {8, "0"},  {10, "0"},  {20, "0"},     {11, "10"},
                 {21, "0"},    {12, "0"}, {22, "10"}, {13, Num(x3)}, {23, Num(y3)}};
    };
    ASSERT_EQ(Run(File({}, Cat({solid(10, 10), solid(0, 10)}))), 0);
    const auto d = Dump();
    ASSERT_EQ(d.size(), 2u);
    for (const auto& r : d) {
        EXPECT_EQ(r.r.head.pkd, PKD_FILL);
        EXPECT_EQ(+r.r.poly.ppat, 1);
        ASSERT_FALSE(r.fill.empty());
        EXPECT_EQ(+r.fill[0].bound_kind, PKD_Circle);
        Near(r.fill[0].circle.cxc, 5);
        Near(r.fill[0].circle.cyc, 5);
        Near(r.fill[0].circle.cr, std::sqrt(200.0) / 2);
    }
    ASSERT_EQ(d[0].fill.size(), 5u);
    const double square[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+d[0].fill[i + 1].bound_kind, PKD_Line);
        Near(d[0].fill[i + 1].line.lxs, square[i][0]);
        Near(d[0].fill[i + 1].line.lys, square[i][1]);
        Near(d[0].fill[i + 1].line.lxe, square[i][2]);
        Near(d[0].fill[i + 1].line.lye, square[i][3]);
    }
    ASSERT_EQ(d[1].fill.size(), 4u);
    Near(d[1].fill[2].line.lxs, 10);
    Near(d[1].fill[2].line.lxe, 0);
    Near(d[1].fill[2].line.lye, 10);
}

G HatchHead(int paths) {
    return {{0, "HATCH"}, {8, "0"},   {10, "0"},    {20, "0"}, {30, "0"}, {210, "0"},
            {220, "0"},   {230, "1"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, std::to_string(paths)}};
}
G LineEdge(double xs, double ys, double xe, double ye) {
    return {{72, "1"}, {10, Num(xs)}, {20, Num(ys)}, {11, Num(xe)}, {21, Num(ye)}};
}
G ArcEdge(double cx, double cy, double r, double a0, double a1, bool ccw) {
    return {{72, "2"},     {10, Num(cx)}, {20, Num(cy)},        {40, Num(r)},
            {50, Num(a0)}, {51, Num(a1)}, {73, ccw ? "1" : "0"}};
}
G PolyPath(const std::vector<std::tuple<double, double, double>>& pts) {
    G g{{92, "2"}, {72, "1"}, {73, "1"}, {93, std::to_string(pts.size())}};
    for (const auto& [x, y, b] : pts) {
        g.push_back({10, Num(x)});
        g.push_back({20, Num(y)});
        g.push_back({42, Num(b)});
    }
    return g;
}
const G kHatchTail{{75, "0"}, {76, "1"}, {98, "1"}, {10, "77"}, {20, "88"}};

std::string Kinds(const Rec& r) {
    std::string k;
    for (const auto& f : r.fill) k += f.bound_kind == PKD_Line ? 'L' : f.bound_kind == PKD_Arch ? 'A' : 'C';
    return k;
}

// HATCH boundaries: one fill per loop led by its enclosing circle; a whole
// turn is a circle, a clockwise arc runs by its negated angles; the points
// of a polyline path reach their loop also when an edge path follows, and
// the seed points after a path are not boundary points; an elliptic edge
// that is a circle closes the last loop; an edge before any path opened is
// dropped.
TEST_F(Entities, HatchBoundariesAreFillLoops) {
    struct Case {
        const char* what;
        G body;
        std::vector<std::string> loops;  // edge kinds after the enclosing circle
    };
    const Case cases[] = {
        {"two edge paths",
         Cat({HatchHead(2),
              {{92, "1"}, {93, "4"}},
              LineEdge(0, 0, 10, 0),
              LineEdge(10, 0, 10, 10),
              LineEdge(10, 10, 0, 10),
              LineEdge(0, 10, 0, 0),
              {{97, "0"}, {92, "1"}, {93, "1"}},
              ArcEdge(5, 5, 2, 0, 360, true),
              {{97, "0"}},
              kHatchTail}),
         {"CLLLL", "CC"}},
        {"clockwise arc",
         Cat({HatchHead(1),
              {{92, "1"}, {93, "2"}},
              ArcEdge(0, 0, 10, 30, 60, false),
              LineEdge(7.0711, -7.0711, 8.6603, -5),
              {{97, "0"}},
              kHatchTail}),
         {"CAL"}},
        {"polyline path then edge path",
         Cat({HatchHead(2),
              PolyPath({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}}),
              {{97, "0"}},
              {{92, "1"}, {93, "1"}},
              ArcEdge(5, 5, 1, 0, 360, true),
              {{97, "0"}},
              kHatchTail}),
         {"CLALL", "CC"}},
        {"elliptic circle at the end",
         Cat({HatchHead(1),
              {{92, "1"}, {93, "1"}},
              {{72, "3"},
               {10, "0"},
               {20, "0"},
               {11, "3"},
               {21, "0"},
               {40, "1"},
               {50, "0"},
               {51, "90"},
               {73, "1"}}}),
         {"CA"}},
        {"edge before any path", Cat({HatchHead(1), LineEdge(0, 0, 1, 1), {{97, "0"}}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File({}, c.body)), 0);
        const auto d = Dump();
        ASSERT_EQ(d.size(), c.loops.size());
        for (size_t i = 0; i < d.size(); ++i) {
            EXPECT_EQ(d[i].r.head.pkd, PKD_FILL);
            EXPECT_EQ(Kinds(d[i]), c.loops[i]) << i;
        }
    }
    // The clockwise arc from -30 to -60 degrees has its middle at -45.
    ASSERT_EQ(Run(File({}, cases[1].body)), 0);
    auto d = Dump();
    ASSERT_EQ(d.size(), 1u);
    const auto& a = d[0].fill[1].arc;
    Near(a.axs, 10 * std::cos(-M_PI / 6));
    Near(a.ays, 10 * std::sin(-M_PI / 6));
    Near(a.axt, 10 * std::cos(-M_PI / 4));
    Near(a.ayt, 10 * std::sin(-M_PI / 4));
    Near(a.aye, 10 * std::sin(-M_PI / 3));
    // The bulged side of the polyline path: a half circle right of (10,0)->(10,10).
    ASSERT_EQ(Run(File({}, cases[2].body)), 0);
    d = Dump();
    ASSERT_EQ(d.size(), 2u);
    Near(d[0].fill[2].arc.axt, 15);
    Near(d[0].fill[2].arc.ayt, 5);
    // The enclosing circle covers the arc's extreme at x = 15.
    Near(d[0].fill[0].circle.cxc, 7.5);
    Near(d[0].fill[0].circle.cr, std::hypot(15.0, 10.0) / 2);
}

// A fill holds at most 1,024 loops and 5,120 edges: the edges of the loops
// past the 1,024th join the last loop, an edge past the 5,120th is dropped,
// either is noted once in the log and the conversion ends with -1, as the
// drawing did not convert whole; up to the limits nothing is lost.
TEST_F(Entities, HatchesAtTheLoopAndEdgeLimits) {
    struct Case {
        const char* what;
        int loops, edges;    // edges a loop
        size_t fills, last;  // fills written, edges of the last (its enclosing circle aside)
        bool noted;          // and the result -1
    };
    const Case cases[] = {
        {"1,024 loops", 1024, 1, 1024, 1, false},
        {"1,030 loops", 1030, 1, 1024, 7, true},
        {"5,120 edges", 1, 5120, 1, 5120, false},
        {"5,121 edges", 1, 5121, 1, 5120, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        G body = HatchHead(c.loops);
        for (int l = 0; l < c.loops; ++l) {
            body.insert(body.end(), {{92, "1"}, {93, std::to_string(c.edges)}});
            // One circle a loop, or a polygon of c.edges sides round the origin.
            if (c.edges == 1) {
                const G e = ArcEdge(3.0 * l, 0, 1, 0, 360, true);
                body.insert(body.end(), e.begin(), e.end());
            }
            for (int i = 0; c.edges > 1 && i < c.edges; ++i) {
                const double a0 = 2 * M_PI * i / c.edges, a1 = 2 * M_PI * (i + 1) / c.edges;
                const G e =
                    LineEdge(100 * std::cos(a0), 100 * std::sin(a0), 100 * std::cos(a1), 100 * std::sin(a1));
                body.insert(body.end(), e.begin(), e.end());
            }
            body.push_back({97, "0"});
        }
        body.insert(body.end(), kHatchTail.begin(), kHatchTail.end());
        ASSERT_EQ(Run(File({}, body)), c.noted ? -1 : 0);
        const auto d = Dump();
        ASSERT_EQ(d.size(), c.fills);
        for (const auto& r : d) ASSERT_EQ(r.r.head.pkd, PKD_FILL);
        EXPECT_EQ(d.back().fill.size(), c.last + 1);
        EXPECT_EQ(d.front().fill.size(), (c.edges == 1 && c.fills > 1 ? 1 : c.last) + 1);
        EXPECT_EQ(Log().find("DXF: a fill of more than 1024 loops or 5120 edges") != std::string::npos,
                  c.noted)
            << Log();
    }
}

G Spline(int degree, const std::vector<double>& knots, const std::vector<std::pair<double, double>>& ctl) {
    G g{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, std::to_string(degree)}};
    for (double k : knots) g.push_back({40, Num(k)});
    for (const auto& [x, y] : ctl) {
        g.push_back({10, Num(x)});
        g.push_back({20, Num(y)});
        g.push_back({30, "0"});
    }
    return g;
}
G FitSpline(const std::vector<std::pair<double, double>>& fit, bool closed, const G& tangents = {}) {
    G g{{0, "SPLINE"}, {8, "0"}, {70, closed ? "1" : "0"}, {71, "3"}};
    g.insert(g.end(), tangents.begin(), tangents.end());
    for (const auto& [x, y] : fit) {
        g.push_back({11, Num(x)});
        g.push_back({21, Num(y)});
        g.push_back({31, "0"});
    }
    return g;
}

// ARCs that turn a whole turn (0 to 360, 90 to 450, -90 to 270) are the
// draft's circles, also inside a block inserted rotated, mirrored or into
// another block; an ARC whose start and end angles are alike, or that the
// size check keeps out, is told in the log; any other ARC stays an arc.
TEST_F(Entities, WholeTurnArcsAreCircles) {
    struct Case {
        const char* what;
        G blocks, entities;
        int16_t kind;  // 0: nothing written
        double x, y, r;
        const char* told;
    };
    const G in = Block("IN", 0, 0, Arc(0, 0, 2, 0, 360));
    const G out = Block("OUT", 0, 0, Insert("IN", 5, 0, 1, 1, 90));
    const Case cases[] = {
        {"0 to 360", {}, Arc(10, 20, 3, 0, 360), PKD_Circle, 10, 20, 3, nullptr},
        {"90 to 450", {}, Arc(10, 20, 3, 90, 450), PKD_Circle, 10, 20, 3, nullptr},
        {"-90 to 270", {}, Arc(10, 20, 3, -90, 270), PKD_Circle, 10, 20, 3, nullptr},
        {"0 to 90", {}, Arc(10, 20, 3, 0, 90), PKD_Arch, 0, 0, 0, nullptr},
        {"in a rotated insert", in, Insert("IN", 10, 10, 2, 2, 30), PKD_Circle, 10, 10, 4, nullptr},
        {"in a mirrored insert", in, Insert("IN", 10, 10, -1, 1, 0), PKD_Circle, 10, 10, 2, nullptr},
        {"in a block inserted rotated", Cat({in, out}), Insert("OUT", 10, 10, 1, 1, 90), PKD_Circle, 10, 15,
         2, nullptr},
        {"30 to 30",
         {},
         Arc(10, 20, 3, 30, 30),
         0,
         0,
         0,
         0,
         "DXF: 1 x ARCs whose start and end angles are alike are left out\r\n"},
        {"a radius of 0",
         {},
         Arc(10, 20, 0, 0, 90),
         0,
         0,
         0,
         0,
         "DXF: 1 x ARCs too small or too flat for the draft are left out\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File(c.blocks, c.entities)), 0) << Log();
        const auto d = Dump();
        if (c.kind == 0) {
            EXPECT_TRUE(d.empty());
            EXPECT_NE(Log().find(c.told), std::string::npos) << Log();
            continue;
        }
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].r.head.pkd, c.kind);
        EXPECT_EQ(Log().find(" left out"), std::string::npos) << Log();
        if (c.kind != PKD_Circle) continue;
        Near(d[0].r.circle.X, c.x, 1e-6);
        Near(d[0].r.circle.y, c.y, 1e-6);
        Near(d[0].r.circle.R, c.r, 1e-6);
    }
}

// What the draft's fills make of a hatch is told in the log: a pattern
// hatch (solid-fill flag 0) is read as a solid fill, and an island (a loop
// inside another loop of the hatch) as a fill of its own; loops side by
// side, also one in the box of another (a square in the notch of an L, a
// square beyond the arc of a half disc), and a solid hatch of one loop are
// told nothing.
TEST_F(Entities, PatternHatchesAndIslandsAreTold) {
    const auto head = [](bool solid, int paths) {
        return G{{0, "HATCH"},
                 {8, "0"},
                 {10, "0"},
                 {20, "0"},
                 {30, "0"},
                 {210, "0"},
                 {220, "0"},
                 {230, "1"},
                 {2, solid ? "SOLID" : "ANSI31"},
                 {70, solid ? "1" : "0"},
                 {71, "0"},
                 {91, std::to_string(paths)}};
    };
    const auto square = [](double x, double y, double w) {
        return Cat({{{92, "1"}, {93, "4"}},
                    LineEdge(x, y, x + w, y),
                    LineEdge(x + w, y, x + w, y + w),
                    LineEdge(x + w, y + w, x, y + w),
                    LineEdge(x, y + w, x, y),
                    {{97, "0"}}});
    };
    // A loop of line edges through the points, closed.
    const auto polygon = [](const std::vector<std::pair<double, double>>& p) {
        G g{{92, "1"}, {93, std::to_string(p.size())}};
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& [x0, y0] = p[i];
            const auto& [x1, y1] = p[(i + 1) % p.size()];
            g = Cat({g, LineEdge(x0, y0, x1, y1)});
        }
        return Cat({g, {{97, "0"}}});
    };
    const auto circle = [](double x, double y, double r) {
        return Cat({{{92, "16"}, {93, "1"}}, ArcEdge(x, y, r, 0, 360, true), {{97, "0"}}});
    };
    const G half_disc =
        Cat({{{92, "1"}, {93, "2"}}, ArcEdge(0, 0, 10, 0, 180, true), LineEdge(-10, 0, 10, 0), {{97, "0"}}});
    struct Case {
        const char* what;
        G hatch;
        size_t fills;
        int patterns, islands;
    };
    const Case cases[] = {
        {"a solid square", Cat({head(true, 1), square(0, 0, 10), kHatchTail}), 1, 0, 0},
        {"an L-shape and a square in its notch",
         Cat({head(true, 2), polygon({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}),
              square(10, 10, 10), kHatchTail}),
         2, 0, 0},
        {"a square with a hole on its side",
         Cat({head(true, 2), square(0, 0, 10), polygon({{0, 3}, {4, 3}, {4, 7}, {0, 7}}), kHatchTail}), 2, 0,
         1},
        {"a disc with a round hole", Cat({head(true, 2), circle(0, 0, 10), circle(1, 1, 3), kHatchTail}), 2,
         0, 1},
        {"a half disc and a square beyond its arc",
         Cat({head(true, 2), half_disc, square(8, 8, 1.5), kHatchTail}), 2, 0, 0},
        {"a half disc and a square under its arc",
         Cat({head(true, 2), half_disc, square(1, 1, 3), kHatchTail}), 2, 0, 1},
        {"a pattern square", Cat({head(false, 1), square(0, 0, 10), kHatchTail}), 1, 1, 0},
        {"a square with a hole", Cat({head(true, 2), square(0, 0, 10), square(3, 3, 4), kHatchTail}), 2, 0,
         1},
        {"a square with a round hole",
         Cat({head(true, 2),
              square(0, 0, 10),
              {{92, "16"}, {93, "1"}},
              ArcEdge(5, 5, 2, 0, 360, true),
              {{97, "0"}},
              kHatchTail}),
         2, 0, 1},
        {"two squares side by side", Cat({head(false, 2), square(0, 0, 10), square(20, 0, 10), kHatchTail}),
         2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File({}, c.hatch)), 0) << Log();
        EXPECT_EQ(Dump().size(), c.fills);
        const std::string log = Log();
        const auto told = [&log](int n, const char* what) {
            if (n == 0) return log.find(what) == std::string::npos;
            return log.find("DXF: " + std::to_string(n) + " x " + what + "\r\n") != std::string::npos;
        };
        EXPECT_TRUE(told(c.patterns, "pattern hatches are read as solid fills")) << log;
        EXPECT_TRUE(told(c.islands, "hatch islands are read as fills of their own")) << log;
    }
}

// NURBS splines: a degree outside 2..8 or a falling knot gives 1401 with its
// log line and writes nothing; a knot vector short of the last span's knots
// evaluates only the spans it covers.
TEST_F(Entities, BrokenAndShortNurbsSplines) {
    const std::vector<std::pair<double, double>> five{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    std::vector<std::pair<double, double>> ten;
    for (int i = 0; i < 10; ++i) ten.push_back({i, i % 2});
    struct Case {
        const char* what;
        G ent;
        int32_t rtn;
        size_t points;  // of the one spline written
    };
    const Case cases[] = {
        {"degree 1", Spline(1, {0, 0, 1, 1}, {{0, 0}, {1, 1}}), 1401, 0},
        {"degree 9", Spline(9, std::vector<double>(20, 0.0), ten), 1401, 0},
        {"falling knot", Spline(3, {0, 0, 0, 0, 0.5, 0.499, 1, 1, 1}, five), 1401, 0},
        {"repeated knots", Spline(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, five), 0, 19},
        {"one knot short", Spline(3, {0, 0, 0, 0, 0.5, 1, 1, 1}, five), 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File({}, c.ent)), c.rtn);
        const auto d = Dump();
        if (c.points == 0) {
            EXPECT_TRUE(d.empty());
            EXPECT_NE(Log().find("ｽﾌﾟﾗｲﾝﾃﾞｰﾀが壊れている為変換できません。"), std::string::npos);
        } else {
            ASSERT_EQ(d.size(), 1u);
            EXPECT_EQ(d[0].conta.size(), c.points);
            Near(d[0].conta.front().X, 0);
            Near(d[0].conta.back().params, 0);
        }
    }
}

// A rational spline whose weights vanish at every inner sample of its one
// span yields its two end points only: both are written, the first with
// twice the chord to the second; weights all 0 yield no point and no
// primitive, and the conversion goes on.
TEST_F(Entities, NurbsSplinesOfFewerThanThreePoints) {
    // The weights of degree 8 whose curve W(t) = c (t - 1/9) ... (t - 8/9)
    // is 1 at both ends: its power coefficients turned into the Bernstein
    // ones, which are the control points' weights of a clamped single span.
    constexpr int n = 8;
    std::vector<double> power{1.0};
    for (int i = 1; i <= n; ++i) {
        std::vector<double> next(power.size() + 1, 0.0);
        for (size_t j = 0; j < power.size(); ++j) {
            next[j + 1] += power[j];
            next[j] -= power[j] * i / 9.0;
        }
        power = next;
    }
    const double c = 1 / power[0];
    auto choose = [](int a, int b) {
        double r = 1;
        for (int i = 1; i <= b; ++i) r = r * (a - b + i) / i;
        return r;
    };
    std::vector<double> vanishing(n + 1, 0.0);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= j; ++i) vanishing[j] += choose(j, i) / choose(n, i) * power[i] * c;
    std::vector<std::pair<double, double>> ctl;
    for (int j = 0; j <= n; ++j) ctl.push_back({j == n ? 30.0 : j, j == n ? 40.0 : j % 2});
    std::vector<double> knots(n + 1, 0.0);
    knots.insert(knots.end(), n + 1, 1.0);
    auto weighted = [&](const std::vector<double>& w) {
        G g = Spline(n, knots, {});
        for (int j = 0; j <= n; ++j)
            g.insert(g.end(),
                     {{10, Num(ctl[j].first)}, {20, Num(ctl[j].second)}, {30, "0"}, {41, Num(w[j])}});
        return g;
    };
    struct Case {
        const char* what;
        std::vector<double> weights;
        std::vector<std::array<double, 3>> points;  // x, y, params
    };
    const Case cases[] = {
        {"two points", vanishing, {{0, 0, 100}, {30, 40, 0}}},
        {"no point", std::vector<double>(n + 1, 0.0), {}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        ASSERT_EQ(Run(File({}, Cat({weighted(cs.weights), Line(1, 2, 3, 4)}))), 0);
        const auto d = Dump();
        ASSERT_EQ(d.size(), cs.points.empty() ? 1u : 2u);
        EXPECT_EQ(d.back().r.head.pkd, PKD_Line) << "the entity after the spline";
        if (cs.points.empty()) continue;
        ASSERT_EQ(d[0].conta.size(), cs.points.size());
        for (size_t i = 0; i < cs.points.size(); ++i) {
            Near(d[0].conta[i].X, cs.points[i][0], 1e-6);
            Near(d[0].conta[i].y, cs.points[i][1], 1e-6);
            Near(d[0].conta[i].params, cs.points[i][2], 1e-4);
        }
    }
}

// Splines of a single point: one control point is too few for any span, so
// the fit points are taken, and one fit point (with or without end tangents)
// or none is no curve: no spline record, result 0, no log entry, and the
// entity after it is still written. A degree of 0 with its one control
// point and two knots is taken as NURBS data and is broken (1401).
TEST_F(Entities, SplinesOfASinglePoint) {
    const G tangents{{12, "1"}, {22, "0"}, {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"}};
    struct Case {
        const char* what;
        G ent;
        int32_t rtn;
    };
    const Case cases[] = {
        {"one control point, clamped cubic knots", Spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{5, 6}}), 0},
        {"one control point, no knots", Spline(3, {}, {{5, 6}}), 0},
        {"one control point of degree 1", Spline(1, {0, 0, 1, 1}, {{5, 6}}), 0},
        {"one fit point", FitSpline({{5, 6}}, false), 0},
        {"one fit point with tangents", FitSpline({{5, 6}}, false, tangents), 0},
        {"one fit point, closed", FitSpline({{5, 6}}, true, tangents), 0},
        {"two fit points on one another", FitSpline({{5, 6}, {5, 6}}, false, tangents), 0},
        {"one control point and one fit point",
         Cat({Spline(3, {}, {{5, 6}}), G{{11, "5"}, {21, "6"}, {31, "0"}}}), 0},
        {"degree 0", Spline(0, {0, 1}, {{5, 6}}), 1401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File({}, Cat({c.ent, Line(1, 2, 3, 4)}))), c.rtn);
        const auto d = Dump();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].r.head.pkd, PKD_Line) << "the entity after the spline";
        const bool logged = Log().find("ｽﾌﾟﾗｲﾝﾃﾞｰﾀが壊れている為変換できません。") != std::string::npos;
        EXPECT_EQ(logged, c.rtn == 1401);
    }
}

// Fit-point splines: directions from each point's neighbours, the given
// tangents at the ends, the chord's direction for points in a line, a closed
// spline ending on its first point again; two points only with tangents.
TEST_F(Entities, FitPointSplines) {
    const double h = M_PI / 2, s2 = std::sqrt(2.0);
    const G tangents{{12, "0"}, {22, "1"}, {32, "0"}, {13, "0"}, {23, "-1"}, {33, "0"}};
    struct Case {
        const char* what;
        G ent;
        std::vector<std::array<double, 4>> recs;  // x, y, direction, chord
    };
    const Case cases[] = {
        {"arch", FitSpline({{0, 0}, {1, 1}, {2, 0}}, false), {{0, 0, 0, s2}, {1, 1, 0, s2}, {2, 0, 0, 0}}},
        {"arch with tangents",
         FitSpline({{0, 0}, {1, 1}, {2, 0}}, false, tangents),
         {{0, 0, h, s2}, {1, 1, 0, s2}, {2, 0, 3 * h, 0}}},
        {"in a line", FitSpline({{0, 0}, {1, 0}, {2, 0}}, false), {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 0}}},
        {"closed on its first point",
         FitSpline({{0, 0}, {2, 0}, {2, 2}, {0, 0}}, true),
         {{0, 0, 13 * M_PI / 8, 2},
          {2, 0, M_PI / 4, 2},
          {2, 2, 7 * M_PI / 8, 2 * s2},
          {0, 0, 13 * M_PI / 8, 0}}},
        {"two points", FitSpline({{0, 0}, {3, 4}}, false), {}},
        {"two points with tangents",
         FitSpline({{0, 0}, {3, 4}}, false, tangents),
         {{0, 0, h, 5}, {3, 4, 3 * h, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File({}, c.ent)), 0);
        const auto d = Dump();
        if (c.recs.empty()) {
            EXPECT_TRUE(d.empty());
            continue;
        }
        ASSERT_EQ(d.size(), 1u);
        ASSERT_EQ(d[0].conta.size(), c.recs.size());
        for (size_t i = 0; i < c.recs.size(); ++i) {
            const auto& p = d[0].conta[i];
            Near(p.X, c.recs[i][0]);
            Near(p.y, c.recs[i][1]);
            Near(std::remainder(p.dang - c.recs[i][2], 2 * M_PI), 0);
            Near(p.params, c.recs[i][3], 1e-6);
        }
    }
}

G Dim(int kind70, const std::vector<std::tuple<int, double, double>>& pts, double angle = 0) {
    G g{{0, "DIMENSION"}, {8, "0"}, {2, "*NONE"}, {1, "25"}, {70, std::to_string(kind70)}, {50, Num(angle)}};
    for (const auto& [c, x, y] : pts) {
        g.push_back({c, Num(x)});
        g.push_back({c + 10, Num(y)});
    }
    return g;
}

// DIMENSIONs with the dimension option 0: each kind of group 70 becomes its
// pieces and one set (kind 13) holding their ids; the values no kind takes,
// parallel lines and coincident feet give nothing.
TEST_F(Entities, DimensionsBecomeSetsOfPieces) {
    Conditions(0);
    struct Case {
        const char* what;
        G ent;
        std::vector<int16_t> kinds;  // of the pieces, then 13
    };
    const std::vector<std::tuple<int, double, double>> lin{{10, 0, 5}, {13, 0, 0}, {14, 10, 0}};
    const Case cases[] = {
        {"rotated", Dim(0, lin), {PKD_STRING, PKD_SZLine, PKD_SETPRM}},
        {"rotated with the user text bit", Dim(32, lin), {PKD_STRING, PKD_SZLine, PKD_SETPRM}},
        {"rotated 160", Dim(160, lin), {PKD_STRING, PKD_SZLine, PKD_SETPRM}},
        {"128 alone is no kind", Dim(128, lin), {}},
        {"64 is no kind", Dim(64, lin), {}},
        {"rotated, feet coincide", Dim(0, lin, 90), {}},
        {"aligned", Dim(1, lin), {PKD_STRING, PKD_SZLine, PKD_SETPRM}},
        {"diameter", Dim(3, {{10, 0, 0}, {15, 10, 0}}), {PKD_STRING, PKD_SZLine, PKD_SETPRM}},
        {"radius at its centre", Dim(4, {{10, 3, 3}, {15, 3, 3}}), {}},
        {"three points",
         Dim(5, {{15, 0, 0}, {13, 10, 0}, {14, 0, 10}, {10, 5, 5}}),
         {PKD_STRING, PKD_CSZLine, PKD_SETPRM}},
        {"two lines",
         Dim(2, {{10, 0, 0}, {15, 10, 0}, {13, 0, 0}, {14, 0, 10}, {16, 5, 5}}),
         {PKD_STRING, PKD_CSZLine, PKD_SETPRM}},
        {"parallel lines", Dim(2, {{10, 0, 0}, {15, 10, 0}, {13, 0, 1}, {14, 10, 1}, {16, 5, 5}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(File({}, c.ent)), 0);
        std::vector<int16_t> kinds;
        std::vector<std::string> raw;
        for (int32_t i = 1; i <= Records(); ++i) {
            DB_SEEK(cb_, i);
            int32_t n = 0;
            DB_REST_RECORD(cb_, n);
            std::string b(static_cast<size_t>(n), '\0');
            DB_GET(cb_, b.data(), n);
            int16_t k = 0;
            if (n >= 2) std::memcpy(&k, b.data(), 2);
            kinds.push_back(k);
            raw.push_back(b);
        }
        // The extension lines come when the settings draw them.
        std::vector<int16_t> no_lines;
        for (int16_t k : kinds)
            if (k != PKD_Line) no_lines.push_back(k);
        EXPECT_EQ(no_lines, c.kinds);
        if (c.kinds.empty()) continue;
        // The set: 60 bytes of head, then the ids of every piece before it.
        const std::string& set = raw.back();
        ASSERT_EQ(set.size(), 60 + 4 * (kinds.size() - 1));
        EXPECT_EQ(set.substr(4, 16), std::string(16, ' '));
        EXPECT_EQ(set.substr(20, 40), std::string(40, '\0'));
        for (size_t i = 0; i + 1 < kinds.size(); ++i) {
            int32_t id = 0;
            std::memcpy(&id, set.data() + 60 + 4 * i, 4);
            EXPECT_EQ(id, static_cast<int32_t>(i + 1));
        }
    }
    // The rotated dimension's line runs between the feet on y = 5, its text "25".
    ASSERT_EQ(Run(File({}, Dim(0, lin))), 0);
    const auto d = Dump();
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0].text, "25");
    Near(d[1].r.measure.xs, 0);
    Near(d[1].r.measure.ys, 5);
    Near(d[1].r.measure.xe, 10);
    Near(d[1].r.measure.ye, 5);
}

// A draft's records as text for the dimension goldens: every record with its
// kind, layer and pen, the geometry of texts, dimension lines and arcs and
// plain lines with six decimals, a set's 60 head bytes in hex and its ids.
std::string Fixed(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.6f", std::fabs(v) < 5e-7 ? 0.0 : v);
    return b;
}

std::string Pt(double x, double y) { return " (" + Fixed(x) + "," + Fixed(y) + ")"; }

std::string DraftText(DBCB& cb, int32_t records) {
    std::ostringstream o;
    for (int32_t i = 1; i <= records; ++i) {
        DB_SEEK(cb, i);
        int32_t n = 0;
        DB_REST_RECORD(cb, n);
        std::string raw(static_cast<size_t>(n), '\0');
        DB_GET(cb, raw.data(), n);
        DB_SEEK(cb, i);
        shape_rec r{};
        if (DB_READ_EX(cb, r) != 0) {
            o << "#" << i << " unreadable\n";
            continue;
        }
        const int16_t k = r.head.pkd;
        o << "#" << i << " kind " << k;
        if (k != PKD_SETPRM) o << " layer " << r.head.layno << " pen " << r.head.penno;
        switch (k) {
            case PKD_STRING: {
                std::string text;
                DB_STR_READ(cb, text);
                o << " h " << Fixed(r.string.size) << " dir " << Fixed(r.string.dir)
                  << Pt(r.string.sx, r.string.sy) << Pt(r.string.ex, r.string.ey) << " '" << text << "'";
                break;
            }
            case PKD_Line:
                o << Pt(r.line.xs, r.line.ys) << Pt(r.line.xe, r.line.ye);
                break;
            case PKD_SZLine:
                o << " arrow " << r.measure.arwk << " at " << r.measure.arwp << " size "
                  << Fixed(r.measure.arws) << Pt(r.measure.xs, r.measure.ys)
                  << Pt(r.measure.xe, r.measure.ye);
                break;
            case PKD_CSZLine:
                o << " arrow " << r.ameasure.arwk << " at " << r.ameasure.arwp << " size "
                  << Fixed(r.ameasure.arws) << Pt(r.ameasure.xs, r.ameasure.ys)
                  << Pt(r.ameasure.xt, r.ameasure.yt) << Pt(r.ameasure.xe, r.ameasure.ye);
                break;
            case PKD_SETPRM: {
                o << " head";
                for (size_t j = 0; j < 60 && j < raw.size(); ++j) {
                    char h[4];
                    std::snprintf(h, sizeof h, "%02x", static_cast<unsigned char>(raw[j]));
                    o << (j % 4 == 0 ? " " : "") << h;
                }
                o << " ids";
                for (size_t j = 60; j + 4 <= raw.size(); j += 4) {
                    int32_t id = 0;
                    std::memcpy(&id, raw.data() + j, 4);
                    o << " " << id;
                }
                break;
            }
            default:
                o << " bytes " << raw.size();
        }
        o << "\n";
    }
    return o.str();
}

// One rotated linear, one three-point angular, one radius and one diameter
// dimension converted in each of the three styles (the draft's dimension
// settings: arrow kind 4 of size 1, text height 2, extension lines with gap
// 1 and overshoot 2, text 0.5 above the line, short lines of 3, clearance and
// outside spacing 0.5 of the text height) against their golden dumps.
TEST_F(Entities, DimensionStylesMatchTheirGoldenDumps) {
    Conditions(0);
    const G dims = Cat({Dim(0, {{10, 0, 10}, {13, 0, 0}, {14, 30, 0}}),
                        Dim(5, {{15, 50, 0}, {13, 70, 0}, {14, 50, 20}, {10, 59, 12}}),
                        Dim(4, {{10, 100, 0}, {15, 110, 0}}), Dim(3, {{15, 120, 0}, {10, 120, 20}})});
    // The texts: group 1 of each dimension.
    G ents;
    const char* texts[] = {"30", "90", "R10", "D20"};
    int t = 0;
    for (const auto& g : dims) {
        ents.push_back(g);
        if (g.first == 1) ents.back().second = texts[t++];
    }
    struct Style {
        int16_t kind;
        const char* golden;
    };
    // A style outside the three draws as JIS1.
    for (const Style s : {Style{0, "dims_jis1.txt"}, Style{1, "dims_jis2.txt"}, Style{2, "dims_ansi.txt"},
                          Style{7, "dims_jis1.txt"}}) {
        SCOPED_TRACE(std::string(s.golden) + " style " + std::to_string(s.kind));
        NewDraft();
        auto put16 = [&](int32_t at, int16_t v) { ASSERT_TRUE(PUT_MODE_INF(cb_, at, &v, 2)); };
        put16(768, s.kind);  // style
        put16(770, 4);       // arrow kind
        put16(774, 10);      // arrow size, tenths
        put16(776, 20);      // text height, tenths
        const uint8_t assist = 1;
        ASSERT_TRUE(PUT_MODE_INF(cb_, 779, &assist, 1));
        // Overshoot, gap, text above the line, short lines, (unused), clearance, outside spacing.
        const int16_t lengths[7] = {20, 10, 5, 30, 0, 5, 5};
        for (int i = 0; i < 7; ++i) put16(880 + 2 * i, lengths[i]);
        Write(Text(Groups(File({}, ents))));
        ASSERT_EQ(Convert(), 0);
        std::string golden = Bytes(fs::path(KARVO_TEST_DIR) / "tests" / "golden" / s.golden);
        golden.erase(0, golden.find('\n') + 1);  // the line saying how it was made
        const std::string got = DraftText(cb_, Records());
        EXPECT_EQ(got, golden) << got;
    }
}

// Texts through the whole reader: an overline over columns of the text; an
// MTEXT whose text runs through groups 3 into group 1, joined and cut into
// pieces of 80 bytes along its baseline; a text in a rotated block turns
// with it.
TEST_F(Entities, TextsReachTheDraft) {
    std::string longtext;
    for (int i = 0; i < 30; ++i) longtext += "0123456789";
    const G ents = Cat({
        {{0, "TEXT"}, {8, "0"}, {1, "%%oABC%%oDEFGHIJ"}, {10, "0"}, {20, "0"}, {40, "1"}},
        {{0, "MTEXT"},
         {8, "0"},
         {3, longtext.substr(0, 250)},
         {1, longtext.substr(250)},
         {10, "0"},
         {20, "50"},
         {40, "1"},
         {71, "7"},
         {72, "1"},
         {11, "1"},
         {21, "0"}},
        {{0, "MTEXT"}, {8, "0"}, {1, "   "}, {10, "0"}, {20, "50"}, {40, "1"}},
        Insert("T", 100, 100, 2, 2, 90),
    });
    const G blocks = Block("T", 0, 0, {{0, "TEXT"}, {8, "0"}, {1, "AB"}, {10, "1"}, {20, "0"}, {40, "1"}});
    ASSERT_EQ(Run(File(blocks, ents)), 0);
    const auto d = Dump();
    std::string kinds;
    for (const auto& r : d) kinds += std::to_string(r.r.head.pkd) + " ";
    ASSERT_EQ(d.size(), 7u) << kinds;
    // The overline first, then its text.
    std::string plain = "%%oABC%%oDEFGHIJ";
    int16_t os = 0, oe = 0, us = 0, ue = 0;
    DXF_STR_CHANGE(plain, os, oe, us, ue);
    EXPECT_EQ(plain, "ABCDEFGHIJ");
    ASSERT_EQ(d[0].r.head.pkd, PKD_Line);
    ASSERT_EQ(d[1].r.head.pkd, PKD_STRING);
    EXPECT_EQ(d[1].text, "ABCDEFGHIJ");
    const double len = d[1].r.string.ex - d[1].r.string.sx, cell = len / 10;
    Near(d[0].r.line.xs, (os - 1) * cell);
    Near(d[0].r.line.xe, oe * cell);
    Near(d[0].r.line.ys, 1.1);
    // 300 bytes: 80 + 80 + 80 + 60 along one baseline, the box's bottom at 50.
    std::string joined;
    for (int i = 2; i <= 5; ++i) {
        ASSERT_EQ(d[i].r.head.pkd, PKD_STRING);
        joined += d[i].text;
        Near(d[i].r.string.sy, 50);
        if (i > 2) Near(d[i].r.string.sx, d[i - 1].r.string.ex);
    }
    EXPECT_EQ(d[2].text.size(), 80u);
    EXPECT_EQ(joined, longtext);
    // "AB" at (1, 0) in T, scaled by 2 and turned by 90 degrees about (100, 100).
    ASSERT_EQ(d[6].r.head.pkd, PKD_STRING);
    Near(d[6].r.string.sx, 100, 1e-4);
    Near(d[6].r.string.sy, 102, 1e-4);
    Near(d[6].r.string.ex, 100, 1e-4);
    Near(d[6].r.string.ey, 102 + 2 * 2 * 1.0, 1e-4);
    Near(d[6].r.string.size, 2, 1e-4);
}

}  // namespace

namespace {

struct Row {
    char kind;
    std::vector<double> v;
};

std::vector<Row> Sorted(std::vector<Row> rows) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        for (size_t i = 0; i < std::min(a.v.size(), b.v.size()); ++i) {
            const double x = std::round(a.v[i] * 1000), y = std::round(b.v[i] * 1000);
            if (x != y) return x < y;
        }
        return a.v.size() < b.v.size();
    });
    return rows;
}

// A drawing read by GDAL: ogr2ogr turns it into GeoJSON, and every point,
// text position and line string there is a record of ours with the same
// coordinates (blocks drawn through their inserts).
TEST_F(Entities, OgrGeoJsonOfADrawingHasOurCoordinates) {
    const char* ogr2ogr = "/usr/bin/ogr2ogr";
    const char* python = "/usr/bin/python3";
    if (!fs::exists(ogr2ogr)) GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
    if (!fs::exists(python)) GTEST_SKIP() << "no python3";
    const fs::path dir = root_.DriveC() / "ORACLE";
    fs::create_directories(dir);
    const G blocks = Block("B", 0, 0, Line(0, 0, 1, 2));
    const G ents = Cat({Line(0, 0, 10, 5),
                        {{0, "POINT"}, {8, "0"}, {10, "3"}, {20, "4"}, {30, "0"}},
                        Lwpoly({{0, 0}, {4, 0}, {4, 3}}),
                        Lwpoly({{10, 10}, {14, 10}, {14, 13}}, true),
                        {{0, "TEXT"}, {8, "0"}, {1, "AB"}, {10, "5"}, {20, "6"}, {30, "0"}, {40, "2"}},
                        Insert("B", 20, 20, 1, 1, 90),
                        Insert("B", 30, 20, 2, 3, 0)});
    // GDAL knows a DXF by a HEADER section near its start.
    const std::string dxf = Text(Groups(Cat({Section("HEADER", {}), File(blocks, ents)})), "\n");
    std::ofstream(dir / "G.DXF", std::ios::binary) << dxf;
    const std::string cmd = std::string(ogr2ogr) + " -f GeoJSON " +
                            karvo_testing::ShellQuoted((dir / "G.JSON").string()) + " " +
                            karvo_testing::ShellQuoted((dir / "G.DXF").string()) + " 2>/dev/null && " +
                            karvo_testing::ShellQuoted(karvo_testing::Python3()) + " " +
                            karvo_testing::ShellQuoted(DXFIN_ORACLE_DIR "/geojson_rows.py") + " " +
                            karvo_testing::ShellQuoted((dir / "G.JSON").string()) + " " +
                            karvo_testing::ShellQuoted((dir / "G.TXT").string());
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<Row> want;
    {
        std::ifstream in(dir / "G.TXT");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            Row r{};
            s >> r.kind;
            double v = 0;
            while (s >> v) r.v.push_back(v);
            want.push_back(r);
        }
    }
    ASSERT_EQ(want.size(), 7u);
    NewDraft();
    shape_rec mark{};
    mark.point = {{PKD_Point, 1, 1, 1}, -999, -999};
    DB_EOF(cb_);
    DB_WRITE_EX(cb_, mark);
    DB_SKP(cb_);
    Write(dxf);
    ASSERT_EQ(Convert(), 0);
    std::vector<Row> got;
    for (const auto& d : Dump(2)) {
        const auto& r = d.r;
        if (r.head.pkd == PKD_Point) got.push_back({'P', {r.point.X, r.point.y}});
        if (r.head.pkd == PKD_STRING) got.push_back({'T', {r.string.sx, r.string.sy}});
        if (r.head.pkd == PKD_Line) got.push_back({'Y', {r.line.xs, r.line.ys, r.line.xe, r.line.ye}});
        if (r.head.pkd == PKD_POLY) {
            Row y{'Y', {}};
            for (const auto& [x, yy] : d.pts) {
                y.v.push_back(x);
                y.v.push_back(yy);
            }
            got.push_back(y);
        }
    }
    got = Sorted(got);
    want = Sorted(want);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].kind, want[i].kind) << i;
        ASSERT_EQ(got[i].v.size(), want[i].v.size()) << i;
        for (size_t j = 0; j < got[i].v.size(); ++j) EXPECT_NEAR(got[i].v[j], want[i].v[j], 1e-4) << i;
    }
    fs::remove_all(dir);
}

// SPLINEs and ELLIPSEs written by ezdxf: the spline points and their tangent
// directions equal ezdxf's BSpline at ten parameters a knot span; the
// ellipse points ezdxf's ellipse at the same parameters; an ellipse of equal
// axes is a circle.
TEST_F(Entities, EzdxfCurvesConvertAsEzdxfEvaluatesThem) {
    const char* python = "/usr/bin/python3";
    if (!fs::exists(python)) GTEST_SKIP() << "no python3";
    const fs::path dir = root_.DriveC() / "ORACLE";
    fs::create_directories(dir);
    const std::string cmd = karvo_testing::ShellQuoted(karvo_testing::Python3()) + " " +
                            karvo_testing::ShellQuoted(DXFIN_ORACLE_DIR "/ezdxf_curves.py") + " R2000 " +
                            karvo_testing::ShellQuoted((dir / "E.DXF").string()) + " " +
                            karvo_testing::ShellQuoted((dir / "E.TXT").string());
    const int status = std::system(cmd.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_EQ(code, 0);
    std::vector<Row> want;
    {
        std::ifstream in(dir / "E.TXT");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            Row r{};
            s >> r.kind;
            double v = 0;
            while (s >> v) r.v.push_back(v);
            want.push_back(r);
        }
    }
    NewDraft();
    shape_rec mark{};
    mark.point = {{PKD_Point, 1, 1, 1}, -999, -999};
    DB_EOF(cb_);
    DB_WRITE_EX(cb_, mark);
    DB_SKP(cb_);
    Write(Bytes(dir / "E.DXF"));
    ASSERT_EQ(Convert(), 0);
    const auto d = Dump(2);
    ASSERT_EQ(d.size(), want.size());
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& w = want[i];
        if (w.kind == 'C') {
            ASSERT_EQ(d[i].r.head.pkd, PKD_Circle);
            Near(d[i].r.circle.X, w.v[0]);
            Near(d[i].r.circle.R, w.v[2]);
            continue;
        }
        ASSERT_EQ(d[i].r.head.pkd, PKD_CONTA);
        const size_t per = w.kind == 'S' ? 3 : 2;
        ASSERT_EQ(d[i].conta.size() * per, w.v.size());
        for (size_t j = 0; j < d[i].conta.size(); ++j) {
            const auto& c = d[i].conta[j];
            EXPECT_NEAR(c.X, w.v[j * per], w.kind == 'S' ? 1e-9 : 1e-6) << j;
            EXPECT_NEAR(c.y, w.v[j * per + 1], w.kind == 'S' ? 1e-9 : 1e-6) << j;
            if (w.kind == 'S') {
                const double da = std::remainder(c.dang - w.v[j * per + 2], 2 * M_PI);
                EXPECT_NEAR(da, 0, 1e-9) << j;
                // The chord: twice the distance to the next point, 0 at the end.
                const double chord = j + 1 < d[i].conta.size() ? 2 * std::hypot(d[i].conta[j + 1].X - c.X,
                                                                                d[i].conta[j + 1].y - c.y)
                                                               : 0;
                EXPECT_NEAR(c.params, chord, 1e-4) << j;
            }
        }
    }
    fs::remove_all(dir);
}

// Drawings written by ezdxf in R12 and R2000, LF and CR LF: the records per
// kind and their coordinates equal what ezdxf reads back, through blocks too.
TEST_F(Entities, EzdxfDrawingsConvertAsEzdxfReadsThem) {
    const char* python = "/usr/bin/python3";
    if (!fs::exists(python)) GTEST_SKIP() << "no python3";
    const fs::path dir = root_.DriveC() / "ORACLE";
    fs::create_directories(dir);
    for (const char* ver : {"R12", "R2000"}) {
        SCOPED_TRACE(ver);
        const std::string cmd = karvo_testing::ShellQuoted(karvo_testing::Python3()) + " " +
                                karvo_testing::ShellQuoted(DXFIN_ORACLE_DIR "/ezdxf_drawing.py") + " " + ver +
                                " " + karvo_testing::ShellQuoted((dir / "E.DXF").string()) + " " +
                                karvo_testing::ShellQuoted((dir / "E.TXT").string());
        const int status = std::system(cmd.c_str());
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (code == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_EQ(code, 0);
        std::vector<Row> want;
        {
            std::ifstream in(dir / "E.TXT");
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream s(line);
                Row r{};
                s >> r.kind;
                double v = 0;
                while (s >> v) r.v.push_back(v);
                want.push_back(r);
            }
        }
        want = Sorted(want);
        const std::string lf = Bytes(dir / "E.DXF");
        std::string crlf;
        for (char ch : lf) {
            if (ch == '\n') crlf += '\r';
            crlf += ch;
        }
        for (const std::string* bytes : {&lf, static_cast<const std::string*>(&crlf)}) {
            // A record already in the draft keeps the HEADER's frame out.
            NewDraft();
            shape_rec mark{};
            mark.point = {{PKD_Point, 1, 1, 1}, -999, -999};
            DB_EOF(cb_);
            DB_WRITE_EX(cb_, mark);
            DB_SKP(cb_);
            Write(*bytes);
            ASSERT_EQ(Convert(), 0);
            std::vector<Row> got;
            for (const auto& d : Dump(2)) {
                const auto& r = d.r;
                switch (r.head.pkd) {
                    case PKD_Line:
                        got.push_back({'L', {r.line.xs, r.line.ys, r.line.xe, r.line.ye}});
                        break;
                    case PKD_Circle:
                        got.push_back({'C', {r.circle.X, r.circle.y, r.circle.R}});
                        break;
                    case PKD_Point:
                        got.push_back({'P', {r.point.X, r.point.y}});
                        break;
                    case PKD_Arch: {
                        const double xs = r.arc.xs, ys = r.arc.ys, xe = r.arc.xe, ye = r.arc.ye;
                        std::pair<double, double> a{xs, ys}, b{xe, ye};
                        if (b < a) std::swap(a, b);
                        got.push_back({'A', {a.first, a.second, b.first, b.second}});
                        break;
                    }
                    case PKD_POLY: {
                        Row y{'Y', {}};
                        for (const auto& [x, yy] : d.pts) {
                            y.v.push_back(x);
                            y.v.push_back(yy);
                        }
                        got.push_back(y);
                        break;
                    }
                    default:
                        got.push_back({'?', {}});
                        break;
                }
            }
            got = Sorted(got);
            std::string kinds;
            for (const auto& r : got) kinds += r.kind;
            ASSERT_EQ(got.size(), want.size()) << kinds;
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].kind, want[i].kind) << i;
                ASSERT_EQ(got[i].v.size(), want[i].v.size()) << i << " " << got[i].kind;
                // Through blocks the work files keep 4 decimals.
                for (size_t j = 0; j < got[i].v.size(); ++j)
                    EXPECT_NEAR(got[i].v[j], want[i].v[j], 1e-4) << i;
            }
        }
    }
    fs::remove_all(dir);
}

}  // namespace
