// `karvo sxf SOURCE DESTINATION OPTIONS...` starts sxfexport as the host does
// (one process, arguments passed as given) and prints its exit status; the
// demo step converts a sample draft and says where the SXF file and the report
// went. The conversion itself is sxfexport's; nothing here writes SXF.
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
constexpr const char* kDemoSxf = "C:\\SXF\\SAMPLE.SFC";
constexpr const char* kDemoReport = "C:\\SXF\\REPORT.INI";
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
    int status = RunSxfExport(ctx, {kDemoDraft, kDemoSxf, "-FSFC", std::string("-P") + kDemoSettings,
                                    std::string("-L") + kDemoReport, "-NT"});
    ctx.out << "sxf: converted " << kDemoDraft << " to " << kDemoSxf << " (" << win::MapPath(kDemoSxf).string()
            << "), report " << kDemoReport << " (" << win::MapPath(kDemoReport).string() << ")\n";
    win::Profile report;
    if (report.Load(win::MapPath(kDemoReport))) {
        for (const std::string& section : report.Sections()) {
            ctx.out << "  [" << section << "] " << report.Keys(section).size() << " lines\n";
        }
        for (const std::string& key : report.Keys("USER")) {
            ctx.out << "    " << key << "=" << sjis::ToUtf8(report.Get("USER", key).value_or("")) << "\n";
        }
    }
    return status == 0 ? 0 : 1;
}

}  // namespace

KARVO_COMMAND("sxf", "sxf SOURCE DESTINATION -FSFC|-FP21 [-PSETTINGS] [-LREPORT] -NT",
              "convert a draft into an SXF file with sxfexport", Sxf)
KARVO_DEMO_STEP(700, "SXF converter: sample draft to an SFC file with its report", Demo)

}  // namespace karvo
