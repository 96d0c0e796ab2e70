// The VXR 1.01 writer's run, its output volumes, the byte budget, one record
// line at a time (pattern prefix, line end, continuation) and the formatter
// of every record line. Numbers are formatted without the process locale.
#include "vxrwrite101.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "drawing/symbolbank.h"
#include "vxr/figure.h"
#include "vxr/format.h"
#include "vxr/text.h"
#include "vxr/vxrfile.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/winapi.h"

namespace vxrfile101 {

State g_state;

namespace {

long long g_budget_override = -1;

constexpr size_t kMaxLineText = 252;  // a record line without P prefix and line end
constexpr size_t kFlushBytes = 64 * 1024;
constexpr int kMaxVolumeAsks = 100;
constexpr const char* kCaption = "VXR出力";

std::string Pad(std::string s, size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}
// "%16.5f", "%16.10f", "%16s"
std::string R(double v) { return Pad(vxr::Fixed(v, 5), 16); }
std::string A(double v) { return Pad(vxr::Fixed(v, 10), 16); }
std::string S16(const char* s) { return Pad(s ? s : "", 16); }
std::string P(const PT& p) { return R(p.x) + "," + R(p.y); }

// The same numbers without the padding, for the lines written without
// blanks (most of a file): "%.5f" and "%.10f".
std::string N(double v) { return vxr::Fixed(v, 5); }
std::string NA(double v) { return vxr::Fixed(v, 10); }

int Flush();

// Room past the buffered bytes for one record line built in place: a
// line of this writer has at most eight numbers.
constexpr size_t kLineRoom = 8 * vxr::kFixedChars + 64;

[[gnu::noinline]] void BufGrow(size_t n) {
    State& s = S();
    s.buf.resize(std::max(s.fill + n, kFlushBytes + kLineRoom));
}

// Makes room for `n` more bytes in the output buffer; returns where they go.
// Lines are short and the buffer is flushed at kFlushBytes: it grows only
// until it has its working size.
[[gnu::always_inline]] inline char* BufRoom(size_t n) {
    State& s = S();
    if (s.buf.size() < s.fill + n) [[unlikely]]
        BufGrow(n);
    return s.buf.data() + s.fill;
}
void Put(std::string_view text) {
    State& s = S();
    std::memcpy(BufRoom(text.size()), text.data(), text.size());
    s.fill += text.size();
}

// The record lines written most (figures, coordinates, attributes) are
// built straight in the output buffer, past the bytes already there: no
// string is made for a line or a number. A line that does not fit the
// rules or the volume goes the way of WriteLineVol.
struct Line {
    char* start = nullptr;  // the line's first byte (its P prefix, if any)
    char* text = nullptr;   // its text after the prefix
    char* p = nullptr;      // where the next byte goes
    char* end = nullptr;
    bool unprefixed = false;
};
Line g_line;

// A line that never takes the pattern prefix when `unprefixed`. In line,
// as are the helpers below: a keyword of known length is then copied as
// the few bytes it is, and a line is made without calls of its own.
[[gnu::always_inline]] inline Line& Rec(std::string_view key, bool unprefixed = false) {
    State& s = S();
    Line& l = g_line;
    l.start = BufRoom(kLineRoom);
    l.end = l.start + kLineRoom - 2;  // the line end always fits
    l.unprefixed = unprefixed;
    l.p = l.start;
    if (s.pattern && !unprefixed) *l.p++ = 'P';
    l.text = l.p;
    if (!key.empty()) std::memcpy(l.p, key.data(), key.size());
    l.p += key.size();
    return l;
}
[[gnu::always_inline]] inline void Add(Line& l, char c) {
    if (l.p < l.end) *l.p++ = c;
}
[[gnu::always_inline]] inline void AddN(Line& l, double v, int decimals = 5) {
    // A number that may not fit ends the line here; it is refused as too
    // long when written.
    if (static_cast<size_t>(l.end - l.p) < vxr::kFixedChars) {
        l.p = l.end;
        return;
    }
    l.p = vxr::FixedTo(l.p, v, decimals);
}
[[gnu::always_inline]] inline void AddP(Line& l, const PT& p) {
    AddN(l, p.x);
    Add(l, ',');
    AddN(l, p.y);
}
void AddI(Line& l, long long v) {
    if (l.end - l.p < 24) {
        l.p = l.end;
        return;
    }
    l.p = std::to_chars(l.p, l.end, v).ptr;
}

int WriteUnprefixed(std::string_view line);

// A line that does not fit in place (too long, or past the volume's
// budget): a copy of it goes the way of WriteLineVol. Kept out of Commit,
// whose common case then needs no frame of its own.
[[gnu::noinline]] int CommitCopy(const Line& l) {
    const std::string text(l.text, l.p);
    return l.unprefixed ? WriteUnprefixed(text) : WriteLineVol(text);
}

// Writes the line Rec began: in place when it fits the line limit and the
// volume, else as WriteLineVol writes a line.
[[gnu::always_inline]] inline int Commit(Line& l) {
    State& s = S();
    const size_t size = static_cast<size_t>(l.p - l.start);
    if (l.p == l.text) return 1;
    if (!s.out) return 0;
    if (size <= kMaxLineText + 1 && s.count + size + 2 <= s.budget) {
        s.count += size + 2;
        *l.p++ = '\r';
        *l.p++ = '\n';
        s.fill += size + 2;
        return s.fill >= kFlushBytes ? Flush() : 1;
    }
    return CommitCopy(l);
}

std::string Stripped(std::string line) {
    line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    return line;
}

int Flush() {
    State& s = S();
    if (s.fill == 0) return 1;
    const bool ok = s.out && s.out->Write(s.buf.data(), s.fill);
    s.fill = 0;
    return ok ? 1 : 0;
}

// Closes the current volume and puts it in place.
int CloseVolume() {
    State& s = S();
    int ok = Flush();
    if (ok && s.out && !s.out->Commit()) ok = 0;
    s.out.reset();
    return ok;
}

int WriteUnprefixed(std::string_view line) {
    State& s = S();
    const bool was = s.pattern;
    s.pattern = false;
    const int rc = WriteLineVol(line);
    s.pattern = was;
    return rc;
}

}  // namespace

void ResetRemembered() {
    State& s = S();
    s.sou = s.pen = s.ykind = s.ypos = s.font = s.pmk = 0xFFFF;
    s.sen = 0xFFFF;
    s.mojisize = s.mojiang = s.pmsize = s.symbsize = s.symbang = -999.9;
}

void ResetState() {
    State& s = S();
    s.count = 0;
    s.budget = 0;
    s.volume = 0;
    s.error = 0;
    ResetRemembered();
    s.depth = 0;
    s.pattern = false;
    s.symbol = false;
    s.sym_pen = 1;
    s.clip = false;
    s.rot = false;
    s.rot_angle = 0.0;
    s.quote_logged = false;
    s.fill = 0;
    s.left_out = 0;
    s.undefined_refs = 0;
    s.figure = nullptr;
}

void ReportLeftOut(const char* writer) {
    State& s = S();
    if (s.left_out > 0)
        vxr::LogEntry(
            std::string(writer) + ": " + std::to_string(s.left_out) +
            " figures are left out: a coordinate or size of theirs is not a finite number (error 2)");
    if (s.undefined_refs > 0)
        vxr::LogEntry(
            std::string(writer) + ": " + std::to_string(s.undefined_refs) +
            " symbol or plot-mark references are left out: the drawing holds no definition for them "
            "(error 2)");
    if ((s.left_out > 0 || s.undefined_refs > 0) && s.error == 0) s.error = 2;
}

void SetByteBudget(long long bytes) { g_budget_override = bytes; }

std::string NextVolumeName(const std::string& name, int counter) {
    const size_t base = win::FolderPart(name).size();
    const size_t dot = name.find_last_of('.');
    std::string stem = dot != std::string::npos && dot >= base ? name.substr(0, dot) : name;
    return stem + ".T0" + std::to_string(counter);
}

std::string EovName(const std::string& name) {
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (!drive) return name;
    size_t cut = 2;
    if (name.size() > 2 && (name[2] == '\\' || name[2] == '/')) cut = 3;
    return name.substr(cut);
}

int DiskFreeCheck() {
    State& s = S();
    if (g_budget_override >= 0) {
        s.budget = static_cast<uint32_t>(std::min<long long>(g_budget_override, 0xFFFFFFFFLL));
        return 1;
    }
    ULONGLONG free_bytes = 0;
    if (!GetDiskFreeSpaceEx(s.cur_name.c_str(), &free_bytes, nullptr, nullptr)) {
        s.budget = 0;
        return 0;
    }
    // Fewer than 1000 free bytes leave no budget at all (never a wrapped one).
    s.budget =
        free_bytes <= 1000 ? 0 : static_cast<uint32_t>(std::min<ULONGLONG>(free_bytes - 1000, 0xFFFFFFFFu));
    return 1;
}

int OpenOutFile(const std::string& line) {
    State& s = S();
    // The previous volume is the one this run has just written: it is never
    // offered for deletion. A file already under the new name is replaced
    // once the new volume is complete.
    DiskFreeCheck();
    if (g_budget_override < 0 && s.budget < 1000) return 0;
    auto out = std::make_unique<win::AtomicFileWriter>(s.cur_name);
    if (!out->ok()) {
        s.error = 1;
        return 0;
    }
    s.out = std::move(out);
    s.count = line.size();
    s.fill = 0;
    Put(line);
    return s.fill >= kFlushBytes ? Flush() : 1;
}

int WriteLineVol(std::string_view text) {
    State& s = S();
    if (text.empty()) return 1;
    const size_t size = text.size() + (s.pattern ? 1 : 0);
    if (size > kMaxLineText + 1) {
        // Texts and names are cut to fit: a line longer still holds a number
        // too wide for the format. The run fails, and the log says where.
        const std::string what = s.figure && s.drawing
                                     ? vxr::FigureName(*s.drawing->GetDEM(), s.figure_blk, *s.figure)
                                     : std::string("no figure (a header line)");
        vxr::LogEntry(
            "VXR writer: the " + std::string(text.substr(0, text.find(','))) + " record of " + what +
            " takes " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxLineText + 1) +
            " of a line: a number of it is too wide for the format; the file is not written (error 3)");
        if (s.error == 0) s.error = 3;
        return 0;
    }
    if (!s.out) return 0;
    s.count += size + 2;
    if (s.count <= s.budget) {
        // Straight into the output buffer (the common case: no copy).
        char* p = BufRoom(size + 2);
        if (s.pattern) *p++ = 'P';
        std::memcpy(p, text.data(), text.size());
        std::memcpy(p + text.size(), "\r\n", 2);
        s.fill += size + 2;
        return s.fill >= kFlushBytes ? Flush() : 1;
    }
    const std::string line = (s.pattern ? "P" : "") + std::string(text) + "\r\n";
    // The budget is passed: this volume ends with EOV, the line opens the next.
    s.prev_name = s.cur_name;
    ++s.volume;
    s.cur_name = NextVolumeName(s.prev_name, s.volume);
    Put("EOV," + EovName(s.cur_name) + "\n");
    if (!CloseVolume()) return 0;
    const std::string ask = "継続ＦＤ (" + std::to_string(s.volume) + ") をセットして下さい。";
    // The question comes again while the next volume cannot be opened; an
    // unattended run (every question answered OK) gives up after a while.
    for (int asked = 0; asked < kMaxVolumeAsks; ++asked) {
        if (MessageBox(GetFocus(), ask.c_str(), kCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
            return 0;
        if (OpenOutFile(line)) return 1;
    }
    s.error = 1;
    return 0;
}

int FinishOutput() { return CloseVolume(); }

void AbandonOutput() {
    State& s = S();
    s.fill = 0;
    s.out.reset();
}

// ---- record lines ------------------------------------------------------------------

int WriteVer() { return WriteLineVol("VER," + std::string("1.01")); }
int WriteSystem() { return WriteLineVol(std::string("SYSTEM,\"") + vxr::kSystemName + "\""); }

int WriteZumen(const char* paper, const RECTX& r) {
    return WriteLineVol("ZUMEN," + S16(paper) + "," + R(r.x1) + "," + R(r.y1) + "," + R(r.x2) + "," +
                        R(r.y2));
}

int WriteLay(int n, const char* name, bool swap, const PT& origin, double angle, double sx, double sy) {
    const double ox = swap ? origin.y : origin.x, oy = swap ? origin.x : origin.y;
    return WriteLineVol("LAY," + std::to_string(n) + "," + S16(name) + "," + R(ox) + "," + R(oy) + "," +
                        A(angle) + "," + R(sx) + "," + R(sy) + "," + R(0) + "," + R(0));
}

int WriteSou(uint16_t layer) {
    State& s = S();
    if (s.pattern || layer == s.sou) return 1;
    Line& l = Rec("SOU,");
    AddI(l, layer);
    if (!Commit(l)) return 0;
    s.sou = layer;
    return 1;
}

int WritePen(uint16_t pen) {
    State& s = S();
    if (s.pattern || pen == s.pen) return 1;
    Line& l = Rec("PEN,");
    AddI(l, pen);
    if (!Commit(l)) return 0;
    s.pen = pen;
    return 1;
}

int WriteSenKind(int32_t kind) {
    State& s = S();
    if (kind == s.sen) return 1;
    Line& l = Rec("SEN,");
    AddI(l, kind);
    if (!Commit(l)) return 0;
    s.sen = kind;
    return 1;
}

int WriteSen(int32_t kind, double p1, double p2) {
    if (S().oldest && kind == S().sen) return 1;
    S().sen = kind;
    Line& l = Rec("SEN,");
    AddI(l, kind);
    for (double p : {p1, p2}) {
        Add(l, ',');
        AddN(l, p);
    }
    return Commit(l);
}

int WriteSen(int32_t kind, double p1, double p2, double p3) {
    if (S().oldest && kind == S().sen) return 1;
    S().sen = kind;
    Line& l = Rec("SEN,");
    AddI(l, kind);
    for (double p : {p1, p2, p3}) {
        Add(l, ',');
        AddN(l, p);
    }
    return Commit(l);
}

int WriteYKind(uint16_t v) {
    S().ykind = v;
    return WriteLineVol("YKIND," + std::to_string(v));
}

int WriteYPos(uint16_t v) {
    State& s = S();
    if (v == s.ypos) return 1;
    if (!WriteLineVol("YPOS," + std::to_string(v))) return 0;
    s.ypos = v;
    return 1;
}

int WriteYSize(double v) { return WriteLineVol("YSIZE," + N(v)); }

namespace {

// A record of a keyword and points: "KEY,x,y,x,y...".
int WritePoints(std::string_view key, std::initializer_list<PT> pts) {
    Line& l = Rec(key);
    for (const PT& p : pts) {
        Add(l, ',');
        AddP(l, p);
    }
    return Commit(l);
}

// A circle record: "KEY,x,y,r".
int WriteCircle(std::string_view key, const PT& c, double r) {
    Line& l = Rec(key);
    Add(l, ',');
    AddP(l, c);
    Add(l, ',');
    AddN(l, r);
    return Commit(l);
}

}  // namespace

int WriteLine(const PT& a, const PT& b) { return WritePoints("LINE", {a, b}); }

int WriteArc(const PT& a, const PT& b, const PT& c) { return WritePoints("ARC", {a, b, c}); }

int WriteCir(const PT& c, double r) { return WriteCircle(S().pattern ? "CIRC" : "CIR", c, r); }

int WritePCir(const PT& c, double r) { return WriteCircle(S().pattern ? "PCIRC" : "PCIR", c, r); }

int WriteSunpo(const PT& a, const PT& b) { return WritePoints("SUNPO", {a, b}); }

int WritePolyS() { return WriteLineVol("POLYS"); }
int WriteCoord(const PT& p) {
    Line& l = Rec({}, true);
    AddP(l, p);
    return Commit(l);
}
int WritePolyE() { return WriteLineVol("POLYE"); }

int WriteMoji(PT p1, PT p2, const std::string& given) {
    State& s = S();
    if (given.empty()) return 1;
    std::string text = given;
    // The oldest form has no half-width rule: its text stays as it is and
    // the base line is always fitted to it.
    const bool half =
        !s.oldest && GlobalFindAtom("HANKAKU_SLEEP") == 0 && GlobalFindAtom("HANKAKU_ACTION") != 0;
    if (!half) {
        if (!s.oldest) {
            std::vector<char> work(given.size() * 2 + 1);
            std::memcpy(work.data(), given.data(), given.size());
            HanToZen(work.data(), work.size());
            text = work.data();
        }
        int n = 0;
        for (unsigned char c : text)
            if (c >= 1 && c <= 127) ++n;
        const double w = n * s.mojisize;
        const double d = F_LENGTH(p1, p2);
        if (w > d && n > 1 && d > 0) p2 = PT(p1.x + (p2.x - p1.x) * w / d, p1.y + (p2.y - p1.y) * w / d);
    }
    std::string line = "MOJI,";
    line += N(p1.x) + "," + N(p1.y) + "," + N(p2.x) + "," + N(p2.y) + ",\"";
    // A text longer than a field (or than its line can hold) is cut at a
    // character boundary, so that every reader takes the whole of what is
    // written, and a double quote inside it, which every reader takes as
    // the text's end, becomes the full-width quotation mark; both are logged
    // (the mark once a run).
    const size_t used = (s.pattern ? 1 : 0) + line.size() + 1;
    const size_t room = std::min(used < kMaxLineText ? kMaxLineText - used : 0, vxr::kMaxFieldBytes);
    bool cut = false, quote = false;
    const std::string field = vxr::QuotedFieldText(text, room, &cut, &quote);
    const std::string who = s.oldest ? "VxrWrite2" : "VxrWriteFile";
    if (cut)
        vxr::LogEntry(who + ": a text of " + std::to_string(text.size()) + " bytes is cut to " +
                      std::to_string(field.size()) + " bytes, what one field holds");
    if (quote && !s.quote_logged) {
        s.quote_logged = true;
        vxr::LogEntry(who + ": a double quote inside a text is written as the full-width quotation mark");
    }
    return WriteLineVol(line + field + "\"");
}

int WriteFont(uint16_t font) {
    State& s = S();
    if (font == s.font) return 1;
    if (!WriteLineVol("FONT," + std::to_string(font))) return 0;
    s.font = font;
    return 1;
}

int WriteMojiSize(double height) {
    State& s = S();
    if (height == 0.0 || (!s.pattern && F_ISZERO(std::fabs(s.mojisize - height)))) return 1;
    if (!WriteLineVol("MOJISIZE," + N(height))) return 0;
    s.mojisize = height;
    return 1;
}

int WriteMojiAng(double angle) {
    State& s = S();
    if (F_ISZERO(std::fabs(s.mojiang - angle))) return 1;
    if (!WriteLineVol("MOJIANG," + NA(angle))) return 0;
    s.mojiang = angle;
    return 1;
}

int WriteHiki(const PT& leader, const PT& a, const PT& b) { return WritePoints("HIKI", {leader, a, b}); }

int WriteContaS() { return WriteLineVol("CONTAS"); }

int WriteContPt(double x, double y, double dir, double len1, double len2) {
    Line& l = Rec({});
    AddN(l, x);
    Add(l, ',');
    AddN(l, y);
    Add(l, ',');
    AddN(l, dir, 10);
    for (double v : {len1, len2}) {
        Add(l, ',');
        AddN(l, v);
    }
    return Commit(l);
}

int WriteContaE() { return WriteLineVol("CONTAE"); }

int WriteSets(int n, const char* name) {
    return WriteLineVol("SETS," + std::to_string(n) + ",\"" + std::string(name ? name : "") + "\"");
}
int WriteSete() { return WriteLineVol("SETE"); }

int WritePmk(uint16_t n) {
    State& s = S();
    if (n == s.pmk) return 1;
    if (!WriteLineVol("PMK," + std::to_string(n))) return 0;
    s.pmk = n;
    return 1;
}

namespace {

// A real-valued state record: written when it differs from the remembered value.
int WriteRealState(const char* key, double& remembered, const std::string& field, double v) {
    if (F_ISZERO(std::fabs(remembered - v))) return 1;
    if (!WriteLineVol(Stripped(std::string(key) + "," + field))) return 0;
    remembered = v;
    return 1;
}

}  // namespace

int WritePmSize(double v) { return WriteRealState("PMSIZE", S().pmsize, R(v), v); }
int WriteSymbSize(double v) { return WriteRealState("SYMBSIZE", S().symbsize, R(v), v); }
int WriteSymbAng(double v) { return WriteRealState("SYMBANG", S().symbang, A(v), v); }

int WriteMark(const PT& p) { return WritePoints("MARK", {p}); }
int WriteSymb(int n, const PT& p) {
    Line& l = Rec("SYMB,");
    AddI(l, n);
    Add(l, ',');
    AddP(l, p);
    return Commit(l);
}
int WriteBPoint(const PT& p) { return WritePoints("BPOINT", {p}); }
int WriteBPolyS() { return WriteLineVol("BPOLYS"); }
int WriteBPolyE() { return WriteLineVol("BPOLYE"); }

int WriteSymbS(int n, const char* name) {
    return WriteUnprefixed("SYMBS," + std::to_string(n) + ",\"" + std::string(name ? name : "") + "\"");
}
int WritePatternBPoint() { return WriteUnprefixed("BPOINT," + P(PT(0, 0))); }
int WriteBRect(double w, double h) { return WriteUnprefixed("BRECT," + R(w) + "," + R(h)); }
int WriteSymbE() { return WriteUnprefixed("SYMBE"); }

// ---- header and end -------------------------------------------------------------------

int WriteHeader101(const RECTX& r, const MTRX& page, const char* paper) {
    State& s = S();
    if (!s.oldest) {
        WriteVer();
        WriteSystem();
    }
    if (!WriteZumen(paper, r)) return 0;
    const MTRX inv = page.Inverse();
    const PT origin = inv.Apply(PT(0, 0));
    const bool swap = page.IsSwap();
    double angle = page.Angle();
    if (swap) angle -= F_PI / 2;
    const double d = page.D();
    const double scale = F_ISZERO(d) ? 1000.0 : 1000.0 / d;
    for (int n = 1; n <= 17; ++n) {
        const std::string name = "レイヤー" + std::to_string(n);
        if (!WriteLay(n, name.c_str(), swap, origin, angle, scale, scale)) return 0;
    }
    s.page_m = page;
    s.page_inv = inv;
    s.rect = r;
    return 1;
}

int WriteEnd101() {
    if (WriteLineVol("END")) return 1;
    S().error = 3;
    return 0;
}

}  // namespace vxrfile101

using namespace vxrfile101;

extern "C" unsigned short VxrWriteFile(ZUMEN* drawing, unsigned short type, RECTX& outRect, MTRX& pageMatrix,
                                       MTRX& paperMatrix) {
    State& s = S();
    if (!drawing || !drawing->GetDEM() || !drawing->GetXPSW() || !drawing->GetDEMDRW()) return 0;
    s.drawing = drawing;
    s.page = static_cast<uint8_t>(drawing->GetXPSW()->Page() + 1);
    s.type = type;
    const VXRJKN_WRITE cond;
    s.cond = &cond;
    s.paper = paperMatrix;
    s.paper_inv = paperMatrix.Inverse();
    s.cur_name = cond.path;
    s.prev_name.clear();
    s.out.reset();
    int ok = 0;
    try {
        // The two name tables live for this run.
        const SDB* sdb = drawing->GetSDB();
        s.sym_names = std::make_unique<MakeTblc101>(sdb ? sdb->NameFile().c_str() : nullptr);
        s.sln_names = std::make_unique<MakeTblc101>(GetSlnFileName().c_str());
        if (!cond.path.empty()) {
            auto out = std::make_unique<win::AtomicFileWriter>(cond.path);
            if (out->ok()) {
                s.out = std::move(out);
                ok = 1;
            }
        }
        if (ok) {
            ResetState();
            s.clip = cond.clip;
            if (s.clip && cond.rot_offset) {
                s.rot = true;
                s.rot_angle = cond.rot_angle;
            }
            DEMDRW* drw = drawing->GetDEMDRW();
            for (int k = 1; k <= 7; ++k)
                for (int j = 0; j < 3; ++j) s.pitch[k][j] = drw->Pitches().Get(k, j);
            s.arrow_r2 = 2 * drw->Arrow().radius;
            s.arrow_size = drw->Arrow().first_size;
            DiskFreeCheck();
            ok = WriteHeader101(outRect, pageMatrix, "") && WriteSymTbl101() && WriteZukei101() &&
                 WriteEnd101();
            // A last volume that cannot be put in place counts as an END not written.
            if (ok && !FinishOutput()) {
                s.error = 3;
                ok = 0;
            }
            if (ok) ReportLeftOut("VxrWriteFile");
        }
    } catch (...) {
        ok = 0;
    }
    AbandonOutput();
    s.sym_names.reset();
    s.sln_names.reset();
    s.use.clear();
    s.cond = nullptr;
    s.drawing = nullptr;
    return static_cast<unsigned short>(ok);
}

extern "C" void VxrSetByteBudget(long long bytes) { SetByteBudget(bytes); }
