// Subcommands and demo steps of the host program. Each capability registers its
// subcommand (and its step of `karvo demo`) from its own source file, cmd_*.cpp,
// with the macros below; main.cpp only dispatches. The build compiles every
// cmd_*.cpp of this folder into the program and includes a cmd_NAME.cmake
// beside it when present, for what the subcommand links:
//   target_link_libraries(karvo PRIVATE karvo_binder)
#pragma once
#include <cstddef>
#include <exception>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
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
    // More for `karvo help NAME` (the options one a line, and so on), in the
    // system's code page like every literal; none when null.
    const char* details = nullptr;
};

struct DemoStep {
    int order;         // steps run in ascending order
    const char* name;  // what the step shows
    DemoFn run;        // returns 0 on success
};

// A step that completes a host root beyond its base layout (a subsystem's
// folders and default settings, stand-in programs). Steps run in ascending
// order every time the root is ensured, so each must make only what is missing
// and leave what exists alone; it returns 0 on success.
struct InitStep {
    int order;
    const char* name;
    DemoFn run;
};

// Registration (called by the macros at static initialisation).
void RegisterCommand(const Command& c);
void RegisterDemoStep(const DemoStep& s);
void RegisterInitStep(const InitStep& s);
const std::vector<Command>& Commands();     // sorted by name
const std::vector<DemoStep>& DemoSteps();  // sorted by order
const std::vector<InitStep>& InitSteps();  // sorted by order

// Makes the host root complete (folders, host INI, drive map, registry file)
// when it is missing; returns false with a message on err when it cannot.
// Every command but `help` and `init` runs with the root ensured.
bool EnsureHostRoot(Context& ctx);

// A private folder of one run (made with mkdtemp inside the temporary folder)
// for files staged between the terminal and the system; removed with
// everything in it when the object goes. `path` is empty when it could not be
// made.
class WorkFolder {
public:
    explicit WorkFolder(const char* prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    std::filesystem::path path;
};

// A name of the system (CP932) as the terminal shows it: UTF-8, under every
// locale. Every name karvo prints goes through here, every path through
// TerminalPath.
std::string TerminalName(std::string_view name);

// A path as the terminal shows it, in UTF-8 under every locale. A
// Windows-form path is the system's and shown as TerminalName shows names; of
// a Linux path (one on disk) the names in a drive folder of the host root are
// the system's and converted, the names of every other folder shown as they
// are when they are UTF-8, else (CP932 bytes typed under the C locale)
// converted too. A relative path is taken from `from`, else from the current
// folder.
std::string TerminalPath(std::string_view path, const std::filesystem::path& from = {});

// A message that names `path` (the path a command gave the system): the path
// shown as TerminalPath shows it, the rest as given.
std::string TerminalMessage(std::string_view message, std::string_view path);

// An exception's text for the terminal: the paths of a file-system error
// shown as TerminalPath shows them.
std::string TerminalError(const std::exception& e);

// The path to use for a path named on the command line (`arg` as the command
// got it): a Windows-form path as the system takes it; a Linux path as typed,
// its names in a drive folder of the host root in CP932 (the system's names
// on disk) and the names of every other folder as the terminal typed them.
// The first `skip` bytes of the argument (an option's letters glued to the
// path, "-L") are kept. Any other text (not an argument of this run, or any
// text under a locale that is not UTF-8) is the path as it is. Throws
// RefusedArgument (terminal.h) for a name in a drive folder that CP932
// cannot hold. The folder a Linux path names or lies in is adopted
// (win::AdoptFolder): the system, and the programs it starts, reach the
// user's folders by their Linux paths wherever they lie, as they reach the
// temporary folders. Every command takes its path arguments through here, or
// through LinuxPathArgument, before it uses them.
std::string PathArgument(const std::string& arg, size_t skip = 0);

// A path named on the command line that the command opens on this machine
// itself (reads, writes, makes): a Linux path as PathArgument gives it; a
// Windows-form path ("C:\VXR\A.VXR", "VXR\A.VXR") the file the system
// would open under it, in the host root's drive folders (through the drive
// map), so that it names the same file in every command. The first `skip`
// bytes are kept as PathArgument keeps them.
std::string LinuxPathArgument(const std::string& arg, size_t skip = 0);

// A path named on the command line that the command hands to the system as
// a Windows path, which the system takes from its own current folder (on a
// drive) when relative: such a path, and an absolute Linux path the system
// maps onto drive C (one in no folder of this machine: "/VXR/BINDER"), are
// the system's (CP932, as `arg` is); a Linux path into one of the folders the
// system takes as they are (the host root, the temporary folders, a folder
// of this machine the path names or lies in) is taken as PathArgument takes
// it.
std::string SystemPathArgument(const std::string& arg);

// A path named on the command line (through PathArgument): Windows form as
// given (a drive letter or backslashes), a Linux path in its Windows form
// (through the drive map).
std::string WindowsForm(const std::string& arg);

// The folder of the running karvo program (the build's bin/ folder); the
// module folder of a new root is ../modules from here.
std::filesystem::path ProgramFolderOfKarvo();

}  // namespace karvo

#define KARVO_CONCAT_(a, b) a##b
#define KARVO_CONCAT(a, b) KARVO_CONCAT_(a, b)
#define KARVO_COMMAND(name, usage, summary, fn)                                                         \
    namespace {                                                                                         \
    const int KARVO_CONCAT(karvo_command_, __LINE__) =                                                  \
        (::karvo::RegisterCommand(::karvo::Command{name, usage, summary, fn}), 0);                      \
    }
// The same with the text that `karvo help NAME` adds after the summary.
#define KARVO_COMMAND_DETAILED(name, usage, summary, details, fn)                                       \
    namespace {                                                                                         \
    const int KARVO_CONCAT(karvo_command_, __LINE__) =                                                  \
        (::karvo::RegisterCommand(::karvo::Command{name, usage, summary, fn, details}), 0);             \
    }
#define KARVO_INIT_STEP(order, name, fn)                                                                \
    namespace {                                                                                         \
    const int KARVO_CONCAT(karvo_init_, __LINE__) =                                                     \
        (::karvo::RegisterInitStep(::karvo::InitStep{order, name, fn}), 0);                             \
    }
#define KARVO_DEMO_STEP(order, name, fn)                                                                \
    namespace {                                                                                         \
    const int KARVO_CONCAT(karvo_demo_, __LINE__) =                                                     \
        (::karvo::RegisterDemoStep(::karvo::DemoStep{order, name, fn}), 0);                             \
    }
