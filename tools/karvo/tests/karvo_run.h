// Test base for the end-to-end tests of karvo's subcommands: a throw-away host
// root and one call that runs the built karvo on it, keeping standard output.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvo_testing/host_root.h"
#include "win/runtime.h"

class KarvoRun : public ::testing::Test {
protected:
    // Runs `karvo --root <test root> ARGS` in the root's work folder (or in
    // cwd_ when set), with env_ added to the environment; returns the exit
    // code and leaves standard output in out_ and standard error in err_.
    int Run(const std::vector<std::string>& args) {
        std::filesystem::path work = root_.path() / "work";
        std::filesystem::create_directories(work);
        win::ProgramRun run;
        run.argv = {(karvo_testing::BuildProgramDir() / "karvo").string(), "--root", root_.path().string()};
        run.argv.insert(run.argv.end(), args.begin(), args.end());
        run.extra_env = env_;
        run.working_folder = cwd_.empty() ? work : cwd_;
        run.stdout_file = work / "out.txt";
        run.stderr_file = work / "err.txt";
        const int code = win::RunProgram(run);
        std::ifstream in(run.stdout_file, std::ios::binary);
        out_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::ifstream errors(run.stderr_file, std::ios::binary);
        err_.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
        return code;
    }

    karvo_testing::TempHostRoot root_;
    std::vector<std::string> env_;  // "NAME=value", such as the terminal's locale
    std::filesystem::path cwd_;     // the folder karvo runs in; empty: the work folder
    std::string out_, err_;
};
