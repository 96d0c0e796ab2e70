// The VXR writer's lower half: the output file (a temporary file put in place
// only at the end), the byte budget, one record line at a time with the
// pattern prefix and the line end, and one formatter per record. State
// records are written only when their value differs from the last one
// written. Numbers are formatted without the process locale.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxr/figure.h"
#include "vxr/format.h"
#include "vxr/vxrwrite102.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

using vxr::Fixed;

// F5 serves coordinates and sizes, and F10 serves angles.
std::string F5(double v) { return Fixed(v, 5); }
std::string F10(double v) { return Fixed(v, 10); }
// One point takes two fields: x, a comma, then y.
std::string Pt(const PT& p) { return F5(p.x) + "," + F5(p.y); }
std::string I(long long v) { return std::to_string(v); }

// "%3.2f": two decimals, at least three characters wide.
std::string F3_2(double v) {
    std::string s = Fixed(v, 2);
    while (s.size() < 3) s.insert(s.begin(), ' ');
    return s;
}

// Indexed by error code 0 to 9. Get_Error copies the matching entry. Any other code, such as the
// entry's 11, leaves the text empty.
const char* const kErrorTexts[10] = {
    "正常に処理しました。",
    "処理に必要な基本情報が取得できませんでした。",
    "ファイルオープンに失敗しました。",
    "ヘッダー情報の書き込みに失敗しました。",
    "シンボル情報の書き込みに失敗しました。",
    "図形情報の書き込みに失敗しました。",
    "終了情報の書き込みに失敗しました。",
    "継続情報の書き込みに失敗しました。",
    "継続をキャンセルしました。",
    "書き込みに失敗しました。",
};

// Room a text has in its field: what a field holds, and no more than the
// line limit less what the record around it takes and one byte for a
// pattern prefix.
size_t TextRoom(size_t around) {
    // For example, an around of 40 gives the smaller of kMaxLineBytes less 41 and kMaxFieldBytes.
    // When around plus one reaches the limit, the room is 0 and the text is cut to nothing.
    const size_t line = around + 1 >= vxr::kMaxLineBytes ? 0 : vxr::kMaxLineBytes - around - 1;
    return std::min(line, vxr::kMaxFieldBytes);
}

}  // namespace

std::string VxrQuotedText(const char* text, size_t max_bytes, bool* cut) {
    return vxr::QuotedFieldText(text ? text : "", max_bytes, cut);
}

std::string VxrPlainName(const char* text, size_t max_bytes, bool* cut) {
    return vxr::PlainFieldName(text ? text : "", max_bytes, cut);
}

// around is what the record takes outside the text (its head, tail and any closing quote), so the
// text gets only what is left of the line. A changed name and a cut text are logged each time they
// happen.
std::string VxrWrite102Base::FieldText(const char* record, const char* text, size_t around, bool quoted) {
    bool cut = false, quote = false, changed = false;
    const std::string_view given(text ? text : "");
    const size_t room = TextRoom(around);
    std::string out = quoted ? vxr::QuotedFieldText(given, room, &cut, &quote)
                             : vxr::PlainFieldName(given, room, &cut, &changed);
    if (changed)
        vxr::LogEntry(std::string("VXR102WRITEFILE: ") + record + ": the name " + std::string(given) +
                      " is written as " + out +
                      ": a comma or a line end in it is left out and a double quote written as the "
                      "full-width quotation mark, since a reader takes them as the record's syntax");
    if (cut)
        vxr::LogEntry(std::string("VXR102WRITEFILE: ") + record + ": a text of " +
                      std::to_string(given.size()) + " bytes is cut to " + std::to_string(out.size()) +
                      " bytes, what its field holds");
    // The quote notice is logged once per output file: initdefault clears quote_logged_ at each
    // writeinit.
    if (quote && !quote_logged_) {
        quote_logged_ = true;
        vxr::LogEntry(std::string("VXR102WRITEFILE: ") + record +
                      ": a double quote inside a text is written as the full-width quotation mark");
    }
    return out;
}

// ---- base ----------------------------------------------------------------------------

VxrWrite102Base::VxrWrite102Base() { initmaster(); }

// An output that was never committed is dropped here, so its temporary file goes with the writer.
VxrWrite102Base::~VxrWrite102Base() { writefinish(false); }

// error_ starts at 1, not 0, so a writer is not ok until the derived class clears the code.
void VxrWrite102Base::initmaster() {
    error_ = 1;
    out_.reset();
}

// Clears the per-file state for writeinit: the path, the buffer, the byte count, the budget, the
// quote notice and the remembered record values.
void VxrWrite102Base::initdefault() {
    path_.clear();
    buf_.clear();
    written_ = 0;
    budget_ = 0;
    quote_logged_ = false;
    attr_.init();
}

// Refuses when an error is already set. Any earlier output is dropped uncommitted before the new
// temporary file is opened. An empty path and a writer that fails to open both set code 2.
int VxrWrite102Base::writeinit(const char* path) {
    if (!IsOk()) return 0;
    writefinish(false);
    initdefault();
    if (!path || !*path) {
        Set_Error(2);
        return 0;
    }
    path_ = path;
    auto out = std::make_unique<win::AtomicFileWriter>(path_);
    if (!out->ok()) {
        Set_Error(2);
        return 0;
    }
    out_ = std::move(out);
    return 1;
}

// An empty buffer succeeds even without a writer. A failed write discards the buffered lines and
// sets code 9.
int VxrWrite102Base::FlushBuffer() {
    if (buf_.empty()) return 1;
    if (!out_ || !out_->Write(buf_.data(), buf_.size())) {
        buf_.clear();
        Set_Error(9);
        return 0;
    }
    buf_.clear();
    return 1;
}

// Returns 1 only when a commit is asked for, no error is set, the last buffer is flushed and the
// commit succeeds. Without an open writer it returns 0 at once.
int VxrWrite102Base::writefinish(bool commit) {
    if (!out_) return 0;
    int ok = 0;
    if (commit && IsOk() && FlushBuffer()) {
        if (out_->Commit())
            ok = 1;
        else
            Set_Error(9);
    }
    // Dropping an uncommitted writer removes its temporary file.
    out_.reset();
    buf_.clear();
    return ok;
}

// Only the first failure is kept: a nonzero code replaces error_ only while error_ is 0, and a
// code of 0 always clears it. For example, with 8 set, Set_Error(5) leaves 8.
void VxrWrite102Base::Set_Error(int code) {
    if (error_ == 0 || code == 0) error_ = code;
}

int VxrWrite102Base::Get_Error(char* text) {
    if (text) {
        text[0] = '\0';
        // The text is filled only for codes 0 to 9; any other code leaves it empty.
        if (error_ >= 0 && error_ <= 9) std::strcpy(text, kErrorTexts[error_]);
    }
    return error_;
}

// Must follow writeinit, since it queries the drive of path_.
void VxrWrite102Base::DiskFree() {
    budget_ = 0;
    // The free space of the output's drive (an override may name its folder).
    ULONGLONG free_bytes = 0;
    if (!GetDiskFreeSpaceEx(path_.c_str(), &free_bytes, nullptr, nullptr)) return;
    // The budget is the free bytes less 1000, capped at INT64_MAX. If the query fails or 1000
    // bytes or fewer are free, the budget stays 0, and the first line written fails with code 8.
    budget_ = free_bytes > 1000 ? static_cast<int64_t>(std::min<ULONGLONG>(free_bytes - 1000, INT64_MAX)) : 0;
}

int VxrWrite102Base::WriteText(const std::string& text) {
    if (!IsOk()) return 0;
    // Inside a symbol table every line gets a leading P, and the length check below counts it.
    std::string line = attr_.Get_symtbl_flg() ? "P" + text : text;
    // An empty text succeeds and writes nothing, not even the prefix.
    if (text.empty()) return 1;
    if (line.size() > vxr::kMaxLineBytes) {
        // Every formatter keeps its texts within the line limit: a line
        // longer still holds a number too wide for the format. It is never
        // written half-way, and the log says which figure holds it.
        const std::string what = figure_ && figure_dem_ ? vxr::FigureName(*figure_dem_, figure_blk_, *figure_)
                                                        : std::string("no figure (a header line)");
        // The record is named by the text before the first comma, prefix included, or by the whole
        // line when it has no comma.
        const size_t cut = line.find(',');
        vxr::LogEntry("VXR102WRITEFILE: the " + line.substr(0, cut) + " record of " + what + " takes " +
                      std::to_string(line.size()) + " bytes, more than the " +
                      std::to_string(vxr::kMaxLineBytes) +
                      " of a line: a number of it is too wide for the format; the file is not written");
        Set_Error(long_line_code_);
        return 0;
    }
    // Each line counts its bytes plus two for CR and LF. For example, with a budget of 100, 95
    // bytes already counted and a 4-byte line, the count reaches 101 and the call fails with 8
    // before anything is buffered.
    written_ += line.size() + 2;
    if (static_cast<int64_t>(written_) > budget_ || written_ > static_cast<uint64_t>(INT64_MAX)) {
        Set_Error(8);
        return 0;
    }
    if (!out_) {
        Set_Error(9);
        return 0;
    }
    buf_ += line;
    buf_ += "\r\n";
    // Lines gather in buf_ and go to the writer once kFlushBytes is reached. Whatever remains is
    // flushed by writefinish(true).
    if (buf_.size() >= kFlushBytes) return FlushBuffer();
    return 1;
}

// Set_Symtbl_flg returns the previous flag, which is restored afterwards. The caller's
// symbol-table state therefore survives even a failed write.
int VxrWrite102Base::WriteUnprefixed(const std::string& line) {
    const int was = attr_.Set_symtbl_flg(0);
    const int rc = WriteText(line);
    attr_.Set_symtbl_flg(was);
    return rc;
}

// ---- header and figure formatters -------------------------------------------------------

#define VXR_GUARD \
    if (!IsOk()) return 0

// Every formatter begins with VXR_GUARD. Once any error is set, each later record call returns 0
// without writing.
int VxrWrite102Base::BaseWriteVersion(uint16_t value) {
    VXR_GUARD;
    return WriteText("VER," + Fixed(value * 0.01, 2));
}

// The system name comes from vxr::kSystemName and is written inside double quotes.
int VxrWrite102Base::BaseWriteSysmtem() {
    VXR_GUARD;
    return WriteText(std::string("SYSTEM,\"") + vxr::kSystemName + "\"");
}

int VxrWrite102Base::BaseWriteZumen(const char* paper, const RECTX& r) {
    VXR_GUARD;
    const std::string tail = "," + F5(r.x1) + "," + F5(r.y1) + "," + F5(r.x2) + "," + F5(r.y2);
    // The 6 counts "ZUMEN,", and the tail holds the four frame coordinates.
    return WriteText("ZUMEN," + FieldText("ZUMEN", paper, 6 + tail.size(), false) + tail);
}

int VxrWrite102Base::BaseWriteLay(bool swap, int no, const char* name, const PT& origin, double angle,
                                  double s1, double s2, const PT& offset) {
    VXR_GUARD;
    // With swap the origin's x and y change places, and the scale fields go out as s1 then s2.
    // Unswapped, they go out as s2 then s1. WriteHeader passes equal scales, so there only the
    // origin swap shows.
    const PT o = swap ? PT(origin.y, origin.x) : origin;
    const double a = swap ? s1 : s2, b = swap ? s2 : s1;
    const std::string tail = "," + Pt(o) + "," + F10(angle) + "," + F5(a) + "," + F5(b) + "," + Pt(offset);
    const std::string head = "LAY," + I(no) + ",";
    return WriteText(head + FieldText("LAY", name, head.size() + tail.size(), false) + tail);
}

int VxrWrite102Base::BaseWriteEnd() {
    VXR_GUARD;
    // The result is not returned. A failed END line is seen only through the error code.
    WriteText("END");
    return 1;
}

int VxrWrite102Base::BaseWriteLine(const LN& ln) {
    VXR_GUARD;
    return WriteText("LINE," + Pt(ln.p1) + "," + Pt(ln.p2));
}

int VxrWrite102Base::BaseWriteArc(const ARC3& a) {
    VXR_GUARD;
    return WriteText("ARC," + Pt(a.s) + "," + Pt(a.m) + "," + Pt(a.e));
}

// Inside a symbol table the circle records take the names CIRC and PCIRC, which WriteText then
// prefixes with P.
int VxrWrite102Base::BaseWriteCir(const CRCL& c) {
    VXR_GUARD;
    return WriteText(std::string(attr_.Get_symtbl_flg() ? "CIRC," : "CIR,") + Pt(c.c) + "," + F5(c.r));
}

int VxrWrite102Base::BaseWriteFCir(const CRCL& c) {
    VXR_GUARD;
    return WriteText(std::string(attr_.Get_symtbl_flg() ? "PCIRC," : "PCIR,") + Pt(c.c) + "," + F5(c.r));
}

int VxrWrite102Base::BaseWriteSunpo(const PT& p1, const PT& p2) {
    VXR_GUARD;
    return WriteText("SUNPO," + Pt(p1) + "," + Pt(p2));
}

int VxrWrite102Base::BaseWriteHikiRec(const PT& p1, const PT& p2, const PT& p3) {
    VXR_GUARD;
    return WriteText("HIKI," + Pt(p1) + "," + Pt(p2) + "," + Pt(p3));
}

int VxrWrite102Base::BaseWriteASunpo(const ARC3& a) {
    VXR_GUARD;
    return WriteText("ASUNPO," + Pt(a.s) + "," + Pt(a.m) + "," + Pt(a.e));
}

int VxrWrite102Base::BaseWritePolyS() {
    VXR_GUARD;
    return WriteText("POLYS");
}

int VxrWrite102Base::BaseWritePolyE() {
    VXR_GUARD;
    return WriteText("POLYE");
}

// A bare coordinate line between POLYS and POLYE. Unlike a contour point, it does take the
// symbol-table prefix.
int VxrWrite102Base::BaseWritePoly(const PT& p) {
    VXR_GUARD;
    return WriteText(Pt(p));
}

int VxrWrite102Base::BaseWriteContaS() {
    VXR_GUARD;
    return WriteText("CONTAS");
}

int VxrWrite102Base::BaseWriteContaE() {
    VXR_GUARD;
    return WriteText("CONTAE");
}

// The length is written twice, as two fields.
int VxrWrite102Base::BaseWriteConta(const VXRCONTPT& p) {
    VXR_GUARD;
    // A coordinate line, never prefixed: a reader takes "P" before a number
    // as no number at all.
    return WriteUnprefixed(F5(p.x) + "," + F5(p.y) + "," + F10(p.dir) + "," + F5(p.len) + "," + F5(p.len));
}

// Opens a group numbered 0 with a fixed name and writes the height with two decimals before
// CONTAS. BaseWriteContaE_Ex closes both, so the two calls go in pairs.
int VxrWrite102Base::BaseWriteContaS_Ex(double height) {
    VXR_GUARD;
    if (!WriteText("SETS,0,\"等高線\"")) return 0;
    if (!WriteText("CONTAH," + Fixed(height, 2))) return 0;
    return WriteText("CONTAS");
}

int VxrWrite102Base::BaseWriteContaE_Ex() {
    VXR_GUARD;
    if (!WriteText("CONTAE")) return 0;
    return WriteText("SETE");
}

// The 13 values go out in array order, five decimals each.
int VxrWrite102Base::BaseWriteCloth(const double v[13]) {
    VXR_GUARD;
    std::string line = "CLOTH";
    for (int i = 0; i < 13; ++i) line += "," + F5(v[i]);
    return WriteText(line);
}

// A null or empty text, or one that FieldText reduces to nothing, writes no record and still
// succeeds. The extra byte of around is the closing quote.
int VxrWrite102Base::BaseWriteMoji(const PT& p1, const PT& p2, const char* text) {
    VXR_GUARD;
    if (!text || !*text) return 1;
    const std::string head = "MOJI," + Pt(p1) + "," + Pt(p2) + ",\"";
    const std::string t = FieldText("MOJI", text, head.size() + 1, true);
    if (t.empty()) return 1;
    return WriteText(head + t + "\"");
}

int VxrWrite102Base::BaseWriteCMoji(const PT& p, const char* text) {
    VXR_GUARD;
    // Unlike MOJI, an empty text is still written, as an empty pair of quotes.
    const std::string head = "CMOJI," + Pt(p) + ",\"";
    return WriteText(head + FieldText("CMOJI", text, head.size() + 1, true) + "\"");
}

int VxrWrite102Base::BaseWriteMark(const PT& p) {
    VXR_GUARD;
    return WriteText("MARK," + Pt(p));
}

int VxrWrite102Base::BaseWriteSymb(uint16_t no, const PT& p) {
    VXR_GUARD;
    return WriteText("SYMB," + I(no) + "," + Pt(p));
}

// ---- state records -------------------------------------------------------------------------

int VxrWrite102Base::BaseWriteSou(uint16_t layer) {
    // Inside a symbol table nothing is written and the remembered layer stays unchanged. The first
    // SOU after the table is compared with the value from before it. The same holds for PEN.
    VXR_GUARD;
    if (attr_.Get_symtbl_flg() || attr_.Get_sou() == layer) return 1;
    attr_.Set_sou(layer);
    return WriteText("SOU," + I(layer));
}

// One change writes two records with the same number: pen 3 gives PEN,3 and then PCOL,3.
int VxrWrite102Base::BaseWritePen(uint16_t pen) {
    VXR_GUARD;
    if (attr_.Get_symtbl_flg() || attr_.Get_pen() == pen) return 1;
    attr_.Set_pen(pen);
    if (!WriteText("PEN," + I(pen))) return 0;
    return WriteText("PCOL," + I(pen));
}

int VxrWrite102Base::BaseWriteSen(int kind) {
    VXR_GUARD;
    // Only the kind is compared. A new kind is written; the same kind with other pitches writes
    // nothing. All three overloads share one remembered kind.
    if (attr_.Get_sen() == kind) return 1;
    attr_.Set_sen(kind);
    return WriteText("SEN," + I(kind));
}

int VxrWrite102Base::BaseWriteSen(uint16_t kind, double p1, double p2) {
    VXR_GUARD;
    if (attr_.Get_sen() == kind) return 1;
    attr_.Set_sen(kind);
    return WriteText("SEN," + I(kind) + "," + F5(p1) + "," + F5(p2));
}

int VxrWrite102Base::BaseWriteSen(uint16_t kind, double p1, double p2, double p3) {
    VXR_GUARD;
    if (attr_.Get_sen() == kind) return 1;
    attr_.Set_sen(kind);
    return WriteText("SEN," + I(kind) + "," + F5(p1) + "," + F5(p2) + "," + F5(p3));
}

namespace {

// A 16-bit state record: written when the value changes.
template <typename Get, typename Set>
int State16(VxrWrite102Base& w, uint16_t v, Get get, Set set, const char* key) {
    // The value is stored before the write, so a failed write still leaves it recorded; the error
    // code then stops the records that follow.
    if (get() == v) return 1;
    set(v);
    return w.WriteText(std::string(key) + "," + std::to_string(v));
}

}  // namespace

int VxrWrite102Base::BaseWriteYKind(uint16_t v) {
    VXR_GUARD;
    return State16(
        *this, v, [&] { return attr_.Get_ykind(); }, [&](uint16_t x) { attr_.Set_ykind(x); }, "YKIND");
}

int VxrWrite102Base::BaseWriteYPos(uint16_t v) {
    VXR_GUARD;
    return State16(
        *this, v, [&] { return attr_.Get_ypos(); }, [&](uint16_t x) { attr_.Set_ypos(x); }, "YPOS");
}

int VxrWrite102Base::BaseWriteFont(uint16_t v) {
    VXR_GUARD;
    return State16(
        *this, v, [&] { return attr_.Get_font(); }, [&](uint16_t x) { attr_.Set_font(x); }, "FONT");
}

int VxrWrite102Base::BaseWritePmk(uint16_t v) {
    VXR_GUARD;
    return State16(
        *this, v, [&] { return attr_.Get_pmk(); }, [&](uint16_t x) { attr_.Set_pmk(x); }, "PMK");
}

// YSIZE keeps no state and is written on every call.
int VxrWrite102Base::BaseWriteYSize(double v) {
    VXR_GUARD;
    return WriteText("YSIZE," + F5(v));
}

// Set_mojisize stores the new size and returns the old one. Inside a symbol table the record is
// written even when unchanged. A zero size is never written.
int VxrWrite102Base::BaseWriteMojiSize(double v) {
    VXR_GUARD;
    if (F_ISZERO(v)) return 1;
    const double old = attr_.Set_mojisize(v);
    if (!attr_.Get_symtbl_flg() && F_ISZERO(old - v)) return 1;
    return WriteText("MOJISIZE," + F5(v));
}

namespace {

// A real state record: written when the value differs beyond the zero test.
int StateReal(VxrWrite102Base& w, double v, double old, const std::string& line) {
    // The caller stores the new value only when it differs, so the comparison is always against
    // the last value written. Several small steps, each within the zero test, are therefore
    // written once their sum leaves it.
    if (F_ISZERO(old - v)) return 1;
    return w.WriteText(line);
}

}  // namespace

int VxrWrite102Base::BaseWriteMojiAng(double v) {
    VXR_GUARD;
    const double old = attr_.Get_mojiangle();
    if (!F_ISZERO(old - v)) attr_.Set_mojiangle(v);
    return StateReal(*this, v, old, "MOJIANG," + F10(v));
}

int VxrWrite102Base::BaseWriteCMojiSize(double v) {
    VXR_GUARD;
    const double old = attr_.Get_cmojisize();
    if (!F_ISZERO(old - v)) attr_.Set_cmojisize(v);
    return StateReal(*this, v, old, "CMOJISIZE," + F5(v));
}

int VxrWrite102Base::BaseWriteCMojiAng(double v) {
    VXR_GUARD;
    const double old = attr_.Get_cmojiangle();
    if (!F_ISZERO(old - v)) attr_.Set_cmojiangle(v);
    return StateReal(*this, v, old, "CMOJIANG," + F10(v));
}

int VxrWrite102Base::BaseWritePMSize(double v) {
    VXR_GUARD;
    const double old = attr_.Get_pmsize();
    if (!F_ISZERO(old - v)) attr_.Set_pmsize(v);
    return StateReal(*this, v, old, "PMSIZE," + F5(v));
}

int VxrWrite102Base::BaseWriteSymbSize(double v) {
    VXR_GUARD;
    const double old = attr_.Get_symbsize();
    if (!F_ISZERO(old - v)) attr_.Set_symbsize(v);
    return StateReal(*this, v, old, "SYMBSIZE," + F5(v));
}

int VxrWrite102Base::BaseWriteSymbAng(double v) {
    VXR_GUARD;
    const double old = attr_.Get_symbangle();
    if (!F_ISZERO(old - v)) attr_.Set_symbangle(v);
    return StateReal(*this, v, old, "SYMBANG," + F10(v));
}

// ---- groups and symbol patterns -----------------------------------------------------------------

int VxrWrite102Base::BaseWriteSetS(uint16_t no, const char* name) {
    // The group number comes first, then the quoted name; around includes the closing quote.
    VXR_GUARD;
    const std::string head = "SETS," + I(no) + ",\"";
    return WriteText(head + FieldText("SETS", name, head.size() + 1, true) + "\"");
}

int VxrWrite102Base::BaseWriteSetE() {
    VXR_GUARD;
    return WriteText("SETE");
}

// Group points and the BPOLYS, BPOLYE and bare point lines take the symbol-table prefix like other
// records.
int VxrWrite102Base::BaseWriteSet_Point(const PT& p) {
    VXR_GUARD;
    return WriteText("BPOINT," + Pt(p));
}

int VxrWrite102Base::BaseWriteSet_LnS() {
    VXR_GUARD;
    return WriteText("BPOLYS");
}

int VxrWrite102Base::BaseWriteSet_LnE() {
    VXR_GUARD;
    return WriteText("BPOLYE");
}

int VxrWrite102Base::BaseWriteSet_LnPt(const PT& p) {
    VXR_GUARD;
    return WriteText(Pt(p));
}

int VxrWrite102Base::BaseWriteSymPatS(uint16_t no, const char* name) {
    VXR_GUARD;
    const std::string head = "SYMBS," + I(no) + ",\"";
    // Symbol pattern records are always written unprefixed, even inside a symbol table.
    return WriteUnprefixed(head + FieldText("SYMBS", name, head.size() + 1, true) + "\"");
}

int VxrWrite102Base::BaseWriteSymPatPoint(const PT& p) {
    VXR_GUARD;
    return WriteUnprefixed("BPOINT," + Pt(p));
}

int VxrWrite102Base::BaseWriteSymPatSize(double w, double h) {
    VXR_GUARD;
    return WriteUnprefixed("BRECT," + F5(w) + "," + F5(h));
}

int VxrWrite102Base::BaseWriteSymPatE() {
    VXR_GUARD;
    return WriteUnprefixed("SYMBE");
}

// ---- fills ----------------------------------------------------------------------------------------

int VxrWrite102Base::BaseWriteFillS() {
    VXR_GUARD;
    return WriteText("FILLS");
}

int VxrWrite102Base::BaseWriteFillE() {
    VXR_GUARD;
    return WriteText("FILLE");
}

int VxrWrite102Base::BaseWriteFillLine(const LN& ln) {
    VXR_GUARD;
    return WriteText("FILL_LINE," + Pt(ln.p1) + "," + Pt(ln.p2));
}

int VxrWrite102Base::BaseWriteFillArc(const ARC3& a) {
    VXR_GUARD;
    return WriteText("FILL_ARC," + Pt(a.s) + "," + Pt(a.m) + "," + Pt(a.e));
}

int VxrWrite102Base::BaseWriteFillCir(const CRCL& c) {
    VXR_GUARD;
    return WriteText("FILL_CIR," + Pt(c.c) + "," + F5(c.r));
}

// ---- extension records -------------------------------------------------------------------------------

int VxrWrite102Base::BaseWriteClrv(uint32_t bgr) {
    // Skipped inside a symbol table, like SOU and PEN.
    VXR_GUARD;
    if (attr_.Get_symtbl_flg() || attr_.Get_ex_color() == bgr) return 1;
    attr_.Set_ex_color(bgr);
    // The low byte goes first: 0x00FF8040 gives CLRV,64,128,255.
    return WriteText("CLRV," + I(bgr & 0xFF) + "," + I((bgr >> 8) & 0xFF) + "," + I((bgr >> 16) & 0xFF));
}

// Changes under 0.01 mm are not written, and inside a symbol table nothing is.
int VxrWrite102Base::BaseWriteWidthv(double mm) {
    VXR_GUARD;
    if (attr_.Get_symtbl_flg() || std::fabs(attr_.Get_ex_widthv() - mm) < 0.01) return 1;
    attr_.Set_ex_widthv(mm);
    // The width is written in hundredths, rounded: 0.35 gives WIDTHV,35.
    return WriteText("WIDTHV," + I(static_cast<long long>(F_ROUND(mm * 100))));
}

int VxrWrite102Base::BaseWriteSenex(const char* name, uint8_t count, const uint16_t* pitches) {
    VXR_GUARD;
    const std::string n = name ? name : "";
    // Names are compared case-insensitively by the Shift-JIS rules, so a change in letter case
    // alone writes nothing.
    if (attr_.Get_symtbl_flg() || sjis::EqualsNoCase(attr_.Get_ex_ltype(), n)) return 1;
    attr_.Set_ex_ltype(n);
    // Pitches follow only for an even count from 2 to 10 with an array given. Count 2 with {3,1}
    // gives ,2,3,1, while count 3 gives only ,3.
    const bool with = pitches && (count == 2 || count == 4 || count == 6 || count == 8 || count == 10);
    std::string tail = "," + I(count);
    if (with)
        for (int i = 0; i < count; ++i) tail += "," + I(pitches[i]);
    const std::string head = "SENEX,\"";
    return WriteText(head + FieldText("SENEX", n.c_str(), head.size() + 1 + tail.size(), true) + "\"" + tail);
}

int VxrWrite102Base::BaseWriteFontex(const char* name) {
    VXR_GUARD;
    const std::string n = name ? name : "";
    if (sjis::EqualsNoCase(attr_.Get_ex_font(), n)) return 1;
    attr_.Set_ex_font(n);
    // The 7 counts "FONTEX,". The name is a plain field, not quoted.
    return WriteText("FONTEX," + FieldText("FONTEX", n.c_str(), 7, false));
}

int VxrWrite102Base::BaseWriteMojisizehi(double ratio) {
    VXR_GUARD;
    // Ratios within 0.01 of the last one written are not written again; others go out with two
    // decimals.
    if (std::fabs(attr_.Get_ex_mojiwidth() - ratio) < 0.01) return 1;
    attr_.Set_ex_mojiwidth(ratio);
    return WriteText("MOJISIZEHI," + Fixed(ratio, 2));
}

int VxrWrite102Base::BaseWriteFontflag(uint8_t bold, uint8_t italic, uint8_t under) {
    VXR_GUARD;
    // Written when any of the three flags changes. For example, 1, 0 and 1 give FONTFLAG,B1I0U1.
    if (attr_.Get_ex_fontbold() == bold && attr_.Get_ex_fontitalic() == italic &&
        attr_.Get_ex_fontunder() == under)
        return 1;
    attr_.Set_ex_fontbold(bold);
    attr_.Set_ex_fontitalic(italic);
    attr_.Set_ex_fontunder(under);
    return WriteText("FONTFLAG,B" + I(bold) + "I" + I(italic) + "U" + I(under));
}

int VxrWrite102Base::BaseWriteMojipnt(uint8_t anchor) {
    VXR_GUARD;
    if (attr_.Get_ex_fonpos() == anchor) return 1;
    attr_.Set_ex_fonpos(anchor);
    return WriteText("MOJIPNT," + I(anchor));
}

int VxrWrite102Base::BaseWriteImage(const char* path, int x, int y, double sx, double sy, int crop, long c1,
                                    long c2, long c3, long c4) {
    VXR_GUARD;
    // The scales use the at-least-three-wide two-decimal form. crop 0 is written as -1 and any
    // other value as 0.
    const std::string tail = "," + I(x) + "," + I(y) + ",0,0,0,0," + F3_2(sx) + "," + F3_2(sy) + ",0.0," +
                             I(crop == 0 ? -1 : 0) + "," + I(c1) + "," + I(c2) + "," + I(c3) + "," + I(c4) +
                             ",0.0";
    // A path that would not read back whole as one field (a comma, a double
    // quote, a line end, more than a field holds) is not written: a path is
    // never cut or changed.
    const std::string p = VxrPlainName(path, vxr::kMaxFieldBytes);
    // The 5 counts "PIMG," and the 1 is the prefix byte. A path that fails either test sets code
    // 5, the figure section's code, and writes nothing.
    if (p != (path ? path : "") || 5 + p.size() + tail.size() + 1 > vxr::kMaxLineBytes) {
        Set_Error(5);
        return 0;
    }
    return WriteText("PIMG," + p + tail);
}
