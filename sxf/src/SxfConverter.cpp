// The conversion run: file checks, the read phase over the draft reader and
// the write phase through the SXF library binding, with the result code of
// each step. Steps whose converters are not built yet do nothing; the scan
// counts the elements they would write so that the report can name them.
#include "sxf/SxfConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "sxf/FileHelpers.h"
#include "win/sjis.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kDumpBytes = 411;
constexpr int32_t kMaxRegularLayer = 999;
constexpr size_t kMaxSxfLayers = 256;

// Names of the element kinds that have a converter (kind modulo 50).
const char* KindName(int16_t kind) {
    switch (kind) {
        case 1: return "点";
        case 2: return "線分";
        case 3: return "円弧";
        case 4: return "円";
        case 6: return "ポリライン";
        case 7: return "文字";
        case 8: return "円付き文字列";
        case 9: return "マーク";
        case 10: return "引出し線";
        case 11: return "寸法線";
        case 12: return "円弧寸法線";
        case 13: return "集合";
        case 16: return "塗り潰し図形";
        case 17: return "等高線";
        case 18: return "クロソイド曲線";
        case 19: return "シンボル";
        case 20: return "貼り込みラスタ";
        case 25: return "パーツ";
        case 26: return "楕円／楕円弧";
        case 27: return "ベジェ";
        case 29: return "拡張塗り潰し図形";
        case 30: return "微小円弧";
        case 31: return "微小円弧寸法線";
        default: return nullptr;
    }
}

// Copies a text into a fixed record field, cut on a character boundary.
void CopyText(char (&field)[kSxfTextSize], const std::string& text) {
    std::string cut = sjis::Cut(text, kSxfTextSize - 1);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, cut.data(), cut.size());
}

// A length from the draft as whole millimetres; 0 when it is not a usable number.
int WholeMillimetres(double v) {
    if (!std::isfinite(v) || v < -1e9 || v > 1e9) return 0;
    return static_cast<int>(v);
}

}  // namespace

int ExitStatusOf(int result) {
    if (result >= 0 && result <= 50) return result;
    if (IsBindingCode(result)) return 101 + (result - SXFLIB_ALREADY_LOADED);
    return 128;
}

SxfConverter::SxfConverter(void* owner, std::string source, std::string destination, int format,
                           std::string settings_path, std::string report_path)
    : owner_(owner),
      source_(std::move(source)),
      destination_(std::move(destination)),
      settings_path_(std::move(settings_path)),
      report_path_(std::move(report_path)),
      report_(report_path_) {
    settings_.format = format;
}

SxfConverter::~SxfConverter() {
    CloseSymbolSheets();
    if (draft_open_) CloseDraft();
    RemoveWorkDir();
}

int SxfConverter::CheckFiles() const {
    if (!FileExists(source_)) return SXF_NO_SOURCE;
    std::string folder;
    DirectoryOf(destination_, folder);
    if (!DirectoryExists(folder)) return SXF_NO_DESTINATION_FOLDER;
    if (IsReadOnlyFile(destination_)) return SXF_READ_ONLY_DESTINATION;
    return SXF_OK;
}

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
    running_step_ = SXF_SETTINGS;
    if (int r = ReadSettings(); r != 0) return r;
    running_step_ = SXF_DRAFT_OPEN;
    if (int r = OpenDraft(); r != 0) return r;
    int r;
    try {
        running_step_ = SXF_SYMBOL_SHEETS;
        r = OpenSymbolSheets();
    } catch (...) {
        r = SXF_SYMBOL_SHEETS;
    }
    if (r == 0) {
        r = StoreCadFile();
        CloseSymbolSheets();
    }
    CloseDraft();
    return r;
}

int SxfConverter::ReadSettings() {
    try {
        return ReadSettingsFile(settings_path_, settings_) == 0 ? 0 : SXF_SETTINGS;
    } catch (...) {
        return SXF_SETTINGS;
    }
}

int SxfConverter::OpenDraft() {
    draft_ = DBCB{};
    if (db_open_ex(draft_, source_, 1, 1) != 0) return SXF_DRAFT_OPEN;
    draft_open_ = true;
    return 0;
}

void SxfConverter::CloseDraft() {
    if (!draft_open_) return;
    db_close(draft_);
    draft_open_ = false;
}

// The sheet names are formed from the symbol folder; reading the sheets is the
// symbol-sheet reader's job, which is not built yet, so both stay absent.
int SxfConverter::OpenSymbolSheets() {
    symbol_sheet_.clear();
    line_symbol_sheet_.clear();
    return 0;
}

void SxfConverter::CloseSymbolSheets() {
    symbol_sheet_.clear();
    line_symbol_sheet_.clear();
}

int SxfConverter::StoreCadFile() {
    running_step_ = SXF_SHEET;
    if (int r = ReadSheet(); r != 0) return r;
    running_step_ = SXF_LAYERS;
    if (int r = ReadLayers(); r != 0) return r;
    running_step_ = SXF_ELEMENTS;
    if (int r = ScanElements(); r != 0) return r;
    ReportNotConverted();
    return 0;
}

int SxfConverter::ReadSheet() {
    try {
        sheet_ = SheetInfo{};
        double left = 0, bottom = 0, right = 0, top = 0;
        get_pframe(draft_, left, bottom, right, top);
        double w = right - left, h = top - bottom;
        int16_t free_size = 0;
        get_mode_inf(draft_, 1740, &free_size, 2);
        static constexpr double kSizes[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
        auto near = [](double a, double b) { return std::fabs(a - b) <= 0.00001; };
        if (free_size == 0) {
            for (int i = 0; i < 5; ++i) {
                if (near(w, kSizes[i][0]) && near(h, kSizes[i][1])) {
                    sheet_.type = i;
                    sheet_.orient = 1;
                    return 0;
                }
                if (near(w, kSizes[i][1]) && near(h, kSizes[i][0])) {
                    sheet_.type = i;
                    sheet_.orient = 0;
                    return 0;
                }
            }
        }
        sheet_.type = 9;
        sheet_.orient = 0;
        sheet_.width = WholeMillimetres(w);
        sheet_.height = WholeMillimetres(h);
        return 0;
    } catch (...) {
        return SXF_SHEET;
    }
}

// The regular layers the draft defines, and the sheet's name from layer group 0.
int SxfConverter::ReadLayers() {
    try {
        layers_.clear();
        int16_t max = 0;
        max_layer(draft_, max);
        int32_t last = std::min<int32_t>(max, kMaxRegularLayer);
        for (int32_t n = 1; n <= last; ++n) {
            std::string name;
            int16_t colour = 0, group = 0, kind = 0, display = 0, absent = 1;
            double system[9] = {};
            rep_layer_ex(draft_, n, name, colour, group, kind, system, display, absent);
            if (absent != 0) continue;
            layers_.push_back(DraftLayer{n, name, display != 0});
        }
        std::string group_name;
        if (get_gname_ex(draft_, 0, group_name) && !group_name.empty()) sheet_.name = group_name;
        return 0;
    } catch (...) {
        return SXF_LAYERS;
    }
}

int SxfConverter::ScanElements() {
    try {
        not_converted_.clear();
        db_eof(draft_);
        int32_t end = 0;
        db_rtn(draft_, end);
        for (int32_t n = 1; n < end; ++n) {
            db_seek(draft_, n);
            int32_t number = 0;
            if ((db_rtn(draft_, number) & 0xFFFF) != 0) continue;  // missing or deleted
            shape_rec rec{};
            if (db_read_ex2(draft_, rec) != 0) return SXF_ELEMENTS;
            SetCurrentElement(n, &rec, sizeof rec);
            int16_t kind = static_cast<int16_t>(rec.prm_kind % 50);
            if (KindName(kind)) ++not_converted_[kind];
        }
        return 0;
    } catch (...) {
        return SXF_ELEMENTS;
    }
}

void SxfConverter::ReportNotConverted() {
    for (const auto& [kind, count] : not_converted_) {
        std::string text = std::string("図形要素｢") + KindName(kind) + "｣" + std::to_string(count) +
                           "件は変換処理が未実装の為、出力しませんでした。";
        ReportMessage("USER", "NOTCONVERTED", text);
    }
}

// ---- write phase ------------------------------------------------------------------

int SxfConverter::WriteSxf() {
    running_step_ = SXF_SXF_OPEN;
    if (int r = OpenSxf(); r != 0) return r;
    int result;
    running_step_ = SXF_DRAFT_OPEN;
    if (OpenDraft() == 0) {
        result = WriteContents();
        CloseDraft();
    } else {
        result = SXF_DRAFT_OPEN;
    }
    return CloseSxf(result);
}

int SxfConverter::OpenSxf() {
    int r;
    try {
        const ConvertSettings& s = settings_;
        r = library_.Open(destination_, 1, s.tolerance, s.angle_tolerance, s.division, s.level, s.format, s.author,
                          s.organization, s.application, s.fourth);
    } catch (...) {
        return SXF_SXF_OPEN;
    }
    if (IsBindingCode(r)) return r;
    if (r < 0) {
        CopyLibraryLog();
        RemoveWorkDir();
        try {
            return CheckLibraryResult(r);
        } catch (...) {
            return SXF_SXF_OPEN;
        }
    }
    return 0;
}

int SxfConverter::WriteContents() {
    int r;
    try {
        running_step_ = SXF_SYMBOL_SHEETS;
        r = OpenSymbolSheets();
    } catch (...) {
        r = SXF_SYMBOL_SHEETS;
    }
    if (r == 0) r = WriteTables();
    if (r == 0) r = WriteElements();
    CloseSymbolSheets();
    return r;
}

// The layer table from the draft's layers; the colour, width, line-type and
// font tables are filled by the attribute registries when those land.
int SxfConverter::WriteTables() {
    running_step_ = SXF_WRITE_LAYERS;
    try {
        size_t written = 0;
        for (const DraftLayer& layer : layers_) {
            if (written == kMaxSxfLayers) break;
            SxfLayerRecord rec{};
            std::string name = layer.name;
            TrimRight(name);
            if (name.empty()) {
                char generated[32];
                std::snprintf(generated, sizeof generated, "Layer%03d", static_cast<int>(layer.number));
                name = generated;
            }
            CopyText(rec.name, name);
            rec.lflag = layer.shown ? 1 : 0;
            CheckLibraryResult(library_.WriteTable(SXF_TABLE_LAYER, &rec));
            ++written;
        }
    } catch (...) {
        return SXF_WRITE_LAYERS;
    }
    return 0;
}

int SxfConverter::WriteElements() {
    ClearCurrentElement();
    running_step_ = SXF_WRITE_SHEET;
    try {
        SxfSheetRecord rec{};
        CopyText(rec.name, sheet_.name);
        rec.type = sheet_.type;
        rec.orient = sheet_.orient;
        rec.x = sheet_.width;
        rec.y = sheet_.height;
        // A refused sheet would leave its features in no assembly: the step fails.
        if (CheckLibraryResult(library_.WriteAssemblyName(SXF_ASSEMBLY_SHEET, &rec)) < 0) return SXF_WRITE_SHEET;
    } catch (...) {
        return SXF_WRITE_SHEET;
    }
    ClearCurrentElement();
    return 0;
}

int SxfConverter::CloseSxf(int result) {
    int closed = 0;
    try {
        closed = library_.Close();
    } catch (...) {
        closed = kSxfFatalOther;
    }
    try {
        CopyLibraryLog();
    } catch (...) {
    }
    // A file the library could not finish is a failed run, not a success.
    if (result == 0 && closed < 0) {
        try {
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
    WriteReport(section, counters_.NextKey(family), text);
}

void SxfConverter::ReportResult(int result) {
    if (result == 0) return;
    if (result == SXF_ELEMENTS || (result >= SXF_WRITE_CURVES && result <= SXF_WRITE_SHEET)) DumpElement();
    const char* text = ResultText(result);
    if (*text) WriteReport("ERROR", "MESSAGE", text);
}

void SxfConverter::CopyLibraryLog() {
    std::string path = library_.GetLogPath();
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        size_t end = line.find_first_of("\r\n");
        if (end != std::string::npos) line.resize(end);
        // Lines are read 1,023 bytes at a time; a longer line gives several entries.
        do {
            size_t cut = sjis::CutPoint(line, 1023);
            if (cut == 0 && !line.empty()) cut = 1;
            WriteReport("LIBRARY", std::to_string(counters_.Next("LIBRARY")), line.substr(0, cut));
            line.erase(0, cut);
        } while (!line.empty());
    }
}

void SxfConverter::RemoveWorkDir() {
    const fs::path folder = library_.WorkFolder();
    if (folder.empty()) return;
    std::error_code ec;
    std::string log = library_.GetLogPath();
    if (!log.empty()) fs::remove(log, ec);
    fs::remove_all(folder, ec);  // the folder is ours alone (made with mkdtemp)
    library_.ForgetWorkFolder();
}

void SxfConverter::SetCurrentElement(int32_t record, const void* bytes, size_t n) {
    current_record_ = record;
    const auto* b = static_cast<const unsigned char*>(bytes);
    current_bytes_.assign(b, b + std::min(n, kDumpBytes));
    current_bytes_.resize(kDumpBytes, 0);
}

void SxfConverter::ClearCurrentElement() {
    current_record_ = 0;
    current_bytes_.clear();
}
