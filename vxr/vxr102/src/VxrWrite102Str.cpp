// The VXR writer's texts: general and dimension texts as MOJI records with
// their state records, and their decorations (circle, frame, underline and
// leader).
#include <cmath>

#include "vxr/format.h"
#include "vxr/vxrwrite102.h"

namespace {

// The unit vector from a to b ((1, 0) for equal points) and its left normal.
PT Unit(const PT& a, const PT& b) {
    // F_LENGTH gives the distance from a to b; when it is zero (a equals b) the division is
    // skipped and the fixed direction (1, 0) is used, so callers always get a unit vector.
    const double len = F_LENGTH(a, b);
    return len > 0 ? (b - a) * (1.0 / len) : PT(1, 0);
}

// Turns u a quarter turn counterclockwise: (1, 0) becomes (0, 1) and (0, 1) becomes (-1, 0).
PT Left(const PT& u) { return PT(-u.y, u.x); }

bool IsGeneral(const DEMELM& e) { return e.code == ELM_STR; }

// General texts (ELM_STR) read their attributes from Str(); every other element is taken as a
// dimension text and reads them from Meas(). Both are used through the shared TEXTATTR view.
const TEXTATTR& TextAttrOf(const DEMELM& e) {
    return IsGeneral(e) ? static_cast<const TEXTATTR&>(e.Str()) : static_cast<const TEXTATTR&>(e.Meas());
}

}  // namespace

// Dimension texts take the same path as general texts; WriteStr and WriteAttrStr tell the two
// kinds apart with IsGeneral.
int VxrWrite102::WriteVStr(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    return WriteStr(blk, e, m, with_layer);
}

// WriteAttrStr first writes the layer, pen, font and size records and fills the outline c and the
// cleaned text. The MOJI record and the decorations come after it. A result of 0 means a record
// failed; a skipped text still returns 1.
int VxrWrite102::WriteStr(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    const double height = IsGeneral(e) ? e.Str().Hight() : e.Meas().Size();
    std::string copy = e.Text();
    CutCrLf(copy);
    // The negated comparison also rejects a NaN height. A height under 0.1, or a text that is
    // empty once CR/LF is cut, is skipped and counted as success.
    if (!(height >= 0.1) || copy.empty()) return 1;
    const STRDECOTYPE deco = drw_->Deco();
    PT c[4];
    std::string text;
    if (!WriteAttrStr(blk, e, m, c, text, with_layer, deco)) return 0;
    // Only corner c[3] is tested against the clip area. The attribute records have already been
    // written when a text outside it returns 1.
    if (!VxrClip(c[3])) return 1;
    const TEXTATTR& ta = TextAttrOf(e);
    // A copy holding only the leader target is mapped through the same block and matrix, so the
    // target lands in the same frame as the outline.
    DEMELM target = e;
    target.pts.assign(1, ta.LTarget());
    const PT tp = MapPts(blk, target, m)[0];
    const int ykind = ArwFlgToYkind(ta.LArrow());

    const uint8_t ctrl = ta.Ctrl();
    const bool vertical = IsGeneral(e) && (ctrl & 0x10);
    // d runs from c[3] to c[0]. The control bits choose which edge, or which edge shifted by d,
    // gives the two MOJI points. For example, with c[3] = (0, 0) and c[0] = (0, 5), bit 0x08 on a
    // horizontal text gives p1 = (0, -5).
    const PT d = c[0] - c[3];
    PT p1, p2;
    if (!vertical) {
        if (ctrl & 0x04)
            p1 = c[3], p2 = c[2];
        else if (ctrl & 0x08)
            p1 = c[3] - d, p2 = c[2] - d;
        else
            p1 = c[0], p2 = c[1];
    } else {
        if (ctrl & 0x04)
            p1 = c[3], p2 = c[0];
        else if (ctrl & 0x08)
            p1 = c[3] + d, p2 = c[0] + d;
        else
            p1 = c[3] - d, p2 = c[0] - d;
    }
    if (!BaseWriteMoji(p1, p2, text.c_str())) return 0;

    // The DCode bits are 0x01 circle, 0x08 leader, 0x02 frame and 0x04 underline. The circle is
    // written whatever the others are. A leader rules out the frame and underline records, but its
    // 0x04 bit still picks where the leader meets the text. A failure in any decoration still
    // returns 1, because the text itself is already written.
    const uint8_t dcode = ta.DCode();
    if (dcode & 0x01) BaseWriteMojiArc(p1, p2, deco);
    if (dcode & 0x08) {
        if (!BaseWriteSen(0)) return 1;
        if (ExtMapped()) {
            SxfCadInfo::LineType t = map_->Ltype(0);
            t.name = vxr::EnglishLineTypeName(t.name);
            if (!BaseWriteSenex(t.name.c_str(), t.count, t.pitch)) return 1;
        }
        // These records set the leader's arrow. Bit 0x01 of LArrow picks arrow_radius2_ as its
        // size; otherwise arrow_first_ is used.
        if (!BaseWriteYPos(1) || !BaseWriteYKind(static_cast<uint16_t>(ykind))) return 1;
        if (!BaseWriteYSize((ta.LArrow() & 0x01) ? arrow_radius2_ : arrow_first_)) return 1;
        // Bit 0x10 passes the points reversed with order 1. BaseWriteHiki swaps them back, so the
        // box is unchanged and only the underline end it starts from changes.
        if (ta.LArrow() & 0x10)
            BaseWriteHiki(deco, tp, p2, p1, 1, dcode);
        else
            BaseWriteHiki(deco, tp, p1, p2, 0, dcode);
    } else {
        if (dcode & 0x02) WriteWakuStr(p1, p2, deco);
        if (dcode & 0x04) WriteAnderStr(p1, p2, deco);
    }
    return 1;
}

int VxrWrite102::WriteAttrStr(uint16_t blk, const DEMELM& e, const MTRX& m, PT outline[4], std::string& text,
                              int with_layer, const STRDECOTYPE& deco) {
    const bool general = IsGeneral(e);
    const TEXTATTR& ta = TextAttrOf(e);
    const uint8_t ctrl = ta.Ctrl();

    // Layer and pen as for every figure.
    uint16_t pen = kept_pen_;
    // Inside a symbol expansion (expand_), the pen kept from the reference is used. Otherwise the
    // pen is the element's width or colour plus one, mapped through ChgPenNo.
    if (!expand_) {
        const unsigned n = (cond_ && cond_->pen_by_width) ? e.attr.width + 1u : e.attr.color + 1u;
        pen = static_cast<uint16_t>(ChgPenNo(static_cast<unsigned short>(n)));
    }
    if (with_layer && !BaseWriteSou(static_cast<uint16_t>(LayerNo(blk, e)))) return 0;
    if (!BaseWritePen(pen)) return 0;
    if (ExtMapped()) {
        if (!BaseWriteClrv(GetExColor(blk, e))) return 0;
        if (!BaseWriteWidthv(GetExWidth(e))) return 0;
    }

    // Bit 0x80 scales the height by the matrix's D(). Bit 0x40 makes the angle follow the matrix,
    // negated first when the matrix swaps.
    double height = general ? e.Str().Hight() : e.Meas().Size();
    if (ctrl & 0x80) height *= m.D();
    double angle = ta.Angle();
    if (ctrl & 0x40) {
        if (m.IsSwap()) angle = -angle;
        angle += m.Angle();
    }
    // The angle is stored as 2π minus itself. The MOJI angle is that value under bit 0x20, a
    // quarter turn (vertical) under bit 0x10, and otherwise 0; both bits count only for general
    // texts.
    angle = 2 * F_PI - angle;
    double mojiang = 0;
    if (general && (ctrl & 0x20))
        mojiang = angle;
    else if (general && (ctrl & 0x10))
        mojiang = 1.5707963267;
    double outline_angle = angle;
    // The extra rotation is added only to a text that does not follow the matrix and only outside
    // an expansion. An expanded text gets its rotation from the reference's matrix instead.
    if (!(ctrl & 0x40) && !expand_ && rot_offset_) outline_angle += rot_angle_;

    text = e.Text();
    CutCrLf(text);
    const PT base = MapPts(blk, e, m)[0];
    if (general) {
        GeneStrPolygon(text, e.Str(), base, height, outline_angle, outline);
    } else {
        MeasStrPolygon(text, e.Meas(), base, height, outline_angle, outline);
        if (ta.DCode() & 0x01) {
            // The text shrinks to fit its circle; a zero outline or circle
            // factor leaves its height as it is.
            const double across = deco.circle * F_LENGTH(outline[0], outline[2]);
            // For example, height 5, circle factor 1 and an outline diagonal of 10 give h2 = 2.5.
            // The outline is then recomputed at that height.
            const double h2 = across > 0 ? height * height / across : height;
            if (std::isfinite(h2) && h2 > 0) {
                height = h2;
                MeasStrPolygon(text, e.Meas(), base, height, outline_angle, outline);
            }
        }
    }

    // General texts keep only the low four bits of their font. Only fonts 0 to 7 are looked up in
    // cond_->font; any other value, or no cond_, writes font 0.
    const int font = general ? (e.Str().Font() & 0x0F) : e.Meas().Font();
    const uint16_t font_out =
        font >= 0 && font <= 7 && cond_ ? static_cast<uint16_t>(cond_->font[static_cast<size_t>(font)]) : 0;
    if (!BaseWriteFont(font_out)) return 0;
    if (!BaseWriteMojiSize(height)) return 0;
    if (!BaseWriteMojiAng(mojiang)) return 0;
    if (ExtMapped()) {
        if (!BaseWriteFontex(GetExFont(font).c_str())) return 0;
        if (!BaseWriteMojisizehi(general ? e.Str().Width() : 1.0)) return 0;
        const bool italic = general ? e.Str().Italic() : e.Meas().Italic();
        if (!BaseWriteFontflag(0, italic ? 1 : 0, 0)) return 0;
        // The horizontal and vertical positions are combined by OR. Values under 3 go up by one,
        // values over 7 go down by one, and 3 to 7 pass unchanged: 0 becomes 1 and 8 becomes 7.
        int anchor = ta.HPos() | ta.VPos();
        if (anchor < 3)
            anchor += 1;
        else if (anchor > 7)
            anchor -= 1;
        if (!BaseWriteMojipnt(static_cast<uint8_t>(anchor))) return 0;
    }
    return 1;
}

// q is p2 moved one text height along the left normal, so p1 to q is the diagonal of the text box.
// The circle is centred on its midpoint, with radius half the diagonal times deco.circle. For
// example, p1 (0, 0), p2 (4, 0) and height 3 give q (4, 3), centre (2, 1.5) and radius 2.5 ×
// circle.
int VxrWrite102::BaseWriteMojiArc(const PT& p1, const PT& p2, const STRDECOTYPE& deco) {
    const double h = attr_.Get_mojisize();
    const PT q = p2 + Left(Unit(p1, p2)) * h;
    const PT c = (p1 + q) * 0.5;
    return BaseWriteCir(CRCL(c, deco.circle * F_LENGTH(p1, q) / 2));
}

int VxrWrite102::WriteWakuStr(const PT& p1, const PT& p2, const STRDECOTYPE& deco) {
    const double h = attr_.Get_mojisize();
    const PT u = Unit(p1, p2), n = Left(u);
    // The box is the text's baseline box widened by margin_r before the start, margin_l after the
    // end, margin_b below and margin_t above the text height.
    const PT s0 = p1 - u * deco.margin_r - n * deco.margin_b, e0 = p2 + u * deco.margin_l - n * deco.margin_b;
    const PT s1 = p1 - u * deco.margin_r + n * (h + deco.margin_t);
    const PT e1 = p2 + u * deco.margin_l + n * (h + deco.margin_t);
    // The four sides go e0, s0, s1, e1 and back to e0, stopping at the first record that fails.
    if (!BaseWriteLine(LN(e0, s0))) return 0;
    if (!BaseWriteLine(LN(s0, s1))) return 0;
    if (!BaseWriteLine(LN(s1, e1))) return 0;
    return BaseWriteLine(LN(e1, e0));
}

namespace {

// The underline's left (before the start) and right (after the end) ends.
void UnderEnds(const PT& p1, const PT& p2, const STRDECOTYPE& deco, PT* l, PT* r) {
    // Both ends sit deco.underline below the baseline. The line is lengthened by ext_left before
    // p1 and ext_right after p2.
    const PT u = Unit(p1, p2), n = Left(u);
    *l = p1 - u * deco.ext_left - n * deco.underline;
    *r = p2 + u * deco.ext_right - n * deco.underline;
}

}  // namespace

int VxrWrite102::WriteAnderStr(const PT& p1, const PT& p2, const STRDECOTYPE& deco) {
    PT l, r;
    UnderEnds(p1, p2, deco, &l, &r);
    return BaseWriteLine(LN(l, r));
}

// Finds the point where the leader meets the text. With an underline it is an underline end; with
// a circle it is the circle point facing the target; otherwise it is where the line from the
// target to the box centre crosses a box edge. If nothing is found, the centre is used.
int VxrWrite102::BaseWriteHiki(const STRDECOTYPE& deco, const PT& target, const PT& a, const PT& b, int order,
                               uint8_t dcode) {
    const PT p1 = order ? b : a, p2 = order ? a : b;
    const double h = attr_.Get_mojisize();
    const PT n = Left(Unit(p1, p2)) * h;
    const PT box[4] = {p1, p2, p2 + n, p1 + n};
    // This is the midpoint of p1 and p2 + n, which is the middle of the text box's diagonal.
    const PT centre = (p1 + p2 + n) * 0.5;
    PT second = centre, third = centre;
    if (dcode & 0x04) {
        PT l, r;
        UnderEnds(p1, p2, deco, &l, &r);
        second = order ? r : l;
        third = order ? l : r;
    } else if (dcode & 0x01) {
        const double radius = deco.circle * F_LENGTH(box[0], box[2]) / 2;
        const double dist = F_LENGTH(target, centre);
        // Testing dist > radius also keeps a target at the centre from dividing by zero. For
        // example, a radius of 2 and a target 10 away give the point one fifth of the way from the
        // centre.
        if (dist > radius) second = third = centre + (target - centre) * (radius / dist);
    } else {
        // When the line crosses more than one edge, the last edge in box order gives the point.
        for (int i = 0; i < 4; ++i) {
            PT x;
            if (GETCRS(LN(target, centre), LN(box[i], box[(i + 1) % 4]), &x)) second = third = x;
        }
    }
    return BaseWriteHikiRec(target, second, third);
}
