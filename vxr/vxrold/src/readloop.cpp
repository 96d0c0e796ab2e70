// The reading loop's pieces shared by both earlier readers: the work copy,
// blocks, lines, fields, and the oldest reader's symbol code table.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "hostenv/hostenv.h"
#include "vxr/vxrold.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/winapi.h"

namespace vxrold {

namespace {

// The earlier readers' characters: a lead byte takes whatever byte follows
// it, so a comma or a quote right after a lead byte splits nothing and a cut
// never falls between the two.
size_t CharBytes(std::string_view s, size_t i) {
    return sjis::IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The longest start of `s` within `max_bytes` that ends between characters.
size_t CutPoint(std::string_view s, size_t max_bytes) {
    if (max_bytes >= s.size()) return s.size();
    size_t i = 0;
    while (i < max_bytes && i + CharBytes(s, i) <= max_bytes) i += CharBytes(s, i);
    return i;
}

// A host folder in Windows form, never cut; empty when unknown.
std::string HostFolderPath(int id) {
    std::string dir(32768, '\0');
    const int got = XS_GETPATH(static_cast<int>(dir.size()), dir.data(), id);
    if (got <= 0) return {};
    dir.resize(static_cast<size_t>(got));
    return dir;
}

}  // namespace

std::string GetWorkFolder() { return HostFolderPath(10); }

namespace {

// Creates a new work copy "VXRMAKE<pid>-<n>.VXR" that did not exist before;
// its descriptor, or -1.
int CreateWorkCopy(const std::string& folder, std::string& work) {
    static std::atomic<unsigned> counter{0};
    for (int tries = 0; tries < 1000; ++tries) {
        const std::string name = folder + "\\VXRMAKE" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1)) + ".VXR";
        const int fd = ::open(win::MapPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            work = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

int CopyToWorkFile(const std::string& source, std::string& work) {
    work.clear();
    win::File in;
    if (source.empty() || !in.Open(source, win::File::Mode::Read)) {
        MessageBox(nullptr, "READ FILE OPEN ERROR", "FielCp", MB_OK);
        return 0;
    }
    const std::string folder = GetWorkFolder();
    std::string name;
    const int fd = folder.empty() ? -1 : CreateWorkCopy(folder, name);
    if (fd < 0) {
        MessageBox(nullptr, "WRITE FILE OPEN ERROR", "FielCp", MB_OK);
        return 0;
    }
    ::close(fd);
    win::File out;
    bool ok = out.Open(name, win::File::Mode::Create);
    // Large pieces: a file call for every few kilobytes costs more than the copy.
    constexpr size_t kChunk = size_t{64} << 10;
    const auto chunk = std::make_unique<char[]>(kChunk);
    while (ok) {
        size_t got = 0;
        if (!in.Read(chunk.get(), kChunk, got)) ok = false;
        if (!ok || got == 0) break;
        ok = out.Write(chunk.get(), got);
    }
    ok = out.Close() && ok;
    if (!ok) {
        std::remove(win::MapPath(name).c_str());
        MessageBox(nullptr, "WRITE FILE OPEN ERROR", "FielCp", MB_OK);
        return 0;
    }
    work = name;
    return 1;
}

size_t ReadBlock(FILE* f, char* buf, int64_t& offset, bool& skip) {
    for (;;) {
        if (fseeko(f, offset, SEEK_SET) != 0) return 0;
        const size_t n = std::fread(buf, 1, kBlockBytes, f);
        if (n == 0) return 0;
        if (skip) {
            // The rest of a line longer than a block: drop it with its line feed.
            const void* lf = std::memchr(buf, '\n', n);
            if (!lf) {
                offset += static_cast<int64_t>(n);
                continue;
            }
            offset += static_cast<const char*>(lf) - buf + 1;
            skip = false;
            continue;
        }
        if (n < kBlockBytes) {
            offset += static_cast<int64_t>(n);
            return n;
        }
        for (size_t i = kBlockBytes; i-- > 0;) {
            if (buf[i] == '\n') {
                offset += static_cast<int64_t>(i + 1);
                return i + 1;
            }
        }
        offset += static_cast<int64_t>(n);
        skip = true;
        return n;
    }
}

bool GetBlockLine(const char* block, size_t length, size_t& pos, char* line) {
    const size_t start = pos;
    const void* lf = pos < length ? std::memchr(block + pos, '\n', length - pos) : nullptr;
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - block) : length;
    pos = end < length ? end + 1 : end;
    size_t n = end - start;
    if (n > 0 && block[start + n - 1] == '\r') --n;
    const std::string_view text(block + start, n);
    n = CutPoint(text, kLineBufBytes - 1);
    std::memcpy(line, block + start, n);
    line[n] = '\0';
    return n > 0;
}

size_t DivFields(const char* line, char (*fields)[kFieldBufBytes]) {
    for (size_t i = 0; i < kMaxFields; ++i) fields[i][0] = '\0';
    std::string work(line);
    const char* at[kMaxFields];
    const size_t count = SplitFieldsInPlace(work.data(), at);
    for (size_t i = 0; i < count; ++i) std::memcpy(fields[i], at[i], std::strlen(at[i]) + 1);
    return count;
}

size_t SplitFieldsInPlace(char* line, const char** fields) {
    const std::string_view text(line);
    size_t count = 0, start = 0;
    // The field from `start` to `to`, cut and ended where it stands (never
    // past `to`, a byte already read).
    auto put = [&](size_t to, bool quoted) {
        if (count >= kMaxFields) return;
        const std::string_view f = text.substr(start, to - start);
        const size_t limit = quoted ? kFieldBufBytes - 1 : kFieldBytes;
        const size_t n = f.size() <= limit ? f.size() : CutPoint(f, limit);
        line[start + n] = '\0';
        fields[count] = line + start;
    };
    // Character by character (a single byte below 0x80 is always a whole
    // character; eight of them that are neither a comma nor a quote are
    // passed at once); the quoted text, always the last field, keeps the rest
    // of the line.
    bool quoted = false;
    for (size_t i = 0; i < text.size() && count < kMaxFields;) {
        if (text.size() - i >= 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            const uint64_t hits = vxr::ByteHits(word, ',') | vxr::ByteHits(word, '"') | (word & 0x8080808080808080u);
            if (!hits) {
                i += 8;
                continue;
            }
            i += static_cast<size_t>(std::countr_zero(hits) / 8);
        } else {
            // The last bytes of the line, fewer than eight, as one word.
            const size_t rest = text.size() - i;
            uint64_t word = 0;
            std::memcpy(&word, text.data() + i, rest);
            const uint64_t hits = (vxr::ByteHits(word, ',') | vxr::ByteHits(word, '"') | (word & 0x8080808080808080u)) &
                                  ((uint64_t{1} << (rest * 8)) - 1);
            if (!hits) break;
            i += static_cast<size_t>(std::countr_zero(hits) / 8);
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            quoted = true;
            break;
        }
        if (c == ',') {
            put(i, false);
            ++count;
            start = i + 1;
        }
        i += CharBytes(text, i);
    }
    put(text.size(), quoted);
    ++count;
    return count < kMaxFields ? count : kMaxFields;
}

void ReadSymSizes(const std::string& text, SymCodeTable& table) {
    long current = 0;
    long a = 0, b = 0, c = 1000, d = 1000;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        const bool ended = lf != std::string::npos;
        std::string line = text.substr(pos, ended ? lf - pos + 1 : std::string::npos);
        pos = ended ? lf + 1 : text.size();
        if (line.size() > 127) continue;  // longer than a line of the file: not a setting
        if (line.size() <= 1 || line.back() != '\n') continue;
        line.pop_back();
        if (line[0] == '[') {
            char* end = nullptr;
            const long x = std::strtol(line.c_str() + 1, &end, 10);
            if (*end != ':') continue;
            const long y = std::strtol(end + 1, &end, 10);
            if (*end != ']') continue;
            // An entry outside the table selects nothing until a valid one.
            const long size = static_cast<long>(table.size());
            current = (x >= 0 && y >= 0 && x < size && y < size && x * 16 + y < size) ? x * 16 + y : -1;
        } else if (line.compare(0, 6, "IMAGE:") == 0) {
            long v[4] = {a, b, c, d};
            const char* p = line.c_str() + 6;
            for (int i = 0; i < 4 && *p; ++i) {
                char* end = nullptr;
                const long n = std::strtol(p, &end, 10);
                if (end != p) v[i] = n;
                p = end;
                while (*p && *p != ',') ++p;
                if (*p == ',') ++p;
            }
            a = v[0], b = v[1], c = v[2], d = v[3];
            if (current >= 0) {
                // In floating point: the extents of a damaged file can be far apart.
                const double w = (static_cast<double>(d) - static_cast<double>(b)) * 0.001,
                             h = (static_cast<double>(c) - static_cast<double>(a)) * 0.001;
                table[static_cast<size_t>(current)].size = w > h ? w : h;
            }
        }
    }
}

void LoadSymCode(SymCodeTable& table) {
    // The profile is read once for its 257 keys (as the profile function
    // would read it: values of at most 19 bytes).
    win::Profile codes;
    codes.Load(win::MapPath("\\karvo\\system\\caddata\\symcnb.sym"));
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string v = codes.Get("SYMCODE", std::to_string(i)).value_or("0").substr(0, 19);
        table[i].code = static_cast<int32_t>(std::atol(v.c_str()));
        table[i].size = 1.0;
    }
    const std::string folder = HostFolderPath(13);
    std::string text;
    if (folder.empty() || !win::ReadWholeFile(folder + "\\SDB.SYM", text)) return;
    ReadSymSizes(text, table);
}

}  // namespace vxrold
