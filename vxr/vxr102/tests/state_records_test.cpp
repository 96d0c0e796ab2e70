// State records: their effect on the reader's attributes and on the element
// store's current attributes, in plain and extension mode, including numbers
// far outside the format's ranges.
#include "reader_test_util.h"

namespace {

using vxrtest::ReaderTest;
using vxrtest::Vxr;

class StateTest : public ReaderTest {
protected:
    // A mapping file in host folder 13 for the extension records.
    void WriteMapping(const char* name = "CADIN.DIZ") {
        root.WriteFile(std::string("drives/c/KARVO/SYSTEM/CADDATA/") + name,
                       "# test mapping\r\n"
                       "LAYER,4,A-SYMB\r\n"
                       "COLOR,9,255,0,0\r\n"
                       "WIDTH,6,0.35\r\n"
                       "LTYPE,3,破線 <dashed>\r\n"
                       "LTYPE,1,実線 <continuous>\r\n"
                       "FONT,18,ＭＳ 明朝\r\n"
                       "LTYPEREAL,0\r\n");
    }
    const DEMATTR& Cur() const { return z->GetDEM()->Cur(); }
};

TEST_F(StateTest, SouFoldsLayersByArithmetic) {
    struct Case {
        const char* line;
        int layer;
        bool skip;
    } cases[] = {
        {"SOU,3", 3, false},  {"SOU,20", 4, false}, {"SOU,33", 1, false},          {"SOU,16", 16, false},
        {"SOU,17", 1, false}, {"SOU,-3", 1, false}, {"SOU,2147483647", 15, false}, {"SOU,0", 1, true},
        {"SOU,x", 1, true},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        VxrRead102& r = RunReader(Vxr({c.line}));
        EXPECT_EQ(Cur().layer, c.layer) << c.line;
        EXPECT_EQ(r.FigureSkip(), c.skip) << c.line;
    }
}

TEST_F(StateTest, LayerZeroSkipsFiguresUntilTheNextLayer) {
    RunReader(Vxr({"SOU,0", "LINE,0,0,1,1", "CIR,0,0,1", "SOU,3", "LINE,0,0,2,2"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->attr.layer, 3);
}

TEST_F(StateTest, AuxiliaryLayerInPlainMode) {
    RunReader(Vxr({"LAY,1,HOJOSO-1,0,0,0,1,1,0,0", "SOU,1", "LINE,0,0,1,1", "SOU,2", "LINE,0,0,1,1", "SOU,19",
                   "LINE,0,0,1,1"}),
              1, 2);
    EXPECT_TRUE(reader->AuxLayer());
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]->attr.layer, 17);
    EXPECT_EQ(e[1]->attr.layer, 1);
    EXPECT_EQ(e[2]->attr.layer, 2);
    z = ZUMEN::Make(1);
    RunReader(Vxr({"LAY,1,HOJOSO-1,0,0,0,1,1,0,0", "SOU,1"}), 1, 0);  // only with mode 2
    EXPECT_FALSE(reader->AuxLayer());
    EXPECT_EQ(Cur().layer, 1);
}

TEST_F(StateTest, PenGivesColourAndWidth) {
    struct Case {
        const char* line;
        int color, width;
    } cases[] = {
        {"PEN,40", 7, 7}, {"PEN,9", 8, 0}, {"PEN,1", 0, 0}, {"PEN,256", 31, 7},
        {"PEN,0", 5, 5}, {"PEN,99999", 5, 5}, {"PEN,-1", 5, 5}, {"PEN,257", 5, 5},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().color = 5;  // what an unchanged pen leaves
        RunReader(Vxr({"PEN,6", c.line}));
        EXPECT_EQ(Cur().color, c.color) << c.line;
        EXPECT_EQ(Cur().color2, c.color) << c.line;
        EXPECT_EQ(Cur().width, c.width) << c.line;
    }
    VXRJKN_READ cond;
    cond.pen[39] = 0;  // pen 40 has no mapping
    cond.pen[8] = 41;
    ASSERT_TRUE(cond.Save());
    z = ZUMEN::Make(1);
    RunReader(Vxr({"PEN,6", "PEN,40"}));
    EXPECT_EQ(Cur().color, 5);
    RunReader(Vxr({"PEN,9"}));
    EXPECT_EQ(Cur().color, 8);
    EXPECT_EQ(Cur().width, 0);
}

TEST_F(StateTest, SenSetsLineTypesAgainstThePainterPitches) {
    // The painter's pitches: type 3 (3,1), type 5 (10,1.5,2), type 7 (10,1,1).
    struct Case {
        const char* line;
        int elem_type, reader_type;
        double p0, p1;
    } cases[] = {
        {"SEN,0", 0, 0, 0, 0},         {"SEN,1,4,2", 1, 1, 4, 2},     {"SEN,1,0,2", 1, 1, 2, 1},
        {"SEN,2,3,1", 3, 2, 3, 1},     {"SEN,2,3,2", 2, 2, 3, 2},     {"SEN,3,10,1.5,2", 5, 4, 10, 1.5},
        {"SEN,3,7,1.5,2", 4, 4, 7, 1.5}, {"SEN,4,10,1,1", 7, 6, 10, 1}, {"SEN,4,9,1,1", 6, 6, 9, 1},
        {"SEN,5", 1, 0, 0, 0},         {"SEN,999999999999", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        VxrRead102& r = RunReader(Vxr({c.line}));
        EXPECT_EQ(Cur().lntype, c.elem_type) << c.line;
        EXPECT_EQ(r.Attr().Get_lntype(), c.reader_type) << c.line;
        if (c.reader_type != 0) {
            EXPECT_EQ(r.Attr().Get_pit(c.reader_type, 0), c.p0) << c.line;
            EXPECT_EQ(r.Attr().Get_pit(c.reader_type, 1), c.p1) << c.line;
        }
    }
    z = ZUMEN::Make(1);
    VxrRead102& r = RunReader(Vxr({"SEN,2,3,1", "SEN,-3"}));
    EXPECT_EQ(r.Attr().Get_slnno(), -3);
    EXPECT_EQ(Cur().lntype, 3);  // a special line leaves the line type alone
}

TEST_F(StateTest, TerminatorTextMarkAndSymbolValues) {
    VxrRead102& r = RunReader(Vxr({"YSIZE,2.9", "YKIND,4", "YPOS,3", "MOJISIZE,3.5", "MOJIANG,1.5707963267",
                                   "CMOJISIZE,6", "CMOJIANG,0.5", "PMK,7", "PMSIZE,2.5", "SYMBSIZE,4",
                                   "SYMBANG,0.25"}));
    const VxrRead102BaseAttr& a = r.Attr();
    EXPECT_EQ(a.Get_ysize(), 2);
    EXPECT_EQ(a.Get_ykind(), 4);
    EXPECT_EQ(a.Get_ypos(), 3);
    EXPECT_EQ(a.Get_mojisize(), 3.5);
    EXPECT_EQ(a.Get_mojiangle(), 1.5707963267);
    EXPECT_EQ(a.Get_cmojisize(), 6);
    EXPECT_EQ(a.Get_cmojiangle(), 0.5);
    EXPECT_EQ(a.Get_pmk(), 7);
    EXPECT_EQ(a.Get_pmsize(), 2.5);
    EXPECT_EQ(a.Get_symbsize(), 4);
    EXPECT_EQ(a.Get_symbangle(), 0.25);

    VxrRead102& d = RunReader(Vxr({"LINE,0,0,1,1"}));
    EXPECT_EQ(d.Attr().Get_ykind(), 3);  // defaults
    EXPECT_EQ(d.Attr().Get_ypos(), 2);
    EXPECT_EQ(d.Attr().Get_ysize(), 1);
    EXPECT_EQ(d.Attr().Get_mojisize(), 1.2);
    EXPECT_EQ(d.Attr().Get_pmk(), 3);
    EXPECT_EQ(d.Attr().Get_ex_fonpos(), 1);

    for (auto [line, size] : {std::pair{"YSIZE,-4", 0.0}, {"YSIZE,1e9", 1.0}, {"YSIZE,99999", 65535.0}}) {
        VxrRead102& y = RunReader(Vxr({line}));
        EXPECT_EQ(y.Attr().Get_ysize(), size) << line;
    }
}

TEST_F(StateTest, FontThroughTheFontTable) {
    struct Case {
        const char* line;
        int low;
    } cases[] = {{"FONT,3", 3}, {"FONT,0", 0}, {"FONT,9", 0}, {"FONT,-1", 0}, {"FONT,6", 5}, {"FONT,7", 7}};
    VXRJKN_READ cond;
    cond.font[6] = 12;  // above 7: no change
    ASSERT_TRUE(cond.Save());
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        z->GetDEM()->CurStr().Font(0x12);
        RunReader(Vxr({"FONT,5", c.line}));
        EXPECT_EQ(z->GetDEM()->CurStr().Font() & 0x0F, c.low) << c.line;
        EXPECT_EQ(z->GetDEM()->CurStr().Font() & 0xF0, 0x10) << c.line;  // italic bits stay
    }
}

TEST_F(StateTest, ExtensionRecordsWithAMapping) {
    WriteMapping();
    VxrRead102& r = RunReader(Vxr({"VER,1.03", "LAY,1,A-SYMB,0,0,0,1,1,0,0", "SOU,1", "PEN,40", "CLRV,255,0,0",
                                   "WIDTHV,35", "SENEX,\"dashed\",2,300,100", "FONTEX,ＭＳ 明朝",
                                   "MOJISIZEHI,0.80", "FONTFLAG,B1I1U0", "MOJIPNT,5", "FONT,3", "SEN,2,3,1"}),
                              1, 0);
    ASSERT_TRUE(r.ExtensionMode());
    EXPECT_EQ(Cur().layer, 5);   // mapping index 4 + 1
    EXPECT_EQ(Cur().color, 9);   // CLRV, PEN ignored
    EXPECT_EQ(Cur().width, 6);
    EXPECT_EQ(Cur().lntype, 3);  // SENEX; SEN is ignored in extension mode
    EXPECT_EQ(z->GetDEM()->CurStr().Font() & 0x0F, 18 & 0x0F);
    const VxrRead102BaseAttr& a = r.Attr();
    EXPECT_EQ(a.Get_ex_lntype(), 2);
    EXPECT_DOUBLE_EQ(a.Get_ex_pit(0), 3.0);
    EXPECT_DOUBLE_EQ(a.Get_ex_pit(1), 1.0);
    EXPECT_EQ(a.Get_ex_mojiwidth(), 0.8);
    EXPECT_EQ(a.Get_ex_fontbold(), 1);
    EXPECT_EQ(a.Get_ex_fontitalic(), 1);
    EXPECT_EQ(a.Get_ex_fontunder(), 0);
    EXPECT_EQ(a.Get_ex_fonpos(), 5);

    VxrRead102& s = RunReader(Vxr({"VER,1.03", "FONTFLAG,B1I1", "SENEX,\"\",0"}), 1, 0);
    EXPECT_EQ(s.Attr().Get_ex_fontbold(), 0);  // not six characters
    EXPECT_EQ(Cur().lntype, 1);               // empty name is "continuous"
}

TEST_F(StateTest, ExtensionRecordsNeedVersionModeAndMapping) {
    WriteMapping();
    struct Case {
        const char* ver;
        int mode;
        bool ext;
    } cases[] = {{"VER,1.03", 0, true}, {"VER,1.03", 1, true}, {"VER,1.03", 2, false}, {"VER,1.02", 0, false},
                 {"VER,1.01", 0, false}, {"SYSTEM,\"X\"", 0, false}};
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        VxrRead102& r = RunReader(Vxr({c.ver, "FONTFLAG,B1I0U0", "MOJIPNT,9"}), 1, c.mode);
        EXPECT_EQ(r.ExtensionMode(), c.ext) << c.ver << " mode " << c.mode;
        EXPECT_EQ(r.Attr().Get_ex_fontbold(), c.ext ? 1 : 0);
        EXPECT_EQ(r.Attr().Get_ex_fonpos(), c.ext ? 9 : 1);
    }
    // Mode 1 looks for SXFIN.DIZ, which is missing: without a mapping PEN applies
    // and CLRV does nothing, while extension mode still follows VER.
    VxrRead102& r = RunReader(Vxr({"VER,1.03", "PEN,9", "CLRV,255,0,0"}), 1, 1);
    EXPECT_TRUE(r.ExtensionMode());
    EXPECT_EQ(Cur().color, 8);
}

// A colour or width the mapping table lacks takes the table's nearest entry
// (by the distance in red, green and blue; the first of equally near entries
// in the file), never the colour or width of the figure before it.
TEST_F(StateTest, ColoursAndWidthsTheTableLacksTakeItsNearest) {
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/CADIN.DIZ",
                   "COLOR,1,255,0,0\r\n"
                   "COLOR,2,0,255,0\r\n"
                   "COLOR,3,0,0,255\r\n"
                   "COLOR,13,130,128,128\r\n"  // before 12: the first of two equally near
                   "COLOR,12,128,128,128\r\n"
                   "WIDTH,0,0.13\r\nWIDTH,3,0.35\r\nWIDTH,4,0.5\r\nWIDTH,5,0.7\r\n");
    struct Case {
        const char* first;   // state of the line before
        const char* second;  // state of the line in question
        int colour, width;   // of the second line
        size_t near_colours, near_widths;
    } cases[] = {
        {"CLRV,0,255,0", "CLRV,250,4,4", 1, 0, 1, 0},       // after a green line, red
        {"CLRV,255,0,0", "CLRV,4,250,4", 2, 0, 1, 0},       // after a red line, green
        {"CLRV,0,255,0", "CLRV,51,51,51", 12, 0, 1, 0},     // grey
        {"CLRV,0,255,0", "CLRV,129,128,128", 13, 0, 1, 0},  // one off each of 13 and 12
        {"CLRV,0,255,0", "CLRV,0,0,255", 3, 0, 0, 0},       // in the table
        {"WIDTHV,70", "WIDTHV,53", 0, 4, 0, 1},             // 0.53: 0.5
        {"WIDTHV,13", "WIDTHV,65", 0, 5, 0, 1},             // 0.65: 0.7
        {"WIDTHV,70", "WIDTHV,40", 0, 3, 0, 1},             // 0.4: 0.35
        {"WIDTHV,70", "WIDTHV,500", 0, 5, 0, 1},            // past the widest
        {"WIDTHV,70", "WIDTHV,35", 0, 3, 0, 0},             // in the table
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        VxrRead102& r = RunReader(Vxr({"VER,1.03", "SOU,1", c.first, "LINE,0,0,10,0", c.second,
                                       "LINE,0,10,10,10", "LINE,0,20,10,20", "CIR,5,5,1"}),
                                  1, 0);
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 4u) << c.second;
        for (size_t i = 1; i < e.size(); ++i) {
            EXPECT_EQ(e[i]->attr.color, c.colour) << c.second;
            EXPECT_EQ(e[i]->attr.color2, c.colour) << c.second;
            EXPECT_EQ(e[i]->attr.width, c.width) << c.second;
        }
        // Each of the three figures after it is counted.
        EXPECT_EQ(r.NearestColourFigures(), 3 * c.near_colours) << c.second;
        EXPECT_EQ(r.NearestWidthFigures(), 3 * c.near_widths) << c.second;
    }
}

// The figures drawn in a nearest colour or width are logged once per read and
// reported by VXR102LASTREAD; a figure in both counts once in each; a colour
// the table has ends the count.
TEST_F(StateTest, NearestColoursAndWidthsAreLoggedOncePerRead) {
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/CADIN.DIZ",
                   "COLOR,1,255,0,0\r\nCOLOR,2,0,255,0\r\nWIDTH,3,0.35\r\nWIDTH,5,0.7\r\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        ReadExport(Vxr({"VER,1.03", "SOU,1", "CLRV,255,127,0", "WIDTHV,53", "LINE,0,0,1,0", "POLYS", "0,0",
                        "1,1", "POLYE", "CLRV,255,0,0", "LINE,0,0,1,0", "WIDTHV,35", "LINE,0,0,1,0", "END"}),
                   1, 0),
        0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        log,
        "VXR102READFILE: 2 figures take the nearest colour of the mapping table and 3 its nearest width: "
        "the table lacks the colour or width their CLRV or WIDTHV gives\n");
    VXR102READCOUNTS counts;
    VXR102LASTREAD(&counts);
    EXPECT_EQ(counts.nearest_colour_figures, 2u);
    EXPECT_EQ(counts.nearest_width_figures, 3u);

    // Colours and widths the table has: nothing is logged or counted.
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        ReadExport(Vxr({"VER,1.03", "SOU,1", "CLRV,0,255,0", "WIDTHV,70", "LINE,0,0,1,0", "END"}), 1, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    VXR102LASTREAD(&counts);
    EXPECT_EQ(counts.nearest_colour_figures + counts.nearest_width_figures, 0u);
}

}  // namespace
