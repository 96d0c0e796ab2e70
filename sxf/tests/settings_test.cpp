// Tests of the conversion settings: defaults, every key, empty values, the
// [CAD_LINE] and [CAD_FONT] lists, and the symbol folder from "DRAWLINK.INI"
// or the registry.
#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "sxf/ConvertSettings.h"

namespace {

// Each test gets a fresh temporary host root. Read relies on that root mapping C:\SET.INI to
// drives/c/SET.INI inside it.
class SettingsTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    // Read writes the text, reads it into default settings and returns them. EXPECT_EQ is not
    // fatal, so a failed read still hands back the settings for the later checks. The default
    // format of 1 matters for GAIJI_CHK.
    ConvertSettings Read(const std::string& ini, int format = 1) {
        root.WriteFile("drives/c/SET.INI", ini);
        ConvertSettings s;
        // format is set before the read because the reader looks at it:
        // UserCharacterCheckIsReadForSfcOnly shows GAIJI_CHK being read or ignored by format.
        s.format = format;
        EXPECT_EQ(ReadSettingsFile("C:\\SET.INI", s), 0);
        return s;
    }
};

// A missing file, a path that is a folder and an empty path all return 0 and change nothing. These
// are the defaults the other tests compare against.
TEST_F(SettingsTest, MissingFileOrFolderKeepsDefaults) {
    // The file inside DIR makes C:\DIR an existing folder, so the second path tests a directory
    // rather than another missing file.
    root.WriteFile("drives/c/DIR/x", "");
    for (const char* path : {"C:\\NONE.INI", "C:\\DIR", ""}) {
        ConvertSettings s;
        ASSERT_EQ(ReadSettingsFile(path, s), 0);
        EXPECT_DOUBLE_EQ(s.tolerance, 0.000001);
        EXPECT_DOUBLE_EQ(s.angle_tolerance, 0.00001);
        EXPECT_DOUBLE_EQ(s.division, 0.3);
        EXPECT_TRUE(s.easy_mode);
        EXPECT_TRUE(s.set_out);
        EXPECT_FALSE(s.raster_copy);
        EXPECT_EQ(s.copy_mode, 1);
        EXPECT_EQ(s.raster_layer, "RASTER");
        EXPECT_EQ(s.diff_scale_mode, 0);
        EXPECT_TRUE(s.back_note);
        EXPECT_EQ(s.curve_mode, 1);
        EXPECT_TRUE(s.gaiji_check);
        EXPECT_FALSE(s.debug);
        EXPECT_EQ(s.level, 2);
    }
}

// Keys are looked up by section: MODE occurs in both [CAD_DIFFSCALE] and [CAD_BACKNOTE], giving
// diff_scale_mode 2 and back_note false. Key spellings such as TORELANCE and DEVIDE must match
// what the reader looks for. CRLF line endings are accepted, and multibyte values come through
// unchanged.
TEST_F(SettingsTest, EveryKeyIsRead) {
    ConvertSettings s = Read(
        "[CADTOSXF]\r\nAUTHOR=山田\r\nORGANIZATION=Org\r\nAPPLICATION=App\r\nTORELANCE=0.01\r\nANGTORELANCE=0.5\r\n"
        "[SXFTOCAD]\r\nDEVIDE=2.5\r\n[CAD_LINE]\r\nEASY_MODE=0\r\n[CAD_PRMSET]\r\nCADSETOUT=0\r\n"
        "[CAD_RASTER]\r\nRASTER_COPY=1\r\nCOPY_MODE=3\r\nRASTER_LAYER=背景\r\n[CAD_DIFFSCALE]\r\nMODE=2\r\n"
        "[CAD_DIMENSION]\r\nARRANGE_DIR=1\r\nERRHOJO_TOLINE=7\r\n[CAD_BACKNOTE]\r\nMODE=0\r\n"
        "[CAD_CONVERT]\r\nCONTA_CVT=0\r\nGAIJI_CHK=0\r\n[CAD_LAYER]\r\nZAHYOKEI=2\r\nUSE_ZEROTRANS=1\r\n"
        "[CAD_DEBUG]\r\nDEBUG_PUT=1\r\n");
    EXPECT_EQ(s.author, "山田");
    EXPECT_EQ(s.organization, "Org");
    EXPECT_EQ(s.application, "App");
    EXPECT_DOUBLE_EQ(s.tolerance, 0.01);
    EXPECT_DOUBLE_EQ(s.angle_tolerance, 0.5);
    EXPECT_DOUBLE_EQ(s.division, 2.5);
    EXPECT_FALSE(s.easy_mode);
    EXPECT_FALSE(s.set_out);
    EXPECT_TRUE(s.raster_copy);
    EXPECT_EQ(s.copy_mode, 3);
    EXPECT_EQ(s.raster_layer, "背景");
    EXPECT_EQ(s.diff_scale_mode, 2);
    // ARRANGE_DIR=1 and ERRHOJO_TOLINE=7 both give true, so a nonzero number other than 1 also
    // counts as true.
    EXPECT_TRUE(s.arrange_dir);
    EXPECT_TRUE(s.errhojo_toline);
    EXPECT_FALSE(s.back_note);
    // CONTA_CVT sets the integer curve_mode, so 0 gives 0 rather than a flag.
    EXPECT_EQ(s.curve_mode, 0);
    EXPECT_FALSE(s.gaiji_check);
    EXPECT_EQ(s.zahyokei, 2);
    EXPECT_TRUE(s.use_zero_trans);
    EXPECT_TRUE(s.debug);
}

// An empty value leaves the default in place: RASTER_LAYER stays "RASTER" and DEVIDE stays 0.3.
// Text that is not a number is not skipped but parsed as 0: COPY_MODE=abc gives 0 and TORELANCE=x
// gives 0.0. LF-only line endings work as well.
TEST_F(SettingsTest, EmptyValuesKeepDefaultsAndTextGivesZero) {
    ConvertSettings s = Read("[CAD_RASTER]\nRASTER_LAYER=\nCOPY_MODE=abc\n[CADTOSXF]\nTORELANCE=x\n[SXFTOCAD]\nDEVIDE=\n");
    EXPECT_EQ(s.raster_layer, "RASTER");
    EXPECT_EQ(s.copy_mode, 0);
    EXPECT_DOUBLE_EQ(s.tolerance, 0.0);
    EXPECT_DOUBLE_EQ(s.division, 0.3);
}

// With format 1, GAIJI_CHK=0 is read and clears the flag. With format 2 the key is ignored and
// gaiji_check keeps its default of true.
TEST_F(SettingsTest, UserCharacterCheckIsReadForSfcOnly) {
    EXPECT_FALSE(Read("[CAD_CONVERT]\nGAIJI_CHK=0\n", 1).gaiji_check);
    EXPECT_TRUE(Read("[CAD_CONVERT]\nGAIJI_CHK=0\n", 2).gaiji_check);
}

// Mappings are kept only when EASY_MODE is on. "5=chain" comes before EASY_MODE=1 and is still
// kept, so the key's position in the section does not matter. The EASY_MODE key itself and the
// non-numeric key x1 add nothing, and the rest stay in file order.
TEST_F(SettingsTest, LineTypeMappingsOnlyInEasyMode) {
    ConvertSettings off = Read("[CAD_LINE]\nEASY_MODE=0\n3=dotted\n");
    EXPECT_TRUE(off.line_types.empty());
    ConvertSettings on = Read("[CAD_LINE]\n5=chain\nEASY_MODE=1\n3=dotted\nx1=dashed\n");
    ASSERT_EQ(on.line_types.size(), 2u);
    EXPECT_EQ(on.line_types[0].number, 5);
    EXPECT_EQ(on.line_types[0].name, "chain");
    EXPECT_EQ(on.line_types[1].number, 3);
    EXPECT_EQ(on.line_types[1].name, "dotted");
}

TEST_F(SettingsTest, FontMappingsGoToTheFrontAndAreCut) {
    // 41 one-byte 'x' plus 21 two-byte characters make 83 bytes. A cut at 82 bytes would fall on
    // the first byte of the 21st character, so the reader backs off to 81.
    std::string long_face(41, 'x');
    for (int i = 0; i < 21; ++i) long_face += "ア";  // 41 + 42 bytes: the cut falls inside a character
    // "2=" is empty and "name" is not a number, so only 1 and 3 map. Each mapping is put in front,
    // so 3 comes out first.
    ConvertSettings s = Read("[CAD_FONT]\n1=ＭＳ ゴシック\n2=\n3=" + long_face + "\nname=x\n");
    ASSERT_EQ(s.fonts.size(), 2u);
    EXPECT_EQ(s.fonts[0].font, 3);
    EXPECT_EQ(s.fonts[0].face.size(), 81u);  // 82 would split the last character
    EXPECT_EQ(s.fonts[1].font, 1);
    EXPECT_EQ(s.fonts[1].face, "ＭＳ ゴシック");
    // A freshly read mapping starts with used false.
    EXPECT_FALSE(s.fonts[1].used);
}

// Long lists are read whole: 150 keys of eight digits each (1,350 bytes,
// more than a key list of 1,024 bytes holds) all map.
TEST_F(SettingsTest, LongMappingListsAreReadWhole) {
    // Zero-pads to eight digits, e.g. 7 becomes "00000007". The number still parses to 7, so the
    // mapped numbers equal i.
    auto key = [](int i) {
        std::string k = std::to_string(i);
        return std::string(8 - k.size(), '0') + k;
    };
    std::string ini = "[CAD_LINE]\r\n";
    for (int i = 1; i <= 150; ++i) ini += key(i) + "=dotted\r\n";
    ini += "[CAD_FONT]\r\n";
    for (int i = 1; i <= 150; ++i) ini += key(i) + "=F" + std::to_string(i) + "\r\n";
    ConvertSettings s = Read(ini);
    ASSERT_EQ(s.line_types.size(), 150u);
    // Line types keep file order, so 150 is last. Fonts are reversed, so 150 is first.
    EXPECT_EQ(s.line_types.back().number, 150);
    ASSERT_EQ(s.fonts.size(), 150u);
    EXPECT_EQ(s.fonts.front().font, 150);  // the last configured comes first
    EXPECT_EQ(s.fonts.front().face, "F150");
}

// Registry writes the root's registry.ini. Its [HKEY_...\SOFTWARE\QOB\QOBFONT] sections are what
// the registry reads in these tests see.
class SymbolFolderTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    void Registry(const std::string& text) { root.WriteFile("registry.ini", text); }
};

// The folder from the INI file wins over the registry's C:\REG\. The sheet and pattern names are
// then the folder, which ends in a backslash, followed by a fixed file name.
TEST_F(SymbolFolderTest, DrawLinkIniComesFirst) {
    Registry("[HKEY_CURRENT_USER\\SOFTWARE\\QOB\\QOBFONT]\nQOB_SYMBOL_D=C:\\REG\\\n");
    std::string long_dir = "C:\\" + std::string(100, 'S') + "\\";
    root.WriteFile("programs/DrawLink.ini", "[DrawLink]\r\nQOB_SYMBOL_D=" + long_dir + "\r\n");
    std::string dir, sheet, lsheet, pattern;
    ASSERT_TRUE(GetSymbolDirectory("QOB_SYMBOL_D", dir));
    EXPECT_EQ(dir, long_dir);  // used whole, never cut
    ASSERT_TRUE(GetSymbolSheetName(sheet));
    ASSERT_TRUE(GetLineSymbolSheetName(lsheet));
    ASSERT_TRUE(GetPatternFilePath(pattern));
    EXPECT_EQ(sheet, long_dir + "Symbseat");
    EXPECT_EQ(lsheet, long_dir + "Lsymseat");
    EXPECT_EQ(pattern, long_dir + "PPATTERN.FIL");
}

// The file is named DrawLink.ini above and DRAWLINK.INI here, and both are found. When the file
// exists without the key, ReadDrawLinkIni returns 0. The registry is then never asked, so the
// lookup fails although the registry has the value, and the sheet name fails with it.
TEST_F(SymbolFolderTest, DrawLinkIniWithoutTheKeyEndsTheSearch) {
    Registry("[HKEY_CURRENT_USER\\SOFTWARE\\QOB\\QOBFONT]\nQOB_SYMBOL_D=C:\\REG\\\n");
    root.WriteFile("programs/DRAWLINK.INI", "[DrawLink]\r\nOTHER=1\r\n");
    std::string dir, sheet;
    EXPECT_EQ(ReadDrawLinkIni("QOB_SYMBOL_D", dir), 0);
    EXPECT_FALSE(GetSymbolDirectory("QOB_SYMBOL_D", dir));
    EXPECT_FALSE(GetSymbolSheetName(sheet));
}

// With no INI file, ReadDrawLinkIni returns -1, unlike the 0 for a file that lacks the key. Only
// then are the registry keys tried: the current user's first, then the local machine's.
TEST_F(SymbolFolderTest, RegistryCurrentUserThenLocalMachine) {
    std::string dir;
    EXPECT_EQ(ReadDrawLinkIni("QOB_SYMBOL_D", dir), -1);
    EXPECT_FALSE(GetSymbolDirectory("QOB_SYMBOL_D", dir));  // no key at all

    Registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOB\\QOBFONT]\nQOB_SYMBOL_D=C:\\LM\\\n");
    ASSERT_TRUE(GetSymbolDirectory("QOB_SYMBOL_D", dir));
    EXPECT_EQ(dir, "C:\\LM\\");

    Registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOB\\QOBFONT]\nQOB_SYMBOL_D=C:\\LM\\\n"
             "[HKEY_CURRENT_USER\\SOFTWARE\\QOB\\QOBFONT]\nQOB_SYMBOL_D=C:\\CU\\\n");
    ASSERT_TRUE(GetSymbolDirectory("QOB_SYMBOL_D", dir));
    EXPECT_EQ(dir, "C:\\CU\\");

    // The current user's key without the value: that key is the one read.
    Registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOB\\QOBFONT]\nQOB_SYMBOL_D=C:\\LM\\\n"
             "[HKEY_CURRENT_USER\\SOFTWARE\\QOB\\QOBFONT]\nOTHER=1\n");
    EXPECT_TRUE(ReadSettingsRegistry("QOBFONT", "QOB_SYMBOL_D", dir));
    EXPECT_EQ(dir, "");
    EXPECT_FALSE(GetSymbolDirectory("QOB_SYMBOL_D", dir));
}

}  // namespace
