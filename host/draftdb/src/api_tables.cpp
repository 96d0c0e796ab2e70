// The upper-case calls for the draft header, the mode block, leaves and
// layers, attributes, the colour/pen/width/paint tables, fonts, text layout
// and images. Record calls are in api_records.cpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dbcstext/dbcstext.h"
#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "win/sjis.h"

using draftdb::Draft;
using draftdb::DraftOf;

namespace {

// Returns the draft bound to cb and marks it modified before the caller writes to it. With no
// draft it returns null, and every setter that uses it then does nothing.
Draft* Dirty(DBCB& cb) {
    Draft* d = DraftOf(cb);
    if (d) d->dirty = true;
    return d;
}

// The number of the first font a draft registers (the maker fonts' numbers
// lie below it).
constexpr int32_t kFirstFont = 102;

// Zero-fills all n bytes, then copies at most n - 1 of them, so the buffer always ends in a NUL
// and unused bytes are zero. With n = 8 and a ten-byte source, seven bytes are copied.
void CopyName(char* dst, size_t n, std::string_view src) {
    std::memset(dst, 0, n);
    if (!src.empty()) std::memcpy(dst, src.data(), std::min(n - 1, src.size()));  // an empty view may hold no pointer
}

}  // namespace

// ---- header --------------------------------------------------------------------
void SET_SYSNAM(DBCB& cb, std::string_view name, int16_t) {
    // The trailing int16_t is accepted and ignored; the name is kept in the form
    // draftdb::FixedText gives it for a width of 16.
    if (Draft* d = Dirty(cb)) d->sysnam = draftdb::FixedText(name, 16);
}
void SET_PNAME(DBCB& cb, std::string_view name, int16_t) {
    if (Draft* d = Dirty(cb)) d->pname = draftdb::FixedText(name, 16);
}
// With no draft the output is left as the caller passed it; the same holds for the other getters
// here that return nothing.
void GET_PNAME(DBCB& cb, std::string& name) {
    if (Draft* d = DraftOf(cb)) name = d->pname;
}
void SET_SELNAM(DBCB& cb, std::string_view name) {
    if (Draft* d = Dirty(cb)) d->selnam = draftdb::FixedText(name, 16);
}
void GET_SELNAM(DBCB& cb, std::string& name) {
    if (Draft* d = DraftOf(cb)) name = d->selnam;
}
// The plain and _EX forms write the same gnames entry: this one through FixedText at 16, the _EX
// one keeping the bytes before the point sjis::CutPoint gives for 255.
void SET_GNAME(DBCB& cb, int16_t group, std::string_view name) {
    if (Draft* d = Dirty(cb)) d->gnames[group] = draftdb::FixedText(name, 16);
}
void SET_GNAME_EX(DBCB& cb, int16_t group, std::string_view name) {
    if (Draft* d = Dirty(cb)) d->gnames[group] = std::string(name.substr(0, sjis::CutPoint(name, 255)));
}
// Returns false and leaves name untouched when there is no draft or the group was never named.
bool GET_GNAME_EX(DBCB& cb, int16_t group, std::string& name) {
    Draft* d = DraftOf(cb);
    if (!d) return false;
    auto it = d->gnames.find(group);
    if (it == d->gnames.end()) return false;
    name = it->second;
    return true;
}
bool DB_GET_NAME_EX(DBCB& cb, int16_t number, std::string& name) {
    Draft* d = DraftOf(cb);
    if (!d) return false;
    auto it = d->names.find(number);
    if (it == d->names.end()) return false;
    name = it->second;
    return true;
}
// Writing a number that already has a name replaces that name.
void DB_PUT_NAME_EX(DBCB& cb, int16_t number, std::string_view name) {
    if (Draft* d = Dirty(cb)) d->names[number] = std::string(name.substr(0, sjis::CutPoint(name, 255)));
}
void SET_PFRAME(DBCB& cb, double x0, double y0, double x1, double y1) {
    if (Draft* d = Dirty(cb)) d->pframe = {x0, y0, x1, y1};
}
void GET_PFRAME(DBCB& cb, double& x0, double& y0, double& x1, double& y1) {
    if (Draft* d = DraftOf(cb)) x0 = d->pframe[0], y0 = d->pframe[1], x1 = d->pframe[2], y1 = d->pframe[3];
}
void SET_PSIZE(DBCB& cb, double x0, double y0, double x1, double y1) {
    if (Draft* d = Dirty(cb)) d->psize = {x0, y0, x1, y1};
}
void GET_PSIZE(DBCB& cb, double& x0, double& y0, double& x1, double& y1) {
    if (Draft* d = DraftOf(cb)) x0 = d->psize[0], y0 = d->psize[1], x1 = d->psize[2], y1 = d->psize[3];
}
void SET_VERSION(DBCB& cb, int16_t version) {
    if (Draft* d = Dirty(cb)) d->version = version;
}
// Reads 0 when no draft is bound, the same as a stored version of 0.
int16_t GET_VERSION(DBCB& cb) {
    Draft* d = DraftOf(cb);
    return d ? d->version : 0;
}
void DB_ZUBAN_GET(DBCB& cb, int16_t& leaf) {
    if (Draft* d = DraftOf(cb)) leaf = d->zuban;
}
void DB_ZUBAN_SET(DBCB& cb, int16_t leaf) {
    if (Draft* d = Dirty(cb)) d->zuban = leaf;
}

// ---- mode block ------------------------------------------------------------------
bool GET_MODE_INF(DBCB& cb, int32_t offset, void* buf, int32_t count) {
    // The check keeps [offset, offset + count) inside the kModeSize-byte block; a count of 0
    // copies nothing and succeeds. On failure buf is left unchanged.
    Draft* d = DraftOf(cb);
    if (!d || offset < 0 || count < 0 || offset + count > draftdb::kModeSize) return false;
    std::memcpy(buf, d->mode.data() + offset, static_cast<size_t>(count));
    return true;
}
bool PUT_MODE_INF(DBCB& cb, int32_t offset, const void* buf, int32_t count) {
    Draft* d = DraftOf(cb);
    if (!d || offset < 0 || count < 0 || offset + count > draftdb::kModeSize) return false;
    std::memcpy(d->mode.data() + offset, buf, static_cast<size_t>(count));
    // Only a write that passed the range check marks the draft modified.
    d->dirty = true;
    return true;
}

// ---- leaves and layers -------------------------------------------------------------
void DEF_VFIELD(DBCB& cb, int16_t leaf, const vfield_rec& rec) {
    // Defining a leaf that already exists overwrites it.
    if (Draft* d = Dirty(cb)) d->leaves[leaf] = rec;
}
// Returns 0 and fills rec when the leaf is defined, or 1 with rec untouched otherwise.
int16_t REP_VFIELD(DBCB& cb, int16_t leaf, vfield_rec& rec) {
    Draft* d = DraftOf(cb);
    if (!d) return 1;
    auto it = d->leaves.find(leaf);
    if (it == d->leaves.end()) return 1;
    rec = it->second;
    return 0;
}
void MAX_VFNO(DBCB& cb, int16_t& max) {
    Draft* d = DraftOf(cb);
    // leaves is ordered by number, so rbegin gives the highest defined leaf; the result is 0 when
    // none is defined.
    max = d && !d->leaves.empty() ? d->leaves.rbegin()->first : 0;
}
void DEF_LAYER(DBCB& cb, int16_t layer, std::string_view name, int16_t group, int16_t kei, const lay_trans& t) {
    // The short form trims the name with FixedText at 16 and always stores colour 1.
    DEF_LAYER_EX(cb, layer, draftdb::FixedText(name, 16), 1, group, kei, t);
}
void DEF_LAYER_EX(DBCB& cb, int16_t layer, std::string_view name, int16_t colour, int16_t group, int16_t kei,
                  const lay_trans& t) {
    Draft* d = Dirty(cb);
    if (!d) return;
    // operator[] creates the layer if it is missing; redefining overwrites every field and turns
    // display back on.
    draftdb::Layer& l = d->layers[layer];
    l.name = std::string(name.substr(0, sjis::CutPoint(name, 255)));
    l.colour = colour;
    l.group = group;
    l.kei = kei;
    l.trans = t;
    l.display = true;
}
void REP_LAYER(DBCB& cb, int16_t layer, std::string& name, int16_t& group, int16_t& kei, lay_trans& t,
               int16_t& rtn) {
    int16_t colour = 0;
    REP_LAYER_EX(cb, layer, name, colour, group, kei, t, rtn);
    // The name is cut back with FixedText at 16 only on success; the colour read by the _EX call
    // is dropped.
    if (rtn == 0) name = draftdb::FixedText(name, 16);
}
void REP_LAYER_EX(DBCB& cb, int16_t layer, std::string& name, int16_t& colour, int16_t& group, int16_t& kei,
                  lay_trans& t, int16_t& rtn) {
    // rtn starts at 1 so each early return reports failure; the outputs are written only once the
    // layer is found.
    rtn = 1;
    Draft* d = DraftOf(cb);
    if (!d) return;
    auto it = d->layers.find(layer);
    if (it == d->layers.end()) return;
    name = it->second.name;
    colour = it->second.colour;
    group = it->second.group;
    kei = it->second.kei;
    t = it->second.trans;
    rtn = 0;
}
void MAX_LAYER(DBCB& cb, int16_t& max) {
    // Keeps the last key met in 1..999 during the walk, or 0 if there is none.
    max = 0;
    if (Draft* d = DraftOf(cb))
        for (const auto& [n, l] : d->layers)
            if (n > 0 && n < 1000) max = n;
}
void MAX_EXLAYER(DBCB& cb, int32_t& max) {
    // Layer numbers from 1000 up count here; those from 1 to 999 count in MAX_LAYER.
    max = 0;
    if (Draft* d = DraftOf(cb))
        for (const auto& [n, l] : d->layers)
            if (n >= 1000) max = n;
}
bool GET_LAY_DISP(DBCB& cb, int16_t layer) {
    Draft* d = DraftOf(cb);
    if (!d) return false;
    auto it = d->layers.find(layer);
    // An unknown layer reads as hidden.
    return it != d->layers.end() && it->second.display;
}
void SET_LAY_DISP(DBCB& cb, int16_t layer, bool shown) {
    Draft* d = Dirty(cb);
    if (!d) return;
    auto it = d->layers.find(layer);
    // An unknown layer is left alone.
    if (it != d->layers.end()) it->second.display = shown;
}

namespace {

// Whether two transforms hold the same bits, word by word (inline, where a
// call of memcmp would cost more than the comparison).
bool SameBits(const lay_trans& a, const lay_trans& b) {
    // The size must divide into whole 64-bit words for the loop to cover every byte. The
    // comparison is on bits, so 0.0 and -0.0 differ; a mismatch only makes LayerTransform
    // recompute.
    static_assert(sizeof(lay_trans) % sizeof(uint64_t) == 0);
    const auto* pa = reinterpret_cast<const char*>(&a);
    const auto* pb = reinterpret_cast<const char*>(&b);
    uint64_t diff = 0;
    for (size_t k = 0; k < sizeof(lay_trans); k += sizeof(uint64_t)) {
        uint64_t wa, wb;
        std::memcpy(&wa, pa + k, sizeof wa);
        std::memcpy(&wb, pb + k, sizeof wb);
        // OR-ing the XOR of every word pair leaves zero only if every word matches.
        diff |= wa ^ wb;
    }
    return diff == 0;
}

// Layer to paper: scale by 1000/SXF * SXR (and y alike) after removing the
// origin, rotate by A, then shift by (dx, dy). A zero scale maps as 1.
// Returns nullptr (the point then maps unchanged) for an unknown layer.
// The scales and the angle's cosine and sine of the transform used last are
// kept in the draft: a conversion maps every point of a layer in turn.
const lay_trans* LayerTransform(DBCB& cb, int16_t layer, const draftdb::TransformMemo*& m) {
    Draft* d = DraftOf(cb);
    if (!d) return nullptr;
    auto it = d->layers.find(layer);
    if (it == d->layers.end()) return nullptr;
    const lay_trans& t = it->second.trans;
    draftdb::TransformMemo& memo = d->transform_memo;
    // Recomputed when no memo exists yet or when this layer's transform bits differ from the
    // memo's copy. Consecutive points of one layer then reuse the scales and trig values.
    if (!memo.set || !SameBits(memo.t, t)) {
        memo.t = t;
        // Example: SXF = 500 and SXR = 2 give sx = 1000/500 * 2 = 4, while SXF = 0 with SXR = 2
        // gives 2.
        memo.sx = (t.SXF != 0 ? 1000.0 / t.SXF : 1.0) * (t.SXR != 0 ? t.SXR : 1.0);
        memo.sy = (t.SYF != 0 ? 1000.0 / t.SYF : 1.0) * (t.SYR != 0 ? t.SYR : 1.0);
        memo.cos = std::cos(t.A);
        memo.sin = std::sin(t.A);
        memo.set = true;
    }
    // Both pointers refer into the draft (its memo and the layer's entry), so the caller uses them
    // at once.
    m = &memo;
    return &t;
}

}  // namespace

void TRNEP(DBCB& cb, int16_t layer, double x, double y, double& xo, double& yo) {
    const draftdb::TransformMemo* m = nullptr;
    const lay_trans* t = LayerTransform(cb, layer, m);
    xo = x;
    yo = y;
    // With no draft or an unknown layer the point is returned as given.
    if (!t) return;
    // Example with A = 0, x0 = 10, sx = 2 and dx = 5: x = 13 gives u = 6, then xo = 11.
    double u = (x - t->x0) * m->sx, v = (y - t->y0) * m->sy;
    xo = u * m->cos - v * m->sin + t->dx;
    yo = u * m->sin + v * m->cos + t->dy;
}

// The inverse of TRNEP: it removes the shift, rotates by -A, divides by the scale and adds the
// origin back. With the numbers above, 11 returns to 13.
void TRNPE(DBCB& cb, int16_t layer, double x, double y, double& xo, double& yo) {
    const draftdb::TransformMemo* m = nullptr;
    const lay_trans* t = LayerTransform(cb, layer, m);
    xo = x;
    yo = y;
    if (!t) return;
    double px = x - t->dx, py = y - t->dy;
    double u = px * m->cos + py * m->sin;
    double v = -px * m->sin + py * m->cos;
    xo = u / m->sx + t->x0;
    yo = v / m->sy + t->y0;
}

// ---- attributes -------------------------------------------------------------------
int16_t ATT_PNT(DBCB& cb, int16_t pen) {
    // Each ATT_ call returns the id draftdb::Intern gives the value for its kind, or 0 when no
    // draft is bound.
    Draft* d = DraftOf(cb);
    return d ? draftdb::Intern(*d, draftdb::kPnt, draftdb::PntAttr{pen}) : 0;
}
int16_t ATT_LINE(DBCB& cb, int16_t pen, int16_t kind, double v1, double v2, double v3, double v4, double v5,
                 double v6) {
    Draft* d = DraftOf(cb);
    if (!d) return 0;
    // Value-initialised, so fields not set here, such as the segments and the name, are zero.
    draftdb::LineAttr l{};
    l.pen = pen;
    l.kind = kind;
    double v[6] = {v1, v2, v3, v4, v5, v6};
    std::memcpy(l.r, v, sizeof l.r);
    return draftdb::Intern(*d, draftdb::kLine, l);
}
int16_t ATT_LINE_DETAIL(DBCB& cb, int16_t pen, int16_t kind, uint8_t segcnt, const float segs[10],
                        std::string_view name) {
    Draft* d = DraftOf(cb);
    if (!d) return 0;
    draftdb::LineAttr l{};
    l.pen = pen;
    l.kind = kind;
    // At most 10 segments are kept, and a null segs leaves them zero.
    l.segcnt = std::min<uint8_t>(segcnt, 10);
    if (segs) std::memcpy(l.segs, segs, sizeof(float) * l.segcnt);
    // The name is first cut at the point sjis::CutPoint gives for 255, and CopyName then trims it
    // to the field's size less its NUL.
    CopyName(l.name, sizeof l.name, name.substr(0, sjis::CutPoint(name, 255)));
    return draftdb::Intern(*d, draftdb::kLine, l);
}
int16_t ATT_LINE_EX(DBCB& cb, int16_t pen, int16_t kind, uint8_t segcnt, const float segs[10]) {
    // Passes an empty name, so the stored name field is all zero.
    return ATT_LINE_DETAIL(cb, pen, kind, segcnt, segs, {});
}
int16_t ATT_ARROW(DBCB& cb, int16_t kind, int16_t position, double size) {
    Draft* d = DraftOf(cb);
    return d ? draftdb::Intern(*d, draftdb::kArrow, draftdb::ArrowAttr{kind, position, size}) : 0;
}
int16_t ATT_SYMB(DBCB& cb, int16_t pen, int16_t font, double height) {
    // Uses defaults of ratio 1, no slant, bpnt 0 and no extra spacing.
    return ATT_SYMB_DETAIL(cb, pen, font, height, 1.0, 0.0, 0, 0.0);
}
int16_t ATT_SYMB_DETAIL(DBCB& cb, int16_t pen, int16_t font, double height, double ratio, double slant,
                        uint8_t bpnt, double spacing) {
    Draft* d = DraftOf(cb);
    if (!d) return 0;
    draftdb::SymbAttr s{};
    s.pen = pen;
    s.font = font;
    s.height = height;
    s.ratio = ratio;
    s.slant = slant;
    s.bpnt = bpnt;
    s.spacing = spacing;
    return draftdb::Intern(*d, draftdb::kSymb, s);
}
int16_t ATT_MARK(DBCB& cb, int16_t pen, int16_t mark, double size) {
    Draft* d = DraftOf(cb);
    return d ? draftdb::Intern(*d, draftdb::kMark, draftdb::MarkAttr{pen, mark, size}) : 0;
}
int16_t ATT_FACE(DBCB& cb, int16_t colour, int16_t pattern) {
    Draft* d = DraftOf(cb);
    return d ? draftdb::Intern(*d, draftdb::kFace, draftdb::FaceAttr{colour, pattern}) : 0;
}

namespace {

// True only when the draft holds an attribute of kind k under id.
bool Known(DBCB& cb, draftdb::AttrKind k, int16_t id) {
    Draft* d = DraftOf(cb);
    return d && d->attrs[k].Get(id) != nullptr;
}

// With no draft the result is a value-initialised T; for an unknown id the result is whatever the
// draftdb getter returns.
template <typename T, typename F>
T AttrOf(DBCB& cb, F get, int16_t id) {
    Draft* d = DraftOf(cb);
    return d ? get(*d, id) : T{};
}

}  // namespace

void GET_ATT_PNT(DBCB& cb, int16_t id, int16_t& pen) {
    pen = AttrOf<draftdb::PntAttr>(cb, draftdb::GetPnt, id).pen;
}
void GET_ATT_LINE(DBCB& cb, int16_t id, int16_t& pen, int16_t& kind, double& v1, double& v2, double& v3) {
    auto l = AttrOf<draftdb::LineAttr>(cb, draftdb::GetLine, id);
    // Only the first three of the six stored values are reported.
    pen = l.pen, kind = l.kind, v1 = l.r[0], v2 = l.r[1], v3 = l.r[2];
}
int16_t GET_ATT_LINE_DETAIL(DBCB& cb, int16_t id, int16_t& pen, int16_t& kind, uint8_t& segcnt, float segs[10],
                            std::string& name) {
    auto l = AttrOf<draftdb::LineAttr>(cb, draftdb::GetLine, id);
    pen = l.pen, kind = l.kind, segcnt = l.segcnt;
    // All ten segment slots are copied, not just segcnt of them.
    std::memcpy(segs, l.segs, sizeof l.segs);
    name.assign(l.name, strnlen(l.name, sizeof l.name));
    // The outputs are filled in every case; the return value, 0 for a known id and 1 otherwise,
    // tells the caller whether to trust them.
    return Known(cb, draftdb::kLine, id) ? 0 : 1;
}
int16_t GET_ATT_LINE_EX(DBCB& cb, int16_t id, int16_t& pen, int16_t& kind, uint8_t& segcnt, float segs[10]) {
    std::string name;
    return GET_ATT_LINE_DETAIL(cb, id, pen, kind, segcnt, segs, name);
}
void GET_ATT_ARROW(DBCB& cb, int16_t id, int16_t& kind, int16_t& position, double& size) {
    auto a = AttrOf<draftdb::ArrowAttr>(cb, draftdb::GetArrow, id);
    kind = a.kind, position = a.pos, size = a.size;
}
void GET_ATT_ARROW_EX(DBCB& cb, int16_t id, int16_t& kind1, int16_t& flag1, double& size1, int16_t& kind2,
                      int16_t& flag2, double& size2) {
    auto a = AttrOf<draftdb::ArrowAttr>(cb, draftdb::GetArrow, id);
    // pos 1 marks the start, 2 the end and 3 both. For example, pos = 2 gives kind1 = 0 and flag1
    // = 0, with kind2 = a.kind and flag2 = 1. Both sizes are a.size whichever end is used.
    bool start = a.pos == 1 || a.pos == 3, end = a.pos == 2 || a.pos == 3;
    kind1 = start ? a.kind : 0, flag1 = start ? 1 : 0, size1 = a.size;
    kind2 = end ? a.kind : 0, flag2 = end ? 1 : 0, size2 = a.size;
}
void GET_ATT_SYMB(DBCB& cb, int16_t id, int16_t& pen, int16_t& font, double& height) {
    auto s = AttrOf<draftdb::SymbAttr>(cb, draftdb::GetSymb, id);
    pen = s.pen, font = s.font, height = s.height;
}
int16_t GET_ATT_SYMB_DETAIL(DBCB& cb, int16_t id, int16_t& pen, int16_t& font, double& height, double& ratio,
                            double& slant, uint8_t& bpnt, double& spacing) {
    auto s = AttrOf<draftdb::SymbAttr>(cb, draftdb::GetSymb, id);
    pen = s.pen, font = s.font, height = s.height, ratio = s.ratio, slant = s.slant, bpnt = s.bpnt;
    spacing = s.spacing;
    return Known(cb, draftdb::kSymb, id) ? 0 : 1;
}
int16_t GET_ATT_SYMB_EX(DBCB& cb, int16_t id, int16_t& value, int16_t& font, double& size, double& ratio,
                        uint8_t& byte) {
    auto s = AttrOf<draftdb::SymbAttr>(cb, draftdb::GetSymb, id);
    // Unlike the DETAIL form, this one leaves out slant and spacing.
    value = s.pen, font = s.font, size = s.height, ratio = s.ratio, byte = s.bpnt;
    return Known(cb, draftdb::kSymb, id) ? 0 : 1;
}
void GET_ATT_MARK(DBCB& cb, int16_t id, int16_t& pen, int16_t& mark, double& size) {
    auto m = AttrOf<draftdb::MarkAttr>(cb, draftdb::GetMark, id);
    pen = m.pen, mark = m.mark, size = m.size;
}
void GET_ATT_FACE(DBCB& cb, int16_t id, int16_t& colour, int16_t& pattern) {
    auto f = AttrOf<draftdb::FaceAttr>(cb, draftdb::GetFace, id);
    colour = f.colour, pattern = f.pattern;
}

// ---- colour, pen, width, paint ---------------------------------------------------------
namespace {

// The colour table and the paint table share their shape: 256 entries, each
// with a defined flag.
using Colours = std::array<DB_RGBX, EX_MAX_COLOR>;
using Defined = std::array<bool, EX_MAX_COLOR>;

// The two member pointers pick either the colour table or the paint table together with its flags,
// so one check serves both. Returns false for a number outside 0..EX_MAX_COLOR-1 or an entry never
// put, leaving rgb untouched.
bool GetColour(DBCB& cb, Colours Draft::*table, Defined Draft::*set, int16_t n, DB_RGBX& rgb) {
    Draft* d = DraftOf(cb);
    if (!d || n < 0 || n >= EX_MAX_COLOR || !(d->*set)[n]) return false;
    rgb = (d->*table)[n];
    return true;
}

// Storing an entry also sets its defined flag, which is what lets GetColour return it afterwards.
bool PutColour(DBCB& cb, Colours Draft::*table, Defined Draft::*set, int16_t n, const DB_RGBX& rgb) {
    Draft* d = DraftOf(cb);
    if (!d || n < 0 || n >= EX_MAX_COLOR) return false;
    (d->*table)[n] = rgb;
    (d->*set)[n] = true;
    d->dirty = true;
    return true;
}

}  // namespace

bool DB_GET_COLORINFO(DBCB& cb, int16_t n, DB_RGBX& rgb) {
    return GetColour(cb, &Draft::colours, &Draft::colour_set, n, rgb);
}
bool DB_PUT_COLORINFO(DBCB& cb, int16_t n, const DB_RGBX& rgb) {
    return PutColour(cb, &Draft::colours, &Draft::colour_set, n, rgb);
}
bool DB_GET_PENINFO(DBCB& cb, int16_t pen, int16_t& width_no, int16_t& colour_no) {
    Draft* d = DraftOf(cb);
    if (!d || pen < 1) return false;
    int16_t count = 0;
    // The number of colours per width is a two-byte value held in the mode block; any value other
    // than 10, 16, 32 or 256 is read as 10.
    std::memcpy(&count, d->mode.data() + 1536, 2);
    if (count != 10 && count != 16 && count != 32 && count != 256) count = 10;
    // Pen numbers run width by width. With 16 colours, pen 35 gives width 34/16 + 1 = 3 and colour
    // 34 % 16 + 1 = 3. A width past EX_MAX_WIDTH fails.
    int w = (pen - 1) / count + 1;
    if (w > EX_MAX_WIDTH) return false;
    width_no = static_cast<int16_t>(w);
    colour_no = static_cast<int16_t>((pen - 1) % count + 1);
    return true;
}
bool DB_GET_FILLCLRINFO(DBCB& cb, int16_t n, DB_RGBX& rgb) {
    return GetColour(cb, &Draft::fills, &Draft::fill_set, n, rgb);
}
bool DB_PUT_FILLCLRINFO(DBCB& cb, int16_t n, const DB_RGBX& rgb) {
    return PutColour(cb, &Draft::fills, &Draft::fill_set, n, rgb);
}
bool DB_GET_LWIDTHINFO(DBCB& cb, int16_t n, float& width, uint8_t& pixel) {
    Draft* d = DraftOf(cb);
    // Widths are numbered from 1, and a number past the current count fails.
    if (!d || n < 1 || static_cast<size_t>(n) > d->widths.size()) return false;
    width = d->widths[n - 1].first;
    pixel = d->widths[n - 1].second;
    return true;
}
bool DB_PUT_LWIDTHINFO(DBCB& cb, int16_t n, float width, uint8_t pixel) {
    Draft* d = DraftOf(cb);
    if (!d || n < 1 || n > EX_MAX_WIDTH) return false;
    // Writing past the end grows the table and fills the gap with zero entries. With two widths
    // stored, putting number 5 adds zeroed entries 3 and 4.
    if (static_cast<size_t>(n) > d->widths.size()) d->widths.resize(n, {0.0f, 0});
    d->widths[n - 1] = {width, pixel};
    d->dirty = true;
    return true;
}
int16_t DB_ADD_LWIDTHINFO(DBCB& cb, float width, uint8_t pixel) {
    Draft* d = DraftOf(cb);
    // Returns the new entry's number, which equals the new count, or 0 when the table already
    // holds EX_MAX_WIDTH entries.
    if (!d || d->widths.size() >= static_cast<size_t>(EX_MAX_WIDTH)) return 0;
    d->widths.emplace_back(width, pixel);
    d->dirty = true;
    return static_cast<int16_t>(d->widths.size());
}
int16_t DB_REP_LWIDTHMAX(DBCB& cb) {
    Draft* d = DraftOf(cb);
    return d ? static_cast<int16_t>(d->widths.size()) : 0;
}

// ---- fonts and texts ---------------------------------------------------------------------
void DB_GETQOBFONTINFOMATION(DBCB& cb, int16_t font, int16_t& hankaku, std::string& name1, std::string& name2,
                             int16_t& err) {
    // The library's table is asked first. The draft's registered fonts are tried only if it
    // reports an error, and err keeps the library's value when the draft has no such font either.
    err = GETQOBFONTINFOMATION(font, hankaku, name1, name2);
    if (err == 0) return;
    Draft* d = DraftOf(cb);
    if (!d) return;
    auto it = d->fonts.find(font);
    if (it == d->fonts.end()) return;
    hankaku = it->second.hankaku;
    name1 = it->second.name1;
    name2 = it->second.name2;
    err = 0;
}
int16_t DB_PUTQOBFONTINFOMATION(DBCB& cb, int16_t hankaku, std::string_view name1, std::string_view name2) {
    Draft* d = DraftOf(cb);
    if (!d) return DB_FONT_NO_DRAFT;
    draftdb::FontKey key{hankaku, std::string(name1), std::string(name2)};
    // The same (hankaku, name1, name2) triple always gets back the number it was first given.
    const auto known = d->font_numbers.find(key);
    if (known != d->font_numbers.end()) return known->second;
    // The next number after the highest; a font number never wraps.
    const int32_t n =
        d->fonts.empty() ? kFirstFont : std::max<int32_t>(kFirstFont, d->fonts.rbegin()->first + 1);
    // With fonts 102 and 103 registered, n is 104; an empty table starts at kFirstFont. A number
    // past INT16_MAX is refused, not wrapped.
    if (n > INT16_MAX) return DB_FONT_TABLE_FULL;
    const auto number = static_cast<int16_t>(n);
    // The names are copied out of key before key is moved into font_numbers.
    d->fonts[number] = {hankaku, std::get<1>(key), std::get<2>(key)};
    d->font_numbers.emplace(std::move(key), number);
    d->dirty = true;
    return number;
}
// Fills up to 100 records, the maker fonts first and then the draft's, and drops any entry past
// 100. A maker font's single name fills both name fields, and the second parameter is ignored.
void DB_GETQOBFONTTABLE(DBCB& cb, int16_t, int16_t& count, QOBFONT_REC table[100]) {
    count = 0;
    auto add = [&](int16_t no, int16_t hankaku, std::string_view n1, std::string_view n2) {
        if (count >= 100) return;
        QOBFONT_REC& r = table[count++];
        // Each record is reset so nothing from the caller's buffer remains in it.
        r = QOBFONT_REC{};
        r.fontNo = no;
        r.hankaku = hankaku;
        // Each name is cut at the point sjis::CutPoint gives for the field size less one, so
        // CopyName keeps the trailing NUL.
        CopyName(r.name1, sizeof r.name1, n1.substr(0, sjis::CutPoint(n1, sizeof r.name1 - 1)));
        CopyName(r.name2, sizeof r.name2, n2.substr(0, sjis::CutPoint(n2, sizeof r.name2 - 1)));
    };
    for (const auto& f : dbcstext::MakerFonts()) add(f.number, f.hankaku, f.name, f.name);
    if (Draft* d = DraftOf(cb))
        for (const auto& [n, f] : d->fonts) add(n, f.hankaku, f.name1, f.name2);
}
bool DB_FONTHANKAKUOK(DBCB& cb, int16_t font) {
    int16_t hankaku = 0, err = 0;
    std::string n1, n2;
    DB_GETQOBFONTINFOMATION(cb, font, hankaku, n1, n2, err);
    // A font whose lookup fails counts as not half-width.
    return err == 0 && hankaku == 1;
}

namespace {

// Holds the state of one text arrangement, shared by DB_STRINGARRANGEINIT and DB_STRINGARRANGERTN.
// pos is the byte offset of the next character, and x and y are its position.
struct Arrange {
    std::string text;
    size_t pos = 0;
    double size = 0, ratio = 1, ang = 0, x = 0, y = 0;
    double gap = 0;  // added after each character but the last
    bool half = false;
};
Arrange& arrange() {
    // A single static instance, not tied to any draft: a new INIT discards any arrangement still
    // in progress.
    static Arrange a;
    return a;
}

// One metric model with the host's text library, so the converter's texts
// and composite strings measure alike.
double CharWidth(bool full, bool half, double size, double ratio) {
    return dbcstext::CharWidth(full, half, size, ratio);
}

}  // namespace

// Sums each character's width, with a two-byte character counting as full width; the unnamed
// double is ignored.
double DB_GETSTRINGLENG(DBCB& cb, int16_t font, double, double size, double ratio, std::string_view text) {
    bool half = DB_FONTHANKAKUOK(cb, font);
    double len = 0;
    for (size_t i = 0; i < text.size(); i += sjis::CharLen(text, i))
        len += CharWidth(sjis::CharLen(text, i) == 2, half, size, ratio);
    return len;
}

void DB_STRINGARRANGEINIT(DBCB& cb, int16_t font, double, double size, double ratio, std::string_view text,
                          double sx, double sy, double ex, double ey, double& ang_out) {
    Arrange& a = arrange();
    // Reset so nothing from an earlier arrangement carries over.
    a = Arrange{};
    a.text = std::string(text);
    a.size = size;
    a.ratio = ratio;
    a.half = DB_FONTHANKAKUOK(cb, font);
    a.ang = std::atan2(ey - sy, ex - sx);
    // Normalised into the range [0, 2π).
    if (a.ang < 0) a.ang += 2 * M_PI;
    a.x = sx;
    a.y = sy;
    // The characters are spread from the start to the end of the span: what
    // the span is longer (or shorter) than the text's drawn length is shared
    // out between them.
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); i += sjis::CharLen(text, i)) ++chars;
    // Example: a span of 100 with three characters measuring 70 in all gives a gap of 15. With one
    // character or an empty text the gap stays 0.
    if (chars > 1)
        a.gap = (std::hypot(ex - sx, ey - sy) - DB_GETSTRINGLENG(cb, font, 0, size, ratio, text)) /
                static_cast<double>(chars - 1);
    ang_out = a.ang;
}

// Returns the next character and its position, then steps x and y along the angle by its width
// plus the gap. Returns false once every character has been returned, or at once for an empty
// text.
bool DB_STRINGARRANGERTN(DBCB&, bool& full, std::string& ch, double& h, double& w, double& x, double& y) {
    Arrange& a = arrange();
    if (a.pos >= a.text.size()) return false;
    size_t len = sjis::CharLen(a.text, a.pos);
    full = len == 2;
    ch = a.text.substr(a.pos, len);
    h = a.size;
    w = CharWidth(full, a.half, a.size, a.ratio);
    x = a.x;
    y = a.y;
    a.x += (w + a.gap) * std::cos(a.ang);
    a.y += (w + a.gap) * std::sin(a.ang);
    a.pos += len;
    return true;
}

// ---- images -----------------------------------------------------------------------------------
bool DB_BACKIMG_GET(DBCB& cb, std::string& path, int32_t& dx, int32_t& dy, uint8_t& mono, uint8_t& R, uint8_t& G,
                    uint8_t& B) {
    Draft* d = DraftOf(cb);
    // An empty path counts as no background image, so putting an empty path makes later gets fail.
    if (!d || d->back.path.empty()) return false;
    path = d->back.path;
    dx = d->back.dx, dy = d->back.dy, mono = d->back.mono, R = d->back.R, G = d->back.G, B = d->back.B;
    return true;
}
void DB_BACKIMG_PUT(DBCB& cb, std::string_view path, int32_t dx, int32_t dy, uint8_t mono, uint8_t R, uint8_t G,
                    uint8_t B) {
    if (Draft* d = Dirty(cb)) d->back = {std::string(path), dx, dy, mono, R, G, B};
}
// Reads 0 when no draft is bound.
void DB_PASTIMG_COUNT_GET(DBCB& cb, int16_t& count) {
    Draft* d = DraftOf(cb);
    count = d ? d->past_images : 0;
}
void DB_PASTIMG_COUNT_PUT(DBCB& cb, int16_t count) {
    // The count is stored exactly as given.
    if (Draft* d = Dirty(cb)) d->past_images = count;
}
