// VXRIPRE: the pre-read of the symbol and line-symbol definitions a VXR file
// carries in SYMBS .. SYMBE blocks. They are stored in two pairs of work
// files (index of 4-byte records, data of 27-byte records) in the process's
// private work folder, read back when a symbol has to be unfolded, and
// deleted at the end of every conversion.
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

// A definition being read: its head and primitives, written whole at SYMBE.
struct Pending {
    bool open = false;
    int16_t symno = 0;
    std::string name;
    float x0 = 0, y0 = 0;
    std::vector<vxri_def_prim> prims;
};

struct Pair {
    std::ofstream idx, dat;
    int32_t next = 0;  // next free data record
    int32_t count = 0;
    bool full = false;
};

bool Store(Pair& pair, bool mode, const Pending& d) {
    const int32_t need = 1 + static_cast<int32_t>(d.prims.size());
    // Record numbers are 16-bit: a definition that would pass the last one is
    // not stored, nor any after it.
    if (pair.full || pair.next + need - 1 > kRecordMax) {
        pair.full = true;
        return false;
    }
    if (!pair.idx.is_open()) {
        pair.idx.open(Native(mode, true), std::ios::binary | std::ios::trunc);
        pair.dat.open(Native(mode, false), std::ios::binary | std::ios::trunc);
    }
    vxri_def_head h{};
    h.length = static_cast<uint8_t>(std::min<size_t>(d.name.size(), 16));
    std::memset(h.symnm, ' ', sizeof h.symnm);
    std::memcpy(h.symnm, d.name.data(), h.length);
    h.x0 = d.x0;
    h.y0 = d.y0;
    h.count = static_cast<int16_t>(d.prims.size());
    const vxri_def_idx ix{d.symno, static_cast<int16_t>(pair.next)};
    pair.idx.write(reinterpret_cast<const char*>(&ix), sizeof ix);
    pair.dat.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto& p : d.prims) pair.dat.write(reinterpret_cast<const char*>(&p), sizeof p);
    pair.next += need;
    ++pair.count;
    return true;
}

bool ReadRecord(bool mode, bool index, int32_t n, void* buf, size_t size) {
    if (n < 0) return false;
    std::ifstream f(Native(mode, index), std::ios::binary);
    if (!f) return false;
    f.seekg(static_cast<std::streamoff>(n) * static_cast<std::streamoff>(size));
    f.read(static_cast<char*>(buf), static_cast<std::streamsize>(size));
    return f.gcount() == static_cast<std::streamsize>(size);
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
    Pending d;
    std::string line;
    while (file.Next(line)) {
        STRING_TOPSPACE_DEL(line);
        STRING_TAILSPACE_DEL(line);
        const std::string key = VXRI_KEYWORD(line);
        if (key.empty() || key == "EOV") continue;
        STRING_KEY_DEL(key, line);
        if (key == "SYMBS") {
            d = Pending{};
            int16_t n = 0;
            if (HALF_INT_VALUE_RTN(line, n) && n != 0) {
                d.open = true;
                d.symno = n;
                LONGSTRING_RTN(line, d.name);
            }
        } else if (!d.open) {
            // The definitions stand in front of the figures.
            if (key == "LINE" || key == "ARC" || key == "CIR" || key == "POLYS" || key == "MOJI" ||
                key == "SYMB" || key == "MARK" || key == "FILLS")
                break;
        } else if (key == "SYMBE") {
            Store(pairs[d.symno > 0 ? 1 : 0], d.symno > 0, d);
            d = Pending{};
        } else if (key == "BPOINT" && d.symno > 0) {
            double x = 0, y = 0;
            if (LONGREAL_VALUE_RTN(line, x) && LONGREAL_VALUE_RTN(line, y)) {
                d.x0 = static_cast<float>(x);
                d.y0 = static_cast<float>(y);
            }
        } else if (key == "BRECT" && d.symno < 0) {
            double w = 0, h = 0;
            if (LONGREAL_VALUE_RTN(line, w) && LONGREAL_VALUE_RTN(line, h)) {
                d.x0 = static_cast<float>(w);
                d.y0 = static_cast<float>(h);
            }
        } else if (key == "PLINE" || key == "PARC" || key == "PCIRC") {
            vxri_def_prim p{};
            p.prm_kind = key == "PLINE" ? 2 : key == "PARC" ? 3 : 4;
            const int n = p.prm_kind == 2 ? 4 : p.prm_kind == 3 ? 6 : 3;
            bool ok = true;
            for (int i = 0; i < n && ok; ++i) {
                float v = 0;
                ok = SHORTREAL_VALUE_RTN(line, v);
                std::memcpy(&p.v[i], &v, sizeof v);
            }
            if (ok && d.prims.size() < static_cast<size_t>(kRecordMax)) d.prims.push_back(p);
        }
    }
    VXRI_SOURCE() = saved;
    file.Close();
    if (pairs[1].count > 0) symbfile = "VXR_SYMB";
    if (pairs[0].count > 0) lsymfile = "VXR_LSYM";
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
    for (bool mode : {true, false})
        for (bool index : {true, false}) {
            const std::string f = PREREAD_FILE(mode, index);
            FILEDEL(f);
        }
}
