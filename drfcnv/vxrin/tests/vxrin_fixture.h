// Test fixture of the VXR reader: a throw-away host root with an empty new
// draft, a VXR text written to a file and read into it, and the draft's
// records read back whole (kind first).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "karvo_testing/host_root.h"
#include "vxrin.h"
#include "win/files.h"

class VxrInDraft : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_.DriveC() / "KARVO" / "SYSTEM" / "SEAT");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\T.DRF", 32000), 0);
        const int16_t colours = 16;
        PUT_MODE_INF(cb_, 1536, &colours, sizeof colours);
    }
    void TearDown() override { DB_CLOSE(cb_); }
    // Starts again from an empty new draft.
    void Fresh() {
        DB_CLOSE(cb_);
        std::filesystem::remove(root_.DriveC() / "T.DRF");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\T.DRF", 32000), 0);
        const int16_t colours = 16;
        PUT_MODE_INF(cb_, 1536, &colours, sizeof colours);
    }

    // Reads the lines (CR LF added) into the draft; the reader's code.
    int32_t Read(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        return ReadBytes(text);
    }
    int32_t ReadBytes(const std::string& bytes) {
        root_.WriteFile("drives/c/IN.VXR", bytes);
        int32_t rtn = -1;
        VXRINCONVERTMAIN(cb_, "C:\\IN.VXR", rtn);
        return rtn;
    }
    struct Rec {
        int16_t kind;
        std::string bytes;
        template <typename T>
        T As() const {
            T t{};
            std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
            return t;
        }
        template <typename T>
        T At(size_t offset) const {
            T t{};
            if (offset + sizeof t <= bytes.size()) std::memcpy(&t, bytes.data() + offset, sizeof t);
            return t;
        }
    };
    std::vector<Rec> Records() {
        std::vector<Rec> out;
        DB_HEAD(cb_);
        int32_t id = 0;
        while (DB_RTN(cb_, id) != 1) {
            int32_t n = 0;
            DB_REST_RECORD(cb_, n);
            std::string b(static_cast<size_t>(n), '\0');
            DB_GET(cb_, b.data(), n);
            int16_t kind = 0;
            if (n >= 2) std::memcpy(&kind, b.data(), 2);
            out.push_back({kind, b});
            DB_SKP(cb_);
        }
        return out;
    }
    std::vector<int16_t> Kinds() {
        std::vector<int16_t> k;
        for (const auto& r : Records()) k.push_back(r.kind);
        return k;
    }

    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
};
