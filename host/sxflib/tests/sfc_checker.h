// Runs the independent SFC checker (sxf_check.py, path in SXF_CHECKER) on one
// file: its fault lines prefixed by its exit status, or an empty string when
// it accepts the file. For the tests of every program that writes SFC.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/runtime.h"

namespace sxflib_test {

inline std::string SfcCheckerFaults(const std::filesystem::path& file, const std::filesystem::path& scratch) {
    win::ProgramRun run;
    run.argv = {"/usr/bin/python3", SXF_CHECKER, file.string()};
    run.stdout_file = scratch;
    int status = win::RunProgram(run);
    if (status == 0) return {};
    std::ifstream in(scratch, std::ios::binary);
    return "status " + std::to_string(status) + ": " +
           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sxflib_test
