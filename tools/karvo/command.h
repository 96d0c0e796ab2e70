// Subcommands and demo steps of the host program. Each capability registers its
// subcommand (and its step of `karvo demo`) from its own source file, cmd_*.cpp,
// with the macros below; main.cpp only dispatches.
#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace karvo {

struct Context {
    std::filesystem::path root;  // the host root in use (made complete by `karvo init`)
    std::ostream& out;
    std::ostream& err;
};

using CommandFn = int (*)(Context& ctx, const std::vector<std::string>& args);
using DemoFn = int (*)(Context& ctx);

struct Command {
    const char* name;     // "init", "binder", ...
    const char* usage;    // "init [--root DIR]"
    const char* summary;  // one line for --help
    CommandFn run;
};

struct DemoStep {
    int order;         // steps run in ascending order
    const char* name;  // what the step shows
    DemoFn run;        // returns 0 on success
};

// Registration (called by the macros at static initialisation).
void RegisterCommand(const Command& c);
void RegisterDemoStep(const DemoStep& s);
const std::vector<Command>& Commands();
const std::vector<DemoStep>& DemoSteps();

// Makes the host root complete (folders, host INI, drive map, registry file)
// when it is missing; returns false with a message on err when it cannot.
bool EnsureHostRoot(Context& ctx);

}  // namespace karvo

#define KARVO_CONCAT_(a, b) a##b
#define KARVO_CONCAT(a, b) KARVO_CONCAT_(a, b)
#define KARVO_COMMAND(name, usage, summary, fn)                                                         \
    namespace {                                                                                         \
    const int KARVO_CONCAT(karvo_command_, __LINE__) =                                                  \
        (::karvo::RegisterCommand(::karvo::Command{name, usage, summary, fn}), 0);                      \
    }
#define KARVO_DEMO_STEP(order, name, fn)                                                                \
    namespace {                                                                                         \
    const int KARVO_CONCAT(karvo_demo_, __LINE__) =                                                     \
        (::karvo::RegisterDemoStep(::karvo::DemoStep{order, name, fn}), 0);                             \
    }
