// `karvo sxf SOURCE DESTINATION OPTIONS...` starts sxfexport as the host does
// (one process, arguments passed as given) and prints its exit status; the
// demo step converts the sample draft and the SXF sample draft each into an
// SFC and a P21 file (with the symbol folder that "DRAWLINK.INI" names
// holding the symbol sheets and the pattern file, and a monochrome TIFF at
// the samples' raster path), and says where each file and its report went,
// with the library's summary of what it wrote. `karvo symbols BASE
// [NUMBER]` prints a symbol sheet's index, or one symbol's header and
// strokes. The conversion itself is sxfexport's; nothing here writes SXF.
#include <tiffio.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "draftdb/builder.h"
#include "drfcnv/seat.h"
#include "drivecheck/drivecheck.h"
#include "sxf/ConvertSettings.h"
#include "sxf/SymbolSheet.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"
#include "win/profile.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDemoDraft = "C:\\SXF\\SAMPLE.DRF";
constexpr const char* kDemoSettings = "C:\\SXF\\SETTINGS.INI";
constexpr const char* kDemoCases = "C:\\SXF\\SXFCASES.DRF";
// The outputs of the demo: source, destination, format option, report.
struct DemoOutput {
    const char* draft;
    const char* file;
    const char* format;
    const char* report;
};
constexpr DemoOutput kDemoOutputs[] = {
    {kDemoDraft, "C:\\SXF\\SAMPLE.SFC", "-FSFC", "C:\\SXF\\REPORT.INI"},
    {kDemoDraft, "C:\\SXF\\SAMPLE.P21", "-FP21", "C:\\SXF\\REPORT_P21.INI"},
    {kDemoCases, "C:\\SXF\\SXFCASES.SFC", "-FSFC", "C:\\SXF\\SXFCASES.INI"},
    {kDemoCases, "C:\\SXF\\SXFCASES.P21", "-FP21", "C:\\SXF\\SXFCASES_P21.INI"}};
// The image the samples' pasted raster names.
constexpr const char* kDemoRaster = "C:\\IMAGES\\PHOTO.TIF";
// User line types instead of the simplified mode, a line-type mapping (read
// only in the simplified mode) and a font replacement.
constexpr const char* kDemoSettingsText =
    "[CADTOSXF]\r\nAUTHOR=karvo demo\r\n"
    "[CAD_LINE]\r\nEASY_MODE=0\r\n2=破線\r\n"
    "[CAD_FONT]\r\n1=ＭＳ ゴシック\r\n"
    "[CAD_RASTER]\r\nRASTER_COPY=1\r\nCOPY_MODE=1\r\n";

// What an exit status of sxfexport means, for the terminal.
std::string Meaning(int status) {
    if (status == 0) return "converted";
    if (status == 1) return "unusable command line";
    if (status >= 2 && status <= 50) return "failed with result " + std::to_string(status);
    if (status >= 101 && status <= 107) return "SXF library binding failed (" + std::to_string(800000 + status - 100) + ")";
    if (status == 128) return "the SXF library refused (see the report's [ERROR] CODE)";
    return "did not run (" + std::to_string(status) + ")";
}

// A line of the library log's closing summary: "<keyword>: <count>" for each
// kind of record, "close: ..." for the totals.
bool IsSummaryLine(const std::string& line) {
    size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        if (!(line[i] == '_' || (line[i] >= 'a' && line[i] <= 'z'))) return false;
    }
    return true;
}

int RunSxfExport(Context& ctx, const std::vector<std::string>& args) {
    win::ProgramRun run;
    run.argv.push_back((ProgramFolderOfKarvo() / "sxfexport").string());
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    std::error_code ec;
    run.working_folder = fs::current_path(ec);
    int status = win::RunProgram(run);
    ctx.out << "sxfexport: " << Meaning(status) << "\n";
    return status;
}

int Sxf(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() < 2) {
        ctx.err << "usage: karvo sxf SOURCE DESTINATION -FSFC|-FP21 [-PSETTINGS] [-LREPORT] -NT\n";
        return 2;
    }
    if (!EnsureHostRoot(ctx)) return 1;
    // The source, the destination, the settings (-P) and the report (-L) are
    // paths: sxfexport gets them as they are spelled on disk.
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool option_path = args[i].rfind("-P", 0) == 0 || args[i].rfind("-L", 0) == 0;
        given.push_back(i < 2 ? PathArgument(args[i]) : option_path ? PathArgument(args[i], 2) : args[i]);
    }
    // The report this run writes (-L), and the time of a file there before
    // the run: a report the run could not write is told, and an earlier one
    // is not shown as this run's.
    std::string report_arg, report_file;
    std::optional<fs::file_time_type> earlier;
    for (size_t i = 2; i < args.size(); ++i) {
        if (given[i].rfind("-L", 0) != 0 || given[i].size() == 2) continue;
        report_arg = given[i].substr(2);
        report_file = LinuxPathArgument(args[i], 2).substr(2);
        std::error_code ec;
        const auto t = fs::last_write_time(report_file, ec);
        if (!ec) earlier = t;
        break;
    }
    const int status = RunSxfExport(ctx, given);
    // What the run replaced or left out is in the report's user section,
    // which the host shows after a conversion: shown here too.
    if (!report_file.empty()) {
        std::error_code ec;
        const auto t = fs::last_write_time(report_file, ec);
        win::Profile report;
        if (ec || (earlier && t == *earlier) || !report.Load(report_file)) {
            ctx.out << "sxfexport: the report " << TerminalPath(report_arg) << " was not written\n";
            return 1;
        }
        const auto keys = report.Keys("USER");
        if (!keys.empty())
            ctx.out << "sxfexport: the report " << TerminalPath(report_arg) << " says (" << keys.size()
                    << "):\n";
        for (const std::string& key : keys)
            ctx.out << "  " << TerminalName(report.Get("USER", key).value_or("")) << "\n";
    }
    return status == 0 ? 0 : 1;
}

// The symbol folder of the demo root: the seat folder with its default
// sheets, named by "DRAWLINK.INI" in the program folder (an existing file is
// the user's and stays).
bool EnsureSymbolFolder(Context& ctx) {
    if (!seat::WriteDefaultSeats()) {
        ctx.err << "sxf demo: cannot write the symbol sheets\n";
        return false;
    }
    const fs::path ini = win::ProgramFolder() / "DRAWLINK.INI";
    std::error_code ec;
    if (fs::exists(ini, ec)) return true;
    std::string folder;
    DRIVETESTDIRECTORY(72, folder);
    fs::create_directories(ini.parent_path(), ec);
    std::ofstream out(ini, std::ios::binary);
    out << "[DrawLink]\r\nQOB_SYMBOL_D=" << folder << "\r\n";
    return static_cast<bool>(out);
}

// The pattern file of the symbol folder (an existing file stays): 25-byte
// records of kind (1 paint, 2 single hatching, 3 cross hatching), angle in
// radians, line width and spacing in millimetres.
bool EnsurePatternFile(Context& ctx) {
    std::string path;
    std::error_code ec;
    if (!GetPatternFilePath(path)) {
        ctx.err << "sxf demo: the symbol folder has no name\n";
        return false;
    }
    const fs::path file = win::MapPath(path);
    if (fs::exists(file, ec)) return true;
    struct Pattern {
        char kind;
        double angle, width, spacing;
    };
    const Pattern patterns[] = {{1, 0, 0, 0}, {2, 0.7853981633974483, 0.13, 2}, {3, 0, 0.13, 3}};
    std::string bytes;
    for (const Pattern& p : patterns) {
        bytes += p.kind;
        for (double v : {p.angle, p.width, p.spacing}) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// A small monochrome TIFF (one bit a pixel, 200 dpi) at the samples' raster
// path, written with libtiff (an existing file stays): a frame and a cross.
bool EnsureRasterFile(Context& ctx) {
    const fs::path file = win::MapPath(kDemoRaster);
    std::error_code ec;
    if (fs::exists(file, ec)) return true;
    fs::create_directories(file.parent_path(), ec);
    const uint32_t w = 400, h = 200, row_bytes = (w + 7) / 8;
    TIFF* t = TIFFOpen(file.c_str(), "w");
    if (!t) {
        ctx.err << "sxf demo: cannot write " << file.string() << "\n";
        return false;
    }
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<unsigned char> row(row_bytes);
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < w; ++x) {
            const bool ink = x < 4 || y < 4 || x >= w - 4 || y >= h - 4 || x / 2 == y || (w - 1 - x) / 2 == y;
            if (ink) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        ok = TIFFWriteScanline(t, row.data(), y, 0) == 1;
    }
    TIFFClose(t);
    if (!ok) ctx.err << "sxf demo: cannot write " << file.string() << "\n";
    return ok;
}

int Convert(Context& ctx, const DemoOutput& o) {
    int status = RunSxfExport(ctx, {o.draft, o.file, o.format, std::string("-P") + kDemoSettings,
                                    std::string("-L") + o.report, "-NT"});
    ctx.out << "sxf: converted " << o.draft << " to " << o.file << " (" << win::MapPath(o.file).string()
            << "), report " << o.report << " (" << win::MapPath(o.report).string() << ")\n";
    win::Profile report;
    if (!report.Load(win::MapPath(o.report))) return status;
    for (const std::string& section : report.Sections()) {
        ctx.out << "  [" << section << "] " << report.Keys(section).size() << " lines\n";
    }
    for (const char* section : {"USER", "DEVELOPER"}) {
        for (const std::string& key : report.Keys(section)) {
            ctx.out << "    " << key << "=" << sjis::ToUtf8(report.Get(section, key).value_or("")) << "\n";
        }
    }
    // The library's own summary: the records it wrote by kind, and its total.
    ctx.out << "  library summary:\n";
    for (const std::string& key : report.Keys("LIBRARY")) {
        const std::string line = report.Get("LIBRARY", key).value_or("");
        if (IsSummaryLine(line)) ctx.out << "    " << sjis::ToUtf8(line) << "\n";
    }
    return status;
}

int Demo(Context& ctx) {
    std::error_code ec;
    fs::create_directories(win::MapPath("C:\\SXF"), ec);
    if (draftdb::WriteSample(kDemoDraft, 0) != 0 || draftdb::WriteSxfSample(kDemoCases) != 0) {
        ctx.err << "sxf demo: cannot write the sample drafts\n";
        return 1;
    }
    {
        std::ofstream settings(win::MapPath(kDemoSettings), std::ios::binary | std::ios::trunc);
        settings << kDemoSettingsText;
        if (!settings) {
            ctx.err << "sxf demo: cannot write the settings file\n";
            return 1;
        }
    }
    if (!EnsureSymbolFolder(ctx) || !EnsurePatternFile(ctx) || !EnsureRasterFile(ctx)) return 1;
    int failed = 0;
    for (const DemoOutput& o : kDemoOutputs) failed += Convert(ctx, o) != 0;
    return failed == 0 ? 0 : 1;
}

const char* StrokeName(int16_t kind) {
    switch (kind) {
        case 1: return "point";
        case 2: return "line";
        case 3: return "arc";
        case 4: return "circle";
        default: return "unknown";
    }
}

// The sheet's index (read whole from "<base>.idx"), each symbol with its
// header; or one symbol's header and strokes.
int Symbols(Context& ctx, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        ctx.err << "usage: karvo symbols BASE [NUMBER]\n";
        return 2;
    }
    int number = 0;
    if (args.size() == 2) {
        const std::string& n = args[1];
        auto [p, e] = std::from_chars(n.data(), n.data() + n.size(), number);
        if (e != std::errc() || p != n.data() + n.size() || number < 1 || number > 32767) {
            ctx.err << "karvo symbols: NUMBER must be a symbol number from 1 to 32767\n";
            return 2;
        }
    }
    if (!EnsureHostRoot(ctx)) return 1;
    std::error_code ec;
    // A terminal path (Linux) goes through its Windows form, whose names
    // match without regard to case as the converter's do.
    const std::string given = PathArgument(args[0]);
    std::string base = given;
    if (!win::IsWindowsForm(base)) base = win::UnmapPath(fs::absolute(base, ec));
    SymbolSheet cursor;
    if (!OpenSymbolSheet(cursor, base, 0)) {
        ctx.err << "karvo symbols: cannot open " << TerminalPath(given) << ".idx and " << TerminalPath(given)
                << ".dat\n";
        return 1;
    }
    auto header_line = [&](int16_t n, const SymbolHeader& h) {
        char values[64];
        std::snprintf(values, sizeof values, "%.3f %.3f", h.value1, h.value2);
        ctx.out << n << " \"" << sjis::ToUtf8(h.name) << "\" values " << values << ", " << h.count
                << " strokes\n";
    };
    int result = 0;
    if (number == 0) {
        std::ifstream in(win::MapPath(base + ".idx"), std::ios::binary);
        std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ctx.out << "sheet " << TerminalPath(given) << ": " << index.size() / 4 << " index records\n";
        for (size_t i = 0; i + 4 <= index.size(); i += 4) {
            int16_t n = 0;
            std::memcpy(&n, index.data() + i, 2);
            SymbolHeader h;
            if (n <= 0) continue;
            if (FindSymbol(cursor, n, h)) {
                ctx.out << "  ";
                header_line(n, h);
            } else {
                ctx.out << "  " << n << " (broken entry)\n";
            }
        }
    } else {
        SymbolHeader h;
        if (!FindSymbol(cursor, static_cast<int16_t>(number), h)) {
            ctx.err << "karvo symbols: the sheet holds no symbol " << number << "\n";
            result = 1;
        } else {
            header_line(static_cast<int16_t>(number), h);
            unsigned char rec[kSymbolRecordSize];
            for (int16_t i = 0; i < h.count && NextSymbolRecord(cursor, rec); ++i) {
                int16_t kind = 0;
                float v[6];
                std::memcpy(&kind, rec, 2);
                std::memcpy(v, rec + 2, sizeof v);
                char line[200];
                std::snprintf(line, sizeof line, "  %d %s %.3f %.3f %.3f %.3f %.3f %.3f\n", i + 1, StrokeName(kind),
                              v[0], v[1], v[2], v[3], v[4], v[5]);
                ctx.out << line;
            }
        }
    }
    CloseSymbolSheet(cursor);
    return result;
}

}  // namespace

KARVO_COMMAND("sxf", "sxf SOURCE DESTINATION -FSFC|-FP21 [-PSETTINGS] [-LREPORT] -NT",
              "convert a draft into an SXF file with sxfexport", Sxf)
KARVO_COMMAND("symbols", "symbols BASE [NUMBER]",
              "print a symbol sheet's index (BASE.idx, BASE.dat), or one symbol's header and strokes", Symbols)
KARVO_DEMO_STEP(700, "SXF converter: the sample draft and the SXF sample draft each to SFC and P21, with their reports", Demo)

}  // namespace karvo
