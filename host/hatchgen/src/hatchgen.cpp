// Hatch-line generator of the host: chords of a bounding circle, family by
// family, as described in hatchgen.h. It keeps its generators in a
// process-wide table by handle; it knows nothing of areas or drafts.
#include "hatchgen/hatchgen.h"

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr double kPi = 3.1415926535897936;

struct Family {
    HATCH_LINE_ENTRY entry;  // handed back with the end points filled in
    double ox, oy, angle, spacing;
    int64_t k, kmax;  // next line and last line (k > kmax: none)
};

struct Generator {
    double cx, cy, r;
    std::vector<Family> families;
    size_t current = 0;
};

std::map<int32_t, Generator> g_generators;
int32_t g_next_handle = 1;

// Sets the range of line numbers k whose lines cut the bounding circle.
void PlaceFamily(const Generator& g, Family& f) {
    f.k = 1;
    f.kmax = 0;
    if (!(f.spacing > 0) || !std::isfinite(f.spacing) || !std::isfinite(f.angle) || !std::isfinite(f.ox) ||
        !std::isfinite(f.oy))
        return;
    const double nx = -std::sin(f.angle), ny = std::cos(f.angle);
    const double s0 = (g.cx - f.ox) * nx + (g.cy - f.oy) * ny;
    const double lo = std::floor((s0 - g.r) / f.spacing) + 1, hi = std::ceil((s0 + g.r) / f.spacing) - 1;
    // Line numbers beyond 2^53 are not whole numbers a double can count, nor
    // do they fit the 64-bit counter (a far-off origin in a broken draft).
    constexpr double kLastExact = 9007199254740992.0;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return;
    if (std::fabs(lo) > kLastExact || std::fabs(hi) > kLastExact) return;
    if (hi - lo + 1 > hatchgen::kMaxLinesPerFamily) return;
    f.k = static_cast<int64_t>(lo);
    f.kmax = static_cast<int64_t>(hi);
}

Generator* Find(int32_t handle) {
    auto it = g_generators.find(handle);
    return it == g_generators.end() ? nullptr : &it->second;
}

}  // namespace

int32_t CreateHatch(const double bound[3]) {
    if (bound == nullptr) return 0;
    const double r = bound[2];
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(bound[0]) || !std::isfinite(bound[1])) return 0;
    const int32_t handle = g_next_handle++;
    if (g_next_handle <= 0) g_next_handle = 1;
    g_generators[handle] = Generator{bound[0], bound[1], r, {}, 0};
    return handle;
}

int32_t SetHatchLinePat(int32_t handle, int32_t count, const HATCH_LINE_ENTRY* entries) {
    Generator* g = Find(handle);
    if (g == nullptr || entries == nullptr || count < 1 || count > 4) return 1;
    g->families.clear();
    g->current = 0;
    for (int32_t i = 0; i < count; ++i) {
        Family f{};
        f.entry = entries[i];
        f.ox = entries[i].v[0];
        f.oy = entries[i].v[1];
        f.angle = entries[i].v[2];
        f.spacing = entries[i].v[3];
        PlaceFamily(*g, f);
        g->families.push_back(f);
    }
    return 0;
}

int32_t SetHatchSymbPat(int32_t handle, int32_t count, const HATCH_SYMB_REC* rec) {
    Generator* g = Find(handle);
    if (g == nullptr || rec == nullptr) return 1;
    const int32_t n = count < 1 ? 1 : (count > 4 ? 4 : count);
    double base, spacing;
    std::memcpy(&base, rec->data, 8);
    std::memcpy(&spacing, rec->data + 8, 8);
    g->families.clear();
    g->current = 0;
    for (int32_t j = 0; j < n; ++j) {
        Family f{};
        f.entry.one = 1;
        f.ox = rec->x0;
        f.oy = rec->y0;
        f.angle = base + j * kPi / n;
        f.spacing = spacing;
        PlaceFamily(*g, f);
        g->families.push_back(f);
    }
    return 0;
}

int32_t RepHatchBreakLine(int32_t handle, int32_t& family, HATCH_LINE_ENTRY& entry) {
    Generator* g = Find(handle);
    if (g == nullptr) return 1;
    while (g->current < g->families.size()) {
        Family& f = g->families[g->current];
        if (f.k > f.kmax) {
            ++g->current;
            continue;
        }
        const double ux = std::cos(f.angle), uy = std::sin(f.angle);
        const double nx = -uy, ny = ux;
        const double off = static_cast<double>(f.k) * f.spacing;
        ++f.k;
        // Foot of the perpendicular from the centre on this line, half chord.
        const double bx = f.ox + off * nx, by = f.oy + off * ny;
        const double along = (g->cx - bx) * ux + (g->cy - by) * uy;
        const double across = (g->cx - bx) * nx + (g->cy - by) * ny;
        const double h2 = g->r * g->r - across * across;
        if (!(h2 > 0)) continue;
        const double half = std::sqrt(h2);
        const double fx = bx + along * ux, fy = by + along * uy;
        family = static_cast<int32_t>(g->current);
        entry = f.entry;
        entry.v[0] = fx - half * ux;
        entry.v[1] = fy - half * uy;
        entry.v[2] = fx + half * ux;
        entry.v[3] = fy + half * uy;
        return 0;
    }
    return 1;
}

int32_t DisposeHatch(int32_t handle) { return g_generators.erase(handle) == 1 ? 0 : 1; }
