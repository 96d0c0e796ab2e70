// sxfexport: converts one draft file into one SXF file (SFC or P21) and tells
// the outcome through the exit status and, with -L, a report file. The exit
// status carries 8 bits: see ExitStatusOf; the full result goes to standard
// error and into the report ([ERROR] CODE).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "sxf/CommandLine.h"
#include "sxf/FileHelpers.h"
#include "sxf/SxfConverter.h"
#include "win/hostroot.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Without a window the error box goes to standard error, as every message box
// of a run without a user does.
void ShowUnknownException(void* owner, const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", sjis::ToUtf8(caption).c_str(), sjis::ToUtf8(text).c_str());
}

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: sxfexport SOURCE DESTINATION -FSFC|-FP21 [-PSETTINGS] [-LREPORT] -NT\n"
                 "  options are one argument each: -FSFC, not -F SFC\n");
}

// The help asked for with `sxfexport --help` (or -h) as the only argument; with
// one argument the command line is otherwise unusable, so nothing else changes.
void Help() {
    Usage(stdout);
    std::fputs(
        "\n"
        "Converts the draft SOURCE into the SXF file DESTINATION.\n"
        "  -FSFC or -FP21   the format (required; the last -F wins)\n"
        "  -PSETTINGS       the settings file (INI); without it, the defaults\n"
        "  -LREPORT         the report file (INI) the run writes\n"
        "  -NT              required\n"
        "Options also start with / and are case-insensitive (-fp21 -nt).\n"
        "Relative paths are taken in the folder sxfexport is started in.\n"
        "\n"
        "The host root is $KARVO_ROOT; without one the run makes its own, and\n"
        "the SXF library comes from the modules folder beside this program's\n"
        "folder.\n"
        "\n"
        "Exit status: 0 converted; 1 unusable command line; 2-50 the result\n"
        "of the failed step; 101-107 the SXF library binding failed (results\n"
        "800001-800007); 128 the SXF library refused. The full result is\n"
        "written to standard error and into the report ([ERROR] CODE).\n",
        stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Help();
        return 0;
    }
    // Relative paths on the command line are relative to the folder sxfexport
    // was started in.
    win::AdoptStartFolder();
    CommandLine cl;
    if (!ParseCommandLine(argc, argv, cl)) {
        Usage(stderr);
        return SXF_BAD_COMMAND_LINE;
    }
    if (!NamesDistinctFiles(cl)) {
        std::fprintf(stderr, "sxfexport: the destination and the report must be files of their own\n");
        return SXF_BAD_COMMAND_LINE;
    }
    if (FileExists(cl.report)) DeleteFile(cl.report.c_str());
    if (FileExists(cl.destination)) DeleteFile(cl.destination.c_str());

    int result = 0;
    std::unique_ptr<SxfConverter> converter;
    try {
        converter = std::make_unique<SxfConverter>(cl.owner, cl.source, cl.destination, cl.format,
                                                   cl.settings, cl.report);
        result = converter->CheckFiles();
        if (result == 0) result = converter->ReadDraft();
        if (result == 0) result = converter->WriteSxf();
        if (result != 0) converter->ReportResult(result);
        converter.reset();
    } catch (...) {
        ShowUnknownException(cl.owner, "Unknown Exception 処理を中止します。", cl.caption.c_str());
        // A failure that escaped its step is still a failure: the step's code.
        if (result == 0 && converter) result = converter->RunningStep();
        if (result == 0) result = SXF_ELEMENTS;
        converter.reset();
    }
    if (result != 0) {
        DeleteFile(cl.destination.c_str());
        std::fprintf(stderr, "sxfexport: result %d\n", result);
        ConvertReport(cl.report).Write("ERROR", "CODE", std::to_string(result));
    }
    return ExitStatusOf(result);
}
