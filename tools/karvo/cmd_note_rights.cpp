// The rights note's demo step: the rights sample binder (program blocks,
// parts and registry-book groups) written into a folder and opened as note
// 19 with `karvo note`: the registry-book groups pictured, two groups marked
// and stored in the registry book (1051) with the question answered Yes, the
// search dialog reporting a change (1050) and the note showing the
// registry-book tab at its last group; then opened again with `--png`, on
// the tab it was closed on.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "command.h"
#include "hostenv/control.h"
#include "owl/scripted_user.h"
#include "win/sjis.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }

int DemoRightsNote(Context& ctx) {
    const fs::path out = ctx.root / "rightsnote";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\RIGHTSDEMO";
    if (!binder::RightsSampleBinder().Write(binderDir)) {
        ctx.err << "karvo demo: cannot write the rights sample binder " << binderDir << "\n";
        return 1;
    }
    const std::string steps = (out / "steps.txt").string();
    const std::string script = (out / "script.txt").string();
    const std::string picture = (out / "registry.png").string();
    {
        std::ofstream s(steps, std::ios::binary | std::ios::trunc);
        s << "# the registry-book groups, two of them stored in the registry book\n"
          << "tab " << U("登記簿/既存") << "\n"
          << "mark 0 0\n"
          << "mark 1 0\n"
          << "png " << picture << "\n"
          << "command 1051\n"
          << "# the search dialog reports a change: the registry-book tab at its last group\n"
          << "command 1050\n";
        std::ofstream a(script, std::ios::binary | std::ios::trunc);
        a << "msgbox | answer=YES | text=" << U("登録しますか") << "\n";
        if (!s || !a) return 1;
    }
    // The register library's search dialog answers "changed".
    hostenv::ScriptResult("XBNDNRLISTDLG", 1);
    const Command* note = nullptr;
    for (const Command& c : Commands())
        if (std::string(c.name) == "note") note = &c;
    if (!note) return 1;
    auto run = [&](const std::vector<std::string>& args) {
        ctx.out << "karvo note";
        for (const std::string& a : args) ctx.out << " " << TerminalPath(a);
        ctx.out << "\n";
        return note->run(ctx, args);
    };
    const int rc = run({"19", "--binder", binderDir, "--steps", steps, "--script", script});
    hostenv::ClearScriptResults();
    if (rc != 0) return 1;
    // The status line the store (1051) left, before later tab changes cleared it.
    std::string status;
    for (const hostenv::Call& c : hostenv::CallsNamed("XS_KarvoData::SetMsg"))
        if (c.args.size() == 2 && c.args[1] == "1") status = c.args[0];
    // The second run answers nothing and lists only its own boxes.
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    const std::string reopened = (out / "note19.png").string();
    if (run({"19", "--binder", binderDir, "--png", reopened}) != 0) return 1;
    ctx.out << "registry-book picture: " << TerminalPath(picture) << "\n";
    ctx.out << "host status line after 1051: " << U(status) << "\n";
    ctx.out << "note reopened on its last tab: " << TerminalPath(reopened) << "\n";
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_DEMO_STEP(
    225,
    "rights note: the registry-book groups of the rights sample pictured, two stored in the registry "
    "book, the registry book refreshed after the search dialog",
    karvo::DemoRightsNote)
