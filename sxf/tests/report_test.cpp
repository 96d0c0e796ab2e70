// Tests of the report writer: whatever order its lines come in, the file is
// byte for byte what the profile function leaves after the same lines, a line
// at the file's end is in the file at once, and a report that was there before
// the run is edited as the profile function edits it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sxf/ConvertReport.h"
#include "sxf_test_util.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;

struct Line {
    const char* section;
    const char* key;
    std::string value;
};

class ReportTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    fs::path ours = root.DriveC() / "report.ini";
    fs::path theirs = root.DriveC() / "profile.ini";

    // The same lines through the profile function, one call each.
    void WriteThroughProfile(const std::vector<Line>& lines) {
        for (const Line& l : lines)
            WritePrivateProfileString(l.section, l.key, l.value.c_str(), theirs.c_str());
    }
};

TEST_F(ReportTest, FileIsWhatTheProfileFunctionLeaves) {
    // 0x83 0x61 and 0x83 0x41 are two characters whose second bytes are
    // the ASCII 'a' and 'A': different keys, never folded into one.
    const std::string cha = "\x83\x61", a_katakana = "\x83\x41";
    struct Case {
        const char* what;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"one section", {{"USER", "RASTER_1", "x"}, {"USER", "RASTER_2", "y"}, {"USER", "PARTS_1", "z"}}},
        {"sections taking turns",
         {{"USER", "RASTER_1", "a"},
          {"DEVELOPER", "ARCH_1", "b"},
          {"USER", "RASTER_2", "c"},
          {"DEVELOPER", "ARCH_2", "d"},
          {"LIBRARY", "1", "e"},
          {"USER", "PARTS_1", "f"},
          {"ERROR", "MESSAGE", "g"}}},
        {"a key given again",
         {{"USER", "SET_1", "old"},
          {"DEVELOPER", "ARCH_1", "b"},
          {"USER", "SET_1", "old"},
          {"user", "set_1", "  new  "},
          {"USER", "SET_2", "next"},
          {"USER", "SET_1", "a longer value"},
          {"USER", "set_2", "x"},
          {"USER", "SET_1", "s"},
          {"USER", "SET_2", "x "},
          {"USER", "SET_3", "last"},
          {"DEVELOPER", "arch_1", "b "}}},
        {"blanks, empty values and double-byte names",
         {{" USER\t", " K ", " v "},
          {"USER", "E", ""},
          {"USER", cha.c_str(), "1"},
          {"USER", a_katakana.c_str(), "2"},
          {"USER", cha.c_str(), "3"},
          {"レイヤ", "k", "値"}}},
        {"refused lines",
         {{"USER", "A=B", "x"}, {"US]ER", "K", "x"}, {"USER", "[K", "y"}, {"USER", "K", "z"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(ours);
        fs::remove(theirs);
        {
            ConvertReport report(ours.string());
            for (const Line& l : c.lines) report.Write(l.section, l.key, l.value);
        }
        WriteThroughProfile(c.lines);
        EXPECT_EQ(sxf_test::ReadText(ours), sxf_test::ReadText(theirs));
    }
}

TEST_F(ReportTest, LinesAtTheEndAreInTheFileAtOnce) {
    ConvertReport report(ours.string());
    const std::vector<Line> steps = {
        {"USER", "RASTER_1", "1"}, {"USER", "RASTER_2", "2"}, {"LIBRARY", "1", "3"}};
    std::vector<Line> done;
    for (const Line& l : steps) {
        report.Write(l.section, l.key, l.value);
        done.push_back(l);
        fs::remove(theirs);
        WriteThroughProfile(done);
        EXPECT_EQ(sxf_test::ReadText(ours), sxf_test::ReadText(theirs)) << l.key;
    }
    // A line inside the file is there after Flush, and the file is whole.
    report.Write("USER", "RASTER_3", "4");
    report.Flush();
    done.push_back({"USER", "RASTER_3", "4"});
    fs::remove(theirs);
    WriteThroughProfile(done);
    EXPECT_EQ(sxf_test::ReadText(ours), sxf_test::ReadText(theirs));
}

// A line the full disk refused leaves no part of itself in the file and is
// not lost: the next rewrite brings the file whole.
TEST_F(ReportTest, AFullDiskLosesNoLine) {
    const std::vector<Line> lines = {
        {"USER", "RASTER_1", "1"}, {"USER", "RASTER_2", "2"}, {"USER", "RASTER_3", "3"}};
    ConvertReport report(ours.string());
    report.Write(lines[0].section, lines[0].key, lines[0].value);
    const std::string first = sxf_test::ReadText(ours);
    win::FaultPlan full;
    full.disk_full = true;
    win::SetFaultPlan(full);
    report.Write(lines[1].section, lines[1].key, lines[1].value);
    report.Flush();
    win::ClearFaultPlan();
    EXPECT_EQ(sxf_test::ReadText(ours), first);
    report.Write(lines[2].section, lines[2].key, lines[2].value);
    report.Flush();
    WriteThroughProfile(lines);
    EXPECT_EQ(sxf_test::ReadText(ours), sxf_test::ReadText(theirs));
}

TEST_F(ReportTest, AReportThatWasThereIsEditedAsTheProfileFunctionEdits) {
    const std::string before = "; kept\r\n[USER]\r\nSET_1=earlier\r\n\r\n[OTHER]\r\nx=1\r\n";
    const std::vector<Line> lines = {{"USER", "SET_2", "a"}, {"LIBRARY", "1", "b"}, {"USER", "SET_1", "c"}};
    std::ofstream(ours, std::ios::binary) << before;
    std::ofstream(theirs, std::ios::binary) << before;
    {
        ConvertReport report(ours.string());
        for (const Line& l : lines) report.Write(l.section, l.key, l.value);
    }
    WriteThroughProfile(lines);
    EXPECT_EQ(sxf_test::ReadText(ours), sxf_test::ReadText(theirs));
}

}  // namespace
