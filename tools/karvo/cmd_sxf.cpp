// `karvo sxf SOURCE DESTINATION OPTIONS...` starts sxfexport as the host does
// (one process, arguments passed as given) and prints its exit status; the
// demo step converts a sample draft into an SFC and a P21 file and says where
// each file and its report went, with the library's summary of what it wrote.
// The conversion itself is sxfexport's; nothing here writes SXF.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "draftdb/builder.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDemoDraft = "C:\\SXF\\SAMPLE.DRF";
// The two outputs of the demo: destination, format option, report.
struct DemoOutput {
    const char* file;
    const char* format;
    const char* report;
};
constexpr DemoOutput kDemoOutputs[] = {{"C:\\SXF\\SAMPLE.SFC", "-FSFC", "C:\\SXF\\REPORT.INI"},
                                       {"C:\\SXF\\SAMPLE.P21", "-FP21", "C:\\SXF\\REPORT_P21.INI"}};
constexpr const char* kDemoSettings = "C:\\SXF\\SETTINGS.INI";
// User line types instead of the simplified mode, a line-type mapping (read
// only in the simplified mode) and a font replacement.
constexpr const char* kDemoSettingsText =
    "[CADTOSXF]\r\nAUTHOR=karvo demo\r\n"
    "[CAD_LINE]\r\nEASY_MODE=0\r\n2=破線\r\n"
    "[CAD_FONT]\r\n1=ＭＳ ゴシック\r\n";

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
    return RunSxfExport(ctx, args) == 0 ? 0 : 1;
}

int Demo(Context& ctx) {
    std::error_code ec;
    fs::create_directories(win::MapPath("C:\\SXF"), ec);
    if (draftdb::WriteSample(kDemoDraft, 0) != 0) {
        ctx.err << "sxf demo: cannot write the sample draft\n";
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
    int failed = 0;
    for (const DemoOutput& o : kDemoOutputs) {
        int status = RunSxfExport(ctx, {kDemoDraft, o.file, o.format, std::string("-P") + kDemoSettings,
                                        std::string("-L") + o.report, "-NT"});
        failed += status != 0;
        ctx.out << "sxf: converted " << kDemoDraft << " to " << o.file << " (" << win::MapPath(o.file).string()
                << "), report " << o.report << " (" << win::MapPath(o.report).string() << ")\n";
        win::Profile report;
        if (!report.Load(win::MapPath(o.report))) continue;
        for (const std::string& section : report.Sections()) {
            ctx.out << "  [" << section << "] " << report.Keys(section).size() << " lines\n";
        }
        if (&o == &kDemoOutputs[0]) {  // the settings the demo used, once
            for (const std::string& key : report.Keys("USER")) {
                ctx.out << "    " << key << "=" << sjis::ToUtf8(report.Get("USER", key).value_or("")) << "\n";
            }
        }
        // The library's own summary: the records it wrote by kind, and its total.
        ctx.out << "  library summary:\n";
        for (const std::string& key : report.Keys("LIBRARY")) {
            const std::string line = report.Get("LIBRARY", key).value_or("");
            if (IsSummaryLine(line)) ctx.out << "    " << sjis::ToUtf8(line) << "\n";
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

KARVO_COMMAND("sxf", "sxf SOURCE DESTINATION -FSFC|-FP21 [-PSETTINGS] [-LREPORT] -NT",
              "convert a draft into an SXF file with sxfexport", Sxf)
KARVO_DEMO_STEP(700, "SXF converter: sample draft to an SFC and a P21 file with their reports", Demo)

}  // namespace karvo
