// The sample draft (every primitive kind with its following elements, texts
// and extended data) and the text dump of a draft. Both go through the
// upper-case calls only, so they exercise the database as callers do.
#include "draftdb/builder.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <vector>

#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "win/sjis.h"

namespace draftdb {

// The last three are a line of line-symbol kind 1, a contour line and the
// contour set ("等高線", interval 2.5) that holds it.
const int16_t kSampleKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                21, 22, 24, 52, 28, 25, 26, 27, 29, 30, 31, 2, 17, 13};
// Counts the entries of kSampleKinds, 34 as listed. BuildSample walks the list in cycles of this
// length and always writes at least one full cycle.
const size_t kSampleKindCount = sizeof kSampleKinds / sizeof kSampleKinds[0];

namespace {

// A line type numbered 2 whose pattern has two segments, of lengths 3.0 and 1.5, shared by the
// line, arc and polyline samples.
ltype Dashed() {
    ltype lt{};
    lt.lno = 2;
    lt.segcnt = 2;
    lt.segs[0] = 3.0f;
    lt.segs[1] = 1.5f;
    return lt;
}

// Builds the common head: the given kind and pen, with 1 for the two fields between them. In
// AppendSxfCases the first of those two carries the layer.
shape_head Head(int16_t kind, int16_t pen) { return {kind, 1, 1, pen}; }

// Appends each coordinate as following data of the record just written, one DB_PUT per point, in
// list order.
void Points(DBCB& cb, std::initializer_list<coord_rec> pts) {
    for (const auto& p : pts) DB_PUT(cb, &p, sizeof p);
}

// Packs one boundary entry of a fill area. At most six doubles are copied from the start of
// f.line, so extra values are dropped and missing ones stay zero from f{}. For example, kind 4
// with {5, 5, 8} sets the first three doubles only.
void Boundary(DBCB& cb, int16_t kind, std::initializer_list<double> v) {
    fill_dat f{};
    f.bound_kind = kind;
    std::memcpy(&f.line, v.begin(), sizeof(double) * std::min<size_t>(v.size(), 6));
    DB_PUT(cb, &f, sizeof f);
}

// BuildSample routes the entries at positions kSampleKindCount - 3 and above to WriteContourEntry
// instead of WriteKind.
constexpr size_t kContourEntries = 3;  // the last entries of kSampleKinds

// The line symbol, the contour line and its set: "等高線" with the interval
// (4-byte real) and the set version 1, then the member's record number.
void WriteContourEntry(DBCB& cb, int16_t kind, int32_t i, int32_t& last_conta) {
    // The offset repeats every 1000 records. For example, i = 1003 gives 3 * 0.5 = 1.5, so
    // repeated records differ in position.
    double o = (i % 1000) * 0.5;
    shape_rec r{};
    // Moves to the end first, so the record is appended after everything written so far.
    DB_EOF(cb);
    // A line with lno -1, the same setting AppendSxfCases documents for the line-symbol sheet, and
    // no shared line type.
    if (kind == PKD_Line) {
        ltype lt{};
        lt.lno = -1;
        r.line = {Head(kind, 2), lt, 0, 60 + o, 12, 60 + o};
        DB_WRITE_EX(cb, r);
    } else if (kind == PKD_CONTA) {
        r.conta = {Head(kind, 3), {}};
        DB_WRITE_EX(cb, r);
        // Three contour points written as following data. Only the middle one carries 0.25 in its
        // third field.
        conta_point_rec p[3] = {{0, 100 + o, 0, 0, 1}, {20, 105 + o, 0.25f, 0, 1}, {40, 100 + o, 0, 0, 1}};
        DB_PUT(cb, p, sizeof p);
        // Keeps this contour's record number. The set entry that follows in the same cycle writes
        // it as its only member, so the contour has to come before the set.
        DB_RTN(cb, last_conta);
    } else {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        // Padded to 16 bytes by FixedText once, then copied on every call.
        static const std::string name = FixedText("等高線", 16);
        std::memcpy(s.set_name, name.data(), 16);
        const float interval = 2.5f;
        const int32_t version = 1;
        // The message holds the interval as a 4-byte float in bytes 0–3 and the set version as an
        // int32 in bytes 4–7.
        std::memcpy(s.set_msg, &interval, 4);
        std::memcpy(s.set_msg + 4, &version, 4);
        DB_PUT(cb, &s, sizeof s);
        // The member list is the single record number read back when the contour was written.
        DB_PUT(cb, &last_conta, sizeof last_conta);
    }
    // Steps past the record just written, as WriteKind does at its end.
    DB_SKP(cb);
}

// Writes one record of `kind` at the end, offset by `i` so repeats differ.
void WriteKind(DBCB& cb, int16_t kind, int32_t i, int32_t& last_line, int32_t& last_block) {
    double o = (i % 1000) * 0.5;
    shape_rec r{};
    DB_EOF(cb);
    switch (kind) {
    case PKD_Point: r.point = {Head(kind, 1), 10 + o, 20}; DB_WRITE_EX(cb, r); break;
    case PKD_Line: r.line = {Head(kind, 2), Dashed(), o, 0, 100 + o, 50}; DB_WRITE_EX(cb, r); break;
    case PKD_Arch: r.arc = {Head(kind, 3), Dashed(), 0, 0, 10, 10, 20, o}; DB_WRITE_EX(cb, r); break;
    case PKD_Circle: r.circle = {Head(kind, 4), {}, 50 + o, 50, 25}; DB_WRITE_EX(cb, r); break;
    case PKD_PNTCRC: r.pcircle = {Head(kind, 5), {}, 3, 1, 70, 70 + o, 5}; DB_WRITE_EX(cb, r); break;
    case PKD_POLY:
        r.poly = {Head(kind, 6), Dashed(), 0, 0};
        DB_WRITE_EX(cb, r);
        Points(cb, {{0, 0}, {10 + o, 0}, {10, 10}});
        break;
    case PKD_STRING:
        r.string = {Head(kind, 7), 101, 3.5, 0.8, 1, BPNT_CC, o, 0, 30 + o, 0, 0};
        DB_WRITE_EX(cb, r);
        DB_STR_WRITE(cb, "測量図面ABC");
        break;
    case PKD_CSTRING:
        r.cstring = {Head(kind, 8), 0, 5.0, 40, 40 + o, 0.5};
        DB_WRITE_EX(cb, r);
        DB_STR_WRITE(cb, "境界");
        break;
    case PKD_MARK: r.mark = {Head(kind, 9), 15, 1.5, 5, 5 + o}; DB_WRITE_EX(cb, r); break;
    case PKD_PCLine:
        r.dragline = {Head(kind, 2), {}, 3, 1, 2.5};
        DB_WRITE_EX(cb, r);
        Points(cb, {{0, 0}, {20 + o, 20}});
        break;
    case PKD_SZLine: r.measure = {Head(kind, 2), {}, 1, 3, 2.0, 0, 0, 100 + o, 0}; DB_WRITE_EX(cb, r); break;
    case PKD_CSZLine:
        r.ameasure = {Head(kind, 2), {}, 1, 3, 2.0, 10, 0, 7, 7, 0, 10 + o};
        DB_WRITE_EX(cb, r);
        break;
    // A set record of its own layout rather than a shape_rec. The message is a counted string:
    // byte 0 holds the length 3, followed by "SET".
    case PKD_SETPRM: {
        set_rec s{};
        s.pkd = kind;
        s.set_kind = 0;
        static const std::string name = FixedText("グループ", 16);
        std::memcpy(s.set_name, name.data(), 16);
        s.set_msg[0] = 3;
        std::memcpy(s.set_msg + 1, "SET", 3);
        DB_PUT(cb, &s, sizeof s);
        // The members are records 1 and 2, the first two records the sample writes. Record numbers
        // count from 1, as the records[slanted - 1] access further down shows.
        int32_t members[2] = {1, 2};
        DB_PUT(cb, members, sizeof members);
        break;
    }
    case PKD_DEFPRM: {
        defp_rec p{};
        p.pkd = kind;
        p.layer = 1;
        p.vfno = 1;
        static const std::string name = FixedText("PIC1", 16);
        std::memcpy(p.pic_name, name.data(), 16);
        // The comma operator chains the four assignments into one statement. Only X varies with
        // the offset.
        p.X = o, p.y = 1, p.rot = 0, p.zoom = 1;
        DB_PUT(cb, &p, sizeof p);
        break;
    }
    case PKD_SPLine: r.spline = {Head(kind, 2), {}, 0, 0, 1, 0.0, 1.5 + o}; DB_WRITE_EX(cb, r); break;
    case PKD_FILL:
        // Painted with colour 5 and PAT_FILL. Its boundary follows as entries: a circle (kind 4,
        // centre and radius), a line (kind 2, two ends) and an arc (kind 3, three points).
        r.poly = {Head(kind, 3), {}, 5, PAT_FILL};
        DB_WRITE_EX(cb, r);
        Boundary(cb, 4, {5, 5, 8});
        Boundary(cb, 2, {0, 0, 10 + o, 0});
        Boundary(cb, 3, {0, 0, 5, 5, 10, 0});
        break;
    case PKD_CONTA: {
        r.conta = {Head(kind, 2), {}};
        DB_WRITE_EX(cb, r);
        conta_point_rec p[2] = {{0, 0, 0, 0, 1}, {10 + o, 5, 0.5f, 0, 1}};
        DB_PUT(cb, p, sizeof p);
        break;
    }
    case PKD_CLOTHOID:
        r.clothoid = {Head(kind, 2), {}, 50, 0, 0, 0, 0, 10 + o, 2, 40, 0.3, 0, 0, 10, 2};
        DB_WRITE_EX(cb, r);
        break;
    case PKD_USymbol: r.usymbol = {Head(kind, 4), 2.0, 12, 30 + o, 30, 0.25}; DB_WRITE_EX(cb, r); break;
    // A raster-image record clipped to a 50 by 40 rectangle inside its 100 by 80 extent, with the
    // image path copied into the fixed field.
    case PKD_BITMAP: {
        image_rec m{};
        m.pkd = kind;
        m.layno = 1;
        m.vfno = 1;
        m.dx = 100;
        m.dy = 80;
        m.clip.clip_kind = RECT_Clip;
        m.clip.rect = {0, 0, 50, 40, 0.0};
        m.mono = 1;
        m.sclh = m.sclw = 1.0;
        std::strcpy(m.path, "C:\\IMAGES\\PHOTO.TIF");
        DB_PUT(cb, &m, sizeof m);
        break;
    }
    // Both kinds are written as a record that sets only the kind field.
    case PKD_HALTK: case PKD_PSTOP: {
        haltk_rec h{kind};
        DB_PUT(cb, &h, sizeof h);
        break;
    }
    case PKD_APAREA: {
        aparea_rec a{};
        a.pkd = kind;
        a.ap_kind = 1;
        static const std::string name = FixedText("AREA", 16);
        std::memcpy(a.ap_name, name.data(), 16);
        a.ap_size = 4;
        DB_PUT(cb, &a, sizeof a);
        break;
    }
    // The member line's number is kept so the block below can list it as its one member.
    case PKD_Line + PKD_MEMBER_OFFSET:
        r.line = {Head(kind, 2), {}, 0, 0, 1, 1};
        DB_WRITE_EX(cb, r);
        DB_RTN(cb, last_line);
        break;
    case PKD_BLOCK: {
        // Uses name number 1, the name BuildSample registers as "BLOCK-1", and a member count of
        // 1. The member follows: the last member line.
        block_rec b{kind, 1, 1, 0, 0, 1, 1};
        DB_PUT(cb, &b, sizeof b);
        DB_PUT(cb, &last_line, sizeof last_line);
        DB_RTN(cb, last_block);
        break;
    }
    case PKD_INSERT:
        // Places the most recent block definition at (100 + o, 100) with scales 2 and 2.
        r.insert = {Head(kind, 5), 0, 0, last_block, 100 + o, 100, 0.5, 2, 2};
        DB_WRITE_EX(cb, r);
        break;
    case PKD_ELLIPSE:
        r.ellipse = {Head(kind, 2), {}, 0, 0, 20 + o, 10, 0.3, 0, 3.0, 1};
        DB_WRITE_EX(cb, r);
        break;
    case PKD_BEZIER:
        r.bezier = {Head(kind, 2), {}, 4, 1, 0};
        DB_WRITE_EX(cb, r);
        Points(cb, {{0, 0}, {5, 10}, {15, 10 + o}, {20, 0}});
        break;
    case PKD_FILL2: {
        // The last field names last_block as the paint area, as exfill later does with a square
        // block.
        r.fill2 = {Head(kind, 2), {}, 7, 300, o, 0, last_block};
        DB_WRITE_EX(cb, r);
        Boundary(cb, 4, {0, 0, 1});
        break;
    }
    case PKD_ARCH2: r.arc2 = {Head(kind, 2), {}, 0, 0, 10 + o, 0, 1.5, 1}; DB_WRITE_EX(cb, r); break;
    case PKD_ARCDIM2:
        r.adim2 = {Head(kind, 2), {}, 1, 3, 2.0, 0, 0, 10 + o, 0, 1.5, 1};
        DB_WRITE_EX(cb, r);
        break;
    default: break;
    }
    // The position has not moved since the write, so DB_RTN yields this record's own number. That
    // number keys the extended data below, after the skip.
    int32_t n = 0;
    DB_RTN(cb, n);
    DB_SKP(cb);
    if (kind == PKD_STRING) {
        // The name entry: the text's length (int16), then the text.
        static const std::string full = [] {
            // The name entry starts with a 2-byte length that counts the bytes of the text as
            // stored, followed by those bytes. It is built once, when the static is first
            // initialised.
            std::string f(2, '\0');
            std::string text = "測量図面ABC";
            int16_t len = static_cast<int16_t>(text.size());
            std::memcpy(f.data(), &len, 2);
            return f + text;
        }();
        DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_EXNAME, full.data(), static_cast<int32_t>(full.size()));
    } else if (kind == PKD_FILL2) {
        // A 141-byte pattern block with style 2 in bytes 2–3 and 1 in byte 4. In the style-2 block
        // of AddExFillSamples, byte 4 is the family count, and here the one family is left zeroed.
        uint8_t hatch[141] = {};
        hatch[2] = 2;
        hatch[4] = 1;
        DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_EXPPAT, hatch, sizeof hatch);
    } else if (kind == PKD_Point) {
        // Layer 1200 is the extra layer BuildSample defines as "EXLAYER", so the point refers to a
        // layer that exists in the draft.
        int32_t layer = 1200;
        DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_EXLAYNO, &layer, sizeof layer);
    }
}

}  // namespace

// Header settings, pens, sheet, layers, colours, widths, font, block name and background image are
// set before any record is written. Layer 1200 and name number 1 are referred to later by the
// point's extended data and by the block sample.
int32_t BuildSample(DBCB& cb, int32_t records) {
    SET_SYSNAM(cb, "ドラベルト", 0);
    SET_PNAME(cb, "SAMPLE", 0);
    SET_SELNAM(cb, "");
    SET_GNAME(cb, 0, "手入力データ");
    SET_GNAME_EX(cb, 1, "測量");
    SET_PFRAME(cb, 0, 0, 1189, 841);
    SET_PSIZE(cb, 0, 0, 1189, 841);
    SET_VERSION(cb, 250);
    DB_ZUBAN_SET(cb, 1);
    int16_t pens = 16;
    // The pen count, 16, is passed as a 2-byte mode value under the number 1536.
    PUT_MODE_INF(cb, 1536, &pens, sizeof pens);
    vfield_rec leaf{};
    std::memcpy(leaf.name, FixedText("", 16).data(), 16);
    leaf.dx = 1189;
    leaf.dy = 841;
    DEF_VFIELD(cb, 1, leaf);
    lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    DEF_LAYER(cb, 1, "LAYER001", 1, 0, t);
    DEF_LAYER_EX(cb, 2, "等高線", 3, 1, 0, {0, 0, 500, 500, 0, 1, 1, 0, 0});
    DEF_LAYER_EX(cb, 1200, "EXLAYER", 4, 1, 0, t);
    // Defines colours 1 to 16, with the first channel rising by 15 per step and the second
    // falling. For example, c = 16 gives 240 and 15.
    for (int16_t c = 1; c <= 16; ++c)
        DB_PUT_COLORINFO(cb, c, {static_cast<uint8_t>(c * 15), static_cast<uint8_t>(255 - c * 15), 0, 0});
    DB_PUT_FILLCLRINFO(cb, 5, {200, 100, 50, 0});
    DB_ADD_LWIDTHINFO(cb, 0.13f, 1);
    DB_ADD_LWIDTHINFO(cb, 0.25f, 2);
    DB_PUTQOBFONTINFOMATION(cb, 1, "ＭＳ Ｐゴシック", "@ＭＳ Ｐゴシック");
    DB_PUT_NAME_EX(cb, 1, "BLOCK-1");
    DB_BACKIMG_PUT(cb, "C:\\IMAGES\\BACK.TIF", 10, 20, 1, 0, 0, 0);
    DB_PASTIMG_COUNT_PUT(cb, 1);
    int32_t last_line = 0, last_block = 0, last_conta = 0, written = 0;
    DB_BLOCK_START(cb);
    // The loop runs until written reaches both records and kSampleKindCount. A call with 0
    // therefore still writes all 34 entries, while records = 50 writes the full list and then
    // entries 0 to 15 again.
    for (int32_t i = 0; written < records || written < static_cast<int32_t>(kSampleKindCount); ++i) {
        // written always equals i, so the entry index cycles through the list from the start.
        const size_t entry = static_cast<size_t>(i) % kSampleKindCount;
        if (entry >= kSampleKindCount - kContourEntries) {
            WriteContourEntry(cb, kSampleKinds[entry], i, last_conta);
        } else {
            WriteKind(cb, kSampleKinds[entry], i, last_line, last_block);
        }
        ++written;
    }
    DB_BLOCK_END(cb);
    // Returns the number of records written, which can exceed the records argument.
    return written;
}

// An open failure is returned unchanged and nothing is written. Otherwise the count from
// BuildSample is dropped and the close status is returned.
int16_t WriteSample(std::string_view path, int32_t records) {
    DBCB cb{};
    int16_t r = DB_OPEN_LONG_LENGTH(cb, path, 32000);
    if (r != 0) return r;
    BuildSample(cb, records);
    r = DB_CLOSE(cb);
    return r;
}

namespace {

// Appends the record and any following bytes, then moves to the end again. The number read there
// is one past the new record, so subtracting 1 gives the new record's number, which callers use
// for members and extended data.
int32_t Append(DBCB& cb, const shape_rec& r, const void* rest = nullptr, size_t n = 0) {
    DB_EOF(cb);
    DB_WRITE_EX(cb, r);
    if (n) DB_PUT(cb, rest, static_cast<int32_t>(n));
    DB_EOF(cb);
    int32_t number = 0;
    DB_RTN(cb, number);
    return number - 1;
}

void AppendSxfCases(DBCB& cb) {
    // Each case writes a record and then resets r to shape_rec{}, so no field carries over except
    // in the last ellipse, where the reuse is deliberate.
    const double pi = 3.141592653589793;
    // Group 2 and its layer 3 are the layer group of unequal scales that later samples target with
    // layer 3. Its transform differs from layer 2's only in the 1000 of its fourth value.
    SET_GNAME_EX(cb, 2, "異縮尺");
    DEF_LAYER_EX(cb, 3, "異縮尺", 2, 2, 0, {0, 0, 500, 1000, 0, 1, 1, 0, 0});
    shape_rec r{};
    r.line.h = {PKD_Line, 1, 1, 1};
    r.line.lt.lno = -1;  // line symbol 1 of the line-symbol sheet
    r.line.xs = 100, r.line.ys = 700, r.line.xe = 160, r.line.ye = 730;
    Append(cb, r);
    r = shape_rec{};
    r.arc.h = {PKD_Arch, 1, 2, 1};
    r.arc.xs = 200, r.arc.ys = 700, r.arc.xt = 210, r.arc.yt = 710, r.arc.xe = 220, r.arc.ye = 700;
    Append(cb, r);
    // The same arc from 30 to 120 degrees, once with each direction flag, the second drawn 30
    // units higher.
    for (uint8_t dir : {0, 1}) {
        r = shape_rec{};
        r.arc2.h = {PKD_ARCH2, 1, 3, 1};
        r.arc2.X = 250, r.arc2.y = 700 + 30 * dir, r.arc2.R = 12;
        r.arc2.angs = pi / 6, r.arc2.ange = pi * 2 / 3, r.arc2.dir = dir;
        Append(cb, r);
    }
    struct Ellipse {
        double x, y, ra, rb, rot, start, end;
        uint8_t dir;
        int16_t layer;
    };
    // A full ellipse turned by 22.5 degrees, a partial one from 45 to 180 degrees, and a full one
    // on layer 3.
    const Ellipse ellipses[] = {{300, 700, 20, 10, pi / 8, 0, 2 * pi, 1, 1},
                                {300, 650, 20, 10, 0, pi / 4, pi, 1, 1},
                                {350, 650, 15, 5, 0, 0, 2 * pi, 1, 3}};
    for (const Ellipse& e : ellipses) {
        r = shape_rec{};
        r.ellipse.h = {PKD_ELLIPSE, e.layer, 1, 1};
        r.ellipse.X = e.x, r.ellipse.y = e.y, r.ellipse.rx = e.ra, r.ellipse.ry = e.rb;
        r.ellipse.ang = e.rot, r.ellipse.angs = e.start, r.ellipse.ange = e.end, r.ellipse.dir = e.dir;
        Append(cb, r);
    }
    // A small arc about (400, 600) of radius 5 from 0 to 90 degrees, kept as
    // a three-point polyline with the import's note of the arc.
    const double h = 5 * 0.7071067811865476;
    // The middle point lies at 45 degrees on the arc: 5 * cos 45° ≈ 3.536 from the centre on each
    // axis.
    coord_rec pts[3] = {{405, 600}, {400 + h, 600 + h}, {400, 605}};
    r = shape_rec{};
    r.poly.h = {PKD_POLY, 1, 1, 1};
    int32_t poly = Append(cb, r, pts, sizeof pts);
    // 92 bytes: five doubles (centre x and y, radius, start 0 and end 90) in bytes 0–39, the int32
    // direction at 40, and the three points (48 bytes) at 44, so the block ends at 92.
    unsigned char note[92] = {};
    const double head[5] = {400, 600, 5, 0, 90};
    const int32_t direction = 0;
    std::memcpy(note, head, sizeof head);
    std::memcpy(note + 40, &direction, 4);
    std::memcpy(note + 44, pts, sizeof pts);
    DB_PUT_PRIM_EXDATA(cb, poly, EXPNTAG_SXFDATA, note, sizeof note);
    // On the layer group of unequal scales: a circle, an arc, an ellipse.
    r = shape_rec{};
    r.circle.h = {PKD_Circle, 3, 1, 1};
    r.circle.X = 50, r.circle.y = 50, r.circle.R = 5;
    Append(cb, r);
    r = shape_rec{};
    r.arc.h = {PKD_Arch, 3, 1, 1};
    r.arc.xs = 70, r.arc.ys = 50, r.arc.xt = 75, r.arc.yt = 55, r.arc.xe = 80, r.arc.ye = 50;
    Append(cb, r);
    r = shape_rec{};
    r.ellipse.h = {PKD_ELLIPSE, 3, 1, 1};
    r.ellipse.X = 100, r.ellipse.y = 50, r.ellipse.rx = 8, r.ellipse.ry = 4, r.ellipse.ange = pi, r.ellipse.dir = 1;
    Append(cb, r);
    // Turned by 180 degrees its axes do not follow the group's: it moves to the sheet.
    r.ellipse.X = 150, r.ellipse.ang = pi, r.ellipse.ange = 2 * pi;
    Append(cb, r);
}

// Texts and the sets built around them: a long text (79 bytes and more in
// the record, the whole text in its extended data) with the back note of an
// earlier SXF import, a vertical, a slanted and a text on the layer group of
// unequal scales, circled texts (one on that group, one empty), the five
// characters of a text an import had cut into single ones with their back
// note, a leader set and two balloon sets, one pointing at its circle.
int32_t SampleText(DBCB& cb, int16_t layer, std::string_view text, coord_rec s, coord_rec e, double dir = 0) {
    // A text record on the given layer with height 3.5, anchored at the lower left, with the text
    // following as its string. Its number is returned by the same end-of-draft reading as Append.
    shape_rec r{};
    r.string = {{PKD_STRING, layer, 1, 1}, 101, 3.5, 1.0, 0, BPNT_LB, s.X, s.y, e.X, e.y, dir};
    DB_EOF(cb);
    DB_WRITE_EX(cb, r);
    DB_STR_WRITE(cb, text);
    DB_EOF(cb);
    int32_t number = 0;
    DB_RTN(cb, number);
    return number - 1;
}

// Stores the note under EXPNTAG_SXFDATA for the given record number. Bytes 40–55 and 124–139 stay
// zero. The last double, at 148, ends exactly at byte 156.
void SampleTextNote(DBCB& cb, int32_t record, double x, double y, double width, double spacing, int32_t chars) {
    // Offsets of the 156-byte block: the SXF values, the codes, the exact
    // ratio and height, the character count, then the values they produced.
    unsigned char note[156] = {};
    // Copies the value with its own size, so passing 3.5 writes an 8-byte double and int32_t{1}
    // writes 4 bytes.
    auto put = [&](size_t at, auto v) { std::memcpy(note + at, &v, sizeof v); };
    put(0, x), put(8, y), put(16, 3.5), put(24, width), put(32, spacing);
    put(56, int32_t{1}), put(60, int32_t{1}), put(64, 1.0), put(72, 3.5), put(80, chars);
    put(84, x), put(92, y), put(100, 3.5), put(108, width), put(116, spacing), put(140, 1.0), put(148, 3.5);
    DB_PUT_PRIM_EXDATA(cb, record, EXPNTAG_SXFDATA, note, sizeof note);
}

// The kind goes in as a counted string: byte 0 holds its length, so an empty kind leaves only a 0.
// Each member follows as an int32 record number. The name is cut or padded to 16 bytes.
int32_t SampleSet(DBCB& cb, std::string_view name, std::string_view kind, const std::vector<int32_t>& members) {
    set_rec s{};
    s.pkd = PKD_SETPRM;
    std::memcpy(s.set_name, FixedText(name, 16).data(), 16);
    s.set_msg[0] = static_cast<char>(kind.size());
    std::memcpy(s.set_msg + 1, kind.data(), kind.size());
    DB_EOF(cb);
    DB_PUT(cb, &s, sizeof s);
    DB_PUT(cb, members.data(), static_cast<int32_t>(members.size() * sizeof(int32_t)));
    DB_EOF(cb);
    int32_t number = 0;
    DB_RTN(cb, number);
    return number - 1;
}

// A leader record with its points following. Its number is returned the same way as in SampleText.
int32_t SampleLeader(DBCB& cb, std::initializer_list<coord_rec> pts) {
    shape_rec r{};
    r.dragline = {{PKD_PCLine, 1, 1, 1}, {}, 3, 1, 3.0};
    DB_EOF(cb);
    DB_WRITE_EX(cb, r);
    Points(cb, pts);
    DB_EOF(cb);
    int32_t number = 0;
    DB_RTN(cb, number);
    return number - 1;
}

void AddTextSamples(DBCB& cb) {
    const double half_pi = 1.5707963267948966;
    // The record holds the first 80 bytes. The extended name holds all 100, giving a block of 2 +
    // 100 = 102 bytes.
    const std::string head(80, 'S');
    const std::string whole = head + std::string(20, 'T');
    int32_t t = SampleText(cb, 1, head, {500, 100}, {700, 100});
    std::string block(2, '\0');
    const auto length = static_cast<int16_t>(whole.size());
    std::memcpy(block.data(), &length, 2);
    block += whole;
    DB_PUT_PRIM_EXDATA(cb, t, EXPNTAG_EXNAME, block.data(), static_cast<int32_t>(block.size()));
    SampleTextNote(cb, t, 500, 100, 200, 25.0 / 99, 100);
    SampleText(cb, 1, "縦書き", {500, 200}, {500, 180}, half_pi);
    int32_t slanted = SampleText(cb, 1, "斜体", {520, 200}, {540, 200});
    // The record bytes are changed in place here instead of through a write call, so the draft is
    // marked dirty for the change to be kept.
    Draft& d = *DraftOf(cb);
    const int16_t italic = ATT_SYMB_DETAIL(cb, 1, 101, 3.5, 1.0, 0.3, BPNT_LB, 0);
    // The int16 at byte 6 of the stored record is replaced by the slanted attribute (slant 0.3).
    // records is indexed from 0 while record numbers start at 1, hence slanted - 1.
    std::memcpy(d.records[static_cast<size_t>(slanted - 1)].data + 6, &italic, sizeof italic);
    d.dirty = true;
    SampleText(cb, 3, "異縮尺", {20, 80}, {40, 80});
    struct Circled {
        int16_t layer;
        const char* text;
        double x, y, d;
    };
    // The third circled text has empty text, so no string is written after its record.
    for (const Circled& c : {Circled{1, "A1", 560, 200, 8}, Circled{3, "境界", 60, 80, 6}, Circled{1, "", 580, 200, 4}}) {
        shape_rec r{};
        r.cstring = {{PKD_CSTRING, c.layer, 1, 1}, 101, c.d, c.x, c.y, 0};
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        // Circled texts are written without reading their number, because no set refers to them.
        if (*c.text) DB_STR_WRITE(cb, c.text);
    }
    std::vector<int32_t> chars;
    // Five one-character texts, A to E, placed 5 units apart from x = 500, with their numbers
    // collected for the set below.
    for (int i = 0; i < 5; ++i) {
        chars.push_back(SampleText(cb, 1, std::string(1, static_cast<char>('A' + i)), {500.0 + 5 * i, 300},
                                   {505.0 + 5 * i, 300}));
    }
    // The note sits on the first character only. Its spacing is (25 - 5 * 3.5 / 2) / 4 = (25 -
    // 8.75) / 4 = 4.0625 for five characters over a width of 25.
    SampleTextNote(cb, chars[0], 500, 300, 25, (25 - 5 * 3.5 / 2) / 4, 5);
    SampleSet(cb, "SEPARATED_PRIM", "", chars);
    // A braced list evaluates its elements in order, so the leader and then the text are appended,
    // with ascending numbers, before the set that lists them.
    SampleSet(cb, "LABEL", "DIMDRAGLINE",
              {SampleLeader(cb, {{600, 300}, {620, 310}, {640, 310}}),
               SampleText(cb, 1, "引出", {640, 310}, {650, 310})});
    auto circle = [&](double x, double y) {
        shape_rec r{};
        r.circle = {{PKD_Circle, 1, 1, 1}, {}, x, y, 5};
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        DB_EOF(cb);
        int32_t number = 0;
        DB_RTN(cb, number);
        return number - 1;
    };
    // Each balloon set holds a leader, a circle of radius 5 at the leader's end side and a number
    // text, all written before the set.
    SampleSet(cb, "BALLOON", "DIMBalloon",
              {SampleLeader(cb, {{700, 300}, {720, 300}}), circle(725, 300),
               SampleText(cb, 1, "1", {723, 298}, {727, 298})});
    SampleSet(cb, "BALLOON", "DIMBalloon",
              {SampleLeader(cb, {{700, 350}, {720, 360}}), circle(725, 350),
               SampleText(cb, 1, "2", {723, 348}, {727, 348})});
}

// The composite figures: nested, contour-line and badly named sets, plot
// marks, point-marker and sheet symbols (one missing from the sheet), and
// parts placed twice, nested, unnamed, and a temporary parts on the layer
// group of unequal scales (layer 3).
void AddCompositeSamples(DBCB& cb) {
    // Appends a line, and when member is set, the kind is shifted by PKD_MEMBER_OFFSET so the line
    // can be listed by a block.
    auto line = [&](double x1, double y1, double x2, double y2, int16_t layer = 1, bool member = false) {
        shape_rec r{};
        r.line.h = {static_cast<int16_t>(PKD_Line + (member ? PKD_MEMBER_OFFSET : 0)), layer, 1, 2};
        r.line.xs = x1, r.line.ys = y1, r.line.xe = x2, r.line.ye = y2;
        return Append(cb, r);
    };
    // Contour sets store the height as a float in bytes 0–3 and type 1 in bytes 4–7. Other sets
    // store the counted kind "GROUPSET", whose length byte is 8.
    auto set = [&](const std::string& name, const std::vector<int32_t>& members, bool contour, float height) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        std::memcpy(s.set_name, FixedText(name, 16).data(), 16);
        if (contour) {
            const int32_t type = 1;
            std::memcpy(s.set_msg, &height, 4);
            std::memcpy(s.set_msg + 4, &type, 4);
        } else {
            s.set_msg[0] = 8;
            std::memcpy(s.set_msg + 1, "GROUPSET", 8);
        }
        DB_EOF(cb);
        DB_PUT(cb, &s, sizeof s);
        DB_PUT(cb, members.data(), static_cast<int32_t>(4 * members.size()));
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        return n - 1;
    };
    auto mark = [&](int16_t number, double scale, double x, double y, bool member = false) {
        shape_rec r{};
        r.mark = {{static_cast<int16_t>(PKD_MARK + (member ? PKD_MEMBER_OFFSET : 0)), 1, 1, 3}, number, scale, x, y};
        return Append(cb, r);
    };
    auto symbol = [&](int16_t number, double size, double x, double y, bool member = false) {
        shape_rec r{};
        r.usymbol = {{static_cast<int16_t>(PKD_USymbol + (member ? PKD_MEMBER_OFFSET : 0)), 1, 1, 4}, size, number,
                     x, y, 0.0};
        return Append(cb, r);
    };
    int16_t next_name = 20;
    // Named blocks take name numbers from 20 upward, registered before the block. An unnamed block
    // gets 0 and uses no number. For example: PART-A gets 20, NEST 21, the unnamed block 0, and
    // the temporary part 22.
    auto block = [&](const std::string& name, const std::vector<int32_t>& members) {
        int16_t number = 0;
        if (!name.empty()) DB_PUT_NAME_EX(cb, number = next_name++, name);
        // Fields: kind, name number, member count, then 0, 0, 1, 1. The members follow as int32
        // record numbers.
        block_rec b{PKD_BLOCK, number, static_cast<int32_t>(members.size()), 0, 0, 1, 1};
        DB_EOF(cb);
        DB_PUT(cb, &b, sizeof b);
        DB_PUT(cb, members.data(), static_cast<int32_t>(4 * members.size()));
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        return n - 1;
    };
    // defid is the number of a block definition. With member set, the insert itself becomes a
    // member kind so it can be nested in another block.
    auto insert = [&](int32_t defid, double x, double y, double angle, double sx, double sy, int16_t layer = 1,
                      bool member = false) {
        shape_rec r{};
        r.insert = {{static_cast<int16_t>(PKD_INSERT + (member ? PKD_MEMBER_OFFSET : 0)), layer, 1, 5}, 0, 0, defid,
                    x, y, angle, sx, sy};
        return Append(cb, r);
    };
    // Sets.
    int32_t inner = set("INNER", {line(500, 500, 520, 500)}, false, 0);
    set("OUTER", {line(500, 510, 520, 510), inner}, false, 0);
    set("X", {line(530, 500, 550, 500)}, false, 0);
    set("X", {line(530, 510, 550, 510)}, false, 0);
    set("BAD\x85\x40", {line(530, 520, 550, 520)}, false, 0);
    set("", {line(530, 530, 550, 530)}, false, 0);
    set("等高線", {line(560, 500, 580, 505)}, true, 12.5f);
    set("等高線", {line(560, 510, 580, 515)}, true, 15.0f);
    // Marks: 12 twice, and one the host does not know (a small circle).
    mark(12, 2, 600, 500);
    // Mark 12 appears a second time with another scale.
    mark(12, 3, 620, 500);
    mark(99, 2, 640, 500);
    // Symbols 6000 to 6006, sheet symbols and one missing from the sheet.
    for (int16_t n = 6000; n <= 6006; ++n) symbol(n, 2.0, 660 + (n - 6000) * 5, 500);
    symbol(3, 2.0, 700, 500);
    symbol(12, 2.0, 710, 500);
    symbol(12, 3.0, 720, 500);
    symbol(999, 2.0, 730, 500);
    // Parts: a part with a line, a mark and a symbol placed twice; a part
    // nesting it; an unnamed part; a temporary part on layer group 2.
    int32_t part = block("PART-A", {line(0, 0, 10, 0, 1, true), mark(2, 1, 5, 5, true), symbol(12, 1, 5, 0, true)});
    insert(part, 500, 600, 0, 1, 1);
    // Turned by 90 degrees and scaled by 2 along x.
    insert(part, 520, 600, 3.141592653589793 / 2, 2, 1);
    // NEST holds a member insert of PART-A and a line, so placing NEST places PART-A one level
    // down.
    int32_t nest = block("NEST", {insert(part, 0, 0, 0, 1, 1, 1, true), line(0, 0, 0, 10, 1, true)});
    insert(nest, 540, 600, 0, 1, 1);
    int32_t unnamed = block("", {line(0, 0, 5, 5, 1, true)});
    insert(unnamed, 560, 600, 0, 1, 1);
    int32_t temp = block("異縮尺部分図上仮部品", {line(0, 0, 5, 0, 3, true)});
    // Placed on layer 3 with scale 1 along x and 2 along y.
    insert(temp, 60, 60, 0, 1, 2, 3);
}

// Dimensions: single dimension lines and angular dimensions (by three points
// and by centre with either direction flag), and the dimension sets, chained
// pieces with their dimension data and overlapping pieces without.
void AddDimensionSamples(DBCB& cb) {
    const double half_pi = 1.5707963267948966;
    // A dimension piece. slots packs the arrow slots as two decimal digits, so 12 puts 1 and 2 in
    // bytes 1 and 2 after role 0. When slots is 0, no extended data is written.
    auto piece = [&](double xs, double ys, double xe, double ye, int16_t placement, int slots) {
        shape_rec r{};
        r.measure = {{PKD_SZLine, 1, 1, 1}, {}, 3, placement, 2.0, xs, ys, xe, ye};
        int32_t n = Append(cb, r);
        if (slots) {
            // Role 0 (the dimension line), the slots of the start and end arrow.
            unsigned char block[23] = {0, static_cast<unsigned char>(slots / 10),
                                       static_cast<unsigned char>(slots % 10)};
            DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_DIMLPNT, block, sizeof block);
        }
        return n;
    };
    // A line whose role, if not 0, goes in byte 0, with its start point as the base point: x in
    // bytes 1–8 and y in bytes 9–16 of the 23-byte block.
    auto line = [&](double xs, double ys, double xe, double ye, int role) {
        shape_rec r{};
        r.line = {{PKD_Line, 1, 1, 1}, {}, xs, ys, xe, ye};
        int32_t n = Append(cb, r);
        if (role) {
            // The role (projection line 1 or 2) and the base point.
            unsigned char block[23] = {static_cast<unsigned char>(role)};
            std::memcpy(block + 1, &xs, 8);
            std::memcpy(block + 9, &ys, 8);
            DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_DIMLPNT, block, sizeof block);
        }
        return n;
    };
    // A single dimension line without set or data.
    piece(800, 100, 850, 100, 3, 0);
    shape_rec r{};
    r.ameasure = {{PKD_CSZLine, 1, 1, 1}, {}, 3, 3, 2.0, 820, 150, 807.0710678118655, 157.0710678118655, 800, 170};
    Append(cb, r);
    // Angular dimensions by centre and radius 15 from 0 to 90 degrees, flag 1 drawn 30 units above
    // flag 0.
    for (uint8_t flag : {1, 0}) {
        r = shape_rec{};
        r.adim2 = {{PKD_ARCDIM2, 1, 1, 1}, {}, 3, 1, 2.0, 850, 150 + 30.0 * flag, 15, 0, half_pi, flag};
        Append(cb, r);
    }
    // Two chained pieces meeting at x = 830, with slot data, projection lines of roles 1 and 2,
    // and the value text.
    SampleSet(cb, "DIM", "DIMLINE",
              {piece(800, 220, 830, 220, 1, 12), piece(830, 220, 860, 220, 2, 12), line(800, 210, 800, 225, 1),
               line(860, 210, 860, 225, 2), SampleText(cb, 1, "60", {825, 221}, {835, 221})});
    // Pieces overlapping from 830 to 840, without slot data, and a projection line without a role.
    SampleSet(cb, "DIM", "DIMLINE",
              {piece(800, 250, 840, 250, 1, 0), piece(830, 250, 870, 250, 2, 0), line(800, 240, 800, 255, 0),
               SampleText(cb, 1, "70", {830, 251}, {840, 251})});
    SampleSet(cb, "DIM", "DIMRADIUS",
              {piece(900, 100, 920, 100, 2, 22), SampleText(cb, 1, "R20", {905, 101}, {915, 101})});
    SampleSet(cb, "DIM", "DIMDIAMETAR",
              {piece(900, 150, 940, 150, 3, 12), line(900, 150, 900, 160, 0),
               SampleText(cb, 1, "φ40", {915, 151}, {925, 151})});
}

// Angular dimension sets: two arc pieces from 0 to 30 and 30 to 60 degrees,
// chained with their dimension data (slots as drawn) and radial projection
// lines of roles 1 and 2, and the same pieces merged without data, with one
// line that takes the first free slot.
void AddArcDimensionSamples(DBCB& cb) {
    const double deg = 0.017453292519943295, radius = 20;
    // Two sets around centres 50 units apart: the first with dimension data, the second with the
    // same pieces merged and no data.
    for (bool with_data : {true, false}) {
        const double cx = 850, cy = with_data ? 300 : 350;
        // A point at the given angle in degrees and distance r from the centre. deg converts
        // degrees to radians.
        auto at = [&](double degrees, double r) {
            return coord_rec{cx + r * std::cos(degrees * deg), cy + r * std::sin(degrees * deg)};
        };
        auto data = [&](int32_t n, unsigned char role, coord_rec base) {
            // Without data, the number passes through and no extended data is written.
            if (!with_data) return n;
            // Role, then for a piece the slots of its start and end arrow,
            // for a line its base point.
            unsigned char block[23] = {role, 1, 2};
            // For a line the base point overwrites the slot bytes, so only pieces keep slots 1 and
            // 2.
            if (role != 0) {
                std::memcpy(block + 1, &base.X, 8);
                std::memcpy(block + 9, &base.y, 8);
            }
            DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_DIMLPNT, block, sizeof block);
            return n;
        };
        auto piece = [&](double from, double to, int16_t placement) {
            const coord_rec a = at(from, radius), c = at((from + to) / 2, radius), b = at(to, radius);
            shape_rec r{};
            r.ameasure = {{PKD_CSZLine, 1, 1, 1}, {}, 3, placement, 2.0, a.X, a.y, c.X, c.y, b.X, b.y};
            return data(Append(cb, r), 0, {});
        };
        auto radial = [&](double degrees, unsigned char role) {
            // A radial line from radius 5 to 25, whose base point is its inner end.
            const coord_rec s = at(degrees, 5), e = at(degrees, 25);
            shape_rec r{};
            r.line = {{PKD_Line, 1, 1, 1}, {}, s.X, s.y, e.X, e.y};
            return data(Append(cb, r), role, s);
        };
        std::vector<int32_t> members{piece(0, 30, 1), piece(30, 60, 2), radial(0, 1)};
        // Only the set with data gets the second radial line. The other keeps one line without a
        // slot.
        if (with_data) members.push_back(radial(60, 2));
        // The text starts 22 from the centre at 30 degrees, roughly (869.05, cy + 11), and ends 6
        // units to its right.
        const coord_rec text = at(30, 22);
        members.push_back(SampleText(cb, 1, "60", text, {text.X + 6, text.y}));
        SampleSet(cb, "DIM", "DIMARC", members);
    }
}

// Fill areas bounded by a circle, by four joined lines, by two runs of lines
// with a gap, and by lines and an arc, painted in one colour and hatched
// with patterns 2 (single) and 3 (cross) of the pattern file.
void AddFillSamples(DBCB& cb) {
    // The boundary entries are concatenated byte for byte and appended as the fill's following
    // data.
    auto fill = [&](int16_t pattern, int16_t paint, const std::vector<fill_dat>& bounds) {
        shape_rec r{};
        r.poly = {{PKD_FILL, 1, 1, 3}, {}, paint, pattern};
        std::string rest;
        for (const fill_dat& b : bounds) rest.append(reinterpret_cast<const char*>(&b), sizeof b);
        return Append(cb, r, rest.data(), rest.size());
    };
    auto bound = [](int16_t kind, std::initializer_list<double> v) {
        fill_dat f{};
        f.bound_kind = kind;
        std::memcpy(&f.line, v.begin(), sizeof(double) * std::min<size_t>(v.size(), 6));
        return f;
    };
    // Every fill starts with a kind-0 entry at (800, 100), before its real boundary.
    const fill_dat origin = bound(0, {800, 100});
    for (int16_t pattern : {1, 2, 3}) {
        // Patterns 1, 2 and 3 are drawn at x = 800, 840 and 880.
        const double x = 800 + 40 * (pattern - 1);
        fill(pattern, 5, {origin, bound(4, {x, 100, 10})});
        fill(pattern, 5,
             {origin, bound(2, {x, 130, x + 20, 130}), bound(2, {x + 20, 130, x + 20, 150}),
              bound(2, {x + 20, 150, x, 150}), bound(2, {x, 150, x, 130})});
        // The three lines leave a gap between (x + 20, 190) and (x + 10, 190).
        fill(pattern, 5,
             {origin, bound(2, {x, 170, x + 20, 170}), bound(2, {x + 20, 170, x + 20, 190}),
              bound(2, {x + 10, 190, x, 170})});
        // A line and an arc through (x + 10, 220) that returns to the line's start.
        fill(pattern, 5, {origin, bound(2, {x, 210, x + 20, 210}), bound(3, {x + 20, 210, x + 10, 220, x, 210})});
    }
}


// Extended fill areas whose paint areas and holes are squares of member
// lines (one side on layer 0): style 1 hatched with pattern 2 and two holes,
// style 1 painted with one hole, style 2 with two hatch line families of
// their own and a hole, and style 3 tiles of hatch symbols 7 and 8.
void AddExFillSamples(DBCB& cb) {
    // Appends the four sides as member lines going round the square. With one_on_layer0 set, the
    // fourth side goes to layer 0. The square is then wrapped in a block with the corner and size
    // as its extent, and the block's number is returned.
    auto square = [&](double x, double y, double size, bool one_on_layer0) {
        std::vector<int32_t> sides;
        const double c[5][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
        for (int i = 0; i < 4; ++i) {
            shape_rec r{};
            const int16_t layer = one_on_layer0 && i == 3 ? 0 : 1;
            r.line.h = {static_cast<int16_t>(PKD_Line + PKD_MEMBER_OFFSET), layer, 1, 2};
            r.line.xs = c[i][0], r.line.ys = c[i][1], r.line.xe = c[i + 1][0], r.line.ye = c[i + 1][1];
            sides.push_back(Append(cb, r));
        }
        block_rec b{PKD_BLOCK, 0, static_cast<int32_t>(sides.size()), x, y, size, size};
        DB_EOF(cb);
        DB_PUT(cb, &b, sizeof b);
        DB_PUT(cb, sides.data(), static_cast<int32_t>(4 * sides.size()));
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        return n - 1;
    };
    // The 40-unit paint-area square is built inside the call, after the holes the caller built for
    // the arguments. The record is followed by an origin entry and the hole block numbers, and
    // style data is attached only when style is not empty.
    auto exfill = [&](int16_t ppat, int16_t paint, double x, double y, const std::vector<int32_t>& holes,
                      const std::string& style) {
        shape_rec r{};
        r.fill2 = {{PKD_FILL2, 1, 1, 2}, {}, paint, ppat, x, y, square(x, y, 40, true)};
        std::string rest(sizeof(fill_dat), '\0');
        fill_dat origin{};
        origin.line.lxs = x, origin.line.lys = y;
        std::memcpy(rest.data(), &origin, sizeof origin);
        rest.append(reinterpret_cast<const char*>(holes.data()), 4 * holes.size());
        int32_t n = Append(cb, r, rest.data(), rest.size());
        if (!style.empty()) DB_PUT_PRIM_EXDATA(cb, n, EXPNTAG_EXPPAT, style.data(), static_cast<int32_t>(style.size()));
    };
    auto put = [](std::string& b, size_t at, const auto v) { std::memcpy(b.data() + at, &v, sizeof v); };
    exfill(2, 5, 900, 400, {square(905, 405, 10, false), square(925, 425, 10, false)}, {});
    exfill(1, 5, 950, 400, {square(960, 410, 20, false)}, {});
    // Only the first two of the ten dash values are set: 3 and 1.
    const float dash[10] = {3, 1};
    // A style-2 block: style 2 at bytes 2–3, the family count 2 at byte 4, then 34-byte families
    // from byte 5.
    std::string families(141, '\0');
    put(families, 2, int16_t{2});
    families[4] = 2;
    const int16_t lines[2] = {ATT_LINE_DETAIL(cb, 2, 1, 0, nullptr, ""), ATT_LINE_DETAIL(cb, 3, 2, 2, dash, "")};
    for (size_t i = 0; i < 2; ++i) {
        // Each family takes the line attribute at +0, the spacing at +18 and the angle at +26. The
        // second family starts at 39 and ends at 73, inside the 141 bytes.
        put(families, 5 + 34 * i, lines[i]);
        put(families, 5 + 34 * i + 18, 2.0 + i);            // spacing
        put(families, 5 + 34 * i + 26, 0.7853981633974483 * (1 + 2 * i));  // 45 and 135 degrees
    }
    exfill(300, 0, 1000, 400, {square(1010, 410, 20, false)}, families);
    // Two style-3 blocks that differ only in the symbol number, placed at x = 1050 and 1100.
    for (int32_t symbol : {1, 2}) {
        std::string tiles(141, '\0');
        // Style 3 at bytes 2–3, the point attribute at 4, the int32 symbol at 6 and seven doubles
        // from byte 10 to byte 65.
        put(tiles, 2, int16_t{3});
        put(tiles, 4, ATT_PNT(cb, 3));
        put(tiles, 6, symbol);
        const double values[7] = {5, 0, 5, 1.5707963267948966, 1, 1, 0};
        std::memcpy(tiles.data() + 10, values, sizeof values);
        exfill(300, 0, 1050 + 50 * (symbol - 1), 400, {}, tiles);
    }
}
}  // namespace

// With 0 requested, BuildSample writes exactly one full cycle of 34 records. The samples are then
// appended behind it, and the close status is returned.
int16_t WriteSxfSample(std::string_view path) {
    DBCB cb{};
    int16_t r = DB_OPEN_LONG_LENGTH(cb, path, 32000);
    if (r != 0) return r;
    BuildSample(cb, 0);
    AppendSxfCases(cb);
    AddTextSamples(cb);
    AddCompositeSamples(cb);
    AddDimensionSamples(cb);
    AddArcDimensionSamples(cb);
    AddFillSamples(cb);
    AddExFillSamples(cb);
    return DB_CLOSE(cb);
}

const char* KindName(int16_t kind) {
    static const char* const names[32] = {
        "other", "point", "line", "arc", "circle", "painted circle", "polyline", "text", "composite text",
        "plot mark", "leader", "dimension", "angular dimension", "set", "picture reference", "spline",
        "filled area", "contour", "clothoid", "user symbol", "raster image", "head-only (21)", "head-only (22)",
        "unused", "area definition", "insert", "ellipse", "bezier", "block", "hatched area", "arc (centre)",
        "arc dimension"};
    // Member kinds reduce to their base kind. A negative kind leaves a negative remainder and
    // returns "unknown", as does any value of 32 or more.
    int k = kind % PKD_MEMBER_OFFSET;
    return k >= 0 && k < 32 ? names[k] : "unknown";
}

namespace {

// Strips trailing spaces and NUL padding from a fixed field before converting it from Shift JIS to
// UTF-8.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return sjis::ToUtf8(s);
}

}  // namespace

// Writes the header, groups, layers, attribute counts, widths, fonts and background image, then
// one line per record. An open failure is returned as is; otherwise the result is 0 whatever the
// close returns.
int16_t Dump(std::string_view path, std::ostream& out) {
    DBCB cb{};
    int16_t r = DB_OPEN_LONG(cb, path);
    if (r != 0) return r;
    Draft& d = *DraftOf(cb);
    out << "system name: " << Trim(d.sysnam) << "\ndrawing name: " << Trim(d.pname) << "\nversion: " << d.version
        << "\nleaf: " << d.zuban << "\nframe: " << d.pframe[0] << " " << d.pframe[1] << " " << d.pframe[2] << " "
        << d.pframe[3] << "\n";
    for (const auto& [g, n] : d.gnames) out << "group " << g << ": " << Trim(n) << "\n";
    for (const auto& [n, l] : d.layers)
        out << "layer " << n << ": " << Trim(l.name) << " colour " << l.colour << " group " << l.group << "\n";
    static const char* const attr_names[kAttrKinds] = {"point", "line", "arrow", "text", "mark", "face"};
    out << "attributes:";
    for (int k = 0; k < kAttrKinds; ++k) out << " " << attr_names[k] << " " << d.attrs[k].size();
    out << "\nwidths: " << d.widths.size() << ", fonts registered: " << d.fonts.size() << "\n";
    if (!d.back.path.empty()) out << "background image: " << Trim(d.back.path) << "\n";
    out << "records: " << d.records.size() << "\n";
    DB_HEAD(cb);
    int32_t n = 0;
    // DB_SKP runs in the loop step, so the continue for a deleted record still advances to the
    // next record. The loop stops when DB_RTN reports kEnd.
    for (int16_t st = DB_RTN(cb, n); st != kEnd; DB_SKP(cb), st = DB_RTN(cb, n)) {
        int32_t length = 0;
        uint8_t deleted = 0, work = 0;
        int16_t kind = 0, layer = 0, leaf = 0;
        // Fills length, the flags, kind, layer and leaf for record n without reading the body.
        REP_PRM_STATUS(cb, n, length, deleted, work, kind, layer, leaf);
        out << "#" << n << " " << KindName(kind) << " (" << kind << ")";
        if (deleted) {
            out << " deleted\n";
            continue;
        }
        shape_rec s{};
        DB_READ_EX(cb, s);
        int32_t rest = 0;
        DB_REST_RECORD(cb, rest);
        int16_t k = static_cast<int16_t>(kind % PKD_MEMBER_OFFSET);
        out << " layer " << layer;
        // Not printed for the kinds KindName calls set, picture reference, raster image,
        // head-only, area definition and block, or for 0 and 23. The builder writes those kinds
        // with their own record layouts, so s.head holds no pen for them.
        if ((k >= 1 && k <= 12) || (k >= 15 && k <= 19) || k == 25 || k == 26 || k == 27 || k >= 29)
            out << " pen " << s.head.penno;
        out << " bytes " << length << " following " << rest;
        // Text kinds are followed by their string, read here and converted to UTF-8.
        if (k == PKD_STRING || k == PKD_CSTRING) {
            std::string text;
            DB_STR_READ(cb, text);
            out << " text \"" << sjis::ToUtf8(text) << "\"";
        }
        // Extended data is looked up by record index n - 1 and printed as tag and byte count.
        for (const auto& [ek, ev] : ExdataOf(d, static_cast<size_t>(n - 1))) out << " exdata " << ek << ":" << ev.size();
        out << "\n";
    }
    DB_CLOSE(cb);
    return 0;
}

}  // namespace draftdb
