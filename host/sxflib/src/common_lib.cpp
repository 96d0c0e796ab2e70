// Stand-in for the published SXF common library, built twice: as common_lib
// (SFC) and, with SXFLIB_AP202, as common_lib_AP202 (P21). It writes every call
// as one deterministic text record into the output file, logs to "out.log" or
// "outAP202.log" in the current folder, and checks what it is given (codes and
// names defined before use, finite numbers, texts of at most 256 bytes without a
// split character). It does not write genuine SFC or P21 yet.
// Test faults come from $KARVO_SXFLIB_FAULT: "open=-7", "open=throw",
// "close=-3", "table=-10002", "assembly=-5", "feature=-10001" (comma-separated).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sxflib/sxf_records.h"
#include "win/files.h"
#include "win/sjis.h"

#ifdef SXFLIB_AP202
#define SXF_ENTRY(name) name##_AP202
#define SXF_OPEN_NAME SXFopen_AP202
#define SXF_CLOSE_NAME SXFclose_AP202
#else
#define SXF_ENTRY(name) name
#define SXF_OPEN_NAME SXFopen_part21
#define SXF_CLOSE_NAME SXFclose_part21
#endif

namespace {

#ifdef SXFLIB_AP202
constexpr const char* kLogName = "outAP202.log";
constexpr const char* kFormatName = "P21";
#else
constexpr const char* kLogName = "out.log";
constexpr const char* kFormatName = "SFC";
#endif

// Codes of the stand-in's own checks.
constexpr int kNotOpen = -1;
constexpr int kCannotCreate = -2;
constexpr int kBadNumber = -101;
constexpr int kBadText = -102;
constexpr int kUndefined = -103;
constexpr int kBadKind = -104;
constexpr int kNoRecord = -105;

constexpr const char* kColourNames[] = {"black",     "red",   "green",  "blue",       "yellow",    "magenta",
                                        "cyan",      "white", "deeppink", "brown",    "orange",    "lightgreen",
                                        "lightblue", "lavender", "lightgray", "darkgray"};
constexpr const char* kLineTypeNames[] = {"continuous",
                                          "dashed",
                                          "dashed spaced",
                                          "long dashed dotted",
                                          "long dashed double-dotted",
                                          "long dashed triplicate-dotted",
                                          "dotted",
                                          "chain",
                                          "chain double dash",
                                          "dashed dotted",
                                          "double-dashed dotted",
                                          "dashed double-dotted",
                                          "double-dashed double-dotted",
                                          "dashed triplicate-dotted",
                                          "double-dashed triplicate-dotted"};
constexpr double kWidths[] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};

struct State {
    bool open = false;
    FILE* out = nullptr;
    FILE* log = nullptr;
    int records = 0;
    int layers = 0, user_colours = 0, user_line_types = 0, user_widths = 0, fonts = 0, curves = 0;
    std::set<int> colours, line_types, widths;
    std::set<std::string> figures;
};
State g;

int FaultFor(const char* call, bool* throws) {
    const char* env = std::getenv("KARVO_SXFLIB_FAULT");
    if (!env) return 0;
    std::string_view plan(env);
    std::string_view want(call);
    while (!plan.empty()) {
        size_t comma = plan.find(',');
        std::string_view item = plan.substr(0, comma);
        plan = comma == std::string_view::npos ? std::string_view() : plan.substr(comma + 1);
        size_t eq = item.find('=');
        if (eq == std::string_view::npos || item.substr(0, eq) != want) continue;
        std::string value(item.substr(eq + 1));
        if (value == "throw") {
            if (throws) *throws = true;
            return 0;
        }
        return std::atoi(value.c_str());
    }
    return 0;
}

void Log(const std::string& line) {
    if (!g.log) return;
    std::fputs(line.c_str(), g.log);
    std::fputs("\n", g.log);
    std::fflush(g.log);
}

// One record line of the output file.
void Emit(const std::string& line) {
    if (!g.out) return;
    std::string l = line + "\n";
    win::WriteBytes(g.out, l.data(), l.size());
    ++g.records;
}

std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// A text field: NUL within its size, at most 256 bytes, no lone lead byte at the end.
bool TextOk(const char* s, std::string* out) {
    const void* nul = std::memchr(s, '\0', kSxfTextSize);
    if (!nul) return false;
    std::string_view t(s, static_cast<const char*>(nul) - s);
    if (t.size() > 256) return false;
    for (size_t i = 0; i < t.size(); i += sjis::CharLen(t, i)) {
        if (sjis::IsLead(static_cast<unsigned char>(t[i])) && i + 1 == t.size()) return false;  // half a character
    }
    *out = std::string(t);
    return true;
}

int Fail(int code, const std::string& what) {
    Log("error " + std::to_string(code) + ": " + what);
    return code;
}

bool Finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

bool FiniteList(int n, const double* x, const double* y) {
    if (n < 2 || !x || !y) return false;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    }
    return true;
}

std::string List(int n, const double* v) {
    std::string s = "(";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + Num(v[i]);
    return s + ")";
}

// Attribute codes: 0 is allowed (members of composite curves carry none), any
// other code must have been defined by a table record before.
bool Defined(int layer, int colour, int type, int width) {
    return layer >= 0 && layer <= g.layers && (colour == 0 || g.colours.count(colour)) &&
           (type == 0 || g.line_types.count(type)) && (width == 0 || g.widths.count(width));
}

std::string Codes(int layer, int colour, int type, int width) {
    return " layer=" + std::to_string(layer) + " color=" + std::to_string(colour) + " type=" +
           std::to_string(type) + " width=" + std::to_string(width);
}

int Table(int type, void* record) {
    std::string name;
    switch (type) {
        case SXF_TABLE_LAYER: {
            auto* r = static_cast<SxfLayerRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "layer name");
            Emit("TABLE layer code=" + std::to_string(g.layers + 1) + " name=\"" + name +
                 "\" lflag=" + std::to_string(r->lflag));
            return ++g.layers;
        }
        case SXF_TABLE_PREDEF_COLOUR: {
            auto* r = static_cast<SxfPredefColourRecord*>(record);
            if (!TextOk(r->name, &name)) return Fail(kBadText, "colour name");
            for (int i = 0; i < 16; ++i) {
                if (name == kColourNames[i]) {
                    g.colours.insert(i + 1);
                    Emit("TABLE pre_defined_colour code=" + std::to_string(i + 1) + " name=\"" + name + "\"");
                    return i + 1;
                }
            }
            return Fail(kUndefined, "unknown colour \"" + name + "\"");
        }
        case SXF_TABLE_USER_COLOUR: {
            auto* r = static_cast<SxfUserColourRecord*>(record);
            for (int v : {r->red, r->green, r->blue}) {
                if (v < 0 || v > 255) return Fail(kBadNumber, "colour value");
            }
            int code = 17 + g.user_colours++;
            g.colours.insert(code);
            Emit("TABLE user_defined_colour code=" + std::to_string(code) + " rgb=" + std::to_string(r->red) + "," +
                 std::to_string(r->green) + "," + std::to_string(r->blue));
            return code;
        }
        case SXF_TABLE_PREDEF_LINETYPE: {
            auto* r = static_cast<SxfPredefLineTypeRecord*>(record);
            if (!TextOk(r->name, &name)) return Fail(kBadText, "line type name");
            for (int i = 0; i < 15; ++i) {
                if (name == kLineTypeNames[i]) {
                    g.line_types.insert(i + 1);
                    Emit("TABLE pre_defined_font code=" + std::to_string(i + 1) + " name=\"" + name + "\"");
                    return i + 1;
                }
            }
            return Fail(kUndefined, "unknown line type \"" + name + "\"");
        }
        case SXF_TABLE_USER_LINETYPE: {
            auto* r = static_cast<SxfUserLineTypeRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "user line type name");
            if (r->segment < 2 || r->segment > 8 || r->segment % 2) return Fail(kBadNumber, "segment count");
            for (int i = 0; i < r->segment; ++i) {
                if (!std::isfinite(r->pitch[i]) || r->pitch[i] <= 0) return Fail(kBadNumber, "pitch");
            }
            int code = 17 + g.user_line_types++;
            g.line_types.insert(code);
            Emit("TABLE user_defined_font code=" + std::to_string(code) + " name=\"" + name +
                 "\" segment=" + std::to_string(r->segment) + " pitch=" + List(r->segment, r->pitch));
            return code;
        }
        case SXF_TABLE_LINE_WIDTH: {
            auto* r = static_cast<SxfLineWidthRecord*>(record);
            if (!std::isfinite(r->width) || r->width <= 0) return Fail(kBadNumber, "line width");
            int code = 0;
            for (int i = 0; i < 9; ++i) {
                if (std::fabs(r->width - kWidths[i]) < 1e-6) code = i + 1;
            }
            if (code == 0) code = 11 + g.user_widths++;
            g.widths.insert(code);
            Emit("TABLE width code=" + std::to_string(code) + " width=" + Num(r->width));
            return code;
        }
        case SXF_TABLE_TEXT_FONT: {
            auto* r = static_cast<SxfTextFontRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "font name");
            Emit("TABLE text_font code=" + std::to_string(g.fonts + 1) + " name=\"" + name + "\"");
            return ++g.fonts;
        }
        default:
            return Fail(kBadKind, "table type " + std::to_string(type));
    }
}

int Assembly(int type, void* record) {
    std::string name;
    switch (type) {
        case SXF_ASSEMBLY_SHEET: {
            auto* r = static_cast<SxfSheetRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "sheet name");
            Emit("ASSEMBLY sheet name=\"" + name + "\" type=" + std::to_string(r->type) +
                 " orient=" + std::to_string(r->orient) + " x=" + std::to_string(r->x) + " y=" + std::to_string(r->y));
            return 0;
        }
        case SXF_ASSEMBLY_FIGURE: {
            auto* r = static_cast<SxfFigureRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "figure name");
            g.figures.insert(name);
            Emit("ASSEMBLY sfig_org name=\"" + name + "\" flag=" + std::to_string(r->flag));
            return 0;
        }
        case SXF_ASSEMBLY_CURVE: {
            auto* r = static_cast<SxfCurveRecord*>(record);
            if (!Defined(0, r->color, r->type, r->line_width)) return Fail(kUndefined, "curve attributes");
            int code = ++g.curves;
            Emit("ASSEMBLY composite_curve_org code=" + std::to_string(code) + Codes(0, r->color, r->type, r->line_width) +
                 " flag=" + std::to_string(r->flag));
            return code;
        }
        default:
            return Fail(kBadKind, "assembly type " + std::to_string(type));
    }
}

int Feature(const std::string& kind, void* record) {
    if (kind == "POINT_MARKER") {
        auto* r = static_cast<SxfPointMarkerFeature*>(record);
        if (!Finite({r->start_x, r->start_y, r->rotate_angle, r->scale})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, 0, 0)) return Fail(kUndefined, kind);
        Emit("FEATURE POINT_MARKER layer=" + std::to_string(r->layer) + " color=" + std::to_string(r->color) + " x=" +
             Num(r->start_x) + " y=" + Num(r->start_y) + " code=" + std::to_string(r->marker_code) +
             " angle=" + Num(r->rotate_angle) + " scale=" + Num(r->scale));
        return 0;
    }
    if (kind == "LINE") {
        auto* r = static_cast<SxfLineFeature*>(record);
        if (!Finite({r->start_x, r->start_y, r->end_x, r->end_y})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        Emit("FEATURE LINE" + Codes(r->layer, r->color, r->type, r->line_width) + " start=" + Num(r->start_x) + "," +
             Num(r->start_y) + " end=" + Num(r->end_x) + "," + Num(r->end_y));
        return 0;
    }
    if (kind == "POLYLINE" || kind == "SPLINE") {
        int layer, colour, type, width, n;
        const double *x, *y;
        std::string extra;
        if (kind == "POLYLINE") {
            auto* r = static_cast<SxfPolylineFeature*>(record);
            layer = r->layer, colour = r->color, type = r->type, width = r->line_width, n = r->number, x = r->x, y = r->y;
        } else {
            auto* r = static_cast<SxfSplineFeature*>(record);
            layer = r->layer, colour = r->color, type = r->type, width = r->line_width, n = r->number, x = r->x, y = r->y;
            extra = " open_close=" + std::to_string(r->open_close);
        }
        if (!FiniteList(n, x, y)) return Fail(kBadNumber, kind);
        if (!Defined(layer, colour, type, width)) return Fail(kUndefined, kind);
        Emit("FEATURE " + kind + Codes(layer, colour, type, width) + extra + " n=" + std::to_string(n) + " x=" +
             List(n, x) + " y=" + List(n, y));
        return 0;
    }
    if (kind == "CIRCLE") {
        auto* r = static_cast<SxfCircleFeature*>(record);
        if (!Finite({r->center_x, r->center_y, r->radius})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        Emit("FEATURE CIRCLE" + Codes(r->layer, r->color, r->type, r->line_width) + " center=" + Num(r->center_x) +
             "," + Num(r->center_y) + " r=" + Num(r->radius));
        return 0;
    }
    if (kind == "ARC") {
        auto* r = static_cast<SxfArcFeature*>(record);
        if (!Finite({r->center_x, r->center_y, r->radius, r->start_angle, r->end_angle})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        Emit("FEATURE ARC" + Codes(r->layer, r->color, r->type, r->line_width) + " center=" + Num(r->center_x) + "," +
             Num(r->center_y) + " r=" + Num(r->radius) + " direction=" + std::to_string(r->direction) +
             " angles=" + Num(r->start_angle) + "," + Num(r->end_angle));
        return 0;
    }
    if (kind == "ELLIPSE" || kind == "ELLIPSE_ARC") {
        std::string line;
        if (kind == "ELLIPSE") {
            auto* r = static_cast<SxfEllipseFeature*>(record);
            if (!Finite({r->center_x, r->center_y, r->radius_x, r->radius_y, r->rotation_angle}))
                return Fail(kBadNumber, kind);
            if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
            line = Codes(r->layer, r->color, r->type, r->line_width) + " center=" + Num(r->center_x) + "," +
                   Num(r->center_y) + " r=" + Num(r->radius_x) + "," + Num(r->radius_y) + " rotation=" +
                   Num(r->rotation_angle);
        } else {
            auto* r = static_cast<SxfEllipseArcFeature*>(record);
            if (!Finite({r->center_x, r->center_y, r->radius_x, r->radius_y, r->rotation_angle, r->start_angle,
                         r->end_angle}))
                return Fail(kBadNumber, kind);
            if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
            line = Codes(r->layer, r->color, r->type, r->line_width) + " center=" + Num(r->center_x) + "," +
                   Num(r->center_y) + " r=" + Num(r->radius_x) + "," + Num(r->radius_y) +
                   " direction=" + std::to_string(r->direction) + " rotation=" + Num(r->rotation_angle) +
                   " angles=" + Num(r->start_angle) + "," + Num(r->end_angle);
        }
        Emit("FEATURE " + kind + line);
        return 0;
    }
    if (kind == "TEXT") {
        auto* r = static_cast<SxfTextFeature*>(record);
        std::string text;
        if (!TextOk(r->str, &text)) return Fail(kBadText, kind);
        if (!Finite({r->text_x, r->text_y, r->height, r->width, r->spc, r->angle, r->slant}))
            return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, 0, 0) || r->font < 1 || r->font > g.fonts) return Fail(kUndefined, kind);
        Emit("FEATURE TEXT layer=" + std::to_string(r->layer) + " color=" + std::to_string(r->color) +
             " font=" + std::to_string(r->font) + " str=\"" + text + "\" at=" + Num(r->text_x) + "," + Num(r->text_y) +
             " size=" + Num(r->height) + "," + Num(r->width) + " spc=" + Num(r->spc) + " angle=" + Num(r->angle) +
             " slant=" + Num(r->slant) + " b_pnt=" + std::to_string(r->b_pnt) +
             " direction=" + std::to_string(r->direction));
        return 0;
    }
    if (kind == "SFIG_LOCATE") {
        auto* r = static_cast<SxfFigureLocateFeature*>(record);
        std::string name;
        if (!TextOk(r->name, &name)) return Fail(kBadText, kind);
        if (!Finite({r->x, r->y, r->angle, r->ratio_x, r->ratio_y})) return Fail(kBadNumber, kind);
        if (!g.figures.count(name) || r->layer < 0 || r->layer > g.layers)
            return Fail(kUndefined, "figure \"" + name + "\" placed before it is defined");
        Emit("FEATURE SFIG_LOCATE layer=" + std::to_string(r->layer) + " name=\"" + name + "\" at=" + Num(r->x) + "," +
             Num(r->y) + " angle=" + Num(r->angle) + " ratio=" + Num(r->ratio_x) + "," + Num(r->ratio_y));
        return 0;
    }
    return Fail(kBadKind, "feature \"" + kind + "\"");
}

void CloseFiles() {
    if (g.out) std::fclose(g.out);
    if (g.log) std::fclose(g.log);
    g = State{};
}

}  // namespace

extern "C" {

int SXF_OPEN_NAME(char* file, int mode, double tolerance, double angle_tolerance, double division, int level,
                  int format, char* author, char* organization, char* application, char* fourth) {
    bool throws = false;
    int fault = FaultFor("open", &throws);
    if (throws) throw std::runtime_error("open failed in the stand-in library");
    CloseFiles();
    g.log = std::fopen(kLogName, "wb");
    Log(std::string("SXF stand-in library (") + kFormatName + ")");
    if (fault != 0) return Fail(fault, "open refused");
    std::string texts[4];
    char* fields[4] = {author, organization, application, fourth};
    for (int i = 0; i < 4; ++i) {
        if (!fields[i] || !TextOk(fields[i], &texts[i])) return Fail(kBadText, "header text");
    }
    if (!file || !*file) return Fail(kCannotCreate, "no file name");
    if (!Finite({tolerance, angle_tolerance, division})) return Fail(kBadNumber, "tolerances");
    g.out = win::OpenFile(file, "wb");
    if (!g.out) return Fail(kCannotCreate, std::string("cannot create ") + file);
    g.open = true;
    Log(std::string("open ") + file);
    Emit(std::string("SXF-STANDIN ") + kFormatName);
    Emit("OPEN mode=" + std::to_string(mode) + " tolerance=" + Num(tolerance) + " angle_tolerance=" +
         Num(angle_tolerance) + " division=" + Num(division) + " level=" + std::to_string(level) +
         " format=" + std::to_string(format) + " author=\"" + texts[0] + "\" organization=\"" + texts[1] +
         "\" application=\"" + texts[2] + "\"");
    return 0;
}

int SXF_CLOSE_NAME() {
    if (!g.open) return Fail(kNotOpen, "close without open");
    int fault = FaultFor("close", nullptr);
    Emit("CLOSE");
    bool ok = std::fflush(g.out) == 0 && !std::ferror(g.out);
    Log("close: " + std::to_string(g.records) + " records");
    int result = fault != 0 ? Fail(fault, "close refused") : ok ? 0 : Fail(kCannotCreate, "write failed");
    CloseFiles();
    return result;
}

int SXF_ENTRY(SXFwrite_table)(int type, void* record) {
    if (!g.open) return Fail(kNotOpen, "table before open");
    if (!record) return Fail(kNoRecord, "table without record");
    if (int fault = FaultFor("table", nullptr)) return Fail(fault, "table refused");
    return Table(type, record);
}

int SXF_ENTRY(SXFwrite_assembly_name)(int type, void* record) {
    if (!g.open) return Fail(kNotOpen, "assembly before open");
    if (!record) return Fail(kNoRecord, "assembly without record");
    if (int fault = FaultFor("assembly", nullptr)) return Fail(fault, "assembly refused");
    return Assembly(type, record);
}

int SXF_ENTRY(SXFwrite_next_feature)(char* name, void* record) {
    if (!g.open) return Fail(kNotOpen, "feature before open");
    if (!record || !name) return Fail(kNoRecord, "feature without record");
    if (int fault = FaultFor("feature", nullptr)) return Fail(fault, "feature refused");
    return Feature(name, record);
}

// Reading, message and deleting entries: present as the binding requires, not used.
int SXF_ENTRY(SXFread_table)(int, void*, int*) { return kNotOpen; }
int SXF_ENTRY(SXFread_assembly_name)(int, void**, int*) { return kNotOpen; }
int SXF_ENTRY(SXFread_next_feature)(char*, void**, int*) { return kNotOpen; }
int SXF_ENTRY(SXFPopMsg)(char**, int*, char**) { return 0; }
int SXF_ENTRY(SXFdelete_assembly)(int, void**) { return 0; }
#ifndef SXFLIB_OMIT_DELETE_FEATURE
int SXF_ENTRY(SXFdelete_feature)(char*, void**) { return 0; }
#endif

}  // extern "C"
