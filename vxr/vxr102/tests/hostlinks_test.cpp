// The reader's links to the host: the half-width rule through the global
// atoms, the imaging kit loaded by name (present and absent), and the read
// conditions stored in host folder 13.
#include <filesystem>

#include "reader_test_util.h"
#include "win/winapi.h"

namespace {

using vxrtest::ReaderTest;

TEST_F(ReaderTest, HalfWidthRuleFollowsTheAtoms) {
    struct Case {
        bool action, sleep, rule;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        ATOM a = c.action ? GlobalAddAtom("HANKAKU_ACTION") : 0;
        ATOM s = c.sleep ? GlobalAddAtom("HANKAKU_SLEEP") : 0;
        EXPECT_EQ(VxrHankakuRule(), c.rule) << c.action << c.sleep;
        if (a) GlobalDeleteAtom(a);
        if (s) GlobalDeleteAtom(s);
    }
}

TEST_F(ReaderTest, TheImagingKitIsLoadedWhenPresentAndMayBeAbsent) {
    // A small bitmap (OS/2 core header, 16 x 32 pixels of 8 bits) for the kit to read.
    const std::string bmp =
        std::string("BM") + std::string(12, '\0') + std::string("\x0c\0\0\0\x10\0\x20\0\x01\0\x08\0", 12);
    const std::string image = root.WriteFile("drives/c/DATA/A.BMP", bmp).string();
    const std::filesystem::path empty = root.path() / "nokit";
    std::filesystem::create_directories(empty);
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "kit present" : "kit absent");
        if (!present) root.SetConfig("folders", "modules", empty.string());
        LoadImageKit();
        EXPECT_EQ(IKFileType != nullptr, present);
        EXPECT_EQ(ImageKitEntry("IKFileType") != nullptr, present);
        EXPECT_EQ(ImageKitEntry("IKUseLZW"), nullptr);  // the common module holds no entry
        EXPECT_EQ(ImageKitEntry("NoSuchEntry"), nullptr);
        if (IKFileType) {
            IKFILEINFO info;
            ASSERT_EQ(IKFileType(image.c_str(), 0, &info), 1);
            EXPECT_EQ(info.bits, 8);
            EXPECT_EQ(info.width, 16);
            EXPECT_EQ(info.height, 32);
        }
        FreeImageKit();
        EXPECT_EQ(IKFileType, nullptr);
        // Reading goes on with or without the kit, and frees it afterwards.
        EXPECT_EQ(ReadExport(vxrtest::Vxr({"LINE,0,0,1,1"})), 0);
        EXPECT_EQ(IKFileType, nullptr);
    }
}

TEST_F(ReaderTest, ReadConditionsRoundTripThroughTheStore) {
    VXRJKN_READ saved;
    saved.path = "C:\\DATA\\X.VXR";
    saved.keep_paper = true;
    saved.pen[0] = 7;
    saved.mark[254] = 0;
    saved.font[7] = 3;
    ASSERT_TRUE(saved.Save());
    VXRJKN_READ loaded;
    EXPECT_EQ(loaded.path, "C:\\DATA\\X.VXR");
    EXPECT_TRUE(loaded.keep_paper);
    EXPECT_EQ(loaded.pen[0], 7);
    EXPECT_EQ(loaded.pen[1], 2);  // untouched entries keep the identity
    EXPECT_EQ(loaded.mark[254], 0);
    EXPECT_EQ(loaded.font[7], 3);
    EXPECT_EQ(loaded.symb[255], 256);
}

TEST_F(ReaderTest, PenNumbersBeyondTheTableHaveNoMapping) {
    VxrRead102 probe(z.get(), 1, &paper, nullptr, 2);
    probe.init();
    EXPECT_EQ(probe.ChgrPenNo(0), 0);
    EXPECT_EQ(probe.ChgrPenNo(1), 1);
    EXPECT_EQ(probe.ChgrPenNo(256), 256);
    EXPECT_EQ(probe.ChgrPenNo(257), 0);
    EXPECT_EQ(probe.ChgrSlnNo(65535), 0);
    EXPECT_EQ(probe.ChgrPltNo(3), 3);
    EXPECT_EQ(probe.ChgrSymNo(300), 0);
}

}  // namespace
