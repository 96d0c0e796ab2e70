// `karvo zmd show FILE`: prints the registration CSV inside a ZMD file, read
// with the cipher stand-in's container reader and converted to UTF-8 for the
// terminal; and the demo step that writes a small divided-building case through
// RegCsv into a ZMD file. It does not change ZMD files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "RegCsv.h"
#include "command.h"
#include "sealer/sealer.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// Both demo paths are Windows-style; DemoZmd turns them into a host path with win::MapPath only
// when it reports the file.
constexpr const char* kDemoFolder = "C:\\ZMD";
constexpr const char* kDemoZmd = "C:\\ZMD\\DEMO-KUBUN.ZMD";

// Reads the whole file, unpacks the CSV from the ZMD container, converts it from Shift JIS to
// UTF-8 and prints it with LF line ends; returns 1 on any read or unpack failure.
int Show(Context& ctx, const std::string& file) {
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    // is_regular_file rejects directories and other non-files. Passing ec means a filesystem error
    // counts as false instead of throwing.
    if (!in.is_open() || !fs::is_regular_file(file, ec)) {
        ctx.err << "karvo zmd: cannot read " << TerminalPath(file) << "\n";
        return 1;
    }
    const std::string zmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string csv;
    // Unpack fills csv. Every status other than kOk and kNotZmd is reported as damage.
    switch (sealer::Unpack(zmd, csv)) {
        case sealer::kOk:
            break;
        case sealer::kNotZmd:
            ctx.err << "karvo zmd: " << TerminalPath(file) << ": not a ZMD file\n";
            return 1;
        default:
            ctx.err << "karvo zmd: " << TerminalPath(file)
                    << ": damaged ZMD file (version, length or checksum)\n";
            return 1;
    }
    std::string text = sjis::ToUtf8(csv);
    // Erasing only the '\r' leaves at on the following '\n', so the next search moves on without
    // looping; "a\r\nb" becomes "a\nb", and a lone '\r' stays.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
    ctx.out << text;
    return 0;
}

int RunZmd(Context& ctx, const std::vector<std::string>& args) {
    // Exactly two arguments are accepted. Usage errors return 2, while read failures in Show
    // return 1.
    if (args.size() == 2 && args[0] == "show") return Show(ctx, LinuxPathArgument(args[1]));
    ctx.err << "usage: karvo zmd show FILE\n";
    return 2;
}

// One-building with two floors, one site land, two units (the first with a
// storeroom), one applicant: what the divided-building output hands RegCsv.
int WriteDemoCase(RegCsv& csv) {
    // Each array's length matches the floor count passed with it: 2, 1 and 1.
    const char* building_floors[] = {"210.30", "205.10"};
    const char* unit_floors[] = {"72.45"};
    const char* storeroom_floors[] = {"3.20"};
    // The calls are chained with &&, so the first failing write skips all later ones. Each count
    // call comes before the items it counts.
    return csv.Save_Start(RegCsv::kDividedBuilding, 0) &&
           csv.Save_KBuild_T("北見市中央町三丁目5番地", "メゾン中央", "鉄筋コンクリート造陸屋根2階建", 2,
                             building_floors) &&
           csv.Save_KBuild_SCount(1) && csv.Save_KBuild_S("北見市中央町三丁目5番", "宅地", "412.66", "所有権") &&
           csv.Save_KBuild_KCount(2) &&
           csv.Save_KBuild_K(nullptr, "中央町三丁目5番の101", "101", "居宅", "鉄筋コンクリート造1階建", 1,
                             unit_floors, "10000分の3512") &&
           csv.Save_KBuild_K_SubCount(1) &&
           csv.Save_KBuild_K_Sub("1", "物置", "鉄筋コンクリート造", 1, storeroom_floors, nullptr) &&
           csv.Save_KBuild_K(nullptr, "中央町三丁目5番の201", "201", "居宅", "鉄筋コンクリート造1階建", 1,
                             unit_floors, "10000分の3512") &&
           csv.Save_Set_Sinseinin("北見市中央町一丁目1番1号", nullptr, nullptr, "中央開発株式会社", "代表取締役",
                                  "北村一郎") &&
           csv.Save_Out_Sinseinin() && csv.Save_Toukisyo("釧路地方法務局北見支局") &&
           csv.Save_Day("令和8年12月14日");
}

int DemoZmd(Context& ctx) {
    // Failures of CreateDirectory and DeleteFile are ignored. Deleting first keeps an older demo
    // file from surviving.
    if (!EnsureHostRoot(ctx)) return 1;
    CreateDirectory(kDemoFolder);
    DeleteFile(kDemoZmd);
    {
        RegCsv csv(kDemoZmd);
        if (!WriteDemoCase(csv)) {
            ctx.err << "registration CSV: writing " << csv.TemporaryPath() << " failed\n";
            return 1;
        }
        if (!csv.Save_End()) {
            ctx.err << "registration CSV: the cipher did not write " << kDemoZmd << "\n";
            return 1;
        }
    }
    const fs::path zmd = win::MapPath(kDemoZmd);
    // With ec set, file_size returns static_cast<uintmax_t>(-1) on error instead of throwing.
    std::error_code ec;
    ctx.out << "registration CSV of a divided building sealed by the cipher stand-in into " << kDemoZmd << "\n"
            << "  file: " << zmd.string() << " (" << fs::file_size(zmd, ec) << " bytes)\n"
            << "  read it with: karvo --root " << ctx.root.string() << " zmd show " << zmd.string() << "\n";
    return 0;
}

}  // namespace
}  // namespace karvo

// Registers the zmd subcommand with its usage and help text, and registers DemoZmd as demo step
// 300.
KARVO_COMMAND("zmd", "zmd show FILE", "print the registration CSV inside a ZMD file", karvo::RunZmd)
KARVO_DEMO_STEP(300, "registration CSV to ZMD", karvo::DemoZmd)
