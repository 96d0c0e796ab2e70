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

}  // namespace win
