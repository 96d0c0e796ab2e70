// `karvo vxr read FILE [--dump] [--mode N]`: reads a VXR file into a new
// drawing through Vxr102's export VXR102READFILE, as the host does, and prints
// the result and the drawing (in full with --dump); and the demo step reading
// the bundled sample. It never changes the file read.
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "drawing/transferopts.h"
#include "drawing/zumen.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

// The bundled sample VXR (generated from vxr/samples/sample.vxr at build time).
extern const unsigned char kVxrSample[];
extern const size_t kVxrSampleSize;

namespace karvo {
namespace {

namespace fs = std::filesystem;
using ReadFileFn = int (*)(ZUMEN*, unsigned short, PAPERSET*, const char*, int, char*);

constexpr const char* kDemoFolder = "C:\\VXR";
constexpr const char* kDemoFile = "C:\\VXR\\SAMPLE.VXR";

// Reads `windows_path` into a new drawing of type 1; fills `z`. Returns the
// export's result, or -1 when the library or its export is missing.
int ReadThroughExport(Context& ctx, const std::string& windows_path, int mode, ZUMEN& z, std::string& message) {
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
    int rc = read(&z, 1, &paper, nullptr, mode, msg);
    message = msg;
    cond.path = previous;
    cond.Save();
    return rc;
}

void PrintSummary(Context& ctx, const std::string& what, int rc, const std::string& message, const ZUMEN& z) {
    ctx.out << what << ": result " << rc << " (" << sjis::ToUtf8(message) << "), " << z.GetDEM()->BlockCount()
            << " blocks, " << z.GetDEM()->ElementCount() << " elements, paper "
            << sjis::ToUtf8(z.GetXPSW()->PaperName()) << "\n";
}

int Read(Context& ctx, const std::vector<std::string>& args) {
    std::string file;
    bool dump = false;
    int mode = 2;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--dump") {
            dump = true;
        } else if (args[i] == "--mode" && i + 1 < args.size()) {
            mode = std::atoi(args[++i].c_str());
        } else if (file.empty()) {
            file = args[i];
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        ctx.err << "usage: karvo vxr read FILE [--dump] [--mode N]\n";
        return 2;
    }
    // The file is read from a private copy, so a terminal path anywhere works.
    WorkFolder work("vxr");
    std::error_code ec;
    const fs::path copy = work.path / "in.vxr";
    if (work.path.empty() || !fs::is_regular_file(file, ec) || !fs::copy_file(file, copy, ec)) {
        ctx.err << "karvo vxr: cannot read " << file << "\n";
        return 1;
    }
    auto z = ZUMEN::Make(1);
    std::string message;
    int rc = ReadThroughExport(ctx, copy.string(), mode, *z, message);
    if (rc < 0) return 1;
    PrintSummary(ctx, file, rc, message, *z);
    if (dump) ctx.out << sjis::ToUtf8(DumpDrawing(*z));
    return rc == 0 ? 0 : 1;
}

int RunVxr(Context& ctx, const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "read") return Read(ctx, args);
    ctx.err << "usage: karvo vxr read FILE [--dump] [--mode N]\n";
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
    PrintSummary(ctx, std::string("vxr: read the sample ") + kDemoFile + " (" + win::MapPath(kDemoFile).string() + ")",
                 rc, message, *z);
    return rc == 0 ? 0 : 1;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("vxr", "vxr read FILE [--dump] [--mode N]",
              "read a VXR exchange file into a new drawing through Vxr102 and print it", karvo::RunVxr)
KARVO_DEMO_STEP(500, "vxr", karvo::DemoVxr)
