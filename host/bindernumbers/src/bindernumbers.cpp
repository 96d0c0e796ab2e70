// The register library stand-in: records each call ("XBNDNR..." with its
// arguments; a window or binder as "note"/"bd" or "null") and answers the
// scripted result of its name. A dialog of the library, when it closes,
// leaves the focus on the host's main window, as a modal dialog does.
#include "bindernumbers.h"

#include <string>
#include <utility>
#include <vector>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "win/user.h"

namespace {

std::string Handle(const void* p, const char* name) { return p ? name : "null"; }

int Answer(const char* name, std::vector<std::string> args, int fallback) {
    hostenv::RecordCall(name, std::move(args));
    return hostenv::ScriptedResult(name, fallback);
}

// A dialog's call: answered, then the focus goes to the host's main window.
int Dialog(const char* name, std::vector<std::string> args, int fallback) {
    const int result = Answer(name, std::move(args), fallback);
    ::SetFocus(XS_GETKARVOWINDOW());
    return result;
}

}  // namespace

int XBNDNRINPUTDLG(DWORD part, int program, TBCooNs* bd, owl::TWindow* note) {
    return Dialog("XBNDNRINPUTDLG",
                  {std::to_string(part), std::to_string(program), Handle(bd, "bd"), Handle(note, "note")}, 1);
}

int XBNDNREXECREGS(int mode, DWORD part, TBCooNs* bd, owl::TWindow* note) {
    return Dialog("XBNDNREXECREGS",
                  {std::to_string(mode), std::to_string(part), Handle(bd, "bd"), Handle(note, "note")}, 1);
}

int XBNDNRLISTDLG(TBCooNs* bd, owl::TWindow* note) {
    return Dialog("XBNDNRLISTDLG", {Handle(bd, "bd"), Handle(note, "note")}, 0);
}

UINT XBNDNRSETPART(UINT count, const DWORD* parts, TBCooNs* bd) {
    std::vector<std::string> args = {std::to_string(count)};
    for (UINT i = 0; parts && i < count; ++i) args.push_back(std::to_string(parts[i]));
    args.push_back(Handle(bd, "bd"));
    const int stored = Answer("XBNDNRSETPART", std::move(args), static_cast<int>(count));
    if (stored < 0) return 0;
    return static_cast<UINT>(stored) > count ? count : static_cast<UINT>(stored);
}

int XBNDNRCOPYFROMANOTHER(TBCooNs* bd, owl::TWindow* note) {
    return Dialog("XBNDNRCOPYFROMANOTHER", {Handle(bd, "bd"), Handle(note, "note")}, 0);
}

int XBNDNRBACKUP(owl::TWindow* note) { return Dialog("XBNDNRBACKUP", {Handle(note, "note")}, 1); }

int XBNDNRRESTORE(owl::TWindow* note) { return Dialog("XBNDNRRESTORE", {Handle(note, "note")}, 0); }
