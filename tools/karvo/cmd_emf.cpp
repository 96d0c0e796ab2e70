// `karvo emf show FILE` lists the records of an enhanced metafile with their
// sizes and main values; `karvo emf todem FILE` converts it into the elements
// of one block through EmfConv's export EmfConvToDem and dumps the drawing;
// `karvo emf record FILE` records a sample drawing through a metafile DC. The
// demo step records that drawing and converts it. Files read are never changed.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "command.h"
#include "drawing/zumen.h"
#include "win/emf.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace karvo {
namespace {

using ToDemFn = int (*)(DEM*, XPSW*, const char*, unsigned char, const RECTX&);

constexpr const char* kWorkFolder = "C:\\EMF";
constexpr const char* kWorkFile = "C:\\EMF\\TODEM.EMF";
constexpr const char* kDemoFile = "C:\\EMF\\SAMPLE.EMF";

const char* RecordName(DWORD type) {
    switch (type) {
    case EMR_HEADER: return "HEADER";
    case EMR_POLYBEZIER: return "POLYBEZIER";
    case EMR_POLYGON: return "POLYGON";
    case EMR_POLYLINE: return "POLYLINE";
    case EMR_POLYBEZIERTO: return "POLYBEZIERTO";
    case EMR_POLYLINETO: return "POLYLINETO";
    case EMR_POLYPOLYLINE: return "POLYPOLYLINE";
    case EMR_POLYPOLYGON: return "POLYPOLYGON";
    case EMR_SETWINDOWEXTEX: return "SETWINDOWEXTEX";
    case EMR_SETWINDOWORGEX: return "SETWINDOWORGEX";
    case EMR_SETVIEWPORTEXTEX: return "SETVIEWPORTEXTEX";
    case EMR_SETVIEWPORTORGEX: return "SETVIEWPORTORGEX";
    case EMR_EOF: return "EOF";
    case EMR_SETMAPMODE: return "SETMAPMODE";
    case EMR_SETBKMODE: return "SETBKMODE";
    case EMR_SETTEXTALIGN: return "SETTEXTALIGN";
    case EMR_SETTEXTCOLOR: return "SETTEXTCOLOR";
    case EMR_SETBKCOLOR: return "SETBKCOLOR";
    case EMR_SETROP2: return "SETROP2";
    case EMR_SETPIXELV: return "SETPIXELV";
    case EMR_EXCLUDECLIPRECT: return "EXCLUDECLIPRECT";
    case EMR_INTERSECTCLIPRECT: return "INTERSECTCLIPRECT";
    case EMR_MOVETOEX: return "MOVETOEX";
    case EMR_SAVEDC: return "SAVEDC";
    case EMR_RESTOREDC: return "RESTOREDC";
    case EMR_SETWORLDTRANSFORM: return "SETWORLDTRANSFORM";
    case EMR_MODIFYWORLDTRANSFORM: return "MODIFYWORLDTRANSFORM";
    case EMR_SELECTOBJECT: return "SELECTOBJECT";
    case EMR_CREATEPEN: return "CREATEPEN";
    case EMR_CREATEBRUSHINDIRECT: return "CREATEBRUSHINDIRECT";
    case EMR_DELETEOBJECT: return "DELETEOBJECT";
    case EMR_ANGLEARC: return "ANGLEARC";
    case EMR_ELLIPSE: return "ELLIPSE";
    case EMR_RECTANGLE: return "RECTANGLE";
    case EMR_ROUNDRECT: return "ROUNDRECT";
    case EMR_ARC: return "ARC";
    case EMR_CHORD: return "CHORD";
    case EMR_PIE: return "PIE";
    case EMR_LINETO: return "LINETO";
    case EMR_ARCTO: return "ARCTO";
    case EMR_POLYDRAW: return "POLYDRAW";
    case EMR_SETARCDIRECTION: return "SETARCDIRECTION";
    case EMR_EXTCREATEFONTINDIRECTW: return "EXTCREATEFONTINDIRECTW";
    case EMR_EXTTEXTOUTA: return "EXTTEXTOUTA";
    case EMR_EXTTEXTOUTW: return "EXTTEXTOUTW";
    case EMR_POLYBEZIER16: return "POLYBEZIER16";
    case EMR_POLYGON16: return "POLYGON16";
    case EMR_POLYLINE16: return "POLYLINE16";
    case EMR_POLYBEZIERTO16: return "POLYBEZIERTO16";
    case EMR_POLYLINETO16: return "POLYLINETO16";
    case EMR_POLYPOLYLINE16: return "POLYPOLYLINE16";
    case EMR_POLYPOLYGON16: return "POLYPOLYGON16";
    case EMR_POLYDRAW16: return "POLYDRAW16";
    case EMR_EXTCREATEPEN: return "EXTCREATEPEN";
    default: return nullptr;
    }
}

// The first few 32-bit values after the record head, as the listing shows them.
std::string Values(const ENHMETARECORD* r) {
    std::string out;
    const size_t words = std::min<size_t>((r->nSize - 8) / 4, 8);
    for (size_t i = 0; i < words; ++i) {
        int32_t v;
        std::memcpy(&v, reinterpret_cast<const char*>(r) + 8 + i * 4, 4);
        out += (i ? " " : "") + std::to_string(v);
    }
    if ((r->nSize - 8) / 4 > words) out += " ...";
    return out;
}

struct Listing {
    std::ostream* out;
    int index = 0;
};

int ListRecord(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) {
    auto* l = reinterpret_cast<Listing*>(p);
    const char* name = RecordName(r->iType);
    *l->out << l->index++ << " " << (name ? name : ("type " + std::to_string(r->iType)).c_str()) << " size "
            << r->nSize << ": " << Values(r) << "\n";
    return 1;
}

// A Linux file is copied into the host root so that the export can name it as
// the host would; anything else is taken as a Windows path.
std::string WindowsPathOf(Context& ctx, const std::string& file) {
    if (!std::filesystem::is_regular_file(file)) return file;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CreateDirectory(kWorkFolder);
    if (!win::WriteFileAtomic(kWorkFile, bytes)) {
        ctx.err << "karvo emf: cannot write " << kWorkFile << "\n";
        return {};
    }
    return kWorkFile;
}

HENHMETAFILE Open(Context& ctx, const std::string& file) {
    HENHMETAFILE emf = nullptr;
    if (std::filesystem::is_regular_file(file)) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    } else {
        emf = GetEnhMetaFile(file.c_str());
    }
    if (!emf) ctx.err << "karvo emf: " << TerminalPath(file) << " is no readable enhanced metafile\n";
    return emf;
}

int Show(Context& ctx, const std::string& file) {
    HENHMETAFILE emf = Open(ctx, file);
    if (!emf) return 1;
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    ctx.out << TerminalPath(file) << ": " << h.nRecords << " records, " << h.nBytes << " bytes, "
            << h.nHandles << " handles, frame " << h.rclFrame.left << "," << h.rclFrame.top << "-"
            << h.rclFrame.right << "," << h.rclFrame.bottom << " (0.01 mm)\n";
    Listing l{&ctx.out};
    EnumEnhMetaFile(nullptr, emf, ListRecord, &l, nullptr);
    DeleteEnhMetaFile(emf);
    return 0;
}

// Converts into a new drawing; the block number, or -1 when EmfConv is missing.
int ToDem(Context& ctx, const std::string& windows_path, ZUMEN& z) {
    win::Module lib("EmfConv");
    auto fn = lib.function<ToDemFn>("EmfConvToDem");
    if (!fn) {
        ctx.err << "karvo emf: the library \"EmfConv\" (or its export EmfConvToDem) is missing from "
                << win::ModuleFolder().string() << "\n";
        return -1;
    }
    return fn(z.GetDEM(), z.GetXPSW(), windows_path.c_str(), 1, z.GetXPSW()->GetPAreaMax());
}

int RunToDem(Context& ctx, const std::string& file) {
    const std::string path = WindowsPathOf(ctx, file);
    if (path.empty()) return 1;
    auto z = ZUMEN::Make(1);
    const int blk = ToDem(ctx, path, *z);
    if (blk < 0) return 1;
    if (blk == 0xFFFF) {
        ctx.err << "karvo emf: " << TerminalPath(file) << " gave no block (no readable enhanced metafile)\n";
        return 1;
    }
    ctx.out << sjis::ToUtf8(DumpDrawing(*z));
    return 0;
}

// A path the system takes as a Windows path, as the terminal shows it: a
// Linux path (from "/") by the folders it lies in, any other as the system's.
std::string ShownWindowsPath(const std::string& path) {
    return path.rfind('/', 0) == 0 ? TerminalPath(path) : TerminalName(path);
}

// A small drawing recorded through a metafile DC into `windows_path`, as the
// host's copy to a metafile does: a frame, a poly-polyline, a circle, an arc, a
// chord, a text and a rectangle turned by a world transform; 100 x 70 mm.
bool RecordSample(Context& ctx, const std::string& windows_path) {
    const RECT frame{0, 0, 10000, 7000};
    HDC dc = CreateEnhMetaFile(nullptr, windows_path.c_str(), &frame, "KARVO\0sample\0");
    if (!dc) {
        ctx.err << "karvo emf: no metafile DC\n";
        return false;
    }
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, 380, 260);
    const POINT lists[5] = {{40, 220}, {110, 150}, {180, 220}, {220, 220}, {340, 220}};
    const DWORD counts[2] = {3, 2};
    PolyPolyline(dc, lists, counts, 2);
    Ellipse(dc, 250, 60, 330, 140);
    Arc(dc, 40, 40, 120, 120, 120, 80, 40, 80);
    Chord(dc, 140, 40, 220, 120, 220, 80, 140, 80);
    HFONT font = CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ 明朝");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetTextAlign(dc, TA_BASELINE);
    TextOut(dc, 40, 190, "測量図 No.1", 11);
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM turn{0, 1, -1, 0, 360, 150};  // a quarter turn about (360,150)
    SetWorldTransform(dc, &turn);
    Rectangle(dc, 0, 0, 40, 20);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SelectObject(dc, old_font);
    SelectObject(dc, old_brush);
    DeleteObject(font);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    if (!emf) {
        ctx.err << "karvo emf: cannot write " << ShownWindowsPath(windows_path) << "\n";
        return false;
    }
    DeleteEnhMetaFile(emf);
    return true;
}

int RunRecord(Context& ctx, const std::string& windows_path) {
    if (!EnsureHostRoot(ctx) || !RecordSample(ctx, windows_path)) return 1;
    ctx.out << "emf: recorded the sample drawing into " << ShownWindowsPath(windows_path) << " ("
            << TerminalPath(win::MapPath(windows_path).string()) << ")\n";
    return 0;
}

int RunEmf(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() == 2 && (args[0] == "show" || args[0] == "dump")) return Show(ctx, PathArgument(args[1]));
    if (args.size() == 2 && args[0] == "todem") return RunToDem(ctx, PathArgument(args[1]));
    if (args.size() == 2 && args[0] == "record") return RunRecord(ctx, SystemPathArgument(args[1]));
    ctx.err << "usage: karvo emf show FILE | karvo emf todem FILE | karvo emf record WINDOWS-PATH\n";
    return 2;
}

int DemoEmf(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    CreateDirectory(kWorkFolder);
    if (!RecordSample(ctx, kDemoFile)) return 1;
    auto z = ZUMEN::Make(1);
    const int blk = ToDem(ctx, kDemoFile, *z);
    if (blk < 0 || blk == 0xFFFF) return 1;
    ctx.out << "emf: recorded a sample drawing and converted the metafile " << kDemoFile << " (" << win::MapPath(kDemoFile).string()
            << ") into block " << blk << " with " << z->GetDEM()->ElementCount() << " elements\n";
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("emf", "emf show FILE | emf todem FILE | emf record WINDOWS-PATH",
              "list a metafile's records, convert it into drawing elements through EmfConv and dump them, or "
              "record a sample drawing into a metafile",
              karvo::RunEmf)
KARVO_DEMO_STEP(800, "emf", karvo::DemoEmf)
