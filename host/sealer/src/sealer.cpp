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

uint32_t Crc32(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a 32-bit length; feed large inputs in pieces.
    while (!bytes.empty()) {
        const size_t n = std::min<size_t>(bytes.size(), std::numeric_limits<uInt>::max());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
        bytes.remove_prefix(n);
    }
    return static_cast<uint32_t>(crc);
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}

Result ReadSource(const char* path, std::string& out) {
    if (path == nullptr || *path == '\0') return sealer::kSourceMissing;
    DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return sealer::kSourceMissing;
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
    if (csv.size() > std::numeric_limits<uint32_t>::max()) return sealer::kSourceRead;
    std::string zmd(sealer::kMagic, sizeof sealer::kMagic);
    PutU32(zmd, sealer::kVersion);
    PutU32(zmd, static_cast<uint32_t>(csv.size()));
    PutU32(zmd, Crc32(csv));
    zmd += csv;
    return WriteTarget(zmd_path, zmd);
}

int Unseal(const char* zmd_path, const char* csv_path) {
    std::string zmd;
    if (Result r = ReadSource(zmd_path, zmd); r != sealer::kOk) return r;
    if (zmd.size() < sizeof sealer::kMagic ||
        std::memcmp(zmd.data(), sealer::kMagic, sizeof sealer::kMagic) != 0) {
        return sealer::kNotZmd;
    }
    if (zmd.size() < sealer::kHeaderSize || GetU32(zmd, 8) != sealer::kVersion) return sealer::kZmdDamaged;
    std::string_view csv = std::string_view(zmd).substr(sealer::kHeaderSize);
    if (GetU32(zmd, 12) != csv.size() || GetU32(zmd, 16) != Crc32(csv)) return sealer::kZmdDamaged;
    return WriteTarget(csv_path, csv);
}

}  // namespace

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
