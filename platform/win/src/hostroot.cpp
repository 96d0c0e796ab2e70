// The host root and its settings file karvo.cfg: which root is in use, a small
// reader for the cfg's [section] key=value lines, and the module and program
// folders derived from it. Path mapping itself lives in files.cpp; the full
// Windows INI engine (profile.cpp) is not used here, so the root has no
// dependency on it.
#include "win/hostroot.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "file_layer.h"
#include "win/sjis.h"

namespace win {
namespace {

struct Config {
    std::filesystem::path root;  // the root the settings were read for
    bool loaded = false;
    // Section and key names upper-cased (ASCII) for case-insensitive lookup.
    std::map<std::pair<std::string, std::string>, std::string> values;
};

std::mutex g_mutex;
std::filesystem::path g_root;  // set by SetHostRoot; empty: use $KARVO_ROOT
Config g_config;

std::string Trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// Names compare case-insensitively for ASCII only; double-byte characters
// (whose trail bytes may look like letters) stay as they are.
std::string UpperAsciiName(std::string_view s) { return sjis::UpperAscii(s); }

// Reads "[section]" and "key=value" lines; ';' and '#' start comment lines.
// Values are trimmed and lose one pair of surrounding double quotes.
void ParseConfig(const std::filesystem::path& file, Config& config) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t[0] == '[') {
            size_t close = t.find(']');
            section =
                UpperAsciiName(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = UpperAsciiName(Trim(t.substr(0, eq)));
        std::string value = Trim(t.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        config.values[{section, key}] = value;  // a later line wins, as an edit appended by a test should
    }
}

std::filesystem::path CurrentRootLocked() {
    if (!g_root.empty()) return g_root;
    const char* env = std::getenv("KARVO_ROOT");
    if (env && *env) return std::filesystem::path(env);
    return {};
}

// Loads karvo.cfg once per root; the caller holds g_mutex.
const Config& ConfigLocked() {
    std::filesystem::path root = CurrentRootLocked();
    if (!g_config.loaded || g_config.root != root) {
        g_config = Config{};
        g_config.root = root;
        g_config.loaded = true;
        if (!root.empty()) ParseConfig(root / "karvo.cfg", g_config);
    }
    return g_config;
}

// A folder setting: absolute as given, or relative to the root.
std::filesystem::path FolderSetting(const std::string& value, const std::filesystem::path& root) {
    std::filesystem::path p(value);
    if (p.is_absolute()) return p.lexically_normal();
    return (root / p).lexically_normal();
}

}  // namespace

void SetHostRoot(const std::filesystem::path& root) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (root.empty()) {
        g_root.clear();
        unsetenv("KARVO_ROOT");
    } else {
        g_root = std::filesystem::absolute(root).lexically_normal();
        setenv("KARVO_ROOT", g_root.c_str(), 1);
    }
    g_config.loaded = false;
}

std::filesystem::path HostRoot() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return CurrentRootLocked();
}

std::filesystem::path HostConfigFile() {
    std::filesystem::path root = HostRoot();
    return root.empty() ? std::filesystem::path() : root / "karvo.cfg";
}

void ReloadHostConfig() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_config.loaded = false;
}

std::optional<std::string> HostConfig(const std::string& section, const std::string& key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const Config& config = ConfigLocked();
    auto it = config.values.find({UpperAsciiName(section), UpperAsciiName(key)});
    if (it == config.values.end()) return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, std::string>> HostConfigSection(const std::string& section) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const Config& config = ConfigLocked();
    std::vector<std::pair<std::string, std::string>> out;
    std::string upper = UpperAsciiName(section);
    for (const auto& [name, value] : config.values) {
        if (name.first == upper) out.emplace_back(name.second, value);
    }
    return out;
}

std::filesystem::path EffectiveRoot() {
    std::filesystem::path root = HostRoot();
    if (!root.empty()) return root;
    return NoRootFallback();
}

std::filesystem::path ModuleFolder() {
    std::filesystem::path root = EffectiveRoot();
    if (auto v = HostConfigFolder("folders", "modules")) return *v;
    const char* env = std::getenv("KARVO_MODULE_DIR");
    if (env && *env) return FolderSetting(env, root);
    // A root made for this run has no settings of its own: the modules are
    // the installed ones, beside the program that runs.
    if (HostRoot().empty()) {
        if (std::filesystem::path beside = ModuleFolderBesideProgram(); !beside.empty()) return beside;
    }
    return root / "modules";
}

std::filesystem::path ModuleFolderBesideProgram() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    std::filesystem::path beside = self.parent_path().parent_path() / "modules";
    if (!std::filesystem::is_directory(beside, ec)) return {};
    std::filesystem::path canonical = std::filesystem::canonical(beside, ec);
    return ec ? std::filesystem::path() : canonical;
}

std::filesystem::path TestModuleFolder() {
    if (auto v = HostConfigFolder("folders", "testmodules")) return *v;
    return {};
}

std::filesystem::path ProgramFolder() {
    std::filesystem::path root = EffectiveRoot();
    if (auto v = HostConfigFolder("folders", "programs")) return *v;
    return root / "programs";
}

std::optional<std::filesystem::path> HostConfigFolder(const std::string& section, const std::string& key) {
    auto v = HostConfig(section, key);
    if (!v || v->empty()) return std::nullopt;
    return FolderSetting(*v, EffectiveRoot());
}

}  // namespace win
