// The bound of one read.
#include "vxr/readbound.h"

#include "drawing/elemstore.h"

namespace vxr {

uint64_t ReadElementLimit(uint64_t file_bytes) {
    const double n = kMaxDashPieces + kElementsPerByte * static_cast<double>(file_bytes);
    return n >= static_cast<double>(kMaxReadElements) ? kMaxReadElements : static_cast<uint64_t>(n);
}

void ReadBound::Start(const DEM& dem, uint64_t file_bytes) {
    limit_ = ReadElementLimit(file_bytes);
    count0_ = dem.AppendedCount();
    bytes0_ = dem.AppendedBytes();
}

uint64_t ReadBound::Made(const DEM& dem) const { return dem.AppendedCount() - count0_; }

bool ReadBound::Reached(const DEM& dem) const { return Made(dem) >= limit_ || BytesReached(dem); }

bool ReadBound::BytesReached(const DEM& dem) const { return dem.AppendedBytes() - bytes0_ >= kMaxReadBytes; }

}  // namespace vxr
