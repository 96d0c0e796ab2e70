// `karvo binder new DIR` writes the sample binder (with its building database)
// into a folder (`--building`: also the divided-building note's drawing and
// document lists and the host's building application-program list),
// `karvo binder show DIR` prints a binder's items, attributes, menus, parts,
// parcel groups and points (texts converted to UTF-8 for the terminal), and
// the demo step opens the sample as the host's binder. Binders are never
// changed by `show`.
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "doclist.h"
#include "binder/model.h"
#include "binderdata.h"
#include "buildingdb/fixture.h"
#include "command.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "partmenus.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace karvo {
namespace {

constexpr const char* kDefaultBinder = "C:\\BINDERS\\SAMPLE";
constexpr const char* kDemoBinder = "C:\\BINDERS\\DEMO";

std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }

// The sample's drawing, application-document and standard-document lists
// (the document-list names a host INI without [FileName] settings uses).
bool WriteSampleLists(const std::string& folder) {
    return doclist::WriteList(folder, "CadFile",
                              {{"地積測量図 1番1", "2026/01/16", "ZU0001.DRW"}, {"現況平面図", "2026/01/17", "ZU0002.DRW"}}) &&
           doclist::WriteList(folder, "RegsFile", {{"土地分筆登記申請書 1番1", "2026/01/18", "RG0001.REG"}}) &&
           doclist::WriteList(folder, "UserRegs", {{"委任状 見本太郎", "2026/01/18", "US0001.DOC"}});
}

// The building notes' lists: drawings, reproduced drawings (in "zrtpf"),
// application and standard documents under their default names, and the
// application-program list of host folder 14.
bool WriteBuildingLists(const std::string& folder) {
    const std::string programs = hostenv::FolderPath(XS_PATH_REGSINI);
    std::error_code made;
    std::filesystem::create_directories(win::MapPath(programs), made);
    const std::string list = programs + "\\ZrTempK.INI";
    const char* titles[] = {"区分建物表題登記申請書", "区分建物合体登記申請書", "一棟建物表題変更登記申請書",
                            "専有部分一覧表"};
    bool ok = true;
    for (size_t i = 0; i < std::size(titles); ++i)
        ok = WritePrivateProfileString("Templates", (std::to_string(i / 2) + "," + std::to_string(i % 2)).c_str(),
                                       titles[i], list.c_str()) &&
             ok;
    return ok &&
           doclist::WriteList(folder, "ZrCadKdt",
                              {{"建物図面 メゾン中央", "2026/02/01", "ZK0001.DRW"},
                               {"各階平面図 101", "2026/02/01", "ZK0002.DRW"},
                               {"各階平面図 201", "2026/02/02", "ZK0003.DRW"}}) &&
           doclist::WriteList(folder + "\\zrtpf", "ZrLndKdt", {{"再現図面 1", "2026/02/03", "ZL0001.DRW"}}) &&
           doclist::WriteList(folder, "ZrRegsK", {{"区分建物表題登記申請書", "2026/02/04", "RK0001.REG"}}) &&
           doclist::WriteList(folder, "UserRegs", {{"委任状 中央開発株式会社", "2026/02/04", "US0001.DOC"}});
}

int New(Context& ctx, const std::string& folder, bool building = false) {
    // The sample carries the building database too, so the registration
    // output (`karvo unitregout --binder`) works on it.
    if (!binder::SampleBinder().Write(folder) || !buildingdb::SampleBuilding().Write(folder) ||
        !WriteSampleLists(folder) || (building && !WriteBuildingLists(folder))) {
        ctx.err << "karvo binder: cannot write a binder into " << TerminalPath(folder) << " ("
                << TerminalPath(win::MapPath(folder).string()) << ")\n";
        return 1;
    }
    ctx.out << "sample binder written to " << TerminalPath(folder) << " ("
            << TerminalPath(win::MapPath(folder).string()) << ")\n";
    return 0;
}

void Print(Context& ctx, const binder::Model& m) {
    ctx.out << "items:\n";
    for (const auto& [no, item] : m.items)
        ctx.out << "  " << no << " = "
                << (item.is_number ? std::to_string(item.number) : "\"" + U(item.text) + "\"") << "\n";
    ctx.out << "attributes:\n";
    for (const auto& [no, text] : m.attrs) ctx.out << "  " << no << " = \"" << U(text) << "\"\n";
    ctx.out << "programs (" << m.programs.size() << "):\n";
    for (const binder::Program& p : m.programs) ctx.out << "  " << p.no << " " << U(p.name) << "\n";
    ctx.out << "program menus (" << m.menus.size() << "):\n";
    for (const binder::Menu& menu : m.menus) {
        ctx.out << "  menu " << menu.no << " " << U(menu.title) << ":";
        for (int cell : menu.cells) ctx.out << " " << (cell ? std::to_string(cell) : std::string("-"));
        ctx.out << "\n";
    }
    ctx.out << "parts (" << m.parts.size() << "):\n";
    for (const binder::Part& p : m.parts) {
        const binder::Program* prog = m.FindProgram(p.program);
        ctx.out << "  #" << p.handle << " " << U(p.name) << " (" << (prog ? U(prog->name) : "?") << ") ["
                << p.date << "]" << (p.read_only ? " read-only" : "") << "\n";
    }
    ctx.out << "parcel groups (" << m.groups.size() << "):\n";
    for (const binder::Group& g : m.groups) {
        ctx.out << "  " << g.no << " " << U(g.full_name) << " parts:";
        for (DWORD s : g.slots) ctx.out << " " << (s ? "#" + std::to_string(s) : std::string("-"));
        ctx.out << "\n";
    }
    ctx.out << "points (" << m.points.size() << "):\n";
    for (const binder::Point& p : m.points)
        ctx.out << "  " << p.no << " " << U(p.name) << " " << p.x << " " << p.y << " " << p.z << "\n";
}

int Show(Context& ctx, const std::string& folder) {
    binder::Model m;
    std::string error;
    if (!TBCooNs(folder.c_str()).IsValid() || !binder::Load(folder, m, &error)) {
        ctx.err << "karvo binder: no readable binder in " << TerminalPath(folder)
                << (error.empty() ? "" : ": " + TerminalMessage(error, folder)) << "\n";
        return 1;
    }
    ctx.out << "binder " << TerminalPath(folder) << " (" << TerminalPath(win::MapPath(folder).string())
            << ")\n";
    Print(ctx, m);
    return 0;
}

int Run(Context& ctx, const std::vector<std::string>& args) {
    std::vector<std::string> rest = args;
    bool building = false;
    if (!rest.empty() && rest[0] == "new")
        for (auto it = rest.begin() + 1; it != rest.end(); ++it)
            if (*it == "--building") {
                building = true;
                rest.erase(it);
                break;
            }
    if (rest.empty() || rest.size() > 2 || (rest[0] != "new" && rest[0] != "show")) {
        ctx.err << "usage: karvo binder new [--building] [DIR] | binder show [DIR]\n";
        return 2;
    }
    std::string folder = rest.size() == 2 ? WindowsForm(rest[1]) : kDefaultBinder;
    return rest[0] == "new" ? New(ctx, folder, building) : Show(ctx, folder);
}

// Demo: the sample binder opened as the host's binder, counted through the
// menus the notes use.
int Demo(Context& ctx) {
    if (New(ctx, kDemoBinder) != 0) return 1;
    std::string error;
    TBCooNs* bd = binder::OpenHostBinder(kDemoBinder, &error);
    if (!bd) {
        ctx.err << "karvo binder: " << error << "\n";
        return 1;
    }
    XMENUSETUPTBL(bd);
    XMenuPart menus(bd);
    menus.SetBGrpRec();
    XMenuProgram programs(bd, 0);
    ctx.out << "open binder " << kDemoBinder << ": " << bd->NumPart_L() << " parts, " << programs.GetBlkCnt()
            << " program menus, " << menus.GetBGrpRecCnt() << " parcel groups, " << bd->NumPoint()
            << " points\n";
    for (int i = 0; i < programs.GetBlkCnt(); ++i)
        ctx.out << "  menu " << XMENUGETNO(i) << " " << U(programs.GetBlkTitle(i)) << ": "
                << menus.GetElmCnt(i) << " parts\n";
    binder::CloseOpenBinder();
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("binder", "binder new [--building] [DIR] | binder show [DIR]",
              "write the sample binder into DIR (--building: with the building notes' lists), or print a binder's parts, programs, groups and points",
              karvo::Run)
KARVO_DEMO_STEP(200, "binder", karvo::Demo)
