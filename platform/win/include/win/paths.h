// The parts of a Windows-style path held as CP932 bytes: its last separator,
// its folder part and its file-name part, and the join of a folder and a name.
// A separator ("\" or "/") counts only at a character start, so the 0x5C trail
// byte of "表", "ソ", "申" and the like stays inside its character. Nothing here
// touches the file system; MapPath (files.h) does that.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// Whether a path is written in the Windows form: it holds a "\" separator or
// names a drive ("X:"). Any other path is a Linux path of this machine.
bool IsWindowsForm(std::string_view path);

// Position of the last "\" or "/" that is a character of its own, or npos.
size_t LastSeparator(std::string_view path);

// Whether the path's last character is "\" or "/".
bool EndsWithSeparator(std::string_view path);

// What follows the last separator, or the drive "X:" when there is none:
// "C:\A\表.txt" gives "表.txt", "C:x" gives "x", "C:\A\" gives "".
std::string_view FileNamePart(std::string_view path);

// The path up to and including its last separator, or its drive "X:" when it
// has no separator; empty when it has neither. FolderPart + FileNamePart is
// the path.
std::string_view FolderPart(std::string_view path);

// The folder, a "\" unless the folder is empty or already ends in a
// separator, and the name.
std::string JoinPath(std::string_view folder, std::string_view name);

// A folder spelled one way: each run of separators written as its first
// separator (a leading "\\" of a network name kept whole), and the separator
// at the end dropped unless it is the root's own. "E:\DATA\" and
// "E:\\DATA" give "E:\DATA"; "E:\" and "\" stay as they are; "E:" (the
// current folder of drive E) stays "E:". Separators count only at character
// starts, so a name ending in "表" keeps its 0x5C trail byte.
std::string NormalizeFolder(std::string_view path);

// The form in which paths compare as the file system compares them: the
// NormalizeFolder form with every separator written "\" and single-byte
// letters in upper case (double-byte characters, trail bytes included, as
// they are). "e:/data/" and "E:\DATA" have one key. Nothing is looked up:
// "." and ".." and a relative path against the current folder are not
// resolved.
std::string PathKey(std::string_view path);

// Whether two paths name the same file or folder as far as their spelling
// tells: equal keys.
bool SamePath(std::string_view a, std::string_view b);

}  // namespace win
