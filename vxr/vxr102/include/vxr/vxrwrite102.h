// The VXR writer of Vxr102: the record formatter VxrWrite102Base with the
// state of the last written values VxrWrite102BaseAttr, and VxrWrite102, which
// walks a host drawing and writes it as a VXR file (header, layers, figure
// section, END). The file goes to a temporary file beside the target and
// replaces it only when the whole file, END included, was written and closed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/attrmng.h"
#include "drawing/layermap.h"
#include "drawing/levelcurves.h"
#include "drawing/planegeom.h"
#include "drawing/transferopts.h"
#include "drawing/zumen.h"
#include "vxr/text.h"

namespace win {
class AtomicFileWriter;
}

// ---- the values last written -------------------------------------------------
class VxrWrite102BaseAttr {
public:
    VxrWrite102BaseAttr() = default;
    // Back to the starting values (nothing written yet).
    void init() { *this = VxrWrite102BaseAttr(); }

    // Each setter stores the new value and returns the previous one.
    int Set_symtbl_flg(int v) { return Swap(symtbl_, v); }
    int Get_symtbl_flg() const { return symtbl_; }
    uint16_t Set_sou(uint16_t v) { return Swap(sou_, v); }
    uint16_t Get_sou() const { return sou_; }
    uint16_t Set_pen(uint16_t v) { return Swap(pen_, v); }
    uint16_t Get_pen() const { return pen_; }
    int Set_sen(int v) { return Swap(sen_, v); }
    int Get_sen() const { return sen_; }
    uint16_t Set_ykind(uint16_t v) { return Swap(ykind_, v); }
    uint16_t Get_ykind() const { return ykind_; }
    uint16_t Set_ypos(uint16_t v) { return Swap(ypos_, v); }
    uint16_t Get_ypos() const { return ypos_; }
    uint16_t Set_font(uint16_t v) { return Swap(font_, v); }
    uint16_t Get_font() const { return font_; }
    double Set_mojisize(double v) { return Swap(mojisize_, v); }
    double Get_mojisize() const { return mojisize_; }
    double Set_mojiangle(double v) { return Swap(mojiangle_, v); }
    double Get_mojiangle() const { return mojiangle_; }
    double Set_cmojisize(double v) { return Swap(cmojisize_, v); }
    double Get_cmojisize() const { return cmojisize_; }
    double Set_cmojiangle(double v) { return Swap(cmojiangle_, v); }
    double Get_cmojiangle() const { return cmojiangle_; }
    uint16_t Set_pmk(uint16_t v) { return Swap(pmk_, v); }
    uint16_t Get_pmk() const { return pmk_; }
    double Set_pmsize(double v) { return Swap(pmsize_, v); }
    double Get_pmsize() const { return pmsize_; }
    double Set_symbsize(double v) { return Swap(symbsize_, v); }
    double Get_symbsize() const { return symbsize_; }
    double Set_symbangle(double v) { return Swap(symbangle_, v); }
    double Get_symbangle() const { return symbangle_; }
    uint32_t Set_ex_color(uint32_t v) { return Swap(color_, v); }
    uint32_t Get_ex_color() const { return color_; }
    double Set_ex_widthv(double v) { return Swap(width_, v); }
    double Get_ex_widthv() const { return width_; }
    // Text setters copy the previous text into `prev` when given.
    void Set_ex_ltype(const std::string& v, std::string* prev = nullptr) { SwapText(ltype_, v, prev); }
    const std::string& Get_ex_ltype() const { return ltype_; }
    void Set_ex_font(const std::string& v, std::string* prev = nullptr) { SwapText(fontname_, v, prev); }
    const std::string& Get_ex_font() const { return fontname_; }
    void Set_ex_ppat(const std::string& v, std::string* prev = nullptr) { SwapText(ppat_, v, prev); }
    const std::string& Get_ex_ppat() const { return ppat_; }
    double Set_ex_mojiwidth(double v) { return Swap(mojiwidth_, v); }
    double Get_ex_mojiwidth() const { return mojiwidth_; }
    uint8_t Set_ex_fontbold(uint8_t v) { return Swap(bold_, v); }
    uint8_t Get_ex_fontbold() const { return bold_; }
    uint8_t Set_ex_fontitalic(uint8_t v) { return Swap(italic_, v); }
    uint8_t Get_ex_fontitalic() const { return italic_; }
    uint8_t Set_ex_fontunder(uint8_t v) { return Swap(under_, v); }
    uint8_t Get_ex_fontunder() const { return under_; }
    uint8_t Set_ex_fonpos(uint8_t v) { return Swap(fonpos_, v); }
    uint8_t Get_ex_fonpos() const { return fonpos_; }

private:
    template <typename T>
    static T Swap(T& slot, T v) {
        T old = slot;
        slot = v;
        return old;
    }
    static void SwapText(std::string& slot, const std::string& v, std::string* prev) {
        if (prev) *prev = slot;
        slot = v;
    }
    int symtbl_ = 0;
    uint16_t sou_ = 0xFFFF, pen_ = 0xFFFF;
    int sen_ = 65535;
    uint16_t ykind_ = 0xFFFF, ypos_ = 0xFFFF, font_ = 0xFFFF;
    double mojisize_ = -999.9, mojiangle_ = -999.9, cmojisize_ = -999.9, cmojiangle_ = -999.9;
    uint16_t pmk_ = 0xFFFF;
    double pmsize_ = -999.9, symbsize_ = -999.9, symbangle_ = -999.9;
    uint32_t color_ = 0xFFFFFF;
    double width_ = -999.9;
    std::string ltype_ = "def", fontname_, ppat_;
    double mojiwidth_ = -999.9;
    uint8_t bold_ = 0, italic_ = 0, under_ = 0, fonpos_ = 1;
};

// Contour point of a contour coordinate line.
struct VXRCONTPT {
    double x = 0, y = 0, dir = 0, len = 0;
};

// ---- record formatting and the output file --------------------------------------
class VxrWrite102Base {
public:
    VxrWrite102Base();
    // Sets the byte budget: the free bytes of the output's drive less 1000.
    virtual void DiskFree();
    // Writes one record line (without its line end); 0 on failure.
    virtual int WriteText(const std::string& line);
    virtual ~VxrWrite102Base();
    virtual int Get_Error(char* text);
    virtual bool IsOk() const { return error_ == 0; }

    void initmaster();
    // Opens a temporary file beside `path` for the run; 1 when open, else
    // code 2.
    int writeinit(const char* path);
    void initdefault();
    // Ends the output: with `commit` the temporary file is closed and put in
    // place of the target (1, or 0 with code 9 when that fails); without it
    // the temporary file is removed and the target is left as it was.
    int writefinish(bool commit = false);
    int set_symtbl_flg(int on) { return attr_.Set_symtbl_flg(on); }
    int get_symtbl_flg() const { return attr_.Get_symtbl_flg(); }

    void Set_Error(int code);
    void Clear_Error() { error_ = 0; }
    VxrWrite102BaseAttr& Attr() { return attr_; }
    const std::string& OutputPath() const { return path_; }
    int64_t Budget() const { return budget_; }
    void SetBudget(int64_t bytes) { budget_ = bytes; }
    uint64_t BytesWritten() const { return written_; }

    // ---- formatters: 0 while an error is pending or when the line fails ----
    int BaseWriteVersion(uint16_t value);
    int BaseWriteSysmtem();
    int BaseWriteZumen(const char* paper, const RECTX& r);
    int BaseWriteLay(bool swap, int no, const char* name, const PT& origin, double angle, double s1,
                     double s2, const PT& offset);
    int BaseWriteEnd();
    int BaseWriteLine(const LN& ln);
    int BaseWriteArc(const ARC3& arc);
    int BaseWriteCir(const CRCL& c);
    int BaseWriteFCir(const CRCL& c);
    int BaseWriteSunpo(const PT& p1, const PT& p2);
    int BaseWriteHikiRec(const PT& p1, const PT& p2, const PT& p3);
    int BaseWriteASunpo(const ARC3& arc);
    int BaseWritePolyS();
    int BaseWritePolyE();
    int BaseWritePoly(const PT& p);
    int BaseWriteContaS();
    int BaseWriteContaE();
    int BaseWriteConta(const VXRCONTPT& p);
    int BaseWriteContaS_Ex(double height);
    int BaseWriteContaE_Ex();
    int BaseWriteCloth(const double v[13]);
    int BaseWriteMoji(const PT& p1, const PT& p2, const char* text);
    int BaseWriteCMoji(const PT& p, const char* text);
    int BaseWriteMark(const PT& p);
    int BaseWriteSymb(uint16_t no, const PT& p);
    int BaseWriteSou(uint16_t layer);
    int BaseWritePen(uint16_t pen);
    int BaseWriteSen(int kind);
    int BaseWriteSen(uint16_t kind, double p1, double p2);
    int BaseWriteSen(uint16_t kind, double p1, double p2, double p3);
    int BaseWriteYKind(uint16_t v);
    int BaseWriteYPos(uint16_t v);
    int BaseWriteYSize(double v);
    int BaseWriteFont(uint16_t v);
    int BaseWriteMojiSize(double v);
    int BaseWriteMojiAng(double v);
    int BaseWriteCMojiSize(double v);
    int BaseWriteCMojiAng(double v);
    int BaseWritePmk(uint16_t v);
    int BaseWritePMSize(double v);
    int BaseWriteSymbSize(double v);
    int BaseWriteSymbAng(double v);
    int BaseWriteSetS(uint16_t no, const char* name);
    int BaseWriteSetE();
    int BaseWriteSet_Point(const PT& p);
    int BaseWriteSet_LnS();
    int BaseWriteSet_LnE();
    int BaseWriteSet_LnPt(const PT& p);
    int BaseWriteSymPatS(uint16_t no, const char* name);
    int BaseWriteSymPatPoint(const PT& p);
    int BaseWriteSymPatSize(double w, double h);
    int BaseWriteSymPatE();
    int BaseWriteFillS();
    int BaseWriteFillE();
    int BaseWriteFillLine(const LN& ln);
    int BaseWriteFillArc(const ARC3& arc);
    int BaseWriteFillCir(const CRCL& c);
    int BaseWriteClrv(uint32_t bgr);
    int BaseWriteWidthv(double mm);
    int BaseWriteSenex(const char* name, uint8_t count, const uint16_t* pitches);
    int BaseWriteFontex(const char* name);
    int BaseWriteMojisizehi(double ratio);
    int BaseWriteFontflag(uint8_t bold, uint8_t italic, uint8_t under);
    int BaseWriteMojipnt(uint8_t anchor);
    int BaseWriteImage(const char* path, int x, int y, double sx, double sy, int crop, long c1, long c2,
                       long c3, long c4);

    // Bytes the output holds before it goes to the file.
    static constexpr size_t kFlushBytes = 1 << 16;

protected:
    // A line written with pattern mode off for it (the pattern frame records
    // and the coordinate lines of POLYS blocks).
    int WriteUnprefixed(const std::string& line);
    int FlushBuffer();
    // The text or name of a field of `record`, with `around` bytes of the
    // line taken by the rest of the record: a cut (a text longer than its
    // room) is logged, the first double quote of a run turned into the
    // full-width mark in a text too, and every name changed to fit its
    // unquoted field.
    std::string FieldText(const char* record, const char* text, size_t around, bool quoted);

    // A line too long for the format (a number too wide for it) fails the
    // run with this code, and the log names the figure being written, if any.
    int long_line_code_ = 9;
    const DEM* figure_dem_ = nullptr;
    uint16_t figure_blk_ = 0;
    const DEMELM* figure_ = nullptr;

    int error_ = 1;
    std::unique_ptr<win::AtomicFileWriter> out_;
    std::string path_;
    std::string buf_;
    uint64_t written_ = 0;
    int64_t budget_ = 0;
    bool quote_logged_ = false;  // this run has logged a double quote turned full width
    VxrWrite102BaseAttr attr_;
};

// A text made fit for a quoted field: CR and LF dropped, a double quote
// turned into the full-width quotation mark, cut at a character boundary to
// at most `max_bytes` (`cut`, when given, tells whether it was).
std::string VxrQuotedText(const char* text, size_t max_bytes, bool* cut = nullptr);
// A name made fit for an unquoted field: CR, LF and commas dropped, a double
// quote turned into the full-width quotation mark, cut at a character
// boundary.
std::string VxrPlainName(const char* text, size_t max_bytes, bool* cut = nullptr);

// ---- the writer --------------------------------------------------------------------
class VxrWrite102 : public VxrWrite102Base {
public:
    VxrWrite102();
    VxrWrite102(ZUMEN* drawing, unsigned short type, const RECTX& rect, const MTRX& out, const MTRX& paper,
                const char* image_folder, int mode);
    ~VxrWrite102() override;
    int Get_Error(char* text) override;

    void initmaster();
    int Set(ZUMEN* drawing, unsigned short type, const RECTX& rect, const MTRX& out, const MTRX& paper,
            const char* image_folder);
    // Writes the whole file; 1 when it was written and put in place.
    int Run();
    int init();
    void initparam();
    void finish();
    void GetInfLoop();
    int WriteHeader(const char* paper);
    int WriteSymTbl();
    int WriteZukei();
    bool IsSDB() const { return sdb_ != nullptr; }
    bool IsSHDB() const { return shdb_ != nullptr; }

    // Number mapping by the write conditions; 0 stays 0, a number beyond the
    // table gives 0.
    int ChgPenNo(unsigned short n) const;
    int ChgPltNo(unsigned short n) const;
    int ChgSymNo(unsigned short n) const;
    int ChgSlnNo(unsigned short n) const;
    uint16_t GetBunrui(uint16_t block) const;
    // The colour, or the line type (its name translated as SENEX writes it),
    // of classification `cls` in the mapping table: 1, or 0 when the table
    // has no such classification layer (nothing is then written to `out`).
    int GetBunruiColor(uint16_t cls, uint32_t* out) const;
    int GetBunruiLtype(uint16_t cls, SxfCadInfo::LineType* out) const;

    // ---- the figure section ----
    int WriteElm(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteAttr(uint16_t block, const DEMELM& e, int with_layer);
    bool Visible(const DEMELM& e) const;
    int WritePlt(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteLn(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteArw(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteRectang(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteFRectang(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteCrcl(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteFCrcl(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteArc(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WritePiArc(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WritePoly(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer, int closed);
    int WriteSPoly(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteFPoly(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteFillArea(const std::vector<PT>& pts);

    // ---- texts and their decorations ----
    int WriteStr(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteVStr(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    // The attribute records of a text, its outline (four corners) and its
    // text without line ends; 0 at the first failing record.
    int WriteAttrStr(uint16_t block, const DEMELM& e, const MTRX& m, PT outline[4], std::string& text,
                     int with_layer, const STRDECOTYPE& deco);
    int WriteWakuStr(const PT& p1, const PT& p2, const STRDECOTYPE& deco);
    int WriteAnderStr(const PT& p1, const PT& p2, const STRDECOTYPE& deco);
    int BaseWriteMojiArc(const PT& p1, const PT& p2, const STRDECOTYPE& deco);
    int BaseWriteHiki(const STRDECOTYPE& deco, const PT& target, const PT& p1, const PT& p2, int order,
                      uint8_t dcode);

    // ---- contour lines, routes and images ----
    int WriteContLine(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteContAll(const CONTLINE& line);
    int WriteDivContAll(const CONTLINE& line);
    int WriteImage(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteRoute(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);

    // ---- symbols, plot marks and special lines ----
    int MakeUseSymcnt();
    // Marks, after the references of the symbol group, every symbol that a
    // marked definition places by number, and so on through the definitions
    // written (each once), so that every SYMB of the file has its pattern.
    void MarkNestedSymbols();
    // Whether a reference is written as one record (SYMB or MARK) rather than
    // as the figures of its definition.
    bool RefByNumber(uint16_t ref) const;
    int SymTableWrite(const MTRX& m);
    void SymGetSize(int no, double size, double* w, double* h) const;
    int WriteSymSet(uint16_t block, const DEMELM& e, const MTRX& m, int with_layer);
    int WriteSymBolNo(uint16_t block, const DEMELM& e, const PT& p, int with_layer, uint16_t no);
    int WriteSymBolSet(uint16_t block, const DEMELM& e, int with_layer, uint16_t no, const char* name);
    int WritePltMarkNo(uint16_t block, const DEMELM& e, const PT& p, int with_layer, uint16_t no);
    int WritePltMarkSet(uint16_t block, const DEMELM& e, int with_layer, uint16_t no, int mark);
    int HaveElm(uint16_t ref) const;
    bool HaveBlkElmCnt(uint16_t block) const;
    int GetSlnNo(uint16_t block) const;
    int WriteSlnNo(uint16_t block, const MTRX& m);
    int WriteSlnSet(uint16_t block, const MTRX& m);
    // Nesting of symbol expansions that is refused as endless: a definition
    // already being expanded, or more levels than this.
    static constexpr int kMaxSymDepth = 32;
    // References not expanded because their definition was already being
    // expanded (or the nesting went past the limit) during the last run.
    size_t RefusedSymbols() const { return refused_symbols_; }
    // Figures the last run left out because a number of theirs is not
    // finite (it has no decimal form to write).
    size_t LeftOutFigures() const { return left_out_; }
    // Symbol and plot-mark references of the last run whose definition the
    // drawing does not hold: written as their base point alone, without
    // figures.
    size_t UndefinedReferences() const { return undefined_refs_; }

    // Clipping to the output rectangle (everything inside while clipping is
    // off).
    int VxrClip(const PT& p) const;
    int VxrClip(LN& ln) const;
    int VxrClip(const ARC& arc, std::vector<ARC>& pieces) const;
    int VxrClipCrcl(const CRCL& c, std::vector<ARC>& pieces) const;

    // Mapping lookups (extension mode with a mapping table).
    uint32_t GetExColor(uint16_t block, const DEMELM& e) const;
    double GetExWidth(const DEMELM& e) const;
    SxfCadInfo::LineType GetExLtype(uint16_t block, const DEMELM& e) const;
    std::string GetExFont(int font) const;

    // State visible to callers and tests.
    bool ExtensionMode() const { return ext_ != 0; }
    bool HasMapping() const { return map_ != nullptr; }
    const std::vector<uint32_t>& Layers() const { return layers_; }
    // Spline curve points per span.
    static constexpr int kSplineDivisions = 8;

protected:
    // The element's points mapped to output coordinates.
    std::vector<PT> MapPts(uint16_t block, const DEMELM& e, const MTRX& m) const;
    double MapLen(uint16_t block, const MTRX& m) const;
    bool WalkBlock(uint16_t block) const;
    int LayerNo(uint16_t block, const DEMELM& e) const;
    bool ExtMapped() const { return ext_ != 0 && map_ != nullptr; }

    ZUMEN* zumen_ = nullptr;
    unsigned short type_ = 0;
    RECTX rect_;
    MTRX out_mtrx_, out_inv_, paper_mtrx_, paper_inv_;
    DEM* dem_ = nullptr;
    XPSW* psw_ = nullptr;
    DEMDRW* drw_ = nullptr;
    SDB* sdb_ = nullptr;
    SHDB* shdb_ = nullptr;
    uint8_t page_ = 0;
    std::unique_ptr<VXRJKN_WRITE> cond_;
    std::unique_ptr<MakeTblc> symnames_, slnnames_;
    std::unique_ptr<SxfCadInfo> map_;
    std::unique_ptr<AttrMng> attrmng_;
    int mode_ = 0;
    int ext_ = 1;
    std::vector<uint32_t> layers_;
    std::string image_folder_;

    // Per-run settings.
    bool clip_ = true;
    bool rot_offset_ = false;
    double rot_angle_ = 0;
    bool expand_ = false;
    uint16_t kept_pen_ = 1;
    uint32_t kept_color_ = 0;
    double kept_width_ = 0;
    double arrow_radius2_ = 0, arrow_first_ = 0;
    double pitch_[8][3] = {};
    std::vector<uint8_t> usesym_;
    std::vector<uint16_t> expanding_;  // definition blocks being expanded
    size_t refused_symbols_ = 0;
    size_t left_out_ = 0;
    size_t undefined_refs_ = 0;
};

// What the last VXR102WRITEFILE of the process left out: figures with a
// number that is not finite, symbol references not expanded (their
// definition refers to itself, or the nesting went past the limit), and
// symbol and plot-mark references written without figures (the drawing holds
// no definition for them).
struct VXR102WRITECOUNTS {
    size_t left_out_figures = 0;
    size_t refused_symbols = 0;
    size_t undefined_references = 0;
};
extern "C" void VXR102LASTWRITE(VXR102WRITECOUNTS* out);

extern "C" int VXR102WRITEFILE(ZUMEN* drawing, unsigned short type, RECTX& rect, MTRX& out, MTRX& paper,
                               const char* image_folder, int mode, char* message);
