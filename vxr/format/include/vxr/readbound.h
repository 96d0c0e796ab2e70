// The bound of one read of a VXR file, the same for every reader. A read
// makes at most kElementsPerByte elements per byte of its file, plus room for
// one figure cut into kMaxDashPieces dash pieces, and never more than
// kMaxReadElements elements or kMaxReadBytes bytes of the element store,
// counted over the whole read. A drawing makes an element for every twenty
// bytes or so of its file (a few hundred dash pieces on a long dashed line),
// so it never comes near the bound; a hostile file (fine dashes on long lines)
// reaches it instead of exhausting memory.
#pragma once
#include <cstdint>

class DEM;

namespace vxr {

// Pieces one dashed figure (a line, an arc, a circle, a whole polyline) may
// become; beyond it the figure is kept whole, undashed.
constexpr double kMaxDashPieces = 10000;
constexpr double kElementsPerByte = 64;
constexpr uint64_t kMaxReadElements = 4000000;
constexpr uint64_t kMaxReadBytes = uint64_t{256} << 20;

// Lowers the bound of every later read in this process to at most
// `max_elements` elements and `max_bytes` bytes of the element store (0 for
// either restores its standard figure). A fuzz target sets it so that an
// input reaching the bound is read within the target's time and memory.
void CapReadBound(uint64_t max_elements, uint64_t max_bytes);

// Elements a read of a file of `file_bytes` bytes may make.
uint64_t ReadElementLimit(uint64_t file_bytes);
// Bytes of the element store a read may take.
uint64_t ReadByteLimit();

// What one read has made of the element store it fills.
class ReadBound {
public:
    // Starts the count for a read of a file of `file_bytes` bytes into `dem`:
    // what the store held before does not count.
    void Start(const DEM& dem, uint64_t file_bytes);
    uint64_t Limit() const { return limit_; }
    uint64_t Made(const DEM& dem) const;
    // Whether the elements made, or the memory they took, reached the bound.
    bool Reached(const DEM& dem) const;
    // The memory part alone, for a reader that counts its elements itself;
    // `pending`, the bytes it holds for an element not yet appended (the
    // points of a filled area it is collecting).
    bool BytesReached(const DEM& dem, uint64_t pending = 0) const;

private:
    uint64_t limit_ = 0;
    uint64_t count0_ = 0;
    uint64_t bytes0_ = 0;
};

}  // namespace vxr
