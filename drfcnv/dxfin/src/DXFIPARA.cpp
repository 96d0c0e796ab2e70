// Module DXFIPARA, group-value buffer: one slot per known group code (the
// last value wins), the collectors of repeated groups (polyline vertices with
// polyface faces, lightweight polylines, multilines, leaders, line-type
// dashes, hatch boundary paths, spline fit points and tangents), the
// coordinate table of at most 4,000,000 points and the three HEADER values the
// reader keeps. Caps met are logged once per conversion; one that loses
// content fails it.
#include <array>
#include <bit>
#include <cmath>
#include <map>

#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"
#include "win/sjis.h"

// Reads a group's number. The quick digit scan is used only when it covers the whole text and
// gives an exact value. Any other text goes to VALREAL: text with characters where the scan stops,
// a value the digits cannot hold exactly, or a point with no digits after it, as in "1.".
double DXF_REAL(std::string_view text) {
    const char* const end = text.data() + text.size();
    dxf_digits d;
    const char* const at = DXF_SCAN_DIGITS(text.data(), end, d);
    // The whole text read (a point needs digits after it); the integer holds
    // the digits exactly and the power of ten is exact.
    double v = 0;
    if (at != end || (d.point && d.after == 0) || !DXF_DIGITS_VALUE(d.digits, d.before, d.after, d.neg, v))
        return VALREAL(text);
    return v;
}

namespace {

// Each group is kept in the slot at its code minus the first code of its range. For example, group
// 40 sits in PARA10_59[30], the slot SIZE_GET reads, and group 70 sits in PARA60_79[10].
struct para_state {
    std::string PARA0_9[10];
    double PARA10_59[50] = {};
    int16_t PARA60_79[20] = {};
    // Groups 90..99 are 32-bit. The hatch code reads group 91 at index 1 as the number of loops,
    // group 92 at index 2 as the path flags, and group 93 at index 3 as the points or edges of a
    // path.
    int32_t PARA90_99[10] = {};
    double PARA140_147[8] = {};
    int16_t PARA170_175[6] = {};
    // Groups 210, 220 and 230 (the z-vector read by INSERT_OBJ_Z_VECTOR_GET) sit at indices 0, 10
    // and 20.
    double PARA210_239[30] = {};
    std::string PARA1000_1009[10];
    double PARA1010_1059[50] = {};
    int16_t PARA1060_1079[20] = {};
    // The groups of slots written since they were last cleared (bits by
    // SLOT_...): an entity sets a few of the 250 slots, and only the groups
    // written are cleared for the next one.
    uint16_t DIRTY = 0;
    // Within the groups 0..9 and 10..59, the slots written since they were
    // last cleared (bit code, bit code - 10): only those are cleared.
    uint16_t WRITTEN_0_9 = 0;
    // The 50 slots of 10..59 fit in 64 bits: bit code - 10, so group 40 is bit 30.
    uint64_t WRITTEN_10_59 = 0;

    // Collector flags. Each START call sets one of them together with COLLECTING. Only
    // PARAM_BUFF_INIT clears them.
    bool VERTEX_ON = false, LWPOLY_ON = false, MLINE_ON = false, LEADER_ON = false, LTYPE_ON = false;
    // Any collector of repeated groups on (set with each, cleared with all).
    bool COLLECTING = false;
    // The point being built from its x and y groups before it goes into the coordinate table.
    vertex_rec VERTEX_PNT;
    // Index 1 is x, 2 is y and 3 is z, as PointRule sets them from code / 10. Index 0 stays
    // unused.
    bool VERTEX_FLG[4] = {};  // 1..3
    bool POLYMESH_ON = false;
    bool POLYMESH_FLG[5] = {};      // 1..4
    // The face indices of groups 71..74, at index code - 70. ClearMeshFace sets them to -1.
    int16_t POLYMESH_FACE[5] = {};  // 1..4
    // Set from the leader groups 74 and 75 (true only for a value of 1) and from group 41.
    bool LEADER_HOOKDIR = false, LEADER_HOOKLINE = false;
    double LEADER_HOOKWIDE = 0;
    std::string LTYPE_NAM;
    // Counts every group 49 up to INT16_MAX. Only the first 10 lengths are kept, so a type with 12
    // dashes has a count of 12 and LTYPE_LEN[1..10].
    int16_t LTYPE_CNT = 0;
    double LTYPE_LEN[11] = {};  // 1..10
    // The points of the current entity. The accessors below number them from 1, and
    // POLY_POINT_BUFFER_PUT caps them at PNT_BUFF_MAX.
    std::vector<vertex_rec> COORD_TBL;
    // The group 3 chunks of a long text, joined in order (an MTEXT's text
    // runs through them and ends with group 1).
    std::string TEXT3;
    // Set when a group 3 chunk did not fit under STR_TEXT_MAX and was left out of TEXT3.
    // LONG_TEXT_GET reports it as a cut.
    bool TEXT3_CUT = false;
    // The hatch collector: the edge kind pending (group 72), the arc sign of
    // a mirrored insert.
    // The spline collector: fit points into the coordinate table, the start
    // and end tangents (groups 12 and 13) and whether one was given.
    bool SPLINE_ON = false, SPLINE_AF = false;
    // Start and end tangent vectors, x at 0 and y at 1. PARAM_SPLINE_GET turns them into angles.
    double SPLINE_SVEC[2] = {}, SPLINE_EVEC[2] = {};
    bool HATCH_ON = false;
    int16_t HATCH_PKD = 0;
    // +1, or -1 when PARAM_HATCH_START is told the arcs change sense. It is passed to
    // POLY_BULGE_FILL_PUT with each polyline loop.
    int HATCH_ARC = 1;
};
// The single buffer state shared by every function below. PARA_BUFF_HEAP_INIT resets it for each
// conversion.
para_state P;

// Bits of DIRTY. The ranges 0..9 and 10..59 have no bit here, because WRITTEN_0_9 and
// WRITTEN_10_59 track them slot by slot.
enum : uint16_t {
    SLOT_60_79 = 4,
    SLOT_90_99 = 8,
    SLOT_140_147 = 16,
    SLOT_170_175 = 32,
    SLOT_210_239 = 64,
    SLOT_1000_1009 = 128,
    SLOT_1010_1059 = 256,
    SLOT_1060_1079 = 512
};

// The HEADER values kept across the conversion. The extents are copied from the current 10/20
// slots when HEADER_BUFF_PUT is called.
struct header_state {
    double EXT_MIN[2] = {}, EXT_MAX[2] = {};
    bool EXT_MIN_SET = false, EXT_MAX_SET = false;
    // True unless ANGDIR's group 70 was nonzero.
    bool ANG_LEFT = true;
};
header_state H;

// Caps met in this conversion (what was cut or left out), each with the
// times it was met.
std::map<std::string, int64_t, std::less<>> CAPS;
bool CONTENT_LOST = false;   // a cap met in this conversion lost content

// Clears only what was written since the last clear. For example, an entity that wrote groups 1
// and 40 leaves WRITTEN_0_9 = 0b10 and bit 30 in WRITTEN_10_59. The loops then reset PARA0_9[1]
// and PARA10_59[30] alone: countr_zero finds the lowest set bit, and m &= m - 1 drops it.
void ClearSlots() {
    const uint16_t d = P.DIRTY;
    for (unsigned m = P.WRITTEN_0_9; m != 0; m &= m - 1) P.PARA0_9[std::countr_zero(m)].clear();
    P.WRITTEN_0_9 = 0;
    // The strings 1000..1009 are cleared as a whole group whenever any of them was written.
    if (d & SLOT_1000_1009)
        for (auto& s : P.PARA1000_1009) s.clear();
    for (uint64_t m = P.WRITTEN_10_59; m != 0; m &= m - 1) P.PARA10_59[std::countr_zero(m)] = 0.0;
    P.WRITTEN_10_59 = 0;
    if (d & SLOT_60_79) std::fill(std::begin(P.PARA60_79), std::end(P.PARA60_79), int16_t{0});
    if (d & SLOT_90_99) std::fill(std::begin(P.PARA90_99), std::end(P.PARA90_99), 0);
    if (d & SLOT_140_147) std::fill(std::begin(P.PARA140_147), std::end(P.PARA140_147), 0.0);
    if (d & SLOT_170_175) std::fill(std::begin(P.PARA170_175), std::end(P.PARA170_175), int16_t{0});
    if (d & SLOT_210_239) std::fill(std::begin(P.PARA210_239), std::end(P.PARA210_239), 0.0);
    if (d & SLOT_1010_1059) std::fill(std::begin(P.PARA1010_1059), std::end(P.PARA1010_1059), 0.0);
    if (d & SLOT_1060_1079) std::fill(std::begin(P.PARA1060_1079), std::end(P.PARA1060_1079), int16_t{0});
    P.DIRTY = 0;
}

// The number of the group being put when it was read before (the group's
// text read by DXF_REAL), else null.
const double* GIVEN_NUMBER = nullptr;

// The number of a group's text, as DXF_REAL reads it.
double Real(std::string_view value) { return GIVEN_NUMBER != nullptr ? *GIVEN_NUMBER : DXF_REAL(value); }

void ClearVertexFlags() {
    for (bool& f : P.VERTEX_FLG) f = false;
}

void ClearMeshFace() {
    for (int i = 1; i <= 4; ++i) {
        P.POLYMESH_FLG[i] = false;
        P.POLYMESH_FACE[i] = -1;
    }
}

// True when the table has a last point a bulge or flag can act on.
bool LastPointExists() { return !P.COORD_TBL.empty() && P.COORD_TBL.size() <= PNT_BUFF_MAX; }

// A face record ends with the indices it has (missing ones are 0, "none").
void MeshFaceFlush() {
    // Puts a face record whose four indices did not all arrive. Each missing index goes as 0,
    // which POINTBUFFERMESHPUT stores as no vertex. For example, 71=1, 72=2, 73=3 gives the face
    // (1, 2, 3, 0). The face fields are then reset for the next vertex.
    if (!P.POLYMESH_ON) return;
    if (P.POLYMESH_FLG[1] || P.POLYMESH_FLG[2] || P.POLYMESH_FLG[3] || P.POLYMESH_FLG[4]) {
        int16_t f[5] = {};
        for (int i = 1; i <= 4; ++i) f[i] = P.POLYMESH_FLG[i] ? P.POLYMESH_FACE[i] : int16_t{0};
        POINTBUFFERMESHPUT(f[1], f[2], f[3], f[4]);
    }
    ClearMeshFace();
}

// The point rule of the vertex, multiline and leader collectors.
void PointRule(int16_t code, double v) {
    // Integer division maps 10 or 11 to 1, 20 or 21 to 2, and 30 or 31 to 3. This lets the
    // multiline groups 11/21/31 share the rule.
    const int k = code / 10;  // 1 x, 2 y, 3 z (groups 10..31)
    if (k == 1) P.VERTEX_PNT.X = v;
    if (k == 2) P.VERTEX_PNT.y = v;
    if (k == 3) P.VERTEX_PNT.z = v;
    P.VERTEX_FLG[k] = true;
    // A point is put once both x and y are in, taking the z that VERTEX_PNT holds. Then both flags
    // drop. With the order 10, 20, 30, the point is put at 20, and the later 30 reaches the else
    // branch. There POLY_POINT_BUFFER_ADD sets that last point's z.
    if (P.VERTEX_FLG[1] && P.VERTEX_FLG[2]) {
        POLY_POINT_BUFFER_PUT(P.VERTEX_PNT);
        ClearVertexFlags();
    } else if (P.VERTEX_FLG[3]) {
        POLY_POINT_BUFFER_ADD(v);
        P.VERTEX_FLG[3] = false;
    }
}

// The vertex collector takes group 8 and drops it, so the layer slot keeps its earlier value. It
// also takes the point, bulge, flag and face groups. Any other group goes to the next collector or
// to its slot.
bool VertexCollector(int16_t code, std::string_view value) {
    switch (code) {
        case 8:
            return true;
        case 10:
        case 20:
        case 30:
            PointRule(code, Real(value));
            return true;
        case 42:
            if (LastPointExists()) P.COORD_TBL.back().bulige = Real(value);
            return true;
        case 70: {
            const int16_t v = VALINT(value);
            const int8_t spoly = GETENTITIEDXFINJOKEN(_SPOLY);
            // When _SPOLY is 0, a flag of 16 removes the vertex just put. When _SPOLY is 1, a flag
            // of 1 or 8 removes it, and a flag of 1 also zeroes the bulge of the point before it.
            // A flag of 128 turns on face collecting for this vertex.
            if ((spoly == 0 && v == 16) || (spoly == 1 && (v == 1 || v == 8))) {
                if (!P.COORD_TBL.empty()) P.COORD_TBL.pop_back();
                if (spoly == 1 && v == 1 && LastPointExists()) P.COORD_TBL.back().bulige = 0;
            }
            if (v == 128) P.POLYMESH_ON = true;
            return true;
        }
        case 71:
        case 72:
        case 73:
        case 74:
            if (P.POLYMESH_ON) {
                P.POLYMESH_FLG[code - 70] = true;
                P.POLYMESH_FACE[code - 70] = VALINT(value);
                // A face with all four indices is put at once. Faces with fewer indices wait for
                // MeshFaceFlush at the next vertex or at the entity's end.
                if (P.POLYMESH_FLG[1] && P.POLYMESH_FLG[2] && P.POLYMESH_FLG[3] && P.POLYMESH_FLG[4]) {
                    POINTBUFFERMESHPUT(P.POLYMESH_FACE[1], P.POLYMESH_FACE[2], P.POLYMESH_FACE[3],
                                       P.POLYMESH_FACE[4]);
                    ClearMeshFace();
                }
            }
            return true;
        default:
            return false;
    }
}

// Lightweight polyline points take their z from the elevation slot, group 38. That slot is filled
// through StoreSlot, because this collector passes group 38 on. So the elevation must come before
// the points to be used.
bool LwpolyCollector(int16_t code, std::string_view value) {
    if (code == 10 || code == 20) {
        (code == 10 ? P.VERTEX_PNT.X : P.VERTEX_PNT.y) = Real(value);
        P.VERTEX_FLG[code / 10] = true;
        if (P.VERTEX_FLG[1] && P.VERTEX_FLG[2]) {
            const double elev = P.PARA10_59[38 - 10];
            if (std::fabs(elev) > 1e-5) P.VERTEX_PNT.z = elev;
            POLY_POINT_BUFFER_PUT(P.VERTEX_PNT);
            P.VERTEX_FLG[1] = P.VERTEX_FLG[2] = false;
        }
        return true;
    }
    if (code == 42) {
        // When _CPOLY is nonzero, bulges are not kept.
        if (LastPointExists() && GETENTITIEDXFINJOKEN(_CPOLY) == 0)
            P.COORD_TBL.back().bulige = Real(value);
        return true;
    }
    return false;
}

bool MlineCollector(int16_t code, std::string_view value) {
    if (code != 11 && code != 21 && code != 31) return false;
    PointRule(code, Real(value));
    return true;
}

bool LeaderCollector(int16_t code, std::string_view value) {
    switch (code) {
        case 10:
        case 20:
        case 30:
            PointRule(code, Real(value));
            return true;
        case 41:
            P.LEADER_HOOKWIDE = Real(value);
            return true;
        case 74:
            P.LEADER_HOOKDIR = VALINT(value) == 1;
            return true;
        case 75:
            P.LEADER_HOOKLINE = VALINT(value) == 1;
            return true;
        default:
            return false;
    }
}

bool LtypeCollector(int16_t code, std::string_view value) {
    if (code == 2) {
        // The line-type name is cut to 80 bytes by the Shift-JIS cutter.
        P.LTYPE_NAM = sjis::Cut(value, 80);
        return true;
    }
    if (code == 49) {
        if (P.LTYPE_CNT < INT16_MAX) ++P.LTYPE_CNT;
        if (P.LTYPE_CNT <= 10) P.LTYPE_LEN[P.LTYPE_CNT] = Real(value);
        return true;
    }
    return false;
}


// Bit value 2 of group 92 selects the polyline form of a hatch path. Group 92 reaches its slot
// because neither form of the hatch collector takes it.
bool PolylinePath() { return (P.PARA90_99[2] & 2) != 0; }

// Ends what a hatch path has pending: the points of a polyline path go into
// their loop; an edge of an edge path goes into the fill buffer (a clockwise
// arc by its negated angles, an elliptic arc that is a circle as an arc).
void HatchFlush() {
    // The points of a polyline path are put as one loop, and the table is emptied for the next
    // path.
    if (!P.COORD_TBL.empty()) {
        POLY_BULGE_FILL_PUT(P.HATCH_ARC, true);
        P.COORD_TBL.clear();
        ClearVertexFlags();
    }
    const auto R = [](int16_t c) { return P.PARA10_59[c - 10]; };
    const double to_rad = M_PI / 180.0;
    dxfin_fill::dxf_edge e;
    // HATCH_PKD is the last group 72. Kind 1 is a line, 2 an arc, 3 an elliptic arc and 4 a
    // spline. Any other kind puts nothing.
    switch (P.HATCH_PKD) {
        case 1:
            e.pkd = PKD_Line;
            e.lxs = R(10);
            e.lys = R(20);
            e.lzs = R(30);
            e.lxe = R(11);
            e.lye = R(21);
            e.lze = R(31);
            DXFFILLBUUFERPUT(e);
            break;
        case 2:
            e.pkd = PKD_Arch;
            e.axc = R(10);
            e.ayc = R(20);
            e.azc = R(30);
            e.angs = R(50) * to_rad;
            e.ange = R(51) * to_rad;
            e.ar = R(40);
            e.adir = P.PARA60_79[13];
            // Group 73 (PARA60_79[13]) is 0 for a clockwise arc. Such an arc goes in with both
            // angles negated.
            if (e.adir == 0) {
                e.angs = -e.angs;
                e.ange = -e.ange;
            }
            DXFFILLBUUFERPUT(e);
            break;
        case 3:
            // An elliptic edge with an axis ratio (group 40) within 1e-5 of 1 is put as an arc.
            // Its radius is the length of the major-axis vector 11/21, so (3, 4) gives 5. Its
            // angles are the axis angle from GM_ATN2 plus or minus the edge angles, following
            // group 73.
            if (std::fabs(R(40) - 1) < 1e-5) {
                e.pkd = PKD_Arch;
                e.axc = R(10);
                e.ayc = R(20);
                e.azc = R(30);
                const double base = GM_ATN2(R(21), R(11));
                e.adir = P.PARA60_79[13];
                const double sg = e.adir == 0 ? -1.0 : 1.0;
                e.angs = base + sg * R(50) * to_rad;
                e.ange = base + sg * R(51) * to_rad;
                e.ar = std::hypot(R(11), R(21));
                DXFFILLBUUFERPUT(e);
            } else {
                DXFIN_CAP_REACHED("elliptic hatch edges that are no circle are left out");
            }
            break;
        case 4:
            DXFIN_CAP_REACHED("spline hatch edges are left out of their loop");
            break;
        default:
            break;
    }
    // The pending kind is reset, so a later flush does not put the edge again.
    P.HATCH_PKD = 0;
}

bool SplineCollector(int16_t code, std::string_view value) {
    switch (code) {
        case 11:
        case 21:
        case 31:
            // Fit points arrive as 11/21/31 and go through the point rule as 10/20/30, which
            // places them in the coordinate table.
            PointRule(static_cast<int16_t>(code - 1), Real(value));
            return true;
        case 12:
        case 22:
            P.SPLINE_SVEC[code == 12 ? 0 : 1] = Real(value);
            P.SPLINE_AF = true;
            return true;
        case 13:
        case 23:
            P.SPLINE_EVEC[code == 13 ? 0 : 1] = Real(value);
            P.SPLINE_AF = true;
            return true;
        case 10:
        case 20:
        case 30:
        case 40:
        case 41: {
            // Groups 10..41 are offered to the NURBS buffer first. Any group it does not take
            // falls through to its slot.
            bool taken = false;
            PARAM_BUFF_PUT_NURBS(code, value, taken);
            return taken;
        }
        default:
            return false;
    }
}

bool HatchCollector(int16_t code, std::string_view value) {
    // In an edge path, groups 72 and 97 end the pending edge. Group 72 starts a new edge kind, and
    // 97 starts none. Group 93 ends the pending edge and stores its count. It opens a new fill
    // loop while fewer loops exist than group 91 gave.
    if (!PolylinePath()) {
        switch (code) {
            case 72:
            case 97:
                HatchFlush();
                P.HATCH_PKD = code == 72 ? VALINT(value) : int16_t{0};
                return true;
            case 93:
                HatchFlush();
                P.PARA90_99[3] = VALINT32(value);
                P.DIRTY |= SLOT_90_99;
                if (FILL_BUFF_INDEX() < P.PARA90_99[1]) FILL_BUFF_PUT_START();
                return true;
            default:
                return false;
        }
    }
    switch (code) {
        case 10:
        case 20:
            // Points beyond group 93's count are ignored. For example, with 93 = 4, a fifth point
            // is dropped. Each point's z is 0, and its bulge is reset after it is put, so a point
            // without group 42 has none.
            if (static_cast<int64_t>(P.COORD_TBL.size()) < P.PARA90_99[3]) {
                (code == 10 ? P.VERTEX_PNT.X : P.VERTEX_PNT.y) = Real(value);
                P.VERTEX_FLG[code / 10] = true;
                if (P.VERTEX_FLG[1] && P.VERTEX_FLG[2]) {
                    P.VERTEX_PNT.z = 0;
                    POLY_POINT_BUFFER_PUT(P.VERTEX_PNT);
                    P.VERTEX_PNT.bulige = 0;
                    P.VERTEX_FLG[1] = P.VERTEX_FLG[2] = false;
                }
            }
            return true;
        case 42:
            if (LastPointExists()) P.COORD_TBL.back().bulige = Real(value);
            return true;
        case 93:
            HatchFlush();
            P.PARA90_99[3] = VALINT32(value);
            P.DIRTY |= SLOT_90_99;
            if (FILL_BUFF_INDEX() < P.PARA90_99[1]) FILL_BUFF_PUT_START();
            return true;
        default:
            return false;
    }
}

using slot_kind = param_slot_kind;

slot_kind SlotOf(int16_t code) { return PARAM_SLOT_OF(code); }

// The real slot of kind k of group `code`, marked as written (null for a
// kind of no real slot).
[[gnu::always_inline]] inline double* RealSlot(slot_kind k, int16_t code) {
    switch (k) {
        case REAL_10_59:
            // Marks the slot so that ClearSlots resets it for the next entity.
            P.WRITTEN_10_59 |= uint64_t{1} << (code - 10);
            return &P.PARA10_59[code - 10];
        case REAL_140_147:
            P.DIRTY |= SLOT_140_147;
            return &P.PARA140_147[code - 140];
        case REAL_210_239:
            P.DIRTY |= SLOT_210_239;
            return &P.PARA210_239[code - 210];
        case REAL_1010_1059:
            P.DIRTY |= SLOT_1010_1059;
            return &P.PARA1010_1059[code - 1010];
        default:
            return nullptr;
    }
}

// The number of a real slot of kind k.
[[gnu::always_inline]] inline void PutReal(slot_kind k, int16_t code, double number) {
    // A kind with no real slot drops the number.
    if (double* slot = RealSlot(k, code)) *slot = number;
}

[[gnu::always_inline]] inline void StoreSlot(int16_t code, std::string_view value) {
    const slot_kind k = SlotOf(code);
    switch (k) {
        case NO_SLOT:
            break;
        case STR_0_9:
            // Group 3 goes to two places. Its raw chunk is appended to TEXT3 for a long text, and
            // its slot keeps a copy with the blanks removed.
            if (code == 3) {
                // A chunk that would pass the cap is left out, and the text is marked as cut.
                if (P.TEXT3.size() + value.size() <= STR_TEXT_MAX)
                    P.TEXT3 += value;
                else
                    P.TEXT3_CUT = true;
                // A chunk of a long text keeps its blanks; group 3 as a name
                // (a style's font file) loses them, as every other name does.
                P.PARA0_9[3] = value;
                LONGSTRINGSPACEDEL(P.PARA0_9[3]);
            } else {
                P.PARA0_9[code] = value;
            }
            P.WRITTEN_0_9 = static_cast<uint16_t>(P.WRITTEN_0_9 | 1u << code);
            break;
        case REAL_10_59:
        case REAL_140_147:
        case REAL_210_239:
        case REAL_1010_1059:
            // The number comes from GIVEN_NUMBER when PARAM_BUFF_PUT_REAL set it, and otherwise
            // from parsing the text.
            PutReal(k, code, Real(value));
            break;
        case INT_60_79:
            P.PARA60_79[code - 60] = VALINT(value);
            P.DIRTY |= SLOT_60_79;
            break;
        case INT_90_99:
            P.PARA90_99[code - 90] = VALINT32(value);
            P.DIRTY |= SLOT_90_99;
            break;
        case INT_170_175:
            P.PARA170_175[code - 170] = VALINT(value);
            P.DIRTY |= SLOT_170_175;
            break;
        case STR_1000_1009:
            P.PARA1000_1009[code - 1000] = value;
            P.DIRTY |= SLOT_1000_1009;
            break;
        case INT_1060_1079:
            P.PARA1060_1079[code - 1060] = VALINT(value);
            P.DIRTY |= SLOT_1060_1079;
            break;
    }
}

// Whether a collector of repeated groups is on: each group goes to it first.
bool Collecting() { return P.COLLECTING; }

}  // namespace

// A kind of loss is logged the first time it is met. Every time it is met, its count grows.
void DXFIN_CAP_REACHED(std::string_view what) {
    auto it = CAPS.find(what);
    if (it == CAPS.end()) {
        // A file of countless different losses (names of blocks never
        // defined) is counted under one.
        constexpr size_t KINDS = 100;
        // The map has room for 100 kinds. A 101st new kind is counted under "(other losses)",
        // which is itself logged once.
        if (CAPS.size() >= KINDS) what = "(other losses)";
        it = CAPS.find(what);
        if (it == CAPS.end()) {
            it = CAPS.emplace(std::string(what), 0).first;
            DOUT(std::string("DXF: ") + std::string(what));
        }
    }
    ++it->second;
}

// One line per kind of loss, with the number of times it was met before the kind.
void DXFIN_LOSSES_LOG() {
    // Short enough for a log line of 80 bytes.
    for (const auto& [what, n] : CAPS) DOUT("DXF: " + std::to_string(n) + " x " + what);
}

void DXFIN_CONTENT_LOST(std::string_view what) {
    // Marks the conversion as failed, then counts the loss like any other cap.
    CONTENT_LOST = true;
    DXFIN_CAP_REACHED(what);
}

bool DXFIN_CONTENT_WAS_LOST() { return CONTENT_LOST; }

// Readies the buffer for the next entity. It clears the slots written, turns every collector off,
// and empties the faces, points, text chunks and line-type data.
void PARAM_BUFF_INIT() {
    ClearSlots();
    P.HATCH_ON = false;
    P.HATCH_PKD = 0;
    P.SPLINE_ON = P.SPLINE_AF = false;
    P.VERTEX_ON = P.LWPOLY_ON = P.MLINE_ON = P.LEADER_ON = P.LTYPE_ON = P.POLYMESH_ON = false;
    P.COLLECTING = false;
    ClearVertexFlags();
    ClearMeshFace();
    POINTBUFFERMESHINIT();
    P.COORD_TBL.clear();
    P.TEXT3.clear();
    P.TEXT3_CUT = false;
    P.LTYPE_CNT = 0;
    P.LTYPE_NAM.clear();
    P.LTYPE_LEN[1] = P.LTYPE_LEN[2] = P.LTYPE_LEN[3] = 0;
}

namespace {

// A group while a collector is on: each collector on takes it or passes it.
[[gnu::noinline]] void PutCollected(int16_t code, std::string_view value) {
    // The order decides who takes a group. A group taken by an earlier collector reaches neither
    // the later ones nor its slot. Only a group that every collector on passes goes to its slot.
    if (P.VERTEX_ON && VertexCollector(code, value)) return;
    if (P.LWPOLY_ON && LwpolyCollector(code, value)) return;
    if (P.MLINE_ON && MlineCollector(code, value)) return;
    if (P.LEADER_ON && LeaderCollector(code, value)) return;
    if (P.LTYPE_ON && LtypeCollector(code, value)) return;
    if (P.HATCH_ON && HatchCollector(code, value)) return;
    if (P.SPLINE_ON && SplineCollector(code, value)) return;
    StoreSlot(code, value);
}

}  // namespace

// The entry for each group read. While a collector is on, the collectors see the group before the
// slots do.
void PARAM_BUFF_PUT(int16_t code, std::string_view value) {
    if (Collecting())
        PutCollected(code, value);
    else
        StoreSlot(code, value);
}

bool PARAM_COLLECTING() { return P.COLLECTING; }

// Returns null while collecting, so the caller must go through PARAM_BUFF_PUT_REAL instead.
// Otherwise it returns the slot, already marked as written.
double* PARAM_REAL_SLOT(int16_t code) { return Collecting() ? nullptr : RealSlot(SlotOf(code), code); }

// A caller that writes into this array directly must set the matching bit in the mask. Otherwise
// ClearSlots leaves the value for the next entity.
param_reals_10_59 PARAM_REALS_10_59() { return {P.PARA10_59, &P.WRITTEN_10_59}; }

bool PARAM_REAL_GROUP(int16_t code) { return PARAM_SLOT_IS_REAL(SlotOf(code)); }

// Takes a number already parsed. When nothing is collecting, it goes straight to a real slot, and
// a group of another kind finds none and is dropped. While collecting, GIVEN_NUMBER points at the
// local copy only for the call, so the collectors' Real reuses it.
void PARAM_BUFF_PUT_REAL(int16_t code, std::string_view value, double number) {
    if (!Collecting()) {
        PutReal(SlotOf(code), code, number);
        return;
    }
    GIVEN_NUMBER = &number;
    PutCollected(code, value);
    GIVEN_NUMBER = nullptr;
}

void PARAM_BUFF_PUT_END() {
    // Puts what the entity's last groups left pending: a face with fewer than four indices, and a
    // hatch edge or path.
    MeshFaceFlush();
    if (P.HATCH_ON) HatchFlush();
}

void PARAM_SPLINE_START() {
    NURBS_INIT();
    NURBS_INIT_FOR_PARA();
    P.SPLINE_ON = true;
    P.COLLECTING = true;
    P.SPLINE_AF = false;
    P.SPLINE_SVEC[0] = P.SPLINE_SVEC[1] = P.SPLINE_EVEC[0] = P.SPLINE_EVEC[1] = 0;
    ClearVertexFlags();
    P.VERTEX_PNT = vertex_rec{};
}

// The flag is true only when the entity is a spline and gave a tangent group. The angles are taken
// from the vectors even when they stayed at 0.
void PARAM_SPLINE_GET(bool& SpFlg, double& Sang, double& Eang) {
    SpFlg = P.SPLINE_ON && P.SPLINE_AF;
    Sang = P_ATAN(P.SPLINE_SVEC[0], P.SPLINE_SVEC[1]);
    Eang = P_ATAN(P.SPLINE_EVEC[0], P.SPLINE_EVEC[1]);
}

void PARAM_HATCH_START(bool insflg, bool arcchg) {
    P.HATCH_ON = true;
    P.COLLECTING = true;
    P.HATCH_ARC = arcchg ? -1 : 1;
    P.HATCH_PKD = 0;
    ClearVertexFlags();
    P.VERTEX_PNT = vertex_rec{};
    FILL_BUFF_INIT();
}

void PARAM_VERTEX_START() {
    // The pending face of the previous vertex is put first. Then POLYMESH_ON drops, so the new
    // vertex's group 70 decides whether face groups count.
    MeshFaceFlush();
    P.VERTEX_ON = true;
    P.COLLECTING = true;
    ClearMeshFace();
    P.POLYMESH_ON = false;
    ClearVertexFlags();
    P.VERTEX_PNT = vertex_rec{};
}

void PARAM_LWPOLY_START() {
    P.LWPOLY_ON = true;
    P.COLLECTING = true;
    P.POLYMESH_ON = false;
    ClearVertexFlags();
    P.VERTEX_PNT = vertex_rec{};
}

void PARAM_MLINE_START() {
    P.MLINE_ON = true;
    P.COLLECTING = true;
    ClearVertexFlags();
    P.VERTEX_PNT = vertex_rec{};
}

void PARAM_LEADER_START() {
    P.LEADER_ON = true;
    P.COLLECTING = true;
    P.LEADER_HOOKDIR = P.LEADER_HOOKLINE = false;
    P.LEADER_HOOKWIDE = 0;
    ClearVertexFlags();
    P.VERTEX_PNT = vertex_rec{};
}

void PARAM_LTYPE_START() {
    P.LTYPE_ON = true;
    P.COLLECTING = true;
    P.LTYPE_CNT = 0;
    P.LTYPE_NAM.clear();
    P.LTYPE_LEN[1] = P.LTYPE_LEN[2] = P.LTYPE_LEN[3] = 0;
}

void PARAM_LEADER_HOOK(bool& hookdir, bool& hookline, double& hookwide) {
    hookdir = P.LEADER_HOOKDIR;
    hookline = P.LEADER_HOOKLINE;
    hookwide = P.LEADER_HOOKWIDE;
}

// ---- coordinate table --------------------------------------------------------------
void POLY_POINT_BUFFER_INIT() { P.COORD_TBL.clear(); }
int32_t POLY_POINT_BUFFER_MAX() { return static_cast<int32_t>(P.COORD_TBL.size()); }

// At the cap, the point is refused and the conversion is marked as having lost content.
bool POLY_POINT_BUFFER_PUT(const vertex_rec& p) {
    if (P.COORD_TBL.size() >= PNT_BUFF_MAX) {
        DXFIN_CONTENT_LOST("more than 4000000 points in one entity");
        return false;
    }
    P.COORD_TBL.push_back(p);
    return true;
}

// Sets the z of the last point. It returns false on an empty table.
bool POLY_POINT_BUFFER_ADD(double z) {
    if (P.COORD_TBL.empty()) return false;
    P.COORD_TBL.back().z = z;
    return true;
}

// The index starts at 1. An index out of range leaves p as it was.
void POLY_POINT_BUFFER_GET(int32_t idx, vertex_rec& p) {
    if (idx >= 1 && static_cast<size_t>(idx) <= P.COORD_TBL.size()) p = P.COORD_TBL[idx - 1];
}

void POLY_POINT_BUFFER_CHG(int32_t idx, const vertex_rec& p) {
    if (idx >= 1 && static_cast<size_t>(idx) <= P.COORD_TBL.size()) P.COORD_TBL[idx - 1] = p;
}

void POLY_POINT_BUFFER_DEL(int32_t idx) {
    if (idx >= 1 && static_cast<size_t>(idx) <= P.COORD_TBL.size())
        P.COORD_TBL.erase(P.COORD_TBL.begin() + (idx - 1));
}

// Keeps the first n points. An n at or beyond the size changes nothing.
void POLY_POINT_BUFFER_CUT(int32_t n) {
    if (n >= 0 && static_cast<size_t>(n) < P.COORD_TBL.size()) P.COORD_TBL.resize(static_cast<size_t>(n));
}

// ---- slot readers ---------------------------------------------------------------------
std::string LONG_TEXT_GET(bool& cut) {
    // The group 3 chunks come first, then group 1. A text past STR_TEXT_MAX is cut on a character
    // boundary, so a two-byte character that would end past the cap is dropped whole.
    std::string t = P.TEXT3 + P.PARA0_9[1];
    cut = P.TEXT3_CUT;
    if (t.size() > STR_TEXT_MAX) {
        size_t end = 0;
        while (end < t.size() && end + strsrv::CharLen(t, end) <= STR_TEXT_MAX) end += strsrv::CharLen(t, end);
        t.resize(end);
        cut = true;
    }
    return t;
}

const std::string& GET_PARA_STR(int16_t code) {
    static const std::string none;
    // Any code outside 0..9 and 1000..1009 gets a shared empty string.
    if (code >= 0 && code <= 9) return P.PARA0_9[code];
    if (code >= 1000 && code <= 1009) return P.PARA1000_1009[code - 1000];
    return none;
}

double GET_PARA_REAL(int16_t code) {
    if (code >= 10 && code <= 59) return P.PARA10_59[code - 10];
    if (code >= 140 && code <= 147) return P.PARA140_147[code - 140];
    if (code >= 210 && code <= 239) return P.PARA210_239[code - 210];
    if (code >= 1010 && code <= 1059) return P.PARA1010_1059[code - 1010];
    return 0;
}

int16_t GET_PARA60_79(int16_t ParaNo) { return ParaNo >= 60 && ParaNo <= 79 ? P.PARA60_79[ParaNo - 60] : 0; }

// Groups 90..99 are not read here. GET_PARA90_99 reads them.
int16_t GET_PARA_INT(int16_t code) {
    if (code >= 60 && code <= 79) return P.PARA60_79[code - 60];
    if (code >= 170 && code <= 175) return P.PARA170_175[code - 170];
    if (code >= 1060 && code <= 1079) return P.PARA1060_1079[code - 1060];
    return 0;
}

int32_t GET_PARA90_99(int16_t code) { return code >= 90 && code <= 99 ? P.PARA90_99[code - 90] : 0; }

// Groups 10, 20 and 30. COORDE_GET reads 11, 21 and 31, SIZE_GET reads 40, and the angle getters
// read groups 50 and 51 in degrees and return radians.
void COORDS_GET(double& X, double& y, double& z) {
    X = P.PARA10_59[0];
    y = P.PARA10_59[10];
    z = P.PARA10_59[20];
}

void COORDE_GET(double& X, double& y, double& z) {
    X = P.PARA10_59[1];
    y = P.PARA10_59[11];
    z = P.PARA10_59[21];
}

void SIZE_GET(double& Siz) { Siz = P.PARA10_59[30]; }
void ANGS_GET(double& rad) { rad = P.PARA10_59[40] / 180.0 * M_PI; }
void ANGE_GET(double& rad) { rad = P.PARA10_59[41] / 180.0 * M_PI; }

void INSERT_OBJ_Z_VECTOR_GET(double& p210, double& p220, double& p230) {
    p210 = P.PARA210_239[0];
    p220 = P.PARA210_239[10];
    p230 = P.PARA210_239[20];
}

// Sets groups 210, 220 and 230 and marks their range, so the next ClearSlots resets them.
void INSERT_OBJ_Z_VECTOR_PUT(double p210, double p220, double p230) {
    P.PARA210_239[0] = p210;
    P.PARA210_239[10] = p220;
    P.PARA210_239[20] = p230;
    P.DIRTY |= SLOT_210_239;
}

bool BYTE_BIT_ON(uint8_t bit_data, uint8_t bit_count) {
    // A bit number of 8 or more gives false.
    return bit_count < 8 && ((bit_data >> bit_count) & 1) != 0;
}
// POLY_CLOSED reads bit 0 of group 70, and TEXT_TATE reads bit 2 (value 4).
bool POLY_CLOSED() { return BYTE_BIT_ON(static_cast<uint8_t>(P.PARA60_79[10] & 0xFF), 0); }
bool TEXT_TATE() { return BYTE_BIT_ON(static_cast<uint8_t>(P.PARA60_79[10] & 0xFF), 2); }

int16_t GET_POLY_TYPE() {
    const auto flags = static_cast<uint8_t>(P.PARA60_79[10] & 0xFF);
    // When _SPOLY is 0, a group 70 with bit 1 or bit 2 set (value 2 or 4) gives PKD_CONTA. Every
    // other case gives PKD_POLY.
    if (GETENTITIEDXFINJOKEN(_SPOLY) == 0 && (BYTE_BIT_ON(flags, 1) || BYTE_BIT_ON(flags, 2)))
        return PKD_CONTA;
    return PKD_POLY;
}

bool POLY_ARCH_ARI() {
    // When _CPOLY is 0, any point whose bulge is beyond 1e-5 counts as an arc.
    if (GETENTITIEDXFINJOKEN(_CPOLY) != 0) return false;
    for (const auto& p : P.COORD_TBL)
        if (std::fabs(p.bulige) > 1e-5) return true;
    return false;
}

const std::string& LTYPE_NAME_GET() { return P.LTYPE_NAM; }
int16_t LTYPE_COUNT_GET() { return P.LTYPE_CNT; }
double LTYPE_LENGTH_GET(int16_t i) { return i >= 1 && i <= 10 ? P.LTYPE_LEN[i] : 0; }

// ---- HEADER values ---------------------------------------------------------------------
void HEADERS_BUFF_INIT() { H = header_state{}; }

// Copies the values of the HEADER variable just read from the current slots. The extents come from
// groups 10 and 20, and ANGDIR comes from group 70, where 0 keeps ANG_LEFT true.
void HEADER_BUFF_PUT(header_kind header) {
    switch (header) {
        case EXTMIN:
            H.EXT_MIN[0] = P.PARA10_59[0];
            H.EXT_MIN[1] = P.PARA10_59[10];
            H.EXT_MIN_SET = true;
            break;
        case EXTMAX:
            H.EXT_MAX[0] = P.PARA10_59[0];
            H.EXT_MAX[1] = P.PARA10_59[10];
            H.EXT_MAX_SET = true;
            break;
        case ANGDIR:
            H.ANG_LEFT = P.PARA60_79[10] == 0;
            break;
        default:
            break;
    }
}

void GET_HEADER_BUFF_INF(int16_t, double& xmin, double& ymin, double& xmax, double& ymax, bool& ang_flg) {
    xmin = H.EXT_MIN[0];
    ymin = H.EXT_MIN[1];
    xmax = H.EXT_MAX[0];
    ymax = H.EXT_MAX[1];
    ang_flg = H.ANG_LEFT;
}

// True only when both extents were given, all four values are finite, and the minimum is no more
// than the maximum on each axis.
bool HEADER_EXTENTS_OK() {
    if (!H.EXT_MIN_SET || !H.EXT_MAX_SET) return false;
    for (double v : {H.EXT_MIN[0], H.EXT_MIN[1], H.EXT_MAX[0], H.EXT_MAX[1]})
        if (!std::isfinite(v)) return false;
    return H.EXT_MIN[0] <= H.EXT_MAX[0] && H.EXT_MIN[1] <= H.EXT_MAX[1];
}

// ---- conversion scope ------------------------------------------------------------------
void PARA_BUFF_HEAP_INIT(DBCB& cb) {
    // The loss log and the failure mark belong to one conversion, so both start empty.
    CAPS.clear();
    CONTENT_LOST = false;
    P = para_state{};
    P.COORD_TBL.reserve(1024);
    H = header_state{};
    POINTBUFFERMESHINIT();
    TABLES_BUFF_INIT();
    INS_DIM_LAYINF_CLEAR();
    (void)cb;
}

// Frees the point table's memory as well as its points.
void PARA_BUFF_HEAP_FINISH() {
    P.COORD_TBL.clear();
    P.COORD_TBL.shrink_to_fit();
    POINTBUFFERMESHINIT();
}
