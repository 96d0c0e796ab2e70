// The VXR writer's figure section: the walk over groups, blocks and elements,
// the attribute records of an element, the mapping lookups, clipping to the
// output rectangle and the writers of the simple figures (points, lines,
// arrows, rectangles, circles, arcs, pie arcs, polylines, splines and filled
// areas). Texts, symbols, images, contours and routes have their own
// writers.
#include <algorithm>
#include <cmath>

#include "vxr/figure.h"
#include "vxr/format.h"
#include "vxr/vxrwrite102.h"

namespace {

// The element groups a writer walks, in order (as GetInfLoop).
std::vector<uint16_t> Groups(const DEM& dem) {
    // Group numbers run from the first system group to the end of the extension groups, and the
    // sum is taken in unsigned. The g <= 0xFFFF bound keeps the cast to uint16_t exact even when
    // that sum passes the 16-bit range.
    std::vector<uint16_t> out;
    const unsigned last = static_cast<unsigned>(dem.FirstExtGrp()) + dem.ExtGrpCount();
    for (unsigned g = dem.FirstSysGrp(); g < last && g <= 0xFFFF; ++g) {
        // Numbers between the last system group and the first extension group belong to neither
        // range and are skipped.
        if (g > dem.LastSysGrp() && g < dem.FirstExtGrp()) continue;
        // These group numbers are never walked, whatever their display switch.
        if (g == 9 || g == 10 || g == 11 || g == 12 || g == 14) continue;
        out.push_back(static_cast<uint16_t>(g));
    }
    return out;
}

}  // namespace

// Visits each group with a display switch of 1 and, within it, each block that WalkBlock accepts,
// writing that block's elements in order. Block matrix 0 means the writer's own output matrix. The
// first write that fails returns 0 at once; otherwise the stream's state decides the result.
int VxrWrite102::WriteZukei() {
    for (uint16_t g : Groups(*dem_)) {
        if (dem_->GrpDispSw(g) != 1) continue;
        // The block list is renewed before DEMGRP is built from the group, so the walk reads the
        // list as just renewed.
        dem_->RenewBlkList(g);
        DEMGRP grp(*dem_, g);
        for (size_t i = 0; i < grp.Count(); ++i) {
            const uint16_t blk = grp.Block(i);
            if (!WalkBlock(blk)) continue;
            const DEMBLOCK* b = dem_->Block(blk);
            const MTRX m = b->mtrx == 0 ? out_mtrx_ : dem_->GetMtrx(b->mtrx);
            bool opened = false;
            // Only group 149 may write its blocks by special-line number or wrap them in a set
            // record.
            if (g == 149) {
                // Special lines: by number alone, or as a group of the
                // block's figures.
                if (!(cond_ && cond_->sln_as_group) && GetSlnNo(blk) != 0) {
                    // Here the block is written by its number alone (only when it has elements),
                    // and the continue skips its element loop.
                    if (HaveBlkElmCnt(blk) && !WriteSlnNo(blk, m)) return 0;
                    continue;
                }
                // opened records whether a set record was started, so that exactly one
                // BaseWriteSetE closes it after the elements.
                if (HaveBlkElmCnt(blk)) opened = WriteSlnSet(blk, m) != 0;
            }
            for (const DEMELM& e : b->elems) {
                if (e.deleted || !e.displayable) continue;
                if (!WriteElm(blk, e, m, 1)) return 0;
            }
            // A set that was opened is closed even when every element was skipped.
            if (opened && !BaseWriteSetE()) return 0;
        }
    }
    return IsOk() ? 1 : 0;
}

// Each element needs bit 2 set in the layer, width and color switch tables. The color table is
// read one place on, at color + 1.
bool VxrWrite102::Visible(const DEMELM& e) const {
    if (e.undo_deleted || e.deleted || !e.displayable) return false;
    return (drw_->LayerSw()[e.attr.layer] & 2) && (drw_->WidthSw()[e.attr.width] & 2) &&
           (drw_->ColorSw()[static_cast<size_t>(e.attr.color) + 1] & 2);
}

// Every element that is skipped (hidden, outside layers 1 to 16 when type_ is 2, not finite, or of
// an unknown code) returns 1. Only a figure writer's 0 stops the walk.
int VxrWrite102::WriteElm(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!Visible(e)) return 1;
    if (type_ == 2 && (e.attr.layer == 0 || e.attr.layer > 16)) return 1;
    // A number that is not finite has no decimal form: the figure is left
    // out and counted rather than written with zeros (at the origin).
    const bool paper = !expand_ && (dem_->GetBlkFlag(blk) & BLKFLAG_PAPER);
    // The finite check sees the same paper inverse that MapPts later applies, so it covers the
    // coordinates that would be written.
    if (!vxr::FiniteFigure(e, m, paper ? &paper_inv_ : nullptr)) {
        ++left_out_;
        return 1;
    }
    // The current block and figure are set before dispatch, so the writer called below runs with
    // them in place.
    figure_blk_ = blk;
    figure_ = &e;
    int rc = 1;
    switch (e.code) {
        case ELM_POINT:
            rc = WritePlt(blk, e, m, with_layer);
            break;
        case ELM_LINE:
            rc = WriteLn(blk, e, m, with_layer);
            break;
        case ELM_ARROW:
            rc = WriteArw(blk, e, m, with_layer);
            break;
        case ELM_RECT:
            rc = WriteRectang(blk, e, m, with_layer);
            break;
        case ELM_CIRCLE:
            rc = WriteCrcl(blk, e, m, with_layer);
            break;
        case ELM_ARC:
            rc = WriteArc(blk, e, m, with_layer);
            break;
        case ELM_PIE:
        case ELM_FPIE:
            rc = WritePiArc(blk, e, m, with_layer);
            break;
        case ELM_POLYLINE:
            rc = WritePoly(blk, e, m, with_layer, 0);
            break;
        case ELM_POLYGON:
            rc = WritePoly(blk, e, m, with_layer, 1);
            break;
        case ELM_SPLINE:
            rc = WriteSPoly(blk, e, m, with_layer);
            break;
        case ELM_FRECT:
            rc = WriteFRectang(blk, e, m, with_layer);
            break;
        case ELM_FCIRCLE:
            rc = WriteFCrcl(blk, e, m, with_layer);
            break;
        case ELM_FPOLYGON:
            rc = WriteFPoly(blk, e, m, with_layer);
            break;
        case ELM_STR:
            rc = WriteStr(blk, e, m, with_layer);
            break;
        case ELM_MEASSTR:
            rc = WriteVStr(blk, e, m, with_layer);
            break;
        case ELM_REF:
            // Without sdb_, a symbol reference writes nothing and rc stays 1.
            if (sdb_) rc = WriteSymSet(blk, e, m, with_layer);
            break;
        case ELM_IMAGE:
            rc = WriteImage(blk, e, m, with_layer);
            break;
        case ELM_CONTOUR:
            rc = WriteContLine(blk, e, m, with_layer);
            break;
        case ELM_ROUTE:
            rc = WriteRoute(blk, e, m, with_layer);
            break;
        default:
            break;
    }
    // Any nonzero result from a writer counts as success.
    return rc == 0 ? 0 : 1;
}

// ---- attributes ------------------------------------------------------------------------

int VxrWrite102::LayerNo(uint16_t blk, const DEMELM& e) const {
    // The layer is taken modulo 17, and 0 becomes 1. For example, 17 gives 0 and then 1, and 20
    // gives 3.
    const int l = e.attr.layer % 17;
    const int layer = l == 0 ? 1 : l;
    if (!ExtMapped()) return layer;
    // The lookup key is 10000 plus the layer. When type_ is 2, a class with its own mapped layer
    // replaces that key.
    uint32_t key = 10000u + static_cast<uint32_t>(layer);
    if (type_ == 2) {
        uint32_t k = 0;
        const uint16_t cls = GetBunrui(blk);
        if (cls != 0 && map_->ClassLayer(cls, &k)) key = k;
    }
    // The result is the key's 1-based position in layers_, or 1 when the key is absent. With
    // layers_ = {10001, 10003}, layer 3 gives key 10003 and so position 2.
    auto it = std::find(layers_.begin(), layers_.end(), key);
    return it == layers_.end() ? 1 : static_cast<int>(it - layers_.begin()) + 1;
}

// Records go out in a fixed order: SOU (only when with_layer is set), PEN, CLRV and WIDTHV when
// mapped, SEN, and then SENEX when mapped and not writing a pattern. Any failed record returns 0.
int VxrWrite102::WriteAttr(uint16_t blk, const DEMELM& e, int with_layer) {
    const int layer = LayerNo(blk, e);
    uint16_t pen = kept_pen_;
    if (!expand_) {
        // Outside expand mode, the pen comes from the width or the color plus one, depending on
        // pen_by_width, passed through ChgPenNo. In expand mode kept_pen_ stays.
        const unsigned n = (cond_ && cond_->pen_by_width) ? e.attr.width + 1u : e.attr.color + 1u;
        pen = static_cast<uint16_t>(ChgPenNo(static_cast<unsigned short>(n)));
    }
    if (with_layer && !BaseWriteSou(static_cast<uint16_t>(layer))) return 0;
    if (!BaseWritePen(pen)) return 0;
    if (ExtMapped()) {
        if (!BaseWriteClrv(GetExColor(blk, e))) return 0;
        if (!BaseWriteWidthv(GetExWidth(e))) return 0;
    }
    const int style = e.attr.lntype;
    int rc = 1;
    // Style 1 is kind 1 in extension mode and kind 2 otherwise. Styles 2–3 are kind 2, 4–5 are
    // kind 3 and 6–7 are kind 4, each with that style's row of pitch_. Any other style is kind 0,
    // with no pitches.
    if (style == 1)
        rc = BaseWriteSen(static_cast<uint16_t>(ext_ ? 1 : 2), pitch_[1][0], pitch_[1][1]);
    else if (style == 2 || style == 3)
        rc = BaseWriteSen(static_cast<uint16_t>(2), pitch_[style][0], pitch_[style][1]);
    else if (style == 4 || style == 5)
        rc = BaseWriteSen(static_cast<uint16_t>(3), pitch_[style][0], pitch_[style][1], pitch_[style][2]);
    else if (style == 6 || style == 7)
        rc = BaseWriteSen(static_cast<uint16_t>(4), pitch_[style][0], pitch_[style][1], pitch_[style][2]);
    else
        rc = BaseWriteSen(0);
    if (!rc) return 0;
    // A symbol pattern takes no SENEX record, matching GetExLtype, which returns an empty type
    // under the same flag.
    if (ExtMapped() && !attr_.Get_symtbl_flg()) {
        const SxfCadInfo::LineType t = GetExLtype(blk, e);
        if (!BaseWriteSenex(t.name.c_str(), t.count, t.pitch)) return 0;
    }
    return 1;
}

// Returns 0 with no map, with class 0, or when the class has no color. out is written only on
// success and may be null.
int VxrWrite102::GetBunruiColor(uint16_t cls, uint32_t* out) const {
    uint32_t c = 0;
    if (!map_ || cls == 0 || !map_->ClassColor(cls, &c)) return 0;
    if (out) *out = c;
    return 1;
}

// As for the class color, but the name found is passed through EnglishLineTypeName before it is
// returned.
int VxrWrite102::GetBunruiLtype(uint16_t cls, SxfCadInfo::LineType* out) const {
    SxfCadInfo::LineType t;
    if (!map_ || cls == 0 || !map_->ClassLtype(cls, &t)) return 0;
    t.name = vxr::EnglishLineTypeName(t.name);
    if (out) *out = t;
    return 1;
}

// Expand mode returns the kept color. Otherwise, with layer colors on, a class color (when type_
// is 2) wins over the layer's color, indexed from 0 as layer minus 1. With layer colors off, the
// element's color is mapped directly.
uint32_t VxrWrite102::GetExColor(uint16_t blk, const DEMELM& e) const {
    if (expand_) return kept_color_;
    const int l = e.attr.layer % 17;
    const int layer = l == 0 ? 1 : l;
    if (map_->LayerColorSw()) {
        uint32_t c = 0;
        if (type_ == 2 && GetBunruiColor(GetBunrui(blk), &c)) return c;
        return map_->LayerColor(layer - 1);
    }
    return map_->Color(e.attr.color);
}

// The mapped width is scaled by 0.01, so a mapped 35 becomes 0.35.
double VxrWrite102::GetExWidth(const DEMELM& e) const {
    if (expand_) return kept_width_;
    return map_->Width(e.attr.width) * 0.01;
}

// The line type is chosen in this order: a class type (when type_ is 2 and layer types are on),
// then the layer's type, then the element's own line-type entry. Under the pattern flag it is left
// default.
SxfCadInfo::LineType VxrWrite102::GetExLtype(uint16_t blk, const DEMELM& e) const {
    SxfCadInfo::LineType t;
    if (attr_.Get_symtbl_flg()) return t;
    const int l = e.attr.layer % 17;
    const int layer = l == 0 ? 1 : l;
    if (map_->LayerLtypeSw()) {
        if (type_ == 2 && GetBunruiLtype(GetBunrui(blk), &t)) return t;
        t = map_->LayerLtype(layer - 1);
    } else {
        t = map_->Ltype(e.attr.lntype);
    }
    t.name = vxr::EnglishLineTypeName(t.name);
    return t;
}

// Without a map, every font name is empty.
std::string VxrWrite102::GetExFont(int font) const { return map_ ? map_->FontName(font) : std::string(); }

// ---- geometry ---------------------------------------------------------------------------

std::vector<PT> VxrWrite102::MapPts(uint16_t blk, const DEMELM& e, const MTRX& m) const {
    const bool paper = !expand_ && (dem_->GetBlkFlag(blk) & BLKFLAG_PAPER);
    std::vector<PT> out;
    out.reserve(e.pts.size());
    for (const PT& p : e.pts) out.push_back(m.Apply(paper ? paper_inv_.Apply(p) : p));
    return out;
}

// The length scale used for radii is m's D multiplied by paper_inv_'s D when the same paper rule
// as MapPts holds.
double VxrWrite102::MapLen(uint16_t blk, const MTRX& m) const {
    const bool paper = !expand_ && (dem_->GetBlkFlag(blk) & BLKFLAG_PAPER);
    return m.D() * (paper ? paper_inv_.D() : 1.0);
}

// With clipping off, every point passes.
int VxrWrite102::VxrClip(const PT& p) const { return !clip_ || ISIN(p, rect_) ? 1 : 0; }

// The line is cut in place, and CLIP's result decides whether anything is left to write.
int VxrWrite102::VxrClip(LN& ln) const { return clip_ ? CLIP(ln, rect_) : 1; }

// With clipping off, the arc comes back as its own single piece, marked CLIP_INSIDE.
int VxrWrite102::VxrClip(const ARC& arc, std::vector<ARC>& pieces) const {
    if (!clip_) {
        pieces.assign(1, arc);
        return CLIP_INSIDE;
    }
    return CLIPARC(arc, rect_, pieces);
}

// With clipping off, no pieces are given: the caller writes the whole circle on CLIP_INSIDE.
int VxrWrite102::VxrClipCrcl(const CRCL& c, std::vector<ARC>& pieces) const {
    if (!clip_) {
        pieces.clear();
        return CLIP_INSIDE;
    }
    return CLIPCRCL(c, rect_, pieces);
}

// ---- figure writers -----------------------------------------------------------------------

int VxrWrite102::WritePlt(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    // A point is drawn as a cross of two lines, each 0.02 long. For example, (5,5) gives
    // (5.01,5)–(4.99,5) and (5,5.01)–(5,4.99).
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (p.empty() || !VxrClip(p[0])) return 1;
    const PT c = p[0];
    if (!BaseWriteLine(LN(c.x + 0.01, c.y, c.x - 0.01, c.y))) return 0;
    return BaseWriteLine(LN(c.x, c.y + 0.01, c.x, c.y - 0.01));
}

// Only the first two points are used, and the line written is the clipped one.
int VxrWrite102::WriteLn(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (p.size() < 2) return 1;
    LN ln(p[0], p[1]);
    if (!VxrClip(ln)) return 1;
    return BaseWriteLine(ln);
}

// Both line modes 1 give one dimension record at position 3. Otherwise each end with an arrow kind
// gets a record reaching 2.5 × arrow_first_ beyond it along the line. For (0,0)–(10,0) with
// arrow_first_ 2, those records are (−5,0)–(0,0) and (10,0)–(15,0).
int VxrWrite102::WriteArw(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (p.size() < 2) return 1;
    LN ln(p[0], p[1]);
    if (!VxrClip(ln)) return 1;
    const int ks = ArwFlgToYkind(e.flag1), ke = ArwFlgToYkind(e.flag2);
    const int ms = ArwFlgToLnMode(e.flag1), me = ArwFlgToLnMode(e.flag2);
    // Start kind 2 takes arrow_radius2_ as the size; every other case takes arrow_first_.
    if (!BaseWriteYSize(ks == 2 ? arrow_radius2_ : arrow_first_)) return 0;
    if (ms == 1 && me == 1) {
        if (!BaseWriteYPos(3) || !BaseWriteYKind(static_cast<uint16_t>(ks))) return 0;
        return BaseWriteSunpo(ln.p1, ln.p2);
    }
    const double len = ln.Length();
    // A zero-length line takes the x direction, so the end offsets stay finite.
    const PT u = len > 0 ? (ln.p2 - ln.p1) * (1.0 / len) : PT(1, 0);
    const double ext = 2.5 * arrow_first_;
    if (ks != 0) {
        if (!BaseWriteYPos(2) || !BaseWriteYKind(static_cast<uint16_t>(ks))) return 0;
        if (!BaseWriteSunpo(ln.p1 - u * ext, ln.p1)) return 0;
    }
    if (ke != 0) {
        if (!BaseWriteYPos(1) || !BaseWriteYKind(static_cast<uint16_t>(ke))) return 0;
        if (!BaseWriteSunpo(ln.p2, ln.p2 + u * ext)) return 0;
    }
    // Only the start's line mode decides whether the line itself is written.
    if (ms == 2) return BaseWriteLine(ln);
    return 1;
}

// Corners outside the rectangle are left out of the point list rather than cut. Index 0 is written
// again to close the outline.
int VxrWrite102::WriteRectang(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    PT c[4];
    if (!RectangCorners(e, c)) return 1;
    DEMELM corners = e;
    corners.pts.assign(c, c + 4);
    const std::vector<PT> p = MapPts(blk, corners, m);
    if (!BaseWritePolyS()) return 0;
    for (int i : {0, 1, 2, 3, 0})
        if (VxrClip(p[static_cast<size_t>(i)]) &&
            !WriteUnprefixed(vxr::Fixed(p[i].x, 5) + "," + vxr::Fixed(p[i].y, 5)))
            return 0;
    return BaseWritePolyE();
}

int VxrWrite102::WriteFRectang(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    // A pattern holds a filled area as its outline (also one of a symbol it
    // expands): a reader drawing a pattern takes no fill records.
    if (attr_.Get_symtbl_flg()) return WriteRectang(blk, e, m, with_layer);
    if (!WriteAttr(blk, e, with_layer)) return 0;
    PT c[4];
    if (!RectangCorners(e, c)) return 1;
    DEMELM corners = e;
    corners.pts.assign(c, c + 4);
    const std::vector<PT> p = MapPts(blk, corners, m);
    // The fill is written when at least one corner lies inside.
    if (std::none_of(p.begin(), p.end(), [this](const PT& q) { return VxrClip(q) != 0; })) return 1;
    return WriteFillArea(p);
}

namespace {

ARC3 PieceArc3(const ARC& a) { return ARC3(a); }

}  // namespace

// The radius is scaled by MapLen. A circle that lies wholly inside is written as a circle (a
// filled one for ELM_FCIRCLE outside patterns). Otherwise arcs are written only when the result is
// above CLIP_PIECES; any other result writes nothing and returns 1.
int VxrWrite102::WriteCrcl(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (p.empty()) return 1;
    const CRCL c(p[0], e.r * MapLen(blk, m));
    std::vector<ARC> pieces;
    const int rc = VxrClipCrcl(c, pieces);
    // A symbol pattern holds a filled circle as its outline: "PPCIRC" is no
    // record a reader knows.
    if (rc == CLIP_INSIDE)
        return e.code == ELM_FCIRCLE && !attr_.Get_symtbl_flg() ? BaseWriteFCir(c) : BaseWriteCir(c);
    if (rc > CLIP_PIECES)
        for (const ARC& a : pieces)
            if (!BaseWriteArc(PieceArc3(a))) return 0;
    return 1;
}

// WriteCrcl chooses the filled record from e.code, so the same path serves both codes.
int VxrWrite102::WriteFCrcl(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    return WriteCrcl(blk, e, m, with_layer);
}

// Any two of the three points closer than 0.00001 make the arc degenerate, and it is skipped
// without error.
int VxrWrite102::WriteArc(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (p.size() < 3) return 1;
    const double tol = 0.00001;
    if (F_LENGTH(p[0], p[1]) < tol || F_LENGTH(p[1], p[2]) < tol || F_LENGTH(p[0], p[2]) < tol) return 1;
    const ARC arc = ARC::From3(p[0], p[1], p[2]);
    if (!arc.IsOK()) return 1;
    std::vector<ARC> pieces;
    const int rc = VxrClip(arc, pieces);
    // A whole arc keeps its own three points.
    if (rc == CLIP_INSIDE) return BaseWriteArc(ARC3(p[0], p[1], p[2]));
    if (rc > CLIP_PIECES)
        for (const ARC& a : pieces)
            if (!BaseWriteArc(PieceArc3(a))) return 0;
    return 1;
}

// Only the first point is tested against the rectangle. The arc and both radii from the center to
// its ends are then written uncut.
int VxrWrite102::WritePiArc(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (p.size() < 3 || !VxrClip(p[0])) return 1;
    const ARC arc = ARC::From3(p[0], p[1], p[2]);
    if (!arc.IsOK()) return 1;
    if (!BaseWriteArc(ARC3(p[0], p[1], p[2]))) return 0;
    if (!BaseWriteLine(LN(arc.c, p[0]))) return 0;
    return BaseWriteLine(LN(arc.c, p[2]));
}

namespace {

// One clipped LINE per edge of a point list (and the closing edge).
int WriteEdges(VxrWrite102& w, const std::vector<PT>& p, bool closed) {
    // Closed lists of more than two points get n edges; every other case gets n − 1, and an empty
    // list gets 0. So three closed points give 3 edges, and two closed points give 1.
    const size_t n = p.size();
    const size_t edges = closed && n > 2 ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < edges; ++i) {
        LN ln(p[i], p[(i + 1) % n]);
        if (w.VxrClip(ln) && !w.BaseWriteLine(ln)) return 0;
    }
    return 1;
}

}  // namespace

// A single point outside the rectangle sends the whole list to WriteEdges, as clipped lines.
// Otherwise one POLYS record lists every point, and the first is repeated when the list is closed.
int VxrWrite102::WritePoly(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer, int closed) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (p.size() < 2) return 1;
    if (!std::all_of(p.begin(), p.end(), [this](const PT& q) { return VxrClip(q) != 0; }))
        return WriteEdges(*this, p, closed != 0);
    if (!BaseWritePolyS()) return 0;
    for (const PT& q : p)
        if (!WriteUnprefixed(vxr::Fixed(q.x, 5) + "," + vxr::Fixed(q.y, 5))) return 0;
    if (closed && !WriteUnprefixed(vxr::Fixed(p[0].x, 5) + "," + vxr::Fixed(p[0].y, 5))) return 0;
    return BaseWritePolyE();
}

// The fallback draws the control points as an open list, even for a closed spline.
int VxrWrite102::WriteSPoly(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (p.size() < 2) return 1;
    std::vector<PT> curve;
    // The curve is made before POLYS is written, so no block is left open;
    // a spline without a curve is written by its control points' edges.
    if (!std::all_of(p.begin(), p.end(), [this](const PT& q) { return VxrClip(q) != 0; }) ||
        !SplineCurve(p, e.closed, kSplineDivisions, curve))
        return WriteEdges(*this, p, false);
    if (!BaseWritePolyS()) return 0;
    for (const PT& q : curve)
        if (!WriteUnprefixed(vxr::Fixed(q.x, 5) + "," + vxr::Fixed(q.y, 5))) return 0;
    // A closed curve repeats its first computed point to end the list.
    if (e.closed && !WriteUnprefixed(vxr::Fixed(curve[0].x, 5) + "," + vxr::Fixed(curve[0].y, 5))) return 0;
    return BaseWritePolyE();
}

// A pattern gets the polygon's closed outline instead of fill records.
int VxrWrite102::WriteFPoly(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (attr_.Get_symtbl_flg()) return WritePoly(blk, e, m, with_layer, 1);
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const std::vector<PT> p = MapPts(blk, e, m);
    if (std::none_of(p.begin(), p.end(), [this](const PT& q) { return VxrClip(q) != 0; })) return 1;
    return WriteFillArea(p);
}

// The enclosing circle is centered on the box around the points, with a radius 0.001 beyond the
// farthest point. For (0,0), (4,0) and (4,2), the center is (2,1) and r ≈ 2.236 + 0.001.
int VxrWrite102::WriteFillArea(const std::vector<PT>& p) {
    if (!BaseWriteFillS()) return 0;
    // An empty list keeps this tiny circle at the origin and gets no fill lines.
    CRCL enc(PT(0, 0), 0.001);
    if (p.size() == 1) {
        enc = CRCL(p[0], 0.001);
    } else if (p.size() > 1) {
        double x1 = p[0].x, y1 = p[0].y, x2 = x1, y2 = y1;
        for (const PT& q : p) {
            x1 = std::min(x1, q.x), y1 = std::min(y1, q.y);
            x2 = std::max(x2, q.x), y2 = std::max(y2, q.y);
        }
        const PT c((x1 + x2) / 2, (y1 + y2) / 2);
        double r = 0;
        for (const PT& q : p) r = std::max(r, F_LENGTH(c, q));
        enc = CRCL(c, r + 0.001);
    }
    if (!BaseWriteFillCir(enc)) return 0;
    // Equal neighbours add no zero-length edge, and the closing edge is skipped when the last
    // point already equals the first.
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (!(p[i] == p[i + 1]) && !BaseWriteFillLine(LN(p[i], p[i + 1]))) return 0;
    if (p.size() > 1 && !(p.back() == p.front()) && !BaseWriteFillLine(LN(p.back(), p.front()))) return 0;
    return BaseWriteFillE();
}
