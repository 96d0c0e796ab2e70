// The program `bindfix`: --root DIR (else $KARVO_ROOT, else ./karvo-root),
// --script FILE (the user's actions: the main dialog's steps under "dialog |
// MainDlg | ..." and the answers), --png FILE (the main window after the
// script). The dialog itself is in mainwin; nothing here is shown on screen.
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
    if (root.empty()) {
        const char* env = std::getenv("KARVO_ROOT");
        root = env && *env ? env : "karvo-root";
    }
    std::error_code ec;
    const std::filesystem::path root_path = std::filesystem::absolute(root, ec).lexically_normal();
    if (ec || !std::filesystem::is_directory(root_path, ec)) {
        std::cerr << "bindfix: no host root " << root << " (make one with `karvo init --root " << root
                  << "`)\n";
        return 1;
    }
    win::SetHostRoot(root_path);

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
