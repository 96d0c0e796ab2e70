// The colours of pens that the draft has no colour entry for (a draft made
// from a DXF file holds the DXF colour numbers as pens and no colour table):
// pen n is written as DXF colour n, pen 256 as its layer's colour, and a pen
// of no known colour is logged.
#include "vxrout_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(VxrOutDraft, PensWithoutAColourEntryWriteTheirDxfColours) {
    const lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    DEF_LAYER_EX(cb_, 2, "LAYER002", 5, 1, 0, t);   // blue
    DEF_LAYER_EX(cb_, 3, "LAYER003", 30, 1, 0, t);  // DXF 30: 255, 127, 0
    DEF_LAYER_EX(cb_, 4, "LAYER004", 0, 1, 0, t);   // no colour
    // Pens 3, 7 and 12 have no colour entry (the draft holds 1 and 2 only);
    // pen 1 keeps its own (blue).
    const int32_t green = PutLine(Line(3, 0), 0, 0, 1, 0);
    const int32_t white = PutLine(Line(7, 0), 0, 1, 1, 1);
    const int32_t dark_red = PutLine(Line(12, 0), 0, 2, 1, 2);
    const int32_t own = PutLine(Line(1, 0), 0, 3, 1, 3);
    const int32_t by_layer2 = PutLine(Line(256, 0), 0, 4, 1, 4, 2);
    const int32_t by_layer3 = PutLine(Line(256, 0), 0, 5, 1, 5, 3);
    const int32_t by_layer2_again = PutLine(Line(256, 0), 0, 6, 1, 6, 2);
    const int32_t none = PutLine(Line(256, 0), 0, 7, 1, 7, 4);
    const int32_t past = PutLine(Line(300, 0), 0, 8, 1, 8);
    const Lines lines =
        Groups({green, white, dark_red, own, by_layer2, by_layer3, by_layer2_again, none, past});
    EXPECT_EQ(Starting(lines, "PEN,"), (Lines{"PEN,3", "PEN,7", "PEN,12", "PEN,1", "PEN,256", "PEN,256",
                                              "PEN,256", "PEN,256", "PEN,300"}));
    EXPECT_EQ(Starting(lines, "CLRV,"), (Lines{"CLRV,0,255,0", "CLRV,255,255,255", "CLRV,204,0,0",
                                               "CLRV,0,0,255", "CLRV,255,127,0", "CLRV,0,0,255"}));
    // Each CLRV stands before its figure; the figures of a pen of no known
    // colour are counted and told.
    VXROUT_COLOURS_LOG();
    const std::string log = Log();
    EXPECT_NE(log.find("VXR: pens in their DXF colours: 3,7,12,256\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("VXR: 2 x figure without a colour (pens 256,300)\r\n"), std::string::npos) << log;
}

// A paint colour the draft has no entry for is its DXF colour too; one it
// has keeps its own.
TEST_F(VxrOutDraft, PaintColoursWithoutAnEntryWriteTheirDxfColours) {
    ASSERT_TRUE(DB_PUT_FILLCLRINFO(cb_, 9, {1, 2, 3, 0}));
    fill_dat b{};
    b.bound_kind = 4;
    b.circle = {0, 0, 1};
    const int32_t blue = Put(fill_rec{PKD_FILL, 1, 1, 0, ATT_FACE(cb_, 5, 1)}, &b, sizeof b);
    const int32_t own = Put(fill_rec{PKD_FILL, 1, 1, 0, ATT_FACE(cb_, 9, 1)}, &b, sizeof b);
    const Lines lines = Groups({blue, own});
    EXPECT_EQ(Starting(lines, "PCOL"), (Lines{"PCOL,5", "PCOL,9"}));
    EXPECT_EQ(Starting(lines, "CLRV"), (Lines{"CLRV,0,0,255", "CLRV,1,2,3"}));
    VXROUT_COLOURS_LOG();
    EXPECT_NE(Log().find("VXR: paint colours in their DXF colours: 5\r\n"), std::string::npos) << Log();
}

}  // namespace
