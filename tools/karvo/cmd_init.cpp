// `karvo init`: makes a complete default host root (karvo.cfg with the drive
// map and the module and program folders, the host INI, the registry file and
// the folders behind them), then runs the init steps other subsystems register.
// Files that exist are never rewritten: a root's settings belong to its user.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// The host INI, where the host environment keeps it (C:\KARVO\SYSTEM\KARVO.INI).
constexpr const char* kHostIni = "drives/c/KARVO/SYSTEM/KARVO.INI";

// The module folder a new root names: the build's, beside the program folder.
std::string ModuleFolderSetting() {
    if (fs::path beside = win::ModuleFolderBesideProgram(); !beside.empty()) return beside.string();
    if (const char* env = std::getenv("KARVO_MODULE_DIR"); env && *env) return env;
    return {};
}

std::string ConfigText() {
    std::string modules = ModuleFolderSetting();
    return "; Settings of this KARVO host root (made by `karvo init`; edit freely).\n"
           "; [drives]   drive letter = folder, relative to this root or absolute\n"
           "; [folders]  modules = the module folder (the system's libraries and the\n"
           ";            outside libraries loaded by name); programs = the host's\n"
           ";            program folder (sibling programs)\n"
           "; [screen]   the screen size windows are laid out for\n"
           "; [override] <Windows path prefix> = notready | protected | free:<KB>\n"
           ";            (drive state, for tests)\n"
           "[drives]\n"
           "C=drives/c\n"
           "[folders]\n" +
           (modules.empty() ? std::string("; modules=<the build's modules folder>\n") : "modules=" + modules + "\n") +
           "programs=programs\n"
           "[screen]\n"
           "width=1024\n"
           "height=768\n"
           "[override]\n";
}

const char* const kHostIniText =
    "; Settings of the KARVO host (the host INI), read and written by the\r\n"
    "; host environment and the system's modules.\r\n";

const char* const kRegistryText =
    "; Registry values the system reads (read only). One section per key, named\r\n"
    "; by its full path; values are name=text (REG_SZ) or name=dword:0000000a\r\n"
    "; (REG_DWORD); \"@\" is the key's default value. For example:\r\n"
    ";\r\n"
    "; [HKEY_CURRENT_USER\\SOFTWARE\\KARVO\\Settings]\r\n"
    "; @=default text\r\n"
    "; Path=C:\\KARVO\r\n"
    "; Count=dword:0000000a\r\n";

struct Item {
    const char* path;  // relative to the root; a trailing '/' marks a folder
    const char* what;
    std::string text;  // a file's first contents
};

std::vector<Item> BaseLayout() {
    return {
        {"karvo.cfg", "root settings: drive map, module and program folders", ConfigText()},
        {"programs/", "host program folder (sibling programs)", ""},
        {"drives/c/", "drive C:", ""},
        {"drives/c/KARVO/SYSTEM/", "host system folder", ""},
        {kHostIni, "host INI", kHostIniText},
        {"registry.ini", "registry values", kRegistryText},
    };
}

// Writes a new file through a temporary name, so that a failed write never
// leaves a half file that a later run would keep.
bool WriteNewFile(const fs::path& file, const std::string& text) {
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

// Makes what is missing of the root; reports each item on `report`. Returns
// false (with a message on ctx.err) when something cannot be made.
bool Ensure(Context& ctx, std::ostream& report, bool& made_any) {
    made_any = false;
    std::error_code ec;
    for (const Item& item : BaseLayout()) {
        std::string rel = item.path;
        bool folder = rel.back() == '/';
        fs::path target = ctx.root / (folder ? rel.substr(0, rel.size() - 1) : rel);
        bool exists = folder ? fs::is_directory(target, ec) : fs::exists(target, ec);
        if (!exists) {
            fs::create_directories(folder ? target : target.parent_path(), ec);
            if ((folder && !fs::is_directory(target)) || (!folder && !WriteNewFile(target, item.text))) {
                ctx.err << "karvo: cannot make " << TerminalPath(target.string()) << " in the host root\n";
                return false;
            }
            made_any = true;
        }
        report << "  " << (exists ? "kept " : "made ") << rel << "  (" << item.what << ")\n";
    }
    win::ReloadHostConfig();
    bool ok = true;
    for (const InitStep& step : InitSteps()) {
        int code = step.run(ctx);
        report << "  step " << step.name << ": " << (code == 0 ? "ok" : "failed") << "\n";
        if (code != 0) {
            ctx.err << "karvo: init step '" << step.name << "' failed (" << code << ")\n";
            ok = false;
        }
    }
    win::ReloadHostConfig();
    return ok;
}

int RunInit(Context& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) {
        ctx.err << "usage: karvo init [--root DIR]\n";
        return 2;
    }
    ctx.out << "host root " << TerminalPath(ctx.root.string()) << "\n";
    bool made_any = false;
    if (!Ensure(ctx, ctx.out, made_any)) return 1;
    ctx.out << (made_any ? "the host root is complete\n" : "the host root was already complete\n");
    return 0;
}

// Demo: what the root holds, file by file.
int ShowRoot(Context& ctx) {
    ctx.out << "host root " << TerminalPath(ctx.root.string()) << "\n";
    std::vector<std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(ctx.root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it.depth() > 4) {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code entry_ec;  // a bad entry must not end the walk
        std::string rel = it->path().lexically_relative(ctx.root).string();
        entries.push_back(rel + (it->is_directory(entry_ec) ? "/" : ""));
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) ctx.out << "  " << TerminalPath(e, ctx.root) << "\n";
    return 0;
}

}  // namespace

std::string WindowsForm(const std::string& arg) {
    const std::string path = PathArgument(arg);
    return win::IsWindowsForm(path) ? path : win::UnmapPath(std::filesystem::absolute(path));
}

fs::path ProgramFolderOfKarvo() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

bool EnsureHostRoot(Context& ctx) {
    std::ostream quiet(nullptr);
    bool made_any = false;
    bool ok = Ensure(ctx, quiet, made_any);
    if (made_any)
        ctx.err << "karvo: made the host root " << TerminalPath(ctx.root.string())
                << " (`karvo init` shows it)\n";
    return ok;
}

}  // namespace karvo

KARVO_COMMAND("init", "init [--root DIR]",
              "make a complete default host root (settings, host INI, registry, folders); keep what exists",
              karvo::RunInit)
KARVO_DEMO_STEP(10, "host root", karvo::ShowRoot)
