// Leaders, dimension lines and arc dimensions, and the terminators the reader
// draws at their ends from the current YKIND, YPOS and YSIZE.
#include <cmath>
#include <vector>

#include "vxr/vxr102.h"

namespace {

// Saves the element store's line type, draws with line type 0 and puts it
// back on every way out.
class SolidTerminator {
public:
    explicit SolidTerminator(DEM* dem) : dem_(dem), saved_(dem->Cur().lntype) { dem_->Cur().lntype = 0; }
    ~SolidTerminator() { dem_->Cur().lntype = saved_; }
    SolidTerminator(const SolidTerminator&) = delete;
    SolidTerminator& operator=(const SolidTerminator&) = delete;

private:
    DEM* dem_;
    uint8_t saved_;
};

// The crossings of two circles (none, or two, possibly equal).
std::vector<PT> CircleCrossings(const CRCL& a, const CRCL& b) {
    const double d = F_LENGTH(a.c, b.c);
    if (!(d > F_ZERO_TOL) || d > a.r + b.r || d < std::fabs(a.r - b.r)) return {};
    const double l = (a.r * a.r - b.r * b.r + d * d) / (2 * d);
    const double h = std::sqrt(std::fmax(a.r * a.r - l * l, 0.0));
    const PT u((b.c.x - a.c.x) / d, (b.c.y - a.c.y) / d);
    const PT m(a.c.x + u.x * l, a.c.y + u.y * l);
    return {PT(m.x - u.y * h, m.y + u.x * h), PT(m.x + u.y * h, m.y - u.x * h)};
}

// Whether direction `ang` from the arc's centre lies within the arc.
bool RayCrossesArc(const ARC& arc, double ang) {
    const double span = arc.Span();
    return F_C_ANGLE(ang - arc.sa) <= span + 1e-12;
}

}  // namespace

void VxrRead102::TermLine(const PT& a, const PT& b) { AppendLnPiece(a, b); }

void VxrRead102::TermCircle(const PT& c, double r) {
    if (!TakeElement()) return;
    const int blk = AppendArcBlk();
    if (blk >= 0) dem_->AppendCrcl(static_cast<uint16_t>(blk), CRCL(rmtrx_.Apply(c), r * rmtrx_.D()));
}

bool VxrRead102::IsInCrcl3(const PT& a, const PT& b, const PT& c, const CRCL& circle) {
    auto in = [&](const PT& p) { return F_LENGTH(p, circle.c) < circle.r; };
    return in(a) && in(b) && in(c);
}

int VxrRead102::SetYkind(PT p, PT q, unsigned char mirrored) {
    SolidTerminator solid(dem_);
    const double y = attr_.Get_ysize();
    const PT b = LN(p, q).GetPtByOfs(y);
    const LN pb(p, b), qp(q, p);
    const PT b1 = pb.GetPtByDst(pb.Length(), y / 4), b2 = pb.GetPtByDst(pb.Length(), -y / 4);
    const PT t1 = qp.GetPtByDst(qp.Length(), -y / 4), t2 = qp.GetPtByDst(qp.Length(), y / 4);
    switch (attr_.Get_ykind()) {
        case 1:
            TermLine(p, b1);
            break;
        case 2:
            TermCircle(p, y / 2);
            break;
        case 3:
            TermLine(p, b1);
            TermLine(p, b2);
            break;
        case 4:
            TermLine(p, b1);
            TermLine(p, b2);
            TermLine(b1, b2);
            break;
        case 5:
            TermLine(p, mirrored ? b2 : b1);
            break;
        case 6:
            TermLine(p, mirrored ? b2 : b1);
            TermLine(b, mirrored ? b2 : b1);
            break;
        case 7:
            TermLine(p, mirrored ? t2 : t1);
            TermLine(mirrored ? t2 : t1, mirrored ? b2 : b1);
            TermLine(mirrored ? b2 : b1, b);
            break;
        case 8:
            TermLine(p, t1);
            TermLine(t1, b1);
            TermLine(b1, b);
            TermLine(p, t2);
            TermLine(t2, b2);
            TermLine(b2, b);
            break;
        case 9:
            TermCircle(p, y / 2);
            TermCircle(p, y / 4);
            break;
        default:
            break;
    }
    return 1;
}

int VxrRead102::ReadHiki() {
    const PT p1 = SymPt({FieldD(1), FieldD(2)}), p2 = SymPt({FieldD(3), FieldD(4)});
    POLY pts(3);
    const uint16_t kind = attr_.Get_ykind();
    pts.Add(kind == 2 || kind == 9 ? LN(p1, p2).GetPtByOfs(attr_.Get_ysize() / 2) : p1);
    pts.Add(p2);
    if (FieldCount() > 6) {
        const PT p3 = SymPt({FieldD(5), FieldD(6)});
        if (!(p3 == p2)) pts.Add(p3);
    }
    ReadPoly(&pts);
    SetYkind(p1, p2, 0);
    return 1;
}

int VxrRead102::ReadSunpo() {
    const PT p1 = SymPt({FieldD(1), FieldD(2)}), p2 = SymPt({FieldD(3), FieldD(4)});
    const uint16_t kind = attr_.Get_ykind(), pos = attr_.Get_ypos();
    PT a = p1, b = p2;
    if (kind == 2 || kind == 9) {
        const double y = attr_.Get_ysize() / 2;
        if (pos == 1 || pos == 3) a = LN(p1, p2).GetPtByOfs(y);
        if (pos == 2 || pos == 3) b = LN(p2, p1).GetPtByOfs(y);
    }
    // The dimension line is never dashed by the reader.
    AppendLnPiece(a, b);
    const bool mirror_end = kind == 5 || kind == 6 || kind == 7;
    if (pos == 1 || pos == 3) SetYkind(p1, p2, 0);
    if (pos == 2) SetYkind(p2, p1, mirror_end ? 1 : 0);
    if (pos == 3) SetYkind(p2, p1, 1);
    return 1;
}

int VxrRead102::ReadASunpo() {
    const PT s0 = SymPt({FieldD(1), FieldD(2)}), m = SymPt({FieldD(3), FieldD(4)}),
             e0 = SymPt({FieldD(5), FieldD(6)});
    const uint16_t kind = attr_.Get_ykind(), pos = attr_.Get_ypos();
    const double y = attr_.Get_ysize();
    const ARC through = ARC::From3(s0, m, e0);
    PT s = s0, e = e0;
    if (kind == 2 && through.IsOK()) {
        // Each end is pulled back to the edge of its dot.
        auto pull = [&](const PT& end) {
            const CRCL dot(end, y / 2);
            if (IsInCrcl3(s0, m, e0, dot)) return end;
            const std::vector<PT> x = CircleCrossings(CRCL(through.c, through.r), dot);
            if (x.size() != 2) return end;
            const double a0 = std::atan2(x[0].y - through.c.y, x[0].x - through.c.x);
            return RayCrossesArc(through, a0) ? x[0] : x[1];
        };
        s = pull(s0);
        e = pull(e0);
    }
    if (!CheckArcPts(s, m, e)) {
        POLY p(3);
        p.Add(rmtrx_.Apply(s));
        p.Add(rmtrx_.Apply(m));
        p.Add(rmtrx_.Apply(e));
        if (TakeElement()) {
            const int blk = AppendPolyBlk();
            if (blk >= 0) dem_->AppendPolyline(static_cast<uint16_t>(blk), p);
        }
    } else if (DashMode()) {
        ARC arc = ARC::From3(s, m, e);
        if (!ARC3(s, m, e).IsOK()) arc.Invalidate();
        DashArcInGroup(arc);
    } else if (TakeElement()) {
        const int blk = AppendArcBlk();
        if (blk >= 0)
            dem_->AppendArc(static_cast<uint16_t>(blk),
                            ARC3(rmtrx_.Apply(s), rmtrx_.Apply(m), rmtrx_.Apply(e)));
    }
    // Terminators point along the arc as read: square to the radius at each
    // end, the start's towards the middle point, the end's the other way.
    // Three points on no circle: both terminators point to the middle one.
    PT ts = m, te = m;
    if (through.IsOK()) {
        const LN rs(through.c, s0), re(through.c, e0);
        const PT side1 = rs.GetPtByDst(rs.Length(), 100), side2 = rs.GetPtByDst(rs.Length(), -100);
        ts = F_LENGTH(side1, m) <= F_LENGTH(side2, m) ? side1 : side2;
        // The end's direction is the start's sense mirrored along the arc.
        const PT end1 = re.GetPtByDst(re.Length(), 100), end2 = re.GetPtByDst(re.Length(), -100);
        const bool start_left = F_LENGTH(side1, m) <= F_LENGTH(side2, m);
        te = start_left ? end2 : end1;
    }
    const bool mirror_end = kind == 5 || kind == 6 || kind == 7;
    if (pos == 1 || pos == 3) SetYkind(s0, ts, 0);
    if (pos == 2) SetYkind(e0, te, mirror_end ? 1 : 0);
    if (pos == 3) SetYkind(e0, te, 1);
    return 1;
}
