// The P21 form of a drawing: the exchange-structure header in AP202 mode and
// one DATA section of entity instances (units, styles, geometry, annotation
// occurrences, sub-figures and their placements, the sheet, the layers).
// Ids run from 10 by 10; forward references do not occur, every instance is
// reached from the sheet, its usage, its size, a layer or an invisibility set.
// What each feature becomes is described in host/sxflib/FORMAT.md.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "drawing.h"

namespace sxflib {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kColourNames[] = {"black",     "red",      "green",     "blue",     "yellow",   "magenta",
                                        "cyan",      "white",    "deeppink",  "brown",    "orange",   "lightgreen",
                                        "lightblue", "lavender", "lightgray", "darkgray"};
constexpr int kColourRgb[16][3] = {{0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
                                   {255, 255, 0},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
                                   {192, 0, 128},   {192, 128, 64},  {255, 128, 0},   {128, 192, 128},
                                   {0, 128, 255},   {128, 64, 255},  {192, 192, 192}, {128, 128, 128}};
constexpr double kWidths[] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
constexpr const char* kMarkers[] = {"asterisk", "circle", "dot", "plus", "square", "triangle", "x"};
constexpr const char* kArrows[] = {"blanked arrow", "blanked box",     "blanked dot", "dimension origin",
                                   "filled box",    "filled arrow",    "filled dot",  "integral symbol",
                                   "open arrow",    "slash",           "unfilled arrow"};
constexpr const char* kFigurePrefix[] = {"", "$$SXF_FM_", "$$SXF_FG_", "$$SXF_G_", "$$SXF_P_"};
constexpr const char* kSheetSizeNames[] = {"A0", "A1", "A2", "A3", "A4"};

std::string F(double v) {  // a length
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    return s == "-0.000000" ? "0.000000" : s;
}
std::string Fr(double v) {  // an angle in radians, a direction component or a ratio
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.14f", v);
    std::string s = buf;
    return s == "-0.00000000000000" ? "0.00000000000000" : s;
}
std::string Rad(double degrees) { return Fr(degrees * kPi / 180); }
std::string Q(const std::string& cp932) { return "'" + HeaderString(cp932) + "'"; }
std::string Ref(int id) { return "#" + std::to_string(id); }
std::string Refs(const std::vector<int>& ids) {
    std::string s = "(";
    for (size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + Ref(ids[i]);
    return s + ")";
}

class Writer {
public:
    explicit Writer(const Drawing& d) : d_(d) {}
    std::string Run(std::map<std::string, int>* kinds, int* instances);

private:
    int Add(const std::string& body) {
        id_ += 10;
        out_ += "#" + std::to_string(id_) + "=" + body + ";\r\n";
        return id_;
    }
    int Point(double x, double y) { return Add("CARTESIAN_POINT(' ',(" + F(x) + "," + F(y) + "))"); }
    int Direction(double degrees) {
        double a = degrees * kPi / 180;
        return Add("DIRECTION(' ',(" + Fr(std::cos(a)) + "," + Fr(std::sin(a)) + "))");
    }
    int Axis(double x, double y, double degrees) {
        int p = Point(x, y);
        int dir = Direction(degrees);
        return Add("AXIS2_PLACEMENT_2D(' '," + Ref(p) + "," + Ref(dir) + ")");
    }
    int Colour(int code);
    int LineType(int code);
    int Width(int code);
    int Font(int code);
    int CurveStyle(int colour, int type, int width);
    int SymbolStyle(int colour);
    int CurveOccurrence(int style, int item) {
        return Add("(ANNOTATION_CURVE_OCCURRENCE() ANNOTATION_OCCURRENCE() DRAUGHTING_ANNOTATION_OCCURRENCE() "
                   "GEOMETRIC_REPRESENTATION_ITEM() REPRESENTATION_ITEM(' ') STYLED_ITEM((" +
                   Ref(style) + ")," + Ref(item) + "))");
    }
    int Polyline(const std::vector<double>& x, const std::vector<double>& y) {
        std::vector<int> pts;
        for (size_t i = 0; i < x.size() && i < y.size(); ++i) pts.push_back(Point(x[i], y[i]));
        return Add("POLYLINE(' '," + Refs(pts) + ")");
    }
    int Segment(double x1, double y1, double x2, double y2) { return Polyline({x1, x2}, {y1, y2}); }
    int Circle(double cx, double cy, double r) {
        int c = Point(cx, cy);
        int ax = Add("AXIS2_PLACEMENT_2D(' '," + Ref(c) + ",$)");
        return Add("CIRCLE(' '," + Ref(ax) + "," + F(r) + ")");
    }
    int Trimmed(int basis, double start, double end, bool ccw) {
        return Add("TRIMMED_CURVE(' '," + Ref(basis) + ",(PARAMETER_VALUE(" + Rad(start) + ")),(PARAMETER_VALUE(" +
                   Rad(end) + "))," + (ccw ? ".T." : ".F.") + ",.PARAMETER.)");
    }
    int Ellipse(double cx, double cy, double rx, double ry, double rotation) {
        int ax = Axis(cx, cy, rotation);
        return Add("ELLIPSE(' '," + Ref(ax) + "," + F(rx) + "," + F(ry) + ")");
    }
    int Geometry(const SfcRecord& r);  // the curve of a curve feature, unstyled
    int Text(int colour, int font, const std::string& str, double x, double y, double h, double w, double spc,
             double angle, double slant, int b_pnt, int direct, const std::string& name);
    int TextBlock(const SfcRecord& r, size_t at, int colour, const std::string& name) {
        return Text(colour, r.I(at + 1), r.S(at + 2), r.D(at + 3), r.D(at + 4), r.D(at + 5), r.D(at + 6),
                    r.D(at + 7), r.D(at + 8), r.D(at + 9), r.I(at + 10), r.I(at + 11), name);
    }
    int Terminator(const SfcRecord& r, size_t at, int colour, int curve, const char* role, bool leader);
    int Projection(const SfcRecord& r, size_t at, int style, int k);
    int Fill(const SfcRecord& r, const std::vector<int>& curves);
    int Feature(const Member& m);  // an occurrence or callout, 0 when nothing is written
    void Tables();

    const Drawing& d_;
    std::string out_;
    int id_ = 0;
    int length_unit_ = 0, context_ = 0, origin_ = 0, source_ = 0;
    std::map<int, std::string> layer_names_;
    std::map<int, int> layer_flags_;
    std::map<int, const SfcRecord*> colours_, line_types_, widths_, fonts_;
    std::map<int, int> colour_ids_, line_type_ids_, width_ids_, font_ids_, symbol_styles_;
    std::map<std::tuple<int, int, int>, int> curve_styles_;
    std::map<int, std::vector<int>> layer_items_;  // layer code -> occurrences (0: placements without a layer)
    std::vector<int> hidden_;
    std::map<std::string, int> curve_ids_;   // composite curve call code -> COMPOSITE_CURVE
    std::map<std::string, int> figure_maps_;  // figure name -> SYMBOL_REPRESENTATION_MAP
    std::map<std::string, int> figure_kinds_;
};

void Writer::Tables() {
    int layers = 0, user_colours = 0, user_types = 0, user_widths = 0, fonts = 0;
    for (const SfcRecord& t : d_.tables) {
        const std::string& k = t.Keyword();
        if (k == "layer_feature") {
            layer_names_[++layers] = t.S(0);
            layer_flags_[layers] = t.I(1);
        } else if (k == "pre_defined_colour_feature") {
            for (int i = 0; i < 16; ++i) {
                if (t.S(0) == kColourNames[i]) colours_[i + 1] = &t;
            }
        } else if (k == "user_defined_colour_feature") {
            colours_[17 + user_colours++] = &t;
        } else if (k == "pre_defined_font_feature") {
            static const char* names[] = {"continuous", "dashed", "dashed spaced", "long dashed dotted",
                                          "long dashed double-dotted", "long dashed triplicate-dotted", "dotted",
                                          "chain", "chain double dash", "dashed dotted", "double-dashed dotted",
                                          "dashed double-dotted", "double-dashed double-dotted",
                                          "dashed triplicate-dotted", "double-dashed triplicate-dotted"};
            for (int i = 0; i < 15; ++i) {
                if (t.S(0) == names[i]) line_types_[i + 1] = &t;
            }
        } else if (k == "user_defined_font_feature") {
            line_types_[17 + user_types++] = &t;
        } else if (k == "width_feature") {
            int code = 0;
            for (int i = 0; i < 9; ++i) {
                if (std::fabs(t.D(0) - kWidths[i]) < 1e-6) code = i + 1;
            }
            widths_[code ? code : 11 + user_widths++] = &t;
        } else if (k == "text_font_feature") {
            fonts_[++fonts] = &t;
        }
    }
}

int Writer::Colour(int code) {
    if (auto it = colour_ids_.find(code); it != colour_ids_.end()) return it->second;
    int id;
    if (code >= 1 && code <= 8) {
        id = Add(std::string("DRAUGHTING_PRE_DEFINED_COLOUR('") + kColourNames[code - 1] + "')");
    } else if (code >= 9 && code <= 16) {
        const int* rgb = kColourRgb[code - 1];
        id = Add(std::string("COLOUR_RGB('$$SXF_") + kColourNames[code - 1] + "'," + F(rgb[0] / 255.0) + "," +
                 F(rgb[1] / 255.0) + "," + F(rgb[2] / 255.0) + ")");
    } else {
        const SfcRecord* t = colours_.count(code) ? colours_[code] : nullptr;
        int r = t ? t->I(0) : 0, g = t ? t->I(1) : 0, b = t ? t->I(2) : 0;
        id = Add("COLOUR_RGB(''," + F(r / 255.0) + "," + F(g / 255.0) + "," + F(b / 255.0) + ")");
    }
    return colour_ids_[code] = id;
}

int Writer::LineType(int code) {
    if (auto it = line_type_ids_.find(code); it != line_type_ids_.end()) return it->second;
    const SfcRecord* t = line_types_.count(code) ? line_types_[code] : nullptr;
    int id;
    if (t && t->Keyword() == "user_defined_font_feature") {
        const std::vector<double>& p = t->Args().at(2).reals;
        std::vector<int> patterns;
        for (size_t i = 0; i + 1 < p.size(); i += 2)
            patterns.push_back(Add("CURVE_STYLE_FONT_PATTERN(" + F(p[i]) + "," + F(p[i + 1]) + ")"));
        id = Add("CURVE_STYLE_FONT(" + Q(t->S(0)) + "," + Refs(patterns) + ")");
    } else {
        id = Add("DRAUGHTING_PRE_DEFINED_CURVE_FONT(" + Q(t ? t->S(0) : "continuous") + ")");
    }
    return line_type_ids_[code] = id;
}

int Writer::Width(int code) {
    if (auto it = width_ids_.find(code); it != width_ids_.end()) return it->second;
    double w = widths_.count(code) ? widths_[code]->D(0) : code >= 1 && code <= 9 ? kWidths[code - 1] : 0.13;
    return width_ids_[code] =
               Add("LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(" + F(w) + ")," + Ref(length_unit_) + ")");
}

int Writer::Font(int code) {
    if (auto it = font_ids_.find(code); it != font_ids_.end()) return it->second;
    if (!source_) source_ = Add("EXTERNAL_SOURCE(IDENTIFIER('scadec'))");
    std::string name = fonts_.count(code) ? fonts_[code]->S(0) : "";
    return font_ids_[code] = Add("EXTERNALLY_DEFINED_TEXT_FONT(IDENTIFIER(" + Q(name) + ")," + Ref(source_) + ")");
}

int Writer::CurveStyle(int colour, int type, int width) {
    auto key = std::make_tuple(colour, type, width);
    if (auto it = curve_styles_.find(key); it != curve_styles_.end()) return it->second;
    int font = LineType(type), w = Width(width), c = Colour(colour);
    int style = Add("CURVE_STYLE(' '," + Ref(font) + "," + Ref(w) + "," + Ref(c) + ")");
    return curve_styles_[key] = Add("PRESENTATION_STYLE_ASSIGNMENT((" + Ref(style) + "))");
}

int Writer::SymbolStyle(int colour) {
    if (auto it = symbol_styles_.find(colour); it != symbol_styles_.end()) return it->second;
    int c = Colour(colour);
    int sc = Add("SYMBOL_COLOUR(" + Ref(c) + ")");
    int ss = Add("SYMBOL_STYLE(' '," + Ref(sc) + ")");
    return symbol_styles_[colour] = Add("PRESENTATION_STYLE_ASSIGNMENT((" + Ref(ss) + "))");
}

int Writer::Geometry(const SfcRecord& r) {
    const std::string& k = r.Keyword();
    const auto& a = r.Args();
    if (k == "line_feature") {
        int p1 = Point(r.D(4), r.D(5)), p2 = Point(r.D(6), r.D(7));
        int dir = Add("DIRECTION(' ',(" + F(r.D(6) - r.D(4)) + "," + F(r.D(7) - r.D(5)) + "))");
        int vec = Add("VECTOR(' '," + Ref(dir) + ",1.000000)");
        int line = Add("LINE(' '," + Ref(p1) + "," + Ref(vec) + ")");
        return Add("TRIMMED_CURVE(' '," + Ref(line) + ",(" + Ref(p1) + "),(" + Ref(p2) + "),.T.,.CARTESIAN.)");
    }
    if (k == "polyline_feature") return Polyline(a.at(5).reals, a.at(6).reals);
    if (k == "circle_feature") return Circle(r.D(4), r.D(5), r.D(6));
    if (k == "arc_feature") return Trimmed(Circle(r.D(4), r.D(5), r.D(6)), r.D(8), r.D(9), r.I(7) == 0);
    if (k == "ellipse_feature") return Ellipse(r.D(4), r.D(5), r.D(6), r.D(7), r.D(8));
    if (k == "ellipse_arc_feature")
        return Trimmed(Ellipse(r.D(4), r.D(5), r.D(6), r.D(7), r.D(9)), r.D(10), r.D(11), r.I(8) == 0);
    if (k == "spline_feature") {
        std::vector<int> pts;
        for (size_t i = 0; i < a.at(6).reals.size() && i < a.at(7).reals.size(); ++i)
            pts.push_back(Point(a.at(6).reals[i], a.at(7).reals[i]));
        return Add("BEZIER_CURVE(' ',3," + Refs(pts) + ",.UNSPECIFIED.," + (r.I(4) == 0 ? ".T." : ".F.") + ",.F.)");
    }
    return 0;
}

int Writer::Text(int colour, int font, const std::string& str, double x, double y, double h, double w, double spc,
                 double angle, double slant, int b_pnt, int direct, const std::string& name) {
    static const char* rows[] = {"baseline", "middleline", "topline"};
    static const char* cols[] = {"left", "centre", "right"};
    int b = (b_pnt >= 1 && b_pnt <= 9 ? b_pnt : 1) - 1;
    std::string alignment = std::string(rows[b / 3]) + " " + cols[b % 3];
    int f = Font(font);
    int extent = Add("PLANAR_EXTENT(' '," + F(w) + "," + F(h) + ")");
    int ax = Axis(x, y, angle);
    int literal = Add("TEXT_LITERAL_WITH_EXTENT(" + Q(name.empty() ? "$$SXF_" + alignment : name) + "," + Q(str) +
                      "," + Ref(ax) + ",'" + alignment + "'," + (direct == 2 ? ".DOWN." : ".RIGHT.") + "," +
                      Ref(f) + "," + Ref(extent) + ")");
    int c = Colour(colour);
    int tsf = Add("TEXT_STYLE_FOR_DEFINED_FONT(" + Ref(c) + ")");
    int ts = Add("(TEXT_STYLE(' '," + Ref(tsf) + ") TEXT_STYLE_WITH_BOX_CHARACTERISTICS((BOX_HEIGHT(" + F(h) +
                 "),BOX_WIDTH(" + F(0.8 * h) + "),BOX_SLANT_ANGLE(" + Rad(slant) + "),BOX_ROTATE_ANGLE(" +
                 Rad(angle) + "))) TEXT_STYLE_WITH_SPACING(LENGTH_MEASURE(" + F(spc) + ")))");
    int psa = Add("PRESENTATION_STYLE_ASSIGNMENT((" + Ref(ts) + "))");
    return Add("(ANNOTATION_OCCURRENCE() ANNOTATION_TEXT_OCCURRENCE() DRAUGHTING_ANNOTATION_OCCURRENCE() "
               "GEOMETRIC_REPRESENTATION_ITEM() REPRESENTATION_ITEM(' ') STYLED_ITEM((" +
               Ref(psa) + ")," + Ref(literal) + "))");
}

// An arrow block (code, in/out, x, y, scale) as a terminator of `curve`; 0
// when the arrow is absent (in/out 0).
int Writer::Terminator(const SfcRecord& r, size_t at, int colour, int curve, const char* role, bool leader) {
    int code = r.I(at);
    if (!leader && r.I(at + 1) == 0) return 0;
    if (code < 1 || code > 11) return 0;
    int symbol = Add(std::string("PRE_DEFINED_TERMINATOR_SYMBOL('") + kArrows[code - 1] + "')");
    int ax = Axis(r.D(at + 2), r.D(at + 3), 0);
    double scale = r.D(at + 4);
    int target = Add("SYMBOL_TARGET(' '," + Ref(ax) + "," + Fr(scale) + "," + Fr(scale) + ")");
    std::string way = leader ? "leader" : r.I(at + 1) == 1 ? "outward" : "inward";
    int defined = Add("DEFINED_SYMBOL('" + way + "'," + Ref(symbol) + "," + Ref(target) + ")");
    int style = SymbolStyle(colour);
    if (leader) return Add("LEADER_TERMINATOR(' ',(" + Ref(style) + ")," + Ref(defined) + "," + Ref(curve) + ")");
    return Add(std::string("DIMENSION_CURVE_TERMINATOR('") + (role[1] == 'O' ? "$$SXF_arw_1" : "$$SXF_arw_2") +
               "',(" + Ref(style) + ")," + Ref(defined) + "," + Ref(curve) + "," + role + ")");
}

// A projection line block (flag, base, start, end); 0 when its flag is 0.
int Writer::Projection(const SfcRecord& r, size_t at, int style, int k) {
    if (r.I(at) == 0) return 0;
    int line = Segment(r.D(at + 3), r.D(at + 4), r.D(at + 5), r.D(at + 6));
    return Add("PROJECTION_CURVE('$$SXF_prj_" + std::to_string(k) + "',(" + Ref(style) + ")," + Ref(line) + ")");
}

int Writer::Fill(const SfcRecord& r, const std::vector<int>& curves) {
    const std::string& k = r.Keyword();
    std::vector<int> boundaries;
    for (int c : curves) boundaries.push_back(curve_ids_[std::to_string(c)]);
    int area = Add("ANNOTATION_FILL_AREA(' '," + Refs(boundaries) + ")");
    std::vector<int> styles;
    if (k == "fill_area_style_colour_feature") {
        int c = Colour(r.I(1));
        styles.push_back(Add("FILL_AREA_STYLE_COLOUR(' '," + Ref(c) + ")"));
    } else if (k == "fill_area_style_hatching_feature") {
        for (int i = 0; i < r.I(1); ++i) {
            const SfcArg& h = r.Args().at(2 + i);
            int cs = CurveStyle(h.ints[0], h.ints[1], h.ints[2]);
            int start = Point(h.reals[0], h.reals[1]);
            int dir = Direction(h.reals[3] + 90);  // lines repeat across their own direction
            int vec = Add("VECTOR(' '," + Ref(dir) + "," + F(h.reals[2]) + ")");
            int repeat = Add("ONE_DIRECTION_REPEAT_FACTOR(' '," + Ref(vec) + ")");
            styles.push_back(Add("FILL_AREA_STYLE_HATCHING(' '," + Ref(cs) + "," + Ref(repeat) + "," + Ref(start) +
                                 "," + Ref(start) + "," + Rad(h.reals[3]) + ")"));
        }
    } else {  // tiles
        if (!source_) source_ = Add("EXTERNAL_SOURCE(IDENTIFIER('scadec'))");
        int tile = Add("EXTERNALLY_DEFINED_TILE_STYLE(IDENTIFIER(" + Q(r.S(1)) + ")," + Ref(source_) + ",' ')");
        int d1 = Direction(r.D(6) + r.D(11)), d2 = Direction(r.D(8) + r.D(11));
        int v1 = Add("VECTOR(' '," + Ref(d1) + "," + F(r.D(5)) + ")");
        int v2 = Add("VECTOR(' '," + Ref(d2) + "," + F(r.D(7)) + ")");
        int repeat = Add("TWO_DIRECTION_REPEAT_FACTOR(' '," + Ref(v1) + "," + Ref(v2) + ")");
        styles.push_back(Add("FILL_AREA_STYLE_TILES(' '," + Ref(repeat) + ",(" + Ref(tile) + ")," + Fr(r.D(9)) + ")"));
        int c = Colour(r.I(2));
        styles.push_back(Add("FILL_AREA_STYLE_COLOUR(' '," + Ref(c) + ")"));
    }
    int fas = Add("FILL_AREA_STYLE(' '," + Refs(styles) + ")");
    int psa = Add("PRESENTATION_STYLE_ASSIGNMENT((" + Ref(fas) + "))");
    double px = 0, py = 0;  // a point of reference: the tile origin or the first hatch start
    if (k == "fill_area_style_tiles_feature") px = r.D(3), py = r.D(4);
    if (k == "fill_area_style_hatching_feature") px = r.Args().at(2).reals[0], py = r.Args().at(2).reals[1];
    int pt = Point(px, py);
    return Add("(ANNOTATION_FILL_AREA_OCCURRENCE(" + Ref(pt) +
               ") ANNOTATION_OCCURRENCE() DRAUGHTING_ANNOTATION_OCCURRENCE() GEOMETRIC_REPRESENTATION_ITEM() "
               "REPRESENTATION_ITEM(' ') STYLED_ITEM((" + Ref(psa) + ")," + Ref(area) + "))");
}

int Writer::Feature(const Member& m) {
    const SfcRecord& r = m.rec;
    const std::string& k = r.Keyword();
    if (k == "point_marker_feature") {
        int code = r.I(4);
        int symbol = Add(std::string("PRE_DEFINED_POINT_MARKER_SYMBOL('") +
                         kMarkers[code >= 1 && code <= 7 ? code - 1 : 0] + "')");
        int ax = Axis(r.D(2), r.D(3), r.D(5));
        int target = Add("SYMBOL_TARGET(' '," + Ref(ax) + "," + Fr(r.D(6)) + "," + Fr(r.D(6)) + ")");
        int defined = Add("DEFINED_SYMBOL(' '," + Ref(symbol) + "," + Ref(target) + ")");
        int style = SymbolStyle(r.I(1));
        return Add("(ANNOTATION_OCCURRENCE() ANNOTATION_SYMBOL_OCCURRENCE() DRAUGHTING_ANNOTATION_OCCURRENCE() "
                   "GEOMETRIC_REPRESENTATION_ITEM() REPRESENTATION_ITEM(' ') STYLED_ITEM((" +
                   Ref(style) + ")," + Ref(defined) + "))");
    }
    if (int item = Geometry(r)) return CurveOccurrence(CurveStyle(r.I(1), r.I(2), r.I(3)), item);
    if (k == "text_string_feature")
        return Text(r.I(1), r.I(2), r.S(3), r.D(4), r.D(5), r.D(6), r.D(7), r.D(8), r.D(9), r.D(10), r.I(11),
                    r.I(12), "");
    if (k == "sfig_locate_feature") {
        int ax = Axis(r.D(2), r.D(3), r.D(4));
        int target = Add("SYMBOL_TARGET(' '," + Ref(ax) + "," + Fr(r.D(5)) + "," + Fr(r.D(6)) + ")");
        int item = Add("(ANNOTATION_SYMBOL() GEOMETRIC_REPRESENTATION_ITEM() MAPPED_ITEM(" +
                       Ref(figure_maps_[r.S(1)]) + "," + Ref(target) + ") REPRESENTATION_ITEM(' '))");
        int style = Add("PRESENTATION_STYLE_ASSIGNMENT((NULL_STYLE(.NULL.)))");
        int kind = figure_kinds_[r.S(1)];
        return Add("(ANNOTATION_OCCURRENCE() ANNOTATION_SUBFIGURE_OCCURRENCE() ANNOTATION_SYMBOL_OCCURRENCE() "
                   "DRAUGHTING_ANNOTATION_OCCURRENCE() GEOMETRIC_REPRESENTATION_ITEM() REPRESENTATION_ITEM(" +
                   Q(kFigurePrefix[kind >= 1 && kind <= 4 ? kind : 0] + r.S(1)) + ") STYLED_ITEM((" + Ref(style) +
                   ")," + Ref(item) + "))");
    }
    if (k.rfind("fill_area_style_", 0) == 0) return Fill(r, m.curves);
    int style = CurveStyle(r.I(1), r.I(2), r.I(3));
    std::vector<int> contents;
    auto add = [&](int id) {
        if (id) contents.push_back(id);
    };
    auto dim_curve = [&](int item) { return Add("DIMENSION_CURVE(' ',(" + Ref(style) + ")," + Ref(item) + ")"); };
    auto text = [&](size_t at) {
        if (r.I(at) == 1) add(TextBlock(r, at, r.I(1), "dimension value"));
    };
    if (k == "linear_dim_feature" || k == "radius_dim_feature" || k == "diameter_dim_feature") {
        int curve = dim_curve(Segment(r.D(4), r.D(5), r.D(6), r.D(7)));
        add(curve);
        if (k == "linear_dim_feature") {
            add(Projection(r, 8, style, 1));
            add(Projection(r, 15, style, 2));
            add(Terminator(r, 22, r.I(1), curve, ".ORIGIN.", false));
            add(Terminator(r, 27, r.I(1), curve, ".TARGET.", false));
            text(32);
            return Add("LINEAR_DIMENSION(' '," + Refs(contents) + ")");
        }
        if (k == "radius_dim_feature") {
            add(Terminator(r, 8, r.I(1), curve, ".TARGET.", false));
            text(13);
            return Add("RADIUS_DIMENSION(' '," + Refs(contents) + ")");
        }
        add(Terminator(r, 8, r.I(1), curve, ".ORIGIN.", false));
        add(Terminator(r, 13, r.I(1), curve, ".TARGET.", false));
        text(18);
        return Add("DIAMETER_DIMENSION(' '," + Refs(contents) + ")");
    }
    if (k == "angular_dim_feature") {
        int curve = dim_curve(Trimmed(Circle(r.D(4), r.D(5), r.D(6)), r.D(7), r.D(8), true));
        add(curve);
        add(Projection(r, 9, style, 1));
        add(Projection(r, 16, style, 2));
        add(Terminator(r, 23, r.I(1), curve, ".ORIGIN.", false));
        add(Terminator(r, 28, r.I(1), curve, ".TARGET.", false));
        text(33);
        return Add("ANGULAR_DIMENSION(' '," + Refs(contents) + ")");
    }
    if (k == "label_feature" || k == "balloon_feature") {
        bool balloon = k == "balloon_feature";
        int leader = Add("LEADER_CURVE(' ',(" + Ref(style) + ")," +
                         Ref(Polyline(r.Args().at(5).reals, r.Args().at(6).reals)) + ")");
        add(leader);
        size_t arrow = balloon ? 10 : 7;
        int code = r.I(arrow);
        double scale = r.D(arrow + 1);
        int symbol = Add(std::string("PRE_DEFINED_TERMINATOR_SYMBOL('") +
                         kArrows[code >= 1 && code <= 11 ? code - 1 : 0] + "')");
        const std::vector<double>& xs = r.Args().at(5).reals;
        const std::vector<double>& ys = r.Args().at(6).reals;
        int ax = Axis(xs.empty() ? 0 : xs[0], ys.empty() ? 0 : ys[0], 0);
        int target = Add("SYMBOL_TARGET(' '," + Ref(ax) + "," + Fr(scale) + "," + Fr(scale) + ")");
        int defined = Add("DEFINED_SYMBOL(' '," + Ref(symbol) + "," + Ref(target) + ")");
        add(Add("LEADER_TERMINATOR(' ',(" + Ref(SymbolStyle(r.I(1))) + ")," + Ref(defined) + "," + Ref(leader) + ")"));
        if (balloon) add(CurveOccurrence(style, Circle(r.D(7), r.D(8), r.D(9))));
        text(balloon ? 12 : 9);
        return Add(std::string("LEADER_DIRECTED_CALLOUT('") + (balloon ? "$$SXF_balloon" : "$$SXF_label") + "'," +
                   Refs(contents) + ")");
    }
    return 0;
}

std::string Writer::Run(std::map<std::string, int>* kinds, int* instances) {
    std::string head = ExchangeHeader(d_, "AP202_mode");
    length_unit_ = Add("(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.))");
    int angle_unit = Add("(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.))");
    context_ = Add("(GEOMETRIC_REPRESENTATION_CONTEXT(2) GLOBAL_UNIT_ASSIGNED_CONTEXT((" + Ref(length_unit_) + "," +
                   Ref(angle_unit) + ")) REPRESENTATION_CONTEXT('ID1','2D'))");
    origin_ = Axis(0, 0, 0);
    Tables();
    auto count = [&](const SfcRecord& r) { ++(*kinds)[r.Keyword()]; };
    for (const SfcRecord& t : d_.tables) count(t);
    // Which layer an occurrence goes on; placements without a layer go on
    // the reserved layer of sub-figures.
    auto place = [&](const Member& m, int id, std::vector<int>* items) {
        items->push_back(id);
        int layer = m.rec.Args().empty() ? 0 : m.rec.I(0);
        layer_items_[layer].push_back(id);
        if (layer > 0 && layer_flags_[layer] == 0) hidden_.push_back(id);
    };
    std::vector<int> sheet_items;
    for (const Group& g : d_.groups) {
        if (g.kind >= 0) continue;
        std::vector<int> segments;
        for (const Member& m : g.members) {
            count(m.rec);
            if (int item = Geometry(m.rec))
                segments.push_back(Add("COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.," + Ref(item) + ")"));
        }
        count(g.rec);
        int curve = Add("COMPOSITE_CURVE(' '," + Refs(segments) + ",.T.)");
        curve_ids_[g.name] = curve;
        int occurrence = CurveOccurrence(CurveStyle(g.rec.I(0), g.rec.I(1), g.rec.I(2)), curve);
        sheet_items.push_back(occurrence);
        if (g.rec.I(3) == 0) hidden_.push_back(occurrence);
    }
    for (const Group& g : d_.groups) {
        if (g.kind < 0) continue;
        std::vector<int> items;
        for (const Member& m : g.members) {
            count(m.rec);
            if (int id = Feature(m)) place(m, id, &items);
        }
        count(g.rec);
        items.push_back(origin_);
        int rep = Add("DRAUGHTING_SUBFIGURE_REPRESENTATION(" + Q(kFigurePrefix[g.kind <= 4 ? g.kind : 0] + g.name) +
                      "," + Refs(items) + "," + Ref(context_) + ")");
        figure_maps_[g.name] = Add("SYMBOL_REPRESENTATION_MAP(" + Ref(origin_) + "," + Ref(rep) + ")");
        figure_kinds_[g.name] = g.kind;
    }
    if (d_.sheet) {
        const Group& s = *d_.sheet;
        for (const Member& m : s.members) {
            count(m.rec);
            if (int id = Feature(m)) place(m, id, &sheet_items);
        }
        count(s.rec);
        int type = s.rec.I(1), orient = s.rec.I(2);
        std::string size = type >= 0 && type <= 4
                               ? std::string(kSheetSizeNames[type]) + (orient == 1 ? "_horizontal" : "_vertical")
                               : "FREE";
        int def = Add("DRAWING_DEFINITION(' ',' ')");
        int rev = Add("DRAUGHTING_DRAWING_REVISION('01'," + Ref(def) + ",' ')");
        Add("DRAUGHTING_TITLE((" + Ref(rev) + "),'JAPANESE'," + Q(s.rec.S(0)) + ")");
        int box = Add("PLANAR_BOX(' '," + F(s.rec.I(3)) + "," + F(s.rec.I(4)) + "," + Ref(origin_) + ")");
        sheet_items.push_back(box);
        int sheet = Add("DRAWING_SHEET_REVISION('" + size + "'," + Refs(sheet_items) + "," + Ref(context_) + ",'01')");
        Add("DRAWING_SHEET_REVISION_USAGE(" + Ref(sheet) + "," + Ref(rev) + ",'01')");
        Add("PRESENTATION_SIZE(" + Ref(sheet) + "," + Ref(box) + ")");
        for (const auto& [layer, items] : layer_items_) {
            std::string name = layer == 0 ? "$$SXF_dummy_layer_for_subfigure" : layer_names_[layer];
            int pla = Add("PRESENTATION_LAYER_ASSIGNMENT(" + Q(name) + ",' '," + Refs(items) + ")");
            Add("PRESENTATION_LAYER_USAGE(" + Ref(pla) + "," + Ref(sheet) + ")");
        }
        if (!hidden_.empty()) Add("INVISIBILITY(" + Refs(hidden_) + ")");
    }
    *instances = id_ / 10;
    return head + out_ + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

}  // namespace

std::string ExchangeHeader(const Drawing& d, const char* mode) {
    const std::string crlf = "\r\n";
    return "ISO-10303-21;" + crlf + "HEADER;" + crlf + "FILE_DESCRIPTION(('SCADEC level2 " + mode + "')," + crlf +
           "        '2;1');" + crlf + "FILE_NAME('" + HeaderString(d.file_name) + "'," + crlf + "        '" +
           d.stamp + "'," + crlf + "        ('" + HeaderString(d.author) + "')," + crlf + "        ('" +
           HeaderString(d.organization) + "')," + crlf + "        'SCADEC_API_Ver3.30$$2.0'," + crlf + "        '" +
           HeaderString(d.application) + "'," + crlf + "        '');" + crlf +
           "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));" + crlf + "ENDSEC;" + crlf + "DATA;" + crlf;
}

std::string P21Text(const Drawing& d, std::map<std::string, int>* kinds, int* instances) {
    return Writer(d).Run(kinds, instances);
}

}  // namespace sxflib
