// The upper-case calls that open, save and close drafts and walk, read, write
// and delete their records. Header, layer, attribute and table calls are in
// api_tables.cpp.
#include <algorithm>
#include <cstring>

#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "win/files.h"

using draftdb::CursorOf;
using draftdb::Draft;
using draftdb::DraftOf;

namespace {

// Records are numbered 1..Count, and Count + 1 is the end position that DB_EOF and skipping past
// the last record give.
int32_t Count(const Draft& d) { return static_cast<int32_t>(d.records.size()); }

// While a write is open, the record being written is current, so DB_GET and DB_REST_RECORD see
// what DB_PUT appended. Any number outside 1..Count, the end position included, gives nullptr.
draftdb::Record* Current(Draft& d, const draftdb::Cursor& c) {
    int32_t n = c.writing ? c.write_rec : c.cur;
    if (n < 1 || n > Count(d)) return nullptr;
    return &d.records[n - 1];
}

// The move drops any open write, resets the read offset and past flag, and copies the number into
// prm_cb. n is not checked, so seeking to 0 or beyond the end leaves a cursor that DB_RTN reports
// as kEnd.
void MoveTo(DBCB& cb, int32_t n) {
    auto& c = CursorOf(cb);
    c.cur = n;
    c.off = 0;
    c.past = 0;
    c.writing = 0;
    cb.prm_cb.ID = n;
    cb.prm_cb.state = GET_PUT;
}

// The cursor lands on the record after the one written. Record 10 appended to a draft of 9 leaves
// it at 11, the end; a rewritten record 3 leaves it at 4.
void CloseWriting(DBCB& cb) {
    auto& c = CursorOf(cb);
    if (!c.writing) return;
    int32_t next = c.write_rec + 1;
    MoveTo(cb, next);
}

// Starts writing at the cursor: a new record at the end (also on a deleted
// record), the current record replaced when it is live.
draftdb::Record* BeginWrite(DBCB& cb, Draft& d) {
    auto& c = CursorOf(cb);
    // Every call during one write returns the same record, so successive DB_PUTs build it piece by
    // piece.
    if (c.writing) return &d.records[c.write_rec - 1];
    bool live = c.cur >= 1 && c.cur <= Count(d) && !d.records[c.cur - 1].deleted;
    if (live) {
        // A live record keeps its number. Its bytes are emptied, but its extended data stays.
        draftdb::ClearBytes(d.records[c.cur - 1]);
        c.write_rec = c.cur;
    } else {
        // On a deleted record or at the end, a new record is appended. With the cursor on deleted
        // record 4 of 10, the write goes to record 11 and record 4 stays deleted.
        d.records.emplace_back();
        c.write_rec = Count(d);
    }
    c.writing = 1;
    c.off = 0;
    c.past = 0;
    cb.prm_cb.ID = c.write_rec;
    cb.prm_cb.state = PUT_CALL;
    d.dirty = true;
    return &d.records[c.write_rec - 1];
}

int16_t ReadForm(DBCB& cb, shape_rec& rec, draftdb::Form form) {
    Draft* d = DraftOf(cb);
    if (!d) return draftdb::kNotOpen;
    auto& c = CursorOf(cb);
    draftdb::Record* r = Current(*d, c);
    // Nothing is readable when there is no current record, the record is deleted, or it has fewer
    // than the 2 bytes that hold the kind. The caller then gets a zeroed buffer and 1.
    if (!r || r->deleted || r->size < 2) {
        std::memset(&rec, 0, sizeof rec);
        return 1;
    }
    draftdb::StoredToForm(*d, r->bytes(), form, rec);
    int16_t pkd = 0;
    std::memcpy(&pkd, r->data, 2);
    // The offset is left past the fixed part, so DB_GET continues with what follows. A record
    // shorter than its fixed part leaves the offset at its end. The reading view sizes rasters
    // differently.
    c.off = static_cast<uint32_t>(std::min<size_t>(r->size, draftdb::StoredFixedSize(pkd, form == draftdb::Form::Reading)));
    c.past = 0;
    return 0;
}

int16_t WriteForm(DBCB& cb, const shape_rec& rec, draftdb::Form form) {
    Draft* d = DraftOf(cb);
    if (!d) return draftdb::kNotOpen;
    uint8_t stored[draftdb::kMaxStoredFixed];
    // Converting first registers the attribute ids the stored form needs.
    size_t n = draftdb::FormToStored(*d, rec, form, stored);
    auto& c = CursorOf(cb);
    // Closing an open write first makes each call its own record. After DB_EOF on 10 records, two
    // DB_WRITEs append records 11 and 12, because each close moves to the end again.
    if (c.writing) CloseWriting(cb);
    draftdb::Record* r = BeginWrite(cb, *d);
    draftdb::ClearBytes(*r);
    draftdb::AppendBytes(*d, *r, stored, n);
    // The write stays open, so following DB_PUT or DB_STR_WRITE calls append to this record.
    c.off = r->size;
    return 0;
}

}  // namespace

// Opens with create false, so no empty draft is made.
int16_t DB_OPEN_LONG(DBCB& cb, std::string_view path) { return draftdb::Open(cb, path, false); }

// Opens with create set, so an empty draft can be made; the length argument is not used.
int16_t DB_OPEN_LONG_LENGTH(DBCB& cb, std::string_view path, int32_t) { return draftdb::Open(cb, path, true); }

// Returns the path as the caller named it and writes the file even when nothing changed.
int16_t DB_SAVE_LONG(DBCB& cb, std::string* file_name) {
    Draft* d = DraftOf(cb);
    if (!d) return draftdb::kNotOpen;
    if (file_name) *file_name = d->path;
    return draftdb::Save(cb, true);
}

// Writes only when the draft changed; the number argument is not used.
int16_t DB_EXTABLE_SAVE(DBCB& cb, int16_t) { return draftdb::Save(cb, false); }

int16_t DB_CLOSE(DBCB& cb) { return draftdb::Close(cb); }

void DB_HEAD(DBCB& cb) {
    // Moves to record 1 even in an empty draft, where record 1 is already the end.
    if (DraftOf(cb)) MoveTo(cb, 1);
}

void DB_EOF(DBCB& cb) {
    if (Draft* d = DraftOf(cb)) MoveTo(cb, Count(*d) + 1);
}

void DB_SEEK(DBCB& cb, int32_t n) {
    if (DraftOf(cb)) MoveTo(cb, n);
}

int16_t DB_RTN(DBCB& cb, int32_t& n) {
    Draft* d = DraftOf(cb);
    if (!d) {
        n = 0;
        return draftdb::kEnd;
    }
    auto& c = CursorOf(cb);
    int16_t status;
    // An open write always answers kLive with its record number, whatever the read offset is.
    if (c.writing) {
        n = c.write_rec;
        status = draftdb::kLive;
    } else {
        n = c.cur;
        // The end is checked first, then deleted, then past, so a deleted record read past its end
        // still reports kDeleted.
        if (c.cur < 1 || c.cur > Count(*d)) status = draftdb::kEnd;
        else if (d->records[c.cur - 1].deleted) status = draftdb::kDeleted;
        else if (c.past) status = draftdb::kPastRecord;
        else status = draftdb::kLive;
    }
    // The answer is copied into the control block. With no draft open, rtn1 is left as it was.
    cb.prm_cb.rtn1 = static_cast<int8_t>(status);
    return status;
}

int16_t DB_RTN(DBCB& cb, int16_t& n) {
    int32_t wide = 0;
    int16_t r = DB_RTN(cb, wide);
    // Numbers outside the 16-bit range are clamped, so record 40000 reads as 32767.
    n = static_cast<int16_t>(std::clamp<int32_t>(wide, INT16_MIN, INT16_MAX));
    return r;
}

void DB_GET(DBCB& cb, void* buf, int32_t n) {
    if (n <= 0) return;
    auto* out = static_cast<uint8_t*>(buf);
    Draft* d = DraftOf(cb);
    if (!d) {
        std::memset(out, 0, static_cast<size_t>(n));
        return;
    }
    auto& c = CursorOf(cb);
    draftdb::Record* r = Current(*d, c);
    // With no current record, the buffer still reads as zeros and the read is marked past.
    if (!r) {
        std::memset(out, 0, static_cast<size_t>(n));
        c.past = 1;
        return;
    }
    // Reads from the cursor's offset and advances it. A 30-byte record at offset 24 with n = 10
    // copies 6 bytes and zeroes 4; the offset becomes 30 and past is set.
    size_t left = r->size > c.off ? r->size - c.off : 0;
    size_t take = std::min(left, static_cast<size_t>(n));
    if (take) std::memcpy(out, r->data + c.off, take);
    c.off += static_cast<uint32_t>(take);
    // What the record does not hold reads as zeros.
    if (take < static_cast<size_t>(n)) {
        std::memset(out + take, 0, static_cast<size_t>(n) - take);
        c.past = 1;
    }
}

void DB_REST_RECORD(DBCB& cb, int32_t& n) {
    n = 0;
    Draft* d = DraftOf(cb);
    if (!d) return;
    auto& c = CursorOf(cb);
    if (draftdb::Record* r = Current(*d, c); r && r->size > c.off)
        n = static_cast<int32_t>(std::min<uint32_t>(r->size - c.off, INT32_MAX));
}

void DB_REST_RECORD(DBCB& cb, int16_t& n) {
    int32_t wide = 0;
    DB_REST_RECORD(cb, wide);
    // The count is capped at 32767, not wrapped.
    n = static_cast<int16_t>(std::min<int32_t>(wide, INT16_MAX));
}

void DB_PUT(DBCB& cb, const void* buf, int32_t n) {
    Draft* d = DraftOf(cb);
    if (!d || n < 0) return;
    // The first call starts a write, replacing the current live record or appending one; later
    // calls append. n = 0 still starts the write and marks the draft changed, while a negative n
    // does nothing.
    draftdb::Record* r = BeginWrite(cb, *d);
    draftdb::AppendBytes(*d, *r, buf, static_cast<size_t>(n));
    // The offset follows the end of the record, so a DB_GET during the write reads zeros.
    CursorOf(cb).off = r->size;
}

void DB_SKP(DBCB& cb) {
    Draft* d = DraftOf(cb);
    if (!d) return;
    // An open write ends by moving past the written record, not past cur.
    auto& c = CursorOf(cb);
    // Skipping at the end stays at the end, so DB_RTN still gives count + 1.
    if (c.writing) CloseWriting(cb);
    else MoveTo(cb, std::min(c.cur + 1, Count(*d) + 1));
}

void CUT_SKP(DBCB& cb) { DB_SKP(cb); }

// The EX calls use the shape form, EX2 the reading view, and DB_WRITE the plain form.
int16_t DB_READ_EX(DBCB& cb, shape_rec& rec) { return ReadForm(cb, rec, draftdb::Form::Shape); }
int16_t DB_READ_EX2(DBCB& cb, shape_rec& rec) { return ReadForm(cb, rec, draftdb::Form::Reading); }
int16_t DB_WRITE_EX(DBCB& cb, const shape_rec& rec) { return WriteForm(cb, rec, draftdb::Form::Shape); }
int16_t DB_WRITE(DBCB& cb, const shape_rec& rec) { return WriteForm(cb, rec, draftdb::Form::Plain); }

void DB_STR_READ(DBCB& cb, std::string& text) {
    text.clear();
    Draft* d = DraftOf(cb);
    if (!d) return;
    draftdb::Record* r = Current(*d, CursorOf(cb));
    if (!r || r->size < 2) return;
    int16_t pkd = 0;
    std::memcpy(&pkd, r->data, 2);
    // Members carry their kind + 50, so % 50 lets member texts (57, 58) be read too. Any other
    // kind gives empty text.
    int16_t kind = static_cast<int16_t>(pkd % PKD_MEMBER_OFFSET);
    size_t len_at = kind == PKD_STRING ? offsetof(Symbol_rec, smblng)
                    : kind == PKD_CSTRING ? offsetof(cSymbol_rec, smblng) : 0;
    if (!len_at) return;
    size_t fixed = draftdb::StoredFixedSize(kind);
    if (r->size < fixed) return;
    int16_t len = 0;
    std::memcpy(&len, r->data + len_at, 2);
    // The stored count is used only as far as the record goes. A negative count reads nothing, and
    // a count larger than the bytes after the fixed part is cut to them.
    size_t n = std::min(static_cast<size_t>(std::max<int16_t>(len, 0)), r->size - fixed);
    text.assign(r->data + fixed, n);
    CursorOf(cb).off = static_cast<uint32_t>(fixed + n);
}

void DB_STR_WRITE(DBCB& cb, std::string_view text) {
    Draft* d = DraftOf(cb);
    if (!d) return;
    draftdb::Record* r = BeginWrite(cb, *d);
    // Text goes on the end of the record being written, after a fixed part put by DB_WRITE or
    // DB_PUT. The count is then reset to all bytes after the fixed part, so text written in pieces
    // is counted in total.
    draftdb::AppendBytes(*d, *r, text.data(), text.size());
    if (r->size >= 2) {
        int16_t pkd = 0;
        std::memcpy(&pkd, r->data, 2);
        int16_t kind = static_cast<int16_t>(pkd % PKD_MEMBER_OFFSET);
        size_t len_at = kind == PKD_STRING ? offsetof(Symbol_rec, smblng)
                        : kind == PKD_CSTRING ? offsetof(cSymbol_rec, smblng) : 0;
        size_t fixed = draftdb::StoredFixedSize(kind);
        // While the fixed part is still incomplete, nothing is rewritten.
        if (len_at && r->size >= fixed) {
            auto len = static_cast<int16_t>(std::min<size_t>(r->size - fixed, INT16_MAX));
            std::memcpy(r->data + len_at, &len, 2);
        }
    }
    CursorOf(cb).off = r->size;
}

int16_t DB_IDDEL(DBCB& cb, int32_t n) {
    Draft* d = DraftOf(cb);
    if (!d || n < 1 || n > Count(*d)) return 1;
    // The record is only flagged: its bytes stay, no record is renumbered and the cursor does not
    // move.
    d->records[n - 1].deleted = true;
    d->dirty = true;
    return 0;
}

int16_t REP_PRM_STATUS(DBCB& cb, int32_t n, int32_t& length, uint8_t& deleted, uint8_t& work, int16_t& kind,
                       int16_t& layer, int16_t& leaf) {
    Draft* d = DraftOf(cb);
    if (!d || n < 1 || n > Count(*d)) return 1;
    const auto& r = d->records[n - 1];
    length = static_cast<int32_t>(std::min<uint32_t>(r.size, INT32_MAX));
    deleted = r.deleted ? 1 : 0;
    work = r.work;
    int16_t head[3] = {0, 0, 0};
    // In a record shorter than six bytes the missing head values stay 0. kind is the raw value,
    // member offset included.
    if (r.size) std::memcpy(head, r.data, std::min<size_t>(r.size, sizeof head));
    kind = head[0];
    // Sets, blocks and other head-only kinds have no layer or leaf.
    int16_t k = static_cast<int16_t>(head[0] % PKD_MEMBER_OFFSET);
    // Layer and leaf are taken from the second and third int16 only for kinds that have them.
    bool has_layer = !(k == PKD_SETPRM || k == PKD_BLOCK || k == PKD_APAREA || k == PKD_HALTK || k == PKD_PSTOP ||
                       k == PKD_Other);
    layer = has_layer ? head[1] : 0;
    leaf = has_layer ? head[2] : 0;
    return 0;
}

int64_t DB_RECORDS_LENGTH(DBCB& cb, int32_t first, int32_t last) {
    Draft* d = DraftOf(cb);
    if (!d) return 0;
    // The range is cut to 1..Count, so first > last gives 0. Deleted records are counted; extended
    // data is not, since size covers only the stored bytes.
    first = std::max(first, 1);
    last = std::min(last, Count(*d));
    int64_t sum = 0;
    for (int32_t n = first; n <= last; ++n) sum += std::min<uint32_t>(d->records[n - 1].size, INT32_MAX);
    return sum;
}

int32_t DB_GET_PRIM_EXDATA(DBCB& cb, int32_t n, int16_t kind, void* buf, int32_t size) {
    Draft* d = DraftOf(cb);
    if (!d || n < 1 || n > Count(*d) || size <= 0) return 0;
    std::string_view v;
    if (!draftdb::FindExdata(*d, static_cast<size_t>(n - 1), kind, v)) return 0;
    // Returns the number of bytes copied, cut to the caller's size. It is also 0 when the record
    // has no entry of that kind.
    size_t take = std::min(v.size(), static_cast<size_t>(size));
    if (take) std::memcpy(buf, v.data(), take);
    return static_cast<int32_t>(take);
}

int16_t DB_PUT_PRIM_EXDATA(DBCB& cb, int32_t n, int16_t kind, const void* buf, int32_t size) {
    Draft* d = DraftOf(cb);
    if (!d || n < 1 || n > Count(*d) || size < 0) return 1;
    // size 0 gives an empty value, which drops the entry of that kind.
    std::string_view v(static_cast<const char*>(buf), static_cast<size_t>(size));
    if (!draftdb::PutExdata(*d, static_cast<size_t>(n - 1), kind, v)) return 1;
    d->dirty = true;
    return 0;
}

void DB_BLOCK_START(DBCB&) {}
void DB_BLOCK_END(DBCB&) {}

void DB_RESERVE(DBCB& cb, int32_t records, int64_t bytes) {
    Draft* d = DraftOf(cb);
    if (!d) return;
    // Room the system will not give is no failure: the draft grows as it
    // would have.
    try {
        // Counts are added to what the draft already holds, so 1000 records on a draft of 500
        // makes room for 1500.
        if (records > 0) d->records.reserve(d->records.size() + static_cast<size_t>(records));
        if (bytes > 0) d->store.Reserve(static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
    }
}
