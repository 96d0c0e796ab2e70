// The draft file: a magic, a version and tagged sections (FORMAT.md), written
// and read here. Reading checks every length against the bytes left, so a
// broken or foreign file is refused instead of read past its end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "draftdb/engine.h"
#include "win/files.h"

namespace draftdb {
namespace {

constexpr char kMagic[8] = {'K', 'A', 'R', 'V', 'O', 'D', 'R', 'F'};
constexpr uint32_t kVersion = 1;

class Out {
public:
    template <typename T>
    void pod(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        s_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void str(std::string_view v) {
        pod(static_cast<uint32_t>(v.size()));
        s_.append(v);
    }
    void section(const char tag[4], const std::string& body) {
        s_.append(tag, 4);
        str(body);
    }
    std::string& bytes() { return s_; }

private:
    std::string s_;
};

class In {
public:
    explicit In(std::string_view s) : s_(s) {}
    template <typename T>
    bool pod(T& v) {
        if (s_.size() - p_ < sizeof v) return false;
        std::memcpy(&v, s_.data() + p_, sizeof v);
        p_ += sizeof v;
        return true;
    }
    bool str(std::string& v) {
        uint32_t n = 0;
        if (!pod(n) || s_.size() - p_ < n) return false;
        v.assign(s_.substr(p_, n));
        p_ += n;
        return true;
    }
    bool str(std::string_view& v) {
        uint32_t n = 0;
        if (!pod(n) || s_.size() - p_ < n) return false;
        v = s_.substr(p_, n);
        p_ += n;
        return true;
    }
    const char* here() const { return s_.data() + p_; }
    bool raw(void* dst, size_t n) {
        if (s_.size() - p_ < n) return false;
        std::memcpy(dst, s_.data() + p_, n);
        p_ += n;
        return true;
    }
    bool done() const { return p_ == s_.size(); }

private:
    std::string_view s_;
    size_t p_ = 0;
};

std::string Header(const Draft& d) {
    Out o;
    o.str(d.sysnam);
    o.str(d.pname);
    o.str(d.selnam);
    o.pod(d.pframe);
    o.pod(d.psize);
    o.pod(d.version);
    o.pod(d.zuban);
    o.pod(d.past_images);
    o.str(d.back.path);
    o.pod(d.back.dx);
    o.pod(d.back.dy);
    o.pod(d.back.mono);
    o.pod(d.back.R);
    o.pod(d.back.G);
    o.pod(d.back.B);
    return std::move(o.bytes());
}

bool ReadHeader(std::string_view b, Draft& d) {
    In i(b);
    return i.str(d.sysnam) && i.str(d.pname) && i.str(d.selnam) && i.pod(d.pframe) && i.pod(d.psize) &&
           i.pod(d.version) && i.pod(d.zuban) && i.pod(d.past_images) && i.str(d.back.path) && i.pod(d.back.dx) &&
           i.pod(d.back.dy) && i.pod(d.back.mono) && i.pod(d.back.R) && i.pod(d.back.G) && i.pod(d.back.B) &&
           i.done();
}

std::string Names(const std::map<int16_t, std::string>& names) {
    Out o;
    o.pod(static_cast<uint32_t>(names.size()));
    for (const auto& [k, v] : names) {
        o.pod(k);
        o.str(v);
    }
    return std::move(o.bytes());
}

bool ReadNames(std::string_view b, std::map<int16_t, std::string>& names) {
    In i(b);
    uint32_t n = 0;
    if (!i.pod(n)) return false;
    for (uint32_t k = 0; k < n; ++k) {
        int16_t key = 0;
        std::string v;
        if (!i.pod(key) || !i.str(v)) return false;
        names[key] = std::move(v);
    }
    return i.done();
}

std::string Leaves(const Draft& d) {
    Out o;
    o.pod(static_cast<uint32_t>(d.leaves.size()));
    for (const auto& [k, v] : d.leaves) {
        o.pod(k);
        o.pod(v);
    }
    return std::move(o.bytes());
}

bool ReadLeaves(std::string_view b, Draft& d) {
    In i(b);
    uint32_t n = 0;
    if (!i.pod(n)) return false;
    for (uint32_t k = 0; k < n; ++k) {
        int16_t key = 0;
        vfield_rec v{};
        if (!i.pod(key) || !i.pod(v)) return false;
        d.leaves[key] = v;
    }
    return i.done();
}

std::string Layers(const Draft& d) {
    Out o;
    o.pod(static_cast<uint32_t>(d.layers.size()));
    for (const auto& [k, v] : d.layers) {
        o.pod(k);
        o.str(v.name);
        o.pod(v.colour);
        o.pod(v.group);
        o.pod(v.kei);
        o.pod(v.trans);
        o.pod(static_cast<uint8_t>(v.display));
    }
    return std::move(o.bytes());
}

bool ReadLayers(std::string_view b, Draft& d) {
    In i(b);
    uint32_t n = 0;
    if (!i.pod(n)) return false;
    for (uint32_t k = 0; k < n; ++k) {
        int16_t key = 0;
        Layer l;
        uint8_t shown = 0;
        if (!i.pod(key) || !i.str(l.name) || !i.pod(l.colour) || !i.pod(l.group) || !i.pod(l.kei) ||
            !i.pod(l.trans) || !i.pod(shown))
            return false;
        l.display = shown != 0;
        d.layers[key] = std::move(l);
    }
    return i.done();
}

// Attribute value sizes by table; a stored table of another size is refused.
constexpr size_t kAttrSize[kAttrKinds] = {sizeof(PntAttr), sizeof(LineAttr), sizeof(ArrowAttr),
                                          sizeof(SymbAttr), sizeof(MarkAttr), sizeof(FaceAttr)};

std::string Attrs(const Draft& d) {
    Out o;
    for (int k = 0; k < kAttrKinds; ++k) {
        o.pod(static_cast<uint32_t>(kAttrSize[k]));
        o.pod(static_cast<uint32_t>(d.attrs[k].size()));
        for (const auto& v : d.attrs[k].values()) o.bytes().append(v);
    }
    return std::move(o.bytes());
}

bool ReadAttrs(std::string_view b, Draft& d) {
    In i(b);
    for (int k = 0; k < kAttrKinds; ++k) {
        uint32_t size = 0, n = 0;
        if (!i.pod(size) || !i.pod(n) || size != kAttrSize[k] || n > 32767) return false;
        std::string v(size, '\0');
        for (uint32_t j = 0; j < n; ++j) {
            if (!i.raw(v.data(), size)) return false;
            // Ids are positions: a duplicate would shift every later id.
            if (d.attrs[k].Intern(v.data(), size) != static_cast<int16_t>(j + 1)) return false;
        }
    }
    return i.done();
}

std::string Tables(const Draft& d) {
    Out o;
    o.pod(d.colours);
    o.pod(d.colour_set);
    o.pod(d.fills);
    o.pod(d.fill_set);
    o.pod(static_cast<uint32_t>(d.widths.size()));
    for (const auto& [w, p] : d.widths) {
        o.pod(w);
        o.pod(p);
    }
    o.pod(static_cast<uint32_t>(d.fonts.size()));
    for (const auto& [k, f] : d.fonts) {
        o.pod(k);
        o.pod(f.hankaku);
        o.str(f.name1);
        o.str(f.name2);
    }
    return std::move(o.bytes());
}

bool ReadTables(std::string_view b, Draft& d) {
    In i(b);
    uint32_t n = 0;
    // The defined flags are stored a byte each; a byte other than 0 or 1 in a
    // broken file must not become an invalid bool, so any non-zero byte is set.
    auto flags = [&i](std::array<bool, EX_MAX_COLOR>& set) {
        std::array<uint8_t, EX_MAX_COLOR> raw{};
        if (!i.pod(raw)) return false;
        for (size_t k = 0; k < raw.size(); ++k) set[k] = raw[k] != 0;
        return true;
    };
    if (!i.pod(d.colours) || !flags(d.colour_set) || !i.pod(d.fills) || !flags(d.fill_set) || !i.pod(n) ||
        n > EX_MAX_WIDTH)
        return false;
    for (uint32_t k = 0; k < n; ++k) {
        float w = 0;
        uint8_t p = 0;
        if (!i.pod(w) || !i.pod(p)) return false;
        d.widths.emplace_back(w, p);
    }
    if (!i.pod(n)) return false;
    for (uint32_t k = 0; k < n; ++k) {
        int16_t key = 0;
        Font f;
        if (!i.pod(key) || !i.pod(f.hankaku) || !i.str(f.name1) || !i.str(f.name2)) return false;
        d.fonts[key] = std::move(f);
    }
    // Each font by its names, at its lowest number (a file may list a font twice).
    for (const auto& [key, f] : d.fonts)
        d.font_numbers.emplace(draftdb::FontKey{f.hankaku, f.name1, f.name2}, key);
    return i.done();
}

// Record bytes and extended data are copied as they are kept; an entry
// without extended data is a zero count.
constexpr char kNoExdata[2] = {0, 0};

// Length of the RECS body, or more than UINT32_MAX when it cannot be counted.
uint64_t RecordsSize(const Draft& d) {
    uint64_t n = sizeof(uint32_t);
    for (size_t k = 0; k < d.records.size(); ++k) {
        const Record& r = d.records[k];
        n += 2 + sizeof(uint32_t) + r.size + (r.has_exdata ? ExdataSize(r) : sizeof kNoExdata);
    }
    return n;
}

template <typename Sink>
void PutRecords(const Draft& d, Sink& out) {
    auto count = static_cast<uint32_t>(d.records.size());
    out.put(&count, sizeof count);
    for (size_t k = 0; k < d.records.size(); ++k) {
        const Record& r = d.records[k];
        char head[6];
        head[0] = static_cast<char>(r.deleted);
        head[1] = static_cast<char>(r.work);
        std::memcpy(head + 2, &r.size, 4);
        out.put(head, sizeof head);
        // Extended data follows the bytes in the store.
        if (r.has_exdata) {
            out.put(r.data, r.size + ExdataSize(r));
        } else {
            out.put(r.data, r.size);
            out.put(kNoExdata, sizeof kNoExdata);
        }
    }
}

bool ReadRecords(std::string_view b, Draft& d) {
    In i(b);
    uint32_t n = 0;
    // Each record takes at least its two flags, its length and its count.
    if (!i.pod(n) || n > (b.size() - sizeof n) / 8) return false;
    d.records.clear();
    d.records.resize(n);
    for (size_t idx = 0; idx < n; ++idx) {
        Record& r = d.records[idx];
        uint8_t del = 0;
        uint16_t nx = 0;
        std::string_view bytes;
        if (!i.pod(del) || !i.pod(r.work) || !i.str(bytes)) return false;
        // The body lies in the draft's own store (Deserialize adopted the
        // file), which is not const: records point into it.
        r.data = const_cast<char*>(bytes.data());
        r.size = static_cast<uint32_t>(bytes.size());
        r.deleted = del != 0;
        const char* ex = i.here();
        if (!i.pod(nx)) return false;
        bool ordered = true;
        int prev = INT16_MIN - 1;
        for (uint16_t k = 0; k < nx; ++k) {
            int16_t kind = 0;
            std::string_view v;
            if (!i.pod(kind) || !i.str(v)) return false;
            ordered = ordered && kind > prev;
            prev = kind;
        }
        if (nx == 0) continue;
        // The entries follow the bytes, as kept in memory.
        if (ordered) {
            r.has_exdata = true;
            continue;
        }
        // Kinds out of order or repeated: the last of a kind counts, and the
        // entries are kept in order, as every writer stores them.
        std::map<int16_t, std::string_view> entries;
        In e(std::string_view(ex, static_cast<size_t>(i.here() - ex)));
        e.pod(nx);
        for (uint16_t k = 0; k < nx; ++k) {
            int16_t kind = 0;
            std::string_view v;
            e.pod(kind);
            e.str(v);
            entries[kind] = v;
        }
        if (!SetExdata(d, idx, {entries.begin(), entries.end()})) return false;
    }
    return i.done();
}

// Sections before RECS: magic, version, header, names, mode, leaves, layers,
// attributes and tables.
std::string Front(const Draft& d) {
    Out o;
    o.bytes().append(kMagic, sizeof kMagic);
    o.pod(kVersion);
    o.section("HEAD", Header(d));
    o.section("GNAM", Names(d.gnames));
    o.section("NAME", Names(d.names));
    o.section("MODE", std::string(reinterpret_cast<const char*>(d.mode.data()), d.mode.size()));
    o.section("LEAF", Leaves(d));
    o.section("LAYR", Layers(d));
    o.section("ATTR", Attrs(d));
    o.section("TABL", Tables(d));
    return std::move(o.bytes());
}

struct StringSink {
    std::string& s;
    void put(const void* p, size_t n) { s.append(static_cast<const char*>(p), n); }
};

// Collects small pieces into large writes.
class FileSink {
public:
    explicit FileSink(win::AtomicFileWriter& w) : w_(w), buf_(std::make_unique_for_overwrite<char[]>(kSize)) {}
    void put(const void* p, size_t n) {
        if (n <= kSize - used_) {
            std::memcpy(buf_.get() + used_, p, n);
            used_ += n;
            return;
        }
        if (!flush()) return;
        if (n >= kSize / 2) ok_ = ok_ && w_.Write(p, n);
        else put(p, n);
    }
    bool flush() {
        if (used_) ok_ = ok_ && w_.Write(buf_.get(), used_);
        used_ = 0;
        return ok_;
    }

private:
    static constexpr size_t kSize = 1 << 20;
    win::AtomicFileWriter& w_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
    bool ok_ = true;
};

template <typename Sink>
bool PutDraft(const Draft& d, const std::string& front, Sink& out) {
    uint64_t recs = RecordsSize(d);
    if (recs > UINT32_MAX) return false;
    auto len = static_cast<uint32_t>(recs);
    out.put(front.data(), front.size());
    out.put("RECS", 4);
    out.put(&len, sizeof len);
    PutRecords(d, out);
    return true;
}

}  // namespace

std::string Serialize(const Draft& d) {
    std::string front = Front(d);
    std::string out;
    out.reserve(front.size() + 8 + std::min<uint64_t>(RecordsSize(d), UINT32_MAX));
    StringSink sink{out};
    // A draft too large for the file's counts gives no bytes.
    if (!PutDraft(d, front, sink)) out.clear();
    return out;
}

bool WriteDraftFile(const Draft& d, std::string_view path) {
    std::string front = Front(d);
    win::AtomicFileWriter w(path);
    if (!w.ok()) return false;
    FileSink sink(w);
    if (!PutDraft(d, front, sink) || !sink.flush()) return false;
    return w.Commit();
}

namespace {

bool Parse(std::string_view bytes, Draft& d);

}  // namespace

bool Deserialize(std::string_view bytes, Draft& d) { return Deserialize(std::string(bytes), d); }

bool Deserialize(std::string&& file, Draft& d) { return Parse(d.store.Adopt(std::move(file)), d); }

Result ReadDraft(std::string_view path, Draft& d) {
    std::filesystem::path p = win::MapPath(path);
    if (p.empty()) return kNotFound;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kNotFound;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return kNotFound;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        std::string bytes;
        if (!win::ReadWholeFile(path, bytes)) return kNotFound;
        return Deserialize(std::move(bytes), d) ? kOk : kBroken;
    }
    // Read straight into the draft's store; one byte more than the file's
    // size shows a file that grew meanwhile, which is then read the ordinary way.
    auto size = static_cast<size_t>(st.st_size);
    char* room = d.store.FileRoom(size + 1);
    size_t used = 0;
    while (used <= size) {
        ssize_t r = ::read(fd, room + used, size + 1 - used);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ::close(fd);
            return kNotFound;
        }
        if (r == 0) break;
        used += static_cast<size_t>(r);
    }
    ::close(fd);
    if (used > size) {
        std::string bytes;
        if (!win::ReadWholeFile(path, bytes)) return kNotFound;
        return Deserialize(std::move(bytes), d) ? kOk : kBroken;
    }
    return Parse(d.store.FileRead(used), d) ? kOk : kBroken;
}

namespace {

// Reads the sections of a draft file held in the draft's own store.
bool Parse(std::string_view bytes, Draft& d) {
    if (bytes.size() < sizeof kMagic + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    In i(bytes.substr(sizeof kMagic));
    uint32_t version = 0;
    if (!i.pod(version) || version != kVersion) return false;
    unsigned seen = 0;
    while (!i.done()) {
        char tag[4];
        std::string_view body;
        if (!i.raw(tag, 4) || !i.str(body)) return false;
        std::string_view t(tag, 4);
        bool ok = true;
        if (t == "HEAD") ok = ReadHeader(body, d), seen |= 1;
        else if (t == "GNAM") ok = ReadNames(body, d.gnames);
        else if (t == "NAME") ok = ReadNames(body, d.names);
        else if (t == "MODE") {
            ok = body.size() == d.mode.size();
            if (ok) std::memcpy(d.mode.data(), body.data(), body.size());
        } else if (t == "LEAF") ok = ReadLeaves(body, d);
        else if (t == "LAYR") ok = ReadLayers(body, d);
        else if (t == "ATTR") ok = ReadAttrs(body, d);
        else if (t == "TABL") ok = ReadTables(body, d);
        else if (t == "RECS") ok = ReadRecords(body, d), seen |= 2;
        // Unknown sections are skipped, so a later version can add some.
        if (!ok) return false;
    }
    return seen == 3;
}

}  // namespace

}  // namespace draftdb
