// Module DXFIMAIN: the DXF reader's main flow. Copies the caller's file into
// the converter's private work folder (a DWG first turned into DXF by the
// outside converter program, started from an argument vector), reads it as
// group pairs and dispatches the sections: HEADER sets paper, scale and the
// frame polyline, TABLES maps line types, layers, styles and pens onto the
// draft's layers, BLOCKS keeps each block in a work file, ENTITIES writes the
// drawing into the draft; other sections are skipped. Layers that entities
// name and no LAYER table lists are defined at the end, and counted. The
// result keeps its first non-zero code. A file that cannot be read, holds no section, ends
// inside a section, or makes the draft grow past its limit fails; one whose
// sections are all closed is read whole without its "EOF" (a note says so).
// The entity kinds that were not read and what was cut or left out are
// counted and logged per kind. The texts of a file before version 2007 are
// read in the code page its $DWGCODEPAGE names.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/str_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "drivecheck/drivecheck.h"
#include "dxfin.h"
#include "filesvc/filesvc.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace {

struct main_state {
    int16_t zuban = 0;
    int16_t CURLAY = 0;
    bool STOP_KEY_ON = false;
    bool G_PDM_PRTOUT_FLG = false;
    // The file ended inside a section.
    bool ENDED_INSIDE = false;
    // The draft layer names defined with their pens (pen suffix).
    std::set<std::string, std::less<>> DEFINED;
    // The paper frame the reader drew on layer 0 (its height and width),
    // when it drew one, and whether the file's copy of it was met.
    bool FRAME_PUT = false;
    double FRAME_H = 0, FRAME_W = 0;
    bool FRAME_MET = false;
};
main_state S;

// What the conversion has appended to the draft, measured every few
// entities against the limits.
struct output_state {
    int32_t first = 0;     // the first record number of this conversion
    int32_t measured = 0;  // records below this are counted in `bytes`
    int64_t bytes = 0;
    int32_t since = 0;  // entities written since the last measure
    bool over = false;
};
output_state OUT;
constexpr int32_t OUTPUT_STRIDE = 64;

// Entities of kinds the reader does not draw, by their DXF name.
std::map<std::string, int64_t> NOT_READ;

// The number the next appended record gets. A cursor copy is moved, never
// the caller's.
int32_t DraftEnd(const DBCB& cb) {
    DBCB probe = cb;
    DB_EOF(probe);
    int32_t end = 0;
    DB_RTN(probe, end);
    return end;
}

// Starts argv (argv[0] the program) without a shell and waits; its exit code,
// or -1 when it could not be started.
int32_t EXECPROG2(const std::vector<std::string>& argv) {
    win::ProgramRun run;
    run.argv = argv;
    return win::RunProgram(run);
}

// The path without its extension (a dot of the last name only).
std::string Stem(const std::string& path) {
    size_t name_start = 0, dot = std::string::npos;
    for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i)) {
        if (path[i] == '\\' || path[i] == '/') {
            name_start = i + 1;
            dot = std::string::npos;
        } else if (path[i] == '.' && i >= name_start) {
            dot = i;
        }
    }
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// Room in the draft for what a DXF file of `bytes` bytes is likely to give:
// about one record per hundred bytes of the file and half its size in
// record bytes (lines, arcs, circles and polylines of an ordinary drawing),
// within the output limits. Taken at once, the draft's memory comes in large
// pages instead of a run of small steps, each new memory the system must
// clear.
void ReserveDraft(DBCB& cb, int64_t bytes) {
    const dxfin_limits limits = DXFIN_LIMITS_GET();
    const int64_t records = std::min(bytes / 100, limits.draft_records);
    DB_RESERVE(cb, static_cast<int32_t>(std::min<int64_t>(records, INT32_MAX)),
               std::min(bytes / 2, limits.draft_bytes));
}

// Whether a $ACADVER value names version 2007 or later (AC1021 on), whose
// texts and names are UTF-8.
bool Utf8Version(std::string_view v) {
    if (v.size() < 3 || v.size() > 8 || v.substr(0, 2) != "AC") return false;
    int n = 0;
    for (const char c : v.substr(2)) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return n >= 1021;
}

}  // namespace

unsigned DXF_CODEPAGE_OF(std::string_view value) {
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    size_t digits = value.size();
    while (digits > 0 && value[digits - 1] >= '0' && value[digits - 1] <= '9') --digits;
    if (digits == value.size() || value.size() - digits > 5) return 0;
    unsigned cp = 0;
    for (const char c : value.substr(digits)) cp = cp * 10 + static_cast<unsigned>(c - '0');
    return cp;
}

namespace {

void HEADER_TRANS_PUT(DBCB& cb, bool AutoSize, int16_t CoordMode, bool AutoScale) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool ang = true;
    GET_HEADER_BUFF_INF(CoordMode, xmin, ymin, xmax, ymax, ang);
    // Extents count only when both were read, finite and ordered (the 1e20
    // markers of an empty drawing are not); otherwise they read as zero.
    if (!HEADER_EXTENTS_OK()) xmin = ymin = xmax = ymax = 0;
    if (AutoSize && std::fabs(xmax - xmin) > 0.1 && std::fabs(ymax - ymin) > 0.1) {
        const double W = std::fabs(xmax - xmin), Hh = std::fabs(ymax - ymin);
        SET_PFRAME(cb, 0.0, 0.0, W, Hh);
        SET_PSIZE(cb, 0.0, 0.0, W, Hh);
    }
    if (AutoScale) {
        double PX_MIN = 0, PY_MIN = 0, PX_MAX = 0, PY_MAX = 0;
        GET_PFRAME(cb, PX_MIN, PY_MIN, PX_MAX, PY_MAX);
        const double XVEC = PX_MIN - xmin, YVEC = PY_MIN - ymin;
        if (CoordMode == 1) {
            xmin *= 1000;
            ymin *= 1000;
            xmax *= 1000;
            ymax *= 1000;
        }
        const double DRF_W = std::fabs(PX_MAX - PX_MIN), DRF_H = std::fabs(PY_MAX - PY_MIN);
        const double DXF_W = std::fabs(xmax - xmin), DXF_H = std::fabs(ymax - ymin);
        // A side of 1e-5 or less, of the extents or of the frame, gives ratio 1.
        const double SCL_W = DXF_W > 1e-05 && DRF_W > 1e-05 ? DRF_W / DXF_W : 1.0;
        const double SCL_H = DXF_H > 1e-05 && DRF_H > 1e-05 ? DRF_H / DXF_H : 1.0;
        const double scale = SCL_W < SCL_H ? SCL_W : SCL_H;
        TRAN_PARAM_SET(CoordMode, S.CURLAY, scale, XVEC, YVEC);
        if (CoordMode == 1) {
            const lay_trans t{-XVEC, -YVEC, 1000 * scale, 1000 * scale, 0, 1, 1, 0, 0};
            DEF_LAYER(cb, S.CURLAY, "", 1, 0, t);
        }
    }
    DB_EOF(cb);
    int32_t id = 0;
    if (DB_RTN(cb, id) == 1 && id == 1) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        GET_PSIZE(cb, x0, y0, x1, y1);
        ZUWAKUPOLYLINEPUT(cb, y1 - y0, x1 - x0);
        S.FRAME_PUT = true;
        S.FRAME_H = y1 - y0;
        S.FRAME_W = x1 - x0;
    }
}

// The definition every layer of the file gets: in layer-coordinate mode the
// current layer's (as the HEADER may have just set it), else the standard.
struct layer_template {
    int16_t GRPNO = 1, KEI = 0;
    lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
};

layer_template LayerTemplate(DBCB& cb, int16_t CoordMode) {
    layer_template lt;
    if (CoordMode == 1) {
        std::string name;
        int16_t GRPNO = 1, KEI = 0, code = 1;
        lay_trans cur{};
        REP_LAYER(cb, S.CURLAY, name, GRPNO, KEI, cur, code);
        if (code == 0) lt = {GRPNO, KEI, cur};
    }
    return lt;
}

// Defines buffered layer i in the draft, by the template, or else (a layer
// defined before that takes another name) as it stands. With the pen
// suffix, a name cut to make room for its pen that meets one defined before
// gets a tail before the pen.
void LayerDefine(DBCB& cb, int16_t i, const layer_template* lt) {
    int16_t layno = 0, disp = 0;
    std::string lname;
    GET_BUFF_LAYER(i, layno, lname, disp);
    if (layno < 1 || layno > 999) return;
    layer_template def;
    if (lt != nullptr) {
        def = *lt;
    } else {
        // Its name so far is free for others (and for itself).
        std::string was;
        int16_t code = 1;
        REP_LAYER(cb, layno, was, def.GRPNO, def.KEI, def.t, code);
        if (code == 0) {
            S.DEFINED.erase(was.substr(0, was.find_last_not_of(' ') + 1));
        } else {
            def = layer_template{};
        }
    }
    if (S.G_PDM_PRTOUT_FLG) {
        int16_t pen = 0;
        GET_BUFF_BYLAYER(i, pen);
        const std::string P = "," + std::to_string(pen);
        if (lname.size() + P.size() > 16) {
            if (!GET_BUFF_LAYER_CUT(i))
                DXFIN_CAP_REACHED("layer names are cut to the draft's 16 bytes, kept apart");
            const std::string whole = lname;
            const size_t keep = lname.size() > P.size() ? lname.size() - P.size() : 0;
            lname.resize(sjis::CutPoint(lname, keep));
            lname += P;
            for (int k = 2; S.DEFINED.count(lname) != 0 && k <= LAY_MAX + 1; ++k)
                lname = LAYER_NAME_TAIL(whole, static_cast<int16_t>(16 - P.size()), k) + P;
        } else {
            lname += P;
        }
        S.DEFINED.insert(lname);
    }
    lname.resize(std::max<size_t>(lname.size(), 16), ' ');
    DEF_LAYER(cb, layno, lname, def.GRPNO, def.KEI, def.t);
    WRAP_LAYDISP(cb, layno, disp);
}

void TABLE_LAYER_PUT(DBCB& cb, int16_t CoordMode) {
    const layer_template lt = LayerTemplate(cb, CoordMode);
    S.DEFINED.clear();
    const int16_t n = GET_BUFF_LAYER_COUNT();
    for (int16_t i = 1; i <= n; ++i)
        if (!GET_BUFF_LAYER_MADE(i)) LayerDefine(cb, i, &lt);
}

// Defines the layers that entities named and the LAYER table did not list
// (made on their first use), with the names chosen now that every name is
// known, and tells how many new draft layers there were. One to which the
// conditions give the number of a layer before it lies on that layer, as
// the conditions ask, and is not counted.
void MADE_LAYERS_PUT(DBCB& cb, int16_t CoordMode) {
    std::vector<int16_t> renamed;
    LAYER_NAMES_SETTLE(renamed);
    for (const int16_t i : renamed) LayerDefine(cb, i, nullptr);
    const int16_t n = GET_BUFF_LAYER_COUNT();
    std::set<int16_t> numbered;
    int32_t made = 0;
    layer_template lt;
    bool template_read = false;
    for (int16_t i = 1; i <= n; ++i) {
        int16_t layno = 0, disp = 0;
        std::string lname;
        GET_BUFF_LAYER(i, layno, lname, disp);
        if (!GET_BUFF_LAYER_MADE(i)) {
            numbered.insert(layno);
            continue;
        }
        if (layno < 1 || layno > 999 || !numbered.insert(layno).second) continue;
        if (!template_read) {
            lt = LayerTemplate(cb, CoordMode);
            template_read = true;
        }
        LayerDefine(cb, i, &lt);
        ++made;
    }
    if (made == 1) {
        DXFIN_NOTE("1 layer not in the LAYER table was made from the entities' names");
    } else if (made > 1) {
        DXFIN_NOTE(std::to_string(made) +
                   " layers not in the LAYER table were made from the entities' names");
    }
}

}  // namespace

bool DXFIN_STOPPED() { return S.STOP_KEY_ON; }
void DXFIN_STOP() { S.STOP_KEY_ON = true; }
int16_t DXFIN_ZUBAN() { return S.zuban; }
void DXFIN_RESULT(int16_t& RTN, int16_t code) {
    if (RTN == 0) RTN = code;
}
bool DXFIN_PDM_PRTOUT() { return S.G_PDM_PRTOUT_FLG; }

bool DXFIN_FRAME_AGAIN(std::string_view dxf_layer, int16_t penno, int16_t lno,
                       const std::vector<std::array<double, 2>>& pts) {
    if (!S.FRAME_PUT || S.FRAME_MET || penno != 1 || lno != 0 || pts.size() != 5) return false;
    // The writer puts the frame on HOJOSO: a user's rectangle on a layer of
    // its own stays, whatever draft layer the input conditions give it.
    if (!AUXILIARY_LAYER_NAME(dxf_layer)) return false;
    const double h = S.FRAME_H, w = S.FRAME_W;
    const std::array<double, 2> frame[5] = {{0, h}, {0, 0}, {w, 0}, {w, h}, {0, h}};
    // The same corners from any of them, either way round.
    for (int from = 0; from < 4; ++from)
        for (const int step : {1, 3}) {
            bool same = true;
            for (int i = 0; i < 5 && same; ++i) {
                const auto& f = frame[(from + step * i) % 4];
                same = GSAM_PNT(f[0], f[1], pts[static_cast<size_t>(i)][0], pts[static_cast<size_t>(i)][1]);
            }
            if (same) {
                S.FRAME_MET = true;
                DXFIN_NOTE("a polyline equal to the new draft's frame was taken as that frame");
                return true;
            }
        }
    return false;
}

void DXFIN_NOTE(std::string_view what) { DOUT("DXF: note: " + std::string(what)); }

void DXFIN_ENDED_INSIDE(std::string_view section) {
    S.ENDED_INSIDE = true;
    DOUT("DXF: the file ends inside the " + std::string(section) + " section");
}

void DXFIN_OUTPUT_START(const DBCB& cb) {
    OUT = output_state{};
    OUT.first = OUT.measured = DraftEnd(cb);
}

bool DXFIN_OUTPUT_CHECK(DBCB& cb, int16_t& RTN) {
    if (OUT.over) return false;
    if (++OUT.since < OUTPUT_STRIDE) return true;
    OUT.since = 0;
    const int32_t end = DraftEnd(cb);
    if (OUT.measured < end) {
        OUT.bytes += DB_RECORDS_LENGTH(cb, OUT.measured, end - 1);
        OUT.measured = end;
    }
    const dxfin_limits limits = DXFIN_LIMITS_GET();
    const int64_t records = int64_t{end} - OUT.first;
    if (records <= limits.draft_records && OUT.bytes <= limits.draft_bytes) return true;
    OUT.over = true;
    RTN = DXFIN_ERROR_OUTPUT_OVER;
    S.STOP_KEY_ON = true;
    LOGOUT(RTN, "図形数が許容範囲を超えたため変換を中止しました。");
    DOUT("####,Q915,DRAFT OVER " + std::to_string(records) + " RECORDS " + std::to_string(OUT.bytes) +
         " BYTES");
    return false;
}

void DXFIN_NOT_READ_COUNT(entity_kind kind, std::string_view name) {
    // The end of a polyline's vertices and the head and end of a block (the
    // head begins each block work file an INSERT reads) are no entities.
    if (kind == dxfent::ENTITY_OTHER &&
        (name == "SEQEND" || name == "BLOCK" || name == "ENDBLK" || name == "ENDSEC"))
        return;
    // A file of countless made-up names is counted under one.
    std::string key(name);
    if (NOT_READ.size() >= 100 && NOT_READ.count(key) == 0) key = "(others)";
    ++NOT_READ[key];
}

header_kind GET_HEADER_KIND(std::string_view name) {
    static const std::pair<const char*, header_kind> names[] = {
        {"$EXTMIN", EXTMIN}, {"$EXTMAX", EXTMAX}, {"$LIMMAX", LIMMAX},
        {"$LIMMIN", LIMMIN}, {"$DIMASZ", DIMASZ}, {"$DIMEXE", DIMEXE},
        {"$ANGDIR", ANGDIR}, {"$DIMTXT", DIMTXT}, {"$ACADVER", ACADVER}};
    for (const auto& [n, k] : names)
        if (name == n) return k;
    return HEADER_OTHER;
}

table_kind GET_TABLE_KIND(std::string_view name) {
    if (name == "LTYPE") return ltype_TABLE;
    if (name == "LAYER") return layer_TABLE;
    if (name == "STYLE") return Style_TABLE;
    return TABLE_OTHER;
}

void GET_HEADER_SECTION(DBCB& cb, bool AutoSize, int16_t CoordMode, bool AutoScale, double, int16_t&) {
    HEADERS_BUFF_INIT();
    PARAM_BUFF_INIT();
    header_kind current = HEADER_OTHER;
    // The variable being read is $DWGCODEPAGE (no kind of its own).
    bool codepage = false;
    dxf_pair pr;
    while (!S.STOP_KEY_ON) {
        if (!DXF_PAIR_READ(pr)) {
            DXFIN_ENDED_INSIDE("HEADER");
            return;
        }
        S.STOP_KEY_ON = XCAD_PRCCANCEL();
        const bool endsec = pr.code == "0" && pr.value == "ENDSEC";
        if (endsec || (pr.code == "9" && !pr.value.empty() && pr.value[0] == '$')) {
            if (current != HEADER_OTHER) {
                HEADER_BUFF_PUT(current);
                PARAM_BUFF_INIT();
            }
            if (endsec) {
                HEADER_TRANS_PUT(cb, AutoSize, CoordMode, AutoScale);
                return;
            }
            current = GET_HEADER_KIND(pr.value);
            codepage = pr.value == "$DWGCODEPAGE";
        } else {
            // The lines after the version and the code page are read by
            // their rule for texts.
            if (current == ACADVER && pr.code == "1") DXF_TEXT_UTF8(Utf8Version(pr.value));
            if (codepage && pr.code == "3") DXF_TEXT_CODEPAGE(DXF_CODEPAGE_OF(pr.value));
            PARAM_BUFF_PUT(pr.no, pr.value);
        }
    }
}

void GET_TABLES_SECTION(DBCB& cb, int16_t CoordMode, int16_t&) {
    TABLES_BUFF_INIT();
    DXFINJOKENSET(cb);
    PARAM_BUFF_INIT();
    table_kind current = TABLE_OTHER;
    dxf_pair pr;
    while (!S.STOP_KEY_ON) {
        if (!DXF_PAIR_READ(pr)) {
            DXFIN_ENDED_INSIDE("TABLES");
            return;
        }
        S.STOP_KEY_ON = XCAD_PRCCANCEL();
        if (pr.code == "0") {
            if (current != TABLE_OTHER) TABLE_BUFF_PUT(cb, S.G_PDM_PRTOUT_FLG, current);
            if (pr.value == "ENDSEC") {
                GASOU0ARINOSYORI();
                TABLE_LAYER_PUT(cb, CoordMode);
                return;
            }
            current = GET_TABLE_KIND(pr.value);
            continue;
        }
        if (pr.code == "2") {
            PARAM_BUFF_INIT();
            if (current == ltype_TABLE) PARAM_LTYPE_START();
        }
        PARAM_BUFF_PUT(pr.no, pr.value);
    }
}

void DWG2DXFCONVERT(const std::string& DWGNAM, std::string& DxfNam, int16_t& RTN) {
    std::string EXEDIR;
    DRIVETESTDIRECTORY(44, EXEDIR);
    if (PROCESSDISPLAY()) XCAD_PRCRESTART("ＤＷＧ展開中");
    DxfNam = Stem(DWGNAM) + ".DXF";
    if (L_FSTAT(DxfNam)) FILEDEL(DxfNam);
    const auto folder = win::MapPath(EXEDIR);
    std::vector<std::string> argv;
    if (auto ex = win::FindProgram(folder, "DWGSHIFTEX.EXE"); !ex.empty()) {
        argv = {ex.string(), DWGNAM, DxfNam, "DXF", "INFILE", "NOSET"};
    } else if (auto dw = win::FindProgram(folder, "DWGSHIFT.EXE"); !dw.empty()) {
        argv = {dw.string(), DWGNAM, "DXF"};
    } else {
        auto ds = win::FindProgram(folder, "DSHIFTER");
        argv = {ds.empty() ? EXEDIR + "DSHIFTER" : ds.string(), DWGNAM, "DXF"};
    }
    int32_t code = EXECPROG2(argv);
    if (L_FSTAT(DxfNam)) code = 0;
    // A program that answers 0 without leaving a DXF has failed too.
    if (code == 0 && !L_FSTAT(DxfNam)) code = -1;
    RTN = static_cast<int16_t>(code);
    if (RTN != 0) {
        LOGOUT(RTN, "DWG変換に失敗しました。");
        DOUT("DXFN,Q915," + DxfNam);
    }
    if (PROCESSDISPLAY()) XCAD_PRCEND();
}

void DXFINCONVERTSUB(DBCB& cb, const std::string& FNAM, bool AutoSize, int16_t CoordMode, bool AutoScale,
                     double Scale, int16_t& RTN) {
    DXF_FILE_READ_START(FNAM, RTN);
    if (RTN != 0) return;
    NOT_READ.clear();
    DXFIN_OUTPUT_START(cb);
    ReserveDraft(cb, DXF_FSIZE());
    PARA_BUFF_HEAP_INIT(cb);
    XCAD_PRCCANCELRESET();
    S.STOP_KEY_ON = false;
    S.ENDED_INSIDE = false;
    S.DEFINED.clear();
    S.FRAME_PUT = S.FRAME_MET = false;
    DB_ZUBAN_GET(cb, S.zuban);
    int32_t layer = 0;
    XCAD_GETMODELAYER(cb, layer);
    S.CURLAY = static_cast<int16_t>(layer);
    // The tables and conditions are set up for every conversion, so a file
    // without a TABLES section does not run on an earlier file's tables.
    TABLES_BUFF_INIT();
    DXFINJOKENSET(cb);
    TRAN_PARAM_SET(CoordMode, S.CURLAY, Scale, 0.0, 0.0);
    BLOCKS_BUFF_INIT();
    BLOCKS_SECTION_INIT();
    if (PROCESSDISPLAY()) {
        XCAD_PRCPERCENT(100);
        XCAD_PRCMSG("図形情報変換中");
    }
    // A section of another kind is open until its ENDSEC; the file's end is
    // its "0"/"EOF" pair.
    bool SECTION_START = false, any_section = false, open_section = false, eof = false;
    dxf_pair pr;
    while (!S.STOP_KEY_ON) {
        OCS_MATRIX_INIT();
        if (!DXF_PAIR_READ(pr)) break;
        if (XCAD_PRCCANCEL()) S.STOP_KEY_ON = true;
        if (pr.code == "0") {
            if (pr.value == "SECTION") {
                SECTION_START = any_section = open_section = true;
                continue;
            }
            if (pr.value == "ENDSEC") open_section = false;
            if (pr.value == "EOF") eof = true;
        }
        if (SECTION_START && pr.code == "2") {
            // Each of these reads its section through its ENDSEC.
            if (pr.value == "HEADER") {
                GET_HEADER_SECTION(cb, AutoSize, CoordMode, AutoScale, Scale, RTN);
                open_section = false;
            } else if (pr.value == "TABLES") {
                GET_TABLES_SECTION(cb, CoordMode, RTN);
                open_section = false;
            } else if (pr.value == "BLOCKS") {
                GET_BLOCKS_SECTION(cb, RTN);
                open_section = false;
            } else if (pr.value == "ENTITIES") {
                GET_ENTITIES_SECTION(cb, RTN);
                open_section = false;
            }
            SECTION_START = false;
        }
    }
    MADE_LAYERS_PUT(cb, CoordMode);
    if (DXFIN_IO_ERROR() != 0) {
        DXFIN_RESULT(RTN, DXFIN_IO_ERROR());
    } else if (!any_section && !S.STOP_KEY_ON) {
        // Not a DXF file at all (a shape file, a text given by mistake).
        DXFIN_RESULT(RTN, -1);
        LOGOUT(-1, "ＤＸＦファイルのセクションがないため読み込めません。");
        DOUT("####,Q915,DxfFile[" + FNAM + "]");
    } else if (!S.STOP_KEY_ON && (S.ENDED_INSIDE || open_section)) {
        // A file cut short inside a section (a download or copy broken off)
        // would give a drawing that looks whole: it is refused, as other
        // readers refuse it.
        DXFIN_RESULT(RTN, -1);
        LOGOUT(-1, "ＤＸＦファイルが途中で切れているため読み込めません。");
        DOUT("####,Q915,DxfFile[" + FNAM + "]");
    } else if (!S.STOP_KEY_ON && !eof) {
        // Every section closed: the file is whole but for its last pair,
        // which some writers leave out, and is read as other readers read it.
        DXFIN_NOTE("the file has no EOF after its last section; read whole");
    }
    if (const unsigned page = DXF_TEXT_PAGE_USED(); page != 0)
        DXFIN_NOTE("texts and names read in code page " + std::to_string(page) + " ($DWGCODEPAGE)");
    for (const auto& [name, n] : NOT_READ) DOUT("DXF: entity " + name + " not read: " + std::to_string(n));
    DXFIN_LOSSES_LOG();
    int16_t end = 0;
    DXF_FILE_READ_END(end);
    BLOCKS_BUFF_FINISH();
    PARA_BUFF_HEAP_FINISH();
    DXFINJOKENWORKDELETE();
    if (PROCESSDISPLAY()) XCAD_PRCEND();
}

void DXFINCONVERTMAIN(DBCB& cb, std::string_view name, bool dwg, bool auto_size, int16_t coord_mode,
                      bool auto_scale, double scale, bool pdmflg, int32_t& rtn) {
    const std::string DXFFILE(name);
    LOGOUTINIT();
    S.G_PDM_PRTOUT_FLG = pdmflg;
    std::string dir;
    TEMPDIRECTORYGET(dir);
    std::string temp = dir + (dwg ? "########.DWG" : "########.DXF");
    std::string dwg_copy;
    if (L_FSTAT(temp)) FILEDEL(temp);
    int32_t copy = 0;
    FILECOPYWORK(DXFFILE, temp, copy);
    auto RTN = static_cast<int16_t>(copy);
    if (copy != 0 && RTN == 0) RTN = -1;
    if (RTN != 0) {
        LOGOUT(RTN, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙのｺﾋﾟｰに失敗しました。");
        DOUT("####,Q915,DxfFile[" + DXFFILE + "]");
        DOUT("####,Q915,TempDxf[" + temp + "]");
    }
    if (dwg) dwg_copy = temp;
    if (RTN == 0 && dwg) {
        std::string dxf;
        DWG2DXFCONVERT(dwg_copy, dxf, RTN);
        temp = dxf;
    }
    if (RTN == 0) {
        if (PROCESSDISPLAY()) XCAD_PRCSTART("DXF変換初期処理中");
        DXFINCONVERTSUB(cb, temp, auto_size, coord_mode, auto_scale, scale, RTN);
        if (RTN == 0 && DXFIN_CONTENT_WAS_LOST()) {
            RTN = -1;
            LOGOUT(RTN, "図形の一部が上限を超えたため変換できませんでした。");
        }
    }
    // No work file outlives the conversion: the DXF copy, the DWG copy (also
    // after a failed DWG conversion) and a DXF the converter left.
    FILEDEL(dir + "########.DXF");
    if (!dwg_copy.empty()) FILEDEL(dwg_copy);
    if (PROCESSDISPLAY()) XCAD_PRCEND();
    rtn = RTN;
    LOGOUTEND();
}
