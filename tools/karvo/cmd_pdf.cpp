// `karvo pdf name|settings|print` uses the PDF helper PdfOut as the host and
// the notes do: the next PDF name of a document kind from the binder's
// settings, the settings dialog (answered by the script, else its default
// button), and a sample page printed into a PDF through the distiller. The
// init step registers the stand-in distiller program and its printer in the
// host root; the demo step makes a name and prints the page under it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "hostenv/control.h"
#include "owl/gdiobjects.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"
#include "win/winspool.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// The usage text RunPdf prints after any parse failure or unknown action; KARVO_COMMAND also
// registers it as the command's synopsis.
constexpr const char* kUsage =
    "pdf name --binder DIR --kind K --doc NAME | pdf settings [--binder DIR] --kind K | "
    "pdf print OUT.pdf [--paper LENGTHxWIDTH]";
// InitDistiller looks for this key in the root's registry.ini, ignoring case, and appends it as a
// section when it is absent, with the installed program path as its default value.
constexpr const char* kDistillerKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe";

// The whole file as bytes. A file that cannot be opened reads as an empty string, so on a first
// run with no registry.ini the distiller key is always appended.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Installs the distiller program beside karvo (with its version information)
// into the root's program folder as AcroDist.exe and registers it under the
// distiller's key with its printer, where the root has none of them yet.
int InitDistiller(Context& ctx) {
    // The program is copied only when the root has no AcroDist.exe yet and the built file exists,
    // so an installed program is never replaced. Copy errors are ignored through ec.
    const fs::path built = ProgramFolderOfKarvo() / "karvo-distiller";
    const fs::path program = win::ProgramFolder() / "AcroDist.exe";
    std::error_code ec;
    if (!fs::exists(program, ec) && fs::is_regular_file(built, ec)) {
        fs::create_directories(program.parent_path(), ec);
        fs::copy_file(built, program, ec);
        // The version file is the program's full name plus ".version", so karvo-distiller.version
        // is copied to AcroDist.exe.version.
        fs::path version = built;
        version += ".version";
        fs::path installed = program;
        installed += ".version";
        fs::copy_file(version, installed, ec);
    }
    const fs::path registry = ctx.root / "registry.ini";
    const std::string text = ReadAll(registry);
    // Both sides are upper-cased, so a key already written in another case is found and not
    // appended a second time. Append mode keeps the sections already in the file.
    if (sjis::Find(sjis::UpperAscii(text), sjis::UpperAscii(kDistillerKey)) == std::string::npos) {
        std::ofstream out(registry, std::ios::binary | std::ios::app);
        out << "\r\n; The distiller (ghostscript behind a window of class \"Distiller\").\r\n["
            << kDistillerKey << "]\r\n@=" << program.string() << "\r\n";
        if (!out) return 1;
    }
    // printers.ini is written only when it is missing, so an existing printer list is left as it
    // is, even when it has no distiller printer.
    const fs::path printers = ctx.root / "printers.ini";
    if (!fs::exists(printers, ec)) {
        std::ofstream out(printers, std::ios::binary);
        out << "; Local printers: one section per printer (driver, port; see win/winspool.h).\r\n"
               "[Acrobat Distiller]\r\ndriver=AdobePS Acrobat Distiller\r\nport=C:\\*.pdf\r\n";
        if (!out) return 1;
    }
    return 0;
}

// action is the first argument and out the first positional one. length and width are in tenths of
// a millimetre, so the default 2970 x 2100 is an A4 page of 297 by 210 mm.
struct Options {
    std::string action, binder, doc, out;
    int kind = 1;
    unsigned length = 2970, width = 2100;
};

// Returns false on empty arguments, an unknown flag, a flag with no value or a second positional
// argument. A --kind that is not a number becomes 0 through atoi.
bool Parse(const std::vector<std::string>& args, Options& o, std::ostream& err) {
    if (args.empty()) return false;
    o.action = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument and moves i past it, so the loop resumes after the value.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--binder") {
            if (!value(o.binder)) return false;
        } else if (a == "--doc") {
            if (!value(v)) return false;
            o.doc = v;
        } else if (a == "--kind") {
            if (!value(v)) return false;
            o.kind = std::atoi(v.c_str());
        } else if (a == "--paper") {
            // "4200x2970" gives length 4200 and width 2970. Zero, anything above 32767 or fewer
            // than two numbers is refused, which also keeps both values within the unsigned short
            // that Print passes on.
            if (!value(v) || std::sscanf(v.c_str(), "%ux%u", &o.length, &o.width) != 2 || o.length == 0 ||
                o.width == 0 || o.length > 32767 || o.width > 32767) {
                err << "karvo pdf: --paper takes LENGTHxWIDTH in tenths of a millimetre\n";
                return false;
            }
        } else if (o.out.empty() && a[0] != '-') {
            o.out = a;
        } else {
            return false;
        }
    }
    return true;
}

// The binder is opened first so that PdfOut builds the name from that binder's settings. Codes 0
// and -1 count as success (exit 0) and any other code gives 3. made receives the buffer in both
// success cases, even when it is empty.
int Name(Context& ctx, const Options& o, std::string* made = nullptr) {
    hostenv::SetOpenBinder(o.binder, nullptr);
    win::Module pdf("PdfOut");
    auto getName = pdf.function<int (*)(char*, const char*, unsigned char)>("GETPDFNAME");
    if (!getName) {
        ctx.err << "karvo pdf: the module PdfOut or its export GETPDFNAME is missing\n";
        return 1;
    }
    // The buffer starts empty, so a call that writes no name is printed as "" and returned as "".
    char out[260] = "";
    const int code = getName(out, o.doc.c_str(), static_cast<unsigned char>(o.kind));
    ctx.out << "GETPDFNAME(kind " << o.kind << ", \"" << sjis::ToUtf8(o.doc) << "\") = " << code << "  \""
            << sjis::ToUtf8(out) << "\"\n";
    if (made) *made = out;
    return code == 0 || code == -1 ? 0 : 3;
}

// The binder folder is created first (when one is given) so the dialog has a place for its
// settings. The dialog's answers come from the scripted user. GETPDFINFO is reported only when
// PdfOut exports it, and then the message boxes recorded so far are listed.
int Settings(Context& ctx, const Options& o) {
    std::error_code ec;
    if (!o.binder.empty()) fs::create_directories(win::MapPath(o.binder), ec);
    hostenv::SetOpenBinder(o.binder, nullptr);
    win::Module pdf("PdfOut");
    auto dialog = pdf.function<int (*)(unsigned char, void*)>("PDFINFODLG");
    if (!dialog) {
        ctx.err << "karvo pdf: the module PdfOut or its export PDFINFODLG is missing\n";
        return 1;
    }
    const int r = dialog(static_cast<unsigned char>(o.kind), nullptr);
    ctx.out << "PDFINFODLG(kind " << o.kind << ") = " << r << "\n";
    auto info = pdf.function<int (*)(unsigned char)>("GETPDFINFO");
    if (info)
        ctx.out << "GETPDFINFO(kind " << o.kind << ") = " << info(static_cast<unsigned char>(o.kind)) << "\n";
    for (const owl::MessageBoxRecord& box : owl::ScriptedUser().MessageBoxes())
        ctx.out << "  message [" << sjis::ToUtf8(box.caption) << "] " << sjis::ToUtf8(box.text) << "\n";
    return 0;
}

// The sample page: a frame, lines, a circle, ASCII and Japanese text.
void DrawSample(HDC h, int w, int hgt) {
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(h, pen);
    HGDIOBJ oldBrush = ::SelectObject(h, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(h, 40, 40, w - 40, hgt - 40);
    ::MoveToEx(h, 40, 160, nullptr);
    ::LineTo(h, w - 40, 160);
    ::MoveToEx(h, 40, hgt / 2 + 260, nullptr);
    ::LineTo(h, w - 40, hgt / 2 - 260);
    ::Ellipse(h, w / 2 - 200, hgt / 2 - 200, w / 2 + 200, hgt / 2 + 200);
    ::SelectObject(h, oldBrush);
    ::SelectObject(h, old);
    ::DeleteObject(pen);
    // The ASCII line sits between the frame's top edge at 40 and the ruled line at 160. The
    // Japanese line is below that rule, and its length is counted in bytes.
    const char* ascii = "KARVO sample page";
    ::TextOut(h, 80, 90, ascii, static_cast<int>(std::strlen(ascii)));
    const std::string japanese = "地積測量図 見本";
    ::TextOut(h, 80, 200, japanese.c_str(), static_cast<int>(japanese.size()));
}

// Returns 2 without an output path. A path already in Windows form is passed as it is; any other
// path is made absolute and normalised.
int Print(Context& ctx, const Options& o) {
    if (o.out.empty()) return 2;
    win::AdoptStartFolder();
    const std::string out = win::IsWindowsForm(o.out) ? o.out : fs::absolute(o.out).lexically_normal().string();
    win::Module pdf("PdfOut");
    auto start =
        pdf.function<int (*)(const char*, unsigned short, unsigned short, DEVMODE**, owl::TPrintDC**)>(
            "DISTILLER_START");
    auto end =
        pdf.function<int (*)(int, int, const char*, const char*, DEVMODE*, owl::TPrintDC*)>("DISTILLER_END");
    if (!start || !end) {
        ctx.err << "karvo pdf: the module PdfOut or its distiller exports are missing\n";
        return 1;
    }
    DEVMODE* dm = nullptr;
    owl::TPrintDC* dc = nullptr;
    // The first argument is null. The paper size goes in, and on success the call fills dm and dc,
    // which are used only after it returns 0.
    const int started =
        start(nullptr, static_cast<unsigned short>(o.length), static_cast<unsigned short>(o.width), &dm, &dc);
    ctx.out << "DISTILLER_START(paper " << o.length << " x " << o.width << ") = " << started << "\n";
    if (started != 0) return 3;
    const HDC h = dc->GetHDC();
    dc->StartDoc("KARVO sample page");
    dc->StartPage();
    DrawSample(h, ::GetDeviceCaps(h, HORZRES), ::GetDeviceCaps(h, VERTRES));
    dc->EndPage();
    dc->EndDoc();
    // Both the job and the page are finished before DISTILLER_END receives the output name
    // together with the DEVMODE and DC that DISTILLER_START handed out.
    const int ended = end(1, 0, out.c_str(), nullptr, dm, dc);
    ctx.out << "DISTILLER_END = " << ended << "\n";
    for (const owl::MessageBoxRecord& box : owl::ScriptedUser().MessageBoxes())
        ctx.out << "  message [" << sjis::ToUtf8(box.caption) << "] " << sjis::ToUtf8(box.text) << "\n";
    std::error_code ec;
    // Success needs both a 0 from DISTILLER_END and the mapped file existing as a regular file.
    // Either failure gives 3.
    const fs::path file = win::MapPath(out);
    if (ended == 0 && fs::is_regular_file(file, ec)) {
        ctx.out << "  PDF: " << TerminalPath(file.string()) << " (" << fs::file_size(file, ec) << " bytes)\n";
        return 0;
    }
    return 3;
}

// Exit codes: 2 for usage, 1 for a missing module or export, 3 for a failed call. The binder and
// the output path are converted to host form before the action is dispatched.
int RunPdf(Context& ctx, const std::vector<std::string>& args) {
    Options o;
    if (!Parse(args, o, ctx.err)) {
        ctx.err << "usage: karvo " << kUsage << "\n";
        return 2;
    }
    o.binder = SystemPathArgument(o.binder);
    o.out = PathArgument(o.out);
    if (o.action == "name") return Name(ctx, o);
    if (o.action == "settings") return Settings(ctx, o);
    if (o.action == "print") return Print(ctx, o);
    ctx.err << "usage: karvo " << kUsage << "\n";
    return 2;
}

// Opens kind 3 on a fresh binder folder and writes MAKENAME settings into DPDF_K.INI before asking
// for a name, so GETPDFNAME builds the name from them. An empty name ends the demo with 1.
int DemoPdf(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    Options o;
    o.binder = "C:\\BINDERS\\MAISON";
    o.kind = 3;
    o.doc = "地積測量図";
    std::error_code ec;
    fs::create_directories(win::MapPath(o.binder), ec);
    hostenv::SetOpenBinder(o.binder, nullptr);
    const std::string ini = o.binder + "\\DPDF_K.INI";
    ::WritePrivateProfileString("MAKENAME", "CHEK", "1", ini.c_str());
    ::WritePrivateProfileString("MAKENAME", "HOLD", "C:\\PDF\\", ini.c_str());
    ::WritePrivateProfileString("MAKENAME", "HEAD", "$N$-$2C$", ini.c_str());
    std::string name;
    if (Name(ctx, o, &name) != 0 || name.empty()) return 1;
    // A fresh Options, so the print uses the default A4 paper and only the name just made.
    Options p;
    p.out = name;
    // A failed print still returns 0, so the remaining demo steps run on hosts without
    // ghostscript.
    if (Print(ctx, p) != 0) {
        ctx.out << "  no PDF: the distiller job failed (it needs ghostscript, gs; the messages above say more)\n";
        return 0;
    }
    ctx.out << "  printed the sample page into the next PDF name of the divided-building settings\n";
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("pdf", karvo::kUsage,
              "PDF names of a document kind, the PDF settings dialog, a sample page printed into a PDF",
              karvo::RunPdf)
KARVO_INIT_STEP(30, "distiller program and printer", karvo::InitDistiller)
KARVO_DEMO_STEP(330, "PDF helper: a PDF name of the divided-building settings and a page printed into it",
                karvo::DemoPdf)
