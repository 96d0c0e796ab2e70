// A throw-away host root for tests: a fresh folder with a default karvo.cfg,
// made the process's host root for the life of the object and removed after.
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

private:
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

// The build folder (KARVO_BUILD_DIR) and its module and program folders.
std::filesystem::path BuildDir();

}  // namespace karvo_testing
