// Parsing of the sxfexport command line and the check that the files it names
// are distinct. Nothing here touches a file.
#include "sxf/CommandLine.h"

#include <filesystem>
#include <system_error>

#include "sxf/FileHelpers.h"
#include "win/files.h"
#include "win/sjis.h"

namespace fs = std::filesystem;

// Needs the source and the destination first. Every later argument is '-' or '/', then a letter,
// then its value with no space between: "-fSFC" gives format 1 and "/pC:\a.ini" gives the settings
// path. A bad argument marks the line invalid, but parsing goes on. The result is true only when
// the format is 1 or 2, no argument was bad, all four paths were made full, and an N switch was
// given whose value starts with T.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out) {
    out = CommandLine{};
    bool valid = true;
    bool nt = false;
    if (argc < 3) return false;
    out.source = argv[1];
    out.destination = argv[2];
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (arg.size() < 3 || (arg[0] != '-' && arg[0] != '/')) {
            valid = false;
            continue;
        }
        std::string rest = arg.substr(2);
        switch (arg[1]) {
            case 'F':
            case 'f':
                if (sjis::EqualsNoCase(rest, "SFC")) out.format = 1;
                if (sjis::EqualsNoCase(rest, "P21")) out.format = 2;
                break;
            case 'P':
            case 'p':
                out.settings = rest;
                break;
            case 'L':
            case 'l':
                out.report = rest;
                break;
            case 'N':
            case 'n':
                // rest is never empty here, since arguments shorter than three characters were
                // turned away above; only its first letter counts.
                if (rest[0] == 'T' || rest[0] == 't') nt = true;
                break;
            default:
                valid = false;
        }
    }
    for (std::string* path : {&out.source, &out.destination, &out.settings, &out.report}) {
        if (!MakeFullPath(*path)) valid = false;
    }
    return (out.format == 1 || out.format == 2) && valid && nt;
}

namespace {

// Empty names never match. When both files exist they are compared by identity, so two spellings
// of one file are caught; otherwise the mapped names are compared after normalising.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    fs::path pa = win::MapPath(a), pb = win::MapPath(b);
    std::error_code ec;
    if (fs::exists(pa, ec) && fs::exists(pb, ec)) return fs::equivalent(pa, pb, ec);
    return pa.lexically_normal() == pb.lexically_normal();
}

}  // namespace

bool NamesDistinctFiles(const CommandLine& cl) {
    return !SameFile(cl.destination, cl.source) && !SameFile(cl.destination, cl.settings) &&
           !SameFile(cl.report, cl.source) && !SameFile(cl.report, cl.settings) &&
           !SameFile(cl.report, cl.destination);
}
