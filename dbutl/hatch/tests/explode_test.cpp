// The insert explosion and the hatched-area hand-off on drafts made in code,
// run through PrimSplit's walk: an insert's transformed members, ellipses as
// polylines, layer and pen overrides and their scope in nested inserts,
// self-inserting definitions, hatched areas as hatch lines with outlines or as
// copies, and the guards on long area lists and long text members.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "draft_fixture.h"
#include "draftdb/builder.h"
#include "primsplit/explode_workers.h"
#include "primsplit/primsplit.h"

namespace {

using primsplit_test::DraftFixture;
using primsplit_test::Rec;

constexpr double kPi = 3.1415926535897936;

class Explode : public DraftFixture {
protected:
    void SetUp() override {
        DraftFixture::SetUp();
        solid = Laid(3);
    }
    int16_t Laid(int16_t pen) {
        const float segs[10] = {};
        return ATT_LINE_EX(cb, pen, 0, 0, segs);
    }
    int16_t PenOf(int16_t laid) {
        int16_t pen = 0, kind = 0;
        uint8_t segcnt = 0;
        float segs[10];
        GET_ATT_LINE_EX(cb, laid, pen, kind, segcnt, segs);
        return pen;
    }
    int32_t Block(const std::vector<int32_t>& members) {
        block_rec b{PKD_BLOCK, 0, static_cast<int32_t>(members.size()), 0, 0, 0, 0};
        return Add(b, members.data(), members.size() * 4);
    }
    int32_t Member(line_rec l) {
        l.pkd = PKD_Line + PKD_MEMBER_OFFSET;
        return Add(l);
    }
    int32_t Insert(int32_t def, double x, double y, double ang, double sx, double sy, int16_t layer = 1,
                   int16_t kind = 1, bool own_colour = true, int16_t pen = 1, int16_t pkd = PKD_INSERT) {
        insert_rec r{pkd, layer, 0, ATT_PNT(cb, pen), kind, static_cast<uint8_t>(own_colour), def, x, y,
                     ang, sx,    sy};
        return Add(r);
    }
    // A square boundary area of four line members.
    int32_t SquareArea(double a, double b) {
        return Block({Member({0, 1, 0, solid, a, a, b, a}), Member({0, 1, 0, solid, b, a, b, b}),
                      Member({0, 1, 0, solid, b, b, a, b}), Member({0, 1, 0, solid, a, b, a, a})});
    }
    // A hatched area around (5, 5) with its hatch data: one family of lines
    // y = 0.5 + k drawn with `hatch_laid`.
    int32_t Hatched(int16_t pattern, int32_t area, const std::vector<int32_t>& further,
                    int32_t data_size = 141, int16_t pkd = PKD_FILL2) {
        fill2_rec r{pkd, 2, 0, solid, ATT_FACE(cb, 4, pattern), 0, 0, area};
        fill_dat bound{};
        bound.bound_kind = 4;
        bound.circle = {5, 5, 8};
        std::string body(reinterpret_cast<const char*>(&bound), sizeof bound);
        body.append(reinterpret_cast<const char*>(further.data()), further.size() * 4);
        const int32_t n = Add(r, body.data(), body.size());
        uint8_t hatch[141] = {};
        const int16_t kind = 2;
        std::memcpy(hatch + 2, &kind, 2);
        hatch[4] = 1;
        const double family[4] = {0, 0.5, 0, 1};
        std::memcpy(hatch + 5, &hatch_laid, 2);
        std::memcpy(hatch + 7, family, sizeof family);
        DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_EXPPAT, hatch, data_size);
        return n;
    }
    std::vector<line_rec> Lines() {
        std::vector<line_rec> out;
        for (const Rec& r : OfKind(Live(), PKD_Line)) out.push_back(r.As<line_rec>());
        return out;
    }
    int16_t solid = 0;
    int16_t hatch_laid = 0;
};

TEST_F(Explode, InsertedLineIsTurnedScaledAndPlaced) {
    const int32_t member = Member({0, 1, 0, solid, 0, 0, 1, 0});
    const int32_t def = Block({member});
    const int32_t ins = Insert(def, 5, 5, kPi / 2, 2, 2);
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_INSERT);
    EXPECT_FALSE(IsLive(ins));
    EXPECT_TRUE(IsLive(def));
    EXPECT_TRUE(IsLive(member));
    const std::vector<line_rec> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].xs, 5, 1e-12);
    EXPECT_NEAR(lines[0].ys, 5, 1e-12);
    EXPECT_NEAR(lines[0].xe, 5, 1e-12);
    EXPECT_NEAR(lines[0].ye, 7, 1e-12);
}

TEST_F(Explode, CirclesUnderNonUniformScaleBecomePolylines) {
    const struct {
        int32_t mode;
        double sx, sy;
        size_t points;  // segments + 1; 0: stays a circle
        double radius;
    } cases[] = {
        {1, 2, 1, 26, 0},   // 4pi / 0.5 = 25.1 segments
        {2, 2, 1, 64, 0},   // 4pi / 0.2 = 62.8 segments
        {1, 3, 3, 0, 1.5},  // uniform: a circle of radius 0.5 * 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.sx);
        DB_CLOSE(cb);
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\ELLIPSE.DRF", 32000), 0);
        solid = Laid(3);
        const double r = c.points ? 1 : 0.5;
        const int32_t def = Block({Add(circle_rec{PKD_Circle + PKD_MEMBER_OFFSET, 1, 0, solid, 0, 0, r})});
        Insert(def, 10, 0, 0, c.sx, c.sy);
        DB_PRM_BREAKDOWN_MASK(&cb, c.mode, primsplit::MASK_INSERT);
        const std::vector<Rec> live = Live();
        if (c.points == 0) {
            const std::vector<Rec> circles = OfKind(live, PKD_Circle);
            ASSERT_EQ(circles.size(), 1u);
            EXPECT_NEAR(circles[0].As<circle_rec>().R, c.radius, 1e-12);
            EXPECT_NEAR(circles[0].As<circle_rec>().X, 10, 1e-12);
            continue;
        }
        const std::vector<Rec> polys = OfKind(live, PKD_POLY);
        ASSERT_EQ(polys.size(), 1u);
        const std::vector<coord_rec> pts = polys[0].Points(sizeof(poly_rec));
        ASSERT_EQ(pts.size(), c.points);
        EXPECT_EQ(polys[0].As<poly_rec>().laid, solid);
        // Closed, on the ellipse x = 10 + 2 cos t, y = sin t.
        EXPECT_NEAR(pts.front().X, 12, 1e-12);
        EXPECT_NEAR(pts.back().X, pts.front().X, 1e-9);
        EXPECT_NEAR(pts.back().y, pts.front().y, 1e-9);
        for (const coord_rec& p : pts) EXPECT_NEAR(std::pow((p.X - 10) / 2, 2) + p.y * p.y, 1, 1e-9);
        EXPECT_GT(pts[1].y, 0);  // counter-clockwise
    }
}

TEST_F(Explode, EllipseMembersSegmentCounts) {
    // Half ellipses (rx 1, ry 0.5) under x scale 2: length 2pi, 13 segments in
    // mode 1; a zero sweep leaves one point.
    const struct {
        const char* what;
        double angs, ange;
        uint8_t ccw;
        size_t points;
        double first_x, last_x, mid_sign;
    } cases[] = {
        {"counter-clockwise", 0, kPi, 1, 14, 12, 8, 1},
        {"clockwise", 0, kPi, 0, 14, 12, 8, -1},
        {"zero sweep", 1, 1, 1, 1, 10 + 2 * std::cos(1.0), 10 + 2 * std::cos(1.0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DB_CLOSE(cb);
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\ELLIPSE2.DRF", 32000), 0);
        solid = Laid(3);
        ellipse_rec e{PKD_ELLIPSE + PKD_MEMBER_OFFSET, 1, 0, solid, 0, 0, 1, 0.5, 0, c.angs, c.ange, c.ccw};
        Insert(Block({Add(e)}), 10, 0, 0, 2, 1);
        DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_INSERT);
        const std::vector<Rec> polys = OfKind(Live(), PKD_POLY);
        ASSERT_EQ(polys.size(), 1u);
        const std::vector<coord_rec> pts = polys[0].Points(sizeof(poly_rec));
        ASSERT_EQ(pts.size(), c.points);
        EXPECT_NEAR(pts.front().X, c.first_x, 1e-12);
        EXPECT_NEAR(pts.back().X, c.last_x, 1e-12);
        if (c.mid_sign != 0) {
            EXPECT_GT(pts[7].y * c.mid_sign, 0.49);
        }
    }
}

TEST_F(Explode, OverridesAndTheirScopeInNestedInserts) {
    const struct {
        const char* what;
        int16_t outer_kind;
        bool outer_own_colour;
        int16_t inner_layer, inner_pen, after_layer, after_pen;
    } cases[] = {
        // The outer insert keeps layers and pens: the nested insert's own
        // overrides reach its contents only, the line after it keeps its own.
        {"outer keeps its members' own", 1, true, 7, 9, 4, 3},
        // The outer insert's overrides win inside the nested one too.
        {"outer overrides everything", 0, false, 6, 5, 6, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DB_CLOSE(cb);
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\NEST.DRF", 32000), 0);
        solid = Laid(3);
        const int32_t inner = Block({Member({0, 4, 0, solid, 0, 0, 1, 0})});
        const int32_t nested = Insert(inner, 0, 10, 0, 1, 1, 7, 0, false, 9, PKD_INSERT + PKD_MEMBER_OFFSET);
        const int32_t outer = Block({nested, Member({0, 4, 0, solid, 0, 20, 1, 20})});
        Insert(outer, 0, 0, 0, 1, 1, 6, c.outer_kind, c.outer_own_colour, 5);
        DB_PRM_BREAKDOWN(&cb, 1);
        const std::vector<line_rec> lines = Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0].ys, 10, 1e-12);  // the nested insert's line comes first
        EXPECT_EQ(lines[0].layer, c.inner_layer);
        EXPECT_EQ(PenOf(lines[0].laid), c.inner_pen);
        EXPECT_NEAR(lines[1].ys, 20, 1e-12);
        EXPECT_EQ(lines[1].layer, c.after_layer);
        EXPECT_EQ(PenOf(lines[1].laid), c.after_pen);
    }
}

TEST_F(Explode, SelfInsertingDefinitionsAreLeftWhole) {
    // A definition holding a line and an insert of itself one step to the
    // right, and a pair of definitions inserting each other: neither can be
    // exploded whole, so each insert stays as it is and none of its lines is
    // left behind (the writer that meets the insert fails).
    auto rewrite = [&](int32_t block, const std::vector<int32_t>& members) {
        DBCB c = cb;
        DB_SEEK(c, block);
        const block_rec head{PKD_BLOCK, 0, static_cast<int32_t>(members.size()), 0, 0, 0, 0};
        DB_PUT(c, &head, sizeof head);
        DB_PUT(c, members.data(), static_cast<int32_t>(members.size() * 4));
        DB_SKP(c);
    };
    const int32_t line = Member({0, 1, 0, solid, 0, 0, 0, 1});
    const int32_t self = Block({line, 0});
    rewrite(self, {line, Insert(self, 1, 0, 0, 1, 1, 1, 1, true, 1, PKD_INSERT + PKD_MEMBER_OFFSET)});
    const int32_t a = Block({line, 0});
    const int32_t b = Block({line, Insert(a, 0, 1, 0, 1, 1, 1, 1, true, 1, PKD_INSERT + PKD_MEMBER_OFFSET)});
    rewrite(a, {line, Insert(b, 0, 1, 0, 1, 1, 1, 1, true, 1, PKD_INSERT + PKD_MEMBER_OFFSET)});
    const int32_t top_self = Insert(self, 0, 0, 0, 1, 1);
    const int32_t top_pair = Insert(a, 0, 0, 0, 1, 1);
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_INSERT);
    EXPECT_TRUE(IsLive(top_self));
    EXPECT_TRUE(IsLive(top_pair));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Explode, AreaHoldingItsOwnHatchedAreaIsLeftWhole) {
    // The boundary area of a filled area holds, besides its four sides, a
    // filled area bounded by that same area: its outlines cannot be written
    // whole, so the filled area stays and no outline is left behind.
    const int32_t area = SquareArea(0, 10);
    const int32_t inner = Hatched(1, area, {}, 141, PKD_FILL2 + PKD_MEMBER_OFFSET);
    DBCB c = cb;
    DB_SEEK(c, area);
    block_rec head{};
    DB_GET(c, &head, sizeof head);
    int32_t members[5];
    DB_GET(c, members, 16);
    members[4] = inner;
    DB_SEEK(c, area);
    DB_PUT(c, &head, sizeof head);
    DB_PUT(c, members, sizeof members);
    DB_SKP(c);
    const int32_t top = Hatched(1, area, {});
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_FILL2);
    EXPECT_TRUE(IsLive(top));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(Explode, OutputLimitLeavesTheRecordWholeAndStopsTheBreakdown) {
    // A definition of 40 lines inserted five times in a second one: 200 lines
    // for each top-level insert. Within the limit every line is written; past
    // it the insert stays whole, nothing it wrote is left, and the records
    // after it are left whole too (the limit holds for the whole breakdown).
    const struct {
        int32_t limit;
        size_t lines;
        bool first_whole, second_whole;
    } cases[] = {{400, 400, false, false}, {399, 200, false, true}, {150, 0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        DB_CLOSE(cb);
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\LIMIT.DRF", 32000), 0);
        solid = Laid(3);
        std::vector<int32_t> members;
        for (int k = 0; k < 40; ++k) members.push_back(Member({0, 1, 0, solid, double(k), 0, double(k), 1}));
        const int32_t lines = Block(members);
        members.clear();
        for (int k = 0; k < 5; ++k)
            members.push_back(
                Insert(lines, 0, 10.0 * k, 0, 1, 1, 1, 1, true, 1, PKD_INSERT + PKD_MEMBER_OFFSET));
        const int32_t outer = Block(members);
        const int32_t first = Insert(outer, 0, 0, 0, 1, 1);
        const int32_t second = Insert(outer, 100, 0, 0, 1, 1);
        EXPLODE_LIMITS_SET(c.limit, 0);
        DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_INSERT);
        EXPLODE_LIMITS_SET(0, 0);
        EXPECT_EQ(IsLive(first), c.first_whole);
        EXPECT_EQ(IsLive(second), c.second_whole);
        EXPECT_EQ(Lines().size(), c.lines);
    }
}

TEST_F(Explode, RefusedExplosionsLeaveTheirRecordsWhole) {
    // A definition holding three inserts of itself and an area holding three
    // filled areas bounded by itself, each placed twice: each explosion is
    // refused, its top-level records stay as they were and nothing it wrote
    // is left; a plain insert after them still explodes.
    auto rewrite = [&](int32_t block, const std::vector<int32_t>& members) {
        DBCB c = cb;
        DB_SEEK(c, block);
        const block_rec head{PKD_BLOCK, 0, static_cast<int32_t>(members.size()), 0, 0, 0, 0};
        DB_PUT(c, &head, sizeof head);
        DB_PUT(c, members.data(), static_cast<int32_t>(members.size() * 4));
        DB_SKP(c);
    };
    const int32_t line = Member({0, 1, 0, solid, 0, 0, 0, 1});
    const int32_t self = Block({line});
    std::vector<int32_t> members{line};
    for (int k = 1; k <= 3; ++k)
        members.push_back(Insert(self, k, 0, 0, 1, 1, 1, 1, true, 1, PKD_INSERT + PKD_MEMBER_OFFSET));
    rewrite(self, members);
    const int32_t area = SquareArea(0, 10);
    members = {};
    DBCB c = cb;
    DB_SEEK(c, area);
    block_rec head{};
    DB_GET(c, &head, sizeof head);
    members.resize(4);
    DB_GET(c, members.data(), 16);
    for (int k = 0; k < 3; ++k) members.push_back(Hatched(1, area, {}, 141, PKD_FILL2 + PKD_MEMBER_OFFSET));
    rewrite(area, members);
    const int32_t top_insert = Insert(self, 0, 0, 0, 1, 1);
    const int32_t top_fill = Hatched(1, area, {});
    const int32_t second_insert = Insert(self, 3, 3, 0, 1, 1);  // copies are left as well
    const int32_t second_fill = Hatched(1, -area, {});
    const int32_t plain = Insert(Block({Member({0, 1, 0, solid, 5, 5, 6, 6})}), 0, 0, 0, 1, 1);
    const std::vector<Rec> before = Live();

    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_INSERT | primsplit::MASK_FILL2);
    EXPECT_TRUE(IsLive(top_insert));
    EXPECT_TRUE(IsLive(top_fill));
    EXPECT_TRUE(IsLive(second_insert));
    EXPECT_TRUE(IsLive(second_fill));
    EXPECT_FALSE(IsLive(plain));
    const std::vector<Rec> after = Live();
    ASSERT_EQ(after.size(), before.size());  // the plain insert became its one line
    for (size_t i = 0; i + 1 < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes) << i;
    const std::vector<line_rec> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(primsplit_test::V(lines[0].xs), 5);
}

TEST_F(Explode, HatchedAreaBecomesHatchLinesAndOutlines) {
    hatch_laid = Laid(8);
    const struct {
        const char* what;
        int sign;
        size_t outlines;
    } cases[] = {{"drawn boundaries", 1, 8}, {"boundaries not drawn", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DB_CLOSE(cb);
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\HATCH.DRF", 32000), 0);
        solid = Laid(3);
        hatch_laid = Laid(8);
        const int32_t outer = SquareArea(0, 10), hole = SquareArea(3, 7);
        const int32_t fill = Hatched(300, c.sign * outer, {c.sign * hole});
        DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_FILL2);
        EXPECT_FALSE(IsLive(fill));
        EXPECT_TRUE(OfKind(Live(), PKD_FILL2).empty());
        std::vector<line_rec> hatch, outline;
        for (const line_rec& l : Lines()) (l.laid == hatch_laid ? hatch : outline).push_back(l);
        EXPECT_EQ(outline.size(), c.outlines);
        // y = 0.5 .. 9.5; the four lines through the hole in two pieces.
        ASSERT_EQ(hatch.size(), 14u);
        for (const line_rec& l : hatch) {
            EXPECT_EQ(l.layer, 2);
            EXPECT_NEAR(l.ys, l.ye, 1e-12);
            EXPECT_NEAR(std::fmod(l.ys, 1.0), 0.5, 1e-12);
            const bool hole_row = l.ys > 3 && l.ys < 7;
            EXPECT_TRUE(std::fabs(l.xs) < 1e-9 || (hole_row && std::fabs(l.xs - 7) < 1e-9)) << l.xs;
            EXPECT_TRUE(std::fabs(l.xe - 10) < 1e-9 || (hole_row && std::fabs(l.xe - 3) < 1e-9)) << l.xe;
        }
    }
}

TEST_F(Explode, FilledOrBrokenHatchDataIsCopied) {
    const struct {
        const char* what;
        int16_t pattern;
        int32_t data_size;
    } cases[] = {{"solid fill", 1, 141}, {"hatch data of 140 bytes", 300, 140}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DB_CLOSE(cb);
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\FILL.DRF", 32000), 0);
        solid = Laid(3);
        const int32_t area = SquareArea(0, 10);
        const int32_t fill = Hatched(c.pattern, area, {}, c.data_size);
        DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_FILL2);
        EXPECT_FALSE(IsLive(fill));
        const std::vector<Rec> live = Live();
        const std::vector<Rec> fills = OfKind(live, PKD_FILL2);
        ASSERT_EQ(fills.size(), 1u);
        const int32_t copy_area = fills[0].As<fill2_rec>().areaid;
        ASSERT_LT(copy_area, 0);  // the copy's boundary is not drawn again
        // The copied area holds copies of the four members.
        const int32_t copied_area = -copy_area;
        EXPECT_GT(copied_area, fill);
        const std::vector<Rec> blocks = OfKind(live, PKD_BLOCK);
        ASSERT_EQ(blocks.back().n, copied_area);
        ASSERT_EQ(blocks.back().bytes.size(), sizeof(block_rec) + 16);
        int32_t first_member = 0;
        std::memcpy(&first_member, blocks.back().bytes.data() + sizeof(block_rec), 4);
        EXPECT_GT(first_member, fill);
        EXPECT_EQ(OfKind(live, PKD_Line + PKD_MEMBER_OFFSET).size(), 8u);
        EXPECT_EQ(Lines().size(), 4u);  // the outline as ordinary lines
    }
}

TEST_F(Explode, FilledAreaInInsertIsCopiedThroughTheTransform) {
    const int32_t area = SquareArea(0, 10);
    const int32_t fill = Hatched(1, area, {}, 141, PKD_FILL2 + PKD_MEMBER_OFFSET);
    Insert(Block({fill}), 100, 0, 0, 1, 1);
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_INSERT);
    const std::vector<Rec> fills = OfKind(Live(), PKD_FILL2);
    ASSERT_EQ(fills.size(), 1u);
    const double x0 = fills[0].As<fill2_rec>().x0;
    EXPECT_NEAR(x0, 100, 1e-12);
    fill_dat bound{};
    std::memcpy(&bound, fills[0].bytes.data() + sizeof(fill2_rec), sizeof bound);
    const double cx = bound.circle.cxc;
    EXPECT_NEAR(cx, 105, 1e-12);
    // The copied members and the outline are placed too.
    for (const Rec& r : OfKind(Live(), PKD_Line + PKD_MEMBER_OFFSET)) {
        if (r.n < fill) continue;
        const double xs = r.As<line_rec>().xs;
        EXPECT_GE(xs, 100);
    }
    const std::vector<line_rec> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (const line_rec& l : lines) EXPECT_GE(l.xs, 100);
}

TEST_F(Explode, HatchedAreaInNonUniformInsertIsHatchedThroughTheTransform) {
    solid = Laid(3);
    hatch_laid = Laid(8);
    const int32_t area = SquareArea(0, 10);
    const int32_t fill = Hatched(300, -area, {}, 141, PKD_FILL2 + PKD_MEMBER_OFFSET);
    Insert(Block({fill}), 100, 0, 0, 2, 1);
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_INSERT);
    const std::vector<line_rec> lines = Lines();
    ASSERT_EQ(lines.size(), 10u);
    for (const line_rec& l : lines) {
        EXPECT_NEAR(l.xs, 100, 1e-9);
        EXPECT_NEAR(l.xe, 120, 1e-9);
        EXPECT_EQ(l.laid, hatch_laid);
    }
}

TEST_F(Explode, GuardsOnAreaListsAndTextMembers) {
    // 71 further areas: the copy of a filled area takes the first 64.
    const int32_t area = SquareArea(0, 10);
    Hatched(1, -area, std::vector<int32_t>(71, -area));
    // A text member longer than 80 bytes is copied whole.
    int16_t said = ATT_SYMB_DETAIL(cb, 1, 0, 2.0, 1.0, 0.0, BPNT_LB, 0.0);
    const std::string text(120, 'T');
    Symbol_rec t{PKD_STRING + PKD_MEMBER_OFFSET, 1, 0, said, 0, 0, 10, 0, 0, 120};
    Insert(Block({Add(t, text.data(), text.size())}), 0, 0, 0, 1, 1);
    DB_PRM_BREAKDOWN_MASK(&cb, 1, primsplit::MASK_FILL2 | primsplit::MASK_INSERT);
    const std::vector<Rec> fills = OfKind(Live(), PKD_FILL2);
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(fills[0].bytes.size(), sizeof(fill2_rec) + sizeof(fill_dat) + 64 * 4);
    for (size_t at = sizeof(fill2_rec) + sizeof(fill_dat); at < fills[0].bytes.size(); at += 4) {
        int32_t copied = 0;
        std::memcpy(&copied, fills[0].bytes.data() + at, 4);
        EXPECT_LT(copied, -area);  // a copy of the area, not drawn
    }
    const std::vector<Rec> texts = OfKind(Live(), PKD_STRING);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].bytes.size(), sizeof(Symbol_rec) + 120);
    EXPECT_EQ(texts[0].As<Symbol_rec>().smblng, 120);
    EXPECT_EQ(texts[0].bytes.substr(sizeof(Symbol_rec)), text);
}

TEST_F(Explode, SampleDraftBreaksDownCompletely) {
    // The sample draft holds every kind, an insert and a hatched area among
    // them; both modes leave none of those behind.
    for (int32_t mode : {1, 2}) {
        DB_CLOSE(cb);
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\SAMPLE.DRF", 32000), 0);
        ASSERT_GT(draftdb::BuildSample(cb, 120), 0);
        ASSERT_FALSE(OfKind(Live(), PKD_INSERT).empty());
        ASSERT_FALSE(OfKind(Live(), PKD_FILL2).empty());
        DB_PRM_BREAKDOWN(&cb, mode);
        const std::vector<Rec> live = Live();
        EXPECT_TRUE(OfKind(live, PKD_INSERT).empty());
        EXPECT_TRUE(OfKind(live, PKD_FILL2).empty());
        EXPECT_FALSE(OfKind(live, PKD_Line).empty());
    }
}

}  // namespace
