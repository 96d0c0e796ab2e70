// Module DBUTL: the two exports of the primitive breakdown, the record walk
// that hands each record of the open draft to its worker, the long-text split
// and the leader breakdown. Transforms, arrow heads and output live in the
// geometry modules; dimensions in VODIM; inserts and hatched areas elsewhere.
#include "primsplit/dbutl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "draftdb/draftdb.h"
#include "filesvc/filesvc.h"
#include "primsplit/explode.h"
#include "primsplit/explode_workers.h"
#include "primsplit/primsplit.h"
#include "primsplit/vo.h"
#include "primsplit/vodim.h"
#include "primsplit/votrans.h"

namespace {

// Texts longer than this are split into pieces of at most this many bytes.
constexpr int32_t kPieceMax = 80;
// A text record holds at most this many bytes of text.
constexpr int32_t kStoredTextMax = 255;

int32_t RestOfRecord(DBCB& cb) {
    int32_t rest = 0;
    DB_REST_RECORD(cb, rest);
    return rest;
}

bool Vertical(double dir) {
    double a = std::fabs(dir);
    return std::fabs(a - M_PI / 2) <= 1e-5 || std::fabs(a - 3 * M_PI / 2) <= 1e-5;
}

// Long-text check of the walk: the stored text (or the full text of its
// extended data) is split when it is longer than 80 bytes.
void LongTextCheck(DBCB& cb, int32_t n) {
    Symbol_rec rec{};
    rec.pkd = PKD_STRING;
    DB_GET(cb, reinterpret_cast<uint8_t*>(&rec) + 2, sizeof rec - 2);
    if (rec.smblng < 79) return;
    // Never read past the record nor past what a text record may hold.
    int32_t len = std::min<int32_t>({rec.smblng, kStoredTextMax, std::max(RestOfRecord(cb), 0)});
    std::string text(static_cast<size_t>(len), '\0');
    if (len > 0) DB_GET(cb, text.data(), len);

    uint8_t ex[258] = {};
    int32_t got = DB_GET_PRIM_EXDATA(cb, n, EXPNTAG_EXNAME, ex, sizeof ex);
    if (got > 2) {
        int16_t ex_len = 0;
        std::memcpy(&ex_len, ex, 2);
        int32_t usable = std::clamp<int32_t>(ex_len, 0, std::min<int32_t>(got, sizeof ex) - 2);
        std::string_view full(reinterpret_cast<const char*>(ex) + 2, static_cast<size_t>(usable));
        if (full.size() >= text.size() && G_POS(text, full) == 1) text.assign(full);
    }
    if (static_cast<int32_t>(text.size()) > kPieceMax && LONG_STRING_SPLIT(cb, rec, text)) DB_IDDEL(cb, n);
}

// Runs the explosion of top-level record n; the record goes when its
// explosion completed. One that was refused (output limit reached, a
// definition inserting itself, nesting too deep) is left as it is and the
// records it wrote so far are deleted again, so the draft keeps the record
// whole instead of a cut-off part of its explosion, and the writer that meets
// it fails. A block refused once (as a definition, key > 0, or as the
// boundary area of a hatched area, key < 0) is refused again: later records
// naming it are left as they are without being tried, so copies cost nothing.
template <typename Explode>
void ExplodeWithinBudget(DBCB& cb, int32_t n, int32_t key, std::set<int32_t>& spent, Explode explode) {
    if (spent.count(key)) return;
    DB_EOF(cb);
    int32_t first = 0;
    DB_RTN(cb, first);
    EXPLODE_BUDGET_RESET();
    explode();
    EXPLODE_BUDGET_TAKE(cb);  // what the last member wrote counts as well
    if (!EXPLODE_BUDGET_SPENT()) {
        DB_IDDEL(cb, n);
        return;
    }
    spent.insert(key);
    DB_EOF(cb);
    int32_t end = 0;
    DB_RTN(cb, end);
    for (int32_t k = first; k < end; ++k) DB_IDDEL(cb, k);
}

// An insert at the top level: its definition is exploded under its transform
// and at its own dimension level (no overrides yet), then the insert goes.
void InsertAtTop(DBCB& cb, int32_t n, int32_t mode, std::set<int32_t>& spent) {
    insert_rec ins{};
    ins.pkd = PKD_INSERT;
    DB_GET(cb, reinterpret_cast<uint8_t*>(&ins) + 2, sizeof ins - 2);
    ExplodeWithinBudget(cb, n, ins.defid, spent, [&] { INSERT_NESTED_BREAKDOWN(cb, ins, mode, -1, -1); });
}

// A hatched area at the top level; its key is its boundary area.
void Fill2AtTop(DBCB& cb, int32_t n, int32_t mode, std::set<int32_t>& spent) {
    fill2_rec rec{};
    rec.pkd = PKD_FILL2;
    DB_GET(cb, reinterpret_cast<uint8_t*>(&rec) + 2, sizeof rec - 2);
    const int32_t area = rec.areaid;
    ExplodeWithinBudget(cb, n, area > 0 ? -area : area, spent, [&] { FILL2_BREAKDOWN(cb, n, mode, -1, -1); });
}

void Walk(DBCB& cb, int32_t mode, int32_t mask) {
    VO_INIT(cb);
    DB_EOF(cb);
    int32_t end = 0;
    DB_RTN(cb, end);
    const int32_t count = end - 1;
    DIM_MODE_SET(mode);
    DIM_LEVEL_PUSH(cb, -1, -1);
    EXPLODE_BUDGET_START(cb);
    std::set<int32_t> spent;
    for (int32_t i = 1; i <= count; ++i) {
        DB_SEEK(cb, i);
        int32_t at = 0;
        if (DB_RTN(cb, at) != 0) continue;
        int16_t kind = 0;
        DB_GET(cb, &kind, 2);
        switch (kind) {
            case PKD_STRING:
                LongTextCheck(cb, i);
                break;
            case PKD_PCLine:
                if (mask & primsplit::MASK_LEADER) {
                    PCLINE_BREAKDOWN(cb, i, mode, -1, -1);
                    DB_IDDEL(cb, i);
                }
                break;
            case PKD_SZLine:
            case PKD_CSZLine:
                if (mask & primsplit::MASK_DIMENSION) DIM_REGISTER(cb, i);
                break;
            case PKD_SETPRM:
                if (mask & primsplit::MASK_DIMENSION) {
                    set_rec set{};
                    set.pkd = kind;
                    DB_GET(cb, reinterpret_cast<uint8_t*>(&set) + 2, sizeof set - 2);
                    if (DIM_SET_TEST(set)) DIM_SET_REGISTER(cb, i);
                }
                break;
            case PKD_INSERT:
                if (mask & primsplit::MASK_INSERT) InsertAtTop(cb, i, mode, spent);
                break;
            case PKD_FILL2:
                if (mask & primsplit::MASK_FILL2) Fill2AtTop(cb, i, mode, spent);
                break;
            default:
                break;
        }
    }
    DIM_LEVEL_POP(cb);
}

// Appends one record: fixed part and following bytes.
void AppendRecord(DBCB& cb, const void* head, int32_t head_len, const void* body, int32_t body_len) {
    DB_EOF(cb);
    int32_t at = 0;
    DB_RTN(cb, at);
    DB_PUT(cb, head, head_len);
    if (body_len > 0) DB_PUT(cb, body, body_len);
    DB_SKP(cb);
}

}  // namespace

// ---- long-text split ----------------------------------------------------------------

std::string STR_PIECE_TAKE(std::string_view text, int32_t& pos, int32_t max) {
    const auto len = static_cast<int32_t>(text.size());
    int32_t from = std::max(pos, 1) - 1, k = 0;
    while (k < max && from + k < len) {
        if (G_IS2BYTELEFT(static_cast<uint8_t>(text[from + k])) && from + k + 1 < len) {
            if (k + 2 > max) break;  // the first byte would be the last of the piece
            k += 2;
        } else {
            ++k;
        }
    }
    pos = from + k + 1;
    return std::string(text.substr(std::min(from, len), k));
}

void STR_CHAR_COUNT(std::string_view text, int32_t& singles, int32_t& doubles) {
    singles = doubles = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (G_IS2BYTELEFT(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) {
            ++doubles;
            ++i;
        } else {
            ++singles;
        }
    }
}

void LINE_POINT_AT(double sx, double sy, double ex, double ey, double distance, double& x, double& y) {
    double len = std::hypot(ex - sx, ey - sy);
    if (!(len > 0)) {  // a baseline of length 0 has no direction: stay at its start
        x = sx, y = sy;
        return;
    }
    x = sx + (ex - sx) * distance / len;
    y = sy + (ey - sy) * distance / len;
}

bool LONG_STRING_SPLIT(DBCB& cb, const Symbol_rec& rec, std::string_view text) {
    int16_t pen = 0, font = 0;
    double size = 0, ratio = 0;
    uint8_t bpnt = 0;
    if (GET_ATT_SYMB_EX(cb, rec.said, pen, font, size, ratio, bpnt) != 0) return false;

    int16_t width_kind = 0, err = 0;
    std::string name1, name2;
    DB_GETQOBFONTINFOMATION(cb, font, width_kind, name1, name2, err);
    bool vertical_font = false;
    if (err != 0)
        width_kind = 0;
    else
        vertical_font = font >= 102 && !name2.empty() && name2[0] == '@';

    // Pitch: the gap between characters that spreads the text over its baseline.
    if (vertical_font) {
        ratio = 1.0;
    } else if (Vertical(rec.dir)) {
        ratio = 1.0;
        width_kind = 0;
    }
    const double w = size * ratio;
    const double base_len = std::hypot(rec.ex - rec.sx, rec.ey - rec.sy);
    int32_t s = 0, d = 0;
    STR_CHAR_COUNT(text, s, d);
    double pitch = 0;
    if (s + d > 1) {
        double used = width_kind == 1 ? w * static_cast<double>(text.size()) * 0.5 : w * (s + d);
        pitch = (base_len - used) / (s + d - 1);
    }

    double offset = 0;
    int32_t pos = 1;
    for (;;) {
        std::string piece = STR_PIECE_TAKE(text, pos, kPieceMax);
        bool last = piece.empty() || pos > static_cast<int32_t>(text.size());
        if (!piece.empty()) {
            int32_t ps = 0, pd = 0;
            STR_CHAR_COUNT(piece, ps, pd);
            double end = offset +
                         (width_kind == 1 ? w * static_cast<double>(piece.size()) * 0.5 : w * (ps + pd)) +
                         pitch * (ps + pd - 1);
            // Packed record fields are not bound to references: computed in locals.
            double sx = 0, sy = 0, ex = rec.ex, ey = rec.ey;
            LINE_POINT_AT(rec.sx, rec.sy, rec.ex, rec.ey, offset, sx, sy);
            if (!last) LINE_POINT_AT(rec.sx, rec.sy, rec.ex, rec.ey, end, ex, ey);
            Symbol_rec out = rec;
            out.sx = sx, out.sy = sy, out.ex = ex, out.ey = ey;
            out.smblng = static_cast<int16_t>(piece.size());
            AppendRecord(cb, &out, sizeof out, piece.data(), static_cast<int32_t>(piece.size()));
            offset = end + pitch;
        }
        if (last) break;
    }
    return true;
}

// ---- leader breakdown -------------------------------------------------------------------

void PCLINE_BREAKDOWN(DBCB& cb, int32_t n, int32_t mode, int32_t layer_override, int32_t pen_override) {
    DB_SEEK(cb, n);
    int32_t at = 0;
    if (DB_RTN(cb, at) != 0) return;
    drgLine_rec head{};
    DB_GET(cb, &head, sizeof head);
    DBCB points = cb;  // the points are read through a cursor of their own

    int16_t arrow_kind = 0, placement = 0;
    double arrow_size = 0;
    GET_ATT_ARROW(cb, head.aaid, arrow_kind, placement, arrow_size);
    int16_t pen = 0, ltype = 0;
    uint8_t segcnt = 0;
    float segs[10] = {};
    GET_ATT_LINE_EX(cb, head.laid, pen, ltype, segcnt, segs);
    if (layer_override > 0) head.layer = static_cast<int16_t>(layer_override);
    if (pen_override > 0) {
        pen = static_cast<int16_t>(pen_override);
        head.laid = ATT_LINE_EX(cb, pen, ltype, segcnt, segs);
    }

    auto next_point = [&points](coord_rec& p) {
        if (RestOfRecord(points) < static_cast<int32_t>(sizeof p)) return false;
        DB_GET(points, &p, sizeof p);
        double x = p.X, y = p.y;  // packed fields are not bound to references
        VO_TRANSCOORD(x, y);
        p.X = x, p.y = y;
        return true;
    };

    coord_rec p{};
    if (arrow_kind * placement != 0) {
        coord_rec p1{}, p2{};
        if (RestOfRecord(points) < 32) return;
        next_point(p1);
        next_point(p2);
        if (placement == 1)
            VO_LINE_ARROWS(cb, head.layer, pen, ltype, segcnt, segs, arrow_kind, 1, arrow_size, p1.X, p1.y, 0,
                           0, 0, 0, 0, p1.X, p1.y, p2.X, p2.y);
        else
            VO_LINE_ARROWS(cb, head.layer, pen, ltype, segcnt, segs, 0, 0, 0, 0, 0, arrow_kind, 2, arrow_size,
                           p2.X, p2.y, p1.X, p1.y, p2.X, p2.y);
        if (RestOfRecord(points) < static_cast<int32_t>(sizeof p)) return;
        drgLine_rec poly = head;
        poly.pkd = PKD_POLY;
        poly.aaid = ATT_FACE(cb, 0, PAT_FILL);
        DB_EOF(cb);
        DB_PUT(cb, &poly, sizeof poly);
        DB_PUT(cb, &p2, sizeof p2);
        while (next_point(p)) DB_PUT(cb, &p, sizeof p);
        CUT_SKP(cb);
        return;
    }
    DB_EOF(cb);
    DB_PUT(cb, &head, sizeof head);
    while (next_point(p)) DB_PUT(cb, &p, sizeof p);
    CUT_SKP(cb);
}

// ---- exports ---------------------------------------------------------------------------------

extern "C" void DB_PRM_BREAKDOWN_MASK(DBCB* cb, int32_t mode, int32_t mask) {
    if (!cb) return;
    try {
        Walk(*cb, mode, mask);
    } catch (...) {
        // The exports report nothing; a failure leaves the draft as far as it got.
    }
}

extern "C" void DB_PRM_BREAKDOWN(DBCB* cb, int32_t mode) {
    DB_PRM_BREAKDOWN_MASK(cb, mode, primsplit::MASK_ALL);
}
