// The process's host-environment state, the call recorder and the host-side
// controls of hostenv/control.h that only touch that state.
// Folder and INI matters live in folders.cpp; the system-facing calls elsewhere.
#include "state.h"

#include <cstdio>

namespace hostenv {
namespace detail {

// A function-local static holding the one state of the process. Every hostenv function and every
// XS_KarvoData instance reaches it through here.
State& S() {
    static State state;
    return state;
}

// Forwards to RecordCall, so internal records and those from other modules land in one calls
// vector, in call order.
void Record(const char* name, std::vector<std::string> args) { RecordCall(name, std::move(args)); }

// A null pointer becomes "(null)", so in the log it stays distinct from an empty string.
std::string Text(const char* s) { return s ? std::string(s) : std::string("(null)"); }

std::string Num(long long v) { return std::to_string(v); }

std::string Ptr(const void* p) {
    if (!p) return "0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// Writes the values in decimal between brackets, separated by commas: {101,205} gives "[101,205]".
// A null pointer or a count of 0 or less gives "[]".
std::string List(const DWORD* values, int count) {
    std::string out = "[";
    for (int i = 0; values && i < count; ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out + "]";
}

// The lookup is by exact name. A scripted value stays until ClearScriptResults or Reset, so it
// answers every later call of that name.
int ResultOr(const char* call, int fallback) {
    auto it = S().results.find(call);
    return it == S().results.end() ? fallback : it->second;
}

}  // namespace detail

using detail::S;

// With an empty folder, id 31 falls back to a host INI [XS_GETPATH] entry, or else to an empty
// path.
void SetOpenBinder(const std::string& folder, TBCooNs* data) {
    S().binder_folder = folder;
    S().binder_data = data;
}
void SetBuildingDatabase(ZRDB* db) { S().building_db = db; }
void SetMainWindow(HWND window) { S().main_window = window; }
void SetPrinter(owl::TPrinter* printer) { S().printer = printer; }
void SetSaveBinderHook(std::function<int(int mode)> hook) { S().save_hook = std::move(hook); }

void ScriptResult(const std::string& call, int value) { S().results[call] = value; }
void ClearScriptResults() { S().results.clear(); }
int ScriptedResult(const std::string& call, int fallback) { return detail::ResultOr(call.c_str(), fallback); }
// While a count is set, GetSelPartCnt returns it even when the stored parts differ. GetSelPart
// still reads the stored parts.
void ScriptSelPartCount(std::optional<int> count) { S().sel_part_count = count; }

const std::vector<Call>& Calls() { return S().calls; }

void RecordCall(const std::string& name, std::vector<std::string> args) {
    S().calls.push_back(Call{name, std::move(args)});
}

// Returns copies, so the result stays valid after later calls grow the log.
std::vector<Call> CallsNamed(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : S().calls)
        if (c.name == name) out.push_back(c);
    return out;
}

void ClearCalls() { S().calls.clear(); }

const Selection& CurrentSelection() { return S().selection; }
const StatusLine& Status() { return S().status; }

// Replaces the whole state, dropping script results, save hook, log, selection and status. The INI
// file on disk is untouched.
void Reset() { S() = detail::State{}; }

}  // namespace hostenv
