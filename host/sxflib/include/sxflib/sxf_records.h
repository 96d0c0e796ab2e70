// The records handed to the SXF common library: table records, assembly
// records and feature records, and the signatures of its eleven entry points.
// Declared once here for the library binding, the conversion core, the element
// converters and the stand-in library. Layouts only; no behaviour lives here.
#pragma once
#include <cstdint>

// Text fields hold at most 256 bytes of CP932 text and a terminating NUL.
constexpr int kSxfTextSize = 257;

// ---- table records (SXFwrite_table) ------------------------------------------
enum SxfTableType : int {
    SXF_TABLE_LAYER = 1,
    SXF_TABLE_PREDEF_COLOUR = 2,
    SXF_TABLE_USER_COLOUR = 3,
    SXF_TABLE_PREDEF_LINETYPE = 4,
    SXF_TABLE_USER_LINETYPE = 5,
    SXF_TABLE_LINE_WIDTH = 6,
    SXF_TABLE_TEXT_FONT = 7,
};

struct SxfLayerRecord {
    char name[kSxfTextSize];
    int lflag;  // 1 shown, 0 hidden
};
struct SxfPredefColourRecord {
    char name[kSxfTextSize];  // "black", "red", ...
};
struct SxfUserColourRecord {
    int red, green, blue;  // 0..255
};
struct SxfPredefLineTypeRecord {
    char name[kSxfTextSize];  // "continuous", "dashed", ...
};
struct SxfUserLineTypeRecord {
    char name[kSxfTextSize];
    int segment;  // number of pitch values used, even, 2..8
    double pitch[8];
};
struct SxfLineWidthRecord {
    double width;  // millimetres
};
struct SxfTextFontRecord {
    char name[kSxfTextSize];
};

// ---- assembly records (SXFwrite_assembly_name) ---------------------------------
enum SxfAssemblyType : int {
    SXF_ASSEMBLY_SHEET = 1,
    SXF_ASSEMBLY_FIGURE = 2,  // composite figure or sub-figure
    SXF_ASSEMBLY_CURVE = 3,   // composite curve
};

struct SxfSheetRecord {
    char name[kSxfTextSize];
    int type;    // 0..4 A0..A4, 9 free size
    int orient;  // 0 portrait, 1 landscape
    int x, y;    // free width and height in millimetres
};
struct SxfFigureRecord {
    char name[kSxfTextSize];
    int flag;  // kind of the definition
};
struct SxfCurveRecord {
    int color, type, line_width, flag;
};

// ---- feature records (SXFwrite_next_feature) ------------------------------------
// Point lists are a count and a pointer to that many values, owned by the caller.
struct SxfPointMarkerFeature {
    int layer, color;
    double start_x, start_y;
    int marker_code;
    double rotate_angle, scale;
};
struct SxfLineFeature {
    int layer, color, type, line_width;
    double start_x, start_y, end_x, end_y;
};
struct SxfPolylineFeature {
    int layer, color, type, line_width;
    int number;
    const double* x;
    const double* y;
};
struct SxfCircleFeature {
    int layer, color, type, line_width;
    double center_x, center_y, radius;
};
struct SxfArcFeature {
    int layer, color, type, line_width;
    double center_x, center_y, radius;
    int direction;  // 0 counter-clockwise, 1 clockwise
    double start_angle, end_angle;
};
struct SxfEllipseFeature {
    int layer, color, type, line_width;
    double center_x, center_y, radius_x, radius_y, rotation_angle;
};
struct SxfEllipseArcFeature {
    int layer, color, type, line_width;
    double center_x, center_y, radius_x, radius_y;
    int direction;
    double rotation_angle, start_angle, end_angle;
};
struct SxfTextFeature {
    int layer, color, font;
    char str[kSxfTextSize];
    double text_x, text_y, height, width, spc, angle, slant;
    int b_pnt;      // 1..9
    int direction;  // 1 horizontal, 2 vertical
};
struct SxfSplineFeature {
    int layer, color, type, line_width;
    int open_close;
    int number;
    const double* x;
    const double* y;
};
struct SxfFigureLocateFeature {
    int layer;
    char name[kSxfTextSize];
    double x, y, angle, ratio_x, ratio_y;
};

// Dimensions. A projection line: flag (0 absent), base point, start, end.
struct SxfProjectionLine {
    int flag;
    double base_x, base_y, start_x, start_y, end_x, end_y;
};
// An arrow: code (0 none), direction (0 none, 1 outward, 2 inward), position, scale.
struct SxfArrow {
    int code, direction;
    double x, y, scale;
};
// The text of a dimension, label or balloon: flag (0 absent), font, text,
// position, height, width, spacing, angle, slant, anchor 1..9, direction.
struct SxfDimText {
    int flag, font;
    char str[kSxfTextSize];
    double text_x, text_y, height, width, spc, angle, slant;
    int b_pnt, direction;
};
struct SxfLinearDimFeature {
    int layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    SxfProjectionLine ho1, ho2;
    SxfArrow arr1, arr2;
    SxfDimText text;
};
struct SxfAngularDimFeature {
    int layer, color, type, line_width;
    double center_x, center_y, radius, start_angle, end_angle;
    SxfProjectionLine ho1, ho2;
    SxfArrow arr1, arr2;
    SxfDimText text;
};
struct SxfRadiusDimFeature {
    int layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    SxfArrow arr;
    SxfDimText text;
};
struct SxfDiameterDimFeature {
    int layer, color, type, line_width;
    double sun_x1, sun_y1, sun_x2, sun_y2;
    SxfArrow arr1, arr2;
    SxfDimText text;
};
struct SxfLabelFeature {
    int layer, color, type, line_width;
    int vertex_number;
    const double* vertex_x;
    const double* vertex_y;
    int arr_code;
    double arr_r;
    SxfDimText text;
};
struct SxfBalloonFeature {
    int layer, color, type, line_width;
    int vertex_number;
    const double* vertex_x;
    const double* vertex_y;
    double center_x, center_y, radius;
    int arr_code;
    double arr_r;
    SxfDimText text;
};

// Composite curves and fills. One record serves the composite-curve
// definition (colour, type, width, flag) and FILL_AREA_STYLE_COLOUR (layer,
// colour, outer curve, number of inner curves); the inner curves follow.
struct SxfCompositeCurveFeature {
    int a, b, c, d;
    const int* in_id;
};
struct SxfFillHatchFeature {
    int layer;
    int number;  // hatch patterns used, 1..4
    int hatch_color[4], hatch_type[4], hatch_line_width[4];
    double hatch_start_x[4], hatch_start_y[4], hatch_spacing[4], hatch_angle[4];
    int out_id;
    int number_in;
    const int* in_id;
};
struct SxfFillTilesFeature {
    int layer;
    char name[kSxfTextSize];
    int hatch_color;
    double hatch_pattern_x, hatch_pattern_y;
    double hatch_pattern_vector1, hatch_pattern_vector1_angle;
    double hatch_pattern_vector2, hatch_pattern_vector2_angle;
    double hatch_pattern_scale_x, hatch_pattern_scale_y, hatch_pattern_angle;
    int out_id;
    int number_in;
    const int* in_id;
};

// ---- entry points ------------------------------------------------------------------
// The SFC library exports these names; the P21 library appends "_AP202" to
// each, with SXFopen_AP202 and SXFclose_AP202 in place of the two "_part21" ones.
extern "C" {
using SxfOpenFn = int (*)(char* file, int mode, double tolerance, double angle_tolerance, double division,
                          int level, int format, char* author, char* organization, char* application,
                          char* fourth);
using SxfCloseFn = int (*)();
using SxfReadTableFn = int (*)(int, void*, int*);
using SxfReadAssemblyNameFn = int (*)(int, void**, int*);
using SxfReadNextFeatureFn = int (*)(char*, void**, int*);
using SxfWriteTableFn = int (*)(int table_type, void* record);
using SxfWriteAssemblyNameFn = int (*)(int assembly_type, void* record);
using SxfWriteNextFeatureFn = int (*)(char* feature_name, void* record);
using SxfPopMsgFn = int (*)(char**, int*, char**);
using SxfDeleteAssemblyFn = int (*)(int, void**);
using SxfDeleteFeatureFn = int (*)(char*, void**);
}

// Results of the library that the converter treats as fatal.
constexpr int kSxfFatalMemory = -10001;
constexpr int kSxfFatalWrite = -10002;
constexpr int kSxfFatalOther = -10003;
