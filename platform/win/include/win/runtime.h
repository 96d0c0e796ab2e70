// Modern entry points of the platform layer for our own layers: the injectable
// clock, program start and wait, module loading with distinct failures.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

// ---- clock ------------------------------------------------------------------
// A fixed local time for GetLocalTime (and the date of everything the system
// writes); nullopt returns to the real clock (or the host root's [clock] now).
void SetClockOverride(std::optional<SYSTEMTIME> fixed);
// The override set in the process as "YYYY/MM/DD HH:MM:SS", empty when none.
// A program started with "KARVO_CLOCK=" and this text in its environment keeps
// the same time (before the host root's [clock] now).
std::string ClockOverrideText();
SYSTEMTIME Now();
SYSTEMTIME MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// ---- programs ---------------------------------------------------------------
struct ProgramRun {
    std::vector<std::string> argv;        // argv[0] is the program path (Linux or Windows form)
    std::filesystem::path working_folder; // empty: inherit
    std::vector<std::string> extra_env;   // "NAME=value" added to the environment
    std::filesystem::path stdout_file;    // empty: inherit; else created or truncated
    std::filesystem::path stderr_file;    // empty: inherit; may equal stdout_file
};
// Starts a program with posix_spawn (never a shell). argv[0] is found as a
// Linux path, else through MapPath, else (a bare name) in the program folder;
// the child gets argv unchanged. Returns the pid, or -1 with the last error set.
int StartProgram(const ProgramRun& run);
// Waits for a started program while `pump` is called every few milliseconds
// (the caller's message pump). Returns the exit code (128+signal when killed),
// or -1 when the pid is not a child of ours.
int WaitProgram(int pid, const std::function<void()>& pump = {});
// As WaitProgram, but `pump` decides whether to go on waiting: when it
// returns false the wait ends at once with WaitEnded and the program is left
// running (a message loop told to quit, for example).
constexpr int WaitEnded = -2;
int WaitProgramWhile(int pid, const std::function<bool()>& pump);
// Collects a started program that is not waited for, without blocking: true
// when it has ended (and is gone from the process table) or is no child of
// ours, false while it still runs.
bool CollectProgram(int pid);
// Start and wait in one; -1 when the program could not be started.
int RunProgram(const ProgramRun& run, const std::function<void()>& pump = {});
// Finds a program named NAME (for example "ZEMTO.EXE") case-insensitively in
// `folder`; empty when there is none.
std::filesystem::path FindProgram(const std::filesystem::path& folder, const std::string& name);
// Whether a process of that id runs (one that ended but was not yet waited
// for does not).
bool ProcessRunning(int pid);

// ---- modules ----------------------------------------------------------------
enum class LoadError { None, LibraryMissing, SymbolMissing, Invalid };
// Resolves a module name ("NAME", "NAME.DLL", "NAME.so") to its file in the
// module folder, else in the test module folder (where the root names one);
// empty when it does not exist.
std::filesystem::path ModulePath(const std::string& name);
// The loader's message for the last failed LoadLibrary on this thread.
std::string ModuleLoadMessage();

class Module {
public:
    Module() = default;
    explicit Module(const std::string& name);
    ~Module();
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    LoadError error() const { return error_; }
    // The symbol's address, or nullptr (error() then reads SymbolMissing).
    void* symbol(const char* name);
    template <typename Fn>
    Fn function(const char* name) { return reinterpret_cast<Fn>(symbol(name)); }

private:
    void* handle_ = nullptr;
    LoadError error_ = LoadError::None;
};

// ---- per-user runtime folder ---------------------------------------------------
// Where the global atom table and the named-mutex lock files live, shared by
// every process of the user: $KARVO_RUNTIME_DIR when set (tests give each run
// its own), else $XDG_RUNTIME_DIR/karvo, else "runtime" in the private
// temporary folder. Made with mode 0700 when missing.
std::filesystem::path RuntimeFolder();

// ---- screen metrics (the GUI layer reads these) ----------------------------
// Set by a test or the host program; otherwise karvo.cfg [screen] width and
// height, else 1024 x 768.
struct ScreenMetrics { int width = 1024; int height = 768; };
void SetScreenMetrics(const ScreenMetrics& m);
ScreenMetrics GetScreenMetrics();

}  // namespace win
