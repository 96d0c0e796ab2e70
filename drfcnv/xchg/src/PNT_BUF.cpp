// Module PNT_BUF: the point buffer and the contour vertex buffer, each up to
// 30000 records in ten pages of 3000 taken on demand. The point buffer keeps
// its pages across polylines until POINTBUFFERHEEPCLOSE.
#include <array>
#include <cmath>
#include <memory>

#include "drfcnv/geom.h"
#include "drfcnv/pnt_buf.h"

namespace {

// Per-axis tolerance: two points count as the same when X and y each differ by at most this.
constexpr double kSame = 0.00001;

template <typename Rec>
using Pages = std::array<std::unique_ptr<Rec[]>, HEEP_PAGE>;

// COORD_MAX is both the point count and the 1-based index of the last point; HEEP_CNT is the
// number of pages reached since the last close.
Pages<coord_rec> COORD_TBL;
int32_t HEEP_CNT = 0;
int32_t COORD_MAX = 0;
// The last contour vertex taken, where the next curve segment starts.
conta_point_rec CONTA_BEFORE{};

Pages<conta_point_rec> GCBUF;
int32_t GCBUFCNT = 0;

// Record n (1-based): page (n - 1) div 3000, slot (n - 1) mod 3000 (0-based here).
size_t PageOf(int32_t n) { return static_cast<size_t>((n - 1) / HEEP_ONE_BUFF); }
// With pages of 3000, record 3000 is page 0, slot 2999, and record 3001 is page 1, slot 0.
size_t SlotOf(int32_t n) { return static_cast<size_t>((n - 1) % HEEP_ONE_BUFF); }

coord_rec& Point(int32_t n) { return COORD_TBL[PageOf(n)][SlotOf(n)]; }

// Points past PNT_BUFF_MAX are dropped silently. A page is allocated only if its slot is empty, so
// pages kept after POINT_BUFFER_INIT are reused.
void AppendPoint(double x, double y) {
    if (COORD_MAX >= PNT_BUFF_MAX) return;
    ++COORD_MAX;
    size_t page = PageOf(COORD_MAX);
    if (static_cast<int32_t>(page) + 1 > HEEP_CNT) {
        HEEP_CNT = static_cast<int32_t>(page) + 1;
        if (!COORD_TBL[page]) COORD_TBL[page] = std::make_unique<coord_rec[]>(HEEP_ONE_BUFF);
    }
    Point(COORD_MAX) = coord_rec{x, y};
}

int32_t HeldPages(const auto& pages) {
    int32_t n = 0;
    for (const auto& p : pages) n += p ? 1 : 0;
    return n;
}

}  // namespace

// Resets only the count; the pages stay for the next polyline.
void POINT_BUFFER_INIT() { COORD_MAX = 0; }

void POINT_BUFFER_PUT(const coord_rec& rec) { AppendPoint(rec.X, rec.y); }

int16_t POINT_BUFFER_MAX() { return static_cast<int16_t>(COORD_MAX); }

// An index outside 1..COORD_MAX leaves rec unchanged.
void POINT_BUFFER_GET(int16_t idx, coord_rec& rec) {
    if (idx >= 1 && idx <= COORD_MAX) rec = Point(idx);
}

void POINTBUFFERHEEPCLOSE() {
    for (auto& p : COORD_TBL) p.reset();
    COORD_MAX = 0;
    HEEP_CNT = 0;
}

// The first vertex after a reset is stored as it is. Each later one adds the curve from the
// previous vertex, sampled at t = 0.1 to 0.9, with the chord length as both end parameters, then
// the vertex itself: at most ten points per segment.
void CONTA_POINT_BUFFER_PUT(const conta_point_rec& p) {
    if (COORD_MAX == 0) {
        AppendPoint(p.X, p.y);
        CONTA_BEFORE = p;
        return;
    }
    conta_point_rec& b = CONTA_BEFORE;
    const double L = std::hypot(p.X - b.X, p.y - b.y);
    // The stored previous vertex keeps the chord length as its start and end parameters.
    b.params = static_cast<float>(L);
    b.parame = static_cast<float>(L);
    double ax, bx, cx, dx, ay, by, cy, dy;
    CURV_COEFFICIENT(b.X, b.y, b.dang, p.X, p.y, p.dang, L, L, ax, bx, cx, dx, ay, by, cy, dy);
    coord_rec last = Point(COORD_MAX);
    for (int i = 1; i < CONTA_LOOP && COORD_MAX < PNT_BUFF_MAX; ++i) {
        const double t = 0.1 * i;
        const double X = (ax * t + bx) * t * t + cx * t + dx;
        const double Y = (ay * t + by) * t * t + cy * t + dy;
        // A sample within kSame of the last stored point on both axes is skipped.
        if (std::fabs(last.X - X) > kSame || std::fabs(last.y - Y) > kSame) {
            AppendPoint(X, Y);
            last = coord_rec{X, Y};
        }
    }
    // The end vertex is added without the closeness test, so it can repeat the last sample.
    if (COORD_MAX < PNT_BUFF_MAX) AppendPoint(p.X, p.y);
    CONTA_BEFORE = p;
}

void CONTA_POINT_BUFFER_INIT() { GCBUFCNT = 0; }

// The first vertex is taken only if params or parame exceeds kSame. A later vertex within kSame of
// the last stored one on both axes is dropped, so repeated vertices are stored once.
void CONTA_POINT_BUFFER_PUT_ONLY(const conta_point_rec& p) {
    if (GCBUFCNT >= PNT_BUFF_MAX) return;
    if (GCBUFCNT == 0) {
        if (!(p.params > kSame || p.parame > kSame)) return;
    } else {
        const conta_point_rec& last = GCBUF[PageOf(GCBUFCNT)][SlotOf(GCBUFCNT)];
        if (!(std::fabs(last.X - p.X) > kSame || std::fabs(last.y - p.y) > kSame)) return;
    }
    const int32_t n = GCBUFCNT + 1;
    if (!GCBUF[PageOf(n)]) GCBUF[PageOf(n)] = std::make_unique<conta_point_rec[]>(HEEP_ONE_BUFF);
    GCBUF[PageOf(n)][SlotOf(n)] = p;
    GCBUFCNT = n;
}

// Indices are 1-based; on false p is unchanged.
bool CONTA_POINT_BUFFER_GET_ONLY(uint16_t index, conta_point_rec& p) {
    if (index < 1 || index > GCBUFCNT) return false;
    p = GCBUF[PageOf(index)][SlotOf(index)];
    return true;
}

int16_t CONTA_POINT_BUFFER_COUNT() { return static_cast<int16_t>(GCBUFCNT); }

// Frees every page; CONTA_POINT_BUFFER_INIT resets only the count.
void CONTA_POINT_BUFFER_FINISH() {
    for (auto& p : GCBUF) p.reset();
    GCBUFCNT = 0;
}

// For example, 3001 points give 2 pages.
int32_t POINT_BUFFER_PAGES() { return HeldPages(COORD_TBL); }
int32_t CONTA_POINT_BUFFER_PAGES() { return HeldPages(GCBUF); }
