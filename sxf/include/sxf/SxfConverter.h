// SxfConverter: the one converter object of an sxfexport run. It checks the
// files, reads the draft once (settings, sheet, layers, element scan) and then
// writes the SXF file through the SXF library (tables, elements, sheet), and
// writes the report. Element kinds whose converters are not built yet are
// counted during the scan and reported as not converted; nothing else of the
// draft is dropped silently.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "draftreader/draftreader.h"
#include "sxf/ConvertReport.h"
#include "sxf/ConvertSettings.h"
#include "sxf/SxfLibrary.h"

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

// A draft layer as the layer table sees it.
struct DraftLayer {
    int32_t number = 0;
    std::string name;
    bool shown = true;
};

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
    void CopyLibraryLog();
    // Writes the current element into [CONVERTERROR]; nothing when none is current.
    void DumpElement();
    void RemoveWorkDir();

    const ConvertSettings& Settings() const { return settings_; }
    const SheetInfo& Sheet() const { return sheet_; }
    // Live records of each kind (kind modulo 50) that no converter wrote.
    const std::map<int16_t, int32_t>& NotConverted() const { return not_converted_; }

    // The record most recently visited, for the failure report.
    void SetCurrentElement(int32_t record, const void* bytes, size_t n);
    void ClearCurrentElement();

private:
    int ReadSettings();
    int OpenDraft();
    void CloseDraft();
    int OpenSymbolSheets();
    void CloseSymbolSheets();
    int StoreCadFile();
    int ReadSheet();
    int ReadLayers();
    int ScanElements();
    int OpenSxf();
    int WriteContents();
    int WriteTables();
    int WriteElements();
    int CloseSxf(int result);
    void ReportNotConverted();

    void* owner_;
    std::string source_, destination_, settings_path_, report_path_;
    SxfLibrary library_{2};
    ConvertSettings settings_;
    DBCB draft_{};
    bool draft_open_ = false;
    SheetInfo sheet_;
    std::string symbol_sheet_, line_symbol_sheet_;  // file base names, empty when absent
    std::vector<DraftLayer> layers_;
    std::map<int16_t, int32_t> not_converted_;
    ConvertReport report_;
    ReportCounters counters_;
    int32_t current_record_ = 0;
    std::vector<unsigned char> current_bytes_;
    int running_step_ = 0;
};

// The process exit status of a result: 0-50 as they are, the binding codes
// 800001-800007 as 101-107, negative library codes as 128.
int ExitStatusOf(int result);
