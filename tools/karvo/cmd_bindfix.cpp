// `karvo bindfix check [--repair] DIR`: loads binder management data (main data
// first, then a cabinet) into a working copy, prints the check rows and, with
// --repair, repairs the copy and checks again. The user's folder is not written
// here; the demo's last step runs the program `bindfix`, which saves.
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "bindervault/mgmt_fixture.h"
#include "command.h"
#include "repair_kinds.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace karvo {
namespace {

// Main data first, then a cabinet; null when neither loads, with `refused`
// telling why when data were found but refused.
std::unique_ptr<TRepair> Load(const std::string& dir, std::string& refused) {
    std::unique_ptr<TRepair> data = std::make_unique<TRepairMainData>();
    if (LoadRepairData(data.get(), dir)) return data;
    if (!data->refusal.empty()) refused = data->refusal;
    data = std::make_unique<TRepairOutCabinet>();
    if (LoadRepairData(data.get(), dir)) return data;
    if (!data->refusal.empty()) refused = data->refusal;
    return nullptr;
}

void Print(std::ostream& out, const TRowRecorder& list) {
    for (const auto& cells : list.rows) {
        std::string line;
        for (size_t i = 0; i < cells.size() && i < 3; ++i) line += (i ? " | " : "") + cells[i];
        out << "  " << sjis::ToUtf8(line) << "\n";
    }
    if (list.rows.empty()) out << "  " << sjis::ToUtf8("異常なし") << "\n";
    for (const auto& box : list.boxes)
        out << "  [" << sjis::ToUtf8(box.caption) << "] " << sjis::ToUtf8(box.text) << "\n";
}

// Check, and with repair: repair and check again. 0 when the data end clean.
int CheckAndRepair(Context& ctx, TRepair& data, bool repair) {
    TRowRecorder check;
    data.Check(check);
    ctx.out << "check (categories " << std::hex << data.errorCategories << std::dec << "):\n";
    Print(ctx.out, check);
    if (!repair || !CanRepair(data)) return check.rows.empty() ? 0 : 1;
    TRowRecorder fixed;
    bool ok = data.Repair(fixed);
    ctx.out << "repair on the working copy " << (ok ? "done" : "failed") << ":\n";
    Print(ctx.out, fixed);
    TRowRecorder again;
    data.Check(again);
    ctx.out << "check again:\n";
    Print(ctx.out, again);
    return ok && again.rows.empty() ? 0 : 1;
}

int RunBindfix(Context& ctx, const std::vector<std::string>& args) {
    bool repair = false;
    std::string dir;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i == 0 && args[i] == "check") continue;
        if (args[i] == "--repair")
            repair = true;
        else if (dir.empty())
            dir = WindowsForm(args[i]);
        else
            dir = "\x01";
    }
    if (args.empty() || args[0] != "check" || dir.empty() || dir == "\x01") {
        ctx.err << "usage: karvo bindfix check [--repair] DIR\n";
        return 2;
    }
    std::string refused;
    auto data = Load(dir, refused);
    if (!data) {
        if (refused.empty())
            ctx.err << "karvo bindfix: no binder management data under " << TerminalPath(dir) << "\n";
        else
            ctx.err << "karvo bindfix: " << sjis::ToUtf8(refused) << "\n";
        return 1;
    }
    ctx.out << (dynamic_cast<TRepairMainData*>(data.get()) ? "main data" : "cabinet") << " "
            << TerminalPath(dir) << ", working copy " << TerminalPath(win::MapPath(data->workFolder).string())
            << "\n";
    return CheckAndRepair(ctx, *data, repair);
}

int DemoBindfix(Context& ctx) {
    struct {
        const char* path;
        bindervault::DataKind kind;
        bindervault::Fault fault;
    } trees[] = {
        {"C:\\KARVODEMO\\BINDFIX\\MAIN", bindervault::DataKind::Main, bindervault::Fault::UnmanagedFolder},
        {"C:\\KARVODEMO\\BINDFIX\\CABINET", bindervault::DataKind::Cabinet, bindervault::Fault::ClbCrossLink},
    };
    int rc = 0;
    for (const auto& t : trees) {
        std::error_code ec;
        std::filesystem::remove_all(win::MapPath(t.path), ec);
        if (!bindervault::BuildTree(t.path, t.kind, t.fault)) {
            ctx.err << "bindfix demo: cannot build " << t.path << "\n";
            return 1;
        }
        std::string refused;
        auto data = Load(t.path, refused);
        if (!data) return 1;
        ctx.out << "bindfix: " << t.path << " (" << win::MapPath(t.path).string() << ")\n";
        rc |= CheckAndRepair(ctx, *data, true);
    }
    return rc;
}

// The program `bindfix` as a user runs it on the seeded cabinet: a scripted
// session that checks, repairs and saves, and a picture of its main window.
int DemoBindfixProgram(Context& ctx) {
    const char* const path = "C:\\KARVODEMO\\BINDFIX\\CABINET";
    WorkFolder work("bindfix");
    if (work.path.empty()) return 1;
    const auto script = work.path / "session.txt";
    std::ofstream(script)
        << "folder | " << path << "\n"
        << sjis::ToUtf8("msgbox | answer=YES | caption=確認\n")
        << "dialog | MainDlg | press 112 | press 124 | press 1 | press 122 | press 1 | press 127\n";
    const auto png = ctx.root / "bindfix.png";
    win::ProgramRun run;
    run.argv = {(ProgramFolderOfKarvo() / "bindfix").string(),
                "--root",
                ctx.root.string(),
                "--script",
                script.string(),
                "--png",
                png.string()};
    run.stdout_file = work.path / "out.txt";
    const int rc = win::RunProgram(run);
    if (rc != 0) {
        ctx.err << "bindfix demo: the program ended with " << rc << "\n";
        return 1;
    }
    ctx.out << "bindfix: checked, repaired and saved " << path << "; backup and logs in "
            << win::MapPath(std::string(path) + "\\Repair").string() << ", main window in " << png.string()
            << "\n";
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("bindfix", "bindfix check [--repair] DIR",
              "checks binder management data on a working copy (and repairs the copy)", karvo::RunBindfix)
KARVO_DEMO_STEP(900, "binder repair: seeded faults checked, repaired on a working copy, checked again",
                karvo::DemoBindfix)
KARVO_DEMO_STEP(910,
                "binder repair program: a scripted session saves the repaired cabinet with a backup and logs",
                karvo::DemoBindfixProgram)
