// A throw-away host root for tests: a fresh folder with a default karvo.cfg,
// made the process's host root for the life of the object and removed after.
// It also gives the test its own temporary folder ($TMPDIR inside the root)
// and its own runtime folder for atoms and named mutexes ($KARVO_RUNTIME_DIR),
// so tests running side by side never share "~DSelect.tmp", lock files and the
// like; both come back to their earlier values with the root's end.
#pragma once
#include <filesystem>
#include <string>

namespace karvo_testing {

class TempHostRoot {
public:
    TempHostRoot();
    ~TempHostRoot();
    TempHostRoot(const TempHostRoot&) = delete;
    TempHostRoot& operator=(const TempHostRoot&) = delete;

    const std::filesystem::path& path() const { return root_; }
    // Appends "key=value" to a section of karvo.cfg and reloads it.
    void SetConfig(const std::string& section, const std::string& key, const std::string& value);
    // Writes a file (bytes as given) under the root, making folders.
    std::filesystem::path WriteFile(const std::string& relative, const std::string& bytes);
    // The Linux folder behind drive C: (<root>/drives/c).
    std::filesystem::path DriveC() const { return root_ / "drives" / "c"; }

private:
    std::filesystem::path root_;
    std::filesystem::path previous_;
    std::string previous_tmpdir_;
    bool had_tmpdir_ = false;
    std::string previous_runtime_;
    bool had_runtime_ = false;
};

// A throw-away folder of this machine that is none of the program's own
// folders (the temporary folders, a host root, the build's module folder),
// such as a user's folder under the home folder: the system reaches it by its
// Linux paths only when a user named it. Made while a TempHostRoot is the
// host root, in /var/tmp, else in the build folder, whichever the system
// does not take as it is; path() is empty when it takes both (the test then
// skips). Removed with everything in it.
class OutsideFolder {
public:
    OutsideFolder();
    ~OutsideFolder();
    OutsideFolder(const OutsideFolder&) = delete;
    OutsideFolder& operator=(const OutsideFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The build folder (KARVO_BUILD_DIR) and its module, test module and program
// folders. A TempHostRoot names the module folder (the deliverables and the
// outside-library stand-ins) and the test module folder (test doubles).
std::filesystem::path BuildDir();
std::filesystem::path BuildModuleDir();
std::filesystem::path BuildTestModuleDir();
std::filesystem::path BuildProgramDir();

}  // namespace karvo_testing
