// The host root folder: where the host INI, the folders behind the host's folder
// ids, the drive mapping, the module and program folders, the registry file and
// the test overrides live. Chosen by SetHostRoot, else $KARVO_ROOT.
// The root's own settings are the INI file "karvo.cfg" in it:
//   [drives]    C=drives/c        (drive letter -> folder, relative to the root)
//   [folders]   modules=/abs/path programs=bin  (module and program folders)
//               testmodules=/abs/path  (test doubles loaded by name; tests only)
//   [override]  <path prefix>=notready | protected | free:<KB>  (several joined by commas)
//   [clock]     now=YYYY/MM/DD HH:MM:SS  (a fixed local time for programs tests start)
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// Sets the host root for this process (and exports $KARVO_ROOT so that child
// processes see the same root). An empty path clears it.
void SetHostRoot(const std::filesystem::path& root);
// The host root: the one set, else $KARVO_ROOT; empty when neither is set.
std::filesystem::path HostRoot();
// The host root's settings file "karvo.cfg".
std::filesystem::path HostConfigFile();

// Re-reads karvo.cfg (called after a test or the host program changed it).
void ReloadHostConfig();

// A value from karvo.cfg, or nullopt.
std::optional<std::string> HostConfig(const std::string& section, const std::string& key);

// The module folder (deliverables and outside libraries loaded by name) and
// the program folder (host folder 1: sibling programs). Absolute paths.
// Without a host root (a root made for one run) the module folder is the one
// beside the running program's folder (ModuleFolderBesideProgram).
std::filesystem::path ModuleFolder();
std::filesystem::path ProgramFolder();

// The installed module folder: "modules" beside the folder of the running
// program's own file (build/bin/sxfexport -> build/modules), canonical; empty
// when there is no such folder.
std::filesystem::path ModuleFolderBesideProgram();

// For a program a user starts on files of the folder they are in: makes that
// folder (the Linux working folder) the current folder, so that relative paths
// on the command line name files there, and adopts it (AdoptFolder). Not done
// when started in "/". False when nothing was adopted.
bool AdoptStartFolder();

// Lets Linux paths inside `folder`, a folder of this machine that the user
// named (on the command line, in a file or folder dialog, by dropping a file),
// pass unchanged, as paths inside the host root and the temporary folders do,
// for this process and the processes it starts. Any other absolute Linux path
// stays a root-relative path on the current drive, so a path read from a
// file never reaches a folder the user did not name. Not done for "/" or a
// folder that does not exist; false when nothing was adopted.
bool AdoptFolder(const std::filesystem::path& folder);

// Adopts the folder a Linux path names, or the folder it lies in when it
// names no folder (a file, or one still to be made). A Windows-form path
// adopts nothing. False when nothing was adopted.
bool AdoptFolderOf(std::string_view linux_path);

// Forgets every adopted folder (tests that start afresh).
void ClearAdoptedFolders();

// The folder of test doubles loaded by name ([folders] testmodules), searched
// after the module folder; empty unless the root's karvo.cfg names one.
std::filesystem::path TestModuleFolder();

}  // namespace win
