// The VXR writer's contour lines (CONTAS blocks, in extension mode inside a
// contour group with the height, cut at the output rectangle when clipping),
// pasted images (PIMG with the image file copied next to the output) and
// routes (LINE, ARC and POLYS records along their visible stretches, by the
// walk both writers share).
#include <cmath>
#include <cstring>

#include "hostenv/hostenv.h"
#include "vxr/format.h"
#include "vxr/imagekit.h"
#include "vxr/routewalk.h"
#include "vxr/vxr102.h"
#include "vxr/vxrwrite102.h"
#include "win/paths.h"
#include "win/sjis.h"

namespace {

// A crossing parameter this close to a segment's end counts as on it.
constexpr double kEndSnap = 0.9999999;
constexpr double kStartSnap = 0.0000001;

}  // namespace

int VxrWrite102::WriteContLine(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    CONTLINE c = ElmContour(e);
    if (!expand_ && (dem_->GetBlkFlag(blk) & BLKFLAG_PAPER)) c *= paper_inv_;
    c *= m;
    if (c.Count() < 2) return 1;
    return clip_ ? WriteDivContAll(c) : WriteContAll(c);
}

int VxrWrite102::WriteContAll(const CONTLINE& line) {
    if (!(ext_ ? BaseWriteContaS_Ex(line.height) : BaseWriteContaS())) return 0;
    bool whole = true;
    for (size_t i = 0; i < line.Count(); ++i) {
        VXRCONTPT p;
        if (!line.GetVxrPrm(i, &p.x, &p.y, &p.dir, &p.len)) {
            whole = false;
            break;
        }
        if (!BaseWriteConta(p)) return 0;
    }
    if (whole && line.closed) {
        VXRCONTPT p;
        line.GetVxrPrm(0, &p.x, &p.y, &p.dir, &p.len);
        p.len = 0;
        if (!BaseWriteConta(p)) return 0;
    }
    return ext_ ? BaseWriteContaE_Ex() : BaseWriteContaE();
}

int VxrWrite102::WriteDivContAll(const CONTLINE& line) {
    PT frame[5];
    frame[0] = PT(rect_.x1, rect_.y1);
    frame[1] = PT(rect_.x2, rect_.y1);
    frame[2] = PT(rect_.x2, rect_.y2);
    frame[3] = PT(rect_.x1, rect_.y2);
    frame[4] = frame[0];
    CONT_CRSCAL cr(line, std::vector<PT>(frame, frame + 5));
    if (cr.Count() == 0) return ISIN(line[0], rect_) ? WriteContAll(line) : 1;
    cr.Sort();
    const size_t n = line.Count();
    if (line.closed && cr.Count() == 1) return 1;

    // One end of a piece: a crossing, or the contour's own start or end.
    struct End {
        bool cross = false;
        CONT_CRSCAL::CROSS c;
    };
    struct Span {
        End a, b;
    };
    std::vector<Span> pieces;
    const size_t k = cr.Count();
    if (!line.closed) {
        End start, end;
        start.c.seg = 0, start.c.t = 0, start.c.p = line[0], start.c.dir = line.sdir;
        end.c.seg = n - 1, end.c.t = 0, end.c.p = line[n - 1], end.c.dir = line.edir;
        End first{true, cr[0]};
        pieces.push_back({start, first});
        for (size_t i = 0; i + 1 < k; ++i) pieces.push_back({End{true, cr[i]}, End{true, cr[i + 1]}});
        pieces.push_back({End{true, cr[k - 1]}, end});
    } else {
        for (size_t i = 0; i + 1 < k; ++i) pieces.push_back({End{true, cr[i]}, End{true, cr[i + 1]}});
        pieces.push_back({End{true, cr[k - 1]}, End{true, cr[0]}});
    }

    for (const Span& pc : pieces) {
        const PT pa = pc.a.c.p, pb = pc.b.c.p;
        if (std::fabs(pa.x - pb.x) <= 0.00001 && std::fabs(pa.y - pb.y) <= 0.00001) continue;
        // The contour's own points between the two ends, in order.
        std::vector<size_t> mids;
        size_t first = pc.a.cross ? pc.a.c.seg + 1 : 1;
        size_t count;
        if (!line.closed) {
            const size_t last = pc.b.cross ? pc.b.c.seg : n - 2;  // the end itself comes as pb
            count = last + 1 >= first ? last + 1 - first : 0;
        } else {
            count = (pc.b.c.seg + n - pc.a.c.seg) % n;
            if (count == 0 && (pc.b.c.t <= pc.a.c.t || &pc == &pieces.back())) count = n;
        }
        for (size_t i = 0; i < count; ++i) mids.push_back((first + i) % n);
        // A crossing on a point of the contour stands for that point.
        if (pc.a.cross && pc.a.c.t > kEndSnap && !mids.empty()) mids.erase(mids.begin());
        if (pc.b.cross && pc.b.c.t < kStartSnap && !mids.empty()) mids.pop_back();
        PT test;
        if (!mids.empty()) {
            test = line[mids.back()];
        } else {
            const double ta = pc.a.cross ? pc.a.c.t : 0.0, tb = pc.b.cross ? pc.b.c.t : 1.0;
            const size_t seg = pc.a.cross ? pc.a.c.seg : (pc.b.cross ? pc.b.c.seg : 0);
            test = line.GetCurvePt(seg, (ta + tb) / 2);
        }
        if (!ISIN(test, rect_)) continue;
        CONTLINE piece(mids.size() + 2);
        piece.Add(pa);
        for (size_t i : mids) piece.Add(line[i]);
        piece.Add(pb);
        piece.closed = false;
        piece.height = line.height;
        piece.sdir = pc.a.c.dir;
        piece.edir = pc.b.c.dir;
        if (!WriteContAll(piece)) return 0;
    }
    return IsOk() ? 1 : 0;
}

namespace {

// Whether a name of an image element may be joined to a folder: relative,
// without a ".." step, without a comma (the PIMG path is not quoted) and
// not empty.
bool SafeImageName(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/' || (name.size() >= 2 && name[1] == ':'))
        return false;
    if (name.find(',') != std::string::npos) return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); i += i < name.size() ? sjis::CharLen(name, i) : 1) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (i - start == 2 && name.compare(start, 2, "..") == 0) return false;
            start = i + 1;
        }
    }
    return true;
}

}  // namespace

int VxrWrite102::WriteImage(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!ext_ || !map_) return 1;
    if (!map_->ImageSw()) return 0;
    if (!WriteAttr(blk, e, with_layer)) return 0;
    const GDBIMAGE& g = e.Image();
    DEMELM corners = e;
    corners.pts = {PT(g.rect.x1, g.rect.y1), PT(g.rect.x2, g.rect.y2)};
    const std::vector<PT> p = MapPts(blk, corners, m);
    if (g.kind > 1) return 0;
    const PT ll(std::fmin(p[0].x, p[1].x), std::fmin(p[0].y, p[1].y));
    const PT ur(std::fmax(p[0].x, p[1].x), std::fmax(p[0].y, p[1].y));
    for (const PT& q : {ll, ur, PT(ll.x, ur.y), PT(ur.x, ll.y)})
        if (!VxrClip(q)) return 0;
    const std::string name(g.name, strnlen(g.name, sizeof g.name));
    // A name that would reach outside the folders, or not read back as one
    // field, and a crop of no size are refused like any image the writer
    // cannot place.
    if (!SafeImageName(name)) return 0;
    if (g.kind == 1 && (g.crop_r == g.crop_l || g.crop_b == g.crop_t)) return 0;

    std::string dir(32768, '\0');
    const int got = XS_GETPATH(static_cast<int>(dir.size()), dir.data(), 31);
    if (got <= 0) return 1;
    dir.resize(static_cast<size_t>(got));
    const std::string source = dir + "\\" + name;
    IKFILEINFO info;
    if (!IKFileType || IKFileType(source.c_str(), 0, &info) == 0) return 1;
    if (info.width <= 0 || info.height <= 0) return 0;
    double kx, ky;
    if (info.xdpi > 0 && info.ydpi > 0) {
        kx = info.xdpi * 0.03937007874015748;
        ky = info.ydpi * 0.03937007874015748;
    } else {
        kx = ky = info.bits < 24 ? 11.811023622047244 : 2.952755905511811;
    }
    if (g.frame & 1) {
        const PT lr(ur.x, ll.y), ul(ll.x, ur.y);
        if (!BaseWriteLine(LN(ll, lr)) || !BaseWriteLine(LN(lr, ur)) || !BaseWriteLine(LN(ur, ul)) ||
            !BaseWriteLine(LN(ul, ll)))
            return 0;
    }
    const long x1 = static_cast<long>(F_ROUND(ll.x * kx)), y1 = static_cast<long>(F_ROUND(ll.y * ky));
    const long x2 = static_cast<long>(F_ROUND(ur.x * kx)), y2 = static_cast<long>(F_ROUND(ur.y * ky));
    // The image folder is in the host's form: the name joins it by the
    // host's path rules. A file of that name there that holds another image
    // (that of another drawing written into the same folder, say) is never
    // replaced: the image takes the next free name of the same form, which
    // its record names; a file of the same bytes is the image already.
    std::string placed;
    bool copy = false;
    if (!ImageNameIn(
            source, name, [&](const std::string& n) { return win::JoinPath(image_folder_, n); }, placed,
            copy))
        return 0;
    const std::string target = win::JoinPath(image_folder_, placed);
    int rc;
    if (g.kind == 0) {
        rc = BaseWriteImage(target.c_str(), static_cast<int>(x1), static_cast<int>(y1),
                            static_cast<double>(x2 - x1) / info.width,
                            static_cast<double>(y2 - y1) / info.height, 0, 0, 0, 0, 0);
    } else {
        const double sx = static_cast<double>(x2 - x1) / std::abs(g.crop_r - g.crop_l);
        const double sy = static_cast<double>(y2 - y1) / std::abs(g.crop_b - g.crop_t);
        const long x = x1 - static_cast<long>(F_ROUND(g.crop_l * sx));
        const long y = y1 - static_cast<long>(F_ROUND(g.crop_t * sy));
        rc = BaseWriteImage(target.c_str(), static_cast<int>(x), static_cast<int>(y), sx, sy, 1, g.crop_l,
                            g.crop_b, g.crop_r, g.crop_t);
    }
    if (!rc) return 0;
    // The copy goes through a temporary name; one that fails fails the image.
    if (!copy) return 1;
    return FileCopy(source.c_str(), target.c_str()) ? 1 : 0;
}

int VxrWrite102::WriteRoute(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) {
    if (!WriteAttr(blk, e, with_layer)) return 0;
    TRoute route = e.Route();
    if (route.Count() == 0) return 1;
    route.SetDivision(32);
    if (!expand_ && (dem_->GetBlkFlag(blk) & BLKFLAG_PAPER)) route *= paper_inv_;
    route *= m;
    if (clip_) {
        const int rc = route.Remove(rect_);
        if (rc != 1 && rc != 4) return 1;
    }
    // The route's records as this writer writes them.
    struct Records : RouteRecords {
        VxrWrite102& w;
        explicit Records(VxrWrite102& writer) : w(writer) {}
        int Line(const PT& a, const PT& b) override { return w.BaseWriteLine(LN(a, b)); }
        int Arc(const ARC& arc) override { return w.BaseWriteArc(ARC3(arc)); }
        int PolyStart() override { return w.BaseWritePolyS(); }
        int PolyPoint(const PT& p) override {
            return w.WriteUnprefixed(vxr::Fixed(p.x, 5) + "," + vxr::Fixed(p.y, 5));
        }
        int PolyEnd() override { return w.BaseWritePolyE(); }
    } out(*this);
    if (!WriteRouteStretches(route, out)) return 0;
    return IsOk() ? 1 : 0;
}
