// Module XCAD_MOD: typed getters over a draft's 2,048-byte mode block
// (current layer, pen and font, dash pitches, arrow sizes and angles, the
// dimension mode) with their scaling, limits and defaults, and the pen-count
// setter. Every call takes the draft's DBCB first; a draft that is not open
// reads as an all-zero block.
#pragma once
#include <cstdint>

#include "draftdb/records.h"

#pragma pack(push, 1)
// A text of at most 80 bytes with its length byte.
struct pstr80 {
    uint8_t len;
    char text[80];
};
struct dim_arrow_rec { int16_t dim_kind, arw_kind; double arw_size, str_size; uint8_t str_flg; };
struct len_unit_rec { uint8_t flg; int16_t unit; uint8_t large; int16_t figre; };
struct ang_unit_rec { uint8_t flg; int16_t unit, figre; };
struct dim_str_rec { uint8_t front_flg; pstr80 front_str; uint8_t back_flg; pstr80 back_str; };
struct flag_size_rec { uint8_t flg; double size; };
struct error_rec { uint8_t plus_flg; pstr80 plus_str; uint8_t mins_flg; pstr80 mins_str; double str_high; };
struct dim_mode1_rec {
    uint8_t dimens_put;
    dim_arrow_rec dim_arrow;
    uint8_t direc;
    int16_t write_way;
    len_unit_rec len_unit;
    double round;
    ang_unit_rec ang_unit;
    uint8_t dim_zero;
    dim_str_rec dim_str;
    flag_size_rec tick, cent, assist;
    error_rec error;
};
struct dim_mode2_rec { double length_l1, length_l2, length_l3, length_l4, length_l5, length_s1, length_s2; };
struct dim_mode_rec {
    dim_mode1_rec mode1;
    dim_mode2_rec mode2;
};
#pragma pack(pop)
static_assert(sizeof(pstr80) == 81 && sizeof(dim_mode1_rec) == 408 && sizeof(dim_mode2_rec) == 56);
static_assert(sizeof(dim_mode_rec) == 464);

void XCAD_GETARROWANGLE(DBCB& cb, double& angle);
void XCAD_GETARROWSIZE(DBCB& cb, int32_t index, double& size, double& angle);
void XCAD_GETMODELAYER(DBCB& cb, int32_t& layer);
void XCAD_GETCURLAYER(DBCB& cb, int32_t& layer);
void XCAD_GETCURPEN(DBCB& cb, int32_t& pen);
void XCAD_GETCURFONT(DBCB& cb, int32_t& font);
bool XCAD_ISEXFONT(DBCB& cb);
void XCAD_GETCUREXFONT(DBCB& cb, int32_t& font);
void XCAD_GETLINEPITCH(DBCB& cb, int32_t kind, double& p1, double& p2, double& p3);
// The front and back text lengths are taken within 0..20, the room their
// blocks have; a stored length outside that range is clamped.
void XCAD_GETDIMMODE(DBCB& cb, dim_mode_rec& mode);
void XCAD_GETPENCOUNT(DBCB& cb, int32_t& count);
void XCAD_SETPENCOUNT(DBCB& cb, int32_t count);
