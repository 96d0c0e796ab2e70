// Shared set-up of the DXF reader's tests: a temporary host root with a new,
// empty A3 draft, DXF texts written in LF or CR LF form, and a conversion
// through the reader's entry with the work folder checked empty afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "drfcnv/file_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfin.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace dxfin_test {

namespace fs = std::filesystem;

inline std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines joined with the given line end (each line ends with it).
inline std::string Text(const std::vector<std::string>& lines, const char* eol = "\r\n") {
    std::string t;
    for (const auto& l : lines) t += l + eol;
    return t;
}

// Group pairs (code, value) as a DXF writer would put them: the code right
// aligned in three characters.
inline std::vector<std::string> Groups(const std::vector<std::pair<int, std::string>>& pairs) {
    std::vector<std::string> lines;
    for (const auto& [code, value] : pairs) {
        std::string c = std::to_string(code);
        if (c.size() < 3) c.insert(0, 3 - c.size(), ' ');
        lines.push_back(c);
        lines.push_back(value);
    }
    return lines;
}

inline std::vector<std::pair<int, std::string>> Extents(double x0, double y0, double x1, double y1) {
    auto s = [](double v) {
        std::ostringstream o;
        o.precision(17);
        o << v;
        return o.str();
    };
    return {{9, "$EXTMIN"}, {10, s(x0)}, {20, s(y0)}, {30, "0"},
            {9, "$EXTMAX"}, {10, s(x1)}, {20, s(y1)}, {30, "0"}};
}

inline std::vector<std::pair<int, std::string>> Section(
    const char* name, const std::vector<std::pair<int, std::string>>& body) {
    std::vector<std::pair<int, std::string>> out{{0, "SECTION"}, {2, name}};
    out.insert(out.end(), body.begin(), body.end());
    out.push_back({0, "ENDSEC"});
    return out;
}

class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        win::ClearFaultPlan();
        win::ClearDriveOverrides();
        DXFIN_LIMITS_SET(dxfin_limits{});
        fs::create_directories(root_.DriveC() / "IN");
        std::string dir;
        DRIVETESTDIRECTORY(8, dir);
        cond_dir_ = win::MapPath(dir);
        fs::create_directories(cond_dir_);
        TEMPDIRECTORYGET(dir);
        work_ = win::MapPath(dir);
        work_windows_ = dir;
        NewDraft();
    }
    void TearDown() override {
        win::ClearFaultPlan();
        win::ClearDriveOverrides();
        DXFIN_LIMITS_SET(dxfin_limits{});
        CloseDraft();
        // No work file of the reader outlives a conversion, whatever its result.
        std::vector<std::string> left;
        if (fs::exists(work_))
            for (const auto& e : fs::directory_iterator(work_)) left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
        DELWORKDIRECTORY();
    }
    void NewDraft(double w = 420, double h = 297) {
        CloseDraft();
        fs::remove(root_.DriveC() / "NEW.DRF");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\NEW.DRF", 32000), 0);
        open_ = true;
        SET_PSIZE(cb_, 0, 0, w, h);
        SET_PFRAME(cb_, 0, 0, w, h);
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb_, 1, "LAYER001", 1, 0, t);
    }
    void CloseDraft() {
        if (!open_) return;
        draftdb::DraftOf(cb_)->dirty = false;
        DB_CLOSE(cb_);
        open_ = false;
    }
    void Write(const std::string& bytes, const char* name = "T.DXF") {
        std::ofstream(root_.DriveC() / "IN" / name, std::ios::binary) << bytes;
    }
    int32_t Convert(bool auto_size = false, int16_t mode = 0, bool auto_scale = false, double scale = 1.0,
                    bool pdm = false, const char* name = "C:\\IN\\T.DXF", bool dwg = false) {
        int32_t rtn = -99;
        DXFINCONVERTMAIN(cb_, name, dwg, auto_size, mode, auto_scale, scale, pdm, rtn);
        return rtn;
    }
    int32_t Records() {
        DB_EOF(cb_);
        int32_t n = 0;
        DB_RTN(cb_, n);
        return n - 1;
    }
    std::string Log() { return Bytes(win::MapPath(LOG_FILE_NAME())); }

    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
    bool open_ = false;
    fs::path cond_dir_, work_;
    std::string work_windows_;
};

}  // namespace dxfin_test
