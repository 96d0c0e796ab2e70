// The bound of one read: a file that places its own symbol definition over
// and over (each placement unfolds the whole definition again) stops at the
// bound with its code and one log entry; a file just within the bound reads
// whole.
#include "drfcnv/file_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "vxrin_fixture.h"

namespace {
using Lines = std::vector<std::string>;

// A definition of `lines` lines that the seat lacks, placed `placements`
// times: every placement writes a mark, the lines and a group.
Lines Repeated(int lines, int placements) {
    Lines out{"VER,1.03", "SYMBS,3000,\"Big\"", "BPOINT,0,0", "BRECT,10,10"};
    for (int i = 0; i < lines; ++i) {
        const std::string x = std::to_string(i % 10);
        out.push_back("PLINE," + x + ",0," + x + ",1");
    }
    out.push_back("SYMBE");
    for (int i = 0; i < placements; ++i) out.push_back("SYMB,3000," + std::to_string(i) + ",0");
    return out;
}

// The converter log ("" before anything was logged in this process).
std::string Log() {
    std::string bytes;
    win::ReadWholeFile(LOG_FILE_NAME(), bytes);
    return bytes;
}

class VxrInBound : public VxrInDraft {
protected:
    void TearDown() override {
        VXRIN_LIMITS_SET(0, 0);
        VxrInDraft::TearDown();
    }
    int64_t Bytes() {
        int64_t n = 0;
        for (const auto& r : Records()) n += static_cast<int64_t>(r.bytes.size());
        return n;
    }
};

TEST_F(VxrInBound, RepeatedUnfoldingStopsAtTheBoundOfOneRead) {
    const Lines file = Repeated(30, 100);
    ASSERT_EQ(Read(file), 0);
    const auto records = static_cast<int32_t>(Records().size());
    const int64_t bytes = Bytes();
    ASSERT_EQ(records, 100 * 32);  // mark, 30 lines and the group per placement
    struct Case {
        int32_t records;
        int64_t bytes;
        int32_t code;
    };
    const Case cases[] = {
        {records, 0, 0},                                    // just within: read whole
        {records - 1, 0, XDRFCNV::DXFOUT_ERROR_BREAKDOWN},  // one record more than allowed
        {0, bytes, 0},
        {0, bytes - 1, XDRFCNV::DXFOUT_ERROR_BREAKDOWN},
        {1000, 0, XDRFCNV::DXFOUT_ERROR_BREAKDOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records, " + std::to_string(c.bytes) + " bytes");
        Fresh();
        VXRIN_LIMITS_SET(c.records, c.bytes);
        const size_t logged = Log().size();
        EXPECT_EQ(Read(file), c.code);
        if (c.code == 0) {
            EXPECT_EQ(Records().size(), static_cast<size_t>(records));
            continue;
        }
        // The read stopped at the bound, within the placement that passed it.
        const size_t limit = c.records > 0 ? static_cast<size_t>(c.records) : static_cast<size_t>(records);
        EXPECT_LE(Records().size(), limit + 2);
        const std::string log = Log().substr(logged);  // what this read logged
        EXPECT_NE(log.find("CODE,Q915,1203\r\n"), std::string::npos) << log;
        size_t entries = 0;
        for (size_t at = log.find("####,"); at != std::string::npos; at = log.find("####,", at + 1))
            ++entries;
        EXPECT_EQ(entries, 1u) << log;
    }
}

}  // namespace
