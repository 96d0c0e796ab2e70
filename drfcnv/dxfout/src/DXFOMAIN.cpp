// Module DXFOMAIN: the DXF writer's main flow. Loads the conditions, breaks
// the work draft down, writes the sections, walks the records and hands each
// to the writer of its kind, has the file assembled, optionally runs the
// outside DWG converter, checks free space and moves the result onto the
// target. The group, table and entity texts come from the writers it calls.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "arrowshapes/arrowshapes.h"
#include "curvegeom/curvegeom.h"
#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/pnt_buf.h"
#include "drfcnv/xcad_mod.h"
#include "drfcnv/xdrfcnv.h"
#include "drivecheck/drivecheck.h"
#include "dxfoprm.h"
#include "dxfout.h"
#include "filesvc/filesvc.h"
#include "primsplit/primsplit.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace {

constexpr int32_t CHUNK = 2048;  // bytes of a point list read at once

// The walk's state is the conversion's (DXF_BUFF_INIT resets it).
dxfout_state& STATE = DXFOUT_STATE();
bool (&LAY_TBL)[1000] = STATE.LAY_TBL;
int32_t& PRM_MAX = STATE.PRM_MAX;
int32_t& PRM_CNT = STATE.PRM_CNT;
int32_t& LEVEL = STATE.LEVEL;
int16_t& ADXFVER = STATE.ADXFVER;
std::set<std::string>& SKIPPED = STATE.SKIPPED;  // what was left out in this conversion (logged once each)
std::map<int16_t, int64_t>& LEFT_OUT = STATE.LEFT_OUT;
int32_t& UNEXPLODED = STATE.UNEXPLODED;
int32_t& BREAKDOWN_FIRST = STATE.BREAKDOWN_FIRST;
std::map<std::string, int64_t>& LOST = STATE.LOST;

// A kind the DXF file has no form for: left out of the file and counted.
void LeftOut(int16_t kind) { ++LEFT_OUT[kind]; }

// A fill (kind 16, or the fill of a hatched area, kind 29) in a version
// before 14: the HATCH entity is written in version 14 only, so the fill is
// left out; its drawn outline, if any, is written. Counted by kind and told
// in words, so that the user can see what is missing and why.
void FillLeftOut(int16_t kind) {
    LeftOut(kind);
    // Short enough for a log line of 80 bytes with a count of six digits.
    ++LOST[kind == PKD_FILL ? "painted areas (kind 16): fills are written in version 14 only"
                            : "hatched-area fills (kind 29): fills are written in version 14 only"];
}

// One log line per kind left out, with how many records of it, then one per
// loss the version causes.
void LogLeftOut() {
    for (const auto& [kind, n] : LEFT_OUT)
        DOUT("DXF: kind " + std::to_string(kind) + " not written: " + std::to_string(n));
    for (const auto& [what, n] : LOST) DOUT("DXF: " + std::to_string(n) + " x " + what);
}

// An arc by centre, radius and angles (kind 30), written as kind 3 is: the
// three-point arc counterclockwise from its start angle, or from its end
// angle when its direction byte is 0; equal angles make the whole circle.
void ArcOfCentrePut(DBCB& cb, const shape_rec& shape, int16_t& RTN) {
    const shape_arc2& a = shape.arc2;
    double s = a.angs, e = a.ange;
    if (a.dir == 0) std::swap(s, e);
    double sweep = std::fmod(e - s, drfcnv::kTwoPi);
    if (sweep < 0) sweep += drfcnv::kTwoPi;
    const double r = a.R;
    if (!(sweep > 1e-9 && sweep < drfcnv::kTwoPi - 1e-9)) {
        shape_circle c{};
        c.h = a.h;
        c.h.pkd = PKD_Circle;
        c.lt = a.lt;
        c.X = a.X, c.y = a.y, c.R = r;
        PKD_CIRCLE_PUT(cb, c, RTN);
        return;
    }
    const double m = s + sweep / 2;
    shape_arc arc{};
    arc.h = a.h;
    arc.h.pkd = PKD_Arch;
    arc.lt = a.lt;
    arc.xs = a.X + r * std::cos(s), arc.ys = a.y + r * std::sin(s);
    arc.xt = a.X + r * std::cos(m), arc.yt = a.y + r * std::sin(m);
    arc.xe = a.X + r * std::cos(e), arc.ye = a.y + r * std::sin(e);
    PKD_ARC_PUT(cb, arc, RTN);
}

// A placed part (kind 25) or hatched area (kind 29) left whole by the
// breakdown: too large to explode within its output limit, inserting itself
// or nested too deep. Logged once; the walk stops and the conversion fails.
void Unexploded(int16_t kind, int32_t record) {
    if (UNEXPLODED != 0) return;
    UNEXPLODED = record;
    LOGOUT(static_cast<int16_t>(XDRFCNV::DXFOUT_ERROR_BREAKDOWN),
           kind == PKD_INSERT ? "分解できない部品があるため変換を中止しました。"
                              : "分解できないハッチングがあるため変換を中止しました。");
    DOUT("DXF: record " + std::to_string(record) + " of kind " + std::to_string(kind) +
         " could not be broken down");
}

void Progress() {
    if (!PROCESSDISPLAY() || PRM_MAX <= 0) return;
    const int32_t percent = static_cast<int32_t>(std::lround(100.0 * PRM_CNT / PRM_MAX));
    if (percent != LEVEL) {
        LEVEL = percent;
        XCAD_PRCPERCENT(percent);
    }
}

// Reads the next n points (16 bytes each) through cb in chunks of CHUNK bytes.
template <typename Fn>
void ReadPoints(DBCB& cb, int32_t n, Fn&& each) {
    std::vector<coord_rec> chunk;
    while (n > 0) {
        const int32_t take = std::min<int32_t>(n, CHUNK / static_cast<int32_t>(sizeof(coord_rec)));
        chunk.resize(static_cast<size_t>(take));
        DB_GET(cb, chunk.data(), take * static_cast<int32_t>(sizeof(coord_rec)));
        for (const auto& p : chunk) each(p.X, p.y);
        n -= take;
    }
}

// Polylines (kind 6) and arrowed lines (kind 10).
void PolyAndArrowedLine(DBCB& cb, shape_rec& shape, int16_t& RTN) {
    int32_t rest = 0;
    DB_REST_RECORD(cb, rest);
    const int32_t n = rest / 16;
    if (rest < 32) return;
    const bool arrowed = shape.head.pkd == PKD_PCLine;
    if (arrowed && ADXFVER > 12) {
        // A LEADER; with the arrow at the end its points run from the last.
        DBCB wdbcb = cb;
        int32_t buf = FIGBUF_ALLOC(PKD_PCLine);
        ReadPoints(wdbcb, n, [&](double x, double y) { FIGBUF_ADDPOINT(buf, x, y); });
        const bool reversed = shape.dragline.arwp == 2;
        PKD_PCLINE_PUTS(wdbcb, shape.dragline, n, RTN);
        for (int32_t i = 1; i <= n; ++i) {
            double x = 0, y = 0;
            if (FIGBUF_GETPOINT(buf, reversed ? n + 1 - i : i, x, y))
                PKD_PCLINE_PUTM(wdbcb, shape.dragline, x, y, RTN);
        }
        PKD_PCLINE_PUTE(wdbcb, shape.head.penno, RTN);
        FIGBUF_DISPOSE(buf);
        return;
    }
    // Version 12: the line as a polyline (same head fields as a polyline).
    shape_rec w = shape;
    if (arrowed) {
        w.poly.inkno = 0;
        w.poly.ppat = 0;
    }
    DBCB wdbcb = cb;
    PKD_POLY_PUTS(wdbcb, w.poly, n, RTN);
    // The first two and the last two points carry the arrowheads.
    coord_rec first[2] = {}, last[2] = {};
    int32_t seen = 0;
    ReadPoints(cb, n, [&](double x, double y) {
        PKD_POLY_PUTM(cb, w.poly, x, y, RTN);
        if (seen < 2) first[seen] = coord_rec{x, y};
        last[0] = last[1];
        last[1] = coord_rec{x, y};
        ++seen;
    });
    PKD_POLY_PUTE(cb, w.poly, RTN);
    if (!arrowed) return;
    // Version 12 has no LEADER: the arrowheads are drawn as those of a
    // length dimension along the first and the last segment.
    shape_rec m{};
    m.measure.h = shape.head;
    m.measure.h.pkd = PKD_SZLine;
    m.measure.lt = shape.dragline.lt;
    m.measure.arwk = shape.dragline.arwk;
    m.measure.arws = shape.dragline.arws;
    auto arrows = [&](int16_t position, const coord_rec& s, const coord_rec& e) {
        m.measure.arwp = position;
        m.measure.xs = s.X, m.measure.ys = s.y;
        m.measure.xe = e.X, m.measure.ye = e.y;
        CHANGE_PKD_MEASURE(cb, m.measure, true, RTN);
    };
    const int16_t arwp = shape.dragline.arwp;
    if (arwp == 1 || arwp == 3) arrows(1, first[0], first[1]);
    if (arwp == 2 || arwp == 3) arrows(2, last[0], last[1]);
}

// Curves (kind 17): an ELLIPSE, a fit-point SPLINE or (version 12) a polyline.
void Curve(DBCB& cb, shape_rec& shape, int16_t& RTN) {
    int32_t rest = 0;
    DB_REST_RECORD(cb, rest);
    const int32_t n = rest / static_cast<int32_t>(sizeof(conta_point_rec));
    DBCB wdbcb = cb;
    const DBCB body = cb;
    CONTA_POINT_BUFFER_INIT();
    for (int32_t i = 0; i < n; ++i) {
        conta_point_rec p{};
        DB_GET(wdbcb, &p, sizeof p);
        CONTA_POINT_BUFFER_PUT_ONLY(p);
    }
    if (n >= 2) {
        if (ADXFVER > 12) {
            DBCB ecb = body;
            double cx = 0, cy = 0, dx = 0, dy = 0, hiritu = 0;
            if (DAEN_CHECK(ecb, static_cast<int16_t>(std::min<int32_t>(n, INT16_MAX)), cx, cy, dx, dy,
                           hiritu)) {
                PKD_DAEN_PUT(cb, shape.conta, cx, cy, dx, dy, hiritu, RTN);
            } else {
                const int16_t m = CONTA_POINT_BUFFER_COUNT();
                conta_point_rec first{}, last{};
                CONTA_POINT_BUFFER_GET_ONLY(1, first);
                CONTA_POINT_BUFFER_GET_ONLY(static_cast<uint16_t>(m), last);
                DBCB scb = body;
                PKD_CONTA_PUTS(scb, shape.conta, m, first.dang, last.dang, RTN);
                for (int16_t i = 1; i <= m; ++i) {
                    conta_point_rec p{};
                    CONTA_POINT_BUFFER_GET_ONLY(static_cast<uint16_t>(i), p);
                    PKD_CONTA_PUTM(scb, shape.conta, p.X, p.y, RTN);
                }
                PKD_CONTA_PUTE(scb, RTN);
            }
        } else {
            POINT_BUFFER_INIT();
            DBCB rcb = body;
            for (int32_t i = 0; i < n; ++i) {
                conta_point_rec p{};
                DB_GET(rcb, &p, sizeof p);
                CONTA_POINT_BUFFER_PUT(p);
            }
            shape_rec w = shape;
            w.head.pkd = PKD_POLY;
            w.poly.inkno = 0;
            w.poly.ppat = 0;
            w.poly.lt = shape.conta.lt;
            const int16_t count = POINT_BUFFER_MAX();
            PKD_POLY_PUTS(cb, w.poly, count, RTN);
            for (int16_t i = 1; i <= count; ++i) {
                coord_rec p{};
                POINT_BUFFER_GET(i, p);
                PKD_POLY_PUTM(cb, w.poly, p.X, p.y, RTN);
            }
            PKD_POLY_PUTE(cb, w.poly, RTN);
        }
    }
    CONTA_POINT_BUFFER_FINISH();
}

// Bezier curves (kind 27): whole cubic segments only; fewer than four control
// points make no curve and write nothing.
void Bezier(DBCB& cb, shape_rec& shape, int16_t& RTN) {
    int32_t rest = 0;
    DB_REST_RECORD(cb, rest);
    int32_t n = rest / 16;
    if (n < 4) return;
    n = ((n - 1) / 3) * 3 + 1;
    if (ADXFVER > 12) {
        PKD_BEZIER_PUTS(cb, shape.bezier, n, RTN);
        ReadPoints(cb, n, [&](double x, double y) { PKD_BEZIER_PUTM(cb, shape.bezier, x, y, RTN); });
        PKD_BEZIER_PUTE(cb, RTN);
    } else {
        PKD_BEZIERPOLY_PUT(cb, shape.bezier, n, RTN);
    }
}

// A user symbol the seat does not hold: a circle of the symbol's size.
void SymbolCircle(DBCB& cb, const shape_rec& shape, int16_t& RTN) {
    shape_rec w{};
    w.circle.h = shape.head;
    w.circle.h.pkd = PKD_Circle;
    w.circle.lt = ltype{};
    w.circle.X = shape.usymbol.X;
    w.circle.y = shape.usymbol.y;
    w.circle.R = shape.usymbol.size / 2;
    PKD_CIRCLE_PUT(cb, w.circle, RTN);
}

// Whether the block of a symbol or mark has a name; with the name table
// full it has none, and the entity takes its substitute (logged once).
bool BlockNamed(int8_t kind, int16_t no) {
    std::string name;
    BLOCK_BUFF_PUT(kind, no, name);
    if (!name.empty()) return true;
    std::string entry = std::string("DXF: block table full: ") +
                        (kind == SYMBOL_KIND ? "symbol " : "plot mark ") + std::to_string(no) +
                        (kind == SYMBOL_KIND ? " written as a circle" : " not written");
    if (SKIPPED.insert(entry).second) DOUT(entry);
    return false;
}

// Fills (kind 16): a solid HATCH of the boundary edges after the first.
void Fill(DBCB& cb, const shape_rec& shape, int16_t& RTN) {
    int32_t rest = 0;
    DB_REST_RECORD(cb, rest);
    const int32_t n = rest / static_cast<int32_t>(sizeof(fill_dat));
    if (n <= 1) return;
    DBCB wdbcb = cb;
    PKD_FILL_PUTS(wdbcb, shape.poly, static_cast<int16_t>(std::min<int32_t>(n - 1, INT16_MAX)), RTN);
    fill_dat dat{};
    DB_GET(wdbcb, &dat, sizeof dat);  // the first element is not an edge
    for (int32_t i = 2; i <= n; ++i) {
        DB_GET(wdbcb, &dat, sizeof dat);
        PKD_FILL_PUTM(wdbcb, shape.poly, dat, RTN);
    }
    PKD_FILL_PUTE(wdbcb, RTN);
}

// The boundary edges of one area record (a block whose members are lines,
// arcs, circles, polylines, ellipses and Bezier curves): a polyline by its
// segments, an ellipse and a Bezier curve by their chords. Empty for a record
// that is no block.
std::vector<fill_dat> AreaEdges(const DBCB& cb, int32_t area) {
    std::vector<fill_dat> edges;
    DBCB rd = cb;
    DB_SEEK(rd, area);
    int32_t at = 0;
    if (DB_RTN(rd, at) != 0) return edges;
    block_rec head{};
    DB_GET(rd, &head, sizeof head);
    if (head.pkd != PKD_BLOCK) return edges;
    int32_t rest = 0;
    DB_REST_RECORD(rd, rest);
    std::vector<int32_t> members(static_cast<size_t>(std::max(rest / 4, 0)));
    if (!members.empty()) DB_GET(rd, members.data(), static_cast<int32_t>(members.size() * 4));
    auto line = [&](double xs, double ys, double xe, double ye) {
        fill_dat d{};
        d.bound_kind = PKD_Line;
        d.line = {xs, ys, xe, ye};
        edges.push_back(d);
    };
    // The chords through the points of the current curve analysis.
    auto chords = [&](int n) {
        double px = 0, py = 0;
        if (!SGM_GET_POINT(1, px, py)) return;
        for (int i = 2; i <= n; ++i) {
            double x = 0, y = 0;
            if (!SGM_GET_POINT(i, x, y)) break;
            line(px, py, x, y);
            px = x, py = y;
        }
    };
    auto points = [](DBCB& m) {
        int32_t bytes = 0;
        DB_REST_RECORD(m, bytes);
        std::vector<coord_rec> p(static_cast<size_t>(std::max(bytes / 16, 0)));
        if (!p.empty()) DB_GET(m, p.data(), static_cast<int32_t>(p.size() * 16));
        return p;
    };
    for (const int32_t member : members) {
        DBCB m = cb;
        DB_SEEK(m, member);
        if (member <= 0 || DB_RTN(m, at) != 0) continue;
        prm_rec rec{};
        DB_GET(m, &rec.prm_kind, 2);
        auto body = [&](size_t size) { DB_GET(m, rec.bytes + 2, static_cast<int32_t>(size - 2)); };
        switch (rec.prm_kind % PKD_MEMBER_OFFSET) {
            case PKD_Line:
                body(sizeof(line_rec));
                line(rec.line.xs, rec.line.ys, rec.line.xe, rec.line.ye);
                break;
            case PKD_Arch: {
                body(sizeof(arc_rec));
                fill_dat d{};
                d.bound_kind = PKD_Arch;
                d.arc = {rec.arc.xs, rec.arc.ys, rec.arc.xt, rec.arc.yt, rec.arc.xe, rec.arc.ye};
                edges.push_back(d);
                break;
            }
            case PKD_Circle: {
                body(sizeof(circle_rec));
                fill_dat d{};
                d.bound_kind = PKD_Circle;
                d.circle = {rec.circle.X, rec.circle.y, rec.circle.R};
                edges.push_back(d);
                break;
            }
            case PKD_POLY: {
                body(sizeof(poly_rec));
                const std::vector<coord_rec> p = points(m);
                for (size_t i = 1; i < p.size(); ++i) line(p[i - 1].X, p[i - 1].y, p[i].X, p[i].y);
                break;
            }
            case PKD_ELLIPSE: {
                body(sizeof(ellipse_rec));
                const ellipse_rec& e = rec.ellipse;
                double rx = e.rx, ry = e.ry, ang = e.ang, angs = e.angs, ange = e.ange;
                ELLIPSE_MAJOR_FIRST(rx, ry, ang, angs, ange, e.dir != 0);
                SGM_ANALYZE_START();
                int n = 0;
                SGM_ANALYZE_ELLIPSE(e.X, e.y, rx, ry, ang, angs, ange, true, 32, n);
                chords(n);
                SGM_ANALYZE_END();
                break;
            }
            case PKD_BEZIER: {
                body(sizeof(bezier_rec));
                const std::vector<coord_rec> p = points(m);
                for (size_t k = 0; k + 3 < p.size(); k += 3) {
                    SGM_ANALYZE_START();
                    int n = 0;
                    const coord_rec* q = &p[k];
                    SGM_ANALYZE_BEZIER(q[0].X, q[0].y, q[1].X, q[1].y, q[2].X, q[2].y, q[3].X, q[3].y, 0.0,
                                       1.0, 10, n);
                    chords(n);
                    SGM_ANALYZE_END();
                }
                break;
            }
            default:
                break;
        }
    }
    return edges;
}

// A hatched area the breakdown kept as a fill (a solid or patterned one; only
// hatch lines are exploded), its outlines already written as ordinary
// records: a solid HATCH as a fill of kind 16 is, with one boundary path per
// area it names, in version 14; left out, as kind 16 is, before.
void Fill2(DBCB& cb, const shape_rec& shape, int16_t& RTN) {
    if (ADXFVER != 14) {
        FillLeftOut(PKD_FILL2);
        return;
    }
    DBCB wdbcb = cb;
    fill_dat bound{};  // the area's bounding circle, no edge
    DB_GET(wdbcb, &bound, sizeof bound);
    int32_t rest = 0;
    DB_REST_RECORD(wdbcb, rest);
    std::vector<int32_t> areas(static_cast<size_t>(std::max(rest / 4, 0)));
    if (!areas.empty()) DB_GET(wdbcb, areas.data(), static_cast<int32_t>(areas.size() * 4));
    const int32_t first = shape.fill2.areaid;  // out of the packed record
    areas.insert(areas.begin(), first);
    std::vector<std::vector<fill_dat>> paths;
    for (const int32_t a : areas) {
        if (a == 0 || a == INT32_MIN) continue;
        std::vector<fill_dat> edges = AreaEdges(cb, a < 0 ? -a : a);
        if (!edges.empty()) paths.push_back(std::move(edges));
    }
    if (paths.empty()) {
        LeftOut(PKD_FILL2);
        return;
    }
    shape_fill w{};
    w.h = shape.head;
    w.lt = shape.fill2.lt;
    w.inkno = shape.fill2.inkno;
    w.ppat = shape.fill2.ppat;
    PKD_FILL_PUTS_PATHS(cb, w, static_cast<int32_t>(paths.size()), RTN);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) PKD_FILL_PUT_PATH_END(RTN);
        PKD_FILL_PUT_PATH(static_cast<int32_t>(paths[i].size()), RTN);
        for (const fill_dat& d : paths[i]) PKD_FILL_PUTM(cb, w, d, RTN);
    }
    PKD_FILL_PUTE(cb, RTN);
}

// The seats are open for the whole walk.
struct SeatScope {
    SeatScope() {
        USYMBOL_INIT();
        LSYMBOL_INIT();
    }
    ~SeatScope() {
        USYMBOL_FINISH();
        LSYMBOL_FINISH();
    }
    SeatScope(const SeatScope&) = delete;
    SeatScope& operator=(const SeatScope&) = delete;
};

// The record walk; it stops at the conversion's first file failure.
void DB_READ_MAIN(DBCB& cb, int16_t& RTN) {
    SeatScope seats;
    ADXFVER = GETDXFVERSION();
    while (PRM_CNT < PRM_MAX && DXF_FILE_ERROR() == 0) {
        ++PRM_CNT;
        DB_SEEK(cb, PRM_CNT);
        int32_t id = 0;
        // Filled whole by DB_READ_EX and read only when it succeeded.
        shape_rec shape;
        const bool live = DB_RTN(cb, id) == 0 && DB_READ_EX(cb, shape) == 0;
        // A placed part, or a hatched area older than the breakdown's copies.
        const bool left_whole = live && (shape.head.pkd == PKD_INSERT ||
                                         (shape.head.pkd == PKD_FILL2 && PRM_CNT < BREAKDOWN_FIRST));
        if (left_whole) {
            Unexploded(shape.head.pkd, PRM_CNT);
            return;
        }
        if (live && shape.head.layno >= 0 && YUUKOU_LAYER(shape.head.layno)) {
            switch (shape.head.pkd) {
                case PKD_Point:
                    PKD_POINT_PUT(cb, shape.point, RTN);
                    break;
                case PKD_Line:
                    // A line symbol that the conditions give no DXF line type
                    // is drawn from the seat, or solid when the seat lacks it.
                    if (shape.line.lt.lno < 0 && !LINEKINDJOKENOK(shape.line.lt.lno)) {
                        if (shape.line.lt.lno != INT16_MIN &&
                            LSYMBOL_FOUND(static_cast<int16_t>(-shape.line.lt.lno))) {
                            CHANGE_PKD_LSYMBOL(cb, shape.line, RTN);
                            break;
                        }
                        shape.line.lt.lno = 0;
                    }
                    PKD_LINE_PUT(cb, shape.line, RTN);
                    break;
                case PKD_Arch:
                    PKD_ARC_PUT(cb, shape.arc, RTN);
                    break;
                case PKD_ARCH2:
                    // Written as an ARC like kind 3, since DXF has the form.
                    ArcOfCentrePut(cb, shape, RTN);
                    break;
                case PKD_Circle:
                    PKD_CIRCLE_PUT(cb, shape.circle, RTN);
                    break;
                case PKD_POLY:
                case PKD_PCLine:
                    PolyAndArrowedLine(cb, shape, RTN);
                    break;
                case PKD_CONTA:
                    Curve(cb, shape, RTN);
                    break;
                case PKD_CLOTHOID:
                    CHANGE_PKD_CLOTHOID(cb, shape.clothoid, CLOTH_PITCH, RTN);
                    if (CLOTHOID_REFUSED()) return;  // the conversion fails: the rest is not written
                    break;
                case PKD_USymbol:
                    if (USYMBOL_FOUND(shape.usymbol.symno) && BlockNamed(SYMBOL_KIND, shape.usymbol.symno)) {
                        PKD_USYMB_PUT(cb, shape.usymbol, RTN);
                    } else {
                        SymbolCircle(cb, shape, RTN);
                    }
                    break;
                case PKD_ELLIPSE:
                    PKD_ELLIPSE_PUT_EX(cb, shape.ellipse, RTN);
                    break;
                case PKD_BEZIER:
                    Bezier(cb, shape, RTN);
                    break;
                case PKD_FILL:
                    if (ADXFVER == 14) {
                        Fill(cb, shape, RTN);
                    } else {
                        FillLeftOut(PKD_FILL);
                    }
                    break;
                case PKD_FILL2:
                    Fill2(cb, shape, RTN);
                    break;
                case PKD_STRING: {
                    std::string text;
                    DB_STR_READ(cb, text);
                    PKD_STRING_PUT(cb, shape.string, text, RTN);
                    break;
                }
                case PKD_SZLine:
                    if (GETENTITIEDXFOUTJOKEN(PKD_SZLine) == 0) {
                        PKD_SZLINE_PUT(cb, shape.measure, RTN);
                    } else {
                        CHANGE_PKD_MEASURE(cb, shape.measure, false, RTN);
                    }
                    break;
                case PKD_CSZLine:
                    if (GETENTITIEDXFOUTJOKEN(PKD_CSZLine) == 0) {
                        PKD_CSZLINE_PUT(cb, shape.ameasure, RTN);
                    } else {
                        CHANGE_PKD_AMEASURE(cb, shape.ameasure, false, RTN);
                    }
                    break;
                case PKD_CSTRING: {
                    std::string text;
                    DB_STR_READ(cb, text);
                    PKD_CSTRING_PUT(cb, shape.cstring, text, RTN);
                    break;
                }
                case PKD_MARK:
                    if (BlockNamed(PLOTMK_KIND, shape.mark.mkno)) PKD_MARK_PUT(cb, shape.mark, RTN);
                    break;
                default:
                    // Kinds the DXF file has no form for (definition members,
                    // sets, images, ...): never dropped without a trace.
                    LeftOut(shape.head.pkd);
                    break;
            }
        }
        Progress();
    }
}

std::string WithoutExtension(const std::string& path) {
    size_t name_start = 0;
    for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i))
        if (path[i] == '\\' || path[i] == '/') name_start = i + 1;
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && dot >= name_start && sjis::IsCharStart(path, dot) ? path.substr(0, dot)
                                                                                         : path;
}

// Size in whole 1,024-byte units.
int64_t Units(int64_t bytes) { return (bytes + 1023) / 1024; }

}  // namespace

// ---- valid layers and the ellipse test ----------------------------------------------
void YUUKOU_LAYER_SET(DBCB& cb) {
    std::fill(std::begin(LAY_TBL), std::end(LAY_TBL), false);
    LAY_TBL[0] = true;
    int16_t max = 0;
    MAX_LAYER(cb, max);
    for (int16_t n = 1; n <= max && n < 1000; ++n) {
        std::string name;
        int16_t group = 0, kei = 0, rtn = 1;
        lay_trans t{};
        REP_LAYER(cb, n, name, group, kei, t, rtn);
        if (rtn == 0) LAY_TBL[n] = true;
    }
}

bool YUUKOU_LAYER(int16_t layno) { return layno >= 0 && layno < 1000 && LAY_TBL[layno]; }

bool DAEN_CHECK(DBCB& cb, int16_t DAT_CNT, double& cx, double& cy, double& dx, double& dy, double& hiritu) {
    if (DAT_CNT != 17) return false;
    conta_point_rec p[17];
    DB_GET(cb, p, sizeof p);
    auto same = [](double x1, double y1, double x2, double y2) {
        return std::hypot(x2 - x1, y2 - y1) <= 0.00001;
    };
    if (!same(p[0].X, p[0].y, p[16].X, p[16].y)) return false;
    double mx = (p[0].X + p[8].X) / 2, my = (p[0].y + p[8].y) / 2;
    for (int i = 1; i < 8; ++i) {
        const double nx = (p[i].X + p[i + 8].X) / 2, ny = (p[i].y + p[i + 8].y) / 2;
        if (!same(mx, my, nx, ny)) return false;
        mx = nx;
        my = ny;
    }
    cx = (p[0].X + p[8].X) / 2;
    cy = (p[0].y + p[8].y) / 2;
    double len1 = std::hypot(p[8].X - p[0].X, p[8].y - p[0].y);
    double len2 = std::hypot(p[12].X - p[4].X, p[12].y - p[4].y);
    if (len1 < len2) {
        std::swap(len1, len2);
        dx = p[4].X - cx;
        dy = p[4].y - cy;
    } else {
        dx = p[0].X - cx;
        dy = p[0].y - cy;
    }
    hiritu = len1 <= 0.00001 ? 0.0 : len2 / len1;
    return true;
}

// ---- DWG output ----------------------------------------------------------------------
int32_t EXECPROG2(const std::vector<std::string>& argv) {
    win::ProgramRun run;
    run.argv = argv;
    return win::RunProgram(run);
}

void DXF2DWGCONVERT(const std::string& DXFNAM, std::string& DwgNam, int16_t& RTN) {
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    if (PROCESSDISPLAY()) XCAD_PRCRESTART("ＤＷＧ生成中");
    DwgNam = WithoutExtension(DXFNAM) + ".DWG";
    if (L_FSTAT(DwgNam)) FILEDEL(DwgNam);
    const auto linux_folder = win::MapPath(folder);
    std::vector<std::string> argv;
    if (auto ex = win::FindProgram(linux_folder, "DWGSHIFTEX.EXE"); !ex.empty()) {
        argv = {ex.string(), DXFNAM, DwgNam, "DWG", "INFILE", "NOSET"};
    } else if (auto dw = win::FindProgram(linux_folder, "DWGSHIFT.EXE"); !dw.empty()) {
        argv = {dw.string(), DXFNAM, "DWG"};
    } else {
        auto ds = win::FindProgram(linux_folder, "DSHIFTER");
        argv = {ds.empty() ? folder + "DSHIFTER" : ds.string(), DXFNAM, "DWG"};
    }
    int32_t code = EXECPROG2(argv);
    if (L_FSTAT(DwgNam)) code = 0;
    // A program that cannot start and one that answers 0 without a DWG both fail.
    if (code == 0 && !L_FSTAT(DwgNam)) code = -1;
    RTN = static_cast<int16_t>(code);
    if (RTN != 0) {
        LOGOUT(RTN, "DWG変換に失敗しました。");
        DOUT("DXFN,Q915," + DXFNAM);
    }
    if (PROCESSDISPLAY()) XCAD_PRCEND();
}

// ---- one conversion ------------------------------------------------------------------
void DXFOUTCONVERTSUB(DBCB& cb, const std::string& fnam, int16_t CoordMode, int16_t& RTN) {
    DXF_BUFF_INIT();
    DIMENSIONBLOCKINIT();
    CSTRINGBLOCKINIT();
    DXFOUTJOKENSET(cb);
    YUUKOU_LAYER_SET(cb);
    double arrow_angle = 0;
    XCAD_GETARROWANGLE(cb, arrow_angle);
    ARROW_DEVP_HIGH(arrow_angle);
    RTN = 0;
    PUT_SRV_INIT(CoordMode, RTN);
    const int16_t version = GETDXFVERSION();
    // The sections stop at the first failure: nothing is assembled then.
    for (int16_t section = HEADERS; section <= OBJECTS && DXF_FILE_ERROR() == 0; ++section) {
        DXF_FILE_SECTION_WRITE_START(section, RTN);
        if (RTN != 0) break;
        switch (section) {
            case HEADERS:
                HEADER_DRFINF_PUT(cb, RTN);
                break;
            case TABLES:
                TABLE_LAYER_PUT(cb, RTN);
                TABLE_STYLE_PUT(cb, RTN);
                if (version > 12) TABLE_R13JINFO_PUT(RTN);
                break;
            case BLOCKS:
                break;
            case ENTITIES: {
                int32_t mask = PBD_PARTS + PBD_HATCH;
                if (GETENTITIEDXFOUTJOKEN(11) != 0) mask += PBD_DIMENS + PBD_DRGLIN;
                DB_EOF(cb);
                DB_RTN(cb, BREAKDOWN_FIRST);
                DB_PRM_BREAKDOWN_MASK(&cb, 2, mask);
                DB_EOF(cb);
                DB_RTN(cb, PRM_MAX);
                PRM_MAX -= 1;
                DB_HEAD(cb);
                PRM_CNT = 0;
                DB_READ_MAIN(cb, RTN);
                break;
            }
            case OBJECTS:
                if (version > 12) TABLE_OBJECT_PUT(RTN);
                break;
            default:
                break;
        }
        DXF_FILE_WRITE_END(RTN);
    }
    LogLeftOut();
    if (DXF_FILE_ERROR() == 0) DXF_FILE_SECTION_CAT(cb, fnam, RTN);
    RTN = DXF_FILE_ERROR();
    CSTRINGBLOCKFINISH();
    DIMENSIONBLOCKFINISH();
    DXF_BUFF_FINISH();
    if (UNEXPLODED != 0 || CLOTHOID_REFUSED()) RTN = static_cast<int16_t>(XDRFCNV::DXFOUT_ERROR_BREAKDOWN);
}

void DXFOUTCONVERTMAIN(DBCB& cb, std::string_view name, bool dwg, int16_t coord_mode, int32_t& rtn) {
    const std::string DXFFILE(name);
    LOGOUTINIT();
    DXFOBUFF_SETDWGFLAG(dwg);
    std::string dir;
    TEMPDIRECTORYGET(dir);
    const std::string temp_dxf = dir + "########.DXF";
    std::string dwg_name;
    std::string produced = temp_dxf;
    int16_t RTN = 0;
    if (PROCESSDISPLAY()) XCAD_PRCSTART(dwg ? "ＤＷＧ変換中" : "ＤＸＦ変換中");
    DXFOUTCONVERTSUB(cb, temp_dxf, coord_mode, RTN);
    if (PROCESSDISPLAY()) XCAD_PRCEND();
    if (RTN == 0 && dwg) {
        DXF2DWGCONVERT(temp_dxf, dwg_name, RTN);
        if (RTN == 0) {
            FILEDEL(temp_dxf);
            produced = dwg_name;
        }
    }
    if (RTN == 0) {
        int64_t free_units = L_DEV_USE_REST_UNIT(DXFFILE);
        if (L_FSTAT(DXFFILE)) free_units += Units(FILESIZELONG(DXFFILE));
        if (Units(FILESIZELONG(produced)) > free_units) {
            RTN = ERROR_DISK_FREE_SIZE;
        } else {
            // The work file is moved rather than copied: on one file system
            // the target is replaced by a rename, without a second pass over
            // the file's bytes.
            int32_t copy = 0;
            FILEMOVELONG(produced, DXFFILE, copy);
            if (copy != 0) RTN = static_cast<int16_t>(XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED);
        }
    }
    FILEDEL(temp_dxf);
    if (!dwg_name.empty()) FILEDEL(dwg_name);
    rtn = RTN;
    LOGOUTEND();
}
