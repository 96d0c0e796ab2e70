// Module DXFOFGBF: the point-chain buffer, an unbounded list of plane points
// in pages of 100 behind an integer handle, used to turn round the points of
// an arrowed line. Only arrowed-line buffers hold points; it draws nothing.
#include <array>
#include <map>
#include <memory>

#include "dxfout.h"

namespace {

struct point {
    double x = 0, y = 0;
};
struct page {
    std::array<point, POINT_PAGEMAX> data{};
    std::unique_ptr<page> fore;
};
struct figbuf {
    int16_t pkd = 0;
    std::unique_ptr<page> chain;
    page* curpage = nullptr;
    int32_t maxcnt = 0;
};

std::map<int32_t, std::unique_ptr<figbuf>> BUFFERS;
int32_t NEXT_HANDLE = 0;

figbuf* PointBuffer(int32_t h) {
    auto it = BUFFERS.find(h);
    if (h == 0 || it == BUFFERS.end()) return nullptr;
    figbuf* b = it->second.get();
    return b->pkd == PKD_PCLine && b->chain ? b : nullptr;
}

// The slot of point `index`, reached by following the chain from its first page.
point* Slot(figbuf* b, int32_t index) {
    if (b == nullptr || index < 1 || index > b->maxcnt) return nullptr;
    page* p = b->chain.get();
    for (int32_t step = (index - 1) / POINT_PAGEMAX; step > 0 && p->fore; --step) p = p->fore.get();
    return &p->data[(index - 1) % POINT_PAGEMAX];
}

}  // namespace

int32_t FIGBUF_ALLOC(int16_t pkd) {
    auto b = std::make_unique<figbuf>();
    b->pkd = pkd;
    if (pkd == PKD_PCLine) {
        b->chain = std::make_unique<page>();
        b->curpage = b->chain.get();
    }
    if (++NEXT_HANDLE <= 0) NEXT_HANDLE = 1;
    BUFFERS[NEXT_HANDLE] = std::move(b);
    return NEXT_HANDLE;
}

bool FIGBUF_ADDPOINT(int32_t& hBuf, double x, double y) {
    figbuf* b = PointBuffer(hBuf);
    if (b == nullptr) return false;
    if (b->maxcnt > 0 && b->maxcnt % POINT_PAGEMAX == 0) {
        b->curpage->fore = std::make_unique<page>();
        b->curpage = b->curpage->fore.get();
    }
    ++b->maxcnt;
    return FIGBUF_SETPOINT(hBuf, b->maxcnt, x, y);
}

bool FIGBUF_SETPOINT(int32_t& hBuf, int32_t index, double x, double y) {
    point* p = Slot(PointBuffer(hBuf), index);
    if (p == nullptr) return false;
    p->x = x;
    p->y = y;
    return true;
}

bool FIGBUF_GETPOINT(int32_t& hBuf, int32_t index, double& x, double& y) {
    const point* p = Slot(PointBuffer(hBuf), index);
    if (p == nullptr) return false;
    x = p->x;
    y = p->y;
    return true;
}

bool FIGBUF_DISPOSE(int32_t& hBuf) {
    auto it = BUFFERS.find(hBuf);
    if (hBuf == 0 || it == BUFFERS.end()) return false;
    const bool points = it->second->pkd == PKD_PCLine;
    // Pages are released in chain order, not by recursion.
    for (auto p = std::move(it->second->chain); p;) p = std::move(p->fore);
    BUFFERS.erase(it);
    return points;
}
