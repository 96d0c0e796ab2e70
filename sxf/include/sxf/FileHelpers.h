// File-system helpers shared by the SXF conversion core and its element
// converters: existence checks, path parts, full paths, trailing blanks.
// Paths are the platform layer's (Windows-style or Linux); every check goes
// through its file calls so that drive letters and case map in one place.
#pragma once
#include <cstdarg>
#include <string>

// True when the path exists and is not a folder.
bool FileExists(const std::string& path);
// True when the path exists and is a folder.
bool DirectoryExists(const std::string& path);
// The text before the last separator ("\" or "/", at a character start); empty
// when there is none.
void DirectoryOf(const std::string& path, std::string& out);
// The text after the last period, when that period follows the last separator
// and at least one character follows it; else empty.
void ExtensionOf(const std::string& path, std::string& out);
// Makes the path absolute against the current folder; an empty path stays
// empty and counts as success. False when the path cannot be made absolute.
bool MakeFullPath(std::string& path);
// True when FileExists and the file is read-only.
bool IsReadOnlyFile(const std::string& path);
// Appends "\" unless the path is empty or already ends with a separator.
void AppendBackslash(std::string& path);
// Removes trailing blanks; a double-byte character is never split.
void TrimRight(std::string& text);
// The installation's program folder (where "DRAWLINK.INI" lives), ending with
// a separator.
std::string ProgramDirectory();

// printf-style formatting into a string of whatever length the text needs.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);
