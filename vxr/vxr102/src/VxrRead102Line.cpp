// Figure records that become lines, arcs, circles and polylines: block choice,
// the reader's own dashing of lines, arcs and circles (capped in pieces), the
// special-line maker and the storing of a collected polyline.
#include <cmath>

#include "drawing/symbolline.h"
#include "vxr/vxr102.h"

// ---- blocks --------------------------------------------------------------------

// Block numbers are 16 bits, and the reader makes a block for every figure
// outside a group (and one for every group): a drawing of more figures than
// that would run out of them. Once the element store holds kShareBlocksFrom
// blocks, a figure joins the last block of its kind this read made while
// that block has room, and a new block is made only when it is full; the
// blocks left over are then enough for some four thousand full blocks. When
// no block number is left at all, the last block of the kind is the only
// place left.
int VxrRead102::NewBlk(unsigned char kind, size_t room) {
    if (dem_->BlockCount() >= kShareBlocksFrom) {
        const int shared = SpareBlk(kind, room);
        if (shared >= 0) return shared;
    }
    const uint16_t b = dem_->AppendBlk(kind);
    if (b == DEM_NO_BLOCK) return SpareBlk(kind, room);
    made_blk_[kind] = b;
    return b;
}

int VxrRead102::SpareBlk(unsigned char kind, size_t room) const {
    // The last block of the kind, when it was made like a new one would be
    // (matrix, page, group) and can number `room` more elements.
    const int b = made_blk_[kind];
    if (b < 0 || !dem_->BlockHasRoom(static_cast<uint16_t>(b), room)) return -1;
    const DEMBLOCK* blk = dem_->Block(static_cast<uint16_t>(b));
    const DEMATTR& cur = dem_->Cur();
    if (blk->mtrx != cur.mtrx || blk->page != cur.page || blk->group != cur.group) return -1;
    return b;
}

int VxrRead102::AppendBlk(unsigned char kind) {
    // A figure no block can take (no block number left and the last block
    // of its kind full) is counted, so the read ends with the "figures left
    // out" result instead of success.
    if (!group_) {
        const int b = NewBlk(kind);
        if (b < 0) ++truncated_;
        return b;
    }
    // A group whose block is full goes on in a new one.
    if (group_blk_ < 0 || !dem_->BlockHasRoom(static_cast<uint16_t>(group_blk_))) {
        group_blk_ = NewBlk(16);
        if (group_blk_ < 0) {
            // No group block at all: the figure keeps to its own kind's.
            const int b = SpareBlk(kind);
            if (b < 0) ++truncated_;
            return b;
        }
    }
    return group_blk_;
}

int VxrRead102::AppendxxBlk(unsigned char kind) {
    dem_->Cur().mtrx = mtrx_no_;
    int blk = AppendBlk(kind);
    if (blk < 0) return -1;
    if (paper_area_)
        dem_->SetBlkFlag(static_cast<uint16_t>(blk), BLKFLAG_PAPER);
    else
        dem_->ResetBlkFlag(static_cast<uint16_t>(blk), BLKFLAG_PAPER);
    last_blk_[kind] = blk;
    return blk;
}

int VxrRead102::AppendLnBlk() { return AppendxxBlk(0); }
int VxrRead102::AppendPtBlk() { return AppendxxBlk(1); }
int VxrRead102::AppendArcBlk() { return AppendxxBlk(2); }
int VxrRead102::AppendPolyBlk() { return AppendxxBlk(4); }
int VxrRead102::AppendContaBlk() { return AppendxxBlk(4); }
int VxrRead102::AppendStrBlk() { return AppendxxBlk(5); }
int VxrRead102::AppendSinBlk() { return AppendxxBlk(17); }
int VxrRead102::AppendSrfBlk() { return AppendxxBlk(7); }

template <typename Fn>
void VxrRead102::InGroup(Fn fn) {
    if (group_) {
        fn();
        return;
    }
    group_ = true;
    group_blk_ = -1;
    fn();
    group_ = false;
}

// ---- dashing ----------------------------------------------------------------------

bool VxrRead102::DashMode() const {
    if (attr_.Get_lntype() == 0) return false;
    return !map_ || map_->get_ltypereal();
}

vxr::LinePattern VxrRead102::Pattern(double unit) const {
    uint8_t t = attr_.Get_lntype();
    double d0 = attr_.Get_pit(t, 0) / unit, d1 = attr_.Get_pit(t, 1) / unit, d2 = attr_.Get_pit(t, 2) / unit;
    if (t == 0) return {0.0, 0.0};
    if (t < 4) return {d0, d1};
    if (t < 6) return {d0, d1, d2, d1};
    return {d0, d1, d2, d1, d2, d1};
}

namespace {

double Sum(const vxr::LinePattern& p) {
    double s = 0;
    for (double v : p) s += v;
    return s;
}

// Dash pieces `patterns` repetitions of the pattern would make.
double Pieces(double patterns, const vxr::LinePattern& p) { return patterns * (p.size() / 2.0) + 1; }

// Saves the element store's line type, clears it for the pieces of a dashed
// figure and puts it back on every way out.
class SolidPieces {
public:
    explicit SolidPieces(DEM* dem) : dem_(dem), saved_(dem->Cur().lntype) { dem_->Cur().lntype = 0; }
    ~SolidPieces() { dem_->Cur().lntype = saved_; }
    SolidPieces(const SolidPieces&) = delete;
    SolidPieces& operator=(const SolidPieces&) = delete;

private:
    DEM* dem_;
    uint8_t saved_;
};

}  // namespace

bool VxrRead102::WithinBound(uint64_t pending) {
    if (elements_ < element_budget_ && !bound_.BytesReached(*dem_, pending)) return true;
    if (!bound_logged_) {
        bound_logged_ = true;
        vxr::LogEntry("VXR102READFILE: the read reached its bound after " + std::to_string(elements_) +
                      " elements; reading stops there and the figures after them are left out (result 3)");
    }
    Truncated();
    return false;
}

bool VxrRead102::TakeElement() {
    if (!WithinBound(0)) return false;
    ++elements_;
    if ((colour_near_ || width_near_) && !figure_near_) {
        figure_near_ = true;
        near_colour_figures_ += colour_near_;
        near_width_figures_ += width_near_;
    }
    return true;
}

void VxrRead102::Truncated() {
    if (figure_cut_) return;
    figure_cut_ = true;
    ++truncated_;
}

void VxrRead102::AppendLnPiece(const PT& a, const PT& b) {
    if (!TakeElement()) return;
    int blk = AppendLnBlk();
    if (blk >= 0) dem_->Append(static_cast<uint16_t>(blk), LN(rmtrx_.Apply(a), rmtrx_.Apply(b)));
}

void VxrRead102::AppendArcPiece(const PT& c, double r, double a0, double a1) {
    PT base{c.x + r, c.y};
    ARC arc = ARC::FromCentre(c, r, base.Turn(c, a0), base.Turn(c, a1));
    if (!arc.IsOK() || !TakeElement()) return;
    ARC3 a3(arc);
    int blk = AppendArcBlk();
    if (blk >= 0)
        dem_->AppendArc(static_cast<uint16_t>(blk), ARC3(rmtrx_.Apply(a3.s), rmtrx_.Apply(a3.m), rmtrx_.Apply(a3.e)));
}

double VxrRead102::LinePieces(const LN& line, const vxr::LinePattern& pat) const {
    double T = Sum(pat);
    double L = line.Length();
    if (T < 1e-16 || vxr::NoDashes(pat) || !std::isfinite(L)) return 1;
    double d0 = pat[0], d1 = pat[1];
    double k = F_ROUND((L - d0) / T);
    double m = k + 1;
    double s = L - m * T + d0;
    if (s < d0 && T < L) m = k;
    if (m == 0 || L <= 0.2 * d1 + T - d0) return 1;
    return Pieces(m, pat);
}

int VxrRead102::ReadLineX(const LN& line) {
    SolidPieces solid(dem_);
    vxr::LinePattern pat = Pattern(1.0);
    double T = Sum(pat);
    double L = line.Length();
    if (T < 1e-16 || vxr::NoDashes(pat) || !std::isfinite(L)) {
        AppendLnPiece(line.p1, line.p2);
        return 1;
    }
    double d0 = pat[0], d1 = pat[1];
    double k = F_ROUND((L - d0) / T);
    double m = k + 1;
    double s = L - m * T + d0;
    if (s < d0 && T < L) {
        s += T;
        m = k;
    }
    if (m == 0 || L <= 0.2 * d1 + T - d0) {
        AppendLnPiece(line.p1, line.p2);
        return 1;
    }
    if (Pieces(m, pat) > kMaxDashPieces) {
        Truncated();  // kept whole, undashed
        AppendLnPiece(line.p1, line.p2);
        return 1;
    }
    double u = s / 2, limit = L - s / 4;
    PT start = line.p1, q = line.p1;
    size_t i = 0;
    while (u < limit) {
        q = line.GetPtByOfs(u);
        if (i % 2 == 0)
            AppendLnPiece(start, q);
        else
            start = q;
        i = (i + 1) % pat.size();
        u += pat[i];
    }
    AppendLnPiece(q, line.p2);
    return 1;
}

int VxrRead102::RreadArcX(const ARC& arc) {
    SolidPieces solid(dem_);
    double a = arc.sa, b = arc.ea;
    if (b - a == 0) return ReadCrclX(CRCL(arc.c, arc.r));
    double r = arc.r;
    if (!(r >= 1e-16)) return 1;
    vxr::LinePattern pat = Pattern(r);
    double T = Sum(pat);
    const bool no_dashes = vxr::NoDashes(pat);
    if (!(T >= 1e-16) && !no_dashes) return 1;
    double A = F_C_ANGLE(b - a);
    if (A == 0) A = 2 * F_PI;
    double d0 = pat[0];
    double k = no_dashes ? 0 : F_ROUND((A - d0) / T);
    double m = k + 1;
    double s = A - m * T + d0;
    if (s < d0) {
        s += T;
        m = k;
    }
    if (m == 0 || no_dashes || Pieces(m, pat) > kMaxDashPieces) {
        if (m != 0 && !no_dashes) Truncated();  // kept whole, undashed
        if (!TakeElement()) return 1;
        ARC3 whole(arc);
        int blk = AppendArcBlk();
        if (blk >= 0)
            dem_->AppendArc(static_cast<uint16_t>(blk),
                            ARC3(rmtrx_.Apply(whole.s), rmtrx_.Apply(whole.m), rmtrx_.Apply(whole.e)));
        return 1;
    }
    double u = s / 2, limit = A - s / 4, start = a;
    size_t i = 0;
    while (u < limit) {
        double v = a + u;
        if (i % 2 == 0)
            AppendArcPiece(arc.c, r, start, v);
        else
            start = v;
        i = (i + 1) % pat.size();
        u += pat[i];
    }
    AppendArcPiece(arc.c, r, start, a + A);
    return 1;
}

int VxrRead102::ReadCrclX(const CRCL& circle) {
    SolidPieces solid(dem_);
    double r = circle.r;
    if (!(r >= 1e-16)) return 1;
    vxr::LinePattern pat = Pattern(r);
    double T = Sum(pat);
    const bool no_dashes = vxr::NoDashes(pat);
    if (!(T >= 1e-16) && !no_dashes) return 1;
    double k = no_dashes ? 0 : F_ROUND(2 * F_PI / T);
    if (k < 2 || Pieces(k, pat) > kMaxDashPieces) {
        if (k >= 2) Truncated();  // kept whole, undashed
        if (!TakeElement()) return 1;
        int blk = AppendArcBlk();
        if (blk >= 0) dem_->AppendCrcl(static_cast<uint16_t>(blk), CRCL(rmtrx_.Apply(circle.c), r * rmtrx_.D()));
        return 1;
    }
    double scale = 2 * F_PI / (k * T);
    for (double& p : pat) p *= scale;
    double start = 0, u = pat[0];
    size_t i = 0;
    while (u < 2 * F_PI - pat.back() / 2) {
        if (i % 2 == 0)
            AppendArcPiece(circle.c, r, start, u);
        else
            start = u;
        i = (i + 1) % pat.size();
        u += pat[i];
    }
    return 1;
}

// ---- records -----------------------------------------------------------------------

int VxrRead102::ReadLine() {
    LN ln(SymPt({FieldD(1), FieldD(2)}), SymPt({FieldD(3), FieldD(4)}));
    if (sln_) return ReadSpclLine(ln);
    if (DashMode()) {
        InGroup([&] { ReadLineX(ln); });
        return 1;
    }
    AppendLnPiece(ln.p1, ln.p2);
    return 1;
}

bool VxrRead102::CheckArcPts(const PT& s, const PT& m, const PT& e) const {
    double ang = GETANG(LN(m, s), LN(m, e));
    if (ang < 1e-7 || std::fabs(ang - F_PI) < 1e-7 || std::fabs(ang - 2 * F_PI) < 1e-7) return false;
    auto same = [](const PT& a, const PT& b) {
        // Compared at three decimals, halves rounded away from zero (mode 5).
        return __Round(a.x, 3, 5) == __Round(b.x, 3, 5) && __Round(a.y, 3, 5) == __Round(b.y, 3, 5);
    };
    return !same(s, m) && !same(m, e) && !same(s, e);
}

int VxrRead102::ReadArc() {
    PT s = SymPt({FieldD(1), FieldD(2)}), m = SymPt({FieldD(3), FieldD(4)}), e = SymPt({FieldD(5), FieldD(6)});
    if (!CheckArcPts(s, m, e)) {
        POLY p(3);
        p.Add(rmtrx_.Apply(s));
        p.Add(rmtrx_.Apply(m));
        p.Add(rmtrx_.Apply(e));
        if (!TakeElement()) return 1;
        int blk = AppendPolyBlk();
        if (blk >= 0) dem_->AppendPolyline(static_cast<uint16_t>(blk), p);
        return 1;
    }
    if (DashMode()) {
        ARC arc = ARC::From3(s, m, e);
        if (!ARC3(s, m, e).IsOK()) arc.Invalidate();
        InGroup([&] { RreadArcX(arc); });
        return 1;
    }
    if (!TakeElement()) return 1;
    int blk = AppendArcBlk();
    if (blk >= 0) dem_->AppendArc(static_cast<uint16_t>(blk), ARC3(rmtrx_.Apply(s), rmtrx_.Apply(m), rmtrx_.Apply(e)));
    return 1;
}

int VxrRead102::ReadCir() {
    CRCL c(SymPt({FieldD(1), FieldD(2)}), SymLen(FieldD(3)));
    if (DashMode()) {
        InGroup([&] { ReadCrclX(c); });
        return 1;
    }
    if (!TakeElement()) return 1;
    int blk = AppendArcBlk();
    if (blk >= 0) dem_->AppendCrcl(static_cast<uint16_t>(blk), CRCL(rmtrx_.Apply(c.c), c.r * rmtrx_.D()));
    return 1;
}

int VxrRead102::ReadPCir() {
    CRCL c(SymPt({FieldD(1), FieldD(2)}), SymLen(FieldD(3)));
    if (!TakeElement()) return 1;
    int blk = AppendArcBlk();
    if (blk >= 0) dem_->AppendFCrcl(static_cast<uint16_t>(blk), CRCL(rmtrx_.Apply(c.c), c.r * rmtrx_.D()));
    return 1;
}

int VxrRead102::ReadPoly(POLY* points) {
    if (!points || points->Count() == 0) return 1;
    if (fill_on_ || (map_ && !map_->get_ltypereal())) {
        if (!TakeElement()) return 1;
        // The points the reader collected end here: they are mapped where
        // they stand (a filled area may hold very many), others on a copy.
        POLY copy;
        POLY& p = points == &poly_ ? poly_ : (copy = *points);
        p *= rmtrx_;
        int blk = fill_on_ ? AppendSrfBlk() : AppendPolyBlk();
        if (blk < 0) return 1;
        if (fill_on_)
            dem_->AppendFPolygon(static_cast<uint16_t>(blk), p);
        else
            dem_->AppendPolyline(static_cast<uint16_t>(blk), p);
        return 1;
    }
    // The piece cap holds for the polyline as one figure: when all its
    // segments together would pass it, every segment is kept whole.
    const vxr::LinePattern pat = Pattern(1.0);
    // A pattern without length (the solid line type) dashes nothing: every
    // segment is one piece, and is stored as it is without measuring it.
    const bool solid_pattern = Sum(pat) < 1e-16 || vxr::NoDashes(pat);
    double pieces = 0;
    if (solid_pattern)
        pieces = static_cast<double>(points->Count() - 1);
    else
        for (size_t i = 1; i < points->Count() && pieces <= kMaxDashPieces; ++i)
            pieces += LinePieces(LN((*points)[i - 1], (*points)[i]), pat);
    const bool dashed = pieces <= kMaxDashPieces;
    if (!dashed) Truncated();
    auto segments = [&] {
        SolidPieces solid(dem_);
        for (size_t i = 1; i < points->Count(); ++i) {
            const LN segment((*points)[i - 1], (*points)[i]);
            if (dashed && !solid_pattern)
                ReadLineX(segment);
            else
                AppendLnPiece(segment.p1, segment.p2);
        }
    };
    if (attr_.Get_lntype() != 0)
        InGroup(segments);
    else
        segments();
    return 1;
}

int VxrRead102::ReadSpclLine(const LN& line) {
    if (!sdb_) return 1;
    MAKE_SLN maker(dem_, drw_, psw_, sdb_);
    if (maker.IsFail()) return 1;
    int64_t n = -static_cast<int64_t>(attr_.Get_slnno());
    int mapped = (n > 0 && n <= 0xFFFF) ? ChgrSlnNo(static_cast<unsigned short>(n)) : 0;
    int m = mapped - 1;
    if (mapped == 0 || m < 0) return 1;
    RECTX ext;
    if (!maker.Find(m, ext) || F_ISZERO(ext.Width()) || F_ISZERO(ext.Height())) return 1;
    if (!TakeElement()) return 1;
    maker.Select(m, ext);
    maker.SetColor(dem_->Cur().color);
    maker.SetWidth(dem_->Cur().width);
    maker.SetLayer(dem_->Cur().layer);
    PT pts[2] = {rmtrx_.Apply(line.p1), rmtrx_.Apply(line.p2)};
    // The maker draws each special line into a block of its own, which
    // holds the line's number: past the last block number it can draw no
    // more, and the line is counted as left out, as a figure no block takes.
    if (maker.Create(pts, 2, 0) == 0) ++truncated_;
    return 1;
}

int VxrRead102::DashArcInGroup(const ARC& arc) {
    InGroup([&] { RreadArcX(arc); });
    return 1;
}
