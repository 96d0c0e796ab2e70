// VXRIPRE: the pre-read of the symbol and line-symbol definitions a VXR file
// carries in SYMBS .. SYMBE blocks. They are stored in two pairs of work
// files (index of 4-byte records, data of 27-byte records) in the process's
// private work folder, read back when a symbol has to be unfolded, and
// deleted at the end of every conversion.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include "drivecheck/drivecheck.h"
#include "filesvc/filesvc.h"
#include "vxrin.h"
#include "win/files.h"

namespace {
constexpr int32_t kRecordMax = 32767;

std::filesystem::path Native(bool mode, bool index) { return win::MapPath(PREREAD_FILE(mode, index)); }

using DataRecord = std::array<char, 27>;

// One pair of work files being built: its index and data records in order
// of record number, written out whole at the end of the pass.
struct Pair {
    std::vector<vxri_def_idx> idx;
    std::vector<DataRecord> dat;
    int32_t head = -1;  // record of the current head; -1 when none is open
    int32_t count = 0;  // completed definitions
    bool full = false;

    // True when the next record number is still a 16-bit one. Otherwise the
    // definition being stored, which would pass the last one, is dropped
    // with its records, and no definition after it is stored.
    bool Room() {
        if (!full && static_cast<int32_t>(dat.size()) > kRecordMax) {
            full = true;
            idx.resize(static_cast<size_t>(count));
            if (head >= 0) dat.resize(static_cast<size_t>(head));
            head = -1;
        }
        return !full;
    }
    // PREREADDEFWRITEBEGIN
    void Begin(int16_t symno, const std::string& name, float x0, float y0) {
        if (!Room()) return;
        vxri_def_head h{};
        h.length = static_cast<uint8_t>(std::min<size_t>(name.size(), sizeof h.symnm));
        std::memset(h.symnm, ' ', sizeof h.symnm);
        std::memcpy(h.symnm, name.data(), h.length);
        h.x0 = x0;
        h.y0 = y0;
        h.count = 0;
        head = static_cast<int32_t>(dat.size());
        dat.push_back(Bytes(h));
        if (idx.size() <= static_cast<size_t>(count)) idx.resize(static_cast<size_t>(count) + 1);
        idx[static_cast<size_t>(count)] = {symno, static_cast<int16_t>(head)};
    }
    // PREREADDEFWRITE
    void Write(const vxri_def_prim& p) {
        if (head < 0 || !Room()) return;
        dat.push_back(Bytes(p));
    }
    // PREREADDEFWRITEEND
    void End() {
        if (head < 0 || full) return;
        vxri_def_head h{};
        std::memcpy(&h, dat[static_cast<size_t>(head)].data(), sizeof h);
        h.count = static_cast<int16_t>(static_cast<int32_t>(dat.size()) - head - 1);
        dat[static_cast<size_t>(head)] = Bytes(h);
        head = -1;
        ++count;
    }
    template <typename T>
    static DataRecord Bytes(const T& t) {
        static_assert(sizeof t == sizeof(DataRecord));
        DataRecord r{};
        std::memcpy(r.data(), &t, sizeof t);
        return r;
    }
    void Save(bool mode) const {
        std::ofstream i(Native(mode, true), std::ios::binary | std::ios::trunc);
        i.write(reinterpret_cast<const char*>(idx.data()),
                static_cast<std::streamsize>(idx.size() * sizeof idx[0]));
        std::ofstream d(Native(mode, false), std::ios::binary | std::ios::trunc);
        for (const auto& r : dat) d.write(r.data(), static_cast<std::streamsize>(r.size()));
    }
};

// The work files as read back: each is read once, on its first use after the
// pre-read, since an unfolding reads every record of its definition and a
// file may place a symbol many times. A file that is missing reads as empty.
struct Stored {
    bool loaded = false;
    std::string bytes;
};
Stored STORED[2][2];  // [mode][index]

void Forget() {
    for (auto& pair : STORED)
        for (auto& file : pair) file = Stored{};
}

bool ReadRecord(bool mode, bool index, int32_t n, void* buf, size_t size) {
    if (n < 0) return false;
    Stored& file = STORED[mode ? 1 : 0][index ? 1 : 0];
    if (!file.loaded) {
        file.loaded = true;
        if (!win::ReadWholeFile(PREREAD_FILE(mode, index), file.bytes)) file.bytes.clear();
    }
    const size_t at = static_cast<size_t>(n) * size;
    if (at + size > file.bytes.size()) return false;
    std::memcpy(buf, file.bytes.data() + at, size);
    return true;
}

// Keyword of a line of this pass: the text before the first comma when the
// comma stands past the second byte, else the whole line when it holds
// "SYMBE"; blanks removed.
std::string PreKeyword(const std::string& line) {
    const size_t comma = line.find(',');
    std::string key;
    if (comma != std::string::npos && comma >= 2)
        key = line.substr(0, comma);
    else if (line.find("SYMBE") != std::string::npos)
        key = line;
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    return key;
}

bool IsFigureKeyword(const std::string& key) {
    static const char* const figures[] = {"LINE", "ARC",   "CIR",   "POLYS",  "MOJI",   "CMOJI",
                                          "MARK", "HIKI",  "SUNPO", "ASUNPO", "CONTAS", "CLOTH",
                                          "SYMB", "FILLS", "PCIR",  "BIMG",   "PIMG"};
    return std::find(std::begin(figures), std::end(figures), key) != std::end(figures);
}
}  // namespace

std::string PREREAD_FILE(bool mode, bool index) {
    std::string dir;
    DRIVETESTDIRECTORY(1, dir);
    return dir + (mode ? "VXR_SYMB" : "VXR_LSYM") + (index ? ".IDX" : ".DAT");
}

bool PREREADDEFINIT(const std::string& F_NAME, std::string& symbfile, std::string& lsymfile) {
    symbfile.clear();
    lsymfile.clear();
    PREREADDEFFINISH();
    VxrLines file;
    if (!file.Open(F_NAME)) return false;
    VxrLines* const saved = VXRI_SOURCE();
    VXRI_SOURCE() = &file;
    Pair pairs[2];  // [0] line symbols, [1] symbols
    auto pair = [&pairs](int16_t number) -> Pair& { return pairs[number > 0 ? 1 : 0]; };
    // The parts still missing in the current definition.
    enum : unsigned { DEF_SYMBS = 1, DEF_BPOINT = 2, DEF_BRECT = 4, ALL = 7 };
    unsigned DSET = ALL;
    int16_t number = 0;
    std::string name;
    float x0 = 0, y0 = 0;
    std::string line;
    // Definitions are read only from a file whose first line is a version
    // record of major version 1.
    bool versioned = false;
    if (file.Next(line)) {
        STRING_TOPSPACE_DEL(line);
        STRING_TAILSPACE_DEL(line);
        int32_t version = 0;
        if (line.find("VER") != std::string::npos) {
            STRING_KEY_DEL("VER", line);
            versioned = INT_VALUE_RTN(line, version) && version == 1;
        }
    }
    while (versioned && file.Next(line)) {
        STRING_TOPSPACE_DEL(line);
        STRING_TAILSPACE_DEL(line);
        if (line.empty() || line.find("EOV") != std::string::npos) continue;
        const std::string key = PreKeyword(line);
        // The definitions stand in front of the figures.
        if (IsFigureKeyword(key)) break;
        if (key == "SYMBS") {
            STRING_KEY_DEL("SYMBS", line);
            int16_t n = 0;
            std::string nm;
            if (!HALF_INT_VALUE_RTN(line, n) || n == 0 || !STRING_RTN(line, nm)) continue;
            DSET &= ~DEF_SYMBS;
            number = n;
            name = nm.substr(0, 16);
        } else if (key == "BPOINT" || key == "BRECT") {
            STRING_KEY_DEL(key, line);
            if ((DSET & DEF_SYMBS) != 0 || DSET == 0) continue;
            double a = 0, b = 0;
            if (!LONGREAL_VALUE_RTN(line, a) || !LONGREAL_VALUE_RTN(line, b)) continue;
            if (key == "BPOINT") {
                x0 = static_cast<float>(a);
                y0 = static_cast<float>(b);
                DSET &= ~DEF_BPOINT;
            } else {
                DSET &= ~DEF_BRECT;
            }
            if (DSET == 0) pair(number).Begin(number, name, x0, y0);
        } else if (key == "PLINE" || key == "PARC" || key == "PCIRC") {
            STRING_KEY_DEL(key, line);
            if (DSET != 0) continue;
            vxri_def_prim p{};
            p.prm_kind = key == "PLINE" ? 2 : key == "PARC" ? 3 : 4;
            const int n = p.prm_kind == 2 ? 4 : p.prm_kind == 3 ? 6 : 3;
            bool ok = true;
            for (int i = 0; i < n && ok; ++i) {
                float v = 0;
                ok = SHORTREAL_VALUE_RTN(line, v);
                std::memcpy(&p.v[i], &v, sizeof v);
            }
            // A definition left open by a block without its SYMBE takes the
            // primitives of the next block; they stay with the pair it began in.
            if (ok) (pairs[1].head >= 0 ? pairs[1] : pairs[0].head >= 0 ? pairs[0] : pair(number)).Write(p);
        } else if (key == "SYMBE") {
            if (DSET != 0) continue;
            DSET = ALL;
            (pairs[1].head >= 0 ? pairs[1] : pairs[0].head >= 0 ? pairs[0] : pair(number)).End();
        }
    }
    VXRI_SOURCE() = saved;
    file.Close();
    for (bool mode : {true, false}) {
        const Pair& p = pairs[mode ? 1 : 0];
        if (p.count > 0) {
            p.Save(mode);
            (mode ? symbfile : lsymfile) = mode ? "VXR_SYMB" : "VXR_LSYM";
        }
    }
    return pairs[0].count + pairs[1].count > 0;
}

bool PREREADDEFPRMREPBEGIN(int16_t& seekp, bool mode, int16_t symno, std::string& symnm, double& x0,
                           double& y0, int16_t& count) {
    vxri_def_idx ix{};
    for (int32_t i = 0;; ++i) {
        if (!ReadRecord(mode, true, i, &ix, sizeof ix)) return false;
        if (ix.symno == symno) break;
    }
    vxri_def_head h{};
    if (!ReadRecord(mode, false, ix.adres, &h, sizeof h)) return false;
    symnm.assign(h.symnm, std::min<size_t>(h.length, 16));
    x0 = h.x0;
    y0 = h.y0;
    count = h.count;
    seekp = static_cast<int16_t>(ix.adres + 1);
    return true;
}

bool PREREADDEFPRMREP(int16_t& seekp, bool mode, vxri_def_prim& sprm) {
    const bool ok = ReadRecord(mode, false, seekp, &sprm, sizeof sprm);
    seekp = static_cast<int16_t>(seekp + 1);
    return ok;
}

void PREREADDEFFINISH() {
    Forget();
    for (bool mode : {true, false})
        for (bool index : {true, false}) {
            const std::string f = PREREAD_FILE(mode, index);
            FILEDEL(f);
        }
}
