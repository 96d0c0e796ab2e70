// Module DXFIPARA, block table: for each BLOCK of the file its name, work
// file and base point, and whether its work file still holds an INSERT to
// resolve, indexed by name. Names are compared whole and byte-wise; of two
// blocks of the same name the one defined first is found. Also the readers
// of the insert and dimension groups and of the texts inside dimension and
// composite-string blocks.
#include <algorithm>
#include <cmath>
#include <map>

#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"
#include "filesvc/filesvc.h"
#include "win/sjis.h"

namespace {

struct blk_dat {
    std::string block_name, file_name;
    double x0 = 0, y0 = 0, z0 = 0;
    bool ins_ari = false;
};

struct block_state {
    std::vector<blk_dat> BLK_DAT;           // in definition order
    std::map<std::string, size_t, std::less<>> BY_NAME;  // name -> first definition
    bool BLK_SORT = true;
    std::vector<std::string> files;  // every work file made in this conversion
};
block_state B;

// The first defined entry of the name.
blk_dat* Find(std::string_view name) {
    auto it = B.BY_NAME.find(name);
    return it == B.BY_NAME.end() ? nullptr : &B.BLK_DAT[it->second];
}

std::string Cut80(const std::string& s) {
    std::string r = s;
    if (r.size() > 80) r.resize(sjis::CutPoint(r, 80));
    return r;
}

// Appends text to Moji, at most 80 bytes in all, cut on a character boundary.
void Append80(std::string& Moji, const std::string& text) {
    Moji += text;
    if (Moji.size() > 80) Moji.resize(sjis::CutPoint(Moji, 80));
}

// One entity of a block read for the INSERT or DIMENSION being drawn; true
// once the INSERTs have visited too many (the conversion then stops with
// 1202, set into the section's result when it ends).
bool VisitOver() {
    int16_t rtn = 0;
    return DXFIN_INSERT_VISIT(rtn);
}

}  // namespace

void INSERT_PARAM_GET2(std::string& block_name, double& ins_x, double& ins_y, double& ins_z, double& scl_x,
                       double& scl_y, double& scl_z, double& rotate) {
    block_name = GET_PARA_STR(2);
    ins_x = GET_PARA_REAL(10);
    ins_y = GET_PARA_REAL(20);
    ins_z = GET_PARA_REAL(30);
    scl_x = GET_PARA_REAL(41);
    scl_y = GET_PARA_REAL(42);
    if (std::fabs(scl_x) <= 1e-5) scl_x = 1.0;
    if (std::fabs(scl_y) <= 1e-5) scl_y = 1.0;
    scl_z = GET_PARA_REAL(43);
    rotate = GET_PARA_REAL(50) / 180.0 * M_PI;
}

insert_array INSERT_ARRAY_GET() {
    insert_array a;
    a.cols = std::max<int16_t>(GET_PARA_INT(70), 1);
    a.rows = std::max<int16_t>(GET_PARA_INT(71), 1);
    a.dx = GET_PARA_REAL(44);
    a.dy = GET_PARA_REAL(45);
    // Copies without spacing between them lie in one place: one is drawn.
    if (a.dx == 0) a.cols = 1;
    if (a.dy == 0) a.rows = 1;
    return a;
}

void INSERT_ARRAY_POINT(const insert_array& a, int32_t col, int32_t row, double rotate, double& x,
                        double& y) {
    const double ox = col * a.dx, oy = row * a.dy;
    x += ox * std::cos(rotate) - oy * std::sin(rotate);
    y += ox * std::sin(rotate) + oy * std::cos(rotate);
}

void DIMENS_PARAM_GET(std::string& block_name, double (&dim_xy)[7][3]) {
    block_name = GET_PARA_STR(2);
    for (int16_t i = 0; i < 7; ++i) {
        dim_xy[i][0] = GET_PARA_REAL(static_cast<int16_t>(10 + i));
        dim_xy[i][1] = GET_PARA_REAL(static_cast<int16_t>(20 + i));
        dim_xy[i][2] = GET_PARA_REAL(static_cast<int16_t>(30 + i));
    }
}

void BLOCKS_BUFF_INIT() {
    B.BLK_DAT.clear();
    B.BY_NAME.clear();
    B.BLK_SORT = true;
    B.files.clear();
    BLOCK_FILES_FORGET();
}

void BLOCKS_BUFF_PUT(const std::string& fname, std::string& blknm, int16_t& rtn) {
    if (static_cast<int32_t>(B.BLK_DAT.size()) >= BLK_TABLE_MAX) {
        rtn = -1;
        return;
    }
    rtn = 0;
    blk_dat e;
    e.block_name = GET_PARA_STR(2);
    e.file_name = fname;
    e.x0 = GET_PARA_REAL(10);
    e.y0 = GET_PARA_REAL(20);
    e.z0 = GET_PARA_REAL(30);
    blknm = e.block_name;
    B.BY_NAME.emplace(e.block_name, B.BLK_DAT.size());  // a later duplicate is not indexed
    B.BLK_DAT.push_back(std::move(e));
    B.BLK_SORT = false;
}

// The name index is kept in byte-wise name order as entries are added, so
// lookups never sort; the table's order is the index's.
void BLOCKS_QUICK_SORT(bool asending) { B.BLK_SORT = asending; }

void BLOCKS_FILE_GET(std::string_view name, std::string& fnam, double& x0, double& y0, double& z0) {
    fnam.clear();
    const blk_dat* e = Find(name);
    if (!e) return;
    fnam = e->file_name;
    x0 = e->x0;
    y0 = e->y0;
    z0 = e->z0;
}

void BLOCKS_FILE_SET(std::string_view name, const std::string& fnam) {
    if (blk_dat* e = Find(name)) e->file_name = fnam;
}

void BLOCKS_INSERT_SET(std::string_view name, bool flg) {
    if (blk_dat* e = Find(name)) e->ins_ari = flg;
}

void GET_BLOCKS_INSERT_INF(std::string& blockfile, std::string& blockname) {
    blockfile.clear();
    blockname.clear();
    for (const auto& [name, i] : B.BY_NAME)
        if (B.BLK_DAT[i].ins_ari) {
            blockfile = B.BLK_DAT[i].file_name;
            blockname = name;
            return;
        }
}

int32_t BLOCKS_INSERT_COUNT() {
    return static_cast<int32_t>(
        std::count_if(B.BLK_DAT.begin(), B.BLK_DAT.end(), [](const blk_dat& e) { return e.ins_ari; }));
}

int32_t BLOCKS_COUNT() { return static_cast<int32_t>(B.BLK_DAT.size()); }

void BLOCK_FILE_MADE(const std::string& path) { B.files.push_back(path); }

void BLOCKS_BUFF_FINISH() {
    // Only the files this conversion made, by the names it recorded.
    BLOCK_FILES_FORGET();
    for (const auto& f : B.files) FILEDEL(f);
    B.files.clear();
    B.BLK_DAT.clear();
    B.BY_NAME.clear();
    B.BLK_SORT = true;
}

void DIMENSTEXTINFOGET(std::string& font, double& size, std::string& Moji, bool* mtext) {
    font.clear();
    size = 0;
    Moji.clear();
    if (mtext != nullptr) *mtext = false;
    std::string name, file;
    double dim_xy[7][3];
    DIMENS_PARAM_GET(name, dim_xy);
    double x0 = 0, y0 = 0, z0 = 0;
    BLOCKS_FILE_GET(name, file, x0, y0, z0);
    if (file.empty()) return;
    TEMPFILENAMEMAKE(file);
    block_file_in in;
    if (!in.Open(file)) return;
    dxf_pair p;
    bool in_text = false;
    while (in.Pair(p)) {
        if (p.code == "0" && VisitOver()) break;
        if (!in_text) {
            in_text = p.code == "0" && (p.value == "TEXT" || p.value == "MTEXT");
            if (in_text && mtext != nullptr) *mtext = p.value == "MTEXT";
            continue;
        }
        if (p.code == "0") break;
        if (p.code == "1")
            Moji = Cut80(p.value);
        else if (p.code == "7")
            font = p.value;
        else if (p.code == "40")
            size = DXF_REAL(p.value);
    }
    in.Close();
}

void CSTRINGINFOGET(double& X, double& y, double& size, double& ang, std::string& font, std::string& Moji) {
    X = y = size = ang = 0;
    font.clear();
    Moji.clear();
    std::string name, file;
    double ix = 0, iy = 0, iz = 0, sx = 1, sy = 1, sz = 1, rot = 0;
    INSERT_PARAM_GET2(name, ix, iy, iz, sx, sy, sz, rot);
    double x0 = 0, y0 = 0, z0 = 0;
    BLOCKS_FILE_GET(name, file, x0, y0, z0);
    INSERT_TRAN_SET(x0, y0, z0, ix, iy, iz, sx, sy, sz, rot);
    if (!file.empty()) {
        TEMPFILENAMEMAKE(file);
        block_file_in in;
        if (in.Open(file)) {
            enum { NONE, TEXT, CIRCLE } cur = NONE;
            dxf_pair p;
            while (in.Pair(p)) {
                if (p.code == "0") {
                    if (VisitOver()) break;
                    cur = p.value == "TEXT" ? TEXT : p.value == "CIRCLE" ? CIRCLE : NONE;
                } else if (cur == TEXT) {
                    if (p.code == "1")
                        Append80(Moji, p.value);
                    else if (p.code == "7" && font.empty())
                        font = p.value;
                    else if (p.code == "50")
                        ang = DXF_REAL(p.value) / 180.0 * M_PI;
                } else if (cur == CIRCLE) {
                    if (p.code == "10")
                        X = DXF_REAL(p.value);
                    else if (p.code == "20")
                        y = DXF_REAL(p.value);
                    else if (p.code == "40")
                        size = 2 * DXF_REAL(p.value);
                }
            }
            in.Close();
        }
    }
    INSERT_TRAN_XY(X, y);
    INSERT_TRAN_LENGTH(size);
    // The angle in radians through the insert rotation.
    double deg = ang * 180.0 / M_PI;
    INSERT_TRAN_ANGLE(deg);
    ang = deg / 180.0 * M_PI;
}

bool BLOCKS_INSERT_GET(std::string_view name) {
    const blk_dat* e = Find(name);
    return e && e->ins_ari;
}
