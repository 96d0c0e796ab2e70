// Module DXFIBUFF: reads the DXF file and the block work files line by line
// through the platform file layer (a line ends at LF and its CR is dropped; a
// line longer than DXF_LINE_LIMIT bytes is refused, never cut) and shows the
// progress; DXF_PAIR_READ applies the reader's group-pair rules for every
// reading loop, dropping a lone CR of a name or text and decoding their
// \U+XXXX escapes. The lines of a file of version 2007 and later are UTF-8,
// those of an earlier file in the code page its header names; either is read
// as code page 932 before any escape is looked at, and a character the code
// page lacks keeps its escape. A UTF-8 byte-order mark before the first line
// is skipped. The block work files are written here too.
// A read or write that fails stops the conversion with the file layer's code
// and a log entry.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "dxfin.h"
#include "filesvc/filesvc.h"
#include "win/codepage.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/types.h"
#include "win/winapi.h"

namespace {

constexpr size_t CHUNK = 65536;
constexpr const char* MSG_WORK_WRITE = "ブロック作業ファイルの書き込みに失敗しました。";

// The conversion's first failing read or write of a file.
struct io_state {
    int16_t code = 0;
};
io_state IO;

// The file layer's code of the step that just failed.
int16_t LayerCode(DWORD fallback) {
    const DWORD e = GetLastError();
    return static_cast<int16_t>(e != 0 ? e : fallback);
}

struct reader {
    dxf_lines in;
    bool DXF_OPN = false;
    bool DXF_EOF = false;
    std::string DXF_FILE;
    int64_t FSIZE = 0;
    int64_t READSIZE = 0;
    int16_t READRITU = 0;
    // The read size at which the shown percentage is looked at next (every
    // quarter of a percent of the file, not at every line).
    int64_t SHOW_AT = 0;
    // Pairs of an entity's groups left to read before the cancel key is
    // looked at again.
    int CANCEL_IN = 0;
    // The file's lines are UTF-8 (version 2007 and later), and whether a
    // line that is not was met; else the code page they are in (0: code
    // page 932, read as it is).
    bool UTF8 = false;
    bool NOT_UTF8_TOLD = false;
    unsigned PAGE = 0;
    bool PAGE_USED = false;  // a line beyond ASCII was read in it
    // Whether each line goes through a conversion to code page 932.
    bool Converted() const { return UTF8 || PAGE != 0; }
};

reader R;

void DISPLAYREADRITU() {
    if (R.FSIZE <= 0) return;
    const auto per = static_cast<int16_t>(std::clamp<int64_t>(
        std::llround(static_cast<double>(R.READSIZE) / static_cast<double>(R.FSIZE) * 100.0), 0, 100));
    if (per != R.READRITU) {
        R.READRITU = per;
        XCAD_PRCPERCENT(per);
    }
}

// Shows the percentage read, and when to look at it next.
[[gnu::noinline]] void ShowRead() {
    R.SHOW_AT = R.READSIZE + std::max<int64_t>(R.FSIZE / 400, 1);
    if (PROCESSDISPLAY()) DISPLAYREADRITU();
}

// Counts bytes read of the DXF file (a line without its CR, and CR LF) and
// shows the percentage read when it may have changed.
[[gnu::always_inline]] inline void Read(int64_t bytes) {
    R.READSIZE += bytes;
    if (R.READSIZE >= R.SHOW_AT) ShowRead();
}

// Reports why the lines of a file ended early.
void LinesFailed(const dxf_lines& in, std::string_view file, bool work_file) {
    if (in.error == -1) {
        DXFIN_IO_FAILED(-1,
                        work_file ? "ブロック作業ファイルの行が長すぎます。"
                                  : "ＤＸＦファイルに長すぎる行があるため読み込めません。",
                        file);
    } else {
        DXFIN_IO_FAILED(in.error,
                        work_file ? "ブロック作業ファイルの読み込みに失敗しました。"
                                  : "ＤＸＦファイルの読み込みに失敗しました。",
                        file);
    }
}

bool HexDigit(char c, uint32_t& v) {
    if (c >= '0' && c <= '9') {
        v = v * 16 + static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
        v = v * 16 + static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
        v = v * 16 + static_cast<uint32_t>(c - 'a' + 10);
    } else {
        return false;
    }
    return true;
}

// Blanks and tabs removed at character starts from a value longer than the
// 255 bytes the text service takes: whole.
void RemoveLongBlanks(std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = strsrv::CharLen(s, i);
        if (n != 1 || (s[i] != ' ' && s[i] != '\t')) out.append(s, i, n);
        i += n;
    }
    s.swap(out);
}

// Blanks and tabs removed as the text service's LONGSTRINGSPACEDEL removes
// them; a plain ASCII text of at most 255 bytes (every group code and number
// of a DXF file) here, without a call.
inline void StripBlanks(std::string& s) {
    if (s.size() <= 255) {
        bool wide = false, blank = false;
        for (const char ch : s) {
            wide |= static_cast<unsigned char>(ch) >= 0x80;
            blank |= ch == ' ' || ch == '\t';
        }
        if (!wide) {
            if (blank) std::erase_if(s, [](char ch) { return ch == ' ' || ch == '\t'; });
            return;
        }
    }
    LONGSTRINGSPACEDEL(s);
}

inline void RemoveBlanks(std::string& s) {
    if (s.size() <= 255) {
        StripBlanks(s);
    } else {
        RemoveLongBlanks(s);
    }
}

// The group code's number as VALINT reads it; a code of one to four digits
// (every code of a DXF file) directly.
inline int16_t CodeNumber(const std::string& c) {
    if (c.empty() || c.size() > 4) return VALINT(c);
    int v = 0;
    for (const char ch : c) {
        if (ch < '0' || ch > '9') return VALINT(c);
        v = v * 10 + (ch - '0');
    }
    return static_cast<int16_t>(v);
}

// Whether a code line (without its blanks) is taken for a group code:
// "0" <= code <= "999" byte-wise.
inline bool IsGroupCode(const std::string& c) {
    const auto at = [&c](size_t i) { return static_cast<unsigned char>(c[i]); };
    if (c.empty() || at(0) < '0') return false;
    for (size_t i = 0; i < 3; ++i) {
        if (i == c.size()) return true;
        if (at(i) != '9') return at(i) < '9';
    }
    return c.size() == 3;
}

// One group pair from a line source: the code line as read into code_line,
// the value line into value_line (either may be the pair's own field). The
// value loses its blanks and tabs unless the code is "1" or "3" (a text and
// the chunks of a long one; a name in group 3 loses them where the
// group-value buffer keeps it); the escapes of name and text groups (codes 1
// to 9) are decoded.
template <typename Next>
bool ReadPair(Next&& next, dxf_pair& pair, std::string& code_line, std::string& value_line) {
    for (;;) {
        if (!next(code_line)) return false;
        if (&code_line != &pair.code) pair.code = code_line;
        StripBlanks(pair.code);
        if (IsGroupCode(pair.code)) break;
    }
    if (!next(value_line)) return false;
    if (&value_line != &pair.value) pair.value = value_line;
    const std::string& c = pair.code;
    const bool text = c.size() == 1 && (c[0] == '1' || c[0] == '3');
    if (!text) RemoveBlanks(pair.value);
    pair.no = CodeNumber(c);
    if (pair.no >= 0 && pair.no <= 9) {
        // A CR inside a name or text ends no line here, and no reader of the
        // file takes it for text: it is dropped. Names and texts are short: a
        // plain look at each byte is cheaper than a call of the library's
        // search.
        bool cr = false, backslash = false;
        for (const char ch : pair.value) {
            cr |= ch == '\r';
            backslash |= ch == '\\';
        }
        if (cr) {
            std::erase(pair.value, '\r');
            if (&value_line != &pair.value) std::erase(value_line, '\r');
        }
        if (backslash && pair.no >= 1) DXF_UNICODE_DECODE(pair.value);
    }
    return true;
}

// The code page 932 bytes of the characters below U+10000, looked up once
// each (the mapping never changes): state 0 not looked up yet, 1 none, 2 one
// byte, 3 two bytes.
struct cp932_table {
    uint8_t state[0x10000];
    uint16_t bytes[0x10000];
};

// A character as code page 932 bytes, or as the \U+XXXX escape the reader
// keeps for a character the code page lacks (one above U+FFFF as the two
// escapes of its UTF-16 halves).
void AppendCp932(char32_t cp, std::string& out) {
    static cp932_table table{};
    const auto escape = [&out](uint32_t unit) {
        static constexpr char HEX[] = "0123456789ABCDEF";
        out += "\\U+";
        for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(unit >> shift) & 0xF];
    };
    if (cp >= 0x10000) {
        const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
        escape(0xD800 + (v >> 10));
        escape(0xDC00 + (v & 0x3FF));
        return;
    }
    uint8_t& state = table.state[cp];
    if (state == 0) {
        std::string ch;
        state = 1;
        if (sjis::FromCodePoint(cp, ch)) {
            state = static_cast<uint8_t>(ch.size() + 1);
            table.bytes[cp] = static_cast<uint16_t>(ch.size() == 1 ? static_cast<unsigned char>(ch[0])
                                                                   : static_cast<unsigned char>(ch[0]) << 8 |
                                                                         static_cast<unsigned char>(ch[1]));
        }
    }
    if (state == 1) {
        escape(cp);
    } else if (state == 2) {
        out += static_cast<char>(table.bytes[cp]);
    } else {
        out += static_cast<char>(table.bytes[cp] >> 8);
        out += static_cast<char>(table.bytes[cp] & 0xFF);
    }
}

}  // namespace

bool DXF_UTF8_TO_CP932(std::string& s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    if (i == s.size()) return true;
    std::string out(s, 0, i);
    out.reserve(s.size());
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t n = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = cp << 6 | (b & 0x3F);
        }
        // Overlong forms, the UTF-16 halves and values past U+10FFFF are no
        // characters.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        AppendCp932(cp, out);
        i += n;
    }
    s.swap(out);
    return true;
}

bool DXF_PAGE_TO_CP932(unsigned cp, std::string& s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    if (i == s.size()) return false;
    std::u32string chars;
    if (!codepage::ToUnicode(cp, std::string_view(s).substr(i), chars)) return false;
    std::string out(s, 0, i);
    out.reserve(s.size() + s.size() / 2);
    for (const char32_t c : chars) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            AppendCp932(c, out);
        }
    }
    s.swap(out);
    return true;
}

void DXF_TEXT_UTF8(bool on) { R.UTF8 = on; }

void DXF_TEXT_CODEPAGE(unsigned cp) { R.PAGE = cp == 932 || !codepage::Readable(cp) ? 0 : cp; }

unsigned DXF_TEXT_PAGE_USED() { return R.PAGE_USED ? R.PAGE : 0; }

void dxf_lines::Reset() {
    if (file.IsOpen()) file.Close();
    held = 0;
    src = {};
    pos = 0;
    at_end = false;
    error = 0;
}

void dxf_lines::Release() {
    buf.reset();
    buf_room = held = 0;
    src = {};
    pos = 0;
}

void dxf_lines::Use(const std::string* bytes) {
    src = *bytes;
    pos = 0;
    at_end = true;
}

bool dxf_lines::Fill() {
    if (at_end) return false;
    // What is left moves to the front, and a chunk is read after it.
    const size_t have = held - pos;
    if (have + CHUNK > buf_room) {
        auto grown = std::make_unique_for_overwrite<char[]>(have + CHUNK);
        if (have != 0) std::memcpy(grown.get(), buf.get() + pos, have);
        buf = std::move(grown);
        buf_room = have + CHUNK;
    } else if (have != 0 && pos != 0) {
        std::memmove(buf.get(), buf.get() + pos, have);
    }
    pos = 0;
    held = have;
    size_t got = 0;
    const bool ok = file.Read(buf.get() + have, CHUNK, got);
    if (ok) held += got;
    src = std::string_view(buf.get(), held);
    if (!ok) error = LayerCode(ERROR_READ_FAULT);
    if (!ok || got == 0) at_end = true;
    return ok && got > 0;
}

bool dxf_lines::LineSlow(std::string& out) {
    if (error != 0) return false;
    for (;;) {
        const char* b = src.data();
        const size_t avail = src.size() - pos;
        // With no bytes held (nothing read yet) there is no line end to look for.
        const void* lf =
            avail == 0 ? nullptr
                       : std::memchr(b + pos, '\n', avail < DXF_LINE_LIMIT + 2 ? avail : DXF_LINE_LIMIT + 2);
        if (lf != nullptr) {
            const auto end = static_cast<size_t>(static_cast<const char*>(lf) - b);
            out.assign(b + pos, end - pos);
            pos = end + 1;
            break;
        }
        if (avail > DXF_LINE_LIMIT + 1) {
            error = -1;
            return false;
        }
        if (!at_end) {
            Fill();
            if (error != 0) return false;
            continue;
        }
        // The last line, without a line end.
        if (avail == 0) return false;
        out.assign(b + pos, avail);
        pos = src.size();
        break;
    }
    if (!out.empty() && out.back() == '\r') out.pop_back();
    if (out.size() > DXF_LINE_LIMIT) {
        error = -1;
        return false;
    }
    return true;
}

void DXFIN_IO_RESET() { IO = io_state{}; }
int16_t DXFIN_IO_ERROR() { return IO.code; }

void DXFIN_IO_FAILED(int16_t code, std::string_view message, std::string_view file) {
    if (code == 0) code = static_cast<int16_t>(ERROR_READ_FAULT);
    if (IO.code == 0) {
        IO.code = code;
        LOGOUT(code, message);
        DOUT("####,Q915,File[" + std::string(file) + "]");
    }
    DXFIN_STOP();
}

void DXF_UNICODE_DECODE(std::string& s) {
    if (std::memchr(s.data(), '\\', s.size()) == nullptr) return;
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t n = strsrv::CharLen(s, i);
        if (n == 1 && s[i] == '\\') {
            // An escaped backslash (MTEXT) is no escape of a character.
            if (i + 1 < s.size() && s[i + 1] == '\\') {
                out.append(s, i, 2);
                i += 2;
                continue;
            }
            uint32_t cp = 0;
            bool hex = i + 7 <= s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+';
            for (size_t k = 3; hex && k < 7; ++k) hex = HexDigit(s[i + k], cp);
            std::string ch;
            // Control characters stay escaped, and so do the three that the
            // text services turn into the system's own symbols.
            if (hex && cp >= 0x20 && cp != 0x5C && cp != 0x7F && cp != 0x2205 && cp != 0x00B0 && cp != 0x00B1 &&
                sjis::FromCodePoint(cp, ch)) {
                out += ch;
                i += 7;
                continue;
            }
            // An escape kept is written in one form, "\U+" and upper-case
            // digits, whichever form the writer chose.
            if (hex) {
                out += "\\U+";
                for (size_t k = 3; k < 7; ++k)
                    out += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i + k])));
                i += 7;
                continue;
            }
        }
        out.append(s, i, n);
        i += n;
    }
    s.swap(out);
}

void DXF_FILE_READ_START(const std::string& FNAM, int16_t& rtn) {
    R.in.Reset();
    R.DXF_OPN = false;
    R.DXF_EOF = false;
    DXFIN_IO_RESET();
    // A file that exists but cannot be opened is as missing.
    if (!L_FSTAT(FNAM) || !R.in.file.Open(FNAM, win::File::Mode::Read)) {
        rtn = -1;
        return;
    }
    R.FSIZE = FILESIZELONG(FNAM);
    R.DXF_FILE = FNAM;
    R.READSIZE = 0;
    R.READRITU = 0;
    R.SHOW_AT = 0;
    R.CANCEL_IN = 0;
    R.UTF8 = false;
    R.NOT_UTF8_TOLD = false;
    R.PAGE = 0;
    R.PAGE_USED = false;
    rtn = 0;
    R.DXF_OPN = true;
    R.DXF_EOF = !R.in.Fill();
    if (R.in.error != 0) LinesFailed(R.in, R.DXF_FILE, false);
    // A text editor's UTF-8 mark before the first line is no part of it.
    if (!R.DXF_EOF && R.in.src.substr(0, 3) == "\xEF\xBB\xBF") {
        R.in.pos = 3;
        Read(3);
    }
}

bool DXF_FILE_READ(std::string& data) {
    if (!R.DXF_OPN || R.DXF_EOF) return false;
    if (!R.in.Line(data)) {
        if (R.in.error != 0) {
            LinesFailed(R.in, R.DXF_FILE, false);
            R.DXF_EOF = true;
        }
        if (PROCESSDISPLAY()) DISPLAYREADRITU();  // what the last lines read
        return false;
    }
    Read(static_cast<int64_t>(data.size()) + 2);
    if (R.UTF8) {
        if (!DXF_UTF8_TO_CP932(data) && !R.NOT_UTF8_TOLD) {
            // A writer that wrote code page 932 in spite of the version: the
            // line is read as it is.
            R.NOT_UTF8_TOLD = true;
            DOUT("DXF: a line that is not UTF-8 is read as code page 932");
        }
    } else if (R.PAGE != 0 && DXF_PAGE_TO_CP932(R.PAGE, data)) {
        R.PAGE_USED = true;
    }
    return true;
}

void DXF_FILE_READ_END(int16_t&) {
    if (R.DXF_OPN) R.in.file.Close();
    R.DXF_OPN = false;
    R.in.Release();
}

namespace {

// The first byte of [c, end) that is a blank, a control byte, a byte of 0x7F
// and above or a backslash (end when there is none); eight bytes at a time.
const char* FirstOddByte(const char* c, const char* end) {
    constexpr uint64_t ONES = 0x0101010101010101u, HIGH = 0x8080808080808080u;
    for (; end - c >= 8; c += 8) {
        uint64_t w = 0;
        std::memcpy(&w, c, 8);
        // A byte of at most ' ' (0x20), and a backslash (0x5C), found as a
        // byte below 0x21 of w and of w ^ 0x5C...; bytes from 0x7F up found
        // by adding 1 (0x7F becomes 0x80) or by their own high bit. The
        // lowest byte marked is a true one (a borrow runs only upwards).
        const uint64_t low = (w - ONES * 0x21) & ~w;
        const uint64_t bs = w ^ (ONES * 0x5C);
        const uint64_t slash = (bs - ONES) & ~bs;
        const uint64_t high = w | ((w & ~HIGH) + ONES);
        const uint64_t marked = (low | slash | high) & HIGH;
        if (marked != 0) return c + (std::countr_zero(marked) >> 3);
    }
    for (; c < end; ++c) {
        const auto ch = static_cast<unsigned char>(*c);
        if (ch <= ' ' || ch >= 0x7F || ch == '\\') return c;
    }
    return end;
}

// The code line of a common pair at `line`, within the bytes held up to
// `end`: at most 16 blanks, then one to three digits (a fourth refuses the
// pair) within the first 16 bytes of the line, and its line end. False for
// any other line, and near the end of the bytes held (the rules take the
// pair there: here the code line's bytes looked at below are all held).
struct quick_code {
    const char* digits;
    size_t ndigits;
    unsigned no;
    const char* lf;  // the code line's LF
    bool cr;         // a CR before it
};
[[gnu::always_inline]] inline bool QuickCode(const char* line, const char* end, quick_code& c) {
    if (end - line < 24) return false;
    const auto digit = [](const char* ch) {
        return static_cast<unsigned>(static_cast<unsigned char>(*ch)) - unsigned{'0'};
    };
    // The form nearly every writer gives: the code right-aligned in three
    // columns ("  0", " 10", "100"), then its line end. Any other line is
    // read by the general rule below.
    if (const bool cr3 = line[3] == '\r'; line[3 + cr3] == '\n') {
        const unsigned d2 = digit(line + 2);
        if (d2 <= 9) {
            c.cr = cr3;
            c.lf = line + 3 + cr3;
            if (line[1] == ' ' && line[0] == ' ') {
                c.digits = line + 2;
                c.ndigits = 1;
                c.no = d2;
                return true;
            }
            if (const unsigned d1 = digit(line + 1); d1 <= 9) {
                if (line[0] == ' ') {
                    c.digits = line + 1;
                    c.ndigits = 2;
                    c.no = d1 * 10 + d2;
                    return true;
                }
                if (const unsigned d0 = digit(line); d0 <= 9) {
                    c.digits = line;
                    c.ndigits = 3;
                    c.no = d0 * 100 + d1 * 10 + d2;
                    return true;
                }
            }
        }
    }
    const char* at = line;
    while (*at == ' ' && at - line < 16) ++at;
    c.digits = at;
    unsigned no = digit(at);
    if (no > 9) return false;
    size_t ndigits = 1;
    if (const unsigned d1 = digit(at + 1); d1 <= 9) {
        no = no * 10 + d1;
        ndigits = 2;
        if (const unsigned d2 = digit(at + 2); d2 <= 9) {
            no = no * 10 + d2;
            ndigits = 3;
            if (digit(at + 3) <= 9) return false;
        }
    }
    at += ndigits;
    if (at - line > 16) return false;
    c.cr = *at == '\r';
    if (c.cr) ++at;
    if (*at != '\n') return false;
    c.lf = at;
    c.ndigits = ndigits;
    c.no = no;
    return true;
}

// The first LF among the 16 bytes from `at` (all held), or null: most
// values of a group without a slot (handles, subclass markers) are shorter,
// and two words looked at cost less than a call of the library's search.
[[gnu::always_inline]] inline const char* ShortLineEnd(const char* at) {
    constexpr uint64_t ONES = 0x0101010101010101u, HIGH = 0x8080808080808080u;
    for (int k = 0; k < 16; k += 8) {
        uint64_t w = 0;
        std::memcpy(&w, at + k, 8);
        // A byte of 0 in w ^ LF...: the lowest one marked is a true one.
        const uint64_t x = w ^ (ONES * '\n');
        const uint64_t marked = (x - ONES) & ~x & HIGH;
        if (marked != 0) return at + k + (std::countr_zero(marked) >> 3);
    }
    return nullptr;
}

// Whether a line ends at `at` (before `end`): LF, or CR LF within the bytes
// held; its LF.
[[gnu::always_inline]] inline bool LineEndAt(const char* at, const char* end, const char*& lf) {
    if (*at == '\n') {
        lf = at;
        return true;
    }
    if (*at == '\r' && at + 1 < end && at[1] == '\n') {
        lf = at + 1;
        return true;
    }
    return false;
}

// The value line after a common code line, within the bytes held, that the
// pair rules leave as it is (a text of group 1 or 3 without CR and
// backslash, and of ASCII only when the file is UTF-8; any other value of
// printable ASCII without blanks and backslashes): its end (without CR) and
// its LF. False for any other.
[[gnu::always_inline]] inline bool QuickValue(const quick_code& c, const char* end, const char*& vend,
                                              const char*& vlf) {
    const char* value = c.lf + 1;
    const char* const limit = value + std::min(static_cast<size_t>(end - value), DXF_LINE_LIMIT);
    if (c.ndigits == 1 && (c.no == 1 || c.no == 3)) {
        // A text: blanks kept; a CR other than the line end's or a
        // backslash leaves it to the rules.
        vlf = static_cast<const char*>(std::memchr(value, '\n', static_cast<size_t>(limit - value)));
        if (vlf == nullptr) return false;
        vend = vlf > value && vlf[-1] == '\r' ? vlf - 1 : vlf;
        for (const char* ch = value; ch < vend; ++ch)
            if (*ch == '\r' || *ch == '\\') return false;
        // A text beyond ASCII of UTF-8 or another code page is read as code
        // page 932 by the rules.
        if (R.Converted())
            for (const char* ch = value; ch < vend; ++ch)
                if (static_cast<unsigned char>(*ch) >= 0x80) return false;
        return true;
    }
    // Any other value ends at its first byte outside printable ASCII, which
    // must be its line end.
    vend = FirstOddByte(value, limit);
    return vend != limit && LineEndAt(vend, end, vlf);
}

// Takes the pair of a code line and a value line ending at `vend` (its LF at
// `vlf`): the bytes read move on, counted as the lines read count them.
[[gnu::always_inline]] inline void TakeQuick(const quick_code& c, const char* line, const char* vend,
                                             const char* vlf) {
    const char* value = c.lf + 1;
    R.in.pos = static_cast<size_t>(vlf + 1 - R.in.src.data());
    Read((c.lf - line) - (c.cr ? 1 : 0) + 2 + (vend - value) + 2);
}

// The common pair of the file taken straight from the bytes held, as
// ReadPair would take it: a code line QuickCode takes and a value line
// QuickValue takes. The views point into the bytes held, until the next
// read. False, with nothing taken, for any other pair.
[[gnu::always_inline]] inline bool QuickPair(std::string_view& code, std::string_view& val, int16_t& code_no) {
    dxf_lines& in = R.in;
    if (in.error != 0) return false;
    const char* const end = in.src.data() + in.src.size();
    const char* line = in.src.data() + in.pos;
    quick_code c;
    const char *vend = nullptr, *vlf = nullptr;
    if (!QuickCode(line, end, c) || !QuickValue(c, end, vend, vlf)) return false;
    code = std::string_view(c.digits, c.ndigits);
    val = std::string_view(c.lf + 1, static_cast<size_t>(vend - (c.lf + 1)));
    code_no = static_cast<int16_t>(c.no);
    TakeQuick(c, line, vend, vlf);
    return true;
}

// A plain number, [-]digits[.digits] with at most 19 digits, ending its line
// (LF, or CR LF) at `value`, within the bytes held up to `end`: its value as
// DXF_REAL reads it, its end and its LF.
[[gnu::always_inline]] inline bool PlainNumber(const char* value, const char* end, double& number,
                                               const char*& vend, const char*& vlf) {
    dxf_digits d;
    const char* const at = DXF_SCAN_DIGITS(value, end, d);
    if (d.before == 0 || (d.point && d.after == 0) || d.before + d.after > 19 || at == end ||
        !LineEndAt(at, end, vlf))
        return false;
    vend = at;
    if (!DXF_DIGITS_VALUE(d.digits, d.before, d.after, d.neg, number))
        number = DXF_REAL(std::string_view(value, static_cast<size_t>(at - value)));
    return true;
}

}  // namespace

bool DXF_PAIR_READ(dxf_pair& pair) {
    std::string_view code, value;
    if (R.DXF_OPN && !R.DXF_EOF && QuickPair(code, value, pair.no)) {
        pair.code.assign(code);
        pair.value.assign(value);
        return true;
    }
    return ReadPair(DXF_FILE_READ, pair, pair.code, pair.value);
}

namespace {

// What the quick reading of an entity's groups ended with.
enum class quick_end { pair0, stopped, other };

// The groups of an entity read straight from the bytes held, as
// DXF_GROUPS_READ reads them, up to a pair of code "0" (given in `pair`),
// the stop, or a pair the quick paths do not take (nothing of it taken).
// The place in the bytes, the bytes counted as read and the pairs left
// before the cancel key is looked at are kept here and handed back to the
// reader at each look and at the end.
[[gnu::always_inline]] inline quick_end QuickGroups(dxf_pair_view& pair, bool slots) {
    dxf_lines& in = R.in;
    const char* const base = in.src.data();
    const char* const end = base + in.src.size();
    const char* line = base + in.pos;
    int64_t counted = 0;
    int cancel_in = R.CANCEL_IN;
    const param_reals_10_59 reals = PARAM_REALS_10_59();
    const auto hand_back = [&] {
        in.pos = static_cast<size_t>(line - base);
        R.CANCEL_IN = cancel_in;
        Read(counted);
        counted = 0;
    };
    // Takes the pair whose value line ends at `vend` (its LF at `vlf`),
    // counted as the lines read count them.
    const auto take = [&](const quick_code& c, const char* vend, const char* vlf) {
        counted += (c.lf - line) - (c.cr ? 1 : 0) + 2 + (vend - (c.lf + 1)) + 2;
        line = vlf + 1;
    };
    for (;;) {
        // The cancel key once every DXF_CANCEL_EVERY pairs; the stop flag after
        // it, and after every pair that is put into the buffer by a call
        // (only those may set it).
        if (--cancel_in < 0) [[unlikely]] {
            cancel_in = DXF_CANCEL_EVERY - 1;
            hand_back();
            if (XCAD_PRCCANCEL()) DXFIN_STOP();
            if (DXFIN_STOPPED()) return quick_end::stopped;
        }
        quick_code c;
        if (!QuickCode(line, end, c)) break;
        const char* const value = c.lf + 1;
        const char *vend = nullptr, *vlf = nullptr;
        const param_slot_kind kind = PARAM_SLOT_OF(static_cast<int16_t>(c.no));
        if (slots && kind == NO_SLOT) {
            // A group of no slot: only its line end is looked for.
            vlf = end - value >= 16 ? ShortLineEnd(value) : nullptr;
            if (vlf == nullptr)
                vlf = static_cast<const char*>(
                    std::memchr(value, '\n', std::min(static_cast<size_t>(end - value), DXF_LINE_LIMIT)));
            if (vlf != nullptr) {
                vend = vlf > value && vlf[-1] == '\r' ? vlf - 1 : vlf;
                take(c, vend, vlf);
                continue;
            }
        } else if (PARAM_SLOT_IS_REAL(kind)) {
            double number = 0;
            if (PlainNumber(value, end, number, vend, vlf)) {
                take(c, vend, vlf);
                const auto no = static_cast<int16_t>(c.no);
                if (slots) {
                    if (kind == REAL_10_59) {
                        reals.slot[no - 10] = number;
                        *reals.written |= uint64_t{1} << (no - 10);
                    } else {
                        *PARAM_REAL_SLOT(no) = number;
                    }
                    continue;
                }
                PARAM_BUFF_PUT_REAL(no, std::string_view(value, static_cast<size_t>(vend - value)), number);
                if (DXFIN_STOPPED()) {
                    hand_back();
                    return quick_end::stopped;
                }
                continue;
            }
        }
        if (!QuickValue(c, end, vend, vlf)) break;
        pair.code = std::string_view(c.digits, c.ndigits);
        pair.value = std::string_view(value, static_cast<size_t>(vend - value));
        pair.no = static_cast<int16_t>(c.no);
        take(c, vend, vlf);
        if (pair.no == 0 && c.ndigits == 1) {
            hand_back();
            return quick_end::pair0;
        }
        PARAM_BUFF_PUT(pair.no, pair.value);
        if (DXFIN_STOPPED()) {
            hand_back();
            return quick_end::stopped;
        }
    }
    hand_back();
    return quick_end::other;
}

}  // namespace

bool DXF_GROUPS_READ(dxf_pair_view& pair, dxf_pair& held) {
    // Whether groups go to their slots (no collector on): putting a group
    // into a slot starts no collector.
    const bool slots = !PARAM_COLLECTING();
    if (DXFIN_STOPPED()) return false;
    for (;;) {
        if (R.DXF_OPN && !R.DXF_EOF && R.in.error == 0) {
            const quick_end e = QuickGroups(pair, slots);
            if (e == quick_end::pair0) return true;
            if (e == quick_end::stopped) return false;
        }
        // A pair the quick paths leave: read by the pair rules.
        if (!DXF_PAIR_VIEW(pair, held)) return false;
        if (XCAD_PRCCANCEL()) DXFIN_STOP();
        if (pair.code == "0") return true;
        PARAM_BUFF_PUT(pair.no, pair.value);
        if (DXFIN_STOPPED()) return false;
    }
}

bool DXF_PAIR_VIEW(dxf_pair_view& pair, dxf_pair& held) {
    if (R.DXF_OPN && !R.DXF_EOF && QuickPair(pair.code, pair.value, pair.no)) return true;
    if (!ReadPair(DXF_FILE_READ, held, held.code, held.value)) return false;
    pair.code = held.code;
    pair.value = held.value;
    pair.no = held.no;
    return true;
}

int64_t DXF_READSIZE() { return R.READSIZE; }
int64_t DXF_FSIZE() { return R.FSIZE; }
int16_t DXF_READRITU() { return R.READRITU; }

bool DXF_PAIR_READ_RAW(dxf_pair& pair, std::string& code_line, std::string& value_line) {
    return ReadPair(DXF_FILE_READ, pair, code_line, value_line);
}

// ---- block work files ----------------------------------------------------------------

namespace {

// What the conversion has written into block work files, and its limits.
struct block_budget {
    int64_t bytes = 0;
    int64_t entities = 0;
    int64_t visits = 0;
};
block_budget BUDGET;
dxfin_limits LIMITS;

// The work directory mapped once: a conversion makes thousands of block
// files in it, and mapping every name alone would scan the directory each
// time. Work-file names are the reader's own upper-case names.
std::string NativePath(const std::string& windows_path) {
    static std::string dir, mapped;
    const size_t cut = win::LastSeparator(windows_path);
    if (cut == std::string::npos) return win::MapPath(windows_path).string();
    const std::string d = windows_path.substr(0, cut);
    if (d != dir) {
        mapped = win::MapPath(d).string();
        dir = d;
    }
    return mapped + "/" + windows_path.substr(cut + 1);
}

}  // namespace

void DXFIN_LIMITS_SET(const dxfin_limits& limits) { LIMITS = limits; }
dxfin_limits DXFIN_LIMITS_GET() { return LIMITS; }

void BLOCK_BUDGET_INIT() { BUDGET = block_budget{}; }
int64_t BLOCK_FILES_WRITTEN() { return BUDGET.bytes; }
int64_t BLOCK_ENTITIES_WRITTEN() { return BUDGET.entities; }
void BLOCK_ENTITY_COPIED() { ++BUDGET.entities; }
bool INSERT_ENTITY_VISITED() { return ++BUDGET.visits > LIMITS.insert_visits; }
int64_t INSERT_VISITS() { return BUDGET.visits; }
int64_t INSERT_VISITS_BUDGET() { return LIMITS.insert_visits; }
int64_t BLOCK_FILES_BUDGET() {
    // A large file's share is held below the work folder's 2 GiB ceiling.
    constexpr int64_t CEILING = int64_t{2} << 30;
    const int64_t share = std::min(CEILING, std::max<int64_t>(R.FSIZE, 1) * LIMITS.block_bytes_per_byte);
    return std::max(LIMITS.block_bytes, share);
}
int64_t BLOCK_ENTITIES_BUDGET() { return LIMITS.block_entities; }

dxf_pair_note DXF_PAIR_NOTE(const dxf_pair& p) {
    dxf_pair_note n;
    if (p.code == "0") {
        if (p.value == "ENDBLK" || p.value == "ENDSEC") {
            n.what = dxf_pair_note::end;
        } else {
            n.what = dxf_pair_note::entity;
            n.kind = GET_ENTITY_KIND(p.value);
        }
        return n;
    }
    if (PARAM_REAL_GROUP(p.no)) {
        n.what = dxf_pair_note::real;
        n.number = DXF_REAL(p.value);
    }
    return n;
}

struct dxf_kept_file {
    std::string bytes;
    std::vector<dxf_pair> pairs;
    std::vector<dxf_pair_note> notes;  // one a pair
    enum { unread, read, unreadable } pairs_state = unread;
    // What the pairs take in memory, counted against BLOCK_KEEP_MAX.
    int64_t pairs_bytes = 0;
    int64_t Size() const { return static_cast<int64_t>(bytes.size()) + pairs_bytes; }
};

namespace {

// Work files kept in memory, by native path, and their total size.
struct kept_files {
    std::unordered_map<std::string, std::shared_ptr<dxf_kept_file>> by_path;
    int64_t bytes = 0;
};
kept_files KEPT;

// The kept file opened last, by its name as given: the INSERTs of one block
// open it again and again.
struct last_kept {
    std::string path;
    std::shared_ptr<dxf_kept_file> kept;
};
last_kept LAST;

// Memory of a string beyond its own object.
int64_t HeapBytes(const std::string& s) {
    return s.capacity() > 15 ? static_cast<int64_t>(s.capacity()) + 1 : 0;
}

// The pairs of a kept file by the reader's rules, once. A file whose pairs
// do not fit in what is left of BLOCK_KEEP_MAX, or whose lines fail (a line
// too long), keeps none: it is read line by line, which reports the failure.
void ReadKeptPairs(dxf_kept_file& k) {
    if (k.pairs_state != dxf_kept_file::unread) return;
    k.pairs_state = dxf_kept_file::unreadable;
    dxf_lines lines;
    lines.Use(&k.bytes);
    dxf_pair p;
    std::string code_line, value_line;
    int64_t cost = 0;
    const int64_t room = BLOCK_KEEP_MAX - KEPT.bytes;
    while (ReadPair([&lines](std::string& line) { return lines.Line(line); }, p, code_line, value_line)) {
        cost += static_cast<int64_t>(sizeof(dxf_pair) + sizeof(dxf_pair_note)) + HeapBytes(p.code) +
                HeapBytes(p.value);
        if (cost > room) break;
        k.pairs.push_back(p);
        k.notes.push_back(DXF_PAIR_NOTE(p));
    }
    if (cost > room || lines.error != 0) {
        std::vector<dxf_pair>().swap(k.pairs);
        std::vector<dxf_pair_note>().swap(k.notes);
        return;
    }
    k.pairs.shrink_to_fit();
    k.notes.shrink_to_fit();
    k.pairs_bytes = static_cast<int64_t>(k.pairs.capacity() * sizeof(dxf_pair) +
                                         k.notes.capacity() * sizeof(dxf_pair_note)) +
                    cost - static_cast<int64_t>(k.pairs.size() * (sizeof(dxf_pair) + sizeof(dxf_pair_note)));
    KEPT.bytes += k.pairs_bytes;
    k.pairs_state = dxf_kept_file::read;
}

// The whole of an open file when it is at most `room` bytes; false (and the
// file read from its start again) when it is larger; a read that fails is
// the source's error.
bool ReadAll(dxf_lines& in, int64_t room, std::string& out) {
    out.clear();
    for (;;) {
        const size_t have = out.size();
        out.resize(have + CHUNK);
        size_t got = 0;
        if (!in.file.Read(out.data() + have, CHUNK, got)) {
            in.error = LayerCode(ERROR_READ_FAULT);
            return false;
        }
        out.resize(have + got);
        if (got == 0) return true;
        if (static_cast<int64_t>(out.size()) > room) return false;
    }
}

}  // namespace

void BLOCK_FILE_FORGET(const std::string& path) {
    LAST = last_kept{};
    const auto it = KEPT.by_path.find(NativePath(path));
    if (it == KEPT.by_path.end()) return;
    KEPT.bytes -= it->second->Size();
    KEPT.by_path.erase(it);
}

void BLOCK_FILES_FORGET() {
    LAST = last_kept{};
    KEPT.by_path.clear();
    KEPT.bytes = 0;
}

bool block_file_in::Open(const std::string& path, bool keep) {
    Close();
    path_ = path;
    if (keep && LAST.kept && LAST.path == path) {
        kept_ = LAST.kept;
        lines_.Use(&kept_->bytes);
        return true;
    }
    const std::string native = NativePath(path);
    if (keep) {
        const auto it = KEPT.by_path.find(native);
        if (it != KEPT.by_path.end()) {
            kept_ = it->second;
            LAST = last_kept{path, kept_};
            lines_.Use(&kept_->bytes);
            return true;
        }
    }
    if (!lines_.file.Open(native, win::File::Mode::Read)) {
        DXFIN_IO_FAILED(-1, "ブロック作業ファイルを開けません。", path);
        return false;
    }
    if (keep) {
        auto whole = std::make_shared<dxf_kept_file>();
        if (ReadAll(lines_, BLOCK_KEEP_MAX - KEPT.bytes, whole->bytes)) {
            lines_.file.Close();
            KEPT.bytes += whole->Size();
            KEPT.by_path.emplace(native, whole);
            kept_ = std::move(whole);
            LAST = last_kept{path, kept_};
            lines_.Use(&kept_->bytes);
            return true;
        }
        if (lines_.error != 0) {
            LinesFailed(lines_, path, true);
            return false;
        }
        // Too large to keep: read as a stream from its start.
        if (!lines_.file.Open(native, win::File::Mode::Read)) {
            DXFIN_IO_FAILED(-1, "ブロック作業ファイルを開けません。", path);
            return false;
        }
    }
    return true;
}

bool block_file_in::Line(std::string& out) {
    if (lines_.Line(out)) return true;
    if (lines_.error != 0) LinesFailed(lines_, path_, true);
    return false;
}

bool block_file_in::Pair(dxf_pair& p, std::string* code_line, std::string* value_line) {
    // The pairs alone of a kept file, read from its start: from its kept pairs.
    if (!kept_pairs_ && kept_ && lines_.pos == 0 && code_line == nullptr && value_line == nullptr) UseKeptPairs();
    if (kept_pairs_ && code_line == nullptr && value_line == nullptr) {
        if (next_pair_ >= kept_->pairs.size()) return false;
        p = kept_->pairs[next_pair_++];
        return true;
    }
    if (kept_pairs_) {
        // Lines asked for after pairs: the lines go on after the last pair given.
        kept_pairs_ = false;
        lines_.Use(&kept_->bytes);
        dxf_pair skipped;
        std::string c, v;
        for (size_t i = 0; i < next_pair_; ++i)
            if (!ReadPair([this](std::string& line) { return lines_.Line(line); }, skipped, c, v)) break;
    }
    std::string c, v;
    return ReadPair([this](std::string& line) { return Line(line); }, p, code_line ? *code_line : c,
                    value_line ? *value_line : v);
}

void block_file_in::UseKeptPairs() {
    ReadKeptPairs(*kept_);
    kept_pairs_ = kept_->pairs_state == dxf_kept_file::read;
    kept_list_ = kept_pairs_ ? kept_->pairs.data() : nullptr;
    kept_notes_ = kept_pairs_ ? kept_->notes.data() : nullptr;
    kept_count_ = kept_pairs_ ? kept_->pairs.size() : 0;
}

bool block_file_in::PairSlow(const dxf_pair*& p, const dxf_pair_note*& note, dxf_pair& held) {
    if (!kept_pairs_ && kept_ && lines_.pos == 0) UseKeptPairs();
    if (kept_pairs_) {
        if (next_pair_ >= kept_->pairs.size()) return false;
        note = &kept_->notes[next_pair_];
        p = &kept_->pairs[next_pair_++];
        return true;
    }
    p = &held;
    note = nullptr;
    return Pair(held);
}

void block_file_in::Close() {
    lines_.Reset();
    lines_.Release();
    kept_.reset();
    next_pair_ = 0;
    kept_pairs_ = false;
    kept_list_ = nullptr;
    kept_notes_ = nullptr;
    kept_count_ = 0;
}

bool block_file_out::Open(const std::string& path) {
    if (file_.IsOpen()) Close();
    BLOCK_FILE_FORGET(path);
    buf_.clear();
    path_ = path;
    ok_ = file_.Open(NativePath(path), win::File::Mode::Create);
    if (!ok_) DXFIN_IO_FAILED(LayerCode(ERROR_WRITE_FAULT), "ブロック作業ファイルを作成できません。", path);
    return ok_;
}

void block_file_out::Line(std::string_view text) {
    if (!file_.IsOpen()) return;
    buf_.append(text);
    buf_.append("\r\n");
    BUDGET.bytes += static_cast<int64_t>(text.size()) + 2;
    if (buf_.size() >= CHUNK) Flush();
}

void block_file_out::Flush() {
    if (ok_ && !buf_.empty() && !file_.Write(buf_.data(), buf_.size())) {
        ok_ = false;
        DXFIN_IO_FAILED(LayerCode(ERROR_WRITE_FAULT), MSG_WORK_WRITE, path_);
    }
    buf_.clear();
}

bool block_file_out::Close() {
    if (!file_.IsOpen()) return ok_;
    Flush();
    if (!file_.Close() && ok_) {
        ok_ = false;
        DXFIN_IO_FAILED(LayerCode(ERROR_WRITE_FAULT), MSG_WORK_WRITE, path_);
    }
    return ok_;
}
