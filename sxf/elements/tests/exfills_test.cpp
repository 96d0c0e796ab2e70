// The extended fill area converter on drafts built in the test: paint areas
// and holes made of member lines, the three fill styles, a style block of
// the wrong size, unequal scales, parts with a pen override, and the member
// point sources of the paint-area and hole walks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "draftdb/draftdb.h"
#include "draftreader/draftreader.h"
#include "elements/CadFills.h"
#include "elements/tests/element_fixture.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

namespace {

using sxf_element_test::Feature;
using sxf_element_test::kDraft;
using sxf_element_test::Scales;
using sxfgeom::Point;

// Copies the raw bytes of v into block at offset at, in host byte order; the caller must keep at +
// sizeof v within the block, because memcpy writes wherever it is told.
template <typename T>
void Put(std::string& block, size_t at, T v) {
    std::memcpy(block.data() + at, &v, sizeof v);
}

// One hatch family as Style2 lays it out: a line attribute, an offset added to the fill's origin,
// the spacing of the lines, and an angle in radians (the tests turn degrees into radians with M_PI
// / 180).
struct FamilySpec {
    int16_t attribute;
    double dx, dy, spacing, angle;
};
// Builds a style-2 block of 141 bytes: the int16 code 2 at byte 2, the family count as one byte at
// 4, then 34-byte family records from byte 5, each an int16 attribute followed by the doubles dx,
// dy, spacing and angle at 2, 10, 18 and 26; four records end exactly at byte 141 (5 + 4 × 34).
std::string Style2(const std::vector<FamilySpec>& families) {
    std::string b(141, '\0');
    Put<int16_t>(b, 2, 2);
    // The count byte holds the full vector size even past four, while the loop writes at most four
    // records.
    b[4] = static_cast<char>(families.size());
    for (size_t i = 0; i < families.size() && i < 4; ++i) {
        const size_t at = 5 + 34 * i;
        Put(b, at, families[i].attribute);
        Put(b, at + 2, families[i].dx);
        Put(b, at + 10, families[i].dy);
        Put(b, at + 18, families[i].spacing);
        Put(b, at + 26, families[i].angle);
    }
    return b;
}
// Builds a style-3 block of the same 141 bytes: the int16 code 3 at byte 2, the int16 point
// attribute at 4, the int32 symbol at 6 and the doubles from byte 10 in 8-byte steps; the tests
// pass seven values (two vector lengths with their angles, two scales, a pattern angle), which end
// at byte 66.
std::string Style3(int16_t attribute, int32_t symbol, const std::vector<double>& values) {
    std::string b(141, '\0');
    Put<int16_t>(b, 2, 3);
    Put(b, 4, attribute);
    Put(b, 6, symbol);
    for (size_t i = 0; i < values.size(); ++i) Put(b, 10 + 8 * i, values[i]);
    return b;
}

class ExFillsTest : public sxf_element_test::ElementTest {
protected:
    void PrepareHost() override { WriteFillPatterns(); }
    void SetUp() override {
        ElementTest::SetUp();
        // The assemblies are caught only when the base SetUp ended without a fatal failure; after
        // such a failure gtest does not run the test body.
        if (!HasFatalFailure()) CatchAssemblies();
    }

    // Adds a block member line, its kind PKD_Line raised by PKD_MEMBER_OFFSET, from (x, 0) to (x +
    // 1, 1) on the given layer and pen, and returns its record number; the tests tell sides apart
    // by the x they pass.
    int32_t Member(double x, int16_t layer = 1, int16_t pen = 2) {
        shape_rec r{};
        r.line.h = {static_cast<int16_t>(PKD_Line + PKD_MEMBER_OFFSET), layer, 1, pen};
        r.line.xs = x, r.line.ys = 0, r.line.xe = x + 1, r.line.ye = 1;
        return AddRecord(r);
    }
    // Appends a block record that lists the given members as 4-byte record numbers after its
    // header, and returns its number from Last(); an empty list gives a block with only the
    // header, which the tests use as an empty hole.
    int32_t Block(const std::vector<int32_t>& members) {
        block_rec b{PKD_BLOCK, 0, static_cast<int32_t>(members.size()), 0, 0, 1, 1};
        DB_EOF(cb);
        DB_PUT(cb, &b, sizeof b);
        if (!members.empty()) DB_PUT(cb, members.data(), static_cast<int32_t>(4 * members.size()));
        return Last();
    }
    // A hatched area on layer 1 (pen 3) with the given paint area, holes,
    // style code and style block (none when empty).
    int32_t ExFill(int32_t area, const std::vector<int32_t>& holes, int16_t ppat, const std::string& style = {},
                   int16_t layer = 1) {
        shape_rec r{};
        // Pen 3 is in the header. The 6 is the paint value that the colour check reads back as
        // colour number -6, ppat is the style code, (10, 20) is the origin the style-2 and style-3
        // features start from, and area names the paint-area block.
        r.fill2 = {{PKD_FILL2, layer, 1, 3}, {}, 6, ppat, 10, 20, area};
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        // The first 50-byte boundary record is kind 0 with the point (1, 2), stored as doubles at
        // bytes 2 and 10; the hatching of style code 2 starts at that point.
        std::string first(50, '\0');
        Put(first, 2, 1.0);
        Put(first, 10, 2.0);
        DB_PUT(cb, first.data(), 50);
        // The hole block numbers follow as 4-byte values, in the order that the feature's inner
        // list keeps.
        if (!holes.empty()) DB_PUT(cb, holes.data(), static_cast<int32_t>(4 * holes.size()));
        int32_t n = Last();
        // The style block goes in as extended data under EXPNTAG_EXPPAT on the fill's record, so
        // an empty string leaves the fill with no style block at all.
        if (!style.empty()) DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_EXPPAT, style.data(), static_cast<int32_t>(style.size()));
        return n;
    }
    // Both phases of one fill, its curves and then its feature (the only
    // features caught afterwards).
    void WriteFill(int32_t fill) {
        // Curve must come first, because it gives the fill the curve numbers that Convert names;
        // clearing out afterwards drops the member features so only the fill's feature is left.
        Curve(fill);
        out.clear();
        Convert(fill);
    }
    // A whole conversion, so that the tables give every pen its own codes;
    // the draft is then open again for the element tests.
    void WriteWhole() {
        // ASSERT_EQ inside this void helper returns from WriteWhole alone, so after a failed write
        // or reopen the calling test still goes on.
        db_close(conv->Draft());
        ASSERT_EQ(conv->WriteSxf(), 0);
        ASSERT_EQ(db_open_ex(conv->Draft(), kDraft, 1, 1), 0);
        // The curves are written again by the test.
        for (int32_t i = 0; i < conv->Index().Count(); ++i) {
            // Entries of kind 29 lose the child ids that the whole conversion gave them, so the
            // Curve calls in the test fill them anew.
            if (conv->Index().At(i).kind == 29) conv->Index().At(i).children.clear();
        }
        // The features and assemblies caught during the whole conversion are dropped, so each test
        // sees only its own.
        out.clear();
        assemblies.clear();
    }
};

TEST_F(ExFillsTest, StyleOneWithTwoHolesGivesThreeCurvesAndTheHolesInOrder) {
    struct Case {
        const char* what;
        int16_t ppat;
        const char* feature;
    };
    // Style code 1 gives the colour feature and 2 the hatching one; both cases share the same kind
    // of boundary and holes.
    const Case cases[] = {{"colour", 1, "FILL_AREA_STYLE_COLOUR"}, {"hatching", 2, "FILL_AREA_STYLE_HATCHING"}};
    std::vector<int32_t> fills;
    for (const Case& c : cases) {
        // The paint area's second member lies on layer 0: still written.
        int32_t area = Block({Member(0), Member(1, 0), Member(2)});
        // The middle hole block has no members, so of the four blocks the fill names, only the
        // paint area and the two filled holes get a curve.
        int32_t hole1 = Block({Member(10)}), empty = Block({}), hole2 = Block({Member(20), Member(21)});
        fills.push_back(ExFill(area, {hole1, empty, hole2}, c.ppat));
    }
    ReadDraft();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each case starts with empty captures, so the counts below cover this fill alone.
        out.clear();
        assemblies.clear();
        std::vector<int32_t> numbers = Curve(fills[i]);
        ASSERT_EQ(numbers.size(), 3u) << c.what;  // the empty hole has no curve
        EXPECT_EQ(assemblies, std::vector<int>(3, SXF_ASSEMBLY_CURVE)) << c.what;
        // Each side a two-point polyline (a composite curve takes no LINE).
        EXPECT_EQ(Names(), std::vector<std::string>(6, "POLYLINE")) << c.what;
        // out[1] is the paint area's second side, the layer-0 member from (1, 0) to (2, 1), so its
        // first x and its last y are both 1.
        ASSERT_EQ(out[1].xs.size(), 2u);
        EXPECT_DOUBLE_EQ(out[1].xs[0], 1);  // the member on layer 0
        EXPECT_DOUBLE_EQ(out[1].ys[1], 1);
        for (const Feature& f : out) {
            // The first four ints of each raw record are read as codes; slot 1 must stay 0 for
            // features that sit inside a curve.
            int codes[4];
            std::memcpy(codes, f.raw.data(), sizeof codes);
            EXPECT_EQ(codes[1], 0) << c.what;  // no attribute codes inside a curve
        }
        out.clear();
        Convert(fills[i]);
        ASSERT_EQ(Names(), std::vector<std::string>{c.feature}) << c.what;
        // The inner list holds the two hole curves in hole order; the empty middle hole adds
        // nothing to it.
        EXPECT_EQ(out[0].inner, (std::vector<int>{numbers[1], numbers[2]})) << c.what;
        if (i == 0) {
            auto r = out[0].As<SxfCompositeCurveFeature>();
            EXPECT_EQ(r.c, numbers[0]);
            EXPECT_EQ(r.d, 2);
            // The colour is the one for number -6, the negative of the paint value 6 that ExFill
            // writes.
            EXPECT_EQ(r.b, conv->GetColourCodeByNumber(-6));
        } else {
            auto r = out[0].As<SxfFillHatchFeature>();
            EXPECT_EQ(r.out_id, numbers[0]);
            EXPECT_DOUBLE_EQ(r.hatch_start_x[0], 1);  // the first boundary record's point
            EXPECT_DOUBLE_EQ(r.hatch_start_y[0], 2);
        }
    }
}

TEST_F(ExFillsTest, StyleTwoFamiliesFollowTheTransform) {
    const float segs[10] = {2, 1};
    struct Case {
        const char* what;
        double spacing, angle_deg;
        double want_spacing, want_angle;
    };
    const double a45 = std::atan2(3, 1) * 180 / M_PI;  // (1, 1) under y x 3
    const double s45 = 2 * 6 / std::sqrt(20.0);        // normal distance of the scaled lines
    const Case cases[] = {
        {"angle 0", 2, 0, 6, 0},
        {"angle 90", 2, 90, 2, 90},
        {"angle 45", 2, 45, s45, a45},
        {"angle -90 comes into [0, 360)", 2, -90, 2, 270},
    };
    // A line attribute with pen 4 and line type 2 of two segments (2, 1), named DASH; the checks
    // below expect exactly these in the hatch colour, width and line type.
    int16_t dashed = ATT_LINE_DETAIL(cb, 4, 2, 2, segs, "DASH");
    std::vector<int32_t> fills;
    for (const Case& c : cases) {
        int32_t area = Block({Member(0)});
        fills.push_back(ExFill(area, {}, 300,
                               Style2({{dashed, 1, 1, c.spacing, c.angle_deg * M_PI / 180},
                                       {999, 0, 0, 1, 0}})));
    }
    ReadDraft();
    WriteWhole();
    // This is the descriptor the dashed attribute should map to, built by hand so it can be passed
    // to GetLineTypeCode.
    ltype_ex2 dash{};
    dash.lno = 2;
    dash.segcnt = 2;
    dash.segs[0] = 2;
    dash.segs[1] = 1;
    std::strcpy(dash.name, "DASH");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<int32_t> numbers = Curve(fills[i]);
        ASSERT_EQ(numbers.size(), 1u);
        out.clear();
        // MakeTransform(5, 0, 1, 3, 0) moves x by 5 and scales y by 3, as the expected start (16,
        // 63) and the spacings below show.
        Convert(fills[i], sxfgeom::MakeTransform(5, 0, 1, 3, 0), Scales(3, 3));
        ASSERT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_HATCHING"}) << c.what;
        auto r = out[0].As<SxfFillHatchFeature>();
        EXPECT_EQ(r.layer, conv->GetLayerCode(1));
        // Both families are written, including the one with the unknown attribute.
        EXPECT_EQ(r.number, 2) << c.what;
        EXPECT_EQ(r.out_id, numbers[0]);
        EXPECT_EQ(r.hatch_color[0], conv->GetColourCode(4, 1)) << c.what;
        EXPECT_EQ(r.hatch_type[0], conv->GetLineTypeCode(dash)) << c.what;
        EXPECT_GT(r.hatch_type[0], 0) << c.what;
        EXPECT_EQ(r.hatch_line_width[0], conv->GetLineWidthCode(4)) << c.what;
        EXPECT_DOUBLE_EQ(r.hatch_start_x[0], 5 + 11) << c.what;  // origin (10, 20) + (1, 1)
        EXPECT_DOUBLE_EQ(r.hatch_start_y[0], 3 * 21) << c.what;
        EXPECT_NEAR(r.hatch_spacing[0], c.want_spacing, 1e-9) << c.what;
        EXPECT_NEAR(r.hatch_angle[0], c.want_angle, 1e-9) << c.what;
        // An unknown line attribute: line type 0 without segments.
        EXPECT_EQ(r.hatch_type[1], conv->GetLineTypeCode(ltype_ex2{})) << c.what;
        // Spacing 1 at angle 0 under y × 3 gives 3.
        EXPECT_NEAR(r.hatch_spacing[1], 3, 1e-9) << c.what;
    }
}

// A family whose pen the draft cannot give (its line attribute unknown, or
// an attribute without a pen) is drawn in the element's own pen (3) with its
// line: every code of the hatching is one the tables define, and the library
// took every table entry.
TEST_F(ExFillsTest, FamiliesWithoutAPenTakeTheElementsPen) {
    DB_ADD_LWIDTHINFO(cb, 0.25f, 1);
    // Pen 3, the element's pen, gets a colour, so the codes checked below are not zero.
    DB_PUT_COLORINFO(cb, 3, {255, 0, 0, 0});
    const float segs[10] = {};
    // A known line attribute with pen 0 and line type 1 and no segments: it has a line but no pen.
    int16_t no_pen = ATT_LINE_DETAIL(cb, 0, 1, 0, segs, "");
    int32_t fill = ExFill(Block({Member(0)}), {}, 300,
                          Style2({{0, 0, 0, 2, 0}, {999, 0, 0, 2, 0}, {no_pen, 0, 0, 2, 0}}));
    ReadDraft();
    WriteWhole();
    // The loop declares line in its condition and stops at the first LIBRARY key i that has no
    // value; every entry found must lack the word error.
    for (int i = 1; auto line = sxf_test::ReportValue(report, "LIBRARY", std::to_string(i)); ++i)
        EXPECT_EQ(line->find("error"), std::string::npos) << *line;
    EXPECT_FALSE(sxf_test::ReportValue(report, "DEVELOPER", "TABLE_1"));
    WriteFill(fill);
    ASSERT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_HATCHING"});
    auto r = out[0].As<SxfFillHatchFeature>();
    // All three families are written even though none has a pen of its own.
    ASSERT_EQ(r.number, 3);
    ASSERT_NE(conv->GetColourCode(3, 1), 0);
    ASSERT_NE(conv->GetLineWidthCode(3), 0);
    ltype_ex2 dotted{};
    dotted.lno = 1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.hatch_color[i], conv->GetColourCode(3, 1)) << i;
        EXPECT_EQ(r.hatch_line_width[i], conv->GetLineWidthCode(3)) << i;
        // An unknown attribute gives a solid line; the known one keeps its own.
        EXPECT_EQ(r.hatch_type[i], conv->GetLineTypeCode(i < 2 ? ltype_ex2{} : dotted)) << i;
        EXPECT_NE(r.hatch_type[i], 0) << i;
    }
}

// Hatch lines without spacing cannot be drawn: such a family is left out
// (said once per run) and the others are written; with none left, no
// hatching at all.
TEST_F(ExFillsTest, FamiliesWithoutSpacingAreLeftOut) {
    // The first family has spacing 0 and is dropped; the second, spacing 2 at π / 2, is written at
    // 90 degrees.
    int32_t mixed = ExFill(Block({Member(0)}), {}, 300, Style2({{0, 0, 0, 0, 0}, {0, 0, 0, 2, M_PI / 2}}));
    // A spacing of 0.000001 counts as no spacing too, so this fill has no family left.
    int32_t none = ExFill(Block({Member(0)}), {}, 300, Style2({{0, 0, 0, 0.000001, 0}}));
    ReadDraft();
    WriteFill(mixed);
    ASSERT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_HATCHING"});
    auto r = out[0].As<SxfFillHatchFeature>();
    EXPECT_EQ(r.number, 1);
    EXPECT_DOUBLE_EQ(r.hatch_spacing[0], 2);
    EXPECT_DOUBLE_EQ(r.hatch_angle[0], 90);
    WriteFill(none);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "HATCH_1"),
              "間隔が0のハッチング線は出力できない為、無視しました。");
    EXPECT_FALSE(sxf_test::ReportValue(report, "USER", "HATCH_2"));
}

TEST_F(ExFillsTest, StyleThreeTilesNameTheHatchSymbol) {
    // A point attribute with pen 5, whose colour the tiles take.
    int16_t point = ATT_PNT(cb, 5);
    // Vector 1 of length 2 at 0, vector 2 of length 1 at 90 degrees, scales
    // 1.5 and 2, pattern angle 30 degrees.
    const std::vector<double> values{2, 0, 1, M_PI / 2, 1.5, 2, M_PI / 6};
    // Symbol 1 is used with one hole and symbol 2 with none; the expected names below pair them
    // with hatch styles 7 and 8.
    int32_t kind7 = ExFill(Block({Member(0)}), {Block({Member(5)})}, 300, Style3(point, 1, values));
    int32_t kind8 = ExFill(Block({Member(0)}), {}, 300, Style3(point, 2, values));
    ReadDraft();
    struct Case {
        int32_t fill;
        const char* name;
        size_t holes;
    };
    for (const Case& c : {Case{kind7, "sxf_hatch_style_7_symbol", 1}, Case{kind8, "sxf_hatch_style_8_symbol", 0}}) {
        std::vector<int32_t> numbers = Curve(c.fill);
        ASSERT_EQ(numbers.size(), 1 + c.holes);
        out.clear();
        // Only y is scaled, by 3. The origin (10, 20) goes to (10, 60), the 90-degree vector of
        // length 1 becomes 3 and the y scale 2 becomes 6. The horizontal vector, the x scale and
        // the 30-degree angle stay as they are.
        Convert(c.fill, sxfgeom::MakeTransform(0, 0, 1, 3, 0), Scales(3, 3));
        ASSERT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_TILES"});
        auto r = out[0].As<SxfFillTilesFeature>();
        EXPECT_STREQ(r.name, c.name);
        EXPECT_EQ(r.hatch_color, conv->GetColourCode(5, 1));
        EXPECT_DOUBLE_EQ(r.hatch_pattern_x, 10);
        EXPECT_DOUBLE_EQ(r.hatch_pattern_y, 60);
        EXPECT_NEAR(r.hatch_pattern_vector1, 2, 1e-9);
        EXPECT_NEAR(r.hatch_pattern_vector1_angle, 0, 1e-9);
        EXPECT_NEAR(r.hatch_pattern_vector2, 3, 1e-9);
        EXPECT_NEAR(r.hatch_pattern_vector2_angle, 90, 1e-9);
        EXPECT_NEAR(r.hatch_pattern_scale_x, 1.5, 1e-9);
        EXPECT_NEAR(r.hatch_pattern_scale_y, 6, 1e-9);
        EXPECT_NEAR(r.hatch_pattern_angle, 30, 1e-9);
        EXPECT_EQ(r.out_id, numbers[0]);
        // The inner list is every curve number after the outer one, and it is empty for the fill
        // without holes.
        EXPECT_EQ(out[0].inner, std::vector<int>(numbers.begin() + 1, numbers.end()));
    }
}

// Tiles whose point attribute gives no pen are drawn in the element's pen.
TEST_F(ExFillsTest, TilesWithoutAPenTakeTheElementsPen) {
    DB_ADD_LWIDTHINFO(cb, 0.25f, 1);
    int32_t fill = ExFill(Block({Member(0)}), {}, 300, Style3(0, 1, {1, 0, 1, M_PI / 2, 1, 1, 0}));
    ReadDraft();
    // WriteWhole runs first, so that pen 3 has a colour code to compare with.
    WriteWhole();
    WriteFill(fill);
    ASSERT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_TILES"});
    ASSERT_NE(conv->GetColourCode(3, 1), 0);
    EXPECT_EQ(out[0].As<SxfFillTilesFeature>().hatch_color, conv->GetColourCode(3, 1));
}

TEST_F(ExFillsTest, NoFillStyleWritesNoFeature) {
    struct Case {
        const char* what;
        int16_t ppat;
        std::string style;
        bool no_area = false;
    };
    // A valid one-family style-2 block; each case below spoils one thing about it or about the
    // fill.
    const std::string good = Style2({{0, 0, 0, 1, 0}});
    std::string style4 = good;
    // Overwrites the style code's low byte on a host that stores int16 low byte first, which turns
    // code 2 into 4.
    style4[2] = 4;
    const Case cases[] = {
        {"a style block of 140 bytes", 300, good.substr(0, 140)},
        {"a style block of 142 bytes", 300, good + '\0'},
        {"no style block", 300, {}},
        {"style 4", 300, style4},
        {"style code 250", 250, good},
        {"area number 0", 1, {}, true},
    };
    std::vector<int32_t> fills;
    for (const Case& c : cases) {
        int32_t area = Block({Member(0)});
        // The last case gives area 0, which names no paint-area block.
        fills.push_back(ExFill(c.no_area ? 0 : area, {}, c.ppat, c.style));
    }
    // The same good block with style code 300 does give a hatching, so each case above fails only
    // on the one thing it changes.
    int32_t whole = ExFill(Block({Member(0)}), {}, 300, good);
    ReadDraft();
    for (size_t i = 0; i < std::size(cases); ++i) {
        out.clear();
        Curve(fills[i]);
        out.clear();
        Convert(fills[i]);
        EXPECT_TRUE(out.empty()) << cases[i].what;
    }
    Curve(whole);
    out.clear();
    Convert(whole);
    EXPECT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_HATCHING"});
}

TEST_F(ExFillsTest, FailedOuterCurveWritesNoHolesAndNoFeature) {
    int32_t fill = ExFill(Block({Member(0)}), {Block({Member(10)})}, 2);
    int32_t no_members = ExFill(Block({}), {Block({Member(10)})}, 2);
    ReadDraft();
    // Every assembly now returns -1, a failing library.
    assembly_result = [] { return -1; };
    EXPECT_TRUE(Curve(fill).empty());
    EXPECT_EQ(assemblies.size(), 1u);  // the outer curve only
    // No member features are kept from the failed curve.
    EXPECT_TRUE(out.empty());
    Convert(fill);
    EXPECT_TRUE(out.empty());
    assembly_result = nullptr;
    assemblies.clear();
    // A paint area without members starts no assembly at all, so its hole gets no curve either.
    EXPECT_TRUE(Curve(no_members).empty());
    EXPECT_TRUE(assemblies.empty());
    Convert(no_members);
    EXPECT_TRUE(out.empty());
}

TEST_F(ExFillsTest, TilesOnUnequalScalesGoToTheSheetOnce) {
    int32_t tiles = ExFill(Block({Member(0)}), {}, 300, Style3(0, 1, {1, 0, 1, 0, 1, 1, 0}));
    int32_t second = ExFill(Block({Member(0)}), {}, 300, Style3(0, 1, {1, 0, 1, 0, 1, 1, 0}));
    int32_t hatch = ExFill(Block({Member(0)}), {}, 300, Style2({{0, 0, 0, 1, 0}}));
    // A style 2 fill whose hole holds an ellipse turned by 30 degrees.
    shape_rec e{};
    e.ellipse = {{static_cast<int16_t>(PKD_ELLIPSE + PKD_MEMBER_OFFSET), 1, 1, 2}, {}, 5, 5, 2, 1, M_PI / 6, 0, 0, 1};
    DB_EOF(cb);
    DB_WRITE_EX(cb, e);
    int32_t ellipse = Last();
    int32_t with_ellipse = ExFill(Block({Member(0)}), {Block({ellipse})}, 300, Style2({{0, 0, 0, 1, 0}}));
    ReadDraft();
    // All four fills start in group 2, so a move shows as group 0 below.
    for (int32_t n : {tiles, second, hatch, with_ellipse}) conv->Index().Entry(n)->group = 2;
    // f scales x by 2 only and u scales both axes by 2; a member end at x = 1 reads 2 once f is
    // applied.
    const AffineTransform f = Scales(2, 1), u = Scales(2, 2);
    Curve(tiles, f, u);
    // Tiles under unequal scales leave group 2 and are written without the transform.
    EXPECT_EQ(conv->Index().Entry(tiles)->group, 0);
    ASSERT_EQ(Names(), std::vector<std::string>{"POLYLINE"});
    EXPECT_DOUBLE_EQ(out[0].xs[1], 1);  // no transform
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "DIFSCALE_1"),
              "異縮尺層グループ上のハッチングの一部を用紙定義に移行しました。");
    // A second tiles fill moves as well but adds no second report.
    Curve(second, f, u);
    EXPECT_FALSE(sxf_test::ReportValue(report, "USER", "DIFSCALE_2"));
    out.clear();
    Curve(hatch, f, u);
    EXPECT_EQ(conv->Index().Entry(hatch)->group, 2);  // lines alone stay
    ASSERT_EQ(Names(), std::vector<std::string>{"POLYLINE"});
    // The hatching's member end at x = 1 is doubled by f.
    EXPECT_DOUBLE_EQ(out[0].xs[1], 2);
    out.clear();
    // The member ellipse turned by 30 degrees counts as rotated under these scales.
    EXPECT_TRUE(conv->IsRotatedEllipse(ellipse, f, u));
    // Two curves are written: one for the paint area and one for the hole holding the ellipse.
    EXPECT_EQ(Curve(with_ellipse, f, u).size(), 2u);
    EXPECT_EQ(conv->Index().Entry(with_ellipse)->group, 0);  // a turned ellipse member moves it
    ASSERT_FALSE(out.empty());
    EXPECT_DOUBLE_EQ(out[0].xs[1], 1);  // no transform
}

TEST_F(ExFillsTest, PenOverrideIsSuspendedInsideParts) {
    shape_rec other{};
    other.line.h = {PKD_Line, 1, 1, 9};
    DB_EOF(cb);
    DB_WRITE_EX(cb, other);  // registers pen 9
    DB_PUT_COLORINFO(cb, 4, {255, 0, 0, 0});
    DB_PUT_COLORINFO(cb, 9, {0, 0, 255, 0});
    const float segs[10] = {};
    int16_t attribute = ATT_LINE_DETAIL(cb, 4, 1, 0, segs, "");
    int32_t fill = ExFill(Block({Member(0)}), {}, 300, Style2({{attribute, 0, 0, 1, 0}}));
    ReadDraft();
    WriteWhole();
    // own is pen 4's colour code while no override is in force.
    const int own = conv->GetColourCode(4, 1);
    ASSERT_NE(own, conv->GetColourCode(9, 1));
    Curve(fill);
    conv->Index().Entry(fill)->parts_id = fill;  // any parts
    // With pen 9 forced, pen 4 now looks up a different colour code, so the hatch check below
    // tells whether the override was set aside.
    ASSERT_TRUE(conv->OverridePen(9));
    ASSERT_NE(conv->GetColourCode(4, 1), own);
    out.clear();
    Convert(fill);
    ASSERT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_HATCHING"});
    // The hatch colour is pen 4's code from before the override.
    EXPECT_EQ(out[0].As<SxfFillHatchFeature>().hatch_color[0], own);
    EXPECT_EQ(conv->GetPenOverride(), 9);  // set again afterwards
}

TEST_F(ExFillsTest, MemberPointSourcesFollowTheWalks) {
    shape_rec poly{};
    // A member polyline whose two points, (1, 2) and (3, 4), follow the record as four doubles.
    poly.poly = {{static_cast<int16_t>(PKD_POLY + PKD_MEMBER_OFFSET), 1, 1, 2}, {}, 0, 0};
    DB_EOF(cb);
    DB_WRITE_EX(cb, poly);
    const double pts[4] = {1, 2, 3, 4};
    DB_PUT(cb, pts, sizeof pts);
    int32_t member = Last();
    // The same member is both the paint area and the only hole, so both walks should read the same
    // two points.
    int32_t fill = ExFill(Block({member}), {Block({member})}, 1);
    ReadDraft();
    DBCB h = conv->Draft();
    int32_t flag = 0;
    // The paint-area walk runs in order: start, fetch the member record, read its points, then
    // end; ReadPoints is called while the walk stands on the member.
    ASSERT_EQ(db_get_expaint_area_start(h, fill, flag), 0);
    shape_rec m{};
    int32_t number = 0;
    ASSERT_EQ(db_get_expaint_areaprm(h, m, number), 0);
    auto points = CadElement::ReadPoints(h, PointSource::ExPaintArea);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].y, 4);
    db_get_expaint_area_end(h);
    // The hole walk follows the same pattern through hole 1: start the holes, start that hole's
    // members, fetch one, read it, then end the members and the holes in reverse order.
    ASSERT_EQ(db_get_hole_start(h, fill), 0);
    uint8_t hole_flag = 1;
    ASSERT_EQ(db_get_holeprm_start2(h, 1, hole_flag), 0);
    ASSERT_EQ(db_get_holeprm3(h, m, number), 0);
    points = CadElement::ReadPoints(h, PointSource::HoleParameter);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].x, 1);
    db_get_holeprm_end(h);
    db_get_hole_end(h);
}

}  // namespace
