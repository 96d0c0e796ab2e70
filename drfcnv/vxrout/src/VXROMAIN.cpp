// Module VXROMAIN: the VXR writer's main flow and record writers. Breaks the
// work draft down, writes the header group (version, system, drawing, layers,
// symbol patterns, background image), the contour sets, then one group per
// remaining record in draft order, into a work file; checks the free space
// and moves the work file onto the target. A work file that cannot be made,
// written or closed gives 1501; a part or hatched area the breakdown left
// whole, line symbols or contour sets writing past the bound of one
// conversion, or an image path no line holds whole give 1203; either way the
// target is left as it was. Records left out are counted in the log.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "curvegeom/curvegeom.h"
#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/str_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "filesvc/filesvc.h"
#include "primsplit/primsplit.h"
#include "vxrout.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// ---- output ------------------------------------------------------------------------
// Lines collect in a buffer of this size and go to the work file whenever it
// is full: a megabyte at a time.
constexpr size_t kBufferSize = 1 << 20;

struct Output {
    win::File file;
    // The bytes not yet written to the work file (kBufferSize of room).
    std::unique_ptr<char[]> data;
    size_t used = 0;
    // The line being built between VXR_LINE_BEGIN and VXR_LINE_END.
    std::string line;
    std::string* capture = nullptr;
    int32_t error = 0;
    bool cut_logged = false;
    bool quote_logged = false;
    // The texts cut to what a quoted field holds: the first is logged with
    // its text, the count when the conversion ends.
    int64_t texts_cut = 0;
    // The bound of one conversion on what does not grow with the draft: the
    // lines and bytes so far of what line symbols expand to, and of the
    // records a contour set writes again (repeating: such a record is being
    // written). Once it is passed nothing more is written and the conversion
    // fails.
    int64_t lines = 0, bytes = 0;
    bool over = false;
    bool repeating = false;
    bool over_repeating = false;  // the bound passed on a record written again
    // The first record the breakdown left whole (an insert or a hatched area
    // it could not explode), 0 when none; the conversion then fails.
    int32_t refused = 0;
    int16_t refused_kind = 0;
    // An image whose path no line holds whole: the conversion fails.
    bool path_refused = false;
    // The records left out of the file, by kind, and the lines logged once
    // a conversion.
    std::map<int16_t, int64_t> left_out;
    std::set<std::string> reasons;
};
Output OUT;
int64_t LIMIT_LINES = XDRFCNV::CONVERT_MAX_RECORDS;
int64_t LIMIT_BYTES = XDRFCNV::CONVERT_MAX_BYTES;
// Records up to this number were there before the breakdown: a hatched area
// among them is one the breakdown left whole (0 outside a conversion).
int32_t BREAKDOWN_LAST = 0;

// The conversion goes on while nothing has failed or stopped it.
bool Writing() { return OUT.error == 0 && !OUT.over && OUT.refused == 0 && !OUT.path_refused; }

// The lines being written count against the bound.
bool Counted() { return IS_SETPRM_WRITING() || OUT.repeating; }

// Starts what a conversion counts (against the bound, what was left out) and
// logs once.
void CountsStart() {
    OUT.cut_logged = OUT.quote_logged = false;
    OUT.texts_cut = 0;
    OUT.lines = OUT.bytes = 0;
    OUT.over = false;
    OUT.repeating = OUT.over_repeating = false;
    OUT.left_out.clear();
    OUT.reasons.clear();
}

// Logs a line once a conversion.
void LogOnce(const std::string& line) {
    if (OUT.reasons.insert(line).second) DOUT(line);
}

// A record the breakdown left whole: the conversion stops at the first.
void Refused(DBCB& cb, int16_t kind) {
    if (OUT.refused != 0) return;
    int32_t p = 0;
    DB_RTN(cb, p);
    OUT.refused = p > 0 ? p : -1;
    OUT.refused_kind = kind;
}

// The log message of a conversion that was stopped.
const char* StopMessage() {
    if (OUT.over && OUT.over_repeating) return "等高線の出力が多すぎるためVXR変換を中止しました。";
    if (OUT.over) return "線種記号の展開が多すぎるためVXR変換を中止しました。";
    if (OUT.path_refused) return "画像ファイルのパスがVXRの行に収まらないためVXR変換を中止しました。";
    return OUT.refused_kind == PKD_INSERT ? "分解できない部品があるためVXR変換を中止しました。"
                                          : "分解できないハッチングがあるためVXR変換を中止しました。";
}

void FailOutput() {
    if (OUT.error == 0) {
        const auto code = static_cast<int32_t>(GetLastError());
        OUT.error = code != 0 ? code : static_cast<int32_t>(ERROR_WRITE_FAULT);
    }
}

void Flush() {
    if (OUT.used == 0) return;
    if (OUT.error == 0 && !OUT.file.Write(OUT.data.get(), OUT.used)) FailOutput();
    OUT.used = 0;
}

// Room for n bytes (at most kBufferSize) at the end of the buffer.
char* Room(size_t n) {
    if (!OUT.data) OUT.data = std::make_unique<char[]>(kBufferSize);
    if (kBufferSize - OUT.used < n) Flush();
    return OUT.data.get() + OUT.used;
}

// Appends bytes to the output: the buffer, or the text being captured.
void Put(const char* bytes, size_t n) {
    if (OUT.capture != nullptr) {
        OUT.capture->append(bytes, n);
        return;
    }
    while (n > 0) {
        const size_t part = std::min(n, kBufferSize);
        std::memcpy(Room(part), bytes, part);
        OUT.used += part;
        bytes += part;
        n -= part;
    }
}

// ---- state of one conversion ---------------------------------------------------------
int32_t GREADPID = 0;
double GCOMPZAHYO_X = 0, GCOMPZAHYO_Y = 0;
bool GCOMPZAHYOSET = false;
int32_t GBZRANALYZEMAX = 2;
int32_t LAST_DIVISIONS = 0;
int32_t PRM_MAX = 0, PRM_CNT = 0, LEVEL = -1;
// The records already written (contour sets and their members), one mark per
// record number of the draft: numbers have no ceiling.
std::vector<bool> WRITTEN;
bool IsWritten(int32_t p) { return p >= 1 && static_cast<size_t>(p) < WRITTEN.size() && WRITTEN[p]; }
void MarkWritten(int32_t p) {
    if (p >= 1 && static_cast<size_t>(p) < WRITTEN.size()) WRITTEN[p] = true;
}

constexpr int32_t DEVIDE_MAX = 900;
constexpr int64_t FILL_MAX_COUNT = 999;
constexpr double CHORD = 0.2;

bool COMPZAHYO(double x, double y) {
    if (!GCOMPZAHYOSET) {
        GCOMPZAHYOSET = true;
        GCOMPZAHYO_X = x;
        GCOMPZAHYO_Y = y;
        return false;
    }
    const bool same = std::fabs(x - GCOMPZAHYO_X) <= 1e-5 && std::fabs(y - GCOMPZAHYO_Y) <= 1e-5;
    GCOMPZAHYO_X = x;
    GCOMPZAHYO_Y = y;
    return same;
}

// Divisions of a curve: round(length / chord) within [2, limit].
int32_t Divisions(double length, int32_t limit) {
    const double n = std::round(length / CHORD);
    if (!(n >= 2)) return 2;
    return n > limit ? limit : static_cast<int32_t>(n);
}

bool Live(DBCB& cb) {
    int32_t n = 0;
    return DB_RTN(cb, n) == 0;
}

// The current record's bytes that remain (0 when none).
int32_t Rest(DBCB& cb) {
    int32_t rest = 0;
    DB_REST_RECORD(cb, rest);
    return std::max(rest, 0);
}

// Reads n bytes and answers whether the read stayed inside the record.
bool Get(DBCB& cb, void* buf, int32_t n) {
    DB_GET(cb, buf, n);
    return Live(cb);
}

void Progress() {
    if (!PROCESSDISPLAY() || PRM_MAX <= 0) return;
    const auto w = static_cast<int32_t>(std::lround(static_cast<double>(PRM_CNT) / PRM_MAX * 100.0));
    if (w != LEVEL) {
        LEVEL = w;
        XCAD_PRCPERCENT(w);
    }
}

int32_t DEL_PRM_SKIP(DBCB& cb) {
    int32_t p = 0;
    int16_t r = DB_RTN(cb, p);
    while (r == 3) {
        DB_SKP(cb);
        r = DB_RTN(cb, p);
    }
    PRM_CNT = p;
    return r;
}

// The record pass takes kinds above 0 except sets and head-only records.
bool WrittenByPass(int16_t k) { return k > 0 && k != PKD_SETPRM && k != 21 && k != 22 && k != PKD_BLOCK; }

std::string MOJI_CODE(DBCB& cb, int16_t len) {
    const int32_t n = std::min<int32_t>(std::max<int16_t>(len, 0), Rest(cb));
    std::string text(static_cast<size_t>(n), '\0');
    if (n > 0) DB_GET(cb, text.data(), n);
    return text;
}

// ---- figure writers ----------------------------------------------------------------
// A line built in place, started with its keyword.
std::string& Begin(std::string_view key) {
    std::string& line = VXR_LINE_BEGIN();
    line += key;
    return line;
}

void DATA_WRITE_POLY(DBCB& cb, const poly_rec& r) {
    DATA_WRITE_POLY_START(cb, r.laid);
    coord_rec p{};
    while (Get(cb, &p, sizeof p)) DATA_WRITE_POLY_MIDDLE(p.X, p.y);
    DATA_WRITE_POLY_END();
}

void DATA_WRITE_STRING(DBCB& cb, const Symbol_rec& r) {
    GET_ATTRIBUTE(cb, 4, r.said);
    vxr_attr_state& st = VXR_ATTR();
    if (!SAME_VALUE(r.dir, st.MOJI_ANG)) {
        st.MOJI_ANG = r.dir;
        ANGLE_WRITE(r.dir, 7);
    }
    const std::string text = QUOTED_TEXT(MOJI_CODE(cb, r.smblng));
    std::string& line = Begin("MOJI,");
    LINE_WRITE(line, r.sx, r.sy, r.ex, r.ey);
    line += ",\"";
    line += text;
    line += '"';
    VXR_LINE_END();
}

void DATA_WRITE_CSTRING(DBCB& cb, const cSymbol_rec& r) {
    GET_ATTRIBUTE(cb, 3, r.said);
    vxr_attr_state& st = VXR_ATTR();
    if (!SAME_VALUE(r.ang, st.CMOJI_ANG)) {
        st.CMOJI_ANG = r.ang;
        ANGLE_WRITE(r.ang, 8);
    }
    const std::string text = QUOTED_TEXT(MOJI_CODE(cb, r.smblng));
    std::string& line = Begin("CMOJI,");
    ZAHYOU_WRITE(line, r.X, r.y);
    line += ",\"";
    line += text;
    line += '"';
    VXR_LINE_END();
}

void DATA_WRITE_DRAGLINE(DBCB& cb, const drgLine_rec& r) {
    GET_ATTRIBUTE(cb, 2, r.laid);
    GET_ATTRIBUTE(cb, 10, r.aaid);
    std::string& line = Begin("HIKI,");
    std::string last;
    int32_t count = 0;
    coord_rec p{};
    while (Get(cb, &p, sizeof p)) {
        last.clear();
        ZAHYOU_WRITE(last, p.X, p.y);
        last += ',';
        line += last;
        ++count;
    }
    // A leader of one or two points repeats its last point.
    if (count == 1 || count == 2) line += last;
    if (line.back() == ',') line.pop_back();
    VXR_LINE_END();
}

void DATA_WRITE_CONTA(DBCB& cb, const conta_rec& r) {
    GET_ATTRIBUTE(cb, 2, r.laid);
    VXR_WRITE_LINE("CONTAS");
    conta_point_rec p{};
    while (Get(cb, &p, sizeof p)) {
        const std::string angle = ANGLE_TO_STR(p.dang);
        std::string& line = VXR_LINE_BEGIN();
        ZAHYOU_WRITE(line, p.X, p.y);
        line += ',';
        line += angle;
        line += ',';
        ZAHYOU_WRITE(line, static_cast<double>(p.params), static_cast<double>(p.parame));
        VXR_LINE_END();
    }
    VXR_WRITE_LINE("CONTAE");
}

void DATA_WRITE_CLOTHOID(DBCB& cb, const clothoid_rec& r) {
    GET_ATTRIBUTE(cb, 2, r.laid);
    std::string& line = Begin("CLOTH,");
    APPEND_LONGREAL(line, r.param);
    for (double v : {r.sx, r.sy, r.sr, r.sw, r.ex, r.ey, r.er, r.ew, r.spx, r.spy, r.epx, r.epy}) {
        line += ',';
        APPEND_LONGREAL(line, v);
    }
    VXR_LINE_END();
}

void DATA_WRITE_USYMBOL(DBCB& cb, const usymbol_rec& r) {
    GET_ATTRIBUTE(cb, 19, r.said);
    vxr_attr_state& st = VXR_ATTR();
    if (!SAME_VALUE(r.ang, st.SYMB_ANG)) {
        st.SYMB_ANG = r.ang;
        ANGLE_WRITE(r.ang, 19);
    }
    std::string& line = Begin("SYMB,");
    APPEND_INT(line, r.symno);
    line += ',';
    ZAHYOU_WRITE(line, r.X, r.y);
    VXR_LINE_END();
}

void DATA_WRITE_BITMAP(DBCB& cb, const prm_rec& head) {
    image_rec img{};
    std::memcpy(&img, head.bytes, 6);
    DB_GET(cb, reinterpret_cast<char*>(&img) + 6, static_cast<int32_t>(sizeof img) - 6);
    PASTIMAGEGETWRITE(img);
}

// ---- hatched areas -------------------------------------------------------------------
struct SEG_INF {
    int64_t allsegcnt = 0, divsegcnt = 0, dividecnt = 0;
};

int32_t AreaRecord(int32_t areaid) { return areaid == INT32_MIN ? INT32_MAX : std::abs(areaid); }

int16_t MemberKind(int16_t k) { return static_cast<int16_t>(((k % 50) + 50) % 50); }

void SET_SEG_INFO(const DBCB& cb, int32_t member, SEG_INF& inf) {
    DBCB c = cb;
    DB_SEEK(c, member);
    if (!Live(c)) return;
    int16_t k = 0;
    DB_GET(c, &k, sizeof k);
    switch (MemberKind(k)) {
        case 2:
        case 3:
        case 4:
            inf.allsegcnt += 1;
            break;
        case 26:
            inf.allsegcnt += 1;
            inf.divsegcnt += 1;
            break;
        case 6: {
            char skip[8];
            DB_GET(c, skip, sizeof skip);
            const int64_t m = Rest(c) / 16;
            if (m > 1) inf.allsegcnt += m - 1;
            break;
        }
        case 27: {
            char skip[15];
            DB_GET(c, skip, sizeof skip);
            const int64_t m = Rest(c) / 16;
            if (m > 0) {
                const int64_t s = (m - 1) / 3;
                if (s > 0) {
                    inf.allsegcnt += s;
                    inf.divsegcnt += s;
                }
            }
            break;
        }
        default:
            break;
    }
}

// False when the area's block record is missing, deleted or not a block, or
// when its members give more than 999 pieces.
bool GET_SEGMENT_INFO(const DBCB& cb, int32_t areaid, SEG_INF& inf) {
    inf = SEG_INF{};
    DBCB c = cb;
    DB_SEEK(c, AreaRecord(areaid));
    if (!Live(c)) return false;
    block_rec b{};
    DB_GET(c, &b, sizeof b);
    if (MemberKind(b.pkd) != PKD_BLOCK) return false;
    while (Rest(c) >= 4) {
        int32_t m = 0;
        DB_GET(c, &m, sizeof m);
        SET_SEG_INFO(cb, m, inf);
    }
    if (inf.allsegcnt > FILL_MAX_COUNT) return false;
    inf.dividecnt = inf.divsegcnt > 0 ? (FILL_MAX_COUNT - inf.allsegcnt) / inf.divsegcnt : 0;
    return true;
}

void WRITE_BOUND(const fill_dat& b) {
    std::string label;
    const std::string t = FILL_WRITE(b, label);
    if (!t.empty()) VXR_WRITE_LINE(label + "," + t);
}

void BoundLine(double xs, double ys, double xe, double ye) {
    fill_dat b{};
    b.bound_kind = 2;
    b.line = {xs, ys, xe, ye};
    WRITE_BOUND(b);
}

// The points of the current curve analysis joined as boundary lines.
void BoundPoints(int count) {
    GCOMPZAHYOSET = false;
    for (int i = 1; i <= count; ++i) {
        double x = 0, y = 0;
        if (!SGM_GET_POINT(i, x, y)) continue;
        const bool had = GCOMPZAHYOSET;
        const double px = GCOMPZAHYO_X, py = GCOMPZAHYO_Y;
        if (!COMPZAHYO(x, y) && had) BoundLine(px, py, x, y);
    }
}

void WRITE_EXBOUND(const DBCB& cb, int32_t member, const SEG_INF& inf) {
    DBCB c = cb;
    DB_SEEK(c, member);
    if (!Live(c)) return;
    prm_rec r{};
    DB_GET(c, r.bytes, 2);
    const auto rest_of = [&](int32_t head) { DB_GET(c, r.bytes + 2, head - 2); };
    switch (MemberKind(r.prm_kind)) {
        case 2:
            rest_of(sizeof(line_rec));
            BoundLine(r.line.xs, r.line.ys, r.line.xe, r.line.ye);
            break;
        case 3: {
            rest_of(sizeof(arc_rec));
            fill_dat b{};
            b.bound_kind = 3;
            b.arc = {r.arc.xs, r.arc.ys, r.arc.xt, r.arc.yt, r.arc.xe, r.arc.ye};
            WRITE_BOUND(b);
            break;
        }
        case 4: {
            rest_of(sizeof(circle_rec));
            fill_dat b{};
            b.bound_kind = 4;
            b.circle = {r.circle.X, r.circle.y, r.circle.R};
            WRITE_BOUND(b);
            break;
        }
        case 6: {
            rest_of(sizeof(poly_rec));
            coord_rec p{}, prev{};
            bool first = true;
            while (Get(c, &p, sizeof p)) {
                if (!first) BoundLine(prev.X, prev.y, p.X, p.y);
                prev = p;
                first = false;
            }
            break;
        }
        case 26: {
            rest_of(sizeof(ellipse_rec));
            const ellipse_rec& e = r.ellipse;
            if (inf.dividecnt > 1) {
                int count = 0;
                SGM_ANALYZE_START();
                SGM_ANALYZE_ELLIPSE(e.X, e.y, e.rx, e.ry, e.ang, e.angs, e.ange, e.dir != 0,
                                    static_cast<int>(std::min<int64_t>(inf.dividecnt, FILL_MAX_COUNT)),
                                    count);
                BoundPoints(count);
                SGM_ANALYZE_END();
            } else if (std::fabs(e.ange - e.angs - drfcnv::kTwoPi) >= 1e-5) {
                // The chord of the arc, with the ellipse's rotation.
                double xs = 0, ys = 0, xe = 0, ye = 0;
                SGM_ELLIPSE_POINT(e.X, e.y, e.rx, e.ry, e.ang, e.angs, xs, ys);
                SGM_ELLIPSE_POINT(e.X, e.y, e.rx, e.ry, e.ang, e.ange, xe, ye);
                BoundLine(xs, ys, xe, ye);
            }
            break;
        }
        case 27: {
            rest_of(sizeof(bezier_rec));
            if (Rest(c) < 64) break;
            coord_rec p0{};
            DB_GET(c, &p0, sizeof p0);
            while (Rest(c) >= 48) {
                coord_rec q[3];
                DB_GET(c, q, sizeof q);
                if (inf.dividecnt > 1) {
                    int count = 0;
                    SGM_ANALYZE_START();
                    SGM_ANALYZE_BEZIER(p0.X, p0.y, q[0].X, q[0].y, q[1].X, q[1].y, q[2].X, q[2].y, 0.0, 1.0,
                                       static_cast<int>(std::min<int64_t>(inf.dividecnt, FILL_MAX_COUNT)),
                                       count);
                    BoundPoints(count);
                    SGM_ANALYZE_END();
                } else {
                    BoundLine(p0.X, p0.y, q[2].X, q[2].y);
                }
                p0 = q[2];
            }
            break;
        }
        default:
            break;
    }
}

// ---- header group ----------------------------------------------------------------------
std::string Text(std::string s) {
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// 1000 divided by a layer scale; a scale of 0 (or not a number) is no scaling.
double Quotient(double scale) { return scale != 0 && std::isfinite(scale) ? 1000.0 / scale : 1.0; }

// What every reader of the format takes of a line, of an unquoted field (the
// oldest readers) and of a quoted field.
constexpr size_t kLineMax = 255;
constexpr size_t kPlainFieldMax = 79;
constexpr size_t kQuotedFieldMax = 127;

}  // namespace

std::string PLAIN_NAME(std::string_view name, const char* record, size_t room) {
    std::string out;
    out.reserve(name.size());
    bool changed = false;
    for (size_t i = 0; i < name.size();) {
        const size_t len = strsrv::CharLen(name, i);
        const std::string_view ch = name.substr(i, len);
        i += len;
        if (ch == "," || ch == "\"" || ch == "\r" || ch == "\n") {
            changed = true;
            if (ch == ",") out += "，";  // the full-width comma
            if (ch == "\"") out += "”";  // the full-width quotation mark
        } else {
            out += ch;
        }
    }
    // A name is written again wherever its record is (a font at every
    // change of font): each change is logged once a conversion.
    if (changed)
        LogOnce(std::string("VXR: ") + record + ": a name's comma, quote or line end was replaced: " + out);
    if (out.size() > room) {
        out.resize(strsrv::CutPoint(out, room));
        LogOnce(std::string("VXR: ") + record + ": a name was cut to " + std::to_string(out.size()) +
                " bytes: " + out);
    }
    return out;
}

namespace {

// Writes the line of an image, key + "," + the path + "," + rest, or fails
// the conversion: a path is never cut, and it must come back whole. A path
// that holds a comma is quoted, as every reader of image records reads it; a
// path of more bytes than a quoted field takes, one holding a double quote
// or a line end (no file name does), or a line longer than a reader takes
// is refused.
void WriteImageLine(const char* key, std::string_view path, const std::string& rest) {
    const bool quoted = path.find(',') != std::string_view::npos;
    std::string line = std::string(key) + ",";
    if (quoted) line += '"';
    line += path;
    if (quoted) line += '"';
    line += "," + rest;
    if (path.size() <= kQuotedFieldMax && path.find_first_of("\"\r\n") == std::string_view::npos &&
        line.size() <= kLineMax) {
        VXR_WRITE_LINE(line);
        return;
    }
    DOUT(std::string("VXR: ") + key + ": an image path of " + std::to_string(path.size()) +
         " bytes does not fit its line: " + std::string(path.substr(0, strsrv::CutPoint(path, 40))));
    OUT.path_refused = true;
}

}  // namespace

// ---- output --------------------------------------------------------------------------
void VXROUT_CAPTURE(std::string* capture) { OUT.capture = capture; }

int32_t VXROUT_FILE_ERROR() { return OUT.error; }

std::string& VXR_LINE_BEGIN() {
    OUT.line.clear();
    return OUT.line;
}

void VXR_LINE_END(size_t limit) {
    if (OUT.over) return;
    std::string& text = OUT.line;
    if (text.size() > limit) {
        if (!OUT.cut_logged) {
            OUT.cut_logged = true;
            DOUT("VXR: a line longer than " + std::to_string(limit) + " bytes was cut: " + text.substr(0, 40));
        }
        text.resize(strsrv::CutPoint(text, limit));
    }
    if (Counted()) {
        ++OUT.lines;
        OUT.bytes += static_cast<int64_t>(text.size()) + 2;
        if (OUT.lines > LIMIT_LINES || OUT.bytes > LIMIT_BYTES) {
            OUT.over = true;
            OUT.over_repeating = OUT.repeating;
            return;
        }
    }
    text += "\r\n";
    Put(text.data(), text.size());
}

void VXR_WRITE_LINE(std::string_view text, size_t limit) {
    // A line within its limit, outside a line symbol's group and a capture
    // (nearly every line): what VXR_LINE_END does with it, made straight in
    // the buffer.
    if (text.size() <= limit && text.size() + 2 <= kBufferSize && OUT.capture == nullptr && !OUT.over &&
        !Counted()) {
        char* const at = Room(text.size() + 2);
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = '\r';
        at[text.size() + 1] = '\n';
        OUT.used += text.size() + 2;
        return;
    }
    VXR_LINE_BEGIN().append(text);
    VXR_LINE_END(limit);
}

void VXR_WRITE_ZAHYOU_LINE(double x, double y) {
    if (OUT.over || OUT.capture != nullptr || Counted()) {
        ZAHYOU_WRITE(VXR_LINE_BEGIN(), x, y);
        VXR_LINE_END();
        return;
    }
    // Far shorter than any line limit, and not counted against the bound:
    // made in the buffer itself.
    constexpr size_t kLineMax = ZAHYOU_CHARS_MAX + 2;
    if (!OUT.data || kBufferSize - OUT.used < kLineMax) [[unlikely]]
        Room(kLineMax);
    char* const start = OUT.data.get() + OUT.used;
    char* end = ZAHYOU_CHARS(start, x, y);
    *end++ = '\r';
    *end++ = '\n';
    OUT.used += static_cast<size_t>(end - start);
}

bool VXROUT_BOUND_PASSED() { return OUT.over; }

bool VXROUT_BOUND_ALLOWS(double lines) {
    if (!OUT.over && !(lines <= static_cast<double>(LIMIT_LINES - OUT.lines))) OUT.over = true;
    return !OUT.over;
}

void VXROUT_LIMITS_SET(int64_t lines, int64_t bytes) {
    LIMIT_LINES = lines > 0 ? lines : XDRFCNV::CONVERT_MAX_RECORDS;
    LIMIT_BYTES = bytes > 0 ? bytes : XDRFCNV::CONVERT_MAX_BYTES;
    CountsStart();
}

void VXROUT_LEFT_OUT(int16_t kind, const std::string& reason) {
    ++OUT.left_out[kind];
    if (!reason.empty()) LogOnce(reason);
}

std::string QUOTED_TEXT(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool changed = false;
    // Byte by byte: every reader ends the field at any quote byte, and none
    // of these bytes is the second byte of a double-byte character.
    for (const char c : text) {
        if (c == '"') {
            out += "”";  // the full-width quotation mark
            changed = true;
        } else if (c == '\r' || c == '\n') {
            changed = true;
        } else {
            out += c;
        }
    }
    if (changed && !OUT.quote_logged) {
        OUT.quote_logged = true;
        DOUT("VXR: a text's \" became ” and its line ends were dropped: " + out);
    }
    // What every reader takes of a quoted field; the text is cut rather than
    // its line, which would lose the closing quote and with it the record.
    if (out.size() > kQuotedFieldMax) {
        out.resize(strsrv::CutPoint(out, kQuotedFieldMax));
        if (OUT.texts_cut++ == 0) {
            DOUT("VXR: a text longer than " + std::to_string(kQuotedFieldMax) + " bytes was cut: " + out);
        }
    }
    return out;
}

int32_t VXROUT_LAST_DIVISIONS() { return LAST_DIVISIONS; }
int32_t VXROUT_BEZIER_LIMIT() { return GBZRANALYZEMAX; }

bool IS_TARGET_PKD(int16_t kind) {
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 26:
        case 27:
        case 29:
            return true;
        default:
            return false;
    }
}

int16_t DB_PRMHEAD_SIZE(int16_t kind) {
    static const int16_t sizes[] = {2,  24, 40, 56,  32, 34, 10, 50, 34, 24, 10, 42, 58, 60, 54,
                                    28, 10, 8,  112, 34, 6,  2,  2,  2,  2,  55, 65, 17, 40, 30};
    const int32_t k = kind == INT16_MIN ? 0 : std::abs(kind);
    return k < static_cast<int32_t>(std::size(sizes)) ? sizes[k] : 2;
}

// ---- polylines -------------------------------------------------------------------------
void DATA_WRITE_POLY_START(DBCB& cb, int16_t laid) {
    GET_ATTRIBUTE(cb, 2, laid);
    VXR_WRITE_LINE("POLYS");
    GCOMPZAHYOSET = false;
}

void DATA_WRITE_POLY_MIDDLE(double x, double y) {
    if (!COMPZAHYO(x, y)) VXR_WRITE_ZAHYOU_LINE(x, y);
}

void DATA_WRITE_POLY_END() { VXR_WRITE_LINE("POLYE"); }

namespace {

// DATA_WRITE_POLY_MIDDLE of every point of the current curve analysis, in
// order. Nothing a coordinate line does changes what decides how it is
// written (a capture, the bound, a counted group or record), so that is looked
// at once for the whole list; on the common path each line is made in the
// output buffer as VXR_WRITE_ZAHYOU_LINE makes it.
void DATA_WRITE_POLY_POINTS() {
    int count = 0;
    const SGM_XY* const points = SGM_POINTS(count);
    if (OUT.over || OUT.capture != nullptr || Counted()) {
        for (int i = 0; i < count; ++i) DATA_WRITE_POLY_MIDDLE(points[i].x, points[i].y);
        return;
    }
    constexpr size_t kLineMax = ZAHYOU_CHARS_MAX + 2;
    bool set = GCOMPZAHYOSET;
    double px = GCOMPZAHYO_X, py = GCOMPZAHYO_Y;
    // The buffer and its fill held here while the lines are made (the bytes
    // written could be the output's own for all the compiler knows).
    char* data = OUT.data.get();
    size_t used = OUT.used;
    for (int i = 0; i < count;) {
        if (data == nullptr || kBufferSize - used < kLineMax) [[unlikely]] {
            OUT.used = used;
            Room(kLineMax);
            data = OUT.data.get();
            used = OUT.used;
        }
        // The points whose lines surely fit in the room left, without a
        // look at the room for each.
        const size_t fit = (kBufferSize - used) / kLineMax;
        const int stop = static_cast<size_t>(count - i) < fit ? count : i + static_cast<int>(fit);
        for (; i < stop; ++i) {
            const double x = points[i].x, y = points[i].y;
            // COMPZAHYO: a point within 1e-5 of the one before is not written.
            const bool same = set && std::fabs(x - px) <= 1e-5 && std::fabs(y - py) <= 1e-5;
            set = true;
            px = x;
            py = y;
            if (same) continue;
            char* const start = data + used;
            char* end = ZAHYOU_CHARS(start, x, y);
            *end++ = '\r';
            *end++ = '\n';
            used += static_cast<size_t>(end - start);
        }
    }
    OUT.used = used;
    GCOMPZAHYOSET = set;
    GCOMPZAHYO_X = px;
    GCOMPZAHYO_Y = py;
}

}  // namespace

// ---- curves and filled areas -------------------------------------------------------------
double GET_DELTA_ANG(double sa, double ea, bool dir) {
    if (!dir) std::swap(sa, ea);
    double a = ea - sa;
    if (!std::isfinite(a)) return 0;
    if (a < 0) {
        a = std::fmod(a, drfcnv::kTwoPi);
        if (a < 0) a += drfcnv::kTwoPi;
    }
    if (a > drfcnv::kTwoPi) a = std::fmod(a, drfcnv::kTwoPi);
    return a;
}

void DATA_WRITE_ELLIPSE(DBCB& cb, const ellipse_rec& e) {
    const double da = GET_DELTA_ANG(e.angs, e.ange, e.dir != 0);
    const double r = e.rx > e.ry ? e.rx : e.ry;
    const int32_t n = Divisions(r * da, DEVIDE_MAX);
    LAST_DIVISIONS = n;
    int count = 0;
    SGM_ANALYZE_START();
    SGM_ANALYZE_ELLIPSE(e.X, e.y, e.rx, e.ry, e.ang, e.angs, e.ange, e.dir != 0, n, count);
    if (count > 1) {
        DATA_WRITE_POLY_START(cb, e.laid);
        DATA_WRITE_POLY_POINTS();
        DATA_WRITE_POLY_END();
    }
    SGM_ANALYZE_END();
}

void DATA_WRITE_BEZIER(DBCB& cb, const bezier_rec& b) {
    GBZRANALYZEMAX = 2;
    const int32_t rest = Rest(cb);
    if (rest < 64) return;
    const double limit = std::round(900.0 / (rest / 48.0));
    GBZRANALYZEMAX = limit < 2 ? 2 : static_cast<int32_t>(limit);
    DATA_WRITE_POLY_START(cb, b.laid);
    double s[8] = {};
    DB_GET(cb, s, sizeof s);
    while (Live(cb)) {
        const double len = std::hypot(s[2] - s[0], s[3] - s[1]) + std::hypot(s[4] - s[2], s[5] - s[3]) +
                           std::hypot(s[6] - s[4], s[7] - s[5]);
        const int32_t n = Divisions(len, GBZRANALYZEMAX);
        LAST_DIVISIONS = n;
        int count = 0;
        SGM_ANALYZE_START();
        SGM_ANALYZE_BEZIER(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], 0.0, 1.0, n, count);
        DATA_WRITE_POLY_POINTS();
        SGM_ANALYZE_END();
        s[0] = s[6];
        s[1] = s[7];
        DB_GET(cb, s + 2, 48);
    }
    DATA_WRITE_POLY_END();
}

void DATA_WRITE_FILL(DBCB& cb, const fill_rec& f) {
    DB_RTN(cb, GREADPID);
    GET_ATTRIBUTE(cb, 16, f.faid);
    VXR_WRITE_LINE("FILLS");
    fill_dat b{};
    while (Get(cb, &b, sizeof b)) WRITE_BOUND(b);
    VXR_WRITE_LINE("FILLE");
}

void DATA_WRITE_FILL2(DBCB& cb, const fill2_rec& f) {
    DB_RTN(cb, GREADPID);
    if (GREADPID <= BREAKDOWN_LAST) {
        // A hatched area the breakdown met and left whole (it would have
        // replaced it by records after its last one).
        Refused(cb, PKD_FILL2);
        return;
    }
    GET_ATTRIBUTE(cb, 16, f.faid);
    SEG_INF inf;
    if (!GET_SEGMENT_INFO(cb, f.areaid, inf)) {
        VXROUT_LEFT_OUT(PKD_FILL2, "VXR: hatched area " + std::to_string(GREADPID) +
                                       " has no boundary block or more than 999 boundary elements");
        return;
    }
    VXR_WRITE_LINE("FILLS");
    fill_dat b{};
    DB_GET(cb, &b, sizeof b);
    WRITE_BOUND(b);
    DB_SEEK(cb, AreaRecord(f.areaid));
    if (Live(cb)) {
        block_rec blk{};
        DB_GET(cb, &blk, sizeof blk);
        while (Rest(cb) >= 4) {
            int32_t m = 0;
            DB_GET(cb, &m, sizeof m);
            WRITE_EXBOUND(cb, m, inf);
        }
    }
    VXR_WRITE_LINE("FILLE");
    DB_SEEK(cb, GREADPID);
}

// ---- header group --------------------------------------------------------------------------
void ZUMEN_JOHO_GET_WRITE(DBCB& cb) {
    std::string name;
    if (!GET_GNAME_EX(cb, 0, name)) name.clear();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GET_PFRAME(cb, x0, y0, x1, y1);
    // The frame always fits the line: the name is made to fit beside it.
    const std::string frame = ZAHYOU_WRITE(x0, y0) + "," + ZAHYOU_WRITE(x1, y1);
    VXR_WRITE_LINE("ZUMEN," + PLAIN_NAME(Text(name), "ZUMEN", kPlainFieldMax) + "," + frame);
    std::string kind;
    GET_SELNAM(cb, kind);
    kind = Text(kind);
    if (!kind.empty() && !STRINGSPACECHECK(kind)) {
        if (kind.size() >= 2 && kind[1] == ':') kind.erase(0, 2);
        VXR_WRITE_LINE("ZUMENKIND," + kind, 80);
    }
}

void LAY_GET_WRITE(DBCB& cb) {
    int16_t max = 0;
    MAX_LAYER(cb, max);
    for (int16_t n = 1; n <= max; ++n) {
        std::string name;
        int16_t colour = 0, group = 0, kei = 0, rtn = 1;
        lay_trans t{};
        REP_LAYER_EX(cb, n, name, colour, group, kei, t, rtn);
        if (rtn != 0) continue;
        const std::string number = "LAY," + INT_TO_STR(n) + ",";
        const std::string transform = "," + ZAHYOU_WRITE(t.x0, t.y0) + "," + ANGLE_TO_STR(t.A) + "," +
                                      LONGREAL_TO_STR(Quotient(t.SXF)) + "," +
                                      LONGREAL_TO_STR(Quotient(t.SYF)) + "," + ZAHYOU_WRITE(t.dx, t.dy);
        // The name gives way to the transform within the line.
        const size_t around = number.size() + transform.size();
        const size_t room = around < kLineMax ? std::min(kPlainFieldMax, kLineMax - around) : 0;
        VXR_WRITE_LINE(number + PLAIN_NAME(Text(name), "LAY", room) + transform);
    }
}

void BACKIMAGEGETWRITE(DBCB& cb) {
    std::string path;
    int32_t dx = 0, dy = 0;
    uint8_t mono = 0, R = 0, G = 0, B = 0;
    if (!DB_BACKIMG_GET(cb, path, dx, dy, mono, R, G, B)) return;
    WriteImageLine("BIMG", Text(path),
                   INT_TO_STR(dx) + "," + INT_TO_STR(dy) + "," + BOOLEAN_TO_STR(mono != 0) + "," +
                       INT_TO_STR(R) + "," + INT_TO_STR(G) + "," + INT_TO_STR(B));
}

void PASTIMAGEGETWRITE(const image_rec& img) {
    const std::string path(img.path, strnlen(img.path, sizeof img.path));
    std::string values = INT_TO_STR(img.dx) + "," + INT_TO_STR(img.dy) + "," + BOOLEAN_TO_STR(img.mono != 0) +
                         "," + INT_TO_STR(img.R) + "," + INT_TO_STR(img.G) + "," + INT_TO_STR(img.B) + "," +
                         LONGREAL_TO_STR(img.sclh) + "," + LONGREAL_TO_STR(img.sclw) + "," +
                         LONGREAL_TO_STR(img.ang) + ",";
    std::string clip;
    switch (img.clip.clip_kind) {
        case RECT_Clip:
            clip = "0," + INT_TO_STR(img.clip.rect.x0) + "," + INT_TO_STR(img.clip.rect.y0) + "," +
                   INT_TO_STR(img.clip.rect.w) + "," + INT_TO_STR(img.clip.rect.h) + "," +
                   LONGREAL_TO_STR(img.clip.rect.ang);
            break;
        case CIRC_Clip:
            clip = "1," + INT_TO_STR(img.clip.circ.x0) + "," + INT_TO_STR(img.clip.circ.y0) + "," +
                   INT_TO_STR(img.clip.circ.r0);
            break;
        default:
            // No clip, or a clip kind this writer does not know: the image whole.
            clip = "-1,0,0,0,0,0.0";
            break;
    }
    WriteImageLine("PIMG", path, values + clip);
}

// ---- record groups ---------------------------------------------------------------------------
void DATA_WRITE_PRM_RECORD(DBCB& cb, prm_rec& rec, int16_t leaf) {
    (void)leaf;
    const int32_t kind = rec.prm_kind == INT16_MIN ? 0 : std::abs(rec.prm_kind);
    switch (kind) {
        case PKD_Point:
            GET_ATTRIBUTE(cb, 1, rec.point.paid);
            ZAHYOU_WRITE(Begin("DOWN,"), rec.point.X, rec.point.y);
            VXR_LINE_END();
            break;
        case PKD_Line: {
            int16_t pen = 0, k = 0;
            double v1 = 0, v2 = 0, v3 = 0;
            GET_ATT_LINE(cb, rec.line.laid, pen, k, v1, v2, v3);
            if (k < 0) {
                ENHEXCHANGELSYMBOLSETWRITE(cb, rec.line);
                break;
            }
            GET_ATTRIBUTE(cb, 2, rec.line.laid);
            LINE_WRITE(Begin("LINE,"), rec.line.xs, rec.line.ys, rec.line.xe, rec.line.ye);
            VXR_LINE_END();
            break;
        }
        case PKD_Arch:
            GET_ATTRIBUTE(cb, 2, rec.arc.laid);
            ARCH_WRITE(Begin("ARC,"), rec.arc.xs, rec.arc.ys, rec.arc.xt, rec.arc.yt, rec.arc.xe, rec.arc.ye);
            VXR_LINE_END();
            break;
        case PKD_Circle:
            GET_ATTRIBUTE(cb, 2, rec.circle.laid);
            CIRCLE_WRITE(Begin("CIR,"), rec.circle.X, rec.circle.y, rec.circle.R);
            VXR_LINE_END();
            break;
        case PKD_POLY:
            DATA_WRITE_POLY(cb, rec.poly);
            break;
        case PKD_STRING:
            DATA_WRITE_STRING(cb, rec.symbol);
            break;
        case PKD_CSTRING:
            DATA_WRITE_CSTRING(cb, rec.csymbol);
            break;
        case PKD_MARK:
            GET_ATTRIBUTE(cb, 5, rec.mark.maid);
            ZAHYOU_WRITE(Begin("MARK,"), rec.mark.X, rec.mark.y);
            VXR_LINE_END();
            break;
        case PKD_PCLine:
            DATA_WRITE_DRAGLINE(cb, rec.drgline);
            break;
        case PKD_SZLine:
            GET_ATTRIBUTE(cb, 2, rec.measure.laid);
            GET_ATTRIBUTE(cb, 10, rec.measure.aaid);
            LINE_WRITE(Begin("SUNPO,"), rec.measure.xs, rec.measure.ys, rec.measure.xe, rec.measure.ye);
            VXR_LINE_END();
            break;
        case PKD_CSZLine: {
            const ameasure_rec& a = rec.ameasure;
            GET_ATTRIBUTE(cb, 2, a.laid);
            GET_ATTRIBUTE(cb, 10, a.aaid);
            ARCH_WRITE(Begin("ASUNPO,"), a.xs, a.ys, a.xt, a.yt, a.xe, a.ye);
            VXR_LINE_END();
            break;
        }
        case PKD_FILL:
            DATA_WRITE_FILL(cb, rec.poly);
            break;
        case PKD_CONTA:
            DATA_WRITE_CONTA(cb, rec.conta);
            break;
        case PKD_CLOTHOID:
            DATA_WRITE_CLOTHOID(cb, rec.clothoid);
            break;
        case PKD_USymbol:
            DATA_WRITE_USYMBOL(cb, rec.usymbol);
            break;
        case PKD_BITMAP:
            DATA_WRITE_BITMAP(cb, rec);
            break;
        case PKD_ELLIPSE:
            DATA_WRITE_ELLIPSE(cb, rec.ellipse);
            break;
        case PKD_BEZIER:
            DATA_WRITE_BEZIER(cb, rec.bezier);
            break;
        case PKD_FILL2:
            DATA_WRITE_FILL2(cb, rec.fill2);
            break;
        case PKD_INSERT:
            // The breakdown explodes every insert it can; one that is left
            // inserts itself, is nested too deep or passed its output limit.
            Refused(cb, PKD_INSERT);
            break;
        default:
            break;  // other kinds have no VXR form
    }
}

void DATA_WRITE_BY_CASE(DBCB& cb, int16_t leaf, int16_t kind) {
    prm_rec rec{};
    bool write = true;
    const int16_t abs_kind = kind == INT16_MIN ? 0 : static_cast<int16_t>(std::abs(kind));
    if (IS_TARGET_PKD(abs_kind)) {
        DB_GET(cb, rec.bytes + 2, DB_PRMHEAD_SIZE(kind) - 2);
        int32_t layer = rec.point.layer;
        if (layer == 32765 || layer == 32766) layer = 1;
        if (layer >= 0 && layer <= 999) {
            vxr_attr_state& st = VXR_ATTR();
            if (layer != st.CUR_SOU) {
                st.CUR_SOU = layer;
                LAY_NUMBER_WRITE(layer);
            }
        } else {
            write = false;
        }
    }
    rec.prm_kind = kind;
    if (write) DATA_WRITE_PRM_RECORD(cb, rec, leaf);
}

void DATA_WRITE_CONTA_SET(DBCB& cb, int32_t p, int16_t leaf) {
    DB_SEEK(cb, p);
    if (!Live(cb)) return;
    set_rec s{};
    DB_GET(cb, &s, sizeof s);
    static const std::string kContour = "等高線";
    int32_t version = 0;
    float interval = 0;
    std::memcpy(&interval, s.set_msg, 4);
    std::memcpy(&version, s.set_msg + 4, 4);
    if (std::string_view(s.set_name, sizeof s.set_name).substr(0, kContour.size()) != kContour ||
        version != 1)
        return;
    VXR_WRITE_LINE("SETS, 0, \"" + kContour + "\"");
    VXR_WRITE_LINE("CONTAH, " + LONGREAL_TO_STR_KETA(interval, 2));
    int32_t m = 0;
    while (Writing() && Get(cb, &m, sizeof m)) {
        DBCB member = cb;
        DB_SEEK(member, m);
        if (Live(member)) {
            int16_t k = 0;
            DB_GET(member, &k, sizeof k);
            // A member written already (listed twice, or by an earlier set)
            // is written again where this set lists it, its lines counted
            // against the bound: a set that lists one large record many times
            // makes a file that grows with the listings, not with the draft.
            OUT.repeating = IsWritten(m);
            if (WrittenByPass(k)) DATA_WRITE_BY_CASE(member, leaf, k);
            OUT.repeating = false;
            MarkWritten(m);
        }
    }
    VXR_WRITE_LINE("SETE");
    MarkWritten(p);
    if (OUT.over_repeating)
        DOUT("VXR: contour set " + std::to_string(p) + " wrote its members past the bound");
}

// ---- the conversion ---------------------------------------------------------------------------
void VXROUTCONVERTMAIN(DBCB& cb, std::string_view name, int32_t& rtn) {
    const std::string VXRNAME(name);
    rtn = 0;
    DB_EOF(cb);
    DB_RTN(cb, BREAKDOWN_LAST);
    BREAKDOWN_LAST -= 1;
    DB_PRM_BREAKDOWN(&cb, 1);
    std::string dir;
    TEMPDIRECTORYGET(dir);
    const std::string TEMPVXR = dir + "########.WF";
    const bool show = PROCESSDISPLAY();
    if (show) XCAD_PRCSTART("VXR変換初期処理中");
    int16_t vf_no = 0;
    DB_ZUBAN_GET(cb, vf_no);
    vfield_rec v_rec{};
    REP_VFIELD(cb, vf_no, v_rec);
    DB_EOF(cb);
    DB_RTN(cb, PRM_MAX);
    PRM_MAX -= 1;
    PRM_CNT = 0;
    LEVEL = -1;
    if (show) XCAD_PRCPERCENT(50);
    OUT.used = 0;
    OUT.data = std::make_unique<char[]>(kBufferSize);
    OUT.error = 0;
    CountsStart();
    OUT.refused = 0;
    OUT.path_refused = false;
    if (!OUT.file.Open(TEMPVXR, win::File::Mode::Create)) FailOutput();
    LSYMBOL_PATTERNS_KEEP(true);
    ENHVERSIONWRITE();
    ENHSYSTEMNAMEWRITE();
    ZUMEN_JOHO_GET_WRITE(cb);
    LAY_GET_WRITE(cb);
    ENHSYMBOLPATTERNGETWRITE(cb, PKD_USymbol);
    BACKIMAGEGETWRITE(cb);
    CURRENT_INIT();
    DB_HEAD(cb);
    int32_t r = DEL_PRM_SKIP(cb);
    if (show) XCAD_PRCPERCENT(100);
    if (r == 0) {
        if (show) XCAD_PRCMSG("図形情報変換中");
        WRITTEN.assign(static_cast<size_t>(std::max(PRM_MAX, 0)) + 1, false);
        for (int32_t p = 1; p <= PRM_MAX && Writing(); ++p) {
            DB_SEEK(cb, p);
            if (!Live(cb)) continue;
            int16_t k = 0;
            DB_GET(cb, &k, sizeof k);
            if (k == PKD_SETPRM && !IsWritten(p)) DATA_WRITE_CONTA_SET(cb, p, vf_no);
        }
        DB_HEAD(cb);
        r = DEL_PRM_SKIP(cb);
        while (r == 0 && Writing()) {
            int32_t p = 0;
            if (DB_RTN(cb, p) == 0 && !IsWritten(p)) {
                int16_t k = 0;
                DB_GET(cb, &k, sizeof k);
                if (WrittenByPass(k)) DATA_WRITE_BY_CASE(cb, vf_no, k);
            }
            DB_SKP(cb);
            r = DEL_PRM_SKIP(cb);
            Progress();
        }
        WRITTEN = std::vector<bool>();
    }
    VXROUT_COLOURS_LOG();
    BREAKDOWN_LAST = 0;
    LSYMBOL_PATTERNS_KEEP(false);
    for (const auto& [kind, n] : OUT.left_out)
        DOUT("VXR: kind " + std::to_string(kind) + " not written: " + std::to_string(n));
    if (OUT.texts_cut > 0) {
        DOUT("VXR: " + std::to_string(OUT.texts_cut) + " x text longer than " +
             std::to_string(kQuotedFieldMax) + " bytes cut");
    }
    Flush();
    OUT.data.reset();
    if (OUT.file.IsOpen() && !OUT.file.Close()) FailOutput();
    if (OUT.error != 0) {
        // No whole file: nothing is copied and the target stays as it was.
        LOGOUT(static_cast<int16_t>(XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED),
               "VXRファイルを作成できませんでした。");
        rtn = XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED;
    } else if (OUT.refused != 0 || OUT.over || OUT.path_refused) {
        // A file without what the breakdown left whole, cut at the bound or
        // without an image would lose content: nothing is copied.
        LOGOUT(static_cast<int16_t>(XDRFCNV::DXFOUT_ERROR_BREAKDOWN), StopMessage());
        if (OUT.refused != 0) {
            DOUT("VXR: record " + std::to_string(OUT.refused) + " of kind " +
                 std::to_string(OUT.refused_kind) + " could not be broken down");
        }
        rtn = XDRFCNV::DXFOUT_ERROR_BREAKDOWN;
    } else {
        int64_t available = L_DEV_USE_REST_UNIT(VXRNAME);
        if (L_FSTAT(VXRNAME)) available += (FILESIZELONG(VXRNAME) + 1023) / 1024;
        const int64_t needed = L_FSTAT(TEMPVXR) ? (FILESIZELONG(TEMPVXR) + 1023) / 1024 : 0;
        if (available > needed) {
            // The work file is moved rather than copied: on one file system
            // the target is replaced by a rename, without a second pass over
            // the file's bytes.
            int32_t w = 0;
            FILEMOVELONG(TEMPVXR, VXRNAME, w);
            if (w != 0) rtn = XDRFCNV::ERROR_DST_WORKFILE_COPY_DENIED;
        } else {
            rtn = XDRFCNV::ERROR_DISK_FREE_SIZE;
        }
    }
    FILEDEL(TEMPVXR);
    if (show) XCAD_PRCEND();
}
