// sxfexport: converts one draft file into one SXF file (SFC or P21) and tells
// the outcome through the exit status and, with -L, a report file. The exit
// status carries 8 bits: see ExitStatusOf; the full result goes to standard
// error and into the report ([ERROR] CODE).
#include <cstdio>
#include <cstring>

#include "sxf/CommandLine.h"
#include "sxf/SxfConverter.h"
#include "win/hostroot.h"

namespace {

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
    // The folders of the files named, wherever they lie ("../b/o.sfc",
    // "/home/u/o.sfc"), are the user's: reached by their Linux paths.
    for (const std::string* path : {&cl.source, &cl.destination, &cl.settings, &cl.report})
        win::AdoptFolderOf(*path);
    if (!NamesDistinctFiles(cl)) {
        std::fprintf(stderr, "sxfexport: the destination and the report must be files of their own\n");
        return SXF_BAD_COMMAND_LINE;
    }
    return ExitStatusOf(RunConversion(cl));
}
