// The conversion settings of sxfexport: every key of the settings file with its
// default, the [CAD_LINE] and [CAD_FONT] mapping lists, and the lookup of the
// symbol folder ("DRAWLINK.INI" beside the program, else the registry). It
// reads only; the settings file and the registry are never written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One [CAD_LINE] entry: draft line-type number to a predefined SXF line type.
// kind is resolved from the name by the line-type table (0 until then).
struct LineTypeMapping {
    int32_t number = 0;
    int kind = 0;
    std::string name;
};

// One [CAD_FONT] entry: draft font number to the face written.
struct FontMapping {
    int16_t font = 0;
    std::string face;  // at most kFaceNameSize bytes, cut at a character boundary
    bool used = false;
};
constexpr size_t kFaceNameSize = 82;

struct ConvertSettings {
    double tolerance = 0.000001;
    double angle_tolerance = 0.00001;
    double division = 0.3;
    int level = 2;   // SXF level, always 2
    int format = 1;  // 1 SFC, 2 P21
    std::string author, organization, application;
    std::string fourth;  // stays empty
    bool easy_mode = true;        // [CAD_LINE] EASY_MODE
    bool set_out = true;          // [CAD_PRMSET] CADSETOUT
    bool raster_copy = false;     // [CAD_RASTER] RASTER_COPY
    int copy_mode = 1;            // [CAD_RASTER] COPY_MODE
    std::string raster_layer = "RASTER";
    int diff_scale_mode = 0;      // [CAD_DIFFSCALE] MODE
    bool arrange_dir = false;     // [CAD_DIMENSION] ARRANGE_DIR
    bool errhojo_toline = false;  // [CAD_DIMENSION] ERRHOJO_TOLINE
    bool back_note = true;        // [CAD_BACKNOTE] MODE
    int curve_mode = 1;           // [CAD_CONVERT] CONTA_CVT
    bool gaiji_check = true;      // [CAD_CONVERT] GAIJI_CHK (SFC only)
    int zahyokei = 0;             // [CAD_LAYER] ZAHYOKEI
    bool use_zero_trans = false;  // [CAD_LAYER] USE_ZEROTRANS
    bool debug = false;           // [CAD_DEBUG] DEBUG_PUT
    std::vector<LineTypeMapping> line_types;  // in key order
    std::vector<FontMapping> fonts;           // the last configured first
};

// Reads the settings file into `s` (which holds the defaults and the format).
// A path that names no file leaves every default: 0. 5 when reading fails.
int ReadSettingsFile(const std::string& path, ConvertSettings& s);

// -1 when "DRAWLINK.INI" is missing beside the program; else 0 with the value
// of [DrawLink] `key` (empty when absent).
int ReadDrawLinkIni(const std::string& key, std::string& out);
// False when the key "SOFTWARE\QOB\" + subkey opens neither for the current
// user nor for the local machine; true otherwise (out empty when the value
// cannot be read).
bool ReadSettingsRegistry(const std::string& subkey, const std::string& value_name, std::string& out);
// The symbol folder ("QOB_SYMBOL_D"): false when none could be found.
bool GetSymbolDirectory(const std::string& value_name, std::string& out);
bool GetSymbolSheetName(std::string& out);      // folder + "Symbseat"
bool GetLineSymbolSheetName(std::string& out);  // folder + "Lsymseat"
bool GetPatternFilePath(std::string& out);      // folder + "PPATTERN.FIL"
