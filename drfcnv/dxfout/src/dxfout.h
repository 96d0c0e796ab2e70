// The DXF writer's own operations, shared by its modules: the main flow
// (DXFOMAIN), the output conditions (DXFOJKN and the condition tables of
// DXFOBUFF), the file assembly with handles, line types and block names
// (DXFOBUFF) and the point-chain buffer (DXFOFGBF). The group writers and the
// entity writers live in dxfoprm.h. Paths are never cut; results are codes.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arrowshapes/arrowshapes.h"
#include "draftdb/records.h"
#include "drfcnv/convmods.h"
#include "win/files.h"

// ---- sections --------------------------------------------------------------------
enum dxf_section : int16_t { HEADERS = 0, TABLES = 1, BLOCKS = 2, ENTITIES = 3, OBJECTS = 4, QUIT = 5 };

// ---- DXFOMAIN ----------------------------------------------------------------------
// Breakdown mask bits handed to DB_PRM_BREAKDOWN_MASK.
constexpr int32_t PBD_PARTS = 1;
constexpr int32_t PBD_DIMENS = 2;
constexpr int32_t PBD_DRGLIN = 4;
constexpr int32_t PBD_HATCH = 8;
constexpr int16_t CLOTH_PITCH = 6;
constexpr int16_t ERROR_DISK_FREE_SIZE = 1102;

// DXFOUTCONVERTMAIN is declared in drfcnv/convmods.h.
// Writes the complete DXF file fnam from the open draft.
void DXFOUTCONVERTSUB(DBCB& cb, const std::string& fnam, int16_t CoordMode, int16_t& RTN);
// The valid-layer set: layer 0 and every layer 1..MAX_LAYER (at most 999) the
// draft defines.
void YUUKOU_LAYER_SET(DBCB& cb);
bool YUUKOU_LAYER(int16_t layno);
// The ellipse test of a 17-point closed curve read through cb.
bool DAEN_CHECK(DBCB& cb, int16_t DAT_CNT, double& cx, double& cy, double& dx, double& dy, double& hiritu);
// Runs the outside DWG converter program on DXFNAM; DwgNam := the DWG made.
void DXF2DWGCONVERT(const std::string& DXFNAM, std::string& DwgNam, int16_t& RTN);
// Starts argv (argv[0] the program) without a shell and waits; the exit code,
// or -1 when the program could not be started.
int32_t EXECPROG2(const std::vector<std::string>& argv);

// ---- DXFOJKN: output conditions --------------------------------------------------
constexpr int32_t DXFOUT_FILE_SIZE = 27125;
constexpr int LKND_MAX = 100, PCLR_MAX = 256, LAYR_MAX = 1000, PRIM_MAX = 20, FONT_MAX = 32;
// Field capacities of the condition file's strings.
constexpr size_t LSTYL_LEN = 32, GASOU_LEN = 16, STYL_LEN = 32;

struct jkn_base {
    int16_t Version = 12, Keta = 6;
};
struct jkn_lknd {
    int16_t Lkind = 0;
    std::string Lstyl;
};
struct jkn_pclr {
    int16_t Pen = 0, Pnt = 0;
};
struct jkn_layr {
    int16_t Lay = 0;
    std::string Gasou;
};
struct jkn_font {
    int16_t font = 0;
    std::string Styl, Han, Zen;
    int8_t Haiti = 0, Kinto = 0;
    double Ritu = 1.0;
};
// The condition record and, after DXFOUTJOKENSET, the module tables. Entry i
// of a table is element i - 1; a table's count (TblMax) is its size.
struct dxfout_joken_rec {
    jkn_base Base;
    std::vector<jkn_lknd> Lknd;
    int16_t Pcnt = 0;
    jkn_pclr Pclr[PCLR_MAX];  // Pclr[i - 1] for pen i
    std::vector<jkn_layr> Layr;
    int8_t OutPrm[PRIM_MAX] = {};  // OutPrm[k - 1] for kind k
    std::vector<jkn_font> font;
};

// Writes "DXFOUT.XXX" into the folder of kind 8; 0 or the file error's code.
int32_t DXFOUTJOKENWRITE(DXFOUTJOKEN& joken);  // also in convmods.h
// Loads the tables for one conversion (read, layers, DXFLTYPE.TXT filter).
void DXFOUTJOKENSET(DBCB& cb);
// Reads the condition file (or takes the defaults) into the condition record.
void DXFOUTJOKENREAD(DBCB& cb);
void DXFOUTJOKENALLOC();
void DXFOUTJOKENFREE();
void DXFOUTJOKENFINISH();
void GETDXFOUTJOKENBASE(jkn_base& base);
void GETDXFOUTJOKENLKND(std::vector<jkn_lknd>& lknd);
void GETDXFOUTJOKENPCLR(int16_t& pcnt, jkn_pclr (&pclr)[PCLR_MAX]);
void GETDXFOUTJOKENLAYR(std::vector<jkn_layr>& layr);
void GETDXFOUTJOKENPRIM(int8_t (&prim)[PRIM_MAX]);
void GETDXFOUTJOKENFONT(std::vector<jkn_font>& font);
// The condition record's bytes as the file holds them (27,125 bytes), and the
// record read back from such bytes (counts and lengths clamped).
std::string DXFOUTJOKENBYTES(const dxfout_joken_rec& rec);
void DXFOUTJOKENFROMBYTES(std::string_view bytes, dxfout_joken_rec& rec);
// The style name of a font choice.
std::string JOKENFONTNAMEGET(int16_t Font, int16_t BFont);
void JOKENLAYERTABLESET(DBCB& cb, std::vector<jkn_layr>& layr);
// The layer-naming flag (process-wide; true = generated names).
bool DXFOUTLAYERNAMEGENERATED();

// Getters of the loaded conditions.
int16_t GETDXFVERSION();
int16_t GETDXFREALKETA();
int16_t GETENTITIEDXFOUTJOKEN(int16_t pkd);
bool LINEKINDJOKENOK(int16_t lno);
void GETFONTSTYLE(int16_t fontno, std::string& Styl, std::string& Han, std::string& Zen, int8_t& Haiti,
                  int8_t& Kinto, double& Ritu);
// The DXF name of a draft layer: its name in the layer table, or for a
// number the table lacks its generated name, told apart from every name
// given before and kept for the conversion. No two layers get names a reader
// takes for one (alike without blanks, tabs or case).
void GETLAYERGASOUNAME(int16_t layno, std::string& Gasou);
int16_t GETPENCOLORNO(bool PenMd, int16_t penno);
void REPSTYLENAME(std::string& Style);
bool ISTRUETYPEFONTFILE(std::string_view FNAM);
void SETSTROKEFONTSTYLE(std::string& Styl, std::string& Han, std::string& Zen);
// The loaded module tables (read-only view).
const dxfout_joken_rec& DXFOUTJOKENTABLES();
// The code/value pairs of the user's "DXFLTYPE.TXT" (folder of kind 8): a code
// line outside "0".."999" (blanks removed, string order) is skipped alone, a
// last code line without a value is dropped. False when there is no file.
bool DXFLTYPE_PAIRS(std::vector<std::pair<std::string, std::string>>& pairs);
// A line-type name as the file's names are compared: cut to 32 bytes on a
// character boundary and upper-cased.
void DXFLTYPE_NAME(std::string& name);

// ---- DXFOBUFF: line writer, section files, handles ----------------------------------
// The line writer's buffer: 64 KB, so the text of a large drawing goes out in
// few writes (each write is a call into the system; 10 KB writes cost the
// system three times the time of 64 KB ones for the same bytes).
constexpr int32_t BUF_MAX = 65536;
constexpr int LTYPE_MAX = 512, BLOCK_MAX = 512;
constexpr int8_t SYMBOL_KIND = 1, PLOTMK_KIND = 2;
// Line kinds.
constexpr int16_t JISSEN = 0, TENSEN = 1, HASEN = 2, TEN1SEN = 3, TEN2SEN = 4, TEN3SEN = 5, EXT_SEN = 6;

struct ltype_dat {
    std::string ltype_name;
    int16_t lno = 0;
    uint8_t segcnt = 0;
    float segs[10] = {};
};
struct block_dat {
    std::string block_name;
    int8_t kind = 0;
    int16_t no = 0;
};

// ---- the state of one conversion ------------------------------------------------------
// What the writer keeps for one conversion, in one value that DXF_BUFF_INIT
// (the conversion's first step) resets. The handle counter and the DWG flag
// are not part of it: handles keep rising across the conversions of one
// process, and the flag is set before the conversion starts.
struct dxfout_state {
    // The record walk (DXFOMAIN).
    bool LAY_TBL[1000] = {};
    int32_t PRM_MAX = 0;
    int32_t PRM_CNT = 0;
    int32_t LEVEL = 0;
    int16_t ADXFVER = 12;
    std::set<std::string> SKIPPED;  // what was left out (logged once each)
    // Records of kinds the DXF file has no form for, counted per kind and
    // logged at the end of the walk.
    std::map<int16_t, int64_t> LEFT_OUT;
    // What the chosen DXF version has no form for, in words, with how many
    // records: logged after the kinds, as "DXF: N x WHAT".
    std::map<std::string, int64_t> LOST;
    // The first placed part or hatched area that the breakdown could not replace
    // (0 when none): the file would lack it, so the conversion fails.
    int32_t UNEXPLODED = 0;
    // The first record the breakdown appended: a hatched area from there on
    // is its copy of a solid or patterned fill, one before it was refused.
    int32_t BREAKDOWN_FIRST = 0;
    // The first clothoid whose polyline would pass the point limit (its record,
    // or -1 outside the walk; 0 when none): it is not written, so the
    // conversion fails.
    int32_t CLOTHOID_REFUSED = 0;
    // The record being written when the first file error was met (0 when
    // none, or when it came before the walk).
    int32_t ERROR_RECORD = 0;
    // The output file and its buffer (DXFOBUFF); one open file at a time.
    win::File FILE_HAN;
    std::string FILE_NAME;
    char WRITE_BUF[BUF_MAX];
    int32_t BUF_POS = 0;     // bytes of it in use
    int64_t FILE_BYTES = 0;  // bytes of the open file written out of it
    int16_t FILE_ERROR = 0;  // the first failure of the conversion
    // The LAYER table in the TABLES work file: where its count group and its
    // ENDTAB begin (-1: not written), the count, and whether it lists
    // DEFPOINTS, the layer the dimension blocks put their definition points
    // on; whether a dimension block put one there.
    int64_t LAYER_COUNT_AT = -1, LAYER_END_AT = -1;
    int32_t LAYER_COUNT = 0;
    bool LAYER_DEFPOINTS = false, DEFPOINTS_USED = false;
    // Progress of the assembly.
    double GPROGRESS = 0;
    int32_t GLEVEL = 0;
    // Line-type and block name tables and the name counters per line kind.
    std::vector<ltype_dat> LTYPE_DAT;
    std::vector<block_dat> BLOCK_DAT;
    int32_t LTYPE_NO[7] = {};
};
// The conversion's state, one for the process (DXFOBUFF).
extern dxfout_state g_dxfout_state;
inline dxfout_state& DXFOUT_STATE() { return g_dxfout_state; }

// Resets the conversion's state (closing a file left open) and the group
// writers' scratch; the start of every conversion.
void DXF_BUFF_INIT();
void DXF_BUFF_FINISH();
void DXFOBUFF_SETDWGFLAG(bool dwgflag);
bool DXFOBUFF_GETDWGFLAG();
void DXFOBUFF_PROCESSDISPLAY(double per);

// The work-file name of a section (work folder + "HEADERS.WFP", ...).
void GET_SECTION_FNAM(int16_t section, std::string& FNAM);
// Opens the output file: open 2 creates it anew, 3 appends; rtn := 0 or code.
void DXF_FILE_WRITE_START(const std::string& FNAM, int32_t open, int16_t& rtn);
void DXF_FILE_SECTION_WRITE_START(int16_t section, int16_t& rtn);
void DXF_FILE_SECTION_WRITE_START2(int16_t section, int16_t& rtn);
// Puts one text (cut to 80 bytes, never inside a character) plus CR LF into
// the buffer; rtn := 0 or the code of writing out the full buffer.
void DXF_FILE_WRITE(std::string_view data, int16_t& rtn);
// The same for the text head + tail (a group's code line and its value),
// without joining them first.
void DXF_FILE_WRITE2(std::string_view head, std::string_view tail, int16_t& rtn);
// Where the next line goes in the open file: the bytes written to it since
// it was opened (created or opened to append).
int64_t DXF_FILE_OFFSET();
// Room for n bytes (at most BUF_MAX) at the end of the buffer, writing the
// buffer out first when they would not fit (rtn := 0 or that code). The
// caller puts a whole line there (at most 80 bytes and CR LF) and commits it.
// Inline: every group of the file goes through these two.
int16_t DXF_FILE_FLUSH_BUFFER();
inline char* DXF_FILE_LINE_SPACE(size_t n, int16_t& rtn) {
    dxfout_state& s = g_dxfout_state;
    rtn = 0;
    if (static_cast<size_t>(s.BUF_POS) + n > static_cast<size_t>(BUF_MAX)) rtn = DXF_FILE_FLUSH_BUFFER();
    return s.WRITE_BUF + s.BUF_POS;
}
inline void DXF_FILE_LINE_COMMIT(size_t n) { g_dxfout_state.BUF_POS += static_cast<int32_t>(n); }
// Writes out the buffer and closes the file; rtn := 0 or the first code.
void DXF_FILE_WRITE_END(int16_t& rtn);
// The first file error since DXF_BUFF_INIT (0 when none). Every failed open,
// write, read or close of the writer sets it; nothing clears it during a
// conversion, so a file that lost text is never reported as written, and the
// walk and the section loop stop when it is set. The first one is logged with
// the file's name.
int16_t DXF_FILE_ERROR();
void DXF_FILE_ERROR_SET(int16_t code, std::string_view file = {});

int32_t NEXTHANDLENOGET();
int32_t NOWHANDLENOGET();
void HANDLENOTO16STR(int32_t no, std::string& strg);
void HANDLENOPUT();

void LTYPE_BUFF_PUT(int16_t lno, uint8_t segcnt, const float (&segs)[10], std::string& ltpnam);
void SERCH_LTYPE_DATA(int16_t lno, uint8_t segcnt, const float (&segs)[10], std::string& ltpnam);
void LTYPE_ADD_PUT(int16_t& rtn);
void BLOCK_BUFF_PUT(int8_t kind, int16_t no, std::string& blknam);
void SERCH_BLOCK_DATA(int8_t kind, int16_t no, std::string& blknam);
void BLOCK_ADD_PUT(DBCB& cb, int16_t& rtn);
void DXF_FILE_SECTION_CAT(DBCB& cb, const std::string& FNAM, int16_t& rtn);
// Registered line types and blocks (read-only views, for the writers' tests).
const std::vector<ltype_dat>& LTYPE_TABLE();
const std::vector<block_dat>& BLOCK_TABLE();
// Starts the LTYPE name table with one entry (the conditions' "CONTINUOUS").
void LTYPE_BUFF_SEED(const ltype_dat& entry);
// Reads a text file as lines without their line ends; false when missing.
bool DXFOUT_READLINES(const std::string& path, std::vector<std::string>& lines);
// The whole file's bytes; false when it is missing or cannot be read (the
// latter is the conversion's file error).
bool DXFOUT_READFILE(const std::string& path, std::string& bytes);
// Deletes the section, line-type and block work files of the writer.
void FileSectionCleanup();

// ---- block work files (dimension and composite-string blocks) -----------------------
// Reads a block work file back as (group line, value line) pairs, each line
// kept to 80 bytes (cut on a character boundary). Init finds no lines when
// the file does not exist. The file is held as its bytes and the lines are
// found as they are asked for; the views of the second Get stay valid until
// Finish or the next Init.
struct block_file_reader {
    bool started = false;
    std::string bytes;
    size_t next = 0;     // offset of the next line in bytes
    int32_t count = 0;   // lines in the file
    void Init(const std::string& path);
    bool Get(std::string& groupe, std::string& data);
    bool Get(std::string_view& groupe, std::string_view& data);
    void Finish();
};
// Appends a finished block's text to its work file (created when missing);
// a failure is the conversion's file error.
void BLOCKFILE_APPEND(const std::string& path, std::string_view text);

// ---- DXFOARW: dimension blocks -------------------------------------------------------
void DIMENSIONBLOCKINIT();
void DIMENSIONBLOCKFINISH();
// The "*D" block of a length dimension (record already converted).
void DIM_BLOCK_PUT(DBCB& cb, shape_measure rec, std::string& BlockName);
// The "*D" block of an angle dimension; (x0, y0) := the arc's centre. Three
// collinear points take a number and write nothing.
void DIMARC_BLOCK_PUT(DBCB& cb, shape_ameasure rec, std::string& BlockName, double& x0, double& y0);
void DIMENSIONBLOCKGETINIT();
bool DIMENSIONBLOCKGET(std::string& groupe, std::string& data);
bool DIMENSIONBLOCKGET(std::string_view& groupe, std::string_view& data);
int32_t DIMENSIONBLOCKGETLINECOUNT();
void DIMENSIONBLOCKGETFINISH();
// The block entity writers (the block's text first).
void DIM_DEFPOINT_WRITE(std::string& f, double x, double y);
void DIM_LINE_WRITE(std::string& f, bool arrow, double sx, double sy, double ex, double ey);
void DIM_CIRC_WRITE(std::string& f, double cx, double cy, double r);
void DIM_ARC_WRITE(std::string& f, double xs, double ys, double xt, double yt, double xe, double ye);
// A SOLID of the corners collected (at most four); fewer than three corners
// write nothing.
void DIM_FILL_POLYS(std::string& f);
void DIM_FILL_POLYM(std::string& f, double x, double y);
void DIM_FILL_POLYE(std::string& f);
void DIM_FILL_DOT(std::string& f, double x, double y, double r);

// ---- DXFOCSTR: composite-string blocks -----------------------------------------------
void CSTRINGBLOCKINIT();
void CSTRINGBLOCKFINISH();
// The "QOB-CSTRNG" block of a composite string (record already converted).
void CSTRING_BLOCK_PUT(DBCB& cb, shape_cstring rec, std::string_view text, std::string& BlockName);
void CSTRINGBLOCKGETINIT();
bool CSTRINGBLOCKGET(std::string& groupe, std::string& data);
bool CSTRINGBLOCKGET(std::string_view& groupe, std::string_view& data);
int32_t CSTRINGBLOCKGETLINECOUNT();
void CSTRINGBLOCKGETFINISH();

// ---- DXFOFGBF: point-chain buffer ------------------------------------------------------
constexpr int32_t POINT_PAGEMAX = 100;
int32_t FIGBUF_ALLOC(int16_t pkd);
bool FIGBUF_ADDPOINT(int32_t& hBuf, double x, double y);
bool FIGBUF_SETPOINT(int32_t& hBuf, int32_t index, double x, double y);
bool FIGBUF_GETPOINT(int32_t& hBuf, int32_t index, double& x, double& y);
bool FIGBUF_DISPOSE(int32_t& hBuf);

// ---- DXFOBLK: symbol and plot-mark blocks ------------------------------------------------
// The symbol seat, open from the start of the entity pass to its end and
// around the writing of the BLOCKS section.
void USYMBOL_INIT();
void USYMBOL_FINISH();
// Whether the open seat holds the symbol.
bool USYMBOL_FOUND(int16_t symno);
void BLOCK_ENTITIES_PUT_INIT();
void BLOCK_ENTITIES_PUT_FINISH();
// The block of a seat symbol / of plot mark mkno, written into the current
// section file; false (nothing written) when the seat lacks the symbol or the
// mark has no shape.
bool USYMBOL_BLOCK_PUT(DBCB& cb, const std::string& name, int16_t symno, int16_t& rtn);
bool PLOTMARK_BLOCK_PUT(DBCB& cb, const std::string& name, int16_t mkno, int16_t& rtn);

// ---- DXFOARW: exploded dimensions ----------------------------------------------------------
// The next arrowhead primitive of a definition (dofill true ends a filled
// figure and belongs to none); false when none is left.
using arrow_source = std::function<bool(arrow_prim_rec& prim, bool& dofill)>;
// Arrowheads as entities with the dimension's head and a solid line type:
// outlines through the line, arc and circle writers; a filled figure (at most
// four elements) as one solid HATCH above version 12, in version 12 as a
// SOLID of its lines' start points or a dot of its circle.
void EXPLODED_ARROWS_PUT(DBCB& cb, const shape_head& head, bool isfill, const arrow_source& next,
                         int16_t& rtn);
// A length dimension as its line (the dimension's own line type) and
// arrowheads; with arrow_only the arrowheads alone.
void CHANGE_PKD_MEASURE(DBCB& cb, shape_measure rec, bool arrow_only, int16_t& rtn);
// An angle dimension as its arc and the arrowheads on tangent lines that
// point from the arc's ends into the arc; collinear points write nothing.
void CHANGE_PKD_AMEASURE(DBCB& cb, shape_ameasure rec, bool arrow_only, int16_t& rtn);

// ---- DXFOLSYM: line symbols ---------------------------------------------------------------
// The line-symbol seat, open for the whole entity pass.
void LSYMBOL_INIT();
void LSYMBOL_FINISH();
// Whether the open seat holds the line symbol.
bool LSYMBOL_FOUND(int16_t symbno);
// A line drawn with line symbol -lno: the symbol's figure laid along the line
// once per width, cut at the line's end, as POINT, LINE, ARC and CIRCLE
// entities. A symbol of width 1e-5 or less, or one whose copies along the
// line would make more than LSYMBOL_PIECE_MAX pieces, draws the line solid
// instead (logged once per symbol).
constexpr double LSYMBOL_PIECE_MAX = 1000000;
void CHANGE_PKD_LSYMBOL(DBCB& cb, shape_line rec, int16_t& rtn);
// Exchanges two reals.
void SWAP(double& A, double& B);
