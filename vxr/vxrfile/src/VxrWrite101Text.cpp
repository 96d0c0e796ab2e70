// The VXR 1.01 writer's texts (general and dimension texts as text
// attribute records and one MOJI record, with their circle, frame, underline
// or leader), contour lines (CONTAS groups, cut at the output rectangle when
// clipping) and routes (LINE, ARC and POLYS records along their visible
// stretches).
#include <cmath>

#include "drawing/elempaint.h"
#include "drawing/levelcurves.h"
#include "drawing/route.h"
#include "vxr/routewalk.h"
#include "vxr/text.h"
#include "vxrwrite101.h"

namespace vxrfile101 {

namespace {

// The point at distance d from q on the perpendicular to p-q through q (to
// the left of p -> q for a positive d).
PT Dst(const PT& p, const PT& q, double d) {
    const LN ln(p, q);
    return ln.GetPtByDst(ln.Length(), d);
}
// The point at distance d from p along p-q (before p for a negative d).
PT Ofs(const PT& p, const PT& q, double d) { return LN(p, q).GetPtByOfs(d); }
PT Mid(const PT& p, const PT& q) { return LN(p, q).GetCenterPt(); }

bool General(const DEMELM& e) { return e.code == ELM_STR; }

const TEXTATTR& TextAttr(const DEMELM& e) {
    return General(e) ? static_cast<const TEXTATTR&>(e.Str()) : static_cast<const TEXTATTR&>(e.Meas());
}

// The decorations: p1-p2 is the text's base line, h the text's height; the
// text box is p1, p2, Dst(p1, p2, h), Dst(p2, p1, -h).
int WriteCircleDeco(const PT& p1, const PT& p2, const STRDECOTYPE& deco, double h) {
    const PT t = Dst(p1, p2, h);
    return WriteCir(Mid(p1, t), deco.circle * F_LENGTH(p1, t) * 0.5);
}

int WriteUnderline(const PT& p1, const PT& p2, const STRDECOTYPE& deco) {
    const PT u1 = Ofs(p1, p2, -deco.ext_left), u2 = Ofs(p2, p1, -deco.ext_right);
    return WriteLine(Dst(u2, u1, deco.underline), Dst(u1, u2, -deco.underline));
}

int WriteFrame(const PT& p1, const PT& p2, const STRDECOTYPE& deco, double h) {
    const PT t1 = Dst(p1, p2, h);
    const PT t2 = Dst(p2, t1, F_LENGTH(p1, p2));
    // Each corner moves away from the one across the base line (or the top).
    const PT q2 = Ofs(p2, p1, -deco.margin_l);
    const PT q1 = Ofs(p1, q2, -deco.margin_r);
    const PT s2 = Ofs(t2, t1, -deco.margin_r);
    const PT s1 = Ofs(t1, s2, -deco.margin_l);
    // Then down from the top and up from the bottom.
    const PT b1 = Ofs(q2, s1, -deco.margin_b), b2 = Ofs(q1, s2, -deco.margin_b);
    const PT e1 = Ofs(s2, q1, -deco.margin_t), e2 = Ofs(s1, q2, -deco.margin_t);
    return WriteLine(b1, b2) && WriteLine(b2, e1) && WriteLine(e1, e2) && WriteLine(e2, b1);
}

// The leader from point l to the text: to the underline's far end, to the
// circle, or to the edge of the text box where the line to its centre
// leaves it.
int WriteLeader(const PT& l, const PT& p1, const PT& p2, const STRDECOTYPE& deco, double h, uint8_t dcode,
                bool order) {
    if (dcode & 0x04) {
        const PT q1 = Dst(p1, p2, -deco.underline), q2 = Dst(p2, p1, deco.underline);
        const PT e1 = Ofs(q1, q2, -deco.ext_right), e2 = Ofs(q2, q1, -deco.ext_left);
        return order ? WriteHiki(l, e1, e2) : WriteHiki(l, e2, e1);
    }
    const PT box[4] = {p1, p2, Dst(p1, p2, h), Dst(p2, p1, -h)};
    const PT m = Mid(box[0], box[2]);
    PT end = m;
    if (dcode & 0x01) {
        const double radius = deco.circle * F_LENGTH(p2, m);
        const double dist = F_LENGTH(l, m);
        if (dist > radius) end = m + (l - m) * (radius / dist);
    } else {
        for (int i = 0; i < 4; ++i) {
            PT x;
            if (GETCRS(LN(l, m), LN(box[i], box[(i + 1) % 4]), &x)) end = x;
        }
    }
    return WriteHiki(l, end, end);
}

int WriteText101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    State& s = S();
    const bool general = General(e);
    std::string text = e.Text();
    CutCrLf(text);
    const double height = general ? e.Str().Hight() : e.Meas().Size();
    if (!(height >= 0.1) || text.empty() || e.pts.empty()) return 1;
    PT c[4];
    std::string out;
    if (!WriteAttrStr101(blk, e, with_layer, m, c, out)) return 0;
    if (!PointInRect101(c[3])) return 1;

    const TEXTATTR& ta = TextAttr(e);
    const uint8_t ctrl = ta.Ctrl();
    const PT d = c[0] - c[3];
    PT p1 = c[0], p2 = c[1];
    if (general && (ctrl & 0x10)) {
        if (ctrl & 0x04)
            p1 = c[3], p2 = c[0];
        else if (ctrl & 0x08)
            p1 = c[3] + d, p2 = c[0] + d;
        else
            p1 = c[3] - d, p2 = c[0] - d;
    } else if (ctrl & 0x04) {
        p1 = c[3], p2 = c[2];
    } else if (ctrl & 0x08) {
        p1 = c[3] - d, p2 = c[2] - d;
    }
    // The MOJI line and the decorations are not checked: a failed write
    // shows at the next checked line of the run.
    WriteMoji(p1, p2, out);
    const STRDECOTYPE deco = s.drawing->GetDEMDRW()->Deco();
    const double h = s.mojisize;
    const uint8_t dcode = ta.DCode();
    if (dcode & 0x01) WriteCircleDeco(p1, p2, deco, h);
    if (dcode & 0x08) {
        const uint8_t arrow = ta.LArrow();
        const PT target = ta.LTarget();
        const PT leader = MapPts(blk, {&target, 1}, m)[0];
        WriteSenKind(0);
        WriteYPos(1);
        WriteYKind(static_cast<uint16_t>(ArwFlgToYkind(arrow)));
        WriteYSize((arrow & 0x01) ? s.arrow_r2 : s.arrow_size);
        WriteLeader(leader, p1, p2, deco, h, dcode, (arrow & 0x10) != 0);
    } else {
        if (dcode & 0x02) WriteFrame(p1, p2, deco, h);
        if (dcode & 0x04) WriteUnderline(p1, p2, deco);
    }
    return 1;
}

}  // namespace

int WriteAttrStr101(uint16_t blk, const DEMELM& e, int with_layer, const MTRX& m, PT outline[4],
                    std::string& text) {
    const State& s = S();
    const bool general = General(e);
    const TEXTATTR& ta = TextAttr(e);
    const uint8_t ctrl = ta.Ctrl();
    // A text keeps layer 0 as 0.
    if (with_layer && !WriteSou(static_cast<uint16_t>(e.attr.layer % 17))) return 0;
    if (!WritePen(ElementPen(e))) return 0;

    const unsigned font = general ? (e.Str().Font() & 0x0Fu) : e.Meas().Font();
    double height = general ? e.Str().Hight() : e.Meas().Size();
    if (ctrl & 0x80) height *= m.D();
    double a = ta.Angle();
    if (ctrl & 0x40) a = (m.IsSwap() ? -a : a) + m.Angle();
    a = 2 * F_PI - a;
    double char_angle = 0.0;
    bool column = false;
    if (general && (ctrl & 0x20)) {
        char_angle = a;
    } else if (general && (ctrl & 0x10)) {
        char_angle = 1.5707963267;
        column = true;
    }
    if (!(ctrl & 0x40) && !s.symbol && s.rot) a += s.rot_angle;

    text = e.Text();
    CutCrLf(text);
    const PT at = e.pts.empty() ? PT() : e.pts[0];
    const PT base = MapPts(blk, {&at, 1}, m)[0];
    if (general) {
        // The column form only when the character angle came from it.
        GENESTR str = e.Str();
        str.Ctrl(static_cast<uint8_t>(column ? (ctrl | 0x10) : (ctrl & ~0x10)));
        GeneStrPolygon(text, str, base, height, a, outline);
    } else {
        MeasStrPolygon(text, e.Meas(), base, height, a, outline);
        if (ta.DCode() & 0x01) {
            // The text shrinks to fit its circle; a circle factor of 0 or an
            // outline of no size leaves the height as it is.
            const double across = s.drawing->GetDEMDRW()->Deco().circle * F_LENGTH(outline[0], outline[2]);
            const double shrunk = across > F_ZERO_TOL ? height * height / across : 0.0;
            if (std::isfinite(shrunk) && shrunk > 0) {
                height = shrunk;
                MeasStrPolygon(text, e.Meas(), base, height, a, outline);
            }
        }
    }
    const uint16_t font_no = font <= 7 ? static_cast<uint16_t>(s.cond->font[font]) : 0;
    if (!WriteFont(font_no)) return 0;
    if (!WriteMojiSize(height)) return 0;
    return WriteMojiAng(char_angle);
}

int WriteStr101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    return WriteText101(blk, e, m, with_layer);
}

int WriteMeasStr101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    return WriteText101(blk, e, m, with_layer);
}

// ---- contour lines -----------------------------------------------------------------

namespace {

// A contour line whole: CONTAS, its points (the first again when closed),
// CONTAE.
int WriteContAll101(const CONTLINE& c) {
    if (!WriteContaS()) return 0;
    double x, y, dir, len;
    for (size_t i = 0; i < c.Count(); ++i) {
        if (!c.GetVxrPrm(i, &x, &y, &dir, &len)) return WriteContaE();
        if (!WriteContPt(x, y, dir, len, len)) return 0;
    }
    if (c.closed && c.GetVxrPrm(0, &x, &y, &dir, &len) && !WriteContPt(x, y, dir, len, len)) return 0;
    return WriteContaE();
}

// The pieces of a contour line inside the output rectangle, each written as
// a contour line of its own.
int WriteDivContAll101(const CONTLINE& c) {
    PT frame[5];
    RectPolygon(S().rect, frame);
    CONT_CRSCAL cross(c, std::vector<PT>(frame, frame + 5));
    if (cross.Count() == 0) return PointInRect101(c[0]) ? WriteContAll101(c) : 1;
    cross.Sort();

    // A cut point: where along the contour (segment + parameter), the point
    // and the contour's direction there.
    struct Cut {
        double at;
        PT p;
        double dir;
    };
    std::vector<Cut> cuts;
    for (size_t i = 0; i < cross.Count(); ++i)
        cuts.push_back({static_cast<double>(cross[i].seg) + cross[i].t, cross[i].p, cross[i].dir});
    const size_t n = c.Count();
    const size_t segs = c.SegCount();
    std::vector<std::pair<Cut, Cut>> pieces;
    if (!c.closed) pieces.push_back({Cut{0.0, c[0], c.sdir}, cuts.front()});
    for (size_t i = 0; i + 1 < cuts.size(); ++i) pieces.push_back({cuts[i], cuts[i + 1]});
    if (!c.closed) {
        pieces.push_back({cuts.back(), Cut{static_cast<double>(segs), c[n - 1], c.edir}});
    } else {
        Cut round = cuts.front();
        round.at += static_cast<double>(segs);
        pieces.push_back({cuts.back(), round});
    }

    constexpr double kOnPoint = 1e-7;
    for (const auto& [a, b] : pieces) {
        // A piece of no length, or one whose ends could not be placed (a
        // contour point that is not a number), is left out.
        if (!std::isfinite(a.at) || !std::isfinite(b.at) || b.at - a.at <= kOnPoint) continue;
        const double mid = (a.at + b.at) / 2;
        const double whole = std::floor(mid);
        if (!PointInRect101(c.GetCurvePt(static_cast<size_t>(whole) % segs, mid - whole))) continue;
        std::vector<PT> pts{a.p};
        for (double j = std::floor(a.at) + 1; j < b.at - kOnPoint; j += 1)
            if (j > a.at + kOnPoint) pts.push_back(c[static_cast<size_t>(j) % n]);
        pts.push_back(b.p);
        CONTLINE piece(pts.size());
        for (const PT& p : pts) piece.Add(p);
        piece.closed = false;
        piece.height = c.height;
        piece.sdir = piece.sdir2 = a.dir;
        piece.pdir = piece.edir = b.dir;
        if (!WriteContAll101(piece)) return 0;
    }
    return 1;
}

}  // namespace

int WriteContLine101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr101(e, with_layer)) return 0;
    CONTLINE c = ElmContour(e);
    if (PaperBlock(blk)) c *= S().paper_inv;
    c *= m;
    if (c.Count() < 2) return 1;
    return S().clip ? WriteDivContAll101(c) : WriteContAll101(c);
}

// ---- routes ------------------------------------------------------------------------

namespace {

// The route's records as this writer writes them.
class Records101 : public RouteRecords {
public:
    int Line(const PT& a, const PT& b) override { return WriteLine(a, b); }
    int Arc(const ARC& arc) override { return WriteArc3(arc); }
    int PolyStart() override { return WritePolyS(); }
    int PolyPoint(const PT& p) override { return WriteCoord(p); }
    int PolyEnd() override { return WritePolyE(); }
};

}  // namespace

int WriteRoute101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr101(e, with_layer)) return 0;
    TRoute route = e.Route();
    route.SetDivision(32);
    if (PaperBlock(blk)) route *= S().paper_inv;
    route *= m;
    if (S().clip) {
        const int rc = route.Remove(S().rect);
        if (rc != 1 && rc != 4) return 1;
    }
    Records101 out;
    return WriteRouteStretches(route, out);
}

}  // namespace vxrfile101
