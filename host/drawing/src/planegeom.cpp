// Plane-geometry values and functions of the host's drawing layer: the arc
// constructions, matrix building and inversion, rounding and angle helpers,
// and the line, circle and arc clippers. No spline or curve code yet.
#include "drawing/planegeom.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

bool F_ISZERO(double v) { return std::fabs(v) < F_ZERO_TOL; }

double F_ROUND(double v) { return std::round(v); }

// Rounds the value the number stands for, not its binary form: 72.445 is
// held as 72.44499999999999... and 0.29 as 0.28999999999999998, and a rule
// applied to those doubles would change what the user typed. The value is
// first read to 15 significant digits (as many as a double keeps for every
// decimal of that length, so that step absorbs the representation error and
// the error of a short sum). On those decimal digits mode 0 drops every digit
// below the wanted place (toward zero: the registration rules cut a
// building's floor area below one hundredth of a square metre), and any other
// mode (the host's 5, for coordinates shown to the user) rounds half away
// from zero.
double __Round(double v, int digits, int mode) {
    if (!std::isfinite(v) || v == 0.0 || digits > 300 || digits < -300) return v;
    const bool cut = mode == 0;
    // Away from where the two readings can part (a whole number of the wanted
    // place for the cut, a half for the rounding) the binary rule agrees and
    // is cheap: the readers round every point they compare.
    if (digits >= 0 && digits <= 22) {
        const double s = kTens[digits];
        const double t = std::fabs(v) * s;
        if (t < 1e9) {
            const double fraction = t - std::floor(t);
            if (cut && fraction > 1e-5 && fraction < 1.0 - 1e-5) return std::trunc(v * s) / s;
            if (!cut && std::fabs(fraction - 0.5) > 1e-5) return std::round(v * s) / s;
        }
    }
    // "d.dddddddddddddde+XX": the 15 significant digits and the exponent.
    char text[40];
    const auto made =
        std::to_chars(text, text + sizeof text, std::fabs(v), std::chars_format::scientific, 14);
    if (made.ec != std::errc()) return v;
    std::string mantissa(1, text[0]);
    mantissa.append(text + 2, 14);
    int exponent = 0;
    const char* e = std::find(text, made.ptr, 'e');
    if (e == made.ptr || std::from_chars(e + (e[1] == '+' ? 2 : 1), made.ptr, exponent).ec != std::errc())
        return v;
    // Digit i stands for 10^(exponent - i); the kept ones reach down to 10^-digits.
    const int kept = exponent + digits + 1;
    if (kept >= 15) return v;  // no digit below the wanted place
    std::string whole = kept > 0 ? mantissa.substr(0, static_cast<size_t>(kept)) : std::string();
    const bool up = !cut && kept >= 0 && mantissa[static_cast<size_t>(kept)] >= '5';
    if (up) {
        size_t i = whole.size();
        while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
        if (i == 0)
            whole.insert(whole.begin(), '1');
        else
            ++whole[i - 1];
    }
    if (whole.empty()) return std::copysign(0.0, v);
    // whole x 10^-digits, read back as the nearest double.
    whole += "e" + std::to_string(-digits);
    double r = 0.0;
    if (std::from_chars(whole.data(), whole.data() + whole.size(), r).ec != std::errc()) return v;
    return std::copysign(r, v);
}

double F_C_ANGLE(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, 2 * F_PI);
    if (r < 0) r += 2 * F_PI;
    if (r >= 2 * F_PI) r = 0.0;
    return r;
}

PT PT::Turn(const PT& centre, double ang) const {
    double cs = std::cos(ang), sn = std::sin(ang);
    double dx = x - centre.x, dy = y - centre.y;
    return {centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs};
}

double F_LENGTH(const PT& a, const PT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double LN::GetAng() const {
    if (F_ISZERO(p2.x - p1.x) && F_ISZERO(p2.y - p1.y)) return 0.0;
    return F_C_ANGLE(std::atan2(p2.y - p1.y, p2.x - p1.x));
}

PT LN::GetPtByOfs(double dist) const {
    double len = Length();
    if (len <= 0.0) return p1;
    double t = dist / len;
    return {p1.x + (p2.x - p1.x) * t, p1.y + (p2.y - p1.y) * t};
}

PT LN::GetPtByDst(double dist, double side) const {
    PT p = GetPtByOfs(dist);
    double ang = GetAng() + F_PI / 2;
    return {p.x + side * std::cos(ang), p.y + side * std::sin(ang)};
}

int GETCRS(const LN& a, const LN& b, PT* out) {
    const PT r = a.p2 - a.p1, s = b.p2 - b.p1;
    const double den = r.x * s.y - r.y * s.x;
    if (!(std::fabs(den) >= 1e-15)) return 0;
    const PT ac = b.p1 - a.p1;
    const double t = (ac.x * s.y - ac.y * s.x) / den;
    const double u = (ac.x * r.y - ac.y * r.x) / den;
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return 0;
    if (out) *out = a.p1 + r * t;
    return 1;
}

double GETANG(const LN& a, const LN& b) { return F_C_ANGLE(b.GetAng() - a.GetAng()); }

ARC ARC::From3(const PT& s, const PT& m, const PT& e) {
    double ax = s.x, ay = s.y, bx = m.x, by = m.y, cx = e.x, cy = e.y;
    double den = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (F_ISZERO(den)) return ARC();
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    PT centre{(a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / den,
              (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / den};
    double r = F_LENGTH(centre, s);
    if (!std::isfinite(r)) return ARC();
    double as = F_C_ANGLE(std::atan2(s.y - centre.y, s.x - centre.x));
    double am = F_C_ANGLE(std::atan2(m.y - centre.y, m.x - centre.x));
    double ae = F_C_ANGLE(std::atan2(e.y - centre.y, e.x - centre.x));
    // Counter-clockwise from s to e must pass m; otherwise the arc runs from e to s.
    if (F_C_ANGLE(am - as) <= F_C_ANGLE(ae - as)) return ARC(centre, r, as, ae);
    return ARC(centre, r, ae, as);
}

ARC ARC::FromCentre(const PT& centre, double radius, const PT& s, const PT& e) {
    if (!(radius > F_ZERO_TOL)) return ARC();
    double as = std::atan2(s.y - centre.y, s.x - centre.x);
    double ae = std::atan2(e.y - centre.y, e.x - centre.x);
    return ARC(centre, radius, F_C_ANGLE(as), F_C_ANGLE(ae));
}

ARC ARC::FromChord(const PT& s, const PT& e, double r) {
    const double half = F_LENGTH(s, e) / 2;
    if (!(r > 0) || half <= 0 || half > r * (1 + 1e-9)) return ARC();
    const double h = std::sqrt(std::fmax(r * r - half * half, 0.0));
    const PT u = (e - s) * (1.0 / (2 * half));
    const PT centre = (s + e) * 0.5 + PT(-u.y, u.x) * h;
    return FromCentre(centre, r, s, e);
}

PT ARC::StartPt() const { return {c.x + r * std::cos(sa), c.y + r * std::sin(sa)}; }
PT ARC::EndPt() const { return {c.x + r * std::cos(ea), c.y + r * std::sin(ea)}; }

double ARC::Span() const {
    double s = F_C_ANGLE(ea - sa);
    return s == 0.0 ? 2 * F_PI : s;
}

ARC3::ARC3(const ARC& arc) {
    if (!arc.IsOK()) return;
    s = arc.StartPt();
    e = arc.EndPt();
    double mid = arc.sa + arc.Span() / 2;
    m = {arc.c.x + arc.r * std::cos(mid), arc.c.y + arc.r * std::sin(mid)};
}

bool ARC3::IsOK() const { return ARC::From3(s, m, e).IsOK(); }

void RECTX::Sort() {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

MTRX& MTRX::Axis() {
    std::swap(a, b);
    std::swap(c, d);
    std::swap(e, f);
    return *this;
}

MTRX& MTRX::Move(double dx, double dy) {
    e += dx;
    f += dy;
    return *this;
}

MTRX& MTRX::Turn(double ang) {
    double cs = std::cos(ang), sn = std::sin(ang);
    MTRX r(cs, sn, -sn, cs, 0, 0);
    return *this *= r;
}

MTRX& MTRX::Zoom(double s) {
    a *= s; b *= s; c *= s; d *= s; e *= s; f *= s;
    return *this;
}

MTRX& MTRX::Scale(double sx, double sy) { return *this *= MTRX(sx, 0, 0, sy, 0, 0); }

MTRX& MTRX::YMirror(double about) { return *this *= MTRX(1, 0, 0, -1, 0, 2 * about); }

void MTRX::DXDY(double* dx, double* dy) const {
    if (!dx || !dy) return;
    const double x = *dx, y = *dy;
    *dx = a * x + c * y;
    *dy = b * x + d * y;
}

double MTRX::XScale() const { return std::hypot(a, b); }

MTRX& MTRX::operator*=(const MTRX& o) {
    MTRX r(o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d, o.b * c + o.d * d, o.a * e + o.c * f + o.e,
           o.b * e + o.d * f + o.f);
    *this = r;
    return *this;
}

MTRX MTRX::Inverse() const {
    double det = a * d - b * c;
    if (F_ISZERO(det) || !std::isfinite(det)) return MTRX();
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return MTRX(ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f));
}

double MTRX::D() const { return std::sqrt(std::fabs(a * d - b * c)); }

double MTRX::Angle() const { return F_C_ANGLE(std::atan2(b, a)); }

bool MTRX::IsIdentity() const {
    return F_ISZERO(a - 1) && F_ISZERO(b) && F_ISZERO(c) && F_ISZERO(d - 1) && F_ISZERO(e) && F_ISZERO(f);
}

bool ISIN(const PT& p, const RECTX& r) { return p.x > r.x1 && p.x < r.x2 && p.y > r.y1 && p.y < r.y2; }

int CLIP(LN& ln, const RECTX& r) {
    // Liang-Barsky: the parameter range of the line that lies inside.
    double t0 = 0.0, t1 = 1.0;
    double dx = ln.p2.x - ln.p1.x, dy = ln.p2.y - ln.p1.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ln.p1.x - r.x1, r.x2 - ln.p1.x, ln.p1.y - r.y1, r.y2 - ln.p1.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0) return 0;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return 0;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return 0;
            if (t < t1) t1 = t;
        }
    }
    PT a{ln.p1.x + t0 * dx, ln.p1.y + t0 * dy}, b{ln.p1.x + t1 * dx, ln.p1.y + t1 * dy};
    ln = LN(a, b);
    return 1;
}

namespace {

// Two angles name the same direction.
bool SameAngle(double a, double b) {
    double d = F_C_ANGLE(a - b);
    return F_ISZERO(d) || F_ISZERO(d - 2 * F_PI);
}

// Angles (counter-clockwise from a start angle, in [0, span]) where the circle
// crosses the rectangle's edges, sorted, with the ends of the span included.
std::vector<double> CrossingOffsets(const PT& c, double r, const RECTX& rect, double start, double span) {
    std::vector<double> out = {0.0, span};
    auto add = [&](double ang) {
        double off = F_C_ANGLE(ang - start);
        if (off > 0.0 && off < span) out.push_back(off);
    };
    // Vertical edges x = const, horizontal edges y = const.
    for (double x : {rect.x1, rect.x2}) {
        double dx = x - c.x;
        if (std::fabs(dx) > r) continue;
        double dy = std::sqrt(r * r - dx * dx);
        for (double y : {c.y + dy, c.y - dy})
            if (y >= rect.y1 && y <= rect.y2) add(std::atan2(y - c.y, dx));
    }
    for (double y : {rect.y1, rect.y2}) {
        double dy = y - c.y;
        if (std::fabs(dy) > r) continue;
        double dx = std::sqrt(r * r - dy * dy);
        for (double x : {c.x + dx, c.x - dx})
            if (x >= rect.x1 && x <= rect.x2) add(std::atan2(dy, x - c.x));
    }
    std::sort(out.begin(), out.end());
    return out;
}

int ClipCircular(const PT& c, double r, double start, double span, const RECTX& rect, std::vector<ARC>& pieces) {
    pieces.clear();
    if (!(r > F_ZERO_TOL) || !std::isfinite(r)) return 0;
    std::vector<double> offs = CrossingOffsets(c, r, rect, start, span);
    bool all_inside = true;
    for (size_t i = 1; i < offs.size(); ++i) {
        double a0 = offs[i - 1], a1 = offs[i];
        if (a1 - a0 < 1e-12) continue;
        double mid = start + (a0 + a1) / 2;
        if (ISIN({c.x + r * std::cos(mid), c.y + r * std::sin(mid)}, rect)) {
            // Joins a piece that continues the previous one.
            if (!pieces.empty() && SameAngle(pieces.back().ea, start + a0)) {
                pieces.back().ea = F_C_ANGLE(start + a1);
            } else {
                pieces.push_back(ARC(c, r, F_C_ANGLE(start + a0), F_C_ANGLE(start + a1)));
            }
        } else {
            all_inside = false;
        }
    }
    if (all_inside && !pieces.empty()) return CLIP_INSIDE;
    return pieces.empty() ? 0 : CLIP_PIECES + static_cast<int>(pieces.size());
}

}  // namespace

int CLIPCRCL(const CRCL& c, const RECTX& r, std::vector<ARC>& pieces) {
    int rc = ClipCircular(c.c, c.r, 0.0, 2 * F_PI, r, pieces);
    if (pieces.size() >= 2 && SameAngle(pieces.back().ea, pieces.front().sa)) {
        // The piece through angle 0 is one arc, not two.
        pieces.front().sa = pieces.back().sa;
        pieces.pop_back();
        rc = CLIP_PIECES + static_cast<int>(pieces.size());
    }
    if (rc == CLIP_INSIDE) pieces.clear();
    return rc;
}

int CLIPARC(const ARC& a, const RECTX& r, std::vector<ARC>& pieces) {
    int rc = ClipCircular(a.c, a.r, a.sa, a.Span(), r, pieces);
    if (rc == CLIP_INSIDE) pieces.assign(1, a);
    return rc;
}

void RectPolygon(const RECTX& r, PT out[5]) {
    out[0] = {r.x1, r.y1};
    out[1] = {r.x2, r.y1};
    out[2] = {r.x2, r.y2};
    out[3] = {r.x1, r.y2};
    out[4] = {r.x1, r.y1};
}

bool POLY::Add(const PT& p) {
    if (pts_.size() >= cap_) return false;
    pts_.push_back(p);
    return true;
}

POLY& POLY::operator*=(const MTRX& m) {
    for (PT& p : pts_) p = m.Apply(p);
    return *this;
}

bool SplineCurve(const std::vector<PT>& ctrl, bool closed, int div, std::vector<PT>& out) {
    out.clear();
    const size_t n = ctrl.size();
    if (n < 2 || div < 1) return false;
    for (const PT& p : ctrl)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    auto at = [&](long i) -> const PT& {
        if (closed) return ctrl[static_cast<size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
        if (i < 0) return ctrl.front();
        if (i >= static_cast<long>(n)) return ctrl.back();
        return ctrl[static_cast<size_t>(i)];
    };
    const size_t spans = closed ? n : n - 1;
    out.reserve(spans * static_cast<size_t>(div) + 1);
    for (size_t s = 0; s < spans; ++s) {
        const long i = static_cast<long>(s);
        const PT &p0 = at(i - 1), &p1 = at(i), &p2 = at(i + 1), &p3 = at(i + 2);
        for (int k = 0; k < div; ++k) {
            const double t = static_cast<double>(k) / div, t2 = t * t, t3 = t2 * t;
            auto blend = [&](double a0, double a1, double a2, double a3) {
                return 0.5 * (2 * a1 + (-a0 + a2) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 +
                              (-a0 + 3 * a1 - 3 * a2 + a3) * t3);
            };
            out.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    if (!closed) out.push_back(ctrl.back());
    return true;
}
