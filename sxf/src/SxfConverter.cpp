// The conversion run: file checks, the read phase over the draft reader and
// the write phase through the SXF library binding, with the result code of
// each step, and the report of the run.
#include "sxf/SxfConverter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "imginfo/imginfo.h"
#include "sxf/FileHelpers.h"
#include "win/runtime.h"
#include "win/user.h"
#include "win/sjis.h"

namespace fs = std::filesystem;

namespace {

// Records handed to SetCurrentElement are cut or zero-padded to this many bytes. Every offset that
// DumpOf reads must therefore lie inside this length.
constexpr size_t kDumpBytes = 411;

// The report lines a step writes inside the file (not at its end) reach the
// file when the step returns, however it returns.
struct ReportUpToDate {
    // The guard holds only a reference, so the report must outlive it. Each step declares it
    // first, so the flush runs on every return path and also during exception unwinding.
    ConvertReport& report;
    ~ReportUpToDate() { report.Flush(); }
};

}  // namespace

// Maps a run result to a process exit status. Codes 0 to 50 pass through unchanged. Binding codes
// count from 101 by their distance from SXFLIB_ALREADY_LOADED, which itself gives 101. Any other
// value, such as a negative library code, gives 128.
int ExitStatusOf(int result) {
    if (result >= 0 && result <= 50) return result;
    if (IsBindingCode(result)) return 101 + (result - SXFLIB_ALREADY_LOADED);
    return 128;
}

// report_ is built from the member report_path_, because the report_path parameter has already
// been moved from by then.
SxfConverter::SxfConverter(void* owner, std::string source, std::string destination, int format,
                           std::string settings_path, std::string report_path)
    : owner_(owner),
      source_(std::move(source)),
      destination_(std::move(destination)),
      settings_path_(std::move(settings_path)),
      report_path_(std::move(report_path)),
      report_(report_path_) {
    settings_.format = format;
    std::string patterns;
    // If no pattern file path is found, patterns_ is left with nothing loaded.
    if (GetPatternFilePath(patterns)) patterns_.Load(patterns);
}

// Releases in reverse order of acquisition: sheets, then the draft, then the library's work folder
// and its log. Each call checks its own state, so this holds after a run that stopped at any step.
SxfConverter::~SxfConverter() {
    CloseSymbolSheets();
    if (draft_open_) CloseDraft();
    RemoveWorkDir();
}

// Checks in order and returns only the first problem: the source exists, the destination folder
// exists, and the destination is not read-only.
int SxfConverter::CheckFiles() const {
    if (!FileExists(source_)) return SXF_NO_SOURCE;
    std::string folder;
    DirectoryOf(destination_, folder);
    if (!DirectoryExists(folder)) return SXF_NO_DESTINATION_FOLDER;
    if (IsReadOnlyFile(destination_)) return SXF_READ_ONLY_DESTINATION;
    return SXF_OK;
}

// Binding codes are tested first, so they are thrown as they are, even when negative. The three
// fatal codes are thrown as 5, 6 and 50. Example: kSxfFatalWrite throws 6, which CloseSxf keeps as
// result 6. Any other negative code comes back unchanged.
int SxfConverter::CheckLibraryResult(int code) {
    if (IsBindingCode(code)) throw code;
    if (code >= 0) return code;
    if (code == kSxfFatalMemory) throw 5;
    if (code == kSxfFatalWrite) throw 6;
    if (code == kSxfFatalOther) throw 50;
    return code;
}

// ---- read phase -------------------------------------------------------------------

int SxfConverter::ReadDraft() {
    ReportUpToDate flush{report_};
    // running_step_ is set before each step. If an exception escapes, RunConversion reports that
    // step's code through RunningStep().
    running_step_ = SXF_SETTINGS;
    // A settings failure returns before the draft is opened, so nothing needs closing.
    if (int r = ReadSettings(); r != 0) return r;
    running_step_ = SXF_DRAFT_OPEN;
    if (int r = OpenDraft(); r != 0) return r;
    int r;
    try {
        running_step_ = SXF_SYMBOL_SHEETS;
        // OpenSymbolSheetsAt returns 0 even when a sheet fails to open, so only an exception makes
        // r nonzero here.
        r = OpenSymbolSheets();
    } catch (...) {
        r = SXF_SYMBOL_SHEETS;
    }
    if (r == 0) {
        r = StoreCadFile();
        // Sheets and draft are closed at the end of the read because WriteSxf reopens both for the
        // write phase.
        CloseSymbolSheets();
    }
    // Reached on every path after a successful open, including a failed sheet open or a failed
    // element scan.
    CloseDraft();
    return r;
}

int SxfConverter::ReadSettings() {
    try {
        // A nonzero result from ReadSettingsFile and any exception both become SXF_SETTINGS.
        return ReadSettingsFile(settings_path_, settings_) == 0 ? 0 : SXF_SETTINGS;
    } catch (...) {
        return SXF_SETTINGS;
    }
}

int SxfConverter::OpenDraft() {
    // Cleared before each open because the draft is opened twice per run, once in ReadDraft and
    // once in WriteSxf.
    draft_ = DBCB{};
    if (db_open_ex(draft_, source_, 1, 1) != 0) return SXF_DRAFT_OPEN;
    // The flag makes CloseDraft and the destructor close only a draft that actually opened.
    draft_open_ = true;
    return 0;
}

void SxfConverter::CloseDraft() {
    if (!draft_open_) return;
    db_close(draft_);
    draft_open_ = false;
}

// The sheets are opened read-only: the converter never writes them.
int SxfConverter::OpenSymbolSheets() {
    std::string symbols, line_symbols;
    // A name that cannot be obtained is cleared, and OpenSymbolSheetsAt then skips that sheet.
    if (!GetSymbolSheetName(symbols)) symbols.clear();
    if (!GetLineSymbolSheetName(line_symbols)) line_symbols.clear();
    return OpenSymbolSheetsAt(symbols, line_symbols);
}

int SxfConverter::OpenSymbolSheetsAt(const std::string& symbols, const std::string& line_symbols) {
    // Drops cursors left from an earlier open, so a second call starts empty.
    CloseSymbolSheets();
    if (!symbols.empty()) {
        symbol_cursor_ = std::make_unique<SymbolSheet>();
        // A sheet that fails to open is dropped without an error and the run goes on without it.
        // symbol_sheet_ keeps a name only while its sheet is open.
        if (OpenSymbolSheet(*symbol_cursor_, symbols, 0)) {
            symbol_sheet_ = symbols;
        } else {
            symbol_cursor_.reset();
        }
    }
    if (!line_symbols.empty()) {
        line_symbol_cursor_ = std::make_unique<SymbolSheet>();
        if (OpenLineSymbolSheet(*line_symbol_cursor_, line_symbols, 0)) {
            line_symbol_sheet_ = line_symbols;
        } else {
            line_symbol_cursor_.reset();
        }
    }
    return 0;
}

void SxfConverter::CloseSymbolSheets() {
    // A sheet is closed only if its cursor exists. Calling this with nothing open only clears the
    // names.
    if (symbol_cursor_) CloseSymbolSheet(*symbol_cursor_);
    if (line_symbol_cursor_) CloseLineSymbolSheet(*line_symbol_cursor_);
    symbol_cursor_.reset();
    line_symbol_cursor_.reset();
    symbol_sheet_.clear();
    line_symbol_sheet_.clear();
}

int SxfConverter::StoreCadFile() {
    // The order is sheet, layers, then elements. The first nonzero code ends the read, and
    // ReadDraft returns it.
    running_step_ = SXF_SHEET;
    if (int r = ReadSheet(); r != 0) return r;
    running_step_ = SXF_LAYERS;
    if (int r = ReadLayers(); r != 0) return r;
    running_step_ = SXF_ELEMENTS;
    if (int r = ScanElements(); r != 0) return r;
    // The debug dump is written only when all three steps succeeded.
    if (settings_.debug) DataDump("DATADUMP - AT AFTER STORECADFILE");
    return 0;
}

// ---- write phase ------------------------------------------------------------------

int SxfConverter::WriteSxf() {
    ReportUpToDate flush{report_};
    // The settings switch the user-defined-character check off for SFC only.
    SetGaijiCheck(settings_.gaiji_check || settings_.format != 1);
    // The counters and output state are reset, so the messages written after CloseSxf count only
    // this write.
    library_refusals_ = 0;
    features_written_ = 0;
    output_ = {};
    // The bound is fixed once per run. Its record, byte and visit figures are the ones quoted in
    // the limit message below.
    run_bound_ = RunBound();
    running_step_ = SXF_SXF_OPEN;
    // After a failed open no CloseSxf follows, because OpenSxf has already copied the log and
    // removed the work folder.
    if (int r = OpenSxf(); r != 0) return r;
    int result;
    running_step_ = SXF_DRAFT_OPEN;
    // The draft closed at the end of ReadDraft is opened again so it can be read during the write.
    if (OpenDraft() == 0) {
        result = WriteContents();
        CloseDraft();
    } else {
        result = SXF_DRAFT_OPEN;
    }
    // Runs after any successful open, even when writing failed, so the library is closed and its
    // log copied. A close failure replaces only a zero result.
    result = CloseSxf(result);
    ReportLibraryRefusals();
    // The limit message takes precedence. When output_.passed is set, the empty-sheet message is
    // not written, whatever the result.
    if (output_.passed) {
        ReportMessage(
            "USER", "LIMIT",
            FormatText("SXFファイルへの出力が上限(図形%lld件、%lldバイト、図形の書き込み%lld回)を超える為、"
                       "変換を中止しました。",
                       static_cast<long long>(run_bound_.records), static_cast<long long>(run_bound_.bytes),
                       static_cast<long long>(run_bound_.visits)));
    } else if (result == 0 && features_written_ == 0) {
        // The sheet is written all the same; a reader may reject it empty.
        ReportMessage("USER", "SHEET", "出力できる図形が無い為、図形の無い用紙を出力しました。");
    }
    return result;
}

// The details of what the library refused are its log lines in [LIBRARY]; a
// user who reads only [USER] is told that there are some.
void SxfConverter::ReportLibraryRefusals() {
    // Nothing is written when the library refused nothing.
    if (library_refusals_ == 0) return;
    ReportMessage("USER", "REFUSED",
                  FormatText("SXFライブラリが%d件のデータの書き込みを拒否しました。詳細は[LIBRARY]を参照してください。",
                             library_refusals_));
}

int SxfConverter::OpenSxf() {
    int r;
    try {
        const ConvertSettings& s = settings_;
        // The settings are passed in the parameter order of SxfLibrary::Open, with the mode fixed
        // at 1.
        r = library_.Open(destination_, 1, s.tolerance, s.angle_tolerance, s.division, s.level, s.format, s.author,
                          s.organization, s.application, s.fourth);
    } catch (...) {
        return SXF_SXF_OPEN;
    }
    // Binding codes such as SXFLIB_NOT_FOUND pass through as the run result, and ExitStatusOf
    // gives them statuses from 101.
    if (IsBindingCode(r)) return r;
    if (r < 0) {
        // The log lives in the work folder, so it is copied into the report before RemoveWorkDir
        // deletes that folder.
        CopyLibraryLog();
        RemoveWorkDir();
        try {
            // The three fatal codes throw and become SXF_SXF_OPEN. Any other negative code is
            // returned as it is, and ExitStatusOf later maps it to 128.
            return CheckLibraryResult(r);
        } catch (...) {
            return SXF_SXF_OPEN;
        }
    }
    // A positive result from the library counts as a successful open.
    return 0;
}

int SxfConverter::WriteContents() {
    int r;
    try {
        running_step_ = SXF_SYMBOL_SHEETS;
        // The sheets closed at the end of ReadDraft are reopened for the write phase.
        r = OpenSymbolSheets();
    } catch (...) {
        r = SXF_SYMBOL_SHEETS;
    }
    if (r == 0) r = WriteTables();
    if (r == 0) r = WriteElements();
    // The sheets are closed on every path, including after a failed table or element step.
    CloseSymbolSheets();
    return r;
}

// The tables in their fixed order: layers, colours, widths, line types, fonts.
int SxfConverter::WriteTables() {
    // Each step is recorded before it runs, so an escaped exception is charged to that step. The
    // first nonzero result skips the remaining tables.
    running_step_ = SXF_WRITE_LAYERS;
    if (int r = WriteLayerTable(); r != 0) return r;
    running_step_ = SXF_WRITE_COLOURS;
    if (int r = WriteColourTable(); r != 0) return r;
    running_step_ = SXF_WRITE_WIDTHS;
    if (int r = WriteLineWidthTable(); r != 0) return r;
    running_step_ = SXF_WRITE_LINE_TYPES;
    if (int r = WriteLineTypeTable(); r != 0) return r;
    running_step_ = SXF_WRITE_FONTS;
    return WriteFontTable();
}

// The drawing in four steps: composite curves, composite figures, one
// sub-figure per layer group, and the sheet.
int SxfConverter::WriteElements() {
    // The same pattern as WriteTables: running_step_ names the step in progress, and the first
    // nonzero result stops the drawing.
    running_step_ = SXF_WRITE_CURVES;
    if (int r = WriteCompositeCurves(); r != 0) return r;
    running_step_ = SXF_WRITE_FIGURES;
    if (int r = WriteSfigOrgs(); r != 0) return r;
    running_step_ = SXF_WRITE_SUB_FIGURES;
    if (int r = WriteSubFigures(); r != 0) return r;
    running_step_ = SXF_WRITE_SHEET;
    return WriteSheet();
}

int SxfConverter::CloseSxf(int result) {
    int closed = 0;
    try {
        closed = library_.Close();
    } catch (...) {
        // An exception from Close is treated as kSxfFatalOther, which CheckLibraryResult turns
        // into 50.
        closed = kSxfFatalOther;
    }
    try {
        // Errors while copying the log are dropped, so they cannot replace the run's result.
        CopyLibraryLog();
    } catch (...) {
    }
    // A file the library could not finish is a failed run, not a success.
    if (result == 0 && closed < 0) {
        try {
            // Example: result 0 with Close returning kSxfFatalMemory gives result 5. A binding
            // code is thrown as it is and also becomes the result.
            result = CheckLibraryResult(closed);
        } catch (int code) {
            result = code;
        }
    }
    return result;
}

// ---- report -------------------------------------------------------------------------

void SxfConverter::WriteReport(const std::string& section, const std::string& key, const std::string& value) {
    report_.Write(section, key, value);
}

void SxfConverter::ReportMessage(const std::string& section, const std::string& family, const std::string& text) {
    // counters_ makes the key from the family, so repeated messages of one family get distinct
    // keys.
    WriteReport(section, counters_.NextKey(family), text);
}

void SxfConverter::ReportResult(int result) {
    // A successful run writes no error section.
    if (result == 0) return;
    ReportUpToDate flush{report_};
    // The element dump is written for SXF_ELEMENTS and for every code from SXF_WRITE_CURVES to
    // SXF_WRITE_SHEET inclusive.
    if (result == SXF_ELEMENTS || (result >= SXF_WRITE_CURVES && result <= SXF_WRITE_SHEET)) DumpElement();
    const char* text = ResultText(result);
    // A code with no text leaves only the dump and the CODE entry that RunConversion writes.
    if (*text) WriteReport("ERROR", "MESSAGE", text);
}

void SxfConverter::CopyLibraryLog() {
    ReportUpToDate flush{report_};
    // The path is empty when no work folder exists or no load ever succeeded with format 1 or 2.
    std::string path = library_.GetLogPath();
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        // getline drops the newline. This also drops a carriage return left by CRLF line ends.
        size_t end = line.find_first_of("\r\n");
        if (end != std::string::npos) line.resize(end);
        // Lines are read 1,023 bytes at a time; a longer line gives several entries.
        do {
            size_t cut = sjis::CutPoint(line, 1023);
            // Forces progress when CutPoint finds no boundary within the limit, which would
            // otherwise repeat the same bytes forever. An empty line still gives one empty entry,
            // because the loop body runs once.
            if (cut == 0 && !line.empty()) cut = 1;
            // LIBRARY entries are numbered across the whole run, so lines copied at a failed open
            // and at close never share a key.
            WriteReport("LIBRARY", std::to_string(counters_.Next("LIBRARY")), line.substr(0, cut));
            line.erase(0, cut);
        } while (!line.empty());
    }
}

void SxfConverter::RemoveWorkDir() {
    const fs::path folder = library_.WorkFolder();
    // An empty path means the library never made a work folder or it was already removed.
    if (folder.empty()) return;
    std::error_code ec;
    std::string log = library_.GetLogPath();
    // Errors land in ec and are ignored, so a file or folder that cannot be removed does not stop
    // the run.
    if (!log.empty()) fs::remove(log, ec);
    fs::remove_all(folder, ec);  // the folder is ours alone (made with mkdtemp)
    // Forgetting the folder makes any later call, such as the one in the destructor after OpenSxf
    // removed it, return at once.
    library_.ForgetWorkFolder();
}

void SxfConverter::SetCurrentElement(int32_t record, const void* bytes, size_t n) {
    current_record_ = record;
    const auto* b = static_cast<const unsigned char*>(bytes);
    // Example: a 100-byte record fills bytes 0 to 99 and leaves 100 to 410 zero, so DumpOf reads
    // zeros for fields past the record. A longer record keeps only its first 411 bytes.
    current_bytes_.assign(b, b + std::min(n, kDumpBytes));
    current_bytes_.resize(kDumpBytes, 0);
}

void SxfConverter::ClearCurrentElement() {
    // Record 0 with no bytes makes DumpElement write nothing.
    current_record_ = 0;
    current_bytes_.clear();
}

// ---- messages of the element converters --------------------------------------------

namespace {

struct ReportRow {
    const char* section;
    const char* family;
    const char* text;
    // A once row is written only the first time per run, keyed by its ReportText value.
    bool once;
};

// In the order of ReportText.
constexpr ReportRow kReportRows[] = {
    {"USER", "RASTER", "ラスタファイル｢%s｣はファイルが存在しない為、無視しました。", false},
    {"USER", "RASTER", "ラスタファイル｢%s｣はファイル情報が取得できなかった為、無視しました。", false},
    {"USER", "RASTER", "ラスタファイル｢%s｣はモノクロで無い為、無視しました。", false},
    {"USER", "RASTER", "ラスタファイル｢%s｣はTIFFファイルで無い為、無視しました。", false},
    {"USER", "RASTER", "ラスタファイル｢%s｣を｢%s｣にコピーしました。", false},
    {"USER", "RASTER", "ラスタファイル｢%s｣を｢%s｣へのコピーに失敗しました。", false},
    {"USER", "RASTER",
     "ラスタファイル｢%s｣を｢%s｣へのコピーに失敗しました。書き込み先ファイルに読み取り専用属性がついています。", false},
    {"USER", "RASTER", "複数のラスタが見つかりました。そのうち｢%s｣を出力しました。", false},
    {"USER", "SYMBOL", "シンボル｢%d.%s｣を作図グループ｢%s｣に変換しました。", false},
    {"USER", "SYMBOL", "シンボル｢%d｣はパターン未登録の為無視しました。", false},
    {"DEVELOPER", "ARCH", "ポリライン(%.4lf)(%.4lf)-(%.4lf)(%.4lf)-(%.4lf)(%.4lf)を微小円弧に復元しました。", false},
    {"USER", "SET", "不正な集合名称｢%s｣を作図グループ｢%s｣へ名称を変更しました。", false},
    {"USER", "SET", "集合｢%s｣を作図グループ｢%s｣へ名称を変更しました。", false},
    {"USER", "SET", "名称無し集合に作図グループ｢%s｣の名称で追加しました。", false},
    {"USER", "PARTS", "名称無しパーツに作図部品｢%s｣の名称で追加しました。", false},
    {"USER", "PARTS", "パーツ｢%s｣を作図部品｢%s｣へ名称を変更しました。", false},
    {"USER", "DIFSCALE", "異縮尺層グループ上の円を楕円に置換しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の円弧を楕円弧に置換しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の楕円を円に置換しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の楕円を用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の楕円弧を円弧に置換しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の楕円弧を用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の塗り潰しの一部を用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上のハッチングの一部を用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の配置角度 0°、90°、180°、270°以外の作図部品を用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の角度寸法線を用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上のバルーンを用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上の円付き文字列を用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上のシンボルを用紙定義に移行しました。", true},
    {"USER", "DIFSCALE", "異縮尺層グループ上のマークを用紙定義に移行しました。", true},
    {"DEVELOPER", "DIFSCALE", "異縮尺層グループ上の仮パーツを除去しました。", true},
    {"DEVELOPER", "DIFSCALE", "異縮尺層グループ上の仮パーツで除去できないものがありました。", true},
    {"USER", "RASTER", "ラスタファイル｢%s｣は｢%s｣に同名ファイルが存在する為、コピーしませんでした。", false},
    {"USER", "HATCH", "間隔が0のハッチング線は出力できない為、無視しました。", true},
    {"USER", "PARTS", "パーツ｢%s｣は出力できる図形が無い為、作図部品とその配置を出力しませんでした。", false},
    {"USER", "PARTS", "名称無しパーツ｢%d｣は出力できる図形が無い為、作図部品とその配置を出力しませんでした。", false},
};
// Keeps the table and ReportText the same length. It does not check that their orders match.
static_assert(sizeof kReportRows / sizeof kReportRows[0] == static_cast<size_t>(ReportText::Count));

}  // namespace

void SxfConverter::Report(ReportText id, ...) {
    // The id indexes the table directly, so the ReportText values must follow the row order.
    const ReportRow& row = kReportRows[static_cast<size_t>(id)];
    if (row.once && !counters_.FirstTime("TEXT" + std::to_string(static_cast<int>(id)))) return;
    va_list args;
    va_start(args, id);
    // The arguments must match the row's format. For example, the SYMBOL row with %d, %s, %s needs
    // an int and two C strings.
    std::string text = FormatTextV(row.text, args);
    va_end(args);
    // The two sections number their DIFSCALE lines separately.
    std::string family = std::string(row.section) == "DEVELOPER" && std::string(row.family) == "DIFSCALE"
                             ? std::string("DEVELOPER_DIFSCALE")
                             : std::string(row.family);
    // The key is the family, an underscore, and the next count of the numbering family. USER and
    // DEVELOPER DIFSCALE lines share the key prefix but count apart.
    WriteReport(row.section, std::string(row.family) + "_" + std::to_string(counters_.Next(family)), text);
}

void SxfConverter::ReportTextCut(int32_t record, const std::string& text) {
    // Reported once per record number, however often that record's text is cut.
    if (!counters_.FirstTime("TEXTCUT" + std::to_string(record))) return;
    ReportMessage(
        "USER", "TEXT",
        FormatText("文字列｢%s｣は256バイトを超える為、256バイト以内に切り詰めて出力しました。", text.c_str()));
}

void SxfConverter::ReportArrowReplaced(int draft_arrow, int code) {
    // Arrow numbers outside 1 to 17 are ignored. Each number inside that range is reported once
    // per run.
    if (draft_arrow < 1 || draft_arrow > 17) return;
    if (!counters_.FirstTime("ARROW" + std::to_string(draft_arrow))) return;
    ReportMessage("USER", "ARROW",
                  FormatText("矢印｢%d｣を｢%d.%s｣に置換しました。", draft_arrow, code, GetArrowName(code).c_str()));
}

// The box is recorded and goes to the user; an unattended run has nobody to
// answer it, so it is written to standard error and takes its default button.
int SxfConverter::ShowMessage(const std::string& text, const std::string& caption, unsigned style) {
    // The text is kept in messages_ before the box is shown. The return value is the button that
    // MessageBox reports.
    messages_.emplace_back(caption, text);
    return MessageBox(nullptr, text.c_str(), caption.c_str(), style);
}

bool GetImageInfo(const std::string& file, ImageInfo& out) {
    // Reset first, so a failed call leaves out at its defaults, apart from type.
    out = ImageInfo{};
    // The module is loaded on each call. If the entry point is not found, the result is false and
    // out stays default.
    win::Module lib("ImgInfo");
    auto get = lib.function<GETIMAGEFILE2Fn>("GETIMAGEFILE2");
    if (!get) return false;
    int type = 0;
    double flag = 0;
    // Sizes and resolutions are written in place through their addresses. A nonzero return counts
    // as success.
    bool ok = get(&type, &flag, &out.sizes[0], &out.sizes[1], &out.resolutions[0], &out.resolutions[1],
                  file.c_str()) != 0;
    out.type = type;
    return ok;
}
