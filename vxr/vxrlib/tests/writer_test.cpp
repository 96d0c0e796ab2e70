// The oldest VXR writer through its exports: the page and layer rule of
// KESLO with the pen source, plot marks from the caller's filter, symbols
// expanded into their elements, the record repetition of the oldest form,
// clipping, the failures and a round trip through the reader of the same
// library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/text_lines.h"
#include "owl/scripted_user.h"
#include "vxr/vxrlib.h"
#include "win/files.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

constexpr const char* kOut = "C:\\DATA\\DRAW.VXR";

std::vector<std::string> Lines(const std::string& bytes) { return karvo_testing::CrlfLines(bytes); }

std::string Bytes(const char* path) {
    std::string b;
    win::ReadWholeFile(path, b);
    return b;
}

// The lines after the header (ZUMEN and 17 LAY) without the final END.
std::vector<std::string> Figures(const std::vector<std::string>& lines) {
    if (lines.size() < 19) return {};
    return std::vector<std::string>(lines.begin() + 18, lines.end() - 1);
}

// A filter that gives the value its user points to.
unsigned char FixedFilter(unsigned short, void* user) { return *static_cast<unsigned char*>(user); }

class VxrLibWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        CreateDirectory("C:\\DATA");
        // The current page is VxrWrite's: page 1 (0-based 0) from here on.
        DEM empty;
        char path[] = "C:\\PAGE.VXR";
        char name[] = "A3";
        ASSERT_EQ(VxrWrite(psw, empty, drw, path, name, nullptr, nullptr), 1);
        dem.Cur().page = 1;
    }
    void TearDown() override {
        VxrSetByteBudget(-1);
        win::ClearFaultPlan();
    }

    static void Ini(const char* key, const char* value) { XWRITEPRIVATEPROFILESTRING("VXR", key, value); }

    uint16_t Block() { return dem.AppendBlk(0); }

    int Write2(int clip = 0, VxrFilter filter = nullptr, void* user = nullptr) {
        char path[] = "C:\\DATA\\DRAW.VXR";
        char name[] = "A3";
        return VxrWrite2(rect, paper, page, dem, drw, path, name, clip, filter, user);
    }
    std::vector<std::string> WrittenFigures(int clip = 0, VxrFilter filter = nullptr, void* user = nullptr) {
        EXPECT_EQ(Write2(clip, filter, user), 1);
        EXPECT_EQ(VxrError(), 0);
        return Figures(Lines(Bytes(kOut)));
    }
    // Reads the file written back as a drawing of type 2 (file coordinates
    // kept, on the paper); the reader's result.
    static int ReadBack(DEM& back) {
        XPSW back_psw;
        DEMDRW back_drw;
        PAPERSET paper_set{"A3"};
        char path[] = "C:\\DATA\\DRAW.VXR";
        return VxrRead(back_psw, back, back_drw, path, 2, &paper_set);
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.compare(0, prefix.size(), prefix) == 0;
        }));
    }

    karvo_testing::TempHostRoot root;
    DEM dem;
    DEMDRW drw;
    XPSW psw;
    RECTX rect{0, 0, 100, 100};
    MTRX page, paper;
};

TEST_F(VxrLibWriterTest, HeaderHasNoVersionOrSystemLine) {
    dem.Append(Block(), LN(1.5, -2, 10, 20));
    ASSERT_EQ(Write2(), 1);
    const std::vector<std::string> lines = Lines(Bytes(kOut));
    ASSERT_EQ(lines.size(), 1u + 17 + 4 + 1);
    EXPECT_EQ(lines[0],
              "ZUMEN,              A3,         0.00000,         0.00000,       100.00000,       100.00000");
    EXPECT_EQ(lines[1].substr(0, 6), "LAY,1,");
    EXPECT_EQ(lines[17].substr(0, 7), "LAY,17,");
    EXPECT_EQ(Figures(lines), (std::vector<std::string>{"SOU,1", "PEN,1", "SEN,0",
                                                        "LINE,1.50000,-2.00000,10.00000,20.00000"}));
    EXPECT_EQ(lines.back(), "END");
    EXPECT_EQ(VxrError(), 0);
}

// KESLO chooses the pages and layers; FORM (the pen source) counts only when
// KESLO is set.
TEST_F(VxrLibWriterTest, KesloChoosesPagesAndLayersAndThePenSource) {
    struct Case {
        const char* keslo;  // null: absent
        bool page2, layer17;
        const char* pen;
    };
    const Case cases[] = {
        {nullptr, false, true, "PEN,3"},
        {"0", false, true, "PEN,3"},
        {"1", true, false, "PEN,6"},
        {"2", true, true, "PEN,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keslo ? c.keslo : "absent");
        dem = DEM();
        Ini("KESLO", c.keslo);
        Ini("FORM", "1");
        dem.Cur().width = 2;
        dem.Cur().color = 5;
        dem.Cur().page = 1;
        dem.Append(Block(), LN(1, 1, 2, 2));
        dem.Cur().page = 2;
        dem.Append(Block(), LN(3, 3, 4, 4));
        dem.Cur().page = 1;
        dem.Cur().layer = 17;
        dem.Append(Block(), LN(5, 5, 6, 6));
        const std::vector<std::string> f = WrittenFigures();
        EXPECT_TRUE(Has(f, "LINE,1.00000,1.00000,2.00000,2.00000"));
        EXPECT_EQ(Has(f, "LINE,3.00000,3.00000,4.00000,4.00000"), c.page2);
        EXPECT_EQ(Has(f, "LINE,5.00000,5.00000,6.00000,6.00000"), c.layer17);
        EXPECT_TRUE(Has(f, c.pen));
        // Layer 17 is written as layer 1 (17 modulo 17 is 0).
        EXPECT_FALSE(Has(f, "SOU,17"));
        EXPECT_FALSE(Has(f, "SOU,0"));
    }
}

TEST_F(VxrLibWriterTest, FilterValuesBecomePlotMarkNumbers) {
    struct Case {
        unsigned char value;
        bool pltno;
        const char* pmk;
    };
    const Case cases[] = {{17, false, "PMK,3"},  {16, false, "PMK,2"},  {96, false, "PMK,15"},
                          {17, true, "PMK,1"},   {36, false, "PMK,11"}, {146, false, "PMK,7"},
                          {150, false, "PMK,3"}, {63, false, "PMK,2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.pltno ? " PLTNO" : ""));
        dem = DEM();
        dem.Cur().page = 1;
        Ini("KESLO", c.pltno ? "2" : nullptr);
        Ini("PLTNO", c.pltno ? "1" : nullptr);
        dem.Append(Block(), static_cast<uint16_t>(300), PT(10, 20), 2.5, 0.0);
        unsigned char v = c.value;
        const std::vector<std::string> f = WrittenFigures(0, FixedFilter, &v);
        EXPECT_EQ(f, (std::vector<std::string>{"SOU,1", "PEN,1", "SEN,0", c.pmk, "PMSIZE,2.50000",
                                               "MARK,10.00000,20.00000"}));
    }
}

TEST_F(VxrLibWriterTest, ZeroSizePlotMarkFollowsPmkout) {
    for (const char* pmkout : {"", "0"}) {
        SCOPED_TRACE(pmkout);
        if (*pmkout) root.WriteFile("drives/c/KARVO/SYSTEM/Pmkout.ini", "[WRITE_PMK]\r\nPMKOUT=0\r\n");
        dem = DEM();
        dem.Cur().page = 1;
        dem.Append(Block(), static_cast<uint16_t>(300), PT(10, 20), 0.0, 0.0);
        unsigned char v = 17;
        const std::vector<std::string> f = WrittenFigures(0, FixedFilter, &v);
        EXPECT_EQ(Has(f, "MARK,10.00000,20.00000"), *pmkout == '\0');
    }
}

TEST_F(VxrLibWriterTest, SymbolsAreExpandedWithoutGroupRecords) {
    // Symbol 300: a line from (0,0) to (1,0) and a reference to itself,
    // placed at (10,20) twice the size, turned a quarter.
    const uint16_t def = dem.AppendDefBlk(300);
    ASSERT_NE(def, DEM_NO_BLOCK);
    dem.Cur().width = 4;
    dem.Append(def, LN(0, 0, 1, 0));
    dem.Append(def, static_cast<uint16_t>(300), PT(0, 0), 1.0, 0.0);
    dem.Cur().width = 1;
    dem.Cur().layer = 3;
    dem.Append(Block(), static_cast<uint16_t>(300), PT(10, 20), 2.0, 1.5707963267948966);
    unsigned char v = 0;
    for (VxrFilter filter : {static_cast<VxrFilter>(nullptr), static_cast<VxrFilter>(FixedFilter)}) {
        const std::vector<std::string> f = WrittenFigures(0, filter, &v);
        // The reference's layer and pen (width 1 + 1); the symbol's own line
        // takes the symbol pen; the inner reference to itself is left out.
        EXPECT_EQ(f, (std::vector<std::string>{"SOU,3", "PEN,2", "SEN,0",
                                               "LINE,10.00000,20.00000,10.00000,22.00000"}));
    }
}

// A reference whose definition the drawing does not hold has no elements to
// expand: it is left out and told (error 2), the file written all the same;
// written as a plot mark through the filter it needs none.
TEST_F(VxrLibWriterTest, ReferenceWithoutADefinitionIsToldUnlessWrittenAsAMark) {
    dem.Append(Block(), static_cast<uint16_t>(133), PT(10, 20), 1.5, 0.0);
    dem.Append(Block(), LN(0, 0, 5, 5));
    struct Case {
        unsigned char v;  // the filter's answer
        const char* mark;
        const char* told;
    } cases[] = {
        {0, nullptr,
         "VxrWrite: 1 symbol or plot-mark references are left out: the drawing holds no definition for them "
         "(error 2)\n"},
        {149, "PMK,6", ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.v);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Write2(0, FixedFilter, &c.v), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
        const std::vector<std::string> f = Figures(Lines(Bytes(kOut)));
        EXPECT_EQ(VxrError(), c.mark ? 0 : 2);
        EXPECT_EQ(CountPrefix(f, "MARK,10.00000,20.00000"), c.mark ? 1u : 0u);
        if (c.mark) {
            EXPECT_EQ(CountPrefix(f, c.mark), 1u);
        }
        EXPECT_EQ(f.back(), "LINE,0.00000,0.00000,5.00000,5.00000");
    }
}

TEST_F(VxrLibWriterTest, FilledCircleIsACircle) {
    dem.AppendFCrcl(Block(), CRCL(PT(50, 50), 5));
    const std::vector<std::string> f = WrittenFigures();
    EXPECT_EQ(f.back(), "CIR,50.00000,50.00000,5.00000");
    EXPECT_EQ(CountPrefix(f, "PCIR"), 0u);
}

TEST_F(VxrLibWriterTest, DashedLinesOfOneStyleWriteOneSen) {
    dem.Cur().lntype = 2;
    const uint16_t b = Block();
    dem.Append(b, LN(1, 1, 2, 2));
    dem.Append(b, LN(3, 3, 4, 4));
    const std::vector<std::string> f = WrittenFigures();
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[2].substr(0, 6), "SEN,2,");
    EXPECT_EQ(CountPrefix(f, "SEN"), 1u);
    EXPECT_EQ(f[3], "LINE,1.00000,1.00000,2.00000,2.00000");
    EXPECT_EQ(f[4], "LINE,3.00000,3.00000,4.00000,4.00000");
}

TEST_F(VxrLibWriterTest, VxrWriteNeverClips) {
    dem.Append(Block(), LN(50, 50, 150, 50));
    // VxrWrite2 with clipping cuts the line at the rectangle's edge.
    EXPECT_EQ(WrittenFigures(1).back(), "LINE,50.00000,50.00000,100.00000,50.00000");
    psw.SetPAreaMax(RECTX{0, 0, 100, 100});
    psw.SetPage(0);
    char path[] = "C:\\DATA\\DRAW.VXR";
    char name[] = "A3";
    ASSERT_EQ(VxrWrite(psw, dem, drw, path, name, nullptr, nullptr), 1);
    const std::vector<std::string> lines = Lines(Bytes(kOut));
    EXPECT_EQ(lines[0],
              "ZUMEN,              A3,         0.00000,         0.00000,       100.00000,       100.00000");
    EXPECT_EQ(Figures(lines).back(), "LINE,50.00000,50.00000,150.00000,50.00000");
    // VxrWrite's page (0-based 1) is the current page: a page-1 block is not written.
    psw.SetPage(1);
    ASSERT_EQ(VxrWrite(psw, dem, drw, path, name, nullptr, nullptr), 1);
    EXPECT_TRUE(Figures(Lines(Bytes(kOut))).empty());
}

TEST_F(VxrLibWriterTest, OutputThatCannotBeMadeGivesCodeOne) {
    dem.Append(Block(), LN(1, 1, 2, 2));
    char path[] = "C:\\NOSUCH\\DIR\\DRAW.VXR";
    char name[] = "A3";
    EXPECT_EQ(VxrWrite2(rect, paper, page, dem, drw, path, name, 0, nullptr, nullptr), 0);
    EXPECT_EQ(VxrError(), 1);
    ASSERT_EQ(Write2(), 1);
    EXPECT_EQ(VxrError(), 0);  // cleared by a successful write
    EXPECT_EQ(VxrWrite2(rect, paper, page, dem, drw, nullptr, name, 0, nullptr, nullptr), 0);
    EXPECT_EQ(VxrError(), 1);
}

TEST_F(VxrLibWriterTest, FailuresGiveCodeThree) {
    dem.Append(Block(), LN(1, 1, 2, 2));
    ASSERT_EQ(Write2(), 1);
    const size_t whole = Bytes(kOut).size();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool keeps_old;  // a one-volume run keeps the old file
    };
    const Case cases[] = {
        // A budget that holds every line but END; the next-volume question
        // is cancelled. The first volume was complete and is in place.
        {"END",
         [&] {
             VxrSetByteBudget(static_cast<long long>(whole) - 5);
             owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "VXR出力");
         },
         false},
        {"write",
         [] {
             win::FaultPlan plan;
             plan.fail_write_after = 0;
             win::SetFaultPlan(plan);
         },
         true},
        // A symbol nested deeper than any drawing needs.
        {"nesting",
         [&] {
             for (uint16_t n = 300; n < 340; ++n)
                 dem.Append(dem.AppendDefBlk(n), static_cast<uint16_t>(n + 1), PT(0, 0), 1.0, 0.0);
             dem.Append(Block(), static_cast<uint16_t>(300), PT(5, 5), 1.0, 0.0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.WriteFile("drives/c/DATA/DRAW.VXR", "OLD\r\n");
        c.arrange();
        EXPECT_EQ(Write2(), 0);
        win::ClearFaultPlan();
        VxrSetByteBudget(-1);
        EXPECT_EQ(VxrError(), 3);
        EXPECT_EQ(Bytes(kOut) == "OLD\r\n", c.keeps_old);
        // Neither a temporary file nor a further volume is left.
        const auto files = std::distance(std::filesystem::directory_iterator(root.DriveC() / "DATA"),
                                         std::filesystem::directory_iterator());
        EXPECT_EQ(files, 1);
    }
}

// The text lines after the attributes: MOJI and what decorates it.
TEST_F(VxrLibWriterTest, TextsAndTheirDecorations) {
    struct Case {
        const char* what;
        uint8_t font, dcode, larrow;
        double height;
        std::string text;
        std::vector<std::string> lines;  // after SOU and PEN
    };
    const std::string moji = "MOJI,10.00000,10.00000,16.00000,10.00000,";
    const Case cases[] = {
        {"plain",
         1,
         0,
         0,
         3.0,
         "AB",
         {"FONT,1", "MOJISIZE,3.00000", "MOJIANG,0.0000000000", moji + "\"AB\""}},
        {"font 2 and a line end",
         2,
         0,
         0,
         3.0,
         "AB\r\n",
         {"FONT,0", "MOJISIZE,3.00000", "MOJIANG,0.0000000000", moji + "\"AB\""}},
        {"too low", 1, 0, 0, 0.05, "AB", {}},
        {"underline",
         1,
         0x04,
         0,
         3.0,
         "AB",
         {"FONT,1", "MOJISIZE,3.00000", "MOJIANG,0.0000000000", moji + "\"AB\"",
          "LINE,10.00000,10.00000,16.00000,10.00000"}},
        {"circle",
         1,
         0x01,
         0,
         3.0,
         "AB",
         {"FONT,1", "MOJISIZE,3.00000", "MOJIANG,0.0000000000", moji + "\"AB\"",
          "CIR,13.00000,11.50000,3.35410"}},
        {"frame",
         1,
         0x02,
         0,
         3.0,
         "AB",
         {"FONT,1", "MOJISIZE,3.00000", "MOJIANG,0.0000000000", moji + "\"AB\"",
          "LINE,10.00000,10.00000,16.00000,10.00000", "LINE,16.00000,10.00000,16.00000,13.00000",
          "LINE,16.00000,13.00000,10.00000,13.00000", "LINE,10.00000,13.00000,10.00000,10.00000"}},
        // A leader with a circle: the leader alone.
        {"leader",
         1,
         0x09,
         0x01,
         3.0,
         "AB",
         {"FONT,1", "MOJISIZE,3.00000", "MOJIANG,0.0000000000", moji + "\"AB\"", "SEN,0", "YPOS,1", "YKIND,2",
          "YSIZE,1.00000", "HIKI,30.00000,40.00000,9.00000,9.00000,16.00000,9.00000"}},
        // A leader drawn from the text's other end, with the arrow size.
        {"leader from the end",
         1,
         0x08,
         0x10,
         3.0,
         "AB",
         {"FONT,1", "MOJISIZE,3.00000", "MOJIANG,0.0000000000", moji + "\"AB\"", "SEN,0", "YPOS,1", "YKIND,0",
          "YSIZE,2.00000", "HIKI,30.00000,40.00000,17.00000,9.00000,10.00000,9.00000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dem = DEM();
        dem.Cur().page = 1;
        GENESTR& str = dem.CurStr();
        str.Font(c.font);
        str.Hight(c.height);
        str.Width(1.0);
        str.DCode(c.dcode);
        str.LArrow(c.larrow);
        str.LTarget(PT(30, 40));
        dem.AppendStr(Block(), PT(10, 10), c.text);
        std::vector<std::string> f = WrittenFigures();
        if (!c.lines.empty()) {
            ASSERT_GE(f.size(), 2u);
            EXPECT_EQ(f[0], "SOU,1");
            EXPECT_EQ(f[1], "PEN,1");
            f.erase(f.begin(), f.begin() + 2);
        }
        EXPECT_EQ(f, c.lines);
    }
}

// The oldest reader takes back the whole text its writer wrote.
TEST_F(VxrLibWriterTest, HundredByteTextSurvivesTheRoundTrip) {
    const std::string text = std::string(50, 'A') + ",\x82\xA0" + std::string(47, 'B');
    dem.CurStr().Hight(2.0);
    dem.AppendStr(Block(), PT(10, 10), text);
    ASSERT_EQ(Write2(), 1);
    DEM back;
    ASSERT_NE(ReadBack(back), 0);
    std::vector<std::string> texts;
    for (size_t i = 1; i <= back.BlockCount(); ++i)
        for (const DEMELM& e : back.Block(static_cast<uint16_t>(i))->elems)
            if (e.code == ELM_STR) texts.push_back(e.Text());
    EXPECT_EQ(texts, std::vector<std::string>{text});
}

// EANGLE: UPT_ANG is subtracted from symbol angles and added to text angles,
// but not to the texts inside a symbol; with KESLO 0 it counts for nothing.
TEST_F(VxrLibWriterTest, AngleOffsetTurnsSymbolsAndTexts) {
    const uint16_t def = dem.AppendDefBlk(300);
    dem.Append(def, LN(0, 0, 1, 0));
    dem.CurStr().Hight(2.0);
    dem.AppendStr(def, PT(0, 0), "AB");
    dem.Append(Block(), static_cast<uint16_t>(300), PT(10, 20), 2.0, F_PI / 2);
    dem.AppendStr(Block(), PT(50, 50), "CD");
    Ini("EANGLE", "1");
    Ini("UPT_ANG", "1.5707963267948966");
    struct Case {
        const char* keslo;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Offset taken: the symbol's angle becomes 0 (its line runs along
        // x), the outer text turns a quarter (clockwise by the text's angle
        // rule, so its base line runs down from its point). The text inside
        // the symbol takes no offset (its own angle, 0, counts).
        {"2",
         {"LINE,10.00000,20.00000,12.00000,20.00000", "MOJI,10.00000,20.00000,14.00000,20.00000,\"AB\"",
          "MOJI,50.00000,50.00000,50.00000,46.00000,\"CD\""}},
        // No offset: the symbol stays turned a quarter, the texts unturned.
        {"0",
         {"LINE,10.00000,20.00000,10.00000,22.00000", "MOJI,10.00000,20.00000,14.00000,20.00000,\"AB\"",
          "MOJI,50.00000,50.00000,54.00000,50.00000,\"CD\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keslo);
        Ini("KESLO", c.keslo);
        const std::vector<std::string> f = WrittenFigures();
        for (const std::string& line : c.expected) EXPECT_TRUE(Has(f, line)) << line;
    }
}

// A paper block is mapped back by the inverse of the paper matrix, then by
// its block matrix (here the page matrix).
TEST_F(VxrLibWriterTest, PaperBlocksAreMappedBackFromThePaper) {
    const uint16_t b = Block();
    dem.SetBlkFlag(b, BLKFLAG_PAPER);
    dem.Append(b, LN(2, 2, 4, 8));
    paper.Zoom(2.0);
    page.Move(10, 0);
    const std::vector<std::string> f = WrittenFigures();
    EXPECT_EQ(f.back(), "LINE,11.00000,1.00000,12.00000,4.00000");
}

// A dimension text has no character angle, and its circle decoration with a
// circle factor of 0 leaves its height as it is (no division by zero).
TEST_F(VxrLibWriterTest, DimensionTextWithCircleAndNoCircleFactor) {
    drw.Deco().circle = 0.0;
    MEASSTR& m = dem.CurMeas();
    m.Size(3.0);
    m.Ctrl(0x20);
    m.Angle(0.5);
    m.DCode(0x01);
    dem.AppendVStr(Block(), PT(10, 10), "12.5");
    const std::vector<std::string> f = WrittenFigures();
    EXPECT_TRUE(Has(f, "MOJISIZE,3.00000"));
    EXPECT_TRUE(Has(f, "MOJIANG,0.0000000000"));
    EXPECT_EQ(CountPrefix(f, "MOJI,"), 1u);
    EXPECT_EQ(CountPrefix(f, "CIR,"), 1u);
    for (const std::string& l : f) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
}

TEST_F(VxrLibWriterTest, BudgetPassedContinuesInTheNextVolume) {
    dem.Append(Block(), LN(1, 1, 2, 2));
    VxrSetByteBudget(100);
    owl::ScriptedUser().AnswerMessageBox(IDOK, "VXR出力", "継続ＦＤ (1)");
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "VXR出力", "継続ＦＤ (2)");
    EXPECT_EQ(Write2(), 0);
    EXPECT_EQ(VxrError(), 3);
    const std::vector<std::string> first = Lines(Bytes(kOut));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].substr(0, 6), "ZUMEN,");
    EXPECT_EQ(first[1], "EOV,DATA\\DRAW.T01\n");
    const std::vector<std::string> second = Lines(Bytes("C:\\DATA\\DRAW.T01"));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].substr(0, 6), "LAY,1,");  // the line that passed the budget
    EXPECT_EQ(second[1], "EOV,DATA\\DRAW.T02\n");
    EXPECT_FALSE(std::filesystem::exists(root.DriveC() / "DATA" / "DRAW.T02"));
}

TEST_F(VxrLibWriterTest, RoundTripThroughTheReaderIsStable) {
    Ini("KESLO", "2");
    const uint16_t b = Block();
    dem.Cur().lntype = 4;
    dem.Append(b, LN(1.5, 2.5, 30, 40));
    dem.Cur().lntype = 0;
    dem.Cur().layer = 5;
    dem.AppendCrcl(b, CRCL(PT(50, 50), 5));
    dem.AppendArc(b, ARC3(PT(10, 10), PT(15, 15), PT(20, 10)));
    POLY poly;
    for (PT p : {PT(1, 1), PT(5, 1), PT(5, 5)}) poly.Add(p);
    dem.AppendPolyline(b, poly);
    dem.Append(b, static_cast<uint16_t>(300), PT(60, 60), 3.0, 0.0);
    unsigned char v = 17;
    ASSERT_EQ(Write2(0, FixedFilter, &v), 1);
    // Read back and written again with the same matrices, twice: the second
    // and third files are the same.
    std::string second;
    for (int round = 0; round < 2; ++round) {
        DEM back;
        ASSERT_NE(ReadBack(back), 0);
        EXPECT_GE(back.ElementCount(), 5u);
        dem = std::move(back);
        ASSERT_EQ(Write2(0, FixedFilter, &v), 1);
        if (round == 0) {
            second = Bytes(kOut);
            for (const char* line :
                 {"LINE,1.50000,2.50000,30.00000,40.00000", "CIR,50.00000,50.00000,5.00000",
                  "ARC,10.00000,10.00000,15.00000,15.00000,20.00000,10.00000", "POLYS", "PMK,3",
                  "PMSIZE,3.00000", "MARK,60.00000,60.00000", "SEN,3,"})
                EXPECT_NE(second.find(line), std::string::npos) << line;
        } else {
            EXPECT_EQ(Bytes(kOut), second);
        }
    }
}

// A figure with a number that is not finite is left out, never written as a
// line at the origin (error 2 after a written file); a number too wide for
// its line fails the write (error 3) naming the figure.
TEST_F(VxrLibWriterTest, OddNumbersAreLeftOutOrFailNamingTheFigure) {
    dem.Append(Block(), LN(std::numeric_limits<double>::quiet_NaN(), 1, 2, 2));
    dem.Append(Block(), LN(5, 5, 6, 6));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write2(), 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(VxrError(), 2);
    std::vector<std::string> lines;
    for (const std::string& l : Figures(Lines(Bytes(kOut))))
        if (l.rfind("LINE,", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, std::vector<std::string>{"LINE,5.00000,5.00000,6.00000,6.00000"});
    EXPECT_NE(log.find("VxrWrite: 1 figures are left out"), std::string::npos) << log;

    const std::string before = Bytes(kOut);
    const uint16_t b = Block();
    dem.Append(b, LN(1e300, 1, 2, 2));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write2(), 0);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(VxrError(), 3);
    EXPECT_NE(log.find("the LINE record of element 0 of block " + std::to_string(b) + " (code 10) takes"),
              std::string::npos)
        << log;
    EXPECT_EQ(Bytes(kOut), before);
}

}  // namespace
