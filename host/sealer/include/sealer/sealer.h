// The file cipher stand-in (module "sealer", loaded by name): it turns the plain
// registration CSV into a ZMD file and back. The ZMD file here is a documented
// container, not an encryption:
//   offset  0  8 bytes  magic "KARVOZMD"
//   offset  8  u32      container version, 1
//   offset 12  u32      length of the CSV bytes
//   offset 16  u32      CRC-32 of the CSV bytes (IEEE 802.3, as zlib's crc32)
//   offset 20  ...      the CSV bytes, unchanged
// All integers are little-endian. Nothing follows the CSV bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sealer {

inline constexpr char kMagic[8] = {'K', 'A', 'R', 'V', 'O', 'Z', 'M', 'D'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kHeaderSize = 20;

// Results of both exports.
enum Result : int {
    kOk = 0,
    kSourceMissing = 1,    // the file to process does not exist
    kSourceOpen = 2,       // it cannot be opened
    kSourceRead = 3,       // it cannot be read (or is too large for the container)
    kTargetAccess = 4,     // the output folder or file cannot be written to
    kTargetWrite = 5,      // writing the output failed (full disk, ...)
    kNotZmd = 6,           // the file to unseal is not a ZMD container
    kZmdDamaged = 7,       // a ZMD container of another version, cut short or with a bad checksum
};

// The container of `csv`, which must be shorter than 4 GiB (the export refuses
// larger input before it gets here).
std::string Pack(std::string_view csv);
// Checks a container and gives back its CSV bytes: kOk, kNotZmd or kZmdDamaged.
Result Unpack(std::string_view zmd, std::string& csv);

}  // namespace sealer

extern "C" {
// Seals the CSV file at `csv_path` into the ZMD file at `zmd_path` (replaced
// through a temporary file in the same folder). Paths are Windows-style CP932.
int ZMPROC_FILECIPHER(const char* csv_path, const char* zmd_path);
// Unseals the ZMD file at `zmd_path` into the plain file at `csv_path`.
int ZMPROC_FILEDECIPHER(const char* zmd_path, const char* csv_path);
}
