// The draft reader: the lower-case calls through which the SXF converter reads
// a draft, over the same engine and files as the draft database (draftdb.h).
// Every call takes the draft handle block first (the same DBCB: copies are
// independent cursors). Names come back without the blanks that pad their
// fixed fields. It only reads; nothing here changes a draft.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "draftdb/records.h"

// 0 when opened; otherwise a draftdb::Result code. mode and share are
// accepted as the converter passes them (1, 1).
int16_t db_open_ex(DBCB& h, std::string_view path, int16_t mode, int16_t share);
int16_t db_close(DBCB& h);

// Paper frame in millimetres.
void get_pframe(DBCB& h, double& left, double& bottom, double& right, double& top);
// Bytes of the 2,048-byte mode block; 0 on success, 1 outside the block.
int16_t get_mode_inf(DBCB& h, int32_t offset, void* buf, int32_t n);

// Highest regular layer (below 1000) and highest extended layer (from 1000;
// 0 when none).
void max_layer(DBCB& h, int16_t& n);
void db_get_max_exlayer(DBCB& h, int32_t& n);
// A layer with its colour, group, coordinate kind, coordinate system (the
// nine transform values x0, y0, SXF, SYF, A, SXR, SYR, dx, dy) and display
// flag; absent := 1 (and nothing else set) when the layer is not defined.
void rep_layer_ex(DBCB& h, int32_t layer, std::string& name, int16_t& colour, int16_t& group, int16_t& kind,
                  double system[9], int16_t& display, int16_t& absent);
// The same for extended layers; comment is empty, reserved 0. 0 when present.
int16_t db_get_exlayer(DBCB& h, int32_t layer, std::string& name, int16_t& group, int16_t& kind, double system[9],
                       std::string& comment, int16_t& colour, int16_t& reserved, int16_t& display);
// True when the layer group has a name.
bool get_gname_ex(DBCB& h, int16_t group, std::string& name);

// ---- records -------------------------------------------------------------------
void db_eof(DBCB& h);
void db_seek(DBCB& h, int32_t n);
// 0 on a live record; nonzero when the record is missing (past the end) or
// deleted. number := the current record number (count + 1 after db_eof).
int32_t db_rtn(DBCB& h, int32_t& number);
// The record in the reading view: kind at 0, layer at 2, pen at 6, the line
// attribute block of 299 bytes at 8 for kinds with line attributes, fill
// colour and pattern at 307 and 309, texts' font at 8, parts fields at 8, 10
// and 11, sets as stored. 0 on success. The position is left on the rest.
int16_t db_read_ex2(DBCB& h, shape_rec& buf);
void db_rest_record(DBCB& h, int32_t& n);
void db_get(DBCB& h, void* buf, int32_t n);

// ---- parts definitions (block records and their members) ----------------------
// The definition's name and its reference box; 0 when id is a block record.
int16_t db_get_parts_headr(DBCB& h, int32_t id, std::string& name, double& x, double& y, double& w, double& hgt);
int16_t db_get_parts_prm_start(DBCB& h, int32_t id);
int32_t db_get_parts_prm_count(DBCB& h);
// The next member in the reading view and its record number; 0 when a member
// is returned, 1 for a missing or deleted member (skip it), 2 at the end.
int16_t db_get_parts_prm(DBCB& h, shape_rec& buf, int32_t& record);
void db_get_parts_prm_end(DBCB& h);
// The unread rest of the member last returned, and its next bytes.
void db_get_parts_prm_data_size(DBCB& h, int32_t& n);
void db_get_parts_prm_data(DBCB& h, void* buf, int32_t n);

// ---- hatched areas (kind 29): the paint area and the holes -------------------
// A hatched area names its paint area (a block record listing the boundary's
// member records) and, after its 50-byte first boundary record, the block
// records of its holes. Each walk delivers the members in the reading view.
// 0 when record `record` is a hatched area whose paint area exists; flag := 0.
int16_t db_get_expaint_area_start(DBCB& h, int32_t record, int32_t& flag);
int32_t db_get_expaint_areaprm_count(DBCB& h);
// The next member and its record number: 0 delivered, 1 missing or deleted
// (skip it), 2 at the end.
int16_t db_get_expaint_areaprm(DBCB& h, shape_rec& buf, int32_t& record);
void db_get_expaint_area_end(DBCB& h);
void db_get_expaint_areaprm_data_size(DBCB& h, int32_t& n);
void db_get_expaint_areaprm_data(DBCB& h, void* buf, int32_t n);
// 0 when record `record` is a hatched area (with or without holes).
int16_t db_get_hole_start(DBCB& h, int32_t record);
int32_t db_get_hole_count(DBCB& h);
// Starts hole `hole` (from 1): 0 when it exists; flag := 0.
int16_t db_get_holeprm_start2(DBCB& h, int32_t hole, uint8_t& flag);
int32_t db_get_holeprm_count(DBCB& h);
int16_t db_get_holeprm3(DBCB& h, shape_rec& buf, int32_t& record);
int16_t db_get_holeprm2(DBCB& h, shape_rec& buf);
void db_get_holeprm_end(DBCB& h);
void db_get_hole_end(DBCB& h);
void db_get_holeprm_data_size(DBCB& h, int32_t& n);
void db_get_holeprm_data(DBCB& h, void* buf, int32_t n);

// ---- attributes -------------------------------------------------------------------
bool db_get_peninfo(DBCB& h, int16_t pen, int16_t& width_index, int16_t& colour);
bool db_get_colorinfo(DBCB& h, int16_t colour, uint8_t rgb[3]);
// Nonzero when the paint colour exists.
int16_t db_get_paint_color(DBCB& h, int16_t paint, uint8_t rgb[3]);
bool db_get_lwidthinfo(DBCB& h, int16_t index, float& width);
// Nonzero when a face name is returned; type := the half-width flag.
int16_t db_getqobfontinfomation(DBCB& h, int16_t font, int16_t& type, int16_t& other, std::string& face);
// A line attribute: pen, line type, its segments and the line type's name;
// negative when the attribute is unknown.
int16_t get_att_line_detail(DBCB& h, int16_t number, int16_t& pen, int16_t& ltype, uint8_t& segcount,
                            float seglens[10], std::string& name);
// The pen of a point attribute (0 when unknown).
void get_att_pnt(DBCB& h, int16_t number, int16_t& pen);
// Extended data of a record: the number of bytes returned.
int32_t db_get_prim_exdata(DBCB& h, int32_t record, int16_t kind, void* out, int32_t size);
// The slant (radians) of a text record's text attributes: 0 when found, 1
// for a record that is not a text (slant 0).
int16_t db_get_text_slant(DBCB& h, int32_t record, double& slant);
// The 23-byte dimension block of a record (kept as its extended data of kind
// EXPNTAG_DIMLPNT): 0 when present and whole, with the block in `out`; 1
// otherwise (`out` untouched).
int16_t db_get_dim_exdata(DBCB& h, int32_t record, void* out);
// True when a background image exists.
bool db_backimg_get(DBCB& h, std::string& file, int32_t& dx, int32_t& dy, uint8_t& mono, uint8_t& R, uint8_t& G,
                    uint8_t& B);

// ---- plot marks ------------------------------------------------------------------
#pragma pack(push, 1)
// One primitive of a plot mark's development: kind (1 point x, y; 2 line x1,
// y1, x2, y2; 3 arc first point, a point on it, last point; 4 circle centre
// x, y, radius), then the values in that order.
struct mark_prim_rec {
    int16_t kind;
    double v[6];
};
#pragma pack(pop)
// Starts the development of plot mark `markno` at `scale` about (x, y). A
// number the host does not know develops nothing.
void mark_devp_def(int16_t markno, double scale, double x, double y);
// The next primitive: flag := 1 when one was delivered, 0 when the
// development has ended (prim cleared).
void mark_devp_rtn(mark_prim_rec& prim, uint8_t& flag);
