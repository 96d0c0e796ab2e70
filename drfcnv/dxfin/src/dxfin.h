// The DXF reader's own operations, shared by its modules: the main flow with
// the HEADER and TABLES sections (DXFIMAIN), line reading (DXFIBUFF), the
// group-value buffer and the layer, line-type, style and pen tables
// (DXFIPARA), the input conditions (DXFIJKN), the coordinate transformation
// (DXFITRAN), size checks (DXFICAL), text chains (DXFISTR) and mesh outlines
// (DXFIMESH). Paths are never cut; results are codes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "draftdb/records.h"
#include "drfcnv/convmods.h"
#include "drfcnv/xcad_mod.h"
#include "win/files.h"

// ---- DXFIMAIN --------------------------------------------------------------------
constexpr int16_t PAPER_COORD = 0, ENTITY_COORD = 1;

// DXFINCONVERTMAIN is declared in drfcnv/convmods.h.
// Reads one DXF file into the draft.
void DXFINCONVERTSUB(DBCB& cb, const std::string& FNAM, bool AutoSize, int16_t CoordMode, bool AutoScale,
                     double Scale, int16_t& RTN);
// Runs the outside converter program on DWGNAM; DxfNam := the DXF made beside it.
void DWG2DXFCONVERT(const std::string& DWGNAM, std::string& DxfNam, int16_t& RTN);

enum header_kind : int16_t {
    EXTMIN = 0,
    EXTMAX,
    LIMMAX,
    LIMMIN,
    DIMASZ,
    DIMEXE,
    ANGDIR,
    DIMTXT,
    ACADVER,
    HEADER_OTHER
};
enum table_kind : int16_t { ltype_TABLE = 0, layer_TABLE, Style_TABLE, TABLE_OTHER };
header_kind GET_HEADER_KIND(std::string_view name);
table_kind GET_TABLE_KIND(std::string_view name);
void GET_HEADER_SECTION(DBCB& cb, bool AutoSize, int16_t CoordMode, bool AutoScale, double Scale,
                        int16_t& RTN);
void GET_TABLES_SECTION(DBCB& cb, int16_t CoordMode, int16_t& RTN);
// The conversion's stop flag and the pen-suffix flag (module state).
bool DXFIN_STOPPED();
bool DXFIN_PDM_PRTOUT();
// A note on how the file was read (no loss): logged as "DXF: note: " and
// what (at most 69 bytes), which karvo shows.
void DXFIN_NOTE(std::string_view what);
// True for the first closed polyline (its points in draft coordinates) that
// is the paper frame the reader drew at the HEADER again: on the DXF layer
// HOJOSO (whatever draft layer the input conditions give it), pen 1, solid
// (the frame the DXF writer wrote from a draft the reader made). It is not
// written twice, and a note tells it; a second one, and one on any other
// DXF layer, is a polyline of its own.
bool DXFIN_FRAME_AGAIN(std::string_view dxf_layer, int16_t penno, int16_t lno,
                       const std::vector<std::array<double, 2>>& pts);

// ---- DXFIBUFF --------------------------------------------------------------------
// A line is read whole up to this many bytes; a longer one is no DXF line of
// any writer and fails the conversion.
constexpr size_t DXF_LINE_LIMIT = 65536;
void DXF_FILE_READ_START(const std::string& FNAM, int16_t& rtn);
// One line without its line end and without CR bytes; false at the end, when
// nothing is open, or when the file cannot be read further (a failed read or
// a line past DXF_LINE_LIMIT, reported through DXFIN_IO_FAILED).
bool DXF_FILE_READ(std::string& data);
void DXF_FILE_READ_END(int16_t& rtn);
// One group pair by the reader's rules: the code line without blanks and
// tabs, accepted when "0" <= code <= "999" byte-wise (other code lines are
// dropped alone); the value without blanks and tabs unless the code is "1"
// or "3" (a text, and the chunks of a long one); a value of codes 0 to 9
// without CR bytes (a CR inside one is dropped, here and in the line as
// read), and of codes 1 to 9 (texts and names) with its \U+XXXX escapes
// decoded.
// False at the end of the file.
struct dxf_pair {
    std::string code, value;
    int16_t no = 0;  // VALINT(code)
};
bool DXF_PAIR_READ(dxf_pair& pair);
// The next pair as DXF_PAIR_READ gives it, as views: of the file's bytes
// held (valid until the next read) where the pair rules leave the lines as
// they are, else of `held`, which receives the pair.
struct dxf_pair_view {
    std::string_view code, value;
    int16_t no = 0;
};
bool DXF_PAIR_VIEW(dxf_pair_view& pair, dxf_pair& held);
// The groups of an entity put into the group-value buffer (PARAM_BUFF_PUT)
// up to the next pair of code "0", which is given as DXF_PAIR_VIEW gives it;
// each pair is read as DXF_PAIR_VIEW reads it, and XCAD_PRCCANCEL is looked
// at once every few pairs. A common pair is used as it is found in the file's bytes: a
// plain number of a real slot is read once (straight into its slot while no
// collector is on, else with PARAM_BUFF_PUT_REAL), and a group without a slot
// is passed over while no collector is on. False at the end of the file or
// once the reading is stopped.
bool DXF_GROUPS_READ(dxf_pair_view& pair, dxf_pair& held);
// The pairs read between two looks at the cancel key where many are read in
// a row: a look at every pair cost more than the pair's own reading.
constexpr int DXF_CANCEL_EVERY = 64;
// The value of a number group, as VALREAL reads it. The common form of a
// DXF number, [-]digits[.digits] with at most 19 digits, a value below 2^53
// and at most 22 digits after the point, is read here: the digits as an
// integer divided by an exact power of ten is the correctly rounded value
// VALREAL gives. Every other text is read by VALREAL.
double DXF_REAL(std::string_view text);
// The digits of a number's common form, [-]digits[.digits], as read from
// its text: the digits as a whole number (wrapping past 19 of them), how
// many stand before and after the point, and whether a point follows digits.
struct dxf_digits {
    uint64_t digits = 0;
    ptrdiff_t before = 0, after = 0;
    bool neg = false, point = false;
};
// Reads the common form from `at` up to `end`; where the reading stopped.
inline const char* DXF_SCAN_DIGITS(const char* at, const char* end, dxf_digits& d) {
    d.neg = at != end && *at == '-';
    if (d.neg) ++at;
    const auto take = [&] {
        for (; at != end; ++at) {
            const unsigned v = static_cast<unsigned>(static_cast<unsigned char>(*at)) - unsigned{'0'};
            if (v > 9) break;
            d.digits = d.digits * 10 + v;
        }
    };
    const char* const whole = at;
    take();
    d.before = at - whole;
    if (d.before > 0 && at != end && *at == '.') {
        d.point = true;
        const char* const frac = ++at;
        take();
        d.after = at - frac;
    }
    return at;
}
// The common form's value: `digits` read as a whole number, `after` of them
// after the point (`before` before it); false for a form DXF_REAL leaves to
// VALREAL (no digit before the point, more than 19 digits, a value of 2^53
// and above, more than 22 digits after the point).
inline bool DXF_DIGITS_VALUE(uint64_t digits, ptrdiff_t before, ptrdiff_t after, bool neg, double& v) {
    static constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (before == 0 || before + after > 19 || digits > (uint64_t{1} << 53) || after > 22) return false;
    v = static_cast<double>(digits) / POW10[after];
    if (neg) v = -v;
    return true;
}
// Bytes consumed so far and the file's size (64 bits), and the last
// percentage shown.
int64_t DXF_READSIZE();
int64_t DXF_FSIZE();
int16_t DXF_READRITU();
// Each \U+XXXX escape (four hexadecimal digits) whose character code page
// 932 holds becomes that character; escapes of control characters, of the
// backslash and of the three characters the text services turn into the
// system's own symbols (U+2205, U+00B0, U+00B1) stay, as do those of
// characters the code page lacks, each written "\U+" with upper-case digits.
// An escaped backslash ("\\") is no escape.
void DXF_UNICODE_DECODE(std::string& s);
// A UTF-8 text as code page 932: each character the code page holds becomes
// its bytes, every other one the \U+XXXX escape that DXF_UNICODE_DECODE
// keeps (one beyond U+FFFF as the escapes of its two UTF-16 halves). False,
// with s untouched, when s is not UTF-8.
bool DXF_UTF8_TO_CP932(std::string& s);
// Whether the lines of the DXF file being read are UTF-8 (version 2007 and
// later); set when the HEADER gives $ACADVER, cleared at every file opened.
// Each line is read as code page 932 from then on.
void DXF_TEXT_UTF8(bool on);
// A text of Windows code page `cp` (one codepage::Readable reads) as code
// page 932: each character the code page holds becomes its bytes, every
// other one the \U+XXXX escape that DXF_UNICODE_DECODE keeps; a byte the
// page does not define becomes the escape of U+FFFD. False, with s
// untouched, for a text of ASCII only.
bool DXF_PAGE_TO_CP932(unsigned cp, std::string& s);
// The code page of the lines of a file before version 2007, from its
// $DWGCODEPAGE: 0 (or 932, or a page that cannot be read) reads them as
// code page 932 as they are; cleared at every file opened. The lines of a
// file of version 2007 and later are UTF-8 whatever it names.
void DXF_TEXT_CODEPAGE(unsigned cp);
// The code page a $DWGCODEPAGE value names ("ANSI_1252", "ansi_936"): the
// number after its last non-digit, or 0 when it ends in none.
unsigned DXF_CODEPAGE_OF(std::string_view value);
// The code page other than 932 in which a line beyond ASCII of the file was
// read, or 0.
unsigned DXF_TEXT_PAGE_USED();
// The conversion's failed file step: the first one sets the result code (the
// file layer's code, or -1 for a line too long) with a log entry naming the
// file, and every failure stops the reading.
void DXFIN_IO_FAILED(int16_t code, std::string_view message, std::string_view file);
int16_t DXFIN_IO_ERROR();
void DXFIN_IO_RESET();

// ---- DXFIPARA: group-value buffer --------------------------------------------------
struct vertex_rec {
    double X = 0, y = 0, z = 0, bulige = 0;
};
// Points of one entity in the coordinate table. Past it the conversion fails
// (content lost) rather than drop points: a surveyor's contour of tens of
// thousands of points is carried whole.
constexpr int32_t PNT_BUFF_MAX = 4000000;

void PARAM_BUFF_INIT();
void PARAM_BUFF_PUT(int16_t code, std::string_view value);
// The slots by group code, looked up in one step: most groups of an entity
// (handles, owners, subclass markers) have none.
enum param_slot_kind : uint8_t {
    NO_SLOT,
    STR_0_9,
    REAL_10_59,
    INT_60_79,
    INT_90_99,
    REAL_140_147,
    INT_170_175,
    REAL_210_239,
    STR_1000_1009,
    REAL_1010_1059,
    INT_1060_1079
};
inline param_slot_kind PARAM_SLOT_OF(int16_t code) {
    constexpr int16_t CODES = 1080;
    static constexpr auto table = [] {
        std::array<param_slot_kind, CODES> t{};
        const auto set = [&t](int from, int to, param_slot_kind k) {
            for (int c = from; c <= to; ++c) t[static_cast<size_t>(c)] = k;
        };
        set(0, 9, STR_0_9);
        set(10, 59, REAL_10_59);
        set(60, 79, INT_60_79);
        set(90, 99, INT_90_99);
        set(140, 147, REAL_140_147);
        set(170, 175, INT_170_175);
        set(210, 239, REAL_210_239);
        set(1000, 1009, STR_1000_1009);
        set(1010, 1059, REAL_1010_1059);
        set(1060, 1079, INT_1060_1079);
        return t;
    }();
    return code >= 0 && code < CODES ? table[static_cast<size_t>(code)] : NO_SLOT;
}
inline bool PARAM_SLOT_IS_REAL(param_slot_kind k) {
    return k == REAL_10_59 || k == REAL_140_147 || k == REAL_210_239 || k == REAL_1010_1059;
}
// Whether a collector of repeated groups is on (each group goes to it first).
bool PARAM_COLLECTING();
// The real slot of group `code`, marked as written, for a number read
// straight into it while no collector is on (null for a group of no real
// slot): as PARAM_BUFF_PUT of the number's text.
double* PARAM_REAL_SLOT(int16_t code);
// The slots of groups 10..59 and the marks of those written (bit code - 10),
// for a reader that puts many numbers straight into their slots while no
// collector is on: writing slot[code - 10] and its mark is PARAM_REAL_SLOT's
// write for such a group. Valid for the whole conversion.
struct param_reals_10_59 {
    double* slot;
    uint64_t* written;
};
param_reals_10_59 PARAM_REALS_10_59();
// Whether group `code` has a real slot (groups 10..59, 140..147, 210..239,
// 1010..1059).
bool PARAM_REAL_GROUP(int16_t code);
// A group of a real slot whose number was read before (a dxf_pair_note):
// as PARAM_BUFF_PUT(code, value), without reading the number again.
void PARAM_BUFF_PUT_REAL(int16_t code, std::string_view value, double number);
void PARAM_BUFF_PUT_END();
void PARAM_VERTEX_START();
void PARAM_LWPOLY_START();
void PARAM_MLINE_START();
void PARAM_LEADER_START();
void PARAM_LTYPE_START();
// The hatch collector: boundary paths into loops of the fill buffer; insflg
// and arcchg when the hatch lies in a block drawn through a mirroring insert.
void PARAM_HATCH_START(bool insflg, bool arcchg);
// The spline collector: fit points (groups 11, 21, 31) into the coordinate
// table, control points, knots and weights into the NURBS buffers, the end
// tangents (groups 12 and 13): SpFlg when given, with their directions.
void PARAM_SPLINE_START();
void PARAM_SPLINE_GET(bool& SpFlg, double& Sang, double& Eang);
void PARAM_LEADER_HOOK(bool& hookdir, bool& hookline, double& hookwide);

void POLY_POINT_BUFFER_INIT();
int32_t POLY_POINT_BUFFER_MAX();
bool POLY_POINT_BUFFER_PUT(const vertex_rec& p);
bool POLY_POINT_BUFFER_ADD(double z);
void POLY_POINT_BUFFER_GET(int32_t idx, vertex_rec& p);
void POLY_POINT_BUFFER_CHG(int32_t idx, const vertex_rec& p);
void POLY_POINT_BUFFER_DEL(int32_t idx);
// Keeps the first n points.
void POLY_POINT_BUFFER_CUT(int32_t n);

// Slot readers: the value of group `code` (empty or 0 for a code without a
// slot); a text slot is read in place and changes with the next entity.
const std::string& GET_PARA_STR(int16_t code);
// The groups 3 of the entity joined, then group 1, at most STR_TEXT_MAX bytes
// cut on a character boundary; cut tells whether anything was left out.
std::string LONG_TEXT_GET(bool& cut);
double GET_PARA_REAL(int16_t code);
int16_t GET_PARA60_79(int16_t ParaNo);
int16_t GET_PARA_INT(int16_t code);  // 60..79, 170..175, 1060..1079
int32_t GET_PARA90_99(int16_t code);
void COORDS_GET(double& X, double& y, double& z);
void COORDE_GET(double& X, double& y, double& z);
void SIZE_GET(double& Siz);
void ANGS_GET(double& rad);
void ANGE_GET(double& rad);
void INSERT_OBJ_Z_VECTOR_GET(double& p210, double& p220, double& p230);
void INSERT_OBJ_Z_VECTOR_PUT(double p210, double p220, double p230);
bool BYTE_BIT_ON(uint8_t bit_data, uint8_t bit_count);
bool POLY_CLOSED();
bool TEXT_TATE();
int16_t GET_POLY_TYPE();
bool POLY_ARCH_ARI();
// The line type being read (LTYPE collector).
const std::string& LTYPE_NAME_GET();
int16_t LTYPE_COUNT_GET();
double LTYPE_LENGTH_GET(int16_t i);  // 1..10

// HEADER values.
void HEADERS_BUFF_INIT();
void HEADER_BUFF_PUT(header_kind header);
void GET_HEADER_BUFF_INF(int16_t coord, double& xmin, double& ymin, double& xmax, double& ymax,
                         bool& ang_flg);
// True when both $EXTMIN and $EXTMAX were read, all four values are finite and
// the minimum is not above the maximum in either direction.
bool HEADER_EXTENTS_OK();

// Conversion scope: the tables and buffers set up for one conversion, and the
// caps met logged once each.
void PARA_BUFF_HEAP_INIT(DBCB& cb);
void PARA_BUFF_HEAP_FINISH();
// A limit met or content left out (what: at most 61 bytes): logged the first
// time, and counted; the counts are logged per kind at the conversion's end
// (DXFIN_LOSSES_LOG), as "DXF: N x " and what.
void DXFIN_CAP_REACHED(std::string_view what);
void DXFIN_LOSSES_LOG();
// A limit met that loses content (edges dropped, loops joined): logged as a
// cap, and the conversion ends with result -1 instead of 0, so a drawing that
// did not convert whole is never reported as converted.
void DXFIN_CONTENT_LOST(std::string_view what);
bool DXFIN_CONTENT_WAS_LOST();

// ---- DXFIPARA: layer, line-type, text-style and pen tables ---------------------------
constexpr int16_t LNO_MAX = 999, LAY_MAX = 1000, FON_MAX = 100;
constexpr int16_t NON_WORK_LAY = 2;
constexpr int8_t _TRACE = 0, _CPOLY = 1, _SPOLY = 2, _MLINE = 3, _HATCH = 4, _IMAGE = 5, _READR = 6,
                 _DIMEN = 7, _GROUP = 8, _OTHER = 18;
struct lno_dat {
    std::string lnam;
    int16_t lno = 0;
    uint8_t segcnt = 0;
    double segs[10] = {};
};
struct lay_dat {
    std::string Gasou;  // the whole DXF layer name
    int16_t layno = -1;
    std::string laynam, lnam;
    int16_t Pen = 1, disp = 1;
    bool cut = false;    // laynam holds less than the whole DXF name
    bool made = false;   // named by an entity, not listed in the LAYER table
    bool given = false;  // layno and laynam are the input conditions'
};
struct fon_dat {
    int16_t font = -1;
    std::string fonnam;
    double HScl = 1.0, AScl = 1.0;
    bool tate = false, isTateFnt = false;
};
void TABLES_BUFF_INIT();
void DXFINJOKENSET(DBCB& cb);
void TABLE_BUFF_PUT(DBCB& cb, bool pdm_prtout_flg, table_kind table);
void GASOU0ARINOSYORI();
int16_t GET_BUFF_LAYER_COUNT();
// Whether a DXF layer name is HOJOSO, the name the DXF writer gives the
// draft's auxiliary layer 0 (DXF layer names match in either case).
bool AUXILIARY_LAYER_NAME(std::string_view name);
void GET_BUFF_LAYER(int16_t cnt, int16_t& layno, std::string& LayNm, int16_t& disp);
void GET_BUFF_BYLAYER(int16_t cnt, int16_t& Pen);
// Whether entry cnt's draft name was cut from its DXF name (told once).
bool GET_BUFF_LAYER_CUT(int16_t cnt);
// Whether entry cnt was made on its first use by an entity, the LAYER table
// not listing it.
bool GET_BUFF_LAYER_MADE(int16_t cnt);
// Chooses the draft names of the layers made on first use, now that every
// DXF layer name of the file is known, by the rule of the table's layers:
// the names the conditions give and the whole names that fit the draft's 16
// bytes first (a whole name that meets one the conditions give takes a
// tail), then the cut names in table order, each kept apart by a tail "_2",
// "_3", ... A table's layer whose cut name meets a whole name of a layer
// made since takes another; `renamed` lists their entries (1-based), to be
// defined again.
void LAYER_NAMES_SETTLE(std::vector<int16_t>& renamed);
// A draft layer name kept apart from one taken: `name` cut on a character
// boundary to `room` bytes less its tail "_" + k, then the tail.
std::string LAYER_NAME_TAIL(std::string_view name, int16_t room, int k);
// The draft layer and pen of the entity in the buffer, its line type and the
// font of a text style. A layer name the table does not list makes a layer;
// an entity without a layer name, a pen, a line type or a style not known
// fall back to the draft's current layer, pen, a solid line and the current
// font.
void LAYPEN_GET(bool paint, int16_t& Lay, int16_t& Pen);
void LKIND_GET(int16_t pkd, int16_t layno, ltype& lt);
void FONT_GET(std::string_view nam, int16_t& font, double& hscl, double& ascl, bool& tate, bool& isTateFnt);
// The by-block layer, colour and line type of the insert or dimension in the
// buffer, while its block is expanded.
void INS_DIM_LAYINF_SET();
void INS_DIM_LAYINF_CLEAR();
void GETDIMENSIONDXFINJOKEN(dim_mode_rec& dimmode);
int8_t GETENTITIEDXFINJOKEN(int8_t kind);
double NORMALYZESEGS(double pitch);
// nam := MOJ (cut to 80 bytes) cut to len bytes on a character boundary.
void NAME_SET(std::string_view MOJ, int16_t len, std::string& nam);
// Read-only views of the tables, for tests.
const std::vector<lno_dat>& LNO_TABLE();
const std::vector<lay_dat>& LAY_TABLE();
const std::vector<fon_dat>& FON_TABLE();
int16_t PEN_TABLE(int16_t colour, bool paint);
int16_t CUR_FONT_GET();

// ---- DXFIJKN: input conditions ----------------------------------------------------
constexpr int32_t DXFIN_FILE_SIZE = 61576;
constexpr int32_t JKN_HEAD_OFS = 0, JKN_LKND_OFS = 17, JKN_PEN_OFS = 4319, JKN_LAYER_OFS = 5343,
                  JKN_DIM_OFS = 57345, JKN_HATCH_OFS = 57809, JKN_PRM_OFS = 57811, JKN_FONT_OFS = 57830;
constexpr int JKN_LKND_MAX = 100, JKN_LAYER_MAX = 1000, JKN_FONT_MAX = 32, JKN_PRM_MAX = 19;
// The writer's output conditions (linked into the same module) have types of
// these names too, of another layout: the reader's live in a namespace of
// their own so the two never share one definition.
namespace dxfin_jkn {
struct jkn_lknd {
    std::string Lstyl;  // string[16]
    int16_t Lkind = 0;
    double l1 = 0, l2 = 0, l3 = 0;
};
struct jkn_font {
    std::string Styl, Han, Zen;  // string[32]
    double HScl = 1.0, AScl = 1.0;
    int16_t font = 0;
};
}  // namespace dxfin_jkn
using dxfin_jkn::jkn_font;
using dxfin_jkn::jkn_lknd;
struct jkn_pen {
    int16_t Pen = 0, Pnt = 0;
};
struct jkn_layer {
    std::string Gasou;  // string[32]
    int16_t layno = 0;
    std::string laynam;  // string[16]
};
struct jkn_head {
    int8_t skip = 0;
    double size = 1.0;
};
struct dxfin_joken_rec {
    std::vector<jkn_lknd> lknd;
    jkn_pen pen[256];
    std::vector<jkn_layer> layer;
    int16_t Pattern = 1;
    int8_t ChgPrm[JKN_PRM_MAX] = {};
    std::vector<jkn_font> font;
};
// The condition file's bytes (61,576; head and dimension blocks zero), and
// the record read back from such bytes with every count and length clamped.
std::string DXFINJOKENBYTES(const dxfin_joken_rec& rec);
void DXFINJOKENFROMBYTES(std::string_view bytes, dxfin_joken_rec& rec);
int32_t DXFINJOKENWRITE(DXFINJOKEN& joken);  // also in convmods.h
void DXFINJOKENREAD(DBCB& cb);
void DXFINJOKENALLOC();
void DXFINJOKENFREE();
void DXFINJOKENFINISH();
void GETDXFINJOKENLKND(std::vector<jkn_lknd>& lknd);
void GETDXFINJOKENPEN(jkn_pen (&pen)[256]);
int16_t GETDXFINJOKENLAYERCOUNT();
void GETDXFINJOKENLAYER(jkn_layer& entry, int16_t index);
void GETDXFINJOKENHATCH(int16_t& Pattern);
void GETDXFINJOKENPRM(int8_t (&prm)[JKN_PRM_MAX]);
void GETDXFINJOKENHEAD(jkn_head& head);
void GETDXFINJOKENFONT(std::vector<jkn_font>& font);
void DXFINJOKENWORKFIND(std::string_view name, int16_t& layno, std::string& laynam);
void JOKENSTRUPCASE(std::string& s);
// The condition work file of the last DXFINJOKENREAD ("" when none), and its
// removal (the end of a conversion).
const std::string& DXFINJOKENWORKNAME();
void DXFINJOKENWORKDELETE();
// The font kept by the last DXFINJOKENWRITE (0 before the first).
int16_t DXFINJOKENKEPTFONT();

// ---- DXFITRAN: coordinate transformation ---------------------------------------------
void TRAN_PARAM_SET(int16_t mode, int16_t layno, double scale, double xoff, double yoff);
void TRAN_POINT(DBCB& cb, double& x, double& y);
void TRAN_LENGTH(DBCB& cb, double& len);
void TRAN_ANGLE(DBCB& cb, double& ang);
double TRAN_SCALE_GET();
void INSERT_TRAN_SET(double basex, double basey, double basez, double insx, double insy, double insz,
                     double sclx, double scly, double sclz, double rot);
void INSERT_TRAN_POINT(double& x, double& y, double& z);
void INSERT_TRAN_XY(double& x, double& y);
void INSERT_TRAN_LENGTH(double& len);
void INSERT_TRAN_ANGLE(double& ang);
void OCS_MATRIX_INIT();
void OCS_MATRIX_SET(double nx, double ny, double nz);
void OCS_MATRIX_RESET();
void OCS_TO_WCS(double& x, double& y, double& z);
// Reduces an angle of any size into [0, 2π) (non-finite: 0) the way the
// normalising loops do, without looping on huge values.
double DXFIN_ANGLE_REDUCE(double a);
// What an ARC from `start` to `end` (degrees, counter-clockwise) sweeps:
// nothing when the two values are alike, a whole turn when they differ by a
// whole number of turns (0 to 360, 90 to 450), else part of one; angles
// alike within 0.00001 radians.
enum class arc_sweep { none, part, whole };
arc_sweep DXF_ARC_SWEEP(double start, double end);

// ---- DXFICAL: size checks ---------------------------------------------------------
bool SIZE_OK(double size);
bool LINE_OK(double xs, double ys, double xe, double ye);
bool LINE_OK_LENG(double xs, double ys, double xe, double ye, double& len);
bool DB_SHAPE_OK(const shape_rec& shap);
void POLY_LEADER_HOOK_CALC();
bool POLY_SHAPE_OK(DBCB& dbcb, bool ins);

// ---- DXFISTR: text chains ---------------------------------------------------------
constexpr int32_t STR_TEXT_MAX = 8000;
void STR_BUFF_INIT();
void STR_BUFF_PUT(int16_t font, bool hankaku_ok, bool tategaki, bool isTateFnt, double hscl, double wscl,
                  double ascl, double size, double ratio, double slant, double xs, double ys, double xe,
                  double ye, std::string_view text);
bool STR_BUFF_GET(int16_t index, int16_t& font, double& size, double& ratio, double& slant, double& xs,
                  double& ys, double& xe, double& ye, std::string& strg);
int16_t STR_BUFF_COUNT();
bool STR_BUFF_ISTATEFONT();
bool STR_BUFF_ISTATEGAKI();

// ---- DXFIMESH: mesh outlines ------------------------------------------------------
constexpr int32_t MESH_FACE_MAX = 65535;
void POINTBUFFERMESHINIT();
void POINTBUFFERSUBCOPY();
bool POINTBUFFERKINDGET();
// A face of up to four DXF vertex numbers (0: none).
bool POINTBUFFERMESHPUT(int16_t idx1, int16_t idx2, int16_t idx3, int16_t idx4);
bool POINTBUFFERMESHCALCSET();
int32_t POINTBUFFERMESHCOUNT();

// ---- DXFIMAIN: blocks, entities and shapes ------------------------------------------
// The entity kinds live in a namespace of their own: some names (POINT) are
// also platform types.
namespace dxfent {
enum entity_kind : int16_t {
    FACE3D = 0, SOLID3D, PROXY, arc, ATTDEF, ATTRIB, BODY, circle, DIMENSION, ELLIPSE, hatch, IMAGE,
    insert, LEADER, line, LWPOLYLINE, MLINE, MTEXT, OLEFRAME, OLE2FRAME, POINT, POLYLINE, RAY, REGION,
    SHAPE, SOLID, SPLINE, TXT, TOLERANCE, TRACE, VERTEX, VIEWPORT, XLINE, ENTITY_OTHER
};
}  // namespace dxfent
using dxfent::entity_kind;
entity_kind GET_ENTITY_KIND(std::string_view name);
// The draft number, and the stop flag set by a fatal block error.
int16_t DXFIN_ZUBAN();
void DXFIN_STOP();
// The file ended inside the named section: logged, and the conversion fails
// when the reading ends.
void DXFIN_ENDED_INSIDE(std::string_view section);
// The conversion's result keeps its first non-zero code.
void DXFIN_RESULT(int16_t& RTN, int16_t code);
constexpr int16_t DXFIN_ERROR_BLOCK_FORMAT = 1201, DXFIN_ERROR_BLOCK_OVER = 1202;
// The draft grew past its limit (the converter's code for a refused
// conversion of too much output).
constexpr int16_t DXFIN_ERROR_OUTPUT_OVER = 1203;
// The draft's growth in this conversion: started with the conversion, checked
// after the entities are written (measured every few entities); false once
// past the limits, with RTN 1203, a log entry and the reading stopped.
void DXFIN_OUTPUT_START(const DBCB& cb);
bool DXFIN_OUTPUT_CHECK(DBCB& cb, int16_t& RTN);
// Counts an entity of a kind the reader does not draw (by its DXF name); the
// kinds it draws and the ends of vertices and blocks are not counted. The
// counts are logged per kind at the conversion's end.
void DXFIN_NOT_READ_COUNT(entity_kind kind, std::string_view name);
inline void DXFIN_NOT_READ(entity_kind kind, std::string_view name) {
    using namespace dxfent;
    switch (kind) {
        case FACE3D:
        case SOLID3D:
        case PROXY:
        case ATTDEF:
        case BODY:
        case IMAGE:
        case OLEFRAME:
        case OLE2FRAME:
        case REGION:
        case SHAPE:
        case TOLERANCE:
        case ENTITY_OTHER:
            DXFIN_NOT_READ_COUNT(kind, name);
            break;
        default:
            break;
    }
}
void GET_BLOCKS_SECTION(DBCB& cb, int16_t& RTN);
void GET_ENTITIES_SECTION(DBCB& cb, int16_t& RTN);
void INSERT_BLOCK_PUT(DBCB& cb, const std::string& name, double ins_x, double ins_y, double ins_z,
                      double scl_x, double scl_y, double scl_z, double rotate, int16_t& RTN);
void INSERT_SYMMARK_PUT(DBCB& cb, const std::string& name, double ins_x, double ins_y, double scl_x,
                        double scl_y, double rotate, int16_t& RTN);
void INSERT_AMEASURE_PUT(DBCB& cb, const std::string& name, double ins_x, double ins_y, double scl_x,
                         double scl_y, double rotate, int16_t& RTN);

void BEGIN_INSERT_SHAPE();
void END_INSERT_SHAPE();
void BEGIN_VERTEX_SHAPE();
void END_VERTEX_SHAPE();
void ANGLEHOSEI(double& angle);
// The coordinate table := the points of an elliptic arc (centre, semi-axes,
// axis direction, parameters): 1 degree apart, or 22.5 for a whole ellipse.
void DAENPOINTMAKE2(double x0, double y0, double z0, double j1, double j2, double ang, double angs,
                    double ange);
void ARCTODIMCHANGE_SET(bool on);
bool GET_PARAM_BUFF_SHAPE(DBCB& cb, entity_kind entity, shape_rec& shap);
void ENTITY_SHAPE_PUT(DBCB& cb, entity_kind entity, bool insflg, bool arcchg, int16_t& RTN);
// A record that holds only finite values and passes the size checks.
bool RECORD_WRITABLE(const shape_rec& s);

// Texts: TEXT (and ATTRIB) placed by its justification groups 71..73 in the
// buffer, MTEXT by its attachment point and drawing direction; the baseline
// runs from s to e. The builders fill the text chain (DXFISTR); the chain
// writer writes its pieces with their over- and underlines.
void STRING_HAITI(DBCB& dbcb, int16_t font, double dir, std::string_view text, bool tate, double AScl,
                  double HScl, double& Siz, double& sx, double& sy, double& ex, double& ey);
void MTEXTHAITI(DBCB& dbcb, std::string_view text, int16_t Atach, int16_t DrwDir, int16_t font, double Siz,
                double AScl, double HScl, bool tate, double& dir, double& sx, double& sy, double& ex,
                double& ey);
bool TEXT_SHAPE_BUILD(DBCB& dbcb, bool in_insert, shape_rec& shap);
bool MTEXT_SHAPE_BUILD(DBCB& dbcb, bool in_insert, shape_rec& shap);
void TEXT_LINE_COLM_GET(int16_t& os, int16_t& oe, int16_t& us, int16_t& ue);
void STRING_CHAIN_PUT(DBCB& cb, const shape_rec& rec);

// The drawing transform of fields of a packed record, through aligned copies.
void TRAN_POINT_AT(DBCB& cb, void* x, void* y);
void TRAN_LENGTH_AT(DBCB& cb, void* v);
void TRAN_ANGLE_AT(DBCB& cb, void* v);

// ---- DXFIFILL: fill-boundary buffer ------------------------------------------------
constexpr size_t FILL_EDGE_MAX = 5120, FILL_LOOP_MAX = 1024;
// The writer has fill types of its own: the reader's live in this namespace.
namespace dxfin_fill {
// One edge in three dimensions: bound_kind 2 line, 3 arc (start, a point on
// the arc, end), 4 circle.
struct fill3d_rec {
    int16_t bound_kind = 0;
    union {
        struct {
            double lxs, lys, lzs, lxe, lye, lze;
        } line;
        struct {
            double axs, ays, azs, axt, ayt, azt, axe, aye, aze;
        } arc;
        struct {
            double cxc, cyc, czc, cr;
        } circle;
    };
};
// A DXF edge: pkd 2 line; 3 arc by centre, the directions of its ends
// (radians), radius and direction (adir 1 counter-clockwise).
struct dxf_edge {
    int16_t pkd = 0;
    double lxs = 0, lys = 0, lzs = 0, lxe = 0, lye = 0, lze = 0;
    double axc = 0, ayc = 0, azc = 0, angs = 0, ange = 0, ar = 0;
    int16_t adir = 1;
};
}  // namespace dxfin_fill
void FILL_BUFF_INIT();
void FILL_BUFF_PUT_START();
bool FILL_BUFF_PUT(const dxfin_fill::fill3d_rec& rec);
int16_t FILL_BUFF_INDEX();
int16_t FILL_BUFF_CNT();
void FILL_BUFF_INDEX_CNT(int16_t index, int16_t& sidx, int16_t& count);
bool FILL_BUFF_GET(int16_t index, dxfin_fill::fill3d_rec& rec);
void FILL_BUFF_REV(int16_t index, const dxfin_fill::fill3d_rec& rec);
void FILL_BUFF_HEAP_INIT();
// FILL_BUFF_HEAP_FINISH is declared in drfcnv/convmods.h.
void DXFFILLBUUFERPUT(const dxfin_fill::dxf_edge& p);
void MOVEFILL3D_TO_2D(const dxfin_fill::fill3d_rec& src, fill_dat& dst);

// ---- DXFIPARC: bulge arcs -------------------------------------------------------------
// The middle point of the arc from s to e of the signed included angle ang.
void BULGE_ARC_CALC(double ang, double xs, double ys, double xe, double ye, double& xt, double& yt);
// The polyline in the point buffer as line and arc primitives (sign -1 for a
// mirrored insert), or as edges of the current fill loop.
void POLY_BULGE_SHAPE_PUT(DBCB& cb, int16_t layno, int16_t penno, const ltype& lt, int sign, bool closed);
void POLY_BULGE_FILL_PUT(int sign, bool closed);

// ---- DXFISPLN, DXFNURBS: splines ------------------------------------------------------
// The tangent direction at s (kind 1), t (2) or e (3) of three points.
double SPLINE_ANGLE_CALC(int16_t kind, double sx, double sy, double tx, double ty, double ex, double ey);
// The fit points of the coordinate table as spline point records (in draft
// coordinates), for the caller to write after the spline's head record.
void SPLINE_PRIMITIVE_DBPUT(DBCB& cb, bool spl_closed, std::vector<conta_point_rec>& out);
constexpr int16_t NURBS_ERROR_DXFDATA_BROKEN = 1401;
constexpr int32_t NURBS_CTL_MAX = 2500, NURBS_KNOT_MAX = 2650;
void NURBS_INIT();
void NURBS_INIT_FOR_PARA();
void NURBS_FINISH();
void PARAM_BUFF_PUT_NURBS(int16_t code, std::string_view data, bool& rtn);
bool CHECK_CAN_WRITE_NURBS();
int16_t GET_NURBS_CTL_POINT_MAX();
void GET_NURBS_CTL_POINT(int16_t index, double& X, double& Y, double& Z);
void PUT_NURBS_CTL_POINT(int16_t index, double X, double Y, double Z);
// The NURBS curve as spline point records, ten a knot span; rtn 1401 for a
// degree outside 2..8 or knots that fall.
void SPLINE_PRIMITIVE_DBPUT_FROM_NURB(DBCB& cb, std::vector<conta_point_rec>& out, int16_t& rtn);

// ---- DXFIDMCL, DXFIDMSV: dimension primitives ----------------------------------------
// The writer has dimension types of its own: the reader's live here.
namespace dxfin_dim {
constexpr int16_t SIDE_C = 0, SIDE_S = 1, SIDE_E = 2;
constexpr int16_t DIM_2PNT = 1, DIM_LENG = 5, DIM_RADI = 9, DIM_DIAM = 10;
// One piece of a dimension: a line (kind 2), a text (7), a dimension line
// (11) or a dimension arc (12); points 0 and 2 are its ends, 1 the arc's
// middle point.
struct shap_dev {
    int16_t prm_kind = 0, arwk = 0, arwp = 0;
    double arws = 0, size = 0;
    double x[3] = {}, y[3] = {};
    std::string code;
};
}  // namespace dxfin_dim
void DIMENSIONBUFFINIT();
void DIMENSIONBUFFPUT(const dxfin_dim::shap_dev& piece, bool& rtn);
const std::vector<dxfin_dim::shap_dev>& DIMENSIONBUFF();
void DIMENSIONLINEPUT(DBCB& cb, int16_t subcmd, double xs, double ys, double xe, double ye, int16_t Font,
                      const std::string& DIMSTR, const dim_mode_rec& dm, int16_t side);
void DIMENSIONARCHPUT(DBCB& cb, int16_t subcmd, double kx, double ky, double xc, double yc, double rad,
                      double xs, double ys, double xe, double ye, double angs, double ange, int16_t Font,
                      const std::string& DIMSTR, const dim_mode_rec& dm);
// The buffered pieces as draft primitives and one set holding their ids.
void DIMENSIONDBWRITE(DBCB& cb, int16_t vfno, int16_t layno, int16_t penno, int16_t Font);
int16_t SET_SIDE(double tx, double ty, double sx, double sy, double ex, double ey);
void ARCPARAMCALC(double xs, double ys, double xe, double ye, double xc, double yc, double xt, double yt,
                  double& rad, double& angs, double& ange);
// Parks one DIMENSION: group 70, points 10..16, the rotation (radians), the
// font, text height and text; the next DIMENSIONPRIMITIVEPUT draws it.
void DIMENSDATAPUT(int16_t mode70, const double (&xy)[7][2], double ang50, int16_t Font, double size,
                   const std::string& MOJI);
void DIMENSIONPRIMITIVEPUT(DBCB& cb, int16_t vfno, int16_t layno, int16_t penno, bool insflg);

// ---- DXFIBUFF: block work files -------------------------------------------------------
// The lines of a file read in chunks through the file layer, or of bytes held
// in memory: a line ends at LF and its CR is dropped; a read that fails or a
// line past DXF_LINE_LIMIT ends the lines with `error` set (the file layer's
// code, or -1).
struct dxf_lines {
    win::File file;
    // The bytes read of the file and not yet taken (from `pos` on), in a
    // buffer that is never cleared before a read overwrites it.
    std::unique_ptr<char[]> buf;
    size_t buf_room = 0, held = 0;
    // The bytes lines are taken from: the buffer's, or a whole file's held
    // elsewhere.
    std::string_view src;
    size_t pos = 0;
    bool at_end = false;
    int16_t error = 0;
    void Reset();
    // Gives the buffer's memory back (after Reset or a last read).
    void Release();
    // Lines from bytes held elsewhere (the whole of a file).
    void Use(const std::string* bytes);
    bool Fill();
    // The next line without its CR. The common case, a line ending within
    // the bytes held, is taken here; every other one (more bytes to read, the
    // last line, a failure) by LineSlow.
    bool Line(std::string& out) {
        const char* b = src.data();
        const size_t avail = src.size() - pos;
        const void* lf = error == 0 && avail != 0
                             ? std::memchr(b + pos, '\n', avail < DXF_LINE_LIMIT ? avail : DXF_LINE_LIMIT)
                             : nullptr;
        if (lf == nullptr) return LineSlow(out);
        const auto end = static_cast<size_t>(static_cast<const char*>(lf) - b);
        const size_t n = end > pos && b[end - 1] == '\r' ? end - 1 - pos : end - pos;
        out.assign(b + pos, n);
        pos = end + 1;
        return true;
    }

private:
    bool LineSlow(std::string& out);
};
// A work file kept in memory: its bytes and, once its pairs are first read
// alone, those pairs as the reader's rules give them, each with its note.
struct dxf_kept_file;
// What a kept pair reads as, worked out once for every INSERT of its block:
// a code "0" pair's entity (ENDBLK and ENDSEC apart), or the number of a
// group of a real slot (PARAM_REAL_GROUP) as DXF_REAL reads it.
struct dxf_pair_note {
    enum : uint8_t { other, real, entity, end } what = other;
    int16_t kind = 0;  // the entity_kind of an entity
    double number = 0;
};
dxf_pair_note DXF_PAIR_NOTE(const dxf_pair& p);
// A work file read as lines and group pairs by the reader's rules, with the
// lines as read. Opened with `keep`, the file's bytes are kept in memory
// after the first read, and its pairs once they are first read without their
// lines (up to a total of BLOCK_KEEP_MAX bytes per conversion for both), so
// the many INSERTs of one block read and take apart its file once; writing
// or copying a work file forgets what was kept of it. A file that cannot be
// opened or read stops the conversion (DXFIN_IO_FAILED).
class block_file_in {
public:
    block_file_in() = default;
    block_file_in(const block_file_in&) = delete;
    block_file_in& operator=(const block_file_in&) = delete;
    ~block_file_in() { Close(); }
    bool Open(const std::string& path, bool keep = false);
    bool Line(std::string& out);
    bool Pair(dxf_pair& p, std::string* code_line = nullptr, std::string* value_line = nullptr);
    // The next pair in place: one of the kept pairs with its note, or `held`
    // read into (note null). The next kept pair is taken here.
    bool Pair(const dxf_pair*& p, const dxf_pair_note*& note, dxf_pair& held) {
        if (kept_pairs_ && next_pair_ < kept_count_) {
            note = kept_notes_ + next_pair_;
            p = kept_list_ + next_pair_++;
            return true;
        }
        return PairSlow(p, note, held);
    }
    void Close();
    // True when the lines come from the bytes kept in memory.
    bool FromMemory() const { return kept_ != nullptr; }

private:
    dxf_lines lines_;
    std::shared_ptr<dxf_kept_file> kept_;
    bool PairSlow(const dxf_pair*& p, const dxf_pair_note*& note, dxf_pair& held);
    // Pairs from the kept pairs from now on.
    void UseKeptPairs();
    // The next of the kept pairs, when the pairs are read from them.
    size_t next_pair_ = 0;
    bool kept_pairs_ = false;
    const dxf_pair* kept_list_ = nullptr;
    const dxf_pair_note* kept_notes_ = nullptr;
    size_t kept_count_ = 0;
    std::string path_;
};
constexpr int64_t BLOCK_KEEP_MAX = int64_t{64} * 1024 * 1024;
// Forgets the kept bytes of one work file (after it is written or replaced).
void BLOCK_FILE_FORGET(const std::string& path);
// Forgets every kept work file (at the start and end of a conversion).
void BLOCK_FILES_FORGET();
// A work file written as CR LF lines through a buffer and the file layer;
// every byte counts against the conversion's block budget. A file that
// cannot be created or written stops the conversion (DXFIN_IO_FAILED).
class block_file_out {
public:
    block_file_out() = default;
    block_file_out(const block_file_out&) = delete;
    block_file_out& operator=(const block_file_out&) = delete;
    ~block_file_out() = default;  // a file still open belongs to a stopped conversion
    bool Open(const std::string& path);
    bool IsOpen() const { return file_.IsOpen(); }
    void Line(std::string_view text);
    bool Close();

private:
    void Flush();
    win::File file_;
    std::string buf_;
    std::string path_;
    bool ok_ = true;
};
// The limits of one conversion. The block work files hold the flattened
// blocks: their bytes may reach the larger of block_bytes and
// block_bytes_per_byte times the DXF's size (that share at most 2 GiB), their
// copied entities and expanded INSERTs block_entities. The draft may receive
// at most draft_records records and draft_bytes bytes. The INSERTs of the
// drawing may visit at most insert_visits entities of their blocks (each
// copy of an insert counted too), drawn or not: a block of entities that
// draw nothing, inserted many times, takes time without writing anything.
// Tests and fuzz targets lower them.
struct dxfin_limits {
    int64_t block_bytes = int64_t{256} << 20;
    int64_t block_bytes_per_byte = 50;
    int64_t block_entities = 4000000;
    int64_t draft_records = 4000000;
    int64_t draft_bytes = int64_t{256} << 20;
    int64_t insert_visits = 16000000;
};
void DXFIN_LIMITS_SET(const dxfin_limits& limits);
dxfin_limits DXFIN_LIMITS_GET();
void BLOCK_BUDGET_INIT();
int64_t BLOCK_FILES_WRITTEN();
int64_t BLOCK_FILES_BUDGET();
int64_t BLOCK_ENTITIES_WRITTEN();
int64_t BLOCK_ENTITIES_BUDGET();
// One entity of an inserted block copied into a work file.
void BLOCK_ENTITY_COPIED();
// One entity of a block visited, or one copy of an insert made, while an
// INSERT of the drawing is drawn: true once past insert_visits.
bool INSERT_ENTITY_VISITED();
int64_t INSERT_VISITS();
int64_t INSERT_VISITS_BUDGET();
// True once the flattened blocks or the entities visited by INSERTs are past
// their limits: the first time with RTN 1202, a log entry and the reading
// stopped.
bool DXFIN_EXPANSION_OVER(int16_t& RTN);
bool DXFIN_EXPANSION_WAS_OVER();
// One entity of a block visited (or one copy of an insert made) while an
// INSERT of the drawing is drawn: true once the visits are past their limit,
// the first time with RTN 1202, a log entry and the reading stopped.
bool DXFIN_INSERT_VISIT(int16_t& RTN);
// The main file's next pair with its two lines as read.
bool DXF_PAIR_READ_RAW(dxf_pair& pair, std::string& code_line, std::string& value_line);

// ---- DXFIPARA: block table ----------------------------------------------------------
constexpr int32_t BLK_TABLE_MAX = 25000;
void INSERT_PARAM_GET2(std::string& block_name, double& ins_x, double& ins_y, double& ins_z, double& scl_x,
                       double& scl_y, double& scl_z, double& rotate);
void DIMENS_PARAM_GET(std::string& block_name, double (&dim_xy)[7][3]);
// The copies of the INSERT in the buffer, an array of rows and columns: the
// column and row counts (groups 70 and 71, below 1 read as 1) and their
// spacings (44 and 45). Copies of a direction without spacing lie in one
// place, so that direction counts one copy.
struct insert_array {
    int32_t cols = 1, rows = 1;
    double dx = 0, dy = 0;
};
insert_array INSERT_ARRAY_GET();
// Moves (x, y), the insertion point, to copy (col, row): the spacings turned
// by the insert's rotation (radians), never scaled.
void INSERT_ARRAY_POINT(const insert_array& a, int32_t col, int32_t row, double rotate, double& x, double& y);
void BLOCKS_BUFF_INIT();
void BLOCKS_BUFF_PUT(const std::string& fname, std::string& blknm, int16_t& rtn);
void BLOCKS_QUICK_SORT(bool asending);
void BLOCKS_FILE_GET(std::string_view name, std::string& fnam, double& x0, double& y0, double& z0);
void BLOCKS_INSERT_SET(std::string_view name, bool flg);
// The block's work file becomes fnam (a block resolved again).
void BLOCKS_FILE_SET(std::string_view name, const std::string& fnam);
void GET_BLOCKS_INSERT_INF(std::string& blockfile, std::string& blockname);
int32_t BLOCKS_INSERT_COUNT();
int32_t BLOCKS_COUNT();
void BLOCKS_BUFF_FINISH();
// The font, height and text of the first TEXT or MTEXT of the dimension's
// block; `mtext` tells which (an MTEXT's text holds its format codes, a
// TEXT's backslashes are text).
void DIMENSTEXTINFOGET(std::string& font, double& size, std::string& Moji, bool* mtext = nullptr);
void CSTRINGINFOGET(double& X, double& y, double& size, double& ang, std::string& font, std::string& Moji);
// True when the block's work file still holds an INSERT to resolve.
bool BLOCKS_INSERT_GET(std::string_view name);
// Records a work file made in this conversion, for the deletion at its end.
void BLOCK_FILE_MADE(const std::string& path);
// Block work files are numbered once per conversion.
void BLOCKS_SECTION_INIT();
void INSERT_ENTITY_REPUT(int16_t& RTN);
