// SxfConverter: the one converter object of an sxfexport run. It checks the
// files, reads the draft once (settings, sheet, layers, element scan) and then
// writes the SXF file through the SXF library (tables, elements, sheet), and
// writes the report. What cannot be written is said in the report.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "draftreader/draftreader.h"
#include "sxf/CommandLine.h"
#include "sxf/ConvertReport.h"
#include "sxf/ConvertSettings.h"
#include "sxf/SxfLibrary.h"
#include "sxf/SxfRecords.h"
#include "sxf/SxfTables.h"
#include "sxf/SymbolSheet.h"
#include "elements/CadElement.h"

// Run results (also the exit status before mapping, see ExitStatusOf).
enum : int {
    SXF_OK = 0,
    SXF_BAD_COMMAND_LINE = 1,
    SXF_NO_SOURCE = 2,
    SXF_NO_DESTINATION_FOLDER = 3,
    SXF_READ_ONLY_DESTINATION = 4,
    SXF_SETTINGS = 5,
    SXF_DRAFT_OPEN = 10,
    SXF_SHEET = 11,
    SXF_LAYERS = 12,
    SXF_ELEMENTS = 20,
    SXF_BACK_RASTER = 21,
    SXF_SET_PARENTS = 23,
    SXF_SET_ATTRIBUTES = 24,
    SXF_SXF_OPEN = 30,
    SXF_SYMBOL_SHEETS = 31,
    SXF_WRITE_LAYERS = 32,
    SXF_WRITE_COLOURS = 33,
    SXF_WRITE_WIDTHS = 34,
    SXF_WRITE_LINE_TYPES = 35,
    SXF_WRITE_FONTS = 36,
    SXF_WRITE_CURVES = 40,
    SXF_WRITE_FIGURES = 41,
    SXF_WRITE_SUB_FIGURES = 42,
    SXF_WRITE_SHEET = 43,
};

// The sheet of the SXF file, from the draft's paper frame.
struct SheetInfo {
    std::string name = "Sheet";
    int type = 9;    // 0..4 A0..A4, 9 free size
    int orient = 0;  // 0 portrait, 1 landscape
    int width = 0, height = 0;
};

// What ImgInfo's GETIMAGEFILE2 tells of a raster file: sizes and
// resolutions are y then x. False when the file gives no information.
struct ImageInfo {
    int type = 0;
    double sizes[2] = {};
    double resolutions[2] = {};
};
using ImageInfoFn = std::function<bool(const std::string& file, ImageInfo& out)>;
// The default: GETIMAGEFILE2 of the ImgInfo module in the module folder.
bool GetImageInfo(const std::string& file, ImageInfo& out);

// Messages of the element converters and the tables (family and section of
// each are fixed with its text).
enum class ReportText {
    RasterMissing, RasterNoInfo, RasterNotMono, RasterNotTiff, RasterCopied, RasterCopyFailed,
    RasterCopyReadOnly, MultipleRasters, SymbolAsGroup, SymbolNoPattern, ArcRestored, BadSetName, SetRenamed,
    UnnamedSet, UnnamedParts, PartsRenamed, DiffScaleCircleToEllipse, DiffScaleArcToEllipseArc,
    DiffScaleEllipseToCircle, DiffScaleEllipseToSheet, DiffScaleEllipseArcToArc, DiffScaleEllipseArcToSheet,
    DiffScaleFillToSheet, DiffScaleHatchToSheet, DiffScalePartsToSheet, DiffScaleAngularDimToSheet,
    DiffScaleBalloonToSheet, DiffScaleCircledTextToSheet, DiffScaleSymbolToSheet, DiffScaleMarkToSheet,
    TempPartsRemoved, TempPartsKept, RasterNotCopied, HatchWithoutSpacing, PartsLeftOut, UnnamedPartsLeftOut,
    Count
};

// The first 56 bytes of a parts placement record.
using PartsParams = std::array<unsigned char, 56>;

// The bound of one run on what it hands the SXF library, counted over the
// whole write phase: features and assemblies, the bytes they make in the
// file, and element writes (a nested parts written member by member
// multiplies these even where they write nothing; a drawing writes each
// element once or twice). Past any of them the run stops: the write step
// fails with its code and nothing is kept.
struct OutputBound {
    int64_t records = 4000000;
    int64_t bytes = int64_t{256} << 20;
    int64_t visits = 8000000;
};
// Thrown by the write that would pass the bound; the write step ends with its code.
struct OutputBoundPassed {};
// What one draft record of `rest` bytes past its head needs in the SXF file
// of the format (1 SFC, 2 P21), written once: its feature records (a fill
// writes one per boundary piece) and their bytes, estimated as FeatureBytes
// does. The run's bound grows with the sum over the draft's records, so
// that a large drawing is written whole and only what amplifies it stops.
OutputBound DraftRecordNeed(int32_t rest, int format);
// The bytes a feature record makes in the SXF file of the format (1 SFC, 2
// P21), estimated from the values it holds as the library prints them.
int64_t FeatureBytes(const char* name, const void* record, int format);

class SxfConverter {
public:
    SxfConverter(void* owner, std::string source, std::string destination, int format, std::string settings_path,
                 std::string report_path);
    ~SxfConverter();
    SxfConverter(const SxfConverter&) = delete;
    SxfConverter& operator=(const SxfConverter&) = delete;

    int CheckFiles() const;
    int ReadDraft();
    int WriteSxf();
    void ReportResult(int result);

    // Every result of the SXF library passes through here: codes of 0 or more
    // come back unchanged; the three fatal codes are thrown as 5, 6 and 50;
    // a binding code (the library is not loaded) is thrown as itself, since
    // nothing was written; other negative codes come back unchanged.
    static int CheckLibraryResult(int code);

    // The step that is running (its failure code), for a failure that reaches
    // the program entry.
    int RunningStep() const { return running_step_; }

    // Report lines (section, key family, text) numbered per family.
    void WriteReport(const std::string& section, const std::string& key, const std::string& value);
    void ReportMessage(const std::string& section, const std::string& family, const std::string& text);
    // A message of the element converters; the once-only ones write only the
    // first time. Arguments fill the text's format directives.
    void Report(ReportText id, ...);
    // "矢印｢%d｣を｢%d.%s｣に置換しました。" once per draft arrow 1 to 17.
    void ReportArrowReplaced(int draft_arrow, int code);
    void CopyLibraryLog();
    // Writes the current element into [CONVERTERROR]; nothing when none is current.
    void DumpElement();
    void RemoveWorkDir();

    const ConvertSettings& Settings() const { return settings_; }
    ConvertSettings& MutableSettings() { return settings_; }
    const SheetInfo& Sheet() const { return sheet_; }

    // The record most recently visited, for the failure report.
    void SetCurrentElement(int32_t record, const void* bytes, size_t n);
    void ClearCurrentElement();

    // Seams: where raster information comes from, and where message boxes go.
    void SetImageInfo(ImageInfoFn fn) {
        image_info_ = std::move(fn);
        raster_checks_.clear();
    }
    bool QueryImageInfo(const std::string& file, ImageInfo& out) const {
        return image_info_ && image_info_(file, out);
    }
    // The destination SXF file; whether the scan met more than one raster.
    const std::string& Destination() const { return destination_; }
    bool SeveralRasters() const { return several_rasters_; }
    int ShowMessage(const std::string& text, const std::string& caption, unsigned style);
    const std::vector<std::pair<std::string, std::string>>& MessagesShown() const { return messages_; }

    // ---- read phase steps (each 0 or its code) ----
    int ReadSheet();
    int ReadLayers();
    int ScanElements();
    void ScanElement(int32_t record, const shape_rec& rec, int32_t parts);
    void ScanParts(int32_t record, const shape_rec& rec, int32_t parts);
    int ReadBackRaster();
    // 32765 -> the record's 32-bit layer in its extended data (0 without it).
    int32_t ResolveExValue(int32_t record, int16_t value);

    // ---- registration ----
    void RegisterLayerUse(int32_t record, int32_t layer);
    void RegisterPen(int16_t pen, int32_t layer, bool without_width);
    void RegisterPaintColour(int32_t key);
    void RegisterLineType(const ltype_ex2& block);
    void RegisterFont(int32_t font);
    void RegisterLineWidth(double width);
    int32_t GroupOfLayer(int32_t layer) const;

    // ---- element index and sets ----
    ElementIndex& Index() { return index_; }
    int16_t ClassifySet(const shape_rec& set) const;
    bool IsContourGroup(const std::string& name, const shape_rec& set) const;
    int SetSetParentId();
    int AdjustSetAttributes();
    int32_t SetLayerFromMembers(const ElementIndexEntry& set) const;
    // The converter for a record; nullptr for kinds without one. Throws 5.
    std::unique_ptr<CadElement> CreateElement(const shape_rec& rec);
    bool IsWritableEntry(int32_t record) const;
    bool IsPartsEntry(int32_t record) const;
    std::vector<int32_t> GetChildIds(int32_t record) const;
    std::string GetLocName(int32_t record) const;
    void SetLocName(int32_t record, const std::string& name);
    bool GetPartsId(int32_t record, int32_t& parts) const;
    bool HasParent(int32_t record) const;
    bool IsLooseGroupMember(int32_t record) const;
    void DetachFromGroup(int32_t record);
    bool ReadGroupMembers(std::vector<int32_t>& ids, std::vector<std::unique_ptr<CadElement>>& out);
    bool IsRotatedEllipse(int32_t record, const AffineTransform& figure, const AffineTransform& uniform);
    void DataDump(const std::string& title);

    // ---- parts registries and overrides ----
    bool GetPartsName(int32_t id, std::string& out) const;
    void SetPartsName(int32_t id, const std::string& name);
    bool GetPartsSfigName(int32_t id, std::string& out) const;
    void SetPartsSfigName(int32_t id, const std::string& name);
    void SetPartsParams(int32_t record, const PartsParams& p);
    bool GetPartsParams(int32_t record, PartsParams& out) const;
    void GetTempPartsTransform(int32_t record, AffineTransform& figure, AffineTransform& uniform);
    bool OverrideLayer(int32_t layer);
    bool OverridePen(int16_t pen);
    void ClearLayerOverride() { layer_override_ = 0; }
    void ClearPenOverride() { pen_override_ = 0; }
    int16_t GetPenOverride() const { return pen_override_; }
    void SetPartsLayer(int32_t layer) { parts_layer_ = layer; }
    void SetPartsPen(int16_t pen) {
        if (parts_pen_ == 0) parts_pen_ = pen;
    }
    void ClearPartsPen() { parts_pen_ = 0; }
    void BeginCompositeCurve() { composite_curve_ = true; }
    void EndCompositeCurve() { composite_curve_ = false; }

    // ---- code lookups of the element converters ----
    int GetLayerCode(int32_t layer) const;
    int GetColourCode(int16_t pen, int32_t layer) const;
    int GetColourCodeByNumber(int32_t key) const;
    int GetLineWidthCode(int16_t pen) const;
    int GetLineWidthCodeByValue(double width) const;
    int GetLineTypeCode(const ltype_ex2& block) const;
    int GetFontCode(int32_t font) const;
    bool IsVerticalFont(int32_t font) const;
    const PatternTable& Patterns() const { return patterns_; }

    // ---- tables ----
    int WriteLayerTable();
    int WriteColourTable();
    int WriteLineWidthTable();
    int WriteLineTypeTable();
    int WriteFontTable();
    const std::vector<LayerEntry>& Layers() const { return layers_; }
    const std::vector<LayerGroupEntry>& LayerGroups() const { return groups_; }
    const std::vector<ColourEntry>& Colours() const { return colours_; }
    const std::vector<WidthEntry>& Widths() const { return widths_; }
    const std::vector<FontEntry>& Fonts() const { return fonts_; }
    const std::vector<LineTypeEntry>& LineTypes() const { return line_types_; }
    int RasterLayerCode() const { return raster_layer_code_; }

    // ---- writing phases ----
    int WriteCompositeCurves();
    int WriteSfigOrgs();
    int WriteSubFigures();
    int WriteSheet();
    void WriteElementSfigOrg(int32_t record, const AffineTransform& figure, const AffineTransform& uniform);
    void WriteOneElement(int32_t record, const AffineTransform& figure, const AffineTransform& uniform,
                         int32_t layer, int flag);
    int WriteAssembly(int type, void* record);
    // A feature into the assembly called last; while a figure is begun
    // (below), its first feature first writes the figure's assembly.
    int WriteFeature(const char* name, void* record);
    // A figure definition that reaches the library with its first feature,
    // so that one that receives none is never written: readers reject an
    // empty assembly. Begin takes the figure's name (as MakeUniqueAssemblyName
    // or MakeNumberedAssemblyName gave it out) and kind, checks its record
    // and gives the name as the check left it; End tells what became of it.
    // When the library refuses the assembly, the features meant for it are
    // not written (they would land in the assembly before it) and get the
    // refusal's code; a fatal code is thrown as CheckLibraryResult throws it.
    // A figure that was not written gives its name back. No other assembly
    // may be written while one is begun.
    enum class FigureOutcome { Empty, Written, Refused };
    std::string BeginDeferredFigure(const std::string& name, int flag);
    FigureOutcome EndDeferredFigure();
    // Where features go instead of the library (for the tests of the element
    // converters); the sink's result is the write's result.
    using FeatureSink = std::function<int(const char* name, void* record)>;
    void SetFeatureSink(FeatureSink sink) { feature_sink_ = std::move(sink); }
    // The same for assembly definitions (sheet, figures, composite curves).
    using AssemblySink = std::function<int(int type, void* record)>;
    void SetAssemblySink(AssemblySink sink) { assembly_sink_ = std::move(sink); }
    // The open symbol sheets' cursors; nullptr while a sheet is not open.
    SymbolSheet* SymbolSheetCursor() { return symbol_cursor_.get(); }
    SymbolSheet* LineSymbolSheet() { return line_symbol_cursor_.get(); }
    // Opens both sheets of the symbol folder (read-only); a sheet that cannot
    // be opened stays closed and its users go on without it.
    int OpenSymbolSheets();
    // The same with the two sheets' base names (an empty name: no sheet).
    int OpenSymbolSheetsAt(const std::string& symbols, const std::string& line_symbols);
    void CloseSymbolSheets();
    int WriteTableRecord(int type, void* record);
    int MakeUniqueAssemblyName(const std::string& base, std::string& out);
    int MakeNumberedAssemblyName(const std::string& base, std::string& out);
    // The fixed bound of this run (tests lower it). A run's bound is the
    // larger of it and twice what the draft's own records need in the form
    // (each element may be written twice): RunBound.
    void SetOutputBound(const OutputBound& bound) { bound_ = bound; }
    OutputBound RunBound() const;
    // What the records the read phase scanned need in the form.
    const OutputBound& DraftNeed() const { return draft_need_; }
    int FeaturesInAssembly() const { return features_in_assembly_; }
    DBCB& Draft() { return draft_; }
    CadBackRaster& BackRaster() { return back_raster_; }
    // The run's counter of circled-text definitions (CTEXT001, CTEXT002, ...).
    int NextCircledTextNumber() { return ++circled_texts_; }

    // ---- composite definitions ----
    // Sets and parts definitions being written: Enter is false when the key
    // is being written already (a set or parts that holds itself), and the
    // caller skips it with a line for the maker.
    bool EnterComposite(int kind, int32_t key) { return composites_.insert({kind, key}).second; }
    void LeaveComposite(int kind, int32_t key) { composites_.erase({kind, key}); }
    size_t CompositeDepth() const { return composites_.size(); }
    void ReportSelfContaining(const std::string& what);
    // The run-wide number of an unnamed contour-line set: the next one the
    // first time a set asks, the same one every later time (each phase reads it).
    int ContourNumber(int32_t record) {
        auto [it, added] = contour_numbers_.try_emplace(record, 0);
        if (added) it->second = static_cast<int>(contour_numbers_.size());
        return it->second;
    }
    // Once-per-run messages outside the message table.
    bool FirstTime(const std::string& id) { return counters_.FirstTime(id); }
    // A text longer than the SXF text field, cut to fit: told once per record.
    void ReportTextCut(int32_t record, const std::string& text);
    // Parts definitions that came out empty (no member wrote a feature, or
    // none was left): left out with every placement of them.
    void SetPartsEmpty(int32_t id) { empty_parts_.insert(id); }
    bool IsPartsEmpty(int32_t id) const { return empty_parts_.count(id) != 0; }

private:
    int ReadSettings();
    int OpenDraft();
    void CloseDraft();
    int StoreCadFile();
    int OpenSxf();
    int WriteContents();
    int WriteTables();
    int WriteElements();
    int CloseSxf(int result);
    // Every write the library refuses is counted; a run with refusals says
    // so in [USER].
    int CountRefusal(int result);
    void ReportLibraryRefusals();
    // A non-fatal negative table result: the code of a record the table
    // holds instead (written by `fallback` when needed; 0 when even that is
    // refused), with a line for the maker.
    int TableCode(int result, int (SxfConverter::*fallback)(), const char* table);
    // Records written once when something needs them: the first layer (a
    // generated one when none is written yet), predefined "black", the 0.13 mm
    // width, predefined "continuous", the first font ("ＭＳ 明朝" when none is
    // written yet). Each gives its code, 0 when the library refuses it.
    int FallbackLayerCode();
    int BlackColourCode();
    int ThinnestWidthCode();
    int WriteWidthRecord(double width);
    int ContinuousLineTypeCode();
    int FallbackFontCode();
    // A pen the draft does not know: its elements take the colour of their
    // layer (black without one) and the 0.13 mm width.
    void RegisterUnknownPen(int16_t pen, int32_t layer, bool without_width);
    // The RGB of a colour number (a pen's or a layer's): the draft's colour
    // entry, else the DXF colour of the number (noted in `dxf`); false when
    // neither knows it.
    bool ColourOfNumber(int32_t number, uint8_t rgb[3], bool& user, std::set<int32_t>* dxf);
    void ReportPenColours();
    void RegisterLayerColour(const LayerEntry& layer);
    // Counts one element write against the run's bound, and one record of
    // `bytes`; both throw OutputBoundPassed past the bound.
    void TakeVisit();
    void TakeRecord(int64_t bytes);
    bool ReadRecord(int32_t record, shape_rec& rec);
    void GetGroupTransforms(int32_t layer, AffineTransform& figure, AffineTransform& uniform) const;
    LayerEntry* FindLayer(int32_t number);
    const LayerEntry* FindLayer(int32_t number) const;
    LayerGroupEntry* FindGroup(int32_t number);
    bool RasterAccepted() const { return pasted_raster_accepted_ || back_raster_.accepted; }
    bool CheckRasterFile(const std::string& file, ImageInfo& info);
    int WriteLayerRecord(LayerEntry& e);
    void WritePredefinedLineType(int index, const std::string& name);
    int WriteUserLineType(LineTypeEntry& e);
    void ShowGaiji(const char* format, const E_UseGaiji& e);

    void* owner_;
    std::string source_, destination_, settings_path_, report_path_;
    SxfLibrary library_{2};
    ConvertSettings settings_;
    DBCB draft_{};
    bool draft_open_ = false;
    SheetInfo sheet_;
    std::string symbol_sheet_, line_symbol_sheet_;  // file base names, empty when absent
    std::unique_ptr<SymbolSheet> symbol_cursor_, line_symbol_cursor_;
    FeatureSink feature_sink_;
    AssemblySink assembly_sink_;
    ConvertReport report_;
    ReportCounters counters_;
    int32_t current_record_ = 0;
    std::vector<unsigned char> current_bytes_;
    int running_step_ = 0;
    ImageInfoFn image_info_ = GetImageInfo;
    std::vector<std::pair<std::string, std::string>> messages_;

    // Registries.
    std::vector<LayerEntry> layers_;
    std::map<int32_t, size_t> layer_at_;
    std::vector<LayerGroupEntry> groups_;
    std::vector<ColourEntry> colours_;
    std::vector<WidthEntry> widths_;
    std::vector<FontEntry> fonts_;
    std::vector<LineTypeEntry> line_types_;
    PatternTable patterns_;
    std::map<int32_t, int> layer_codes_, colour_by_key_, colour_by_number_, width_by_pen_, width_by_index_,
        font_codes_;
    int32_t next_width_key_ = -1;
    std::string first_layer_name_, first_font_name_;
    int first_layer_code_ = 0, first_font_code_ = 0;
    int layers_written_ = 0, fonts_written_ = 0;
    // Pens the draft does not know (their width is the thinnest), pens drawn
    // in their layer's colour (unknown pens, and the 256 of a DXF file's
    // BYLAYER without a colour entry), and what their elements need written.
    std::set<int16_t> unknown_pens_, layer_colour_pens_;
    // Pens and layer colours without a colour entry drawn in the DXF colour
    // of their number, and layer colours of no known colour at all.
    std::set<int32_t> dxf_colour_pens_, dxf_colour_layers_, unknown_layer_colours_, dxf_colour_paints_,
        unknown_paints_;
    bool black_needed_ = false, thinnest_needed_ = false;
    int black_code_ = -1, thinnest_code_ = -1;  // -1 not written yet
    int predefined_line_codes_[15] = {};
    bool predefined_line_written_[15] = {};
    int user_line_types_ = 0, unnamed_line_types_ = 0;
    int raster_layer_code_ = 0;
    int standard_paint_palette_ = -1;  // -1 not known yet
    bool IsStandardPaintPalette();

    // Index, parts and switches.
    ElementIndex index_;
    struct PartsInfo {
        std::string name, sfig;
    };
    std::map<int32_t, PartsInfo> parts_;
    std::map<int32_t, PartsParams> parts_params_;
    int32_t layer_override_ = 0, parts_layer_ = 0;
    int16_t pen_override_ = 0, parts_pen_ = 0;
    bool composite_curve_ = false;

    // Rasters.
    bool pasted_raster_accepted_ = false, several_rasters_ = false;
    int32_t raster_layer_ = 0;
    // The outcome of each raster file's checks in this scan.
    struct RasterCheck {
        bool ok = false;
        ReportText refusal = ReportText::RasterMissing;
        ImageInfo info;
    };
    std::map<std::string, RasterCheck> raster_checks_;
    CadBackRaster back_raster_;

    // Writing.
    int assemblies_ = 0, features_in_assembly_ = 0, features_in_subfigure_ = 0, tables_written_ = 0;
    NameList assembly_names_, layer_names_, line_type_names_;
    int circled_texts_ = 0;
    int library_refusals_ = 0;
    int64_t features_written_ = 0;
    OutputBound bound_, run_bound_, draft_need_{0, 0, 0};
    struct {
        int64_t records = 0, bytes = 0, visits = 0;
        bool passed = false;
    } output_;
    // The figure begun and not yet ended: its record, the name given out,
    // whether its assembly was written (on its first feature) and the result.
    struct PendingFigure {
        SxfFigureRecord rec{};
        std::string name;
        bool opened = false;
        int result = 0;
    };
    std::optional<PendingFigure> pending_figure_;
    std::set<std::pair<int, int32_t>> composites_;
    std::set<int32_t> empty_parts_;
    std::map<int32_t, int> contour_numbers_;
};

// A figure definition begun for the writes of its members and ended by End,
// or by the destructor when a write throws.
class DeferredFigure {
public:
    DeferredFigure(SxfConverter* c, const std::string& name, int flag)
        : c_(c), name_(c->BeginDeferredFigure(name, flag)) {}
    ~DeferredFigure() {
        if (open_) c_->EndDeferredFigure();
    }
    DeferredFigure(const DeferredFigure&) = delete;
    DeferredFigure& operator=(const DeferredFigure&) = delete;
    // The name as the record check left it.
    const std::string& name() const { return name_; }
    SxfConverter::FigureOutcome End() {
        open_ = false;
        return c_->EndDeferredFigure();
    }

private:
    SxfConverter* c_;
    std::string name_;
    bool open_ = true;
};

// The process exit status of a result: 0-50 as they are, the binding codes
// 800001-800007 as 101-107, negative library codes as 128.
int ExitStatusOf(int result);

// The run of a parsed command line: the old report and destination deleted,
// the converter made (by `make`, for the tests; by default from the command
// line), the file checks and both phases, the report of a failure, and no
// destination left after one. An exception that escapes all that is shown
// in the last-resort message box. Returns the result, not the exit status.
using ConverterMaker = std::function<std::unique_ptr<SxfConverter>(const CommandLine&)>;
int RunConversion(const CommandLine& cl, const ConverterMaker& make = {});
// The last-resort box: the error icon, owned by `owner` (none in sxfexport).
void ShowUnknownException(void* owner, const char* text, const char* caption);
