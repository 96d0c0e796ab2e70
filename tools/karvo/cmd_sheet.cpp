// `karvo sheet KIND --binder DIR ...` shows one sheet source of the note
// framework (programs, parts, parcels, documents, templates) or the attribute
// pane in a plain framework note of the host on a binder: it prints the
// list's title and rows, marks rows, deletes under the scripted answers,
// prints the list on the host's printer and writes pictures. The demo step
// deletes a part of a copy of the sample binder through the part-delete
// dialog. `karvo init` writes the default form-template lists.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "binder/model.h"
#include "binderdata.h"
#include "command.h"
#include "formtemplates.h"
#include "gdi/dib.h"
#include "hostenv/control.h"
#include "jobinfo.h"
#include "notefw/attrwin.h"
#include "notefw/note.h"
#include "notefw/printsheet.h"
#include "notefw/sheetdata.h"
#include "notefw/sheets.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "partmenus.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/user.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// The usage text printed on every argument error of the sheet command, and the same text
// registered with the command at the foot of the file.
constexpr const char* kUsage =
    "sheet programs|parts|parcels|documents|templates|attributes --binder DIR [--menu N] [--mark ROWS] "
    "[--delete] "
    "[--print PNG] [--script FILE] [--png FILE]";

// Parsed command line. ParseOptions requires kind and binder. Each other string stays empty when
// its option is absent, and menu stays -1 so that MakeShown picks the kind's own default menu.
struct Options {
    std::string kind, binder, print, script, png;
    int menu = -1;
    // A mark without a column gets column 0. ParseMarks appends, so repeated --mark options add to
    // the same list.
    std::vector<CELL> marks;  // ROW or ROW:COL, separated by commas
    // Set by --delete. The deletion is sent to the shown sheet as a Delete key press rather than
    // done directly.
    bool remove = false;
};

// What a kind shows: its source, the sheet (a mark sheet or not), the layout
// and how the note prepares the source before it shows it.
struct Shown {
    // Owned through destroy, which RunSheet calls only after the note is deleted. It stays null
    // for the attribute pane, for which no Shown is filled.
    TSheetData* source = nullptr;
    // Picks the mark sheet over the menu sheet in ChangeSheet and in RunSheet, and only such kinds
    // accept --mark.
    bool marks = false;
    // Index into the layouts handed to CreateSheets: MakeShown uses 0 for programs, 1 for parts, 3
    // for parcels, 4 for documents and 5 for templates.
    int layout = 0;
    // Called each time the tab is shown, before the source is handed to the sheet, so that a menu
    // index or refresh applies to the rows the sheet reads.
    std::function<void()> prepare;
    std::function<void()> destroy;
};

// A note of the framework with nothing of its own: one tab showing the run's
// sheet (or the attribute pane), refreshed after a deletion as every note is.
class TPlainNote : public TNote {
public:
    // The note keeps a reference to shown, so the Shown must outlive the note. RunSheet deletes
    // the note inside its block, before shown goes out of scope.
    TPlainNote(owl::TWindow* parent, owl::TModule* module, Shown& shown, bool pane)
        : TNote(parent, 1, module), shown_(shown), pane_(pane) {
        Attr.W = 960;
        Attr.H = 700;
    }
    // Filled in CreateSheets: both sheets for a list, or only Pane for the attribute pane, so the
    // pointers not used there stay null.
    TMenuSheet* MenuSheet = nullptr;
    TMarkSheet* MarkSheet = nullptr;
    TAttrWin* Pane = nullptr;

    // The note gets no menu.
    HMENU LoadNoteMenu(bool) override { return nullptr; }
    // Adds a single tab whose target is 99 for the pane, 1 for a mark sheet or 0 for a menu sheet.
    // Both sheets are built hidden over the same rectangle, and ChangeSheet later shows only the
    // one that shown selects.
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override {
        TMenuTab tab;
        tab.SetText(pane_ ? "属性" : "一覧", 0, TMenuTab::Normal, RGB(0xC0, 0xC0, 0xC0));
        tab.SetTarget(pane_ ? 99 : (shown_.marks ? 1 : 0), 0);
        strip->Add(tab);
        const owl::TRect r = NoteDraw->GetSheetRect();
        if (pane_) {
            Pane = new TAttrWin(this, r.left, r.top, r.right, r.bottom, 1);
            // Kept hidden until ChangeSheet shows it.
            Pane->Attr.Style &= ~WS_VISIBLE;
            Pane->Create();
            return;
        }
        MenuSheet = new TMenuSheet(this, r, layouts, shown_.layout, nullptr);
        MarkSheet = new TMarkSheet(this, r, layouts, shown_.layout, nullptr);
        MenuSheet->Attr.Style &= ~WS_VISIBLE;
        MarkSheet->Attr.Style &= ~WS_VISIBLE;
        MenuSheet->Create();
        MarkSheet->Create();
    }
    // The tab arguments are ignored because the note has only one tab.
    void ChangeSheet(TMenuTab&, TMenuTab&) override {
        if (pane_) {
            Pane->Show(SW_SHOW);
            return;
        }
        // Prepare runs before SetSheetData so the sheet reads the chosen menu index or the
        // refreshed rows.
        if (shown_.prepare) shown_.prepare();
        if (shown_.marks) {
            MarkSheet->SetSheetData(shown_.source);
            Sheet = MarkSheet;
        } else {
            MenuSheet->SetSheetData(shown_.source);
            Sheet = MenuSheet;
        }
        Sheet->Show(SW_SHOW);
        Sheet->Invalidate(true);
        // The note's part count follows the row count the source has after preparing.
        SetPartCount(shown_.source->GetRowCount());
    }
    // No ini file name is given for this note.
    bool GetIniFileName(char[260]) override { return false; }

private:
    Shown& shown_;
    bool pane_;
};

// Converts CP932 text from the host to UTF-8 for the terminal. Titles, cells, labels and dialog
// texts all go through it.
std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }

// Wraps a typed source in a Shown. prepare captures the source pointer and the typed callback, and
// destroy deletes the source, so destroy must be called exactly once for each source made.
template <typename T>
Shown Own(T* source, bool marks, int layout, std::function<void(T&)> prepare) {
    Shown s;
    s.source = source;
    s.marks = marks;
    s.layout = layout;
    s.prepare = [source, prepare] {
        if (prepare) prepare(*source);
    };
    s.destroy = [source] { delete source; };
    return s;
}

// Maps the kind word to a new source, sheet type and layout. An unknown kind, including
// "attributes", returns false and leaves out untouched. A negative --menu falls back to the kind's
// default: for example, parts without --menu get SHEETMENU_ALLPARTS, while --menu 3 sets MenuIndex
// 3.
bool MakeShown(const Options& o, Shown& out) {
    if (o.kind == "programs") {
        // Programs use a menu sheet with menu 0 by default. The index is cast to WORD, so 65536
        // becomes 0.
        out = Own<TSheetData_StdProgram>(
            new TSheetData_StdProgram, false, 0,
            [m = o.menu](TSheetData_StdProgram& s) { s.MenuIndex = static_cast<WORD>(m < 0 ? 0 : m); });
    } else if (o.kind == "parts") {
        out =
            Own<TSheetData_PartData>(new TSheetData_PartData, true, 1, [m = o.menu](TSheetData_PartData& s) {
                s.MenuIndex = static_cast<WORD>(m < 0 ? SHEETMENU_ALLPARTS : m);
            });
    } else if (o.kind == "parcels") {
        // Parcels ignore --menu, and their source is refreshed each time it is shown.
        out =
            Own<TSheetData_KaData>(new TSheetData_KaData, true, 3, [](TSheetData_KaData& s) { s.Refresh(); });
    } else if (o.kind == "documents") {
        out = Own<TSheetData_Flman>(new TSheetData_Flman, true, 4, [m = o.menu](TSheetData_Flman& s) {
            s.SetMenuIndex(m < 0 ? SHEETMENU_DRAWINGS : m);
        });
    } else if (o.kind == "templates") {
        out = Own<TSheetData_Olvik>(new TSheetData_Olvik, false, 5, [m = o.menu](TSheetData_Olvik& s) {
            s.SetMenuIndex(m < 0 ? SHEETMENU_APPLICATIONS : m);
        });
    } else {
        return false;
    }
    return true;
}

// Prints each row column by column. A column covers the logical columns from span[0] to span[1],
// and their nonempty texts are joined with spaces: a span {2,3} holding A and B prints " | A B". A
// null title is reported as not printable.
void PrintList(Context& ctx, TSheetData& s) {
    const char* title = s.GetTitle();
    ctx.out << "title: " << (title ? U(title) : std::string("(none: not printable)")) << "\n";
    const int rows = s.GetRowCount();
    ctx.out << "rows: " << rows << "\n";
    char text[SHEETDATA_TEXTSIZE];
    for (int row = 0; row < rows; ++row) {
        ctx.out << "  " << row << ":";
        for (int col = 0; col < s.GetColCount(); ++col) {
            short span[2];
            s.GetColSpan(col, span);
            std::string cell;
            for (int lc = span[0]; lc <= span[1]; ++lc) {
                // Cleared before each call so that a cell the source leaves unwritten prints as
                // empty rather than repeating the previous text.
                text[0] = '\0';
                CELL c{static_cast<int16_t>(row), static_cast<int16_t>(lc)};
                s.GetCellText(&c, text, sizeof text);
                if (text[0]) cell += (cell.empty() ? "" : " ") + U(text);
            }
            ctx.out << " | " << cell;
        }
        ctx.out << "\n";
    }
}

// Parses comma-separated ROW or ROW:COL items, each from 0 to 32767 so it fits the int16 CELL. "3"
// gives row 3, column 0, and "1:2" gives row 1, column 2. An empty or bad item fails the whole
// list, although items parsed before it stay in out. Returns false when out ends up empty.
bool ParseMarks(const std::string& text, std::vector<CELL>& out) {
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t colon = item.find(':');
        char* end = nullptr;
        const long row = std::strtol(item.c_str(), &end, 10);
        if (end == item.c_str() || row < 0 || row > 32767) return false;
        long col = 0;
        if (colon != std::string::npos) {
            col = std::strtol(item.c_str() + colon + 1, &end, 10);
            // *end must be the terminator, so trailing text after the column is refused.
            if (col < 0 || col > 32767 || *end) return false;
        } else if (*end) {
            return false;
        }
        out.push_back(CELL{static_cast<int16_t>(row), static_cast<int16_t>(col)});
    }
    return !out.empty();
}

// Returns 0, or 2 after printing a message. The first argument not starting with "--" becomes the
// kind, and any further such argument is a usage error. --binder is turned into its Windows form
// and the file options into Linux paths. --menu uses atoi, so a non-number becomes 0.
int ParseOptions(Context& ctx, const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A value option given as the last argument has no value, so it falls through to the usage
        // error.
        const bool value = i + 1 < args.size();
        if (a == "--binder" && value) {
            o.binder = WindowsForm(args[++i]);
        } else if (a == "--menu" && value) {
            o.menu = std::atoi(args[++i].c_str());
        } else if (a == "--mark" && value) {
            if (!ParseMarks(args[++i], o.marks)) {
                ctx.err << "karvo sheet: --mark ROW[:COL],...\n";
                return 2;
            }
        } else if (a == "--delete") {
            o.remove = true;
        } else if (a == "--print" && value) {
            o.print = LinuxPathArgument(args[++i]);
        } else if (a == "--script" && value) {
            o.script = LinuxPathArgument(args[++i]);
        } else if (a == "--png" && value) {
            o.png = LinuxPathArgument(args[++i]);
        } else if (o.kind.empty() && a.rfind("--", 0) != 0) {
            o.kind = a;
        } else {
            ctx.err << "usage: karvo " << kUsage << "\n";
            return 2;
        }
    }
    if (o.kind.empty() || o.binder.empty()) {
        ctx.err << "usage: karvo " << kUsage << "\n";
        return 2;
    }
    return 0;
}

// Prints each message box the scripted user answered, with its answer, then each interaction the
// script did not cover.
void ReportUser(Context& ctx) {
    for (const auto& b : owl::ScriptedUser().MessageBoxes())
        ctx.out << "message [" << U(b.caption) << "] " << U(b.text) << " -> " << b.answer << "\n";
    for (const std::string& u : owl::ScriptedUser().Unexpected()) ctx.out << "unscripted: " << u << "\n";
}

// The order of steps matters. The scripted user is reset and loaded before any window exists, the
// binder is opened before the note reads sources, and the printer is installed before printing.
// Teardown runs in reverse: the note goes inside the application block, then the printer is unset,
// the source deleted and the binder closed. Returns 0, 1 for file or binder failures, or 2 for
// usage errors.
int RunSheet(Context& ctx, const Options& o) {
    // Reset clears what an earlier run in the same process left, as happens across the demo's four
    // steps.
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    if (!o.script.empty()) {
        std::string error;
        if (!owl::ScriptedUser().LoadScript(o.script, &error)) {
            ctx.err << "karvo sheet: " << TerminalPath(o.script) << ": " << TerminalMessage(error, o.script)
                    << "\n";
            return 2;
        }
    }
    std::string error;
    TBCooNs* bd = binder::OpenHostBinder(o.binder, &error);
    if (!bd) {
        ctx.err << "karvo sheet: " << TerminalMessage(error, o.binder) << "\n";
        return 1;
    }
    XMENUSETUPTBL(bd);
    const bool pane = o.kind == "attributes";
    Shown shown;
    // The attribute pane needs no source, so shown stays empty and its destroy is unset.
    if (!pane && !MakeShown(o, shown)) {
        ctx.err << "usage: karvo " << kUsage << "\n";
        // Every return after the binder opens closes it first.
        binder::CloseOpenBinder();
        return 2;
    }
    TPrinterX printer;
    hostenv::SetPrinter(&printer);
    int rc = 0;
    {
        owl::TApplication app("KARVO");
        auto* frame = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame->Attr.W = 1000;
        frame->Attr.H = 760;
        app.SetMainWindow(frame);
        frame->Create();
        hostenv::SetMainWindow(frame->GetHandle());
        owl::TModule module("KarvoSheet", false);
        auto* note = new TPlainNote(frame, &module, shown, pane);
        note->Create();
        // Handles pending window messages before the pane or list is read.
        owl::PumpMessages();
        if (pane) {
            ctx.out << "attribute pane:\n";
            // An empty value prints as "...".
            for (const auto& box : note->Pane->Boxes)
                ctx.out << "  " << U(box->Label) << ": " << (box->Value[0] ? U(box->Value) : "...") << "\n";
        } else {
            PrintList(ctx, *shown.source);
            // The shown sheet, reached through its TMSheet base.
            TMSheet* sheet = shown.marks ? static_cast<TMSheet*>(note->MarkSheet) : note->MenuSheet;
            if (!o.marks.empty()) {
                // Marks on a menu-sheet kind set status 2, which also skips the deletion and
                // printing below.
                if (!shown.marks) {
                    ctx.err << "karvo sheet: a " << o.kind << " sheet has no marks\n";
                    rc = 2;
                } else {
                    // ToggleMark is called once for each given cell in order, and the cursor then
                    // moves to the last one.
                    for (const CELL& c : o.marks) note->MarkSheet->ToggleMark(c);
                    sheet->MoveCellTo(o.marks.back(), true, true);
                    ctx.out << "marked: " << note->MarkSheet->GetMarkCnt() << "\n";
                }
            }
            if (rc == 0 && o.remove) {
                sheet->SetFocus();
                // The deletion goes through the sheet's Delete key handling, so its dialogs are
                // answered by the script. The pump lets them run.
                sheet->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
                owl::PumpMessages();
                // A failed save sets status 1 but still prints the list after deletion.
                if (!bd->Save()) {
                    ctx.err << "karvo sheet: the binder cannot be written back\n";
                    rc = 1;
                }
                ctx.out << "after deletion:\n";
                PrintList(ctx, *shown.source);
            }
            if (rc == 0 && !o.print.empty()) {
                PrintSheet(dynamic_cast<TPrintSheet*>(sheet), note);
                // Pages collect in printer.Pages. The first goes to the given path and each later
                // one gets ".N.png" appended: out.png, then out.png.2.png, then out.png.3.png.
                for (size_t i = 0; i < printer.Pages.size(); ++i) {
                    const std::string path =
                        i == 0 ? o.print : o.print + "." + std::to_string(i + 1) + ".png";
                    if (!gdi::WritePng(printer.Pages[i], path, &error)) {
                        ctx.err << "karvo sheet: " << error << "\n";
                        rc = 1;
                    } else {
                        ctx.out << "printed page " << i + 1 << ": " << TerminalPath(path) << "\n";
                    }
                }
                // Printing no pages is reported but is not an error.
                if (printer.Pages.empty()) ctx.out << "nothing printed\n";
            }
        }
        // Taken for either kind, after a pump so the window shows any marks or deletion.
        if (rc == 0 && !o.png.empty()) {
            owl::PumpMessages();
            if (!owl::WriteWindowPng(note->GetHandle(), o.png, &error)) {
                ctx.err << "karvo sheet: " << error << "\n";
                rc = 1;
            } else {
                ctx.out << "note picture: " << TerminalPath(o.png) << "\n";
            }
        }
        // Reported whatever rc is.
        ReportUser(ctx);
        // Destroy removes the window before delete frees the object, and the host's main window
        // handle is cleared before the frame's application ends.
        note->Destroy();
        delete note;
        hostenv::SetMainWindow(nullptr);
    }
    hostenv::SetPrinter(nullptr);
    // The source is freed only now, after the note that referred to it is gone.
    if (shown.destroy) shown.destroy();
    binder::CloseOpenBinder();
    return rc;
}

// Entry point of the command, which Demo also calls once for each step.
int Run(Context& ctx, const std::vector<std::string>& args) {
    Options o;
    if (int rc = ParseOptions(ctx, args, o)) return rc;
    return RunSheet(ctx, o);
}

// Demo: on a copy of the sample binder, the program list in a menu sheet,
// the parcels in a mark sheet with two marks, the attribute pane, and a part
// deleted through the part-delete dialog, then the part list printed.
int Demo(Context& ctx) {
    // All pictures and the script go under the run root's sheets folder. A creation error is
    // ignored here.
    const fs::path out = ctx.root / "sheets";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string binderDir = "C:\\BINDERS\\SHEETDEMO";
    // Creates the binder at binderDir through the registered binder command's "new", and a nonzero
    // result stops the demo with 1.
    for (const Command& c : Commands())
        if (std::string(c.name) == "binder" && c.run(ctx, {"new", binderDir}) != 0) return 1;
    // The commission record the attribute pane shows (land attributes).
    TBinderAttrData attrs(binderDir.c_str());
    // Attribute numbers paired with texts. Each is set by its number, and the record is saved
    // before any step runs.
    const std::pair<int, const char*> record[] = {{10, "R-2026-0115"},
                                                  {40, "見本不動産株式会社"},
                                                  {11, "2026/01/15"},
                                                  {126, "2026/01/18"},
                                                  {100, "見本町一丁目1番1"},
                                                  {102, "見本太郎"},
                                                  {115, "03-0000-0000"},
                                                  {114, "見本市見本町一丁目2番3号"},
                                                  {118, "土地分筆登記及び地積更正登記"},
                                                  {120, "測量花子"},
                                                  {125, "境界立会い済み"}};
    for (const auto& [no, text] : record) attrs.SetString(no, text);
    if (!attrs.Save()) return 1;
    // The script saves the part-delete dialog's picture and presses its button 6, then answers OK
    // to the message box captioned with the print-sheet text.
    const std::string script = (out / "delete.script").string();
    {
        std::ofstream s(script, std::ios::binary | std::ios::trunc);
        s << "# the part-delete dialog: its picture, then YES\n"
          << "dialog | DELPARTDLG | png " << (out / "delete_dialog.png").string() << " | press 6\n"
          << "msgbox | answer=OK | caption=" << U("シートの印刷") << "\n";
        // Checked inside the block so a failed write is seen while the stream is still open.
        if (!s) return 1;
    }
    // Steps run in order against the same binder. Only the parts step uses the script, and it
    // marks row 1, deletes, prints and takes the note picture.
    struct Step {
        std::vector<std::string> args;
    } steps[] = {
        {{"programs", "--binder", binderDir, "--png", (out / "programs.png").string()}},
        {{"parcels", "--binder", binderDir, "--mark", "0:0,1:0", "--png", (out / "parcels.png").string()}},
        {{"attributes", "--binder", binderDir, "--png", (out / "attributes.png").string()}},
        {{"parts", "--binder", binderDir, "--mark", "1", "--delete", "--script", script, "--print",
          (out / "printed_parts.png").string(), "--png", (out / "parts_after_delete.png").string()}},
    };
    // Each command line is echoed with terminal paths, and the first failing step ends the demo
    // with 1.
    for (const Step& step : steps) {
        ctx.out << "karvo sheet";
        for (const std::string& a : step.args) ctx.out << " " << TerminalPath(a);
        ctx.out << "\n";
        if (Run(ctx, step.args) != 0) return 1;
    }
    ctx.out << "pictures of the sheets, the attribute pane, the part-delete dialog and the printed list: "
            << TerminalPath(out.string()) << "\n";
    return 0;
}

// Writes the default form-template lists into the folder the host gives for XS_PATH_REGSINI, and
// returns 1 when writing fails.
int InitTemplates(Context&) {
    return formtemplates::WriteDefaults(hostenv::FolderPath(XS_PATH_REGSINI)) ? 0 : 1;
}

}  // namespace
}  // namespace karvo

// Registers the sheet command, the demo step under number 215 and the init step under number 30.
KARVO_COMMAND("sheet", karvo::kUsage,
              "show a note sheet source on a binder: its list, marks, deletion, printing and picture",
              karvo::Run)
KARVO_DEMO_STEP(215, "note sheets: lists, a part deleted through the part-delete dialog, a printed list",
                karvo::Demo)
KARVO_INIT_STEP(30, "default form-template lists", karvo::InitTemplates)
