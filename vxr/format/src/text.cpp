// Text helpers and SLN name tables shared by the VXR readers and writers.
#include "vxr/text.h"

#include <cstring>
#include <vector>

#include "dbcstext/dbcstext.h"
#include "drawing/textoutline.h"
#include "hostenv/hostenv.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

// Removes up to count bytes at pos, held to the string's end, and the move carries the NUL along.
// For example, "abcdef" with pos 2 and count 10 gives n = 4 and leaves "ab".
void DelStr(char* text, int pos, int count) {
    if (!text || pos < 0 || count <= 0) return;
    const size_t len = std::strlen(text);
    const size_t p = static_cast<size_t>(pos);
    if (p >= len) return;
    const size_t n = std::min(static_cast<size_t>(count), len - p);
    std::memmove(text + p, text + p + n, len - p - n + 1);
}

// Only the ASCII blank is removed, and the kept bytes are packed toward the front in place.
void CutSpace(char* text) {
    if (!text) return;
    char* out = text;
    for (const char* in = text; *in; ++in)
        if (*in != ' ') *out++ = *in;
    *out = '\0';
}

// The line needs room for one more byte and its NUL. When that room is missing it returns 0 and
// leaves the line unchanged.
int AddPrefixP(char* line, size_t size) {
    if (!line) return 0;
    const size_t len = std::strlen(line);
    if (len + 2 > size) return 0;
    std::memmove(line + 1, line, len + 1);
    line[0] = 'P';
    return 1;
}

// The converted text is cut at a character boundary so that it fits in size - 1 bytes plus its
// NUL. It returns 1 even for null or zero-size input.
int HanToZen(char* text, size_t size) {
    if (!text || size == 0) return 1;
    const size_t len = std::strlen(text);
    std::vector<char> work(len * 2 + 1);
    HANSTRTOZEN(text, work.data(), static_cast<int>(work.size()));
    const size_t cut = sjis::CutPoint(work.data(), size - 1);
    std::memcpy(text, work.data(), cut);
    text[cut] = '\0';
    return 1;
}

// Each two-byte character counts as wide and every other character as narrow. A null text gives 0
// and 0, and null outputs are skipped.
void CountZenHan(const char* text, int* wide, int* narrow) {
    int w = 0, n = 0;
    if (text) {
        const std::string_view s(text);
        for (size_t i = 0; i < s.size();) {
            const size_t l = sjis::CharLen(s, i);
            (l == 2 ? w : n) += 1;
            i += l;
        }
    }
    if (wide) *wide = w;
    if (narrow) *narrow = n;
}

// Output is never longer than what has been read, so writing in place cannot overwrite unread
// bytes. A lead byte that ends the text is dropped.
void ChgMojiGaiji(char* text, size_t length) {
    if (!text) return;
    size_t n = std::strlen(text), out = 0;
    for (size_t i = 0; i < n;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (!sjis::IsLead(lead)) {
            text[out++] = text[i++];
            continue;
        }
        if (i + 1 >= n) break;  // a lead byte without its second byte
        if (lead == 0xF0 && static_cast<unsigned char>(text[i + 1]) == 0xD6) {
            text[out++] = static_cast<char>(0x87);
            text[out++] = static_cast<char>(0x75);
        } else {
            text[out++] = text[i];
            text[out++] = text[i + 1];
        }
        i += 2;
    }
    text[out] = '\0';
    // If the result is longer than length, it is cut at a character boundary.
    if (out > length) text[sjis::CutPoint(std::string_view(text, out), length)] = '\0';
}

// Returns 1 only when it swapped the two values.
int SortPair(unsigned short& a, unsigned short& b) {
    if (a <= b) return 0;
    std::swap(a, b);
    return 1;
}

// Bit 0 takes precedence, and then bits 1 and 2 together, with bit 3 choosing 4 over 3. For
// example, 0x0E gives 4 and 0x02 gives 1.
int ArwFlgToYkind(uint8_t flag) {
    if (flag & 0x01) return 2;
    if ((flag & 0x06) == 0x06) return (flag & 0x08) ? 4 : 3;
    if (flag & 0x06) return 1;
    return 0;
}

int ArwFlgToLnMode(uint8_t flag) {
    // When bit 5 is clear the result is 1; otherwise bit 6 chooses 3 over 2.
    if (!(flag & 0x20)) return 1;
    return (flag & 0x40) ? 3 : 2;
}

namespace {
constexpr const char* kUndefined = "未定義";
}

// Every entry starts with the placeholder, so GetName returns it for any number the file does not
// name.
MakeTblc::MakeTblc() : table_(new char[kEntries][kEntryBytes]) {
    for (size_t i = 0; i < kEntries; ++i) std::strcpy(table_[i], kUndefined);
}

// When the name is null, the folder cannot be found or the file cannot be read, the placeholders
// stay.
MakeTblc::MakeTblc(const char* file_name) : MakeTblc() {
    char folder[MAX_PATH] = {};
    if (!file_name || XS_GETPATH(sizeof folder, folder, 13) <= 0) return;
    std::string bytes;
    if (win::ReadWholeFile(std::string(folder) + "\\" + file_name, bytes)) Read(bytes);
}

MakeTblc::~MakeTblc() = default;

// Only the low 8 bits of number are used, so 257 reads entry 1.
const char* MakeTblc::GetName(unsigned number) const { return table_[static_cast<uint8_t>(number)]; }

// Entry 0 and any index past the table give null.
const char* MakeTblc::Entry(size_t i) const { return i >= 1 && i < kEntries ? table_[i] : nullptr; }

void MakeTblc::Read(std::string_view bytes) {
    // A line counts when it is at least 2 bytes long and ends with LF; a line
    // longer than 127 bytes is taken as cut there.
    long a = 0, b = 0;
    // This starts true, so a REMARK line before any header is stored under key 0.
    bool valid = true;  // the selected position lies in the table
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t end = bytes.find('\n', pos);
        const size_t line_end = end == std::string_view::npos ? bytes.size() : end + 1;
        std::string_view piece = bytes.substr(pos, line_end - pos);
        pos = line_end;
        if (piece.size() > kEntryBytes - 1) {
            // A longer line counts as cut after its first 127 bytes; the
            // rest of it is not used.
            piece = piece.substr(0, kEntryBytes - 1);
        } else if (piece.size() < 2 || piece.back() != '\n') {
            continue;  // too short, or a last line without LF
        } else {
            piece.remove_suffix(1);
        }
        // A header such as "[3:4]" sets a to 3 and b to 4, which gives key 52. A part with no
        // digits gives 0, and digit runs stop growing past six digits so the value cannot
        // overflow.
        if (!piece.empty() && piece[0] == '[') {
            long digits = 0;
            bool any = false;
            for (char ch : piece.substr(1)) {
                if (ch >= '0' && ch <= '9') {
                    if (digits < 100000) digits = digits * 10 + (ch - '0');
                    any = true;
                } else if (ch == ':') {
                    a = any ? digits : 0;
                    digits = 0;
                    any = false;
                } else if (ch == ']') {
                    b = any ? digits : 0;
                    digits = 0;
                    any = false;
                } else if (ch == '[') {
                    digits = 0;
                    any = false;
                }
            }
            const long key = a * 16 + b;
            // A key past 255 makes every REMARK line ignored until the next header.
            valid = key >= 0 && key <= 255;
        } else if (piece.substr(0, 7) == "REMARK:" && valid) {
            const long key = a * 16 + b;
            const size_t q1 = piece.find('"');
            if (q1 == std::string_view::npos) continue;
            size_t q2 = piece.find('"', q1 + 1);
            if (q2 == std::string_view::npos) q2 = piece.size();
            const std::string_view name = piece.substr(q1 + 1, q2 - q1 - 1);
            const size_t n = sjis::CutPoint(name, kEntryBytes - 1);
            std::memcpy(table_[key + 1], name.data(), n);
            table_[key + 1][n] = '\0';
        }
    }
}

// Only a 34-byte record whose first two bytes read 101 is taken, and its index comes from byte 2.
bool SlnNameDatum(const std::vector<uint8_t>& data, int* index) {
    if (data.size() != 34) return false;
    uint16_t id = 0;
    std::memcpy(&id, data.data(), sizeof id);
    if (id != 101) return false;
    *index = data[2];
    return true;
}

// x is copied from bytes 0 to 7 and y from bytes 8 to 15, in host byte order.
bool SlnPointDatum(const std::vector<uint8_t>& data, PT* p) {
    if (data.size() != 16) return false;
    std::memcpy(&p->x, data.data(), sizeof p->x);
    std::memcpy(&p->y, data.data() + 8, sizeof p->y);
    return true;
}

std::string GetSlnFileName() {
    // Any value other than 1 or 2, including a missing entry, selects the default name.
    switch (XGETPRIVATEPROFILEINT("CadCmd", "SlnFile", 0)) {
        case 1:
            return "SDB500.SLN";
        case 2:
            return "SDB1000.SLN";
        default:
            return "SDB.SLN";
    }
}

bool CutCrLf(std::string& text) {
    bool cut = false;
    // At most two trailing CR or LF characters are removed, in any order. For example, "a\r\n"
    // becomes "a", and "a\n\n\n" becomes "a\n".
    for (int i = 0; i < 2 && !text.empty() && (text.back() == '\r' || text.back() == '\n'); ++i) {
        text.pop_back();
        cut = true;
    }
    return cut;
}

namespace {

uint8_t AlignOf(uint8_t ctrl) {
    // Bit 0 outranks bit 1 and bit 2 outranks bit 3, so at most one bit of each pair is kept. For
    // example, 0x03 gives 0x01.
    const uint8_t h = ctrl & 0x01 ? 1 : ctrl & 0x02 ? 2 : 0;
    const uint8_t v = ctrl & 0x04 ? 4 : ctrl & 0x08 ? 8 : 0;
    return static_cast<uint8_t>(h | v);
}

}  // namespace

int GeneStrPolygon(const std::string& text, const GENESTR& str, const PT& base, double height, double angle,
                   PT out[4]) {
    // The string's own width, spacing and alignment are used, with bit 4 of its control byte
    // passed on. The corners are written into out.
    const STRTYPE t(text, base, str.Width(), height, str.Space(), angle, 0.0, AlignOf(str.Ctrl()),
                    static_cast<uint8_t>(str.Ctrl() & 0x10), 1);
    return t.Polygon(out, 0.0);
}

int MeasStrPolygon(const std::string& text, const MEASSTR& str, const PT& base, double height, double angle,
                   PT out[4]) {
    // Measurement text always uses width 1 and no spacing.
    const STRTYPE t(text, base, 1.0, height, 0.0, angle, 0.0, AlignOf(str.Ctrl()), 0, 1);
    return t.Polygon(out, 0.0);
}
