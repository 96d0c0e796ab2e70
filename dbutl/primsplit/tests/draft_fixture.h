// A small draft made in code for the breakdown tests: records appended with
// the draft database's own calls, and a snapshot of the live records (kind
// and bytes) to compare before and after a breakdown.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "karvo_testing/host_root.h"

namespace primsplit_test {

// Packed fields are copied out before gtest binds references to them.
template <typename T>
T V(T v) {
    return v;
}

struct Rec {
    int32_t n = 0;
    int16_t kind = 0;
    std::string bytes;  // the whole record
    template <typename T>
    T As() const {
        T v{};
        std::memcpy(&v, bytes.data(), std::min(sizeof v, bytes.size()));
        return v;
    }
    // The 16-byte points that follow a fixed part of `head` bytes.
    std::vector<coord_rec> Points(size_t head) const {
        std::vector<coord_rec> pts;
        for (size_t at = head; at + sizeof(coord_rec) <= bytes.size(); at += sizeof(coord_rec)) {
            coord_rec p;
            std::memcpy(&p, bytes.data() + at, sizeof p);
            pts.push_back(p);
        }
        return pts;
    }
};

class DraftFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\BREAK.DRF", 32000), 0); }
    void TearDown() override { DB_CLOSE(cb); }

    // Appends a record (fixed part, then following bytes); its number.
    template <typename T>
    int32_t Add(const T& head, const void* body = nullptr, size_t body_len = 0) {
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        DB_PUT(cb, &head, sizeof head);
        if (body_len) DB_PUT(cb, body, static_cast<int32_t>(body_len));
        DB_SKP(cb);
        return n;
    }
    int32_t AddText(double sx, double sy, double ex, double ey, const std::string& text, int16_t said,
                    int16_t stored_len = -1) {
        Symbol_rec r{
            PKD_STRING, 1,  0,  said, sx,
            sy,         ex, ey, 0.0,  static_cast<int16_t>(stored_len >= 0 ? stored_len : text.size())};
        return Add(r, text.data(), text.size());
    }
    int32_t AddDim(double xs, double ys, double xe, double ye, int16_t laid, int16_t aaid) {
        measure_rec r{PKD_SZLine, 1, 0, laid, aaid, xs, ys, xe, ye};
        return Add(r);
    }
    // A dimension-group set naming the given records.
    int32_t AddDimGroup(const std::vector<int32_t>& members) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        std::memset(s.set_name, ' ', sizeof s.set_name);
        std::memcpy(s.set_name, "寸法線", 6);
        s.set_msg[0] = 3;
        std::memcpy(s.set_msg + 1, "DIM", 3);
        return Add(s, members.data(), members.size() * sizeof(int32_t));
    }

    // The live records in order.
    std::vector<Rec> Live() {
        DBCB c = cb;
        DB_EOF(c);
        int32_t end = 0;
        DB_RTN(c, end);
        std::vector<Rec> out;
        for (int32_t i = 1; i < end; ++i) {
            int32_t len = 0;
            uint8_t deleted = 0, work = 0;
            int16_t kind = 0, layer = 0, leaf = 0;
            if (REP_PRM_STATUS(c, i, len, deleted, work, kind, layer, leaf) != 0 || deleted) continue;
            DB_SEEK(c, i);
            Rec r{i, kind, std::string(static_cast<size_t>(len), '\0')};
            DB_GET(c, r.bytes.data(), len);
            out.push_back(r);
        }
        return out;
    }
    static std::vector<Rec> OfKind(const std::vector<Rec>& recs, int16_t kind) {
        std::vector<Rec> out;
        for (const auto& r : recs)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    bool IsLive(int32_t n) {
        for (const auto& r : Live())
            if (r.n == n) return true;
        return false;
    }

    karvo_testing::TempHostRoot root;
    DBCB cb{};
};

}  // namespace primsplit_test
