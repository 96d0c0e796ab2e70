// `karvo note 20` end to end on a new sample binder: the section note opens
// (item 214 marked, the conversion marker written) and its existing tab is
// pictured; once the binder holds old observation data without the marker,
// Cancel in the conversion question opens nothing and writes nothing, OK
// opens the note and the section-data library converts the data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "karvo_run.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

class KarvoSectionNote : public KarvoRun {
protected:
    void SetUp() override {
        ASSERT_EQ(Run({"binder", "new", "C:\\BINDERS\\S"}), 0) << out_;
        binder_ = root_.DriveC() / "BINDERS" / "S";
    }
    static std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }
    bool Shows(const std::string& text) const { return out_.find(U(text)) != std::string::npos; }
    std::string Write(const std::string& name, const std::string& utf8) {
        const fs::path p = root_.path() / "work" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << utf8;
        return p.string();
    }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool IsPng(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string head(8, '\0');
        return in.read(head.data(), 8) && head == "\x89PNG\r\n\x1a\n";
    }
    fs::path binder_;
};

TEST_F(KarvoSectionNote, OpensMarksTheBinderAndAsksOnlyForOldData) {
    const fs::path picture = root_.path() / "section.png";
    const std::string steps = Write("steps.txt", U("tab 縦断観測/既存\n"));
    ASSERT_EQ(Run({"note", "20", "--binder", "C:\\BINDERS\\S", "--steps", steps, "--png", picture.string()}),
              0)
        << out_;
    EXPECT_TRUE(Shows("TBinderObj::PutDWord 214 1")) << out_;
    EXPECT_TRUE(Shows("tab: 既存")) << out_;
    EXPECT_FALSE(Shows("message [")) << out_;
    EXPECT_TRUE(IsPng(picture));
    EXPECT_EQ(Read(binder_ / "JodanCnv.Cnv"), "H1310");
    EXPECT_TRUE(fs::is_directory(binder_ / "JCADDATA"));
    EXPECT_TRUE(fs::is_directory(binder_ / "OCADDATA"));

    // Old observation data and no marker: the question; Cancel leaves the binder as it is.
    fs::remove(binder_ / "JodanCnv.Cnv");
    fs::create_directories(binder_ / "Jodan");
    std::ofstream(binder_ / "Jodan" / "Judan_ts.db", std::ios::binary) << "old";
    const std::string question = "選択されたバインダには旧バージョンの縦断観測データが含まれています。";
    const std::string cancel = Write("cancel.txt", U("msgbox | answer=CANCEL | text=" + question + "\n"));
    ASSERT_EQ(Run({"note", "20", "--binder", "C:\\BINDERS\\S", "--script", cancel}), 1) << out_;
    EXPECT_TRUE(Shows("the note was not opened")) << out_;
    EXPECT_TRUE(Shows("message [KARVO] " + question)) << out_;
    EXPECT_FALSE(fs::exists(binder_ / "JodanCnv.Cnv"));
    EXPECT_FALSE(fs::exists(binder_ / "ConvStt.Go"));

    const std::string ok = Write("ok.txt", U("msgbox | answer=OK | text=" + question + "\n"));
    ASSERT_EQ(Run({"note", "20", "--binder", "C:\\BINDERS\\S", "--script", ok}), 0) << out_;
    EXPECT_TRUE(Shows("XJuodan::Convert 1")) << out_;
    EXPECT_TRUE(Shows("SETATTRDATAFROMDATABASE 16")) << out_;
    EXPECT_EQ(Read(binder_ / "JodanCnv.Cnv"), "H1310");
    EXPECT_FALSE(fs::exists(binder_ / "ConvStt.Go"));  // carried out by the library
}

}  // namespace
