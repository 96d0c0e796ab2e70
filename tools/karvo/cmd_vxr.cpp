// `karvo vxr read FILE [--dump] [--mode N] [--binder DIR] [--lib L] [--type N]`:
// reads a VXR file into a new drawing through Vxr102's export VXR102READFILE
// (or, with --lib VxrFile or vxrlib, the earlier generations' readers into a
// drawing of type N), as the host does,
// with DIR (default C:\VXR\BINDER) as the open binder that takes its images,
// and prints the result, what the read left out and the drawing (in full with
// --dump); the image question is answered by the --script user; `karvo vxr write OUT
// [--mode N] [--clip]` writes the sample drawing through VXR102WRITEFILE (with
// --lib VxrFile through VxrWriteFile, with --lib vxrlib through VxrWrite,
// --budget BYTES giving each volume a fixed budget);
// `karvo vxr copy IN OUT [--mode N] [--lib L]` reads a VXR file into the
// page of a drawing that holds the host's plot marks and writes it back with
// that page's matrix and paper (with --lib VxrFile or vxrlib through that
// library's reader and writer), its images beside OUT; a copy that would
// leave out a figure, mark or image is not written. The demo steps read the
// bundled sample and write the sample drawing in modes 0 and 2, reading each
// file back. Files read are never changed; OUT is replaced only by a complete
// file. A demo step writes the figures sample through the earlier writers
// and reads each file back through all three readers.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "drawing/layermap.h"
#include "drawing/sample.h"
#include "drawing/transferopts.h"
#include "drawing/zumen.h"
#include "hostenv/control.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

// The bundled sample VXR (generated from vxr/samples/sample.vxr at build time),
// and the version 1.03 sample with its image.
extern const unsigned char kVxrSample[];
extern const size_t kVxrSampleSize;
extern const unsigned char kVxrSample103[];
extern const size_t kVxrSample103Size;
extern const unsigned char kVxrSample103Image[];
extern const size_t kVxrSample103ImageSize;

namespace karvo {
namespace {

namespace fs = std::filesystem;
using ReadFileFn = int (*)(ZUMEN*, unsigned short, PAPERSET*, const char*, int, char*);
using WriteFileFn = int (*)(ZUMEN*, unsigned short, RECTX&, MTRX&, MTRX&, const char*, int, char*);

// The counts VXR102LASTREAD reports (the library's own record, same layout).
struct ReadCounts {
    size_t dropped_points = 0;
    size_t refused_symbols = 0;
    size_t skipped_images = 0;
    size_t truncated_figures = 0;
    size_t non_finite_figures = 0;
    size_t nearest_colour_figures = 0;
    size_t nearest_width_figures = 0;
    size_t unread[5] = {};  // by keyword, in the order of kUnreadWords
    size_t undefined_symbols = 0;
    size_t stopped_by_user = 0;  // 1: the user chose Cancel at the image question
};
// The records Vxr102 does not read, in the order of ReadCounts::unread.
constexpr const char* kUnreadWords[] = {"DOWN", "CLOTH", "POINT", "BIMG", "PIMG"};
using LastReadFn = void (*)(ReadCounts*);
// The counts VXR102LASTWRITE reports (the library's own record, same layout).
struct WriteCounts {
    size_t left_out_figures = 0;
    size_t refused_symbols = 0;
    size_t undefined_references = 0;
};
using LastWriteFn = void (*)(WriteCounts*);

constexpr const char* kUsage =
    "usage: karvo vxr read FILE [--dump] [--mode N] [--binder DIR] [--lib VxrFile|vxrlib] [--type N]\n"
    "       karvo vxr write OUT [--mode N] [--clip] [--lib Vxr102|VxrFile|vxrlib] [--budget BYTES]\n"
    "         (vxrlib writes as VxrWrite does: never clipped)\n"
    "       karvo vxr copy IN OUT [--mode N] [--lib Vxr102|VxrFile|vxrlib]\n";

// The output rectangle of the sample drawing.
const RECTX kOutRect(0, 0, 400, 280);

// Where a write puts a drawing: the output rectangle (the paper) and the
// matrix from drawing to paper coordinates, which the writers take as both
// their output and their paper matrix.
struct OutPage {
    RECTX rect = kOutRect;
    MTRX mtrx;
};

// The current page of `z` as the host writes it: the page window's paper
// area and page matrix, which a read set up from the file's ZUMEN and LAY
// records.
OutPage PageOf(ZUMEN& z) {
    const XPSW* psw = z.GetXPSW();
    return {psw->GetPAreaMax(), psw->PageMtrx()};
}

// The figures of `z` that a write of its current page would leave out:
// those of blocks that lie on another page.
size_t OffPage(ZUMEN& z) {
    const DEM* dem = z.GetDEM();
    const uint16_t page = static_cast<uint16_t>(z.GetXPSW()->Page() + 1);
    size_t n = 0;
    for (size_t i = 1; i <= dem->BlockCount(); ++i) {
        const DEMBLOCK* b = dem->Block(static_cast<uint16_t>(i));
        if (!b || b->deleted || b->undo_deleted || b->referee || b->page == page) continue;
        for (const DEMELM& e : b->elems) n += !e.deleted;
    }
    return n;
}

constexpr const char* kDemoFolder = "C:\\VXR";
constexpr const char* kDemoFile = "C:\\VXR\\SAMPLE.VXR";
constexpr const char* kDemoFile103 = "C:\\VXR\\SAMPLE103.VXR";
constexpr const char* kDemoImage103 = "C:\\VXR\\SAMPLE103.BMP";
constexpr const char* kDemoBinder = "C:\\VXR\\BINDER";

// The folder of the terminal path `file` in the host's form, for image paths
// that join it: "X:\DIR" on a mapped drive, a Linux folder (ending in its
// "/", so that a name joins it in its own form) elsewhere.
std::string HostFolderOf(const std::string& file) {
    std::error_code ec;
    const fs::path folder = fs::absolute(fs::path(file), ec).parent_path();
    const std::string host = win::UnmapPath(folder);
    return win::IsWindowsForm(host) || win::EndsWithSeparator(host) ? host : host + "/";
}

// Reads `windows_path` into a new drawing of type 1; fills `z`, and `counts`
// when given with what the read left out. Images are looked for in
// `image_folder` when given (the folder of the file the user named, whose
// private copy is read), else beside the file read. Returns the export's
// result, or -1 when the library or its export is missing.
int ReadThroughExport(Context& ctx, const std::string& windows_path, int mode, ZUMEN& z, std::string& message,
                      const char* image_folder = nullptr, ReadCounts* counts = nullptr) {
    win::Module lib("Vxr102");
    auto read = lib.function<ReadFileFn>("VXR102READFILE");
    if (read == nullptr) {
        ctx.err << "karvo vxr: the library \"Vxr102\" (or its export VXR102READFILE) is missing from "
                << win::ModuleFolder().string() << "\n";
        return -1;
    }
    // The host names the file through the read conditions; the user's stored
    // path is put back afterwards.
    VXRJKN_READ cond;
    std::string previous = cond.path;
    cond.path = windows_path;
    if (!cond.Save()) {
        ctx.err << "karvo vxr: cannot store the read conditions in " << VXRJKN_READ::StoreFile() << "\n";
        return -1;
    }
    PAPERSET paper{"A3"};
    char msg[256] = {};
    const size_t held = z.GetDEM()->ElementCount();
    int rc = read(&z, 1, &paper, image_folder, mode, msg);
    message = msg;
    cond.path = previous;
    cond.Save();
    if (auto last = lib.function<LastReadFn>("VXR102LASTREAD")) {
        ReadCounts c;
        last(&c);
        if (counts) *counts = c;
        size_t unread = 0;
        std::string which;
        for (size_t k = 0; k < std::size(kUnreadWords); ++k) {
            if (c.unread[k] == 0) continue;
            unread += c.unread[k];
            which += (which.empty() ? " (" : ", ") + std::to_string(c.unread[k]) + " " + kUnreadWords[k];
        }
        if (!which.empty()) which += ")";
        const size_t symbols = c.refused_symbols + c.undefined_symbols;
        if (c.dropped_points || symbols || c.skipped_images || c.truncated_figures || c.non_finite_figures ||
            unread)
            ctx.out << "vxr: left out: " << c.dropped_points
                    << " points of filled areas past the read's bound, " << symbols << " symbol references, "
                    << c.skipped_images << " images, " << c.truncated_figures << " figures cut short, "
                    << c.non_finite_figures << " figures whose numbers are not finite, " << unread
                    << " figures of records this reader does not read" << which << "\n";
        if (c.nearest_colour_figures || c.nearest_width_figures)
            ctx.out << "vxr: nearest in the mapping table: " << c.nearest_colour_figures
                    << " figures take its nearest colour, " << c.nearest_width_figures
                    << " its nearest width (the table lacks the colour or width of their CLRV or WIDTHV)\n";
        // The reader answers 0 for a read the user stopped, as for a whole
        // one: only its counts tell that the rest of the file is missing.
        if (c.stopped_by_user)
            ctx.out
                << "vxr: the read stopped at the user's request (Cancel at the image question): the drawing "
                   "holds the "
                << z.GetDEM()->ElementCount() - held
                << " elements read before it; the rest of the file is not read\n";
    }
    return rc;
}

// Opens `folder` (Windows form) as the binder that takes read images.
bool OpenBinder(Context& ctx, const std::string& folder) {
    std::error_code ec;
    fs::create_directories(win::MapPath(folder), ec);
    if (ec) {
        ctx.err << "karvo vxr: cannot make the binder folder " << TerminalPath(folder) << "\n";
        return false;
    }
    hostenv::SetOpenBinder(folder, nullptr);
    return true;
}

// The complete sample's image, the bundled bitmap, in the demo binder folder,
// which is opened for the run.
bool SampleImage(Context& ctx) {
    if (!OpenBinder(ctx, kDemoBinder)) return false;
    const std::string image(reinterpret_cast<const char*>(kVxrSample103Image), kVxrSample103ImageSize);
    const std::string path = std::string(kDemoBinder) + "\\" + kSampleImage;
    if (!win::WriteFileAtomic(path, image)) {
        ctx.err << "karvo vxr: cannot write " << path << "\n";
        return false;
    }
    return true;
}

// Where the read of the terminal path `file`, from its private copy, looks
// for the images whose own path does not reach them: the file's folder in
// the host's form, which the host's paths reach (a folder the user names is
// adopted, see PathArgument). The reader finds each image there by its
// record's spelling, in another case or under its UTF-8 spelling, and the
// image question names the file the user knows. Empty (beside the private
// copy, where there is none: the read tells the images it left out) for a
// folder that is not adopted, "/".
std::string ImageFolderFor(const std::string& file) {
    const std::string host = HostFolderOf(file);
    std::error_code ec;
    const fs::path folder = fs::absolute(fs::path(file), ec).parent_path();
    return fs::equivalent(win::MapPath(host), folder, ec) ? host : std::string();
}

// Writes `z` to `windows_path` in `mode` through the writer export, with the
// clip switch given; the user's stored write conditions are put back
// afterwards. Returns the export's result, or -1 when the library or its
// export is missing.
int WriteThroughExport(Context& ctx, ZUMEN& z, const std::string& windows_path, int mode, bool clip,
                       std::string& message, const OutPage& page = {}, const char* image_folder = nullptr,
                       size_t* left_out = nullptr) {
    win::Module lib("Vxr102");
    auto write = lib.function<WriteFileFn>("VXR102WRITEFILE");
    if (write == nullptr) {
        ctx.err << "karvo vxr: the library \"Vxr102\" (or its export VXR102WRITEFILE) is missing from "
                << win::ModuleFolder().string() << "\n";
        return -1;
    }
    const VXRJKN_WRITE previous;
    VXRJKN_WRITE cond = previous;
    cond.path = windows_path;
    cond.clip = clip;
    if (!cond.Save()) {
        ctx.err << "karvo vxr: cannot store the write conditions in " << VXRJKN_READ::StoreFile() << "\n";
        return -1;
    }
    RECTX rect = page.rect;
    MTRX out = page.mtrx, paper = page.mtrx;
    char msg[128] = {};  // the longest message is some 50 bytes
    int rc = write(&z, 1, rect, out, paper, image_folder, mode, msg);
    message = msg;
    previous.Save();
    if (auto last = lib.function<LastWriteFn>("VXR102LASTWRITE")) {
        WriteCounts c;
        last(&c);
        if (c.left_out_figures || c.refused_symbols || c.undefined_references)
            ctx.out << "vxr: left out: " << c.left_out_figures << " figures whose numbers are not finite, "
                    << c.refused_symbols << " symbol references that refer to themselves or nest too deep, "
                    << c.undefined_references << " symbol or plot-mark references without a definition\n";
        if (left_out) *left_out = c.left_out_figures + c.refused_symbols + c.undefined_references;
    }
    return rc;
}

// The earlier generations' exports: VxrFile reads the file its read
// conditions name, vxrlib the file it is given.
using VxrReadFileFn = unsigned short (*)(ZUMEN*, unsigned short, PAPERSET*);
using VxrReadFn = unsigned char (*)(XPSW&, DEM&, DEMDRW&, char*, int, PAPERSET*);
using VxrErrorFn = unsigned short (*)();
using VxrWriteFileFn = unsigned short (*)(ZUMEN*, unsigned short, RECTX&, MTRX&, MTRX&);
using VxrSetByteBudgetFn = void (*)(long long);
using VxrWriteFn = unsigned char (*)(XPSW&, DEM&, DEMDRW&, char*, char*,
                                     unsigned char (*)(unsigned short, void*), void*);

// Reads `windows_path` into `z` (a drawing of `type`) through VxrFile or
// vxrlib; the user's stored read conditions are put back afterwards. Returns
// the export's result (0 failed), or -1 when the library or export is missing;
// the library's error code in `code` when asked.
int ReadThroughEarlier(Context& ctx, const std::string& name, const std::string& windows_path, int type,
                       ZUMEN& z, std::string& message, int* code = nullptr) {
    win::Module lib(name);
    const bool file_lib = name == "VxrFile";
    auto read_file = file_lib ? lib.function<VxrReadFileFn>("VxrReadFile") : nullptr;
    auto read = file_lib ? nullptr : lib.function<VxrReadFn>("VxrRead");
    auto error = lib.function<VxrErrorFn>("VxrError");
    if ((read_file == nullptr && read == nullptr) || error == nullptr) {
        ctx.err << "karvo vxr: the library \"" << name << "\" (or its read export) is missing from "
                << win::ModuleFolder().string() << "\n";
        return -1;
    }
    PAPERSET paper{"A3"};
    int rc;
    if (file_lib) {
        const VXRJKN_READ previous;
        VXRJKN_READ cond = previous;
        cond.path = windows_path;
        if (!cond.Save()) {
            ctx.err << "karvo vxr: cannot store the read conditions in " << VXRJKN_READ::StoreFile() << "\n";
            return -1;
        }
        rc = read_file(&z, static_cast<unsigned short>(type), &paper);
        previous.Save();
    } else {
        std::string path = windows_path;
        rc = read(*z.GetXPSW(), *z.GetDEM(), *z.GetDEMDRW(), path.data(), type, &paper);
    }
    const unsigned short e = error();
    message = "VxrError " + std::to_string(e);
    if (code) *code = e;
    return rc;
}

// The blocks and elements a drawing holds.
struct Held {
    size_t blocks = 0, elements = 0;
};
Held HeldBy(const ZUMEN& z) { return {z.GetDEM()->BlockCount(), z.GetDEM()->ElementCount()}; }

// `shown`: what was read, as the terminal shows it; `before`: what the
// drawing held before the read (the host's own definitions), which the
// counts of what was read leave out.
void PrintSummary(Context& ctx, const std::string& shown, int rc, const std::string& message, const ZUMEN& z,
                  const Held& before = {}) {
    const Held now = HeldBy(z);
    auto made = [](size_t n, size_t held) { return n > held ? n - held : 0; };
    ctx.out << shown << ": result " << rc << " (" << sjis::ToUtf8(message) << "), "
            << made(now.blocks, before.blocks) << " blocks, " << made(now.elements, before.elements)
            << " elements, paper " << sjis::ToUtf8(z.GetXPSW()->PaperName()) << "\n";
}

int Read(Context& ctx, const std::vector<std::string>& args) {
    std::string file;
    bool dump = false;
    int mode = 2;
    std::string binder = kDemoBinder;
    std::string library = "Vxr102";
    int type = 1;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--dump") {
            dump = true;
        } else if (args[i] == "--lib" && i + 1 < args.size()) {
            library = args[++i];
            if (library != "Vxr102" && library != "VxrFile" && library != "vxrlib") {
                file.clear();
                break;
            }
        } else if (args[i] == "--type" && i + 1 < args.size()) {
            type = std::atoi(args[++i].c_str());
        } else if (args[i] == "--binder" && i + 1 < args.size()) {
            binder = SystemPathArgument(args[++i]);
        } else if (args[i] == "--mode" && i + 1 < args.size()) {
            mode = std::atoi(args[++i].c_str());
        } else if (file.empty()) {
            file = LinuxPathArgument(args[i]);
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        ctx.err << kUsage;
        return 2;
    }
    // The file is read from a private copy, so a terminal path anywhere works.
    WorkFolder work("vxr");
    std::error_code ec;
    const fs::path copy = work.path / "in.vxr";
    if (work.path.empty() || !fs::is_regular_file(file, ec) || !fs::copy_file(file, copy, ec)) {
        ctx.err << "karvo vxr: cannot read " << TerminalPath(file) << "\n";
        return 1;
    }
    const std::string images = ImageFolderFor(file);
    if (!OpenBinder(ctx, binder)) return 1;
    auto z = ZUMEN::Make(library == "Vxr102" ? 1 : type);
    std::string message;
    if (library != "Vxr102") {
        // The earlier generations answer 0 for a failed read.
        const int rc = ReadThroughEarlier(ctx, library, copy.string(), type, *z, message);
        if (rc < 0) return 1;
        PrintSummary(ctx, TerminalPath(file) + " (" + library + ")", rc, message, *z);
        if (dump) ctx.out << sjis::ToUtf8(DumpDrawing(*z));
        return rc == 0 ? 1 : 0;
    }
    int rc =
        ReadThroughExport(ctx, copy.string(), mode, *z, message, images.empty() ? nullptr : images.c_str());
    if (rc < 0) return 1;
    PrintSummary(ctx, TerminalPath(file), rc, message, *z);
    if (dump) ctx.out << sjis::ToUtf8(DumpDrawing(*z));
    return rc == 0 ? 0 : 1;
}

// Puts the file written in the work folder at the terminal path `out`,
// through a temporary name beside it, so OUT is replaced only whole.
bool Deliver(const fs::path& written, const std::string& out) {
    std::error_code ec;
    const fs::path tmp = out + ".karvo-tmp";
    fs::copy_file(written, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, out, ec);
    if (ec) fs::remove(tmp);
    return !ec;
}

// Counts the records of a written file.
size_t CountLines(const fs::path& file) {
    std::string bytes;
    if (!win::ReadWholeFile(file.string(), bytes)) return 0;
    size_t n = 0;
    for (char c : bytes) n += c == '\n';
    return n;
}

// The options after the fixed arguments: --mode N and, when allowed, --clip.
bool Options(const std::vector<std::string>& args, size_t first, bool allow_clip, int& mode, bool& clip) {
    for (size_t i = first; i < args.size(); ++i) {
        if (args[i] == "--mode" && i + 1 < args.size()) {
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            if (*end != '\0' || v < 0 || v > 100) return false;
            mode = static_cast<int>(v);
        } else if (allow_clip && args[i] == "--clip") {
            clip = true;
        } else {
            return false;
        }
    }
    return true;
}

// The result line of a write through an earlier library: its result, its
// error code and the counts of what it wrote.
std::string EarlierWriteOutcome(int rc, unsigned short error, ZUMEN& z, const fs::path& written) {
    return "result " + std::to_string(rc) + " (VxrError " + std::to_string(error) + "), " +
           std::to_string(z.GetDEM()->ElementCount()) + " elements, " + std::to_string(CountLines(written)) +
           " records";
}

// Tells what became of OUT after a write `how` ("in mode 0", "through
// VxrFile") that gave `outcome` (its result and counts): "written" only when
// OUT holds the file.
void TellWrite(Context& ctx, const std::string& out, bool written, const std::string& how,
               const std::string& outcome) {
    ctx.out << TerminalPath(out)
            << (written ? ": written " + how + ": " : ": not written: the write " + how + " gave ") << outcome
            << "\n";
}

// Whether `entry` is a name under which the writer may put the image named
// `name`: that name (in any case, as a drive folder matches names), or its
// stem cut and numbered ("AERIA~2.BMP"), which the writer takes when another
// file holds the name.
bool NameOfImage(const std::string& entry, const std::string& name) {
    if (sjis::EqualsNoCase(entry, name)) return true;
    const size_t dot = sjis::ReverseFind(name, '.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (entry.size() <= ext.size() || !sjis::EqualsNoCase(entry.substr(entry.size() - ext.size()), ext))
        return false;
    const std::string numbered = entry.substr(0, entry.size() - ext.size());
    const size_t tilde = sjis::ReverseFind(numbered, '~');
    if (tilde == std::string::npos || tilde + 1 == numbered.size() ||
        numbered.find_first_not_of("0123456789", tilde + 1) != std::string::npos)
        return false;
    return sjis::EqualsNoCase(numbered.substr(0, tilde), stem.substr(0, sjis::CutPoint(stem, tilde)));
}

// The image files a write of `z` puts into `folder` (the host's form) beside
// OUT. The writer never replaces a file there: it puts each image under its
// name, or under a numbered name of its form when another file holds that
// name. A write that is not delivered takes its images back: it removes the
// files of those names that were not there before it; any other file stays
// as it is.
class ImagesBesideOut {
public:
    ImagesBesideOut(ZUMEN& z, const std::string& folder) : folder_(win::MapPath(folder)) {
        const DEM* dem = z.GetDEM();
        std::set<std::string> seen;
        for (size_t i = 1; i <= dem->BlockCount(); ++i) {
            const DEMBLOCK* b = dem->Block(static_cast<uint16_t>(i));
            if (!b || b->deleted) continue;
            for (const DEMELM& e : b->elems) {
                if (e.deleted || e.code != ELM_IMAGE) continue;
                const GDBIMAGE& g = e.Image();
                const std::string name(g.name, strnlen(g.name, sizeof g.name));
                if (!name.empty() && seen.insert(win::PathKey(name)).second) names_.push_back(name);
            }
        }
        if (!names_.empty()) before_ = Entries();
    }
    void TakeBack() const {
        if (names_.empty()) return;
        for (const std::string& entry : Entries()) {
            if (before_.count(entry)) continue;
            for (const std::string& name : names_) {
                if (!NameOfImage(entry, name)) continue;
                std::error_code ec;
                fs::remove(folder_ / entry, ec);
                break;
            }
        }
    }

private:
    std::set<std::string> Entries() const {
        std::set<std::string> out;
        std::error_code ec;
        for (fs::directory_iterator it(folder_, ec), last; !ec && it != last; it.increment(ec))
            out.insert(it->path().filename().string());
        return out;
    }
    fs::path folder_;
    std::vector<std::string> names_;
    std::set<std::string> before_;
};

// Writes `z` on `page` into the work folder and delivers it to `out`. With
// `whole_only` (a copy), a file the writer left figures out of is not
// delivered. A file not delivered leaves no image of its own beside OUT.
int WriteTo(Context& ctx, ZUMEN& z, const std::string& out, int mode, bool clip, const OutPage& page = {},
            bool whole_only = false) {
    WorkFolder work("vxr");
    if (work.path.empty()) {
        ctx.err << "karvo vxr: cannot make a work folder\n";
        return 1;
    }
    const fs::path file = work.path / "out.vxr";
    std::string message;
    // Images go straight next to the output, where its PIMG records name them.
    const std::string beside = HostFolderOf(out);
    const ImagesBesideOut images(z, beside);
    size_t left_out = 0;
    const int rc =
        WriteThroughExport(ctx, z, file.string(), mode, clip, message, page, beside.c_str(), &left_out);
    if (rc < 0) {
        images.TakeBack();
        return 1;
    }
    const bool refused = whole_only && left_out > 0;
    const bool delivered = rc == 0 && !refused && Deliver(file, out);
    if (!delivered) images.TakeBack();
    const std::string how = "in mode " + std::to_string(mode) + (clip ? " with clipping" : "");
    const std::string counts = std::to_string(z.GetDEM()->ElementCount()) + " elements, " +
                               std::to_string(CountLines(file)) + " records";
    if (rc == 0 && !refused && !delivered) {
        // The writer's own words would say the file was made normally: it
        // was, in the work folder, but it cannot be put at OUT.
        ctx.out << TerminalPath(out) << ": not written: the file the write " << how << " made (" << counts
                << ") cannot be put there\n";
    } else {
        TellWrite(ctx, out, delivered, how,
                  "result " + std::to_string(rc) + " (" + sjis::ToUtf8(message) + "), " + counts);
    }
    if (delivered) return 0;
    if (refused)
        ctx.err << "karvo vxr: " << TerminalPath(out) << " is not written: the copy would leave out "
                << left_out << " figures\n";
    else if (rc == 0)
        ctx.err << "karvo vxr: cannot write " << TerminalPath(out) << "\n";
    return 1;
}

// Writes `z` on `page` to the terminal path `out` through VxrWriteFile of
// VxrFile, with a fixed byte budget per volume when `budget` is not negative
// (continuation volumes land beside OUT; the next-volume questions go to the
// user). Written to `target` instead when given, the line that tells the
// write's result is left to the caller, in `outcome`, who decides whether
// OUT is written.
int WriteThroughVxrFile(Context& ctx, ZUMEN& z, const std::string& out, bool clip, long long budget,
                        const OutPage& page, const fs::path& target = {}, unsigned short* code = nullptr,
                        std::string* outcome = nullptr) {
    win::Module lib("VxrFile");
    auto write = lib.function<VxrWriteFileFn>("VxrWriteFile");
    auto error = lib.function<VxrErrorFn>("VxrError");
    auto set_budget = lib.function<VxrSetByteBudgetFn>("VxrSetByteBudget");
    if (write == nullptr || error == nullptr || set_budget == nullptr) {
        ctx.err << "karvo vxr: the library \"VxrFile\" (or its write export) is missing from "
                << win::ModuleFolder().string() << "\n";
        return 1;
    }
    std::error_code ec;
    const std::string path = fs::absolute(target.empty() ? fs::path(out) : target, ec).string();
    const VXRJKN_WRITE previous;
    VXRJKN_WRITE cond = previous;
    cond.path = path;
    cond.clip = clip;
    if (!cond.Save()) {
        ctx.err << "karvo vxr: cannot store the write conditions in " << VXRJKN_READ::StoreFile() << "\n";
        return 1;
    }
    RECTX rect = page.rect;
    MTRX page_mtrx = page.mtrx, paper = page.mtrx;
    set_budget(budget);
    const int rc = write(&z, 1, rect, page_mtrx, paper);
    set_budget(-1);
    previous.Save();
    if (code) *code = error();
    const std::string told = EarlierWriteOutcome(rc, error(), z, path);
    if (outcome)
        *outcome = told;
    else
        TellWrite(ctx, out, rc == 1, std::string("through VxrFile") + (clip ? " with clipping" : ""), told);
    return rc == 1 ? 0 : 1;
}

// Writes `z` to the terminal path `out` (or to `target` when given) through
// VxrWrite of vxrlib (the page window's area and page, never clipped), the
// symbol references that `filter` names written as plot marks and every other
// one expanded into its elements, with a fixed byte budget per volume when
// `budget` is not negative. With `outcome`, the line that tells the write's
// result is left to the caller, as for VxrFile.
using VxrFilterFn = unsigned char (*)(unsigned short, void*);
int WriteThroughVxrLib(Context& ctx, ZUMEN& z, const std::string& out, long long budget,
                       const fs::path& target = {}, VxrFilterFn filter = nullptr, void* user = nullptr,
                       unsigned short* code = nullptr, std::string* outcome = nullptr) {
    win::Module lib("vxrlib");
    auto write = lib.function<VxrWriteFn>("VxrWrite");
    auto error = lib.function<VxrErrorFn>("VxrError");
    auto set_budget = lib.function<VxrSetByteBudgetFn>("VxrSetByteBudget");
    if (write == nullptr || error == nullptr || set_budget == nullptr) {
        ctx.err << "karvo vxr: the library \"vxrlib\" (or its write export) is missing from "
                << win::ModuleFolder().string() << "\n";
        return 1;
    }
    std::error_code ec;
    std::string path = fs::absolute(target.empty() ? fs::path(out) : target, ec).string();
    std::string paper_name = z.GetXPSW()->PaperName();
    set_budget(budget);
    const int rc =
        write(*z.GetXPSW(), *z.GetDEM(), *z.GetDEMDRW(), path.data(), paper_name.data(), filter, user);
    set_budget(-1);
    if (code) *code = error();
    const std::string told = EarlierWriteOutcome(rc, error(), z, path);
    if (outcome)
        *outcome = told;
    else
        TellWrite(ctx, out, rc == 1, "through vxrlib", told);
    return rc == 1 ? 0 : 1;
}

// vxrlib's VxrWrite takes the page window's area and matrix itself; VxrFile
// writes on `page`.
int WriteThroughEarlier(Context& ctx, const std::string& library, ZUMEN& z, const std::string& out, bool clip,
                        long long budget, const OutPage& page = {}) {
    return library == "vxrlib" ? WriteThroughVxrLib(ctx, z, out, budget)
                               : WriteThroughVxrFile(ctx, z, out, clip, budget, page);
}

int Write(Context& ctx, const std::vector<std::string>& given) {
    int mode = 2;
    bool clip = false;
    std::string library = "Vxr102";
    long long budget = -1;
    std::vector<std::string> args;
    bool bad = false;
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--lib" && i + 1 < given.size()) {
            library = given[++i];
            bad = bad || (library != "Vxr102" && library != "VxrFile" && library != "vxrlib");
        } else if (given[i] == "--budget" && i + 1 < given.size()) {
            char* end = nullptr;
            budget = std::strtoll(given[++i].c_str(), &end, 10);
            bad = bad || *end != '\0' || budget < 0;
        } else {
            args.push_back(given[i]);
        }
    }
    const bool earlier = library == "VxrFile" || library == "vxrlib";
    // vxrlib writes as VxrWrite does: never clipped.
    if (bad || (budget >= 0 && !earlier) || args.size() < 2 || args[1].empty() || args[1][0] == '-' ||
        !Options(args, 2, true, mode, clip) || (clip && library == "vxrlib")) {
        ctx.err << kUsage;
        return 2;
    }
    args[1] = LinuxPathArgument(args[1]);
    if (!SampleImage(ctx)) return 1;
    auto z = ZUMEN::Make(1);
    BuildSampleDrawing(*z, SampleKind::Complete);
    const int rc = earlier ? WriteThroughEarlier(ctx, library, *z, args[1], clip, budget)
                           : WriteTo(ctx, *z, args[1], mode, clip);
    hostenv::SetOpenBinder("", nullptr);
    return rc;
}

// The plot marks a read through vxrlib placed: the codes of the references
// in its point blocks, which its writer writes as marks again when its
// filter answers the code + 16. `clashes` counts the references whose code a
// symbol reference shares, or that no filter value can carry.
struct VxrLibMarks {
    std::set<uint16_t> codes;
    size_t clashes = 0;
};
VxrLibMarks MarksReadByVxrLib(ZUMEN& z) {
    const DEM* dem = z.GetDEM();
    VxrLibMarks marks;
    std::set<uint16_t> symbols;
    for (size_t i = 1; i <= dem->BlockCount(); ++i) {
        const DEMBLOCK* b = dem->Block(static_cast<uint16_t>(i));
        if (!b || b->deleted || b->referee) continue;
        for (const DEMELM& e : b->elems)
            if (!e.deleted && e.code == ELM_REF) (b->kind == 1 ? marks.codes : symbols).insert(e.refcode);
    }
    for (size_t i = 1; i <= dem->BlockCount(); ++i) {
        const DEMBLOCK* b = dem->Block(static_cast<uint16_t>(i));
        if (!b || b->deleted || b->referee || b->kind != 1) continue;
        for (const DEMELM& e : b->elems)
            if (!e.deleted && e.code == ELM_REF && (symbols.count(e.refcode) || e.refcode + 16 > 255))
                ++marks.clashes;
    }
    return marks;
}

unsigned char VxrLibMarkFilter(unsigned short symbol, void* user) {
    const auto* marks = static_cast<const VxrLibMarks*>(user);
    return marks->codes.count(symbol) && symbol + 16 <= 255 ? static_cast<unsigned char>(symbol + 16) : 0;
}

int Copy(Context& ctx, const std::vector<std::string>& given) {
    int mode = 2;
    bool clip = false;
    std::string library = "Vxr102";
    std::vector<std::string> args;
    bool bad = false;
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--lib" && i + 1 < given.size()) {
            library = given[++i];
            bad = bad || (library != "Vxr102" && library != "VxrFile" && library != "vxrlib");
        } else {
            args.push_back(given[i]);
        }
    }
    if (bad || args.size() < 3 || args[1].empty() || args[2].empty() || args[1][0] == '-' ||
        args[2][0] == '-' || !Options(args, 3, false, mode, clip)) {
        ctx.err << kUsage;
        return 2;
    }
    args[1] = LinuxPathArgument(args[1]);
    args[2] = LinuxPathArgument(args[2]);
    const std::string& out = args[2];
    WorkFolder work("vxr");
    std::error_code ec;
    const fs::path copy = work.path / "in.vxr";
    if (work.path.empty() || !fs::is_regular_file(args[1], ec) || !fs::copy_file(args[1], copy, ec)) {
        ctx.err << "karvo vxr: cannot read " << TerminalPath(args[1]) << "\n";
        return 1;
    }
    // The read finds the images beside the file and copies them into a
    // binder of the copy's own, from which the writer copies them beside OUT.
    const std::string images = ImageFolderFor(args[1]);
    if (!OpenBinder(ctx, win::UnmapPath(work.path / "binder"))) return 1;
    struct CloseBinder {
        ~CloseBinder() { hostenv::SetOpenBinder("", nullptr); }
    } close_binder;
    auto refuse = [&](const std::string& why) {
        ctx.err << "karvo vxr: " << TerminalPath(out) << " is not written: " << why << "\n";
        return 1;
    };
    // Read into the current page, as the host reads, and written again with
    // that page's matrix and paper, so every figure keeps its place.
    auto z = ZUMEN::Make(1);
    z->GetDEM()->Cur().page = static_cast<uint16_t>(z->GetXPSW()->Page() + 1);
    std::string message;
    int rc;
    if (library != "Vxr102") {
        // The host's symbol bank, which the sample the copy starts from was
        // written with: its symbols and plot marks come back as references.
        AddSampleSymbolBank(*z);
        AddHostPlotMarks(*z);
        // Read into the symbol group, whose placed symbols the 1.01 writer
        // writes out again as patterns.
        if (library == "VxrFile") z->GetDEM()->Cur().group = 152;
        // The earlier generations answer 0 for a failed read.
        int code = 0;
        const Held before = HeldBy(*z);
        rc = ReadThroughEarlier(ctx, library, copy.string(), 1, *z, message, &code);
        if (rc < 0) return 1;
        PrintSummary(ctx, TerminalPath(args[1]) + " (" + library + ")", rc, message, *z, before);
        if (rc == 0)
            return refuse(code == 2 ? "the read through " + library + " left figures out (VxrError 2)"
                                    : "the read through " + library + " failed (VxrError " +
                                          std::to_string(code) + ")");
    } else {
        // The host's plot marks: each MARK comes back as a mark of its number.
        AddHostPlotMarks(*z);
        ReadCounts left;
        const Held before = HeldBy(*z);
        rc = ReadThroughExport(ctx, copy.string(), mode, *z, message,
                               images.empty() ? nullptr : images.c_str(), &left);
        if (rc < 0) return 1;
        PrintSummary(ctx, TerminalPath(args[1]), rc, message, *z, before);
        // The reader answers 0 when the user stopped it at the image
        // question: the figures after that image would be missing.
        if (left.stopped_by_user)
            return refuse("the read stopped at the user's request (Cancel at the image question)");
        if (rc == 3) return refuse("the read left figures out (result 3)");
        if (rc != 0) return refuse("the read failed (result " + std::to_string(rc) + ")");
        // An image the read did not find, or the user did not take, would be
        // missing from the copy.
        if (left.skipped_images > 0)
            return refuse("the read left out " + std::to_string(left.skipped_images) + " images");
    }
    // A figure off the page written would be missing from the copy: such a
    // copy is not made.
    if (const size_t off = OffPage(*z)) {
        ctx.out << "vxr: left out: " << off << " figures that lie on another page than the one written\n";
        return refuse("the copy would leave out " + std::to_string(off) + " figures");
    }
    const OutPage page = PageOf(*z);
    if (library == "Vxr102") return WriteTo(ctx, *z, out, mode, false, page, true);
    // The earlier writers write into the work folder; OUT is replaced only by
    // a copy that left nothing out.
    const fs::path written = work.path / "out.vxr";
    unsigned short code = 0;
    std::string outcome;
    int failed;
    if (library == "vxrlib") {
        VxrLibMarks marks = MarksReadByVxrLib(*z);
        if (marks.clashes > 0)
            return refuse(std::to_string(marks.clashes) +
                          " plot marks share their number with a symbol or have no number the writer takes");
        failed = WriteThroughVxrLib(ctx, *z, out, -1, written, VxrLibMarkFilter, &marks, &code, &outcome);
    } else {
        failed = WriteThroughVxrFile(ctx, *z, out, false, -1, page, written, &code, &outcome);
    }
    if (outcome.empty()) return 1;  // the library is missing: already told
    const bool delivered = failed == 0 && code == 0 && Deliver(written, out);
    TellWrite(ctx, out, delivered, "through " + library, outcome);
    if (delivered) return 0;
    if (failed != 0) return 1;
    if (code != 0)
        return refuse("the write through " + library + " left figures out (VxrError " + std::to_string(code) +
                      ")");
    ctx.err << "karvo vxr: cannot write " << TerminalPath(out) << "\n";
    return 1;
}

int RunVxr(Context& ctx, const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "read") return Read(ctx, args);
    if (!args.empty() && args[0] == "write") return Write(ctx, args);
    if (!args.empty() && args[0] == "copy") return Copy(ctx, args);
    ctx.err << kUsage;
    return 2;
}

int DemoVxr(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    CreateDirectory(kDemoFolder);
    std::string bytes(reinterpret_cast<const char*>(kVxrSample), kVxrSampleSize);
    if (!win::WriteFileAtomic(kDemoFile, bytes)) {
        ctx.err << "vxr: cannot write " << kDemoFile << "\n";
        return 1;
    }
    auto z = ZUMEN::Make(1);
    std::string message;
    int rc = ReadThroughExport(ctx, kDemoFile, 2, *z, message);
    if (rc < 0) return 1;
    PrintSummary(
        ctx, std::string("vxr: read the sample ") + kDemoFile + " (" + win::MapPath(kDemoFile).string() + ")",
        rc, message, *z);
    return rc == 0 ? 0 : 1;
}

// Demo: the version 1.03 sample read in mode 0, its image copied into the
// binder folder.
int DemoVxr103(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    CreateDirectory(kDemoFolder);
    const std::string bytes(reinterpret_cast<const char*>(kVxrSample103), kVxrSample103Size);
    const std::string image(reinterpret_cast<const char*>(kVxrSample103Image), kVxrSample103ImageSize);
    if (!win::WriteFileAtomic(kDemoFile103, bytes) || !win::WriteFileAtomic(kDemoImage103, image)) {
        ctx.err << "vxr: cannot write " << kDemoFile103 << "\n";
        return 1;
    }
    if (!OpenBinder(ctx, kDemoBinder)) return 1;
    auto z = ZUMEN::Make(1);
    std::string message;
    const int rc = ReadThroughExport(ctx, kDemoFile103, 0, *z, message);
    if (rc < 0) return 1;
    PrintSummary(ctx, std::string("vxr: read the version 1.03 sample ") + kDemoFile103 + " in mode 0", rc,
                 message, *z);
    size_t images = 0;
    const DEM* dem = z->GetDEM();
    for (size_t i = 1; i <= dem->BlockCount(); ++i)
        if (const DEMBLOCK* b = dem->Block(static_cast<uint16_t>(i)))
            for (const DEMELM& e : b->elems) images += e.code == ELM_IMAGE;
    ctx.out << "vxr: " << images << " images placed, their file in " << kDemoBinder << " ("
            << win::MapPath(kDemoBinder).string() << ")\n";
    hostenv::SetOpenBinder("", nullptr);
    return rc == 0 && images > 0 ? 0 : 1;
}

// Demo: the sample drawing with every element kind written in modes 0 and 2,
// its image copied beside the file, each file read back.
int DemoVxrWrite(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    CreateDirectory(kDemoFolder);
    if (!SampleImage(ctx)) return 1;
    int failed = 0;
    for (int mode : {0, 2}) {
        const std::string file = std::string(kDemoFolder) + "\\WRITE" + std::to_string(mode) + ".VXR";
        auto z = ZUMEN::Make(1);
        BuildSampleDrawing(*z, SampleKind::Complete);
        std::string message;
        int rc = WriteThroughExport(ctx, *z, file, mode, true, message);
        if (rc < 0) return 1;
        ctx.out << "vxr: wrote the sample drawing in mode " << mode << " to " << file << ": result " << rc
                << " (" << sjis::ToUtf8(message) << "), " << z->GetDEM()->ElementCount() << " elements, "
                << CountLines(win::MapPath(file)) << " records\n";
        failed += rc != 0;
        auto back = ZUMEN::Make(1);
        rc = ReadThroughExport(ctx, file, mode, *back, message);
        if (rc < 0) return 1;
        PrintSummary(ctx, "vxr: read it back", rc, message, *back);
        failed += rc != 0;
    }
    std::error_code ec;
    const bool image = fs::exists(win::MapPath(std::string(kDemoFolder) + "\\" + kSampleImage), ec);
    ctx.out << "vxr: the image " << kSampleImage << (image ? " copied beside the files" : " missing") << "\n";
    hostenv::SetOpenBinder("", nullptr);
    return failed || !image ? 1 : 0;
}

// The earlier readers do not read every record of the later files (filled
// areas, images, points, clothoids; the oldest also filled circles) and the
// oldest knows symbols only by its symbol code table: a read of such a file
// answers 0 with error 2 after logging what it left out, which is the whole
// answer the demo shows.
bool TellsWhatTheReaderLeftOut(int code) { return code == 2; }

// Demo: the bundled samples read through the earlier generations' readers,
// VxrFile (VXR 1.01) and vxrlib (the oldest).
int DemoVxrEarlier(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    CreateDirectory(kDemoFolder);
    const std::string sample(reinterpret_cast<const char*>(kVxrSample), kVxrSampleSize);
    const std::string sample103(reinterpret_cast<const char*>(kVxrSample103), kVxrSample103Size);
    if (!win::WriteFileAtomic(kDemoFile, sample) || !win::WriteFileAtomic(kDemoFile103, sample103)) {
        ctx.err << "vxr: cannot write the samples in " << kDemoFolder << "\n";
        return 1;
    }
    int failed = 0;
    for (const char* library : {"VxrFile", "vxrlib"}) {
        for (const char* file : {kDemoFile, kDemoFile103}) {
            auto z = ZUMEN::Make(1);
            std::string message;
            int code = 0;
            const int rc = ReadThroughEarlier(ctx, library, file, 1, *z, message, &code);
            if (rc < 0) return 1;
            PrintSummary(ctx, std::string("vxr: read ") + file + " through " + library, rc, message, *z);
            failed += rc == 0 && !TellsWhatTheReaderLeftOut(code);
        }
    }
    return failed ? 1 : 0;
}

// Demo: the figures sample written through VxrFile (VXR 1.01) and vxrlib (the
// oldest form), each file read back through VxrFile, vxrlib and Vxr102.
int DemoVxrEarlierWrite(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    CreateDirectory(kDemoFolder);
    int failed = 0;
    for (const std::string library : {"VxrFile", "vxrlib"}) {
        const std::string file =
            std::string(kDemoFolder) + (library == "VxrFile" ? "\\WRITE101.VXR" : "\\WRITEOLD.VXR");
        auto z = ZUMEN::Make(1);
        BuildSampleDrawing(*z, SampleKind::Everything);
        ctx.out << "vxr: the figures sample through " << library << ": ";
        if (WriteThroughEarlier(ctx, library, *z, win::MapPath(file).string(), false, -1) != 0) {
            ++failed;
            continue;
        }
        for (const std::string reader : {"VxrFile", "vxrlib", "Vxr102"}) {
            auto back = ZUMEN::Make(1);
            back->GetDEM()->Cur().page = static_cast<uint16_t>(back->GetXPSW()->Page() + 1);
            std::string message;
            const bool vxr102 = reader == "Vxr102";
            int code = 0;
            const int rc = vxr102 ? ReadThroughExport(ctx, file, 2, *back, message)
                                  : ReadThroughEarlier(ctx, reader, file, 1, *back, message, &code);
            if (rc < 0) return 1;
            PrintSummary(ctx, "vxr: " + file + " read back through " + reader, rc, message, *back);
            failed += vxr102 ? rc != 0 : rc == 0 && !TellsWhatTheReaderLeftOut(code);
        }
    }
    return failed ? 1 : 0;
}

// Init: the default SXF mapping files of the writer and the reader in the CAD
// system folder.
int InitVxr(Context& ctx) {
    if (SxfCadInfo::EnsureDefaultFiles()) return 0;
    ctx.err << "karvo: cannot write the default VXR mapping files\n";
    return 1;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND(
    "vxr",
    "vxr read FILE [--dump] [--mode N] [--binder DIR] [--lib VxrFile|vxrlib] [--type N] | write OUT "
    "[--mode N] [--clip] [--lib L] | copy IN OUT [--mode N] [--lib L]",
    "read a VXR exchange file into a new drawing, write the sample drawing, or copy a file through a "
    "drawing, all through Vxr102 (reading also through the earlier VxrFile or vxrlib)",
    karvo::RunVxr)
KARVO_DEMO_STEP(500, "vxr", karvo::DemoVxr)
KARVO_DEMO_STEP(502, "vxr 1.03", karvo::DemoVxr103)
KARVO_DEMO_STEP(503, "vxr earlier", karvo::DemoVxrEarlier)
KARVO_DEMO_STEP(504, "vxr earlier write", karvo::DemoVxrEarlierWrite)
KARVO_DEMO_STEP(505, "vxr write", karvo::DemoVxrWrite)
KARVO_INIT_STEP(30, "VXR mapping files", karvo::InitVxr)
