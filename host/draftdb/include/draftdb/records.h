// The packed records through which callers exchange data with the draft
// database: the control block DBCB, the stored primitive records (attribute
// ids), the shape records that carry attribute values instead, the following
// elements and the shared constants. Layouts only; no behaviour lives here.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// ---- control block ---------------------------------------------------------
struct TASK_ENTRY {
    // Four bytes of offset and a 21-byte id make 25 bytes, so the six entries in DB_TCB take 150
    // bytes.
    int32_t OFF;
    char ID[21];
};
// The block is 256 bytes in all (2 + 2 + 150 + 98 + 2 + 2), which puts db_id at offset 256 of
// DBCB, as the checks below require.
struct DB_TCB {
    int16_t SELF0TASK0NO;
    int16_t OYAKO0TASK0NO;
    TASK_ENTRY S0R0MAIL0ID, SENDLOCKSEM, SENDSEM, RECVSEM, SRV0LOCK0ID, DUMMY;
    // The engine keeps its cursor for this control block here: CursorOf reinterprets these bytes
    // as a packed Cursor of 50 bytes, so copying a DBCB copies the cursor's record, offset and
    // write state with it.
    uint8_t YOBI[98];
    int16_t DB0FLAG;
    int16_t RC;
};
// These are the values of PRM_CB::state. The record calls set GET_PUT when the cursor moves to a
// record and PUT_CALL when a write starts.
enum : uint8_t { GET_PUT = 0, SINKI = 1, SKP_ON = 2, QUIET = 3, PUT_CALL = 4 };
// The structure is 26 bytes. Because of the packing, ID sits at offset 2, l_dno at 12 and
// skltn_acs at 16, and each offset is pinned by a check below.
struct PRM_CB {
    uint8_t state;
    // DB_RTN copies its last answer here (kLive, kEnd, kPastRecord or kDeleted), narrowed to 8
    // bits.
    int8_t rtn1;
    // This is the record number the cursor is on or is writing. It is set on each cursor move and
    // at the start of each write.
    int32_t ID;
    uint16_t leng;
    uint16_t pos;
    uint16_t r_pno;
    uint16_t l_dno;
    int8_t open_mode;
    int8_t zuban;
    uint8_t skltn_acs;
    uint8_t reserved[9];
};
// Callers allocate it and pass it to every call; they never read its fields.
// A copy is an independent cursor on the same open draft.
struct DBCB {
    DB_TCB db_TCB;
    // It sits at offset 256, and prm_cb follows at 258, so DBCB totals 284 bytes.
    int16_t db_id;
    PRM_CB prm_cb;
};

// ---- primitive kinds --------------------------------------------------------
enum : int16_t {
    // Each record stores its kind in its first int16. Kinds 7 and 8 each have two names for one
    // value. Callers compare kinds after % PKD_MEMBER_OFFSET, so a block member stored as 57 is
    // treated as kind 7.
    PKD_Other = 0, PKD_Point = 1, PKD_Line = 2, PKD_Arch = 3, PKD_Circle = 4, PKD_PNTCRC = 5,
    PKD_POLY = 6, PKD_STRING = 7, PKD_Symbol = 7, PKD_CSTRING = 8, PKD_CSymbol = 8, PKD_MARK = 9,
    PKD_PCLine = 10, PKD_SZLine = 11, PKD_CSZLine = 12, PKD_SETPRM = 13, PKD_DEFPRM = 14,
    PKD_SPLine = 15, PKD_FILL = 16, PKD_CONTA = 17, PKD_CLOTHOID = 18, PKD_USymbol = 19,
    PKD_BITMAP = 20, PKD_HALTK = 21, PKD_PSTOP = 22, PKD_APAREA = 24, PKD_INSERT = 25,
    PKD_ELLIPSE = 26, PKD_BEZIER = 27, PKD_BLOCK = 28, PKD_FILL2 = 29, PKD_ARCH2 = 30,
    PKD_ARCDIM2 = 31
};
// Members of block definitions carry their kind plus this.
constexpr int16_t PKD_MEMBER_OFFSET = 50;

// ---- stored primitive records (attribute ids) -------------------------------
struct point_rec { int16_t pkd, layer, vfno, paid; double X, y; };
// In every layered kind the first three int16 are kind, layer and leaf, which is how
// REP_PRM_STATUS reads them. The fourth is an attribute id into the draft's value tables, where
// equal value sets share one id.
struct line_rec { int16_t pkd, layer, vfno, laid; double xs, ys, xe, ye; };
struct arc_rec { int16_t pkd, layer, vfno, laid; double xs, ys, xt, yt, xe, ye; };
struct circle_rec { int16_t pkd, layer, vfno, laid; double X, y, R; };
struct pcircle_rec { int16_t pkd, layer, vfno, laid, faid; double X, y, R; };
// The head is only 10 bytes. A polyline's or fill's points are not part of this fixed size.
struct poly_rec { int16_t pkd, layer, vfno, laid, faid; };
using fill_rec = poly_rec;
// smblng at offset 48 counts the text bytes that follow the fixed part. DB_STR_READ reads the
// count there, and DB_STR_WRITE rewrites it after each append.
struct Symbol_rec { int16_t pkd, layer, vfno, said; double sx, sy, ex, ey, dir; int16_t smblng; };
// The arrangement matches Symbol_rec, with the text count at offset 32.
struct cSymbol_rec { int16_t pkd, layer, vfno, said; double X, y, ang; int16_t smblng; };
struct mark_rec { int16_t pkd, layer, vfno, maid; double X, y; };
struct drgLine_rec { int16_t pkd, layer, vfno, laid, aaid; };
struct measure_rec { int16_t pkd, layer, vfno, laid, aaid; double xs, ys, xe, ye; };
struct ameasure_rec { int16_t pkd, layer, vfno, laid, aaid; double xs, ys, xt, yt, xe, ye; };
// This kind has no layer or leaf. REP_PRM_STATUS reports 0 for both on set, block, aparea, halt,
// stop and kind-0 records.
struct set_rec { int16_t pkd, set_kind; char set_name[16]; char set_msg[40]; };
struct defp_rec { int16_t pkd, layer, vfno; char pic_name[16]; double X, y, rot, zoom; };
struct spline_rec { int16_t pkd, layer, vfno, laid, faid, typ; double angs, ange; };
struct conta_rec { int16_t pkd, layer, vfno, laid; };
struct clothoid_rec {
    int16_t pkd, layer, vfno, laid;
    double param, sx, sy, sr, sw, ex, ey, er, ew, spx, spy, epx, epy;
};
struct usymbol_rec { int16_t pkd, layer, vfno, said, symno; double X, y, ang; };
struct haltk_rec { int16_t pkd; };
using pstop_rec = haltk_rec;
struct aparea_rec { int16_t pkd, ap_kind; char ap_name[16]; int16_t ap_size; };
// Packing puts isDefClr at offset 10 and the int32 defid at offset 11, 55 bytes in all, so the
// fields after isDefClr are not naturally aligned.
struct insert_rec {
    int16_t pkd, layer, vfno, paid, kind;
    uint8_t isDefClr;
    int32_t defid;
    double X, y, ang, sclx, scly;
};
struct ellipse_rec { int16_t pkd, layer, vfno, laid; double X, y, rx, ry, ang, angs, ange; uint8_t dir; };
// The record is 17 bytes: open sits at offset 12 and reserve at the unaligned offset 13.
struct bezier_rec { int16_t pkd, layer, vfno, laid; int32_t count; uint8_t open; int32_t reserve; };
// There is no layer field. namNo follows the kind directly, and prmcnt sits at offset 4.
struct block_rec { int16_t pkd, namNo; int32_t prmcnt; double rx, ry, rw, rh; };
struct fill2_rec { int16_t pkd, layer, vfno, laid, faid; double x0, y0; int32_t areaid; };
struct arc2_rec { int16_t pkd, layer, vfno, laid; double X, y, R, angs, ange; uint8_t dir; };
struct adim2_rec { int16_t pkd, layer, vfno, laid, aaid; double X, y, R, angs, ange; uint8_t dir; };

// Pasted raster image (kind 20); stored whole, 327 bytes.
enum : int16_t { NON_Clip = -1, RECT_Clip = 0, CIRC_Clip = 1 };
// The clip is 26 bytes: clip_kind selects NON_Clip, RECT_Clip or CIRC_Clip, and the union takes
// the size of rect, 4 × 4 + 8 = 24 bytes.
struct image_clip {
    int16_t clip_kind;
    union {
        struct { int32_t x0, y0, w, h; double ang; } rect;
        struct { int32_t x0, y0, r0; } circ;
    };
};
// This record is not a member of prm_rec, because it is larger than its 112 bytes. The clip starts
// at 16, the colour bytes at 42 and the path at 70, so the total is 70 + 257 = 327.
struct image_rec {
    int16_t pkd, layno, vfno, aid;
    int32_t dx, dy;
    image_clip clip;
    uint8_t mono, R, G, B;
    double sclh, sclw, ang;
    char path[257];
};

// The 112-byte buffer that holds the fixed part of any stored record.
union prm_rec {
    // Every member begins with the kind, so prm_kind reads it whatever the record is.
    int16_t prm_kind;
    point_rec point;
    line_rec line;
    arc_rec arc;
    circle_rec circle;
    pcircle_rec pcircle;
    poly_rec poly;
    Symbol_rec symbol;
    cSymbol_rec csymbol;
    mark_rec mark;
    drgLine_rec drgline;
    measure_rec measure;
    ameasure_rec ameasure;
    set_rec set;
    defp_rec defp;
    spline_rec spline;
    conta_rec conta;
    clothoid_rec clothoid;
    usymbol_rec usymbol;
    haltk_rec haltk;
    aparea_rec aparea;
    insert_rec insert;
    ellipse_rec ellipse;
    bezier_rec bezier;
    block_rec block;
    fill2_rec fill2;
    arc2_rec arc2;
    adim2_rec adim2;
    // The 112 bytes equal clothoid_rec, the largest member (8 + 13 × 8). A larger stored kind
    // would grow the union and fail the check below.
    uint8_t bytes[112];
};

// ---- following elements -----------------------------------------------------
struct coord_rec { double X, y; };
struct conta_point_rec { double X, y, dang; float params, parame; };
// The element is 50 bytes: the kind plus the largest boundary, which is the arc's six doubles.
struct fill_dat {
    int16_t bound_kind;  // 2 line, 3 arc through three points, 4 circle
    union {
        struct { double lxs, lys, lxe, lye; } line;
        struct { double axs, ays, axt, ayt, axe, aye; } arc;
        struct { double cxc, cyc, cr; } circle;
    };
};

// ---- line type and shape records (attribute values instead of ids) ----------
struct ltype {
    // The line type is 45 bytes, with namNo at offset 43. Shape records carry it where the stored
    // record keeps its line attribute id.
    int16_t lno;      // negative: a line symbol, number -lno
    uint8_t segcnt;   // at most 10
    float segs[10];
    int16_t namNo;
};
// The plain form's line type: line kind and three pitches.
struct ltype_plain {
    // The plain line type is 26 bytes (the kind and three doubles) and replaces ltype in the plain
    // forms.
    int16_t lno;
    double L1, L2, L3;
};
// The reading view's line attribute block: the line type with its name inline.
struct ltype_ex2 {
    // The reading view's block is 299 bytes. It starts like ltype, but the name text at offset 43
    // takes the place of namNo.
    int16_t lno;
    uint8_t segcnt;
    float segs[10];
    char name[256];  // NUL-terminated, at most 255 bytes
};

// The head is 8 bytes. penno fills the fourth slot, where the stored record keeps its attribute
// id.
struct shape_head { int16_t pkd, layno, vfno, penno; };
struct shape_point { shape_head h; double X, y; };
// The record is 85 bytes: 8 of head, 45 of line type and 32 for the two ends. The other shape
// sizes checked below add up the same way.
struct shape_line { shape_head h; ltype lt; double xs, ys, xe, ye; };
struct shape_arc { shape_head h; ltype lt; double xs, ys, xt, yt, xe, ye; };
struct shape_circle { shape_head h; ltype lt; double X, y, R; };
struct shape_pcircle { shape_head h; ltype lt; int16_t inkno, ppat; double X, y, R; };
struct shape_poly { shape_head h; ltype lt; int16_t inkno, ppat; };
using shape_fill = shape_poly;
// The record is 68 bytes: 8 + 2 + 16 + 2 + 40, with italic and basepnt one byte each.
struct shape_string {
    shape_head h;
    int16_t font;
    double size, ratio;
    uint8_t italic, basepnt;
    double sx, sy, ex, ey, dir;
};
struct shape_cstring { shape_head h; int16_t font; double size, X, y, ang; };
struct shape_mark { shape_head h; int16_t mkno; double size, X, y; };
struct shape_dragline { shape_head h; ltype lt; int16_t arwk, arwp; double arws; };
struct shape_measure { shape_head h; ltype lt; int16_t arwk, arwp; double arws, xs, ys, xe, ye; };
struct shape_ameasure { shape_head h; ltype lt; int16_t arwk, arwp; double arws, xs, ys, xt, yt, xe, ye; };
struct shape_spline { shape_head h; ltype lt; int16_t inkno, ppat, typ; double angs, ange; };
struct shape_conta { shape_head h; ltype lt; };
struct shape_clothoid {
    shape_head h;
    ltype lt;
    double param, sx, sy, sr, sw, ex, ey, er, ew, spx, spy, epx, epy;
};
struct shape_usymbol { shape_head h; double size; int16_t symno; double X, y, ang; };
struct shape_insert {
    shape_head h;
    int16_t kind;
    uint8_t isDefClr;
    int32_t defid;
    double X, y, ang, sclx, scly;
};
struct shape_ellipse { shape_head h; ltype lt; double X, y, rx, ry, ang, angs, ange; uint8_t dir; };
struct shape_bezier { shape_head h; ltype lt; int32_t count; uint8_t open; int32_t reserve; };
struct shape_fill2 { shape_head h; ltype lt; int16_t inkno, ppat; double x0, y0; int32_t areaid; };
struct shape_arc2 { shape_head h; ltype lt; double X, y, R, angs, ange; uint8_t dir; };
struct shape_adim2 { shape_head h; ltype lt; int16_t arwk, arwp; double arws, X, y, R, angs, ange; uint8_t dir; };

// Plain forms written by DB_WRITE (line type as lno and three pitches).
struct plain_line { shape_head h; ltype_plain lt; double xs, ys, xe, ye; };
// Each plain form replaces the 45-byte ltype with the 26-byte ltype_plain, so it is 19 bytes
// shorter than its shape twin: 85 − 19 = 66 for the line and 101 − 19 = 82 for the arc.
struct plain_arc { shape_head h; ltype_plain lt; double xs, ys, xt, yt, xe, ye; };
struct plain_circle { shape_head h; ltype_plain lt; double X, y, R; };
// This form has no line type, ratio or italic, so it is 58 bytes against shape_string's 68.
struct plain_string { shape_head h; int16_t Font; double size, sx, sy, ex, ey, dir; };
struct plain_measure { shape_head h; ltype_plain lt; int16_t arwk, arwp; double arws, xs, ys, xe, ye; };
struct plain_ameasure {
    shape_head h;
    ltype_plain lt;
    int16_t arwk, arwp;
    double arws, xs, ys, xt, yt, xe, ye;
};

// Buffer large enough for any shape, plain or reading-view record.
union shape_rec {
    // Every member begins with shape_head, so prm_kind and head read the kind whichever form was
    // written.
    int16_t prm_kind;
    shape_head head;
    shape_point point;
    shape_line line;
    shape_arc arc;
    shape_circle circle;
    shape_pcircle pcircle;
    shape_poly poly;
    shape_string string;
    shape_cstring cstring;
    shape_mark mark;
    shape_dragline dragline;
    shape_measure measure;
    shape_ameasure ameasure;
    shape_spline spline;
    shape_conta conta;
    shape_clothoid clothoid;
    shape_usymbol usymbol;
    shape_insert insert;
    shape_ellipse ellipse;
    shape_bezier bezier;
    shape_fill2 fill2;
    shape_arc2 arc2;
    shape_adim2 adim2;
    plain_line pline;
    plain_arc parc;
    plain_circle pcirc;
    plain_string pstring;
    plain_measure pmeasure;
    plain_ameasure pameasure;
    set_rec set;
    // These 512 bytes set the union's size, well above the largest member checked below
    // (shape_clothoid, 157 bytes). Any form the engine writes, up to sizeof(shape_rec), therefore
    // fits.
    uint8_t bytes[512];
};

// Layer transform: layer coordinates to paper (see FORMAT.md).
struct lay_trans { double x0, y0, SXF, SYF, A, SXR, SYR, dx, dy; };
// Leaf (view field) record.
struct vfield_rec {
    // The record is 88 bytes: a 16-byte name and nine doubles. The draft keeps leaves in a map
    // keyed by leaf number.
    char name[16];
    double x0, y0, dx, dy, ang;
    double upper, lower, left, right;
};
// Colour entry of the colour and paint tables.
struct DB_RGBX { uint8_t R, G, B, X; };
// Font table entry (DB_GETQOBFONTTABLE).
struct QOBFONT_REC {
    // The entry is 132 bytes: the number, the half-width flag and two 64-byte names. The
    // half-width flag and the two names are the values by which the draft tells its fonts apart.
    int16_t fontNo;
    int16_t hankaku;  // 1: single-byte characters are half width
    char name1[64];
    char name2[64];
};
#pragma pack(pop)

// ---- shared constants --------------------------------------------------------
enum : int16_t {
    EXPNTAG_EXLAYNO = -1, EXPNTAG_DIMLPNT = -2, EXPNTAG_EXNAME = -3, EXPNTAG_CNTNAME = -4,
    EXPNTAG_SXFDATA = -5, EXPNTAG_EXPPAT = -6
};
enum : int16_t {
    EXTYPE_OTHER = 0, EXTYPE_COLOR = 1, EXTYPE_PEN = 2, EXTYPE_NAME = 3, EXTYPE_LAYER = 4,
    EXTYPE_LAYGRP = 5, EXTYPE_LINE = 6, EXTYPE_WIDTH = 7, EXTYPE_STR = 8, EXTYPE_FONT = 9,
    EXTYPE_SPLINE = 10, EXTYPE_PATTERN = 11, EXTYPE_FILLBND = 12, EXTYPE_INSERT = 13,
    EXTYPE_LINK = 14, EXTYPE_ANY = 99
};
// EX_MAX_COLOR sizes the draft's colour and paint tables at 256 entries each. EX_MAX_SEGMENT and
// EX_MAX_NAME_LEN match the 10 segments and 256-byte names of the line records, and EX_MAX_WIDTH
// matches the 16 width numbers.
constexpr int EX_MAX_COLOR = 256, EX_MAX_PEN = 9999, EX_MAX_LAYGRP = 256, EX_MAX_WIDTH = 16,
              EX_MAX_SEGMENT = 10, EX_MAX_NAME_LEN = 256, EX_MAX_HATCHLINE = 4, PRE_COLOR_CNT = 8;
enum : int16_t { PAT_OTHER = 0, PAT_FILL = 1, PAT_HATCH = 2, PAT_BLOCK = 3 };
enum : int16_t {
    BND_OTHER = 0, BND_LINE = 1, BND_ARC = 2, BND_CIRCLE = 3, BND_POLY = 4, BND_BEZIER = 5,
    BND_OVALARC = 6, BND_ALLHEAD = 100, BND_HEAD = 101
};
// Base points lie on a three-by-three grid, with value = row × 3 + column. Rows run bottom,
// centre, top and columns run left, centre, right, so BPNT_RC is 1 × 3 + 2 = 5.
enum : uint8_t {
    BPNT_LB = 0, BPNT_CB = 1, BPNT_RB = 2, BPNT_LC = 3, BPNT_CC = 4, BPNT_RC = 5, BPNT_LT = 6,
    BPNT_CT = 7, BPNT_RT = 8
};
// The mode block is MAXDATA = 2048 bytes; the converter's mode getters declare
// that name, the database uses its own constant (draftdb::kModeSize).

// ---- layout checks -----------------------------------------------------------
static_assert(sizeof(DB_TCB) == 256 && sizeof(PRM_CB) == 26 && sizeof(DBCB) == 284);
// Records travel as raw bytes (DB_GET, DB_PUT and memcpy at fixed offsets). These checks therefore
// make any change to a size or offset fail the build rather than shift stored data.
static_assert(offsetof(DBCB, db_id) == 256 && offsetof(DBCB, prm_cb) == 258);
static_assert(offsetof(PRM_CB, ID) == 2 && offsetof(PRM_CB, l_dno) == 12 && offsetof(PRM_CB, skltn_acs) == 16);
static_assert(sizeof(point_rec) == 24 && sizeof(line_rec) == 40 && sizeof(arc_rec) == 56);
static_assert(sizeof(circle_rec) == 32 && sizeof(pcircle_rec) == 34 && sizeof(poly_rec) == 10);
static_assert(sizeof(Symbol_rec) == 50 && offsetof(Symbol_rec, smblng) == 48);
static_assert(sizeof(cSymbol_rec) == 34 && offsetof(cSymbol_rec, smblng) == 32);
static_assert(sizeof(mark_rec) == 24 && sizeof(drgLine_rec) == 10 && sizeof(measure_rec) == 42);
static_assert(sizeof(ameasure_rec) == 58 && sizeof(set_rec) == 60 && offsetof(set_rec, set_msg) == 20);
static_assert(sizeof(defp_rec) == 54 && offsetof(defp_rec, X) == 22);
static_assert(sizeof(spline_rec) == 28 && sizeof(conta_rec) == 8 && sizeof(clothoid_rec) == 112);
static_assert(sizeof(usymbol_rec) == 34 && sizeof(haltk_rec) == 2 && sizeof(aparea_rec) == 22);
// Only the one-byte packing puts defid at 11. With natural alignment this offset and the size
// would both change.
static_assert(sizeof(insert_rec) == 55 && offsetof(insert_rec, isDefClr) == 10 && offsetof(insert_rec, defid) == 11);
static_assert(sizeof(ellipse_rec) == 65 && offsetof(ellipse_rec, dir) == 64);
static_assert(sizeof(bezier_rec) == 17 && offsetof(bezier_rec, open) == 12);
static_assert(sizeof(block_rec) == 40 && offsetof(block_rec, prmcnt) == 4);
static_assert(sizeof(fill2_rec) == 30 && offsetof(fill2_rec, areaid) == 26);
static_assert(sizeof(arc2_rec) == 49 && sizeof(adim2_rec) == 51);
static_assert(sizeof(image_clip) == 26 && sizeof(image_rec) == 327);
static_assert(offsetof(image_rec, clip) == 16 && offsetof(image_rec, mono) == 42 && offsetof(image_rec, path) == 70);
static_assert(sizeof(prm_rec) == 112);
static_assert(sizeof(coord_rec) == 16 && sizeof(conta_point_rec) == 32 && sizeof(fill_dat) == 50);
static_assert(sizeof(ltype) == 45 && offsetof(ltype, namNo) == 43 && sizeof(ltype_plain) == 26);
static_assert(sizeof(ltype_ex2) == 299 && offsetof(ltype_ex2, name) == 43);
static_assert(sizeof(shape_point) == 24 && sizeof(shape_line) == 85 && sizeof(shape_arc) == 101);
static_assert(sizeof(shape_circle) == 77 && sizeof(shape_poly) == 57 && sizeof(shape_string) == 68);
static_assert(sizeof(shape_cstring) == 42 && sizeof(shape_mark) == 34 && sizeof(shape_dragline) == 65);
static_assert(sizeof(shape_measure) == 97 && sizeof(shape_ameasure) == 113 && sizeof(shape_conta) == 53);
static_assert(sizeof(shape_clothoid) == 157 && sizeof(shape_usymbol) == 42);
static_assert(sizeof(plain_line) == 66 && sizeof(plain_arc) == 82 && sizeof(plain_circle) == 58);
static_assert(sizeof(plain_string) == 58 && sizeof(plain_measure) == 78 && sizeof(plain_ameasure) == 94);
