// The writer's run through VXR102WRITEFILE: the header in each mode, the
// output layers, the result codes with their texts, and the old file kept
// whenever a run fails.
#include <functional>
#include <limits>

#include "drawing/attrmng.h"
#include "writer_test_util.h"

namespace {

using vxrtest::Lines;

class RunTest : public vxrtest::WriterTest {
protected:
    // The layer is set in the current state before the append, so the new line takes it. Each call
    // opens its own block.
    void OneLine(uint8_t layer = 1) {
        const uint16_t b = Block();
        z->GetDEM()->Cur().layer = layer;
        z->GetDEM()->Append(b, LN(10, 10, 20, 20));
    }
    // The bytes that every failing run must leave untouched.
    void OldFile() { root.WriteFile("drives/c/OUT/T.VXR", "OLD\r\n"); }
    // Files in C:\OUT besides T.VXR (a temporary file left behind).
    size_t Leftovers() const {
        size_t n = 0;
        // Folders count too, so after any run 0 means nothing but the output is there.
        for (const auto& e : std::filesystem::directory_iterator(root.DriveC() / "OUT"))
            n += e.path().filename() != "T.VXR";
        return n;
    }
};

TEST_F(RunTest, NullDrawingIsCodeOne) {
    char msg[128] = "x";
    RECTX r;
    MTRX m;
    // The message buffer is optional: a null one still gives code 1.
    EXPECT_EQ(VXR102WRITEFILE(nullptr, 1, r, m, m, nullptr, 2, msg), 1);
    EXPECT_STREQ(msg, "処理に必要な基本情報が取得できませんでした。");
    EXPECT_EQ(VXR102WRITEFILE(nullptr, 1, r, m, m, nullptr, 2, nullptr), 1);
    // A type-1 drawing without a symbol database lacks a part it needs.
    z->sdb.reset();
    EXPECT_EQ(Write(2, msg, 1), 1);
}

// Three head lines, 17 LAY lines at l[3]..l[19] and END make the 21 lines asserted.
TEST_F(RunTest, PlainModeWritesVersion101And17Layers) {
    OneLine();
    char msg[128];
    ASSERT_EQ(Write(2, msg), 0);
    EXPECT_STREQ(msg, "正常に処理しました。");
    const std::vector<std::string> l = Lines(Bytes());
    ASSERT_GE(l.size(), 21u);
    EXPECT_EQ(l[0], "VER,1.01");
    EXPECT_EQ(l[1], "SYSTEM,\"KARVO/PRAVEN\"");
    EXPECT_EQ(l[2], "ZUMEN,,0.00000,0.00000,100.00000,100.00000");
    for (int i = 1; i <= 17; ++i)
        EXPECT_EQ(l[2 + i], "LAY," + std::to_string(i) + ",レイヤー" + std::to_string(i) +
                                ",0.00000,0.00000,0.0000000000,1000.00000,1000.00000,0.00000,0.00000");
    EXPECT_EQ(l.back(), "END");
    // The raw bytes show that the file ends with END and a CR LF.
    EXPECT_EQ(Bytes().substr(Bytes().size() - 5), "END\r\n");
}

// Mode 1 still writes version 1.03, but without its mapping file the layer names are the plain
// ones.
TEST_F(RunTest, ExtensionModeWithoutItsMappingFileWritesPlainLayers) {
    OneLine();
    ASSERT_EQ(Write(1), 0);  // no SXFOUT.DIZ in this root
    const std::vector<std::string> l = Lines(Bytes());
    EXPECT_EQ(l[0], "VER,1.03");
    EXPECT_EQ(l[3].substr(0, 16), "LAY,1,レイヤー1,");
    EXPECT_EQ(vxrtest::Figures(l), (std::vector<std::string>{"SOU,1", "PEN,1", "PCOL,1", "SEN,0",
                                                             "LINE,10.00000,10.00000,20.00000,20.00000"}));
}

// Mapping keys are the drawing layer minus one, and output layers follow key order. Layer 3 (key
// 2, S-TXT) becomes SOU,1 and layer 5 (key 4, S-BGD) becomes SOU,2, even though layer 5 is drawn
// first. Colour, width 0.35 written as 35, and the dashed type with its two pitches come out for
// the first line only. The second line repeats only its changed SOU.
TEST_F(RunTest, ExtensionModeWritesTheMappedLayersAndRecords) {
    Mapping("CADOUT.DIZ",
            "LAYER,2,S-TXT\r\nLAYER,4,S-BGD\r\nCOLOR,0,0,0,255\r\nWIDTH,0,0.35\r\n"
            "LTYPE,0,破線 <dashed>\r\nLTYPEPITCH,0,300,100\r\n");
    OneLine(5);
    OneLine(3);
    ASSERT_EQ(Write(0), 0);
    const std::vector<std::string> l = Lines(Bytes());
    EXPECT_EQ(l[0], "VER,1.03");
    EXPECT_EQ(l[3].substr(0, 12), "LAY,1,S-TXT,");
    EXPECT_EQ(l[4].substr(0, 12), "LAY,2,S-BGD,");
    EXPECT_EQ(
        vxrtest::Figures(l),
        (std::vector<std::string>{"SOU,2", "PEN,1", "PCOL,1", "CLRV,0,0,255", "WIDTHV,35", "SEN,0",
                                  "SENEX,\"dashed\",2,300,100", "LINE,10.00000,10.00000,20.00000,20.00000",
                                  "SOU,1", "LINE,10.00000,10.00000,20.00000,20.00000"}));
}

// b1 and b2 take class layers instead of their drawing layers. b1 reaches class 40 directly from
// its survey entry. b2 has class 0 there, so its attribute 900 is looked up through the manager,
// which gives 41. b3 has no entry, so it keeps layer 1.
TEST_F(RunTest, TypeTwoLayersJoinClassificationLayersInRankOrder) {
    z = ZUMEN::Make(2);
    z->GetDEM()->Cur().page = 1;
    Mapping("CADOUT.DIZ",
            "LAYER,0,L01\r\nLAYER,6,L07\r\nCLASS,40,12,255,0,0,0,K-12\r\nCLASS,41,3,0,255,0,0,K-3\r\n");
    ASSERT_TRUE(AttrMng::Store(900, 41));
    DEM* dem = z->GetDEM();
    const uint16_t b1 = Block(), b2 = Block(), b3 = Block();
    dem->Cur().layer = 7;
    dem->Append(b1, LN(1, 1, 2, 2));
    dem->Append(b2, LN(1, 1, 2, 2));
    dem->Cur().layer = 1;
    dem->Append(b3, LN(1, 1, 2, 2));
    z->GetSHDB()->Survey() = {{b1, 5, 40}, {b2, 900, 0}};  // b2's class through the manager
    VxrWrite102 w(z.get(), 2, rect, out, paper, nullptr, 0);
    // Run reports success as 1, where VXR102WRITEFILE reports it as 0.
    ASSERT_EQ(w.Run(), 1);
    // Keys: 12 (b1), 3 (b2), 10001 (b3), ordered by rank 1, 3, 12.
    EXPECT_EQ(w.Layers(), (std::vector<uint32_t>{10001, 3, 12}));
    const std::vector<std::string> l = Lines(Bytes());
    EXPECT_EQ(l[3].substr(0, 10), "LAY,1,L01,");
    EXPECT_EQ(l[4].substr(0, 10), "LAY,2,K-3,");
    EXPECT_EQ(l[5].substr(0, 11), "LAY,3,K-12,");
}

// The colour and line type of a classification layer, as the writer's own
// operations (extension mode with a mapping table only).
TEST_F(RunTest, ClassificationColourAndLineType) {
    // The colour fields 255,0,0 come back as 0x0000FF, with the first field in the low byte. Class
    // 40's line type 5 comes back without its bracketed tag.
    Mapping("CADOUT.DIZ", "CLASS,40,12,255,0,0,5,K-12\r\nLTYPE,5,点線 <dotted>\r\n");
    VxrWrite102 w(z.get(), 1, rect, out, paper, nullptr, 0);
    ASSERT_EQ(w.init(), 1);
    uint32_t colour = 7;
    SxfCadInfo::LineType t;
    EXPECT_EQ(w.GetBunruiColor(40, &colour), 1);
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(w.GetBunruiLtype(40, &t), 1);
    EXPECT_EQ(t.name, "dotted");  // as SENEX writes it
    EXPECT_EQ(w.GetBunruiColor(41, &colour), 0);
    EXPECT_EQ(colour, 0x0000FFu);  // left as it was
    EXPECT_EQ(w.GetBunruiLtype(0, &t), 0);
    // In plain mode (2) a class that the mapping file knows still answers 0.
    VxrWrite102 plain(z.get(), 1, rect, out, paper, nullptr, 2);
    ASSERT_EQ(plain.init(), 1);
    EXPECT_EQ(plain.GetBunruiColor(40, &colour), 0);
}

TEST_F(RunTest, PlainModeWritesPlainLayersEvenForTypeTwo) {
    z = ZUMEN::Make(2);
    z->GetDEM()->Cur().page = 1;
    OneLine();
    ASSERT_EQ(Write(2, nullptr, 2), 0);
    const std::vector<std::string> l = Lines(Bytes());
    EXPECT_EQ(l[0], "VER,1.01");
    // Layer 17 is l[19], after the three head lines.
    EXPECT_EQ(l[19].substr(0, 18), "LAY,17,レイヤー17,");
}

TEST_F(RunTest, SuccessReplacesTheOldFile) {
    OldFile();
    OneLine();
    ASSERT_EQ(Write(2), 0);
    EXPECT_EQ(Lines(Bytes()).front(), "VER,1.01");
    EXPECT_EQ(Leftovers(), 0u);
}

// Free space below the threshold and a full disk both cancel with code 8. A write that fails gives
// code 9. In every case the old file stays and no temporary file is left.
TEST_F(RunTest, FailuresKeepTheOldFileAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int code;
        const char* text;
    } cases[] = {
        {"under 1000 bytes free", [] { win::SetDriveOverride("C:\\OUT", "free:0"); }, 8,
         "継続をキャンセルしました。"},
        {"a full disk (no free space)",
         [] {
             win::FaultPlan plan;
             plan.disk_full = true;
             win::SetFaultPlan(plan);
         },
         8, "継続をキャンセルしました。"},
        {"a failing write",
         [] {
             win::FaultPlan plan;
             plan.fail_write_after = 0;
             win::SetFaultPlan(plan);
         },
         9, "書き込みに失敗しました。"},
    };
    OneLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OldFile();
        c.arrange();
        char msg[128];
        EXPECT_EQ(Write(2, msg), c.code);
        // Cleared right after the run, so reading the file back and the next case run without the
        // fault.
        win::ClearFaultPlan();
        win::ClearDriveOverrides();
        EXPECT_STREQ(msg, c.text);
        EXPECT_EQ(Bytes(), "OLD\r\n");
        EXPECT_EQ(Leftovers(), 0u);
    }
}

TEST_F(RunTest, RunReportsFailureWhenTheFileCannotBePutInPlace) {
    OneLine();
    OldFile();
    win::FaultPlan plan;
    plan.fail_write_after = 0;
    win::SetFaultPlan(plan);
    VxrWrite102 w(z.get(), 1, rect, out, paper, nullptr, 2);
    // Run gives 0 on failure, and the code stays readable afterwards through Get_Error.
    EXPECT_EQ(w.Run(), 0);
    win::ClearFaultPlan();
    EXPECT_EQ(w.Get_Error(nullptr), 9);
}

TEST_F(RunTest, AnUncreatableFileIsCodeTwo) {
    VXRJKN_WRITE cond;
    cond.path = "C:\\MISSING\\FOLDER\\T.VXR";
    // The saved write conditions point the output into a folder that does not exist, which gives
    // code 2.
    ASSERT_TRUE(cond.Save());
    char msg[128];
    EXPECT_EQ(Write(2, msg), 2);
    EXPECT_STREQ(msg, "ファイルオープンに失敗しました。");
}

// pen[4] serves pen 5, so entries are indexed by number minus one. Numbers up to 256 with an unset
// entry map to themselves, and anything past a table's end gives 0.
TEST_F(RunTest, NumberTablesGiveZeroBeyondTheirEnd) {
    VXRJKN_WRITE cond;
    cond.pen[4] = 9;
    ASSERT_TRUE(cond.Save());
    VxrWrite102 w(z.get(), 1, rect, out, paper, nullptr, 2);
    ASSERT_EQ(w.init(), 1);
    EXPECT_EQ(w.ChgPenNo(0), 0);
    EXPECT_EQ(w.ChgPenNo(5), 9);
    EXPECT_EQ(w.ChgPenNo(256), 256);
    EXPECT_EQ(w.ChgPenNo(257), 0);
    EXPECT_EQ(w.ChgPltNo(65535), 0);
    EXPECT_EQ(w.ChgSymNo(300), 0);
    EXPECT_EQ(w.ChgSlnNo(1), 1);
}

}  // namespace

namespace {

// A figure with a number that is not finite has no decimal form: it is left
// out and counted (the log and VXR102LASTWRITE say how many), never written
// as a figure at the origin; the figures around it are written as ever.
TEST_F(RunTest, FiguresWithNumbersThatAreNotFiniteAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        uint8_t kind;  // of the figure's block
        double zoom;   // of the output matrix
        std::function<void(DEM&, uint16_t)> add;
    } cases[] = {
        {"line", 0, 1, [&](DEM& d, uint16_t b) { d.Append(b, LN(nan, 1, 2, inf)); }},
        {"circle", 2, 1, [&](DEM& d, uint16_t b) { d.AppendCrcl(b, CRCL(PT(1, 1), inf)); }},
        {"polyline", 4, 1,
         [&](DEM& d, uint16_t b) {
             POLY p(3);
             p.Add(PT(1, 1)), p.Add(PT(2, -inf)), p.Add(PT(3, 1));
             d.AppendPolyline(b, p);
         }},
        {"text", 5, 1,
         [&](DEM& d, uint16_t b) {
             const uint32_t n = d.AppendStr(b, PT(1, 1), "AB");
             d.Block(b)->elems[n].EditStr().Hight(nan);
         }},
        // Finite as stored, past the range of a double on its way out.
        {"mapped", 0, 10, [&](DEM& d, uint16_t b) { d.Append(b, LN(1e308, 1, 2, 2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        DEM& dem = *z->GetDEM();
        dem.Cur().page = 1;
        c.add(dem, Block(c.kind));
        // A finite line in its own block shows that the figures around a left-out one are still
        // written.
        dem.Append(Block(), LN(0.5, 0.5, 0.6, 0.6));
        out = MTRX();
        out.Zoom(c.zoom);
        // The count of left-out figures is checked in the captured log as well as through
        // VXR102LASTWRITE.
        testing::internal::CaptureStderr();
        ASSERT_EQ(Write(2), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string line =
            c.zoom == 1 ? "LINE,0.50000,0.50000,0.60000,0.60000" : "LINE,5.00000,5.00000,6.00000,6.00000";
        EXPECT_EQ(vxrtest::Figures(Lines(Bytes())),
                  (std::vector<std::string>{"SOU,1", "PEN,1", "PCOL,1", "SEN,0", line}));
        VXR102WRITECOUNTS counts;
        VXR102LASTWRITE(&counts);
        EXPECT_EQ(counts.left_out_figures, 1u);
        EXPECT_NE(log.find("VXR102WRITEFILE: 1 figures are left out: a coordinate or size of theirs is not a "
                           "finite number"),
                  std::string::npos)
            << log;
    }
}

// A finite number too wide for its line (1e300 takes 306 digits) fails the
// run with the figure code, the log names the figure, and the file that was
// there stays.
TEST_F(RunTest, ANumberTooWideForItsLineFailsNamingTheFigure) {
    // With clipping off, the far-off line reaches the record writer instead of being cut at the
    // rectangle.
    SetClip(false);
    OldFile();
    DEM& dem = *z->GetDEM();
    dem.Append(Block(), LN(5, 5, 6, 6));
    const uint16_t b = Block();
    dem.Append(b, LN(1, 1, 2, 2));
    dem.Append(b, LN(1e300, 1, 2, 2));
    char msg[128] = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write(2, msg), 5);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(msg, "図形情報の書き込みに失敗しました。");
    // The log names the record kind, the element, its block and the figure code.
    EXPECT_NE(log.find("VXR102WRITEFILE: the LINE record of element 1 of block 2 (code 10) takes"),
              std::string::npos)
        << log;
    EXPECT_EQ(Bytes(), "OLD\r\n");
    EXPECT_EQ(Leftovers(), 0u);
}

}  // namespace
