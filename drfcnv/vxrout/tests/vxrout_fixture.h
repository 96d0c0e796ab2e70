// Test fixture of the VXR writer: a throw-away host root with an open draft
// whose pens, widths and colours are known, stored records put in directly
// with their attribute ids, and the record groups written into a text.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/text_lines.h"
#include "vxrout.h"
#include "win/files.h"
#include "win/sjis.h"

class VxrOutDraft : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_.DriveC() / "OUT");
        std::filesystem::create_directories(root_.DriveC() / "KARVO" / "SYSTEM" / "SEAT");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\T.DRF", 32000), 0);
        const int16_t colours = 16;
        PUT_MODE_INF(cb_, 1536, &colours, sizeof colours);
        // Pen (w - 1) * 16 + c: width w, colour c. Pen 1: width 0, blue;
        // pen 17: width 0.35, blue; pen 2: width 0, colour (10, 20, 30).
        ASSERT_TRUE(DB_PUT_COLORINFO(cb_, 1, {0, 0, 255, 0}));
        ASSERT_TRUE(DB_PUT_COLORINFO(cb_, 2, {10, 20, 30, 0}));
        ASSERT_TRUE(DB_PUT_LWIDTHINFO(cb_, 1, 0.0f, 1));
        ASSERT_TRUE(DB_PUT_LWIDTHINFO(cb_, 2, 0.35f, 2));
        DEF_LAYER(cb_, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
        // The conversion's own bounds, with nothing counted: a conversion an
        // earlier test stopped at its bound leaves the writer stopped.
        VXROUT_LIMITS_SET(0, 0);
    }
    void TearDown() override {
        VXROUT_CAPTURE(nullptr);
        win::ClearFaultPlan();
        win::ClearDriveOverrides();
        DB_CLOSE(cb_);
        // The work directory lives in this test's root: the next test of the
        // process makes its own.
        DELWORKDIRECTORY();
    }

    // Appends a stored record and its following bytes; its record number.
    template <typename T>
    int32_t Put(const T& rec, const void* extra = nullptr, size_t n = 0) {
        DB_EOF(cb_);
        DB_PUT(cb_, &rec, sizeof rec);
        if (n > 0) DB_PUT(cb_, extra, static_cast<int32_t>(n));
        int32_t id = 0;
        DB_RTN(cb_, id);
        DB_SKP(cb_);
        return id;
    }
    int16_t Line(int16_t pen, int16_t kind, std::vector<float> segs = {}, const std::string& name = "") {
        float v[10] = {};
        std::copy(segs.begin(), segs.end(), v);
        return ATT_LINE_DETAIL(cb_, pen, kind, static_cast<uint8_t>(segs.size()), v, name);
    }
    int32_t PutLine(int16_t laid, double xs, double ys, double xe, double ye, int16_t layer = 1) {
        return Put(line_rec{PKD_Line, layer, 1, laid, xs, ys, xe, ye});
    }

    // The groups of the given records, from the start values, one line per
    // element (CR LF taken off; texts stay CP932, as the literals of the tests).
    std::vector<std::string> Groups(const std::vector<int32_t>& records, bool reset = true) {
        std::string out;
        VXROUT_CAPTURE(&out);
        if (reset) CURRENT_INIT();
        for (int32_t p : records) {
            DB_SEEK(cb_, p);
            int16_t kind = 0;
            DB_GET(cb_, &kind, sizeof kind);
            DATA_WRITE_BY_CASE(cb_, 1, kind);
        }
        VXROUT_CAPTURE(nullptr);
        return Split(out);
    }
    static std::vector<std::string> Split(const std::string& out) { return karvo_testing::CrlfLines(out); }
    // The converter log ("" before anything was logged in this process).
    static std::string Log() {
        std::string bytes;
        win::ReadWholeFile(LOG_FILE_NAME(), bytes);
        return bytes;
    }
    static std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& key) {
        std::vector<std::string> found;
        for (const auto& l : lines)
            if (l.rfind(key, 0) == 0) found.push_back(l);
        return found;
    }

    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
};
