// Pasted images: placement from the resolution the imaging kit reports, the
// question for an image found only beside the file, the crop and clip forms,
// and the copy into the binder folder (same file, identical file, free name,
// no partial file on failure).
#include <cmath>
#include <cstring>
#include <filesystem>

#include "image_fixture.h"
#include "owl/scripted_user.h"
#include "reader_test_util.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/user.h"

namespace {

using vxrtest::ReaderTest;
using vxrtest::Vxr;

using vxrtest::Bmp;
using vxrtest::k300Dpi;

class ImageTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        root.WriteFile("drives/c/BINDER/.keep", "");
        hostenv::SetOpenBinder("C:\\BINDER", nullptr);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
    }
    void TearDown() override {
        hostenv::SetOpenBinder("", nullptr);
        owl::ScriptedUser().Reset();
    }
    std::filesystem::path Binder(const std::string& name) { return root.DriveC() / "BINDER" / name; }
    std::string Pimg(const std::string& path,
                     const std::string& rest = "0,0,0,0,0,0,1.00,1.00,0.0,-1,0,0,0,0,0.0") {
        return "PIMG," + path + "," + rest;
    }
    std::vector<const DEMELM*> Images() {
        std::vector<const DEMELM*> out;
        for (const DEMELM* e : Elements())
            if (e->code == ELM_IMAGE) out.push_back(e);
        return out;
    }
};

TEST_F(ImageTest, PlacedByTheRecordedResolutionOrTheFallback) {
    struct Case {
        uint16_t bits;
        int32_t ppm;
        double x2, y2;
    } cases[] = {
        {8, k300Dpi, 254, 2000 / 300.0 * 25.4},
        {24, 0, 3000 / 75.0 * 25.4, 2000 / 75.0 * 25.4},
        {8, 0, 254, 2000 / 300.0 * 25.4},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        root.WriteFile("drives/c/DATA/IMG.BMP", Bmp(3000, 2000, c.bits, c.ppm));
        std::filesystem::remove(Binder("IMG.BMP"));
        ASSERT_EQ(ReadExport(Vxr({"VER,1.03", Pimg("C:\\DATA\\IMG.BMP")}), 1, 0), 0);
        std::vector<const DEMELM*> e = Images();
        ASSERT_EQ(e.size(), 1u) << c.bits << " " << c.ppm;
        EXPECT_STREQ(e[0]->Image().name, "IMG.BMP");
        EXPECT_NEAR(e[0]->Image().rect.x1, 0, 1e-9);
        EXPECT_NEAR(e[0]->Image().rect.x2, c.x2, 0.01);
        EXPECT_NEAR(e[0]->Image().rect.y2, c.y2, 0.01);
        EXPECT_EQ(e[0]->Image().crop, 0);
        EXPECT_TRUE(std::filesystem::exists(Binder("IMG.BMP")));
        EXPECT_EQ(z->GetDEM()->Block(1)->flags & BLKFLAG_PAPER, BLKFLAG_PAPER);
    }
    // A plain file does not read the record: the image is left out, counted
    // and the read answers 3.
    z = ZUMEN::Make(1);
    ASSERT_EQ(ReadExport(Vxr({"VER,1.01", Pimg("C:\\DATA\\IMG.BMP")}), 1, 0), 3);
    EXPECT_TRUE(Images().empty());
    VXR102READCOUNTS counts;
    VXR102LASTREAD(&counts);
    EXPECT_EQ(counts.unread[VxrRead102::kUnreadPimg], 1u);
    EXPECT_EQ(counts.skipped_images, 0u);
}

TEST_F(ImageTest, CropReadsBackAsWrittenAndAClipIsNoCrop) {
    root.WriteFile("drives/c/DATA/IMG.BMP", Bmp(3000, 2000, 8, k300Dpi));
    // left 100, bottom 200, right 1100, top 700
    ASSERT_EQ(ReadExport(Vxr({"VER,1.03",
                              Pimg("C:\\DATA\\IMG.BMP", "0,0,0,0,0,0,1.00,1.00,0.0,0,100,200,1100,700,0.0")}),
                         1, 0),
              0);
    std::vector<const DEMELM*> e = Images();
    ASSERT_EQ(e.size(), 1u);
    const GDBIMAGE& g = e[0]->Image();
    EXPECT_EQ(g.crop, 1);
    EXPECT_EQ(g.crop_l, 100);
    EXPECT_EQ(g.crop_t, 700);
    EXPECT_EQ(g.crop_r, 1100);
    EXPECT_EQ(g.crop_b, 200);
    EXPECT_NEAR(g.rect.x1, 100 / 300.0 * 25.4, 1e-9);
    EXPECT_NEAR(g.rect.x2 - g.rect.x1, 1000 / 300.0 * 25.4, 1e-9);
    EXPECT_NEAR(g.rect.y2 - g.rect.y1, 500 / 300.0 * 25.4, 1e-9);

    struct Clip {
        std::vector<std::string> head;
        std::string rest;
        uint8_t kind;
    } clips[] = {
        {{"VER,1.03", "SYSTEM,\"VELDiN+\""}, "0,0,0,0,0,0,1.00,1.00,0.0,0,10,20,300,400,0.5", 1},
        {{"VER,1.03"}, "0,0,0,0,0,0,1.00,1.00,0.0,1,10,20,30", 2},
    };
    for (const Clip& c : clips) {
        z = ZUMEN::Make(1);
        std::vector<std::string> lines = c.head;
        lines.push_back(Pimg("C:\\DATA\\IMG.BMP", c.rest));
        ASSERT_EQ(ReadExport(Vxr(lines), 1, 0), 0);
        e = Images();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->Image().crop, 0) << c.rest;
        EXPECT_EQ(e[0]->Image().clip, c.kind);
        EXPECT_EQ(e[0]->Image().clip_x, 10);
        EXPECT_EQ(e[0]->Image().clip_y, 20);
        EXPECT_NEAR(e[0]->Image().rect.x2, 254, 1e-9);  // the whole image is placed
    }
}

// An image the host placed stretched carries two scales, horizontal and
// vertical: it reads back at its width and its height, whole or cropped. The
// draft converter's record has a value of its own in the vertical scale's
// place, which places nothing.
TEST_F(ImageTest, StretchedImageKeepsItsHeight) {
    root.WriteFile("drives/c/DATA/IMG.BMP", Bmp(3000, 2000, 8, k300Dpi));
    const double mm = 25.4 / 300;  // millimetres per pixel
    struct Case {
        const char* what;
        std::vector<std::string> head;
        std::string rest;
        double y1, width, height;
    } cases[] = {
        {"whole", {"VER,1.03"}, "0,0,0,0,0,0,2.00,3.00,0.0,-1,0,0,0,0,0.0", 0, 2 * 3000 * mm, 3 * 2000 * mm},
        {"cropped",
         {"VER,1.03"},
         "0,0,0,0,0,0,2.00,3.00,0.0,0,100,200,1100,700,0.0",
         3 * 700 * mm,
         2 * 1000 * mm,
         3 * 500 * mm},
        {"the converter's",
         {"VER,1.03", "SYSTEM,\"VELDiN+\""},
         "0,0,0,0,0,0,2.00,7.00,0.0,-1,0,0,0,0,0.0",
         0,
         2 * 3000 * mm,
         2 * 2000 * mm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        std::vector<std::string> lines = c.head;
        lines.push_back(Pimg("C:\\DATA\\IMG.BMP", c.rest));
        ASSERT_EQ(ReadExport(Vxr(lines), 1, 0), 0);
        const std::vector<const DEMELM*> e = Images();
        ASSERT_EQ(e.size(), 1u);
        const RECTX& r = e[0]->Image().rect;
        EXPECT_NEAR(r.y1, c.y1, 1e-9);
        EXPECT_NEAR(r.x2 - r.x1, c.width, 1e-9);
        EXPECT_NEAR(r.y2 - r.y1, c.height, 1e-9);
    }
}

TEST_F(ImageTest, ImageOnlyBesideTheFileAsksTheUser) {
    root.WriteFile("drives/c/DATA/IMG.BMP", Bmp(300, 200, 8, k300Dpi));
    // Cancel stops reading with result 0, as a whole read answers: only the
    // counts tell the caller that the rest of the file was not read.
    struct Case {
        int answer;
        int result;
        size_t images, lines, skipped, stopped;
    } cases[] = {{IDYES, 0, 1, 1, 0, 0}, {IDNO, 0, 0, 1, 1, 0}, {IDCANCEL, 0, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().AnswerMessageBox(c.answer, "ファイル確認");
        ASSERT_EQ(ReadExport(Vxr({"VER,1.03", Pimg("D:\\ELSE\\IMG.BMP"), "LINE,0,0,1,1"}), 1, 0), c.result);
        EXPECT_EQ(Images().size(), c.images) << c.answer;
        size_t lines = 0;
        for (const DEMELM* x : Elements()) lines += x->code == ELM_LINE;
        EXPECT_EQ(lines, c.lines) << c.answer;  // Cancel stops reading
        VXR102READCOUNTS counts;
        VXR102LASTREAD(&counts);
        EXPECT_EQ(counts.skipped_images, c.skipped) << c.answer;
        EXPECT_EQ(counts.stopped_by_user, c.stopped) << c.answer;
        ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
        const std::string& text = owl::ScriptedUser().MessageBoxes()[0].text;
        EXPECT_NE(text.find("D:\\ELSE\\IMG.BMP"), std::string::npos);
        EXPECT_NE(text.find("C:\\DATA\\IMG.BMP"), std::string::npos);
    }
    // Found nowhere: skipped without a question.
    z = ZUMEN::Make(1);
    owl::ScriptedUser().Reset();
    VxrRead102& r = RunReader(Vxr({"VER,1.03", Pimg("D:\\ELSE\\NONE.BMP")}), 1, 0);
    EXPECT_TRUE(Images().empty());
    EXPECT_EQ(r.SkippedImages(), 1u);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

// The image folder the host passes names the candidate in its own form: a
// Windows folder joined by "\", a folder of this machine by "/", never the
// two mixed.
TEST_F(ImageTest, TheQuestionNamesTheCandidateInTheFoldersOwnForm) {
    root.WriteFile("drives/c/PICS/IMG.BMP", Bmp(300, 200, 8, k300Dpi));
    root.WriteFile("pics/IMG.BMP", Bmp(300, 200, 8, k300Dpi));
    const std::string here = (root.path() / "pics").string();
    const struct Case {
        std::string folder, shown;
    } cases[] = {
        {"C:\\PICS", "C:\\PICS\\IMG.BMP"},
        {here, here + "/IMG.BMP"},
        {here + "/", here + "/IMG.BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        z = ZUMEN::Make(1);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().AnswerMessageBox(IDYES, "ファイル確認");
        Store(Vxr({"VER,1.03", Pimg("D:\\ELSE\\IMG.BMP")}));
        ASSERT_EQ(VXR102READFILE(z.get(), 1, &paper, c.folder.c_str(), 0, nullptr), 0);
        EXPECT_EQ(Images().size(), 1u);
        ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
        EXPECT_NE(
            owl::ScriptedUser().MessageBoxes()[0].text.find("対象ファイルが無く、 " + c.shown + " であれば"),
            std::string::npos)
            << owl::ScriptedUser().MessageBoxes()[0].text;
    }
}

// A folder of this machine names its files in the locale's code set and
// does not fold case. The image beside the file is found there under the
// record's name in another case, or under the name's UTF-8 spelling; the
// question names it as a CP932 text must, a folder or file named in UTF-8 in
// its CP932 spelling, and as it lies there; the element takes the record's
// name, as the host, whose file names ignore case, finds the file by it.
TEST_F(ImageTest, AnImageBesideTheFileIsFoundByItsNameInAnyCaseOrSpelling) {
    const auto u8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
    const std::string folder = u8(u8"作業表ソ"), image = Bmp(300, 200, 8, k300Dpi);
    const std::string here = (root.path() / folder).string();
    const std::string shown_here = root.path().string() + "/作業表ソ";  // CP932
    struct Case {
        const char* what;
        std::string record;  // the record's path
        std::string on_disk;
        std::string shown_record, shown, element;
    } cases[] = {
        {"the record's name", "D:\\ELSE\\IMG.BMP", "IMG.BMP", "D:\\ELSE\\IMG.BMP", shown_here + "/IMG.BMP",
         "IMG.BMP"},
        {"another case", "D:\\ELSE\\IMG.BMP", "img.bmp", "D:\\ELSE\\IMG.BMP", shown_here + "/img.bmp",
         "IMG.BMP"},
        {"the UTF-8 spelling", "C:\\現場\\写真表.BMP", u8(u8"写真表.BMP"), "C:\\現場\\写真表.BMP",
         shown_here + "/写真表.BMP", "写真表.BMP"},
        {"the UTF-8 spelling in another case", "C:\\現場\\写真表.BMP", u8(u8"写真表.bmp"),
         "C:\\現場\\写真表.BMP", shown_here + "/写真表.bmp", "写真表.BMP"},
        {"the CP932 spelling", "C:\\現場\\写真表.BMP", "写真表.BMP", "C:\\現場\\写真表.BMP",
         shown_here + "/写真表.BMP", "写真表.BMP"},
        {"a record naming a folder of this machine", "/gone/" + folder + "/IMG.BMP", "IMG.BMP",
         "/gone/作業表ソ/IMG.BMP", shown_here + "/IMG.BMP", "IMG.BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(here);
        std::filesystem::remove_all(root.DriveC() / "BINDER");
        root.WriteFile("drives/c/BINDER/.keep", "");
        root.WriteFile(folder + "/" + c.on_disk, image);
        z = ZUMEN::Make(1);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().AnswerMessageBox(IDYES, "ファイル確認");
        Store(Vxr({"VER,1.03", Pimg(c.record)}));
        ASSERT_EQ(VXR102READFILE(z.get(), 1, &paper, here.c_str(), 0, nullptr), 0);
        const std::vector<const DEMELM*> e = Images();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(std::string(e[0]->Image().name), c.element);
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile("C:\\BINDER\\" + c.element, bytes));
        EXPECT_EQ(bytes, image);
        ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
        const std::string& text = owl::ScriptedUser().MessageBoxes()[0].text;
        EXPECT_EQ(text.rfind("読込元には " + c.shown_record + " のイメージファイルを読むように", 0), 0u)
            << sjis::ToUtf8(text);
        EXPECT_NE(text.find("対象ファイルが無く、 " + c.shown + " であれば"), std::string::npos)
            << sjis::ToUtf8(text);
    }
    // A name found nowhere under any spelling: skipped without a question.
    std::filesystem::remove_all(here);
    root.WriteFile(folder + "/" + u8(u8"写真.BMP"), image);
    z = ZUMEN::Make(1);
    owl::ScriptedUser().Reset();
    Store(Vxr({"VER,1.03", Pimg("C:\\現場\\写真表.BMP")}));
    ASSERT_EQ(VXR102READFILE(z.get(), 1, &paper, here.c_str(), 0, nullptr), 0);
    EXPECT_TRUE(Images().empty());
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

TEST_F(ImageTest, CopyIntoTheBinderKeepsOtherImages) {
    const std::string mine = Bmp(300, 200, 8, k300Dpi), other = Bmp(10, 10, 8, k300Dpi);
    root.WriteFile("drives/c/DATA/IMG.BMP", mine);
    root.WriteFile("drives/c/DATA/LONGIMAGENAME.BMP", mine);
    struct Case {
        std::string present;  // bytes already in the binder under IMG.BMP ("" none)
        std::string source;
        std::string name;
    } cases[] = {
        {"", "C:\\DATA\\IMG.BMP", "IMG.BMP"},
        {"same", "C:\\DATA\\IMG.BMP", "IMG.BMP"},     // identical: reused
        {"other", "C:\\DATA\\IMG.BMP", "IMG~1.BMP"},  // another image keeps its name
        {"", "C:\\DATA\\LONGIMAGENAME.BMP", "LONGI~1.BMP"},
        {"other", "C:\\BINDER\\IMG.BMP", "IMG.BMP"},  // the binder's own file is not copied onto itself
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root.DriveC() / "BINDER");
        root.WriteFile("drives/c/BINDER/.keep", "");
        if (c.present == "same") root.WriteFile("drives/c/BINDER/IMG.BMP", mine);
        if (c.present == "other") root.WriteFile("drives/c/BINDER/IMG.BMP", other);
        z = ZUMEN::Make(1);
        ASSERT_EQ(ReadExport(Vxr({"VER,1.03", Pimg(c.source)}), 1, 0), 0);
        std::vector<const DEMELM*> e = Images();
        ASSERT_EQ(e.size(), 1u) << c.source;
        EXPECT_EQ(std::string(e[0]->Image().name), c.name) << c.source << " " << c.present;
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile("C:\\BINDER\\" + c.name, bytes));
        EXPECT_EQ(bytes, c.source == "C:\\BINDER\\IMG.BMP" ? other : mine);
        if (c.present == "other" && c.name != "IMG.BMP") {
            ASSERT_TRUE(win::ReadWholeFile("C:\\BINDER\\IMG.BMP", bytes));
            EXPECT_EQ(bytes, other);
        }
    }
}

TEST_F(ImageTest, RefusedPathsAndFailedCopiesStoreNothing) {
    root.WriteFile("drives/c/DATA/IMG.BMP", Bmp(300, 200, 8, k300Dpi));
    ASSERT_EQ(ReadExport(Vxr({"VER,1.03", Pimg("C:\\DATA\\..\\DATA\\IMG.BMP")}), 1, 0), 0);
    EXPECT_TRUE(Images().empty());

    // Every write fails once the file to read is in place: the copy's.
    z = ZUMEN::Make(1);
    Store(Vxr({"VER,1.03", Pimg("C:\\DATA\\IMG.BMP")}));
    win::FaultPlan plan;
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    const int rc = VXR102READFILE(z.get(), 1, &paper, nullptr, 0, nullptr);
    win::ClearFaultPlan();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(Images().empty());
    size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(root.DriveC() / "BINDER"))
        files += f.path().filename() != ".keep";
    EXPECT_EQ(files, 0u);  // no partial or temporary file is left
}

TEST_F(ImageTest, FileCopyChecksItsEnds) {
    root.WriteFile("drives/c/DATA/A.BIN", std::string(5000, 'x'));
    EXPECT_TRUE(FileCopy("C:\\DATA\\A.BIN", "C:\\DATA\\B.BIN"));
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile("C:\\DATA\\B.BIN", bytes));
    EXPECT_EQ(bytes, std::string(5000, 'x'));
    EXPECT_FALSE(FileCopy("C:\\DATA\\NONE.BIN", "C:\\DATA\\C.BIN"));
    EXPECT_FALSE(FileCopy("C:\\DATA\\A.BIN", "C:\\NOFOLDER\\C.BIN"));
    EXPECT_FALSE(std::filesystem::exists(root.DriveC() / "DATA" / "C.BIN"));
}

}  // namespace
