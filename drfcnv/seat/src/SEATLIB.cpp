// The seat library's cursor, index search and record reads (one design for
// the symbol seat and the line-symbol seat).
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "drivecheck/drivecheck.h"
#include "seat_lib.h"
#include "win/files.h"

namespace seat {

namespace {

// Headers and primitives are both 27 bytes, so every data record, of either kind, is addressed by
// one record number.
constexpr int32_t kIdxSize = static_cast<int32_t>(sizeof(seat_idx_rec));
constexpr int32_t kDatSize = static_cast<int32_t>(sizeof(seat_prm_rec));

// The status test: true when the seat must not be copied again.
bool KeepWorkCopies() {
    // Integer division takes the hundreds of the status. Example: 150 gives 1, so the copies are
    // kept; 250 gives 2, so they are refreshed.
    const int32_t hundreds = GEOSYSTEMSTATUS() / 100;
    return hundreds == 0 || hundreds == 1;
}

// The path, file number, size and modification time of a file, as one text
// (a seat replaced whole gets a new file number even within one tick).
std::string Stamp(const std::string& path) {
    // When stat fails this returns an empty string, so a missing file adds only an empty part to
    // the stamp.
    const auto p = win::MapPath(path);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::string();
    return p.string() + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

// Record numbers outside 0..max_idx_ are refused without touching the file. This covers the case
// where no index is open, because max_idx_ is then -1.
bool SeatLib::ReadIndex(int32_t n, seat_idx_rec& rec) {
    if (n < 0 || n > max_idx_) return false;
    FDHOLD();
    bool ok = RECSEEK(idx_, n) == 0 && RECREAD(idx_, &rec) == 0;
    FDFREE();
    return ok;
}

bool SeatLib::ReadData(int32_t n, void* rec) {
    if (n < 0 || n > max_dat_) return false;
    FDHOLD();
    bool ok = RECSEEK(dat_, n) == 0 && RECREAD(dat_, rec) == 0;
    FDFREE();
    return ok;
}

// An entry is used only when it names a symbol and its header record exists.
bool SeatLib::Usable(const seat_idx_rec& rec) const {
    return rec.symno > 0 && rec.adres >= 0 && rec.adres <= max_dat_;
}

// Starting at -1 lets NextSymbol's increment begin at index record 0.
void SeatLib::FirstSymbol(SSCB& scb) {
    scb.sid = -1;
    NextSymbol(scb);
}

void SeatLib::NextSymbol(SSCB& scb) {
    for (;;) {
        // The int16_t sid is not incremented once it reaches INT16_MAX, so it cannot overflow. At
        // the end sid is parked past the last record and symno is set to -1, which is the end
        // marker that GetPrim and GetName test.
        if (scb.sid >= max_idx_ || scb.sid == INT16_MAX) {
            scb.sid = static_cast<int16_t>(max_idx_ < INT16_MAX ? max_idx_ + 1 : INT16_MAX);
            scb.symno = -1;
            return;
        }
        ++scb.sid;
        seat_idx_rec rec{};
        // Deleted entries, entries with a bad address and failed reads are skipped, and the scan
        // moves on to the next record.
        if (ReadIndex(scb.sid, rec) && Usable(rec)) {
            scb.symno = rec.symno;
            scb.infad = rec.adres;
            return;
        }
    }
}

// Close comes first, so reopening with the same block releases the previous files.
void SeatLib::Open(SSCB& scb, std::string_view name, uint8_t mode) {
    Close(scb);
    std::string nm(name.substr(0, 15));
    if (nm.empty() || nm[0] == '*') nm = default_name_;
    std::string seat_dir, work_dir;
    DRIVETESTDIRECTORY(72, seat_dir);
    DRIVETESTDIRECTORY(3, work_dir);
    char drive = ' ';
    DRIVETESTDRIVE(11, drive);
    // A ready alternate drive replaces only the first character of the seat folder path.
    if (drive != ' ' && drive != '\0' && DEVREADY(drive) && !seat_dir.empty()) seat_dir[0] = drive;
    const std::string base = default_name_;
    // Only this library's own seat is copied, even when the caller named a different one. Copying
    // happens only when both source files exist and the status does not say to keep the copies.
    if (L_FSTAT(seat_dir + base + ".IDX") && L_FSTAT(seat_dir + base + ".DAT") && !KeepWorkCopies()) {
        // The copies are made again unless this process made them from the
        // same seat files (same folders, sizes and times) and they are there.
        const std::string stamp =
            Stamp(seat_dir + base + ".DAT") + "|" + Stamp(seat_dir + base + ".IDX") + "|" + work_dir;
        if (stamp != copied_stamp_ || !L_FSTAT(work_dir + base + ".DAT") ||
            !L_FSTAT(work_dir + base + ".IDX")) {
            int32_t r = 0, s = 0;
            FILECOPYSHARING(seat_dir + base + ".DAT", work_dir + base + ".DAT", r);
            FILECOPYSHARING(seat_dir + base + ".IDX", work_dir + base + ".IDX", s);
            // The stamp is remembered only when both copies succeed. An empty stamp never matches,
            // so the next Open copies again.
            copied_stamp_ = r == 0 && s == 0 ? stamp : std::string();
        }
    }
    const std::string idx_path = work_dir + nm + ".IDX", dat_path = work_dir + nm + ".DAT";
    if (L_FSTAT(idx_path) && L_FSTAT(dat_path)) {
        // The highest record number equals the count of whole records minus one, capped at
        // INT16_MAX. Example: a 10-byte index holds 2 records, so max_idx_ is 1, and the 2
        // leftover bytes are ignored.
        max_idx_ =
            static_cast<int32_t>(std::min<int64_t>(FILESIZELONG(idx_path) / kIdxSize, INT16_MAX + 1) - 1);
        max_dat_ =
            static_cast<int32_t>(std::min<int64_t>(FILESIZELONG(dat_path) / kDatSize, INT16_MAX + 1) - 1);
    } else {
        max_idx_ = max_dat_ = -1;
    }
    // With a missing or empty index the block has no current symbol, and the files that do exist
    // are opened read-write.
    if (max_idx_ < 0) {
        scb.symno = -1;
        mode = 2;
    }
    std::memset(scb.ss_id, ' ', sizeof scb.ss_id);
    std::memcpy(scb.ss_id, nm.data(), std::min(nm.size(), sizeof scb.ss_id));
    FDHOLD();
    if (mode == 2) {
        if (L_FSTAT(idx_path)) RECOPENRW(idx_, idx_path, kIdxSize);
        if (L_FSTAT(dat_path)) RECOPENRW(dat_, dat_path, kDatSize);
    } else {
        RECOPEN(idx_, idx_path, kIdxSize);
        RECOPEN(dat_, dat_path, kDatSize);
    }
    FDFREE();
    // The memo may describe the previous files, so it is cleared.
    memo_set_ = false;
    FirstSymbol(scb);
    // lower_ is the first usable entry, which is past the deleted entries sorted first. It is
    // where Find's search begins; when no entry is usable it lies beyond max_idx_, so Find returns
    // at once.
    lower_ = scb.sid;
    seat_idx_rec last{};
    max_symno_ = ReadIndex(max_idx_, last) ? last.symno : -1;
    changed_ = false;
}

// A failed read leaves the outputs untouched. infad still advances, so it points at the first
// primitive.
void SeatLib::ReadHeader(SSCB& scb, std::string& name, double& x, double& y, int16_t& count) {
    seat_head_rec h{};
    if (ReadData(scb.infad, &h)) {
        name.assign(h.name, std::min<size_t>(h.namelen, sizeof h.name));
        x = h.x;
        y = h.y;
        count = h.count;
    }
    ++scb.infad;
}

void SeatLib::Find(SSCB& scb, int16_t symno, std::string& name, double& x, double& y, int16_t& count,
                   bool& err) {
    // Set first, so every early return below reports the symbol as absent.
    err = true;
    if (max_idx_ < 0 || lower_ > max_idx_) return;
    int32_t sid = -1;
    seat_idx_rec rec{};
    // Repeating a Find for the same number reuses the last match and skips the search.
    if (memo_set_ && memo_rec_.symno == symno) {
        sid = memo_sid_;
        rec = memo_rec_;
    } else {
        // This is a lower-bound search for the first entry whose number is at least symno.
        // Example: with numbers 3, 7 and 12 at records 0 to 2, finding 7 goes mid 1 (hi=1), then
        // mid 0 (lo=1), and ends at record 1.
        int32_t lo = lower_, hi = max_idx_;
        seat_idx_rec rlo{}, rhi{};
        if (!ReadIndex(lo, rlo) || !ReadIndex(hi, rhi)) return;
        if (symno < rlo.symno || symno > rhi.symno) return;
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            seat_idx_rec rm{};
            if (!ReadIndex(mid, rm)) return;
            if (rm.symno < symno) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        // Only an exact, usable match counts; when a number appears more than once, the first of
        // them is taken.
        if (!ReadIndex(lo, rec) || rec.symno != symno || !Usable(rec)) return;
        sid = lo;
        memo_set_ = true;
        memo_sid_ = lo;
        memo_rec_ = rec;
    }
    scb.sid = static_cast<int16_t>(sid);
    scb.symno = symno;
    scb.infad = rec.adres;
    err = false;
    ReadHeader(scb, name, x, y, count);
}

// GetPrim stops only at the end marker, never at the symbol's count, so the caller must stop after
// count reads. infad is capped at INT32_MAX and never wraps.
void SeatLib::GetPrim(SSCB& scb, seat_prm_rec& prim) {
    if (scb.symno == -1) return;
    seat_prm_rec r{};
    if (ReadData(scb.infad, &r)) prim = r;
    if (scb.infad < INT32_MAX) ++scb.infad;
}

// GetName scans every usable entry from the start and restores infad after each header. It leaves
// the block on the matching symbol, or at the end marker, and so replaces whatever cursor Find had
// set.
bool SeatLib::GetName(SSCB& scb, int16_t symno, std::string& name) {
    for (FirstSymbol(scb); scb.symno != -1; NextSymbol(scb)) {
        std::string nm;
        double x = 0, y = 0;
        int16_t count = 0;
        const int32_t at = scb.infad;
        ReadHeader(scb, nm, x, y, count);
        scb.infad = at;
        if (scb.symno == symno) {
            name = nm;
            return true;
        }
    }
    return false;
}

void SeatLib::Close(SSCB&) {
    FDHOLD();
    RECCLOSE(idx_);
    RECCLOSE(dat_);
    FDFREE();
}

}  // namespace seat
