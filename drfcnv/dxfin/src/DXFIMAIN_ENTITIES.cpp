// Module DXFIMAIN, ENTITIES section: gathers each entity's groups and hands
// the entity to the shape writer when the next one begins. INSERTs of the
// block names the system's own DXF writer gives its objects come back as
// user symbols, plot marks, composite strings and arc dimensions; every other
// INSERT is drawn from its block's work file through the insert transform,
// taking the INSERT's layer, pen and line type where its entities say
// BYBLOCK; an INSERT of rows and columns is drawn once for every copy. A
// DIMENSION is drawn from its block unless the conditions ask for dimension
// primitives. The entities INSERTs visit count against a limit (1202 past it).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"
#include "win/sjis.h"

using namespace dxfent;

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void StartCollector(entity_kind kind, bool insflg = false, bool arcchg = false) {
    switch (kind) {
        case hatch:
            PARAM_HATCH_START(insflg, arcchg);
            break;
        case SPLINE:
            PARAM_SPLINE_START();
            break;
        case LWPOLYLINE:
            PARAM_LWPOLY_START();
            break;
        case MLINE:
            PARAM_MLINE_START();
            break;
        case LEADER:
            PARAM_LEADER_START();
            break;
        default:
            break;
    }
}

// The block found last while the ENTITIES section is read (its table no
// longer changes then): the INSERTs of one block follow each other.
struct last_block {
    bool on = false;
    std::string name, file;
    double x0 = 0, y0 = 0, z0 = 0;
};
last_block LAST_BLOCK;

// Opens the work file of a registered block, kept in memory after its first
// read; an unknown block is logged and draws nothing, a file that cannot be
// opened gives -1 and stops the conversion.
bool OpenBlock(const std::string& name, block_file_in& in, double& x0, double& y0, double& z0, int16_t& RTN) {
    last_block found;
    last_block& b = LAST_BLOCK.on ? LAST_BLOCK : found;
    if (b.file.empty() || b.name != name) {
        BLOCKS_FILE_GET(name, b.file, b.x0, b.y0, b.z0);
        if (b.file.empty()) {
            DXFIN_CAP_REACHED("unknown block [" + sjis::Cut(name, 32) + "] is not drawn");
            return false;
        }
        TEMPFILENAMEMAKE(b.file);
        b.name = name;
    }
    x0 = b.x0;
    y0 = b.y0;
    z0 = b.z0;
    if (in.Open(b.file, true)) return true;
    DXFIN_RESULT(RTN, DXFIN_IO_ERROR());
    return false;
}

int16_t NO_GET(std::string name) {
    SSPCDEL(name);
    size_t at = name.find("QOB-SYMBOL");
    if (at == std::string::npos) at = name.find("QOB-PLOTMK");
    if (at != std::string::npos) name.erase(at, 10);
    return VALINT(name);
}

// One copy of the INSERT in the buffer, at (x, y).
void INSERT_COPY_PUT(DBCB& cb, const std::string& name, double x, double y, double z, double sx, double sy,
                     double sz, double rot, int16_t& RTN) {
    BEGIN_INSERT_SHAPE();
    if (StartsWith(name, "QOB-SYMBOL") || StartsWith(name, "QOB-PLOTMK")) {
        INSERT_SYMMARK_PUT(cb, name, x, y, sx, sy, rot, RTN);
    } else if (StartsWith(name, "QOB-DIMARC") && GETENTITIEDXFINJOKEN(_DIMEN) == 0) {
        INSERT_AMEASURE_PUT(cb, name, x, y, sx, sy, rot, RTN);
    } else if (StartsWith(name, "QOB-CSTRNG")) {
        // The composite string is built from the INSERT's groups: the copy's
        // point is put into them (nothing else in the buffer changes).
        *PARAM_REAL_SLOT(10) = x;
        *PARAM_REAL_SLOT(20) = y;
        ENTITY_SHAPE_PUT(cb, insert, false, false, RTN);
    } else {
        INSERT_BLOCK_PUT(cb, name, x, y, z, sx, sy, sz, rot, RTN);
    }
    END_INSERT_SHAPE();
}

void ENTITY_PUT(DBCB& cb, entity_kind entity, int16_t& RTN) {
    if (entity == insert) {
        INS_DIM_LAYINF_SET();
        std::string name;
        double x = 0, y = 0, z = 0, sx = 1, sy = 1, sz = 1, rot = 0;
        INSERT_PARAM_GET2(name, x, y, z, sx, sy, sz, rot);
        double p210 = 0, p220 = 0, p230 = 0;
        INSERT_OBJ_Z_VECTOR_GET(p210, p220, p230);
        // Every copy of an array of rows and columns, each counted against
        // the limit of what INSERTs visit.
        const insert_array a = INSERT_ARRAY_GET();
        for (int32_t row = 0; row < a.rows && !DXFIN_STOPPED(); ++row)
            for (int32_t col = 0; col < a.cols && !DXFIN_STOPPED(); ++col) {
                if (DXFIN_INSERT_VISIT(RTN)) break;
                double cx = x, cy = y;
                INSERT_ARRAY_POINT(a, col, row, rot, cx, cy);
                // A block drawn before has left its own groups in the buffer.
                INSERT_OBJ_Z_VECTOR_PUT(p210, p220, p230);
                INSERT_COPY_PUT(cb, name, cx, cy, z, sx, sy, sz, rot, RTN);
            }
        INS_DIM_LAYINF_CLEAR();
        return;
    }
    if (entity == DIMENSION && GETENTITIEDXFINJOKEN(_DIMEN) != 0) {
        INS_DIM_LAYINF_SET();
        BEGIN_INSERT_SHAPE();
        std::string name;
        double xy[7][3];
        DIMENS_PARAM_GET(name, xy);
        INSERT_BLOCK_PUT(cb, name, xy[2][0], xy[2][1], xy[2][2], 1, 1, 1, 0, RTN);
        END_INSERT_SHAPE();
        INS_DIM_LAYINF_CLEAR();
        return;
    }
    ENTITY_SHAPE_PUT(cb, entity, false, false, RTN);
}

}  // namespace

entity_kind GET_ENTITY_KIND(std::string_view name) {
    // In byte order, searched by halves.
    static constexpr std::pair<std::string_view, entity_kind> names[] = {{"3DFACE", FACE3D},
                                                                         {"3DSOLID", SOLID3D},
                                                                         {"ACAD_PROXY_ENTITY", PROXY},
                                                                         {"ARC", arc},
                                                                         {"ATTDEF", ATTDEF},
                                                                         {"ATTRIB", TXT},
                                                                         {"BODY", BODY},
                                                                         {"CIRCLE", circle},
                                                                         {"DIMENSION", DIMENSION},
                                                                         {"ELLIPSE", ELLIPSE},
                                                                         {"HATCH", hatch},
                                                                         {"IMAGE", IMAGE},
                                                                         {"INSERT", insert},
                                                                         {"LEADER", LEADER},
                                                                         {"LINE", line},
                                                                         {"LWPOLYLINE", LWPOLYLINE},
                                                                         {"MLINE", MLINE},
                                                                         {"MTEXT", MTEXT},
                                                                         {"OLE2FRAME", OLE2FRAME},
                                                                         {"OLEFRAME", OLEFRAME},
                                                                         {"POINT", dxfent::POINT},
                                                                         {"POLYLINE", POLYLINE},
                                                                         {"RAY", RAY},
                                                                         {"REGION", REGION},
                                                                         {"SHAPE", SHAPE},
                                                                         {"SOLID", SOLID},
                                                                         {"SPLINE", SPLINE},
                                                                         {"TEXT", TXT},
                                                                         {"TOLERANCE", TOLERANCE},
                                                                         {"TRACE", TRACE},
                                                                         {"VERTEX", VERTEX},
                                                                         {"VIEWPORT", VIEWPORT},
                                                                         {"XLINE", XLINE}};
    static_assert(std::is_sorted(std::begin(names), std::end(names)));
    // The names of each first byte, found once: a name is looked up among
    // the few that share its first byte, by length first.
    static const auto first = [] {
        std::array<std::pair<uint8_t, uint8_t>, 256> r{};
        for (size_t i = std::size(names); i-- > 0;) {
            auto& range = r[static_cast<unsigned char>(names[i].first[0])];
            if (range.second == 0) range.second = static_cast<uint8_t>(i + 1);
            range.first = static_cast<uint8_t>(i);
        }
        return r;
    }();
    if (name.empty()) return ENTITY_OTHER;
    const auto [from, to] = first[static_cast<unsigned char>(name[0])];
    for (size_t i = from; i < to; ++i)
        if (names[i].first.size() == name.size() && names[i].first == name) return names[i].second;
    return ENTITY_OTHER;
}

void GET_ENTITIES_SECTION(DBCB& cb, int16_t& RTN) {
    // The block found last is kept for this section only.
    struct section_blocks {
        section_blocks() {
            LAST_BLOCK = last_block{};
            LAST_BLOCK.on = true;
        }
        ~section_blocks() { LAST_BLOCK = last_block{}; }
    } const section;
    PARAM_BUFF_INIT();
    entity_kind cur = ENTITY_OTHER;
    DB_BLOCK_START(cb);
    // The groups of each entity go into the buffer as they are read; the
    // pair of code "0" that ends them is taken as a view of the file's
    // bytes, used before the next read.
    dxf_pair held;
    dxf_pair_view p;
    bool ended = false;
    while (!DXFIN_STOPPED()) {
        if (!DXF_GROUPS_READ(p, held)) break;
        if (p.value == "VERTEX") {
            PARAM_VERTEX_START();
            continue;
        }
        if (cur != ENTITY_OTHER) {
            PARAM_BUFF_PUT_END();
            ENTITY_PUT(cb, cur, RTN);
        }
        if (p.value == "ENDSEC") {
            ended = true;
            break;
        }
        cur = GET_ENTITY_KIND(p.value);
        DXFIN_NOT_READ(cur, p.value);
        PARAM_BUFF_INIT();
        StartCollector(cur);
    }
    if (!ended) DXFIN_ENDED_INSIDE("ENTITIES");
    if (DXFIN_EXPANSION_WAS_OVER()) RTN = DXFIN_ERROR_BLOCK_OVER;
    DB_BLOCK_END(cb);
}

void INSERT_BLOCK_PUT(DBCB& cb, const std::string& name, double ins_x, double ins_y, double ins_z,
                      double scl_x, double scl_y, double scl_z, double rotate, int16_t& RTN) {
    double p210 = 0, p220 = 0, p230 = 0;
    INSERT_OBJ_Z_VECTOR_GET(p210, p220, p230);
    double x0 = 0, y0 = 0, z0 = 0;
    block_file_in in;
    if (!OpenBlock(name, in, x0, y0, z0, RTN)) return;
    INSERT_TRAN_SET(x0, y0, z0, ins_x, ins_y, ins_z, scl_x, scl_y, scl_z, rotate);
    const bool mirrored = scl_x * scl_y < 0;
    PARAM_BUFF_INIT();
    entity_kind cur = ENTITY_OTHER;
    auto convert = [&] {
        if (cur == ENTITY_OTHER) return;
        if (cur == insert) {
            // An INSERT left in a block's work file names a block never
            // defined.
            std::string file;
            double bx = 0, by = 0, bz = 0;
            const std::string& inserted = GET_PARA_STR(2);
            BLOCKS_FILE_GET(inserted, file, bx, by, bz);
            if (file.empty())
                DXFIN_CAP_REACHED("unknown block [" + sjis::Cut(inserted, 32) + "] is not drawn");
        }
        PARAM_BUFF_PUT_END();
        INSERT_OBJ_Z_VECTOR_PUT(p210, p220, p230);
        ENTITY_SHAPE_PUT(cb, cur, true, mirrored, RTN);
    };
    // The pairs of a kept block come with their notes: what each code "0"
    // begins and the numbers of the real groups, read once for all INSERTs.
    dxf_pair held;
    const dxf_pair* pp = nullptr;
    const dxf_pair_note* note = nullptr;
    // Whether groups go to their slots (no collector on): a group without a
    // slot is then passed over.
    bool slots = true;
    // The cancel key and the stop flag once every DXF_CANCEL_EVERY pairs, and
    // the stop flag after each entity drawn (putting a group into the buffer
    // never stops the conversion).
    int cancel_in = 0;
    while (in.Pair(pp, note, held)) {
        if (--cancel_in < 0) {
            cancel_in = DXF_CANCEL_EVERY - 1;
            if (XCAD_PRCCANCEL()) DXFIN_STOP();
            if (DXFIN_STOPPED()) break;
        }
        const dxf_pair& p = *pp;
        const dxf_pair_note n = note != nullptr ? *note : DXF_PAIR_NOTE(p);
        if (n.what == dxf_pair_note::real) {
            PARAM_BUFF_PUT_REAL(p.no, p.value, n.number);
            continue;
        }
        if (n.what == dxf_pair_note::other) {
            if (!slots || PARAM_SLOT_OF(p.no) != NO_SLOT) PARAM_BUFF_PUT(p.no, p.value);
            continue;
        }
        if (n.what == dxf_pair_note::end) {
            convert();
            break;
        }
        if (DXFIN_INSERT_VISIT(RTN)) break;
        if (n.kind == VERTEX) {
            PARAM_VERTEX_START();
            slots = false;
            continue;
        }
        convert();
        if (DXFIN_STOPPED()) break;
        cur = static_cast<entity_kind>(n.kind);
        DXFIN_NOT_READ(cur, p.value);
        PARAM_BUFF_INIT();
        StartCollector(cur, true, mirrored);
        slots = !PARAM_COLLECTING();
    }
    in.Close();
}

void INSERT_SYMMARK_PUT(DBCB& cb, const std::string& name, double ins_x, double ins_y, double scl_x,
                        double scl_y, double rotate, int16_t&) {
    shape_rec rec;
    std::memset(&rec, 0, sizeof rec);
    const bool symbol = name.find("QOB-SYMBOL") != std::string::npos;
    int16_t lay = 0, pen = 0;
    LAYPEN_GET(false, lay, pen);
    const double size = std::fabs(scl_x + scl_y) / 2;
    double x = ins_x, y = ins_y;
    TRAN_POINT(cb, x, y);
    if (symbol) {
        rec.prm_kind = PKD_USymbol;
        rec.usymbol.symno = NO_GET(name);
        rec.usymbol.size = size;
        rec.usymbol.ang = rotate;
        TRAN_LENGTH_AT(cb, &rec.usymbol.size);
        TRAN_ANGLE_AT(cb, &rec.usymbol.ang);
        rec.usymbol.X = x;
        rec.usymbol.y = y;
    } else {
        rec.prm_kind = PKD_MARK;
        rec.mark.mkno = NO_GET(name);
        rec.mark.size = size;
        TRAN_LENGTH_AT(cb, &rec.mark.size);
        rec.mark.X = x;
        rec.mark.y = y;
    }
    rec.head.layno = lay;
    rec.head.penno = pen;
    rec.head.vfno = DXFIN_ZUBAN();
    const double v[] = {x, y, size, rotate};
    for (double d : v)
        if (!std::isfinite(d)) {
            DXFIN_CAP_REACHED("a record with a non-finite value is not written");
            return;
        }
    if (!DB_SHAPE_OK(rec)) return;
    DB_EOF(cb);
    DB_WRITE_EX(cb, rec);
    DB_SKP(cb);
}

void INSERT_AMEASURE_PUT(DBCB& cb, const std::string& name, double ins_x, double ins_y, double scl_x,
                         double scl_y, double rotate, int16_t& RTN) {
    double x0 = 0, y0 = 0, z0 = 0;
    block_file_in in;
    if (!OpenBlock(name, in, x0, y0, z0, RTN)) return;
    INSERT_TRAN_SET(x0, y0, 0, ins_x, ins_y, 0, scl_x, scl_y, 1, rotate);
    const bool mirrored = scl_x * scl_y < 0;
    PARAM_BUFF_INIT();
    entity_kind cur = ENTITY_OTHER;
    dxf_pair p;
    while (!DXFIN_STOPPED() && in.Pair(p)) {
        if (p.code != "0") {
            PARAM_BUFF_PUT(p.no, p.value);
            continue;
        }
        if (DXFIN_INSERT_VISIT(RTN)) break;
        if (cur == arc) {
            PARAM_BUFF_PUT_END();
            ARCTODIMCHANGE_SET(true);
            ENTITY_SHAPE_PUT(cb, arc, true, mirrored, RTN);
            ARCTODIMCHANGE_SET(false);
            break;
        }
        if (p.value == "ENDBLK" || p.value == "ENDSEC") break;
        cur = GET_ENTITY_KIND(p.value);
        PARAM_BUFF_INIT();
    }
    in.Close();
}
