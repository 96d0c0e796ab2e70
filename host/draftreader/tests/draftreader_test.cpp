// Tests of the draft reader: a draft written through the draft database read
// back through the lower-case calls, record by record, with the reading
// view's field positions, layers, parts walk, attributes and images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "draftreader/draftreader.h"
#include "karvo_testing/host_root.h"

namespace {

// Packed fields are copied out before gtest binds references to them.
template <typename T>
T V(T v) {
    // Takes its argument by value, so the packed field is copied out first.
    return v;
}

constexpr const char* kPath = "C:\\READ.DRF";

template <typename T>
T At(const shape_rec& r, size_t offset) {
    T v{};
    std::memcpy(&v, r.bytes + offset, sizeof v);
    return v;
}

// Each test writes the sample draft through the database and opens it with the reader. TearDown
// closes the handle before root goes.
class ReaderTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    DBCB h{};
    void SetUp() override {
        ASSERT_EQ(draftdb::WriteSample(kPath, 0), 0);
        ASSERT_EQ(db_open_ex(h, kPath, 1, 1), 0);
    }
    void TearDown() override { db_close(h); }
};

TEST_F(ReaderTest, RecordsMatchWhatTheDatabaseWrote) {
    // A second handle reading the same draft through the database's own calls, for comparison.
    DBCB w{};
    ASSERT_EQ(DB_OPEN_LONG(w, kPath), 0);
    int32_t end = 0;
    // After db_eof the record is missing and number is count + 1, so end - 1 is the number of
    // sample records.
    db_eof(h);
    EXPECT_NE(db_rtn(h, end), 0);
    ASSERT_EQ(end - 1, static_cast<int32_t>(draftdb::kSampleKindCount));
    for (int32_t n = 1; n < end; ++n) {
        db_seek(h, n);
        int32_t number = 0;
        ASSERT_EQ(db_rtn(h, number), 0);
        EXPECT_EQ(number, n);
        shape_rec view{};
        ASSERT_EQ(db_read_ex2(h, view), 0);
        int16_t kind = At<int16_t>(view, 0);
        EXPECT_EQ(kind, draftdb::kSampleKinds[n - 1]) << n;
        // The same record seen as a shape by the writing side.
        DB_SEEK(w, n);
        shape_rec shape{};
        DB_READ_EX(w, shape);
        int16_t k = kind % PKD_MEMBER_OFFSET;
        // Kinds that carry attribute ids: their pen comes back in the head.
        bool has_pen = (k >= 1 && k <= 12) || (k >= 15 && k <= 19) || (k >= 25 && k <= 27) || k >= 29;
        if (has_pen) {
            EXPECT_EQ(At<int16_t>(view, 2), V(shape.head.layno)) << n;
            EXPECT_EQ(At<int16_t>(view, 6), V(shape.head.penno)) << n;
        }
        // Following bytes are the same on both sides.
        int32_t rest = 0, wrest = 0;
        db_rest_record(h, rest);
        DB_REST_RECORD(w, wrest);
        if (k == PKD_STRING || k == PKD_CSTRING) {
            // Texts: the reading side's rest is the counted text (16-bit
            // length, then the bytes the writing side gives).
            ASSERT_EQ(rest, wrest + 2) << n;
            std::string a(rest, '\0'), b(wrest, '\0');
            db_get(h, a.data(), rest);
            DB_GET(w, b.data(), wrest);
            int16_t length = 0;
            std::memcpy(&length, a.data(), 2);
            EXPECT_EQ(length, wrest) << n;
            EXPECT_EQ(a.substr(2), b) << n;
            EXPECT_FALSE(b.empty()) << n;
        } else if (k != PKD_BITMAP) {
            ASSERT_EQ(rest, wrest) << n;
            std::string a(rest, '\0'), b(wrest, '\0');
            db_get(h, a.data(), rest);
            DB_GET(w, b.data(), wrest);
            EXPECT_EQ(a, b) << n;
        }
        switch (k) {
        case PKD_Line: {
            auto lt = At<ltype_ex2>(view, 8);
            EXPECT_EQ(V(lt.lno), V(shape.line.lt.lno));
            EXPECT_EQ(V(lt.segcnt), V(shape.line.lt.segcnt));
            EXPECT_EQ(V(lt.segs[1]), V(shape.line.lt.segs[1]));
            // The coordinates follow the 8-byte head and the 299-byte attribute block. Skipping xs
            // and ys (16 bytes) reaches xe at 323.
            EXPECT_EQ(At<double>(view, 8 + 299 + 16), V(shape.line.xe));
            break;
        }
        case PKD_FILL:
            // Fill colour 5 at 307 and pattern PAT_FILL at 309.
            EXPECT_EQ(At<int16_t>(view, 307), 5);
            EXPECT_EQ(At<int16_t>(view, 309), PAT_FILL);
            break;
        case PKD_STRING:
            EXPECT_EQ(At<int16_t>(view, 8), 101);
            break;
        case PKD_INSERT:
            EXPECT_EQ(At<int16_t>(view, 8), 0);
            EXPECT_EQ(At<uint8_t>(view, 10), 0);
            EXPECT_EQ(At<int32_t>(view, 11), V(shape.insert.defid));
            break;
        case PKD_SETPRM:
            // The sample's two set records are told apart by the name bytes at 4.
            if (std::string(reinterpret_cast<const char*>(view.bytes) + 4, 6) == "等高線") {
                EXPECT_EQ(At<float>(view, 20), 2.5f);  // the contour set: interval, version 1
                EXPECT_EQ(At<int32_t>(view, 24), 1);
            } else {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.bytes) + 4, 16), "グループ        ");
                EXPECT_EQ(At<uint8_t>(view, 20), 3);
            }
            break;
        case PKD_BITMAP: {
            // The bitmap's rest is a 257-byte field holding a NUL-terminated path.
            ASSERT_EQ(rest, 257);
            char path[257];
            db_get(h, path, 257);
            EXPECT_STREQ(path, "C:\\IMAGES\\PHOTO.TIF");
            break;
        }
        default: break;
        }
    }
    // Seeking past the end leaves no live record.
    db_seek(h, end + 5);
    int32_t number = 0;
    EXPECT_NE(db_rtn(h, number), 0);
    DB_CLOSE(w);
}

TEST_F(ReaderTest, DeletedRecordsAreReported) {
    DBCB w{};
    // The reader is closed while the database handle deletes record 3, then reopened to see the
    // change.
    ASSERT_EQ(db_close(h), 0);
    ASSERT_EQ(DB_OPEN_LONG(w, kPath), 0);
    DB_IDDEL(w, 3);
    ASSERT_EQ(DB_CLOSE(w), 0);
    ASSERT_EQ(db_open_ex(h, kPath, 1, 1), 0);
    db_seek(h, 3);
    int32_t n = 0;
    // Only the low 16 bits are checked for the deletion report.
    EXPECT_NE(db_rtn(h, n) & 0xFFFF, 0);
    db_seek(h, 4);
    // The next record stays live under its own number, so deletion does not renumber.
    EXPECT_EQ(db_rtn(h, n), 0);
}

TEST_F(ReaderTest, SheetLayersAndGroups) {
    double l, b, r, t;
    get_pframe(h, l, b, r, t);
    // The frame's width and height come out as 1189 by 841 mm.
    EXPECT_EQ(r - l, 1189);
    EXPECT_EQ(t - b, 841);
    int16_t pens = 0;
    ASSERT_EQ(get_mode_inf(h, 1536, &pens, 2), 0);
    EXPECT_EQ(pens, 16);
    // Two bytes at 2047 would run past the 2,048-byte block.
    EXPECT_NE(get_mode_inf(h, 2047, &pens, 2), 0);
    int16_t max = 0;
    max_layer(h, max);
    EXPECT_EQ(max, 2);
    int32_t exmax = 0;
    db_get_max_exlayer(h, exmax);
    EXPECT_EQ(exmax, 1200);
    std::string name;
    int16_t colour = 0, group = 0, kind = 0, display = 0, absent = 9;
    double sys[9];
    rep_layer_ex(h, 1, name, colour, group, kind, sys, display, absent);
    EXPECT_EQ(absent, 0);
    EXPECT_EQ(name, "LAYER001");  // without the padding blanks
    EXPECT_EQ(sys[2], 1000);
    EXPECT_EQ(display, 1);
    // Layer 3 lies above the highest regular layer, 2.
    rep_layer_ex(h, 3, name, colour, group, kind, sys, display, absent);
    EXPECT_EQ(absent, 1);
    std::string comment;
    int16_t reserved = 0;
    EXPECT_EQ(db_get_exlayer(h, 1200, name, group, kind, sys, comment, colour, reserved, display), 0);
    EXPECT_EQ(name, "EXLAYER");
    EXPECT_EQ(colour, 4);
    EXPECT_TRUE(get_gname_ex(h, 0, name));
    EXPECT_EQ(name, "手入力データ");
    EXPECT_FALSE(get_gname_ex(h, 7, name));
}

TEST_F(ReaderTest, PartsDefinitionWalk) {
    // The sample's block record follows its one member (a line of kind 52).
    int32_t block = 0;
    // The block is found by kind; a later block would win.
    for (size_t i = 0; i < draftdb::kSampleKindCount; ++i)
        if (draftdb::kSampleKinds[i] == PKD_BLOCK) block = static_cast<int32_t>(i + 1);
    std::string name;
    double x, y, w, hg;
    ASSERT_EQ(db_get_parts_headr(h, block, name, x, y, w, hg), 0);
    EXPECT_EQ(name, "BLOCK-1");
    // Record 1 is not a block.
    EXPECT_NE(db_get_parts_headr(h, 1, name, x, y, w, hg), 0);
    ASSERT_EQ(db_get_parts_prm_start(h, block), 0);
    EXPECT_EQ(db_get_parts_prm_count(h), 1);
    shape_rec m{};
    int32_t record = 0;
    ASSERT_EQ(db_get_parts_prm(h, m, record), 0);
    // The member is the record just before the block.
    EXPECT_EQ(record, block - 1);
    EXPECT_EQ(At<int16_t>(m, 0), PKD_Line + PKD_MEMBER_OFFSET);
    int32_t size = -1;
    db_get_parts_prm_data_size(h, size);
    // The line member's fixed part fills its record, so nothing is left to read.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(db_get_parts_prm(h, m, record), 2);
    db_get_parts_prm_end(h);
}

TEST_F(ReaderTest, AttributesAndImages) {
    int16_t width = 0, colour = 0;
    ASSERT_TRUE(db_get_peninfo(h, 17, width, colour));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(colour, 1);
    uint8_t rgb[3];
    ASSERT_TRUE(db_get_colorinfo(h, 2, rgb));
    EXPECT_EQ(rgb[0], 30);
    EXPECT_NE(db_get_paint_color(h, 5, rgb), 0);
    // Paint colour 6 is not defined in the sample, so the call returns 0.
    EXPECT_EQ(db_get_paint_color(h, 6, rgb), 0);
    float w = 0;
    ASSERT_TRUE(db_get_lwidthinfo(h, 1, w));
    EXPECT_EQ(w, 0.13f);
    int16_t type = 0, other = 0;
    std::string face;
    EXPECT_NE(db_getqobfontinfomation(h, 100, type, other, face), 0);
    EXPECT_EQ(face, "ＭＳ 明朝");
    // Font 555 is unknown.
    EXPECT_EQ(db_getqobfontinfomation(h, 555, type, other, face), 0);
    int32_t layer = 0;
    EXPECT_EQ(db_get_prim_exdata(h, 1, EXPNTAG_EXLAYNO, &layer, 4), 4);
    EXPECT_EQ(layer, 1200);
    std::string file;
    int32_t dx, dy;
    uint8_t mono, r, g, b;
    ASSERT_TRUE(db_backimg_get(h, file, dx, dy, mono, r, g, b));
    EXPECT_EQ(file, "C:\\IMAGES\\BACK.TIF");
    EXPECT_EQ(dy, 20);
}

// A hatched area with a paint area of two lines and two holes (the second
// lists a deleted member), walked as the SXF converter walks it.
TEST(Reader, HatchedAreaPaintAreaAndHoles) {
    // Builds a fresh draft record by record instead of the sample.
    karvo_testing::TempHostRoot root;
    DBCB w{};
    ASSERT_EQ(DB_OPEN_LONG_LENGTH(w, kPath, 0), 0);
    // Appends a record (and an optional tail of 4-byte numbers) at the end, then returns the new
    // record's number, which is count + 1 after DB_EOF, minus 1.
    auto append = [&](const void* bytes, size_t n, const std::vector<int32_t>& tail = {}) {
        DB_EOF(w);
        DB_PUT(w, bytes, static_cast<int32_t>(n));
        if (!tail.empty()) DB_PUT(w, tail.data(), static_cast<int32_t>(4 * tail.size()));
        DB_EOF(w);
        int32_t n2 = 0;
        DB_RTN(w, n2);
        return n2 - 1;
    };
    auto line = [&](double x, int16_t pen) {
        // The kind carries PKD_MEMBER_OFFSET, marking these lines as members.
        line_rec l{static_cast<int16_t>(PKD_Line + PKD_MEMBER_OFFSET), 1, pen, 0, x, 0, x + 1, 0};
        return append(&l, sizeof l);
    };
    auto block = [&](const std::vector<int32_t>& members) {
        block_rec b{PKD_BLOCK, 0, static_cast<int32_t>(members.size()), 0, 0, 1, 1};
        return append(&b, sizeof b, members);
    };
    const int32_t a1 = line(1, 2), a2 = line(2, 3), h1 = line(10, 4), h2 = line(20, 5), gone = line(30, 6);
    const int32_t area = block({a1, a2}), hole1 = block({h1}), hole2 = block({gone, h2});
    // Deleted after hole2 lists it, so the second hole's walk meets a deleted member.
    DB_IDDEL(w, gone);
    fill2_rec f{PKD_FILL2, 1, 1, 0, 0, 5, 6, area};
    std::string bound(50, '\0');
    const int32_t fill = append(&f, sizeof f);
    f.areaid = -area;  // a negative number names the same area
    const int32_t fill_neg = append(&f, sizeof f);
    // The holes follow the first boundary record.
    DB_EOF(w);
    DB_PUT(w, &f, sizeof f);
    DB_PUT(w, bound.data(), 50);
    std::vector<int32_t> holes{hole1, hole2};
    DB_PUT(w, holes.data(), 8);
    DB_EOF(w);
    int32_t with_holes = 0;
    DB_RTN(w, with_holes);
    --with_holes;
    // Saved before closing so the reader sees the records.
    ASSERT_EQ(DB_SAVE_LONG(w), 0);
    DB_CLOSE(w);

    DBCB h{};
    ASSERT_EQ(db_open_ex(h, kPath, 1, 1), 0);
    int32_t flag = -1;
    // Positive and negative area numbers, with or without holes, all walk the same two lines.
    for (int32_t n : {fill, fill_neg, with_holes}) {
        ASSERT_EQ(db_get_expaint_area_start(h, n, flag), 0) << n;
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(db_get_expaint_areaprm_count(h), 2);
        std::vector<int32_t> got;
        shape_rec m{};
        int32_t record = 0;
        while (db_get_expaint_areaprm(h, m, record) == 0) {
            got.push_back(record);
            EXPECT_EQ(At<int16_t>(m, 0), PKD_Line + PKD_MEMBER_OFFSET);
        }
        db_get_expaint_area_end(h);
        EXPECT_EQ(got, (std::vector<int32_t>{a1, a2})) << n;
    }
    // Not a hatched area, or one whose paint area is not a block: refused.
    EXPECT_NE(db_get_expaint_area_start(h, a1, flag), 0);
    EXPECT_NE(db_get_hole_start(h, area), 0);

    ASSERT_EQ(db_get_hole_start(h, fill), 0);
    EXPECT_EQ(db_get_hole_count(h), 0);
    db_get_hole_end(h);
    ASSERT_EQ(db_get_hole_start(h, with_holes), 0);
    ASSERT_EQ(db_get_hole_count(h), 2);
    // Hole 1 yields its member, then the end. Hole 2 yields 1 for the deleted member, 0 for h2,
    // then the end.
    const std::vector<std::vector<int16_t>> results{{0, 2}, {1, 0, 2}};
    const std::vector<std::vector<int32_t>> records{{h1}, {h2}};
    for (int32_t hole = 1; hole <= 2; ++hole) {
        uint8_t hflag = 9;
        ASSERT_EQ(db_get_holeprm_start2(h, hole, hflag), 0);
        EXPECT_EQ(hflag, 0);
        EXPECT_EQ(db_get_holeprm_count(h), hole == 1 ? 1 : 2);
        std::vector<int16_t> rs;
        std::vector<int32_t> got;
        shape_rec m{};
        int32_t record = 0;
        // r starts at 0 so the body runs; every result, the final 2 included, is recorded.
        for (int16_t r = 0; r != 2; rs.push_back(r)) {
            r = hole == 1 ? db_get_holeprm3(h, m, record) : db_get_holeprm2(h, m);
            if (r == 0 && hole == 1) got.push_back(record);
            // db_get_holeprm2 returns no record number, so h2 is recorded by hand.
            if (r == 0 && hole == 2) got.push_back(h2);
            if (r == 0) {
                EXPECT_EQ(At<int16_t>(m, 0), PKD_Line + PKD_MEMBER_OFFSET);
            }
        }
        EXPECT_EQ(rs, results[static_cast<size_t>(hole - 1)]);
        EXPECT_EQ(got, records[static_cast<size_t>(hole - 1)]);
        db_get_holeprm_end(h);
    }
    uint8_t hflag = 0;
    // Hole numbers 0 and 3 fall outside 1..2.
    EXPECT_NE(db_get_holeprm_start2(h, 0, hflag), 0);
    EXPECT_NE(db_get_holeprm_start2(h, 3, hflag), 0);
    db_get_hole_end(h);
    db_close(h);
}

TEST_F(ReaderTest, LineAndPointAttributeDetails) {
    DBCB w{};
    ASSERT_EQ(DB_OPEN_LONG(w, kPath), 0);
    const float segs[10] = {2, 1};
    // The new line and point attributes are saved, and the reader is reopened to see them.
    const int16_t laid = ATT_LINE_EX(w, 7, 3, 2, segs);
    const int16_t paid = ATT_PNT(w, 9);
    ASSERT_EQ(DB_SAVE_LONG(w), 0);
    DB_CLOSE(w);
    db_close(h);
    ASSERT_EQ(db_open_ex(h, kPath, 1, 1), 0);
    int16_t pen = 0, ltype = 0;
    uint8_t count = 0;
    float lens[10] = {};
    std::string name;
    ASSERT_EQ(get_att_line_detail(h, laid, pen, ltype, count, lens, name), 0);
    EXPECT_EQ(pen, 7);
    EXPECT_EQ(ltype, 3);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lens[0], 2.0f);
    EXPECT_EQ(lens[1], 1.0f);
    // Attribute 30000 is unknown.
    EXPECT_LT(get_att_line_detail(h, 30000, pen, ltype, count, lens, name), 0);
    int16_t ppen = 0;
    get_att_pnt(h, paid, ppen);
    EXPECT_EQ(ppen, 9);
}

TEST(Reader, MissingFileIsRefused) {
    karvo_testing::TempHostRoot root;
    DBCB h{};
    EXPECT_NE(db_open_ex(h, "C:\\NO.DRF", 1, 1), 0);
}

TEST(Reader, PlotMarksAreDevelopedAtTheirScaleAndPosition) {
    struct Case {
        int16_t mark;
        double scale, x, y;
        std::vector<int16_t> kinds;
        std::vector<double> first;  // the values of the first primitive
    };
    // Each case gives the mark, scale and position, the expected kinds, and the values of the
    // first primitive. Marks 99 and 0 develop nothing.
    const Case cases[] = {
        {2, 2.0, 10, 20, {4}, {10, 20, 1}},
        {1, 1.0, 3, 4, {1}, {3, 4}},
        {12, 1.0, 0, 0, {2, 2, 2}, {-0.5, 0.5, 0.5, 0.5}},
        {8, 1.0, 0, 0, {4, 1}, {0, 0, 0.5}},
        {99, 1.0, 0, 0, {}, {}},
        {0, 1.0, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        mark_devp_def(c.mark, c.scale, c.x, c.y);
        std::vector<int16_t> kinds;
        std::vector<double> first;
        // The guard stops a development that never reports its end.
        for (int guard = 0; guard < 100; ++guard) {
            mark_prim_rec p{};
            // A value the call must overwrite.
            uint8_t flag = 7;
            mark_devp_rtn(p, flag);
            if (flag == 0) {
                EXPECT_EQ(p.kind, 0);
                break;
            }
            EXPECT_EQ(flag, 1);
            // Only the first primitive's values are kept, and only as many as the case lists.
            if (kinds.empty()) first.assign(p.v, p.v + c.first.size());
            kinds.push_back(p.kind);
        }
        EXPECT_EQ(kinds, c.kinds) << c.mark;
        ASSERT_EQ(first.size(), c.first.size()) << c.mark;
        for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(first[i], c.first[i], 1e-12) << c.mark << " " << i;
    }
}

}  // namespace
