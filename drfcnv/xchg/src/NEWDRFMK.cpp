// Module NEWDRFMK: turns a freshly created, empty work draft into an empty
// drawing of the given paper size and writes the drawing-frame polyline.
// The mode template file is created from the built-in values when missing and
// read, never rewritten, afterwards.
#include <cstring>
#include <string>

#include "draftdb/draftdb.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/xcad_mod.h"
#include "drivecheck/drivecheck.h"
#include "filesvc/filesvc.h"

namespace {

void Put16(uint8_t* b, int offset, int16_t v) { std::memcpy(b + offset, &v, 2); }
void PutReal(uint8_t* b, int offset, double v) { std::memcpy(b + offset, &v, 8); }

int16_t Get16(DBCB& cb, int32_t offset) {
    int16_t v = 0;
    GET_MODE_INF(cb, offset, &v, 2);
    return v;
}

void Set16(DBCB& cb, int32_t offset, int16_t v) { PUT_MODE_INF(cb, offset, &v, 2); }

std::string Padded16(std::string_view text) {
    std::string s(text.substr(0, 16));
    s.resize(16, ' ');
    return s;
}

}  // namespace

void NEWDRFMK_TEMPLATE(uint8_t b[2048]) {
    std::memset(b, 0, 2048);
    const struct { int offset; int16_t value; } words[] = {
        {4, 0},    {8, 1},    {512, 1},  {514, 1},  {544, 1},  {576, 20}, {578, 10}, {580, 70}, {582, 15},
        {584, 20}, {586, 70}, {588, 15}, {590, 20}, {608, 1},  {610, 1},  {612, 1},  {624, 3},  {626, 15},
        {640, 2},  {648, 12}, {704, 40}, {720, 1},  {722, 40}, {768, 0},  {770, 3},  {772, 1},  {774, 30},
        {776, 30}, {805, 18}, {862, 9},  {880, 10}, {882, 10}, {884, 5},  {886, 60}, {888, 80}, {890, 1},
        {892, 5}};
    for (const auto& w : words) Put16(b, w.offset, w.value);
    const struct { int offset; uint8_t value; } bytes[] = {
        {779, 1}, {784, 1}, {788, 1}, {791, 3}, {794, 1}, {807, 1}, {928, 1}, {1153, 1}, {1156, 1}, {1184, 1}, {1185, 1}};
    for (const auto& v : bytes) b[v.offset] = v.value;
    // Front and back texts: flag 0, length 0, 20 blanks.
    std::memset(b + 818, ' ', 20);
    std::memset(b + 840, ' ', 20);
    // Plus and minus texts: flag, 6 blanks, flag, 6 blanks, height 0.
    std::memset(b + 865, ' ', 6);
    std::memset(b + 872, ' ', 6);
    PutReal(b, 896, 0.261799);
    const std::string times = "×";  // two bytes in the system's code page
    b[929] = static_cast<uint8_t>(times.size());
    std::memcpy(b + 930, times.data(), times.size() < 2 ? times.size() : 2);
    // The two arrow tables: int16 -1 at every byte position up to the named
    // offsets 1040 and 1104, which leaves all 18 bytes 0xFF.
    for (int at = 1024; at <= 1040; ++at) Put16(b, at, -1);
    for (int at = 1088; at <= 1104; ++at) Put16(b, at, -1);
}

void NEWDRFMK_TEMPLATE_NAME(std::string& name) {
    DRIVETESTDIRECTORY(200, name);
    name += SYSTEMISVORSAN() ? "MODEINFM.BIN" : "MODEINFD.BIN";
}

void NEW_ZUMEN_SETTING(DBCB& cb, double h, double w) {
    SET_SYSNAM(cb, Padded16("ドラベルト"), 0);
    SET_PNAME(cb, Padded16(""), 0);
    SET_SELNAM(cb, Padded16(""));
    SET_PFRAME(cb, 0.0, 0.0, w, h);
    SET_PSIZE(cb, 0.0, 0.0, w, h);
    SET_GNAME(cb, 0, Padded16("手入力データ"));

    vfield_rec leaf{};
    std::memset(leaf.name, ' ', sizeof leaf.name);
    leaf.dx = w;
    leaf.dy = h;
    DEF_VFIELD(cb, 1, leaf);
    Set16(cb, 514, 1);
    std::string name;
    int16_t group = 0, kei = 0, rtn = 0;
    lay_trans t{};
    REP_LAYER(cb, 1, name, group, kei, t, rtn);
    if (rtn == 1) {
        const lay_trans first{0, 0, 1000.0, 1000.0, 0, 1.0, 1.0, 0, 0};
        DEF_LAYER(cb, 1, Padded16(""), 0, 0, first);
    }
    Set16(cb, 512, 1);

    uint8_t block[2048];
    std::string file;
    NEWDRFMK_TEMPLATE_NAME(file);
    if (!filesvc::ReadRecord(file, MAXDATA, 0, block)) {
        // Missing (or too short to be a template): the built-in values. Only a
        // missing file is written, so a damaged one is left for the user to see.
        NEWDRFMK_TEMPLATE(block);
        if (!L_FSTAT(file)) filesvc::WriteRecord(file, MAXDATA, 0, block);
    }
    Put16(block, 512, 1);
    Put16(block, 514, 1);
    for (int at = 1024; at <= 1054; at += 2) Put16(block, at, -1);
    PUT_MODE_INF(cb, 0, block, MAXDATA);

    SET_VERSION(cb, 250);

    int16_t n = Get16(cb, 512);
    Set16(cb, 514, n);
    DB_ZUBAN_SET(cb, n);
    if (Get16(cb, 1040) == 0) Set16(cb, 1040, -1);
    if (Get16(cb, 1104) == 0) Set16(cb, 1104, -1);
}

void ZUWAKUPOLYLINEPUT(DBCB& cb, double h, double w) {
    struct Frame {
        poly_rec head;
        coord_rec pts[5];
    } rec{};
    static_assert(sizeof(Frame) == 90);
    rec.head.pkd = PKD_POLY;
    rec.head.layer = 0;
    rec.head.vfno = 1;
    rec.head.laid = ATT_LINE(cb, 1, 0, 0, 0, 0, 0, 0, 0);
    rec.head.faid = ATT_FACE(cb, 1, 0);
    const coord_rec pts[5] = {{0, h}, {0, 0}, {w, 0}, {w, h}, {0, h}};
    std::memcpy(rec.pts, pts, sizeof pts);
    // At the end: a frame that arrives after other records must not replace one.
    DB_EOF(cb);
    DB_PUT(cb, &rec, sizeof rec);
    DB_SKP(cb);
}

void DEL_MODEINF_BIN() {
    std::string folder;
    DRIVETESTDIRECTORY(8, folder);
    const std::string file = folder + "MODEINF.BIN";
    if (L_FSTAT(file)) FILEDEL(file);
}
