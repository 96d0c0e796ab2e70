// One run of an earlier-generation reader: the block and line loop, the
// dispatch of the records, the page, attribute and figure records, line types,
// end marks, dimensions and the replay of the file's own symbol definitions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "drawing/paperplace.h"
#include "drawing/symbolline.h"
#include "hostenv/hostenv.h"
#include "vxr/format.h"
#include "vxr/text.h"
#include "vxr/vxrold.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/winapi.h"

namespace vxrold {

namespace {

// Used by the collinearity test in ArcPointsOk and, in ReadLay3, to turn the paper rotation from
// degrees into radians.
constexpr double kPi = 3.1415926535897936;
constexpr double kTwoPi = 6.283185307179587;

// True only when the atom table holds no HANKAKU_SLEEP atom and does hold HANKAKU_ACTION. Run asks
// once per read and keeps the answer in half_rule_, which text spacing and CMOJI heights then
// consult.
bool HalfWidthRule() { return GlobalFindAtom("HANKAKU_SLEEP") == 0 && GlobalFindAtom("HANKAKU_ACTION") != 0; }

// Whether the points make an arc: not collinear and distinct at three decimals.
bool ArcPointsOk(const PT& s, const PT& m, const PT& e) {
    // g is the angle between the chords m-e and m-s. Near 0, π or 2π (within 1e-7) the three
    // points are collinear: for s=(0,0), m=(1,0), e=(2,0) g is π, the function returns false, and
    // callers store a three-point polyline instead of an arc.
    const double g = GETANG(LN(e, m), LN(s, m));
    if (g < 1e-7 || std::fabs(kPi - g) < 1e-7 || kTwoPi - g < 1e-7) return false;
    // Three decimals, halves rounded away from zero (mode 5).
    auto r = [](const PT& p) { return PT(__Round(p.x, 3, 5), __Round(p.y, 3, 5)); };
    // Points equal after rounding count as one point: (1.0004, 2) and (1.0, 2) both become (1.000,
    // 2.000), so an arc through them is rejected even though it is not collinear.
    const PT a = r(s), b = r(m), c = r(e);
    return !(a == b || b == c || a == c);
}

// MOJIANG as "%16.3f" read back equals 1.571: the text stands vertical.
bool Vertical(double ang) {
    // Only an angle within a thousandth of it can print so.
    if (!(std::fabs(ang - 1.571) < 1e-3)) return false;
    // The angle is printed and read back the way it would appear in the file. 1.5712 prints as
    // "1.571" and counts as vertical; 1.5716 prints as "1.572" and does not, although both passed
    // the thousandth test above.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%16.3f", ang);
    return vxr::AtoD(buf) == vxr::AtoD("1.571");
}

// The text of a quoted field: without its first byte, with the square-metre
// character replaced when asked, and without its last character. Empty when
// nothing is left.
std::string QuotedText(const char* field, bool gaiji) {
    // An empty field has no opening byte to drop, so it gives an empty text.
    if (!*field) return {};
    // The first byte (the opening quote) is dropped. For the field "ABC" in quotes this leaves ABC
    // plus the closing quote, and the cut below removes that quote.
    std::string t(field + 1);
    if (t.empty()) return {};
    // The replacement works on a NUL-ended copy. The text is taken back up to its first NUL, so it
    // may come back shorter or empty, which is checked again below.
    if (gaiji) {
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        ChgMojiGaiji(buf.data(), t.size());
        t = buf.data();
    }
    if (t.empty()) return {};
    // Cut the last character (the closing quote, or what is left of the text).
    size_t last = 0;
    // The loop walks the text one Shift JIS character at a time, so `last` is the start of the
    // final character. Cutting there never splits a two-byte character; a text with no closing
    // quote loses its whole last character instead.
    for (size_t i = 0; i < t.size(); i += sjis::CharLen(t, i)) last = i;
    t.resize(last);
    return t;
}

// The count of full-width plus half-width characters, used as the divisor of the CMOJI height when
// the half-width rule is off.
int CharCount(const std::string& t) {
    int w = 0, n = 0;
    CountZenHan(t.c_str(), &w, &n);
    return w + n;
}

// Spacing of a text of height h set between two points l apart.
bool Spacing(const std::string& t, double l, double h, bool half, double& space) {
    // Example: for "ABCD" (four half-width characters), l=10 and h=2, the plain rule gives
    // (10-8)/3/2 = 0.333. The half-width rule gives (10-4*2*0.5)/3/2 = 1.0. A negative result
    // becomes 0. With fewer than 2 characters or a height that is not positive it returns false,
    // and the caller leaves the string's spacing as it was.
    int w = 0, n = 0;
    CountZenHan(t.c_str(), &w, &n);
    const int c = w + n;
    if (c < 2 || !(h > 0)) return false;
    space = half ? (l - w * h - n * h * 0.5) / (c - 1) / h : (l - c * h) / (c - 1) / h;
    if (!(space > 0)) space = 0;
    return true;
}

// A real truncated to a 16-bit integer (wrapping as the integer would);
// values no integer holds give 0.
uint16_t Trunc16(double v) {
    // NaN, infinities and magnitudes of 9e18 or more give 0. Other values are truncated toward
    // zero and then wrap: 65537.9 becomes 1, and -1.5 becomes -1, which is 65535.
    if (!(std::fabs(v) < 9e18)) return 0;
    return static_cast<uint16_t>(static_cast<long long>(v));
}

// Steps a dash loop may take: the piece cap with room for every pattern
// position and for negative pitches; a loop that would go on is cut there.
constexpr double kMaxDashSteps = kMaxDashPieces * 12;

// What the first field of a line of a symbol definition says to a replay.
enum ReplayWordCode : uint8_t {
    // The order only fixes the codes that ReplayWord returns and DefLine.word stores as a byte.
    // kWordOther covers every other first field, including the point lines inside a PPOLYS run.
    kWordOther, kWordSymbs, kWordSymbe, kWordBpoint, kWordBrect, kWordPpolye, kWordPpolys, kWordPline,
    kWordParc, kWordPcirc, kWordPmoji, kWordPcmoji, kWordPfont, kWordPcmojisize, kWordPmojisize, kWordPmojiang,
};

// Only the top two bits of the control byte survive. A vertical text additionally gets 0x10 |
// 0x08; a horizontal one ends with the low six bits clear.
void SetVertical(GENESTR& s, bool vertical) {
    const uint8_t keep = s.Ctrl() & 0xC0;
    s.Ctrl(vertical ? static_cast<uint8_t>(keep | 0x10 | 0x08) : keep);
}

}  // namespace

// dem_ caches target.dem. Run and every figure method dereference it without a check, so a Reader
// needs a non-null element store.
Reader::Reader(Generation gen, const Target& target) : gen_(gen), target_(target), dem_(target.dem) {}

// The match is on the whole field: "PLINE" gives kWordPline, while "PLINES" or "pline" give
// kWordOther. Inside an open PPOLYS a replay treats kWordOther lines as points; elsewhere it
// ignores them.
uint8_t Reader::ReplayWord(const char* field) {
    static constexpr struct {
        std::string_view word;
        ReplayWordCode code;
    } kWords[] = {
        {"SYMBS", kWordSymbs}, {"SYMBE", kWordSymbe}, {"BPOINT", kWordBpoint}, {"BRECT", kWordBrect},
        {"PPOLYE", kWordPpolye}, {"PPOLYS", kWordPpolys}, {"PLINE", kWordPline}, {"PARC", kWordParc},
        {"PCIRC", kWordPcirc}, {"PMOJI", kWordPmoji}, {"PCMOJI", kWordPcmoji}, {"PFONT", kWordPfont},
        {"PCMOJISIZE", kWordPcmojisize}, {"PMOJISIZE", kWordPmojisize}, {"PMOJIANG", kWordPmojiang},
    };
    // The field is NUL-ended (DivFields output or kept text), so the view spans exactly the field.
    const std::string_view k = field;
    for (const auto& w : kWords)
        if (k == w.word) return w.code;
    return kWordOther;
}

// Indexes past kMaxFields read as 0. A kept symbol-definition line carries pre-parsed numbers in
// `num`, so a symbol placed many times does not parse its fields again on every replay; a field
// past the count reads as 0 there too. Other lines parse the text, and a missing field is ""
// there.
double Reader::D(const Line& l, size_t i) const {
    if (i >= kMaxFields) return 0.0;
    if (l.num) return i < l.count ? l.num[i] : 0.0;
    return vxr::AtoD(l[i]);
}
// L always parses the text, even when pre-parsed numbers are present. The 64-bit value is narrowed
// to long.
long Reader::L(const Line& l, size_t i) const {
    if (i >= kMaxFields) return 0;
    const int64_t v = vxr::AtoL(l[i]);
    return static_cast<long>(v);
}

// The conversion tables are 1-based: n=1 reads t[0] and n=t.size() reads the last entry. n=0 or
// anything past the table gives 0, which every caller takes as "no mapping" (skip pen, no mark, no
// symbol, no special line).
int Reader::Chgr(const std::array<int32_t, VXRJKN_READ::kTableSize>& t, unsigned short n) const {
    if (n == 0 || n > t.size()) return 0;
    return t[n - 1];
}

// ---- blocks ----------------------------------------------------------------------

// Block numbers are 16 bits, and the 1.01 reader makes a block for every
// figure outside a group (the oldest one for every ten figures): a drawing
// of more figures than that would run out of them. Once the element store
// holds kShareBlocksFrom blocks, a figure joins the last block of its kind
// this read made (same matrix, page and group) while that block has room for
// a whole figure; a new block is made only when it is full. When no block
// number is left at all, that last block is the only place left; a figure
// that finds none is counted, and the read then fails (error code 2) instead
// of reporting success with figures missing.
uint16_t Reader::SpareBlk(uint16_t b) const {
    // A block is shared only when it still has room for a whole figure (kFigureRoom elements) and
    // was made under the current matrix, page and group. A figure drawn under another matrix or
    // group therefore never lands in it.
    if (b == DEM_NO_BLOCK || !dem_->BlockHasRoom(b, kFigureRoom)) return DEM_NO_BLOCK;
    const DEMBLOCK* blk = dem_->Block(b);
    const DEMATTR& cur = dem_->Cur();
    if (blk->mtrx != cur.mtrx || blk->page != cur.page || blk->group != cur.group) return DEM_NO_BLOCK;
    return b;
}

// With kShareBlocksFrom = 65534 - 4096 = 61438, a figure arriving when the store already holds
// 61438 blocks first tries the remembered block of its kind. Only when that has no room is a new
// block asked for. If the store has no block number left, the remembered block is the last chance;
// failing that, the figure is counted in left_out_ and DEM_NO_BLOCK is returned.
uint16_t Reader::NewBlk(uint8_t kind, uint16_t remembered) {
    if (dem_->BlockCount() >= kShareBlocksFrom) {
        const uint16_t shared = SpareBlk(remembered);
        if (shared != DEM_NO_BLOCK) return shared;
    }
    const uint16_t b = dem_->AppendBlk(kind);
    if (b != DEM_NO_BLOCK) return b;
    const uint16_t spare = SpareBlk(remembered);
    if (spare == DEM_NO_BLOCK) ++left_out_;
    return spare;
}

// Group blocks bypass NewBlk, so the sharing threshold does not apply to them. A group holds one
// block at a time and moves on to a fresh one once fewer than kFigureRoom slots remain.
uint16_t Reader::AppendBlk(uint8_t kind, uint16_t remembered) {
    if (!group_) return NewBlk(kind, remembered);
    // A group goes on in a new block of its own when its block is full;
    // blocks of other groups are never shared, so groups stay apart.
    if (group_blk_ == DEM_NO_BLOCK || !dem_->BlockHasRoom(group_blk_, kFigureRoom)) {
        // A failed group block is counted once here. The figures that follow retry the append,
        // because group_blk_ stays DEM_NO_BLOCK.
        group_blk_ = dem_->AppendBlk(16);
        if (group_blk_ == DEM_NO_BLOCK) ++left_out_;
    }
    return group_blk_;
}

// The current matrix is set first, because SpareBlk compares it and the new block takes it. The
// 1.01 reader goes through AppendBlk and its group and sharing rules. The oldest reader fills the
// remembered block up to ten elements (or until it is deleted) before asking NewBlk for another.
uint16_t Reader::KindBlk(uint8_t kind, uint16_t& remembered) {
    dem_->Cur().mtrx = mtrx_no_;
    uint16_t blk;
    if (gen_ == Generation::V101) {
        blk = AppendBlk(kind, remembered);
    } else {
        const DEMBLOCK* b = remembered == DEM_NO_BLOCK ? nullptr : dem_->Block(remembered);
        if (!b || b->deleted || DEMBLK(*dem_, remembered).Count() >= 10)
            blk = NewBlk(kind, remembered);
        else
            blk = remembered;
    }
    // Remembering the result, even DEM_NO_BLOCK, makes the next figure of this kind start from it.
    remembered = blk;
    // Every block used gets the paper flag set or cleared according to blkflag_, which only
    // ReadLay2 sets. A shared block is updated again on each figure.
    if (blk != DEM_NO_BLOCK) {
        if (blkflag_)
            dem_->SetBlkFlag(blk, BLKFLAG_PAPER);
        else
            dem_->ResetBlkFlag(blk, BLKFLAG_PAPER);
    }
    return blk;
}

// The outermost call opens a new group with no block yet, so the first piece makes the group's
// block; the group is closed afterwards. Inside a file group (SETS) or a nested call, fn simply
// runs and its pieces join the open group.
template <typename Fn>
void Reader::InGroup(Fn fn) {
    if (group_) {
        fn();
        return;
    }
    group_ = true;
    group_blk_ = DEM_NO_BLOCK;
    fn();
    group_ = false;
    group_blk_ = DEM_NO_BLOCK;
}

// While fn runs, the current line type is 0, so dash pieces and marks are stored as solid
// elements. Each call restores its own saved value, so nested calls unwind correctly.
template <typename Fn>
void Reader::Solid(Fn fn) {
    const uint8_t keep = dem_->Cur().lntype;
    dem_->Cur().lntype = 0;
    fn();
    dem_->Cur().lntype = keep;
}

// ---- the run -----------------------------------------------------------------------

int Reader::Run(const std::string& work_path) {
    // IndexSymbDefs and ReadSymbDef reopen the copy through work_ later in the run.
    work_ = work_path;
    // An empty path is treated like a copy that cannot be opened: error 1, result 0.
    FILE* f = work_path.empty() ? nullptr : win::OpenFile(work_path, "rb");
    if (!f) {
        error_ = 1;
        return 0;
    }
    // The handle closes on every return from here on, including cancellation and the bound.
    std::unique_ptr<FILE, int (*)(FILE*)> file(f, std::fclose);
    std::unique_ptr<char[]> buf(new char[kReadBufBytes]);
    char line[kLineBufBytes];
    const char* at[kMaxFields];

    // Defaults of every run and the element store's current attributes.
    for (int t = 1; t <= 3; ++t) pit_.Set(t, 0, 2.0), pit_.Set(t, 1, 1.0);
    // Defaults for every run: types 1-3 take pitches 2.0 and 1.0, types 4-7 take 7.0, 1.5 and 2.0.
    // A SEN record may overwrite the pitches of its type.
    for (int t = 4; t <= 7; ++t) pit_.Set(t, 0, 7.0), pit_.Set(t, 1, 1.5), pit_.Set(t, 2, 2.0);
    // The store's current attributes are reset so that nothing left by an earlier read leaks into
    // this one: matrix 0, layer 1, solid line, width and colour 0.
    DEMATTR& cur = dem_->Cur();
    cur.mtrx = 0;
    cur.layer = 1;
    cur.lntype = 0;
    cur.width = 0;
    cur.color = 0;
    GENESTR& str = dem_->CurStr();
    // The top two control bits and the low four font bits are cleared; the 1.01 reader also resets
    // the text width to 1.0.
    str.Ctrl(str.Ctrl() & ~0xC0);
    str.Font(str.Font() & 0xF0);
    if (gen_ == Generation::V101) str.Width(1.0);
    // cmp_ keeps the drawing's own pitches (two for types 1-3, three for types 4-7). ReadSen
    // compares a SEN record's pitches against them to pick a line style.
    if (target_.drw) {
        const LNPAT_PITCH_TYPE& p = target_.drw->Pitches();
        for (int t = 1; t <= 7; ++t)
            for (int i = 0; i < (t <= 3 ? 2 : 3); ++i) cmp_.Set(t, i, p.Get(t, i));
    }
    // The oldest reader loads its symbol code table and the PLTNO setting. A missing setting reads
    // as "" and atol gives 0, which makes ReadMark use its built-in mark table.
    if (gen_ == Generation::Oldest) {
        LoadSymCode(symcode_);
        char v[20] = {};
        XGETPRIVATEPROFILESTRING("VXR", "PLTNO", "", v, sizeof v);
        pltno_ = std::atol(v);
    }

    // The half-width rule is the host's setting for the whole read (asking
    // the atom table costs a file read).
    half_rule_ = HalfWidthRule();

    // The bound of the read, from the size of the work copy.
    int64_t size = 0;
    // The bound is sized from the work copy's length. A size that cannot be measured starts it
    // from 0.
    if (fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
    bound_.Start(*dem_, size > 0 ? static_cast<uint64_t>(size) : 0);

    int64_t offset = 0;
    bool skip = false;
    bool stop = false;
    uint64_t lines = 0;
    // The loop ends at the end of the file, when Dispatch returns 0 (the user cancelled at the
    // version prompt), or as soon as the bound is reached after a line.
    while (!stop) {
        const size_t n = ReadBlock(f, buf.get(), offset, skip);
        if (n == 0) break;
        size_t pos = 0;
        while (pos < n) {
            // GetBlockLine moves pos past the line feed even for an empty line, so this continue
            // always makes progress.
            if (!GetBlockLine(buf.get(), n, pos, line)) continue;  // empty lines are skipped
            ++lines;
            // The fields point into `line`, which is overwritten by the next line. Nothing keeps
            // them past one Dispatch call, so this is sufficient.
            nfields_ = SplitFieldsInPlace(line, at);
            if (Dispatch(Line{nullptr, nfields_, at}) == 0 || bound_.Reached(*dem_)) {
                stop = true;
                break;
            }
        }
    }
    // A polyline or contour the file ends inside is not stored.
    if (!stop && collect_ != Collect::None && gen_ == Generation::Oldest) ++unended_;
    collect_ = Collect::None;
    poly_.Clear();
    file.reset();
    // A cancelled run returns 0 with error_ left at 0, so callers tell it apart from a failure by
    // Cancelled().
    if (cancelled_) return 0;
    // The bound takes priority: the log names the line count, the elements made and the limit, and
    // the other left-out counts are not reported in this case.
    if (bound_.Reached(*dem_)) {
        error_ = 2;
        vxr::LogEntry(
            std::string(gen_ == Generation::V101 ? "VxrReadFile" : "VxrRead") + ": reading stopped at line " +
            std::to_string(lines) + " of the file: the read made " + std::to_string(bound_.Made(*dem_)) +
            " elements, its bound is " + std::to_string(bound_.Limit()) + " elements or " +
            std::to_string(vxr::ReadByteLimit() >> 20) + " MiB; the drawing keeps what was read (error 2)");
        return 0;
    }
    // Example: 3 figures without a block and 2 DOWN records give a single log entry joining both
    // parts with "; ", error 2 and result 0.
    const std::string told = LeftOutTold();
    if (left_out_ > 0 || undashed_ > 0 || !told.empty()) {
        // Figures this read left out or drew other than the file says: the
        // drawing keeps what was read, the caller is told it is not whole.
        error_ = 2;
        std::string what;
        if (left_out_ > 0) what = std::to_string(left_out_) + " figures found no block and are left out";
        if (undashed_ > 0)
            what += std::string(what.empty() ? "" : "; ") + std::to_string(undashed_) +
                    " figures would be more than " + std::to_string(static_cast<long>(kMaxDashPieces)) +
                    " dash pieces each and are drawn solid";
        if (!told.empty()) what += std::string(what.empty() ? "" : "; ") + told;
        vxr::LogEntry(std::string(gen_ == Generation::V101 ? "VxrReadFile" : "VxrRead") + ": " + what +
                      " (error 2)");
        return 0;
    }
    // The result is the matrix number that ReadLay registered, or 1 when none was registered (for
    // example a LAY read with register_mtrx false, or no LAY at all).
    return mtrx_no_ != 0 ? mtrx_no_ : 1;
}

// The return value is the record's new count, so a value above 0 tells Dispatch to skip the line.
// It returns 0 when the keyword is not in the list, when the 1.01 reader meets PCIR, BPOINT or
// BPOLYS (which it reads), or for a BPOINT inside an oldest-reader symbol definition. Example: the
// third POINT record returns 3.
size_t Reader::CountUnread(std::string_view keyword) {
    for (size_t i = 0; i < unread_.size(); ++i) {
        if (keyword != kUnreadWords[i]) continue;
        if (kUnreadByOldestOnly[i] && gen_ == Generation::V101) return 0;
        // A base point of a symbol definition in the header is no figure.
        if (keyword == "BPOINT" && in_symbdef_) return 0;
        return ++unread_[i];
    }
    return 0;
}

// Counts are listed in kUnreadWords order. Example: 2 DOWN and 1 POINT give "3 figures of records
// this reader does not read are left out (2 DOWN, 1 POINT)". Further parts follow after "; ".
std::string Reader::LeftOutTold() const {
    std::vector<std::string> parts;
    size_t unread = 0;
    std::string which;
    for (size_t i = 0; i < unread_.size(); ++i) {
        if (unread_[i] == 0) continue;
        unread += unread_[i];
        which += std::string(which.empty() ? "" : ", ") + std::to_string(unread_[i]) + " " + kUnreadWords[i];
    }
    if (unread > 0)
        parts.push_back(std::to_string(unread) +
                        " figures of records this reader does not read are left out (" + which + ")");
    if (no_symcode_ > 0)
        parts.push_back(std::to_string(no_symcode_) +
                        " symbols whose number has no symbol code are left out");
    if (no_symdef_ > 0)
        parts.push_back(
            std::to_string(no_symdef_) +
            " symbols whose number neither the symbol database nor the file defines are left out");
    if (no_markcode_ > 0)
        parts.push_back(std::to_string(no_markcode_) +
                        " plot marks whose number has no plot-mark code are left out");
    if (small_text_ > 0)
        parts.push_back(std::to_string(small_text_) + " texts of height 0.1 or less are left out");
    if (unended_ > 0) parts.push_back("a polyline or contour that the file ends inside is left out");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

// ---- dispatch ------------------------------------------------------------------------

int Reader::Dispatch(const Line& l) {
    // A line with no fields gives "", which matches no keyword and is ignored.
    const std::string_view k = l[0];
    const bool v101 = gen_ == Generation::V101;
    // While a polyline is being collected, every line except POLYE is a point from its first two
    // fields. Keywords are not dispatched in this state, so a PEN or SOU line inside the run
    // becomes a point.
    if (collect_ == Collect::Poly) {
        if (skip_) return 1;
        if (k == "POLYE") {
            collect_ = Collect::None;
            if (v101)
                ReadPoly(poly_);
            else
                StorePoly(poly_);
            poly_.Clear();
        } else {
            PolyAdd(P(l, 0));
        }
        return 1;
    }
    // Contours work the same way: every line up to CONTAE goes to ContAdd as a point with its
    // direction.
    if (collect_ == Collect::Contour) {
        if (skip_) return 1;
        if (k == "CONTAE") {
            ContFinish();
            collect_ = Collect::None;
        } else {
            ContAdd(l);
        }
        return 1;
    }
    // Only the 1.01 reader skips: its pen skip, set when a PEN record maps to 0, hides figure
    // records until a later PEN maps to something else. Attribute records are still read
    // meanwhile.
    const bool skip = v101 && skip_;
    // The figure records of later files that this reader does not read are
    // counted, so that the read does not pass for whole (the figures a pen
    // that maps to 0 hides are not to be read at all).
    if (!v101 && (k == "SYMBS" || k == "SYMBE")) in_symbdef_ = k == "SYMBS";
    // Figures hidden by the pen skip are not counted, since they are not meant to be read at all.
    if (!skip && CountUnread(k) > 0) return 1;
    if (k == "ZUMEN") {
        // The 1.01 reader keeps the chosen paper for type 2 when the conditions ask for it; the
        // oldest reader does so for type 3. Otherwise the page comes from the record.
        if (v101 ? (target_.type == 2 && cond.keep_paper) : target_.type == 3)
            ReadZumen3();
        else
            ReadZumen(l);
    } else if (k == "LAY") {
        // Only the first LAY record sets the transformation; later ones are ignored, so the file's
        // coordinates mean the same thing throughout.
        if (lay_seen_) return 1;
        if (v101) {
            if (target_.type == 2)
                ReadLay(l, false);
            else if (target_.type == 4 || target_.type == 8)
                ReadLay2();
            else
                ReadLay(l, true);
        } else {
            if (target_.type == 0)
                ReadLay(l, true);
            else if (target_.type == 1)
                ReadLay(l, false);
            else if (target_.type == 2)
                ReadLay2();
            else
                ReadLay3(l);
        }
    } else if (k == "LINE") {
        if (!skip) ReadLine(l);
    } else if (k == "ARC") {
        if (!skip) ReadArc(l);
    } else if (k == "CIR") {
        if (!skip) ReadCir(l, false);
    } else if (k == "PCIR" && v101) {
        if (!skip) ReadCir(l, true);
    } else if (k == "ASUNPO") {
        if (!skip) ReadASunpo(l);
    } else if (k == "POLYS") {
        if (!skip) {
            collect_ = Collect::Poly;
            poly_.Clear();
        }
    } else if (k == "MOJI") {
        if (!skip) ReadMoji(l);
    } else if (k == "HIKI") {
        if (!skip) ReadHiki(l);
    } else if (k == "CMOJI") {
        if (!skip) ReadCMoji(l);
    } else if (k == "SOU") {
        ReadSou(l);
    } else if (k == "PEN") {
        const int r = ReadPen(l);
        // The oldest reader never sets the pen skip, so its skip_ stays false.
        if (v101) skip_ = r == 0;
    } else if (k == "SEN") {
        ReadSen(l);
    } else if (k == "FONT") {
        ReadFont(l);
    } else if (k == "CMOJISIZE") {
        // The oldest reader stores two thirds of the file's value: CMOJISIZE 6.0 becomes a height
        // of 4.0.
        cmojisize_ = v101 ? D(l, 1) : D(l, 1) * 2.0 / 3.0;
    } else if (k == "MOJISIZE") {
        mojisize_ = D(l, 1);
    } else if (k == "CONTAS") {
        if (!skip) ContStart();
    } else if (k == "MARK") {
        if (!skip) ReadMark(l);
    } else if (k == "SYMB") {
        if (!skip) ReadSymb(l);
    } else if (k == "YKIND") {
        ykind_ = static_cast<uint16_t>(L(l, 1));
    } else if (k == "YPOS") {
        ypos_ = static_cast<uint16_t>(L(l, 1));
    } else if (k == "YSIZE") {
        ysize_ = D(l, 1);
    } else if (k == "SUNPO") {
        if (!skip) ReadSunpo(l);
    } else if (k == "MOJIANG") {
        mojiang_ = D(l, 1);
    } else if (k == "CMOJIANG") {
        if (v101) cmojiang_ = D(l, 1);
    } else if (k == "PMK") {
        // The 1.01 reader parses an integer; the oldest truncates a real through Trunc16, so "3.7"
        // gives mark 3. A skipped pen leaves the mark number unchanged.
        if (!skip) pmk_ = v101 ? static_cast<uint16_t>(L(l, 1)) : Trunc16(D(l, 1));
    } else if (k == "PMSIZE") {
        pmsize_ = D(l, 1);
    } else if (k == "SYMBSIZE") {
        symbsize_ = D(l, 1);
    } else if (k == "SYMBANG") {
        symbang_ = D(l, 1);
    } else if (v101 && (k == "SETS" || k == "SETE")) {
        // SETS opens a file group and SETE closes it. Both start with no block, so a group never
        // continues in an earlier group's block.
        group_ = k == "SETS";
        group_blk_ = DEM_NO_BLOCK;
    } else if (v101 && k == "VER") {
        // Files of version 2.0 or later bring up an OK/Cancel prompt before reading on. Cancel
        // stops the loop with the run marked cancelled; OK continues normally.
        if (D(l, 1) >= 2.0) {
            const int answer = MessageBox(nullptr,
                                          "VXRのﾊﾞｰｼﾞｮﾝがVer2.00以上です。\n"
                                          "ﾃﾞｰﾀが正しく取り込めない可能性があります。\n"
                                          "処理を継続しますか？",
                                          "VXR取り込み Ver1.01", MB_OKCANCEL | MB_TASKMODAL);
            if (answer != IDOK) {
                cancelled_ = true;
                return 0;
            }
        }
    }
    return 1;
}

// ---- page and attributes ----------------------------------------------------------------

void Reader::ReadZumen(const Line& l) {
    // Fields 2-5 give the paper area, and the paper name is made from its far corner (x2, y2).
    if (!target_.psw) return;
    const double x1 = D(l, 2), y1 = D(l, 3), x2 = D(l, 4), y2 = D(l, 5);
    target_.psw->SetPAreaMax(RECTX(x1, y1, x2, y2));
    std::string name;
    PAPER::MakeName(x2, y2, name, true, 0.1);
    target_.psw->PaperName(name);
}

// The page comes from the caller's paper by its name. A paper that is unknown, or whose size lies
// outside 10-10000 either way, leaves the page area unchanged.
void Reader::ReadZumen3() {
    if (!target_.psw || !target_.paper) return;
    double w = 0, h = 0;
    if (!PAPER::Get(target_.paper->Name(), w, h)) return;
    if (w > 10 && w < 10000 && h > 10 && h < 10000) target_.psw->SetPAreaMax(RECTX(0, 0, w, h));
}

// Fields 3 and 4 are the drawing origin, 5 the angle, 6 the scale, and 8 and 9 the place on the
// paper. The origin moves to zero, the matrix turns, zooms by 1000/scale (scale 500 zooms by 2; a
// scale of 0 or below skips the zoom), and then shifts to the paper place.
MTRX Reader::LayMtrx(const Line& l) const {
    const double x0 = D(l, 3), y0 = D(l, 4), ang = D(l, 5), scale = D(l, 6), xp = D(l, 8), yp = D(l, 9);
    MTRX m;
    m.Axis();
    m.e -= x0;
    m.f -= y0;
    m.Turn(ang);
    if (scale > 0) m.Zoom(1000.0 / scale);
    m.e += xp;
    m.f += yp;
    return m;
}

// ft_ is the inverse, so T() takes each file point back through the layout before storing. A
// registered matrix's number becomes the run's result and the matrix of every block made from then
// on.
void Reader::ReadLay(const Line& l, bool register_mtrx) {
    const MTRX m = LayMtrx(l);
    if (target_.psw) target_.psw->SetUPMtrxPRect(m, target_.psw->GetPAreaMax(), 0);
    if (register_mtrx) mtrx_no_ = dem_->AddMtrx(m);
    ft_ = ~m;
    lay_seen_ = true;
}

// File points are stored unchanged, and every block made from now on carries the paper flag
// (through blkflag_ in KindBlk).
void Reader::ReadLay2() {
    if (target_.psw) target_.psw->SetUPMtrxPRect(MTRX(), target_.psw->GetPAreaMax(), 0);
    ft_ = MTRX();
    blkflag_ = true;
    lay_seen_ = true;
}

// File points use the inverse of the LAY matrix, but the page takes a matrix built from the
// caller's paper place. A rotation of 360 or more degrees counts as 0 and is turned into radians
// before use.
void Reader::ReadLay3(const Line& l) {
    ft_ = ~LayMtrx(l);
    lay_seen_ = true;
    MTRX m2;
    const PAPERPLACE place = GetPaperPlace(target_.paper);
    m2.e -= place.org_x;
    m2.f -= place.org_y;
    double ang = place.rotation;
    const double scale = place.scale;
    if (ang >= 360) ang = 0;
    m2.Turn(ang * kPi / 180.0);
    m2.Axis();
    if (scale > 0) m2.Zoom(1000.0 / scale);
    if (target_.psw) target_.psw->SetUPMtrxPRect(m2, target_.psw->GetPAreaMax(), 0);
}

void Reader::ReadSou(const Line& l) {
    // Layers 1-16: 0 is 1, higher numbers fold back by 16.
    unsigned layer = static_cast<uint16_t>(L(l, 1));
    // Layers stay within 1-16: 0 becomes 1, 17 becomes 1, 32 becomes 16 and 33 becomes 1. The
    // value is first narrowed to 16 bits, so 65537 also becomes 1.
    if (layer == 0) layer = 1;
    if (layer > 16) layer = (layer - 1) % 16 + 1;
    dem_->Cur().layer = static_cast<uint8_t>(layer);
}

int Reader::ReadPen(const Line& l) {
    if (gen_ == Generation::Oldest) {
        // The oldest reader maps the pen arithmetically on 16 bits. Pen 10 gives p = 9, colour 9
        // and width 1; pen 0 wraps to p = 65535, colour 31 and width 7.
        const unsigned p = static_cast<uint16_t>(static_cast<unsigned long>(L(l, 1)) - 1);
        dem_->Cur().color = static_cast<uint8_t>(p % 32);
        dem_->Cur().width = static_cast<uint8_t>(p % 8);
        return 1;
    }
    // The 1.01 reader maps the pen through the conditions. 0 returns 0, which starts the pen skip;
    // a negative mapping keeps the current colour and width. Mapped pen 35 gives c = 3 and w = 3,
    // so colour index 2 and width index 2.
    const long pen = Chgr(cond.pen, static_cast<unsigned short>(L(l, 1)));
    if (pen == 0) return 0;
    if (pen < 0) return 1;
    const long c = (pen - 1) % 32 + 1;
    const long w = (c - 1) % 8 + 1;
    dem_->Cur().color = static_cast<uint8_t>(c - 1);
    dem_->Cur().width = static_cast<uint8_t>(w - 1);
    return 1;
}

void Reader::ReadFont(const Line& l) {
    GENESTR& s = dem_->CurStr();
    const int16_t n = static_cast<int16_t>(L(l, 1));
    if (gen_ == Generation::Oldest) {
        // The oldest reader knows only two fonts: FONT 1 sets the low font bits to 1, and every
        // other number clears them.
        s.Font(static_cast<uint8_t>((s.Font() & 0xF0) | (n == 1 ? 1 : 0)));
        return;
    }
    // The 1.01 reader maps fonts 0-7 through the conditions. A mapped 0 (or a number outside 0-7)
    // clears the low bits, 1-7 sets them, and any other mapped value leaves the font unchanged.
    const int32_t code = (n >= 0 && n <= 7) ? cond.font[static_cast<size_t>(n)] : 0;
    if (code == 0)
        s.Font(s.Font() & 0xF0);
    else if (code >= 1 && code <= 7)
        s.Font(static_cast<uint8_t>((s.Font() & 0xF0) | code));
}

void Reader::ReadSen(const Line& l) {
    const long v = L(l, 1);
    // A negative number means a special line. The 1.01 reader switches later LINE records to
    // ReadSpclLine with that number; the oldest reader just uses line style 1.
    if (v < 0) {
        if (gen_ == Generation::V101) {
            sln_mode_ = true;
            sln_no_ = v;
            return;
        }
        dem_->Cur().lntype = 1;
        return;
    }
    const double f2 = D(l, 2), f3 = D(l, 3), f4 = D(l, 4);
    // The 1.01 reader also chooses its dash type: 1 and 2 stay, 3 becomes 4, 4 becomes 6, and any
    // other number gives a solid line. New pitches are taken only when every pitch the type needs
    // is non-zero.
    if (gen_ == Generation::V101) {
        sln_mode_ = false;
        if (v == 1 || v == 2) {
            lntype_ = static_cast<uint8_t>(v);
            if (f2 != 0 && f3 != 0) pit_.Set(lntype_, 0, f2), pit_.Set(lntype_, 1, f3);
        } else if (v == 3 || v == 4) {
            lntype_ = v == 3 ? 4 : 6;
            if (f2 != 0 && f3 != 0 && f4 != 0)
                pit_.Set(lntype_, 0, f2), pit_.Set(lntype_, 1, f3), pit_.Set(lntype_, 2, f4);
        } else {
            lntype_ = 0;
        }
    }
    // The stored style depends on whether the record's pitches match the drawing's own.
    // SEN,2,2.0,1.0 against drawing type 3 pitches 2.0/1.0 gives style 3, any other pitches give
    // 2; numbers 3 and 4 choose 5/4 and 7/6 the same way. Numbers above 4 give 1, and 0 and 1 stay
    // as they are.
    uint8_t style;
    if (v > 4)
        style = 1;
    else if (v == 2)
        style = (f2 != cmp_.Get(3, 0) || f3 != cmp_.Get(3, 1)) ? 2 : 3;
    else if (v == 3)
        style = (f2 != cmp_.Get(5, 0) || f3 != cmp_.Get(5, 1) || f4 != cmp_.Get(5, 2)) ? 4 : 5;
    else if (v == 4)
        style = (f2 != cmp_.Get(7, 0) || f3 != cmp_.Get(7, 1) || f4 != cmp_.Get(7, 2)) ? 6 : 7;
    else
        style = static_cast<uint8_t>(v);
    dem_->Cur().lntype = style;
}

// ---- figures --------------------------------------------------------------------------

void Reader::StoreLine(const PT& a, const PT& b) { dem_->Append(AppendLnBlk(), LN(T(a), T(b))); }

// All three points go through the file matrix; ArcPointsOk has already been checked by the caller
// (on file points here, or on transformed points in a replay).
void Reader::StoreArc3(const PT& s, const PT& m, const PT& e) {
    dem_->AppendArc(AppendArcBlk(), ARC3(T(s), T(m), T(e)));
}

// T() moves only the centre, so the radius is multiplied by ft_.D() separately.
void Reader::StoreCircle(const PT& c, double r) { dem_->AppendCrcl(AppendArcBlk(), CRCL(T(c), r * ft_.D())); }

// Three paths: a special line (1.01 reader in special-line mode), a plain line, or dash pieces
// gathered into one group so that the dashed line stays a single figure.
void Reader::ReadLine(const Line& l) {
    const PT a = P(l, 1), b = P(l, 3);
    if (gen_ == Generation::V101 && sln_mode_) {
        ReadSpclLine(a, b);
    } else if (!DashMode()) {
        StoreLine(a, b);
    } else {
        InGroup([&] { ReadLineX(a, b); });
    }
}

// stored_ keeps its memory from one polyline to the next; each point goes through the file matrix
// before the store copies it.
void Reader::StorePoly(const POLY& pts) {
    stored_.Reset(pts.Capacity());
    for (const PT& q : pts.Points()) stored_.Add(T(q));
    dem_->AppendPolyline(AppendPolyBlk(), stored_);
}

void Reader::ReadArc(const Line& l) {
    const PT s = P(l, 1), m = P(l, 3), e = P(l, 5);
    // Three points that make no arc (collinear, or two of them equal at three decimals) are kept
    // as a three-point polyline rather than dropped.
    if (!ArcPointsOk(s, m, e)) {
        POLY p(3);
        p.Add(s), p.Add(m), p.Add(e);
        StorePoly(p);
        return;
    }
    if (!DashMode()) {
        StoreArc3(s, m, e);
        return;
    }
    // A dashed arc needs centre and angles; points that give no valid arc store nothing.
    const ARC arc = ARC::From3(s, m, e);
    if (!arc.IsOK()) return;
    InGroup([&] { RreadArcX(arc); });
}

void Reader::ReadCir(const Line& l, bool filled) {
    const PT c = P(l, 1);
    const double r = D(l, 3);
    if (filled) {
        // Filled circles are never dashed and ignore the line type.
        dem_->AppendFCrcl(AppendArcBlk(), CRCL(T(c), r * ft_.D()));
    } else if (!DashMode()) {
        StoreCircle(c, r);
    } else {
        InGroup([&] { ReadCrclX(c, r); });
    }
}

void Reader::ReadPoly(const POLY& pts) {
    // When the conditions keep the line type, the polyline is stored as it is and the store's line
    // style draws it.
    if (cond.keep_lntype) {
        StorePoly(pts);
        return;
    }
    // Fewer than two points make no segment, so nothing is stored.
    if (pts.Count() < 2) return;
    // The piece cap holds for the polyline as one figure: when its segments
    // together would pass it, each is stored whole.
    const vxr::LinePattern pat = Pattern();
    double pieces = 0;
    if (lntype_ != 0) {
        // Pieces are summed over the segments and the summing stops once the cap is passed, since
        // only "over or not" matters from then on.
        for (size_t i = 1; i < pts.Count() && pieces <= kMaxDashPieces; ++i)
            pieces += LinePieces(pts[i - 1], pts[i], pat);
    }
    // A pattern with nothing to dash (the solid line type) keeps every
    // segment whole, without measuring it.
    double period = 0;
    for (double v : pat) period += v;
    // A pattern whose period is not at least 1e-16 (zero or negative pitches) counts as having
    // nothing to dash, so each segment goes out whole and solid.
    const bool plain = vxr::NoDashes(pat) || !(period >= 1e-16);
    // A polyline over the cap counts once in undashed_, however many segments it has.
    if (lntype_ != 0 && !plain && pieces > kMaxDashPieces) ++undashed_;
    auto draw = [&] {
        for (size_t i = 1; i < pts.Count(); ++i) {
            // Each segment is either dashed or stored whole. Stored whole, it goes through Solid
            // so the store does not dash it either.
            if (pieces <= kMaxDashPieces && !plain)
                ReadLineX(pts[i - 1], pts[i]);
            else
                Solid([&] { StoreLine(pts[i - 1], pts[i]); });
        }
    };
    if (lntype_ != 0)
        InGroup(draw);
    else
        draw();
}

// Example: with 4000 points collected, a new point stores those 4000, and the next polyline starts
// with point 4000 followed by the new one, so the two parts join without a gap.
void Reader::PolyAdd(const PT& p) {
    if (poly_.Count() >= kPolyPoints) {
        // A full polyline is stored and goes on in a new one from its last point.
        const PT last = poly_[poly_.Count() - 1];
        if (gen_ == Generation::V101)
            ReadPoly(poly_);
        else
            StorePoly(poly_);
        poly_.Clear();
        poly_.Add(last);
    }
    poly_.Add(p);
}

// -99999.9 marks a direction that the file has not given.
void Reader::ContStart() {
    collect_ = Collect::Contour;
    cont_.Reset(1000);
    cont_n_ = 0;
    dir_start_ = dir_second_ = dir_pend_ = dir_end_ = -99999.9;
}

// Directions shift as points come in. With three points whose directions are 10, 20 and 30, the
// result is start 10, second 20, before-end 20 and end 30.
void Reader::ContAdd(const Line& l) {
    const PT p = P(l, 0);
    const double dir = D(l, 2);
    const size_t n = cont_n_;
    // The 61st point ends the current contour. A new one starts at the previous last point with
    // that point's direction as its start, then takes this point, so it already holds two points.
    if (n >= kContourPoints) {
        // Both generations store a longer contour as pieces of 60 points that
        // share their end points, so every point of the file arrives.
        ContFinish();
        cont_.Reset(1000);
        dir_start_ = dir_second_ = dir_pend_ = dir_end_ = -99999.9;
        cont_.Add(cont_last_);
        cont_first_ = cont_last_;
        dir_start_ = dir_last_;
        dir_end_ = dir;
        cont_.Add(p);
        cont_cur_ = cont_last_ = p;
        dir_last_ = dir;
        cont_n_ = 2;
        return;
    }
    if (n == 0) {
        cont_first_ = p;
        dir_start_ = dir;
    } else if (n == 1) {
        dir_end_ = dir;
    } else if (n == 2) {
        dir_second_ = dir_end_;
        dir_pend_ = dir_end_;
        dir_end_ = dir;
    } else {
        dir_pend_ = dir_end_;
        dir_end_ = dir;
    }
    cont_.Add(p);
    cont_cur_ = cont_last_ = p;
    dir_last_ = dir;
    cont_n_ = n + 1;
}

void Reader::ContFinish() {
    // A contour of fewer than two points is dropped.
    if (cont_n_ < 2) return;
    // A contour that returns to its first point is stored closed, with the repeated last point
    // removed. An open one takes the end directions from the file.
    if (cont_cur_ == cont_first_) {
        cont_.Del();
        cont_.closed = true;
    } else {
        cont_.closed = false;
        cont_.sdir = dir_start_;
        cont_.sdir2 = dir_second_;
        cont_.edir = dir_end_;
        cont_.pdir = dir_pend_;
    }
    cont_.height = 0;
    cont_.CurveSplitAuto(20);
    // The matrix is applied to a copy, so cont_ stays in file coordinates.
    CONTLINE c = cont_;
    c *= ft_;
    dem_->Append(AppendContaBlk(), c);
}

void Reader::ReadMoji(const Line& l) {
    // Heights under 0.1 store nothing. The oldest reader counts such a text only when it has any
    // characters.
    if (mojisize_ < 0.1) {
        if (gen_ == Generation::Oldest && !QuotedText(l[5], true).empty()) ++small_text_;
        return;
    }
    const std::string text = QuotedText(l[5], true);
    if (text.empty()) return;
    GENESTR& s = dem_->CurStr();
    const double h = mojisize_;
    s.Hight(h);
    s.DCode(0);
    const PT p1 = P(l, 1), p2 = P(l, 3);
    // The text runs along p1 to p2. For a vertical text the MOJIANG angle is added on top.
    double ang = LN(p1, p2).GetAng();
    const bool vertical = Vertical(mojiang_);
    if (vertical) ang += mojiang_;
    SetVertical(s, vertical);
    double space = 0;
    // Half-width spacing applies only to the 1.01 reader with the host rule on, and never to
    // vertical text.
    const bool half = gen_ == Generation::V101 && half_rule_ && !vertical;
    if (Spacing(text, F_LENGTH(p1, p2), h, half, space)) s.Space(space);
    s.Angle(F_C_ANGLE(ang));
    // A height of exactly 0.1 passes the first test but not this one: it is not stored, and the
    // oldest reader counts it as too small.
    if (h > 0.1)
        dem_->AppendStr(AppendStrBlk(), T(p1), text);
    else if (gen_ == Generation::Oldest)
        ++small_text_;
}

void Reader::ReadCMoji(const Line& l) {
    const std::string text = QuotedText(l[3], false);
    if (text.empty()) return;
    double h;
    // The 1.01 reader divides the CMOJI size among the characters. "AB" at size 4.0 gives height
    // 2.0; with the half-width rule each half-width character weighs 0.5, so the height is 4.0.
    if (gen_ == Generation::V101) {
        double k;
        if (half_rule_) {
            int w = 0, n = 0;
            CountZenHan(text.c_str(), &w, &n);
            k = w + 0.5 * n;
        } else {
            k = CharCount(text);
        }
        if (!(k > 0)) return;
        h = cmojisize_ / k;
    } else {
        h = cmojisize_;
    }
    GENESTR& s = dem_->CurStr();
    s.Hight(h);
    s.DCode(1);
    // The upper four control bits are kept and the lower four are set to 5.
    s.Ctrl(static_cast<uint8_t>((s.Ctrl() & 0xF0) | 5));
    s.Angle(F_C_ANGLE(gen_ == Generation::V101 ? cmojiang_ : 0.0));
    if (h > 0.1)
        dem_->AppendStr(AppendStrBlk(), T(P(l, 1)), text);
    else if (gen_ == Generation::Oldest)
        ++small_text_;
}

void Reader::ReadMark(const Line& l) {
    dem_->Cur().mtrx = mtrx_no_;
    // The mark's block is taken before its code is known, so a mark that ends up without a code
    // still takes a block.
    const uint16_t blk = NewBlk(1, mark_blk_);
    mark_blk_ = blk;
    int code;
    if (gen_ == Generation::V101) {
        // Mark 0, or a mark the conditions map to 0, stores nothing and is not counted as left
        // out.
        const int n = pmk_ == 0 ? 0 : Chgr(cond.mark, pmk_);
        if (n == 0) return;
        code = n - 1;
    } else if (pltno_ != 0) {
        code = pmk_;
    } else {
        static const int kCodes[16] = {-1, 82, 0, 1, 2, 3, 133, 6, 33, 49, 17, 20, 23, 65, 68, 80};
        if (pmk_ == 0 || pmk_ > 15) {  // no plot mark of that number
            ++no_markcode_;
            return;
        }
        code = kCodes[pmk_];
    }
    dem_->Append(blk, static_cast<uint16_t>(code), T(P(l, 1)), pmsize_, 0.0);
}

void Reader::ReadSymb(const Line& l) {
    const PT p = P(l, 2);
    if (gen_ == Generation::Oldest) {
        // The oldest reader truncates field 1 and looks it up in its code table. The low 16 bits
        // of the entry give a code from 1 to 257, and entry code-1 gives the size.
        const double sv = std::trunc(D(l, 1));
        // A number outside the table, or a code that is 0 or past it, stores nothing.
        if (!(sv >= 0 && sv < static_cast<double>(symcode_.size()))) {
            ++no_symcode_;
            return;
        }
        const int32_t code = symcode_[static_cast<size_t>(sv)].code & 0xFFFF;
        if (code == 0 || code - 1 < 0 || code - 1 >= static_cast<int32_t>(symcode_.size())) {
            ++no_symcode_;
            return;
        }
        // The stored scale is symbsize_ over that size: SYMBSIZE 2.0 with a size of 0.5 gives 4.0.
        // A size that is not positive counts as 1.
        double size = symcode_[static_cast<size_t>(code - 1)].size;
        if (!(size > 0)) size = 1.0;
        dem_->Cur().mtrx = mtrx_no_;
        const uint16_t blk = NewBlk(152, symb_blk_);
        symb_blk_ = blk;
        dem_->Append(blk, static_cast<uint16_t>(code), T(p), symbsize_ / size, symbang_);
        return;
    }
    // The 1.01 reader maps the number through the conditions. The database extent is stored in
    // thousandths: y from 0 to 500 gives h = 0.5, so SYMBSIZE 2.0 gives a scale of 4.0. A
    // zero-width or zero-height extent falls back to the file's definition.
    const unsigned short s = static_cast<unsigned short>(L(l, 1));
    const int d = s == 0 ? 0 : Chgr(cond.symb, s);
    // Symbol d is the reference code d + 255, the block of database entry
    // d - 1: its extent sizes the symbol, as the writer sized the record.
    if (target_.sdb && d > 0 && d <= static_cast<int>(target_.sdb->Extents().size())) {
        const SDBEXTENT& e = target_.sdb->Extents()[static_cast<size_t>(d - 1)];
        const double w = (e.x2 - e.x1) * 0.001, h = (e.y2 - e.y1) * 0.001;
        if (w != 0 && h != 0) {
            dem_->Cur().mtrx = mtrx_no_;
            const uint16_t blk = NewBlk(152, symb_blk_);
            symb_blk_ = blk;
            dem_->Append(blk, static_cast<uint16_t>(d + 255), T(p), symbsize_ / h, symbang_);
            return;
        }
    }
    // The replay is looked up by the file's own number s, not the mapped one.
    ReadSymbDef(p, static_cast<int16_t>(s));
}

// One pass over the work copy finds where every number's first definition
// starts and keeps its lines, so that a symbol placed many times neither
// searches nor reads the file again. False when the copy cannot be opened.
bool Reader::IndexSymbDefs() {
    // If the copy cannot be opened, indexed_ stays false, so every later symbol tries again and
    // sets error 1 again.
    FILE* f = work_.empty() ? nullptr : win::OpenFile(work_, "rb");
    if (!f) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(f, std::fclose);
    std::unique_ptr<char[]> buf(new char[kReadBufBytes]);
    char line[kLineBufBytes];
    std::unique_ptr<char[][kFieldBufBytes]> fields(new char[kMaxFields][kFieldBufBytes]);
    indexed_ = true;
    // The definition whose lines are being kept (a replay runs to the next
    // SYMBS or SYMBE line, or to the end of the file).
    DefStart* open = nullptr;
    // The kept lines of the open definition end at the current size of def_lines_. A definition
    // that was not kept keeps first and last equal.
    auto close = [&] {
        if (open && open->kept) open->last = def_lines_.size();
        open = nullptr;
    };
    // A line that begins with the word, whole ("SYMBS", "SYMBS,...").
    auto begins = [](const char* p, size_t n, const char* word) {
        // "SYMBS" and "SYMBS,3" match; "SYMBSX" does not.
        return n >= 5 && std::memcmp(p, word, 5) == 0 && (n == 5 || p[5] == ',' || p[5] == '\0');
    };
    int64_t offset = 0;
    bool skip = false;
    for (;;) {
        // The block's start offset plus a position inside the block gives the file offset of that
        // line.
        const int64_t start = offset;
        const size_t n = ReadBlock(f, buf.get(), offset, skip);
        if (n == 0) break;
        size_t pos = 0;
        while (pos < n) {
            // Lines outside the definitions are only looked at where they
            // lie in the block; the others are taken as a replay takes them.
            const char* const text = buf.get() + pos;
            const void* lf = std::memchr(text, '\n', n - pos);
            size_t len = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) : n - pos;
            const size_t next = pos + len + (lf ? 1 : 0);
            if (len > 0 && text[len - 1] == '\r') --len;
            const bool symbs = begins(text, len, "SYMBS");
            const bool symbe = !symbs && begins(text, len, "SYMBE");
            // Lines outside a kept definition are looked at where they lie in the buffer without
            // being copied, which keeps this pass close to a plain scan.
            if (!symbs && !symbe && !(open && open->kept)) {
                pos = next;
                continue;
            }
            // Lines that matter are cut exactly the way the read loop and a replay cut them: at
            // most 255 bytes, with the carriage return dropped.
            if (!GetBlockLine(buf.get(), n, pos, line)) continue;
            // A SYMBS or SYMBE line closes the definition being kept. SYMBE itself is not kept,
            // since a replay stops at it.
            if (symbs || symbe) close();
            if (!symbs) {
                if (open && open->kept) {
                    // The line kept split, with the numbers its fields read as.
                    const size_t count = DivFields(line, fields.get());
                    DefLine kept{ReplayWord(fields[0]), static_cast<uint8_t>(count),
                                 static_cast<uint32_t>(def_text_.size()), static_cast<uint32_t>(def_num_.size())};
                    for (size_t i = 0; i < count; ++i) {
                        def_text_.append(fields[i], std::strlen(fields[i]) + 1);
                        def_num_.push_back(vxr::AtoD(fields[i]));
                    }
                    def_lines_.push_back(kept);
                    // Beyond kDefLineBytes (4 MiB) the whole definition's kept lines are removed
                    // again. Its later lines are not kept, because open->kept is now false, and a
                    // replay reads them from the work copy.
                    if (DefBytes() > kDefLineBytes) {
                        // Too much to keep: this definition is read from the work copy.
                        const DefLine& first = def_lines_[open->first];
                        def_text_.resize(first.text);
                        def_num_.resize(first.num);
                        def_lines_.resize(open->first);
                        open->kept = false;
                    }
                }
                continue;
            }
            // The key is field 1 narrowed to 16 bits. pos has already moved past the SYMBS line,
            // so the stored offset is that of the line after it. The skip flag is the one
            // ReadBlock needs when restarting at that offset.
            DivFields(line, fields.get());
            const int16_t key = static_cast<int16_t>(L(Line{fields.get(), kMaxFields}, 1));
            const size_t at = def_lines_.size();
            const auto made = defs_.emplace(
                key, DefStart{start + static_cast<int64_t>(pos), pos >= n && skip, true, at, at});
            // Only a number's first definition is recorded. For a later duplicate, open stays
            // null, so none of its lines are kept.
            if (made.second) open = &made.first->second;
        }
    }
    close();
    return true;
}

void Reader::ReadSymbDef(const PT& ins, int16_t number) {
    // The index is built when the first symbol needs the file's definitions, and only once per
    // run.
    if (!indexed_ && !IndexSymbDefs()) {
        error_ = 1;
        return;
    }
    const auto def = defs_.find(number);
    // Neither the database nor the file defines the number: the symbol
    // draws nothing and is left out.
    if (def == defs_.end()) {
        ++no_symdef_;
        return;
    }
    // Each replay starts from these defaults. Sizes, angle, base point and scale set by one
    // placement never carry over to the next.
    double o = 1.0, pcmojisize = 4.0, pmojisize = 1.2, pmojiang = 0;
    bool pvertical = Vertical(pmojiang);  // the text angle read as "%16.3f" stands vertical
    PT base;
    bool poly_open = false;
    POLY& poly = replay_poly_;  // a replay never starts another one
    poly.Clear();
    // Example: with o = 2, base (1, 1), insertion (10, 0) and definition point (3, 2), the point
    // lands at (15, 3).
    auto pt = [&](const PT& p) { return PT(o * p.x - base.x + ins.x, o * p.y - base.y + ins.y); };
    GENESTR& s = dem_->CurStr();
    // One line of the definition, what its first field says (ReplayWord)
    // and its fields; false where the replay ends.
    auto replay = [&](uint8_t w, const Line& l) -> bool {
        // A replay ends with the read at its bound (the read stops then).
        if (bound_.Reached(*dem_)) return false;
        // A replay ends at the next SYMBS or SYMBE, or at the end of the file.
        if (w == kWordSymbs || w == kWordSymbe) return false;
        if (w == kWordBpoint) {
            base = P(l, 1);
        } else if (w == kWordBrect) {
            // BRECT scales the definition to the current symbol size: with SYMBSIZE 2.0 and a
            // field-2 value of 4.0, o becomes 0.5.
            o = D(l, 2);
            if (D(l, 2) != 0) o = symbsize_ / D(l, 2);
        } else if (poly_open) {
            if (w == kWordPpolye) {
                StorePoly(poly);
                poly.Clear();
                poly_open = false;
            } else if (poly.Count() < kPolyPoints) {
                poly.Add(pt(P(l, 0)));
            }
        } else if (w == kWordPpolys) {
            poly_open = true;
            poly.Clear();
        } else if (w == kWordPline) {
            StoreLine(pt(P(l, 1)), pt(P(l, 3)));
        } else if (w == kWordParc) {
            const PT a = pt(P(l, 1)), b = pt(P(l, 3)), c = pt(P(l, 5));
            // The arc test uses the transformed points; StoreArc3 is given the untransformed ones,
            // because it applies the matrix itself.
            if (ArcPointsOk(T(a), T(b), T(c))) StoreArc3(a, b, c);
        } else if (w == kWordPcirc) {
            StoreCircle(pt(P(l, 1)), o * D(l, 3));
        } else if (w == kWordPmoji) {
            const std::string text = QuotedText(l[5], true);
            const double h = pmojisize * o;
            if (text.empty()) return true;
            s.Hight(h);
            s.DCode(0);
            // PMOJI points are scaled and moved by the base point only; the insertion point is
            // added when the text is stored.
            const PT p1(o * D(l, 1) - base.x, o * D(l, 2) - base.y),
                p2(o * D(l, 3) - base.x, o * D(l, 4) - base.y);
            double ang = LN(p1, p2).GetAng();
            if (pvertical) ang += pmojiang;
            SetVertical(s, pvertical);
            double space = 0;
            if (Spacing(text, F_LENGTH(p1, p2), h, half_rule_, space)) s.Space(space);
            s.Angle(F_C_ANGLE(ang));
            if (h > 0.1) dem_->AppendStr(AppendStrBlk(), T(p1 + ins), text);
        } else if (w == kWordPcmoji) {
            const std::string text = QuotedText(l[3], false);
            const double h = pcmojisize * o;
            if (text.empty()) return true;
            s.Hight(h);
            s.DCode(1);
            s.Ctrl(static_cast<uint8_t>((s.Ctrl() & 0xF0) | 5));
            s.Angle(F_C_ANGLE(cmojiang_));
            if (h > 0.1) dem_->AppendStr(AppendStrBlk(), T(pt(P(l, 1))), text);
        } else if (w == kWordPfont) {
            ReadFont(l);
        } else if (w == kWordPcmojisize) {
            pcmojisize = D(l, 1) * 2.0 / 3.0;
        } else if (w == kWordPmojisize) {
            pmojisize = D(l, 1);
        } else if (w == kWordPmojiang) {
            pmojiang = D(l, 1);
            pvertical = Vertical(pmojiang);
        }
        return true;
    };
    // A kept definition is rebuilt from memory: each line's NUL-separated fields become a pointer
    // array, and its pre-parsed numbers come from def_num_.
    if (def->second.kept) {
        const char* text[kMaxFields];
        for (size_t at = def->second.first; at < def->second.last; ++at) {
            const DefLine& kept = def_lines_[at];
            const char* t = def_text_.data() + kept.text;
            for (size_t i = 0; i < kept.count; ++i) {
                text[i] = t;
                t += std::strlen(t) + 1;
            }
            if (!replay(kept.word, Line{nullptr, kept.count, text, def_num_.data() + kept.num})) return;
        }
        return;
    }
    // A definition too large to keep is read again from the work copy, starting at its recorded
    // offset.
    FILE* f = win::OpenFile(work_, "rb");
    if (!f) {
        error_ = 1;
        return;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(f, std::fclose);
    std::unique_ptr<char[]> buf(new char[kReadBufBytes]);
    char line[kLineBufBytes];
    std::unique_ptr<char[][kFieldBufBytes]> fields(new char[kMaxFields][kFieldBufBytes]);
    int64_t offset = def->second.offset;
    bool skip = def->second.skip;
    for (;;) {
        const size_t n = ReadBlock(f, buf.get(), offset, skip);
        if (n == 0) return;
        size_t pos = 0;
        while (pos < n) {
            if (!GetBlockLine(buf.get(), n, pos, line)) continue;
            DivFields(line, fields.get());
            // The count is given as kMaxFields; DivFields leaves fields beyond the real count
            // empty, so they read as "" and 0.
            if (!replay(ReplayWord(fields[0]), Line{fields.get(), kMaxFields})) return;
        }
    }
}

// ---- line types ------------------------------------------------------------------------

vxr::LinePattern Reader::Pattern() const {
    // Types 6 and 7 repeat a six-step pattern, types 4 and 5 a four-step one, and the rest two
    // steps. Even positions are dashes and odd ones gaps. The defaults of type 4 give {7, 1.5, 2,
    // 1.5}, a period of 12.
    const int t = lntype_;
    const double p0 = pit_.Get(t, 0), p1 = pit_.Get(t, 1);
    if (t > 5) {
        const double p2 = pit_.Get(t, 2);
        return {p0, p1, p2, p1, p2, p1};
    }
    if (t > 3) {
        const double p2 = pit_.Get(t, 2);
        return {p0, p1, p2, p1};
    }
    return {p0, p1};
}

// Example: pattern {2, 1} (period 3) and a length of 10. k = round(8/3)+1 = 4 and r = 10-12+2 = 0.
// Since r < 2, r becomes 3 and k becomes 3, giving 3*2/2+1 = 4 pieces with 3 left to share between
// both ends.
double Reader::LinePieces(const PT& a, const PT& b, const vxr::LinePattern& pat, double* rest) const {
    double d = 0;
    for (double v : pat) d += v;
    const double len = F_LENGTH(a, b);
    const double p0 = pat[0], p1 = pat[1];
    if (vxr::NoDashes(pat) || !(d >= 1e-16)) return 1;
    double k = F_ROUND((len - p0) / d) + 1;
    double r = len - k * d + p0;
    if (r < p0 && len > d) r += d, k -= 1;
    // A line no longer than d - p0 + 0.2*p1 is too short to show the pattern, and is kept whole.
    if (k <= 0 || d - p0 + 0.2 * p1 >= len) return 1;
    if (rest) *rest = r;
    // Its dashes and the last piece; too many for one figure (or a length no
    // count holds) and it is kept whole.
    const double pieces = k * static_cast<double>(pat.size()) / 2 + 1;
    // Any count above the cap is returned as cap + 1, so callers only need to test for ">
    // kMaxDashPieces".
    return pieces <= kMaxDashPieces ? pieces : kMaxDashPieces + 1;
}

void Reader::ReadLineX(const PT& a, const PT& b) {
    const vxr::LinePattern pat = Pattern();
    const double len = F_LENGTH(a, b);
    Solid([&] {
        double r = 0;
        const double pieces = LinePieces(a, b, pat, &r);
        // A line kept whole, or one over the cap, is one solid element; only the over-cap case
        // counts in undashed_.
        if (pieces == 1 || pieces > kMaxDashPieces) {
            if (pieces > kMaxDashPieces) ++undashed_;
            StoreLine(a, b);
            return;
        }
        const LN ln(a, b);
        // Continuing the {2, 1} example over length 10 with r = 3: the dashes cover 0-1.5,
        // 2.5-4.5, 5.5-7.5 and finally 8.5-10, so each end keeps half of the rest.
        double s = r / 2;
        const double limit = len - s / 2;
        // The last piece runs from the last dash point to the end; with no
        // dash point at all it is the whole line.
        PT last = a, q = a;
        size_t i = 0;
        // kMaxDashSteps bounds the loop even when negative pitches would keep s from reaching the
        // limit.
        for (double steps = 0; s < limit && steps < kMaxDashSteps; ++steps) {
            q = ln.GetPtByOfs(s);
            if (i % 2 == 0)
                StoreLine(last, q);
            else
                last = q;
            i = (i + 1) % pat.size();
            s += pat[i];
        }
        StoreLine(q, b);
    });
}

// u and v are angles in radians from the +x direction. A piece that does not make a valid
// three-point arc at three decimals is dropped.
void Reader::StoreArcPiece(const PT& c, double r, double u, double v) {
    const PT p0(c.x + r, c.y);
    const PT s = p0.Turn(c, u), e = p0.Turn(c, v);
    const ARC arc(c, r, LN(c, s).GetAng(), LN(c, e).GetAng());
    const ARC3 a3(arc);
    if (!ArcPointsOk(a3.s, a3.m, a3.e)) return;
    StoreArc3(a3.s, a3.m, a3.e);
}

void Reader::ReadCrclX(const PT& c, double r) {
    if (!(r >= 1e-16)) return;
    vxr::LinePattern pat = Pattern();
    if (vxr::NoDashes(pat)) {
        Solid([&] { StoreCircle(c, r); });
        return;
    }
    double d = 0;
    // The pitches become angles by dividing by the radius. A radius below 1e-16 stores nothing at
    // all.
    for (double& v : pat) d += (v /= r);
    if (!(d >= 1e-16)) return;
    Solid([&] {
        // Example: radius 10 with pattern {2, 1} gives angles 0.2 and 0.1 (d = 0.3), and m =
        // round(20.94) = 21 repetitions. The pitches are then stretched by 2π/(21*0.3) so that
        // exactly 21 periods fill the circle.
        const double m = F_ROUND(kTwoPi / d);
        // One repetition or fewer keeps the circle whole. Too many pieces also keep it whole, and
        // that case is counted in undashed_.
        if (m <= 1 || !(m * pat.size() / 2 <= kMaxDashPieces)) {
            if (m > 1) ++undashed_;
            StoreCircle(c, r);
            return;
        }
        for (double& v : pat) v *= kTwoPi / (m * d);
        double s = pat[0], a = 0;
        size_t i = 0;
        // The loop stops half a final gap before 2π, so the last dash does not run into the first.
        const double end = kTwoPi - pat.back() / 2;
        for (double steps = 0; s < end && steps < kMaxDashSteps; ++steps) {
            if (i % 2 == 0)
                StoreArcPiece(c, r, a, s);
            else
                a = s;
            i = (i + 1) % pat.size();
            s += pat[i];
        }
    });
}

void Reader::RreadArcX(const ARC& arc) {
    // Equal start and end angles are treated as a full circle.
    if (F_ISZERO(arc.sa - arc.ea)) {
        ReadCrclX(arc.c, arc.r);
        return;
    }
    const double r = arc.r;
    if (!(r >= 1e-16)) return;
    vxr::LinePattern pat = Pattern();
    double w = F_C_ANGLE(arc.ea - arc.sa);
    // A span that normalises to 0 is taken as a full turn.
    if (w == 0) w = kTwoPi;
    if (vxr::NoDashes(pat)) {
        Solid([&] { StoreArcPiece(arc.c, r, arc.sa, arc.sa + w); });
        return;
    }
    double d = 0;
    for (double& v : pat) d += (v /= r);
    if (!(d >= 1e-16)) return;
    Solid([&] {
        const double p0 = pat[0];
        // This is the same count and rest as LinePieces, measured in angle instead of length; the
        // rest is shared between both ends and the last piece runs to the arc's end.
        double k = F_ROUND((w - p0) / d) + 1;
        double rest = w - k * d + p0;
        if (rest < p0) rest += d, k -= 1;
        if (k == 0 || !(k * pat.size() / 2 <= kMaxDashPieces)) {
            if (k != 0) ++undashed_;
            StoreArcPiece(arc.c, r, arc.sa, arc.sa + w);
            return;
        }
        double s = rest / 2;
        const double limit = w - s / 2;
        double a = arc.sa;
        size_t i = 0;
        for (double steps = 0; s < limit && steps < kMaxDashSteps; ++steps) {
            const double g = arc.sa + s;
            if (i % 2 == 0)
                StoreArcPiece(arc.c, r, a, g);
            else
                a = g;
            i = (i + 1) % pat.size();
            s += pat[i];
        }
        StoreArcPiece(arc.c, r, a, arc.sa + w);
    });
}

void Reader::ReadSpclLine(const PT& a, const PT& b) {
    MAKE_SLN maker(dem_, target_.drw, target_.psw, target_.sdb);
    if (maker.IsFail()) return;
    // The file gives a special line as a negative number: SEN,-3 looks up entry 3 of the
    // conditions, and a mapped 0 stores nothing.
    const int number = Chgr(cond.sln, static_cast<unsigned short>(0UL - static_cast<unsigned long>(sln_no_)));
    if (number == 0) return;
    RECTX ext;
    // A symbol whose extent is missing, or has zero width or height, cannot be drawn along the
    // line, so nothing is stored.
    if (!maker.Find(number - 1, ext) || ext.Width() == 0 || ext.Height() == 0) return;
    maker.Select(number - 1, ext);
    maker.SetColor(dem_->Cur().color);
    maker.SetWidth(dem_->Cur().width);
    maker.SetLayer(dem_->Cur().layer);
    const PT pts[2] = {a, b};
    // Each special line takes a block of its own (which holds its number):
    // one the maker could not make is left out and counted (error 2).
    if (maker.Create(pts, 2, 0) == 0) ++left_out_;
}

// ---- end marks and dimensions ----------------------------------------------------------

void Reader::SetYkind(const PT& a, const PT& b, int side) {
    // c lies ysize along a-b. l1 and l2 are taken from line a-c at distance |a-c| with offsets
    // +y/4 and -y/4; r1 and r2 are taken from a-b at distance 0 with the same offsets.
    const double y = ysize_;
    const LN ab(a, b);
    const PT c = ab.GetPtByOfs(y);
    const LN ac(a, c);
    const PT l1 = ac.GetPtByDst(F_LENGTH(a, c), y / 4), l2 = ac.GetPtByDst(F_LENGTH(a, c), -y / 4);
    const PT r1 = ab.GetPtByDst(0, y / 4), r2 = ab.GetPtByDst(0, -y / 4);
    Solid([&] {
        // Kinds 5 to 7 use only one of the sides, chosen by `side`. Kinds 2 and 9 are circles
        // around a; any other number draws no mark.
        switch (ykind_) {
            case 1:
                StoreLine(a, l1);
                break;
            case 2:
                StoreCircle(a, y / 2);
                break;
            case 3:
                StoreLine(a, l1), StoreLine(a, l2);
                break;
            case 4:
                StoreLine(a, l1), StoreLine(a, l2), StoreLine(l1, l2);
                break;
            case 5:
                StoreLine(a, side == 0 ? l1 : l2);
                break;
            case 6:
                StoreLine(a, side == 0 ? l1 : l2);
                StoreLine(c, side == 0 ? l1 : l2);
                break;
            case 7:
                if (side == 0)
                    StoreLine(a, r1), StoreLine(r1, l1), StoreLine(l1, c);
                else
                    StoreLine(a, r2), StoreLine(r2, l2), StoreLine(l2, c);
                break;
            case 8:
                StoreLine(a, r1), StoreLine(r1, l1), StoreLine(l1, c);
                StoreLine(a, r2), StoreLine(r2, l2), StoreLine(l2, c);
                break;
            case 9:
                StoreCircle(a, y / 2), StoreCircle(a, y / 4);
                break;
            default:
                break;
        }
    });
}

void Reader::ReadHiki(const Line& l) {
    const PT p1 = P(l, 1), p2 = P(l, 3);
    POLY poly(3);
    // With a circle end mark (kinds 2 and 9) the leader starts ysize/2 along from p1, at the
    // circle's rim, rather than inside the circle.
    poly.Add((ykind_ == 2 || ykind_ == 9) ? LN(p1, p2).GetPtByOfs(ysize_ / 2) : p1);
    poly.Add(p2);
    // A third point is taken only when the line has more than six fields. The 1.01 reader drops it
    // when it repeats p2.
    if (nfields_ > 6) {
        const PT p3 = P(l, 5);
        if (gen_ == Generation::Oldest || !(p3 == p2)) poly.Add(p3);
    }
    if (gen_ == Generation::V101)
        ReadPoly(poly);
    else
        StorePoly(poly);
    // The end mark sits at p1 and points toward p2, regardless of the line type.
    SetYkind(p1, p2, 0);
}

void Reader::ReadSunpo(const Line& l) {
    const PT p1 = P(l, 1), p2 = P(l, 3);
    PT s = p1, e = p2;
    // Circle end marks shorten the dimension line by ysize/2 at each end that carries a mark: with
    // YSIZE 1.3 the line starts and ends 0.65 inside.
    if (ykind_ == 2 || ykind_ == 9) {
        if (ypos_ == 1 || ypos_ == 3) s = LN(p1, p2).GetPtByOfs(ysize_ / 2);
        if (ypos_ == 2 || ypos_ == 3) e = LN(p2, p1).GetPtByOfs(ysize_ / 2);
    }
    StoreLine(s, e);
    // Kinds 5-7 are one-sided. A mark at the end alone uses side 1, and with marks at both ends
    // the end mark always takes side 1.
    const int side = (ykind_ == 5 || ykind_ == 6 || ykind_ == 7) ? 1 : 0;
    if (ypos_ == 1)
        SetYkind(p1, p2, 0);
    else if (ypos_ == 2)
        SetYkind(p2, p1, side);
    else if (ypos_ == 3)
        SetYkind(p1, p2, 0), SetYkind(p2, p1, 1);
}

void Reader::ReadASunpo(const Line& l) {
    const PT p1 = P(l, 1), p2 = P(l, 3), p3 = P(l, 5);
    PT s = p1, e = p3;
    const ARC a = ARC::From3(p1, p2, p3);
    // Only the dot end mark (kind 2) moves the ends, and only when the three points make a valid
    // arc.
    if (ykind_ == 2 && a.IsOK()) {
        // The arc's ends move to the rim of the end dots.
        auto move = [&](const PT& end) {
            const double rd = ysize_ / 2;
            // An end whose dot also covers all three points, or whose dot does not cross the arc's
            // circle, stays where it is.
            if (F_LENGTH(p1, end) < rd && F_LENGTH(p2, end) < rd && F_LENGTH(p3, end) < rd) return end;
            const double dist = F_LENGTH(a.c, end);
            if (!(dist > 0) || dist > a.r + rd || dist < std::fabs(a.r - rd)) return end;
            // Crossings of the arc's circle with the dot's circle.
            const double x = (dist * dist + a.r * a.r - rd * rd) / (2 * dist);
            const double hh = a.r * a.r - x * x;
            if (!(hh > 0)) return end;
            const double h = std::sqrt(hh);
            const PT u((end.x - a.c.x) / dist, (end.y - a.c.y) / dist);
            const PT c1(a.c.x + u.x * x - u.y * h, a.c.y + u.y * x + u.x * h);
            const PT c2(a.c.x + u.x * x + u.y * h, a.c.y + u.y * x - u.x * h);
            const double ang = LN(a.c, c1).GetAng();
            const double span = F_C_ANGLE(a.ea - a.sa);
            return F_C_ANGLE(ang - a.sa) <= span ? c1 : c2;
        };
        s = move(p1);
        e = move(p3);
    }
    const ARC moved = ARC::From3(s, p2, e);
    const PT m = moved.IsOK() ? moved.c : a.c;
    const LN m1(m, p1), m3(m, p3);
    // The sign says on which side of the centre-to-p1 direction p2 lies. It sets the offsets of t1
    // and t3, which are opposite to each other and give the end marks their directions.
    const double sign =
        (LN(m, p1).p2.x - m.x) * (p2.y - m.y) - (LN(m, p1).p2.y - m.y) * (p2.x - m.x) > 0 ? 1 : -1;
    const PT t1 = m1.GetPtByDst(m1.Length(), 100 * sign), t3 = m3.GetPtByDst(m3.Length(), -100 * sign);
    // Points that make no arc are kept as a three-point polyline. A dashed arc is dashed as one
    // group; any other arc is stored plain.
    if (!ArcPointsOk(s, p2, e)) {
        POLY poly(3);
        poly.Add(s), poly.Add(p2), poly.Add(e);
        StorePoly(poly);
    } else if (DashMode() && moved.IsOK()) {
        InGroup([&] { RreadArcX(moved); });
    } else {
        StoreArc3(s, p2, e);
    }
    const int side = (ykind_ == 5 || ykind_ == 6 || ykind_ == 7) ? 1 : 0;
    if (ypos_ == 1)
        SetYkind(p1, t1, 0);
    else if (ypos_ == 2)
        SetYkind(p3, t3, side);
    else if (ypos_ == 3)
        SetYkind(p1, t1, 0), SetYkind(p3, t3, 1);
}

}  // namespace vxrold
