// The tables of subcommands, demo steps and init steps that cmd_*.cpp files
// fill at static initialisation. Held in function-local statics so that the
// order in which those files initialise does not matter.
#include <algorithm>
#include <cstring>

#include "command.h"
#include "win/files.h"

namespace karvo {
namespace {

std::vector<Command>& CommandTable() {
    static std::vector<Command> table;
    return table;
}
std::vector<DemoStep>& DemoTable() {
    static std::vector<DemoStep> table;
    return table;
}
std::vector<InitStep>& InitTable() {
    static std::vector<InitStep> table;
    return table;
}

}  // namespace

void RegisterCommand(const Command& c) {
    auto& table = CommandTable();
    auto at = std::find_if(table.begin(), table.end(), [&](const Command& x) { return std::strcmp(c.name, x.name) < 0; });
    table.insert(at, c);
}

void RegisterDemoStep(const DemoStep& s) {
    auto& table = DemoTable();
    auto at = std::find_if(table.begin(), table.end(), [&](const DemoStep& x) { return s.order < x.order; });
    table.insert(at, s);
}

void RegisterInitStep(const InitStep& s) {
    auto& table = InitTable();
    auto at = std::find_if(table.begin(), table.end(), [&](const InitStep& x) { return s.order < x.order; });
    table.insert(at, s);
}

const std::vector<Command>& Commands() { return CommandTable(); }
const std::vector<DemoStep>& DemoSteps() { return DemoTable(); }
const std::vector<InitStep>& InitSteps() { return InitTable(); }

WorkFolder::WorkFolder(const char* prefix) : path(win::MakeWorkFolder(prefix)) {}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

}  // namespace karvo
