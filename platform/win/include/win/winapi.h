// The Windows calls the system makes by name, on Linux: profiles, files and
// folders, temporary files, atoms, mutexes, modules, registry reads, the clock
// and the C run-time helpers. Text is CP932 bytes; paths go through MapPath.
// Window, message and GDI calls belong to the GUI layer, not here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win/types.h"

// ---- last error -------------------------------------------------------------
DWORD GetLastError();
void SetLastError(DWORD code);

// ---- INI profile functions (Windows semantics) -----------------------------
// A NULL section lists section names, a NULL key lists the keys of a section,
// each NUL-terminated with a final extra NUL. Truncation follows Windows: the
// return is size-1 for a value that did not fit (size-2 for a list).
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT def, LPCSTR file);
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNames(LPSTR buf, DWORD size, LPCSTR file);
// NULL key deletes the section, NULL value deletes the key. CR, LF in a
// section, key or value are refused (FALSE, ERROR_INVALID_PARAMETER).
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Replaces a section with "key=value\0...\0\0" pairs; NULL pairs deletes it.
BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR pairs, LPCSTR file);

// ---- files and folders ------------------------------------------------------
BOOL CreateDirectory(LPCSTR path, void* security = nullptr);
BOOL RemoveDirectory(LPCSTR path);
BOOL DeleteFile(LPCSTR path);
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists);
BOOL MoveFile(LPCSTR from, LPCSTR to);
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
DWORD GetFileAttributes(LPCSTR path);
BOOL SetFileAttributes(LPCSTR path, DWORD attributes);
DWORD GetCurrentDirectory(DWORD size, LPSTR buf);
BOOL SetCurrentDirectory(LPCSTR path);
DWORD GetTempPath(DWORD size, LPSTR buf);
// Makes "<path>\<prefix up to 3 bytes><hex>.TMP"; creates it when unique == 0.
UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out);
BOOL GetDiskFreeSpaceEx(LPCSTR dir, ULONGLONG* free_to_caller, ULONGLONG* total, ULONGLONG* total_free);
BOOL GetDiskFreeSpace(LPCSTR root, DWORD* sectors_per_cluster, DWORD* bytes_per_sector, DWORD* free_clusters,
                      DWORD* total_clusters);

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);

// Handle-based file I/O.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
HANDLE CreateFile(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                  HANDLE tmpl);
BOOL ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD written, void* overlapped);
DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distance_high, DWORD method);
DWORD GetFileSize(HANDLE h, LPDWORD high);
BOOL GetFileTime(HANDLE h, FILETIME* created, FILETIME* accessed, FILETIME* written);
BOOL FlushFileBuffers(HANDLE h);
// Closes a file, find, mutex, process or registry handle of this layer.
BOOL CloseHandle(HANDLE h);

// ---- global atoms (per user, shared between processes) ---------------------
ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom);  // 0 on success, as on Windows
UINT GlobalGetAtomName(ATOM atom, LPSTR buf, int size);

// ---- named mutexes ----------------------------------------------------------
// A named mutex exists while some process holds a handle to it. CreateMutex on
// an existing name returns a handle and sets ERROR_ALREADY_EXISTS.
HANDLE CreateMutex(void* security, BOOL initial_owner, LPCSTR name);
constexpr DWORD SYNCHRONIZE = 0x00100000u;
constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001u;
HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name);  // NULL when none exists
BOOL ReleaseMutex(HANDLE h);

// ---- modules ----------------------------------------------------------------
// "NAME" or "NAME.DLL" is loaded from the module folder only. NULL on failure,
// with ERROR_MOD_NOT_FOUND; GetProcAddress sets ERROR_PROC_NOT_FOUND.
HMODULE LoadLibrary(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
DWORD GetModuleFileName(HMODULE module, LPSTR buf, DWORD size);

// ---- registry (read only, from the host root's registry file) -------------
// The file is "registry.ini" in the host root: one section per key, named by
// its full path ([HKEY_CURRENT_USER\SOFTWARE\QOB\SXF], case-insensitive), one
// line per value: name=text (REG_SZ) or name=dword:0000000a (REG_DWORD); the
// name "@" is the key's default value. A key exists when its section or one
// of its subkeys' sections does. Errors as Windows: ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_MORE_DATA (and the size needed) for a short buffer.
extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_DWORD = 4;
LONG RegOpenKeyEx(HKEY key, LPCSTR subkey, DWORD options, DWORD access, PHKEY result);
LONG RegQueryValueEx(HKEY key, LPCSTR value, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegCloseKey(HKEY key);

// ---- processes --------------------------------------------------------------
DWORD GetCurrentProcessId();

// ---- clock ------------------------------------------------------------------
void GetLocalTime(SYSTEMTIME* st);
DWORD GetTickCount();
void Sleep(DWORD ms);

// ---- C run-time helpers with Windows behaviour ------------------------------
// _fcvt/_gcvt/_ecvt as the Windows CRT: _fcvt returns digits only, with the
// decimal position and sign through the pointers (a per-thread buffer).
char* _fcvt(double value, int count, int* dec, int* sign);
char* _ecvt(double value, int count, int* dec, int* sign);
char* _gcvt(double value, int digits, char* buf);
constexpr int _MAX_PATH = 260;
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
// DBCS-aware: a 0x5C trail byte is not a separator.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
// Borland's fnsplit: like _splitpath, but the extension keeps its dot in ext
// and the result flags say which parts were present.
constexpr int WILDCARDS = 0x01;
constexpr int EXTENSION = 0x02;
constexpr int FILENAME = 0x04;
constexpr int DIRECTORY = 0x08;
constexpr int DRIVE = 0x10;
constexpr int MAXPATH = 260;
constexpr int MAXDRIVE = 3;
constexpr int MAXDIR = 256;
constexpr int MAXFILE = 256;
constexpr int MAXEXT = 256;
int _fnsplit(const char* path, char* drive, char* dir, char* name, char* ext);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
char* _strupr(char* s);  // ASCII only, DBCS-aware
char* _strlwr(char* s);
char* _itoa(int value, char* buf, int radix);
char* _ltoa(long value, char* buf, int radix);
