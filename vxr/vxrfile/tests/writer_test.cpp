// The VXR 1.01 writer of VxrFile: the exact record lines, the state-record
// repetition rules, the pattern prefix, continuation volumes with the budget,
// the file put in place only when complete, the figures with clipping and a
// round trip through the reader of the same library.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "vxr/vxrfile.h"
#include "win/files.h"
#include "win/user.h"
#include "win/winapi.h"
#include "writer101_fixture.h"

namespace {

using namespace vxrwritertest;

TEST_F(WriterTest, RecordLinesAreWrittenExactly) {
    const std::string blanks16(16, ' ');
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines;
    } cases[] = {
        {"ZUMEN with an empty paper name keeps its padding",
         [] { w::WriteZumen("", RECTX(1, -2, 300, 400.5)); },
         {"ZUMEN," + blanks16 + ",         1.00000,        -2.00000,       300.00000,       400.50000"}},
        {"LINE", [] { w::WriteLine(PT(1.5, -2), PT(10, 20)); }, {"LINE,1.50000,-2.00000,10.00000,20.00000"}},
        {"CIR and PCIR",
         [] { w::WriteCir(PT(1, 2), 3), w::WritePCir(PT(1, 2), 3); },
         {"CIR,1.00000,2.00000,3.00000", "PCIR,1.00000,2.00000,3.00000"}},
        {"ARC",
         [] { w::WriteArc(PT(1, 0), PT(0, 1), PT(-1, 0)); },
         {"ARC,1.00000,0.00000,0.00000,1.00000,-1.00000,0.00000"}},
        {"SEN with pitches is stripped",
         [] { w::WriteSen(3, 1.5, 2, 0.25); },
         {"SEN,3,1.50000,2.00000,0.25000"}},
        {"a special line's kind is signed", [] { w::WriteSenKind(-3); }, {"SEN,-3"}},
        {"SETS keeps the blanks of its name", [] { w::WriteSets(5, "A  B"); }, {"SETS,5,\"A  B\""}},
        {"VER and SYSTEM", [] { w::WriteVer(), w::WriteSystem(); }, {"VER,1.01", "SYSTEM,\"KARVO/PRAVEN\""}},
        {"one SOU and one PEN for two elements",
         [] {
             for (int i = 0; i < 2; ++i) w::WriteSou(1), w::WritePen(2), w::WriteLine(PT(0, 0), PT(1, 1));
         },
         {"SOU,1", "PEN,2", "LINE,0.00000,0.00000,1.00000,1.00000", "LINE,0.00000,0.00000,1.00000,1.00000"}},
        {"pattern mode: prefixes, no SOU or PEN, unprefixed coordinates",
         [] {
             w::S().pattern = true;
             w::WriteSou(1), w::WritePen(2), w::WriteCir(PT(1, 2), 3), w::WritePCir(PT(1, 2), 3);
             w::WritePolyS(), w::WriteCoord(PT(1, 2)), w::WritePolyE();
             w::S().pattern = false;
         },
         {"PCIRC,1.00000,2.00000,3.00000", "PPCIRC,1.00000,2.00000,3.00000", "PPOLYS", "1.00000,2.00000",
          "PPOLYE"}},
        {"an empty line is not written", [] { w::WriteLineVol(""), w::WriteSete(); }, {"SETE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Format(c.call), c.lines);
    }
}

TEST_F(WriterTest, LayerLinesCarryTheirPadding) {
    const std::vector<std::string> lines = Format([] { w::WriteHeader101(RECTX(0, 0, 10, 10), MTRX(), ""); });
    ASSERT_EQ(lines.size(), 20u);
    // "レイヤー3" is 9 bytes: 7 blanks in front of it.
    EXPECT_EQ(lines[5],
              "LAY,3,       レイヤー3,         0.00000,         0.00000,    0.0000000000,"
              "      1000.00000,      1000.00000,         0.00000,         0.00000");
    EXPECT_EQ(lines[19].substr(0, 7), "LAY,17,");
}

TEST_F(WriterTest, MojiKeepsItsTextAndFitsItsLine) {
    GlobalAddAtom("HANKAKU_ACTION");  // half-width texts stay as they are
    EXPECT_EQ(Format([] { w::WriteMoji(PT(0, 0), PT(10, 0), "A B"); }),
              std::vector<std::string>{"MOJI,0.00000,0.00000,10.00000,0.00000,\"A B\""});
    // A text longer than a field holds is cut at a character boundary, and
    // the cut is logged.
    std::string wide;
    for (int i = 0; i < 150; ++i) wide += "\x82\xA0";  // "あ" x 150
    testing::internal::CaptureStderr();
    const std::vector<std::string> lines = Format([&] { w::WriteMoji(PT(0, 0), PT(10, 0), "A" + wide); });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(lines.size(), 1u);
    const std::string text = lines[0].substr(lines[0].find('"') + 1);
    EXPECT_EQ(text, "A" + wide.substr(0, 126) + "\"");  // 127 bytes, whole characters
    EXPECT_NE(log.find("VxrWriteFile: a text of 301 bytes is cut to 127 bytes"), std::string::npos) << log;
}

TEST_F(WriterTest, VolumeNamesChangeOnlyTheLastComponent) {
    EXPECT_EQ(w::NextVolumeName("C:\\DATA\\DRAW.VXR", 1), "C:\\DATA\\DRAW.T01");
    EXPECT_EQ(w::NextVolumeName("C:\\MY.DIR\\DRAW", 2), "C:\\MY.DIR\\DRAW.T02");
    EXPECT_EQ(w::EovName("C:\\DATA\\DRAW.T01"), "DATA\\DRAW.T01");
    EXPECT_EQ(w::EovName("DRAW.T01"), "DRAW.T01");
}

TEST_F(WriterTest, UnderThousandFreeBytesGivesNoBudget) {
    w::S().cur_name = kOut;
    win::SetDriveOverride("C:\\DATA", "free:0");
    EXPECT_EQ(w::DiskFreeCheck(), 1);
    EXPECT_EQ(w::S().budget, 0u);  // never a wrapped budget
    win::SetDriveOverride("C:\\DATA", "free:3");
    w::DiskFreeCheck();
    EXPECT_EQ(w::S().budget, 3u * 1024 - 1000);
}

TEST_F(WriterTest, OneVolumeEndsWithEndAndReplacesTheOldFile) {
    root.WriteFile("drives/c/DATA/DRAW.VXR", "OLD\r\n");
    z->GetDEM()->Append(Block(), LN(1.5, -2, 10, 20));
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(VxrError(), 0);
    const std::vector<std::string> lines = Lines(Bytes(kOut));
    ASSERT_EQ(lines.size(), 1u + 1 + 1 + 17 + 3 + 1 + 1);
    EXPECT_EQ(lines[0], "VER,1.01");
    EXPECT_EQ(lines.back(), "END");
    EXPECT_EQ(lines[lines.size() - 2], "LINE,1.50000,-2.00000,10.00000,20.00000");
    EXPECT_EQ(Bytes(kOut).find("EOV"), std::string::npos);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

TEST_F(WriterTest, FailedRunKeepsTheOldFile) {
    root.WriteFile("drives/c/DATA/DRAW.VXR", "OLD\r\n");
    z->GetDEM()->Append(Block(), LN(1, 1, 2, 2));
    win::FaultPlan plan;
    plan.fail_write_after = 0;
    win::SetFaultPlan(plan);
    EXPECT_EQ(Write(), 0);
    win::ClearFaultPlan();
    EXPECT_EQ(Bytes(kOut), "OLD\r\n");
    // No temporary file is left behind.
    const auto files = std::distance(std::filesystem::directory_iterator(root.DriveC() / "DATA"),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1);
}

TEST_F(WriterTest, BudgetPassedContinuesInTheNextVolume) {
    z->GetDEM()->Append(Block(), LN(1, 1, 2, 2));
    VxrSetByteBudget(100);
    owl::ScriptedUser().AnswerMessageBox(IDOK, "VXR出力", "継続ＦＤ (1)");
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "VXR出力", "継続ＦＤ (2)");
    EXPECT_EQ(Write(), 0);
    const std::string first = Bytes(kOut);
    const std::vector<std::string> lines = Lines(first);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "VER,1.01");
    EXPECT_EQ(lines[1], "SYSTEM,\"KARVO/PRAVEN\"");
    // The EOV line ends with LF alone and names the next volume without its drive.
    EXPECT_EQ(lines[2], "EOV,DATA\\DRAW.T01\n");
    const std::vector<std::string> second = Lines(Bytes("C:\\DATA\\DRAW.T01"));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].substr(0, 6), "ZUMEN,");  // the line that passed the budget
    EXPECT_EQ(second[1], "EOV,DATA\\DRAW.T02\n");
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "継続ＦＤ (1) をセットして下さい。");
    EXPECT_EQ(boxes[0].caption, "VXR出力");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    EXPECT_FALSE(std::filesystem::exists(root.DriveC() / "DATA" / "DRAW.T02"));
}

TEST_F(WriterTest, FullDriveAsksAgainAndGivesUpUnattended) {
    z->GetDEM()->Append(Block(), LN(1, 1, 2, 2));
    win::SetDriveOverride("C:\\DATA", "free:0");
    EXPECT_EQ(Write(), 0);  // every question answered by the default button (OK)
    EXPECT_EQ(VxrError(), 1);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_GT(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, "継続ＦＤ (1) をセットして下さい。");
    // No budget at all: the first line already starts the next volume.
    EXPECT_EQ(Bytes(kOut), "EOV,DATA\\DRAW.T01\n");
    EXPECT_FALSE(std::filesystem::exists(root.DriveC() / "DATA" / "DRAW.T01"));
}

TEST_F(WriterTest, EndThatCannotBeWrittenFailsWithCodeThree) {
    z->GetDEM()->Append(Block(), LN(1, 1, 2, 2));
    ASSERT_EQ(Write(), 1);
    const std::string whole = Bytes(kOut);
    // A budget that holds every line but END: END starts a continuation,
    // which the user cancels.
    VxrSetByteBudget(static_cast<long long>(whole.size()) - 5);
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "VXR出力");
    EXPECT_EQ(Write(), 0);
    EXPECT_EQ(VxrError(), 3);
}

TEST_F(WriterTest, AttributesRepeatOnlyWhereTheyMust) {
    DEM* dem = z->GetDEM();
    const uint16_t b = Block();
    dem->Cur().layer = 3;
    dem->Cur().lntype = 2;
    dem->Append(b, LN(1, 1, 2, 2));
    dem->Append(b, LN(3, 3, 4, 4));
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> lines = Lines(Bytes(kOut));
    const std::vector<std::string> figures(lines.begin() + 20, lines.end() - 1);
    const std::string sen = figures[2];
    EXPECT_EQ(sen.substr(0, 6), "SEN,2,");
    EXPECT_EQ(figures,
              (std::vector<std::string>{"SOU,3", "PEN,1", sen, "LINE,1.00000,1.00000,2.00000,2.00000", sen,
                                        "LINE,3.00000,3.00000,4.00000,4.00000"}));
}

TEST_F(WriterTest, DrawingTypeTwoWritesEveryPageButOnlyLayersOneToSixteen) {
    DEM* dem = z->GetDEM();
    struct Elm {
        uint16_t page;
        uint8_t layer;
        double x;
    } elms[] = {{1, 5, 1}, {2, 16, 2}, {2, 0, 3}, {1, 17, 4}};
    for (const Elm& e : elms) {
        dem->Cur().page = e.page;
        dem->Cur().layer = e.layer;
        dem->Append(Block(), LN(e.x, 0, e.x, 1));
    }
    ASSERT_EQ(VxrWriteFile(z.get(), 2, rect, page, paper), 1);
    std::vector<std::string> lines;
    for (const std::string& l : Lines(Bytes(kOut)))
        if (l.rfind("LINE", 0) == 0 || l.rfind("SOU", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"SOU,5", "LINE,1.00000,0.00000,1.00000,1.00000", "SOU,16",
                                               "LINE,2.00000,0.00000,2.00000,1.00000"}));
    // Any other type writes the current page alone.
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Bytes(kOut).find("LINE,2.00000"), std::string::npos);
}

TEST_F(WriterTest, ClippingToTheOutputRectangle) {
    Conditions([](VXRJKN_WRITE& c) { c.clip = true; });
    DEM* dem = z->GetDEM();
    const uint16_t b = Block();
    POLY poly;
    for (PT p : {PT(10, 10), PT(50, 10), PT(150, 10)}) poly.Add(p);
    dem->AppendPolyline(b, poly);
    dem->AppendRect(b, RECTX(90, 10, 120, 20));
    dem->AppendPoint(b, PT(100, 50));  // on the edge: outside
    dem->AppendCrcl(b, CRCL(PT(50, 50), 10));
    dem->AppendCrcl(b, CRCL(PT(200, 200), 10));
    dem->AppendSpline(b, {PT(80, 80), PT(90, 95), PT(110, 80)}, false);  // a point outside: edges
    dem->AppendSpline(b, {PT(10, 80), PT(20, 90), PT(30, 80)}, false);   // inside: its curve
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> lines = Lines(Bytes(kOut));
    // The figures before the last spline's group.
    const size_t last = lines.size() - 1 - 19;
    std::vector<std::string> figures;
    for (size_t i = 20; i < last; ++i)
        if (lines[i].rfind("SOU", 0) && lines[i].rfind("PEN", 0) && lines[i].rfind("SEN", 0))
            figures.push_back(lines[i]);
    EXPECT_EQ(figures, (std::vector<std::string>{
                           "LINE,10.00000,10.00000,50.00000,10.00000",
                           "LINE,50.00000,10.00000,100.00000,10.00000",
                           "POLYS",
                           "90.00000,10.00000",
                           "90.00000,20.00000",
                           "90.00000,10.00000",
                           "POLYE",
                           "CIR,50.00000,50.00000,10.00000",
                           "LINE,80.00000,80.00000,90.00000,95.00000",
                           "LINE,90.00000,95.00000,100.00000,87.50000",
                       }));
    // The spline inside: POLYS, (3 - 1) x 8 + 1 curve points, POLYE.
    const auto polys = std::find(lines.rbegin(), lines.rend(), "POLYS");
    ASSERT_NE(polys, lines.rend());
    EXPECT_EQ(polys - lines.rbegin(), 1 + 17 + 1);
    EXPECT_EQ(*(polys - 1), "10.00000,80.00000");
}

TEST_F(WriterTest, PlainFiguresAndCircleCutByTheRectangle) {
    Conditions([](VXRJKN_WRITE& c) { c.clip = true; });
    DEM* dem = z->GetDEM();
    const uint16_t b = Block();
    dem->AppendPoint(b, PT(50, 50));
    dem->AppendArrow(b, LN(10, 10, 20, 10), 0x02, 0x02);  // an end mark at both ends, one segment
    dem->AppendFCrcl(b, CRCL(PT(30, 30), 2));
    dem->AppendCrcl(b, CRCL(PT(95, 50), 10));  // crosses the right edge
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> lines = Lines(Bytes(kOut));
    const std::vector<std::string> figures(lines.begin() + 23, lines.end() - 1);  // after SOU, PEN, SEN
    // The circle's piece inside the rectangle, from edge to edge through its left side.
    EXPECT_EQ(figures, (std::vector<std::string>{
                           "LINE,50.01000,50.00000,49.99000,50.00000",
                           "LINE,50.00000,50.01000,50.00000,49.99000", "YSIZE,2.00000", "YPOS,3", "YKIND,1",
                           "SUNPO,10.00000,10.00000,20.00000,10.00000", "PCIR,30.00000,30.00000,2.00000",
                           "ARC,100.00000,58.66025,85.00000,50.00000,100.00000,41.33975"}));
}

TEST_F(WriterTest, RoundTripThroughTheReaderIsStable) {
    DEM* dem = z->GetDEM();
    const uint16_t b = Block();
    dem->Cur().layer = 2;
    dem->Cur().color = 3;
    dem->Append(b, LN(1.5, -2, 10, 20));
    dem->AppendCrcl(b, CRCL(PT(40, 40), 5));
    dem->AppendArc(b, ARC3(PT(60, 50), PT(50, 60), PT(40, 50)));
    dem->Cur().lntype = 4;
    POLY poly;
    for (PT p : {PT(10, 10), PT(20, 30), PT(30, 10)}) poly.Add(p);
    dem->AppendPolyline(b, poly);
    dem->AppendPolygon(b, poly);
    ASSERT_EQ(Write(), 1);

    auto readBack = [&](std::unique_ptr<ZUMEN>& into) {
        into = ZUMEN::Make(1);
        into->GetDEM()->Cur().page = 1;  // blocks read onto the page written
        VXRJKN_READ rc;
        rc.path = kOut;
        rc.keep_lntype = true;  // dashed figures stay whole
        ASSERT_TRUE(rc.Save());
        PAPERSET ps{"A3"};
        ASSERT_NE(VxrReadFile(into.get(), 1, &ps), 0);
    };
    std::unique_ptr<ZUMEN> second, third;
    readBack(second);
    ASSERT_EQ(Write(second.get()), 1);
    const std::string secondFile = Bytes(kOut);
    readBack(third);
    ASSERT_EQ(Write(third.get()), 1);
    EXPECT_EQ(Bytes(kOut), secondFile);
    EXPECT_NE(secondFile.find("CIR,40.00000,40.00000,5.00000"), std::string::npos);
    EXPECT_NE(secondFile.find("SEN,3,"), std::string::npos);
    EXPECT_NE(secondFile.find("POLYS"), std::string::npos);
}

}  // namespace

TEST_F(WriterTest, FigureLinePassingTheBudgetOpensTheNextVolume) {
    const uint16_t b = Block();
    z->GetDEM()->Append(b, LN(1, 1, 2, 2));
    z->GetDEM()->Append(b, LN(3, 3, 4, 4));
    ASSERT_EQ(Write(), 1);
    const std::string whole = Bytes(kOut);
    const size_t at = whole.find("LINE,3.00000");
    ASSERT_NE(at, std::string::npos);
    // Every byte before the second LINE fits; that line, built in place,
    // passes the budget and goes whole to the next volume.
    VxrSetByteBudget(static_cast<long long>(at));
    owl::ScriptedUser().AnswerMessageBox(IDOK, "VXR出力", "継続ＦＤ (1)");
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Bytes(kOut), whole.substr(0, at) + "EOV,DATA\\DRAW.T01\n");
    EXPECT_EQ(Bytes("C:\\DATA\\DRAW.T01"), whole.substr(at));
}

namespace {

using namespace vxrwritertest;

// A figure with a number that is not finite has no decimal form: it is left
// out, never written as a line at the origin; the file is written with the
// others, the log counts it and the error code tells figures were left out.
TEST_F(WriterTest, FiguresWithNumbersThatAreNotFiniteAreLeftOut) {
    DEM& dem = *z->GetDEM();
    dem.Append(Block(),
               LN(std::numeric_limits<double>::quiet_NaN(), 1, 2, std::numeric_limits<double>::infinity()));
    dem.Append(Block(), LN(5, 5, 6, 6));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write(), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(VxrError(), 2);
    std::vector<std::string> lines;
    for (const std::string& l : Lines(Bytes(kOut)))
        if (l.rfind("LINE,", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, std::vector<std::string>{"LINE,5.00000,5.00000,6.00000,6.00000"});
    EXPECT_NE(log.find("VxrWriteFile: 1 figures are left out: a coordinate or size of theirs is not a finite "
                       "number (error 2)"),
              std::string::npos)
        << log;
}

// A finite number too wide for its line fails the write (error 3), the log
// names the figure, and the file that was there stays.
TEST_F(WriterTest, ANumberTooWideForItsLineFailsNamingTheFigure) {
    DEM& dem = *z->GetDEM();
    dem.Append(Block(), LN(5, 5, 6, 6));
    ASSERT_EQ(Write(), 1);
    const std::string before = Bytes(kOut);
    const uint16_t b = Block();
    dem.Append(b, LN(1e300, 1, 2, 2));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write(), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(VxrError(), 3);
    EXPECT_NE(log.find("the LINE record of element 0 of block " + std::to_string(b) + " (code 10) takes"),
              std::string::npos)
        << log;
    EXPECT_EQ(Bytes(kOut), before);
}

}  // namespace
