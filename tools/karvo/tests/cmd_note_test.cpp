// `karvo note` end to end on a copy of the sample binder: the land note opens
// (item 210 marked), tabs chosen by name are pictured, opening the
// plane-table row starts the plane-table CAD with the bare file name, and
// bad options or ids are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "karvo_run.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

class KarvoNote : public KarvoRun {
protected:
    void SetUp() override { ASSERT_EQ(Run({"binder", "new", "C:\\BINDERS\\N"}), 0) << out_; }
    static std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }
    bool Shows(const std::string& text) const { return out_.find(U(text)) != std::string::npos; }
    std::string Steps(const std::string& text) {
        const fs::path p = root_.path() / "work" / "steps.txt";
        std::ofstream(p, std::ios::binary) << U(text);
        return p.string();
    }
    static bool IsPng(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string head(8, '\0');
        return in.read(head.data(), 8) && head == "\x89PNG\r\n\x1a\n";
    }
};

TEST_F(KarvoNote, LandNoteOpensShowsItsTabsAndStartsThePlaneTableCad) {
    // The sample's plane-table file, named in the binder's own code page.
    ASSERT_TRUE(fs::is_regular_file(root_.DriveC() / "BINDERS" / "N" / "自動退避1.HEI"));
    const fs::path parcels = root_.path() / "parcels.png", plane = root_.path() / "plane.png";
    const std::string steps =
        Steps("tab 画地/既存\npng " + U(parcels.string()) + "\ntab 数値平板CAD/既存\npng " +
              U(plane.string()) + "\ncursor 0 0\nopen\n");
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps}), 0) << out_;
    EXPECT_TRUE(Shows("TBinderObj::PutDWord 210 1")) << out_;
    EXPECT_TRUE(Shows("tab: 既存")) << out_;
    EXPECT_TRUE(IsPng(parcels));
    EXPECT_TRUE(IsPng(plane));
    EXPECT_TRUE(Shows("KESLO.EXE 自動退避1\n")) << out_;
    EXPECT_TRUE(Shows("XWRITEPRIVATEPROFILEINT MAKECALS HALF 0")) << out_;

    // Opened again: the item is 1 already and is not written.
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N"}), 0) << out_;
    EXPECT_FALSE(Shows("TBinderObj::PutDWord")) << out_;
}

TEST_F(KarvoNote, MemoStepsDrawStoreAndDropOnThePane) {
    const fs::path memo = root_.DriveC() / "BINDERS" / "N" / "tm001.bmp";
    const fs::path picture = root_.path() / "memo.png";
    const fs::path script = root_.path() / "script.txt";
    std::ofstream(script, std::ios::binary)
        << U("msgbox | answer=OK | text=メモの内容を保存しますか\n"
             "msgbox | answer=NO | text=変更結果を保存しますか\n");
    const std::string steps = Steps(
        "tab メモ\npanecommand 302\ndrag 40 60 200 160\nrclick 300 100\n"
        "click 2 10\npanecommand 1007\npng " +
        U(picture.string()) + "\n");
    ASSERT_EQ(
        Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps, "--script", script.string()}), 0)
        << out_;
    ASSERT_TRUE(fs::exists(memo)) << out_;
    EXPECT_TRUE(IsPng(picture));
    EXPECT_TRUE(Shows("message [メモファイル登録] メモの内容を保存しますか？ -> 1")) << out_;
    EXPECT_TRUE(Shows("変更結果を保存しますか? -> 7")) << out_;

    // A drop of the stored memo opens it; steps that need a pane fail without one.
    const std::string drop = Steps("tab メモ\ndrop C:\\BINDERS\\N\\tm001.bmp\n");
    EXPECT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", drop}), 0) << out_;
    for (const char* bad : {"tab 画地\nclick 1 1\n", "tab メモ\ndrag 1 2\n", "tab メモ\ndrop\n"}) {
        EXPECT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", Steps(bad)}), 1) << bad;
    }
}

TEST_F(KarvoNote, BadOptionsAndOtherIdsAreRefused) {
    EXPECT_EQ(Run({"note", "16"}), 2);
    EXPECT_EQ(Run({"note", "x", "--binder", "C:\\BINDERS\\N"}), 2);
    EXPECT_EQ(Run({"note", "99", "--binder", "C:\\BINDERS\\N"}), 2);
    const std::string steps = Steps("tab どこにもない\n");
    EXPECT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps}), 1);
}

}  // namespace
