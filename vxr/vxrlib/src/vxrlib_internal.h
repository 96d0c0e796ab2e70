// What vxrlib's reader and writer share.
#pragma once

namespace vxrlibwrite {

// The library's error code, as VxrError gives it.
unsigned short& ErrorCode();

}  // namespace vxrlibwrite
