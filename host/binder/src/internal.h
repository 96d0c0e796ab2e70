// Helpers shared by the binder stand-in's sources. Internal to the binder.
#pragma once
#include <string>

namespace binder {

// Copies text into a caller's buffer of `size` bytes, cut at a character
// boundary and terminated. Returns the bytes copied.
int CopyText(const std::string& text, char* buf, int size);

// Callers that pass a buffer without a size get at most this many bytes and a
// terminator (their buffers are 128 bytes or more).
inline constexpr int kUnsizedBuffer = 128;

}  // namespace binder
