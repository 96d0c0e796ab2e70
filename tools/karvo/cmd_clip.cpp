// `karvo clip copy|paste|todem|look` runs the clipboard commands of ClipCmd on
// a sample drawing as the host's editor does, the cursor and the questions
// answered by script: copy copies the sample's area (the metafile is also
// written as clip.emf), paste pastes it into a second drawing as an image,
// todem converts that image back into drawing elements, look writes the
// copied picture as clip.png. Pasting also writes the edit bar as it shows
// over the message bar (editbar.png). Each action runs the ones before it first,
// since the clipboard lives in the process.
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
#include "hostenv/hostenv.h"
#include "owl/dialog.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/clipboard.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace karvo {
namespace {

using Entry = int (*)(CMDINF*);

struct Session {
    TPswMBWindow bar;
    std::unique_ptr<ZUMEN> z = ZUMEN::Make();
    GCSR cursor;
    CMDSETTINGS settings;
    CMDINF inf;
    explicit Session(const std::string& image_dir) {
        z->GetXPSW()->SetMBWindow(&bar);
        DEM& dem = *z->GetDEM();
        dem.SetGroupRange(0, 99, 100, 50);
        dem.ImageDir() = image_dir;
        dem.Cur().page = 1;
        cursor.zumen = z.get();
        inf.zumen = z.get();
        inf.cursor = &cursor;
        inf.settings = &settings;
    }
    int Run(Entry e, uint16_t fn) {
        inf.fn = fn;
        return e(&inf);
    }
};

void SampleElements(DEM& dem) {
    const uint16_t b = dem.AppendBlk(1);
    dem.Append(b, LN(10, 10, 110, 10));
    dem.Append(b, LN(110, 10, 110, 70));
    POLY p;
    for (const PT& q : {PT(20, 20), PT(60, 20), PT(40, 50)}) p.Add(q);
    dem.AppendPolygon(b, p);
    dem.AppendCrcl(b, CRCL(PT(85, 45), 15));
}

int RunClipActions(Context& ctx, const std::vector<std::string>& args);

// The clipboard lives in this process only: what the run left there goes with it.
int RunClip(Context& ctx, const std::vector<std::string>& args) {
    const int rc = RunClipActions(ctx, args);
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    return rc;
}

int RunClipActions(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() < 1 ||
        (args[0] != "copy" && args[0] != "paste" && args[0] != "todem" && args[0] != "look")) {
        ctx.err << "usage: karvo clip copy|paste|todem|look [--out DIR]\n";
        return 2;
    }
    const std::string action = args[0];
    std::filesystem::path out = ctx.root / "clip-out";
    if (args.size() == 3 && args[1] == "--out") out = LinuxPathArgument(args[2]);
    std::error_code ec;
    std::filesystem::create_directories(out / "images", ec);
    win::Module lib("ClipCmd");
    auto entry = lib.function<Entry>("CMDENTRY");
    if (!entry) {
        ctx.err << "karvo clip: the plug-in \"ClipCmd\" (or its CMDENTRY) is missing from "
                << win::ModuleFolder().string() << "\n";
        return 1;
    }
    const std::string images = win::UnmapPath(std::filesystem::absolute(out / "images"));
    Session first(images);
    SampleElements(*first.z->GetDEM());

    // copy: command 2 over the sample's area, no file copy
    first.cursor.ScriptBox(RECTX(0, 0, 120, 80));
    owl::ScriptedUser().AnswerMessageBox(1, {}, "指定された領域をコピーしますか？");
    owl::ScriptedUser().AnswerMessageBox(2, {}, "同時にファイル保管も行いますか？");
    first.Run(entry, 2);
    std::string bytes;
    if (OpenClipboard(nullptr)) {
        if (auto emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE))) {
            bytes.resize(GetEnhMetaFileBits(emf, 0, nullptr));
            GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
        }
        CloseClipboard();
    }
    if (bytes.empty()) {
        ctx.err << "karvo clip: nothing was copied to the clipboard\n";
        return 1;
    }
    if (!win::WriteFileAtomic(win::UnmapPath(std::filesystem::absolute(out / "clip.emf")), bytes)) {
        ctx.err << "karvo clip: cannot write " << TerminalPath((out / "clip.emf").string()) << "\n";
        return 1;
    }
    ctx.out << "== copied drawing\n" << sjis::ToUtf8(DumpDrawing(*first.z));
    ctx.out << "clip copy: " << bytes.size() << " bytes on the clipboard, written to "
            << TerminalPath((out / "clip.emf").string()) << "\n";

    if (action == "look") {
        HENHMETAFILE emf =
            SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
        ENHMETAHEADER h{};
        GetEnhMetaFileHeader(emf, sizeof h, &h);
        const int w = std::max<LONG>(1, h.rclBounds.right + 2),
                  hgt = std::max<LONG>(1, h.rclBounds.bottom + 2);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(dc, w, hgt);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT all{0, 0, w, hgt};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EnumEnhMetaFile(
            dc, emf,
            [](HDC d, HANDLETABLE* t, const ENHMETARECORD* r, int n, LPARAM) {
                PlayEnhMetaFileRecord(d, t, r, static_cast<UINT>(n));
                return 1;
            },
            nullptr, nullptr);  // at its own size: the canvas holds its bounds
        std::string error;
        const gdi::Raster* px = gdi::DcPixels(dc);
        const bool ok = px && gdi::WritePng(*px, (out / "clip.png").string(), &error);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        DeleteEnhMetaFile(emf);
        if (!ok) {
            ctx.err << "karvo clip: cannot write " << TerminalPath((out / "clip.png").string()) << ": "
                    << error << "\n";
            return 1;
        }
        ctx.out << "clip look: picture written to " << TerminalPath((out / "clip.png").string()) << "\n";
    }
    if (action == "copy") return 0;

    // paste: command 3 into a second drawing, centred on (200, 150)
    // While the point is asked, the edit bar over the message bar is written
    // as it shows; the size is left as it came.
    Session second(images);
    second.cursor.ScriptPoint(PT(200, 150));
    const std::filesystem::path bar_png = out / "editbar.png";
    owl::ScriptedUser().AnswerDialog("EditBar", {owl::Do([bar_png](owl::TDialog& d) {
                                         if (owl::TWindow* bar = d.Parent())
                                             owl::WriteWindowPng(bar->GetHandle(), bar_png.string());
                                     })});
    second.Run(entry, 3);
    if (std::filesystem::is_regular_file(bar_png))
        ctx.out << "clip paste: edit bar written to " << TerminalPath(bar_png.string()) << "\n";
    const uint16_t image_block = static_cast<uint16_t>(second.z->GetDEM()->BlockCount());
    if (action == "look") {
        // command 5 on the pasted image: the record viewer, written as it shows
        second.cursor.ScriptPick({{1, image_block, DEMELMNO(image_block, 0)}});
        const std::filesystem::path png = out / "viewer.png";
        owl::ScriptedUser().AnswerDialog("MetaRecDlg",
                                         {owl::Do([png](owl::TDialog& d) {
                                              owl::RenderWindow(d.GetHandle());  // fills the list
                                              owl::WriteWindowPng(d.GetHandle(), png.string());
                                          }),
                                          owl::Press(IDOK)});
        second.Run(entry, 5);
        ctx.out << "clip look: record viewer written to " << TerminalPath(png.string()) << "\n";
        return std::filesystem::is_regular_file(png) ? 0 : 1;
    }
    if (action == "todem") {
        second.cursor.ScriptPick({{1, image_block, DEMELMNO(image_block, 0)}});
        owl::ScriptedUser().AnswerMessageBox(6, {}, "元データを削除しますか？");
        second.Run(entry, 4);
    }
    ctx.out << "== second drawing after " << action << "\n" << sjis::ToUtf8(DumpDrawing(*second.z));
    ctx.out << "clip " << action << ": " << second.z->GetDEM()->UndoSteps() << " undo step(s); image folder "
            << TerminalPath((out / "images").string()) << "\n";
    return 0;
}

int DemoClip(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    return RunClip(ctx, {"todem"});
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND(
    "clip", "clip copy|paste|todem|look [--out DIR]",
    "copy a sample drawing's area through ClipCmd, paste it into a second drawing as an image, convert "
    "it back into elements, or write the copied picture as PNG; dump the drawings",
    karvo::RunClip)
KARVO_DEMO_STEP(830, "clip", karvo::DemoClip)
