// Internal helpers shared by the host-root, path, file and find sources of the
// platform file layer. Not part of the layer's interface; system code uses
// win/files.h and win/winapi.h.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/types.h"

namespace win {

// The host root in use, or a private stand-in folder inside the temporary
// folder when no root is set (a warning is written once to standard error).
std::filesystem::path EffectiveRoot();
std::filesystem::path NoRootFallback();

// A folder setting of karvo.cfg: absolute as written, or relative to the root.
std::optional<std::filesystem::path> HostConfigFolder(const std::string& section, const std::string& key);

// The folder behind a drive letter: [drives] X=... in karvo.cfg, else the
// temporary folder for kTempDrive, else <root>/drives/x.
std::filesystem::path DriveFolder(char letter);
// The letter under which the temporary folder is shown to Windows-style code
// (GetTempPath answers "T:\"), unless karvo.cfg maps that letter itself.
constexpr char kTempDrive = 'T';

// Every key=value of one karvo.cfg section, keys upper-cased (ASCII).
std::vector<std::pair<std::string, std::string>> HostConfigSection(const std::string& section);

// The process's current folder in Windows form ("C:\DIR", "C:\").
std::string CurrentDirectoryWindows();
// The absolute Windows form of a path ("X:\A\B"), or the Linux path for one
// outside every drive.
std::string AbsoluteWindowsForm(std::string_view path);

// Windows error codes this layer sets beyond those of win/types.h.
constexpr DWORD kErrorDirectory = 267;       // ERROR_DIRECTORY: not a folder name
constexpr DWORD kErrorBufferOverflow = 111;  // ERROR_BUFFER_OVERFLOW
constexpr DWORD kErrorNotSameDevice = 17;    // ERROR_NOT_SAME_DEVICE

// True for an existing non-folder whose mode has no write bits: the read-only
// attribute. Checked explicitly because tests run as root, where the kernel
// would let the write through.
bool IsReadOnlyFile(const std::filesystem::path& p);

// The Windows error code for an errno value.
DWORD ErrorFromErrno(int err);
// FALSE with the last error set: to a Windows code, or from errno.
BOOL Fail(DWORD error);
BOOL FailErrno();
// The Windows error code of a failed read: a plain I/O error is a read fault.
DWORD ReadErrorFromErrno(int err);
// ERROR_FILE_NOT_FOUND when the folder holding `mapped` exists, else
// ERROR_PATH_NOT_FOUND, as Windows tells the two apart.
DWORD NotFoundError(const std::filesystem::path& mapped);

// The last component of a Windows-style path (DBCS-aware), as given.
std::string LastComponent(std::string_view path);

// A FILETIME (100 ns units since 1601) from seconds and nanoseconds since 1970.
FILETIME ToFileTime(int64_t seconds, long nanoseconds);

// The fault-injection hook: true when the next write may go ahead (and counts
// it), false when the plan makes it fail (errno is then ENOSPC).
bool FaultAllowsWrite();
bool FaultDiskFull();
// The same for a write, read (errno EIO) or close (errno ENOSPC) of the file
// at a mapped path; only files under the plan's scope count. Callers without
// a path (null) count only when the plan has no scope.
bool FaultAllowsWriteTo(const std::string* path);
bool FaultAllowsRead(const std::string* path);
bool FaultAllowsClose(const std::string* path);

// Writes all n bytes to a descriptor through the fault hook; false with errno
// set on failure.
bool WriteAllFd(int fd, const void* data, size_t n);
// The same without the fault hook.
bool WriteAllRaw(int fd, const void* data, size_t n);

// Flushes a file written to replace another to disk before it is renamed, so
// a save survives a power cut. A test run, which cannot see the difference,
// sets KARVO_NO_FSYNC=1 (the build's test definitions do) and so does not
// wait for the disk on every save.
bool SyncToDisk(int fd);

// Copies a file's bytes to a new temporary file next to `to` and renames it
// over `to`, so that a failed copy leaves `to` as it was. errno on failure.
// `sync` false leaves the bytes to the system's cache (a work file that lives
// only for the run that makes it).
bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to, bool sync = true);

}  // namespace win
