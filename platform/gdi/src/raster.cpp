// Pixel primitives on a true-colour raster. Shapes are computed per pixel so
// that each pixel of one primitive is touched once: drawing the same shape
// twice with R2_XORPEN or R2_NOT restores the picture exactly.
#include "gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gdi {

namespace {
constexpr COLORREF kInvalid = 0xFFFFFFFFu;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

Raster::Raster(int width, int height, COLORREF fill) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill & 0xFFFFFF);
}

COLORREF Raster::Get(int x, int y) const {
    if (!Contains(x, y)) return kInvalid;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Raster::Set(int x, int y, COLORREF c) {
    if (Contains(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = c & 0xFFFFFF;
}

void Raster::Fill(COLORREF c) { std::fill(pixels_.begin(), pixels_.end(), c & 0xFFFFFF); }

COLORREF MixRop2(int rop2, COLORREF pen, COLORREF dest) {
    // R2 code - 1 is a truth table over (pen bit, destination bit).
    if (rop2 < 1 || rop2 > 16) rop2 = 13;
    const unsigned table = static_cast<unsigned>(rop2 - 1);
    const uint32_t p = pen & 0xFFFFFF, d = dest & 0xFFFFFF, all = 0xFFFFFF;
    uint32_t out = 0;
    if (table & 1) out |= ~p & ~d;
    if (table & 2) out |= ~p & d;
    if (table & 4) out |= p & ~d;
    if (table & 8) out |= p & d;
    return out & all;
}

Painter::Painter(Raster& r, const RECT& clip, int rop2) : r_(r), rop2_(rop2) {
    clip_.left = std::max<LONG>(0, clip.left);
    clip_.top = std::max<LONG>(0, clip.top);
    clip_.right = std::min<LONG>(r.width(), clip.right);
    clip_.bottom = std::min<LONG>(r.height(), clip.bottom);
}

void Painter::Plot(int x, int y, COLORREF c) {
    if (!InClip(x, y)) return;
    r_.Set(x, y, MixRop2(rop2_, c, r_.Get(x, y)));
}

void Painter::PlotCopy(int x, int y, COLORREF c) {
    if (InClip(x, y)) r_.Set(x, y, c);
}

// Pens are drawn at most this wide: far wider than any drawing here uses, and
// small enough that a wide line costs steps in proportion to the picture.
constexpr int kMaxPenWidth = 4096;

void Painter::Line(int ax, int ay, int bx, int by, COLORREF c, int width, int style) {
    width = std::min(width, kMaxPenWidth);
    // Only the part of the line near the clip is stepped through, so an end
    // point far outside the picture costs nothing. The margin keeps the cut
    // ends (and the excluded last point) outside what can be seen.
    const long long m = (width > 1 ? width / 2 : 0) + 2;
    const long long ddx = static_cast<long long>(bx) - ax, ddy = static_cast<long long>(by) - ay;
    double t0 = 0, t1 = 1;
    const double p[4] = {-static_cast<double>(ddx), static_cast<double>(ddx), -static_cast<double>(ddy),
                         static_cast<double>(ddy)};
    const double q[4] = {static_cast<double>(ax - (clip_.left - m)), static_cast<double>((clip_.right - 1 + m) - ax),
                         static_cast<double>(ay - (clip_.top - m)), static_cast<double>((clip_.bottom - 1 + m) - ay)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
    }
    if (t0 > t1) return;
    int x0 = ax, y0 = ay, x1 = bx, y1 = by;
    if (t0 > 0) {
        x0 = static_cast<int>(std::llround(ax + t0 * ddx));
        y0 = static_cast<int>(std::llround(ay + t0 * ddy));
    }
    if (t1 < 1) {
        x1 = static_cast<int>(std::llround(ax + t1 * ddx));
        y1 = static_cast<int>(std::llround(ay + t1 * ddy));
    }
    int step = static_cast<int>(t0 * static_cast<double>(std::max(std::llabs(ddx), std::llabs(ddy))));
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    const int half = width > 1 ? width / 2 : 0;
    // The square brush of a wide pen: its part inside the clip, at (x, y).
    auto square = [&](long long l, long long t, long long r, long long b) {
        const int left = static_cast<int>(std::max<long long>(l, clip_.left));
        const int right = static_cast<int>(std::min<long long>(r, clip_.right));
        const int top = static_cast<int>(std::max<long long>(t, clip_.top));
        const int bottom = static_cast<int>(std::min<long long>(b, clip_.bottom));
        for (int yy = top; yy < bottom; ++yy)
            for (int xx = left; xx < right; ++xx) PlotCopy(xx, yy, c);
    };
    bool was_on = false;
    int px = x0, py = y0;
    while (!(x0 == x1 && y0 == y1)) {
        bool on = true;
        const int phase = step % 16;
        if (style == 1) on = (step % 12) < 8;      // dash
        else if (style == 2) on = (step % 4) < 2;  // dot
        else if (style == 3 || style == 4) on = phase < 8 || (phase >= 10 && phase < 12);
        if (on) {
            if (half == 0) {
                Plot(x0, y0, c);
            } else {
                const long long l = static_cast<long long>(x0) - half, t = static_cast<long long>(y0) - half;
                if (!was_on) {
                    square(l, t, l + width, t + width);
                } else {
                    // One step moves the brush by one pixel: only its leading column and row are new.
                    if (x0 > px) square(l + width - 1, t, l + width, t + width);
                    if (x0 < px) square(l, t, l + 1, t + width);
                    if (y0 > py) square(l, t + width - 1, l + width, t + width);
                    if (y0 < py) square(l, t, l + width, t + 1);
                }
            }
        }
        was_on = on;
        px = x0;
        py = y0;
        ++step;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void Painter::FillRect(const RECT& r, COLORREF c, bool use_rop) {
    const int l = std::max<int>(r.left, clip_.left), rr = std::min<int>(r.right, clip_.right);
    const int t = std::max<int>(r.top, clip_.top), b = std::min<int>(r.bottom, clip_.bottom);
    for (int y = t; y < b; ++y)
        for (int x = l; x < rr; ++x) use_rop ? Plot(x, y, c) : PlotCopy(x, y, c);
}

template <typename Pred>
void Painter::ForEllipse(const RECT& box, Pred extra, COLORREF c, bool boundary_only) {
    // In doubles: the sides of a box from a file may lie further apart than
    // an int reaches.
    const double w = static_cast<double>(box.right) - box.left, h = static_cast<double>(box.bottom) - box.top;
    if (w < 1 || h < 1) return;
    const double cx = box.left + w / 2.0, cy = box.top + h / 2.0, rx = w / 2.0, ry = h / 2.0;
    auto inside = [&](int x, int y) {
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
        const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
        return u * u + v * v <= 1.0 + 1e-9;
    };
    // Only the pixels inside the clip are visited, however large the box.
    const int top = std::max<int>(box.top, clip_.top), bottom = std::min<int>(box.bottom, clip_.bottom);
    const int left = std::max<int>(box.left, clip_.left), right = std::min<int>(box.right, clip_.right);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge != boundary_only) continue;
            if (!extra(x + 0.5 - cx, cy - (y + 0.5))) continue;
            Plot(x, y, c);
        }
    }
}

void Painter::EllipseFill(const RECT& box, COLORREF c) {
    ForEllipse(box, [](double, double) { return true; }, c, false);
}

void Painter::EllipseOutline(const RECT& box, COLORREF c) {
    ForEllipse(box, [](double, double) { return true; }, c, true);
}

namespace {
// True when angle `a` lies on the counter-clockwise sweep from a1 to a2.
bool InSweep(double a, double a1, double a2) {
    auto norm = [](double v) {
        while (v < 0) v += 2 * kPi;
        while (v >= 2 * kPi) v -= 2 * kPi;
        return v;
    };
    const double span = norm(a2 - a1);
    const double off = norm(a - a1);
    if (span == 0) return true;  // equal radials: the whole ellipse
    return off <= span;
}
}  // namespace

void Painter::ArcOutline(const RECT& box, POINT p1, POINT p2, COLORREF c) {
    const double cx = (static_cast<double>(box.left) + box.right) / 2.0,
                 cy = (static_cast<double>(box.top) + box.bottom) / 2.0;
    const double a1 = std::atan2(cy - p1.y, p1.x - cx), a2 = std::atan2(cy - p2.y, p2.x - cx);
    ForEllipse(box, [&](double u, double v) { return InSweep(std::atan2(v, u), a1, a2); }, c, true);
}

void Painter::PieFill(const RECT& box, POINT p1, POINT p2, COLORREF c) {
    const double cx = (static_cast<double>(box.left) + box.right) / 2.0,
                 cy = (static_cast<double>(box.top) + box.bottom) / 2.0;
    const double a1 = std::atan2(cy - p1.y, p1.x - cx), a2 = std::atan2(cy - p2.y, p2.x - cx);
    ForEllipse(box, [&](double u, double v) { return InSweep(std::atan2(v, u), a1, a2); }, c, false);
}

void Painter::PolygonFill(const std::vector<POINT>& pts, COLORREF c) {
    if (pts.size() < 3) return;
    LONG top = pts[0].y, bottom = pts[0].y;
    for (auto& p : pts) { top = std::min(top, p.y); bottom = std::max(bottom, p.y); }
    top = std::max(top, clip_.top);
    bottom = std::min(bottom, clip_.bottom);
    std::vector<double> xs;
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const POINT a = pts[i], b = pts[(i + 1) % pts.size()];
            if ((a.y <= yc && b.y > yc) || (b.y <= yc && a.y > yc)) {
                // In doubles: two points of a figure may lie further apart than an int reaches.
                xs.push_back(a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) /
                                       (static_cast<double>(b.y) - a.y));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixel centres strictly inside the span.
            const int x0 = static_cast<int>(std::ceil(xs[i] - 0.5));
            const int x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
            for (int x = std::max<int>(x0, clip_.left); x < std::min<int>(x1, clip_.right); ++x) Plot(x, y, c);
        }
    }
}

bool Painter::FloodFill(int x, int y, COLORREF color, unsigned type, COLORREF fill) {
    if (!InClip(x, y)) return false;
    color &= 0xFFFFFF;
    auto qualifies = [&](int px, int py) {
        const COLORREF p = r_.Get(px, py);
        return type == 1 ? p == color : p != color;
    };
    if (!qualifies(x, y)) return false;
    // Visited marks keep the fill finite even when the fill colour itself
    // qualifies (filling a surface with its own colour).
    std::vector<uint8_t> seen(static_cast<size_t>(r_.width()) * r_.height(), 0);
    std::vector<POINT> stack{{x, y}};
    while (!stack.empty()) {
        const POINT p = stack.back();
        stack.pop_back();
        if (!InClip(p.x, p.y)) continue;
        uint8_t& mark = seen[static_cast<size_t>(p.y) * r_.width() + p.x];
        if (mark || !qualifies(p.x, p.y)) continue;
        mark = 1;
        r_.Set(p.x, p.y, fill);
        stack.push_back({p.x + 1, p.y});
        stack.push_back({p.x - 1, p.y});
        stack.push_back({p.x, p.y + 1});
        stack.push_back({p.x, p.y - 1});
    }
    return true;
}

}  // namespace gdi
