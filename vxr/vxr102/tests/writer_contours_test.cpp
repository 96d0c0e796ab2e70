// The writer's contour lines: whole blocks in plain and extension mode, the
// pieces inside the output rectangle (0,0)-(100,100), and what is left out.
#include <algorithm>

#include "writer_test_util.h"

namespace {

using Strings = std::vector<std::string>;

// This fixture adds contour lines to the drawing and reads back the writer's contour records.
class ContoursTest : public vxrtest::WriterTest {
protected:
    // Unless given, the height is 12.5 and both directions are 0. The contour is appended to
    // Block(4).
    void Contour(std::initializer_list<PT> pts, bool closed, double height = 12.5, double sdir = 0,
                 double edir = 0) {
        CONTLINE c;
        for (const PT& p : pts) c.Add(p);
        c.closed = closed;
        c.height = height;
        c.sdir = sdir;
        c.edir = edir;
        z->GetDEM()->Append(Block(4), c);
    }
    // The records from the first contour record on.
    Strings Blocks(int mode = 2) {
        const Strings f = WrittenFigures(mode);
        // The lambda finds the first CONTAS line or the first line starting with SETS; rfind at
        // position 0 acts as a prefix test. If neither is found, the result is empty.
        auto it = std::find_if(f.begin(), f.end(),
                               [](const std::string& l) { return l == "CONTAS" || l.rfind("SETS", 0) == 0; });
        return Strings(it, f.end());
    }
};

// Each record holds x, y, a direction and two equal lengths. A corner's direction lies halfway
// between its incoming and outgoing sides; for example, at (20,10) it lies between 0 and π/2,
// giving 0.7853981634. The lengths are a third of the side 10, that is 3.33333. The closing record
// repeats the first point with zero lengths.
const Strings kSquare = {
    "10.00000,10.00000,5.4977871438,3.33333,3.33333", "20.00000,10.00000,0.7853981634,3.33333,3.33333",
    "20.00000,20.00000,2.3561944902,3.33333,3.33333", "10.00000,20.00000,3.9269908170,3.33333,3.33333",
    "10.00000,10.00000,5.4977871438,0.00000,0.00000"};

// Mode 2 writes the bare block. Mode 1 wraps the same records in SETS and SETE and adds CONTAH
// with the height 12.50.
TEST_F(ContoursTest, ClosedContourInsideIsOneBlockInEitherMode) {
    Contour({PT(10, 10), PT(20, 10), PT(20, 20), PT(10, 20)}, true);
    Strings plain = {"CONTAS"};
    plain.insert(plain.end(), kSquare.begin(), kSquare.end());
    plain.push_back("CONTAE");
    EXPECT_EQ(Blocks(2), plain);
    Strings ext = {"SETS,0,\"等高線\"", "CONTAH,12.50", "CONTAS"};
    ext.insert(ext.end(), kSquare.begin(), kSquare.end());
    ext.push_back("CONTAE");
    ext.push_back("SETE");
    EXPECT_EQ(Blocks(1), ext);
}

TEST_F(ContoursTest, OpenContourInAndOutKeepsWhatLiesInside) {
    // Clipping at y=0 and y=100 replaces the ends (50,−10) and (50,150) with (50,0) and (50,100).
    // Every point takes the line's direction π/2 rather than the given 1.0 and 2.0, and 16.66667
    // is a third of each clipped stretch, which is 50 long.
    Contour({PT(50, -10), PT(50, 50), PT(50, 150)}, false, 0, 1.0, 2.0);
    EXPECT_EQ(Blocks(), (Strings{"CONTAS", "50.00000,0.00000,1.5707963268,16.66667,16.66667",
                                 "50.00000,50.00000,1.5707963268,16.66667,16.66667",
                                 "50.00000,100.00000,1.5707963268,16.66667,16.66667", "CONTAE"}));
}

TEST_F(ContoursTest, StretchesOutsideOrWithoutLengthAreDropped) {
    struct Case {
        const char* name;
        std::vector<PT> pts;
        bool closed;
        size_t blocks;
    };
    // The triangle's corner (100,50) lies on the edge x=100, and this case expects no block. A
    // single point or a line wholly outside also gives none. An open line running from outside to
    // inside, and a closed contour crossing the edge twice, each give one block.
    const Case cases[] = {
        {"one point", {PT(50, 50)}, false, 0},
        {"wholly outside", {PT(150, 150), PT(160, 150)}, false, 0},
        // A closed contour touching the edge at one corner: one crossing.
        {"closed, one crossing", {PT(90, 50), PT(100, 50), PT(90, 60)}, true, 0},
        {"open, out and in", {PT(150, 50), PT(50, 50)}, false, 1},
        {"closed, across the edge", {PT(90, 40), PT(110, 40), PT(110, 60), PT(90, 60)}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z = ZUMEN::Make(1);
        // The writer leaves out elements on other pages, so the fresh drawing's current page is
        // set to 1 before the contour is appended.
        z->GetDEM()->Cur().page = 1;
        CONTLINE line;
        for (const PT& p : c.pts) line.Add(p);
        line.closed = c.closed;
        z->GetDEM()->Append(Block(4), line);
        const Strings f = Blocks();
        // Blocks are counted by their CONTAS opening records.
        EXPECT_EQ(static_cast<size_t>(std::count(f.begin(), f.end(), "CONTAS")), c.blocks);
    }
}

// The closed rectangle crosses x=100 on its bottom and top sides. Only the part left of the edge
// is kept, and it is written as one open run between the two crossings.
TEST_F(ContoursTest, ClosedContourAcrossTheEdgeBecomesOneOpenContour) {
    Contour({PT(90, 40), PT(110, 40), PT(110, 60), PT(90, 60)}, true);
    const Strings f = Blocks();
    // The six lines are CONTAS, four points and CONTAE.
    ASSERT_EQ(f.size(), 6u);
    // From the crossing on the top side back round to the one on the bottom.
    EXPECT_EQ(f[1].substr(0, 17), "100.00000,60.0000");
    EXPECT_EQ(f[2].substr(0, 16), "90.00000,60.0000");
    EXPECT_EQ(f[3].substr(0, 16), "90.00000,40.0000");
    EXPECT_EQ(f[4].substr(0, 17), "100.00000,40.0000");
}

// With clipping off, a contour wholly outside is written unchanged: CONTAS, its two points and
// CONTAE.
TEST_F(ContoursTest, WithoutClippingTheWholeContourIsWritten) {
    SetClip(false);
    Contour({PT(150, 150), PT(160, 150)}, false);
    const Strings f = Blocks();
    EXPECT_EQ(std::count(f.begin(), f.end(), "CONTAS"), 1);
    EXPECT_EQ(f.size(), 4u);
}

}  // namespace
