// Global atoms shared by every process of one user: a reference-counted table
// file in the per-user runtime folder, read and rewritten while flock holds it.
// Integer atoms ("#123", MAKEINTATOM) never enter the table. Local atoms
// (AddAtom) are not provided: nothing in the system uses them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace win {

std::filesystem::path RuntimeFolder() {
    namespace fs = std::filesystem;
    fs::path folder;
    if (const char* own = std::getenv("KARVO_RUNTIME_DIR"); own && *own) {
        folder = own;
    } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && fs::is_directory(xdg)) {
        folder = fs::path(xdg) / "karvo";
    } else {
        folder = TempFolder() / "runtime";
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        ::chmod(folder.c_str(), 0700);
    }
    return folder;
}

}  // namespace win

namespace {

constexpr ATOM kFirstAtom = 0xC000;
constexpr ATOM kLastAtom = 0xFFFF;
constexpr size_t kMaxName = 255;
constexpr std::string_view kHeader = "KARVO-ATOMS 1\n";

struct Entry {
    ATOM atom = 0;
    uint32_t refs = 0;
    std::string name;
};

// Integer atoms: MAKEINTATOM(n) pointers and "#n" names with 1 <= n < 0xC000.
// Returns 0 when the name is not an integer atom; sets `bad` when it looks like
// one but is out of range.
ATOM IntegerAtom(LPCSTR name, bool& bad) {
    bad = false;
    auto value = reinterpret_cast<uintptr_t>(name);
    if (value < 0x10000) {
        bad = value == 0 || value >= kFirstAtom;
        return bad ? 0 : static_cast<ATOM>(value);
    }
    if (name[0] != '#') return 0;
    std::string_view digits(name + 1);
    unsigned n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;  // an ordinary name
    bad = n == 0 || n >= kFirstAtom;
    return bad ? 0 : static_cast<ATOM>(n);
}

// Lines "XXXX refs length name\n" after a header line. Parsing stops at the
// first entry that does not read back, so a damaged table loses only its tail.
std::vector<Entry> Parse(std::string_view text) {
    std::vector<Entry> out;
    if (text.substr(0, kHeader.size()) != kHeader) return out;
    size_t pos = kHeader.size();
    auto number = [&](int base, unsigned long& v) {
        const char* b = text.data() + pos;
        const char* e = text.data() + text.size();
        auto r = std::from_chars(b, e, v, base);
        if (r.ec != std::errc() || r.ptr == b || r.ptr == e || *r.ptr != ' ') return false;
        pos = static_cast<size_t>(r.ptr - text.data()) + 1;
        return true;
    };
    while (pos < text.size()) {
        unsigned long atom = 0, refs = 0, len = 0;
        if (!number(16, atom) || !number(10, refs) || !number(10, len)) break;
        if (atom < kFirstAtom || atom > kLastAtom || refs == 0 || len == 0 || len > kMaxName) break;
        if (text.size() - pos < len + 1 || text[pos + len] != '\n') break;
        out.push_back({static_cast<ATOM>(atom), static_cast<uint32_t>(refs), std::string(text.substr(pos, len))});
        pos += len + 1;
    }
    return out;
}

std::string Format(const std::vector<Entry>& entries) {
    std::string s(kHeader);
    char head[40];
    for (const Entry& e : entries) {
        std::snprintf(head, sizeof head, "%04X %u %zu ", e.atom, e.refs, e.name.size());
        s += head;
        s += e.name;
        s += '\n';
    }
    return s;
}

// The table, locked for the life of the object.
class Table {
public:
    Table() {
        auto path = win::RuntimeFolder() / "atoms";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                Close();
                return;
            }
        }
        std::string text;
        char buf[8192];
        for (;;) {
            ssize_t n = ::pread(fd_, buf, sizeof buf, static_cast<off_t>(text.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        entries = Parse(text);
    }
    ~Table() { Close(); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool ok() const { return fd_ >= 0; }

    Entry* Find(std::string_view name) {
        for (Entry& e : entries) {
            if (sjis::EqualsNoCase(e.name, name)) return &e;
        }
        return nullptr;
    }
    Entry* Find(ATOM atom) {
        for (Entry& e : entries) {
            if (e.atom == atom) return &e;
        }
        return nullptr;
    }
    // The lowest free atom, or 0 when the table is full.
    ATOM FreeAtom() const {
        std::vector<bool> used(kLastAtom - kFirstAtom + 1);
        for (const Entry& e : entries) used[e.atom - kFirstAtom] = true;
        for (size_t i = 0; i < used.size(); ++i) {
            if (!used[i]) return static_cast<ATOM>(kFirstAtom + i);
        }
        return 0;
    }

    bool Save() {
        std::string text = Format(entries);
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return ::ftruncate(fd_, static_cast<off_t>(text.size())) == 0;
    }

    std::vector<Entry> entries;

private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
        fd_ = -1;
    }
    int fd_ = -1;
};

bool ValidName(LPCSTR name) {
    if (name == nullptr) return false;
    size_t n = std::strlen(name);
    return n > 0 && n <= kMaxName;
}

// Integer atoms and refused names need no table: true with the answer (0 and
// the last error for a refused name).
bool AnswerWithoutTable(LPCSTR name, ATOM& answer) {
    bool bad = false;
    answer = name ? IntegerAtom(name, bad) : 0;
    if (answer != 0) return true;
    if (bad || !ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return true;
    }
    return false;
}

ATOM TableMissing() {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR name) {
    ATOM answer = 0;
    if (AnswerWithoutTable(name, answer)) return answer;
    Table table;
    if (!table.ok()) return TableMissing();
    ATOM a = 0;
    if (Entry* e = table.Find(std::string_view(name))) {
        ++e->refs;
        a = e->atom;
    } else if ((a = table.FreeAtom()) != 0) {
        table.entries.push_back({a, 1, name});
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return table.Save() ? a : (SetLastError(ERROR_WRITE_FAULT), ATOM{0});
}

ATOM GlobalFindAtom(LPCSTR name) {
    ATOM answer = 0;
    if (AnswerWithoutTable(name, answer)) return answer;
    Table table;
    if (!table.ok()) return TableMissing();
    if (Entry* e = table.Find(std::string_view(name))) return e->atom;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

ATOM GlobalDeleteAtom(ATOM atom) {
    if (atom != 0 && atom < kFirstAtom) return 0;  // integer atoms have nothing to delete
    Table table;
    Entry* e = table.ok() ? table.Find(atom) : nullptr;
    if (e == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return atom;
    }
    if (--e->refs == 0) {
        table.entries.erase(table.entries.begin() + (e - table.entries.data()));
    }
    if (!table.Save()) {
        SetLastError(ERROR_WRITE_FAULT);
        return atom;
    }
    return 0;
}

UINT GlobalGetAtomName(ATOM atom, LPSTR buf, int size) {
    if (buf == nullptr || size <= 0 || atom == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name;
    if (atom < kFirstAtom) {
        name = "#" + std::to_string(atom);
    } else {
        Table table;
        Entry* e = table.ok() ? table.Find(atom) : nullptr;
        if (e == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            buf[0] = '\0';
            return 0;
        }
        name = e->name;
    }
    // A name that does not fit is cut (never inside a double-byte character).
    size_t n = sjis::CutPoint(name, static_cast<size_t>(size) - 1);
    std::memcpy(buf, name.data(), n);
    buf[n] = '\0';
    if (n < name.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<UINT>(n);
}
