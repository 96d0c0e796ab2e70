// Unit DXFOARW: the anonymous "*D" blocks of dimensions. Each block (the
// dimension line or arc, the arrowheads the host's arrow-shape library lays
// out, the definition points) is made as DXF text and appended to the work
// file "DIMBLOCK.WFP" while the entities are written; the assembly reads the
// file back through the reader here. It writes no DIMENSION entity itself.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "arrowshapes/arrowshapes.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/xcad_mod.h"
#include "dxfoprm.h"
#include "dxfout.h"
#include "filesvc/filesvc.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// The unit's state for one conversion (DIMENSIONBLOCKINIT resets it).
struct arw_state {
    int32_t DIMCOUNT = -1;
    std::string DIMBLOCKFILE;
    int16_t GPNTCNT = 0;
    coord_rec GPNTS[4] = {};
    block_file_reader reader;
};
arw_state STATE;

bool V13() { return GETDXFVERSION() > 12; }

// The groups that open every block entity: kind, handle and marker, layer,
// line type, colour 0.
void EntityHead(std::string& f, const char* kind, const char* layer, const char* ltype) {
    GRP_TEXT(f, 0, kind);
    if (V13()) {
        HANDLE_TEXT(f);
        GRP_TEXT(f, 100, "AcDbEntity");
    }
    GRP_TEXT(f, 8, layer);
    GRP_TEXT(f, 6, ltype);
    GRP6_TEXT(f, 62, 0);
}

void Coord(std::string& f, int32_t gx, int32_t gy, double x, double y) {
    REAL_TEXT(f, gx, x);
    REAL_TEXT(f, gy, y);
}

void BlockStart(std::string& f, const std::string& name) {
    GRP_TEXT(f, 0, "BLOCK");
    if (V13()) {
        HANDLE_TEXT(f);
        GRP_TEXT(f, 100, "AcDbEntity");
    }
    GRP_TEXT(f, 8, "0");
    if (V13()) GRP_TEXT(f, 100, "AcDbBlockBegin");
    GRP_TEXT(f, 2, name);
    GRP6_TEXT(f, 70, 65);
    Coord(f, 10, 20, 0.0, 0.0);
    GRP_TEXT(f, 3, name);
    GRP_TEXT(f, 1, "");
}

void BlockEnd(std::string& f, double xs, double ys, double xe, double ye) {
    DIM_DEFPOINT_WRITE(f, xs, ys);
    DIM_DEFPOINT_WRITE(f, xe, ye);
    DIM_DEFPOINT_WRITE(f, xe, ye);
    GRP_TEXT(f, 0, "ENDBLK");
    if (V13()) {
        HANDLE_TEXT(f);
        GRP_TEXT(f, 100, "AcDbEntity");
    }
    GRP_TEXT(f, 8, "0");
    if (V13()) GRP_TEXT(f, 100, "AcDbBlockEnd");
}

std::string NextName() { return "*D" + std::to_string(++STATE.DIMCOUNT); }

// The arrowhead angle of the record's arrow kind from the draft's modes.
void ArrowAngle(DBCB& cb, int16_t arwk) {
    double size = 0, angle = 0;
    XCAD_GETARROWSIZE(cb, arwk, size, angle);
    ARROW_DEVP_HIGH(angle);
}

// One primitive as a plain block entity; `arrow` gives a line the solid type.
void WritePrim(std::string& f, const arrow_prim_rec& p, bool arrow) {
    switch (p.PRIM_KIND) {
        case 2:
            DIM_LINE_WRITE(f, arrow, p.line.LXS, p.line.LYS, p.line.LXE, p.line.LYE);
            break;
        case 3:
            DIM_ARC_WRITE(f, p.arc.AXS, p.arc.AYS, p.arc.AXT, p.arc.AYT, p.arc.AXE, p.arc.AYE);
            break;
        case 4:
            DIM_CIRC_WRITE(f, p.circle.CXC, p.circle.CYC, p.circle.CR);
            break;
        default:
            break;
    }
}

// The rest of the definition's primitives as arrowheads: outlines as they
// come, filled figures as a SOLID of their line elements' start points or a
// dot of their circle. A figure holds at most four elements; more are not
// collected.
void WriteArrows(std::string& f, bool isfill) {
    arrow_prim_rec figure[arrowshapes::kMaxFigureElements];
    int count = 0;
    for (;;) {
        arrow_prim_rec p{};
        bool dofill = false, more = false;
        ARROW_DEVP_RTN_EX(p, dofill, more);
        if (!more) break;
        if (!isfill) {
            WritePrim(f, p, true);
            continue;
        }
        if (dofill) {
            if (count == 0) continue;
            const arrow_prim_rec& last = figure[count - 1];
            if (last.PRIM_KIND == 2) {
                DIM_FILL_POLYS(f);
                for (int i = 0; i < count; ++i) DIM_FILL_POLYM(f, figure[i].line.LXS, figure[i].line.LYS);
                DIM_FILL_POLYE(f);
            } else if (last.PRIM_KIND == 4) {
                DIM_FILL_DOT(f, last.circle.CXC, last.circle.CYC, last.circle.CR);
            }
            count = 0;
        } else if (p.PRIM_KIND != 0 && count < arrowshapes::kMaxFigureElements) {
            figure[count++] = p;
        }
    }
}

// The arc's ends as drawn: for arrow kinds 2 and 9 the arc stops at the edge
// of the heads drawn around its ends (circles of half the arrow size); an end
// stays where it is when the circles do not cross.
void ShortenedArcEnds(const shape_ameasure& rec, double x0, double y0, int32_t orient, double& sx, double& sy,
                      double& ex, double& ey) {
    if (rec.arwk != 2 && rec.arwk != 9) return;
    const double R = std::hypot(rec.xs - x0, rec.ys - y0);
    const double h = rec.arws / 2;
    double xa = 0, ya = 0, xb = 0, yb = 0;
    bool crosses = false;
    if (rec.arwp == 1 || rec.arwp == 3) {
        CRS_CIRC(x0, y0, R, rec.xs, rec.ys, h, xa, ya, xb, yb, crosses);
        if (crosses) {
            sx = orient == 1 ? xa : xb;
            sy = orient == 1 ? ya : yb;
        }
    }
    if (rec.arwp == 2 || rec.arwp == 3) {
        CRS_CIRC(x0, y0, R, rec.xe, rec.ye, h, xa, ya, xb, yb, crosses);
        if (crosses) {
            ex = orient == 1 ? xb : xa;
            ey = orient == 1 ? yb : ya;
        }
    }
}

}  // namespace

// ---- block work files --------------------------------------------------------------------
void block_file_reader::Init(const std::string& path) {
    *this = block_file_reader{};
    if (!L_FSTAT(path) || !DXFOUT_READFILE(path, bytes)) {
        bytes.clear();
        return;
    }
    started = true;
    // Lines end at LF; a last line without one still counts.
    size_t n = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (!bytes.empty() && bytes.back() != '\n') ++n;
    count = static_cast<int32_t>(n);
}

namespace {

// The line at `next` without its CR LF, cut to 80 bytes on a character
// boundary; moves `next` past it. False at the end of the bytes.
bool NextLine(const std::string& bytes, size_t& next, std::string_view& line) {
    if (next >= bytes.size()) return false;
    const char* start = bytes.data() + next;
    const size_t rest = bytes.size() - next;
    const void* lf = std::memchr(start, '\n', rest);
    size_t len = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : rest;
    next += lf ? len + 1 : len;
    if (len > 0 && start[len - 1] == '\r') --len;
    line = std::string_view(start, len);
    if (line.size() > 80) line = line.substr(0, sjis::CutPoint(line, 80));
    return true;
}

}  // namespace

bool block_file_reader::Get(std::string_view& groupe, std::string_view& data) {
    if (!started || !NextLine(bytes, next, groupe)) return false;
    if (!NextLine(bytes, next, data)) data = std::string_view();
    return true;
}

bool block_file_reader::Get(std::string& groupe, std::string& data) {
    std::string_view g, d;
    if (!Get(g, d)) return false;
    groupe.assign(g);
    data.assign(d);
    return true;
}

void block_file_reader::Finish() {
    started = false;
    bytes.clear();
    bytes.shrink_to_fit();
    next = 0;
}

void BLOCKFILE_APPEND(const std::string& path, std::string_view text) {
    win::File f;
    if (!f.Open(path, win::File::Mode::Append) || !f.Write(text) || !f.Close()) {
        const auto code = static_cast<int16_t>(GetLastError());
        DXF_FILE_ERROR_SET(code != 0 ? code : static_cast<int16_t>(ERROR_WRITE_FAULT), path);
    }
}

// ---- life of the unit --------------------------------------------------------------------
void DIMENSIONBLOCKINIT() {
    STATE = arw_state{};
    std::string dir;
    TEMPDIRECTORYGET(dir);
    STATE.DIMBLOCKFILE = dir + "DIMBLOCK.WFP";
    if (L_FSTAT(STATE.DIMBLOCKFILE)) FILEDEL(STATE.DIMBLOCKFILE);
}

void DIMENSIONBLOCKFINISH() {
    STATE.reader.Finish();
    if (!STATE.DIMBLOCKFILE.empty() && L_FSTAT(STATE.DIMBLOCKFILE)) FILEDEL(STATE.DIMBLOCKFILE);
}

void DIMENSIONBLOCKGETINIT() { STATE.reader.Init(STATE.DIMBLOCKFILE); }
bool DIMENSIONBLOCKGET(std::string& groupe, std::string& data) { return STATE.reader.Get(groupe, data); }
bool DIMENSIONBLOCKGET(std::string_view& groupe, std::string_view& data) { return STATE.reader.Get(groupe, data); }
int32_t DIMENSIONBLOCKGETLINECOUNT() { return STATE.reader.count; }
void DIMENSIONBLOCKGETFINISH() { STATE.reader.Finish(); }

// ---- block entities ----------------------------------------------------------------------
void DIM_DEFPOINT_WRITE(std::string& f, double x, double y) {
    DXFOUT_STATE().DEFPOINTS_USED = true;
    EntityHead(f, "POINT", "DEFPOINTS", "BYBLOCK");
    if (V13()) GRP_TEXT(f, 100, "AcDbPoint");
    Coord(f, 10, 20, x, y);
}

void DIM_LINE_WRITE(std::string& f, bool arrow, double sx, double sy, double ex, double ey) {
    EntityHead(f, "LINE", "0", arrow ? "CONTINUOUS" : "BYBLOCK");
    if (V13()) GRP_TEXT(f, 100, "AcDbLine");
    Coord(f, 10, 20, sx, sy);
    Coord(f, 11, 21, ex, ey);
}

void DIM_CIRC_WRITE(std::string& f, double cx, double cy, double r) {
    EntityHead(f, "CIRCLE", "0", "CONTINUOUS");
    if (V13()) GRP_TEXT(f, 100, "AcDbCircle");
    Coord(f, 10, 20, cx, cy);
    REAL_TEXT(f, 40, r);
}

void DIM_ARC_WRITE(std::string& f, double xs, double ys, double xt, double yt, double xe, double ye) {
    double xc = 0, yc = 0, rad = 0, angs = 0, ange = 0;
    bool cross = false;
    ARC_KEISAN(xs, ys, xt, yt, xe, ye, xc, yc, rad, angs, ange, cross);
    if (!cross) return;
    EntityHead(f, "ARC", "0", "BYBLOCK");
    if (V13()) GRP_TEXT(f, 100, "AcDbCircle");
    Coord(f, 10, 20, xc, yc);
    REAL_TEXT(f, 40, rad);
    if (V13()) GRP_TEXT(f, 100, "AcDbArc");
    REAL_TEXT(f, 50, RAD_TO_DEG(angs));
    REAL_TEXT(f, 51, RAD_TO_DEG(ange));
}

void DIM_FILL_POLYS(std::string&) { STATE.GPNTCNT = 0; }

void DIM_FILL_POLYM(std::string&, double x, double y) {
    if (STATE.GPNTCNT >= 4) return;
    STATE.GPNTS[STATE.GPNTCNT++] = coord_rec{x, y};
}

void DIM_FILL_POLYE(std::string& f) {
    // Fewer than three corners make no area: nothing is written rather than
    // corners nobody set.
    if (STATE.GPNTCNT < 3) return;
    coord_rec c[4] = {STATE.GPNTS[0], STATE.GPNTS[1], STATE.GPNTS[2], STATE.GPNTS[3]};
    if (STATE.GPNTCNT == 3) c[3] = c[2];
    std::swap(c[2], c[3]);
    EntityHead(f, "SOLID", "0", "BYBLOCK");
    if (V13()) GRP_TEXT(f, 100, "AcDbTrace");
    for (int i = 0; i < 4; ++i) Coord(f, 10 + i, 20 + i, c[i].X, c[i].y);
}

void DIM_FILL_DOT(std::string& f, double x, double y, double r) {
    if (GETDXFVERSION() == 14) {
        EntityHead(f, "LWPOLYLINE", "0", "BYBLOCK");
        GRP_TEXT(f, 100, "AcDbPolyline");
        GRP6_TEXT(f, 90, 2);
        GRP6_TEXT(f, 70, 1);
        REAL_TEXT(f, 43, r);
        Coord(f, 10, 20, x - r / 2, y);
        REAL_TEXT(f, 42, 1.0);
        Coord(f, 10, 20, x + r / 2, y);
        REAL_TEXT(f, 42, 1.0);
        return;
    }
    const bool v13 = V13();
    GRP_TEXT(f, 0, "POLYLINE");
    if (v13) {
        HANDLE_TEXT(f);
        GRP_TEXT(f, 100, "AcDbEntity");
        GRP_TEXT(f, 100, "AcDb2dPolyline");
    }
    GRP_TEXT(f, 8, "0");
    GRP_TEXT(f, 6, "BYBLOCK");
    GRP6_TEXT(f, 62, 0);
    GRP6_TEXT(f, 66, 1);
    Coord(f, 10, 20, 0.0, 0.0);
    GRP6_TEXT(f, 70, 1);
    REAL_TEXT(f, 40, r);
    REAL_TEXT(f, 41, r);
    for (double vx : {x - r / 2, x + r / 2}) {
        GRP_TEXT(f, 0, "VERTEX");
        if (v13) {
            HANDLE_TEXT(f);
            GRP_TEXT(f, 100, "AcDbEntity");
            GRP_TEXT(f, 100, "AcDbVertex");
            GRP_TEXT(f, 100, "AcDb2dVertex");
        }
        GRP_TEXT(f, 8, "0");
        GRP_TEXT(f, 6, "BYBLOCK");
        GRP6_TEXT(f, 62, 0);
        Coord(f, 10, 20, vx, y);
        REAL_TEXT(f, 42, 1.0);
    }
    GRP_TEXT(f, 0, "SEQEND");
    if (v13) {
        HANDLE_TEXT(f);
        GRP_TEXT(f, 100, "AcDbEntity");
    }
    GRP_TEXT(f, 8, "0");
    GRP_TEXT(f, 6, "BYBLOCK");
    GRP6_TEXT(f, 62, 0);
}

// ---- the blocks --------------------------------------------------------------------------
void DIM_BLOCK_PUT(DBCB& cb, shape_measure rec, std::string& BlockName) {
    BlockName = NextName();
    ArrowAngle(cb, rec.arwk);
    std::string f;
    BlockStart(f, BlockName);
    bool isfill = false;
    ARROW_DEVP_DEF_EX(rec.arwp, rec.arwk, rec.arws, rec.xs, rec.ys, rec.xe, rec.ye, isfill);
    arrow_prim_rec line{};
    bool dofill = false, more = false;
    ARROW_DEVP_RTN_EX(line, dofill, more);
    if (more) {
        WritePrim(f, line, false);
        WriteArrows(f, isfill);
    }
    BlockEnd(f, rec.xs, rec.ys, rec.xe, rec.ye);
    BLOCKFILE_APPEND(STATE.DIMBLOCKFILE, f);
}

void DIMARC_BLOCK_PUT(DBCB& cb, shape_ameasure rec, std::string& BlockName, double& x0, double& y0) {
    BlockName = NextName();
    bool ok = false;
    A_CENTER(rec.xs, rec.ys, rec.xt, rec.yt, rec.xe, rec.ye, x0, y0, ok);
    if (!ok) return;
    ArrowAngle(cb, rec.arwk);
    std::string f;
    BlockStart(f, BlockName);
    double sx = rec.xs, sy = rec.ys, ex = rec.xe, ey = rec.ye;
    const int32_t orient = TRI_SIGN(rec.xs, rec.ys, rec.xt, rec.yt, rec.xe, rec.ye);
    const int32_t p = orient == 1 ? -1 : 1;
    // The tangent lines through the unmoved ends, each as long as the radius.
    const double l1xs = sx, l1ys = sy, l1xe = sx - (y0 - sy), l1ye = sy + (x0 - sx);
    const double l2xs = ex + (y0 - ey), l2ys = ey - (x0 - ex), l2xe = ex, l2ye = ey;
    const bool at_start = rec.arwp == 1 || rec.arwp == 3;
    const bool at_end = rec.arwp == 2 || rec.arwp == 3;
    ShortenedArcEnds(rec, x0, y0, orient, sx, sy, ex, ey);
    DIM_ARC_WRITE(f, sx, sy, rec.xt, rec.yt, ex, ey);
    auto arrow = [&](int32_t position, double xs, double ys, double xe, double ye) {
        bool isfill = false;
        ARROW_DEVP_DEF_EX(position, rec.arwk, rec.arws, xs, ys, xe, ye, isfill);
        arrow_prim_rec line{};
        bool dofill = false, more = false;
        ARROW_DEVP_RTN_EX(line, dofill, more);  // the tangent line itself is not drawn
        if (more) WriteArrows(f, isfill);
    };
    if (at_start) arrow(p, l1xs, l1ys, l1xe, l1ye);
    if (at_end) arrow(2 * p, l2xs, l2ys, l2xe, l2ye);
    BlockEnd(f, sx, sy, ex, ey);
    BLOCKFILE_APPEND(STATE.DIMBLOCKFILE, f);
}

// ---- exploded dimensions -----------------------------------------------------------------
namespace {

// One primitive of an arrow definition through the entity writer of its kind,
// with the dimension's head and the given line type; kinds without one are
// passed over.
void PutPrim(DBCB& cb, const shape_head& head, const ltype& lt, const arrow_prim_rec& p, int16_t& rtn) {
    shape_rec s{};
    switch (p.PRIM_KIND) {
        case 2:
            s.line = shape_line{head, lt, p.line.LXS, p.line.LYS, p.line.LXE, p.line.LYE};
            s.line.h.pkd = PKD_Line;
            PKD_LINE_PUT(cb, s.line, rtn);
            break;
        case 3:
            s.arc = shape_arc{head, lt, p.arc.AXS, p.arc.AYS, p.arc.AXT, p.arc.AYT, p.arc.AXE, p.arc.AYE};
            s.arc.h.pkd = PKD_Arch;
            PKD_ARC_PUT(cb, s.arc, rtn);
            break;
        case 4:
            s.circle = shape_circle{head, lt, p.circle.CXC, p.circle.CYC, p.circle.CR};
            s.circle.h.pkd = PKD_Circle;
            PKD_CIRCLE_PUT(cb, s.circle, rtn);
            break;
        default:
            break;
    }
}

// The rest of the current arrow definition as entities.
void PutLibraryArrows(DBCB& cb, const shape_head& head, bool isfill, int16_t& rtn) {
    EXPLODED_ARROWS_PUT(
        cb, head, isfill,
        [](arrow_prim_rec& prim, bool& dofill) {
            bool more = false;
            ARROW_DEVP_RTN_EX(prim, dofill, more);
            return more;
        },
        rtn);
}

}  // namespace

void EXPLODED_ARROWS_PUT(DBCB& cb, const shape_head& head, bool isfill, const arrow_source& next,
                         int16_t& rtn) {
    if (!isfill) {
        arrow_prim_rec p{};
        bool dofill = false;
        while (next(p, dofill)) PutPrim(cb, head, ltype{}, p, rtn);
        return;
    }
    // A filled figure: its elements (at most four) until the call that says
    // fill, then one area of them. The fill's colour is the dimension's pen.
    shape_fill fill{};
    fill.h = head;
    fill.h.pkd = PKD_FILL;
    fill.lt = ltype{};
    fill.inkno = static_cast<int16_t>(-head.penno);
    fill.ppat = 1;
    arrow_prim_rec figure[arrowshapes::kMaxFigureElements];
    int16_t count = 0;
    arrow_prim_rec p{};
    bool dofill = false;
    while (next(p, dofill)) {
        if (!dofill) {
            if (p.PRIM_KIND != 0 && count < arrowshapes::kMaxFigureElements) figure[count++] = p;
            p = arrow_prim_rec{};
            continue;
        }
        if (count == 0) continue;
        if (GETDXFVERSION() > 12) {
            // A solid HATCH bounded by the elements (same 50-byte layout).
            static_assert(sizeof(fill_dat) == sizeof(arrow_prim_rec));
            PKD_FILL_PUTS(cb, fill, count, rtn);
            for (int16_t i = 0; i < count; ++i) {
                fill_dat dat{};
                std::memcpy(&dat, &figure[i], sizeof dat);
                PKD_FILL_PUTM(cb, fill, dat, rtn);
            }
            PKD_FILL_PUTE(cb, rtn);
        } else if (figure[count - 1].PRIM_KIND == 2) {
            // A SOLID of the lines' start points (none of fewer than three).
            PKD_FILL_PUTS_SOLID(cb, rtn);
            for (int16_t i = 0; i < count; ++i)
                PKD_FILL_PUTM_SOLID(cb, fill, figure[i].line.LXS, figure[i].line.LYS, rtn);
            PKD_FILL_PUTE_SOLID(cb, fill, rtn);
        } else if (figure[count - 1].PRIM_KIND == 4) {
            const arrow_prim_rec& c = figure[count - 1];
            PKD_FILL_PUT_DOT(cb, fill, c.circle.CXC, c.circle.CYC, c.circle.CR, rtn);
        }
        count = 0;
        p = arrow_prim_rec{};
        dofill = false;
    }
}

void CHANGE_PKD_MEASURE(DBCB& cb, shape_measure rec, bool arrow_only, int16_t& rtn) {
    ArrowAngle(cb, rec.arwk);
    bool isfill = false;
    ARROW_DEVP_DEF_EX(rec.arwp, rec.arwk, rec.arws, rec.xs, rec.ys, rec.xe, rec.ye, isfill);
    arrow_prim_rec line{};
    bool dofill = false, more = false;
    ARROW_DEVP_RTN_EX(line, dofill, more);
    if (!more) return;
    if (!arrow_only) PutPrim(cb, rec.h, rec.lt, line, rtn);
    PutLibraryArrows(cb, rec.h, isfill, rtn);
}

void CHANGE_PKD_AMEASURE(DBCB& cb, shape_ameasure rec, bool arrow_only, int16_t& rtn) {
    double cx = 0, cy = 0;
    bool ok = false;
    A_CENTER(rec.xs, rec.ys, rec.xt, rec.yt, rec.xe, rec.ye, cx, cy, ok);
    if (!ok) return;
    ArrowAngle(cb, rec.arwk);
    const int32_t orient = TRI_SIGN(rec.xs, rec.ys, rec.xt, rec.yt, rec.xe, rec.ye);
    // Tangent lines as long as the radius that point from the arc's ends into
    // the arc: the radius vector turned a quarter towards the arc's run.
    const double s_rx = rec.xs - cx, s_ry = rec.ys - cy, e_rx = rec.xe - cx, e_ry = rec.ye - cy;
    double l1xe = 0, l1ye = 0, l2xs = 0, l2ys = 0;
    if (orient == 1) {
        l1xe = rec.xs - s_ry, l1ye = rec.ys + s_rx;  // counterclockwise
        l2xs = rec.xe + e_ry, l2ys = rec.ye - e_rx;  // clockwise
    } else {
        l1xe = rec.xs + s_ry, l1ye = rec.ys - s_rx;
        l2xs = rec.xe - e_ry, l2ys = rec.ye + e_rx;
    }
    double sx = rec.xs, sy = rec.ys, ex = rec.xe, ey = rec.ye;
    ShortenedArcEnds(rec, cx, cy, orient, sx, sy, ex, ey);
    if (!arrow_only) {
        shape_arc arc{rec.h, rec.lt, sx, sy, rec.xt, rec.yt, ex, ey};
        arc.h.pkd = PKD_Arch;
        PKD_ARC_PUT(cb, arc, rtn);
    }
    auto arrows = [&](int32_t position, double xs, double ys, double xe, double ye) {
        bool isfill = false;
        ARROW_DEVP_DEF_EX(position, rec.arwk, rec.arws, xs, ys, xe, ye, isfill);
        arrow_prim_rec line{};
        bool dofill = false, more = false;
        ARROW_DEVP_RTN_EX(line, dofill, more);  // the tangent line itself is not drawn
        if (more) PutLibraryArrows(cb, rec.h, isfill, rtn);
    };
    if (rec.arwp == 1 || rec.arwp == 3) arrows(1, rec.xs, rec.ys, l1xe, l1ye);
    if (rec.arwp == 2 || rec.arwp == 3) arrows(2, l2xs, l2ys, rec.xe, rec.ye);
}
