// Writes the seed drafts of the breakdown and DXF writer fuzz targets into a
// folder: the sample draft, and small drafts of nested and self-inserting
// inserts, hatched areas, dimension groups, long texts and leaders. Run by
// hand when the seeds change; the fuzz targets only read the files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

struct Seed {
    DBCB cb{};
    int16_t solid = 0;

    Seed() {
        DB_OPEN_LONG_LENGTH(cb, "C:\\SEED.DRF", 32000);
        SET_PSIZE(cb, 0, 0, 420, 297);
        SET_PFRAME(cb, 10, 10, 410, 287);
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb, 1, "LAYER001", 1, 0, t);
        DEF_LAYER(cb, 2, "LAYER002", 1, 0, t);
        const float segs[10] = {};
        solid = ATT_LINE_EX(cb, 3, 0, 0, segs);
    }
    template <typename T>
    int32_t Add(const T& head, const void* body = nullptr, size_t body_len = 0) {
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        DB_PUT(cb, &head, sizeof head);
        if (body_len) DB_PUT(cb, body, static_cast<int32_t>(body_len));
        DB_SKP(cb);
        return n;
    }
    int32_t Member(double xs, double ys, double xe, double ye) {
        return Add(line_rec{PKD_Line + PKD_MEMBER_OFFSET, 1, 0, solid, xs, ys, xe, ye});
    }
    int32_t Block(const std::vector<int32_t>& members) {
        block_rec b{PKD_BLOCK, 0, static_cast<int32_t>(members.size()), 0, 0, 0, 0};
        return Add(b, members.data(), members.size() * 4);
    }
    // Points a block's member slot at another record.
    void SetMember(int32_t block, int slot, int32_t member) {
        DBCB c = cb;
        DB_SEEK(c, block);
        block_rec b{};
        DB_GET(c, &b, sizeof b);
        std::vector<int32_t> members(static_cast<size_t>(b.prmcnt));
        DB_GET(c, members.data(), static_cast<int32_t>(members.size() * 4));
        members[static_cast<size_t>(slot)] = member;
        DB_SEEK(c, block);
        DB_PUT(c, &b, sizeof b);
        DB_PUT(c, members.data(), static_cast<int32_t>(members.size() * 4));
        CUT_SKP(c);
    }
    int32_t Insert(int32_t def, double x, double y, double ang, double sx, double sy,
                   int16_t pkd = PKD_INSERT) {
        insert_rec r{pkd, 1, 0, ATT_PNT(cb, 2), 1, 1, def, x, y, ang, sx, sy};
        return Add(r);
    }
    int32_t Square(double a, double b) {
        return Block({Member(a, a, b, a), Member(b, a, b, b), Member(b, b, a, b), Member(a, b, a, a)});
    }
    // A hatched area with one family of lines y = 0.5 + k.
    int32_t Hatched(int32_t area, const std::vector<int32_t>& further, int16_t pattern = 300,
                    int16_t pkd = PKD_FILL2) {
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
        std::memcpy(hatch + 5, &solid, 2);
        std::memcpy(hatch + 7, family, sizeof family);
        DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_EXPPAT, hatch, sizeof hatch);
        return n;
    }
    int32_t Text(double x, double y, const std::string& text) {
        const int16_t said = ATT_SYMB_DETAIL(cb, 1, 0, 3.0, 1.0, 0.0, 1, 0.0);
        Symbol_rec r{PKD_STRING, 1, 0, said, x, y, x + 100, y, 0.0, static_cast<int16_t>(text.size())};
        return Add(r, text.data(), text.size());
    }
    int32_t Dim(double xs, double ys, double xe, double ye) {
        return Add(measure_rec{PKD_SZLine, 1, 0, solid, ATT_ARROW(cb, 4, 1, 2.0), xs, ys, xe, ye});
    }
    int32_t DimGroup(const std::vector<int32_t>& members) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        std::memset(s.set_name, ' ', sizeof s.set_name);
        std::memcpy(s.set_name, "\x90\xa1\x96\x40\x90\xfc", 6);  // the dimension-group name
        s.set_msg[0] = 3;
        std::memcpy(s.set_msg + 1, "DIM", 3);
        return Add(s, members.data(), members.size() * 4);
    }
    int32_t Leader(int16_t arrow) {
        const coord_rec pts[3] = {{0, 0}, {10, 5}, {20, 5}};
        return Add(drgLine_rec{PKD_PCLine, 1, 0, solid, ATT_ARROW(cb, arrow, 1, 2.0)}, pts, sizeof pts);
    }
    void Save(const fs::path& to) {
        DB_CLOSE(cb);
        fs::copy_file(win::MapPath("C:\\SEED.DRF"), to, fs::copy_options::overwrite_existing);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    fs::create_directories(out);
    karvo_testing::TempHostRoot root;

    draftdb::WriteSample("C:\\SAMPLE.DRF", 40);
    fs::copy_file(win::MapPath("C:\\SAMPLE.DRF"), out / "sample.drf", fs::copy_options::overwrite_existing);
    {
        Seed s;  // an insert of an insert, turned and scaled unevenly
        const int32_t inner = s.Square(0, 1);
        const int32_t def =
            s.Block({s.Member(0, 0, 2, 0), s.Insert(inner, 1, 1, 0.5, 2, 1, PKD_INSERT + PKD_MEMBER_OFFSET)});
        s.Insert(def, 10, 10, 0.3, 1.5, 3);
        s.Save(out / "nested_insert.drf");
    }
    {
        // A definition holding an insert of itself, and two inserting each
        // other (one insert each, so a seed stays quick to run; the fuzzer
        // makes the branching ones).
        Seed s;
        const int32_t def = s.Block({s.Member(0, 0, 1, 0), 0});
        s.SetMember(def, 1, s.Insert(def, 1, 0, 0, 1, 1, PKD_INSERT + PKD_MEMBER_OFFSET));
        s.Insert(def, 0, 0, 0, 1, 1);
        const int32_t a = s.Block({s.Member(0, 0, 0, 1), 0});
        const int32_t b = s.Block({s.Insert(a, 0, 2, 0, 1, 1, PKD_INSERT + PKD_MEMBER_OFFSET)});
        s.SetMember(a, 1, s.Insert(b, 2, 0, 0, 1, 1, PKD_INSERT + PKD_MEMBER_OFFSET));
        s.Insert(b, 5, 5, 0, 1, 1);
        s.Save(out / "self_insert.drf");
    }
    {
        Seed s;  // hatched areas: one with a hole, one filled, one inside an insert
        const int32_t outer = s.Square(0, 10), hole = s.Square(3, 6);
        s.Hatched(outer, {-hole});
        s.Hatched(-s.Square(20, 25), {}, 1);
        const int32_t def = s.Block({s.Hatched(-s.Square(0, 4), {}, 300, PKD_FILL2 + PKD_MEMBER_OFFSET)});
        s.Insert(def, 50, 50, 0.2, 2, 1);
        s.Save(out / "hatched.drf");
    }
    {
        Seed s;  // an area that holds its own hatched area
        const int32_t area =
            s.Block({s.Member(0, 0, 10, 0), s.Member(10, 0, 10, 10), s.Member(10, 10, 0, 0), 0});
        s.SetMember(area, 3, s.Hatched(area, {}, 300, PKD_FILL2 + PKD_MEMBER_OFFSET));
        s.Hatched(area, {area});
        s.Save(out / "hatched_self.drf");
    }
    {
        Seed s;  // dimension lines, one pair in a dimension group
        const int32_t a = s.Dim(0, 0, 10, 0), b = s.Dim(10, 0, 25, 0);
        s.DimGroup({a, b});
        s.Dim(0, 5, 0, 20);
        s.Save(out / "dimensions.drf");
    }
    {
        Seed s;  // texts beyond one record's 80 bytes, with double-byte characters
        s.Text(0, 0, std::string(200, 'A'));
        std::string mixed;
        for (int i = 0; i < 60; ++i) mixed += i % 3 ? "\x82\xa0" : "b";
        s.Text(0, 10, mixed);
        s.Save(out / "long_text.drf");
    }
    {
        Seed s;  // leaders with and without arrow heads
        s.Leader(4);
        s.Leader(0);
        s.Leader(7);
        s.Save(out / "leaders.drf");
    }
    {
        // Found by fuzzing: copies of an insert of a definition that inserts
        // itself three times; each ran its explosion out again.
        Seed s;
        const int32_t def = s.Block({s.Member(0, 0, 1, 0), 0, 0, 0});
        for (int k = 1; k <= 3; ++k)
            s.SetMember(def, k, s.Insert(def, k, 0, 0, 1, 1, PKD_INSERT + PKD_MEMBER_OFFSET));
        for (int k = 0; k < 20; ++k) s.Insert(def, k, 0, 0, 1, 1);
        s.Save(out / "self_insert_copies.drf");
    }
    return 0;
}
