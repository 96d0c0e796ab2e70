// The DXF output conditions: the bytes of "DXFOUT.XXX" at every field the
// writer fills, reading it back (defaults, normalisation, corrupt counts and
// lengths), the line-type file filter, and the getters' tables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "draftdb/draftdb.h"
#include "drivecheck/drivecheck.h"
#include "dxfout.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

// Reads a little-endian 16-bit value. Going through uint8_t stops a byte such as 0xFF from being
// sign-extended, so FF FF gives -1 and 0E 00 gives 14.
int16_t I16(const std::string& b, size_t off) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[off]) | (static_cast<uint8_t>(b[off + 1]) << 8));
}

// Each test opens C:\IN\J.DRF with layer 1 named 道路 and layer 3 with an empty name. The fault plan
// is cleared before and after each test so an injected full disk does not carry over.
class Conditions : public ::testing::Test {
protected:
    void SetUp() override {
        win::ClearFaultPlan();
        fs::create_directories(root_.DriveC() / "IN");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\IN\\J.DRF", 32000), 0);
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb_, 1, "道路", 1, 0, t);
        DEF_LAYER(cb_, 3, "", 1, 0, t);
        DRIVETESTDIRECTORY(8, folder8_);
    }
    void TearDown() override {
        win::ClearFaultPlan();
        DB_CLOSE(cb_);
    }
    std::string ConditionFile() {
        std::string bytes;
        win::ReadWholeFile(folder8_ + "DXFOUT.XXX", bytes);
        return bytes;
    }
    void PutConditionFile(const std::string& bytes) {
        ASSERT_TRUE(win::WriteFileAtomic(folder8_ + "DXFOUT.XXX", bytes));
    }
    void PutLtypeFile(const std::string& text) {
        ASSERT_TRUE(win::WriteFileAtomic(folder8_ + "DXFLTYPE.TXT", text));
    }
    // Loads the conditions for a conversion, as the main flow does.
    const dxfout_joken_rec& Load() {
        DXF_BUFF_INIT();
        DXFOUTJOKENSET(cb_);
        return DXFOUTJOKENTABLES();
    }

    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
    std::string folder8_;
};

// In the 27125-byte file, a line-kind entry is 35 bytes (a 16-bit kind and a 33-byte
// length-prefixed name), so entry 5 starts at 23 + 35 * 4 = 163. A pen entry is 4 bytes, so pen
// 256 is at 3525 + 1020. A font entry is 111 bytes: its number, Styl, Han and Zen of 33 each (2 +
// 99 = 101), then Haiti, Kinto and an 8-byte ratio. The 20 options end at 23571, where the font
// count starts.
TEST_F(Conditions, WrittenFileHoldsEachFieldAtItsOffset) {
    DXFOUTJOKEN j{14, 0, 1, 2, 4, 1};
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    const std::string b = ConditionFile();
    ASSERT_EQ(b.size(), 27125u);
    EXPECT_EQ(b.substr(0, 17), std::string(17, '\0'));
    struct Field {
        size_t off;
        int16_t value;
        const char* what;
    };
    const Field fields[] = {
        {17, 14, "Version"},
        {19, 6, "Keta"},
        {21, 5, "Lknd.TblMax"},
        {23, 0, "Lknd[1].Lkind"},
        {23 + 35 * 4, 4, "Lknd[5].Lkind"},
        {3523, -1, "Pcnt"},
        {3525, 1, "Pclr[1].Pen"},
        {3527, 1, "Pclr[1].Pnt"},
        {3525 + 255 * 4, 256, "Pclr[256].Pen"},
        {3527 + 255 * 4, 256, "Pclr[256].Pnt"},
        {4549, 0, "Layr.TblMax"},
        {23571, 10, "font.TblMax (the maker's fonts)"},
        {23573, 0, "font[1].font"},
        {23573 + 111, 1, "font[2].font"},
    };
    for (const auto& f : fields) EXPECT_EQ(I16(b, f.off), f.value) << f.what;
    EXPECT_EQ(b[25], 0) << "Lknd[1].Lstyl is empty";
    const int8_t options[20] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 2, 1, 1, 0, 1};
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(static_cast<int8_t>(b[23551 + k]), options[k]) << "OutPrm " << k + 1;
    // Font entry 1: the style of choice 4 (big font ignored), no files, the
    // caller's placement options, ratio 1.0.
    const std::string style = "MSｺﾞｼｯｸ";
    EXPECT_EQ(static_cast<uint8_t>(b[23575]), style.size());
    EXPECT_EQ(b.substr(23576, style.size()), style);
    EXPECT_EQ(b[23575 + 33], 0) << "Han";
    EXPECT_EQ(b[23575 + 66], 0) << "Zen";
    EXPECT_EQ(b[23573 + 101], 1) << "Haiti";
    EXPECT_EQ(b[23573 + 102], 2) << "Kinto";
    double ritu = 0;
    std::memcpy(&ritu, &b[23573 + 103], 8);
    EXPECT_EQ(ritu, 1.0);
    // The second field, LayKind, is 0 here, so layer names are generated.
    EXPECT_TRUE(DXFOUTLAYERNAMEGENERATED());
}

// A successful write would have changed the version from 13 to 14, so equal bytes show that the
// failed write left the previous file whole.
TEST_F(Conditions, FileThatCannotBeWrittenIsAnErrorAndKeepsTheOldFile) {
    DXFOUTJOKEN j{13, 0, 0, 0, 0, 0};
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    const std::string before = ConditionFile();
    win::FaultPlan plan;
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    j.Version = 14;
    EXPECT_NE(DXFOUTJOKENWRITE(j), 0);
    win::ClearFaultPlan();
    EXPECT_EQ(ConditionFile(), before);
}

// A full disk that keeps the condition folder from being made is reported as
// a full disk, not as the missing folder the write then meets.
TEST_F(Conditions, FolderThatCannotBeMadeOnAFullDiskIsAFullDisk) {
    fs::remove_all(win::MapPath(folder8_));
    win::FaultPlan plan;
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    DXFOUTJOKEN j{13, 0, 0, 0, 0, 0};
    EXPECT_EQ(DXFOUTJOKENWRITE(j), static_cast<int32_t>(ERROR_DISK_FULL));
    win::ClearFaultPlan();
    EXPECT_FALSE(fs::exists(win::MapPath(folder8_)));
}

// Only a file of exactly 27125 bytes is read; one byte short or long counts as missing. Any 16-bit
// field read from the 0x0E fill would be 0x0E0E = 3598, so version 12, Keta 6 and pen count 0 can
// only be defaults.
TEST_F(Conditions, DefaultsWhenTheFileIsMissingOrOfAnotherSize) {
    for (size_t size : {size_t{0}, size_t{27124}, size_t{27126}}) {
        if (size == 0) {
            fs::remove(win::MapPath(folder8_ + "DXFOUT.XXX"));
        } else {
            PutConditionFile(std::string(size, '\x0E'));
        }
        const auto& t = Load();
        EXPECT_EQ(t.Base.Version, 12) << size;
        EXPECT_EQ(t.Base.Keta, 6);
        EXPECT_EQ(t.Pcnt, 0);
        EXPECT_TRUE(t.Lknd.empty()) << "unnamed defaults are not in DXFLTYPE.TXT";
        ASSERT_EQ(t.font.size(), 10u);
        EXPECT_EQ(t.font[0].Styl, "STANDARD");
        EXPECT_EQ(t.font[0].Han, "TXT");
        EXPECT_EQ(t.font[0].Zen, "BIGFONT");
        EXPECT_EQ(t.font[0].Kinto, 5);
        EXPECT_EQ(GETENTITIEDXFOUTJOKEN(11), 0);
        EXPECT_EQ(GETENTITIEDXFOUTJOKEN(17), 0) << "only kinds 11 and 12 are answered";
        ASSERT_EQ(LTYPE_TABLE().size(), 1u);
        EXPECT_EQ(LTYPE_TABLE()[0].ltype_name, "CONTINUOUS");
    }
}

// OutPrm is 0-based, so indexes 10 and 11 are options 11 and 12. Option 11 keeps only 0 or 1 and
// any other value becomes 0; option 12 answers the same value whatever it held. So (1, 0) gives 1
// for both and (0, 1) gives 0 for both.
TEST_F(Conditions, DimensionOptionsAreNormalisedAndAngleFollowsLength) {
    struct Case {
        int8_t opt11, opt12, want;
    };
    for (const Case c : {Case{2, 1, 0}, Case{1, 0, 1}, Case{0, 1, 0}, Case{-1, 1, 0}}) {
        dxfout_joken_rec r;
        r.OutPrm[10] = c.opt11;
        r.OutPrm[11] = c.opt12;
        PutConditionFile(DXFOUTJOKENBYTES(r));
        Load();
        EXPECT_EQ(GETENTITIEDXFOUTJOKEN(11), c.want) << int(c.opt11);
        EXPECT_EQ(GETENTITIEDXFOUTJOKEN(12), c.want) << int(c.opt11);
    }
}

// Each out-of-range field is clamped: an unknown version becomes 12, line kinds are cut to 100,
// fonts to 32 and names to 32 bytes, and a negative layer count reads as no layers. The valid pen
// count of 1 is kept, and Load on the same file must agree.
TEST_F(Conditions, CorruptCountsLengthsAndVersionAreClamped) {
    std::string b = DXFOUTJOKENBYTES(dxfout_joken_rec{});
    auto put16 = [&](size_t off, int16_t v) {
        b[off] = static_cast<char>(v & 0xFF);
        b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    put16(17, 15);        // a version the writer does not know
    put16(21, 30000);     // Lknd count beyond 100
    b[25] = '\xFF';       // Lstyl length beyond 32
    put16(4549, -7);      // negative layer count
    put16(23571, 32767);  // font count beyond 32
    b[23575] = '\xFF';    // Styl length beyond 32
    put16(3523, 1);
    PutConditionFile(b);
    dxfout_joken_rec r;
    DXFOUTJOKENFROMBYTES(b, r);
    EXPECT_EQ(r.Base.Version, 12);
    EXPECT_EQ(r.Lknd.size(), 100u);
    EXPECT_EQ(r.Lknd[0].Lstyl.size(), 32u);
    EXPECT_EQ(r.Layr.size(), 0u);
    EXPECT_EQ(r.font.size(), 32u);
    EXPECT_EQ(r.font[0].Styl.size(), 32u);
    const auto& t = Load();  // and a conversion survives it
    EXPECT_EQ(t.Base.Version, 12);
    EXPECT_EQ(t.Pcnt, 1);
    EXPECT_EQ(t.font.size(), 32u);
}

// LayKind 0 names layer 0 HOJOSO and the others LAYER plus three digits. LayKind 1 uses the
// draft's own names and falls back to the generated one where a layer has none, as layer 3 does.
// Layer 0 is in the table although it is never defined here.
TEST_F(Conditions, LayerTableFromTheDraftWithGeneratedOrOwnNames) {
    struct Case {
        int16_t laykind;
        const char* names[3];  // layers 0, 1, 3
    };
    const Case cases[] = {{0, {"HOJOSO", "LAYER001", "LAYER003"}}, {1, {"HOJOSO", "道路", "LAYER003"}}};
    for (const auto& c : cases) {
        DXFOUTJOKEN j{12, c.laykind, 0, 0, 0, 0};
        ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
        const auto& t = Load();
        ASSERT_EQ(t.Layr.size(), 3u);
        const int16_t numbers[3] = {0, 1, 3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.Layr[i].Lay, numbers[i]);
            std::string name;
            GETLAYERGASOUNAME(numbers[i], name);
            EXPECT_EQ(name, c.names[i]) << "LayKind " << c.laykind << " layer " << numbers[i];
        }
        std::string undefined;
        GETLAYERGASOUNAME(7, undefined);
        EXPECT_EQ(undefined, "LAYER007");
    }
    DXFOUTJOKEN reset{12, 0, 0, 0, 0, 0};
    DXFOUTJOKENWRITE(reset);
}

// With the draft's own layer names, the layer a DXF reader reads the DXF
// layer "0" into (the first entry for "0" in the stored input conditions,
// "DXFIN.XXX" beside these; layer 1 by the reader's defaults, also when
// that file is not one of the reader's) is written as "0" again while it has
// no name of its own, so a drawing read from DXF keeps its layer 0. Without
// an entry for "0", or with generated names, its name is generated.
TEST_F(Conditions, TheLayerTheReaderGivesZeroIsWrittenAsZero) {
    lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    DEF_LAYER(cb_, 1, "", 1, 0, t);
    DEF_LAYER(cb_, 5, "  ", 1, 0, t);
    DEF_LAYER(cb_, 6, "測量", 1, 0, t);
    // The reader's condition file with these layer entries (name, number).
    auto input_conditions = [](const std::vector<std::pair<std::string, int16_t>>& entries, size_t size) {
        std::string b(size, '\0');
        constexpr size_t kLayers = 5343, kEntry = 52;
        b[kLayers] = static_cast<char>(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t at = kLayers + 2 + i * kEntry;
            b[at] = static_cast<char>(entries[i].first.size());
            b.replace(at + 1, entries[i].first.size(), entries[i].first);
            b[at + 33] = static_cast<char>(entries[i].second);
        }
        return b;
    };
    struct Case {
        const char* what;
        int16_t laykind;
        bool stored;  // input conditions of these entries, in a file of this size
        std::vector<std::pair<std::string, int16_t>> entries;
        size_t size;
        std::vector<std::string> names;  // of layers 1, 5 and 6
    };
    constexpr size_t kWhole = 61576;  // the reader's condition file
    // Layer 1 is redefined without a name, 5 has only blanks, which count as no name, and 6 keeps
    // its own name. When the first "0" entry names layer 5, layer 5 becomes "0" and layer 1 is
    // generated. When it names layer 6, which has a name, no layer becomes "0".
    const Case cases[] = {
        {"none stored", 1, false, {}, 0, {"0", "LAYER005", "測量"}},
        {"0 on 5", 1, true, {{"A", 1}, {"0", 5}, {"0", 3}}, kWhole, {"LAYER001", "0", "測量"}},
        {"0 on layer 6", 1, true, {{"0", 6}}, kWhole, {"LAYER001", "LAYER005", "測量"}},
        {"no entry for 0", 1, true, {{"A", 1}}, kWhole, {"LAYER001", "LAYER005", "測量"}},
        {"a file of another size", 1, true, {{"0", 5}}, kWhole - 1, {"0", "LAYER005", "測量"}},
        {"generated names", 0, false, {}, 0, {"LAYER001", "LAYER005", "LAYER006"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(win::MapPath(folder8_ + "DXFIN.XXX"));
        if (c.stored) {
            ASSERT_TRUE(win::WriteFileAtomic(folder8_ + "DXFIN.XXX", input_conditions(c.entries, c.size)));
        }
        DXFOUTJOKEN j{12, c.laykind, 0, 0, 0, 0};
        ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
        Load();
        std::vector<std::string> names;
        for (const int16_t n : {1, 5, 6}) {
            std::string name;
            GETLAYERGASOUNAME(n, name);
            names.push_back(name);
        }
        EXPECT_EQ(names, c.names);
    }
    fs::remove(win::MapPath(folder8_ + "DXFIN.XXX"));
    DXFOUTJOKEN reset{12, 0, 0, 0, 0, 0};
    DXFOUTJOKENWRITE(reset);
}

// With the draft's own layer names, two layers never share a DXF name that a
// reader would take for one layer (alike without blanks, tabs or case): the
// later of two own names, or a generated name meeting an own one, gets "_2",
// "_3", ..., cut on a character boundary to 16 bytes.
TEST_F(Conditions, DraftLayerNamesThatWouldMergeAreToldApart) {
    // Layer 5's generated LAYER005 meets layer 1's own LAYER005 and becomes LAYER005_2. ROAD gets
    // _2, and R O A D gets _3 because it matches both once blanks are ignored. Layer 8's name
    // already fills 16 bytes, so its last character is dropped to make room for _2. Layer 0 yields
    // to layer 9 although it comes first.
    const lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    const struct {
        int16_t layno;
        const char* draft;
        const char* dxf;
    } layers[] = {{1, "LAYER005", "LAYER005"},
                  {2, "road", "road"},
                  {3, "", "LAYER003"},
                  {4, "ROAD", "ROAD_2"},
                  {5, "", "LAYER005_2"},
                  {6, "R O A D", "R O A D_3"},
                  {7, "地番地番地番地番", "地番地番地番地番"},
                  {8, "地番地番地番地番", "地番地番地番地_2"},
                  {9, "HOJOSO", "HOJOSO"}};
    for (const auto& l : layers) DEF_LAYER(cb_, l.layno, l.draft, 1, 0, t);
    DXFOUTJOKEN j{12, 1, 0, 0, 0, 0};
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    Load();
    std::string name;
    GETLAYERGASOUNAME(0, name);
    EXPECT_EQ(name, "HOJOSO_2") << "the generated name of layer 0 yields";
    for (const auto& l : layers) {
        GETLAYERGASOUNAME(l.layno, name);
        EXPECT_EQ(name, l.dxf) << "layer " << l.layno;
    }
    DXFOUTJOKEN reset{12, 0, 0, 0, 0, 0};
    DXFOUTJOKENWRITE(reset);
}

// A pen count of -1 means the count comes from the draft's mode word at 1536. With the 10-pen
// word, pens fold into 1 to 10, so pen 25 uses table pen 5 (colour 105) and pen 20 gives 110.
// Paints do not fold: paint 25 gives 225, and 300, past the 256 entries, is written as itself.
TEST_F(Conditions, PenCountFromTheDraftAndPenColours) {
    dxfout_joken_rec r;
    r.Pcnt = -1;
    for (int i = 0; i < PCLR_MAX; ++i)
        r.Pclr[i] = {static_cast<int16_t>(100 + i + 1), static_cast<int16_t>(200 + i + 1)};
    PutConditionFile(DXFOUTJOKENBYTES(r));
    struct Case {
        int16_t word, pcnt;
    };
    for (const Case c : {Case{10, 0}, Case{16, 1}, Case{32, 2}, Case{256, 3}, Case{7, 3}}) {
        PUT_MODE_INF(cb_, 1536, &c.word, 2);
        EXPECT_EQ(Load().Pcnt, c.pcnt) << c.word;
    }
    PUT_MODE_INF(cb_, 1536, "\x0A\x00", 2);
    Load();
    struct Pen {
        bool md;
        int16_t pen, colour;
    };
    const Pen pens[] = {
        {true, 25, 105}, {true, 20, 110}, {true, 3, 103}, {false, 25, 225}, {false, 300, 300}};
    for (const auto& p : pens) EXPECT_EQ(GETPENCOLORNO(p.md, p.pen), p.colour) << p.pen << " " << p.md;
}

// A draft read from a VXR file holds its pen colours and its paints by
// value, numbered in its own order. Under the standard pen table each is
// written as the DXF colour of that value: its own number when the palette
// has the value there, else the palette's nearest (black is 7); a pen or a
// paint without an entry is its number. A table of the user's own wins.
TEST_F(Conditions, PensAndPaintsTakeTheDxfColourOfTheirValue) {
    // Under the standard table, a value the palette holds at the same number keeps that number
    // (red pens 1 and 10). Other values take the palette's nearest: orange pen 9 gives 30 and grey
    // paint 8 gives 250. White and black give 7, and numbers without a value, such as pen 5 or
    // paint 3, stay as they are.
    const int16_t pens = 16;
    PUT_MODE_INF(cb_, 1536, &pens, sizeof pens);
    for (const auto& [n, rgb] : std::initializer_list<std::pair<int16_t, DB_RGBX>>{{1, {255, 0, 0, 0}},
                                                                                   {9, {255, 128, 0, 0}},
                                                                                   {10, {255, 0, 0, 0}},
                                                                                   {13, {255, 255, 255, 0}},
                                                                                   {14, {0, 0, 0, 0}}})
        ASSERT_TRUE(DB_PUT_COLORINFO(cb_, n, rgb));
    for (const auto& [n, rgb] : std::initializer_list<std::pair<int16_t, DB_RGBX>>{{0, {0, 0, 0, 1}},
                                                                                   {1, {255, 255, 0, 1}},
                                                                                   {7, {255, 127, 0, 1}},
                                                                                   {8, {51, 51, 51, 1}},
                                                                                   {13, {0, 0, 255, 1}},
                                                                                   {20, {255, 0, 0, 1}}})
        ASSERT_TRUE(DB_PUT_FILLCLRINFO(cb_, n, rgb));
    struct Pen {
        bool md;
        int16_t pen, colour;
    };
    const Pen standard[] = {
        {true, 1, 1},   {true, 10, 10},  {true, 9, 30},   {true, 13, 7},  {true, 14, 7},
        {true, 17, 1},  {true, 5, 5},    {true, 300, 10}, {false, 0, 7},  {false, 1, 2},
        {false, 7, 30}, {false, 8, 250}, {false, 13, 5},  {false, 20, 1}, {false, 3, 3},
    };
    Load();
    for (const auto& p : standard) EXPECT_EQ(GETPENCOLORNO(p.md, p.pen), p.colour) << p.pen << " " << p.md;

    // With a user's table, pen and paint 13, whose entry is 40/41, take those numbers. Pen 14 and
    // paint 7, whose entries hold their own number, still give 7 and 30.
    dxfout_joken_rec r;
    r.Pcnt = 1;
    for (int16_t i = 1; i <= PCLR_MAX; ++i) r.Pclr[i - 1] = {i, i};
    r.Pclr[12] = {40, 41};
    PutConditionFile(DXFOUTJOKENBYTES(r));
    Load();
    EXPECT_EQ(GETPENCOLORNO(true, 13), 40);
    EXPECT_EQ(GETPENCOLORNO(false, 13), 41);
    EXPECT_EQ(GETPENCOLORNO(true, 14), 7);
    EXPECT_EQ(GETPENCOLORNO(false, 7), 30);
}

// A line kind is kept only when the user's file has a 2 group with the same name regardless of
// case, so hidden and DASHDOT stay. CENTER, absent from the file, and the empty name are dropped.
TEST_F(Conditions, LineKindsKeepOnlyNamesOfTheUsersLineTypeFile) {
    dxfout_joken_rec r;
    r.Lknd = {{2, "hidden"}, {3, "CENTER"}, {4, ""}, {5, "DASHDOT"}};
    PutConditionFile(DXFOUTJOKENBYTES(r));
    PutLtypeFile(
        "  0\r\nLTYPE\r\nXX\r\n  2\r\nHIDDEN\r\n 49\r\n0.5\r\n  2\r\nDashDot\r\n  2\r\nCONTINUOUS\r\n  "
        "2\r\n");
    const auto& t = Load();
    ASSERT_EQ(t.Lknd.size(), 2u);
    EXPECT_EQ(t.Lknd[0].Lkind, 2);
    EXPECT_EQ(t.Lknd[1].Lkind, 5);
    EXPECT_TRUE(LINEKINDJOKENOK(2));
    EXPECT_FALSE(LINEKINDJOKENOK(3));
    EXPECT_TRUE(LTYPE_TABLE().empty()) << "the user's file defines CONTINUOUS";
}

// In version 14 a font number is looked up among the entries, and 42 falls back to the first
// entry. In version 12 every lookup returns the STANDARD entry's style and files, while Haiti
// still comes from the requested number.
TEST_F(Conditions, FontLookupAndStrokeFontsForVersion12) {
    dxfout_joken_rec r;
    r.font = {{5, "MS明朝", "MSMINCHO.TTC", "", 1, 2, 0.9},
              {7, "STANDARD", "ROMANS", "BIGSJIS", 0, 5, 1.0},
              {9, "ARIAL", "arial.ttf", "", 0, 0, 1.0}};
    struct Case {
        int16_t version, font;
        const char *styl, *han, *zen;
        int8_t haiti;
    };
    const Case cases[] = {
        {14, 5, "MS明朝", "MSMINCHO.TTC", "", 1},
        {14, 42, "MS明朝", "MSMINCHO.TTC", "", 1},  // else entry 1
        {12, 5, "STANDARD", "ROMANS", "BIGSJIS", 1},
        {12, 9, "STANDARD", "ROMANS", "BIGSJIS", 0},
        {12, 7, "STANDARD", "ROMANS", "BIGSJIS", 0},
    };
    for (const auto& c : cases) {
        r.Base.Version = c.version;
        PutConditionFile(DXFOUTJOKENBYTES(r));
        Load();
        std::string styl, han, zen;
        int8_t haiti = -1, kinto = -1;
        double ritu = 0;
        GETFONTSTYLE(c.font, styl, han, zen, haiti, kinto, ritu);
        EXPECT_EQ(styl, c.styl) << c.version << " " << c.font;
        EXPECT_EQ(han, c.han) << c.version << " " << c.font;
        EXPECT_EQ(zen, c.zen) << c.version << " " << c.font;
        EXPECT_EQ(haiti, c.haiti) << c.version << " " << c.font;
    }
    // The STANDARD entry is looked up in each conversion's own table.
    r.font.erase(r.font.begin() + 1);
    // Version 12 carries over from the last case. Han and zen start as "x", so the empty answers
    // show that nothing is kept from the previous Load's STANDARD entry.
    PutConditionFile(DXFOUTJOKENBYTES(r));
    Load();
    std::string styl, han = "x", zen = "x";
    int8_t haiti = 0, kinto = 0;
    double ritu = 0;
    GETFONTSTYLE(9, styl, han, zen, haiti, kinto, ritu);
    EXPECT_EQ(styl, "STANDARD");
    EXPECT_EQ(han, "");
    EXPECT_EQ(zen, "");
}

TEST(ConditionNames, FontChoiceStyleNames) {
    struct Case {
        int16_t font, bfont;
        const char* style;
    };
    const Case cases[] = {{0, 0, "TXT_BIGFONT"},     {0, 1, "TXT_EXTFONT"}, {1, 0, "MONOTXT_BIGFONT"},
                          {1, 1, "MONOTXT_EXTFONT"}, {2, 1, "MS明朝"},      {3, 1, "MSP明朝"},
                          {4, 1, "MSｺﾞｼｯｸ"},         {5, 0, "MSPｺﾞｼｯｸ"},    {6, 0, "TXT_BIGFONT"}};
    // Choices 0 and 1 pick the big-font or ext-font form by bfont, choices 2 to 5 name fixed
    // styles, and choice 6 answers as 0 with bfont 0.
    for (const auto& c : cases) EXPECT_EQ(JOKENFONTNAMEGET(c.font, c.bfont), c.style) << c.font << c.bfont;
}

TEST(ConditionNames, StyleNameRepair) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"MS ｺﾞｼｯｸ@", "MS_ゴシックa"},
                          {"ﾎﾟｯﾌﾟ体", "ポップ体"},
                          {"ｶﾞ ﾟ", "ｶ___"},
                          {"ァ衣萎", "ァ衣萎"}};  // trail bytes 0x40, 0xDF, 0xDE stay
    // Half-width kana become full width with a following voicing mark merged in (ﾎﾟ becomes ポ), a
    // blank becomes _ and @ becomes a. In the third case ｶ stays half-width and each mark and the
    // blank become _.
    for (const auto& c : cases) {
        std::string s = c.in;
        REPSTYLENAME(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(PointChain, PagesOfHundredAndBounds) {
    // Points are numbered from 1 and stored in pages of 100, so the reads at 100/101 and 200/201
    // cross page edges. Number 0 and one past the count fail for both reads and writes. A PKD_POLY
    // buffer accepts no points, and handle 0 refuses both adding and disposing.
    int32_t h = FIGBUF_ALLOC(PKD_PCLine);
    for (int i = 1; i <= 250; ++i) ASSERT_TRUE(FIGBUF_ADDPOINT(h, i, -i));
    double x = 0, y = 0;
    for (int i : {1, 100, 101, 200, 201, 250}) {
        ASSERT_TRUE(FIGBUF_GETPOINT(h, i, x, y)) << i;
        EXPECT_EQ(x, i);
        EXPECT_EQ(y, -i);
    }
    x = 7;
    EXPECT_FALSE(FIGBUF_GETPOINT(h, 0, x, y));
    EXPECT_FALSE(FIGBUF_GETPOINT(h, 251, x, y));
    EXPECT_EQ(x, 7) << "a failed read leaves the output alone";
    EXPECT_TRUE(FIGBUF_SETPOINT(h, 150, 1.5, 2.5));
    EXPECT_TRUE(FIGBUF_GETPOINT(h, 150, x, y));
    EXPECT_EQ(x, 1.5);
    EXPECT_FALSE(FIGBUF_SETPOINT(h, 251, 0, 0));
    EXPECT_TRUE(FIGBUF_DISPOSE(h));

    int32_t other = FIGBUF_ALLOC(PKD_POLY);
    EXPECT_FALSE(FIGBUF_ADDPOINT(other, 1, 1));
    EXPECT_FALSE(FIGBUF_DISPOSE(other)) << "a buffer of another kind is released but answers false";
    int32_t none = 0;
    EXPECT_FALSE(FIGBUF_ADDPOINT(none, 1, 1));
    EXPECT_FALSE(FIGBUF_DISPOSE(none));
}

}  // namespace
