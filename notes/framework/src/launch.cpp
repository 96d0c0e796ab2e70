// The sibling-program launchers: programs of host folder 1 started from an
// argument vector with a wait cursor, the host window hidden (or disabled)
// while they run and the note's messages dispatched meanwhile, the plotter
// control program started without a wait, and the plot-queue probe.
#include "notefw/launch.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "bindervault.h"
#include "hostenv/hostenv.h"
#include "notefw/bridge.h"
#include "notefw/online.h"
#include "notefw/settings.h"
#include "owl/window.h"
#include "panelbase.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

std::string Number(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return buf;
}

// Starts the program; the error box goes to `owner` when `boxed`.
bool Start(bool boxed, HWND owner, UINT flags, const std::vector<std::string>& argv, DWORD* pid,
           const char* folder) {
    const std::string line = CommandLineText(argv);
    int started = -1;
    // The host's command line holds 259 bytes; a longer one is refused whole.
    if (!argv.empty() && line.size() < LAUNCH_COMMANDLINE_SIZE) {
        HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        win::ProgramRun run;
        run.argv = argv;
        if (folder && *folder) run.working_folder = win::MapPath(folder);
        started = win::StartProgram(run);
        ::SetCursor(previous);
    }
    if (started < 0) {
        if (boxed) ::MessageBox(owner, line.c_str(), "起動エラー", flags);
        return false;
    }
    if (pid) *pid = static_cast<DWORD>(started);
    return true;
}

}  // namespace

std::string CommandLineText(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += ' ';
        line += a;
    }
    return line;
}

bool ExecProgram(const std::vector<std::string>& argv, int, DWORD* pid, const char* folder) {
    return Start(true, nullptr, MB_TASKMODAL | MB_ICONERROR, argv, pid, folder);
}

bool StartProcess(owl::TWindow* window, const std::vector<std::string>& argv, int, DWORD* pid,
                  const char* folder) {
    return Start(window != nullptr, window ? window->GetHandle() : nullptr, MB_ICONERROR, argv, pid, folder);
}

bool WaitHandles(const DWORD* processes, int count, int* quitCode) {
    if (!processes || count < 1) {
        ::MessageBox(nullptr, "おかしい", "待機エラー", MB_OK);
        return false;
    }
    bool quit = false;
    int code = 0;
    // The host's clock goes on while the program runs, so the note's timers
    // fall due during the wait as they would on the desktop.
    auto realMs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec / 1000000);
    };
    uint64_t last = realMs();
    auto pump = [&]() -> bool {
        const uint64_t now = realMs();
        if (now > last) {
            owl::AdvanceClock(now - last);
            last = now;
        }
        MSG m;
        for (int guard = 0; guard < 100000 && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
            if (m.message == WM_QUIT) {
                quit = true;
                code = static_cast<int>(m.wParam);
                return false;
            }
            ::DispatchMessage(&m);
        }
        return true;
    };
    const int result = win::WaitProgramWhile(static_cast<int>(processes[0]), pump);
    if (quit) {
        if (quitCode) *quitCode = code;
        return true;
    }
    if (result == -1) {
        char text[64];
        std::snprintf(text, sizeof text, "ErrorCode = %ul", static_cast<unsigned>(::GetLastError()));
        ::MessageBox(nullptr, text, "待機エラー", MB_OK);
    }
    return false;
}

void WaitProcess(DWORD pid, bool disableOnly) {
    HWND host = XS_GETKARVOWINDOW();
    const bool zoomed = ::IsZoomed(host);
    owl::PumpMessages();
    if (disableOnly)
        ::EnableWindow(host, FALSE);
    else
        ::ShowWindow(host, SW_HIDE);
    bool quit = false;
    int quitCode = 0;
    // A process that can no longer be opened has ended and been collected.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0) quit = WaitHandles(&pid, 1, &quitCode);
    if (disableOnly) {
        ::EnableWindow(host, TRUE);
    } else {
        ::ShowWindow(host, SW_MINIMIZE);
        ::ShowWindow(host, zoomed ? SW_SHOWMAXIMIZED : SW_RESTORE);
    }
    ::SetForegroundWindow(host);
    // The quit request belongs to the message loop: hand it back.
    if (quit) ::PostQuitMessage(quitCode);
}

bool RunProgramWait(owl::TWindow* window, const std::string& program, const std::vector<std::string>& args,
                    bool disableOnly) {
    const std::string folder = HostFolder(XS_PATH_PROGRAM);
    std::vector<std::string> argv{folder + "\\" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    DWORD pid = 0;
    if (!StartProcess(window, argv, SW_SHOWMAXIMIZED, &pid, folder.c_str())) return false;
    WaitProcess(pid, disableOnly);
    return true;
}

bool RunZemto(owl::TWindow* window, const char* drawingFile) {
    std::vector<std::string> args;
    if (drawingFile && *drawingFile) args.push_back(drawingFile);
    args.push_back("/s");
    return RunProgramWait(window, "ZEMTO.EXE", args, false);
}

bool RunKeslo(owl::TWindow* window, const char* args) {
    std::vector<std::string> argv;
    if (args && *args) argv.push_back(args);
    return RunProgramWait(window, "KESLO.EXE", argv, false);
}

bool RunOlvik(owl::TWindow* window, int mode, int row, int col, int flag) {
    if (ExtRegsProx(window, mode, row, col, 0) == 0) return true;
    return RunProgramWait(window, "OLVIK.EXE",
                          {Number(mode), Number(static_cast<short>(row)), Number(static_cast<short>(col)),
                           Number(static_cast<short>(flag))},
                          false);
}

bool RunDornek(owl::TWindow* window, const std::vector<std::string>& args) {
    return RunProgramWait(window, "DORNEK.EXE", args, false);
}

bool RunVumpa(owl::TWindow* window, const std::vector<std::string>& args) {
    return RunProgramWait(window, "VUMPA.EXE", args, false);
}

bool RunTrezan(owl::TWindow* window, const std::vector<std::string>& args) {
    return RunProgramWait(window, "TREZAN.EXE", args, false);
}

bool RunWebFiler(owl::TWindow* window, const char* folder, const char* file) {
    const std::string ini = HostFolder(XS_PATH_PROGRAM) + "\\WEBFILER\\WORK.INI";
    // The program reads its work from this file: started on values the file
    // refused, it would work on the previous application's folder.
    for (const auto& [key, value] : {std::pair{"WorkFolder", folder}, std::pair{"WorkFile", file}})
        if (!SettingStored(
                window, ::WritePrivateProfileString("Startup", key, value ? value : "", ini.c_str()) != FALSE,
                "Startup", key, ini.c_str()))
            return false;
    CreateFolderTree(folder);  // the program is started even when this fails
    return RunProgramWait(window, "WEBFILER\\WEBFILER.EXE", {ini}, false);
}

namespace {
// The plotter-control programs started and not yet collected.
std::vector<int>& PlotControls() {
    static std::vector<int> started;
    return started;
}
}  // namespace

bool StartPlotControl() {
    CollectPlotControls();
    const std::string folder = HostFolder(XS_PATH_PROGRAM);
    DWORD pid = 0;
    if (!ExecProgram({folder + "\\vexa.exe"}, SW_SHOWMAXIMIZED, &pid, folder.c_str())) return false;
    PlotControls().push_back(static_cast<int>(pid));
    return true;
}

void CollectPlotControls() {
    std::vector<int>& started = PlotControls();
    started.erase(std::remove_if(started.begin(), started.end(), win::CollectProgram), started.end());
}

bool PlotQueuePending() {
    const std::string pattern = HostFolder(XS_PATH_PLOTTEMP) + "\\plottmp\\plottemp.*";
    WIN32_FIND_DATA data;
    HANDLE find = ::FindFirstFile(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool pending = false;
    do {
        pending = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    } while (!pending && ::FindNextFile(find, &data));
    ::FindClose(find);
    return pending;
}

// The host never cuts a folder it answers; the buffer holds the longest
// path the platform allows, so no configured folder is refused for length.
std::string HostFolder(int id) {
    std::string buf(32768, '\0');
    const int n = XS_GETPATH(static_cast<int>(buf.size()), buf.data(), id);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

bool NoteIniFileName(char path[260], const char* name) {
    path[0] = '\0';
    const std::string folder = HostFolder(XS_PATH_NOTEINI);
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(folder), ec);
    const int n = std::snprintf(path, MAX_PATH, "%s\\%s", folder.c_str(), name);
    if (n < 0 || n >= MAX_PATH) {
        path[0] = '\0';
        return false;
    }
    return true;
}

namespace {
constexpr int kAutoSaveItem = 1004;
void MarkAutoSave(HMENU menu, bool on) {
    if (menu) CheckMenuItem(menu, kAutoSaveItem, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}
}  // namespace

void ShowAutoSaveMark(HMENU menu) { MarkAutoSave(menu, XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 0) != 0); }

bool ToggleAutoSave(HMENU menu, owl::TWindow* owner) {
    const bool on = XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 0) == 0;
    // The host saves by the setting, not by the mark: the mark moves only
    // with a stored setting.
    if (!SettingStored(owner, XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", on ? 1 : 0) != FALSE,
                       "Karvo", "AutoSaveBinder"))
        return false;
    MarkAutoSave(menu, on);
    return true;
}

bool CheckBinderDataVersion(owl::TWindow* parent, DWORD item) {
    constexpr DWORD kVersionText = 3;
    constexpr DWORD kReadableVersion = 1;
    // The binder folder read whole: a long folder is never opened cut.
    const std::string folder = HostFolder(XS_PATH_BINDER);
    TBinderObj binder;
    binder.Open(folder.c_str());
    bool accepted = true;
    const DWORD version = binder.GetDWord(item);
    if (version == 0) {
        binder.PutDWord(item, kReadableVersion);
    } else if (version > kReadableVersion) {
        char title[80] = {};
        XS_GETKARVOTITLE(title, sizeof title);
        char text[80] = {};
        binder.GetData(kVersionText, text, sizeof text);
        char message[160];
        std::snprintf(message, sizeof message, "ﾊﾞｰｼﾞｮﾝ[%s]\nのデータはロードできません。", text);
        DLGX_MESSAGEBOX(parent ? parent->GetHandle() : nullptr, message, title, 0x10);
        accepted = false;
    }
    binder.Close();
    return accepted;
}
