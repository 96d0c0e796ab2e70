// `karvo bridge OPERATION [ARGS] [--answer EXPORT=N]` runs one add-on bridge
// operation or sibling-program launcher of the notes on the sample binder, as
// a note would, with the add-ons' answers scripted; it prints the result,
// what the add-on or sibling program received and the host window's states.
// The demo step runs the drawing check, the point-table input and OLVIK.
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "command.h"
#include "hostenv/control.h"
#include "notefw/bridge.h"
#include "notefw/launch.h"
#include "owl/except.h"
#include "owl/window.h"
#include "siblings/siblings.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/user.h"

namespace karvo {
namespace {

// The sample binder is written again here before every operation, so one operation's changes never
// carry into the next.
constexpr const char* kBridgeBinder = "C:\\BINDERS\\BRIDGE";

using Args = std::vector<int>;
// `argc` is how many leading command-line values are read as integers. `run` gets the note window,
// the open binder, those integers and the trailing text, and returns the line to print.
struct Operation {
    int argc;  // integer arguments after the name
    std::function<std::string(owl::TWindow*, TBCooNs*, const Args&, const std::string& text)> run;
};

std::string N(int v) { return std::to_string(v); }

// Built once as a function-local static and shared by Run and RunOne. `wb` adapts (window, binder)
// functions that return int and prints that number. `wbv` adapts void ones and prints "done". The
// other entries adapt other signatures: ExtCmdKm4 takes its number before the binder, RunZemto
// passes null for empty text, and RunKeslo always passes the text.
const std::map<std::string, Operation>& Operations() {
    using W = owl::TWindow*;
    using B = TBCooNs*;
    using S = const std::string&;
    auto wb = [](int (*f)(W, B)) { return Operation{0, [f](W w, B b, const Args&, S) { return N(f(w, b)); }}; };
    auto wbv = [](void (*f)(W, B)) { return Operation{0, [f](W w, B b, const Args&, S) { f(w, b); return std::string("done"); }}; };
    static const std::map<std::string, Operation> ops = {
        {"ExtCsvInput", wb(ExtCsvInput)}, {"ExtCsvOutput", wb(ExtCsvOutput)}, {"ExtNetGetSima", wb(ExtNetGetSima)},
        {"ExtCmdSvy", wb(ExtCmdSvy)}, {"ExtMultiCnvIn", wb(ExtMultiCnvIn)}, {"ExtMsConvIn", wb(ExtMsConvIn)},
        {"ExtMsConvOut", wb(ExtMsConvOut)}, {"ExtNcrIn", wb(ExtNcrIn)},
        {"ExtQobSimaCnvInput", wb(ExtQobSimaCnvInput)}, {"ExtQobSimaCnvOutput", wb(ExtQobSimaCnvOutput)},
        {"ExtMaintenance", wb(ExtMaintenance)}, {"ExtSimaRoadOutput", wb(ExtSimaRoadOutput)},
        {"ExtKjnXyIo", wbv(ExtKjnXyIo)}, {"ExtKjnSdMnt", wbv(ExtKjnSdMnt)}, {"ExtKjnXyIoW", wbv(ExtKjnXyIoW)},
        {"ExtKjnXyIoCals", wbv(ExtKjnXyIoCals)}, {"ExtWorldFileInput", wbv(ExtWorldFileInput)},
        {"ExtWorldFileOutput", wbv(ExtWorldFileOutput)}, {"ExtWorldCnvTky2Jgd", wbv(ExtWorldCnvTky2Jgd)},
        {"ExtWcCalc", wbv(ExtWcCalc)}, {"ExtWcSeido", wbv(ExtWcSeido)},
        {"ExtCheckSdbBlkLimit", {0, [](W, B, const Args&, S) { return N(ExtCheckSdbBlkLimit()); }}},
        {"ExtWinsTabletProc", {1, [](W w, B b, const Args& a, S) { return N(ExtWinsTabletProc(w, b, a[0])); }}},
        {"ExtSimaCnv", {1, [](W w, B b, const Args& a, S) { return N(ExtSimaCnv(w, b, a[0])); }}},
        {"ExtTextCnv", {1, [](W w, B b, const Args& a, S) { return N(ExtTextCnv(w, b, a[0])); }}},
        {"ExtCmdKm4", {1, [](W w, B b, const Args& a, S) { return N(ExtCmdKm4(w, a[0], b)); }}},
        {"ExtDizSet", {1, [](W w, B b, const Args& a, S) { ExtDizSet(w, b, a[0]); return std::string("done"); }}},
        {"ExtRegsProx",
         {4, [](W w, B, const Args& a, S) { return N(ExtRegsProx(w, a[0], a[1], a[2], a[3])); }}},
        {"ExtSystemLocationDialog", {0, [](W w, B, const Args&, S) { ExtSystemLocationDialog(w); return std::string("done"); }}},
        {"ExtSystemCapacityDialog", {0, [](W w, B, const Args&, S) { ExtSystemCapacityDialog(w); return std::string("done"); }}},
        {"RunOlvik", {4, [](W w, B, const Args& a, S) { return N(RunOlvik(w, a[0], a[1], a[2], a[3])); }}},
        {"RunZemto", {0, [](W w, B, const Args&, S t) { return N(RunZemto(w, t.empty() ? nullptr : t.c_str())); }}},
        {"RunKeslo", {0, [](W w, B, const Args&, S t) { return N(RunKeslo(w, t.c_str())); }}},
    };
    return ops;
}

// Lets the before and after lines show whether an operation hid, restored or left the host window
// as it was.
std::string HostState(HWND host) {
    if (!::IsWindowVisible(host)) return "hidden";
    return ::IsZoomed(host) ? "shown maximised" : "shown normal";
}

// Runs one operation on the sample binder; 0 when it ran.
int RunOne(Context& ctx, const std::string& name, const Args& ints, const std::string& text) {
    // Looks the name up again because Demo calls RunOne directly, without going through Run's
    // check.
    auto it = Operations().find(name);
    if (it == Operations().end()) {
        ctx.err << "karvo bridge: no operation " << TerminalName(name) << "\n";
        return 2;
    }
    std::string error;
    if (!siblings::Install(&error, true)) {
        ctx.err << "karvo bridge: " << error << "\n";
        return 1;
    }
    // Earlier sibling runs and host calls are cleared, so the listings below show only this
    // operation.
    siblings::ClearRuns();
    hostenv::ClearCalls();
    if (!binder::SampleBinder().Write(kBridgeBinder)) {
        ctx.err << "karvo bridge: cannot write the sample binder\n";
        return 1;
    }
    TBCooNs* bd = binder::OpenHostBinder(kBridgeBinder, &error);
    if (!bd) {
        ctx.err << "karvo bridge: " << error << "\n";
        return 1;
    }
    // The host is shown maximised and registered as the main window. The note is its child and is
    // the window handed to the operation.
    owl::TWindow host(nullptr, "KARVO");
    host.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    host.Create();
    host.Show(SW_SHOWMAXIMIZED);
    hostenv::SetMainWindow(host.GetHandle());
    owl::TWindow note(&host, "note");
    note.Create();
    ctx.out << "host window before: " << HostState(host.GetHandle()) << "\n";
    int rc = 0;
    // Only TXInvalidModule is caught and turned into rc 1; any other exception leaves RunOne.
    try {
        ctx.out << name << ": " << it->second.run(&note, bd, ints, text) << "\n";
    } catch (const owl::TXInvalidModule& e) {
        ctx.out << name << ": raised " << e.what() << "\n";
        rc = 1;
    }
    // Messages the operation posted are handled first, so the "after" state reflects them.
    owl::PumpMessages();
    ctx.out << "host window after: " << HostState(host.GetHandle()) << "\n";
    for (const auto& c : hostenv::Calls()) {
        // Only calls prefixed "ADDON:" are listed, printed without that six-character prefix.
        if (c.name.rfind("ADDON:", 0) != 0) continue;
        ctx.out << "  " << c.name.substr(6);
        for (const auto& a : c.args) ctx.out << " " << sjis::ToUtf8(a);
        ctx.out << "\n";
    }
    // Sibling runs are looked up by the file-name part of each registered program.
    for (const std::string& program : siblings::Names()) {
        for (const auto& run : siblings::Runs(std::string(win::FileNamePart(program)))) {
            ctx.out << "  ran";
            for (const auto& a : run.argv) ctx.out << " " << sjis::ToUtf8(a);
            ctx.out << " (in " << TerminalPath(run.cwd) << ")\n";
        }
    }
    // The main window is unregistered and the binder closed. The host and note windows go when the
    // function returns.
    hostenv::SetMainWindow(nullptr);
    binder::CloseOpenBinder();
    return rc;
}

int Run(Context& ctx, const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        // --answer may appear anywhere. "--answer CSVINPUT=2" scripts ADDON:CSVINPUT to return 2,
        // and a non-numeric value gives 0. A trailing "--answer" with no value is kept as an
        // ordinary argument.
        if (args[i] == "--answer" && i + 1 < args.size()) {
            const std::string& a = args[++i];
            const size_t eq = a.find('=');
            if (eq == std::string::npos) {
                ctx.err << "karvo bridge: --answer EXPORT=N\n";
                return 2;
            }
            hostenv::ScriptResult("ADDON:" + a.substr(0, eq), std::atoi(a.c_str() + eq + 1));
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.empty()) {
        ctx.err << "usage: karvo bridge OPERATION [ARGS] [--answer EXPORT=N]\n";
        return 2;
    }
    auto it = Operations().find(rest[0]);
    if (it == Operations().end()) {
        ctx.err << "karvo bridge: no operation " << TerminalName(rest[0]) << "\n";
        return 2;
    }
    Args ints;
    std::string text;
    // The first `argc` values go through atoi into `ints`; every later value replaces `text`, so
    // the last one wins. For example, "RunOlvik 256 3 1 1" fills all four numbers, and "RunZemto a
    // b" sets text to "b".
    for (size_t i = 1; i < rest.size(); ++i) {
        if (static_cast<int>(ints.size()) < it->second.argc)
            ints.push_back(std::atoi(rest[i].c_str()));
        else
            text = rest[i];
    }
    if (static_cast<int>(ints.size()) < it->second.argc) {
        ctx.err << "karvo bridge: " << rest[0] << " takes " << it->second.argc << " numbers\n";
        return 2;
    }
    return RunOne(ctx, rest[0], ints, text);
}

// Each operation runs with its add-on answer scripted beforehand. Because RunOne clears sibling
// runs, the final count sees only RunOlvik's launch, which must be exactly one OLVIK.EXE.
int Demo(Context& ctx) {
    hostenv::ScriptResult("ADDON:CHECK_SDBBLKLIMIT", 1);
    if (RunOne(ctx, "ExtCheckSdbBlkLimit", {}, "") != 0) return 1;
    hostenv::ScriptResult("ADDON:CSVINPUT", 2);
    if (RunOne(ctx, "ExtCsvInput", {}, "") != 0) return 1;
    hostenv::ScriptResult("ADDON:REGSPROX", 1);
    if (RunOne(ctx, "RunOlvik", {256, 3, 1, 1}, "") != 0) return 1;
    return siblings::Runs("OLVIK.EXE").size() == 1 ? 0 : 1;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("bridge", "bridge OPERATION [ARGS] [--answer EXPORT=N]",
              "run an add-on bridge operation or sibling launcher of the notes on the sample binder",
              karvo::Run)
KARVO_DEMO_STEP(205, "bridge", karvo::Demo)
