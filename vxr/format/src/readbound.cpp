// The bound of one read.
#include "vxr/readbound.h"

#include "drawing/elemstore.h"

#include <algorithm>
#include <atomic>

namespace vxr {

namespace {
std::atomic<uint64_t> g_max_elements{kMaxReadElements};
std::atomic<uint64_t> g_max_bytes{kMaxReadBytes};
}  // namespace

void CapReadBound(uint64_t max_elements, uint64_t max_bytes) {
    // A zero argument restores the standard maximum, and any larger value is held down to it. For
    // example, CapReadBound(20000, 4096) keeps both values, and CapReadBound(0, 0) brings back
    // kMaxReadElements and kMaxReadBytes.
    g_max_elements = max_elements ? std::min(max_elements, kMaxReadElements) : kMaxReadElements;
    g_max_bytes = max_bytes ? std::min(max_bytes, kMaxReadBytes) : kMaxReadBytes;
}

uint64_t ReadElementLimit(uint64_t file_bytes) {
    const uint64_t cap = g_max_elements;
    // The sum is taken in double, so a huge file size cannot wrap around. Any result at or above
    // the cap returns the cap itself.
    const double n = kMaxDashPieces + kElementsPerByte * static_cast<double>(file_bytes);
    return n >= static_cast<double>(cap) ? cap : static_cast<uint64_t>(n);
}

uint64_t ReadByteLimit() { return g_max_bytes; }

// The store's counts are taken here so that Made and the byte check count only what is appended
// after this call. The element limit is fixed now, but the byte limit is read anew on each check.
void ReadBound::Start(const DEM& dem, uint64_t file_bytes) {
    limit_ = ReadElementLimit(file_bytes);
    count0_ = dem.AppendedCount();
    bytes0_ = dem.AppendedBytes();
}

uint64_t ReadBound::Made(const DEM& dem) const { return dem.AppendedCount() - count0_; }

bool ReadBound::Reached(const DEM& dem) const { return Made(dem) >= limit_ || BytesReached(dem); }

// The pending argument lets a caller ask before appending whether its next pending bytes would
// reach the limit.
bool ReadBound::BytesReached(const DEM& dem, uint64_t pending) const {
    return dem.AppendedBytes() - bytes0_ + pending >= ReadByteLimit();
}

}  // namespace vxr
