// The text converters and the sets around them, on records built in the test:
// the text box over a table of fonts, directions and transforms, long texts
// and back notes, circled texts, separated primitives joined again or kept,
// leaders, leader sets and balloon sets. Features are caught before the
// library; every string caught is decoded as CP932 by iconv.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "draftdb/draftdb.h"
#include "draftreader/draftreader.h"
#include "elements/CadShapes.h"
#include "elements/CadTexts.h"
#include "elements/tests/element_fixture.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

namespace {

using sxf_element_test::Feature;
using sxfgeom::Point;

constexpr double kHalfPi = 1.5707963267948966;

class TextsTest : public sxf_element_test::ElementTest {
protected:
    // Every feature the fixture catches passes through here; a string that does not decode as
    // CP932 fails the test, and the feature's name in the message tells which one.
    void Caught(const Feature& f) override { EXPECT_TRUE(sxf_test::DecodesAsCp932(f.text)) << f.name; }

    // Appends a string record and returns its id. The defaults (font 5, height 5, ratio 1, base
    // code 0, direction 0) are the values most tests below compute their expectations from: with
    // height 5 and ratio 1 a full-width character is 5 wide and a half-width one 2.5.
    int32_t AddText(const std::string& text, Point s, Point e, int16_t font = 5, double h = 5,
                    double ratio = 1, uint8_t base = 0, double dir = 0, int16_t pen = 1) {
        shape_rec r{};
        r.string = {{PKD_STRING, 1, 1, pen}, font, h, ratio, 0, base, s.x, s.y, e.x, e.y, dir};
        // Positions the stream at the end first, so the record is appended after everything
        // written so far rather than over it.
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        // An empty text writes no string at all, which is the case the empty-text tests need.
        if (!text.empty()) DB_STR_WRITE(cb, text);
        return Last();
    }
    // The points go as the record's trailing data, their byte count being the number of points
    // times the size of one coord_rec; the layer is a parameter so a leader can be put on a layer
    // of another group.
    int32_t AddLeader(std::vector<coord_rec> pts, int16_t arrow = 3, int16_t side = 1, double size = 3,
                      int16_t layer = 1) {
        shape_rec r{};
        r.dragline = {{PKD_PCLine, layer, 1, 1}, {}, arrow, side, size};
        return AddRecord(r, pts.data(), pts.size() * sizeof(coord_rec));
    }
    int32_t AddCircle(double x, double y, double radius, int16_t layer = 1) {
        shape_rec r{};
        r.circle = {{PKD_Circle, layer, 1, 1}, {}, x, y, radius};
        return AddRecord(r);
    }
    // Writes a set record: the name space-padded into its 16-byte field, the kind as a string
    // whose first byte holds its length, then the member ids as raw 4-byte values after the
    // record.
    int32_t AddSet(const std::string& name, const std::string& kind, std::vector<int32_t> members) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        std::string n = name;
        // Pads a short name with spaces up to 16 bytes; a longer name would be cut to 16.
        n.resize(16, ' ');
        std::memcpy(s.set_name, n.data(), 16);
        // Length prefix of the kind; an empty kind, as the SEPARATED_PRIM sets use, gives a zero
        // length and no bytes.
        s.set_msg[0] = static_cast<char>(kind.size());
        std::memcpy(s.set_msg + 1, kind.data(), kind.size());
        DB_EOF(cb);
        DB_PUT(cb, &s, sizeof s);
        // Four bytes per member, matching the int32_t ids.
        DB_PUT(cb, members.data(), static_cast<int32_t>(members.size() * 4));
        return Last();
    }
    // Encodes the note into a block of exactly kTextBackNoteSize bytes and attaches it to the
    // record as extended data under the SXF tag; the wrong-size case in the back note test builds
    // its own block instead.
    void Note(int32_t record, const TextBackNote& note) {
        unsigned char block[kTextBackNoteSize];
        EncodeTextBackNote(note, block);
        DB_PUT_PRIM_EXDATA(cb, record, EXPNTAG_SXFDATA, block, sizeof block);
    }
};

// ---- the text box --------------------------------------------------------------------------

struct LayoutCase {
    const char* what;
    std::string text;
    int16_t font;
    Point start, end;
    double height, ratio, slant;
    int base;
    double direction;
    // Passed to Layout both as the figure transform and as the uniform one.
    AffineTransform figure;
    // Expected (NAN: not checked).
    double spacing, x, y, h, w, angle, slant_degrees;
    // Unlike the NAN-guarded doubles above, the base point and writing direction are checked in
    // every case.
    int b_pnt, writing;
};

TEST_F(TextsTest, TextBoxLayoutTable) {
    const std::string full4 = "測量図面", half4 = "ABCD";
    const AffineTransform id = sxfgeom::kIdentity;
    // A pure translation by (100, 50) with unit scales and no turn; with base code 4 the centre of
    // the 40 by 5 box at the origin lands at (120, 52.5).
    const AffineTransform moved = sxfgeom::MakeTransform(100, 50, 1, 1, 0);
    // W = 40, C = 5 (height 5, ratio 1).
    const double n = NAN;
    // Spacing is the width left over after the characters, shared among the gaps: four full-width
    // characters of width 5 on a 40 base line leave 20 for 3 gaps, about 6.667; four half-width
    // ones take 4 × 2.5 = 10 and leave 30 / 3 = 10. A draft font counts half-width characters as
    // full, so "ABCD" in font 99 gets the 20 / 3 of the full-width case. One character has no gap,
    // and ten characters on a 10-long line get spacing 0 with width 10, never a negative spacing.
    const LayoutCase cases[] = {
        {"full width, normal font", full4, 5, {0, 0}, {40, 0}, 5, 1, 0, 0, 0, id,
         (40 - 4 * 5.0) / 3,        0,     0, 5,      40,      0, 0, 1, 1},
        {"full width, draft font", full4, 1, {0, 0}, {40, 0}, 5, 1, 0, 0, 0, id,
         (40 - 4 * 5.0) / 3,       n,     n, n,      n,       n, n, 1, 1},
        {"half width, normal font", half4, 5, {0, 0}, {40, 0}, 5, 1, 0, 0, 0, id,
         (40 - 2 * 5.0) / 3,        n,     n, n,      n,       n, n, 1, 1},
        {"half width, draft font", half4, 99, {0, 0}, {40, 0}, 5, 1, 0, 0, 0, id,
         (40 - 4 * 5.0) / 3,       n,     n,  n,      n,       n, n, 1, 1},
        {"one character", "A", 5, {0, 0}, {40, 0}, 5, 1, 0, 0, 0, id, 0, n, n, n, n, n, n, 1, 1},
        {"wider than its base line",
         "ABCDEFGHIJ",
         1,
         {0, 0},
         {10, 0},
         5,
         1,
         0,
         0,
         0,
         id,
         0,
         n,
         n,
         n,
         10,
         n,
         n,
         1,
         1},
        {"centre under a translation",
         half4,
         5,
         {0, 0},
         {40, 0},
         5,
         1,
         0,
         4,
         0,
         moved,
         n,
         120,
         52.5,
         5,
         40,
         0,
         0,
         5,
         1},
        {"vertical, running down", full4, 5, {0, 40}, {0, 0}, 5, 1, 0, 0, kHalfPi, id,
         (40 - 4 * 5.0) / 3,       0,     0, 40,      5,      0, 0, 1, 2},
        {"vertical, bottom right",
         full4,
         5,
         {0, 40},
         {0, 0},
         5,
         1,
         0,
         8,
         kHalfPi,
         id,
         n,
         5,
         40,
         n,
         n,
         n,
         n,
         9,
         2},
        {"slant of 1.5 rad", half4, 5, {0, 0}, {40, 0}, 5, 1, 1.5, 0, 0, id, n, n, n, n, n, n, 85, 1, 1},
        {"slant of -0.5 rad",       half4, 5, {0, 0}, {40, 0}, 5, 1, -0.5, 0, 0, id, n, n, n, n, n, n,
         -0.5 * sxfgeom::kRadToDeg, 1,     1},
        {"base code outside 0-8",
         half4,
         5,
         {0, 0},
         {40, 0},
         5,
         1,
         0,
         12,
         0,
         moved,
         n,
         100,
         50,
         n,
         n,
         n,
         n,
         1,
         1},
        {"turned by 90 degrees", half4, 5, {0, 0}, {0, 40}, 5, 1, 0, 2, 0, id, n, 0, 40, 5, 40, 90, n, 3, 1},
    };
    // One CadText serves all cases; its converter must be set before Layout is called.
    CadText t;
    t.SetConverter(conv.get());
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextRecord rec;
        rec.font = c.font, rec.height = c.height, rec.ratio = c.ratio, rec.slant = c.slant;
        rec.base_code = c.base, rec.start = c.start, rec.end = c.end, rec.direction = c.direction;
        SxfTextFeature r;
        // Resets the result for each case so no field from the previous case can pass a check it
        // did not earn.
        InitTextRecord(r);
        t.Layout(c.figure, c.figure, rec, c.text, r);
        // A NAN expectation means the field is not checked; every other one must match within
        // 1e-9.
        auto check = [](double expected, double got, const char* field) {
            if (!std::isnan(expected)) {
                EXPECT_NEAR(got, expected, 1e-9) << field;
            }
        };
        check(c.spacing, r.spc, "spacing");
        check(c.x, r.text_x, "x");
        check(c.y, r.text_y, "y");
        check(c.h, r.height, "height");
        check(c.w, r.width, "width");
        check(c.angle, r.angle, "angle");
        check(c.slant_degrees, r.slant, "slant");
        EXPECT_EQ(r.b_pnt, c.b_pnt);
        EXPECT_EQ(r.direction, c.writing);
        EXPECT_EQ(std::string(r.str), c.text);
    }
}

// Unequal scales and a turn: the height is the distance of the upper edge
// from the base line, and the box keeps the corner of its base point's row.
TEST_F(TextsTest, TextBoxUnderShear) {
    // Turned by 30 degrees first, then scaled by 1 and 2.
    const AffineTransform t = sxfgeom::ComposeTransform(sxfgeom::MakeTransform(0, 0, 1, 2, 0),
                                                        sxfgeom::MakeTransform(0, 0, 1, 1, 30));
    // p1 and p2 are the ends of the 10-long base line after the transform, and p3 is the point 5
    // above the start, that is the upper-left corner of the untransformed box.
    const Point p1 = sxfgeom::ApplyTransform(t, {0, 0}), p2 = sxfgeom::ApplyTransform(t, {10, 0});
    const Point p3 = sxfgeom::ApplyTransform(t, {0, 5});
    const double bx = p2.x - p1.x, by = p2.y - p1.y, len = std::hypot(bx, by);
    // Distance of p3 from the transformed base line: the cross product of the base direction with
    // p1→p3 divided by the base length.
    const double perpendicular = std::fabs(bx * (p3.y - p1.y) - by * (p3.x - p1.x)) / len;
    // Under a shear the slanted left edge is longer than that distance, so requiring a difference
    // above 0.1 keeps the test from passing on a transform where both measures coincide.
    ASSERT_GT(std::hypot(p3.x - p1.x, p3.y - p1.y) - perpendicular, 0.1);  // the case shears
    CadText text;
    text.SetConverter(conv.get());
    struct Case {
        int base;
        Point at;
    } cases[] = {{0, p1}, {6, p3}};
    for (const Case& c : cases) {
        TextRecord rec;
        rec.font = 5, rec.height = 5, rec.ratio = 1, rec.base_code = c.base, rec.end = {10, 0};
        SxfTextFeature r;
        InitTextRecord(r);
        text.Layout(t, t, rec, "AB", r);
        EXPECT_NEAR(r.height, perpendicular, 1e-9) << c.base;
        EXPECT_NEAR(r.width, len, 1e-9) << c.base;
        EXPECT_NEAR(r.text_x, c.at.x, 1e-9) << c.base;
        EXPECT_NEAR(r.text_y, c.at.y, 1e-9) << c.base;
        // The expected angle is that of the transformed base line, converted to degrees.
        EXPECT_NEAR(r.angle, std::atan2(by, bx) * sxfgeom::kRadToDeg, 1e-9) << c.base;
    }
}

// The expectations show the counting rule applied on its own: the two-byte string of arbitrary
// bytes is counted as two full characters, not as one double-byte pair, and the half-width
// katakana count as half.
TEST_F(TextsTest, CountRulesKeptApartFromLeadBytes) {
    struct Case {
        std::string text;
        int full, half;
    } cases[] = {{"測量", 2, 0}, {"AB", 0, 2}, {"ｱｲ", 0, 2}, {std::string("\x80\xFD", 2), 2, 0}, {"", 0, 0}};
    for (const Case& c : cases) {
        TextBox::Counts n = TextBox::CountChars(c.text);
        EXPECT_EQ(n.full, c.full) << c.text;
        EXPECT_EQ(n.half, c.half) << c.text;
        EXPECT_EQ(n.all, c.full + c.half);
    }
    // Fonts 0, 1, 2 and 99 are draft fonts; 3, 98 and 100 on either side of those values are not.
    for (int f : {0, 1, 2, 99}) EXPECT_TRUE(TextBox::IsDraftFont(f));
    for (int f : {3, 98, 100}) EXPECT_FALSE(TextBox::IsDraftFont(f));
}

// ---- reading texts ---------------------------------------------------------------------------

// Counted texts whose length names more bytes than the buffer keeps or the
// record holds: the kept text is bounded and cut on a character boundary,
// and every delivered byte is taken from the stream.
TEST_F(TextsTest, CountedTextLengthsAreBounded) {
    struct Case {
        const char* what;
        uint16_t length;
        std::string bytes;
        size_t keep;
        std::string expected;
    } cases[] = {
        {"length past the record", 65535, std::string(310, 'A'), 299, std::string(299, 'A')},
        {"300 bytes into 299", 300, std::string(300, 'B'), 299, std::string(299, 'B')},
        {"double-byte character at the cut", 300, "A" + std::string(299, '\0'), 4, "A"},
        {"shorter than the rest", 3, "XYZW", 299, "XYZ"},
    };
    for (auto& c : cases) {
        // Fills bytes 1 to 298 with 149 copies of the two-byte character, keeping the total at
        // 300, so a keep of 4 holds "A" plus one whole character (3 bytes) and must stop before
        // the next one, which would reach 5.
        if (std::string(c.what) == "double-byte character at the cut") {
            for (int i = 0; i < 149; ++i) c.bytes.replace(1 + 2 * i, 2, "測");
            c.expected = "A測";
        }
        std::string rest(2, '\0');
        std::memcpy(rest.data(), &c.length, 2);
        rest += c.bytes;
        shape_rec r{};
        // A POLY record serves only as a carrier for the rest bytes.
        r.poly.h = {PKD_POLY, 1, 1, 1};
        int32_t n = AddRecord(r, rest.data(), rest.size());
        DBCB h = cb;
        // Seeks to the record and reads its fixed part, so the stream stands at the rest when
        // ReadCountedText starts.
        db_seek(h, n);
        shape_rec view{};
        ASSERT_EQ(db_read_ex2(h, view), 0);
        EXPECT_EQ(ReadCountedText(h, PointSource::RecordRest, c.keep), c.expected) << c.what;
        int32_t left = -1;
        // Bytes still unread in the record: 0 wherever the claimed length covers the whole rest,
        // so the bytes beyond the kept ones were consumed too, and 1 only where the length stops
        // short of the last byte.
        db_rest_record(h, left);
        EXPECT_EQ(left, c.what == std::string("shorter than the rest") ? 1 : 0) << c.what;
    }
}

TEST_F(TextsTest, LongTextTakenFrom79BytesWhenItContinuesTheRecord) {
    // Attaches a long text as extended data under the EXNAME tag: a two-byte length, then the 120
    // bytes.
    auto long_text = [&](int32_t record, const std::string& text) {
        std::string block(2, '\0');
        int16_t len = static_cast<int16_t>(text.size());
        std::memcpy(block.data(), &len, 2);
        block += text;
        DB_PUT_PRIM_EXDATA(cb, record, EXPNTAG_EXNAME, block.data(), static_cast<int32_t>(block.size()));
    };
    struct Case {
        size_t length;
        bool continues;
        size_t expected;
    } cases[] = {{78, true, 78}, {79, true, 120}, {79, false, 79}};
    for (const Case& c : cases) {
        std::string record_text(c.length, 'a');
        int32_t n = AddText(record_text, {0, 0}, {400, 0});
        long_text(
            n, (c.continues ? record_text : std::string(c.length, 'b')) + std::string(120 - c.length, 'c'));
        out.clear();
        Convert(n);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].text.size(), c.expected) << c.length << c.continues;
    }
}

// A text over 256 bytes fits the TEXT string cut on a character boundary,
// and the report names the text that was cut, once.
TEST_F(TextsTest, OverlongTextCutOnACharacterBoundaryAndTold) {
    // "A" followed by 149 two-byte characters makes 299 bytes; the last whole character within 256
    // ends at byte 1 + 127 × 2 = 255.
    std::string kanji = "A";
    for (int i = 0; i < 149; ++i) kanji += "測";
    struct Case {
        std::string text;
        size_t kept;
        bool told;
    };
    // Exactly 256 bytes are kept without a report; 257 bytes are cut to 256 and reported; the 299
    // bytes of double-byte text are cut to 255 rather than splitting a character at 256.
    const Case cases[] = {
        {std::string(256, 'a'), 256, false},
        {std::string(256, 'b') + "W", 256, true},  // the long text's 257 bytes
        {kanji, 255, true},                        // 299 bytes: the last whole character ends at 255
    };
    int told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        int32_t n = AddText(c.text, {0, 0}, {400, 0});
        out.clear();
        Convert(n);
        // The record is converted twice and yields two features, but it must appear in the report
        // only once.
        Convert(n);  // the same record again is not told again
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].text, c.text.substr(0, c.kept));
        if (c.told) {
            // Report keys are numbered TEXT_1, TEXT_2 and so on in the order texts were cut, so
            // told tracks the last number used.
            EXPECT_EQ(Report("USER", "TEXT_" + std::to_string(++told)),
                      "文字列｢" + c.text + "｣は256バイトを超える為、256バイト以内に切り詰めて出力しました。");
        }
        // The next number must not exist yet, which proves the second conversion of the same
        // record added no entry.
        EXPECT_FALSE(Report("USER", "TEXT_" + std::to_string(told + 1)));
    }
}

TEST_F(TextsTest, EmptyTextWritesNothing) {
    // A string record without text yields no feature.
    Convert(AddText("", {0, 0}, {10, 0}));
    EXPECT_TRUE(out.empty());
}

TEST_F(TextsTest, BackNoteRestoresTheSxfValuesWhereTheyAgree) {
    // The computed values of "ABCD" on (0,0)-(40,0), height 5, font 5.
    TextBackNote note;
    // These computed values match what the layout gives for "ABCD" on (0,0)-(40,0): width 40, and
    // half-width spacing (40 - 10) / 3 = 10.
    note.x = 0, note.y = 0, note.height = 5, note.width = 40, note.spacing = 10, note.angle = 0,
    note.slant = 0;
    note.code = 1, note.direction = 1;
    note.sxf_x = 0.25, note.sxf_y = 0.5, note.sxf_height = 5.01, note.sxf_width = 39.9,
    note.sxf_spacing = 9.9;
    // An SXF angle of 359.9999 against a computed 0 still counts as agreeing, so the restored
    // value goes out as it stands.
    note.sxf_angle = 359.9999, note.sxf_slant = 0.001;
    note.ratio = 1, note.exact_ratio = 1, note.char_height = 5, note.exact_height = 5;
    note.chars = 4;
    // With back notes on, the noted SXF values are restored; with them off, the computed ones are
    // written. Each mode gets a fresh record.
    for (bool mode : {true, false}) {
        SCOPED_TRACE(mode);
        int32_t n = AddText("ABCD", {0, 0}, {40, 0});
        Note(n, note);
        conv->MutableSettings().back_note = mode;
        out.clear();
        Convert(n);
        ASSERT_EQ(out.size(), 1u);
        auto r = out[0].As<SxfTextFeature>();
        EXPECT_DOUBLE_EQ(r.text_x, mode ? 0.25 : 0);
        EXPECT_DOUBLE_EQ(r.text_y, mode ? 0.5 : 0);
        EXPECT_DOUBLE_EQ(r.height, mode ? 5.01 : 5);
        EXPECT_DOUBLE_EQ(r.width, mode ? 39.9 : 40);
        EXPECT_DOUBLE_EQ(r.spc, mode ? 9.9 : 10);
        EXPECT_DOUBLE_EQ(r.angle, mode ? 359.9999 : 0);
        EXPECT_DOUBLE_EQ(r.slant, mode ? 0.001 : 0);
    }
    // A note of the wrong size is not a note.
    int32_t n = AddText("ABCD", {0, 0}, {40, 0});
    // Four bytes too many: the block is ignored, so the computed width 40 comes out even with back
    // notes on.
    unsigned char block[kTextBackNoteSize + 4] = {};
    EncodeTextBackNote(note, block);
    DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_SXFDATA, block, sizeof block);
    conv->MutableSettings().back_note = true;
    out.clear();
    Convert(n);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].As<SxfTextFeature>().width, 40);
}

// ---- circled texts ----------------------------------------------------------------------------

TEST_F(TextsTest, CircledTextLayout) {
    struct Case {
        std::string text;
        int font;
        double height, length;
    } cases[] = {
        {"測量図", 0, 0.75 * 10 / std::sqrt(10.0), 3 * 0.75 * 10 / std::sqrt(10.0)},
        {"測量図", 100, 0.75 * 10 / std::sqrt(10.0), 3 * 0.75 * 10 / std::sqrt(10.0)},
        {"AB", 100, 0.75 * std::sqrt(100 / (0.5 * (0.5 * 4 + 1))),
         0.75 * std::sqrt(100 / (0.5 * (0.5 * 4 + 1)))},
    };
    for (const Case& c : cases) {
        Point ll, lr;
        double h = 0;
        ASSERT_TRUE(LayOutCircledText(50, 50, 10, 0, c.font, c.text, ll, lr, h)) << c.text;
        EXPECT_NEAR(h, c.height, 1e-12) << c.text;
        EXPECT_NEAR(lr.x - ll.x, c.length, 1e-12) << c.text;
        // The base line sits half a height below the centre, so the text is centred vertically on
        // y = 50.
        EXPECT_NEAR(ll.y, 50 - h / 2, 1e-12) << c.text;
    }
    Point ll, lr;
    double h = 1;
    // An empty text is refused and the height is reset to 0, even though 1 was passed in.
    EXPECT_FALSE(LayOutCircledText(50, 50, 10, 0, 100, "", ll, lr, h));
    EXPECT_EQ(h, 0);
}

// Written directly (no definition): the TEXT in the circle, then the
// circle; an empty text leaves the circle alone and nothing not finite.
TEST_F(TextsTest, CircledTextFeaturesAndEmptyText) {
    for (std::string text : {std::string("測量図"), std::string()}) {
        shape_rec r{};
        // Font 0 and size 10 at the centre (50, 50); the circle written later has radius 5, half
        // that size.
        r.cstring = {{PKD_CSTRING, 1, 1, 1}, 0, 10, 50, 50, 0};
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        if (!text.empty()) DB_STR_WRITE(cb, text);
        out.clear();
        Convert(Last());
        // Without text only the circle is written; with text the TEXT comes first and the CIRCLE
        // after it.
        if (text.empty()) {
            EXPECT_EQ(Names(), std::vector<std::string>{"CIRCLE"});
        } else {
            ASSERT_EQ(Names(), (std::vector<std::string>{"TEXT", "CIRCLE"}));
            auto t = out[0].As<SxfTextFeature>();
            double h = 0.75 * 10 / std::sqrt(10.0);
            EXPECT_NEAR(t.height, h, 1e-12);
            EXPECT_NEAR(t.width, 3 * h, 1e-12);
            EXPECT_NEAR(t.spc, 0, 1e-12);
            EXPECT_EQ(out[0].text, text);
        }
        auto c = out.back().As<SxfCircleFeature>();
        EXPECT_DOUBLE_EQ(c.radius, 5);
        EXPECT_DOUBLE_EQ(c.center_x, 50);
    }
}

// ---- leaders -----------------------------------------------------------------------------------

TEST_F(TextsTest, LeaderVertices) {
    struct Case {
        const char* what;
        std::vector<coord_rec> points;
        int16_t arrow, side;
        std::vector<double> xs, ys;
        int code;
        double size;
    } cases[] = {
        {"duplicate dropped",
         {{0, 0}, {0, 0.000001}, {10, 5}},
         3,
         1,
         {0, 10},
         {0, 5},
         9,
         3 * 0.13333333333333333},
        {"reversed", {{0, 0}, {5, 0}, {10, 5}}, 2, 2, {10, 5, 0}, {5, 0, 0}, 3, 3 * 0.4},
        {"no arrow", {{0, 0}, {5, 0}}, 0, 1, {0, 5}, {0, 0}, 9, 1e-5},
        {"one point left", {{1, 1}, {1, 1.000001}}, 3, 1, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        out.clear();
        Convert(AddLeader(c.points, c.arrow, c.side));
        if (c.xs.empty()) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(Names(), std::vector<std::string>{"LABEL"});
        EXPECT_EQ(out[0].xs, c.xs);
        EXPECT_EQ(out[0].ys, c.ys);
        auto r = out[0].As<SxfLabelFeature>();
        EXPECT_EQ(r.arr_code, c.code);
        EXPECT_NEAR(r.arr_r, c.size, 1e-15);
        // Without a text: the placeholders.
        EXPECT_EQ(r.text.flag, 0);
        EXPECT_EQ(r.text.font, 1);
        EXPECT_EQ(r.text.height, 1.0);
        EXPECT_EQ(r.text.slant, 1.0);
        EXPECT_EQ(r.text.b_pnt, 1);
        EXPECT_EQ(r.text.direction, 1);
    }
}

TEST_F(TextsTest, ReplacedArrowsReportedOncePerType) {
    // Arrows 1 and 5 are each replaced and reported once, though arrow 1 occurs twice; arrow 20
    // adds no report, so ARROW_3 is still absent.
    for (int16_t arrow : {1, 1, 5, 20, 20}) Convert(AddLeader({{0, 0}, {5, 0}}, arrow));
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "ARROW_1"), "矢印｢1｣を｢10.slash｣に置換しました。");
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "ARROW_2"), "矢印｢5｣を｢9.open arrow｣に置換しました。");
    EXPECT_FALSE(sxf_test::ReportValue(report, "USER", "ARROW_3"));
    // The dimension routines report through the converter set for them.
    {
        // The scope makes the converter current for the dimension routines and clears it on
        // leaving; the check afterwards expects nullptr.
        ScopedDimConverter scope(conv.get());
        SxfArrow a{};
        MapDimensionArrow(6, 2, 3.0, false, a);
        // Dimension arrow 6 maps to code 11. Side 2 keeps direction 2, side 1 with the flag set
        // also gives 2, and side 0, or arrow 0, gives direction 0.
        EXPECT_EQ(a.code, 11);
        EXPECT_EQ(a.direction, 2);
        MapDimensionArrow(6, 1, 3.0, true, a);
        EXPECT_EQ(a.direction, 2);
        MapDimensionArrow(6, 0, 3.0, false, a);
        EXPECT_EQ(a.direction, 0);
        MapDimensionArrow(0, 1, 3.0, false, a);
        EXPECT_EQ(a.direction, 0);
    }
    EXPECT_EQ(ScopedDimConverter::Current(), nullptr);
    // Arrow 6 was mapped three times but produced one new report, ARROW_3, and nothing further.
    EXPECT_TRUE(sxf_test::ReportValue(report, "USER", "ARROW_3"));
    EXPECT_FALSE(sxf_test::ReportValue(report, "USER", "ARROW_4"));
}

// ---- leader sets -------------------------------------------------------------------------------

TEST_F(TextsTest, DragLineSets) {
    int32_t leader = AddLeader({{0, 0}, {10, 0}, {20, 10}});
    int32_t text = AddText("ABCD", {20, 10}, {40, 10});
    shape_rec l{};
    l.line = {{PKD_Line, 1, 1, 1}, {}, 0, 0, 5, 5};
    int32_t line = AddRecord(l);
    int32_t full = AddSet("L1", "DIMDRAGLINE", {leader, text, line});
    int32_t t1 = AddText("ONE", {0, 50}, {20, 50});
    int32_t t2 = AddText("TWO", {0, 60}, {20, 60});
    int32_t two_texts = AddSet("L2", "DIMDRAGLINE", {t1, t2});
    int32_t short_leader = AddLeader({{0, 0}, {0, 0.000001}});
    int32_t kept = AddText("KEPT", {0, 70}, {20, 70});
    int32_t degenerate = AddSet("L3", "DIMDRAGLINE", {short_leader, kept});
    ReadDraft();
    // The leader and the text become one LABEL carrying the text (flag 1, anchored at x 20, width
    // 20). The line the set does not use is written first, as its own LINE.
    Convert(full);
    ASSERT_EQ(Names(), (std::vector<std::string>{"LINE", "LABEL"}));
    EXPECT_EQ(out[1].text, "ABCD");
    auto r = out[1].As<SxfLabelFeature>();
    EXPECT_EQ(r.text.flag, 1);
    EXPECT_DOUBLE_EQ(r.text.text_x, 20);
    EXPECT_DOUBLE_EQ(r.text.width, 20);
    EXPECT_EQ(out[1].xs, (std::vector<double>{0, 10, 20}));
    out.clear();
    Convert(two_texts);
    // Without a leader the texts stay TEXT features; "TWO" comes first, as the inline note says.
    ASSERT_EQ(Names(), (std::vector<std::string>{"TEXT", "TEXT"}));
    EXPECT_EQ(out[0].text, "TWO");  // the second is written at once, the first when no leader came
    EXPECT_EQ(out[1].text, "ONE");
    out.clear();
    // A leader that collapses to one point is dropped and only the kept text is written.
    Convert(degenerate);
    EXPECT_EQ(Names(), std::vector<std::string>{"TEXT"});
}

// ---- balloon sets --------------------------------------------------------------------------------

TEST_F(TextsTest, BalloonSets) {
    struct Case {
        const char* what;
        std::vector<coord_rec> leader;
        int16_t side;
        bool with_leader, with_text, second_circle;
        std::vector<std::string> names;
    } cases[] = {
        {"pointing, stored order", {{0, 0}, {10, 0}}, 1, true, true, false, {"BALLOON"}},
        {"pointing, reversed", {{0, 0}, {10, 0}}, 2, true, true, false, {"BALLOON"}},
        {"not pointing", {{0, 0}, {10, 1}}, 1, true, true, false, {"LABEL", "CIRCLE"}},
        {"two circles", {{0, 0}, {10, 0}}, 1, true, false, true, {"CIRCLE", "BALLOON"}},
        {"no leader", {}, 1, false, true, false, {"TEXT", "CIRCLE"}},
        {"degenerate leader", {{0, 0}, {0.000001, 0}}, 1, true, true, false, {"TEXT", "CIRCLE"}},
    };
    // All sets are stored before ReadDraft and converted only afterwards, in the order of the
    // cases.
    std::vector<int32_t> sets;
    for (const Case& c : cases) {
        std::vector<int32_t> members;
        if (c.with_leader) members.push_back(AddLeader(c.leader, 0, c.side));
        if (c.with_text) members.push_back(AddText("12", {17, -1}, {23, -1}));
        members.push_back(AddCircle(20, 0, 5));
        if (c.second_circle) members.push_back(AddCircle(40, 0, 2));
        sets.push_back(AddSet("B", "DIMBalloon", members));
    }
    ReadDraft();
    for (size_t i = 0; i < sets.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        out.clear();
        Convert(sets[i]);
        ASSERT_EQ(Names(), c.names);
        for (const Feature& f : out) {
            if (f.name == "BALLOON") {
                auto r = f.As<SxfBalloonFeature>();
                // The leader's side decides the vertex order: side 1 keeps (0, 10), side 2
                // reverses it.
                EXPECT_EQ(f.xs, (c.side == 1 ? std::vector<double>{0, 10} : std::vector<double>{10, 0}));
                EXPECT_DOUBLE_EQ(r.center_x, 20);
                EXPECT_DOUBLE_EQ(r.radius, 5);
                EXPECT_EQ(r.arr_code, 9);
                // The leaders here are added with arrow 0, which the balloon writes as code 9 at
                // size 1e-5, the same as the no-arrow leader above.
                EXPECT_DOUBLE_EQ(r.arr_r, 1e-5);
                EXPECT_EQ(r.text.flag, c.with_text ? 1 : 0);
                if (c.with_text) {
                    EXPECT_EQ(f.text, "12");
                }
            }
            if (f.name == "LABEL") {
                EXPECT_EQ(f.text, "12");
            }
        }
    }
}

// ---- separated primitives -------------------------------------------------------------------------

class SeparatedTest : public TextsTest {
protected:
    // Five characters cut from "ABCDE" on (0,0)-(50,0), 10 apart.
    std::vector<int32_t> Characters(double move_third = 0) {
        std::vector<int32_t> ids;
        const std::string text = "ABCDE";
        for (int i = 0; i < 5; ++i) {
            // Only the third character can be shifted in y; a nonzero shift keeps the set from
            // joining.
            double dy = i == 2 ? move_third : 0;
            ids.push_back(AddText(text.substr(i, 1), {10.0 * i, dy}, {10.0 * i + 10, dy}));
        }
        TextBackNote note;
        // The joined text: width 50, pitch 5, half width: (50 - 5 * 2.5) / 4.
        note.x = 0, note.y = 0, note.height = 5, note.width = 50, note.spacing = (50 - 12.5) / 4;
        note.code = 1, note.direction = 1, note.chars = 5;
        note.sxf_x = 0.5, note.sxf_width = 49.5, note.sxf_height = 5, note.sxf_spacing = 9.25;
        note.ratio = 1, note.exact_ratio = 1, note.char_height = 5, note.exact_height = 5;
        Note(ids[0], note);
        return ids;
    }
};

TEST_F(SeparatedTest, TextsJoinedAgainOrKept) {
    int32_t whole = AddSet("SEPARATED_PRIM", "", Characters());
    int32_t moved = AddSet("SEPARATED_PRIM", "", Characters(0.5));
    std::vector<int32_t> long_ids;
    for (int i = 0; i < 2; ++i)
        long_ids.push_back(AddText(std::string(129, 'x'), {100.0 * i, 0}, {100.0 * i + 100, 0}));
    int32_t overlong = AddSet("SEPARATED_PRIM", "", long_ids);
    std::vector<int32_t> mixed_ids = {AddText("A", {0, 0}, {10, 0}), AddLeader({{0, 0}, {5, 5}})};
    int32_t mixed = AddSet("SEPARATED_PRIM", "", mixed_ids);
    shape_rec l{};
    l.line = {{PKD_Line, 1, 1, 1}, {}, 0, 0, 5, 5};
    int32_t line_first = AddSet("SEPARATED_PRIM", "", {AddRecord(l), AddText("A", {0, 0}, {10, 0})});
    ReadDraft();
    Convert(whole);
    ASSERT_EQ(Names(), std::vector<std::string>{"TEXT"});
    auto r = out[0].As<SxfTextFeature>();
    EXPECT_EQ(out[0].text, "ABCDE");
    // The joined TEXT takes the SXF values noted on the first character (0.5, 49.5, 9.25), not
    // recomputed ones.
    EXPECT_DOUBLE_EQ(r.text_x, 0.5);
    EXPECT_DOUBLE_EQ(r.width, 49.5);
    EXPECT_DOUBLE_EQ(r.spc, 9.25);
    struct Case {
        int32_t set;
        size_t features;
        const char* what;
    } cases[] = {{moved, 5, "one character moved"},
                 {overlong, 2, "258 bytes"},
                 {mixed, 2, "mixed kinds"},
                 {line_first, 2, "a line first"}};
    for (const Case& c : cases) {
        out.clear();
        Convert(c.set);
        EXPECT_EQ(out.size(), c.features) << c.what;
    }
}

// A joined text must fit the TEXT field (256 bytes): two pieces of 128
// characters join, one of 128 and one of 129 are written as they are, every
// character kept (the back notes agree with both joins).
TEST_F(SeparatedTest, JoinedTextsFitTheTextField) {
    struct Case {
        size_t second;
        std::vector<std::string> texts;
    };
    // 128 + 128 = 256 bytes fit and join into one text; 128 + 129 = 257 do not, so both pieces are
    // written unchanged.
    const Case cases[] = {{128, {std::string(256, 'x')}}, {129, {std::string(128, 'x'), std::string(129, 'x')}}};
    std::vector<int32_t> sets;
    for (const Case& c : cases) {
        // Half-width characters of height 5 are 2.5 wide: no spacing.
        const double end = 2.5 * static_cast<double>(128 + c.second);
        int32_t first = AddText(std::string(128, 'x'), {0, 0}, {320, 0});
        int32_t second = AddText(std::string(c.second, 'x'), {320, 0}, {end, 0});
        TextBackNote note;
        note.height = 5, note.width = end, note.spacing = 0, note.code = 1, note.direction = 1;
        note.chars = static_cast<int32_t>(128 + c.second);
        note.sxf_width = end, note.sxf_height = 5, note.ratio = 1, note.exact_ratio = 1, note.char_height = 5;
        note.exact_height = 5;
        Note(first, note);
        sets.push_back(AddSet("SEPARATED_PRIM", "", {first, second}));
    }
    ReadDraft();
    for (size_t i = 0; i < std::size(cases); ++i) {
        out.clear();
        Convert(sets[i]);
        std::vector<std::string> texts;
        for (const Feature& f : out) texts.push_back(f.text);
        EXPECT_EQ(texts, cases[i].texts) << cases[i].second;
    }
}

TEST_F(TextsTest, PolylinePiecesJoined) {
    auto piece = [&](std::vector<coord_rec> pts) {
        shape_rec r{};
        r.poly.h = {PKD_POLY, 1, 1, 1};
        return AddRecord(r, pts.data(), pts.size() * sizeof(coord_rec));
    };
    // Pieces whose ends meet exactly join into one polyline, with the shared point appearing once
    // in (0, 5, 9).
    int32_t joined = AddSet("SEPARATED_PRIM", "", {piece({{0, 0}, {5, 0}}), piece({{5, 0}, {9, 3}})});
    // A gap of 0.001 is enough to keep the two pieces apart.
    int32_t gap = AddSet("SEPARATED_PRIM", "", {piece({{0, 0}, {5, 0}}), piece({{5.001, 0}, {9, 3}})});
    auto bezier = [&](std::vector<coord_rec> pts) {
        shape_rec r{};
        r.bezier = {{PKD_BEZIER, 1, 1, 1}, {}, static_cast<int32_t>(pts.size()), 1, 0};
        return AddRecord(r, pts.data(), pts.size() * sizeof(coord_rec));
    };
    // Two four-point Bézier pieces sharing (3, 0) join into one SPLINE of seven points, the shared
    // point kept once.
    int32_t spline =
        AddSet("SEPARATED_PRIM", "",
               {bezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}}), bezier({{3, 0}, {4, -1}, {5, -1}, {6, 0}})});
    ReadDraft();
    Convert(joined);
    ASSERT_EQ(Names(), std::vector<std::string>{"POLYLINE"});
    EXPECT_EQ(out[0].xs, (std::vector<double>{0, 5, 9}));
    EXPECT_EQ(out[0].ys, (std::vector<double>{0, 0, 3}));
    out.clear();
    Convert(gap);
    EXPECT_EQ(Names(), (std::vector<std::string>{"POLYLINE", "POLYLINE"}));
    out.clear();
    Convert(spline);
    ASSERT_EQ(Names(), std::vector<std::string>{"SPLINE"});
    EXPECT_EQ(out[0].xs, (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace

namespace {

// A set class built on the grouped-dimension frame that takes the first text
// as its dimension text and writes what it does not take up.
class FrameProbe : public CadGroupDim {
public:
    using CadGroupDim::CadGroupDim;
    // Reads the members, lets TakeDimensionText mark the first text as used, writes everything
    // unmarked, then records how many members remain. If ReadMembers fails, nothing is written.
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t, int) override {
        read = ReadMembers();
        if (!read) return;
        std::vector<DimMemberUse> use(members_.size());
        SxfDimText t{};
        TakeDimensionText(use, figure, uniform, t);
        // A flag of 0 means no text was taken, recorded as the empty string.
        taken = t.flag ? t.str : "";
        WriteUnused(use, figure, uniform);
        left = members_.size();
    }
    bool read = false;
    std::string taken;
    // Starts at 99 so a test can tell that Write ran to its end and set it.
    size_t left = 99;
};

TEST_F(TextsTest, DimensionFrameTakesTheFirstTextAndWritesTheRest) {
    int32_t first = AddText("FIRST", {0, 0}, {20, 0});
    int32_t second = AddText("SECOND", {0, 10}, {20, 10});
    shape_rec l{};
    l.line = {{PKD_Line, 1, 1, 1}, {}, 0, 0, 5, 5};
    int32_t line = AddRecord(l);
    int32_t gone = AddRecord(l);
    // A deleted member inside the set must be skipped, not written.
    DB_IDDEL(cb, gone);
    int32_t set = AddSet("D", "DIMLINE", {first, second, gone, line});
    int32_t gone2 = AddRecord(l);
    DB_IDDEL(cb, gone2);
    // This set's only member is deleted, so ReadMembers fails and nothing at all is written.
    int32_t empty = AddSet("D", "DIMLINE", {gone2});
    ReadDraft();
    for (int32_t s : {set, empty}) {
        // Reads each set record from the converter's own draft, so Read sees the record just as a
        // conversion would.
        DBCB& h = conv->Draft();
        db_seek(h, s);
        shape_rec rec{};
        ASSERT_EQ(db_read_ex2(h, rec), 0);
        FrameProbe probe(13, 3);
        probe.SetConverter(conv.get());
        probe.Read(h, rec, s, PointSource::RecordRest);
        out.clear();
        probe.Write(sxfgeom::kIdentity, sxfgeom::kIdentity, 0, 0);
        if (s == empty) {
            EXPECT_FALSE(probe.read);
            EXPECT_TRUE(out.empty());
            continue;
        }
        EXPECT_EQ(probe.taken, "FIRST");
        // "FIRST" is taken as the dimension text; "SECOND" and the line are written as unused
        // members, in member order.
        ASSERT_EQ(Names(), (std::vector<std::string>{"TEXT", "LINE"}));
        EXPECT_EQ(out[0].text, "SECOND");
        EXPECT_EQ(probe.left, 0u);  // the members are freed with the write
    }
}

TEST_F(TextsTest, BalloonOnAGroupOfUnequalScalesMovesToTheSheet) {
    // Names group 2 and defines layer 3 in it; the balloon's leader and circle are placed on layer
    // 3.
    SET_GNAME_EX(cb, 2, "異縮尺");
    DEF_LAYER_EX(cb, 3, "異縮尺", 2, 2, 0, {0, 0, 500, 1000, 0, 1, 1, 0, 0});
    int32_t set =
        AddSet("B", "DIMBalloon", {AddLeader({{0, 0}, {10, 0}}, 0, 1, 3, 3), AddCircle(20, 0, 5, 3)});
    ReadDraft();
    const ElementIndexEntry* e = conv->Index().Entry(set);
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->group, 1);
    auto element = Element(set);
    ASSERT_TRUE(element);
    // A figure transform with scales 2 and 1 writes nothing: the balloon is moved to group 0, the
    // change shows through the index entry e, and DIFSCALE_1 is reported.
    element->Write(sxfgeom::MakeTransform(0, 0, 2, 1, 0), sxfgeom::kIdentity, 0, 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(e->group, 0);
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "DIFSCALE_1"),
              "異縮尺層グループ上のバルーンを用紙定義に移行しました。");
    // On the sheet it is written.
    Element(set)->Write(sxfgeom::kIdentity, sxfgeom::kIdentity, 0, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"BALLOON"});
}

}  // namespace

namespace {

// A circled text keeps at most 80 bytes, cut on a character boundary; the
// rest of its length is taken from the record all the same.
TEST_F(TextsTest, CircledTextKeepsEightyBytes) {
    // "A" plus 50 two-byte characters is 101 bytes; the last whole character within 80 ends at 1 +
    // 39 × 2 = 79.
    std::string text = "A";
    for (int i = 0; i < 50; ++i) text += "測";
    shape_rec r{};
    r.cstring = {{PKD_CSTRING, 1, 1, 1}, 0, 10, 50, 50, 0};
    DB_EOF(cb);
    DB_WRITE_EX(cb, r);
    DB_STR_WRITE(cb, text);
    Convert(Last());
    ASSERT_EQ(Names(), (std::vector<std::string>{"TEXT", "CIRCLE"}));
    EXPECT_EQ(out[0].text, text.substr(0, 79));
}

}  // namespace

namespace {

// One character whose back note counts one character and notes no spacing
// is written once, through its own text data, with the noted SXF values.
TEST_F(TextsTest, SingleSeparatedCharacterJoinsAsItself) {
    int32_t a = AddText("A", {0, 0}, {10, 0});
    TextBackNote note;
    // The note's spacing is left unset and chars is 1, so the set of one character is written
    // once, with the noted SXF width 9.5 replacing the record's 10.
    note.width = 10, note.height = 5, note.code = 1, note.direction = 1, note.chars = 1;
    note.sxf_width = 9.5, note.sxf_height = 5, note.ratio = 1, note.exact_ratio = 1, note.char_height = 5;
    note.exact_height = 5;
    Note(a, note);
    int32_t set = AddSet("SEPARATED_PRIM", "", {a});
    ReadDraft();
    Convert(set);
    ASSERT_EQ(Names(), std::vector<std::string>{"TEXT"});
    EXPECT_DOUBLE_EQ(out[0].As<SxfTextFeature>().width, 9.5);
}

}  // namespace
