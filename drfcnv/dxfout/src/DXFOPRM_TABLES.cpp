// The DXF writer's HEADER variables and tables (unit DXFOPRM): extents and
// limits, the VPORT and LAYER tables, the STYLE table with the user's text-style
// definition file "DXFSTYLE.XXX", the VIEW, UCS, APPID and DIMSTYLE tables and
// the OBJECTS section of versions 13 and 14. The section brackets, LTYPE and
// BLOCK_RECORD tables are the assembly's (DXFOBUFF).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/str_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfoprm.h"
#include "dxfout.h"
#include "win/files.h"

namespace {
// STANDARD counts toward this limit, so at most 99 font styles join it.
constexpr size_t kStyleMax = 100;    // names in the STYLE list, STANDARD included
constexpr int16_t kStyleNameLen = 32;
constexpr size_t kLineLen = 80;      // definition-file lines are read this long

// TABLE_STYLE_PUT fills this list and SELECTOK searches it. Between calls it holds the names of
// the last STYLE table written.
std::vector<std::string> g_styles;  // the STYLE list being written

// This gives a handle number as text, in the form HANDLENOTO16STR produces, for groups such as 105
// and 340.
std::string Hex(int32_t no) {
    std::string s;
    HANDLENOTO16STR(no, s);
    return s;
}

// The rectangle's corners in the writer's coordinates: converted on the
// current layer in entity mode (the box around the four converted corners).
void Corners(DBCB& cb, double& minx, double& miny, double& maxx, double& maxy) {
    if (!ENTITY_MODE()) return;
    int16_t lay = GET_CUR_LAY(cb);
    // All four corners are converted, not just two opposite ones. If the conversion turns or
    // mirrors the layer, the min and max of the four still give a box with min ≤ max.
    double xs[4] = {minx, maxx, maxx, minx}, ys[4] = {miny, miny, maxy, maxy};
    for (int i = 0; i < 4; ++i) COORD_TRANS(cb, lay, xs[i], ys[i]);
    minx = *std::min_element(xs, xs + 4);
    maxx = *std::max_element(xs, xs + 4);
    miny = *std::min_element(ys, ys + 4);
    maxy = *std::max_element(ys, ys + 4);
}

void HeaderPoint(const char* name, double x, double y, int16_t& RTN) {
    GRP_PUT(9, name, RTN);
    COORD_PUT(10, 20, x, y, RTN);
}

// Each layer record gets colour 7 and line type CONTINUOUS. The flag is 0 for layer "0" and 64 for
// the draft's layers.
void LayerRecord(std::string_view name, int32_t flag, int16_t& RTN) {
    GRP_PUT(0, "LAYER", RTN);
    HANDLENOPUT();
    if (GETDXFVERSION() > 12) {
        GRP_PUT(100, "AcDbSymbolTableRecord", RTN);
        GRP_PUT(100, "AcDbLayerTableRecord", RTN);
    }
    GRP_PUT(2, name, RTN);
    GRP6_PUT(70, flag, RTN);
    GRP6_PUT(62, 7, RTN);
    GRP_PUT(6, "CONTINUOUS", RTN);
}

// The table's head; count_at := where its count group begins.
void TableHead(const char* name, int32_t count, int16_t& RTN, int64_t* count_at = nullptr) {
    GRP_PUT(0, "TABLE", RTN);
    GRP_PUT(2, name, RTN);
    HANDLENOPUT();
    if (GETDXFVERSION() > 12) GRP_PUT(100, "AcDbSymbolTable", RTN);
    // The offset is taken before the count group is written, so it points at group 70 itself.
    if (count_at != nullptr) *count_at = DXF_FILE_OFFSET();
    GRP6_PUT(70, count, RTN);
}

// The table holds the single *ACTIVE viewport, centred on the converted frame.
void VportTable(DBCB& cb, int16_t& RTN) {
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    GET_PFRAME(cb, minx, miny, maxx, maxy);
    Corners(cb, minx, miny, maxx, maxy);
    TableHead("VPORT", 2, RTN);
    GRP_PUT(0, "VPORT", RTN);
    HANDLENOPUT();
    // Version 12 knows no subclass markers: readers of AC1009 files take the
    // record's groups after a marker for another record and lose its name.
    if (GETDXFVERSION() > 12) {
        GRP_PUT(100, "AcDbSymbolTableRecord", RTN);
        GRP_PUT(100, "AcDbViewportTableRecord", RTN);
    }
    GRP_PUT(2, "*ACTIVE", RTN);
    GRP6_PUT(70, 0, RTN);
    COORD_PUT(10, 20, 0.0, 0.0, RTN);
    COORD_PUT(11, 21, 1.0, 1.0, RTN);
    // The view centre is the middle of the frame, and 40 is the frame's height. For a frame from
    // 0,0 to 420,297 the centre is 210,148.5, the height 297 and the aspect ratio 41 is 420/297 ≈
    // 1.414.
    COORD_PUT(12, 22, (minx + maxx) / 2, (miny + maxy) / 2, RTN);
    COORD_PUT(13, 23, 0.0, 0.0, RTN);
    COORD_PUT(14, 24, 10.0, 10.0, RTN);
    COORD_PUT(15, 25, 10.0, 10.0, RTN);
    COORD_PUT(16, 26, 0.0, 0.0, RTN);
    REAL_PUT(36, 1.0, RTN);
    COORD_PUT(17, 27, 0.0, 0.0, RTN);
    REAL_PUT(37, 0.0, RTN);
    double height = std::fabs(maxy - miny);
    REAL_PUT(40, height, RTN);
    // A frame without height has no aspect ratio: a square view is written.
    REAL_PUT(41, height <= 1e-5 ? 1.0 : std::fabs((maxx - minx) / (maxy - miny)), RTN);
    REAL_PUT(42, 50.0, RTN);
    REAL_PUT(43, 0.0, RTN);
    REAL_PUT(44, 0.0, RTN);
    REAL_PUT(50, 0.0, RTN);
    REAL_PUT(51, 0.0, RTN);
    // These are fixed integer settings, written as code/value pairs in this order.
    const int32_t ints[][2] = {{71, 0}, {72, 100}, {73, 1}, {74, 1}, {75, 0}, {76, 0}, {77, 0}, {78, 0}};
    for (const auto& g : ints) GRP6_PUT(g[0], g[1], RTN);
    GRP_PUT(0, "ENDTAB", RTN);
}

// rtn starts at 1, so a layer counts as defined only when REP_LAYER sets rtn to 0.
bool LayerDefined(DBCB& cb, int16_t layno) {
    std::string name;
    int16_t group = 0, kei = 0, rtn = 1;
    lay_trans t{};
    REP_LAYER(cb, layno, name, group, kei, t, rtn);
    return rtn == 0;
}

std::string Upper(std::string s) {
    UPCASE(s);
    return s;
}

// A definition-file line: its text without the line end, at most 80 bytes.
std::string FileLine(std::string_view bytes, size_t& pos) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line(bytes.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return std::string(strsrv::Fit(line, kLineLen));
}

std::string NoBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// A width factor: the number the text holds; a text that is no number keeps
// the value found so far.
void ReadWidth(const std::string& text, double& hiritu) {
    std::string t = NoBlanks(text);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v)) hiritu = v;
}
}  // namespace

void HEADER_DRFINF_PUT(DBCB& cb, int16_t& RTN) {
    double fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0, px0 = 0, py0 = 0, px1 = 0, py1 = 0;
    GET_PFRAME(cb, fx0, fy0, fx1, fy1);
    GET_PSIZE(cb, px0, py0, px1, py1);
    Corners(cb, fx0, fy0, fx1, fy1);
    Corners(cb, px0, py0, px1, py1);
    HeaderPoint("$EXTMIN", fx0, fy0, RTN);
    HeaderPoint("$EXTMAX", fx1, fy1, RTN);
    HeaderPoint("$LIMMIN", px0, py0, RTN);
    HeaderPoint("$LIMMAX", px1, py1, RTN);
    GRP_PUT(9, "$LUNITS", RTN);
    GRP6_PUT(70, 2, RTN);
    GRP_PUT(9, "$AUNITS", RTN);
    GRP6_PUT(70, 0, RTN);
    GRP_PUT(9, "$ANGBASE", RTN);
    REAL_PUT(50, 0.0, RTN);
    GRP_PUT(9, "$ANGDIR", RTN);
    GRP6_PUT(70, 0, RTN);
    GRP_PUT(9, "$LTSCALE", RTN);
    GRP_PUT(40, "1.0", RTN);
    GRP_PUT(9, "$DIMASO", RTN);
    GRP_PUT(70, "1", RTN);
}

void TABLE_LAYER_PUT(DBCB& cb, int16_t& RTN) {
    VportTable(cb, RTN);
    int16_t max = 0;
    MAX_LAYER(cb, max);
    // The count starts at 2 and adds one for each defined layer from 1 to max. It is kept in the
    // writer's state with the file offset of its group.
    int32_t count = 2;
    for (int16_t n = 1; n <= max; ++n)
        if (LayerDefined(cb, n)) ++count;
    dxfout_state& state = DXFOUT_STATE();
    TableHead("LAYER", count, RTN, &state.LAYER_COUNT_AT);
    state.LAYER_COUNT = count;
    LayerRecord("0", 0, RTN);
    // The layer names never meet under a reader's comparison; the draft layer
    // named "0" is the file's layer 0, written above.
    for (int16_t n = 0; n <= max; ++n) {
        if (n > 0 && !LayerDefined(cb, n)) continue;
        std::string name;
        LAYNAME(name, cb, n);
        // A layer without a name gets no record.
        if (name.empty() || name == "0") continue;
        LayerRecord(name, 64, RTN);
        // DEFPOINTS is matched in any letter case and noted in the state. LAYER_END_AT keeps the
        // offset just before ENDTAB.
        if (Upper(name) == "DEFPOINTS") state.LAYER_DEFPOINTS = true;
    }
    state.LAYER_END_AT = DXF_FILE_OFFSET();
    GRP_PUT(0, "ENDTAB", RTN);
}

// This builds the same groups as LayerRecord for DEFPOINTS with flag 64. They go into a string
// rather than to the file.
void DEFPOINTS_LAYER_RECORD(std::string& out) {
    GRP_TEXT(out, 0, "LAYER");
    HANDLE_TEXT(out);
    if (GETDXFVERSION() > 12) {
        GRP_TEXT(out, 100, "AcDbSymbolTableRecord");
        GRP_TEXT(out, 100, "AcDbLayerTableRecord");
    }
    GRP_TEXT(out, 2, "DEFPOINTS");
    GRP6_TEXT(out, 70, 64);
    GRP6_TEXT(out, 62, 7);
    GRP_TEXT(out, 6, "CONTINUOUS");
}

// The comparison is exact and case-sensitive. TABLE_STYLE_PUT upper-cases each name before asking.
bool SELECTOK(std::string_view style) {
    return std::find(g_styles.begin(), g_styles.end(), style) != g_styles.end();
}

void FONT_STYLE_INFO_GET(std::string_view style, std::string& Han, std::string& Zen, double& hiritu,
                         std::string& _1000, std::string& _1071) {
    // These defaults stand when the file cannot be read or holds no entry for the style.
    Han = "TXT";
    Zen.clear();
    hiritu = 1.0;
    _1000.clear();
    _1071.clear();
    std::string folder, bytes;
    // The folder from DRIVETESTDIRECTORY is joined directly to the file name, with no separator
    // added.
    DRIVETESTDIRECTORY(8, folder);
    if (!win::ReadWholeFile(folder + "DXFSTYLE.XXX", bytes)) return;
    std::string wanted = Upper(NoBlanks(std::string(style)));
    bool started = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // The file is read as pairs: a group-code line, then a value line.
        std::string code = NoBlanks(FileLine(bytes, pos));
        // Codes are compared as text, not numbers. "41" and "1071" fall inside the range because
        // "1071" < "999" as text. An empty line falls below "0" and is skipped without taking a
        // value line.
        if (code < "0" || code > "999") continue;  // a stray line stands alone
        // A code line with no line end is the last line of the file. There is no value after it,
        // so reading stops.
        if (pos > bytes.size()) break;
        std::string value = FileLine(bytes, pos);
        if (!started) {
            // Before the wanted style is found, only code 2 lines matter. Their names are
            // normalised by REPSTYLENAME before the upper-case match.
            if (code != "2") continue;
            std::string name = NoBlanks(value);
            REPSTYLENAME(name);
            started = Upper(name) == wanted;
            continue;
        }
        // A code 0 ends the style's entry, and later entries are not read. A further code 2 inside
        // the entry is ignored.
        if (code == "0") break;
        // Code 3 is taken as written, code 4 is cut to 32 by BAISTCUT and code 41 goes through
        // ReadWidth.
        if (code == "3") Han = value;
        else if (code == "4") BAISTCUT(value, kStyleNameLen, Zen);
        else if (code == "41") ReadWidth(value, hiritu);
        else if (code == "1000") _1000 = value;
        else if (code == "1071") _1071 = value;
    }
}

void TABLE_STYLE_PUT(DBCB& cb, int16_t& RTN) {
    int16_t count = 0;
    // The count is clamped to 0..100 below, so a reported count outside that range still reads
    // only within this array.
    static QOBFONT_REC table[100];
    DB_GETQOBFONTTABLE(cb, 2, count, table);
    // STANDARD always comes first. Each font style name is cut to 32, upper-cased and added only
    // if not already listed.
    g_styles.assign(1, "STANDARD");
    for (int i = 0; i < std::clamp<int>(count, 0, 100) && g_styles.size() < kStyleMax; ++i) {
        std::string Styl, Han, Zen;
        int8_t Haiti = 0, Kinto = 0;
        double Ritu = 1.0;
        GETFONTSTYLE(table[i].fontNo, Styl, Han, Zen, Haiti, Kinto, Ritu);
        BAISTCUT(std::string(Styl), kStyleNameLen, Styl);
        UPCASE(Styl);
        if (!SELECTOK(Styl)) g_styles.push_back(Styl);
    }
    TableHead("STYLE", static_cast<int32_t>(g_styles.size()), RTN);
    bool first = true;
    for (const std::string& name : g_styles) {
        std::string Han, Zen, x1000, x1071;
        double hiritu = 1.0;
        FONT_STYLE_INFO_GET(name, Han, Zen, hiritu, x1000, x1071);
        GRP_PUT(0, "STYLE", RTN);
        HANDLENOPUT();
        // The first record's handle is kept in FIRSTSTYLEHANDLE for DIMSTYLE's group 340.
        // TABLE_STYLE_PUT must therefore run before TABLE_R13JINFO_PUT.
        if (first) FIRSTSTYLEHANDLE = NOWHANDLENOGET();
        first = false;
        if (GETDXFVERSION() > 12) {
            GRP_PUT(100, "AcDbSymbolTableRecord", RTN);
            GRP_PUT(100, "AcDbTextStyleTableRecord", RTN);
        }
        GRP_PUT(2, name, RTN);
        GRP6_PUT(70, 64, RTN);
        GRP_PUT(40, "0.0000", RTN);
        REAL_PUT(41, hiritu, RTN);
        GRP_PUT(50, "0.0000", RTN);
        GRP6_PUT(71, 0, RTN);
        GRP_PUT(42, "1.0000", RTN);
        GRP_PUT(3, Han, RTN);
        GRP_PUT(4, Zen, RTN);
        // Extended data is written only above version 12 and only when a 1000 value was found. Its
        // 1071 follows even if empty.
        if (GETDXFVERSION() > 12 && !x1000.empty()) {
            GRP_PUT(1001, "ACAD", RTN);
            GRP_PUT(1000, x1000, RTN);
            GRP_PUT(1071, x1071, RTN);
        }
    }
    GRP_PUT(0, "ENDTAB", RTN);
}

void TABLE_R13JINFO_PUT(int16_t& RTN) {
    // VIEW and UCS are written with no records.
    for (const char* name : {"VIEW", "UCS"}) {
        TableHead(name, 0, RTN);
        GRP_PUT(0, "ENDTAB", RTN);
    }
    // APPID registers ACAD, the application named by the STYLE records' 1001 groups. Here the
    // subclass markers carry no version check.
    TableHead("APPID", 1, RTN);
    GRP_PUT(0, "APPID", RTN);
    HANDLENOPUT();
    GRP_PUT(100, "AcDbSymbolTableRecord", RTN);
    GRP_PUT(100, "AcDbRegAppTableRecord", RTN);
    GRP_PUT(2, "ACAD", RTN);
    GRP6_PUT(70, 0, RTN);
    GRP_PUT(0, "ENDTAB", RTN);

    TableHead("DIMSTYLE", 1, RTN);
    GRP_PUT(0, "DIMSTYLE", RTN);
    // The DIMSTYLE record takes its handle in group 105 from NEXTHANDLENOGET instead of through
    // HANDLENOPUT.
    GRP_PUT(105, Hex(NEXTHANDLENOGET()), RTN);
    GRP_PUT(100, "AcDbSymbolTableRecord", RTN);
    GRP_PUT(100, "AcDbDimStyleTableRecord", RTN);
    GRP_PUT(2, "STANDARD", RTN);
    GRP6_PUT(70, 0, RTN);
    for (int32_t code = 3; code <= 7; ++code) GRP_PUT(code, "", RTN);
    static const struct {
        int32_t code;
        const char* value;
    } reals[] = {{40, "1.0"},  {41, "3.00"},  {42, "0.0625"}, {43, "0.38"}, {44, "0.0"},  {45, "0.0"},
                 {46, "0.0"},  {47, "0.0"},   {48, "0.0"},    {140, "3.00"}, {141, "0.09"}, {142, "0.0"},
                 {143, "25.4"}, {144, "1.0"}, {145, "0.0"},   {146, "1.0"},  {147, "0.09"}};
    for (const auto& g : reals) GRP_PUT(g.code, g.value, RTN);
    static const int32_t ints1[][2] = {{71, 0},  {72, 0},  {73, 1},  {74, 1},  {75, 1},  {76, 1},
                                       {77, 0},  {78, 0},  {170, 0}, {171, 2}, {172, 0}, {173, 0},
                                       {174, 0}, {175, 0}, {176, 0}, {177, 0}, {178, 0}, {270, 2},
                                       {271, 4}, {272, 4}, {273, 2}, {274, 2}};
    for (const auto& g : ints1) GRP6_PUT(g[0], g[1], RTN);
    // Group 340 refers to the first STYLE record written, STANDARD.
    GRP_PUT(340, Hex(FIRSTSTYLEHANDLE), RTN);
    static const int32_t ints2[][2] = {{275, 0}, {280, 0}, {281, 0}, {282, 0}, {283, 1},
                                       {284, 0}, {285, 0}, {286, 0}, {287, 3}, {288, 0}};
    for (const auto& g : ints2) GRP6_PUT(g[0], g[1], RTN);
    GRP_PUT(0, "ENDTAB", RTN);
}

// The named dictionary C points ACAD_GROUP at D and ACAD_MLINESTYLE at 1B. Dictionary 1B holds
// STANDARD as MLINESTYLE 1C. Each 330 inside a reactor block names the owning object's handle.
void TABLE_OBJECT_PUT(int16_t& RTN) {
    static const struct {
        int32_t code;
        const char* value;
    } groups[] = {
        {0, "DICTIONARY"}, {5, "C"},   {100, "AcDbDictionary"}, {3, "ACAD_GROUP"}, {350, "D"},
        {3, "ACAD_MLINESTYLE"}, {350, "1B"},
        {0, "DICTIONARY"}, {5, "D"},   {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {100, "AcDbDictionary"},
        {0, "DICTIONARY"}, {5, "1B"},  {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"}, {100, "AcDbDictionary"},
        {3, "STANDARD"},   {350, "1C"},
        {0, "MLINESTYLE"}, {5, "1C"},  {102, "{ACAD_REACTORS"}, {330, "1B"}, {102, "}"}, {100, "AcDbMlineStyle"},
        {2, "STANDARD"},   {70, "     0"}, {3, ""}, {62, "   256"}, {51, "90.0"}, {52, "90.0"}, {71, "     2"},
        {49, "0.5"},       {62, "   256"}, {6, "BYLAYER"}, {49, "-0.5"}, {62, "   256"}, {6, "BYLAYER"},
    };
    // Every group is written as text in the table's order, handles included, exactly as listed.
    for (const auto& g : groups) GRP_PUT(g.code, g.value, RTN);
}
