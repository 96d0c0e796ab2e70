// The draft engine shared by both faces of the draft database: the in-memory
// draft, its process-wide table keyed by draft id, the cursor kept inside the
// caller's DBCB, the record-form conversions and the file format (FORMAT.md).
// The upper-case calls (draftdb.h) and the lower-case calls (draftreader) are
// thin layers over this; nothing here knows about either face's conventions.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "draftdb/records.h"

namespace draftdb {

// Size of the mode block in bytes.
constexpr int32_t kModeSize = 2048;

// Result codes of open, save and close.
enum Result : int16_t {
    kOk = 0,
    kNotFound = 1,     // the file does not exist or cannot be read
    kBroken = 2,       // the file is not a draft of ours or is damaged
    kWriteFailed = 3,  // the file could not be written; the old file is kept
    kNotOpen = 4,      // the DBCB names no open draft
    kTooMany = 5,      // no free draft id
};

// DB_RTN answers.
enum Status : int16_t { kLive = 0, kEnd = 1, kPastRecord = 2, kDeleted = 3 };

#pragma pack(push, 1)
// Attribute value sets; equal sets share one id.
struct PntAttr { int16_t pen; };
struct LineAttr {
    int16_t pen, kind;
    uint8_t segcnt;
    float segs[10];
    int16_t namNo;
    double r[6];
    char name[256];
};
struct ArrowAttr { int16_t kind, pos; double size; };
struct SymbAttr {
    int16_t pen, font;
    double height, ratio, slant;
    uint8_t bpnt;
    double spacing;
    uint8_t italic, bold, underline;
};
struct MarkAttr { int16_t pen, mark; double size; };
struct FaceAttr { int16_t colour, pattern; };
#pragma pack(pop)

// One table of value sets; ids start at 1.
class AttrTable {
public:
    int16_t Intern(const void* value, size_t size);
    // The value of an id, or nullptr.
    const std::string* Get(int16_t id) const;
    size_t size() const { return values_.size(); }
    const std::vector<std::string>& values() const { return values_; }
    void Clear();

private:
    std::vector<std::string> values_;
    std::unordered_map<std::string, int16_t> index_;
};

struct Record {
    std::string bytes;
    bool deleted = false;
    uint8_t work = 0;
    std::map<int16_t, std::string> exdata;
};

struct Layer {
    std::string name;
    int16_t colour = 1, group = 0, kei = 0;
    lay_trans trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    bool display = true;
};

struct Font {
    int16_t hankaku = 1;
    std::string name1, name2;
};

struct BackImage {
    std::string path;
    int32_t dx = 0, dy = 0;
    uint8_t mono = 0, R = 0, G = 0, B = 0;
};

enum AttrKind { kPnt, kLine, kArrow, kSymb, kMark, kFace, kAttrKinds };

struct Draft {
    std::string path;  // as the caller named it (Windows form)
    uint32_t generation = 0;
    bool dirty = false;
    // header
    std::string sysnam, pname, selnam;
    std::map<int16_t, std::string> gnames;  // layer group names
    std::map<int16_t, std::string> names;   // name table (block names)
    std::array<double, 4> pframe{0, 0, 0, 0}, psize{0, 0, 0, 0};
    int16_t version = 0, zuban = 1;
    std::array<uint8_t, kModeSize> mode{};
    std::map<int16_t, vfield_rec> leaves;
    std::map<int16_t, Layer> layers;
    std::array<AttrTable, kAttrKinds> attrs;
    std::array<DB_RGBX, EX_MAX_COLOR> colours{};
    std::array<bool, EX_MAX_COLOR> colour_set{};
    std::array<DB_RGBX, EX_MAX_COLOR> fills{};
    std::array<bool, EX_MAX_COLOR> fill_set{};
    std::vector<std::pair<float, uint8_t>> widths;  // width numbers 1..16
    std::map<int16_t, Font> fonts;                  // fonts the draft registered
    BackImage back;
    int16_t past_images = 0;
    std::vector<Record> records;  // record n is records[n - 1]
};

// ---- table and cursor -------------------------------------------------------
// The cursor lives in the DBCB's reserved task bytes, so a copied DBCB is an
// independent cursor on the same draft.
#pragma pack(push, 1)
struct Cursor {
    uint32_t magic;
    uint32_t generation;
    int32_t cur;        // current record number; count + 1 is the end
    uint32_t off;       // read offset in the current record
    uint8_t past;       // the last read ran past the record's end
    uint8_t writing;    // a record is being written
    int32_t write_rec;  // the record being written
    int32_t parts_rec;  // parts walk: the block record, its member index
    int32_t parts_idx;
    int32_t member;     // the member record last returned and its read offset
    uint32_t member_off;
};
#pragma pack(pop)
static_assert(sizeof(Cursor) <= sizeof(DB_TCB::YOBI));

Cursor& CursorOf(DBCB& cb);
// The open draft the DBCB names, or nullptr.
Draft* DraftOf(DBCB& cb);
// Opens a draft file; creates an empty draft when create is true.
Result Open(DBCB& cb, std::string_view path, bool create);
// Writes the draft to its file (only when changed, unless force).
Result Save(DBCB& cb, bool force);
Result Close(DBCB& cb);

// ---- file format ------------------------------------------------------------
std::string Serialize(const Draft& d);
bool Deserialize(std::string_view bytes, Draft& d);

// ---- record forms -----------------------------------------------------------
// Size of the fixed part of a stored record of this kind (kind taken mod 50);
// `reading_view` gives the size the reading view uses for rasters.
size_t StoredFixedSize(int16_t kind, bool reading_view = false);
enum class Form { Shape, Plain, Reading };
// Converts the fixed part of a stored record to a shape, plain or reading
// form; returns the bytes written to out (at most sizeof(shape_rec)).
size_t StoredToForm(Draft& d, std::string_view stored, Form form, shape_rec& out);
// Converts a shape or plain record to the stored fixed part, registering the
// attribute ids it needs.
std::string FormToStored(Draft& d, const shape_rec& in, Form form);

// Values of attribute ids (zeroed when the id is unknown).
PntAttr GetPnt(const Draft& d, int16_t id);
LineAttr GetLine(const Draft& d, int16_t id);
ArrowAttr GetArrow(const Draft& d, int16_t id);
SymbAttr GetSymb(const Draft& d, int16_t id);
MarkAttr GetMark(const Draft& d, int16_t id);
FaceAttr GetFace(const Draft& d, int16_t id);
int16_t Intern(Draft& d, AttrKind k, const void* value, size_t size);
template <typename T>
int16_t Intern(Draft& d, AttrKind k, const T& v) { return Intern(d, k, &v, sizeof v); }

// Fixed text fields: s cut or padded with blanks to n bytes (a double-byte
// character is never split; the cut character's bytes become blanks).
std::string FixedText(std::string_view s, size_t n);

}  // namespace draftdb
