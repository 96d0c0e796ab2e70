// Page set-up: paper names and areas from ZUMEN, the page matrix from LAY
// (fixed at once, deferred, per drawing type) and where elements land.
#include "reader_test_util.h"

namespace {

using vxrtest::ReaderTest;
using vxrtest::Vxr;

// The paper name comes from the width and height fields: a known size is named, 1189.05 by 841
// still reads as A0, and any other size is written as "123.0x45.0". The area keeps the fields as
// given even when no paper matches; "abc" reads as 0 and the name stays the preset A3.
TEST_F(ReaderTest, ZumenSetsPaperAreaAndName) {
    struct Case {
        const char* line;
        const char* name;
        RECTX area;
    } cases[] = {
        {"ZUMEN,,0,0,420,297", "A3", {0, 0, 420, 297}},
        {"ZUMEN,,0,0,210,297", "A4P", {0, 0, 210, 297}},
        {"ZUMEN,X,0,0,1189.05,841", "A0", {0, 0, 1189.05, 841}},
        {"ZUMEN,,10,20,123,45", "123.0x45.0", {10, 20, 123, 45}},
        {"ZUMEN,,0,0,-5,abc", "A3", {0, 0, -5, 0}},  // no paper of that size: the name stays
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        RunReader(Vxr({c.line}));
        EXPECT_EQ(z->GetXPSW()->PaperName(), c.name) << c.line;
        RECTX a = z->GetXPSW()->GetPAreaMax();
        EXPECT_EQ(a.x1, c.area.x1);
        EXPECT_EQ(a.y1, c.area.y1);
        EXPECT_EQ(a.x2, c.area.x2);
        EXPECT_EQ(a.y2, c.area.y2);
    }
}

// keep_paper on a type 2 drawing replaces the file's A3 with the host paper A4, giving an area of
// 297 by 210.
TEST_F(ReaderTest, KeepPaperTakesTheHostPaperForTypeTwo) {
    VXRJKN_READ cond;
    cond.keep_paper = true;
    ASSERT_TRUE(cond.Save());
    z = ZUMEN::Make(2);
    paper.name = "A4";
    RunReader(Vxr({"ZUMEN,,0,0,420,297"}), 2);
    EXPECT_EQ(z->GetXPSW()->GetPAreaMax().x2, 297);
    EXPECT_EQ(z->GetXPSW()->GetPAreaMax().y2, 210);

    z = ZUMEN::Make(2);
    z->GetXPSW()->SetPAreaMax(RECTX(0, 0, 100, 100));
    // A size outside 10 to 10000 leaves the area that was set before, 100 wide.
    paper.name = "5.0x5.0";  // outside 10-10000: left alone
    RunReader(Vxr({"ZUMEN,,0,0,420,297"}), 2);
    EXPECT_EQ(z->GetXPSW()->GetPAreaMax().x2, 100);
}

// The first LAY has equal scales, so it fixes the page matrix at once and the second LAY changes
// nothing. One page area (a five-point closed polygon) and one division block on page 1, area 1,
// are registered.
TEST_F(ReaderTest, EqualScaleLayFixesThePageAtOnce) {
    RunReader(Vxr({"ZUMEN,,0,0,420,297", "LAY,1,L1,0,0,0,500,500,0,0", "LAY,2,L2,5,5,1,250,250,0,0",
                   "LINE,2,4,6,8"}));
    const DEM* dem = z->GetDEM();
    ASSERT_EQ(dem->MtrxCount(), 1u);  // the second LAY changes nothing
    EXPECT_EQ(reader->MtrxNo(), 1);
    ASSERT_EQ(z->GetXPSW()->Areas().size(), 1u);
    EXPECT_EQ(z->GetXPSW()->Areas()[0].poly.size(), 5u);
    ASSERT_EQ(z->GetSDB()->DivBlocks().size(), 1u);
    EXPECT_EQ(z->GetSDB()->DivBlocks()[0].page, 1);
    EXPECT_EQ(z->GetSDB()->DivBlocks()[0].area, 1);
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    // Paper millimetres to drawing: axes swapped, halved (scale 1:500 over 1000).
    EXPECT_DOUBLE_EQ(e[0]->pts[0].x, 2);
    EXPECT_DOUBLE_EQ(e[0]->pts[0].y, 1);
    EXPECT_DOUBLE_EQ(e[0]->pts[1].x, 4);
    EXPECT_DOUBLE_EQ(e[0]->pts[1].y, 3);
    EXPECT_EQ(e[0]->attr.mtrx, 1);
    EXPECT_EQ(e[0]->attr.page, 1);
}

// Without an equal-scale LAY the matrix is chosen after the LAY records. When both an unequal and
// a scale-1 layer are present, the offsets 10,20 come back swapped as (20,10). Either kind alone
// gives identity.
TEST_F(ReaderTest, DeferredPageMatrixChoice) {
    struct Case {
        std::vector<std::string> lays;
        PT expect;  // where the file point (0, 0) lands
    } cases[] = {
        {{"LAY,1,A,10,20,0,1,1,0,0"}, {0, 0}},                                // scale 1 only: identity
        {{"LAY,1,A,10,20,0,500,250,0,0", "LAY,2,B,10,20,0,1,1,0,0"}, {20, 10}},  // unequal + scale 1
        {{"LAY,1,A,10,20,0,500,250,0,0"}, {0, 0}},                            // unequal only: identity
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        std::vector<std::string> lines = c.lays;
        lines.push_back("LINE,0,0,1,0");
        RunReader(Vxr(lines));
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_NEAR(e[0]->pts[0].x, c.expect.x, 1e-9) << c.lays[0];
        EXPECT_NEAR(e[0]->pts[0].y, c.expect.y, 1e-9) << c.lays[0];
        EXPECT_EQ(z->GetDEM()->MtrxCount(), 1u);  // type 1 registers the chosen matrix
        EXPECT_TRUE(z->GetXPSW()->HasPageMtrx());
    }
    z = ZUMEN::Make(1);
    // With no LAY nothing is registered, and elements carry matrix number 0.
    RunReader(Vxr({"LINE,0,0,1,0"}));  // no LAY: identity, matrix number 0
    EXPECT_EQ(z->GetDEM()->MtrxCount(), 0u);
    EXPECT_EQ(Elements()[0]->attr.mtrx, 0);
}

TEST_F(ReaderTest, TypeTwoAndPaperAreaTypes) {
    z = ZUMEN::Make(2);
    // Type 2 registers no matrix and no paper areas; it only sets the page.
    RunReader(Vxr({"LAY,1,A,0,0,0,500,500,0,0", "LINE,2,4,6,8"}), 2);
    EXPECT_EQ(z->GetDEM()->MtrxCount(), 0u);  // type 2 sets the page only
    EXPECT_TRUE(z->GetXPSW()->Areas().empty());
    EXPECT_DOUBLE_EQ(Elements()[0]->pts[0].x, 2);

    // Types 4 and 8 take coordinates as they stand and flag every block as paper.
    for (unsigned short type : {4, 8}) {
        z = ZUMEN::Make(1);
        RunReader(Vxr({"LAY,1,A,0,0,0,500,500,0,0", "LINE,2,4,6,8", "CIR,1,1,1"}), type);
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0]->pts[0].x, 2);  // taken as it stands
        EXPECT_EQ(e[0]->pts[0].y, 4);
        for (uint16_t b = 1; b <= z->GetDEM()->BlockCount(); ++b)
            EXPECT_EQ(z->GetDEM()->GetBlkFlag(b), BLKFLAG_PAPER) << "type " << type;
    }
}

}  // namespace
