// VXRIENH: how a SYMB record enters the draft. A symbol of the draft's seat
// becomes one symbol primitive; any other is unfolded from the file's own
// definition at the record's point, scaled and turned, as simple primitives
// tied together by a group named after the symbol. The unfold id buffer
// collects the ids of the primitives written.
#include <cmath>
#include <cstring>
#include <memory>

#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "drfcnv/seat.h"
#include "vxrin.h"

namespace {
int16_t GPIDCNT = 0;
std::unique_ptr<int32_t[]> GPIDBUFF[MAX_PID_PAGE];

void Collect(DBCB& cb) {
    int32_t id = 0;
    if (DB_RTN(cb, id) == 1) SETPIDBUFFUNFOLD(id - 1);
}

void WriteShape(DBCB& cb, const shape_rec& rec) {
    DB_EOF(cb);
    DB_WRITE(cb, rec);
    DB_SKP(cb);
    Collect(cb);
}

// The definition's point p placed: turned about the base point and scaled.
// The result is copied into the packed record (its fields need not be aligned).
void Place(double px, double py, double bx, double by, const usymbol_rec& at, double size, void* x, void* y) {
    const double dx = px - bx, dy = py - by;
    const double length = std::hypot(dx, dy) * size;
    const double dir = (length == 0 ? 0.0 : P_ATAN(dx, dy)) + at.ang;
    const double ox = at.X + length * std::cos(dir), oy = at.y + length * std::sin(dir);
    std::memcpy(x, &ox, sizeof ox);
    std::memcpy(y, &oy, sizeof oy);
}

void USYMBOLWRITE(DBCB& cb, const usymbol_rec& u, int16_t pen, double size) {
    int16_t seekp = 0, count = 0;
    std::string name;
    double bx = 0, by = 0;
    if (!PREREADDEFPRMREPBEGIN(seekp, true, u.symno, name, bx, by, count)) return;
    INITPIDBUFFUNFOLD();
    // What the unfolding writes counts against the bound of the read.
    int32_t from = 0;
    DB_EOF(cb);
    DB_RTN(cb, from);
    shape_rec m{};
    m.mark = shape_mark{{PKD_MARK, 0, u.vfno, pen}, 15, 1.0, u.X, u.y};
    WriteShape(cb, m);
    for (int16_t i = 0; i < count; ++i) {
        // Past the bound the unfolding stops; the read then fails.
        if (VXRI_BOUND_COUNT(cb, from)) return;
        vxri_def_prim p{};
        if (!PREREADDEFPRMREP(seekp, true, p)) continue;
        shape_rec r{};
        const shape_head h{p.prm_kind, u.layer, u.vfno, pen};
        switch (p.prm_kind) {
            case 2:
                r.pline.h = h;
                Place(p.v[0], p.v[1], bx, by, u, size, &r.pline.xs, &r.pline.ys);
                Place(p.v[2], p.v[3], bx, by, u, size, &r.pline.xe, &r.pline.ye);
                break;
            case 3:
                r.parc.h = h;
                Place(p.v[0], p.v[1], bx, by, u, size, &r.parc.xs, &r.parc.ys);
                Place(p.v[2], p.v[3], bx, by, u, size, &r.parc.xt, &r.parc.yt);
                Place(p.v[4], p.v[5], bx, by, u, size, &r.parc.xe, &r.parc.ye);
                break;
            case 4:
                r.pcirc.h = h;
                Place(p.v[0], p.v[1], bx, by, u, size, &r.pcirc.X, &r.pcirc.y);
                r.pcirc.R = p.v[2] * size;
                break;
            default:
                continue;
        }
        WriteShape(cb, r);
    }
    set_rec g{};
    g.pkd = PKD_SETPRM;
    std::memset(g.set_name, ' ', sizeof g.set_name);
    std::memcpy(g.set_name, name.data(), std::min<size_t>(name.size(), 16));
    std::memset(g.set_msg, ' ', sizeof g.set_msg);
    DB_EOF(cb);
    DB_PUT(cb, &g, sizeof g);
    for (int16_t n = 1; n <= GPIDCNT; ++n) {
        int32_t id = 0;
        if (GETPIDBUFFUNFOLD(n, id)) DB_PUT(cb, &id, sizeof id);
    }
    DB_SKP(cb);
    VXRI_BOUND_COUNT(cb, from);
}
}  // namespace

bool ENHCHECKSYMBLSYMNO(bool mode, int16_t symno) {
    if (!mode) return false;
    SSCB scb{};
    SYMBSEAT_OPEN(scb, "********", 0);
    std::string name;
    const bool found = SYMBSEAT_GETNAME(scb, symno, name);
    SYMBSEAT_CLOSE(scb);
    return found;
}

void ENHEXCHANGESYMBLSYMSETREAD(DBCB& cb, int16_t orgNo, const usymbol_rec& rec) {
    STARTPIDBUFFUNFOLD();
    if (rec.pkd == PKD_USymbol) {
        usymbol_rec u = rec;
        u.symno = orgNo;
        USYMBOLWRITE(cb, u, CUR.CUR_PEN, CUR.CSYMB_SIZ);
    }
    FINISHPIDBUFFUNFOLD();
}

void STARTPIDBUFFUNFOLD() {
    for (auto& p : GPIDBUFF) p.reset();
    GPIDBUFF[0] = std::make_unique<int32_t[]>(MAX_PID_NO);
    GPIDCNT = 0;
}
void INITPIDBUFFUNFOLD() { GPIDCNT = 0; }
int16_t SETPIDBUFFUNFOLD(int32_t pid) {
    if (GPIDCNT >= MAX_PID_COUNT) return -1;
    const int page = GPIDCNT / MAX_PID_NO, place = GPIDCNT % MAX_PID_NO;
    if (!GPIDBUFF[page]) GPIDBUFF[page] = std::make_unique<int32_t[]>(MAX_PID_NO);
    GPIDBUFF[page][place] = pid;
    return ++GPIDCNT;
}
bool GETPIDBUFFUNFOLD(int16_t cnt, int32_t& pid) {
    if (cnt < 1 || cnt > GPIDCNT) return false;
    const int page = (cnt - 1) / MAX_PID_NO, place = (cnt - 1) % MAX_PID_NO;
    if (!GPIDBUFF[page]) return false;
    pid = GPIDBUFF[page][place];
    return true;
}
void FINISHPIDBUFFUNFOLD() {
    for (auto& p : GPIDBUFF) p.reset();
}
