// The P21 form of a drawing: the exchange-structure header in AP202 mode and
// one DATA section of entity instances (units, styles, geometry, annotation
// occurrences, sub-figures and their placements, the sheet, the layers).
// Ids run from 10 by 10; forward references do not occur, every instance is
// reached from the sheet, its usage, its size, a layer or an invisibility set.
// What each feature becomes is described in host/sxflib/FORMAT.md. Each
// instance goes straight into the output as its pieces are known.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "drawing.h"

namespace sxflib {
namespace {

// Used only to turn degrees into radians, in Rad and Direction.
constexpr double kPi = 3.14159265358979323846;
// Colour code c is index c-1. Codes 1..8 are written by these names as pre-defined colours, and
// 9..16 as RGB colours named "$$SXF_" plus the name. Tables matches PreDefinedColour records
// against all sixteen names.
constexpr const char* kColourNames[] = {"black",     "red",      "green",     "blue",     "yellow",   "magenta",
                                        "cyan",      "white",    "deeppink",  "brown",    "orange",   "lightgreen",
                                        "lightblue", "lavender", "lightgray", "darkgray"};
// Rows run parallel to kColourNames, with components 0..255. Colour reads only the rows for codes
// 9..16 and divides each component by 255, so a component of 51 is written as 0.200000.
constexpr int kColourRgb[16][3] = {{0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
                                   {255, 255, 0},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
                                   {192, 0, 128},   {192, 128, 64},  {255, 128, 0},   {128, 192, 128},
                                   {0, 128, 255},   {128, 64, 255},  {192, 192, 192}, {128, 128, 128}};
// Standard widths for width codes 1..9. Tables matches a Width record to one of them within 1e-6.
constexpr double kWidths[] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
// Point marker codes 1..7 index this list. Feature uses the first name for any other code.
constexpr const char* kMarkers[] = {"asterisk", "circle", "dot", "plus", "square", "triangle", "x"};
// Arrow codes 1..11 index this list. Terminator writes nothing outside that range, while labels
// and balloons fall back to the first name.
constexpr const char* kArrows[] = {"blanked arrow", "blanked box",     "blanked dot", "dimension origin",
                                   "filled box",    "filled arrow",    "filled dot",  "integral symbol",
                                   "open arrow",    "slash",           "unfilled arrow"};
// Indexed by figure kind 1..4. Index 0, the empty prefix, is used for any kind out of range.
constexpr const char* kFigurePrefix[] = {"", "$$SXF_FM_", "$$SXF_FG_", "$$SXF_G_", "$$SXF_P_"};
// Sheet type 0..4 indexes this list; any other type gives the size "FREE".
constexpr const char* kSheetSizeNames[] = {"A0", "A1", "A2", "A3", "A4"};
// Pre-defined line type codes 1..15 are index + 1. User-defined line types take codes from 17 in
// Tables.
constexpr const char* kLineTypeNames[] = {"continuous", "dashed", "dashed spaced", "long dashed dotted",
                                          "long dashed double-dotted", "long dashed triplicate-dotted", "dotted",
                                          "chain", "chain double dash", "dashed dotted", "double-dashed dotted",
                                          "dashed double-dotted", "double-dashed double-dotted",
                                          "dashed triplicate-dotted", "double-dashed triplicate-dotted"};

// The pieces an instance is written from: references, lengths (six
// decimals), angles in radians, direction components and ratios (fourteen
// decimals), lists of references and quoted strings in header form.
struct Ref {
    // Written as '#' followed by the id, for example Ref{40} gives "#40".
    int id;
};
struct Len {
    // Written with six decimals.
    double v;
};
struct Ratio {
    // Written with fourteen decimals.
    double v;
};
// Rad(90) is about 1.5707963267949, so it is written as 1.57079632679490.
Ratio Rad(double degrees) { return Ratio{degrees * kPi / 180}; }
struct Refs {
    // A reference, not a copy. The vector must stay unchanged until the Add that takes this piece
    // has written it, which is why points_ is filled before the Refs is built.
    const std::vector<int>& ids;
};
struct Quoted {
    // Put writes this as it stands when PlainHeaderString accepts it, otherwise through
    // HeaderString, always between single quotes.
    std::string_view cp932;
};

// Used once per file through Run. It keeps the running instance id and caches per colour, line
// type, width, font and style, so each of these is written once and later instances refer back to
// it by id.
class Writer {
public:
    Writer(const Drawing& d, Sink& out)
        : d_(d), out_(out), figure_maps_(d.figures.size(), 0), figure_kinds_(d.figures.size(), 0) {}
    void Run(std::map<std::string, int>* kinds, int* instances);

private:
    // Overloads picked by the piece's type. Plain strings, characters and ints go out as they are,
    // while the wrapper types add '#', decimals, parentheses or quotes.
    void Put(std::string_view s) { out_.Put(s); }
    void Put(const char* s) { out_.Put(std::string_view(s)); }
    void Put(char c) { out_.Put(c); }
    void Put(int v) { out_.Int(v); }
    // Writes the reference without a trailing separator, so callers add ',' or ')' around it
    // themselves.
    void Put(Ref r) {
        out_.Put('#');
        out_.Int(r.id);
    }
    void Put(Len v) { out_.Fixed(v.v, 6); }
    void Put(Ratio v) { out_.Fixed(v.v, 14); }
    // For example {10,20} gives "(#10,#20)", and an empty list gives "()".
    void Put(const Refs& r) {
        out_.Put('(');
        for (size_t i = 0; i < r.ids.size(); ++i) {
            if (i) out_.Put(',');
            Put(Ref{r.ids[i]});
        }
        out_.Put(')');
    }
    void Put(const Quoted& q) {
        out_.Put('\'');
        if (PlainHeaderString(q.cp932)) {
            out_.Put(q.cp932);
        } else {
            out_.Put(HeaderString(q.cp932));
        }
        out_.Put('\'');
    }
    // A piece of an instance. The text pieces given as arrays are the
    // literals of this file, whose length is known without counting.
    template <size_t N>
    void Piece(const char (&literal)[N]) {
        // N - 1 leaves out the terminating NUL of the literal. Only char arrays match this
        // overload, so a const char* such as a kColourNames entry goes to Put(const char*)
        // instead.
        out_.Put(std::string_view(literal, N - 1));
    }
    template <typename T>
    void Piece(const T& piece) {
        // Every non-array piece is routed to the Put overload for its type.
        Put(piece);
    }
    // One instance "#id=pieces;" with the next id.
    template <typename... Pieces>
    int Add(const Pieces&... pieces) {
        // The id is advanced before writing, so the returned id is the one printed at the start of
        // this instance.
        NextId();
        char* at = out_.Space(sizeof id_text_);  // a fixed-size copy: the bytes past the digits are overwritten
        std::memcpy(at, id_text_, sizeof id_text_);
        // Only '#' and the digits are kept from the 16-byte copy, so id 30 begins the instance as
        // "#30".
        out_.Commit(at + id_size_);
        out_.Put('=');
        (Piece(pieces), ...);
        out_.Put(";\r\n");
        // Callers pass this id into later instances. Sub-instances are always added before the
        // instance that uses them, so every reference points back to an earlier id.
        return id_;
    }
    // The next id, and its text "#id" from the last one's: one digit
    // changes in most steps, so the numbers of the instances themselves are
    // not formatted anew.
    void NextId() {
        // Ids step by 10 from 10, so id_ / 10 is the number of instances written; Run uses this
        // for the instance count.
        id_ += 10;
        // Worked carry: "#90" turns its tens '9' into '0', reaches i == 0 and becomes "#100".
        // "#20" only bumps '2' to '3' and becomes "#30".
        size_t i = id_size_ - 2;  // the tens digit; the last digit stays '0'
        for (;;) {
            // Index 0 holds '#'. At this point every digit has been reset to '0', so a leading '1'
            // is inserted.
            if (i == 0) {  // carried past the first digit: one digit more
                // Shifts the zero digits one place right, e.g. from "#00" (after the carry) the
                // text becomes "#100".
                std::memmove(id_text_ + 2, id_text_ + 1, id_size_ - 1);
                id_text_[1] = '1';
                ++id_size_;
                return;
            }
            if (id_text_[i] != '9') {
                ++id_text_[i];
                return;
            }
            id_text_[i--] = '0';
        }
    }
    // Both coordinates are written as lengths with six decimals.
    int Point(double x, double y) { return Add("CARTESIAN_POINT(' ',(", Len{x}, ',', Len{y}, "))"); }
    int Direction(double degrees) {
        double a = degrees * kPi / 180;
        // Written as the unit vector of the angle; 90 degrees gives about (0,1).
        return Add("DIRECTION(' ',(", Ratio{std::cos(a)}, ',', Ratio{std::sin(a)}, "))");
    }
    int Axis(double x, double y, double degrees) {
        // The point and the direction are written first, so the placement only refers back to
        // them.
        int p = Point(x, y);
        int dir = Direction(degrees);
        return Add("AXIS2_PLACEMENT_2D(' ',", Ref{p}, ',', Ref{dir}, ')');
    }
    int Colour(int code);
    int LineType(int code);
    int Width(int code);
    int Font(int code);
    int CurveStyle(int colour, int type, int width);
    int SymbolStyle(int colour);
    int CurveOccurrence(int style, int item) {
        // A styled curve occurrence: the style assignment `style` applied to the curve instance
        // `item`.
        return Add("(ANNOTATION_CURVE_OCCURRENCE() ANNOTATION_OCCURRENCE() DRAUGHTING_ANNOTATION_OCCURRENCE() "
                   "GEOMETRIC_REPRESENTATION_ITEM() REPRESENTATION_ITEM(' ') STYLED_ITEM((",
                   Ref{style}, "),", Ref{item}, "))");
    }
    // The polyline of the points of two length lists of a record.
    int Polyline(const RecordView& r, size_t xs, size_t ys) {
        // Relies on Points having filled points_ just before, because the Refs piece reads points_
        // directly.
        Points(r, xs, ys);
        return Add("POLYLINE(' ',", Refs{points_}, ')');
    }
    // The points of two length lists into points_.
    void Points(const RecordView& r, size_t xs, size_t ys) {
        // points_ is a shared buffer, used by polylines and by splines in Geometry. Its contents
        // are only valid until the next call.
        points_.clear();
        // Extra coordinates in the longer list are ignored, so 3 x values with 2 y values give 2
        // points.
        const size_t n = std::min(r.ListSize(xs), r.ListSize(ys));
        for (size_t i = 0; i < n; ++i) points_.push_back(Point(r.Real(xs, i), r.Real(ys, i)));
    }
    // A two-point polyline. Dimension lines and projection lines are drawn this way.
    int Segment(double x1, double y1, double x2, double y2) {
        const int p1 = Point(x1, y1);
        const int p2 = Point(x2, y2);
        return Add("POLYLINE(' ',(", Ref{p1}, ',', Ref{p2}, "))");
    }
    int Circle(double cx, double cy, double r) {
        int c = Point(cx, cy);
        // The placement has only a location; its direction is left unset as '$'.
        int ax = Add("AXIS2_PLACEMENT_2D(' ',", Ref{c}, ",$)");
        return Add("CIRCLE(' ',", Ref{ax}, ',', Len{r}, ')');
    }
    int Trimmed(int basis, double start, double end, bool ccw) {
        // The start and end angles come in degrees and are written as radian parameter values. ccw
        // picks the sense flag, .T. or .F.
        return Add("TRIMMED_CURVE(' ',", Ref{basis}, ",(PARAMETER_VALUE(", Rad(start), ")),(PARAMETER_VALUE(",
                   Rad(end), "))", ccw ? ",.T." : ",.F.", ",.PARAMETER.)");
    }
    int Ellipse(double cx, double cy, double rx, double ry, double rotation) {
        // rotation, in degrees, turns the placement's direction, and rx and ry are the two
        // semi-axes.
        int ax = Axis(cx, cy, rotation);
        return Add("ELLIPSE(' ',", Ref{ax}, ',', Len{rx}, ',', Len{ry}, ')');
    }
    int Geometry(const RecordView& r);  // the curve of a curve feature, unstyled
    int Text(int colour, int font, std::string_view str, double x, double y, double h, double w, double spc,
             double angle, double slant, int b_pnt, int direct, std::string_view name);
    int TextBlock(const RecordView& r, size_t at, int colour, std::string_view name) {
        // A text block starts at `at` with its presence flag, followed by font, string, x, y,
        // height, width, spacing, angle, slant, base point and direction. For example, a linear
        // dimension's block at 32 reads its font from 33.
        return Text(colour, r.I(at + 1), r.S(at + 2), r.D(at + 3), r.D(at + 4), r.D(at + 5), r.D(at + 6),
                    r.D(at + 7), r.D(at + 8), r.D(at + 9), r.I(at + 10), r.I(at + 11), name);
    }
    int Terminator(const RecordView& r, size_t at, int colour, int curve, const char* role, bool leader);
    int Projection(const RecordView& r, size_t at, int style, int k);
    int Fill(const RecordView& r);
    // An occurrence or callout, 0 when nothing is written; *layer is the
    // record's layer code (its first argument, 0 when it has none).
    int Feature(const Member& m, int* layer);
    void Tables();

    const Drawing& d_;
    Sink& out_;
    // The last id written. It is 0 before the first instance.
    int id_ = 0;
    char id_text_[16] = "#0";  // "#" and the digits of id_ (at most 10)
    size_t id_size_ = 2;
    // length_unit_ is referenced by every width and context_ by every representation. Run creates
    // both before any feature. origin_ is the shared zero placement, and source_ is created only
    // the first time a font or tile style needs it.
    int length_unit_ = 0, context_ = 0, origin_ = 0, source_ = 0;
    // Keyed by layer code, which is the 1-based position of the Layer record among the tables.
    std::map<int, std::string_view> layer_names_;
    // The second argument of the Layer record. Occurrences placed on a layer whose flag is 0 are
    // listed as invisible.
    std::map<int, int> layer_flags_;
    // Table code mapped to the table record, filled by Tables before any instance refers to a
    // code.
    std::map<int, const char*> colours_, line_types_, widths_, fonts_;
    std::map<int, int> colour_ids_, line_type_ids_, width_ids_, font_ids_, symbol_styles_;
    // One style assignment per (colour, line type, width) triple, so features that share all three
    // also share the same instance.
    std::map<std::tuple<int, int, int>, int> curve_styles_;
    std::map<int, std::vector<int>> layer_items_;  // layer code -> occurrences (0: placements without a layer)
    // Gathered while curves and features are placed, then written as a single INVISIBILITY
    // instance after the layers.
    std::vector<int> hidden_;
    std::map<int, int> curve_ids_;     // composite curve call code -> COMPOSITE_CURVE
    std::vector<int> figure_maps_;    // figure -> SYMBOL_REPRESENTATION_MAP
    // Read by SfigLocate placements to choose the name prefix of the figure they place.
    std::vector<int> figure_kinds_;   // figure -> its kind, once written
    std::vector<int> points_;         // the points of the polyline or spline being written
};

// Codes are given by call order within each kind. Layers and fonts count from 1, user colours and
// user line types from 17, and non-standard widths from 11. Pre-defined colours and line types
// take the code of their name in the fixed lists.
void Writer::Tables() {
    int layers = 0, user_colours = 0, user_types = 0, user_widths = 0, fonts = 0;
    for (const char* rec : d_.tables) {
        const RecordView t(rec);
        switch (t.GetKeyword()) {
            case Keyword::Layer:
                layer_names_[++layers] = t.S(0);
                layer_flags_[layers] = t.I(1);
                break;
            case Keyword::PreDefinedColour:
                for (int i = 0; i < 16; ++i) {
                    // A name not in the list gets no code, and a repeated name overwrites the
                    // earlier record.
                    if (t.S(0) == kColourNames[i]) colours_[i + 1] = rec;
                }
                break;
            case Keyword::UserDefinedColour:
                // Two user colours, for example, get codes 17 and 18 in call order.
                colours_[17 + user_colours++] = rec;
                break;
            case Keyword::PreDefinedFont:
                for (int i = 0; i < 15; ++i) {
                    if (t.S(0) == kLineTypeNames[i]) line_types_[i + 1] = rec;
                }
                break;
            case Keyword::UserDefinedFont:
                line_types_[17 + user_types++] = rec;
                break;
            case Keyword::Width: {
                int code = 0;
                // A width of 0.35 matches the fourth entry and gets code 4.
                for (int i = 0; i < 9; ++i) {
                    if (std::fabs(t.D(0) - kWidths[i]) < 1e-6) code = i + 1;
                }
                // The first non-standard width, for example 0.3, gets code 11, and the next one
                // gets 12.
                widths_[code ? code : 11 + user_widths++] = rec;
                break;
            }
            case Keyword::TextFont:
                fonts_[++fonts] = rec;
                break;
            default:
                break;
        }
    }
}

int Writer::Colour(int code) {
    // Each colour code is written once; later calls return the cached id.
    if (auto it = colour_ids_.find(code); it != colour_ids_.end()) return it->second;
    int id;
    if (code >= 1 && code <= 8) {
        id = Add("DRAUGHTING_PRE_DEFINED_COLOUR('", kColourNames[code - 1], "')");
    } else if (code >= 9 && code <= 16) {
        const int* rgb = kColourRgb[code - 1];
        id = Add("COLOUR_RGB('$$SXF_", kColourNames[code - 1], "',", Len{rgb[0] / 255.0}, ',', Len{rgb[1] / 255.0},
                 ',', Len{rgb[2] / 255.0}, ')');
    } else {
        // User codes are looked up in the tables. A code with no table record gets all three
        // components 0.
        auto t = colours_.find(code);
        const bool known = t != colours_.end();
        int r = known ? RecordView(t->second).I(0) : 0, g = known ? RecordView(t->second).I(1) : 0,
            b = known ? RecordView(t->second).I(2) : 0;
        id = Add("COLOUR_RGB('',", Len{r / 255.0}, ',', Len{g / 255.0}, ',', Len{b / 255.0}, ')');
    }
    return colour_ids_[code] = id;
}

int Writer::LineType(int code) {
    // Each line type code is written once and then reused from the cache.
    if (auto it = line_type_ids_.find(code); it != line_type_ids_.end()) return it->second;
    auto found = line_types_.find(code);
    int id;
    // Only user-defined line types are expanded into patterns; every other code becomes a
    // pre-defined curve font named in its table record.
    if (found != line_types_.end() && RecordView(found->second).GetKeyword() == Keyword::UserDefinedFont) {
        const RecordView t(found->second);
        std::vector<int> patterns;
        // List 2 is read in pairs; an odd trailing value is skipped. A list of 5 values gives the
        // pairs at 0 and 2, so 2 patterns.
        for (size_t i = 0; i + 1 < t.ListSize(2); i += 2)
            patterns.push_back(Add("CURVE_STYLE_FONT_PATTERN(", Len{t.Real(2, i)}, ',', Len{t.Real(2, i + 1)}, ')'));
        id = Add("CURVE_STYLE_FONT(", Quoted{t.S(0)}, ',', Refs{patterns}, ')');
    } else {
        // A code with no table record is written as "continuous".
        const std::string_view name = found != line_types_.end() ? RecordView(found->second).S(0) : "continuous";
        id = Add("DRAUGHTING_PRE_DEFINED_CURVE_FONT(", Quoted{name}, ')');
    }
    return line_type_ids_[code] = id;
}

int Writer::Width(int code) {
    if (auto it = width_ids_.find(code); it != width_ids_.end()) return it->second;
    auto found = widths_.find(code);
    // The table record's width comes first, then the standard list for codes 1..9, otherwise 0.13.
    // The value is tied to length_unit_, which Run writes before any feature.
    double w = found != widths_.end() ? RecordView(found->second).D(0)
               : code >= 1 && code <= 9 ? kWidths[code - 1]
                                        : 0.13;
    return width_ids_[code] = Add("LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(", Len{w}, "),",
                                  Ref{length_unit_}, ')');
}

int Writer::Font(int code) {
    if (auto it = font_ids_.find(code); it != font_ids_.end()) return it->second;
    // One external source serves every font and also the tile styles written in Fill.
    if (!source_) source_ = Add("EXTERNAL_SOURCE(IDENTIFIER('scadec'))");
    auto found = fonts_.find(code);
    // A code with no TextFont record is written with an empty font name.
    const std::string_view name = found != fonts_.end() ? RecordView(found->second).S(0) : "";
    return font_ids_[code] = Add("EXTERNALLY_DEFINED_TEXT_FONT(IDENTIFIER(", Quoted{name}, "),", Ref{source_}, ')');
}

int Writer::CurveStyle(int colour, int type, int width) {
    auto key = std::make_tuple(colour, type, width);
    if (auto it = curve_styles_.find(key); it != curve_styles_.end()) return it->second;
    // Font, width and colour are cached separately, so two styles that share a colour also share
    // one colour instance.
    int font = LineType(type), w = Width(width), c = Colour(colour);
    int style = Add("CURVE_STYLE(' ',", Ref{font}, ',', Ref{w}, ',', Ref{c}, ')');
    return curve_styles_[key] = Add("PRESENTATION_STYLE_ASSIGNMENT((", Ref{style}, "))");
}

int Writer::SymbolStyle(int colour) {
    // One symbol style per colour, shared by markers and arrow terminators.
    if (auto it = symbol_styles_.find(colour); it != symbol_styles_.end()) return it->second;
    int c = Colour(colour);
    int sc = Add("SYMBOL_COLOUR(", Ref{c}, ')');
    int ss = Add("SYMBOL_STYLE(' ',", Ref{sc}, ')');
    return symbol_styles_[colour] = Add("PRESENTATION_STYLE_ASSIGNMENT((", Ref{ss}, "))");
}

// Returns 0 for any keyword that is not a curve; Feature relies on this to fall through to its
// other cases. Arguments 1..3 hold the style and are not read here.
int Writer::Geometry(const RecordView& r) {
    switch (r.GetKeyword()) {
        case Keyword::Line: {
            int p1 = Point(r.D(4), r.D(5));
            int p2 = Point(r.D(6), r.D(7));
            // The direction is the raw difference of the end points, not normalised: from (0,0) to
            // (3,4) it is (3,4), with a unit vector length.
            int dir = Add("DIRECTION(' ',(", Len{r.D(6) - r.D(4)}, ',', Len{r.D(7) - r.D(5)}, "))");
            int vec = Add("VECTOR(' ',", Ref{dir}, ",1.000000)");
            int line = Add("LINE(' ',", Ref{p1}, ',', Ref{vec}, ')');
            // The line is trimmed by its own two end points, in the cartesian sense.
            return Add("TRIMMED_CURVE(' ',", Ref{line}, ",(", Ref{p1}, "),(", Ref{p2}, "),.T.,.CARTESIAN.)");
        }
        case Keyword::Polyline:
            return Polyline(r, 5, 6);
        case Keyword::Circle:
            return Circle(r.D(4), r.D(5), r.D(6));
        case Keyword::Arc:
            // Argument 7 set to 0 gives the counter-clockwise sense .T.; arguments 8 and 9 are the
            // start and end angles.
            return Trimmed(Circle(r.D(4), r.D(5), r.D(6)), r.D(8), r.D(9), r.I(7) == 0);
        case Keyword::Ellipse:
            return Ellipse(r.D(4), r.D(5), r.D(6), r.D(7), r.D(8));
        case Keyword::EllipseArc:
            // For an elliptic arc the rotation is at 9 rather than 8, the angles are at 10 and 11,
            // and the sense flag is at 8.
            return Trimmed(Ellipse(r.D(4), r.D(5), r.D(6), r.D(7), r.D(9)), r.D(10), r.D(11), r.I(8) == 0);
        case Keyword::Spline: {
            Points(r, 6, 7);
            // The control points come from lists 6 and 7 with degree 3. The closed-curve field is
            // .T. when argument 4 is 0.
            return Add("BEZIER_CURVE(' ',3,", Refs{points_}, ",.UNSPECIFIED.,", r.I(4) == 0 ? ".T." : ".F.", ",.F.)");
        }
        default:
            return 0;
    }
}

int Writer::Text(int colour, int font, std::string_view str, double x, double y, double h, double w, double spc,
                 double angle, double slant, int b_pnt, int direct, std::string_view name) {
    static const char* rows[] = {"baseline", "middleline", "topline"};
    static const char* cols[] = {"left", "centre", "right"};
    // The base point 1..9 picks a row and a column, and out-of-range values count as 1. For
    // example, 5 gives b = 4, so "middleline centre", and 9 gives "topline right".
    int b = (b_pnt >= 1 && b_pnt <= 9 ? b_pnt : 1) - 1;
    std::string alignment = std::string(rows[b / 3]) + " " + cols[b % 3];
    int f = Font(font);
    int extent = Add("PLANAR_EXTENT(' ',", Len{w}, ',', Len{h}, ')');
    int ax = Axis(x, y, angle);
    // An empty name is replaced by "$$SXF_" plus the alignment, e.g. "$$SXF_baseline left".
    const std::string own_name = name.empty() ? "$$SXF_" + alignment : std::string();
    // Direction 2 writes .DOWN.; every other value writes .RIGHT.
    int literal = Add("TEXT_LITERAL_WITH_EXTENT(", Quoted{name.empty() ? std::string_view(own_name) : name}, ',',
                      Quoted{str}, ',', Ref{ax}, ",'", alignment, "',", direct == 2 ? ".DOWN." : ".RIGHT.", ',',
                      Ref{f}, ',', Ref{extent}, ')');
    int c = Colour(colour);
    int tsf = Add("TEXT_STYLE_FOR_DEFINED_FONT(", Ref{c}, ')');
    // The box width is always 0.8 of the height, so a height of 5 gives 4.000000. Slant and
    // rotation are written in radians.
    int ts = Add("(TEXT_STYLE(' ',", Ref{tsf}, ") TEXT_STYLE_WITH_BOX_CHARACTERISTICS((BOX_HEIGHT(", Len{h},
                 "),BOX_WIDTH(", Len{0.8 * h}, "),BOX_SLANT_ANGLE(", Rad(slant), "),BOX_ROTATE_ANGLE(", Rad(angle),
                 "))) TEXT_STYLE_WITH_SPACING(LENGTH_MEASURE(", Len{spc}, ")))");
    int psa = Add("PRESENTATION_STYLE_ASSIGNMENT((", Ref{ts}, "))");
    return Add("(ANNOTATION_OCCURRENCE() ANNOTATION_TEXT_OCCURRENCE() DRAUGHTING_ANNOTATION_OCCURRENCE() "
               "GEOMETRIC_REPRESENTATION_ITEM() REPRESENTATION_ITEM(' ') STYLED_ITEM((",
               Ref{psa}, "),", Ref{literal}, "))");
}

// An arrow block (code, in/out, x, y, scale) as a terminator of `curve`; 0
// when the arrow is absent (in/out 0).
int Writer::Terminator(const RecordView& r, size_t at, int colour, int curve, const char* role, bool leader) {
    // The block holds code, in/out, x, y and scale from `at`. A leader ignores the in/out value.
    int code = r.I(at);
    if (!leader && r.I(at + 1) == 0) return 0;
    if (code < 1 || code > 11) return 0;
    int symbol = Add("PRE_DEFINED_TERMINATOR_SYMBOL('", kArrows[code - 1], "')");
    int ax = Axis(r.D(at + 2), r.D(at + 3), 0);
    double scale = r.D(at + 4);
    int target = Add("SYMBOL_TARGET(' ',", Ref{ax}, ',', Ratio{scale}, ',', Ratio{scale}, ')');
    // In/out 1 is outward, and any other non-zero value is inward.
    const char* way = leader ? "leader" : r.I(at + 1) == 1 ? "outward" : "inward";
    int defined = Add("DEFINED_SYMBOL('", way, "',", Ref{symbol}, ',', Ref{target}, ')');
    int style = SymbolStyle(colour);
    if (leader) return Add("LEADER_TERMINATOR(' ',(", Ref{style}, "),", Ref{defined}, ',', Ref{curve}, ')');
    // role[1] tells ".ORIGIN." from ".TARGET."; the origin arrow is named "$$SXF_arw_1". role
    // itself is written as the terminator's role.
    return Add("DIMENSION_CURVE_TERMINATOR('", role[1] == 'O' ? "$$SXF_arw_1" : "$$SXF_arw_2", "',(", Ref{style},
               "),", Ref{defined}, ',', Ref{curve}, ',', role, ')');
}

// A projection line block (flag, base, start, end); 0 when its flag is 0.
int Writer::Projection(const RecordView& r, size_t at, int style, int k) {
    if (r.I(at) == 0) return 0;
    // Only the flag and the four values from at + 3 are read; the base values between them are not
    // written.
    int line = Segment(r.D(at + 3), r.D(at + 4), r.D(at + 5), r.D(at + 6));
    // k numbers the two projection lines of a dimension: "$$SXF_prj_1" and "$$SXF_prj_2".
    return Add("PROJECTION_CURVE('$$SXF_prj_", k, "',(", Ref{style}, "),", Ref{line}, ')');
}

int Writer::Fill(const RecordView& r) {
    const Keyword k = r.GetKeyword();
    std::vector<int> boundaries;
    // Boundaries are the COMPOSITE_CURVE ids recorded by call code. Run writes every composite
    // curve before any figure or sheet feature so that these lookups find them.
    for (int c : r.Curves()) {
        auto it = curve_ids_.find(c);
        boundaries.push_back(it != curve_ids_.end() ? it->second : 0);
    }
    int area = Add("ANNOTATION_FILL_AREA(' ',", Refs{boundaries}, ')');
    std::vector<int> styles;
    if (k == Keyword::FillColour) {
        int c = Colour(r.I(1));
        styles.push_back(Add("FILL_AREA_STYLE_COLOUR(' ',", Ref{c}, ')'));
    } else if (k == Keyword::FillHatching) {
        // Argument 1 is the number of hatch patterns, and their blocks are read through Hatch from
        // argument 2 on.
        for (int i = 0; i < r.I(1); ++i) {
            const HatchArg h = r.Hatch(2 + static_cast<size_t>(i));
            int cs = CurveStyle(h.colour, h.type, h.width);
            int start = Point(h.x, h.y);
            int dir = Direction(h.angle + 90);  // lines repeat across their own direction
            int vec = Add("VECTOR(' ',", Ref{dir}, ',', Len{h.spacing}, ')');
            int repeat = Add("ONE_DIRECTION_REPEAT_FACTOR(' ',", Ref{vec}, ')');
            // The one start point serves as both the point of reference and the start of the
            // hatching.
            styles.push_back(Add("FILL_AREA_STYLE_HATCHING(' ',", Ref{cs}, ',', Ref{repeat}, ',', Ref{start}, ',',
                                 Ref{start}, ',', Rad(h.angle), ')'));
        }
    } else {  // tiles
        // The tile name is at 1, the colour at 2, the origin at 3 and 4, the two repeat lengths
        // and angles at 5..8, the scale at 9 and the rotation at 11.
        if (!source_) source_ = Add("EXTERNAL_SOURCE(IDENTIFIER('scadec'))");
        int tile = Add("EXTERNALLY_DEFINED_TILE_STYLE(IDENTIFIER(", Quoted{r.S(1)}, "),", Ref{source_}, ",' ')");
        // The rotation is added to both angles, so angles 0 and 90 rotated by 30 give directions
        // at 30 and 120 degrees.
        int d1 = Direction(r.D(6) + r.D(11));
        int d2 = Direction(r.D(8) + r.D(11));
        int v1 = Add("VECTOR(' ',", Ref{d1}, ',', Len{r.D(5)}, ')');
        int v2 = Add("VECTOR(' ',", Ref{d2}, ',', Len{r.D(7)}, ')');
        int repeat = Add("TWO_DIRECTION_REPEAT_FACTOR(' ',", Ref{v1}, ',', Ref{v2}, ')');
        styles.push_back(Add("FILL_AREA_STYLE_TILES(' ',", Ref{repeat}, ",(", Ref{tile}, "),", Ratio{r.D(9)}, ')'));
        int c = Colour(r.I(2));
        styles.push_back(Add("FILL_AREA_STYLE_COLOUR(' ',", Ref{c}, ')'));
    }
    int fas = Add("FILL_AREA_STYLE(' ',", Refs{styles}, ')');
    int psa = Add("PRESENTATION_STYLE_ASSIGNMENT((", Ref{fas}, "))");
    double px = 0, py = 0;  // a point of reference: the tile origin or the first hatch start
    if (k == Keyword::FillTiles) px = r.D(3), py = r.D(4);
    if (k == Keyword::FillHatching) px = r.Hatch(2).x, py = r.Hatch(2).y;
    int pt = Point(px, py);
    return Add("(ANNOTATION_FILL_AREA_OCCURRENCE(", Ref{pt},
               ") ANNOTATION_OCCURRENCE() DRAUGHTING_ANNOTATION_OCCURRENCE() GEOMETRIC_REPRESENTATION_ITEM() "
               "REPRESENTATION_ITEM(' ') STYLED_ITEM((",
               Ref{psa}, "),", Ref{area}, "))");
}

// Tried in this order: point marker, plain curve, text, figure placement, fill, dimensions and
// callouts. Any other keyword returns 0, and Run places nothing for it.
int Writer::Feature(const Member& m, int* layer) {
    const RecordView r(m.rec);
    *layer = r.Count() == 0 ? 0 : r.I(0);
    const Keyword k = r.GetKeyword();
    if (k == Keyword::PointMarker) {
        int code = r.I(4);
        // Marker codes outside 1..7 use the first marker name.
        int symbol = Add("PRE_DEFINED_POINT_MARKER_SYMBOL('", kMarkers[code >= 1 && code <= 7 ? code - 1 : 0], "')");
        int ax = Axis(r.D(2), r.D(3), r.D(5));
        int target = Add("SYMBOL_TARGET(' ',", Ref{ax}, ',', Ratio{r.D(6)}, ',', Ratio{r.D(6)}, ')');
        int defined = Add("DEFINED_SYMBOL(' ',", Ref{symbol}, ',', Ref{target}, ')');
        int style = SymbolStyle(r.I(1));
        return Add("(ANNOTATION_OCCURRENCE() ANNOTATION_SYMBOL_OCCURRENCE() DRAUGHTING_ANNOTATION_OCCURRENCE() "
                   "GEOMETRIC_REPRESENTATION_ITEM() REPRESENTATION_ITEM(' ') STYLED_ITEM((",
                   Ref{style}, "),", Ref{defined}, "))");
    }
    // Geometry writes the curve before CurveStyle writes the style, so the occurrence refers back
    // to both.
    if (int item = Geometry(r)) return CurveOccurrence(CurveStyle(r.I(1), r.I(2), r.I(3)), item);
    if (k == Keyword::TextString)
        return Text(r.I(1), r.I(2), r.S(3), r.D(4), r.D(5), r.D(6), r.D(7), r.D(8), r.D(9), r.D(10), r.I(11),
                    r.I(12), "");
    if (k == Keyword::SfigLocate) {
        // A member that places no figure uses figure 0.
        const size_t figure = m.places >= 0 ? static_cast<size_t>(m.places) : 0;
        int ax = Axis(r.D(2), r.D(3), r.D(4));
        int target = Add("SYMBOL_TARGET(' ',", Ref{ax}, ',', Ratio{r.D(5)}, ',', Ratio{r.D(6)}, ')');
        // The map is taken from figure_maps_, which Run fills as it writes each figure group in
        // call order.
        int item = Add("(ANNOTATION_SYMBOL() GEOMETRIC_REPRESENTATION_ITEM() MAPPED_ITEM(", Ref{figure_maps_[figure]},
                       ',', Ref{target}, ") REPRESENTATION_ITEM(' '))");
        // A placement carries a null presentation style.
        int style = Add("PRESENTATION_STYLE_ASSIGNMENT((NULL_STYLE(.NULL.)))");
        int kind = figure_kinds_[figure];
        // The name takes the placed figure's kind prefix, e.g. kind 2 with name "A" gives
        // "$$SXF_FG_A".
        const std::string name = kFigurePrefix[kind >= 1 && kind <= 4 ? kind : 0] + std::string(r.S(1));
        return Add("(ANNOTATION_OCCURRENCE() ANNOTATION_SUBFIGURE_OCCURRENCE() ANNOTATION_SYMBOL_OCCURRENCE() "
                   "DRAUGHTING_ANNOTATION_OCCURRENCE() GEOMETRIC_REPRESENTATION_ITEM() REPRESENTATION_ITEM(",
                   Quoted{name}, ") STYLED_ITEM((", Ref{style}, "),", Ref{item}, "))");
    }
    if (k == Keyword::FillColour || k == Keyword::FillHatching || k == Keyword::FillTiles) return Fill(r);
    // All parts of a dimension or callout share the one curve style from arguments 1..3.
    int style = CurveStyle(r.I(1), r.I(2), r.I(3));
    std::vector<int> contents;
    // Parts that write nothing (id 0), such as an absent arrow or text, are left out of the list.
    auto add = [&](int id) {
        if (id) contents.push_back(id);
    };
    auto dim_curve = [&](int item) { return Add("DIMENSION_CURVE(' ',(", Ref{style}, "),", Ref{item}, ')'); };
    auto text = [&](size_t at) {
        // The value text is written only when its flag is exactly 1, and it is named "dimension
        // value".
        if (r.I(at) == 1) add(TextBlock(r, at, r.I(1), "dimension value"));
    };
    if (k == Keyword::LinearDim || k == Keyword::RadiusDim || k == Keyword::DiameterDim) {
        // Linear, radius and diameter dimensions share the segment from arguments 4..7.
        int curve = dim_curve(Segment(r.D(4), r.D(5), r.D(6), r.D(7)));
        add(curve);
        if (k == Keyword::LinearDim) {
            // In a linear dimension, projection blocks take seven values at 8 and 15, arrow blocks
            // five values at 22 and 27, and the text starts at 32.
            add(Projection(r, 8, style, 1));
            add(Projection(r, 15, style, 2));
            add(Terminator(r, 22, r.I(1), curve, ".ORIGIN.", false));
            add(Terminator(r, 27, r.I(1), curve, ".TARGET.", false));
            text(32);
            return Add("LINEAR_DIMENSION(' ',", Refs{contents}, ')');
        }
        if (k == Keyword::RadiusDim) {
            // A radius dimension has one arrow, at its target end, with the text starting at 13.
            add(Terminator(r, 8, r.I(1), curve, ".TARGET.", false));
            text(13);
            return Add("RADIUS_DIMENSION(' ',", Refs{contents}, ')');
        }
        // A diameter dimension has arrows at 8 and 13 and its text at 18.
        add(Terminator(r, 8, r.I(1), curve, ".ORIGIN.", false));
        add(Terminator(r, 13, r.I(1), curve, ".TARGET.", false));
        text(18);
        return Add("DIAMETER_DIMENSION(' ',", Refs{contents}, ')');
    }
    if (k == Keyword::AngularDim) {
        // The arc has its centre at 4 and 5, radius at 6 and angles at 7 and 8, and is always
        // counter-clockwise. The blocks then follow at 9, 16, 23, 28 and 33.
        int curve = dim_curve(Trimmed(Circle(r.D(4), r.D(5), r.D(6)), r.D(7), r.D(8), true));
        add(curve);
        add(Projection(r, 9, style, 1));
        add(Projection(r, 16, style, 2));
        add(Terminator(r, 23, r.I(1), curve, ".ORIGIN.", false));
        add(Terminator(r, 28, r.I(1), curve, ".TARGET.", false));
        text(33);
        return Add("ANGULAR_DIMENSION(' ',", Refs{contents}, ')');
    }
    if (k == Keyword::Label || k == Keyword::Balloon) {
        bool balloon = k == Keyword::Balloon;
        // The leader runs through the vertices of lists 5 and 6.
        int vertices = Polyline(r, 5, 6);
        int leader = Add("LEADER_CURVE(' ',(", Ref{style}, "),", Ref{vertices}, ')');
        add(leader);
        // The arrow code sits at 10 for a balloon and at 7 for a label, with its scale right after
        // it.
        size_t arrow = balloon ? 10 : 7;
        int code = r.I(arrow);
        double scale = r.D(arrow + 1);
        int symbol = Add("PRE_DEFINED_TERMINATOR_SYMBOL('", kArrows[code >= 1 && code <= 11 ? code - 1 : 0], "')");
        // The arrow sits on the first vertex, or at 0 for an empty list.
        int ax = Axis(r.ListSize(5) == 0 ? 0 : r.Real(5, 0), r.ListSize(6) == 0 ? 0 : r.Real(6, 0), 0);
        int target = Add("SYMBOL_TARGET(' ',", Ref{ax}, ',', Ratio{scale}, ',', Ratio{scale}, ')');
        int defined = Add("DEFINED_SYMBOL(' ',", Ref{symbol}, ',', Ref{target}, ')');
        int symbol_style = SymbolStyle(r.I(1));
        add(Add("LEADER_TERMINATOR(' ',(", Ref{symbol_style}, "),", Ref{defined}, ',', Ref{leader}, ')'));
        // The balloon circle has its centre at 7 and 8 and its radius at 9, styled like the
        // leader.
        if (balloon) add(CurveOccurrence(style, Circle(r.D(7), r.D(8), r.D(9))));
        text(balloon ? 12 : 9);
        return Add("LEADER_DIRECTED_CALLOUT('", balloon ? "$$SXF_balloon" : "$$SXF_label", "',", Refs{contents}, ')');
    }
    return 0;
}

// Written in order: header, units, context, origin, composite curves, figures, sheet, layers,
// invisibility. Curves come first because fills look up their ids, and figures come before the
// sheet so that placements find their maps.
void Writer::Run(std::map<std::string, int>* kinds, int* instances) {
    out_.Put(ExchangeHeader(d_, "AP202_mode"));
    // Units come first because every width and the context refer to them.
    length_unit_ = Add("(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.))");
    int angle_unit = Add("(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.))");
    context_ = Add("(GEOMETRIC_REPRESENTATION_CONTEXT(2) GLOBAL_UNIT_ASSIGNED_CONTEXT((", Ref{length_unit_}, ',',
                   Ref{angle_unit}, ")) REPRESENTATION_CONTEXT('ID1','2D'))");
    origin_ = Axis(0, 0, 0);
    Tables();
    // One counter per keyword. Tables, and each kept member and group record, are counted once as
    // they are visited.
    std::vector<int> by_keyword(kKeywords, 0);
    auto count = [&](const char* rec) { ++by_keyword[static_cast<size_t>(RecordView::KeywordOf(rec))]; };
    for (const char* t : d_.tables) count(t);
    // Which layer an occurrence goes on; placements without a layer go on
    // the reserved layer of sub-figures.
    auto place = [&](int layer, int id, std::vector<int>* items) {
        items->push_back(id);
        layer_items_[layer].push_back(id);
        // Only layer codes above 0 are checked, so placements on the reserved layer 0 are never
        // hidden by a flag.
        if (layer > 0 && layer_flags_[layer] == 0) hidden_.push_back(id);
    };
    std::vector<int> sheet_items;
    for (const Group& g : d_.groups) {
        // This pass writes only composite curves (kind -1) that were not dropped at close.
        if (g.kind >= 0 || g.dropped) continue;
        std::vector<int> segments;
        for (size_t i = g.first; i < g.end; ++i) {
            const Member& m = d_.members[i];
            if (m.dropped) continue;
            count(m.rec);
            // Members that are not curves are still counted but add no segment.
            if (int item = Geometry(RecordView(m.rec)))
                segments.push_back(Add("COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,", Ref{item}, ')'));
        }
        count(g.rec);
        int curve = Add("COMPOSITE_CURVE(' ',", Refs{segments}, ",.T.)");
        // Keyed by call code; a later curve with the same code replaces the id.
        curve_ids_[g.code] = curve;
        const RecordView head(g.rec);
        // The header record gives the style at 0..2 and visibility at 3. A curve with visibility 0
        // is hidden. Curves go to the sheet directly, on no layer.
        int occurrence = CurveOccurrence(CurveStyle(head.I(0), head.I(1), head.I(2)), curve);
        sheet_items.push_back(occurrence);
        if (head.I(3) == 0) hidden_.push_back(occurrence);
    }
    for (const Group& g : d_.groups) {
        if (g.kind < 0 || g.dropped) continue;
        std::vector<int> items;
        for (size_t i = g.first; i < g.end; ++i) {
            const Member& m = d_.members[i];
            if (m.dropped) continue;
            count(m.rec);
            int layer = 0;
            if (int id = Feature(m, &layer)) place(layer, id, &items);
        }
        count(g.rec);
        // Each figure representation also lists the shared origin placement.
        items.push_back(origin_);
        const size_t figure = static_cast<size_t>(g.figure);
        const std::string name = kFigurePrefix[g.kind <= 4 ? g.kind : 0] + d_.figures[figure].name;
        int rep = Add("DRAUGHTING_SUBFIGURE_REPRESENTATION(", Quoted{name}, ',', Refs{items}, ',', Ref{context_}, ')');
        // The map sends the shared origin to this figure's representation and is what later
        // placements refer to.
        figure_maps_[figure] = Add("SYMBOL_REPRESENTATION_MAP(", Ref{origin_}, ',', Ref{rep}, ')');
        figure_kinds_[figure] = g.kind;
    }
    // Without a sheet no sheet, layer or invisibility instances are written, though the curves and
    // figures above still are.
    if (d_.sheet) {
        const Group& s = *d_.sheet;
        for (size_t i = s.first; i < s.end; ++i) {
            const Member& m = d_.members[i];
            if (m.dropped) continue;
            count(m.rec);
            int layer = 0;
            if (int id = Feature(m, &layer)) place(layer, id, &sheet_items);
        }
        count(s.rec);
        const RecordView head(s.rec);
        // The header gives the title at 0, the size type at 1, the orientation at 2, and the width
        // and height at 3 and 4. Type 3 with orientation 1 gives "A3_horizontal", and type 5 gives
        // "FREE".
        int type = head.I(1), orient = head.I(2);
        std::string size = type >= 0 && type <= 4
                               ? std::string(kSheetSizeNames[type]) + (orient == 1 ? "_horizontal" : "_vertical")
                               : "FREE";
        int def = Add("DRAWING_DEFINITION(' ',' ')");
        int rev = Add("DRAUGHTING_DRAWING_REVISION('01',", Ref{def}, ",' ')");
        // The title refers to the revision; nothing refers to the title.
        Add("DRAUGHTING_TITLE((", Ref{rev}, "),'JAPANESE',", Quoted{head.S(0)}, ')');
        // The box's width and height come from integer arguments and are written as lengths.
        int box = Add("PLANAR_BOX(' ',", Len{static_cast<double>(head.I(3))}, ',', Len{static_cast<double>(head.I(4))},
                      ',', Ref{origin_}, ')');
        sheet_items.push_back(box);
        int sheet = Add("DRAWING_SHEET_REVISION('", size, "',", Refs{sheet_items}, ',', Ref{context_}, ",'01')");
        Add("DRAWING_SHEET_REVISION_USAGE(", Ref{sheet}, ',', Ref{rev}, ",'01')");
        Add("PRESENTATION_SIZE(", Ref{sheet}, ',', Ref{box}, ')');
        // Layers come in ascending code order. Layer 0, which holds placements without a layer,
        // goes first under the reserved name.
        for (const auto& [layer, items] : layer_items_) {
            std::string_view name = "$$SXF_dummy_layer_for_subfigure";
            if (layer != 0) name = layer_names_[layer];
            int pla = Add("PRESENTATION_LAYER_ASSIGNMENT(", Quoted{name}, ",' ',", Refs{items}, ')');
            Add("PRESENTATION_LAYER_USAGE(", Ref{pla}, ',', Ref{sheet}, ')');
        }
        // Written only when some occurrence was hidden.
        if (!hidden_.empty()) Add("INVISIBILITY(", Refs{hidden_}, ')');
    }
    out_.Put("ENDSEC;\r\nEND-ISO-10303-21;\r\n");
    *instances = id_ / 10;
    // Only keywords that occurred at least once are reported.
    for (int k = 0; k < kKeywords; ++k) {
        if (by_keyword[static_cast<size_t>(k)] > 0)
            (*kinds)[std::string(KeywordText(static_cast<Keyword>(k)))] = by_keyword[static_cast<size_t>(k)];
    }
}

}  // namespace

// Ends with "DATA;", so the caller's instances follow straight after. The mode word goes into the
// file description, and every line ends in CRLF.
std::string ExchangeHeader(const Drawing& d, const char* mode) {
    const std::string crlf = "\r\n";
    return "ISO-10303-21;" + crlf + "HEADER;" + crlf + "FILE_DESCRIPTION(('SCADEC level2 " + mode + "')," + crlf +
           "        '2;1');" + crlf + "FILE_NAME('" + HeaderFileName(d.file_name) + "'," + crlf + "        '" +
           d.stamp + "'," + crlf + "        ('" + HeaderString(d.author) + "')," + crlf + "        ('" +
           HeaderString(d.organization) + "')," + crlf + "        'SCADEC_API_Ver3.30$$2.0'," + crlf + "        '" +
           HeaderString(d.application) + "'," + crlf + "        '');" + crlf +
           "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));" + crlf + "ENDSEC;" + crlf + "DATA;" + crlf;
}

void WriteP21(const Drawing& d, Sink& out, std::map<std::string, int>* kinds, int* instances) {
    // A new Writer is made for each file, so ids and caches never carry over between drawings.
    Writer(d, out).Run(kinds, instances);
}

}  // namespace sxflib
