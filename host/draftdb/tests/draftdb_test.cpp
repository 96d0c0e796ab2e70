// Tests of the draft database: record layouts, the round trip of every kind
// through save, close and reopen, the cursor answers, independent cursors,
// shared attribute ids, tables, and refusal of broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

// Packed fields are copied out before gtest binds references to them.
template <typename T>
T V(T v) {
    return v;
}

constexpr const char* kPath = "C:\\DRAFT.DRF";

// A kind and the stored fixed size expected for it.
struct Layout {
    int16_t kind;
    size_t stored;
};

// Each kind's stored fixed part must equal the sizeof of its packed record. The last case checks
// that a member kind counts as its base kind.
TEST(DraftLayout, FixedPartOfEveryKindMatchesItsRecord) {
    const Layout cases[] = {
        {PKD_Point, sizeof(point_rec)},       {PKD_Line, sizeof(line_rec)},
        {PKD_Arch, sizeof(arc_rec)},          {PKD_Circle, sizeof(circle_rec)},
        {PKD_PNTCRC, sizeof(pcircle_rec)},    {PKD_POLY, sizeof(poly_rec)},
        {PKD_STRING, sizeof(Symbol_rec)},     {PKD_CSTRING, sizeof(cSymbol_rec)},
        {PKD_MARK, sizeof(mark_rec)},         {PKD_PCLine, sizeof(drgLine_rec)},
        {PKD_SZLine, sizeof(measure_rec)},    {PKD_CSZLine, sizeof(ameasure_rec)},
        {PKD_SETPRM, sizeof(set_rec)},        {PKD_DEFPRM, sizeof(defp_rec)},
        {PKD_SPLine, sizeof(spline_rec)},     {PKD_FILL, sizeof(fill_rec)},
        {PKD_CONTA, sizeof(conta_rec)},       {PKD_CLOTHOID, sizeof(clothoid_rec)},
        {PKD_USymbol, sizeof(usymbol_rec)},   {PKD_HALTK, sizeof(haltk_rec)},
        {PKD_PSTOP, sizeof(pstop_rec)},       {PKD_APAREA, sizeof(aparea_rec)},
        {PKD_INSERT, sizeof(insert_rec)},     {PKD_ELLIPSE, sizeof(ellipse_rec)},
        {PKD_BEZIER, sizeof(bezier_rec)},     {PKD_BLOCK, sizeof(block_rec)},
        {PKD_FILL2, sizeof(fill2_rec)},       {PKD_ARCH2, sizeof(arc2_rec)},
        {PKD_ARCDIM2, sizeof(adim2_rec)},     {PKD_Line + PKD_MEMBER_OFFSET, sizeof(line_rec)},
    };
    for (const auto& c : cases) EXPECT_EQ(draftdb::StoredFixedSize(c.kind), c.stored) << "kind " << c.kind;
    // A raster's fixed part is its head; the reading view stops at the path.
    EXPECT_EQ(draftdb::StoredFixedSize(PKD_BITMAP), 6u);
    EXPECT_EQ(draftdb::StoredFixedSize(PKD_BITMAP, true), 70u);
}

// Pins packed sizes and field offsets, so a change of packing or field order fails here first.
TEST(DraftLayout, PackedOffsets) {
    EXPECT_EQ(sizeof(DBCB), 284u);
    EXPECT_EQ(offsetof(insert_rec, defid), 11u);
    EXPECT_EQ(offsetof(Symbol_rec, smblng), 48u);
    EXPECT_EQ(offsetof(image_rec, path), 70u);
    EXPECT_EQ(sizeof(prm_rec), 112u);
    EXPECT_EQ(sizeof(ltype), 45u);
    EXPECT_EQ(offsetof(shape_fill, inkno) + 299 - 45, 307u);  // fill colour in the reading view
}

// Each test gets a fresh temporary host root and a zeroed control block.
class DraftTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    DBCB cb{};

    // Creates a new draft at kPath and fails the test unless the call returns 0.
    void Create() { ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, kPath, 32000), 0); }
    // Closing saves the draft. The block is zeroed before opening again, so nothing from the
    // earlier session carries over.
    void Reopen() {
        ASSERT_EQ(DB_CLOSE(cb), 0);
        cb = DBCB{};
        ASSERT_EQ(DB_OPEN_LONG(cb, kPath), 0);
    }
    // Walks a copy so the fixture's cursor does not move. At the end DB_RTN gives one past the
    // last record (4 after three records), so subtracting 1 gives the count.
    int32_t Count() {
        DBCB c = cb;
        DB_EOF(c);
        int32_t n = 0;
        DB_RTN(c, n);
        return n - 1;
    }
};

// Reads every record of the draft as shape bytes, following bytes and text.
struct Seen {
    std::string shape, following, text;
    std::map<int16_t, std::string> exdata;
    bool deleted = false;
};
// Takes the block by value, so the walk leaves the caller's cursor where it was.
std::vector<Seen> ReadAll(DBCB cb) {
    std::vector<Seen> out;
    DB_HEAD(cb);
    int32_t n = 0;
    // Steps until kEnd. Deleted records are kept as entries with only the flag set, so positions
    // line up between two reads.
    for (int16_t st = DB_RTN(cb, n); st != draftdb::kEnd; DB_SKP(cb), st = DB_RTN(cb, n)) {
        Seen s;
        s.deleted = st == draftdb::kDeleted;
        if (!s.deleted) {
            shape_rec r{};
            DB_READ_EX(cb, r);
            s.shape.assign(reinterpret_cast<const char*>(r.bytes), sizeof r.bytes);
            // Text kinds hand back their string through DB_STR_READ. Other kinds give the bytes
            // after the fixed part through DB_REST_RECORD.
            int16_t kind = r.prm_kind % PKD_MEMBER_OFFSET;
            if (kind == PKD_STRING || kind == PKD_CSTRING) {
                DB_STR_READ(cb, s.text);
            } else {
                int32_t rest = 0;
                DB_REST_RECORD(cb, rest);
                s.following.resize(rest);
                DB_GET(cb, s.following.data(), rest);
            }
            // Probes each extended-data tag from -6 to -1 and keeps only those that return bytes.
            for (int16_t k = -6; k <= -1; ++k) {
                char buf[512];
                int32_t got = DB_GET_PRIM_EXDATA(cb, n, k, buf, sizeof buf);
                if (got) s.exdata[k].assign(buf, got);
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Compares every record before and after a save, close and reopen: shape bytes, following bytes,
// text and extended data. Messages number records from 1.
TEST_F(DraftTest, EveryKindSurvivesSaveCloseAndReopen) {
    Create();
    // BuildSample writes one record per sample kind, as the count check requires.
    int32_t written = draftdb::BuildSample(cb, 0);
    ASSERT_EQ(written, static_cast<int32_t>(draftdb::kSampleKindCount));
    auto before = ReadAll(cb);
    Reopen();
    auto after = ReadAll(cb);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].shape, before[i].shape) << "record " << i + 1;
        EXPECT_EQ(after[i].following, before[i].following) << "record " << i + 1;
        EXPECT_EQ(after[i].text, before[i].text) << "record " << i + 1;
        EXPECT_EQ(after[i].exdata, before[i].exdata) << "record " << i + 1;
    }
    // Every kind is there, in order.
    for (size_t i = 0; i < draftdb::kSampleKindCount; ++i) {
        int16_t kind;
        // The first two bytes of the shape form are the pkd.
        std::memcpy(&kind, after[i].shape.data(), 2);
        EXPECT_EQ(kind, draftdb::kSampleKinds[i]);
    }
}

// Writes records in shape form, then after reopening reads back both the stored form, with its
// ids, and the shape form.
TEST_F(DraftTest, ShapeValuesComeBackThroughAttributeIds) {
    Create();
    shape_rec r{};
    // The head is pkd, layer 3, vfno 1 and pen 7, and the line ends at x 3.
    r.line = {{PKD_Line, 3, 1, 7}, {}, 1, 2, 3, 4};
    r.line.lt.lno = 2;
    r.line.lt.segcnt = 2;
    r.line.lt.segs[0] = 3.0f;
    r.line.lt.segs[1] = 1.0f;
    DB_EOF(cb);
    ASSERT_EQ(DB_WRITE_EX(cb, r), 0);
    DB_SKP(cb);
    // A string with pen 9, font 101, ratio 0.8, italic, base point BPNT_RT and direction 0.25, the
    // values checked below.
    r.string = {{PKD_STRING, 3, 1, 9}, 101, 3.5, 0.8, 1, BPNT_RT, 0, 0, 10, 0, 0.25};
    DB_EOF(cb);
    DB_WRITE_EX(cb, r);
    // The text mixes non-ASCII characters with a backslash and must come back byte for byte.
    DB_STR_WRITE(cb, "ソ\\表");
    DB_SKP(cb);
    Reopen();

    DB_SEEK(cb, 1);
    line_rec stored{};
    // DB_GET reads the stored form, where the line's pen and type are held as the id laid.
    DB_GET(cb, &stored, sizeof stored);
    int16_t pen = 0, kind = 0;
    uint8_t segcnt = 0;
    float segs[10];
    ASSERT_EQ(GET_ATT_LINE_EX(cb, V(stored.laid), pen, kind, segcnt, segs), 0);
    EXPECT_EQ(pen, 7);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(segcnt, 2);
    EXPECT_EQ(segs[0], 3.0f);
    EXPECT_EQ(V(stored.xe), 3.0);

    DB_SEEK(cb, 2);
    shape_rec back{};
    ASSERT_EQ(DB_READ_EX(cb, back), 0);
    EXPECT_EQ(V(back.string.h.penno), 9);
    EXPECT_EQ(V(back.string.font), 101);
    EXPECT_EQ(V(back.string.ratio), 0.8);
    EXPECT_EQ(V(back.string.italic), 1);
    EXPECT_EQ(V(back.string.basepnt), BPNT_RT);
    EXPECT_EQ(V(back.string.dir), 0.25);
    std::string text;
    DB_STR_READ(cb, text);
    EXPECT_EQ(text, "ソ\\表");
    // This reads the stored form again, whose smblng must equal the text's byte length.
    DB_SEEK(cb, 2);
    Symbol_rec sym{};
    DB_GET(cb, &sym, sizeof sym);
    EXPECT_EQ(V(sym.smblng), static_cast<int16_t>(text.size()));
}

// Layer 1 scales 1000 to 1000, so it is the identity. Layer 2 doubles, turns a quarter turn and
// shifts by (10, 20): (3, 4) doubles to (6, 8), turns to (-8, 6) and lands at (2, 26). Layer 7 is
// undefined and maps unchanged. Asking the layers alternately checks that each answer follows the
// layer asked, not the one before.
TEST_F(DraftTest, LayerTransformsFollowTheLayerAskedAndItsLatestDefinition) {
    Create();
    const double half_pi = std::acos(0.0);
    DEF_LAYER(cb, 1, "PLAIN", 0, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
    DEF_LAYER(cb, 2, "TURNED", 0, 0, lay_trans{0, 0, 500, 500, half_pi, 1, 1, 10, 20});
    // Point (3, 4) of each layer on the paper, asked in turn and again.
    const struct {
        int16_t layer;
        double x, y;
    } cases[] = {
        {1, 3, 4}, {2, 10 - 8, 20 + 6}, {1, 3, 4}, {2, 10 - 8, 20 + 6}, {7, 3, 4}};  // 7: no such layer
    for (const auto& c : cases) {
        double px = 0, py = 0, ex = 0, ey = 0;
        TRNEP(cb, c.layer, 3, 4, px, py);
        EXPECT_NEAR(px, c.x, 1e-9) << c.layer;
        EXPECT_NEAR(py, c.y, 1e-9) << c.layer;
        // TRNPE must invert TRNEP, bringing each paper point back to (3, 4).
        TRNPE(cb, c.layer, px, py, ex, ey);
        EXPECT_NEAR(ex, 3, 1e-9) << c.layer;
        EXPECT_NEAR(ey, 4, 1e-9) << c.layer;
    }
    // Layer 2 redefined: its new scale and angle count at once.
    DEF_LAYER(cb, 2, "TURNED", 0, 0, lay_trans{0, 0, 250, 1000, 0, 1, 1, 0, 0});
    double px = 0, py = 0;
    // The new values stretch x four times and keep y, so (3, 4) becomes (12, 4).
    TRNEP(cb, 2, 3, 4, px, py);
    EXPECT_NEAR(px, 12, 1e-9);
    EXPECT_NEAR(py, 4, 1e-9);
}

// DB_EOF before each put appends the point after the last record.
TEST_F(DraftTest, RtnAnswersLiveDeletedEndAndReadPastEnd) {
    Create();
    for (int i = 0; i < 3; ++i) {
        point_rec p{PKD_Point, 1, 1, 0, double(i), 0};
        DB_EOF(cb);
        DB_PUT(cb, &p, sizeof p);
        DB_SKP(cb);
    }
    int32_t n = 0;
    EXPECT_EQ(DB_RTN(cb, n), draftdb::kEnd);
    EXPECT_EQ(n, 4);  // after a put and skip at the end: the new record + 1
    // Deleting record 2 makes DB_RTN answer kDeleted there, along with its number.
    ASSERT_EQ(DB_IDDEL(cb, 2), 0);
    DB_SEEK(cb, 2);
    EXPECT_EQ(DB_RTN(cb, n), draftdb::kDeleted);
    EXPECT_EQ(n, 2);
    DB_SEEK(cb, 3);
    point_rec p{};
    // Reading exactly a record's size leaves it kLive. Record 3 is the point with X 2.
    DB_GET(cb, &p, sizeof p);
    EXPECT_EQ(DB_RTN(cb, n), draftdb::kLive);
    EXPECT_EQ(V(p.X), 2.0);
    char more[16];
    // Reading beyond the record answers kPastRecord and fills the rest with zeros.
    DB_GET(cb, more, sizeof more);
    EXPECT_EQ(DB_RTN(cb, n), draftdb::kPastRecord);
    EXPECT_EQ(more[0], 0);
    DB_EOF(cb);
    DB_SKP(cb);
    EXPECT_EQ(DB_RTN(cb, n), draftdb::kEnd);
    EXPECT_EQ(n, 4);
    // An empty draft: end, and the number 1.
    DBCB empty{};
    ASSERT_EQ(DB_OPEN_LONG_LENGTH(empty, "C:\\EMPTY.DRF", 32000), 0);
    DB_EOF(empty);
    EXPECT_EQ(DB_RTN(empty, n), draftdb::kEnd);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(DB_CLOSE(empty), 0);
}

TEST_F(DraftTest, ReadRunningPastTheRecordGivesItsBytesThenZeros) {
    Create();
    point_rec p{PKD_Point, 1, 1, 0, 7.5, -2.25};
    DB_EOF(cb);
    DB_PUT(cb, &p, sizeof p);
    DB_SKP(cb);
    DB_SEEK(cb, 1);
    // The buffer holds other bytes before each read: every byte is written.
    for (size_t extra : {size_t{0}, size_t{1}, size_t{8}, size_t{100}}) {
        // The buffer is pre-filled with 0xAB, so any zero in the tail must come from DB_GET.
        std::vector<unsigned char> buf(sizeof p + extra, 0xAB);
        DB_SEEK(cb, 1);
        DB_GET(cb, buf.data(), static_cast<int32_t>(buf.size()));
        EXPECT_EQ(std::memcmp(buf.data(), &p, sizeof p), 0) << extra;
        EXPECT_EQ(std::count(buf.begin() + sizeof p, buf.end(), 0), static_cast<std::ptrdiff_t>(extra)) << extra;
        int32_t n = 0;
        // Zero extra bytes is an exact read and stays kLive; any extra reads past the record.
        EXPECT_EQ(DB_RTN(cb, n), extra ? draftdb::kPastRecord : draftdb::kLive) << extra;
    }
    // No draft behind the control block: zeros only.
    DBCB none{};
    std::vector<unsigned char> buf(16, 0xAB);
    DB_GET(none, buf.data(), static_cast<int32_t>(buf.size()));
    EXPECT_EQ(std::count(buf.begin(), buf.end(), 0), 16);
}

// Right after a put, DB_RTN gives the number of the record just written. A put on record 1
// replaces the line with a circle: the count stays 1 and nothing is left after the circle's fixed
// part.
TEST_F(DraftTest, PutOnLiveRecordReplacesItAndRtnWhileWritingGivesItsNumber) {
    Create();
    line_rec a{PKD_Line, 1, 1, 0, 0, 0, 1, 1};
    DB_EOF(cb);
    DB_PUT(cb, &a, sizeof a);
    int32_t n = 0;
    EXPECT_EQ(DB_RTN(cb, n), draftdb::kLive);
    EXPECT_EQ(n, 1);
    DB_SKP(cb);
    DB_SEEK(cb, 1);
    circle_rec c{PKD_Circle, 1, 1, 0, 5, 5, 2};
    DB_PUT(cb, &c, sizeof c);
    CUT_SKP(cb);
    EXPECT_EQ(Count(), 1);
    DB_SEEK(cb, 1);
    circle_rec back{};
    DB_GET(cb, &back, sizeof back);
    EXPECT_EQ(V(back.pkd), PKD_Circle);
    EXPECT_EQ(V(back.R), 2.0);
    int32_t rest = -1;
    DB_REST_RECORD(cb, rest);
    EXPECT_EQ(rest, 0);
}

// The original sits on record 5 while the copy goes to the head and skips twice, reaching 3, so
// the two cursors move independently.
TEST_F(DraftTest, CopiedControlBlockWalksIndependently) {
    Create();
    draftdb::BuildSample(cb, 0);
    DB_SEEK(cb, 5);
    DBCB copy = cb;
    DB_HEAD(copy);
    DB_SKP(copy);
    DB_SKP(copy);
    int32_t a = 0, b = 0;
    DB_RTN(cb, a);
    DB_RTN(copy, b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 3);
    // Both see a record the other appends.
    point_rec p{PKD_Point, 1, 1, 0, 1, 1};
    DB_EOF(copy);
    DB_PUT(copy, &p, sizeof p);
    DB_SKP(copy);
    // Count walks the fixture's block, so the record appended through the copy is seen there.
    EXPECT_EQ(Count(), static_cast<int32_t>(draftdb::kSampleKindCount) + 1);
    // After close every copy is stale.
    ASSERT_EQ(DB_CLOSE(cb), 0);
    EXPECT_EQ(DB_RTN(copy, b), draftdb::kEnd);
    EXPECT_EQ(DB_CLOSE(copy), draftdb::kNotOpen);
}

// ATT_LINE with trailing zeros equals the short call, a different pen gives a new id, and ids are
// positive. ATT_SYMB matches the detailed call with ratio 1.0 and zeros.
TEST_F(DraftTest, EqualAttributeValuesShareAnId) {
    Create();
    int16_t l1 = ATT_LINE(cb, 3, 1, 0, 0, 0);
    EXPECT_EQ(ATT_LINE(cb, 3, 1), l1);
    EXPECT_NE(ATT_LINE(cb, 4, 1), l1);
    EXPECT_GT(l1, 0);
    int16_t f = ATT_FACE(cb, 5, PAT_FILL);
    EXPECT_EQ(ATT_FACE(cb, 5, PAT_FILL), f);
    EXPECT_NE(ATT_FACE(cb, 5, PAT_HATCH), f);
    EXPECT_EQ(ATT_SYMB(cb, 2, 101, 3.5), ATT_SYMB_DETAIL(cb, 2, 101, 3.5, 1.0, 0.0, 0, 0.0));
    EXPECT_EQ(ATT_PNT(cb, 7), ATT_PNT(cb, 7));
    int16_t m = ATT_MARK(cb, 1, 15, 1.0);
    // A shape written with the same values reuses the id.
    shape_rec r{};
    // Pen 1, mark 15 and size 1.0 are the values given to ATT_MARK above, so the stored maid must
    // be m.
    r.mark = {{PKD_MARK, 1, 1, 1}, 15, 1.0, 0, 0};
    DB_EOF(cb);
    DB_WRITE_EX(cb, r);
    DB_SKP(cb);
    DB_SEEK(cb, 1);
    mark_rec stored{};
    DB_GET(cb, &stored, sizeof stored);
    EXPECT_EQ(V(stored.maid), m);
    // Ids persist.
    Reopen();
    EXPECT_EQ(ATT_LINE(cb, 3, 1), l1);
    int16_t pen = 0, mark = 0;
    double size = 0;
    GET_ATT_MARK(cb, m, pen, mark, size);
    EXPECT_EQ(mark, 15);
    EXPECT_EQ(size, 1.0);
}

TEST_F(DraftTest, ShapesWrittenInTurnGetTheLineValueOfTheirOwnPenAndLineType) {
    // Runs of equal and different pens and line types, a plain-form record of
    // the same pen and kind between them, and a segment count past ten.
    struct Case {
        bool plain;
        int16_t pen, kind;
        uint8_t segcnt;
        float seg0;
    };
    // Cases 0 and 1 are equal, case 2 changes only the first segment, and case 3 changes the pen.
    // Case 4 is plain form with pen 8 and kind 2. Case 6 returns to case 0's values after the
    // others, and cases 7 and 8 use a segment count of 12.
    const Case cases[] = {{false, 7, 2, 2, 3.0f}, {false, 7, 2, 2, 3.0f}, {false, 7, 2, 2, 4.0f},
                          {false, 8, 2, 2, 4.0f}, {true, 8, 2, 0, 0.0f},  {false, 8, 2, 2, 4.0f},
                          {false, 7, 2, 2, 3.0f}, {false, 7, 5, 12, 1.5f}, {false, 7, 5, 12, 1.5f}};
    Create();
    for (const Case& c : cases) {
        shape_rec r{};
        DB_EOF(cb);
        if (c.plain) {
            r.pline = {{PKD_Line, 1, 1, c.pen}, {c.kind, 1.0, 2.0, 3.0}, 0, 0, 5, 5};
            // DB_WRITE takes the plain form and DB_WRITE_EX the shape form.
            DB_WRITE(cb, r);
        } else {
            r.line = {{PKD_Line, 1, 1, c.pen}, {}, 0, 0, 5, 5};
            r.line.lt.lno = c.kind;
            r.line.lt.segcnt = c.segcnt;
            r.line.lt.segs[0] = c.seg0;
            DB_WRITE_EX(cb, r);
        }
        DB_SKP(cb);
    }
    Reopen();
    std::vector<int16_t> ids;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        DB_SEEK(cb, static_cast<int32_t>(i + 1));
        line_rec stored{};
        DB_GET(cb, &stored, sizeof stored);
        ids.push_back(V(stored.laid));
        int16_t pen = 0, kind = 0;
        double v1 = 0, v2 = 0, v3 = 0;
        GET_ATT_LINE(cb, V(stored.laid), pen, kind, v1, v2, v3);
        EXPECT_EQ(pen, c.pen);
        EXPECT_EQ(kind, c.kind);
        // Only the plain record has a third pitch; shape-form values read 0 there.
        EXPECT_EQ(v3, c.plain ? 3.0 : 0.0);
        uint8_t segcnt = 0;
        float segs[10] = {};
        ASSERT_EQ(GET_ATT_LINE_EX(cb, V(stored.laid), pen, kind, segcnt, segs), 0);
        // A count of 12 is read back as 10.
        EXPECT_EQ(segcnt, std::min<uint8_t>(c.segcnt, 10));
        EXPECT_EQ(segs[0], c.seg0);
    }
    // Equal values share an id, and only they do.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = 0; j < ids.size(); ++j) {
            const Case &a = cases[i], &b = cases[j];
            // Two records should share an id exactly when every field of their case, including the
            // form, is equal.
            const bool same = a.plain == b.plain && a.pen == b.pen && a.kind == b.kind && a.segcnt == b.segcnt &&
                              a.seg0 == b.seg0;
            EXPECT_EQ(ids[i] == ids[j], same) << i << " " << j;
        }
}

TEST_F(DraftTest, PlainFormCarriesLineKindAndPitches) {
    Create();
    shape_rec r{};
    // Plain form with pen 4, line kind 3 and pitches 1, 2 and 3, ending at x 5.
    r.pline = {{PKD_Line, 1, 1, 4}, {3, 1.0, 2.0, 3.0}, 0, 0, 5, 5};
    DB_EOF(cb);
    DB_WRITE(cb, r);
    DB_SKP(cb);
    DB_SEEK(cb, 1);
    line_rec stored{};
    DB_GET(cb, &stored, sizeof stored);
    int16_t pen = 0, kind = 0;
    double v1 = 0, v2 = 0, v3 = 0;
    GET_ATT_LINE(cb, stored.laid, pen, kind, v1, v2, v3);
    EXPECT_EQ(pen, 4);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(v3, 3.0);
    EXPECT_EQ(V(stored.xe), 5.0);
}

// BuildSample's header, layers and tables, plus one mode entry, must all survive reopening.
TEST_F(DraftTest, HeaderLayersTablesAndModePersist) {
    Create();
    draftdb::BuildSample(cb, 0);
    uint8_t mode[4] = {1, 2, 3, 4};
    // The mode key 2044 is accepted and 2045 is refused.
    ASSERT_TRUE(PUT_MODE_INF(cb, 2044, mode, 4));
    EXPECT_FALSE(PUT_MODE_INF(cb, 2045, mode, 4));
    Reopen();
    uint8_t back[4] = {};
    ASSERT_TRUE(GET_MODE_INF(cb, 2044, back, 4));
    EXPECT_EQ(std::memcmp(back, mode, 4), 0);
    double x0, y0, x1, y1;
    GET_PFRAME(cb, x0, y0, x1, y1);
    EXPECT_EQ(x1, 1189.0);
    EXPECT_EQ(y1, 841.0);
    std::string name;
    int16_t group = 0, kei = 0, colour = 0, rtn = -1;
    lay_trans t{};
    REP_LAYER(cb, 1, name, group, kei, t, rtn);
    EXPECT_EQ(rtn, 0);
    // Layer names read back padded with spaces to 16 characters.
    EXPECT_EQ(name, "LAYER001        ");
    REP_LAYER_EX(cb, 2, name, colour, group, kei, t, rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_EQ(colour, 3);
    EXPECT_EQ(V(t.SXF), 500.0);
    // An undefined layer answers rtn 1.
    REP_LAYER(cb, 99, name, group, kei, t, rtn);
    EXPECT_EQ(rtn, 1);
    int16_t max = 0;
    MAX_LAYER(cb, max);
    EXPECT_EQ(max, 2);
    int32_t exmax = 0;
    MAX_EXLAYER(cb, exmax);
    EXPECT_EQ(exmax, 1200);
    // Layer 2 is drawn at half scale: 1000 / 500 = 2 paper units per unit.
    double px, py, ex, ey;
    TRNEP(cb, 2, 3, 4, px, py);
    EXPECT_DOUBLE_EQ(px, 6);
    EXPECT_DOUBLE_EQ(py, 8);
    TRNPE(cb, 2, px, py, ex, ey);
    EXPECT_DOUBLE_EQ(ex, 3);
    EXPECT_DOUBLE_EQ(ey, 4);
    int16_t wno = 0, cno = 0;
    ASSERT_TRUE(DB_GET_PENINFO(cb, 18, wno, cno));  // 16 colours: pen 18 = width 2, colour 2
    EXPECT_EQ(wno, 2);
    EXPECT_EQ(cno, 2);
    float w = 0;
    uint8_t px8 = 0;
    // Width 2 is defined in the sample; width 3 is not.
    ASSERT_TRUE(DB_GET_LWIDTHINFO(cb, 2, w, px8));
    EXPECT_EQ(w, 0.25f);
    EXPECT_FALSE(DB_GET_LWIDTHINFO(cb, 3, w, px8));
    DB_RGBX rgb{};
    EXPECT_TRUE(DB_GET_FILLCLRINFO(cb, 5, rgb));
    EXPECT_EQ(V(rgb.R), 200);
    // Colour 200 is not defined, so the lookup fails.
    EXPECT_FALSE(DB_GET_COLORINFO(cb, 200, rgb));
    int16_t hankaku = 0, err = 1;
    std::string n1, n2;
    DB_GETQOBFONTINFOMATION(cb, 102, hankaku, n1, n2, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(n2, "@ＭＳ Ｐゴシック");
    // Font 102 holds these names already, so putting them again returns 102 rather than a new
    // number.
    EXPECT_EQ(DB_PUTQOBFONTINFOMATION(cb, 1, "ＭＳ Ｐゴシック", "@ＭＳ Ｐゴシック"), 102);
    // Font 101 counts as half-width capable; font 0 does not.
    EXPECT_TRUE(DB_FONTHANKAKUOK(cb, 101));
    EXPECT_FALSE(DB_FONTHANKAKUOK(cb, 0));
    EXPECT_DOUBLE_EQ(DB_GETSTRINGLENG(cb, 101, 0, 2.0, 1.0, "A表"), 3.0);
    // Characters spread along a vertical span of 10: the text draws 3 long, so
    // the 7 to spare fall between its two characters and the last one ends
    // at the end of the span.
    double ang = 0;
    // The span runs from (5, 5) to (5, 15), straight up, so the angle is a quarter turn.
    DB_STRINGARRANGEINIT(cb, 101, 0, 2.0, 1.0, "A表", 5, 5, 5, 15, ang);
    EXPECT_DOUBLE_EQ(ang, M_PI / 2);
    bool full = true;
    std::string ch;
    double h, w8, x, y;
    ASSERT_TRUE(DB_STRINGARRANGERTN(cb, full, ch, h, w8, x, y));
    // The first character, A, is not yet the last, has width 1 and starts at the span's start.
    EXPECT_FALSE(full);
    EXPECT_EQ(ch, "A");
    EXPECT_DOUBLE_EQ(w8, 1.0);
    EXPECT_NEAR(y, 5.0, 1e-12);
    ASSERT_TRUE(DB_STRINGARRANGERTN(cb, full, ch, h, w8, x, y));
    EXPECT_TRUE(full);
    // The last character ends exactly at y 15.
    EXPECT_NEAR(x, 5.0, 1e-12);
    EXPECT_NEAR(y + w8, 15.0, 1e-12);
    // Nothing is left after the last character.
    EXPECT_FALSE(DB_STRINGARRANGERTN(cb, full, ch, h, w8, x, y));
    // A span as long as the text: each character starts where the last ended.
    DB_STRINGARRANGEINIT(cb, 101, 0, 2.0, 1.0, "A表", 5, 5, 5, 8, ang);
    ASSERT_TRUE(DB_STRINGARRANGERTN(cb, full, ch, h, w8, x, y));
    ASSERT_TRUE(DB_STRINGARRANGERTN(cb, full, ch, h, w8, x, y));
    EXPECT_NEAR(y, 6.0, 1e-12);
}

// Font numbers run from 102 to 32767: the 32,667th distinct font is refused
// with a code, never given a wrapped number, and every font registered keeps
// its number and names, also after the draft is saved and opened again.
TEST_F(DraftTest, AFullFontTableRefusesTheNextFontAndKeepsItsFonts) {
    Create();
    auto name = [](int i) { return "F" + std::to_string(i); };
    // 102 to 32767 inclusive is 32666 fonts, numbered 102 + i.
    constexpr int kFonts = 32767 - 102 + 1;
    for (int i = 0; i < kFonts; ++i)
        ASSERT_EQ(DB_PUTQOBFONTINFOMATION(cb, 1, name(i), name(i)), 102 + i) << i;
    // Round 0 checks the open draft. The reopen at the end of round 0 makes round 1 check the
    // reloaded table.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "open" : "reopened");
        EXPECT_EQ(DB_PUTQOBFONTINFOMATION(cb, 1, "ONE MORE", "ONE MORE"), DB_FONT_TABLE_FULL);
        // A font already there is found whatever the table holds; the same
        // names with another half-width flag are another font.
        EXPECT_EQ(DB_PUTQOBFONTINFOMATION(cb, 1, name(7), name(7)), 109);
        EXPECT_EQ(DB_PUTQOBFONTINFOMATION(cb, 0, name(7), name(7)), DB_FONT_TABLE_FULL);
        // The first, a middle and the last number each keep their names.
        for (const int16_t font : {int16_t{102}, int16_t{20000}, int16_t{32767}}) {
            int16_t hankaku = 0, err = 1;
            std::string n1, n2;
            DB_GETQOBFONTINFOMATION(cb, font, hankaku, n1, n2, err);
            EXPECT_EQ(err, 0) << font;
            EXPECT_EQ(n2, name(font - 102)) << font;
        }
        // Where a wrapped number would land: nothing.
        int16_t hankaku = 0, err = 0;
        std::string n1, n2;
        DB_GETQOBFONTINFOMATION(cb, INT16_MIN, hankaku, n1, n2, err);
        EXPECT_NE(err, 0);
        Reopen();
    }
    // A control block with no draft gets DB_FONT_NO_DRAFT rather than a table answer.
    DBCB none{};
    EXPECT_EQ(DB_PUTQOBFONTINFOMATION(none, 1, "A", "A"), DB_FONT_NO_DRAFT);
}

TEST_F(DraftTest, BrokenOrMissingFilesAreRefusedAndAFailedSaveKeepsTheOldDraft) {
    // A missing file gives kNotFound, and a file of other bytes gives kBroken.
    EXPECT_EQ(DB_OPEN_LONG(cb, "C:\\NONE.DRF"), draftdb::kNotFound);
    root.WriteFile("drives/c/JUNK.DRF", "not a draft at all");
    EXPECT_EQ(DB_OPEN_LONG(cb, "C:\\JUNK.DRF"), draftdb::kBroken);
    // Every truncation of a good file is refused, never read past its end.
    Create();
    draftdb::BuildSample(cb, 0);
    ASSERT_EQ(DB_CLOSE(cb), 0);
    std::string good;
    ASSERT_TRUE(win::ReadWholeFile(kPath, good));
    // Every 97th prefix of a saved file, starting with the empty one, must fail to deserialize.
    for (size_t cut = 0; cut < good.size(); cut += 97) {
        draftdb::Draft d;
        EXPECT_FALSE(draftdb::Deserialize(std::string_view(good).substr(0, cut), d)) << cut;
    }
    // A save that fails leaves the file as it was and the draft open.
    ASSERT_EQ(DB_OPEN_LONG(cb, kPath), 0);
    // The deletion gives the close something to write.
    DB_IDDEL(cb, 1);
    win::FaultPlan plan;
    // disk_full makes the close's write fail with kWriteFailed. The file is then compared with the
    // saved copy, and a second close succeeds because the draft stayed open.
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    EXPECT_EQ(DB_CLOSE(cb), draftdb::kWriteFailed);
    win::ClearFaultPlan();
    std::string now;
    ASSERT_TRUE(win::ReadWholeFile(kPath, now));
    EXPECT_EQ(now, good);
    EXPECT_EQ(DB_CLOSE(cb), 0);
}

TEST(DraftFile, DefinedFlagBytesOtherThanOneReadAsSet) {
    // A broken file may hold any byte in the colour table's defined flags;
    // it reads as set (stored as a proper bool), not as an invalid value.
    draftdb::Draft d;
    // Two flags are set, and their bytes are then found in the serialized form by their exact
    // pattern of EX_MAX_COLOR bytes.
    d.colour_set[3] = true;
    d.colour_set[200] = true;
    std::string bytes = draftdb::Serialize(d);
    std::string flags(EX_MAX_COLOR, '\0');
    flags[3] = flags[200] = '\x01';
    const size_t at = bytes.find(flags);
    ASSERT_NE(at, std::string::npos);
    // Flag 3 is overwritten with another nonzero byte.
    bytes[at + 3] = '\x2d';
    draftdb::Draft back;
    ASSERT_TRUE(draftdb::Deserialize(bytes, back));
    uint8_t raw[2];
    // The raw bytes are copied out to see the bool's stored representation: 1 for the set flag, 0
    // for the untouched one.
    std::memcpy(&raw[0], &back.colour_set[3], 1);
    std::memcpy(&raw[1], &back.colour_set[4], 1);
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[1], 0);
}

TEST_F(DraftTest, StatusAndExtendedDataOfRecords) {
    Create();
    draftdb::BuildSample(cb, 0);
    int32_t length = 0;
    uint8_t deleted = 9, work = 9;
    int16_t kind = 0, layer = 0, leaf = 0;
    // Record 2 of the sample is a line of 40 bytes on layer 1. Record 999 does not exist and
    // answers 1.
    ASSERT_EQ(REP_PRM_STATUS(cb, 2, length, deleted, work, kind, layer, leaf), 0);
    EXPECT_EQ(kind, PKD_Line);
    EXPECT_EQ(length, 40);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(REP_PRM_STATUS(cb, 999, length, deleted, work, kind, layer, leaf), 1);
    // The summed lengths are those the status gives, records past the end
    // counting nothing.
    int64_t sum = 0;
    int32_t n = 1;
    // Sums lengths from record 1 until the status first fails, so n ends one past the last record.
    for (; REP_PRM_STATUS(cb, n, length, deleted, work, kind, layer, leaf) == 0; ++n) sum += length;
    ASSERT_GT(n, 3);
    EXPECT_EQ(DB_RECORDS_LENGTH(cb, 1, n - 1), sum);
    // A range reaching beyond both ends is clamped to the records there. A reversed range, and one
    // after the last record, give 0.
    EXPECT_EQ(DB_RECORDS_LENGTH(cb, -5, n + 100), sum);
    EXPECT_EQ(DB_RECORDS_LENGTH(cb, 2, 2), 40);
    EXPECT_EQ(DB_RECORDS_LENGTH(cb, 3, 2), 0);
    EXPECT_EQ(DB_RECORDS_LENGTH(cb, n, n + 5), 0);
    int32_t ex = 0;
    // Record 1 carries extended layer number 1200. Putting an empty value removes it, and the next
    // read returns 0 bytes.
    EXPECT_EQ(DB_GET_PRIM_EXDATA(cb, 1, EXPNTAG_EXLAYNO, &ex, 4), 4);
    EXPECT_EQ(ex, 1200);
    EXPECT_EQ(DB_PUT_PRIM_EXDATA(cb, 1, EXPNTAG_EXLAYNO, nullptr, 0), 0);
    EXPECT_EQ(DB_GET_PRIM_EXDATA(cb, 1, EXPNTAG_EXLAYNO, &ex, 4), 0);
}

TEST_F(DraftTest, DumpShowsEveryKindTextsAndExtendedData) {
    // A sample of 40 records is written straight to the file. Dump must list each sample kind as
    // name and number, the record count, an extended-data entry and a text.
    ASSERT_EQ(draftdb::WriteSample(kPath, 40), 0);
    std::ostringstream out;
    ASSERT_EQ(draftdb::Dump(kPath, out), 0);
    std::string text = out.str();
    for (size_t i = 0; i < draftdb::kSampleKindCount; ++i) {
        std::string want = std::string(draftdb::KindName(draftdb::kSampleKinds[i])) + " (" +
                           std::to_string(draftdb::kSampleKinds[i]) + ")";
        EXPECT_NE(text.find(want), std::string::npos) << want;
    }
    EXPECT_NE(text.find("records: 40"), std::string::npos);
    EXPECT_NE(text.find("exdata -6:141"), std::string::npos);
    EXPECT_NE(text.find("text \"\xE6\xB8\xAC"), std::string::npos);  // UTF-8 for the terminal
    std::ostringstream none;
    // A missing file is reported as kNotFound.
    EXPECT_EQ(draftdb::Dump("C:\\NONE.DRF", none), draftdb::kNotFound);
}

}  // namespace
