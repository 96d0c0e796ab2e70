// Typed getters over the draft's 2048-byte mode-information block (module
// XCAD_MOD): arrow angle and sizes, current layer, pen and font, dash pitches,
// the dimension mode and the pen count. They read and write through the draft
// database's mode block calls; they keep no state of their own.
#pragma once
#include <cstdint>
#include <string>

#include "draftdb/records.h"

constexpr int32_t MAXDATA = 2048;  // size of the mode-information block

struct dim_arrow_rec {
    int16_t dim_kind = 0, arw_kind = 0;
    double arw_size = 0, str_size = 0;
    bool str_flg = false;
};
struct len_unit_rec {
    bool flg = false;
    int16_t unit = 0;
    bool large = false;
    int16_t figre = 0;
};
struct ang_unit_rec {
    bool flg = false;
    int16_t unit = 0, figre = 0;
};
struct dim_str_rec {
    bool front_flg = false;
    std::string front_str;
    bool back_flg = false;
    std::string back_str;
};
struct flag_size_rec {
    bool flg = false;
    double size = 0;
};
struct error_rec {
    bool plus_flg = false;
    std::string plus_str;
    bool mins_flg = false;
    std::string mins_str;
    double str_high = 0;
};
struct dim_mode1_rec {
    bool dimens_put = false;
    dim_arrow_rec dim_arrow;
    bool direc = false;
    int16_t write_way = 0;
    len_unit_rec len_unit;
    double round = 0;
    ang_unit_rec ang_unit;
    bool dim_zero = false;
    dim_str_rec dim_str;
    flag_size_rec tick, cent, assist;
    error_rec error;
};
struct dim_mode2_rec {
    double length_l1 = 0, length_l2 = 0, length_l3 = 0, length_l4 = 0, length_l5 = 0, length_s1 = 0, length_s2 = 0;
};
struct dim_mode_rec {
    dim_mode1_rec mode1;
    dim_mode2_rec mode2;
};

// 15 degrees, the default arrow-head angle.
constexpr double XCAD_DEFAULT_ARROW_ANGLE = 0.26179938779914946;

void XCAD_GETARROWANGLE(DBCB& cb, double& angle);
void XCAD_GETARROWSIZE(DBCB& cb, int32_t index, double& size, double& angle);
void XCAD_GETMODELAYER(DBCB& cb, int32_t& layer);
void XCAD_GETCURLAYER(DBCB& cb, int32_t& layer);
void XCAD_GETCURPEN(DBCB& cb, int32_t& pen);
void XCAD_GETCURFONT(DBCB& cb, int32_t& font);
bool XCAD_ISEXFONT(DBCB& cb);
void XCAD_GETCUREXFONT(DBCB& cb, int32_t& font);
void XCAD_GETLINEPITCH(DBCB& cb, int32_t kind, double& p1, double& p2, double& p3);
void XCAD_GETDIMMODE(DBCB& cb, dim_mode_rec& mode);
void XCAD_GETPENCOUNT(DBCB& cb, int32_t& count);
void XCAD_SETPENCOUNT(DBCB& cb, int32_t count);
