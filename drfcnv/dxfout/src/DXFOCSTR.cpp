// Unit DXFOCSTR: the "QOB-CSTRNG" blocks of composite strings (a text in a
// circle). Each block (the text as one TEXT or one per character, then the
// circle) is made as DXF text and appended to the work file "CSTBLOCK.WFP";
// the assembly reads it back through the reader here. The INSERT that names
// the block is written by its caller.
#include <cmath>

#include "dbcstext/dbcstext.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "dxfoprm.h"
#include "dxfout.h"
#include "filesvc/filesvc.h"
#include "win/sjis.h"

namespace {

// TEXTPUTSUB only writes an alignment for RIGHT, CENTER, LR and FIT. TEXT_LEFT and any other value
// get just the insertion point. TEXT_DIV never reaches it as a method: CSTR_STRING_WRITE handles
// it by writing each character as TEXT_LEFT.
constexpr int16_t TEXT_LEFT = 0, TEXT_RIGHT = 1, TEXT_CENTER = 2, TEXT_LR = 3, TEXT_FIT = 4, TEXT_DIV = 5;

// The unit's state for one conversion (CSTRINGBLOCKINIT resets it).
struct cstr_state {
    // Starting at -1 lets the pre-increment in CSTRING_BLOCK_PUT name the first block
    // "QOB-CSTRNG0", then 1, 2 and so on for the rest of the conversion.
    int32_t CSTRCOUNT = -1;
    std::string CSTRBLOCKFILE;
    block_file_reader reader;
};
cstr_state STATE;

// Versions above 12 add entity handles and the group 100 subclass markers, both here and in the
// block header and trailer.
bool V13() { return GETDXFVERSION() > 12; }

void CSTR_GCOORD_PUT(std::string& f, int32_t code, double value) { REAL_TEXT(f, code, value); }

void CSTR_HANDLE_PUT(std::string& f) { HANDLE_TEXT(f); }

// True when the font's natural length of the text differs from the start-end distance by more than
// 1e-5. For example, a natural length of 10 against a chord of 12 means the text must be spread.
bool KINTOUWARI(std::string_view text, int16_t font, double ang, double size, double sx, double sy, double ex,
                double ey) {
    const double natural = std::fabs(GETSTRINGLENG(font, ang, size, text));
    return std::fabs(natural - std::hypot(ex - sx, ey - sy)) > 1e-5;
}

// Group 72 and the second point (11/21) are written only for aligned methods. CENTER places that
// point at the midpoint: start (0,0) and end (10,4) give (5,2). The angle is given in radians and
// written in degrees.
void TEXTPUTSUB(std::string& f, int16_t cmeth, double sx, double sy, double ex, double ey, double size,
                double angle, std::string_view text) {
    GRP_TEXT(f, 0, "TEXT");
    if (V13()) {
        CSTR_HANDLE_PUT(f);
        GRP_TEXT(f, 100, "AcDbEntity");
    }
    GRP_TEXT(f, 8, "0");
    GRP6_TEXT(f, 62, 0);
    if (V13()) GRP_TEXT(f, 100, "AcDbText");
    CSTR_GCOORD_PUT(f, 10, sx);
    CSTR_GCOORD_PUT(f, 20, sy);
    CSTR_GCOORD_PUT(f, 40, size);
    GRP_TEXT(f, 1, text);
    CSTR_GCOORD_PUT(f, 50, RAD_TO_DEG(angle));
    switch (cmeth) {
        case TEXT_RIGHT:
            GRP6_TEXT(f, 72, 2);
            CSTR_GCOORD_PUT(f, 11, ex);
            CSTR_GCOORD_PUT(f, 21, ey);
            break;
        case TEXT_CENTER:
            GRP6_TEXT(f, 72, 1);
            CSTR_GCOORD_PUT(f, 11, (sx + ex) / 2);
            CSTR_GCOORD_PUT(f, 21, (sy + ey) / 2);
            break;
        case TEXT_LR:
            GRP6_TEXT(f, 72, 3);
            CSTR_GCOORD_PUT(f, 11, ex);
            CSTR_GCOORD_PUT(f, 21, ey);
            break;
        case TEXT_FIT:
            CSTR_GCOORD_PUT(f, 41, 1.0);
            GRP6_TEXT(f, 72, 5);
            CSTR_GCOORD_PUT(f, 11, ex);
            CSTR_GCOORD_PUT(f, 21, ey);
            break;
        default:
            break;
    }
}

void CSTR_STRING_WRITE(std::string& f, const shape_string& r, std::string_view text) {
    std::string Styl, Han, Zen;
    int8_t Haiti = 0, Kinto = 0;
    double Ritu = 1.0;
    GETFONTSTYLE(r.font, Styl, Han, Zen, Haiti, Kinto, Ritu);
    double a = 0;
    GM_LANG(r.sx, r.sy, r.ex, r.ey, a);
    double dir = r.dir;
    while (dir > drfcnv::kTwoPi) dir -= drfcnv::kTwoPi;
    while (dir < 0) dir += drfcnv::kTwoPi;
    // The font's spread method (Kinto) is used when the text is rotated or does not fit its chord.
    // Otherwise its placement method (Haiti) is used.
    const bool spread =
        std::fabs(dir) > 1e-5 || KINTOUWARI(text, r.font, dir, r.size, r.sx, r.sy, r.ex, r.ey);
    const int16_t method = spread ? Kinto : Haiti;
    // Each character comes back with its own point from STRINGARRANGERTN and is written
    // left-aligned at that point. It is turned by the angle w from STRINGARRANGEINIT instead of
    // the chord angle a.
    if (method == TEXT_DIV) {
        double w = 0;
        STRINGARRANGEINIT(r.font, dir, r.size, text, r.sx, r.sy, r.ex, r.ey, w);
        std::string zen, org;
        double h = 0, wd = 0, x = 0, y = 0;
        while (STRINGARRANGERTN(zen, org, h, wd, x, y)) TEXTPUTSUB(f, TEXT_LEFT, x, y, x, y, r.size, w, org);
    } else {
        TEXTPUTSUB(f, method, r.sx, r.sy, r.ex, r.ey, r.size, a, text);
    }
    GRP_TEXT(f, 7, Styl);
}

void CSTR_CIRC_WRITE(std::string& f, double cx, double cy, double r) { DIM_CIRC_WRITE(f, cx, cy, r); }

}  // namespace

// Deleting a leftover work file matters because BLOCKFILE_APPEND only appends. Without it, blocks
// of an earlier run would be read back with this one's.
void CSTRINGBLOCKINIT() {
    STATE = cstr_state{};
    std::string dir;
    TEMPDIRECTORYGET(dir);
    STATE.CSTRBLOCKFILE = dir + "CSTBLOCK.WFP";
    if (L_FSTAT(STATE.CSTRBLOCKFILE)) FILEDEL(STATE.CSTRBLOCKFILE);
}

// The reader is finished before the file is deleted, so nothing still reads a removed file.
void CSTRINGBLOCKFINISH() {
    STATE.reader.Finish();
    if (!STATE.CSTRBLOCKFILE.empty() && L_FSTAT(STATE.CSTRBLOCKFILE)) FILEDEL(STATE.CSTRBLOCKFILE);
}

// Reading goes GETINIT, then GET until it returns false, then GETFINISH, after all blocks have
// been appended.
void CSTRINGBLOCKGETINIT() { STATE.reader.Init(STATE.CSTRBLOCKFILE); }
bool CSTRINGBLOCKGET(std::string& groupe, std::string& data) { return STATE.reader.Get(groupe, data); }
bool CSTRINGBLOCKGET(std::string_view& groupe, std::string_view& data) { return STATE.reader.Get(groupe, data); }
int32_t CSTRINGBLOCKGETLINECOUNT() { return STATE.reader.count; }
void CSTRINGBLOCKGETFINISH() { STATE.reader.Finish(); }

void CSTRING_BLOCK_PUT(DBCB&, shape_cstring rec, std::string_view text, std::string& BlockName) {
    // Texts longer than 80 bytes are cut at the point sjis::CutPoint gives for an 80-byte limit.
    if (text.size() > 80) text = text.substr(0, sjis::CutPoint(text, 80));
    BlockName = "QOB-CSTRNG" + std::to_string(++STATE.CSTRCOUNT);
    std::string f;
    GRP_TEXT(f, 0, "BLOCK");
    if (V13()) {
        CSTR_HANDLE_PUT(f);
        GRP_TEXT(f, 100, "AcDbEntity");
    }
    GRP_TEXT(f, 8, "0");
    if (V13()) GRP_TEXT(f, 100, "AcDbBlockBegin");
    GRP_TEXT(f, 2, BlockName);
    GRP6_TEXT(f, 70, 64);
    // The block's base point is the circle centre, so the INSERT written by the caller places the
    // circle where the record put it.
    CSTR_GCOORD_PUT(f, 10, rec.X);
    CSTR_GCOORD_PUT(f, 20, rec.y);
    GRP_TEXT(f, 3, BlockName);
    GRP_TEXT(f, 1, "");
    shape_string r{};
    r.h = rec.h;
    r.h.pkd = PKD_STRING;
    r.font = rec.font;
    double sx = 0, sy = 0, ex = 0, ey = 0, dir = 0, size = 0;
    // The text's start, end, direction and size inside the circle are copied into a plain string
    // record. CSTR_STRING_WRITE then places it like any other string.
    GETCSTRINGINFO(rec.X, rec.y, rec.size, rec.ang, rec.font, text, sx, sy, ex, ey, dir, size);
    r.sx = sx, r.sy = sy, r.ex = ex, r.ey = ey, r.dir = dir, r.size = size;
    CSTR_STRING_WRITE(f, r, text);
    if (V13()) GRP_TEXT(f, 100, "AcDbText");
    // The radius is half the record size: a size of 10 gives a circle of radius 5 around the base
    // point.
    CSTR_CIRC_WRITE(f, rec.X, rec.y, rec.size / 2);
    GRP_TEXT(f, 0, "ENDBLK");
    if (V13()) {
        CSTR_HANDLE_PUT(f);
        GRP_TEXT(f, 100, "AcDbEntity");
    }
    GRP_TEXT(f, 8, "0");
    if (V13()) GRP_TEXT(f, 100, "AcDbBlockEnd");
    // Blocks accumulate in creation order until CSTRINGBLOCKFINISH or the next CSTRINGBLOCKINIT
    // deletes the file.
    BLOCKFILE_APPEND(STATE.CSTRBLOCKFILE, f);
}
