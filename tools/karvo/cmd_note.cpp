// `karvo note ID --binder DIR [--script FILE] [--steps FILE] [--png FILE]`
// opens a note as the host does: the binder becomes the host's, a host frame
// the main window; the note module of the id is loaded by name and its
// CREATEKARVOCHILD called; the window is created, the steps file carried out
// (one user action a line: tab NAME, cursor/mark ROW [COL], open, key CODE,
// answer NAME=VALUE, command ID, click/rclick X Y and drag X0 Y0 X1 Y1 on the
// shown pane, clickpoints NO... at the centre of survey points the sketch
// draws, drop FILE..., panecommand ID, png FILE) with dialogs answered by the
// script, the note closed, and what the note asked of the host printed. The
// host's own menu commands (9000 to 9057) reach the host frame, which says
// what it does with them. The demo steps open the notes on copies of the
// sample binders.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "binder/model.h"
#include "binderdata.h"
#include "bindervault.h"
#include "buildingdb/buildingdb.h"
#include "command.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "kannizu.h"
#include "notefw/note.h"
#include "notefw/notemenu.h"
#include "owl/control.h"
#include "owl/except.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/shellapi.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/winapi.h"

extern const unsigned char kLegalSplitMergeScript[];
extern const size_t kLegalSplitMergeScriptSize;
extern const unsigned char kLandToolSteps[];
extern const size_t kLandToolStepsSize;
extern const unsigned char kLandReportScript[];
extern const size_t kLandReportScriptSize;

namespace karvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "note ID --binder DIR [--script FILE] [--steps FILE] [--png FILE]";

// The note modules by note id.
const char* ModuleOf(int id) {
    switch (id) {
        case 16:
            return "landnote";
        case 17:
            return "housenote";
        case 18:
            return "unitnote";
        case 19:
            return "rightsnote";
        case 20:
            return "sectnote";
        case 21:
            return "sysnote";
        default:
            return nullptr;
    }
}

struct Options {
    int id = 0;
    std::string binder, script, steps, png;
};

std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }
std::string S(const std::string& utf8) { return sjis::FromUtf8(utf8); }

using CreateChild = owl::TWindow* (*)(int, owl::TWindow*);

// The note id a host command switches to; 0 for another command.
int NoteOfSwitch(int command) {
    switch (command) {
        case HOSTCMD_LANDNOTE:
            return 16;
        case HOSTCMD_HOUSENOTE:
            return 17;
        case HOSTCMD_UNITNOTE:
            return 18;
        case HOSTCMD_RIGHTSNOTE:
            return 19;
        case HOSTCMD_SECTIONNOTE:
            return 20;
        case HOSTCMD_SYSTEMNOTE:
            return 21;
        default:
            return 0;
    }
}

// The host's frame of a run. The host's own commands end here: the host
// items of the note menus (which the note passes on), the tool-bar buttons
// and the note tab bar's switches. This host serves the end of the system
// (the note is closed and the run ends) and says of every other command that
// it does not serve it.
class HostFrame : public owl::TDecoratedFrame {
public:
    explicit HostFrame(std::ostream& out) : owl::TDecoratedFrame(nullptr, "KARVO"), out_(out) {}
    bool Ended() const { return ended_; }

    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override {
        const char* text = notifyCode == 0 ? HostCommandText(static_cast<int>(id)) : nullptr;
        if (!text) return owl::TDecoratedFrame::EvCommand(id, hwndCtl, notifyCode);
        out_ << "host frame: " << id << " " << U(text) << ": ";
        if (id == HOSTCMD_ENDSYSTEM) {
            ended_ = true;
            out_ << "the note is closed and the run ends\n";
        } else if (const int note = NoteOfSwitch(static_cast<int>(id))) {
            out_ << "not served: this host opens one note a run (karvo note " << note << ")\n";
        } else {
            out_ << "not served by this host\n";
        }
        return 0;
    }

private:
    std::ostream& out_;
    bool ended_ = false;
};

// Finds a tab by name; "A/B" is the first tab named B after the tab named A.
int FindTab(const TMenuControl& strip, const std::string& wanted) {
    std::string first = wanted, second;
    // "/" (0x2F) is never a byte inside a character, in UTF-8 as in CP932.
    if (const size_t slash = wanted.find('/'); slash != std::string::npos) {
        first = wanted.substr(0, slash);
        second = wanted.substr(slash + 1);
    }
    for (int i = 0; i < strip.Count; ++i) {
        if (strip.Tabs[i].Name != S(first)) continue;
        if (second.empty()) return i;
        for (int j = i + 1; j < strip.Count; ++j)
            if (strip.Tabs[j].Name == S(second)) return j;
    }
    return -1;
}

// The pane shown in place of a sheet (memo, attributes, sketch); null when a
// sheet is shown or no pane is visible.
owl::TWindow* ShownPane(TNote& note) {
    if (note.GetShownSheet()) return nullptr;
    for (owl::TWindow* child : note.Children())
        if (child->IsWindowVisible() && child->NumChildren() > 0 &&
            (dynamic_cast<owl::TControl*>(child) || std::string(child->GetClassName()) == "TKannizu"))
            return child;
    return nullptr;
}

// The window under a point of the pane (one of its bars or buttons, or the
// pane itself) and the point in that window's coordinates.
owl::TWindow* HitWindow(owl::TWindow* pane, owl::TPoint& at) {
    for (owl::TWindow* child : pane->Children()) {
        if (!child->IsWindowVisible()) continue;
        const owl::TRect r(child->Attr.X, child->Attr.Y, child->Attr.X + child->Attr.W,
                           child->Attr.Y + child->Attr.H);
        if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) {
            at = owl::TPoint(at.x - r.left, at.y - r.top);
            return child;
        }
    }
    return pane;
}

void SendMouse(owl::TWindow* w, UINT msg, const owl::TPoint& at) {
    const WPARAM keys = msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE ? MK_LBUTTON : 0;
    w->SendMessage(msg, keys, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

std::string CurrentTab(TNote& note) {
    const TMenuControl& strip = note.GetMenuControl();
    return U(strip.Tabs[strip.Selected].Name);
}

// One step; false with a message in `error` when the line is not understood.
bool RunStep(Context& ctx, TNote& note, const std::string& line, std::string& error) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    TBSheet* shown = note.GetShownSheet();
    auto* cursorSheet = dynamic_cast<TMSheet*>(shown);
    if (verb == "tab") {
        std::string name;
        std::getline(in >> std::ws, name);
        const int index = FindTab(note.GetMenuControl(), name);
        if (index < 0) {
            error = "no tab " + name;
            return false;
        }
        const owl::TRect& r = note.GetMenuControl().Tabs[index].Rect;
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        note.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        note.SendMessage(WM_LBUTTONUP, 0, at);
        ctx.out << "tab: " << CurrentTab(note) << "\n";
    } else if (verb == "cursor" || verb == "mark") {
        int row = 0, col = 0;
        if (!(in >> row) || (!(in >> col) && !in.eof())) {
            error = verb + " ROW [COL]";
            return false;
        }
        if (!cursorSheet) {
            error = "no sheet is shown";
            return false;
        }
        const CELL cell{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        cursorSheet->MoveCellTo(cell, true, true);
        if (verb == "mark") {
            auto* marks = dynamic_cast<TNSheet*>(shown);
            if (!marks) {
                error = "the shown sheet has no marks";
                return false;
            }
            marks->ToggleMark(cell);
        }
    } else if (verb == "open") {
        if (!cursorSheet) {
            error = "no sheet is shown";
            return false;
        }
        cursorSheet->OpenCell();
    } else if (verb == "key") {
        int vk = 0;
        if (!(in >> vk)) {
            error = "key CODE";
            return false;
        }
        if (shown) shown->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    } else if (verb == "answer") {
        // The result an outside call gives from now on: answer ADDON:CSVINPUT=2.
        std::string setting;
        in >> setting;
        const size_t eq = setting.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "answer NAME=VALUE";
            return false;
        }
        hostenv::ScriptResult(setting.substr(0, eq), std::atoi(setting.c_str() + eq + 1));
    } else if (verb == "command") {
        int id = 0;
        if (!(in >> id)) {
            error = "command ID";
            return false;
        }
        note.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
    } else if (verb == "click" || verb == "rclick" || verb == "drag") {
        owl::TWindow* pane = ShownPane(note);
        if (!pane) {
            error = "no pane is shown";
            return false;
        }
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!(in >> x0 >> y0) || (verb == "drag" && !(in >> x1 >> y1)) || x0 < 0 || y0 < 0 || x1 < 0 ||
            y1 < 0) {
            error = verb == "drag" ? "drag X0 Y0 X1 Y1" : verb + " X Y";
            return false;
        }
        owl::TPoint at(x0, y0);
        owl::TWindow* target = HitWindow(pane, at);
        if (verb == "rclick") {
            SendMouse(target, WM_RBUTTONDOWN, at);
            SendMouse(target, WM_RBUTTONUP, at);
        } else {
            owl::ScriptedUser().SetKeyDown(VK_LBUTTON, true);
            SendMouse(target, WM_LBUTTONDOWN, at);
            if (verb == "drag") {
                // The move and the release land in the window the press started in.
                const owl::TPoint end(at.x + (x1 - x0), at.y + (y1 - y0));
                const owl::TPoint half((at.x + end.x) / 2, (at.y + end.y) / 2);
                SendMouse(target, WM_MOUSEMOVE, half);
                SendMouse(target, WM_MOUSEMOVE, end);
                at = end;
            }
            owl::ScriptedUser().SetKeyDown(VK_LBUTTON, false);
            SendMouse(target, WM_LBUTTONUP, at);
        }
    } else if (verb == "clickpoints") {
        // A click at the centre of survey points as the sketch draws them:
        // inside a parcel's outline when they are its corners.
        auto* sketch = dynamic_cast<TKannizu*>(ShownPane(note));
        if (!sketch) {
            error = "the sketch is not shown";
            return false;
        }
        long x = 0, y = 0, n = 0;
        for (int no = 0; in >> no; ++n) {
            owl::TPoint at;
            if (!sketch->PointOnView(no, at)) {
                error = "the sketch draws no point " + std::to_string(no);
                return false;
            }
            x += at.x;
            y += at.y;
        }
        if (n == 0 || !in.eof()) {
            error = "clickpoints NO...";
            return false;
        }
        const owl::TPoint centre(static_cast<int>(x / n), static_cast<int>(y / n));
        ctx.out << "click at " << centre.x << "," << centre.y << "\n";
        SendMouse(sketch, WM_LBUTTONDOWN, centre);
        SendMouse(sketch, WM_LBUTTONUP, centre);
    } else if (verb == "drop") {
        owl::TWindow* pane = ShownPane(note);
        std::vector<std::string> files;
        for (std::string f; in >> f;) files.push_back(S(f));
        if (!pane || files.empty()) {
            error = pane ? "drop FILE..." : "no pane is shown";
            return false;
        }
        if (!owl::DropFiles(pane->GetHandle(), files)) {
            error = "the pane takes no files";
            return false;
        }
    } else if (verb == "panecommand") {
        owl::TWindow* pane = ShownPane(note);
        int id = 0;
        if (!pane || !(in >> id)) {
            error = pane ? "panecommand ID" : "no pane is shown";
            return false;
        }
        pane->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
    } else if (verb == "png") {
        std::string path;
        std::getline(in >> std::ws, path);
        owl::PumpMessages();
        if (!owl::WriteWindowPng(note.GetHandle(), path, &error)) return false;
        ctx.out << "picture of " << CurrentTab(note) << ": " << path << "\n";
    } else {
        error = "unknown step " + verb;
        return false;
    }
    owl::PumpMessages();
    return true;
}

// `fresh`: the scripted user starts empty (the demo's runs in one process);
// otherwise the answers of karvo's own --script stay, and a note --script
// takes their place.
int RunNote(Context& ctx, const Options& o, bool fresh) {
    const char* moduleName = ModuleOf(o.id);
    if (!moduleName) {
        ctx.err << "karvo note: no note module for id " << o.id << "\n";
        return 2;
    }
    if (fresh || !o.script.empty()) owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    std::string error;
    if (!o.script.empty() && !owl::ScriptedUser().LoadScript(o.script, &error)) {
        ctx.err << "karvo note: " << TerminalPath(o.script) << ": " << TerminalMessage(error, o.script)
                << "\n";
        return 2;
    }
    std::vector<std::string> steps;
    if (!o.steps.empty()) {
        std::ifstream in(o.steps, std::ios::binary);
        if (!in) {
            ctx.err << "karvo note: cannot read " << TerminalPath(o.steps) << "\n";
            return 2;
        }
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            steps.push_back(line);
        }
    }
    TBCooNs* bd = binder::OpenHostBinder(o.binder, &error);
    if (!bd) {
        ctx.err << "karvo note: " << TerminalMessage(error, o.binder) << "\n";
        return 1;
    }
    // The binder's building database is the host's (the building notes work on it).
    ZRDB buildings;
    if (buildings.Load(o.binder)) hostenv::SetBuildingDatabase(&buildings);
    if (!siblings::Install(&error, true)) ctx.err << "karvo note: sibling programs: " << error << "\n";
    siblings::ClearRuns();
    hostenv::ClearCalls();
    int rc = 0;
    {
        owl::TApplication app("KARVO");
        auto* frame = new HostFrame(ctx.out);
        frame->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame->Attr.W = 1024;
        frame->Attr.H = 768;
        app.SetMainWindow(frame);
        frame->Create();
        hostenv::SetMainWindow(frame->GetHandle());
        try {
            owl::TModule module(moduleName);
            auto create = reinterpret_cast<CreateChild>(module.GetProcAddress("CREATEKARVOCHILD"));
            owl::TWindow* window = create ? create(o.id, frame) : nullptr;
            auto* note = dynamic_cast<TNote*>(window);
            if (!note) {
                ctx.out << "the note was not opened\n";
                delete window;
                rc = create ? 1 : 2;
            } else {
                note->Attr.W = 1000;
                note->Attr.H = 700;
                note->Create();
                owl::PumpMessages();
                ctx.out << "opened on tab: " << CurrentTab(*note) << "\n";
                for (const std::string& step : steps) {
                    if (frame->Ended()) break;
                    ctx.out << "> " << step << "\n";
                    if (!RunStep(ctx, *note, step, error)) {
                        ctx.err << "karvo note: " << error << "\n";
                        rc = 1;
                        break;
                    }
                }
                if (rc == 0 && !o.png.empty() && !frame->Ended()) {
                    owl::PumpMessages();
                    if (!owl::WriteWindowPng(note->GetHandle(), o.png, &error)) {
                        ctx.err << "karvo note: " << error << "\n";
                        rc = 1;
                    } else {
                        ctx.out << "note picture: " << TerminalPath(o.png) << "\n";
                    }
                }
                note->CanClose();
                note->Destroy();
                delete note;
            }
        } catch (const owl::TXInvalidModule&) {
            ctx.err << "karvo note: the note module " << moduleName << " is not installed\n";
            rc = 1;
        }
        hostenv::SetMainWindow(nullptr);
    }
    hostenv::SetBuildingDatabase(nullptr);
    for (const auto& b : owl::ScriptedUser().MessageBoxes())
        ctx.out << "message [" << U(b.caption) << "] " << U(b.text) << " -> " << b.answer << "\n";
    for (const std::string& u : owl::ScriptedUser().Unexpected()) ctx.out << "unscripted: " << u << "\n";
    // Painting, path look-ups and single colour reads are counted, not listed.
    ctx.out << "asked of the host:\n";
    int routine = 0;
    for (const auto& call : hostenv::Calls()) {
        if (call.name.rfind("KSGRP::", 0) == 0 || call.name == "XS_GETPATH" ||
            call.name == "GETNTCOLORHONE" || call.name == "XS_KarvoData::GetBCooNs") {
            ++routine;
            continue;
        }
        ctx.out << "  " << call.name;
        for (const std::string& a : call.args) ctx.out << " " << U(a);
        ctx.out << "\n";
    }
    ctx.out << "  (" << routine << " painting, path and colour calls)\n";
    for (const std::string& program : siblings::Names())
        for (const auto& run : siblings::Runs(std::string(win::FileNamePart(program)))) {
            ctx.out << "  started";
            for (const std::string& a : run.argv) ctx.out << " " << U(a);
            ctx.out << "\n";
        }
    binder::CloseOpenBinder();
    return rc;
}

int ParseOptions(Context& ctx, const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool value = i + 1 < args.size();
        if (a == "--binder" && value) {
            o.binder = WindowsForm(args[++i]);
        } else if (a == "--script" && value) {
            o.script = LinuxPathArgument(args[++i]);
        } else if (a == "--steps" && value) {
            o.steps = LinuxPathArgument(args[++i]);
        } else if (a == "--png" && value) {
            o.png = LinuxPathArgument(args[++i]);
        } else if (o.id == 0 && a.rfind("--", 0) != 0) {
            char* end = nullptr;
            const long id = std::strtol(a.c_str(), &end, 10);
            if (end == a.c_str() || *end || id <= 0 || id > 1000) {
                ctx.err << "usage: karvo " << kUsage << "\n";
                return 2;
            }
            o.id = static_cast<int>(id);
        } else {
            ctx.err << "usage: karvo " << kUsage << "\n";
            return 2;
        }
    }
    if (o.id == 0 || o.binder.empty()) {
        ctx.err << "usage: karvo " << kUsage << "\n";
        return 2;
    }
    return 0;
}

int Run(Context& ctx, const std::vector<std::string>& args) {
    Options o;
    if (int rc = ParseOptions(ctx, args, o)) return rc;
    return RunNote(ctx, o, false);
}

// A run of a demo step: nothing of an earlier run is answered or listed.
int RunInDemo(Context& ctx, const std::vector<std::string>& args) {
    Options o;
    if (int rc = ParseOptions(ctx, args, o)) return rc;
    return RunNote(ctx, o, true);
}

// Demo: the land note on a copy of the sample binder (it has a plane-table file);
// item 210 before and after, pictures of three tabs, three parts added to the
// sketch and the sketch and attribute panes pictured, a click inside a parcel
// outline opening its part, a memo drawn and stored, the memo pane and the
// new-image dialog pictured.
int Demo(Context& ctx) {
    const fs::path out = ctx.root / "landnote";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\LANDDEMO";
    for (const Command& c : Commands())
        if (std::string(c.name) == "binder" && c.run(ctx, {"new", binderDir}) != 0) return 1;
    auto item210 = [&](const char* when) {
        TBinderObj b(binderDir.c_str());
        ctx.out << "item 210 " << when << ": " << b.GetDWord(210) << "\n";
    };
    item210("before");
    const std::string steps = (out / "steps.txt").string();
    {
        std::ofstream s(steps, std::ios::binary | std::ios::trunc);
        s << "# the program menu, the parcels and the plane-table files\n"
          << "tab " << U("画地") << "\n"
          << "png " << (out / "programs.png").string() << "\n"
          << "tab " << U("画地/既存") << "\n"
          << "png " << (out / "parcels.png").string() << "\n"
          << "tab " << U("数値平板CAD/既存") << "\n"
          << "png " << (out / "planetable.png").string() << "\n"
          << "cursor 0 0\n"
          << "open\n"
          << "# three parts marked and added to the sketch, which then shows them with the tool bar\n"
          << "tab " << U("総合既存") << "\n"
          << "mark 0 0\n"
          << "mark 1 0\n"
          << "mark 2 0\n"
          << "png " << (out / "allparts.png").string() << "\n"
          << "command 1250\n"
          << "png " << (out / "sketch.png").string() << "\n"
          << "# a click inside parcel 1's outline (points 1, 2, 3): the host opens its part\n"
          << "clickpoints 1 2 3\n"
          << "tab " << U("現場属性") << "\n"
          << "png " << (out / "attributes.png").string() << "\n"
          << "# the memo: a rectangle, an ellipse filled in blue and a pen stroke, stored with its button\n"
          << "tab " << U("メモ") << "\n"
          << "panecommand 302\n"
          << "drag 40 60 220 170\n"
          << "rclick 410 10\n"
          << "panecommand 305\n"
          << "drag 260 60 460 170\n"
          << "panecommand 300\n"
          << "drag 40 220 460 260\n"
          << "panecommand 1007\n"
          << "png " << (out / "memo.png").string() << "\n"
          << "panecommand 24331\n";
        if (!s) return 1;
    }
    // The user's answers: store the memo, picture the new-image dialog and
    // leave it, and keep the stored memo when the note closes.
    const std::string script = (out / "script.txt").string();
    {
        std::ofstream s(script, std::ios::binary | std::ios::trunc);
        s << "msgbox | answer=OK | text=" << U("メモの内容を保存しますか") << "\n"
          << "dialog | IDD_DIBATTR | png " << (out / "dibattr.png").string() << " | press 2\n"
          << "msgbox | answer=NO | text=" << U("変更結果を保存しますか") << " | times=0\n";
        if (!s) return 1;
    }
    const std::vector<std::string> args = {"16", "--binder", binderDir, "--steps", steps, "--script", script};
    ctx.out << "karvo note";
    for (const std::string& a : args) ctx.out << " " << TerminalPath(a);
    ctx.out << "\n";
    if (RunInDemo(ctx, args) != 0) return 1;
    item210("after");
    ctx.out << "memo BMP: " << TerminalPath(win::MapPath(win::JoinPath(binderDir, "tm001.bmp")).string())
            << "\n";
    ctx.out << "new-image dialog: " << TerminalPath((out / "dibattr.png").string()) << "\n";
    ctx.out << "sketch pane: " << TerminalPath((out / "sketch.png").string()) << "\n";
    return 0;
}

// Demo: the divided-building note on a building sample: the 専有部分 existing
// sheet pictured with its units, then the 表+ 登記情報出力 cell of the 棟 tab
// run with scripted answers to a ZMD file, which `karvo zmd show` prints.
int DemoUnitNote(Context& ctx) {
    const fs::path out = ctx.root / "unitnote";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\UNITDEMO";
    const std::string zmd = "C:\\ZMD\\UNITDEMO.ZMD";
    fs::create_directories(win::MapPath("C:\\ZMD"), ec);
    DeleteFile(zmd.c_str());
    const Command* binderCommand = nullptr;
    const Command* zmdCommand = nullptr;
    for (const Command& c : Commands()) {
        if (std::string(c.name) == "binder") binderCommand = &c;
        if (std::string(c.name) == "zmd") zmdCommand = &c;
    }
    if (!binderCommand || binderCommand->run(ctx, {"new", "--building", binderDir}) != 0) return 1;
    const std::string units = (out / "units.txt").string();
    const std::string legal = (out / "legal.txt").string();
    const std::string script = (out / "script.txt").string();
    {
        std::ofstream s(units, std::ios::binary | std::ios::trunc);
        s << "tab " << U("専有部分/既存") << "\n";
        std::ofstream l(legal, std::ios::binary | std::ios::trunc);
        l << "tab " << U("棟") << "\n"
          << "cursor 2 0\n"
          << "open\n";
        std::ofstream a(script, std::ios::binary | std::ios::trunc);
        a << "file | " << zmd << "\n"
          << "dialog | OUTDLGK_FIRST | set 102=2026/03/01 | press 1\n"
          << "dialog | OUTDLGK | select 108=0 | press 1\n";
        if (!s || !l || !a) return 1;
    }
    const std::vector<std::string> first = {
        "18", "--binder", binderDir, "--steps", units, "--png", (out / "unitnote.png").string()};
    const std::vector<std::string> second = {"18",  "--binder", binderDir, "--steps",
                                             legal, "--script", script};
    for (const auto* args : {&first, &second}) {
        ctx.out << "karvo note";
        for (const std::string& a : *args) ctx.out << " " << TerminalPath(a);
        ctx.out << "\n";
        if (RunInDemo(ctx, *args) != 0) return 1;
    }
    return zmdCommand && zmdCommand->run(ctx, {"show", win::MapPath(zmd).string()}) == 0 ? 0 : 1;
}

// Demo: the building notes' scripts on a building sample. The ordinary-building
// note: the 普通建物 existing sheet pictured, then the 表+ 登記情報出力 cell
// run with scripted answers to the outside writer HouseReg, whose record of
// the call is printed. The divided-building note: two units marked and the
// batch drawing run (1021) started once for both.
int DemoHouseNote(Context& ctx) {
    const fs::path out = ctx.root / "housenote";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\HOUSEDEMO";
    const std::string zmd = "C:\\ZMD\\HOUSEDEMO.ZMD";
    fs::create_directories(win::MapPath("C:\\ZMD"), ec);
    DeleteFile(zmd.c_str());
    for (const Command& c : Commands())
        if (std::string(c.name) == "binder" && c.run(ctx, {"new", "--building", binderDir}) != 0) return 1;
    const std::string buildings = (out / "buildings.txt").string();
    const std::string legal = (out / "legal.txt").string();
    const std::string script = (out / "script.txt").string();
    const std::string batch = (out / "batch.txt").string();
    {
        std::ofstream b(buildings, std::ios::binary | std::ios::trunc);
        b << "tab " << U("普通建物/既存") << "\n";
        std::ofstream l(legal, std::ios::binary | std::ios::trunc);
        l << "tab " << U("普通建物") << "\n"
          << "cursor 3 0\n"
          << "open\n";
        std::ofstream a(script, std::ios::binary | std::ios::trunc);
        a << "file | " << zmd << "\n"
          << "dialog | OUTDLGF_FIRST | select 101=0 | set 102=2026/04/01 | press 1\n"
          << "dialog | OUTDLGF_EDIT | items 108=0 | press 1\n";
        std::ofstream m(batch, std::ios::binary | std::ios::trunc);
        m << "tab " << U("専有部分/既存") << "\n"
          << "mark 0 0\n"
          << "mark 2 0\n"
          << "command 1021\n";
        if (!b || !l || !a || !m) return 1;
    }
    const std::vector<std::vector<std::string>> runs = {
        {"17", "--binder", binderDir, "--steps", buildings, "--png", (out / "housenote.png").string()},
        {"17", "--binder", binderDir, "--steps", legal, "--script", script},
        {"18", "--binder", binderDir, "--steps", batch},
    };
    for (const auto& args : runs) {
        ctx.out << "karvo note";
        for (const std::string& a : args) ctx.out << " " << TerminalPath(a);
        ctx.out << "\n";
        if (RunInDemo(ctx, args) != 0) return 1;
    }
    std::string record;
    if (!win::ReadWholeFile(zmd, record)) {
        ctx.err << "karvo demo: HouseReg wrote no " << zmd << "\n";
        return 1;
    }
    for (size_t at; (at = record.find('\r')) != std::string::npos;) record.erase(at, 1);
    ctx.out << "HouseReg's record of the call (" << TerminalPath(win::MapPath(zmd).string()) << "):\n"
            << U(record);
    if (!record.empty() && record.back() != '\n') ctx.out << "\n";
    return 0;
}

// Demo: the legal-table output of case 分合筆 (two split pages, one merge
// page) on a copy of the sample binder, by the bundled sample script, after
// the area rounding was set to one decimal in the rounding dialog (1060),
// with that dialog and the split and merge dialogs pictured as they are
// filled; the output lists what the land writer was handed.
int DemoLegal(Context& ctx) {
    const fs::path out = ctx.root / "landlegal";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\LEGALDEMO";
    for (const Command& c : Commands())
        if (std::string(c.name) == "binder" && c.run(ctx, {"new", binderDir}) != 0) return 1;
    const std::string steps = (out / "steps.txt").string();
    {
        std::ofstream s(steps, std::ios::binary | std::ios::trunc);
        s << "command 1060\ncommand 1330\n";
        if (!s) return 1;
    }
    // The rounding dialog, then the sample script, with a picture of each
    // page dialog before its OK.
    const std::string sample(reinterpret_cast<const char*>(kLegalSplitMergeScript), kLegalSplitMergeScriptSize);
    const std::string script = (out / "script.txt").string();
    {
        std::ofstream s(script, std::ios::binary | std::ios::trunc);
        s << "dialog | JCHISEKI | set 101=1 | set 102=1 | png " << (out / "jchiseki.png").string()
          << " | press 1\n";
        std::istringstream lines(sample);
        for (std::string line; std::getline(lines, line);) {
            for (const char* dialog : {"OUTDLGT_FIRST", "OUTDLGT_BUN", "OUTDLGT_GOU"}) {
                const std::string head = std::string("dialog | ") + dialog + " |";
                const size_t ok = line.rfind(" | press 1");
                if (line.rfind(head, 0) == 0 && ok != std::string::npos) {
                    std::string name = dialog;
                    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    line.insert(ok, " | png " + (out / (name + ".png")).string());
                }
            }
            s << line << "\n";
        }
        if (!s) return 1;
    }
    const std::vector<std::string> args = {"16", "--binder", binderDir, "--steps", steps, "--script", script};
    ctx.out << "karvo note";
    for (const std::string& a : args) ctx.out << " " << TerminalPath(a);
    ctx.out << "\n";
    if (RunInDemo(ctx, args) != 0) return 1;
    for (const char* name : {"jchiseki.png", "outdlgt_first.png", "outdlgt_bun.png", "outdlgt_gou.png"})
        ctx.out << "dialog picture: " << TerminalPath((out / name).string()) << "\n";
    return 0;
}

// The land note's tool cells on a copy of the sample binder: the tab
// "座標・外部" pictured with its tool names, the SIMA import run with the
// add-on answering 2, the real-estate report written through its cell, and a
// part search; the report's files are named.
int DemoTools(Context& ctx) {
    const fs::path out = ctx.root / "landtools";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\TOOLSDEMO";
    for (const Command& c : Commands())
        if (std::string(c.name) == "binder" && c.run(ctx, {"new", binderDir}) != 0) return 1;
    // The report goes to C:\OUT, a folder the file chooser would offer.
    fs::create_directories(win::MapPath("C:\\OUT"), ec);
    for (const char* file : {"C:\\OUT\\report.ini", "C:\\OUT\\report.txt"}) fs::remove(win::MapPath(file), ec);
    const std::string sampleSteps(reinterpret_cast<const char*>(kLandToolSteps), kLandToolStepsSize);
    const std::string steps = (out / "steps.txt").string();
    {
        // The sample steps with a picture of the tab before its first cell runs.
        std::ofstream s(steps, std::ios::binary | std::ios::trunc);
        std::istringstream lines(sampleSteps);
        bool pictured = false;
        for (std::string line; std::getline(lines, line);) {
            s << line << "\n";
            if (!pictured && line.rfind("tab ", 0) == 0) {
                s << "png " << (out / "coordinates.png").string() << "\n";
                pictured = true;
            }
        }
        if (!s) return 1;
    }
    const std::string script = (out / "script.txt").string();
    {
        std::ofstream s(script, std::ios::binary | std::ios::trunc);
        s.write(reinterpret_cast<const char*>(kLandReportScript), static_cast<std::streamsize>(kLandReportScriptSize));
        if (!s) return 1;
    }
    const std::vector<std::string> args = {"16", "--binder", binderDir, "--steps", steps, "--script", script};
    ctx.out << "karvo note";
    for (const std::string& a : args) ctx.out << " " << TerminalPath(a);
    ctx.out << "\n";
    if (Run(ctx, args) != 0) return 1;
    ctx.out << "tab picture: " << TerminalPath((out / "coordinates.png").string()) << "\n";
    for (const char* file : {"C:\\OUT\\report.ini", "C:\\OUT\\report.txt"}) {
        if (!fs::exists(win::MapPath(file))) {
            ctx.err << "karvo demo: the report file " << file << " was not written\n";
            return 1;
        }
        ctx.out << "report file: " << TerminalPath(win::MapPath(file).string()) << "\n";
    }
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("note", karvo::kUsage,
              "open a note module's window on a binder as the host does and run user steps", karvo::Run)
KARVO_DEMO_STEP(217,
                "land note: opened on a copy of the sample binder, its tabs, the sketch with three parts and "
                "the attribute pane pictured, a parcel picked in the sketch, a memo drawn and stored",
                karvo::Demo)
KARVO_DEMO_STEP(
    218,
    "land legal-table output: the area rounding set to one decimal, then case 分合筆 with two split pages "
    "and one merge page on a copy of the sample binder",
    karvo::DemoLegal)
KARVO_DEMO_STEP(216,
                "land tool cells: SIMA import and the real-estate report run from their cells of the coordinate "
                "tab, a part search, on a copy of the sample binder",
                karvo::DemoTools)
KARVO_DEMO_STEP(
    219,
    "divided-building note: the units sheet pictured, the legal cell run to a ZMD file that zmd show prints",
    karvo::DemoUnitNote)
KARVO_DEMO_STEP(
    224,
    "ordinary-building note: the buildings sheet pictured, the legal cell run to HouseReg; divided-building note: two marked units drawn in one batch run",
    karvo::DemoHouseNote)
