// The draft database as the converters and the primitive breakdown call it:
// open/save/close, header, mode block, leaves, layers, records, attributes,
// colour/pen/width/fill tables, fonts and images. Every call takes the
// caller's DBCB first. Paths are Windows-style and go through the platform
// file layer. One thread at a time; the draft table is process-wide.
//
// Texts passed in are CP932 bytes (std::string_view); texts handed back are
// std::string. Fixed name fields (16 bytes) are stored padded with blanks and
// handed back as stored.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "draftdb/records.h"

// ---- open, save, close --------------------------------------------------------
// 0 on success; otherwise a draftdb::Result code (1 not found, 2 broken file,
// 3 write failed, 4 not open, 5 too many drafts).
int16_t DB_OPEN_LONG(DBCB& cb, std::string_view path);
// Creates an empty draft (the file is written at once) and opens it. The
// length value is accepted for compatibility; records have no size ceiling.
int16_t DB_OPEN_LONG_LENGTH(DBCB& cb, std::string_view path, int32_t length);
// Writes the draft to its file (through a temporary file and a rename, so a
// failed save keeps the old draft) and gives the file name back.
int16_t DB_SAVE_LONG(DBCB& cb, std::string* file_name = nullptr);
// Every table lives in the one draft file, so this saves the draft.
int16_t DB_EXTABLE_SAVE(DBCB& cb, int16_t type);
// Saves a changed draft and closes it; every copy of the DBCB becomes stale.
int16_t DB_CLOSE(DBCB& cb);

// ---- header ---------------------------------------------------------------------
void SET_SYSNAM(DBCB& cb, std::string_view name, int16_t flag);
void SET_PNAME(DBCB& cb, std::string_view name, int16_t flag);
void GET_PNAME(DBCB& cb, std::string& name);
void SET_SELNAM(DBCB& cb, std::string_view name);
void GET_SELNAM(DBCB& cb, std::string& name);
// Layer group names.
void SET_GNAME(DBCB& cb, int16_t group, std::string_view name);
void SET_GNAME_EX(DBCB& cb, int16_t group, std::string_view name);
bool GET_GNAME_EX(DBCB& cb, int16_t group, std::string& name);
// The name table (block definition names by number). DB_PUT_NAME_EX is this
// database's own call for filling it.
bool DB_GET_NAME_EX(DBCB& cb, int16_t number, std::string& name);
void DB_PUT_NAME_EX(DBCB& cb, int16_t number, std::string_view name);
void SET_PFRAME(DBCB& cb, double x0, double y0, double x1, double y1);
void GET_PFRAME(DBCB& cb, double& x0, double& y0, double& x1, double& y1);
void SET_PSIZE(DBCB& cb, double x0, double y0, double x1, double y1);
void GET_PSIZE(DBCB& cb, double& x0, double& y0, double& x1, double& y1);
void SET_VERSION(DBCB& cb, int16_t version);
int16_t GET_VERSION(DBCB& cb);
void DB_ZUBAN_GET(DBCB& cb, int16_t& leaf);
void DB_ZUBAN_SET(DBCB& cb, int16_t leaf);

// ---- mode block (2048 bytes) ------------------------------------------------------
// Bytes outside the block are refused (false) and nothing is copied.
bool GET_MODE_INF(DBCB& cb, int32_t offset, void* buf, int32_t count);
bool PUT_MODE_INF(DBCB& cb, int32_t offset, const void* buf, int32_t count);

// ---- leaves and layers -------------------------------------------------------------
void DEF_VFIELD(DBCB& cb, int16_t leaf, const vfield_rec& rec);
// 0 when the leaf exists, 1 otherwise.
int16_t REP_VFIELD(DBCB& cb, int16_t leaf, vfield_rec& rec);
void MAX_VFNO(DBCB& cb, int16_t& max);
void DEF_LAYER(DBCB& cb, int16_t layer, std::string_view name, int16_t group, int16_t kei, const lay_trans& t);
void DEF_LAYER_EX(DBCB& cb, int16_t layer, std::string_view name, int16_t colour, int16_t group, int16_t kei,
                  const lay_trans& t);
// rtn 0 when the layer is defined, 1 when it is not (outputs then untouched).
void REP_LAYER(DBCB& cb, int16_t layer, std::string& name, int16_t& group, int16_t& kei, lay_trans& t,
               int16_t& rtn);
void REP_LAYER_EX(DBCB& cb, int16_t layer, std::string& name, int16_t& colour, int16_t& group, int16_t& kei,
                  lay_trans& t, int16_t& rtn);
// Highest defined layer number below 1000 (0 when none).
void MAX_LAYER(DBCB& cb, int16_t& max);
// Highest defined layer number from 1000 on (0 when none).
void MAX_EXLAYER(DBCB& cb, int32_t& max);
bool GET_LAY_DISP(DBCB& cb, int16_t layer);
void SET_LAY_DISP(DBCB& cb, int16_t layer, bool shown);
// TRNEP: a point in a layer's coordinates to the paper; TRNPE: the reverse.
// An undefined layer maps unchanged.
void TRNEP(DBCB& cb, int16_t layer, double x, double y, double& xo, double& yo);
void TRNPE(DBCB& cb, int16_t layer, double x, double y, double& xo, double& yo);

// ---- records --------------------------------------------------------------------------
// Records are numbered from 1; deleted records keep their number.
void DB_HEAD(DBCB& cb);
void DB_EOF(DBCB& cb);
void DB_SEEK(DBCB& cb, int32_t n);
// 0 live record, 1 end of the draft, 2 a read ran past the record's end,
// 3 deleted record; n := the current record number (count + 1 at the end,
// the record being written while one is written).
int16_t DB_RTN(DBCB& cb, int32_t& n);
int16_t DB_RTN(DBCB& cb, int16_t& n);
// Reads the next n bytes of the current record; bytes past its end read as
// zero and DB_RTN then answers 2.
void DB_GET(DBCB& cb, void* buf, int32_t n);
void DB_REST_RECORD(DBCB& cb, int32_t& n);
void DB_REST_RECORD(DBCB& cb, int16_t& n);
// At the end (or on a deleted record) starts a new record at the end; on a
// live record replaces it; while writing appends.
void DB_PUT(DBCB& cb, const void* buf, int32_t n);
// Closes a record being written and moves past it; otherwise moves to the
// next record.
void DB_SKP(DBCB& cb);
void CUT_SKP(DBCB& cb);
// The fixed part of the current record as a shape record (attribute values in
// place of ids); the position is left on its variable part. 0 on success.
int16_t DB_READ_EX(DBCB& cb, shape_rec& rec);
// The reading view (line attribute block of 299 bytes with the name inline).
int16_t DB_READ_EX2(DBCB& cb, shape_rec& rec);
// Starts (or replaces) a record from a shape record or its plain form; the
// attribute ids are registered by the database. Following elements go with
// DB_PUT, a text with DB_STR_WRITE.
int16_t DB_WRITE_EX(DBCB& cb, const shape_rec& rec);
int16_t DB_WRITE(DBCB& cb, const shape_rec& rec);
// The text of the current text record; appending a text to the record being
// written also sets its length field.
void DB_STR_READ(DBCB& cb, std::string& text);
void DB_STR_WRITE(DBCB& cb, std::string_view text);
int16_t DB_IDDEL(DBCB& cb, int32_t n);
// The lengths REP_PRM_STATUS gives of records first to last that exist,
// summed (0 for none).
int64_t DB_RECORDS_LENGTH(DBCB& cb, int32_t first, int32_t last);
// 0 when record n exists (deleted or not), 1 otherwise.
int16_t REP_PRM_STATUS(DBCB& cb, int32_t n, int32_t& length, uint8_t& deleted, uint8_t& work, int16_t& kind,
                       int16_t& layer, int16_t& leaf);
// Extended data of a record by kind (EXPNTAG_...): the number of bytes
// delivered (at most size), 0 when there is none.
int32_t DB_GET_PRIM_EXDATA(DBCB& cb, int32_t n, int16_t kind, void* buf, int32_t size);
// Stores (size > 0) or removes (size 0) extended data; 0 on success.
int16_t DB_PUT_PRIM_EXDATA(DBCB& cb, int32_t n, int16_t kind, const void* buf, int32_t size);
void DB_BLOCK_START(DBCB& cb);
void DB_BLOCK_END(DBCB& cb);
// Room for about `records` more records of `bytes` bytes in all, taken now
// in large blocks: a writer that knows roughly what it will append spares
// the draft its many small growing steps. Nothing else changes (the draft,
// its cursor and its file stay as they are); more written than reserved
// grows as usual.
void DB_RESERVE(DBCB& cb, int32_t records, int64_t bytes);

// ---- attributes ------------------------------------------------------------------------
// Each registering call returns the id of its value set (equal sets share an
// id; ids start at 1; 0 when the table is full or the draft is not open).
int16_t ATT_PNT(DBCB& cb, int16_t pen);
int16_t ATT_LINE(DBCB& cb, int16_t pen, int16_t kind, double v1 = 0, double v2 = 0, double v3 = 0,
                 double v4 = 0, double v5 = 0, double v6 = 0);
int16_t ATT_LINE_DETAIL(DBCB& cb, int16_t pen, int16_t kind, uint8_t segcnt, const float segs[10],
                        std::string_view name);
int16_t ATT_LINE_EX(DBCB& cb, int16_t pen, int16_t kind, uint8_t segcnt, const float segs[10]);
int16_t ATT_ARROW(DBCB& cb, int16_t kind, int16_t position, double size);
int16_t ATT_SYMB(DBCB& cb, int16_t pen, int16_t font, double height);
int16_t ATT_SYMB_DETAIL(DBCB& cb, int16_t pen, int16_t font, double height, double ratio, double slant,
                        uint8_t bpnt, double spacing);
int16_t ATT_MARK(DBCB& cb, int16_t pen, int16_t mark, double size);
int16_t ATT_FACE(DBCB& cb, int16_t colour, int16_t pattern);

// Getters leave zeros for an unknown id; those with a result answer 0 when
// the id is known and 1 otherwise.
void GET_ATT_PNT(DBCB& cb, int16_t id, int16_t& pen);
void GET_ATT_LINE(DBCB& cb, int16_t id, int16_t& pen, int16_t& kind, double& v1, double& v2, double& v3);
int16_t GET_ATT_LINE_DETAIL(DBCB& cb, int16_t id, int16_t& pen, int16_t& kind, uint8_t& segcnt, float segs[10],
                            std::string& name);
int16_t GET_ATT_LINE_EX(DBCB& cb, int16_t id, int16_t& pen, int16_t& kind, uint8_t& segcnt, float segs[10]);
void GET_ATT_ARROW(DBCB& cb, int16_t id, int16_t& kind, int16_t& position, double& size);
// The two arrow ends: arrow 1 at the start (position 1 or 3), arrow 2 at the
// end (position 2 or 3); an end without an arrow gets kind 0 and flag 0.
void GET_ATT_ARROW_EX(DBCB& cb, int16_t id, int16_t& kind1, int16_t& flag1, double& size1, int16_t& kind2,
                      int16_t& flag2, double& size2);
void GET_ATT_SYMB(DBCB& cb, int16_t id, int16_t& pen, int16_t& font, double& height);
int16_t GET_ATT_SYMB_DETAIL(DBCB& cb, int16_t id, int16_t& pen, int16_t& font, double& height, double& ratio,
                            double& slant, uint8_t& bpnt, double& spacing);
// value := the pen, byte := the base point.
int16_t GET_ATT_SYMB_EX(DBCB& cb, int16_t id, int16_t& value, int16_t& font, double& size, double& ratio,
                        uint8_t& byte);
void GET_ATT_MARK(DBCB& cb, int16_t id, int16_t& pen, int16_t& mark, double& size);
void GET_ATT_FACE(DBCB& cb, int16_t id, int16_t& colour, int16_t& pattern);

// ---- colour, pen, width and paint tables ----------------------------------------------
// Colours 0..255. A pen is (width number - 1) * colour count + colour number,
// the colour count being the mode block's int16 at 1536 (10, 16, 32 or 256,
// else 10).
bool DB_GET_COLORINFO(DBCB& cb, int16_t n, DB_RGBX& rgb);
bool DB_PUT_COLORINFO(DBCB& cb, int16_t n, const DB_RGBX& rgb);
bool DB_GET_PENINFO(DBCB& cb, int16_t pen, int16_t& width_no, int16_t& colour_no);
bool DB_GET_FILLCLRINFO(DBCB& cb, int16_t n, DB_RGBX& rgb);
bool DB_PUT_FILLCLRINFO(DBCB& cb, int16_t n, const DB_RGBX& rgb);
// Width numbers 1..16, widths in millimetres.
bool DB_GET_LWIDTHINFO(DBCB& cb, int16_t n, float& width, uint8_t& pixel);
bool DB_PUT_LWIDTHINFO(DBCB& cb, int16_t n, float width, uint8_t pixel);
// Appends a width; its number, 0 when the table is full.
int16_t DB_ADD_LWIDTHINFO(DBCB& cb, float width, uint8_t pixel);
// The number of widths defined.
int16_t DB_REP_LWIDTHMAX(DBCB& cb);

// ---- fonts and texts ----------------------------------------------------------------------
// Maker fonts are known to every draft (dbcstext); others are registered.
// err := 0 when the font is known.
void DB_GETQOBFONTINFOMATION(DBCB& cb, int16_t font, int16_t& hankaku, std::string& name1, std::string& name2,
                             int16_t& err);
// Registers a font (numbers from 102 on, up to 32767: 32,666 fonts); an
// equal registration gives the same number. A font the draft cannot take is
// refused with a negative code: DB_FONT_TABLE_FULL once the numbers are
// used up, DB_FONT_NO_DRAFT without an open draft.
constexpr int16_t DB_FONT_NO_DRAFT = -1;
constexpr int16_t DB_FONT_TABLE_FULL = -2;
int16_t DB_PUTQOBFONTINFOMATION(DBCB& cb, int16_t hankaku, std::string_view name1, std::string_view name2);
// The fonts known to the draft (maker fonts, then registered ones), at most
// 100 entries.
void DB_GETQOBFONTTABLE(DBCB& cb, int16_t mode, int16_t& count, QOBFONT_REC table[100]);
bool DB_FONTHANKAKUOK(DBCB& cb, int16_t font);
// Drawn length of a text: size * ratio per double-byte character and per
// single-byte character of a font without half-width characters, half of
// that for single-byte characters of the others.
double DB_GETSTRINGLENG(DBCB& cb, int16_t font, double ang, double size, double ratio, std::string_view text);
// Character placement along the span from (sx, sy) to (ex, ey), the
// characters spread from its start to its end (what the span is longer than
// the drawn length falls evenly between them); ang := the span's direction.
// DB_STRINGARRANGERTN then gives each character in turn (full := double-byte,
// ch := its bytes, h, w its box, x, y its lower left).
void DB_STRINGARRANGEINIT(DBCB& cb, int16_t font, double ang, double size, double ratio, std::string_view text,
                          double sx, double sy, double ex, double ey, double& ang_out);
bool DB_STRINGARRANGERTN(DBCB& cb, bool& full, std::string& ch, double& h, double& w, double& x, double& y);

// ---- images ------------------------------------------------------------------------------------
bool DB_BACKIMG_GET(DBCB& cb, std::string& path, int32_t& dx, int32_t& dy, uint8_t& mono, uint8_t& R, uint8_t& G,
                    uint8_t& B);
void DB_BACKIMG_PUT(DBCB& cb, std::string_view path, int32_t dx, int32_t dy, uint8_t mono, uint8_t R, uint8_t G,
                    uint8_t B);
void DB_PASTIMG_COUNT_GET(DBCB& cb, int16_t& count);
void DB_PASTIMG_COUNT_PUT(DBCB& cb, int16_t count);
