// The exported interface of Vxr102, the current-generation VXR library: the
// reader entry VXR102READFILE, the reader classes VxrRead102Base,
// VxrRead102BaseAttr and VxrRead102, the writer (vxr/vxrwrite102.h) and the
// imaging-kit loader. The reader turns every record of a file into drawing
// elements: lines, arcs, circles, polylines, groups, symbols (from the symbol
// database or replayed from the file's own definitions), contours, filled
// areas, leaders, dimensions, texts, plot marks and pasted images.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drawing/layermap.h"
#include "drawing/levelcurves.h"
#include "drawing/planegeom.h"
#include "drawing/textstyles.h"
#include "drawing/transferopts.h"
#include "drawing/zumen.h"
#include "vxr/format.h"
#include "vxr/imagekit.h"  // the imaging-kit loader shared with ImgInfo
#include "vxr/readbound.h"
#include "vxr/vxrwrite102.h"

// ---- reader attribute state ---------------------------------------------------
class VxrRead102BaseAttr {
public:
    VxrRead102BaseAttr();
    ~VxrRead102BaseAttr();

    void init();
    void backup();
    void restore();

    // Each setter returns the previous value.
    double Set_ysize(double v);  // truncated toward zero, kept within 0-65535
    double Get_ysize() const { return cur_.ysize; }
    uint16_t Set_ykind(uint16_t v) { return Swap(cur_.ykind, v); }
    uint16_t Get_ykind() const { return cur_.ykind; }
    uint16_t Set_ypos(uint16_t v) { return Swap(cur_.ypos, v); }
    uint16_t Get_ypos() const { return cur_.ypos; }
    double Set_mojisize(double v) { return Swap(cur_.mojisize, v); }
    double Get_mojisize() const { return cur_.mojisize; }
    double Set_mojiangle(double v) { return Swap(cur_.mojiangle, v); }
    double Get_mojiangle() const { return cur_.mojiangle; }
    double Set_cmojisize(double v) { return Swap(cur_.cmojisize, v); }
    double Get_cmojisize() const { return cur_.cmojisize; }
    double Set_cmojiangle(double v) { return Swap(cur_.cmojiangle, v); }
    double Get_cmojiangle() const { return cur_.cmojiangle; }
    uint16_t Set_pmk(uint16_t v) { return Swap(cur_.pmk, v); }
    uint16_t Get_pmk() const { return cur_.pmk; }
    double Set_pmsize(double v) { return Swap(cur_.pmsize, v); }
    double Get_pmsize() const { return cur_.pmsize; }
    double Set_symbsize(double v) { return Swap(cur_.symbsize, v); }
    double Get_symbsize() const { return cur_.symbsize; }
    double Set_symbangle(double v) { return Swap(cur_.symbangle, v); }
    double Get_symbangle() const { return cur_.symbangle; }
    int Set_slnno(int v) { return Swap(cur_.slnno, v); }
    int Get_slnno() const { return cur_.slnno; }
    uint8_t Set_lntype(uint8_t v) { return Swap(cur_.lntype, v); }
    uint8_t Get_lntype() const { return cur_.lntype; }
    double Set_pit(uint8_t type, uint8_t index, double v);
    double Get_pit(uint8_t type, uint8_t index) const { return cur_.pit.Get(type, index); }
    uint8_t Set_ex_lntype(uint8_t v) { return Swap(cur_.ex_lntype, v); }
    uint8_t Get_ex_lntype() const { return cur_.ex_lntype; }
    // Pitches in 1/100 mm, read back in millimetres; index 0-9.
    double Set_ex_pit(uint8_t index, uint16_t hundredths);
    double Get_ex_pit(uint8_t index) const;
    double Set_ex_mojiwidth(double v) { return Swap(cur_.ex_mojiwidth, v); }
    double Get_ex_mojiwidth() const { return cur_.ex_mojiwidth; }
    uint8_t Set_ex_fontbold(uint8_t v) { return Swap(cur_.bold, v); }
    uint8_t Get_ex_fontbold() const { return cur_.bold; }
    uint8_t Set_ex_fontitalic(uint8_t v) { return Swap(cur_.italic, v); }
    uint8_t Get_ex_fontitalic() const { return cur_.italic; }
    uint8_t Set_ex_fontunder(uint8_t v) { return Swap(cur_.under, v); }
    uint8_t Get_ex_fontunder() const { return cur_.under; }
    uint8_t Set_ex_fonpos(uint8_t v) { return Swap(cur_.fonpos, v); }
    uint8_t Get_ex_fonpos() const { return cur_.fonpos; }

private:
    template <typename T>
    static T Swap(T& slot, T v) {
        T old = slot;
        slot = v;
        return old;
    }
    struct Values {
        double ysize = 1;  // the file gives no default size: 1.3, truncated as every size is
        uint16_t ykind = 3;
        uint16_t ypos = 2;
        double mojisize = 1.2;
        double mojiangle = 0;
        double cmojisize = 4.0;
        double cmojiangle = 0;
        uint16_t pmk = 3;
        double pmsize = 1.5;
        double symbsize = 2.0;
        double symbangle = 0;
        int slnno = 0;
        uint8_t lntype = 0;
        LNPAT_PITCH_TYPE pit;
        uint8_t ex_lntype = 0;
        uint16_t ex_pit[10] = {};
        double ex_mojiwidth = 1.0;
        uint8_t bold = 0, italic = 0, under = 0;
        uint8_t fonpos = 1;
    };
    Values cur_, saved_;
};

// ---- line reader and error state ---------------------------------------------------
class VxrRead102Base {
public:
    VxrRead102Base();
    virtual ~VxrRead102Base();
    // Writes the message of the current code into `text` (when not null) and
    // returns the code: 0 done, 1 basic information missing, 2 open failed,
    // 3 read to the end with figures kept simpler, cut short or left out (see
    // VxrRead102::TruncatedFigures, NonFiniteFigures, UnreadFigures and
    // UndefinedSymbols).
    virtual int Get_Error(char* text);
    virtual bool IsOk() const { return error_ == 0; }
    // Reads the next line and classifies it; 0 when reading ends.
    virtual int GetParam();

    int initmaster();
    // Opens `path` (Windows form) for reading; 1 when open, else error 2.
    int readinit(const char* path);
    // Reads from an open stream instead (the reader takes it over).
    int readinit(FILE* stream);
    void initdefault();
    int readfinish();
    int64_t get_fp();
    // Size in bytes of the open file; 0 when it cannot be told.
    int64_t InputBytes();
    void fp_backup(int64_t pos);
    void fp_restore();
    // Moves the file to `pos`; false when it cannot.
    bool fp_seek(int64_t pos);
    // Keeps the bytes from `start` to `end` (whole lines just read, such as
    // a symbol definition) in memory, so that reading there again after a
    // seek takes them from memory instead of the file. Ranges past the
    // budget (kMaxPinBytes each, kPinBudget in all) are read from the file.
    void PinRange(int64_t start, int64_t end);
    static constexpr size_t kMaxPinBytes = size_t{1} << 20;
    static constexpr size_t kPinBudget = size_t{8} << 20;
    // Bytes of the file read at a time.
    static constexpr size_t kWindowBytes = size_t{256} << 10;
    int GetBuff() { return 0; }
    // One line into the line buffer: LF ends it, one CR before LF is dropped,
    // bytes past 255 are discarded (cut at a character boundary). 0 at the end
    // of the file and for an empty line.
    int GetLine();
    int DivLine();
    void Set_Error(int code);
    void Clear_Error() { error_ = 0; }

    // The current line, its fields (empty past the count) and keyword code.
    const char* Line() const { return line_.get() ? line_.get() : ""; }
    uint16_t FieldCount() const { return nfield_; }
    const char* Field(size_t i) const {
        if (!split_ || i >= nfield_ || i >= vxr::kMaxFields) return "";
        return field_at_[i];
    }
    int KeyCode() const { return code_; }
    VxrRead102BaseAttr& Attr() { return attr_; }

protected:
    double FieldD(size_t i) const { return vxr::AtoD(Field(i)); }
    int64_t FieldL(size_t i) const { return vxr::AtoL(Field(i)); }

    int error_ = 1;
    FILE* fp_ = nullptr;
    // The file is read through one buffer: `window_` holds `window_len_`
    // bytes of the file from offset `window_off_`, the next line starts at
    // `window_pos_`; `file_pos_` is where the stream stands (-1: unknown).
    // While `pin_` is set, lines come from that kept range instead.
    bool Refill();
    void ResetWindow();
    std::unique_ptr<char[]> window_;
    size_t window_len_ = 0, window_pos_ = 0;
    int64_t window_off_ = 0, file_pos_ = -1;
    std::map<int64_t, std::string> pins_;
    size_t pinned_bytes_ = 0;
    const std::string* pin_ = nullptr;
    int64_t pin_start_ = 0;
    size_t pin_pos_ = 0;
    std::unique_ptr<char[]> line_;
    uint16_t nfield_ = 0;
    // The current line's fields, split where they stand in a copy of it
    // (vxr::SplitInPlace).
    std::unique_ptr<char[]> split_;
    const char* field_at_[vxr::kMaxFields] = {};
    int code_ = -1;
    std::string path_;
    int64_t saved_pos_ = 0;
    VxrRead102BaseAttr attr_;
};

// ---- the reader ------------------------------------------------------------------------
class VxrRead102 : public VxrRead102Base {
public:
    // Pieces one dashed figure (a line, arc, circle or a whole polyline) may
    // become; beyond it the figure is kept whole, undashed.
    static constexpr double kMaxDashPieces = vxr::kMaxDashPieces;
    // Elements one read may make: this many per byte of the file, plus room
    // for one figure at the piece cap, and never more than the bound of every
    // VXR read (vxr::ReadBound: 4,000,000 elements or 256 MiB of the element
    // store). A record of some twenty bytes makes one element, or a few
    // hundred dash pieces on a long line, so a drawing is never near it,
    // while the drawing of any file stays within a memory budget (a 4 KB
    // file: at most 272,000 elements). Elements past it are not made, the
    // read reports code 3 and the log says so once.
    static constexpr double kElementsPerByte = vxr::kElementsPerByte;
    static constexpr double kElementsBase = kMaxDashPieces;

    VxrRead102();
    VxrRead102(ZUMEN* drawing, unsigned short type, PAPERSET* paper, const char* image_folder, int mode);
    ~VxrRead102() override;
    int Get_Error(char* text) override;

    void initmaster();
    void Set(ZUMEN* drawing, unsigned short type, PAPERSET* paper, const char* image_folder);
    void init();
    void initparam();
    // Reads the file named by the read conditions (or `stream` when given).
    void Run(FILE* stream = nullptr);
    void finish();
    void symtbl_clear();
    bool IsSDB() const { return sdb_ != nullptr; }
    bool IsSHDB() const { return shdb_ != nullptr; }

    int ChgrPenNo(unsigned short n) const;
    int ChgrPltNo(unsigned short n) const;
    int ChgrSymNo(unsigned short n) const;
    int ChgrSlnNo(unsigned short n) const;

    // Dispatches the current line; 0 when reading must stop.
    int Analyse();

    // ---- state records ----
    int ReadSou();
    int ReadPen();
    int ReadSen();
    void MakeLntypePat(int n, double p1, double p2, double p3);
    int ReadYkind();
    int ReadYpos();
    int ReadYsize();
    int ReadFont();
    int ReadMojiSize();
    int ReadMojiang();
    int ReadCMojiSize();
    int ReadCmojiang();
    int ReadPmk();
    int ReadPmsize();
    int ReadSymbsize();
    int ReadSymbang();
    int ReadClrv();
    int ReadWidthv();
    int ReadSenex();
    void MakeLntypePatex(uint8_t type);
    int ReadFontex();
    int ReadMojisizehi();
    int ReadFontflag();
    int ReadMojipnt();
    void GetLNPat();
    void LayNameAdd(int no, const char* name);
    const char* LayNameGet(int no) const;
    void LayNameClear() { laynames_.clear(); }

    // ---- page set-up ----
    int ReadZumen();
    int ReadZumen3();
    int ReadLay();
    int ReadLay1();
    int ReadLay2();
    void FixPendingPage();
    // Builds the current LAY record's matrix; keeps it (and returns true) when
    // its scales are unequal or 1, which leaves the page for later.
    bool KeepLayMatrix(MTRX& m);

    // ---- blocks, lines, arcs, circles ----
    int AppendBlk(unsigned char kind);
    // A new element-store block of `kind`, or when the store has no block
    // number left, the last block of that kind this read made (SpareBlk);
    // -1 when neither. `room`: the elements the figure puts into it.
    int NewBlk(unsigned char kind, size_t room = 1);
    int SpareBlk(unsigned char kind, size_t room = 1) const;
    int AppendxxBlk(unsigned char kind);
    int AppendLnBlk();
    int AppendPtBlk();
    int AppendArcBlk();
    int AppendPolyBlk();
    int AppendContaBlk();
    int AppendStrBlk();
    int AppendSinBlk();
    int AppendSrfBlk();
    int ReadLine();
    int ReadArc();
    int ReadCir();
    int ReadPCir();
    int ReadPoly(POLY* points);
    int ReadLineX(const LN& line);
    int RreadArcX(const ARC& arc);
    // A dashed arc, its pieces in one group block unless a group is open.
    int DashArcInGroup(const ARC& arc);
    int ReadCrclX(const CRCL& circle);
    int ReadSpclLine(const LN& line);
    bool CheckArcPts(const PT& s, const PT& m, const PT& e) const;

    // ---- symbols, groups, polylines, contours and filled areas ----
    // One symbol definition of the file: its number, reference size, base
    // point and the file positions after its SYMBS and SYMBE lines.
    struct SymbDef {
        int16_t number = 0;
        double size = 1.0;
        PT base;
        int64_t start = 0;
        int64_t end = -1;
    };
    // Replays nested deeper than this draw nothing.
    static constexpr size_t kMaxReplayDepth = 8;
    // Blocks in the element store from which figures share blocks (NewBlk).
    static constexpr size_t kShareBlocksFrom = 0xFFFE - 4096;
    // Points of one polyline element; a longer polyline goes on in the next
    // element. A filled area is one element of all its points.
    static constexpr size_t kPolyPoints = 4000;
    int ReadSymb();
    int ReadSymbTbl(PT point, unsigned short number);
    // The first definition of that number; nullptr when there is none.
    const SymbDef* SymbGet(unsigned short number) const;
    void SymbPtCal(PT& p) const { p = SymPt(p); }
    void SymbLengCal(double& v) const { v = SymLen(v); }
    int RealSymbStart();
    int RealSymbEnd();
    int ReadBPoint();
    int ReadBRect();
    // Called after each line: ends the replays whose definitions were read.
    void ReplayCheck();
    const std::vector<SymbDef>& SymbTable() const { return symtbl_; }
    size_t ReplayDepth() const { return replay_.size(); }
    int SetStart();
    int SetEnd();
    int ReadSets() { return SetStart(); }
    int ReadSete() { return SetEnd(); }
    int PolyStart();
    int PolyAdd(const char* x, const char* y);
    int PolyEnd();
    void PolyClear();
    int ReadPolys() { return PolyStart(); }
    int ReadPolye() { return PolyEnd(); }
    int FillStart();
    int ContStart();
    int ContAdd();
    int ContEnd();
    void ContClear();
    int ReadConta();
    int ReadContah();
    int ReadFillcrc();
    int ReadFillline();
    int ReadFillarc();
    int ReadCoordLine();

    // ---- leaders, dimensions and terminators ----
    int SetYkind(PT p, PT q, unsigned char mirrored);
    int ReadHiki();
    int ReadSunpo();
    int ReadASunpo();
    static bool IsInCrcl3(const PT& a, const PT& b, const PT& c, const CRCL& circle);

    // ---- texts, plot marks and images ----
    int ReadMoji();
    int ReadCMoji();
    int ReadMark();
    // Draws plot mark `mark` (0 and numbers past 15 as 1) of `size` at `p`
    // (file coordinates) into `blk`; lines, polylines and circles.
    static void DrawMark(DEM* dem, const MTRX& m, uint16_t blk, unsigned mark, double size, const PT& p);
    // Insertion point of a text by its anchor bits (low 4 of the control bits).
    static PT MojiBasePt(bool vertical, const PT& p1, const PT& p2, uint8_t anchor, double height, double width);
    // 1 go on, 0 the user chose to stop reading.
    int ReadImage();

    // State visible to callers and tests.
    const MTRX& ReaderMtrx() const { return rmtrx_; }
    bool ExtensionMode() const { return ext_mode_; }
    bool FigureSkip() const { return skip_; }
    bool HasMapping() const { return map_ != nullptr; }
    bool AuxLayer() const { return aux_layer_; }
    uint8_t MtrxNo() const { return mtrx_no_; }
    // Points of a filled area dropped in this run because collecting them
    // reached the read's bound (reading stops there).
    size_t DroppedPoints() const { return dropped_points_; }
    // Symbol references that drew nothing because their replay would nest
    // too deep, refer to a definition being replayed, or pass the read's
    // replay budget.
    size_t RefusedReplays() const { return refused_replays_; }
    // Symbol references that drew nothing because neither the file nor the
    // symbol database defines their number (or the drawing has no symbol
    // database); any makes the result 3.
    size_t UndefinedSymbols() const { return undefined_symbols_; }
    // Images skipped: not found, the user said No, the kit did not know the
    // file, the path was refused, or the copy failed.
    size_t SkippedImages() const { return skipped_images_; }
    // Whether the user chose to stop reading at the image question: the
    // result is 0, and what follows that record in the file is not read.
    bool StoppedByUser() const { return stopped_by_user_; }
    // Figures of this run kept undashed over the piece cap or cut short by
    // the read's element budget; any makes the result 3.
    size_t TruncatedFigures() const { return truncated_; }
    // Figures this run left out because a coordinate or size of theirs is
    // not a finite number (a symbol replayed at a scale past the range of
    // numbers, say); any makes the result 3.
    size_t NonFiniteFigures() const { return non_finite_; }
    // Elements this run made.
    size_t ElementsMade() const { return elements_; }
    // Figures of this run drawn in the mapping table's nearest colour or
    // width, because the table lacks the one their CLRV or WIDTHV gives.
    size_t NearestColourFigures() const { return near_colour_figures_; }
    size_t NearestWidthFigures() const { return near_width_figures_; }
    // Figures of records this reader has no element for, left out and
    // counted by keyword (kUnreadWords): the draft converter's points
    // (DOWN), clothoids (CLOTH), POINT, background images (BIMG) and, in
    // plain reading, pasted images (PIMG). Any makes the result 3.
    enum UnreadKind : size_t {
        kUnreadDown,
        kUnreadCloth,
        kUnreadPoint,
        kUnreadBimg,
        kUnreadPimg,
        kUnreadKinds
    };
    static constexpr const char* kUnreadWords[kUnreadKinds] = {"DOWN", "CLOTH", "POINT", "BIMG", "PIMG"};
    size_t Unread(UnreadKind kind) const { return unread_[kind]; }
    size_t UnreadFigures() const;

protected:
    // Points and lengths of a replayed symbol definition go through the symbol
    // transform first; outside a replay it changes nothing.
    PT SymPt(const PT& p) const { return replay_.empty() ? p : replay_.back().Apply(p); }
    double SymLen(double v) const { return replay_.empty() ? v : v * replay_.back().scale; }
    // One running replay: where to go back to, the attributes to put back,
    // the definition, and the transform from its coordinates to the file's.
    struct Replay {
        int64_t ret = 0;
        // The state the definition's own records change, put back when its
        // replay ends: the attributes and whether lines are special lines.
        VxrRead102BaseAttr attr;
        bool sln = false;
        size_t def = 0;
        PT ins;
        double scale = 1.0;
        PT offset;
        PT Apply(const PT& p) const { return {scale * p.x + offset.x, scale * p.y + offset.y}; }
    };
    // Appends one polyline point; an open polyline that is full is stored and
    // goes on in a new one from its last point; a filled area takes every
    // point while the read's bound allows (past it the point is dropped and
    // counted).
    void PolyPush(const PT& p);
    // Copies the image file `image`, whose name is `wanted` in the system's
    // code page, into the binder folder under a name that fits the image
    // element (the same file, or one of the same bytes, is reused); the name
    // used, or false when the copy failed (nothing left behind).
    bool CopyIntoBinder(const std::string& image, const std::string& wanted, std::string& name);
    // Terminator helpers: a line and a circle in file coordinates.
    void TermLine(const PT& a, const PT& b);
    void TermCircle(const PT& c, double r);
    bool DashMode() const;
    // Pattern of the reader's line type (dash, gap, ...) divided by `unit`.
    vxr::LinePattern Pattern(double unit) const;
    // The dash pieces a line would make with the pattern; 1 when it is kept
    // whole, 0 when it has no length to dash.
    double LinePieces(const LN& line, const vxr::LinePattern& pat) const;
    // Counts one element about to be made; false once the read's element
    // budget is spent (the figure is then counted as truncated).
    bool TakeElement();
    // Whether the read is within its bound with `pending` bytes more held
    // for an element not yet made; the first time it is not, the log says so
    // and reading stops after the current line (the figure is counted as
    // truncated).
    bool WithinBound(uint64_t pending);
    // Counts the current figure as truncated (once per figure).
    void Truncated();
    void CountUnread(UnreadKind kind) { ++unread_[kind]; }
    // Counts a symbol reference of `number` that draws nothing.
    void LeaveOutSymbol(unsigned short number);
    // Logs the symbol references left out, with their numbers, when there
    // are any.
    void ReportUndefinedSymbols() const;
    // Logs the figures of unread records, by keyword, when there are any.
    void ReportUnread() const;
    // Deletes the elements of the blocks from `first` on (those this run
    // made) that hold a number that is not finite, as stored or through their
    // block's matrix, and counts them; a block left with nothing to draw is
    // deleted too.
    void LeaveOutNonFinite(size_t first);
    void AppendLnPiece(const PT& a, const PT& b);
    void AppendArcPiece(const PT& c, double r, double a0, double a1);
    // Runs `fn` with the group flag on (a fresh group block) unless a group is
    // already open.
    template <typename Fn>
    void InGroup(Fn fn);

    ZUMEN* zumen_ = nullptr;
    DEM* dem_ = nullptr;
    XPSW* psw_ = nullptr;
    DEMDRW* drw_ = nullptr;
    SDB* sdb_ = nullptr;
    SHDB* shdb_ = nullptr;
    unsigned short type_ = 0;
    PAPERSET* paper_ = nullptr;
    int mode_ = 0;
    std::string image_folder_;
    std::unique_ptr<VXRJKN_READ> cond_;
    std::unique_ptr<SxfCadInfo> map_;
    bool ext_mode_ = false;

    MTRX rmtrx_, mtrx_scale1_, mtrx_unequal_;
    bool has_scale1_ = false, has_unequal_ = false;
    bool page_pending_ = false, page_fixed_ = false;
    uint8_t mtrx_no_ = 0;
    bool paper_area_ = false;
    bool aux_layer_ = false;

    int last_blk_[256];  // last block of each kind, -1 = none
    int made_blk_[256];  // last block of each kind made by the read, -1 = none
    int group_blk_ = -1;
    bool group_ = false;
    bool sln_ = false;
    bool skip_ = false;

    POLY poly_{kPolyPoints};
    bool poly_on_ = false;
    bool cont_on_ = false;
    bool fill_on_ = false;
    bool fill_start_ = false;
    double cont_height_ = 0;
    CONTLINE cont_{1000};
    std::vector<SymbDef> symtbl_;
    SymbDef open_def_;
    std::vector<Replay> replay_;
    size_t replay_lines_ = 0;
    size_t refused_replays_ = 0;
    size_t undefined_symbols_ = 0;
    // The first numbers of the symbol references left out, for the log.
    static constexpr size_t kToldSymbolNumbers = 10;
    std::set<unsigned short> undefined_numbers_;
    bool more_numbers_ = false;  // more numbers than the log names
    size_t skipped_images_ = 0;
    bool stopped_by_user_ = false;
    bool draft_system_ = false;  // the file names the draft converter as its writer
    bool first_pass_ = false;
    size_t dropped_points_ = 0;
    size_t elements_ = 0;
    size_t element_budget_ = 0;
    vxr::ReadBound bound_;
    bool bound_logged_ = false;
    bool hankaku_ = false;  // the half-width rule, taken once a read
    size_t truncated_ = 0;
    size_t non_finite_ = 0;
    std::array<size_t, kUnreadKinds> unread_{};
    bool figure_cut_ = false;  // the current figure was already counted as truncated
    // The colour or width in force is the mapping table's nearest, not the
    // file's own; each figure drawn so is counted once.
    bool colour_near_ = false, width_near_ = false;
    bool figure_near_ = false;  // the current figure was already counted
    size_t near_colour_figures_ = 0, near_width_figures_ = 0;

    LNPAT_PITCH_TYPE painter_pit_;
    struct LayName {
        int no;
        std::string name;
    };
    std::vector<LayName> laynames_;
    bool stop_ = false;
};

// Copies a file in chunks through a temporary name renamed over the target;
// false, with nothing left of the copy, when a read, write or the rename fails.
bool FileCopy(const char* source, const char* target);
// Whether two paths name the same existing file (the same device and inode).
bool SameFile(const std::string& a, const std::string& b);
// Whether two files hold the same bytes (false when either cannot be read).
bool SameBytes(const std::string& a, const std::string& b);
// The name under which the image file `source` goes into a folder, where
// `path_of` gives the path of a name: `name` when it fits an image element's
// 11 bytes and is free there or holds that very file or the same bytes, else
// the stem cut at a character start and numbered ("AERIA~2.BMP") until a
// name is; never a name that holds another file or folder. `copy` tells
// whether the file still has to be copied there. False when no such name
// exists (the extension leaves no room, or every number is taken).
bool ImageNameIn(const std::string& source, const std::string& name,
                 const std::function<std::string(const std::string&)>& path_of, std::string& chosen,
                 bool& copy);

// ---- half-width rule ------------------------------------------------------------------
// Half-width characters count as half a full-width one while the global atom
// "HANKAKU_ACTION" exists and "HANKAKU_SLEEP" does not.
bool VxrHankakuRule();

// What the last VXR102READFILE of the process left out: points of filled
// areas dropped at the read's bound, symbol references refused (nested too
// deep, self-referencing, past the replay budget), images skipped, figures
// kept simpler or cut short, figures with a number that is not finite,
// figures of records the reader does not read and symbol references of no
// definition; and the figures it drew in the mapping table's nearest colour
// or width.
struct VXR102READCOUNTS {
    size_t dropped_points = 0;
    size_t refused_symbols = 0;
    size_t skipped_images = 0;
    size_t truncated_figures = 0;
    size_t non_finite_figures = 0;
    // Figures drawn in the mapping table's nearest colour or width (not
    // left out: their own is not in the table).
    size_t nearest_colour_figures = 0;
    size_t nearest_width_figures = 0;
    // Figures of records the reader does not read, by keyword in the order
    // of VxrRead102::kUnreadWords (DOWN, CLOTH, POINT, BIMG, PIMG).
    size_t unread[VxrRead102::kUnreadKinds] = {};
    // Symbol references whose number neither the file nor the symbol
    // database defines (or read into a drawing without a symbol database).
    size_t undefined_symbols = 0;
    // 1 when the user chose to stop reading at the image question (Cancel):
    // the result is 0, yet what follows that record is not read.
    size_t stopped_by_user = 0;
};
extern "C" void VXR102LASTREAD(VXR102READCOUNTS* out);

extern "C" int VXR102READFILE(ZUMEN* drawing, unsigned short type, PAPERSET* paper, const char* image_folder,
                              int mode, char* message);
