// The platform file layer: the one mapping of Windows-style paths to Linux
// paths, directory listings, drive state and the fault-injection hook.
// System code keeps building Windows paths; everything that touches the file
// system goes through MapPath.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {

// Maps a Windows-style path (CP932 bytes; "\" or "/" separators; "X:" drive
// letters; root-relative "\KARVO\..."; relative paths against the current
// folder) to a Linux path. "\" becomes "/" only at character boundaries, so a
// 0x5C trail byte stays inside its character. Each existing component is
// matched case-insensitively (ASCII) against the folder's entries; components
// that do not exist keep the case given. A Linux absolute path that already
// lies inside the host root, the system temporary folder, the module folder or
// the program folder passes unchanged; any other "/..." path is root-relative
// on the current drive, so Windows-style paths never leave the drive folders.
std::filesystem::path MapPath(std::string_view windows_path);

// The regular file of the folder `folder` (a path of this machine) that holds
// the file named `name` (the system's spelling, CP932) when no entry has that
// very name: one of the same name ignoring ASCII case, as Windows finds a
// file, or one named by the name's UTF-8 spelling (again ignoring ASCII
// case), as a folder of this machine names it under a UTF-8 locale; the
// first such in byte order, empty when there is none. `utf8`, when given,
// tells whether the entry found is the UTF-8 spelling.
std::string EntryNamedLike(const std::filesystem::path& folder, std::string_view name, bool* utf8 = nullptr);

// Whether the file system can reach a path at all: the mapped path within the
// system's path limit and each name in it within the name limit. A path it
// cannot reach is never found and never made, so a caller that must tell
// "absent" from "cannot be reached" asks here first.
bool PathReachable(std::string_view windows_path);

// The Windows form of a Linux path inside a mapped drive ("C:\DIR\FILE"), or
// the Linux path as it is when no drive maps it.
std::string UnmapPath(const std::filesystem::path& linux_path);

// fopen on a mapped path (binary regardless of "t"). Older callers only; new
// code uses File, whose every step (close too) reports its error.
FILE* OpenFile(std::string_view windows_path, const char* mode);

// A file of the layer, owned from open to close. Each step answers false with
// the Windows error code set (GetLastError) when it fails, and the fault plan
// can fail writes, reads and closes. Close reports what the system reports
// only at close (a full disk often shows there); the destructor closes a file
// still open and drops that error, so a writer that cares closes explicitly.
class File {
public:
    enum class Mode { Read, Create, Append };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a mapped path: Read an existing file, Create a new or emptied one,
    // Append to an existing or new one. A file still open is closed first.
    bool Open(std::string_view windows_path, Mode mode);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes all n bytes, or fails.
    bool Write(const void* data, size_t n);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Reads up to n bytes; got := bytes read, 0 at the end of the file.
    bool Read(void* data, size_t n, size_t& got);
    // Copies up to n bytes from this file's position to the end of `out` in
    // the kernel (no copy through user memory where the system can do it);
    // copied := bytes copied, 0 at the end of this file. On failure
    // out_failed tells whether writing `out` (else reading this file) failed.
    // For the fault plan one call is one read of this file and one write.
    bool CopyTo(File& out, size_t n, size_t& copied, bool& out_failed);
    // Hands what the layer holds to the system. The layer keeps no buffer of
    // its own, so this checks only that the file is open.
    bool Flush();
    // Closes the file; it is closed whatever the result.
    bool Close();

private:
    int fd_ = -1;
    std::string path_;  // the mapped path, for the fault plan's scope
};

// Writes through the fault-injection hook: fails (returns false, errno ENOSPC)
// when the hook says so. Every writer of a user's file calls this, or
// WriteFile, so that "nothing lost on failure" can be tested.
bool WriteBytes(FILE* f, const void* data, size_t n);

// Whole-file helpers. WriteFileAtomic writes to a temporary file in the same
// folder and renames it over the target; on failure errno and the last error
// (GetLastError) tell why.
bool ReadWholeFile(std::string_view windows_path, std::string& out);
// CopyFile's copy, replacing the target (the same checks and last errors),
// of a work file that lives only for the run that makes it: its bytes are
// left to the system's cache, not forced to disk.
bool CopyWorkFile(const char* from_windows_path, const char* to_windows_path);
bool WriteFileAtomic(std::string_view windows_path, std::string_view bytes);

// A file written in pieces with WriteFileAtomic's guarantees: the pieces go to
// a temporary file in the same folder, which Commit flushes to disk and
// renames over the target; a writer dropped uncommitted removes it, so the old
// file is kept. The fault-injection hook counts the whole file as one write.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string_view windows_path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // False once opening or a write failed (errno tells why).
    bool ok() const { return fd_ >= 0; }
    bool Write(const void* data, size_t n);
    bool Commit();

private:
    void Discard();
    int fd_ = -1;
    bool counted_ = false;
    unsigned mode_ = 0;
    std::string temp_;
    std::filesystem::path target_;
};

// Directory listing of a FindFirstFile-style pattern ("*", "?" wildcards in the
// last component, case-insensitive), sorted by name case-insensitively.
struct DirEntry {
    std::string name;   // as stored on disk
    bool is_dir = false;
    bool read_only = false;
    uint64_t size = 0;
    int64_t mtime = 0;  // seconds since the epoch
};
std::vector<DirEntry> ListDirectory(std::string_view windows_pattern);

// Wildcard match with Windows rules ("*.*" matches names without a dot too),
// case-insensitive for ASCII.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Drive state of the folder holding a path, honouring the test overrides of the
// host root's [override] section (longest matching prefix wins).
struct DriveState {
    bool ready = false;
    bool write_protected = false;
    uint64_t free_kb = 0;
};
DriveState QueryDrive(std::string_view windows_path);

// Per-process overrides set by tests directly (take precedence over karvo.cfg).
void SetDriveOverride(std::string_view windows_prefix, const std::string& value);
void ClearDriveOverrides();

// The private per-user temporary folder (mode 0700), with a trailing "/".
// Windows-style code sees it as drive "T:\" (GetTempPath), unless karvo.cfg
// maps drive T itself.
std::filesystem::path TempFolder();
// A private work folder for this process, made with mkdtemp inside TempFolder.
std::filesystem::path MakeWorkFolder(std::string_view prefix);

// Makes a folder and the folders above it that are missing. True when the
// folder exists afterwards; otherwise errno and the last error tell why (a
// full disk ERROR_DISK_FULL, a file in the way ERROR_PATH_NOT_FOUND, ...). A
// fault plan's full disk also fails it when a folder would have to be made.
bool MakeFolders(std::string_view windows_path);

// Fault injection for the file layer. A program started by a test reads its
// plan from $KARVO_FAULT_PLAN ("disk_full", "fail_write_after=N",
// "fail_read_after=N" or "fail_close_after=N") unless the process sets one
// itself. Reads and closes are those of File; writes those of every writer.
struct FaultPlan {
    int fail_write_after = -1;  // the Nth successful write (0-based) and later fail; -1 = never
    bool disk_full = false;     // every write fails with ENOSPC and free space reads 0
    int fail_read_after = -1;   // the Nth read (0-based) and later fail with a read fault
    int fail_close_after = -1;  // the Nth close and later report a full disk (the file is closed)
    // When set (a Windows or Linux path), only files of the layer under it
    // fail and count; writers that hand no path (WriteBytes) then never fail.
    std::string scope;
};
void SetFaultPlan(const FaultPlan& plan);
void ClearFaultPlan();
int WritesSoFar();
int ReadsSoFar();
int ClosesSoFar();

}  // namespace win
