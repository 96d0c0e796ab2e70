// EmfConvToDem and its converter TEnhMetaRecordDem: maps the metafile's logical
// coordinates (mapping mode, window and viewport, world transform) into drawing
// coordinates and appends lines, polylines, polygons, circles, arcs and texts
// to one new block. Curves, round rectangles, bitmaps and paths give nothing.
#include "emfconv/EmfConv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawing/pagedevice.h"
#include "owl/window.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

// Passes an offset (dx, dy) through the matrix's DXDY, which changes its arguments in place, and
// returns the pair as a point. It is used for text extents and widths, not positions.
PT DXDY(const MTRX& m, double dx, double dy) {
    m.DXDY(&dx, &dy);
    return {dx, dy};
}

// The half-width rule: while HANKAKU_ACTION exists and HANKAKU_SLEEP does not,
// a single-byte character counts as half a character.
bool HalfWidthRule() { return GlobalFindAtom("HANKAKU_SLEEP") == 0 && GlobalFindAtom("HANKAKU_ACTION") != 0; }

}  // namespace

// Undo is off only while the block is made. The block goes on the page whose number is the page's
// index plus one, in group 0. If AppendBlk gives DEM_NO_BLOCK, that value is what *block receives
// and no flag is set, so EmfConvToDem skips the walk.
TEnhMetaRecordDem::TEnhMetaRecordDem(DEM* d, XPSW* p, HENHMETAFILE emf, const RECTX& device_rect,
                                     unsigned char kind, uint16_t* block)
    : TEnhMetaRecord(emf), dem(d), page(p), area(device_rect), blockOut(block) {
    BaseMapping();
    dem->UndoSwitch(0);
    dem->Cur().page = static_cast<uint16_t>(page->Page() + 1);
    dem->Cur().group = 0;
    *blockOut = dem->AppendBlk(kind);
    if (*blockOut != DEM_NO_BLOCK) dem->SetBlkFlag(*blockOut, BLKFLAG_PAPER);
    dem->UndoSwitch(1);
}

// Sets the base mapping, from the metafile frame onto `area`. xres and yres are hundredths of a
// millimetre per device pixel. For example, 320 mm over 1280 pixels gives 32000 / 1280 = 25, so a
// frame 10000 wide gives w = 400, and an area 200 wide gives sx = 0.5. The matrix shifts by half
// the extent, scales, moves to the area's centre and then goes from device to page.
void TEnhMetaRecordDem::BaseMapping() {
    long xres = 0, yres = 0;
    if (header.szlDevice.cx != 0 && header.szlDevice.cy != 0) {
        xres = static_cast<long>(header.szlMillimeters.cx) * 100 / header.szlDevice.cx;
        yres = static_cast<long>(header.szlMillimeters.cy) * 100 / header.szlDevice.cy;
    }
    // The header gives no usable resolution, so the screen's is used. Integer division can still
    // give 0 when the screen has more pixels than hundredths of a millimetre, hence the fallback
    // to 1.
    if (xres == 0 || yres == 0) {
        HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        const int hres = GetDeviceCaps(screen, HORZRES), vres = GetDeviceCaps(screen, VERTRES);
        xres = hres ? GetDeviceCaps(screen, HORZSIZE) * 100L / hres : 0;
        yres = vres ? GetDeviceCaps(screen, VERTSIZE) * 100L / vres : 0;
        DeleteDC(screen);
        if (xres == 0) xres = 1;  // a screen without sizes: take logical units as they are
        if (yres == 0) yres = 1;
    }
    // The frame's extent in doubles: the difference of two file values may
    // not fit their 32-bit type.
    const double w = (static_cast<double>(header.rclFrame.right) - header.rclFrame.left) / xres;
    const double h = (static_cast<double>(header.rclFrame.bottom) - header.rclFrame.top) / yres;
    // A zero-sized frame keeps scale 1 instead of dividing by zero.
    const double sx = F_ISZERO(w) ? 1.0 : (area.x2 - area.x1) / w;
    const double sy = F_ISZERO(h) ? 1.0 : (area.y2 - area.y1) / h;
    MTRX m;
    m.Move(-w / 2, -h / 2);
    m.Scale(sx, sy);
    m.Move((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);
    m *= DeviceToPage(*page);
    // Both matrices are reset, so any world transform set before this point is dropped.
    baseMatrix = worldMatrix = m;
}

// Every point and size goes through pageMatrix (window and viewport) combined with worldMatrix
// (world transform over the base mapping).
MTRX TEnhMetaRecordDem::Current() const {
    MTRX m = pageMatrix;
    m *= worldMatrix;
    return m;
}

PT TEnhMetaRecordDem::Map(double x, double y) const { return Current().Apply(PT(x, y)); }

int TEnhMetaRecordDem::PlayRecord(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, int handles) {
    return TEnhMetaRecord::PlayRecord(hdc, table, record, handles);
}

// Any mode but MM_HIMETRIC returns to the base mapping. For MM_HIMETRIC the frame, also in
// hundredths of a millimetre, is mapped directly. The frame's x centre and the logical y
// −(top+bottom)/2 reach the origin, and y is mirrored because HIMETRIC y runs upward. Scaling then
// fits the frame into the area: a frame 10000 wide over an area 200 wide gives 0.02.
void TEnhMetaRecordDem::OnSetMapMode(int mode) {
    if (mode != MM_HIMETRIC) {
        BaseMapping();
        return;
    }
    const RECTL& f = header.rclFrame;
    const double left = f.left, top = f.top, right = f.right, bottom = f.bottom;
    const double w = right - left, h = bottom - top;
    const double sx = F_ISZERO(w) ? 1.0 : (area.x2 - area.x1) / w;
    const double sy = F_ISZERO(h) ? 1.0 : (area.y2 - area.y1) / h;
    MTRX m;
    m.Move(-(left + right) / 2.0, (top + bottom) / 2.0);
    m.YMirror(0);
    m.Scale(sx, sy);
    m.Move((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);
    m *= DeviceToPage(*page);
    baseMatrix = worldMatrix = m;
}

namespace {
// A transform with a coefficient that is not a number or infinite would turn
// every later point into one; such a record is ignored, as the DC ignores it.
bool Finite(const XFORM& x) {
    return std::isfinite(x.eM11) && std::isfinite(x.eM12) && std::isfinite(x.eM21) && std::isfinite(x.eM22) &&
           std::isfinite(x.eDx) && std::isfinite(x.eDy);
}
}  // namespace

// Replaces the world transform rather than composing with the previous one; the base mapping stays
// beneath it.
void TEnhMetaRecordDem::OnSetWorldTransform(const XFORM* x) {
    if (!Finite(*x)) return;
    worldMatrix = MTRX(x->eM11, x->eM12, x->eM21, x->eM22, x->eDx, x->eDy);
    worldMatrix *= baseMatrix;
}

void TEnhMetaRecordDem::OnModifyWorldTransform(const XFORM* x, DWORD mode) {
    // Identity returns to the base mapping. Other modes than left or right multiply, and
    // transforms that are not finite, change nothing.
    if (mode == MWT_IDENTITY) {
        worldMatrix = baseMatrix;
        return;
    }
    if ((mode != MWT_LEFTMULTIPLY && mode != MWT_RIGHTMULTIPLY) || !Finite(*x)) return;
    MTRX m;
    m.Scale(x->eM11, x->eM22);
    m.Turn(0);
    if (mode == MWT_RIGHTMULTIPLY) m = ~m;
    m *= baseMatrix;
    worldMatrix = m;
}

// Only stored here: the new origin takes effect at the next viewport-origin or extent record, each
// of which rebuilds pageMatrix.
void TEnhMetaRecordDem::OnSetWindowOrg(const POINTL* p) { windowOrg = *p; }
void TEnhMetaRecordDem::OnSetViewportOrg(const POINTL* p) {
    viewportOrg = *p;
    RebuildPageMatrix();
}
void TEnhMetaRecordDem::OnSetWindowExt(const SIZEL* s) {
    windowExt = *s;
    RebuildPageMatrix();
}
void TEnhMetaRecordDem::OnSetViewportExt(const SIZEL* s) {
    viewportExt = *s;
    RebuildPageMatrix();
}

// The window origin goes to zero, the extents' ratio scales, and then the viewport origin is
// added. The scale applies only when all four extents are nonzero and they differ. For example,
// window extent 1000, viewport extent 500 and window origin 100 take logical x 300 to (300 − 100)
// × 0.5 = 100, plus the viewport origin.
void TEnhMetaRecordDem::RebuildPageMatrix() {
    MTRX m;
    m.Move(-windowOrg.x, -windowOrg.y);
    const bool all = windowExt.cx && windowExt.cy && viewportExt.cx && viewportExt.cy;
    if (all && (windowExt.cx != viewportExt.cx || windowExt.cy != viewportExt.cy))
        m.Scale(static_cast<double>(viewportExt.cx) / windowExt.cx, static_cast<double>(viewportExt.cy) / windowExt.cy);
    m.Move(viewportOrg.x, viewportOrg.y);
    pageMatrix = m;
}

// currentPoint is kept in drawing coordinates, already mapped.
void TEnhMetaRecordDem::OnMoveTo(const POINTL* p) { currentPoint = Map(p->x, p->y); }

// The current point advances even if the store refuses the line.
void TEnhMetaRecordDem::OnLineTo(const POINTL* p) {
    const PT to = Map(p->x, p->y);
    CountRefused(dem->Append(Block(), LN(currentPoint, to)));
    currentPoint = to;
}

// Fewer than two points give nothing. PolylineTo starts from the current point, which is why
// capacity is count + 1, and leaves the current point at its last point. A polygon is filled only
// while the selected brush is solid.
template <class P>
void TEnhMetaRecordDem::AddPoly(const P* pts, size_t count, Kind kind) {
    if (count < 2) return;
    POLY poly(count + 1);
    if (kind == Kind::PolylineTo) poly.Add(currentPoint);
    for (size_t i = 0; i < count; ++i) poly.Add(Map(pts[i].x, pts[i].y));
    if (kind == Kind::PolylineTo) currentPoint = poly[poly.Count() - 1];
    if (kind == Kind::Polygon) {
        if (SolidBrush()) CountRefused(dem->AppendFPolygon(Block(), poly));
        else CountRefused(dem->AppendPolygon(Block(), poly));
    } else {
        CountRefused(dem->AppendPolyline(Block(), poly));
    }
}

// Counts are summed in 64 bits so that a record's counts cannot overflow the total. Each part
// becomes its own element. A part with fewer than two points is skipped but its points are still
// stepped over: counts {3, 1, 4} use points 0–2, skip 3 and use 4–7.
template <class R, class P>
void TEnhMetaRecordDem::AddPolyPoly(const R* r, const P* pts, Kind kind) {
    uint64_t total = 0;
    for (DWORD i = 0; i < r->nPolys; ++i) total += r->aPolyCounts[i];
    if (total < 2) return;
    size_t at = 0;
    for (DWORD i = 0; i < r->nPolys; ++i) {
        const DWORD n = r->aPolyCounts[i];
        if (n >= 2) AddPoly(pts + at, n, kind);
        at += n;
    }
}

void TEnhMetaRecordDem::OnPolygon(const EMRPOLYLINE* r) { AddPoly(r->aptl, r->cptl, Kind::Polygon); }
void TEnhMetaRecordDem::OnPolyline(const EMRPOLYLINE* r) { AddPoly(r->aptl, r->cptl, Kind::Polyline); }
void TEnhMetaRecordDem::OnPolylineTo(const EMRPOLYLINETO* r) { AddPoly(r->aptl, r->cptl, Kind::PolylineTo); }
void TEnhMetaRecordDem::OnPolygon16(const EMRPOLYLINE16* r) { AddPoly(r->apts, r->cpts, Kind::Polygon); }
void TEnhMetaRecordDem::OnPolyline16(const EMRPOLYLINE16* r) { AddPoly(r->apts, r->cpts, Kind::Polyline); }
void TEnhMetaRecordDem::OnPolylineTo16(const EMRPOLYLINETO16* r) { AddPoly(r->apts, r->cpts, Kind::PolylineTo); }
// The points of a poly-poly record follow straight after its nPolys counts.
void TEnhMetaRecordDem::OnPolyPolyline(const EMRPOLYPOLYLINE* r) {
    AddPolyPoly(r, reinterpret_cast<const POINTL*>(r->aPolyCounts + r->nPolys), Kind::Polyline);
}
void TEnhMetaRecordDem::OnPolyPolygon(const EMRPOLYPOLYGON* r) {
    AddPolyPoly(r, reinterpret_cast<const POINTL*>(r->aPolyCounts + r->nPolys), Kind::Polygon);
}
void TEnhMetaRecordDem::OnPolyPolyline16(const EMRPOLYPOLYLINE16* r) {
    AddPolyPoly(r, reinterpret_cast<const POINTS*>(r->aPolyCounts + r->nPolys), Kind::Polyline);
}
void TEnhMetaRecordDem::OnPolyPolygon16(const EMRPOLYPOLYGON16* r) {
    AddPolyPoly(r, reinterpret_cast<const POINTS*>(r->aPolyCounts + r->nPolys), Kind::Polygon);
}

// The box's four corners become a polygon, so a rectangle is filled under the same solid-brush
// rule.
void TEnhMetaRecordDem::OnRectangle(const EMRRECTANGLE* r) {
    const RECTL& b = r->rclBox;
    const POINTL corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    AddPoly(corners, 4, Kind::Polygon);
}

// The radius comes from the box's width alone, so an ellipse becomes a circle. For example, a box
// 100 wide under an x scale of 0.5 gives radius 25.
void TEnhMetaRecordDem::OnEllipse(const EMRELLIPSE* r) {
    const RECTL& b = r->rclBox;
    const double radius = std::abs(static_cast<double>(b.right) - b.left) / 2 * Current().XScale();
    if (F_ISZERO(radius)) return;
    const CRCL c(Map((static_cast<double>(b.left) + b.right) / 2, (static_cast<double>(b.top) + b.bottom) / 2),
                 radius);
    if (!c.IsOK()) return;
    if (SolidBrush()) CountRefused(dem->AppendFCrcl(Block(), c));
    else CountRefused(dem->AppendCrcl(Block(), c));
}

// Only near-circular boxes are taken: width and height may differ by at most 2 logical units.
// Start and end are moved onto the circle along the ray from the centre. ArcTo first draws a line
// from the current point to the start, and it leaves the current point at the end, even when no
// arc follows. Equal start and end points give an unfilled full circle.
void TEnhMetaRecordDem::AddArc(const EMRARC* r) {
    const RECTL& b = r->rclBox;
    const double w = std::abs(static_cast<double>(b.right) - b.left);
    const double h = std::abs(static_cast<double>(b.bottom) - b.top);
    if (std::abs(w - h) > 2) return;
    const double radius = w / 2 * Current().XScale();
    if (F_ISZERO(radius)) return;
    const PT c = Map((static_cast<double>(b.left) + b.right) / 2, (static_cast<double>(b.top) + b.bottom) / 2);
    PT s = LN(c, Map(r->ptlStart.x, r->ptlStart.y)).GetPtByOfs(radius);
    PT e = LN(c, Map(r->ptlEnd.x, r->ptlEnd.y)).GetPtByOfs(radius);
    if (r->emr.iType == EMR_ARCTO) {
        CountRefused(dem->Append(Block(), LN(currentPoint, s)));
        currentPoint = e;
    }
    if (r->ptlStart.x == r->ptlEnd.x && r->ptlStart.y == r->ptlEnd.y) {
        const CRCL full(c, radius);
        if (full.IsOK()) CountRefused(dem->AppendCrcl(Block(), full));
        return;
    }
    // Arcs are stored counterclockwise, so a clockwise direction swaps the ends.
    if (arcDirection != AD_COUNTERCLOCKWISE) std::swap(s, e);
    const ARC3 arc(ARC(c, radius, LN(c, s).GetAng(), LN(c, e).GetAng()));
    if (!arc.IsOK()) return;
    if (r->emr.iType == EMR_PIE) CountRefused(dem->AppendPieArc(Block(), arc));
    else CountRefused(dem->AppendArc(Block(), arc));
    // A chord is the arc plus the line closing its two ends.
    if (r->emr.iType == EMR_CHORD) CountRefused(dem->Append(Block(), LN(s, e)));
}

void TEnhMetaRecordDem::OnArc(const EMRARC* r) { AddArc(r); }
void TEnhMetaRecordDem::OnChord(const EMRCHORD* r) { AddArc(r); }
void TEnhMetaRecordDem::OnArcTo(const EMRARCTO* r) { AddArc(r); }
void TEnhMetaRecordDem::OnPie(const EMRPIE* r) { AddArc(r); }
// Stored as given; AddArc treats any value other than AD_COUNTERCLOCKWISE as clockwise.
void TEnhMetaRecordDem::OnSetArcDirection(const EMRSETARCDIRECTION* r) {
    arcDirection = static_cast<int>(r->iArcDirection);
}

void TEnhMetaRecordDem::OnText(const POINTL* ref, UINT align, const SIZE* extent, const char* text, int length) {
    const MTRX m = Current();
    PT p = m.Apply(PT(ref->x, ref->y));
    const PT dx = DXDY(m, extent->cx - 1.0, extent->cy - 1.0);
    // A text with zero height gives nothing.
    if (extent->cy == 0) return;
    // Counted in halves so that one single-byte character never counts as zero.
    double count = length;
    // The character count here is a number of full-width units. For example, CharCount 4 and
    // HalfWidthCount 6 give doubles 2 and singles 2, so count 3. Without the rule, count is the
    // byte length.
    if (HalfWidthRule()) {
        const std::string s(text);
        const double doubles = static_cast<double>(sjis::HalfWidthCount(s)) - static_cast<double>(sjis::CharCount(s));
        const double singles = static_cast<double>(sjis::CharCount(s)) - doubles;
        count = doubles + singles / 2.0;
    }
    if (count <= 0) return;
    // Each character's width is the extent divided by the count, capped at twice the font's
    // lfWidth when that is set.
    double w = extent->cx / count;
    if (font.lfWidth != 0) w = std::min(w, 2.0 * font.lfWidth);
    const PT wh = DXDY(m, w, extent->cy);
    const double wd = std::abs(wh.x), hd = std::abs(wh.y);
    if (F_ISZERO(hd)) return;

    // TA_CENTER contains the TA_RIGHT bit and TA_BASELINE contains the TA_BOTTOM bit, so center
    // and baseline must be tested first. Horizontal gives 0, 1 or 2; vertical gives 0 for bottom,
    // 4 for baseline or 8 for top.
    uint8_t code = (align & TA_CENTER) == TA_CENTER ? 1 : (align & TA_RIGHT) ? 2 : 0;
    code |= (align & TA_BASELINE) == TA_BASELINE ? 4 : (align & TA_BOTTOM) ? 0 : 8;
    // With TA_UPDATECP, the text sits at the current point, and the current point moves to the
    // mapped reference point.
    if (align & TA_UPDATECP) {
        p = currentPoint;
        OnMoveTo(ref);
    }
    double space = 0;
    // The gap between characters is never negative. For example, an extent 100 wide with 5
    // characters of width 16 gives (100 − 80) / 4 = 5.
    if (length > 1) space = std::max(0.0, (std::abs(dx.x) - length * wd) / (length - 1));

    // strnlen bounds the face name when it fills the array without a terminator.
    const std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    GENESTR& g = dem->CurStr();
    // The upper two bits of the current string font are kept. Bit 1 is set for a 明朝 face and 0x30
    // for italic; a face containing '@' sets control bit 0x10.
    uint8_t f = static_cast<uint8_t>(g.Font() & 0xC0);
    if (sjis::Find(face, "明朝") != std::string::npos) f |= 1;
    if (font.lfItalic) f |= 0x30;
    g.Font(f);
    uint8_t ctrl = code;
    if (sjis::Find(face, '@') != std::string::npos) ctrl |= 0x10;
    g.Ctrl(ctrl);
    // Width and spacing are stored as ratios of the height.
    g.Hight(hd);
    g.Width(wd / hd);
    g.Space(space / hd);
    CountRefused(dem->AppendStr(Block(), p, text));
}

// Called with each result from the store: DEM_NO_ELEMENT means the element was refused, and it is
// counted into leftOut.
void TEnhMetaRecordDem::CountRefused(uint32_t element) {
    if (element == DEM_NO_ELEMENT) ++leftOut;
}

// The area is taken to device coordinates, ordered, and truncated to LONG for the walk's bounds.
// An unreadable file makes no block. The converter lives in its own scope, so it is gone before
// the metafile it walks is deleted. An exception returns whatever block number was already stored.
extern "C" int EmfConvToDem(DEM* dem, XPSW* page, const char* path, unsigned char kind, const RECTX& area) {
    uint16_t block = DEM_NO_BLOCK;
    try {
        if (!dem || !page || !path) return DEM_NO_BLOCK;
        const MTRX to_device = PageToDevice(*page);
        const PT a = to_device.Apply(PT(area.x1, area.y1)), b = to_device.Apply(PT(area.x2, area.y2));
        RECTX device(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        device.Sort();
        const RECT bounds{static_cast<LONG>(device.x1), static_cast<LONG>(device.y1), static_cast<LONG>(device.x2),
                          static_cast<LONG>(device.y2)};
        HENHMETAFILE emf = GetEnhMetaFile(path);
        if (!emf) return DEM_NO_BLOCK;  // no readable metafile: no block
        {
            TEnhMetaRecordDem conv(dem, page, emf, device, kind, &block);
            if (block != DEM_NO_BLOCK) {
                HDC mem = CreateCompatibleDC(nullptr);
                conv.Enumerate(mem, &bounds);
                DeleteDC(mem);
            }
            // The block keeps what its element numbers can tell apart; the
            // user learns that the picture came over in part.
            if (conv.leftOut > 0) {
                const std::string text = "変換した要素が1つのブロックに入りきらないため、" +
                                         std::to_string(conv.leftOut) + "個の要素は変換できませんでした。";
                MessageBox(page->Parent() ? page->Parent()->GetHandle() : nullptr, text.c_str(), nullptr,
                           MB_ICONEXCLAMATION);
            }
        }
        DeleteEnhMetaFile(emf);
    } catch (...) {
        return block;
    }
    return block;
}
