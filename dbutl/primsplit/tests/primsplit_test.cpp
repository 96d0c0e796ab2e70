// The breakdown on drafts made in code: simple drafts stay as they are, the
// mask decides what is taken apart (texts always), long texts are split
// without cutting a double-byte character, leaders become a line with its
// arrow head and a polyline, and dimension groups are chained.
#include "primsplit/primsplit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "draft_fixture.h"
#include "primsplit/dbutl.h"
#include "primsplit/vodim.h"

namespace {

using primsplit_test::DraftFixture;
using primsplit_test::Rec;
using primsplit_test::V;

// Every test's draft gets one font, a text attribute using it and two line attributes before any
// record is added; records store these returned numbers, so texts and lines added later must use
// them to be resolvable.
class Breakdown : public DraftFixture {
protected:
    void SetUp() override {
        DraftFixture::SetUp();
        font = DB_PUTQOBFONTINFOMATION(cb, 0, "TESTFONT", "TESTFONT");
        // The text attribute that `said` names gives a character size of 2 and a ratio of 1, which
        // the piece layout test relies on: 80 characters cover 160 units of baseline.
        said = ATT_SYMB_DETAIL(cb, 1, font, 2.0, 1.0, 0.0, BPNT_LB, 0.0);
        const float segs[10] = {};
        // The `solid` and `dashed` attributes differ only in their second argument; tests draw
        // base lines in `dashed` so that Collect can tell them from arrow-head lines, which come
        // out in `solid`.
        solid = ATT_LINE_EX(cb, 3, 0, 0, segs);
        dashed = ATT_LINE_EX(cb, 3, 2, 0, segs);
    }
    int16_t font = 0, said = 0, solid = 0, dashed = 0;
};

// Drawn sums up what a breakdown drew, in sorted, duplicate-free form, so a test can compare it
// with a literal vector whatever order the records were written in.
struct Drawn {
    std::vector<std::pair<double, double>> base;  // x ranges of the base lines, sorted
    std::vector<double> heads;                    // x of the arrow lines' off-axis corners, distinct, sorted
    std::vector<double> dots;                     // x of the circles, sorted
};

// Base lines are the lines whose attribute is `base_laid`; every other line counts as a head line,
// and only its ends off the x axis (|y| above 1e-9) are kept, since the test dimensions lie on y =
// 0 and a head's tip sits on the axis.
Drawn Collect(const std::vector<Rec>& live, int16_t base_laid) {
    Drawn d;
    std::set<double> heads;
    for (const auto& r : live) {
        if (r.kind == PKD_Line) {
            auto l = r.As<line_rec>();
            if (l.laid == base_laid) {
                // Each range is stored as (min, max), so a line written from 20 to 0 still
                // compares as {0, 20}.
                d.base.emplace_back(std::min(V(l.xs), V(l.xe)), std::max(V(l.xs), V(l.xe)));
            } else {
                // Rounding to 1e-6 and collecting into a set merges a triangle's two off-axis
                // corners, which share an x: a size-2 head with its tip at 0 has corners at (2,
                // +h) and (2, -h) and yields the single entry 2.
                if (std::fabs(l.ys) > 1e-9) heads.insert(std::round(l.xs * 1e6) / 1e6);
                if (std::fabs(l.ye) > 1e-9) heads.insert(std::round(l.xe * 1e6) / 1e6);
            }
        } else if (r.kind == PKD_Circle) {
            d.dots.push_back(V(r.As<circle_rec>().X));
        }
    }
    std::sort(d.base.begin(), d.base.end());
    std::sort(d.dots.begin(), d.dots.end());
    d.heads.assign(heads.begin(), heads.end());
    return d;
}

// ---- walk ---------------------------------------------------------------------------------

TEST_F(Breakdown, SimpleDraftComesOutUnchanged) {
    Add(line_rec{PKD_Line, 1, 0, solid, 0, 0, 10, 10});
    Add(circle_rec{PKD_Circle, 2, 0, solid, 5, 5, 3});
    AddText(0, 0, 20, 0, "SHORT", said);
    // A text of exactly 80 bytes is kept; MaskZeroSplitsTexts shows that 100 bytes are split into
    // 80 and 20.
    AddText(0, 0, 160, 0, std::string(80, 'A'), said);  // 80 bytes is not too long
    Add(point_rec{PKD_Point, 1, 0, ATT_PNT(cb, 1), 7, 7});
    auto before = Live();
    DB_PRM_BREAKDOWN(&cb, 1);
    auto after = Live();
    // Equal record numbers and equal bytes mean the breakdown neither rewrote nor renumbered
    // anything in this draft.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].n, before[i].n);
        EXPECT_EQ(after[i].bytes, before[i].bytes) << "record " << before[i].n;
    }
}

// With a mask of 0 only the long text is split; the leader, both dimensions and their group set
// keep their record numbers.
TEST_F(Breakdown, MaskZeroSplitsTextsAndLeavesEverythingElse) {
    int32_t text = AddText(0, 0, 200, 0, std::string(100, 'A'), said);
    coord_rec pts[] = {{0, 0}, {10, 0}, {10, 10}};
    int32_t leader = Add(drgLine_rec{PKD_PCLine, 1, 0, solid, ATT_ARROW(cb, 4, 1, 2.0)}, pts, sizeof pts);
    int16_t arrows = ATT_ARROW(cb, 4, 3, 2.0);
    int32_t d1 = AddDim(0, 0, 10, 0, dashed, arrows);
    int32_t d2 = AddDim(10, 0, 20, 0, dashed, arrows);
    int32_t group = AddDimGroup({d1, d2});
    DB_PRM_BREAKDOWN_MASK(&cb, 1, 0);
    EXPECT_FALSE(IsLive(text));
    for (int32_t n : {leader, d1, d2, group}) EXPECT_TRUE(IsLive(n)) << n;
    auto live = Live();
    EXPECT_EQ(OfKind(live, PKD_STRING).size(), 2u);
    EXPECT_EQ(live.size(), 6u);  // four untouched records and two text pieces
}

// The top-level dimension is left alone, while the copy of the member dimension reached through
// the insert is drawn; the insert record itself is removed but its definition and member remain.
TEST_F(Breakdown, MaskNineExplodesDimensionsOnlyInsideInserts) {
    int16_t arrows = ATT_ARROW(cb, 4, 3, 1.0);
    int32_t top = AddDim(0, 0, 10, 0, dashed, arrows);
    // Adding PKD_MEMBER_OFFSET to the kind marks this dimension as a block member rather than a
    // top-level record.
    int32_t member = Add(measure_rec{PKD_SZLine + PKD_MEMBER_OFFSET, 1, 0, dashed, arrows, 0, 0, 10, 0});
    int32_t members[] = {member};
    int32_t def = Add(block_rec{PKD_BLOCK, 1, 1, 0, 0, 10, 0}, members, sizeof members);
    int32_t ins = Add(insert_rec{PKD_INSERT, 1, 0, ATT_PNT(cb, 1), 1, 1, def, 100, 0, 0, 1, 1});
    DB_PRM_BREAKDOWN_MASK(&cb, 2, primsplit::MASK_INSERT | primsplit::MASK_FILL2);
    EXPECT_TRUE(IsLive(top));
    EXPECT_TRUE(IsLive(member));  // the definition stays
    EXPECT_TRUE(IsLive(def));
    EXPECT_FALSE(IsLive(ins));
    Drawn d = Collect(Live(), dashed);
    using P = std::pair<double, double>;
    // One base line from 100 to 110 means only the member (0 to 10) was drawn, shifted by the
    // insert; heads of size 1 put the corners at 101 and 109.
    EXPECT_EQ(d.base, (std::vector<P>{{100, 110}}));
    EXPECT_EQ(d.heads, (std::vector<double>{101, 109}));
}

// Both entry points must return without effect on a null control block; the test passes if nothing
// crashes.
TEST_F(Breakdown, NullControlBlockDoesNothing) {
    DB_PRM_BREAKDOWN(nullptr, 1);
    DB_PRM_BREAKDOWN_MASK(nullptr, 2, 15);
}

// ---- long texts --------------------------------------------------------------------------------

std::string Repeat(const std::string& s, int n) {
    // Concatenates `s` `n` times; an n of 0 or less gives an empty string.
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The split itself: the walk hands it at most 256 bytes, the split takes any length.
TEST_F(Breakdown, LongTextsSplitWithoutCuttingADoubleByteCharacter) {
    // Pieces hold at most 80 bytes. With 79 'A's followed by a two-byte character, byte 80 would
    // be a lead byte, so the first piece stops at 79 and the character goes whole into a second
    // piece of 2. For 200 two-byte characters (400 bytes) the result is five pieces of 80.
    struct Case {
        const char* name;
        std::string text;
        std::vector<size_t> pieces;
    } cases[] = {
        {"100 single-byte", std::string(100, 'A'), {80, 20}},
        {"81 with a double-byte character at 80", std::string(79, 'A') + "あ", {79, 2}},
        {"200 double-byte", Repeat("あ", 200), {80, 80, 80, 80, 80}},
        {"161 single-byte", std::string(161, 'B'), {80, 80, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The end-of-file record number before the split; any string record numbered from here on
        // is a piece.
        int32_t first_new = 0;
        {
            DBCB e = cb;
            DB_EOF(e);
            DB_RTN(e, first_new);
        }
        Symbol_rec rec{PKD_STRING, 1, 0, said, 5, 1, 205, 1, 0.0, static_cast<int16_t>(c.text.size())};
        // The record is never appended, so the only string records at or after first_new are the
        // pieces.
        ASSERT_TRUE(LONG_STRING_SPLIT(cb, rec, c.text));
        std::vector<Rec> pieces;
        for (const auto& r : OfKind(Live(), PKD_STRING))
            if (r.n >= first_new) pieces.push_back(r);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i) {
            auto piece = pieces[i].As<Symbol_rec>();
            EXPECT_EQ(static_cast<size_t>(piece.smblng), c.pieces[i]);
            // Each piece record is exactly the fixed part followed by its own bytes, with no
            // padding.
            EXPECT_EQ(pieces[i].bytes.size(), sizeof(Symbol_rec) + c.pieces[i]);
            EXPECT_EQ(V(piece.said), said);
            joined += pieces[i].bytes.substr(sizeof(Symbol_rec));
        }
        // Joining the pieces must reproduce the text, so no byte is lost, repeated or reordered at
        // a piece boundary.
        EXPECT_EQ(joined, c.text);
        auto first = pieces.front().As<Symbol_rec>(), last = pieces.back().As<Symbol_rec>();
        EXPECT_DOUBLE_EQ(V(first.sx), 5);
        EXPECT_DOUBLE_EQ(V(first.sy), 1);
        EXPECT_DOUBLE_EQ(V(last.ex), 205);
        EXPECT_DOUBLE_EQ(V(last.ey), 1);
        // Deleting the pieces keeps the next case's count limited to its own pieces.
        for (const auto& p : pieces) DB_IDDEL(cb, p.n);
    }
}

TEST_F(Breakdown, PiecesAreLaidOutAlongTheBaseline) {
    // Baseline 200, size 2, ratio 1, 100 characters: no gap, the first piece
    // covers 80 characters of width 2.
    AddText(0, 0, 0, 200, std::string(100, 'A'), said);
    DB_PRM_BREAKDOWN(&cb, 1);
    auto pieces = OfKind(Live(), PKD_STRING);
    ASSERT_EQ(pieces.size(), 2u);
    auto a = pieces[0].As<Symbol_rec>(), b = pieces[1].As<Symbol_rec>();
    // The baseline is vertical, from (0, 0) to (0, 200); 80 characters of width 2 take the first
    // piece from y 0 to 160, and the 20 that remain take the second from 160 to 200.
    EXPECT_NEAR(V(a.sy), 0, 1e-9);
    EXPECT_NEAR(V(a.ey), 160, 1e-9);
    EXPECT_NEAR(V(b.sy), 160, 1e-9);
    EXPECT_NEAR(V(b.ey), 200, 1e-9);
    EXPECT_NEAR(V(a.sx), 0, 1e-9);
    EXPECT_NEAR(V(b.ex), 0, 1e-9);
}

// When the full text stored as extended data begins with the stored text and is longer, it is
// split instead (120 bytes give 80 and 40). A full text that does not begin with it is ignored,
// and the 80 stored bytes are too short to split. When it is shorter, the stored 90 bytes are
// split into 80 and 10.
TEST_F(Breakdown, FullTextOfExtendedDataIsSplitWhenItExtendsTheStoredText) {
    struct Case {
        const char* name;
        std::string stored;
        std::string full;
        std::vector<size_t> pieces;  // empty: the record stays
    } cases[] = {
        {"extends", std::string(80, 'A'), std::string(80, 'A') + std::string(40, 'B'), {80, 40}},
        {"differs", std::string(80, 'A'), std::string(120, 'C'), {}},
        {"shorter", std::string(90, 'A'), std::string(85, 'A'), {80, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t n = AddText(0, 0, 100, 0, c.stored, said);
        // The extended data is a two-byte length copied in host byte order, followed by the text
        // bytes.
        std::string ex(2, '\0');
        int16_t len = static_cast<int16_t>(c.full.size());
        std::memcpy(ex.data(), &len, 2);
        ex += c.full;
        ASSERT_EQ(DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_EXNAME, ex.data(), static_cast<int32_t>(ex.size())), 0);
        DB_PRM_BREAKDOWN(&cb, 1);
        std::vector<size_t> got;
        std::string joined;
        for (const auto& r : OfKind(Live(), PKD_STRING)) {
            // The original record is skipped here; every other string is a piece, which is counted
            // and then deleted so the next case starts clean.
            if (r.n == n) continue;
            got.push_back(r.bytes.size() - sizeof(Symbol_rec));
            joined += r.bytes.substr(sizeof(Symbol_rec));
            DB_IDDEL(cb, r.n);
        }
        EXPECT_EQ(got, c.pieces);
        EXPECT_EQ(IsLive(n), c.pieces.empty());
        if (!c.pieces.empty()) {
            EXPECT_EQ(joined, c.full.size() >= c.stored.size() ? c.full : c.stored);
        }
        DB_IDDEL(cb, n);
    }
}

TEST_F(Breakdown, BrokenOrDegenerateTextsAreHandledSafely) {
    // A length field that promises more bytes than follow: only the bytes that
    // are there are split.
    AddText(0, 0, 100, 0, std::string(90, 'A'), said, 300);
    DB_PRM_BREAKDOWN(&cb, 1);
    auto pieces = OfKind(Live(), PKD_STRING);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(V(pieces[0].As<Symbol_rec>().smblng), 80);
    EXPECT_EQ(V(pieces[1].As<Symbol_rec>().smblng), 10);
    for (const auto& p : pieces) DB_IDDEL(cb, p.n);

    // A baseline of length 0: every piece sits at the start point.
    AddText(3, 4, 3, 4, std::string(100, 'A'), said);
    DB_PRM_BREAKDOWN(&cb, 1);
    pieces = OfKind(Live(), PKD_STRING);
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& p : pieces) {
        auto r = p.As<Symbol_rec>();
        EXPECT_EQ(V(r.sx), 3);
        EXPECT_EQ(V(r.sy), 4);
        EXPECT_EQ(V(r.ex), 3);
        EXPECT_EQ(V(r.ey), 4);
    }
    for (const auto& p : pieces) DB_IDDEL(cb, p.n);

    // A text whose attribute is unknown stays.
    int32_t n = AddText(0, 0, 100, 0, std::string(100, 'A'), 999);
    DB_PRM_BREAKDOWN(&cb, 1);
    EXPECT_TRUE(IsLive(n));
    EXPECT_EQ(OfKind(Live(), PKD_STRING).size(), 1u);
}

// STR_PIECE_TAKE reads from a 1-based byte position and advances it past what it took. From 3 in
// "ABあ" it takes the two-byte character and moves to 5. From position 3 in "AB", which is past the
// end, it returns empty and leaves the position unchanged.
TEST(TextPieces, PieceTakeAndCharacterCount) {
    struct Case {
        std::string text;
        int32_t pos, max;
        std::string piece;
        int32_t next;
    } cases[] = {
        {"ABCDE", 1, 3, "ABC", 4},
        {"ABあ", 1, 3, "AB", 3},  // the lead byte would end the piece
        {"ABあ", 3, 3, "あ", 5},
        {"AB", 3, 3, "", 3},
        {std::string("A\x82"), 1, 3, "A\x82", 3},  // a lead byte at the very end is taken alone
    };
    for (const auto& c : cases) {
        int32_t pos = c.pos;
        EXPECT_EQ(STR_PIECE_TAKE(c.text, pos, c.max), c.piece) << c.text;
        EXPECT_EQ(pos, c.next) << c.text;
    }
    int32_t s = 0, d = 0;
    // Counts single-byte and double-byte characters separately: "AあBい" gives 2 of each.
    STR_CHAR_COUNT("AあBい", s, d);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(d, 2);
}

// ---- leaders ---------------------------------------------------------------------------------------

TEST_F(Breakdown, LeaderWithArrowBecomesLineHeadAndPolyline) {
    coord_rec pts[] = {{0, 0}, {10, 0}, {10, 10}};
    int32_t n = Add(drgLine_rec{PKD_PCLine, 4, 0, dashed, ATT_ARROW(cb, 4, 1, 2.0)}, pts, sizeof pts);
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_LEADER);
    EXPECT_FALSE(IsLive(n));
    auto live = Live();
    std::vector<line_rec> base, head;
    for (const auto& r : OfKind(live, PKD_Line)) {
        auto l = r.As<line_rec>();
        EXPECT_EQ(V(l.layer), 4);
        (l.laid == dashed ? base : head).push_back(l);
    }
    ASSERT_EQ(base.size(), 1u);  // a closed triangle head leaves the base whole
    EXPECT_EQ(V(base[0].xs), 0);
    EXPECT_EQ(V(base[0].xe), 10);
    EXPECT_EQ(head.size(), 3u);  // the triangle, in a solid line of the same pen
    for (const auto& l : head) {
        EXPECT_EQ(V(l.laid), solid);
        // Every head line starts either at the tip (x 0) or at the head's base line (x 2, the
        // arrow size).
        EXPECT_TRUE(l.xs == 0 || std::fabs(l.xs - 2) < 1e-9) << l.xs;
    }
    auto polys = OfKind(live, PKD_POLY);
    ASSERT_EQ(polys.size(), 1u);
    auto poly = polys[0].As<poly_rec>();
    int16_t colour = -1, pattern = -1;
    GET_ATT_FACE(cb, poly.faid, colour, pattern);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(pattern, PAT_FILL);
    // The polyline carries the points after the first segment, (10, 0) and (10, 10), with a face
    // of colour 0 and PAT_FILL.
    auto p = polys[0].Points(sizeof(poly_rec));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(V(p[0].X), 10);
    EXPECT_EQ(V(p[0].y), 0);
    EXPECT_EQ(V(p[1].X), 10);
    EXPECT_EQ(V(p[1].y), 10);
}

// An arrowless leader is written again as a PCLine with the same three points under a new number.
// A leader holding only one point (`lone` gets sizeof pts[0] bytes) is deleted and nothing
// replaces it, so only one record is left.
TEST_F(Breakdown, LeaderWithoutArrowIsCopiedAndShortLeaderWritesNothing) {
    coord_rec pts[] = {{1, 2}, {3, 4}, {5, 6}};
    int32_t plain = Add(drgLine_rec{PKD_PCLine, 1, 0, solid, ATT_ARROW(cb, 0, 0, 0.0)}, pts, sizeof pts);
    int32_t lone = Add(drgLine_rec{PKD_PCLine, 1, 0, solid, ATT_ARROW(cb, 3, 2, 1.0)}, pts, sizeof pts[0]);
    DB_PRM_BREAKDOWN(&cb, 1);
    EXPECT_FALSE(IsLive(plain));
    EXPECT_FALSE(IsLive(lone));
    auto live = Live();
    ASSERT_EQ(live.size(), 1u);
    ASSERT_EQ(live[0].kind, PKD_PCLine);
    auto p = live[0].Points(sizeof(drgLine_rec));
    ASSERT_EQ(p.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(V(p[i].X), V(pts[i].X));
        EXPECT_EQ(V(p[i].y), V(pts[i].y));
    }
}

// ---- dimensions ------------------------------------------------------------------------------------

TEST_F(Breakdown, ChainedDimensionsWithClosedHeadsStandBackToBack) {
    int16_t arrows = ATT_ARROW(cb, 4, 3, 2.0);
    // The members are listed out of order (0–10, 25–30, 10–25); the output below is the same as
    // for a sorted chain.
    std::vector<int32_t> dims = {AddDim(0, 0, 10, 0, dashed, arrows), AddDim(25, 0, 30, 0, dashed, arrows),
                                 AddDim(10, 0, 25, 0, dashed, arrows)};
    int32_t group = AddDimGroup(dims);
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_DIMENSION);
    for (int32_t n : dims) EXPECT_FALSE(IsLive(n));
    EXPECT_TRUE(IsLive(group));
    Drawn d = Collect(Live(), dashed);
    using P = std::pair<double, double>;
    EXPECT_EQ(d.base, (std::vector<P>{{0, 10}, {10, 25}, {25, 30}}));
    // Six heads of size 2, each pointing at its tip from inside its segment.
    EXPECT_EQ(d.heads, (std::vector<double>{2, 8, 12, 23, 27, 28}));
}

TEST_F(Breakdown, ChainedDimensionsWithDotsShareTheDotsAtJoins) {
    int16_t dots = ATT_ARROW(cb, 2, 3, 1.0);
    std::vector<int32_t> dims = {AddDim(0, 0, 10, 0, dashed, dots), AddDim(10, 0, 25, 0, dashed, dots),
                                 AddDim(30, 0, 25, 0, dashed, dots)};  // the last one drawn right to left
    AddDimGroup(dims);
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_DIMENSION);
    Drawn d = Collect(Live(), dashed);
    // No dot is drawn twice; each dot cuts the base line around it.
    EXPECT_EQ(d.dots, (std::vector<double>{0, 10, 25, 30}));
    using P = std::pair<double, double>;
    EXPECT_EQ(d.base, (std::vector<P>{{0.5, 9.5}, {10, 24.5}, {25.5, 29.5}}));
}

// Eight members are merged into one base line from 0 to 80; a group of nine is not treated as a
// group, so its nine dimensions are drawn as nine separate lines from 0 to 90. The drawn lines and
// the set are deleted after each case so the second case starts from an empty draft.
TEST_F(Breakdown, GroupOfNineIsIgnoredAndItsDimensionsDrawnAlone) {
    int16_t none = ATT_ARROW(cb, 0, 0, 0.0);
    struct Case {
        int members;
        size_t lines;
    } cases[] = {{8, 1}, {9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        std::vector<int32_t> dims;
        for (int i = 0; i < c.members; ++i)
            dims.push_back(AddDim(10.0 * i, 5, 10.0 * (i + 1), 5, dashed, none));
        int32_t group = AddDimGroup(dims);
        DB_PRM_BREAKDOWN(&cb, 1);
        Drawn d = Collect(Live(), dashed);
        ASSERT_EQ(d.base.size(), c.lines);
        EXPECT_EQ(d.base.front().first, 0);
        EXPECT_EQ(d.base.back().second, 10.0 * c.members);
        for (int32_t n : dims) EXPECT_FALSE(IsLive(n));
        for (const auto& r : OfKind(Live(), PKD_Line)) DB_IDDEL(cb, r.n);
        DB_IDDEL(cb, group);
    }
}

TEST_F(Breakdown, DimensionInTwoGroupsIsDrawnWithTheGroupRegisteredLast) {
    int16_t none = ATT_ARROW(cb, 0, 0, 0.0);
    int32_t d1 = AddDim(0, 0, 10, 0, dashed, none), d2 = AddDim(10, 0, 20, 0, dashed, none);
    AddDimGroup({d1, d2});
    AddDimGroup({d2});  // closed first: d2 alone, so the first group cannot merge it
    DB_PRM_BREAKDOWN(&cb, 1);
    using P = std::pair<double, double>;
    // Two separate lines rather than one from 0 to 20 show that d1 and d2 were not merged.
    EXPECT_EQ(Collect(Live(), dashed).base, (std::vector<P>{{0, 10}, {10, 20}}));
}

TEST_F(Breakdown, DegenerateDimensionStaysAndOthersAreDrawn) {
    int16_t arrows = ATT_ARROW(cb, 4, 3, 1.0);
    // A dimension whose start and end are the same point is kept as it is. One drawn from 20 to 0
    // is drawn as if it ran 0 to 20, with its size-1 heads at 1 and 19.
    int32_t dot = AddDim(3, 3, 3, 3, dashed, arrows);
    int32_t reversed = AddDim(20, 0, 0, 0, dashed, arrows);
    DB_PRM_BREAKDOWN(&cb, 1);
    EXPECT_TRUE(IsLive(dot));
    EXPECT_FALSE(IsLive(reversed));
    Drawn d = Collect(Live(), dashed);
    using P = std::pair<double, double>;
    EXPECT_EQ(d.base, (std::vector<P>{{0, 20}}));
    EXPECT_EQ(d.heads, (std::vector<double>{1, 19}));  // both heads inside the line
}

TEST_F(Breakdown, AngularDimensionBecomesAnArcWhicheverWayItTurns) {
    int16_t none = ATT_ARROW(cb, 0, 0, 0.0);
    struct Case {
        double x1, y1, x3, y3;
    } cases[] = {{10, 0, -10, 0}, {-10, 0, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x1);
        // The three points are the first end, the point (0, 10) through which the arc passes, and
        // the other end; both cases must yield the same counterclockwise arc, so the ends are
        // swapped when they are given clockwise.
        int32_t n = Add(ameasure_rec{PKD_CSZLine, 1, 0, dashed, none, c.x1, c.y1, 0, 10, c.x3, c.y3});
        DB_PRM_BREAKDOWN(&cb, 1);
        EXPECT_FALSE(IsLive(n));
        auto arcs = OfKind(Live(), PKD_Arch);
        ASSERT_EQ(arcs.size(), 1u);
        auto a = arcs[0].As<arc_rec>();
        EXPECT_EQ(V(a.laid), dashed);
        // Counterclockwise from (10, 0) through (0, 10) to (-10, 0).
        EXPECT_NEAR(V(a.xs), 10, 1e-9);
        EXPECT_NEAR(V(a.ys), 0, 1e-9);
        EXPECT_NEAR(V(a.xt), 0, 1e-9);
        EXPECT_NEAR(V(a.yt), 10, 1e-9);
        EXPECT_NEAR(V(a.xe), -10, 1e-9);
        EXPECT_NEAR(V(a.ye), 0, 1e-9);
        DB_IDDEL(cb, arcs[0].n);
    }
}

// A set counts as a dimension group only when its name starts with the name AddDimGroup uses (a
// longer name that begins with it also passes), its length byte is from 3 to 20, and the tag that
// follows is "DIM"; lengths 2 and 21, the tag "DIX" and another name are all rejected.
TEST(DimSets, OnlyDimensionGroupSetsAreRecognised) {
    struct Case {
        const char* name;
        uint8_t len;
        const char* tag;
        bool group;
    } cases[] = {
        {"寸法線", 3, "DIM", true},   {"寸法線１", 20, "DIM", true}, {"寸法線", 2, "DIM", false},
        {"寸法線", 21, "DIM", false}, {"寸法線", 3, "DIX", false},   {"等高線", 3, "DIM", false},
    };
    for (const auto& c : cases) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        std::memset(s.set_name, ' ', sizeof s.set_name);
        // Names longer than the field are cut to its size; the rest keeps the space padding.
        std::memcpy(s.set_name, c.name, std::min(std::strlen(c.name), sizeof s.set_name));
        s.set_msg[0] = static_cast<char>(c.len);
        std::memcpy(s.set_msg + 1, c.tag, 3);
        EXPECT_EQ(DIM_SET_TEST(s), c.group) << int(c.len) << c.tag;
    }
}

// DIM_LEVEL_DEPTH takes no control block, so the level stack is held outside it. The first close
// after an ignored seventeenth opening only cancels that opening, leaving the depth at 16. The
// test closes every level it opened, so the depth is back at 0 for later tests.
TEST(DimLevels, SeventeenthOpeningIsIgnoredAndSoIsItsClose) {
    DBCB cb{};
    for (int i = 0; i < 17; ++i) DIM_LEVEL_PUSH(cb, -1, -1);
    EXPECT_EQ(DIM_LEVEL_DEPTH(), 16);
    DIM_LEVEL_POP(cb);
    EXPECT_EQ(DIM_LEVEL_DEPTH(), 16);
    DIM_LEVEL_POP(cb);
    EXPECT_EQ(DIM_LEVEL_DEPTH(), 15);
    for (int i = 0; i < 15; ++i) DIM_LEVEL_POP(cb);
    EXPECT_EQ(DIM_LEVEL_DEPTH(), 0);
    // With no level open, registering a dimension returns false.
    EXPECT_FALSE(DIM_REGISTER(cb, 5));  // no level open
}

}  // namespace
