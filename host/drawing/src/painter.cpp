// The painter's painting passes: each element of the bound store is mapped by
// the pass's matrices and drawn with plain GDI calls (solid black pen, solid
// or no brush, a font of the text's height), so that a metafile DC records it.
// Highlighted elements are painted magenta and an erasing pass paints white.
// Line types, widths, colours and decorations are not painted.
#include <cmath>
#include <string>
#include <vector>

#include "drawing/areafit.h"
#include "drawing/elempaint.h"
#include "drawing/elemstore.h"
#include "win/gdi.h"

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

POINT Dev(const MTRX& m, const PT& p) {
    const PT q = m.Apply(p);
    return POINT{Round(q.x), Round(q.y)};
}

// Highlighted (chosen) elements are painted in this colour on every device.
constexpr COLORREF kChosen = RGB(255, 0, 255);

void Paint(HDC dc, const MTRX& m, const DEMELM& e, bool erase) {
    const double scale = m.D();
    const COLORREF colour = erase ? RGB(255, 255, 255) : e.chosen ? kChosen : RGB(0, 0, 0);
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HGDIOBJ old_pen;
    if (colour == RGB(0, 0, 0)) {
        old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    } else {
        pen = CreatePen(PS_SOLID, 1, colour);
        old_pen = SelectObject(dc, pen);
    }
    const bool filled = e.code == ELM_FPOLYGON || e.code == ELM_FCIRCLE;
    HGDIOBJ fill = GetStockObject(NULL_BRUSH);
    if (filled && colour == RGB(0, 0, 0)) {
        fill = GetStockObject(BLACK_BRUSH);
    } else if (filled) {
        brush = CreateSolidBrush(colour);
        fill = brush;
    }
    const HGDIOBJ old_brush = SelectObject(dc, fill);
    std::vector<POINT> pts;
    for (const PT& p : e.pts) pts.push_back(Dev(m, p));
    switch (e.code) {
        case ELM_LINE:
            if (pts.size() == 2) {
                MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
                LineTo(dc, pts[1].x, pts[1].y);
            }
            break;
        case ELM_RECT:
            if (e.pts.size() == 2) {
                const LN base(e.pts[0], e.pts[1]);
                const double a = base.GetAng() + F_PI / 2;
                const PT n(std::cos(a) * e.size, std::sin(a) * e.size);
                const PT c[4] = {e.pts[0], e.pts[1], e.pts[1] + n, e.pts[0] + n};
                POINT d[4];
                for (int i = 0; i < 4; ++i) d[i] = Dev(m, c[i]);
                Polygon(dc, d, 4);
            }
            break;
        case ELM_POLYLINE:
            if (pts.size() >= 2) Polyline(dc, pts.data(), static_cast<int>(pts.size()));
            break;
        case ELM_POLYGON:
        case ELM_FPOLYGON:
            if (pts.size() >= 2) Polygon(dc, pts.data(), static_cast<int>(pts.size()));
            break;
        case ELM_CIRCLE:
        case ELM_FCIRCLE:
            if (pts.size() == 1) {
                const int r = Round(e.r * scale);
                Ellipse(dc, pts[0].x - r, pts[0].y - r, pts[0].x + r, pts[0].y + r);
            }
            break;
        case ELM_ARC:
        case ELM_PIE:
            if (e.pts.size() == 3) {
                const ARC arc = ARC::From3(e.pts[0], e.pts[1], e.pts[2]);
                if (!arc.IsOK()) break;
                const POINT c = Dev(m, arc.c);
                const int r = Round(arc.r * scale);
                // Drawing coordinates are y up and devices y down, so a
                // counter-clockwise arc stays counter-clockwise as seen.
                auto draw = e.code == ELM_PIE ? Pie : Arc;
                draw(dc, c.x - r, c.y - r, c.x + r, c.y + r, pts[0].x, pts[0].y, pts[2].x, pts[2].y);
            }
            break;
        case ELM_STR:
        case ELM_MEASSTR:
            if (pts.size() == 1 && !e.Text().empty()) {
                const double h = e.code == ELM_STR ? e.Str().Hight() : e.Meas().Size();
                HFONT font = CreateFont(-Round(h * scale), 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0,
                                        0, 0, 0, "ＭＳ 明朝");
                const HGDIOBJ old_font = SelectObject(dc, font);
                const UINT old_align = SetTextAlign(dc, TA_LEFT | TA_BASELINE);
                const bool black = colour == RGB(0, 0, 0);
                const COLORREF old_colour = black ? 0 : SetTextColor(dc, colour);
                TextOut(dc, pts[0].x, pts[0].y, e.Text().c_str(), static_cast<int>(e.Text().size()));
                if (!black) SetTextColor(dc, old_colour);
                SetTextAlign(dc, old_align);
                SelectObject(dc, old_font);
                DeleteObject(font);
            }
            break;
        case ELM_IMAGE: {
            // An image shows as its placement frame.
            const RECTX& r = e.Image().rect;
            POINT d[4] = {Dev(m, PT(r.x1, r.y1)), Dev(m, PT(r.x2, r.y1)), Dev(m, PT(r.x2, r.y2)),
                          Dev(m, PT(r.x1, r.y2))};
            Polygon(dc, d, 4);
            break;
        }
        default:
            break;  // references and data are not painted here
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    if (brush) DeleteObject(brush);
    if (pen) DeleteObject(pen);
}

}  // namespace

void DEMDRW::BeginPaint(const MTRX& pageMatrix, const MTRX& toDevice, HDC__* dc) {
    map_ = pageMatrix;
    map_ *= toDevice;
    pdc_ = dc;
}

void DEMDRW::EndPaint() { pdc_ = nullptr; }

int DEMDRW::DrawBlk(uint16_t block) {
    if (!pdc_ || !dem_) return 0;
    const DEMBLOCK* b = dem_->Block(block);
    if (!b || b->deleted) return 0;
    for (const DEMELM& e : b->elems)
        if (!e.deleted) Paint(pdc_, map_, e, erase_);
    return 1;
}

int DEMDRW::DrawElm(uint32_t element) {
    if (!pdc_ || !dem_) return 0;
    const DEMELM* e = dem_->Elm(element);
    if (!e) return 0;
    Paint(pdc_, map_, *e, erase_);
    return 1;
}

void GetMtrxArea2Area(const RECTX& from, const RECTX& to, MTRX* out) {
    if (!out) return;
    RECTX f = from, t = to;
    f.Sort();
    t.Sort();
    const double sx = F_ISZERO(f.Width()) ? 1.0 : t.Width() / f.Width();
    const double sy = F_ISZERO(f.Height()) ? 1.0 : t.Height() / f.Height();
    // (f.x1, f.y2) -> (t.x1, t.y1); y turns over.
    *out = MTRX(sx, 0, 0, -sy, t.x1 - f.x1 * sx, t.y1 + f.y2 * sy);
}
