// The writer's pasted images: PIMG fields of whole and cropped images, the
// resolution fallback, images refused (outside, switched off, unsafe names,
// no size) with code 5, and the copy next to the output (same file skipped,
// another file of the name kept, a failed copy fails the run and leaves
// nothing).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "hostenv/control.h"
#include "image_fixture.h"
#include "writer_test_util.h"

namespace {

using Strings = std::vector<std::string>;

class WriterImagesTest : public vxrtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        root.WriteFile("drives/c/BINDER/IMG.BMP", vxrtest::Bmp(3000, 2000, 8, 0));
        hostenv::SetOpenBinder("C:\\BINDER", nullptr);
        Mapping("CADOUT.DIZ", "IMAGESW,1\r\n");
        rect = RECTX(0, 0, 300, 300);
    }
    void TearDown() override { hostenv::SetOpenBinder("", nullptr); }
    // An image element of `kind` named `name` on the paper rectangle.
    void Image(const char* name, RECTX at, uint8_t kind = 0, int16_t l = 0, int16_t t = 0, int16_t r = 0,
               int16_t b = 0, uint8_t frame = 0) {
        GDBIMAGE g;
        std::snprintf(g.name, sizeof g.name, "%s", name);
        g.kind = kind;
        g.rect = at;
        g.crop_l = l, g.crop_t = t, g.crop_r = r, g.crop_b = b;
        g.frame = frame;
        z->GetDEM()->Append(Block(7), g);
    }
    Strings Pimg() {
        Strings out;
        for (const std::string& l : vxrtest::Figures(vxrtest::Lines(Bytes())))
            if (l.rfind("PIMG", 0) == 0) out.push_back(l);
        return out;
    }
    std::filesystem::path Out(const char* name) { return root.DriveC() / "OUT" / name; }
};

TEST_F(WriterImagesTest, WholeAndCroppedImagesAtTheFallbackResolution) {
    // 8 bits without resolution: 300 dots per inch, 11.811 pixels per mm.
    Image("IMG.BMP", RECTX(10, 10, 264, 179.33333));
    Image("IMG.BMP", RECTX(10, 10, 94.66667, 52.33333), 1, 100, 200, 1100, 700, 1);
    ASSERT_EQ(Write(0), 0);
    EXPECT_EQ(Pimg(), (Strings{"PIMG,C:\\OUT\\IMG.BMP,118,118,0,0,0,0,1.00,1.00,0.0,-1,0,0,0,0,0.0",
                               "PIMG,C:\\OUT\\IMG.BMP,18,-82,0,0,0,0,1.00,1.00,0.0,0,100,700,1100,200,0.0"}));
    // The frame flag adds the four sides before the cropped image.
    const Strings f = vxrtest::Figures(vxrtest::Lines(Bytes()));
    EXPECT_EQ(std::count_if(f.begin(), f.end(), [](const std::string& l) { return l.rfind("LINE", 0) == 0; }),
              4);
    std::string copy;
    ASSERT_TRUE(win::ReadWholeFile("C:\\OUT\\IMG.BMP", copy));
    EXPECT_EQ(copy, vxrtest::Bmp(3000, 2000, 8, 0));
}

TEST_F(WriterImagesTest, RefusedImagesFailTheRunWithCode5) {
    struct Case {
        const char* name;
        const char* file;
        RECTX at;
        uint8_t kind;
        int16_t r, b;
    };
    const Case cases[] = {
        {"partly outside", "IMG.BMP", RECTX(250, 10, 350, 50), 0, 0, 0},
        {"kind 2", "IMG.BMP", RECTX(10, 10, 50, 50), 2, 0, 0},
        {"parent step", "..\\IMG.BMP", RECTX(10, 10, 50, 50), 0, 0, 0},
        {"absolute", "C:\\IMG.BMP", RECTX(10, 10, 50, 50), 0, 0, 0},
        {"comma", "I,MG.BMP", RECTX(10, 10, 50, 50), 0, 0, 0},
        {"crop of no width", "IMG.BMP", RECTX(10, 10, 50, 50), 1, 0, 700},
        {"crop of no height", "IMG.BMP", RECTX(10, 10, 50, 50), 1, 1100, 0},
    };
    root.WriteFile("drives/c/OUT/T.VXR", "OLD\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        Image(c.file, c.at, c.kind, 0, 0, c.r, c.b);
        char msg[64] = {};
        EXPECT_EQ(Write(0, msg), 5);
        EXPECT_EQ(Bytes(), "OLD\r\n");
        EXPECT_FALSE(std::filesystem::exists(Out("IMG.BMP")));
    }
}

// An image path that a long image folder makes longer than a field is
// refused like any path a reader would not take whole (never cut): the run
// fails with code 5 and leaves the old file; up to 127 bytes it is written.
TEST_F(WriterImagesTest, ImagePathLongerThanAFieldFailsTheRun) {
    Image("IMG.BMP", RECTX(10, 10, 50, 50));
    root.WriteFile("drives/c/OUT/T.VXR", "OLD\r\n");
    for (const size_t length : {128u, 135u, 127u}) {
        SCOPED_TRACE(length);
        const std::string folder = "C:\\OUT\\" + std::string(length - 15, 'A');  // and "\\IMG.BMP"
        std::filesystem::create_directories(root.DriveC() / "OUT" / std::string(length - 15, 'A'));
        const int rc = VXR102WRITEFILE(z.get(), 1, rect, out, paper, folder.c_str(), 0, nullptr);
        if (length > 127) {
            EXPECT_EQ(rc, 5);
            EXPECT_EQ(Bytes(), "OLD\r\n");
            continue;
        }
        ASSERT_EQ(rc, 0);
        const Strings p = Pimg();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].substr(0, 5 + length + 1), "PIMG," + folder + "\\IMG.BMP,");
    }
}

TEST_F(WriterImagesTest, ClippingOffWritesAnImageReachingOutside) {
    SetClip(false);
    Image("IMG.BMP", RECTX(250, 10, 350, 50));
    EXPECT_EQ(Write(0), 0);
    EXPECT_EQ(Pimg().size(), 1u);
}

TEST_F(WriterImagesTest, SwitchedOffPlainModeAndMissingFiles) {
    Image("IMG.BMP", RECTX(10, 10, 50, 50));
    Mapping("CADOUT.DIZ", "IMAGESW,0\r\n");
    EXPECT_EQ(Write(0), 5);
    // Plain mode, and extension mode without a mapping table, leave it out.
    EXPECT_EQ(Write(2), 0);
    EXPECT_EQ(Pimg(), Strings{});
    EXPECT_EQ(Write(1), 0);
    EXPECT_EQ(Pimg(), Strings{});
    // A missing file writes nothing for the image and the run goes on.
    Mapping("CADOUT.DIZ", "IMAGESW,1\r\n");
    z = ZUMEN::Make(1);
    z->GetDEM()->Cur().page = 1;
    Image("NONE.BMP", RECTX(10, 10, 50, 50));
    EXPECT_EQ(Write(0), 0);
    EXPECT_EQ(Pimg(), Strings{});
}

TEST_F(WriterImagesTest, ImageOfNoSizeIsNotWritten) {
    root.WriteFile("drives/c/BINDER/ZERO.BMP", vxrtest::Bmp(0, 0, 8, 0));
    Image("ZERO.BMP", RECTX(10, 10, 50, 50));
    const int rc = Write(0);
    // Refused by the writer (5) or not recognised by the kit (0): never a
    // record with an infinite scale.
    EXPECT_TRUE(rc == 5 || (rc == 0 && Pimg().empty())) << rc;
}

TEST_F(WriterImagesTest, CopyOntoItselfIsSkippedAndAFailedCopyFails) {
    Image("IMG.BMP", RECTX(10, 10, 50, 50));
    // The image folder is the binder folder: the file stays as it was.
    ASSERT_EQ(VXR102WRITEFILE(z.get(), 1, rect, out, paper, "C:\\BINDER", 0, nullptr), 0);
    EXPECT_EQ(Pimg(), (Strings{"PIMG,C:\\BINDER\\IMG.BMP,118,118,0,0,0,0,0.16,0.24,0.0,-1,0,0,0,0,0.0"}));
    std::string kept;
    ASSERT_TRUE(win::ReadWholeFile("C:\\BINDER\\IMG.BMP", kept));
    EXPECT_EQ(kept, vxrtest::Bmp(3000, 2000, 8, 0));
    // An image folder that does not exist: the copy fails, so does the run,
    // and nothing of the copy or the output is left.
    ASSERT_EQ(Write(0), 0);
    const std::string before = Bytes();
    EXPECT_EQ(VXR102WRITEFILE(z.get(), 1, rect, out, paper, "C:\\NOFOLDER", 0, nullptr), 5);
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(std::filesystem::exists(root.DriveC() / "NOFOLDER"));
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(root.DriveC() / "OUT"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // the output and the image of the earlier run
}

// Another file of the image's name beside the output (the image of another
// drawing written into the same folder, or a folder of that name) is never
// replaced: the image takes the first free name of its form, which its
// record names, and a file of the same bytes is taken as the image.
TEST_F(WriterImagesTest, AnotherFileOfTheNameKeepsItsBytes) {
    const std::string image = vxrtest::Bmp(3000, 2000, 8, 0), other = vxrtest::Bmp(10, 10, 8, 0);
    root.WriteFile("drives/c/BINDER/LONGIMG.BMP", image);
    struct Case {
        const char* what;
        const char* name;  // the element's
        std::vector<std::pair<std::string, std::string>>
            there;  // beside the output: name, bytes ("" a folder)
        const char* placed;
    } cases[] = {
        {"nothing there", "IMG.BMP", {}, "IMG.BMP"},
        {"the same bytes", "IMG.BMP", {{"IMG.BMP", image}}, "IMG.BMP"},
        {"another image", "IMG.BMP", {{"IMG.BMP", other}}, "IMG~1.BMP"},
        {"another image in another case", "IMG.BMP", {{"img.bmp", other}}, "IMG~1.BMP"},
        {"two other images", "IMG.BMP", {{"IMG.BMP", other}, {"IMG~1.BMP", other}}, "IMG~2.BMP"},
        {"the image under a numbered name",
         "IMG.BMP",
         {{"IMG.BMP", other}, {"IMG~1.BMP", image}},
         "IMG~1.BMP"},
        {"a folder", "IMG.BMP", {{"IMG.BMP", ""}}, "IMG~1.BMP"},
        {"a full name", "LONGIMG.BMP", {{"LONGIMG.BMP", other}}, "LONGI~1.BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root.DriveC() / "OUT");
        std::filesystem::create_directories(root.DriveC() / "OUT");
        for (const auto& [name, bytes] : c.there) {
            if (bytes.empty())
                std::filesystem::create_directories(Out(name.c_str()));
            else
                root.WriteFile("drives/c/OUT/" + name, bytes);
        }
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        Image(c.name, RECTX(10, 10, 50, 50));
        Image(c.name, RECTX(60, 10, 100, 50));
        ASSERT_EQ(Write(0), 0);
        const std::string path = std::string("C:\\OUT\\") + c.placed;
        for (const std::string& record : Pimg()) EXPECT_EQ(record.substr(5, path.size() + 1), path + ",");
        EXPECT_EQ(Pimg().size(), 2u);
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile(path, bytes));
        EXPECT_EQ(bytes, image);
        for (const auto& [name, was] : c.there) {
            if (was.empty()) {
                EXPECT_TRUE(std::filesystem::is_directory(Out(name.c_str())));
                continue;
            }
            std::ifstream in(Out(name.c_str()), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), was) << name;
        }
    }
}

}  // namespace
