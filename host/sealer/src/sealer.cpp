// The two exports of the file cipher stand-in: seal a CSV file into the ZMD
// container described in sealer.h, and unseal it again. Both read their source
// whole, check it, and write the target atomically; no exception leaves them.
// No encryption is done: the container only frames and checksums the bytes.
#include "sealer/sealer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "win/files.h"
#include "win/winapi.h"

namespace {

using sealer::Result;

// Starts from zlib's initial value and folds in each piece, so the result equals one crc32 over
// the whole input.
uint32_t Crc32(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a 32-bit length; feed large inputs in pieces.
    while (!bytes.empty()) {
        // Each piece is at most the largest uInt, so the cast below keeps every length whole.
        const size_t n = std::min<size_t>(bytes.size(), std::numeric_limits<uInt>::max());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
        bytes.remove_prefix(n);
    }
    return static_cast<uint32_t>(crc);
}

// Appends the low byte first: 9 becomes the bytes 09 00 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The inverse of PutU32: the byte at `at` ends up lowest. The caller must make sure at + 4 lies
// within the input.
uint32_t GetU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}

Result ReadSource(const char* path, std::string& out) {
    if (path == nullptr || *path == '\0') return sealer::kSourceMissing;
    DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return sealer::kSourceMissing;
    // A folder exists but cannot be read as a file, so it is told apart from a missing path before
    // fopen.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return sealer::kSourceOpen;
    FILE* f = win::OpenFile(path, "rb");
    if (f == nullptr) return sealer::kSourceOpen;
    out.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? sealer::kSourceRead : sealer::kOk;
}

Result WriteTarget(const char* path, std::string_view bytes) {
    if (path == nullptr || *path == '\0') return sealer::kTargetAccess;
    const std::filesystem::path target = win::MapPath(path);
    std::error_code ec;
    // The parent folder must already exist, because nothing here creates it.
    if (!std::filesystem::is_directory(target.parent_path(), ec)) return sealer::kTargetAccess;
    DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return sealer::kTargetAccess;
    }
    return win::WriteFileAtomic(path, bytes) ? sealer::kOk : sealer::kTargetWrite;
}

int Seal(const char* csv_path, const char* zmd_path) {
    std::string csv;
    if (Result r = ReadSource(csv_path, csv); r != sealer::kOk) return r;
    // The header's length field is 32 bits, so larger input is refused before Pack would cast its
    // size.
    if (csv.size() > std::numeric_limits<uint32_t>::max()) return sealer::kSourceRead;
    return WriteTarget(zmd_path, sealer::Pack(csv));
}

int Unseal(const char* zmd_path, const char* csv_path) {
    std::string zmd;
    if (Result r = ReadSource(zmd_path, zmd); r != sealer::kOk) return r;
    std::string csv;
    // Unpack's own code is returned, and nothing is written unless the container is intact.
    if (Result r = sealer::Unpack(zmd, csv); r != sealer::kOk) return r;
    return WriteTarget(csv_path, csv);
}

}  // namespace

namespace sealer {

std::string Pack(std::string_view csv) {
    // For "123456789" the result is the 8 magic bytes, 01 00 00 00, 09 00 00 00, the 4 CRC bytes
    // and the 9 data bytes: 29 bytes in all.
    std::string zmd(kMagic, sizeof kMagic);
    PutU32(zmd, kVersion);
    PutU32(zmd, static_cast<uint32_t>(csv.size()));
    PutU32(zmd, Crc32(csv));
    zmd += csv;
    return zmd;
}

Result Unpack(std::string_view zmd, std::string& csv) {
    // Checked first, so anything shorter than the magic or not starting with it is kNotZmd rather
    // than damaged.
    if (zmd.size() < sizeof kMagic || std::memcmp(zmd.data(), kMagic, sizeof kMagic) != 0) return kNotZmd;
    // The size check must come before the fields at offsets 8 to 19 are read; a file cut inside
    // the header counts as damaged.
    if (zmd.size() < kHeaderSize || GetU32(zmd, 8) != kVersion) return kZmdDamaged;
    const std::string_view body = zmd.substr(kHeaderSize);
    // The length must equal exactly the bytes after the header, so a missing or extra trailing
    // byte fails before the CRC is computed.
    if (GetU32(zmd, 12) != body.size() || GetU32(zmd, 16) != Crc32(body)) return kZmdDamaged;
    // csv is changed only on success.
    csv.assign(body);
    return kOk;
}

}  // namespace sealer

extern "C" int ZMPROC_FILECIPHER(const char* csv_path, const char* zmd_path) {
    try {
        return Seal(csv_path, zmd_path);
    } catch (...) {
        return sealer::kSourceRead;
    }
}

extern "C" int ZMPROC_FILEDECIPHER(const char* zmd_path, const char* csv_path) {
    try {
        return Unseal(zmd_path, csv_path);
    } catch (...) {
        return sealer::kSourceRead;
    }
}
