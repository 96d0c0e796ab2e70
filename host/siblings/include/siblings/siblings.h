// The host's sibling programs as stand-ins: installing the one stand-in
// program under every sibling name into the host root's program folder, and
// reading back what each run recorded, choosing exit codes and holding a
// program until a test releases it. Tests and the host program use this.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace siblings {

// The program names as installed, relative to the program folder
// ("ZEMTO.EXE", ..., "WEBFILER\WEBFILER.EXE" in its own folder, "vexa.exe").
const std::vector<std::string>& Names();

// The built stand-in program: beside the running program, else in
// $KARVO_BUILD_DIR/bin; empty when it cannot be found.
std::filesystem::path StandInProgram();

// Copies the stand-in under every name into `program_folder` (default: the
// host root's program folder); with `keep_existing` a name already there is
// left alone. False with a message when it cannot.
bool Install(std::string* error = nullptr, bool keep_existing = false);
bool Install(const std::filesystem::path& program_folder, std::string* error = nullptr,
             bool keep_existing = false);

// One recorded run of a sibling program.
struct Run {
    std::vector<std::string> argv;  // as the program received it
    std::string cwd;                // its working folder (Linux path)
};
// Runs of a program, oldest first ("ZEMTO.EXE" or "WEBFILER.EXE"; any case).
std::vector<Run> Runs(const std::string& name);
// Forgets the runs and the choices of every program.
void ClearRuns();

// The exit code of the program's next runs (0 by default).
void SetExitCode(const std::string& name, int code);
// The program's runs wait, after recording, until Release(name) is called
// (or for at most a minute).
void Hold(const std::string& name);
void Release(const std::string& name);

// The folder of the run logs and control files in the host root.
std::filesystem::path ControlFolder();

}  // namespace siblings
