// The draft converter's VXR reader: the main flow, line source and field
// readers (VXRIMAIN), current attributes and colour tables (VXRICCHG), record
// writers (VXRIDBWT), attribute ids of written primitives (VXRIATTR), symbol
// unfolding (VXRIENH) and the pre-read of symbol definitions (VXRIPRE).
// Process-wide state, one conversion at a time.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "draftdb/records.h"
#include "win/files.h"

// ---- line source and field readers (VXRIMAIN) ----------------------------------------
// The open work copy, read line by line: a line is the bytes up to LF (one CR
// before it dropped), cut at 255 bytes (the rest of it skipped). The file is
// read through the platform file layer a megabyte at a time; a read that
// fails ends the file there and is remembered (Failed), so that the
// conversion fails rather than keep a partial draft.
class VxrLines {
public:
    bool Open(const std::string& path);
    void Close();
    // Reads the file again from its start; false when it cannot be opened.
    bool Rewind();
    bool AtEnd();
    // False at the end of the file (line then empty).
    bool Next(std::string& line);
    // Next, passing over the lines whose first byte other than a blank is
    // none of `firsts` (at most four bytes). The buffer is searched for
    // those bytes, not walked line by line: a file of coordinate lines holds
    // none of the letters that start the lines asked for.
    bool NextStartingWith(std::string_view firsts, std::string& line);
    // The next line, as Next would give it, while the buffer holds it whole
    // and it is at most VXR_LINE_MAX bytes: a view into the buffer, valid
    // until the source moves on. False (nothing read) otherwise; Next then
    // reads the line. Skip passes the line Peek gave.
    bool Peek(std::string_view& line);
    void Skip();
    // The next lines, while the buffer holds them whole, that are each one
    // pair of plain numbers as VXRI_PLAIN_PAIR takes the line Peek gives
    // (blanks at either end, a CR before its LF): their x and y read
    // straight from the buffer into out, at most `room` of them, the lines
    // passed; lines of blanks among them are passed. Their count: less than
    // `room` only at a line of any other kind, which is left for Peek or
    // Next.
    size_t NextPlainPairs(coord_rec* out, size_t room);
    // True once opening the file again or reading it failed.
    bool Failed() const { return failed_; }
    int64_t read_size = 0;

private:
    // More bytes into the buffer; false at the end of the file or on failure.
    bool Fill();
    win::File file_;
    std::string path_;
    std::unique_ptr<char[]> buf_;
    size_t pos_ = 0, end_ = 0;
    size_t peek_length_ = 0;  // of the line Peek gave, without its LF
    bool failed_ = false;
    // NextStartingWith's search: for each of its bytes, where the buffer
    // holds it next (end_ when nowhere), from a point at or before where the
    // search stands; kNoHit until searched in the present buffer.
    static constexpr size_t kNoHit = static_cast<size_t>(-1);
    static constexpr size_t kFirstsMax = 4;
    std::string hit_firsts_;
    size_t hits_[kFirstsMax] = {kNoHit, kNoHit, kNoHit, kNoHit};
};
constexpr size_t VXR_LINE_MAX = 255;

// The line source that LINESTRING_SET and the block handlers read from.
VxrLines*& VXRI_SOURCE();

bool LONGREAL_VALUE_RTN(std::string& strg, double& re);
// The field's real as VALREAL reads it, for a field of plain decimal form (a
// minus sign, up to 15 digits with at most one point): its digits make a
// whole number N below 2^53, so N and the power of ten of its decimals are
// exact reals and their quotient is the real nearest to the field, which is
// what VALREAL gives. False (v untouched) for any other field.
bool VXRI_PLAIN_REAL(std::string_view field, double& v);
// A line of exactly two such fields: the reals x and y that the field
// readers read of it, which leave nothing of the line. False otherwise (x
// and y then hold nothing of use).
bool VXRI_PLAIN_PAIR(std::string_view line, double& x, double& y);
// The reals of the next fields, each as LONGREAL_VALUE_RTN reads it, into
// out[0], out[1], ... (copied: fields of packed records need not be
// aligned); the line is erased from its front once, past the last field.
// False at the first field missing: the line is then emptied, and the reals
// before it are given.
bool LONGREAL_VALUES_RTN(std::string& strg, std::initializer_list<void*> out);
bool SHORTREAL_VALUE_RTN(std::string& strg, float& re);
bool HALF_INT_VALUE_RTN(std::string& strg, int16_t& sei);
bool INT_VALUE_RTN(std::string& strg, int32_t& sei);
bool UNSGN_QUAT_VALUE_RTN(std::string& strg, uint8_t& sei);
void NAME_RTN(std::string& strg, std::string& meisyo);
bool LONGSTRING_RTN(std::string& strg, std::string& mojiretu);
// The quoted text as LONGSTRING_RTN gives it, cut at 127 bytes (what every
// reader takes of a quoted field) at a character start; the rest of the
// line is discarded. A text cut, and a text whose closing quote is missing
// (false), are counted for the read's log (VXRI_TEXTS_LOG).
bool STRING_RTN(std::string& strg, std::string& mojiretu);
void STRING_KEY_DEL(std::string_view key, std::string& st);
void STRING_TOPSPACE_DEL(std::string& st);
void STRING_TAILSPACE_DEL(std::string& st);
void LINESTRING_SET(std::string& st);
// The keyword of a record line: the text before its first comma with every
// blank removed (the whole line when it holds no comma).
std::string VXRI_KEYWORD(std::string_view line);

// ---- the bound of one read (VXRIMAIN) ----------------------------------------------------
// What symbol unfolding writes over the whole read is bounded as one
// conversion is (records and their bytes); the file's own records grow only
// with the file. A read starts with nothing counted.
void VXRI_BOUND_START();
// Counts the records appended from record `from` on (which moves to the end
// of the draft) as unfolded; true once the read has passed the bound.
bool VXRI_BOUND_COUNT(DBCB& cb, int32_t& from);
bool VXRI_BOUND_PASSED();
// A font name the draft refused (its table of fonts is full): the read stops
// there, as at the bound, and the conversion fails.
void VXRI_FONT_REFUSED(std::string_view name);
bool VXRI_FONT_TABLE_FULL();
// A font name of FONTEX cut to what the draft's font name holds: logged once
// a read for each name.
void VXRI_FONT_CUT(std::string_view name, std::string_view kept);
// Logs how many texts the read cut to a quoted field and how many it left
// out for a missing closing quote ("VXR: N x ..."), when any.
void VXRI_TEXTS_LOG();
// Colours and line widths of the file that the draft's palette or width
// table lacks take the nearest there (the first of equals); a read starts
// with none counted and logs how many it met ("VXR: N x ..."), when any.
void VXRI_NEAREST_START();
void VXRI_NEAREST_LOG();
// Lowers the bound (tests, fuzzing); 0 gives back the conversion's bound.
void VXRIN_LIMITS_SET(int32_t records, int64_t bytes);

// ---- reader state ----------------------------------------------------------------------
struct vxri_head {
    int16_t p_knd, cur_sou, zuban;
};
extern vxri_head DATAHEAD;
extern double CMNVXRVER;
// The reader's own start values (the writer has a routine of the same name).
namespace vxrin {
void CURRENT_INIT();
}
bool ISNEWDRAFT(DBCB& cb);
// True for a version of 1.03 or later.
bool VXRI_EXTENDED();

// ---- current attributes and tables (VXRICCHG) -----------------------------------------
struct vxri_hasen {
    uint8_t segcnt;
    float segs[10];
};
struct vxri_current {
    int16_t CUR_PEN, CUR_CLRNO, CUR_WTHNO, CUR_PCLNO, CUR_SEN;
    vxri_hasen CUR_HASEN[7];
    std::string CUR_SENNAM;
    int16_t CUR_FONT, CUR_PLOT, CUR_YKIND, CUR_YPOS;
    double CUR_YSIZ;
    int16_t CUR_CLR, CUR_PAT;
    // Version 1.03: the number of the last PCOL record (-1 before the first),
    // which a fill keeps where the draft's paint of that number has the fill's
    // colour; the colour number a PEN record named since the last CLRV (0:
    // none), which a pen keeps where the palette has its colour there; the
    // colour of the last CLRV record.
    int16_t CUR_PCOL, CUR_FILECLR;
    DB_RGBX CUR_RGB;
    bool CUR_RGB_SET;
    double CUR_RATIO;
    bool CUR_ITALIC;
    uint8_t CUR_MOJIPNT;
    double CFONT_SIZ, CMOJI_SIZ, CSYMB_SIZ, CPM_SIZ, MOJI_ANG, CMOJI_ANG, SYMB_ANG;
};
extern vxri_current CUR;
extern int16_t EXCLRCNT, EXWIDCNT;

void MAKE_PEN_TABLE(DBCB& cb, bool new_flg, VxrLines& file);
void MAKE_PCOL_TABLE(DBCB& cb);
int16_t GET_PENTABLE_CLRNO(DBCB& cb, uint8_t R, uint8_t G, uint8_t B);
int16_t GET_PENTABLE_PCLNO(DBCB& cb, uint8_t R, uint8_t G, uint8_t B);
int16_t GET_PENTABLE_WTHNO(DBCB& cb, float width);
int16_t GET_PENTABLE_PENNO(DBCB& cb, int16_t clrNo, int16_t wthno);
int16_t CLRNO_TO_PCOLNO(DBCB& cb, int16_t clrNo, int16_t pcol = -1);
bool IS_QOB_FONT(std::string_view name, int16_t& fontNo);
std::string CONV_SXF_LINE_NAME(std::string_view name);
int16_t ANALYZE_SENSYU(const vxri_hasen& pattern);

void SOU_CHANGE(DBCB& cb, std::string& st);
void PEN_CHANGE(std::string& st);
void COLOR_CHANGE(DBCB& cb, std::string& st);
void LWIDTH_CHANGE(DBCB& cb, std::string& st);
void SEN_CHANGE(std::string& st);
void SENEX_CHANGE(std::string& st);
void FONT_CHANGE(std::string& st);
void FONTEX_CHANGE(DBCB& cb, std::string& st);
void PLOT_NO_CHANGE(std::string& st);
void PCOL_NO_CHANGE(std::string& st);
// Version 1.03: PEN and PCOL records name the numbers that the pen and the
// fill keep among the palette's equal colours.
void PEN_NUMBER_NOTE(DBCB& cb, std::string& st);
void PCOL_NUMBER_NOTE(std::string& st);
void PPAT_NO_CHANGE(std::string& st);
void PPATEX_CHANGE(DBCB& cb, std::string& st);
void PLOT_SIZE_CHANGE(std::string& st);
void ARROW_KIND_CHANGE(std::string& st);
void ARROW_POS_CHANGE(std::string& st);
void ARROW_SIZE_CHANGE(std::string& st);
void SYMBOL_ANGLE_CHANGE(std::string& st);
void SYMBOL_SIZE_CHANGE(std::string& st);
void MOJI_SIZE_CHANGE(std::string& st);
void RATIO_CHANGE(std::string& st);
void ORNAMENT_CHANGE(std::string& st);
void MOJIPNT_CHANGE(std::string& st);
void MOJI_ANGLE_CHANGE(std::string& st);
void CMOJI_ANGLE_CHANGE(std::string& st);
void CMOJI_SIZE_CHANGE(std::string& st);

// ---- attribute ids (VXRIATTR) ------------------------------------------------------------
bool POINT_ATT_SET(DBCB& cb, int16_t& aid);
bool LINE_ATT_SET(DBCB& cb, bool tokusyu, int16_t& aid);
bool ARROW_ATT_SET(DBCB& cb, int16_t& aid);
bool SYMB_ATT_SET(DBCB& cb, int16_t kind, int16_t& aid);
bool MARK_ATT_SET(DBCB& cb, int16_t& aid);
bool FACE_ATT_SET(DBCB& cb, int16_t& aid);
bool FILL_ATT_SET(DBCB& cb, int16_t& aid);

// ---- record writers (VXRIDBWT) -------------------------------------------------------------
bool VER_PUT(DBCB& cb, std::string& st);
void ZUMEN_JOHO_PUT(DBCB& cb, std::string& st);
void ZUMEN_IMAGE_PUT(DBCB& cb, std::string& st);
void LAY_PUT(DBCB& cb, std::string& st);
void RESET_LAYGROUP(DBCB& cb);
void POINT_KEIJO(DBCB& cb, std::string& st);
void LINE_KEIJO(DBCB& cb, std::string& st);
void ARC_KEIJO(DBCB& cb, std::string& st);
void CIRC_KEIJO(DBCB& cb, std::string& st);
void MOJI_KEIJO(DBCB& cb, std::string& st);
void CMOJI_KEIJO(DBCB& cb, std::string& st);
void SYMB_KEIJO(DBCB& cb, std::string& st);
void MARK_KEIJO(DBCB& cb, std::string& st);
void HIKI_KEIJO(DBCB& cb, std::string& st);
void SUNPO_KEIJO(DBCB& cb, std::string& st);
void ASUNPO_KEIJO(DBCB& cb, std::string& st);
void CLOTH_KEIJO(DBCB& cb, std::string& st);
void PCIRCLE_KEIJO(DBCB& cb, std::string& st);
void HOJOTEN_KEIJO(DBCB& cb, std::string& st);
void POLY_KEIJO(DBCB& cb);
void CONTA_KEIJO(DBCB& cb);
void FILL_KEIJO(DBCB& cb);
void HOJOSEN_KEIJO(DBCB& cb);
void BACKIMG_KEIJO(DBCB& cb, std::string& st);
void PASTIMG_KEIJO(DBCB& cb, std::string& st);
void SET_KEIJO(DBCB& cb, std::string& st);
void CONTA_HVAL(DBCB& cb, std::string& st);
// Clears the group state (no group open) at the start of a run.
void VXRI_GROUP_RESET();

// ---- symbol unfolding (VXRIENH) -------------------------------------------------------------
constexpr int16_t MAX_PID_PAGE = 20, MAX_PID_NO = 500;
constexpr int32_t MAX_PID_COUNT = MAX_PID_PAGE * MAX_PID_NO;
bool ENHCHECKSYMBLSYMNO(bool mode, int16_t symno);
// While on (a read), the seat's answer for each symbol number is kept; off
// forgets them, and every symbol asks the seat again.
void VXRI_SEAT_ANSWERS_KEEP(bool keep);
void ENHEXCHANGESYMBLSYMSETREAD(DBCB& cb, int16_t orgNo, const usymbol_rec& rec);
void STARTPIDBUFFUNFOLD();
void INITPIDBUFFUNFOLD();
int16_t SETPIDBUFFUNFOLD(int32_t pid);
bool GETPIDBUFFUNFOLD(int16_t cnt, int32_t& pid);
void FINISHPIDBUFFUNFOLD();

// ---- pre-read of symbol definitions (VXRIPRE) -----------------------------------------------
#pragma pack(push, 1)
struct vxri_def_head {
    uint8_t length;
    char symnm[16];
    float x0, y0;
    int16_t count;
};
struct vxri_def_prim {
    int16_t prm_kind;
    float v[6];
    uint8_t unused[1];
};
struct vxri_def_idx {
    int16_t symno, adres;
};
#pragma pack(pop)
static_assert(sizeof(vxri_def_head) == 27 && sizeof(vxri_def_prim) == 27 && sizeof(vxri_def_idx) == 4);

// read_failed, when given, tells whether reading the file failed.
bool PREREADDEFINIT(const std::string& F_NAME, std::string& symbfile, std::string& lsymfile,
                    bool* read_failed = nullptr);
bool PREREADDEFPRMREPBEGIN(int16_t& seekp, bool mode, int16_t symno, std::string& symnm, double& x0,
                           double& y0, int16_t& count);
bool PREREADDEFPRMREP(int16_t& seekp, bool mode, vxri_def_prim& sprm);
void PREREADDEFFINISH();
// Full paths of the work files of a pair (index, data).
std::string PREREAD_FILE(bool mode, bool index);
