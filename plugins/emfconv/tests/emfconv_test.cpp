// Tests of EmfConv on metafiles written byte by byte: which slot each record
// reaches and what it carries, and the drawing elements the converter makes
// (kinds, point counts, radii, the brush rule, text attributes, mappings).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "emfconv/EmfConv.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/winapi.h"

namespace {

// Frame 4000 x 3000 (0.01 mm) at 10 (0.01 mm) per reference pixel: 400 x 300
// reference pixels, fitted onto the paper area (0,0)-(100,75), which is 400 x
// 300 device pixels at 4 pixels per millimetre: 1 logical unit = 0.25 mm.
constexpr double kUnit = 0.25;
// The paper area in millimetres that Convert maps to device pixels; its 100 x 75 mm holds the 400
// x 300 logical units at kUnit, so every expected point below is x * kUnit across and 75 - y *
// kUnit up.
const RECTX kArea(0, 0, 100, 75);

// Every fixture starts from the same header: bounds 400 x 300, frame 4000 x 3000 in 0.01 mm, and a
// reference device of 1000 x 1000 pixels on 100 x 100 mm, so one pixel is 10 (0.01 mm), the same
// values the libUEMF helper writes.
gdi::EmfWriter Writer() { return gdi::EmfWriter({0, 0, 400, 300}, {0, 0, 4000, 3000}, {1000, 1000}, {100, 100}); }

// Bytes that do not form a metafile give a null handle, which Convert asserts against; each handle
// made here is freed with DeleteEnhMetaFile by its caller.
HENHMETAFILE Load(const std::string& b) {
    return SetEnhMetaFileBits(static_cast<UINT>(b.size()), reinterpret_cast<const BYTE*>(b.data()));
}

// Records which slots a walk reaches.
struct Spy : TEnhMetaRecord {
    using TEnhMetaRecord::TEnhMetaRecord;
    // Slot names in the order the walk reached them; a record that reaches no slot adds nothing,
    // so an empty list means no handler ran.
    std::vector<std::string> calls;
    std::string text;
    int length = 0;
    SIZE extent{};
    // Each override only appends its slot name, so the list shows dispatch, not content.
    void OnPolyPolyline(const EMRPOLYPOLYLINE*) override { calls.push_back("PolyPolyline"); }
    void OnPolyPolygon(const EMRPOLYPOLYGON*) override { calls.push_back("PolyPolygon"); }
    void OnPolyline(const EMRPOLYLINE*) override { calls.push_back("Polyline"); }
    void OnMoveTo(const POINTL*) override { calls.push_back("MoveTo"); }
    // Only the last text is kept; n counts characters, a double-byte one counting once, so the
    // three kanji of the wide-text test give 6 bytes in text but length 3. The assignment from t
    // stops at the first zero byte.
    void OnText(const POINTL*, UINT, const SIZE* e, const char* t, int n) override {
        calls.push_back("Text");
        text = t;
        length = n;
        extent = *e;
    }
};

// Each call deletes the Spy of the previous call and keeps its own in a static, so a pointer
// handed out through keep stays readable after the metafile is deleted, but only until the next
// Walk.
std::vector<std::string> Walk(const std::string& bytes, Spy** keep = nullptr, bool with_dc = true) {
    HENHMETAFILE emf = Load(bytes);
    static Spy* last = nullptr;
    delete last;
    last = new Spy(emf);
    // with_dc false enumerates with a null DC, so texts cannot be measured.
    HDC dc = with_dc ? CreateCompatibleDC(nullptr) : nullptr;
    last->Enumerate(dc, nullptr);
    if (dc) DeleteDC(dc);
    DeleteEnhMetaFile(emf);
    if (keep) *keep = last;
    return last->calls;
}

// A metafile holding only the header and the end-of-file record reaches no slot.
TEST(RecordPlayer, HeaderAndEofCallNoHandler) { EXPECT_TRUE(Walk(Writer().Finish()).empty()); }

// The 32-bit poly-polyline and poly-polygon records each reach their own handler, not a shared
// one.
TEST(RecordPlayer, EachPolyPolyRecordReachesItsOwnSlot) {
    EXPECT_EQ(Walk(Writer().PolyPoly(EMR_POLYPOLYLINE, {{{0, 0}, {1, 1}}}, false).Finish()),
              std::vector<std::string>{"PolyPolyline"});
    EXPECT_EQ(Walk(Writer().PolyPoly(EMR_POLYPOLYGON, {{{0, 0}, {1, 1}, {2, 0}}}, false).Finish()),
              std::vector<std::string>{"PolyPolygon"});
}

// A stock object is named by its index with the high bit set: BLACK_PEN is 7, so the handle reads
// 0x80000007 and is kept as written in selectedKind, while the pen becomes the stock solid black
// pen.
TEST(RecordPlayer, SelectObjectRemembersStockAndTableObjects) {
    Spy* spy = nullptr;
    Walk(Writer().Handles(2).Record(EMR_SELECTOBJECT, {static_cast<int32_t>(0x80000000u | BLACK_PEN)}).Finish(), &spy);
    EXPECT_EQ(spy->selectedKind, 0x80000007u);
    EXPECT_EQ(spy->pen.lopnStyle, UINT(PS_SOLID));
    EXPECT_EQ(spy->pen.lopnColor, 0u);

    // Handles(2) sizes the handle table at two, index 0 being the metafile's own, so only index 1
    // is a table slot; the brush words are ihBrush, style, colour and hatch. Selecting 2 is
    // dropped, the hatched brush stays selected, and selectedKind reads 0 for this table object.
    Walk(Writer()
             .Handles(2)
             .Record(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, 0x00FF00, HS_CROSS})
             .Record(EMR_SELECTOBJECT, {1})
             .Record(EMR_SELECTOBJECT, {2})  // equal to the handle count: ignored
             .Finish(),
         &spy);
    EXPECT_EQ(spy->selectedKind, 0u);
    EXPECT_EQ(spy->brush.lbStyle, BS_HATCHED);
    EXPECT_EQ(spy->brush.lbColor, 0x00FF00u);
}

// The last argument true writes the wide record; the UTF-16 text is handed on in narrow
// double-byte form, byte for byte equal to the literal, whose 6 bytes for three characters show
// the literal is double-byte encoded too.
TEST(RecordPlayer, WideTextArrivesAsShiftJis) {
    Spy* spy = nullptr;
    EXPECT_EQ(Walk(Writer().Text({10, 20}, "測量図", true).Finish(), &spy), std::vector<std::string>{"Text"});
    EXPECT_EQ(spy->text, "測量図");
    EXPECT_EQ(spy->text.size(), 6u);
    EXPECT_EQ(spy->length, 3);
}

// A narrow text that ends in the first byte of a double-byte character has
// lost its second half: it is kept up to its last whole character, never with
// a byte that would take whatever follows as that half.
TEST(RecordPlayer, NarrowTextEndingInALoneLeadByteKeepsItsWholeCharacters) {
    struct Case {
        const char* name;
        const char* bytes;
        std::string text;  // what reaches OnText; empty: no call
        int length;
    };
    // In "\x91\x91\x91" the first byte takes the second as its half and leaves the third alone, so
    // two bytes and one character remain; a lone "\x91" leaves nothing, and an empty text reaches
    // no slot at all. The "表" case has a second byte of 0x5C, which must stay part of its
    // character.
    const std::vector<Case> cases = {
        {"kanji then a lone lead byte", "測量\x91", "測量", 2},
        {"ascii then a lone lead byte", "ab\x91", "ab", 2},
        {"0x5C second byte then a lone lead byte", "表\x91", "表", 1},
        {"a lead byte as second byte, then a lone one", "\x91\x91\x91", "\x91\x91", 1},
        {"a whole character of two lead-range bytes", "\x91\x91", "\x91\x91", 1},
        {"only a lone lead byte", "\x91", "", 0},
        {"whole text", "測量", "測量", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Spy* spy = nullptr;
        // false writes the narrow text record.
        const auto calls = Walk(Writer().Text({0, 0}, k.bytes, false).Finish(), &spy);
        if (k.text.empty()) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        EXPECT_EQ(calls, std::vector<std::string>{"Text"});
        EXPECT_EQ(spy->text, k.text);
        EXPECT_EQ(spy->length, k.length);
    }
}

// Without a DC the three-character text "ab日" cannot be measured, yet it still reaches OnText with
// its length and a fixed 24 x 16 extent.
TEST(RecordPlayer, UnmeasurableTextGetsTheDefaultExtent) {
    Spy* spy = nullptr;
    Walk(Writer().Text({0, 0}, "ab日", false).Finish(), &spy, /*with_dc=*/false);
    EXPECT_EQ(spy->length, 3);
    EXPECT_EQ(spy->extent.cx, 24);
    EXPECT_EQ(spy->extent.cy, 16);
}

// The empty text reaches no slot, and the polyline is then damaged in place: the header written
// here is 88 bytes and the empty text record 76 (36 bytes of record fields plus a 40-byte
// EMRTEXT), so the polyline starts at 164, and its point count follows type, size and the 16-byte
// bounds, 24 bytes in.
TEST(RecordPlayer, EmptyTextAndBrokenRecordsReachNoSlot) {
    std::string b = Writer().Text({0, 0}, "", false).Poly(EMR_POLYLINE, {{0, 0}, {1, 1}}).Finish();
    // The polyline claims more points than it holds.
    const size_t poly = 88 + 76;
    // A count of 1000 points needs 8000 bytes of points the record does not hold, so the polyline
    // reaches no slot either.
    const DWORD many = 1000;
    std::memcpy(b.data() + poly + 24, &many, 4);
    EXPECT_TRUE(Walk(b).empty());
}

// ---- the converter ------------------------------------------------------------

struct Converted {
    // The drawing store the converter makes its block in.
    DEM dem;
    XPSW page;
    // Receives the number of the block the converter made.
    uint16_t block = 0;
    // A copy of that block's elements, taken after the converter is gone.
    std::vector<DEMELM> elems;
};

void Convert(const std::string& bytes, Converted& out) {
    HENHMETAFILE emf = Load(bytes);
    ASSERT_NE(emf, nullptr);
    // The matrix inside ~ takes pixels of 0.25 mm to millimetres with y flipped about 297; through
    // ~ the area's corners (0,0) and (100,75) come out as pixels (0,1188) and (400,888), a 400 x
    // 300 rectangle, and Sort puts the flipped corners in order.
    const MTRX to_device = ~MTRX(0.25, 0, 0, -0.25, 0, 297);
    PT a = to_device.Apply(PT(kArea.x1, kArea.y1)), b = to_device.Apply(PT(kArea.x2, kArea.y2));
    RECTX device(a.x, a.y, b.x, b.y);
    device.Sort();
    {
        // The converter lives in its own scope so it is destroyed before the metafile it was built
        // on is deleted and before the block is read; 7 is the block kind checked by the block
        // test below.
        TEnhMetaRecordDem conv(&out.dem, &out.page, emf, device, 7, &out.block);
        HDC dc = CreateCompatibleDC(nullptr);
        conv.Enumerate(dc, nullptr);
        DeleteDC(dc);
    }
    DeleteEnhMetaFile(emf);
    // A fatal assertion here only returns from Convert, leaving elems empty.
    ASSERT_NE(out.dem.Block(out.block), nullptr);
    out.elems = out.dem.Block(out.block)->elems;
}

std::vector<uint16_t> Codes(const Converted& c) {
    std::vector<uint16_t> out;
    for (const DEMELM& e : c.elems) out.push_back(e.code);
    return out;
}

// The page stored on the block is one above the page set (2 gives 3), the group is 0, the paper
// flag is set, and undo is on once the conversion returns.
TEST(EmfToDem, BlockIsMadeWithUndoOffAndFlagged) {
    Converted c;
    c.page.SetPage(2);
    Convert(Writer().Finish(), c);
    const DEMBLOCK* b = c.dem.Block(c.block);
    EXPECT_EQ(b->kind, 7);
    EXPECT_EQ(b->flags & BLKFLAG_PAPER, BLKFLAG_PAPER);
    EXPECT_EQ(b->page, 3);
    EXPECT_EQ(b->group, 0);
    EXPECT_TRUE(c.dem.UndoOn());
}

// Logical (10,10) lands at (2.5, 72.5) mm: x grows with x, while logical y, which runs down, is
// measured from the top edge at 75.
TEST(EmfToDem, PolyPolylineGivesOnePolylinePerSubList) {
    Converted c;
    Convert(Writer().PolyPoly(EMR_POLYPOLYLINE, {{{0, 0}, {10, 0}, {10, 10}}, {{20, 0}, {30, 0}}}, false).Finish(), c);
    ASSERT_EQ(Codes(c), (std::vector<uint16_t>{ELM_POLYLINE, ELM_POLYLINE}));
    EXPECT_EQ(c.elems[0].pts.size(), 3u);
    EXPECT_EQ(c.elems[1].pts.size(), 2u);
    // Logical (0,0) is the top left of the frame: the top left of the area.
    EXPECT_NEAR(c.elems[0].pts[0].x, 0, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[0].y, 75, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[2].x, 10 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[2].y, 75 - 10 * kUnit, 1e-9);
}

// The one-point sub-list gives no element; the three-point one becomes a filled polygon, since no
// brush has been selected.
TEST(EmfToDem, PolyPolygon16SkipsShortSubLists) {
    Converted c;
    Convert(Writer().PolyPoly(EMR_POLYPOLYGON16, {{{0, 0}}, {{0, 0}, {4, 0}, {4, 4}}}, true).Finish(), c);
    ASSERT_EQ(Codes(c), std::vector<uint16_t>{ELM_FPOLYGON});
    EXPECT_EQ(c.elems[0].pts.size(), 3u);
}

// Only the box width sets the radius: the box 100..200 by 100..150 gives radius 50 units = 12.5 mm
// and centre (150,125), i.e. (37.5, 43.75) mm, while the height of 50 is not used.
TEST(EmfToDem, EllipseBecomesACircleOfHalfTheBoxWidth) {
    Converted c;
    Convert(Writer().Record(EMR_ELLIPSE, {100, 100, 200, 150}).Finish(), c);
    ASSERT_EQ(Codes(c), std::vector<uint16_t>{ELM_FCIRCLE});
    EXPECT_NEAR(c.elems[0].r, 50 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[0].x, 150 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[0].y, 75 - 125 * kUnit, 1e-9);
}

// With no brush selected, polygons, rectangles and ellipses are filled; the null stock brush makes
// all three outlines, and a solid stock brush selected after it fills again.
TEST(EmfToDem, BrushRuleChoosesFilledOrOutline) {
    const int32_t null_brush = static_cast<int32_t>(0x80000000u | NULL_BRUSH);
    const int32_t black_brush = static_cast<int32_t>(0x80000000u | BLACK_BRUSH);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint16_t> codes;
    };
    const std::vector<Case> cases = {
        {"default brush", Writer().Poly(EMR_POLYGON, {{0, 0}, {9, 0}, {9, 9}}).Record(EMR_RECTANGLE, {0, 0, 5, 5}).Record(EMR_ELLIPSE, {0, 0, 8, 8}).Finish(),
         {ELM_FPOLYGON, ELM_FPOLYGON, ELM_FCIRCLE}},
        {"null brush", Writer().Record(EMR_SELECTOBJECT, {null_brush}).Poly16(EMR_POLYGON16, {{0, 0}, {9, 0}, {9, 9}}).Record(EMR_RECTANGLE, {0, 0, 5, 5}).Record(EMR_ELLIPSE, {0, 0, 8, 8}).Finish(),
         {ELM_POLYGON, ELM_POLYGON, ELM_CIRCLE}},
        {"solid again", Writer().Record(EMR_SELECTOBJECT, {null_brush}).Record(EMR_SELECTOBJECT, {black_brush}).Poly(EMR_POLYGON, {{0, 0}, {9, 0}, {9, 9}}).Finish(),
         {ELM_FPOLYGON}},
    };
    for (const Case& k : cases) {
        Converted c;
        Convert(k.bytes, c);
        EXPECT_EQ(Codes(c), k.codes) << k.name;
    }
}

// Words are the box, then the start and end radial points. A 100 x 90 box gives no element and 100
// x 98 an arc, so the accepted height-to-width ratio lies between 0.90 and 0.98. Equal ends give a
// whole outline circle even for a pie, a chord adds its closing line after the arc, and arc-to
// first draws a line from the current point (0,0) to the arc's start.
TEST(EmfToDem, ArcsNeedANearlyRoundBox) {
    struct Case {
        const char* name;
        DWORD type;
        std::vector<int32_t> words;
        std::vector<uint16_t> codes;
    };
    const std::vector<Case> cases = {
        {"100 x 90 arc", EMR_ARC, {0, 0, 100, 90, 100, 45, 0, 45}, {}},
        {"100 x 98 arc", EMR_ARC, {0, 0, 100, 98, 100, 49, 0, 49}, {ELM_ARC}},
        {"start equals end", EMR_PIE, {0, 0, 100, 100, 100, 50, 100, 50}, {ELM_CIRCLE}},
        {"chord", EMR_CHORD, {0, 0, 100, 100, 100, 50, 0, 50}, {ELM_ARC, ELM_LINE}},
        {"pie", EMR_PIE, {0, 0, 100, 100, 100, 50, 50, 0}, {ELM_PIE}},
        {"arc-to", EMR_ARCTO, {0, 0, 100, 100, 100, 50, 0, 50}, {ELM_LINE, ELM_ARC}},
    };
    for (const Case& k : cases) {
        Converted c;
        // Record takes a pointer and a byte count, four bytes per word.
        Convert(Writer().Record(k.type, k.words.data(), k.words.size() * 4).Finish(), c);
        EXPECT_EQ(Codes(c), k.codes) << k.name;
    }
}

// The radial points (200,50) and (50,-40) lie off the circle; only their directions from the
// centre (50,50) count, giving the right end (100,50) and the top (50,0). Counter-clockwise the
// element runs from right to top, clockwise its ends swap, and pts[1] lies on the circle, 12.5 mm
// from the centre, either way.
TEST(EmfToDem, ArcEndsLieOnTheCircleAndFollowTheDirection) {
    for (int dir : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE}) {
        Converted c;
        // From the right end (100,50) to the top (50,0), logical y down.
        Convert(Writer().Record(EMR_SETARCDIRECTION, {dir}).Record(EMR_ARC, {0, 0, 100, 100, 200, 50, 50, -40}).Finish(), c);
        ASSERT_EQ(Codes(c), std::vector<uint16_t>{ELM_ARC}) << dir;
        const PT centre(50 * kUnit, 75 - 50 * kUnit);
        const PT right(100 * kUnit, 75 - 50 * kUnit), top(50 * kUnit, 75);
        const PT s = dir == AD_COUNTERCLOCKWISE ? right : top, e = dir == AD_COUNTERCLOCKWISE ? top : right;
        EXPECT_NEAR(c.elems[0].pts[0].x, s.x, 1e-9) << dir;
        EXPECT_NEAR(c.elems[0].pts[0].y, s.y, 1e-9) << dir;
        EXPECT_NEAR(c.elems[0].pts[2].x, e.x, 1e-9) << dir;
        EXPECT_NEAR(c.elems[0].pts[2].y, e.y, 1e-9) << dir;
        EXPECT_NEAR(F_LENGTH(c.elems[0].pts[1], centre), 50 * kUnit, 1e-9) << dir;
    }
}

// After the line to (40,0), PolylineTo starts at that current point, giving 3 points from 2, and
// leaves the current point at (0,40), where the last line starts: 40 units down is 75 - 10 = 65
// mm.
TEST(EmfToDem, LinesFollowTheCurrentPoint) {
    Converted c;
    Convert(Writer().Record(EMR_MOVETOEX, {0, 0}).Record(EMR_LINETO, {40, 0}).Poly(EMR_POLYLINETO, {{40, 40}, {0, 40}}).Record(EMR_LINETO, {0, 0}).Finish(), c);
    ASSERT_EQ(Codes(c), (std::vector<uint16_t>{ELM_LINE, ELM_POLYLINE, ELM_LINE}));
    EXPECT_EQ(c.elems[1].pts.size(), 3u);
    EXPECT_NEAR(c.elems[1].pts[0].x, 40 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[2].pts[0].y, 75 - 40 * kUnit, 1e-9);
}

// Ellipse 0..20 has radius 10 and centre 10; under twice (scale 2, x shift 10) they become 20 and
// 2 * 10 + 10 = 30. Left-multiplying the default identity by half gives 5 and 5, and mode 1 resets
// twice to identity, giving 10 and 10.
TEST(EmfToDem, WorldTransformsScaleThePoints) {
    const XFORM twice{2, 0, 0, 2, 10, 0};
    const XFORM half{0.5f, 0, 0, 0.5f, 0, 0};
    struct Case {
        const char* name;
        std::string bytes;
        double radius;
        double cx;
    };
    // A modify-world-transform body is the 24-byte XFORM followed by the 4-byte mode.
    auto modify = [](const XFORM& x, int32_t mode) {
        std::string p(reinterpret_cast<const char*>(&x), sizeof x);
        p.append(reinterpret_cast<const char*>(&mode), 4);
        return p;
    };
    const std::string m2 = modify(half, 2), m3 = modify(half, 3), m1 = modify(half, 1);
    const std::vector<Case> cases = {
        {"set", Writer().Record(EMR_SETWORLDTRANSFORM, &twice, sizeof twice).Record(EMR_ELLIPSE, {0, 0, 20, 20}).Finish(), 20 * kUnit, 30 * kUnit},
        {"left multiply", Writer().Record(EMR_MODIFYWORLDTRANSFORM, m2.data(), m2.size()).Record(EMR_ELLIPSE, {0, 0, 20, 20}).Finish(), 5 * kUnit, 5 * kUnit},
        {"right multiply (inverse)", Writer().Record(EMR_MODIFYWORLDTRANSFORM, m3.data(), m3.size()).Record(EMR_ELLIPSE, {0, 0, 20, 20}).Finish(), 20 * kUnit, 20 * kUnit},
        {"identity", Writer().Record(EMR_SETWORLDTRANSFORM, &twice, sizeof twice).Record(EMR_MODIFYWORLDTRANSFORM, m1.data(), m1.size()).Record(EMR_ELLIPSE, {0, 0, 20, 20}).Finish(), 10 * kUnit, 10 * kUnit},
    };
    for (const Case& k : cases) {
        Converted c;
        Convert(k.bytes, c);
        ASSERT_EQ(c.elems.size(), 1u) << k.name;
        EXPECT_NEAR(c.elems[0].r, k.radius, 1e-6) << k.name;
        EXPECT_NEAR(c.elems[0].pts[0].x, k.cx, 1e-6) << k.name;
    }
}

// Each point maps as (p - window origin) * viewport extent / window extent + viewport origin:
// (100,100) gives (4,8), and (200,200) gives 100 * 100 / 1000 + 4 = 14 and 100 * 200 / 1000 + 8 =
// 28.
TEST(EmfToDem, WindowAndViewportMapThePoints) {
    Converted c;
    Convert(Writer()
                .Record(EMR_SETMAPMODE, {MM_ANISOTROPIC})
                .Record(EMR_SETWINDOWORGEX, {100, 100})
                .Record(EMR_SETWINDOWEXTEX, {1000, 1000})
                .Record(EMR_SETVIEWPORTEXTEX, {100, 200})
                .Record(EMR_SETVIEWPORTORGEX, {4, 8})
                .Poly(EMR_POLYLINE, {{100, 100}, {200, 200}})
                .Finish(),
            c);
    ASSERT_EQ(c.elems.size(), 1u);
    EXPECT_NEAR(c.elems[0].pts[0].x, 4 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[0].y, 75 - 8 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[1].x, 14 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[1].y, 75 - 28 * kUnit, 1e-9);
}

// Frame and device rectangle are both 400 x 300 here, so a himetric unit is drawn at the same
// kUnit: (300,-100) lies 100 units right of and 50 above (200,-150), 25 and 12.5 mm in the
// drawing.
TEST(EmfToDem, HimetricFrameOfTheAreaSizeIsMirroredAtScaleOne) {
    Converted c;
    // Frame 400 x 300 (0.01 mm) equals the 400 x 300 device rectangle.
    const std::string b = gdi::EmfWriter({0, 0, 400, 300}, {0, 0, 400, 300}, {1000, 1000}, {100, 100})
                              .Record(EMR_SETMAPMODE, {MM_HIMETRIC})
                              .Poly(EMR_POLYLINE, {{200, -150}, {300, -100}})
                              .Finish();
    Convert(b, c);
    ASSERT_EQ(c.elems.size(), 1u);
    // The frame's centre (200, -150 in himetric, y up) lands on the area's
    // centre, and himetric's upward y stays upward in the drawing.
    EXPECT_NEAR(c.elems[0].pts[0].x, 50, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[0].y, 37.5, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[1].x - c.elems[0].pts[0].x, 100 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[0].pts[1].y - c.elems[0].pts[0].y, 50 * kUnit, 1e-9);
}

// Only height, width, italic and face are set, the rest staying zero; strcpy needs the face to fit
// the 32-byte face name.
LOGFONT Font(const char* face, int height, int width, bool italic) {
    LOGFONT f{};
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfItalic = italic;
    std::strcpy(f.lfFaceName, face);
    return f;
}

// The alignment lands in the low four bits of the text control word: centre with baseline gives 5,
// right with top 10, left with bottom 0.
TEST(EmfToDem, TextAlignmentCodes) {
    struct Case {
        UINT align;
        int code;
    };
    for (const Case& k : {Case{TA_CENTER | TA_BASELINE, 5}, Case{TA_RIGHT | TA_TOP, 10}, Case{TA_LEFT | TA_BOTTOM, 0}}) {
        Converted c;
        Convert(Writer().Record(EMR_SETTEXTALIGN, {static_cast<int32_t>(k.align)}).Text({10, 10}, "AB", false).Finish(), c);
        ASSERT_EQ(c.elems.size(), 1u) << k.align;
        EXPECT_EQ(c.elems[0].Str().Ctrl() & 0x0F, k.code) << k.align;
        EXPECT_EQ(c.elems[0].Text(), "AB");
    }
}

// The converter stores the text by the same rule the record player applies: the lone trailing lead
// byte is dropped.
TEST(EmfToDem, ATextEndingInALoneLeadByteIsStoredUpToItsLastWholeCharacter) {
    Converted c;
    Convert(Writer().Text({0, 0}, "測量\x91", false).Finish(), c);
    ASSERT_EQ(c.elems.size(), 1u);
    EXPECT_EQ(c.elems[0].Text(), "測量");
}

// The Mincho codes 1 and 0x31 differ only by italic, 0x30; only the "@" face sets 0x10 in the
// control word, and a height of 40 units is stored as 10 mm.
TEST(EmfToDem, TextFontFlags) {
    struct Case {
        const char* face;
        bool italic;
        int font;
        int ctrl_bits;
    };
    for (const Case& k : {Case{"ＭＳ 明朝", false, 1, 0}, Case{"ＭＳ ゴシック", true, 0x30, 0}, Case{"@ＭＳ 明朝", true, 0x31, 0x10}}) {
        Converted c;
        Convert(Writer().Handles(2).Font(1, Font(k.face, 40, 0, k.italic)).Record(EMR_SELECTOBJECT, {1}).Text({0, 0}, "X", false).Finish(), c);
        ASSERT_EQ(c.elems.size(), 1u) << k.face;
        EXPECT_EQ(c.elems[0].Str().Font(), k.font) << k.face;
        EXPECT_EQ(c.elems[0].Str().Ctrl() & 0x30, k.ctrl_bits) << k.face;
        EXPECT_NEAR(c.elems[0].Str().Hight(), 40 * kUnit, 1e-9) << k.face;
    }
    Converted none;  // no font selected yet: font code 0, no italic
    Convert(Writer().Text({0, 0}, "X", false).Finish(), none);
    ASSERT_EQ(none.elems.size(), 1u);
    EXPECT_EQ(none.elems[0].Str().Font(), 0);
}

// Average character width in logical units of a converted text.
double LogicalWidth(const DEMELM& e) { return e.Str().Width() * e.Str().Hight() / kUnit; }

// "日本ab" is 300 units wide over four characters, 75 each, and "a" alone 50. With the
// HANKAKU_ACTION atom present single-byte characters count as halves: 2 + 2 * 0.5 = 3, so 300 / 3
// = 100, and "a" gives 50 / 0.5 = 100. Adding the HANKAKU_SLEEP atom turns the rule off again;
// both global atoms are deleted so later conversions see neither.
TEST(EmfToDem, HalfWidthRuleCountsSingleBytesAsHalves) {
    karvo_testing::TempHostRoot root;
    // A 100-high font: single-byte characters 50 wide, double-byte 100: extent 300.
    const std::string b = Writer().Handles(2).Font(1, Font("Gothic", 100, 0, false)).Record(EMR_SELECTOBJECT, {1}).Text({0, 0}, "日本ab", false).Text({0, 0}, "a", false).Finish();
    Converted plain;
    Convert(b, plain);
    ASSERT_EQ(plain.elems.size(), 2u);
    EXPECT_NEAR(LogicalWidth(plain.elems[0]), 75, 1e-9);
    EXPECT_NEAR(LogicalWidth(plain.elems[1]), 50, 1e-9);

    const ATOM action = GlobalAddAtom("HANKAKU_ACTION");
    Converted rule;
    Convert(b, rule);
    ASSERT_EQ(rule.elems.size(), 2u);
    EXPECT_NEAR(LogicalWidth(rule.elems[0]), 100, 1e-9);
    // One half-width character counts one half: no division by zero.
    EXPECT_NEAR(LogicalWidth(rule.elems[1]), 100, 1e-9);

    const ATOM sleep = GlobalAddAtom("HANKAKU_SLEEP");
    Converted asleep;
    Convert(b, asleep);
    EXPECT_NEAR(LogicalWidth(asleep.elems[0]), 75, 1e-9);
    GlobalDeleteAtom(sleep);
    GlobalDeleteAtom(action);
}

// A font width of 20 at height 100 brings the average width of "日本" to 40 units, below the 100 a
// double-byte character of the same height without a width has in the previous test.
TEST(EmfToDem, FontWidthCapsTheCharacterWidth) {
    Converted c;
    Convert(Writer().Handles(2).Font(1, Font("Gothic", 100, 20, false)).Record(EMR_SELECTOBJECT, {1}).Text({0, 0}, "日本", false).Finish(), c);
    ASSERT_EQ(c.elems.size(), 1u);
    EXPECT_NEAR(LogicalWidth(c.elems[0]), 40, 1e-9);
}

TEST(EmfConvToDemExport, ConvertsAFileAndRefusesAMissingOne) {
    karvo_testing::TempHostRoot root;
    root.WriteFile("drives/c/pic.emf", Writer().Record(EMR_ELLIPSE, {0, 0, 40, 40}).Finish());
    root.WriteFile("drives/c/bad.emf", "not a metafile");
    HMODULE mod = LoadLibrary("EmfConv");
    ASSERT_NE(mod, nullptr);
    auto fn = reinterpret_cast<int (*)(DEM*, XPSW*, const char*, unsigned char, const RECTX&)>(
        GetProcAddress(mod, "EmfConvToDem"));
    ASSERT_NE(fn, nullptr);
    DEM dem;
    XPSW page;
    const int blk = fn(&dem, &page, "C:\\PIC.EMF", 5, RECTX(0, 75, 100, 0));
    ASSERT_NE(blk, 0xFFFF);
    const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(blk));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->elems.size(), 1u);
    EXPECT_NEAR(b->elems[0].r, 20 * kUnit, 1e-9);
    EXPECT_EQ(fn(&dem, &page, "C:\\BAD.EMF", 5, kArea), 0xFFFF);
    EXPECT_EQ(fn(&dem, &page, "C:\\NONE.EMF", 5, kArea), 0xFFFF);
    dem.SetBlockLimit(dem.BlockCount());
    EXPECT_EQ(fn(&dem, &page, "C:\\PIC.EMF", 5, kArea), 0xFFFF);
    FreeLibrary(mod);
}

// A block holds no more elements than its element numbers can tell apart (the
// store's limit, lowered here to 3): the first elements are kept in order,
// the rest are left out and the user is told how many.
TEST(EmfConvToDemExport, ElementsPastWhatABlockCanNumberAreLeftOutAndTold) {
    karvo_testing::TempHostRoot root;
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    gdi::EmfWriter w = Writer();
    w.Record(EMR_MOVETOEX, {0, 0});
    for (int32_t x = 10; x <= 50; x += 10) w.Record(EMR_LINETO, {x, 0});
    // LINES.EMF holds five lines from the current point and a chord, seven elements against a
    // limit of 3, so 4 are left out; THREE.EMF holds exactly three.
    root.WriteFile("drives/c/lines.emf", w.Record(EMR_CHORD, {0, 0, 100, 100, 100, 50, 0, 50}).Finish());
    root.WriteFile("drives/c/three.emf", Writer().Record(EMR_MOVETOEX, {0, 0}).Record(EMR_LINETO, {10, 0}).Record(EMR_LINETO, {20, 0}).Record(EMR_LINETO, {30, 0}).Finish());
    HMODULE mod = LoadLibrary("EmfConv");
    ASSERT_NE(mod, nullptr);
    auto fn = reinterpret_cast<int (*)(DEM*, XPSW*, const char*, unsigned char, const RECTX&)>(
        GetProcAddress(mod, "EmfConvToDem"));
    ASSERT_NE(fn, nullptr);
    DEM dem;
    dem.SetBlockElementLimit(3);
    XPSW page;
    const int blk = fn(&dem, &page, "C:\\LINES.EMF", 16, RECTX(0, 75, 100, 0));
    ASSERT_NE(blk, 0xFFFF);
    const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(blk));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->elems.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b->elems[i].code, ELM_LINE) << i;
        // Line i ends at x = 10 (i + 1) units, so the kept three are the first three, in order.
        EXPECT_NEAR(b->elems[i].pts[1].x, 10.0 * static_cast<double>(i + 1) * kUnit, 1e-9) << i;
    }
    // Two lines, the chord's arc and its line.
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    // The message says the converted elements did not fit one block, so 4 elements could not be
    // converted.
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text,
              "変換した要素が1つのブロックに入りきらないため、4個の要素は変換できませんでした。");
    // What fits is converted whole without a word.
    const int whole = fn(&dem, &page, "C:\\THREE.EMF", 16, RECTX(0, 75, 100, 0));
    ASSERT_NE(whole, 0xFFFF);
    EXPECT_EQ(dem.Block(static_cast<uint16_t>(whole))->elems.size(), 3u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    FreeLibrary(mod);
}

// A metafile recorded by the GDI layer's recording DC, with a frame of 400 x
// 300 reference pixels of the screen, so that one logical unit is kUnit as in
// the fixtures written byte by byte.
std::string Recorded(void (*draw)(HDC)) {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // HORZSIZE is millimetres and HORZRES pixels, so size * 100 / res is hundredths of a
    // millimetre per pixel, cut down by integer division: 344 mm over 1366 pixels gives 25.
    const long xres = GetDeviceCaps(screen, HORZSIZE) * 100L / GetDeviceCaps(screen, HORZRES);
    const long yres = GetDeviceCaps(screen, VERTSIZE) * 100L / GetDeviceCaps(screen, VERTRES);
    DeleteDC(screen);
    const RECT frame{0, 0, static_cast<LONG>(400 * xres), static_cast<LONG>(300 * yres)};
    // A null file name records into memory and a null reference DC takes the screen; the first
    // GetEnhMetaFileBits call, with no buffer, returns the size needed.
    HDC dc = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
    draw(dc);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(emf);
    return bytes;
}

// Expected order: the two polylines, the null-brush ellipse and the equal-ends arc as outline
// circles of radius 50, the chord as arc and line, the rectangle as a four-point outline polygon,
// the pie, the blue-filled polygon, the text, the ellipse under twice as a filled circle, and the
// turned line. GM_ADVANCED comes first because SetWorldTransform fails in compatible mode; the
// brush and font are deselected before deletion.
TEST(EmfToDem, ARecordedDrawingConverts) {
    Converted c;
    Convert(Recorded([](HDC dc) {
                const POINT lists[5] = {{0, 0}, {10, 0}, {10, 10}, {20, 0}, {30, 0}};
                const DWORD counts[2] = {3, 2};
                PolyPolyline(dc, lists, counts, 2);
                SelectObject(dc, GetStockObject(NULL_BRUSH));
                Ellipse(dc, 100, 100, 200, 150);
                Arc(dc, 0, 0, 100, 100, 100, 50, 100, 50);
                Chord(dc, 0, 0, 100, 100, 100, 50, 0, 50);
                Rectangle(dc, 0, 0, 50, 50);
                HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
                SelectObject(dc, brush);
                Pie(dc, 0, 0, 100, 100, 100, 50, 50, 0);
                const POINT shape[3] = {{0, 0}, {40, 0}, {20, 30}};
                Polygon(dc, shape, 3);
                HFONT font = CreateFont(40, 0, 0, 0, FW_NORMAL, TRUE, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "@ＭＳ 明朝");
                SelectObject(dc, font);
                SetTextAlign(dc, TA_RIGHT | TA_TOP);
                TextOut(dc, 10, 10, "測量AB", 6);
                SetGraphicsMode(dc, GM_ADVANCED);
                const XFORM twice{2, 0, 0, 2, 10, 0};
                SetWorldTransform(dc, &twice);
                Ellipse(dc, 0, 0, 20, 20);
                const XFORM turn{0, 1, -1, 0, 0, 0};
                SetWorldTransform(dc, &turn);
                MoveToEx(dc, 0, 0, nullptr);
                LineTo(dc, 10, 0);
                SelectObject(dc, GetStockObject(WHITE_BRUSH));
                SelectObject(dc, GetStockObject(SYSTEM_FONT));
                DeleteObject(brush);
                DeleteObject(font);
            }),
            c);
    ASSERT_EQ(Codes(c), (std::vector<uint16_t>{ELM_POLYLINE, ELM_POLYLINE, ELM_CIRCLE, ELM_CIRCLE, ELM_ARC, ELM_LINE,
                                              ELM_POLYGON, ELM_PIE, ELM_FPOLYGON, ELM_STR, ELM_FCIRCLE, ELM_LINE}));
    EXPECT_EQ(c.elems[0].pts.size(), 3u);
    EXPECT_EQ(c.elems[1].pts.size(), 2u);
    EXPECT_NEAR(c.elems[2].r, 50 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[3].r, 50 * kUnit, 1e-9);
    EXPECT_EQ(c.elems[6].pts.size(), 4u);
    const DEMELM& text = c.elems[9];
    EXPECT_EQ(text.Text(), "測量AB");
    EXPECT_EQ(text.Str().Font(), 0x31);              // Mincho, italic
    EXPECT_EQ(text.Str().Ctrl() & 0x30, 0x10);       // vertical face
    EXPECT_EQ(text.Str().Ctrl() & 0x0F, 10);         // right, top
    EXPECT_NEAR(text.Str().Hight(), 40 * kUnit, 1e-9);
    EXPECT_NEAR(c.elems[10].r, 20 * kUnit, 1e-9);  // radius 10 scaled twice
    EXPECT_NEAR(c.elems[10].pts[0].x, 30 * kUnit, 1e-9);
    // The line (0,0)-(10,0) turned a quarter: (0,0)-(0,10).
    EXPECT_NEAR(c.elems[11].pts[1].x, 0, 1e-9);
    EXPECT_NEAR(c.elems[11].pts[1].y, 75 - 10 * kUnit, 1e-9);
}

// An XFORM maps (x,y) to (x*eM11 + y*eM21 + eDx, x*eM12 + y*eM22 + eDy): the quarter turn sends
// (10,10) to (-10,10), the shear to (10 + 10, 10), and turn and shift to (10 + 5, -10 + 40) =
// (15,30). A transform holding NaN or infinity is ignored, so (10,10) stays put.
TEST(EmfToDem, TurnedShearedAndBrokenWorldTransforms) {
    struct Case {
        const char* name;
        XFORM xform;
        PT end;  // where logical (10,10) lands, in logical units before the base mapping
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"quarter turn", {0, 1, -1, 0, 0, 0}, PT(-10, 10)},
        {"shear", {1, 0, 1, 1, 0, 0}, PT(20, 10)},
        {"turn and shift", {0, -1, 1, 0, 5, 40}, PT(15, 30)},
        {"not a number: ignored", {nan, 0, 0, 1, 0, 0}, PT(10, 10)},
        {"infinite: ignored", {1, 0, 0, std::numeric_limits<float>::infinity(), 0, 0}, PT(10, 10)},
    };
    for (const Case& k : cases) {
        Converted c;
        Convert(Writer().Record(EMR_SETWORLDTRANSFORM, &k.xform, sizeof k.xform).Poly(EMR_POLYLINE, {{0, 0}, {10, 10}}).Finish(),
                c);
        ASSERT_EQ(c.elems.size(), 1u) << k.name;
        EXPECT_NEAR(c.elems[0].pts[1].x, k.end.x * kUnit, 1e-6) << k.name;
        EXPECT_NEAR(c.elems[0].pts[1].y, 75 - k.end.y * kUnit, 1e-6) << k.name;
    }
}

}  // namespace
