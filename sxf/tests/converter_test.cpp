// Tests of the conversion run driven in-process: an empty draft, the library
// log copied twice in one run, report values, and the last-resort box of an
// exception that escapes the run.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "owl/scripted_user.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

namespace {

namespace fs = std::filesystem;

class ConverterTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    std::string report = (root.DriveC() / "report.ini").string();
};

// An empty draft gives an empty sheet; so does one whose every element the
// library refuses (here a layer whose name gives layer code 0). The report
// says that nothing was written, and says nothing of it when something was.
TEST_F(ConverterTest, EmptySheetOfARunThatWritesNothingIsTold) {
    struct Case {
        const char* what;
        const char* layer;  // of the one line; nullptr for no line
        bool written;
    };
    const Case cases[] = {{"empty draft", nullptr, false},
                          {"every element refused", "SXF_ZERO_LAYER", false},
                          {"a line written", "A", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(report);
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\EMPTY.DRF", 0), 0);
        if (k.layer) {
            DEF_LAYER_EX(cb, 1, k.layer, 1, 0, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
            shape_rec r{};
            r.line.h = {PKD_Line, 1, 1, 1};
            r.line.xe = 10;
            DB_EOF(cb);
            DB_WRITE_EX(cb, r);
        }
        ASSERT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
        SxfConverter c(nullptr, "C:\\EMPTY.DRF", "C:\\EMPTY.SFC", 1, "", report);
        ASSERT_EQ(c.CheckFiles(), 0);
        ASSERT_EQ(c.ReadDraft(), 0);
        ASSERT_EQ(c.WriteSxf(), 0);
        std::string trace = sxf_test::ReadTrace();
        EXPECT_NE(trace.find("ASSEMBLY sheet name=\"Sheet\""), std::string::npos);
        EXPECT_EQ(trace.find("FEATURE") != std::string::npos, k.written) << trace;
        if (k.written) {
            EXPECT_FALSE(sxf_test::ReportValue(report, "USER", "SHEET_1"));
        } else {
            EXPECT_EQ(sxf_test::ReportValue(report, "USER", "SHEET_1"),
                      "出力できる図形が無い為、図形の無い用紙を出力しました。");
        }
    }
}

TEST_F(ConverterTest, LibraryLogNumberingGoesOn) {
    ASSERT_EQ(draftdb::WriteSample("C:\\S.DRF", 0), 0);
    SxfConverter c(nullptr, "C:\\S.DRF", "C:\\S.SFC", 1, "", report);
    ASSERT_EQ(c.ReadDraft(), 0);
    ASSERT_EQ(c.WriteSxf(), 0);
    auto first = sxf_test::ReportValue(report, "LIBRARY", "1");
    int lines = 0;
    while (sxf_test::ReportValue(report, "LIBRARY", std::to_string(lines + 1))) ++lines;
    ASSERT_GE(lines, 3);
    c.CopyLibraryLog();
    EXPECT_EQ(sxf_test::ReportValue(report, "LIBRARY", std::to_string(lines + 1)), first);
    EXPECT_TRUE(sxf_test::ReportValue(report, "LIBRARY", std::to_string(2 * lines)));
    EXPECT_FALSE(sxf_test::ReportValue(report, "LIBRARY", std::to_string(2 * lines + 1)));
}

TEST_F(ConverterTest, ReportValuesCannotAddLines) {
    SxfConverter c(nullptr, "C:\\S.DRF", "C:\\S.SFC", 1, "", report);
    c.ReportMessage("USER", "SET", "a\r\n[ERROR]\r\nMESSAGE=forged");
    c.ReportMessage("USER", "SET", "second");
    c.ReportMessage("USER", "SET", std::string("before\0after", 12));
    win::Profile p;
    ASSERT_TRUE(p.Load(report));
    EXPECT_EQ(p.Get("USER", "SET_1"), "a  [ERROR]  MESSAGE=forged");
    EXPECT_EQ(p.Get("USER", "SET_2"), "second");
    EXPECT_EQ(p.Get("USER", "SET_3"), "before after");  // nothing after a NUL is lost
    EXPECT_FALSE(p.HasSection("ERROR"));
}

TEST_F(ConverterTest, NoReportPathWritesNothing) {
    SxfConverter c(nullptr, "C:\\S.DRF", "C:\\S.SFC", 1, "", "");
    c.ReportMessage("USER", "SET", "x");
    c.ReportResult(2);
    EXPECT_TRUE(fs::is_empty(root.DriveC()));
}

// An exception no step catches ends the run in the error box every script
// sees and answers; the run still fails and leaves no destination.
TEST_F(ConverterTest, AnEscapedExceptionIsShownInTheErrorBox) {
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().AnswerMessageBox(IDOK, "SXF書き出し", "Unknown Exception");
    CommandLine cl;
    cl.source = (root.DriveC() / "S.DRF").string();
    cl.destination = (root.DriveC() / "S.SFC").string();
    cl.report = report;
    cl.format = 1;
    std::ofstream(cl.destination) << "an earlier file";
    const int result = RunConversion(cl, [](const CommandLine&) -> std::unique_ptr<SxfConverter> {
        throw std::runtime_error("out of a step");
    });
    EXPECT_EQ(result, SXF_ELEMENTS);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "SXF書き出し");
    EXPECT_EQ(boxes[0].text, "Unknown Exception 処理を中止します。");
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_TRUE(boxes[0].scripted);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    EXPECT_FALSE(fs::exists(cl.destination));
    EXPECT_EQ(sxf_test::ReportValue(report, "ERROR", "CODE"), "20");
    owl::ScriptedUser().Reset();
}

}  // namespace
