// Module DXFIMESH: the faces of the polyface mesh in the group buffer and the
// closed outlines of chains of faces that share an edge. The stores grow as
// needed (at most 65,535 faces; vertices are bounded by the coordinate
// table); a face index of 0 or beyond the vertices read is skipped.
#include <array>
#include <cstdlib>
#include <map>
#include <set>

#include "dxfin.h"

namespace {

constexpr int32_t NONE = -1;

struct mesh_state {
    bool MESH_FLG = false;
    std::vector<std::array<int32_t, 4>> MESH_IDX;  // 0-based vertex indices, NONE when absent
    std::vector<bool> used;
    std::vector<vertex_rec> P_REC_SUB;
    // Unused faces by their first two indices, for the chain search.
    std::map<std::pair<int32_t, int32_t>, std::set<int32_t>> by_start;
    bool indexed = false;
    size_t first_unused = 0;
};
mesh_state M;

bool Real(int32_t idx) { return idx >= 0 && static_cast<size_t>(idx) < M.P_REC_SUB.size(); }

void Index() {
    M.by_start.clear();
    for (size_t i = 0; i < M.MESH_IDX.size(); ++i)
        if (!M.used[i]) M.by_start[{M.MESH_IDX[i][0], M.MESH_IDX[i][1]}].insert(static_cast<int32_t>(i));
    M.indexed = true;
}

void Use(size_t i) {
    M.used[i] = true;
    auto it = M.by_start.find({M.MESH_IDX[i][0], M.MESH_IDX[i][1]});
    if (it != M.by_start.end()) it->second.erase(static_cast<int32_t>(i));
}

void Emit(int32_t idx) {
    if (Real(idx)) POLY_POINT_BUFFER_PUT(M.P_REC_SUB[static_cast<size_t>(idx)]);
}

}  // namespace

void POINTBUFFERMESHINIT() {
    M.MESH_FLG = false;
    M.MESH_IDX.clear();
    M.used.clear();
    M.by_start.clear();
    M.indexed = false;
    M.first_unused = 0;
}

bool POINTBUFFERMESHPUT(int16_t idx1, int16_t idx2, int16_t idx3, int16_t idx4) {
    if (M.MESH_IDX.size() >= static_cast<size_t>(MESH_FACE_MAX)) {
        DXFIN_CAP_REACHED("more than 65535 faces in one mesh: the rest is dropped");
        return false;
    }
    auto conv = [](int16_t v) { return v == 0 ? NONE : std::abs(static_cast<int32_t>(v)) - 1; };
    M.MESH_IDX.push_back({conv(idx1), conv(idx2), conv(idx3), conv(idx4)});
    M.used.push_back(false);
    M.MESH_FLG = true;
    M.indexed = false;
    return true;
}

void POINTBUFFERSUBCOPY() {
    M.P_REC_SUB.clear();
    const int32_t n = POLY_POINT_BUFFER_MAX();
    for (int32_t i = 1; i <= n; ++i) {
        vertex_rec p;
        POLY_POINT_BUFFER_GET(i, p);
        M.P_REC_SUB.push_back(p);
    }
    POLY_POINT_BUFFER_INIT();
}

bool POINTBUFFERKINDGET() { return M.MESH_FLG; }
int32_t POINTBUFFERMESHCOUNT() { return static_cast<int32_t>(M.MESH_IDX.size()); }

bool POINTBUFFERMESHCALCSET() {
    if (!M.indexed) Index();
    while (M.first_unused < M.MESH_IDX.size() && M.used[M.first_unused]) ++M.first_unused;
    if (M.first_unused >= M.MESH_IDX.size()) return false;
    std::vector<size_t> chain{M.first_unused};
    Use(M.first_unused);
    // One pass over the later faces: a face joins when its first two indices
    // are the last chain face's fourth and third.
    for (;;) {
        const auto& last = M.MESH_IDX[chain.back()];
        if (last[3] == NONE || last[2] == NONE) break;
        auto it = M.by_start.find({last[3], last[2]});
        if (it == M.by_start.end()) break;
        auto next = it->second.upper_bound(static_cast<int32_t>(chain.back()));
        if (next == it->second.end()) break;
        const auto j = static_cast<size_t>(*next);
        chain.push_back(j);
        Use(j);
    }
    const int32_t start = POLY_POINT_BUFFER_MAX();
    Emit(M.MESH_IDX[chain.front()][0]);
    Emit(M.MESH_IDX[chain.front()][1]);
    for (size_t f : chain) Emit(M.MESH_IDX[f][2]);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) Emit(M.MESH_IDX[*it][3]);
    if (POLY_POINT_BUFFER_MAX() > start) {
        vertex_rec first;
        POLY_POINT_BUFFER_GET(start + 1, first);
        POLY_POINT_BUFFER_PUT(first);
    }
    return true;
}
