// The program `bindfix`: --root DIR (else $KARVO_ROOT, else ./karvo-root when
// it exists, else a root made for this run), --script FILE (the user's actions:
// the main dialog's steps under "dialog | MainDlg | ..." and the answers),
// --png FILE (the main window after the script), --help. The dialog itself is
// in mainwin; nothing here is shown on screen.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "mainwin.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/hostroot.h"
#include "win/sjis.h"

namespace {

const char* const kUsage = "usage: bindfix [--root DIR] [--script FILE] [--png FILE]\n";

const char* const kHelp =
    "\n"
    "Checks and repairs the binder management data of a main-data folder or an\n"
    "external-storage cabinet, on a working copy; the save backs the data up\n"
    "first. Windows are headless: the main dialog is driven by the script.\n"
    "  --root DIR     the host root (else $KARVO_ROOT, else ./karvo-root when it\n"
    "                 exists, else a root made for this run)\n"
    "  --script FILE  the user's actions, one a line: `folder | PATH` answers the\n"
    "                 folder chooser, `dialog | MainDlg | press ID ...` presses\n"
    "                 the main dialog's buttons, `msgbox | answer=YES` answers\n"
    "  --png FILE     a picture of the main window after the script\n"
    "Paths in the script may be Windows paths on the root's drives, or Linux\n"
    "paths in (or relative to) the folder bindfix is started in.\n"
    "\n"
    "Exit status: 0 the session ran; 1 no host root or no picture; 2 a wrong\n"
    "option or an unreadable script.\n";

// The application with the user of this run: after start-up the script acts
// on the main dialog, then the picture is taken.
class TScriptedRun : public TMainApp {
public:
    bool scripted = false;
    std::string png;
    bool ok = true;

    void InitInstance() override {
        TMainApp::InitInstance();
        TMainWin* dialog = MainDialog();
        if (scripted && dialog && dialog->GetHandle()) owl::ScriptedUser().OnDialog(*dialog);
        owl::PumpMessages();
        if (png.empty()) return;
        owl::TWindow* frame = GetMainWindow();
        std::string error;
        if (!MainDialog() || !MainDialog()->GetHandle() || !frame || !frame->GetHandle()) {
            std::cerr << "bindfix: the main window was closed; no picture written\n";
            ok = false;
        } else if (!owl::WriteWindowPng(frame->GetHandle(), png, &error)) {
            std::cerr << "bindfix: " << png << ": " << error << "\n";
            ok = false;
        }
    }
};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, script, png;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage << kHelp;
            return 0;
        }
        std::string* target = a == "--root"     ? &root
                              : a == "--script" ? &script
                              : a == "--png"    ? &png
                                                : nullptr;
        if (!target || i + 1 >= argc) {
            std::cerr << kUsage;
            return 2;
        }
        *target = argv[++i];
    }
    std::error_code ec;
    if (root.empty()) {
        const char* env = std::getenv("KARVO_ROOT");
        if (env && *env) {
            root = env;
        } else if (std::filesystem::is_directory("karvo-root", ec)) {
            root = "karvo-root";
        }
    }
    if (!root.empty()) {
        const std::filesystem::path root_path = std::filesystem::absolute(root, ec).lexically_normal();
        if (ec || !std::filesystem::is_directory(root_path, ec)) {
            std::cerr << "bindfix: no host root " << root << " (make one with `karvo init --root " << root
                      << "`)\n";
            return 1;
        }
        win::SetHostRoot(root_path);
    } else {
        // No root: the run makes its own, and the user's folders are reached
        // by their Linux paths.
        win::SetHostRoot({});
    }
    // Paths given by the user may be relative to the folder bindfix was
    // started in.
    win::AdoptStartFolder();

    TScriptedRun app;
    app.png = png;
    if (!script.empty()) {
        std::string error;
        if (!owl::ScriptedUser().LoadScript(script, &error)) {
            std::cerr << "bindfix: script " << script << ": " << error << "\n";
            return 2;
        }
        app.scripted = true;
    }
    // What the user was not scripted to answer is told after the run; the
    // main dialog staying open after its steps is the normal end of a session.
    owl::ScriptedUser().SetEcho(false);
    app.Run();
    for (const auto& line : owl::ScriptedUser().Unexpected())
        if (!EndsWith(line, "still open after its scripted steps")) std::cerr << "bindfix: " << line << "\n";
    for (const auto& line : owl::ScriptedUser().Pending()) std::cerr << "bindfix: not used: " << line << "\n";
    for (const auto& box : owl::ScriptedUser().MessageBoxes())
        std::cout << "[" << sjis::ToUtf8(box.caption) << "] " << sjis::ToUtf8(box.text) << "\n";
    return app.ok ? 0 : 1;
}
