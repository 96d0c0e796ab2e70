// The in-memory element store: blocks, elements, matrices and the current
// attributes copied into each new element. Element numbers are positions in
// their block; deleted blocks and elements stay in place, marked.
#include "drawing/elemstore.h"

#include <algorithm>
#include <cmath>

uint16_t DEM::AppendBlk(uint8_t kind) {
    if (blocks_.size() >= block_limit_) return DEM_NO_BLOCK;
    DEMBLOCK b;
    b.kind = kind;
    b.mtrx = cur_.mtrx;
    b.page = cur_.page;
    b.group = cur_.group;
    blocks_.push_back(std::move(b));
    return static_cast<uint16_t>(blocks_.size());
}

const DEMBLOCK* DEM::Block(uint16_t blk) const {
    if (blk == 0 || blk > blocks_.size()) return nullptr;
    return &blocks_[blk - 1];
}

DEMBLOCK* DEM::Block(uint16_t blk) {
    if (blk == 0 || blk > blocks_.size()) return nullptr;
    return &blocks_[blk - 1];
}

bool DEM::BlockHasRoom(uint16_t blk, size_t n) const {
    const DEMBLOCK* b = Block(blk);
    return b && !b->deleted && b->elems.size() + n <= block_element_limit_;
}

void DEM::SetBlkFlag(uint16_t blk, uint8_t flag) {
    if (DEMBLOCK* b = Block(blk)) b->flags |= flag;
}

void DEM::ResetBlkFlag(uint16_t blk, uint8_t flag) {
    if (DEMBLOCK* b = Block(blk)) b->flags &= static_cast<uint8_t>(~flag);
}

uint8_t DEM::GetBlkFlag(uint16_t blk) const {
    const DEMBLOCK* b = Block(blk);
    return b ? b->flags : 0;
}

bool DEM::DelBlk(uint16_t blk) {
    DEMBLOCK* b = Block(blk);
    if (!b || b->deleted) return false;
    b->deleted = true;
    return true;
}

uint8_t DEM::AddMtrx(const MTRX& m) {
    if (mtrx_.size() >= 255) return 0;
    mtrx_.push_back(m);
    return static_cast<uint8_t>(mtrx_.size());
}

MTRX DEM::GetMtrx(uint8_t n) const {
    if (n == 0 || n > mtrx_.size()) return MTRX();
    return mtrx_[n - 1];
}

uint32_t DEM::Push(uint16_t blk, DEMELM&& e) {
    DEMBLOCK* b = Block(blk);
    if (!b) return DEM_NO_ELEMENT;
    e.attr = cur_;
    e.undo_recorded = undo_on_;
    const size_t slots = b->elems.capacity();
    const uint64_t held = e.pts.capacity() * sizeof(PT) + e.text.capacity() + e.data.capacity();
    b->elems.push_back(std::move(e));
    ++appended_;
    appended_bytes_ += (b->elems.capacity() - slots) * sizeof(DEMELM) + held;
    return static_cast<uint32_t>(b->elems.size() - 1);
}

namespace {

DEMELM MakeElm(uint16_t code, std::vector<PT> pts, double r = 0.0) {
    DEMELM e;
    e.code = code;
    e.pts = std::move(pts);
    e.r = r;
    return e;
}

}  // namespace

uint32_t DEM::Append(uint16_t blk, const LN& ln) {
    return Push(blk, MakeElm(ELM_LINE, {ln.p1, ln.p2}));
}

uint32_t DEM::AppendArc(uint16_t blk, const ARC3& arc) {
    return Push(blk, MakeElm(ELM_ARC, {arc.s, arc.m, arc.e}));
}

uint32_t DEM::AppendCrcl(uint16_t blk, const CRCL& c) {
    return Push(blk, MakeElm(ELM_CIRCLE, {c.c}, c.r));
}

uint32_t DEM::AppendFCrcl(uint16_t blk, const CRCL& c) {
    return Push(blk, MakeElm(ELM_FCIRCLE, {c.c}, c.r));
}

uint32_t DEM::AppendPolyline(uint16_t blk, const POLY& p) {
    return Push(blk, MakeElm(ELM_POLYLINE, p.Points()));
}

uint32_t DEM::AppendPolygon(uint16_t blk, const POLY& p) {
    return Push(blk, MakeElm(ELM_POLYGON, p.Points()));
}

uint32_t DEM::AppendFPolygon(uint16_t blk, const POLY& p) {
    return Push(blk, MakeElm(ELM_FPOLYGON, p.Points()));
}

uint32_t DEM::AppendPoint(uint16_t blk, const PT& p) {
    return Push(blk, MakeElm(ELM_POINT, {p}));
}

uint32_t DEM::AppendArrow(uint16_t blk, const LN& ln, uint8_t flag_start, uint8_t flag_end) {
    DEMELM e = MakeElm(ELM_ARROW, {ln.p1, ln.p2});
    e.flag1 = flag_start;
    e.flag2 = flag_end;
    return Push(blk, std::move(e));
}

uint32_t DEM::AppendRect(uint16_t blk, const RECTX& r, bool filled) {
    DEMELM e = MakeElm(filled ? ELM_FRECT : ELM_RECT, {PT(r.x1, r.y1), PT(r.x2, r.y1)});
    e.size = r.y2 - r.y1;
    return Push(blk, std::move(e));
}

bool RectangCorners(const DEMELM& e, PT out[4]) {
    if (e.pts.size() != 2) return false;
    const LN base(e.pts[0], e.pts[1]);
    const double a = base.GetAng() + F_PI / 2;
    const PT n(std::cos(a) * e.size, std::sin(a) * e.size);
    out[0] = e.pts[0];
    out[1] = e.pts[1];
    out[2] = e.pts[1] + n;
    out[3] = e.pts[0] + n;
    return true;
}

uint32_t DEM::AppendSpline(uint16_t blk, const std::vector<PT>& ctrl, bool closed) {
    DEMELM e = MakeElm(ELM_SPLINE, ctrl);
    e.closed = closed;
    return Push(blk, std::move(e));
}

uint32_t DEM::AppendStr(uint16_t blk, const PT& base, const std::string& text) {
    DEMELM e = MakeElm(ELM_STR, {base});
    e.text = text;
    e.str = str_;
    return Push(blk, std::move(e));
}

uint32_t DEM::AppendVStr(uint16_t blk, const PT& base, const std::string& text) {
    DEMELM e = MakeElm(ELM_MEASSTR, {base});
    e.text = text;
    e.meas = meas_;
    return Push(blk, std::move(e));
}

uint32_t DEM::Append(uint16_t blk, uint16_t code, const PT& p, double size, double angle) {
    DEMELM e = MakeElm(ELM_REF, {p});
    e.refcode = code;
    e.size = size;
    e.angle = angle;
    return Push(blk, std::move(e));
}

uint32_t DEM::Append(uint16_t blk, const GDBIMAGE& image) {
    DEMELM e;
    e.code = ELM_IMAGE;
    e.image = image;
    e.image.name[sizeof e.image.name - 1] = '\0';
    return Push(blk, std::move(e));
}

uint32_t DEM::Append(uint16_t blk, const CONTLINE& line) {
    DEMELM e;
    e.code = ELM_CONTOUR;
    e.pts = line.Points();
    e.closed = line.closed;
    e.size = line.height;
    e.dirs[0] = line.sdir;
    e.dirs[1] = line.sdir2;
    e.dirs[2] = line.pdir;
    e.dirs[3] = line.edir;
    e.split = line.Split();
    return Push(blk, std::move(e));
}

CONTLINE ElmContour(const DEMELM& e) {
    CONTLINE c(e.pts.size() + 2);
    for (const PT& p : e.pts) c.Add(p);
    c.closed = e.closed;
    c.height = e.size;
    c.sdir = e.dirs[0];
    c.sdir2 = e.dirs[1];
    c.pdir = e.dirs[2];
    c.edir = e.dirs[3];
    return c;
}

uint32_t DEM::Append(uint16_t blk, const TRoute& route) {
    DEMELM e;
    e.code = ELM_ROUTE;
    e.route = route;
    return Push(blk, std::move(e));
}

uint32_t DEM::AppendData(uint16_t blk, const std::vector<uint8_t>& data) {
    DEMELM e;
    e.code = ELM_VDATA;
    e.data = data;
    return Push(blk, std::move(e));
}

bool DEM::DelElm(uint16_t blk, uint32_t elm) {
    DEMBLOCK* b = Block(blk);
    if (!b || elm >= b->elems.size() || b->elems[elm].deleted) return false;
    b->elems[elm].deleted = true;
    return true;
}

size_t DEM::ElementCount() const {
    size_t n = 0;
    for (const DEMBLOCK& b : blocks_) {
        if (b.deleted) continue;
        for (const DEMELM& e : b.elems) n += e.deleted ? 0 : 1;
    }
    return n;
}

size_t DEMBLK::Count() const {
    const DEMBLOCK* b = dem_.Block(blk_);
    return b ? b->elems.size() : 0;
}

const DEMELM* DEMBLK::GetElm(size_t i) const {
    const DEMBLOCK* b = dem_.Block(blk_);
    if (!b || i >= b->elems.size()) return nullptr;
    return &b->elems[i];
}

DEMGRP::DEMGRP(const DEM& dem, uint16_t group) {
    for (size_t i = 1; i <= dem.BlockCount(); ++i) {
        const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(i));
        if (b && !b->deleted && b->group == group) blocks_.push_back(static_cast<uint16_t>(i));
    }
}

void DEM::SetGroupRange(uint16_t first_sys, uint16_t last_sys, uint16_t first_ext, uint16_t ext_count) {
    first_sys_ = first_sys;
    last_sys_ = last_sys;
    first_ext_ = first_ext;
    ext_count_ = ext_count;
}

uint8_t DEM::GrpDispSw(uint16_t group) const {
    return std::find(hidden_groups_.begin(), hidden_groups_.end(), group) == hidden_groups_.end() ? 1 : 0;
}

void DEM::SetGrpDispSw(uint16_t group, uint8_t sw) {
    auto it = std::find(hidden_groups_.begin(), hidden_groups_.end(), group);
    if (sw == 0 && it == hidden_groups_.end()) hidden_groups_.push_back(group);
    if (sw != 0 && it != hidden_groups_.end()) hidden_groups_.erase(it);
}

const DEMELM* DEM::Elm(uint32_t element) const {
    const DEMBLOCK* b = Block(DEMELM_BLOCK(element));
    const uint32_t i = DEMELM_INDEX(element);
    if (!b || b->deleted || i >= b->elems.size() || b->elems[i].deleted) return nullptr;
    return &b->elems[i];
}

DEMELM* DEM::Elm(uint32_t element) {
    return const_cast<DEMELM*>(static_cast<const DEM*>(this)->Elm(element));
}

DEMBLK DEMBLK::OfElm(DEM& dem, uint32_t element) {
    DEMBLK blk(dem, DEMELM_BLOCK(element));
    blk.pos_ = static_cast<long>(DEMELM_INDEX(element));
    return blk;
}

const DEMELM* DEMBLK::Current() const {
    const DEMBLOCK* b = dem_.Block(blk_);
    if (!b || pos_ < 0 || static_cast<size_t>(pos_) >= b->elems.size()) return nullptr;
    const DEMELM& e = b->elems[static_cast<size_t>(pos_)];
    return e.deleted ? nullptr : &e;
}

int DEMBLK::GetElm() {
    const DEMBLOCK* b = dem_.Block(blk_);
    if (!b) return 0;
    while (static_cast<size_t>(pos_ + 1) < b->elems.size()) {
        ++pos_;
        if (!b->elems[static_cast<size_t>(pos_)].deleted) return 1;
    }
    pos_ = static_cast<long>(b->elems.size());
    return 0;
}

uint32_t DEMBLK::ElmNo() const { return Current() ? DEMELMNO(blk_, static_cast<uint32_t>(pos_)) : DEM_NO_ELEMENT; }

int DEMBLK::AppendRectang(const RECTANG& r) {
    if (!rw_) return 0;
    DEMELM e;
    e.code = ELM_RECT;
    e.pts = {r.p1, r.p2};
    e.size = r.h;
    const uint32_t n = rw_->Push(blk_, std::move(e));
    if (n == DEM_NO_ELEMENT) return 0;
    pos_ = static_cast<long>(n);
    return 1;
}

void DEMBLK::ElmChooseSw(int on) {
    if (!rw_ || !Current()) return;
    rw_->Block(blk_)->elems[static_cast<size_t>(pos_)].chosen = on != 0;
}

int DEMBLK::Get(GDBIMAGE* out) const {
    const DEMELM* e = Current();
    if (!e || e->code != ELM_IMAGE) return 0;
    if (out) *out = e->image;
    return 1;
}

void DEM::SetReferee(uint16_t ref, uint16_t def) {
    for (auto& r : referees_)
        if (r.first == ref) {
            r.second = def;
            return;
        }
    referees_.emplace_back(ref, def);
}

uint16_t DEM::GetReferee(uint16_t ref) const {
    for (const auto& r : referees_)
        if (r.first == ref) return r.second;
    return DEM_NO_BLOCK;
}

uint16_t DEM::AppendDefBlk(uint16_t ref) {
    const uint16_t blk = AppendBlk(152);
    if (blk == DEM_NO_BLOCK) return blk;
    Block(blk)->referee = true;
    SetReferee(ref, blk);
    return blk;
}
