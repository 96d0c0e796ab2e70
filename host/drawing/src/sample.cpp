// The sample drawings: a small fixed set of figures and a bulk drawing.
#include "drawing/sample.h"

#include <cmath>

#include "drawing/zumen.h"

namespace {

void Attr(DEM& dem, uint8_t layer, uint8_t color, uint8_t width = 0, uint8_t lntype = 0) {
    dem.Cur().layer = layer;
    dem.Cur().color = color;
    dem.Cur().width = width;
    dem.Cur().lntype = lntype;
}

POLY Poly(std::initializer_list<PT> pts) {
    POLY p;
    for (const PT& q : pts) p.Add(q);
    return p;
}

}  // namespace

size_t BuildSampleDrawing(ZUMEN& z, SampleKind kind) {
    DEM& dem = *z.GetDEM();
    const size_t before = dem.ElementCount();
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
    dem.AppendArc(arcs, ARC3(PT(250, 100), PT(200, 150), PT(150, 100)));
    dem.AppendArc(arcs, ARC3(PT(300, 50), PT(321.213203, 58.786797), PT(330, 80)));
    dem.AppendCrcl(arcs, CRCL(PT(200, 200), 30));
    Attr(dem, 3, 4);
    dem.AppendFCrcl(arcs, CRCL(PT(330, 200), 12.5));
    // Polylines.
    const uint16_t polys = dem.AppendBlk(4);
    Attr(dem, 4, 5, 2);
    dem.AppendPolyline(polys, Poly({PT(30, 200), PT(60, 230), PT(90, 200), PT(120, 230)}));
    dem.AppendPolyline(polys, Poly({PT(250, 150), PT(280, 150), PT(280, 180), PT(250, 180), PT(250, 150)}));
    if (kind == SampleKind::Everything) {
        const uint16_t more = dem.AppendBlk(0);
        Attr(dem, 5, 3, 1, 1);
        dem.Append(more, LN(20, 120, 180, 120));  // dashed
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
    return dem.ElementCount() - before;
}

size_t BuildBulkDrawing(ZUMEN& z, size_t count) {
    DEM& dem = *z.GetDEM();
    dem.Cur().page = static_cast<uint16_t>(z.GetXPSW()->Page() + 1);
    Attr(dem, 1, 0);
    uint16_t blk = dem.AppendBlk(0);
    size_t in_block = 0;
    for (size_t i = 0; i < count; ++i) {
        if (in_block == 60000) {  // element numbers within a block stay 16-bit
            blk = dem.AppendBlk(0);
            in_block = 0;
        }
        const double x = 20 + static_cast<double>(i % 360), y = 20 + static_cast<double>((i / 360) % 240);
        switch (count ? i * 4 / count : 0) {
            case 0:
                dem.Append(blk, LN(x, y, x + 5, y + 3));
                break;
            case 1:
                dem.AppendArc(blk, ARC3(PT(x + 2, y), PT(x, y + 2), PT(x - 2, y)));
                break;
            case 2:
                dem.AppendCrcl(blk, CRCL(PT(x, y), 1.5));
                break;
            default: {
                POLY p;
                for (int k = 0; k < 5; ++k) p.Add(PT(x + k, y + (k % 2)));
                dem.AppendPolyline(blk, p);
            }
        }
        ++in_block;
    }
    return count;
}
