// The host's plane-geometry values (PT, LN, ARC, ARC3, CRCL, POLY, RECTX, MTRX)
// and the free functions the drawing callers use (zero tests, rounding, angles).
// Pure value code: no drawing state, no I/O. Tolerances are fixed here once:
// F_ISZERO treats |v| < 1e-9 as zero.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr double F_PI = 3.14159265358979323846;
constexpr double F_ZERO_TOL = 1e-9;

bool F_ISZERO(double v);
// Nearest whole number, halves away from zero.
double F_ROUND(double v);
// v rounded to `digits` decimals by `mode`, on the value its decimal form to
// 15 significant digits reads, not on its binary form. Mode 0 cuts off the
// digits below the wanted place (toward zero), the registration rule for
// areas: 28.755 gives 28.75, and 0.29, held as 0.28999..., stays 0.29. Mode 5,
// and every other mode, rounds half away from zero: 72.445 gives 72.45 and
// 1.005 gives 1.01, though their doubles lie just below. Non-finite values
// come back unchanged.
double __Round(double v, int digits, int mode);
// Angle brought into [0, 2 pi).
double F_C_ANGLE(double a);

struct PT {
    double x = 0.0;
    double y = 0.0;
    PT() = default;
    PT(double x_, double y_) : x(x_), y(y_) {}
    PT operator+(const PT& o) const { return {x + o.x, y + o.y}; }
    PT operator-(const PT& o) const { return {x - o.x, y - o.y}; }
    PT operator*(double s) const { return {x * s, y * s}; }
    bool operator==(const PT& o) const { return x == o.x && y == o.y; }
    // This point turned counter-clockwise by `ang` about `centre`.
    PT Turn(const PT& centre, double ang) const;
};

double F_LENGTH(const PT& a, const PT& b);

struct LN {
    PT p1, p2;
    LN() = default;
    LN(const PT& a, const PT& b) : p1(a), p2(b) {}
    LN(double x1, double y1, double x2, double y2) : p1(x1, y1), p2(x2, y2) {}
    double Length() const { return F_LENGTH(p1, p2); }
    // Direction from p1 to p2 in [0, 2 pi); 0 for a zero-length line.
    double GetAng() const;
    // Point at distance d from p1 towards p2.
    PT GetPtByOfs(double d) const;
    // Point at distance d from p1 along the line, moved by `side` to its left.
    PT GetPtByDst(double d, double side) const;
    PT GetCenterPt() const { return {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2}; }
};

// Angle from line a to line b, counter-clockwise, in [0, 2 pi).
double GETANG(const LN& a, const LN& b);

struct CRCL {
    PT c;
    double r = 0.0;
    CRCL() = default;
    CRCL(const PT& centre, double radius) : c(centre), r(radius) {}
    bool IsOK() const { return r > F_ZERO_TOL; }
    void Invalidate() { r = 0.0; }
};

// Circular arc: centre, radius, counter-clockwise from start angle to end angle.
struct ARC {
    PT c;
    double r = 0.0;
    double sa = 0.0;
    double ea = 0.0;
    ARC() = default;
    ARC(const PT& centre, double radius, double start, double end) : c(centre), r(radius), sa(start), ea(end) {}
    // Through three points (start, a point on the arc, end); invalid when they
    // are collinear or coincide.
    static ARC From3(const PT& s, const PT& m, const PT& e);
    // Centre and radius, from point s counter-clockwise to point e.
    static ARC FromCentre(const PT& centre, double radius, const PT& s, const PT& e);
    // Radius r, counter-clockwise from s to e with the centre to the left of
    // s -> e; invalid when the points are too far apart for the radius.
    static ARC FromChord(const PT& s, const PT& e, double r);
    bool IsOK() const { return r > F_ZERO_TOL; }
    void Invalidate() { r = 0.0; }
    PT StartPt() const;
    PT EndPt() const;
    // Counter-clockwise span in (0, 2 pi].
    double Span() const;
};

// Arc by its start, middle and end points (what the element store keeps).
struct ARC3 {
    PT s, m, e;
    ARC3() = default;
    ARC3(const PT& a, const PT& b, const PT& c) : s(a), m(b), e(c) {}
    explicit ARC3(const ARC& arc);
    bool IsOK() const;
};

struct RECTX {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    RECTX() = default;
    RECTX(double a, double b, double c, double d) : x1(a), y1(b), x2(c), y2(d) {}
    // Orders the corners so that x1 <= x2 and y1 <= y2.
    void Sort();
    double Width() const { return x2 - x1; }
    double Height() const { return y2 - y1; }
};

// 2x3 affine matrix: (x, y) -> (a x + c y + e, b x + d y + f). The building
// operations apply after what the matrix already does (M = Op * M).
struct MTRX {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    MTRX() = default;
    MTRX(double a_, double b_, double c_, double d_, double e_, double f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_) {}
    void Identity() { *this = MTRX(); }
    // Swaps the x and y axes of the result (survey x is north, paper x is east).
    MTRX& Axis();
    MTRX& Move(double dx, double dy);
    MTRX& Turn(double ang);
    MTRX& Zoom(double s);
    // Scales x and y apart; mirrors y about the line y = `about`.
    MTRX& Scale(double sx, double sy);
    MTRX& YMirror(double about);
    // Maps a displacement through the linear terms (no move), in place.
    void DXDY(double* dx, double* dy) const;
    // How far a unit step along x goes after the matrix.
    double XScale() const;
    // this then o (left first).
    MTRX& operator*=(const MTRX& o);
    // The inverse; the identity when the matrix is singular.
    MTRX Inverse() const;
    MTRX operator~() const { return Inverse(); }
    PT Apply(const PT& p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // Length scale factor (square root of |det|).
    double D() const;
    // Direction in [0, 2 pi) of the image of the x axis, swapped or not. A
    // matrix that swaps the axes and then turns by t (a VXR layer frame) has
    // the angle t + pi/2, which is why the writers take pi/2 off it.
    double Angle() const;
    bool IsSwap() const { return a * d - b * c < 0; }
    bool IsIdentity() const;
};

// The crossing of the segments a and b, their ends included: 1 with the
// point in `out`, 0 when they do not meet (or are parallel).
int GETCRS(const LN& a, const LN& b, PT* out);

// True when p lies strictly inside r (a point on an edge is outside).
bool ISIN(const PT& p, const RECTX& r);
// Clips a line to the rectangle in place; 0 when nothing of it is inside.
int CLIP(LN& ln, const RECTX& r);
// Result codes of the circle and arc clippers: 0 nothing inside, CLIP_INSIDE
// wholly inside, CLIP_PIECES + n: n counter-clockwise arc pieces inside.
constexpr int CLIP_INSIDE = 0x100;
constexpr int CLIP_PIECES = 0x200;
// A circle clipped to the inside of the rectangle (edges count as outside).
int CLIPCRCL(const CRCL& c, const RECTX& r, std::vector<ARC>& pieces);
// An arc clipped likewise; wholly inside gives the arc itself as one piece.
int CLIPARC(const ARC& a, const RECTX& r, std::vector<ARC>& pieces);
// The closed polygon of a rectangle: 5 corners, counter-clockwise from (x1, y1).
void RectPolygon(const RECTX& r, PT out[5]);

// The curve of a spline through its control points (a Catmull-Rom curve,
// `div` points per span): (n - 1) x div + 1 points for an open spline, n x div
// for a closed one (the first point is not repeated). False, with `out`
// empty, for fewer than two control points, div < 1 or non-finite points.
bool SplineCurve(const std::vector<PT>& ctrl, bool closed, int div, std::vector<PT>& out);

// A point list with a fixed capacity (the host's polyline limit).
class POLY {
public:
    explicit POLY(size_t capacity = 4000) : cap_(capacity) {}
    // False (nothing added) when full.
    bool Add(const PT& p);
    void Clear() { pts_.clear(); }
    // Empty with a new capacity, keeping the memory its points took.
    void Reset(size_t capacity) {
        pts_.clear();
        cap_ = capacity;
    }
    void DelLast() { if (!pts_.empty()) pts_.pop_back(); }
    size_t Count() const { return pts_.size(); }
    size_t Capacity() const { return cap_; }
    const PT& operator[](size_t i) const { return pts_[i]; }
    PT& operator[](size_t i) { return pts_[i]; }
    const std::vector<PT>& Points() const { return pts_; }
    POLY& operator*=(const MTRX& m);

private:
    size_t cap_;
    std::vector<PT> pts_;
};
