// PtAttr's settings: the 43 bytes of EdPmkx.diz, short and broken files, the
// [PtAttr] round trip, the plot-mark number fix on save, and labels cut at a
// whole character.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "ptattr/PtAttr.h"
#include "win/files.h"

namespace {

// SetUp creates this folder through win::MapPath so WriteDiz has somewhere to write.
constexpr const char* kDiz = "\\Karvo\\System\\CadData\\EdPmkx.diz";

// The raw 8 bytes of the double, in host byte order.
std::string Le(double v) {
    std::string b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}

// The file as the plug-in writes it: mark record (position, code, size, a
// further double), font index, reserved byte, text height.
std::string Diz(uint8_t code, double pmk, uint8_t font, uint8_t reserved, double str) {
    // 8 + 8 + 1 + 8 + 8 + 1 + 1 + 8 = 43 bytes. The code is at offset 16, the mark size at 17 to
    // 24, the font at 33, the reserved byte at 34 and the text height at 35 to 42.
    return Le(0.0) + Le(0.0) + std::string(1, static_cast<char>(code)) + Le(pmk) + Le(0.0) +
           std::string(1, static_cast<char>(font)) + std::string(1, static_cast<char>(reserved)) + Le(str);
}

class AttrSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(win::MapPath("\\Karvo\\System\\CadData"));
        // The module state is reset because loading writes font and reserved into it, and the
        // three label pointers point into its buffers.
        PtAttrModule& m = PtAttrState();
        m = PtAttrModule();
        s.XMonji = m.XMonji;
        s.YMonji = m.YMonji;
        s.ZMonji = m.ZMonji;
    }
    void WriteDiz(const std::string& bytes) { ASSERT_TRUE(win::WriteFileAtomic(kDiz, bytes)); }
    std::string ReadDiz() {
        std::string b;
        EXPECT_TRUE(win::ReadWholeFile(kDiz, b));
        return b;
    }
    std::string Ini(const char* key) {
        char buf[64] = {};
        XGETPRIVATEPROFILESTRING("PtAttr", key, "<none>", buf, sizeof buf);
        return buf;
    }

    karvo_testing::TempHostRoot root;
    AttrSettings s;
};

TEST_F(AttrSettingsTest, EdPmkxBytesAreTheMarkRecordFontReservedAndHeight) {
    s.PmkCode = 5;
    s.PmkSize = 1.5;
    s.StrSize = 3.25;
    // Mark code 5 is written as byte 20; the file holds the code plus 15.
    const std::string bytes = EdPmkxBytes(s, 4, 0xA5);
    ASSERT_EQ(bytes.size(), 43u);
    EXPECT_EQ(bytes, Diz(20, 1.5, 4, 0xA5, 3.25));
}

TEST_F(AttrSettingsTest, FileAndSectionRoundTrip) {
    WriteDiz(Diz(30, 1.5, 3, 0x77, 4.5));
    XWRITEPRIVATEPROFILESTRING("PtAttr", "XMonji", "Ｘ＝");
    XWRITEPRIVATEPROFILESTRING("PtAttr", "HKFlag", "5");
    XWRITEPRIVATEPROFILESTRING("PtAttr", "KETA", "2");
    LoadAttrSettings(s);
    // Byte 30 in the file loads as code 15, the same offset of 15 in reverse.
    EXPECT_EQ(s.PmkCode, 15);
    EXPECT_EQ(s.PmkSize, 1.5);
    EXPECT_EQ(s.StrSize, 4.5);
    EXPECT_EQ(PtAttrState().font, 3);
    EXPECT_EQ(PtAttrState().reserved, 0x77);
    EXPECT_STREQ(s.XMonji, "Ｘ＝");
    EXPECT_EQ(s.HKFlag, 5);
    EXPECT_EQ(s.KETA, 2);
    // Keys absent from the section keep their defaults: NoSw 1 and BAFlag 1.
    EXPECT_EQ(s.NoSw, 1);
    EXPECT_EQ(s.BAFlag, 1);

    s.NoSw = 0;
    s.ZSw = 0;
    s.Layer = 7;
    s.Color = 12;
    s.MjFlag = 1;
    s.BAFlag = 2;
    std::strcpy(s.ZMonji, "Z:");
    SaveAttrSettings(s);
    // The file is rewritten byte for byte, because code, size, font, reserved byte and height are
    // all unchanged.
    EXPECT_EQ(ReadDiz(), Diz(30, 1.5, 3, 0x77, 4.5));  // the reserved byte goes back unchanged
    const char* keys[][2] = {{"NoSw", "0"},   {"NameSw", "1"},  {"XSw", "1"},    {"YSw", "1"},
                             {"ZSw", "0"},    {"PmkSw", "1"},   {"Layer", "7"},  {"Color", "12"},
                             {"HKFlag", "5"}, {"MjFlag", "1"},  {"BAFlag", "2"}, {"XMonji", "Ｘ＝"},
                             {"YMonji", ""},  {"ZMonji", "Z:"}, {"KETA", "2"}};
    for (auto& k : keys) EXPECT_EQ(Ini(k[0]), k[1]) << k[0];

    AttrSettings again;
    again.XMonji = PtAttrState().XMonji;
    again.YMonji = PtAttrState().YMonji;
    again.ZMonji = PtAttrState().ZMonji;
    LoadAttrSettings(again);
    EXPECT_EQ(again.NoSw, 0);
    EXPECT_EQ(again.Layer, 7);
    EXPECT_EQ(again.Color, 12);
    EXPECT_EQ(again.BAFlag, 2);
    EXPECT_STREQ(again.ZMonji, "Z:");
}

TEST_F(AttrSettingsTest, ShortFilesKeepTheDefaultsForWhatWasNotRead) {
    const std::string full = Diz(40, 3.0, 6, 9, 5.0);
    struct Case {
        size_t size;
        uint16_t code;
        double pmk;
        uint8_t font;
        double str;
    } const cases[] = {
        {0, 16, 2.0, 0, 2.0},  {10, 16, 2.0, 0, 2.0}, {33, 25, 3.0, 0, 2.0},
        {34, 25, 3.0, 6, 2.0}, {35, 25, 3.0, 6, 2.0}, {42, 25, 3.0, 6, 2.0},
        {43, 25, 3.0, 6, 5.0}, {60, 25, 3.0, 6, 5.0},  // a longer file: its first 43 bytes
    };
    for (const Case& c : cases) {
        std::string bytes = full.substr(0, std::min(c.size, full.size()));
        // A longer file is padded with 0x7F bytes after the 43 that count.
        if (c.size > full.size()) bytes += std::string(c.size - full.size(), '\x7F');
        WriteDiz(bytes);
        LoadAttrSettings(s);
        EXPECT_EQ(s.PmkCode, c.code) << c.size;
        EXPECT_EQ(s.PmkSize, c.pmk) << c.size;
        EXPECT_EQ(PtAttrState().font, c.font) << c.size;
        EXPECT_EQ(s.StrSize, c.str) << c.size;
    }
}

TEST_F(AttrSettingsTest, MissingFileAndBrokenSectionGiveTheDefaults) {
    XWRITEPRIVATEPROFILESTRING("PtAttr", "NoSw", "abc");
    XWRITEPRIVATEPROFILESTRING("PtAttr", "KETA", "");
    LoadAttrSettings(s);
    EXPECT_EQ(s.PmkCode, 16);
    EXPECT_EQ(s.StrSize, 2.0);
    EXPECT_EQ(s.PmkSize, 2.0);
    // atol of "abc" is 0, so a broken number loads as 0, not as the default.
    EXPECT_EQ(s.NoSw, 0);  // atol of a broken value
    EXPECT_EQ(s.KETA, 0);
    // Keys absent from the section keep their defaults: Layer, Color and BAFlag are 1.
    EXPECT_EQ(s.Layer, 1);
    EXPECT_EQ(s.Color, 1);
    EXPECT_EQ(s.BAFlag, 1);
    EXPECT_STREQ(s.XMonji, "");
}

TEST_F(AttrSettingsTest, NonFiniteSizesInTheFileAreNotTaken) {
    // A NaN mark size and an infinite text height are ignored, and both keep the default 2.0.
    WriteDiz(Diz(20, std::nan(""), 0, 0, std::numeric_limits<double>::infinity()));
    LoadAttrSettings(s);
    EXPECT_EQ(s.PmkSize, 2.0);
    EXPECT_EQ(s.StrSize, 2.0);
}

TEST_F(AttrSettingsTest, MarkNumberZeroOrAbove240IsSavedAsOne) {
    struct Case {
        uint8_t code_byte;  // in the file
        uint16_t loaded;
        uint16_t saved;
    } const cases[] = {{15, 0, 1}, {255, 240, 240}, {16, 1, 1}, {3, 0xFFF4, 1}};
    for (const Case& c : cases) {
        WriteDiz(Diz(c.code_byte, 2.0, 0, 0, 2.0));
        LoadAttrSettings(s);
        EXPECT_EQ(s.PmkCode, c.loaded) << int(c.code_byte);
        SaveAttrSettings(s);
        EXPECT_EQ(s.PmkCode, c.saved) << int(c.code_byte);
        // Offset 16 of the rewritten file holds the saved code plus 15.
        EXPECT_EQ(static_cast<uint8_t>(ReadDiz()[16]), c.saved + 15) << int(c.code_byte);
    }
    s.PmkCode = 241;
    SaveAttrSettings(s);
    EXPECT_EQ(s.PmkCode, 1);
}

TEST_F(AttrSettingsTest, LabelsAreCutAtAWholeCharacter) {
    XWRITEPRIVATEPROFILESTRING("PtAttr", "YMonji", "abＡＢＣＤ");
    LoadAttrSettings(s);
    // The 10-byte label is cut to 9 bytes at a whole character, the same way CutLabel cuts.
    EXPECT_STREQ(s.YMonji, "abＡＢＣ");
}

TEST_F(AttrSettingsTest, TooLongCadDataFolderSkipsTheFileButKeepsTheSection) {
    WriteDiz(Diz(30, 1.5, 3, 0x77, 4.5));
    // A 301-byte CadData value fills the read buffer, so EdPmkxPath is empty and loading skips the
    // file. Saving still writes the [PtAttr] section and leaves the file untouched.
    XWRITEPRIVATEPROFILESTRING("Path", "CadData", ("\\" + std::string(300, 'c')).c_str());
    EXPECT_EQ(EdPmkxPath(), "");
    LoadAttrSettings(s);
    EXPECT_EQ(s.PmkCode, 16);  // not read from a cut folder
    s.NoSw = 0;
    SaveAttrSettings(s);
    EXPECT_EQ(Ini("NoSw"), "0");
    EXPECT_EQ(ReadDiz(), Diz(30, 1.5, 3, 0x77, 4.5));
}

TEST_F(AttrSettingsTest, MissingCadDataFolderStillWritesTheSection) {
    // The folder named here does not exist, yet the section is still written.
    XWRITEPRIVATEPROFILESTRING("Path", "CadData", "\\NOWHERE\\CADDATA");
    s.XSw = 0;
    SaveAttrSettings(s);
    EXPECT_EQ(Ini("XSw"), "0");
}

}  // namespace
