// The VXR writer's symbols, plot marks and special lines: the symbol-pattern
// section (one SYMBS block per symbol the drawing places), references by
// number (SYMB, MARK) or as groups of their figures, and special lines by
// number (SEN with a negative kind) or as groups.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>

#include "vxr/format.h"
#include "vxr/vxrwrite102.h"

namespace {

// A special line's header is a VDATA element whose data yields its number; SlnPoint reads its
// points the same way.
bool SlnHeader(const DEMELM& e, int* number) { return e.code == ELM_VDATA && SlnNameDatum(e.Data(), number); }

bool SlnPoint(const DEMELM& e, PT* p) { return e.code == ELM_VDATA && SlnPointDatum(e.Data(), p); }

// Codes of the elements a symbol definition draws with.
constexpr uint16_t kDrawable[] = {3,  10, 11, 12, 20, 21,  24,  30,  31, 50,
                                  65, 66, 74, 76, 77, 140, 148, 152, 194};
// Codes that make a block worth writing.
constexpr uint16_t kWritable[] = {1,  3,  10, 11, 12, 20, 21, 22,  23,  24,  30,  31, 50,
                                  64, 65, 66, 74, 75, 76, 77, 128, 140, 148, 152, 194};

// Linear search of the table. HaveElm uses it to decide whether a definition has anything to draw.
bool Drawable(uint16_t code) {
    return std::find(std::begin(kDrawable), std::end(kDrawable), code) != std::end(kDrawable);
}

// HaveBlkElmCnt uses this table to decide whether a block has anything to write.
bool Writable(uint16_t code) {
    return std::find(std::begin(kWritable), std::end(kWritable), code) != std::end(kWritable);
}

}  // namespace

// Clipping is switched off and expand_ is set while the patterns are written. clip_, expand_,
// attr_ and usesym_ are put back afterwards, whatever the result. usesym_ holds one flag per low
// byte of a reference code. Without a symbol database nothing is written and the result is just
// IsOk().
int VxrWrite102::WriteSymTbl() {
    attr_.init();
    if (!sdb_) return IsOk() ? 1 : 0;
    const bool clip = clip_;
    clip_ = false;
    attr_.Set_symtbl_flg(1);
    expand_ = true;
    usesym_.assign(256, 0);
    // The short circuit means that if the use count fails, no pattern is written.
    const int ok = MakeUseSymcnt() && SymTableWrite(MTRX()) ? 1 : 0;
    usesym_.clear();
    attr_.init();
    clip_ = clip;
    expand_ = false;
    return ok && IsOk() ? 1 : 0;
}

int VxrWrite102::MakeUseSymcnt() {
    // Only when group 152 is displayed are its references counted; otherwise no pattern is flagged
    // and the call still succeeds.
    if (dem_->GrpDispSw(152) != 1) return 1;
    dem_->RenewBlkList(152);
    DEMGRP grp(*dem_, 152);
    for (size_t i = 0; i < grp.Count(); ++i) {
        const uint16_t blk = grp.Block(i);
        if (!WalkBlock(blk)) continue;
        for (const DEMELM& e : dem_->Block(blk)->elems) {
            if (e.code != ELM_REF || !Visible(e)) continue;
            // A visible reference without a base point fails the whole section.
            if (e.pts.empty()) return 0;
            // Every visible reference that is not a plot mark flags its low byte, whatever its
            // number.
            if (sdb_->BlkToMk(e.refcode) == 0) usesym_[e.refcode & 0xFF] = 1;
        }
    }
    MarkNestedSymbols();
    return 1;
}

// True when the reference is written as a numbered record (SYMB or PMK/MARK) rather than expanded
// as a group of its figures. For example, ref 0x0105 checks symbol number 6.
bool VxrWrite102::RefByNumber(uint16_t ref) const {
    const uint16_t mk = sdb_->BlkToMk(ref);
    if (mk != 0)
        return !(cond_ && cond_->mark_as_figure) && ChgPltNo(static_cast<unsigned short>(mk - 15)) != 0;
    // The group number counts in 8 bits: the low byte 255 gives 0.
    return ref > 255 && !(cond_ && cond_->symb_as_figure) &&
           ChgSymNo(static_cast<uint8_t>((ref & 0xFF) + 1)) != 0;
}

// Walks depth first with its own stack. Numbered references inside flag their pattern and queue
// its definition. References expanded as figures are walked into with the visibility test on.
void VxrWrite102::MarkNestedSymbols() {
    // A definition to look through, and whether its elements pass the
    // visibility test there (an expansion's do; a pattern's own do not).
    struct Visit {
        uint16_t def;
        bool expanded;
        // Orders by definition first, then by the flag, so one definition can be seen once as a
        // pattern and once as an expansion.
        bool operator<(const Visit& o) const { return def != o.def ? def < o.def : expanded < o.expanded; }
    };
    std::vector<Visit> todo;
    std::set<Visit> seen;
    auto pattern = [&](size_t n) { todo.push_back({dem_->GetReferee(sdb_->DefBlocks()[n]), false}); };
    for (size_t n = 0; n < usesym_.size(); ++n)
        if (usesym_[n]) pattern(n);
    while (!todo.empty()) {
        const Visit v = todo.back();
        todo.pop_back();
        const DEMBLOCK* b = dem_->Block(v.def);
        // A missing block, or a visit already made, is skipped; this ends the walk even when
        // definitions refer to each other in a cycle.
        if (!b || !seen.insert(v).second) continue;
        for (const DEMELM& e : b->elems) {
            if (e.deleted || e.code != ELM_REF || (v.expanded && !Visible(e))) continue;
            const size_t n = e.refcode & 0xFF;
            if (!RefByNumber(e.refcode)) {
                todo.push_back({dem_->GetReferee(e.refcode), true});
            } else if (sdb_->BlkToMk(e.refcode) == 0 && !usesym_[n]) {
                usesym_[n] = 1;
                pattern(n);
            }
        }
    }
}

int VxrWrite102::SymTableWrite(const MTRX& m) {
    for (int n = 0; n < 256; ++n) {
        if (!usesym_[static_cast<size_t>(n)]) continue;
        // The pattern number is ChgSymNo(n + 1). The size comes from the extents in thousandths:
        // x1 = 0 and x2 = 2000 give a width of 2.
        const uint16_t def = dem_->GetReferee(sdb_->DefBlocks()[static_cast<size_t>(n)]);
        const char* name = symnames_ ? symnames_->GetName(static_cast<unsigned>(n + 1)) : "";
        if (!BaseWriteSymPatS(static_cast<uint16_t>(ChgSymNo(static_cast<unsigned short>(n + 1))), name))
            return 0;
        const SDBEXTENT& x = sdb_->Extents()[static_cast<size_t>(n)];
        if (!BaseWriteSymPatPoint(PT(0, 0))) return 0;
        if (!BaseWriteSymPatSize((x.x2 - x.x1) * 0.001, (x.y2 - x.y1) * 0.001)) return 0;
        const DEMBLOCK* b = dem_->Block(def);
        if (b) {
            // The definition stays on expanding_ while its elements are written. A reference
            // inside that leads back to it is refused as a cycle by WriteSymSet. Each exit pops
            // it, keeping the stack balanced.
            expanding_.push_back(def);
            for (const DEMELM& e : b->elems) {
                if (e.deleted) continue;
                int rc = 1;
                switch (e.code) {
                    case ELM_POINT:
                        rc = WritePlt(def, e, m, 1);
                        break;
                    case ELM_LINE:
                        rc = WriteLn(def, e, m, 1);
                        break;
                    case ELM_ARROW:
                        rc = WriteArw(def, e, m, 1);
                        break;
                    case ELM_RECT:
                    case ELM_FRECT:
                        rc = WriteRectang(def, e, m, 1);
                        break;
                    case ELM_CIRCLE:
                    case ELM_FCIRCLE:
                        rc = WriteCrcl(def, e, m, 1);
                        break;
                    case ELM_ARC:
                        rc = WriteArc(def, e, m, 1);
                        break;
                    case ELM_PIE:
                    case ELM_FPIE:
                        rc = WritePiArc(def, e, m, 1);
                        break;
                    case ELM_STR:
                        rc = WriteStr(def, e, m, 1);
                        break;
                    case ELM_MEASSTR:
                        rc = WriteVStr(def, e, m, 1);
                        break;
                    case ELM_REF:
                        rc = WriteSymSet(def, e, m, 1);
                        break;
                    case ELM_POLYLINE:
                        rc = WritePoly(def, e, m, 1, 0);
                        break;
                    case ELM_POLYGON:
                    case ELM_FPOLYGON:
                        rc = WritePoly(def, e, m, 1, 1);
                        break;
                    case ELM_SPLINE:
                        rc = WriteSPoly(def, e, m, 1);
                        break;
                    case ELM_CONTOUR:
                        rc = WriteContLine(def, e, m, 1);
                        break;
                    case ELM_ROUTE:
                        rc = WriteRoute(def, e, m, 1);
                        break;
                    // Element codes without a case here are left out of the pattern.
                    default:
                        break;
                }
                if (!rc || !IsOk()) {
                    expanding_.pop_back();
                    return 0;
                }
            }
            expanding_.pop_back();
        }
        if (!BaseWriteSymPatE()) return 0;
    }
    return 1;
}

void VxrWrite102::SymGetSize(int no, double size, double* w, double* h) const {
    // The number is cut to its low byte. For example, an extent 1000 high at size 2.5 gives a
    // height of 2.5. Either output may be null.
    const SDBEXTENT& x = sdb_->Extents()[static_cast<size_t>(no) & 0xFF];
    if (w) *w = (x.x2 - x.x1) * 0.001 * size;
    if (h) *h = (x.y2 - x.y1) * 0.001 * size;
}

int VxrWrite102::HaveElm(uint16_t ref) const {
    // Returns 0 for a missing definition block and 1 as soon as one drawable, visible element is
    // found.
    const DEMBLOCK* b = dem_->Block(dem_->GetReferee(ref));
    if (!b) return 0;
    for (const DEMELM& e : b->elems)
        if (Drawable(e.code) && Visible(e)) return 1;
    return 0;
}

int VxrWrite102::WriteSymSet(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    // A reference without a base point is an error; one whose point lies outside the clip area is
    // skipped with success.
    if (e.pts.empty()) return 0;
    const uint16_t ref = e.refcode;
    const PT p = MapPts(blk, e, m)[0];
    if (!VxrClip(p)) return 1;
    const uint16_t mk = sdb_->BlkToMk(ref);
    const bool as_figure_mark = cond_ && cond_->mark_as_figure;
    const bool as_figure_symb = cond_ && cond_->symb_as_figure;
    // When marks or symbols are to be drawn as figures but their definition has nothing drawable,
    // nothing is written.
    if (((mk != 0 && as_figure_mark) || (ref > 255 && as_figure_symb)) && !HaveElm(ref)) {
        // Nothing to draw; a reference whose definition the drawing does not
        // hold at all is counted.
        if (!dem_->Block(dem_->GetReferee(ref))) ++undefined_refs_;
        return 1;
    }

    bool group = false;
    if (mk != 0) {
        group = true;
        // A mark of size zero is dropped unless cond_ asks to keep it.
        if (!(cond_ && cond_->mark_size0) && F_ISZERO(e.size)) return 1;
        const int mark = static_cast<int>(mk) - 15;
        const uint16_t no = static_cast<uint16_t>(ChgPltNo(static_cast<unsigned short>(mark)));
        // Numbered marks and symbols end here with their single record. Otherwise a group is
        // opened, and its figures follow below.
        if (RefByNumber(ref)) return WritePltMarkNo(blk, e, p, with_layer, no);
        if (!WritePltMarkSet(blk, e, with_layer, no, mark)) return 0;
    } else if (ref > 255) {
        group = true;
        const uint8_t n8 = static_cast<uint8_t>((ref & 0xFF) + 1);
        const uint16_t no = static_cast<uint16_t>(ChgSymNo(n8));
        if (RefByNumber(ref)) return WriteSymBolNo(blk, e, p, with_layer, no);
        const char* name = symnames_ ? symnames_->GetName(n8) : "";
        if (!WriteSymBolSet(blk, e, with_layer, no, name)) return 0;
    }

    // The figures of the definition, in the reference's place.
    if (!BaseWriteSet_Point(p)) return 0;
    const uint16_t def = dem_->GetReferee(ref);
    // type_, expand_ and the kept pen, colour and width are changed for the expansion. restore
    // puts them back on every path once the attributes have been written.
    const unsigned short saved_type = type_;
    const bool saved_expand = expand_;
    const uint16_t saved_pen = kept_pen_;
    const uint32_t saved_color = kept_color_;
    const double saved_width = kept_width_;
    auto restore = [&] {
        type_ = saved_type;
        expand_ = saved_expand;
        kept_pen_ = saved_pen;
        kept_color_ = saved_color;
        kept_width_ = saved_width;
    };
    type_ = 1;
    int ok = WriteAttr(blk, e, with_layer);
    if (ok) {
        // The reference's pen, colour and width are kept so the figures inside take them:
        // WriteAttrStr uses kept_pen_ while expand_ is set.
        const unsigned n = (cond_ && cond_->pen_by_width) ? e.attr.width + 1u : e.attr.color + 1u;
        const uint16_t pen = static_cast<uint16_t>(ChgPenNo(static_cast<unsigned short>(n)));
        if (ExtMapped()) {
            kept_color_ = GetExColor(blk, e);
            kept_width_ = GetExWidth(e);
        }
        kept_pen_ = pen;
        expand_ = true;
        const DEMBLOCK* b = dem_->Block(def);
        const bool cycle = std::find(expanding_.begin(), expanding_.end(), def) != expanding_.end();
        if (!b) {
            // The drawing holds no definition for the reference (a plot mark
            // its symbol database does not know, a symbol without its
            // block): only its base point is written, and it is counted.
            ++undefined_refs_;
        } else if (cycle) {
            // A definition that refers to itself, directly or through others,
            // is not expanded again.
            ++refused_symbols_;
        } else if (expanding_.size() >= static_cast<size_t>(kMaxSymDepth)) {
            ++refused_symbols_;
            Set_Error(5);
            ok = 0;
        } else {
            // The matrix turns by the reference angle (less rot_angle_ when rot_offset_ is set),
            // zooms by its size and then moves to its base point. The inner figures are written
            // with with_layer 0, so they keep the layer set for the reference.
            double angle = e.Angle();
            if (rot_offset_) angle -= rot_angle_;
            MTRX em;
            em.Turn(angle);
            em.Zoom(e.size);
            em.Move(p.x, p.y);
            expanding_.push_back(def);
            for (const DEMELM& d : b->elems) {
                if (d.deleted) continue;
                if (!WriteElm(def, d, em, 0) || !IsOk()) {
                    ok = 0;
                    break;
                }
            }
            expanding_.pop_back();
        }
    }
    restore();
    if (!ok) return 0;
    // SETE closes only a group this call opened.
    if (group && !BaseWriteSetE()) return 0;
    return 1;
}

int VxrWrite102::WriteSymBolNo(uint16_t blk, const DEMELM& e, const PT& p, int with_layer, uint16_t no) {
    if (with_layer && !BaseWriteSou(static_cast<uint16_t>(LayerNo(blk, e)))) return 0;
    const unsigned n = (cond_ && cond_->pen_by_width) ? e.attr.width + 1u : e.attr.color + 1u;
    if (!BaseWritePen(static_cast<uint16_t>(ChgPenNo(static_cast<unsigned short>(n))))) return 0;
    if (ExtMapped()) {
        if (!BaseWriteClrv(GetExColor(blk, e))) return 0;
        if (!BaseWriteWidthv(GetExWidth(e))) return 0;
    }
    // The symbol record is preceded by a solid line type, and by its extended form when a mapping
    // is in use.
    if (!BaseWriteSen(0)) return 0;
    if (ExtMapped()) {
        SxfCadInfo::LineType t = map_->Ltype(0);
        t.name = vxr::EnglishLineTypeName(t.name);
        if (!BaseWriteSenex(t.name.c_str(), t.count, t.pitch)) return 0;
    }
    double h = 0;
    SymGetSize(e.refcode & 0xFF, e.size, nullptr, &h);
    if (!BaseWriteSymbSize(h)) return 0;
    double angle = e.Angle();
    // The rotation offset is taken off only outside an expansion, where no outer matrix has
    // already applied it.
    if (rot_offset_ && !expand_) angle -= rot_angle_;
    if (!BaseWriteSymbAng(angle)) return 0;
    return BaseWriteSymb(no, p);
}

int VxrWrite102::WriteSymBolSet(uint16_t blk, const DEMELM& e, int with_layer, uint16_t no,
                                const char* name) {
    // Writes the attributes, then opens a group under the symbol's number and name; WriteSymSet
    // writes its figures and closes it.
    if (!WriteAttr(blk, e, with_layer)) return 0;
    return BaseWriteSetS(no, name);
}

int VxrWrite102::WritePltMarkNo(uint16_t blk, const DEMELM& e, const PT& p, int with_layer, uint16_t no) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    // The mark's number, its size from the reference's size, and then its position.
    if (!BaseWritePmk(no)) return 0;
    if (!BaseWritePMSize(e.size)) return 0;
    return BaseWriteMark(p);
}

int VxrWrite102::WritePltMarkSet(uint16_t blk, const DEMELM& e, int with_layer, uint16_t no, int mark) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    char name[32];
    // The group name is a fixed prefix followed by the mark number; snprintf cuts it to 31 bytes.
    std::snprintf(name, sizeof name, "ﾌﾟﾛｯﾄNo:%d", mark);
    return BaseWriteSetS(no, name);
}

bool VxrWrite102::HaveBlkElmCnt(uint16_t blk) const {
    const DEMBLOCK* b = dem_->Block(blk);
    if (!b) return false;
    for (const DEMELM& e : b->elems) {
        // The first writable, visible element decides. When type_ is 2, elements on layer 0 or
        // above 16 do not count.
        if (!Writable(e.code) || !Visible(e)) continue;
        if (type_ == 2 && (e.attr.layer == 0 || e.attr.layer > 16)) continue;
        return true;
    }
    return false;
}

int VxrWrite102::GetSlnNo(uint16_t blk) const {
    const DEMBLOCK* b = dem_->Block(blk);
    if (!b) return 0;
    int no = 0;
    for (const DEMELM& e : b->elems) {
        int n = 0;
        // When a block holds several headers, the last one not deleted gives the number. The
        // result is 0 when there is no header or no block.
        if (!e.deleted && SlnHeader(e, &n)) no = ChgSlnNo(static_cast<unsigned short>(n + 1));
    }
    return no;
}

int VxrWrite102::WriteSlnNo(uint16_t blk, const MTRX& m) {
    const DEMBLOCK* b = dem_->Block(blk);
    if (!b) return 1;
    bool have = false;
    PT prev;
    for (const DEMELM& e : b->elems) {
        if (e.deleted) continue;
        int n = 0;
        PT q;
        if (SlnHeader(e, &n)) {
            // A header writes SEN with the negated, mapped number, which sets the special line
            // type for the lines that follow.
            if (!BaseWriteSen(-ChgSlnNo(static_cast<unsigned short>(n + 1)))) return 0;
        } else if (SlnPoint(e, &q)) {
            DEMELM at = e;
            at.pts.assign(1, q);
            const PT t = MapPts(blk, at, m)[0];
            if (!std::isfinite(t.x) || !std::isfinite(t.y)) {
                // No decimal form: the lines to and from the point are left out.
                ++left_out_;
                have = false;
                continue;
            }
            // Each point is joined to the one before it by a clipped line. A point with no finite
            // position breaks the chain, so the next point starts afresh.
            if (have) {
                LN ln(prev, t);
                if (VxrClip(ln) && !BaseWriteLine(ln)) return 0;
            }
            prev = t;
            have = true;
        }
    }
    return 1;
}

int VxrWrite102::WriteSlnSet(uint16_t blk, const MTRX& m) {
    const DEMBLOCK* b = dem_->Block(blk);
    if (!b) return 0;
    bool opened = false;
    for (const DEMELM& e : b->elems) {
        if (e.deleted) continue;
        int n = 0;
        PT q;
        if (SlnHeader(e, &n)) {
            const uint8_t n8 = static_cast<uint8_t>(n + 1);
            const char* name = slnnames_ ? slnnames_->GetName(n8) : "";
            // A header opens a group and its line list; the points that follow are added to it.
            opened = BaseWriteSetS(static_cast<uint16_t>(ChgSlnNo(n8)), name) && BaseWriteSet_LnS();
        } else if (SlnPoint(e, &q)) {
            DEMELM at = e;
            at.pts.assign(1, q);
            const PT t = MapPts(blk, at, m)[0];
            if (std::isfinite(t.x) && std::isfinite(t.y))
                BaseWriteSet_LnPt(t);
            else
                ++left_out_;
        }
    }
    // The group is closed only if a header opened it. The result is 0 when no header did, and also
    // when the block is missing.
    if (opened) BaseWriteSet_LnE();
    return opened ? 1 : 0;
}
