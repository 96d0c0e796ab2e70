// `karvo ptattr` and `karvo ptattr2` run the coordinate-annotation plug-ins on
// a sample drawing with stored survey points, as the host's editor does: the
// cursor answers with the points given on the command line, the dialogs are
// answered by script (a PNG of each is written as it shows), the element dump
// is printed and the drawing with its annotations is written as a PNG.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cmdcursor/cmdinf.h"
#include "command.h"
#include "drawing/zumen.h"
#include "gdi/dc.h"
#include "gdi/dib.h"
#include "owl/dialog.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace karvo {
namespace {

using Entry = int (*)(CMDINF*);

// Paper is 1:1000 of the survey plane, survey X north: paper x = Y - 1990,
// paper y = X - 990 (millimetres). The picture shows paper 0-100 x 0-80 mm.
const MTRX kToPaper(0, 1, 1, 0, -1990, -990);
// At 10 pixels per paper millimetre, the 1000 x 800 bitmap covers 100 x 80 mm of paper.
constexpr double kPixelsPerMm = 10.0;
constexpr int kWidth = 1000, kHeight = 800;

// number is the stored point number, x the survey X (north), y the survey Y and z the height.
struct SamplePoint {
    uint16_t number;
    double x, y, z;
    const char* name;
};
// Point 1 (X 1005, Y 2005) falls at paper (2005 - 1990, 1005 - 990) = (15, 15) mm, which is pixel
// (150, 650). Point 5 has an empty name, and point 12 leaves a gap in the numbering.
const SamplePoint kPoints[] = {
    {1, 1005.0, 2005.0, 12.345, "T1"},   {2, 1015.5, 2035.25, 13.1, "T2"},
    {3, 1032.0, 2018.0, 11.75, "境界1"}, {4, 1046.75, 2052.5, 10.0, "境界2"},
    {5, 1060.0, 2075.0, 9.5, ""},        {12, 1020.0, 2062.0, 8.25, "BM"},
};

// The drawing is given the address of bar, and callers declare bar before z so that it is still
// alive when z is used. Every sample point is stored in the drawing's point table before the
// transforms are set.
std::unique_ptr<ZUMEN> SampleDrawing(TPswMBWindow& bar) {
    auto z = ZUMEN::Make(2);
    for (const SamplePoint& p : kPoints) z->GetSHDB()->Zahyou().Set(p.number, p.x, p.y, p.z, p.name);
    z->GetXPSW()->SetCoordToPaper(kToPaper);
    z->GetXPSW()->SetMBWindow(&bar);
    // Screen pixels of the page window: paper scaled, y downwards.
    MTRX screen = kToPaper;
    // Scales paper millimetres by kPixelsPerMm, flips y and shifts it down by kHeight, the same
    // mapping Pixel applies to the picture.
    screen *= MTRX(kPixelsPerMm, 0, 0, -kPixelsPerMm, 0, kHeight);
    z->GetXPSW()->SetCoordToScreen(screen);
    return z;
}

// Truncates toward zero. Paper y grows upwards and pixel y downwards, so paper (15, 15) becomes
// (150, 650).
POINT Pixel(const PT& paper) {
    return {static_cast<LONG>(paper.x * kPixelsPerMm), static_cast<LONG>(kHeight - paper.y * kPixelsPerMm)};
}

// The drawing as the page shows it: stored points as small crosses, texts of
// the annotation blocks at their base points, plot marks as circles. PtAttr's
// elements are in survey coordinates, PtAttr2's on the paper.
bool WriteDrawingPng(const ZUMEN& z, bool on_paper, const std::filesystem::path& file, std::string& error) {
    // Every GDI object made here is selected out and deleted after the pixels are written, whether
    // or not the PNG succeeds.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old_bmp = SelectObject(dc, bmp);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(120, 120, 120));
    HPEN red = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, grey);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Each stored point gets a grey cross about 7 pixels across at its paper position, whatever
    // the annotation elements hold.
    for (const SamplePoint& p : kPoints) {
        const POINT q = Pixel(kToPaper.Apply(PT(p.x, p.y)));
        MoveToEx(dc, q.x - 3, q.y, nullptr);
        LineTo(dc, q.x + 4, q.y);
        MoveToEx(dc, q.x, q.y - 3, nullptr);
        LineTo(dc, q.x, q.y + 4);
    }
    SelectObject(dc, red);
    // The text height is the DEM's current measure size in millimetres times 10. The height is
    // negative because CreateFont then treats it as the character height, so 2.5 mm becomes 25
    // pixels.
    const int text_px = static_cast<int>(z.GetDEM()->CurMeas().Size() * kPixelsPerMm);
    HFONT font =
        CreateFont(-text_px, 0, 0, 0, FW_NORMAL, FALSE, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 160));
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    const DEM& dem = *z.GetDEM();
    // Blocks are numbered from 1 through BlockCount. Deleted blocks and elements, and elements
    // with no points, are skipped. Only each element's first point is drawn.
    for (uint16_t b = 1; b <= dem.BlockCount(); ++b) {
        const DEMBLOCK* blk = dem.Block(b);
        if (!blk || blk->deleted) continue;
        for (const DEMELM& e : blk->elems) {
            if (e.deleted || e.pts.empty()) continue;
            // PtAttr2's points are already on paper; PtAttr's are survey coordinates that go
            // through kToPaper first.
            const POINT q = Pixel(on_paper ? e.pts[0] : kToPaper.Apply(e.pts[0]));
            if (!e.Text().empty()) {
                TextOut(dc, q.x, q.y, e.Text().c_str(), static_cast<int>(e.Text().size()));
            } else {
                // An element without text is a plot mark, drawn as a circle whose diameter is its
                // size in millimetres, for example 2 mm as a 20-pixel circle.
                const int r = static_cast<int>(e.size * kPixelsPerMm / 2);
                Ellipse(dc, q.x - r, q.y - r, q.x + r + 1, q.y + r + 1);
            }
        }
    }
    // The pixels are read while the bitmap is still selected. ok is false when the DC has no
    // raster or the PNG write fails.
    const gdi::Raster* pixels = gdi::DcPixels(dc);
    const bool ok = pixels && gdi::WritePng(*pixels, file.string(), &error);
    SelectObject(dc, old_font);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_bmp);
    DeleteObject(font);
    DeleteObject(grey);
    DeleteObject(red);
    DeleteObject(bmp);
    DeleteDC(dc);
    return ok;
}

// A dialog step that writes the dialog as it shows into `folder`.
owl::DialogStep Snapshot(const std::filesystem::path& folder, const std::string& name) {
    return owl::Do([folder, name](owl::TDialog& d) {
        std::string error;
        owl::WriteWindowPng(d.GetHandle(), (folder / (name + ".png")).string(), &error);
    });
}

// Reassigns the caller's lib, so the returned entry is usable only while that module object lives.
// Returns null, after a message, when the plug-in or its CMDENTRY is missing.
Entry LoadEntry(Context& ctx, win::Module& lib, const char* name) {
    lib = win::Module(name);
    auto e = lib.function<Entry>("CMDENTRY");
    if (!e)
        ctx.err << "karvo: the plug-in \"" << name << "\" (or its CMDENTRY) is missing from "
                << win::ModuleFolder().string() << "\n";
    return e;
}

// Removes only the first "--out DIR" pair. A trailing "--out" with no value stays in args and
// later fails the usage check.
std::filesystem::path OutFolder(Context& ctx, std::vector<std::string>& args, const char* def) {
    std::filesystem::path out = ctx.root / def;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--out") {
            out = LinuxPathArgument(args[i + 1]);
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    return out;
}

// Removes only the first occurrence of the flag.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == flag) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

// Every argument from `from` onwards must parse completely as a number, and empty strings are
// refused. Values are appended to out, so a `from` past the end gives true with nothing added.
bool Numbers(const std::vector<std::string>& args, size_t from, std::vector<double>& out) {
    for (size_t i = from; i < args.size(); ++i) {
        char* end = nullptr;
        const double v = std::strtod(args[i].c_str(), &end);
        if (!end || *end || args[i].empty()) return false;
        out.push_back(v);
    }
    return true;
}

// Prints the element dump, writes drawing.png and reports the DEM's undo steps. Only a failed PNG
// gives 1.
int Finish(Context& ctx, const ZUMEN& z, bool paper, const std::filesystem::path& out, const char* what) {
    ctx.out << sjis::ToUtf8(DumpDrawing(z));
    std::string error;
    const std::filesystem::path png = out / "drawing.png";
    if (!WriteDrawingPng(z, paper, png, error)) {
        ctx.err << "karvo " << what << ": cannot write " << TerminalPath(png.string()) << ": " << error
                << "\n";
        return 1;
    }
    ctx.out << what << ": " << z.GetDEM()->UndoSteps() << " undo step(s); drawing and dialogs written to "
            << TerminalPath(out.string()) << "\n";
    return 0;
}

// "all" selects button 122, "one" with an even, non-zero count of numbers selects 120, and "area"
// with exactly four numbers selects 120's neighbour 121. Anything else prints the usage and
// returns 2.
int RunPtAttr(Context& ctx, const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    const std::filesystem::path out = OutFolder(ctx, args, "ptattr-out");
    const bool cancel = TakeFlag(args, "--cancel");
    std::vector<double> v;
    int button = 0;
    if (args.size() == 1 && args[0] == "all") button = 122;
    if (!args.empty() && args[0] == "one" && Numbers(args, 1, v) && v.size() >= 2 && v.size() % 2 == 0)
        button = 120;
    if (args.size() == 5 && args[0] == "area" && Numbers(args, 1, v)) button = 121;
    if (!button) {
        ctx.err << "usage: karvo ptattr one X Y [X Y ...] | area X1 Y1 X2 Y2 | all  [--cancel] [--out DIR]\n"
                   "       (X, Y on the paper in millimetres)\n";
        return 2;
    }
    win::Module lib;
    Entry entry = LoadEntry(ctx, lib, "PtAttr");
    if (!entry) return 1;
    TPswMBWindow bar;
    auto z = SampleDrawing(bar);
    GCSR cursor;
    cursor.zumen = z.get();
    // Each X Y pair becomes one scripted cursor pick, so "one 10 20 30 40" queues the points (10,
    // 20) and (30, 40).
    if (button == 120)
        for (size_t i = 0; i + 1 < v.size(); i += 2) cursor.ScriptPoint(PT(v[i], v[i + 1]));
    if (button == 121) cursor.ScriptBox(RECTX(v[0], v[1], v[2], v[3]));
    owl::ScriptedUser().AnswerDialog("SelectFuncDlg", {Snapshot(out, "SelectFuncDlg"), owl::Press(button)});
    // SetAttrDlg is answered once per picked point for "one" and once for the other buttons. The
    // two-point example above queues two answers.
    const int runs = button == 120 ? static_cast<int>(v.size() / 2) : 1;
    for (int i = 0; i < runs; ++i)
        owl::ScriptedUser().AnswerDialog("SetAttrDlg",
                                         {Snapshot(out, "SetAttrDlg"), owl::Press(cancel ? IDCANCEL : IDOK)});
    // fn is 0 and the plug-in's return value is not used; the result is judged only from the
    // drawing in Finish.
    CMDINF inf;
    inf.zumen = z.get();
    inf.cursor = &cursor;
    inf.fn = 0;
    entry(&inf);
    return Finish(ctx, *z, false, out, "ptattr");
}

// Every argument left after "--confirm VALUE" and "--out DIR" are removed must be a number, in X Y
// pairs. A confirm value other than yes or no is a usage error.
int RunPtAttr2(Context& ctx, const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    const std::filesystem::path out = OutFolder(ctx, args, "ptattr2-out");
    std::string confirm;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--confirm") {
            confirm = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    std::vector<double> v;
    if (!Numbers(args, 0, v) || v.empty() || v.size() % 2 != 0 ||
        (!confirm.empty() && confirm != "yes" && confirm != "no")) {
        ctx.err << "usage: karvo ptattr2 [--confirm yes|no] [--out DIR] X Y [X Y ...]  (paper millimetres)\n";
        return 2;
    }
    win::Module lib;
    Entry entry = LoadEntry(ctx, lib, "PtAttr2");
    if (!entry) return 1;
    TPswMBWindow bar;
    auto z = SampleDrawing(bar);
    GCSR cursor;
    cursor.zumen = z.get();
    for (size_t i = 0; i + 1 < v.size(); i += 2) cursor.ScriptPoint(PT(v[i], v[i + 1]));
    // Joken always gets control 405 checked, and gets 404 checked as well when a confirm value was
    // given, before OK is pressed.
    std::vector<owl::DialogStep> joken = {Snapshot(out, "JokenDlg"), owl::Check(405, true)};
    if (!confirm.empty()) joken.push_back(owl::Check(404, true));
    joken.push_back(owl::Press(IDOK));
    owl::ScriptedUser().AnswerDialog("Joken", joken);
    // Kakunin is answered once per picked point, with 6 (IDYES) or 7 (IDNO), and only when confirm
    // was given.
    if (!confirm.empty())
        owl::ScriptedUser().AnswerDialog("Kakunin",
                                         {Snapshot(out, "KakuninDlg"), owl::Press(confirm == "yes" ? 6 : 7)},
                                         static_cast<int>(v.size() / 2));
    CMDINF inf;
    inf.zumen = z.get();
    inf.cursor = &cursor;
    inf.fn = 0;
    entry(&inf);
    return Finish(ctx, *z, true, out, "ptattr2");
}

// The demo annotates all stored points through button 122.
int DemoPtAttr(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    return RunPtAttr(ctx, {"all"});
}

// Two picks, at paper (40.25, 30.5) and (75, 62), each confirmed with Yes.
int DemoPtAttr2(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    return RunPtAttr2(ctx, {"--confirm", "yes", "40.25", "30.5", "75", "62"});
}

}  // namespace
}  // namespace karvo

// Both commands are registered with their usage lines, and both demo steps reuse the same runners.
KARVO_COMMAND("ptattr", "ptattr one X Y [X Y ...] | area X1 Y1 X2 Y2 | all [--cancel] [--out DIR]",
              "annotate the stored points of a sample drawing through PtAttr (scripted cursor and dialogs); "
              "dump the elements, write PNGs of the drawing and the dialogs",
              karvo::RunPtAttr)
KARVO_COMMAND(
    "ptattr2", "ptattr2 [--confirm yes|no] [--out DIR] X Y [X Y ...]",
    "draw the coordinates of picked places of a sample drawing through PtAttr2 (scripted cursor and "
    "dialogs); dump the elements, write PNGs of the drawing and the dialogs",
    karvo::RunPtAttr2)
KARVO_DEMO_STEP(820, "ptattr", karvo::DemoPtAttr)
KARVO_DEMO_STEP(821, "ptattr2", karvo::DemoPtAttr2)
