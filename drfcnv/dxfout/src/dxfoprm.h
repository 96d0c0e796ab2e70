// The DXF writer's section content (unit DXFOPRM and the clothoid unit
// DXFOCLTH): group lines and number formats, the groups every entity shares,
// paper-to-entity coordinate conversion, HEADER variables, the VPORT, LAYER,
// STYLE, VIEW, UCS, APPID and DIMSTYLE tables, OBJECTS, and the entity writers
// for points, lines, arcs, circles, ellipses, polylines, splines, Bezier curves
// and clothoids. Everything is written through the section line writer of
// DXFOBUFF (dxfout.h); no file is opened here. Process-wide state, one
// conversion at a time; every writer takes the caller's result variable last.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "draftdb/records.h"

// ---- unit state -------------------------------------------------------------
constexpr int16_t COORD_PAPER = 0;   // write paper coordinates as stored
constexpr int16_t COORD_ENTITY = 1;  // convert paper to entity coordinates
// The writers' own entity kinds besides the draft's PKD_ constants.
constexpr int16_t PKD_VERTEX = -6;        // a polyline vertex
constexpr int16_t PKD_ELLIPSE_ENT = -17;  // an ELLIPSE entity
// Decimals of radian angles and of spline tangent vectors.
constexpr int16_t ANGRAD_KETA = 9;
constexpr int16_t VECTOR_KETA = 5;

extern std::string CRLF;
extern int16_t COORD_MODE;
// Set while symbol and plot-mark block contents are written: no conversion.
extern bool NON_COORD_TRAN;
// Handle number of the first STYLE record (read by the DIMSTYLE table).
extern int32_t FIRSTSTYLEHANDLE;
// Whether TEXT entities end with a second AcDbText marker.
extern bool GCLASSSEPFLG;
// Corner collector of SOLID entities.
extern int16_t GSOLIDPNTCNT;
extern coord_rec GSOLIDPNTS[4];

// ---- group writing and conversion -------------------------------------------
// Starts a conversion: coordinate mode, system variant, block-content flag
// cleared, the half-width/full-width table filled, the non-finite counter
// cleared.
void PUT_SRV_INIT(int16_t CoordMode, int16_t& RTN);
// Code right-aligned in 3 characters / integer right-aligned in 6.
void GRPSTR3(std::string& result, int32_t code);
void GRPSTR6(std::string& result, int32_t value);
// The DXF layer name of a draft layer; "0" for -9999 (block contents).
void LAYNAME(std::string& result, DBCB& cb, int16_t layno);
// The draft's current layer (mode information, offset 512).
int16_t GET_CUR_LAY(DBCB& cb);
// True when the writers convert (entity mode outside block contents).
bool ENTITY_MODE();
void COORD_TRANS(DBCB& cb, int16_t LYNO, double& X, double& y);
void LENGTH_TRANS(DBCB& cb, int16_t LYNO, double& len);
void ANGLE_TRANS(DBCB& cb, int16_t LYNO, double& ang);
// Entity head: group 0 with the kind's entity name, handle, "AcDbEntity".
void PKD_PUT(int16_t pkd, int16_t& RTN);
void LAYNO_PUT(DBCB& cb, int16_t lay, int16_t& RTN);
void SETCLASSSEPFLAG(bool flg);
// Subclass marker of the kind (versions above 12 only).
void CLASSSEPPUT(int16_t pkd, int16_t& RTN);
// Group 62: a pen (PenMd true) or ink colour; a negative ink stands for a pen.
void PENNO_PUT(bool PenMd, int16_t pen, int16_t& RTN);
// Group 6: the line-type name registered for the pattern.
void LNO_PUT(const ltype& lt, int16_t& RTN);
// Group 2: the block name of a symbol (kind 1) or plot mark (kind 2).
void BLOCK_PUT(int8_t kind, int16_t no, int16_t& RTN);
void COORD_PUT(int32_t gx, int32_t gy, double X, double y, int16_t& RTN);
void REAL_PUT(int32_t gcd, double rel, int16_t& RTN);
void ANGRAD_PUT(int32_t gcd, double rel, int16_t& RTN);

// Helpers of this unit, used by the other DXF writer modules too.
// A real as written: fixed point, `keta` decimals, half away from zero, no
// blanks, no exponent (an integer part beyond 2^63 is written out in full). A
// non-finite value is written as 0 and logged once per occurrence.
std::string DXFREALSTR(double value, int16_t keta);
// A value as it may stand on its line: a CR or LF (which would end the line
// there, and which no reader takes back) becomes a blank. `clean` holds the
// replaced text when one was needed; the result views it or the value.
std::string_view DXFVALUE(std::string_view value, std::string& clean);
// One group: code, CR LF, value (one line-writer call; CR and LF of the value
// become blanks).
void GRP_PUT(int32_t code, std::string_view value, int16_t& RTN);
// The same for a value that holds no line end by its making (a number, a
// handle, a name the writer formed or cleaned itself).
void GRP_PUT_MADE(int32_t code, std::string_view value, int16_t& RTN);
// A group whose code line is given as it stands (copied from a file).
void GRPLINE_PUT(std::string_view code_line, std::string_view value, int16_t& RTN);
// One group with an integer value right-aligned in 6.
void GRP6_PUT(int32_t code, int32_t value, int16_t& RTN);
// The same group forms appended to a text (the block work files): code line
// and value line each ended by CR LF, the value cut to 80 bytes on a
// character boundary; an integer right-aligned in 6; a real with the
// conditions' decimals; group 5 with the next handle (versions above 12).
void GRP_TEXT(std::string& out, int32_t code, std::string_view value);
void GRP6_TEXT(std::string& out, int32_t code, int32_t value);
void REAL_TEXT(std::string& out, int32_t code, double value);
void HANDLE_TEXT(std::string& out);
// The LAYER record of DEFPOINTS, in the form of the draft layers' records,
// appended to a text (its handle taken now).
void DEFPOINTS_LAYER_RECORD(std::string& out);
// How many non-finite values were written as 0 since PUT_SRV_INIT.
int32_t NONFINITE_COUNT();

// ---- HEADER, tables, OBJECTS --------------------------------------------------
void HEADER_DRFINF_PUT(DBCB& cb, int16_t& RTN);
// VPORT then LAYER table.
void TABLE_LAYER_PUT(DBCB& cb, int16_t& RTN);
void TABLE_STYLE_PUT(DBCB& cb, int16_t& RTN);
// Looks a style up in "DXFSTYLE.XXX" of the condition folder; defaults "TXT",
// "", 1.0, "", "" when the file or the style is missing.
void FONT_STYLE_INFO_GET(std::string_view style, std::string& Han, std::string& Zen, double& hiritu,
                         std::string& _1000, std::string& _1071);
// True when the name is already in the STYLE list being built (exact).
bool SELECTOK(std::string_view style);
// VIEW, UCS, APPID and DIMSTYLE tables (versions above 12).
void TABLE_R13JINFO_PUT(int16_t& RTN);
// The OBJECTS section's fixed dictionaries (versions above 12).
void TABLE_OBJECT_PUT(int16_t& RTN);

// ---- entities -----------------------------------------------------------------
void PKD_POINT_PUT(DBCB& cb, const shape_point& rec, int16_t& RTN);
void PKD_LINE_PUT(DBCB& cb, const shape_line& rec, int16_t& RTN);
// Three-point arc; collinear points give two LINEs.
void PKD_ARC_PUT(DBCB& cb, const shape_arc& rec, int16_t& RTN);
void PKD_CIRCLE_PUT(DBCB& cb, const shape_circle& rec, int16_t& RTN);
// Stored ellipse: ELLIPSE above version 12, a segmented POLYLINE for 12.
void PKD_ELLIPSE_PUT_EX(DBCB& cb, const shape_ellipse& rec, int16_t& RTN);
// An ellipse's radii and angles turned so that rx is the major radius and
// the arc runs counterclockwise from angs to ange (dir false: it ran
// clockwise).
void ELLIPSE_MAJOR_FIRST(double& rx, double& ry, double& ang, double& angs, double& ange, bool dir);
// A contour recognised as a whole ellipse (versions above 12).
void PKD_DAEN_PUT(DBCB& cb, const shape_conta& rec, double cx, double cy, double dx, double dy, double hiritu,
                  int16_t& RTN);

// Polyline in three steps: start (pcount points follow), vertex, end.
void PKD_POLY_PUTS(DBCB& cb, const shape_poly& rec, int32_t pcount, int16_t& RTN);
void PKD_POLY_PUTM(DBCB& cb, const shape_poly& rec, double X, double y, int16_t& RTN);
void PKD_POLY_PUTE(DBCB& cb, const shape_poly& rec, int16_t& RTN);
// Fit-point SPLINE (versions above 12): start with tangent angles, fit point,
// end.
void PKD_CONTA_PUTS(DBCB& cb, const shape_conta& rec, int32_t pcount, double sang, double eang, int16_t& RTN);
void PKD_CONTA_PUTM(DBCB& cb, const shape_conta& rec, double X, double y, int16_t& RTN);
void PKD_CONTA_PUTE(DBCB& cb, int16_t& RTN);
// Groups xcod and ycod with 5 decimals, as two writes.
void VECTOR_PUT(int32_t xcod, int32_t ycod, double xvec, double yvec, int16_t& RTN);
// Control-point SPLINE of whole cubic Bezier segments (versions above 12).
// Fewer than 4 control points write nothing (start, points and end alike).
void PKD_BEZIER_PUTS(DBCB& cb, const shape_bezier& rec, int32_t ctrlPcnt, int16_t& RTN);
void PKD_BEZIER_PUTM(DBCB& cb, const shape_bezier& rec, double X, double y, int16_t& RTN);
void PKD_BEZIER_PUTE(DBCB& cb, int16_t& RTN);
// Version 12: the Bezier curve as a polyline through points on it, reading the
// control points of the current record through cb (16 bytes each). Fewer than
// 4 control points write nothing.
void PKD_BEZIERPOLY_PUT(DBCB& cb, const shape_bezier& rec, int32_t ctrlPcnt, int16_t& RTN);

// ---- clothoids (DXFOCLTH) ------------------------------------------------------
// Counterclockwise angle in [0, 2pi) from direction p0->p1 to direction p0->p2.
double INCLUDED_ANGLE(double x0, double y0, double x1, double y1, double x2, double y2);
// Local point of tangent angle tau on the clothoid of parameter A (A > 0).
void CLOTHOID_CALC_TA(double tau, double A, double& X, double& Y);
// Local point and tangent angle at signed arc length kls_l.
void CLOTHOID_CALC(double kls_a, int16_t l_sign, double kls_l, double& lkal_x, double& lkal_y, double& tau);
// The most points a clothoid's polyline may have. A clothoid a surveyor draws
// needs a few thousand at the finest precision even on a long sheet.
constexpr int32_t kClothoidPointLimit = 1000000;
// Sets the point limit (tests and fuzz targets lower it); 2 or less restores
// kClothoidPointLimit.
void CLOTHOID_POINT_LIMIT_SET(int32_t points);
// Points CHANGE_PKD_CLOTHOID writes for the record and precision: 2 for a
// degenerate clothoid (no chord or no length), 0 when the precision gives no
// positive step, -1 when they would pass the point limit.
int32_t CLOTHOIDTOPOLYPOINTCOUNT(const shape_clothoid& rec, int16_t seido);
// The clothoid as a polyline sampled every 9 - seido/2 units of length. A
// degenerate clothoid is written as the straight polyline S-E; a precision
// without a positive step writes nothing and is logged. A clothoid that needs
// more points than the limit writes nothing and fails the conversion: the
// first is logged and CLOTHOID_REFUSED is then true.
void CHANGE_PKD_CLOTHOID(DBCB& cb, const shape_clothoid& rec, int16_t seido, int16_t& RTN);
// True once a clothoid of this conversion was refused for its point count.
bool CLOTHOID_REFUSED();

// ---- texts ------------------------------------------------------------------------
// Placement methods of the output conditions' fonts.
constexpr int16_t TEXT_LEFT = 0, TEXT_RIGHT = 1, TEXT_CENTER = 2, TEXT_LR = 3, TEXT_FIT = 4, TEXT_DIV = 5;
// One TEXT (or one per character for TEXT_DIV) of a draft text.
void PKD_STRING_PUT(DBCB& cb, const shape_string& rec, std::string_view text, int16_t& RTN);
// How far a text's span may lie from its natural length, in the draft's
// units, and the text still count as unspread: 1e-5, and what cutting the
// four end coordinates to the 5 decimals of a VXR file may change of the
// span's length (each coordinate difference by less than 2e-5, so the length
// by less than 2.83e-5). A text read back from a VXR file is written whole.
constexpr double kSpreadTolerance = 4e-5;
// Whether the text's natural length differs from its span by more than the
// tolerance.
bool KINTOUWARI(DBCB& cb, std::string_view text, int16_t font, double ang, double SIZ, double ratio,
                double sx, double sy, double ex, double ey, double tolerance = kSpreadTolerance);
// Removes leading then trailing half-width and full-width blanks (character
// by character), moving the start and end points in by their natural length.
void STR_SPACE_EDIT(DBCB& cb, int16_t font, double ang, double SIZ, double ratio, double& xs, double& ys,
                    double& xe, double& ye, std::string& Moji);
// A blank after every caret that is a character of its own (after every 0x5E
// byte for the older DWG converter), at most 80 bytes, never cutting a
// character or a caret from its blank.
void OPENDWG_NO_AHO(bool dwgflag, std::string& ioText);
// Whether DWG output goes through the older converter (folder 44 has
// "DWGSHIFT.EXE" and no "DWGSHIFTEX.EXE").
bool OLDDWGCONVERTER();

// ---- leaders and dimensions ---------------------------------------------------------
// LEADER (versions above 12): start with the vertex count, one vertex, end.
void PKD_PCLINE_PUTS(DBCB& cb, const shape_dragline& rec, int32_t pcount, int16_t& RTN);
void PKD_PCLINE_PUTM(DBCB& cb, const shape_dragline& rec, double X, double y, int16_t& RTN);
void PKD_PCLINE_PUTE(DBCB& cb, int16_t penno, int16_t& RTN);
// Length dimension: a LINE without arrows, else a DIMENSION and its block.
void PKD_SZLINE_PUT(DBCB& cb, const shape_measure& rec, int16_t& RTN);
// Angle dimension: a DIMENSION and its block; collinear points write nothing.
void PKD_CSZLINE_PUT(DBCB& cb, const shape_ameasure& rec, int16_t& RTN);

// ---- INSERT entities ------------------------------------------------------------------
// A composite text: its block of TEXT entities, then the INSERT (scale 1,
// rotation 0: size and angle are inside the block).
void PKD_CSTRING_PUT(DBCB& cb, const shape_cstring& rec, std::string_view text, int16_t& RTN);
// A plot mark: INSERT of "QOB-PLOTMK" + number, scaled by its size; in
// entity mode turned by the rotation of its layer's transform.
void PKD_MARK_PUT(DBCB& cb, const shape_mark& rec, int16_t& RTN);
// A user symbol the seat holds: INSERT of "QOB-SYMBOL" + number.
void PKD_USYMB_PUT(DBCB& cb, const shape_usymbol& rec, int16_t& RTN);

// ---- fills ------------------------------------------------------------------------------
// Solid HATCH: start (pcount edges follow), one boundary edge, end.
void PKD_FILL_PUTS(DBCB& cb, const shape_fill& rec, int16_t pcount, int16_t& RTN);
void PKD_FILL_PUTM(DBCB& cb, const shape_fill& rec, const fill_dat& dat, int16_t& RTN);
void PKD_FILL_PUTE(DBCB& cb, int16_t& RTN);
// A solid HATCH of several boundary paths: the head with the number of paths,
// then per path its head with its number of edges, the edges (PKD_FILL_PUTM)
// and, for every path but the last, its end; PKD_FILL_PUTE ends the last path
// and the entity.
void PKD_FILL_PUTS_PATHS(DBCB& cb, const shape_fill& rec, int32_t paths, int16_t& RTN);
void PKD_FILL_PUT_PATH(int32_t edges, int16_t& RTN);
void PKD_FILL_PUT_PATH_END(int16_t& RTN);
// SOLID: empty the corner collector, collect a corner (the first four
// count), write the entity (nothing with fewer than three corners).
void PKD_FILL_PUTS_SOLID(DBCB& cb, int16_t& RTN);
void PKD_FILL_PUTM_SOLID(DBCB& cb, const shape_fill& rec, double X, double y, int16_t& RTN);
void PKD_FILL_PUTE_SOLID(DBCB& cb, const shape_fill& rec, int16_t& RTN);
// A filled dot of radius R around (X, y): LWPOLYLINE (version 14) or POLYLINE.
void PKD_FILL_PUT_DOT(DBCB& cb, const shape_fill& rec, double X, double y, double R, int16_t& RTN);
