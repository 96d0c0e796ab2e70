// The DXF writer's symbol and plot-mark blocks (unit DXFOBLK): a user symbol's
// block is drawn from the symbol seat, a plot mark's from the arrow-shape
// library at size 1 around the origin. The contents are written by the
// ordinary entity writers straight into the BLOCKS section, on layer "0" with
// colour 0 so that they take the layer and colour of their INSERT, and without
// the paper-to-entity conversion (the INSERT places them).
#include <cstddef>
#include <cstring>
#include <string>

#include "arrowshapes/arrowshapes.h"
#include "drfcnv/seat.h"
#include "drfcnv/str_srv.h"
#include "dxfoprm.h"
#include "dxfout.h"

namespace {

SSCB USCB{};
bool SEAT_OPEN = false;

shape_head BlockHead(int16_t pkd) { return shape_head{pkd, -9999, 0, 0}; }

void Point(DBCB& cb, double x, double y, int16_t& rtn) {
    shape_point p{};
    p.h = BlockHead(PKD_Point);
    p.X = x, p.y = y;
    PKD_POINT_PUT(cb, p, rtn);
}

void Line(DBCB& cb, double xs, double ys, double xe, double ye, int16_t& rtn) {
    shape_line l{};
    l.h = BlockHead(PKD_Line);
    l.lt = ltype{};  // solid
    l.xs = xs, l.ys = ys, l.xe = xe, l.ye = ye;
    PKD_LINE_PUT(cb, l, rtn);
}

// (The seat record is packed: its values are taken by copy.)
void Arc(DBCB& cb, const seat_prm_rec& p, int16_t& rtn) {
    float v[6];
    std::memcpy(v, reinterpret_cast<const char*>(&p) + offsetof(seat_prm_rec, v), sizeof v);
    shape_arc a{};
    a.h = BlockHead(PKD_Arch);
    a.lt = ltype{};
    a.xs = v[0], a.ys = v[1], a.xt = v[2], a.yt = v[3], a.xe = v[4], a.ye = v[5];
    PKD_ARC_PUT(cb, a, rtn);
}

void Circle(DBCB& cb, double x, double y, double r, int16_t& rtn) {
    shape_circle c{};
    c.h = BlockHead(PKD_Circle);
    c.lt = ltype{};
    c.X = x, c.y = y, c.R = r;
    PKD_CIRCLE_PUT(cb, c, rtn);
}

std::string Coordinate(double v) {
    std::string s;
    REAL_TO_STR(0, GETDXFREALKETA(), v, s);
    SPACE_DEL(s);
    return s;
}

void BlockBegin(const std::string& name, const std::string& bx, const std::string& by, int16_t& rtn) {
    const bool v13 = GETDXFVERSION() > 12;
    GRP_PUT(0, "BLOCK", rtn);
    HANDLENOPUT();
    if (v13) GRP_PUT(100, "AcDbEntity", rtn);
    GRP_PUT(8, "0", rtn);
    if (v13) GRP_PUT(100, "AcDbBlockBegin", rtn);
    GRP_PUT(2, name, rtn);
    GRP_PUT(70, "    64", rtn);
    GRP_PUT(10, bx, rtn);
    GRP_PUT(20, by, rtn);
    GRP_PUT(30, "0.0", rtn);
    GRP_PUT(3, name, rtn);
}

void BlockEnd(int16_t& rtn) {
    const bool v13 = GETDXFVERSION() > 12;
    GRP_PUT(0, "ENDBLK", rtn);
    HANDLENOPUT();
    if (v13) GRP_PUT(100, "AcDbEntity", rtn);
    GRP_PUT(8, "0", rtn);
    if (v13) GRP_PUT(100, "AcDbBlockEnd", rtn);
}

// Sets the block-content flag for one block writer; cleared on every way out.
struct ContentScope {
    ContentScope() { NON_COORD_TRAN = true; }
    ~ContentScope() { NON_COORD_TRAN = false; }
    ContentScope(const ContentScope&) = delete;
    ContentScope& operator=(const ContentScope&) = delete;
};

}  // namespace

void USYMBOL_INIT() {
    if (SEAT_OPEN) SYMBSEAT_CLOSE(USCB);
    USCB = SSCB{};
    SYMBSEAT_OPEN(USCB, "********", 0);
    SEAT_OPEN = true;
}

void USYMBOL_FINISH() {
    if (SEAT_OPEN) SYMBSEAT_CLOSE(USCB);
    SEAT_OPEN = false;
}

bool USYMBOL_FOUND(int16_t symno) {
    if (!SEAT_OPEN) return false;
    std::string name;
    double x = 0, y = 0;
    int16_t count = 0;
    bool err = true;
    SYMBSEAT_FIND(USCB, symno, name, x, y, count, err);
    return !err;
}

void BLOCK_ENTITIES_PUT_INIT() { USYMBOL_INIT(); }
void BLOCK_ENTITIES_PUT_FINISH() { USYMBOL_FINISH(); }

bool USYMBOL_BLOCK_PUT(DBCB& cb, const std::string& name, int16_t symno, int16_t& rtn) {
    ContentScope scope;
    if (!SEAT_OPEN) return false;
    std::string symname;
    double bx = 0, by = 0;
    int16_t count = 0;
    bool err = true;
    SYMBSEAT_FIND(USCB, symno, symname, bx, by, count, err);
    if (err) return false;
    SETCLASSSEPFLAG(false);
    BlockBegin(name, Coordinate(bx), Coordinate(by), rtn);
    for (int16_t i = 0; i < count; ++i) {
        seat_prm_rec p{};
        SYMBSEAT_GETPRIM(USCB, p);
        switch (p.kind) {
            case 1: Point(cb, p.v[0], p.v[1], rtn); break;
            case 2: Line(cb, p.v[0], p.v[1], p.v[2], p.v[3], rtn); break;
            case 3: Arc(cb, p, rtn); break;
            case 4: Circle(cb, p.v[0], p.v[1], p.v[2], rtn); break;
            default: break;  // no DXF form: left out of the block
        }
    }
    BlockEnd(rtn);
    SETCLASSSEPFLAG(true);
    return true;
}

bool PLOTMARK_BLOCK_PUT(DBCB& cb, const std::string& name, int16_t mkno, int16_t& rtn) {
    ContentScope scope;
    MARK_DEVP_DEF(mkno, 1.0, 0.0, 0);
    arrow_prim_rec p{};
    bool more = false;
    MARK_DEVP_RTN(p, more);
    if (!more) return false;
    SETCLASSSEPFLAG(false);
    BlockBegin(name, "0.0", "0.0", rtn);
    while (more) {
        switch (p.PRIM_KIND) {
            case 1: Point(cb, p.point.PX, p.point.PY, rtn); break;
            case 2: Line(cb, p.line.LXS, p.line.LYS, p.line.LXE, p.line.LYE, rtn); break;
            case 4: Circle(cb, p.circle.CXC, p.circle.CYC, p.circle.CR, rtn); break;
            default: break;
        }
        MARK_DEVP_RTN(p, more);
    }
    BlockEnd(rtn);
    SETCLASSSEPFLAG(true);
    return true;
}
