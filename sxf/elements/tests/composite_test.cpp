// The composite figures on drafts built in the test: sets, contour-line
// sets, plot marks, sheet symbols and parts placements converted by a whole
// run into the stand-in library, whose call trace shows the definitions and
// placements; and the pieces (names, marker table, placement ratios, mark
// primitives) on their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>

#include "draftdb/draftdb.h"
#include "draftreader/draftreader.h"
#include "drfcnv/seat.h"
#include "elements/CadComposite.h"
#include "sfc_checker.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

namespace {

namespace fs = std::filesystem;
using sxfgeom::MakeTransform;

constexpr lay_trans kPaper{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
// Layer 3 lies on layer group 2, x scale 2 and y scale 1.
constexpr lay_trans kUnequal{0, 0, 500, 1000, 0, 1, 1, 0, 0};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The trace lines between the definition of `name` and the next assembly.
std::string Definition(const std::string& trace, const std::string& name) {
    size_t at = trace.find("ASSEMBLY sfig_org name=\"" + name + "\"");
    if (at == std::string::npos) return "(not defined)";
    size_t end = trace.find("ASSEMBLY", at + 1);
    return trace.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string SheetPart(const std::string& trace) {
    size_t at = trace.find("ASSEMBLY sheet");
    return at == std::string::npos ? std::string() : trace.substr(at);
}

// ---- names, markers, contour names -------------------------------------------------------------

TEST(CompositeNames, SetNamesThatMayStandInADefinitionName) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"", true},          {"ABC-1 x", true},   {"\xB1\xB2", true},  // half-width katakana
        {"\x82\xA0", true},  {"\x88\x9F", true},                       // hiragana, kanji
        {"AB\x82", true},                                              // a lead byte at the end is cut off
        {"A\x01", false},    {"A\x7F", false},    {"\x80", false},
        {"\x85\x40", false}, {"\xF0\x40", false}, {"\x82\x40", false},  // gaps between the ranges
        {"\x87\x90", true},  {"\xFC\xFC", true},  {"\xFD", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidSetName(c.name), c.valid) << c.name;
}

TEST(CompositeNames, ContourNamesAreBuiltAndTakenApart) {
    EXPECT_EQ(FormatContourName(12.5, "001"), "$$CONTOUR$$12.500000$$001");
    EXPECT_EQ(FormatContourName(-3.25, ""), "$$CONTOUR$$-3.250000$$");
    // A long name part is cut to 256 bytes without splitting a character.
    std::string kanji;
    for (int i = 0; i < 200; ++i) kanji += "\x88\x9F";
    EXPECT_EQ(FormatContourName(1, "A" + kanji), "$$CONTOUR$$1.000000$$A" + kanji.substr(0, 234));
    EXPECT_EQ(FormatContourName(1, "AB" + kanji), "$$CONTOUR$$1.000000$$AB" + kanji.substr(0, 232));

    struct Case {
        std::string name;
        bool marked;
        double height;
        std::string part;
    };
    const Case cases[] = {
        {"$$CONTOUR$$", true, 0, ""},
        {"$$CONTOUR$$12.50$$001", true, 12.5, "001"},
        {"$$CONTOUR$$7.25", true, 7.25, ""},
        {"$$CONTOUR$$3$$", true, 3, ""},
        {"X$$CONTOUR$$4$$A$$B", true, 4, "A$$B"},
        {"CONTOUR 12", false, 0, ""},
    };
    for (const Case& c : cases) {
        double h = -1;
        std::string part = "stale";
        EXPECT_EQ(ParseContourName(c.name, h, part), c.marked) << c.name;
        EXPECT_DOUBLE_EQ(h, c.height) << c.name;
        EXPECT_EQ(part, c.part) << c.name;
    }
}

TEST(CompositeNames, PointMarkerSymbols) {
    struct Case {
        int16_t number;
        bool marker;
        int code;
        double size;  // for a symbol of size 1
    };
    const Case cases[] = {{5999, false, 0, 0},  {6000, true, 1, 0.4},      {6002, true, 3, 0.4},
                          {6004, true, 5, 0.4}, {6005, true, 6, 1 / 2.89}, {6006, true, 7, 1 / 1.77},
                          {6007, false, 0, 0},  {12, false, 0, 0}};
    for (const Case& c : cases) {
        int code = 0;
        double factor = 0;
        ASSERT_EQ(SymbolMarker(c.number, code, factor), c.marker) << c.number;
        if (!c.marker) continue;
        EXPECT_EQ(code, c.code) << c.number;
        EXPECT_NEAR(factor, c.size, 1e-12) << c.number;
    }
}

// ---- whole runs ------------------------------------------------------------------------------------

class CompositeTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    std::string report = (root.DriveC() / "report.ini").string();
    DBCB cb{};
    int16_t next_name = 1;

    void SetUp() override {
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\T.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
        SET_GNAME_EX(cb, 2, "UNEQUAL");
        DEF_LAYER_EX(cb, 3, "B", 2, 2, 0, kUnequal);
        DB_ADD_LWIDTHINFO(cb, 0.13f, 1);
        DB_ADD_LWIDTHINFO(cb, 0.25f, 2);
        int16_t pens = 16;
        PUT_MODE_INF(cb, 1536, &pens, sizeof pens);
        for (int16_t c = 1; c <= 16; ++c)
            DB_PUT_COLORINFO(cb, c, {static_cast<uint8_t>(c * 15), static_cast<uint8_t>(255 - c * 15), 0, 0});
    }
    void TearDown() override {
        DB_CLOSE(cb);
        ::unsetenv("KARVO_SXFLIB_FAULT");
    }

    // The symbol sheet of the symbol folder (none when not called).
    void SymbolSheet(const std::vector<seat::Entry>& symbols) {
        root.WriteFile("programs/DRAWLINK.INI", "[DrawLink]\r\nQOB_SYMBOL_D=C:\\SYM\\\r\n");
        fs::create_directories(root.DriveC() / "SYM");
        seat::Files f = seat::MakeFiles(symbols);
        std::ofstream(root.DriveC() / "SYM" / "Symbseat.idx", std::ios::binary) << f.idx;
        std::ofstream(root.DriveC() / "SYM" / "Symbseat.dat", std::ios::binary) << f.dat;
    }

    int32_t Append(const shape_rec& r, const void* rest = nullptr, size_t n = 0) {
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        if (n) DB_PUT(cb, rest, static_cast<int32_t>(n));
        return Last();
    }
    int32_t Last() {
        DB_EOF(cb);
        int32_t number = 0;
        DB_RTN(cb, number);
        return number - 1;
    }
    int32_t Line(double x1, double y1, double x2, double y2, int16_t layer = 1, int16_t pen = 1,
                 bool member = false) {
        shape_rec r{};
        r.line.h = {static_cast<int16_t>(PKD_Line + (member ? PKD_MEMBER_OFFSET : 0)), layer, 1, pen};
        r.line.xs = x1, r.line.ys = y1, r.line.xe = x2, r.line.ye = y2;
        return Append(r);
    }
    // A set: a 16-byte name, a counted kind name at 20 (or a contour height
    // and set type), its members, and an extended name.
    int32_t Set(const std::string& name, const std::vector<int32_t>& members, const std::string& kind = "",
                float height = 0, int32_t type = 0, const std::string& exname = "", int16_t exkind = -3) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        std::memset(s.set_name, ' ', 16);
        std::memcpy(s.set_name, name.data(), std::min<size_t>(16, name.size()));
        if (!kind.empty()) {
            s.set_msg[0] = static_cast<char>(kind.size());
            std::memcpy(s.set_msg + 1, kind.data(), kind.size());
        } else {
            std::memcpy(s.set_msg, &height, 4);
            std::memcpy(s.set_msg + 4, &type, 4);
        }
        DB_EOF(cb);
        DB_PUT(cb, &s, sizeof s);
        if (!members.empty()) DB_PUT(cb, members.data(), static_cast<int32_t>(4 * members.size()));
        int32_t n = Last();
        if (!exname.empty()) {
            std::string block(2, '\0');
            int16_t len = static_cast<int16_t>(exname.size());
            std::memcpy(block.data(), &len, 2);
            block += exname;
            DB_PUT_PRIM_EXDATA(cb, n, exkind, block.data(), static_cast<int32_t>(block.size()));
        }
        return n;
    }
    int32_t Mark(int16_t number, double scale, double x, double y, int16_t layer = 1, bool member = false) {
        shape_rec r{};
        r.mark.h = {static_cast<int16_t>(PKD_MARK + (member ? PKD_MEMBER_OFFSET : 0)), layer, 1, 2};
        r.mark.mkno = number, r.mark.size = scale, r.mark.X = x, r.mark.y = y;
        return Append(r);
    }
    int32_t Symbol(int16_t number, double size, double x, double y, double angle = 0, int16_t layer = 1,
                   bool member = false) {
        shape_rec r{};
        r.usymbol.h = {static_cast<int16_t>(PKD_USymbol + (member ? PKD_MEMBER_OFFSET : 0)), layer, 1, 2};
        r.usymbol.size = size, r.usymbol.symno = number, r.usymbol.X = x, r.usymbol.y = y,
        r.usymbol.ang = angle;
        return Append(r);
    }
    // A parts definition of the given members (member records) and name.
    int32_t Block(const std::string& name, const std::vector<int32_t>& members) {
        int16_t number = next_name++;
        if (!name.empty()) DB_PUT_NAME_EX(cb, number, name);
        block_rec b{
            PKD_BLOCK, name.empty() ? int16_t{0} : number, static_cast<int32_t>(members.size()), 0, 0, 1, 1};
        DB_EOF(cb);
        DB_PUT(cb, &b, sizeof b);
        if (!members.empty()) DB_PUT(cb, members.data(), static_cast<int32_t>(4 * members.size()));
        return Last();
    }
    struct Placing {
        double x = 0, y = 0, degrees = 0, sx = 1, sy = 1;
        int16_t kind = 0, layer = 1, pen = 1;
        bool keep_pens = true, member = false;
    };
    int32_t Insert(int32_t defid, const Placing& p) {
        shape_rec r{};
        r.insert.h = {static_cast<int16_t>(PKD_INSERT + (p.member ? PKD_MEMBER_OFFSET : 0)), p.layer, 1,
                      p.pen};
        r.insert.kind = p.kind;
        r.insert.isDefClr = p.keep_pens ? 1 : 0;
        r.insert.defid = defid;
        r.insert.X = p.x, r.insert.y = p.y, r.insert.ang = p.degrees * sxfgeom::kDegToRad;
        r.insert.sclx = p.sx, r.insert.scly = p.sy;
        return Append(r);
    }

    // Saves the draft and converts it to T.SFC (format 1) or T.P21 (format
    // 2); the stand-in's trace.
    std::string Convert(int mode = 0, int expect = 0, SxfConverter** keep = nullptr, int format = 1) {
        EXPECT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
        converter = std::make_unique<SxfConverter>(
            nullptr, "C:\\T.DRF", format == 1 ? "C:\\T.SFC" : "C:\\T.P21", format, "", report);
        EXPECT_EQ(converter->ReadDraft(), 0);
        converter->MutableSettings().diff_scale_mode = mode;
        EXPECT_EQ(converter->WriteSxf(), expect);
        if (keep) *keep = converter.get();
        DB_OPEN_LONG(cb, "C:\\T.DRF");
        return sxf_test::ReadTrace();
    }
    std::string CheckerFaults(const char* file = "T.SFC") {
        return sxflib_test::SfcCheckerFaults(root.DriveC() / file, root.DriveC() / "check.txt");
    }
    // A text member without characters: it writes nothing.
    int32_t EmptyText() {
        shape_rec r{};
        r.string = {
            {static_cast<int16_t>(PKD_STRING + PKD_MEMBER_OFFSET), 1, 1, 1}, 5, 3, 1, 0, 0, 0, 0, 10, 0, 0};
        return Append(r);
    }
    // Parts `depth` levels deep, each definition placing the one below `fan`
    // times, the lowest holding `leaf`; one placement of the top on layer 1.
    void NestedParts(const std::string& name, int depth, int fan, int32_t leaf) {
        int32_t definition = Block(name, {leaf});
        for (int level = 1; level < depth; ++level) {
            std::vector<int32_t> members;
            for (int k = 0; k < fan; ++k)
                members.push_back(Insert(definition, Placing{k * 2.0, 0, 0, 1, 1, 0, 1, 1, true, true}));
            definition = Block(name, members);
        }
        Insert(definition, Placing{10, 10});
    }
    // The program's run of the draft (settings as `mode` gives) with a lower
    // bound on its output; its result, with the trace in `trace`.
    int RunBounded(const OutputBound& bound, int mode, std::string& trace, int format = 1) {
        EXPECT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
        fs::remove(report);
        CommandLine cl;
        cl.source = "C:\\T.DRF";
        cl.destination = format == 1 ? "C:\\T.SFC" : "C:\\T.P21";
        cl.report = report;
        cl.format = format;
        const int result = RunConversion(cl, [&](const CommandLine& c) {
            auto converter =
                std::make_unique<SxfConverter>(nullptr, c.source, c.destination, c.format, "", c.report);
            converter->MutableSettings().diff_scale_mode = mode;
            converter->SetOutputBound(bound);
            return converter;
        });
        DB_OPEN_LONG(cb, "C:\\T.DRF");
        trace = sxf_test::ReadTrace();
        return result;
    }
    // A run stopped at its bound: its code, the report's line, no file, and
    // never more records handed to the library than the bound allows.
    void ExpectStoppedAtTheBound(const OutputBound& bound, int result, int code, const std::string& trace) {
        EXPECT_EQ(result, code);
        EXPECT_EQ(Report("ERROR", "CODE"), std::to_string(code));
        EXPECT_EQ(Report("USER", "LIMIT_1"),
                  "SXFファイルへの出力が上限(図形" + std::to_string(bound.records) + "件、" +
                      std::to_string(bound.bytes) + "バイト、図形の書き込み" + std::to_string(bound.visits) +
                      "回)を超える為、変換を中止しました。");
        EXPECT_FALSE(fs::exists(root.DriveC() / "T.SFC"));
        EXPECT_LE(static_cast<int64_t>(Count(trace, "\nFEATURE ") + Count(trace, "\nASSEMBLY ")),
                  bound.records);
    }
    std::optional<std::string> Report(const std::string& section, const std::string& key) {
        return sxf_test::ReportValue(report, section, key);
    }
    std::string Section(const std::string& section) {
        win::Profile p;
        std::string all;
        if (!p.Load(report)) return all;
        for (int i = 1; i < 40; ++i) {
            for (const char* family : {"SET", "PARTS", "SYMBOL", "DIFSCALE", "RECURSION"}) {
                auto v = p.Get(section, std::string(family) + "_" + std::to_string(i));
                if (v) all += std::string(family) + "_" + std::to_string(i) + "=" + *v + "\n";
            }
        }
        return all;
    }

    std::unique_ptr<SxfConverter> converter;
};

TEST_F(CompositeTest, SetsBecomeDrawingGroupsUnderTheirNames) {
    int32_t a = Line(0, 0, 10, 0), b = Line(0, 5, 10, 5), c = Line(0, 9, 10, 9), d = Line(20, 0, 30, 0);
    int32_t e = Line(40, 0, 50, 0), f = Line(60, 0, 70, 0), g = Line(80, 0, 90, 0, 0);
    Set("X", {a}, "GROUPSET");
    Set("X", {b}, "GROUPSET");
    Set("Bad\x85\x40", {c}, "GROUPSET");
    Set("", {d}, "GROUPSET");  // blank: written member by member
    Set("LONG", {e}, "GROUPSET", 0, 0, "LONGER NAME");
    Set("OTHER", {f}, "GROUPSET", 0, 0, "NOT MINE");
    Set("EMPTY", {g}, "GROUPSET");  // its member (layer 0) writes nothing
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"X\" flag=3"), 1u);
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"X001\" flag=3"), 1u);
    EXPECT_NE(Definition(trace, "Group").find("FEATURE LINE"), std::string::npos);
    EXPECT_NE(Definition(trace, "LONGER NAME").find("start=40.000000,0.000000"), std::string::npos);
    EXPECT_NE(Definition(trace, "OTHER").find("start=60.000000,0.000000"), std::string::npos);
    const std::string sheet = SheetPart(trace);
    for (const char* name : {"X", "X001", "Group", "LONGER NAME", "OTHER"})
        EXPECT_EQ(Count(sheet, std::string("SFIG_LOCATE layer=0 name=\"") + name +
                                   "\" at=0.000000,0.000000 angle=0.000000 ratio=1.000000,1.000000"),
                  1u)
            << name;
    // The blank set's member stands on the sheet itself; the set whose
    // member writes nothing is neither defined (a reader rejects an empty
    // assembly) nor placed.
    EXPECT_NE(sheet.find("start=20.000000,0.000000 end=30.000000,0.000000"), std::string::npos) << sheet;
    EXPECT_EQ(Count(trace, "name=\"EMPTY\""), 0u) << trace;
    EXPECT_EQ(Report("USER", "SET_1"), "集合｢X｣を作図グループ｢X001｣へ名称を変更しました。");
    EXPECT_EQ(Report("USER", "SET_2"),
              "不正な集合名称｢Bad\x85\x40｣を作図グループ｢Group｣へ名称を変更しました。");
    EXPECT_FALSE(Report("USER", "SET_3")) << Section("USER");
}

TEST_F(CompositeTest, ExtendedNamesAreBoundedByTheBytesDeliveredAndCutOnACharacter) {
    struct Case {
        int16_t length;     // the length the block claims
        std::string bytes;  // what follows it
        std::string defined;
    };
    std::string kanji;
    for (int i = 0; i < 129; ++i) kanji += "\x88\x9F";  // 258 bytes
    const Case cases[] = {
        {1000, "LNAME-A", "LNAME-A"},                                     // claims more than it holds
        {3, "LNAME-B", "LNA"},                                            // holds more than it claims
        {-5, "LNAME-C", "LN"},                                            // no length: the set's own name
        {258, "LN" + kanji.substr(0, 256), "LN" + kanji.substr(0, 254)},  // cut before a split character
    };
    for (const Case& c : cases) {
        int32_t n = Set("LN", {Line(0, 0, 1, 1)}, "GROUPSET");
        std::string block(2, '\0');
        std::memcpy(block.data(), &c.length, 2);
        block += c.bytes;
        DB_PUT_PRIM_EXDATA(cb, n, -3, block.data(), static_cast<int32_t>(block.size()));
    }
    std::string trace = Convert();
    for (const Case& c : cases)
        EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"" + c.defined + "\" flag=3"), 1u)
            << c.defined.substr(0, 10);
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, NestedSetsAreDefinedInnerFirstAndPlacedOnce) {
    int32_t a = Line(0, 0, 10, 0), b = Line(0, 5, 10, 5);
    int32_t inner = Set("IN", {b}, "GROUPSET");
    Set("OUT", {a, inner}, "GROUPSET");
    std::string trace = Convert();
    size_t in = trace.find("sfig_org name=\"IN\""), out = trace.find("sfig_org name=\"OUT\"");
    ASSERT_NE(in, std::string::npos);
    ASSERT_NE(out, std::string::npos);
    EXPECT_LT(in, out);
    EXPECT_EQ(Count(Definition(trace, "OUT"), "SFIG_LOCATE layer=0 name=\"IN\""), 1u);
    EXPECT_EQ(Count(trace, "SFIG_LOCATE layer=0 name=\"IN\""), 1u);
    EXPECT_EQ(Count(SheetPart(trace), "SFIG_LOCATE layer=0 name=\"OUT\""), 1u);
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, ContourSetsAreNamedByHeightAndNumber) {
    const std::string word = "等高線";
    struct Case {
        float height;
        std::string exname;
        std::string defined;
    };
    const Case cases[] = {
        {12.5f, "", "$$CONTOUR$$12.500000$$001"},
        {12.5f, "", "$$CONTOUR$$12.500000$$002"},
        {12.5f, "$$CONTOUR$$12.50$$XY", "$$CONTOUR$$12.50$$XY"},
        {12.6f, "$$CONTOUR$$12.50$$XY", "$$CONTOUR$$12.600000$$XY"},
        {12.5f, "NO MARKER", "$$CONTOUR$$12.500000$$005"},
    };
    for (const Case& c : cases) {
        int32_t member = Line(0, c.height, 10, c.height);
        Set(word, {member}, "", c.height, 1, c.exname, -4);
    }
    std::string trace = Convert();
    for (const Case& c : cases) {
        EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"" + c.defined + "\" flag=3"), 1u) << c.defined;
        EXPECT_EQ(Count(trace, "SFIG_LOCATE layer=0 name=\"" + c.defined + "\""), 1u) << c.defined;
    }
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, MarksGetADefinitionEachAndAreDevelopedInsideParts) {
    Mark(12, 2, 10, 20);
    Mark(12, 2, 50, 20);
    Mark(2, 2, 100, 100, 3);  // on the layer group of unequal scales
    int32_t inner = Mark(2, 4, 1, 1, 1, true);
    int32_t block = Block("PM", {inner});
    Insert(block, Placing{200, 200});
    std::string trace = Convert();
    const std::string first = Definition(trace, "MARK012_001");
    EXPECT_EQ(Count(first, "FEATURE LINE"), 3u) << first;
    EXPECT_EQ(Count(Definition(trace, "MARK012_002"), "FEATURE LINE"), 3u);
    const std::string sheet = SheetPart(trace);
    EXPECT_EQ(Count(sheet, "name=\"MARK012_001\" at=0.000000,0.000000"), 1u);
    EXPECT_EQ(Count(sheet, "name=\"MARK012_002\" at=0.000000,0.000000"), 1u);
    // Mark 2 is a circle of radius 0.5: at scale 2 on the sheet (moved off
    // its group, developed without the group's scales) a circle of radius 1.
    EXPECT_NE(Definition(trace, "MARK002_001").find("center=100.000000,100.000000 r=1.000000"),
              std::string::npos)
        << Definition(trace, "MARK002_001");
    EXPECT_EQ(Count(sheet, "name=\"MARK002_001\""), 1u);
    EXPECT_EQ(Report("USER", "DIFSCALE_1"), "異縮尺層グループ上のマークを用紙定義に移行しました。");
    // Inside the parts: no definition of its own, its circle in the part.
    EXPECT_EQ(Count(trace, "MARK002_002"), 0u);
    EXPECT_NE(Definition(trace, "PM").find("center=1.000000,1.000000 r=2.000000"), std::string::npos);
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, MarksAndSymbolsMovedOffTheirSetsLayerGroupAreDefinedAndPlacedOnce) {
    int32_t line = Line(0, 0, 10, 0, 3);
    int32_t mark = Mark(2, 2, 100, 100, 3);
    int32_t symbol = Symbol(12, 2, 50, 50, 0, 3);
    Set("MS", {line, mark, symbol}, "GROUPSET");
    SymbolSheet({{12, "BM", 0, 0, {seat::Line(-1, 0, 1, 0)}}});
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "sfig_org name=\"MARK002_"), 1u);
    EXPECT_EQ(Count(trace, "sfig_org name=\"BM_"), 1u);
    EXPECT_EQ(Count(SheetPart(trace), "name=\"BM_001\" at="), 1u);
    EXPECT_EQ(Count(trace, "name=\"MARK002_001\" at="), 1u) << trace;
    EXPECT_EQ(Count(SheetPart(trace), "name=\"MARK002_001\" at="), 1u);
    EXPECT_EQ(Count(Definition(trace, "MS"), "FEATURE"), 1u);  // its line
    EXPECT_EQ(CheckerFaults(), "");
}

// A circled text in a plain set on the layer group of unequal scales: the
// set's definition moves it to the sheet and defines it there; when it comes
// round again as an entry of its own it is not defined a second time.
TEST_F(CompositeTest, CircledTextMovedOffItsSetsLayerGroupIsDefinedAndPlacedOnce) {
    shape_rec r{};
    r.cstring = {{PKD_CSTRING, 3, 1, 1}, 0, 10, 50, 50, 0};
    DB_EOF(cb);
    DB_WRITE_EX(cb, r);
    DB_STR_WRITE(cb, "AB");
    Set("S", {Last()}, "GROUPSET");
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "sfig_org name=\"CTEXT"), 1u) << trace;
    EXPECT_NE(Definition(trace, "CTEXT001").find("CIRCLE layer=1 color="), std::string::npos) << trace;
    EXPECT_NE(Definition(trace, "CTEXT001").find("center=50.000000,50.000000 r=5.000000"), std::string::npos)
        << trace;
    EXPECT_EQ(Count(trace, "FEATURE ELLIPSE"), 0u) << trace;
    EXPECT_EQ(Count(trace, "name=\"CTEXT001\" at="), 1u) << trace;
    EXPECT_EQ(Count(SheetPart(trace), "name=\"CTEXT001\" at=0.000000,0.000000"), 1u) << trace;
    EXPECT_EQ(Report("USER", "DIFSCALE_1"), "異縮尺層グループ上の円付き文字列を用紙定義に移行しました。");
    EXPECT_FALSE(Report("USER", "DIFSCALE_2"));
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, SymbolsAsPointMarkersGroupsAndStrokes) {
    SymbolSheet({{12, "BM", 0, 0, {seat::Line(-1, 0, 1, 0), seat::Point(0, 0), seat::Circle(0, 0, 1)}},
                 {20, "NIL", 0, 0, {}}});
    Symbol(6005, 2.89, 1, 1);
    Symbol(6006, 1.77, 2, 2);
    Symbol(6002, 1, 3, 3);
    Symbol(12, 2, 10, 10);
    Symbol(12, 3, 20, 10);
    Symbol(20, 1, 30, 10);
    Symbol(99, 2, 40, 10);
    int32_t inner = Symbol(12, 1, 5, 5, 0, 1, true);
    int32_t block = Block("PS", {inner});
    Insert(block, Placing{100, 100});
    std::string trace = Convert();
    const std::string sheet = SheetPart(trace);
    EXPECT_NE(sheet.find("x=1.000000 y=1.000000 code=6 angle=0.000000 scale=1.000000"), std::string::npos);
    EXPECT_NE(sheet.find("x=2.000000 y=2.000000 code=7 angle=0.000000 scale=1.000000"), std::string::npos);
    EXPECT_NE(sheet.find("x=3.000000 y=3.000000 code=3 angle=0.000000 scale=0.400000"), std::string::npos);
    // Each symbol 12 its own definition of its placed strokes.
    const std::string one = Definition(trace, "BM_001"), two = Definition(trace, "BM_002");
    EXPECT_NE(one.find("start=8.000000,10.000000 end=12.000000,10.000000"), std::string::npos) << one;
    EXPECT_NE(one.find("x=10.000000 y=10.000000 code=3 angle=0.000000 scale=0.100000"), std::string::npos)
        << one;
    EXPECT_NE(two.find("center=20.000000,10.000000 r=3.000000"), std::string::npos) << two;
    // No strokes: neither defined (a reader rejects an empty assembly) nor
    // placed, and not told as converted.
    EXPECT_EQ(Count(trace, "NIL_"), 0u) << trace;
    for (const char* name : {"BM_001", "BM_002", "SYMBOL_001"})
        EXPECT_EQ(Count(sheet, std::string("name=\"") + name + "\" at=0.000000,0.000000"), 1u) << name;
    EXPECT_NE(Definition(trace, "SYMBOL_001").find("center=40.000000,10.000000 r=1.000000"),
              std::string::npos);
    // Inside the parts: stroke by stroke.
    EXPECT_EQ(Count(trace, "BM_003"), 0u);
    EXPECT_NE(Definition(trace, "PS").find("start=4.000000,5.000000 end=6.000000,5.000000"),
              std::string::npos);
    const std::string user = Section("USER");
    EXPECT_NE(user.find("シンボル｢12.BM｣を作図グループ｢BM_001｣に変換しました。"), std::string::npos) << user;
    EXPECT_NE(user.find("シンボル｢99｣はパターン未登録の為無視しました。"), std::string::npos) << user;
    EXPECT_EQ(user.find("NIL"), std::string::npos) << user;
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, SymbolsOnUnequalScalesAreDefinedUnscaledAndPlacedOnTheSheet) {
    SymbolSheet({{12, "BM", 0, 0, {seat::Line(-1, 0, 1, 0)}}});
    Symbol(12, 2, 10, 10, 0, 3);
    Symbol(12, 2, 30, 10, 0, 3);
    std::string trace = Convert();
    // The group's x scale of 2 does not reach the strokes.
    EXPECT_NE(Definition(trace, "BM_001").find("start=8.000000,10.000000 end=12.000000,10.000000"),
              std::string::npos)
        << trace;
    EXPECT_NE(Definition(trace, "BM_002").find("start=28.000000,10.000000 end=32.000000,10.000000"),
              std::string::npos)
        << trace;
    const std::string sheet = SheetPart(trace);
    EXPECT_EQ(Count(sheet, "name=\"BM_001\" at=0.000000,0.000000"), 1u) << sheet;
    EXPECT_EQ(Count(sheet, "name=\"BM_002\" at=0.000000,0.000000"), 1u) << sheet;
    EXPECT_EQ(Report("USER", "DIFSCALE_1"), "異縮尺層グループ上のシンボルを用紙定義に移行しました。");
    EXPECT_FALSE(Report("USER", "DIFSCALE_2"));
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, WithoutASymbolSheetOnlyPointMarkersAreWrittenAndSaidOnce) {
    Symbol(12, 2, 10, 10);
    Symbol(13, 2, 20, 10);
    Symbol(6000, 1, 3, 3);
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "FEATURE POINT_MARKER"), 1u);
    EXPECT_EQ(Count(trace, "sfig_org"), 0u);
    EXPECT_EQ(Report("USER", "SYMBOL_1"), "シンボルシートが無い為、シンボルを出力しませんでした。");
    EXPECT_FALSE(Report("USER", "SYMBOL_2"));
}

TEST_F(CompositeTest, PartsAreDefinedOncePerDefinitionAndPlacedAsOftenAsPlaced) {
    int32_t m1 = Line(0, 0, 1, 0, 1, 1, true);
    int32_t named = Block("P", {m1});
    int32_t m2 = Line(0, 0, 2, 0, 1, 1, true);
    int32_t unnamed = Block("", {m2});
    int32_t m3 = Line(0, 0, 3, 0, 1, 1, true);
    int32_t unnamed2 = Block("", {m3});
    int32_t m4 = Line(0, 0, 4, 0, 1, 1, true);
    int32_t clash = Block("P", {m4});
    Insert(named, Placing{10, 10});
    Insert(named, Placing{20, 10, 90, 2, 1});
    Insert(unnamed, Placing{30, 10});
    Insert(unnamed2, Placing{40, 10});
    Insert(clash, Placing{50, 10, 0, 1, 1, 1});  // kind 1: layer code 0
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"P\" flag=4"), 1u);
    EXPECT_NE(Definition(trace, "P").find("start=0.000000,0.000000 end=1.000000,0.000000"),
              std::string::npos);
    const std::string sheet = SheetPart(trace);
    EXPECT_EQ(
        Count(sheet,
              "SFIG_LOCATE layer=1 name=\"P\" at=10.000000,10.000000 angle=0.000000 ratio=1.000000,1.000000"),
        1u)
        << sheet;
    EXPECT_EQ(
        Count(
            sheet,
            "SFIG_LOCATE layer=1 name=\"P\" at=20.000000,10.000000 angle=90.000000 ratio=2.000000,1.000000"),
        1u)
        << sheet;
    EXPECT_EQ(Count(sheet, "name=\"Parts\" at=30.000000,10.000000"), 1u);
    EXPECT_EQ(Count(sheet, "name=\"Parts001\" at=40.000000,10.000000"), 1u);
    EXPECT_EQ(Count(sheet, "SFIG_LOCATE layer=0 name=\"P001\" at=50.000000,10.000000"), 1u);
    const std::string user = Section("USER");
    EXPECT_NE(user.find("名称無しパーツに作図部品｢Parts｣の名称で追加しました。"), std::string::npos) << user;
    EXPECT_NE(user.find("名称無しパーツに作図部品｢Parts001｣の名称で追加しました。"), std::string::npos)
        << user;
    EXPECT_NE(user.find("パーツ｢P｣を作図部品｢P001｣へ名称を変更しました。"), std::string::npos) << user;
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, MembersTakeThePartsPenUnlessTheyKeepTheirOwn) {
    int32_t own = Line(0, 0, 1, 0, 1, 3, true);
    int32_t takes = Block("TAKES", {own});
    int32_t own2 = Line(0, 0, 1, 0, 1, 3, true);
    int32_t keeps = Block("KEEPS", {own2});
    Line(0, 50, 1, 50, 1, 3);  // pen 3 and pen 5 on the sheet, for their colour codes
    Line(0, 60, 1, 60, 1, 5);
    Placing p{10, 10};
    p.pen = 5;
    p.keep_pens = false;
    Insert(takes, p);
    p.keep_pens = true;
    Insert(keeps, p);
    std::string trace = Convert();
    std::smatch m3, m5;
    ASSERT_TRUE(std::regex_search(trace, m3,
                                  std::regex("color=(\\d+) type=\\d+ width=\\d+ start=0.000000,50.000000")));
    ASSERT_TRUE(std::regex_search(trace, m5,
                                  std::regex("color=(\\d+) type=\\d+ width=\\d+ start=0.000000,60.000000")));
    ASSERT_NE(m3[1].str(), m5[1].str());
    EXPECT_NE(Definition(trace, "TAKES").find("color=" + m5[1].str() + " "), std::string::npos) << trace;
    EXPECT_NE(Definition(trace, "KEEPS").find("color=" + m3[1].str() + " "), std::string::npos) << trace;
}

// Members a placement writes itself (a temporary parts dissolved under MODE
// 2, a parts whose definition the library refused) take the parts' pen as a
// definition's members do: pen 7, which nothing else uses, is never
// registered, and the line comes out in pen 5's colour instead of being
// refused. The same holds for the members of a parts nested in it.
class PlacedMembersTest : public CompositeTest {
protected:
    void Check(const std::string& name, int mode) {
        int32_t inner = Line(0, 0, 1, 0, 1, 1, true);
        int32_t nested = Block("N", {inner});
        Placing np{2, 0};
        np.member = true;
        int32_t m = Line(0, 0, 1, 0, 1, 7, true);
        int32_t block = Block(name, {m, Insert(nested, np)});
        Placing p{10, 10};
        p.pen = 5;
        p.keep_pens = false;
        Insert(block, p);
        std::string trace = Convert(mode);
        // Pen 5 is colour 5 (75, 180, 0), the table's only colour.
        std::smatch colour;
        ASSERT_TRUE(
            std::regex_search(trace, colour, std::regex("TABLE user_defined_colour code=(\\d+) rgb=75,180,0")))
            << trace;
        EXPECT_EQ(Count(trace, "TABLE user_defined_colour"), 1u) << trace;
        const std::string line = "FEATURE LINE layer=1 color=" + colour[1].str() + " ";
        EXPECT_EQ(Count(trace, line), 2u) << trace;
        EXPECT_EQ(Count(trace, "FEATURE LINE"), 2u) << trace;
        EXPECT_NE(trace.find("start=10.000000,10.000000 end=11.000000,10.000000"), std::string::npos) << trace;
        for (int i = 1; auto l = Report("LIBRARY", std::to_string(i)); ++i)
            EXPECT_EQ(l->find("LINE"), std::string::npos) << *l;
        EXPECT_EQ(CheckerFaults(), "");
    }
};

TEST_F(PlacedMembersTest, DissolvedTemporaryParts) { Check(kTempPartsName, 2); }

TEST_F(PlacedMembersTest, RefusedDefinition) {
    ::setenv("KARVO_SXFLIB_FAULT", "figure=-5", 1);
    Check("P", 0);
}

TEST_F(CompositeTest, UnequalScalesTurnRatiosAndMoveOddAnglesToTheSheet) {
    int32_t m = Line(0, 0, 1, 0, 1, 1, true);
    int32_t block = Block("Q", {m});
    Insert(block, Placing{10, 10, 0, 1, 1, 0, 3});
    Insert(block, Placing{20, 10, 90, 1, 1, 0, 3});
    Insert(block, Placing{30, 10, 30, 1, 1, 0, 3});
    Insert(block, Placing{40, 10, 30, 1, 1, 0, 3});
    std::string trace = Convert();
    size_t sheet_at = trace.find("ASSEMBLY sheet");
    const std::string group = trace.substr(0, sheet_at), sheet = trace.substr(sheet_at);
    EXPECT_NE(group.find("name=\"Q\" at=20.000000,10.000000 angle=0.000000 ratio=2.000000,1.000000"),
              std::string::npos)
        << group;
    EXPECT_NE(group.find("name=\"Q\" at=40.000000,10.000000 angle=90.000000 ratio=1.000000,2.000000"),
              std::string::npos)
        << group;
    // At 30 degrees: placed on the sheet with the sheet's transforms.
    EXPECT_NE(sheet.find("name=\"Q\" at=30.000000,10.000000 angle=30.000000 ratio=1.000000,1.000000"),
              std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("name=\"Q\" at=40.000000,10.000000 angle=30.000000"), std::string::npos) << sheet;
    EXPECT_EQ(Report("USER", "DIFSCALE_1"),
              "異縮尺層グループ上の配置角度 0°、90°、180°、270°以外の作図部品を用紙定義に移行しました。");
    EXPECT_FALSE(Report("USER", "DIFSCALE_2"));
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, TemporaryPartsAreDissolvedOnlyUnderModeTwoWhenRegular) {
    int32_t m = Line(0, 0, 1, 0, 1, 1, true);
    int32_t straight = Block(kTempPartsName, {m});
    int32_t m2 = Line(0, 0, 1, 0, 1, 1, true);
    int32_t turned = Block(kTempPartsName, {m2});
    int32_t at0 = Insert(straight, Placing{10, 10, 0, 1, 2, 0, 3});
    int32_t at45 = Insert(turned, Placing{20, 10, 45, 1, 1, 0, 3});
    SxfConverter* c = nullptr;
    std::string trace = Convert(2, 0, &c);
    // At 0 degrees with equal ratios (x 1 * 2, y 2 * 1): its line stands in
    // the sub-figure where the placement puts it.
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"" + std::string(kTempPartsName) + "\""), 1u);
    EXPECT_NE(trace.find("start=20.000000,10.000000 end=22.000000,10.000000"), std::string::npos) << trace;
    EXPECT_EQ(Report("DEVELOPER", "DIFSCALE_1"), "異縮尺層グループ上の仮パーツを除去しました。");
    EXPECT_EQ(Report("DEVELOPER", "DIFSCALE_2"),
              "異縮尺層グループ上の仮パーツで除去できないものがありました。");
    // The placement transforms of the dissolved one: only under MODE 2.
    AffineTransform f, u;
    c->GetTempPartsTransform(at0, f, u);
    sxfgeom::Point p = sxfgeom::ApplyTransform(f, {1, 0});
    EXPECT_NEAR(p.x, 22, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
    c->GetTempPartsTransform(at45, f, u);
    EXPECT_EQ(sxfgeom::ApplyTransform(f, {1, 0}).x, 1);
    c->MutableSettings().diff_scale_mode = 0;
    c->GetTempPartsTransform(at0, f, u);
    EXPECT_EQ(sxfgeom::ApplyTransform(f, {1, 0}).x, 1);
    EXPECT_EQ(CheckerFaults(), "");
}

// Temporary parts dissolved under MODE 2 write their members once for every
// placement of every level: 4 levels of 10 give 1,000 lines. A bound below
// what they write stops the run in its step (the sheet), one above lets it
// convert whole.
TEST_F(CompositeTest, NestedTemporaryPartsStopAtTheRunsBound) {
    NestedParts(kTempPartsName, 4, 10, Line(0, 0, 1, 0, 1, 1, true));
    struct Case {
        const char* what;
        OutputBound bound;
        int result;
    };
    const Case cases[] = {
        {"within every bound", {2000, 1 << 20, 10000}, 0},
        {"records", {500, 1 << 20, 10000}, SXF_WRITE_SHEET},
        {"bytes", {2000, 50000, 10000}, SXF_WRITE_SHEET},
        {"element writes", {2000, 1 << 20, 2500}, SXF_WRITE_SHEET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string trace;
        const int result = RunBounded(c.bound, 2, trace);
        if (c.result != 0) {
            ExpectStoppedAtTheBound(c.bound, result, c.result, trace);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Count(trace, "FEATURE LINE "), 1000u);
        EXPECT_FALSE(Report("USER", "LIMIT_1"));
        EXPECT_EQ(CheckerFaults(), "");
    }
}

// The run's bound grows with the draft: 300 lines need more than a fixed
// bound of 100 records and 20,000 bytes (the P21 form three times the bytes
// of the SFC form) and are written whole in both forms; temporary parts that
// multiply one line a thousandfold on top of them still pass it and stop.
TEST_F(CompositeTest, TheRunsBoundGrowsWithTheDraftsOwnRecords) {
    for (int i = 0; i < 300; ++i) Line(0, i, 10, i);
    const OutputBound fixed{100, 20000, 200};
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        std::string trace;
        EXPECT_EQ(RunBounded(fixed, 0, trace, format), 0);
        EXPECT_EQ(Count(trace, "FEATURE LINE "), 300u);
        EXPECT_FALSE(Report("USER", "LIMIT_1"));
    }
    const OutputBound need = DraftRecordNeed(0, 2);
    EXPECT_EQ(need.bytes, 3 * DraftRecordNeed(0, 1).bytes);
    EXPECT_GE(need.bytes, FeatureBytes("LINE", nullptr, 2));
    NestedParts(kTempPartsName, 4, 10, Line(0, 0, 1, 0, 1, 1, true));
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        std::string trace;
        EXPECT_EQ(RunBounded(fixed, 2, trace, format), SXF_WRITE_SHEET);
        // The bound told is the grown one: at least twice the 300 lines' need
        // (the digits of the text are its three numbers; no CP932 byte is one).
        const std::string limit = Report("USER", "LIMIT_1").value_or("");
        std::vector<int64_t> told;
        for (size_t i = 0; i < limit.size();) {
            if (limit[i] < '0' || limit[i] > '9') {
                ++i;
                continue;
            }
            size_t end = limit.find_first_not_of("0123456789", i);
            if (end == std::string::npos) end = limit.size();
            told.push_back(std::stoll(limit.substr(i, end - i)));
            i = end;
        }
        const OutputBound one = DraftRecordNeed(0, format);
        ASSERT_EQ(told.size(), 3u) << limit;
        EXPECT_GE(told[0], 2 * 300 * one.records);
        EXPECT_GE(told[1], 2 * 300 * one.bytes);
        EXPECT_GE(told[2], 4 * 300 * one.visits);
        EXPECT_LT(told[0], 1000);
        EXPECT_LE(static_cast<int64_t>(Count(trace, "\nFEATURE ") + Count(trace, "\nASSEMBLY ")), told[0]);
        EXPECT_FALSE(fs::exists(root.DriveC() / (format == 1 ? "T.SFC" : "T.P21")));
    }
}

// Dissolved temporary parts are written member by member at each
// placement, so that nested ones multiply the element writes even where
// they write nothing: the bound on element writes stops them too.
TEST_F(CompositeTest, NestedPartsThatWriteNothingStopAtTheRunsBound) {
    NestedParts(kTempPartsName, 5, 10, EmptyText());
    std::string trace;
    const OutputBound few{1000, 1 << 20, 1000};
    ExpectStoppedAtTheBound(few, RunBounded(few, 2, trace), SXF_WRITE_FIGURES, trace);
    EXPECT_EQ(RunBounded({1000, 1 << 20, 100000}, 2, trace), 0);
    EXPECT_EQ(Report("USER", "SHEET_1"), "出力できる図形が無い為、図形の無い用紙を出力しました。");
}

// Parts that are not dissolved and write nothing are left out once, with
// every placement of them at every level: nested ones no longer multiply
// the element writes, and the bound that stops the dissolved ones above
// lets them end.
TEST_F(CompositeTest, NestedPartsThatWriteNothingAreLeftOutOnce) {
    NestedParts("E", 5, 10, EmptyText());
    std::string trace;
    EXPECT_EQ(RunBounded({1000, 1 << 20, 1000}, 0, trace), 0);
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org"), 0u) << trace;
    EXPECT_EQ(Count(trace, "SFIG_LOCATE"), 0u) << trace;
    std::string told;
    for (int level = 1; level <= 5; ++level)
        told += "PARTS_" + std::to_string(level) +
                "=パーツ｢E｣は出力できる図形が無い為、作図部品とその配置を出力しませんでした。\n";
    EXPECT_EQ(Section("USER"), told);
    EXPECT_EQ(Report("USER", "SHEET_1"), "出力できる図形が無い為、図形の無い用紙を出力しました。");
}

// Definitions that would hold nothing. A parts that draws nothing (members
// that write nothing, no members, or only parts that draw nothing) is left
// out with every placement of it and told once; the rest of the drawing
// converts. The library is never handed a definition without a feature (it
// would leave one out itself, with a line in its log), and the SFC and P21
// files pass the checker.
class EmptyDefinitionTest : public CompositeTest {
protected:
    struct Expected {
        std::vector<std::string> told;     // the [USER] lines of parts, in order
        std::vector<std::string> defined;  // the definitions written, in order
        size_t lines;                      // LINE features in all
    };
    void Check(const Expected& e) {
        std::string told;
        for (size_t i = 0; i < e.told.size(); ++i)
            told += "PARTS_" + std::to_string(i + 1) + "=" + e.told[i] + "\n";
        for (int format : {1, 2}) {
            SCOPED_TRACE(format == 1 ? "SFC" : "P21");
            fs::remove(report);
            const std::string trace = Convert(0, 0, nullptr, format);
            std::vector<std::string> defined;
            std::smatch m;
            for (auto at = trace.cbegin(); std::regex_search(
                     at, trace.cend(), m, std::regex("ASSEMBLY sfig_org name=\"([^\"]*)\"[^\n]*\n(\\w+)"));
                 at = m[0].second) {
                defined.push_back(m[1].str());
                EXPECT_EQ(m[2].str(), "FEATURE") << m[1].str() << " holds nothing";
            }
            EXPECT_EQ(defined, e.defined) << trace;
            std::smatch placed;
            for (auto at = trace.cbegin(); std::regex_search(
                     at, trace.cend(), placed, std::regex("SFIG_LOCATE [^\n]*name=\"([^\"]*)\""));
                 at = placed[0].second)
                EXPECT_NE(std::find(e.defined.begin(), e.defined.end(), placed[1].str()), e.defined.end())
                    << placed[1].str() << " is placed";
            EXPECT_EQ(Count(trace, "FEATURE LINE "), e.lines) << trace;
            EXPECT_EQ(Section("USER"), told);
            EXPECT_FALSE(Report("USER", "REFUSED_1"));
            for (int i = 1; auto l = Report("LIBRARY", std::to_string(i)); ++i)
                EXPECT_EQ(l->find("left out"), std::string::npos) << *l;
            EXPECT_EQ(CheckerFaults(format == 1 ? "T.SFC" : "T.P21"), "");
        }
        EXPECT_EQ(sxflib_test::PairCheckerFaults(root.DriveC() / "T.SFC", root.DriveC() / "T.P21",
                                                 root.DriveC() / "pair.txt"),
                  "");
    }
    static std::string LeftOut(const std::string& name) {
        return "パーツ｢" + name + "｣は出力できる図形が無い為、作図部品とその配置を出力しませんでした。";
    }
    Placing Member() {
        Placing p{1, 1};
        p.member = true;
        return p;
    }
};

TEST_F(EmptyDefinitionTest, PlacedTwice) {
    int32_t empty = Block("E", {EmptyText()});
    Insert(empty, Placing{10, 10});
    Insert(empty, Placing{20, 10});
    Line(0, 0, 10, 0);
    Check({{LeftOut("E")}, {}, 1});
}

TEST_F(EmptyDefinitionTest, HoldingOnlyAnEmptyParts) {
    int32_t empty = Block("E", {EmptyText()});
    Insert(Block("O", {Insert(empty, Member())}), Placing{10, 10});
    Line(0, 0, 10, 0);
    Check({{LeftOut("E"), LeftOut("O")}, {}, 1});
}

TEST_F(EmptyDefinitionTest, HoldingALineBesideAnEmptyParts) {
    int32_t empty = Block("E", {EmptyText()});
    int32_t parts = Block("M", {Line(0, 0, 1, 0, 1, 1, true), Insert(empty, Member())});
    Insert(parts, Placing{10, 10});
    Insert(parts, Placing{20, 10});
    Line(0, 0, 10, 0);
    Check({{LeftOut("E")}, {"M"}, 2});
}

// The set or the layer group that holds nothing but such a placement draws
// nothing either, and is neither defined nor placed.
TEST_F(EmptyDefinitionTest, AloneInASetOrOnALayerGroup) {
    int32_t empty = Block("E", {EmptyText()});
    Set("S", {Insert(empty, Placing{10, 10})}, "GROUPSET");
    Insert(empty, Placing{10, 10, 0, 1, 1, 0, 3});  // layer 3: layer group 2
    Line(0, 0, 10, 0);
    Check({{LeftOut("E")}, {}, 1});
}

// A circled text of size 0 (no circle, and no box for its text) is not
// defined or placed either.
TEST_F(EmptyDefinitionTest, CircledTextOfSizeZero) {
    shape_rec r{};
    r.cstring = {{PKD_CSTRING, 1, 1, 1}, 0, 0, 50, 50, 0};
    DB_EOF(cb);
    DB_WRITE_EX(cb, r);
    DB_STR_WRITE(cb, "AB");
    Line(0, 0, 10, 0);
    Check({{}, {}, 1});
}

// An unnamed one is told by the number of its definition; one without
// members draws nothing either. A later parts may take the name an empty
// one would have had.
TEST_F(EmptyDefinitionTest, UnnamedOrWithoutMembers) {
    int32_t unnamed = Block("", {EmptyText()});
    Insert(unnamed, Placing{10, 10});
    Insert(Block("N", {}), Placing{20, 10});
    Insert(Block("", {Line(0, 0, 1, 0, 1, 1, true)}), Placing{30, 10});
    Check({{"名称無しパーツ｢" + std::to_string(unnamed) +
                "｣は出力できる図形が無い為、作図部品とその配置を出力しませんでした。",
            LeftOut("N"), "名称無しパーツに作図部品｢Parts｣の名称で追加しました。"},
           {"Parts"},
           1});
}

// Clothoids of a large parameter are sampled 100,000 times each: a few of
// them pass a bound of bytes that one of them stays within.
TEST_F(CompositeTest, LongClothoidsStopAtTheRunsBoundOfBytes) {
    for (int i = 0; i < 3; ++i) {
        shape_rec r{};
        r.clothoid.h = {PKD_CLOTHOID, 1, 1, 1};
        r.clothoid.param = 1e6;
        r.clothoid.sy = i;
        r.clothoid.er = 1e6;
        r.clothoid.ex = 1e6, r.clothoid.ey = i + 1e5;
        Append(r);
    }
    std::string trace;
    const OutputBound bytes{1000, 4 << 20, 1000};
    ExpectStoppedAtTheBound(bytes, RunBounded(bytes, 0, trace), SXF_WRITE_SHEET, trace);
    EXPECT_EQ(Count(trace, "FEATURE POLYLINE "), 1u) << trace.substr(0, 2000);
}

TEST_F(CompositeTest, TemporaryPartsAreKeptUnderOtherModes) {
    int32_t m = Line(0, 0, 1, 0, 1, 1, true);
    int32_t block = Block(kTempPartsName, {m});
    Insert(block, Placing{10, 10, 0, 1, 2, 0, 3});
    std::string trace = Convert(0);
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"" + std::string(kTempPartsName) + "\" flag=4"), 1u);
    EXPECT_FALSE(Report("DEVELOPER", "DIFSCALE_1"));
}

// A member whose pen the draft does not know takes the colour of the layer
// its parts gives it; a parts on a layer the draft does not define gives
// none, and predefined black stands in.
TEST_F(CompositeTest, UnknownPenUnderAPartsOfNoLayerIsDrawnInBlack) {
    int32_t m = Line(0, 0, 1, 0, 1, 0, true);
    Insert(Block("P", {m}), Placing{10, 10, 0, 1, 1, 0, 9});
    std::string trace = Convert();
    const std::string definition = Definition(trace, "P");
    EXPECT_NE(trace.find("TABLE pre_defined_colour code=1 name=\"black\""), std::string::npos) << trace;
    EXPECT_NE(definition.find("FEATURE LINE layer=1 color=1 "), std::string::npos) << definition;
}

TEST_F(CompositeTest, PartsThatHoldThemselvesFinish) {
    // The member placement (record n) places the definition (record n + 1)
    // that holds it.
    int32_t line = Line(0, 0, 1, 0, 1, 1, true);
    Placing inner{5, 5};
    inner.member = true;
    int32_t self = Insert(line + 2, inner);
    int32_t block = Block("SELF", {line, self});
    ASSERT_EQ(block, line + 2);
    Insert(block, Placing{10, 10});
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"SELF\" flag=4"), 1u);
    const std::string dev = Section("DEVELOPER");
    EXPECT_NE(dev.find("パーツ｢SELF｣が自身を含む為、内側の参照を出力しませんでした。"), std::string::npos)
        << dev;
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, SetsThatHoldEachOtherFinish) {
    int32_t a = Line(0, 0, 10, 0), b = Line(0, 5, 10, 5);
    // Set n holds set n + 1 and the other way round.
    int32_t first = Set("S1", {a, Last() + 2}, "GROUPSET");
    Set("S2", {b, first}, "GROUPSET");
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "FEATURE LINE"), 2u) << trace;
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, DeepNestingWithinTheBoundIsWritten) {
    int32_t inner = Set("S", {Line(0, 0, 1, 1)}, "GROUPSET");
    for (int i = 1; i < 150; ++i) inner = Set("S", {inner}, "GROUPSET");
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org"), 150u);
    EXPECT_EQ(Section("DEVELOPER"), "");
    EXPECT_EQ(CheckerFaults(), "");
}

TEST_F(CompositeTest, NestingPastTheBoundEndsTheStepInsteadOfRunningOutOfStack) {
    int32_t inner = Set("S", {Line(0, 0, 1, 1)}, "GROUPSET");
    for (int i = 1; i < 5000; ++i) inner = Set("S", {inner}, "GROUPSET");
    Convert(0, SXF_WRITE_FIGURES);
    EXPECT_EQ(Report("DEVELOPER", "RECURSION_1"), "集合｢S｣の入れ子が200段を超える為、変換を中止しました。");
}

TEST_F(CompositeTest, ARefusedDefinitionLeavesNoPlacementNamingIt) {
    SymbolSheet({{12, "BM", 0, 0, {seat::Line(-1, 0, 1, 0)}}});
    int32_t a = Line(0, 0, 10, 0);
    Set("X", {a}, "GROUPSET");
    Mark(2, 2, 10, 20);
    Symbol(12, 2, 30, 30);
    int32_t m = Line(0, 0, 1, 0, 1, 1, true);
    int32_t block = Block("P", {m});
    Insert(block, Placing{50, 50});
    ::setenv("KARVO_SXFLIB_FAULT", "figure=-5", 1);
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "SFIG_LOCATE"), 0u) << trace;
    EXPECT_EQ(Count(trace, "sfig_org"), 0u);
    const std::string sheet = SheetPart(trace);
    EXPECT_NE(sheet.find("start=0.000000,0.000000 end=10.000000,0.000000"),
              std::string::npos);                                                       // the set's member
    EXPECT_NE(sheet.find("center=10.000000,20.000000 r=1.000000"), std::string::npos);  // the mark
    EXPECT_NE(sheet.find("start=28.000000,30.000000 end=32.000000,30.000000"),
              std::string::npos);  // the symbol
    EXPECT_NE(sheet.find("start=50.000000,50.000000 end=51.000000,50.000000"),
              std::string::npos);  // the parts
    EXPECT_EQ(CheckerFaults(), "");
}

// What the library refused is told in [USER] too, with the count (here the
// definitions of the set and of the parts); the run still succeeds, its
// members written directly.
TEST_F(CompositeTest, RefusalsOfTheLibraryAreCountedForTheUser) {
    Set("X", {Line(0, 0, 10, 0)}, "GROUPSET");
    Insert(Block("P", {Line(0, 0, 1, 0, 1, 1, true)}), Placing{50, 50});
    ::setenv("KARVO_SXFLIB_FAULT", "figure=-5", 1);
    std::string trace = Convert();
    EXPECT_EQ(Count(trace, "FEATURE LINE"), 2u) << trace;
    EXPECT_EQ(Report("USER", "REFUSED_1"),
              "SXFライブラリが2件のデータの書き込みを拒否しました。詳細は[LIBRARY]を参照してください。");
    EXPECT_FALSE(Report("USER", "REFUSED_2"));
}

TEST_F(CompositeTest, ARunWithoutRefusalsSaysNothingOfThem) {
    Set("X", {Line(0, 0, 10, 0)}, "GROUPSET");
    Convert();
    EXPECT_FALSE(Report("USER", "REFUSED_1"));
}

// ---- mark primitives and placement ratios on their own -----------------------------------------

class CompositeUnitTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    std::unique_ptr<SxfConverter> conv = std::make_unique<SxfConverter>(
        nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", (root.DriveC() / "report.ini").string());
    std::vector<std::pair<std::string, std::vector<unsigned char>>> out;

    void SetUp() override {
        conv->SetFeatureSink([this](const char* name, void* record) {
            size_t n = std::string(name) == "CIRCLE"         ? sizeof(SxfCircleFeature)
                       : std::string(name) == "POINT_MARKER" ? sizeof(SxfPointMarkerFeature)
                       : std::string(name) == "LINE"         ? sizeof(SxfLineFeature)
                       : std::string(name) == "ARC"          ? sizeof(SxfArcFeature)
                                                             : 0;
            const auto* b = static_cast<const unsigned char*>(record);
            out.emplace_back(name, std::vector<unsigned char>(b, b + n));
            return 0;
        });
    }
    template <typename T>
    T At(size_t i) {
        T t{};
        EXPECT_EQ(out.at(i).second.size(), sizeof t);
        std::memcpy(&t, out.at(i).second.data(), std::min(sizeof t, out.at(i).second.size()));
        return t;
    }
};

TEST_F(CompositeUnitTest, MarkPrimitivesArePlacedByTheMarksOwnTransform) {
    CadMark mark(9);
    mark.SetConverter(conv.get());
    mark.scale = 2, mark.x = 10, mark.y = 20;
    const AffineTransform d = mark.MarkTransform();
    struct Case {
        MarkPrimitive prim;
        const char* feature;
        double a, b, c;  // circle centre and radius; marker position and scale
    };
    const Case cases[] = {
        {{4, {1, 2, 3}}, "CIRCLE", 12, 24, 6},
        {{1, {1, 1}}, "POINT_MARKER", 12, 22, 0.1},
        {{7, {5, 5, 5}}, "CIRCLE", 10, 20, 1},  // unknown kind: 0.5 mark units about the origin
    };
    for (const Case& c : cases) {
        out.clear();
        mark.WritePrimitives({c.prim}, d);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].first, c.feature);
        if (out[0].first == "CIRCLE") {
            auto r = At<SxfCircleFeature>(0);
            EXPECT_DOUBLE_EQ(r.center_x, c.a);
            EXPECT_DOUBLE_EQ(r.center_y, c.b);
            EXPECT_DOUBLE_EQ(r.radius, c.c);
        } else {
            auto r = At<SxfPointMarkerFeature>(0);
            EXPECT_DOUBLE_EQ(r.start_x, c.a);
            EXPECT_DOUBLE_EQ(r.start_y, c.b);
            EXPECT_EQ(r.marker_code, 3);
            EXPECT_DOUBLE_EQ(r.scale, c.c);
        }
    }
    // Nothing developed: the circle of 0.5 mark units.
    out.clear();
    mark.WritePrimitives({}, d);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(At<SxfCircleFeature>(0).radius, 1);
    // An arc through three points.
    out.clear();
    mark.WritePrimitives({{3, {1, 0, 0, 1, -1, 0}}}, d);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, "ARC");
}

TEST_F(CompositeUnitTest, PlacementRatiosUnderUnequalScales) {
    CadParts parts(25);
    parts.SetConverter(conv.get());
    parts.SetAttributes(1, 1, ltype_ex2{});
    const AffineTransform f = MakeTransform(0, 0, 2, 1, 0), u = MakeTransform(0, 0, 2, 2, 0);
    struct Case {
        double degrees, sx, sy;
        int16_t kind;
        int mode;
        double rx, ry;
        bool irregular, regular;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 0, 2, 1, false, false},   {90, 1, 1, 0, 0, 1, 2, false, false},
        {180, 1, 1, 0, 0, 2, 1, false, false}, {270, 2, 1, 0, 0, 2, 2, false, false},
        {30, 1, 1, 0, 0, 2, 2, true, false},   {30, 1, 1, 0, 2, 2, 1, true, false},
        {0, 1, 2, 1, 0, 2, 2, false, true},
    };
    for (const Case& c : cases) {
        parts.angle = c.degrees * sxfgeom::kDegToRad;
        parts.scale_x = c.sx, parts.scale_y = c.sy, parts.parts_kind = c.kind;
        conv->MutableSettings().diff_scale_mode = c.mode;
        SxfFigureLocateFeature loc;
        bool irregular = false;
        parts.ComputeLocate(f, u, loc, irregular);
        EXPECT_NEAR(loc.ratio_x, c.rx, 1e-12) << c.degrees;
        EXPECT_NEAR(loc.ratio_y, c.ry, 1e-12) << c.degrees;
        EXPECT_EQ(irregular, c.irregular) << c.degrees;
        EXPECT_EQ(loc.layer, 0);  // nothing registered, and kind 1 gives 0 anyway
        EXPECT_EQ(parts.IsRegularLocate(f, u), c.regular) << c.degrees;
    }
    // Equal scales: the uniform ratios.
    parts.angle = 0.5, parts.scale_x = 3, parts.scale_y = 1;
    SxfFigureLocateFeature loc;
    bool irregular = true;
    parts.ComputeLocate(MakeTransform(0, 0, 2, 2, 0), u, loc, irregular);
    EXPECT_FALSE(irregular);
    EXPECT_DOUBLE_EQ(loc.ratio_x, 6);
    EXPECT_DOUBLE_EQ(loc.ratio_y, 2);
}

}  // namespace
