// VXRIMAIN: the VXR reader's entry. Three passes over the work copy (symbol
// definitions into work files, colours and widths, then the records in
// order), the line source, the field readers every handler uses and the
// keyword table of the record pass.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "filesvc/filesvc.h"
#include "vxr/format.h"
#include "vxrin.h"
#include "win/files.h"

vxri_head DATAHEAD{};
double CMNVXRVER = 0;

namespace {
constexpr int32_t ERROR_OUTOFSUPPORT_VER = 1300;
constexpr size_t FIELD_MAX = 80;
// What a text field holds: the bytes every reader takes of a quoted field,
// which writers of the format fill (texts of one point are not split to 80
// bytes as texts along a line are).
constexpr size_t TEXT_MAX = 127;
VxrLines* g_source = nullptr;

// A rounded value kept inside the range of its target, so that a huge or
// broken number never overflows the conversion.
int64_t RoundClamped(double v, double lo, double hi) {
    if (std::isnan(v)) return 0;
    return static_cast<int64_t>(std::llround(std::clamp(v, lo, hi)));
}
}  // namespace

VxrLines*& VXRI_SOURCE() { return g_source; }

namespace {
// What symbol unfolding appended to the draft in this read, against the
// bound of one conversion: each unfolded record is measured once, so a file
// that places one large definition many times stops at the bound rather than
// filling the disk. The file's own records are not counted: they grow only
// with the file. What the read met of font names is kept with it.
struct Bound {
    int64_t records = 0, bytes = 0;
    bool passed = false;
    bool fonts_full = false;  // a font name the draft refused
    std::set<std::string> fonts_cut;  // the font names cut short
    // Texts cut to what a quoted field holds, and texts left out because
    // their closing quote is not within the line (cut at 255 bytes).
    int64_t texts_cut = 0, texts_left_out = 0;
};
Bound BOUND;
int32_t LIMIT_RECORDS = XDRFCNV::CONVERT_MAX_RECORDS;
int64_t LIMIT_BYTES = XDRFCNV::CONVERT_MAX_BYTES;
}  // namespace

void VXRI_BOUND_START() { BOUND = Bound{}; }

bool VXRI_BOUND_PASSED() { return BOUND.passed; }

void VXRI_FONT_REFUSED(std::string_view name) {
    if (BOUND.fonts_full) return;
    BOUND.fonts_full = true;
    DOUT("VXR: the draft's font table is full at FONTEX," + std::string(name));
}

bool VXRI_FONT_TABLE_FULL() { return BOUND.fonts_full; }

void VXRI_FONT_CUT(std::string_view name, std::string_view kept) {
    if (!BOUND.fonts_cut.emplace(name).second) return;
    DOUT("VXR: a font name of " + std::to_string(name.size()) + " bytes was cut to " +
         std::to_string(kept.size()) + ": " + std::string(kept));
}

void VXRI_TEXTS_LOG() {
    if (BOUND.texts_cut > 0)
        DOUT("VXR: " + std::to_string(BOUND.texts_cut) + " x text longer than " + std::to_string(TEXT_MAX) +
             " bytes cut");
    if (BOUND.texts_left_out > 0)
        DOUT("VXR: " + std::to_string(BOUND.texts_left_out) + " x text left out: no closing quote within " +
             std::to_string(VXR_LINE_MAX) + " bytes");
}

bool VXRI_BOUND_COUNT(DBCB& cb, int32_t& from) {
    DBCB probe = cb;  // the caller's cursor stays where it is
    DB_EOF(probe);
    int32_t end = 0;
    DB_RTN(probe, end);
    for (; from < end; ++from) {
        int32_t length = 0;
        uint8_t deleted = 0, work = 0;
        int16_t kind = 0, layer = 0, leaf = 0;
        if (REP_PRM_STATUS(cb, from, length, deleted, work, kind, layer, leaf) == 0) BOUND.bytes += length;
        ++BOUND.records;
    }
    if (BOUND.records > LIMIT_RECORDS || BOUND.bytes > LIMIT_BYTES) BOUND.passed = true;
    return BOUND.passed;
}

void VXRIN_LIMITS_SET(int32_t records, int64_t bytes) {
    LIMIT_RECORDS = records > 0 ? records : XDRFCNV::CONVERT_MAX_RECORDS;
    LIMIT_BYTES = bytes > 0 ? bytes : XDRFCNV::CONVERT_MAX_BYTES;
}

namespace {
constexpr size_t kReadChunk = size_t{1} << 20;
}  // namespace

bool VxrLines::Open(const std::string& path) {
    Close();
    path_ = path;
    failed_ = false;
    read_size = 0;
    if (!file_.Open(path, win::File::Mode::Read)) return false;
    // One byte more for the stop byte after what is read.
    if (!buf_) buf_ = std::make_unique<char[]>(kReadChunk + 1);
    return true;
}
void VxrLines::Close() {
    file_.Close();
    pos_ = end_ = 0;
}
bool VxrLines::Rewind() {
    file_.Close();
    pos_ = end_ = 0;
    if (!file_.Open(path_, win::File::Mode::Read)) failed_ = true;
    return !failed_;
}
bool VxrLines::Fill() {
    pos_ = end_ = 0;
    std::fill(std::begin(hits_), std::end(hits_), kNoHit);
    if (!file_.IsOpen() || failed_) return false;
    size_t got = 0;
    if (!file_.Read(buf_.get(), kReadChunk, got)) {
        failed_ = true;
        file_.Close();
        return false;
    }
    end_ = got;
    // A byte no number takes ends the bytes read: the pair reader's digit
    // loops stop at it without checking for the end.
    buf_[got] = '\0';
    return got > 0;
}
bool VxrLines::AtEnd() { return pos_ == end_ && !Fill(); }
bool VxrLines::Peek(std::string_view& line) {
    if (AtEnd()) return false;
    const char* start = buf_.get() + pos_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', std::min(end_ - pos_, VXR_LINE_MAX + 1)));
    if (lf == nullptr) return false;
    peek_length_ = static_cast<size_t>(lf - start);
    line = std::string_view(start, peek_length_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}
void VxrLines::Skip() {
    pos_ += peek_length_ + 1;
    read_size += static_cast<int64_t>(peek_length_) + 2;
}
bool VxrLines::NextStartingWith(std::string_view firsts, std::string& line) {
    if (firsts.size() > kFirstsMax) firsts = firsts.substr(0, kFirstsMax);
    if (firsts != hit_firsts_) {
        hit_firsts_.assign(firsts);
        std::fill(std::begin(hits_), std::end(hits_), kNoHit);
    }
    // pos_ stands at the start of a line; the search, at `from`.
    size_t from = pos_;
    for (;;) {
        if (pos_ == end_) {
            if (AtEnd()) {
                line.clear();
                return false;
            }
            from = pos_;
        }
        const char* const b = buf_.get();
        // The nearest of the bytes asked for.
        size_t hit = end_;
        for (size_t k = 0; k < firsts.size(); ++k) {
            if (hits_[k] == kNoHit || hits_[k] < from) {
                const void* at = std::memchr(b + from, firsts[k], end_ - from);
                hits_[k] = at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - b) : end_;
            }
            hit = std::min(hit, hits_[k]);
        }
        if (hit < end_) {
            // Asked for when only blanks stand before it in its line.
            size_t start = hit;
            while (start > pos_ && b[start - 1] == ' ') --start;
            if (start == pos_ || b[start - 1] == '\n') {
                read_size += static_cast<int64_t>(start - pos_);
                pos_ = start;
                return Next(line);
            }
            from = hit + 1;
            continue;
        }
        // None in the rest of the buffer: the lines that end in it are
        // passed. A last line that goes on past the buffer is read whole
        // when its start lies past the buffer (only blanks in it), and
        // otherwise passed.
        const void* lf = memrchr(b + pos_, '\n', end_ - pos_);
        const size_t next = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - b) + 1 : pos_;
        read_size += static_cast<int64_t>(next - pos_);
        pos_ = next;
        if (pos_ == end_) continue;
        size_t i = pos_;
        while (i < end_ && b[i] == ' ') ++i;
        if (i == end_) return Next(line);
        Next(line);
        from = pos_;
    }
}
bool VxrLines::Next(std::string& line) {
    line.clear();
    if (AtEnd()) return false;
    // Bytes up to LF; of a longer line one byte past the cut is kept, to
    // tell a CR at its end from a CR cut off.
    int64_t n = 0;
    for (;;) {
        const char* start = buf_.get() + pos_;
        const size_t avail = end_ - pos_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
        const size_t take = lf != nullptr ? static_cast<size_t>(lf - start) : avail;
        if (line.size() <= VXR_LINE_MAX) line.append(start, std::min(take, VXR_LINE_MAX + 1 - line.size()));
        n += static_cast<int64_t>(take);
        pos_ += take;
        if (lf != nullptr) {
            ++pos_;
            break;
        }
        if (!Fill()) break;
    }
    if (!line.empty() && line.back() == '\r' && static_cast<size_t>(n) == line.size()) line.pop_back();
    if (line.size() > VXR_LINE_MAX) line.resize(VXR_LINE_MAX);
    read_size += n + 2;
    return true;
}

void STRING_TOPSPACE_DEL(std::string& st) {
    const size_t p = st.find_first_not_of(' ');
    st.erase(0, p == std::string::npos ? st.size() : p);
}
void STRING_TAILSPACE_DEL(std::string& st) {
    const size_t p = st.find_last_not_of(' ');
    st.erase(p == std::string::npos ? 0 : p + 1);
}
void LINESTRING_SET(std::string& st) {
    STRING_TOPSPACE_DEL(st);
    STRING_TAILSPACE_DEL(st);
    while (st.empty() && g_source != nullptr && !g_source->AtEnd()) {
        g_source->Next(st);
        STRING_TOPSPACE_DEL(st);
        STRING_TAILSPACE_DEL(st);
    }
}

void STRING_KEY_DEL(std::string_view key, std::string& st) {
    if (key.empty()) return;
    const size_t p = st.find(key);
    if (p != std::string::npos) st.erase(p, key.size());
}

namespace {
// The next field of the line (what is left of it): blanks in front skipped,
// then one comma, then the bytes up to the next comma (at most FIELD_MAX of
// them are the field); rest := where the line goes on, past that comma.
// False when only blanks are left.
bool FindField(std::string_view strg, std::string_view& field, size_t& rest) {
    const size_t p = strg.find_first_not_of(' ');
    if (p == std::string_view::npos) return false;
    const size_t q = strg[p] == ',' ? p + 1 : p;
    const size_t comma = strg.find(',', q);
    const size_t end = comma == std::string_view::npos ? strg.size() : comma;
    field = strg.substr(q, std::min(end - q, FIELD_MAX));
    rest = end < strg.size() ? end + 1 : end;
    return true;
}

}  // namespace

namespace {
// The plain decimal number from p on (a minus sign, then the VXR format's
// plain decimal: up to 15 digits with at most one point), as VXRI_PLAIN_REAL
// takes it: its end, or nullptr when the bytes from p on start no such
// number. Stopped: the byte at e is one no number takes (neither a digit, a
// point nor a minus sign), so that the loops need not look for the end.
// Inlined into the pair reader: called there, each number would go through
// memory on its way back.
template <bool Stopped = false>
[[gnu::always_inline]] inline const char* PlainNumber(const char* p, const char* const e, double& v) {
    const bool negative = (Stopped || p != e) && *p == '-';
    if (negative) ++p;
    double q = 0;
    p = vxr::ReadPlainDecimal<Stopped>(p, e, q);
    if (p != nullptr) v = negative ? -q : q;
    return p;
}

// Two plain numbers with a comma between from p on: the end of the second,
// or nullptr.
template <bool Stopped = false>
const char* PlainPair(const char* p, const char* const e, double& x, double& y) {
    p = PlainNumber<Stopped>(p, e, x);
    return p != nullptr && p != e && *p == ',' ? PlainNumber<Stopped>(p + 1, e, y) : nullptr;
}
}  // namespace

size_t VxrLines::NextPlainPairs(coord_rec* out, size_t room) {
    // The stop byte at the end of the bytes read ends every scan here: it is
    // no blank, CR, LF, comma, nor any byte of a number.
    const char* const b = buf_.get();
    const char* const e = b + end_;
    size_t at = pos_, lines = 0, got = 0;
    while (got < room && at != end_) {
        const char* const line = b + at;
        const char* p = line;
        while (*p == ' ') ++p;
        // Digits stop at the blank, CR or LF that ends the field, as they
        // stop at the end of the line Peek gives.
        const bool pair = *p != '\r' && *p != '\n';
        double x = 0, y = 0;
        if (pair) {
            p = PlainPair<true>(p, e, x, y);
            if (p == nullptr) break;
            while (*p == ' ') ++p;
        }
        if (*p == '\r') ++p;
        // A longer line is cut by the reader, and only its cut part read.
        if (*p != '\n' || static_cast<size_t>(p - line) > VXR_LINE_MAX) break;
        at = static_cast<size_t>(p - b) + 1;
        ++lines;
        if (pair) {
            out[got].X = x;
            out[got].y = y;
            ++got;
        }
    }
    // What Next counts of a line: its bytes, its LF and one more.
    read_size += static_cast<int64_t>(at - pos_ + lines);
    pos_ = at;
    return got;
}

bool VXRI_PLAIN_REAL(std::string_view f, double& v) {
    const char* const e = f.data() + f.size();
    double r = 0;
    if (PlainNumber(f.data(), e, r) != e) return false;
    v = r;
    return true;
}

bool VXRI_PLAIN_PAIR(std::string_view line, double& x, double& y) {
    const char* const e = line.data() + line.size();
    const char* const end = PlainPair(line.data(), e, x, y);
    return end != nullptr && end == e;
}

namespace {
// The real of the next field of the line from `at` on, as
// LONGREAL_VALUE_RTN reads it of what is left of the line; `at` moves past
// the field's comma. False when only blanks are left.
bool RealAt(std::string_view strg, size_t& at, double& re) {
    re = 0;
    std::string_view field;
    size_t rest = 0;
    if (!FindField(strg.substr(at), field, rest)) return false;
    if (!VXRI_PLAIN_REAL(field, re)) re = VALREAL(field);
    if (!std::isfinite(re)) re = 0;
    at += rest;
    return true;
}
}  // namespace

bool LONGREAL_VALUE_RTN(std::string& strg, double& re) {
    size_t at = 0;
    if (!RealAt(strg, at, re)) {
        strg.clear();
        return false;
    }
    strg.erase(0, at);
    return true;
}

bool LONGREAL_VALUES_RTN(std::string& strg, std::initializer_list<void*> out) {
    size_t at = 0;
    for (void* p : out) {
        double v = 0;
        if (!RealAt(strg, at, v)) {
            strg.clear();
            return false;
        }
        std::memcpy(p, &v, sizeof v);
    }
    strg.erase(0, at);
    return true;
}
bool SHORTREAL_VALUE_RTN(std::string& strg, float& re) {
    double d = 0;
    const bool ok = LONGREAL_VALUE_RTN(strg, d);
    re = static_cast<float>(std::clamp(d, -3.4e38, 3.4e38));
    return ok;
}
bool HALF_INT_VALUE_RTN(std::string& strg, int16_t& sei) {
    double d = 0;
    const bool ok = LONGREAL_VALUE_RTN(strg, d);
    sei = static_cast<int16_t>(RoundClamped(d, INT16_MIN, INT16_MAX));
    return ok;
}
bool INT_VALUE_RTN(std::string& strg, int32_t& sei) {
    double d = 0;
    const bool ok = LONGREAL_VALUE_RTN(strg, d);
    sei = static_cast<int32_t>(RoundClamped(d, INT32_MIN, INT32_MAX));
    return ok;
}
bool UNSGN_QUAT_VALUE_RTN(std::string& strg, uint8_t& sei) {
    double d = 0;
    if (!LONGREAL_VALUE_RTN(strg, d)) return false;
    const int64_t v = RoundClamped(d, -1, 256);
    if (v < 0 || v > 255) return false;
    sei = static_cast<uint8_t>(v);
    return true;
}

void NAME_RTN(std::string& strg, std::string& meisyo) {
    LINESTRING_SET(strg);
    const size_t comma = strg.find(',');
    if (!strg.empty() && strg[0] == ',') {
        meisyo.assign(16, ' ');
    } else if (comma == std::string::npos) {
        // The name is the last field: it is the rest of the line.
        meisyo = strg;
        strg.clear();
        return;
    } else {
        meisyo = strg.substr(0, comma);
    }
    strg.erase(0, comma + 1);
}

bool LONGSTRING_RTN(std::string& strg, std::string& mojiretu) {
    mojiretu.clear();
    if (strg.empty()) return false;
    const size_t open = strg.find('"');
    if (open == std::string::npos) return false;
    const size_t close = strg.find('"', open + 1);
    if (close == std::string::npos) {
        strg.erase(0, open + 1);
        return false;
    }
    mojiretu = strg.substr(open + 1, close - open - 1);
    strg.erase(0, close + 1);
    return true;
}
bool STRING_RTN(std::string& strg, std::string& mojiretu) {
    const bool opened = strg.find('"') != std::string::npos;
    if (!LONGSTRING_RTN(strg, mojiretu)) {
        // A text whose closing quote is missing (its line was longer than a
        // line holds) is not written: it is counted, and the first is logged
        // as far as the line holds it.
        if (opened && BOUND.texts_left_out++ == 0)
            DOUT("VXR: a text was left out, no closing quote: " +
                 strg.substr(0, strsrv::CutPoint(strg, strg.size())));
        return false;
    }
    // Cut at what a text field holds, never inside a two-byte character.
    const size_t keep = strsrv::CutPoint(mojiretu, TEXT_MAX);
    if (keep < mojiretu.size()) {
        mojiretu.resize(keep);
        if (BOUND.texts_cut++ == 0)
            DOUT("VXR: a text longer than " + std::to_string(TEXT_MAX) + " bytes was cut: " + mojiretu);
    }
    strg.clear();
    return true;
}

std::string VXRI_KEYWORD(std::string_view line) {
    const size_t comma = line.find(',');
    std::string key(line.substr(0, comma));
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    return key;
}

bool VXRI_EXTENDED() { return std::llround(CMNVXRVER * 100) >= 103; }

void vxrin::CURRENT_INIT() {
    CUR = vxri_current{};
    CUR.CUR_PEN = CUR.CUR_CLRNO = CUR.CUR_WTHNO = CUR.CUR_PCLNO = 1;
    CUR.CUR_SEN = 0;
    CUR.CUR_FONT = 0;
    CUR.CUR_PLOT = 3;
    CUR.CUR_YKIND = 3;
    CUR.CUR_YPOS = 2;
    CUR.CUR_YSIZ = 1.3;
    CUR.CUR_CLR = 1;
    CUR.CUR_PCOL = -1;
    CUR.CUR_FILECLR = 0;
    CUR.CUR_RGB = {};
    CUR.CUR_RGB_SET = false;
    CUR.CUR_PAT = 1;
    CUR.CUR_RATIO = 1.0;
    CUR.CUR_ITALIC = false;
    CUR.CUR_MOJIPNT = BPNT_LB;
    CUR.CFONT_SIZ = 1.2;
    CUR.CMOJI_SIZ = 4.0;
    CUR.CSYMB_SIZ = 2.0;
    CUR.CPM_SIZ = 1.5;
    DATAHEAD.cur_sou = 1;
    CMNVXRVER = 0;
}

bool ISNEWDRAFT(DBCB& cb) {
    DBCB look = cb;
    DB_HEAD(cb);
    int32_t id = 0;
    while (DB_RTN(cb, id) != 1) {
        int32_t length = 0;
        uint8_t deleted = 0, work = 0;
        int16_t kind = 0, layer = 0, leaf = 0;
        if (REP_PRM_STATUS(look, id, length, deleted, work, kind, layer, leaf) == 0 && deleted == 0 &&
            layer > 0)
            return false;
        DB_SKP(cb);
    }
    return true;
}

namespace {
enum Code : uint8_t {
    K_ZUMEN,
    K_ZUMENKIND,
    K_LAY,
    K_SOU,
    K_PEN,
    K_SEN,
    K_FONT,
    K_PMK,
    K_PCOL,
    K_PPAT,
    K_MOJIANG,
    K_CMOJIANG,
    K_SYMBANG,
    K_MOJISIZE,
    K_CMOJISIZE,
    K_SYMBSIZE,
    K_PMSIZE,
    K_YKIND,
    K_YPOS,
    K_YSIZE,
    K_DOWN,
    K_LINE,
    K_ARC,
    K_CIR,
    K_POLYS,
    K_MOJI,
    K_CMOJI,
    K_MARK,
    K_HIKI,
    K_SUNPO,
    K_ASUNPO,
    K_CONTAS,
    K_CLOTH,
    K_SYMB,
    K_FILLS,
    K_PCIR,
    K_BIMG,
    K_PIMG,
    K_VER,
    K_SYMBS,
    K_SYMBE,
    K_SETPRM,
    K_BPOINT,
    K_BPOLYS,
    K_BRECT,
    K_PLINE,
    K_PARC,
    K_PCIRC,
    K_PMOJI,
    K_SENEX,
    K_CLRV,
    K_WIDTHV,
    K_FONTEX,
    K_MOJISIZEHI,
    K_FONTFLAG,
    K_MOJIPNT,
    K_PPATEX,
    K_CONTAH,
    K_PEN_NUMBER,   // PEN in a version 1.03 file
    K_PCOL_NUMBER,  // PCOL in a version 1.03 file
    K_OTHER
};
struct Keyword {
    std::string_view text;
    Code code;
};
constexpr Keyword kKeywords[] = {
    {"ZUMEN", K_ZUMEN},
    {"ZUMENKIND", K_ZUMENKIND},
    {"LAY", K_LAY},
    {"SOU", K_SOU},
    {"PEN", K_PEN},
    {"SEN", K_SEN},
    {"FONT", K_FONT},
    {"PMK", K_PMK},
    {"PCOL", K_PCOL},
    {"PPAT", K_PPAT},
    {"MOJIANG", K_MOJIANG},
    {"CMOJIANG", K_CMOJIANG},
    {"SYMBANG", K_SYMBANG},
    {"MOJISIZE", K_MOJISIZE},
    {"CMOJISIZE", K_CMOJISIZE},
    {"SYMBSIZE", K_SYMBSIZE},
    {"PMSIZE", K_PMSIZE},
    {"YKIND", K_YKIND},
    {"YPOS", K_YPOS},
    {"YSIZE", K_YSIZE},
    {"DOWN", K_DOWN},
    {"LINE", K_LINE},
    {"ARC", K_ARC},
    {"CIR", K_CIR},
    {"POLYS", K_POLYS},
    {"MOJI", K_MOJI},
    {"CMOJI", K_CMOJI},
    {"MARK", K_MARK},
    {"HIKI", K_HIKI},
    {"SUNPO", K_SUNPO},
    {"ASUNPO", K_ASUNPO},
    {"CONTAS", K_CONTAS},
    {"CLOTH", K_CLOTH},
    {"SYMB", K_SYMB},
    {"FILLS", K_FILLS},
    {"PCIR", K_PCIR},
    {"BIMG", K_BIMG},
    {"PIMG", K_PIMG},
    {"VER", K_VER},
    {"SETS", K_SETPRM},
    {"SETE", K_SETPRM},
    {"BPOINT", K_BPOINT},
    {"BPOLYS", K_BPOLYS},
    {"BRECT", K_BRECT},
    {"PLINE", K_PLINE},
    {"PARC", K_PARC},
    {"PCIRC", K_PCIRC},
    {"PMOJI", K_PMOJI},
    {"SENEX", K_SENEX},
    {"CLRV", K_CLRV},
    {"WIDTHV", K_WIDTHV},
    {"FONTEX", K_FONTEX},
    {"MOJISIZEHI", K_MOJISIZEHI},
    {"FONTFLAG", K_FONTFLAG},
    {"MOJIPNT", K_MOJIPNT},
    {"PPATEX", K_PPATEX},
    {"CONTAH", K_CONTAH},
};

Code GIVE_VAL(std::string_view title) {
    std::string compact;
    if (title.find(' ') != std::string_view::npos) {
        compact.assign(title);
        compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
        title = compact;
    }
    Code code = K_OTHER;
    // Only the keywords of the same length and first byte are compared.
    for (const auto& k : kKeywords)
        if (k.text.size() == title.size() && k.text[0] == title[0] && title == k.text) {
            code = k.code;
            break;
        }
    // The version decides only for the records that one generation lacks.
    // From version 1.03 the colours are CLRV's: a PEN or PCOL gives only the
    // number to keep among the palette's equal colours.
    if (code == K_PEN || code == K_FONT || code == K_PCOL) {
        if (VXRI_EXTENDED()) code = code == K_PEN ? K_PEN_NUMBER : code == K_PCOL ? K_PCOL_NUMBER : K_OTHER;
    } else if (code >= K_SENEX && code <= K_PPATEX) {
        if (!VXRI_EXTENDED()) code = K_OTHER;
    }
    return code;
}

// The keyword text of a record line (before the block words are looked for).
std::string_view Title(const std::string& strg) {
    const size_t p = strg.find(',');
    if (p != std::string::npos && p + 1 > 2) return std::string_view(strg).substr(0, p);
    for (const char* word : {"BPOLY", "SETE", "POLY", "CONTA", "FILL"})
        if (strg.find(word) != std::string::npos) return strg;
    return {};
}

// Skips a symbol definition block: its records were taken by the pre-read.
// A block whose SYMBE is missing ends at the first record that no definition
// holds (a figure, state or group record); that line is left in `line` for
// the record pass and the result is true. A following SYMBS continues the
// block, as the pre-read continues the open definition.
bool SkipDefinition(VxrLines& fp, std::string& line) {
    while (fp.Next(line)) {
        LINESTRING_SET(line);
        const std::string key = VXRI_KEYWORD(line);
        if (key == "SYMBE") return false;
        if (key == "SYMBS" || key == "EOV") continue;
        switch (GIVE_VAL(Title(line))) {
            case K_OTHER:
            case K_PEN_NUMBER:
            case K_PCOL_NUMBER:
            case K_BPOINT:
            case K_BRECT:
            case K_PLINE:
            case K_PARC:
            case K_PCIRC:
            case K_PMOJI:
                continue;
            default:
                return true;
        }
    }
    line.clear();
    return false;
}

bool Handle(DBCB& cb, Code code, std::string& strg, VxrLines& fp) {
    switch (code) {
        case K_ZUMEN:
            if (!CURRENTDRAFTOK()) ZUMEN_JOHO_PUT(cb, strg);
            break;
        case K_ZUMENKIND:
            if (!CURRENTDRAFTOK()) ZUMEN_IMAGE_PUT(cb, strg);
            break;
        case K_LAY:
            LAY_PUT(cb, strg);
            break;
        case K_SOU:
            SOU_CHANGE(cb, strg);
            break;
        case K_PEN:
            PEN_CHANGE(strg);
            break;
        case K_SEN:
            SEN_CHANGE(strg);
            break;
        case K_FONT:
            FONT_CHANGE(strg);
            break;
        case K_PMK:
            PLOT_NO_CHANGE(strg);
            break;
        case K_PCOL:
            PCOL_NO_CHANGE(strg);
            break;
        case K_PEN_NUMBER:
            PEN_NUMBER_NOTE(cb, strg);
            break;
        case K_PCOL_NUMBER:
            PCOL_NUMBER_NOTE(strg);
            break;
        case K_PPAT:
            PPAT_NO_CHANGE(strg);
            break;
        case K_MOJIANG:
            MOJI_ANGLE_CHANGE(strg);
            break;
        case K_CMOJIANG:
            CMOJI_ANGLE_CHANGE(strg);
            break;
        case K_SYMBANG:
            SYMBOL_ANGLE_CHANGE(strg);
            break;
        case K_MOJISIZE:
            MOJI_SIZE_CHANGE(strg);
            break;
        case K_CMOJISIZE:
            CMOJI_SIZE_CHANGE(strg);
            break;
        case K_SYMBSIZE:
            SYMBOL_SIZE_CHANGE(strg);
            break;
        case K_PMSIZE:
            PLOT_SIZE_CHANGE(strg);
            break;
        case K_YKIND:
            ARROW_KIND_CHANGE(strg);
            break;
        case K_YPOS:
            ARROW_POS_CHANGE(strg);
            break;
        case K_YSIZE:
            ARROW_SIZE_CHANGE(strg);
            break;
        case K_DOWN:
            POINT_KEIJO(cb, strg);
            break;
        case K_LINE:
            LINE_KEIJO(cb, strg);
            break;
        case K_ARC:
            ARC_KEIJO(cb, strg);
            break;
        case K_CIR:
            CIRC_KEIJO(cb, strg);
            break;
        case K_POLYS:
            POLY_KEIJO(cb);
            break;
        case K_MOJI:
            MOJI_KEIJO(cb, strg);
            break;
        case K_CMOJI:
            CMOJI_KEIJO(cb, strg);
            break;
        case K_MARK:
            MARK_KEIJO(cb, strg);
            break;
        case K_HIKI:
            HIKI_KEIJO(cb, strg);
            break;
        case K_SUNPO:
            SUNPO_KEIJO(cb, strg);
            break;
        case K_ASUNPO:
            ASUNPO_KEIJO(cb, strg);
            break;
        case K_CONTAS:
            CONTA_KEIJO(cb);
            break;
        case K_CLOTH:
            CLOTH_KEIJO(cb, strg);
            break;
        case K_SYMB:
            SYMB_KEIJO(cb, strg);
            break;
        case K_FILLS:
            FILL_KEIJO(cb);
            break;
        case K_PCIR:
            PCIRCLE_KEIJO(cb, strg);
            break;
        case K_BIMG:
            BACKIMG_KEIJO(cb, strg);
            break;
        case K_PIMG:
            PASTIMG_KEIJO(cb, strg);
            break;
        case K_VER:
            return VER_PUT(cb, strg);
        case K_SETPRM:
            SET_KEIJO(cb, strg);
            break;
        case K_BPOINT:
            HOJOTEN_KEIJO(cb, strg);
            break;
        case K_BPOLYS:
            HOJOSEN_KEIJO(cb);
            break;
        case K_SENEX:
            SENEX_CHANGE(strg);
            break;
        case K_CLRV:
            COLOR_CHANGE(cb, strg);
            break;
        case K_WIDTHV:
            LWIDTH_CHANGE(cb, strg);
            break;
        case K_FONTEX:
            FONTEX_CHANGE(cb, strg);
            break;
        case K_MOJISIZEHI:
            RATIO_CHANGE(strg);
            break;
        case K_FONTFLAG:
            ORNAMENT_CHANGE(strg);
            break;
        case K_MOJIPNT:
            MOJIPNT_CHANGE(strg);
            break;
        case K_PPATEX:
            PPATEX_CHANGE(cb, strg);
            break;
        case K_CONTAH:
            CONTA_HVAL(cb, strg);
            break;
        default:
            break;
    }
    (void)fp;
    return true;
}
}  // namespace

void VXRINCONVERTMAIN(DBCB& cb, std::string_view VxrName, int32_t& RtnCode) {
    bool VERCHK = true;
    RtnCode = 0;
    const bool display = PROCESSDISPLAY();
    if (display) XCAD_PRCSTART("VXR変換初期処理中");
    // The shell hands over its own private work copy of the file, so the
    // passes read it directly.
    const std::string TEMPVXR(VxrName);
    std::string symbfile, lsymfile;
    bool pre_read_failed = false;
    PREREADDEFINIT(TEMPVXR, symbfile, lsymfile, &pre_read_failed);
    if (display) XCAD_PRCPERCENT(50);
    const int64_t FSIZE = FILESIZELONG(TEMPVXR);
    VxrLines fp;
    if (!fp.Open(TEMPVXR)) {
        PREREADDEFFINISH();
        if (display) XCAD_PRCEND();
        RtnCode = XDRFCNV::ERROR_SRC_WORKFILE_COPY_DENIED;
        return;
    }
    VXRI_SOURCE() = &fp;
    MAKE_PEN_TABLE(cb, ISNEWDRAFT(cb), fp);
    fp.Rewind();
    fp.read_size = 0;
    MAKE_PCOL_TABLE(cb);
    DB_ZUBAN_GET(cb, DATAHEAD.zuban);
    vxrin::CURRENT_INIT();
    VXRI_GROUP_RESET();
    DB_EOF(cb);
    if (display) {
        XCAD_PRCPERCENT(100);
        XCAD_PRCMSG("図形情報変換中");
    }
    DB_BLOCK_START(cb);
    VXRI_BOUND_START();
    VXRI_NEAREST_START();
    VXRI_SEAT_ANSWERS_KEEP(true);
    bool bounded = false;
    int32_t shown = -1;
    std::string strg;
    while (fp.Next(strg)) {
        LINESTRING_SET(strg);
        const std::string key = VXRI_KEYWORD(strg);
        if (key == "EOV") continue;
        if (key == "SYMBS" && !SkipDefinition(fp, strg)) continue;
        const Code code = GIVE_VAL(Title(strg));
        if (!Handle(cb, code, strg, fp)) VERCHK = false;
        if (!VERCHK) break;
        if (VXRI_BOUND_PASSED() || VXRI_FONT_TABLE_FULL()) {
            bounded = true;
            break;
        }
        if (display && FSIZE > 0) {
            const int32_t pc = static_cast<int32_t>(
                std::llround(100.0 * static_cast<double>(fp.read_size) / static_cast<double>(FSIZE)));
            if (pc != shown) XCAD_PRCPERCENT(std::min(pc, 100));
            shown = pc;
        }
    }
    VXRI_SOURCE() = nullptr;
    VXRI_SEAT_ANSWERS_KEEP(false);
    VXRI_TEXTS_LOG();
    VXRI_NEAREST_LOG();
    fp.Close();
    RESET_LAYGROUP(cb);
    DB_BLOCK_END(cb);
    PREREADDEFFINISH();
    if (display) XCAD_PRCEND();
    if (!VERCHK) RtnCode = ERROR_OUTOFSUPPORT_VER;
    if (bounded) {
        // Nothing of the read reaches the target: the shell copies only a
        // draft read whole.
        LOGOUT(static_cast<int16_t>(XDRFCNV::DXFOUT_ERROR_BREAKDOWN),
               VXRI_FONT_TABLE_FULL() ? "フォントが多すぎるためVXR変換を中止しました。"
                                      : "記号の展開が多すぎるためVXR変換を中止しました。");
        RtnCode = XDRFCNV::DXFOUT_ERROR_BREAKDOWN;
    }
    if (pre_read_failed || fp.Failed()) {
        // The file ended early for the reader: what it read is not the
        // whole drawing, and the conversion fails.
        LOGOUT(static_cast<int16_t>(XDRFCNV::ERROR_SRC_WORKFILE_COPY_DENIED), "VXRファイルを読み込めませんでした。");
        RtnCode = XDRFCNV::ERROR_SRC_WORKFILE_COPY_DENIED;
    }
}
