// Module DXFIMAIN, entity shapes: builds one draft primitive from the entity
// gathered in the group-value buffer (points, lines, arcs, circles,
// polylines with polyface outlines and bulge arcs, multilines, leaders, rays
// and construction lines, traces, solids and hatches as fills, texts,
// ellipses, splines and fitted polylines as point contours, composite
// strings from their block) and writes it through the drawing
// transformation: point lists in chunks of at most 2,048 bytes and 1,000
// points a primitive; DIMENSIONs are parked for the dimension primitives.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"

using namespace dxfent;

namespace {

constexpr double PI = drfcnv::kPi;
constexpr double PI2 = drfcnv::kTwoPi;
// Chunk size in bytes for point lists. At 16 bytes a point, one chunk holds 128 points before
// point_stream flushes it.
constexpr int32_t PUT_REST_SIZE = 2048;
// Points one polyline primitive may hold before point_stream closes it and opens another with the
// same header.
constexpr int32_t POLY_POINT_MAX = 1000;

struct shape_state {
    // Set between BEGIN_INSERT_SHAPE and END_INSERT_SHAPE. While it is on, every point, radius and
    // fill edge built here also goes through the insert transform before the object transform.
    bool GINSERTFLG = false;
    // Assigned only by the LWPOLYLINE and POLYLINE case, and kept as that entity left it. MLINE,
    // LEADER, ELLIPSE and SPLINE points, and BEGIN_VERTEX_SHAPE, read it to decide whether the
    // object transform applies.
    bool POLY_OBJ_FLG = false;
    // On while INSERT_AMEASURE_PUT draws its arc. A whole-turn arc then stays an arc, and
    // ENTITY_SHAPE_PUT rewrites the arc record as an arc-dimension record.
    bool ARCTODIMCHANGE = false;
};
shape_state SH;

// The insert transform inside a block, then the object transform.
void InsOcs(double& x, double& y, double& z, bool ocs = true) {
    // The order matters: block coordinates are first placed by the INSERT, then the OCS matrix
    // last set by OCS_MATRIX_SET takes them to world. With ocs false only the insert step runs.
    if (SH.GINSERTFLG) INSERT_TRAN_POINT(x, y, z);
    if (ocs) OCS_TO_WCS(x, y, z);
}

// Gives the turn that takes the start point to the arc's middle, half the counter-clockwise sweep.
// For a clockwise arc (dire false) it adds PI, so the middle lands on the opposite side.
double ARC_CNT2_MID_CALC(bool dire, double Sang, double Eang) {
    Sang = DXFIN_ANGLE_REDUCE(Sang);
    Eang = DXFIN_ANGLE_REDUCE(Eang);
    // The end is wrapped past the start so the sweep is positive. Example: Sang 6.0, Eang 0.1
    // gives Eang 6.383, and a half sweep of 0.192.
    if (Eang < Sang) Eang += PI2;
    double r = (Eang - Sang) / 2;
    if (!dire) r += PI;
    return r;
}

// The crossing of the line s -> e with the drawing extents' box ahead of s
// nearest to it replaces e.
bool ENDPOINTCROSSEDIT(double sx, double sy, double& ex, double& ey, const double box[5][2]) {
    // Each box side runs from corner i to corner i + 1. The fifth corner repeats the first, so
    // four passes close the box.
    bool found = false;
    double best = 0, bx = 0, by = 0;
    for (int i = 0; i < 4; ++i) {
        int32_t flag = 0;
        double x = 0, y = 0, t = 0, s = 0;
        GM_LNLN(sx, sy, ex, ey, box[i][0], box[i][1], box[i + 1][0], box[i + 1][1], flag, x, y, t, s);
        // A zero flag is passed over as giving no crossing. t must lie past s by more than
        // 0.00001, so a crossing at s itself, or behind it, never wins.
        if (flag == 0 || !(t > 0.00001)) continue;
        // The crossing with the smallest t is the first side the line meets when leaving s in the
        // direction of e.
        if (!found || t < best) {
            found = true;
            best = t;
            bx = x;
            by = y;
        }
    }
    if (found) {
        ex = bx;
        ey = by;
    }
    return found;
}

bool LINEEDGEEDIT(bool RayFlg, double& sx, double& sy, double& ex, double& ey) {
    // A direction shorter than 0.00001 gives no line, and the caller then writes nothing.
    if (std::hypot(ex - sx, ey - sy) <= 0.00001) return false;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool ang = true;
    GET_HEADER_BUFF_INF(0, xmin, ymin, xmax, ymax, ang);
    // Without usable header extents there is no box to stop at, so the ray or construction line is
    // not drawn.
    if (!HEADER_EXTENTS_OK()) return false;
    // Extents whose four bounds are all at most 0.00001, such as extents left at zero, also draw
    // nothing.
    if (!(xmin > 0.00001 || xmax > 0.00001 || ymin > 0.00001 || ymax > 0.00001)) return false;
    const double box[5][2] = {{xmin, ymin}, {xmax, ymin}, {xmax, ymax}, {xmin, ymax}, {xmin, ymin}};
    // A RAY keeps its base point and only its far point is moved to the box.
    if (RayFlg) return ENDPOINTCROSSEDIT(sx, sy, ex, ey, box);
    // An XLINE runs both ways: the second call goes from the moved end back through the start. The
    // result is true when either end found a side.
    bool r = ENDPOINTCROSSEDIT(sx, sy, ex, ey, box);
    if (ENDPOINTCROSSEDIT(ex, ey, sx, sy, box)) r = true;
    return r;
}

// The edges of the fill buffer through the insert transform inside a block,
// then through the object transform.
void TRAN_FILL_OBJ_TO_WLD() {
    // Fill edges take only the XY form of the insert transform. Their z is used only by the object
    // transform.
    auto xy = [](double& x, double& y, double z) {
        if (SH.GINSERTFLG) INSERT_TRAN_XY(x, y);
        OCS_TO_WCS(x, y, z);
    };
    // Edges are numbered from 1. The pass stops at the first edge that cannot be read, and writes
    // each edge back after transforming it.
    for (int16_t i = 1; i <= FILL_BUFF_CNT(); ++i) {
        dxfin_fill::fill3d_rec e;
        if (!FILL_BUFF_GET(i, e)) break;
        switch (e.bound_kind) {
            case PKD_Line:
                xy(e.line.lxs, e.line.lys, e.line.lzs);
                xy(e.line.lxe, e.line.lye, e.line.lze);
                break;
            case PKD_Arch:
                xy(e.arc.axs, e.arc.ays, e.arc.azs);
                xy(e.arc.axt, e.arc.ayt, e.arc.azt);
                xy(e.arc.axe, e.arc.aye, e.arc.aze);
                break;
            case PKD_Circle:
                // Inside a block the radius is scaled with the centre. The object transform then
                // moves only the centre.
                if (SH.GINSERTFLG) {
                    INSERT_TRAN_XY(e.circle.cxc, e.circle.cyc);
                    INSERT_TRAN_LENGTH(e.circle.cr);
                }
                OCS_TO_WCS(e.circle.cxc, e.circle.cyc, e.circle.czc);
                break;
            default:
                break;
        }
        FILL_BUFF_REV(i, e);
    }
}

// Rewrites every point of the point table in place through InsOcs. It returns whether the table
// held any point.
bool PointsOfTable(bool ocs) {
    const int32_t n = POLY_POINT_BUFFER_MAX();
    for (int32_t i = 1; i <= n; ++i) {
        vertex_rec p;
        POLY_POINT_BUFFER_GET(i, p);
        InsOcs(p.X, p.y, p.z, ocs);
        POLY_POINT_BUFFER_CHG(i, p);
    }
    return n > 0;
}

bool Finite(std::initializer_list<double> v) {
    for (double d : v)
        if (!std::isfinite(d)) return false;
    return true;
}

// Whether every value of a record is finite.
bool RecordValuesFinite(const shape_rec& s) {
    // Kinds not listed (polylines, fills, contours, strings) pass here. Their points are checked
    // by TablePointsFinite and FillLoopFinite when written.
    bool ok = true;
    switch (s.prm_kind) {
        case PKD_Point:
            ok = Finite({s.point.X, s.point.y});
            break;
        case PKD_Line:
            ok = Finite({s.line.xs, s.line.ys, s.line.xe, s.line.ye});
            break;
        case PKD_Arch:
            ok = Finite({s.arc.xs, s.arc.ys, s.arc.xt, s.arc.yt, s.arc.xe, s.arc.ye});
            break;
        case PKD_CSZLine:
            ok = Finite(
                {s.ameasure.xs, s.ameasure.ys, s.ameasure.xt, s.ameasure.yt, s.ameasure.xe, s.ameasure.ye});
            break;
        case PKD_Circle:
            ok = Finite({s.circle.X, s.circle.y, s.circle.R});
            break;
        case PKD_CSTRING:
            ok = Finite({s.cstring.X, s.cstring.y, s.cstring.size, s.cstring.ang});
            break;
        case PKD_STRING:
            ok = Finite({s.string.sx, s.string.sy, s.string.ex, s.string.ey, s.string.size});
            break;
        case PKD_MARK:
            ok = Finite({s.mark.X, s.mark.y, s.mark.size});
            break;
        case PKD_USymbol:
            ok = Finite({s.usymbol.X, s.usymbol.y, s.usymbol.size, s.usymbol.ang});
            break;
        default:
            break;
    }
    return ok;
}

// A record holding a non-finite value is not written (logged once).
bool RecordFinite(const shape_rec& s) {
    const bool ok = RecordValuesFinite(s);
    if (!ok) DXFIN_CAP_REACHED("a record with a non-finite value is not written");
    return ok;
}

// An ARC that the size check keeps out of the draft is told.
void ArcChecked(entity_kind entity, const shape_rec& s) {
    // Only ARC entities are told of. The finite test first keeps a non-finite arc from being
    // logged by both this check and RecordFinite. A whole-turn ARC is checked here too, as a
    // circle record.
    if (entity == arc && RecordValuesFinite(s) && !DB_SHAPE_OK(s))
        DXFIN_CAP_REACHED("ARCs too small or too flat for the draft are left out");
}

void WriteRecord(DBCB& cb, const shape_rec& s) {
    // Every single record goes through the same gate: finite values, then the draft's size check.
    // DB_SKP follows each write.
    if (!RecordFinite(s) || !DB_SHAPE_OK(s)) return;
    DB_WRITE_EX(cb, s);
    DB_SKP(cb);
}

// Text of the composite string built by the insert case of GET_PARAM_BUFF_SHAPE, kept until
// ENTITY_SHAPE_PUT writes it with the record.
std::string CSTRMOJI;

}  // namespace

// The same gate as WriteRecord, including its log entry, for callers that write records
// themselves.
bool RECORD_WRITABLE(const shape_rec& s) { return RecordFinite(s) && DB_SHAPE_OK(s); }

// Fills the point table with an ellipse arc. The point at parameter par is (cos(par)·|j1|,
// sin(par)·|j2|), turned by ang about the origin and then moved to (x0, y0); every point takes z0.
void DAENPOINTMAKE2(double x0, double y0, double z0, double j1, double j2, double ang, double angs,
                    double ange) {
    ANGLEHOSEI(ang);
    ANGLEHOSEI(angs);
    ANGLEHOSEI(ange);
    auto at = [&](double par, double& x, double& y) {
        x = std::cos(par) * std::fabs(j1);
        y = std::sin(par) * std::fabs(j2);
        GM_PLOT(0, 0, x, y, ang);
        x += x0;
        y += y0;
    };
    double sx = 0, sy = 0, ex = 0, ey = 0;
    at(angs, sx, sy);
    at(ange, ex, ey);
    // The sampling pitch is one degree (π/180).
    double pitch = 0.0174532925199433;
    // When start and end points coincide the ellipse is whole. It is then sampled from 0 to 2π at
    // the coarser pitch of π/8.
    if (std::fabs(sx - ex) <= 0.00001 && std::fabs(sy - ey) <= 0.00001) {
        pitch = 0.3926990816987242;
        angs = 0;
        ange = PI2;
    } else if (ange < angs) {
        ange += PI2;
    }
    POLY_POINT_BUFFER_INIT();
    double par = angs;
    // At most 401 points are sampled. The loop stops once par passes ange, so the last sampled
    // point can fall short of the end.
    for (int i = 0; i <= 400 && par <= ange; ++i, par += pitch) {
        double x = 0, y = 0;
        at(par, x, y);
        POLY_POINT_BUFFER_PUT({x, y, z0, 0});
    }
    // When the last sample falls short of ange by more than 0.00001, the exact end point is added.
    // The arc therefore always ends where it should.
    if (ange - (par - pitch) > 0.00001) {
        double x = 0, y = 0;
        at(ange, x, y);
        POLY_POINT_BUFFER_PUT({x, y, z0, 0});
    }
}

namespace {

// An ELLIPSE: a circle or an arc when its axes are equal, else its points.
bool EllipseShape(shape_rec& shap, int16_t lay) {
    auto P = [](int16_t c) { return GET_PARA_REAL(c); };
    NURBS_INIT();
    // LEN1 is the length of the major-axis vector (11, 21). LEN2 is that length times the ratio in
    // group 40. Example: a vector (3, 4) with ratio 0.5 gives 5 and 2.5.
    const double LEN1 = std::hypot(P(11), P(21)), LEN2 = LEN1 * P(40);
    // A ratio of 1 makes the ellipse a circle, so the draft's circle or arc is used instead of
    // points.
    if (std::fabs(P(40) - 1) < 0.00001) {
        double angs = P(41), ange = P(42);
        ANGLEHOSEI(angs);
        ANGLEHOSEI(ange);
        const double lo = std::min(angs, ange), hi = std::max(angs, ange);
        // Equal parameters, or a span from 0 to 2π, give a whole circle.
        if (std::fabs(ange - angs) < 0.00001 || (std::fabs(lo) < 0.00001 && std::fabs(hi - PI2) < 0.00001)) {
            shap.prm_kind = PKD_Circle;
            LKIND_GET(PKD_Circle, lay, shap.circle.lt);
            double x = P(10), y = P(20), z = P(30), R = LEN1;
            if (SH.GINSERTFLG) {
                INSERT_TRAN_POINT(x, y, z);
                INSERT_TRAN_LENGTH(R);
            }
            // The object transform applies here only when the last polyline left POLY_OBJ_FLG on.
            if (SH.POLY_OBJ_FLG) OCS_TO_WCS(x, y, z);
            shap.circle.X = x;
            shap.circle.y = y;
            shap.circle.R = R;
            return true;
        }
        shap.prm_kind = PKD_Arch;
        LKIND_GET(PKD_Arch, lay, shap.arc.lt);
        const double cx = P(10), cy = P(20);
        // Start, middle and end are all turned from the major-axis end point. The parameters
        // therefore count from the major axis, not from the x axis.
        double sx = cx + P(11), sy = cy + P(21);
        GM_PLOT(cx, cy, sx, sy, angs);
        double tx = sx, ty = sy, ex = cx + P(11), ey = cy + P(21);
        // LEN1 is a length, so it is never negative. The middle is taken counter-clockwise unless
        // LEN1 is zero.
        GM_PLOT(cx, cy, tx, ty, ARC_CNT2_MID_CALC(LEN1 > 0, angs, ange));
        GM_PLOT(cx, cy, ex, ey, ange);
        double zs = P(30), zt = zs, ze = zs;
        InsOcs(sx, sy, zs, SH.POLY_OBJ_FLG);
        InsOcs(tx, ty, zt, SH.POLY_OBJ_FLG);
        InsOcs(ex, ey, ze, SH.POLY_OBJ_FLG);
        shap.arc.xs = sx;
        shap.arc.ys = sy;
        shap.arc.xt = tx;
        shap.arc.yt = ty;
        shap.arc.xe = ex;
        shap.arc.ye = ey;
        return true;
    }
    const double ang = P_ATAN(P(11), P(21));
    // With extrusion z equal to -1, the parameters are negated and swapped so the sweep keeps its
    // direction. Example: 41 = 0.5, 42 = 1.0 gives start -1.0 and end -0.5.
    const bool down = std::fabs(-1 - P(230)) < 0.00001;
    DAENPOINTMAKE2(P(10), P(20), P(30), LEN1, LEN2, ang, down ? -P(42) : P(41), down ? -P(41) : P(42));
    shap.prm_kind = PKD_CONTA;
    LKIND_GET(PKD_CONTA, lay, shap.conta.lt);
    // DAENPOINTMAKE2 works in the entity's own coordinates, so the points are carried through the
    // transforms afterwards.
    PointsOfTable(SH.POLY_OBJ_FLG);
    return true;
}

}  // namespace

// Copies into local doubles and back with memcpy, so a record field is read and written bytewise
// whatever its alignment.
void TRAN_POINT_AT(DBCB& cb, void* x, void* y) {
    double a = 0, b = 0;
    std::memcpy(&a, x, sizeof a);
    std::memcpy(&b, y, sizeof b);
    TRAN_POINT(cb, a, b);
    std::memcpy(x, &a, sizeof a);
    std::memcpy(y, &b, sizeof b);
}

void TRAN_LENGTH_AT(DBCB& cb, void* v) {
    double a = 0;
    std::memcpy(&a, v, sizeof a);
    TRAN_LENGTH(cb, a);
    std::memcpy(v, &a, sizeof a);
}

void TRAN_ANGLE_AT(DBCB& cb, void* v) {
    double a = 0;
    std::memcpy(&a, v, sizeof a);
    TRAN_ANGLE(cb, a);
    std::memcpy(v, &a, sizeof a);
}

void BEGIN_INSERT_SHAPE() {
    // Takes the extrusion of the INSERT still in the buffer. It must run before a block's entities
    // replace those groups.
    OCS_MATRIX_SET(GET_PARA_REAL(210), GET_PARA_REAL(220), GET_PARA_REAL(230));
    SH.GINSERTFLG = true;
}

void END_INSERT_SHAPE() {
    OCS_MATRIX_RESET();
    SH.GINSERTFLG = false;
}

void BEGIN_VERTEX_SHAPE() {
    // Inside an INSERT the matrix already set is kept. Otherwise the polyline's own extrusion is
    // used when POLY_OBJ_FLG is on, and none when it is off.
    if (SH.GINSERTFLG) return;
    if (SH.POLY_OBJ_FLG)
        OCS_MATRIX_SET(GET_PARA_REAL(210), GET_PARA_REAL(220), GET_PARA_REAL(230));
    else
        OCS_MATRIX_RESET();
}

void END_VERTEX_SHAPE() { OCS_MATRIX_RESET(); }

void ANGLEHOSEI(double& angle) {
    angle = DXFIN_ANGLE_REDUCE(angle);
    // After reduction, a value at or above 2π + 0.00001 is wrapped back once.
    if (angle >= PI2 + 0.00001) angle -= PI2;
}

void ARCTODIMCHANGE_SET(bool on) { SH.ARCTODIMCHANGE = on; }

// Clears the record, then returns false for an unknown kind or for a layer below 0 or a pen of 0
// or less. Otherwise it fills the record, and for some kinds the point or fill table, in world
// coordinates; ENTITY_SHAPE_PUT then applies the drawing transform.
bool GET_PARAM_BUFF_SHAPE(DBCB& dbcb, entity_kind entity, shape_rec& shap) {
    std::memset(&shap, 0, sizeof shap);
    if (entity == ENTITY_OTHER) return false;
    int16_t lay = 0, pen = 0;
    LAYPEN_GET(false, lay, pen);
    if (lay < 0 || pen <= 0) return false;
    shap.head.layno = lay;
    shap.head.penno = pen;
    // The entity's own extrusion (210, 220, 230) becomes the object transform for InsOcs and
    // OCS_TO_WCS below.
    OCS_MATRIX_SET(GET_PARA_REAL(210), GET_PARA_REAL(220), GET_PARA_REAL(230));
    auto P = [](int16_t c) { return GET_PARA_REAL(c); };
    auto lt = [&](int16_t pkd, ltype& t) { LKIND_GET(pkd, lay, t); };
    // The draft's circle at the entity's centre (10, 20, 30) with radius R.
    auto circle_of = [&](double R) {
        shap.prm_kind = PKD_Circle;
        lt(PKD_Circle, shap.circle.lt);
        double x = P(10), y = P(20), z = P(30);
        if (SH.GINSERTFLG) {
            INSERT_TRAN_POINT(x, y, z);
            INSERT_TRAN_LENGTH(R);
        }
        OCS_TO_WCS(x, y, z);
        shap.circle.X = x;
        shap.circle.y = y;
        shap.circle.R = R;
        return true;
    };
    switch (entity) {
        // A point has no line type and keeps only x and y.
        case dxfent::POINT: {
            shap.prm_kind = PKD_Point;
            double x = P(10), y = P(20), z = P(30);
            InsOcs(x, y, z);
            shap.point.X = x;
            shap.point.y = y;
            return true;
        }
        case line: {
            shap.prm_kind = PKD_Line;
            lt(PKD_Line, shap.line.lt);
            double xs = P(10), ys = P(20), zs = P(30), xe = P(11), ye = P(21), ze = P(31);
            InsOcs(xs, ys, zs);
            InsOcs(xe, ye, ze);
            shap.line.xs = xs;
            shap.line.ys = ys;
            shap.line.xe = xe;
            shap.line.ye = ye;
            return true;
        }
        case arc: {
            // The sweep is classed from the degrees in 50 and 51. No sweep drops the arc with a
            // log entry.
            const arc_sweep sweep = DXF_ARC_SWEEP(P(50), P(51));
            if (sweep == arc_sweep::none) {
                DXFIN_CAP_REACHED("ARCs whose start and end angles are alike are left out");
                return false;
            }
            if (sweep == arc_sweep::whole && !SH.ARCTODIMCHANGE) {
                // A whole turn is the draft's circle.
                return circle_of(std::fabs(P(40)));
            }
            shap.prm_kind = PKD_Arch;
            lt(PKD_Arch, shap.arc.lt);
            const double cx = P(10), cy = P(20), z = P(30), R = P(40);
            // Degrees become radians before reduction. Example: 90 becomes π/2.
            const double angs = DXFIN_ANGLE_REDUCE(P(50) / 180.0 * PI);
            const double ange = DXFIN_ANGLE_REDUCE(P(51) / 180.0 * PI);
            // Start and end both begin at (cx + |R|, cy) and are turned by their angles about the
            // centre. The middle is turned on from the rotated start by half the sweep.
            double sx = cx + std::fabs(R), sy = cy, ex = sx, ey = sy;
            GM_PLOT(cx, cy, sx, sy, angs);
            double tx = sx, ty = sy;
            // A negative radius flips the middle to the other side, so the arc runs clockwise
            // through it.
            GM_PLOT(cx, cy, tx, ty, ARC_CNT2_MID_CALC(R > 0, angs, ange));
            GM_PLOT(cx, cy, ex, ey, ange);
            double zs = z, zt = z, ze = z;
            InsOcs(sx, sy, zs);
            InsOcs(tx, ty, zt);
            InsOcs(ex, ey, ze);
            shap.arc.xs = sx;
            shap.arc.ys = sy;
            shap.arc.xt = tx;
            shap.arc.yt = ty;
            shap.arc.xe = ex;
            shap.arc.ye = ey;
            return true;
        }
        case circle:
            return circle_of(P(40));
        case LWPOLYLINE:
        case POLYLINE: {
            // A POLYLINE's primitive kind comes from GET_POLY_TYPE. An LWPOLYLINE is always a
            // plain PKD_POLY.
            const int16_t kind = entity == POLYLINE ? GET_POLY_TYPE() : int16_t{PKD_POLY};
            const int16_t p70 = GET_PARA_INT(70);
            // The object transform applies to every LWPOLYLINE and to a POLYLINE unless group 70
            // equals 32 or 64 exactly.
            SH.POLY_OBJ_FLG = entity == LWPOLYLINE || !(p70 == 32 || p70 == 64);
            shap.prm_kind = kind;
            lt(kind, shap.poly.lt);
            if (kind == PKD_POLY) {
                // Plain polylines are written with ink and pattern 1.
                shap.poly.inkno = 1;
                shap.poly.ppat = 1;
            }
            PointsOfTable(SH.POLY_OBJ_FLG);
            // The polyface copy is taken after both transforms, so its
            // outlines land where the points do.
            if (p70 == 64) POINTBUFFERSUBCOPY();
            return true;
        }
        case MLINE:
            // A non-zero MLINE condition keeps multilines out of the draft.
            if (GETENTITIEDXFINJOKEN(_MLINE) != 0) return false;
            shap.prm_kind = PKD_POLY;
            lt(PKD_POLY, shap.poly.lt);
            shap.poly.inkno = 1;
            shap.poly.ppat = 1;
            PointsOfTable(SH.POLY_OBJ_FLG);
            return true;
        case LEADER: {
            // A leader needs at least two points.
            if (POLY_POINT_BUFFER_MAX() <= 1) return false;
            shap.prm_kind = PKD_PCLine;
            lt(PKD_PCLine, shap.dragline.lt);
            dim_mode_rec dim;
            GETDIMENSIONDXFINJOKEN(dim);
            // The arrow kind and size are taken from the dimension conditions.
            shap.dragline.arwk = dim.mode1.dim_arrow.arw_kind;
            shap.dragline.arws = dim.mode1.dim_arrow.arw_size;
            shap.dragline.arwp = 1;
            PointsOfTable(SH.POLY_OBJ_FLG);
            return true;
        }
        case RAY:
        case XLINE: {
            shap.prm_kind = PKD_Line;
            lt(PKD_Line, shap.line.lt);
            double sx = P(10), sy = P(20), sz = P(30);
            // The far point is formed first, so that the insert transform
            // moves both points and not the direction.
            double ex = sx + P(11), ey = sy + P(21), ez = sz + P(31);
            InsOcs(sx, sy, sz);
            InsOcs(ex, ey, ez);
            // The line is cut at, or carried out to, the drawing extents. No crossing means
            // nothing is drawn.
            if (!LINEEDGEEDIT(entity == RAY, sx, sy, ex, ey)) return false;
            shap.line.xs = sx;
            shap.line.ys = sy;
            shap.line.xe = ex;
            shap.line.ye = ey;
            return true;
        }
        case TRACE:
        case SOLID: {
            // Only TRACE reads its condition. A SOLID is always filled.
            const int8_t opt = entity == TRACE ? GETENTITIEDXFINJOKEN(_TRACE) : 0;
            double c[4][3];
            // The four corners come from groups 10–13, 20–23 and 30–33.
            for (int i = 0; i < 4; ++i) {
                c[i][0] = P(static_cast<int16_t>(10 + i));
                c[i][1] = P(static_cast<int16_t>(20 + i));
                c[i][2] = P(static_cast<int16_t>(30 + i));
            }
            // Whether the last two corners meet is judged on the raw corners, before any
            // transform.
            const bool same23 = GSAM_PNT(c[2][0], c[2][1], c[3][0], c[3][1]);
            for (auto& p : c) InsOcs(p[0], p[1], p[2]);
            if (opt != 1 && opt != 2) {
                // A filled quadrilateral (a triangle when its last two
                // corners meet): one loop of line edges c0, c1, c3, c2.
                LAYPEN_GET(true, lay, pen);
                if (lay < 0 || pen <= 0) return false;
                shap.head.layno = lay;
                shap.head.penno = pen;
                shap.prm_kind = PKD_FILL;
                LKIND_GET(PKD_FILL, lay, shap.poly.lt);
                shap.poly.inkno = pen;
                shap.poly.ppat = 1;
                FILL_BUFF_INIT();
                FILL_BUFF_PUT_START();
                // The edges are 0→1, 1→3, 3→2 and 2→0. When corners 2 and 3 meet, the step to 3 is
                // skipped and the triangle 0→1, 1→2, 2→0 remains.
                const int order[] = {0, 1, 3, 2, 0};
                int from = 0;
                for (int k = 1; k < 5; ++k) {
                    const int to = order[k];
                    if (to == 3 && same23) continue;
                    dxfin_fill::dxf_edge e;
                    e.pkd = PKD_Line;
                    e.lxs = c[from][0];
                    e.lys = c[from][1];
                    e.lzs = c[from][2];
                    e.lxe = c[to][0];
                    e.lye = c[to][1];
                    e.lze = c[to][2];
                    DXFFILLBUUFERPUT(e);
                    from = to;
                }
                return true;
            }
            // Condition 2 draws the trace's centre line. Example: corners (0,0), (0,2), (10,0),
            // (10,2) give the line (0,1)–(10,1).
            if (opt == 2) {
                shap.prm_kind = PKD_Line;
                lt(PKD_Line, shap.line.lt);
                shap.line.xs = (c[0][0] + c[1][0]) / 2;
                shap.line.ys = (c[0][1] + c[1][1]) / 2;
                shap.line.xe = (c[2][0] + c[3][0]) / 2;
                shap.line.ye = (c[2][1] + c[3][1]) / 2;
                return true;
            }
            // Condition 1 draws the outline as a polyline, in the same corner order as the fill.
            shap.prm_kind = PKD_POLY;
            lt(PKD_POLY, shap.poly.lt);
            shap.poly.inkno = 1;
            shap.poly.ppat = 1;
            POLY_POINT_BUFFER_INIT();
            for (int i : {0, 1, 3, 2}) {
                if (i == 3 && same23) continue;
                POLY_POINT_BUFFER_PUT({c[i][0], c[i][1], c[i][2], 0});
            }
            // Group 70 is set to 1, DXF's closed-polyline bit, so the outline is drawn closed.
            PARAM_BUFF_PUT(70, "1");
            return true;
        }
        case insert: {
            // Only INSERTs of composite-string blocks reach here. Their point and text come from
            // the INSERT's groups, and the text waits in CSTRMOJI.
            shap.prm_kind = PKD_CSTRING;
            std::string font, moji;
            double x = 0, y = 0, size = 0, ang = 0;
            CSTRINGINFOGET(x, y, size, ang, font, moji);
            shap.cstring.X = x;
            shap.cstring.y = y;
            shap.cstring.size = size;
            shap.cstring.ang = ang;
            CSTRMOJI = moji;
            double h = 1, a = 1;
            bool tate = false, tfnt = false;
            // Only the font number is kept. The height, aspect and direction outputs are dropped.
            FONT_GET(font, shap.cstring.font, h, a, tate, tfnt);
            return true;
        }
        case TXT:
            return TEXT_SHAPE_BUILD(dbcb, SH.GINSERTFLG, shap);
        case MTEXT:
            return MTEXT_SHAPE_BUILD(dbcb, SH.GINSERTFLG, shap);
        case DIMENSION: {
            // A DIMENSION writes nothing here. Its text and points are parked by DIMENSDATAPUT,
            // and ENTITY_SHAPE_PUT draws them through DIMENSIONPRIMITIVEPUT.
            shap.prm_kind = PKD_SZLine;
            lt(PKD_SZLine, shap.measure.lt);
            std::string font, moji;
            double size = 0;
            bool mtext = false;
            DIMENSTEXTINFOGET(font, size, moji, &mtext);
            // Without a text in its block, a text of its own that is no
            // measurement placeholder stands (written as an MTEXT's).
            if (moji.empty() && GET_PARA_STR(1).find("<>") == std::string::npos) {
                moji = GET_PARA_STR(1);
                mtext = true;
            }
            // MTEXT-style text has its formatting removed. Plain text goes through DXF_STR_CHANGE,
            // whose four outputs are dropped.
            if (mtext) {
                int16_t arange = 0;
                MULTITEXTSEP(moji, arange);
            } else {
                int16_t os = 0, oe = 0, us = 0, ue = 0;
                DXF_STR_CHANGE(moji, os, oe, us, ue);
            }
            // The text is cut where strsrv::CutPoint places the 80-byte limit.
            moji.resize(strsrv::CutPoint(moji, 80));
            int16_t f = 0;
            double h = 1, a = 1;
            bool tate = false, tfnt = false;
            FONT_GET(font, f, h, a, tate, tfnt);
            double xy[7][2];
            // The seven definition points are groups 10–16 and 20–26.
            for (int i = 0; i < 7; ++i) {
                xy[i][0] = P(static_cast<int16_t>(10 + i));
                xy[i][1] = P(static_cast<int16_t>(20 + i));
            }
            DIMENSDATAPUT(GET_PARA_INT(70), xy, P(50) / 180.0 * PI, f, size, moji);
            return true;
        }
        case ELLIPSE:
            return EllipseShape(shap, lay);
        case SPLINE:
            shap.prm_kind = PKD_CONTA;
            lt(PKD_CONTA, shap.conta.lt);
            // When the spline can be written as a NURBS, its control points are transformed in
            // place. Otherwise the fitted points in the point table are transformed.
            if (CHECK_CAN_WRITE_NURBS()) {
                for (int16_t i = 1; i <= GET_NURBS_CTL_POINT_MAX(); ++i) {
                    double x = 0, y = 0, z = 0;
                    GET_NURBS_CTL_POINT(i, x, y, z);
                    InsOcs(x, y, z, SH.POLY_OBJ_FLG);
                    PUT_NURBS_CTL_POINT(i, x, y, z);
                }
            } else {
                PointsOfTable(SH.POLY_OBJ_FLG);
            }
            return true;
        case hatch: {
            // A HATCH with no boundary edges is not drawn.
            if (FILL_BUFF_CNT() <= 0) return false;
            // The edges are taken to world before the layer test, so a refused hatch has still
            // transformed its buffer.
            TRAN_FILL_OBJ_TO_WLD();
            LAYPEN_GET(true, lay, pen);
            if (lay < 0 || pen <= 0) return false;
            shap.head.layno = lay;
            shap.head.penno = pen;
            shap.prm_kind = PKD_FILL;
            LKIND_GET(PKD_FILL, lay, shap.poly.lt);
            shap.poly.inkno = pen;
            int16_t pattern = 1;
            // The fill pattern comes from the hatch conditions, defaulting to 1.
            GETDXFINJOKENHATCH(pattern);
            shap.poly.ppat = pattern;
            // Group 70 is the solid-fill flag: a hatch of lines (a pattern)
            // becomes the same filled area.
            if ((GET_PARA_INT(70) & 1) == 0) DXFIN_CAP_REACHED("pattern hatches are read as solid fills");
            return true;
        }
        default:
            return false;
    }
}

namespace {

// Streams 16-byte points into chunks of at most 2,048 bytes, at most 1,000
// points a primitive; a new primitive starts with the last point of the one
// before.
struct point_stream {
    // The chunk is not cleared first: only the bytes put into it are written.
    point_stream(DBCB& c, const shape_rec& r) : cb(c), rec(r) {}
    // The header record and its device are held by reference, so the record must outlive the
    // stream.
    DBCB& cb;
    const shape_rec& rec;
    // Holds 128 points. It is flushed when full, so a list of any length goes out in pieces.
    char chunk[PUT_REST_SIZE];
    int32_t used = 0;
    int32_t in_prim = 0;
    double lx = 0, ly = 0;
    // A full chunk is flushed first. At 1,000 points the primitive is closed, its header written
    // again and the last point repeated, so the pieces join. Example: 1,001 points give primitives
    // of points 1–1000 and 1000–1001.
    void Add(double x, double y) {
        if (used + 16 > PUT_REST_SIZE || in_prim >= POLY_POINT_MAX) {
            DB_PUT(cb, chunk, used);
            used = 0;
            if (in_prim >= POLY_POINT_MAX) {
                DB_SKP(cb);
                DB_WRITE_EX(cb, rec);
                in_prim = 0;
                Put(lx, ly);
            }
        }
        Put(x, y);
    }
    // Put checks no limits, so callers use it directly only for a few points.
    void Put(double x, double y) {
        const double p[2] = {x, y};
        std::memcpy(chunk + used, p, 16);
        used += 16;
        ++in_prim;
        lx = x;
        ly = y;
    }
    // Flushes what is left. The caller still closes the record with DB_SKP.
    void End() {
        if (used > 0) DB_PUT(cb, chunk, used);
        used = 0;
    }
};

// Only x and y are tested, as only they are written.
bool TablePointsFinite() {
    const int32_t n = POLY_POINT_BUFFER_MAX();
    for (int32_t i = 1; i <= n; ++i) {
        vertex_rec p;
        POLY_POINT_BUFFER_GET(i, p);
        if (!Finite({p.X, p.y})) {
            DXFIN_CAP_REACHED("a record with a non-finite value is not written");
            return false;
        }
    }
    return true;
}

// Whether the polyline in the point table, on the DXF layer `dxf_layer`, is
// the paper frame the reader drew already (its points as they would be
// written).
bool FrameAgain(DBCB& cb, const shape_rec& rec, int32_t n, std::string_view dxf_layer) {
    // Only a polyline of four or five points can be the frame. Its points are transformed and
    // consecutive duplicates are dropped.
    if (n < 4 || n > 5) return false;
    std::vector<std::array<double, 2>> pts;
    for (int32_t i = 1; i <= n; ++i) {
        vertex_rec p;
        POLY_POINT_BUFFER_GET(i, p);
        double x = p.X, y = p.y;
        TRAN_POINT(cb, x, y);
        if (!pts.empty() && GSAM_PNT(pts.back()[0], pts.back()[1], x, y)) continue;
        pts.push_back({x, y});
    }
    // A closed polyline whose ends differ is closed explicitly before the comparison.
    if (POLY_CLOSED() && LINE_OK(pts.front()[0], pts.front()[1], pts.back()[0], pts.back()[1]))
        pts.push_back(pts.front());
    return DXFIN_FRAME_AGAIN(dxf_layer, rec.poly.h.penno, rec.poly.lt.lno, pts);
}

void PolylinePut(DBCB& cb, shape_rec& rec, bool arcchg) {
    // The DXF layer the entity names, from which its draft layer came.
    const std::string dxf_layer = GET_PARA_STR(8);
    BEGIN_VERTEX_SHAPE();
    bool loop = true;
    // A mesh is drawn piece by piece. POINTBUFFERMESHCALCSET loads each next piece into the point
    // table, and the loop runs once more for each piece.
    const bool mesh = POINTBUFFERKINDGET();
    if (mesh) loop = POINTBUFFERMESHCALCSET();
    while (loop) {
        // The points are already carried through the insert transform: the
        // near-point test applies only the drawing transform.
        if (POLY_ARCH_ARI()) {
            if (TablePointsFinite())
                POLY_BULGE_SHAPE_PUT(cb, rec.poly.h.layno, rec.poly.h.penno, rec.poly.lt, arcchg ? -1 : 1,
                                     POLY_CLOSED());
        } else if (TablePointsFinite() && POLY_SHAPE_OK(cb, false)) {
            const int32_t n = POLY_POINT_BUFFER_MAX();
            vertex_rec p;
            // A polyline that repeats the frame the reader drew is written nothing.
            if (FrameAgain(cb, rec, n, dxf_layer)) {
                // Drawn once, by the reader.
            } else if (n > 2) {
                DB_WRITE_EX(cb, rec);
                point_stream ps(cb, rec);
                double fx = 0, fy = 0;
                for (int32_t i = 1; i <= n; ++i) {
                    POLY_POINT_BUFFER_GET(i, p);
                    double x = p.X, y = p.y;
                    TRAN_POINT(cb, x, y);
                    // The first point is kept for closing the polyline. Later points equal to the
                    // last one written, after the drawing transform, are skipped.
                    if (i == 1) {
                        fx = x;
                        fy = y;
                    } else if (GSAM_PNT(ps.lx, ps.ly, x, y)) {
                        continue;
                    }
                    ps.Add(x, y);
                }
                if (POLY_CLOSED() && LINE_OK(fx, fy, ps.lx, ps.ly)) ps.Add(fx, fy);
                ps.End();
                DB_SKP(cb);
            } else {
                shape_rec l{};
                // The record is copied whole so its header, with layer, pen and drawing number,
                // carries over to the line.
                std::memcpy(&l, &rec, sizeof rec);
                l.prm_kind = PKD_Line;
                l.line.lt = rec.poly.lt;
                POLY_POINT_BUFFER_GET(1, p);
                l.line.xs = p.X;
                l.line.ys = p.y;
                POLY_POINT_BUFFER_GET(2, p);
                l.line.xe = p.X;
                l.line.ye = p.y;
                TRAN_POINT_AT(cb, &l.line.xs, &l.line.ys);
                TRAN_POINT_AT(cb, &l.line.xe, &l.line.ye);
                WriteRecord(cb, l);
            }
        }
        loop = false;
        if (mesh) {
            POLY_POINT_BUFFER_INIT();
            loop = POINTBUFFERMESHCALCSET();
        }
    }
    END_VERTEX_SHAPE();
}

void LeaderPut(DBCB& cb, shape_rec& rec) {
    BEGIN_VERTEX_SHAPE();
    // The point table is settled first, so the count below includes what POLY_LEADER_HOOK_CALC
    // leaves there.
    POLY_LEADER_HOOK_CALC();
    if (TablePointsFinite() && POLY_SHAPE_OK(cb, false)) {
        const int32_t n = POLY_POINT_BUFFER_MAX();
        vertex_rec p;
        DB_WRITE_EX(cb, rec);
        point_stream ps(cb, rec);
        // The leader primitive takes at most three points, so it never needs more than one chunk.
        for (int32_t i = 1; i <= std::min<int32_t>(n, 3); ++i) {
            POLY_POINT_BUFFER_GET(i, p);
            TRAN_POINT(cb, p.X, p.y);
            ps.Put(p.X, p.y);
        }
        ps.End();
        DB_SKP(cb);
        // Points from the third on go into a plain polyline with the same header and line type.
        // Example: five points give a leader through 1–3 and a polyline through 3–5.
        if (n > 3) {
            shape_rec poly{};
            poly.poly.h = rec.dragline.h;
            poly.prm_kind = PKD_POLY;
            poly.poly.lt = rec.dragline.lt;
            poly.poly.inkno = 1;
            poly.poly.ppat = 1;
            DB_WRITE_EX(cb, poly);
            point_stream pp(cb, poly);
            for (int32_t i = 3; i <= n; ++i) {
                POLY_POINT_BUFFER_GET(i, p);
                TRAN_POINT(cb, p.X, p.y);
                pp.Add(p.X, p.y);
            }
            pp.End();
            DB_SKP(cb);
        }
    }
    END_VERTEX_SHAPE();
}

bool FillLoopFinite(int16_t first, int16_t count) {
    for (int16_t i = first; i < first + count; ++i) {
        dxfin_fill::fill3d_rec e;
        // An edge that cannot be read also rejects the whole loop, without a log entry.
        if (!FILL_BUFF_GET(i, e)) return false;
        bool ok = true;
        switch (e.bound_kind) {
            case PKD_Line:
                ok = Finite({e.line.lxs, e.line.lys, e.line.lxe, e.line.lye});
                break;
            case PKD_Arch:
                ok = Finite({e.arc.axs, e.arc.ays, e.arc.axt, e.arc.ayt, e.arc.axe, e.arc.aye});
                break;
            case PKD_Circle:
                ok = Finite({e.circle.cxc, e.circle.cyc, e.circle.cr});
                break;
            default:
                break;
        }
        if (!ok) {
            DXFIN_CAP_REACHED("a record with a non-finite value is not written");
            return false;
        }
    }
    return true;
}

// The box of one boundary loop (edges cnt to cnt + cmax - 1): circles by
// their centre and radius, lines by their ends, arcs by their ends and the
// axis extremes they pass.
struct loop_box {
    // The box starts inverted, so the first point added sets both bounds. An empty loop keeps min
    // above max.
    double xmin = 99999999999.99991, ymin = 99999999999.99991;
    double xmax = -99999999999.99991, ymax = -99999999999.99991;
    // Whether `o` lies inside this box and is not the same box.
    bool Holds(const loop_box& o) const {
        // Equal boxes do not hold each other, so two loops with the same box are never taken as
        // island and outer loop.
        return o.xmin >= xmin && o.xmax <= xmax && o.ymin >= ymin && o.ymax <= ymax &&
               (o.xmin > xmin || o.xmax < xmax || o.ymin > ymin || o.ymax < ymax);
    }
};

// A fill arc's circle and its counter-clockwise span a1..a3 (a3 >= a1), from
// its three points; false when they give no circle.
bool ArcCircle(const dxfin_fill::fill3d_rec& e, double& cx, double& cy, double& r, double& a1, double& a3) {
    const auto& a = e.arc;
    double len = 0;
    bool ok = false;
    // GM_ARC3 gives a signed radius. A negative one means the three points run clockwise, and
    // swapping the angles turns the span counter-clockwise.
    GM_ARC3(a.axs, a.ays, a.axt, a.ayt, a.axe, a.aye, cx, cy, r, a1, a3, len, ok);
    if (!ok) return false;
    if (r < 0) {
        r = -r;
        std::swap(a1, a3);
    }
    a1 = DXFIN_ANGLE_REDUCE(a1);
    a3 = DXFIN_ANGLE_REDUCE(a3);
    // Example: a1 at 350° and a3 at 10° becomes the span 350° to 370°.
    if (a1 > a3) a3 += PI2;
    return true;
}

loop_box LoopBox(int16_t cnt, int16_t cmax) {
    loop_box b;
    double &xmin = b.xmin, &ymin = b.ymin, &xmax = b.xmax, &ymax = b.ymax;
    auto add = [&](double x, double y) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    };
    for (int16_t i = cnt; i < cnt + cmax; ++i) {
        dxfin_fill::fill3d_rec e;
        if (!FILL_BUFF_GET(i, e)) continue;
        if (e.bound_kind == PKD_Circle) {
            const double r = std::fabs(e.circle.cr);
            add(e.circle.cxc - r, e.circle.cyc - r);
            add(e.circle.cxc + r, e.circle.cyc + r);
        } else if (e.bound_kind == PKD_Line) {
            add(e.line.lxs, e.line.lys);
            add(e.line.lxe, e.line.lye);
        } else if (e.bound_kind == PKD_Arch) {
            const auto& a = e.arc;
            add(a.axs, a.ays);
            add(a.axe, a.aye);
            double cx = 0, cy = 0, r = 0, a1 = 0, a3 = 0;
            // Three points that give no circle are boxed by their middle point instead.
            if (!ArcCircle(e, cx, cy, r, a1, a3)) {
                add(a.axt, a.ayt);
                continue;
            }
            // k counts the multiples of π/2 after a1 up to a3, each an axis extreme the arc
            // passes. Example: a1 0.2 and a3 3.5 add the top (k 1) and the left (k 2).
            const int k0 = static_cast<int>(a1 / (PI / 2)) + 1, k1 = static_cast<int>(a3 / (PI / 2));
            for (int k = k0; k <= k1; ++k) {
                switch (k % 4) {
                    case 0:
                        add(cx + r, cy);
                        break;
                    case 1:
                        add(cx, cy + r);
                        break;
                    case 2:
                        add(cx - r, cy);
                        break;
                    default:
                        add(cx, cy - r);
                        break;
                }
            }
        }
    }
    return b;
}

// One boundary loop as the island test sees it: its box, its edges as
// straight pieces (arcs and circles in chords of at most 1/64 of a turn)
// and points of it (the ends and middles of its edges, the four extremes of
// a circle).
struct loop_shape {
    loop_box box;
    int16_t first = 0, count = 0;
    std::vector<std::array<double, 4>> pieces;
    std::vector<std::array<double, 2>> points;
};

loop_shape LoopShape(int16_t first, int16_t count) {
    loop_shape l;
    l.box = LoopBox(first, count);
    l.first = first;
    l.count = count;
    auto chords = [&l](double cx, double cy, double r, double a1, double a3) {
        // The chord count is the sweep over 2π/64, rounded up, and at least one. A quarter turn
        // gives 16 chords and a circle 64.
        const int n = std::max(1, static_cast<int>(std::ceil((a3 - a1) / (PI2 / 64))));
        double px = cx + r * std::cos(a1), py = cy + r * std::sin(a1);
        for (int k = 1; k <= n; ++k) {
            const double a = a1 + (a3 - a1) * k / n;
            const double qx = cx + r * std::cos(a), qy = cy + r * std::sin(a);
            l.pieces.push_back({px, py, qx, qy});
            px = qx;
            py = qy;
        }
    };
    for (int16_t i = first; i < first + count; ++i) {
        dxfin_fill::fill3d_rec e;
        if (!FILL_BUFF_GET(i, e)) continue;
        if (e.bound_kind == PKD_Line) {
            const auto& n = e.line;
            l.pieces.push_back({n.lxs, n.lys, n.lxe, n.lye});
            // A line gives its start and middle points. Its end is the next edge's start.
            l.points.push_back({n.lxs, n.lys});
            l.points.push_back({(n.lxs + n.lxe) / 2, (n.lys + n.lye) / 2});
        } else if (e.bound_kind == PKD_Arch) {
            const auto& a = e.arc;
            l.points.push_back({a.axs, a.ays});
            l.points.push_back({a.axt, a.ayt});
            double cx = 0, cy = 0, r = 0, a1 = 0, a3 = 0;
            if (ArcCircle(e, cx, cy, r, a1, a3)) {
                chords(cx, cy, r, a1, a3);
            } else {
                // An arc without a circle is taken as two straight pieces through its middle
                // point.
                l.pieces.push_back({a.axs, a.ays, a.axt, a.ayt});
                l.pieces.push_back({a.axt, a.ayt, a.axe, a.aye});
            }
        } else if (e.bound_kind == PKD_Circle) {
            const auto& c = e.circle;
            const double r = std::fabs(c.cr);
            chords(c.cxc, c.cyc, r, 0, PI2);
            for (int k = 0; k < 4; ++k)
                l.points.push_back({c.cxc + r * std::cos(k * PI2 / 4), c.cyc + r * std::sin(k * PI2 / 4)});
        }
    }
    return l;
}

// Whether the point lies on the loop's outline, within the tolerance of
// points taken as one: on a line, on an arc's circle within its span, on a
// circle.
bool OnOutline(const loop_shape& l, double x, double y) {
    constexpr double TOL = 0.0001;
    for (int16_t i = l.first; i < l.first + l.count; ++i) {
        dxfin_fill::fill3d_rec e;
        if (!FILL_BUFF_GET(i, e)) continue;
        if (e.bound_kind == PKD_Line) {
            const auto& n = e.line;
            const double dx = n.lxe - n.lxs, dy = n.lye - n.lys, len2 = dx * dx + dy * dy;
            // The point is projected onto the segment with t clamped to 0..1. A zero-length line
            // is measured from its start.
            const double t =
                len2 > 0 ? std::clamp(((x - n.lxs) * dx + (y - n.lys) * dy) / len2, 0.0, 1.0) : 0.0;
            if (std::hypot(x - (n.lxs + t * dx), y - (n.lys + t * dy)) <= TOL) return true;
        } else if (e.bound_kind == PKD_Arch) {
            double cx = 0, cy = 0, r = 0, a1 = 0, a3 = 0;
            if (!ArcCircle(e, cx, cy, r, a1, a3)) continue;
            if (std::fabs(std::hypot(x - cx, y - cy) - r) > TOL) continue;
            double a = DXFIN_ANGLE_REDUCE(std::atan2(y - cy, x - cx));
            if (a < a1) a += PI2;
            // The slack is the angle that spans TOL along the circle. Example: r 1, a1 0 and a
            // point at angle -0.00005 wraps to near 2π, and a - 2π ≥ -0.0001 passes.
            const double slack = r > TOL ? TOL / r : PI2;
            if (a <= a3 + slack || a - PI2 >= a1 - slack) return true;
        } else if (e.bound_kind == PKD_Circle) {
            if (std::fabs(std::hypot(x - e.circle.cxc, y - e.circle.cyc) - std::fabs(e.circle.cr)) <= TOL)
                return true;
        }
    }
    return false;
}

// Whether the point lies inside the loop's outline: a ray to the right
// crosses its pieces an odd number of times.
bool InsideOutline(const loop_shape& l, double x, double y) {
    bool inside = false;
    for (const auto& p : l.pieces) {
        const double x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3];
        // Pieces that do not straddle the ray's height are skipped. Horizontal pieces never count,
        // and a shared vertex counts once.
        if ((y0 > y) == (y1 > y)) continue;
        if (x < x0 + (y - y0) * (x1 - x0) / (y1 - y0)) inside = !inside;
    }
    return inside;
}

// Islands of a fill: its loops that lie inside another loop, a point of
// them inside that loop's outline (not on it). Loops side by side (an
// L-shape and a square in its notch, as a hatch of several picked areas is
// stored) are no islands, though one's box holds the other. Each island is
// filled as a primitive of its own.
int IslandCount(const std::vector<std::array<int16_t, 2>>& edges) {
    std::vector<loop_box> boxes;
    for (const auto& [first, count] : edges) boxes.push_back(LoopBox(first, count));
    // Most fills have one loop, or loops apart: their outlines are not
    // looked at.
    bool held = false;
    // When no box holds another, no loop can be an island, and the costlier outline test is not
    // built.
    for (size_t i = 0; i < boxes.size() && !held; ++i)
        for (size_t j = 0; j < boxes.size() && !held; ++j) held = j != i && boxes[j].Holds(boxes[i]);
    if (!held) return 0;
    std::vector<loop_shape> loops;
    for (const auto& [first, count] : edges) loops.push_back(LoopShape(first, count));
    int n = 0;
    for (size_t i = 0; i < loops.size(); ++i) {
        // One point of loop i lying strictly inside loop j's outline, and not on it, is enough.
        // Each loop counts at most once, whatever number of loops hold it.
        const auto inside = [&](const loop_shape& outer) {
            for (const auto& p : loops[i].points)
                if (InsideOutline(outer, p[0], p[1]) && !OnOutline(outer, p[0], p[1])) return true;
            return false;
        };
        for (size_t j = 0; j < loops.size(); ++j)
            if (j != i && loops[j].box.Holds(loops[i].box) && inside(loops[j])) {
                ++n;
                break;
            }
    }
    return n;
}

// One boundary loop: its enclosing circle first, then every edge, each
// through the drawing transform as a 50-byte record.
void FILL_RECORD_PUT(DBCB& cb, int16_t cnt, int16_t cmax) {
    // The box is taken in world coordinates, before the drawing transform.
    const loop_box box = LoopBox(cnt, cmax);
    const double xmin = box.xmin, ymin = box.ymin, xmax = box.xmax, ymax = box.ymax;
    auto put = [&cb](dxfin_fill::fill3d_rec& e) {
        switch (e.bound_kind) {
            case PKD_Circle:
                TRAN_POINT(cb, e.circle.cxc, e.circle.cyc);
                TRAN_LENGTH(cb, e.circle.cr);
                break;
            case PKD_Line:
                TRAN_POINT(cb, e.line.lxs, e.line.lys);
                TRAN_POINT(cb, e.line.lxe, e.line.lye);
                break;
            case PKD_Arch:
                TRAN_POINT(cb, e.arc.axs, e.arc.ays);
                TRAN_POINT(cb, e.arc.axt, e.arc.ayt);
                TRAN_POINT(cb, e.arc.axe, e.arc.aye);
                break;
            default:
                // Edges of any other kind are not written.
                return;
        }
        fill_dat d{};
        MOVEFILL3D_TO_2D(e, d);
        DB_PUT(cb, &d, sizeof d);
    };
    dxfin_fill::fill3d_rec c{};
    c.bound_kind = PKD_Circle;
    // The enclosing circle sits at the box's centre with half its diagonal as radius. Example: a
    // box of 0..4 by 0..3 gives centre (2, 1.5) and radius 2.5.
    c.circle = {(xmin + xmax) / 2, (ymin + ymax) / 2, 0, std::hypot(xmax - xmin, ymax - ymin) / 2};
    put(c);
    for (int16_t i = cnt; i < cnt + cmax; ++i) {
        dxfin_fill::fill3d_rec e;
        if (FILL_BUFF_GET(i, e)) put(e);
    }
}

}  // namespace

// Builds the entity in world coordinates, then passes each kind through the drawing transform to
// its writer. The output check runs even when nothing was built.
void ENTITY_SHAPE_PUT(DBCB& cb, entity_kind entity, bool insflg, bool arcchg, int16_t& RTN) {
    shape_rec rec;
    if (GET_PARAM_BUFF_SHAPE(cb, entity, rec)) {
        rec.head.vfno = DXFIN_ZUBAN();
        // DB_EOF runs once before any record of the entity is written.
        DB_EOF(cb);
        switch (rec.prm_kind) {
            case PKD_Point:
                TRAN_POINT_AT(cb, &rec.point.X, &rec.point.y);
                WriteRecord(cb, rec);
                break;
            case PKD_Line:
                TRAN_POINT_AT(cb, &rec.line.xs, &rec.line.ys);
                TRAN_POINT_AT(cb, &rec.line.xe, &rec.line.ye);
                WriteRecord(cb, rec);
                break;
            case PKD_Arch:
                TRAN_POINT_AT(cb, &rec.arc.xs, &rec.arc.ys);
                TRAN_POINT_AT(cb, &rec.arc.xt, &rec.arc.yt);
                TRAN_POINT_AT(cb, &rec.arc.xe, &rec.arc.ye);
                // The arc keeps its header, line type and three transformed points, and becomes an
                // arc-dimension record with arrows from the dimension conditions.
                if (SH.ARCTODIMCHANGE) {
                    const shape_arc a = rec.arc;
                    dim_mode_rec dim;
                    GETDIMENSIONDXFINJOKEN(dim);
                    // The record is cleared first, so no arc field is left in the dimension record
                    // that shares its storage.
                    std::memset(&rec, 0, sizeof rec);
                    rec.ameasure.h = a.h;
                    rec.prm_kind = PKD_CSZLine;
                    rec.ameasure.lt = a.lt;
                    rec.ameasure.arwk = dim.mode1.dim_arrow.arw_kind;
                    rec.ameasure.arws = dim.mode1.dim_arrow.arw_size;
                    rec.ameasure.arwp = 3;
                    rec.ameasure.xs = a.xs;
                    rec.ameasure.ys = a.ys;
                    rec.ameasure.xt = a.xt;
                    rec.ameasure.yt = a.yt;
                    rec.ameasure.xe = a.xe;
                    rec.ameasure.ye = a.ye;
                }
                ArcChecked(entity, rec);
                WriteRecord(cb, rec);
                break;
            case PKD_Circle:
                TRAN_POINT_AT(cb, &rec.circle.X, &rec.circle.y);
                TRAN_LENGTH_AT(cb, &rec.circle.R);
                ArcChecked(entity, rec);
                WriteRecord(cb, rec);
                break;
            case PKD_POLY:
                PolylinePut(cb, rec, arcchg);
                break;
            case PKD_SZLine:
                // The parked dimension is drawn here. insflg tells it whether the DIMENSION came
                // from a block.
                DIMENSIONPRIMITIVEPUT(cb, rec.head.vfno, rec.head.layno, rec.head.penno, insflg);
                break;
            case PKD_CONTA: {
                std::vector<conta_point_rec> pts;
                BEGIN_VERTEX_SHAPE();
                if (CHECK_CAN_WRITE_NURBS())
                    SPLINE_PRIMITIVE_DBPUT_FROM_NURB(cb, pts, RTN);
                else
                    SPLINE_PRIMITIVE_DBPUT(cb, POLY_CLOSED(), pts);
                // A spline is written only with its points.
                if (!pts.empty()) {
                    DB_WRITE_EX(cb, rec);
                    DB_PUT(cb, pts.data(), static_cast<int32_t>(pts.size() * sizeof(conta_point_rec)));
                    DB_SKP(cb);
                }
                END_VERTEX_SHAPE();
                break;
            }
            case PKD_FILL: {
                // Only HATCH loops are collected for the island count. SOLID and TRACE fills have
                // one loop.
                std::vector<std::array<int16_t, 2>> loops;
                for (int16_t i = 1; i <= FILL_BUFF_INDEX(); ++i) {
                    int16_t first = 0, count = 0;
                    FILL_BUFF_INDEX_CNT(i, first, count);
                    // Each valid loop is written as a fill primitive of its own, with the same
                    // header. A loop with a bad index or a non-finite edge is passed over.
                    if (first <= 0 || count <= 0 || !FillLoopFinite(first, count)) continue;
                    DB_WRITE_EX(cb, rec);
                    FILL_RECORD_PUT(cb, first, count);
                    DB_SKP(cb);
                    if (entity == hatch) loops.push_back({first, count});
                }
                // The draft fills every loop: a hole of the hatch is painted.
                for (int n = IslandCount(loops); n > 0; --n)
                    DXFIN_CAP_REACHED("hatch islands are read as fills of their own");
                break;
            }
            case PKD_PCLine:
                LeaderPut(cb, rec);
                break;
            case PKD_STRING:
                STRING_CHAIN_PUT(cb, rec);
                break;
            case PKD_CSTRING: {
                // An empty text is written as one space, so the string record always has text.
                std::string text = CSTRMOJI.empty() ? std::string(" ") : CSTRMOJI;
                TRAN_POINT_AT(cb, &rec.cstring.X, &rec.cstring.y);
                TRAN_LENGTH_AT(cb, &rec.cstring.size);
                TRAN_ANGLE_AT(cb, &rec.cstring.ang);
                if (RecordFinite(rec) && DB_SHAPE_OK(rec)) {
                    DB_WRITE_EX(cb, rec);
                    DB_STR_WRITE(cb, text);
                    DB_SKP(cb);
                }
                break;
            }
            default:
                break;
        }
    }
    // Inside a block the object transform is left to the INSERT's calls. Elsewhere it is reset
    // after every entity.
    if (!insflg) OCS_MATRIX_RESET();
    DXFIN_OUTPUT_CHECK(cb, RTN);
}
