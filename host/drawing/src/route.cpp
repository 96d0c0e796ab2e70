// The road alignment's points, its matrix and the part inside a rectangle.
#include "drawing/route.h"

namespace {

bool IsMain(uint16_t kind) { return (kind & 0x0F) != 0; }

}  // namespace

TRoute& TRoute::operator*=(const MTRX& m) {
    const double k = m.D();
    for (ROUTEPT& p : pts_) {
        p.p = m.Apply(p.p);
        p.r *= k;
        for (ROUTEPT& c : p.cloth) c.p = m.Apply(c.p);
    }
    return *this;
}

int TRoute::Remove(const RECTX& r) {
    removed_ = true;
    first_ = 0;
    last_ = npos;
    bool all = true;
    for (size_t i = 0; i < pts_.size(); ++i) {
        const bool in = ISIN(pts_[i].p, r);
        all = all && in;
        if (!in || !IsMain(pts_[i].kind)) continue;
        if (last_ == npos) first_ = i;
        last_ = i;
    }
    if (all && !pts_.empty()) return 4;
    return last_ == npos || last_ == first_ ? 0 : 1;
}

bool TRoute::GetVisibleRange(bool* hidden_start, size_t* first, size_t* last) const {
    size_t f = first_, l = last_;
    if (!removed_) {
        f = npos, l = npos;
        for (size_t i = 0; i < pts_.size(); ++i)
            if (IsMain(pts_[i].kind)) {
                if (f == npos) f = i;
                l = i;
            }
    }
    if (f == npos || l == npos || l <= f) return false;
    if (hidden_start) *hidden_start = (pts_[f].kind & 256) != 0;
    if (first) *first = f;
    if (last) *last = l;
    return true;
}

size_t TRoute::NextMain(size_t i) const {
    for (size_t j = i + 1; j < pts_.size(); ++j)
        if (IsMain(pts_[j].kind)) return j;
    return npos;
}
