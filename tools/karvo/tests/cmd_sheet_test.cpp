// `karvo sheet` end to end on a copy of the sample binder: a marked part is
// deleted through the scripted part-delete dialog (its picture kept) and the
// list shows the parts without it, also when run again; a cancelled dialog
// keeps the part; the printed list and the note's picture are written; bad
// options are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "karvo_run.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

class KarvoSheet : public KarvoRun {
protected:
    // Every test starts on a new binder S, and a failed creation stops the test before its body
    // runs.
    void SetUp() override { ASSERT_EQ(Run({"binder", "new", "C:\\BINDERS\\S"}), 0) << out_; }
    // Output and scripts are UTF-8; the literals here are compiled to Shift-JIS.
    static std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }
    bool Shows(const std::string& text) const { return out_.find(U(text)) != std::string::npos; }
    // Same conversion as Shows, returning the position found from `from`, or npos.
    size_t Find(const std::string& text, size_t from = 0) const { return out_.find(U(text), from); }
    // Overwrites answers.txt in the work folder with the UTF-8 text, written binary so newlines
    // stay as given, and returns its path for --script.
    std::string Script(const std::string& text) {
        const fs::path p = root_.path() / "work" / "answers.txt";
        std::ofstream(p, std::ios::binary) << U(text);
        return p.string();
    }
    static bool IsPng(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string head(8, '\0');
        // Compares the 8-byte PNG signature; a file that is missing or shorter fails the read and
        // yields false.
        return in.read(head.data(), 8) && head == "\x89PNG\r\n\x1a\n";
    }
};

TEST_F(KarvoSheet, AMarkedPartIsDeletedThroughThePartDeleteDialog) {
    const fs::path dialog = root_.path() / "dialog.png", printed = root_.path() / "printed.png",
                   note = root_.path() / "note.png";
    // The script answers the part-delete dialog by saving its picture and pressing 6, and answers
    // the print message box with OK.
    const std::string script = Script("dialog | DELPARTDLG | png " + dialog.string() +
                                      " | press 6\nmsgbox | answer=OK | caption=シートの印刷\n");
    ASSERT_EQ(Run({"sheet", "parts", "--binder", "C:\\BINDERS\\S", "--mark", "1", "--delete", "--script",
                   script, "--print", printed.string(), "--png", note.string()}),
              0)
        << out_;
    const size_t after = out_.find("after deletion:");
    ASSERT_NE(after, std::string::npos) << out_;
    EXPECT_TRUE(Shows("見本町一丁目1番1分筆"));
    // The part is listed before "after deletion:" but must not appear after it.
    EXPECT_EQ(Find("見本町一丁目1番1分筆", after), std::string::npos) << out_;
    // Deleting the marked part leaves 10 rows, where a cancelled dialog keeps 11.
    EXPECT_NE(out_.find("rows: 10", after), std::string::npos) << out_;
    // No "unscripted" line means every dialog and message box was answered by the script.
    EXPECT_FALSE(Shows("unscripted")) << out_;
    EXPECT_TRUE(IsPng(dialog));
    EXPECT_TRUE(IsPng(printed));
    EXPECT_TRUE(IsPng(note));
    // A second run without options still lists 10 rows, so the deletion was saved to the binder.
    ASSERT_EQ(Run({"sheet", "parts", "--binder", "C:\\BINDERS\\S"}), 0);
    EXPECT_TRUE(Shows("rows: 10")) << out_;
    EXPECT_FALSE(Shows("見本町一丁目1番1分筆")) << out_;
}

TEST_F(KarvoSheet, ACancelledDialogKeepsThePartAndListsShowTheirTitles) {
    // Pressing 2 leaves both marked parts in place.
    const std::string script = Script("dialog | DELPARTDLG | press 2\n");
    ASSERT_EQ(Run({"sheet", "parts", "--binder", "C:\\BINDERS\\S", "--mark", "1,2", "--delete", "--script",
                   script}),
              0);
    EXPECT_NE(out_.find("rows: 11", out_.find("after deletion:")), std::string::npos) << out_;
    ASSERT_EQ(Run({"sheet", "parcels", "--binder", "C:\\BINDERS\\S"}), 0);
    EXPECT_TRUE(Shows("title: 画地パートリスト")) << out_;
    EXPECT_TRUE(Shows("円弧")) << out_;
    // The --menu number picks the list, and its title appears in the output.
    ASSERT_EQ(Run({"sheet", "documents", "--binder", "C:\\BINDERS\\S", "--menu", "1004"}), 0);
    EXPECT_TRUE(Shows("製図既存パートリスト")) << out_;
    EXPECT_TRUE(Shows("地積測量図 1番1 2026/01/16")) << out_;
    ASSERT_EQ(Run({"sheet", "templates", "--binder", "C:\\BINDERS\\S", "--menu", "1006"}), 0);
    EXPECT_TRUE(Shows("定型文書プログラムリスト")) << out_;
    EXPECT_TRUE(Shows("委任状")) << out_;
}

TEST_F(KarvoSheet, BadOptionsAreRefused) {
    // Usage errors exit with 2: no binder, an unknown list, a non-numeric mark, or marks on the
    // programs list. A binder that does not exist exits with 1.
    EXPECT_EQ(Run({"sheet", "parts"}), 2);
    EXPECT_EQ(Run({"sheet", "nothing", "--binder", "C:\\BINDERS\\S"}), 2);
    EXPECT_EQ(Run({"sheet", "parts", "--binder", "C:\\BINDERS\\S", "--mark", "x"}), 2);
    EXPECT_EQ(Run({"sheet", "programs", "--binder", "C:\\BINDERS\\S", "--mark", "1"}), 2);
    EXPECT_EQ(Run({"sheet", "parts", "--binder", "C:\\BINDERS\\NONE"}), 1);
}

}  // namespace
