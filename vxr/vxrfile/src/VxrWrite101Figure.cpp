// The VXR 1.01 writer's figure section: the walk over groups, blocks and
// elements, the visibility filters, the attribute records of an element, the
// clipping helpers and the writers of the plain figures (plot points, lines,
// arrows, rectangles, circles, arcs, sectors, polylines, splines).
#include <algorithm>
#include <cmath>

#include "drawing/elempaint.h"
#include "vxr/figure.h"
#include "vxr/text.h"
#include "vxrwrite101.h"

namespace vxrfile101 {

namespace {

// Number n of a conversion table (entry 1 first); 0 for 0 and for numbers
// past the table's end.
template <typename Table>
uint16_t Convert(const Table& t, unsigned n) {
    // The table is read with n counted from 1: for a table {5, 7}, n = 2 gives 7, while n = 0 or n
    // = 3 gives 0 rather than reading past the end.
    if (n == 0 || n > t.size()) return 0;
    return static_cast<uint16_t>(t[n - 1]);
}

}  // namespace

// Inside a symbol's expansion no block counts as a paper block, so the symbol's points are never
// taken back through the paper matrix.
bool PaperBlock(uint16_t blk) {
    const State& s = S();
    return !s.symbol && (s.drawing->GetDEM()->GetBlkFlag(blk) & BLKFLAG_PAPER);
}

// Points of a paper block go first through the inverse paper matrix, then through m. The result is
// a fresh vector, so it stays valid across later calls that reuse the shared point buffer.
std::vector<PT> MapPts(uint16_t blk, std::span<const PT> pts, const MTRX& m) {
    const bool paper = PaperBlock(blk);
    std::vector<PT> out;
    out.reserve(pts.size());
    for (const PT& p : pts) out.push_back(m.Apply(paper ? S().paper_inv.Apply(p) : p));
    return out;
}

// Each of these maps a 1-based number through its table in the write conditions; a number past the
// table gives 0.
uint16_t ChgPenNo(unsigned n) { return Convert(S().cond->pen, n); }
uint16_t ChgPltNo(unsigned n) { return Convert(S().cond->mark, n); }
uint16_t ChgSymNo(unsigned n) { return Convert(S().cond->symb, n); }
uint16_t ChgSlnNo(unsigned n) { return Convert(S().cond->sln, n); }

// A length's scale: the determinant-like factor of m, times that of the inverse paper matrix for
// paper blocks. With m.D() = 2 and paper_inv.D() = 0.5, a radius of 3 becomes 3.
double MapLen(uint16_t blk, const MTRX& m) { return m.D() * (PaperBlock(blk) ? S().paper_inv.D() : 1.0); }

namespace {

// The mapped points and the clipped pieces of the element being written:
// their memory is kept from one element to the next. No writer below
// writes another element while it holds them.
std::vector<PT> g_pts;
// The circle and arc writers clip into this vector; each clip call empties or reassigns it first.
std::vector<ARC> g_pieces;

// The returned reference is to g_pts and holds only until the next call. Callers finish with one
// element's points before another element is mapped.
const std::vector<PT>& MappedPts(uint16_t blk, std::span<const PT> pts, const MTRX& m) {
    const bool paper = PaperBlock(blk);
    g_pts.clear();
    for (const PT& p : pts) g_pts.push_back(m.Apply(paper ? S().paper_inv.Apply(p) : p));
    return g_pts;
}

}  // namespace

// ARC3 turns the clipped piece into the start, middle and end points the ARC record takes.
int WriteArc3(const ARC& a) {
    const ARC3 t(a);
    return WriteArc(t.s, t.m, t.e);
}

// POLYS, the points (the first again when closed), POLYE; the coordinate
// lines never take the pattern prefix.
int WritePolyGroup(const std::vector<PT>& p, bool closed) {
    // A failing line stops the group at once: the caller's 0 ends the whole write.
    if (!WritePolyS()) return 0;
    for (const PT& q : p)
        if (!WriteCoord(q)) return 0;
    // A closed group repeats its first point. An empty group writes just POLYS and POLYE.
    if (closed && !p.empty() && !WriteCoord(p[0])) return 0;
    return WritePolyE();
}

namespace {

// One LINE per pair of consecutive points (and the closing pair when
// closed), each clipped.
int WriteEdges(const std::vector<PT>& p, bool closed) {
    // Callers pass at least two points. Closed, three points give edges 0-1, 1-2 and 2-0 (the
    // modulo wraps the last); open, they give 0-1 and 1-2.
    const size_t n = closed ? p.size() : p.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        LN ln(p[i], p[(i + 1) % p.size()]);
        // An edge wholly outside the clip rectangle is skipped, not counted as a failure.
        if (ClipLine101(ln) && !WriteLine(ln.p1, ln.p2)) return 0;
    }
    return 1;
}

int WritePlt101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr101(e, with_layer)) return 0;
    const std::vector<PT>& p = MappedPts(blk, e.pts, m);
    if (p.empty() || !PointInRect101(p[0])) return 1;
    const PT c = p[0];
    return WriteLine(PT(c.x + 0.01, c.y), PT(c.x - 0.01, c.y)) &&
           WriteLine(PT(c.x, c.y + 0.01), PT(c.x, c.y - 0.01));
}

// Only the first two points are used; the segment is clipped before it is written.
int WriteLn101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr101(e, with_layer)) return 0;
    const std::vector<PT>& p = MappedPts(blk, e.pts, m);
    if (p.size() < 2) return 1;
    LN ln(p[0], p[1]);
    if (!ClipLine101(ln)) return 1;
    return WriteLine(ln.p1, ln.p2);
}

// Arrow heads are SUNPO records whose YKIND and YPOS come from the two end flags. The results of
// the YSIZE, YPOS and YKIND writes are not checked, only those of SUNPO and LINE.
int WriteArw101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    const State& s = S();
    if (!WriteAttr101(e, with_layer)) return 0;
    const std::vector<PT>& p = MappedPts(blk, e.pts, m);
    if (p.size() < 2) return 1;
    LN ln(p[0], p[1]);
    if (!ClipLine101(ln)) return 1;
    const int k1 = ArwFlgToYkind(e.flag1), k2 = ArwFlgToYkind(e.flag2);
    const int m1 = ArwFlgToLnMode(e.flag1), m2 = ArwFlgToLnMode(e.flag2);
    WriteYSize(k1 == 2 ? s.arrow_r2 : s.arrow_size);
    // Both ends in mode 1 give a single SUNPO over the whole segment, with position 3 and the
    // first end's kind.
    if (m1 == 1 && m2 == 1) {
        WriteYPos(3);
        WriteYKind(static_cast<uint16_t>(k1));
        return WriteSunpo(ln.p1, ln.p2);
    }
    // Each head's SUNPO runs from a point pushed 2.5 arrow sizes past its end. With arrow size 2
    // and a segment of length 10, pa lies at offset -5 and pb at offset 15.
    const double ext = 2.5 * s.arrow_size;
    const PT pa = ln.GetPtByOfs(-ext), pb = ln.GetPtByOfs(ln.Length() + ext);
    if (k1 != 0) {
        WriteYPos(2);
        WriteYKind(static_cast<uint16_t>(k1));
        if (!WriteSunpo(pa, ln.p1)) return 0;
    }
    if (k2 != 0) {
        WriteYPos(1);
        WriteYKind(static_cast<uint16_t>(k2));
        if (!WriteSunpo(ln.p2, pb)) return 0;
    }
    // The segment itself is drawn only when the first end's mode is 2.
    if (m1 == 2) return WriteLine(ln.p1, ln.p2);
    return 1;
}

// Corners outside the clip rectangle are dropped rather than clipped. The order 0,1,2,3,0 closes
// the outline on its first corner.
int WriteRectang101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr101(e, with_layer)) return 0;
    PT c[4];
    if (!RectangCorners(e, c)) return 1;
    const std::vector<PT> p = MapPts(blk, std::vector<PT>(c, c + 4), m);
    if (!WritePolyS()) return 0;
    for (int i : {0, 1, 2, 3, 0})
        if (PointInRect101(p[static_cast<size_t>(i)]) && !WriteCoord(p[static_cast<size_t>(i)])) return 0;
    return WritePolyE();
}

// The radius is scaled with MapLen. ClipCircle101's result chooses the case: a value in
// [CLIP_INSIDE, CLIP_PIECES) writes the whole circle, and a value in the next band writes r -
// CLIP_PIECES arcs.
int WriteCrcl101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer, bool filled) {
    if (!WriteAttr101(e, with_layer)) return 0;
    const std::vector<PT>& p = MappedPts(blk, e.pts, m);
    if (p.empty()) return 1;
    const CRCL c(p[0], e.r * MapLen(blk, m));
    std::vector<ARC>& pieces = g_pieces;
    const int r = ClipCircle101(c, pieces);
    if (r >= CLIP_INSIDE && r < CLIP_PIECES) return filled ? WritePCir(c.c, c.r) : WriteCir(c.c, c.r);
    // The piece count is also bounded by the vector's size.
    if (r >= CLIP_PIECES && r < CLIP_PIECES + CLIP_INSIDE)
        for (size_t i = 0; i < pieces.size() && i < static_cast<size_t>(r - CLIP_PIECES); ++i)
            if (!WriteArc3(pieces[i])) return 0;
    return 1;
}

int WriteArc101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr101(e, with_layer)) return 0;
    const std::vector<PT>& p = MappedPts(blk, e.pts, m);
    if (p.size() < 3) return 1;
    // Three points that make no valid arc leave the element with only its attribute records.
    const ARC arc = ARC::From3(p[0], p[1], p[2]);
    if (!arc.IsOK()) return 1;
    std::vector<ARC>& pieces = g_pieces;
    const int n = ClipArc101(arc, pieces);
    // An arc left whole keeps its own three points.
    if (n == 1 && pieces[0].sa == arc.sa && pieces[0].ea == arc.ea && pieces[0].r == arc.r)
        return WriteArc(p[0], p[1], p[2]);
    for (int i = 0; i < n && i < static_cast<int>(pieces.size()); ++i)
        if (!WriteArc3(pieces[static_cast<size_t>(i)])) return 0;
    return 1;
}

// A sector is written only when its first point lies inside the clip rectangle: the arc, then two
// radii from the centre to the first and last points, none of them clipped.
int WritePiArc101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr101(e, with_layer)) return 0;
    const std::vector<PT>& p = MappedPts(blk, e.pts, m);
    if (p.size() < 3 || !PointInRect101(p[0])) return 1;
    const ARC arc = ARC::From3(p[0], p[1], p[2]);
    if (!arc.IsOK()) return 1;
    return WriteArc(p[0], p[1], p[2]) && WriteLine(arc.c, p[0]) && WriteLine(arc.c, p[2]);
}

// Only when every point lies inside (always so without clipping) does the figure go out as one
// POLYS group. Otherwise it is written as clipped LINE edges.
int WritePoly101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer, bool closed) {
    if (!WriteAttr101(e, with_layer)) return 0;
    const std::vector<PT>& p = MappedPts(blk, e.pts, m);
    if (p.size() < 2) return 1;
    if (std::all_of(p.begin(), p.end(), [](const PT& q) { return PointInRect101(q) != 0; }))
        return WritePolyGroup(p, closed);
    return WriteEdges(p, closed);
}

// Points per span of a spline's curve, as the host draws it.
constexpr int kSplineDivisions = 8;

// The curve is made with 8 points per span. When any control point lies outside, or no curve can
// be made, the open edges of the control points are written, even for a closed spline.
int WriteSpline101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr101(e, with_layer)) return 0;
    const std::vector<PT>& p = MappedPts(blk, e.pts, m);
    if (p.size() < 2) return 1;
    std::vector<PT> curve;
    // The curve is made before POLYS is written; a spline without a curve is
    // written by the edges of its control points.
    if (!std::all_of(p.begin(), p.end(), [](const PT& q) { return PointInRect101(q) != 0; }) ||
        !SplineCurve(p, e.closed, kSplineDivisions, curve))
        return WriteEdges(p, false);
    return WritePolyGroup(curve, e.closed);
}

}  // namespace

// The circle becomes two half arcs before any mapping. Centre (0,0) and r = 1 give
// (1,0),(0,1),(-1,0), then (-1,0),(0,-1),(1,0). WriteArc101 maps and clips each one.
int WritePatternFCircle101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (e.pts.empty()) return 1;
    const PT c = e.pts[0];
    const double r = e.r;
    DEMELM half = e;
    half.code = ELM_ARC;
    half.pts = {PT(c.x + r, c.y), PT(c.x, c.y + r), PT(c.x - r, c.y)};
    if (!WriteArc101(blk, half, m, with_layer)) return 0;
    half.pts = {PT(c.x - r, c.y), PT(c.x, c.y - r), PT(c.x + r, c.y)};
    return WriteArc101(blk, half, m, with_layer);
}

// Without clipping every line is kept unchanged.
int ClipLine101(LN& ln) { return S().clip ? CLIP(ln, S().rect) : 1; }

int PointInRect101(const PT& p) { return !S().clip || ISIN(p, S().rect) ? 1 : 0; }

// The vector is emptied first, so a circle left whole never sees the pieces of an earlier element.
int ClipCircle101(const CRCL& c, std::vector<ARC>& pieces) {
    pieces.clear();
    if (!S().clip) return CLIP_INSIDE;
    return CLIPCRCL(c, S().rect, pieces);
}

// The result is the number of pieces. It is 1 with the arc itself when clipping is off or the arc
// lies inside, and 0 when nothing of it remains.
int ClipArc101(const ARC& a, std::vector<ARC>& pieces) {
    if (!S().clip) {
        pieces.assign(1, a);
        return 1;
    }
    const int r = CLIPARC(a, S().rect, pieces);
    if (r >= CLIP_INSIDE && r < CLIP_PIECES) {
        pieces.assign(1, a);
        return 1;
    }
    if (r >= CLIP_PIECES && r < CLIP_PIECES + CLIP_INSIDE) return r - CLIP_PIECES;
    return 0;
}

// In a symbol every element takes the symbol's pen. Otherwise the width or the colour (as the
// conditions choose) plus 1 indexes the pen table: colour 3 gives entry 4.
uint16_t ElementPen(const DEMELM& e) {
    const State& s = S();
    if (s.symbol) return s.sym_pen;
    // The oldest writer writes the pen number as it is.
    if (s.oldest) return static_cast<uint16_t>((s.pen_by_width ? e.attr.width : e.attr.color) + 1u);
    const unsigned n = (s.cond->pen_by_width ? e.attr.width : e.attr.color) + 1u;
    return ChgPenNo(n);
}

int WriteAttr101(const DEMELM& e, int with_layer) {
    State& s = S();
    // Layers go to 1..16. Layer 20 becomes 3, and both 0 and 17 become 1.
    const int l = e.attr.layer % 17;
    const uint16_t layer = static_cast<uint16_t>(l == 0 ? 1 : l);
    if (with_layer && !WriteSou(layer)) return 0;
    if (!WritePen(ElementPen(e))) return 0;
    // Line types 1..7 choose a SEN kind and the pitches of their row. Types 1, 2-3, 4-5 and 6-7
    // give kinds 1, 2, 3 and 4; any other type gives kind 0 with no pitches.
    const int st = e.attr.lntype;
    if (st == 1) return WriteSen(1, s.pitch[1][0], s.pitch[1][1]);
    if (st == 2 || st == 3) return WriteSen(2, s.pitch[st][0], s.pitch[st][1]);
    if (st == 4 || st == 5) return WriteSen(3, s.pitch[st][0], s.pitch[st][1], s.pitch[st][2]);
    if (st == 6 || st == 7) return WriteSen(4, s.pitch[st][0], s.pitch[st][1], s.pitch[st][2]);
    return WriteSenKind(0);
}

// An element is shown only when bit 2 is set in its layer, width and colour switches. The colour
// switch is indexed one past the colour.
bool ShownElm101(const DEMELM& e) {
    if (e.undo_deleted || e.deleted || !e.displayable) return false;
    DEMDRW* drw = S().drawing->GetDEMDRW();
    return (drw->LayerSw()[e.attr.layer] & 2) && (drw->WidthSw()[e.attr.width] & 2) &&
           (drw->ColorSw()[static_cast<size_t>(e.attr.color) + 1] & 2);
}

int WriteElm101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    State& s = S();
    if (!ShownElm101(e)) return 1;
    // Type 2 output leaves out layer 0 and layers above 16.
    if (s.type == 2 && (e.attr.layer == 0 || e.attr.layer > 16)) return 1;
    // A number that is not finite has no decimal form: the figure is left
    // out and counted rather than written with zeros (at the origin).
    if (!vxr::FiniteFigure(e, m, PaperBlock(blk) ? &s.paper_inv : nullptr)) {
        ++s.left_out;
        return 1;
    }
    // WriteLineVol's log names this figure when one of its lines is too long.
    s.figure_blk = blk;
    s.figure = &e;
    // When the other_elm hook is set, it takes the strings, measured strings and references in
    // place of the built-in writers.
    if (s.other_elm && (e.code == ELM_STR || e.code == ELM_MEASSTR || e.code == ELM_REF))
        return s.other_elm(blk, e, m, with_layer);
    return WriteElmKind101(blk, e, m, with_layer);
}

int WriteElmKind101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    switch (e.code) {
        case ELM_POINT:
            return WritePlt101(blk, e, m, with_layer);
        case ELM_LINE:
            return WriteLn101(blk, e, m, with_layer);
        case ELM_ARROW:
            return WriteArw101(blk, e, m, with_layer);
        case ELM_RECT:
        case ELM_FRECT:
            return WriteRectang101(blk, e, m, with_layer);
        case ELM_CIRCLE:
            return WriteCrcl101(blk, e, m, with_layer, false);
        case ELM_FCIRCLE:
            // In the pattern section a filled circle (of the pattern or of a
            // symbol it expands) goes to the arc writer: "PPCIRC" is no
            // record a reader knows.
            if (S().pattern) return WritePatternFCircle101(blk, e, m, with_layer);
            return WriteCrcl101(blk, e, m, with_layer, !S().oldest);
        case ELM_ARC:
            return WriteArc101(blk, e, m, with_layer);
        case ELM_PIE:
        case ELM_FPIE:
            return WritePiArc101(blk, e, m, with_layer);
        case ELM_POLYLINE:
            return WritePoly101(blk, e, m, with_layer, false);
        case ELM_POLYGON:
        case ELM_FPOLYGON:
            return WritePoly101(blk, e, m, with_layer, true);
        case ELM_SPLINE:
            return WriteSpline101(blk, e, m, with_layer);
        case ELM_REF:
            return WriteSymSet101(blk, e, m, with_layer);
        case ELM_STR:
            return WriteStr101(blk, e, m, with_layer);
        case ELM_MEASSTR:
            return WriteMeasStr101(blk, e, m, with_layer);
        case ELM_CONTOUR:
            return WriteContLine101(blk, e, m, with_layer);
        case ELM_ROUTE:
            return WriteRoute101(blk, e, m, with_layer);
        default:
            return 1;
    }
}

// Groups run from the first system group up to the last extension group, capped at 255. The gap
// between the two ranges is skipped, as are groups 9-12 and 14 and any group whose display switch
// is not 1.
int WriteZukei101() {
    const State& s = S();
    DEM* dem = s.drawing->GetDEM();
    const unsigned first_sys = dem->FirstSysGrp();
    const unsigned last =
        std::min<unsigned>(static_cast<unsigned>(dem->FirstExtGrp()) + dem->ExtGrpCount(), 255);
    for (unsigned g = first_sys; g <= last; ++g) {
        if (!(g <= dem->LastSysGrp() || g >= dem->FirstExtGrp())) continue;
        if (g == 9 || g == 10 || g == 11 || g == 12 || g == 14) continue;
        const uint16_t grp_no = static_cast<uint16_t>(g);
        if (dem->GrpDispSw(grp_no) != 1) continue;
        // The group's block list is renewed before DEMGRP reads it.
        dem->RenewBlkList(grp_no);
        DEMGRP grp(*dem, grp_no);
        for (size_t i = 0; i < grp.Count(); ++i) {
            const uint16_t blk = grp.Block(i);
            const DEMBLOCK* b = dem->Block(blk);
            if (!b || b->deleted || b->undo_deleted || b->referee || b->elems.empty()) continue;
            // Unless the type is 2 or every page is wanted, only blocks on the drawing's current
            // page (its page number plus 1) are written.
            if (s.type != 2 && !s.all_pages && b->page != s.page) continue;
            // A block with matrix 0 uses the page matrix set by the header.
            const MTRX m = b->mtrx == 0 ? s.page_m : dem->GetMtrx(b->mtrx);
            // The oldest writer writes the special-line group like any other.
            if (g == 149 && !s.oldest) {
                if (!WriteSln101(blk, m)) return 0;
                continue;
            }
            for (const DEMELM& e : b->elems) {
                if (e.deleted || !e.displayable) continue;
                // Figures at the top level pass 1, so their SOU layer record is written.
                if (!WriteElm101(blk, e, m, 1)) return 0;
            }
        }
    }
    return 1;
}

}  // namespace vxrfile101
