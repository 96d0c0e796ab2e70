// The VXR 1.01 writer of VxrFile: one write at a time, its state held here.
// The output goes to one volume after another: each volume is written to a
// temporary file and put in place under its name when it is complete (the
// last one only when END was written), so a failed run keeps the old file.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/planegeom.h"
#include "drawing/transferopts.h"
#include "drawing/zumen.h"
#include "vxr/text.h"
#include "win/files.h"

namespace vxrfile101 {

// A name table of this writer: the names of an SLN name file, looked up by
// entry number + 1, where 256 gives the name of entry 255.
class MakeTblc101 : public MakeTblc {
public:
    using MakeTblc::MakeTblc;
    const char* GetName(unsigned number) const override;
};

// Symbol expansions one inside the other that a run follows; a symbol whose
// elements go deeper (one that refers to itself, directly or through others)
// fails the run with kErrorSymbolDepth.
constexpr int kMaxSymbolDepth = 16;
constexpr unsigned short kErrorSymbolDepth = 5;

struct State {
    std::string cur_name;   // current output name
    std::string prev_name;  // the volume just closed
    std::unique_ptr<win::AtomicFileWriter> out;
    // Bytes not yet handed to the file: the first `fill` bytes of `buf`,
    // whose memory is kept for the run; record lines are built in place
    // past them.
    std::vector<char> buf;
    size_t fill = 0;
    uint64_t count = 0;   // bytes of the current volume, each line with its CR LF
    uint32_t budget = 0;  // free bytes of the output drive less 1000
    int volume = 0;       // 0: the first volume
    unsigned short error = 0;
    uint8_t page = 0;
    unsigned type = 0;
    bool pattern = false;       // symbol-pattern section: lines get the P prefix
    bool symbol = false;        // a symbol's elements are being written
    bool quote_logged = false;  // a double quote turned full width was logged
    // Last values written of the state records.
    uint16_t sou = 0xFFFF, pen = 0xFFFF, ykind = 0xFFFF, ypos = 0xFFFF, font = 0xFFFF, pmk = 0xFFFF;
    int32_t sen = 0xFFFF;
    double mojisize = -999.9, mojiang = -999.9, pmsize = -999.9, symbsize = -999.9, symbang = -999.9;
    uint16_t sym_pen = 1;
    bool clip = false;
    bool rot = false;
    double rot_angle = 0.0;
    double pitch[8][3] = {};
    double arrow_r2 = 0.0;  // circle-mark diameter
    double arrow_size = 0.0;
    MTRX page_m, page_inv, paper, paper_inv;
    RECTX rect;
    const VXRJKN_WRITE* cond = nullptr;
    ZUMEN* drawing = nullptr;
    // The oldest writer's rules (vxrlib): no VER or SYSTEM line, SEN with
    // pitches only when the line kind changes, the pen number written as it
    // is (from the line width when pen_by_width, else from the colour), a
    // filled circle written as a circle.
    bool oldest = false;
    bool pen_by_width = false;
    bool all_pages = false;  // every page, not only the current one
    // Writer of the kinds the figure writers here leave to their caller
    // (texts, dimension texts, symbol references); null: those kinds fail
    // the run.
    int (*other_elm)(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer) = nullptr;
    std::unique_ptr<MakeTblc101> sym_names, sln_names;
    std::vector<uint8_t> use;  // symbol entries placed on the page (pattern section)
    int depth = 0;             // symbol expansions in progress
    // Figures left out because a number of theirs is not finite, and the
    // figure being written (a line too long for the format names it).
    size_t left_out = 0;
    // Symbol and plot-mark references left out, or written without figures,
    // because the drawing holds no definition for them.
    size_t undefined_refs = 0;
    uint16_t figure_blk = 0;
    const DEMELM* figure = nullptr;
};

// The state of the run (one write at a time).
extern State g_state;
inline State& S() { return g_state; }
// Start values of a run (after the output file was made).
void ResetState();
// The remembered values of the state records back to their start values.
void ResetRemembered();

// Fixed byte budget for the runs that follow (tests, `karvo vxr write
// --budget`); a negative value returns to the drive's free space.
void SetByteBudget(long long bytes);

// Name of continuation volume `counter` of `name`: the extension of its last
// path component becomes "T0<counter>" (added when it has none).
std::string NextVolumeName(const std::string& name, int counter);
// The name an EOV line carries: the name without its drive ("X:\").
std::string EovName(const std::string& name);

int DiskFreeCheck();
int OpenOutFile(const std::string& line);
int WriteLineVol(std::string_view line);
// Puts the remaining bytes of the last volume in place (after END).
int FinishOutput();
// Drops the unfinished volume; its old file stays.
void AbandonOutput();

// ---- record lines ----
int WriteVer();
int WriteSystem();
int WriteZumen(const char* paper, const RECTX& r);
int WriteLay(int n, const char* name, bool swap, const PT& origin, double angle, double sx, double sy);
int WriteSou(uint16_t layer);
int WritePen(uint16_t pen);
int WriteSenKind(int32_t kind);
int WriteSen(int32_t kind, double p1, double p2);
int WriteSen(int32_t kind, double p1, double p2, double p3);
int WriteYKind(uint16_t v);
int WriteYPos(uint16_t v);
int WriteYSize(double v);
int WriteLine(const PT& a, const PT& b);
int WriteArc(const PT& a, const PT& b, const PT& c);
int WriteCir(const PT& c, double r);
int WritePCir(const PT& c, double r);
int WriteSunpo(const PT& a, const PT& b);
int WritePolyS();
int WriteCoord(const PT& p);  // never P-prefixed
int WritePolyE();
int WriteMoji(PT p1, PT p2, const std::string& text);
int WriteFont(uint16_t font);
int WriteMojiSize(double height);
int WriteMojiAng(double angle);
int WriteHiki(const PT& leader, const PT& a, const PT& b);
int WriteContaS();
int WriteContPt(double x, double y, double dir, double len1, double len2);
int WriteContaE();
int WriteSets(int n, const char* name);
int WriteSete();
int WritePmk(uint16_t n);
int WritePmSize(double v);
int WriteSymbSize(double v);
int WriteSymbAng(double v);
int WriteMark(const PT& p);
int WriteSymb(int n, const PT& p);
int WriteBPoint(const PT& p);  // base point of a symbol or plot-mark group
int WriteBPolyS();
int WriteBPolyE();
// The pattern section's own lines: never P-prefixed, kept with their blanks.
int WriteSymbS(int n, const char* name);
int WritePatternBPoint();
int WriteBRect(double w, double h);
int WriteSymbE();

int WriteHeader101(const RECTX& r, const MTRX& page, const char* paper);
// After a run that wrote its file: when figures were left out (their numbers
// are not finite, or they are references the drawing holds no definition
// for), the log says how many and the error code becomes 2.
void ReportLeftOut(const char* writer);
// 1 when END was written; 0 (error code 3) when it could not be.
int WriteEnd101();

// ---- figures ----
int WriteZukei101();
int WriteElm101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);
// The writer of an element's kind, without the visibility filters.
int WriteElmKind101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);
// Whether an element is live, shown and let through by the painter's layer,
// width and colour switches.
bool ShownElm101(const DEMELM& e);
// Points and lengths of a block's elements as written: the paper inverse for
// a paper block outside symbol mode, then the matrix.
std::vector<PT> MapPts(uint16_t blk, std::span<const PT> pts, const MTRX& m);
// Numbers through the conditions' tables (entry 1 first); 0 for 0 and for
// numbers past a table's end.
uint16_t ChgPenNo(unsigned n);
uint16_t ChgPltNo(unsigned n);
uint16_t ChgSymNo(unsigned n);
uint16_t ChgSlnNo(unsigned n);
int WriteAttr101(const DEMELM& e, int with_layer);
// The converted pen of an element (the symbol pen in symbol mode).
uint16_t ElementPen(const DEMELM& e);
int ClipLine101(LN& ln);
int PointInRect101(const PT& p);
int ClipCircle101(const CRCL& c, std::vector<ARC>& pieces);
int ClipArc101(const ARC& a, std::vector<ARC>& pieces);
// Whether the block's points are paper points (mapped back by the paper
// inverse first); never in symbol mode.
bool PaperBlock(uint16_t blk);
// An element's points through the paper inverse (paper blocks outside
// symbol mode) and the matrix; MapLen is how lengths scale on that way.
std::vector<PT> MapPts(uint16_t blk, std::span<const PT> pts, const MTRX& m);
double MapLen(uint16_t blk, const MTRX& m);
// A filled circle of the pattern section: the two halves of its outline
// through the arc writer.
int WritePatternFCircle101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);
// An arc piece as an ARC record through its three points.
int WriteArc3(const ARC& a);
// POLYS, the points (the first again when closed), POLYE.
int WritePolyGroup(const std::vector<PT>& p, bool closed);

// ---- texts, contour lines, routes ----
int WriteStr101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);
int WriteMeasStr101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);
// The text attribute records of a text or dimension text; fills the outline
// (4 corners) and the string as written. 1, or 0 when a line failed.
int WriteAttrStr101(uint16_t blk, const DEMELM& e, int with_layer, const MTRX& m, PT outline[4],
                    std::string& text);
int WriteContLine101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);
int WriteRoute101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);

// ---- symbols, plot marks, special lines ----
int WriteSymTbl101();
int MakeUseSymcnt101();
int SymTableWrite101(const MTRX& m);
void SymGetSize101(unsigned entry, double size, double* width, double* height);
int WriteSymSet101(uint16_t blk, const DEMELM& e, const MTRX& m, int with_layer);
int WriteSymBolNo101(const DEMELM& e, const PT& p, int with_layer);
int WriteSymBolSet101(const DEMELM& e, int with_layer);
int WritePltMarkNo101(const DEMELM& e, uint16_t mark, const PT& p, int with_layer);
int WritePltMarkSet101(const DEMELM& e, uint16_t mark, int with_layer);
int HaveElm101(uint16_t symbol);
int HaveBlkElmCnt101(uint16_t blk);
int GetSlnNo101(uint16_t blk);
int WriteSlnNo101(uint16_t blk, const MTRX& m);
int WriteSlnSet101(uint16_t blk, const MTRX& m);
// One block of the special-line group, in either form.
int WriteSln101(uint16_t blk, const MTRX& m);

}  // namespace vxrfile101
