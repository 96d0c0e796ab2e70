// The draft converter's VXR writer (VXR 1.03): the main flow and record
// writers (VXROMAIN, with curves and filled areas), the field writers
// (VXROWRT), number texts (VXROCHG), attribute records (VXROATTR) and symbol
// patterns and line symbols (VXROENH). Process-wide state, one conversion at a
// time. Every line ends with CR LF in VXR_LINE_END (which VXR_WRITE_LINE
// writes through) or, a coordinate pair, in VXR_WRITE_ZAHYOU_LINE.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "draftdb/records.h"
#include "drfcnv/str_srv.h"

// ---- output (VXROMAIN) --------------------------------------------------------------
// Lines go to the open output file, or to *capture when one is set (tests).
void VXROUT_CAPTURE(std::string* capture);
// Writes one line built in a text of `limit` bytes: a longer line is cut at
// the last character start within the limit (and the cut is logged).
void VXR_WRITE_LINE(std::string_view text, size_t limit = 255);
// The same line built in place: VXR_LINE_BEGIN gives the output text, to
// which the caller appends the line's bytes (writing no other line
// meanwhile); VXR_LINE_END ends it as VXR_WRITE_LINE writes its text.
std::string& VXR_LINE_BEGIN();
void VXR_LINE_END(size_t limit = 255);
// The line of one coordinate pair (ZAHYOU_WRITE's text), the most common
// line of a file.
void VXR_WRITE_ZAHYOU_LINE(double x, double y);
// The first failure of the output file (0 when none).
int32_t VXROUT_FILE_ERROR();
// The bound of one conversion on what does not grow with the draft (the lines
// of line symbols' groups, the records a contour set writes again): true
// once their lines or bytes passed it; from then on no line is written and
// the conversion fails.
bool VXROUT_BOUND_PASSED();
// True when `lines` more expanded lines stay within the bound; otherwise the
// bound counts as passed.
bool VXROUT_BOUND_ALLOWS(double lines);
// Lowers the bound (tests); 0 gives back the conversion's bound. What a
// conversion counts (against the bound, what was left out) and logs once
// starts again.
void VXROUT_LIMITS_SET(int64_t lines, int64_t bytes);
// A record of the given kind left out of the file, counted; the counts are
// logged when the conversion ends ("VXR: kind K not written: N"). A reason
// that is not empty is logged once per conversion.
void VXROUT_LEFT_OUT(int16_t kind, const std::string& reason);
// A text as a quoted field takes it: a double quote becomes the full-width
// quotation mark and CR and LF are dropped, so every reader reads the whole
// text back, and a text of more than 127 bytes (what readers take of a
// quoted field) is cut at a character start; the first change and the first
// cut of a conversion are logged.
std::string QUOTED_TEXT(std::string_view text);
// A name (the drawing's, a layer's, a font's) made fit for an unquoted field
// of at most `room` bytes of a `record` line: a comma or a double quote,
// which readers take as the field's end or a quoted field's start, becomes
// its full-width form, a line end is dropped, and a longer name is cut at a
// character start. Each change is logged once a conversion.
std::string PLAIN_NAME(std::string_view name, const char* record, size_t room);

// ---- number texts (VXROCHG): all truncate toward zero ----------------------------------
std::string LONGREAL_TO_STR(double x);                  // 5 decimals
std::string ANGLE_TO_STR(double x);                     // 10 decimals
std::string ATTR_TO_STR(double x);                      // 2 decimals
std::string LONGREAL_TO_STR_KETA(double x, int16_t n);  // n decimals
std::string LONGREAL_TO_INTSTR(double x, int16_t n);    // x * 10^n as a whole number
std::string INT_TO_STR(int64_t n);
std::string BOOLEAN_TO_STR(bool b);
// Values the draft holds as 4-byte reals (dash values), judged at that
// precision: a value read from "1.26" writes "1.26" and 126, not the 1.25 and
// 125 of its 8-byte widening.
std::string SHORTREAL_TO_ATTRSTR(float x);               // 2 decimals
std::string SHORTREAL_TO_INTSTR(float x, int16_t n);     // x * 10^n as a whole number
// The texts of LONGREAL_TO_STR_KETA and INT_TO_STR appended to out.
void APPEND_LONGREAL(std::string& out, double x, int16_t n = 5);
void APPEND_INT(std::string& out, int64_t n);

// ---- field writers (VXROWRT) ------------------------------------------------------------
std::string ZAHYOU_WRITE(double x, double y);
std::string LINE_WRITE(double x1, double y1, double x2, double y2);
std::string ARCH_WRITE(double x1, double y1, double x2, double y2, double x3, double y3);
std::string CIRCLE_WRITE(double x, double y, double r);
// The same field texts appended to out.
void ZAHYOU_WRITE(std::string& out, double x, double y);
// ZAHYOU_WRITE's text written from out on (within ZAHYOU_CHARS_MAX bytes,
// which it may use whole); its end.
constexpr size_t ZAHYOU_CHARS_MAX = 2 * strsrv::kRealChars + 1;
inline char* ZAHYOU_CHARS(char* out, double x, double y) { return strsrv::TruncatedPairChars(x, y, out); }
void LINE_WRITE(std::string& out, double x1, double y1, double x2, double y2);
void ARCH_WRITE(std::string& out, double x1, double y1, double x2, double y2, double x3, double y3);
void CIRCLE_WRITE(std::string& out, double x, double y, double r);
void LAY_NUMBER_WRITE(int32_t layer);
// kind 7 MOJIANG, 8 CMOJIANG, 19 SYMBANG.
void ANGLE_WRITE(double a, int16_t kind);
// The text of a boundary element; label := "FILL_LINE", "FILL_ARC" or
// "FILL_CIR" (an arc whose middle point repeats an end is a line). Empty for
// a line of zero length and for a kind other than 2, 3 or 4.
std::string FILL_WRITE(fill_dat b, std::string& label);

// ---- attribute records (VXROATTR) -------------------------------------------------------
struct vxr_attr_state {
    int32_t CUR_SOU, CUR_PEN;
    float CUR_WIDTH;
    DB_RGBX CUR_RGB;
    bool CUR_RGB_SET;
    int32_t CUR_SEN;
    struct {
        uint8_t segcnt;
        float segs[10];
    } CUR_HASEN[7];
    int32_t CUR_FONT;
    double CFONT_SIZ, CUR_RATIO;
    bool CUR_ITALIC;
    uint8_t CUR_MOJIPNT;
    double CMOJI_SIZ;
    int32_t CUR_PLOT;
    double CPM_SIZ, CSYMB_SIZ;
    int32_t CUR_YKIND, CUR_YPOS;
    double CUR_YSIZ;
    int32_t CUR_CLR, CUR_PAT;
    double MOJI_ANG, CMOJI_ANG, SYMB_ANG;
    // The layer whose colour the current pen took (a pen 256 that the draft
    // has no colour entry for); -1 when its colour is the pen's own.
    int32_t PEN_LAYER;
    bool PEN_UNKNOWN;  // the current pen has no colour
    // Pens without a colour entry written in their DXF colours, pens whose
    // colour is not known at all, and the figures of those.
    std::set<int32_t> PENS_DXF, PENS_UNKNOWN, PAINTS_DXF;
    int64_t FIGURES_UNKNOWN;
};
vxr_attr_state& VXR_ATTR();
void CURRENT_INIT();
// Group numbers: 1 point, 2 line, 3 composite text, 4 text, 5 mark, 10 arrow,
// 16 face, 19 symbol; others write nothing.
void GET_ATTRIBUTE(DBCB& cb, int16_t group, int16_t id);
void WRITE_ATTRIBUTE_PEN(DBCB& cb, int16_t pen);
// Logs the pens and paint colours written in their DXF colours ("VXR: pens
// in their DXF colours: 1,3,5", "VXR: paint colours in ...") and the figures
// whose pen had no colour at all, which keep the colour written before them
// ("VXR: N x figure without a colour (pens 0,300)").
void VXROUT_COLOURS_LOG();
std::string MAKE_SEN_STRING_LNO(int16_t k);
std::string MAKE_SENEX_STRING(int16_t k, std::string_view name, int16_t c, const float v[10]);
std::string CONV_CAD_LINE_NAME(std::string_view name);

// ---- symbol patterns and line symbols (VXROENH) -----------------------------------------
int32_t ENHVERSIONWRITE();
int32_t ENHSYSTEMNAMEWRITE();
int32_t ENHSYMBOLPATTERNGETWRITE(DBCB& cb, int16_t kind);
// Writes the group of a line of a line-symbol kind (the line record's head).
void ENHEXCHANGELSYMBOLSETWRITE(DBCB& cb, const line_rec& line);
// While on (a conversion), each line symbol's pattern is read from the seat
// once and kept; off forgets them, and every line reads the seat again.
void LSYMBOL_PATTERNS_KEEP(bool keep);
bool IS_SETPRM_WRITING();
void SETPRM_WRITE_START();
void SETPRM_WRITE_END();

// ---- main flow and record writers (VXROMAIN) --------------------------------------------
bool IS_TARGET_PKD(int16_t kind);
int16_t DB_PRMHEAD_SIZE(int16_t kind);
// Writes the group of the current record, whose kind (2 bytes) has been read.
void DATA_WRITE_BY_CASE(DBCB& cb, int16_t leaf, int16_t kind);
void DATA_WRITE_PRM_RECORD(DBCB& cb, prm_rec& rec, int16_t leaf);
void DATA_WRITE_CONTA_SET(DBCB& cb, int32_t p, int16_t leaf);
void ZUMEN_JOHO_GET_WRITE(DBCB& cb);
void LAY_GET_WRITE(DBCB& cb);
void BACKIMAGEGETWRITE(DBCB& cb);
void PASTIMAGEGETWRITE(const image_rec& img);
// Polyline blocks, shared with the curves.
void DATA_WRITE_POLY_START(DBCB& cb, int16_t laid);
void DATA_WRITE_POLY_MIDDLE(double x, double y);
void DATA_WRITE_POLY_END();
// Curves and filled areas.
void DATA_WRITE_ELLIPSE(DBCB& cb, const ellipse_rec& e);
void DATA_WRITE_BEZIER(DBCB& cb, const bezier_rec& b);
void DATA_WRITE_FILL(DBCB& cb, const fill_rec& f);
void DATA_WRITE_FILL2(DBCB& cb, const fill2_rec& f);
double GET_DELTA_ANG(double sa, double ea, bool dir);
// The division counts of the last curve written (for the checks of tests):
// the n asked of the curve library and the Bezier segment limit.
int32_t VXROUT_LAST_DIVISIONS();
int32_t VXROUT_BEZIER_LIMIT();
