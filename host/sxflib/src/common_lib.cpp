// Stand-in for the published SXF common library, built twice: as common_lib
// (SFC) and, with SXFLIB_AP202, as common_lib_AP202 (P21). The SFC build writes
// a genuine SFC file: the exchange-structure header and one SXF feature comment
// per table, feature and assembly, features grouped before the assembly they
// belong to, the sheet last. The P21 build writes the same drawing as AP202
// entity instances (p21_writer.cpp).
// Both log to "out.log" or "outAP202.log" in the current folder (ending with a
// summary of the records by kind), refuse what a strict reader would reject
// (undefined codes, bad ranges, placements before definitions, texts over 256
// bytes or holding the string bound) and, when $KARVO_SXFLIB_TRACE names a
// file, write one line per call into it for the golden tests.
// Test faults come from $KARVO_SXFLIB_FAULT: "open=-7", "open=throw",
// "close=-3", "table=-10002", "assembly=-5", "figure=-5" (drawing groups and
// parts only), "feature=-10001", "write=1" (a full disk under the output at
// close) (comma-separated).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drawing.h"
#include "sfc_format.h"
#include "sxflib/sxf_records.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/sjis.h"

#ifdef SXFLIB_AP202
// Under SXFLIB_AP202 each exported name gets "_AP202" pasted on, so SXF_ENTRY(SXFwrite_table)
// becomes SXFwrite_table_AP202. Open and close are named outright, because the SFC build exports
// them as SXFopen_part21 and SXFclose_part21 rather than under a suffixed form.
#define SXF_ENTRY(name) name##_AP202
#define SXF_OPEN_NAME SXFopen_AP202
#define SXF_CLOSE_NAME SXFclose_AP202
#else
// In the SFC build the entry names are left as they are; only open and close carry the "_part21"
// names.
#define SXF_ENTRY(name) name
#define SXF_OPEN_NAME SXFopen_part21
#define SXF_CLOSE_NAME SXFclose_part21
#endif

namespace {

namespace fs = std::filesystem;
using sxflib::Keyword;
using sxflib::RecordView;
using sxflib::SfcRecord;

#ifdef SXFLIB_AP202
// The log name is opened in the current folder at each open; the format name appears in the log
// banner and in the first trace line.
constexpr const char* kLogName = "outAP202.log";
constexpr const char* kFormatName = "P21";
#else
constexpr const char* kLogName = "out.log";
constexpr const char* kFormatName = "SFC";
#endif

// Codes of the stand-in's own checks; none of them ends the run.
constexpr int kNotOpen = -1;
// Every one of these is negative. A positive result is a code handed out by a table or curve
// record, and 0 is plain success, so callers can tell the three apart by sign.
constexpr int kCannotCreate = -2;
constexpr int kBadNumber = -101;
constexpr int kBadText = -102;
constexpr int kUndefined = -103;
constexpr int kBadKind = -104;
constexpr int kNoRecord = -105;
constexpr int kBadOrder = -106;  // no assembly open, a second sheet, a placement its container does not allow

// A predefined colour's code is its index plus one, so "black" is 1 and "red" is 2. Sixteen names
// are listed here, which is why Table numbers user colours from 17.
constexpr const char* kColourNames[] = {"black",     "red",      "green",     "blue",     "yellow",   "magenta",
                                        "cyan",      "white",    "deeppink",  "brown",    "orange",   "lightgreen",
                                        "lightblue", "lavender", "lightgray", "darkgray"};
// A predefined line type's code is its index plus one, so "continuous" is 1 and "dashed" is 2.
// Table numbers user line types from 17.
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
// Predefined line widths in millimetres; a width matches one of these to within 1e-6 and takes
// code index+1, so 0.35 is 4. New widths are numbered from 11 upward.
constexpr double kWidths[] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
// Positive accepts a value only strictly between this and 1e15.
constexpr double kPositive = 5e-15;  // below this a length or scale counts as zero

using sxflib::Group;
using sxflib::Member;

// The run of one open output: everything is held until close, which writes
// tables, curves, figures and the sheet in the order a reader needs.
struct State {
    // Set only once SXF_OPEN_NAME has passed every check. Each entry point tests it first, and
    // CloseFiles clears it again.
    bool open = false;
    std::string file;
    // Taken at open and turned into the header stamp at close, so the stamp gives the time the
    // output was opened, not the time it was written.
    SYSTEMTIME opened{};
    // The four header texts of open, in argument order: author, organization, application, then
    // the fourth. Each has passed TextOk. Close copies only the first three into the drawing.
    std::string texts[4];
    FILE* log = nullptr;
    FILE* trace = nullptr;
    // layers is also the highest layer code handed out, because layers are numbered 1..layers.
    // curves is the highest composite-curve code. The user_* counters give the next free user code
    // and enforce the caps.
    int layers = 0, user_colours = 0, user_line_types = 0, user_widths = 0, fonts = 0, curves = 0;
    // Every colour and line-type code defined so far, predefined and user alike; Defined looks a
    // code up here.
    std::set<int> colours, line_types;
    // Width code to millimetres. Table looks here so that a width given a second time returns its
    // first code and writes no second record.
    std::map<int, double> widths;
    // Names already used, so that a layer or user line type cannot be defined twice.
    std::set<std::string> layer_names, line_type_names;
    // Figure name to index into d.figures. SFIG_LOCATE can only find a figure that is already in
    // here, so every placement comes after its definition.
    std::unordered_map<std::string, int> figure_index;  // defined names -> d.figures
    // Everything is collected here until close: table records, the groups with their member
    // ranges, the figures and the sheet.
    sxflib::Drawing d;
    // The assembly that receives features: the sheet or the latest figure or curve. It is set
    // again after each new group, and it is null before any assembly and after a curve record that
    // failed its checks.
    Group* current = nullptr;
};
// The one run of the library. CloseFiles replaces it with a fresh State, both at open and at
// close.
State g;

// Reads $KARVO_SXFLIB_FAULT anew on every call and takes the first comma-separated "name=value"
// item whose name equals `call`. Items without '=' are skipped. For example, "open=-7,close=-3"
// yields -3 for "close" and 0 for "table". A value atoi cannot read gives 0, which means no fault.
int FaultFor(const char* call, bool* throws) {
    const char* env = std::getenv("KARVO_SXFLIB_FAULT");
    if (!env) return 0;
    std::string_view plan(env);
    std::string_view want(call);
    while (!plan.empty()) {
        size_t comma = plan.find(',');
        std::string_view item = plan.substr(0, comma);
        // With no comma left this was the last item, so the plan is emptied and the loop ends
        // after it.
        plan = comma == std::string_view::npos ? std::string_view() : plan.substr(comma + 1);
        size_t eq = item.find('=');
        if (eq == std::string_view::npos || item.substr(0, eq) != want) continue;
        std::string value(item.substr(eq + 1));
        // Only open passes a flag pointer. For any other call, "throw" sets nothing and returns 0,
        // so it has no effect.
        if (value == "throw") {
            if (throws) *throws = true;
            return 0;
        }
        return std::atoi(value.c_str());
    }
    return 0;
}

// Does nothing when no log is open, for example when open could not create it. Each line is
// flushed at once so the log still holds everything written before a throw or a crash.
void Log(const std::string& line) {
    if (!g.log) return;
    std::fputs(line.c_str(), g.log);
    std::fputs("\n", g.log);
    std::fflush(g.log);
}

// One line of the call trace (callers build the line only when tracing).
void Trace(const std::string& line) {
    std::string l = line + "\n";
    if (g.trace) std::fwrite(l.data(), 1, l.size(), g.trace);
}

// Fixed six decimals, so 0.25 prints as "0.250000". Trace lines and List rely on this exact form.
std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// A text field: NUL within its size, at most 256 bytes, no lone lead byte at
// the end, no string bound (backslash and apostrophe) inside.
bool TextOk(const char* s, std::string* out) {
    // The search is bounded by the field size, so a field with no NUL within 257 bytes is refused
    // and never read past. A NUL at index 256 gives the longest text, 256 bytes.
    const void* nul = std::memchr(s, '\0', kSxfTextSize);
    if (!nul) return false;
    std::string_view t(s, static_cast<const char*>(nul) - s);
    if (t.size() > 256) return false;
    if (sjis::EndsInLoneLead(t)) return false;  // half a character
    if (sxflib::HasStringBound(t)) return false;
    *out = std::string(t);
    return true;
}

// Logs the code with its reason and returns the code unchanged, so a check can end with `return
// Fail(...)`.
int Fail(int code, const std::string& what) {
    Log("error " + std::to_string(code) + ": " + what);
    return code;
}

// True when no value is NaN or infinite; an empty list passes.
bool Finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Needs at least two points and both arrays. For example, n = 1 fails and so does a null y. Only
// the first n values of each array are read.
bool FiniteList(int n, const double* x, const double* y) {
    if (n < 2 || !x || !y) return false;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    }
    return true;
}

// For example, 0.001 passes, while 1e-15, 0, negatives and 1e15 fail. AngleOk accepts both 0 and
// 360, and refuses -1 or 360.5.
bool Positive(double v) { return v > kPositive && v < 1e15; }
bool AngleOk(double v) { return v >= 0 && v <= 360; }

// For example, two values 1 and 2.5 give "(1.000000,2.500000)". Used only in trace lines.
std::string List(int n, const double* v) {
    std::string s = "(";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + Num(v[i]);
    return s + ")";
}

// Composite curves are the only groups Assembly gives kind -1; figures carry their flag, 1..4.
bool InCurve() { return g.current && g.current->kind < 0; }

// Attribute codes must have been defined by a table record; members of a
// composite curve carry 0 (the curve's own style applies) or defined codes.
// A negative argument means the feature has no such attribute.
bool Defined(int layer, int colour, int type, int width) {
    // A 0 code is accepted only while a composite curve is the open assembly.
    bool zero_ok = InCurve();
    // For example, inside a figure, colour 0 fails; colour 17 passes once one user colour is
    // defined. Layer codes are known by range, 1..g.layers, and the other codes are known by
    // lookup.
    auto ok = [&](int code, bool known) { return code < 0 || (code == 0 && zero_ok) || (code > 0 && known); };
    return ok(layer, layer <= g.layers) && ok(colour, g.colours.count(colour) > 0) &&
           ok(type, g.line_types.count(type) > 0) && ok(width, g.widths.count(width) > 0);
}

// Used only to build trace lines, in the same key=value form on each.
std::string Codes(int layer, int colour, int type, int width) {
    return " layer=" + std::to_string(layer) + " color=" + std::to_string(colour) + " type=" +
           std::to_string(type) + " width=" + std::to_string(width);
}

// Table records are written at close in the order they were added, before every curve, figure and
// sheet.
int AddTable(const SfcRecord& r) {
    g.d.tables.push_back(g.d.store.Add(r));
    return 0;
}

// Returns the code the record defines (always positive) or a negative error. Refused records
// change no state.
int Table(int type, void* record) {
    std::string name;
    switch (type) {
        case SXF_TABLE_LAYER: {
            auto* r = static_cast<SxfLayerRecord*>(record);
            // A layer name must be non-empty; the colour and line-type names need not be, because
            // an empty name matches no predefined one.
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "layer name");
            if (r->lflag != 0 && r->lflag != 1) return Fail(kBadNumber, "layer flag");
            if (g.layer_names.count(name)) return Fail(kBadOrder, "layer \"" + name + "\" defined twice");
            // This cap keeps layer codes in 1..256.
            if (g.layers >= 256) return Fail(kBadOrder, "more than 256 layers");
            if (g.trace) Trace("TABLE layer code=" + std::to_string(g.layers + 1) + " name=\"" + name +
                  "\" lflag=" + std::to_string(r->lflag));
            g.layer_names.insert(name);
            AddTable(SfcRecord(Keyword::Layer).Str(name).Int(r->lflag));
            // The first layer gets code 1, the second 2, and so on; features name layers by this
            // code.
            return ++g.layers;
        }
        case SXF_TABLE_PREDEF_COLOUR: {
            auto* r = static_cast<SxfPredefColourRecord*>(record);
            if (!TextOk(r->name, &name)) return Fail(kBadText, "colour name");
            // Defining the same predefined colour again returns its code without a second table
            // record, because the insert reports it as already present.
            for (int i = 0; i < 16; ++i) {
                if (name == kColourNames[i]) {
                    if (g.trace) Trace("TABLE pre_defined_colour code=" + std::to_string(i + 1) + " name=\"" + name + "\"");
                    if (g.colours.insert(i + 1).second) AddTable(SfcRecord(Keyword::PreDefinedColour).Str(name));
                    return i + 1;
                }
            }
            return Fail(kUndefined, "unknown colour \"" + name + "\"");
        }
        case SXF_TABLE_USER_COLOUR: {
            auto* r = static_cast<SxfUserColourRecord*>(record);
            // All three components must lie within 0..255.
            for (int v : {r->red, r->green, r->blue}) {
                if (v < 0 || v > 255) return Fail(kBadNumber, "colour value");
            }
            // At most 240 user colours, so their codes run from 17 to 256.
            if (g.user_colours >= 240) return Fail(kBadOrder, "more than 240 user colours");
            // For example, the third user colour defined gets 17 + 2 = 19.
            int code = 17 + g.user_colours++;
            g.colours.insert(code);
            if (g.trace) Trace("TABLE user_defined_colour code=" + std::to_string(code) + " rgb=" + std::to_string(r->red) + "," +
                  std::to_string(r->green) + "," + std::to_string(r->blue));
            AddTable(SfcRecord(Keyword::UserDefinedColour).Int(r->red).Int(r->green).Int(r->blue));
            return code;
        }
        case SXF_TABLE_PREDEF_LINETYPE: {
            auto* r = static_cast<SxfPredefLineTypeRecord*>(record);
            if (!TextOk(r->name, &name)) return Fail(kBadText, "line type name");
            for (int i = 0; i < 15; ++i) {
                if (name == kLineTypeNames[i]) {
                    if (g.trace) Trace("TABLE pre_defined_font code=" + std::to_string(i + 1) + " name=\"" + name + "\"");
                    if (g.line_types.insert(i + 1).second) AddTable(SfcRecord(Keyword::PreDefinedFont).Str(name));
                    return i + 1;
                }
            }
            return Fail(kUndefined, "unknown line type \"" + name + "\"");
        }
        case SXF_TABLE_USER_LINETYPE: {
            auto* r = static_cast<SxfUserLineTypeRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "user line type name");
            // The count must be even and in 2..8, so 3 and 10 are refused. Only the first
            // `segment` pitches are checked and written.
            if (r->segment < 2 || r->segment > 8 || r->segment % 2) return Fail(kBadNumber, "segment count");
            for (int i = 0; i < r->segment; ++i) {
                if (!std::isfinite(r->pitch[i]) || !Positive(r->pitch[i])) return Fail(kBadNumber, "pitch");
            }
            if (g.line_type_names.count(name)) return Fail(kBadOrder, "line type \"" + name + "\" defined twice");
            // At most 16 user line types, so their codes run from 17 to 32.
            if (g.user_line_types >= 16) return Fail(kBadOrder, "more than 16 user line types");
            int code = 17 + g.user_line_types++;
            g.line_types.insert(code);
            g.line_type_names.insert(name);
            if (g.trace) Trace("TABLE user_defined_font code=" + std::to_string(code) + " name=\"" + name +
                  "\" segment=" + std::to_string(r->segment) + " pitch=" + List(r->segment, r->pitch));
            AddTable(SfcRecord(Keyword::UserDefinedFont).Str(name).Int(r->segment).LenList(r->segment, r->pitch));
            return code;
        }
        case SXF_TABLE_LINE_WIDTH: {
            auto* r = static_cast<SxfLineWidthRecord*>(record);
            if (!std::isfinite(r->width) || !Positive(r->width)) return Fail(kBadNumber, "line width");
            int code = 0;
            // If the width is within 1e-6 of a predefined width, it takes that width's code; for
            // example, 0.35 gives 4.
            for (int i = 0; i < 9; ++i) {
                if (std::fabs(r->width - kWidths[i]) < 1e-6) code = i + 1;
            }
            // A width stored earlier wins over the predefined match, so a repeated user width
            // returns the code it got the first time.
            for (const auto& [c, w] : g.widths) {
                if (std::fabs(r->width - w) < 1e-6) code = c;
            }
            // A predefined width matched for the first time is not yet in g.widths. It is recorded
            // and gets its table record now, and a repeat of it later writes nothing.
            bool known = code != 0 && g.widths.count(code);
            if (code == 0) {
                // Widths not predefined get codes 11..16; for example, the first such width, 0.3,
                // gets 11 and the second gets 12.
                if (g.user_widths >= 6) return Fail(kBadOrder, "more than 6 user line widths");
                code = 11 + g.user_widths++;
            }
            if (g.trace) Trace("TABLE width code=" + std::to_string(code) + " width=" + Num(r->width));
            if (!known) {
                g.widths[code] = r->width;
                AddTable(SfcRecord(Keyword::Width).Len(r->width));
            }
            return code;
        }
        case SXF_TABLE_TEXT_FONT: {
            auto* r = static_cast<SxfTextFontRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "font name");
            // Fonts are not checked for repeats: each valid call adds a record and a new code,
            // even for a name already given.
            if (g.fonts >= 1024) return Fail(kBadOrder, "more than 1024 fonts");
            if (g.trace) Trace("TABLE text_font code=" + std::to_string(g.fonts + 1) + " name=\"" + name + "\"");
            AddTable(SfcRecord(Keyword::TextFont).Str(name));
            return ++g.fonts;
        }
        // Any other table type is refused and changes no state.
        default:
            return Fail(kBadKind, "table type " + std::to_string(type));
    }
}

// Long and short side in millimetres for A0..A4, indexed by the sheet type.
constexpr int kSheetSizes[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};

int Assembly(int type, void* record) {
    std::string name;
    switch (type) {
        case SXF_ASSEMBLY_SHEET: {
            auto* r = static_cast<SxfSheetRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "sheet name");
            // Types 0..4 are standard sizes and 9 is a free size; any other value is refused.
            bool standard = r->type >= 0 && r->type <= 4;
            if (!standard && r->type != 9) return Fail(kBadNumber, "sheet type " + std::to_string(r->type));
            if (standard && r->orient != 0 && r->orient != 1) return Fail(kBadNumber, "sheet orientation");
            // A free sheet must give a positive width and height; a standard sheet's x and y are
            // replaced below and not checked.
            if (!standard && (r->x <= 0 || r->y <= 0)) return Fail(kBadNumber, "free sheet size");
            // Only one sheet is allowed per open; the checks above run first, so a bad second
            // sheet reports its own error.
            if (g.d.sheet) return Fail(kBadOrder, "a second sheet");
            if (g.trace) Trace("ASSEMBLY sheet name=\"" + name + "\" type=" + std::to_string(r->type) +
                  " orient=" + std::to_string(r->orient) + " x=" + std::to_string(r->x) + " y=" + std::to_string(r->y));
            int w = r->x, h = r->y;
            if (standard) {
                // For example, A3 (type 3) landscape gives 420 wide and 297 high; in portrait it
                // gives 297 wide and 420 high.
                w = kSheetSizes[r->type][r->orient == 1 ? 0 : 1];  // landscape: the long side across
                h = kSheetSizes[r->type][r->orient == 1 ? 1 : 0];
            }
            Group sheet;
            sheet.rec = g.d.store.Add(SfcRecord(Keyword::DrawingSheet).Str(name).Int(r->type).Int(r->orient).Int(w).Int(h));
            // A group owns the contiguous range [first, end) of d.members; AddFeature moves `end`
            // while the group is current. Features therefore belong to the assembly opened most
            // recently before them.
            sheet.first = sheet.end = g.d.members.size();
            g.d.sheet = sheet;
            // From now on features go to the sheet, until another assembly is opened.
            g.current = &*g.d.sheet;
            return 0;
        }
        case SXF_ASSEMBLY_FIGURE: {
            auto* r = static_cast<SxfFigureRecord*>(record);
            if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, "figure name");
            // The kind decides, at SFIG_LOCATE, where the figure may be placed and how often.
            if (r->flag < 1 || r->flag > 4) return Fail(kBadNumber, "figure kind " + std::to_string(r->flag));
            if (g.figure_index.count(name)) return Fail(kBadOrder, "figure \"" + name + "\" defined twice");
            if (g.trace) Trace("ASSEMBLY sfig_org name=\"" + name + "\" flag=" + std::to_string(r->flag));
            Group figure;
            figure.kind = r->flag;
            // The figure's index in d.figures; it is the key in figure_index and the value a
            // placement stores in Member::places.
            figure.figure = static_cast<int>(g.d.figures.size());
            figure.rec = g.d.store.Add(SfcRecord(Keyword::SfigOrg).Str(name).Int(r->flag));
            figure.first = figure.end = g.d.members.size();
            g.figure_index.emplace(name, figure.figure);
            // The placement count starts at 0; SFIG_LOCATE raises it.
            g.d.figures.push_back(sxflib::Figure{name, r->flag, 0});
            g.d.groups.push_back(figure);
            // Features that follow belong to this figure.
            g.current = &g.d.groups.back();
            return 0;
        }
        case SXF_ASSEMBLY_CURVE: {
            auto* r = static_cast<SxfCurveRecord*>(record);
            // Clearing first keeps InCurve false, so Defined refuses code 0 for the curve's own
            // style. It also means a refused curve leaves no open assembly, so features that
            // follow fail with kBadOrder until the next assembly.
            g.current = nullptr;  // the curve's own style must be defined, not 0
            if (!Defined(-1, r->color, r->type, r->line_width) || r->color == 0 || r->type == 0 || r->line_width == 0)
                return Fail(kUndefined, "curve attributes");
            if (r->flag != 0 && r->flag != 1) return Fail(kBadNumber, "curve flag");
            // Curves are numbered 1, 2, … in definition order; fills name them by this returned
            // code.
            int code = ++g.curves;
            if (g.trace) Trace("ASSEMBLY composite_curve_org code=" + std::to_string(code) +
                  Codes(0, r->color, r->type, r->line_width) + " flag=" + std::to_string(r->flag));
            Group curve;
            // Kind -1 marks the group as a composite curve for InCurve, FillCurves, DropEmpty and
            // WriteSfc.
            curve.kind = -1;
            curve.code = code;
            curve.rec = g.d.store.Add(
                SfcRecord(Keyword::CompositeCurveOrg).Int(r->color).Int(r->type).Int(r->line_width).Int(r->flag));
            curve.first = curve.end = g.d.members.size();
            g.d.groups.push_back(curve);
            g.current = &g.d.groups.back();
            return code;
        }
        default:
            return Fail(kBadKind, "assembly type " + std::to_string(type));
    }
}

// Hands a finished feature record to the open assembly, with the figure it
// places (-1 for none) and, for a fill, the curves it names. Members of a
// composite curve are restricted to the curve members a reader accepts there.
int AddFeature(const std::string& kind, SfcRecord& r, int places = -1, const std::vector<int>* curves = nullptr) {
    // No assembly has been opened yet, or the last curve record was refused.
    if (!g.current) return Fail(kBadOrder, kind + " outside any assembly");
    if (InCurve()) {
        const Keyword k = r.GetKeyword();
        // Inside a composite curve only arcs, elliptic arcs, polylines and splines are accepted;
        // any other feature is refused and not stored.
        if (k != Keyword::Arc && k != Keyword::EllipseArc && k != Keyword::Polyline && k != Keyword::Spline)
            return Fail(kBadOrder, kind + " inside a composite curve");
    }
    // The fill's curve list is appended as the record's last field. DropEmpty and WriteSfc read it
    // back from there, with the outer curve first.
    if (curves) r.Curves(*curves);
    Member m;
    m.rec = g.d.store.Add(r);
    m.places = places;
    // Marks fills, so that DropEmpty checks them against empty curves.
    m.fill = curves != nullptr;
    g.d.members.push_back(m);
    // Members are only ever appended, so the open group's range now ends at the new member.
    g.current->end = g.d.members.size();
    return 0;
}

// ---- dimensions, labels, balloons, hatching and tiles ------------------------------

// A projection line block: flag, base, start and end points.
bool ProjectionOk(const SxfProjectionLine& p) {
    // Even an absent projection line (flag 0) must hold finite coordinates.
    return (p.flag == 0 || p.flag == 1) && Finite({p.base_x, p.base_y, p.start_x, p.start_y, p.end_x, p.end_y});
}
void AddProjection(SfcRecord& rec, const SxfProjectionLine& p) {
    rec.Int(p.flag).Len(p.base_x).Len(p.base_y).Len(p.start_x).Len(p.start_y).Len(p.end_x).Len(p.end_y);
}
// An arrow block: its code is checked only when it is drawn (direction 1 or 2).
bool ArrowOk(const SxfArrow& a) {
    // An arrow with direction 0 passes with any code and scale, as long as the coordinates and
    // scale are finite. For a drawn arrow, code 12 or a scale of 0 is refused.
    if (!Finite({a.x, a.y, a.scale}) || a.direction < 0 || a.direction > 2) return false;
    return a.direction == 0 || (a.code >= 1 && a.code <= 11 && Positive(a.scale));
}
void AddArrow(SfcRecord& rec, const SxfArrow& a) {
    // Fields are written in the order of SxfArrow: code, direction, position and scale.
    rec.Int(a.code).Int(a.direction).Len(a.x).Len(a.y).Ang(a.scale);
}
// The text block: font and text are checked only when the text is present.
int DimTextCheck(const SxfDimText& t, std::string* text) {
    // Returns a result code instead of logging, so the caller can name the feature in its Fail
    // message.
    if (t.flag != 0 && t.flag != 1) return kBadNumber;
    if (!Finite({t.text_x, t.text_y, t.height, t.width, t.spc, t.angle, t.slant})) return kBadNumber;
    if (t.flag == 0) {  // an absent text is written empty unless it holds a valid one
        // An absent text keeps its string only if it is a valid one; otherwise the field is
        // written empty. Its font and sizes are not checked.
        if (!TextOk(t.str, text)) text->clear();
        return 0;
    }
    if (!TextOk(t.str, text)) return kBadText;
    // Fonts are numbered 1..g.fonts by Table, so a font must have been defined before the text
    // that uses it.
    if (t.font < 1 || t.font > g.fonts) return kUndefined;
    if (!Positive(t.height) || !Positive(t.width) || t.spc < 0 || !AngleOk(t.angle) || t.slant < -85 ||
        t.slant > 85 || t.b_pnt < 1 || t.b_pnt > 9 || (t.direction != 1 && t.direction != 2))
        return kBadNumber;
    return 0;
}
// The written order follows SxfDimText; `text` is the string already checked by DimTextCheck, not
// t.str.
void AddDimText(SfcRecord& rec, const SxfDimText& t, const std::string& text) {
    rec.Int(t.flag).Int(t.font).Str(text).Len(t.text_x).Len(t.text_y).Len(t.height).Len(t.width).Len(t.spc);
    rec.Ang(t.angle).Ang(t.slant).Int(t.b_pnt).Int(t.direction);
}
// An absent text's angle and the like may hold anything finite; written as
// given they must still fit the angle form.
SxfDimText Written(const SxfDimText& t) {
    // For an absent text the angle is clamped to 0..360 and the slant to -85..85. For example,
    // angle -30 becomes 0 and slant 90 becomes 85. A present text has already passed these ranges
    // and is left as it is.
    SxfDimText w = t;
    if (w.flag == 0) {
        w.angle = std::clamp(w.angle, 0.0, 360.0);
        w.slant = std::clamp(w.slant, -85.0, 85.0);
    }
    return w;
}

// The curves a fill names: the outer one and `n` inner ones, each defined,
// none repeated; the list is built into `curves`.
int FillCurves(const std::string& kind, int out_id, int n, const int* in_id, std::vector<int>* curves) {
    // A negative hole count, or holes with no array, is refused before any curve code is read.
    if (n < 0 || (n > 0 && !in_id)) return Fail(kBadNumber, kind + " hole count");
    // The outer curve is put first; WriteSfc reads index 0 as the outer curve and the rest as
    // holes.
    curves->push_back(out_id);
    for (int i = 0; i < n; ++i) curves->push_back(in_id[i]);
    std::set<int> seen;
    for (int c : *curves) {
        // Each curve must have a code in 1..g.curves, appear once, and not be the composite curve
        // that is currently open. For example, outer 2 with holes {3, 2} fails on the repeated 2.
        if (c < 1 || c > g.curves || !seen.insert(c).second ||
            (g.current && g.current->kind < 0 && g.current->code == c))
            return Fail(kUndefined, kind + " curve " + std::to_string(c) + " undefined or repeated");
    }
    return 0;
}

// Reached from Feature for every name it does not handle itself; a name matching none of these
// kinds is refused with kBadKind.
int DimensionFeature(const std::string& kind, void* record) {
    std::string text;
    // These three kinds share a base line, arrows and a text; they differ only in their projection
    // lines and arrow count.
    if (kind == "LINEAR_DIMENSION" || kind == "RADIUS_DIMENSION" || kind == "DIAMETER_DIMENSION") {
        int layer, colour, type, width;
        double x1, y1, x2, y2;
        const SxfDimText* t;
        std::vector<const SxfArrow*> arrows;
        std::vector<const SxfProjectionLine*> projections;
        Keyword keyword;
        if (kind == "LINEAR_DIMENSION") {
            auto* r = static_cast<SxfLinearDimFeature*>(record);
            layer = r->layer, colour = r->color, type = r->type, width = r->line_width;
            x1 = r->sun_x1, y1 = r->sun_y1, x2 = r->sun_x2, y2 = r->sun_y2, t = &r->text;
            // Only the linear dimension has projection lines; for radius and diameter the list
            // stays empty, so nothing is checked or written for them.
            projections = {&r->ho1, &r->ho2};
            arrows = {&r->arr1, &r->arr2};
            keyword = Keyword::LinearDim;
        } else if (kind == "RADIUS_DIMENSION") {
            auto* r = static_cast<SxfRadiusDimFeature*>(record);
            layer = r->layer, colour = r->color, type = r->type, width = r->line_width;
            x1 = r->sun_x1, y1 = r->sun_y1, x2 = r->sun_x2, y2 = r->sun_y2, t = &r->text;
            arrows = {&r->arr};
            keyword = Keyword::RadiusDim;
        } else {
            auto* r = static_cast<SxfDiameterDimFeature*>(record);
            layer = r->layer, colour = r->color, type = r->type, width = r->line_width;
            x1 = r->sun_x1, y1 = r->sun_y1, x2 = r->sun_x2, y2 = r->sun_y2, t = &r->text;
            arrows = {&r->arr1, &r->arr2};
            keyword = Keyword::DiameterDim;
        }
        // The checks run in the order finite, codes, projection lines, arrows, text; the first
        // that fails alone is reported.
        if (!Finite({x1, y1, x2, y2})) return Fail(kBadNumber, kind);
        if (!Defined(layer, colour, type, width)) return Fail(kUndefined, kind);
        for (const auto* p : projections) {
            if (!ProjectionOk(*p)) return Fail(kBadNumber, kind + " projection line");
        }
        for (const auto* a : arrows) {
            if (!ArrowOk(*a)) return Fail(kBadNumber, kind + " arrow");
        }
        if (int e = DimTextCheck(*t, &text)) return Fail(e, kind + " text");
        if (g.trace) Trace("FEATURE " + kind + Codes(layer, colour, type, width) + " line=" + Num(x1) + "," + Num(y1) + "," +
              Num(x2) + "," + Num(y2) + " text=\"" + text + "\"");
        SfcRecord rec(keyword);
        rec.Int(layer).Int(colour).Int(type).Int(width).Len(x1).Len(y1).Len(x2).Len(y2);
        // Record layout: codes, base line, projection lines, arrows, then the text block.
        for (const auto* p : projections) AddProjection(rec, *p);
        for (const auto* a : arrows) AddArrow(rec, *a);
        AddDimText(rec, Written(*t), text);
        return AddFeature(kind, rec);
    }
    if (kind == "ANGULAR_DIMENSION") {
        auto* r = static_cast<SxfAngularDimFeature*>(record);
        if (!Finite({r->center_x, r->center_y, r->radius, r->start_angle, r->end_angle})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        if (!Positive(r->radius) || !AngleOk(r->start_angle) || !AngleOk(r->end_angle) ||
            !ProjectionOk(r->ho1) || !ProjectionOk(r->ho2) || !ArrowOk(r->arr1) || !ArrowOk(r->arr2))
            return Fail(kBadNumber, kind + " radius, angles, projection lines or arrows");
        if (int e = DimTextCheck(r->text, &text)) return Fail(e, kind + " text");
        if (g.trace) Trace("FEATURE " + kind + Codes(r->layer, r->color, r->type, r->line_width) + " center=" +
              Num(r->center_x) + "," + Num(r->center_y) + " r=" + Num(r->radius) + " angles=" +
              Num(r->start_angle) + "," + Num(r->end_angle) + " text=\"" + text + "\"");
        SfcRecord rec(Keyword::AngularDim);
        rec.Int(r->layer).Int(r->color).Int(r->type).Int(r->line_width);
        rec.Len(r->center_x).Len(r->center_y).Len(r->radius).Ang(r->start_angle).Ang(r->end_angle);
        AddProjection(rec, r->ho1);
        AddProjection(rec, r->ho2);
        AddArrow(rec, r->arr1);
        AddArrow(rec, r->arr2);
        AddDimText(rec, Written(r->text), text);
        return AddFeature(kind, rec);
    }
    if (kind == "LABEL" || kind == "BALLOON") {
        bool balloon = kind == "BALLOON";
        // Both views are of the same pointer. The two structs differ after vertex_y, so each
        // balloon-only or later field is read through `b` only when the kind is BALLOON.
        auto* l = static_cast<SxfLabelFeature*>(record);
        auto* b = static_cast<SxfBalloonFeature*>(record);
        int layer = balloon ? b->layer : l->layer, colour = balloon ? b->color : l->color;
        int type = balloon ? b->type : l->type, width = balloon ? b->line_width : l->line_width;
        int n = balloon ? b->vertex_number : l->vertex_number;
        const double* x = balloon ? b->vertex_x : l->vertex_x;
        const double* y = balloon ? b->vertex_y : l->vertex_y;
        int arrow = balloon ? b->arr_code : l->arr_code;
        double scale = balloon ? b->arr_r : l->arr_r;
        const SxfDimText& t = balloon ? b->text : l->text;
        if (!FiniteList(n, x, y) || !std::isfinite(scale)) return Fail(kBadNumber, kind);
        // Only a balloon carries a circle, whose radius must be positive.
        if (balloon && (!Finite({b->center_x, b->center_y, b->radius}) || !Positive(b->radius)))
            return Fail(kBadNumber, kind + " circle");
        if (!Defined(layer, colour, type, width)) return Fail(kUndefined, kind);
        // Unlike a dimension arrow, a label or balloon arrow has no "none" form: its code must lie
        // in 1..11 and its scale must be positive.
        if (arrow < 1 || arrow > 11 || !Positive(scale)) return Fail(kBadNumber, kind + " arrow");
        if (int e = DimTextCheck(t, &text)) return Fail(e, kind + " text");
        if (g.trace) Trace("FEATURE " + kind + Codes(layer, colour, type, width) + " n=" + std::to_string(n) + " x=" +
              List(n, x) + " y=" + List(n, y) + " arrow=" + std::to_string(arrow) + " text=\"" + text + "\"");
        SfcRecord rec(balloon ? Keyword::Balloon : Keyword::Label);
        rec.Int(layer).Int(colour).Int(type).Int(width).Int(n).LenList(n, x).LenList(n, y);
        if (balloon) rec.Len(b->center_x).Len(b->center_y).Len(b->radius);
        rec.Int(arrow).Ang(scale);
        AddDimText(rec, Written(t), text);
        return AddFeature(kind, rec);
    }
    if (kind == "FILL_AREA_STYLE_HATCHING") {
        auto* r = static_cast<SxfFillHatchFeature*>(record);
        // Only the layer is checked here, and it must be defined and not 0; each pattern's colour,
        // type and width are checked below.
        if (!Defined(r->layer, -1, -1, -1) || r->layer == 0) return Fail(kUndefined, kind);
        if (r->number < 1 || r->number > 4) return Fail(kBadNumber, kind + " pattern count");
        SfcRecord rec(Keyword::FillHatching);
        rec.Int(r->layer).Int(r->number);
        // Each of the `number` patterns is checked and appended in turn, so a bad second pattern
        // refuses the whole feature.
        for (int i = 0; i < r->number; ++i) {
            if (!Finite({r->hatch_start_x[i], r->hatch_start_y[i], r->hatch_spacing[i], r->hatch_angle[i]}))
                return Fail(kBadNumber, kind);
            if (!Defined(-1, r->hatch_color[i], r->hatch_type[i], r->hatch_line_width[i]) ||
                r->hatch_color[i] == 0 || r->hatch_type[i] == 0 || r->hatch_line_width[i] == 0)
                return Fail(kUndefined, kind + " pattern codes");
            if (!Positive(r->hatch_spacing[i]) || !AngleOk(r->hatch_angle[i]))
                return Fail(kBadNumber, kind + " spacing or angle");
            rec.Hatch(r->hatch_color[i], r->hatch_type[i], r->hatch_line_width[i], r->hatch_start_x[i],
                      r->hatch_start_y[i], r->hatch_spacing[i], r->hatch_angle[i]);
        }
        std::vector<int> curves;
        // FillCurves has already logged its failure, so its code is returned as it is.
        if (int e = FillCurves(kind, r->out_id, r->number_in, r->in_id, &curves)) return e;
        if (g.trace) Trace("FEATURE " + kind + " layer=" + std::to_string(r->layer) + " patterns=" + std::to_string(r->number) +
              " out=" + std::to_string(r->out_id) + " holes=" + std::to_string(r->number_in));
        return AddFeature(kind, rec, -1, &curves);
    }
    if (kind == "FILL_AREA_STYLE_TILES") {
        auto* r = static_cast<SxfFillTilesFeature*>(record);
        std::string name;
        if (!TextOk(r->name, &name) || name.empty()) return Fail(kBadText, kind);
        // The layer and the tile colour must both be defined and not 0.
        if (!Defined(r->layer, r->hatch_color, -1, -1) || r->layer == 0 || r->hatch_color == 0)
            return Fail(kUndefined, kind);
        if (!Finite({r->hatch_pattern_x, r->hatch_pattern_y, r->hatch_pattern_vector1,
                     r->hatch_pattern_vector1_angle, r->hatch_pattern_vector2, r->hatch_pattern_vector2_angle,
                     r->hatch_pattern_scale_x, r->hatch_pattern_scale_y, r->hatch_pattern_angle}))
            return Fail(kBadNumber, kind);
        if (!Positive(r->hatch_pattern_vector1) || !Positive(r->hatch_pattern_vector2) ||
            !AngleOk(r->hatch_pattern_vector1_angle) || !AngleOk(r->hatch_pattern_vector2_angle) ||
            !Positive(r->hatch_pattern_scale_x) || !Positive(r->hatch_pattern_scale_y) ||
            !AngleOk(r->hatch_pattern_angle))
            return Fail(kBadNumber, kind + " vectors, scales or angle");
        std::vector<int> curves;
        if (int e = FillCurves(kind, r->out_id, r->number_in, r->in_id, &curves)) return e;
        if (g.trace) Trace("FEATURE " + kind + " layer=" + std::to_string(r->layer) + " name=\"" + name + "\" color=" +
              std::to_string(r->hatch_color) + " at=" + Num(r->hatch_pattern_x) + "," + Num(r->hatch_pattern_y) +
              " out=" + std::to_string(r->out_id) + " holes=" + std::to_string(r->number_in));
        SfcRecord rec(Keyword::FillTiles);
        // Record layout: layer, pattern name, colour, origin, the two vectors with their angles,
        // the scales, then the pattern angle.
        rec.Int(r->layer).Str(name).Int(r->hatch_color).Len(r->hatch_pattern_x).Len(r->hatch_pattern_y);
        rec.Len(r->hatch_pattern_vector1).Ang(r->hatch_pattern_vector1_angle);
        rec.Len(r->hatch_pattern_vector2).Ang(r->hatch_pattern_vector2_angle);
        rec.Ang(r->hatch_pattern_scale_x).Ang(r->hatch_pattern_scale_y).Ang(r->hatch_pattern_angle);
        return AddFeature(kind, rec, -1, &curves);
    }
    return Fail(kBadKind, "feature \"" + kind + "\"");
}

// The feature name must match exactly and is case-sensitive; names not matched here go on to
// DimensionFeature.
int Feature(const std::string& kind, void* record) {
    if (kind == "POINT_MARKER") {
        auto* r = static_cast<SxfPointMarkerFeature*>(record);
        if (!Finite({r->start_x, r->start_y, r->rotate_angle, r->scale})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, -1, -1)) return Fail(kUndefined, kind);
        // Marker codes run from 1 to 7, the angle must lie within 0..360, and the scale must be
        // positive.
        if (r->marker_code < 1 || r->marker_code > 7 || !AngleOk(r->rotate_angle) || !Positive(r->scale))
            return Fail(kBadNumber, kind + " marker, angle or scale");
        if (g.trace) Trace("FEATURE POINT_MARKER layer=" + std::to_string(r->layer) + " color=" + std::to_string(r->color) +
              " x=" + Num(r->start_x) + " y=" + Num(r->start_y) + " code=" + std::to_string(r->marker_code) +
              " angle=" + Num(r->rotate_angle) + " scale=" + Num(r->scale));
        return AddFeature(kind, SfcRecord(Keyword::PointMarker)
                                    .Int(r->layer)
                                    .Int(r->color)
                                    .Len(r->start_x)
                                    .Len(r->start_y)
                                    .Int(r->marker_code)
                                    .Ang(r->rotate_angle)
                                    .Ang(r->scale));
    }
    if (kind == "LINE") {
        auto* r = static_cast<SxfLineFeature*>(record);
        if (!Finite({r->start_x, r->start_y, r->end_x, r->end_y})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        // A line of length 1e-6 or less is refused; for example, (0,0) to (0,0.0000005).
        if (std::hypot(r->end_x - r->start_x, r->end_y - r->start_y) <= 1e-6) return Fail(kBadNumber, "zero-length LINE");
        if (g.trace) Trace("FEATURE LINE" + Codes(r->layer, r->color, r->type, r->line_width) + " start=" + Num(r->start_x) + "," +
              Num(r->start_y) + " end=" + Num(r->end_x) + "," + Num(r->end_y));
        return AddFeature(kind, SfcRecord(Keyword::Line)
                                    .Int(r->layer)
                                    .Int(r->color)
                                    .Int(r->type)
                                    .Int(r->line_width)
                                    .Len(r->start_x)
                                    .Len(r->start_y)
                                    .Len(r->end_x)
                                    .Len(r->end_y));
    }
    if (kind == "POLYLINE" || kind == "SPLINE") {
        // open_close stays 0 for a polyline; `extra` puts it into spline trace lines only.
        int layer, colour, type, width, n, open_close = 0;
        const double *x, *y;
        std::string extra;
        if (kind == "POLYLINE") {
            auto* r = static_cast<SxfPolylineFeature*>(record);
            layer = r->layer, colour = r->color, type = r->type, width = r->line_width, n = r->number, x = r->x, y = r->y;
        } else {
            auto* r = static_cast<SxfSplineFeature*>(record);
            layer = r->layer, colour = r->color, type = r->type, width = r->line_width, n = r->number, x = r->x, y = r->y;
            open_close = r->open_close;
            extra = " open_close=" + std::to_string(r->open_close);
        }
        if (!FiniteList(n, x, y)) return Fail(kBadNumber, kind);
        if (!Defined(layer, colour, type, width)) return Fail(kUndefined, kind);
        // A spline needs at least four points, while a polyline needs the two FiniteList asks for.
        if (kind == "SPLINE" && (n < 4 || (open_close != 0 && open_close != 1)))
            return Fail(kBadNumber, "SPLINE points or open_close");
        if (g.trace) Trace("FEATURE " + kind + Codes(layer, colour, type, width) + extra + " n=" + std::to_string(n) + " x=" +
              List(n, x) + " y=" + List(n, y));
        SfcRecord rec(kind == "POLYLINE" ? Keyword::Polyline : Keyword::Spline);
        rec.Int(layer).Int(colour).Int(type).Int(width);
        // Only a spline has the open/close field, between the codes and the point count.
        if (kind == "SPLINE") rec.Int(open_close);
        rec.Int(n).LenList(n, x).LenList(n, y);
        return AddFeature(kind, rec);
    }
    if (kind == "CIRCLE") {
        auto* r = static_cast<SxfCircleFeature*>(record);
        if (!Finite({r->center_x, r->center_y, r->radius})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        if (!Positive(r->radius)) return Fail(kBadNumber, "CIRCLE radius");
        if (g.trace) Trace("FEATURE CIRCLE" + Codes(r->layer, r->color, r->type, r->line_width) + " center=" + Num(r->center_x) +
              "," + Num(r->center_y) + " r=" + Num(r->radius));
        return AddFeature(kind, SfcRecord(Keyword::Circle)
                                    .Int(r->layer)
                                    .Int(r->color)
                                    .Int(r->type)
                                    .Int(r->line_width)
                                    .Len(r->center_x)
                                    .Len(r->center_y)
                                    .Len(r->radius));
    }
    if (kind == "ARC") {
        auto* r = static_cast<SxfArcFeature*>(record);
        if (!Finite({r->center_x, r->center_y, r->radius, r->start_angle, r->end_angle})) return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        // Equal start and end angles are refused; 0 and 360 are both accepted and count as
        // different.
        if (!Positive(r->radius) || (r->direction != 0 && r->direction != 1) || !AngleOk(r->start_angle) ||
            !AngleOk(r->end_angle) || r->start_angle == r->end_angle)
            return Fail(kBadNumber, "ARC radius, direction or angles");
        if (g.trace) Trace("FEATURE ARC" + Codes(r->layer, r->color, r->type, r->line_width) + " center=" + Num(r->center_x) + "," +
              Num(r->center_y) + " r=" + Num(r->radius) + " direction=" + std::to_string(r->direction) +
              " angles=" + Num(r->start_angle) + "," + Num(r->end_angle));
        return AddFeature(kind, SfcRecord(Keyword::Arc)
                                    .Int(r->layer)
                                    .Int(r->color)
                                    .Int(r->type)
                                    .Int(r->line_width)
                                    .Len(r->center_x)
                                    .Len(r->center_y)
                                    .Len(r->radius)
                                    .Int(r->direction)
                                    .Ang(r->start_angle)
                                    .Ang(r->end_angle));
    }
    if (kind == "ELLIPSE") {
        auto* r = static_cast<SxfEllipseFeature*>(record);
        if (!Finite({r->center_x, r->center_y, r->radius_x, r->radius_y, r->rotation_angle}))
            return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        if (!Positive(r->radius_x) || !Positive(r->radius_y) || !AngleOk(r->rotation_angle))
            return Fail(kBadNumber, "ELLIPSE radii or rotation");
        if (g.trace) Trace("FEATURE ELLIPSE" + Codes(r->layer, r->color, r->type, r->line_width) + " center=" + Num(r->center_x) +
              "," + Num(r->center_y) + " r=" + Num(r->radius_x) + "," + Num(r->radius_y) +
              " rotation=" + Num(r->rotation_angle));
        return AddFeature(kind, SfcRecord(Keyword::Ellipse)
                                    .Int(r->layer)
                                    .Int(r->color)
                                    .Int(r->type)
                                    .Int(r->line_width)
                                    .Len(r->center_x)
                                    .Len(r->center_y)
                                    .Len(r->radius_x)
                                    .Len(r->radius_y)
                                    .Ang(r->rotation_angle));
    }
    if (kind == "ELLIPSE_ARC") {
        auto* r = static_cast<SxfEllipseArcFeature*>(record);
        if (!Finite({r->center_x, r->center_y, r->radius_x, r->radius_y, r->rotation_angle, r->start_angle,
                     r->end_angle}))
            return Fail(kBadNumber, kind);
        if (!Defined(r->layer, r->color, r->type, r->line_width)) return Fail(kUndefined, kind);
        if (!Positive(r->radius_x) || !Positive(r->radius_y) || (r->direction != 0 && r->direction != 1) ||
            !AngleOk(r->rotation_angle) || !AngleOk(r->start_angle) || !AngleOk(r->end_angle) ||
            r->start_angle == r->end_angle)
            return Fail(kBadNumber, "ELLIPSE_ARC radii, direction or angles");
        if (g.trace) Trace("FEATURE ELLIPSE_ARC" + Codes(r->layer, r->color, r->type, r->line_width) +
              " center=" + Num(r->center_x) + "," + Num(r->center_y) + " r=" + Num(r->radius_x) + "," +
              Num(r->radius_y) + " direction=" + std::to_string(r->direction) + " rotation=" +
              Num(r->rotation_angle) + " angles=" + Num(r->start_angle) + "," + Num(r->end_angle));
        return AddFeature(kind, SfcRecord(Keyword::EllipseArc)
                                    .Int(r->layer)
                                    .Int(r->color)
                                    .Int(r->type)
                                    .Int(r->line_width)
                                    .Len(r->center_x)
                                    .Len(r->center_y)
                                    .Len(r->radius_x)
                                    .Len(r->radius_y)
                                    .Int(r->direction)
                                    .Ang(r->rotation_angle)
                                    .Ang(r->start_angle)
                                    .Ang(r->end_angle));
    }
    if (kind == "TEXT") {
        auto* r = static_cast<SxfTextFeature*>(record);
        std::string text;
        if (!TextOk(r->str, &text)) return Fail(kBadText, kind);
        if (!Finite({r->text_x, r->text_y, r->height, r->width, r->spc, r->angle, r->slant}))
            return Fail(kBadNumber, kind);
        // The font must be one Table has defined, 1..g.fonts.
        if (!Defined(r->layer, r->color, -1, -1) || r->font < 1 || r->font > g.fonts) return Fail(kUndefined, kind);
        if (!Positive(r->height) || !Positive(r->width) || r->spc < 0 || !AngleOk(r->angle) || r->slant < -85 ||
            r->slant > 85 || r->b_pnt < 1 || r->b_pnt > 9 || (r->direction != 1 && r->direction != 2))
            return Fail(kBadNumber, "TEXT size, spacing, angle, slant, anchor or direction");
        if (g.trace) Trace("FEATURE TEXT layer=" + std::to_string(r->layer) + " color=" + std::to_string(r->color) +
              " font=" + std::to_string(r->font) + " str=\"" + text + "\" at=" + Num(r->text_x) + "," +
              Num(r->text_y) + " size=" + Num(r->height) + "," + Num(r->width) + " spc=" + Num(r->spc) +
              " angle=" + Num(r->angle) + " slant=" + Num(r->slant) + " b_pnt=" + std::to_string(r->b_pnt) +
              " direction=" + std::to_string(r->direction));
        return AddFeature(kind, SfcRecord(Keyword::TextString)
                                    .Int(r->layer)
                                    .Int(r->color)
                                    .Int(r->font)
                                    .Str(text)
                                    .Len(r->text_x)
                                    .Len(r->text_y)
                                    .Len(r->height)
                                    .Len(r->width)
                                    .Len(r->spc)
                                    .Ang(r->angle)
                                    .Ang(r->slant)
                                    .Int(r->b_pnt)
                                    .Int(r->direction));
    }
    if (kind == "SFIG_LOCATE") {
        auto* r = static_cast<SxfFigureLocateFeature*>(record);
        std::string name;
        if (!TextOk(r->name, &name)) return Fail(kBadText, kind);
        if (!Finite({r->x, r->y, r->angle, r->ratio_x, r->ratio_y})) return Fail(kBadNumber, kind);
        // Only figures already defined can be found, so a figure cannot be placed before its
        // definition.
        auto figure = g.figure_index.find(name);
        // Also refused: placing a figure inside its own open definition, or a layer outside
        // 0..g.layers. Unlike other features, layer 0 passes here.
        if (figure == g.figure_index.end() || (g.current && g.current->kind > 0 && g.current->figure == figure->second) ||
            r->layer < 0 || r->layer > g.layers)
            return Fail(kUndefined, "figure \"" + name + "\" placed before it is defined");
        if (!AngleOk(r->angle) || !Positive(r->ratio_x) || !Positive(r->ratio_y))
            return Fail(kBadNumber, kind + " angle or ratios");
        sxflib::Figure& placed = g.d.figures[static_cast<size_t>(figure->second)];
        int kind_placed = placed.kind;
        // -2 stands for no open assembly. Kind 4 may be placed in any assembly of kind 0 or more,
        // kind 3 only in kinds 0..3, and kinds 1 and 2 only in kind 0. For example, a kind-3
        // figure inside a kind-4 figure is refused, and no figure may be placed inside a composite
        // curve.
        int container = g.current ? g.current->kind : -2;
        bool allowed = kind_placed == 4 ? container >= 0
                       : kind_placed == 3 ? container >= 0 && container <= 3
                                          : container == 0;
        if (!allowed) return Fail(kBadOrder, "figure \"" + name + "\" placed where its kind is not allowed");
        // Only kind-4 figures may be placed more than once.
        if (kind_placed != 4 && placed.placements > 0) return Fail(kBadOrder, "figure \"" + name + "\" placed twice");
        // A kind-3 figure may be placed only as given: at the origin, unrotated and at scale 1.
        if (kind_placed == 3 && (r->x != 0 || r->y != 0 || r->angle != 0 || r->ratio_x != 1 || r->ratio_y != 1))
            return Fail(kBadOrder, "group \"" + name + "\" placed with a transformation");
        if (g.trace) Trace("FEATURE SFIG_LOCATE layer=" + std::to_string(r->layer) + " name=\"" + name + "\" at=" + Num(r->x) +
              "," + Num(r->y) + " angle=" + Num(r->angle) + " ratio=" + Num(r->ratio_x) + "," + Num(r->ratio_y));
        ++placed.placements;
        // The figure's index goes in as `places`; DropEmpty follows it to drop placements of
        // figures it leaves out.
        return AddFeature(kind,
                          SfcRecord(Keyword::SfigLocate)
                              .Int(r->layer)
                              .Str(name)
                              .Len(r->x)
                              .Len(r->y)
                              .Ang(r->angle)
                              .Ang(r->ratio_x)
                              .Ang(r->ratio_y),
                          figure->second);
    }
    if (kind == "FILL_AREA_STYLE_COLOUR") {
        auto* r = static_cast<SxfCompositeCurveFeature*>(record);
        // In this record, a is the layer, b the colour, c the outer curve and d the hole count.
        // Layer and colour must be defined and not 0.
        if (!Defined(r->a, r->b, -1, -1) || r->a == 0 || r->b == 0) return Fail(kUndefined, kind);
        std::vector<int> curves;
        if (int e = FillCurves(kind, r->c, r->d, r->in_id, &curves)) return e;
        if (g.trace) Trace("FEATURE FILL_AREA_STYLE_COLOUR layer=" + std::to_string(r->a) + " color=" + std::to_string(r->b) +
              " out=" + std::to_string(r->c) + " holes=" + std::to_string(r->d));
        // The record itself holds only layer and colour; AddFeature appends the curve list.
        return AddFeature(kind, SfcRecord(Keyword::FillColour).Int(r->a).Int(r->b), -1, &curves);
    }
    // Every other name, including unknown ones, is handled by DimensionFeature.
    return DimensionFeature(kind, record);
}

// ---- the file -----------------------------------------------------------------------

// Leaves out what a reader would refuse: empty curves and figures (and the
// placements of a figure left out), then figures that nothing places. Nothing
// moves: members and groups left out are marked.
void DropEmpty() {
    sxflib::Drawing& d = g.d;
    // Dropped figures are indexed by figure number, and dropped curves by curve code; index 0
    // stays unused because curve codes start at 1.
    std::vector<bool> dropped(d.figures.size(), false);
    std::vector<bool> dropped_curves(static_cast<size_t>(g.curves) + 1, false);
    // Marks the placements, within a group, of figures already dropped.
    auto unplace = [&](Group& group) {
        for (size_t i = group.first; i < group.end; ++i) {
            Member& m = d.members[i];
            if (m.dropped || m.places < 0 || !dropped[static_cast<size_t>(m.places)]) continue;
            Log("placement of figure \"" + d.figures[static_cast<size_t>(m.places)].name + "\" left out with the figure");
            m.dropped = true;
        }
    };
    // A group is live while any of its members is still kept.
    auto live = [&](const Group& group) {
        for (size_t i = group.first; i < group.end; ++i) {
            if (!d.members[i].dropped) return true;
        }
        return false;
    };
    for (const Group& group : d.groups) {
        // A curve counts as empty only if it never got a member; curves can hold no fills or
        // placements, so none of their members is dropped later.
        if (group.kind < 0 && group.first == group.end) dropped_curves[static_cast<size_t>(group.code)] = true;
    }
    auto unfill = [&](Group& group) {
        for (size_t i = group.first; i < group.end; ++i) {
            Member& m = d.members[i];
            if (m.dropped || !m.fill) continue;
            bool gone = false;
            // A fill goes if any curve it names, outer or hole, is empty.
            for (int c : RecordView(m.rec).Curves()) gone = gone || dropped_curves[static_cast<size_t>(c)];
            if (gone) {
                Log("fill left out with its empty composite curve");
                m.dropped = true;
            }
        }
    };
    // Fills go first, so a figure whose only members were such fills is found empty in the loop
    // below.
    for (Group& group : d.groups) unfill(group);
    if (d.sheet) unfill(*d.sheet);
    // One forward pass is enough because a figure is always defined before any group that places
    // it. For example, if empty figure A is dropped and figure B held only a placement of A, then
    // B's placement is marked here and B is dropped as well.
    for (Group& group : d.groups) {
        unplace(group);
        if (live(group)) continue;
        if (group.kind < 0) {
            Log("empty composite curve " + std::to_string(group.code) + " left out");
        } else {
            Log("empty composite figure \"" + d.figures[static_cast<size_t>(group.figure)].name + "\" left out");
            dropped[static_cast<size_t>(group.figure)] = true;
        }
        group.dropped = true;
    }
    // The sheet is never dropped; only its placements of dropped figures are marked.
    if (d.sheet) unplace(*d.sheet);
    // A container comes after the figures it places, so walking backwards
    // sees every placement that goes away with an unplaced container.
    std::vector<int> placed(d.figures.size(), 0);
    // Adds `step` to the count of every figure a group places through a kept member.
    auto count = [&](const Group& group, int step) {
        for (size_t i = group.first; i < group.end; ++i) {
            const Member& m = d.members[i];
            if (!m.dropped && m.places >= 0) placed[static_cast<size_t>(m.places)] += step;
        }
    };
    // Counts the placements held by kept groups and by the sheet.
    for (const Group& group : d.groups) {
        if (!group.dropped) count(group, 1);
    }
    if (d.sheet) count(*d.sheet, 1);
    // For example, if figure A is placed only in figure B and B is placed nowhere, B is dropped
    // first and count(B, -1) takes A's count to 0. A, earlier in the list, is reached later in
    // this reverse walk and dropped too.
    for (auto it = d.groups.rbegin(); it != d.groups.rend(); ++it) {
        // Curves are passed over, and so is any group whose kind is not above 0.
        if (it->dropped || it->kind <= 0 || placed[static_cast<size_t>(it->figure)] > 0) continue;
        Log("composite figure \"" + d.figures[static_cast<size_t>(it->figure)].name + "\" is placed nowhere and left out");
        count(*it, -1);
        it->dropped = true;
    }
}

// The fields are written without zero padding, so a one-digit month or hour stays one digit.
std::string Stamp(const SYSTEMTIME& t) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%d-%d-%dT%d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return buf;
}

// A path in UTF-8 (typed in a terminal) is split at its last separator byte,
// which in UTF-8 is always a character of its own; any other as CP932.
std::string BareName(const std::string& path) {
    // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is
    // kept.
    if (sxflib::IsUtf8Text(path)) return path.substr(path.find_last_of("/\\") + 1);
    return std::string(win::FileNamePart(path));
}

#ifndef SXFLIB_AP202
// The whole SFC file: header, tables, curves, figures, the sheet.
void WriteSfc(sxflib::Sink& out, std::map<std::string, int>* kinds) {
    // Reads only the drawing that DropEmpty has already marked.
    const sxflib::Drawing& d = g.d;
    out.Put(sxflib::ExchangeHeader(d, "feature_mode"));
    // Fills name curves by their ordinal among the curves the file holds.
    std::vector<int> ordinal(static_cast<size_t>(g.curves) + 1, 0);
    int curves = 0;
    // For example, with curves 1, 2 and 3 and curve 2 dropped, code 1 becomes ordinal 1 and code 3
    // becomes ordinal 2.
    for (const Group& group : d.groups) {
        if (group.kind < 0 && !group.dropped) ordinal[static_cast<size_t>(group.code)] = ++curves;
    }
    // Counts the written records per keyword, for the summary in the log.
    std::vector<int> by_keyword(sxflib::kKeywords, 0);
    // Instance numbers go up in steps of 10: #10, #20, and so on.
    int id = 0;
    auto block = [&](const char* rec) {
        const RecordView r(rec);
        id += 10;
        out.Put("\r\n/*SXF\r\n#");
        out.Int(id);
        out.Put(" = ");
        sxflib::PutSfcBody(out, r);
        // A last field of kind 'C' is the curve list that AddFeature appended. It is written as
        // the outer curve's ordinal, the hole count n−1 and the holes' ordinals. For example,
        // curves {3, 1} with 3→2 and 1→1 write ,'2','1','(1)').
        if (r.Kind(r.Count() - 1) == 'C') {  // a fill: its curves follow
            const size_t c = r.Count() - 1, n = r.ListSize(c);
            out.Put(",'");
            out.Int(ordinal[static_cast<size_t>(r.Integer(c, 0))]);
            out.Put("','");
            out.Int(static_cast<long long>(n) - 1);
            out.Put("','(");
            for (size_t i = 1; i < n; ++i) {
                if (i > 1) out.Put(',');
                out.Int(ordinal[static_cast<size_t>(r.Integer(c, i))]);
            }
            out.Put(")')");
        } else {
            out.Put(')');
        }
        out.Put("\r\nSXF*/\r\n");
        ++by_keyword[static_cast<size_t>(r.GetKeyword())];
    };
    // A group's kept members are written before its own record, so each assembly follows the
    // features it holds.
    auto members = [&](const Group& group) {
        for (size_t i = group.first; i < group.end; ++i) {
            if (!d.members[i].dropped) block(d.members[i].rec);
        }
        block(group.rec);
    };
    for (const char* t : d.tables) block(t);
    // Pass 0 writes the kept curves and pass 1 the kept figures, each in definition order, so
    // fills and placements come after what they refer to.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Group& group : d.groups) {
            if (!group.dropped && (group.kind < 0) == (pass == 0)) members(group);
        }
    }
    // The sheet comes last; a run without a sheet still gets the trailer.
    if (d.sheet) members(*d.sheet);
    out.Put("ENDSEC;\r\nEND-ISO-10303-21;\r\n");
    // Only keywords that were actually written appear in the summary.
    for (int k = 0; k < sxflib::kKeywords; ++k) {
        if (by_keyword[static_cast<size_t>(k)] > 0)
            (*kinds)[std::string(sxflib::KeywordText(static_cast<Keyword>(k)))] = by_keyword[static_cast<size_t>(k)];
    }
}
#endif  // SXFLIB_AP202

// Closes the trace and the log, then discards the whole run, drawing included. Open calls it too,
// so opening twice without a close throws away the first run.
void CloseFiles() {
    if (g.trace) std::fclose(g.trace);
    if (g.log) std::fclose(g.log);
    g = State{};
}

}  // namespace

extern "C" {

int SXF_OPEN_NAME(char* file, int mode, double tolerance, double angle_tolerance, double division, int level,
                  int format, char* author, char* organization, char* application, char* fourth) {
    bool throws = false;
    // The fault is read before anything else; "open=throw" throws before the previous run is
    // cleared or a log is opened.
    int fault = FaultFor("open", &throws);
    if (throws) throw std::runtime_error("open failed in the stand-in library");
    // Whatever an earlier open collected is discarded here.
    CloseFiles();
    // The log is truncated at every open; if it cannot be created, Log silently writes nothing.
    g.log = std::fopen(kLogName, "wb");
    Log(std::string("SXF stand-in library (") + kFormatName + ")");
    // A refused open leaves g.open false, so every later call fails with kNotOpen.
    if (fault != 0) return Fail(fault, "open refused");
    char* fields[4] = {author, organization, application, fourth};
    for (int i = 0; i < 4; ++i) {
        // All four header texts must be present and pass TextOk; the first bad one refuses the
        // open.
        if (!fields[i] || !TextOk(fields[i], &g.texts[i])) return Fail(kBadText, "header text");
    }
    if (!file || !*file) return Fail(kCannotCreate, "no file name");
    if (!Finite({tolerance, angle_tolerance, division})) return Fail(kBadNumber, "tolerances");
    // The output is created now, so that an unwritable destination is refused
    // at open; its content is written at close.
    FILE* out = win::OpenFile(file, "wb");
    // Nothing is open yet, so a later close reports kNotOpen.
    if (!out) return Fail(kCannotCreate, std::string("cannot create ") + file);
    // An empty file stays behind until close writes its content over it.
    std::fclose(out);
    // Tracing is on only when the variable names a non-empty path; if that file cannot be created,
    // the trace stays off.
    if (const char* trace = std::getenv("KARVO_SXFLIB_TRACE"); trace && *trace) g.trace = std::fopen(trace, "wb");
    // Set only now, after every check, so a refused open leaves the library closed.
    g.open = true;
    g.file = file;
    g.opened = win::Now();
    Log(std::string("open ") + file);
    if (g.trace) Trace(std::string("SXF-STANDIN ") + kFormatName);
    // The fourth header text is not traced.
    if (g.trace) Trace("OPEN mode=" + std::to_string(mode) + " tolerance=" + Num(tolerance) + " angle_tolerance=" +
          Num(angle_tolerance) + " division=" + Num(division) + " level=" + std::to_string(level) +
          " format=" + std::to_string(format) + " author=\"" + g.texts[0] + "\" organization=\"" + g.texts[1] +
          "\" application=\"" + g.texts[2] + "\"");
    return 0;
}

int SXF_CLOSE_NAME() {
    if (!g.open) return Fail(kNotOpen, "close without open");
    // The close fault is read now but applied only after the file is written, so the output exists
    // and the result is then replaced.
    int fault = FaultFor("close", nullptr);
    if (g.trace) Trace("CLOSE");
    int result = 0;
    // The file is still written without a sheet; only the log notes it.
    if (!g.d.sheet) Log("no sheet was written");
    // Empty curves and figures must be marked before either writer walks the drawing.
    DropEmpty();
    g.d.file_name = BareName(g.file);
    g.d.stamp = Stamp(g.opened);
    g.d.author = g.texts[0];
    g.d.organization = g.texts[1];
    g.d.application = g.texts[2];
    // Installs a disk-full plan scoped to this output path, so writes to the output fail while the
    // formatting goes on.
    if (FaultFor("write", nullptr) != 0) {  // a full disk under the output, for the program's tests
        win::FaultPlan full;
        full.disk_full = true;
        full.scope = g.file;
        win::SetFaultPlan(full);
    }
    // The file is written as it is formatted; a write that fails ends the
    // writing, and the formatting goes on to count what the log reports.
    std::map<std::string, int> kinds;
    // Filled in only by the P21 writer, for the closing log line.
    [[maybe_unused]] int instances = 0;  // of the P21 form
    win::File out;
    // If the create fails, ok is false but the writer still runs, so the log summary is complete.
    bool ok = out.Open(g.file, win::File::Mode::Create);
    {
        // The sink is scoped so that it is finished before the file is closed. Finish is called
        // first, so it runs even when ok is already false.
        sxflib::Sink sink(out);
#ifdef SXFLIB_AP202
        sxflib::WriteP21(g.d, sink, &kinds, &instances);
#else
        WriteSfc(sink, &kinds);
#endif
        ok = sink.Finish() && ok;
    }
    // Close is called first, so the file is closed whatever ok holds.
    ok = out.Close() && ok;
    int records = 0;
    // One log line per record kind, then the total.
    for (const auto& [kind, n] : kinds) {
        Log("  " + kind + ": " + std::to_string(n));
        records += n;
    }
    Log("close: " + std::to_string(records) + " records");
#ifdef SXFLIB_AP202
    Log("close: " + std::to_string(instances) + " entity instances");
#endif
    // On any failed write the file is removed, ignoring any error from the removal, and the fatal
    // write code is returned.
    if (!ok) {
        std::error_code ec;
        fs::remove(win::MapPath(g.file), ec);  // a half-written file is no SFC file
        result = Fail(kSxfFatalWrite, "write failed, " + g.file + " removed");
    }
    // A close fault applies only when the write succeeded; a failed write keeps the fatal code.
    if (result == 0 && fault != 0) result = Fail(fault, "close refused");
    // Runs on every path after the open check, so the library is closed afterwards whatever the
    // result.
    CloseFiles();
    return result;
}

// Checks run in a fixed order: open, then record, then an injected fault, then Table itself.
int SXF_ENTRY(SXFwrite_table)(int type, void* record) {
    if (!g.open) return Fail(kNotOpen, "table before open");
    if (!record) return Fail(kNoRecord, "table without record");
    if (int fault = FaultFor("table", nullptr)) return Fail(fault, "table refused");
    return Table(type, record);
}

// Same order as for tables: open, record, injected fault, then Assembly.
int SXF_ENTRY(SXFwrite_assembly_name)(int type, void* record) {
    if (!g.open) return Fail(kNotOpen, "assembly before open");
    if (!record) return Fail(kNoRecord, "assembly without record");
    if (int fault = FaultFor("assembly", nullptr)) return Fail(fault, "assembly refused");
    // Composite-figure definitions alone (drawing groups and parts, not sub-figures).
    if (type == SXF_ASSEMBLY_FIGURE && static_cast<SxfFigureRecord*>(record)->flag >= 3) {
        // Only figure definitions of kind 3 or 4 can be refused this way, and only after the
        // general assembly fault has been checked.
        if (int fault = FaultFor("figure", nullptr)) return Fail(fault, "figure refused");
    }
    return Assembly(type, record);
}

// The name is copied into a std::string, so both the kind tests and the trace see it up to its
// NUL.
int SXF_ENTRY(SXFwrite_next_feature)(char* name, void* record) {
    if (!g.open) return Fail(kNotOpen, "feature before open");
    if (!record || !name) return Fail(kNoRecord, "feature without record");
    if (int fault = FaultFor("feature", nullptr)) return Fail(fault, "feature refused");
    return Feature(name, record);
}

// Reading, message and deleting entries: present as the binding requires, not used.
int SXF_ENTRY(SXFread_table)(int, void*, int*) { return kNotOpen; }
// The reading entries do nothing and always report kNotOpen, even while an output is open.
int SXF_ENTRY(SXFread_assembly_name)(int, void**, int*) { return kNotOpen; }
int SXF_ENTRY(SXFread_next_feature)(char*, void**, int*) { return kNotOpen; }
// These return 0 without reading or writing their arguments.
int SXF_ENTRY(SXFPopMsg)(char**, int*, char**) { return 0; }
int SXF_ENTRY(SXFdelete_assembly)(int, void**) { return 0; }
#ifndef SXFLIB_OMIT_DELETE_FEATURE
// Left out of the build when SXFLIB_OMIT_DELETE_FEATURE is defined.
int SXF_ENTRY(SXFdelete_feature)(char*, void**) { return 0; }
#endif

}  // extern "C"
