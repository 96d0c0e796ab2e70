// The draft reader's lower-case calls, each a thin layer over the draft
// database's engine and its upper-case calls; the parts walk keeps its state
// in the handle block like every other cursor. It writes nothing.
#include "draftreader/draftreader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "arrowshapes/arrowshapes.h"

namespace {

// Strips trailing blanks and NULs, the padding of fixed name fields: "LAYER001  " becomes
// "LAYER001", and an all-blank field becomes empty.
std::string TrimBlanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Lays the transform out in the order the header promises (x0, y0, SXF, SYF, A, SXR, SYR, dx, dy),
// so system[2] is SXF.
void System(const lay_trans& t, double system[9]) {
    const double v[9] = {t.x0, t.y0, t.SXF, t.SYF, t.A, t.SXR, t.SYR, t.dx, t.dy};
    std::memcpy(system, v, sizeof v);
}

// The block record `id` with the member numbers listed after it, or nullptr.
const draftdb::Record* Block(const draftdb::Draft& d, int32_t id) {
    // Numbers are 1-based. A deleted record, or one too short to hold the block head, is not a
    // block.
    if (id < 1 || id > static_cast<int32_t>(d.records.size())) return nullptr;
    const auto& r = d.records[id - 1];
    if (r.deleted || r.size < sizeof(block_rec)) return nullptr;
    int16_t pkd = 0;
    std::memcpy(&pkd, r.data, 2);
    // The kind is compared modulo PKD_MEMBER_OFFSET, so a block stored with the member offset
    // added still counts as a block.
    return pkd % PKD_MEMBER_OFFSET == PKD_BLOCK ? &r : nullptr;
}

// The member numbers are 4-byte integers after the block head. A block of sizeof(block_rec) + 8
// bytes lists (8) / 4 = 2 members. A null block counts 0, which is how an unstarted walk reports
// no members.
int32_t MemberCount(const draftdb::Record* block) {
    return block ? static_cast<int32_t>((block->size - sizeof(block_rec)) / 4) : 0;
}

// Reads member i (from 0) with memcpy because the list need not be aligned. The caller keeps i
// below MemberCount.
int32_t Member(const draftdb::Record& block, int32_t i) {
    int32_t m = 0;
    std::memcpy(&m, block.data + sizeof(block_rec) + 4 * static_cast<size_t>(i), 4);
    return m;
}

}  // namespace

// mode and share are ignored; only the path reaches the engine.
int16_t db_open_ex(DBCB& h, std::string_view path, int16_t, int16_t) { return DB_OPEN_LONG(h, path); }

int16_t db_close(DBCB& h) { return DB_CLOSE(h); }

void get_pframe(DBCB& h, double& left, double& bottom, double& right, double& top) {
    GET_PFRAME(h, left, bottom, right, top);
}

// Turns the engine's success flag into the header's 0 (read) or 1 (outside the 2,048-byte block).
int16_t get_mode_inf(DBCB& h, int32_t offset, void* buf, int32_t n) { return GET_MODE_INF(h, offset, buf, n) ? 0 : 1; }

void max_layer(DBCB& h, int16_t& n) { MAX_LAYER(h, n); }

void db_get_max_exlayer(DBCB& h, int32_t& n) { MAX_EXLAYER(h, n); }

void rep_layer_ex(DBCB& h, int32_t layer, std::string& name, int16_t& colour, int16_t& group, int16_t& kind,
                  double system[9], int16_t& display, int16_t& absent) {
    // Set first so that every early return below reports the layer as absent.
    absent = 1;
    // A number outside the 16-bit range cannot be passed to REP_LAYER_EX and comes back absent
    // without asking the engine.
    if (layer < INT16_MIN || layer > INT16_MAX) return;
    lay_trans t{};
    // Starts at 1, so the layer counts as absent unless REP_LAYER_EX sets it to 0.
    int16_t rtn = 1;
    std::string n;
    REP_LAYER_EX(h, static_cast<int16_t>(layer), n, colour, group, kind, t, rtn);
    if (rtn != 0) return;
    name = TrimBlanks(n);
    System(t, system);
    display = GET_LAY_DISP(h, static_cast<int16_t>(layer)) ? 1 : 0;
    absent = 0;
}

int16_t db_get_exlayer(DBCB& h, int32_t layer, std::string& name, int16_t& group, int16_t& kind, double system[9],
                       std::string& comment, int16_t& colour, int16_t& reserved, int16_t& display) {
    // The extended layer is read through rep_layer_ex with its 32-bit number. A number above
    // INT16_MAX therefore always returns 1.
    int16_t absent = 1;
    rep_layer_ex(h, layer, name, colour, group, kind, system, display, absent);
    if (absent) return 1;
    comment.clear();
    reserved = 0;
    return 0;
}

bool get_gname_ex(DBCB& h, int16_t group, std::string& name) {
    std::string n;
    if (!GET_GNAME_EX(h, group, n)) return false;
    name = TrimBlanks(n);
    return true;
}

void db_eof(DBCB& h) { DB_EOF(h); }
void db_seek(DBCB& h, int32_t n) { DB_SEEK(h, n); }
int32_t db_rtn(DBCB& h, int32_t& number) { return DB_RTN(h, number); }
// Texts and circled texts: the rest of the record starts at the 16-bit text
// length, so that readers take a counted text from it.
namespace {
bool IsCountedTextKind(int16_t pkd) {
    int k = pkd % PKD_MEMBER_OFFSET;
    return k == PKD_STRING || k == PKD_CSTRING;
}
}  // namespace

// For texts and circled texts, DB_READ_EX2 leaves the position just past the 16-bit text length.
// The step below moves it back 2 bytes so the rest begins with that length; the test sees rest =
// wrest + 2. The position is moved only when it sits exactly at the stored fixed size.
int16_t db_read_ex2(DBCB& h, shape_rec& buf) {
    int16_t r = DB_READ_EX2(h, buf);
    if (r == 0 && IsCountedTextKind(buf.prm_kind)) {
        auto& c = draftdb::CursorOf(h);
        if (c.off >= 2 && c.off == draftdb::StoredFixedSize(buf.prm_kind)) c.off -= 2;
    }
    return r;
}
void db_rest_record(DBCB& h, int32_t& n) { DB_REST_RECORD(h, n); }
void db_get(DBCB& h, void* buf, int32_t n) { DB_GET(h, buf, n); }

int16_t db_get_parts_headr(DBCB& h, int32_t id, std::string& name, double& x, double& y, double& w, double& hgt) {
    draftdb::Draft* d = draftdb::DraftOf(h);
    // Rejects a missing draft, an id outside 1..count, a deleted or short record, and any kind
    // other than a block (modulo PKD_MEMBER_OFFSET), all with 1.
    if (!d || id < 1 || id > static_cast<int32_t>(d->records.size())) return 1;
    const auto& r = d->records[id - 1];
    block_rec b{};
    if (r.deleted || r.size < sizeof b) return 1;
    std::memcpy(&b, r.data, sizeof b);
    if (b.pkd % PKD_MEMBER_OFFSET != PKD_BLOCK) return 1;
    std::string n;
    // A name number that does not resolve gives an empty name, and the call still returns 0.
    name = DB_GET_NAME_EX(h, b.namNo, n) ? TrimBlanks(n) : std::string();
    x = b.rx, y = b.ry, w = b.rw, hgt = b.rh;
    return 0;
}

// Validates id through db_get_parts_headr, whose outputs are discarded. It then resets the parts
// cursor in the handle, so the first db_get_parts_prm reads member 0. member and member_off are
// cleared so the data calls give nothing until a member is delivered.
int16_t db_get_parts_prm_start(DBCB& h, int32_t id) {
    draftdb::Draft* d = draftdb::DraftOf(h);
    if (!d) return 1;
    std::string name;
    double x, y, w, hg;
    if (db_get_parts_headr(h, id, name, x, y, w, hg) != 0) return 1;
    auto& c = draftdb::CursorOf(h);
    c.parts_rec = id;
    c.parts_idx = 0;
    c.member = 0;
    c.member_off = 0;
    return 0;
}

int32_t db_get_parts_prm_count(DBCB& h) {
    draftdb::Draft* d = draftdb::DraftOf(h);
    // Re-reads the block each time. With no walk started, parts_rec is 0 and the count is 0.
    return d ? MemberCount(Block(*d, draftdb::CursorOf(h).parts_rec)) : 0;
}

namespace {

// The next member of block `block` (index `idx`, advanced) in the reading
// view, made the member whose rest the data calls read: 0 delivered, 1
// missing or deleted, 2 at the end.
int16_t NextMember(draftdb::Draft& d, draftdb::Cursor& c, int32_t block_id, int32_t& idx, shape_rec& buf,
                   int32_t& record) {
    // The block is looked up again on every call. If it cannot be found, MemberCount is 0 and the
    // walk is at its end (2).
    const draftdb::Record* block = Block(d, block_id);
    if (idx < 0 || idx >= MemberCount(block)) return 2;
    record = Member(*block, idx++);
    // Cleared before the member is checked, so after a missing or deleted member (1) the data
    // calls return nothing rather than the previous member's rest.
    c.member = 0;
    c.member_off = 0;
    if (record < 1 || record > static_cast<int32_t>(d.records.size())) return 1;
    const auto& r = d.records[record - 1];
    if (r.deleted || r.size < 2) return 1;
    // Converts the stored record into the reading-view layout in buf, as db_read_ex2 does for
    // top-level records.
    draftdb::StoredToForm(d, r.bytes(), draftdb::Form::Reading, buf);
    int16_t pkd = 0;
    std::memcpy(&pkd, r.data, 2);
    c.member = record;
    // The rest starts after the member's fixed part, capped at the record's size so it never lies
    // past the end.
    c.member_off = static_cast<uint32_t>(std::min<size_t>(r.size, draftdb::StoredFixedSize(pkd, true)));
    // Same 2-byte step back as db_read_ex2, so a member text's rest also starts at its 16-bit
    // length.
    if (IsCountedTextKind(pkd) && c.member_off >= 2 && c.member_off == draftdb::StoredFixedSize(pkd)) c.member_off -= 2;
    return 0;
}

}  // namespace

int16_t db_get_parts_prm(DBCB& h, shape_rec& buf, int32_t& record) {
    draftdb::Draft* d = draftdb::DraftOf(h);
    // Without a draft the walk is simply at its end.
    if (!d) return 2;
    auto& c = draftdb::CursorOf(h);
    return NextMember(*d, c, c.parts_rec, c.parts_idx, buf, record);
}

// Clears the parts cursor. Later count and data calls then see no block and no member.
void db_get_parts_prm_end(DBCB& h) {
    if (!draftdb::DraftOf(h)) return;
    auto& c = draftdb::CursorOf(h);
    c.parts_rec = c.parts_idx = c.member = 0;
    c.member_off = 0;
}

void db_get_parts_prm_data_size(DBCB& h, int32_t& n) {
    n = 0;
    draftdb::Draft* d = draftdb::DraftOf(h);
    if (!d) return;
    auto& c = draftdb::CursorOf(h);
    if (c.member < 1 || c.member > static_cast<int32_t>(d->records.size())) return;
    auto bytes = d->records[c.member - 1].bytes();
    // The bytes of the last delivered member beyond member_off, capped at INT32_MAX. A 60-byte
    // record read up to 52 gives 8. A member whose fixed part fills the record gives 0.
    n = bytes.size() > c.member_off ? static_cast<int32_t>(std::min<size_t>(bytes.size() - c.member_off, INT32_MAX)) : 0;
}

void db_get_parts_prm_data(DBCB& h, void* buf, int32_t n) {
    if (n <= 0) return;
    // Zero-filled first, so bytes beyond the rest, or a call with no current member, leave zeros.
    std::memset(buf, 0, static_cast<size_t>(n));
    draftdb::Draft* d = draftdb::DraftOf(h);
    if (!d) return;
    auto& c = draftdb::CursorOf(h);
    if (c.member < 1 || c.member > static_cast<int32_t>(d->records.size())) return;
    auto bytes = d->records[c.member - 1].bytes();
    size_t left = bytes.size() > c.member_off ? bytes.size() - c.member_off : 0;
    size_t take = std::min(left, static_cast<size_t>(n));
    if (take) std::memcpy(buf, bytes.data() + c.member_off, take);
    // Advances by what was copied, so successive calls read on. With 8 bytes left and n = 12, the
    // first 8 bytes are filled, the last 4 stay 0, and member_off grows by 8.
    c.member_off += static_cast<uint32_t>(take);
}

bool db_get_peninfo(DBCB& h, int16_t pen, int16_t& width_index, int16_t& colour) {
    return DB_GET_PENINFO(h, pen, width_index, colour);
}

bool db_get_colorinfo(DBCB& h, int16_t colour, uint8_t rgb[3]) {
    DB_RGBX c{};
    if (!DB_GET_COLORINFO(h, colour, c)) return false;
    // rgb is written only on success. The engine's fourth component is dropped.
    rgb[0] = c.R, rgb[1] = c.G, rgb[2] = c.B;
    return true;
}

int16_t db_get_paint_color(DBCB& h, int16_t paint, uint8_t rgb[3]) {
    DB_RGBX c{};
    if (!DB_GET_FILLCLRINFO(h, paint, c)) return 0;
    rgb[0] = c.R, rgb[1] = c.G, rgb[2] = c.B;
    return 1;
}

bool db_get_lwidthinfo(DBCB& h, int16_t index, float& width) {
    uint8_t pixel = 0;
    // The engine's pixel width is read but not returned.
    return DB_GET_LWIDTHINFO(h, index, width, pixel);
}

int16_t db_getqobfontinfomation(DBCB& h, int16_t font, int16_t& type, int16_t& other, std::string& face) {
    std::string n1, n2;
    int16_t err = 1;
    // n1 is discarded; n2 is the face name.
    DB_GETQOBFONTINFOMATION(h, font, type, n1, n2, err);
    other = 0;
    // An empty face counts as not found even when err is 0. face is left untouched in that case.
    // other is always 0.
    if (err != 0 || n2.empty()) return 0;
    face = n2;
    return 1;
}

int32_t db_get_prim_exdata(DBCB& h, int32_t record, int16_t kind, void* out, int32_t size) {
    return DB_GET_PRIM_EXDATA(h, record, kind, out, size);
}

int16_t db_get_text_slant(DBCB& h, int32_t record, double& slant) {
    slant = 0;
    draftdb::Draft* d = draftdb::DraftOf(h);
    if (!d || record < 1 || record > static_cast<int32_t>(d->records.size())) return 1;
    const auto& r = d->records[record - 1];
    int16_t pkd = 0, id = 0;
    // Needs at least 8 bytes: the kind at 0 and the text attribute id at 6.
    if (r.deleted || r.size < 8) return 1;
    std::memcpy(&pkd, r.data, 2);
    // Only plain texts (PKD_STRING) qualify. A circled text returns 1 with slant 0.
    if (pkd % PKD_MEMBER_OFFSET != PKD_STRING) return 1;
    std::memcpy(&id, r.data + 6, 2);
    slant = draftdb::GetSymb(*d, id).slant;
    // A non-finite stored slant is reported as 0.
    if (!std::isfinite(slant)) slant = 0;
    return 0;
}

int16_t db_get_dim_exdata(DBCB& h, int32_t record, void* out) {
    // Read into a local block so out is written only when exactly 23 bytes came back.
    unsigned char block[23];
    if (DB_GET_PRIM_EXDATA(h, record, EXPNTAG_DIMLPNT, block, sizeof block) != static_cast<int32_t>(sizeof block))
        return 1;
    std::memcpy(out, block, sizeof block);
    return 0;
}

bool db_backimg_get(DBCB& h, std::string& file, int32_t& dx, int32_t& dy, uint8_t& mono, uint8_t& R, uint8_t& G,
                    uint8_t& B) {
    return DB_BACKIMG_GET(h, file, dx, dy, mono, R, G, B);
}

// ---- plot marks ---------------------------------------------------------------------
// The host's mark shapes, developed around the origin, moved to (x, y).
namespace {
// One offset shared by every handle and every call. Only one mark development can run at a time,
// and mark_devp_def must come before mark_devp_rtn.
struct MarkOffset {
    double x = 0, y = 0;
};
MarkOffset& mark_offset() {
    static MarkOffset m;
    return m;
}
}  // namespace

void mark_devp_def(int16_t markno, double scale, double x, double y) {
    mark_offset() = MarkOffset{x, y};
    // The mark is developed about the origin. The position is added to each primitive in
    // mark_devp_rtn.
    MARK_DEVP_DEF(markno, scale, 0.0, 0);
}

void mark_devp_rtn(mark_prim_rec& prim, uint8_t& flag) {
    // Cleared first, so an ended development returns kind 0 and all-zero values.
    prim = mark_prim_rec{};
    arrow_prim_rec p{};
    bool more = false;
    MARK_DEVP_RTN(p, more);
    flag = more ? 1 : 0;
    if (!more) return;
    prim.kind = p.PRIM_KIND;
    const MarkOffset& o = mark_offset();
    // Offsets only coordinates. For example, mark 2 at (10, 20) moves a circle centred at (0, 0)
    // to (10, 20), while the radius in case 4 is copied unchanged. An unknown kind keeps its
    // number with zero values.
    switch (p.PRIM_KIND) {
        case 1: {
            const double v[] = {p.point.PX + o.x, p.point.PY + o.y};
            std::copy(std::begin(v), std::end(v), prim.v);
            break;
        }
        case 2: {
            const double v[] = {p.line.LXS + o.x, p.line.LYS + o.y, p.line.LXE + o.x, p.line.LYE + o.y};
            std::copy(std::begin(v), std::end(v), prim.v);
            break;
        }
        case 3: {
            const double v[] = {p.arc.AXS + o.x, p.arc.AYS + o.y, p.arc.AXT + o.x,
                                p.arc.AYT + o.y, p.arc.AXE + o.x, p.arc.AYE + o.y};
            std::copy(std::begin(v), std::end(v), prim.v);
            break;
        }
        case 4: {
            const double v[] = {p.circle.CXC + o.x, p.circle.CYC + o.y, p.circle.CR};
            std::copy(std::begin(v), std::end(v), prim.v);
            break;
        }
        default:
            break;
    }
}

// ---- hatched areas ------------------------------------------------------------------

namespace {

// The stored hatched-area record `id`, or nullptr.
const draftdb::Record* HatchedArea(const draftdb::Draft& d, int32_t id) {
    if (id < 1 || id > static_cast<int32_t>(d.records.size())) return nullptr;
    const auto& r = d.records[id - 1];
    // Too short to hold the fill head means not a hatched area.
    if (r.deleted || r.size < sizeof(fill2_rec)) return nullptr;
    int16_t pkd = 0;
    std::memcpy(&pkd, r.data, 2);
    return pkd % PKD_MEMBER_OFFSET == PKD_FILL2 ? &r : nullptr;
}

// Its paint area (the magnitude of its area number) and its holes: the
// block numbers after the first boundary record.
int32_t PaintArea(const draftdb::Record& r) {
    fill2_rec f{};
    std::memcpy(&f, r.data, sizeof f);
    // A negative area number names the same paint area: -7 and 7 both give block 7.
    return f.areaid < 0 ? -f.areaid : f.areaid;
}
// The hole block numbers start after the fill head and its 50-byte first boundary record.
constexpr size_t kHolesAt = sizeof(fill2_rec) + 50;
int32_t HoleCount(const draftdb::Record& r) {
    // A record of kHolesAt + 8 bytes has (8) / 4 = 2 holes. A record ending at or before kHolesAt
    // has none.
    return r.size > kHolesAt ? static_cast<int32_t>((r.size - kHolesAt) / 4) : 0;
}
int32_t Hole(const draftdb::Record& r, int32_t i) {
    int32_t v = 0;
    std::memcpy(&v, r.data + kHolesAt + 4 * static_cast<size_t>(i), 4);
    // Negative hole numbers are taken by magnitude, as for the paint area.
    return v < 0 ? -v : v;
}

// fill_rec is kept, so a hole walk can start the next hole after a reset.
void ResetArea(draftdb::Cursor& c) {
    c.area_rec = c.area_idx = c.member = 0;
    c.member_off = 0;
}

}  // namespace

int16_t db_get_expaint_area_start(DBCB& h, int32_t record, int32_t& flag) {
    flag = 0;
    draftdb::Draft* d = draftdb::DraftOf(h);
    if (!d) return 1;
    const draftdb::Record* f = HatchedArea(*d, record);
    // The paint area must itself be a live block record, or the start is refused.
    if (!f || !Block(*d, PaintArea(*f))) return 1;
    auto& c = draftdb::CursorOf(h);
    ResetArea(c);
    c.fill_rec = record;
    // The paint area's block becomes the walked block. The count, next-member and data calls all
    // read it through area_rec.
    c.area_rec = PaintArea(*f);
    return 0;
}

int32_t db_get_expaint_areaprm_count(DBCB& h) {
    draftdb::Draft* d = draftdb::DraftOf(h);
    return d ? MemberCount(Block(*d, draftdb::CursorOf(h).area_rec)) : 0;
}

int16_t db_get_expaint_areaprm(DBCB& h, shape_rec& buf, int32_t& record) {
    draftdb::Draft* d = draftdb::DraftOf(h);
    if (!d) return 2;
    auto& c = draftdb::CursorOf(h);
    return NextMember(*d, c, c.area_rec, c.area_idx, buf, record);
}

void db_get_expaint_area_end(DBCB& h) {
    // Paint-area and hole walks share area_rec, area_idx and member, so ending one ends the other.
    if (draftdb::DraftOf(h)) ResetArea(draftdb::CursorOf(h));
}

// Member data goes through the same member and member_off as the parts walk, so it reads whichever
// member was delivered last.
void db_get_expaint_areaprm_data_size(DBCB& h, int32_t& n) { db_get_parts_prm_data_size(h, n); }
void db_get_expaint_areaprm_data(DBCB& h, void* buf, int32_t n) { db_get_parts_prm_data(h, buf, n); }

int16_t db_get_hole_start(DBCB& h, int32_t record) {
    draftdb::Draft* d = draftdb::DraftOf(h);
    // Only checks that the record is a hatched area. One without holes starts and counts 0.
    if (!d || !HatchedArea(*d, record)) return 1;
    auto& c = draftdb::CursorOf(h);
    ResetArea(c);
    c.fill_rec = record;
    return 0;
}

int32_t db_get_hole_count(DBCB& h) {
    draftdb::Draft* d = draftdb::DraftOf(h);
    if (!d) return 0;
    const draftdb::Record* f = HatchedArea(*d, draftdb::CursorOf(h).fill_rec);
    return f ? HoleCount(*f) : 0;
}

int16_t db_get_holeprm_start2(DBCB& h, int32_t hole, uint8_t& flag) {
    flag = 0;
    draftdb::Draft* d = draftdb::DraftOf(h);
    if (!d) return 1;
    auto& c = draftdb::CursorOf(h);
    const draftdb::Record* f = HatchedArea(*d, c.fill_rec);
    // Reset before the checks, so a refused start leaves no walk from the previous hole running.
    ResetArea(c);
    if (!f || hole < 1 || hole > HoleCount(*f)) return 1;
    // Holes are numbered from 1; the stored list is indexed from 0.
    c.area_rec = Hole(*f, hole - 1);
    return Block(*d, c.area_rec) ? 0 : 1;
}

int32_t db_get_holeprm_count(DBCB& h) { return db_get_expaint_areaprm_count(h); }
int16_t db_get_holeprm3(DBCB& h, shape_rec& buf, int32_t& record) { return db_get_expaint_areaprm(h, buf, record); }
// The same walk as db_get_holeprm3, with the record number discarded.
int16_t db_get_holeprm2(DBCB& h, shape_rec& buf) {
    int32_t record = 0;
    return db_get_expaint_areaprm(h, buf, record);
}
void db_get_holeprm_end(DBCB& h) { db_get_expaint_area_end(h); }
void db_get_hole_end(DBCB& h) {
    if (!draftdb::DraftOf(h)) return;
    auto& c = draftdb::CursorOf(h);
    ResetArea(c);
    // Also forgets the hatched area, so db_get_hole_count returns 0 until the next
    // db_get_hole_start.
    c.fill_rec = 0;
}
void db_get_holeprm_data_size(DBCB& h, int32_t& n) { db_get_parts_prm_data_size(h, n); }
void db_get_holeprm_data(DBCB& h, void* buf, int32_t n) { db_get_parts_prm_data(h, buf, n); }

// ---- attribute tables ------------------------------------------------------------------

int16_t get_att_line_detail(DBCB& h, int16_t number, int16_t& pen, int16_t& ltype, uint8_t& segcount,
                            float seglens[10], std::string& name) {
    // Any nonzero engine result becomes -1.
    return GET_ATT_LINE_DETAIL(h, number, pen, ltype, segcount, seglens, name) == 0 ? 0 : -1;
}

void get_att_pnt(DBCB& h, int16_t number, int16_t& pen) { GET_ATT_PNT(h, number, pen); }
