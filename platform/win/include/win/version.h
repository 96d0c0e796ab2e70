// Version information of programs. A program's version resource is, in this
// stand-in, a text file beside it named as the program plus ".version":
//   [VarFileInfo]
//   Translation=0411 04B0        language and code-page pairs, hex, blank-separated
//   [StringFileInfo\041104B0]
//   FileVersion=5.0.5            any string values of that language and code page
// GetFileVersionInfo turns it into a block that VerQueryValue reads: the
// translations as 16-bit pairs, each string value zero-terminated.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "win/types.h"

DWORD GetFileVersionInfoSize(LPCSTR path, DWORD* handle);
// FALSE (nothing copied) when `size` is smaller than the block.
BOOL GetFileVersionInfo(LPCSTR path, DWORD handle, DWORD size, void* data);
// "\VarFileInfo\Translation" or "\StringFileInfo\<8 hex>\<name>"; the value
// points into the block.
BOOL VerQueryValue(const void* block, LPCSTR subBlock, void** buffer, UINT* length);

namespace win {
// The block of a version text (empty when the text has no version values).
std::vector<uint8_t> VersionBlockFromText(std::string_view text);
}  // namespace win
