// Shared set-up of the RegCsv tests: a throw-away host root with a fixed clock,
// the expected header rows, and helpers to read the temporary CSV and to point
// the module folder at one of the cipher stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RegCsv.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/runtime.h"

namespace regcsv_test {

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One data row as the writer puts it: key, value and two empty columns.
inline std::string Row(const std::string& key, const std::string& value) { return key + "," + value + ",,\r\n"; }

// The five header rows for a run at 2026/03/07 09:05:03.
inline std::string Header(const std::string& case_name) {
    return "交換変数,交換値,MELQUA使用領域,Legal変数\r\n"
           "#version,1.00.00,,\r\n"
           "#creator,BRENVIK-KARVO,,\r\n"
           "#create_date,2026/03/07 09:05:03,,\r\n" +
           Row("#jiken_type", case_name);
}

class RegCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::SetClockOverride(win::MakeTime(2026, 3, 7, 9, 5, 3));
        ::unsetenv("REGCSV_STUB_RESULT");
        ::unsetenv("REGCSV_STUB_LOG");
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
    }
    void TearDown() override {
        win::SetClockOverride(std::nullopt);
        win::ClearFaultPlan();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
        ::unsetenv("REGCSV_STUB_RESULT");
        ::unsetenv("REGCSV_STUB_LOG");
    }

    // The Linux file behind the object's temporary path.
    std::filesystem::path TempFile(const RegCsv& csv) const { return win::MapPath(csv.TemporaryPath()); }
    std::string Written(const RegCsv& csv) const { return Slurp(TempFile(csv)); }
    // The keep switch "c:\zmdundel.ini".
    void KeepTemporaryFiles() { root_.WriteFile("drives/c/zmdundel.ini", ""); }
    void UseCipher(const std::string& folder) { root_.SetConfig("folders", "modules", folder); }
    // The texts of the message boxes shown so far, each checked to be the ZMD
    // hand-off's box: no owner, caption "ZMD出力", OK only.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const owl::MessageBoxRecord& box : owl::ScriptedUser().MessageBoxes()) {
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_EQ(box.caption, "ZMD出力");
            EXPECT_EQ(box.flags, MB_OK);
            texts.push_back(box.text);
        }
        return texts;
    }

    karvo_testing::TempHostRoot root_;
};

}  // namespace regcsv_test
