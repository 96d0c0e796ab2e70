// The writer's routes: straight parts with a hidden stretch, arcs on either
// side, clothoids as POLYS blocks, and the part inside the output rectangle.
#include <algorithm>

#include "writer_test_util.h"

namespace {

using Strings = std::vector<std::string>;

// Builds one route point from its kind, position and radius, plus the sub-points for a kind-4
// point. In the cases below, 2 starts an arc of the given radius, 4 starts a clothoid whose shape
// comes from its sub-points, and a 256 point and the next 512 point bound a stretch that is not
// drawn.
ROUTEPT P(uint16_t kind, double x, double y, double r = 0, std::vector<ROUTEPT> cloth = {}) {
    ROUTEPT p;
    p.kind = kind;
    p.p = PT(x, y);
    p.r = r;
    p.cloth = std::move(cloth);
    return p;
}

class RoutesTest : public vxrtest::WriterTest {
protected:
    // Puts the route alone in a kind-4 block of a fresh one-page drawing, writes it, and returns
    // the figures without the four attribute records that come first. The cases can then compare
    // geometry only.
    Strings Route(std::vector<ROUTEPT> pts, bool arc_side = false) {
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        TRoute r;
        for (const ROUTEPT& p : pts) r.Add(p);
        r.arc_side = arc_side;
        z->GetDEM()->Append(Block(4), r);
        const Strings f = WrittenFigures();
        const Strings head = {"SOU,1", "PEN,1", "PCOL,1", "SEN,0"};
        // A list shorter than the head, such as the empty output of a route wholly outside, or one
        // with another head, comes back whole. Empty stays empty, and an unexpected head shows up
        // in the failure.
        if (f.size() < head.size() || !std::equal(head.begin(), head.end(), f.begin())) return f;
        return Strings(f.begin() + 4, f.end());
    }
};

// The output rectangle runs from 0 to 100 on both axes. For the left-turning arc from (60,10) to
// (70,20) with radius 10, the centre is (60,20), so the middle point at -45° is (67.07107,
// 12.92893). With the arc side flag the centre is (70,10) and the arc is written from (70,20). For
// the arc of radius 20 from (90,50) to (110,50), the centre is (100, 67.32051). It is cut where x
// reaches 100, at (100, 47.32051), and its middle is at the angle halfway between 240° and 270°.
TEST_F(RoutesTest, SegmentKinds) {
    struct Case {
        const char* name;
        std::vector<ROUTEPT> pts;
        bool arc_side;
        Strings want;
    };
    const Case cases[] = {
        {"a hidden stretch is skipped and the route goes on",
         {P(1, 10, 10), P(256, 20, 10), P(512, 30, 10), P(1, 40, 10), P(1, 50, 10)},
         false,
         {"LINE,10.00000,10.00000,20.00000,10.00000", "LINE,30.00000,10.00000,40.00000,10.00000",
          "LINE,40.00000,10.00000,50.00000,10.00000"}},
        {"an arc turning left",
         {P(2, 60, 10, 10), P(1, 70, 20), P(1, 80, 20)},
         false,
         {"ARC,60.00000,10.00000,67.07107,12.92893,70.00000,20.00000",
          "LINE,70.00000,20.00000,80.00000,20.00000"}},
        {"the arc side flag turns it the other way",
         {P(2, 60, 10, 10), P(1, 70, 20), P(1, 80, 20)},
         true,
         {"ARC,70.00000,20.00000,62.92893,17.07107,60.00000,10.00000",
          "LINE,70.00000,20.00000,80.00000,20.00000"}},
        {"a clothoid with a hidden stretch inside",
         {P(4, 10, 50, 0,
            {P(1, 10, 50), P(16, 15, 51), P(256, 20, 53), P(16, 25, 56), P(512, 28, 58), P(1, 30, 60)}),
          P(1, 30, 60), P(1, 40, 60)},
         false,
         {"POLYS", "10.00000,50.00000", "15.00000,51.00000", "20.00000,53.00000", "POLYE", "POLYS",
          "30.00000,60.00000", "POLYE", "LINE,30.00000,60.00000,40.00000,60.00000"}},
        {"a straight part leaving the rectangle ends at its edge",
         {P(1, 10, 10), P(1, 50, 10), P(1, 150, 10)},
         false,
         {"LINE,10.00000,10.00000,50.00000,10.00000", "LINE,50.00000,10.00000,100.00000,10.00000"}},
        {"a straight part coming in starts at the edge",
         {P(1, -50, 10), P(1, 50, 10), P(1, 60, 20)},
         false,
         {"LINE,0.00000,10.00000,50.00000,10.00000", "LINE,50.00000,10.00000,60.00000,20.00000"}},
        {"a straight part passing through, main points both outside",
         {P(1, -50, 50), P(1, 150, 50)},
         false,
         {"LINE,0.00000,50.00000,100.00000,50.00000"}},
        {"a hidden stretch inside a part that is cut",
         {P(1, -50, 10), P(256, 20, 10), P(512, 30, 10), P(1, 150, 10)},
         false,
         {"LINE,0.00000,10.00000,20.00000,10.00000", "LINE,30.00000,10.00000,100.00000,10.00000"}},
        {"an arc leaving the rectangle ends at its edge",
         {P(1, 80, 50), P(2, 90, 50, 20), P(1, 110, 50), P(1, 120, 50)},
         false,
         {"LINE,80.00000,50.00000,90.00000,50.00000",
          "ARC,90.00000,50.00000,94.82362,48.00199,100.00000,47.32051"}},
        {"an arc turning the other way, coming back in",
         {P(2, 110, 50, 20), P(1, 90, 50), P(1, 80, 50)},
         true,
         {"ARC,90.00000,50.00000,94.82362,48.00199,100.00000,47.32051",
          "LINE,90.00000,50.00000,80.00000,50.00000"}},
        {"a clothoid going out and back in: two blocks",
         {P(4, 80, 50, 0,
            {P(1, 80, 50), P(16, 90, 50), P(16, 110, 50), P(16, 110, 60), P(16, 90, 60), P(1, 80, 60)}),
          P(1, 80, 60), P(1, 70, 60)},
         false,
         {"POLYS", "80.00000,50.00000", "90.00000,50.00000", "100.00000,50.00000", "POLYE", "POLYS",
          "100.00000,60.00000", "90.00000,60.00000", "80.00000,60.00000", "POLYE",
          "LINE,80.00000,60.00000,70.00000,60.00000"}},
        {"wholly outside", {P(1, 110, 10), P(1, 150, 10)}, false, {}},
        {"outside but for a corner it passes", {P(1, 110, 10), P(1, 150, 50), P(1, 120, 120)}, false, {}},
    };
    // SCOPED_TRACE puts the case name on each failure, since all cases share one expectation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Route(c.pts, c.arc_side), c.want);
    }
}

}  // namespace
