// The host side of the host environment: what the host program and tests set
// (open binder, main window, printer, scripted results) and what they read back
// (every call the system made, with its arguments as passed; the selection, the
// status line). System code never includes this header.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hostenv/hostenv.h"

namespace hostenv {

// ---- the host INI and the folders ------------------------------------------
// The host INI, in Windows form ("C:\KARVO\SYSTEM\KARVO.INI"): the file behind
// the X...PROFILE... functions and the capability switches.
std::string HostIniPath();
// The folder of an id in Windows form (no trailing backslash), empty when the
// id is unknown. A folder can be moved with the host INI section [XS_GETPATH],
// key = the id in decimal; id 1 is the host root's program folder and id 31
// the open binder's folder.
std::string FolderPath(int id);
// A host INI value read whole through XGETPRIVATEPROFILESTRING, as the host's
// own libraries (the outside writers' stand-ins) read it; `def` when missing.
std::string HostIniString(const char* section, const char* key, const char* def);
// Every folder id that XS_GETPATH answers.
const std::vector<int>& FolderIds();
// Creates the folders behind the ids (but the binder folder) and writes the
// host INI's defaults that are missing. Returns false when a folder or the INI
// cannot be made.
bool EnsureHostFolders();

// ---- the open binder and the host's objects --------------------------------
// The open binder's folder (Windows form) and its survey data; an empty folder
// and nullptr close it. Set by the binder stand-in when it opens a binder.
void SetOpenBinder(const std::string& folder, TBCooNs* data);
void SetBuildingDatabase(ZRDB* db);
void SetMainWindow(HWND window);
void SetPrinter(owl::TPrinter* printer);
// Called by SaveBinder(mode) (and AutoSaveBinder when it saves); its result is
// SaveBinder's result. Without a hook SaveBinder records the call and returns 1.
void SetSaveBinderHook(std::function<int(int mode)> hook);

// ---- scripted results -------------------------------------------------------
// Sticky result of a named call: "Goto", "SaveBinder", "AutoSaveBinder",
// "XS_KARVOVERSIONDLG", "XWRITEPRIVATEPROFILESTRING", "XWRITEPRIVATEPROFILEINT"
// (a 0 makes the write refuse without touching the INI).
void ScriptResult(const std::string& call, int value);
// Forgets every scripted result (the rest of the host stays as it is).
void ClearScriptResults();
// The scripted result of a call, or `fallback` when none is scripted (for the
// other host stand-ins' scriptable calls).
int ScriptedResult(const std::string& call, int fallback);
// The count GetSelPartCnt reports regardless of the stored selection
// (nullopt returns to the stored selection's size).
void ScriptSelPartCount(std::optional<int> count);

// ---- what the system asked --------------------------------------------------
struct Call {
    std::string name;               // "XS_GETPATH", "XS_KarvoData::Goto", ...
    std::vector<std::string> args;  // each argument as text, as passed
};
const std::vector<Call>& Calls();
// Adds a call to the record: the other host stand-ins (binder, panelbase,
// helpctx, ...) record into this one log, so a test sees every request the
// system made of the host in order.
void RecordCall(const std::string& name, std::vector<std::string> args);
// The calls of one name, in order.
std::vector<Call> CallsNamed(const std::string& name);
void ClearCalls();

struct Selection {
    std::vector<DWORD> parts;
    std::vector<DWORD> marks;
    int program = 0;
    DWORD item = 0;      // the selected item (SetSelItem), 0 none
    int last_view = -1;  // last Goto view, -1 none
};
const Selection& CurrentSelection();

struct StatusLine {
    std::string text;  // CP932
    int error = 0;
};
const StatusLine& Status();

// Back to a fresh host: no open binder, no objects, no script, no calls, no
// selection. The host INI file is left alone.
void Reset();

}  // namespace hostenv
