// Module DXFIMAIN, BLOCKS section: every BLOCK is copied as DXF text into a
// work file of its own ("BLK" + a number counted once per conversion +
// ".WFP", CR LF lines) and registered in the block table. An INSERT inside a
// block (each copy of one of rows and columns) is flattened at once from the
// inserted block's file through the insert transform; one whose block is not
// ready yet is kept as a placeholder INSERT and resolved after the section,
// leaves first, each block resolved again written to a work file of a new
// number (the work folder is the run's own: no file is copied or replaced).
// A block reaching itself through inserts stops the conversion with 1201;
// block files growing past their limit (256 MiB, or 50 times the DXF's size
// when that is more, and 4,000,000 copied entities and inserts) stop it with
// 1202.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"

using namespace dxfent;
#include "filesvc/filesvc.h"

namespace {

constexpr const char* MSG_OVER = "ﾌﾞﾛｯｸ図形数が許容範囲を超えています。";
constexpr const char* MSG_EXPANSION = "ﾌﾞﾛｯｸの展開量が許容範囲を超えています。";
constexpr const char* MSG_FORMAT = "ﾌﾞﾛｯｸ定義内の参照関係を解決できません。";

struct blocks_state {
    int32_t seq = 0;  // block files made in this conversion
    bool over = false;
    int64_t copies = 0;                                  // INSERTs replaced by a block's entities
    std::map<std::string, std::set<std::string>> graph;  // block -> blocks it inserts
};
blocks_state BS;

std::string MAKE_FILE_NAME(int32_t cnt) {
    char num[16];
    std::snprintf(num, sizeof num, "%05d", static_cast<int>(cnt));
    return std::string("BLK") + num + ".WFP";
}

bool NANDEKONNAKOTOSENAAKANNEN(const std::string& blockname, const std::string& INSERTNAME) {
    return blockname == INSERTNAME;
}

void Fatal(int16_t& RTN, int16_t code, const char* msg) {
    RTN = code;
    DXFIN_STOP();
    LOGOUT(code, msg);
}

}  // namespace

// 1202 once the flattened blocks have grown past their limit (the bytes of
// the block files or the entities copied into them), or the INSERTs of the
// drawing have visited too many entities of their blocks.
bool DXFIN_EXPANSION_OVER(int16_t& RTN) {
    if (BS.over) return true;
    const bool bytes = BLOCK_FILES_WRITTEN() > BLOCK_FILES_BUDGET();
    const bool visits = INSERT_VISITS() > INSERT_VISITS_BUDGET();
    if (!bytes && !visits && BLOCK_ENTITIES_WRITTEN() <= BLOCK_ENTITIES_BUDGET()) return false;
    BS.over = true;
    Fatal(RTN, DXFIN_ERROR_BLOCK_OVER, MSG_EXPANSION);
    DOUT(bytes    ? "####,Q915,BLOCK FILES OVER " + std::to_string(BLOCK_FILES_BUDGET()) + " BYTES"
         : visits ? "####,Q915,INSERT ENTITIES OVER " + std::to_string(INSERT_VISITS_BUDGET())
                  : "####,Q915,BLOCK ENTITIES OVER " + std::to_string(BLOCK_ENTITIES_BUDGET()));
    return true;
}

bool DXFIN_EXPANSION_WAS_OVER() { return BS.over; }

bool DXFIN_INSERT_VISIT(int16_t& RTN) { return INSERT_ENTITY_VISITED() && DXFIN_EXPANSION_OVER(RTN); }

namespace {

// A real as the converter writes it (REAL_TO_STR, half away from zero,
// without blanks), blank-padded on the left to `width` characters.
std::string Real(double v, int16_t decimals, size_t width = 0) {
    std::string s;
    REAL_TO_STR(0, decimals, v, s);
    SSPCDEL(s);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

std::string Real4(double v) { return Real(v, 4); }

void INS_DUMMY_PUT(block_file_out& out, const std::string& name, double ins_x, double ins_y, double scl_x,
                   double scl_y, double rotate) {
    out.Line("  0");
    out.Line("INSERT");
    out.Line("  8");
    out.Line("0");
    out.Line("  2");
    out.Line(name);
    out.Line(" 10");
    out.Line(Real(ins_x, 6, 8));
    out.Line(" 20");
    out.Line(Real(ins_y, 6, 8));
    out.Line(" 41");
    out.Line(Real(scl_x, 6, 8));
    out.Line(" 42");
    out.Line(Real(scl_y, 6, 8));
    out.Line(" 50");
    out.Line(Real(rotate * 180.0 / M_PI, 9, 11));
}

// Writes the pairs of the copied entities, transforming the groups of
// points, lengths and angles.
struct block_put {
    block_file_out& out;
    bool mirrored;
    double px = 0;
    bool pending = false;
    double angs = 0;
    bool angs_held = false;
    double ecx = 0, ecy = 0, tcx = 0, tcy = 0;  // an ELLIPSE's centre before and after

    void Point(int16_t code, double x, double y) {
        INSERT_TRAN_XY(x, y);
        out.Line(" " + std::to_string(code - 10));
        out.Line(Real4(x));
        out.Line(" " + std::to_string(code));
        out.Line(Real4(y));
    }

    void ENTITY_BLOCK_PUT(entity_kind entity, int16_t grp_code, const std::string& code_line,
                          const std::string& value_line) {
        std::string v = value_line;
        SSPCDEL(v);
        if (grp_code >= 10 && grp_code <= 14) {
            px = DXF_REAL(v);
            pending = true;
            return;
        }
        if (grp_code >= 20 && grp_code <= 24) {
            if (!pending) return;
            pending = false;
            const double y = DXF_REAL(v);
            if (entity == ELLIPSE && grp_code == 20) {
                ecx = px;
                ecy = y;
                tcx = px;
                tcy = y;
                INSERT_TRAN_XY(tcx, tcy);
            } else if (entity == ELLIPSE && grp_code == 21) {
                double x = px + ecx, yy = y + ecy;
                INSERT_TRAN_XY(x, yy);
                out.Line(" 11");
                out.Line(Real4(x - tcx));
                out.Line(" 21");
                out.Line(Real4(yy - tcy));
                return;
            }
            Point(grp_code, px, y);
            return;
        }
        pending = false;
        if (grp_code == 40 && entity != ELLIPSE) {
            double len = DXF_REAL(v);
            INSERT_TRAN_LENGTH(len);
            out.Line(code_line);
            out.Line(Real4(len));
            return;
        }
        if (grp_code == 42 && (entity == LWPOLYLINE || entity == VERTEX)) {
            out.Line(code_line);
            out.Line(mirrored ? Real4(-DXF_REAL(v)) : value_line);
            return;
        }
        if (entity == arc && grp_code == 50) {
            angs = DXF_REAL(v);
            angs_held = true;
            return;
        }
        if (entity == arc && grp_code == 51) {
            double s = angs_held ? angs : 0, e = DXF_REAL(v);
            // A whole turn stays one: the transformed angles are reduced
            // to one turn and would meet.
            const bool whole = DXF_ARC_SWEEP(s, e) == arc_sweep::whole;
            INSERT_TRAN_ANGLE(s);
            INSERT_TRAN_ANGLE(e);
            if (mirrored) std::swap(s, e);
            if (whole) e = s + 360;
            out.Line(" 50");
            out.Line(Real4(s));
            out.Line(" 51");
            out.Line(Real4(e));
            angs_held = false;
            return;
        }
        if (grp_code == 50 || grp_code == 51) {
            double a = DXF_REAL(v);
            INSERT_TRAN_ANGLE(a);
            out.Line(code_line);
            out.Line(Real4(a));
            return;
        }
        out.Line(code_line);
        out.Line(value_line);
    }
};

}  // namespace

void BLOCKS_SECTION_INIT() {
    BS = blocks_state{};
    BLOCK_BUDGET_INIT();
}

// Writes the expansion of one INSERT into out; ins_ari tells whether an
// INSERT was left in it. A block not ready yet (unknown, or still holding
// INSERTs of its own) becomes a placeholder.
void INSERT_ENTITY_PUT(block_file_out& out, const std::string& name, double ins_x, double ins_y, double ins_z,
                       double scl_x, double scl_y, double scl_z, double rotate, bool& ins_ari, int16_t& RTN) {
    ins_ari = false;
    std::string file;
    double x0 = 0, y0 = 0, z0 = 0;
    BLOCKS_FILE_GET(name, file, x0, y0, z0);
    if (file.empty() || BLOCKS_INSERT_GET(name)) {
        ins_ari = true;
        INS_DUMMY_PUT(out, name, ins_x, ins_y, scl_x, scl_y, rotate);
        return;
    }
    INSERT_TRAN_SET(x0, y0, z0, ins_x, ins_y, ins_z, scl_x, scl_y, scl_z, rotate);
    OCS_MATRIX_RESET();
    BEGIN_INSERT_SHAPE();
    TEMPFILENAMEMAKE(file);
    block_file_in in;
    if (in.Open(file)) {
        ++BS.copies;
        block_put put{out, scl_x * scl_y < 0};
        entity_kind cur = ENTITY_OTHER;
        dxf_pair p;
        std::string cl, vl;
        while (!DXFIN_STOPPED() && in.Pair(p, &cl, &vl)) {
            if (XCAD_PRCCANCEL()) DXFIN_STOP();
            if (p.code == "0") {
                if (p.value == "ENDBLK") break;
                cur = GET_ENTITY_KIND(p.value);
                put.pending = false;
                put.angs_held = false;
                if (cur != ENTITY_OTHER) BLOCK_ENTITY_COPIED();
            }
            if (cur == ENTITY_OTHER) continue;
            if (cur == insert) ins_ari = true;
            put.ENTITY_BLOCK_PUT(cur, p.no, cl, vl);
            if (DXFIN_EXPANSION_OVER(RTN)) break;
        }
        in.Close();
    }
    END_INSERT_SHAPE();
}

namespace {

// The loop of the section, shared by the re-resolution stage (which reads a
// block's own file and registers nothing).
struct block_loop {
    int16_t& RTN;
    bool reput;
    std::string reg_name;
    std::string file_name, path;
    bool registered = false;
    bool flag = false;
    entity_kind cur = ENTITY_OTHER;
    block_file_out out;

    void EndBlock() {
        if (!out.IsOpen()) return;
        out.Close();
        if (registered || reput) BLOCKS_INSERT_SET(reg_name, flag);
    }

    // False when the section (or file) ends with this pair.
    bool Pair(const dxf_pair& p, const std::string& cl, const std::string& vl) {
        const bool zero = p.code == "0";
        const bool endsec = zero && p.value == "ENDSEC";
        const bool endblk = zero && p.value == "ENDBLK";
        if (zero && (endsec || endblk || GET_ENTITY_KIND(p.value) != ENTITY_OTHER)) {
            if (out.IsOpen()) Boundary(p, cl, vl, endsec || endblk);
            PARAM_BUFF_INIT();
            return !endsec && !(reput && endblk) && !DXFIN_STOPPED();
        }
        if (zero && p.value == "BLOCK") {
            PARAM_BUFF_INIT();
            EndBlock();
            if (!reput) {
                file_name = MAKE_FILE_NAME(++BS.seq);
                path = file_name;
                TEMPFILENAMEMAKE(path);
                BLOCK_FILE_MADE(path);
            }
            registered = false;
            flag = false;
            cur = ENTITY_OTHER;
            out.Open(path);
            out.Line("  0");
            out.Line("BLOCK");
            return true;
        }
        if (out.IsOpen() && cur != insert && cur != ENTITY_OTHER) {
            out.Line(cl);
            out.Line(vl);
        }
        PARAM_BUFF_PUT(p.no, p.value);
        return !DXFIN_EXPANSION_OVER(RTN);
    }

    void Boundary(const dxf_pair& p, const std::string& cl, const std::string& vl, bool end) {
        if (!registered && !reput) {
            int16_t code = 0;
            BLOCKS_BUFF_PUT(file_name, reg_name, code);
            if (code != 0) {
                Fatal(RTN, DXFIN_ERROR_BLOCK_OVER, MSG_OVER);
                out.Close();
                return;
            }
            registered = true;
        }
        if (cur == insert) {
            std::string name;
            double x = 0, y = 0, z = 0, sx = 1, sy = 1, sz = 1, rot = 0;
            INSERT_PARAM_GET2(name, x, y, z, sx, sy, sz, rot);
            if (!reput) BS.graph[reg_name].insert(name);
            if (NANDEKONNAKOTOSENAAKANNEN(reg_name, name)) {
                Fatal(RTN, DXFIN_ERROR_BLOCK_FORMAT, MSG_FORMAT);
                if (reput) DOUT("####,Q915,REPUT");
                out.Close();
                return;
            }
            // Every copy of an array of rows and columns, each counted as an
            // entity copied.
            const insert_array a = INSERT_ARRAY_GET();
            for (int32_t row = 0; row < a.rows && !DXFIN_STOPPED(); ++row)
                for (int32_t col = 0; col < a.cols && !DXFIN_STOPPED(); ++col) {
                    BLOCK_ENTITY_COPIED();
                    if (DXFIN_EXPANSION_OVER(RTN)) break;
                    double cx = x, cy = y;
                    INSERT_ARRAY_POINT(a, col, row, rot, cx, cy);
                    bool left = false;
                    INSERT_ENTITY_PUT(out, name, cx, cy, z, sx, sy, sz, rot, left, RTN);
                    if (left) flag = true;
                }
        }
        if (end) {
            out.Line("  0");
            out.Line("ENDBLK");
            EndBlock();
            return;
        }
        cur = GET_ENTITY_KIND(p.value);
        if (cur != insert && cur != ENTITY_OTHER) {
            out.Line(cl);
            out.Line(vl);
        }
    }
};

// A block that reaches itself through the blocks it inserts.
bool CycleFound() {
    std::map<std::string, int> mark;  // 1 on the path, 2 done
    std::function<bool(const std::string&)> visit = [&](const std::string& n) {
        int& m = mark[n];
        if (m == 1) return true;
        if (m == 2) return false;
        m = 1;
        auto it = BS.graph.find(n);
        if (it != BS.graph.end())
            for (const auto& next : it->second)
                if (visit(next)) return true;
        mark[n] = 2;
        return false;
    };
    for (const auto& [n, edges] : BS.graph)
        if (visit(n)) return true;
    return false;
}

// Flagged blocks, each after the blocks it inserts.
std::vector<std::string> LeavesFirst() {
    std::vector<std::string> order;
    std::set<std::string> seen;
    std::function<void(const std::string&)> visit = [&](const std::string& n) {
        if (!seen.insert(n).second) return;
        auto it = BS.graph.find(n);
        if (it != BS.graph.end())
            for (const auto& next : it->second) visit(next);
        if (BLOCKS_INSERT_GET(n)) order.push_back(n);
    };
    for (const auto& [n, edges] : BS.graph) visit(n);
    return order;
}

void ReputOne(const std::string& name, int16_t& RTN) {
    std::string file;
    double x0 = 0, y0 = 0, z0 = 0;
    BLOCKS_FILE_GET(name, file, x0, y0, z0);
    TEMPFILENAMEMAKE(file);
    block_file_in in;
    if (!in.Open(file)) {
        BLOCKS_INSERT_SET(name, false);
        return;
    }
    block_loop loop{RTN, true};
    loop.reg_name = name;
    const std::string fresh = MAKE_FILE_NAME(++BS.seq);
    loop.path = fresh;
    TEMPFILENAMEMAKE(loop.path);
    BLOCK_FILE_MADE(loop.path);
    dxf_pair p;
    std::string cl, vl;
    while (!DXFIN_STOPPED() && in.Pair(p, &cl, &vl)) {
        if (XCAD_PRCCANCEL()) DXFIN_STOP();
        if (!loop.Pair(p, cl, vl)) break;
    }
    in.Close();
    loop.EndBlock();
    if (DXFIN_STOPPED()) return;
    BLOCKS_FILE_SET(name, fresh);
}

}  // namespace

void INSERT_ENTITY_REPUT(int16_t& RTN) {
    if (BLOCKS_INSERT_COUNT() == 0) return;
    if (CycleFound()) {
        Fatal(RTN, DXFIN_ERROR_BLOCK_FORMAT, MSG_FORMAT);
        DOUT("####,Q915,REPUT");
        return;
    }
    // Each pass resolves the flagged blocks leaves first; the stage ends when
    // a pass replaces nothing (blocks never defined) or after (flagged + 1)
    // passes.
    const int32_t max_pass = BLOCKS_INSERT_COUNT() + 1;
    for (int32_t pass = 0; pass < max_pass && BLOCKS_INSERT_COUNT() > 0 && !DXFIN_STOPPED(); ++pass) {
        const int64_t before = BS.copies;
        for (const auto& name : LeavesFirst()) {
            if (DXFIN_STOPPED()) break;
            if (BLOCKS_INSERT_GET(name)) ReputOne(name, RTN);
        }
        if (BS.copies == before) break;
    }
}

void GET_BLOCKS_SECTION(DBCB&, int16_t& RTN) {
    PARAM_BUFF_INIT();
    block_loop loop{RTN, false};
    dxf_pair p;
    std::string cl, vl;
    bool ended = false;
    while (!DXFIN_STOPPED()) {
        if (!DXF_PAIR_READ_RAW(p, cl, vl)) break;
        if (XCAD_PRCCANCEL()) DXFIN_STOP();
        if (!loop.Pair(p, cl, vl)) {
            ended = true;
            break;
        }
    }
    if (!ended) DXFIN_ENDED_INSIDE("BLOCKS");
    // A block left open by the end of the file keeps no closing lines.
    loop.EndBlock();
    if (!DXFIN_STOPPED()) {
        INSERT_ENTITY_REPUT(RTN);
        BLOCKS_QUICK_SORT(true);
    }
}
