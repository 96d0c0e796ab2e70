// `karvo unitregout`: runs the divided-building registration output as the
// divided-building note would after its dialogs: writes the case settings and
// the DSelect hand-over file, opens the binder's building database and calls
// UNITREGOUT of the UnitReg module. Demo step 320 runs it on the sample binder.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "DSelect.h"
#include "buildingdb/buildingdb.h"
#include "buildingdb/fixture.h"
#include "command.h"
#include "hostenv/control.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace karvo {
namespace {

constexpr const char* kUsage =
    "unitregout --binder DIR [--sample] [--case N] [--building NO] [--date TEXT] --out FILE.zmd [--script "
    "FILE] (the date defaults to today)";

struct Options {
    std::string binder, out, script, date;  // an empty date is today's
    bool sample = false;
    int caseIndex = 0;
    int building = 0;
};

bool ParseNumber(const std::string& s, int lo, int hi, int& out) {
    try {
        size_t used = 0;
        const int v = std::stoi(s, &used);
        if (used != s.size() || v < lo || v > hi) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

bool Parse(const std::vector<std::string>& args, Options& o, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--sample") {
            o.sample = true;
        } else if (a == "--binder" && hasValue) {
            o.binder = WindowsForm(args[++i]);
        } else if (a == "--out" && hasValue) {
            o.out = WindowsForm(args[++i]);
        } else if (a == "--script" && hasValue) {
            o.script = LinuxPathArgument(args[++i]);
        } else if (a == "--date" && hasValue) {
            o.date = args[++i];
        } else if (a == "--case" && hasValue) {
            if (!ParseNumber(args[++i], 0, 255, o.caseIndex))
                return err << "karvo unitregout: bad --case\n", false;
        } else if (a == "--building" && hasValue) {
            if (!ParseNumber(args[++i], 0, 65535, o.building))
                return err << "karvo unitregout: bad --building\n", false;
        } else {
            err << "usage: karvo " << kUsage << "\n";
            return false;
        }
    }
    if (o.binder.empty()) {
        err << "usage: karvo " << kUsage << "\n";
        return false;
    }
    return true;
}

// A file as the file system holds it: a file written anew or renamed over
// the old one differs from it in its node, its change time or its size.
struct FileStamp {
    bool file = false;
    dev_t device = 0;
    ino_t node = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const FileStamp& o) const {
        return file == o.file && device == o.device && node == o.node && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp StampOf(const std::filesystem::path& path) {
    FileStamp s;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.file = true;
    s.device = st.st_dev;
    s.node = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

// Today's date as the legal dialog fills it in, from the platform clock.
std::string Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u", static_cast<unsigned>(now.wYear),
                  static_cast<unsigned>(now.wMonth), static_cast<unsigned>(now.wDay));
    return text;
}

int Run(Context& ctx, const Options& o) {
    const std::string date = o.date.empty() ? Today() : o.date;
    if (o.sample && !buildingdb::WriteSampleBinder(o.binder)) {
        ctx.err << "karvo unitregout: cannot write the sample binder into " << TerminalPath(o.binder) << "\n";
        return 1;
    }
    ZRDB db;
    if (!db.Load(o.binder)) {
        ctx.err << "karvo unitregout: no readable building database in " << TerminalPath(o.binder) << " ("
                << TerminalPath(win::MapPath(o.binder).string()) << ")\n";
        return 1;
    }
    if (!o.script.empty()) {
        std::string error;
        if (!owl::ScriptedUser().LoadScript(o.script, &error)) {
            ctx.err << "karvo unitregout: script " << TerminalPath(o.script) << ": "
                    << TerminalMessage(error, o.script) << "\n";
            return 1;
        }
    }
    // What the legal dialogs store: the file chooser's path, the case and
    // date of the first dialog, the chosen building of the selection dialog.
    dselect::StartHandOver();
    if (!dselect::WriteLegalFile(3, o.out.c_str()) || !dselect::WriteDividedCaseType(o.caseIndex) ||
        !dselect::WriteDrawingDate(date.c_str()) ||
        !dselect::WriteDividedBuildingChoice(static_cast<unsigned short>(o.building))) {
        ctx.err << "karvo unitregout: cannot store the case settings or the hand-over file\n";
        return 1;
    }
    if (!o.out.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(win::MapPath(o.out).parent_path(), ec);
    }
    hostenv::SetOpenBinder(o.binder, nullptr);
    hostenv::SetBuildingDatabase(&db);
    win::Module module("UnitReg");
    auto unitregout = module.function<int (*)(ZRDB*, void*)>("UNITREGOUT");
    if (!unitregout) {
        ctx.err << "karvo unitregout: the module UnitReg or its export UNITREGOUT is missing\n";
        hostenv::SetBuildingDatabase(nullptr);
        return 1;
    }
    // UNITREGOUT answers 1 also when the run was refused or its write failed,
    // so only a target the run made or replaced counts as written: a ZMD of
    // an earlier run left in place is not this run's.
    const std::filesystem::path zmd = o.out.empty() ? std::filesystem::path() : win::MapPath(o.out);
    const FileStamp before = StampOf(zmd);
    const int result = unitregout(&db, nullptr);
    hostenv::SetBuildingDatabase(nullptr);
    ctx.out << "UNITREGOUT returned " << result << "\n";
    for (const owl::MessageBoxRecord& box : owl::ScriptedUser().MessageBoxes())
        ctx.out << "  message [" << sjis::ToUtf8(box.caption) << "] " << sjis::ToUtf8(box.text) << "\n";
    const FileStamp after = StampOf(zmd);
    if (after.file && !(after == before)) {
        ctx.out << "  ZMD file: " << TerminalPath(o.out) << " (" << TerminalPath(zmd.string()) << ")\n";
        return 0;
    }
    if (after.file)
        ctx.out << "  no ZMD file written; the earlier one stays: " << TerminalPath(o.out) << " ("
                << TerminalPath(zmd.string()) << ")\n";
    else
        ctx.out << "  no ZMD file written\n";
    return result == 1 ? 1 : 3;
}

int RunUnitReg(Context& ctx, const std::vector<std::string>& args) {
    Options o;
    if (!Parse(args, o, ctx.err)) return 2;
    return Run(ctx, o);
}

int DemoUnitReg(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    Options o;
    o.binder = "C:\\BINDERS\\MAISON";
    o.out = "C:\\ZMD\\MAISON-KUBUN.ZMD";
    o.sample = true;
    DeleteFile(o.out.c_str());
    const int r = Run(ctx, o);
    if (r == 0)
        ctx.out << "  divided building of the sample binder " << o.binder
                << " written; read it with: karvo --root " << TerminalPath(ctx.root.string()) << " zmd show "
                << TerminalPath(win::MapPath(o.out).string()) << "\n";
    return r;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND(
    "unitregout", karvo::kUsage,
    "write a divided building's registration data (ZMD) with UNITREGOUT; --sample writes the sample binder",
    karvo::RunUnitReg)
KARVO_DEMO_STEP(320, "divided-building registration output", karvo::DemoUnitReg)
