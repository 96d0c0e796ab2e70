// `karvo image info FILE`: prints what ImgInfo's GETIMAGEFILE2 tells the host
// of an image file (type, flag, pixel sizes, resolutions), with ImgInfo loaded
// by name as the SXF converter does; and the demo step that writes the
// bundled monochrome scan into the demo binder's folder and shows its values.
#include <filesystem>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/runtime.h"

// The bundled scan (generated from imginfo/samples/scan.tif at build time).
extern const unsigned char kImageSample[];
extern const size_t kImageSampleSize;

namespace karvo {
namespace {

namespace fs = std::filesystem;
using GetImageFile2Fn = unsigned char (*)(int*, double*, double*, double*, double*, double*, const char*);

constexpr const char* kDemoFolder = "C:\\BINDERS\\DEMO";
constexpr const char* kDemoFile = "C:\\BINDERS\\DEMO\\SCAN.TIF";
constexpr double kUnset = -1;  // no output of the export is negative

std::string Fixed(double v, int digits) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s.setf(std::ios::fixed);
    s.precision(digits);
    s << v;
    return s.str();
}

std::string Size(double v) { return v == kUnset ? "not written" : Fixed(v, 0) + " pixels"; }

std::string Resolution(double v) {
    if (v == kUnset) return "not written";
    return Fixed(v, 3) + " dots per metre (" + Fixed(v * 0.0254, 2) + " dpi)";
}

// Calls GETIMAGEFILE2 on `file` (a Windows path, or a Linux path the mapping
// passes) and prints its outputs under the name `shown`. Returns the export's
// result, or -1 when ImgInfo or its export is missing.
int PrintImageInfo(Context& ctx, const std::string& file, const std::string& shown) {
    win::Module lib("ImgInfo");
    auto get = lib.function<GetImageFile2Fn>("GETIMAGEFILE2");
    if (get == nullptr) {
        ctx.err << "karvo image: the library \"ImgInfo\" (or its export GETIMAGEFILE2) is missing from "
                << win::ModuleFolder().string() << "\n";
        return -1;
    }
    int type = -1;
    double flag = kUnset, size1 = kUnset, size2 = kUnset, res1 = kUnset, res2 = kUnset;
    const unsigned char ok = get(&type, &flag, &size1, &size2, &res1, &res2, file.c_str());
    ctx.out << shown << ": GETIMAGEFILE2 gave " << int(ok) << (ok ? " (true)" : " (false)") << "\n";
    if (size1 == kUnset && size2 == kUnset) {
        ctx.out << "  the imaging kit could not read the file; no output was written\n";
        return ok;
    }
    ctx.out << "  type " << type << (type == 1 ? " (monochrome)" : "") << "\n";
    ctx.out << "  flag " << (flag == kUnset ? std::string("not written") : Fixed(flag, 1)) << "\n";
    ctx.out << "  first size (y) " << Size(size1) << ", second size (x) " << Size(size2) << "\n";
    ctx.out << "  first resolution (y) " << Resolution(res1) << "\n";
    ctx.out << "  second resolution (x) " << Resolution(res2) << "\n";
    return ok;
}

int Info(Context& ctx, const std::string& file) {
    // A file of the terminal is handed over by a link in a private folder, so
    // the system sees a path its mapping passes; any other name is a Windows path.
    WorkFolder work("image");
    std::string path = file;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) {
        const fs::path link = work.path / ("in" + fs::path(file).extension().string());
        if (!work.path.empty()) fs::create_symlink(fs::absolute(file, ec), link, ec);
        if (work.path.empty() || ec) {
            ctx.err << "karvo image: cannot reach " << TerminalPath(file) << "\n";
            return 1;
        }
        path = link.string();
    }
    int rc = PrintImageInfo(ctx, path, TerminalPath(file));
    return rc == 1 ? 0 : 1;
}

int RunImage(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "info") return Info(ctx, PathArgument(args[1]));
    ctx.err << "usage: karvo image info FILE\n";
    return 2;
}

int DemoImage(Context& ctx) {
    if (!EnsureHostRoot(ctx)) return 1;
    std::error_code ec;
    fs::create_directories(win::MapPath(kDemoFolder), ec);
    std::string bytes(reinterpret_cast<const char*>(kImageSample), kImageSampleSize);
    if (!win::WriteFileAtomic(kDemoFile, bytes)) {
        ctx.err << "image: cannot write " << kDemoFile << "\n";
        return 1;
    }
    ctx.out << "image: wrote the bundled monochrome scan to " << kDemoFile << " ("
            << win::MapPath(kDemoFile).string() << ")\n";
    return PrintImageInfo(ctx, kDemoFile, kDemoFile) == 1 ? 0 : 1;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("image", "image info FILE",
              "print the type, pixel sizes and resolutions of an image file through ImgInfo's GETIMAGEFILE2",
              karvo::RunImage)
KARVO_DEMO_STEP(210, "image information: the bundled scan in the demo binder's folder", karvo::DemoImage)
