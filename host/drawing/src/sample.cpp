// The sample drawings: a small fixed set of figures and a bulk drawing.
#include "drawing/sample.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "drawing/zumen.h"

namespace {

// Sets the four drawing attributes of dem.Cur() in one call. Width and line type fall back to 0
// when omitted, so a two-argument call also clears a width or line type left by an earlier call,
// as Attr(dem, 2, 1) does after the frame's width 1.
void Attr(DEM& dem, uint8_t layer, uint8_t color, uint8_t width = 0, uint8_t lntype = 0) {
    dem.Cur().layer = layer;
    dem.Cur().color = color;
    dem.Cur().width = width;
    dem.Cur().lntype = lntype;
}

// Adds the listed points in order and adds nothing more, so an outline that should look closed
// repeats its first point at the end, as the rectangle, triangle and square polylines below do.
POLY Poly(std::initializer_list<PT> pts) {
    POLY p;
    for (const PT& q : pts) p.Add(q);
    return p;
}

}  // namespace

void AddSampleSymbolBank(ZUMEN& z) {
    DEM& dem = *z.GetDEM();
    SDB& sdb = *z.GetSDB();
    // Symbol 1 (block 256): a square with a cross; symbol 2 (block 257): a
    // circle with a filled centre; plot mark 3: a ring in block 2, the block
    // a reader gives the mark's elements (mark number - 1).
    sdb.DefBlocks()[0] = 256;
    // The extent is stored as -1000..1000 while the figures of this definition are drawn within
    // -1..1.
    sdb.Extents()[0] = SDBEXTENT{-1000, -1000, 1000, 1000};
    // The returned block handle is what the following appends use to put the square and cross into
    // definition 256.
    const uint16_t sym1 = dem.AppendDefBlk(256);
    POLY sq;
    // The corners are given once here, with no repeated first point, unlike the closed polylines
    // passed to AppendPolyline.
    for (const PT& p : {PT(-1, -1), PT(1, -1), PT(1, 1), PT(-1, 1)}) sq.Add(p);
    dem.AppendPolygon(sym1, sq);
    dem.Append(sym1, LN(-1, 0, 1, 0));
    dem.Append(sym1, LN(0, -1, 0, 1));
    sdb.DefBlocks()[1] = 257;
    sdb.Extents()[1] = SDBEXTENT{-1000, -1000, 1000, 1000};
    const uint16_t sym2 = dem.AppendDefBlk(257);
    dem.AppendCrcl(sym2, CRCL(PT(0, 0), 1));
    dem.AppendFCrcl(sym2, CRCL(PT(0, 0), 0.25));
    const uint16_t mark = dem.AppendDefBlk(kSampleMarkBlock);
    dem.AppendCrcl(mark, CRCL(PT(0, 0), 0.5));
    // Records mark number 18 for this block; SDB::BlkToMk returns 18 for it from then on.
    sdb.SetMk(kSampleMarkBlock, 18);
}

// Builds marks 1 to 15 as definition blocks 0 to 14, each drawn around the origin at size 1.
void AddHostPlotMarks(ZUMEN& z) {
    DEM& dem = *z.GetDEM();
    SDB& sdb = *z.GetSDB();
    // At size 1: r the half size, the dot a small circle.
    const double r = 0.5, dot = 0.025, t = 1 / std::sqrt(3.0);
    for (uint16_t n = 1; n <= 15; ++n) {
        const uint16_t ref = static_cast<uint16_t>(n - 1);
        // A reference number that already has a block is left as it is and gets no new mark
        // number.
        if (dem.GetReferee(ref) != DEM_NO_BLOCK) continue;
        const uint16_t blk = dem.AppendDefBlk(ref);
        // If a definition block cannot be made, the loop stops outright; marks made earlier stay,
        // and later numbers are not tried.
        if (blk == DEM_NO_BLOCK) return;
        // Mark number is n + 15, so reference 0 gets mark 16 and reference 14 gets mark 30.
        sdb.SetMk(ref, static_cast<uint16_t>(n + 15));
        // The helpers capture blk by reference and are rebuilt on each pass, so they always draw
        // into the current mark's block.
        auto circle = [&](double radius) { dem.AppendCrcl(blk, CRCL(PT(0, 0), radius)); };
        auto hbar = [&] { dem.Append(blk, LN(-r, 0, r, 0)); };
        auto vbar = [&] { dem.Append(blk, LN(0, r, 0, -r)); };
        auto diagonals = [&] {
            dem.Append(blk, LN(-r, r, r, -r));
            dem.Append(blk, LN(-r, -r, r, r));
        };
        // Outlines by number: 1 to 7 are circles, 8 and 9 are triangles pointing up and down, 10
        // to 12 are squares, 13 and 14 are diamonds, and the rest get the bare cross.
        switch (n) {
            case 1:
                circle(dot);
                break;
            case 2:
                circle(r);
                break;
            case 3:
                // The comma operator only sequences the helper calls; their order is the order of
                // the elements in the block.
                circle(r), circle(dot);
                break;
            case 4:
                circle(r), hbar();
                break;
            case 5:
                circle(r), vbar();
                break;
            case 6:
                circle(r), hbar(), vbar();
                break;
            case 7:
                circle(r), circle(r / 2), circle(dot);
                break;
            case 8:
                dem.AppendPolyline(blk,
                                   Poly({PT(0, 2.0 / 3), PT(-t, -1.0 / 3), PT(t, -1.0 / 3), PT(0, 2.0 / 3)}));
                circle(dot);
                break;
            case 9:
                dem.AppendPolyline(blk,
                                   Poly({PT(0, -2.0 / 3), PT(-t, 1.0 / 3), PT(t, 1.0 / 3), PT(0, -2.0 / 3)}));
                circle(dot);
                break;
            case 10:
            case 11:
            case 12:
                dem.AppendPolyline(blk, Poly({PT(-r, r), PT(-r, -r), PT(r, -r), PT(r, r), PT(-r, r)}));
                if (n == 10) circle(dot);
                if (n == 11) hbar(), vbar();
                if (n == 12) diagonals();
                break;
            case 13:
            case 14:
                dem.AppendPolyline(blk, Poly({PT(0, r), PT(-r, 0), PT(0, -r), PT(r, 0), PT(0, r)}));
                if (n == 13) circle(dot);
                if (n == 14) hbar(), vbar();
                break;
            // Reached only for n = 15, which is a cross with no outline.
            default:
                hbar(), vbar();
                break;
        }
    }
}

namespace {

void AddTextsAndSymbols(ZUMEN& z) {
    DEM& dem = *z.GetDEM();
    // Texts: plain, centred with a frame, underlined, in a circle, with a
    // leader, and a dimension text.
    Attr(dem, 6, 1);
    // The GENESTR fields set through CurStr persist between AppendStr calls, so each DCode or
    // leader setting applies to every later string until it is changed again.
    const uint16_t texts = dem.AppendBlk(5);
    GENESTR& s = dem.CurStr();
    s.Hight(5);
    s.Width(1);
    s.Space(0);
    s.Angle(0);
    s.Ctrl(0);
    s.DCode(0);
    dem.AppendStr(texts, PT(20, 150), "KARVO sample");
    s.DCode(0x02);
    dem.AppendStr(texts, PT(20, 160), "枠付き");
    s.DCode(0x04);
    dem.AppendStr(texts, PT(120, 160), "下線");
    s.DCode(0x01);
    dem.AppendStr(texts, PT(200, 160), "No.1");
    s.DCode(0x08);
    s.LArrow(0x02);
    s.LTarget(PT(300, 120));
    dem.AppendStr(texts, PT(260, 160), "引出");
    // Leader and decoration are cleared again, so later strings made through the same current
    // record do not inherit them.
    s.DCode(0);
    s.LArrow(0);
    MEASSTR& m = dem.CurMeas();
    m.Size(3);
    m.Ctrl(0);
    dem.AppendVStr(texts, PT(20, 175), "12.50");

    // The definitions for 256, 257 and kSampleMarkBlock are made here, before the references below
    // place them.
    AddSampleSymbolBank(z);
    Attr(dem, 7, 2);
    // The group is set only while the block is created and is reset at once, so later blocks do
    // not carry group 152.
    dem.Cur().group = 152;
    const uint16_t refs = dem.AppendBlk(152);
    dem.Append(refs, 256, PT(300, 60), 2, 0);
    dem.Append(refs, 256, PT(330, 60), 3, 0);
    dem.Append(refs, 257, PT(360, 60), 2, 0);
    dem.Append(refs, kSampleMarkBlock, PT(300, 80), 1.5, 0);
    dem.Cur().group = 0;

    // A special line (group 149): its variable data and its drawn pieces.
    dem.Cur().group = 149;
    // Group 149 is likewise set just for this block's creation.
    const uint16_t sln = dem.AppendBlk(0);
    dem.Cur().group = 0;
    std::vector<uint8_t> head(34, 0);
    // Byte 0 = 101 and bytes 2-3 = 4, 0 follow the layout MAKE_SLN::Create writes: tag 101, then
    // the special-line number low byte first, here 4.
    head[0] = 101;
    head[2] = 4;
    dem.AppendData(sln, head);
    const PT line[3] = {PT(220, 200), PT(260, 210), PT(300, 200)};
    // Each point becomes a 16-byte record holding the raw bytes of p.x and then p.y, 8 bytes each.
    for (const PT& p : line) {
        std::vector<uint8_t> rec(16);
        std::memcpy(rec.data(), &p.x, 8);
        std::memcpy(rec.data() + 8, &p.y, 8);
        dem.AppendData(sln, rec);
    }
    // The drawn pieces are solid lines between consecutive points, the same form MAKE_SLN::Create
    // produces.
    dem.Append(sln, LN(line[0], line[1]));
    dem.Append(sln, LN(line[1], line[2]));

    // Contour lines: a closed one inside and an open one across the edge.
    Attr(dem, 8, 4);
    const uint16_t conts = dem.AppendBlk(4);
    CONTLINE c1;
    for (const PT& p : {PT(100, 220), PT(130, 215), PT(140, 240), PT(110, 250)}) c1.Add(p);
    c1.closed = true;
    c1.height = 120;
    dem.Append(conts, c1);
    CONTLINE c2;
    for (const PT& p : {PT(330, 240), PT(370, 250), PT(420, 245)}) c2.Add(p);
    c2.height = 125;
    // sdir equals atan(10/40), the direction in radians of c2's first segment from (330, 240) to
    // (370, 250).
    c2.sdir = 0.2449786631;
    c2.edir = 6.1832398480;
    dem.Append(conts, c2);

    // A route: straight, a hidden stretch, an arc, a clothoid and straight.
    TRoute r;
    auto pt = [](uint16_t kind, double x, double y, double radius = 0) {
        ROUTEPT p;
        p.kind = kind;
        p.p = PT(x, y);
        p.r = radius;
        return p;
    };
    r.Add(pt(1, 20, 100));
    r.Add(pt(256, 40, 100));
    r.Add(pt(512, 50, 100));
    r.Add(pt(2, 70, 100, 20));
    // The clothoid entry carries its own sub-points. They start at its own point (90, 120) and end
    // at (100, 135), where the next route point sits.
    ROUTEPT cl = pt(4, 90, 120);
    for (const ROUTEPT& q : {pt(1, 90, 120), pt(16, 92, 126), pt(16, 95, 131), pt(1, 100, 135)})
        cl.cloth.push_back(q);
    r.Add(cl);
    r.Add(pt(1, 100, 135));
    r.Add(pt(1, 120, 140));
    // The route's block handle is used only for this one append, so it is not kept.
    dem.Append(dem.AppendBlk(4), r);

    // An image of the binder folder, framed, whole.
    GDBIMAGE g;
    // snprintf truncates the name to fit g.name and always terminates it.
    std::snprintf(g.name, sizeof g.name, "%s", kSampleImage);
    g.kind = 0;
    g.frame = 1;
    g.rect = RECTX(160, 20, 180, 40);
    const uint16_t img = dem.AppendBlk(7);
    dem.Append(img, g);
    // Beside it a part of the same image: pixels 20-120 across, 40-90 down.
    GDBIMAGE part = g;
    part.kind = 1;
    part.frame = 0;
    part.rect = RECTX(190, 20, 210, 30);
    part.crop_l = 20;
    part.crop_t = 40;
    part.crop_r = 120;
    part.crop_b = 90;
    dem.Append(img, part);
}

}  // namespace

// Returns how many elements were added, measured from ElementCount, so symbol definitions added
// for Complete are counted too. Readable gets lines, arcs and polylines; any other kind adds the
// extra block; only Complete adds texts and symbols.
size_t BuildSampleDrawing(ZUMEN& z, SampleKind kind) {
    DEM& dem = *z.GetDEM();
    const size_t before = dem.ElementCount();
    // Elements go to the page after the one XPSW reports.
    dem.Cur().page = static_cast<uint16_t>(z.GetXPSW()->Page() + 1);
    dem.Cur().mtrx = 0;
    // A frame and a cross of lines.
    const uint16_t lines = dem.AppendBlk(0);
    Attr(dem, 1, 0, 1);
    dem.Append(lines, LN(10, 10, 390, 10));
    dem.Append(lines, LN(390, 10, 390, 270));
    dem.Append(lines, LN(390, 270, 10, 270));
    dem.Append(lines, LN(10, 270, 10, 10));
    Attr(dem, 2, 1);
    dem.Append(lines, LN(50, 50, 150, 150));
    dem.Append(lines, LN(50, 150, 150, 50));
    // Arcs and circles.
    const uint16_t arcs = dem.AppendBlk(2);
    Attr(dem, 3, 2);
    // Three points on a circle of centre (200, 100) and radius 50, running over the top from (250,
    // 100) to (150, 100).
    dem.AppendArc(arcs, ARC3(PT(250, 100), PT(200, 150), PT(150, 100)));
    // A quarter arc of radius 30 about (300, 80): the middle point is at 30·cos 45° ≈ 21.213 from
    // the centre on each axis.
    dem.AppendArc(arcs, ARC3(PT(300, 50), PT(321.213203, 58.786797), PT(330, 80)));
    dem.AppendCrcl(arcs, CRCL(PT(200, 200), 30));
    Attr(dem, 3, 4);
    dem.AppendFCrcl(arcs, CRCL(PT(330, 200), 12.5));
    // Polylines.
    const uint16_t polys = dem.AppendBlk(4);
    Attr(dem, 4, 5, 2);
    dem.AppendPolyline(polys, Poly({PT(30, 200), PT(60, 230), PT(90, 200), PT(120, 230)}));
    dem.AppendPolyline(polys, Poly({PT(250, 150), PT(280, 150), PT(280, 180), PT(250, 180), PT(250, 150)}));
    if (kind != SampleKind::Readable) {
        const uint16_t more = dem.AppendBlk(0);
        Attr(dem, 5, 3, 1, 1);
        dem.Append(more, LN(20, 120, 180, 120));  // dashed
        // Resets width and line type to 0, so only the first line of this block is dashed.
        Attr(dem, 5, 3);
        dem.AppendPoint(more, PT(100, 100));
        dem.AppendArrow(more, LN(200, 30, 300, 30), 0x26, 0x21);
        dem.AppendRect(more, RECTX(340, 100, 420, 140));  // crosses the right edge
        dem.AppendRect(more, RECTX(300, 220, 330, 250), true);
        dem.AppendPieArc(more, ARC3(PT(120, 60), PT(110, 70), PT(100, 60)));
        dem.AppendSpline(more, {PT(160, 240), PT(190, 260), PT(220, 240), PT(250, 260)}, false);
        dem.AppendPolygon(more, Poly({PT(20, 20), PT(40, 20), PT(30, 35)}));
        dem.AppendFPolygon(more, Poly({PT(60, 20), PT(80, 20), PT(80, 40), PT(60, 40)}));
        dem.AppendCrcl(more, CRCL(PT(400, 280), 20));  // cut by the corner
    }
    if (kind == SampleKind::Complete) AddTextsAndSymbols(z);
    return dem.ElementCount() - before;
}

// Splits count elements into seven equal runs by kind, k = i·7/count. For count 14, i = 0-1 give
// lines, i = 2-3 arcs, and so on.
size_t BuildBulkDrawing(ZUMEN& z, size_t count) {
    DEM& dem = *z.GetDEM();
    dem.Cur().page = static_cast<uint16_t>(z.GetXPSW()->Page() + 1);
    Attr(dem, 1, 0);
    // The symbol the references place: symbol 1, a square with a diagonal.
    SDB& sdb = *z.GetSDB();
    // Uses the same SDB slot 0 and block 256 as AddSampleSymbolBank but with extent 0..1000, so on
    // one drawing the last caller's values are what slot 0 holds.
    sdb.DefBlocks()[0] = 256;
    sdb.Extents()[0] = SDBEXTENT{0, 0, 1000, 1000};
    const uint16_t def = dem.AppendDefBlk(256);
    POLY sq;
    for (const PT& p : {PT(0, 0), PT(1, 0), PT(1, 1), PT(0, 1)}) sq.Add(p);
    dem.AppendPolygon(def, sq);
    dem.Append(def, LN(0, 0, 1, 1));
    // Height 2 applies to the text run, the strings of kind 4.
    dem.CurStr().Hight(2);
    uint16_t blk = DEM_NO_BLOCK;
    // kind starts at 7, which no k reaches, so the first element always opens a block.
    size_t in_block = 0, kind = 7;
    for (size_t i = 0; i < count; ++i) {
        const size_t k = count ? i * 7 / count : 0;
        // A new block starts when the kind changes or when the current block reaches 60000
        // elements.
        if (k != kind || in_block == 60000) {  // element numbers within a block stay 16-bit
            kind = k;
            dem.Cur().group = k == 5 ? 152 : 0;
            // Kind 4 goes into a type-5 block, kind 5 into a group-152 block of type 152, and all
            // others into type 0.
            blk = dem.AppendBlk(k == 4 ? 5 : k == 5 ? 152 : 0);
            dem.Cur().group = 0;
            in_block = 0;
        }
        // Positions tile a 360 by 240 grid. For example, i = 725 gives x = 25 and y = 22, and the
        // grid repeats after 86400 elements.
        const double x = 20 + static_cast<double>(i % 360), y = 20 + static_cast<double>((i / 360) % 240);
        switch (k) {
            case 0:
                dem.Append(blk, LN(x, y, x + 5, y + 3));
                break;
            case 1:
                dem.AppendArc(blk, ARC3(PT(x + 2, y), PT(x, y + 2), PT(x - 2, y)));
                break;
            case 2:
                dem.AppendCrcl(blk, CRCL(PT(x, y), 1.5));
                break;
            case 3: {
                POLY p;
                for (int n = 0; n < 5; ++n) p.Add(PT(x + n, y + (n % 2)));
                dem.AppendPolyline(blk, p);
                break;
            }
            case 4:
                // For example, i = 4321 writes "No.321".
                dem.AppendStr(blk, PT(x, y), "No." + std::to_string(i % 1000));
                break;
            case 5:
                dem.Append(blk, 256, PT(x, y), 1.5, 0);
                break;
            default: {
                CONTLINE c(8);
                for (int n = 0; n < 5; ++n) c.Add(PT(x + n, y + (n % 2) * 0.5));
                // Heights run from 100 to 149.
                c.height = 100 + static_cast<double>(i % 50);
                dem.Append(blk, c);
            }
        }
        ++in_block;
    }
    // Returns count as given, not a measured count, so the definition elements of block 256 are
    // not included.
    return count;
}
