// The reading engine of the two earlier VXR generations: the 1.01 reader of
// VxrFile and the oldest reader of vxrlib. Both copy the file to a work copy,
// read it in blocks of at most 30000 bytes, split lines into fields and turn
// the records into elements of the host's element store; the oldest reader is
// the 1.01 reader without read conditions, versions, groups, line types,
// special lines, the pen skip and the file's own symbol definitions, and with
// a symbol code table of its own. Every piece of state lives in one Reader
// object per run, so nothing is shared between the two libraries.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/levelcurves.h"
#include "drawing/planegeom.h"
#include "drawing/textstyles.h"
#include "drawing/transferopts.h"
#include "drawing/zumen.h"
#include "vxr/format.h"
#include "vxr/readbound.h"

namespace vxrold {

constexpr size_t kBlockBytes = 30000;                     // bytes read at a time
constexpr size_t kReadBufBytes = 64000;                   // the read buffer
constexpr size_t kLineBufBytes = vxr::kMaxLineBytes + 1;  // a line: 255 bytes and its end
constexpr size_t kFieldBytes = 79;                        // an unquoted field
// A field buffer holds a line, since a quoted text runs to the line's end.
constexpr size_t kFieldBufBytes = kLineBufBytes;
constexpr size_t kMaxFields = 32;
constexpr size_t kPolyPoints = 4000;   // points of one polyline element
constexpr size_t kContourPoints = 60;  // points of one contour element
// Pieces one dashed figure (a line, arc, circle or whole polyline) may
// become; beyond it the figure is kept whole.
constexpr double kMaxDashPieces = vxr::kMaxDashPieces;
// Once the element store holds this many blocks, figures share blocks, so
// the numbers left are enough for thousands of full blocks.
constexpr size_t kShareBlocksFrom = 0xFFFE - 4096;
// Elements one figure can add to a block at most (a dashed figure's pieces
// and its own element).
constexpr size_t kFigureRoom = static_cast<size_t>(kMaxDashPieces) + 1;

enum class Generation { V101, Oldest };

// ---- the reading loop's pieces ----------------------------------------------
// The work folder (host folder 10) in Windows form; empty when unknown.
std::string GetWorkFolder();
// Copies `source` (Windows form) to a new work copy in the work folder whose
// name no other run uses (created exclusively); its Windows path in `work`.
// 0 after the message "READ FILE OPEN ERROR" or "WRITE FILE OPEN ERROR"
// (caption "FielCp"), with nothing left behind; else 1.
int CopyToWorkFile(const std::string& source, std::string& work);

// Reads the next block from `offset` into `buf` (at least kBlockBytes): up to
// kBlockBytes bytes, a full block ending after its last line feed. A full
// block without any line feed is given whole and the rest of that over-long
// line is skipped by the next call (`skip` carries that between calls). The
// offset moves past what was given or skipped; 0 at the end of the file.
size_t ReadBlock(FILE* f, char* buf, int64_t& offset, bool& skip);
// The next line of the block at `pos` into `line` (kLineBufBytes): bytes up to
// the line feed, at most 255 kept (cut at a character boundary), one carriage
// return at the end dropped. `pos` moves past the line feed. True when the
// line is not empty.
bool GetBlockLine(const char* block, size_t length, size_t& pos, char* line);
// Splits a line into fields: commas separate them until the first double
// quote, from which the rest of the line (commas and quotes included) is one
// field, kept whole. At most kMaxFields fields; a field before the quote is
// cut after kFieldBytes bytes at a character boundary; fields beyond the
// count are empty. Returns the count.
size_t DivFields(const char* line, char (*fields)[kFieldBufBytes]);
// As DivFields, splitting the line where it stands: each field is ended by a
// NUL within it and `fields` points at the fields (for a caller that splits
// its own copy of each line and never reads past the count).
size_t SplitFieldsInPlace(char* line, const char** fields);

// ---- the oldest reader's symbol code table ------------------------------------
struct SymCode {
    int32_t code = 0;
    double size = 1.0;
};
using SymCodeTable = std::array<SymCode, 257>;
// Codes from [SYMCODE] of "\karvo\system\caddata\symcnb.sym", sizes from
// SDB.SYM of host folder 13 ("[a:b]" selects entry a x 16 + b, ignored outside
// 0-256; "IMAGE:A,B,C,D" sets its size to the larger of (D - B) and (C - A)
// thousandths).
void LoadSymCode(SymCodeTable& table);
// The size part from the text of SDB.SYM (for tests and the fuzz target).
void ReadSymSizes(const std::string& text, SymCodeTable& table);

// ---- one run -------------------------------------------------------------------
class Reader {
public:
    struct Target {
        DEM* dem = nullptr;
        XPSW* psw = nullptr;
        DEMDRW* drw = nullptr;
        SDB* sdb = nullptr;  // 1.01 only
        int type = 1;
        PAPERSET* paper = nullptr;
    };
    Reader(Generation gen, const Target& target);

    // The 1.01 reader's conditions (ignored by the oldest reader).
    VXRJKN_READ cond;

    // Reads the work copy (Windows form). Returns the result of the export:
    // 0 when the copy cannot be opened (`error` becomes 1) or the user
    // cancelled at the version prompt; 0 with `error` 2 when a figure found
    // no block to take it (no block number left), a dashed figure would pass
    // the piece cap and was drawn solid, or the read reached its bound
    // (vxr::ReadBound: reading stops there), or (oldest reader) figures of
    // records it does not read, symbols or plot marks without a code, texts
    // too small to store or a polyline or contour the file ends inside were
    // left out; what was read stays in the drawing and one log entry says
    // what was not whole; else the matrix number, or 1.
    int Run(const std::string& work_path);
    int Error() const { return error_; }
    bool Cancelled() const { return cancelled_; }

    // ---- reading state (public for the record readers' tests) ----
    uint8_t MtrxNo() const { return mtrx_no_; }
    const MTRX& FileMtrx() const { return ft_; }
    uint8_t LineType() const { return lntype_; }
    bool SpecialLine() const { return sln_mode_; }
    bool PenSkip() const { return skip_; }
    const LNPAT_PITCH_TYPE& Pitches() const { return pit_; }
    const SymCodeTable& SymCodes() const { return symcode_; }
    long PltNo() const { return pltno_; }

private:
    using Fields = char (*)[kFieldBufBytes];
    // One line's fields: `count` of them in `f`, or where `text` points
    // (a line split where it stands, a kept line of a symbol definition),
    // with the numbers they read as at `num` when known; a field past the
    // count is empty.
    struct Line {
        Fields f;
        size_t count;
        const char* const* text = nullptr;
        const double* num = nullptr;
        const char* operator[](size_t i) const { return i < count ? (text ? text[i] : f[i]) : ""; }
    };

    // dispatch
    int Dispatch(const Line& l);
    double D(const Line& l, size_t i) const;
    long L(const Line& l, size_t i) const;
    PT P(const Line& l, size_t i) const { return {D(l, i), D(l, i + 1)}; }
    PT T(const PT& p) const { return ft_.Apply(p); }

    // number conversion (0 outside the table)
    int Chgr(const std::array<int32_t, VXRJKN_READ::kTableSize>& t, unsigned short n) const;

    // blocks
    uint16_t AppendBlk(uint8_t kind, uint16_t remembered);
    uint16_t NewBlk(uint8_t kind, uint16_t remembered);
    uint16_t SpareBlk(uint16_t b) const;
    uint16_t KindBlk(uint8_t kind, uint16_t& remembered);
    uint16_t AppendLnBlk() { return KindBlk(0, ln_blk_); }
    uint16_t AppendArcBlk() { return KindBlk(2, arc_blk_); }
    uint16_t AppendPolyBlk() { return KindBlk(4, poly_blk_); }
    uint16_t AppendContaBlk() { return KindBlk(4, poly_blk_); }
    uint16_t AppendStrBlk() { return KindBlk(5, str_blk_); }

    // page and attributes
    void ReadZumen(const Line& l);
    void ReadZumen3();
    void ReadLay(const Line& l, bool register_mtrx);
    void ReadLay2();
    void ReadLay3(const Line& l);
    MTRX LayMtrx(const Line& l) const;
    void ReadSou(const Line& l);
    int ReadPen(const Line& l);
    void ReadFont(const Line& l);
    void ReadSen(const Line& l);

    // figures
    void ReadLine(const Line& l);
    void ReadArc(const Line& l);
    void ReadCir(const Line& l, bool filled);
    void ReadPoly(const POLY& pts);
    void StorePoly(const POLY& pts);
    void PolyAdd(const PT& p);
    void ContStart();
    void ContAdd(const Line& l);
    void ContFinish();
    void ReadMoji(const Line& l);
    void ReadCMoji(const Line& l);
    void ReadMark(const Line& l);
    void ReadSymb(const Line& l);
    void ReadSymbDef(const PT& ins, int16_t number);

    // line types, end marks, dimensions
    vxr::LinePattern Pattern() const;
    // Pieces the line a-b makes in the pattern: 1 when it is kept whole,
    // above kMaxDashPieces when it has too many to be dashed; `rest`, when
    // dashed, the length the dashes leave to share between both ends.
    double LinePieces(const PT& a, const PT& b, const vxr::LinePattern& pat, double* rest = nullptr) const;
    void StoreLine(const PT& a, const PT& b);
    void StoreArc3(const PT& s, const PT& m, const PT& e);
    void StoreArcPiece(const PT& c, double r, double u, double v);
    void StoreCircle(const PT& c, double r);
    void ReadLineX(const PT& a, const PT& b);
    void ReadCrclX(const PT& c, double r);
    void RreadArcX(const ARC& arc);
    void ReadSpclLine(const PT& a, const PT& b);
    void SetYkind(const PT& a, const PT& b, int side);
    void ReadHiki(const Line& l);
    void ReadSunpo(const Line& l);
    void ReadASunpo(const Line& l);
    bool DashMode() const { return gen_ == Generation::V101 && !cond.keep_lntype && lntype_ != 0; }
    template <typename Fn>
    void InGroup(Fn fn);
    template <typename Fn>
    void Solid(Fn fn);

    Generation gen_;
    Target target_;
    DEM* dem_;
    std::string work_;
    int error_ = 0;
    bool cancelled_ = false;
    vxr::ReadBound bound_;

    uint16_t ln_blk_ = DEM_NO_BLOCK, arc_blk_ = DEM_NO_BLOCK, poly_blk_ = DEM_NO_BLOCK,
             str_blk_ = DEM_NO_BLOCK;
    uint16_t mark_blk_ = DEM_NO_BLOCK, symb_blk_ = DEM_NO_BLOCK;
    uint16_t group_blk_ = DEM_NO_BLOCK;
    size_t left_out_ = 0;  // figures no block could take
    size_t undashed_ = 0;  // figures over the dash-piece cap, drawn solid
    // Figures a reader leaves out, told at the end of its run: records of
    // figures it does not read (by keyword, kUnreadWords; the 1.01 reader
    // reads filled circles, groups and their base points, and takes a special
    // line's group by its figures, so PCIR, BPOINT and BPOLYS count for the
    // oldest reader only), symbols whose number neither the symbol database
    // nor the file defines (1.01 reader), and for the oldest reader symbols
    // without a usable code, plot marks without a code, texts too small to be
    // stored, and a polyline or contour the file ends inside.
    static constexpr const char* kUnreadWords[] = {"DOWN",   "PCIR", "CLOTH", "FILLS", "BPOINT",
                                                   "BPOLYS", "BIMG", "PIMG",  "POINT"};
    static constexpr bool kUnreadByOldestOnly[] = {false, true,  false, false, true,
                                                   true,  false, false, false};
    std::array<size_t, std::size(kUnreadWords)> unread_{};
    size_t no_symcode_ = 0, no_symdef_ = 0, no_markcode_ = 0, small_text_ = 0, unended_ = 0;
    bool in_symbdef_ = false;  // between SYMBS and SYMBE (oldest reader)
    size_t CountUnread(std::string_view keyword);
    // The counts above as the log tells them, joined by "; "; empty when
    // there are none.
    std::string LeftOutTold() const;
    bool group_ = false;
    bool blkflag_ = false;
    bool lay_seen_ = false;
    uint8_t mtrx_no_ = 0;
    MTRX ft_;
    double mojisize_ = 1.2, mojiang_ = 0, cmojisize_ = 4.0, cmojiang_ = 0;
    uint16_t pmk_ = 3;
    double pmsize_ = 1.5, symbsize_ = 2.0, symbang_ = 0;
    double ysize_ = 1.3;
    uint16_t ykind_ = 3, ypos_ = 2;
    uint8_t lntype_ = 0;
    bool sln_mode_ = false;
    long sln_no_ = 0;
    bool skip_ = false;
    LNPAT_PITCH_TYPE pit_, cmp_;
    size_t nfields_ = 0;

    enum class Collect { None, Poly, Contour } collect_ = Collect::None;
    POLY poly_{kPolyPoints};
    POLY stored_;  // a polyline as StorePoly stores it (its memory kept from one to the next)
    POLY replay_poly_{kPolyPoints};  // a polyline of a symbol definition being replayed
    CONTLINE cont_{1000};
    size_t cont_n_ = 0;
    PT cont_first_, cont_last_, cont_cur_;
    double dir_start_ = 0, dir_second_ = 0, dir_pend_ = 0, dir_end_ = 0, dir_last_ = 0;

    // Where each number's first definition in the work copy goes on: the
    // offset of the line after its SYMBS (and whether that falls inside an
    // over-long line), and its lines as a replay takes them, kept split in
    // def_lines_ (from `first` to `last`) unless they would take the kept
    // lines past kDefLineBytes (then `kept` is false and a replay reads them
    // from the work copy).
    struct DefStart {
        int64_t offset;
        bool skip;
        bool kept;
        size_t first, last;
    };
    // A kept line: what its first field says to a replay (ReplayWord), its
    // field count, its fields (each ended by a NUL) from `text` in
    // def_text_, and the numbers they read as from `num` in def_num_.
    struct DefLine {
        uint8_t word;
        uint8_t count;
        uint32_t text;
        uint32_t num;
    };
    static constexpr size_t kDefLineBytes = size_t{4} << 20;
    std::map<int16_t, DefStart> defs_;
    std::vector<DefLine> def_lines_;
    std::string def_text_;
    std::vector<double> def_num_;
    size_t DefBytes() const {
        return def_lines_.size() * sizeof(DefLine) + def_text_.size() + def_num_.size() * sizeof(double);
    }
    bool indexed_ = false;
    bool IndexSymbDefs();
    static uint8_t ReplayWord(const char* field);

    SymCodeTable symcode_{};
    long pltno_ = 0;
    bool half_rule_ = false;  // the half-width rule, taken once a read
};

}  // namespace vxrold
