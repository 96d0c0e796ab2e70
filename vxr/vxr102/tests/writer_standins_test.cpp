// The host objects the writer relies on: the write conditions kept beside the
// read conditions, the writer side of the SXF mapping table and its default
// files, and the pattern-attribute manager.
#include "drawing/attrmng.h"
#include "drawing/layermap.h"
#include "writer_test_util.h"

namespace {

using StandInTest = vxrtest::WriterTest;

// The read conditions are saved first, so the test can show that saving the write conditions
// leaves them alone.
TEST_F(StandInTest, WriteConditionsAreReadBackByAFreshObject) {
    VXRJKN_READ read;
    read.path = "C:\\IN\\R.VXR";
    ASSERT_TRUE(read.Save());
    VXRJKN_WRITE w;
    w.path = "C:\\OUT\\W.VXR";
    w.clip = false;
    w.rot_offset = true;
    w.rot_angle = 0.1234567890123;
    w.pen_by_width = true;
    w.sln_as_group = true;
    w.pen[2] = 40;
    w.font[7] = 1;
    ASSERT_TRUE(w.Save());
    // A fresh object loads whatever was saved. Fields never set keep their defaults, such as
    // pen[3] at 4 and mark_as_figure off.
    const VXRJKN_WRITE back;
    EXPECT_EQ(back.path, "C:\\OUT\\W.VXR");
    EXPECT_FALSE(back.clip);
    EXPECT_TRUE(back.rot_offset);
    // DOUBLE_EQ shows that all 13 digits of the angle survive the save.
    EXPECT_DOUBLE_EQ(back.rot_angle, 0.1234567890123);
    EXPECT_TRUE(back.pen_by_width);
    EXPECT_TRUE(back.sln_as_group);
    EXPECT_FALSE(back.mark_as_figure);
    EXPECT_EQ(back.pen[2], 40);
    EXPECT_EQ(back.pen[3], 4);
    EXPECT_EQ(back.font[7], 1);
    // The read conditions beside them are untouched.
    EXPECT_EQ(VXRJKN_READ().path, "C:\\IN\\R.VXR");
}

TEST_F(StandInTest, DefaultMappingFilesAnswerTheWriterQueries) {
    // Both default files are put in folder 13, and each one answers the same queries below.
    ASSERT_TRUE(SxfCadInfo::EnsureDefaultFiles());
    char folder[MAX_PATH] = {};
    ASSERT_GT(XS_GETPATH(sizeof folder, folder, 13), 0);
    for (const char* name : {"CADOUT.DIZ", "SXFOUT.DIZ"}) {
        SxfCadInfo map(z->GetDEMDRW(), (std::string(folder) + "\\" + name).c_str(), 0);
        ASSERT_EQ(map.Load(nullptr), 0) << name;
        EXPECT_STREQ(map.LayerName(0), "L01");
        EXPECT_STREQ(map.LayerName(16), "L17");
        // Only layers 0 to 16 have names: 17 gives null.
        EXPECT_EQ(map.LayerName(17), nullptr);
        EXPECT_EQ(map.Color(1), 0x0000FFu);  // red in the low byte
        EXPECT_EQ(map.Width(3), 35);
        const SxfCadInfo::LineType t = map.Ltype(4);
        EXPECT_EQ(t.name, "一点鎖線 <chain>");
        ASSERT_EQ(t.count, 4);
        EXPECT_EQ(t.pitch[0], 700);
        // An unknown line type falls back to "def".
        EXPECT_EQ(map.Ltype(99).name, "def");
        EXPECT_EQ(map.FontName(1), "ＭＳ 明朝");
        EXPECT_TRUE(map.ImageSw());
        EXPECT_FALSE(map.LayerColorSw());
    }
    // A file the user changed is kept.
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/CADOUT.DIZ", "LAYER,0,MINE\r\n");
    // A second call leaves an existing file as the user wrote it.
    ASSERT_TRUE(SxfCadInfo::EnsureDefaultFiles());
    SxfCadInfo mine(z->GetDEMDRW(), (std::string(folder) + "\\CADOUT.DIZ").c_str(), 0);
    ASSERT_EQ(mine.Load(nullptr), 0);
    EXPECT_STREQ(mine.LayerName(0), "MINE");
}

TEST_F(StandInTest, ClassificationLayersAndLayerSwitches) {
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/T.DIZ",
                   "CLASS,7,21,1,2,3,5,K-7\r\nLAYERCOLOR,0,9,8,7\r\nLAYERLTYPE,0,5\r\nLTYPE,5,dotted\r\n"
                   "LAYCOLORSW,1\r\nLAYLTYPESW,1\r\nCLASS,bad\r\n");
    SxfCadInfo map(nullptr, "C:\\KARVO\\SYSTEM\\CADDATA\\T.DIZ", 0);
    ASSERT_EQ(map.Load(nullptr), 0);
    uint32_t key = 0, bgr = 0;
    ASSERT_TRUE(map.ClassLayer(7, &key));
    EXPECT_EQ(key, 21u);
    EXPECT_FALSE(map.ClassLayer(8, &key));
    EXPECT_STREQ(map.ClassLayerName(21), "K-7");
    ASSERT_TRUE(map.ClassColor(7, &bgr));
    // The fields 1,2,3 pack as 0x030201, first field in the low byte. LAYERCOLOR 9,8,7 likewise
    // gives 0x070809, and layer 3, with no entry, gives white.
    EXPECT_EQ(bgr, 0x030201u);
    SxfCadInfo::LineType t;
    ASSERT_TRUE(map.ClassLtype(7, &t));
    EXPECT_EQ(t.name, "dotted");
    EXPECT_EQ(map.LayerColor(0), 0x070809u);
    EXPECT_EQ(map.LayerColor(3), 0xFFFFFFu);
    EXPECT_EQ(map.LayerLtype(0).name, "dotted");
    EXPECT_TRUE(map.LayerColorSw());
    EXPECT_TRUE(map.LayerLtypeSw());
}

TEST_F(StandInTest, AttributeManager) {
    ASSERT_TRUE(AttrMng::Store(12, 300));
    // A manager made after Store reads the stored pair, and an unknown attribute gives -1.
    const AttrMng m(nullptr, nullptr, 800);
    EXPECT_EQ(m.D_GetPattrNo(12), 300);
    EXPECT_EQ(m.D_GetPattrNo(13), -1);
}

TEST_F(StandInTest, AttributeManagerReadsALongTableWhole) {
    // 12,000 entries make a section of well over 64 KB; the last one counts
    // like the first.
    ASSERT_TRUE(AttrMng::Store(99999, 1));  // makes the table file
    char folder[MAX_PATH] = {};
    ASSERT_GT(XS_GETPATH(sizeof folder, folder, 13), 0);
    std::string pairs;
    // Each pair ends with a NUL, and the extra NUL after the last one ends the section for
    // WritePrivateProfileSection.
    for (int attr = 100000; attr < 112000; ++attr)
        pairs += std::to_string(attr) + "=" + std::to_string(attr % 97) + '\0';
    pairs += '\0';
    ASSERT_TRUE(WritePrivateProfileSection("PATTR", pairs.c_str(), (std::string(folder) + "\\ATTRMNG.INI").c_str()));
    const AttrMng m(nullptr, nullptr, 800);
    EXPECT_EQ(m.D_GetPattrNo(100000), 100000 % 97);
    // The last of the 12,000 entries is found like the first, so the whole section was read.
    EXPECT_EQ(m.D_GetPattrNo(111999), 111999 % 97);
}

}  // namespace
