// The draft engine shared by both faces of the draft database: the in-memory
// draft, its process-wide table keyed by draft id, the cursor kept inside the
// caller's DBCB, the record-form conversions and the file format (FORMAT.md).
// The upper-case calls (draftdb.h) and the lower-case calls (draftreader) are
// thin layers over this; nothing here knows about either face's conventions.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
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
    // Interns a value that `key` alone determines (the caller makes it so),
    // and keeps the key with its id; Keyed gives that id for an equal key
    // (0 for another), so the value need not be made again.
    int16_t InternKeyed(std::string_view key, const void* value, size_t size);
    int16_t Keyed(std::string_view key) const { return keyed_id_ > 0 && key == keyed_ ? keyed_id_ : 0; }
    // The value of an id, or nullptr.
    const std::string* Get(int16_t id) const;
    size_t size() const { return values_.size(); }
    const std::vector<std::string>& values() const { return values_; }
    void Clear();

private:
    // Looked up by the value's bytes without building a key string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::string> values_;
    std::unordered_map<std::string, int16_t, Hash, std::equal_to<>> index_;
    // Ids interned lately: records written together mostly share a few value
    // sets, and comparing with them is cheaper than hashing the value.
    std::array<int16_t, 8> recent_{};
    uint8_t next_recent_ = 0;
    // The key and id of the last InternKeyed.
    std::string keyed_;
    int16_t keyed_id_ = 0;
};

// Memory for large blocks (the draft file, the record bytes, the record
// table) is mapped from the system in whole huge pages and advised for them:
// filling it then takes one page fault per 2 MB instead of one per 4 KB,
// which for a draft of a million records is most of the time spent.
void* BigAlloc(size_t n);
void BigFree(void* p, size_t n) noexcept;
// Below this size a block comes from the ordinary heap.
constexpr size_t kBigBlock = 1 << 20;
void* BlockAlloc(size_t n);
void BlockFree(void* p, size_t n) noexcept;

// The bytes of a draft's records: the file the draft was read from, then
// chunks of growing size for what is written since. A block never moves once
// placed, so records keep plain pointers into the store; space given up by a
// rewritten record stays unused until the draft is closed.
class ByteStore {
public:
    ByteStore() = default;
    ~ByteStore();
    ByteStore(const ByteStore&) = delete;
    ByteStore& operator=(const ByteStore&) = delete;
    // Keeps the bytes of a file read whole; records may point into them.
    std::string_view Adopt(std::string&& file);
    // Room for a file of n bytes to be read into, then the bytes read.
    char* FileRoom(size_t n);
    std::string_view FileRead(size_t n);
    // Room for n bytes.
    char* Alloc(size_t n);
    // Room for n more bytes in the current chunk, a new chunk of at least n
    // bytes taken now when the current one has less left.
    void Reserve(size_t n);
    // Grows the block [p, p + size) by n bytes in place when it is the block
    // placed last and its chunk has room; false when it cannot.
    bool ExtendLast(const char* p, size_t size, size_t n);

private:
    struct Chunk {
        char* p;
        size_t size;
    };
    void NewChunk(size_t at_least);
    static Chunk Get(size_t n);
    static void Put(Chunk c) noexcept;
    std::string file_;
    Chunk file_block_{nullptr, 0};
    std::vector<Chunk> chunks_;
    char* last_ = nullptr;  // the block placed last
    char* next_ = nullptr;  // free room of the current chunk
    size_t left_ = 0;
    size_t chunk_size_ = 0;
};

// One record: its stored bytes in the draft's store and its flags. Its
// extended data, which few records have, follows the bytes in the store in
// the file's own form (uint16 count, then per entry kind int16, uint32
// length and the bytes, kinds ascending), so a record read from a file keeps
// pointing into the file's bytes and is written back as it is.
struct Record {
    char* data = nullptr;
    uint32_t size = 0;
    bool deleted = false;
    uint8_t work = 0;
    bool has_exdata = false;  // extended data follows at data + size
    // A record moved to grow gets a block of 2^room bytes (0: no room known),
    // so one written in many pieces between other writes moves a few times only.
    uint8_t room = 0;
    std::string_view bytes() const { return {data, size}; }
};
static_assert(sizeof(Record) == 16);

// The records of a draft in blocks of a fixed count, so a growing draft never
// copies its table and the table takes only the memory its records need.
class RecordTable {
public:
    RecordTable() = default;
    ~RecordTable();
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;
    size_t size() const { return size_; }
    Record& operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
    const Record& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    Record& emplace_back();
    // Grows to n records, the new ones empty.
    void resize(size_t n);
    // Room for n records in all without growing step by step (the first
    // block only: later blocks are whole from the start).
    void reserve(size_t n);
    void clear();

private:
    // Moves the first block into one of cap records.
    void GrowFirst(size_t cap);
    static constexpr size_t kShift = 17;  // 2 MB of records a block
    static constexpr size_t kBlock = size_t{1} << kShift;
    static constexpr size_t kMask = kBlock - 1;
    std::vector<Record*> blocks_;
    size_t size_ = 0;
    size_t first_capacity_ = 0;  // the first block grows until it is whole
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
// What tells registered fonts apart: the half-width flag and both names.
using FontKey = std::tuple<int16_t, std::string, std::string>;

struct BackImage {
    std::string path;
    int32_t dx = 0, dy = 0;
    uint8_t mono = 0, R = 0, G = 0, B = 0;
};

// A layer transform with its scales and the cosine and sine of its angle,
// as last worked out for the point conversions.
struct TransformMemo {
    bool set = false;
    lay_trans t{};
    double sx = 1, sy = 1, cos = 1, sin = 0;
};

enum AttrKind { kPnt, kLine, kArrow, kSymb, kMark, kFace, kAttrKinds };

struct Draft {
    Draft() = default;
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;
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
    std::map<FontKey, int16_t> font_numbers;        // the lowest number of each font
    BackImage back;
    int16_t past_images = 0;
    TransformMemo transform_memo;  // the transform the point conversions used last
    RecordTable records;           // record n is records[n - 1]
    ByteStore store;              // the bytes the records point to
};

// ---- records ------------------------------------------------------------------
// Appends n bytes to a record's stored bytes; false (nothing appended) past
// the 4 GB a record can hold.
bool AppendBytes(Draft& d, Record& r, const void* src, size_t n);
// Empties a record's stored bytes; its extended data stays.
void ClearBytes(Record& r);
// Size of the extended data that follows a record's bytes (0: none).
size_t ExdataFormSize(const char* ex);
inline size_t ExdataSize(const Record& r) { return r.has_exdata ? ExdataFormSize(r.data + r.size) : 0; }
// The extended data of record index i (record i + 1), kinds ascending.
std::vector<std::pair<int16_t, std::string_view>> ExdataOf(const Draft& d, size_t i);
// The extended data of one kind; false when the record has none of it.
bool FindExdata(const Draft& d, size_t i, int16_t kind, std::string_view& value);
// Sets (or with an empty value, drops) the extended data of one kind; false
// when the record would hold more entries than the file can count.
bool PutExdata(Draft& d, size_t i, int16_t kind, std::string_view value);
// Replaces all extended data of a record (kinds ascending, each once).
bool SetExdata(Draft& d, size_t i, const std::vector<std::pair<int16_t, std::string_view>>& entries);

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
    int32_t fill_rec;   // hatched-area walk: the hatched area, the area being walked
    int32_t area_rec;   // (its paint area or one of its holes) and its member index
    int32_t area_idx;
};
#pragma pack(pop)
static_assert(sizeof(Cursor) <= sizeof(DB_TCB::YOBI));

inline Cursor& CursorOf(DBCB& cb) { return *reinterpret_cast<Cursor*>(cb.db_TCB.YOBI); }
// The open draft the DBCB names, or nullptr.
Draft* DraftOf(DBCB& cb);
// Opens a draft file; creates an empty draft when create is true.
Result Open(DBCB& cb, std::string_view path, bool create);
// Writes the draft to its file (only when changed, unless force).
Result Save(DBCB& cb, bool force);
Result Close(DBCB& cb);

// ---- file format ------------------------------------------------------------
std::string Serialize(const Draft& d);
// Writes the draft to its file, as Serialize gives it, through a temporary file.
bool WriteDraftFile(const Draft& d, std::string_view path);
// Reads a draft; the owning form keeps the bytes and points the records into them.
bool Deserialize(std::string_view bytes, Draft& d);
bool Deserialize(std::string&& bytes, Draft& d);
// Reads a draft file into an empty draft: kOk, kNotFound or kBroken.
Result ReadDraft(std::string_view path, Draft& d);

// ---- record forms -----------------------------------------------------------
// Size of the fixed part of a stored record of this kind (kind taken mod 50);
// `reading_view` gives the size the reading view uses for rasters.
size_t StoredFixedSize(int16_t kind, bool reading_view = false);
enum class Form { Shape, Plain, Reading };
// Converts the fixed part of a stored record to a shape, plain or reading
// form; returns the bytes written to out (at most sizeof(shape_rec)).
size_t StoredToForm(Draft& d, std::string_view stored, Form form, shape_rec& out);
// Converts a shape or plain record to the stored fixed part, registering the
// attribute ids it needs; returns the bytes written to out.
constexpr size_t kMaxStoredFixed = 128;
size_t FormToStored(Draft& d, const shape_rec& in, Form form, uint8_t (&out)[kMaxStoredFixed]);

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
