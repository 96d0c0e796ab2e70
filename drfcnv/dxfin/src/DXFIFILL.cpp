// Module DXFIFILL: the fill-boundary buffer. Edges (lines, arcs through three
// points, whole circles) are kept in loops; at most 5,120 edges and 1,024
// loops an entity. A DXF edge given by centre and angles becomes a circle
// when it sweeps nothing or a whole turn, else a three-point arc.
#include <cmath>
#include <vector>

#include "drfcnv/convmods.h"
#include "drfcnv/geom.h"
#include "dxfin.h"

using namespace dxfin_fill;

namespace {

constexpr double PI = drfcnv::kPi;
constexpr double PI2 = drfcnv::kTwoPi;

// Each loop records the 1-based position of its first edge in `edges` and how many edges follow
// it.
struct loop_ref {
    int16_t index = 0, count = 0;
};
struct fill_state {
    std::vector<fill3d_rec> edges;
    std::vector<loop_ref> loops;
};
// Module-wide state shared by every FILL_BUFF_* call, so one fill is built at a time and
// FILL_BUFF_INIT must run before the next fill.
fill_state F;

}  // namespace

void FILL_BUFF_INIT() {
    F.edges.clear();
    F.loops.clear();
}

void FILL_BUFF_PUT_START() {
    if (F.loops.size() >= FILL_LOOP_MAX || F.edges.size() >= FILL_EDGE_MAX) {
        DXFIN_CONTENT_LOST("a fill of more than 1024 loops or 5120 edges is not whole");
        return;
    }
    // Indices are 1-based, so with 3 edges already stored the new loop starts at edge 4 with count
    // 0.
    F.loops.push_back({static_cast<int16_t>(F.edges.size() + 1), 0});
}

bool FILL_BUFF_PUT(const fill3d_rec& rec) {
    // An edge put before any FILL_BUFF_PUT_START has no loop to join and is refused; otherwise it
    // is counted in the last loop.
    if (F.loops.empty()) return false;
    if (F.edges.size() >= FILL_EDGE_MAX) {
        DXFIN_CONTENT_LOST("a fill of more than 1024 loops or 5120 edges is not whole");
        return false;
    }
    F.edges.push_back(rec);
    ++F.loops.back().count;
    return true;
}

int16_t FILL_BUFF_INDEX() { return static_cast<int16_t>(F.loops.size()); }
int16_t FILL_BUFF_CNT() { return static_cast<int16_t>(F.edges.size()); }

void FILL_BUFF_INDEX_CNT(int16_t index, int16_t& sidx, int16_t& count) {
    sidx = count = 0;
    // An out-of-range loop number leaves both outputs 0.
    if (index < 1 || static_cast<size_t>(index) > F.loops.size()) return;
    sidx = F.loops[index - 1].index;
    count = F.loops[index - 1].count;
}

bool FILL_BUFF_GET(int16_t index, fill3d_rec& rec) {
    if (index < 1 || static_cast<size_t>(index) > F.edges.size()) return false;
    rec = F.edges[index - 1];
    return true;
}

void FILL_BUFF_REV(int16_t index, const fill3d_rec& rec) {
    if (index >= 1 && static_cast<size_t>(index) <= F.edges.size()) F.edges[index - 1] = rec;
}

void FILL_BUFF_HEAP_INIT() { FILL_BUFF_INIT(); }

// Unlike FILL_BUFF_INIT, which only empties the buffers, this also gives their memory back.
void FILL_BUFF_HEAP_FINISH() {
    F.edges.clear();
    F.edges.shrink_to_fit();
    F.loops.clear();
    F.loops.shrink_to_fit();
}

void DXFFILLBUUFERPUT(const dxf_edge& p) {
    fill3d_rec r{};
    if (p.pkd == PKD_Line) {
        r.bound_kind = PKD_Line;
        r.line = {p.lxs, p.lys, p.lzs, p.lxe, p.lye, p.lze};
        FILL_BUFF_PUT(r);
        return;
    }
    if (p.pkd != PKD_Arch) return;
    // An arc with a non-finite angle is dropped without a note.
    if (!std::isfinite(p.angs) || !std::isfinite(p.ange)) return;
    double angs = p.angs, ange = p.ange;
    ANGRAD_HOSEI(angs);
    ANGRAD_HOSEI(ange);
    const double sweep = std::fabs(ange - angs);
    // A sweep within 1e-5 of zero or of a full turn is stored as a whole circle with the radius as
    // given, sign included.
    if (std::fabs(sweep - PI2) <= 0.00001 || sweep <= 0.00001) {
        r.bound_kind = PKD_Circle;
        r.circle = {p.axc, p.ayc, p.azc, p.ar};
        FILL_BUFF_PUT(r);
        return;
    }
    const double R = std::fabs(p.ar);
    r.bound_kind = PKD_Arch;
    const double sx = p.axc + R * std::cos(angs), sy = p.ayc + R * std::sin(angs);
    // Here a becomes non-negative and b is pushed past a, so b - a is the counterclockwise sweep;
    // for example, a = 350° and b = 10° give b = 370° and m = 10°.
    double a = angs, b = ange;
    while (a < 0) a += PI2;
    while (b < a) b += PI2;
    double m = (b - a) / 2;
    // Adding π points m at the middle of the arc that runs the other way between the same ends.
    if (p.adir != 1) m += PI;
    double tx = sx, ty = sy;
    GM_PLOT(p.axc, p.ayc, tx, ty, m);
    // The arc is kept as start, middle and end points, all at the centre's z.
    r.arc = {sx, sy, p.azc, tx, ty, p.azc, p.axc + R * std::cos(ange), p.ayc + R * std::sin(ange), p.azc};
    FILL_BUFF_PUT(r);
}

// The z values are dropped, and a bound kind other than these three leaves dst unchanged.
void MOVEFILL3D_TO_2D(const fill3d_rec& src, fill_dat& dst) {
    switch (src.bound_kind) {
        case PKD_Line:
            dst.bound_kind = PKD_Line;
            dst.line = {src.line.lxs, src.line.lys, src.line.lxe, src.line.lye};
            break;
        case PKD_Arch:
            dst.bound_kind = PKD_Arch;
            dst.arc = {src.arc.axs, src.arc.ays, src.arc.axt, src.arc.ayt, src.arc.axe, src.arc.aye};
            break;
        case PKD_Circle:
            dst.bound_kind = PKD_Circle;
            dst.circle = {src.circle.cxc, src.circle.cyc, src.circle.cr};
            break;
        default:
            break;
    }
}
