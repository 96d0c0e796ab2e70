// Runs the independent SXF checker (sxf_check.py, path in SXF_CHECKER) on one
// SFC or P21 file, or on the SFC and P21 files of one drawing: its fault lines
// prefixed by its exit status, or an empty string when it accepts them. For
// the tests of every program that writes SXF files.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win/runtime.h"

namespace sxflib_test {

inline std::string CheckerFaults(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    win::ProgramRun run;
    run.argv = {"/usr/bin/python3", SXF_CHECKER};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.stdout_file = scratch;
    int status = win::RunProgram(run);
    if (status == 0) return {};
    std::ifstream in(scratch, std::ios::binary);
    return "status " + std::to_string(status) + ": " +
           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string SfcCheckerFaults(const std::filesystem::path& file, const std::filesystem::path& scratch) {
    return CheckerFaults({file.string()}, scratch);
}

inline std::string PairCheckerFaults(const std::filesystem::path& sfc, const std::filesystem::path& p21,
                                     const std::filesystem::path& scratch) {
    return CheckerFaults({"--pair", sfc.string(), p21.string()}, scratch);
}

}  // namespace sxflib_test
