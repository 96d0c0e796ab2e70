// The writer's record formatting: each formatter's line, the state records
// written only on change from their starting values, the pattern prefix, and
// the limits of a line.
#include <clocale>
#include <functional>

#include "writer_test_util.h"

namespace {

using vxrtest::Lines;

// A formatter base writing into a temporary file under the test's host root.
class FormatTest : public vxrtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        w = std::make_unique<VxrWrite102Base>();
        w->Clear_Error();
        ASSERT_EQ(w->writeinit(vxrtest::kOutFile), 1);
        w->SetBudget(1 << 30);
    }
    // The lines written so far (the file is put in place to read it).
    std::vector<std::string> Done() {
        EXPECT_EQ(w->writefinish(true), 1);
        return Lines(Bytes());
    }
    std::unique_ptr<VxrWrite102Base> w;
};

TEST_F(FormatTest, EachFormatterWritesItsLine) {
    const PT a(1, 2), b(3.123456, -4);
    struct Case {
        std::function<int()> call;
        const char* line;
    } cases[] = {
        {[&] { return w->BaseWriteVersion(103); }, "VER,1.03"},
        {[&] { return w->BaseWriteSysmtem(); }, "SYSTEM,\"KARVO/PRAVEN\""},
        {[&] { return w->BaseWriteZumen("", RECTX(0, 0, 420, 297)); },
         "ZUMEN,,0.00000,0.00000,420.00000,297.00000"},
        {[&] { return w->BaseWriteLay(false, 3, "L3", PT(1, 2), 0.5, 1000, 500, PT(0, 0)); },
         "LAY,3,L3,1.00000,2.00000,0.5000000000,500.00000,1000.00000,0.00000,0.00000"},
        {[&] { return w->BaseWriteLay(true, 4, "L4", PT(1, 2), 0, 1000, 500, PT(0, 0)); },
         "LAY,4,L4,2.00000,1.00000,0.0000000000,1000.00000,500.00000,0.00000,0.00000"},
        {[&] { return w->BaseWriteLine(LN(a, b)); }, "LINE,1.00000,2.00000,3.12346,-4.00000"},
        {[&] { return w->BaseWriteArc(ARC3(a, b, PT(0, 0))); },
         "ARC,1.00000,2.00000,3.12346,-4.00000,0.00000,0.00000"},
        {[&] { return w->BaseWriteCir(CRCL(a, 2.5)); }, "CIR,1.00000,2.00000,2.50000"},
        {[&] { return w->BaseWriteFCir(CRCL(a, 2.5)); }, "PCIR,1.00000,2.00000,2.50000"},
        {[&] { return w->BaseWriteSunpo(a, b); }, "SUNPO,1.00000,2.00000,3.12346,-4.00000"},
        {[&] { return w->BaseWritePolyS(); }, "POLYS"},
        {[&] { return w->BaseWritePoly(b); }, "3.12346,-4.00000"},
        {[&] { return w->BaseWritePolyE(); }, "POLYE"},
        {[&] {
             return w->BaseWriteConta({1, 2, 0.25, 7});
         },
         "1.00000,2.00000,0.2500000000,7.00000,7.00000"},
        {[&] { return w->BaseWriteMoji(a, b, "A,B"); }, "MOJI,1.00000,2.00000,3.12346,-4.00000,\"A,B\""},
        {[&] { return w->BaseWriteMark(a); }, "MARK,1.00000,2.00000"},
        {[&] { return w->BaseWriteSymb(7, a); }, "SYMB,7,1.00000,2.00000"},
        {[&] { return w->BaseWriteYSize(2); }, "YSIZE,2.00000"},
        {[&] { return w->BaseWriteMojiAng(F_PI / 2); }, "MOJIANG,1.5707963268"},
        {[&] { return w->BaseWriteSetS(3, "名前"); }, "SETS,3,\"名前\""},
        {[&] { return w->BaseWriteSet_Point(a); }, "BPOINT,1.00000,2.00000"},
        {[&] { return w->BaseWriteFillS(); }, "FILLS"},
        {[&] { return w->BaseWriteFillCir(CRCL(a, 1)); }, "FILL_CIR,1.00000,2.00000,1.00000"},
        {[&] { return w->BaseWriteFillLine(LN(a, b)); }, "FILL_LINE,1.00000,2.00000,3.12346,-4.00000"},
        {[&] { return w->BaseWriteFillE(); }, "FILLE"},
        {[&] { return w->BaseWriteClrv(0xFF8040); }, "CLRV,64,128,255"},
        {[&] { return w->BaseWriteFontflag(0, 1, 0); }, "FONTFLAG,B0I1U0"},
        {[&] { return w->BaseWriteMojipnt(5); }, "MOJIPNT,5"},
        {[&] { return w->BaseWriteMojisizehi(0.8); }, "MOJISIZEHI,0.80"},
        {[&] { return w->BaseWriteFontex("ＭＳ 明朝"); }, "FONTEX,ＭＳ 明朝"},
        {[&] { return w->BaseWriteImage("C:\\I\\A.BMP", 10, 20, 1.5, 2, 0, 0, 0, 0, 0); },
         "PIMG,C:\\I\\A.BMP,10,20,0,0,0,0,1.50,2.00,0.0,-1,0,0,0,0,0.0"},
        {[&] { return w->BaseWriteImage("B.BMP", 1, 2, 1, 1, 1, 5, 6, 7, 8); },
         "PIMG,B.BMP,1,2,0,0,0,0,1.00,1.00,0.0,0,5,6,7,8,0.0"},
        {[&] { return w->BaseWriteEnd(); }, "END"},
    };
    std::vector<std::string> want;
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 1) << c.line;
        want.push_back(c.line);
    }
    EXPECT_EQ(Done(), want);
}

TEST_F(FormatTest, NumbersIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    w->BaseWriteLine(LN(0.5, -1.25, 2, 3));
    w->BaseWriteMojisizehi(1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(Done(), (std::vector<std::string>{"LINE,0.50000,-1.25000,2.00000,3.00000", "MOJISIZEHI,1.50"}))
        << (switched ? "under a comma locale" : "no comma locale installed");
}

TEST_F(FormatTest, StateRecordsOnlyOnChangeFromTheStartingValues) {
    // The starting values write nothing.
    w->BaseWriteClrv(0xFFFFFF);
    w->BaseWriteSenex("def", 0, nullptr);
    w->BaseWriteMojipnt(1);
    w->BaseWriteFontflag(0, 0, 0);
    // Changes write once.
    w->BaseWriteSou(2);
    w->BaseWriteSou(2);
    w->BaseWritePen(5);
    w->BaseWritePen(5);
    w->BaseWriteSen(static_cast<uint16_t>(1), 2.0, 1.0);
    w->BaseWriteSen(static_cast<uint16_t>(1), 3.0, 1.0);  // a new pitch, same kind: nothing
    w->BaseWriteWidthv(0.25);
    w->BaseWriteWidthv(0.254);  // below 0.01 apart: nothing
    w->BaseWriteWidthv(0.26);
    w->BaseWriteSenex("DASHED", 3, nullptr);
    w->BaseWriteSenex("dashed", 3, nullptr);  // case ignored
    const uint16_t p[4] = {300, 100, 50, 100};
    w->BaseWriteSenex("chain", 4, p);
    w->BaseWriteMojiSize(0);  // a height of 0 writes nothing
    w->BaseWriteMojiSize(2.5);
    w->BaseWriteMojiSize(2.5);
    EXPECT_EQ(Done(), (std::vector<std::string>{"SOU,2", "PEN,5", "PCOL,5", "SEN,1,2.00000,1.00000",
                                                "WIDTHV,25", "WIDTHV,26", "SENEX,\"DASHED\",3",
                                                "SENEX,\"chain\",4,300,100,50,100", "MOJISIZE,2.50000"}));
}

TEST_F(FormatTest, PatternModePrefixesAndSuppresses) {
    w->set_symtbl_flg(1);
    w->BaseWriteSymPatS(4, "記号");
    w->BaseWriteSymPatPoint(PT(0, 0));
    w->BaseWriteSymPatSize(1, 2);
    // Layer, pen, colour, width and line type are silent and keep their state.
    w->BaseWriteSou(3);
    w->BaseWritePen(3);
    w->BaseWriteClrv(0x0000FF);
    w->BaseWriteWidthv(0.5);
    w->BaseWriteSenex("dashed", 0, nullptr);
    w->BaseWriteLine(LN(0, 0, 1, 1));
    w->BaseWriteCir(CRCL(PT(0, 0), 1));
    w->BaseWriteFCir(CRCL(PT(0, 0), 1));
    w->BaseWriteMojiSize(2);
    w->BaseWriteMojiSize(2);  // always written in a pattern
    w->BaseWriteSymPatE();
    EXPECT_EQ(w->Attr().Get_sou(), 0xFFFF);
    EXPECT_EQ(w->Attr().Get_ex_color(), 0xFFFFFFu);
    EXPECT_EQ(w->Attr().Get_ex_ltype(), "def");
    w->set_symtbl_flg(0);
    w->BaseWriteSou(3);
    EXPECT_EQ(Done(),
              (std::vector<std::string>{"SYMBS,4,\"記号\"", "BPOINT,0.00000,0.00000", "BRECT,1.00000,2.00000",
                                        "PLINE,0.00000,0.00000,1.00000,1.00000",
                                        "PCIRC,0.00000,0.00000,1.00000", "PPCIRC,0.00000,0.00000,1.00000",
                                        "PMOJISIZE,2.00000", "PMOJISIZE,2.00000", "SYMBE", "SOU,3"}));
}

// Every text and name goes into its field whole or cut, at a character
// boundary and logged, to what a reader takes: the field the reader splits
// off the line is the text as written.
TEST_F(FormatTest, TextsStayWithinTheLineAndTheirField) {
    // 300 bytes of text with a quote and a line break in front, and a
    // double-byte character across the cut.
    std::string text = "a\"b\r\nc";
    while (text.size() < 300) text += "漢";
    const std::string want = std::string("a\x81\x68") + "bc" + text.substr(6, 122);  // 127 bytes
    std::string name = "ab";
    while (name.size() < 300) name += "漢";
    const std::string want_name = name.substr(0, 126);  // the last 漢 would pass 127
    const char* t = text.c_str();
    const char* n = name.c_str();
    const uint16_t pitches[2] = {1, 2};
    struct Case {
        const char* record;
        std::function<int()> call;
        size_t field;
        std::string want;
    } cases[] = {
        {"MOJI", [&] { return w->BaseWriteMoji(PT(1, 1), PT(2, 2), t); }, 5, want},
        {"CMOJI", [&] { return w->BaseWriteCMoji(PT(1, 1), t); }, 3, want},
        {"SETS", [&] { return w->BaseWriteSetS(1, t); }, 2, want},
        {"SYMBS", [&] { return w->BaseWriteSymPatS(1, t); }, 2, want},
        {"SENEX", [&] { return w->BaseWriteSenex(t, 2, pitches); }, 1, want},
        {"ZUMEN", [&] { return w->BaseWriteZumen(n, RECTX(0, 0, 1, 1)); }, 1, want_name},
        {"LAY", [&] { return w->BaseWriteLay(false, 1, n, PT(), 0, 1, 1, PT()); }, 2, want_name},
        {"FONTEX", [&] { return w->BaseWriteFontex(n); }, 1, want_name},
    };
    // An empty text writes nothing, and a text that fits is not logged.
    testing::internal::CaptureStderr();
    EXPECT_EQ(w->BaseWriteMoji(PT(1, 1), PT(2, 2), ""), 1);
    EXPECT_EQ(w->BaseWriteMoji(PT(1, 1), PT(2, 2), want.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    for (const Case& c : cases) ASSERT_EQ(c.call(), 1) << c.record;
    const std::string log = testing::internal::GetCapturedStderr();
    const std::vector<std::string> lines = Done();
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    EXPECT_EQ(lines[0], "MOJI,1.00000,1.00000,2.00000,2.00000,\"" + want + "\"");
    for (size_t i = 1; i < lines.size(); ++i) {
        const Case& c = cases[i - 1];
        SCOPED_TRACE(c.record);
        EXPECT_LE(lines[i].size(), vxr::kMaxLineBytes - 1);  // room left for a pattern prefix
        char fields[vxr::kMaxFields][vxr::kFieldBufBytes];
        vxr::DivLine(lines[i], fields);
        EXPECT_STREQ(fields[0], c.record);
        EXPECT_EQ(fields[c.field], c.want);
        EXPECT_NE(log.find(std::string("VXR102WRITEFILE: ") + c.record + ": a text of 300 bytes is cut to " +
                           std::to_string(c.want.size()) + " bytes"),
                  std::string::npos)
            << log;
    }
}

// A name with a double quote keeps its record's fields, and the change is
// logged; an image path is never changed: one that holds a quote is not
// written at all (code 5).
TEST_F(FormatTest, NamesKeepTheirFieldsAndPathsAreNotChanged) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(w->BaseWriteZumen("A\"3", RECTX(0, 0, 1, 1)), 1);
    ASSERT_EQ(w->BaseWriteLay(false, 1, "L\"01", PT(-20, -10), 0, 2000, 2000, PT()), 1);
    ASSERT_EQ(w->BaseWriteFontex("F\"1"), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::vector<std::string> lines = Done();
    const std::string q = vxr::kFullWidthQuote;
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ZUMEN,A" + q + "3,0.00000,0.00000,1.00000,1.00000",
                         "LAY,1,L" + q + "01,-20.00000,-10.00000,0.0000000000,2000.00000,2000.00000,0.00000,0.00000",
                         "FONTEX,F" + q + "1"}));
    for (const char* record : {"ZUMEN", "LAY", "FONTEX"})
        EXPECT_NE(log.find(std::string("VXR102WRITEFILE: ") + record + ": the name "), std::string::npos)
            << log;

    w = std::make_unique<VxrWrite102Base>();
    w->Clear_Error();
    ASSERT_EQ(w->writeinit(vxrtest::kOutFile), 1);
    w->SetBudget(1 << 30);
    EXPECT_EQ(w->BaseWriteImage("C:\\IMG\\A\"B.BMP", 0, 0, 1, 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(w->Get_Error(nullptr), 5);
}

TEST_F(FormatTest, BudgetAndFirstErrorWins) {
    w->SetBudget(12);                  // "LINE..." does not fit
    EXPECT_EQ(w->BaseWriteSou(1), 1);  // "SOU,1" + CR LF = 7 bytes
    EXPECT_EQ(w->BaseWriteLine(LN(0, 0, 1, 1)), 0);
    EXPECT_EQ(w->Get_Error(nullptr), 8);
    w->Set_Error(9);
    char msg[128];
    EXPECT_EQ(w->Get_Error(msg), 8);
    EXPECT_STREQ(msg, "継続をキャンセルしました。");
    EXPECT_EQ(w->BaseWriteSou(2), 0);
}

}  // namespace
