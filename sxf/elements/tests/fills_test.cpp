// The fill area converter on drafts built in the test: the boundary curve
// (its members caught before the library), the colour and hatching features
// that name it, unequal scales, parts, and failed or absent curves.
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
using sxf_element_test::Scales;
using sxfgeom::Point;

// One 50-byte boundary record.
std::string Bound(int16_t kind, std::initializer_list<double> values) {
    // The int16 kind sits at byte 0, then the values as doubles from byte 2; six doubles fill the
    // record exactly (2 + 6 × 8 = 50). Kinds used here are 0 for the origin, 2 for a line, 3 for
    // an arc, 4 for a circle, and 9 as an unknown kind.
    std::string b(50, '\0');
    std::memcpy(b.data(), &kind, 2);
    size_t at = 2;
    for (double v : values) {
        std::memcpy(b.data() + at, &v, 8);
        at += 8;
    }
    return b;
}
// A kind-2 line from (x1, y1) to (x2, y2).
std::string Line(double x1, double y1, double x2, double y2) { return Bound(2, {x1, y1, x2, y2}); }

class FillsTest : public sxf_element_test::ElementTest {
protected:
    void PrepareHost() override { WriteFillPatterns(); }
    void SetUp() override {
        ElementTest::SetUp();
        if (!HasFatalFailure()) CatchAssemblies();
    }

    // Adds a PKD_FILL record on layer 1 with pen 1, the given paint value and pattern, and the
    // boundary records joined after it as extra data.
    int32_t AddFill(const std::vector<std::string>& bounds, int16_t pattern = 0, int16_t paint = 3) {
        shape_rec r{};
        r.poly.h = {PKD_FILL, 1, 1, 1};
        r.poly.inkno = paint;
        r.poly.ppat = pattern;
        std::string rest;
        for (const std::string& b : bounds) rest += b;
        return AddRecord(r, rest.data(), rest.size());
    }
};

// The origin record at (1, 1), where the hatch lines start.
const std::string kOrigin = Bound(0, {1, 1});

TEST_F(FillsTest, BoundaryMembersByKind) {
    struct Case {
        const char* what;
        std::vector<std::string> bounds;
        std::vector<std::string> names;
        std::vector<std::vector<Point>> polylines;  // in order of the POLYLINE members
    };
    // A gap of 0.001 breaks a polyline, while an end 0.000001 away joins it and the first point is
    // kept. An unknown kind 9 is skipped without a member. A fill with no side still gets one
    // curve, an empty one.
    const Case cases[] = {
        {"circle", {kOrigin, Bound(4, {5, 5, 2})}, {"ARC", "ARC"}, {}},
        {"four joined lines",
         {kOrigin, Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)},
         {"POLYLINE"},
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}},
        {"a gap starts a second polyline",
         {kOrigin, Line(0, 0, 10, 0), Line(10, 0.001, 10, 10), Line(10, 10, 0, 0)},
         {"POLYLINE", "POLYLINE"},
         {{{0, 0}, {10, 0}}, {{10, 0.001}, {10, 10}, {0, 0}}}},
        {"within 1e-5 joins",
         {kOrigin, Line(0, 0, 1, 0), Line(1.000001, 0, 0, 0)},
         {"POLYLINE"},
         {{{0, 0}, {1, 0}, {0, 0}}}},
        {"an arc between lines, unknown kinds skipped",
         {kOrigin, Line(0, 0, 10, 0), Bound(3, {10, 0, 5, 5, 0, 0}), Bound(9, {1, 2}), Line(0, 0, 10, 0)},
         {"POLYLINE", "ARC", "POLYLINE"},
         {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}}},
        {"only the origin record", {kOrigin}, {}, {}},
        {"no boundary record at all", {}, {}, {}},
    };
    std::vector<int32_t> records;
    for (const Case& c : cases) records.push_back(AddFill(c.bounds));
    ReadDraft();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        out.clear();
        assemblies.clear();
        std::vector<int32_t> numbers = Curve(records[i]);
        // Every case assembles exactly one curve, even when it has no members.
        EXPECT_EQ(assemblies, std::vector<int>{SXF_ASSEMBLY_CURVE}) << c.what;
        ASSERT_EQ(numbers.size(), 1u) << c.what;
        EXPECT_GT(numbers[0], 0) << c.what;
        ASSERT_EQ(Names(), c.names) << c.what;
        size_t poly = 0;
        for (const Feature& f : out) {
            // The members carry no attribute codes of their own.
            int codes[4];
            std::memcpy(codes, f.raw.data(), sizeof codes);
            EXPECT_EQ(codes[1], 0) << c.what;
            EXPECT_EQ(codes[2], 0) << c.what;
            EXPECT_EQ(codes[3], 0) << c.what;
            // Only polylines are compared point by point; arcs have their own test.
            if (f.name != "POLYLINE") continue;
            ASSERT_LT(poly, c.polylines.size()) << c.what;
            const auto& want = c.polylines[poly++];
            ASSERT_EQ(f.xs.size(), want.size()) << c.what;
            for (size_t k = 0; k < want.size(); ++k) {
                EXPECT_NEAR(f.xs[k], want[k].x, 1e-9) << c.what << " " << k;
                EXPECT_NEAR(f.ys[k], want[k].y, 1e-9) << c.what << " " << k;
            }
        }
        // Every expected polyline was seen.
        EXPECT_EQ(poly, c.polylines.size()) << c.what;
    }
}

TEST_F(FillsTest, CircleIsTheUpperThenTheLowerHalf) {
    // A circle at (5, 5) with radius 2.
    int32_t n = AddFill({kOrigin, Bound(4, {5, 5, 2})});
    ReadDraft();
    Curve(n);
    ASSERT_EQ(Names(), (std::vector<std::string>{"ARC", "ARC"}));
    for (size_t i = 0; i < 2; ++i) {
        auto a = out[i].As<SxfArcFeature>();
        EXPECT_NEAR(a.center_x, 5, 1e-9);
        EXPECT_NEAR(a.center_y, 5, 1e-9);
        EXPECT_NEAR(a.radius, 2, 1e-9);
    }
    // Counter-clockwise halves: 0 to 180, then 180 to 360.
    EXPECT_EQ(out[0].As<SxfArcFeature>().direction, 0);
    EXPECT_NEAR(out[0].As<SxfArcFeature>().start_angle, 0, 1e-9);
    EXPECT_NEAR(out[0].As<SxfArcFeature>().end_angle, 180, 1e-9);
    EXPECT_NEAR(out[1].As<SxfArcFeature>().start_angle, 180, 1e-9);
    // fmod accepts an end angle of either 0 or 360.
    EXPECT_NEAR(std::fmod(out[1].As<SxfArcFeature>().end_angle, 360), 0, 1e-9);
}

TEST_F(FillsTest, ColourAndHatchFeatures) {
    struct Case {
        const char* what;
        int16_t pattern;
        const char* feature;
        int families;
        double spacing[2], angle[2];
    };
    // Under x scale 1 and y scale 3, spacing 2 at angle 0.
    const Case cases[] = {
        {"colour pattern", 1, "FILL_AREA_STYLE_COLOUR", 0, {}, {}},
        {"pattern 0", 0, "FILL_AREA_STYLE_COLOUR", 0, {}, {}},
        {"beyond the table", 4, "FILL_AREA_STYLE_COLOUR", 0, {}, {}},
        {"single hatching", 2, "FILL_AREA_STYLE_HATCHING", 1, {6, 0}, {0, 0}},
        {"cross hatching", 3, "FILL_AREA_STYLE_HATCHING", 2, {6, 2}, {0, 90}},
    };
    std::vector<int32_t> records;
    for (const Case& c : cases)
        records.push_back(AddFill({Bound(0, {1, 1}), Line(0, 0, 1, 0)}, c.pattern, 3));
    ReadDraft();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<int32_t> numbers = Curve(records[i]);
        ASSERT_EQ(numbers.size(), 1u);
        out.clear();
        // Scales(1, 3) triples y. The origin (1, 1) starts the hatch at (1, 3), spacing 2 at angle
        // 0 becomes 6, and the cross family at 90 degrees keeps 2.
        Convert(records[i], Scales(1, 3), Scales(3, 3));
        ASSERT_EQ(Names(), std::vector<std::string>{c.feature}) << c.what;
        // The colour code for number -3, the negative of paint 3.
        int colour = conv->GetColourCodeByNumber(-3);
        if (c.families == 0) {
            auto r = out[0].As<SxfCompositeCurveFeature>();
            EXPECT_EQ(r.a, conv->GetLayerCode(1)) << c.what;
            EXPECT_EQ(r.b, colour) << c.what;
            EXPECT_EQ(r.c, numbers[0]) << c.what;
            EXPECT_EQ(r.d, 0) << c.what;
            continue;
        }
        auto r = out[0].As<SxfFillHatchFeature>();
        EXPECT_EQ(r.layer, conv->GetLayerCode(1));
        EXPECT_EQ(r.number, c.families) << c.what;
        EXPECT_EQ(r.out_id, numbers[0]) << c.what;
        EXPECT_EQ(r.number_in, 0) << c.what;
        // Slots past the family count stay all zero.
        for (int k = 0; k < 4; ++k) {
            bool used = k < c.families;
            EXPECT_EQ(r.hatch_color[k], used ? colour : 0) << c.what << k;
            EXPECT_EQ(r.hatch_type[k], used ? 1 : 0) << c.what << k;
            EXPECT_EQ(r.hatch_line_width[k], used ? conv->GetLineWidthCodeByValue(0.25) : 0) << c.what << k;
            EXPECT_DOUBLE_EQ(r.hatch_start_x[k], used ? 1 : 0) << c.what << k;
            EXPECT_DOUBLE_EQ(r.hatch_start_y[k], used ? 3 : 0) << c.what << k;
            EXPECT_NEAR(r.hatch_spacing[k], used ? c.spacing[k] : 0, 1e-9) << c.what << k;
            EXPECT_NEAR(r.hatch_angle[k], used ? c.angle[k] : 0, 1e-9) << c.what << k;
        }
    }
}

TEST_F(FillsTest, ArcOnUnequalScalesMovesTheFillToTheSheetOnce) {
    int32_t with_arc = AddFill({kOrigin, Bound(3, {10, 0, 5, 5, 0, 0}), Line(0, 0, 10, 0)});
    int32_t second = AddFill({kOrigin, Bound(3, {10, 0, 5, 5, 0, 0}), Line(0, 0, 10, 0)});
    int32_t circle_only = AddFill({kOrigin, Bound(4, {0, 0, 1}), Line(0, 0, 10, 0)});
    int32_t in_parts = AddFill({kOrigin, Bound(3, {10, 0, 5, 5, 0, 0}), Line(0, 0, 10, 0)});
    ReadDraft();
    // All fills start in group 2, so a move shows as group 0.
    for (int32_t n : {with_arc, second, circle_only, in_parts}) conv->Index().Entry(n)->group = 2;
    conv->Index().Entry(in_parts)->parts_id = with_arc;  // any parts
    // f doubles x only and u doubles both axes.
    const AffineTransform f = Scales(2, 1), u = Scales(2, 2);

    Curve(with_arc, f, u);
    EXPECT_EQ(conv->Index().Entry(with_arc)->group, 0);  // detached: written on the sheet
    ASSERT_EQ(Names(), (std::vector<std::string>{"ARC", "POLYLINE"}));
    EXPECT_NEAR(out[1].xs[1], 10, 1e-9);  // no transform
    EXPECT_EQ(Report("USER", "DIFSCALE_1"), "異縮尺層グループ上の塗り潰しの一部を用紙定義に移行しました。");
    Curve(second, f, u);
    EXPECT_FALSE(Report("USER", "DIFSCALE_2"));  // once per run

    out.clear();
    Curve(circle_only, f, u);
    EXPECT_EQ(conv->Index().Entry(circle_only)->group, 2);  // circles do not count
    ASSERT_EQ(Names().back(), "POLYLINE");
    // The circle-only fill keeps the transform, so its line end at x = 10 is doubled to 20.
    EXPECT_NEAR(out.back().xs[1], 20, 1e-9);

    out.clear();
    Curve(in_parts, f, u);
    EXPECT_EQ(conv->Index().Entry(in_parts)->group, 2);  // parts members are not moved
    ASSERT_EQ(Names().back(), "POLYLINE");
    EXPECT_NEAR(out.back().xs[1], 10, 1e-9);  // inside a parts: no transform
}

TEST_F(FillsTest, ModeOneUsesTheUniformTransform) {
    int32_t n = AddFill({kOrigin, Line(0, 0, 10, 0)}, 2);
    ReadDraft();
    // Mode 1 takes the uniform transform u for both the curve and the feature.
    conv->MutableSettings().diff_scale_mode = 1;
    Curve(n, Scales(1, 3), Scales(2, 2));
    ASSERT_EQ(Names(), std::vector<std::string>{"POLYLINE"});
    // The end x = 10 is doubled by u; under f's x scale of 1 it would have stayed 10.
    EXPECT_NEAR(out[0].xs[1], 20, 1e-9);
    out.clear();
    Convert(n, Scales(1, 3), Scales(2, 2));
    ASSERT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_HATCHING"});
    auto r = out[0].As<SxfFillHatchFeature>();
    // Under u the origin (1, 1) becomes (2, 2) and spacing 2 becomes 4.
    EXPECT_DOUBLE_EQ(r.hatch_start_x[0], 2);
    EXPECT_DOUBLE_EQ(r.hatch_start_y[0], 2);
    EXPECT_NEAR(r.hatch_spacing[0], 4, 1e-9);
}

TEST_F(FillsTest, FailedOrAbsentCurveWritesNoFeature) {
    struct Case {
        const char* what;
        int result;  // what the library gives for the curve definition
    };
    // -100000 is only a marker in this table for the case where the library gives curve number 0.
    const Case cases[] = {{"library error", -1}, {"number 0", -100000}};
    std::vector<int32_t> records;
    for (size_t i = 0; i < std::size(cases); ++i) records.push_back(AddFill({kOrigin, Line(0, 0, 1, 0)}));
    int32_t never = AddFill({kOrigin, Line(0, 0, 1, 0)});
    ReadDraft();
    for (size_t i = 0; i < std::size(cases); ++i) {
        assembly_result = nullptr;
        if (cases[i].result != -100000) assembly_result = [r = cases[i].result] { return r; };
        if (cases[i].result == -100000) next_curve = 0;  // a library that gives 0
        out.clear();
        std::vector<int32_t> numbers = Curve(records[i]);
        EXPECT_TRUE(numbers.empty()) << cases[i].what;
        EXPECT_TRUE(out.empty()) << cases[i].what;  // no members either
        Convert(records[i]);
        EXPECT_TRUE(out.empty()) << cases[i].what;
    }
    // A fill the curve phase never reached.
    Convert(never);
    EXPECT_TRUE(out.empty());
}

TEST_F(FillsTest, HatchOriginWithoutBoundaryRecordIsTheOrigin) {
    int32_t n = AddFill({}, 2);
    ReadDraft();
    // No curve phase ran, so the curve id 7 is set by hand as the fill's child; the feature names
    // it as out_id.
    conv->Index().Entry(n)->children.push_back(7);
    // The transform moves by (5, 6) at unit scale; with no boundary record the hatch starts where
    // (0, 0) goes.
    Convert(n, sxfgeom::MakeTransform(5, 6, 1, 1, 0));
    ASSERT_EQ(Names(), std::vector<std::string>{"FILL_AREA_STYLE_HATCHING"});
    auto r = out[0].As<SxfFillHatchFeature>();
    EXPECT_DOUBLE_EQ(r.hatch_start_x[0], 5);
    EXPECT_DOUBLE_EQ(r.hatch_start_y[0], 6);
    EXPECT_EQ(r.out_id, 7);
}

TEST_F(FillsTest, ManyBoundaryRecordsAreAllRead) {
    // More than 65,535 bytes of boundary records: every line is kept.
    std::vector<std::string> bounds{kOrigin};
    const int lines = 1400;  // 70,050 bytes
    // Each line starts where the last one ended, so all of them join into one polyline of 1401
    // points.
    for (int i = 0; i < lines; ++i) bounds.push_back(Line(i, 0, i + 1, 0));
    int32_t n = AddFill(bounds);
    ReadDraft();
    Curve(n);
    ASSERT_EQ(Names(), std::vector<std::string>{"POLYLINE"});
    ASSERT_EQ(out[0].xs.size(), static_cast<size_t>(lines + 1));
    EXPECT_DOUBLE_EQ(out[0].xs.back(), lines);
}

TEST_F(FillsTest, CurvePhaseOfTheCoreKeepsOnlyWrittenCurves) {
    int32_t ok = AddFill({kOrigin, Line(0, 0, 1, 0)});
    int32_t failing = AddFill({kOrigin, Line(0, 0, 1, 0)});
    ReadDraft();
    conv->SetAssemblySink(
        [&](int, void*) { return assemblies.size() == 0 ? (assemblies.push_back(1), 11) : -1; });
    // WriteCompositeCurves still returns 0 when one curve fails; only the fill whose curve was
    // written keeps a child id.
    ASSERT_EQ(conv->WriteCompositeCurves(), 0);
    EXPECT_EQ(conv->GetChildIds(ok), std::vector<int32_t>{11});
    EXPECT_TRUE(conv->GetChildIds(failing).empty());
}

}  // namespace
