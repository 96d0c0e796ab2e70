// Argument handling of the host program: the global --root option, help, the
// choice of the host root, and dispatch to the registered subcommand. What each
// subcommand does lives in its cmd_*.cpp.
#include "app.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <ostream>

#include "command.h"
#include "owl/scripted_user.h"
#include "terminal.h"
#include "win/hostroot.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

void PrintUsage(std::ostream& o) {
    o << "usage: karvo [--root DIR] [--script FILE] <command> [arguments]\n"
         "\n"
         "Stands in for the KARVO host on Linux: sets up a host root, loads the\n"
         "system's modules by name and calls them as the host would, and prints\n"
         "what the system shows. Windows are headless: nothing is displayed, and\n"
         "dialogs are answered by a script or take their default button.\n"
         "\n"
         "The host root is --root DIR, else $KARVO_ROOT, else ./karvo-root\n"
         "(`karvo demo`: --root DIR, else ./karvo-demo-root). A missing or\n"
         "incomplete root is completed before a command runs.\n"
         "\n"
         "--script FILE answers the dialogs and message boxes of the run (one\n"
         "expected interaction a line; see the scripted user's script format).\n"
         "\n"
         "commands:\n";
    for (const Command& c : Commands()) {
        o << "  " << std::left << std::setw(28) << c.usage << " " << c.summary << "\n";
    }
    o << "  " << std::left << std::setw(28) << "help [COMMAND]"
      << " explain every command, or one\n";
}

void PrintCommandHelp(std::ostream& o, const Command& c) {
    o << "usage: karvo [--root DIR] " << c.usage << "\n\n" << c.summary << "\n";
    if (c.details != nullptr) o << "\n" << TerminalName(c.details);
}

// The arguments the system sees: the answer script's name and the command's.
std::vector<std::string*> ArgumentsOf(std::optional<std::string>& script, std::vector<std::string>& rest) {
    std::vector<std::string*> all;
    if (script) all.push_back(&*script);
    for (std::string& a : rest) all.push_back(&a);
    return all;
}

fs::path ChooseRoot(const std::optional<std::string>& given, const std::string& command) {
    fs::path root;
    if (given) {
        root = *given;
    } else if (command == "demo") {
        root = "karvo-demo-root";
    } else if (const char* env = std::getenv("KARVO_ROOT"); env && *env) {
        root = env;
    } else {
        root = "karvo-root";
    }
    return fs::absolute(root).lexically_normal();
}

}  // namespace

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // --root DIR (or --root=DIR) may stand anywhere: `karvo init --root DIR`.
    // --script FILE (the user's answers to dialogs and message boxes) stands
    // before the command name, since some commands take a --script of their own.
    std::optional<std::string> root_arg;
    std::optional<std::string> script_arg;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--script" && rest.empty()) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "karvo: --script needs a file\n";
                return 2;
            }
            script_arg = args[++i];
        } else if (a == "--root") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "karvo: --root needs a folder\n";
                return 2;
            }
            root_arg = args[++i];
        } else if (a.rfind("--root=", 0) == 0 && a.size() > 7) {
            root_arg = a.substr(7);
        } else {
            rest.push_back(a);
        }
    }
    // The system takes CP932: under a UTF-8 locale what was typed as UTF-8 is
    // turned into it, before any command runs; each argument is kept as typed
    // too, for the commands' Linux paths (PathArgument). Paths are resolved
    // against the drive map of the root in use, which is only read here. The
    // host root is this machine's folder, named as $KARVO_ROOT names it, and
    // stays as typed.
    const bool utf8 = LocaleIsUtf8();
    SetTerminalUtf8(utf8);
    const fs::path root = ChooseRoot(root_arg, rest.empty() ? std::string() : rest[0]);
    win::SetHostRoot(root);
    std::vector<TypedArgument> typed;
    for (std::string* a : ArgumentsOf(script_arg, rest)) {
        std::string text;
        char32_t lacking = 0;
        if (!SystemArgument(*a, utf8, text, lacking)) {
            err << RefusedArgumentMessage(*a, lacking) << "\n";
            return 2;
        }
        typed.push_back({*a, text});
        *a = text;
    }
    SetTypedArguments(std::move(typed));
    if (rest.empty()) {
        PrintUsage(err);
        return 2;
    }
    const std::string name = rest[0];
    std::vector<std::string> command_args(rest.begin() + 1, rest.end());
    if (name == "help" || name == "--help" || name == "-h") {
        if (command_args.empty()) {
            PrintUsage(out);
            return 0;
        }
        if (const Command* c = FindCommand(command_args[0])) {
            PrintCommandHelp(out, *c);
            return 0;
        }
        if (command_args[0] == "help") {
            out << "usage: karvo help [COMMAND]\n\nExplains every command, or one.\n";
            return 0;
        }
        err << "karvo: unknown command '" << TerminalName(command_args[0]) << "'\n\n";
        PrintUsage(err);
        return 2;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        err << "karvo: unknown command '" << TerminalName(name) << "'\n\n";
        PrintUsage(err);
        return 2;
    }
    if (command_args.size() == 1 && (command_args[0] == "--help" || command_args[0] == "-h")) {
        PrintCommandHelp(out, *command);
        return 0;
    }

    Context ctx{root, out, err};
    try {
        if (name != "init" && !EnsureHostRoot(ctx)) return 1;
        if (script_arg) {
            const std::string script = LinuxPathArgument(*script_arg);
            std::string error;
            if (!owl::ScriptedUser().LoadScript(script, &error)) {
                err << "karvo: script " << TerminalPath(script) << ": " << TerminalMessage(error, script)
                    << "\n";
                return 2;
            }
        }
        return command->run(ctx, command_args);
    } catch (const RefusedArgument& e) {
        err << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "karvo " << name << ": " << TerminalError(e) << "\n";
        return 1;
    }
}

}  // namespace karvo
