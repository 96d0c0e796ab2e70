// Starting the host's sibling programs from a note: a program of host folder 1
// is started there with a wait cursor and, while it runs, the host window is
// hidden (or disabled) and the note keeps dispatching window messages; then
// the host window comes back as it was. Programs get an argument vector, one
// element per argument (never a command line split at blanks), and a command
// line longer than the host's 260-byte limit is refused with the start-error
// box, never cut. Also the plotter control program (not waited for) and the
// plot-queue probe.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"
#include "win/user.h"

namespace owl {
class TWindow;
}

// The size of the host's command-line buffer: a command line (program path,
// blanks and arguments) must be shorter.
constexpr size_t LAUNCH_COMMANDLINE_SIZE = 260;

// The command line as the host shows it: the elements joined by single blanks.
std::string CommandLineText(const std::vector<std::string>& argv);

// Starts argv[0] with the arguments in `folder` (Windows form); the process id
// goes to `pid`. Not started: "起動エラー" (task-modal, no owner) and false.
bool ExecProgram(const std::vector<std::string>& argv, int show, DWORD* pid, const char* folder);
// As ExecProgram, with the error box owned by `window`; none without a window.
bool StartProcess(owl::TWindow* window, const std::vector<std::string>& argv, int show, DWORD* pid,
                  const char* folder);
// Waits for the first of the processes while every queued message is
// dispatched; true when a WM_QUIT ended the wait (the program keeps running),
// false otherwise. The quit code goes to `quitCode` when given.
bool WaitHandles(const DWORD* processes, int count, int* quitCode = nullptr);
// Hides (or, with disableOnly, disables) the host window while the process
// runs, then brings it back maximised or normal as it was. A quit request met
// while waiting is posted again once the host window is back.
void WaitProcess(DWORD pid, bool disableOnly);
// Runs `program` from host folder 1 with `args`, maximised, and waits for it.
bool RunProgramWait(owl::TWindow* window, const std::string& program, const std::vector<std::string>& args,
                    bool disableOnly);

// The launchers; true when the program ran.
bool RunZemto(owl::TWindow* window, const char* drawingFile);
bool RunKeslo(owl::TWindow* window, const char* args);
// Asks the registration proxy add-on first; true without starting the
// program when it declines (answers 0, or lacks its export). A missing proxy
// library raises owl::TXInvalidModule.
bool RunOlvik(owl::TWindow* window, int mode, int row, int col, int flag);
bool RunDornek(owl::TWindow* window, const std::vector<std::string>& args);
bool RunVumpa(owl::TWindow* window, const std::vector<std::string>& args);
bool RunTrezan(owl::TWindow* window, const std::vector<std::string>& args);
// Writes [Startup] WorkFolder and WorkFile into WEBFILER\WORK.INI of host
// folder 1, makes the folder, and runs WEBFILER.EXE on that INI. A value the
// INI refuses is said (SettingStored) and nothing is started: false.
bool RunWebFiler(owl::TWindow* window, const char* folder, const char* file);

// Starts vexa.exe of host folder 1 without waiting. The program is collected
// once it has ended (CollectPlotControls), so none stays behind as a zombie.
bool StartPlotControl();
// Collects the plotter-control programs started here that have ended, without
// waiting for those still running (the note calls it on its plot timer).
void CollectPlotControls();
// True when a file (not a folder) matches plottmp\plottemp.* in host folder 0.
bool PlotQueuePending();

// The host folder `id` (XS_GETPATH) read whole, however long; empty when the
// host answers none.
std::string HostFolder(int id);

// A note's tab-state file `name` in the host's note-settings folder, made if
// missing, written into the framework's 260-byte name. A folder too long for
// the name gives false and an empty name: the state is then neither read nor
// written, never kept under a cut name.
bool NoteIniFileName(char path[260], const char* name);

// The notes' "binder auto-save" menu item 1004: its check mark follows the
// host INI's [Karvo] AutoSaveBinder. ShowAutoSaveMark sets the mark from the
// setting; ToggleAutoSave turns the setting over and moves the mark with it
// (a null menu only turns the setting over). A setting the host INI refuses
// is said (SettingStored, owned by `owner`) and leaves the mark: false.
void ShowAutoSaveMark(HMENU menu);
bool ToggleAutoSave(HMENU menu, owl::TWindow* owner = nullptr);

// The binder data-version check of a note module's entry, on binder item
// `item`: 0 becomes 1 (the binder is now this version's), 1 is accepted,
// anything above is refused with "ﾊﾞｰｼﾞｮﾝ[<binder version>]\nのデータはロードで
// きません。" under the host's title. True when the note may open.
bool CheckBinderDataVersion(owl::TWindow* parent, DWORD item);
