// Demo of the system note: the sample system binder written in code, the
// note opened on it by `karvo note 21`, the registration-term adjustment
// (command 1999) run forward with the whole adjustment answered, the note
// pictured, and the adjusted name tables printed from the stored binder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "command.h"
#include "win/files.h"
#include "win/sjis.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }

int DemoSystemNote(Context& ctx) {
    const fs::path out = ctx.root / "sysnote";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\SYSDEMO";
    fs::remove_all(win::MapPath(binderDir), ec);
    if (!binder::SystemSampleBinder().Write(binderDir)) {
        ctx.err << "karvo demo: cannot write the system binder " << binderDir << "\n";
        return 1;
    }
    const std::string steps = (out / "steps.txt").string();
    const std::string script = (out / "script.txt").string();
    {
        std::ofstream s(steps, std::ios::binary | std::ios::trunc);
        s << "# the existing parts of the whole binder, then the term adjustment\n"
          << "tab " << U("総合既存") << "\n"
          << "command 1999\n";
        // Forward (Shift not held), with the attached documents and buildings too.
        std::ofstream a(script, std::ios::binary | std::ios::trunc);
        a << "msgbox | answer=YES | caption=" << U("c登記の目的（土地登記） 調整") << "\n";
        if (!s || !a) return 1;
    }
    const std::vector<std::string> args = {"21",      "--binder", binderDir,
                                           "--steps", steps,      "--script",
                                           script,    "--png",    (out / "sysnote.png").string()};
    ctx.out << "karvo note";
    for (const std::string& a : args) ctx.out << " " << TerminalPath(a);
    ctx.out << "\n";
    const Command* note = nullptr;
    for (const Command& c : Commands())
        if (std::string(c.name) == "note") note = &c;
    if (!note || note->run(ctx, args) != 0) return 1;
    TBCooNs stored(binderDir.c_str());
    if (!stored.IsValid()) {
        ctx.err << "karvo demo: cannot read the system binder " << binderDir << " back\n";
        return 1;
    }
    ctx.out << "name tables after the adjustment:\n";
    for (const auto& [table, rows] : stored.model().name_tables) {
        if (table == 49) continue;
        ctx.out << "  " << table << ":";
        for (const binder::NameRow& r : rows) ctx.out << " " << U(r.name);
        ctx.out << "\n";
    }
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_DEMO_STEP(
    227,
    "system note: opened on the sample system binder, the registration-term adjustment run forward "
    "and the note pictured",
    karvo::DemoSystemNote)
