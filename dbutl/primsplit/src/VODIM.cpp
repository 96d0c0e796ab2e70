// Module VODIM: dimensions and dimension groups registered per nesting level
// and exploded when the level closes. Chained members of a group become one
// continuous line or arc with their inner arrows reconciled; the rest are
// drawn one by one through module VO. Reads records; never changes them.
#include "primsplit/vodim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draftdb/draftdb.h"
#include "primsplit/calc.h"
#include "primsplit/vo.h"
#include "primsplit/votrans.h"

namespace {

// An arrow head to draw: kind 0 means no arrow, and the drawing code skips it. The flag is flipped
// with Invert whenever the arrow's side of the line is reversed.
struct Arrow {
    int16_t kind = 0, flag = 0;
    double size = 0;
    double x = 0, y = 0;  // tip
};

// One loaded dimension record.
struct Part {
    // Set once a part is drawn or taken into a chain, so DIM_CHAIN_FIND seeds only from the rest
    // and no part is drawn twice.
    bool used = false;
    int16_t kind = 0, layer = 0, pen = 0, ltype = 0;
    uint8_t segcnt = 0;
    float segs[10] = {};
    // 1 when the record's ends are kept. -1 when the loader swapped them, and then the arrows are
    // exchanged too. 0 for an arc dimension whose points gave no usable circle.
    int8_t sign = 1;
    Arrow a1, a2;
    double sx = 0, sy = 0, ex = 0, ey = 0;
    // Parts join a chain only when their keys differ by at most kSame: the y of a horizontal line,
    // the x of a vertical one, or otherwise the ATAN0 angle of the direction pointed to positive
    // x.
    double key = 0;  // line key of a linear dimension
    double cx = 0, cy = 0, r = 0, angs = 0, ange = 0;
};

// The two sizes mark where this level's entries begin in the shared lists, so closing the level
// truncates back to them. sorted is cleared when a record number arrives out of order.
struct Level {
    size_t sets_at_open = 0, dims_at_open = 0;
    bool sorted = true;
    int16_t layer_override = -1, pen_override = -1;
};

// The one process-wide instance from state(). parts and group hold a single group at a time and
// are reloaded for each set or single dimension.
struct State {
    std::vector<Level> levels;
    int ignored = 0;  // openings beyond the deepest level, closed as no-ops
    std::vector<int32_t> sets;
    std::vector<int32_t> dims;  // a consumed number is stored negated
    size_t cursor = 0;
    Part parts[kDimMaxGroupMembers + 1];  // parts 1..count
    int count = 0;
    std::vector<int> group;  // part numbers, the chain first
    int chain_len = 0;
};

State& state() {
    static State s;
    return s;
}

// Tolerance for equal points, keys and radii.
constexpr double kSame = 1e-5;

bool SamePoint(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) <= kSame && std::fabs(y1 - y2) <= kSame;
}

// Any flag other than 1 becomes 1: Invert(1)=2, Invert(2)=1, Invert(0)=1.
int16_t Invert(int16_t flag) { return flag == 1 ? 2 : 1; }

// Arrow kinds for which two arrows meeting at a joint may merge even when their flags are equal
// (see the joint test in DIM_CHAIN_DRAW).
bool Symmetric(int16_t kind) {
    return kind == 2 || kind == 9 || kind == 11 || kind == 12 || kind == 13 || kind == 15;
}

Level* Top() {
    State& s = state();
    return s.levels.empty() ? nullptr : &s.levels.back();
}

// Takes record r out of the current level's dimensions (a group member).
bool DIM_LIST_TAKE(int32_t r) {
    // Searches only the current level's slice. It is sorted lazily by absolute number, so consumed
    // (negated) entries stay beside their live ones. From the lower_bound match, the first
    // positive duplicate is negated. The result is false for r <= 0, an unregistered number, or
    // one already consumed.
    State& s = state();
    Level* lv = Top();
    if (!lv || r <= 0) return false;
    auto first = s.dims.begin() + static_cast<std::ptrdiff_t>(lv->dims_at_open);
    auto by_number = [](int32_t a, int32_t b) { return std::abs(a) < std::abs(b); };
    if (!lv->sorted) {
        std::stable_sort(first, s.dims.end(), by_number);
        lv->sorted = true;
    }
    for (auto it = std::lower_bound(first, s.dims.end(), r, by_number);
         it != s.dims.end() && std::abs(*it) == r; ++it) {
        if (*it > 0) {
            *it = -*it;
            return true;
        }
    }
    return false;
}

// The next single dimension of the current level not yet consumed.
bool DIM_LIST_NEXT(int32_t& r) {
    // Scans from the cursor, which DIM_LEVEL_POP sets to the level's first entry. The taken entry
    // is negated so that later calls and DIM_LIST_TAKE skip it.
    State& s = state();
    while (s.cursor < s.dims.size()) {
        int32_t& v = s.dims[s.cursor++];
        if (v > 0) {
            r = v;
            v = -v;
            return true;
        }
    }
    return false;
}

bool DIM_PART_LOAD(DBCB& cb, int n, int32_t record) {
    State& s = state();
    DB_SEEK(cb, record);
    int32_t at = 0;
    if (DB_RTN(cb, at) != 0) return false;
    measure_rec head{};
    DB_GET(cb, &head, 10);
    Part& p = s.parts[n];
    p = Part{};
    // Kinds above 50 are reduced by 50 before the switch, so both numberings of a kind load the
    // same way.
    p.kind = head.pkd > 50 ? static_cast<int16_t>(head.pkd - 50) : head.pkd;
    p.layer = head.layer;
    switch (p.kind) {
        case PKD_SZLine: {
            double v[4];
            DB_GET(cb, v, sizeof v);
            double dx = v[2] - v[0], dy = v[3] - v[1];
            // A dimension line of length 0 has no direction; it is rejected and its kind cleared.
            if (std::fabs(dx) <= 1e-6 && std::fabs(dy) <= 1e-6) {
                p.kind = 0;
                return false;
            }
            // Example: (5,2) to (1,2) gives dy 0, sign -1 and key 2, and the swap below makes the
            // part run from x 1 to x 5.
            if (std::fabs(dy) <= 1e-6) {
                p.sign = v[2] > v[0] ? 1 : -1;
                p.key = v[1];
            } else if (std::fabs(dx) <= 1e-6) {
                p.sign = v[3] > v[1] ? 1 : -1;
                p.key = v[0];
            } else {
                p.sign = dx > 0 ? 1 : -1;
                p.key = dx > 0 ? ATAN0(dx, dy) : ATAN0(-dx, -dy);
            }
            p.sx = v[0], p.sy = v[1], p.ex = v[2], p.ey = v[3];
            if (p.sign < 0) std::swap(p.sx, p.ex), std::swap(p.sy, p.ey);
            break;
        }
        case PKD_CSZLine: {
            double v[6];
            DB_GET(cb, v, sizeof v);
            p.sign = TSIGN_FLAG(v[0], v[1], v[2], v[3], v[4], v[5]);
            if (p.sign != 0) {
                ARC_CENTER_R(v[0], v[1], v[2], v[3], v[4], v[5], p.cx, p.cy, p.r);
                if (p.r <= 1e-5) p.sign = 0;
            }
            if (p.sign == 0) {
                p.cx = p.cy = p.r = 0;
            } else {
                // A negative sign swaps the first and last points before the angles are taken, so
                // angs belongs to the new start.
                if (p.sign < 0) std::swap(v[0], v[4]), std::swap(v[1], v[5]);
                p.angs = ATAN0(v[0] - p.cx, v[1] - p.cy);
                p.ange = ATAN0(v[4] - p.cx, v[5] - p.cy);
            }
            p.sx = v[0], p.sy = v[1], p.ex = v[4], p.ey = v[5];
            break;
        }
        // The arc dimension is loaded as a CSZLine part, with its end points computed from centre,
        // radius and angles, so it can chain with the other arc dimensions.
        case PKD_ARCDIM2: {
            adim2_rec a{};
            DB_GET(cb, reinterpret_cast<uint8_t*>(&a) + 10, sizeof a - 10);
            p.kind = PKD_CSZLine;
            p.cx = a.X, p.cy = a.y, p.r = a.R;
            p.sign = a.dir ? 1 : -1;
            p.angs = a.angs, p.ange = a.ange;
            if (p.sign < 0) std::swap(p.angs, p.ange);
            p.sx = p.cx + p.r * std::cos(p.angs), p.sy = p.cy + p.r * std::sin(p.angs);
            p.ex = p.cx + p.r * std::cos(p.ange), p.ey = p.cy + p.r * std::sin(p.ange);
            break;
        }
        default:
            p.kind = 0;
            return false;
    }
    // When sign is not positive (including 0) the two arrows are exchanged, so that a1 always sits
    // at sx,sy.
    GET_ATT_LINE_EX(cb, head.laid, p.pen, p.ltype, p.segcnt, p.segs);
    Arrow first, second;
    GET_ATT_ARROW_EX(cb, head.aaid, first.kind, first.flag, first.size, second.kind, second.flag,
                     second.size);
    if (p.sign > 0)
        p.a1 = first, p.a2 = second;
    else
        p.a1 = second, p.a2 = first;
    // The current level's overrides replace layer and pen; -1 means none.
    const Level* lv = Top();
    if (lv && lv->layer_override != -1) p.layer = lv->layer_override;
    if (lv && lv->pen_override != -1) p.pen = lv->pen_override;
    return true;
}

// The seed is the first unused part. The group gathers later unused parts with the same kind,
// layer, pen, line type and segment count, and either the same key (lines) or the same circle
// (arcs). Dash segment values themselves are not compared.
bool DIM_CHAIN_FIND() {
    State& s = state();
    s.group.clear();
    s.chain_len = 0;
    int seed = 0;
    for (int i = 1; i <= s.count && !seed; ++i)
        if (!s.parts[i].used) seed = i;
    if (!seed) return false;
    const Part& sp = s.parts[seed];
    s.group.push_back(seed);
    for (int i = seed + 1; i <= s.count; ++i) {
        const Part& p = s.parts[i];
        if (p.used || p.kind != sp.kind || p.layer != sp.layer || p.pen != sp.pen || p.ltype != sp.ltype ||
            p.segcnt != sp.segcnt)
            continue;
        bool joins = sp.kind == PKD_SZLine
                         ? std::fabs(p.key - sp.key) <= kSame
                         : std::fabs(p.r - sp.r) <= kSame && SamePoint(p.cx, p.cy, sp.cx, sp.cy);
        if (joins) s.group.push_back(i);
    }

    // Links between members: pred/follow are indexes into the group list.
    const int g = static_cast<int>(s.group.size());
    std::vector<int> pred(g, -1), follow(g, -1);
    auto link = [&](int from, int to) { follow[from] = to, pred[to] = from; };
    // Each member is linked to later members that meet it end to start. Two arcs meeting at both
    // ends are ordered by the smaller angle gap. Later links may overwrite earlier ones.
    for (int i = 0; i < g; ++i) {
        const Part& pi = s.parts[s.group[i]];
        for (int j = i + 1; j < g && !(pred[i] >= 0 && follow[i] >= 0); ++j) {
            const Part& pj = s.parts[s.group[j]];
            if (SamePoint(pi.sx, pi.sy, pj.ex, pj.ey)) {
                if (pi.kind == PKD_CSZLine && SamePoint(pi.ex, pi.ey, pj.sx, pj.sy)) {
                    if (std::fabs(pi.ange - pj.angs) <= std::fabs(pi.angs - pj.ange))
                        link(i, j);
                    else
                        link(j, i);
                } else {
                    link(j, i);
                }
            } else if (SamePoint(pi.ex, pi.ey, pj.sx, pj.sy)) {
                link(i, j);
            }
        }
    }
    // The head is the last member with a successor but no predecessor. With a single member no
    // link exists, so chain_len stays 0 and the seed is drawn alone.
    int head = -1;
    for (int i = 0; i < g - 1; ++i)
        if (pred[i] < 0 && follow[i] >= 0) head = i;
    if (head < 0 && pred[g - 1] < 0 && follow[g - 1] >= 0) head = g - 1;
    if (head >= 0) {
        std::vector<int> ordered;
        std::vector<bool> in_chain(g, false);
        // Stops at a member already taken, so overwritten links cannot loop.
        for (int k = head; k >= 0 && !in_chain[k]; k = follow[k]) {
            in_chain[k] = true;
            s.parts[s.group[k]].used = true;
            ordered.push_back(s.group[k]);
        }
        s.chain_len = static_cast<int>(ordered.size());
        for (int k = 0; k < g; ++k)
            if (!in_chain[k]) ordered.push_back(s.group[k]);
        s.group = ordered;
    }
    // True whenever a seed existed. Members left out of the chain stay unused until DIM_CHAIN_DRAW
    // draws them singly.
    return !s.group.empty();
}

// Under an open insert transform, lines are transformed whenever VO_TRANSMODE() is nonzero, but
// arcs only when it is 1. A sign of -1 restores the record's direction and inverts both arrow
// flags.
void DIM_DRAW(DBCB& cb, const Part& look, Arrow a1, Arrow a2, double sx, double sy, double ex, double ey,
              double cx, double cy, double r, double angs, double ange) {
    if (look.kind == PKD_SZLine) {
        if (VO_TRANSMODE() != 0) {
            VO_TRANSCOORD(a1.x, a1.y);
            VO_TRANSCOORD(a2.x, a2.y);
            VO_TRANSCOORD(sx, sy);
            VO_TRANSCOORD(ex, ey);
        }
        if (look.sign == -1) {
            std::swap(sx, ex), std::swap(sy, ey);
            a1.flag = Invert(a1.flag), a2.flag = Invert(a2.flag);
        }
        VO_LINE_ARROWS(cb, look.layer, look.pen, look.ltype, look.segcnt, look.segs, a1.kind, a1.flag,
                       a1.size, a1.x, a1.y, a2.kind, a2.flag, a2.size, a2.x, a2.y, sx, sy, ex, ey);
        return;
    }
    if (VO_TRANSMODE() == 1) {
        VO_TRANSCOORD(a1.x, a1.y);
        VO_TRANSCOORD(a2.x, a2.y);
        VO_TRANSCOORD(cx, cy);
        VO_TRANSLENGTH(r);
        VO_TRANSANGLE(angs);
        VO_TRANSANGLE(ange);
    }
    if (look.sign == -1) {
        std::swap(angs, ange);
        a1.flag = Invert(a1.flag), a2.flag = Invert(a2.flag);
    }
    VO_ARC_ARROWS(cb, look.layer, look.pen, look.ltype, look.segcnt, look.segs, a1.kind, a1.flag, a1.size,
                  a1.x, a1.y, a2.kind, a2.flag, a2.size, a2.x, a2.y, cx, cy, r, angs, ange, look.sign > 0);
}

// A copy of the arrow with its tip moved to x,y.
Arrow At(const Arrow& a, double x, double y) {
    Arrow t = a;
    t.x = x, t.y = y;
    return t;
}

// Chain members are merged into runs drawn with the head's look. Each run carries at most two
// arrows. A joint arrow is kept once when both sides match in kind and size and their flags differ
// or the kind is symmetric. Example: three matching parts with arrows at both ends draw part 1
// alone, then parts 2 and 3 as one run.
void DIM_CHAIN_DRAW(DBCB& cb) {
    State& s = state();
    if (s.chain_len > 0) {
        const Part& head = s.parts[s.group[0]];
        // The merged segment being built and its pending arrows.
        double sx = head.sx, sy = head.sy, ex = head.ex, ey = head.ey, angs = head.angs, ange = head.ange;
        Arrow pending[2];
        int npending = 0;
        auto flush = [&] {
            Arrow none;
            DIM_DRAW(cb, head, npending > 0 ? pending[0] : none, npending > 1 ? pending[1] : none, sx, sy, ex,
                     ey, head.cx, head.cy, head.r, angs, ange);
        };
        auto restart = [&](const Part& p) {
            flush();
            sx = p.sx, sy = p.sy, angs = p.angs;
            npending = 0;
        };
        for (int c = 0; c < s.chain_len; ++c) {
            const Part& p = s.parts[s.group[c]];
            const Part* prev = c > 0 ? &s.parts[s.group[c - 1]] : nullptr;
            if (p.a1.kind != 0) {
                // The first arrow is taken directly when nothing is pending, or when one is
                // pending and the previous part left no arrow at this joint.
                if (npending == 0 || (npending == 1 && (!prev || prev->a2.kind == 0))) {
                    pending[npending++] = At(p.a1, p.sx, p.sy);
                } else if (!prev || p.a1.kind != prev->a2.kind ||
                           std::fabs(p.a1.size - prev->a2.size) > 1e-5 ||
                           (p.a1.flag == prev->a2.flag && !Symmetric(p.a1.kind))) {
                    restart(p);
                    pending[npending++] = At(p.a1, p.sx, p.sy);
                }
                // Otherwise the previous part's arrow at the same point stands for both.
            }
            // An end arrow is inverted because it points back along the line. A third arrow first
            // flushes the run and restarts it at this part.
            if (p.a2.kind != 0) {
                if (npending == 2) restart(p);
                Arrow a = At(p.a2, p.ex, p.ey);
                a.flag = Invert(a.flag);
                pending[npending++] = a;
            }
            // The run's end moves only after the arrows are handled, so a restart flushes up to
            // the previous part's end.
            ex = p.ex, ey = p.ey, ange = p.ange;
        }
        flush();
    }
    // Members outside the chain are drawn one by one with arrows at their own ends, then marked
    // used so the next DIM_CHAIN_FIND passes them by.
    for (int k : s.group) {
        Part& p = s.parts[k];
        if (p.used) continue;
        Arrow a2 = At(p.a2, p.ex, p.ey);
        a2.flag = Invert(a2.flag);
        DIM_DRAW(cb, p, At(p.a1, p.sx, p.sy), a2, p.sx, p.sy, p.ex, p.ey, p.cx, p.cy, p.r, p.angs, p.ange);
        p.used = true;
    }
}

// Sets are handled newest first. The bytes after a set record are 4-byte member numbers; sets with
// none, or with more than kDimMaxGroupMembers, are skipped, leaving their members to
// ExplodeSingles. A member is loaded only if it is still live in this level's list, so a record in
// two sets is drawn once.
void ExplodeGroups(DBCB& cb, const Level& lv, bool top) {
    State& s = state();
    for (size_t k = s.sets.size(); k > lv.sets_at_open; --k) {
        int32_t set_no = s.sets[k - 1];
        DB_SEEK(cb, set_no);
        int32_t at = 0;
        if (DB_RTN(cb, at) != 0) continue;
        set_rec set{};
        DB_GET(cb, &set, sizeof set);
        int32_t rest = 0;
        DB_REST_RECORD(cb, rest);
        int32_t members = rest / 4;
        if (members > kDimMaxGroupMembers || members <= 0) continue;
        int32_t numbers[kDimMaxGroupMembers] = {};
        DB_GET(cb, numbers, members * 4);
        s.count = 0;
        for (int32_t m = 0; m < members; ++m) {
            if (DIM_LIST_TAKE(numbers[m]) && DIM_PART_LOAD(cb, s.count + 1, numbers[m])) {
                ++s.count;
                if (top) DB_IDDEL(cb, numbers[m]);
            }
        }
        while (s.count > 0 && DIM_CHAIN_FIND()) DIM_CHAIN_DRAW(cb);
    }
}

// The dimensions left unconsumed by the groups. At the top level a record is deleted only once it
// was drawn.
void ExplodeSingles(DBCB& cb, bool top) {
    State& s = state();
    int32_t r = 0;
    while (DIM_LIST_NEXT(r)) {
        s.count = 1;
        if (DIM_PART_LOAD(cb, 1, r) && DIM_CHAIN_FIND()) {
            DIM_CHAIN_DRAW(cb);
            if (top) DB_IDDEL(cb, r);
        }
    }
}

}  // namespace

// At the depth limit only the counter grows, so the matching DIM_LEVEL_POP can be skipped. A new
// level starts with an empty slice, hence sorted is true.
void DIM_LEVEL_PUSH(DBCB& cb, int16_t layer_override, int16_t pen_override) {
    State& s = state();
    if (static_cast<int>(s.levels.size()) >= kDimMaxLevels) {
        ++s.ignored;
        return;
    }
    if (s.levels.empty()) {
        s.sets.clear();
        s.dims.clear();
        s.ignored = 0;
    }
    s.levels.push_back(Level{s.sets.size(), s.dims.size(), true, layer_override, pen_override});
    s.cursor = s.dims.size();
}

bool DIM_REGISTER(DBCB& cb, int32_t n) {
    State& s = state();
    Level* lv = Top();
    if (!lv || static_cast<int32_t>(s.dims.size()) >= kDimMaxDimensions) return false;
    // Out of order means n is not above the last number of this level. The walk registers in
    // increasing record order, so its level stays sorted.
    if (s.dims.size() > lv->dims_at_open && n <= std::abs(s.dims.back())) lv->sorted = false;
    s.dims.push_back(n);
    return true;
}

bool DIM_SET_TEST(const set_rec& set) {
    // "寸法線" in Shift-JIS, spelled out so the bytes do not depend on the
    // compiler's execution character set.
    static const char kName[] = "\x90\xA1\x96\x40\x90\xFC";
    static_assert(sizeof kName - 1 == 6);
    // The message's first byte is a length; the name bytes and the "DIM" after the length byte are
    // compared byte for byte.
    auto len = static_cast<uint8_t>(set.set_msg[0]);
    return std::memcmp(set.set_name, kName, 6) == 0 && len >= 3 && len <= 20 &&
           std::memcmp(set.set_msg + 1, "DIM", 3) == 0;
}

void DIM_SET_REGISTER(DBCB& cb, int32_t n) {
    State& s = state();
    if (Top() && static_cast<int32_t>(s.sets.size()) < kDimMaxSets) s.sets.push_back(n);
}

// A skipped opening's close is consumed first. Groups are exploded before singles so set members
// are taken out of the list before the singles pass. Then the level's entries are dropped and the
// cursor returns to the parent's slice.
void DIM_LEVEL_POP(DBCB& cb) {
    State& s = state();
    if (s.ignored > 0) {
        --s.ignored;
        return;
    }
    if (s.levels.empty()) return;
    // Copied, since the level is popped below.
    const Level lv = s.levels.back();
    const bool top = s.levels.size() == 1;
    s.cursor = lv.dims_at_open;
    ExplodeGroups(cb, lv, top);
    ExplodeSingles(cb, top);
    s.sets.resize(lv.sets_at_open);
    s.dims.resize(lv.dims_at_open);
    s.levels.pop_back();
    if (!s.levels.empty()) {
        s.cursor = s.levels.back().dims_at_open;
    } else {
        // Assigning empty vectors also releases their storage once the last level closes.
        s.sets = {};
        s.dims = {};
    }
}

// The mode is stored only in module VO.
void DIM_MODE_SET(int32_t mode) { VO_MODE_SET(mode); }

int DIM_LEVEL_DEPTH() { return static_cast<int>(state().levels.size()); }
