// The DXF writer's LEADER and DIMENSION entities (unit DXFOPRM). A dimension
// names the anonymous "*D" block that DXFOARW writes for it at the same time;
// the block holds the drawing, the entity the measured points.
#include <cmath>

#include "drfcnv/geom.h"
#include "dxfoprm.h"
#include "dxfout.h"

namespace {

void Convert(DBCB& cb, int16_t lay, double& x, double& y) {
    if (ENTITY_MODE()) COORD_TRANS(cb, lay, x, y);
}

// Entity head, layer, colour, line type and the dimension marker.
void DimHead(DBCB& cb, int16_t pkd, const shape_head& h, const ltype& lt, int16_t& RTN) {
    PKD_PUT(pkd, RTN);
    LAYNO_PUT(cb, h.layno, RTN);
    PENNO_PUT(true, h.penno, RTN);
    LNO_PUT(lt, RTN);
    CLASSSEPPUT(pkd, RTN);
}

}  // namespace

void PKD_PCLINE_PUTS(DBCB& cb, const shape_dragline& rec, int32_t pcount, int16_t& RTN) {
    DimHead(cb, PKD_PCLine, rec.h, rec.lt, RTN);
    GRP_PUT(3, "STANDARD", RTN);
    GRP6_PUT(71, rec.arwk != 0 && rec.arwp != 0 ? 1 : 0, RTN);
    GRP6_PUT(76, pcount, RTN);
    GRP_PUT(40, "     0", RTN);
    GRP_PUT(41, "     0", RTN);
}

void PKD_PCLINE_PUTM(DBCB& cb, const shape_dragline& rec, double X, double y, int16_t& RTN) {
    Convert(cb, rec.h.layno, X, y);
    COORD_PUT(10, 20, X, y, RTN);
    REAL_PUT(30, 0.0, RTN);
}

void PKD_PCLINE_PUTE(DBCB&, int16_t penno, int16_t& RTN) {
    GRP6_PUT(77, GETPENCOLORNO(true, penno), RTN);
}

void PKD_SZLINE_PUT(DBCB& cb, const shape_measure& rec, int16_t& RTN) {
    if (rec.arwp == 0) {
        shape_line line{};
        line.h = rec.h;
        line.h.pkd = PKD_Line;
        line.lt = rec.lt;
        line.xs = rec.xs, line.ys = rec.ys, line.xe = rec.xe, line.ye = rec.ye;
        PKD_LINE_PUT(cb, line, RTN);
        return;
    }
    // (The record is packed: its reals are converted through locals.)
    double xs = rec.xs, ys = rec.ys, xe = rec.xe, ye = rec.ye, arws = rec.arws;
    Convert(cb, rec.h.layno, xs, ys);
    Convert(cb, rec.h.layno, xe, ye);
    if (ENTITY_MODE()) LENGTH_TRANS(cb, rec.h.layno, arws);
    shape_measure m = rec;
    m.xs = xs, m.ys = ys, m.xe = xe, m.ye = ye, m.arws = arws;
    DimHead(cb, PKD_SZLine, rec.h, rec.lt, RTN);
    std::string name;
    DIM_BLOCK_PUT(cb, m, name);
    GRP_PUT(2, name, RTN);
    COORD_PUT(10, 20, m.xe, m.ye, RTN);
    COORD_PUT(11, 21, (m.xs + m.xe) / 2, (m.ys + m.ye) / 2, RTN);
    if (GETDXFVERSION() > 12) {
        GRP6_PUT(70, 33, RTN);
        GRP_PUT(1, " ", RTN);
        GRP_PUT(100, "AcDbAlignedDimension", RTN);
    } else {
        GRP6_PUT(70, 1, RTN);
    }
    COORD_PUT(13, 23, m.xs, m.ys, RTN);
    COORD_PUT(14, 24, m.xe, m.ye, RTN);
}

void PKD_CSZLINE_PUT(DBCB& cb, const shape_ameasure& rec, int16_t& RTN) {
    double xs = rec.xs, ys = rec.ys, xt = rec.xt, yt = rec.yt, xe = rec.xe, ye = rec.ye, arws = rec.arws;
    Convert(cb, rec.h.layno, xs, ys);
    Convert(cb, rec.h.layno, xt, yt);
    Convert(cb, rec.h.layno, xe, ye);
    if (ENTITY_MODE()) LENGTH_TRANS(cb, rec.h.layno, arws);
    shape_ameasure m = rec;
    m.xs = xs, m.ys = ys, m.xt = xt, m.yt = yt, m.xe = xe, m.ye = ye, m.arws = arws;
    double cx = 0, cy = 0;
    bool ok = false;
    A_CENTER(m.xs, m.ys, m.xt, m.yt, m.xe, m.ye, cx, cy, ok);
    std::string name;
    if (!ok) {
        // No arc: nothing is written, but the block number is taken, as the
        // block writer takes it for every angle dimension.
        DIMARC_BLOCK_PUT(cb, m, name, cx, cy);
        return;
    }
    DimHead(cb, PKD_CSZLine, rec.h, rec.lt, RTN);
    DIMARC_BLOCK_PUT(cb, m, name, cx, cy);
    GRP_PUT(2, name, RTN);
    COORD_PUT(10, 20, m.xt, m.yt, RTN);
    COORD_PUT(11, 21, m.xt, m.yt, RTN);
    if (GETDXFVERSION() > 12) {
        GRP6_PUT(70, 37, RTN);
        GRP_PUT(1, " ", RTN);
        GRP_PUT(100, "AcDb3PointAngularDimension", RTN);
    } else {
        GRP6_PUT(70, 5, RTN);
    }
    COORD_PUT(13, 23, m.xs, m.ys, RTN);
    COORD_PUT(14, 24, m.xe, m.ye, RTN);
    COORD_PUT(15, 25, cx, cy, RTN);
}
