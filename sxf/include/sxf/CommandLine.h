// The sxfexport command line: source and destination, then options of at least
// three characters starting with "-" or "/": F (SFC or P21), P (settings file),
// L (report file), NT (required). Paths are made absolute.
#pragma once
#include <string>

struct CommandLine {
    std::string source, destination, settings, report;
    int format = 0;  // 1 SFC, 2 P21, 0 not given
    void* owner = nullptr;
    std::string caption = "SXF書き出し";
};

// True when the command line is usable.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out);

// True unless two of the files name the same file: the destination or the
// report being the source or the settings file, or the report being the
// destination. Such a line would delete the user's own file before the run.
bool NamesDistinctFiles(const CommandLine& cl);
