// Tests of the sheet print: no title, the question cancelled, a host printer
// the runner cannot print on, a throwing sheet, and a printed page; each
// leaves the binder's conditions and the help stack as they were. Also the
// print job's chain names and answers, and a picture of the printed page.
#include "notefw/printsheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "condset.h"
#include "gdi/dib.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "notefw/sheets.h"
#include "owl/scripted_user.h"

namespace {

// A sheet of `rows` rows of two texts in a layout of three columns.
class TListSheet : public TPrintSheet {
public:
    // Read by PrintSheet both to decide whether to print and to build the question text, so
    // "既存パートリスト" becomes "既存パートリストを印刷しますか？"; the first test sets it to nullptr to skip the whole
    // print.
    const char* title = "既存パートリスト";
    // Handed back unchanged by GetRowCount, so the job's GetRecordCount reports 3.
    int rows = 3;
    // When set, every GetPrintText call throws, so the exception leaves PrintSheet in the middle
    // of the run.
    bool throws = false;
    Dsprgs layout;
    // One cell size and three column widths; GetPrintLayout returns this member's address, and the
    // job test checks that the same pointer comes back.
    TListSheet() { layout.Parse("cell=12,20\ncolumns=10,8,8\n"); }
    int GetRowCount() override { return rows; }
    Dsprgs* GetPrintLayout() override { return &layout; }
    // Only columns 0 and 1 get a text, with the 1-based row number appended: row 1, column 1 gives
    // "一筆地2". Column 2 leaves the caller's buffer as it was, and snprintf cuts the text to `size`.
    void GetPrintText(int row, int col, char* out, int size) override {
        if (throws) throw std::runtime_error("runner failed");
        if (col < 2)
            std::snprintf(out, static_cast<size_t>(size), "%s%d", col ? "一筆地" : "見本町", row + 1);
    }
    const char* GetPrintTitle() override { return title; }
};

class PrintSheetTest : public ::testing::Test {
protected:
    // Each test gets a fresh scripted user, host state and help stack, then a written and opened
    // sample binder. The binder's conditions are swapped for own_ and printer_ is installed, so
    // ExpectRestored can tell whether the print put them back.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        helpctx::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(binder::SampleBinder().Write("C:\\BINDERS\\PRINT"));
        bd_ = binder::OpenHostBinder("C:\\BINDERS\\PRINT");
        ASSERT_NE(bd_, nullptr);
        bd_->jyouken = &own_;
        hostenv::SetPrinter(&printer_);
        WINSHELPPUSH(1);  // an outer context that must stay
        // Clearing after the outer push means any WINSHELPPUSH the tests see came from PrintSheet
        // itself.
        hostenv::ClearCalls();
    }
    void TearDown() override {
        // The printer is detached before the binder closes so no later code reaches a fixture
        // member.
        hostenv::SetPrinter(nullptr);
        binder::CloseOpenBinder();
    }
    // Restored means the binder again points at own_, the help stack holds only the outer context
    // 1, and no pop ran without a push.
    void ExpectRestored() {
        EXPECT_EQ(bd_->jyouken, &own_);
        EXPECT_EQ(helpctx::Stack(), std::vector<int>{1});
        EXPECT_EQ(helpctx::UnbalancedPops(), 0);
    }
    // Keeps, in call order, only the calls whose names start with "ExecCalc" (rfind at position 0
    // is a prefix test) plus the printer setup, giving the print chain's sequence.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const auto& c : hostenv::Calls())
            if (c.name.rfind("ExecCalc", 0) == 0 || c.name == "TSheetPrinter::Setup") out.push_back(c.name);
        return out;
    }

    // Declared first, so it is built before the binder and printer members and destroyed after
    // them.
    karvo_testing::TempHostRoot root_;
    TBCooNs* bd_ = nullptr;
    TJyouken own_;
    TPrinterX printer_;
    TListSheet sheet_;
};

TEST_F(PrintSheetTest, ASheetWithoutATitleIsNotPrintedAndNothingIsShown) {
    sheet_.title = nullptr;
    PrintSheet(&sheet_, nullptr);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    EXPECT_TRUE(hostenv::CallsNamed("WINSHELPPUSH").empty());
    ExpectRestored();
}

TEST_F(PrintSheetTest, ACancelledQuestionEndsThePrint) {
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "シートの印刷");
    PrintSheet(&sheet_, nullptr);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "既存パートリストを印刷しますか？");
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].flags, 0x21u);
    EXPECT_EQ(hostenv::CallsNamed("WINSHELPPUSH")[0].args, std::vector<std::string>{"54281"});
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(printer_.Pages.empty());
    ExpectRestored();
}

// A plain owl::TPrinter takes the place of the TPrinterX. After the question is answered, a second
// message box appears and no part of the calc chain runs.
TEST_F(PrintSheetTest, APrinterTheRunnerCannotUseStopsWithAMessage) {
    owl::TPrinter plain;
    hostenv::SetPrinter(&plain);
    owl::ScriptedUser().AnswerMessageBox(IDOK, "シートの印刷", "印刷しますか");
    PrintSheet(&sheet_, nullptr);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 2u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[1].text, PRINTSHEET_NOPRINTER);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[1].flags, 0x10u);
    EXPECT_TRUE(Names().empty());
    ExpectRestored();
}

// The exception passes out of PrintSheet, yet the conditions and help stack must already be back.
TEST_F(PrintSheetTest, AThrowingRunLeavesTheConditionsAndTheHelpStackAsTheyWere) {
    sheet_.throws = true;
    owl::ScriptedUser().AnswerMessageBox(IDOK, "シートの印刷");
    EXPECT_THROW(PrintSheet(&sheet_, nullptr), std::runtime_error);
    ExpectRestored();
}

TEST_F(PrintSheetTest, TheListIsPrintedWithDefaultConditionsOnTheHostPrinter) {
    TJyouken* during = nullptr;
    bool duringSet = true;
    // Records the binder's conditions pointer and their set flag at the moment the job asks for
    // the row count, which happens inside the run.
    struct TSpy : TListSheet {
        TBCooNs* bd;
        TJyouken** seen;
        bool* set;
        int GetRowCount() override {
            *seen = bd->jyouken;
            *set = bd->jyouken && bd->jyouken->set;
            return TListSheet::GetRowCount();
        }
    } spy;
    spy.bd = bd_;
    spy.seen = &during;
    spy.set = &duringSet;
    owl::ScriptedUser().AnswerMessageBox(IDOK, "シートの印刷");
    PrintSheet(&spy, nullptr);
    ASSERT_NE(during, nullptr);
    EXPECT_NE(during, &own_);  // default conditions during the run
    EXPECT_FALSE(duringSet);
    ExpectRestored();
    // The chain is constructed and configured, the printer is set up, and only then do the calc
    // steps run, ending with Print.
    EXPECT_EQ(Names(), (std::vector<std::string>{"ExecCalc::ExecCalc", "ExecCalc::SetItemHan2Zen",
                                                 "ExecCalc::SetChDirNames", "TSheetPrinter::Setup",
                                                 "ExecCalc::BeginCalc", "ExecCalc::Calc", "ExecCalc::EndCalc",
                                                 "ExecCalc::Print"}));
    EXPECT_EQ(hostenv::CallsNamed("ExecCalc::SetItemHan2Zen")[0].args, std::vector<std::string>{"0"});
    EXPECT_EQ(hostenv::CallsNamed("ExecCalc::SetChDirNames")[0].args, std::vector<std::string>{"APP"});
    EXPECT_EQ(hostenv::CallsNamed("ExecCalc::Calc")[0].args,
              (std::vector<std::string>{"@bndmenu.ch0", "@bndmenu.ch1"}));
    ASSERT_EQ(printer_.Pages.size(), 1u);
    const gdi::Raster& page = printer_.Pages[0];
    int dark = 0;
    // Counts every pixel that is not white on the single recorded page.
    for (COLORREF c : page.pixels()) dark += c != RGB(255, 255, 255);
    EXPECT_GT(dark, 200);  // title, rules and texts were drawn
    // The picture is only written for inspection; the test checks only that the write succeeded.
    const std::filesystem::path png =
        std::filesystem::path(KARVO_BUILD_DIR) / "notes/framework/printed_page.png";
    EXPECT_TRUE(gdi::WritePng(page, png.string()));
}

TEST_F(PrintSheetTest, ThePrintJobAnswersFromTheSheetAndItsConstants) {
    ExecCalc calc(&own_, &printer_);
    TSheetOut job(&calc, &sheet_);
    // Before Setup the chain names are still empty.
    EXPECT_STREQ(job.GetChainName0(), "");
    job.Setup();
    EXPECT_STREQ(job.GetChainName0(), "@bndmenu.ch0");
    EXPECT_STREQ(job.GetChainName1(), "@bndmenu.ch1");
    Calculate& asJob = job;
    EXPECT_TRUE(asJob.UsesPrinter());
    EXPECT_TRUE(asJob.PrintsList());
    EXPECT_FALSE(asJob.WritesFile());
    // With two-byte characters and a 7-byte limit, three characters (6 bytes) fit and the fourth
    // would overrun, which gives "既存パ".
    char title[8];
    job.GetTitle(title, sizeof title);
    EXPECT_STREQ(title, "既存パ");  // cut without splitting a character
    EXPECT_EQ(job.GetLayout(), &sheet_.layout);
    EXPECT_EQ(job.GetRecordCount(), 3);
    char text[32];
    job.GetText(1, 1, text, sizeof text);
    EXPECT_STREQ(text, "一筆地2");
    EXPECT_TRUE(job.PrintsHeading());
    EXPECT_FALSE(job.PrintsFooter());
    EXPECT_FALSE(job.RepeatsTitle());
    EXPECT_TRUE(job.DrawsRules());
}

}  // namespace
