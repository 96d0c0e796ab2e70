// `karvo modules`: the modules in the module folder (and in the test module
// folder, where the root names one) and the functions each exports, read from
// the files themselves (nothing is loaded, so a module whose load would fail is
// still listed), each marked as a deliverable, an outside-library stand-in or a
// test double. Also the deliverables table of the demo.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "command.h"
#include "elf_exports.h"
#include "listing.h"
#include "win/hostroot.h"
#include "win/runtime.h"
#include "win/sjis.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// The system's deliverables: shared libraries in the module folder and
// programs beside karvo.
struct Deliverable {
    const char* name;
    bool program;
};
constexpr Deliverable kDeliverables[] = {
    {"landnote", false},  {"unitnote", false},  {"housenote", false}, {"rightsnote", false},
    {"sectnote", false},  {"sysnote", false},   {"RegCsv", false},    {"UnitReg", false},
    {"PdfOut", false},    {"Vxr102", false},    {"VxrFile", false},   {"vxrlib", false},
    {"DraftXchg", false}, {"PrimSplit", false}, {"sxfexport", true},  {"ImgInfo", false},
    {"EmfConv", false},   {"PtAttr", false},    {"PtAttr2", false},   {"ClipCmd", false},
    {"bindfix", true},
};

bool IsDeliverable(const std::string& stem) {
    return std::any_of(std::begin(kDeliverables), std::end(kDeliverables),
                       [&](const Deliverable& d) { return !d.program && stem == d.name; });
}

// The libraries of others that the system loads by name, of which the tree
// holds stand-ins: the SXF library (SFC and P21), the file cipher, the host's
// tab colour library, the imaging kit, the online-application libraries and
// the add-on tools the notes call through the bridge.
constexpr const char* kOutsideLibraries[] = {
    "common_lib",  "common_lib_AP202", "sealer",      "tabcolors",    "IK6COM",         "IK6FILE",
    "filingsetup", "filingprep",       "filingprep2", "WebFiler_Api", "storageinfo",    "tabletlink",
    "surveyxchg",  "pointtable",       "parceltext",  "systemimport", "instrumentlink", "sectiondraw",
    "collectorio", "formatconv",       "nativexchg",  "upkeep",       "presetdlg",      "filinghandoff",
    "layoutpick",  "alignprefs",       "radialmake",  "blockquota",   "resultfiles",    "fieldbookdb",
    "roadexport",  "plotsetup",        "heightmodel", "resultfiles2", "datumbatch",     "datumshift",
    "shiftreport", "shiftaccuracy", "HouseReg"};

bool IsOutsideLibrary(const std::string& stem) {
    return std::any_of(std::begin(kOutsideLibraries), std::end(kOutsideLibraries),
                       [&](const char* name) { return stem == name; });
}

const char* KindOf(const std::string& stem, bool test_folder) {
    if (test_folder) return "  (test module)";
    if (IsDeliverable(stem)) return "  (deliverable)";
    if (IsOutsideLibrary(stem)) return "  (outside library stand-in)";
    return "  (not the system's)";
}

std::vector<fs::path> ModuleFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".so" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        std::string x = sjis::UpperAscii(a.filename().string()), y = sjis::UpperAscii(b.filename().string());
        return x != y ? x < y : a < b;
    });
    return files;
}

ElfExports ReadExports(const fs::path& file) {
    // Read whole through the stream buffer: a character at a time made
    // listing the sanitizer build's 60 MB of modules 0.7 s slower.
    std::ifstream in(file, std::ios::binary);
    if (!in) return ElfExports{false, "cannot read the file", {}};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return ElfExports{false, "cannot read the file", {}};
    return ReadElfExports(bytes.str());
}

// Scopes that are the platform layer or the C++ library linked into a module,
// not its interface; shown only with --all.
bool IsPlatformScope(const std::string& scope) {
    for (const char* p : {"win", "sjis", "std", "__gnu_cxx", "karvo_testing"}) {
        size_t n = std::strlen(p);
        if (scope.compare(0, n, p) == 0 && (scope.size() == n || scope.compare(n, 2, "::") == 0)) return true;
    }
    return false;
}

// Entry points (C names) one a line; C++ functions as a count per class or
// namespace, or every one with `all`.
void PrintExports(std::ostream& out, const ElfExports& exports, bool all) {
    std::map<std::string, int> scopes;
    int hidden = 0;
    for (const ElfExport& e : exports.symbols) {
        if (!e.cxx) {
            out << "    " << e.name << "\n";
        } else if (all) {
            out << "    " << e.name << "\n";
        } else if (std::string scope = CxxScope(e.name); scope.empty() || IsPlatformScope(scope)) {
            ++hidden;
        } else {
            ++scopes[scope];
        }
    }
    for (const auto& [scope, count] : scopes) {
        out << "    C++ " << scope << ": " << count << (count == 1 ? " function\n" : " functions\n");
    }
    if (exports.symbols.empty()) out << "    (no exported functions)\n";
    if (hidden > 0) out << "    (" << hidden << " functions of the platform layer; --all shows them)\n";
}

int RunModules(Context& ctx, const std::vector<std::string>& args) {
    std::vector<std::string> names;
    bool all = false;
    for (const auto& a : args) {
        if (a == "--all") {
            all = true;
        } else if (!a.empty() && a[0] == '-') {
            ctx.err << "usage: karvo modules [--all] [NAME...]\n";
            return 2;
        } else {
            names.push_back(a);
        }
    }
    int broken = PrintModules(ctx, names, all);
    return broken == 0 ? 0 : 1;
}

}  // namespace

int PrintModules(Context& ctx, const std::vector<std::string>& only, bool all) {
    fs::path folder = win::ModuleFolder();
    std::error_code ec;
    ctx.out << "module folder " << TerminalPath(folder.string()) << "\n";
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        ctx.err << "karvo: the module folder " << TerminalPath(folder.string())
                << " does not exist (set [folders] modules in karvo.cfg)\n";
        return -1;
    }
    std::vector<std::pair<fs::path, bool>> files;  // file, from the test module folder
    for (const fs::path& file : ModuleFiles(folder)) files.emplace_back(file, false);
    const fs::path tests = win::TestModuleFolder();
    if (!tests.empty()) {
        ctx.out << "test module folder " << TerminalPath(tests.string()) << "\n";
        for (const fs::path& file : ModuleFiles(tests)) files.emplace_back(file, true);
    }
    int shown = 0, broken = 0;
    std::vector<std::string> unmatched = only;
    for (const auto& [file, test] : files) {
        std::string stem = file.stem().string();
        if (!only.empty()) {
            auto hit = std::find_if(unmatched.begin(), unmatched.end(),
                                    [&](const std::string& n) { return win::ModulePath(n) == file; });
            if (hit == unmatched.end()) continue;
            unmatched.erase(hit);
        }
        ++shown;
        ElfExports exports = ReadExports(file);
        ctx.out << file.filename().string() << KindOf(stem, test) << "\n";
        if (!exports.ok) {
            ctx.out << "    cannot read its exports: " << exports.error << "\n";
            ++broken;
            continue;
        }
        PrintExports(ctx.out, exports, all);
    }
    for (const auto& name : unmatched) {
        ctx.err << "karvo: no module " << TerminalName(name) << " in the module folder\n";
        ++broken;
    }
    ctx.out << shown << (shown == 1 ? " module\n" : " modules\n");
    return broken;
}

int PrintDeliverables(Context& ctx) {
    int present = 0;
    std::error_code ec;
    for (const Deliverable& d : kDeliverables) {
        fs::path where = d.program ? ProgramFolderOfKarvo() / d.name : win::ModulePath(d.name);
        bool found = !where.empty() && fs::is_regular_file(where, ec);
        present += found ? 1 : 0;
        ctx.out << "  " << std::left << std::setw(11) << d.name << (d.program ? " program  " : " module   ")
                << (found ? TerminalPath(where.string()) : std::string("not built yet")) << "\n";
    }
    ctx.out << "  " << present << " of " << std::size(kDeliverables) << " deliverables present\n";
    return present;
}

}  // namespace karvo

KARVO_COMMAND("modules", "modules [--all] [NAME...]",
              "list the modules in the module folder (or those named), marked by kind, with their exports",
              karvo::RunModules)
