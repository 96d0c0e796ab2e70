// The writer's symbols, plot marks and special lines: the symbol-pattern
// section, references by number or as groups of their figures, the
// expansion state of nested symbols, self-referring definitions, and special
// lines by number or as groups.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawing/sample.h"
#include "writer_test_util.h"

namespace {

using Strings = std::vector<std::string>;

class SymbolsTest : public vxrtest::WriterTest {
protected:
    DEM& Dem() { return *z->GetDEM(); }
    SDB& Sdb() { return *z->GetSDB(); }
    // Symbol `n` (block 256 + n) of extent 2 x 1 whose definition holds a
    // line (0,0)-(1,0) and a filled circle of radius 0.5.
    uint16_t Symbol(int n) {
        const uint16_t ref = static_cast<uint16_t>(256 + n);
        Sdb().DefBlocks()[static_cast<size_t>(n)] = ref;
        Sdb().Extents()[static_cast<size_t>(n)] = SDBEXTENT{0, 0, 2000, 1000};
        const uint16_t def = Dem().AppendDefBlk(ref);
        Dem().Append(def, LN(0, 0, 1, 0));
        Dem().AppendFCrcl(def, CRCL(PT(0, 0), 0.5));
        return def;
    }
    void Place(uint16_t ref, PT at, double size = 2, uint16_t group = 152, uint8_t color = 0) {
        Dem().Cur().group = group;
        Dem().Cur().color = color;
        Dem().Append(Dem().AppendBlk(152), ref, at, size, 0);
        Dem().Cur().group = 0;
        Dem().Cur().color = 0;
    }
    static size_t Count(const Strings& f, const std::string& key) {
        return static_cast<size_t>(
            std::count_if(f.begin(), f.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; }));
    }
    // The file written read back into a drawing whose database knows no
    // symbol, so each comes from its pattern in the file: the elements in
    // file coordinates, "code x,y ..." with a circle's " r" radius.
    Strings ReadBack() {
        std::string bytes = Bytes();
        auto d = ZUMEN::Make(1);
        PAPERSET paper_set{"A3"};
        VxrRead102 r(d.get(), 1, &paper_set, nullptr, 2);
        r.Run(fmemopen(bytes.data(), bytes.size(), "rb"));
        EXPECT_EQ(r.Get_Error(nullptr), 0);
        const MTRX back = ~r.ReaderMtrx();
        auto f = [](double v) {
            char b[32];
            std::snprintf(b, sizeof b, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
            return std::string(b);
        };
        Strings out;
        for (size_t i = 1; i <= d->GetDEM()->BlockCount(); ++i)
            for (const DEMELM& e : d->GetDEM()->Block(static_cast<uint16_t>(i))->elems) {
                std::string line = std::to_string(e.code);
                for (const PT& p : e.pts) line += " " + f(back.Apply(p).x) + "," + f(back.Apply(p).y);
                if (e.code == ELM_CIRCLE || e.code == ELM_FCIRCLE) line += " r" + f(e.r * back.D());
                out.push_back(line);
            }
        return out;
    }
    // Symbol 4 (block 260, extent 1 x 1) whose definition holds a line
    // (0,0)-(1,0) and then `inner` at (0,1) at size 1; placed at (50,50) at
    // size 2 in the symbol group.
    void Outer(uint16_t inner) {
        Sdb().DefBlocks()[4] = 260;
        Sdb().Extents()[4] = SDBEXTENT{0, 0, 1000, 1000};
        const uint16_t outer = Dem().AppendDefBlk(260);
        Dem().Append(outer, LN(0, 0, 1, 0));
        Dem().Append(outer, inner, PT(0, 1), 1, 0);
        Place(260, PT(50, 50));
    }
};

TEST_F(SymbolsTest, PatternSectionAndReferenceByNumber) {
    Symbol(4);
    Place(260, PT(50, 50));
    EXPECT_EQ(WrittenFigures(),
              (Strings{"SYMBS,5,\"未定義\"", "BPOINT,0.00000,0.00000", "BRECT,2.00000,1.00000", "PSEN,0",
                       "PLINE,0.00000,0.00000,1.00000,0.00000", "PCIRC,0.00000,0.00000,0.50000", "SYMBE",
                       "SOU,1", "PEN,1", "PCOL,1", "SEN,0", "SYMBSIZE,2.00000", "SYMBANG,0.0000000000",
                       "SYMB,5,50.00000,50.00000"}));
}

TEST_F(SymbolsTest, WhichSymbolsGetAPatternBlock) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> refs;  // block number, group
        size_t patterns, symbs;
    };
    const Case cases[] = {
        {"used twice", {{260, 152}, {260, 152}}, 1, 2},
        {"two symbols", {{260, 152}, {261, 152}}, 2, 2},
        {"outside group 152", {{260, 0}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z = ZUMEN::Make(1);
        Dem().Cur().page = 1;
        Symbol(4);
        Symbol(5);
        for (const auto& r : c.refs) Place(r.first, PT(50, 50), 2, r.second);
        const Strings f = WrittenFigures();
        EXPECT_EQ(Count(f, "SYMBS,"), c.patterns);
        EXPECT_EQ(Count(f, "SYMB,"), c.symbs);
    }
}

TEST_F(SymbolsTest, ReferencesOutsideTheRectangleAndMarksOfNoSize) {
    Symbol(4);
    Place(260, PT(99, 99.5), 2, 0);  // the symbol reaches outside, its point does not
    Place(260, PT(100, 50), 2, 0);   // on the edge: nothing
    const uint16_t mark = Dem().AppendBlk(1);
    Dem().AppendCrcl(mark, CRCL(PT(0, 0), 0.5));
    Dem().Block(mark)->referee = true;
    Dem().SetReferee(20, mark);
    Sdb().SetMk(20, 18);
    Place(20, PT(30, 30), 0, 0);  // a mark of size 0
    Strings f = WrittenFigures();
    EXPECT_EQ(Count(f, "SYMB,"), 1u);
    EXPECT_EQ(Count(f, "MARK"), 0u);
    Conditions([](VXRJKN_WRITE& c) { c.mark_size0 = true; });
    f = WrittenFigures();
    EXPECT_EQ(Count(f, "MARK,30.00000,30.00000"), 1u);
}

TEST_F(SymbolsTest, PlotMarksByNumberOrAsAGroup) {
    const uint16_t mark = Dem().AppendBlk(1);
    Dem().AppendCrcl(mark, CRCL(PT(0, 0), 0.5));
    Dem().Block(mark)->referee = true;
    Dem().SetReferee(20, mark);
    Sdb().SetMk(20, 18);  // plot mark 3
    Place(20, PT(30, 30), 1.5, 0);
    Strings f = WrittenFigures();
    EXPECT_EQ(Strings(f.end() - 3, f.end()), (Strings{"PMK,3", "PMSIZE,1.50000", "MARK,30.00000,30.00000"}));
    // Mapped to 0: a group of its figures, even though marks go by number.
    Conditions([](VXRJKN_WRITE& c) { c.mark[2] = 0; });
    f = WrittenFigures();
    EXPECT_EQ(f, (Strings{"SOU,1", "PEN,1", "PCOL,1", "SEN,0", "SETS,0,\"ﾌﾟﾛｯﾄNo:3\"",
                          "BPOINT,30.00000,30.00000", "CIR,30.00000,30.00000,0.75000", "SETE"}));
}

// A reference whose definition the drawing does not hold (a plot mark the
// symbol database does not know, a symbol without its block) is written as
// it always was, its base point (and its group) without figures, and
// counted: the log and VXR102LASTWRITE tell, so no caller takes the file for
// whole. A mark the database knows is written as a mark of its number.
TEST_F(SymbolsTest, ReferencesWithoutADefinitionAreCounted) {
    struct Case {
        const char* what;
        uint16_t ref;
        bool mark_known, as_figure;
        int symbol_no;  // the number symbol 44 is written with
        Strings written;
        size_t undefined;
    } cases[] = {
        {"an unknown plot mark",
         5,
         false,
         false,
         45,
         {"BPOINT,30.00000,30.00000", "SOU,1", "PEN,1", "PCOL,1", "SEN,0"},
         1},
        {"a symbol without its block, as a group",
         300,
         false,
         false,
         0,
         {"SOU,1", "PEN,1", "PCOL,1", "SEN,0", "SETS,0,\"未定義\"", "BPOINT,30.00000,30.00000", "SETE"},
         1},
        {"a symbol without its block, as figures", 300, false, true, 45, {}, 1},
        {"a known plot mark",
         5,
         true,
         false,
         45,
         {"SOU,1", "PEN,1", "PCOL,1", "SEN,0", "PMK,6", "PMSIZE,1.50000", "MARK,30.00000,30.00000"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        Dem().Cur().page = 1;
        if (c.mark_known) AddHostPlotMarks(*z);
        Conditions([&](VXRJKN_WRITE& w) {
            w.symb_as_figure = c.as_figure;
            w.symb[44] = c.symbol_no;
        });
        Place(c.ref, PT(30, 30), 1.5, 0);
        testing::internal::CaptureStderr();
        const Strings f = WrittenFigures();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(f, c.written);
        VXR102WRITECOUNTS counts;
        VXR102LASTWRITE(&counts);
        EXPECT_EQ(counts.undefined_references, c.undefined);
        EXPECT_EQ(
            log.find("VXR102WRITEFILE: 1 symbol or plot-mark references are written without their figures: "
                     "the drawing holds no definition for them\n") != std::string::npos,
            c.undefined > 0)
            << log;
    }
}

TEST_F(SymbolsTest, SymbolAsFiguresAndTheLowByte255) {
    Symbol(4);
    Symbol(255);
    Conditions([](VXRJKN_WRITE& c) { c.symb_as_figure = true; });
    Place(260, PT(50, 50), 2, 0);
    Strings f = WrittenFigures();
    EXPECT_EQ(
        f, (Strings{"SOU,1", "PEN,1", "PCOL,1", "SEN,0", "SETS,5,\"未定義\"", "BPOINT,50.00000,50.00000",
                    "LINE,50.00000,50.00000,52.00000,50.00000", "PCIR,50.00000,50.00000,1.00000", "SETE"}));
    // The number counts in 8 bits: the low byte 255 makes group 0 even by number.
    Conditions([](VXRJKN_WRITE& c) { c.symb_as_figure = false; });
    z = ZUMEN::Make(1);
    Dem().Cur().page = 1;
    Symbol(255);
    Place(511, PT(50, 50), 2, 0);
    f = WrittenFigures();
    EXPECT_EQ(Count(f, "SETS,0,"), 1u);
    EXPECT_EQ(Count(f, "SYMB,"), 0u);
}

TEST_F(SymbolsTest, NestedSymbolLeavesTheOuterExpansionAsItWas) {
    Conditions([](VXRJKN_WRITE& c) { c.symb_as_figure = true; });
    Symbol(5);  // the inner symbol, block 261
    Sdb().DefBlocks()[4] = 260;
    Sdb().Extents()[4] = SDBEXTENT{0, 0, 1000, 1000};
    const uint16_t outer = Dem().AppendDefBlk(260);
    Dem().Append(outer, LN(0, 0, 1, 0));
    Dem().Append(outer, static_cast<uint16_t>(261), PT(0, 1), 1, 0);
    Dem().Append(outer, LN(0, 2, 1, 2));
    Place(260, PT(50, 50), 1, 0, 3);  // the outer reference in colour 3: pen 4
    const Strings f = WrittenFigures();
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f.back(), "SETE");
    EXPECT_EQ(f[f.size() - 2], "LINE,50.00000,52.00000,51.00000,52.00000");
    // The outer symbol's last line is back in the kept pen 4.
    EXPECT_EQ(f[f.size() - 4], "PEN,4");
    EXPECT_EQ(f[f.size() - 3], "PCOL,4");
}

TEST_F(SymbolsTest, DefinitionsThatReferToThemselvesEnd) {
    Conditions([](VXRJKN_WRITE& c) { c.symb_as_figure = true; });
    struct Case {
        const char* name;
        bool indirect;
    };
    for (const Case& c : {Case{"directly", false}, Case{"through another", true}}) {
        SCOPED_TRACE(c.name);
        z = ZUMEN::Make(1);
        Dem().Cur().page = 1;
        const uint16_t a = Symbol(4);
        const uint16_t b = Symbol(5);
        Dem().Append(a, static_cast<uint16_t>(c.indirect ? 261 : 260), PT(0, 0), 1, 0);
        Dem().Append(b, static_cast<uint16_t>(260), PT(0, 0), 1, 0);
        Place(260, PT(50, 50), 1, 0);
        testing::internal::CaptureStderr();
        const Strings f = WrittenFigures();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(f, "SETS"), Count(f, "SETE"));
        EXPECT_LE(Count(f, "SETS"), 3u);
        EXPECT_EQ(Count(f, "LINE"), c.indirect ? 2u : 1u);
        // The reference that closes the circle is left out, and the user told.
        VXR102WRITECOUNTS counts;
        VXR102LASTWRITE(&counts);
        EXPECT_EQ(counts.refused_symbols, 1u);
        EXPECT_EQ(counts.left_out_figures, 0u);
        EXPECT_NE(log.find("VXR102WRITEFILE: 1 symbol references are left out: their definition refers to "
                           "itself, directly or through other symbols"),
                  std::string::npos)
            << log;
    }
    // A drawing without such a reference tells nothing of them.
    z = ZUMEN::Make(1);
    Dem().Cur().page = 1;
    Symbol(4);
    Place(260, PT(50, 50), 1, 0);
    testing::internal::CaptureStderr();
    WrittenFigures();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("symbol references"), std::string::npos);
    VXR102WRITECOUNTS counts;
    VXR102LASTWRITE(&counts);
    EXPECT_EQ(counts.refused_symbols, 0u);
}

// A symbol inside a pattern drawn as a group of its figures (symbol 255: the
// group number 0) keeps its base point to its group: the outer symbol is not
// moved by it.
TEST_F(SymbolsTest, NestedGroupInAPatternLeavesTheSymbolInPlace) {
    Symbol(255);
    Outer(511);
    const Strings f = WrittenFigures();
    EXPECT_EQ(Count(f, "PBPOINT,0.00000,1.00000"), 1u);
    EXPECT_EQ(ReadBack(), (Strings{"10 50.000,50.000 52.000,50.000", "10 50.000,52.000 52.000,52.000",
                                   "20 50.000,52.000 r1.000"}));
}

// A symbol placed inside another by number has a pattern of its own, so a
// reader whose database lacks it still draws it.
TEST_F(SymbolsTest, SymbolPlacedByNumberInsideAnotherHasItsPattern) {
    Symbol(5);
    Outer(261);
    const Strings f = WrittenFigures();
    EXPECT_EQ(Count(f, "SYMBS,5,"), 1u);
    EXPECT_EQ(Count(f, "SYMBS,6,"), 1u);
    EXPECT_EQ(Count(f, "PSYMB,6,0.00000,1.00000"), 1u);
    // Symbol 5 (2 x 1) stands at size 1 in symbol 4, which is placed at
    // size 2: its line and circle come twice as large, one unit up in 4.
    EXPECT_EQ(ReadBack(), (Strings{"10 50.000,50.000 52.000,50.000", "10 50.000,52.000 52.000,52.000",
                                   "20 50.000,52.000 r1.000"}));
}

// Symbols reached only through others, and definitions that refer to one
// another, get their patterns once each.
TEST_F(SymbolsTest, NestedSymbolsAreMarkedThroughEveryLevelOnce) {
    const uint16_t a = Symbol(4), b = Symbol(5);
    Symbol(6);
    Dem().Append(a, static_cast<uint16_t>(261), PT(0, 0), 1, 0);  // 4 holds 5
    Dem().Append(b, static_cast<uint16_t>(262), PT(0, 0), 1, 0);  // 5 holds 6
    Dem().Append(b, static_cast<uint16_t>(260), PT(0, 0), 1, 0);  // and 4 again
    Place(260, PT(50, 50));
    const Strings f = WrittenFigures();
    for (const char* head : {"SYMBS,5,", "SYMBS,6,", "SYMBS,7,"}) EXPECT_EQ(Count(f, head), 1u) << head;
    EXPECT_EQ(Count(f, "SYMBS,"), 3u);
}

// A filled circle of a symbol expanded inside a pattern is written as the
// pattern's circle, a record every reader knows.
TEST_F(SymbolsTest, FilledCircleOfANestedExpansionIsThePatternsCircle) {
    Conditions([](VXRJKN_WRITE& c) { c.symb[5] = 0; });  // symbol 5 (number 6) as its figures
    Sdb().DefBlocks()[5] = 261;
    Sdb().Extents()[5] = SDBEXTENT{0, 0, 1000, 1000};
    Dem().AppendFCrcl(Dem().AppendDefBlk(261), CRCL(PT(0, 0), 0.25));
    Outer(261);
    const Strings f = WrittenFigures();
    EXPECT_EQ(Count(f, "PPCIRC"), 0u);
    EXPECT_EQ(Count(f, "PCIRC,0.00000,1.00000,0.25000"), 1u);
    EXPECT_EQ(ReadBack(), (Strings{"10 50.000,50.000 52.000,50.000", "20 50.000,52.000 r0.500"}));
}

// Filled rectangles and polygons of a symbol expanded inside a pattern are
// written as their outlines, as the pattern's own are: a reader drawing a
// pattern takes no fill records there.
TEST_F(SymbolsTest, FilledAreasOfANestedExpansionAreThePatternsOutlines) {
    Conditions([](VXRJKN_WRITE& c) { c.symb[5] = 0; });  // symbol 5 (number 6) as its figures
    Sdb().DefBlocks()[5] = 261;
    Sdb().Extents()[5] = SDBEXTENT{0, 0, 1000, 1000};
    const uint16_t inner = Dem().AppendDefBlk(261);
    Dem().AppendRect(inner, RECTX(0, 0, 0.5, 0.25), true);
    POLY tri;
    for (PT p : {PT(0, 0), PT(0.5, 0), PT(0, 0.5)}) tri.Add(p);
    Dem().AppendFPolygon(inner, tri);
    Outer(261);
    const Strings f = WrittenFigures();
    EXPECT_EQ(Count(f, "PFILL"), 0u);
    EXPECT_EQ(Count(f, "PPOLYS"), 2u);
    // Symbol 4's line, then the rectangle's and the triangle's edges (one
    // unit up in symbol 4, placed at size 2).
    EXPECT_EQ(ReadBack(), (Strings{"10 50.000,50.000 52.000,50.000", "10 50.000,52.000 51.000,52.000",
                                   "10 51.000,52.000 51.000,52.500", "10 51.000,52.500 50.000,52.500",
                                   "10 50.000,52.500 50.000,52.000", "10 50.000,52.000 51.000,52.000",
                                   "10 51.000,52.000 50.000,53.000", "10 50.000,53.000 50.000,52.000"}));
}

// A contour line inside a definition keeps its points: its coordinate lines
// carry no prefix.
TEST_F(SymbolsTest, ContourInsideADefinitionKeepsItsPoints) {
    Sdb().DefBlocks()[4] = 260;
    Sdb().Extents()[4] = SDBEXTENT{0, 0, 1000, 1000};
    CONTLINE c;
    for (PT p : {PT(0.2, 0.3), PT(0.5, 0.6), PT(0.9, 0.4)}) c.Add(p);
    Dem().Append(Dem().AppendDefBlk(260), c);
    Place(260, PT(50, 50));
    const Strings f = WrittenFigures();
    EXPECT_EQ(Count(f, "PCONTAS"), 1u);
    EXPECT_EQ(Count(f, "0.20000,0.30000,"), 1u);
    EXPECT_EQ(Count(f, "P0."), 0u);
    EXPECT_EQ(ReadBack(), (Strings{"76 50.400,50.600 51.000,51.200 51.800,50.800"}));
}

// Special-line data: the header record of number n and point records.
std::vector<uint8_t> SlnHeader(uint8_t n) {
    std::vector<uint8_t> d(34, 0);
    d[0] = 101;
    d[2] = n;
    return d;
}

std::vector<uint8_t> SlnPoint(double x, double y) {
    std::vector<uint8_t> d(16);
    std::memcpy(d.data(), &x, 8);
    std::memcpy(d.data() + 8, &y, 8);
    return d;
}

TEST_F(SymbolsTest, SpecialLinesByNumberOrAsAGroup) {
    Dem().Cur().group = 149;
    const uint16_t b = Dem().AppendBlk(0);
    Dem().Cur().group = 0;
    Dem().AppendData(b, SlnHeader(2));
    for (PT p : {PT(10, 10), PT(50, 10), PT(150, 10)}) Dem().AppendData(b, SlnPoint(p.x, p.y));
    Dem().Append(b, LN(10, 10, 50, 10));
    EXPECT_EQ(WrittenFigures(), (Strings{"SEN,-3", "LINE,10.00000,10.00000,50.00000,10.00000",
                                         "LINE,50.00000,10.00000,100.00000,10.00000"}));
    Conditions([](VXRJKN_WRITE& c) { c.sln_as_group = true; });
    EXPECT_EQ(WrittenFigures(),
              (Strings{"SETS,3,\"未定義\"", "BPOLYS", "10.00000,10.00000", "50.00000,10.00000",
                       "150.00000,10.00000", "BPOLYE", "SOU,1", "PEN,1", "PCOL,1", "SEN,0",
                       "LINE,10.00000,10.00000,50.00000,10.00000", "SETE"}));
}

}  // namespace
