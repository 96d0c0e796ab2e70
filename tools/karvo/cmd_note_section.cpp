// Demo: the section note on a binder with old section data. The binder is a
// new sample binder whose section data is of the earlier version: item 214 at
// 1, no conversion marker, the old levelling and total-station observation
// files in its "Jodan" folder, and section data parts and drawing lists of
// the new version. `karvo note 20` asks the conversion question, the script
// accepts it, the section-data library converts the old observation data
// into parts of the first pack, and that pack's existing tab is pictured.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bindervault.h"
#include "command.h"
#include "doclist.h"
#include "owl/scripted_user.h"
#include "profiledata.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }

const Command* Named(const char* name) {
    for (const Command& c : Commands())
        if (std::string(c.name) == name) return &c;
    return nullptr;
}

// The host's date, as the lists show dates.
std::string Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char date[16];
    std::snprintf(date, sizeof date, "%04u/%02u/%02u", static_cast<unsigned>(now.wYear) % 10000u,
                  static_cast<unsigned>(now.wMonth) % 100u, static_cast<unsigned>(now.wDay) % 100u);
    return date;
}

// The sample: section data of the earlier version in a new sample binder.
bool WriteOldSectionSample(Context& ctx, const std::string& binderDir) {
    const Command* binderCommand = Named("binder");
    if (!binderCommand || binderCommand->run(ctx, {"new", binderDir}) != 0) return false;
    std::error_code ec;
    fs::remove(win::MapPath(binderDir + "\\JodanCnv.Cnv"), ec);
    fs::remove(win::MapPath(binderDir + "\\ConvStt.Go"), ec);
    if (!TBinderObj(binderDir.c_str()).PutDWord(214, 1)) return false;
    fs::create_directories(win::MapPath(binderDir + "\\Jodan"), ec);
    for (const char* old : {"Judan_lv.db", "Judan_ts.db"})
        if (!win::WriteFileAtomic(binderDir + "\\Jodan\\" + old, "old observation data\r\n")) return false;
    const std::string today = Today();
    const std::vector<XJuodan::Part> parts = {{1, "No.0-No.5 縦断", "縦断計算", today},
                                              {1, "No.5-No.9 縦断", "縦断計算", today},
                                              {2, "No.3 横断", "横断計算", today}};
    if (!profiledata::WriteSectionData(binderDir, {}, parts)) return false;
    return doclist::WriteList(binderDir + "\\JCADDATA", "JCadFile",
                              {{"縦断成果図 No.0-No.9", today, "J0001.JCD"}}) &&
           doclist::WriteList(binderDir + "\\OCADDATA", "OCadFile",
                              {{"横断成果図 No.3", today, "O0001.OCD"}});
}

int DemoSectionNote(Context& ctx) {
    const fs::path out = ctx.root / "sectnote";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\SECTDEMO";
    if (!WriteOldSectionSample(ctx, binderDir)) {
        ctx.err << "karvo demo: the section sample binder could not be written\n";
        return 1;
    }
    ctx.out << "item 214 before: " << TBinderObj(binderDir.c_str()).GetDWord(214) << "\n";
    const std::string steps = (out / "steps.txt").string();
    const std::string script = (out / "script.txt").string();
    {
        std::ofstream s(steps, std::ios::binary | std::ios::trunc);
        s << "tab " << U("縦断観測/既存") << "\n";
        std::ofstream a(script, std::ios::binary | std::ios::trunc);
        a << "msgbox | answer=OK | text="
          << U("選択されたバインダには旧バージョンの縦断観測データが含まれています。") << "\n";
        if (!s || !a) return 1;
    }
    const std::vector<std::string> args = {"20",      "--binder", binderDir,
                                           "--steps", steps,      "--script",
                                           script,    "--png",    (out / "sectnote.png").string()};
    ctx.out << "karvo note";
    for (const std::string& a : args) ctx.out << " " << TerminalPath(a);
    ctx.out << "\n";
    const Command* note = Named("note");
    const int rc = note ? note->run(ctx, args) : 1;
    // The answered question is this step's: the steps after it start without it.
    owl::ScriptedUser().Reset();
    if (rc != 0) return 1;
    std::string marker;
    if (!win::ReadWholeFile(binderDir + "\\JodanCnv.Cnv", marker)) {
        ctx.err << "karvo demo: the section note wrote no JodanCnv.Cnv\n";
        return 1;
    }
    ctx.out << "item 214 after: " << TBinderObj(binderDir.c_str()).GetDWord(214) << "\n"
            << "JodanCnv.Cnv: " << marker << "\n"
            << "conversion request left: "
            << (fs::exists(win::MapPath(binderDir + "\\ConvStt.Go")) ? "yes" : "no (carried out)") << "\n";
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_DEMO_STEP(
    228,
    "section note: a binder with old section data opened, the conversion accepted and the converted "
    "parts pictured",
    karvo::DemoSectionNote)
